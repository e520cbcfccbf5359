// ideprobe's verbs of the debugger's workspace page and of builds:
//   wspage dump|select N|expand N|collapse N|command ID|find "TEXT" [back] [case]
//     (N: the N-th visible item, 0-based, in dump order; dump prints the
//     page's lines as "| LINE", find "found 1|0")
//   buildwait [MS]: events run until no build or tool runs (60000 ms by
//     default), then "build idle"; the line fails when one still runs.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "probe.h"

namespace ideprobe {
namespace {

bool verb_wspage(Probe& p, const std::vector<std::string>& w, std::string& error) {
  if (w.size() < 2) return error = "wspage dump|select N|expand N|collapse N|command ID|find \"TEXT\" [back] [case]", false;
  p.ensure_started();
  p.drain();
  const kzsys::ModuleHandle* m = p.app().slot(6);
  auto act = m ? m->function<int32_t (*)(const char*, char*, int32_t)>("DebWsPageAction") : nullptr;
  if (!act) return error = "no debugger module", false;
  std::string action;
  for (size_t i = 1; i < w.size(); ++i) action += (i > 1 ? " " : "") + w[i];
  std::string buffer(1 << 20, '\0');
  const int32_t r = act(action.c_str(), buffer.data(), int32_t(buffer.size()));
  p.drain();
  if (r != 0) return error = buffer.c_str(), false;
  out_lines(p, buffer.c_str());
  return true;
}

bool verb_buildwait(Probe& p, const std::vector<std::string>& w, std::string& error) {
  if (w.size() > 2) return error = "buildwait [MS]", false;
  long limit = 60000;
  if (w.size() == 2) {
    char* end = nullptr;
    limit = std::strtol(w[1].c_str(), &end, 10);
    if (w[1].empty() || *end || limit < 0) return error = "buildwait [MS]", false;
  }
  p.ensure_started();
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    p.drain(20);
    if (!kzshell::man().YciManDLLCheckExecute()) break;
    if (clock.elapsed() > limit) return error = "a build or tool still runs", false;
    QThread::msleep(10);
  }
  p.drain(50);
  p.out("build idle");
  return true;
}

}  // namespace

void add_wspage_verbs() {
  Probe::add_verb("wspage", verb_wspage);
  Probe::add_verb("buildwait", verb_buildwait);
}

}  // namespace ideprobe
