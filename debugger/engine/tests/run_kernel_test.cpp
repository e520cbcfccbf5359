// The kernel awareness: the symbol cache, the system-call and error-name
// tables, the field texts and the task trace ring, over a kernel image in
// the fake back-end's memory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/errors.h"
#include "fake_backend.h"
#include "kernel_image.h"
#include "run/breaks.h"
#include "run/target_calls.h"
#include "run/go_step.h"
#include "run/kernel_objects.h"
#include "run/registers.h"

namespace {

int g_lookups = 0;
int countingSource(const char* name, TargetAddress* out) {
  ++g_lookups;
  if (std::strcmp(name, "present") != 0) return 0;
  *out = TargetAddress{0x1234, 0, 0};
  return 1;
}

class KernelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.Map(0, 0xFFFF);
    dbgClearErrors();
    ufReset();  // no call result left by an earlier test
  }
  kzfake::FakeBackend fake;
};

TEST_F(KernelTest, SymbolCacheKeepsHitsAndMissesUpTo128Names) {
  uoSetSymbolSource(countingSource);
  g_lookups = 0;
  TargetAddress at{};
  EXPECT_EQ(uoLookupSymbol("present", &at), 1);
  EXPECT_EQ(at.offset, 0x1234u);
  EXPECT_EQ(uoLookupSymbol("missing", &at), 0);
  EXPECT_EQ(uoLookupSymbol("present", &at), 1);
  EXPECT_EQ(uoLookupSymbol("missing", &at), 0);
  EXPECT_EQ(g_lookups, 2);
  for (int i = 0; i < 126; ++i) uoLookupSymbol(("s" + std::to_string(i)).c_str(), &at);
  EXPECT_EQ(g_lookups, 128);
  // The 129th name is asked for every time.
  uoLookupSymbol("late", &at);
  uoLookupSymbol("late", &at);
  EXPECT_EQ(g_lookups, 130);
  uoResetSymbolCache(0);
  uoLookupSymbol("present", &at);
  EXPECT_EQ(g_lookups, 131);
  uoSetSymbolSource(nullptr);
}

TEST_F(KernelTest, SystemCallsAndErrorNames) {
  EXPECT_EQ(uoFindSysCall("sta_tsk"), 0xFFE9);
  EXPECT_EQ(uoFindSysCall("Pget_Blf"), 0xFF99);
  EXPECT_EQ(uoFindSysCall("nothing"), 0);
  EXPECT_EQ(uoSysCallEntry(0xFFEC)->issue, 0u);  // REF_TSK
  EXPECT_EQ(uoSysCallEntry(0x1234)->code, 0);
  EXPECT_STREQ(uoGetSysCallNameAt(0), "STA_TSK");
  EXPECT_STREQ(uoGetSysCallNameAt(kUoSysCallCount - 1), "REF_MPF");
  EXPECT_EQ(uoGetSysCallNameAt(kUoSysCallCount), nullptr);
  EXPECT_STREQ(uoErrorName(-85), "E_TMOUT");
  EXPECT_STREQ(uoErrorName(-90), "E_AROVR");
  EXPECT_STREQ(uoErrorName(-1), "unknown error");
}

