// The line-buffer view's model (cells, tabs, caps, selection, keys, mouse,
// dump) and the command window's senders.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kzdbg/core_strings.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/win_updater.h"
#include "kzdbgui/cmdsend.h"
#include "kzdbgui/cmnview.h"

namespace {

// A document of numbered lines "line N".
class LinesView : public CCmnView {
 public:
  explicit LinesView(int32_t lines, int32_t margin = 0) : CCmnView(margin), lines_(lines) {}
  int32_t GetLine(int32_t line, char* out) override {
    if (line < 0 || line >= lines_) return 0;
    std::snprintf(out, m_nBufCols + 1, "line %d", line);
    return 1;
  }
  int32_t lines_;
};

// A host with a client area and the focus.
class TestHost : public CCmnViewHost {
 public:
  bool HasFocus() const override { return true; }
  void PlaceCaret(bool shown, int x, int y) override { caret = shown, cx = x, cy = y; }
  void ClientSize(int* w, int* h) const override { *w = width, *h = height; }
  bool SetClipboardText(const std::string& t) override { clip = t; return true; }
  bool caret = false;
  int cx = 0, cy = 0, width = 400, height = 160;
  std::string clip;
};

std::string kinds(const CCmnView& v, int row, int from, int n) {
  std::string s;
  char b[8];
  for (int i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02X ", v.GetAttrAt(from + i, row) & kCellKind);
    s += b;
  }
  return s;
}

TEST(CmnViewTest, CellsTabsAndCaps) {
  CCmnView v;
  ASSERT_EQ(v.ResizeBuffer(20, 4), 4);
  EXPECT_EQ(v.GetTabSize(), 8);
  // Tab at column 5 fills 5-7; a line feed pads the rest of the row.
  v.PutTextAt(0, 0, "abcde\tX\n");
  EXPECT_EQ(kinds(v, 0, 5, 4), "30 40 40 00 ");
  EXPECT_EQ(v.RowText(0)[8], 'X');
  EXPECT_EQ(v.GetAttrAt(9, 0) & kCellKind, kCellPad);
  EXPECT_EQ(v.GetAttrAt(19, 0) & kCellKind, kCellPad);
  // A tab at the row's end is cut to the cells left.
  v.PutTextAt(18, 1, "\t");
  EXPECT_EQ(kinds(v, 1, 17, 3), "00 30 40 ");
  // A carriage return pads and returns to column 0 of the row.
  v.SetWritePos(0, 2);
  v.WriteText("xyz\rQ");
  int32_t c, r;
  v.GetWritePos(&c, &r);
  EXPECT_EQ(c, 1);
  EXPECT_EQ(r, 2);
  EXPECT_EQ(v.RowText(2)[0], 'Q');
  EXPECT_EQ(v.GetAttrAt(3, 2) & kCellKind, kCellPad);
  // A double-byte character: the lead byte then its second byte, one cell
  // to the left; a lead byte in the last column leaves column 0 of the
  // next row ordinary.
  v.PutTextAt(0, 3, "\x82\xA0z");
  EXPECT_EQ(kinds(v, 3, 0, 3), "10 20 00 ");
  v.PutTextAt(19, 2, "\x82");
  v.PutTextAt(0, 3, "\xA0");
  EXPECT_EQ(v.GetAttrAt(19, 2) & kCellKind, kCellLead);
  EXPECT_EQ(v.GetAttrAt(0, 3) & kCellKind, 0);
  // Colour indexes and their limits.
  v.SetAttr(3);
  EXPECT_EQ(v.GetAttr(), 3);
  v.SetAttr(16);
  EXPECT_EQ(v.GetAttr(), 0);
  EXPECT_EQ(v.SetColor(16, 0, 0), 0);
  uint32_t f = 0, b = 0;
  EXPECT_EQ(v.GetColor(1, &f, &b), 1);
  EXPECT_EQ(f, 0xFF0000u);
  EXPECT_EQ(v.SetTabSize(0), 1);
  EXPECT_EQ(v.GetTabSize(), 8);
  // Caps: 65,535 lines, 2048 columns; a zero-cell buffer releases all.
  EXPECT_EQ(v.SetLineCount(100000), kCmnMaxLines);
  EXPECT_EQ(v.ResizeBuffer(5000, 2), 2);
  int32_t cols, rows;
  v.GetBufferSize(&cols, &rows);
  EXPECT_EQ(cols, kCmnMaxCols);
  EXPECT_EQ(v.ResizeBuffer(0, 0), 0);
  EXPECT_EQ(v.GetLineCount(), 0);
  v.PutTextAt(0, 0, "nothing");  // no buffer: dropped
}

TEST(CmnViewTest, ScrollScaleAndLineSupply) {
  struct Case {
    int32_t lines;
    int32_t scale;
  } cases[] = {{100, 1}, {40000, 2}, {70000, 2}, {100000, 2}};
  for (const Case& k : cases) {
    LinesView v(k.lines);
    TestHost h;
    v.SetHost(&h);
    v.ResizeBuffer(40, k.lines, 20);
    v.InitMetrics(8, 16);  // 10 visible rows of 160 pixels
    ASSERT_EQ(v.m_nVisRows, 10) << k.lines;
    int32_t lines = std::min(k.lines, kCmnMaxLines);
    EXPECT_EQ(v.m_nVMax, lines - 10) << k.lines;
    EXPECT_EQ(v.m_nVScale, k.scale) << k.lines;
    v.FillFrom(0);
    EXPECT_STREQ(std::string(v.RowText(0), 6).c_str(), "line 0");
    // The thumb is at the top only for line 0 and at the bottom only at
    // the real end.
    v.DoVScroll(kSbLineDown, 0);
    EXPECT_EQ(v.m_nVPos, 1);
    EXPECT_GE(v.m_nVBarPos, 1);
    v.DoVScroll(kSbBottom, 0);
    EXPECT_EQ(v.m_nVPos, v.m_nVMax);
    EXPECT_EQ(v.m_nVBarPos, v.m_nVBarMax);
    EXPECT_EQ(std::string(v.RowText(v.m_nRowOffset + 9), 10).substr(0, 5 + std::to_string(lines - 1).size()),
              "line " + std::to_string(lines - 1));
    v.DoVScroll(kSbLineUp, 0);
    EXPECT_LT(v.m_nVBarPos, v.m_nVBarMax) << k.lines;
    v.DoVScroll(kSbTop, 0);
    EXPECT_EQ(v.m_nVPos, 0);
    EXPECT_EQ(v.m_nVBarPos, 0);
  }
}

TEST(CmnViewTest, SelectionKeysMouseAndWords) {
  CCmnView v;
  TestHost h;
  v.SetHost(&h);
  v.ResizeBuffer(16, 6);
  v.InitMetrics(8, 16);
  for (int r = 0; r < 6; ++r) v.PutTextAt(0, r, std::string("abcdefgh\n"));
  v.PutTextAt(0, 5, "\x82\xA0word(x) y\n");
  // The last row's line feed scrolled nothing yet; the next write does.
  int32_t wc, wr;
  v.GetWritePos(&wc, &wr);
  EXPECT_EQ(wr, 0);  // PutTextAt keeps the cursor
  EXPECT_EQ(v.RowText(5)[2], 'w');
  // (5,3)-(2,3): ordered, three cells marked, three characters.
  CmnPoint a{5, 3}, b{2, 3};
  v.SelectRange(1, &a, &b);
  EXPECT_EQ(v.m_rcSel, (CmnRect{2, 3, 5, 3}));
  EXPECT_EQ(v.m_strSelection, "cde");
  EXPECT_TRUE(v.GetAttrAt(2, 3) & kCellSelected);
  EXPECT_FALSE(v.GetAttrAt(5, 3) & kCellSelected);
  EXPECT_TRUE(v.OnUpdateEditCopy());
  v.OnEditCopy();
  EXPECT_EQ(h.clip, "cde");
  // Past the line's end: the padding is one CR LF.
  CmnPoint c{6, 1}, d{2, 2};
  v.SelectRange(1, &c, &d);
  EXPECT_EQ(v.m_strSelection, "gh\r\nab");
  EXPECT_FALSE(v.GetAttrAt(2, 3) & kCellSelected);
  v.SelectRange(0, nullptr, nullptr);
  EXPECT_FALSE(v.OnUpdateEditCopy());
  h.clip.clear();
  v.OnEditCopy();
  EXPECT_EQ(h.clip, "");
  // Shift+Left at column 0 of line 4 ends on line 3's last column; Left
  // at column 0 of line 0 stays.
  v.SetCaret(0, 4);
  v.OnKeyDown(kCmnKeyLeft, kCmnShift);
  EXPECT_EQ(v.m_ptSelEnd, (CmnPoint{15, 3}));
  EXPECT_TRUE(v.m_bSelecting);
  v.SelectRange(0, nullptr, nullptr);
  v.SetCaret(0, 0);
  v.OnKeyDown(kCmnKeyLeft, 0);
  EXPECT_FALSE(v.m_bSelecting);
  EXPECT_EQ(v.m_ptCaret, (CmnPoint{0, 0}));
  // A click on a second byte puts the caret before the character.
  v.OnLButtonDown(0, 1 * 8 + 2, 5 * 16 + 3);
  EXPECT_EQ(v.m_ptCaret, (CmnPoint{0, 5}));
  EXPECT_TRUE(v.Captured());
  v.OnLButtonUp();
  // A word runs up to the next delimiter, parenthesis included; a blank
  // finds nothing.
  v.OnLButtonDblClk(4 * 8, 5 * 16);
  EXPECT_EQ(v.m_strSelection, "word(x)");
  CmnRect r;
  EXPECT_EQ(v.FindWord(9, 5, &r), 0);
  std::string w;
  v.GetWordAtPoint(4 * 8, 5 * 16, &w);
  EXPECT_EQ(w, "word(x)");
}

// The command window's template as the senders see it.
struct RecTemplate : CDebWndTemplate {
  RecTemplate() : CDebWndTemplate(kCmdWndKind) {}
  int Open(int, const char*, DebWndRequest*) override {
    ++opens;
    GetDebCore()->winUpdater.WinMgrRegisterWindow(this);
    return 1;
  }
  int Update(DebWndRequest* r) override {
    log.push_back(std::to_string(r->nCode) + " " + (r->pszLine ? r->pszLine : ""));
    return 1;
  }
  int opens = 0;
  std::vector<std::string> log;
};

class SendersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCoreLanguage(0x411);
    LoadCoreStrings("");
    core = std::make_unique<CDebCore>();
    core->winUpdater.CreateWindowClasses();
    tpl = new RecTemplate;
    core->winUpdater.ReplaceTemplate(kCmdWndKind, tpl);
    SetCmdSendMainWindowTest([] { return true; });
  }
  void TearDown() override {
    SetCmdSendMainWindowTest(nullptr);
    core.reset();
  }
  std::unique_ptr<CDebCore> core;
  RecTemplate* tpl = nullptr;
};

