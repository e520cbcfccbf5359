// The high-speed simulator's exports over the engine: run control and the
// execution status, registers, breaks, ports, counters, environment
// settings and commands, the KZ trace, disassembly, and the entries that
// answer without work (generated from catalogue.def).
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "backend.h"
#include "fastsim/engine.h"
#include "kz_decode.h"
#include "kz_disasm.h"
#include "pqdi.h"
#include "pqdi_memory_map.h"
#include "pqdi_frame.h"
#include "pqdi_services.h"

namespace {

// Stored settings of the entries.
struct Settings {
  // These start values do not pass through ClampLength: the receive length reads 64 until it is
  // first set, and after that lies within 100 to 1024.
  uint32_t sendLength = 1000, receiveLength = 64;
  uint32_t resetAfterMode = 0, resetAfterValue = 0;
  TargetAddress resetAfterAddress{};
  uint32_t modePin = 0;
  uint32_t statusItem5 = 1;
  uint32_t command7Word = 0, command7Copy[48] = {};
  uint32_t inRomEmulation = 0, icrSimulation = 0, supervisor = 0;
  uint32_t inRomNumber = 0, inRomValue = 0;
  TargetAddress inRomAddress{};
  uint32_t decodeSet = 0;
  // Code breaks by address, one pass count per break kind: the engine holds
  // one break per address, which stays while any kind is set there.
  std::map<uint32_t, std::map<uint32_t, uint32_t>> codeBreaks;
};

// One instance for the whole process, reached through G(). The entries below share it without any
// locking.
Settings g_settings;
inline Settings& G() { return g_settings; }

// Forces a length into 100 to 1024: 50 becomes 100 and 2000 becomes 1024. The setters store the
// clamped value, so the getters may return something other than what was asked for.
int ClampLength(uint32_t n) { return int(std::clamp<uint32_t>(n, 100, 1024)); }

// Worked out on each call from the chip class set at that moment.
int DecodeSet() { return kz::DecodeSetForChipClass(kzframe::GetChipClass()); }

// The engine's counter record: the first word 0, then the cycle and
// instruction groups with their validity flags.
void FillCounters(uint32_t* r) {
  // The record needs room for 19 words, r[0] to r[18]; r[3] to r[8] are left as the caller had
  // them. The run values are the totals less the snapshots taken at the start of the run.
  const uint64_t c = kzfs::g.cycleCount, rc = c - kzfs::g.runStartCycles;
  const uint64_t n = kzfs::g.instructionCount, rn = n - kzfs::g.runStartInstructions;
  r[0] = 0;
  r[1] = r[2] = 1;
  // Cycle counts are given as 48 bits, with a flag for anything above. A count of 0x100000005
  // gives flag 0, high part 1 and low part 5.
  r[9] = (c >> 32) > 0xFFFF ? 1 : 0;
  r[10] = uint32_t(c >> 32) & 0xFFFF;
  r[11] = uint32_t(c);
  r[12] = (rc >> 32) > 0xFFFF ? 1 : 0;
  r[13] = uint32_t(rc >> 32) & 0xFFFF;
  r[14] = uint32_t(rc);
  // Instruction counts have just the low 32 bits and a flag that is 1 once the count no longer
  // fits.
  r[15] = (n >> 32) ? 1 : 0;
  r[16] = uint32_t(n);
  r[17] = (rn >> 32) ? 1 : 0;
  r[18] = uint32_t(rn);
}

// Brings the engine's single break at an address into line with the kinds recorded there. Call it
// after changing the record: with no kinds left it removes the engine's break and the entry,
// otherwise it sets the break again.
void SetEngineBreak(uint32_t address) {
  const auto it = G().codeBreaks.find(address);
  if (it == G().codeBreaks.end() || it->second.empty()) {
    kzfs::RemoveCodeBreakAt(address);
    G().codeBreaks.erase(address);
    return;
  }
  // The user's break (kind 0) decides the pass count while it is set.
  const auto user = it->second.find(0);
  // Without kind 0 the lowest kind decides, as the map is ordered. With kind 0 at pass 3 and kind
  // 1 at pass 0, the engine gets pass 3; once kind 0 is cancelled it gets 0.
  const uint32_t pass = user != it->second.end() ? user->second : it->second.begin()->second;
  uint32_t p = 0, hits = 0;
  // Must be read before the break is set again. The hits are put back when a break was already
  // there with the same pass count, so adding or dropping another kind does not restart the user's
  // count; with a different pass count they are not restored.
  const bool had = kzfs::CodeBreakHits(address, &p, &hits) == 1;
  kzfs::SetCodeBreakAt(address, 3, pass ? pass - 1 : 0, nullptr);
  if (had && p == pass) kzfs::g.codeBreaks[address].hitCount = hits;
}

}  // namespace

