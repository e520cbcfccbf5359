// The built back-end bin/simlink.so as the debugger drives it: the catalogue
// of exports, run control and the execution status, breaks, trace, interrupts
// and disassembly, on programs assembled by objasm and linked by objlink.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <stdlib.h>

#include "kzsys/module.h"
#include "kztest/tool_run.h"
#include "pqdi.h"
#include "pqdi_fake_host.h"
#include "pqdi_names.h"

namespace {

namespace fs = std::filesystem;
using kzframe::testing::FakeHost;

std::string ToolRoot() {
  const char* root = std::getenv("KVTOOL");
  return std::string(root ? root : ".") + "/";
}

// The not-supported entries of the catalogue.
const char* const kNotSupported[] = {
    "PqdiInitReadMonID", "PqdiInitReadMonEnvironment", "PqdiInitReadConfig", "PqdiInitComAbort",
    "PqdiInitReadComQue", "PqdiInitChangeMon", "PqdiInitRestartMon", "PqdiInitLoadMon", "PqdiInitLoadFpga",
    "PqdiInitLoadFlexInfo", "PqdiInitGetFlexInfo", "PqdiInitCancelFlashMem", "PqdiInitCancelFlashMon",
    "PqdiInitCancelFlashFlex", "PqdiInitExeConfig", "PqdiDeviceOpenRS", "PqdiDeviceOpenLAN", "PqdiDeviceOpenUSB",
    "PqdiCommFrame", "PqdiPrlInit", "PqdiPrlClose", "PqdiPrlSetPort", "PqdiPrlGetPort", "PqdiPrlSetFrameMax",
    "PqdiPrlCheckAdapter", "PqdiPrlWriteMem", "PqdiMemReadEIB", "PqdiMemWriteEIB", "PqdiMemReadMon",
    "PqdiMemWriteMon", "PqdiMapSetGuard", "PqdiBrkSetHard", "PqdiBrkCancelHard", "PqdiBrkSetWatch",
    "PqdiBrkCancelWatch", "PqdiBrkGetDTrgBreakMax", "PqdiBrkGetHardTrgBreakMax", "PqdiBrkGetWatchBreakMax",
    "PqdiEnvChangeMonitorProtocol", "PqdiEnvSetMonitorProtocol", "PqdiEnvGetMonitorProtocol",
    "PqdiEnvSetMonitorCommFormat", "PqdiEnvGetMonitorCommFormat", "PqdiEnvSetTrigMode", "PqdiEnvReadTrigMode",
    "PqdiEnvFlushCache", "PqdiEnvSetVerify", "PqdiEnvReadVerify", "PqdiEnvReadMCUFreq", "PqdiEnvSetBuzzerStatus",
    "PqdiEnvReadBuzzerStatus", "PqdiKZEnvSetAlignMode", "PqdiKZEnvSetRunMode", "PqdiKZEnvReadRunMode",
    "PqdiKZEnvSetTraceLostBreak", "PqdiKZEnvReadUserVolt", "PqdiKZEnvSetEmlMemory", "PqdiKZEnvSetWatchVolt",
    "PqdiKZEnvReadWatchVolt", "PqdiKZEnvSetPerformanceTimerPoint", "PqdiKZEnvReadPerformanceTimerPoint",
    "PqdiKZEnvCancelPerformanceTimerPoint", "PqdiKZEnvDisablePerformanceTimerPoint",
    "PqdiKZEnvReadPerformanceTimerCount", "PqdiKZEnvClearPerformanceTimerCount", "PqdiKZEnvSetEvaExtRom",
    "PqdiKZTrcReadBRStatus", "PqdiKZTrcSetDataArea", "PqdiKZTrcReadBranch", "PqdiKZTrcReadSummary",
    "PqdiKZTrcSetTraceEventMode", "PqdiKZTrcReadTraceEventMode", "PqdiKZTrcSetBufferFullTraceMode",
    "PqdiKZTrcReadBufferFullTraceMode", "PqdiKZCacheSetICacheControl", "PqdiKZCacheSetDCacheControl",
    "PqdiKZEvtSetMode", "PqdiKZEvtReadMode", "PqdiKZEvtReadSeqHitCount", "PqdiKZEvtSetCEventMode",
    "PqdiKZEvtReadCEventMode", "PqdiKZEvtReadCEvent", "PqdiKZEvtSetCEvent", "PqdiKZEvtCancelCEvent",
    "PqdiKZEvtEnableCEvent", "PqdiKZEvtDisableCEvent", "PqdiKZEvtSetDataEventMode", "PqdiKZEvtReadDataEventMode",
    "PqdiKZEvtReadDataEvent", "PqdiKZEvtSetDataEvent", "PqdiKZEvtCancelDataEvent", "PqdiKZEvtEnableDataEvent",
    "PqdiKZEvtDisableDataEvent", "PqdiKZEvtReadExtCEvent", "PqdiKZEvtSetExtCEvent", "PqdiKZEvtCancelExtCEvent",
    "PqdiKZEvtEnableExtCEvent", "PqdiKZEvtDisableExtCEvent", "PqdiKZEvtReadExtDataEvent", "PqdiKZEvtSetExtDataEvent",
    "PqdiKZEvtCancelExtDataEvent", "PqdiKZEvtEnableExtDataEvent", "PqdiKZEvtDisableExtDataEvent",
    "PqdiKZSeqSetSequential", "PqdiKZMemInitRealtimeMonMap", "PqdiKZMemSetRealtimeMonMap",
    "PqdiKZMemReadRealtimeMonMap", "PqdiKZMemReadRealtimeMonMem", "PqdiKZMemReadRealtimeMonData",
    "PqdiKZMemSetRealtimeMonFlag", "PqdiKZMemReadRealtimeMonValidFlag", "PqdiKZMemReadRealtimeMonChangeFlag",
    "PqdiKZMemSetKeepFlag",
};

class SimlinkCore : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The programs are built in a folder of their own, never in the current one.
    std::string tmpl = ::testing::TempDir() + "simlink_coreXXXXXX";
    if (::mkdtemp(tmpl.data())) work_ = new fs::path(tmpl);
    module_ = new kzsys::ModuleHandle;
    ASSERT_TRUE(module_->open(ToolRoot() + "bin/simlink.so")) << module_->error();
  }
  static void TearDownTestSuite() {
    delete module_;
    module_ = nullptr;
    if (work_) {
      std::error_code ec;
      fs::remove_all(*work_, ec);
      delete work_;
      work_ = nullptr;
    }
  }
  void SetUp() override {
    ASSERT_EQ(F<decltype(&PqdiDllInitialize)>("PqdiDllInitialize")(host.Tables()), 0);
    ASSERT_EQ(F<decltype(&PqdiInitialize)>("PqdiInitialize")(), 0);
    host.ClearErrors();
    host.ClearLog();
  }
  template <class Fn>
  static Fn F(const char* name) {
    Fn f = module_->function<Fn>(name);
    if (!f) ADD_FAILURE() << name << " is not exported";
    return f;
  }

  void Map(uint32_t start, uint32_t end, uint32_t attr) {
    UmMapArea a{};
    a.start.offset = start;
    a.end = end;
    a.attribute = attr;
    ASSERT_EQ(F<decltype(&PqdiMapSet)>("PqdiMapSet")(&a), 0);
  }
  void Poke(uint32_t address, const std::vector<uint8_t>& bytes) {
    const TargetAddress a{address, 0, 0};
    ASSERT_EQ(F<decltype(&PqdiMemWrite)>("PqdiMemWrite")(&a, 0, uint16_t(bytes.size()), bytes.data()), 0);
  }
  void PokeWord(uint32_t address, uint32_t v) {
    Poke(address, {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
  }
  uint32_t Reg(uint32_t n) {
    uint32_t v = 0;
    EXPECT_EQ(F<decltype(&PqdiRegRead)>("PqdiRegRead")(n, &v), 0);
    return v;
  }
  void SetReg(uint32_t n, uint32_t v) { EXPECT_EQ(F<decltype(&PqdiRegWrite)>("PqdiRegWrite")(n, v), 0); }

  // Steps as the debugger does until the run state is not 10.
  PqdiExecStatus Run(int limit = 1000000) {
    auto one = F<decltype(&PqdiExecOneMCU)>("PqdiExecOneMCU");
    auto status = F<decltype(&PqdiExecReadStatusMCU)>("PqdiExecReadStatusMCU");
    PqdiExecStatus s{};
    for (int i = 0; i < limit; ++i) {
      one();
      status(&s);
      if (s.runState != 10) break;
    }
    return s;
  }

  // Assembles and links a source (code at 0x10000, data at 0x20000), loads
  // it through the memory entries and resets the core to its start.
  void LoadProgram(const std::string& name, const std::string& source) {
    ASSERT_TRUE(work_) << "no work folder";
    const fs::path dir = *work_ / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string text = source;
    if (text.find(".SECTION D") == std::string::npos)
      text.insert(text.rfind("\t.END"), "\t.SECTION D,DATA,ALIGN=4\n\t.DATA.W 0\n");
    std::ofstream(dir / "prog.asm") << text;
    kztest::RunOptions o;
    o.env = {"KVLANG", "OPT_OBJASM", "OPT604", "MSG604", "INC604", "TMP"};
    o.cwd = dir;
    kztest::RunResult r = kztest::run({ToolRoot() + "bin/objasm", "-cpu", "QC44010", "prog.asm"}, o);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    r = kztest::run({ToolRoot() + "bin/objlink", "-cpu", "QC44010", "-sc", "P=0x10000,D=0x20000", "-o", "prog.abs",
                     "prog.obj"},
                    o);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    r = kztest::run({ToolRoot() + "bin/objtosrec", "-S3", "prog.abs"}, o);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::ifstream in(dir / "prog.mhx");
    ASSERT_TRUE(in) << "no S-record file";
    Map(0x10000, 0x2FFFF, 7);
    Map(0xF0000, 0xFFFFF, 7);
    std::string line;
    while (std::getline(in, line)) {
      if (line.size() < 4 || line[0] != 'S' || line[1] != '3') continue;
      auto byte = [&](size_t i) { return uint8_t(std::stoul(line.substr(2 + 2 * i, 2), nullptr, 16)); };
      const size_t n = byte(0);
      const uint32_t a = uint32_t(byte(1)) << 24 | uint32_t(byte(2)) << 16 | uint32_t(byte(3)) << 8 | byte(4);
      std::vector<uint8_t> data;
      for (size_t i = 5; i < n; ++i) data.push_back(byte(i));
      Poke(a, data);
    }
    PokeWord(0xFFFFC, 0x10000);
    ASSERT_EQ(F<decltype(&PqdiExecResetMCU)>("PqdiExecResetMCU")(0), 0);
    SetReg(18, 0x2F000);
    SetReg(22, 0x000F0010);
    host.ClearErrors();
  }

  FakeHost host;
  static kzsys::ModuleHandle* module_;
  static fs::path* work_;
};

kzsys::ModuleHandle* SimlinkCore::module_ = nullptr;
fs::path* SimlinkCore::work_ = nullptr;

#define SIM(name) F<decltype(&name)>(#name)

TEST_F(SimlinkCore, ExportsEveryNameButTheCommonHandle) {
  void* h = dlopen((ToolRoot() + "bin/simlink.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(h, nullptr) << dlerror();
  std::vector<std::string> missing;
  int found = 0;
#define PQDI_LOOK(name) (dlsym(h, #name) ? ++found : (missing.push_back(#name), 0));
  PQDI_ENTRY_NAMES(PQDI_LOOK)
#undef PQDI_LOOK
  dlclose(h);
  EXPECT_EQ(found, 395);
  EXPECT_EQ(missing, std::vector<std::string>{"PqdiDllSetCommonHandle"});
}

TEST_F(SimlinkCore, NotSupportedEntriesLeaveOneErrorEach) {
  EXPECT_EQ(std::size(kNotSupported), 113u);
  // Each entry is called with zeroed argument words; none reads them.
  using Generic = int (*)(uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t);
  uint32_t record[64] = {};
  for (const char* name : kNotSupported) {
    host.ClearErrors();
    void* f = module_->function<void*>(name);
    ASSERT_NE(f, nullptr) << name;
    const uintptr_t p = reinterpret_cast<uintptr_t>(record);
    EXPECT_EQ(reinterpret_cast<Generic>(f)(p, p, p, p, p, p, p, p), -1) << name;
    EXPECT_EQ(host.ErrorCodes(), std::vector<int>{1}) << name;
  }
}

TEST_F(SimlinkCore, FixedAnswers) {
  EXPECT_EQ(SIM(PqdiMemGetReadCnt)(), 1000);
  EXPECT_EQ(SIM(PqdiMemGetMoveCnt)(), 32768);
  EXPECT_EQ(SIM(PqdiBrkGetSoftBreakMax)(), 65535);
  EXPECT_EQ(SIM(PqdiBrkGetDBreakMax)(), 65535);
  const uint32_t* widths = SIM(PqdiMemGetAccessWidthTbl)();
  EXPECT_EQ(std::vector<uint32_t>(widths, widths + 4), (std::vector<uint32_t>{1, 2, 4, 0}));
  EXPECT_EQ(SIM(PqdiKZBrkSetRomC)(nullptr), -1);
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{275});
  host.ClearErrors();
  EXPECT_EQ(SIM(PqdiRegReadEx)(0, 4, nullptr), -1);
  uint32_t count = 9;
  EXPECT_EQ(SIM(PqdiRamChkGetData)(nullptr, &count), -1);
  EXPECT_EQ(count, 0u);
  EXPECT_TRUE(host.Errors().empty());
  EXPECT_EQ(SIM(PqdiExecChkStepOver)(), 1);
  EXPECT_EQ(SIM(PqdiEnvReadILMax)(), 31);
  EXPECT_EQ(SIM(PqdiEnvReadILMSft)(), 16);
  EXPECT_EQ(SIM(PqdiCovEnable)(), 0);
  EXPECT_TRUE(host.Errors().empty());
  uint32_t v = 0;
  host.ClearLog();
  EXPECT_EQ(SIM(PqdiRegRead)(24, &v), -1);  // refused, the debugger ignores error 8
  EXPECT_EQ(SIM(PqdiRegWrite)(30, 1), -1);
  EXPECT_EQ(host.Log(), (std::vector<std::string>{"discardError(8)", "discardError(8)"}));
  EXPECT_EQ(SIM(PqdiExecResetMCU)(1), -1);
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{1});
  host.ClearErrors();
  SIM(PqdiEnvSetSendLength)(50);
  EXPECT_EQ(SIM(PqdiEnvGetSendLength)(), 100);
  SIM(PqdiEnvSetSendLength)(5000);
  EXPECT_EQ(SIM(PqdiEnvGetSendLength)(), 1024);
  uint32_t a = 0, b = 0;
  SIM(PqdiEnvSendCommand)(1, 77, 0);
  SIM(PqdiEnvGetStatus)(1, &a, &b);
  EXPECT_EQ(a, uint32_t(-1));
  EXPECT_EQ(SIM(PqdiEnvSetIrqIcr)(0, 3), -1);  // no interrupt count yet
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{8706});
}

