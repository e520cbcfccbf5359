// The object window and the kernel's dialogs on simlink, over a program
// whose data section lays the kernel's tables, control blocks and queues
// out behind their symbols: the lists and their cache, the requests, the
// menu, the double click, the detail, queue and system-call dialogs.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cstdlib>

#include "kzdbgui/objwnd.h"
#include "kzdbgui/rtos_dialogs.h"
#include "kzui/dialog.h"
#include "base/errors.h"
#include "run/memory.h"
#include "sim_windows.h"

namespace objwnd {

// Loads the kernel program anew for each test and opens the object window on it, leaving the
// template in t and the view in v. Tests pick a list with ChooseKind, send requests with update(),
// and open dialogs by ShowObjectDetail, a double click or do_modal. They check the dump's rows,
// the counts of kernel reads kept in v->kernel, and the fields a dialog filled. A modal hook must
// be pushed before the call that opens a dialog, because that call returns only after the hook has
// closed it.
class ObjWndTest : public SimWindowsTest {
 protected:
  static void SetUpTestSuite() {
    SimWindowsTest::SetUpTestSuite();
    // Built once for the suite. Each SetUp loads the result again, so a test may overwrite the
    // kernel tables in target memory without disturbing the next one.
    ASSERT_EQ(BuildSimProgram(*dir_, {{"kobj", KernelObjectsProgram("kobj")}}, "kobj", "P=0x1000,D=0x400000,V=0xFFEFC"), "");
  }
  void SetUp() override {
    SimWindowsTest::SetUp();
    {
      // The lock covers only the engine calls and is released at the end of the block, before the
      // window opens and does its own reading. The symbol cache is reset after the load, so that
      // lookups find this program's tables.
      EngineLockGuard engine(EngineLock());
      ASSERT_EQ(core().varEngine.VarEngineLoadProgram((*dir_ / "kobj.abs").c_str(), 0, 0), 0);
      uoResetSymbolCache(1);
    }
    // Without kernel objects every list would be empty, and the tests would fail far from the
    // cause.
    ASSERT_EQ(core().varEngine.HasKernelObjects(), 1);
    core().winUpdater.CreateWindowClasses();
    t = ObjWndTemplate();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->Open(nullptr), 1);
    v = OpenObjView();
    ASSERT_NE(v, nullptr);
  }
  // Sends a request that carries only a code. The result is the template's answer, 1 for a code it
  // acts on and 0 for one it leaves alone.
  int update(uint32_t code) {
    DebWndRequest r;
    r.nCode = code;
    return t->Update(&r);
  }
  // The rows of the dump.
  std::vector<std::string> rows() const {
    std::vector<std::string> out;
    std::string d = v->DumpText();
    size_t at = 0;
    while ((at = d.find("row ", at)) != std::string::npos) {
      // If the last row has no newline, end is npos: substr then takes the rest of the text, and
      // the next find from npos ends the loop.
      const size_t end = d.find('\n', at);
      out.push_back(d.substr(at, end - at));
      at = end;
    }
    return out;
  }
  CObjWndTemplate* t = nullptr;
  CObjView* v = nullptr;
};

