// The frame against the fake host: table copy and call-throughs, the error
// conventions, chip code and class, link errors and reply checks, and the
// address, byte-order, message-field and file helpers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pqdi_fake_host.h"
#include "pqdi_frame.h"

namespace {

using kzframe::testing::FakeHost;

// The frame keeps its host tables in global state, so each test starts from a reset frame wired to
// its own fake host. TearDown runs before the host member is destroyed, which means the frame has
// let go of the tables while the host still exists.
class Frame : public ::testing::Test {
 protected:
  void SetUp() override {
    kzframe::ResetFrame();
    kzframe::InstallHostTables(host.Tables());
  }
  void TearDown() override { kzframe::ResetFrame(); }
  FakeHost host;
};

// Both are fillers for unsupported calls, but only the first reports: it stacks code 1 and returns
// -1. The second check of the same one-element list shows that the zero stub added nothing.
TEST_F(Frame, NotSupportedStacksErrorOneAndZeroStubLeavesTheStack) {
  EXPECT_EQ(kzframe::ReportNotSupported(), -1);
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{1});
  EXPECT_EQ(kzframe::ReturnZeroStub(), 0);
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{1});
}

// The result tells errors from warnings: 0 is ignored, 0x1234 is stacked but returns 0, and 0x2001
// is stacked and returns -1.
TEST_F(Frame, HostResultRuleAndFullStack) {
  EXPECT_EQ(kzframe::HostSetError(0), 0);
  EXPECT_TRUE(host.Errors().empty());
  EXPECT_EQ(kzframe::HostSetError(0x1234), 0);  // a warning
  EXPECT_EQ(kzframe::HostSetError(0x2001), -1);
  // Two entries are already stacked, so of these ten only the first six fit in the eight places.
  for (int i = 0; i < 10; ++i) kzframe::HostSetError(100 + i);
  EXPECT_EQ(kzframe::HostGetErrorCount(), 8);  // the rest were dropped
  // Index 0 is the oldest entry, the warning 0x1234; with it gone, 0x2001 moves to the front.
  kzframe::HostRemoveError(0);
  EXPECT_EQ(host.ErrorCodes().front(), 0x2001);
  kzframe::HostClearErrors();
  EXPECT_EQ(kzframe::HostGetErrorCount(), 0);
  EXPECT_EQ(kzframe::HostSetErrorAddress(267, 0x1000), -1);
  ASSERT_TRUE(host.Errors()[0].hasValue);
  EXPECT_EQ(host.Errors()[0].value.low, 0x1000u);
}

TEST_F(Frame, TablesAreCopiedWhenInstalled) {
  // Later changes to the host's tables are not seen: the copy stays.
  PqdiErrorCallbacks errors = *host.Tables()->errors;
  // The outer table points at the local errors table, so changing that one after the install tests
  // the depth of the copy. Had only the outer pointers been copied, the call below would return
  // 77.
  PqdiHostTables tables = *host.Tables();
  tables.errors = &errors;
  kzframe::InstallHostTables(&tables);
  errors.setError = [](int) { return 77; };
  EXPECT_EQ(kzframe::HostSetError(5), -1);
}

// Does without the fixture because it needs a host built with no console table. The empty log
// shows that the five calls return -1 without reaching the host.
TEST(FrameConsole, NullConsoleTableMakesTheFiveCallThroughsMinusOne) {
  kzframe::ResetFrame();
  FakeHost host(false);
  kzframe::InstallHostTables(host.Tables());
  char buffer[4];
  EXPECT_EQ(kzframe::HostConsoleSetDisabled(1), -1);
  EXPECT_EQ(kzframe::HostConsoleGetChar(), -1);
  EXPECT_EQ(kzframe::HostConsoleGetString(buffer, 4), -1);
  EXPECT_EQ(kzframe::HostConsolePutChar('a'), -1);
  EXPECT_EQ(kzframe::HostConsolePutString("x"), -1);
  EXPECT_TRUE(host.Log().empty());
  // Installing a second host over the first, with no reset between, must bring the console calls
  // to life.
  FakeHost with;
  kzframe::InstallHostTables(with.Tables());
  EXPECT_EQ(kzframe::HostConsolePutString("ok"), 0);
  EXPECT_EQ(with.consoleOutput, "ok");
  kzframe::ResetFrame();
}

