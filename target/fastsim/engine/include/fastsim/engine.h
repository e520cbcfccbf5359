// The high-speed simulator's engine state: the one simulated CPU, the paged
// target memory with its per-halfword flags, the pool of decoded
// instructions, the side maps (hooks, waits, breaks) and the run-control
// state. Every service works on the one process-wide instance `g`.
//
// Layout: a page of 64 KB holds its big-endian halfwords, one flag byte per
// halfword and, when code is mapped in it, one 32-bit pool index per
// halfword (kNoCode outside code, 0 for code not decoded yet). Decoded
// records live in one pool reached by 32-bit indices; a record's successor
// and branch target are pool indices too, resolved on first use.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "kzfastsim/yiss.h"

namespace kzfs {

// Results of the debugger-side services.
constexpr uint32_t kOk = 0;
constexpr uint32_t kErrArgument = 0x80000001u;
constexpr uint32_t kErrNoMemory = 0x80000011u;
constexpr uint32_t kErrNotMapped = 0x80000012u;

// Flags of a halfword. Bits 0-2 are the slot attribute (continuation, read,
// write); kSpecial marks a hook or waits other than 1 in the side map;
// the last three are the access history (read, written, executed).
enum : uint8_t {
  kCont = 0x01, kRead = 0x02, kWrite = 0x04, kSpecial = 0x08, kHasDataBreak = 0x10,
  kAccRead = 0x20, kAccWrite = 0x40, kAccExec = 0x80,
};

constexpr uint32_t kPageHalfwords = 32768;
constexpr uint32_t kNoCode = 0xFFFFFFFFu;

struct SideSlot;

struct Page {
  uint16_t data[kPageHalfwords + 8];   // target halfwords, 16 bytes of slack
  uint8_t flags[kPageHalfwords];
  // Always 0 (no attribute): a word's flag pair read at the page's last
  // halfword finds its second half unreadable, so the machine code needs no
  // test of the page's end before it.
  uint8_t flagsEnd[8];
  uint32_t* code;                      // pool index per halfword; null: no code in the page
  SideSlot* side;                      // per halfword, made with the page's first kSpecial mark
};

// Flags of a decoded record.
enum : uint8_t {
  kInsnBreak = 0x01,       // code break set
  kInsnBreakStop = 0x02,   // the break stops the run
  kInsnFetchHook = 0x04,   // a halfword of the instruction may have a hook
  kInsnRmw = 0x08,         // access attribute 1 (read-modify-write)
  kInsnResolve = 0x10,     // the pool's first record: successor still to be looked up
  kInsnHasTarget = 0x20,   // PC-relative branch or call: imm is the target address
  kInsnInBlock = 0x40,     // copied into a translated block
  kInsnRewritten = 0x80,   // a program store overwrote a translated copy: no block takes it again
};
// What a record keeps when decoded again.
constexpr uint8_t kInsnKeep = kInsnBreak | kInsnBreakStop | kInsnResolve | kInsnInBlock | kInsnRewritten;

struct Insn {
  uint32_t imm;      // immediate, scaled displacement, or the branch target address
  uint32_t next;     // pool index of the successor (0: look it up by pc)
  uint32_t target;   // pool index of the branch target (0: look it up)
  uint16_t opcode;   // instruction word & 0xFFF0
  uint16_t exec;     // executor id; 0 = not decoded
  uint8_t ra, rb, rd;  // register numbers (regA, regB) and the dedicated register
  uint8_t cycles;
  uint8_t length;
  uint8_t flags;
  uint8_t cover;     // conditional-branch coverage: 0x08 executed, 0x10 taken, 0x20 not taken
  uint8_t spare;
};
static_assert(sizeof(Insn) == 24);

// Access hook: (address, data, kind, cycles low, cycles high, wait, access attribute).
using AccessHook = uint32_t (*)(uint32_t address, uint32_t* data, uint32_t kind, uint32_t cycLo,
                                uint32_t cycHi, uint32_t* wait, uint32_t attr);
using BreakCallback = void (*)(uint32_t zero, uint32_t address);
using TraceCallback = void (*)();

// Hook and waits of a halfword marked kSpecial, the hook by its number in
// the engine's hook list (0: none). A plug-in hooks every mapped halfword,
// so the slots are arrays in the pages, not entries of a map.
struct SideSlot {
  uint16_t hook;
  uint8_t waitByte, waitHalf, waitWord;
};

struct DataBreakRec {
  uint32_t value = 0, mask = 0, passCount = 0, hitCount = 0;
  BreakCallback callback = nullptr;
  uint8_t kind = 0;
};

struct CodeBreak {
  uint32_t passCount = 0, hitCount = 0;
  BreakCallback callback = nullptr;
};

struct TraceRecord {
  uint32_t insnAddress;
  uint32_t data;
  uint32_t cycLo;
  uint16_t cycHi;
  uint16_t opKind;
};
static_assert(sizeof(TraceRecord) == 16);
constexpr uint32_t kTraceSize = 2048;

// Stop-request bits.
enum : uint32_t {
  kStopDataRead = 1, kStopDataWrite = 2, kStopCodeBreak = 4, kStopGuardRead = 9, kStopGuardWrite = 10,
  kStopGuardFetch = 12, kStopReset = 0x10, kStopUnbuilt = 0x20, kStopHookCleared = 0x4000,
  kStopNoMemory = 0x8000,
};

// Thrown to leave an instruction for the run loop's recovery point.
struct Unwind {};

struct ChipValues {
  uint32_t icrBase = 0x440, icrCount = 0, delayedIntRegister = kNoCode, delayedIntNumber = 0;  // kNoCode: none
  uint8_t irqIcr[128] = {};  // ICR index (from icrBase) of each interrupt number
};

struct Engine {
  // CPU. r[15] is the stack pointer that flagS selects, otherSp the other one.
  uint32_t r[16];
  uint32_t otherSp;
  uint32_t pc, stoppedPc, tbr, rp, mdh, mdl;
  uint32_t ilm;
  uint32_t flagC, flagV, flagZ, flagN, flagI, flagS, flagCcr6, flagT, flagD0, flagD1;
  uint64_t cycleCount, instructionCount;
  uint32_t cur;          // pool index of the current (then next) instruction's record
  uint32_t insnAddress;  // address of the instruction being executed
  uint32_t stopRequest, stopAddress;
  uint32_t standbyState;
  uint32_t decodeLength;
  uint32_t abortRequested;  // set from the debugger's other threads too: through AbortFlag
  uint32_t runRemaining;        // the run loop's count, as of the last executor call
  uint32_t standbyIterations;   // iterations of the current run spent in standby
  bool ccrBit6Enabled;

