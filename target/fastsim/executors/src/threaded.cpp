// The threaded inner loop: the common instructions (frame, register and
// stack-relative loads and stores on plain memory, immediate loads, register
// moves and arithmetic, NOP, the plain conditional branches) run inline from
// their decoded records, one computed jump per instruction and no call, with
// the engine's fields left alone until the loop hands back. Each body does
// exactly what its executor does on the common path; whatever needs more (an
// access the slow path must run, a record to decode or to link, a code
// break, a fetch hook, any other executor) leaves the loop before the
// instruction, which the general loop then runs.
#include "family.h"

namespace kzfs {
namespace {

#define KZFS_THREADED_OPS(X)                                                            \
  X(LdR14) X(StR14) X(LduhR14) X(SthR14) X(LdubR14) X(StbR14) X(LdR13) X(StR13)         \
  X(LdR15) X(StR15) X(LdRj) X(StRj) X(LduhRj) X(SthRj) X(LdubRj) X(StbRj)               \
  X(Ldi) X(MovRR) X(Nop) X(AddnImm) X(AddnReg) X(Subn) X(AddImm) X(AddReg) X(CmpImm)    \
  X(CmpReg) X(Sub) X(AndReg) X(OrReg) X(EorReg) X(LslImm) X(LsrImm) X(AsrImm)           \
  X(Extsb) X(Extub) X(Extsh) X(Extuh)                                                   \
  X(Bra) X(Bno) X(Beq) X(Bne) X(Bc) X(Bnc) X(Bn) X(Bp) X(Bv) X(Bnv) X(Blt) X(Bge) X(Ble) \
  X(Bgt) X(Bls) X(Bhi)

// Slot of each executor in the loop's jump table; 0 leaves the loop.
enum ThreadedSlot : uint8_t {
  kTsLeave,
#define KZFS_TS(n) kTs##n,
  KZFS_THREADED_OPS(KZFS_TS)
#undef KZFS_TS
  kTsCount
};

struct SlotTable {
  uint8_t slot[kExecutorCount] = {};
  constexpr SlotTable() {
#define KZFS_TS(n) slot[kEx##n] = kTs##n;
    KZFS_THREADED_OPS(KZFS_TS)
#undef KZFS_TS
  }
};
constexpr SlotTable kSlots;

// Records the loop must not enter: a code break, the first record's pending
// look-up, a hook on a halfword of the instruction.
constexpr uint8_t kLeaveFlags = kInsnBreak | kInsnResolve | kInsnFetchHook;

inline void AddFlags(Engine& e, uint32_t a, uint32_t b, uint32_t r) {
  SetNZ(e, r);
  e.flagV = OverflowOfAdd(a, b, r);
  e.flagC = CarryOfAdd(a, b, r);
}
inline void SubFlags(Engine& e, uint32_t a, uint32_t b, uint32_t r) {
  SetNZ(e, r);
  e.flagV = OverflowOfSub(a, b, r);
  e.flagC = BorrowOfSub(a, b, r);
}

// The debugger may ask for the abort from another thread: read it afresh.
inline bool AbortRequested(const Engine& e) { return *static_cast<const volatile uint32_t*>(&e.abortRequested); }

}  // namespace

bool ThreadedExecutor(uint16_t exec) { return exec < kExecutorCount && kSlots.slot[exec] != kTsLeave; }

void RunThreaded(Engine& e, ThreadedState& s) {
  static const void* const kJump[kTsCount] = {
      &&leave,
#define KZFS_TS(n) &&op_##n,
      KZFS_THREADED_OPS(KZFS_TS)
#undef KZFS_TS
  };
  Insn* const pool = e.pool;
  uint32_t* const r = e.r;
  uint32_t cur = s.cur, pc = s.pc, remaining = s.remaining, lastCur = s.lastCur, lastPc = s.lastPc;
  uint64_t cyc = s.cycles;
  Insn* d = &pool[cur];
  uint32_t v;

  // The instruction at cur runs when it may: remaining is counted, and the
  // one just run becomes the previous instruction (for the links).
#define DISPATCH()                                                              \
  do {                                                                          \
    d = &pool[cur];                                                             \
    if ((d->flags & kLeaveFlags) | (remaining == 0) | AbortRequested(e)) goto leave;   \
    goto* kJump[kSlots.slot[d->exec]];                                          \
  } while (0)
#define BEGIN() \
  --remaining;  \
  lastCur = cur; \
  lastPc = pc
  // Continues at the successor, pc the address after the instruction.
#define STEP(len, cycles) \
  cyc += (cycles);        \
  pc += (len);            \
  cur = d->next;          \
  DISPATCH()

  goto* kJump[kSlots.slot[d->exec]];

  // Loads and stores: the common case inline, else the loop leaves before
  // the instruction and the general loop runs it through its executor.
#define KZFS_LOAD(name, Size, address, reg)                  \
  op_##name : {                                              \
    const uint32_t a = (address);                            \
    if (!TryReadData<Size>(a, &v)) [[unlikely]] goto leave; \
    BEGIN();                                                 \
    r[reg] = v;                                              \
    STEP(2, 1);                                              \
  }
#define KZFS_STORE(name, Size, address, reg)                      \
  op_##name : {                                                   \
    const uint32_t a = (address);                                 \
    if (!TryWriteData<Size>(a, r[reg])) [[unlikely]] goto leave; \
    BEGIN();                                                      \
    STEP(2, 1);                                                   \
  }
  KZFS_LOAD(LdR14, kWord, r[14] + d->imm, d->ra)
  KZFS_STORE(StR14, kWord, r[14] + d->imm, d->ra)
  KZFS_LOAD(LduhR14, kHalf, r[14] + d->imm, d->ra)
  KZFS_STORE(SthR14, kHalf, r[14] + d->imm, d->ra)
  KZFS_LOAD(LdubR14, kByte, r[14] + d->imm, d->ra)
  KZFS_STORE(StbR14, kByte, r[14] + d->imm, d->ra)
  KZFS_LOAD(LdR13, kWord, r[13] + r[d->ra], d->rb)
  KZFS_STORE(StR13, kWord, r[13] + r[d->ra], d->rb)
  KZFS_LOAD(LdR15, kWord, r[15] + d->imm, d->ra)
  KZFS_STORE(StR15, kWord, r[15] + d->imm, d->ra)
  KZFS_LOAD(LdRj, kWord, r[d->ra], d->rb)
  KZFS_STORE(StRj, kWord, r[d->ra], d->rb)
  KZFS_LOAD(LduhRj, kHalf, r[d->ra], d->rb)
  KZFS_STORE(SthRj, kHalf, r[d->ra], d->rb)
  KZFS_LOAD(LdubRj, kByte, r[d->ra], d->rb)
  KZFS_STORE(StbRj, kByte, r[d->ra], d->rb)