TEST_F(SimlinkCore, RegistersAndReset) {
  EXPECT_EQ(Reg(22), 0x000F0000u);
  EXPECT_EQ(Reg(16), 0x000FFC00u);
  SetReg(22, 0xFFFFFFFF);
  EXPECT_EQ(Reg(22), 0x1F073Fu);
  SIM(PqdiKZEnvSetSuperVisorFlag)(1);
  SetReg(22, 0xFFFFFFFF);
  EXPECT_EQ(Reg(22), 0x1F077Fu);
  SIM(PqdiKZEnvSetSuperVisorFlag)(0);
  SetReg(22, 0);
  SetReg(15, 0x1234);
  EXPECT_EQ(Reg(18), 0x1234u);
  SetReg(22, 0x20);
  SetReg(19, 0x5678);
  EXPECT_EQ(Reg(15), 0x5678u);
  uint32_t all[24];
  SIM(PqdiRegReadAll)(all);
  EXPECT_EQ(all[15], 0x5678u);
  SIM(PqdiRegInit)();
  EXPECT_EQ(Reg(22), 0x100020u);
  // A second PqdiInitialize runs the whole sequence, also when the hit
  // interrupt step answers a nonzero interrupt count.
  SIM(PqdiEnvSetMaxINT)(8);
  SIM(PqdiKZTrcSetControl)(0);
  const TargetAddress port{0x500, 0, 0};
  ASSERT_EQ(SIM(PqdiEnvSetPortAddr)(&port, 0, 0), 0);
  EXPECT_EQ(SIM(PqdiInitialize)(), 0);
  EXPECT_EQ(Reg(22), 0x000F0000u);
  uint32_t state = 0;
  SIM(PqdiKZTrcReadControl)(&state);
  EXPECT_EQ(state, 1u);
  EXPECT_EQ(SIM(PqdiEnvClrPortAddr)(&port, 0, 0), 4);  // the port tables were emptied
}

