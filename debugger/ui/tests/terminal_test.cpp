// The terminal window offscreen: characters, line ends, binary values in
// the default radix, and rows scrolling past the screen.
#include <QApplication>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kzdbg/core_strings.h"
#include "kzdbg/deb_core.h"
#include "kzdbgui/terminal.h"
#include "kzdbgui/wnd_template.h"
#include "kzui/frame.h"

namespace {

// As the two exports do: open when none is open, then Execute.
void toTerminal(uint32_t code, uint32_t value, uint32_t size) {
  CDebWndTemplateQt* t = DebWndTemplateOf(kTermWndKind);
  if (!GetDebCore()->winUpdater.WinMgrIsKindOpen(kTermWndKind)) t->Open(0, nullptr, nullptr);
  DebWndRequest r;
  r.nCode = code;
  r.nValue = value;
  r.nValue2 = size;
  t->Execute(&r);
}
void YiDebPutTerminalAscii(char c) { toTerminal(4, static_cast<unsigned char>(c), 0); }
void YiDebPutTerminalBinary(int32_t size, uint32_t value) { toTerminal(5, value, uint32_t(size)); }

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCoreLanguage(0x411);
    LoadCoreStrings("");
    core = std::make_unique<CDebCore>();
    InstallDebWindows();
    frame = std::make_unique<kzui::MainFrame>();
    frame->set_tab_mode(false);
    frame->resize(900, 600);
    frame->show();
    QApplication::processEvents();
    core->connected = 1;
    core->sessionStarted = 1;
  }
  void TearDown() override {
    frame.reset();
    core.reset();
    SetWndTemplateFactory(nullptr);
  }
  void put(const std::string& s) {
    for (char c : s) YiDebPutTerminalAscii(c);
  }
  std::unique_ptr<CDebCore> core;
  std::unique_ptr<kzui::MainFrame> frame;
};

TEST_F(TerminalTest, CharactersValuesAndScrolling) {
  EXPECT_EQ(OpenTermDoc(), nullptr);
  put("ab\x07\x80" "c\r\n");
  CTermDoc* d = OpenTermDoc();
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->m_pView, nullptr);
  EXPECT_EQ(d->m_pView->Rows(), (std::vector<std::string>{"ab..c", ""}));
  // A tab goes to the next stop; binary values in the default radix with
  // prefix, by size code.
  put("\tx");
  YiDebPutTerminalBinary(0, 255);
  YiDebPutTerminalBinary(2, 255);
  const std::vector<std::string> rows = d->m_pView->Rows();
  ASSERT_EQ(rows.size(), 2u);
  const std::string one = rows[1].substr(9);
  EXPECT_EQ(rows[1].substr(0, 9), "        x");
  EXPECT_NE(one.find("FF"), std::string::npos) << one;
  // The engine's default radix here is hexadecimal.
  EXPECT_EQ(one, "H'FFH'000000FF");
  // One byte then four: the second value is the longer.
  const size_t second = one.rfind("FF");
  EXPECT_GT(second, one.find("FF")) << one;
  // Query 2 without a selection answers 0.
  char buf[64] = "untouched";
  DebWndRequest q;
  q.nCode = 2;
  q.pszText = buf;
  EXPECT_EQ(d->Query(&q), 0);
  EXPECT_STREQ(buf, "untouched");
  // Rows scroll past the screen; the row being written stays in sight.
  int32_t cols, bufRows;
  d->m_pView->GetBufferSize(&cols, &bufRows);
  for (int i = 0; i < bufRows + 5; ++i) put("row " + std::to_string(i) + "\r\n");
  put("last");
  const std::vector<std::string> after = d->m_pView->Rows();
  EXPECT_EQ(int(after.size()), bufRows);
  EXPECT_EQ(after.back(), "last");
  EXPECT_EQ(after[after.size() - 2], "row " + std::to_string(bufRows + 4));
  EXPECT_GE(d->m_pView->m_nRowOffset + d->m_pView->m_nVisRows, d->m_pView->m_nWriteRow);
}

}  // namespace
