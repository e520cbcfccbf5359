// bench/envsheet: the debug environment sheet with the sixteen pages an
// emulator can get (generation 4, external trace, monitor 356 with the
// extra event level) over the script engine: built, shown, every page made
// active, OK's apply run; beside a plain QDialog with a QTabWidget holding
// as many controls on each page, opened, every tab shown and closed. Rounds
// of both in one process; prints the mean time of a round of each, their
// ratio and the engine calls of one OK, by name.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kzdbg/core_strings.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/deb_core.h"
#include "kzdbgui/env_sheet.h"
#include "kzui/dialog.h"
#include "script_dlg_engine.h"

namespace {

double ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

const char* const kTarget =
    "type 0\ndsu 4\nchip 356\nmonitor 356\nextra 1\nexttrace 1\nrunmode 2\ntrace on\nclock 66\n"
    "enabled 35710 35712 35714 35715 35716 35717 35718 35719 35720 35721 35722 35725 35726 35742 35743 35744 35745\n"
    "rtarea 0 0x12300\nbuswidth 0x1000 0x1FFF 1\ninaccess 0x2000 0x2FFF 0\ninaccess 0x8000 0x80FF 7\neml 2 0 1 1\n";

// The calls of a log, by name.
std::map<std::string, int> callsOf(const std::string& log) {
  std::map<std::string, int> n;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("| ", 0) == 0) ++n[line.substr(2, line.find(' ', 2) - 2)];
  return n;
}

// The controls of a page (its widget descendants).
int controlsOf(QWidget* page) { return int(page->findChildren<QWidget*>().size()); }

// A tab widget with pages of the given numbers of controls (an edit, a
// radio and a check in turn).
void plainSheet(const std::vector<int>& pages) {
  QDialog d;
  auto* v = new QVBoxLayout(&d);
  auto* tabs = new QTabWidget(&d);
  int page = 0;
  for (int controls : pages) {
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    for (int i = 0; i < controls; ++i) {
      switch (i % 3) {
        case 0: l->addWidget(new QLineEdit(QStringLiteral("H'00001000"), w)); break;
        case 1: l->addWidget(new QRadioButton(QStringLiteral("Radio"), w)); break;
        default: l->addWidget(new QCheckBox(QStringLiteral("Check"), w));
      }
    }
    tabs->addTab(w, QStringLiteral("Page %1").arg(++page));
  }
  v->addWidget(tabs);
  d.show();
  for (int i = 0; i < tabs->count(); ++i) {
    tabs->setCurrentIndex(i);
    QCoreApplication::processEvents();
  }
  d.accept();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
  LoadCoreStrings("");
  HeadlessCoreUi ui(stderr, nullptr);
  SetCoreUi(&ui);
  // The settings objects the pages read and write.
  CDebCore core;
  double sheetMs = 0, plainMs = 0;
  std::vector<int> controls;
  std::map<std::string, int> okCalls;
  int pages = 0;
  for (int round = 0; round < rounds; ++round) {
    ScriptDlgEngine engine;
    std::string error;
    if (!engine.Load(kTarget, &error)) {
      std::fprintf(stderr, "envsheet_bench: %s\n", error.c_str());
      return 1;
    }
    DlgEngineInstall(&engine);
    auto t0 = std::chrono::steady_clock::now();
    {
      CSetupEnvSheet sheet(8146, nullptr);
      sheet.show();
      // Each page shown and painted, as the peer's tabs are.
      for (int i = 0; i < sheet.page_count(); ++i) {
        sheet.set_active_page(i);
        QCoreApplication::processEvents();
      }
      sheet.set_active_page(0);
      engine.TakeLog();
      if (!sheet.apply_pages()) {
        std::fprintf(stderr, "envsheet_bench: OK refused on page %d\n%s", sheet.active_index(), engine.TakeLog().c_str());
        return 1;
      }
      okCalls = callsOf(engine.TakeLog());
      pages = sheet.page_count();
      if (controls.empty())
        for (int i = 0; i < sheet.page_count(); ++i) controls.push_back(controlsOf(sheet.page(i)));
      QCoreApplication::processEvents();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto t1 = std::chrono::steady_clock::now();
    DlgEngineInstall(nullptr);
    plainSheet(controls);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto t2 = std::chrono::steady_clock::now();
    if (round > 0) sheetMs += ms(t0, t1), plainMs += ms(t1, t2);
  }
  const int measured = rounds > 1 ? rounds - 1 : 1;
  int controlsAll = 0, callsAll = 0;
  for (int c : controls) controlsAll += c;
  for (const auto& [name, n] : okCalls) callsAll += n;
  std::printf("environment sheet, %d pages (%d controls), built, every page shown, OK: %.2f ms a round\n", pages,
              controlsAll, sheetMs / measured);
  std::printf("plain QDialog + QTabWidget with as many controls: %.2f ms a round\n", plainMs / measured);
  std::printf("ratio %.2f (target at most 2)\n", plainMs > 0 ? sheetMs / plainMs : 0.0);
  std::printf("engine calls of one OK: %d\n", callsAll);
  for (const auto& [name, n] : okCalls) std::printf("  %-30s %d\n", name.c_str(), n);
  return 0;
}
