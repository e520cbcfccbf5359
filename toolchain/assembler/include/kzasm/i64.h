// The assembler's release of the 64-bit integer library: values of a status
// word and two 32-bit halves, the arithmetic, shift, logic and comparison
// operations on them, and the conversion of number texts in the assembler's
// notations (prefixes 0x/0b, B'/D'/H'/Q' forms, B/D/H/Q suffixes, octal).
#pragma once

#include <cstdint>
#include <string_view>

namespace kzasm {

// Status of a value: what the operation that made it found.
inline constexpr uint32_t kI64Ok = 0;
inline constexpr uint32_t kI64DivZero = 1;
inline constexpr uint32_t kI64Overflow = 2;  // overflow, borrow or too many digits
inline constexpr uint32_t kI64Invalid = 3;   // malformed number text

struct I64Value {
  uint32_t status = 0;
  uint32_t low = 0;
  uint32_t high = 0;
};

I64Value I64from_u32(uint32_t v);
I64Value I64from_s32(int32_t v);
// Helpers for callers and tests: the value as one 64-bit word, and back.
uint64_t I64bits(I64Value v);
I64Value I64from_bits(uint64_t bits, uint32_t status = kI64Ok);

inline uint32_t I64low(I64Value v) { return v.low; }
inline uint32_t I64high(I64Value v) { return v.high; }
inline uint32_t I64status(I64Value v) { return v.status; }

I64Value I64or(I64Value a, I64Value b);
I64Value I64xor(I64Value a, I64Value b);
I64Value I64and(I64Value a, I64Value b);
I64Value I64or_u32(I64Value a, uint32_t b);   // high word kept
I64Value I64xor_u32(I64Value a, uint32_t b);  // high word kept
I64Value I64and_u32(I64Value a, uint32_t b);  // high word 0
I64Value I64not(I64Value a);
I64Value I64neg(I64Value a);

// Shifts keep the operand's status; a negative count shifts the other way.
I64Value I64shl(I64Value a, int32_t count);
I64Value I64shr(I64Value a, int32_t count);  // logical
I64Value I64sar(I64Value a, int32_t count);  // arithmetic

I64Value I64add(I64Value a, I64Value b);  // unsigned: status 2 on carry out
I64Value I64add_u32(I64Value a, uint32_t b);
I64Value I64sub(I64Value a, I64Value b);  // unsigned: status 2 on borrow
I64Value I64sub_u32(I64Value a, uint32_t b);
I64Value I64add_signed(I64Value a, I64Value b);  // status 2 on signed overflow
I64Value I64add_s32(I64Value a, int32_t b);
I64Value I64mul(I64Value a, I64Value b);  // low 64 bits; status 2 when wider
I64Value I64mul_u32(I64Value a, uint32_t b);

// Unsigned quotient and remainder together; a zero divisor gives 0, 0 and
// status 1 on both.
void I64divmod(I64Value a, I64Value b, I64Value& quotient, I64Value& remainder);
I64Value I64div(I64Value a, I64Value b);
I64Value I64rem(I64Value a, I64Value b);
I64Value I64div_u32(I64Value a, uint32_t b);
I64Value I64rem_u32(I64Value a, uint32_t b);
// Signed: quotient truncated toward zero, remainder with the dividend's sign.
void I64sdivmod(I64Value a, I64Value b, I64Value& quotient, I64Value& remainder);
I64Value I64sdiv(I64Value a, I64Value b);
I64Value I64srem(I64Value a, I64Value b);
I64Value I64sdiv_s32(I64Value a, int32_t b);
I64Value I64srem_s32(I64Value a, int32_t b);

// 1, 0 or -1.
int I64cmp(I64Value a, I64Value b);
int I64cmp_u32(I64Value a, uint32_t b);
int I64scmp(I64Value a, I64Value b);
int I64scmp_s32(I64Value a, int32_t b);
int I64is_zero(I64Value a);
// Index 0-63 of the highest set bit; -1 for zero.
int I64highest_bit(I64Value a);

// Number text to value. A suffixed text longer than 127 characters is
// refused with status 3.
I64Value I64from_text(std::string_view text);

const char* I64version();

}  // namespace kzasm
