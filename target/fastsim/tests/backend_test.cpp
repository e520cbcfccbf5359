// The built back-end bin/fastsimb.so, loaded as the debugger loads it and
// driven through its exports with the fake host; and dbgcli running the same
// command files on it and on simlink.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "kzsys/module.h"
#include "kztest/tool_run.h"
#include "pqdi.h"
#include "pqdi_fake_host.h"
#include "pqdi_names.h"

namespace fs = std::filesystem;

namespace {

using kzframe::testing::FakeHost;

std::string ModulePath(const char* name) {
  const char* root = std::getenv("KVTOOL");
  return std::string(root ? root : ".") + "/bin/" + name + ".so";
}

class Backend : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    module_ = new kzsys::ModuleHandle;
    ASSERT_TRUE(module_->open(ModulePath("fastsimb"))) << module_->error();
  }
  static void TearDownTestSuite() {
    delete module_;
    module_ = nullptr;
  }
  void SetUp() override {
    ASSERT_EQ(Call<decltype(&PqdiDllInitialize)>("PqdiDllInitialize")(host.Tables()), 0);
    ASSERT_EQ(Call<decltype(&PqdiInitOpen)>("PqdiInitOpen")(), 0);
    ASSERT_EQ(Call<decltype(&PqdiInitialize)>("PqdiInitialize")(), 0);
    host.ClearErrors();
    host.ClearLog();
  }
  void TearDown() override { Call<decltype(&PqdiInitClose)>("PqdiInitClose")(); }

  template <class F>
  static F Call(const char* name) {
    F f = module_->function<F>(name);
    if (!f) ADD_FAILURE() << name << " is not exported";
    return f;
  }

  int MapSet(uint32_t start, uint32_t end, uint32_t attr) {
    UmMapArea area{};
    area.start.offset = start;
    area.end = end;
    area.attribute = attr;
    return Call<decltype(&PqdiMapSet)>("PqdiMapSet")(&area);
  }
  int Write(uint32_t address, const std::vector<uint8_t>& bytes) {
    const TargetAddress a{address, 0, 0};
    return Call<decltype(&PqdiMemWrite)>("PqdiMemWrite")(&a, 0, uint16_t(bytes.size()), bytes.data());
  }
  std::vector<uint8_t> Read(uint32_t address, uint16_t n, int* result = nullptr) {
    std::vector<uint8_t> bytes(n);
    const TargetAddress a{address, 0, 0};
    uint16_t count = n;
    const int r = Call<decltype(&PqdiMemRead)>("PqdiMemRead")(&a, 0, &count, bytes.data());
    if (result) *result = r;
    bytes.resize(count);
    return bytes;
  }
  PqdiExecStatus Status() {
    PqdiExecStatus s{};
    Call<decltype(&PqdiExecReadStatusMCU)>("PqdiExecReadStatusMCU")(&s);
    return s;
  }
  // Go slices until a stop other than the end of a slice, at most n slices.
  PqdiExecStatus Go(int n = 10) {
    PqdiExecStatus s{};
    for (int i = 0; i < n; ++i) {
      Call<decltype(&PqdiExecGoMCU)>("PqdiExecGoMCU")();
      s = Status();
      if (s.stopReason != 11) break;
    }
    return s;
  }

  FakeHost host;
  static kzsys::ModuleHandle* module_;
};

kzsys::ModuleHandle* Backend::module_ = nullptr;

#define FS(name) Call<decltype(&name)>(#name)

TEST_F(Backend, ExportsEveryInterfaceNameAndNothingElse) {
  std::set<std::string> known;
#define PQDI_KNOWN(name) known.insert(#name);
  PQDI_ENTRY_NAMES(PQDI_KNOWN)
#undef PQDI_KNOWN
  ASSERT_EQ(known.size(), size_t(PQDI_ENTRY_COUNT));
  for (const std::string& name : known) EXPECT_NE(module_->symbol(name.c_str()), nullptr) << name;
  EXPECT_EQ(module_->symbol("_ZN4kzfs1gE"), nullptr);
  EXPECT_EQ(module_->symbol("_ZN7kzframe12HostSetErrorEi"), nullptr);
}