TEST_F(ObjWndTest, SelectorTasksAndTheCacheOfEveryKind) {
  // The position in the selector is the kind number that ChooseKind and ShowObjectDetail take: 0
  // tasks, 6 cyclic handlers, 7 alarm handlers, 8 the ready queue, 9 the timeout queue, 10 the
  // timer handler queue.
  ASSERT_EQ(v->m_combo->count(), 12);
  EXPECT_EQ(v->m_combo->itemText(9).toStdString(), "ﾀｲﾑｱｳﾄｷｭｰ");
  EXPECT_EQ(v->m_combo->itemText(10).toStdString(), "ﾀｲﾏﾊﾝﾄﾞﾗｷｭｰ");
  EXPECT_EQ(v->DumpText(), "kind 0 \"ﾀｽｸ\"\nheading \"ﾀｽｸID\" \"ﾀｽｸ状態\"\n"
                           "row 0 \"0001\" \"TTS_WAI|TTW_SLP\"\nrow 1 \"0002\" \"TTS_WAI|TTW_DLY\"\n"
                           "row 2 \"0003\" \"TTS_WAI|TTW_SLP\"\n");
  // Take hands over the reads counted by function name and starts again from nothing. Discarding
  // the result here leaves only the reads of the steps that follow.
  v->kernel.Take();
  v->ChooseKind(1);
  EXPECT_EQ(rows(), (std::vector<std::string>{"row 0 \"0001\" \"0002\""}));
  v->ChooseKind(0);
  // Back on tasks: only the highest id read again.
  const std::map<std::string, int> reads = v->kernel.Take();
  EXPECT_EQ(reads.count("uoReadTask"), 0u);
  EXPECT_EQ(reads.at("uoGetMaxTaskId"), 1);
  // The target may have changed: every task read again.
  EXPECT_EQ(update(7), 1);
  EXPECT_EQ(v->kernel.Take().at("uoReadTask"), 3);
  v->ChooseKind(6);
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(rows()[0], "row 0 \"0001\" \"TCY-ON(lfttim:000000000005)\"");
  v->ChooseKind(7);
  EXPECT_EQ(rows(), (std::vector<std::string>{"row 0 \"0001\" \"--------\""}));
  v->ChooseKind(9);
  // The letter follows the kind of wait listed above: D for task 2, which is in TTW_DLY, and T for
  // tasks 1 and 3 in TTW_SLP.
  EXPECT_EQ(rows(), (std::vector<std::string>{"row 0 \"T0001 (lfttim:00000005)\"", "row 1 \"D0002 (lfttim:00000008)\"",
                                              "row 2 \"T0003 (lfttim:0000000a)\""}));
  v->ChooseKind(8);
  EXPECT_EQ(rows(), (std::vector<std::string>{"row 0 \"0001\" \"0000\"", "row 1 \"0002\" \"0000\""}));
  v->ChooseKind(10);
  EXPECT_TRUE(rows().empty());
}

TEST_F(ObjWndTest, AChangedHighestIdReadsTheKindAgainAProgramWithoutTheKernelShowsHeadings) {
  v->kernel.Take();
  TargetAddress table{};
  {
    EngineLockGuard engine(EngineLock());
    ASSERT_EQ(uoLookupSymbol("R_Itsk", &table), 1);
    // The table begins with the task count as a halfword, high byte first, so these bytes lower it
    // from 3 to 2 and leave the entries as they are.
    const uint8_t two[2] = {0, 2};
    ASSERT_EQ(umWriteMemory(&table, 1, 2, two), 2u);
  }
  // No update request: the kind chosen again finds two tasks, both read.
  v->ChooseKind(0);
  // The cache was filled under a highest id of 3. Finding 2 discards it as a whole, so tasks 1 and
  // 2 are read again although their blocks did not change.
  EXPECT_EQ(v->kernel.Take().at("uoReadTask"), 2);
  EXPECT_EQ(rows().size(), 2u);
  {
    EngineLockGuard engine(EngineLock());
    // The program is replaced beneath the open window. The symbol cache has to go with it, or the
    // lists would still find the old program's tables.
    ASSERT_EQ(core().varEngine.VarEngineLoadProgram((*dir_ / "regs.abs").c_str(), 0, 0), 0);
    uoResetSymbolCache(1);
  }
  // These kinds cover each column count: two for 0 and 11, three for 3 and one for 9. The request
  // after the choice forces another read, which must leave the list empty as well.
  for (int kind : {0, 3, 9, 11}) {
    v->ChooseKind(kind);
    update(0);
    EXPECT_TRUE(rows().empty()) << kind;
    EXPECT_EQ(v->m_list->columnCount(), kind == 3 ? 3 : kind == 9 ? 1 : 2) << kind;
  }
}