extern "C" {

// ------------------------------------------------------------ run control
int PqdiExecInit(void) {
  // Stops whatever the engine was doing and clears the started mark, leaving registers and breaks
  // to the other entries.
  kzfs::ExecAbort();
  kzframe::ClearExecStarted();
  return 0;
}
int PqdiExecGoMCU(void) {
  fsback::TraceForget();
  kzframe::MarkExecStarted();
  // Runs one slice, whose length PqdiEnvSendCommand sets with command 0. The started mark covers
  // just the time inside the engine. The return value is 0 however the slice ended; the outcome is
  // read with PqdiExecReadStatusMCU.
  kzfs::RunGoSlice();
  kzframe::ClearExecStarted();
  return 0;
}
int PqdiExecStepMCU(void) {
  kzframe::MarkExecStarted();
  kzfs::RunStep();
  fsback::TraceForget();
  kzframe::ClearExecStarted();
  return 0;
}
// A step over is a plain single step here, so a call instruction is stepped into.
int PqdiExecStepOverMCU(void) { return PqdiExecStepMCU(); }
int PqdiExecOneMCU(void) { return 0; }
int PqdiExecAbortMCU(void) {
  kzfs::ExecAbort();
  kzframe::ClearExecStarted();
  return 0;
}
int PqdiExecResetMCU(uint32_t kind) {
  // Kind 0 is the one reset offered; others are reported as not supported before anything is
  // changed.
  if (kind != 0) return kzframe::ReportNotSupported();
  if (kzfs::ResetCpu() != kzfs::kOk) return -1;
  // The engine keeps the vector's word mapped for itself, so it reads 0 there
  // even where the debugger's map has no area. The reset reads its vector as
  // the instruction-set simulator does, from the debugger's map: a vector
  // outside a readable area is reported, with the registers reset and PC 0.
  constexpr uint32_t kVector = 0x000FFFFC;
  // All four bytes of the vector, 0xFFFFC to 0xFFFFF, must have the read attribute, bit 0. One
  // byte outside is enough to report the error.
  for (uint32_t a = kVector; a <= kVector + 3; ++a)
    if (!(kzframe::TheMapStore().Attr(a) & 1)) {
      // Register 23 is the PC. The engine's own reset has already run, so the PC has to be set to
      // 0 explicitly here.
      kzfs::WriteRegisterForDebugger(23, 0);
      // Called for its effect of reporting the address to the host; the entry itself answers -1.
      fsback::MemoryResult(kzfs::kErrNotMapped, kVector);
      return -1;
    }
  // Reached after a complete reset alone, so the plug-in is not told of one that was reported as
  // failed.
  fsback::PluginResetEvent();
  return 0;
}
int PqdiExecReadStatusMCU(PqdiExecStatus* out) {
  // The engine fills the record as plain words, so the structure must stay exactly 33 words long;
  // a changed field fails the build here instead of shifting the status.
  static_assert(sizeof(PqdiExecStatus) == 33 * sizeof(uint32_t));
  kzfs::ReadExecStatus(reinterpret_cast<uint32_t*>(out));
  return 0;
}
int PqdiExecChkStepGo(void) { return 0; }
int PqdiExecChkStepOver(void) { return 0; }
int PqdiExecGetStepRange(void) { return 0; }
int PqdiExecSetStepRange(uint32_t) { return 0; }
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
  // A register the engine refuses becomes host error 8, both here and in PqdiRegWrite.
  if (kzfs::ReadRegisterForDebugger(number, value) != kzfs::kOk) return kzframe::HostSetError(8);
  return 0;
}
int PqdiRegReadPS(uint32_t* value) {
  *value = kzfs::ReadPs();
  return 0;
}
int PqdiRegWrite(uint32_t number, uint32_t value) {
  // Has to come before the write: afterwards g.pc would equal the new value and the comparison
  // could not notice the change. Writing the same PC again keeps the trace history.
  if (number == 23 && value != kzfs::g.pc) fsback::TracePcWritten(value);
  if (kzfs::WriteRegisterForDebugger(number, value) != kzfs::kOk) return kzframe::HostSetError(8);
  // Marked after a successful write only, so a refused register does not make the debugger
  // refresh.
  kzframe::SetChange(kzframe::Change::Register);
  return 0;
}
int PqdiRegReadAll(uint32_t* values) {
  kzfs::ReadAllRegisters(values);
  // Words 22 and 23 are filled with PS and PC over whatever the engine's bulk read put there. The
  // caller's array needs 24 words.
  values[22] = kzfs::ReadPs();
  values[23] = kzfs::g.pc;
  return 0;
}
int PqdiRegInit(void) { return 0; }
// The extended register entries have nothing behind them and answer -1 without an error entry.
int PqdiRegReadEx(uint32_t, uint16_t, void*) { return -1; }
int PqdiRegWriteEx(uint32_t, uint16_t, const void*) { return -1; }