TEST_F(Backend, FixedAnswersAndUnsupportedEntries) {
  EXPECT_EQ(FS(PqdiBrkGetSoftBreakMax)(), 64);
  EXPECT_EQ(FS(PqdiBrkGetDBreakMax)(), 64);
  EXPECT_EQ(FS(PqdiBrkGetHardBreakMax)(), 0);
  EXPECT_EQ(FS(PqdiMemGetReadCnt)(), 1000);
  EXPECT_EQ(FS(PqdiMemGetWriteCnt)(), 1000);
  for (int n : {FS(PqdiMemGetMoveCnt)(), FS(PqdiMemGetCompareCnt)(), FS(PqdiMemGetSearchCnt)(), FS(PqdiMemGetFillCnt)()})
    EXPECT_EQ(n, 0x8000);
  uint32_t send = 0, receive = 0;
  FS(PqdiEnvReadComNumber)(&send, &receive);
  EXPECT_EQ(send, 0x400u);
  EXPECT_EQ(receive, 0x400u);
  PqdiMonitorInfo info{};
  FS(PqdiInitReadMonInf)(&info);
  EXPECT_EQ(info.monitorId, -1);
  EXPECT_EQ(info.version[0], 255);
  EXPECT_EQ(info.version[1], 255);
  EXPECT_EQ(info.debugUnit, 0);
  EXPECT_EQ(info.flags, 0);
  uint32_t value = 0, second = 0;
  FS(PqdiEnvGetStatus)(1, &value, &second);
  EXPECT_EQ(value, 0xFFFFFFFFu);
  EXPECT_TRUE(host.Errors().empty());

  // Error 1 for the unsupported, 275 for the ROM breaks, the bare result for the analysis group.
  PqdiBreakRequest request{};
  FS(PqdiBrkSetHard)(&request);
  FS(PqdiExecResetMCU)(1);
  EXPECT_EQ(host.ErrorCodes(), (std::vector<int>{1, 1}));
  host.ClearErrors();
  FS(PqdiKZBrkSetRomC)(&request);
  FS(PqdiKZBrkSetRomPatchBreak)(&request);
  EXPECT_EQ(host.ErrorCodes(), (std::vector<int>{275, 275}));
  host.ClearErrors();
  EXPECT_EQ(uint32_t(FS(PqdiProfInitialize)()), 0x80000001u);
  EXPECT_EQ(uint32_t(FS(PqdiCacheInvalidate)(0, nullptr, 0)), 0x80000001u);
  EXPECT_TRUE(host.Errors().empty());
}

