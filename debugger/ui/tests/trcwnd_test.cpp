// The trace window on a session of simlink with a trace of our own as the
// frame source: the document's requests and queries, opening at a frame,
// the stale mark of a run, the mode requests, the log, and the keys.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "cmd_recorder.h"
#include "fake_trace_source.h"
#include "kzdbg/error_sink.h"
#include "kzdbgui/cmdsend.h"
#include "kzdbgui/trcwnd.h"
#include "sim_windows.h"

namespace trcwnd {

namespace fs = std::filesystem;

class TrcWndTest : public SimWindowsTest {
 protected:
  void SetUp() override {
    SimWindowsTest::SetUp();
    frames = 1000;
    SetTrcSourceFactory([this] {
      auto s = std::make_unique<FakeTraceSource>(frames);
      source = s.get();
      return s;
    });
    core().winUpdater.CreateWindowClasses();
    t = DebWndTemplateOf(kWndTrace);
    ASSERT_NE(t, nullptr);
  }
  void TearDown() override {
    SetTrcSourceFactory(nullptr);
    SimWindowsTest::TearDown();
  }
  // Opens the window with rows of the view (the header row included).
  CTrcView* open(int rows, DebWndRequest* param = nullptr) {
    t->Open(0, nullptr, param);
    return sized(rows);
  }
  CTrcView* sized(int rows) {
    CTrcDoc* doc = OpenTrcDoc();
    CTrcView* v = doc ? doc->GetView(0) : nullptr;
    if (v) v->OnSize(80 * v->m_nCharWidth, rows * v->m_nCharHeight);
    return v;
  }
  int update(uint32_t code, uint32_t value = 0) {
    DebWndRequest r;
    r.nCode = code;
    r.nValue = value;
    return t->Update(&r);
  }
  int query(uint32_t code, DebWndRequest* r) {
    r->nCode = code;
    return t->Query(r);
  }
  int32_t frames = 1000;
  FakeTraceSource* source = nullptr;
  CDebWndTemplateQt* t = nullptr;
};

TEST_F(TrcWndTest, AnEmptyBufferAnswersNoRangeAndNoFrame) {
  frames = 0;
  CTrcView* v = open(20);
  ASSERT_NE(v, nullptr);
  DebWndRequest r;
  r.nValue = 77;
  EXPECT_EQ(query(27, &r), 0);
  EXPECT_EQ(query(5, &r), 0);
  EXPECT_EQ(int32_t(r.nValue), v->Listing().caretPos.frame);
  EXPECT_EQ(query(4, &r), 0);
  EXPECT_EQ(v->Filled(), 0);
  // Modes 3 and 4 are refused.
  EXPECT_EQ(update(25, 3), 0);
  EXPECT_EQ(update(25, 4), 0);
}

TEST_F(TrcWndTest, OpensAtTheEndAndShowsAFrameOnRequest) {
  CTrcView* v = open(20);
  ASSERT_NE(v, nullptr);
  TrcListing& l = v->Listing();
  EXPECT_EQ(l.topPos, (TrcLinePos{-18, 0}));
  EXPECT_EQ(v->Rows()[19], "F0.0");
  DebWndRequest r;
  ASSERT_EQ(query(27, &r), 1);
  EXPECT_EQ(r.nArg[0], -999);
  EXPECT_EQ(r.nArg[1], 0);
  // Below the first frame: the first frame at the top.
  EXPECT_EQ(update(5, uint32_t(-5000)), 1);
  EXPECT_EQ(l.topPos.frame, -999);
  EXPECT_EQ(v->Rows()[1], "F-999.0");
  // Above the last frame: nothing changes.
  EXPECT_EQ(update(5, 5), 0);
  EXPECT_EQ(l.topPos.frame, -999);
  ASSERT_EQ(query(5, &r), 1);
  EXPECT_EQ(int32_t(r.nValue), -999);
}

// A backtrace position's row is drawn in colour pair 4 for one fill only.
TEST_F(TrcWndTest, TheHighlightRowLivesForOneFill) {
  CTrcView* v = open(10);
  ASSERT_NE(v, nullptr);
  const auto colour = [v](int row) { return v->GetAttrAt(0, row) & kCellColour; };
  v->highlightRow = 1;
  v->Refresh();
  EXPECT_EQ(colour(1), 4);
  EXPECT_EQ(colour(2), 0);
  EXPECT_EQ(colour(0), 0);
  EXPECT_EQ(v->highlightRow, -1);
  v->Refresh();
  EXPECT_EQ(colour(1), 0);
}

TEST_F(TrcWndTest, ARequestToTheClosedWindowOpensIt) {
  EXPECT_EQ(update(5, uint32_t(-400)), 1);
  CTrcView* v = sized(10);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Listing().topPos.frame, -400);
  EXPECT_EQ(v->Rows()[1], "F-400.0");
  t->Close(nullptr);
  QApplication::processEvents();
  ASSERT_EQ(OpenTrcDoc(), nullptr);
  // A search hit opens the window at the end and selects the frame.
  update(22, uint32_t(-700));
  CTrcView* w = OpenTrcDoc() ? OpenTrcDoc()->GetView(0) : nullptr;
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Listing().caretPos, (TrcLinePos{-700, 0}));
  EXPECT_TRUE(w->m_bSelecting);
}

