// Breaks and events of bin/emulinkb.so against emupeer's QE7320 model: the
// requests each call sends, what the back-end keeps, and the ROM breaks
// seen in the peer's memory (the chip's ROM break registers).
#include "link_backend_fixture.h"
#include "run/events.h"
#include "run/event_slots.h"

#include <functional>

namespace {

// The engine's event records and the back-end's words are one layout.
static_assert(PQDI_EVENT_WORDS == kUtEventWords);
// The unary plus turns both sides into plain integers, so that words from two enum types compare
// without a mixed-enum warning. The tests rely on these equalities: some fill a record by the
// PQDI_ names, others by the UT_ names, and both pass it to the same calls.
static_assert(+PQDI_EVENT_NUMBER == +UT_NUMBER && +PQDI_EVENT_ENABLED == +UT_ENABLED && +PQDI_EVENT_ADDRESS == +UT_ADDRESS);
static_assert(+PQDI_EVENT_ADDRESS_MASK == +UT_ADDRESS_MASK && +PQDI_EVENT_DATA == +UT_DATA && +PQDI_EVENT_DATA_MASK == +UT_DATA_MASK);
static_assert(+PQDI_EVENT_HAS_ADDRESS == +UT_HAS_ADDRESS && +PQDI_EVENT_HAS_MASK == +UT_HAS_MASK);
static_assert(+PQDI_EVENT_HAS_DATA == +UT_HAS_DATA && +PQDI_EVENT_HAS_DATA_MASK == +UT_HAS_DATA_MASK);
static_assert(+PQDI_EVENT_NOT_EQUAL == +UT_NOT_EQUAL && +PQDI_EVENT_ACCESS == +UT_ACCESS);
static_assert(+PQDI_EVENT_SIZE == +UT_SIZE && +PQDI_EVENT_PASS_COUNT == +UT_PASS && +PQDI_EVENT_CONDITION == +UT_CONDITION);
static_assert(+PQDI_EVENT_LINK == +UT_EVENT_LINK && +PQDI_EVENT_LINKED_NUMBER == +UT_LINKED_NUMBER);
static_assert(+PQDI_EVENT_TRIGGER == +UT_TRIGGER_WORD && +PQDI_EVENT_STOP_TRACE == +UT_STOP_TRACE);

// The number travels in word2. Every other field stays zero, so a case has to set whatever else
// its request depends on, such as the access mask of a data break.
PqdiBreakRequest Break(uint32_t number, uint32_t address) {
  PqdiBreakRequest b{};
  b.word2 = number;
  b.address.offset = address;
  return b;
}

// An event record with a full address mask, pass count 1 and the remaining words 0. Event numbers
// count from 1, while the requests carry the number less 1. Event(0, 0) also serves as the buffer
// of a read; since it starts out enabled, look at its words only after the read has returned 0.
struct Event {
  uint32_t w[PQDI_EVENT_WORDS] = {};
  Event(uint32_t number, uint32_t address, bool enabled = true) {
    w[PQDI_EVENT_NUMBER] = number;
    w[PQDI_EVENT_ENABLED] = enabled ? 1 : 0;
    w[PQDI_EVENT_ADDRESS] = address;
    w[PQDI_EVENT_ADDRESS_MASK] = 0xFFFFFFFFu;
    w[PQDI_EVENT_PASS_COUNT] = 1;
  }
};

using Call = std::function<int(kzsys::ModuleHandle&)>;
// One session's calls with their expected outcome. The requests and errors are compared as whole
// lists, so an extra entry, a missing one or a changed order fails the case.
struct RequestCase {
  const char* what;
  Call call;
  // Several outcomes may be packed into one number: 43 stands for a first read that gave 4 and a
  // second that gave 3.
  int result;
  Strings sent;
  std::vector<int> errors;
};

// Runs tables of calls, one session per case, and reaches the peer's memory through the back-end's
// own memory calls.
class Breaks : public Emulinkb {
 protected:
  // A failed expectation does not end the loop, so the later cases still run; the trace names the
  // case that failed.
  void RunCases(const std::string& state, uint32_t chipClass, const std::vector<RequestCase>& cases) {
    for (const RequestCase& c : cases) {
      SCOPED_TRACE(c.what);
      // A new session for each case, so that breaks, events and sequencer levels kept by one case
      // cannot change the requests of the next.
      StartSession(state, chipClass);
      EXPECT_EQ(c.call(module), c.result);
      EXPECT_EQ(Sent(), c.sent);
      EXPECT_EQ(host.ErrorCodes(), c.errors);
      // Closed by hand after the checks, so that requests sent on closing are not counted as the
      // case's own. The test framework calls TearDown once more when the test ends, so it has to
      // stand a second call.
      TearDown();
      // Cleared after the close, so that an error reported while closing does not show up in the
      // next case.
      host.ClearErrors();
    }
  }
  std::vector<uint8_t> Memory(uint32_t address, uint16_t n) {
    std::vector<uint8_t> out(n);
    const TargetAddress at{address, 0, 0};
    // An EXPECT, because the ASSERT macros return without a value and cannot be used in a function
    // that returns a vector. After a failed read the caller still gets n bytes.
    EXPECT_EQ(FN(PqdiMemRead)(&at, 0, &n, out.data()), 0);
    return out;
  }
  // Returns void so that ASSERT can be used. A failure leaves just this function, and the calling
  // test goes on.
  void Poke(uint32_t address, const std::vector<uint8_t>& bytes) {
    const TargetAddress at{address, 0, 0};
    ASSERT_EQ(FN(PqdiMemWrite)(&at, 0, uint16_t(bytes.size()), bytes.data()), 0);
  }
  void RunToStop() {
    ASSERT_EQ(FN(PqdiExecGoMCU)(), 0);
    PqdiExecStatus st{};
    for (int i = 0; i < 10 && st.runState != 2; ++i) ASSERT_EQ(FN(PqdiExecReadStatusMCU)(&st), 0);
    ASSERT_EQ(st.runState, 2u);
  }
};

// The lambda captures nothing, so the module comes in as a parameter under the name that the
// fixture's tests use. The macro is variadic because a body may hold commas outside parentheses,
// as in "Event one(1, 0x1000), two(2, 0x1100, false)", which would otherwise count as separate
// arguments.
#define CALL(...) [](kzsys::ModuleHandle& module) { __VA_ARGS__ }

// A data break's request is 'P' (50), the address, the kind 01, the number less 1, the value, a
// mask and a flag byte. In the flag byte the access mask is shifted up by four bits, 0x40 turns
// the compare on, 0x80 is the NOT sense and the low digit is the size: access 3, compare on and
// size 2 give 0x30 + 0x40 + 0x02 = 0x72. Without the compare the value is still sent, but the mask
// becomes all ones and the flags 0x32. Hardware breaks use kind 00 and their number unchanged,
// software breaks kind 80.
TEST_F(Breaks, EmulatorBreakRequests) {
  RunCases("[Monitor]\nFlagA=0x04\n", 3, {
      {"data break, compare on",
       CALL(PqdiBreakRequest b = Break(1, 0x2000); b.accessMask = 3; b.sizeCode = 2; b.valueCondition = 1;
            b.compareValue.low = 0x1234; b.compareMask.low = 0xFFFF; return FN(PqdiBrkSetData)(&b);),
       0, {"50 00 00 00 20 00 01 00 00 00 12 34 00 00 FF FF 72 00"}, {}},
      {"data break, compare off",
       CALL(PqdiBreakRequest b = Break(1, 0x2000); b.accessMask = 3; b.sizeCode = 2;
            b.compareValue.low = 0x1234; b.compareMask.low = 0xFFFF; return FN(PqdiBrkSetData)(&b);),
       0, {"50 00 00 00 20 00 01 00 00 00 12 34 FF FF FF FF 32 00"}, {}},
      {"data break 2, byte read, NOT",
       CALL(PqdiBreakRequest b = Break(2, 0x2001); b.accessMask = 1; b.sense = 1; return FN(PqdiBrkSetData)(&b);),
       0, {"50 00 00 00 20 01 01 01 00 00 00 00 FF FF FF FF 90 00"}, {}},
      {"hardware break 2: no pass count",
       CALL(PqdiBreakRequest b = Break(2, 0x3000); b.passCount = 7; return FN(PqdiBrkSetHard)(&b);),
       0, {"50 00 00 00 30 00 00 02 FF FF FF FF 00 00"}, {}},
      {"hardware break 0 with its pass count",
       CALL(PqdiBreakRequest b = Break(0, 0x3000); b.passCount = 7; return FN(PqdiBrkSetHard)(&b);),
       0, {"50 00 00 00 30 00 00 00 FF FF FF FF 00 00", "52 00 00 00 00 07 00 00"}, {}},
      {"software cancel, this break", CALL(PqdiBreakRequest b = Break(0, 0x1010); return FN(PqdiBrkCancelSoft)(&b, 1);),
       0, {"51 00 00 00 10 10 80 00"}, {}},
      {"software cancel, all", CALL(PqdiBreakRequest b = Break(0, 0x1010); return FN(PqdiBrkCancelSoft)(&b, 0);),
       0, {"51 00 00 00 10 10 80 01"}, {}},
      {"hardware cancel, all five", CALL(PqdiBreakRequest b = Break(3, 0x3000); return FN(PqdiBrkCancelHard)(&b, 0);),
       0,
       {"51 00 00 00 30 00 00 00", "51 00 00 00 30 00 00 01", "51 00 00 00 30 00 00 02", "51 00 00 00 30 00 00 03",
        "51 00 00 00 30 00 00 04"},
       {}},
      {"hardware cancel, this one", CALL(PqdiBreakRequest b = Break(3, 0x3000); return FN(PqdiBrkCancelHard)(&b, 1);),
       0, {"51 00 00 00 30 00 00 03"}, {}},
      {"data cancel, this one, number less 1",
       CALL(PqdiBreakRequest b = Break(2, 0x2000); return FN(PqdiBrkCancelData)(&b, 1);), 0,
       {"51 00 00 00 20 00 01 01"}, {}},
      {"data cancel, both", CALL(PqdiBreakRequest b = Break(2, 0x2000); return FN(PqdiBrkCancelData)(&b, 3);), 0,
       {"51 00 00 00 20 00 01 00", "51 00 00 00 20 00 01 01"}, {}},
      {"hit counts: only the hardware one asks",
       CALL(PqdiBreakRequest b = Break(3, 0x3000); uint32_t n = 0;
            return FN(PqdiBrkGetHitCountOfSoftBreak)(&b, &n) | FN(PqdiBrkGetHitCountOfDataBreak)(&b, &n) |
                   FN(PqdiBrkGetHitCountOfHardBreak)(&b, &n);),
       0, {"53 00 00 03"}, {}},
      {"watch on a data break: its pattern, then the go carries the flag",
       CALL(PqdiWatchRequest w{}; w.linkKind = 7; w.linkNumber = 1; w.address.offset = 0x4000; w.data.low = 0x55;
            w.size = 1; w.condition = 2; const int r = FN(PqdiBrkSetWatch)(&w);
            return r | FN(PqdiExecGoMCU)();),
       0, {"5A 64 00 10 00 00 00 00 00 00 00 00 00 40 00 00 00 00 55 01 20", "41 00 00 13 00 00 00 00 00 00 00 00 00"},
       {}},
      {"watch in the register mode on code break 2",
       CALL(PqdiWatchRequest w{}; w.linkKind = 6; w.linkNumber = 2; w.registerCode = 5; w.offsetValue = 0x10;
            w.registerMode = 1; w.condition = 1; return FN(PqdiBrkSetWatch)(&w);),
       0, {"5A 64 00 00 04 00 00 00 00 00 05 00 00 00 10 00 00 00 00 00 11"}, {}},
  });
}

TEST_F(Breaks, WatchNeedsTheExtraEventCapability) {
  // FlagB is the one difference from the session of the request table above, in which the same
  // kind of watch is sent as a 'Z' (5A) request.
  StartSession("[Monitor]\nFlagA=0x04\nFlagB=0x08\n", 3);
  PqdiWatchRequest w{};
  w.linkKind = 7;
  // The call reports success although the watch is not available; a caller learns that from the
  // maximum of 0 checked below.
  EXPECT_EQ(FN(PqdiBrkSetWatch)(&w), 0);
  ASSERT_EQ(FN(PqdiExecGoMCU)(), 0);
  // There is no Mark() between the two calls, so this one-entry list also shows that setting the
  // watch sent nothing. The fourth byte is 03 here and 13 in the watch case above: 0x10 is the
  // watch flag.
  EXPECT_EQ(Sent(), Strings{"41 00 00 03 00 00 00 00 00 00 00 00 00"});  // no watch flag
  EXPECT_EQ(FN(PqdiBrkGetWatchBreakMax)(), 0);
  EXPECT_EQ(FN(PqdiBrkGetDBreakMax)(), 2);
}

// Each break has a pair of registers 8 bytes apart: the address of a ROM word at 70B0 + 8 *
// number, with bit 31 as the arm bit, and the word to show in its place 4 bytes further on. Break
// 1 thus has its address at 70B8 and its data at 70BC.
TEST_F(Breaks, RomCBreaksShareAWordAndArmAroundARun) {
  StartSession("[Monitor]\nFlagA=0x04\n[Run]\nPolls=1\n", 3);
  Poke(0x1000, {0x11, 0x22, 0x33, 0x44});
  // 0x1000 and 0x1002 are the two halves of the word at 0x1000, so the data word of either break
  // must carry both break codes.
  PqdiBreakRequest first = Break(0, 0x1000), second = Break(1, 0x1002);
  ASSERT_EQ(FN(PqdiKZBrkSetRomC)(&first), 0);
  // The break code 9F 30 replaces the half at the break's address; the other half keeps the 33 44
  // read from memory.
  EXPECT_EQ(Memory(0x70B4, 4), (std::vector<uint8_t>{0x9F, 0x30, 0x33, 0x44}));
  ASSERT_EQ(FN(PqdiKZBrkSetRomC)(&second), 0);
  // Setting break 1 rewrites break 0's data word too. Otherwise the two registers would give
  // different contents for the same word.
  EXPECT_EQ(Memory(0x70B4, 4), (std::vector<uint8_t>{0x9F, 0x30, 0x9F, 0x30}));
  EXPECT_EQ(Memory(0x70BC, 4), (std::vector<uint8_t>{0x9F, 0x30, 0x9F, 0x30}));
  EXPECT_EQ(Memory(0x70B0, 4), (std::vector<uint8_t>{0x00, 0x00, 0x10, 0x00}));  // disarmed
  ASSERT_EQ(FN(PqdiKZBrkCancelRomC)(&second, 1), 0);
  // Cancelling break 1 puts the original 33 44 back into the word that break 0 still uses.
  EXPECT_EQ(Memory(0x70B4, 4), (std::vector<uint8_t>{0x9F, 0x30, 0x33, 0x44}));
  // Armed for the run (bit 31), disarmed when the stop is read.
  Mark();
  ASSERT_EQ(FN(PqdiExecGoMCU)(), 0);
  // The first request after the mark has to be the arming write, ahead of the go: address 70B0,
  // length 4, data 80 00 10 00, which is 0x1000 with bit 31 set.
  EXPECT_EQ(Sent().front(), "30 00 02 00 00 00 70 B0 00 00 00 04 80 00 10 00 00 00");
  EXPECT_EQ(Memory(0x70B0, 4), (std::vector<uint8_t>{0x80, 0x00, 0x10, 0x00}));
  PqdiExecStatus st{};
  // The disarming happens inside the status call that sees the stop, so the loop reads until run
  // state 2. The limit of ten keeps a peer that never stops from hanging the test; the memory
  // check below then fails.
  for (int i = 0; i < 10 && st.runState != 2; ++i) ASSERT_EQ(FN(PqdiExecReadStatusMCU)(&st), 0);
  EXPECT_EQ(Memory(0x70B0, 4), (std::vector<uint8_t>{0x00, 0x00, 0x10, 0x00}));
  // Refusals.
  struct Bad {
    // Number 8 lies past the last break, 7, and 0x1001 is odd while the break code fills an
    // aligned halfword.
    uint32_t number, address;
  } bad[] = {{8, 0x1000}, {0, 0x1001}};
  for (const Bad& b : bad) {
    host.ClearErrors();
    PqdiBreakRequest r = Break(b.number, b.address);
    EXPECT_EQ(FN(PqdiKZBrkSetRomC)(&r), -1);
    EXPECT_EQ(host.ErrorCodes(), std::vector<int>{275});
  }
}

// Here the arm bit is not part of the address register: one enable register holds a bit per area,
// and area 0 has its address at the base and its data 4 bytes after it. The calls have to come in
// the order init, set, go.
TEST_F(Breaks, RomPatchBreaksAreWrittenWhenArmed) {
  StartSession("[Monitor]\nFlagA=0x04\n[Run]\nPolls=1\n", 3);
  Poke(0x1000, {0x11, 0x22, 0x33, 0x44});
  Poke(0x7100, {0x01});  // slot 0 enabled by someone else
  const TargetAddress enable{0x7100, 0, 0};
  const uint32_t base = 0x7200;
  Mark();
  // Too many areas or a null enable address gives -1 without an error report and without a
  // request, so the caller has just the return value to go by.
  EXPECT_EQ(FN(PqdiKZBrkInitRomPatchBreakReg)(12, &enable, &base), -1);
  EXPECT_EQ(FN(PqdiKZBrkInitRomPatchBreakReg)(8, nullptr, &base), -1);
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{});
  EXPECT_EQ(Sent(), Strings{});
  ASSERT_EQ(FN(PqdiKZBrkInitRomPatchBreakReg)(8, &enable, &base), 0);
  PqdiBreakRequest b = Break(0, 0x1002);
  ASSERT_EQ(FN(PqdiKZBrkSetRomPatchBreak)(&b), 0);
  // Not armed: the enable bit cleared, the address register written, no data.
  EXPECT_EQ(Memory(0x7100, 1), std::vector<uint8_t>{0x00});
  // The break at 0x1002 is stored as the address of its word, 0x1000. The data stays 0 because the
  // patch word is not made until the run is armed.
  EXPECT_EQ(Memory(0x7200, 8), (std::vector<uint8_t>{0x00, 0x00, 0x10, 0x00, 0, 0, 0, 0}));
  ASSERT_EQ(FN(PqdiExecGoMCU)(), 0);
  // The first half is the 11 22 found in memory, the second the break code, since 0x1002 is the
  // upper half of the word.
  EXPECT_EQ(Memory(0x7204, 4), (std::vector<uint8_t>{0x11, 0x22, 0x9F, 0x30}));
  EXPECT_EQ(Memory(0x7100, 1), std::vector<uint8_t>{0x01});
  PqdiExecStatus st{};
  for (int i = 0; i < 10 && st.runState != 2; ++i) ASSERT_EQ(FN(PqdiExecReadStatusMCU)(&st), 0);
  EXPECT_EQ(Memory(0x7100, 1), std::vector<uint8_t>{0x00});
  // Eight areas were set up, so the valid numbers are 0 to 7.
  PqdiBreakRequest bad = Break(8, 0x1000);
  EXPECT_EQ(FN(PqdiKZBrkSetRomPatchBreak)(&bad), -1);
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{275});
}

