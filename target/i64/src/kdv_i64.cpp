// The KDV_I64 library. Every operation works on the two words as one 64-bit
// number (with 128-bit intermediates where the exact result decides the
// status), which gives the same values and statuses as the word-by-word
// accumulator and shift-and-subtract forms, at the speed of the host's own
// arithmetic.
// The called forms of every operation, I64Mul too (the header inlines it).
#define KDV_I64_CALLED_FORMS
#include "kdv_i64.h"

#include <cstring>

namespace {

using u64 = uint64_t;
using i64 = int64_t;
using i128 = __int128;
using u128 = unsigned __int128;

// Read as signed this pattern is -2^63, the one value whose negation and whose quotient by -1 do
// not fit in 64 bits. I64Neg and I64DivModSigned both test for it.
constexpr u64 kTopBit = u64{1} << 63;

// A value travels in two registers, {status, low} and {high}. Assembling the
// number and the result register by register keeps the compiler from going
// through the stack with a load that spans two smaller stores (a
// store-forwarding stall that costs more than the arithmetic).
inline u64 bits(I64Value v) {
  u64 low = v.low, high = v.high;
#if defined(__GNUC__)
  // The empty asm emits no instruction but makes the compiler treat low as changed here, so it
  // cannot merge the two word reads into one 64-bit load.
  asm("" : "+r"(low));
#endif
  return high << 32 | low;
}
inline I64Value make(u64 v, uint32_t status = I64_STATUS_OK) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // The first element covers status and low, the second high. v << 32 pushes the high word out, so
  // v = 0x100000002 with status 2 gives 0x0000000200000002 and 1. This relies on the field order
  // of I64Value and on little-endian storage.
  const u64 words[2] = {u64{status} | v << 32, v >> 32};
  I64Value r;
  // Copies 12 of the 16 bytes; the upper half of words[1] is zero and has no field to go to.
  std::memcpy(&r, words, sizeof r);
  return r;
#else
  return I64Value{status, static_cast<uint32_t>(v), static_cast<uint32_t>(v >> 32)};
#endif
}
inline i64 sbits(I64Value v) { return static_cast<i64>(bits(v)); }
inline bool fits_signed(i128 v) { return v >= INT64_MIN && v <= INT64_MAX; }
// The range is checked on the 128-bit result before the cast cuts it to its value modulo 2^64. An
// exact 2^63 therefore comes out as the bits of -2^63 with status 2.
inline I64Value from_exact_signed(i128 v) {
  return make(static_cast<u64>(v), fits_signed(v) ? I64_STATUS_OK : I64_STATUS_OUT_OF_RANGE);
}

}  // namespace