TEST_F(KernelTest, VersionAndBreakData) {
  kzfake::KernelImage k(fake);
  uint32_t version = 0;
  EXPECT_EQ(uoReadVersion(&version), 0);
  k.symbols["R_version"] = k.alloc(8);
  k.put16(k.symbols["R_version"] + 6, 0x0310);
  // A symbol missing at the first look-up stays missing until the cache is emptied.
  EXPECT_EQ(uoReadVersion(&version), 0);
  uoResetSymbolCache(0);
  EXPECT_EQ(uoReadVersion(&version), 1);
  EXPECT_EQ(version, 0x03100000u);
  k.tasks(4);
  for (const char* name : {"R_D_xbrsrc", "R_D_xbrdes", "R_D_sbrfnc", "R_D_sbrtsk", "R_D_brkflg2"})
    k.symbols[name] = k.alloc(2);
  k.put16(k.symbols["R_D_brkflg2"], 0x4);
  ASSERT_EQ(uoSetDispatchBreakData(1, 3), 0);
  ASSERT_EQ(uoSetSysCallBreakData(0xFFE9, 2), 0);
  EXPECT_EQ(fake.Peek(k.symbols["R_D_xbrdes"], 2), (std::vector<uint8_t>{0, 3}));
  EXPECT_EQ(fake.Peek(k.symbols["R_D_sbrfnc"], 2), (std::vector<uint8_t>{0xFF, 0xE9}));
  EXPECT_EQ(fake.Peek(k.symbols["R_D_brkflg2"], 2), (std::vector<uint8_t>{0, 7}));
  ASSERT_EQ(uoClearDispatchBreakData(), 0);
  EXPECT_EQ(fake.Peek(k.symbols["R_D_brkflg2"], 2), (std::vector<uint8_t>{0, 5}));
  EXPECT_EQ(uoSetDispatchBreakData(5, 1), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 6);
}

TEST_F(KernelTest, ResultOfAFinishedSystemCall) {
  const struct {
    uint16_t code;
    uint32_t r12, r13;
    const char* text;
  } cases[] = {{0xFFE9, uint32_t(-85), 0, "E_TMOUT"},
               {0xFFE9, uint32_t(-23), 0, "unknown error"},
               {0xFFE9, 0, 0, "E_OK"},
               {0xFFD8, 0, 3, "wupcnt = 3"},
               {0xFF98, 0, 0x2000, "blk = H'00002000"}};
  for (const auto& c : cases) {
    fake.reg[12] = c.r12;
    fake.reg[13] = c.r13;
    urRefreshRegisters();
    const UoSysCallRequest request{c.code, {0, 0, 0}};
    char text[64];
    int32_t error = 1;
    ASSERT_EQ(uoFormatSysCallResult(&request, text, sizeof text, &error), 0);
    EXPECT_STREQ(text, c.text);
    EXPECT_EQ(error, int32_t(c.r12));
  }
}

TEST_F(KernelTest, FieldTexts) {
  char b[128];
  const struct {
    uint32_t state;
    const char* text;
  } states[] = {{0x10, "[status]  TTS_DMT"},
                {0x20 | 0x04, "[status]  TTS_DBG|TTS_WAI"},
                {0x04 | 0x08 | 0x20000, "[status]  TTS_WAI|TTS_SUS|TTW_DLY"},
                {0x08, "[status]  TTS_SUS"},
                {0, "[status]  TTS_RDY"}};
  for (const auto& s : states) {
    ASSERT_EQ(uoFormatTaskStatus(1, s.state, b, sizeof b, 0), 0);
    EXPECT_STREQ(b, s.text);
  }
  const UoFlagWaiter w{3, 0x55, 3};
  uoFormatFlagWaiter(&w, b, sizeof b, 0);
  EXPECT_STREQ(b, "[wtskid]  0003 (waiptn:00000055; wfmode:TWF_ORW|TWF_CLR)");
  EXPECT_NE(uoFormatCycActivation(3, b, sizeof b, 1), 0);
  uoFormatTimeoutEntry(2, 0x20000, 0x40, b, sizeof b, 1);
  EXPECT_STREQ(b, "D0002 (lfttim:00000040)");
}

