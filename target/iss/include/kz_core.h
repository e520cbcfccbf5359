// The simulated KZ core: register file, processor status rules, the on-chip
// registers the core interprets, decoding and execution of one instruction,
// exception entry, the step with its counters and the run state.
//
// Target memory is reached through CoreMemory (map attributes, raw bytes and
// plain host pages for the fast path); the break list, the port tables and
// the trace ring are the core's companions (kz_breaks.h, kz_trace.h).
#pragma once
#include <cstdint>
#include <cstring>

#include "kz_breaks.h"
#include "kz_decode.h"
#include "kz_trace.h"

namespace kz::iss {

enum StopCode : uint32_t {
  kStopNone = 0,
  kStopCodeBreak = 900,
  kStopReadBreak = 901,
  kStopWriteBreak = 902,
  kStopAbort = 903,
  kStopFetch = 907,
  kStopRead = 908,
  kStopWrite = 909,
  kStopTraceFull = 912,
};

enum RegisterId : int {
  kRegR13 = 13, kRegR14 = 14, kRegR15 = 15, kRegTbr = 16, kRegRp = 17, kRegSsp = 18,
  kRegUsp = 19, kRegMdh = 20, kRegMdl = 21, kRegPs = 22, kRegPc = 23, kRegCount = 24,
};

inline constexpr uint32_t kPsC = 1, kPsV = 2, kPsZ = 4, kPsN = 8, kPsI = 0x10, kPsS = 0x20,
                          kPsT = 0x100, kPsD0 = 0x200, kPsD1 = 0x400, kPsIlmShift = 16,
                          kPsIlm4 = 0x00100000;

inline constexpr uint32_t kStandbyControl = 0x481;
inline constexpr int kIcrArraySize = 256;

// Offsets [low, high) of a 64 KB page that share one map attribute.
struct PageRun {
  uint32_t low, high;
  uint8_t attr;
};

// What the core needs of target memory.
class CoreMemory {
 public:
  static constexpr int kMaxPageRuns = 40;
  virtual ~CoreMemory() = default;
  // Map attribute of an address (1 read, 2 write, 4 code, 0 unmapped).
  virtual uint8_t Attribute(uint32_t address) = 0;
  // Raw byte access (I/O and vector buffers, pages) after the core's
  // on-chip register hooks (Core::HookRead, Core::HookWrite); 0 or a
  // page-file error.
  virtual int StoreRead(uint32_t address, uint8_t& byte) = 0;
  virtual int StoreWrite(uint32_t address, uint8_t byte) = 0;
  // Host memory of a whole 64 KB page that is held in memory with one map
  // attribute throughout and no buffer inside it, else null.
  virtual uint8_t* PlainPage(uint32_t page, uint8_t& attribute) = 0;
  // The parts of a page held in host memory that the fast path may reach:
  // base := the page's host memory, runs := up to kMaxPageRuns runs in
  // ascending order, mapped, outside every buffer; returns their count (0
  // for none). By default the whole page that PlainPage has.
  virtual int PageRuns(uint32_t page, uint8_t*& base, PageRun* runs) {
    uint8_t attr = 0;
    base = PlainPage(page, attr);
    if (!base || !attr) return 0;
    runs[0] = PageRun{0, 0x10000, attr};
    return 1;
  }
  // Changes whenever the map or the page store changes.
  virtual uint32_t Generation() = 0;
  // Where a byte is held in host memory, for direct reads; null when unknown.
  virtual uint8_t* StorePointer(uint32_t) { return nullptr; }
};

// Host call-backs the core makes (table 6 and the line look-up of the trace).
// A null entry is not called.
struct CoreHostCalls {
  int (*pendingInterrupt)() = nullptr;
  int (*acknowledgeInterrupt)(int number) = nullptr;
  int (*advanceTime)(uint32_t cycles) = nullptr;
  int (*afterInstruction)(uint32_t cycles) = nullptr;
  uint32_t (*cyclesToNextEvent)() = nullptr;
  int (*delayedInterruptVeto)() = nullptr;
  int (*portAccess)(uint32_t address, int kind, int size, uint32_t cycles) = nullptr;
};

// The simulated I/O ports the debugger serves (direction 0 input, consulted
// on reads; 1 output, on writes). Null entries mean no ports.
struct CorePorts {
  int (*isPort)(int direction, uint32_t address, uint32_t size) = nullptr;
  int (*count)() = nullptr;                // ports of both directions
  bool (*inPage)(uint32_t page) = nullptr;  // a port inside the 64 KB page
};

// The counters as the interface reports them: 32 bits and a flag that the
// 32 bits have overflowed since the counter was cleared.
struct CoreCounters {
  uint32_t totalCycles, totalCyclesOverflow;
  uint32_t runCycles, runCyclesOverflow;
  uint32_t totalInstructions, totalInstructionsOverflow;
  uint32_t runInstructions, runInstructionsOverflow;
};

// The counters as the core keeps them: 64 bits each, so that a step adds
// without overflow tests; a 32-bit counter has overflowed when its 64-bit
// count reaches 2^32.
struct CoreCounts {
  uint64_t totalCycles, runCycles, totalInstructions, runInstructions;
};

class Core {
 public:
  Core(CoreMemory& memory, BreakList& breaks, Trace& trace);
  ~Core();
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  // Register file, with R15 held in SSP or USP.
  uint32_t reg[kRegCount] = {};
  uint32_t& Sp() { return reg[(reg[kRegPs] & kPsS) ? kRegUsp : kRegSsp]; }
  uint32_t& R(unsigned n) { return n == 15 ? Sp() : reg[n]; }
  uint32_t Ilm() const { return (reg[kRegPs] >> kPsIlmShift) & 0x1F; }

