// The four class executors of the KZ core and the operand access modes they
// read and write through. Each opcode-map row gets its own instance of the
// generic executor, specialised by the compiler on the row's constant
// fields; the per-opcode dispatch table is filled from the decode tables.
#include <array>
#include <cstring>
#include <utility>

#include "kz_core.h"
#include "kz_opmap.h"
#include "kz_step.h"

namespace kz::iss {
namespace {

// Runs instructions by looking the opcode word up in a table for the selected set and calling the
// executor found there. An executor reads its operands with Get, works on them, stores with Put or
// a Destination, and then moves the PC; a delayed branch instead leaves its target in
// delayedTarget for the next instruction's advance to take. Failed accesses are passed to
// NoteAccessError, and the ALU and misc executors hold the PC while accessError is set. The Core
// methods at the end fetch words, enter interrupts and drive single steps or whole runs.
constexpr uint32_t kAlign[4] = {0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFC, 0xFFFFFFF8};
constexpr uint32_t kValueMask[4] = {0xFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF};

// Flipping the sign bit and subtracting it again extends the sign: for 8 bits, 0xFE becomes 0x7E,
// less 0x80 is -2. Bits above the field are masked off first.
inline int32_t Sext(uint32_t v, int bits) {
  uint32_t m = 1u << (bits - 1);
  return int32_t(((v & ((m << 1) - 1)) ^ m) - m);
}

// Numbers from 6 up have no register here: they read as 0, and Put drops writes to them.
inline uint32_t Dedicated(Core& c, unsigned n) { return n < 6 ? c.reg[kRegTbr + n] : 0; }

template <int Size>
inline uint32_t Extend(uint32_t v, bool zero) {
  if constexpr (Size >= 2) return v;
  if (zero) return v & kValueMask[Size];
  return uint32_t(Sext(v, Size == 0 ? 8 : 16));
}

// Effective address of a memory mode.
template <int Mode, int Size>
inline uint32_t Address(Core& c, uint16_t w) {
  unsigned a = (w >> 4) & 0xF, b = w & 0xF;
  // Low address bits are dropped rather than reported, so a word access through 0x1003 goes to
  // 0x1000.
  if constexpr (Mode == kModeAtRa) return c.R(a) & kAlign[Size];
  if constexpr (Mode == kModeAtRb || Mode == kModeAtRbInc) return c.R(b) & kAlign[Size];
  // The offset counts units of the operand size: a field of 0x10 means 0x10 for a byte and 0x40
  // for a word.
  if constexpr (Mode == kModeDirect) return uint32_t(w & 0xFF) << Size;
  if constexpr (Mode == kModeR13Ra) return (c.R(a) + c.reg[13]) & kAlign[Size];
  if constexpr (Mode == kModeR14Disp) return (c.reg[14] + (uint32_t(Sext((w >> 4) & 0xFF, 8)) << Size)) & kAlign[Size];
  // This displacement counts words whatever the operand size, unlike the R14 one above, which is
  // scaled by Size.
  if constexpr (Mode == kModeR15Disp) return (c.Sp() + a * 4) & kAlign[Size];
  if constexpr (Mode == kModeAtR13Inc) return c.reg[13] & kAlign[Size];
  return 0;
}

template <int Mode>
constexpr bool IsMemory() {
  // These modes get their address from Address. Pop, push and the return frame also touch memory
  // but handle the stack pointer themselves, so they are left out here and named in CanFault.
  return Mode == kModeAtRa || Mode == kModeAtRb || Mode == kModeAtRbInc || Mode == kModeDirect ||
         Mode == kModeR13Ra || Mode == kModeR14Disp || Mode == kModeR15Disp || Mode == kModeAtR13Inc;
}

template <int Mode, int Size>
inline void PostIncrement(Core& c, uint16_t w) {
  if constexpr (Mode == kModeAtRbInc) {
    uint32_t& r = c.R(w & 0xF);
    // The step carries only within the low size-many bytes: a byte access with 0x12FF in the
    // register leaves 0x1200. For words the whole register moves.
    r = (r & ~kValueMask[Size]) | ((r + (1u << Size)) & kValueMask[Size]);
  } else if constexpr (Mode == kModeAtR13Inc) {
    c.reg[13] += 1u << Size;
  }
}

inline void RecordReturn(Core& c, uint32_t r) {
  // Only the first return address is kept while callTracking stays set; later calls and traps
  // leave it alone.
  if (!c.callTracking) c.returnAddress = r;
  c.callTracking = 1;
}

// Operand read: the mode's value, extended by the read rule.
template <int Mode, int Size, bool Zero, int Class>
inline uint32_t Get(Core& c, uint16_t w) {
  unsigned a = (w >> 4) & 0xF, b = w & 0xF;
  uint32_t v = 0;
  // One arm of this chain remains per instance. The order matters for @Rb: in a branch row it
  // yields the register itself as the target, so that arm has to come before the memory test,
  // which would load from the address instead.
  if constexpr (Mode == kModeRa) v = c.R(a);
  else if constexpr (Mode == kModeRb) v = c.R(b);
  else if constexpr (Mode == kModePs) v = c.reg[kRegPs];
  else if constexpr (Mode == kModeDedA) v = Dedicated(c, a);
  else if constexpr (Mode == kModeDedB) v = Dedicated(c, b);
  else if constexpr (Mode == kModeR13) v = c.reg[13];
  else if constexpr (Mode == kModeR15) v = c.Sp();
  else if constexpr (Mode == kModeCcr) v = c.reg[kRegPs] & 0xFF;
  else if constexpr (Mode == kModeIlm) v = c.Ilm();
  else if constexpr (Mode == kModeAtRb && Class == kClassBranch) v = c.R(b);
  else if constexpr (IsMemory<Mode>()) {
    // A result of 0 is passed on as well, and the address register is stepped even if the read
    // failed. The address must be taken before that step.
    c.NoteAccessError(c.Read(Address<Mode, Size>(c, w), Size, v));
    PostIncrement<Mode, Size>(c, w);
  } else if constexpr (Mode == kModeNegImm4) v = a | 0xFFFFFFF0u;
  else if constexpr (Mode == kModeImm4) v = a;
  else if constexpr (Mode == kModeImm5) v = (w >> 4) & 0x1F;
  else if constexpr (Mode == kModeImm8) v = w & 0xFF;
  else if constexpr (Mode == kModeSoftInt) {
    // Only the request is left here, as exception bits and a vector; the operand's value is the
    // address of the next instruction, which is also recorded as the return.
    c.exceptionBits |= Core::kExcSoftware;
    c.softVector = w & 0xFF;
    v = (c.reg[kRegPc] & 0xFFFFFFFE) + 2;
    RecordReturn(c, v);
  } else if constexpr (Mode == kModeImm10) v = uint32_t(w & 0xFF) * 4;
  else if constexpr (Mode == kModeImm8High) v = (w >> 4) & 0xFF;
  else if constexpr (Mode == kModeImm20) {
    // The opcode holds the top four bits and the next halfword the rest: a field of 1 followed by
    // 0x2345 gives 0x12345. The length set below lets Advance step over that halfword.
    v = (uint32_t(a) << 16) | c.Extension(1);
    c.instructionLength = 4;
  } else if constexpr (Mode == kModeImm32) {
    v = (c.Extension(1) << 16) | c.Extension(2);
    c.instructionLength = 6;
  } else if constexpr (Mode == kModeStackAdjust) v = uint32_t(Sext(w & 0xFF, 8) * 4);
  else if constexpr (Mode == kModeBranch9) v = uint32_t(Sext(w & 0xFF, 8) * 2);
  else if constexpr (Mode == kModeBranch12) v = uint32_t(Sext(w & 0x7FF, 11) * 2);
  else if constexpr (Mode == kModeRegList) v = w & 0x1FF;
  else if constexpr (Mode == kModePop) {
    uint32_t& sp = c.Sp();
    uint32_t at = sp & 0xFFFFFFFC;
    c.NoteAccessError(c.Read(at, 2, v));
    // The stack pointer moves before the destination is written, so a pop into the stack pointer
    // itself ends with the loaded value, not with the address after it.
    c.Sp() = at + 4;
  } else if constexpr (Mode == kModeReturnPointer) v = c.reg[kRegRp] & 0xFFFFFFFE;
  else if constexpr (Mode == kModeReturnFrame) {
    // The frame holds the PC first, then the PS. PS is replaced only after both reads succeed and
    // the pointer has passed both words; if the first read fails, the second is not tried and the
    // pointer has moved by 4.
    uint32_t pc = 0, ps = 0;
    uint32_t e = c.Read(c.Sp(), 2, pc);
    c.Sp() += 4;
    if (e) {
      c.NoteAccessError(e);
    } else {
      e = c.Read(c.Sp(), 2, ps);
      c.Sp() += 4;
      c.NoteAccessError(e);
      if (!e) c.WritePsWhole(ps);
    }
    v = pc & 0xFFFFFFFE;
  } else if constexpr (Mode == kModeEmulatorTrap) {
    c.exceptionBits |= Core::kExcEmulator;
    v = (c.reg[kRegPc] + 2) & 0xFFFFFFFE;
    RecordReturn(c, v);
  }
  // Branch operands are full targets or displacements already extended above; the size rule would
  // cut them down.
  if constexpr (Class == kClassBranch) return v;
  return Extend<Size>(v, Zero);
}

template <int Size>
inline void SetRegister(uint32_t& r, uint32_t v) {
  // Small writes keep the upper bytes: 0xAB as a byte into 0x12345678 gives 0x123456AB.
  if constexpr (Size >= 2) r = v;
  else r = (r & ~kValueMask[Size]) | (v & kValueMask[Size]);
}

// Operand write of the low size-many bytes.
template <int Mode, int Size>
inline void Put(Core& c, uint16_t w, uint32_t v) {
  unsigned a = (w >> 4) & 0xF, b = w & 0xF;
  if constexpr (Mode == kModeRa) SetRegister<Size>(c.R(a), v);
  else if constexpr (Mode == kModeRb) SetRegister<Size>(c.R(b), v);
  else if constexpr (Mode == kModePs) c.WritePsWhole(v);
  else if constexpr (Mode == kModeDedA) {
    if (a < 6) SetRegister<Size>(c.reg[kRegTbr + a], v);
  } else if constexpr (Mode == kModeDedB) {
    if (b < 6) SetRegister<Size>(c.reg[kRegTbr + b], v);
  } else if constexpr (Mode == kModeR13) c.reg[13] = v;
  else if constexpr (Mode == kModeR15) c.Sp() = v;
  else if constexpr (Mode == kModeCcr) c.WriteCcr(v);
  else if constexpr (Mode == kModeIlm) c.WriteIlm(v);
  else if constexpr (IsMemory<Mode>()) {
    // The value may carry extended sign bits above the operand size, which are cut off before the
    // write.
    c.NoteAccessError(c.Write(Address<Mode, Size>(c, w), Size, v & kValueMask[Size]));
    PostIncrement<Mode, Size>(c, w);
  } else if constexpr (Mode == kModePush) {
    // The value was read before this point, so pushing the stack pointer stores its old value. The
    // pointer moves down even when the write fails.
    uint32_t at = (c.Sp() - 4) & 0xFFFFFFFC;
    c.NoteAccessError(c.Write(at, 2, v));
    c.Sp() = at;
  }
}

// The destination of an ALU row: a general register is found once for its
// read and its write; any other mode goes through Get and Put.
template <int Mode, int Size, bool Zero>
struct Destination {
  static constexpr bool kRegister = Mode == kModeRa || Mode == kModeRb;
  // Set by Read and used by Write, so Write on a register row needs a Read on the same object
  // first.
  uint32_t* reg = nullptr;
  uint32_t Read(Core& c, uint16_t w) {
    if constexpr (kRegister) {
      reg = &c.R(Mode == kModeRa ? (w >> 4) & 0xF : w & 0xF);
      return Extend<Size>(*reg, Zero);
    } else {
      return Get<Mode, Size, Zero, kClassAlu>(c, w);
    }
  }
  void Write(Core& c, uint16_t w, uint32_t v) {
    if constexpr (kRegister) SetRegister<Size>(*reg, v);
    else Put<Mode, Size>(c, w, v);
  }
};

inline void Advance(Core& c) {
  if (__builtin_expect(c.inDelaySlot != 0, 0)) {
    // The instruction just executed sat in the delay slot, so the branch before it takes effect
    // now instead of the step to the next address.
    c.reg[kRegPc] = c.delayedTarget;
    c.inDelaySlot = 0;
  } else {
    c.reg[kRegPc] = ((c.reg[kRegPc] & 0xFFFFFFFE) + c.instructionLength) & 0xFFFFFFFE;
  }
}

// What a row can do, known when its executor is compiled: whether an
// operand access can fail, and whether an operand lengthens the instruction.
template <int Mode>
constexpr bool CanFault() {
  // The two long immediates count as faulting because their extra halfwords are fetched during
  // execution, and that fetch can fail.
  return IsMemory<Mode>() || Mode == kModeImm20 || Mode == kModeImm32 || Mode == kModePop || Mode == kModePush ||
         Mode == kModeReturnFrame;
}
template <int Mode>
constexpr bool Lengthens() {
  return Mode == kModeImm20 || Mode == kModeImm32;
}
template <const OpcodeMapRow& Row>
constexpr bool RowCanFault() {
  return CanFault<Row.m0>() || CanFault<Row.m1>();
}

// Advance for a row: a row without a long operand is 2 bytes long.
template <const OpcodeMapRow& Row>
inline void AdvanceRow(Core& c) {
  // Only rows with a long operand look at instructionLength; the others use the fixed length of 2
  // and need no value in it.
  if constexpr (Lengthens<Row.m0>() || Lengthens<Row.m1>()) {
    Advance(c);
  } else if (c.inDelaySlot) {
    c.reg[kRegPc] = c.delayedTarget;
    c.inDelaySlot = 0;
  } else {
    c.reg[kRegPc] = (c.reg[kRegPc] & 0xFFFFFFFE) + 2;
  }
}

inline void Flags(Core& c, uint32_t mask, uint32_t bits) {
  // The new bits must lie inside the mask, since others would be set in PS without having been
  // cleared.
  c.reg[kRegPs] = (c.reg[kRegPs] & ~mask) | bits;
}

inline uint32_t NZ(uint32_t r, int size) {
  // The sign goes straight to the N position, bit 3, without a test; smaller sizes look at their
  // own top bit and ignore the bytes above.
  if (size == 2) return ((r >> 31) << 3) | (r == 0 ? kPsZ : 0);
  uint32_t top = size == 0 ? 0x80 : 0x8000;
  return ((r & top) ? kPsN : 0) | ((r & kValueMask[size]) == 0 ? kPsZ : 0);
}

// The sum of a division step: MDH + s with its carry when the signs differ
// (D1), else MDH - s with its borrow.
inline uint32_t DivisionSum(uint32_t mdh, uint32_t s, bool d1, uint32_t& carry) {
  const uint32_t t = d1 ? mdh + s : mdh - s;
  // A wrapped sum is smaller than its operand: 0xFFFFFFFF + 1 gives 0, so the carry is 1. A borrow
  // arises when the subtrahend is the larger.
  carry = d1 ? t < mdh : mdh < s;
  return t;
}

// Divides MDL by s through a sequence of instructions that share MDH, MDL, D0, D1 and Z. Steps 4
// and 5 prepare a signed or unsigned division, each step 6 yields one quotient bit, and the
// remaining steps correct the result of a signed one. MDH holds the running remainder while
// quotient bits replace the dividend in MDL.
void Division(Core& c, uint16_t w, uint32_t s) {
  uint32_t& ps = c.reg[kRegPs];
  uint32_t& mdh = c.reg[kRegMdh];
  uint32_t& mdl = c.reg[kRegMdl];
  unsigned step = (w >> 4) & 0xF;
  bool d1 = ps & kPsD1, d0 = ps & kPsD0;
  if ((w >> 8) == 0x97) {
    if (step == 4) {
      // D0 takes the dividend's sign, D1 whether the signs differ, and MDH extends the dividend.
      // For -7 by 2 both bits are set and MDH is 0xFFFFFFFF.
      uint32_t n = mdl >> 31;
      ps = (ps & ~(kPsD0 | kPsD1)) | (n ? kPsD0 : 0) | ((n ^ (s >> 31)) ? kPsD1 : 0);
      mdh = n ? 0xFFFFFFFF : 0;
    } else if (step == 5) {
      mdh = 0;
      ps &= ~(kPsD0 | kPsD1);
    } else if (step == 6) {
      // MDH and MDL shift as one 64-bit number, then s is tried. Unsigned, with MDH 0, MDL
      // 0x80000000 and s 1, the shift leaves 1 and 0; the trial gives 0 without borrow, so MDH
      // becomes 0 and the quotient bit is 1.
      mdh = (mdh << 1) | (mdl >> 31);
      mdl <<= 1;
      uint32_t carry;
      const uint32_t t = DivisionSum(mdh, s, d1, carry);
      if (uint32_t(d0 != d1) == carry) {
        mdh = t;
        mdl |= 1;
      }
      Flags(c, kPsZ | kPsC, (t == 0 ? kPsZ : 0) | (carry ? kPsC : 0));
    } else if (step == 7) {
      // A negative remainder that would reach exactly zero is refused in step 6, so it is settled
      // here. For -4 by 2, 32 steps leave MDL 1 and MDH -2; the sum is 0, so MDH is cleared and Z
      // set.
      uint32_t carry;
      const uint32_t t = DivisionSum(mdh, s, d1, carry);
      if (t == 0) mdh = 0;
      Flags(c, kPsZ | kPsC, (t == 0 ? kPsZ : 0) | (carry ? kPsC : 0));
    }
  } else if (step == 6) {
    // Uses the Z left by step 7, so nothing may change the flag in between. In the example of -4
    // by 2 this takes MDL from 1 to 2, and the negation below then makes it -2.
    if (ps & kPsZ) ++mdl;
  } else {
    if (d1) mdl = 0 - mdl;
  }
}

template <const OpcodeMapRow& Row>
void ExecAlu(Core& c, uint16_t w) {
  constexpr bool zero = Row.attr & 2;
  uint32_t s = 0;
  if constexpr (Row.m0 != kModeNone) s = Get<Row.m0, Row.s0, zero, kClassAlu>(c, w);
  if constexpr (Row.op == 4) {
    Division(c, w, s);
  } else {
    Destination<Row.m1, Row.s1, zero> dst;
    uint32_t d = dst.Read(c, w);
    uint32_t carryIn = (Row.attr & 4) ? (c.reg[kRegPs] & kPsC) : 0;
    constexpr bool setFlags = Row.attr & 1;
    if constexpr (Row.op == 0 && !(Row.attr & 4)) {
      uint32_t r;
      const bool carry = __builtin_add_overflow(d, s, &r);
      if constexpr (setFlags) {
        int32_t signedSum;
        // Overflow and carry are separate: 0x7FFFFFFF + 1 gives 0x80000000 with N and V set but no
        // carry.
        const bool v = __builtin_add_overflow(int32_t(d), int32_t(s), &signedSum);
        Flags(c, 0xF, NZ(r, 2) | (uint32_t(v) << 1) | uint32_t(carry));
      }
      dst.Write(c, w, r);
    } else if constexpr (Row.op == 0) {
      // The wide sum catches a carry from either addition: 0xFFFFFFFF + 0 with a carry in gives
      // bit 32 set and a result of 0.
      uint64_t full = uint64_t(d) + s + carryIn;
      uint32_t r = uint32_t(full);
      if constexpr (setFlags) {
        // V: both operands of one sign, the sum of the other.
        const uint32_t v = ((~(d ^ s) & (r ^ d)) >> 31) << 1;
        Flags(c, 0xF, NZ(r, 2) | v | uint32_t(full >> 32));
      }
      dst.Write(c, w, r);
    } else if constexpr ((Row.op == 1 || Row.op == 2) && !(Row.attr & 4)) {
      uint32_t r;
      const bool borrow = __builtin_sub_overflow(d, s, &r);
      // Op 2 compares: it sets the flags whatever the attribute says and never stores the
      // difference.
      if constexpr (Row.op == 2 || setFlags) {
        int32_t signedDifference;
        const bool v = __builtin_sub_overflow(int32_t(d), int32_t(s), &signedDifference);
        Flags(c, 0xF, NZ(r, 2) | (uint32_t(v) << 1) | uint32_t(borrow));
      }
      if constexpr (Row.op == 1) dst.Write(c, w, r);
    } else if constexpr (Row.op == 1 || Row.op == 2) {
      uint32_t r = d - s - carryIn;
      if constexpr (Row.op == 2 || setFlags) {
        // V: operands of different signs, the result of the subtrahend's.
        const uint32_t v = (((d ^ s) & ~(r ^ s)) >> 31) << 1;
        // Widened so that s plus the carry cannot wrap: with s 0xFFFFFFFF and a carry in, 5 is
        // still below the sum and borrows.
        const uint32_t borrow = uint64_t(d) < uint64_t(s) + carryIn ? kPsC : 0;
        Flags(c, 0xF, NZ(r, 2) | v | borrow);
      }
      if constexpr (Row.op == 1) dst.Write(c, w, r);
    } else if constexpr (Row.op == 3) {
      if constexpr (Row.s0 == kSizeHalf) {
        // The halves were extended by Get and Read, so 32 bits hold the product; MDH and V keep
        // their old values.
        uint32_t p = s * d;
        c.reg[kRegMdl] = p;
        Flags(c, kPsN | kPsZ, NZ(p, 2));
      } else if constexpr (zero) {
        uint64_t p = uint64_t(d) * s;
        c.reg[kRegMdh] = uint32_t(p >> 32);
        c.reg[kRegMdl] = uint32_t(p);
        Flags(c, kPsN | kPsZ | kPsV, NZ(uint32_t(p), 2) | ((p >> 32) ? kPsV : 0));
      } else {
        int64_t p = int64_t(int32_t(d)) * int32_t(s);
        c.reg[kRegMdh] = uint32_t(uint64_t(p) >> 32);
        c.reg[kRegMdl] = uint32_t(p);
        // The product of the magnitudes is taken unsigned, so that its size can be judged apart
        // from the sign. Negating in 64 bits keeps 0x80000000 exact.
        uint64_t mag = uint64_t(d >> 31 ? 0 - uint64_t(int64_t(int32_t(d))) : d) *
                       uint64_t(s >> 31 ? 0 - uint64_t(int64_t(int32_t(s))) : s);
        uint32_t lo = uint32_t(mag);
        bool sameSign = !((d ^ s) >> 31);
        // V means the product does not fit a signed word. A magnitude of 0x80000000 fits only as a
        // negative: -65536 * 32768 leaves V clear, 65536 * 32768 sets it.
        bool v = (mag >> 32) || lo > 0x80000000u || (lo == 0x80000000u && sameSign);
        Flags(c, kPsN | kPsZ | kPsV, NZ(uint32_t(p), 2) | (v ? kPsV : 0));
      }
    } else if constexpr (Row.op >= 5 && Row.op <= 7) {
      uint32_t r = Row.op == 5 ? (d & s) : Row.op == 6 ? (d | s) : (d ^ s);
      if constexpr (setFlags) Flags(c, kPsN | kPsZ, NZ(r, Row.s1));
      dst.Write(c, w, r);
    } else if constexpr (Row.op >= 8 && Row.op <= 10) {
      uint32_t n = s & 31, r, carry;
      if constexpr (Row.op == 8) {
        r = d << n;
        // The carry is the last bit shifted out: 0x80000001 by 1 gives 2 with carry 1. A count of
        // 0 is set apart because a shift by 32 is undefined in C++.
        carry = n ? (d >> (32 - n)) & 1 : 0;
      } else if constexpr (Row.op == 9) {
        r = d >> n;
        carry = n ? (d >> (n - 1)) & 1 : 0;
      } else {
        r = uint32_t(int32_t(d) >> n);
        carry = n ? (d >> (n - 1)) & 1 : 0;
      }
      Flags(c, kPsN | kPsZ | kPsC, NZ(r, 2) | (carry ? kPsC : 0));
      dst.Write(c, w, r);
    }
  }
  // After a failed operand access the PC stays on this instruction. For rows that cannot fail the
  // test drops out at compile time.
  if (!RowCanFault<Row>() || !c.accessError) AdvanceRow<Row>(c);
}

template <const OpcodeMapRow& Row>
void ExecMove(Core& c, uint16_t w) {
  uint32_t v = Get<Row.m0, Row.s0, bool(Row.attr & 2), kClassMove>(c, w);
  Put<Row.m1, Row.s1>(c, w, v);
  AdvanceRow<Row>(c);
}

// The branch conditions: bit ccr & 15 (N Z V C) of row n says whether
// condition n holds.
constexpr bool ConditionHolds(uint32_t ccr, unsigned n) {
  const bool C = ccr & kPsC, V = ccr & kPsV, Z = ccr & kPsZ, N = ccr & kPsN;
  switch (n) {
    case 0: return true;
    case 1: return false;
    case 2: return Z;
    case 3: return !Z;
    case 4: return C;
    case 5: return !C;
    case 6: return N;
    case 7: return !N;
    case 8: return V;
    case 9: return !V;
    case 10: return N != V;
    case 11: return N == V;
    case 12: return (N != V) || Z;
    case 13: return !((N != V) || Z);
    case 14: return C || Z;
    default: return !(C || Z);
  }
}

constexpr std::array<uint16_t, 16> MakeConditionTable() {
  std::array<uint16_t, 16> t{};
  for (unsigned n = 0; n < 16; ++n)
    for (uint32_t ccr = 0; ccr < 16; ++ccr)
      if (ConditionHolds(ccr, n)) t[n] = uint16_t(t[n] | (1u << ccr));
  // Condition 2, for one, holds wherever Z (bit 2) is set, that is for flag values 4 to 7 and 12
  // to 15, giving 0xF0F0.
  return t;
}

constexpr std::array<uint16_t, 16> kConditions = MakeConditionTable();

inline bool Condition(uint32_t ccr, unsigned n) { return (kConditions[n & 15] >> (ccr & 15)) & 1; }

template <const OpcodeMapRow& Row>
void ExecBranch(Core& c, uint16_t w) {
  constexpr bool delayed = Row.attr & kAttrDelayed;
  uint32_t v = Get<Row.m0, Row.s0, false, kClassBranch>(c, w);
  uint32_t p = c.reg[kRegPc] & 0xFFFFFFFE;
  uint32_t target;
  if constexpr (Row.attr & kAttrCall) {
    // A delayed call returns past its slot: from 0x1000 to 0x1004, otherwise to 0x1002. RP is
    // written only after the operand was read, so a target taken from RP is still the old one.
    uint32_t r = p + (delayed ? 4 : 2);
    RecordReturn(c, r);
    c.reg[kRegRp] = r & 0xFFFFFFFE;
  }
  if constexpr (Row.attr & kAttrAbsolute) {
    target = v;
  } else if constexpr (Row.attr & kAttrCall) {
    target = p + v + 2;
  } else {
    if (Condition(c.reg[kRegPs], (w >> 8) & 0xF)) {
      target = p + v + 2;
    } else {
      // A delayed branch not taken still has its slot executed: its target is simply the address
      // after the slot. Without a slot, not branching costs one cycle less than the table's
      // figure.
      target = p + 2 + (delayed ? 2 : 0);
      if constexpr (!delayed) --c.curCycles;
    }
  }
  target &= 0xFFFFFFFE;
  if constexpr (delayed) {
    // Must come before the two lines below: with inDelaySlot already set, Advance would jump to
    // the target at once and skip the slot.
    Advance(c);
    c.delayedTarget = target;
    c.inDelaySlot = 1;
  } else {
    c.reg[kRegPc] = target;
  }
}

template <const OpcodeMapRow& Row>
void ExecMisc(Core& c, uint16_t w) {
  constexpr bool zero = Row.attr & 2;
  constexpr int op = Row.op;
  unsigned a = (w >> 4) & 0xF, b = w & 0xF;
  if constexpr (op <= 3) {
    uint32_t m = a;
    uint32_t x = Get<Row.m1, Row.s1, zero, kClassMisc>(c, w);
    // Bit 8 of the opcode picks the upper or lower half of the operand byte, and the four-bit mask
    // applies to that half only.
    bool high = w & 0x100;
    if constexpr (op == 3) {
      uint32_t t = high ? (m & (x >> 4)) : (m & x);
      uint32_t n = high ? ((t & 8) ? kPsN : 0) : 0;
      Flags(c, kPsN | kPsZ, n | (t == 0 ? kPsZ : 0));
    } else {
      uint32_t r;
      // The other half is filled with ones so that AND keeps it: mask 5 on the upper half becomes
      // 0x5F.
      if constexpr (op == 0) r = high ? x & ((m << 4) | 0x0F) : x & (m | 0xF0);
      else if constexpr (op == 1) r = high ? x | (m << 4) : x | m;
      else r = high ? x ^ (m << 4) : x ^ m;
      Put<Row.m1, Row.s1>(c, w, r);
    }
  } else if constexpr (op == 5) {
    unsigned base = (w & 0x100) ? 8 : 0;
    // Loads in rising register order with a local pointer. A failed read returns before the
    // pointer is stored, so SP and PC stay, though registers loaded so far keep their new values.
    // A loaded R15 replaces the pointer outright.
    uint32_t sp = c.Sp();
    for (unsigned i = 0; i < 8; ++i) {
      if (!(w & (1u << i))) continue;
      uint32_t v = 0;
      uint32_t e = c.Read(sp, 2, v);
      if (e) {
        c.NoteAccessError(e);
        return;
      }
      if (base + i == 15) {
        sp = v;
      } else {
        c.reg[base + i] = v;
        sp += 4;
      }
    }
    c.Sp() = sp;
  } else if constexpr (op == 6) {
    unsigned base = (w & 0x100) ? 8 : 0;
    uint32_t sp = c.Sp(), r15 = sp;
    for (unsigned i = 0; i < 8; ++i) {
      if (!(w & (1u << i))) continue;
      // The list is reversed against the load: bit 0 means the highest register. It is stored
      // first, at the highest address, so the load finds the registers in rising order. R15 is
      // stored with the value from before the first push.
      unsigned r = base + 7 - i;
      sp -= 4;
      uint32_t e = c.Write(sp, 2, r == 15 ? r15 : c.reg[r]);
      if (e) {
        c.NoteAccessError(e);
        return;
      }
    }
    c.Sp() = sp;
  } else if constexpr (op == 7) {
    uint32_t n = Get<Row.m0, Row.s0, zero, kClassMisc>(c, w);
    uint32_t sp = c.Sp();
    // R14 and SP change only once the save succeeds. With SP 0x1000 and n 16, the old R14 goes to
    // 0xFFC, R14 becomes 0xFFC and SP 0xFF0.
    uint32_t e = c.Write(sp - 4, 2, c.reg[14]);
    if (e) {
      c.NoteAccessError(e);
      return;
    }
    c.reg[14] = sp - 4;
    c.Sp() = sp - n;
  } else if constexpr (op == 8) {
    uint32_t old = c.reg[14];
    // Undoes op 7: R14 at 0xFFC puts SP back to 0x1000, and the saved R14 is then read from 0xFFC.
    c.Sp() = old + 4;
    uint32_t v = 0;
    uint32_t e = c.Read(old, 2, v);
    c.NoteAccessError(e);
    c.reg[14] = e ? 0 : v;
  } else if constexpr (op == 9) {
    uint32_t v = Get<Row.m0, Row.s0, zero, kClassMisc>(c, w);
    c.NoteAccessError(c.Write(0, 2, v));
  } else if constexpr (op == 10) {
    uint32_t v = 0;
    c.NoteAccessError(c.Read(0, 2, v));
    Put<Row.m1, Row.s1>(c, w, v);
  } else if constexpr (op == 11) {
    // Address and outgoing byte are both taken before R(b) is overwritten, so the exchange also
    // works when both fields name one register.
    uint32_t at = c.R(a);
    uint32_t x = 0;
    c.NoteAccessError(c.Read(at, 0, x));
    uint32_t y = c.R(b);
    c.NoteAccessError(c.Write(at, 0, y & 0xFF));
    c.R(b) = x & 0xFF;
  } else if constexpr (op == 12) {
    uint32_t x = c.R(b);
    unsigned k = w >> 4;
    // Inverting turns a search for the first 0 into one for the first 1; 0x97E does so only for
    // negative values, to find the first bit unlike the sign: 0xFFFF0000 becomes 0x0000FFFF.
    if (k == 0x97C) x = ~x;
    else if (k == 0x97E && int32_t(x) < 0) x = ~x;
    c.R(b) = LeadingZeros(x);
  }
  (void)b;
  // These ops reach memory in their own code, which the row's operand modes do not show, so they
  // are added to the test by number.
  constexpr bool faults = RowCanFault<Row>() || !(op <= 3 || op == 12);
  if (!faults || !c.accessError) AdvanceRow<Row>(c);
}

template <const OpcodeMapRow& Row>
void ExecRow(Core& c, uint16_t w) {
  if constexpr (Row.cls == kClassAlu) ExecAlu<Row>(c, w);
  else if constexpr (Row.cls == kClassMove) ExecMove<Row>(c, w);
  else if constexpr (Row.cls == kClassBranch) ExecBranch<Row>(c, w);
  else if constexpr (Row.cls == kClassMisc) ExecMisc<Row>(c, w);
}

void ExecUndefined(Core& c, uint16_t) {
  // The exception is requested with the PC still on the undefined word.
  if (!c.inDelaySlot && c.Ilm() >= 15) c.exceptionBits |= Core::kExcUndefined;
  else c.reg[kRegPc] = ((c.reg[kRegPc] & 0xFFFFFFFE) + 2) & 0xFFFFFFFE;
}

template <size_t... I>
constexpr std::array<Core::Executor, sizeof...(I)> MakeExecutors(std::index_sequence<I...>) {
  // Executor i belongs to map row i, so the row number found by the decoder serves directly as the
  // index.
  return {&ExecRow<opmap_detail::kRows[I]>...};
}

constexpr auto kExecutors = MakeExecutors(std::make_index_sequence<kOpcodeMapRows>());

struct DispatchTables {
  Core::OpInfo ops[2][65536];
  DispatchTables() {
    for (int s = 0; s < 2; ++s) {
      for (uint32_t w = 0; w < 65536; ++w) {
        DecodedInstruction d{};
        // Only the first word is filled in, so the class, cycles and row taken from the decoder
        // must not depend on the halfwords after it.
        d.words[0] = uint16_t(w);
        DecodeInstruction(s, d);
        Core::OpInfo& o = ops[s][w];
        o.cls = d.cls;
        o.cycles = d.cycles;
        o.exec = d.cls == kClassUndefined ? &ExecUndefined : kExecutors[d.row];
      }
    }
  }
};

const DispatchTables& Dispatch() {
  // Built at the first call and never freed, so the pointers into it that each Core keeps stay
  // good until the program ends.
  static const DispatchTables* t = new DispatchTables;
  return *t;
}

}  // namespace

void Core::SelectSet(int set) {
  set_ = set ? kSetB : kSetA;
  ops_ = Dispatch().ops[set_];
}

uint32_t Core::Extension(int n) {
  uint16_t hw = 0;
  // Halfword n lies 2 * n bytes past the opcode: n = 1 is at PC + 2. A failed fetch is noted and
  // the halfword is still returned, so callers must look at accessError.
  uint32_t e = Fetch(((reg[kRegPc] & 0xFFFFFFFE) + 2 * uint32_t(n)), hw);
  NoteAccessError(e);
  prefetch[n] = hw;
  return hw;
}

// The host's interrupts from the first one reported (n) until it reports
// none, then the delayed interrupt.
uint32_t Core::EnterInterrupts(int n, uint32_t cost) {
  // The first entry costs what the caller gives, or EntryCost() for 0, and each further one costs
  // 6. Vectors start at 16, so interrupt 3 uses 19. The host's pendingInterrupt is called without
  // a test and must be set.
  do {
    pendingInterrupt = n;
    const uint8_t b = IcrByte(n);
    if (host.acknowledgeInterrupt) host.acknowledgeInterrupt(n);
    if (uint32_t e = ExceptionEntry(uint32_t(n) + 16, b, cost ? cost : EntryCost())) return e;
    cost = 6;
  } while ((n = host.pendingInterrupt()) != -1);
  return ProcessDelayedInterrupt(cost);
}

// The DIR byte read through the byte read path, then as above.
uint32_t Core::DelayedInterruptRead(uint32_t cost) {
  uint32_t v = 0;
  if (uint32_t e = Read(dirAddress, 0, v)) return e;
  dirLatch = v & 1;
  if ((reg[kRegPs] & kPsI) && dirLatch) return DelayedInterrupt(cost);
  return 0;
}

// The delayed interrupt requested with I set: entered when the ICR byte's
// level is below the ILM.
uint32_t Core::DelayedInterrupt(uint32_t cost) {
  uint32_t b = 0;
  if (uint32_t e = Read(icrStart + uint32_t(dirNumber), 0, b)) return e;
  // A lower number is more urgent: level 20 is entered at ILM 31 but not at ILM 20. The latch is
  // cleared once entry has been tried, even if it failed; a masked request keeps it.
  if (Ilm() > (b & 31)) {
    const uint32_t e = ExceptionEntry(uint32_t(dirNumber + 16), int(b), cost ? cost : EntryCost());
    dirLatch = 0;
    if (e) return e;
  }
  return 0;
}

// The next fetch outside the code window of the last one: through the page
// of the address, whose code window then becomes the one for the fetches
// that follow, or the slow path.
uint32_t Core::FetchOutsideWindow(uint32_t npc) {
  const FastPage& f = fast_[npc >> 16];
  // One unsigned test covers both ends: offsets below the window wrap to large values, and room -
  // 1 leaves space for the second byte. A window of 0x100 bytes from 0 has room 0xFF, so 0xFE is
  // the last offset allowed.
  if (const uint32_t o = npc & 0xFFFF; o - f.code.low <= f.code.room - 1) {
    prefetch[0] = LoadBig16(f.base + o);
    codeStart_ = (npc & 0xFFFF0000) + f.code.low;
    codeLast_ = f.code.room - 1;
    codeBase_ = f.base + f.code.low;
    return 0;
  }
  return FetchSlow(npc, prefetch[0]);
}

uint32_t Core::ExecOne() { return ExecOneInline(); }

// ExecOne after a stop, in standby or with T set.
uint32_t Core::ExecOneOther() {
  // A stop is lasting: while stopCode is set nothing executes and the same code is returned.
  if (stopCode == 0) {
    if (standby) {
      stopCode = StepStandby();
    } else {
      uint16_t w = prefetch[0];
      const uint32_t e = StepInstruction<false, true>(w);
      // kStepAttention asks the caller to look at the state again; it is not a stop, so it is
      // reported as 0.
      stopCode = e == kStepAttention ? 0 : e;
    }
  }
  running = 0;
  return stopCode;
}

// After a first step as ExecOne, the steps of a plain go: the run mode, the
// trace state and the host's call-backs stay as they are while no step
// reports, so the loop tests for them once.
uint64_t Core::Run(uint64_t count) {
  if (count == 0) return 0;
  ExecOne();
  uint64_t done = 1;
  // Any of these needs handling between steps, so the run ends after one step and the caller
  // decides how to go on.
  if ((stopCode | stepTrap | runMode | standby | abortRequest) != 0) return done;
  uint16_t w = prefetch[0];
  // With no tracing and none of these call-backs, the step variant compiled without them can be
  // used for the whole loop.
  const bool quiet = trace.state != Trace::kTracing && !host.advanceTime && !host.afterInstruction &&
                     !host.pendingInterrupt && !host.delayedInterruptVeto;
  if (quiet) {
    while (done < count) {
      ++done;
      if (const uint32_t e = StepInstruction<true, true>(w)) {
        if (e != kStepAttention) stopCode = e;
        break;
      }
      // The slow access paths set this when the host's port call-back asks for it, without a step
      // result, so it is tested after each step. The step that ended the run is included in the
      // count returned.
      if (__builtin_expect(abortRequest != 0, 0)) break;
    }
  } else {
    while (done < count) {
      ++done;
      if (const uint32_t e = StepInstruction<false, true>(w)) {
        if (e != kStepAttention) stopCode = e;
        break;
      }
      if (abortRequest) break;
    }
  }
  return done;
}

}  // namespace kz::iss