  // Memory and decoded records.
  Page* pages[65536];
  // The same as the machine code looks them up: a missing page is
  // kMissingPage, whose flags (all 0, never written) send every access to
  // the slow path without a test of the pointer. Filled when the machine
  // code first runs, kept with pages from then on.
  Page* jitPages[65536];
  Insn* pool;
  uint32_t poolUsed, poolCapacity;
  uint32_t memFillPattern;
  std::vector<AccessHook> hookList;                       // numbers of the side slots' hooks; [0] none
  std::unordered_map<uint32_t, DataBreakRec> dataBreaks;  // by byte address
  std::unordered_map<uint32_t, CodeBreak> codeBreaks;     // by instruction address
  AccessHook pluginAccessHook;
  ChipValues chip;

  // Trace ring (on 16 bytes: the machine code stores a record in one 16-byte
  // store, which must not cross a cache line).
  alignas(16) TraceRecord traceBuffer[kTraceSize];
  TraceRecord traceSpare;  // right after the ring: where the machine code writes the record of a branch not taken
  uint32_t traceIndex;
  uint8_t traceWrapped;
  uint8_t traceControl;
  TraceCallback traceFullCallback;

  // Run control.
  uint32_t runResult, running, pluginActive, instructionsPerSlice, stepLimitMode, stepsDone;
  uint64_t runStartCycles, runStartInstructions, lastCycles, lastInstructions;
  uint32_t stopPc;
  bool pendingCodeBreak;
  uint32_t pendingCodeBreakAddress;
  bool pendingDataBreak;
  uint32_t pendingDataBreakAddress;
  uint32_t lastDataBreakAddress;
  uint32_t status[33];
  uint32_t interruptsEnabled;
  uint32_t interruptWork;  // nonzero while the interrupt controller has work after an instruction; another value at each change of its lists
  uint32_t trapFlagI;      // I as the last trap entry found it (INT clears it)
  bool runStarted;  // cleared by an abort from another thread too: through RunStartedFlag
  uint32_t standbyCycles;  // cycles of the instruction that entered standby: the steps advance by them