  // Program writes of the status word.
  void WritePsWhole(uint32_t value);
  void WriteCcr(uint32_t value);
  void WriteIlm(uint32_t value);
  uint32_t PsMask() const { return supervisor ? 0x001F077F : 0x001F073F; }

  // Decode set (A or B) for the executor; Initialise before the first step.
  void SelectSet(int set);
  int Set() const { return set_; }

  // Reset sequence; 0 or the error of the reset vector read.
  uint32_t Reset();

  // Run control.
  void RunStart(int mode);             // go 0, step 1, step over 2
  uint32_t ExecOne();                  // one PqdiExecOneMCU
  uint32_t ExecOneInline();            // the same, inline (kz_step.h)
  uint32_t ExecOneOther();             // ExecOne after a stop, in standby or with T set
  // Up to `count` steps of a go, each as ExecOne, ending after the first
  // step whose run state has more to say than "running" (a stop, a trace
  // trap, standby, an abort; any step of a step or step over); the caller
  // then reads RunState. Returns the steps made.
  uint64_t Run(uint64_t count);
  // One status evaluation; returns the stop code. A run going on with
  // nothing to report answers at once.
  uint32_t RunState(uint32_t* state) {
    if (Continuing()) {
      *state = 10;
      return 0;
    }
    return RunStateSlow(state);
  }
  // True when the run state is "a go going on" (state 10, stop code 0)
  // without evaluation: no step, stop, trace trap, delay slot, standby or
  // abort to look at.
  bool Continuing() const {
    return running != 1 && (stopCode | stepTrap | inDelaySlot | runMode | standby | abortRequest) == 0;
  }
  void Abort() { abortRequest = 1; }
  void ClearCounters() { counts = {}; }
  CoreCounters Counters() const;

  // On-chip register hooks that the memory applies to every raw byte access
  // (the core's and the debugger's): HookRead answers ICR array bytes;
  // HookWrite stores ICR bytes and runs the standby control register's rules,
  // changing the byte that the memory then stores.
  bool HookRead(uint32_t address, uint8_t& byte);
  void HookWrite(uint32_t address, uint8_t& byte);
  int RawRead(uint32_t address, uint8_t& byte) { return memory.StoreRead(address, byte); }
  int RawWrite(uint32_t address, uint8_t byte) { return memory.StoreWrite(address, byte); }

  // Program access paths.
  uint32_t Fetch(uint32_t address, uint16_t& halfword);
  uint32_t Read(uint32_t address, int size, uint32_t& value);
  uint32_t Write(uint32_t address, int size, uint32_t value);

  // Interrupt services of the interface.
  int SetHitInterrupt(int n);
  uint8_t IcrByte(int n) const { return icr[IcrIndex(n)]; }
  uint32_t IcrAddress(int n) const { return icrStart + IcrIndex(n); }
  int CheckIlm(uint32_t level) const;
  bool IsIcrAddress(uint32_t a) const { return InIcr(a); }
  uint32_t IcrEnd() const { return icrStart + (maxInt < kIcrArraySize ? maxInt : kIcrArraySize); }

