// Short commands and the link-mode negotiation, over the debug device with
// a scripted emulator behind it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "kzcomm/device.h"
#include "kzcomm/framing.h"
#include "kzcomm/short_commands.h"
#include "kzcomm/trans.h"
#include "pqdi_fake_host.h"
#include "pqdi_frame.h"

namespace {

using namespace kzcomm;
using Bytes = std::vector<uint8_t>;

// Answers each request frame (DLE or length-prefixed) in its own form with
// what `answer` gives, and keeps the requests.
class ScriptedEmulator : public DebugSimulator {
 public:
  std::function<Bytes(const Bytes&)> answer = [](const Bytes&) { return Bytes{0x00}; };
  std::vector<Bytes> requests;
  std::vector<bool> lengthPrefixed;

  int Simulate(const uint8_t* frame, int32_t length, uint8_t* reply, int32_t capacity, int32_t& replyLength) override {
    const bool dle = length >= 2 && frame[0] == kDLE && frame[1] == kSTX;
    // Collapsed DLE frame: 10 02 id seq payload 10 03 checksum.
    const Bytes request = dle ? Bytes(frame + 4, frame + length - 3) : Bytes(frame + 4, frame + length);
    requests.push_back(request);
    lengthPrefixed.push_back(!dle);
    const Bytes a = answer(request);
    replyLength = static_cast<int32_t>(
        EncodeFrame(dle ? 0 : 1, true, frame[2], frame[3], a.data(), a.size(), reply, static_cast<size_t>(capacity)));
    return 0;
  }
};

struct ShortCommands : ::testing::Test {
  kzframe::testing::FakeHost host;
  ScriptedEmulator emulator;
  void SetUp() override {
    kzframe::InstallHostTables(host.Tables());
    DeviceContext c;
    c.simulator = &emulator;
    SetDeviceContext(c);
    ResetLinkMode();
    TransSetLinkFormat(0);
    TransSetLinkProtocol(0);
    ASSERT_EQ(TransOpenLAN("$$debug"), 0);
  }
  void TearDown() override {
    TransCloseDevice();
    SetDeviceContext(DeviceContext{});
    ResetLinkMode();
    TransSetLinkFormat(0);
    TransSetLinkProtocol(0);
    kzframe::ResetFrame();
  }
  // The query answers b and c in byte 1 and the byte that b names.
  void Capabilities(uint8_t b, uint8_t c) {
    emulator.answer = [b, c](const Bytes& r) {
      if (!r.empty() && r[0] == 0xF9) return Bytes{0x00, b, c, c, c};
      return Bytes{0x00};
    };
  }
};

TEST_F(ShortCommands, SendTheCodesBytes) {
  struct Case {
    uint32_t code;
    int32_t a1, a2;
    Bytes sent;
  } cases[] = {{0x0243, 0, -1, {0x43, 0x00}},
               {0x0201, 0, -1, {0x01, 0x00}},
               {0x0342, 7, 9, {0x42, 0x07, 0x09}},
               {0x01F1, 0, -1, {0xF1}}};
  for (const Case& c : cases) {
    emulator.requests.clear();
    EXPECT_EQ(IceSendShort(c.code, c.a1, c.a2), 0);
    EXPECT_EQ(emulator.requests, std::vector<Bytes>{c.sent}) << c.code;
  }
  emulator.requests.clear();
  EXPECT_EQ(IceSendCode(0x0244, 5), 0);
  EXPECT_EQ(IceSendCode(0x0145, -1), 0);
  EXPECT_EQ(emulator.requests, (std::vector<Bytes>{{0x44, 0x05}, {0x45}}));
  // An error reply is a failure (its decoding is the back-end's).
  emulator.answer = [](const Bytes&) { return Bytes{0x01, 0x42, 0, 0, 0, 0, 0, 0}; };
  EXPECT_EQ(IceSendShort(0x0243, 0, -1), -1);
  TransCloseDevice();
  EXPECT_EQ(IceSendShort(0x0243, 0, -1), -1);
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{9223});
}

