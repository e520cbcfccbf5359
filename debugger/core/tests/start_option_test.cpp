// Start-up options and files.
#include "cmdlang_fakes.h"
#include "core_fixture.h"
#include "kzdbg/host_tables.h"
#include "kzdbg/start_option.h"

namespace {

// Feeds option texts to a CStartOption and checks the values, error codes and start files that
// come out. The hooks of the start-file test run nothing: they append what they were asked to do
// to this list, which shows both the calls and their order. It outlives a single test, so SetUp
// empties it.
std::vector<std::string> g_ran;

class StartOptionTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    cmdSetEvaluator(&engine);
    options.Reset();
    options.ClearStartFiles();
    g_ran.clear();
  }
  void TearDown() override {
    cmdSetEvaluator(nullptr);
    SetOutputRoute(0);
    StartOptionHooksOf() = StartOptionHooks{};
    CoreTest::TearDown();
  }
  FakeEngine engine;
  CStartOption options;
};

TEST_F(StartOptionTest, TokensSplitAtBlanksAndQuotesKeepThem) {
  // Quotes group only where they open a token: x"y keeps its quote as a plain character, while
  // "tail, never closed, runs to the end of the text.
  StartTokenizer t("  -@OM \"my file.sup\"  x\"y  \"tail");
  EXPECT_EQ(t.Next(), "-@OM");
  EXPECT_EQ(t.Next(), "my file.sup");
  EXPECT_EQ(t.Next(), "x\"y");
  EXPECT_EQ(t.Next(), "tail");
  EXPECT_EQ(t.Next(), "");
}

TEST_F(StartOptionTest, CpuCheckTheLaterWins) {
  EXPECT_EQ(options.GetCpuCheck(), 1);
  EXPECT_EQ(options.LoadText("-@CHECKCPU -@XCHECKCPU"), 0);
  EXPECT_EQ(options.GetCpuCheck(), 0);
  EXPECT_EQ(options.LoadText("/@XCHECKCPU /@CHECKCPU"), 0);
  EXPECT_EQ(options.GetCpuCheck(), 1);
}

TEST_F(StartOptionTest, FilesSortByKindAndCFilesAreRefused) {
  EXPECT_EQ(options.LoadText("a.sup \"b c.SUP\" one.prc two.PRC prog.hex"), 0);
  int given = 0;
  EXPECT_EQ(options.KindCount(kFileSetup), 2u);
  EXPECT_EQ(options.KindCount(kFileHex), 1u);
  EXPECT_EQ(options.LoadText("main.c"), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 2);
  EXPECT_STREQ(dbgGetErrorEntry(0)->text, "main.c");
  dbgClearErrors();

  StartOptionHooks& h = StartOptionHooksOf();
  h.sessionStarted = [] { return g_ran.empty() ? 0 : 1; };
  h.startDebugSession = [](const char* f) { return g_ran.push_back("session " + std::string(f)), 0; };
  h.runProcedureFile = [](const char* f) { return g_ran.push_back("run " + std::string(f)), 0; };
  EXPECT_EQ(options.ProcessStartFiles(&given, 0), 0);
  EXPECT_EQ(given, 1);
  // Both setup files were counted, but only the later one starts the session. The procedures
  // follow in the order given, after the session.
  EXPECT_EQ(g_ran, (std::vector<std::string>{"session b c.SUP", "run one.prc", "run two.PRC"}));
  EXPECT_EQ(options.HasStartFiles(), 0);
}

TEST_F(StartOptionTest, OptionValues) {
  EXPECT_EQ(options.LoadText("-@UVOLT=abc -@LVOLT=2.5 -@ROMS=1FFFF"), 0);
  double v = 0;
  // The text abc is no number, yet LoadText returned 0: the option just stays unset.
  EXPECT_EQ(options.GetUpperVoltage(&v), 0);  // unset, silently
  EXPECT_EQ(dbgGetErrorCount(), 0);
  EXPECT_EQ(options.GetLowerVoltage(&v), 1);
  EXPECT_DOUBLE_EQ(v, 2.5);
  uint32_t rom = 0;
  EXPECT_EQ(options.GetRomSize(&rom), 1);
  // The size is read as hexadecimal, and 1FFFF comes back as FFFF, so the result stays within 16
  // bits.
  EXPECT_EQ(rom, 0xFFFFu);

  EXPECT_EQ(options.LoadText("-@reset 400000=12"), 0);
  I64Value address{};
  uint32_t value = 0;
  ASSERT_EQ(options.GetResetAfter(&address, &value), 1);
  EXPECT_EQ(address.low, 0x400000u);
  // The value is hexadecimal like the address: 12 means 18 in decimal.
  EXPECT_EQ(value, 0x12u);
  EXPECT_EQ(options.LoadText("-@reset =5"), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 6);
  dbgClearErrors();

  EXPECT_EQ(options.LoadText("-@OM -@P1"), 0);
  EXPECT_EQ(GetOutputRoute(), 1);
  EXPECT_EQ(options.MonitorOption(), 1);
  EXPECT_EQ(options.MonitorProtocol(), 1);
}

TEST_F(StartOptionTest, OnlyExactOptionNamesSelect) {
  // Each of these is only the beginning of a known option or the bare prefix. They are passed over
  // without an error, and the defaults checked below stay; a match on XCHECK would have turned the
  // CPU check to 0.
  EXPECT_EQ(options.LoadText("-@ -@R -@XCHECK"), 0);
  EXPECT_EQ(options.MonitorProtocol(), -1);
  EXPECT_EQ(options.GetCpuCheck(), 1);
}

TEST_F(StartOptionTest, TheMonitorProtocolReachesTheBackEndOnceBound) {
  EXPECT_EQ(options.LoadText("-@P0"), 0);
  options.ApplyToBackEnd();  // nothing bound: nothing happens
  kzsys::ModuleHandle m;
  ASSERT_TRUE(m.open(toolRoot() + "bin/simlink.so"));
  CreatePqdiWrap(m);
  // The protocol kept from LoadText is sent only now, so the same call that did nothing before the
  // binding pushes an error.
  options.ApplyToBackEnd();
  EXPECT_EQ(dbgGetErrorCode(0), 1);  // the simulator does not support it
  DestroyPqdiWrap();
}

}  // namespace
