// bench/dbgcmd: one update pass of the debugger's commands over the 276 ids
// of the command state list, through dbgmod's OnCmdMsg as the IDE's
// routing calls it (what opening every debugger popup and one idle pass
// cost), beside a plain Qt pass that enables, checks and retexts 276
// QActions, in the same run. Usage: dbgcmd_bench DBGMOD.SO [PASSES].
#include <dlfcn.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "kzui/commands.h"
#include "kzui/frame.h"

namespace {

std::vector<uint32_t> stateIds() {
  const uint32_t ranges[][2] = {{35200, 35215}, {35300, 35321}, {35400, 35403}, {35543, 35543}, {35404, 35420},
                                {35542, 35542}, {35421, 35541}, {35550, 35581}, {35600, 35615}, {35700, 35707},
                                {35727, 35727}, {35708, 35726}, {35728, 35732}, {35740, 35750}, {35780, 35781}};
  std::vector<uint32_t> ids;
  for (const auto& r : ranges)
    for (uint32_t id = r[0]; id <= r[1]; ++id) ids.push_back(id);
  return ids;
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: dbgcmd_bench DBGMOD.SO [PASSES]\n");
    return 2;
  }
  const int passes = argc > 2 ? std::atoi(argv[2]) : 2000;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  kzui::MainFrame frame;
  frame.menuBar()->addMenu("File");
  frame.menuBar()->addMenu("View");
  frame.menuBar()->addMenu("Setup");
  void* mod = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!mod) {
    std::fprintf(stderr, "dbgcmd_bench: %s\n", dlerror());
    return 1;
  }
  using InitDLL = void (*)(void*, const char*, uint32_t);
  using SetView = int32_t (*)(int32_t, int32_t, int32_t*);
  using SetAddin = int32_t (*)(int32_t, int32_t*, char*);
  using OnCmdMsg = int32_t (*)(uint32_t, int32_t, void*, void*);
  auto init = reinterpret_cast<InitDLL>(dlsym(mod, "InitDLL"));
  auto view = reinterpret_cast<SetView>(dlsym(mod, "SetCustomizeFuncView"));
  auto setup = reinterpret_cast<SetView>(dlsym(mod, "SetCustomizeFuncSetup"));
  auto addin = reinterpret_cast<SetAddin>(dlsym(mod, "SetCustomizeFuncAddin"));
  auto onCmdMsg = reinterpret_cast<OnCmdMsg>(dlsym(mod, "OnCmdMsg"));
  auto exitDll = reinterpret_cast<void (*)()>(dlsym(mod, "ExitDLL"));
  if (!init || !view || !setup || !addin || !onCmdMsg || !exitDll) {
    std::fprintf(stderr, "dbgcmd_bench: exports missing\n");
    return 1;
  }
  init(nullptr, "KZ", 0x11);
  int32_t count = 0;
  char title[260] = "";
  view(1, 0, &count);
  addin(3, &count, title);
  setup(2, 0, &count);

  const std::vector<uint32_t> ids = stateIds();
  // The module's pass: every id's update through OnCmdMsg, applied to its
  // actions as the binder does.
  int enabled = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (int p = 0; p < passes; ++p)
    for (uint32_t id : ids) {
      kzui::CmdUI ui(id);
      if (onCmdMsg(id, kzui::kCnUpdateCommandUi, &ui, nullptr))
        for (QAction* a : frame.commands().actions(id)) {
          a->setEnabled(ui.enabled());
          a->setChecked(ui.check() == 1);
          if (ui.text()) a->setText(*ui.text());
        }
      enabled += ui.enabled();
    }
  const auto t1 = std::chrono::steady_clock::now();
  // The plain pass: 276 actions enabled, checked and retexted.
  QMenu plain;
  std::vector<QAction*> actions;
  for (uint32_t id : ids) {
    QAction* a = plain.addAction(QString::number(id));
    a->setCheckable(true);
    actions.push_back(a);
  }
  const QString texts[2] = {QStringLiteral("Item\tF5"), QStringLiteral("Item\tF6")};
  const auto t2 = std::chrono::steady_clock::now();
  for (int p = 0; p < passes; ++p)
    for (size_t i = 0; i < actions.size(); ++i) {
      actions[i]->setEnabled(((i + size_t(p)) & 1) != 0);
      actions[i]->setChecked(((i + size_t(p)) & 2) != 0);
      actions[i]->setText(texts[(i + size_t(p)) & 1]);
    }
  const auto t3 = std::chrono::steady_clock::now();
  const double module = seconds(t0, t1) / passes * 1e3, qt = seconds(t2, t3) / passes * 1e3;
  std::printf("ids %zu passes %d (enabled %d per pass)\n", ids.size(), passes, enabled / passes);
  std::printf("dbgmod update pass %.4f ms\n", module);
  std::printf("plain Qt pass %.4f ms\n", qt);
  std::printf("ratio %.2f (target <= 3, and under 2 ms)\n", module / qt);
  exitDll();
  return 0;
}