TEST_F(ShortCommands, LinkModeNegotiation) {
  struct Case {
    const char* what;
    uint8_t b, c;
    bool protocol;
    int32_t value;
    std::vector<Bytes> sent;
    int32_t format, linkProtocol;
  } cases[] = {
      {"format 1 offered", 0x10, 0x02, false, 1, {{0xF9, 0x00}, {0xF8, 0x00, 0x42, 0x01}}, 1, 0},
      {"format 1 not offered", 0x10, 0x00, false, 1, {{0xF9, 0x00}}, 0, 0},
      {"format 2 without a capability test", 0x10, 0x00, false, 2, {{0xF9, 0x00}, {0xF8, 0x00, 0x42, 0x01}}, 2, 0},
      {"capability byte named by bit 5", 0x20, 0x02, false, 1, {{0xF9, 0x00}, {0xF8, 0x00, 0x42, 0x02}}, 1, 0},
      {"protocol 1 offered", 0x10, 0xC0, true, 1, {{0xF9, 0x00}, {0xF8, 0x00, 0x81, 0x01}}, 0, 1},
      {"protocol 1 not offered", 0x10, 0x02, true, 1, {{0xF9, 0x00}}, 0, 0},
      {"the value already asked for", 0x10, 0x02, false, 0, {{0xF9, 0x00}}, 0, 0},
  };
  for (const Case& c : cases) {
    ResetLinkMode();
    TransSetLinkFormat(0);
    TransSetLinkProtocol(0);
    RegisterLinkModeCodes(0x04F8, 0x02F9);
    Capabilities(c.b, c.c);
    emulator.requests.clear();
    EXPECT_EQ(c.protocol ? SetMonitorProtocol(c.value) : SetMonitorCommFormat(c.value), 0) << c.what;
    EXPECT_EQ(emulator.requests, c.sent) << c.what;
    EXPECT_EQ(TransGetLinkFormat(), c.format) << c.what;
    EXPECT_EQ(TransGetLinkProtocol(), c.linkProtocol) << c.what;
  }
}

TEST_F(ShortCommands, AfterTheSwitchFramesAreLengthPrefixedAndTheQueryIsNotRepeated) {
  RegisterLinkModeCodes(0x04F8, 0x02F9);
  Capabilities(0x10, 0x02);
  ASSERT_EQ(SetMonitorCommFormat(1), 0);
  EXPECT_EQ(IceSendShort(0x0243, 0, -1), 0);
  EXPECT_EQ(emulator.lengthPrefixed, (std::vector<bool>{false, false, true}));
  // Asking again sends nothing: the query was answered, the value is the same.
  emulator.requests.clear();
  EXPECT_EQ(SetMonitorCommFormat(1), 0);
  EXPECT_TRUE(emulator.requests.empty());
  // Registering again asks the emulator again.
  RegisterLinkModeCodes(0x04F8, 0x02F9);
  EXPECT_EQ(SetMonitorCommFormat(1), 0);
  EXPECT_EQ(emulator.requests, (std::vector<Bytes>{{0xF9, 0x00}}));
  const LinkModeState s = GetLinkModeState();
  EXPECT_EQ(s.modeNibble, 1);
  EXPECT_EQ(ModeNibbleBit(0), 1);
  EXPECT_EQ(ModeNibbleBit(1), 0);
}

TEST_F(ShortCommands, AFailedSetPutsTheAskedForValueBack) {
  RegisterLinkModeCodes(0x04F8, 0x02F9);
  emulator.answer = [](const Bytes& r) {
    if (r[0] == 0xF9) return Bytes{0x00, 0x10, 0x02};
    return Bytes{0x01, 0x80, 0, 0, 0, 0, 0, 0};
  };
  EXPECT_EQ(SetMonitorCommFormat(1), -1);
  EXPECT_EQ(GetMonitorCommFormat(), 0);
  EXPECT_EQ(TransGetLinkFormat(), 0);
}