TEST_F(TrcWndTest, ARunKeepsTheLinesTheRefreshShowsTheNewEnd) {
  CTrcView* v = open(10);
  ASSERT_NE(v, nullptr);
  const auto before = v->Rows();
  source->SetCount(1500);
  EXPECT_EQ(update(7), 1);
  EXPECT_EQ(v->Rows(), before);
  EXPECT_EQ(OpenTrcDoc()->stale, 1);
  // The trace data (12) and the display settings (13) reload.
  EXPECT_EQ(update(12), 1);
  EXPECT_EQ(OpenTrcDoc()->Cache().First(), -1499);
  source->SetCount(2000);
  EXPECT_EQ(update(0), 1);
  EXPECT_EQ(OpenTrcDoc()->Cache().First(), -1999);
  EXPECT_EQ(v->Listing().topPos, (TrcLinePos{-8, 0}));
  EXPECT_EQ(OpenTrcDoc()->stale, 0);
}

TEST_F(TrcWndTest, TheRightArrowAtTheLastColumnScrollsBeforeItMoves) {
  CTrcView* v = open(10);
  ASSERT_NE(v, nullptr);
  v->OnSize(10 * v->m_nCharWidth, 10 * v->m_nCharHeight);
  const int last = v->m_nLeftCol + v->m_nVisCols - 1;
  v->m_ptCaret.x = last;
  const CmnPoint caret = v->m_ptCaret;
  v->OnTrcKey(kCmnKeyRight, false);
  EXPECT_EQ(v->m_nLeftCol, 1);
  EXPECT_EQ(v->m_ptCaret, caret);
  v->OnTrcKey(kCmnKeyRight, false);
  EXPECT_EQ(v->m_ptCaret.x, last + 1);
  // Down from the last row scrolls one line; at the end of the trace
  // nothing scrolls.
  v->DoVScroll(kSbTop, 0);
  ASSERT_EQ(v->Listing().topPos, (TrcLinePos{-999, 0}));
  // The caret on row 1 (the click's road), in a shown column.
  v->m_ptCaret = {1, 1};
  v->EnsureVisible(1);
  ASSERT_EQ(v->Listing().caretPos, (TrcLinePos{-999, 0}));
  for (int i = 0; i < 9; ++i) v->OnTrcKey(kCmnKeyDown, false);
  EXPECT_EQ(v->Listing().topPos, (TrcLinePos{-998, 0}));
  EXPECT_EQ(v->Listing().caretPos, (TrcLinePos{-990, 0}));
  v->DoVScroll(kSbBottom, 0);
  v->m_ptCaret = {1, 1};
  v->EnsureVisible(1);
  const TrcLinePos end = v->Listing().topPos;
  ASSERT_EQ(v->Listing().caretPos, (TrcLinePos{0, 0}));
  for (int i = 0; i < 12; ++i) v->OnTrcKey(kCmnKeyDown, false);
  EXPECT_EQ(v->Listing().topPos, end);
}

