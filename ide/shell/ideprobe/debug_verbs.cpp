// ideprobe's verbs of the debugger module, through the host's debugger
// wrapper: debug start [PROJECT], debug sup FILE, debug end, debug state,
// debug wait [MS], debug reads [reset] (the windows' target reads since the
// session start), and enabled ID through the module's OnCmdMsg.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "kzui/commands.h"
#include "probe.h"

namespace ideprobe {
bool cmdwin_debug_echo(Probe& p, const std::vector<std::string>& w, std::string& error);
namespace {

bool number(const std::string& text, long* out) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end || v < 0) return false;
  *out = v;
  return true;
}

// The target reads count from the session start.
void reset_reads(Probe& p) {
  if (auto reads = debugger_entry<int32_t (*)(int32_t, char*, int32_t)>(p, "DebTargetReadsText")) {
    char text[128];
    reads(1, text, int32_t(sizeof text));
  }
}

bool verb_debug(Probe& p, const std::vector<std::string>& w, std::string& error) {
  if (w.size() < 2) return error = "debug start|sup|end|state|wait|reads", false;
  p.ensure_started();
  p.drain();
  const std::string& what = w[1];
  if (what == "echo") return cmdwin_debug_echo(p, w, error);
  if (what == "start") {
    if (w.size() > 3) return error = "debug start [PROJECT]", false;
    if (w.size() == 3) kzshell::man().YciManDLLOpenProject(w[2].c_str());
    const int32_t r = kzshell::deb().YiDebRunDbgStart(0);
    p.drain();
    reset_reads(p);
    p.out("debug start " + std::to_string(r));
    if (r != 0) return error = "the session did not start", false;
    return true;
  }
  if (what == "sup") {
    // As the setup wizard: an open session ends, then the session starts
    // with the file (handed to the module as a start-up file).
    if (w.size() != 3) return error = "debug sup FILE", false;
    const kzsys::ModuleHandle* m = p.app().slot(6);
    auto dispose = m ? m->function<int32_t (*)(const char*)>("DisposeFileParameter") : nullptr;
    if (!dispose) return error = "no debugger module", false;
    if (kzshell::deb().YiDebCheckDebug() && kzshell::deb().YiDebRunDbgEnd() != 0) {
      p.out("debug start -1");
      return error = "the open session did not end", false;
    }
    const int32_t taken = dispose(w[2].c_str());
    p.drain();
    reset_reads(p);
    const int32_t r = taken == 1 && kzshell::deb().YiDebCheckDebug() ? 0 : -1;
    p.out("debug start " + std::to_string(r));
    if (r != 0) return error = "the session did not start", false;
    return true;
  }
  if (what == "end") {
    const int32_t r = kzshell::deb().YiDebRunDbgEnd();
    p.drain();
    p.out("debug end " + std::to_string(r));
    if (r != 0) return error = "the session did not end", false;
    return true;
  }
  if (what == "state") {
    char kind[64] = "";
    kzshell::deb().YiDebGetDebugKind(kind);
    p.out("session " + std::to_string(kzshell::deb().YiDebCheckDebug() ? 1 : 0) + " executing " +
          std::to_string(kzshell::deb().YiDebIsExecuting() ? 1 : 0) + " kind " + (kind[0] ? kind : "-"));
    return true;
  }
  if (what == "reads") {
    if (w.size() > 3 || (w.size() == 3 && w[2] != "reset")) return error = "debug reads [reset]", false;
    auto reads = debugger_entry<int32_t (*)(int32_t, char*, int32_t)>(p, "DebTargetReadsText");
    if (!reads) return error = "no debugger module", false;
    char text[128] = "";
    reads(w.size() == 3 ? 1 : 0, text, int32_t(sizeof text));
    p.out(text);
    return true;
  }
  if (what == "wait") {
    long ms = 10000;
    if (w.size() > 3 || (w.size() == 3 && !number(w[2], &ms))) return error = "debug wait [MS]", false;
    QElapsedTimer timer;
    timer.start();
    // Each call of the wrapper lets the module answer the end of the run.
    // The module's pending flag also covers the stop not yet answered.
    const kzsys::ModuleHandle* m = p.app().slot(6);
    auto pending = m ? m->function<int32_t (*)()>("DebRunPending") : nullptr;
    while ((kzshell::deb().YiDebIsExecuting() || (pending && pending())) && timer.elapsed() < ms)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (kzshell::deb().YiDebIsExecuting()) {
      p.out("debug wait timeout");
      return error = "the target did not stop", false;
    }
    p.out("debug wait 0");
    return true;
  }
  return error = "debug start|sup|end|state|wait|reads", false;
}

// enabled ID: the debugger module's update answer for a command id, or,
// for an id it handles without an update entry, the framework's enabling.
bool verb_enabled(Probe& p, const std::vector<std::string>& w, std::string& error) {
  long id = 0;
  if (w.size() != 2 || !number(w[1], &id)) return error = "enabled ID", false;
  p.ensure_started();
  p.drain();
  const kzsys::ModuleHandle* m = p.app().slot(6);
  auto on_cmd_msg = m ? m->function<int32_t (*)(uint32_t, int32_t, void*, void*)>("OnCmdMsg") : nullptr;
  if (!on_cmd_msg) return error = "no debugger module", false;
  kzui::CmdUI ui{static_cast<uint32_t>(id)};
  if (!on_cmd_msg(uint32_t(id), kzui::kCnUpdateCommandUi, &ui, nullptr)) {
    // No update entry: as the framework does, enabled when the module has
    // a command handler for the id.
    kzui::HandlerInfo info;
    if (!on_cmd_msg(uint32_t(id), kzui::kCnCommand, nullptr, &info) || !info.found)
      return error = "not a debugger command", false;
    ui.enable(true);
  }
  p.out("enabled " + w[1] + " " + (ui.enabled() ? "1" : "0"));
  return true;
}

// debmarks: the bookmark store's source and memory marks.
bool verb_debmarks(Probe& p, const std::vector<std::string>& w, std::string& error) {
  if (w.size() != 1) return error = "debmarks", false;
  p.ensure_started();
  p.drain();
  auto marks = debugger_entry<int32_t (*)(char*, int32_t)>(p, "DebMarksText");
  if (!marks) return error = "no debugger module", false;
  std::string buffer(size_t(std::max(0, marks(nullptr, 0))) + 1, '\0');
  if (marks(buffer.data(), int32_t(buffer.size())) < 0) return error = "no session", false;
  for (size_t at = 0; at < buffer.size() && buffer[at];) {
    const size_t e = buffer.find('\n', at);
    p.out(buffer.substr(at, e - at));
    if (e == std::string::npos) break;
    at = e + 1;
  }
  return true;
}

}  // namespace

void add_debug_verbs() {
  Probe::add_verb("debmarks", verb_debmarks);
  Probe::add_verb("debug", verb_debug);
  Probe::add_verb("enabled", verb_enabled);
}

}  // namespace ideprobe