TEST_F(ObjWndTest, RequestsAnswerByCodeAndAFontChangeReadsNoCachedRow) {
  struct Case {
    uint32_t code;
    int answer;
  };
  // Code 36 answers 0 here because monitoring is still off. Code 6 answers 0 to Update, but the
  // font request below sends the same code through Execute, which answers 1.
  for (const Case& c : {Case{0, 1}, Case{7, 1}, Case{8, 1}, Case{9, 1}, Case{11, 1}, Case{1, 0}, Case{6, 0},
                        Case{10, 0}, Case{36, 0}})
    EXPECT_EQ(update(c.code), c.answer) << c.code;
  v->kernel.Take();
  // Code 36 refreshes only while the window's monitoring is on.
  update(36);
  EXPECT_TRUE(v->kernel.Take().empty());
  core().debSetting.SetDebSettingFlag2(1);
  update(36);
  // Three reads show that a monitoring refresh bypasses the cache and reads every task.
  EXPECT_EQ(v->kernel.Take().at("uoReadTask"), 3);
  core().debSetting.SetDebSettingFlag2(0);
  DebWndRequest font;
  font.nCode = 6;
  font.nValue2 = 10;
  char face[] = "Monospace";
  font.pszText = face;
  EXPECT_EQ(t->Execute(&font), 1);
  EXPECT_EQ(v->kernel.Take().count("uoReadTask"), 0u);
}

TEST_F(ObjWndTest, ColumnWidthsFollowTheListsWidth) {
  CCmnFrame* f = t->FindDocument(nullptr)->FirstFrame();
  f->resize(600, 300);
  QApplication::processEvents();
  v->Layout();
  const int wc = v->m_list->viewport()->width();
  // The fixed columns take 100 and, for kind 3, another 150, and the last column gets what is
  // left. A list of 580 would give 480 with two columns and 330 with three; at 250 or less nothing
  // would remain for the last.
  ASSERT_GT(wc, 250);
  // Equal widths mean that no vertical scroll bar takes room from the columns.
  EXPECT_EQ(v->m_list->contentsRect().width(), wc);
  EXPECT_EQ(v->m_list->columnWidth(0), 100);
  EXPECT_EQ(v->m_list->columnWidth(1), wc - 100);
  v->ChooseKind(3);
  EXPECT_EQ(v->m_nColumns, 3);
  EXPECT_EQ(v->m_list->columnWidth(1), 150);
  EXPECT_EQ(v->m_list->columnWidth(2), wc - 250);
  // Never smaller than the form's design size and the frame around it.
  f->resize(10, 10);
  EXPECT_GT(f->width(), v->m_rcInitial.width());
  EXPECT_GT(f->height(), v->m_rcInitial.height());
}

TEST_F(ObjWndTest, DoubleClicksOpenTheRowBelowTheRowsTheLastNothingAbove) {
  std::vector<std::string> shown;
  // Each call arms one hook for one dialog. The hook notes the dialog's number, its id field and
  // the last line of its queue list, then closes it with done(2), without which the double click
  // would not return.
  auto answer = [&shown] {
    kzui::push_modal_hook([&shown](QDialog* d) {
      auto* detail = dynamic_cast<CObjDetailDlg*>(d);
      shown.push_back(detail ? std::to_string(detail->Idd()) + " " + detail->Value(2909).toStdString() +
                                   (detail->Lines(3027).empty() ? "" : " " + detail->Lines(3027).back())
                             : "other");
      d->done(2);
    });
  };
  answer();
  // Two pixels above the bottom edge lies below the three rows, so the click falls to the last of
  // them, task 3.
  v->m_list->OnLButtonDblClk(QPoint(5, v->m_list->viewport()->height() - 2));
  EXPECT_EQ(shown, (std::vector<std::string>{"2161 0003"}));
  answer();
  v->m_list->OnLButtonDblClk(QPoint(5, -4));
  // No dialog opened, so the hook is still waiting. Its removal proves that, and keeps it from
  // answering the next dialog in place of the one meant for it.
  EXPECT_TRUE(kzui::drop_last_modal_hook());
  EXPECT_EQ(shown.size(), 1u);
  // A queue row opens the whole queue.
  v->ChooseKind(9);
  answer();
  v->m_list->OnLButtonDblClk(QPoint(5, 2));
  // The queue dialog has no id, so the empty field leaves two spaces after 2171. The click was on
  // the first row, yet the last line is task 3, since the dialog lists the whole queue.
  EXPECT_EQ(shown.back(), "2171  0003 TTW_SLP (lfttim:0000000a)");
}