TEST_F(KernelTest, TaskTraceRingWraps) {
  kzfake::KernelImage k(fake);
  // Five frames written into a ring of four: the oldest is overwritten.
  k.traceRing(4, {{0, 1, 0xFF, 0xE9, 0, 2},
                  {0, 1, 0, 0, 0, 7},
                  {0, 0, 0xFF, 0xE9, 0, 3},
                  {0, 5, 0xFF, 0xDB, 0, 4},
                  {0, 4, 0, 0, 0, 0}});
  int32_t first = 0, last = 0;
  ASSERT_EQ(uoTrcGetFrameRange(&first, &last), 0);
  EXPECT_EQ(first, -3);
  EXPECT_EQ(last, 0);
  char b[128];
  uoTrcFormatHeader(b, sizeof b, first, last);
  EXPECT_STREQ(b, "frame no.  task-id  ilm   systemcall (-00003 .. 00000)");
  const char* const want[] = {"-00003 :   ----     0007  code=0x0000", "-00002 :   0003     ----  STA_TSK",
                              "-00001 :   0004     ----  (timeout) TSLP_TSK", " 00000 :   IDLE     ----  (dispatch)"};
  for (int32_t n = first; n <= last; ++n) {
    UoTraceFrame f{};
    ASSERT_EQ(uoTrcReadFrame(n, &f), 0) << n;
    uint32_t lines = 0;
    ASSERT_EQ(uoTrcFormatFrame(b, sizeof b, &lines, n, &f), 0);
    EXPECT_EQ(lines, 1u);
    EXPECT_STREQ(b, want[n + 3]);
  }
  UoTraceFrame f{};
  EXPECT_EQ(uoTrcReadFrame(1, &f), -1);
  // Switching the trace on keeps the other flag bits; clearing empties it.
  k.put16(k.symbols["R_D_brkflg2"], 0x3);
  ASSERT_EQ(uoTrcEnable(1), 0);
  EXPECT_EQ(fake.Peek(k.symbols["R_D_brkflg2"], 2), (std::vector<uint8_t>{0, 7}));
  ASSERT_EQ(uoTrcClear(), 0);
  ASSERT_EQ(uoTrcGetFrameRange(&first, &last), 0);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(utIsDisplayChanged(), 1);
  // A task id above the kernel's highest is refused.
  k.tasks(2);
  EXPECT_EQ(uoTrcSetId(3), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 6);
  EXPECT_EQ(uoTrcSetId(2), 0);
}

TEST_F(KernelTest, OneValueFieldsInBothForms) {
  using Field = int (*)(uint32_t, char*, uint32_t, int);
  const struct {
    Field format;
    uint32_t value;
    const char *shortText, *longText;
  } cases[] = {
      {uoFormatTaskId, 0x1A, "001a", "[tskid]   001a"},
      {uoFormatInitPriority, 3, "0003", "[itskpri] 0003"},
      {uoFormatStackPointer, 0x8000, "00008000", "[stack]   00008000"},
      {uoFormatQueueTaskCount, 2, "0002", "[tskcnt]   0002"},
      {uoFormatAlmAddress, 0x1234, "001234", "[almadr]  001234"},
      {uoFormatTmooqAddress, 0xFF00, "0000ff00", "[tmooqadr] 0000ff00"},
      {uoFormatMbxTaskCount, 0, "0000  ", "[tskcnt]  NONE  "},
      {uoFormatMpfTaskCount, 5, "0005  ", "[tskcnt]  0005  "},
      {uoFormatMsgCount, 0, "0000", "[msgcnt]  NONE"},
      {uoFormatMsgCount, 1, "0001", "[msgcnt]  0001"},
  };
  char b[64];
  for (const auto& c : cases) {
    ASSERT_EQ(c.format(c.value, b, sizeof b, 1), 0);
    EXPECT_STREQ(b, c.shortText);
    ASSERT_EQ(c.format(c.value, b, sizeof b, 0), 0);
    EXPECT_STREQ(b, c.longText);
  }
  // 48-bit times keep 16 bits of their high word.
  uoFormatCycTime(0x12345, 0x6789ABCD, b, sizeof b, 0);
  EXPECT_STREQ(b, "[cyctime] 23456789abcd");
  ASSERT_EQ(uoFormatCycState(1, 0, 0x40, b, sizeof b), 0);
  EXPECT_STREQ(b, "TCY-ON(lfttim:000000000040)");
  ASSERT_EQ(uoFormatCycState(0, 0, 0x40, b, sizeof b), 0);
  EXPECT_STREQ(b, "TCY-OFF");
  EXPECT_NE(uoFormatCycState(3, 0, 0, b, sizeof b), 0);
  const UoTimerEntry alarm{1, 2}, cyclic{0, 7};
  uoFormatTimerQueueEntry(&alarm, b, sizeof b, 1);
  EXPECT_STREQ(b, "A0002");
  uoFormatTimerQueueEntry(&cyclic, b, sizeof b, 0);
  EXPECT_STREQ(b, "[cycno]   0007");
  char t[32];
  uoFormatTimeoutTaskSplit(3, 0x10, t, b, sizeof b, 0);
  EXPECT_STREQ(t, "[tskid]   0003");
  EXPECT_STREQ(b, "[lfttim]  00000010");
  uoFormatTimeoutTask(3, 0x10, b, sizeof b, 1);
  EXPECT_STREQ(b, "0003 (lfttim:00000010)");
  // Texts are cut to the caller's buffer.
  uoFormatTcbAddress(0x12345678, b, 6, 0);
  EXPECT_STREQ(b, "[tcba");
}

