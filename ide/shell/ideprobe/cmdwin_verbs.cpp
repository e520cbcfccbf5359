// ideprobe's verbs of the debugger's command window, through the entry
// points of the module in the Debugger slot:
//   cmdwin [TEXT]       TEXT (or the text between double quotes) typed into
//                       the input line and Enter pressed; then every line
//                       appended to the pane since the last cmdwin, as "| LINE"
//   cmdhistory          "history N", then "| LINE" newest first
//   cmdpane             "pane LENGTH" (CR LF counting two), then "| FIRSTLINE"
//   debug echo on|off   the settings' echo flag: "echo 1|0"
//   terminal            the terminal view's rows up to the write row, as "| ROW"
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "probe.h"

namespace ideprobe {
namespace {

// A text of a length the entry tells first.
template <class F>
std::string fetch(F f, int32_t* answer = nullptr) {
  std::string text(1 << 16, '\0');
  int32_t n = f(text.data(), int32_t(text.size()));
  if (answer) *answer = n;
  text.resize(std::strlen(text.c_str()));
  if (!answer && n >= int32_t(1 << 16)) {
    text.assign(size_t(n) + 1, '\0');
    f(text.data(), n + 1);
    text.resize(size_t(n));
  }
  return text;
}

// The lines of a text (CR LF or LF ends), each as "| LINE", written in
// blocks of 64 KB (a long output is not written line by line).
void putLines(Probe&, std::string_view text, size_t max = std::string::npos) {
  constexpr size_t kBlock = 64 * 1024;
  std::string out;
  out.reserve(kBlock + 4096);
  size_t from = 0, count = 0;
  while (from < text.size() && count < max) {
    size_t lf = text.find('\n', from);
    size_t end = lf == std::string::npos ? text.size() : lf;
    if (end > from && text[end - 1] == '\r') --end;
    out.append("| ", 2).append(text.substr(from, end - from)).push_back('\n');
    if (out.size() >= kBlock) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
    ++count;
    if (lf == std::string::npos) break;
    from = lf + 1;
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

bool verb_cmdwin(Probe& p, const std::vector<std::string>& w, std::string& error) {
  p.ensure_started();
  auto type = debugger_entry<int32_t (*)(const char*, int32_t)>(p, "DebCmdWinType");
  auto take = debugger_entry<int32_t (*)(char*, int32_t)>(p, "DebCmdWinTake");
  if (!type || !take) return error = "no debugger module", false;
  std::string text;
  if (w.size() == 2 && w[1].size() >= 2 && w[1].front() == '"' && w[1].back() == '"') {
    for (size_t i = 1; i + 1 < w[1].size(); ++i) {
      if (w[1][i] == '\\' && i + 2 < w[1].size()) ++i;
      text += w[1][i];
    }
  } else {
    for (size_t i = 1; i < w.size(); ++i) text += (i > 1 ? " " : "") + w[i];
  }
  if (type(text.c_str(), w.size() > 1 ? 1 : 0) != 0) return error = "no command window", false;
  p.drain(200);
  // The length first, then the text into a buffer not cleared before (a
  // long output is copied once).
  const int32_t n = take(nullptr, 0);
  std::unique_ptr<char[]> appended(new char[size_t(n) + 1]);
  const int32_t got = take(appended.get(), n + 1);
  putLines(p, std::string_view(appended.get(), size_t(got)));
  return true;
}

bool verb_cmdhistory(Probe& p, const std::vector<std::string>&, std::string& error) {
  p.ensure_started();
  auto history = debugger_entry<int32_t (*)(char*, int32_t)>(p, "DebCmdWinHistory");
  if (!history) return error = "no debugger module", false;
  int32_t n = 0;
  const std::string text = fetch(history, &n);
  if (n < 0) return error = "no command window", false;
  p.out("history " + std::to_string(n));
  putLines(p, text);
  return true;
}

bool verb_cmdpane(Probe& p, const std::vector<std::string>&, std::string& error) {
  p.ensure_started();
  auto pane = debugger_entry<int32_t (*)(char*, int32_t)>(p, "DebCmdWinPane");
  if (!pane) return error = "no debugger module", false;
  const std::string text = fetch(pane);
  p.out("pane " + std::to_string(text.size()));
  putLines(p, text, 1);
  return true;
}

bool verb_terminal(Probe& p, const std::vector<std::string>&, std::string& error) {
  p.ensure_started();
  auto rows = debugger_entry<int32_t (*)(char*, int32_t)>(p, "DebTermRows");
  if (!rows) return error = "no debugger module", false;
  int32_t n = 0;
  const std::string text = fetch(rows, &n);
  if (n < 0) return error = "no terminal window", false;
  putLines(p, text);
  return true;
}

}  // namespace

void add_cmdwin_verbs() {
  Probe::add_verb("terminal", verb_terminal);
  Probe::add_verb("cmdwin", verb_cmdwin);
  Probe::add_verb("cmdhistory", verb_cmdhistory);
  Probe::add_verb("cmdpane", verb_cmdpane);
}

// "debug echo on|off" beside the other debug verbs.
bool cmdwin_debug_echo(Probe& p, const std::vector<std::string>& w, std::string& error) {
  auto echo = debugger_entry<int32_t (*)(int32_t)>(p, "DebCmdWinEcho");
  if (!echo) return error = "no debugger module", false;
  if (w.size() != 3 || (w[2] != "on" && w[2] != "off")) return error = "debug echo on|off", false;
  p.out("echo " + std::to_string(echo(w[2] == "on" ? 1 : 0)));
  return true;
}

}  // namespace ideprobe