// Task 2's control block made unreadable: the timeout queue's window list
// has no row at all, its dialog lists the first task and shows the error
// once.
TEST_F(ObjWndTest, AnUnreadableTaskInTheTimeoutQueue) {
  {
    EngineLockGuard engine(EngineLock());
    TargetAddress table{};
    ASSERT_EQ(uoLookupSymbol("R_Itsk", &table), 1);
    // Entry 2 (24 bytes each after the count and size): its block pointer.
    const TargetAddress entry{table.offset + 4 + 24, 0, 0};
    const uint8_t away[4] = {0x00, 0x20, 0x00, 0x00};
    ASSERT_EQ(umWriteMemory(&entry, 1, 4, away), 4u);
    UoTaskInfo probe{};
    // The probe proves that the new pointer makes the task unreadable. The error it leaves behind
    // is cleared, so that it is not mistaken for one raised by the window.
    ASSERT_NE(uoReadTask(2, &probe), 0);
    dbgClearErrors();
  }
  ui.log.clear();
  v->ChooseKind(9);
  update(0);
  EXPECT_TRUE(rows().empty());
  std::vector<std::string> lines;
  // Stays -1 if no dialog opens, which as a size_t cannot match the expected count.
  int boxesSeen = -1;
  kzui::push_modal_hook([&](QDialog* d) {
    if (auto* q = dynamic_cast<CObjDetailDlg*>(d)) lines = q->Lines(3027);
    // Counted while the dialog is up, so the error box must have come before it and not after it
    // closed.
    boxesSeen = int(std::count_if(ui.log.begin(), ui.log.end(), [](const std::string& l) { return l.rfind("box ", 0) == 0; }));
    d->done(2);
  });
  // Choosing the kind and updating it may have logged boxes of their own, so the dialog's single
  // box is measured against this count.
  const size_t before = size_t(std::count_if(ui.log.begin(), ui.log.end(), [](const std::string& l) { return l.rfind("box ", 0) == 0; }));
  t->ShowObjectDetail(1, 9);
  // The walk ends at task 2, so task 3 is missing too, although its own block can still be read.
  EXPECT_EQ(lines, (std::vector<std::string>{"0001 TTW_SLP (lfttim:00000005)"}));
  EXPECT_EQ(size_t(boxesSeen), before + 1);
}

// A cyclic handler whose activation is none of 0, 1 and 2: its row fails
// with error 273 (no row), its dialog shows the error and leaves only the
// activation empty.
TEST_F(ObjWndTest, AnActivationOutsideTheThreeFailsTheRowAndTheField) {
  {
    EngineLockGuard engine(EngineLock());
    TargetAddress table{};
    ASSERT_EQ(uoLookupSymbol("R_Icyc", &table), 1);
    uint8_t b[4];
    const TargetAddress entry{table.offset + 4, 0, 0};
    ASSERT_EQ(umReadMemory(&entry, 1, 4, b), 4u);
    // The entry's first four bytes are the block's address, high byte first, and the activation is
    // the word 20 bytes into the block. Bytes 00 40 01 00 would give 0x400100 and so 0x400114.
    const TargetAddress activation{(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]) + 20, 0, 0};
    const uint8_t three[4] = {0, 0, 0, 3};
    ASSERT_EQ(umWriteMemory(&activation, 1, 4, three), 4u);
  }
  v->ChooseKind(6);
  EXPECT_TRUE(rows().empty());
  EXPECT_EQ(boxes(273), 1);
  QString shown, entry;
  kzui::push_modal_hook([&](QDialog* d) {
    if (auto* c = dynamic_cast<CObjDetailDlg*>(d)) shown = c->Value(2998), entry = c->Value(3000);
    d->done(2);
  });
  t->ShowObjectDetail(1, 6);
  EXPECT_TRUE(shown.isEmpty()) << shown.toStdString();
  EXPECT_EQ(entry.toStdString(), "00001234");
  // The count runs over the whole test: one box from the list and one from the dialog.
  EXPECT_EQ(boxes(273), 2);
}