TEST_F(KernelTest, ReadersRefuseMissingIdsAndEndCorruptQueues) {
  kzfake::KernelImage k(fake);
  k.tasks(8);
  const std::vector<uint32_t> sem = k.table("R_Isem", 2, 16, 16);
  UoObjectInfo o{};
  UoTaskInfo t{};
  for (uint32_t id : {0u, 9u}) {
    EXPECT_EQ(uoReadTask(id, &t), -1) << id;
    EXPECT_EQ(dbgGetErrorCount(), 0) << id;
  }
  EXPECT_EQ(uoReadSemaphore(3, &o), -1);
  EXPECT_EQ(uoReadEventFlag(1, &o), -1);  // no table at all
  EXPECT_EQ(dbgGetErrorCount(), 0);
  // 2, 3, 4, 5 and then 4 again, never back to the head: the walk ends
  // after as many tasks as the kernel has.
  k.put32(sem[0], k.task(2));
  k.put32(k.task(2), k.task(3));
  k.put32(k.task(3), k.task(4));
  k.put32(k.task(4), k.task(5));
  k.put32(k.task(5), k.task(4));
  ASSERT_EQ(uoReadSemaphore(1, &o), 0);
  ASSERT_EQ(o.waiterCount, 8u);
  EXPECT_EQ(std::vector<uint16_t>(o.waiters, o.waiters + 8), (std::vector<uint16_t>{2, 3, 4, 5, 4, 5, 4, 5}));
  uoFreeObject(&o);
  // A task linked to itself is listed once.
  k.put32(sem[1], k.task(4));
  k.put32(k.task(4), k.task(4));
  ASSERT_EQ(uoReadSemaphore(2, &o), 0);
  EXPECT_EQ(o.waiterCount, 1u);
  uoFreeObject(&o);
  // A link out of the target's memory fails the read and hands out nothing.
  k.put32(k.task(4), 0x20000);
  EXPECT_EQ(uoReadSemaphore(2, &o), -1);
  EXPECT_EQ(o.waiters, nullptr);
  dbgClearErrors();  // the memory layer's error of the refused read
  // A ready queue link into the middle of a control block ends the queue.
  k.symbols["R_Tpri_Lev"] = k.alloc(4);
  k.put32(k.symbols["R_Tpri_Lev"], 1);
  k.symbols["R_Rdyq_Tbl"] = k.alloc(8);
  k.put32(k.symbols["R_Rdyq_Tbl"], k.task(5));
  k.put32(k.task(5), k.task(6) + 2);
  UoQueueInfo q{};
  ASSERT_EQ(uoReadReadyQueue(1, &q), 0);
  EXPECT_EQ(q.count, 1u);
  std::free(q.elements);
  EXPECT_EQ(uoReadReadyQueue(2, &q), -1);
  // An empty mailbox; a cyclic handler without a definition.
  const std::vector<uint32_t> mbx = k.table("R_Imbx", 1, 16, 20);
  k.queue(mbx[0], {});
  k.put32(mbx[0] + 8, mbx[0] + 8);
  ASSERT_EQ(uoReadMailbox(1, &o), 0);
  EXPECT_EQ(o.messageCount, 0u);
  EXPECT_EQ(o.waiterCount, 0u);
  const std::vector<uint32_t> cyc = k.table("R_Icyc", 1, 16, 28);
  k.symbols["R_Tmoq_64"] = k.alloc(4);
  k.put32(cyc[0] + 16, 0xFFFFFFFFu);
  k.put32(cyc[0] + 20, 1);
  ASSERT_EQ(uoReadCyclic(1, &o), 0);
  EXPECT_EQ(o.handler, 0xFFFFFFFFu);
  EXPECT_EQ(o.activation, 0u);
  EXPECT_EQ(dbgGetErrorCount(), 0);
}