TEST_F(TrcWndTest, TheLogWritesOnlyWhatItOpened) {
  // A name kept from an earlier window is not an open log.
  core().debSetting.TraceListSetFileName((fs::current_path() / "kept.log").string());
  CTrcView* v = open(10);
  ASSERT_NE(v, nullptr);
  CTrcDoc* doc = OpenTrcDoc();
  DebWndRequest line;
  line.nCode = 31;
  line.pszLine = "x";
  t->Update(&line);
  EXPECT_FALSE(fs::exists(fs::current_path() / "kept.log"));
  EXPECT_FALSE(doc->LogOpen());
  // A file that cannot be opened: error 515, no log.
  ErrorClear();
  doc->OpenLog("/nonexistent-folder/x.log", 0);
  EXPECT_FALSE(doc->LogOpen());
  EXPECT_EQ(doc->LogName(), "");
  EXPECT_EQ(boxes(515), 1);
  // An empty trace writes an empty file.
  const fs::path file = fs::current_path() / "trace-empty.log";
  frames = 0;
  t->Close(nullptr);
  QApplication::processEvents();
  open(10);
  doc = OpenTrcDoc();
  doc->OpenLog(file.string(), 0);
  doc->GetView(0)->WriteListing();
  doc->CloseLog();
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(fs::file_size(file), 0u);
}

// Query 18: each pane's picture in the command window, the selection's
// rows mapped from its positions (both ends below the window: no
// selection shows).
TEST_F(TrcWndTest, QueryEighteenDumpsThePanesWithTheSelectionRows) {
  CTrcView* v = open(6);
  ASSERT_NE(v, nullptr);
  auto* rec = new CmdRecorder;
  core().winUpdater.ReplaceTemplate(kWndCommand, rec);
  SetCmdSendMainWindowTest([] { return true; });
  DebWndRequest r;
  // A hit on the window's third frame line: that row is selected.
  update(22, uint32_t(-2));
  ASSERT_EQ(query(18, &r), 1);
  ASSERT_GE(rec->log.size(), 4u);
  EXPECT_EQ(rec->log[0].rfind("18 Width:", 0), 0u) << rec->log[0];
  EXPECT_EQ(std::vector<std::string>(rec->log.begin() + 1, rec->log.begin() + 3),
            (std::vector<std::string>{"17 Caret(0:3)", "18 Select(0:3)-(0:4)"}));
  EXPECT_EQ(rec->log[3].rfind("18 header 1 (-00999 .. 00000)", 0), 0u) << rec->log[3];
  EXPECT_EQ(rec->log[6].rfind("18 F-2.0", 0), 0u) << rec->log[6];
  // Scrolled to the top: both ends lie after the window.
  v->DoVScroll(kSbTop, 0);
  rec->log.clear();
  ASSERT_EQ(query(18, &r), 1);
  ASSERT_GE(rec->log.size(), 4u);
  EXPECT_EQ(rec->log[1], "17 Caret(-1:-1)");
  EXPECT_EQ(rec->log[2], "18 Select(-1:-1)-(-1:-1)");
  EXPECT_EQ(rec->log[4].rfind("18 F-999.0", 0), 0u) << rec->log[4];
  // The positions are kept: back at the end the row shows selected again.
  v->Listing().topPos = {-4, 0};
  v->Refresh();
  rec->log.clear();
  query(18, &r);
  ASSERT_GE(rec->log.size(), 3u);
  EXPECT_EQ(rec->log[2], "18 Select(0:3)-(0:4)");
  SetCmdSendMainWindowTest(nullptr);
}

}  // namespace trcwnd