#undef KZFS_LOAD
#undef KZFS_STORE

op_Ldi:
  BEGIN();
  r[d->ra] = d->imm;
  STEP(d->length, d->cycles);
op_MovRR:
  BEGIN();
  r[d->rb] = r[d->ra];
  STEP(2, d->cycles);
op_Nop:
  BEGIN();
  STEP(2, d->cycles);

  // Register operations: Ri is rb and Rj ra, or Ri ra with the immediate.
#define KZFS_REG(name, ...)          \
  op_##name : {                      \
    BEGIN();                         \
    uint32_t& ri = r[d->rb];         \
    const uint32_t rj = r[d->ra];    \
    __VA_ARGS__;                     \
    STEP(2, d->cycles);              \
  }
#define KZFS_IMM(name, ...)          \
  op_##name : {                      \
    BEGIN();                         \
    uint32_t& ri = r[d->ra];         \
    const uint32_t imm = d->imm;     \
    __VA_ARGS__;                     \
    STEP(2, d->cycles);              \
  }
  KZFS_IMM(AddnImm, ri += imm)
  KZFS_REG(AddnReg, ri += rj)
  KZFS_REG(Subn, ri -= rj)
  KZFS_IMM(AddImm, { const uint32_t a = ri, x = a + imm; AddFlags(e, a, imm, x); ri = x; })
  KZFS_REG(AddReg, { const uint32_t a = ri, x = a + rj; AddFlags(e, a, rj, x); ri = x; })
  KZFS_IMM(CmpImm, { const uint32_t a = ri; SubFlags(e, a, imm, a - imm); })
  KZFS_REG(CmpReg, { const uint32_t a = ri; SubFlags(e, a, rj, a - rj); })
  KZFS_REG(Sub, { const uint32_t a = ri, x = a - rj; SubFlags(e, a, rj, x); ri = x; })
  KZFS_REG(AndReg, { (void)rj; const uint32_t x = ri & r[d->ra]; SetNZ(e, x); ri = x; })
  KZFS_REG(OrReg, { (void)rj; const uint32_t x = ri | r[d->ra]; SetNZ(e, x); ri = x; })
  KZFS_REG(EorReg, { (void)rj; const uint32_t x = ri ^ r[d->ra]; SetNZ(e, x); ri = x; })
  // Shifts by an immediate: C is the last bit shifted out, 0 for a count of 0.
  KZFS_IMM(LslImm, {
    uint32_t x = ri;
    if (imm == 0) e.flagC = 0;
    else { e.flagC = (x << (imm - 1)) >> 31; x <<= imm; }
    SetNZ(e, x);
    ri = x;
  })
  KZFS_IMM(LsrImm, {
    uint32_t x = ri;
    if (imm == 0) e.flagC = 0;
    else { e.flagC = (x >> (imm - 1)) & 1; x >>= imm; }
    SetNZ(e, x);
    ri = x;
  })
  KZFS_IMM(AsrImm, {
    uint32_t x = ri;
    if (imm == 0) e.flagC = 0;
    else { e.flagC = uint32_t(int32_t(x) >> (imm - 1)) & 1; x = uint32_t(int32_t(x) >> imm); }
    SetNZ(e, x);
    ri = x;
  })