// ------------------------------------------------------------ breaks
int PqdiBrkSetSoft(PqdiBreakRequest* request) {
  // Several kinds of break may share an address while the engine holds one. The kind is recorded
  // first, then the engine is told: directly for the first kind, through SetEngineBreak when
  // others are already there.
  const uint32_t a = request->address.offset;
  auto& kinds = G().codeBreaks[a];
  // Must be taken before the kind is stored, as the next line makes the list non-empty.
  const bool fresh = kinds.empty();
  kinds[request->kind] = request->passCount;
  uint32_t r = kzfs::kOk;
  // The interface counts passes from 1 and the engine gets one less; 0 and 1 both give 0.
  if (fresh) r = kzfs::SetCodeBreakAt(a, 3, request->passCount ? request->passCount - 1 : 0, nullptr);
  else SetEngineBreak(a);
  if (r != kzfs::kOk) {
    // Takes the record back when the engine refuses, so that the map lists no break that was never
    // set. An address without kinds is dropped as well.
    kinds.erase(request->kind);
    if (kinds.empty()) G().codeBreaks.erase(a);
    return kzframe::HostSetError(PQDI_ERR_BREAK);
  }
  return 0;
}
int PqdiBrkCancelSoft(PqdiBreakRequest* request, uint32_t mode) {
  // Mode 1: the break of this kind at the address; else every break of the kind.
  std::vector<uint32_t> touched;
  // Erases the kind and collects the addresses where it was present. The addresses themselves are
  // dropped in the second loop, because removing a map element while this loop stands on it would
  // invalidate its iterator. In mode 1 the address test comes first, so other addresses keep their
  // kind.
  for (auto& [address, kinds] : G().codeBreaks)
    if ((mode != 1 || address == request->address.offset) && kinds.erase(request->kind)) touched.push_back(address);
  int r = 0;
  for (uint32_t a : touched) {
    const bool last = G().codeBreaks[a].empty();
    // The last kind is removed directly rather than through SetEngineBreak, whose removal gives no
    // result to check. A failure is remembered as -1 and the remaining addresses are still
    // handled.
    if (last && kzfs::RemoveCodeBreakAt(a) != kzfs::kOk) r = -1;
    if (last) G().codeBreaks.erase(a);
    else SetEngineBreak(a);
  }
  return r;
}
int PqdiBrkGetHitCountOfSoftBreak(const PqdiBreakRequest* request, uint32_t* count) {
  uint32_t pass = 0, hits = 0;
  // Returns 1 with three words filled in, or 0 with count untouched when the engine has no break
  // there. The data break version below follows the same pattern.
  if (kzfs::CodeBreakHits(request->address.offset, &pass, &hits) != 1) return 0;
  count[0] = pass;
  count[1] = 0;
  count[2] = hits;
  return 1;
}

