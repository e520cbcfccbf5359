// The memory window's dialogs on simlink against a stand-in memory window
// (a document that records its update codes, panes the test sets): the
// fill and copy pages of the memory operation sheet, search, compare, the
// display setting and the memory edit dialog.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <string>
#include <vector>

#include "kzdbg/dispatcher.h"
#include "kzdbgui/bookmark_dlgs.h"
#include "kzdbgui/memdlgs.h"
#include "run/memory.h"
#include "sim_windows.h"

namespace {

// Drives the debugger's own dialogs and checks what they leave behind: bytes in simulated memory,
// texts in the message pane, message box counts, stored marks and the calls the panes received.
// Modal dialogs block their caller, so a test pushes a hook with its steps first and then runs the
// dialog; the modeless tools are called directly. The fixture registers the document class and the
// panes, and the bookmark tests build on the same fixture. This list holds the update codes the
// document got, so it is cleared before a step whose updates are to be checked.
std::vector<uint32_t> g_memCodes;

class StandInMemDoc : public CCmnDoc {
 public:
  // A null request is recorded as 0, the same as a request with code 0.
  int Update(DebWndRequest* r) override {
    g_memCodes.push_back(r ? r->nCode : 0);
    return 1;
  }
};

// The panes of the stand-in window.
class StandInPanes : public MemWndPanes {
 public:
  // openWindow() and the bookmark tests fill this by position, from start to selected, so a new
  // field belongs at the end or those lists must change with it.
  struct Pane {
    uint32_t start = 0, end = 0;
    int unit = 1, ascii = 1, lineBytes = 0;
    uint32_t caret = 0;
    std::vector<uint32_t> selected;
    bool hasSelection = false;
    uint32_t selStart = 0, selEnd = 0;
  };
  std::vector<Pane> panes;
  // A negative number means the first pane. The index is not checked, so at least one pane must
  // exist; HasPane() is the question to ask first.
  Pane& at(int pane) { return panes[size_t(pane < 0 ? 0 : pane)]; }
  bool HasPane(int pane) override { return pane < 0 ? !panes.empty() : size_t(pane) < panes.size(); }
  TargetAddress PaneStart(int pane) override { return TargetAddress{at(pane).start, 0, 0}; }
  uint32_t PaneEnd(int pane) override { return at(pane).end; }
  int PaneUnit(int pane) override { return at(pane).unit; }
  int PaneAscii(int pane) override { return at(pane).ascii; }
  int PaneLineBytes(int pane) override { return at(pane).lineBytes; }
  TargetAddress PaneCaret(int pane) override { return TargetAddress{at(pane).caret, 0, 0}; }
  // Leaves both outputs untouched when nothing is selected.
  bool PaneSelection(int pane, TargetAddress* start, uint32_t* end) override {
    if (!at(pane).hasSelection) return false;
    *start = TargetAddress{at(pane).selStart, 0, 0};
    *end = at(pane).selEnd;
    return true;
  }
  void SelectAddress(int pane, const TargetAddress& a) override { at(pane).selected.push_back(a.offset); }
  // Drops the end of the range and shares its list with SelectAddress(), so a test sees where a
  // selection starts but not how long it is or which call made it.
  bool SelectRange(int pane, const TargetAddress& a, uint32_t) override {
    at(pane).selected.push_back(a.offset);
    return true;
  }
  void SetDisplay(int pane, int unit, int ascii, int lineBytes) override {
    at(pane).unit = unit;
    at(pane).ascii = ascii;
    at(pane).lineBytes = lineBytes;
    // Sends the caret back to the pane's start, so a caret set by a test does not survive a
    // display change.
    at(pane).caret = at(pane).start;
  }
  void ScrollToCaret(int) override {}
  int SplitPanes() override {
    // The new pane is a full copy of the first, including the selections recorded so far. Growing
    // the vector also invalidates references to panes taken earlier.
    panes.push_back(panes.front());
    return 1;
  }
  int DeletePane() override {
    panes.pop_back();
    return 1;
  }
};

// Holds the panes as a member and lends them to the dialogs by pointer, so the order in SetUp()
// and TearDown() matters.
class MemDialogsTest : public SimWindowsTest {
 protected:
  void SetUp() override {
    SimWindowsTest::SetUp();
    // A failed ASSERT in the base SetUp() returns from that function alone, so the failure has to
    // be looked for here before going on.
    if (HasFatalFailure()) return;
    DebWndClasses c;
    c.document = [] { return new StandInMemDoc; };
    c.view = [](CCmnDoc*, CCmnFrame*) { return new QPlainTextEdit; };
    DebWndTemplateOf(kMemWndKind)->SetClasses(c);
    SetMemWndPanes(&panes);
    g_memCodes.clear();
    MemToolDialogsCreate();
  }
  void TearDown() override {
    // Undoes SetUp() backwards: the dialogs go while their panes are still registered, then the
    // pointer is cleared before the member it points to is destroyed.
    MemToolDialogsDelete();
    SetMemWndPanes(nullptr);
    SimWindowsTest::TearDown();
  }
  // The stand-in window open on one pane.
  void openWindow(uint32_t start, uint32_t end, int unit) {
    ASSERT_EQ(DebWndTemplateOf(kMemWndKind)->Open(0, nullptr, nullptr), 1);
    panes.panes.assign(1, StandInPanes::Pane{start, end, unit, 1, 0, start, {}});
    // Opening the window may itself send updates; dropping them leaves only those of the step
    // under test.
    g_memCodes.clear();
  }
  // Reads through the engine, so it sees what a dialog really stored. The lock is held for this
  // call alone. A short read fails the test but still returns a vector of the size asked for.
  static std::vector<uint8_t> bytes(uint32_t address, uint32_t count) {
    std::vector<uint8_t> out(count);
    const TargetAddress a{address, 0, 0};
    EngineLockGuard engine(EngineLock());
    EXPECT_EQ(umReadMemory(&a, 1, count, out.data()), count);
    return out;
  }
  // Puts bytes in place without a dialog, under the same lock. The written count must equal the
  // data's size, so an address that cannot be written is noticed here and not in a later
  // comparison.
  static void poke(uint32_t address, const std::vector<uint8_t>& data) {
    const TargetAddress a{address, 0, 0};
    EngineLockGuard engine(EngineLock());
    EXPECT_EQ(umWriteMemory(&a, 1, uint32_t(data.size()), data.data()), data.size());
  }
  // QLineEdit::setText emits textChanged but not textEdited, so fields that follow another one
  // have to react to the former to be seen by these tests.
  static void setText(QWidget* d, int id, const char* text) {
    kzui::find_control_as<QLineEdit>(d, id)->setText(QString::fromUtf8(text));
  }
  static std::string text(QWidget* d, int id) {
    return kzui::find_control_as<QLineEdit>(d, id)->text().toStdString();
  }
  static void pick(QWidget* d, int id, int index) {
    auto* box = kzui::find_control_as<QComboBox>(d, id);
    box->setCurrentIndex(index);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the
    // signal is sent by hand to reach the dialog's handler.
    emit box->activated(index);
  }
  // click() does nothing on a disabled button, so a step that relies on it also needs the button
  // to be enabled.
  static void click(QWidget* d, int id) { kzui::find_control_as<QPushButton>(d, id)->click(); }
  // Runs the memory operation sheet for a command with the steps.
  int sheet(int page, std::function<void(kzui::PropertySheet*)> steps) {
    // The hook must be pushed before the sheet runs, because RunMemorySheet() returns only after
    // the sheet has closed. If the steps leave the sheet open, as after refused input, the hook
    // cancels it; otherwise the call would never come back.
    kzui::push_modal_hook([steps](QDialog* d) {
      steps(dynamic_cast<kzui::PropertySheet*>(d));
      if (d->isVisible()) d->done(kzui::kIdCancel);
    });
    return RunMemorySheet(page);
  }
  StandInPanes panes;
};

TEST_F(MemDialogsTest, FillAndCopyPages) {
  struct Case {
    const char* what;
    int page, type;
    const char *start, *end, *data;
    uint32_t at;
    std::vector<uint8_t> before, after;
    const char* status;
  };
  // The end address belongs to the range: 400000 to 400007 is 8 bytes, so the halfwords 1,2 with
  // their 4 bytes go in twice. In the one-byte case the bytes 11 and 33 on either side of 400010
  // must survive.
  const std::vector<Case> cases = {
      {"halfword 1,2 big-endian", 1, 1, "400000", "400007", "1,2", 0x400000, {}, {0, 1, 0, 2, 0, 1, 0, 2},
       "Fill complete!!"},
      {"end = start fills one byte", 0, 0, "400010", "400010", "AA", 0x40000F, {0x11, 0x22, 0x33},
       {0x11, 0xAA, 0x33}, "Fill complete!!"},
      {"word in target order", 1, 2, "400020", "400027", "12345678", 0x400020, {},
       {0x12, 0x34, 0x56, 0x78, 0x12, 0x34, 0x56, 0x78}, "Fill complete!!"},
      {"ASCII bytes of the text", 1, 4, "400030", "400033", "ab", 0x400030, {}, {'a', 'b', 'a', 'b'},
       "Fill complete!!"},
  };
  // Pane units count from 1 and the fill page's type list from 0, so unit 2 has to come up as
  // index 1.
  openWindow(0x400000, 0x40003F, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.before.empty()) poke(c.at, c.before);
    // Each case expects the same status text, so the text of the previous case has to go first.
    core().Panes().message.clear();
    g_memCodes.clear();
    // Set inside the hook and checked outside, so the test also fails if the sheet never came up.
    bool sawHalfwordData = false;
    // The result is 0 even after OK, so success has to be read from the memory, the status text
    // and the updates. Commands 0 and 1 both come up on page 0.
    EXPECT_EQ(sheet(c.page, [&](kzui::PropertySheet* s) {
                ASSERT_EQ(s->active_index(), 0);
                // Only OK and Cancel.
                EXPECT_FALSE(s->button(kzui::kIdApplyNow)->isVisible());
                QWidget* p = s->page(0);
                // The first pane's unit (halfword) and its first value.
                sawHalfwordData = kzui::find_control_as<QComboBox>(p, 3105)->currentIndex() == 1;
                pick(p, 3105, c.type);
                setText(p, 3101, c.start);
                setText(p, 3103, c.end);
                // ASCII data has an edit field of its own; the numeric types share the other one.
                setText(p, c.type == kMemTypeAscii ? 3108 : 3107, c.data);
                s->button(kzui::kIdOk)->click();
                EXPECT_FALSE(s->isVisible());
              }),
              0);
    EXPECT_TRUE(sawHalfwordData);
    EXPECT_EQ(bytes(c.at, uint32_t(c.after.size())), c.after);
    EXPECT_EQ(core().Panes().message, c.status);
    // An open memory window has to be told of the change, or it would go on showing the old bytes.
    EXPECT_FALSE(g_memCodes.empty());
  }
  // End below start: error 13 and the sheet stays open.
  const int before13 = boxes(13);
  sheet(0, [&](kzui::PropertySheet* s) {
    QWidget* p = s->page(0);
    setText(p, 3101, "400020");
    setText(p, 3103, "400010");
    s->button(kzui::kIdOk)->click();
    EXPECT_TRUE(s->isVisible());
  });
  EXPECT_EQ(boxes(13), before13 + 1);
  // 35432: the copy page in front; OK copies only.
  poke(0x400000, {1, 2, 3, 4});
  poke(0x400100, {0, 0, 0, 0});
  // 400020 lies in the pane's range but outside the source 400000 to 400003 and the target 400100
  // to 400103. Its nines show that OK did not run the fill page as well.
  poke(0x400020, {9, 9});
  sheet(2, [&](kzui::PropertySheet* s) {
    EXPECT_EQ(s->active_index(), 1);
    QWidget* p = s->page(1);
    EXPECT_EQ(text(p, 3110), "H'00400000");
    // Addresses are shown with the H' prefix but are read as hexadecimal without it too.
    setText(p, 3112, "400003");
    setText(p, 3114, "400100");
    s->button(kzui::kIdOk)->click();
    EXPECT_FALSE(s->isVisible());
  });
  EXPECT_EQ(bytes(0x400100, 4), (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(bytes(0x400020, 2), (std::vector<uint8_t>{9, 9}));
}

// No window is opened, so the pane list is empty and HasPane() answers false. The page then starts
// with zero addresses and no data, and OK raises message 5 and leaves the sheet for the hook to
// cancel.
TEST_F(MemDialogsTest, FillWithoutAMemoryWindow) {
  const int before5 = boxes(5);
  sheet(0, [&](kzui::PropertySheet* s) {
    QWidget* p = s->page(0);
    EXPECT_EQ(text(p, 3101), "H'00000000");
    EXPECT_EQ(text(p, 3103), "H'00000000");
    EXPECT_EQ(text(p, 3107), "");
    s->button(kzui::kIdOk)->click();
    EXPECT_TRUE(s->isVisible());
  });
  EXPECT_EQ(boxes(5), before5 + 1);
}

TEST_F(MemDialogsTest, SearchSteps) {
  openWindow(0x400100, 0x40010F, 1);
  // Zeroes the whole range first, so the two 55 bytes at offsets 3 and 8 are the only hits.
  poke(0x400100, std::vector<uint8_t>(16, 0));
  poke(0x400103, {0x55});
  poke(0x400108, {0x55});
  CMemSearchDlg* d = MemSearchDialog();
  d->ShowTool();
  ASSERT_EQ(d->m_bOpen, 1);
  // From the pane: its range and the byte at its start.
  EXPECT_EQ(text(d, 2801), "H'00400100");
  EXPECT_EQ(text(d, 2803), "H'0040010F");
  setText(d, 2807, "55");
  // Refers into the first pane, which holds because a search does not split the window.
  std::vector<uint32_t>& found = panes.panes[0].selected;
  struct Press {
    const char* skip;
    const char* end;
    std::vector<uint32_t> hits;
    const char* status;
  };
  // Skip 1: both hits, then "not found" back to the start; skip 4 finds
  // only the position start + 8; a hit on the last position starts again
  // at the start.
  const std::vector<Press> presses = {
      {"1", "40010F", {0x400103, 0x400108}, "見つかりませんでした"},
      {"4", "40010F", {0x400108}, "見つかりませんでした"},
      {"1", "400108", {0x400103, 0x400108, 0x400103}, "見つかりました"},
  };
  for (const Press& p : presses) {
    SCOPED_TRACE(std::string("skip ") + p.skip + " end " + p.end);
    setText(d, 2810, p.skip);
    setText(d, 2803, p.end);
    found.clear();
    // One press more than there are hits, up to three. The first row presses three times for two
    // hits and the second twice for one, so both end on "not found". The third row has three hits
    // in three presses and ends on "found".
    for (size_t i = 0; i <= p.hits.size() && i < 3; ++i) d->OnFindNext();
    EXPECT_EQ(found, p.hits);
    EXPECT_EQ(core().Panes().message, p.status);
  }
  // Close clears the open flag; the next command makes the window again.
  click(d, kzui::kIdCancel);
  EXPECT_EQ(d->m_bOpen, 0);
  d->ShowTool();
  EXPECT_EQ(d->m_bOpen, 1);
}

// The range is the pane's 8 bytes at 400100, compared with those at 400200. Equal data must leave
// the single pane as it is; a difference needs a second pane to show both places at once.
TEST_F(MemDialogsTest, CompareSplitsTheWindow) {
  openWindow(0x400100, 0x400107, 1);
  poke(0x400100, {1, 2, 3, 4, 5, 6, 7, 8});
  poke(0x400200, {1, 2, 3, 4, 5, 6, 7, 8});
  CMemCompareDlg* d = MemCompareDialog();
  d->ShowTool();
  EXPECT_EQ(text(d, 2813), "H'00400100");
  EXPECT_TRUE(kzui::find_control_as<QCheckBox>(d, 2818)->isChecked());
  setText(d, 2817, "400200");
  d->OnCompareNext();
  EXPECT_EQ(core().Panes().message, "一致しました");
  EXPECT_EQ(panes.panes.size(), 1u);
  // A difference in the first byte: both starts selected in two panes.
  poke(0x400200, {0xFF});
  setText(d, 2817, "400200");
  d->OnCompareNext();
  EXPECT_EQ(core().Panes().message, "ﾃﾞｰﾀが異なります");
  // Stops the test here if the split did not happen, because the lines below index the second
  // pane. They read the last selection, as a split copies the older ones along.
  ASSERT_EQ(panes.panes.size(), 2u);
  EXPECT_EQ(panes.panes[0].selected.back(), 0x400100u);
  EXPECT_EQ(panes.panes[1].selected.back(), 0x400200u);
  // The next press goes on behind the difference: no more differences.
  d->OnCompareNext();
  EXPECT_EQ(core().Panes().message, "一致しました");
}

TEST_F(MemDialogsTest, DisplaySettingStoresTheLineWidth) {
  openWindow(0x400000, 0x40003F, 1);
  struct Case {
    int format, columns;
    int unit, lineBytes;
  };
  // In this dialog the format index is the pane's unit itself, without the offset of one that the
  // fill page has. For the line width, index 5 stores 64 bytes, 2 stores 8 and 0 stores 0.
  for (const Case& c : {Case{3, 5, 3, 64}, Case{1, 0, 1, 0}, Case{0, 2, 0, 8}}) {
    kzui::push_modal_hook([&](QDialog* dlg) {
      kzui::find_control_as<QComboBox>(dlg, 2821)->setCurrentIndex(c.format);
      kzui::find_control_as<QComboBox>(dlg, 2824)->setCurrentIndex(c.columns);
      click(dlg, kzui::kIdOk);
    });
    DebDialogData data;
    int result = 0;
    g_memCodes.clear();
    ASSERT_TRUE(ShowMemRegDialog(DebDialog::MemoryDisplay, data, &result));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(panes.panes[0].unit, c.unit);
    EXPECT_EQ(panes.panes[0].lineBytes, c.lineBytes);
    // Exactly one update with code 0: the change must reach the window, but not as a series of
    // redraws.
    EXPECT_EQ(g_memCodes, std::vector<uint32_t>{0});
  }
  // Without a memory window OK opens it with the chosen settings.
  DebWndTemplateOf(kMemWndKind)->Close(nullptr);
  // Lets the events queued by closing run, so that the document is gone before the next line looks
  // for it. The pane list belongs to the test and does not shrink with the window.
  QApplication::processEvents();
  ASSERT_EQ(DebWndTemplateOf(kMemWndKind)->FindDocument(nullptr), nullptr);
  kzui::push_modal_hook([&](QDialog* dlg) {
    kzui::find_control_as<QComboBox>(dlg, 2824)->setCurrentIndex(2);
    click(dlg, kzui::kIdOk);
  });
  {
    DebDialogData data;
    int result = 0;
    ShowMemRegDialog(DebDialog::MemoryDisplay, data, &result);
  }
  EXPECT_NE(DebWndTemplateOf(kMemWndKind)->FindDocument(nullptr), nullptr);
  EXPECT_EQ(panes.panes[0].lineBytes, 8);
  // The dialog starts from the pane's settings.
  int shownColumns = -1;
  kzui::push_modal_hook([&](QDialog* dlg) {
    shownColumns = kzui::find_control_as<QComboBox>(dlg, 2824)->currentIndex();
    dlg->done(kzui::kIdCancel);
  });
  DebDialogData data;
  int result = 0;
  ShowMemRegDialog(DebDialog::MemoryDisplay, data, &result);
  EXPECT_EQ(shownColumns, 2);
}

TEST_F(MemDialogsTest, MemoryEditWritesAndMovesOn) {
  // Maps the top 4096 bytes of the address space for reading and writing, as the last-word step
  // below writes there.
  ASSERT_EQ(DebDispatcher().ExecuteCommandLine("SET MAP /READ /WRITE FFFFF000..FFFFFFFF"), 0);
  openWindow(0x1000, 0x103F, 3);
  panes.panes[0].caret = 0x1000;
  CMemEditDlg* d = MemEditDialog();
  d->ShowTool();
  // Control numbers hold within one dialog: 2824 is the address field here and the width list in
  // the display setting.
  EXPECT_EQ(text(d, 2824), "H'00001000");
  // The format list counts from 0 and the pane's unit from 1, so the pane's 3 is index 2.
  EXPECT_EQ(kzui::find_control_as<QComboBox>(d, 2828)->currentIndex(), 2);
  setText(d, 2826, "H'CAFEF00D");
  // Writes the word, high byte first, and then moves the address on by its 4 bytes, from 1000 to
  // 1004.
  d->OnUpdate();
  EXPECT_EQ(bytes(0x1000, 4), (std::vector<uint8_t>{0xCA, 0xFE, 0xF0, 0x0D}));
  EXPECT_EQ(text(d, 2824), "H'00001004");
  // At the last word the address cannot move on: 265, the address stays.
  const int before = boxes(265);
  setText(d, 2824, "FFFFFFFC");
  setText(d, 2826, "H'01020304");
  d->OnUpdate();
  // The write itself succeeds; only the step to FFFFFFFC + 4 fails, as it passes the end of the
  // 32-bit range. The field keeps the text as typed, without the H' form.
  EXPECT_EQ(bytes(0xFFFFFFFC, 4), (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(boxes(265), before + 1);
  EXPECT_EQ(text(d, 2824), "FFFFFFFC");
  // The byte format reads the byte at the address.
  setText(d, 2824, "1001");
  // Address 1001 holds the second of the bytes CA FE F0 0D written above, so the data field must
  // show FE.
  pick(d, 2828, 0);
  EXPECT_EQ(d->m_format, 1);
  EXPECT_EQ(text(d, 2826), "H'FE");
}

TEST_F(MemDialogsTest, PatternsAsLongAsTheirInput) {
  // 1024 doublewords make 8192 bytes, high word first on simlink.
  CValueList list;
  // The list's item size is set before the values go in: 8 bytes each.
  list.header.ExprValueSetSize(8);
  // The last pass has i = 1023, which is 0x3FF. Its eight bytes come out as 01 02 03 04 for the
  // high word and 00 00 03 FF for the low one.
  for (uint32_t i = 0; i < 1024; ++i) list.ValueListAddI64(I64Value{0, i, 0x01020304});
  const std::vector<uint8_t> p = MemPattern(3, list, "");
  ASSERT_EQ(p.size(), 8192u);
  EXPECT_EQ(std::vector<uint8_t>(p.end() - 8, p.end()), (std::vector<uint8_t>{1, 2, 3, 4, 0, 0, 0x03, 0xFF}));
  // The ASCII type takes its bytes from the text and ignores the list, so 3000 characters give
  // 3000 bytes.
  EXPECT_EQ(MemPattern(kMemTypeAscii, list, std::string(3000, 'x')).size(), 3000u);
}


// ---- The bookmark sheet and the bookmark dialog ----------------------------------------------

class BookmarkSheetTest : public MemDialogsTest {
 protected:
  CDebSetting& set() { return core().debSetting; }
  void addMark(uint32_t start, uint32_t end, const char* label) {
    set().AddMemMark(PqdiRange{TargetAddress{start, 0, 0}, end}, label, "", 1, 1);
  }
  // Runs the sheet on a page (0 source, 1 memory) with the steps.
  void runSheet(int page, const std::string& position, std::function<void(kzui::PropertySheet*)> steps) {
    // Like sheet(): the hook goes in before the blocking call and cancels whatever the steps leave
    // open.
    kzui::push_modal_hook([steps](QDialog* d) {
      steps(dynamic_cast<kzui::PropertySheet*>(d));
      if (d->isVisible()) d->done(kzui::kIdCancel);
    });
    DebDialogData data;
    data.page = page;
    data.text = position;
    data.caption = 8159;
    int result = 0;
    ASSERT_TRUE(ShowBookmarkDialog(DebDialog::BookmarkSheet, data, &result));
  }
  // Replaces the selection instead of adding to it. The rows must exist, since topLevelItem()
  // returns null for one past the end.
  static void selectRows(QTreeWidget* list, std::vector<int> rows) {
    list->clearSelection();
    for (int r : rows) list->topLevelItem(r)->setSelected(true);
  }
  // The dialog's steps for the next bookmark dialog.
  static void nextDialog(std::function<void(QDialog*)> steps) {
    kzui::push_modal_hook([steps](QDialog* d) {
      steps(d);
      if (d->isVisible()) d->done(kzui::kIdCancel);
    });
  }
};

TEST_F(BookmarkSheetTest, SourcePagePositions) {
  struct Case {
    const char* position;
    const char* fileTail;
    uint32_t line;
    uint16_t error;
  };
  const std::vector<Case> cases = {
      {"a$b.asm$3", "a$b.asm", 3, 0},  // the last '$' splits
      {"main", "regs.asm", 3, 0},       // an address: the line of its code
      {"nodollar", "", 0, 19},
      {"file$", "", 0, 19},
  };
  // Adds one position per pass on an empty mark list. The button is enabled even for a bad
  // position, so the text is checked on the click: message 19 comes up and neither the list nor
  // the settings gain a mark.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    set().ClearSrcMarks();
    const int before = c.error ? boxes(c.error) : 0;
    runSheet(0, c.position, [&](kzui::PropertySheet* s) {
      ASSERT_EQ(s->active_index(), 0);
      QWidget* p = s->page(0);
      EXPECT_EQ(kzui::find_control_as<QLineEdit>(p, 2738)->text().toStdString(), c.position);
      EXPECT_TRUE(kzui::find_control(p, 2741)->isEnabled());
      click(p, 2741);
      auto* list = kzui::find_control_as<QTreeWidget>(p, 2740);
      EXPECT_EQ(list->topLevelItemCount(), c.error ? 0 : 1);
    });
    if (c.error) {
      EXPECT_EQ(boxes(c.error), before + 1);
      EXPECT_EQ(set().HasSrcMarks(), 0);
      continue;
    }
    const std::string file = set().GetFirstSrcMarkFile();
    // Compares the tail of the stored name, so a directory in front of it does not matter.
    EXPECT_EQ(file.substr(file.size() - std::string(c.fileTail).size()), c.fileTail) << file;
    // Ends the test if the file has no list, because the next line dereferences it.
    ASSERT_NE(set().GetSrcMarkList(file), nullptr);
    EXPECT_EQ(set().GetSrcMarkList(file)->front().line, c.line);
  }
}

TEST_F(BookmarkSheetTest, MemoryPageButtonsChangeAndJump) {
  addMark(0x400000, 0x400003, "a");
  addMark(0x400010, 0x400013, "b");
  addMark(0x400020, 0x400023, "c");
  // Gives the dialogs a pane without opening the window, so that the jump at the end has to open
  // it.
  panes.panes.assign(1, StandInPanes::Pane{0x400000, 0x40003F, 1, 1, 0, 0x400000, {}});
  runSheet(1, "", [&](kzui::PropertySheet* s) {
    ASSERT_EQ(s->active_index(), 1);
    QWidget* p = s->page(1);
    auto* list = kzui::find_control_as<QTreeWidget>(p, 2746);
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(1)->text(1).toStdString(), "00400010 .. 00400013");
    // Two of three selected: Jump and Change off, Delete on.
    selectRows(list, {0, 2});
    EXPECT_FALSE(kzui::find_control(p, 2750)->isEnabled());
    EXPECT_FALSE(kzui::find_control(p, 2751)->isEnabled());
    EXPECT_TRUE(kzui::find_control(p, 2748)->isEnabled());
    EXPECT_TRUE(kzui::find_control(p, 2749)->isEnabled());
    // Change replaces the mark at the old start, even at a new start.
    selectRows(list, {0});
    // A second hook, pushed from inside the sheet's steps, for the dialog that the Change button
    // opens on top of the sheet. It must be in place before the click, which blocks until that
    // dialog closes.
    nextDialog([](QDialog* d) {
      EXPECT_EQ(kzui::find_control_as<QLineEdit>(d, 2753)->text().toStdString(), "a");
      setText(d, 2761, "400030");
      setText(d, 2762, "400033");
      click(d, kzui::kIdOk);
    });
    click(p, 2751);
    ASSERT_EQ(list->topLevelItemCount(), 3);
    // The list is in order of start address: with "a" moved from 400000 to 400030 the rows are b,
    // c, a. Row 0 is therefore b, and the jump below must select 400010.
    EXPECT_EQ(list->topLevelItem(2)->text(0).toStdString(), "a");
    // Jump opens the memory window and selects the range; the sheet closes.
    selectRows(list, {0});
    click(p, 2750);
    EXPECT_FALSE(s->isVisible());
  });
  // A range whose end equals its start looks up the mark at that address. Nothing may be left at
  // the old start, or Change would have made a copy.
  EXPECT_EQ(set().GetMemMark(PqdiRange{TargetAddress{0x400000, 0, 0}, 0x400000}), nullptr);
  const MemMark* moved = set().GetMemMark(PqdiRange{TargetAddress{0x400030, 0, 0}, 0x400030});
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->label, "a");
  EXPECT_EQ(moved->end, 0x400033u);
  EXPECT_NE(DebWndTemplateOf(kMemWndKind)->FindDocument(nullptr), nullptr);
  EXPECT_EQ(panes.panes[0].selected, std::vector<uint32_t>{0x400010});
}

TEST_F(BookmarkSheetTest, MemoryPageSendsItsPresetsThroughTheRoute) {
  set().AddMemMark(PqdiRange{TargetAddress{0x400000, 0, 0}, 0x400003}, "a", "data1", 3, 1);
  openWindow(0x400000, 0x40003F, 1);
  // Lies outside the pane's own range of 400000 to 40003F, so a preset taken from the pane instead
  // of the selection would show.
  panes.panes[0].hasSelection = true;
  panes.panes[0].selStart = 0x400040;
  panes.panes[0].selEnd = 0x40004F;
  std::vector<BookMarkPreset> sent;
  // With a route set, the buttons hand their preset to it and no dialog comes up, so no further
  // hook is needed for the two clicks.
  SetBookMarkSetRoute([&](const BookMarkPreset& p) {
    sent.push_back(p);
    return 0;
  });
  runSheet(1, "", [&](kzui::PropertySheet* s) {
    QWidget* p = s->page(1);
    click(p, 2747);
    selectRows(kzui::find_control_as<QTreeWidget>(p, 2746), {0});
    click(p, 2751);
  });
  // The route holds a reference to the local list, so it must be removed before the test returns.
  SetBookMarkSetRoute(nullptr);
  ASSERT_EQ(sent.size(), 2u);
  // Add: the memory window's selection as the proposed range.
  EXPECT_EQ(sent[0].flags, 16u);
  EXPECT_EQ(sent[0].start.offset, 0x400040u);
  EXPECT_EQ(sent[0].end, 0x40004Fu);
  // Change: the item read back, to replace the mark at its start.
  EXPECT_EQ(sent[1].flags, 55u);
  EXPECT_EQ(sent[1].name, "a");
  EXPECT_EQ(sent[1].replace, 1);
  EXPECT_EQ(sent[1].variable, "data1");
  EXPECT_EQ(sent[1].start.offset, 0x400000u);
  EXPECT_EQ(sent[1].end, 0x400003u);
  // Marks number their colours from 1 and the table from 0: colour 3 of the mark goes out as entry
  // 2.
  EXPECT_EQ(sent[1].colour, set().memMarkColors[2]);
}

TEST_F(BookmarkSheetTest, DialogNameFollowsTheStartAndChecksItsFields) {
  BookMarkPreset p;
  p.flags = 16;
  p.start = TargetAddress{0x400000, 0, 0};
  p.end = 0x400003;
  const int commas = boxes(6);
  nextDialog([](QDialog* d) {
    auto* name = kzui::find_control_as<QLineEdit>(d, 2753);
    // As long as the name has not been typed, it is rewritten at each change of the start address.
    setText(d, 2761, "400010");
    EXPECT_EQ(name->text().toStdString(), "400010");
    setText(d, 2761, "400020");
    EXPECT_EQ(name->text().toStdString(), "400020");
    // A comma in the name: 6, the dialog stays.
    name->setText("a,b");
    click(d, kzui::kIdOk);
    EXPECT_TRUE(d->isVisible());
    // The comma is left selected, so the user sees which character was refused.
    EXPECT_EQ(name->selectedText().toStdString(), ",");
    name->setText("mine");
    // The name now has a text of its own, and a new start address must no longer overwrite it.
    setText(d, 2761, "400030");
    EXPECT_EQ(name->text().toStdString(), "mine");
    setText(d, 2762, "400033");
    click(d, kzui::kIdOk);
    EXPECT_FALSE(d->isVisible());
  });
  EXPECT_EQ(RunBookMarkDlg(p), 1);
  EXPECT_EQ(boxes(6), commas + 1);
  const MemMark* m = set().GetMemMark(PqdiRange{TargetAddress{0x400030, 0, 0}, 0x400030});
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->label, "mine");
  EXPECT_EQ(m->end, 0x400033u);
  EXPECT_EQ(m->color, 1);
  // Start after end: 13.
  const int ranges = boxes(13);
  nextDialog([](QDialog* d) {
    setText(d, 2761, "400040");
    setText(d, 2762, "40003F");
    click(d, kzui::kIdOk);
    EXPECT_TRUE(d->isVisible());
  });
  // 0 because the hook cancels the dialog that the error left open; OK with valid fields gave 1
  // above.
  EXPECT_EQ(RunBookMarkDlg(p), 0);
  EXPECT_EQ(boxes(13), ranges + 1);
}