// Command 7 reads no further than the length it is given: a short block
// that ends at an inaccessible page is taken without a fault.
TEST_F(Backend, Command7ReadsOnlyTheGivenLength) {
  const long page = sysconf(_SC_PAGESIZE);
  void* map = mmap(nullptr, size_t(2 * page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  ASSERT_EQ(mprotect(static_cast<char*>(map) + page, size_t(page), PROT_NONE), 0);
  uint8_t* block = static_cast<uint8_t*>(map) + page - 16;
  EXPECT_EQ(FS(PqdiEnvSendCommand)(7, reinterpret_cast<uintptr_t>(block), 16), 0);
  std::vector<uint32_t> full(200, 7);
  EXPECT_EQ(FS(PqdiEnvSendCommand)(7, reinterpret_cast<uintptr_t>(full.data()), full.size() * 4), 0);
  munmap(map, size_t(2 * page));
}

TEST_F(Backend, ChipClass) {
  EXPECT_EQ(FS(PqdiEnvSetChip)(0x0A52), 0);
  EXPECT_EQ(FS(PqdiEnvGetChip)(), 0x60);
  EXPECT_EQ(FS(PqdiEnvSetChip)(0x1234), 0);
  EXPECT_EQ(FS(PqdiEnvGetChip)(), 0x1060);
  EXPECT_EQ(FS(PqdiEnvGetMonitorID)(), 0x1060);
  EXPECT_EQ(FS(PqdiEnvSetChip)(0x0001), 0);
}

// A loop at 0x1000: LDI:8 #0,R4; then ADD #1,R4 / BRA back (at 0x1002, 0x1004).
const std::vector<uint8_t> kLoop = {0xC0, 0x04, 0xA4, 0x14, 0xE0, 0xFE};

TEST_F(Backend, CodeBreakPassCountAndHitsThroughGoSlices) {
  ASSERT_EQ(MapSet(0x1000, 0x1FFF, 7), 0);
  ASSERT_EQ(MapSet(0xF0000, 0xFFFFF, 7), 0);
  ASSERT_EQ(Write(0x1000, kLoop), 0);
  ASSERT_EQ(Write(0xFFFFC, {0x00, 0x00, 0x10, 0x00}), 0);
  ASSERT_EQ(FS(PqdiExecResetMCU)(0), 0);
  uint32_t pc = 0;
  FS(PqdiRegRead)(23, &pc);
  EXPECT_EQ(pc, 0x1000u);

  PqdiBreakRequest b{};
  b.address.offset = 0x1002;
  b.passCount = 2;
  ASSERT_EQ(FS(PqdiBrkSetSoft)(&b), 0);
  PqdiExecStatus s = Go();
  EXPECT_EQ(s.runState, 2u);
  EXPECT_EQ(s.stopReason, 5u);
  EXPECT_EQ(s.stopPc.offset, 0x1002u);
  uint32_t r4 = 0;
  FS(PqdiRegRead)(4, &r4);
  EXPECT_EQ(r4, 1u);  // the first arrival passed, the second stopped
  uint32_t counts[3] = {};
  EXPECT_EQ(FS(PqdiBrkGetHitCountOfSoftBreak)(&b, counts), 1);
  EXPECT_EQ(counts[0], 2u);
  EXPECT_EQ(counts[2], 2u);

  // A step-over break at the same address goes; the user's break stays.
  PqdiBreakRequest over = b;
  over.kind = 3;
  over.passCount = 1;
  ASSERT_EQ(FS(PqdiBrkSetSoft)(&over), 0);
  FS(PqdiBrkCancelSoft)(&over, 1);
  EXPECT_EQ(FS(PqdiBrkGetHitCountOfSoftBreak)(&b, counts), 1);
  EXPECT_EQ(counts[0], 2u);
  FS(PqdiBrkCancelSoft)(&b, 1);
  EXPECT_EQ(FS(PqdiBrkGetHitCountOfSoftBreak)(&b, counts), 0);

  // Without breaks a slice ends by count: reason 11, and the next one goes on.
  FS(PqdiEnvSendCommand)(0, 1000, 0);
  s = Go(1);
  EXPECT_EQ(s.stopReason, 11u);
  FS(PqdiRegRead)(4, &r4);
  EXPECT_GT(r4, 400u);
  uint32_t timer[19] = {};
  FS(PqdiOtherGetCycle)(timer);
  EXPECT_GT(timer[16], 1000u);
  // An unmapped break address is refused with 275.
  b.address.offset = 0x8000;
  EXPECT_NE(FS(PqdiBrkSetSoft)(&b), 0);
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{275});
}

TEST_F(Backend, DataBreakRecordAsTheDebuggerFillsIt) {
  ASSERT_EQ(MapSet(0x1000, 0x1FFF, 7), 0);
  ASSERT_EQ(MapSet(0x30000, 0x3FFFF, 3), 0);
  // LDI:20 #0x30000,R1; LDI:8 #5,R0; ST R0,@R1; ST R0,@R1; BRA .
  ASSERT_EQ(Write(0x1000, {0x9B, 0x31, 0x00, 0x00, 0xC0, 0x50, 0x14, 0x10, 0x14, 0x10, 0xE0, 0xFF}), 0);
  FS(PqdiRegWrite)(23, 0x1000);
  const struct {
    uint32_t access, compare, sense;
    int32_t size;
    uint32_t value, pass;
    uint32_t stopPc;  // 0: no stop
  } cases[] = {
      {2, 0, 0, -1, 0, 1, 0x1008},  // every size, first store
      {2, 0, 0, -1, 0, 2, 0x100A},  // pass count 2: the second store
      {1, 0, 0, -1, 0, 1, 0},       // reads only: no stop
      {2, 1, 0, 2, 5, 1, 0x1008},   // word store equal to 5 (sense 0)
      {2, 1, 1, 2, 5, 1, 0},        // word store differing from 5: none
      {2, 0, 0, 0, 0, 1, 0},        // byte stores only: none
  };
  for (const auto& c : cases) {
    FS(PqdiRegWrite)(23, 0x1000);
    PqdiBreakRequest d{};
    d.address.offset = 0x30000;
    d.accessMask = c.access;
    d.valueCondition = c.compare;
    d.sense = c.sense;
    d.sizeCode = c.size;
    d.compareValue.low = c.value;
    d.compareMask.low = 0xFFFFFFFF;
    d.passCount = c.pass;
    ASSERT_EQ(FS(PqdiBrkSetData)(&d), 0);
    FS(PqdiEnvSendCommand)(0, 20, 0);
    const PqdiExecStatus s = Go(1);
    if (c.stopPc) {
      EXPECT_EQ(s.stopReason, 7u) << c.access << " " << c.size << " " << c.pass;
      EXPECT_EQ(s.stopPc.offset, c.stopPc);
      EXPECT_EQ(s.stopAddress.offset, 0x30000u);
      EXPECT_EQ(s.accessKind, 2u);
    } else {
      EXPECT_EQ(s.stopReason, 11u) << c.access << " " << c.size << " " << c.compare << c.sense;
    }
    FS(PqdiBrkCancelData)(&d, 1);
  }
}

TEST_F(Backend, MemoryServices) {
  ASSERT_EQ(MapSet(0x2000, 0x2FFF, 3), 0);
  ASSERT_EQ(Write(0x2000, {1, 2, 3, 4, 5, 6}), 0);
  const PqdiRange source{{0x2000, 0, 0}, 0x2005};
  const TargetAddress dest{0x2002, 0, 0};
  EXPECT_EQ(FS(PqdiMemMove)(&source, &dest, 0), 0);  // overlapping upward
  EXPECT_EQ(Read(0x2000, 8), (std::vector<uint8_t>{1, 2, 1, 2, 3, 4, 5, 6}));
  PqdiCompareRecord cmp{};
  cmp.range = PqdiRange{{0x2000, 0, 0}, 0x2001};
  cmp.second = TargetAddress{0x2002, 0, 0};
  EXPECT_EQ(FS(PqdiMemCompare)(&cmp, 0), 0);
  cmp.range.end = 0x2003;
  EXPECT_EQ(FS(PqdiMemCompare)(&cmp, 0), 1);
  EXPECT_EQ(cmp.range.start.offset, 0x2002u);
  EXPECT_EQ(cmp.firstValue, 1);
  EXPECT_EQ(cmp.secondValue, 3);
  PqdiRange where{{0x2000, 0, 0}, 0x20FF};
  const uint8_t pattern[] = {4, 5};
  EXPECT_EQ(FS(PqdiMemSearch)(&where, 0, pattern, 2, 1), 2);
  EXPECT_EQ(where.start.offset, 0x2005u);
  const PqdiRange fill{{0x2010, 0, 0}, 0x2014};
  const uint8_t ab[] = {0xAB, 0xCD};
  EXPECT_EQ(FS(PqdiMemFill)(&fill, 1, 1, ab), 0);
  EXPECT_EQ(Read(0x2010, 6), (std::vector<uint8_t>{0xAB, 0xCD, 0xAB, 0xCD, 0xAB, 0}));
  // A fill running past the map stops at its end and says so.
  const PqdiRange over{{0x2FFE, 0, 0}, 0x3001};
  EXPECT_NE(FS(PqdiMemFill)(&over, 0, 2, ab), 0);
  EXPECT_EQ(Read(0x2FFE, 2), (std::vector<uint8_t>{0xAB, 0xCD}));
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{267});
  // An unmapped read reports 267 and reads nothing.
  host.ClearErrors();
  int r = 0;
  EXPECT_TRUE(Read(0x5000, 4, &r).empty());
  EXPECT_NE(r, 0);
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{267});
}

