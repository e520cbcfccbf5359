// ideprobe's verb of the tools page: tools list|folder|add|options|run|
// wait|save|load|select|command|menu|key, through cmnmod's CmnToolsReport
// (slot 0); and "properties", the file-properties sheet.
#include <string>
#include <vector>

#include "probe.h"

namespace ideprobe {

namespace {

// A word's text: a quoted word in the probe's quoting, else the word.
std::string text_of(const std::string& w) {
  // Unquoted words, and a lone quote character, pass through with their backslashes untouched;
  // escapes count only inside a quoted word.
  if (w.size() < 2 || w.front() != '"' || w.back() != '"') return w;
  std::string out;
  for (size_t i = 1; i + 1 < w.size(); ++i) {
    char c = w[i];
    // The bound keeps the closing quote out of an escape: a backslash right before that quote
    // stays a plain backslash.
    if (c == '\\' && i + 2 < w.size()) {
      const char n = w[++i];
      if (n == 'n') c = '\n';
      else if (n == 't') c = '\t';
      else if (n == 'r') c = '\r';
      else if (n == 'x' && i + 2 < w.size() - 1) {
        // Here i stands on the x and the two hex digits follow it: \x41 gives the single byte 'A',
        // and i then skips both digits. With fewer than two characters left before the closing
        // quote, the last branch runs instead, so \x4 yields the text x4.
        c = static_cast<char>(std::stoi(w.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else c = n;
    }
    out += c;
  }
  return out;
}

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> f;
  size_t start = 0;
  for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
    f.push_back(line.substr(start, tab - start));
  // The piece after the last tab is added even when empty, so the result has at least one field
  // and callers may read f[0] unchecked.
  f.push_back(line.substr(start));
  return f;
}

// Null means either that slot 0 lacks the export or that the report itself returned null; callers
// can't tell the two apart.
const char* ask(Probe& p, const std::string& what) {
  using Report = const char* (*)(const char*);
  auto report = reinterpret_cast<Report>(p.app().export_of(0, "CmnToolsReport"));
  return report ? report(what.c_str()) : nullptr;
}

constexpr char kUse[] =
    "tools list | folder \"NAME\" | add \"FOLDER\" PATH... | options \"FOLDER\" N \"TITLE\" \"PATH\" \"OPTIONS\" | "
    "run \"FOLDER\" N | wait \"FOLDER\" N MS | save | load | select \"FOLDER\" [N] | command ID | menu | "
    "key Return|Delete|F2 | rename \"FOLDER\" \"TEXT\"";

bool verb_tools(Probe& p, const std::vector<std::string>& w, std::string& e) {
  if (w.size() < 2) return e = kUse, false;
  const std::string& sub = w[1];
  std::vector<std::string> args;
  for (size_t i = 2; i < w.size(); ++i) args.push_back(text_of(w[i]));
  // Joins the subcommand and its unquoted arguments with tabs: run "My Tools" 2 becomes run, My
  // Tools and 2 with a tab between each, so blanks in a name need no quoting.
  auto request = [&](const std::vector<std::string>& a) {
    std::string r = sub;
    for (const std::string& s : a) r += "\t" + s;
    return r;
  };
  if (sub == "list" && args.empty()) {
    const char* r = ask(p, "list");
    if (!r) return e = "no tools page", false;
    std::string t = r;
    size_t start = 0;
    // Handles only lines ended by a newline; text after the last one is not printed.
    for (size_t nl; (nl = t.find('\n', start)) != std::string::npos; start = nl + 1) {
      const std::vector<std::string> f = fields(t.substr(start, nl - start));
      if (f[0] == "root" && f.size() == 2) {
        p.out("root " + Probe::quote(f[1], true));
      } else if (f.size() >= 3) {
        // The second field is the depth, at two blanks a level: depth 2 indents by four. The
        // fields from the third on are printed quoted.
        std::string line(static_cast<size_t>(2 * std::stoi(f[1])), ' ');
        line += f[0];
        for (size_t i = 2; i < f.size(); ++i) line += " " + Probe::quote(f[i], true);
        p.out(line);
      }
    }
    return true;
  }
  if (sub == "add" && args.size() >= 2) {
    // One request goes out per path, each with the same folder. A null reply ends the verb at
    // once, after the replies to earlier paths have been printed.
    for (size_t i = 1; i < args.size(); ++i) {
      const char* r = ask(p, request({args[0], args[i]}));
      if (!r) return e = "no tools page", false;
      p.out(r);
    }
    return true;
  }
  // A "list" with arguments or an "add" without a path also ends up here, matches nothing and gets
  // the usage text.
  const bool known = (sub == "folder" && args.size() == 1) || (sub == "options" && args.size() == 5) ||
                     (sub == "run" && args.size() == 2) || (sub == "wait" && args.size() == 3) ||
                     (sub == "save" && args.empty()) || (sub == "load" && args.empty()) ||
                     (sub == "select" && (args.size() == 1 || args.size() == 2)) ||
                     (sub == "command" && args.size() == 1) || (sub == "menu" && args.empty()) ||
                     (sub == "key" && args.size() == 1) || (sub == "rename" && args.size() == 2);
  if (!known) return e = kUse, false;
  const char* r = ask(p, request(args));
  if (!r) return e = "no such tool or folder", false;
  p.drain(20);
  if (sub == "rename") {
    // Printed even when the label is empty, whereas the branch below skips empty replies and those
    // of "options" and "command".
    p.out("label " + Probe::quote(r, true));
  } else if (*r && sub != "options" && sub != "command") {
    std::string t = r;
    size_t start = 0;
    for (size_t nl; (nl = t.find('\n', start)) != std::string::npos; start = nl + 1) p.out(t.substr(start, nl - start));
    p.out(t.substr(start));
  }
  return true;
}

}  // namespace

// "properties [PATH [TAB ok|close]]": the file-properties sheet's fields,
// for the active document or as if PATH were it.
bool verb_properties(Probe& p, const std::vector<std::string>& w, std::string& e) {
  // Three words are refused because TAB and ok|close come only as a pair.
  if (w.size() != 1 && w.size() != 2 && w.size() != 4) return e = "properties [PATH [TAB ok|close]]", false;
  using Report = const char* (*)(const char*, const char*, const char*);
  auto report = reinterpret_cast<Report>(p.app().export_of(0, "CmnPropertyReport"));
  if (!report) return e = "slot 0 has no properties sheet", false;
  const std::string path = w.size() > 1 ? text_of(w[1]) : std::string();
  const char* r = report(w.size() > 1 ? path.c_str() : nullptr, w.size() > 3 ? w[2].c_str() : nullptr,
                         w.size() > 3 ? w[3].c_str() : nullptr);
  // A null reply counts as empty text, so the verb prints one empty line and succeeds, where
  // "tools" would fail.
  std::string t = r ? r : "";
  size_t start = 0;
  for (size_t nl; (nl = t.find('\n', start)) != std::string::npos; start = nl + 1) p.out(t.substr(start, nl - start));
  p.out(t.substr(start));
  return true;
}

void add_tool_verbs() {
  Probe::add_verb("tools", verb_tools);
  Probe::add_verb("properties", verb_properties);
}

}  // namespace ideprobe
