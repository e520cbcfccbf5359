// bench/anasheets: the trace settings sheet (three pages, and the four
// extended pages of the extra-event target), the event sheet (code and
// data pages), the sequence sheet and the performance settings sheet over
// the script engine's answers: each opened, every page shown, one setting edited,
// OK's apply (the sequence's Set) run; beside a plain QDialog with a
// QTabWidget of as many controls, opened, shown and closed. Then the
// performance window's refill of 4 events and 12 classes beside a
// QTableWidget filled with the same texts. Rounds of each in one process;
// prints the mean time of a round of each, their ratios and the target
// calls of one Apply (only changed events are sent).
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "kzdbg/core_strings.h"
#include "kzdbg/core_ui.h"
#include "kzdbgui/evt_sheet.h"
#include "kzdbgui/pfm_sheet.h"
#include "kzdbgui/pfmwnd.h"
#include "kzdbgui/seq_sheet.h"
#include "kzdbgui/trc_set_sheet.h"
#include "kzui/dialog.h"
#include "script_dlg_engine.h"

namespace {

double ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

const char* const kTarget =
    "type 0\nchip 356\nmonitor 356\nout ugReadRunMode 0\nenabled 35444 35459 35455 35600\n"
    "answer utIsTraceOn 1\nanswer utGetBufferFullMode 1\nanswer utHasTriggerMode 1\n"
    // Of two code and two data events: code event 1 at 1000, passed 3
    // times; data event 1, a read of 400010.
    "out utReadCodeEvent 0 1 1 1 1 0x1000 0 0 0xffffffff 0 0 0 0 0 0 0 0 0 0 0 1 4 1 0 0 3\n"
    "out utReadDataEvent 0 1 1 1 1 0x400010 0 0 0xffffffff 0 0 0 0 0 0 0 0 0 0 0 1 1 2\n";

const char* const kExtraTarget =
    "type 0\nchip 356\nmonitor 356\nextra 1\nout ugReadRunMode 3\nenabled 35444 35459 35455 35609\n"
    // A code trigger at 2000 beside three free slots.
    "out utGetTraceTriggers 1 1 1 0 0x2000\nanswer utGetFreeEventSlots 3\n"
    "out utGetDataTraceArea 0x400000 0xfff0 3\neventmode 2\nanswer utGetFreeSeqSlots 4\n"
    // Every event a code event at 1000; four of them, each counted 5 times.
    "out utGetEvent 0 1 1 1 0 0x1000 0 0 0xffffffff\nanswer utGetExtCodeEventMax 4\nout pfmReadItem 5\n"
    "out pfmReadTimes 10 500 120 4\n";

// The set and cancel calls among the log's lines.
int targetWrites(const std::string& log) {
  std::istringstream in(log);
  int n = 0;
  for (std::string line; std::getline(in, line);)
    if (line.find("| utSet") == 0 || line.find("| utCancel") == 0 || line.find("| uoTrcEnable") == 0 ||
        line.find("| uoTrcSetId") == 0 || line.find("| utDefineEvent") == 0 || line.find("| utMatchEvent") == 0 ||
        line.find("| pfmSetMode") == 0)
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

// The same texts in a table: rows of two columns, one summary row.
void plainTable(const std::vector<std::pair<std::string, std::string>>& rows) {
  QTableWidget t(int(rows.size()) + 1, 3);
  t.setHorizontalHeaderLabels({QStringLiteral("Time (us)"), QStringLiteral("Count"), QString()});
  t.setItem(0, 0, new QTableWidgetItem(QStringLiteral("10.0")));
  t.setItem(0, 1, new QTableWidgetItem(QStringLiteral("500.0")));
  t.setItem(0, 2, new QTableWidgetItem(QStringLiteral("120.0")));
  for (size_t i = 0; i < rows.size(); ++i) {
    t.setItem(int(i) + 1, 0, new QTableWidgetItem(QString::fromStdString(rows[i].first)));
    t.setItem(int(i) + 1, 1, new QTableWidgetItem(QString::fromStdString(rows[i].second)));
  }
  t.show();
  QCoreApplication::processEvents();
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
  // The extra-event target's sheets: the extended trace pages, the
  // sequence sheet, the performance settings sheet.
  double extraMs = 0, extraPlainMs = 0, refillMs = 0, tableMs = 0;
  int triggerWrites = 0, seqWrites = 0, pfmWrites = 0, refillReads = 0;
  // Twelve classes of 100.
  std::string classes = "out pfmReadSetting";
  for (int i = 0; i < 12; ++i)
    classes += " " + std::to_string(i * 100) + " " + std::to_string(i * 100 + 99) + " " + std::to_string(i + 1);
  classes += "\n";
  for (int round = 0; round < rounds; ++round) {
    ScriptDlgEngine engine;
    std::string error;
    if (!engine.Load(std::string(kExtraTarget) + classes, &error)) {
      std::fprintf(stderr, "anasheets_bench: %s\n", error.c_str());
      return 1;
    }
    DlgEngineInstall(&engine);
    auto t0 = std::chrono::steady_clock::now();
    {
      CAnlTrcSetSheet sheet(8158, nullptr, 0);
      sheet.show();
      for (int i = 0; i < sheet.page_count(); ++i) sheet.set_active_page(i);
      sheet.m_trgPage.m_address.ExprValueSetText("H'3000");
      kzui::find_control_as<QLineEdit>(&sheet.m_trgPage, 4092)->setText(QStringLiteral("H'3000"));
      sheet.m_trgPage.OnSet();
      engine.TakeLog();
      sheet.apply_pages();
      triggerWrites = targetWrites(engine.TakeLog());
    }
    {
      CAnlSeqSheet sheet(8141, nullptr);
      sheet.show();
      sheet.set_active_page(0);
      kzui::find_control_as<QLineEdit>(&sheet.m_page, 4004)->setText(QStringLiteral("H'1000"));
      kzui::find_control_as<QLineEdit>(&sheet.m_page, 4009)->setText(QStringLiteral("H'1004"));
      engine.TakeLog();
      sheet.m_page.OnSet();
      seqWrites = targetWrites(engine.TakeLog());
    }
    {
      CAnlPfmSheet sheet(8140, nullptr);
      sheet.show();
      sheet.set_active_page(1);
      sheet.set_active_page(0);
      sheet.set_active_page(1);
      kzui::find_control_as<QLineEdit>(&sheet.m_areaPage, 4164)->setText(QStringLiteral("H'1020"));
      sheet.m_areaPage.OnSet();
      engine.TakeLog();
      sheet.apply_pages();
      pfmWrites = targetWrites(engine.TakeLog());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto t1 = std::chrono::steady_clock::now();
    // The same controls: trace 9, task 6, range 12, triggers 20; sequence
    // 30; mode 3, areas 20.
    plainSheet({9, 6, 12, 20});
    plainSheet({30});
    plainSheet({3, 20});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto t2 = std::chrono::steady_clock::now();
    // The performance window's view: the count display and the time
    // display refilled from the target (the caches emptied first).
    std::vector<std::pair<std::string, std::string>> rows;
    {
      CPfmView view(nullptr);
      view.OnInitialUpdate();
      view.show();
      engine.TakeLog();
      auto r0 = std::chrono::steady_clock::now();
      kzui::find_control_as<QComboBox>(&view, 3513)->setCurrentIndex(0);
      view.OnUpdate(0);
      kzui::find_control_as<QComboBox>(&view, 3513)->setCurrentIndex(1);
      view.OnUpdate(0);
      QCoreApplication::processEvents();
      auto r1 = std::chrono::steady_clock::now();
      refillReads = 0;
      std::istringstream log(engine.TakeLog());
      for (std::string line; std::getline(log, line);) refillReads += line.find("| pfm") == 0 ? 1 : 0;
      auto* list = kzui::find_control_as<QTreeWidget>(&view, 3517);
      for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows.emplace_back(list->topLevelItem(i)->text(0).toStdString(), list->topLevelItem(i)->text(1).toStdString());
      for (int i = 1; i <= 4; ++i) rows.emplace_back(std::to_string(i), "5");
      if (round > 0) refillMs += ms(r0, r1);
    }
    auto p0 = std::chrono::steady_clock::now();
    plainTable(rows);
    auto p1 = std::chrono::steady_clock::now();
    DlgEngineInstall(nullptr);
    if (round > 0) extraMs += ms(t0, t1), extraPlainMs += ms(t1, t2), tableMs += ms(p0, p1);
  }
  const int measured = rounds > 1 ? rounds - 1 : 1;
  std::printf("analysis sheets (trace 3 pages, events 2 pages), opened, edited, applied: %.2f ms a round\n",
              sheetMs / measured);
  std::printf("plain QDialog + QTabWidget with as many controls: %.2f ms a round\n", plainMs / measured);
  std::printf("ratio %.2f (target at most 2)\n", plainMs > 0 ? sheetMs / plainMs : 0.0);
  std::printf("target calls of one Apply: trace sheet %d, event sheet after one added event %d, again without an edit %d\n",
              traceWrites, eventWrites, againWrites);
  std::printf("extra-event sheets (extended trace 4 pages, sequence, performance 2 pages), opened, edited, applied: "
              "%.2f ms a round\n", extraMs / measured);
  std::printf("plain QDialog + QTabWidget with as many controls: %.2f ms a round\n", extraPlainMs / measured);
  std::printf("ratio %.2f (target at most 2)\n", extraPlainMs > 0 ? extraMs / extraPlainMs : 0.0);
  std::printf("target calls: trigger apply %d, sequence set %d, performance apply %d\n", triggerWrites, seqWrites,
              pfmWrites);
  std::printf("performance window refill (4 events, 12 classes): %.3f ms, %d reads\n", refillMs / measured, refillReads);
  std::printf("QTableWidget filled with the same texts: %.3f ms\n", tableMs / measured);
  std::printf("ratio %.2f (target at most 2)\n", tableMs > 0 ? refillMs / tableMs : 0.0);
  return 0;
}