#undef KZFS_REG
#undef KZFS_IMM

  // The extensions leave the flags alone; their register is ra (the Ri form).
op_Extsb:
  BEGIN();
  r[d->ra] = uint32_t(int32_t(int8_t(r[d->ra])));
  STEP(2, d->cycles);
op_Extub:
  BEGIN();
  r[d->ra] &= 0xFFu;
  STEP(2, d->cycles);
op_Extsh:
  BEGIN();
  r[d->ra] = uint32_t(int32_t(int16_t(r[d->ra])));
  STEP(2, d->cycles);
op_Extuh:
  BEGIN();
  r[d->ra] &= 0xFFFFu;
  STEP(2, d->cycles);

  // Plain conditional branches: the coverage bits on the record; a taken
  // branch continues at the target's record (0 until linked: the loop then
  // leaves through the first record's look-up flag).
#define KZFS_BCC(name, cc)                                     \
  op_##name : {                                                \
    BEGIN();                                                   \
    d->cover |= 0x08;                                          \
    if (BranchTaken<cc>(e)) {                                  \
      d->cover |= 0x10;                                        \
      cyc += (cc == 0) ? d->cycles : d->cycles + 2u;           \
      pc = d->imm;                                             \
      cur = d->target;                                         \
      DISPATCH();                                              \
    }                                                          \
    d->cover |= 0x20;                                          \
    STEP(2, (cc == 1) ? d->cycles : d->cycles + 1u);           \
  }
  KZFS_BCC(Bra, 0)
  KZFS_BCC(Bno, 1)
  KZFS_BCC(Beq, 2)
  KZFS_BCC(Bne, 3)
  KZFS_BCC(Bc, 4)
  KZFS_BCC(Bnc, 5)
  KZFS_BCC(Bn, 6)
  KZFS_BCC(Bp, 7)
  KZFS_BCC(Bv, 8)
  KZFS_BCC(Bnv, 9)
  KZFS_BCC(Blt, 10)
  KZFS_BCC(Bge, 11)
  KZFS_BCC(Ble, 12)
  KZFS_BCC(Bgt, 13)
  KZFS_BCC(Bls, 14)
  KZFS_BCC(Bhi, 15)
#undef KZFS_BCC
#undef DISPATCH
#undef BEGIN
#undef STEP

leave:
  s.cur = cur;
  s.pc = pc;
  s.remaining = remaining;
  s.lastCur = lastCur;
  s.lastPc = lastPc;
  s.cycles = cyc;
}

}  // namespace kzfs