TEST_F(Frame, ChipCodesAndClasses) {
  EXPECT_EQ(kzframe::GetChipClass(), kzframe::kNoChipClass);
  struct Case {
    uint32_t code;
    int result;
    uint32_t chipClass;
  };
  // The order of the rows matters, because a refused code must leave the class set by an earlier
  // row. 0x0005 fails and the class stays 0x60; after 0x1234 has moved it to 0x1060, the failures
  // of 0x2004 and 0x0000 keep it there.
  const Case cases[] = {
      {0x0001, 0, 0x60},  {0x0005, -1, 0x60}, {0x0A52, 0, 0x60},  {0x1003, -1, 0x60},
      {0x1234, 0, 0x1060}, {0x2004, -1, 0x1060}, {0x0000, -1, 0x1060}, {0x1004, 0, 0x1060},
  };
  for (const Case& c : cases) {
    // Cleared for each row so that the list can be compared whole: exactly one code 6 on refusal,
    // nothing on success.
    host.ClearErrors();
    EXPECT_EQ(kzframe::SetChip(c.code), c.result) << std::hex << c.code;
    EXPECT_EQ(kzframe::GetChipClass(), c.chipClass) << std::hex << c.code;
    EXPECT_EQ(host.ErrorCodes(), c.result ? std::vector<int>{6} : std::vector<int>{}) << std::hex << c.code;
  }
}

TEST_F(Frame, LinkErrorsAndReplyChecks) {
  struct Case {
    int32_t code;
    int message;
    const char* text;
  };
  // Codes without a message of their own, here 38, 1000, -5 and 37, share 1537. The text carries
  // the link code in decimal, so they can still be told apart.
  const Case cases[] = {{38, 1537, "(38)"},  {1000, 1537, "(1000)"}, {4, 1543, "(4)"},  {32, 9223, "(32)"},
                        {34, 264, "(34)"},   {36, 1542, "(36)"},     {39, 9732, "(39)"}, {40, 1540, "(40)"},
                        {41, 1541, "(41)"},  {-5, 1537, "(-5)"},     {37, 1537, "(37)"}};
  for (const Case& c : cases) {
    host.ClearErrors();
    kzframe::ReportLinkError(c.code);
    ASSERT_EQ(host.Errors().size(), 1u);
    EXPECT_EQ(host.Errors()[0].code, c.message) << c.code;
    EXPECT_EQ(host.Errors()[0].text, c.text);
  }
  host.ClearErrors();
  kzframe::ReportLinkError(0);  // code 0 gives message 0, which the host ignores
  EXPECT_TRUE(host.Errors().empty());

  // A zero first byte means success. With a non-zero one the check fails, and the second byte
  // decides whether an error is stacked as well: F2 gives link code 42, 0x10 stacks nothing.
  const uint8_t ok[2] = {0, 0}, f2[2] = {1, 0xF2}, other[2] = {1, 0x10};
  EXPECT_EQ(kzframe::CheckReply(0, ok), 0);
  EXPECT_EQ(kzframe::CheckReply(0, f2), -1);
  ASSERT_EQ(host.Errors().size(), 1u);
  EXPECT_EQ(host.Errors()[0].code, 1537);
  EXPECT_EQ(host.Errors()[0].text, "(42)");
  host.ClearErrors();
  EXPECT_EQ(kzframe::CheckReply(0, other), -1);  // the simulator has no reply decoder
  EXPECT_TRUE(host.Errors().empty());
  // A link error counts even when the reply bytes are good, and is reported by the same mapping as
  // above: 4 gives 1543.
  EXPECT_EQ(kzframe::CheckReply(4, ok), -1);
  EXPECT_EQ(host.Errors()[0].code, 1543);
}