TEST_F(KernelTest, ASystemCallsAnswerIsReadAtItsReturn) {
  fake.reg[22] = 0x10;                // PS: the I flag set
  fake.reg[16] = 0xFC00;              // TBR: vector 64 at 0xFC00 + 0x2FC
  fake.reg[23] = 0x2000;              // PC
  fake.reg[12] = 0x1212;
  fake.Poke(0xFC00 + 0x3FC - 4 * 64, {0, 0, 0x30, 0});
  urRefreshRegisters();
  const struct {
    uint16_t code;
    uint32_t r12, r13;
    const char* text;
  } cases[] = {{0xFFE9, uint32_t(-85), 0, "E_TMOUT"}, {0xFFD8, 0, 3, "wupcnt = 3"}};
  for (const auto& c : cases) {
    const UoSysCallRequest request{c.code, {1, 2, 0}};
    const uint32_t record[4] = {c.code, 1, 2, 0};
    ASSERT_EQ(ufCallSystemCall(record, uoGetSysCallName(c.code)), 0);
    ASSERT_EQ(uoIssueSysCall(&request), 0);
    EXPECT_EQ(fake.reg[23], 0x3000u);
    EXPECT_EQ(fake.reg[12], uint32_t(c.code) - 0x10000u);
    // The kernel returns to the call's return address with its answer.
    fake.reg[12] = c.r12;
    fake.reg[13] = c.r13;
    fake.reg[23] = 0x2000;
    ASSERT_EQ(ufCheckCallEnd(), 0);
    EXPECT_EQ(fake.reg[12], 0x1212u);  // the context is back
    ASSERT_NE(ufGetCallResult(), nullptr);
    EXPECT_STREQ(ufGetCallResult(), c.text);
    char text[64] = "";
    int32_t error = 1;
    ASSERT_EQ(uoFormatSysCallResult(&request, text, sizeof text, &error), 0);
    EXPECT_STREQ(text, c.text);
    EXPECT_EQ(error, int32_t(c.r12));
  }
  // Through a run: the go stops at the return break, the stop is the
  // call's end (reason 253) and the answer is the call's result.
  const UoSysCallRequest request{0xFFE9, {1, 2, 0}};
  const uint32_t record[4] = {0xFFE9, 1, 2, 0};
  ASSERT_EQ(ufCallSystemCall(record, "STA_TSK"), 0);
  ASSERT_EQ(uoIssueSysCall(&request), 0);
  fake.reg[12] = uint32_t(-90);
  fake.script = {kzfake::FakeBackend::Stopped(0x2000, 5)};
  ASSERT_EQ(ugRunRequest(UG_GO, 0, 1, 0), 0);
  for (int n = 0; ugIsRunning() && n < 10; ++n) ugPollRun();
  EXPECT_EQ(ugGetStopReason(), 253u);
  EXPECT_EQ(fake.reg[12], 0x1212u);
  ASSERT_NE(ufGetCallResult(), nullptr);
  EXPECT_STREQ(ufGetCallResult(), "E_AROVR");
  // A tool call's result comes from R12 with the kind word 0x9300, else
  // from R4.
  EXPECT_EQ(uoCallResultRegister(), 12);
  uoSetCallKind(0x9301);
  EXPECT_EQ(uoCallResultRegister(), 4);
  fake.reg[4] = 0x44;
  urRefreshRegisters();
  ASSERT_EQ(ufPrepareCall(), 0);
  fake.reg[4] = 0x77;  // the called code's answer
  urRefreshRegisters();
  I64Value v{};
  ASSERT_EQ(uoReadCallResult(&v), 0);
  EXPECT_EQ(v.low, 0x77u);
  EXPECT_EQ(ufIsCallPending(), 0);
  EXPECT_EQ(fake.reg[4], 0x44u);
  uoSetCallKind(0x9300);
}