const char* const kLoop = R"(	.PROGRAM loop
	.SECTION P,CODE,ALIGN=2
	.EXPORT start
start:	LDI:20 #H'20000,R1
	LDI:8 #0,R2
lp:	ADD #1,R2
	CMP #3,R2
	BNE lp
	CALL:D sub
	NOP
	INT #H'40
	ST R2,@R1
done:	BRA done
sub:	RET
isr:	RETI
	.SECTION D,DATA,ALIGN=4
val:	.DATA.W 0
	.END start
)";

TEST_F(SimlinkCore, ProgramWithBreaksAndStatus) {
  LoadProgram("loop", kLoop);
  EXPECT_EQ(Reg(23), 0x10000u);
  // The vector of INT 0x40 leads to isr (0x10018).
  PokeWord(0xFFC00 + 0x3FC - 4 * 0x40, 0x10018);
  PqdiBreakRequest code{};
  code.address.offset = 0x10006;  // lp: ADD
  code.passCount = 2;
  ASSERT_EQ(SIM(PqdiBrkSetSoft)(&code), 0);
  SIM(PqdiExecGoMCU)();
  PqdiExecStatus s = Run();
  EXPECT_EQ(s.runState, 2u);
  EXPECT_EQ(s.stopReason, 5u);
  EXPECT_EQ(s.accessKind, 4u);
  EXPECT_EQ(s.breakKind, 0u);
  EXPECT_EQ(s.stopAddress.offset, 0x10006u);
  EXPECT_EQ(Reg(2), 1u);
  // Reading again gives the same record.
  PqdiExecStatus again{};
  SIM(PqdiExecReadStatusMCU)(&again);
  EXPECT_EQ(std::memcmp(&s, &again, sizeof s), 0);
  uint32_t hits[3] = {};
  EXPECT_EQ(SIM(PqdiBrkGetHitCountOfSoftBreak)(&code, hits), 1);
  EXPECT_EQ(hits[2], 2u);
  // A following go clears the stop state: the next status does not repeat it.
  SIM(PqdiExecGoMCU)();
  SIM(PqdiExecOneMCU)();
  SIM(PqdiExecReadStatusMCU)(&again);
  EXPECT_EQ(again.runState, 10u);
  EXPECT_EQ(again.stopReason, 11u);
  SIM(PqdiBrkCancelSoft)(&code, 1);

  // A data break on the write of val.
  PqdiBreakRequest data{};
  data.address.offset = 0x20000;
  data.accessMask = 2;
  data.sizeCode = 2;
  data.passCount = 1;
  ASSERT_EQ(SIM(PqdiBrkSetData)(&data), 0);
  SIM(PqdiExecGoMCU)();
  s = Run();
  EXPECT_EQ(s.stopReason, 7u);
  EXPECT_EQ(s.accessKind, 2u);
  EXPECT_EQ(s.stopAddress.offset, 0x20000u);
  const TargetAddress va{0x20000, 0, 0};
  uint8_t bytes[4];
  uint16_t n = 4;
  SIM(PqdiMemRead)(&va, 0, &n, bytes);
  EXPECT_EQ(bytes[3], 3);
  EXPECT_EQ(SIM(PqdiChangeInfGetMemory)(), 1);
  uint32_t cycles[19] = {};
  SIM(PqdiOtherGetCycle)(cycles);
  EXPECT_GT(cycles[16], 10u);
  EXPECT_EQ(cycles[1], 1u);
}