int PqdiBrkSetData(PqdiBreakRequest* request) {
  // Two access bits are kept and later shifted into the pair of kind bits that belongs to the
  // access size.
  const uint32_t access = request->accessMask & 3;
  uint32_t kind = 0;
  if (request->sizeCode < 0 || request->sizeCode > 2) {
    // A size code outside 0 to 2 means any size, so the access bits go into all three pairs:
    // access 3 gives 0x3F. No value condition is added in this case.
    kind = access | access << 2 | access << 4;
  } else {
    // Size code 1 with access 2 gives 2 << 2 = 0x08. A value condition adds 0x80, and a sense of 0
    // another 0x40, which makes 0xC8.
    kind = access << (2 * uint32_t(request->sizeCode));
    if (request->valueCondition) kind |= 0x80 | (request->sense == 0 ? 0x40 : 0);
  }
  // Just the low words of the compare value and mask are handed on; the engine's data breaks take
  // 32-bit values.
  const uint32_t r = kzfs::SetDataBreakAt(request->address.offset, kind, request->compareValue.low,
                                          request->compareMask.low, request->passCount ? request->passCount - 1 : 0,
                                          nullptr);
  if (r != kzfs::kOk) return kzframe::HostSetError(PQDI_ERR_BREAK);
  return 0;
}
int PqdiBrkCancelData(PqdiBreakRequest* request, uint32_t) {
  // The result is not passed on: cancelling at an address answers 0 in every case.
  kzfs::RemoveDataBreakAt(request->address.offset);
  return 0;
}
int PqdiBrkGetHitCountOfDataBreak(const PqdiBreakRequest* request, uint32_t* count) {
  uint32_t pass = 0, hits = 0;
  if (kzfs::DataBreakHits(request->address.offset, &pass, &hits) != 1) return 0;
  count[0] = pass;
  count[1] = 0;
  count[2] = hits;
  return 1;
}
int PqdiBrkGetHitCountOfHardBreak(const PqdiBreakRequest*, uint32_t*) { return 0; }
// Limits told to the debugger. Hardware breaks are 0, and the two ROM break entries below refuse
// each request with the break error.
int PqdiBrkGetSoftBreakMax(void) { return 64; }
int PqdiBrkGetDBreakMax(void) { return 64; }
int PqdiBrkGetHardBreakMax(void) { return 0; }
int PqdiKZBrkSetRomC(PqdiBreakRequest*) { return kzframe::HostSetError(PQDI_ERR_BREAK); }
int PqdiKZBrkSetRomPatchBreak(PqdiBreakRequest*) { return kzframe::HostSetError(PQDI_ERR_BREAK); }

// ------------------------------------------------------------ ports
namespace {
// Cycle count at the latest port access, shared by all port areas, so the time told to the host is
// the gap between any two port accesses and not the gap at one port.
uint64_t g_lastPortAccessCycles = 0;

// The program's accesses to a port area go to the debugger's port table:
// first the cycles since the previous port access, then the access.
uint32_t PortAccessHook(uint32_t address, uint32_t*, uint32_t kind, uint32_t cycLo, uint32_t cycHi, uint32_t* wait,
                        uint32_t) {
  *wait = 0;
  // The engine passes the cycle count in two halves; they are joined so the difference stays right
  // when the low half wraps.
  const uint64_t now = uint64_t(cycHi) << 32 | cycLo;
  kzframe::HostAdvanceTime(uint32_t(now - g_lastPortAccessCycles));
  g_lastPortAccessCycles = now;
  const uint32_t size = kind & 7;
  const TargetAddress a{address, 0, 0};
  // Kind 0x20 in the high digit is passed as 2 and anything else as 1. Sizes of 4, 2 and other
  // bytes become codes 2, 1 and 0, so kind 0x22 is handed over as 2 with size code 1.
  kzframe::HostPortAccess(&a, (kind & 0xF0) == 0x20 ? 2 : 1, size == 4 ? 2 : size == 2 ? 1 : 0, cycLo);
  return 1;
}
}  // namespace