// ------------------------------------------------------------ events
TEST_F(Breaks, EventRequests) {
  // Code, data, external code and external data events go out as kinds 00, 01, 10 and 11. An
  // external data event puts its value in the lane of the address: a byte 5A at 0x1001 becomes 00
  // 5A 00 00, with the mask 00 FF 00 00. A sequencer-linked event sends its pass count for the
  // level (10 01 is level 1), not for its own slot. In the last case the counters 1000005 and 7
  // read as 5 and 7; 5 * 100 + 7 * 10 + 1 = 571, where the 1 says that the second read gave the
  // same pair without new requests.
  RunCases("[Monitor]\nFlagA=0x04\n[Counters]\nHits=1000005,7\n", 3, {
      {"code event with trigger and mode 1: the mask's bit 0 cleared, pass count, status mark",
       CALL(uint32_t on = 1; FN(PqdiKZTrcSetTrigger)(&on); FN(PqdiKZEvtSetCEventMode)(1);
            Event e(1, 0x1000); const int r = FN(PqdiKZEvtSetCEvent)(e.w);
            return r != 0 ? r : e.w[PQDI_EVENT_ADDRESS_MASK] == 0xFFFFFFFEu ? 0 : 99;),
       0, {"40 00", "50 00 00 00 10 00 00 00 FF FF FF FE 08 01", "52 00 00 00 00 01 00 00", "40 00"}, {}},
      {"a disabled data event not held: stored, nothing sent",
       CALL(Event e(2, 0x2000, false); const int r = FN(PqdiKZEvtSetDataEvent)(e.w);
            Event back(0, 0); return r | FN(PqdiKZEvtReadDataEvent)(2, back.w) | (back.w[PQDI_EVENT_ADDRESS] != 0x2000);),
       0, {}, {}},
      {"data event with compare on a halfword: the mask cut to the size",
       CALL(Event e(1, 0x2000); e.w[PQDI_EVENT_HAS_DATA] = 1; e.w[PQDI_EVENT_SIZE] = 1; e.w[PQDI_EVENT_ACCESS] = 2;
            e.w[PQDI_EVENT_DATA + 1] = 0x1234; e.w[PQDI_EVENT_DATA_MASK + 1] = 0x1FFFF;
            return FN(PqdiKZEvtSetDataEvent)(e.w);),
       0, {"50 00 00 00 20 00 01 00 00 00 12 34 00 00 FF FF 61 00"}, {}},
      {"read results: out of range 3, none held 4",
       CALL(Event e(0, 0); const int none = FN(PqdiKZEvtReadCEvent)(1, e.w); Event c(1, 0x1000);
            FN(PqdiKZEvtSetCEvent)(c.w); return none * 10 + FN(PqdiKZEvtReadCEvent)(3, e.w);),
       43, {"50 00 00 00 10 00 00 00 FF FF FF FE 00 00", "52 00 00 00 00 01 00 00", "40 00"}, {}},
      {"disable all: one 'Q' for the enabled one",
       CALL(Event one(1, 0x1000), two(2, 0x1100, false); FN(PqdiKZEvtSetCEvent)(one.w); FN(PqdiKZEvtSetCEvent)(two.w);
            const int r = FN(PqdiKZEvtDisableCEvent)(0, nullptr); Event a(0, 0), b(0, 0);
            FN(PqdiKZEvtReadCEvent)(1, a.w); FN(PqdiKZEvtReadCEvent)(2, b.w);
            return r * 100 + int(a.w[PQDI_EVENT_ENABLED]) * 10 + int(b.w[PQDI_EVENT_ENABLED]);),
       0,
       {"50 00 00 00 10 00 00 00 FF FF FF FE 00 00", "52 00 00 00 00 01 00 00", "40 00", "52 00 00 00 00 01 00 01",
        "40 00", "51 00 00 00 10 00 00 00"},
       {}},
      {"cancel {2} with only 1 held: 3, nothing sent",
       CALL(Event one(1, 0x2000, false); FN(PqdiKZEvtSetDataEvent)(one.w); const uint32_t list[] = {2};
            return FN(PqdiKZEvtCancelDataEvent)(1, list);),
       3, {}, {}},
      {"list operations on an empty family: 4",
       CALL(const uint32_t list[] = {1}; return FN(PqdiKZEvtEnableExtCEvent)(1, list);), 4, {}, {}},
      {"external data event on a byte: value and mask in the address's lane",
       CALL(Event e(2, 0x1001); e.w[PQDI_EVENT_ACCESS] = 1; e.w[PQDI_EVENT_DATA + 1] = 0x5A;
            e.w[PQDI_EVENT_DATA_MASK + 1] = 0xFF; return FN(PqdiKZEvtSetExtDataEvent)(e.w);),
       0, {"50 00 00 00 10 01 11 01 FF FF FF FF 00 5A 00 00 00 FF 00 00 10 00 00 00"}, {}},
      {"external code event on the last sequencer level, its pass count from level 1",
       CALL(const uint32_t level[PQDI_SEQ_LEVEL_WORDS] = {3, 9, 1, 0}; FN(PqdiKZSeqSetSequential)(1, 1, level);
            Event e(3, 0x1200); e.w[PQDI_EVENT_SEQUENCER_LINK] = 1; e.w[PQDI_EVENT_PASS_COUNT] = 9;
            return FN(PqdiKZEvtSetExtCEvent)(e.w);),
       0, {"50 00 00 00 12 00 10 02 41 00 00 00", "52 00 00 00 00 09 10 01"}, {}},
      {"external data event as the reset level 0: level 0 carries its pass count too",
       CALL(const uint32_t level[PQDI_SEQ_LEVEL_WORDS] = {2, 4, 0, 1}; FN(PqdiKZSeqSetSequential)(0, 0, level);
            Event e(2, 0x2000); e.w[PQDI_EVENT_SEQUENCER_LINK] = 1; e.w[PQDI_EVENT_PASS_COUNT] = 4;
            return FN(PqdiKZEvtSetExtDataEvent)(e.w);),
       0, {"50 00 00 00 20 00 11 01 FF FF FF FF 00 00 00 00 00 00 00 00 00 80 00 00", "52 00 00 00 00 04 10 00"}, {}},
      {"external code event linked to code event 2",
       CALL(Event e(1, 0x1200); e.w[PQDI_EVENT_LINK] = 1; e.w[PQDI_EVENT_LINKED_NUMBER] = 2;
            return FN(PqdiKZEvtSetExtCEvent)(e.w);),
       0, {"50 00 00 00 12 00 10 00 00 00 00 11"}, {}},
      {"external code event at an odd address", CALL(Event e(1, 0x1001); return FN(PqdiKZEvtSetExtCEvent)(e.w);), -1,
       {}, {285}},
      {"event mode 1 changes nothing", CALL(uint32_t m = 9; FN(PqdiKZEvtSetMode)(1); FN(PqdiKZEvtReadMode)(&m);
                                            return int(m);), 0, {}, {}},
      {"hit counts read once per run",
       CALL(uint32_t a[2] = {}, b[2] = {}; FN(PqdiKZEvtReadSeqHitCount)(a); FN(PqdiKZEvtReadSeqHitCount)(b);
            return int(a[0] * 100 + a[1] * 10) + (b[0] == a[0] && b[1] == a[1]);),
       571, {"53 00 00 00", "53 00 00 01"}, {}},
  });
}

