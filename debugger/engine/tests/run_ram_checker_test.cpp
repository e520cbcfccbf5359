// The RAM checker: who may use it, the channel checks, the switch over USB
// only, the kept texts, the sample unpacking and the CSV lines of a fixed
// sample block in both byte orders.
#include <string>
#include <vector>

#include "run/ram_checker.h"
#include "run_fixture.h"

namespace {

// Sets up a fake target that meets every condition the RAM checker asks for. A test then breaks
// one condition at a time, so a refusal can be traced to that condition.
class RamCheckerTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    fake.debugType = 0;
    fake.monitorId = 356;
    fake.monitorVersion = 3;
    fake.extTrace = 1;
    Select(true);
    dbgClearErrors();
  }
  void TearDown() override {
    ueAllocFeatureList(-1);
    RunTest::TearDown();
  }
  // The monitoring functions of the setup file: real-time memory, RAM
  // checker; over USB when usb is set.
  void Select(bool ramChecker, int comm = 2) {
    static int s_comm;
    s_comm = comm;
    EngineRunHooks hooks{};
    // The hook lambda captures nothing, so the kind goes through a static. Kind 2, the default,
    // stands for USB and 0 for RS.
    hooks.getCommKind = [] { return s_comm; };
    hooks.setMonitoring = [](int on) { g_monitoring.push_back(on); };
    engSetRunHooks(&hooks);
    ueAllocFeatureList(1);
    ueSetFeatureKind(0, 4);
    ueSetFeatureName(0, "1/4/5:RealTimeMemory:,2/7:RAM Checker:");
    // Choices are counted from 0 in the order of the text above: 0 is RealTimeMemory, 1 is RAM
    // Checker.
    ueSelectMonitorChoice(ramChecker ? 1 : 0);
  }
  // Static because the hook cannot reach the fixture object. It outlives a test, so a test that
  // compares it clears it first.
  static std::vector<int> g_monitoring;
};
std::vector<int> RamCheckerTest::g_monitoring;

TEST_F(RamCheckerTest, SupportNeedsUsbMonitor356AndVersion3) {
  EXPECT_EQ(ukIsSupported(), 1);
  EXPECT_EQ(ukIsAvailable(), 1);
  fake.monitorVersion = 2;
  EXPECT_EQ(ukIsSupported(), 0);
  fake.monitorVersion = 3;
  fake.monitorId = 354;
  EXPECT_EQ(ukIsSupported(), 0);
  fake.monitorId = 356;
  // Id and version are right again here, so the 0 below comes from the channel count alone.
  fake.ramChannels = 0;
  EXPECT_EQ(ukIsAvailable(), 0);
  fake.ramChannels = 4;
  // Another monitoring function selected: every target setter gives 288.
  Select(false);
  dbgClearErrors();
  EXPECT_EQ(ukIsAvailable(), 0);
  EXPECT_EQ(ukGetMaxChannel(), 0);
  const TargetAddress a{0x1000, 0, 0};
  EXPECT_EQ(ukSetAddress(0, &a, UK_WORD, 3), -1);
  EXPECT_EQ(ukEnable(1), -1);
  EXPECT_EQ(ukSetSampling(1), -1);
  // Three entries for three setters: the two queries above answer 0 without recording an error.
  EXPECT_EQ(Errors(), (std::vector<uint16_t>{288, 288, 288}));
  EXPECT_TRUE(fake.Calls("PqdiRamChk").empty());
}

TEST_F(RamCheckerTest, ChannelRangesAndSizes) {
  struct Case {
    uint32_t address, size;
    int result;
  };
  // The last byte must still lie in the 32-bit space. A word at 0xFFFFFFFC ends at 0xFFFFFFFF and
  // is taken; at 0xFFFFFFFE it would end at 0x100000001 and is refused. Size 3 is refused at any
  // address.
  const Case cases[] = {
      {0xFFFFFFFE, UK_WORD, -1}, {0xFFFFFFFC, UK_WORD, 0}, {0xFFFFFFFF, UK_HALFWORD, -1},
      {0xFFFFFFFE, UK_HALFWORD, 0}, {0xFFFFFFFF, UK_BYTE, 0}, {0x1000, 3, -1},
  };
  for (const Case& c : cases) {
    dbgClearErrors();
    const TargetAddress a{c.address, 0, 0};
    EXPECT_EQ(ukSetAddress(1, &a, c.size, 3), c.result) << std::hex << c.address << " " << c.size;
    EXPECT_EQ(Errors(), c.result ? std::vector<uint16_t>{6} : std::vector<uint16_t>{}) << std::hex << c.address;
  }
  TargetAddress got{};
  uint32_t size = 9, mode = 9;
  ASSERT_EQ(ukGetAddress(1, &got, &size, &mode), 0);
  // The last case, size 3 at 0x1000, was refused and left the channel alone, so it still holds the
  // byte at 0xFFFFFFFF set just before.
  EXPECT_EQ(got.offset, 0xFFFFFFFFu);
  EXPECT_EQ(size, uint32_t(UK_BYTE));
  const TargetAddress b{0x2000, 0, 0};
  ASSERT_EQ(ukSetChannel(2, &b, UK_HALFWORD), 0);
  ASSERT_EQ(ukGetAddress(2, &got, &size, &mode), 0);
  // ukSetChannel takes no mode; the channel reads back with mode 3.
  EXPECT_EQ(mode, 3u);
  EXPECT_EQ(ukCancelAddress(2), 0);
  EXPECT_NE(ukGetAddress(2, &got, &size, &mode), 0);
}

