// bench/ui: the cost of one update-UI pass over 300 commands (each with a
// menu item and a toolbar button, half of them changing state every pass),
// beside its peer, Qt's own setEnabled/setChecked over the same 600 actions.
#include <QApplication>
#include <QMenu>
#include <QToolBar>

#include <benchmark/benchmark.h>

#include "kzui/commands.h"

namespace {

// Times two ways of flipping the state of half the commands on each pass. One drives a fixture's
// binder, with state supplied by the view's update handler; the other sets the same fixture's
// actions directly. Both flip a phase flag before each pass, so no pass repeats the last state.
constexpr uint32_t kFirst = 40000, kCount = 300;

struct Fixture {
  kzui::CommandRouter router;
  kzui::CommandMap view, frame;
  kzui::CommandBinder binder{router};
  QMenu menu;
  QToolBar bar;
  bool phase = false;
  Fixture() {
    router.append(&view);
    router.append(&frame);
    frame.on_range(kFirst, kFirst + kCount - 1, [](uint32_t) {});
    // Covers 40000 to 40149; the other 150 commands have only the frame's handler. The lambda
    // holds this, so the fixture must stay where it was built.
    view.on_update_range(kFirst, kFirst + kCount / 2 - 1, [this](kzui::CmdUI& ui) {
      ui.enable(phase);
      ui.set_check(phase ? 1 : 0);
    });
    for (uint32_t i = 0; i < kCount; ++i) {
      binder.add_menu_item(&menu, kFirst + i, QString("Command %1").arg(i));
      binder.add_tool_button(&bar, kFirst + i, QString("C%1").arg(i));
    }
  }
};

void BM_UpdatePass300Commands(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    f.phase = !f.phase;
    f.binder.update_all();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_UpdatePass300Commands)->Unit(benchmark::kMicrosecond);

void BM_Peer_QtSetStateOn600Actions(benchmark::State& state) {
  Fixture f;
  const auto actions = f.menu.actions() + f.bar.actions();
  bool phase = false;
  for (auto _ : state) {
    phase = !phase;
    for (qsizetype i = 0; i < actions.size(); ++i) {
      // Menu actions come first, then toolbar ones, so the remainder gives the command: index 310
      // is command 10 and toggles, 450 is command 150 and stays enabled.
      if ((i % kCount) < kCount / 2) {
        actions[i]->setEnabled(phase);
        actions[i]->setCheckable(true);
        actions[i]->setChecked(phase);
      } else {
        actions[i]->setEnabled(true);
      }
    }
  }
  // Counts commands, not actions, to match the other benchmark's rate.
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Peer_QtSetStateOn600Actions)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Must precede QApplication, which picks its platform on construction; a value already set wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
