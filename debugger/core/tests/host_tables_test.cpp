// The host tables as a back-end sees them: the fake back-end's copies of
// the tables, called as the back-end calls them.
#include <cstring>

#include "core_fixture.h"
#include "kzdbg/console_input.h"
#include "kzdbg/core_strings.h"
#include "kzdbg/host_tables.h"

namespace {

class HostTablesTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    ASSERT_TRUE(backEnd.open(fakeModule("fake_backend_twenty"))) << backEnd.error();
    CreatePqdiWrap(backEnd);
    tables = moduleFunction<const PqdiHostTables* (*)()>(backEnd, "FakeBackendTables")();
    ASSERT_NE(tables->console, nullptr);
    SvcProgressEnd();
    ConsoleInputClear();
    ConsoleSetDisabled(0);
    SetOutputRoute(0);
    SetCoreLanguage(0x0411);
  }
  void TearDown() override {
    SvcProgressEnd();
    SetOutputRoute(0);
    CoreTest::TearDown();
    backEnd.close();
  }
  kzsys::ModuleHandle backEnd;
  kzsys::ModuleHandle cmnmod;
  const PqdiHostTables* tables = nullptr;
};

TEST_F(HostTablesTest, ProgressTotalZeroMakesOneAndTheBarMovesInTenths) {
  const PqdiProgressCallbacks& p = *tables->progress;
  EXPECT_EQ(p.checkAbort(), 0);  // the first check opens the window
  EXPECT_TRUE(ui.progressShown);
  EXPECT_EQ(ui.log.front(), "progress open: " + CoreString(9035));
  p.setRange(0);
  EXPECT_EQ(p.step(1), 0);
  EXPECT_EQ(ui.progressHigh, 1u);
  EXPECT_EQ(ui.progressPos, 1u);

  p.setRange(25);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(p.step(1), 0);
  EXPECT_EQ(ui.progressHigh, 10u);
  EXPECT_EQ(ui.progressPos, 2u);  // 5 / (25 / 10)

  ui.abortPressed = true;
  EXPECT_EQ(p.step(1), 1);
  ui.abortPressed = false;
  SvcProgressRequestAbort();
  EXPECT_EQ(p.checkAbort(), 1);
  EXPECT_EQ(p.checkAbort(), 0);  // the request is cleared
  p.end();
  EXPECT_FALSE(ui.progressShown);
}

TEST_F(HostTablesTest, MonitorLoadShowsTheFileName) {
  const PqdiProgressCallbacks& p = *tables->progress;
  p.setRange(4);
  EXPECT_EQ(p.monitorLoad(2, 0, "mon.hex"), 0);
  EXPECT_EQ(ui.progressPos, 2u);
  EXPECT_EQ(ui.log.back(), "progress text: ﾓﾆﾀﾌﾟﾛｸﾞﾗﾑをﾛｰﾄﾞしています。\nmon.hex");
  EXPECT_EQ(p.monitorLoad(1, 1, "mon.hex"), 0);
  EXPECT_EQ(ui.log.back(), "progress text: しばらくお待ち下さい");
}

TEST_F(HostTablesTest, PendingConsoleInputReturnsWithoutADialog) {
  const PqdiConsoleCallbacks& c = *tables->console;
  ui.consoleInputs.push_back({true, "ab"});
  ui.consoleInputs.push_back({true, "hello"});
  ui.consoleInputs.push_back({false, "ignored"});
  EXPECT_EQ(c.getChar(), 'a');
  EXPECT_EQ(c.getChar(), 'b');
  EXPECT_EQ(ui.consoleDialogs, 1);
  char buffer[4];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(c.getString(buffer, 3), 0);  // three characters, no terminator
  EXPECT_EQ(std::string(buffer, sizeof buffer), "helx");
  EXPECT_EQ(ui.consoleDialogs, 2);
  EXPECT_EQ(ConsolePendingText(), "lo");
  EXPECT_EQ(c.getString(buffer, sizeof buffer), -1);  // shown even with pending input; cancelled
  EXPECT_EQ(ui.consoleDialogs, 3);
  EXPECT_EQ(c.getChar(), 'l');
  EXPECT_EQ(c.getChar(), 'o');
  EXPECT_EQ(c.getChar(), -1);  // no input left and the dialog was cancelled
  // Input that runs out before the count ends with a zero.
  ui.consoleInputs.push_back({true, "ok"});
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(c.getString(buffer, sizeof buffer), 0);
  EXPECT_EQ(std::string(buffer, sizeof buffer), std::string("ok\0x", 4));
  EXPECT_EQ(ui.consoleDialogs, 5);
  c.setDisabled(1);
  EXPECT_EQ(c.getChar(), -1);
  EXPECT_EQ(c.putString("x"), -1);
  EXPECT_EQ(ui.consoleDialogs, 5);
  c.setDisabled(0);
  EXPECT_EQ(c.putChar('z'), 0);
  EXPECT_EQ(c.putString("ok"), 0);
  EXPECT_EQ(ui.log.back(), "text: ok");
}

