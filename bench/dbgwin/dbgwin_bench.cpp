// bench/dbgwin: a session start that reopens 19 probe windows from the
// layer list and saves the layout, beside 19 plain MDI children with a text
// view each, created, shown and their geometry kept in QSettings. Rounds of
// both in one process; prints the mean time of a round of each and the
// ratio.
#include <QApplication>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QSettings>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "kzdbg/core_strings.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/deb_setting.h"
#include "kzdbgui/frames.h"
#include "kzdbgui/window_probe.h"
#include "kzdbgui/wnd_template.h"
#include "kzui/frame.h"

namespace {

constexpr uint32_t kKinds[] = {0x1001, 0x1002, 0x1003, 0x1004, 0x1005, 0x1006, 0x1007, 0x1008, 0x1009,
                               0x100b, 0x100c, 0x100d, 0x100e, 0x100f, 0x1011, 0x1012, 0x1013, 0x1014};

double ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

void settle() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 20;
  const std::string work = argc > 1 ? argv[1] : "/tmp";
  LoadCoreStrings("");
  CDebCore core;
  InstallDebWindows();
  DebSettingHooksOf().commandEnabled = [](uint32_t) { return 1; };
  kzui::MainFrame frame;
  frame.set_tab_mode(false);
  frame.resize(1200, 900);
  frame.show();
  settle();
  for (uint32_t k : kKinds) InstallProbeWindows(k, nullptr);
  InstallProbeWindows(0x2000, nullptr);
  const std::string source = work + "/main.c";
  std::ofstream(source) << "int main(void) { return 0; }\n";
  const std::string sup = work + "/layout.sup";

  double ours = 0, plain = 0;
  for (int r = 0; r < rounds; ++r) {
    // The layer list of the last session: 18 single windows and a source.
    core.debSetting.layout.layers.clear();
    for (uint32_t k : kKinds) core.debSetting.layout.layers.push_back({k, ""});
    core.debSetting.layout.layers.push_back({0x2000, source});
    const auto t0 = std::chrono::steady_clock::now();
    core.debSetting.RestoreWindows();
    settle();
    core.debSetting.SnapshotSrcRecord();
    if (core.debSetting.SaveWindowSectionTo(sup.c_str()) != 0) return std::fprintf(stderr, "save failed\n"), 1;
    const auto t1 = std::chrono::steady_clock::now();
    ours += ms(t0, t1);
    for (QMdiSubWindow* w : frame.mdi()->subWindowList())
      if (auto* f = dynamic_cast<CCmnFrame*>(w)) f->CloseFrame();
    settle();

    const auto t2 = std::chrono::steady_clock::now();
    {
      QSettings settings(QString::fromStdString(work + "/plain.ini"), QSettings::IniFormat);
      for (int i = 0; i < 19; ++i) {
        auto* edit = new QPlainTextEdit;
        edit->setPlainText(QString("window %1").arg(i));
        QMdiSubWindow* sub = frame.mdi()->addSubWindow(edit);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setGeometry(i * 10, i * 10, 360, 210);
        sub->show();
      }
      settle();
      int i = 0;
      for (QMdiSubWindow* w : frame.mdi()->subWindowList()) settings.setValue(QString("Window/Size%1").arg(i++), w->geometry());
      settings.sync();
    }
    const auto t3 = std::chrono::steady_clock::now();
    plain += ms(t2, t3);
    for (QMdiSubWindow* w : frame.mdi()->subWindowList()) delete w;
    settle();
  }
  std::printf("reopen 19 windows and save the layout: %.3f ms a round\n", ours / rounds);
  std::printf("19 plain MDI children and QSettings: %.3f ms a round\n", plain / rounds);
  std::printf("ratio %.2f (target at most 2)\n", plain > 0 ? ours / plain : 0.0);
  return 0;
}
