// Tool output cut into message lines and sent to the message sink.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kzanalyser/tool_output.h"

using namespace kzanalyser;

namespace {

TEST(ToolOutput, PlainTextIsCutOnlyAtTheLimit) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += (i % 50 == 49) ? '\n' : 'x';
  int32_t state = 7;
  SplitResult r = SplitToolOutput(text, state);
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(r.lines[0].size(), 1022u);
  EXPECT_EQ(r.lines[1].size(), 1022u);
  EXPECT_EQ(r.rest.size(), 956u);
  EXPECT_NE(r.lines[0].find('\n'), std::string::npos);
  EXPECT_EQ(r.lines[0] + r.lines[1] + r.rest, text);
  EXPECT_EQ(state, 0);
}

TEST(ToolOutput, MessageLines) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
    std::string rest;
  } cases[] = {
      {"*** a.c(12) W1: text\n", {"*** a.c(12)"}, " W1: text\n"},
      {"*** E1: text(3): more\n", {"*** E1: text(3)"}, ": more\n"},
      {"\nplain", {}, "\nplain"},
      {"before *** x.c(1) E: y\nafter", {"before ", "*** x.c(1)"}, " E: y\nafter"},
      {"*** F9999 : Internal Error\nnext", {"*** F9999 : Internal Error\n"}, "next"},
      {"x)*** a", {"x)"}, "*** a"},
      {"", {}, ""},
  };
  for (const Case& c : cases) {
    int32_t state = 0;
    SplitResult r = SplitToolOutput(c.text, state);
    EXPECT_EQ(r.lines, c.lines) << c.text;
    EXPECT_EQ(r.rest, c.rest) << c.text;
  }
}

TEST(ToolOutput, ManyLinesAreAllKept) {
  std::string text;
  for (int i = 0; i < 600; ++i) text += "*** m\n";
  int32_t state = 0;
  EXPECT_EQ(SplitToolOutput(text, state).lines.size(), 600u);
}

TEST(ToolOutput, JumpFlag) {
  EXPECT_EQ(MakeOutputLine("*** a.c(12)").jump, 1);
  EXPECT_EQ(MakeOutputLine("*** E1: x").jump, 1);
  EXPECT_EQ(MakeOutputLine("*** plain").jump, 0);
  EXPECT_EQ(MakeOutputLine(" W1: text\n").jump, 0);
  EXPECT_EQ(MakeOutputLine("**").jump, 0);
}

class Log : public AnaMessageSink {
 public:
  void append_line(const ToolOutputLine& l) override { lines.push_back(std::to_string(l.jump) + l.text); }
  void caret_to_end() override { ++carets; }
  std::vector<std::string> lines;
  int carets = 0;
};

TEST(ToolOutput, AppendKeepsOrSendsTheRest) {
  Log log;
  ToolOutputCollector c(log);
  c.AppendToolOutput("no line end", true);
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(c.pending(), "no line end");
  c.AppendToolOutput(" *** a.c(3) E: bad\ntail", true);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"0no line end ", "1*** a.c(3)"}));
  EXPECT_EQ(c.pending(), " E: bad\ntail");
  c.AppendToolOutput("", false);
  EXPECT_EQ(log.lines.back(), "0 E: bad\ntail");
  EXPECT_EQ(c.pending(), " E: bad\ntail");  // kept for the caller to empty
  EXPECT_EQ(log.carets, 3);
}

}  // namespace
