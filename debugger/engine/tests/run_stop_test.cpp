// Stop records: the reason normalisation after a stop, the stop messages
// of every message form, the interrupt vector table and the run modes.
#include <cstring>
#include <string>

#include "run/vectors.h"
#include "symbols/declare.h"
#include "run_fixture.h"

namespace {

using kzfake::FakeBackend;

// Message formats a record built by hand, without normalisation. Read passes a status through the
// engine's stop reading first, so reasons and break kinds may come back changed.
class StopTest : public RunTest {
 protected:
  std::string Message(const PqdiExecStatus& r, uint32_t size = 256) {
    char text[256];
    // The fill exposes a missing terminator: strlen would then run on to size or beyond. size must
    // not exceed the 256 bytes of the buffer.
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(ugFormatBreakReason(&r, text, size), 0);
    EXPECT_LT(std::strlen(text), size);
    return text;
  }
  // The record the engine keeps after reading the fake's status.
  PqdiExecStatus Read(uint32_t pc, uint32_t reason) {
    fake.status = FakeBackend::Stopped(pc, reason);
    PqdiExecStatus r{};
    EXPECT_EQ(ugReadStopStatus(&r), 0);
    return r;
  }
};

TEST_F(StopTest, ReasonsAreNormalisedByTheBreaksAtTheStopAddress) {
  UbBreakRecord b{};
  b.address = At(0x200);
  ASSERT_EQ(ubSetBreak(&b), 0);
  // A step that ends on an enabled user break reports the break.
  EXPECT_EQ(Read(0x200, 11).stopReason, 5u);
  // No break lies at 0x202, so the step keeps its reason 11.
  EXPECT_EQ(Read(0x202, 11).stopReason, 11u);
  // A break stop at the step-over break is a step.
  const TargetAddress over = At(0x300);
  ASSERT_EQ(ubSetTempBreakKind(&over, UB_STEP_OVER), 0);
  PqdiExecStatus r = Read(0x300, 5);
  EXPECT_EQ(r.stopReason, 11u);
  EXPECT_EQ(r.breakKind, uint32_t(UB_STEP_OVER));
  // Reason 6 is kept although a user break lies at this address; only the break kind is filled in.
  r = Read(0x200, 6);
  EXPECT_EQ(r.stopReason, 6u);
  EXPECT_EQ(r.breakKind, 0u);
  // A break stop where no break is set gets the kind 0xFFFFFFFF.
  EXPECT_EQ(Read(0x400, 5).breakKind, 0xFFFFFFFFu);
  fake.status = FakeBackend::Stopped(0x200, 7);
  // A kind delivered by the back-end is not trusted: the 9 is replaced by the engine's own 0.
  fake.status.breakKind = 9;
  ASSERT_EQ(ugReadStopStatus(&r), 0);
  EXPECT_EQ(r.breakKind, 0u);
  // A record of a running target is left as read; a failing read is -1.
  fake.status.runState = 10;
  // The address is still 0x200, where reason 11 became 5 above. With run state 10 it must stay 11.
  fake.status.stopReason = 11;
  ASSERT_EQ(ugReadStopStatus(&r), 0);
  EXPECT_EQ(r.stopReason, 11u);
  fake.results["PqdiExecReadStatusMCU"] = 3;
  EXPECT_EQ(ugReadStopStatus(&r), -1);
}

TEST_F(StopTest, MessagesOfEachForm) {
  PqdiExecStatus r = FakeBackend::Stopped(0x1000, 5);
  EXPECT_EQ(Message(r), "Break at 00001000 by breakpoint");
  r.stopReason = 99;
  EXPECT_EQ(Message(r), "Break at 00001000 by unknown break factor");
  // Reason 0 gives an empty text, yet the call still succeeds.
  r.stopReason = 0;
  EXPECT_EQ(Message(r), "");

  r = FakeBackend::Stopped(0x1000, 2);
  r.stopAddress = At(0x8000);
  // 9 has a further bit beside the read bit and still counts as read. 3 joins read and write,
  // matches no single kind and adds no suffix.
  const struct {
    uint32_t access;
    const char* text;
  } guarded[] = {{1, "/read"}, {2, "/write"}, {4, "/code"}, {9, "/read"}, {3, ""}};
  for (const auto& g : guarded) {
    r.accessKind = g.access;
    EXPECT_EQ(Message(r), std::string("Break at 00001000 by guarded access") + g.text + " at 00008000") << g.access;
  }

  r = FakeBackend::Stopped(0x1000, 7);
  r.stopAddress = At(0x8004);
  EXPECT_EQ(Message(r), "Break at 00001000 by databreak at 00008004");

  r = FakeBackend::Stopped(0x1000, 3);
  // The two words differ so that a mix-up shows: a code event takes its number from word 15, a
  // data event from word 16.
  r.word15 = 2;
  r.word16 = 7;
  EXPECT_EQ(Message(r), "Break at 00001000 by code event break (event = 2)");
  r.stopReason = 4;
  EXPECT_EQ(Message(r), "Break at 00001000 by data event break (event = 7)");
  // The mode is read from the target while formatting, so the same record now gives another text.
  // When that read fails, the message loses its bracket but is still produced.
  fake.dataEventMode = 1;
  EXPECT_EQ(Message(r), "Break at 00001000 by data event break (sequential)");
  fake.results["PqdiKZEvtReadDataEventMode"] = 5;
  EXPECT_EQ(Message(r), "Break at 00001000 by data event break");

  r = FakeBackend::Stopped(0x1000, 20);
  // The array starts at word 19, so word 21 is element 2. Its high half is the task left, 3; a
  // zero word 22 prints as dashes.
  r.words19to32[21 - 19] = 0x0003u << 16;
  r.words19to32[22 - 19] = 0;
  EXPECT_EQ(Message(r), "Break at 00001000 by dispatch task from task ID=<0003> to task ID=<---->");
  r = FakeBackend::Stopped(0x1000, 21);
  // A system call uses the low half of word 21, shown with FFFF above it: 0x00AB gives FFFF00AB.
  // The high half, 1, does not appear.
  r.words19to32[21 - 19] = 0x0001u << 16 | 0x00AB;
  r.words19to32[22 - 19] = 0x0012;
  EXPECT_EQ(Message(r), "Break at 00001000 by system call <FFFF00AB> on task ID=<0012>");
}

TEST_F(StopTest, DataWatchAndTheBreakOfTheIndexWithTheMonitor) {
  fake.debugType = 0;
  fake.monitorId = 0x164;
  fake.chip = 356;
  fake.extraEvent = 1;
  UeEnvRecord env{};
  env.option = UE_OPT_EXTRA_EVENT;
  // The level must be set up before formatting, since the texts below depend on it.
  ASSERT_EQ(ueSetupCapabilities(&env), 0);
  ASSERT_EQ(ueGetExtraEventLevel(), 1);
  PqdiExecStatus r = FakeBackend::Stopped(0x1000, 5);
  r.word10 = 0x10;
  const std::string watch = Message(r);
  r.word10 = 0;
  EXPECT_EQ(Message(r), "Break at 00001000 by breakpoint");
  EXPECT_EQ(watch, "Break at 00001000 by breakpoint(data watch)");
  // The data address comes from the data break that word 14 names.
  fake.Map(0x9000, 0x9FFF);
  UbBreakRecord d{};
  d.address = At(0x9010);
  d.access = 2;
  ASSERT_EQ(ubSetDataBreak(&d), 0);
  r = FakeBackend::Stopped(0x1000, 7);
  // Differs from the break's own 0x9010, so the text tells which address was used. With the other
  // monitor id below, the stop address is used again.
  r.stopAddress = At(0x8000);
  r.word14 = 0;
  EXPECT_EQ(Message(r), "Break at 00001000 by databreak at 00009010");
  fake.monitorId = 0x2165;
  EXPECT_EQ(Message(r), "Break at 00001000 by databreak at 00008000");
}

TEST_F(StopTest, MessagesAreCutToTheBuffer) {
  const PqdiExecStatus r = FakeBackend::Stopped(0x1000, 5);
  // Nine characters and the terminator fill the 10 bytes; size 1 leaves room for the terminator
  // alone.
  EXPECT_EQ(Message(r, 10), "Break at ");
  EXPECT_EQ(Message(r, 1), "");
  EXPECT_EQ(ugFormatBreakReason(&r, nullptr, 10), 0);
}

TEST_F(StopTest, VectorAddressesAndTheirWords) {
  fake.Map(0xFFC00, 0xFFFFF);
  fake.Map(0x20000, 0x203FF);
  fake.reg[16] = 0x000FFC00;
  TargetAddress a{};
  // A vector lies at base + 0x3FC - 4 * number. With base 0xFFC00, vector 0 is at 0xFFFFC and
  // vector 255 at the base itself.
  ASSERT_EQ(uvGetVectorAddress(0, &a), 0);
  EXPECT_EQ(a.offset, 0x000FFFFCu);
  ASSERT_EQ(uvGetVectorAddress(1, &a), 0);
  EXPECT_EQ(a.offset, 0x000FFFF8u);
  ASSERT_EQ(uvGetVectorAddress(255, &a), 0);
  EXPECT_EQ(a.offset, 0x000FFC00u);
  // The base register was read above and may be cached; without this the new value would go
  // unseen.
  urInvalidateCache();
  fake.reg[16] = 0x20000;
  ASSERT_EQ(uvGetVectorAddress(0, &a), 0);
  EXPECT_EQ(a.offset, 0x000FFFFCu);  // the reset vector whatever TBR holds
  ASSERT_EQ(uvGetVectorAddress(1, &a), 0);
  EXPECT_EQ(a.offset, 0x000203F8u);
  EXPECT_EQ(uvGetVectorCount(), 256);

  // Words go in the target's byte order.
  fake.Poke(0x203F8, {0x12, 0x34, 0x56, 0x78});
  uint32_t v = 0;
  ASSERT_EQ(uvReadVector(1, &v), 0);
  EXPECT_EQ(v, 0x12345678u);
  // Vector 2 lies at 0x20000 + 0x3FC - 8, which is 0x203F4.
  ASSERT_EQ(uvWriteVector(2, 0xA1B2C3D4u), 0);
  EXPECT_EQ(fake.Peek(0x203F4, 4), (std::vector<uint8_t>{0xA1, 0xB2, 0xC3, 0xD4}));

  // 256 and above: error 6 before any target access.
  fake.ClearLog();
  dbgClearErrors();
  EXPECT_EQ(uvReadVector(256, &v), -1);
  EXPECT_EQ(uvWriteVector(300, 0), -1);
  EXPECT_EQ(uvSetVector(256, 0, 1), -1);
  EXPECT_EQ(Errors(), (std::vector<uint16_t>{6, 6, 6}));
  EXPECT_TRUE(fake.Calls("PqdiMem").empty());
}

TEST_F(StopTest, VectorsCopiedFromTheDefaultTable) {
  fake.Map(0xFFC00, 0xFFFFF);
  fake.Map(0x20000, 0x203FF);
  // Each default vector holds its own number, so a copy from the wrong slot shows.
  for (uint32_t n : {9u, 12u, 15u, 40u}) {
    const uint32_t at = 0xFFC00 + 0x3FC - 4 * n;
    fake.Poke(at, {0, 0, 0, uint8_t(n)});
  }
  ASSERT_EQ(uvSetVector(40, 0x20000, 1), 0);
  EXPECT_EQ(fake.Peek(0x20000 + 0x3FC - 160, 4), (std::vector<uint8_t>{0, 0, 0, 40}));
  // One call with -2 copies vectors 9, 12 and 15.
  ASSERT_EQ(uvSetVector(-2, 0x20000, 1), 0);
  for (uint32_t n : {9u, 12u, 15u})
    EXPECT_EQ(fake.Peek(0x20000 + 0x3FC - 4 * n, 4), (std::vector<uint8_t>{0, 0, 0, uint8_t(n)})) << n;
  fake.reg[16] = 0x20000;
  fake.Poke(0xFFFFC, {0xCA, 0xFE, 0, 0});
  // -1 copies the reset vector. The table argument is 0 here, and the copy lands in slot 0 of the
  // table that the base register names.
  ASSERT_EQ(uvSetVector(-1, 0, 0), 0);
  EXPECT_EQ(fake.Peek(0x203FC, 4), (std::vector<uint8_t>{0xCA, 0xFE, 0, 0}));
}

// The engine's vector entries reach the table through the target model.
TEST_F(StopTest, VectorEntriesPassToTheTable) {
  fake.Map(0xFFC00, 0xFFFFF);
  fake.Map(0x20000, 0x203FF);
  fake.reg[16] = 0x20000;
  ASSERT_EQ(vecWrite(3, 0x11223344u), 0);
  EXPECT_EQ(fake.Peek(0x203F0, 4), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44}));
  uint32_t v = 0;
  ASSERT_EQ(vecRead(3, &v), 0);
  EXPECT_EQ(v, 0x11223344u);
  fake.Poke(0xFFC00 + 0x3FC - 4 * 40, {0, 0, 0, 40});
  ASSERT_EQ(vecSet(40, 0x20000, 1), 0);
  EXPECT_EQ(fake.Peek(0x20000 + 0x3FC - 160, 4), (std::vector<uint8_t>{0, 0, 0, 40}));
  dbgClearErrors();
  EXPECT_EQ(vecRead(256, &v), -1);
  // A single 6: the refusal passes through the outer entry without being recorded twice.
  EXPECT_EQ(Errors(), (std::vector<uint16_t>{6}));
}

TEST_F(StopTest, RunAndEventModesOnlyForTheEmulator) {
  uint32_t mode = 9;
  EXPECT_EQ(ugSetRunMode(1), -1);
  EXPECT_EQ(ugReadRunMode(&mode), -1);
  // Answers 1 even though the mode cannot be read on this target. Likewise utResetEventModes below
  // succeeds without any event call.
  EXPECT_EQ(ugIsRunModeZero(), 1);
  fake.ClearLog();
  EXPECT_EQ(utResetEventModes(), 0);
  EXPECT_TRUE(fake.Calls("PqdiKZEvt").empty());
  fake.debugType = 0;
  fake.runMode = 2;
  EXPECT_EQ(ugIsRunModeZero(), 0);
  fake.runMode = 0;
  EXPECT_EQ(ugIsRunModeZero(), 1);
  ugSetRunModeOption(7);
  EXPECT_EQ(ugGetRunModeOption(), 7u);
  // Put back so that the 7 does not carry over into a later test.
  ugSetRunModeOption(0);
}

}  // namespace