// The pending text is read as the command language reads a character: a
// quote is 34, escapes are decoded, a backslash it refuses gives 255 and
// is consumed alone; text typed for one read serves the next ones.
TEST_F(HostTablesTest, ConsoleReadsDecodeThePendingTextOneCharacterAtATime) {
  const PqdiConsoleCallbacks& c = *tables->console;
  ui.consoleInputs.push_back({true, "\"\\x41\\n\\101B"});
  ui.consoleInputs.push_back({true, "\\"});
  ui.consoleInputs.push_back({true, ""});
  std::vector<int> got;
  for (int i = 0; i < 5; ++i) got.push_back(c.getChar());
  EXPECT_EQ(got, (std::vector<int>{34, 'A', '\n', 'A', 'B'}));
  EXPECT_EQ(ui.consoleDialogs, 1);
  EXPECT_EQ(c.getChar(), 255);
  EXPECT_EQ(ConsolePendingText(), "");
  EXPECT_EQ(c.getChar(), -1);  // an empty entry gives nothing
  EXPECT_EQ(ui.consoleDialogs, 3);
  // Values pending for binary requests are not characters.
  ConsoleInputAppend({"", {0x41}});
  ui.consoleInputs.push_back({true, "z\\x4"});
  char buffer[8];
  EXPECT_EQ(c.getString(buffer, sizeof buffer), 0);
  EXPECT_EQ(std::string(buffer), "z\x04");
  EXPECT_EQ(ConsolePendingValues().size(), 1u);
  EXPECT_EQ(ui.log.back(), "console dialog");
}

// Without a window the input terminal reads a line per request: the text,
// or for a binary request a value list (a line that is none is shown as
// an error and the next line is read); the end of the input cancels.
TEST_F(HostTablesTest, HeadlessConsoleReadsTextOrValueLines) {
  char input[] = "a\\tb\n   \nH'5,H'FFFFFFFF\nlast";
  FILE* in = fmemopen(input, std::strlen(input), "r");
  ASSERT_NE(in, nullptr);
  HeadlessCoreUi headless(nullptr, in);
  ConsoleEntry entry;
  ASSERT_TRUE(headless.consoleInput(false, &entry));
  EXPECT_EQ(entry.ascii, "a\\tb");
  ASSERT_TRUE(headless.consoleInput(true, &entry));
  EXPECT_EQ(entry.values, (std::vector<uint32_t>{5, 0xFFFFFFFF}));
  EXPECT_EQ(dbgGetErrorCount(), 0);  // the refused blank line's error was shown and cleared
  ASSERT_TRUE(headless.consoleInput(false, &entry));
  EXPECT_EQ(entry.ascii, "last");
  EXPECT_FALSE(headless.consoleInput(false, &entry));
  std::fclose(in);
}

TEST_F(HostTablesTest, OutputLinesGoToTheCommandWindowOrTheRoutedOutput) {
  ASSERT_TRUE(cmnmod.open(fakeModule("fake_cmnmod_old")));
  CreateModuleWraps(&cmnmod);
  const PqdiOutputCallbacks& o = *tables->output;
  EXPECT_EQ(o.reserved1, nullptr);
  o.outputLine("first");
  o.outputLineRouted("second");
  EXPECT_EQ(ui.lines, (std::vector<std::string>{"first", "second"}));
  SetOutputRoute(1);
  const std::string longLine(3000, 'q');
  o.outputLineRouted("hello");
  o.outputLineRouted(longLine.c_str());
  EXPECT_EQ(ui.lines.size(), 2u);
  EXPECT_EQ(std::string(moduleFunction<const char* (*)()>(cmnmod, "FakeModuleLog")()),
            "YciCmnDisplayString 0 [hello\n]\nYciCmnDisplayString 0 [" + longLine + "\n]\n");
  ui.mainWindow = false;
  SetOutputRoute(0);
  o.outputLine("nowhere");
  EXPECT_EQ(ui.lines.size(), 2u);
}

TEST_F(HostTablesTest, ErrorBreakAndPortEntriesAnswerAsTheDebuggerDoes) {
  EXPECT_EQ(tables->errors->setError(0x1001), 0);
  EXPECT_EQ(tables->errors->setError(5), -1);
  EXPECT_EQ(tables->errors->getErrorCount(), 2);
  EXPECT_EQ(tables->errors->discardError(77), 0);
  const TargetAddress at{0x40, 0, 0};
  EXPECT_EQ(tables->breaks->isBreakAt(&at), 0);
  EXPECT_EQ(tables->breaks->setTempBreakKind(&at, 4), -1);
  EXPECT_EQ(dbgGetErrorCode(2), PQDI_ERR_BREAK);
  EXPECT_EQ(tables->ports->nextInterrupt(), -1);
  EXPECT_EQ(tables->ports->cyclesToNext(), 0u);
  EXPECT_EQ(tables->ports->advanceTimers(10), 1);
  EXPECT_EQ(tables->ports->ackInterrupt(3), -1);
  EXPECT_EQ(dbgGetErrorCode(3), PQDI_ERR_INTERRUPT_NUMBER);
  EXPECT_EQ(tables->registers->reserved2, nullptr);
  uint32_t pc = 0;
  EXPECT_EQ(tables->registers->readPC(&pc), -1);  // no register model yet
  EXPECT_EQ(tables->symbols->isCapabilitySet(3), 0);
}

}  // namespace

namespace {

// The stop questions of a run that does not end break their line with a
// line feed and a carriage return, in both languages.
TEST(CoreStopTexts, KeepTheirLineBreak) {
  const struct {
    uint32_t language, id;
    const char* text;
  } texts[] = {
      {0x0411, 9098, "MCUが %1モードのため、中断ができません。\n\rリセットを発行しますか。"},
      {0x0411, 9099, "MCUの停止処理中です。: \n\r中断ボタンを押すと、MCUをリセットします。"},
      {0x0409, 9098, "The MCU is in %1 mode and cannot be interrupted.\n\rReset it?"},
      {0x0409, 9099, "Stopping the MCU: \n\rPress the abort button to reset the MCU."},
  };
  for (const auto& t : texts) {
    SetCoreLanguage(t.language);
    EXPECT_EQ(CoreString(t.id), t.text) << t.id;
  }
  SetCoreLanguage(0x0411);
}

}  // namespace
