// ideprobe's verbs of the debugger module, through the host's debugger
// wrapper: debug start [PROJECT], debug sup FILE, debug end, debug state,
// debug wait [MS], debug reads [reset] (the windows' target reads since the
// session start), debug error CODE (an add-in's error: CODE, hexadecimal,
// pushed and shown through the debugger's exports for the add-ins, then the
// main window's requests handled: "debug error R left N"), debug monitor KIND N "TEXT" [ROUNDS] (monitoring ticks,
// each followed by the label of item N of the variable window KIND, until
// the label holds TEXT or the rounds are used up), enabled ID through the
// module's OnCmdMsg, and focus (the window title of the active MDI child and
// the object name of the focused widget, "-" for none), vbar (the value and
// page of each vertical scroll bar in the active MDI child: the rows in view),
// idle ROUNDS (rounds of the idle pass and the event loop, each ended by a zero timer, with the
// paint and layout events counted: "idle paint N layout M", then the
// receivers painted most, "paint CLASS NAME N"), and idlecpu MS (the event
// loop runs MS milliseconds, for the benchmarks: "idlecpu MS cpu US paint N",
// the process's CPU time in microseconds and the paint events meanwhile),
// maximise (the active MDI child), passes N (update passes, timed),
// idlesettle [key] (with key first a Shift press on the main window, input
// that changes no command; then the event loop runs until no idle pass of
// the tool bars is due and no window's single-shot timer is pending, also
// after a round trip to the window system, at most 20 passes: "idlesettle passes P due D paint N", with "key due D"
// before when a key was pressed), and idlequiet ROUNDS (rounds of the event
// loop, each ended by a posted event that changes no command and starts no
// timer: "idlequiet paint N passes P due D", then "idlequiet cause WHAT",
// the event that woke the update pass, when one did).
#include <chrono>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <sys/resource.h>

#include <map>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QWidget>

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
  if (w.size() < 2) return error = "debug start|sup|end|state|wait|reads|error", false;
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
  if (what == "error") {
    static int32_t code = 0;
    char* end = nullptr;
    if (w.size() != 3 || (code = int32_t(std::strtol(w[2].c_str(), &end, 16)), *end)) return error = "debug error CODE", false;
    auto push = debugger_entry<int32_t (*)(const int32_t* (*)())>(p, "YiDebErrorRegistNumber");
    auto show = debugger_entry<int32_t (*)()>(p, "YiDebErrorOutput");
    if (!push || !show) return error = "no debugger module", false;
    const int32_t r = push(+[]() -> const int32_t* { return &code; });
    const int32_t left = show();
    p.drain();
    p.out("debug error " + std::to_string(r) + " left " + std::to_string(left));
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
  if (what == "monitor") {
    long rounds = 1000;
    if (w.size() < 5 || w.size() > 6 || (w.size() == 6 && !number(w[5], &rounds)))
      return error = "debug monitor KIND N \"TEXT\" [ROUNDS]", false;
    const kzsys::ModuleHandle* m = p.app().slot(6);
    auto act = m ? m->function<int32_t (*)(uint32_t, const char*, char*, int32_t)>("DebVarTreeAction") : nullptr;
    if (!act) return error = "no debugger module", false;
    const uint32_t kind = uint32_t(std::strtoul(w[2].c_str(), nullptr, 0));
    const std::string action = "label " + w[3], wanted = strip_quotes(w[4]);
    std::string label;
    long round = 0;
    // Polls until the text shows (the target may be scheduled late on a
    // loaded machine): ROUNDS given bounds the polls, else a 30 s guard
    // that only a failing run reaches.
    const bool by_rounds = w.size() == 6;
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (by_rounds ? round < rounds : std::chrono::steady_clock::now() < guard) {
      ++round;
      kzshell::deb().YiDebMonitoringNotify();
      std::string buffer(4096, '\0');
      if (act(kind, action.c_str(), buffer.data(), int32_t(buffer.size())) != 0) return error = buffer.c_str(), false;
      label = buffer.c_str();
      while (!label.empty() && label.back() == '\n') label.pop_back();
      if (label.find(wanted) != std::string::npos) break;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    p.out(label);
    if (label.find(wanted) == std::string::npos) return error = "the label did not change", false;
    p.out("monitor reached");
    return true;
  }
  return error = "debug start|sup|end|state|wait|reads|monitor", false;
}

bool verb_focus(Probe& p, const std::vector<std::string>& w, std::string& error) {
  if (w.size() != 1) return error = "focus", false;
  p.ensure_started();
  p.drain();
  QWidget* f = QApplication::focusWidget();
  QMdiSubWindow* sub = nullptr;
  for (QWidget* x = f; x && !sub; x = x->parentWidget()) sub = qobject_cast<QMdiSubWindow*>(x);
  const std::string title = sub ? sub->windowTitle().toStdString() : "-";
  const std::string name = f && !f->objectName().isEmpty() ? f->objectName().toStdString() : "-";
  p.out("focus " + Probe::quote(title, false) + " " + name);
  return true;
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

bool verb_vbar(Probe& p, const std::vector<std::string>& w, std::string& error) {
  if (w.size() != 1) return error = "vbar", false;
  p.ensure_started();
  p.drain();
  QMdiArea* area = p.app().frame() ? p.app().frame()->findChild<QMdiArea*>() : nullptr;
  QMdiSubWindow* sub = area ? area->activeSubWindow() : nullptr;
  if (!sub) return error = "no active window", false;
  for (QScrollBar* b : sub->findChildren<QScrollBar*>())
    if (b->orientation() == Qt::Vertical)
      p.out("vbar " + std::to_string(b->value()) + " page " + std::to_string(b->pageStep()));
  return true;
}

// Counts the paint and layout events of the whole application.
class EventCounter : public QObject {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint) {
      ++paints;
      // A tool button by its command's text, a label by its text.
      std::string name = o->objectName().toStdString();
      if (auto* t = qobject_cast<QToolButton*>(o); t && t->defaultAction()) name = t->defaultAction()->text().toStdString();
      if (auto* l = qobject_cast<QLabel*>(o); l && name.empty()) name = l->text().toStdString();
      ++painted[std::string(o->metaObject()->className()) + " " + (name.empty() ? "-" : name)];
    } else if (e->type() == QEvent::LayoutRequest) {
      ++layouts;
    }
    return false;
  }
  long paints = 0, layouts = 0;
  std::map<std::string, long> painted;
};