  // The plug-in's run events, called while pluginActive; pluginEnabled is
  // what each slice and step takes as pluginActive (bound, ready, switched on).
  // The start and end events are the plug-in's own entries; its read event
  // too, which the fast paths call for the fetches its hook sees.
  int (*pluginInsStart)(YissInsRecord* record);
  int (*pluginInsEnd)(uint32_t cycleLow);
  int (*pluginReadEvent)(YissReadRecord* record);
  int (*pluginWriteEvent)(YissWriteRecord* record);
  void (*pluginInterrupt)(uint32_t vector, uint32_t cycleLow);
  uint32_t pluginEnabled;
  // The instruction the plug-in loop of the fast paths handed back halfway:
  // 1 its start event was called, 2 its fetches were reported as well (the
  // general loop goes on from there).
  uint32_t pluginResume;

  // Bumped whenever decoded code, its links, its breaks or its fetch hooks
  // may have changed: the translated blocks made before are dropped.
  uint64_t codeGeneration;

  // Unmapping everything releases the decoded records. Inside a run (a
  // hook, a plug-in event or a call-back did it) they are held until the
  // run ends, so that the executor running and the loops never meet a
  // record made anew in the place of one they hold; the loops compare the
  // count of releases after each call-out and end the run rather than go
  // on with code that went.
  uint64_t poolReleases;
  bool poolHeld;             // a run is under way
  uint32_t poolReleasedBelow;  // the records below this went during the run (0: none)
};

extern Engine g;
extern Page kMissingPage;

inline void CodeChanged() { ++g.codeGeneration; }

// The two words an abort from another thread writes while a run may go on.
// Relaxed loads and stores are plain moves on the host: the run loop pays
// nothing; the order between an abort and a run's start is kept by the
// machine code's cycle limit (stored and read sequentially consistent).
inline std::atomic_ref<uint32_t> AbortFlag(Engine& e) { return std::atomic_ref<uint32_t>(e.abortRequested); }
inline std::atomic_ref<bool> RunStartedFlag(Engine& e) { return std::atomic_ref<bool>(e.runStarted); }
inline uint32_t AbortAsked(Engine& e) { return AbortFlag(e).load(std::memory_order_relaxed); }

// ------------------------------------------------------------------ pages
inline Page* PageOf(uint32_t a) { return g.pages[a >> 16]; }
inline uint32_t HalfIndex(uint32_t a) { return (a >> 1) & 0x7FFF; }
// The side slot of a halfword marked kSpecial, else null.
inline SideSlot* SideOf(Page* p, uint32_t a) {
  return (p->flags[HalfIndex(a)] & kSpecial) ? &p->side[HalfIndex(a)] : nullptr;
}
inline AccessHook HookOfSlot(const SideSlot* s) { return s && s->hook ? g.hookList[s->hook] : nullptr; }
// Record index of the halfword (kNoCode outside code, 0 not decoded yet).
inline uint32_t CodeIndexAt(const Page* p, uint32_t a) {
  return p && p->code ? p->code[HalfIndex(a)] : kNoCode;
}
uint32_t EnsureDataPage(uint32_t page);
uint32_t EnsureInsnPage(uint32_t page);
void FreePage(uint32_t page);
// jitPages from pages.
void FillJitPages();
// The record of a code halfword, allocated when missing; 0 when the
// halfword is not code; throws nothing. kNoCode when the pool is full.
uint32_t RecordAt(uint32_t address);
// Every cached successor and target is looked up again (after code went away).
void ForgetLinks();
// The end of a run's hold on the decoded records: those released during it go now.
void EndPoolHold();
uint16_t HalfAt(uint32_t a);  // page must be present

// Invalidation after a program store (the whole instruction when the halfword
// is an extension halfword).
void InvalidateProgramStore(Page* p, uint32_t a);
// Debugger-side invalidation: walks back over continuation halfwords.
void InvalidateForDebugger(uint32_t a);

// ------------------------------------------------------------------ registers
uint32_t ReadCcr();
void WriteCcr(uint32_t v);
uint32_t ReadScr();
void WriteScr(uint32_t v);
uint32_t ReadPs();
void WritePs(uint32_t v);
void SetFlagS(uint32_t s);
uint32_t ReadSsp();
uint32_t ReadUsp();
void WriteSsp(uint32_t v);
void WriteUsp(uint32_t v);
// Dedicated register by Rs number (0 TBR, 1 RP, 2 SSP, 3 USP, 4 MDH, 5 MDL).
uint32_t ReadDedicated(uint32_t rs);
void WriteDedicated(uint32_t rs, uint32_t v);
uint32_t ReadRegisterByNumber(uint32_t n, uint32_t* out);
uint32_t WriteRegisterByNumber(uint32_t n, uint32_t v);
uint32_t ReadRegisterForDebugger(uint32_t id, uint32_t* out);
uint32_t WriteRegisterForDebugger(uint32_t id, uint32_t v);
void ReadAllRegisters(uint32_t out[24]);

// ------------------------------------------------------------------ map and debugger access
constexpr uint32_t kStbyc = 0x481;
// The KZ80 core (KZFS_KZ80) splits the control byte: RSTC at 0x481, STBYC at 0x482.
constexpr uint32_t kRstc80 = 0x481, kStbyc80 = 0x482;
#ifdef KZFS_KZ80
constexpr bool kKz80 = true;
#else
constexpr bool kKz80 = false;
#endif
// The control bytes as page 0's mapping and every reset leave them (debugger-side writes).
void WriteControlDefaults();
uint32_t SetMapRange(uint32_t flags, uint32_t first, uint32_t last, uint32_t attribute, AccessHook hook);
uint32_t MapArea(uint32_t start, uint32_t end, uint32_t code);
uint32_t MapChipRegisters();
uint32_t UnmapArea(bool all, uint32_t start, uint32_t end);
uint32_t ClearAllMaps();
uint32_t SetHookRange(uint32_t enable, uint32_t first, uint32_t last, AccessHook hook);
void ClearAllHooks();
void SetPluginAccessHook(AccessHook hook);
uint32_t ReadMemoryForDebugger(uint32_t address, uint32_t count, uint8_t* buffer);
uint32_t WriteMemoryForDebugger(uint32_t address, uint32_t count, const uint8_t* buffer);
uint32_t FillMemoryWords(uint32_t address, uint32_t count, uint32_t pattern);
// count << unitShift bytes: *units is the number of whole units read (0 on a
// failure, with *failedAt the first byte that could not be read).
uint32_t ReadMemoryUnits(uint32_t address, uint32_t unitShift, uint32_t count, uint8_t* buffer, uint32_t* units,
                         uint32_t* failedAt);
// Units of 1, 2 or 4 bytes, big-endian in data; keeps STBYC, marks ICR bytes.
uint32_t WriteMemoryUnits(uint32_t address, uint32_t unit, uint32_t count, const uint8_t* data);
void SetChipValues(const ChipValues& chip);

// ------------------------------------------------------------------ program accesses (slow paths)
[[noreturn]] void GuardStop(uint32_t request, uint32_t address);
// Memory as the slow paths store and load it, the store invalidating the
// decoded code it overwrites; the page is a's, every halfword present.
void StoreMemory(Page* p, uint32_t a, uint32_t size, uint32_t value);
// The page of an access looked up again after a call-out (a hook, the
// plug-in's event) that may have unmapped it or mapped it anew: freeing a
// page bumps the code generation, so the caller compares that first. Null
// when the access's halfwords (both of a word) are gone: a read then gives
// 0 unless the plug-in answered, a write goes nowhere, no history is kept.
Page* PageAfterCallOut(uint32_t a, uint32_t size);
// The same for an instruction fetch whose hook changed the code generation:
// the halfword's page, or a guarded-fetch stop when it is no longer code or
// the decoded records went (poolReleases no longer `releases`).
Page* FetchPageAfterHook(uint32_t a, uint64_t releases);
uint32_t LoadMemory(Page* p, uint32_t a, uint32_t size);
uint32_t ReadDataSlow(uint32_t a, uint32_t size, uint32_t* value);
uint32_t WriteDataSlow(uint32_t a, uint32_t size, uint32_t value);
void TraceAppend(uint32_t data, uint32_t kind);
// The same record with its fields given: the fast paths keep the engine's
// instruction address, cycle count and record in registers.
void TraceAppendAt(uint32_t insnAddress, uint32_t data, uint64_t cycles, uint16_t opKind);
// True when the trace records nothing or only taken branches without a
// call-back at the wrap: the fast paths then record those branches themselves.
inline bool FlowTraceAtMost(const Engine& e) {
  return e.traceControl == 0 || (e.traceControl == 0x08 && !e.traceFullCallback);
}
void DataBreakHit(uint32_t a, uint32_t size, bool write, uint32_t data);

// ------------------------------------------------------------------ run loop
constexpr uint32_t kResetVector = 0x000FFFFC;
void InitEngine();
void CloseEngine();
uint32_t ResetCpu();
uint32_t RunInstructions(uint32_t* count);
uint32_t RunGoSlice();
uint32_t RunStep();
void ReadExecStatus(uint32_t out[33]);
void ExecAbort();
void ClearTimers();
[[noreturn]] void FetchStop(uint32_t address);
void ContinueAt(uint32_t target);
// The fetch of a decoded instruction at a reported to the hooks on its
// halfwords: their results and waits go to cycleCount (the plug-in's own
// hook adds only its wait: its result says answered or not).
void ReportFetch(const Insn& d, uint32_t a);

// ------------------------------------------------------------------ breaks
uint32_t SetCodeBreakAt(uint32_t address, uint32_t kind, uint32_t passCount, BreakCallback cb);
uint32_t RemoveCodeBreakAt(uint32_t address);
// 1 with {pass + 1, hits} when a break is set, else 0.
uint32_t CodeBreakHits(uint32_t address, uint32_t* pass, uint32_t* hits);
uint32_t SetDataBreakAt(uint32_t address, uint32_t kind, uint32_t value, uint32_t mask, uint32_t passCount,
                        BreakCallback cb);
uint32_t RemoveDataBreakAt(uint32_t address);
uint32_t DataBreakHits(uint32_t address, uint32_t* pass, uint32_t* hits);
void ClearAllBreaks();

// ------------------------------------------------------------------ trace
uint32_t SetTraceControl(uint32_t control, TraceCallback callback, uint32_t keepA, uint32_t keepB);
uint32_t GetTraceStatus(uint32_t* control, TraceCallback* callback, uint32_t* index, uint32_t* count,
                        uint32_t* size);
uint32_t GetTraceTable(uint32_t* size, TraceRecord** table);

// ------------------------------------------------------------------ interrupts and standby
uint32_t StandbyControlHook(uint32_t address, uint32_t* data, uint32_t kind, uint32_t cycLo, uint32_t cycHi,
                            uint32_t* wait, uint32_t attr);
uint32_t IcrWriteHook(uint32_t address, uint32_t* data, uint32_t kind, uint32_t cycLo, uint32_t cycHi,
                      uint32_t* wait, uint32_t attr);
uint32_t IrqControlHook(uint32_t address, uint32_t* data, uint32_t kind, uint32_t cycLo, uint32_t cycHi,
                        uint32_t* wait, uint32_t attr);
// The interrupt controller's entries; the lists stay empty in this core so far.
bool InterruptWorkPending();
// How far the fast paths may run before the interrupt controller has work
// after an instruction: at most *instructions more (the counted ICR
// interrupt's countdown), each starting only while its cycles keep the
// count below *cycleLimit (the next timed request), given the cycle count
// now. False when the next instruction already needs the general loop (a
// pending request, the countdown about to fire).
bool FastPathBounds(uint64_t cycles, uint32_t* instructions, uint64_t* cycleLimit);
// What the fast paths ran within those bounds, for the timed requests and
// the countdown: nothing falls due on the way.
void FastPathRan(uint32_t instructions, uint64_t elapsedCycles);
void StandbyStep(uint32_t lastCycles);
void AdvanceEvents(uint32_t cycles);
// The timed requests brought up to the cycle count now: they advance by
// every cycle counted since they last did.
void AdvanceEventsTo(uint64_t now);
// The cycle count was set: the requests go on counting from it.
void RebaseEvents();
void AcceptInterrupts();
// With I given: after INT, requests are accepted with the I it cleared.
void AcceptInterrupts(uint32_t flagI);
// Acceptance after the instruction d (at its address, next the address
// that follows), as the instruction-set simulator orders it: none in the
// step of an undefined instruction, none between a delayed branch not
// taken and its delay slot, INT's I as it found it; INTE accepts in its
// executor, before its own entry.
void AcceptAfter(const Insn& d, uint32_t at, uint32_t next);
void PeriodicIcrStep(uint32_t cycles);
void UpdateInterruptLevel(uint32_t icrAddress, uint8_t value);
void ClearIntLists();

// The request lists (vector = interrupt number + 16). Flags bit 7: set (else
// remove), bit 0: repeat.
uint32_t SetInterrupt(uint32_t vector, uint32_t level, uint32_t cycles, uint32_t flags);
// Level, period and repeat flag of the vector's event; kErrArgument when none or period 0.
uint32_t GetInterrupt(uint32_t vector, uint32_t* level, uint32_t* period, uint32_t* repeat);
uint32_t SetPeriodicInterrupt(uint32_t vector, uint32_t level, uint32_t count, uint32_t flags, uint32_t icrAddress);
// The counted ICR interrupt of interrupt number n: mode 1 once, 2 repeating, 0 off.
uint32_t SetCycleInterrupt(uint32_t n, uint32_t mode);
// The debugger's external interrupts: interrupt number n, mode 1 once / 2 repeat.
uint32_t SetExternalInterrupt(uint32_t n, uint32_t mode, uint64_t cycles);
// 1 with mode and cycles when set, else 0 with mode 0.
uint32_t GetExternalInterrupt(uint32_t n, uint32_t* mode, uint64_t* cycles);
uint32_t CancelExternalInterrupt(uint32_t n);
// The plug-in's request: the listed vector of the lowest ICR level (the first on a tie), when below 31.
uint32_t RaiseInterrupts(uint32_t count, const uint32_t* vectors);
// Extra cycles the plug-in adds from its interrupt event.
extern uint32_t extraCycles;
struct IntEventView {
  bool pending;
  uint32_t vector, remaining, period, level;
};
// Both lists in order, timed ones with their cycles from now (for fsprobe's events).
void ListIntEvents(void (*each)(const IntEventView&, void*), void* context);

}  // namespace kzfs