// An event the emulator took ('P') or let go ('Q') whose pass count ('R')
// it refused: the call fails, and the table holds the event as the
// emulator has it, with the pass count the emulator counts with (the last
// one it took for the code event, respectively for the external event's
// sequencer level; 0 before any), so that a later cancel, disable or
// enable reaches the emulator.
TEST_F(Breaks, EventWhosePassCountIsRefusedIsKeptAsTheEmulatorHasIt) {
  const std::string refused = "01 42 00 00 00 00 00 00";
  // The keys count 'R' (52) requests from the start of the session. The first belongs to the first
  // set, the second (taken) to the set again, the third to the disable and the fourth to the
  // external event. One more 'R' anywhere in this test would shift the refusals to other steps.
  StartSession("[Monitor]\nFlagA=0x04\n[Errors]\n52#1=" + refused + "\n52#3=" + refused + "\n52#4=" + refused + "\n", 3);
  Event code(1, 0x1000), read(0, 0);
  code.w[PQDI_EVENT_PASS_COUNT] = 7;
  EXPECT_EQ(FN(PqdiKZEvtSetCEvent)(code.w), -1);
  EXPECT_FALSE(host.Errors().empty());
  EXPECT_EQ(Sent(), (Strings{"50 00 00 00 10 00 00 00 FF FF FF FE 00 00", "52 00 00 00 00 07 00 00"}));
  ASSERT_EQ(FN(PqdiKZEvtReadCEvent)(1, read.w), 0);
  EXPECT_EQ(read.w[PQDI_EVENT_ENABLED], 1u);
  EXPECT_EQ(read.w[PQDI_EVENT_ADDRESS], 0x1000u);
  // No pass count has been taken yet, so the table shows 0 and not the 7 that was asked for.
  EXPECT_EQ(read.w[PQDI_EVENT_PASS_COUNT], 0u);
  Mark();
  const uint32_t one[] = {1};
  EXPECT_EQ(FN(PqdiKZEvtCancelCEvent)(1, one), 0);
  // Had the failed set dropped the event from the table, this cancel would find nothing to send
  // and the break would stay in the emulator.
  EXPECT_EQ(Sent(), Strings{"51 00 00 00 10 00 00 00"});
  // Set again (its 'R' taken), then disabled with its 'R' refused: the
  // disabled copy keeps the pass count 7, and an enable sends it again.
  host.ClearErrors();
  ASSERT_EQ(FN(PqdiKZEvtSetCEvent)(code.w), 0);
  code.w[PQDI_EVENT_ENABLED] = 0;
  code.w[PQDI_EVENT_PASS_COUNT] = 9;
  Mark();
  // Setting a held event with its enabled word 0 lets it go with 'Q' and then sends the new pass
  // count, which is the third 'R'.
  EXPECT_EQ(FN(PqdiKZEvtSetCEvent)(code.w), -1);
  EXPECT_EQ(Sent(), (Strings{"51 00 00 00 10 00 00 00", "52 00 00 00 00 09 00 00"}));
  ASSERT_EQ(FN(PqdiKZEvtReadCEvent)(1, read.w), 0);
  EXPECT_EQ(read.w[PQDI_EVENT_ENABLED], 0u);
  EXPECT_EQ(read.w[PQDI_EVENT_PASS_COUNT], 7u);
  Mark();
  // A count of 0 with no list means every held event of the family.
  EXPECT_EQ(FN(PqdiKZEvtEnableCEvent)(0, nullptr), 0);
  // No 'R' follows the 'P': the emulator still counts with 7, the value that the table kept.
  EXPECT_EQ(Sent(), Strings{"50 00 00 00 10 00 00 00 FF FF FF FE 00 00"});
  // An external code event on sequencer level 1 whose level pass count is
  // refused: held as sent, with level 1's pass count so far (none).
  host.ClearErrors();
  // The first two words match the event set below, number 3 and pass count 9. The call itself
  // sends nothing; the level goes out with the event.
  const uint32_t level[PQDI_SEQ_LEVEL_WORDS] = {3, 9, 1, 0};
  ASSERT_EQ(FN(PqdiKZSeqSetSequential)(1, 1, level), 0);
  Event ext(3, 0x1200);
  ext.w[PQDI_EVENT_SEQUENCER_LINK] = 1;
  ext.w[PQDI_EVENT_PASS_COUNT] = 9;
  Mark();
  EXPECT_EQ(FN(PqdiKZEvtSetExtCEvent)(ext.w), -1);
  EXPECT_EQ(Sent(), (Strings{"50 00 00 00 12 00 10 02 41 00 00 00", "52 00 00 00 00 09 10 01"}));
  ASSERT_EQ(FN(PqdiKZEvtReadExtCEvent)(3, read.w), 0);
  EXPECT_EQ(read.w[PQDI_EVENT_ENABLED], 1u);
  EXPECT_EQ(read.w[PQDI_EVENT_PASS_COUNT], 0u);
  Mark();
  const uint32_t three[] = {3};
  EXPECT_EQ(FN(PqdiKZEvtDisableExtCEvent)(1, three), 0);
  // The event is addressed by its own number less 1 (10 02), unlike its pass count above, which
  // went to level 1 (10 01).
  EXPECT_EQ(Sent(), Strings{"51 00 00 00 12 00 10 02"});
}