extern "C" {

I64Value I64Or(I64Value a, I64Value b) { return I64Value{0, a.low | b.low, a.high | b.high}; }
I64Value I64Xor(I64Value a, I64Value b) { return I64Value{0, a.low ^ b.low, a.high ^ b.high}; }
I64Value I64And(I64Value a, I64Value b) { return I64Value{0, a.low & b.low, a.high & b.high}; }
I64Value I64Not(I64Value a) { return I64Value{0, ~a.low, ~a.high}; }
I64Value I64AndU32(I64Value a, uint32_t m) { return I64Value{0, a.low & m, 0}; }
I64Value I64OrU32(I64Value a, uint32_t m) { return I64Value{0, a.low | m, a.high}; }
I64Value I64XorU32(I64Value a, uint32_t m) { return I64Value{0, a.low ^ m, a.high}; }
I64Value I64FromU32(uint32_t n) { return I64Value{0, n, 0}; }
// Sign extension by hand: -2 becomes low 0xFFFFFFFE and high 0xFFFFFFFF.
I64Value I64FromI32(int32_t n) {
  return I64Value{0, static_cast<uint32_t>(n), n < 0 ? 0xFFFFFFFFu : 0u};
}
I64Value I64Make(uint32_t high, uint32_t low) { return I64Value{0, low, high}; }
I64Value I64SetLow(I64Value a, uint32_t n) { return I64Value{a.status, n, a.high}; }
I64Value I64SetHigh(I64Value a, uint32_t n) { return I64Value{a.status, a.low, n}; }
uint32_t I64Low(I64Value a) { return a.low; }
uint32_t I64High(I64Value a) { return a.high; }
uint32_t I64Status(I64Value a) { return a.status; }

// The subtraction is unsigned, so it wraps instead of overflowing. 2^63 maps to itself and gets
// status 2; zero stays zero with status 0.
I64Value I64Neg(I64Value a) {
  const u64 v = bits(a);
  return make(0 - v, v == kTopBit ? I64_STATUS_OUT_OF_RANGE : I64_STATUS_OK);
}

const char* I64Banner(void) {
  return "KDV_I64 library Z01U02, 64-bit integers with status for the kzsuite debugger "
         "and target back-ends";
}

// Shifts. The count is widened before it is negated, so that the most
// negative count still shifts by a large amount.
static I64Value shift_left(I64Value a, i64 n);
// The two helpers hand negative counts to each other. The negated count is positive, so this
// happens at most once per shift.
static I64Value shift_right(I64Value a, i64 n) {
  if (n < 0) return shift_left(a, -n);
  // Shifting a 64-bit number by 64 or more is undefined in C++, so these counts return zero
  // directly, still with the status of a.
  if (n >= 64) return I64Value{a.status, 0, 0};
  return make(bits(a) >> n, a.status);
}
static I64Value shift_left(I64Value a, i64 n) {
  if (n < 0) return shift_right(a, -n);
  if (n >= 64) return I64Value{a.status, 0, 0};
  return make(bits(a) << n, a.status);
}
I64Value I64ShiftLeft(I64Value a, int32_t n) { return shift_left(a, n); }
I64Value I64ShiftRight(I64Value a, int32_t n) { return shift_right(a, n); }
I64Value I64ShiftRightArith(I64Value a, int32_t n) {
  // Widening comes first because negating INT32_MIN as a 32-bit number would overflow.
  if (n < 0) return shift_left(a, -static_cast<i64>(n));
  const i64 v = sbits(a);
  // Larger counts are clamped to 63, which already leaves nothing but copies of the sign bit:
  // -2^63 shifted by 64 gives -1, and 2^62 gives 0.
  return make(static_cast<u64>(v >> (n >= 64 ? 63 : n)), a.status);
}

// Addition and subtraction.
I64Value I64Add(I64Value a, I64Value b) {
  // An unsigned sum that wraps is smaller than either operand, so r < x detects the carry: 2^64 -
  // 1 plus 1 gives 0 and status 2.
  const u64 x = bits(a), r = x + bits(b);
  return make(r, r < x ? I64_STATUS_OUT_OF_RANGE : I64_STATUS_OK);
}
I64Value I64AddU32(I64Value a, uint32_t b) { return I64Add(a, I64FromU32(b)); }
I64Value I64U32Add(uint32_t a, I64Value b) { return I64Add(I64FromU32(a), b); }
I64Value I64AddSigned(I64Value a, I64Value b) {
  // Casting one operand makes the whole sum 128 bits wide, so it is exact before the range check.
  return from_exact_signed(static_cast<i128>(sbits(a)) + sbits(b));
}
I64Value I64AddI32(I64Value a, int32_t b) { return I64AddSigned(a, I64FromI32(b)); }
I64Value I64I32Add(int32_t a, I64Value b) { return I64AddSigned(I64FromI32(a), b); }

I64Value I64Sub(I64Value a, I64Value b) {
  const u64 x = bits(a), y = bits(b);
  // The difference wraps on a borrow: 0 - 1 gives 2^64 - 1 with status 2.
  return make(x - y, x < y ? I64_STATUS_OUT_OF_RANGE : I64_STATUS_OK);
}
I64Value I64SubU32(I64Value a, uint32_t b) { return I64Sub(a, I64FromU32(b)); }
I64Value I64U32Sub(uint32_t a, I64Value b) { return I64Sub(I64FromU32(a), b); }
I64Value I64SubSigned(I64Value a, I64Value b) {
  return from_exact_signed(static_cast<i128>(sbits(a)) - sbits(b));
}
I64Value I64SubI32(I64Value a, int32_t b) { return I64SubSigned(a, I64FromI32(b)); }
I64Value I64I32Sub(int32_t a, I64Value b) { return I64SubSigned(I64FromI32(a), b); }

// Multiplication.
I64Value I64Mul(I64Value a, I64Value b) {
  // The cast must come before the multiplication, or the high half would be lost. 2^32 times 2^32
  // leaves a low half of 0 and a high half of 1, hence status 2.
  const u128 p = static_cast<u128>(bits(a)) * bits(b);
  return make(static_cast<u64>(p), (p >> 64) != 0 ? I64_STATUS_OUT_OF_RANGE : I64_STATUS_OK);
}
I64Value I64MulU32(I64Value a, uint32_t b) { return I64Mul(a, I64FromU32(b)); }
I64Value I64U32Mul(uint32_t a, I64Value b) { return I64Mul(I64FromU32(a), b); }
I64Value I64MulSigned(I64Value a, I64Value b) {
  // The largest magnitude is 2^126, from -2^63 squared, so the 128-bit product cannot overflow.
  return from_exact_signed(static_cast<i128>(sbits(a)) * sbits(b));
}
I64Value I64MulI32(I64Value a, int32_t b) { return I64MulSigned(a, I64FromI32(b)); }
I64Value I64I32Mul(int32_t a, I64Value b) { return I64MulSigned(I64FromI32(a), b); }

// Division.
int32_t I64DivMod(I64Value a, I64Value b, I64Value* quotient, I64Value* remainder) {
  // The operands are copies, so quotient and remainder may point at the caller's own a or b.
  const u64 x = bits(a), y = bits(b);
  if (y == 0) {
    *quotient = *remainder = I64Value{I64_STATUS_DIVIDE_BY_ZERO, 0, 0};
    return I64_STATUS_DIVIDE_BY_ZERO;
  }
  *quotient = make(x / y);
  *remainder = make(x % y);
  return I64_STATUS_OK;
}

int32_t I64DivModSigned(I64Value a, I64Value b, I64Value* quotient, I64Value* remainder) {
  const u64 x = bits(a), y = bits(b);
  if (y == 0) {
    *quotient = *remainder = I64Value{I64_STATUS_DIVIDE_BY_ZERO, 0, 0};
    return I64_STATUS_DIVIDE_BY_ZERO;
  }
  // This case must be taken out before the signed division below, which would overflow in C++.
  if (x == kTopBit && y == ~u64{0}) {  // -2^63 / -1: the quotient 2^63 does not fit
    *quotient = make(kTopBit, I64_STATUS_OUT_OF_RANGE);
    *remainder = make(0);
    return I64_STATUS_OUT_OF_RANGE;
  }
  // C++ division truncates toward zero and the remainder follows the dividend: -7 / 2 gives -3 and
  // -1.
  const i64 sx = static_cast<i64>(x), sy = static_cast<i64>(y);
  *quotient = make(static_cast<u64>(sx / sy));
  *remainder = make(static_cast<u64>(sx % sy));
  return I64_STATUS_OK;
}

// I64DivMod writes q on each of its paths, a zero divisor included, so q is set when it is
// returned. The remainder is dropped.
I64Value I64Div(I64Value a, I64Value b) {
  I64Value q, r;
  I64DivMod(a, b, &q, &r);
  return q;
}
I64Value I64DivU32(I64Value a, uint32_t b) { return I64Div(a, I64FromU32(b)); }
I64Value I64U32Div(uint32_t a, I64Value b) { return I64Div(I64FromU32(a), b); }
I64Value I64DivSigned(I64Value a, I64Value b) {
  I64Value q, r;
  I64DivModSigned(a, b, &q, &r);
  return q;
}
I64Value I64DivI32(I64Value a, int32_t b) { return I64DivSigned(a, I64FromI32(b)); }
I64Value I64I32Div(int32_t a, I64Value b) { return I64DivSigned(I64FromI32(a), b); }

// Operations on two 32-bit numbers.
I64Value I64AddU32Pair(uint32_t a, uint32_t b) { return make(u64{a} + b); }
I64Value I64SubU32Pair(uint32_t a, uint32_t b) {
  // Both operands count as 64-bit signed numbers here, so a negative difference fills the high
  // word with ones: 1 - 2 gives 2^64 - 1 and status 2.
  return make(static_cast<u64>(static_cast<i64>(a) - b), a < b ? I64_STATUS_OUT_OF_RANGE : I64_STATUS_OK);
}
I64Value I64MulU32Pair(uint32_t a, uint32_t b) { return make(u64{a} * b); }
I64Value I64AddI32Pair(int32_t a, int32_t b) {
  // The 64-bit sum of two 32-bit numbers is always exact. Status 2 marks a negative sum, not an
  // overflow: -1 + 2 gives 1 with status 0, -1 + 0 gives status 2.
  const i64 s = static_cast<i64>(a) + b;
  return make(static_cast<u64>(s), s < 0 ? I64_STATUS_OUT_OF_RANGE : I64_STATUS_OK);
}
I64Value I64SubI32Pair(int32_t a, int32_t b) {
  const i64 s = static_cast<i64>(a) - b;
  return make(static_cast<u64>(s), s < 0 ? I64_STATUS_OUT_OF_RANGE : I64_STATUS_OK);
}
// The magnitude is at most 2^62. Unlike the signed sum and difference, a negative product keeps
// status 0.
I64Value I64MulI32Pair(int32_t a, int32_t b) { return make(static_cast<u64>(static_cast<i64>(a) * b)); }

// Comparison and tests.
int32_t I64Compare(I64Value a, I64Value b) {
  const u64 x = bits(a), y = bits(b);
  return x > y ? 1 : x < y ? -1 : 0;
}
int32_t I64CompareSigned(I64Value a, I64Value b) {
  const i64 x = sbits(a), y = sbits(b);
  return x > y ? 1 : x < y ? -1 : 0;
}
int32_t I64CompareU32(I64Value a, uint32_t n) { return I64Compare(a, I64FromU32(n)); }
int32_t I64CompareI32(I64Value a, int32_t n) { return I64CompareSigned(a, I64FromI32(n)); }
int32_t I64IsZero(I64Value a) { return a.low == 0 && a.high == 0; }
int32_t I64FitsU32(I64Value a) { return a.high == 0; }
// The number fits when the high word repeats bit 31 of the low word. Low word 0x80000000 fits
// under a high word of all ones (-2^31) but not under 0 (2^31).
int32_t I64FitsI32(I64Value a) {
  if (a.high == 0) return (a.low & 0x80000000u) == 0;
  if (a.high == 0xFFFFFFFFu) return (a.low & 0x80000000u) != 0;
  return 0;
}
int32_t I64HighestBit(I64Value a) {
  const u64 v = bits(a);
  // __builtin_clzll is undefined for 0, hence the separate test. The value 1 has 63 leading zeros
  // and gives bit 0.
  return v == 0 ? -1 : 63 - __builtin_clzll(v);
}

int32_t I64HighestBitFrom(I64Value v, int32_t start) {
  if (start < 0) return -1;
  u64 x = bits(v);
  // The mask keeps bits 0 to start, so start 3 gives 0xF. From 63 up no mask is needed, and
  // building one would shift by 64 or more.
  if (start < 63) x &= (u64{1} << (start + 1)) - 1;
  return x == 0 ? -1 : 63 - __builtin_clzll(x);
}

void I64SetBit(I64Value* v, int32_t n) {
  // A bit number outside 0 to 63 leaves the value as it is. Bit 40 lands in the high word as bit
  // 8; the status is not touched.
  if (n < 0 || n > 63) return;
  if (n < 32)
    v->low |= 1u << n;
  else
    v->high |= 1u << (n - 32);
}

void I64AddWithCarry(I64Value* acc, uint32_t* extension, I64Value b, uint32_t addend) {
  const u64 x = bits(*acc), r = x + bits(b);
  // The carry out of the 64-bit sum goes into the extension word, which itself wraps modulo 2^32.
  // Adding 2 to 2^64 - 1 leaves 1 and raises the extension by one.
  if (r < x) ++*extension;
  // Writing the words one by one leaves the accumulator's status alone.
  acc->low = static_cast<uint32_t>(r);
  acc->high = static_cast<uint32_t>(r >> 32);
  *extension += addend;
}

}  // extern "C"