TEST_F(Backend, ChipRegistersSurviveEitherOrderAndDebuggerWrites) {
  const TargetAddress icr{0x440, 0, 0};
  FS(PqdiEnvSetICRStartAddr)(&icr);
  FS(PqdiEnvSetMaxINT)(48);
  ASSERT_EQ(FS(PqdiInitOpen)(), 0);
  EXPECT_EQ(Read(0x440, 2), (std::vector<uint8_t>{0x1F, 0x1F}));
  ASSERT_EQ(FS(PqdiInitialize)(), 0);
  EXPECT_EQ(Read(0x46F, 1), (std::vector<uint8_t>{0x1F}));
  ASSERT_EQ(MapSet(0x400, 0x4FF, 3), 0);
  EXPECT_EQ(Read(0x481, 1), (std::vector<uint8_t>{0x33}));
  // A debugger write over the standby control keeps it.
  ASSERT_EQ(Write(0x480, {0x11, 0x00, 0x22, 0x33}), 0);
  EXPECT_EQ(Read(0x481, 1), (std::vector<uint8_t>{0x33}));
}

TEST_F(Backend, CoverageReadClearAndWrite) {
  ASSERT_EQ(MapSet(0x1000, 0x1FFF, 7), 0);
  ASSERT_EQ(Write(0x1000, {0xC0, 0x04, 0x9F, 0xA0, 0x9F, 0xA0, 0x9F, 0xA0}), 0);
  FS(PqdiRegWrite)(23, 0x1000);
  FS(PqdiExecStepMCU)();
  FS(PqdiExecStepMCU)();
  const PqdiRange four{{0x1000, 0, 0}, 0x1003};
  uint8_t out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  ASSERT_EQ(FS(PqdiCovReadData)(&four, out), 0);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 3), (std::vector<uint8_t>{0x11, 0x11, 0xEE}));  // 2 bytes
  const PqdiRange six{{0x1000, 0, 0}, 0x1005};
  ASSERT_EQ(FS(PqdiCovReadData)(&six, out), 0);
  EXPECT_EQ(out[2], 0x00);
  uint32_t count[2] = {};
  FS(PqdiCovReadCount)(&six, count);
  EXPECT_EQ(count[0], 1u);
  EXPECT_EQ(count[1], 4u);
  ASSERT_EQ(FS(PqdiCovClearData)(&six), 0);
  FS(PqdiCovReadCount)(&six, count);
  EXPECT_EQ(count[1], 0u);
  // Written back: the even byte's bit 4 and the odd byte's bit 0 mark them executed.
  const uint8_t marks[3] = {0x11, 0x00, 0x11};
  ASSERT_EQ(FS(PqdiCovWriteData)(&six, marks), 0);
  ASSERT_EQ(FS(PqdiCovReadData)(&six, out), 0);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 3), (std::vector<uint8_t>{0x11, 0x00, 0x11}));
  // The cleared instructions decode again and run as before.
  FS(PqdiRegWrite)(23, 0x1000);
  FS(PqdiExecStepMCU)();
  EXPECT_EQ(Status().stopPc.offset, 0x1002u);
  const PqdiRange absent{{0x500000, 0, 0}, 0x500001};
  EXPECT_NE(FS(PqdiCovClearData)(&absent), 0);
  uint32_t attr = 0;
  FS(PqdiCovInitMap)();
  FS(PqdiCovReadMapAttr)(&attr);
  EXPECT_EQ(attr, 4u);
  EXPECT_EQ(FS(PqdiCovEnable)(), 0);
  uint32_t on = 0;
  FS(PqdiCovReadStatus)(&on);
  EXPECT_EQ(on, 1u);
}

