// The command dispatcher over the command language.
#include <string>

#include "cmdlang_fakes.h"
#include "core_fixture.h"
#include "kzdbg/core_strings.h"
#include "kzdbg/dispatcher.h"
#include "kzdbg/error_sink.h"

namespace {

uint16_t g_quals[CMD_QUAL_SLOTS];
int g_calls = 0;

int recordQualifiers(CmdParsed* p) {
  ++g_calls;
  for (int i = 0; i < CMD_QUAL_SLOTS; ++i) g_quals[i] = p->quals ? p->quals[i] : 0;
  return 0;
}

int abortingHandler(CmdParsed*) {
  DebDispatcher().RequestCommandAbort();
  return 0;
}

class DispatcherTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    cmdSetEvaluator(&engine);
    cmdInitLists();
    SetCoreLanguage(0x0411);
    ErrorSinkEnable();
    g_calls = 0;
    saved[0] = d().HandlerOf(CMD_SHOW_MEMORY);
    saved[1] = d().HandlerOf(CMD_QUIT);
    saved[2] = d().HandlerOf(CMD_GO);
    saved[3] = d().HandlerOf(CMD_SET_VARIABLE);
    d().SetHandler(CMD_SHOW_MEMORY, recordQualifiers);
    d().SetHandler(CMD_QUIT, core.handlers[CMD_QUIT]);
    d().SetHandler(CMD_SET_VARIABLE, core.handlers[CMD_SET_VARIABLE]);
    cmdSetCore(nullptr);  // the fake core's handlers only
  }
  void TearDown() override {
    d().SetHandler(CMD_SHOW_MEMORY, saved[0]);
    d().SetHandler(CMD_QUIT, saved[1]);
    d().SetHandler(CMD_GO, saved[2]);
    d().SetHandler(CMD_SET_VARIABLE, saved[3]);
    ErrorSinkDisable();
    cmdSetEvaluator(nullptr);
    cmdInitLists();
    CoreTest::TearDown();
  }
  static CCmdDispatcher& d() { return DebDispatcher(); }
  FakeEngine engine;
  FakeCore core;
  CmdHandler saved[4] = {};
};

TEST_F(DispatcherTest, CommandIdOfALine) {
  EXPECT_EQ(d().GetCommandIdOfLine("GO"), 1048655);
  EXPECT_EQ(d().GetCommandIdOfLine("show memory"), 1048576 + CMD_SHOW_MEMORY);
  EXPECT_EQ(d().GetCommandIdOfLine("# comment"), 1048576);
  EXPECT_EQ(d().GetCommandIdOfLine("FROB"), -1);
  ASSERT_EQ(ui.log.size(), 1u);  // the errors were shown, outside a line in a box
  EXPECT_EQ(ui.log[0], "box 0 40001: *** E4001S: コマンド名に誤りがあります。 ");
}

TEST_F(DispatcherTest, SizeQualifiersReachTheHandlerAsFourThousandNinetySixUp) {
  EXPECT_EQ(d().ExecuteCommandLine("SHOW MEMORY /BYTE 100"), 0);
  ASSERT_EQ(g_calls, 1);
  EXPECT_EQ(g_quals[0], 4096);
  EXPECT_EQ(d().ExecuteCommandLine("SHOW MEMORY /DWORD 100"), 0);
  EXPECT_EQ(g_quals[0], 4099);
  EXPECT_TRUE(ui.lines.empty());
  EXPECT_EQ(ui.log.front(), "echo: SHOW MEMORY /BYTE 100");
}

TEST_F(DispatcherTest, QuitAbortAndFailingLines) {
  EXPECT_EQ(d().ExecuteCommandLine("QUIT"), -2);
  d().SetHandler(CMD_GO, abortingHandler);
  EXPECT_EQ(d().ExecuteCommandLine("GO"), -3);
  EXPECT_EQ(d().abort, 0);
  EXPECT_EQ(d().ExecuteCommandLine("SHOW MEMORY /BYTE 100"), 0);  // starts clear
  EXPECT_EQ(d().ExecuteCommandLine("FROB"), 0);
  ASSERT_EQ(ui.lines.size(), 1u);
  EXPECT_EQ(ui.lines[0].rfind("*** E4001S:", 0), 0u);
  EXPECT_EQ(d().busy, 0);
  EXPECT_EQ(d().ExecuteCommandLine(""), 0);
  EXPECT_EQ(d().ExecuteCommandLine("# a comment"), 0);
  EXPECT_EQ(ui.lines.size(), 1u);
}

TEST_F(DispatcherTest, ErrNumTakesTheFirstErrorOfTheLine) {
  EXPECT_EQ(d().ExecuteCommandLine("FROB"), 0);
  EXPECT_EQ(d().ExecuteCommandLine("SET VARIABLE e=%ERRNUM"), 0);
  ASSERT_NE(varFind("e"), nullptr);
  const std::string afterFailure = varFind("e");
  EXPECT_EQ(d().ExecuteCommandLine("SET VARIABLE e=%ERRNUM"), 0);
  const std::string afterSuccess = varFind("e");
  cmdSetErrNum(1);
  char one[64] = "%ERRNUM";
  cmdExpandLine(one);
  cmdSetErrNum(0);
  char zero[64] = "%ERRNUM";
  cmdExpandLine(zero);
  EXPECT_EQ(afterFailure, one);
  EXPECT_EQ(afterSuccess, zero);
}

TEST_F(DispatcherTest, LinesOfTwoThousandFortyEightOrMoreAreRefusedWhole) {
  const std::string longLine = "SET VARIABLE x=" + std::string(2048, '1');
  EXPECT_EQ(d().ExecuteCommandLine(longLine.c_str()), 0);
  EXPECT_EQ(varFind("x"), nullptr);
  ASSERT_EQ(ui.lines.size(), 1u);
  EXPECT_EQ(ui.lines[0].rfind("*** E4003S:", 0), 0u);
  const std::string fits = "SET VARIABLE x=" + std::string(2047 - 15, '1');
  EXPECT_EQ(d().ExecuteCommandLine(fits.c_str()), 0);
  ASSERT_NE(varFind("x"), nullptr);
  EXPECT_EQ(std::string(varFind("x")).size(), 2047u - 15);
}

}  // namespace
