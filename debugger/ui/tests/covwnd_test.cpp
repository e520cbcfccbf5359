// The coverage window on a session of simlink: opening by request and at
// an address, requests to the open window, the saved layout of two panes,
// drops, typed addresses through the widget, and the engine's own lines.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QMouseEvent>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "cmd_recorder.h"
#include "fake_cov_source.h"
#include "kzdbgui/cmdsend.h"
#include "kzdbg/error_sink.h"
#include "kzdbgui/covwnd.h"
#include "run/coverage.h"
#include "sim_windows.h"

namespace covwnd {

class CovWndTest : public SimWindowsTest {
 protected:
  void SetUp() override {
    SimWindowsTest::SetUp();
    SetCovSourceFactory([this]() -> std::unique_ptr<CovLineSource> {
      if (engine) return nullptr;
      auto s = std::make_unique<FakeCovSource>();
      source = s.get();
      return s;
    });
    core().winUpdater.CreateWindowClasses();
    t = DebWndTemplateOf(kWndCoverage);
    ASSERT_NE(t, nullptr);
  }
  void TearDown() override {
    SetCovSourceFactory(nullptr);
    SimWindowsTest::TearDown();
  }
  CCovView* view(int n = 0, int columns = 80, int rows = 10) {
    CCovDoc* doc = OpenCovDoc();
    CCovView* v = doc ? doc->GetView(n) : nullptr;
    if (v) v->OnSize(columns * v->m_nCharWidth, rows * v->m_nCharHeight);
    return v;
  }
  int update(uint32_t code, uint32_t address = 0) {
    DebWndRequest r;
    r.nCode = code;
    r.addr = TargetAddress{address, 0, 0};
    return t->Update(&r);
  }
  bool engine = false;
  FakeCovSource* source = nullptr;
  CDebWndTemplateQt* t = nullptr;
};

TEST_F(CovWndTest, ARequestOpensTheClosedWindowAtItsAddressTheOpenOneKeepsItsLines) {
  EXPECT_EQ(update(3, 0x12345), 1);
  CCovView* v = view();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Grid().topAddress, 0x12345u);
  EXPECT_EQ(v->Grid().cellsPerLine, 64);
  EXPECT_EQ(v->Rows()[3].substr(0, 8), "00012345");
  EXPECT_EQ(v->Grid().caret, (CovCaret{1, 0x12345, 0}));
  // The open window: a jump changes nothing, the data updates refill.
  const int before = source->lines;
  EXPECT_EQ(update(3, 0x8000), 1);
  EXPECT_EQ(v->Grid().topAddress, 0x12345u);
  EXPECT_EQ(update(11), 1);
  EXPECT_EQ(source->lines, before);
  EXPECT_EQ(update(7), 1);
  EXPECT_GT(source->lines, before);
  DebWndRequest q;
  q.nCode = 4;
  EXPECT_EQ(t->Query(&q), 1);
  EXPECT_EQ(q.addr.offset, 0x12345u);
  t->Close(nullptr);
  QApplication::processEvents();
  EXPECT_EQ(OpenCovDoc(), nullptr);
  // Other codes do not open it.
  EXPECT_EQ(update(9), 1);
  EXPECT_EQ(OpenCovDoc(), nullptr);
  EXPECT_EQ(update(0), 1);
  EXPECT_NE(OpenCovDoc(), nullptr);
  t->Close(nullptr);
  QApplication::processEvents();
  // A source line without code answers 0 and opens nothing.
  DebWndRequest line;
  line.nCode = 4;
  line.nValue = 60000;
  EXPECT_EQ(t->Update(&line), 0);
  EXPECT_EQ(OpenCovDoc(), nullptr);
}