TEST_F(Backend, PortAccessesGoToThePortTable) {
  ASSERT_EQ(MapSet(0x0, 0xFFF, 3), 0);
  ASSERT_EQ(MapSet(0x1000, 0x1FFF, 7), 0);
  const TargetAddress port{0x300, 0, 0};
  ASSERT_EQ(FS(PqdiEnvSetPortAddr)(&port, 0, 1), 0);
  uint32_t advanced = 0;
  host.advance = [&](uint32_t c) { return advanced += c, 0; };
  // LDI:20 #0x300,R1; LDUB @R1,R2; NOP; LDUB @R1,R2.
  ASSERT_EQ(Write(0x1000, {0x9B, 0x01, 0x03, 0x00, 0x06, 0x12, 0x9F, 0xA0, 0x06, 0x12}), 0);
  FS(PqdiRegWrite)(23, 0x1000);
  for (int i = 0; i < 4; ++i) FS(PqdiExecStepMCU)();
  int accesses = 0;
  for (const std::string& line : host.Log()) accesses += line.rfind("portAccess(", 0) == 0;
  EXPECT_EQ(accesses, 2);
  EXPECT_GT(advanced, 0u);
  ASSERT_EQ(FS(PqdiEnvClrPortAddr)(&port, 0, 1), 0);
  host.ClearLog();
  FS(PqdiRegWrite)(23, 0x1004);
  FS(PqdiExecStepMCU)();
  for (const std::string& line : host.Log()) EXPECT_NE(line.rfind("portAccess(", 0), 0u) << line;
}

// The trace rebuilt from the branch history: frame addresses, newest last.
std::vector<uint32_t> TraceAddresses(kzsys::ModuleHandle* m, uint32_t* status) {
  uint32_t flag = 0;
  m->function<decltype(&PqdiKZTrcReadStatus)>("PqdiKZTrcReadStatus")(status, &flag);
  std::vector<uint32_t> out;
  if (!status[1]) return out;
  const uint32_t frames = status[7] - status[8] + 1;
  std::vector<uint32_t> records(33 * frames);
  uint16_t index = 0, count = uint16_t(frames);
  m->function<decltype(&PqdiKZTrcRead)>("PqdiKZTrcRead")(&index, &count, records.data());
  for (uint32_t i = 0; i < count; ++i) out.push_back(records[33 * i]);
  return out;
}

TEST_F(Backend, TraceRebuiltFromTheBranchHistory) {
  ASSERT_EQ(MapSet(0x1000, 0x1FFF, 7), 0);
  // NOP; BRA 0x1010; ...; 0x1010: NOP.
  ASSERT_EQ(Write(0x1000, {0x9F, 0xA0, 0xE0, 0x06, 0x9F, 0xA0}), 0);
  ASSERT_EQ(Write(0x1010, {0x9F, 0xA0, 0x9F, 0xA0}), 0);
  FS(PqdiRegWrite)(23, 0x1004);
  FS(PqdiKZTrcClear)();
  uint32_t status[16] = {};
  EXPECT_TRUE(TraceAddresses(module_, status).empty());  // nothing ran
  // No branch: one block from the origin to the stop PC - 1.
  FS(PqdiRegWrite)(23, 0x1000);
  FS(PqdiExecStepMCU)();
  EXPECT_EQ(TraceAddresses(module_, status), (std::vector<uint32_t>{0x1000}));
  // Stopped on the branch target: no block for it.
  FS(PqdiExecStepMCU)();
  EXPECT_EQ(FS(PqdiRegRead)(23, status), 0);
  EXPECT_EQ(status[0], 0x1010u);
  EXPECT_EQ(TraceAddresses(module_, status), (std::vector<uint32_t>{0x1000, 0x1002}));
  EXPECT_EQ(status[7], 1u);
  EXPECT_EQ(status[8], 0u);
  FS(PqdiExecStepMCU)();
  EXPECT_EQ(TraceAddresses(module_, status), (std::vector<uint32_t>{0x1000, 0x1002, 0x1010}));
  uint32_t br[16] = {};
  FS(PqdiKZTrcReadBRStatus)(br);
  EXPECT_EQ(br[7], 2u);  // the origin and one branch

  // After more than 2048 branches the origin is gone: the oldest block
  // starts at the oldest remaining branch.
  ASSERT_EQ(Write(0x1100, {0xE0, 0xFF}), 0);  // BRA .
  FS(PqdiRegWrite)(23, 0x1100);
  FS(PqdiKZTrcClear)();
  FS(PqdiEnvSendCommand)(0, 3000, 0);
  FS(PqdiExecGoMCU)();
  FS(PqdiKZTrcReadBRStatus)(br);
  EXPECT_EQ(br[7], 2048u);
  const std::vector<uint32_t> frames = TraceAddresses(module_, status);
  EXPECT_EQ(frames.size(), 2048u);  // each remaining branch, from its own source
  EXPECT_EQ(frames.front(), 0x1100u);
  // Searching frames by address.
  const uint32_t cond[7] = {0, 0, 10, 0x1100, 0, 0, 0xFFFFFFFF};
  uint32_t found[8] = {};
  FS(PqdiKZTrcSearch)(cond, found, 4);
  EXPECT_EQ(found[1], 4u);
  EXPECT_EQ(found[2], 0u);
  EXPECT_EQ(found[0], 1u);
}