bool verb_idle(Probe& p, const std::vector<std::string>& w, std::string& error) {
  long rounds = 0;
  if (w.size() != 2 || !number(w[1], &rounds)) return error = "idle ROUNDS", false;
  p.ensure_started();
  p.drain();
  EventCounter counter;
  qApp->installEventFilter(&counter);
  for (long i = 0; i < rounds; ++i) {
    // The idle timer's pass of each round (the tool bars' command states).
    if (p.app().frame()) p.app().frame()->commands().update_toolbars();
    bool ended = false;
    QTimer::singleShot(0, qApp, [&ended] { ended = true; });
    while (!ended) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  qApp->removeEventFilter(&counter);
  p.out("idle paint " + std::to_string(counter.paints) + " layout " + std::to_string(counter.layouts));
  std::vector<std::pair<long, std::string>> most;
  for (const auto& [name, n] : counter.painted) most.emplace_back(n, name);
  std::sort(most.rbegin(), most.rend());
  for (size_t i = 0; i < most.size() && i < 3; ++i) p.out("paint " + most[i].second + " " + std::to_string(most[i].first));
  return true;
}

long long cpuMicroseconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000000LL + u.ru_utime.tv_usec + u.ru_stime.tv_usec;
}

// passes N: N update passes of every command (menus and tool bars) as the
// idle timer and the menus run them, for the benchmarks: "passes N us US"
// (microseconds per pass, wall clock).
bool verb_passes(Probe& p, const std::vector<std::string>& w, std::string& error) {
  long n = 0;
  if (w.size() != 2 || !number(w[1], &n) || n <= 0) return error = "passes N", false;
  p.ensure_started();
  if (!p.app().frame()) return error = "no main window", false;
  QElapsedTimer t;
  t.start();
  for (long i = 0; i < n; ++i) p.app().frame()->commands().update_all();
  p.out("passes " + w[1] + " us " + std::to_string(t.nsecsElapsed() / 1000 / n));
  return true;
}

bool verb_maximise(Probe& p, const std::vector<std::string>& w, std::string& error) {
  if (w.size() != 1) return error = "maximise", false;
  p.ensure_started();
  p.drain();
  QMdiArea* area = p.app().frame() ? p.app().frame()->findChild<QMdiArea*>() : nullptr;
  QMdiSubWindow* sub = area ? area->activeSubWindow() : nullptr;
  if (!sub) return error = "no active window", false;
  sub->showMaximized();
  p.drain();
  p.out("maximised " + Probe::quote(sub->windowTitle().toStdString(), false));
  return true;
}

// The idle passes of the tool bars: the binder runs one after something
// that may change a command's state, and none while nothing happens.
kzui::CommandBinder* idle_binder(Probe& p, std::string& error) {
  if (!p.app().frame()) return error = "no main window", nullptr;
  return &p.app().frame()->commands();
}