TEST_F(BookmarkSheetTest, DialogRefusesAPlainScalar) {
  // A C word variable: a scalar has no range to mark (35), named or by the
  // address its symbol stands at; an address without a symbol still gives
  // a mark.
  const std::filesystem::path dir = std::filesystem::current_path() / "ui_bm_scalar";
  ASSERT_EQ(BuildSimProgram(dir, {{"c", "\t._LANGUAGE C_VA20, W, L, F\n\t.SECTION D,DATA,ALIGN=4\n"
                                        "\t.EXPORT _count\n_count:\t.DATA.W 0\n\t._BTYPE 4,4\n"
                                        "\t._SYMBOL \"count\",V,4,E,\"_count\"\n"
                                        "\t.SECTION P,CODE,ALIGN=2\nstart:\tNOP\n\tRET\n\t.END start\n"}},
                            "c", "P=0x1000,D=0x400000"),
            "");
  {
    // The lock is needed for loading only; the block releases it before the dialogs run.
    EngineLockGuard engine(EngineLock());
    ASSERT_EQ(core().varEngine.VarEngineLoadProgram((dir / "c.abs").c_str(), 0, 0), 0);
  }
  const int refused = boxes(35);
  bool stayed = false;
  std::string selected;
  nextDialog([&](QDialog* d) {
    // Switches the dialog from a start and end address to a variable, so the first field takes a
    // name or an address and the range follows from it.
    kzui::find_control_as<QRadioButton>(d, 2758)->click();
    setText(d, 2761, "count");
    click(d, kzui::kIdOk);
    // Read inside the hook, since the dialog is closed and gone from view once the steps end.
    stayed = d->isVisible();
    selected = kzui::find_control_as<QLineEdit>(d, 2761)->selectedText().toStdString();
  });
  BookMarkPreset p;
  EXPECT_EQ(RunBookMarkDlg(p), 0);
  EXPECT_TRUE(stayed);
  EXPECT_EQ(selected, "count");
  EXPECT_EQ(boxes(35), refused + 1);
  EXPECT_EQ(set().GetMemMark(PqdiRange{TargetAddress{0x400000, 0, 0}, 0x400003}), nullptr);
  nextDialog([&](QDialog* d) {
    kzui::find_control_as<QRadioButton>(d, 2758)->click();
    setText(d, 2761, "400000");
    click(d, kzui::kIdOk);
  });
  EXPECT_EQ(RunBookMarkDlg(p), 0);
  // Counted from the value before the first dialog, so the address 400000 must have added one
  // refusal of its own.
  EXPECT_EQ(boxes(35), refused + 2);
  nextDialog([&](QDialog* d) {
    kzui::find_control_as<QRadioButton>(d, 2758)->click();
    setText(d, 2761, "400010");
    click(d, kzui::kIdOk);
  });
  EXPECT_EQ(RunBookMarkDlg(p), 1);
  EXPECT_EQ(boxes(35), refused + 2);
  const MemMark* m = set().GetMemMark(PqdiRange{TargetAddress{0x400010, 0, 0}, 0x400010});
  ASSERT_NE(m, nullptr);
  // Without a symbol there is no size to go by, so the mark covers the single byte at the address.
  EXPECT_EQ(m->end, 0x400010u);
}