int PqdiEnvSetPortAddr(const TargetAddress* address, uint32_t direction, uint32_t size) {
  // The size is a power of two: 2 covers four bytes, so the last address is offset + 3. From 31 up
  // the area is just the one address, which keeps the shift within range.
  const uint32_t last = address->offset + (size < 31 ? (1u << size) - 1 : 0);
  if (kzfs::SetHookRange(1, address->offset, last, PortAccessHook) != kzfs::kOk)
    return kzframe::HostSetErrorAddress(PQDI_ERR_UNMAPPED, address->offset);
  const kzframe::PortRecord r{address->offset, 0, size};
  // The port enters the debugger's list after the engine has accepted the range. The direction
  // chooses the list; the hook is the same for both.
  return kzframe::PortListAdd(direction ? 1 : 0, &r);
}
int PqdiEnvClrPortAddr(const TargetAddress* address, uint32_t direction, uint32_t size) {
  const uint32_t last = address->offset + (size < 31 ? (1u << size) - 1 : 0);
  if (kzfs::SetHookRange(0, address->offset, last, nullptr) != kzfs::kOk)
    return kzframe::HostSetErrorAddress(PQDI_ERR_UNMAPPED, address->offset);
  const kzframe::PortRecord r{address->offset, 0, 0};
  return kzframe::PortListRemove(direction ? 1 : 0, &r);
}
int PqdiEnvInitPort(void) {
  kzframe::PortListClear();
  return 0;
}

// ------------------------------------------------------------ interrupts
int PqdiEnvGetAdrIcr(uint32_t number, uint8_t* value, TargetAddress* address) {
  // The table gives each interrupt's byte offset in the ICR block: with the start at 0x440 and an
  // entry of 5, the address is 0x445. Numbers from 128 up lie outside the table and use offset 0.
  const uint32_t a = fsback::Chip().icrStart + (number < 128 ? fsback::Chip().irqIcr[number] : 0);
  *value = 0;
  // The result is not checked; the value was preset to 0 and the entry succeeds either way.
  kzfs::ReadMemoryForDebugger(a, 1, value);
  *address = TargetAddress{a, 0, 0};
  return 0;
}
int PqdiEnvGetInterrupt(uint32_t number, uint8_t* level) {
  *level = 0;
  // Same address rule as PqdiEnvGetAdrIcr; the whole ICR byte is returned as the level.
  kzfs::ReadMemoryForDebugger(fsback::Chip().icrStart + (number < 128 ? fsback::Chip().irqIcr[number] : 0), 1, level);
  return 0;
}
// Strictly below the current ILM: with an ILM of 16, level 15 answers 1 and level 16 answers 0.
int PqdiEnvCheckILM(uint16_t level) { return level < kzfs::g.ilm ? 1 : 0; }
int PqdiEnvSetHitInterrupt(int32_t) { return 0; }
int PqdiEnvCheckExternalInterrupt(uint32_t) { return 1; }
int PqdiEnvSetExternalInterrupt(uint32_t number, uint32_t kind, const I64Value* period) {
  // The period arrives as two halves: high 1 and low 0 mean 4294967296 cycles. The cast has to
  // come before the shift, or the high half would be lost.
  const uint64_t cycles = uint64_t(period->high) << 32 | period->low;
  return kzfs::SetExternalInterrupt(number, kind, cycles) == kzfs::kOk ? 0 : -1;
}
int PqdiEnvGetExternalInterrupt(uint32_t number, uint32_t* kind, I64Value* period) {
  // The debugger reads kind 0 as none set; the entry succeeds either way.
  uint64_t cycles = 0;
  // The period is written when an interrupt is set; otherwise the caller's value stays as it was.
  if (kzfs::GetExternalInterrupt(number, kind, &cycles) == 1)
    *period = I64Value{0, uint32_t(cycles), uint32_t(cycles >> 32)};
  return 0;
}
int PqdiEnvCancelExternalInterrupt(uint32_t number) {
  kzfs::CancelExternalInterrupt(number);
  return 0;
}