  // Marks the fast page table for rebuilding (map, ports, ICR moved).
  void InvalidateFastPages();
  // Rebuilds the fast page table when it is stale; true when it was.
  bool RefreshFastPages();

  CoreHostCalls host;
  CorePorts ports;
  CoreMemory& memory;
  BreakList& breaks;
  Trace& trace;

  // Settings from the interface.
  uint32_t supervisor = 0;
  uint32_t icrStart = 0, dirAddress = 0, maxInt = 0;
  int32_t dirNumber = -16;  // the delayed interrupt's number minus 16
  uint8_t icrTable[128];
  uint32_t* memoryChanged = nullptr;  // frame's memory change flag

  // Core state.
  uint16_t prefetch[3] = {};
  uint32_t fetchAddress = 0;
  uint32_t inDelaySlot = 0, delayedTarget = 0;
  uint32_t running = 0, runMode = 0;
  uint32_t callTracking = 0, returnAddress = 0;
  uint32_t abortRequest = 0, stopCode = 0, stepTrap = 0;
  uint32_t standby = 0, highImpedance = 0, resetRequest = 0;
  uint32_t latchedI = 0, dirLatch = 0;
  int32_t pendingInterrupt = -1;
  uint32_t exceptionBits = 0, accessError = 0;  // cleared together before each instruction
  uint32_t softVector = 0;
  // The cycles of the instruction being executed, then of the last one (0
  // when its step ended in an access error or a trace stop).
  uint32_t instructionLength = 2, curCycles = 0;
  uint32_t lastAccessError = 0, lastWriteValue = 0, lastWriteSize = 0;
  CoreCounts counts = {};
  uint8_t icr[kIcrArraySize] = {};

  // Exception bits.
  static constexpr uint32_t kExcUndefined = 1, kExcSoftware = 2, kExcEmulator = 4;
  static constexpr uint32_t kExcAccess = 8;  // an access failed (accessError holds its code)
  // Exception entry levels that keep the ILM (and clear I).
  static constexpr int kKeepIlm = -1, kKeepIlmClearI = -2;

  // Used by the executors.
  uint32_t Extension(int n);  // extension halfword n (1 or 2) of the current instruction
  void AddCycles(uint32_t n, bool instruction);
  uint32_t ExceptionEntry(uint32_t vector, int level, uint32_t cycles);
  uint32_t ProcessExceptions();
  uint32_t ProcessInterrupts(uint32_t cost);
  uint32_t EnterInterrupts(int n, uint32_t cost);
  uint32_t ProcessDelayedInterrupt(uint32_t cost);
  uint32_t DelayedInterruptRead(uint32_t cost);
  uint32_t DelayedInterrupt(uint32_t cost);
  // Cycles of the first entry of a step: 6 after a 2-byte instruction, 5
  // after a 4- or 6-byte one.
  uint32_t EntryCost() const { return instructionLength == 2 ? 6 : 5; }
  // Exception processing without a source: the I latch as the processing
  // sets it, true when the delayed interrupt cannot be due (the DIR byte
  // read directly). The DIR latch is set afresh by the processing before
  // any use.
  bool QuietDelayedInterrupt() {
    if (!dirByte_) return false;  // set only while the fast pages are valid
    latchedI = (reg[kRegPs] & kPsI) ? 1 : 0;
    return !(latchedI && (*dirByte_ & 1));
  }
  // One instruction: 0, a stop code, or kStepAttention when the step ends
  // in a trace trap or in standby with nothing to stop. Quiet: no trace is
  // being taken and the host has none of the per-instruction call-backs.
  static constexpr uint32_t kStepAttention = ~0u;
  template <bool Quiet, bool Trap>
  uint32_t StepInstruction(uint16_t& w);
  template <bool Quiet, bool General>
  uint32_t FinishStep(uint16_t& w, uint32_t pc, uint32_t psBefore);
  uint32_t FetchNext(uint16_t& w);
  uint32_t RunStateSlow(uint32_t* state);
  uint32_t StepStandby();
  uint32_t SoftwareReset();
  void NoteAccessError(uint32_t e) {
    if (e) {
      accessError = e;
      exceptionBits |= kExcAccess;
    }
  }

