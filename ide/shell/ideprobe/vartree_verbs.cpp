// ideprobe's verb of the debugger's variable windows (watch, locals and
// symbol), through the module's entry DebVarTreeAction:
//   vartree KIND dump|select N|expand N|collapse N|key SEQ|drop "TEXT"|label N|command ID
//   vartree KIND label N changes
// (command ID: a pop-up command of the window on its selected item;
// label N changes: during a monitored run, ticks the monitor until the
// item's label differs from the one it had when the line began, at most
// 30 s, and prints the new label)
// N is the N-th visible item (0-based, in dump order); an N past the last
// item, or a window that is not open, fails the line.
#include <QCoreApplication>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "kzshell/commands.h"
#include "kzshell/frame.h"
#include "probe.h"

namespace ideprobe {
namespace {

bool verb_vartree(Probe& p, const std::vector<std::string>& w, std::string& error) {
  if (w.size() < 3) return error = "vartree KIND dump|select N|expand N|collapse N|key SEQ|drop \"TEXT\"|label N|command ID", false;
  p.ensure_started();
  p.drain();
  const kzsys::ModuleHandle* m = p.app().slot(6);
  auto act = m ? m->function<int32_t (*)(uint32_t, const char*, char*, int32_t)>("DebVarTreeAction") : nullptr;
  if (!act) return error = "no debugger module", false;
  const uint32_t kind = uint32_t(std::strtoul(w[1].c_str(), nullptr, 0));
  const bool changes = w.size() == 5 && w[2] == "label" && w[4] == "changes";
  std::string action;
  for (size_t i = 2; i < w.size() - (changes ? 1 : 0); ++i) action += (i > 2 ? " " : "") + w[i];
  std::string buffer(1 << 20, '\0');
  int32_t r = act(kind, action.c_str(), buffer.data(), int32_t(buffer.size()));
  p.drain();
  if (r != 0) return error = buffer.c_str(), false;
  if (changes) {
    // The run may not have reached a new value by the first ticks on a busy
    // host: the monitor ticks until the label shows one.
    kzshell::ShellFrame* f = p.app().frame();
    if (!f) return error = "no main window", false;
    const std::string before = buffer.c_str();
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (buffer.c_str() == before) {
      if (!f->shell_commands().monitor_running()) return error = "the run is not monitored", false;
      if (std::chrono::steady_clock::now() >= guard) return error = "the label did not change within 30 s", false;
      f->shell_commands().monitor_tick();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      r = act(kind, action.c_str(), buffer.data(), int32_t(buffer.size()));
      p.drain();
      if (r != 0) return error = buffer.c_str(), false;
    }
  }
  const std::string text = buffer.c_str();
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    p.out(text.substr(at, end - at));
    at = end + 1;
  }
  return true;
}

}  // namespace

void add_vartree_verbs() { Probe::add_verb("vartree", verb_vartree); }

}  // namespace ideprobe
