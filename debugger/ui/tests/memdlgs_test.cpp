// The memory window's dialogs on simlink against a stand-in memory window
// (a document that records its update codes, panes the test sets): the
// fill and copy pages of the memory operation sheet, search, compare, the
// display setting and the memory edit dialog.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <string>
#include <vector>

#include "kzdbg/dispatcher.h"
#include "kzdbgui/memdlgs.h"
#include "run/um.h"
#include "sim_windows.h"

namespace {

std::vector<uint32_t> g_memCodes;

class StandInMemDoc : public CCmnDoc {
 public:
  int Update(DebWndRequest* r) override {
    g_memCodes.push_back(r ? r->nCode : 0);
    return 1;
  }
};

// The panes of the stand-in window.
class StandInPanes : public MemWndPanes {
 public:
  struct Pane {
    uint32_t start = 0, end = 0;
    int unit = 1, ascii = 1, lineBytes = 0;
    uint32_t caret = 0;
    std::vector<uint32_t> selected;
  };
  std::vector<Pane> panes;
  Pane& at(int pane) { return panes[size_t(pane < 0 ? 0 : pane)]; }
  bool HasPane(int pane) override { return pane < 0 ? !panes.empty() : size_t(pane) < panes.size(); }
  TargetAddress PaneStart(int pane) override { return TargetAddress{at(pane).start, 0, 0}; }
  uint32_t PaneEnd(int pane) override { return at(pane).end; }
  int PaneUnit(int pane) override { return at(pane).unit; }
  int PaneAscii(int pane) override { return at(pane).ascii; }
  int PaneLineBytes(int pane) override { return at(pane).lineBytes; }
  TargetAddress PaneCaret(int pane) override { return TargetAddress{at(pane).caret, 0, 0}; }
  void SelectAddress(int pane, const TargetAddress& a) override { at(pane).selected.push_back(a.offset); }
  bool SelectRange(int pane, const TargetAddress& a, uint32_t) override {
    at(pane).selected.push_back(a.offset);
    return true;
  }
  void SetDisplay(int pane, int unit, int ascii, int lineBytes) override {
    at(pane).unit = unit;
    at(pane).ascii = ascii;
    at(pane).lineBytes = lineBytes;
    at(pane).caret = at(pane).start;
  }
  void ScrollToCaret(int) override {}
  int SplitPanes() override {
    panes.push_back(panes.front());
    return 1;
  }
  int DeletePane() override {
    panes.pop_back();
    return 1;
  }
};

class MemDialogsTest : public SimWindowsTest {
 protected:
  void SetUp() override {
    SimWindowsTest::SetUp();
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
    MemToolDialogsDelete();
    SetMemWndPanes(nullptr);
    SimWindowsTest::TearDown();
  }
  // The stand-in window open on one pane.
  void openWindow(uint32_t start, uint32_t end, int unit) {
    ASSERT_EQ(DebWndTemplateOf(kMemWndKind)->Open(0, nullptr, nullptr), 1);
    panes.panes.assign(1, StandInPanes::Pane{start, end, unit, 1, 0, start, {}});
    g_memCodes.clear();
  }
  static std::vector<uint8_t> bytes(uint32_t address, uint32_t count) {
    std::vector<uint8_t> out(count);
    const TargetAddress a{address, 0, 0};
    EngineLockGuard engine(EngineLock());
    EXPECT_EQ(umReadMemory(&a, 1, count, out.data()), count);
    return out;
  }
  static void poke(uint32_t address, const std::vector<uint8_t>& data) {
    const TargetAddress a{address, 0, 0};
    EngineLockGuard engine(EngineLock());
    EXPECT_EQ(umWriteMemory(&a, 1, uint32_t(data.size()), data.data()), data.size());
  }
  static void setText(QWidget* d, int id, const char* text) {
    kzui::find_control_as<QLineEdit>(d, id)->setText(QString::fromUtf8(text));
  }
  static std::string text(QWidget* d, int id) {
    return kzui::find_control_as<QLineEdit>(d, id)->text().toStdString();
  }
  static void pick(QWidget* d, int id, int index) {
    auto* box = kzui::find_control_as<QComboBox>(d, id);
    box->setCurrentIndex(index);
    emit box->activated(index);
  }
  static void click(QWidget* d, int id) { kzui::find_control_as<QPushButton>(d, id)->click(); }
  // Runs the memory operation sheet for a command with the steps.
  int sheet(int page, std::function<void(kzui::PropertySheet*)> steps) {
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
  openWindow(0x400000, 0x40003F, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.before.empty()) poke(c.at, c.before);
    core().Panes().message.clear();
    g_memCodes.clear();
    bool sawHalfwordData = false;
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
                setText(p, c.type == kMemTypeAscii ? 3108 : 3107, c.data);
                s->button(kzui::kIdOk)->click();
                EXPECT_FALSE(s->isVisible());
              }),
              0);
    EXPECT_TRUE(sawHalfwordData);
    EXPECT_EQ(bytes(c.at, uint32_t(c.after.size())), c.after);
    EXPECT_EQ(core().Panes().message, c.status);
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
  poke(0x400020, {9, 9});
  sheet(2, [&](kzui::PropertySheet* s) {
    EXPECT_EQ(s->active_index(), 1);
    QWidget* p = s->page(1);
    EXPECT_EQ(text(p, 3110), "H'00400000");
    setText(p, 3112, "400003");
    setText(p, 3114, "400100");
    s->button(kzui::kIdOk)->click();
    EXPECT_FALSE(s->isVisible());
  });
  EXPECT_EQ(bytes(0x400100, 4), (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(bytes(0x400020, 2), (std::vector<uint8_t>{9, 9}));
}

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
    EXPECT_EQ(g_memCodes, std::vector<uint32_t>{0});
  }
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
  ASSERT_EQ(DebDispatcher().ExecuteCommandLine("SET MAP /READ /WRITE FFFFF000..FFFFFFFF"), 0);
  openWindow(0x1000, 0x103F, 3);
  panes.panes[0].caret = 0x1000;
  CMemEditDlg* d = MemEditDialog();
  d->ShowTool();
  EXPECT_EQ(text(d, 2824), "H'00001000");
  EXPECT_EQ(kzui::find_control_as<QComboBox>(d, 2828)->currentIndex(), 2);
  setText(d, 2826, "H'CAFEF00D");
  d->OnUpdate();
  EXPECT_EQ(bytes(0x1000, 4), (std::vector<uint8_t>{0xCA, 0xFE, 0xF0, 0x0D}));
  EXPECT_EQ(text(d, 2824), "H'00001004");
  // At the last word the address cannot move on: 265, the address stays.
  const int before = boxes(265);
  setText(d, 2824, "FFFFFFFC");
  setText(d, 2826, "H'01020304");
  d->OnUpdate();
  EXPECT_EQ(bytes(0xFFFFFFFC, 4), (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(boxes(265), before + 1);
  EXPECT_EQ(text(d, 2824), "FFFFFFFC");
  // The byte format reads the byte at the address.
  setText(d, 2824, "1001");
  pick(d, 2828, 0);
  EXPECT_EQ(d->m_format, 1);
  EXPECT_EQ(text(d, 2826), "H'FE");
}

}  // namespace