TEST_F(Frame, AllocBufferReportsOutOfMemory) {
  void* block = nullptr;
  EXPECT_EQ(kzframe::AllocBuffer(64, &block), 0);
  ASSERT_NE(block, nullptr);
  // Takes the pointer's address so that it can null it, which is what makes the repeated call
  // below harmless.
  kzframe::FreeBuffer(&block);
  EXPECT_EQ(block, nullptr);
  kzframe::FreeBuffer(&block);  // a null block is left alone
  // A request of half the address space cannot be met, so this reaches the failure path without
  // using up memory.
  EXPECT_EQ(kzframe::AllocBuffer(SIZE_MAX / 2, &block), -1);
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{264});
}

TEST_F(Frame, AddressHelpers) {
  TargetAddress a = kzframe::MakeAddress(0x1235);
  // Instructions start on even addresses, so the low bit is dropped: 0x1235 becomes 0x1234.
  kzframe::AlignInsAddress(&a);
  EXPECT_EQ(a.offset, 0x1234u);
  EXPECT_EQ(kzframe::SubtractFromAddress(&a, 0x34), 0);
  EXPECT_EQ(a.offset, 0x1200u);
  // One more than the offset 0x1200 would wrap below zero. The call refuses, stacks 13 and leaves
  // the address untouched.
  EXPECT_EQ(kzframe::SubtractFromAddress(&a, 0x1201), -1);
  EXPECT_EQ(a.offset, 0x1200u);
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{13});
  TargetAddress z = kzframe::MakeAddress(0), f = kzframe::MakeAddress(0xFF000000);
  EXPECT_EQ(kzframe::IsNoCodeAddress(&z), 1);
  EXPECT_EQ(kzframe::IsNoCodeAddress(&f), 1);
  EXPECT_EQ(kzframe::IsNoCodeAddress(&a), 0);
  I64Value v{2, 3, 4};
  kzframe::ClearValue(&v);
  // The OR is zero only if all three fields are.
  EXPECT_EQ(v.status | v.low | v.high, 0u);
}

// Target order is high byte first whatever the host's order, and a 64-bit value stores its high
// word first.
TEST_F(Frame, TargetOrderAndMessageFields) {
  uint8_t b[8];
  kzframe::PutTarget16(b, 0x1234);
  EXPECT_EQ(b[0], 0x12);
  EXPECT_EQ(kzframe::GetTarget16(b), 0x1234);
  kzframe::PutTarget32(b, 0xA1B2C3D4);
  EXPECT_EQ(b[0], 0xA1);
  EXPECT_EQ(b[3], 0xD4);
  EXPECT_EQ(kzframe::GetTarget32(b), 0xA1B2C3D4u);
  kzframe::PutTarget64(b, I64Make(0x01020304, 0x05060708));
  EXPECT_EQ(b[0], 0x01);
  EXPECT_EQ(b[7], 0x08);
  const I64Value v = kzframe::GetTarget64(b);
  EXPECT_EQ(v.high, 0x01020304u);
  EXPECT_EQ(v.low, 0x05060708u);

  uint8_t m[32];
  const PqdiRange range{kzframe::MakeAddress(0x100), 0x1FF};
  // Each Put returns the position after what it wrote, so calls chain. The range takes eight
  // bytes, a four-byte start and a four-byte end, which with the 16-bit field makes 10.
  uint8_t* p = kzframe::PutMsg16(m, 0xBEEF);
  p = kzframe::PutMsgRange(p, &range);
  EXPECT_EQ(p - m, 10);
  uint16_t h;
  uint32_t w;
  TargetAddress a;
  // The getters must be called in the order of the puts, as the message holds no tags. The range
  // is read back as an address and a plain word.
  const uint8_t* q = kzframe::GetMsg16(m, &h);
  q = kzframe::GetMsgAddress(q, &a);
  q = kzframe::GetMsg32(q, &w);
  EXPECT_EQ(h, 0xBEEF);
  EXPECT_EQ(a.offset, 0x100u);
  EXPECT_EQ(a.isBit, 0u);
  EXPECT_EQ(w, 0x1FFu);
  char text[32] = "ab";
  // Returns the length of the whole string, 2 + 3 = 5, not the count of characters added.
  EXPECT_EQ(kzframe::AppendString(text, "cde"), 5u);
  EXPECT_EQ(kzframe::CopyString(text + 8, text), 5u);
  EXPECT_STREQ(text + 8, "abcde");
}