// A selection made with Shift and the arrows is the window's selected
// text; Shift+Tab, Home and End drop it.
TEST_F(CovWndTest, MovingKeysDropTheSelection) {
  EXPECT_EQ(update(3, 0x1000), 1);
  CCovView* v = view();
  ASSERT_NE(v, nullptr);
  auto* area = dynamic_cast<QAbstractScrollArea*>(v->Host());
  ASSERT_NE(area, nullptr);
  for (int key : {kCovBackTab, kCovHome, kCovEnd}) {
    // A click on a cell of the second data line first.
    const QPointF at((12 + v->m_nMargin) * v->m_nCharWidth + 1, 4 * v->m_nCharHeight + 1);
    QMouseEvent press(QEvent::MouseButtonPress, at, area->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(area->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, area->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(area->viewport(), &release);
    v->OnCovKey(kCovRight, true);
    v->OnCovKey(kCovRight, true);
    char text[2100] = "";
    DebWndRequest q;
    q.nCode = 2;
    q.pszText = text;
    EXPECT_EQ(t->Query(&q), 1) << key;
    EXPECT_GT(std::strlen(text), 0u) << key;
    v->OnCovKey(key, false);
    EXPECT_FALSE(v->Grid().selecting) << key;
    EXPECT_EQ(t->Query(&q), 0) << key;
  }
}

// The wide unit (from a saved layout): a click on a cell's first character
// and the Right key leave the caret on the cell's mark, its middle
// character; Shift+Right selects from mark to mark, one cell's width.
TEST_F(CovWndTest, TheCaretOfAWideCellStandsOnItsMark) {
  CovWndState s;
  s.flags = 5, s.unit = 1, s.top = 0x4000;
  ASSERT_EQ(OpenCovWindow(s), 1);
  CCovView* v = view();
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->Grid().unit, 1);
  auto* area = dynamic_cast<QAbstractScrollArea*>(v->Host());
  ASSERT_NE(area, nullptr);
  // Row 2 (the second data line under one heading), cell 2's first column.
  const int row = v->Grid().headerLines + 1, column = v->Grid().cellColumn + 3 * 2;
  const QPointF at((column + v->m_nMargin) * v->m_nCharWidth + 1, row * v->m_nCharHeight + 1);
  QMouseEvent press(QEvent::MouseButtonPress, at, area->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(area->viewport(), &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, area->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(area->viewport(), &release);
  EXPECT_EQ(v->Grid().caret, (CovCaret{1, 0x4000 + 21 + 2, 1}));
  EXPECT_EQ(v->m_ptCaret.x, column + 1);
  QWidget* w = OpenCovDoc()->Views().front();
  const auto key = [w](int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, k, m);
    QApplication::sendEvent(w, &e);
  };
  key(Qt::Key_Right);
  EXPECT_EQ(v->Grid().caret, (CovCaret{1, 0x4000 + 21 + 3, 1}));
  EXPECT_EQ(v->m_ptCaret.x, column + 3 + 1);
  key(Qt::Key_Left);
  EXPECT_EQ(v->Grid().caret, (CovCaret{1, 0x4000 + 21 + 2, 1}));
  key(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(v->Grid().selEnd, (CovCaret{1, 0x4000 + 21 + 3, 1}));
  char text[2100] = "";
  DebWndRequest q;
  q.nCode = 2;
  q.pszText = text;
  ASSERT_EQ(t->Query(&q), 1);
  EXPECT_EQ(std::strlen(text), 3u) << text;
}

TEST_F(CovWndTest, TheSavedStateRestoresBothPanes) {
  CovWndState s;
  s.flags = 0x45;
  s.unit = 1;
  s.top = 0x4000;
  s.splitRow = 120;
  s.unit2 = 0;
  s.top2 = 0x80000;
  ASSERT_EQ(OpenCovWindow(s), 1);
  CCovView* one = view(0);
  CCovView* two = view(1);
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(one->Grid().unit, 1);
  EXPECT_EQ(one->Grid().cellsPerLine, 21);
  EXPECT_EQ(one->Grid().topAddress, 0x4000u);
  EXPECT_EQ(two->Grid().unit, 0);
  EXPECT_EQ(two->Grid().topAddress, 0x80000u);
  EXPECT_EQ(one->ViewCommandChecked(35468), 1);
  EXPECT_EQ(two->ViewCommandChecked(35469), 1);
  // The unit items change nothing.
  EXPECT_TRUE(one->OnViewCommand(35469));
  EXPECT_EQ(one->Grid().unit, 1);
  // Saving writes the layout back: flags 0x45 with the second pane.
  OpenCovDoc()->SaveState();
  EXPECT_EQ(CovSavedState().flags, 0x45u);
  EXPECT_EQ(CovSavedState().unit, 1);
  EXPECT_EQ(CovSavedState().top2, 0x80000u);
  t->Close(nullptr);
  QApplication::processEvents();
  // Flags 5: one pane.
  s.flags = 5;
  s.unit = 7;  // not a unit: 0
  ASSERT_EQ(OpenCovWindow(s), 1);
  EXPECT_NE(view(0), nullptr);
  EXPECT_EQ(view(1), nullptr);
  EXPECT_EQ(view(0)->Grid().unit, 0);
  OpenCovDoc()->SaveState();
  EXPECT_EQ(CovSavedState().flags, 5u);
}

// Query 18: each pane's picture in the command window, its caret and
// selection end mapped from their addresses to the rows under the headings
// (off the data lines -1:-1), the view's own points left as they were.
TEST_F(CovWndTest, QueryEighteenDumpsBothPanesWithTheCaretRows) {
  CovWndState s;
  s.flags = 0x45, s.unit = 0, s.top = 0x1000, s.splitRow = 120, s.unit2 = 0, s.top2 = 0x80000;
  ASSERT_EQ(OpenCovWindow(s), 1);
  CCovView* one = view(0);
  CCovView* two = view(1);
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  auto* rec = new CmdRecorder;
  core().winUpdater.ReplaceTemplate(kWndCommand, rec);
  SetCmdSendMainWindowTest([] { return true; });
  one->OnCovKey(kCovRight, true);
  one->OnCovKey(kCovRight, true);
  ASSERT_TRUE(one->Grid().selecting);
  DebWndRequest q;
  q.nCode = 18;
  ASSERT_EQ(t->Query(&q), 1);
  const auto panes = [&rec] {
    std::vector<size_t> at;
    for (size_t i = 0; i < rec->log.size(); ++i)
      if (rec->log[i].rfind("18 Width:", 0) == 0) at.push_back(i);
    return at;
  };
  std::vector<size_t> at = panes();
  ASSERT_EQ(at.size(), 2u);
  ASSERT_GE(at[1] - at[0], 7u);
  ASSERT_GE(rec->log.size() - at[1], 7u);
  EXPECT_EQ(std::vector<std::string>(rec->log.begin() + 1, rec->log.begin() + 3),
            (std::vector<std::string>{"17 Caret(8:3)", "18 Select(8:3)-(10:3)"}));
  EXPECT_EQ(rec->log[3].rfind("18 H1 ", 0), 0u) << rec->log[3];
  EXPECT_EQ(rec->log[6].rfind("18 00001000", 0), 0u) << rec->log[6];
  EXPECT_EQ(std::vector<std::string>(rec->log.begin() + long(at[1]) + 1, rec->log.begin() + long(at[1]) + 3),
            (std::vector<std::string>{"17 Caret(8:3)", "18 "}));
  EXPECT_EQ(rec->log[at[1] + 6].rfind("18 00080000", 0), 0u) << rec->log[at[1] + 6];
  // The first pane a page further on: its caret is off the data lines.
  one->OnCovKey(kCovRight, false);
  one->DoVScroll(kSbPageDown, 0);
  const CmnPoint caret = one->m_ptCaret;
  rec->log.clear();
  ASSERT_EQ(t->Query(&q), 1);
  ASSERT_EQ(panes().size(), 2u);
  EXPECT_EQ(rec->log[1], "17 Caret(-1:-1)");
  EXPECT_EQ(rec->log[2], "18 ");
  EXPECT_EQ(one->m_ptCaret, caret);
  SetCmdSendMainWindowTest(nullptr);
}

// Closing stores the state in the debug settings; the layout's reopen of
// kind 0x100b opens the window with both panes, their units and tops.
TEST_F(CovWndTest, TheLayoutReopensTheSavedPanes) {
  CovWndState s;
  s.flags = 0x45, s.unit = 1, s.top = 0x4000, s.splitRow = 120, s.unit2 = 0, s.top2 = 0x80000;
  ASSERT_EQ(OpenCovWindow(s), 1);
  view(1)->Grid().topAddress = 0x90000;
  t->Close(nullptr);
  QApplication::processEvents();
  ASSERT_EQ(OpenCovDoc(), nullptr);
  const DebCovWndState& kept = core().debSetting.layout.covState;
  EXPECT_EQ(kept.flags, 0x45u);
  EXPECT_EQ(kept.top, 0x4000u);
  EXPECT_EQ(kept.top2, 0x90000u);
  EXPECT_EQ(core().debSetting.ReopenWindow(kWndCoverage, nullptr), 1);
  ASSERT_NE(view(0), nullptr);
  ASSERT_NE(view(1), nullptr);
  EXPECT_EQ(view(0)->Grid().unit, 1);
  EXPECT_EQ(view(0)->Grid().topAddress, 0x4000u);
  EXPECT_EQ(view(1)->Grid().unit, 0);
  EXPECT_EQ(view(1)->Grid().topAddress, 0x90000u);
  t->Close(nullptr);
  QApplication::processEvents();
  // A reset of the records forgets it: one pane at 0.
  core().debSetting.ResetWndRecords();
  EXPECT_EQ(core().debSetting.ReopenWindow(kWndCoverage, nullptr), 1);
  ASSERT_NE(view(0), nullptr);
  EXPECT_EQ(view(1), nullptr);
  EXPECT_EQ(view(0)->Grid().topAddress, 0u);
}

TEST_F(CovWndTest, DropsMoveTheTopOrShowTheirError) {
  update(0);
  CCovView* v = view();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->OnDrop("  main \n"), 1);
  EXPECT_EQ(v->Grid().topAddress, 0x1000u);
  EXPECT_EQ(v->Grid().caret, (CovCaret{0, 0x1000, 0}));
  EXPECT_EQ(v->OnDrop("0x2000+0x10"), 1);
  EXPECT_EQ(v->Grid().topAddress, 0x2010u);
  EXPECT_EQ(v->OnDrop("no_such_name"), 0);
  EXPECT_EQ(boxes(17), 1);
  EXPECT_EQ(v->OnDrop("   "), 0);
  EXPECT_EQ(v->Grid().topAddress, 0x2010u);
}

TEST_F(CovWndTest, TheWidgetTakesTypedDigitsAndEscape) {
  update(0);
  CCovView* v = view();
  ASSERT_NE(v, nullptr);
  QWidget* w = OpenCovDoc()->Views().front();
  v->Grid().caret = {0, v->Grid().topAddress, 0};
  const auto key = [w](int k, const QString& text = QString()) {
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &e);
  };
  key(Qt::Key_1, "1");
  key(Qt::Key_2, "2");
  key(Qt::Key_3, "3");
  EXPECT_EQ(v->Rows()[3].substr(0, 8), "12300000");
  key(Qt::Key_Escape);
  EXPECT_EQ(v->Rows()[3].substr(0, 8), "00000000");
  EXPECT_EQ(v->Grid().caret.column, 3);
  v->Grid().caret.column = 0;
  for (const char* d : {"0", "0", "4", "0", "0", "0", "0", "0"}) key(Qt::Key_0, d);
  EXPECT_EQ(v->Grid().topAddress, 0x400000u);
  EXPECT_EQ(v->Rows()[3].substr(0, 8), "00400000");
  key(Qt::Key_End);
  key(Qt::Key_Home);
  EXPECT_EQ(v->Grid().caret.address, 0x400000u);
}

TEST_F(CovWndTest, TheEngineFormattersFillTheWindow) {
  engine = true;
  update(0);
  CCovView* v = view(0, 80, 8);
  ASSERT_NE(v, nullptr);
  const std::vector<std::string> rows = v->Rows();
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ(v->Grid().headerLines, 3);
  EXPECT_EQ(rows[3].substr(0, 8), "00000000");
  EXPECT_EQ(rows[4].substr(0, 8), "00000400");
  // A click on the first cell of the engine's text is the line's first
  // cell.
  CovCaret c;
  ASSERT_TRUE(v->Grid().PointToCaret(v->Grid().cellColumn, 3, false, &c));
  EXPECT_EQ(c, (CovCaret{1, 0, 0}));
  // An area measured: its addresses show as not run.
  {
    EngineLockGuard lock(EngineLock());
    const PqdiRange area{TargetAddress{0x1000, 0, 0}, 0x10FF};
    ASSERT_EQ(ucAddArea(&area), 0);
  }
  const uint64_t top = 0x1000;
  v->Fill(&top);
  const std::string line = v->Rows()[3];
  ASSERT_GT(line.size(), size_t(v->Grid().cellColumn + 16));
  EXPECT_EQ(line.substr(size_t(v->Grid().cellColumn), 17), "................ ") << line;
  EngineLockGuard lock(EngineLock());
  ucInitAreas();
}

// Under Xvfb (KZ_SCREENSHOT_DIR): the window with two panes and the
// engine's lines, saved as pictures.
TEST_F(CovWndTest, Screenshots) {
  const char* dir = std::getenv("KZ_SCREENSHOT_DIR");
  if (!dir) GTEST_SKIP() << "only under Xvfb";
  CovWndState s;
  s.flags = 0x45;
  s.unit = 0;
  s.top = 0x1000;
  s.splitRow = 150;
  s.unit2 = 1;
  s.top2 = 0x1FF0;
  ASSERT_EQ(OpenCovWindow(s), 1);
  OpenCovDoc()->FirstFrame()->resize(760, 420);
  QApplication::processEvents();
  EXPECT_TRUE(frame->grab().save(QString(dir) + "/coverage_fake.png"));
  t->Close(nullptr);
  QApplication::processEvents();
  engine = true;
  s.top = 0;
  s.top2 = 0x1000;
  ASSERT_EQ(OpenCovWindow(s), 1);
  OpenCovDoc()->FirstFrame()->resize(760, 420);
  QApplication::processEvents();
  EXPECT_TRUE(frame->grab().save(QString(dir) + "/coverage_engine.png"));
}

}  // namespace covwnd