// A program in page 0 beside the I/O buffer, reading the vector buffer at
// the top of page 15 and a data area of page 0: each byte comes from where
// the debugger's memory entries see it.
TEST_F(SimlinkCore, ProgramInPagesWithBuffers) {
  Map(0x2000, 0x201F, 5);
  Map(0x3000, 0x30FF, 3);
  Map(0xF0000, 0xFFFFF, 7);
  // STB R2,@R1 ; LD @R3,R4 ; LDUB @R5,R6 ; BRA .
  Poke(0x2000, {0x16, 0x12, 0x04, 0x34, 0x06, 0x56, 0xE0, 0xFF});
  PokeWord(0xFFFFC, 0x12345678);
  Poke(0x3010, {0xA5});
  SetReg(23, 0x2000);
  SetReg(1, 0x100);
  SetReg(2, 0x5A);
  SetReg(3, 0xFFFFC);
  SetReg(5, 0x3010);
  SIM(PqdiExecGoMCU)();
  EXPECT_EQ(Run(10).runState, 10u);
  EXPECT_EQ(Reg(23), 0x2006u);
  EXPECT_EQ(Reg(4), 0x12345678u);
  EXPECT_EQ(Reg(6), 0xA5u);
  const TargetAddress io{0x100, 0, 0};
  uint8_t b = 0;
  uint16_t n = 1;
  ASSERT_EQ(SIM(PqdiMemRead)(&io, 0, &n, &b), 0);
  EXPECT_EQ(b, 0x5A);
}

// After the full clear of every debug start (which zeroes the I/O buffer),
// a byte read of the standby control register still answers bit 4 set, to
// the debugger and to the program; a program's port read hands the host the
// cycle count of the run so far.
TEST_F(SimlinkCore, StandbyControlAfterAFullClearAndThePortsCycleCount) {
  UmMapArea all{};
  ASSERT_EQ(SIM(PqdiMapClear)(1, &all), 0);
  Map(0x2000, 0x201F, 5);
  Map(0xF0000, 0xFFFFF, 7);
  const TargetAddress standby{0x481, 0, 0};
  uint8_t b = 0;
  uint16_t n = 1;
  ASSERT_EQ(SIM(PqdiMemRead)(&standby, 0, &n, &b), 0);
  EXPECT_EQ(b, 0x10);
  // LDUB @R5,R6 ; LDUB @R5,R6 ; LD @R3,R4 ; BRA .
  Poke(0x2000, {0x06, 0x56, 0x06, 0x56, 0x04, 0x34, 0xE0, 0xFF});
  const TargetAddress port{0x500, 0, 0};
  ASSERT_EQ(SIM(PqdiEnvSetPortAddr)(&port, 0, 2), 0);
  SetReg(23, 0x2000);
  SetReg(5, 0x481);
  SetReg(3, 0x500);
  uint32_t cycles[19] = {};
  SIM(PqdiOtherGetCycle)(cycles);
  char want[64];
  std::snprintf(want, sizeof want, "portAccess(0x500,1,2,0x%X)", cycles[11] + 2);  // after the two LDUBs
  host.ClearLog();
  SIM(PqdiExecGoMCU)();
  ASSERT_EQ(Run(3).runState, 10u);
  EXPECT_EQ(Reg(6), 0x10u);
  EXPECT_EQ(host.Log(), std::vector<std::string>{want});
}