// ------------------------------------------------------------ dbgcli
// The command files in two folders, with the command language's programs built for a KZ chip
// (QC44010) and for a KZ80 chip (QC44810).
class Transcripts : public ::testing::TestWithParam<std::tuple<const char*, const char*>> {
 protected:
  static void SetUpTestSuite() {
    const fs::path data = fs::path(std::getenv("KZ_TEST_DATA")) / "dbgcli";
    dir_ = new fs::path(fs::temp_directory_path() / ("kz_fs_cli_" + std::to_string(::getpid())));
    fs::remove_all(*dir_);
    for (const char* cpu : {"QC44010", "QC44810"}) {
      const fs::path folder = *dir_ / cpu;
      fs::create_directories(folder);
      for (const auto& e : fs::directory_iterator(data)) fs::copy_file(e.path(), folder / e.path().filename());
      // The programs are the command language's own debugging fixtures.
      for (const char* program : {"prog.asm", "frames.asm", "irq.asm"})
        fs::copy_file(fs::path(KZ_CMDLANG_DATA) / "dbgcli" / program, folder / program);
      kztest::RunOptions o;
      o.env = {"TMP=" + folder.string(), "KVLANG=", "OPT604", "LIB604"};
      o.cwd = folder;
      for (const std::string program : {"prog", "frames", "irq", "repeat"}) {
        const kztest::RunResult a = kztest::run({kztest::tool_path("objasm"), "-cpu", cpu, "-g", program + ".asm"}, o);
        ASSERT_EQ(a.status, 0) << a.out << a.err;
        const kztest::RunResult l = kztest::run({kztest::tool_path("objlink"), "-cpu", cpu, "-g", "-o",
                                                 program + ".abs", "-sc", "P=0x1000,D=0x200000", program + ".obj"},
                                                o);
        ASSERT_EQ(l.status, 0) << l.out << l.err;
      }
    }
  }
  static void TearDownTestSuite() {
    fs::remove_all(*dir_);
    delete dir_;
  }
  static fs::path* dir_;
};
fs::path* Transcripts::dir_ = nullptr;

// fastsimb beside simlink on the KZ chip, fastsima beside simlink on the KZ80 chip.
TEST_P(Transcripts, SameOnFastsimAndSimlink) {
  const std::string name = std::get<0>(GetParam()), backend = std::get<1>(GetParam());
  const std::string cpu = backend == "fastsima" ? "QC44810" : "QC44010";
  kztest::RunOptions o;
  o.env = {"KVLANG="};
  o.cwd = *dir_ / cpu;
  const std::string file = name + ".prc";
  const kztest::RunResult slow = kztest::run({kztest::aid_path("dbgcli"), "-cpu", cpu, file}, o);
  const kztest::RunResult fast = kztest::run({kztest::aid_path("dbgcli"), "-cpu", cpu, "-backend", backend, file}, o);
  EXPECT_EQ(fast.status, slow.status) << fast.err;
  const char* landmark = name == "memory"        ? "COMPARE"
                         : name == "environment" ? "SHOW INTERRUPT"
                         : name == "reset"       ? "E4111S"
                                                 : "Break at";
  EXPECT_NE(fast.out.find(landmark), std::string::npos);
  EXPECT_EQ(fast.out.find("***"), slow.out.find("***"));
  EXPECT_EQ(fast.out, slow.out) << fast.err;
}

INSTANTIATE_TEST_SUITE_P(CommandFiles, Transcripts,
                         ::testing::Combine(::testing::Values("run", "data", "memory", "irq", "repeat", "environment", "reset"),
                                            ::testing::Values("fastsimb", "fastsima")));

}  // namespace

