// simlink's exports over the simulator core: run control and the execution
// status, registers, breaks and ports, interrupts, counters, environment
// settings and commands, trace, disassembly, and the entries that answer
// without work (generated from catalogue.def).
#include <algorithm>
#include <cstring>
#include <string>

#include "kz_decode.h"
#include "kz_disasm.h"
#include "kz_step.h"
#include "kziss/memory.h"
#include "kziss/memory_ops.h"
#include "pqdi.h"
#include "pqdi_frame.h"
#include "pqdi_services.h"
#include "simlink.h"

namespace {

using kz::iss::Core;
using simlink::Breaks;
using simlink::TheCore;
using simlink::TheTrace;

// Stored settings and state of the entries.
struct Settings {
  PqdiExecStatus status{};
  uint32_t stepRange = 1;
  uint32_t sendLength = 1000, receiveLength = 64;
  uint32_t resetAfterMode = 0, resetAfterValue = 0;
  TargetAddress resetAfterAddress{};
  uint32_t modePin = 0;
  std::string archFileName;
  uint32_t statusItem0 = 100000, statusItem5 = 1;
  const void* command7 = nullptr;
  uint32_t command7Word = 0, command7Copy[48] = {};
  uint32_t inRomEmulation = 0, icrSimulation = 0;
  uint32_t inRomNumber = 0, inRomValue = 0;
  TargetAddress inRomAddress{};
};

Settings g_settings;
inline Settings& G() { return g_settings; }

int ClampLength(uint32_t n) { return int(std::clamp<uint32_t>(n, 100, 1024)); }

bool BadRegister(uint32_t n) {
  if (n < kz::iss::kRegCount) return false;
  kzframe::HostDiscardError(8);
  return true;
}

void FillCounters(uint32_t* r) {
  const kz::iss::CoreCounters k = TheCore().Counters();
  r[9] = k.totalCyclesOverflow;
  r[10] = 0;
  r[11] = k.totalCycles;
  r[12] = k.runCyclesOverflow;
  r[13] = 0;
  r[14] = k.runCycles;
  r[15] = k.totalInstructionsOverflow;
  r[16] = k.totalInstructions;
  r[17] = k.runInstructionsOverflow;
  r[18] = k.runInstructions;
}

// Set by the core's data writes; becomes the memory change flag at the next
// status read.
uint32_t g_coreWrote = 0;

void StartRun(int mode) {
  // A run or step moves the program counter and changes registers: the
  // debugger reads both flags as changed at the next stop.
  kzframe::SetChange(kzframe::Change::Pc);
  kzframe::SetChange(kzframe::Change::Register);
  TheCore().memoryChanged = &g_coreWrote;
  Breaks().RunStart();
  TheCore().RunStart(mode);
  kzframe::MarkExecStarted();
}

int SymbolText(uint32_t address, char* text) {
  const TargetAddress a{address, 0, 0};
  return kzframe::HostSymbolText(&a, text);
}

// The core's data writes since the last status read become the memory
// change flag.
inline void NoteCoreWrites() {
  if (__builtin_expect(g_coreWrote != 0, 0)) {
    kzframe::SetChange(kzframe::Change::Memory);
    g_coreWrote = 0;
  }
}

// The status read with the run state evaluated in full and the stop code
// mapped into the kept record.
__attribute__((noinline)) int ReadStatusInFull(PqdiExecStatus* out) {
  Core& c = TheCore();
  PqdiExecStatus& s = G().status;
  uint32_t state = 0;
  const uint32_t code = c.RunState(&state);
  s.runState = state;
  s.stopPc.offset = c.reg[kz::iss::kRegPc];
  const auto accessed = [&](uint32_t kind) {
    s.stopAddress = TargetAddress{c.lastAccessError, 0, 0};
    s.accessKind = kind;
  };
  switch (code) {
    case 0: s.stopReason = 11; break;
    case 900:
      s.stopReason = 5;
      s.word14 = 0;
      s.breakKind = uint32_t(Breaks().stopKind);
      s.stopAddress.offset = c.reg[kz::iss::kRegPc];
      s.accessKind = 4;
      break;
    case 901:
    case 902:
      s.stopReason = 7;
      s.word14 = 0;
      s.breakKind = uint32_t(Breaks().stopKind);
      s.accessKind = code == 901 ? 1 : 2;
      std::memcpy(&s.stopAddress, Breaks().stopAddress, sizeof(uint32_t) * 2);
      s.stopAddress.bit = uint16_t(Breaks().stopAddress[2]);
      break;
    case 903: s.stopReason = 1; break;
    case 905: s.stopReason = 17; break;
    case 907: s.stopReason = 2; accessed(4); break;
    case 908: s.stopReason = 2; accessed(1); break;
    case 909: s.stopReason = 2; accessed(2); break;
    case 910:
    case 911:
      s.stopReason = code == 910 ? 14 : 15;
      s.coreValue[0] = c.lastWriteValue;
      s.coreValue[1] = c.lastWriteSize;
      break;
    case 912: s.stopReason = 8; break;
    case 913: s.stopReason = 22; break;
    case 914: s.stopReason = 23; break;
    case 915: s.stopReason = 24; s.accessKind = 2; break;
    case 916: s.stopReason = 25; s.accessKind = 2; break;
    default: kzframe::HostSetError(int(code & 0xFFFF)); break;
  }
  *out = s;
  if (s.runState == 2) kzframe::ClearExecStarted();
  NoteCoreWrites();
  return 0;
}

}  // namespace