TEST_F(SimlinkCore, StepOverADelayedCall) {
  LoadProgram("stepover", kLoop);
  SetReg(23, 0x1000C);  // CALL:D sub
  SIM(PqdiExecStepOverMCU)();
  PqdiExecStatus s = Run();
  EXPECT_EQ(s.runState, 2u);
  EXPECT_EQ(s.stopReason, 11u);
  EXPECT_EQ(Reg(23), 0x1000C + 4u);
  // A single step on the same call includes its delay slot and stops at sub.
  SetReg(23, 0x1000C);
  SIM(PqdiExecStepMCU)();
  Run();
  EXPECT_EQ(Reg(23), 0x10016u);
}

// The status of a run going on (state 10) marks memory changed after a step
// that wrote to memory, and only then.
TEST_F(SimlinkCore, StatusOfARunGoingOnMarksTheProgramsWrites) {
  LoadProgram("writes", kLoop);
  PqdiBreakRequest none{};
  SIM(PqdiBrkCancelData)(&none, 0);
  SetReg(23, 0x10012);  // ST R2,@R1
  SetReg(1, 0x20000);
  SetReg(2, 7);
  SIM(PqdiExecGoMCU)();
  PqdiExecStatus s{};
  const auto step = [&] {
    SIM(PqdiChangeInfClearMemory)();
    SIM(PqdiExecOneMCU)();
    SIM(PqdiExecReadStatusMCU)(&s);
    EXPECT_EQ(s.runState, 10u);
    EXPECT_EQ(s.stopReason, 11u);
    return SIM(PqdiChangeInfGetMemory)();
  };
  EXPECT_EQ(step(), 1);  // the ST
  EXPECT_EQ(s.stopPc.offset, 0x10014u);
  EXPECT_EQ(step(), 0);  // BRA done
  EXPECT_EQ(step(), 0);
  SIM(PqdiExecAbortMCU)();
  SIM(PqdiExecReadStatusMCU)(&s);
  EXPECT_EQ(s.runState, 2u);
}

TEST_F(SimlinkCore, TraceStopsWhenTheBufferFills) {
  LoadProgram("trace", R"(	.SECTION P,CODE,ALIGN=2
start:	NOP
	BRA start
	.END start
)");
  SIM(PqdiKZTrcSetBFMode)(1);
  ASSERT_EQ(SIM(PqdiKZTrcSetControl)(0), 0);
  SIM(PqdiExecGoMCU)();
  PqdiExecStatus s = Run();
  EXPECT_EQ(s.stopReason, 8u);
  uint32_t status[16] = {};
  uint32_t flag = 1;
  SIM(PqdiKZTrcReadStatus)(status, &flag);
  EXPECT_EQ(status[7], 999u);
  SIM(PqdiExecGoMCU)();
  s = Run();
  EXPECT_EQ(s.stopReason, 8u);
  SIM(PqdiKZTrcReadStatus)(status, &flag);
  EXPECT_EQ(status[7], 1000u);
  uint16_t index = 0, count = 2;
  uint32_t records[2 * 33] = {};
  SIM(PqdiKZTrcRead)(&index, &count, records);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(records[0], 0x10000u);
  EXPECT_EQ(records[33], 0x10002u);
  EXPECT_EQ(records[14], 1u);
  EXPECT_EQ(records[18], 255u);
  index = 1000;
  count = 5;
  SIM(PqdiKZTrcRead)(&index, &count, records);
  EXPECT_EQ(count, 1u);  // clamped to the record count
}

TEST_F(SimlinkCore, TraceOfSourceLines) {
  LoadProgram("lines", R"(	.SECTION P,CODE,ALIGN=2
start:	NOP
	NOP
	NOP
	NOP
	NOP
done:	BRA done
	.END start
)");
  // Lines: 0x10000-0x10005 line 10, 0x10006-0x10009 line 11, no line after.
  host.findLine = [](PqdiLineRecord* r, const TargetAddress* a, int) {
    if (a->offset >= 0x1000A) return 0;
    r->line = a->offset < 0x10006 ? 10 : 11;
    r->file = "main.c";
    return 1;
  };
  SIM(PqdiKZTrcSetMode)(1);
  uint32_t mode = 0;
  SIM(PqdiKZTrcReadMode)(&mode);
  EXPECT_EQ(mode, 1u);
  ASSERT_EQ(SIM(PqdiKZTrcSetControl)(0), 0);
  SIM(PqdiExecGoMCU)();
  Run(8);
  SIM(PqdiKZTrcSetControl)(3);
  uint32_t status[16] = {};
  uint32_t flag = 0;
  SIM(PqdiKZTrcReadStatus)(status, &flag);
  EXPECT_EQ(status[7], 1u);  // two records: one per line
  uint32_t criteria[7] = {0, 0, 100, 0x10006, 0, 0, 0xFFFFFFFF};
  uint32_t result[8] = {};
  SIM(PqdiKZTrcSearch)(criteria, result, 4);
  EXPECT_EQ(result[0], 1u);
  EXPECT_EQ(result[1], 1u);
  EXPECT_EQ(result[2], 1u);
  // PqdiKZTrcSetControl (2) after an initialisation does not switch tracing on.
  SIM(PqdiKZTrcInit)();
  SIM(PqdiKZTrcSetControl)(2);
  uint32_t state = 0;
  SIM(PqdiKZTrcReadControl)(&state);
  EXPECT_EQ(state, 1u);
}