// ------------------------------------------------------------ the two cores
namespace {

// One loaded back-end with a machine: code at 0x1000, page 0 and the vector
// page mapped, TBR at 0xFFC00, the undefined-instruction handler at 0x1100.
class Core {
 public:
  explicit Core(const char* name, uint32_t chip = 0) {
    EXPECT_TRUE(module_.open(ModulePath(name))) << module_.error();
    F<decltype(&PqdiDllInitialize)>("PqdiDllInitialize")(host_.Tables());
    if (chip) F<decltype(&PqdiEnvSetChip)>("PqdiEnvSetChip")(chip);
    F<decltype(&PqdiInitOpen)>("PqdiInitOpen")();
    F<decltype(&PqdiInitialize)>("PqdiInitialize")();
    Map(0x0, 0xFFF, 3);
    Map(0x1000, 0x1FFF, 7);
    Map(0xF0000, 0xFFFFF, 3);
    Write(0xFFFC4, {0x00, 0x00, 0x11, 0x00});  // TBR + 0x3C4: the undefined-instruction vector
    Write(0xFFFFC, {0x00, 0x00, 0x12, 0x00});  // the reset vector
    Write(0x1100, {0x9F, 0xA0, 0x9F, 0xA0});
    Write(0x1200, {0x9F, 0xA0, 0x9F, 0xA0});
    Reg(20 - 2, 0x800);  // SSP
    Reg(23, 0x1000);
  }
  ~Core() { F<decltype(&PqdiInitClose)>("PqdiInitClose")(); }
  template <class Fn>
  Fn F(const char* name) {
    Fn f = module_.function<Fn>(name);
    if (!f) ADD_FAILURE() << name;
    return f;
  }
  void Map(uint32_t start, uint32_t end, uint32_t attr) {
    UmMapArea a{};
    a.start.offset = start;
    a.end = end;
    a.attribute = attr;
    EXPECT_EQ(F<decltype(&PqdiMapSet)>("PqdiMapSet")(&a), 0);
  }
  void Write(uint32_t at, const std::vector<uint8_t>& b) {
    const TargetAddress a{at, 0, 0};
    EXPECT_EQ(F<decltype(&PqdiMemWrite)>("PqdiMemWrite")(&a, 0, uint16_t(b.size()), b.data()), 0);
  }
  uint8_t Byte(uint32_t at) {
    const TargetAddress a{at, 0, 0};
    uint8_t b = 0;
    uint16_t n = 1;
    F<decltype(&PqdiMemRead)>("PqdiMemRead")(&a, 0, &n, &b);
    return b;
  }
  void Reg(uint32_t id, uint32_t v) { F<decltype(&PqdiRegWrite)>("PqdiRegWrite")(id, v); }
  uint32_t Reg(uint32_t id) {
    uint32_t v = 0;
    F<decltype(&PqdiRegRead)>("PqdiRegRead")(id, &v);
    return v;
  }
  // Runs the words from 0x1000, one step per instruction.
  void Run(const std::vector<uint8_t>& code, int steps) {
    Write(0x1000, code);
    Reg(23, 0x1000);
    for (int i = 0; i < steps; ++i) Step();
  }
  // One step as the debugger makes it: start, then poll while it executes.
  void Step() {
    F<decltype(&PqdiExecStepMCU)>("PqdiExecStepMCU")();
    PqdiExecStatus st{};
    for (int k = 0; k < 100; ++k) {
      F<decltype(&PqdiExecOneMCU)>("PqdiExecOneMCU")();
      F<decltype(&PqdiExecReadStatusMCU)>("PqdiExecReadStatusMCU")(&st);
      if (st.runState != 10) break;
    }
  }
  FakeHost host_;

 private:
  kzsys::ModuleHandle module_;
};

}  // namespace

TEST(Cores, BitSearchesOnlyOnTheKz80) {
  Core a("fastsima"), b("fastsimb");
  // 0x97D2 is SRCH1 R2 on the KZ80 and the undefined-instruction trap on the KZ core.
  a.Reg(2, 0x00010000);
  b.Reg(2, 0x00010000);
  a.Run({0x97, 0xD2, 0x9F, 0xA0}, 1);
  b.Run({0x97, 0xD2, 0x9F, 0xA0}, 1);
  EXPECT_EQ(a.Reg(2), 15u);
  EXPECT_EQ(a.Reg(23), 0x1002u);
  EXPECT_EQ(b.Reg(2), 0x00010000u);
  EXPECT_EQ(b.Reg(23), 0x1100u);
  // 0x97F3 traps on both.
  a.Run({0x97, 0xF3}, 1);
  EXPECT_EQ(a.Reg(23), 0x1100u);
  const struct {
    uint8_t op;
    uint32_t value, count;
  } cases[] = {
      {0xC0, 0xFFFFFFFF, 32}, {0xC0, 0x7FFFFFFF, 0}, {0xC0, 0xFFFF0000, 16}, {0xC0, 0xF7000000, 4},
      {0xD0, 0, 32},          {0xD0, 1, 31},         {0xD0, 0x80000000, 0},  {0xD0, 0x00010000, 15},
      {0xE0, 0xF0000000, 4},  {0xE0, 0x0F000000, 4}, {0xE0, 0, 32},          {0xE0, 0x40000000, 1},
  };
  for (const auto& c : cases) {
    a.Reg(5, c.value);
    const uint32_t ps = a.Reg(22);
    a.Run({0x97, uint8_t(c.op | 5)}, 1);
    EXPECT_EQ(a.Reg(5), c.count) << std::hex << int(c.op) << " " << c.value;
    EXPECT_EQ(a.Reg(22), ps);  // no flag changes
  }
}