bool verb_idlesettle(Probe& p, const std::vector<std::string>& w, std::string& error) {
  if (w.size() > 2 || (w.size() == 2 && w[1] != "key")) return error = "idlesettle [key]", false;
  p.ensure_started();
  kzui::CommandBinder* binder = idle_binder(p, error);
  if (!binder) return false;
  if (w.size() == 2) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    QCoreApplication::sendEvent(p.app().frame(), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    QCoreApplication::sendEvent(p.app().frame(), &release);
    p.out(std::string("key due ") + (binder->idle_update_due() ? "1" : "0"));
  }
  EventCounter counter;
  qApp->installEventFilter(&counter);
  const uint64_t first = binder->idle_passes();
  // Settled when no pass is due and no window's deferred update is pending
  // (a single-shot timer of a window, such as the command window's output
  // flush, whose event would wake the pass later), also after a round trip
  // to the window system: what the server and the window manager sent in
  // answer to the last pass (a map, a focus change, an activation) is
  // delivered before the answer is given, however slow the program is.
  auto deferred = [] {
    for (QWidget* top : QApplication::topLevelWidgets())
      for (QTimer* t : top->findChildren<QTimer*>())
        if (t->isActive() && t->isSingleShot()) return true;
    return false;
  };
  for (;;) {
    while ((binder->idle_update_due() || deferred()) && binder->idle_passes() - first < 20)
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // What the last pass posted (layouts, paints) is delivered too.
    QGuiApplication::sync();
    if ((!binder->idle_update_due() && !deferred()) || binder->idle_passes() - first >= 20) break;
  }
  qApp->removeEventFilter(&counter);
  p.out("idlesettle passes " + std::to_string(binder->idle_passes() - first) + " due " +
        (binder->idle_update_due() ? "1" : "0") + " paint " + std::to_string(counter.paints));
  return true;
}

bool verb_idlequiet(Probe& p, const std::vector<std::string>& w, std::string& error) {
  long rounds = 0;
  if (w.size() != 2 || !number(w[1], &rounds)) return error = "idlequiet ROUNDS", false;
  p.ensure_started();
  kzui::CommandBinder* binder = idle_binder(p, error);
  if (!binder) return false;
  // Ends a round when its event arrives.
  class RoundEnd : public QObject {
   public:
    bool event(QEvent* e) override {
      if (e->type() != QEvent::UpdateRequest) return QObject::event(e);
      ended = true;
      return true;
    }
    bool ended = false;
  } end;
  EventCounter counter;
  qApp->installEventFilter(&counter);
  const uint64_t first = binder->idle_passes();
  std::string first_cause;
  for (long i = 0; i < rounds; ++i) {
    end.ended = false;
    QCoreApplication::postEvent(&end, new QEvent(QEvent::UpdateRequest));
    while (!end.ended) {
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
      if (first_cause.empty() && binder->idle_update_due()) first_cause = binder->idle_cause();
    }
  }
  qApp->removeEventFilter(&counter);
  const uint64_t passes = binder->idle_passes() - first;
  p.out("idlequiet paint " + std::to_string(counter.paints) + " passes " + std::to_string(passes) + " due " +
        (binder->idle_update_due() ? "1" : "0"));
  // What woke the quiet IDE: the event behind the pass that is due, or
  // behind the first pass that ran.
  if (binder->idle_update_due()) p.out("idlequiet cause " + binder->idle_cause());
  else if (passes) p.out("idlequiet cause " + first_cause);
  return true;
}

bool verb_idlecpu(Probe& p, const std::vector<std::string>& w, std::string& error) {
  long ms = 0;
  if (w.size() != 2 || !number(w[1], &ms)) return error = "idlecpu MS", false;
  p.ensure_started();
  p.drain();
  EventCounter counter;
  qApp->installEventFilter(&counter);
  // The actions that changed meanwhile, by command id.
  std::map<uint32_t, long> changed;
  std::vector<QMetaObject::Connection> links;
  if (p.app().frame())
    for (QAction* a : p.app().frame()->findChildren<QAction*>())
      links.push_back(QObject::connect(a, &QAction::changed, [a, &changed] { ++changed[kzui::command_id(a)]; }));
  const long long before = cpuMicroseconds();
  QEventLoop loop;
  QTimer::singleShot(int(ms), &loop, &QEventLoop::quit);
  loop.exec();
  const long long used = cpuMicroseconds() - before;
  qApp->removeEventFilter(&counter);
  p.out("idlecpu " + std::to_string(ms) + " cpu " + std::to_string(used) + " paint " + std::to_string(counter.paints));
  std::vector<std::pair<long, std::string>> most;
  for (const auto& [name, n] : counter.painted) most.emplace_back(n, name);
  std::sort(most.rbegin(), most.rend());
  for (size_t i = 0; i < most.size() && i < 5; ++i) p.out("paint " + most[i].second + " " + std::to_string(most[i].first));
  for (const QMetaObject::Connection& c : links) QObject::disconnect(c);
  for (const auto& [id, n] : changed) p.out("changed " + std::to_string(id) + " " + std::to_string(n));
  return true;
}

}  // namespace

void add_debug_verbs() {
  Probe::add_verb("idlecpu", verb_idlecpu);
  Probe::add_verb("idlesettle", verb_idlesettle);
  Probe::add_verb("idlequiet", verb_idlequiet);
  Probe::add_verb("maximise", verb_maximise);
  Probe::add_verb("passes", verb_passes);
  Probe::add_verb("idle", verb_idle);
  Probe::add_verb("vbar", verb_vbar);
  Probe::add_verb("debmarks", verb_debmarks);
  Probe::add_verb("debug", verb_debug);
  Probe::add_verb("enabled", verb_enabled);
  Probe::add_verb("focus", verb_focus);
}

}  // namespace ideprobe
