// bench/anasheets: the trace settings sheet (three pages) and the event
// sheet (code and data pages) over the script engine: each opened, every
// page shown, one setting edited, OK's apply run; beside a plain QDialog
// with a QTabWidget of as many controls, opened, shown and closed. Rounds
// of both in one process; prints the mean time of a round of each, their
// ratio and the target calls of one Apply (only changed events are sent).
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "kzdbg/core_strings.h"
#include "kzdbg/core_ui.h"
#include "kzdbgui/evt_sheet.h"
#include "kzdbgui/trc_set_sheet.h"
#include "kzui/dialog.h"
#include "script_dlg_engine.h"

namespace {

double ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

const char* const kTarget =
    "type 0\nchip 356\nmonitor 356\nrunmode 0\nenabled 35444 35459 35455 35600\nlimits events=2 dataevents=2\n"
    "trace on\nbufferfull 1\ntriggermode 0\ntasktrace on 3\ndataarea 0x400000 0xfff0 3\n"
    "codeevent 1 0x1000 pass=3\ndataevent 1 0x400010 r\n";

// The set and cancel calls among the log's lines.
int targetWrites(const std::string& log) {
  std::istringstream in(log);
  int n = 0;
  for (std::string line; std::getline(in, line);)
    if (line.find("| utSet") == 0 || line.find("| utCancel") == 0 || line.find("| uoTrcEnable") == 0 ||
        line.find("| uoTrcSetId") == 0)
      ++n;
  return n;
}

// A tab widget with pages of the given numbers of controls (an edit, a
// radio, a check and a list in turn).
void plainSheet(std::initializer_list<int> pages) {
  QDialog d;
  auto* v = new QVBoxLayout(&d);
  auto* tabs = new QTabWidget(&d);
  int page = 0;
  for (int controls : pages) {
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    for (int i = 0; i < controls; ++i) {
      switch (i % 4) {
        case 0: l->addWidget(new QLineEdit(QStringLiteral("H'00001000"), w)); break;
        case 1: l->addWidget(new QRadioButton(QStringLiteral("Radio"), w)); break;
        case 2: l->addWidget(new QCheckBox(QStringLiteral("Check"), w)); break;
        default: {
          auto* list = new QListWidget(w);
          list->addItem(QStringLiteral(" 1 enable  00001000 FFFFFFFF     3(    0)"));
          l->addWidget(list);
        }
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
  double sheetMs = 0, plainMs = 0;
  int traceWrites = 0, eventWrites = 0, againWrites = 0;
  for (int round = 0; round < rounds; ++round) {
    ScriptDlgEngine engine;
    std::string error;
    if (!engine.Load(kTarget, &error)) {
      std::fprintf(stderr, "anasheets_bench: %s\n", error.c_str());
      return 1;
    }
    DlgEngineInstall(&engine);
    auto t0 = std::chrono::steady_clock::now();
    {
      CAnlTrcSetSheet sheet(8158, nullptr, 0);
      sheet.show();
      for (int i = 0; i < sheet.page_count(); ++i) sheet.set_active_page(i);
      sheet.set_active_page(0);
      if (auto* off = kzui::find_control_as<QAbstractButton>(&sheet.m_trcSetPage, 3352)) off->click();
      engine.TakeLog();
      sheet.apply_pages();
      traceWrites = targetWrites(engine.TakeLog());
      QCoreApplication::processEvents();
    }
    {
      CAnlEvtSheet sheet(8140, nullptr, 0);
      sheet.show();
      sheet.set_active_page(1);
      sheet.set_active_page(0);
      auto* numbers = kzui::find_control_as<QComboBox>(&sheet.m_codePage, 3439);
      numbers->setCurrentIndex(1);
      sheet.m_codePage.OnNumber();
      kzui::find_control_as<QLineEdit>(&sheet.m_codePage, 3441)->setText(QStringLiteral("H'1004"));
      sheet.m_codePage.OnAdd();
      engine.TakeLog();
      sheet.apply_pages();
      eventWrites = targetWrites(engine.TakeLog());
      sheet.apply_pages();
      againWrites = targetWrites(engine.TakeLog());
      QCoreApplication::processEvents();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto t1 = std::chrono::steady_clock::now();
    DlgEngineInstall(nullptr);
    // The same controls: trace 9, task 6, area 7; code 20, data 33.
    plainSheet({9, 6, 7});
    plainSheet({20, 33});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto t2 = std::chrono::steady_clock::now();
    if (round > 0) sheetMs += ms(t0, t1), plainMs += ms(t1, t2);
  }
  const int measured = rounds > 1 ? rounds - 1 : 1;
  std::printf("analysis sheets (trace 3 pages, events 2 pages), opened, edited, applied: %.2f ms a round\n",
              sheetMs / measured);
  std::printf("plain QDialog + QTabWidget with as many controls: %.2f ms a round\n", plainMs / measured);
  std::printf("ratio %.2f (target at most 2)\n", plainMs > 0 ? sheetMs / plainMs : 0.0);
  std::printf("target calls of one Apply: trace sheet %d, event sheet after one added event %d, again without an edit %d\n",
              traceWrites, eventWrites, againWrites);
  return 0;
}
