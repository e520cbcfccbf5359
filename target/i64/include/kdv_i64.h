/* The KDV_I64 library: a 64-bit integer that carries a status word beside its
 * number, used by every debugger back-end and the debugger engine for target
 * addresses, counters, 8-byte memory data and typed numbers.
 *
 * A value is {status, low, high}; the number is high * 2^32 + low, read as
 * unsigned or as two's complement by the operation. Status 0 is valid, 1 a
 * division by zero, 2 a result out of range. Operations take and return values
 * by value and never read the status of an operand, except the shifts,
 * I64SetLow and I64SetHigh, which pass the first operand's status on. The
 * functions are pure and re-entrant. */
#ifndef KDV_I64_H
#define KDV_I64_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct I64Value {
  uint32_t status;
  uint32_t low;
  uint32_t high;
} I64Value;

enum {
  I64_STATUS_OK = 0,
  I64_STATUS_DIVIDE_BY_ZERO = 1,
  I64_STATUS_OUT_OF_RANGE = 2
};

/* Bitwise operations, conversion and access (status 0 unless said). */
I64Value I64Or(I64Value a, I64Value b);
I64Value I64Xor(I64Value a, I64Value b);
I64Value I64And(I64Value a, I64Value b);
I64Value I64Not(I64Value a);
I64Value I64AndU32(I64Value a, uint32_t m); /* high word 0 */
I64Value I64OrU32(I64Value a, uint32_t m);  /* high word kept */
I64Value I64XorU32(I64Value a, uint32_t m); /* high word kept */
I64Value I64FromU32(uint32_t n);
I64Value I64FromI32(int32_t n);
I64Value I64Make(uint32_t high, uint32_t low);
I64Value I64SetLow(I64Value a, uint32_t n);  /* status of a kept */
I64Value I64SetHigh(I64Value a, uint32_t n); /* status of a kept */
uint32_t I64Low(I64Value a);
uint32_t I64High(I64Value a);
uint32_t I64Status(I64Value a);
I64Value I64Neg(I64Value a); /* status 2 only for -2^63, which stays */
const char* I64Banner(void);

/* Shifts: a negative count shifts the other way (the arithmetic right shift
 * then shifts left logically); the result keeps the status of a. */
I64Value I64ShiftLeft(I64Value a, int32_t n);
I64Value I64ShiftRight(I64Value a, int32_t n);
I64Value I64ShiftRightArith(I64Value a, int32_t n);

/* Arithmetic: the value is the exact result modulo 2^64. Unsigned forms give
 * status 2 on carry, borrow or a product of 2^64 or more; signed forms when
 * the exact result lies outside -2^63 .. 2^63 - 1. Division by zero gives
 * {1, 0, 0}; signed division truncates toward zero. The 32-bit operand of the
 * mixed forms is widened first (U32 forms zero-extended, I32 sign-extended). */
I64Value I64Add(I64Value a, I64Value b);
I64Value I64AddU32(I64Value a, uint32_t b);
I64Value I64U32Add(uint32_t a, I64Value b);
I64Value I64AddSigned(I64Value a, I64Value b);
I64Value I64AddI32(I64Value a, int32_t b);
I64Value I64I32Add(int32_t a, I64Value b);

I64Value I64Sub(I64Value a, I64Value b);
I64Value I64SubU32(I64Value a, uint32_t b);
I64Value I64U32Sub(uint32_t a, I64Value b);
I64Value I64SubSigned(I64Value a, I64Value b);
I64Value I64SubI32(I64Value a, int32_t b);
I64Value I64I32Sub(int32_t a, I64Value b);

I64Value I64Mul(I64Value a, I64Value b);
I64Value I64MulU32(I64Value a, uint32_t b);
I64Value I64U32Mul(uint32_t a, I64Value b);
I64Value I64MulSigned(I64Value a, I64Value b);
I64Value I64MulI32(I64Value a, int32_t b);
I64Value I64I32Mul(int32_t a, I64Value b);

I64Value I64Div(I64Value a, I64Value b);
I64Value I64DivU32(I64Value a, uint32_t b);
I64Value I64U32Div(uint32_t a, I64Value b);
I64Value I64DivSigned(I64Value a, I64Value b);
I64Value I64DivI32(I64Value a, int32_t b);
I64Value I64I32Div(int32_t a, I64Value b);

/* Quotient and remainder together; returns the quotient's status. The
 * remainder takes the quotient's status, except that status 2 (only
 * -2^63 / -1) gives the remainder status 0. The signed remainder has the
 * sign of the dividend. */
int32_t I64DivMod(I64Value a, I64Value b, I64Value* quotient, I64Value* remainder);
int32_t I64DivModSigned(I64Value a, I64Value b, I64Value* quotient, I64Value* remainder);

/* Operations on two 32-bit numbers with a 64-bit result. */
I64Value I64AddU32Pair(uint32_t a, uint32_t b);
I64Value I64SubU32Pair(uint32_t a, uint32_t b); /* status 2 when a < b */
I64Value I64MulU32Pair(uint32_t a, uint32_t b);
I64Value I64AddI32Pair(int32_t a, int32_t b);   /* status 2 when negative */
I64Value I64SubI32Pair(int32_t a, int32_t b);   /* status 2 when negative */
I64Value I64MulI32Pair(int32_t a, int32_t b);

/* Comparison and tests (1, 0 or -1; statuses ignored). */
int32_t I64Compare(I64Value a, I64Value b);
int32_t I64CompareSigned(I64Value a, I64Value b);
int32_t I64CompareU32(I64Value a, uint32_t n);
int32_t I64CompareI32(I64Value a, int32_t n);
int32_t I64IsZero(I64Value a);
int32_t I64FitsU32(I64Value a);
int32_t I64FitsI32(I64Value a);
int32_t I64HighestBit(I64Value a); /* 0-63, -1 for 0 */

/* Building blocks of the operations above. I64HighestBitFrom: the highest set
 * bit at or below start (0-63), -1 when there is none. I64SetBit sets bit n
 * (0-63) in place. I64AddWithCarry adds b to the 96-bit accumulator
 * {acc, *extension} and then adds addend to the extension word. */
int32_t I64HighestBitFrom(I64Value v, int32_t start);
void I64SetBit(I64Value* v, int32_t n);
void I64AddWithCarry(I64Value* acc, uint32_t* extension, I64Value b, uint32_t addend);

/* The unsigned product inline where the host multiplies 64 by 64 bits into
 * 128 (the library keeps the called form, which its own file defines): one
 * multiply and a test of the high half, instead of a call. */
#if defined(__GNUC__) && defined(__SIZEOF_INT128__) && defined(__OPTIMIZE__) && !defined(KDV_I64_CALLED_FORMS)
extern __inline __attribute__((__gnu_inline__)) I64Value I64Mul(I64Value a, I64Value b) {
  const unsigned __int128 p = (unsigned __int128)((uint64_t)a.high << 32 | a.low) * ((uint64_t)b.high << 32 | b.low);
  const uint64_t v = (uint64_t)p;
  I64Value r;
  r.status = (uint64_t)(p >> 64) != 0 ? I64_STATUS_OUT_OF_RANGE : I64_STATUS_OK;
  r.low = (uint32_t)v;
  r.high = (uint32_t)(v >> 32);
  return r;
}
#endif

#ifdef __cplusplus
}
#endif

#endif
