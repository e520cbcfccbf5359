// The link layer over a device of bytes: frames as they go out, replies as
// they are found, checked and unpacked, and the exchange's repeats.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kzcomm/byte_device.h"
#include "kzcomm/framing.h"

namespace {

using kzcomm::LinkLayer;
using kzcomm::TransMessage;
using kzcomm::testing::ByteDevice;
using Bytes = std::vector<uint8_t>;

Bytes Encode(int format, bool binary, uint8_t id, uint8_t seq, const Bytes& payload) {
  Bytes out(kzcomm::kFrameBufferBytes);
  out.resize(kzcomm::EncodeFrame(format, binary, id, seq, payload.data(), payload.size(), out.data(), out.size()));
  return out;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(Frames, AsTheyGoOut) {
  struct Case {
    const char* what;
    int format;
    bool binary;
    uint8_t id, seq;
    Bytes payload, frame;
  } cases[] = {
      {"binary DLE", 0, true, 0, 0, {0x41}, {0x10, 0x02, 0x00, 0x00, 0x41, 0x10, 0x03, 0xBE}},
      {"DLE doubled in id, sequence and payload, counted once", 0, true, 0x10, 0x10, {0x10},
       {0x10, 0x02, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x03, 0xCF}},
      {"runs between DLE bytes, two together and one last", 0, true, 0, 0, {0x41, 0x10, 0x10, 0x42, 0x10},
       {0x10, 0x02, 0x00, 0x00, 0x41, 0x10, 0x10, 0x10, 0x10, 0x42, 0x10, 0x10, 0x10, 0x03, 0x4C}},
      // id 0, seq 0, payload 0xEF: the sum 0xEF, its complement 0x10 goes once.
      {"checksum 0x10 sent once", 0, true, 0, 0, {0xEF}, {0x10, 0x02, 0x00, 0x00, 0xEF, 0x10, 0x03, 0x10}},
      // 0x80 + 0x90 + 0xFF + 0xFF = 0x30E: the low byte 0x0E, its complement 0xF1.
      {"a sum past 0xFF keeps its low byte", 0, true, 0x80, 0x90, {0xFF, 0xFF},
       {0x10, 0x02, 0x80, 0x90, 0xFF, 0xFF, 0x10, 0x03, 0xF1}},
      {"text", 0, false, 0, 0, {0x41}, Join({{0x10, 0x02}, Text("000041"), {0x10, 0x17}, Text("DA")})},
      {"text in format 1 too", 1, false, 0, 0, {0x41}, Join({{0x10, 0x02}, Text("000041"), {0x10, 0x17}, Text("DA")})},
      {"length-prefixed", 1, true, 0, 5, {0x10, 0x02}, {0x00, 0x06, 0x00, 0x05, 0x10, 0x02}},
      {"plain text", 2, true, 0, 9, {0x41, 0x42}, {0x41, 0x42}},
  };
  for (const Case& c : cases) EXPECT_EQ(Encode(c.format, c.binary, c.id, c.seq, c.payload), c.frame) << c.what;
  // Long payloads are summed sixteen bytes at a time: every length from 0
  // to 70 (whole blocks and every tail) of high bytes, and a 1,000-byte
  // block, carry the complement of the plain byte sum.
  for (size_t n : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 47u, 64u, 70u, 1000u}) {
    Bytes payload(n);
    uint8_t sum = 0x12 + 0x34;
    for (size_t i = 0; i < n; ++i) sum = uint8_t(sum + (payload[i] = uint8_t(0xFF - i * 7 % 0xEF)));
    const Bytes frame = Encode(0, true, 0x12, 0x34, payload);
    ASSERT_GE(frame.size(), 3u);
    EXPECT_EQ(frame.back(), uint8_t(~sum)) << n;
  }
  uint8_t ack[16];
  const size_t n = kzcomm::EncodeAck(0, 3, ack, sizeof ack);
  EXPECT_EQ(Bytes(ack, ack + n), (Bytes{0x10, 0x02, 0x00, 0x03, 0x00, 0x10, 0x03, 0xFC}));
}

// A payload with DLE bytes where the sixteen-byte blocks begin and end,
// inside them and in the tail: the frame built with room to spare (the
// one-pass builder) is the frame built at its exact length (byte by byte),
// a byte less does not fit, and the receiver gives the payload back.
TEST(Frames, DleBytesAnywhereInTheBlocks) {
  auto payloadOf = [](size_t n, std::initializer_list<size_t> dles, uint8_t fill) {
    Bytes p(n);
    for (size_t i = 0; i < n; ++i) p[i] = uint8_t(fill + i * 13);
    for (size_t i = 0; i < n; ++i)
      if (p[i] == 0x10) p[i] = 0x11;
    for (size_t d : dles) p[d] = 0x10;
    return p;
  };
  struct Case {
    const char* what;
    Bytes payload;
  } cases[] = {
      {"none in 480 bytes", payloadOf(480, {}, 0x20)},
      {"first and last of a block", payloadOf(48, {0, 15, 16, 31}, 0x20)},
      {"one inside the second block", payloadOf(40, {21}, 0x30)},
      {"in the tail only", payloadOf(37, {33, 36}, 0x40)},
      {"every byte", Bytes(35, 0x10)},
      {"a block of them between plain ones", payloadOf(64, {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31}, 0x50)},
      {"short, no block", payloadOf(5, {2}, 0x60)},
  };
  for (const Case& c : cases) {
    const Bytes roomy = Encode(0, true, 0x10, 0x7F, c.payload);
    ASSERT_FALSE(roomy.empty()) << c.what;
    Bytes exact(roomy.size());
    EXPECT_EQ(kzcomm::EncodeDleFrame(0x10, 0x7F, c.payload.data(), c.payload.size(), exact.data(), exact.size()),
              roomy.size())
        << c.what;
    EXPECT_EQ(exact, roomy) << c.what;
    EXPECT_EQ(kzcomm::EncodeDleFrame(0x10, 0x7F, c.payload.data(), c.payload.size(), exact.data(), exact.size() - 1), 0u)
        << c.what;
    ByteDevice device(roomy);
    auto layer = std::make_unique<LinkLayer>();
    layer->linkId = 0x10;
    layer->sequence = 0x7F;
    auto m = std::make_unique<TransMessage>();
    m->receiveLength = kzcomm::kMessageBytes;
    ASSERT_EQ(layer->ReceiveReply(device, *m, 0, 0), 0) << c.what;
    EXPECT_EQ(Bytes(m->receiveBytes, m->receiveBytes + m->receiveLength), c.payload) << c.what;
  }
}

TEST(Frames, RequestsThatDoNotFitAreRefused) {
  ByteDevice device;
  auto layer = std::make_unique<LinkLayer>();
  auto m = std::make_unique<TransMessage>();
  m->sendLength = kzcomm::kMessageBytes;  // 65536 bytes of 0x10: every one doubled
  std::fill(m->sendBytes, m->sendBytes + m->sendLength, 0x10);
  EXPECT_EQ(layer->SendFrame(device, *m, 0), 12);
  layer->binary = false;
  EXPECT_EQ(layer->SendFrame(device, *m, 0), 12);
  layer->binary = true;
  m->sendLength = 65532;  // a length prefix beyond 16 bits
  EXPECT_EQ(layer->SendFrame(device, *m, 1), 12);
  m->sendLength = 65531;
  EXPECT_EQ(layer->SendFrame(device, *m, 1), 0);
  m->sendLength = 32000;
  EXPECT_EQ(layer->SendFrame(device, *m, 0), 0);
  EXPECT_EQ(device.writes.size(), 2u);
}

struct ReceiveCase {
  const char* what;
  int format, protocol;
  bool binary;
  uint8_t id, seq;
  int32_t capacity;
  Bytes input;
  int result;
  Bytes reply;
};

// chunk above 0: the device holds its bytes in chunks of that size, as
// one that reads ahead (the receivers take the held bytes themselves).
void RunReceive(const ReceiveCase& c, size_t chunk = 0) {
  SCOPED_TRACE(::testing::Message() << "chunk " << chunk);
  ByteDevice device(c.input);
  device.chunk = chunk;
  device.SetTimeOut(123);
  auto layer = std::make_unique<LinkLayer>();
  layer->binary = c.binary;
  layer->linkId = c.id;
  layer->sequence = c.seq;
  auto m = std::make_unique<TransMessage>();
  m->receiveLength = c.capacity;
  EXPECT_EQ(layer->ReceiveReply(device, *m, c.format, c.protocol), c.result) << c.what;
  if (c.result == 0) {
    EXPECT_EQ(Bytes(m->receiveBytes, m->receiveBytes + m->receiveLength), c.reply) << c.what;
  }
  // The DLE body's own time-out is set back whatever the outcome.
  EXPECT_EQ(device.GetTimeOut(), 123u) << c.what;
}

TEST(Receivers, FindCheckAndUnpackReplies) {
  const Bytes good = {0x10, 0x02, 0x00, 0x07, 0x00, 0x41, 0x10, 0x03, 0xB7};
  const ReceiveCase cases[] = {
      {"binary reply", 0, 0, true, 0, 7, 100, good, 0, {0x00, 0x41}},
      {"garbage before the start is dropped", 0, 0, true, 0, 7, 100, Join({{0x33, 0x0D, 0x10, 0x44}, good}), 0, {0x00, 0x41}},
      {"a bare STX ends the hunt too", 0, 0, true, 0, 7, 100, {0x02, 0x00, 0x07, 0x41, 0x10, 0x03, 0xB7}, 0, {0x41}},
      {"NAK while hunting", 0, 0, true, 0, 7, 100, {0x33, 0x15}, 33, {}},
      {"DLE NAK is no NAK", 0, 0, true, 0, 7, 100, Join({{0x10, 0x15}, good}), 0, {0x00, 0x41}},
      {"DLE STX in the body restarts it", 0, 0, true, 0, 7, 100, Join({{0x10, 0x02, 0x55, 0x66}, good}), 0, {0x00, 0x41}},
      {"DLE DLE is one data byte", 0, 0, true, 0, 7, 100, {0x10, 0x02, 0x00, 0x07, 0x10, 0x10, 0x10, 0x03, 0xE8}, 0, {0x10}},
      {"DLE then 0x05", 0, 0, true, 0, 7, 100, {0x10, 0x02, 0x00, 0x07, 0x10, 0x05}, 7, {}},
      {"bad checksum", 0, 0, true, 0, 7, 100, {0x10, 0x02, 0x00, 0x07, 0x00, 0x41, 0x10, 0x03, 0xB8}, 29, {}},
      {"another link id", 0, 0, true, 1, 7, 100, good, 8, {}},
      {"the previous sequence", 0, 0, true, 0, 8, 100, good, 5, {}},
      {"another sequence", 0, 0, true, 0, 9, 100, good, 6, {}},
      {"the sequence wrapped: 0xFF repeats", 0, 0, true, 0, 0, 100, Encode(0, true, 0, 0xFF, {0x00}), 5, {}},
      {"cut to the capacity", 0, 0, true, 0, 7, 1, good, 0, {0x00}},
      {"capacity 0", 0, 0, true, 0, 7, 0, good, 0, {}},
      {"the line ends in the body", 0, 0, true, 0, 7, 100, {0x10, 0x02, 0x00}, 17, {}},
      {"the line ends before the checksum", 0, 0, true, 0, 7, 100, {0x10, 0x02, 0x00, 0x07, 0x10, 0x03}, 17, {}},
      {"a body without sequence", 0, 0, true, 0, 7, 100, {0x10, 0x02, 0x00, 0x10, 0x03, 0xFF}, 12, {}},
      {"text frame", 0, 0, false, 0, 0, 100, Join({{0x10, 0x02}, Text("000041"), {0x10, 0x17}, Text("DA")}), 0, {0x41}},
      // DLE ETX is data in a text frame: it ends nothing, and is no digit.
      {"text ETX is data", 0, 0, false, 0, 0, 100,
       Join({{0x10, 0x02}, Text("0000"), {0x10, 0x03}, Text("41"), {0x10, 0x17}, Text("D7")}), 9, {}},
      {"text checksum digit not hex", 0, 0, false, 0, 0, 100, Join({{0x10, 0x02}, Text("000041"), {0x10, 0x17}, Text("DG")}),
       9, {}},
      // "00004g": the digits' sum 0x5B, its complement 0xA4: the sum holds, a digit does not.
      {"payload digit not hex", 0, 0, false, 0, 0, 100, Join({{0x10, 0x02}, Text("00004g"), {0x10, 0x17}, Text("A4")}), 9, {}},
      {"text checksum wrong", 0, 0, false, 0, 0, 100, Join({{0x10, 0x02}, Text("000041"), {0x10, 0x17}, Text("DB")}), 29, {}},
      {"odd last digit ignored", 0, 0, false, 0, 0, 100, Join({{0x10, 0x02}, Text("0000414"), {0x10, 0x17}, Text("A6")}), 0,
       {0x41}},
      {"length-prefixed", 1, 0, true, 0, 3, 100, {0x00, 0x06, 0x00, 0x03, 0x10, 0x02}, 0, {0x10, 0x02}},
      {"length field below 4", 1, 0, true, 0, 3, 100, {0x00, 0x03, 0x00}, 12, {}},
      {"length-prefixed previous sequence", 1, 0, true, 0, 3, 100, {0x00, 0x05, 0x00, 0x02, 0x41}, 5, {}},
      {"length-prefixed cut short", 1, 0, true, 0, 3, 100, {0x00, 0x08, 0x00, 0x03, 0x41}, 17, {}},
      {"plain text up to the prompt", 2, 0, true, 0, 0, 100, Text("ABTMxTM>"), 0, Text("ABTMx")},
      // The byte after a held-back T starts no prompt of its own.
      {"plain text: T T M >", 2, 0, true, 0, 0, 100, Text("TTM>TM>"), 0, Text("TTM>")},
      {"plain text cut to the capacity", 2, 0, true, 0, 0, 3, Text("ABCDTM>"), 0, Text("ABC")},
      {"plain text never ends", 2, 0, true, 0, 0, 100, Text("ABC"), 17, {}},
      {"acknowledged: ack then reply", 0, 1, true, 0, 4, 100,
       Join({Encode(0, true, 0, 4, {0x00}), Encode(0, true, 0, 4, {0x00, 0x55})}), 0, {0x00, 0x55}},
      {"acknowledged: the ack is not 0x00", 0, 1, true, 0, 4, 100, Encode(0, true, 0, 4, {0x01}), 33, {}},
      {"acknowledged, length-prefixed", 1, 1, true, 0, 4, 100,
       Join({Encode(1, true, 0, 4, {0x00}), Encode(1, true, 0, 4, {0x00, 0x55})}), 0, {0x00, 0x55}},
      {"acknowledged plain text goes length-prefixed", 2, 1, true, 0, 4, 100,
       Join({Encode(1, true, 0, 4, {0x00}), Encode(1, true, 0, 4, {0x66})}), 0, {0x66}},
  };
  for (size_t chunk : {0, 1, 2, 3, 5, 64})
    for (const ReceiveCase& c : cases) RunReceive(c, chunk);
}

TEST(Receivers, BodiesLongerThanTheBufferAreRefused) {
  Bytes body = {0x10, 0x02};
  body.insert(body.end(), kzcomm::kFrameBufferBytes + 1, 0x41);
  // Held in one chunk too: the run taken in place stops at the buffer's end.
  for (size_t chunk : {0, 1 << 17}) {
    RunReceive({"DLE body", 0, 0, true, 0, 0, 100, body, 12, {}}, chunk);
    RunReceive({"text body", 0, 0, false, 0, 0, 100, body, 12, {}}, chunk);
    Bytes plain(kzcomm::kFrameBufferBytes + 1, 0x41);
    RunReceive({"plain text", 2, 0, true, 0, 0, 100, plain, 12, {}}, chunk);
  }
  // A body that fills the buffer exactly still fits.
  Bytes full = {0x10, 0x02, 0x00, 0x00};
  full.insert(full.end(), kzcomm::kFrameBufferBytes - 2, 0x41);
  uint8_t sum = 0;
  for (size_t i = 4; i < full.size(); ++i) sum = uint8_t(sum + full[i]);
  full.insert(full.end(), {0x10, 0x03, uint8_t(~sum)});
  for (size_t chunk : {0, 1 << 17})
    RunReceive({"DLE body of the buffer's size", 0, 0, true, 0, 0, 3, full, 0, {0x41, 0x41, 0x41}}, chunk);
}

// The exchange over a device whose replies are given in advance.
struct Exchange : ::testing::Test {
  ByteDevice device;
  std::unique_ptr<LinkLayer> layer = std::make_unique<LinkLayer>();
  std::unique_ptr<TransMessage> m = std::make_unique<TransMessage>();
  void SetUp() override {
    m->sendLength = 2;
    m->sendBytes[0] = 0x43;
    m->sendBytes[1] = 0x00;
    m->receiveLength = 100;
  }
  int Run(int format = 0, int protocol = 0) { return layer->Exchange(device, *m, true, format, protocol, {}); }
};

TEST_F(Exchange, AGoodReplyAdvancesTheSequenceOnce) {
  layer->sequence = 0xFF;
  device.Feed(Encode(0, true, 0, 0xFF, {0x00}));
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(layer->sequence, 0x00);
  EXPECT_EQ(device.writes, (std::vector<Bytes>{Encode(0, true, 0, 0xFF, {0x43, 0x00})}));
  EXPECT_EQ(device.resyncs, 0);
}

TEST_F(Exchange, FourBadChecksumsGiveFourSendsWithOneSequence) {
  Bytes bad = Encode(0, true, 0, 6, {0x00});
  bad.back() ^= 0xFF;
  for (int i = 0; i < 5; ++i) device.Feed(bad);
  layer->sequence = 6;
  EXPECT_EQ(Run(), 29);
  ASSERT_EQ(device.writes.size(), 4u);
  for (const Bytes& w : device.writes) EXPECT_EQ(w, Encode(0, true, 0, 6, {0x43, 0x00}));
  EXPECT_EQ(device.resyncs, 4);
  EXPECT_EQ(layer->sequence, 7);
  EXPECT_EQ(m->receiveLength, 100);  // the capacity given back for every attempt
}

TEST_F(Exchange, ARepeatedPreviousReplyIsDroppedWithoutANewSend) {
  layer->sequence = 3;
  device.Feed(Join({Encode(0, true, 0, 2, {0x00, 0x99}), Encode(0, true, 0, 3, {0x00, 0x11})}));
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(device.writes.size(), 1u);
  EXPECT_EQ(Bytes(m->receiveBytes, m->receiveBytes + m->receiveLength), (Bytes{0x00, 0x11}));
}

TEST_F(Exchange, TheLastFailureCountsAndAFailedResyncEndsAtOnce) {
  // NAK, another id, another sequence, then a line that ends: the last code.
  device.Feed(Join({{0x15}, Encode(0, true, 1, 0, {0}), Encode(0, true, 0, 9, {0})}));
  EXPECT_EQ(Run(), 17);
  EXPECT_EQ(device.writes.size(), 4u);
  ByteDevice stuck;
  stuck.resyncResult = 11;
  auto layer2 = std::make_unique<LinkLayer>();
  EXPECT_EQ(layer2->Exchange(stuck, *m, true, 0, 0, {}), 11);
  EXPECT_EQ(stuck.writes.size(), 1u);
  EXPECT_EQ(layer2->sequence, 0);  // unchanged when the resync failed
}

TEST_F(Exchange, AFailedWriteEndsAtOnceAndAdvancesTheSequence) {
  device.writeResult = 11;
  int sent = 0;
  LinkLayer::Hooks hooks;
  hooks.sent = [&] { ++sent; };
  EXPECT_EQ(layer->Exchange(device, *m, true, 0, 0, hooks), 11);
  EXPECT_EQ(sent, 1);
  EXPECT_EQ(layer->sequence, 1);
  EXPECT_GE(device.purges, 1);
}

TEST_F(Exchange, AcknowledgedRepliesAreAcknowledged) {
  device.Feed(Join({Encode(0, true, 0, 0, {0x00}), Encode(0, true, 0, 0, {0x00, 0x42})}));
  EXPECT_EQ(Run(0, 1), 0);
  ASSERT_EQ(device.writes.size(), 2u);
  uint8_t ack[16];
  EXPECT_EQ(device.writes[1], Bytes(ack, ack + kzcomm::EncodeAck(0, 0, ack, sizeof ack)));
}

TEST_F(Exchange, LengthPrefixedRepliesAreReadInBlockMode) {
  device.Feed(Encode(1, true, 0, 0, {0x00, 0x01}));
  EXPECT_EQ(Run(1, 0), 0);
  for (int mode : device.readModes) EXPECT_EQ(mode, kzcomm::kReadBlock);
}

TEST_F(Exchange, SendOnlyKeepsReceivingUntilCancelled) {
  kzsys::AutoResetEvent cancel;
  LinkLayer::Hooks hooks;
  hooks.cancel = &cancel;
  // Three bad frames, then the line ends: the exchange stops only once the
  // cancel is seen, after a failed receive, with the sequence unchanged.
  Bytes bad = Encode(0, true, 0, 0, {0x00});
  bad.back() ^= 1;
  device.Feed(Join({bad, bad, bad}));
  hooks.sent = [&] { cancel.set(); };
  EXPECT_EQ(layer->Exchange(device, *m, false, 0, 0, hooks), 29);
  EXPECT_EQ(device.writes.size(), 1u);
  EXPECT_EQ(layer->sequence, 0);
}

}  // namespace