// A list operation whose request the emulator refuses partway: the call
// fails, and the table holds what the emulator holds: the events whose
// request it took changed, the refused one and the later ones as they
// were; the same operation again sends only what is left.
TEST_F(Breaks, ListOperationRefusedPartwayChangesWhatTheEmulatorTook) {
  const std::string refused = "01 42 00 00 00 00 00 00";
  // The requests for events 1 to 3 at 0x1200, 0x1210 and 0x1220. No 'R' goes with them, as these
  // events are not linked to the sequencer.
  const std::string p1 = "50 00 00 00 12 00 10 00 00 00 00 00", p2 = "50 00 00 00 12 10 10 01 00 00 00 00",
                    p3 = "50 00 00 00 12 20 10 02 00 00 00 00";
  const std::string q1 = "51 00 00 00 12 00 10 00", q2 = "51 00 00 00 12 10 10 01", q3 = "51 00 00 00 12 20 10 02";
  const struct {
    const char* what;
    // Counted over the session, so the preparation must not send the refused kind itself. That is
    // why the enable case sets its events disabled: enabled ones would use up 'P' requests 1 to 3
    // before the call under test.
    const char* refusedRequest;  // [Errors] key of the emulator's refusal
    bool setEnabled;             // the three external code events set enabled, else disabled
    Call call;
    // The third request is absent from the first list because the operation stops at the refusal.
    // The second list starts with the refused event, and event 1 is not sent twice.
    Strings sent, again;      // the failing call's requests; the same call's next ones
    std::vector<int> states;  // after the failing call, events 1 to 3: 1 enabled, 0 disabled, -1 none
  } cases[] = {
      {"disable all, the second 'Q' refused", "51#2", true, CALL(return FN(PqdiKZEvtDisableExtCEvent)(0, nullptr);),
       {q1, q2}, {q2, q3}, {0, 1, 1}},
      {"cancel all, the second 'Q' refused", "51#2", true,
       CALL(return FN(PqdiKZEvtCancelExtCEvent)(0xFFFFFFFFu, nullptr);), {q1, q2}, {q2, q3}, {-1, 1, 1}},
      {"enable all, the second 'P' refused", "50#2", false, CALL(return FN(PqdiKZEvtEnableExtCEvent)(0, nullptr);),
       {p1, p2}, {p2, p3}, {1, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartSession("[Monitor]\nFlagA=0x04\n[Errors]\n" + std::string(c.refusedRequest) + "=" + refused + "\n", 3);
    for (uint32_t n = 1; n <= 3; ++n) {
      Event e(n, 0x1200 + 0x10 * (n - 1), c.setEnabled);
      ASSERT_EQ(FN(PqdiKZEvtSetExtCEvent)(e.w), 0);
    }
    // Leaves the requests of the three sets out of the comparison.
    Mark();
    EXPECT_EQ(c.call(module), -1);
    EXPECT_FALSE(host.Errors().empty());
    EXPECT_EQ(Sent(), c.sent);
    std::vector<int> states;
    for (uint32_t n = 1; n <= 3; ++n) {
      Event read(0, 0);
      // A read that does not return 0 means that the event is not held, as event 1 after the
      // cancel.
      states.push_back(FN(PqdiKZEvtReadExtCEvent)(n, read.w) == 0 ? int(read.w[PQDI_EVENT_ENABLED]) : -1);
    }
    EXPECT_EQ(states, c.states);
    host.ClearErrors();
    Mark();
    // The refusal was for the second request of its kind alone, so the repeat goes through.
    EXPECT_EQ(c.call(module), 0);
    EXPECT_EQ(Sent(), c.again);
    TearDown();
    host.ClearErrors();
  }
}

// Data events as the engine's callers fill them (the words of run/events.h):
// the data compare is word 9, the extended record's word 17 is not read.
TEST_F(Breaks, DataEventsFollowTheEngineWords) {
  // The mask field has two uses: with the compare on it carries the data mask, with the compare
  // off the address mask, as FF00 in the third row. The flag byte adds up as for data breaks: not
  // equal 0x80, compare 0x40, written 0x20 and word size 0x02 give E2.
  struct Row {
    const char* what;
    std::vector<std::pair<int, uint32_t>> words;
    const char* sent;
  } rows[] = {
      {"compare on a byte: the data mask cut to the byte",
       {{UT_HAS_DATA, 1}, {UT_HAS_DATA_MASK, 1}, {UT_DATA + 1, 0x1234}, {UT_DATA_MASK + 1, 0xFFFF}, {UT_SIZE, 0},
        {UT_ACCESS, 3}},
       "50 00 00 00 20 00 01 00 00 00 12 34 00 00 00 FF 70 00"},
      {"not equal on a word, written",
       {{UT_HAS_DATA, 1}, {UT_NOT_EQUAL, 1}, {UT_DATA + 1, 0xCAFE}, {UT_DATA_MASK + 1, 0xFFFFFFFF}, {UT_SIZE, 2},
        {UT_ACCESS, 2}},
       "50 00 00 00 20 00 01 00 00 00 CA FE FF FF FF FF E2 00"},
      {"compare off: the address mask, the value not compared",
       {{UT_HAS_MASK, 1}, {UT_ADDRESS_MASK, 0xFF00}, {UT_DATA + 1, 0x1234}, {UT_SIZE, 2}, {UT_ACCESS, 1}},
       "50 00 00 00 20 00 01 00 00 00 12 34 00 00 FF 00 12 00"},
      {"only the extended record's compare word: compare off",
       {{UT_COMPARE, 1}, {UT_DATA + 1, 0x1234}, {UT_DATA_MASK + 1, 0xFF}, {UT_SIZE, 0}, {UT_ACCESS, 3}},
       "50 00 00 00 20 00 01 00 00 00 12 34 FF FF FF FF 30 00"},
  };
  std::vector<RequestCase> cases;
  // CALL cannot be used here, since its lambda captures nothing. Each case takes its own copy of
  // the row's words and so does not depend on the row.
  for (const Row& row : rows)
    cases.push_back({row.what,
                     [words = row.words](kzsys::ModuleHandle& module) {
                       uint32_t e[kUtEventWords] = {};
                       e[UT_NUMBER] = 1, e[UT_ENABLED] = 1, e[UT_HAS_ADDRESS] = 1, e[UT_ADDRESS] = 0x2000;
                       e[UT_ADDRESS_MASK] = 0xFFFFFFFFu, e[UT_PASS] = 1;
                       // Applied after the defaults, so a row can replace them, as the third one
                       // does with the address mask.
                       for (const auto& [word, value] : words) e[word] = value;
                       return FN(PqdiKZEvtSetDataEvent)(e);
                     },
                     0,
                     {row.sent},
                     {}});
  RunCases("[Monitor]\nFlagA=0x04\n", 3, cases);
}

TEST_F(Breaks, EventModeZeroSendsTheTraceSettingsAgain) {
  StartSession("[Monitor]\nFlagA=0x04\n", 3);
  // Mode 2 is set first so that the next call has a mode to leave; its two requests are checked
  // here and then marked off.
  ASSERT_EQ(FN(PqdiKZEvtSetMode)(2), 0);
  EXPECT_EQ(Sent(), (Strings{"61 00", "60 00 02 83"}));
  Mark();
  ASSERT_EQ(FN(PqdiKZEvtSetMode)(0xFFFFFFFFu), 0);
  // The 60 00 01 10 setting is expected twice in a row, and the closing 40 00 is the same status
  // mark that ends a successful set of a code event.
  EXPECT_EQ(Sent(), (Strings{"61 00", "60 00 01 10", "60 00 01 10", "40 00"}));
  // The mark: word 15 reads 1 until the next run.
  PqdiExecStatus st{};
  ASSERT_EQ(FN(PqdiExecReadStatusMCU)(&st), 0);
  EXPECT_EQ(st.word15, 1u);
}

}  // namespace
