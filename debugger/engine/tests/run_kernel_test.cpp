// The kernel awareness: the symbol cache, the system-call and error-name
// tables, the field texts and the task trace ring, over a kernel image in
// the fake back-end's memory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/errors.h"
#include "fake_backend.h"
#include "kernel_image.h"
#include "run/uo.h"
#include "run/ur.h"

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
    uoTrcFormatFrame(b, sizeof b, n, &f);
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
  EXPECT_EQ(uoTrcIsDisplayChanged(), 1);
  // A task id above the kernel's highest is refused.
  k.tasks(2);
  EXPECT_EQ(uoTrcSetId(3), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 6);
  EXPECT_EQ(uoTrcSetId(2), 0);
}

}  // namespace