TEST_F(ObjWndTest, DetailDialogsShowTheRecordsTexts) {
  struct TaskCase {
    uint32_t state, timeout;
    const char* shown;
  };
  // The state decides whether the timeout is shown: the same 7 is printed for 0x20004 and replaced
  // by dashes for 0x400004.
  for (const TaskCase& c : {TaskCase{0x10004, 0x12, "00000012"}, TaskCase{0x20004, 7, "00000007"},
                            TaskCase{0x400004, 7, "--------"}}) {
    // This t is the task record and hides the fixture's template of the same name inside the loop.
    UoTaskInfo t{};
    t.state = c.state, t.timeout = c.timeout;
    CObjTaskDlg td(2, &t, nullptr);
    kzui::push_modal_hook([](QDialog* d) { d->done(2); });
    td.do_modal();
    EXPECT_EQ(td.Value(2925).toStdString(), c.shown) << c.state;
  }
  uint32_t messages[2] = {0x400100, 0x400140};
  UoObjectInfo mbx{};
  mbx.messageCount = 2, mbx.messages = messages;
  CObjMbxDlg md(1, &mbx, nullptr);
  kzui::push_modal_hook([](QDialog* d) { d->done(2); });
  md.do_modal();
  EXPECT_EQ(md.Lines(2966), (std::vector<std::string>{"00400100", "00400140"}));
  // A list without entries shows the single line NONE rather than staying empty.
  EXPECT_EQ(md.Lines(2968), (std::vector<std::string>{"NONE"}));
  UoObjectInfo sem{};
  sem.block = 0x400100, sem.exinf = 0xE0000011, sem.count = 2, sem.maxCount = 3;
  CObjSemDlg s(1, &sem, nullptr);
  kzui::push_modal_hook([](QDialog* d) { d->done(2); });
  s.do_modal();
  EXPECT_EQ(s.Value(2938).toStdString(), "0002");
  EXPECT_EQ(s.Lines(2944), (std::vector<std::string>{"NONE"}));
  UoObjectInfo cyc{};
  // An address of all ones stands for no handler and is shown as dashes.
  cyc.block = 0x400200, cyc.handler = 0xFFFFFFFFu;
  CObjCycDlg c(4, &cyc, nullptr);
  kzui::push_modal_hook([](QDialog* d) { d->done(2); });
  c.do_modal();
  EXPECT_EQ(c.Value(2992).toStdString(), "0004");
  EXPECT_EQ(c.Value(3000).toStdString(), "--------");
  EXPECT_EQ(c.Value(3004).toStdString(), "------------");
  UoObjectInfo alm{};
  // A block address is written with six digits, so 0x1234 becomes 001234, while the cyclic
  // handler's address takes eight.
  alm.block = 0x1234, alm.handler = 0xFFFFFFFFu;
  CObjAlmDlg a(1, &alm, nullptr);
  kzui::push_modal_hook([](QDialog* d) { d->done(2); });
  a.do_modal();
  EXPECT_EQ(a.Value(3009).toStdString(), "001234");
  UoFlagWaiter w{2, 0x55, 3};
  UoObjectInfo flg{};
  flg.waiterCount = 1, flg.flagWaiters = &w;
  CObjFlgDlg fd(1, &flg, nullptr);
  kzui::push_modal_hook([](QDialog* d) { d->done(2); });
  fd.do_modal();
  EXPECT_EQ(fd.Lines(2957), (std::vector<std::string>{"0002 (waiptn:00000055; wfmode:TWF_ORW|TWF_CLR)"}));
  // Each entry holds the time after the one before it, and the dialog adds them up: 0x10 for task
  // 1, then 0x10 + 0x20 = 0x30 for task 2.
  UoWaitEntry waits[2] = {{0x10, 1}, {0x20, 2}};
  UoQueueInfo q{2, waits, 0x400300};
  CObjWobjTmoqDlg wq(&q, nullptr);
  kzui::push_modal_hook([](QDialog* d) { d->done(2); });
  wq.do_modal();
  EXPECT_EQ(wq.Lines(3037), (std::vector<std::string>{"0001 (lfttim:00000010)", "0002 (lfttim:00000030)"}));
  // The first number selects the label, 0 for a cyclic and 1 for an alarm handler; the second is
  // the handler's id.
  UoTimerEntry timers[2] = {{0, 1}, {1, 2}};
  UoQueueInfo tq{2, timers, 0};
  CObjTmhqDlg th(&tq, nullptr);
  kzui::push_modal_hook([](QDialog* d) { d->done(2); });
  th.do_modal();
  EXPECT_EQ(th.Lines(3032), (std::vector<std::string>{"[cycno]   0001", "[almno]   0002"}));
  UoQueueInfo empty{0, nullptr, 0};
  CObjRdyqDlg rq(1, &empty, nullptr, nullptr);
  kzui::push_modal_hook([](QDialog* d) { d->done(2); });
  rq.do_modal();
  EXPECT_EQ(rq.Lines(3022), (std::vector<std::string>{"NONE"}));
}