TEST_F(RamCheckerTest, SwitchingOnNeedsUsb) {
  g_monitoring.clear();
  ASSERT_EQ(ukEnable(1), 0);
  EXPECT_EQ(ukIsEnabled(), 1);
  EXPECT_EQ(fake.ramEnabled, 1u);
  ASSERT_EQ(ukEnable(0), 0);
  EXPECT_EQ(g_monitoring, (std::vector<int>{1, 0}));
  // Over RS the RAM checker can be selected (the switch fails with 300)
  // but never switched on.
  Select(true, 0);
  dbgClearErrors();
  // The successful ukEnable(1) above logged its own call, which would defeat the check for an
  // empty list below.
  fake.ClearLog();
  EXPECT_EQ(ukEnable(1), -1);
  EXPECT_EQ(Errors(), std::vector<uint16_t>{300});
  EXPECT_EQ(ukIsEnabled(), 0);
  EXPECT_TRUE(fake.Calls("PqdiRamChkEnable").empty());
}

TEST_F(RamCheckerTest, ResetAndKeptSettings) {
  ukSetLogFile("run.CSV");
  ASSERT_EQ(ukSetLogFormat(1), 0);
  EXPECT_EQ(ukSetLogFormat(2), -1);
  ukSetMonitorInterval(7);
  fake.ClearLog();
  ASSERT_EQ(ukReset(), 0);
  EXPECT_STREQ(ukGetLogFile(), "");
  EXPECT_EQ(ukGetLogFormat(), 0u);
  EXPECT_EQ(ukGetMonitorInterval(), 100u);
  EXPECT_EQ(ukGetInterval(), kUkSamplingInterval);
  // The whole log is compared, so an added call or another order in ukReset fails here.
  EXPECT_EQ(fake.log, (std::vector<std::string>{"PqdiRamChkInitialize", "PqdiRamChkDisable",
                                                "PqdiRamChkSetInterval 39998"}));
  EXPECT_EQ(ukSetSampling(2), -1);
  struct Bits {
    const char* in;
    const char* kept;
  };
  // One character is padded to two with a leading zero, and longer text is cut to its first two,
  // so "AB7" gives "AB". Empty and null text leave "01" readable.
  for (const Bits& b : {Bits{"1", "01"}, Bits{"", "01"}, Bits{nullptr, "01"}, Bits{"10", "10"}, Bits{"AB7", "AB"}}) {
    ukSetBitMode(b.in);
    EXPECT_STREQ(ukGetBitMode(), b.kept) << (b.in ? b.in : "null");
  }
  ukClearChanged();
  ukSetSaveMode(1);
  EXPECT_EQ(ukIsChanged(), 1);
}

TEST(RamCheckerLines, UnpackedSamples) {
  const uint8_t sample[4] = {0x11, 0x22, 0x33, 0x44};
  struct Case {
    uint32_t flags, size;
    std::vector<uint8_t> want;
  };
  // A byte is picked by the low two bits of the flags: 6 & 3 is 2, giving 0x33. A halfword uses
  // bit 1 alone, so flags 1 still starts at byte 0. A word ignores them.
  const Case cases[] = {{0, UK_BYTE, {0x11}},          {3, UK_BYTE, {0x44}},       {6, UK_BYTE, {0x33}},
                        {0, UK_HALFWORD, {0x11, 0x22}}, {2, UK_HALFWORD, {0x33, 0x44}},
                        {1, UK_HALFWORD, {0x11, 0x22}}, {3, UK_WORD, {0x11, 0x22, 0x33, 0x44}}};
  for (const Case& c : cases) {
    uint8_t out[4] = {};
    ukUnpackSample(out, sample, c.flags, c.size);
    EXPECT_EQ(std::vector<uint8_t>(out, out + c.want.size()), c.want) << c.flags << " " << c.size;
  }
}

// A fixed 192-byte block: byte k holds k; the header mask 0x0005.
class RamCheckerCsv : public RunTest {};

TEST_F(RamCheckerCsv, LinesInBothByteOrders) {
  uint8_t block[kUkSampleBytes];
  for (uint32_t k = 0; k < kUkSampleBytes; ++k) block[k] = uint8_t(k);
  const uint8_t bigHeader[4] = {0x00, 0x05, 0xAB, 0xCD}, littleHeader[4] = {0x05, 0x00, 0xCD, 0xAB};
  char line[64];
  fake.bigEndian = 1;
  ukFormatSampleCsv(3, bigHeader, block, 0x1234, 2, line);
  // Each value shows its own offset in the block. Entry 2 takes halfwords at 0x00, 0x20, 0x80 and
  // 0xA0 plus 4, and a word at 0x40 plus 8. The leading 01 is bit 2 of the mask 0x0005; entry 1
  // below finds its bit clear and gives 00.
  EXPECT_STREQ(line, "01,ABCD,1234,03,0405,2425,48494A4B,8485,A4A5");
  ukFormatSampleCsv(3, bigHeader, block, 0x1234, 1, line);
  EXPECT_STREQ(line, "00,ABCD,1234,03,0203,2223,44454647,8283,A2A3");
  ukFormatChannelCsv(15, block, 15, line);
  EXPECT_STREQ(line, "0F,1E1F,3E3F,7C7D7E7F,9E9F,BEBF");
  fake.bigEndian = 0;
  // The header bytes are swapped along with the byte order, so mask and ABCD come out as before,
  // while the unchanged block now reads reversed within each field: 04 05 becomes 0504.
  ukFormatSampleCsv(3, littleHeader, block, 0x1234, 2, line);
  EXPECT_STREQ(line, "01,ABCD,1234,03,0504,2524,4B4A4948,8584,A5A4");
  ukFormatChannelCsv(15, block, 15, line);
  EXPECT_STREQ(line, "0F,1F1E,3F3E,7F7E7D7C,9F9E,BFBE");
}

}  // namespace
