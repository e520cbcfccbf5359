// bench/objwnd: the object window's task list of a 255-task kernel on
// simlink, rebuilt after a target change (the text cache emptied: every
// task read and its state formatted) and again without one (the cache
// shown: only the highest id read). Rounds of both in one process; prints
// the mean time of each rebuild and the kernel reads of one of each. The
// run script puts dbgcli's SHOW OBJECT /TSK of the same program and gdb
// printing 255 blocks of a native process beside them.
#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "kzdbg/core_strings.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/deb_core.h"
#include "kzdbgui/objwnd.h"
#include "kzsys/module.h"
#include "sim_session.h"

namespace {

double ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

std::string readsText(const std::map<std::string, int>& reads) {
  std::string s;
  for (const auto& [name, n] : reads) s += " " + name + "=" + std::to_string(n);
  return s.empty() ? " none" : s;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc < 2) {
    std::fprintf(stderr, "objwnd_bench PROGRAM.abs [ROUNDS]\n");
    return 2;
  }
  QApplication app(argc, argv);
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 20;
  LoadCoreStrings("");
  CDebCore core;
  HeadlessCoreUi ui(stderr, nullptr);
  SetCoreUi(&ui);
  kzsys::ModuleHandle module;
  if (const std::string failed = SimSessionStart(module, argv[1]); !failed.empty()) {
    std::fprintf(stderr, "objwnd_bench: %s\n", failed.c_str());
    return 1;
  }
  core.sessionStarted = 1;
  CObjDoc doc;
  CObjView view(&doc);
  view.resize(600, 400);
  view.show();
  view.OnInitialUpdate();
  if (view.m_list->topLevelItemCount() != 255) {
    std::fprintf(stderr, "objwnd_bench: %d tasks listed, not 255\n", view.m_list->topLevelItemCount());
    return 1;
  }
  view.kernel.Take();
  // Each rebuild timed to the list's last row (the list then paints its
  // visible rows once, timed apart).
  double changedMs = 0, keptMs = 0, paintMs = 0;
  std::map<std::string, int> changedReads, keptReads;
  for (int round = 0; round < rounds; ++round) {
    auto t0 = std::chrono::steady_clock::now();
    view.OnUpdate(0);  // the target may have changed
    auto t1 = std::chrono::steady_clock::now();
    QCoreApplication::processEvents();
    auto t2 = std::chrono::steady_clock::now();
    const std::map<std::string, int> a = view.kernel.Take();
    view.OnUpdate(1);  // the same target (a font change, a kind switch)
    auto t3 = std::chrono::steady_clock::now();
    QCoreApplication::processEvents();
    const std::map<std::string, int> b = view.kernel.Take();
    if (round == 0) changedReads = a, keptReads = b;
    if (round > 0 || rounds == 1) changedMs += ms(t0, t1), paintMs += ms(t1, t2), keptMs += ms(t2, t3);
  }
  const int measured = rounds > 1 ? rounds - 1 : 1;
  std::printf("task list of 255 tasks rebuilt after a target change: %.3f ms, reads%s\n", changedMs / measured,
              readsText(changedReads).c_str());
  std::printf("rebuilt without a change: %.3f ms, reads%s\n", keptMs / measured, readsText(keptReads).c_str());
  std::printf("the visible rows painted once: %.3f ms\n", paintMs / measured);
  SimSessionClose();
  return 0;
}