TEST_F(ObjWndTest, SystemCallDialogOffersTheIssuableCallsWithTheirEntries) {
  struct Case {
    uint32_t preset;
    const char* name;
    const char* first;
    const char* second;  // null: hidden
  };
  for (const Case& c : {Case{0xFFFFFFFFu, "STA_TSK", "ﾀｽｸ ID(&I)", "起動ｺｰﾄﾞ(&C):"},
                        Case{0xFF99, "PGET_BLF", "ﾒﾓﾘﾌﾟｰﾙ ID(&I)", nullptr},
                        Case{0xFFE4, "ROT_RDQ", "ﾀｽｸ優先度(&P):", nullptr}}) {
    CObjSysCallDlg dlg(c.preset, nullptr);
    std::vector<std::string> names;
    std::string first, second;
    bool secondShown = false;
    kzui::push_modal_hook([&](QDialog* d) {
      auto* combo = kzui::find_control_as<QComboBox>(d, 2901);
      for (int i = 0; i < combo->count(); ++i) names.push_back(combo->itemText(i).toStdString());
      // A wrong selection is added as an extra name, so the check for exactly 20 names after the
      // dialog fails on it.
      if (combo->currentText().toStdString() != c.name) names.push_back("selected " + combo->currentText().toStdString());
      first = kzui::find_control_as<QLabel>(d, 2902)->text().toStdString();
      second = kzui::find_control_as<QLabel>(d, 2904)->text().toStdString();
      // isHidden tells whether the field itself was hidden. The label's text is read in either
      // case, so it is compared below only when the call has a second entry.
      secondShown = !kzui::find_control(d, 2905)->isHidden();
      d->done(2);
    });
    dlg.do_modal();
    ASSERT_EQ(names.size(), 20u) << c.name;
    EXPECT_EQ(names.front(), "STA_TSK");
    EXPECT_EQ(names.back(), "REL_BLF");
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(secondShown, c.second != nullptr);
    if (c.second) {
      EXPECT_EQ(second, c.second);
    }
  }
}

TEST_F(ObjWndTest, MenuGreysTheCallsTogetherAndMonitoringUnderMonitorMode) {
  const std::string menu = v->MenuText();
  EXPECT_NE(menu.find("popup \"ﾀｽｸ\"\n  item 34014 \"STA_TSK...\""), std::string::npos) << menu;
  EXPECT_NE(menu.find("item 35320 \"ﾌﾟﾛﾊﾟﾃｨ...\" greyed"), std::string::npos) << menu;
  core().envSetting.SetMonitorMode(1);
  EXPECT_EQ(v->CommandEnabled(kObjCmdMonitoring), 0);
  core().envSetting.SetMonitorMode(0);
  // Takes the state of the first command, and all others must equal it. Whether that state is
  // enabled or greyed is left open here.
  int enabled = -1;
  for (const ObjSysCallCommand& c : kObjSysCallCommands) {
    const int e = v->CommandEnabled(c.command);
    if (enabled < 0) enabled = e;
    EXPECT_EQ(e, enabled) << c.command;
  }
}