TEST_F(SendersTest, OpenRulesAndCodes) {
  OutputToCmdWindow("outside");
  OutputToCmdWindowIfOpen("not open");
  TraceListPutLine("trace");
  EXPECT_EQ(tpl->opens, 0);
  EXPECT_EQ(tpl->log, (std::vector<std::string>{"31 trace"}));
  CmdWndSendText("text");
  EXPECT_EQ(tpl->opens, 1);
  core->sessionStarted = 1;
  OutputToCmdWindow("in");
  OutputToCmdWindowIfOpen("open");
  EchoToCmdWindow("echo");
  CmdWndEndLine();
  EXPECT_EQ(tpl->opens, 1);
  EXPECT_EQ(tpl->log, (std::vector<std::string>{"31 trace", "17 text", "18 in", "18 open", "16 echo", "17 \n"}));
  // Without a main window nothing goes.
  SetCmdSendMainWindowTest([] { return false; });
  tpl->log.clear();
  CmdWndSendText("none");
  EXPECT_TRUE(tpl->log.empty());
}

TEST_F(SendersTest, ViewDump) {
  core->sessionStarted = 1;
  CCmnView v;
  TestHost h;
  h.width = 8 * 6;
  h.height = 16 * 2;
  v.SetHost(&h);
  v.ResizeBuffer(10, 3);
  v.InitMetrics(8, 16);
  v.PutTextAt(0, 0, "hello world");
  v.SetCaret(1, 0);
  v.DumpToCommandWindow();
  EXPECT_EQ(tpl->log, (std::vector<std::string>{"18 Width:7,Column:2", "17 Caret(1:0)", "18 ", "18 hello w",
                                                "18 d      "}));
}

}  // namespace