extern "C" {

// ------------------------------------------------------------ run control
int PqdiExecInit(void) {
  kzframe::ClearExecStarted();
  TheCore().Abort();
  kzframe::ClearExecStarted();
  return 0;
}
int PqdiExecGoMCU(void) {
  StartRun(0);
  return 0;
}
int PqdiExecStepMCU(void) {
  StartRun(1);
  return 0;
}
int PqdiExecStepOverMCU(void) {
  StartRun(2);
  return 0;
}
int PqdiExecOneMCU(void) { return int(TheCore().ExecOneInline()); }
int PqdiExecAbortMCU(void) {
  TheCore().Abort();
  return 0;
}
int PqdiExecResetMCU(uint32_t kind) {
  if (kind != 0) return kzframe::ReportNotSupported();
  simlink::ResetRegisters();
  TheCore().Reset();
  return 0;
}

int PqdiExecReadStatusMCU(PqdiExecStatus* out) {
  const Core& c = TheCore();
  if (__builtin_expect(!c.Continuing(), 0)) return ReadStatusInFull(out);
  // The usual answer, asked after every instruction of a run going on:
  // state 10, the PC and reason 11 over the kept record. Every read writes
  // the state and the PC before the record is copied, so of the kept
  // record only the reason needs to follow (set before the copy, so that
  // the copy reads no field just stored, except when it changes).
  PqdiExecStatus& s = G().status;
  if (__builtin_expect(s.stopReason != 11, 0)) s.stopReason = 11;
  *out = s;
  out->runState = 10;
  out->stopPc.offset = c.reg[kz::iss::kRegPc];
  NoteCoreWrites();
  return 0;
}

int PqdiExecChkStepGo(void) { return 0; }
int PqdiExecChkStepOver(void) { return 1; }
int PqdiExecGetStepRange(void) { return int(G().stepRange); }
int PqdiExecSetStepRange(uint32_t value) {
  G().stepRange = value;
  return 0;
}
int PqdiExecPermitToAccessTargetResource(void) {
  kzframe::SetTargetResource(true);
  return 0;
}
int PqdiExecForbidToAccessTragetResource(void) {
  kzframe::SetTargetResource(false);
  return 0;
}

// ------------------------------------------------------------ registers
int PqdiRegRead(uint32_t number, uint32_t* value) {
  if (BadRegister(number)) return -1;
  *value = TheCore().R(number);
  return 0;
}
int PqdiRegReadPS(uint32_t* value) {
  *value = TheCore().reg[kz::iss::kRegPs];
  return 0;
}
int PqdiRegWrite(uint32_t number, uint32_t value) {
  if (BadRegister(number)) return -1;
  Core& c = TheCore();
  if (number == kz::iss::kRegPs) value &= c.PsMask();
  c.R(number) = value;
  return 0;
}
int PqdiRegReadAll(uint32_t* values) {
  Core& c = TheCore();
  for (uint32_t i = 0; i < kz::iss::kRegCount; ++i) values[i] = c.R(i);
  return 0;
}
int PqdiRegInit(void) {
  simlink::ResetRegisters();
  return 0;
}
int PqdiRegReadEx(uint32_t, uint16_t, void*) { return -1; }
int PqdiRegWriteEx(uint32_t, uint16_t, const void*) { return -1; }

// ------------------------------------------------------------ breaks
static int AddBreak(int kind, PqdiBreakRequest* request) {
  if (!Breaks().Add(kind, reinterpret_cast<const uint32_t*>(request))) return kzframe::HostSetError(264);
  return 0;
}
int PqdiBrkSetSoft(PqdiBreakRequest* request) { return AddBreak(kz::iss::kCodeBreak, request); }
int PqdiBrkSetData(PqdiBreakRequest* request) { return AddBreak(kz::iss::kDataBreak, request); }
int PqdiBrkCancelSoft(PqdiBreakRequest* request, uint32_t mode) {
  Breaks().Cancel(kz::iss::kCodeBreak, reinterpret_cast<const uint32_t*>(request), int(mode));
  return 0;
}
int PqdiBrkCancelData(PqdiBreakRequest* request, uint32_t mode) {
  Breaks().Cancel(kz::iss::kDataBreak, reinterpret_cast<const uint32_t*>(request), int(mode));
  return 0;
}
int PqdiBrkGetHitCountOfSoftBreak(const PqdiBreakRequest* request, uint32_t* count) {
  return Breaks().HitCount(kz::iss::kCodeBreak, reinterpret_cast<const uint32_t*>(request), count) ? 1 : 0;
}
int PqdiBrkGetHitCountOfDataBreak(const PqdiBreakRequest* request, uint32_t* count) {
  return Breaks().HitCount(kz::iss::kDataBreak, reinterpret_cast<const uint32_t*>(request), count) ? 1 : 0;
}
int PqdiBrkGetHitCountOfHardBreak(const PqdiBreakRequest*, uint32_t*) { return 0; }
int PqdiBrkGetSoftBreakMax(void) { return 65535; }
int PqdiBrkGetDBreakMax(void) { return 65535; }
int PqdiBrkGetHardBreakMax(void) { return 0; }
int PqdiKZBrkSetRomC(PqdiBreakRequest*) { return kzframe::HostSetError(275); }
int PqdiKZBrkSetRomPatchBreak(PqdiBreakRequest*) { return kzframe::HostSetError(275); }

// ------------------------------------------------------------ ports
int PqdiEnvSetPortAddr(const TargetAddress* address, uint32_t direction, uint32_t size) {
  return simlink::SetPort(direction ? 1 : 0, address->offset, size);
}
int PqdiEnvClrPortAddr(const TargetAddress* address, uint32_t direction, uint32_t) {
  return simlink::ClearPort(direction ? 1 : 0, address->offset);
}
int PqdiEnvInitPort(void) {
  simlink::ClearPorts();
  return 0;
}

// ------------------------------------------------------------ interrupts
int PqdiEnvSetHitInterrupt(int32_t number) { return TheCore().SetHitInterrupt(number); }
int PqdiEnvGetAdrIcr(uint32_t number, uint8_t* value, TargetAddress* address) {
  *value = TheCore().IcrByte(int(number));
  *address = TargetAddress{TheCore().IcrAddress(int(number)), 0, 0};
  return 0;
}
int PqdiEnvGetInterrupt(uint32_t number, uint8_t* level) {
  Core& c = TheCore();
  *level = c.IcrByte(int(number));
  const uint32_t a = c.IcrAddress(int(number));
  Breaks().CheckData(a, 1, -1, 0);
  return int(Breaks().CheckData(a, 1, 0, *level));
}
int PqdiEnvCheckILM(uint16_t level) { return TheCore().CheckIlm(level); }
int PqdiEnvSetIrqIcr(uint32_t interrupt, uint32_t icr) {
  Core& c = TheCore();
  if (icr >= 64 || interrupt >= c.maxInt || interrupt >= 128) return kzframe::HostSetError(8706);
  c.icrTable[interrupt] = uint8_t(icr);
  return 0;
}
int PqdiEnvSetDirInf(uint32_t information) {
  Core& c = TheCore();
  if (information >= c.maxInt + 16) return kzframe::HostSetError(8706);
  c.dirNumber = int32_t(information) - 16;
  return 0;
}
int PqdiEnvSetICRStartAddr(const TargetAddress* address) {
  TheCore().icrStart = address->offset;
  simlink::InstallCoreHooks();
  return 0;
}
int PqdiEnvSetMaxINT(uint32_t count) {
  TheCore().maxInt = count;
  simlink::InstallCoreHooks();
  return 0;
}
int PqdiEnvSetDIRAddr(const TargetAddress* address) {
  TheCore().dirAddress = address->offset;
  TheCore().InvalidateFastPages();
  return 0;
}

// ------------------------------------------------------------ counters
int PqdiOtherGetCycle(uint32_t* record) {
  FillCounters(record);
  record[1] = record[2] = 1;
  return 0;
}
int PqdiEnvReadTimer(uint32_t* record) {
  record[0] = record[1] = record[2] = 0;
  return PqdiOtherGetCycle(record);
}
int PqdiEnvClearTimer(void) {
  TheCore().ClearCounters();
  return 0;
}

// ------------------------------------------------------------ stored settings
int PqdiEnvGetSendLength(void) { return int(G().sendLength); }
int PqdiEnvSetSendLength(uint32_t bytes) {
  G().sendLength = uint32_t(ClampLength(bytes));
  return 0;
}
int PqdiEnvGetReceiveLength(void) { return int(G().receiveLength); }
int PqdiEnvSetReceiveLength(uint32_t bytes) {
  G().receiveLength = uint32_t(ClampLength(bytes));
  return 0;
}
int PqdiEnvSetResetAfterMode(uint32_t mode, const TargetAddress* address, uint32_t value) {
  G().resetAfterMode = mode;
  G().resetAfterAddress = *address;
  G().resetAfterValue = value;
  return 0;
}
int PqdiEnvGetResetAfterMode(TargetAddress* address, uint32_t* value) {
  if (G().resetAfterMode) {
    *address = G().resetAfterAddress;
    *value = G().resetAfterValue;
  }
  return int(G().resetAfterMode);
}
int PqdiEnvSetModePin(uint32_t value) {
  G().modePin = value;
  return 0;
}
int PqdiEnvGetModePin(void) { return int(G().modePin); }
int PqdiEnvSetArchFileName(const char* name) {
  G().archFileName = name ? std::string(name).substr(0, 1024) : std::string();
  return 0;
}
const char* PqdiEnvReadArchFileName(void) { return G().archFileName.c_str(); }

int PqdiEnvSendCommand(uint32_t command, uintptr_t value, uintptr_t) {
  Settings& g = G();
  switch (command) {
    case 0: g.statusItem0 = uint32_t(value); break;
    case 4: kzframe::SetEnvCommand4Value(uint32_t(value)); break;
    case 5: g.statusItem5 = uint32_t(value); break;
    case 7:
      g.command7 = reinterpret_cast<const void*>(value);
      if (g.command7) {
        const uint32_t* w = static_cast<const uint32_t*>(g.command7);
        g.command7Word = w[131];
        std::memcpy(g.command7Copy, w + 132, sizeof g.command7Copy);
      }
      break;
    default: break;  // 1 needs a switch the simulator never has; 2, 3, 6 do nothing here
  }
  return 0;
}
int PqdiEnvGetStatus(uint32_t item, uint32_t* value, uint32_t* second) {
  switch (item) {
    case 0: *value = G().statusItem0; break;
    case 1: *value = uint32_t(-1); break;
    case 5: *value = G().statusItem5; break;
    default:
      *value = 0;
      *second = 0;
      break;
  }
  return 0;
}

// ------------------------------------------------------------ fixed answers
int PqdiEnvReadILMax(void) { return int(kzframe::GetIlMax()); }
int PqdiEnvReadILMSft(void) { return int(kzframe::GetIlmShift()); }
int PqdiEnvReadCovMemMode(void) { return 1; }
int PqdiEnvGetCycleEnable(void) { return 1; }
int PqdiEnvCondExecJudgeA(const TargetAddress*, uint32_t*) { return 1; }
int PqdiEnvCondExecJudgeCC(const TargetAddress*, uint32_t*) { return 1; }
int PqdiEnvInstCondCheckC(const TargetAddress*) { return 0; }
int PqdiEnvReadWindowCheck(void) { return 0; }
int PqdiEnvSetWindowCheck(uint32_t) { return 0; }
int PqdiEnvReadComNumber(uint32_t* send, uint32_t* receive) {
  *send = *receive = 1024;
  return 0;
}
int PqdiEnvInitComNumber(uint32_t) { return 0; }
int PqdiEnvReadTimerScale(uint32_t* scale) {
  *scale = 0;
  return 0;
}
int PqdiEnvReadWatchDog(uint32_t* state) {
  *state = 0;
  return 0;
}
int PqdiOtherSetAbortFlag(void) { return 0; }
int PqdiOtherClearAbortFlag(void) { return 0; }
int PqdiInitReadMonInf(PqdiMonitorInfo* info) {
  info->monitorId = -1;
  info->version[0] = info->version[1] = 0xFF;
  info->debugUnit = 0;
  info->flags = 0;
  return 0;
}
int PqdiCovReadStatus(uint32_t* status) {
  *status = 0;
  return 0;
}
int PqdiRamChkGetData(void*, uint32_t* size) {
  *size = 0;
  return -1;
}
int PqdiKZEvtGetCodeEventMaxNumber(void) { return 0; }
int PqdiKZEvtGetDataEventMaxNumber(void) { return 0; }
int PqdiKZEvtGetExtCodeEventMaxNumber(void) { return 0; }
int PqdiKZEvtGetExtDataEventMaxNumber(void) { return 0; }
int PqdiKZSeqReadLevelCount(void) { return 0; }

// ------------------------------------------------------------ KZ environment
int PqdiKZEnvSetSuperVisorFlag(uint32_t flag) {
  TheCore().supervisor = flag ? 1 : 0;
  return 0;
}
int PqdiKZEnvSetInRomEmulation(uint32_t flag) {
  G().inRomEmulation = flag;
  return 0;
}
int PqdiKZEnvSetInRomEmlInf(uint32_t number, TargetAddress record, uint16_t value) {
  G().inRomNumber = number;
  G().inRomAddress = record;
  G().inRomValue = value;
  return 0;
}
int PqdiKZEnvSetICRSimulation(uint32_t flag) {
  G().icrSimulation = flag;
  return 0;
}
int PqdiKZEnvSetRFCRInfo(uint16_t, uint16_t) { return 0; }
int PqdiKZEnvCancelRFCRInfo(void) { return 0; }
int PqdiKZEnvReadRFCRInfo(uint32_t*, uint32_t*, uint32_t*) { return 0; }
int PqdiKZEnvReadResource(uint32_t* value) {
  *value = 1;
  return 0;
}
int PqdiKZEnvCheckEmlMem(uint32_t* result) {
  *result = 0;
  return 0;
}
int PqdiKZEnvCheckStubMcu(uint32_t* result) {
  *result = 0;
  return 0;
}

// ------------------------------------------------------------ instruction groups
int PqdiEnvGetVLIWTop(TargetAddress* address, void* unitBuffer, uint32_t unitCount, uint32_t) {
  return kzframe::FindInsGroupTop(address, unitBuffer, unitCount, kziss::MemRead);
}

// ------------------------------------------------------------ disassembly
// The core holds the chosen set; it is set A until the first choice.
int PqdiDecodeTable_fix(void) {
  TheCore().SelectSet(simlink::DecodeSet());
  return 0;
}
int PqdiDecodeTable_free(void) { return 0; }
int PqdiDecodeDisasm(const TargetAddress* address, uint16_t available, const uint8_t* code, uint32_t* length,
                     uint32_t textSize, char* text, uint32_t) {
  uint16_t len = 0;
  const int r = kz::DisasmLine(TheCore().Set(), address->offset, available, code, &len, textSize, text, SymbolText);
  *length = len;
  return r;
}
int PqdiDecodeInsLen(const uint8_t* code) { return kz::DisasmInsLength(TheCore().Set(), code); }

// ------------------------------------------------------------ trace
int PqdiKZTrcInit(void) {
  TheTrace().Init();
  return 0;
}
int PqdiKZTrcSetControl(uint32_t value) {
  if (TheTrace().SetControl(value, TheCore().reg[kz::iss::kRegPc]) != 0) return kzframe::HostSetError(264);
  return 0;
}
int PqdiKZTrcReadControl(uint32_t* value) {
  *value = TheTrace().state;
  return 0;
}
int PqdiKZTrcClear(void) {
  TheTrace().Clear();
  return 0;
}
int PqdiKZTrcRead(uint16_t* index, uint16_t* count, void* records) {
  uint32_t n = *count;
  TheTrace().Read(*index, &n, static_cast<uint32_t*>(records));
  *count = uint16_t(n);
  return 0;
}
int PqdiKZTrcSetMode(uint32_t mode) {
  TheTrace().mode = mode == 1 ? 2 : 0;
  return 0;
}
int PqdiKZTrcReadMode(uint32_t* mode) {
  *mode = TheTrace().mode == 2 ? 1 : 0;
  return 0;
}
int PqdiKZTrcSearch(const uint32_t* criteria, uint32_t* result, uint32_t maximum) {
  TheTrace().Search(criteria, result, maximum);
  return 0;
}
int PqdiKZTrcReadStatus(uint32_t* w, uint32_t* flag) {
  const uint32_t n = TheTrace().count;
  w[1] = n ? 1 : 0;
  w[7] = n ? n - 1 : 0;
  w[8] = n ? 0 : 1;
  *flag = 0;
  return 0;
}
int PqdiKZTrcSetBFMode(uint32_t mode) {
  TheTrace().bufferFullMode = mode;
  return 0;
}
int PqdiKZTrcReadBFMode(uint32_t* mode) {
  *mode = TheTrace().bufferFullMode;
  return 0;
}
int PqdiKZTrcReadTraceDataBufFlag(void) { return 1; }
int PqdiKZTrcReadBRStatus(uint32_t* status) {
  const int r = kzframe::ReportNotSupported();
  status[7] = uint32_t(-int32_t(status[7]));
  status[8] = uint32_t(-int32_t(status[8]));
  return r;
}

// ------------------------------------------------------------ without work
#define KZ_NOT_SUPPORTED(name, params) \
  int name params { return kzframe::ReportNotSupported(); }
#define KZ_ACCEPTED(name, params) \
  int name params { return kzframe::ReturnZeroStub(); }
#include "catalogue.def"
#undef KZ_NOT_SUPPORTED
#undef KZ_ACCEPTED

}  // extern "C"