TEST_F(ObjWndTest, Screenshots) {
  const char* dir = std::getenv("KZ_SCREENSHOT_DIR");
  if (!dir) GTEST_SKIP() << "only under Xvfb";
  t->FindDocument(nullptr)->FirstFrame()->resize(520, 300);
  QApplication::processEvents();
  EXPECT_TRUE(frame->grab().save(QString(dir) + "/objwnd.png"));
  auto shoot = [dir](const char* name) {
    // The hook runs after shoot has returned, so it captures dir and name by value. Events are
    // processed first so that the dialog is painted before it is grabbed.
    kzui::push_modal_hook([dir, name](QDialog* d) {
      QApplication::processEvents();
      d->grab().save(QString(dir) + "/" + name);
      d->done(2);
    });
  };
  shoot("objtask.png");
  t->ShowObjectDetail(1, 0);
  shoot("objtmoq.png");
  t->ShowObjectDetail(1, 9);
  shoot("objcyc.png");
  t->ShowObjectDetail(1, 6);
  shoot("objsem.png");
  t->ShowObjectDetail(1, 1);
  shoot("objalm.png");
  t->ShowObjectDetail(1, 7);
  shoot("objrdyq.png");
  t->ShowObjectDetail(1, 8);
  // The kinds the program has no object of, from records of their own.
  UoFlagWaiter fw[2] = {{2, 0x55, 3}, {3, 0x0F, 0}};
  UoObjectInfo flg{};
  // waiterCount and the waiter pointer belong together: the array must hold at least that many
  // entries and live until the dialog has closed.
  flg.block = 0x400400, flg.exinf = 0xE0000031, flg.pattern = 0x10, flg.waiterCount = 2, flg.flagWaiters = fw;
  CObjFlgDlg fd(1, &flg, nullptr);
  shoot("objflg.png");
  fd.do_modal();
  uint32_t messages[2] = {0x400100, 0x400140};
  UoObjectInfo mbx{};
  mbx.block = 0x400500, mbx.messageCount = 2, mbx.messages = messages;
  CObjMbxDlg md(1, &mbx, nullptr);
  shoot("objmbx.png");
  md.do_modal();
  UoMplWaiter mw[1] = {{3, 0x100}};
  UoObjectInfo mpl{};
  mpl.block = 0x400600, mpl.poolSize = 0x1000, mpl.freeSize = 0x800, mpl.largest = 0x400, mpl.waiterCount = 1,
  mpl.mplWaiters = mw;
  CObjMplDlg pd(1, &mpl, nullptr);
  shoot("objmpl.png");
  pd.do_modal();
  // Waiters of a fixed-size pool are bare task ids, unlike those of flags and variable-size pools,
  // which have records of their own.
  uint16_t waiting[1] = {2};
  UoObjectInfo mpf{};
  mpf.block = 0x400700, mpf.blockCount = 8, mpf.blockSize = 0x40, mpf.waiterCount = 1, mpf.waiters = waiting;
  CObjMpfDlg fp(1, &mpf, nullptr);
  shoot("objmpf.png");
  fp.do_modal();
  UoTimerEntry timers[2] = {{0, 1}, {1, 2}};
  UoQueueInfo tq{2, timers, 0x400800};
  CObjTmhqDlg th(&tq, nullptr);
  shoot("objtmhq.png");
  th.do_modal();
  UoWaitEntry waits[2] = {{0x10, 1}, {0x20, 2}};
  UoQueueInfo wq{2, waits, 0x400900};
  CObjWobjTmoqDlg wd(&wq, nullptr);
  shoot("objwobj.png");
  wd.do_modal();
  CObjSysCallDlg sys(0xFF98, nullptr);
  shoot("syscall.png");
  sys.do_modal();
}

}  // namespace objwnd
