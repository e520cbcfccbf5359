// The declaration list, the step counts of a source and the external
// editor's command.
#include "kzchk/declarations.h"

#include <algorithm>
#include <fstream>

#include "kzchk/app.h"
#include "kzsettings/ini.h"
#include "kzsys/cmdline.h"
#include "kzsys/process.h"

namespace kzchk {
namespace {

// Finds class declarations and out-of-class member definitions by plain text search, counts a
// source's lines and comment lines, builds and starts the editor's command, and adds up the
// members' summaries. AddFile cuts the comments from a source and hands the rest, line by line, to
// ClassScan and DefinitionScan, which carry unfinished text and pending state from one line to the
// next. Their finds wait in two lists until Declarations joins them by class name, so it belongs
// after the last AddFile. DeclarationTreeItems runs that sequence over the project's files.
// CountSourceSteps writes two of the five keys that WriteProjectSummary sums.
std::string trim_left(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  return b == std::string::npos ? std::string() : s.substr(b);
}

std::string trim_right(const std::string& s) {
  size_t e = s.find_last_not_of(" \t\r\n");
  return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

// The last word of a text (after its last blank or tab), then the part
// after its last "}".
std::string last_word(const std::string& text) {
  std::string t = trim_right(text);
  size_t sp = t.find_last_of(" \t");
  std::string w = sp == std::string::npos ? t : t.substr(sp + 1);
  size_t brace = w.rfind('}');
  return brace == std::string::npos ? w : w.substr(brace + 1);
}

// Drops what no later search needs: the text up to its last ";" and
// everything before its last word (which, with the blanks after it, a
// later "class" or "::" may still look back to).
void keep_last_word(std::string& t) {
  // With "int a; foo " the cut falls after the ";" and " foo " stays; with "a;foo " the word has
  // no blank before it, so the ";" itself sets the cut.
  const size_t semi = t.rfind(';');
  size_t end = t.find_last_not_of(" \t");
  if (end == std::string::npos || (semi != std::string::npos && end <= semi)) {
    t.erase(0, semi == std::string::npos ? 0 : semi + 1);
    if (t.find_first_not_of(" \t") == std::string::npos && t.size() > 1) t.erase(0, t.size() - 1);
    return;
  }
  size_t start = t.find_last_of(" \t", end);
  start = start == std::string::npos ? 0 : start;
  if (semi != std::string::npos && semi + 1 > start) start = semi + 1;
  t.erase(0, start);
}

std::string first_word(const std::string& text) {
  std::string t = trim_left(text);
  size_t sp = t.find_first_of(" \t");
  return sp == std::string::npos ? t : t.substr(0, sp);
}

}  // namespace

// Entries add up over several calls, while the two text buffers start empty for each file. A file
// that can't be opened returns false before any state is touched.
bool DeclarationList::AddFile(const std::string& native_path, const std::string& file, int value) {
  std::ifstream in(native_path, std::ios::binary);
  if (!in) return false;
  file_ = file;
  value_ = value;
  class_text_.clear();
  definition_text_.clear();
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string line;
    for (size_t i = 0; i < raw.size(); ++i) {
      char c = raw[i], n = i + 1 < raw.size() ? raw[i + 1] : '\0';
      if (in_comment_) {
        if (c == '*' && n == '/') in_comment_ = false;
        continue;
      }
      if (c == '/' && n == '/') break;
      if (c == '/' && n == '*') {
        in_comment_ = true;
        ++i;
        continue;
      }
      // Drops a lone slash, and also the slash that ends a block comment, since the block is left
      // at its star.
      if (c == '/') continue;
      line += c;
    }
    ClassScan(line, number);
    DefinitionScan(line, number);
  }
  return true;
}

void DeclarationList::ClassScan(const std::string& line, int number) {
  // The added blank stands for the line end, so words on two lines don't run together and "class"
  // is followed by at least one character.
  class_text_ += line + " ";
  for (int guard = 0; guard < 100000; ++guard) {
    std::string& t = class_text_;
    if (!class_pending_) {
      size_t k = t.find("class");
      if (k == std::string::npos) {
        keep_last_word(t);
        return;
      }
      // Takes "class" with one character after it and expects exactly five letters back. "class
      // Foo" gives "class" and passes; "classes" gives "classe" and "<class T>" gives "<class",
      // six characters each, and are passed over.
      std::string word = last_word(t.substr(0, std::min(t.size(), k + 6)));
      if (word.size() == 5) {
        class_pending_ = true;
        class_line_ = number;
      }
      t.erase(0, k + 5);
      if (!class_pending_) continue;
    }
    size_t s = class_find_[0].in(t, ';'), b = class_find_[1].in(t, '{'), c = class_find_[2].in(t, ':');
    // Whatever is cut below makes the next searches start again.
    for (GrowingFind& f : class_find_) f = {};
    size_t end = std::string::npos;
    // A colon before the brace starts the base list, so the name ends there: "class A : public B
    // {" gives A.
    if (c != std::string::npos && (b == std::string::npos || c < b)) end = c;
    else if (b != std::string::npos) end = b;
    if (end != std::string::npos && (s == std::string::npos || end < s)) {
      std::string name = first_word(t.substr(0, end));
      t.erase(0, end + 1);
      declarations_.push_back({class_line_, name, file_, {}});
      class_pending_ = false;
      class_line_ = 0;
      continue;
    }
    // A ";" that comes first means a forward declaration such as "class A;", which is not listed.
    if (s != std::string::npos) {
      class_pending_ = false;
      t.erase(0, s + 1);
      continue;
    }
    // Nothing found: the text so far is not searched again.
    class_find_[0].upto = class_find_[1].upto = class_find_[2].upto = t.size();
    return;
  }
}

void DeclarationList::DefinitionScan(const std::string& line, int number) {
  definition_text_ += line + " ";
  for (int guard = 0; guard < 100000; ++guard) {
    std::string& t = definition_text_;
    if (!qualified_pending_) {
      size_t q = t.find("::");
      if (q == std::string::npos) {
        keep_last_word(t);
        return;
      }
      member_line_ = number;
      qualified_pending_ = true;
      qualifier_ = last_word(t.substr(0, q));
      t.erase(0, q + 2);
      for (GrowingFind& g : definition_find_) g = {};
    }
    GrowingFind* f = definition_find_;
    size_t o = f[0].in(t, '('), p = f[1].in(t, ')'), b = f[2].in(t, '{'), s = f[3].in(t, ';');
    // A cut below makes the next searches start again; a return keeps them.
    auto cut = [&](size_t n) {
      t.erase(0, n);
      for (int i = 0; i < 4; ++i) f[i] = {};
    };
    auto clear = [&] {
      qualified_pending_ = false;
      member_line_ = 0;
      qualifier_.clear();
    };
    if (o != std::string::npos && b != std::string::npos && o < b && (s == std::string::npos || b < s)) {
      std::string head = t.substr(0, b);
      cut(b + 1);
      std::string name = first_word(head.substr(0, head.find('(')));
      int opens = 0, closes = 0;
      for (size_t i = head.find('('); i < head.size(); ++i) {
        if (head[i] == '(') ++opens;
        if (head[i] == ')') ++closes;
      }
      // Unequal counts mean the brace stands inside an open parenthesis, as in "A::f(x, {", which
      // is an argument and no body.
      if (opens == closes) definitions_.push_back({member_line_, qualifier_, name, file_});
      clear();
      if (t.find("::") == std::string::npos) return;
      continue;
    }
    // A brace that did not complete a definition ends the attempt; the search goes on behind it.
    if (b != std::string::npos) {
      clear();
      cut(b + 1);
      continue;
    }
    if (s != std::string::npos) {
      clear();
      cut(s + 1);
      continue;
    }
    // Without "(" a ")" shows that the name stood inside someone else's parentheses, as a
    // parameter type does. With neither, the next line may still bring the "(".
    if (o == std::string::npos) {
      if (p == std::string::npos) return;
      clear();
      cut(p + 1);
      continue;
    }
    if (p == std::string::npos || p > o) return;
    clear();
    cut(o + 1);
  }
}

// Moves each definition to the first declaration of its name, so a second class of that name gets
// none of them. Moved entries leave definitions_, which keeps a repeated call from adding them
// twice. Definitions without a class stay behind and are not returned.
const std::vector<DeclarationEntry>& DeclarationList::Declarations() {
  if (!declarations_.empty() && !definitions_.empty()) {
    for (DeclarationEntry& d : declarations_) {
      for (size_t i = 0; i < definitions_.size();) {
        if (definitions_[i].class_name == d.name) {
          d.members.push_back(definitions_[i]);
          definitions_.erase(definitions_.begin() + static_cast<long>(i));
        } else {
          ++i;
        }
      }
    }
  }
  return declarations_;
}

// A line counts once as a comment, whether it opens a block, lies in one or holds "//". The line
// with the closing mark still counts, because in_block is cleared after the test. On failure steps
// keeps its old values.
bool CountSteps(const std::string& source, SourceSteps& steps) {
  std::ifstream in(native(source), std::ios::binary);
  if (!in) return false;
  steps = SourceSteps{};
  bool in_block = false;
  std::string l;
  while (std::getline(in, l)) {
    ++steps.lines;
    bool opens = l.find("/*") != std::string::npos;
    if (opens || in_block || l.find("//") != std::string::npos) ++steps.comments;
    // Opening before closing: a line holding both leaves the block closed.
    if (opens) in_block = true;
    if (l.find("*/") != std::string::npos) in_block = false;
  }
  return true;
}

void CountSourceSteps(const std::string& source, const std::string& summary) {
  SourceSteps steps;
  if (!CountSteps(source, steps)) return;
  // One write of the file for both counts.
  kzsettings::IniFile(native(summary))
      .write_keys("SummaryInformation",
                  {{"SourceSteps", std::to_string(steps.lines)}, {"CommentSteps", std::to_string(steps.comments)}});
}

std::vector<std::string> ExternalEditorCommand(const ExternalEditor& e, const std::string& file, bool has_file,
                                               int line, const std::string& project_folder) {
  std::string command = "\"" + e.path + "\"";
  if (has_file) {
    std::string t = e.command_line.empty() ? "%f" : e.command_line;
    auto replace_all = [&](const std::string& from, const std::string& to) {
      // The search resumes behind the inserted text; otherwise replacing "%f" by "%f::" would find
      // its own result without end.
      for (size_t at = t.find(from); at != std::string::npos; at = t.find(from, at + to.size()))
        t.replace(at, from.size(), to);
    };
    std::string quoted = file;
    // Adds just the quotes that are missing; an empty name becomes a pair of quotes.
    if (quoted.empty() || quoted.front() != '"') quoted = "\"" + quoted;
    if (quoted.size() < 2 || quoted.back() != '"') quoted += "\"";
    replace_all("%f", "%f::");
    replace_all("%%", "%");
    replace_all("%l", std::to_string(line));
    replace_all("%x", project_folder.empty() ? std::string() : "\"" + project_folder + "\"");
    replace_all("%f::", quoted);
    command += " " + t;
  }
  std::vector<std::string> words = kzsys::SplitCommandLine(command);
  // The program and every path reach the file system natively.
  for (std::string& w : words) {
    // Words that begin with a backslash or a drive are converted; switches such as -n12 pass as
    // they are. An empty result leaves the word unchanged.
    if (!w.empty() && (w[0] == '\\' || (w.size() > 2 && w[1] == ':' && w[2] == '\\'))) {
      std::string n = native(w);
      if (!n.empty()) w = n;
    }
  }
  return words;
}

// True means that the editor was started; its exit status is not reported.
bool RunExternalEditor(const ExternalEditor& e, const std::vector<std::string>& argv) {
  kzsys::ProcessOptions po;
  po.new_process_group = true;
  po.cwd = e.dir.empty() ? std::string() : native(e.dir);
  po.stdin_path = "/dev/null";
  pid_t pid = 0;
  if (!kzsys::spawn_process(argv, po, pid)) return false;
  kzsys::release_process(pid);
  return true;
}

std::string AppendNumber(const std::string& text, int number) { return text + std::to_string(number); }

// Adds the five counts from the summary file named by each member's SLongName, sources first and
// then headers. A member without that name is skipped and a missing key adds 0. The totals replace
// the old ones, even when there are no members.
void WriteProjectSummary(CheckerApp& app) {
  static const char* const keys[] = {"SourceSteps", "CommentSteps", "Information", "Warning", "Error"};
  long sums[5] = {0, 0, 0, 0, 0};
  for (int header = 0; header < 2; ++header) {
    const char* list = header ? "HSourceFile" : "CSourceFile";
    int count = app.ReadSettingInt(list, header ? "HFileCnt" : "CFileCnt", 0);
    for (int i = 0; i < count && i < 100000; ++i) {
      std::string sum = app.ReadSettingString(std::string(list) + (header ? "\\HFile" : "\\CFile") + std::to_string(i),
                                              "SLongName", "");
      if (sum.empty()) continue;
      for (int k = 0; k < 5; ++k) sums[k] += CheckerApp::ReadIniInt(sum, "SummaryInformation", keys[k], 0);
    }
  }
  for (int k = 0; k < 5; ++k)
    CheckerApp::WriteIniInt(app.sum_file, "SummaryInformation", keys[k], static_cast<int>(sums[k]));
}

std::vector<DeclarationItem> DeclarationTreeItems(CheckerApp& app) {
  DeclarationList list;
  // One list spans the whole project, so a member defined in one file can join a class declared in
  // another. A file that can't be read adds nothing and does not stop the rest.
  for (ProjectFileEntry* e : app.members.InPageOrder()) list.AddFile(native(e->long_name), e->long_name);
  struct Node {
    DeclarationItem item;
    std::vector<DeclarationItem> members;
  };
  std::vector<Node> nodes;
  for (const DeclarationEntry& d : list.Declarations()) {
    Node n{{0, d.name, d.file, d.line}, {}};
    // Inserting at the front reverses the order, and the stable sorts below keep it for equal
    // names: of two classes with one name, the one found later comes first.
    for (const MemberDefinition& m : d.members) n.members.insert(n.members.begin(), {1, m.member_name, m.file, m.line});
    nodes.insert(nodes.begin(), std::move(n));
  }
  auto by_text = [](const auto& a, const auto& b) { return a.text < b.text; };
  std::stable_sort(nodes.begin(), nodes.end(), [&](const Node& a, const Node& b) { return by_text(a.item, b.item); });
  std::vector<DeclarationItem> out;
  for (Node& n : nodes) {
    // Each class at level 0 is followed directly by its members at level 1, so the order of this
    // flat list carries the nesting.
    out.push_back(n.item);
    std::stable_sort(n.members.begin(), n.members.end(), by_text);
    out.insert(out.end(), n.members.begin(), n.members.end());
  }
  return out;
}

}  // namespace kzchk