TEST_F(Frame, ArchitectureAndDebuggerInformation) {
  PqdiArchInfo arch{};
  int data = 0;
  kzframe::FillArchInfo(&arch, &data);
  const uint32_t words[12] = {2, 32, 32, 64, 48, 256, 1, 6, 16, 1, 0, 1};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(arch.word[i], words[i]) << i;
  EXPECT_EQ(arch.backEndData, &data);
  PqdiDebInfo deb{};
  deb.record1 = &data;
  kzframe::FillDebInfo(&deb, 1);
  EXPECT_EQ(deb.debugType, 1u);
  EXPECT_EQ(deb.record1, &data);  // words 2 and 3 are left as they were
  EXPECT_EQ(deb.limit[1], 0xFFFFu);
  EXPECT_EQ(deb.limit[3], 10u);
}

TEST_F(Frame, FileHelpers) {
  const char* path = "frame_file.bin";
  FILE* f = std::fopen(path, "wb");
  // Three bytes, an odd length, so that the reads below meet the padding rule.
  std::fwrite("abc", 1, 3, f);
  std::fclose(f);
  EXPECT_EQ(kzframe::FileSize(path), 3u);
  EXPECT_EQ(kzframe::FileSize("no such file"), 0xFFFFFFFFu);

  // Starts at 99 to show that a read with no open file sets the count to 0 and still returns
  // success.
  uint32_t count = 99;
  uint8_t buffer[8] = {0};
  EXPECT_EQ(kzframe::FileRead(8, &count, buffer), 0);  // nothing open
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(kzframe::FileOpen("no such file", "rb"), -1);
  EXPECT_EQ(host.Errors().back().code, 515);
  EXPECT_EQ(host.Errors().back().text, "no such file");
  ASSERT_EQ(kzframe::FileOpen(path, "rb"), 0);
  EXPECT_EQ(kzframe::FileOpen(path, "rb"), -1);  // one file at a time
  // The refused second open has not disturbed the first file: its three bytes arrive, plus one of
  // padding.
  EXPECT_EQ(kzframe::FileRead(8, &count, buffer), 0);
  EXPECT_EQ(count, 4u);  // an odd count is padded with 0xFF
  EXPECT_EQ(buffer[3], 0xFF);
  EXPECT_EQ(kzframe::FileClose(), 0);
  EXPECT_EQ(kzframe::FileClose(), 0);

  // The pad never lands past the room.
  uint8_t small[4] = {0, 0, 0, 0x55};
  ASSERT_EQ(kzframe::FileOpen(path, "rb"), 0);
  // Room for three holds the data but no pad byte, so the count stays odd and the 0x55 behind it
  // survives.
  EXPECT_EQ(kzframe::FileRead(3, &count, small), 0);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(small[3], 0x55);
  EXPECT_EQ(kzframe::FileRead(3, &count, small), 0);
  EXPECT_EQ(count, 0u);
  kzframe::FileClose();
  std::remove(path);
}

TEST_F(Frame, FlagsStartClearAndFollowTheirSetters) {
  using kzframe::Change;
  // Each flag is left clear again, and a setter that also touched a later flag would show up in
  // that flag's first check.
  for (Change c : {Change::Memory, Change::Register, Change::Pc, Change::SelectedRegister, Change::BusStatus}) {
    EXPECT_EQ(kzframe::GetChange(c), 0);
    kzframe::SetChange(c);
    EXPECT_EQ(kzframe::GetChange(c), 1);
    kzframe::ClearChange(c);
    EXPECT_EQ(kzframe::GetChange(c), 0);
  }
  EXPECT_EQ(kzframe::IsDebugSession(), 0);
  kzframe::MarkExecStarted();
  EXPECT_EQ(kzframe::IsExecStarted(), 1);
}

}  // namespace
