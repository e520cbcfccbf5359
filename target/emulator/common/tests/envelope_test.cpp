// The envelope: chip classes and model bytes, error replies through the
// frame's reply check, block sizes by link kind, the command table.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "kzcomm/short_commands.h"
#include "kzemu/envelope.h"
#include "pqdi_fake_host.h"
#include "pqdi_frame.h"

namespace {

using kzframe::testing::FakeHost;

// Checks the emulator's shared tables and conversions against a fake host that records the errors
// it is given. The fixture installs the host tables and the reply decoder before each of its
// tests, then removes the decoder and resets the frame, so the next test starts without them. Chip
// id and block sizes are not reset by the fixture, and the cases on them rely on running in the
// order listed.
struct Envelope : ::testing::Test {
  FakeHost host;
  void SetUp() override {
    kzframe::InstallHostTables(host.Tables());
    kzemu::InstallReplyDecoder();
  }
  void TearDown() override {
    kzframe::SetReplyDecoder(nullptr);
    kzframe::ResetFrame();
  }
};

TEST_F(Envelope, ChipClassesGiveChipIdAndModelByte) {
  struct Case {
    uint32_t chipClass;
    int result;
    uint32_t id;
    // The refused classes 1, 2 and 0x2004 expect the id and model that the accepted 0x1004 left
    // behind, which shows that a refusal changes nothing.
    uint8_t model;
  } cases[] = {{3, 0, 354, 'b'}, {4, 0, 356, 'd'}, {0x1004, 0, 4452, 'd'}, {1, -1, 4452, 'd'}, {2, -1, 4452, 'd'},
               {0x2004, -1, 4452, 'd'}};
  for (const Case& c : cases) {
    host.ClearErrors();
    EXPECT_EQ(kzemu::SetChipClass(c.chipClass), c.result) << c.chipClass;
    EXPECT_EQ(kzemu::GetChipId(), c.id) << c.chipClass;
    EXPECT_EQ(kzemu::ModelByte(), c.model) << c.chipClass;
    // A refusal has to push exactly one error, 6, and an accepted class none.
    EXPECT_EQ(host.ErrorCodes(), c.result ? std::vector<int>{6} : std::vector<int>{}) << c.chipClass;
  }
}

TEST_F(Envelope, ErrorRepliesBecomeDebuggerErrors) {
  struct Pushed {
    int code;
    bool hasValue;
    uint32_t value;
  };
  // In the first reply the flag 0x0001 makes the bytes 00 00 10 00 the address 0x1000. The second
  // entry's flag is 0, so its FF bytes must not turn up as a value.
  struct Case {
    std::vector<uint8_t> reply;
    std::vector<Pushed> pushed;
  } cases[] = {
      // Two entries: an address with the first, none with the second.
      {{0x02, 0x42, 0x00, 0x01, 0x00, 0x00, 0x10, 0x00, 0x84, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF},
       {{1025, true, 0x1000}, {285, false, 0}}},
      // The hardware class first: only 9219, whatever follows.
      {{0x02, 0x80, 0, 0, 0, 0, 0, 0, 0x42, 0, 0, 0, 0, 0, 0}, {{9219, false, 0}}},
      {{0x01, 0x55, 0, 0, 0, 0, 0, 0}, {{9219, false, 0}}},
      {{0x02, 0x02, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0}, {{1028, false, 0}, {9219, false, 0}}},
      // No entries (a count of 0 or below) push nothing.
      {{0xFF, 0x42, 0, 0, 0, 0, 0, 0}, {}},
  };
  for (const Case& c : cases) {
    host.ClearErrors();
    kzemu::DecodeErrorReply(c.reply.data());
    // The sizes are asserted because the loop indexes the recorded errors by the expected count.
    ASSERT_EQ(host.Errors().size(), c.pushed.size());
    for (size_t i = 0; i < c.pushed.size(); ++i) {
      EXPECT_EQ(host.Errors()[i].code, c.pushed[i].code);
      EXPECT_EQ(host.Errors()[i].hasValue, c.pushed[i].hasValue);
      if (c.pushed[i].hasValue) {
        EXPECT_EQ(host.Errors()[i].value.low, c.pushed[i].value);
      }
    }
  }
}

TEST_F(Envelope, ReplyCheckUsesTheDecoderAndTheLinkTable) {
  std::vector<uint8_t> reply(65536, 0);
  EXPECT_EQ(kzframe::CheckReply(0, reply.data()), 0);
  reply[0] = 1;
  // The decoder's table has no row for 0xF2 and would give 9219, so 1537 with a text shows that
  // the reply check answers this code itself.
  reply[1] = 0xF2;
  EXPECT_EQ(kzframe::CheckReply(0, reply.data()), -1);
  ASSERT_EQ(host.Errors().size(), 1u);
  EXPECT_EQ(host.Errors()[0].code, 1537);
  EXPECT_EQ(host.Errors()[0].text, "(42)");
  host.ClearErrors();
  reply[1] = 0x42;
  EXPECT_EQ(kzframe::CheckReply(0, reply.data()), -1);
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{1025});
  host.ClearErrors();
  // The buffer still holds the entry 0x42, yet no 1025 is expected: a link failure is reported in
  // place of the reply's contents.
  EXPECT_EQ(kzframe::CheckReply(32, reply.data()), -1);
  EXPECT_EQ(kzframe::CheckReply(12, reply.data()), -1);
  EXPECT_EQ(kzframe::CheckReply(38, reply.data()), -1);
  EXPECT_EQ(host.ErrorCodes(), (std::vector<int>{9223, 1537, 1537}));
}

TEST(BlockSizes, ByLinkKind) {
  struct Case {
    int32_t kind;
    uint32_t send, receive;
  } cases[] = {{kzcomm::kDeviceRS, 4000, 4000}, {kzcomm::kDeviceLAN, 31992, 31992},
               {kzcomm::kDeviceUSB, 63992, 63992}, {kzcomm::kDeviceDBG, 63992, 63992}};
  // ApplyBlockSizes has no case for kDeviceDBG, so the last row expects the sizes that the USB row
  // set.
  for (const Case& c : cases) {
    kzemu::ApplyBlockSizes(c.kind);
    uint32_t s = 0, r = 0;
    kzcomm::ReadComNumber(&s, &r);
    EXPECT_EQ(s, c.send) << c.kind;
    EXPECT_EQ(r, c.receive) << c.kind;
  }
}

TEST(Commands, TableIsOrderedUniqueAndAgreesWithTheShortCodes) {
  std::set<uint8_t> seen;
  for (uint32_t i = 0; i < kzemu::IceCommandCount; ++i) {
    const auto& row = kzemu::IceCommandTable[i];
    EXPECT_TRUE(seen.insert(row.code).second) << int(row.code);
    if (i) {
      // Strict order already rules out duplicates; the set above also names one whose rows are not
      // neighbours.
      EXPECT_LT(kzemu::IceCommandTable[i - 1].code, row.code);
    }
    // Rows with 0 in this field are left out, since the low byte has to match only where a value
    // is given.
    if (row.shortCode) {
      EXPECT_EQ(row.shortCode & 0xFF, row.code);
    }
    EXPECT_FALSE(row.modelByte && row.fixedD);
  }
  // Asserted because the next line reads through the pointer.
  ASSERT_NE(kzemu::FindIceCommand(0xF8), nullptr);
  EXPECT_EQ(kzemu::FindIceCommand(0xF8)->shortCode, 0x04F8);
  EXPECT_EQ(kzemu::FindIceCommand(0x04), nullptr);
}

}  // namespace
