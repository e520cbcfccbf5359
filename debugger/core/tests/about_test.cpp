// The About lines: the header's version forms, the line lists by debug
// type, the connection line by kind and the lines whose value is missing.
#include <cstring>

#include "core_fixture.h"
#include "kzdbg/about.h"
#include "kzdbg/core_strings.h"

namespace {

class AboutTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    SetCoreLanguage(9);
  }
};

TEST_F(AboutTest, HeaderVersionForms) {
  EXPECT_EQ(AboutVersionText("6, 2, 5, 0"), "V06L02R05");
  EXPECT_EQ(AboutVersionText("6, 2, 5, 1"), "V06L02");
  AboutSource s;
  s.productVersion = "1, 6, 0, 0";
  EXPECT_EQ(AboutLine(s, -1), "KZ Family Veltrix Dadurizev V01L06R00");
  char small[8];
  GetAboutMsg(s, -1, small, sizeof small);
  EXPECT_STREQ(small, "KZ Fami");
}

TEST_F(AboutTest, LineCountsByDebugType) {
  AboutSource s;
  s.debugType = 0;
  EXPECT_EQ(GetAboutMsgCount(s), 0);  // outside a session
  s.sessionStarted = 1;
  const struct {
    int32_t type;
    int count;
  } cases[] = {{0, 10}, {1, 4}, {2, 7}, {-1, 0}, {3, 0}};
  for (const auto& c : cases) {
    s.debugType = c.type;
    EXPECT_EQ(GetAboutMsgCount(s), c.count) << c.type;
  }
}

TEST_F(AboutTest, SimulatorLines) {
  AboutSource s;
  s.sessionStarted = 1;
  s.debugType = 1;
  s.mcuName = "QC44010";
  s.targetLibrary = "/opt/kv/bin/simlink.so";
  EXPECT_EQ(AboutLine(s, 0), "Debugger type        = Simulator Debugger");
  EXPECT_EQ(AboutLine(s, 1), "MCU type             = QC44010");
  EXPECT_EQ(AboutLine(s, 2), "VCpu dll name        = /opt/kv/bin/simlink.so");
  EXPECT_EQ(AboutLine(s, 3), "");  // no kernel in the program
  s.readKernelVersion = [](uint32_t* w) { return *w = 0x01020300, 0; };
  EXPECT_EQ(AboutLine(s, 3), "KERNIVA version       = V01L02R03");
  EXPECT_EQ(AboutLine(s, 4), "");
}

TEST_F(AboutTest, EmulatorLinesWithoutTheCommonMonitor) {
  AboutSource s;
  s.sessionStarted = 1;
  s.debugType = 0;
  s.monitorId = 0x100;
  s.commKind = 0;
  s.rsPort = "COM1";
  s.rsSpeed = 115200;
  s.dsuVersion = 3;
  s.readMonitorInfo = [](uint8_t* b, uint32_t) {
    b[4] = 2;
    b[5] = 10;
    return 0;
  };
  EXPECT_EQ(AboutLine(s, 3), "DSU type             = DSU3");
  EXPECT_EQ(AboutLine(s, 4), "");  // common version: only monitors 354 and 356
  EXPECT_EQ(AboutLine(s, 5), "Monitor version      = V02L10");
  EXPECT_EQ(AboutLine(s, 6), "MCU frequency        = ");
  EXPECT_EQ(AboutLine(s, 7), "Communication device = RS-232C/COM1");
  EXPECT_EQ(AboutLine(s, 8), "Baud rate            = 115200bps");
  s.commKind = 1;
  s.lanHost = "ice1";
  EXPECT_EQ(AboutLine(s, 8), "Host name            = ice1");
  s.commKind = 2;
  EXPECT_EQ(AboutLine(s, 8), "");  // no USB device name
  s.monitorId = 356;
  s.readMcuFrequency = [](uint32_t* k) { return *k = 33333, 0; };
  EXPECT_EQ(AboutLine(s, 6), "MCU frequency        = 33.333 MHz");
}

}  // namespace