// ------------------------------------------------------------ counters
int PqdiOtherGetCycle(uint32_t* record) {
  // Needs the 19 words described at FillCounters; PqdiEnvReadTimer fills the same record.
  FillCounters(record);
  return 0;
}
int PqdiEnvReadTimer(uint32_t* record) { return PqdiOtherGetCycle(record); }
int PqdiEnvClearTimer(void) {
  kzfs::ClearTimers();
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
  // The address is copied, so the caller's structure need not outlive the call.
  G().resetAfterAddress = *address;
  G().resetAfterValue = value;
  return 0;
}
int PqdiEnvGetResetAfterMode(TargetAddress* address, uint32_t* value) {
  // With mode 0 nothing is written to the two outputs, so the caller must look at the returned
  // mode first.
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
  fsback::PluginSetArchFileName(name);
  return 0;
}
const char* PqdiEnvReadArchFileName(void) { return fsback::PluginArchFileName(); }

int PqdiEnvSendCommand(uint32_t command, uintptr_t value, uintptr_t length) {
  // This local g is the settings block and hides nothing of the engine's, whose state is written
  // kzfs::g throughout the switch.
  Settings& g = G();
  switch (command) {
    case 0: kzfs::g.instructionsPerSlice = uint32_t(value); break;
    case 1: fsback::PluginSetSwitch(uint32_t(value)); break;
    case 3: return fsback::PluginCommand3(uint32_t(value));
    case 4: kzframe::SetEnvCommand4Value(uint32_t(value)); break;
    case 5: g.statusItem5 = uint32_t(value); break;
    case 7: {
      // At most the given length is copied from the block; no pointer is kept.
      const uint8_t* block = reinterpret_cast<const uint8_t*>(value);
      // Cleared first, so that a null or short block leaves zeros and not the data of an earlier
      // command.
      g.command7Word = 0;
      std::memset(g.command7Copy, 0, sizeof g.command7Copy);
      if (block) {
        const size_t have = size_t(length);
        // Word 131 takes bytes 524 to 527, so it is read once the block has at least 528 bytes.
        if (have >= 132 * 4) std::memcpy(&g.command7Word, block + 131 * 4, 4);
        // Copies what follows, at most the 192 bytes of the array: a block of 600 bytes gives 72.
        // The test must be strict and come first, since the unsigned subtraction would wrap for a
        // shorter block.
        if (have > 132 * 4) std::memcpy(g.command7Copy, block + 132 * 4, std::min(have - 132 * 4, sizeof g.command7Copy));
      }
      break;
    }
    default: break;  // 2 and 6 do nothing
  }
  return 0;
}
int PqdiEnvGetStatus(uint32_t item, uint32_t* value, uint32_t* second) {
  switch (item) {
    // Reads back what command 0 of PqdiEnvSendCommand stored; item 5 does the same for command 5.
    // Items 0, 1 and 5 leave *second alone, while the others set both outputs to 0.
    case 0: *value = kzfs::g.instructionsPerSlice; break;
    case 1:
      if (!fsback::PluginStatus(value)) *value = uint32_t(-1);  // no plug-in ready
      break;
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
  *send = *receive = 0x400;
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
int PqdiEnvFlushCache(const TargetAddress*, uint32_t) { return 0; }
int PqdiOtherSetAbortFlag(void) { return 0; }
int PqdiOtherClearAbortFlag(void) { return 0; }
// Describes a target without a monitor: id -1, version bytes 0xFF, no debug unit and no flags.
int PqdiInitReadMonInf(PqdiMonitorInfo* info) {
  info->monitorId = -1;
  info->version[0] = info->version[1] = 0xFF;
  info->debugUnit = 0;
  info->flags = 0;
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
// Analysis entries the simulator has no data for: the bare result, no error entry.
int PqdiProfInitialize(void) { return int(kzfs::kErrArgument); }
int PqdiProfSetParameter(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
  return int(kzfs::kErrArgument);
}
int PqdiProfGetParameter(uint32_t*, uint32_t*, uint32_t*, uint32_t*, uint32_t*, uint32_t*, uint32_t*, uint32_t*,
                         uint32_t*) {
  return int(kzfs::kErrArgument);
}
int PqdiProfGetTable(uint32_t, void*, uint32_t*) { return int(kzfs::kErrArgument); }
int PqdiProfGetMachineInformation(uint32_t, void*, uint32_t*) { return int(kzfs::kErrArgument); }
int PqdiCacheInvalidate(uint32_t, const TargetAddress*, uint32_t) { return int(kzfs::kErrArgument); }
int PqdiCacheGetInformation(uint32_t, uint32_t*, uint32_t*, uint32_t*, uint32_t*, uint32_t*, uint32_t*, uint32_t*) {
  return int(kzfs::kErrArgument);
}
int PqdiProfInitializeAnalysisInformation(uint32_t kind) {
  // The engine's events are rebased right after the cycle count goes back to 0, so that they do
  // not keep referring to the old count. Clearing the instruction count needs no such step.
  if (kind == 1) kzfs::g.cycleCount = 0, kzfs::RebaseEvents();
  else if (kind == 2) kzfs::g.instructionCount = 0;
  else return -1;
  return 0;
}
int PqdiProfGetAnalysisInformation(uint32_t kind, void* information) {
  // Needs three words, ordered high part, low part, overflow flag, unlike the record of
  // FillCounters, where the flag comes first. A cycle count of 0x200000007 gives 2, 7, 0.
  uint32_t* w = static_cast<uint32_t*>(information);
  if (kind == 1) {
    const uint64_t c = kzfs::g.cycleCount;
    w[0] = uint32_t(c >> 32) & 0xFFFF;
    w[1] = uint32_t(c);
    w[2] = (c >> 32) > 0xFFFF ? 1 : 0;
  } else if (kind == 2) {
    const uint64_t n = kzfs::g.instructionCount;
    // Instructions have no high part here; the third word tells that the count has passed 32 bits.
    w[0] = 0;
    w[1] = uint32_t(n);
    w[2] = (n >> 32) ? 1 : 0;
  } else {
    return -1;
  }
  return 0;
}

// ------------------------------------------------------------ KZ environment
int PqdiKZEnvSetSuperVisorFlag(uint32_t flag) {
  G().supervisor = flag ? 1 : 0;
  // Besides being stored, the flag takes effect in the engine at once by enabling or disabling bit
  // 6 of the CCR.
  kzfs::g.ccrBit6Enabled = flag != 0;
  return 0;
}
int PqdiKZEnvSetInRomEmulation(uint32_t flag) {
  G().inRomEmulation = flag;
  return 0;
}
int PqdiKZEnvSetInRomEmlInf(uint32_t number, TargetAddress record, uint16_t value) {
  // Stored by value; this entry and the two flag setters around it make no engine call.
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
  // The search reads target memory through PqdiMemRead, so it sees the same bytes as the debugger.
  return kzframe::FindInsGroupTop(address, unitBuffer, unitCount, PqdiMemRead);
}

// ------------------------------------------------------------ disassembly
int PqdiDecodeTable_fix(void) {
  G().decodeSet = uint32_t(DecodeSet());
  return 0;
}
int PqdiDecodeTable_free(void) { return 0; }
int PqdiDecodeDisasm(const TargetAddress* address, uint16_t available, const uint8_t* code, uint32_t* length,
                     uint32_t textSize, char* text, uint32_t) {
  // The text and length come from the decoder shared by the back-ends, chosen by chip, so no
  // engine state is involved.
  return kzframe::DecodeDisasmOfChip(address, available, code, length, textSize, text);
}
int PqdiDecodeInsLen(const uint8_t* code) { return kzframe::DecodeInsLenOfChip(code); }

// ------------------------------------------------------------ without work
#define KZ_NOT_SUPPORTED(name, params) \
  int name params { return kzframe::ReportNotSupported(); }
// Both macros must be defined before catalogue.def is included, as each of its lines expands to
// one complete function. The include stands inside the extern "C" block to give those functions
// the same unmangled names as the entries written out above. A name may be defined here or in the
// catalogue, but not in both.
#define KZ_ACCEPTED(name, params) \
  int name params { return kzframe::ReturnZeroStub(); }
#include "catalogue.def"
#undef KZ_NOT_SUPPORTED
#undef KZ_ACCEPTED

}  // extern "C"