TEST_F(SimlinkCore, InstructionGroupSearch) {
  // Units of 6 bytes before the address, the nearest last; a unit whose first
  // word has bit 31 set ends a group.
  uint8_t units[18] = {};
  units[0] = 0x80;  // the farthest ends a group
  TargetAddress a{0x10013, 0, 0};
  EXPECT_EQ(SIM(PqdiEnvGetVLIWTop)(&a, units, 3, 0), 0);
  EXPECT_EQ(a.offset, 0x10012u - 12);
  units[12] = 0x80;  // now the nearest ends one: the group starts at the address
  a.offset = 0x10012;
  EXPECT_EQ(SIM(PqdiEnvGetVLIWTop)(&a, units, 3, 0), 0);
  EXPECT_EQ(a.offset, 0x10012u);
  // A source line starting at the address moves it back by the line's units.
  host.findLineAt = [](const TargetAddress* t, PqdiLineRecord* r) {
    r->line = 5;
    r->file = "a.c";
    r->start = *t;
    return 1;
  };
  host.addressRangeOfLine = [](const PqdiSourceLine* l, PqdiRange*, uint32_t* extra) {
    *extra = l->line == 5 ? 2 : 0;
    return 1;
  };
  a.offset = 0x10030;
  EXPECT_EQ(SIM(PqdiEnvGetVLIWTop)(&a, nullptr, 0, 0), 0);
  EXPECT_EQ(a.offset, 0x10030u - 12);
}

TEST_F(SimlinkCore, SleepAndInterruptsThroughTheHost) {
  LoadProgram("sleep", R"(	.SECTION P,CODE,ALIGN=2
start:	LDI:20 #H'481,R1
	LDI:8 #H'50,R2
	STB R2,@R1
	NOP
	.END start
)");
  SIM(PqdiExecGoMCU)();
  PqdiExecStatus s = Run(10);
  EXPECT_EQ(s.runState, 5u);
  // An interrupt reported by the host while running is entered.
  LoadProgram("interrupt", R"(	.SECTION P,CODE,ALIGN=2
start:	LDI:32 #H'12345678,R3
	NOP
	.END start
)");
  const TargetAddress icr{0x440, 0, 0};
  SIM(PqdiEnvSetICRStartAddr)(&icr);
  SIM(PqdiEnvSetMaxINT)(4);
  Poke(0x441, {0x02});
  PokeWord(0xFFC00 + 0x3FC - 4 * 17, 0x10100);
  Poke(0x10100, {0x9F, 0xA0});
  int reported = 0;
  host.nextInterrupt = [&]() { return reported++ == 0 ? 1 : -1; };
  SIM(PqdiExecStepMCU)();
  s = Run();
  EXPECT_EQ(Reg(23), 0x10100u);
  uint32_t cycles[19] = {};
  SIM(PqdiOtherGetCycle)(cycles);
  EXPECT_EQ(cycles[14], 3u + 5u);  // the 6-byte LDI, then an entry of 5
  EXPECT_EQ((Reg(22) >> 16) & 31, 2u);
}

