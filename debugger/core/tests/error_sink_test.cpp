// Error reporting: message lines, the display levels, the output settings
// and the special codes.
#include "core_fixture.h"
#include "kzdbg/core_strings.h"
#include "kzdbg/dispatcher.h"
#include "kzdbg/error_sink.h"

namespace {

int g_endPosted = 0;
int g_batch = 0;

class ErrorSinkTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    SetCoreLanguage(0x0411);
    SetErrorOutputSettings(ErrorOutputSettings{});
    ErrorSinkEnable();
    g_endPosted = 0;
    g_batch = 0;
    ErrorSinkHooksOf() = ErrorSinkHooks{};
    ErrorSinkHooksOf().postEndSession = [] { ++g_endPosted; };
    ErrorSinkHooksOf().batchActive = [] { return g_batch; };
  }
  void TearDown() override {
    ErrorSinkHooksOf() = ErrorSinkHooks{};
    SetErrorOutputSettings(ErrorOutputSettings{});
    ErrorSinkDisable();
    DebDispatcher().abort = 0;
    CoreTest::TearDown();
  }
  std::string line(uint16_t code) {
    ErrorPush(code);
    return FormatErrorMessage(0, nullptr, nullptr, 0);
  }
  void settings(uint32_t gui, uint32_t level) {
    ErrorOutputSettings s;
    s.gui = gui;
    s.level = level;
    SetErrorOutputSettings(s);
  }
};

TEST_F(ErrorSinkTest, MessageLinesWithKindNumberTextAndArgument) {
  EXPECT_EQ(line(1), "*** E4001S: コマンド名に誤りがあります。 ");
  EXPECT_EQ(line(773).rfind("*** E4305S: ポート数が多すぎます。", 0), 0u);
  EXPECT_EQ(line(0x1904).rfind("*** W1904S: ", 0), 0u);
  EXPECT_EQ(line(0x2407).rfind("*** F9407S: ", 0), 0u);
  ErrorPushText(515, "a b.bin");
  EXPECT_EQ(FormatErrorMessage(0, nullptr, nullptr, 0), "*** E4203S: ファイルがオープンできません。 \"a b.bin\"");
  // An address travels as {status, address, 0}; the status word is not shown.
  ErrorPushValue(13, I64Value{0xFFFFFFFFu, 0x1234, 0});
  uint16_t code = 0;
  uint32_t id = 0;
  EXPECT_EQ(FormatErrorMessage(0, &code, &id, 0), "*** E4013S: アドレスの指定に誤りがあります。 H'00001234");
  EXPECT_EQ(code, 13);
  EXPECT_EQ(id, 40013u);
  SetCoreLanguage(0x0409);
  EXPECT_EQ(line(1), "*** E4001S: The command name is wrong. ");
  uint32_t englishId = 0;
  ErrorPush(1);
  FormatErrorMessage(0, nullptr, &englishId, 0);
  EXPECT_EQ(englishId, 50001u);
}

TEST_F(ErrorSinkTest, AMissingEntryOrASkippedWarningGivesAnEmptyLine) {
  EXPECT_EQ(FormatErrorMessage(0, nullptr, nullptr, 0), "");
  ErrorPush(0x1001);
  EXPECT_EQ(FormatErrorMessage(0, nullptr, nullptr, 1), "");
  EXPECT_EQ(dbgGetErrorCount(), 1);  // the warning stays
}

TEST_F(ErrorSinkTest, LevelOneStopsAtAWarningInFront) {
  settings(1, 1);
  ErrorPush(0x1001);
  ErrorPush(5);
  EXPECT_EQ(ErrorsShow(), 0);
  EXPECT_TRUE(ui.lines.empty());
  EXPECT_EQ(dbgGetErrorCount(), 0);
  ErrorPush(5);
  ErrorPush(6);
  ErrorPush(0x1001);
  EXPECT_EQ(ErrorsShow(), 1);
  ASSERT_EQ(ui.lines.size(), 2u);
  EXPECT_EQ(ui.lines[1].rfind("*** E4006S:", 0), 0u);
}

TEST_F(ErrorSinkTest, LevelTwoShowsOnlyTheLastEntry) {
  settings(1, 2);
  ErrorPush(1);
  ErrorPush(2);
  ErrorPush(0x1001);
  ErrorsShow();
  ASSERT_EQ(ui.lines.size(), 1u);
  EXPECT_EQ(ui.lines[0].rfind("*** W1001S:", 0), 0u);
  EXPECT_EQ(dbgGetErrorCount(), 0);
}

TEST_F(ErrorSinkTest, OtherLevelsShowEveryEntryWarningsIncluded) {
  settings(1, 0);
  ErrorPush(0x1001);
  ErrorPush(5);
  EXPECT_EQ(ErrorsShow(), 1);
  EXPECT_EQ(ui.lines.size(), 2u);
}

TEST_F(ErrorSinkTest, ADisabledSinkDiscardsSilently) {
  ErrorSinkDisable();
  ErrorPush(5);
  EXPECT_EQ(ErrorsShow(), 0);
  EXPECT_TRUE(ui.log.empty());
  EXPECT_EQ(dbgGetErrorCount(), 0);
}

TEST_F(ErrorSinkTest, OutputSettingThreeGoesToTheWindowAndABox) {
  settings(3, 0);
  ErrorPush(5);
  EXPECT_EQ(ErrorsShow(), kAnswerOk);
  ASSERT_EQ(ui.log.size(), 2u);
  EXPECT_EQ(ui.log[0].rfind("line: *** E4005S:", 0), 0u);
  EXPECT_EQ(ui.log[1].rfind("box 0 40005: *** E4005S:", 0), 0u);
}

TEST_F(ErrorSinkTest, WhileABatchRunsTheBoxAsksWhetherToAbort) {
  ErrorOutputSettings s;
  s.batch = 2;
  SetErrorOutputSettings(s);
  g_batch = 1;
  ui.boxAnswers = {kAnswerYes};
  ErrorPush(5);
  EXPECT_EQ(GetErrorOutputMode(), 2u);
  EXPECT_EQ(ErrorsShow(), kAnswerYes);
  ASSERT_EQ(ui.log.size(), 1u);
  EXPECT_EQ(ui.log[0].rfind("box 4 40005: *** E4005S:", 0), 0u);
  EXPECT_NE(ui.log[0].find("中断しますか？"), std::string::npos);
  EXPECT_EQ(DebDispatcher().abort, 1);
}

TEST_F(ErrorSinkTest, SpecialCodes) {
  settings(1, 0);
  ui.boxAnswers = {kAnswerCancel};
  ErrorPush(0x1904);
  EXPECT_EQ(ErrorsShow(), kAnswerCancel);  // the setup update asks OK or Cancel
  EXPECT_EQ(ui.log.back().rfind("box 1 ", 0), 0u);

  settings(3, 0);
  ui.boxAnswers = {kAnswerYes};
  ErrorPush(0x2405);
  EXPECT_EQ(ErrorsShow(), 0);  // the bus error's answer changes nothing
  EXPECT_EQ(ui.log.back().rfind("box 4 ", 0), 0u);

  ErrorPush(0x2407);
  ErrorPush(5);
  EXPECT_EQ(ErrorsShow(), 0);
  EXPECT_EQ(ui.log.back().rfind("box 0 0: *** F9407S:", 0), 0u);
  EXPECT_EQ(g_endPosted, 1);
  EXPECT_EQ(ErrorSink().enabled, 0);  // what follows is discarded
  EXPECT_EQ(dbgGetErrorCount(), 0);
}

}  // namespace