TEST_F(KernelTest, ANewProgramForgetsTheKernelBreaks) {
  ASSERT_EQ(ubSetDispatchBreak(1, 2), 0);
  ASSERT_EQ(ubSetSysCallBreak(0xFFE9, 1), 0);
  uoResetSymbolCache(1);
  int32_t state = 5;
  EXPECT_EQ(ubIsDispatchBreakSet(&state), 4);
  EXPECT_EQ(ubIsSysCallBreakSet(&state), 4);
}

}  // namespace

namespace {

// The kernel breaks in the kernel's debug data: setting writes the ids and
// the flag bit, disable clears the bit, enable writes them again, a refused
// id keeps the break as it was.
TEST_F(KernelTest, KernelBreaksLiveInTheKernelsDebugData) {
  kzfake::KernelImage k(fake);
  k.tasks(4);
  for (const char* name : {"R_D_xbrsrc", "R_D_xbrdes", "R_D_sbrfnc", "R_D_sbrtsk", "R_D_brkflg2"})
    k.symbols[name] = k.alloc(2);
  auto peek = [&](const char* name) {
    const std::vector<uint8_t> b = fake.Peek(k.symbols[name], 2);
    return uint32_t(b[0] << 8 | b[1]);
  };
  ASSERT_EQ(ubSetDispatchBreak(0, 3), 0);
  EXPECT_EQ(peek("R_D_xbrsrc"), 0u);
  EXPECT_EQ(peek("R_D_xbrdes"), 3u);
  EXPECT_EQ(peek("R_D_brkflg2"), 2u);
  ASSERT_EQ(ubSetSysCallBreak(0xFF98, 2), 0);
  EXPECT_EQ(peek("R_D_sbrfnc"), 0xFF98u);
  EXPECT_EQ(peek("R_D_brkflg2"), 3u);
  ASSERT_EQ(ubDisableDispatchBreak(), 0);
  EXPECT_EQ(peek("R_D_brkflg2"), 1u);
  k.put16(k.symbols["R_D_xbrdes"], 0);
  ASSERT_EQ(ubEnableDispatchBreak(), 0);
  EXPECT_EQ(peek("R_D_xbrdes"), 3u);
  EXPECT_EQ(peek("R_D_brkflg2"), 3u);
  // A task above the highest id: error 6, the kept break unchanged.
  dbgClearErrors();
  EXPECT_NE(ubSetDispatchBreak(1, 9), 0);
  EXPECT_EQ(dbgGetErrorCode(0), 6);
  uint16_t from = 7, to = 7;
  ASSERT_EQ(ubGetDispatchBreak(&from, &to), 0);
  EXPECT_EQ(to, 3u);
  ASSERT_EQ(ubClearSysCallBreak(), 0);
  EXPECT_EQ(peek("R_D_brkflg2"), 2u);
  ASSERT_EQ(ubClearDispatchBreak(), 0);
  EXPECT_EQ(peek("R_D_brkflg2"), 0u);
  dbgClearErrors();
}

}  // namespace