// Two interrupts reported in one step nest: both are entered, the second
// one's handler runs first; the first entry costs 5 cycles after a 6-byte
// instruction and 6 after a 2-byte one, the second 6.
TEST_F(SimlinkCore, TwoInterruptsInOneStepNest) {
  struct Case {
    const char* name;
    const char* instruction;
    uint32_t cycles;
  };
  const Case cases[] = {{"long", "LDI:32 #H'12345678,R3", 3 + 5 + 6}, {"short", "NOP", 1 + 6 + 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadProgram(std::string("nest-") + c.name, std::string("\t.SECTION P,CODE,ALIGN=2\nstart:\t") + c.instruction +
                                                   "\n\tNOP\n\t.END start\n");
    const TargetAddress icr{0x440, 0, 0};
    SIM(PqdiEnvSetICRStartAddr)(&icr);
    SIM(PqdiEnvSetMaxINT)(4);
    Poke(0x440, {0x03, 0x02});
    PokeWord(0xFFC00 + 0x3FC - 4 * 16, 0x10100);
    PokeWord(0xFFC00 + 0x3FC - 4 * 17, 0x10200);
    Poke(0x10100, {0x9F, 0xA0});
    Poke(0x10200, {0x9F, 0xA0});
    SetReg(22, 0x001F0010);
    std::vector<int> pending = {1, 0};  // 0 is reported first, then 1
    std::vector<int> acknowledged;
    host.nextInterrupt = [&]() {
      if (pending.empty()) return -1;
      const int n = pending.back();
      pending.pop_back();
      return n;
    };
    host.ackInterrupt = [&](int n) {
      acknowledged.push_back(n);
      return 0;
    };
    SIM(PqdiExecStepMCU)();
    const PqdiExecStatus s = Run();
    EXPECT_EQ(s.runState, 2u);
    EXPECT_EQ(Reg(23), 0x10200u);  // the second handler runs first
    EXPECT_EQ((Reg(22) >> 16) & 31, 2u);
    EXPECT_EQ(acknowledged, (std::vector<int>{0, 1}));
    uint32_t cycles[19] = {};
    SIM(PqdiOtherGetCycle)(cycles);
    EXPECT_EQ(cycles[14], c.cycles);
    // The second entry saved the first handler's start and ILM 3.
    const uint32_t ssp = Reg(18);
    uint8_t frame[16] = {};
    const TargetAddress at{ssp, 0, 0};
    uint16_t count = 16;
    ASSERT_EQ(SIM(PqdiMemRead)(&at, 0, &count, frame), 0);
    EXPECT_EQ(uint32_t(frame[0]) << 24 | frame[1] << 16 | frame[2] << 8 | frame[3], 0x10100u);
    EXPECT_EQ(frame[5] & 31, 3u);
    host.nextInterrupt = nullptr;
    host.ackInterrupt = nullptr;
  }
}

TEST_F(SimlinkCore, Disassembly) {
  auto dis = SIM(PqdiDecodeDisasm);
  const TargetAddress a{0x1000, 0, 0};
  const uint8_t code[6] = {0xA3, 0xF8, 0, 0, 0, 0};
  char text[64];
  uint32_t len = 0;
  ASSERT_EQ(dis(&a, 6, code, &len, sizeof text, text, 0), 0);
  EXPECT_STREQ(text, "ADDSP    #FFFFFFE0");
  const uint8_t ldi[6] = {0x9B, 0x05, 0x12, 0x34, 0, 0};
  EXPECT_EQ(dis(&a, 2, ldi, &len, sizeof text, text, 0), -1);
  EXPECT_EQ(len, 4u);
  ASSERT_EQ(dis(&a, 6, ldi, &len, sizeof text, text, 0), 0);
  EXPECT_STREQ(text, "LDI:20   #01234,R5");
  EXPECT_EQ(SIM(PqdiDecodeInsLen)(ldi), 4);
  const uint8_t srch[6] = {0x97, 0xC3, 0, 0, 0, 0};
  ASSERT_EQ(dis(&a, 6, srch, &len, sizeof text, text, 0), 0);
  EXPECT_STREQ(text, "???      ");
  SIM(PqdiEnvSetChip)(0x1234);
  SIM(PqdiDecodeTable_fix)();
  ASSERT_EQ(dis(&a, 6, srch, &len, sizeof text, text, 0), 0);
  EXPECT_STREQ(text, "SRCH0    R3");
  SIM(PqdiEnvSetChip)(0x0001);
  SIM(PqdiDecodeTable_fix)();
  // A branch target takes the debugger's symbol text.
  host.symbolText = [](const TargetAddress* t, char* out) {
    if (t->offset != 0x1000) return 0;
    std::strcpy(out, "_main");
    return 1;
  };
  const uint8_t bra[6] = {0xE0, 0xFF, 0, 0, 0, 0};
  ASSERT_EQ(dis(&a, 6, bra, &len, sizeof text, text, 0), 0);
  EXPECT_STREQ(text, "BRA      _main");
}

// A back-end that was never initialised decodes with set A, whatever chip
// was named: loaded afresh in a namespace of its own.
TEST_F(SimlinkCore, DecodingBeforeInitialisationUsesSetA) {
  void* h = dlmopen(LM_ID_NEWLM, (ToolRoot() + "bin/simlink.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(h, nullptr) << dlerror();
  FakeHost fresh;
  auto init = reinterpret_cast<decltype(&PqdiDllInitialize)>(dlsym(h, "PqdiDllInitialize"));
  auto chip = reinterpret_cast<decltype(&PqdiEnvSetChip)>(dlsym(h, "PqdiEnvSetChip"));
  auto dis = reinterpret_cast<decltype(&PqdiDecodeDisasm)>(dlsym(h, "PqdiDecodeDisasm"));
  ASSERT_TRUE(init && chip && dis);
  ASSERT_EQ(init(fresh.Tables()), 0);
  chip(0x1234);  // a chip of set B
  const TargetAddress a{0x1000, 0, 0};
  const uint8_t srch[6] = {0x97, 0xC3, 0, 0, 0, 0};
  char text[64];
  uint32_t len = 0;
  ASSERT_EQ(dis(&a, 6, srch, &len, sizeof text, text, 0), 0);
  EXPECT_STREQ(text, "???      ");
  const uint8_t ldi[6] = {0x9B, 0x05, 0x12, 0x34, 0, 0};
  ASSERT_EQ(dis(&a, 6, ldi, &len, sizeof text, text, 0), 0);
  EXPECT_STREQ(text, "LDI:20   #01234,R5");
  dlclose(h);
}

// Every mnemonic and addressing mode of the assembler, assembled by objasm
// and disassembled back: the line's text as the disassembler prints it.
TEST_F(SimlinkCore, AssemblerAndDisassemblerAgree) {
  struct Line {
    const char* source;
    const char* text;
  } lines[] = {
      {"ADD R1,R2", "ADD      R1,R2"}, {"ADD #3,R2", "ADD      #3,R2"}, {"ADD2 #-2,R2", "ADD2     #FFFFFFFE,R2"},
      {"ADDC R1,R2", "ADDC     R1,R2"}, {"ADDN R1,R2", "ADDN     R1,R2"}, {"ADDN #4,R2", "ADDN     #4,R2"},
      {"ADDN2 #-3,R2", "ADDN2    #FFFFFFFD,R2"}, {"SUB R1,R2", "SUB      R1,R2"}, {"SUBC R1,R2", "SUBC     R1,R2"},
      {"SUBN R1,R2", "SUBN     R1,R2"}, {"CMP R1,R2", "CMP      R1,R2"}, {"CMP #5,R2", "CMP      #5,R2"},
      {"CMP2 #-1,R2", "CMP2     #FFFFFFFF,R2"}, {"AND R1,R2", "AND      R1,R2"}, {"AND R1,@R2", "AND      R1,@R2"},
      {"ANDH R1,@R2", "ANDH     R1,@R2"}, {"ANDB R1,@R2", "ANDB     R1,@R2"}, {"OR R1,R2", "OR       R1,R2"},
      {"ORH R1,@R2", "ORH      R1,@R2"}, {"ORB R1,@R2", "ORB      R1,@R2"}, {"EOR R1,R2", "EOR      R1,R2"},
      {"EORH R1,@R2", "EORH     R1,@R2"}, {"EORB R1,@R2", "EORB     R1,@R2"}, {"BANDL #3,@R2", "BANDL    #3,@R2"},
      {"BANDH #3,@R2", "BANDH    #3,@R2"}, {"BORL #3,@R2", "BORL     #3,@R2"}, {"BORH #3,@R2", "BORH     #3,@R2"},
      {"BEORL #3,@R2", "BEORL    #3,@R2"}, {"BEORH #3,@R2", "BEORH    #3,@R2"}, {"BTSTL #3,@R2", "BTSTL    #3,@R2"},
      {"BTSTH #3,@R2", "BTSTH    #3,@R2"}, {"MUL R1,R2", "MUL      R1,R2"}, {"MULU R1,R2", "MULU     R1,R2"},
      {"MULH R1,R2", "MULH     R1,R2"}, {"MULUH R1,R2", "MULUH    R1,R2"}, {"DIV0S R2", "DIV0S    R2"},
      {"DIV0U R2", "DIV0U    R2"}, {"DIV1 R2", "DIV1     R2"}, {"DIV2 R2", "DIV2     R2"}, {"DIV3", "DIV3     "},
      {"DIV4S", "DIV4S    "}, {"LSL R1,R2", "LSL      R1,R2"}, {"LSL #3,R2", "LSL      #3,R2"},
      {"LSL2 #3,R2", "LSL2     #13,R2"}, {"LSR #3,R2", "LSR      #3,R2"}, {"LSR2 #3,R2", "LSR2     #13,R2"},
      {"ASR R1,R2", "ASR      R1,R2"}, {"ASR2 #1,R2", "ASR2     #11,R2"}, {"LDI:32 #H'12345678,R2", "LDI:32   #12345678,R2"},
      {"LDI:20 #H'12345,R2", "LDI:20   #12345,R2"}, {"LDI:8 #H'7F,R2", "LDI:8    #7F,R2"},
      {"LD @(R13,R1),R2", "LD       @(R13,R1),R2"}, {"LD @R1,R2", "LD       @R1,R2"},
      {"LD @(R14,8),R2", "LD       @(R14,8),R2"}, {"LD @(R15,8),R2", "LD       @(R15,8),R2"},
      {"LD @R15+,R2", "LD       @R15+,R2"}, {"LD @R15+,MDH", "LD       @R15+,MDH"}, {"LD @R15+,PS", "LD       @R15+,PS"},
      {"LDUH @R1,R2", "LDUH     @R1,R2"}, {"LDUH @(R14,4),R2", "LDUH     @(R14,4),R2"}, {"LDUB @R1,R2", "LDUB     @R1,R2"},
      {"LDUB @(R13,R1),R2", "LDUB     @(R13,R1),R2"}, {"ST R2,@R1", "ST       R2,@R1"},
      {"ST R2,@(R13,R1)", "ST       R2,@(R13,R1)"}, {"ST R2,@(R14,-8)", "ST       R2,@(R14,-8)"},
      {"ST R2,@(R15,4)", "ST       R2,@(R15,4)"}, {"ST R2,@-R15", "ST       R2,@-R15"}, {"ST RP,@-R15", "ST       RP,@-R15"},
      {"ST PS,@-R15", "ST       PS,@-R15"}, {"STH R2,@R1", "STH      R2,@R1"}, {"STB R2,@(R14,3)", "STB      R2,@(R14,3)"},
      {"MOV R1,R2", "MOV      R1,R2"}, {"MOV MDL,R2", "MOV      MDL,R2"}, {"MOV R2,TBR", "MOV      R2,TBR"},
      {"MOV PS,R2", "MOV      PS,R2"}, {"MOV R2,PS", "MOV      R2,PS"}, {"JMP @R2", "JMP      @R2"},
      {"JMP:D @R2", "JMP:D    @R2"}, {"CALL @R2", "CALL     @R2"}, {"CALL:D @R2", "CALL:D   @R2"}, {"RET", "RET      "},
      {"RET:D", "RET:D    "}, {"RETI", "RETI     "}, {"INT #H'40", "INT      #40"}, {"INTE", "INTE     "},
      {"ANDCCR #H'EF", "AND      #EF,CCR"}, {"ORCCR #H'10", "OR       #10,CCR"}, {"STILM #H'14", "ST       #14,ILM"},
      {"ADDSP #-8", "ADDSP    #FFFFFFF8"}, {"EXTSB R2", "EXTSB    R2"}, {"EXTUB R2", "EXTUB    R2"}, {"EXTSH R2", "EXTSH    R2"},
      {"EXTUH R2", "EXTUH    R2"}, {"LDM0 (R0,R3)", "LDM0     (R0,R3)"}, {"LDM1 (R8,R15)", "LDM1     (R8,R15)"},
      {"STM0 (R0,R7)", "STM0     (R0,R7)"}, {"STM1 (R9,R14)", "STM1     (R9,R14)"}, {"ENTER #16", "ENTER    #010"},
      {"LEAVE", "LEAVE    "}, {"XCHB @R1,R2", "XCHB     @R1,R2"}, {"DMOV @H'40,R13", "DMOV     @040,R13"},
      {"DMOV R13,@H'40", "DMOV     R13,@040"}, {"DMOV @H'40,@R13+", "DMOV     @040,@R13+"},
      {"DMOV @R13+,@H'40", "DMOV     @R13+,@040"}, {"DMOV @H'40,@-R15", "DMOV     @040,@-R15"},
      {"DMOV @R15+,@H'40", "DMOV     @R15+,@040"}, {"DMOVH @H'40,R13", "DMOVH    @040,R13"},
      {"DMOVB @R13+,@H'40", "DMOVB    @R13+,@040"}, {"NOP", "NOP      "}, {"LDRES @R2+,#3", "LDRES    @R2+,#3"},
      {"STRES #3,@R2+", "STRES    #3,@R2+"},
  };
  std::string source = "\t.SECTION P,CODE,ALIGN=2\nstart:\n";
  // A delayed branch is followed by a NOP: the assembler refuses branches in
  // its delay slot.
  for (const Line& l : lines) {
    source += std::string("\t") + l.source + "\n";
    if (std::strstr(l.source, ":D")) source += "\tNOP\n";
  }
  source += "\t.END start\n";
  LoadProgram("isa", source);
  auto dis = SIM(PqdiDecodeDisasm);
  uint32_t at = 0x10000;
  for (const Line& l : lines) {
    const TargetAddress a{at, 0, 0};
    uint8_t code[6] = {};
    uint16_t n = 6;
    SIM(PqdiMemRead)(&a, 0, &n, code);
    char text[64];
    uint32_t len = 0;
    ASSERT_EQ(dis(&a, 6, code, &len, sizeof text, text, 0), 0) << l.source;
    EXPECT_STREQ(text, l.text) << l.source;
    at += len + (std::strstr(l.source, ":D") ? 2 : 0);
  }
}

#undef SIM

}  // namespace
