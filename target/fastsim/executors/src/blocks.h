// The translated blocks' layout, shared by the block runner and the
// machine-code templates: a block header, then its operations in order.
#pragma once
#include <cstdint>

#include "fastsim/executors.h"

namespace kzfs {

struct BlockOp {
  const void* body;
  uint32_t imm;
  uint32_t idx;  // the instruction's record (end operation: the successor's, 0 when not linked)
  uint32_t pc;   // its address (end operation: the successor's)
  uint8_t ra, rb, cycles, length;
};
static_assert(sizeof(BlockOp) == 24);

struct Block {
  uint32_t entry;  // entry record
  uint32_t count;  // instructions
  uint32_t branch;  // 1: ends with a conditional branch or a jump (else with the end operation)
  uint32_t maxCycles;  // the most cycles its instructions can take
  Block* taken;    // chained successor after the final branch taken (or a call to a label)
  Block* fall;     // chained successor after the block otherwise
  const void* code;  // the block as machine code, or null
  uint32_t entryPc;  // the entry record's address
  uint32_t sides;    // side exits (below)
  // A trace goes on through a forward conditional branch along the way not
  // taken: bit k marks op k as such a branch, whose way taken leaves the
  // block (its side exit), chained through its own edge after the ops.
  uint64_t sideMask;
};
static_assert(sizeof(Block) % alignof(BlockOp) == 0);
inline BlockOp* OpsOf(Block* b) { return reinterpret_cast<BlockOp*>(b + 1); }
// The operations a block holds (its end operation included).
inline uint32_t OpsIn(const Block* b) { return b->count + (b->branch ? 0 : 1); }
// Offset of the side exits' edges from the block's start.
inline uint32_t SidesOffset(const Block* b) { return uint32_t(sizeof(Block) + OpsIn(b) * sizeof(BlockOp)); }
inline Block** SidesOf(Block* b) {
  return reinterpret_cast<Block**>(reinterpret_cast<uint8_t*>(b) + SidesOffset(b));
}
inline size_t BlockBytes(const Block* b) { return SidesOffset(b) + b->sides * sizeof(Block*); }

// An instruction run through a call on the fast paths: false, with nothing
// changed, when its accesses need the slow path; else its cycles.
using FastOp = bool (*)(Engine& e, Insn& d, uint32_t* cycles);
#define KZFS_FAST_OPS(X)                                                                             \
  X(Div0s) X(Div0u) X(Div1) X(Div2) X(Div3) X(Div4s) X(Mul) X(Mulu) X(Mulh) X(Muluh) X(Addc) X(Subc) \
  X(LslReg) X(LsrReg) X(AsrReg) X(MovToDedicated) X(MovFromDedicated) X(Addsp)                      \
  X(Ldm0) X(Ldm1) X(Stm0) X(Stm1) X(Enter) X(Leave) X(StPush) X(StPushDedicated) X(LdPop)          \
  X(LdPopDedicated) X(DmovDirR13Inc) X(DmovhDirR13Inc) X(DmovbDirR13Inc) X(DmovR13IncDir)         \
  X(DmovhR13IncDir) X(DmovbR13IncDir) X(DmovDirPush) X(DmovPopDir)
// The call of an executor, or null when it has none.
FastOp FastOpOf(uint16_t exec);

// ---------------------------------------------------------------- machine code
// What the machine code keeps while it runs and hands back: the cycle
// count, the count left (the running block's count already taken), the
// running block and the last operation run before it (null at the first).
struct JitRegs {
  Engine* engine;
  uint64_t cycles;
  uint32_t remaining;
  uint32_t jumpTarget;  // where a jump to a computed address went (kJitJump)
  Block* block;
  const BlockOp* previous;
  uint64_t cycleLimit;  // a block runs only when it ends below this count
  // A block looping to itself may leave its flags unmade at the jump back:
  // the registers they come from (lazyOn set), made into the flags by an
  // exit before the first operation that sets all four.
  uint32_t lazyA, lazyB;
  uint32_t lazyOn;
};
// How the machine code left: before operation k (0..count, count being the
// end operation), at the end by the final branch taken or not, by a jump
// to a computed address (jumpTarget) where a block starts, or by the side
// exit j of the branch at op k taken (kJitSide | j << 8 | k).
enum : uint32_t { kJitTaken = 0x10000, kJitFall = 0x10001, kJitJump = 0x10002, kJitSide = 0x20000 };

// How the blocks made now record a taken branch: 0 not at all (the flow
// trace is off), 1 with the cycle count and the kind as one word (the sum of
// the kind above bit 48 and the count, exact while the count's top 16 bits
// are 0: below 2^47 no slice reaches them), 2 the count and the kind stored
// apart. A change drops the blocks made in another form.
constexpr uint64_t kTraceWordCounts = uint64_t(1) << 47;
inline uint32_t TraceForm(const Engine& e) {
  return e.traceControl == 0 ? 0 : e.cycleCount < kTraceWordCounts ? 1 : 2;
}

// A template per executor; true when the executor has one.
bool JitSupports(uint16_t exec);
// The block's operations (execs[k] the executor of op k) as machine code,
// with the block's own chaining; null when no executable memory can be had.
const void* JitCompile(Block* b, const uint16_t* execs);
// True while machine code may be made and run.
bool JitUsable();
// The same, making the code memory ready first when it is not yet.
bool JitReady();
// Runs machine code from regs->block.
uint32_t JitRun(JitRegs* regs);
// True when the code memory has no room for one more block.
bool JitFull();
// Every block's machine code goes (with the blocks).
void JitFlush();
// The block that starts at an address, for the jumps to computed addresses
// (a table by address: a newer block may take an older one's place).
void JitNoteEntry(Block* b);
// True when the executor is a call, return or jump that ends a block.
bool IsJumpExec(uint16_t exec);

// ---------------------------------------------------------------- plug-in machine code
// A straight run of instructions with the plug-in bound, as machine code:
// each between its start event (and the report of its fetch) and its end
// event, as the plug-in loop makes them, with every engine field in memory
// (the plug-in's call-backs read and write registers, flags, the cycle
// count). After each call the code generation is compared: a plug-in that
// changed code, hooks or breaks hands the instruction back (or, after its
// end event, leaves), as does a stop, abort, standby or interrupt work.
struct PluginOp {
  Insn* d;
  uint32_t idx, pc;
  // The fetch reported to the plug-in's read event, per halfword (bit k:
  // halfword k), and the halfwords themselves.
  uint32_t fetchMask;
  const uint16_t* half[3];
  // A load or store: makes the access (its cycles, or ~0u to hand it back).
  uint32_t (*access)(Insn* d);
  // Another instruction than the code's own: its executor.
  ExecFn exec;
};
// What the code reads of a plug-in block to go on into it from another
// block's last instruction: its code (null: none), its entry record and
// address, and its instructions (the count must cover them all).
struct PluginChain {
  const void* code = nullptr;
  uint32_t entry = 0, entryPc = 0, count = 0;
};
struct PluginCodeRegs {
  Engine* engine;
  const void* code;
  uint64_t generation;
  uint32_t remaining;    // the count left, each instruction's taken at its start
  uint32_t loops;        // turns from the last instruction back to the first
  uint32_t afterCycles;  // the cycles of the instruction left after
  uint32_t nextCur, nextPc;  // where the last instruction went
  // The cycles the instructions may take before the next timed interrupt
  // request (all ones: none), those they took (the executors' cycles, as
  // the interrupt controller counts them), and its work word at the start.
  uint64_t span;
  uint64_t elapsed;
  uint32_t work;
  uint32_t hook;  // the plug-in's hook number (0x10000: on no halfword)
  // The block running, and when the code went on into it from another
  // one's last instruction, that instruction (prevCur 0: it was entered
  // here); `loops` then counts the turns since.
  PluginChain* block = nullptr;
  uint32_t prevCur = 0, prevPc = 0;
};
// How the code left: the kind above bit 16, the instruction below. Handed
// back after its start event (1) or its fetch report (2), left after its end
// event (3), on from the last instruction (4; nextCur and nextPc), or left
// before its start, which might pass the span (5).
enum : uint32_t { kPluginHandStarted = 1, kPluginHandFetched = 2, kPluginAfter = 3, kPluginOn = 4, kPluginBefore = 5 };
// True when the code makes the executor's instruction itself.
bool JitPluginInline(uint16_t exec);
// The code of the run ops[0..count) (which loops back to its start when
// `loops`: its last a conditional branch to the first), or null. A run may
// end in a call, return or jump (its destination's record linked, a delayed
// one's slot a register instruction of one halfword): the code makes it as
// the plug-in loop does. After its last instruction the code goes on into
// the block of table[next record & mask] when that block starts there, has
// code and the count covers it.
const void* JitCompilePlugin(const PluginOp* ops, uint32_t count, bool loops, PluginChain* const* table,
                             uint32_t mask);
uint32_t JitRunPlugin(PluginCodeRegs* regs);
// One more at each flush of the code memory (the code made before is gone).
uint64_t JitEpoch();

}  // namespace kzfs
