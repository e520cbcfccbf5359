// The predecoder's instruction table and the executors it binds. An
// executor takes its decoded record and returns the instruction's cycles
// (base cycles plus access waits); it ends with StepToNextSlot or a jump
// and leaves a trap by throwing Unwind.
//
// To add an executor: name it in KZFS_EXECUTORS, define Exec<Name> in one
// of the executor files and bind it in the rows of instructions.def.
#pragma once
#include <cstdint>

#include "fastsim/engine.h"

namespace kzfs {

#define KZFS_BRANCHES(X, S) \
  X(Bra##S) X(Bno##S) X(Beq##S) X(Bne##S) X(Bc##S) X(Bnc##S) X(Bn##S) X(Bp##S) \
  X(Bv##S) X(Bnv##S) X(Blt##S) X(Bge##S) X(Ble##S) X(Bgt##S) X(Bls##S) X(Bhi##S)

#define KZFS_EXECUTORS(X)                                                          \
  X(Decode) X(Pending) X(Undefined)                                                \
  X(LdR14) X(StR14) X(LduhR14) X(SthR14) X(LdubR14) X(StbR14)                      \
  X(Ldi) X(MovRR) X(MovToDedicated) X(MovFromDedicated) X(Nop) X(Div3) X(Div4s)    \
  KZFS_BRANCHES(X, ) KZFS_BRANCHES(X, D) X(Call) X(CallD)                         \
  X(LdR13) X(LduhR13) X(LdubR13) X(LdR15) X(LdRj) X(LduhRj) X(LdubRj)             \
  X(StR13) X(SthR13) X(StbR13) X(StR15) X(StRj) X(SthRj) X(StbRj)                  \
  X(DmovDirR13) X(DmovhDirR13) X(DmovbDirR13) X(DmovDirPush)                       \
  X(DmovDirR13Inc) X(DmovhDirR13Inc) X(DmovbDirR13Inc)                             \
  X(DmovR13Dir) X(DmovhR13Dir) X(DmovbR13Dir) X(DmovPopDir)                        \
  X(DmovR13IncDir) X(DmovhR13IncDir) X(DmovbR13IncDir)                             \
  X(Enter) X(Leave)                                                                \
  X(LdPop) X(LdPopDedicated) X(LdPopPs) X(MovToPs) X(MovFromPs)                    \
  X(StPush) X(StPushDedicated) X(StPushPs)                                         \
  X(Ldm0) X(Ldm1) X(Stm0) X(Stm1)                                                  \
  X(AddnImm) X(AddnReg) X(Subn) X(AddImm) X(AddReg) X(CmpImm) X(CmpReg) X(Sub)     \
  X(Addc) X(Subc) X(Addsp) X(Mul) X(Mulu) X(Mulh) X(Muluh)                         \
  X(LslImm) X(LslReg) X(LsrImm) X(LsrReg) X(AsrImm) X(AsrReg)                      \
  X(Div0s) X(Div0u) X(Div1) X(Div2) X(Extsb) X(Extub) X(Extsh) X(Extuh)            \
  X(AndReg) X(AndMem) X(AndhMem) X(AndbMem) X(OrReg) X(OrMem) X(OrhMem) X(OrbMem)  \
  X(EorReg) X(EorMem) X(EorhMem) X(EorbMem) X(Andccr) X(Orccr) X(Stilm)            \
  X(Band) X(Bor) X(Beor) X(Btst) X(Xchb)                                           \
  X(Jmp) X(CallReg) X(Ret) X(Reti) X(JmpD) X(CallRegD) X(RetD) X(Inte) X(Int)        \
  X(Srch0) X(Srch1) X(Srchc)

enum ExecId : uint16_t {
#define KZFS_ID(n) kEx##n,
  KZFS_EXECUTORS(KZFS_ID)
#undef KZFS_ID
  kExecutorCount
};

// What an executor hands back to the run loop, in registers: its cycles,
// the record and the address of the instruction that follows.
struct Next {
  uint32_t cycles;
  uint32_t cur;
  uint64_t pc;
};

// pc is the address after the instruction (e.pc holds it too).
using ExecFn = Next (*)(Engine& e, Insn& d, uint32_t pc);
extern const ExecFn kExecutors[kExecutorCount];

#define KZFS_DECLARE(n) Next Exec##n(Engine& e, Insn& d, uint32_t pc);
KZFS_EXECUTORS(KZFS_DECLARE)
#undef KZFS_DECLARE

// How a row's fields are taken from the instruction word.
enum Fields : uint8_t {
  kFNone, kFRR, kFRi, kFR14W, kFR14H, kFR14B, kFR15U, kFDedLo, kFDedTo, kFDedFrom,
  kFU8, kFU8x2, kFU8x4, kFS8x4, kFU4, kFU4Minus16, kFU4Plus16, kFU4High, kFBandl, kFBandh,
  kFI8, kFI20, kFI32, kFBranch9, kFBranch12,
};

enum : uint8_t { kRowRmw = 1, kRowDelay = 2 };

struct InsnRow {
  uint16_t match, mask;
  const char* name;
  ExecId exec;
  Fields fields;
  uint8_t cycles;
  uint8_t flags;
};

// The rows in table order (the first row that matches a word binds it).
const InsnRow* InsnRows();
int InsnRowCount();
// Row of an instruction word, or null for an undefined word.
const InsnRow* RowOf(uint16_t word);

// Predecodes the word into record idx; pc is the address after the word.
void DecodeInstruction(uint32_t idx, uint16_t word);
// Continues at the record's successor.
inline Next StepToNextSlot(Insn& d, uint32_t pc, uint32_t cycles) { return Next{cycles, d.next, pc}; }
// Continues where the engine's current record and pc were set (ContinueAt).
inline Next ContinueFromEngine(const Engine& e, uint32_t cycles) { return Next{cycles, e.cur, e.pc}; }

// The threaded inner loop's state: the record and address of the next
// instruction, the count left, the last instruction run (for the links),
// the cycle count and the count at which the next timed interrupt request
// falls due (the blocks end below it; the threaded loop runs the one
// instruction that reaches it).
struct ThreadedState {
  uint32_t cur, pc, remaining, lastCur, lastPc;
  uint64_t cycles;
  uint64_t cycleLimit = ~uint64_t(0);
  // Filled by the plug-in loop: the executors' cycles of what ran (the
  // interrupt controller's time: fetch waits and the plug-in's changes of
  // the count aside); by it and the threaded loop: 1 with the last one's
  // cycles when the general loop's steps after an instruction must follow it.
  uint64_t elapsed = 0;
  uint32_t after = 0, afterCycles = 0;
  // Set by RunTranslated when the start has a block too long for the count
  // or the cycles left (the threaded loop then runs on to the limit).
  bool blockTooLong = false;
};
// The most cycles an instruction of the threaded set takes (base cycles
// plus a plain access or a taken branch's 2).
inline uint32_t ThreadedMaxCycles(const Insn& d) { return d.cycles + 2u; }
// True when the threaded loop runs the executor's instructions inline.
bool ThreadedExecutor(uint16_t exec);
// The same for the threaded loop without the plug-in, which also runs RETI.
bool ThreadedRuns(uint16_t exec);
// Runs instructions from s.cur inline while they are of the threaded set and
// need nothing of the general loop (the caller has checked the first one may
// run: no fetch hook, no plug-in, interrupt work or stop, no trace but of
// taken branches, which it records). Leaves before the first one it cannot
// run; the engine's fields other than the trace ring are not written.
void RunThreaded(Engine& e, ThreadedState& s);
// The same with the plug-in bound (trace off): each instruction reported
// to it as the general loop reports it (start event, fetch, accesses through
// its hook, end event). An instruction handed back after its start event
// leaves e.pluginResume set; one after which the plug-in or the instruction
// asked for a stop, an abort, interrupt work or standby, or whose cycles
// reached the cycle limit, leaves s.after set. The engine's cur,
// insnAddress, runRemaining, pc and cycleCount are written before each
// instruction, as the general loop writes them.
void RunPluginThreaded(Engine& e, ThreadedState& s);
// The plug-in path's machine code for its hot runs (on unless switched off,
// as the tests do to compare both with the general loop), and how many
// times such code was entered.
void SetPluginCode(bool on);
uint64_t PluginCodeRuns();
// The same through translated blocks, when the record at s.cur has one (it
// gets one once reached often enough) and the count left covers it; false
// when no block was run. A block may leave before its first instruction.
bool RunTranslated(Engine& e, ThreadedState& s);
// The translated blocks, else the threaded loop, in turn under the bounds
// s started with (nothing they run changes the interrupt controller's
// lists), while they run on and the next instruction needs nothing of the
// general loop; without the plug-in.
void RunFastPaths(Engine& e, ThreadedState& s);
// An abort was asked for (e.abortRequested set first), perhaps from another
// thread: machine code running now leaves at its next block boundary, as
// at its cycle limit (it tests no abort flag of its own).
void NoteAbort();

// Decodes the instruction at an address without running it: the record's
// index, or 0 after a decode-time stop (stopRequest, stopAddress set).
uint32_t PredecodeAt(uint32_t address);

}  // namespace kzfs