TEST(Cores, ControlRegistersOfTheKz80) {
  Core a("fastsima"), b("fastsimb");
  EXPECT_EQ(a.Byte(0x481), 0x00);
  EXPECT_EQ(a.Byte(0x482), 0x03);
  EXPECT_EQ(b.Byte(0x481), 0x33);
  // LDI:8 #v,R0; LDI:20 #0x482,R1; STB R0,@R1: the stored STBYC.
  for (const auto& [v, stored] : std::vector<std::pair<uint8_t, uint8_t>>{{0x80, 0x20}, {0xC3, 0x23}, {0x13, 0x13}}) {
    a.Run({uint8_t(0xC0 | v >> 4), uint8_t(v << 4), 0x9B, 0x01, 0x04, 0x82, 0x16, 0x10}, 3);
    EXPECT_EQ(a.Byte(0x482), stored) << int(v);
  }
  // A debugger write over both bytes keeps them.
  a.Write(0x480, {0xAA, 0xBB, 0xCC, 0xDD});
  EXPECT_EQ(a.Byte(0x481), 0x00);
  EXPECT_EQ(a.Byte(0x482), 0x13);
  // Holding 0x20, a program read of STBYC (LDUB @R1,R2) sleeps: a go slice makes no progress.
  a.Run({0xC2, 0x00, 0x9B, 0x01, 0x04, 0x82, 0x16, 0x10, 0x06, 0x12, 0x9F, 0xA0}, 4);
  EXPECT_EQ(a.Reg(2), 0x20u);
  const uint32_t pc = a.Reg(23);
  a.F<decltype(&PqdiEnvSendCommand)>("PqdiEnvSendCommand")(0, 100, 0);
  a.F<decltype(&PqdiExecGoMCU)>("PqdiExecGoMCU")();
  EXPECT_EQ(a.Reg(23), pc);
  a.F<decltype(&PqdiExecResetMCU)>("PqdiExecResetMCU")(0);
  // RSTC: a store of 0x01 only stores; the read that follows resets.
  a.Run({0xC0, 0x10, 0x9B, 0x01, 0x04, 0x81, 0x16, 0x10}, 3);
  EXPECT_EQ(a.Byte(0x481), 0x01);
  EXPECT_EQ(a.Reg(23), 0x1008u);
  a.Write(0x1008, {0x06, 0x12});
  a.F<decltype(&PqdiExecStepMCU)>("PqdiExecStepMCU")();
  EXPECT_EQ(a.Reg(23), 0x1200u);
  EXPECT_EQ(a.Byte(0x481), 0x00);
  EXPECT_EQ(a.Byte(0x482), 0x03);
}

// The KZ80 bit searches in lock-step with simlink on a KZ80 chip (class
// 0x1060): random values, and the values at the edges of each count.
TEST(Cores, BitSearchesInLockStepWithSimlinkOnAKz80Chip) {
  Core fast("fastsima", 0x1234), slow("simlink", 0x1234);
  std::vector<uint32_t> values = {0, 1, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFF0000, 0x0000FFFF, 0xF7000000,
                                  0x00010000, 0x40000000, 0xBFFFFFFF};
  uint32_t x = 0x12345678;
  for (int i = 0; i < 200; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    values.push_back(x >> (i % 32));
    values.push_back(~(x >> (i % 32)));
  }
  for (uint8_t op : {0xC0, 0xD0, 0xE0})
    for (uint32_t v : values) {
      const uint8_t r = uint8_t(v % 15);  // R0-R14
      fast.Reg(r, v);
      slow.Reg(r, v);
      fast.Run({0x97, uint8_t(op | r), 0x9F, 0xA0}, 1);
      slow.Run({0x97, uint8_t(op | r), 0x9F, 0xA0}, 1);
      ASSERT_EQ(fast.Reg(r), slow.Reg(r)) << std::hex << int(op) << " " << v;
      ASSERT_EQ(fast.Reg(23), slow.Reg(23));
      ASSERT_EQ(fast.Reg(22), slow.Reg(22));
    }
}
