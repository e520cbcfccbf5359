// The session sequences against the engine's fake back-end, and the batch,
// session and execution commands.
#include <cstring>

#include "handler_fixture.h"

namespace {

// Names of the session steps in the order they ran. It is global because the trace hook is a plain
// function without a context argument.
std::vector<std::string> g_trace;
void record(const char* name) { g_trace.push_back(name); }
int g_boundCalls = 0;
// Counts the call and returns 0 through the comma operator, so it adds nothing to the combined
// result of the reset.
int boundStep() { return ++g_boundCalls, 0; }

// Records the session steps by name, so tests can compare their order as well as their effects.
class SessionTest : public HandlerTest {
 protected:
  void SetUp() override {
    HandlerTest::SetUp();
    // Emptied after the base setup and before the hook is installed, so the trace holds only what
    // the test itself starts.
    g_trace.clear();
    cmdSetSessionTrace(record);
  }
  void TearDown() override {
    // The hook and the bound step are global settings that outlive the fixture. They are removed
    // before the base teardown, which therefore adds nothing to the trace.
    cmdSetSessionTrace(nullptr);
    cmdBindSessionStep("uaInit", nullptr);
    HandlerTest::TearDown();
  }
};

TEST_F(SessionTest, StartWithoutEnvironmentOpensAndEmptiesTheStores) {
  aliasAdd("A", "SHOW RADIX");
  varSet("V", "1");
  EXPECT_EQ(engSessionStart(nullptr), 0);
  EXPECT_EQ(g_trace, (std::vector<std::string>{"PqdiGetDebugType", "PqdiInitOpen", "cmdInitLists"}));
  // The search matches the beginning of a call, so PqdiInitialize would show up here too: starting
  // a session opens the back-end but does not initialize it.
  EXPECT_EQ(fake.Calls("PqdiInit"), (std::vector<std::string>{"PqdiInitOpen"}));
  EXPECT_EQ(aliasFind("A"), nullptr);
  EXPECT_EQ(varFind("V"), nullptr);
}

TEST_F(SessionTest, AFailedOpenRemapsTheHardwareError) {
  fake.results["PqdiInitOpen"] = -1;
  // The fake only returns -1, so the error a real failure would push is placed in the list
  // beforehand.
  dbgSetErrorText(9219, "ICE");
  EXPECT_EQ(engSessionStart(nullptr), -1);
  // The code is replaced in the same entry, from 9219 to 9225, and the entry's text is kept.
  ASSERT_EQ(dbgGetErrorCount(), 1);
  EXPECT_EQ(dbgGetErrorCode(0), 9225);
  EXPECT_STREQ(dbgGetErrorEntry(0)->text, "ICE");
  // Another first error stays as it is, and the stores are left alone.
  dbgClearErrors();
  aliasAdd("A", "x");
  dbgSetError(515);
  // 9219 is now the second entry. Only the first is examined, so both stay as they are.
  dbgSetError(9219);
  EXPECT_EQ(engSessionStart(nullptr), -1);
  EXPECT_EQ(dbgGetErrorCount(), 2);
  EXPECT_EQ(dbgGetErrorCode(0), 515);
  // The lists are emptied only after a successful open, so the alias is still there.
  EXPECT_NE(aliasFind("A"), nullptr);
}

// The first step returns 4 and all the later ones still run; the 4 survives into the final result
// because the results are combined and not overwritten.
TEST_F(SessionTest, ResetRunsEveryModuleInOrderAndOrsTheResults) {
  cmdBindSessionStep("uaInit", boundStep);
  // Set away from the default, so that 16 at the end proves the reset restored it.
  numSetDefaultRadix(10);
  fake.results["PqdiInitialize"] = 4;
  EXPECT_EQ(engSessionReset(), 4);
  const std::vector<std::string> want = {
      "PqdiInitialize", "ugInitExecution", "ufSetCallMode", "utSetSourceDisplay", "ueSetPathList",
      "umClearFirstMapArea", "ubResetSpecialBreaks", "utResetSourceDisplay", "ueEnableVerifyAtStart", "upClearTimer",
      "ueDisableWatchdogAtStart", "urResetRegisterDisplay", "ufReset", "symResetTables", "uaInit", "ueResetAll",
      "ugResetToolExecution", "PqdiMemCheckHighSpeedAccess"};
  EXPECT_EQ(g_trace, want);
  EXPECT_EQ(g_boundCalls, 1);
  EXPECT_EQ(numGetDefaultRadix(), 16);
}

TEST_F(SessionTest, ResetAllKeepsOrRemovesTheTables) {
  aliasAdd("A", "x");
  varSet("V", "1");
  // The header is a writable array and not a literal, as cmdMacroDefine is given it to parse.
  char header[] = "M";
  cmdMacroDefine(header, "SHOW RADIX");
  EXPECT_EQ(cmdResetAll(0), 0);
  EXPECT_NE(aliasFind("A"), nullptr);
  EXPECT_NE(varFind("V"), nullptr);
  // 0 means the macro exists and takes no parameters; an unknown name gives -1, as after the
  // second reset.
  EXPECT_EQ(macroParamCount("M"), 0);
  EXPECT_EQ(cmdResetAll(1), 0);
  EXPECT_EQ(aliasFind("A"), nullptr);
  EXPECT_EQ(varFind("V"), nullptr);
  EXPECT_EQ(macroParamCount("M"), -1);
}

TEST_F(SessionTest, EndRemovesAliasesAndVariablesButKeepsMacros) {
  aliasAdd("A", "x");
  varSet("V", "1");
  char header[] = "M";
  cmdMacroDefine(header, "SHOW RADIX");
  // A failing exit neither stops the sequence nor shows in the result: the remaining steps run and
  // the session is still closed.
  fake.results["PqdiExit"] = -1;
  EXPECT_EQ(engSessionEnd(), 0);
  EXPECT_EQ(g_trace, (std::vector<std::string>{"ubResetSpecialBreaks", "utResetEvents", "symResetTables", "PqdiExit",
                                               "aliasDeleteAll", "varDeleteAll", "ueResetAfterSession",
                                               "ugClearSpecialExecution", "PqdiInitClose"}));
  EXPECT_EQ(fake.Calls("PqdiExit").size(), 1u);
  EXPECT_EQ(fake.Calls("PqdiInitClose").size(), 1u);
  EXPECT_EQ(aliasFind("A"), nullptr);
  EXPECT_EQ(varFind("V"), nullptr);
  EXPECT_EQ(macroParamCount("M"), 0);
}

TEST_F(SessionTest, DebugTypeOnlyWithAnOpenSession) {
  EXPECT_EQ(engGetSessionDebugType(), -1);
  // The back-end's answer is passed on as the type once it reports a session; until then the
  // result is -1.
  fake.results["PqdiInitIsDebugSession"] = 1;
  EXPECT_EQ(engGetSessionDebugType(), 1);
}

// ---- Commands ------------------------------------------------------------------------

TEST_F(HandlerTest, RadixSourceAndStepSettings) {
  // Without a qualifier the command succeeds and leaves the radix alone, as SET SOURCE does
  // further down.
  EXPECT_EQ(out("SET RADIX"), "");
  EXPECT_EQ(out("SHOW RADIX"), "default radix : hexadecimal\n");
  EXPECT_EQ(out("SET RADIX /OCTAL"), "");
  EXPECT_EQ(out("SHOW RADIX"), "default radix : octal\n");
  out("SET RADIX /DECIMAL");
  EXPECT_EQ(out("SHOW RADIX"), "default radix : decimal\n");
  out("SET RADIX /HEXADECIMAL");
  EXPECT_EQ(out("SHOW SOURCE"), "source mode : display\n");
  out("SET SOURCE /NODISPLAY");
  EXPECT_EQ(out("SHOW SOURCE"), "source mode : no display\n");
  out("SET SOURCE");
  EXPECT_EQ(out("SHOW SOURCE"), "source mode : no display\n");
  EXPECT_EQ(out("SHOW STEP"), "step mode : line, into\n");
  // The unit (line, instruction, automatic) and the way of handling calls (into, over) are
  // separate settings, so /AUTOMATIC below keeps "over".
  out("SET STEP /INSTRUCTION /OVER");
  EXPECT_EQ(out("SHOW STEP"), "step mode : instruction, over\n");
  out("SET STEP /AUTOMATIC");
  EXPECT_EQ(out("SHOW STEP"), "step mode : automatic, over\n");
  // The reset puts "over" back to "into" but leaves the unit at automatic.
  cmdResetAll(0);
  EXPECT_EQ(out("SHOW STEP"), "step mode : automatic, into\n");
}

TEST_F(HandlerTest, StepCountsAndQualifiersForOneStepOnly) {
  EXPECT_EQ(run("STEP 0"), "error 6");
  fake.reg[23] = 0x100;
  fake.ClearLog();
  EXPECT_EQ(run("STEP /INSTRUCTION 3"), "");
  EXPECT_EQ(fake.Calls("PqdiExecStepMCU").size(), 3u);
  // The fake moves on 2 bytes a step: 0x100 + 3 * 2 = 0x106.
  EXPECT_EQ(fake.reg[23], 0x106u);
  // Makes the fake report that there is something to step over, so the step-over service is used
  // instead of the plain step.
  fake.chkStepOver = 1;
  fake.ClearLog();
  EXPECT_EQ(run("STEP /INSTRUCTION /OVER 2"), "");
  EXPECT_EQ(fake.Calls("PqdiExecStepOverMCU").size(), 2u);
  // The qualifiers given to STEP applied to those steps only; the stored mode still has its
  // defaults.
  EXPECT_EQ(out("SHOW STEP"), "step mode : line, into\n");
}

TEST_F(HandlerTest, GoSetsAndClearsTheTemporaryBreak) {
  fake.reg[23] = 0x100;
  // The empty first argument means going on from the current program counter; the second is the
  // address of the temporary break.
  EXPECT_EQ(out("GO , 200"), "Break at 00000200 by breakpoint\n");
  EXPECT_EQ(fake.Calls("PqdiBrkSetSoft").size(), 1u);
  EXPECT_EQ(fake.Calls("PqdiBrkCancelSoft").size(), 1u);
  EXPECT_TRUE(fake.breaks.empty());
  EXPECT_EQ(fake.reg[23], 0x200u);
  // A start address goes to the program counter first.
  fake.ClearLog();
  EXPECT_EQ(out("GO 300, 340"), "Break at 00000340 by breakpoint\n");
  // The single register write is the start address; reaching the break writes none.
  EXPECT_EQ(fake.Calls("PqdiRegWrite").size(), 1u);
  EXPECT_EQ(out("SHOW STATUS"), "MCU status : Break at 00000340 by breakpoint\n");
}

TEST_F(HandlerTest, ExitInitializeAndReset) {
  EXPECT_EQ(run("EXIT /ALL"), "-2");
  EXPECT_EQ(run("EXIT"), "-2");
  EXPECT_EQ(run("INITIALIZE /ALL"), "");
  // Refused before the core is asked, so it leaves no entry in the list of requests below.
  EXPECT_EQ(run("INITIALIZE file"), "error 4");
  EXPECT_EQ(run("RESET"), "");
  // The two EXIT forms differ only in the window request: -1 with /ALL, 0 without.
  EXPECT_EQ(core.requests, (std::vector<std::string>{"progress end", "window 2 -1", "progress end", "window 2 0",
                                                     "initialize 1", "reset 0"}));
}

TEST_F(HandlerTest, QuitTakesNoArgument) {
  EXPECT_EQ(run("QUIT"), "-2");
  EXPECT_EQ(run("QUIT 1"), "error 3");
}

TEST_F(HandlerTest, BatchFilesWithArgumentsNestingAndQuit) {
  EXPECT_EQ(run("BATCH"), "error 5");
  write("inner.prc", "PRINTF \"inner\\n\"\nQUIT\nPRINTF \"never\\n\"\n");
  // %NP is the number of arguments, 0 here, which SHOW VARIABLE prints as d'0. Its name has no
  // extension in the BATCH line, so .prc is added, although a test.cmd exists as well.
  write("test.prc", "SET VARIABLE N = %NP\nSHOW VARIABLE N\nBATCH inner\nPRINTF \"%d\\n\", 1\n");
  write("test.cmd", "SHOW VARIABLE\nSET VARIABLE A = %P1\nSHOW VARIABLE A\n");
  EXPECT_EQ(run("BATCH test"), "");
  // The inner QUIT ends the inner file only.
  const std::string o = core.take();
  EXPECT_NE(o.find("> SHOW VARIABLE N\nN : d'0\n"), std::string::npos) << o;
  // The echo of the outer file's next line directly follows the inner QUIT, so nothing more of the
  // inner file was read.
  EXPECT_NE(o.find("> QUIT\n> PRINTF"), std::string::npos) << o;
  EXPECT_EQ(o.find("never"), std::string::npos) << o;
  // %P1 is the second value after the file name, which is 2 here.
  EXPECT_EQ(run("BATCH test.cmd, 1, 2"), "");
  EXPECT_NE(core.take().find("A : 2\n"), std::string::npos);
  EXPECT_EQ(run("BATCH missing"), "error 515");
  EXPECT_STREQ(dbgGetErrorEntry(0)->text, (dir / "missing.prc").c_str());
}

TEST_F(HandlerTest, NestingDeeperThanEightIsRefused) {
  write("self.prc", "BATCH self\n");
  core.runLine("BATCH self");
  int found = 0;
  // Searches the whole list because the nesting error need not come first. It must appear exactly
  // once, not again for each file that is left.
  for (int i = 0; i < dbgGetErrorCount(); ++i) found += dbgGetErrorCode(i) == 257;
  EXPECT_EQ(found, 1);
  // Each of the eight open files echoes its line once; the eighth echo is the call that is
  // refused.
  EXPECT_EQ(std::count(core.lines.begin(), core.lines.end(), "> BATCH self"), 8);
}

TEST_F(HandlerTest, QuitInsideAnIfBlockEndsTheFile) {
  write("q.prc", "IF 1\nQUIT\nENDIF\nPRINTF \"after\\n\"\n");
  write("outer.prc", "BATCH q\nPRINTF \"outer\\n\"\n");
  EXPECT_EQ(run("BATCH outer"), "");
  const std::string o = core.take();
  // Even the echo of the line would contain this word, so the rest of the file was not read at
  // all.
  EXPECT_EQ(o.find("after"), std::string::npos) << o;
  // The echoed command has a backslash and an n after the word, so only the printed output matches
  // a real line end. The IF left open in the inner file does not hold back the outer one.
  EXPECT_NE(o.find("outer\n"), std::string::npos) << o;
}

}  // namespace
