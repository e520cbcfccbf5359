// The debug device's emulator model through the library's "$$debug" link:
// memory, registers, the status dialog, repeated requests and the dialogs'
// numbers.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kzcomm/debugdev.h"
#include "kzcomm/framing.h"
#include "kzcomm/trans.h"

namespace {

using namespace kzcomm;
using Bytes = std::vector<uint8_t>;

// Answers the status dialog with a stop at a value and counts the questions.
class StopAsker : public CancelAsker {
 public:
  bool AskStatus(StatusAnswer& a) override {
    ++asked;
    a.breakChoice = 1;
    a.value = 0x1234;
    a.checked = {10225, 10204, 10229};
    a.choice1 = 2;
    a.choice2 = 1;
    return true;
  }
  int asked = 0;
};

class DebugDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    DeviceContext c;
    c.simulator = &model;
    SetDeviceContext(c);
    ASSERT_EQ(TransOpenLAN("$$debug"), 0);
  }
  void TearDown() override {
    TransCloseDevice();
    SetDeviceContext(DeviceContext{});
  }
  // The exchange's result and the reply.
  int Exchange(const Bytes& request, Bytes& reply) {
    auto m = std::make_unique<TransMessage>();
    m->sendLength = int32_t(request.size());
    std::copy(request.begin(), request.end(), m->sendBytes);
    m->receiveLength = kMessageBytes;
    const int r = TransExchange(*m);
    reply.assign(m->receiveBytes, m->receiveBytes + (r == 0 ? m->receiveLength : 0));
    return r;
  }
  Bytes Reply(const Bytes& request) {
    Bytes reply;
    EXPECT_EQ(Exchange(request, reply), 0);
    return reply;
  }
  StopAsker asker;
  DebugDeviceModel model{&asker};
};

TEST_F(DebugDevice, RegistersAndMemory) {
  EXPECT_EQ(Reply({0x10, 3, 0x12, 0x34, 0x56, 0x78}), Bytes{0x00});
  EXPECT_EQ(Reply({0x11, 3}), (Bytes{0x00, 0x12, 0x34, 0x56, 0x78}));
  Bytes reply;
  EXPECT_EQ(Exchange({0x11, 24}, reply), 1);
  // No areas before 0x00: everything reads 0xFF.
  EXPECT_EQ(Reply({'1', 0, 0, 0x38, 0, 0, 0, 2}), (Bytes{0x00, 0x00, 0x02, 0xFF, 0xFF}));
  EXPECT_EQ(Reply({0x00}), (Bytes{0x00, 0x99, 0x00, 0x42, 0x02, 0x02, 0x04}));
  // A strict write of four bytes at 0x3FFE: two land, then the error.
  EXPECT_EQ(Exchange({'0', 0, 0, 0x3F, 0xFE, 0, 0, 4, 1, 2, 3, 4}, reply), 1);
  EXPECT_EQ(Reply({'1', 0, 0, 0x3F, 0xFE, 0, 0, 4}), (Bytes{0x00, 0x00, 0x04, 1, 2, 0xFF, 0xFF}));
  // Not strict: the unmapped bytes are skipped and the count says so.
  EXPECT_EQ(Reply({0x04, 0}), Bytes{0x00});
  EXPECT_EQ(Reply({'0', 0, 0, 0x3F, 0xFE, 0, 0, 4, 5, 6, 7, 8}), (Bytes{0x00, 0x00, 0x02, 0x00}));
  // Halfword units: the count is in units.
  EXPECT_EQ(Reply({'1', 0, 0x30, 0x00, 0x00, 1, 0, 1}), (Bytes{0x00, 0x00, 0x01, 0x00, 0x00}));
  EXPECT_EQ(Exchange({0x99}, reply), 1);
}

TEST_F(DebugDevice, StatusAsksOnlyAfterAStop) {
  EXPECT_EQ(Reply({'A', 0}), Bytes{0x00});
  Bytes fallback{0x00, 0x80, 0x00, 0x00, 0x01};
  fallback.resize(18, 0);
  EXPECT_EQ(Reply({'@', 0}), fallback);
  EXPECT_EQ(asker.asked, 0);
  EXPECT_EQ(Reply({'C', 0}), Bytes{0x00});
  Bytes stop(18, 0);
  stop[1] = 0x80;
  stop[3] = 0x80;
  stop[4] = 0x01;
  stop[7] = 0x01;
  stop[13] = 3 + (1 << 4);
  stop[16] = 0x12;
  stop[17] = 0x34;
  EXPECT_EQ(Reply({'@', 0}), stop);
  EXPECT_EQ(asker.asked, 1);
  // The stop choice cleared the stopped flag: the next status does not ask.
  Reply({'@', 0});
  EXPECT_EQ(asker.asked, 1);
}

TEST_F(DebugDevice, HeadlessDialogsCancel) {
  model.SetAsker(nullptr);
  EXPECT_EQ(Reply({'s', 0}), Bytes(10, 0));
  EXPECT_EQ(Reply({'v', 0}), (Bytes{0, 0, 0}));
  Bytes entries{0x00};
  for (int i = 0; i < 2; ++i) {
    entries.push_back(0x01);
    entries.resize(entries.size() + 12, 0);
  }
  EXPECT_EQ(Reply({'u', 0, 0, 0, 0, 0, 2}), entries);
  EXPECT_EQ(Reply({'b', 0}), Bytes(13, 0));
}

TEST(DebugDeviceModel, ARepeatedSequenceByteGetsTheSameReply) {
  DebugDeviceModel model;
  DeviceContext c;
  c.simulator = &model;
  SetDeviceContext(c);
  std::unique_ptr<CTransDev> dev = MakeDevice(kDeviceDBG);
  ASSERT_EQ(dev->Open(TransOpenParams{}), 0);
  auto ask = [&](uint8_t seq) {
    const uint8_t payload[] = {0x05};
    uint8_t frame[32];
    const size_t n = EncodeDleFrame(0, seq, payload, 1, frame, sizeof frame);
    EXPECT_EQ(dev->Write(frame, int32_t(n)), 0);
    Bytes out;
    uint8_t b = 0;
    while (dev->Read(&b, kReadStream) == 0) out.push_back(b);
    return out;
  };
  // 0x05 answers the command counter and sets it to 0xFF: simulated again,
  // the answer would change.
  const Bytes first = ask(7);
  EXPECT_EQ(ask(7), first);
  EXPECT_NE(ask(8), first);
  dev->Close();
  SetDeviceContext(DeviceContext{});
}

TEST(DialogNumbers, EveryRadixPrefix) {
  const struct {
    const char* text;
    bool ok;
    uint64_t value;
  } cases[] = {
      {"D'100", true, 100}, {"0n100", true, 100}, {"Q'17", true, 15},  {"B'101", true, 5},
      {"H'ff", true, 255},  {"0xFF", true, 255},  {"  1A  ", true, 26}, {"d'12", true, 12},
      {"Q'8", false, 0},    {"B'2", false, 0},    {"", false, 0},      {"D'", false, 0},
      {"100", false, 0},  // above the largest of 255
  };
  for (const auto& c : cases) {
    uint64_t v = 0;
    EXPECT_EQ(ParseDialogNumber(c.text, 255, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

}  // namespace
