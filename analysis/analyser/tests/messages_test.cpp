// Interface strings of the built tool root and the message list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kzanalyser/messages.h"
#include "kztest/tool_run.h"

using namespace kzanalyser;

namespace {

// Plays both the message box and the list dialog, and logs their calls in one list, so a test can
// tell which of the two was shown, or that neither was. The return value and the state of the
// check box are set by the test.
class Answers : public AnaPrompts, public AnaMessageListDialog {
 public:
  int Box(int kind, int id, const std::string& text) override {
    seen.push_back("box " + std::to_string(kind) + " " + std::to_string(id) + " " + text);
    return answer;
  }
  int Run(int kind, int id, const std::string& text, const std::string& lines, bool show_check, bool& checked) override {
    seen.push_back("dialog " + std::to_string(kind) + " " + std::to_string(id) + " " + text + "|" + lines + (show_check ? "|check" : ""));
    checked = check;
    return answer;
  }
  std::vector<std::string> seen;
  int answer = 1;
  bool check = true;
};

TEST(AnaMessages, StringsOfBothLanguages) {
  Answers a;
  AnaStrings en, ja;
  ASSERT_TRUE(en.Load(kztest::env_or_empty("KVTOOL"), true));
  ASSERT_TRUE(ja.Load(kztest::env_or_empty("KVTOOL"), false));
  EXPECT_EQ(en.Format(2187, "\"C:\\a.c\"", a), "The file \"C:\\a.c\" does not exist.");
  std::optional<std::string> j = ja.LoadResString(2062, a);
  ASSERT_TRUE(j);
  EXPECT_EQ(static_cast<unsigned char>((*j)[0]), 0x89u);  // code page 932
  EXPECT_EQ(en.LoadResString(9, a), std::nullopt);
  // The list holds exactly this one box, so the successful lookups before it showed none.
  EXPECT_EQ(a.seen, std::vector<std::string>{"box 0 0 Error Loading String"});
  AnaStrings none;
  EXPECT_FALSE(none.Load("/nonexistent", true));
}

// Three lines without a flag go into a plain box, each ended by CR LF; eleven lines, or a flag to
// keep, bring up the dialog.
TEST(AnaMessages, MessageList) {
  std::vector<std::string> three = {"a", "b", "c"}, eleven(11, "x");
  Answers a;
  a.answer = 6;
  // The box and the dialog carry the text's id (a script answers by it).
  EXPECT_EQ(ShowMessageList(0x20, 2306, "Go on?", three, nullptr, a, a), 6);
  EXPECT_EQ(a.seen.back(), "box 32 2306 Go on?\r\na\r\nb\r\nc\r\n");
  a.answer = 1;
  ShowMessageList(0x40, 2228, "Many\nlines", eleven, nullptr, a, a);
  // The lone line feed in the text arrives as CR LF.
  EXPECT_EQ(a.seen.back().substr(0, 27), "dialog 64 2228 Many\r\nlines|");
  EXPECT_EQ(a.seen.back().find("|check"), std::string::npos);
  int32_t flag = 1;
  size_t before = a.seen.size();
  // A flag already set suppresses the message: nothing is shown and the result is 0.
  EXPECT_EQ(ShowMessageList(0x40, 1, "t", eleven, &flag, a, a), 0);
  EXPECT_EQ(a.seen.size(), before);
  flag = 0;
  EXPECT_EQ(ShowMessageList(0x30, 1, "t", three, &flag, a, a), 1);
  EXPECT_NE(a.seen.back().find("|check"), std::string::npos);
  // The dialog returned 1 with its box checked, so the flag is now set.
  EXPECT_EQ(flag, 1);
  a.answer = 2;  // cancel keeps the flag
  flag = 0;
  ShowMessageList(0x30, 1, "t", three, &flag, a, a);
  EXPECT_EQ(flag, 0);
  before = a.seen.size();
  // A kind the function does not handle gives 0 and shows nothing.
  EXPECT_EQ(ShowMessageList(0x99, 1, "t", three, nullptr, a, a), 0);
  EXPECT_EQ(a.seen.size(), before);
}

}  // namespace