TEST_F(ShortCommands, QueriesWithoutCodesOrCapabilityByte) {
  // No codes registered: nothing is sent and nothing changes.
  EXPECT_EQ(SetMonitorCommFormat(1), 0);
  EXPECT_TRUE(emulator.requests.empty());
  EXPECT_EQ(TransGetLinkFormat(), 0);
  // A reply that names no capability byte leaves the capabilities.
  RegisterLinkModeCodes(0x04F8, 0x02F9);
  emulator.answer = [](const Bytes&) { return Bytes{0x00, 0x80, 0x00, 0x00, 0x00}; };
  EXPECT_EQ(SetMonitorCommFormat(1), 0);
  const LinkModeState s = GetLinkModeState();
  EXPECT_EQ(s.modeNibble, 8);
  EXPECT_EQ(s.formatCapability, 2);
  EXPECT_EQ(TransGetLinkFormat(), 1);
  EXPECT_EQ(ChangeMonitorProtocol(1), 0);
  EXPECT_EQ(GetMonitorProtocol(), 1);
  EXPECT_EQ(TransGetLinkProtocol(), 0);
}

TEST_F(ShortCommands, TheSessionsQueryRunsOncePerProcess) {
  RegisterLinkModeCodes(0x04F8, 0x02F9);
  Capabilities(0x10, 0x02);
  ASSERT_EQ(SetSessionCommFormat(1), 0);
  ASSERT_EQ(SetSessionCommFormat(0), 0);
  RegisterLinkModeCodes(0x04F8, 0x02F9);
  ASSERT_EQ(SetSessionCommFormat(1), 0);
  size_t queries = 0;
  for (const Bytes& r : emulator.requests) queries += r[0] == 0xF9;
  EXPECT_EQ(queries, 1u);
}

// A request repeated with its sequence byte is answered with the last reply
// again, without asking the simulator a second time.
TEST_F(ShortCommands, TheDebugDeviceRepeatsItsLastReplyForARepeatedRequest) {
  int simulated = 0;
  emulator.answer = [&](const Bytes&) {
    ++simulated;
    return Bytes{0x00};
  };
  // The first answer of each request goes out with a broken checksum.
  struct Breaking : DebugSimulator {
    ScriptedEmulator* inner;
    int Simulate(const uint8_t* f, int32_t n, uint8_t* reply, int32_t cap, int32_t& length) override {
      const int r = inner->Simulate(f, n, reply, cap, length);
      reply[length - 1] ^= 0xFF;
      return r;
    }
  } breaking;
  breaking.inner = &emulator;
  TransCloseDevice();
  DeviceContext c;
  c.simulator = &breaking;
  SetDeviceContext(c);
  ASSERT_EQ(TransOpenLAN("$$debug"), 0);
  auto m = std::make_unique<TransMessage>();
  m->sendLength = 1;
  m->sendBytes[0] = 0x40;
  m->receiveLength = 100;
  EXPECT_EQ(TransExchange(*m), 29);
  EXPECT_EQ(simulated, 1);
  EXPECT_EQ(TransGetSequence(), 1);
  m->receiveLength = 100;
  EXPECT_EQ(TransExchange(*m), 29);
  EXPECT_EQ(simulated, 2);
}

TEST(BlockSizeStore, ZeroKeepsASize) {
  uint32_t s = 0, r = 0;
  SetComNumber(0, 0);
  ReadComNumber(&s, &r);
  SetComNumber(5000, 0);
  uint32_t s2 = 0, r2 = 0;
  ReadComNumber(&s2, &r2);
  EXPECT_EQ(s2, 5000u);
  EXPECT_EQ(r2, r);
  SetComNumber(s, r);
}

}  // namespace
