// ideprobe's verb of the break sheet, through the probe entries of the
// module in the Debugger slot:
//   brk engine FILE|real   the dialogs' engine: a script-driven one from
//                          FILE, or the production one
//   brk log                the engine's calls since the last log, "| NAME ARG..."
//   brk open ID ["TEXT"]   the sheet or dialog of command ID (35561-35565,
//                          35580) as the command opens it, with TEXT as the
//                          initial address; then "open ID R"
//   env open ID            the environment sheet built now on the page of
//                          ID (or a dialog of its own); "open ID R", R 1 OK,
//                          2 Cancel, 0 not shown
//   env pages              the pages the sheet would add now,
//                          "page SLOT ID "CAPTION"" in order
#include <cstdint>
#include <string>
#include <vector>

#include "probe.h"

namespace ideprobe {
namespace {

bool verb_brk(Probe& p, const std::vector<std::string>& w, std::string& error) {
  const char* usage = "brk engine FILE|real | brk log | brk open ID [\"TEXT\"]";
  if (w.size() < 2) return error = usage, false;
  p.ensure_started();
  p.drain();
  std::string buffer(1 << 20, '\0');
  if (w[1] == "engine" && w.size() == 3) {
    auto install = debugger_entry<int32_t (*)(const char*, char*, int32_t)>(p, "DebDlgEngineInstall");
    if (!install) return error = "no debugger module", false;
    const std::string file = strip_quotes(w[2]);
    if (install(file.c_str(), buffer.data(), int32_t(buffer.size())) != 0) return error = buffer.c_str(), false;
    p.out("engine " + file);
    return true;
  }
  if (w[1] == "log" && w.size() == 2) {
    auto log = debugger_entry<int32_t (*)(char*, int32_t)>(p, "DebDlgEngineLog");
    if (!log) return error = "no debugger module", false;
    if (log(buffer.data(), int32_t(buffer.size())) != 0) return error = buffer.c_str(), false;
    out_lines(p, buffer.c_str());
    return true;
  }
  long long id = 0;
  if (w[1] == "open" && (w.size() == 3 || w.size() == 4) && parse_int(w[2], id)) {
    auto open = debugger_entry<int32_t (*)(uint32_t, const char*)>(p, "DebBreakOpen");
    if (!open) return error = "no debugger module", false;
    const std::string text = w.size() == 4 ? Probe::to_product(strip_quotes(w[3])) : std::string();
    const int32_t r = open(uint32_t(id), text.c_str());
    p.drain();
    p.out("open " + w[2] + " " + std::to_string(r));
    return true;
  }
  return error = usage, false;
}

bool verb_env(Probe& p, const std::vector<std::string>& w, std::string& error) {
  const char* usage = "env open ID | env pages";
  long long id = 0;
  p.ensure_started();
  p.drain();
  if (w.size() == 3 && w[1] == "open" && parse_int(w[2], id)) {
    auto open = debugger_entry<int32_t (*)(uint32_t)>(p, "DebEnvOpen");
    if (!open) return error = "no debugger module", false;
    const int32_t r = open(uint32_t(id));
    p.drain();
    p.out("open " + w[2] + " " + std::to_string(r));
    return true;
  }
  if (w.size() == 2 && w[1] == "pages") {
    auto pages = debugger_entry<int32_t (*)(char*, int32_t)>(p, "DebEnvPages");
    if (!pages) return error = "no debugger module", false;
    std::string buffer(1 << 16, '\0');
    pages(buffer.data(), int32_t(buffer.size()));
    out_lines(p, buffer.c_str());
    return true;
  }
  return error = usage, false;
}

}  // namespace

void add_brk_verbs() {
  Probe::add_verb("brk", verb_brk);
  Probe::add_verb("env", verb_env);
}

}  // namespace ideprobe