  using Executor = void (*)(Core&, uint16_t);
  // The window of a page that one kind of access reaches directly: an
  // access of n bytes at offset o goes straight to base + o when
  // o - low <= room - (n - 1), i.e. when all its bytes lie in the window
  // (room: its length less 1, at least 3; an empty window lies above the
  // page). A fetch reads 2 bytes.
  struct FastWindow {
    uint32_t low, room;
  };
  static constexpr FastWindow kNoWindow{0x10000, 3};
  struct FastPage {
    uint8_t* base;
    FastWindow code, read, write;
  };
  struct OpInfo {
    Executor exec;
    uint8_t cls;
    uint8_t cycles;
  };

 private:
  int IcrIndex(int n) const { return n >= 0 && n < 128 ? icrTable[n] : 0; }
  bool InIcr(uint32_t a) const { return a - icrStart < (maxInt < kIcrArraySize ? maxInt : kIcrArraySize); }
  uint32_t ReadSlow(uint32_t address, int size, uint32_t& value);
  uint32_t WriteSlow(uint32_t address, int size, uint32_t value);
  uint32_t FetchSlow(uint32_t address, uint16_t& halfword);
  void BuildFastPages();
  void BitSearch(uint32_t& address, uint32_t& value);

  FastPage* fast_;
  // The code window of the page of the last fetch that ended a step: an
  // even address a in it is read at codeBase_ + (a - codeStart_) when
  // a - codeStart_ <= codeLast_. Forgotten (an empty window: no even
  // address) whenever the page table changes.
  void ForgetCodeWindow() {
    codeStart_ = ~0u;
    codeLast_ = 0;
    codeBase_ = nullptr;
  }
  uint32_t FetchOutsideWindow(uint32_t npc);
  uint32_t codeStart_ = ~0u, codeLast_ = 0;
  const uint8_t* codeBase_ = nullptr;
  const uint8_t* dirByte_ = nullptr;  // the DIR byte when it can be read directly
  bool fastValid_ = false;
  uint32_t fastGeneration_ = 0, fastBreaks_ = 0;
  int set_ = kSetA;
  const OpInfo* ops_;
};

// Big-endian target halfwords and words in host memory.
inline uint16_t LoadBig16(const uint8_t* b) {
  uint16_t x;
  std::memcpy(&x, b, 2);
  return __builtin_bswap16(x);
}
inline uint32_t LoadBig32(const uint8_t* b) {
  uint32_t x;
  std::memcpy(&x, b, 4);
  return __builtin_bswap32(x);
}

// Number of zero bits above the highest 1 bit (32 for 0).
inline uint32_t LeadingZeros(uint32_t x) { return x ? uint32_t(__builtin_clz(x)) : 32; }

// Fast paths of the program access paths: the window of a page held in host
// memory with one kind of access throughout and no buffer, hook, break or
// port inside it is accessed directly.
inline uint32_t Core::Fetch(uint32_t a, uint16_t& hw) {
  const FastPage& p = fast_[a >> 16];
  uint32_t o = a & 0xFFFF;
  if (__builtin_expect(o - p.code.low <= p.code.room - 1, 1)) {
    hw = LoadBig16(p.base + o);
    return 0;
  }
  return FetchSlow(a, hw);
}

inline uint32_t Core::Read(uint32_t a, int size, uint32_t& v) {
  const FastPage& p = fast_[a >> 16];
  uint32_t o = a & 0xFFFF;
  if (__builtin_expect(o - p.read.low <= p.read.room - ((1u << size) - 1), 1)) {
    const uint8_t* b = p.base + o;
    v = size == 2 ? LoadBig32(b) : size == 1 ? LoadBig16(b) : b[0];
    return 0;
  }
  return ReadSlow(a, size, v);
}

inline uint32_t Core::Write(uint32_t a, int size, uint32_t v) {
  const FastPage& p = fast_[a >> 16];
  uint32_t o = a & 0xFFFF;
  if (__builtin_expect(o - p.write.low <= p.write.room - ((1u << size) - 1), 1)) {
    uint8_t* b = p.base + o;
    if (size == 2) {
      const uint32_t x = __builtin_bswap32(v);
      std::memcpy(b, &x, 4);
    } else if (size == 1) {
      const uint16_t x = __builtin_bswap16(uint16_t(v));
      std::memcpy(b, &x, 2);
    } else {
      b[0] = uint8_t(v);
    }
    lastWriteValue = v;
    lastWriteSize = uint32_t(size);
    if (memoryChanged) *memoryChanged = 1;
    return 0;
  }
  return WriteSlow(a, size, v);
}

}  // namespace kz::iss
