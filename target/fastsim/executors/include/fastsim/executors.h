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
  KZFS_BRANCHES(X, ) KZFS_BRANCHES(X, D) X(Call) X(CallD)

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

// Decodes the instruction at an address without running it: the record's
// index, or 0 after a decode-time stop (stopRequest, stopAddress set).
uint32_t PredecodeAt(uint32_t address);

}  // namespace kzfs