TEST_F(BookmarkSheetTest, DialogVariableGivesItsRange) {
  // The engine answers a 16-byte variable at 0x2000.
  static const BookmarkEngine kFake = [] {
    BookmarkEngine e{};
    e.variableRange = [](const char* name, TargetAddress* a, uint32_t* size) {
      if (std::string(name) != "buf") return 0;
      *a = TargetAddress{0x2000, 0, 0};
      *size = 16;
      return 1;
    };
    return e;
  }();
  SetBookmarkEngine(&kFake);
  nextDialog([](QDialog* d) {
    kzui::find_control_as<QRadioButton>(d, 2758)->click();
    // isVisibleTo asks about the control's own state within the dialog, so the answer does not
    // depend on whether the dialog is on screen.
    EXPECT_FALSE(kzui::find_control(d, 2762)->isVisibleTo(d));
    EXPECT_TRUE(kzui::find_control(d, 2763)->isVisibleTo(d));
    setText(d, 2761, "buf");
    click(d, kzui::kIdOk);
  });
  BookMarkPreset p;
  EXPECT_EQ(RunBookMarkDlg(p), 1);
  // Takes the test's engine out again, so that later tests do not get its answer for "buf".
  SetBookmarkEngine(nullptr);
  const MemMark* m = set().GetMemMark(PqdiRange{TargetAddress{0x2000, 0, 0}, 0x2000});
  ASSERT_NE(m, nullptr);
  // The end belongs to the range: 2000 + 16 - 1 = 200F. The variable's name becomes both the
  // anchor and, with no name typed, the label.
  EXPECT_EQ(m->end, 0x200Fu);
  EXPECT_EQ(m->anchor, "buf");
  EXPECT_EQ(m->label, "buf");
}

}  // namespace
