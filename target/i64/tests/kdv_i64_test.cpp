// The KDV_I64 library: the edge cases of its status rules as one table, a
// randomised comparison of every arithmetic form against 128-bit integers,
// and a cross-check against the assembler's own release of the library.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "kdv_i64.h"
#include "kzasm/i64.h"

namespace {

using u64 = uint64_t;
using i64 = int64_t;
using i128 = __int128;

// -2^63 when read as signed, 2^63 when read as unsigned.
constexpr u64 kMin = u64{1} << 63;
// -1 when read as signed, 2^64 - 1 when read as unsigned, so one constant serves both kinds of
// edge.
constexpr u64 kAll = ~u64{0};

// Builds an operand field by field, without calling the library under test. The status argument
// lets a case show whether an operation passes an operand's status on or drops it.
I64Value V(u64 v, uint32_t status = 0) {
  return I64Value{status, static_cast<uint32_t>(v), static_cast<uint32_t>(v >> 32)};
}
// Joins the two words again, also without the library's own accessors. The status is left out and
// has to be checked separately.
u64 B(I64Value v) { return (u64{v.high} << 32) | v.low; }

struct Edge {
  const char* what;
  // The lambdas in the table capture nothing, so they convert to plain function pointers, and an
  // operation runs when the loop calls it.
  I64Value (*op)();
  u64 value;
  uint32_t status;
};

// Each row names an operation with fixed operands and gives the expected bits and status. A new
// edge case needs only a new row.
TEST(KdvI64, EdgeCases) {
  const Edge edges[] = {
      {"shl 64", [] { return I64ShiftLeft(V(5, 1), 64); }, 0, 1},
      {"shl 65", [] { return I64ShiftLeft(V(5, 2), 65); }, 0, 2},
      {"shl 1000", [] { return I64ShiftLeft(V(5), 1000); }, 0, 0},
      {"shl -3", [] { return I64ShiftLeft(V(0x80), -3); }, 0x10, 0},
      {"shl 32", [] { return I64ShiftLeft(V(0x12345678), 32); }, 0x1234567800000000, 0},
      {"shl INT32_MIN", [] { return I64ShiftLeft(V(kAll), INT32_MIN); }, 0, 0},
      {"shr 0", [] { return I64ShiftRight(V(77, 2), 0); }, 77, 2},
      {"shr -4", [] { return I64ShiftRight(V(1), -4); }, 16, 0},
      {"sar min 64", [] { return I64ShiftRightArith(V(kMin), 64); }, kAll, 0},
      {"sar min 63", [] { return I64ShiftRightArith(V(kMin), 63); }, kAll, 0},
      {"sar 2^62 64", [] { return I64ShiftRightArith(V(u64{1} << 62), 64); }, 0, 0},
      {"sar -1 is shl", [] { return I64ShiftRightArith(V(kMin | 1, 1), -1); }, 2, 1},
      {"add carry", [] { return I64Add(V(kAll), V(1)); }, 0, 2},
      {"add signed -1+1", [] { return I64AddSigned(V(kAll), V(1)); }, 0, 0},
      {"add signed max+1", [] { return I64AddSigned(V(kMin - 1), V(1)); }, kMin, 2},
      {"sub borrow", [] { return I64Sub(V(0), V(1)); }, kAll, 2},
      {"sub zero", [] { return I64Sub(V(5), V(0)); }, 5, 0},
      {"sub signed 0-min", [] { return I64SubSigned(V(0), V(kMin)); }, kMin, 2},
      {"sub signed -1-min", [] { return I64SubSigned(V(kAll), V(kMin)); }, kMin - 1, 0},
      {"mul 2^32*2^32", [] { return I64Mul(V(u64{1} << 32), V(u64{1} << 32)); }, 0, 2},
      {"mul max32^2", [] { return I64Mul(V(0xFFFFFFFF), V(0xFFFFFFFF)); }, 0xFFFFFFFE00000001, 0},
      {"muls min*1", [] { return I64MulSigned(V(kMin), V(1)); }, kMin, 0},
      {"muls min*-1", [] { return I64MulSigned(V(kMin), V(kAll)); }, kMin, 2},
      {"muls zero", [] { return I64MulSigned(V(0), V(kMin)); }, 0, 0},
      {"div by 0", [] { return I64Div(V(7), V(0)); }, 0, 1},
      {"divs min/-1", [] { return I64DivSigned(V(kMin), V(kAll)); }, kMin, 2},
      {"neg 0", [] { return I64Neg(V(0, 2)); }, 0, 0},
      {"neg min", [] { return I64Neg(V(kMin)); }, kMin, 2},
      {"addi32pair -1,0", [] { return I64AddI32Pair(-1, 0); }, kAll, 2},
      {"addi32pair 0,-1", [] { return I64AddI32Pair(0, -1); }, kAll, 2},
      {"addi32pair -1,2", [] { return I64AddI32Pair(-1, 2); }, 1, 0},
      {"subu32pair 1,2", [] { return I64SubU32Pair(1, 2); }, kAll, 2},
      {"subi32pair min", [] { return I64SubI32Pair(-1, INT32_MIN); }, 0x7FFFFFFF, 0},
      {"subi32pair max,min", [] { return I64SubI32Pair(INT32_MAX, INT32_MIN); }, 0xFFFFFFFF, 0},
      {"addu32pair carry", [] { return I64AddU32Pair(0xFFFFFFFF, 1); }, 0x100000000, 0},
      {"or drops status", [] { return I64Or(V(1, 2), V(2, 1)); }, 3, 0},
      {"add drops status", [] { return I64Add(V(1, 2), V(2, 1)); }, 3, 0},
      {"setlow keeps status", [] { return I64SetLow(V(kAll, 2), 5); }, 0xFFFFFFFF00000005, 2},
      {"sethigh keeps status", [] { return I64SetHigh(V(5, 1), 7); }, 0x700000005, 1},
      {"andu32 clears high", [] { return I64AndU32(V(kAll), 0xF0); }, 0xF0, 0},
      {"xoru32 keeps high", [] { return I64XorU32(V(0x100000001), 1); }, 0x100000000, 0},
      {"fromi32", [] { return I64FromI32(-2); }, kAll - 1, 0},
      {"make", [] { return I64Make(1, 2); }, 0x100000002, 0},
  };
  for (const Edge& e : edges) {
    const I64Value r = e.op();
    // EXPECT lets the remaining rows run after a mismatch, and the label tells which row it was.
    EXPECT_EQ(B(r), e.value) << e.what;
    EXPECT_EQ(r.status, e.status) << e.what;
  }
}

// The remainder has its own expected status because the two differ in one case: -2^63 / -1 gives
// the quotient status 2 and the remainder status 0.
struct DivEdge {
  bool is_signed;
  u64 a, b, q, r;
  uint32_t q_status, r_status;
};

TEST(KdvI64, DivisionEdges) {
  const DivEdge edges[] = {
      {false, 7, 0, 0, 0, 1, 1},
      {false, 7, 2, 3, 1, 0, 0},
      {false, 2, 7, 0, 2, 0, 0},
      {false, kAll, 1, kAll, 0, 0, 0},
      {true, static_cast<u64>(-7), 2, static_cast<u64>(-3), static_cast<u64>(-1), 0, 0},
      {true, 7, static_cast<u64>(-2), static_cast<u64>(-3), 1, 0, 0},
      {true, kMin, kAll, kMin, 0, 2, 0},
      {true, kMin, 1, kMin, 0, 0, 0},
      {true, 5, 0, 0, 0, 1, 1},
  };
  for (const DivEdge& e : edges) {
    // The outputs start with values that no row expects, so an output left unwritten, for example
    // on a zero divisor, makes the row fail.
    I64Value q{9, 9, 9}, r{9, 9, 9};
    // Both operands carry status 2, which must not leak into the results: 7 / 2 still has to give
    // status 0.
    const int32_t result = e.is_signed ? I64DivModSigned(V(e.a, 2), V(e.b, 2), &q, &r)
                                       : I64DivMod(V(e.a, 2), V(e.b, 2), &q, &r);
    // The return value must equal the quotient's status, also where the remainder's is different.
    EXPECT_EQ(result, static_cast<int32_t>(e.q_status)) << e.a << "/" << e.b;
    EXPECT_EQ(B(q), e.q) << e.a << "/" << e.b;
    EXPECT_EQ(B(r), e.r) << e.a << "/" << e.b;
    EXPECT_EQ(q.status, e.q_status) << e.a << "/" << e.b;
    EXPECT_EQ(r.status, e.r_status) << e.a << "/" << e.b;
  }
}

TEST(KdvI64, ComparisonsAndTests) {
  // The same bits give opposite answers: as signed they are -1, below 1; as unsigned they are 2^64
  // - 1, above it.
  EXPECT_EQ(I64CompareSigned(V(kAll), V(1)), -1);
  EXPECT_EQ(I64Compare(V(kAll), V(1)), 1);
  EXPECT_EQ(I64Compare(V(3, 2), V(3, 1)), 0);  // statuses are not compared
  // 2^32 is one more than the largest 32-bit operand, and its low word is 0, so comparing low
  // words alone would give the wrong sign.
  EXPECT_EQ(I64CompareU32(V(0x100000000), 0xFFFFFFFF), 1);
  // The 32-bit -1 has to be sign-extended to all 64 bits for this to be equal.
  EXPECT_EQ(I64CompareI32(V(kAll), -1), 0);
  EXPECT_EQ(I64CompareI32(V(kAll), 0), -1);
  EXPECT_EQ(I64IsZero(V(0, 1)), 1);
  EXPECT_EQ(I64FitsU32(V(0xFFFFFFFF)), 1);
  EXPECT_EQ(I64FitsU32(V(0x100000000)), 0);
  // The next four checks sit on both sides of each limit: 2^31 - 1 and -2^31 fit, 2^31 and -2^31 -
  // 1 do not.
  EXPECT_EQ(I64FitsI32(V(0x7FFFFFFF)), 1);
  EXPECT_EQ(I64FitsI32(V(0x80000000)), 0);
  EXPECT_EQ(I64FitsI32(V(0xFFFFFFFF80000000)), 1);
  EXPECT_EQ(I64FitsI32(V(0xFFFFFFFF7FFFFFFF)), 0);
  // Other high words never fit, whatever bit 31 of the low word says.
  EXPECT_EQ(I64FitsI32(V(0x0000000180000000)), 0);
  EXPECT_EQ(I64FitsI32(V(0x1234567800000001)), 0);
  EXPECT_EQ(I64HighestBit(V(0)), -1);
  EXPECT_EQ(I64HighestBit(V(1)), 0);
  EXPECT_EQ(I64HighestBit(V(kMin)), 63);
  // Bit 4 of 0x1F lies above the start and is ignored, so the search finds bit 3.
  EXPECT_EQ(I64HighestBitFrom(V(0x1F), 3), 3);
  EXPECT_EQ(I64HighestBitFrom(V(0x100000000), 40), 32);
  // The only set bit is 32, above the start, so the result is the same as for zero.
  EXPECT_EQ(I64HighestBitFrom(V(0x100000000), 31), -1);
  // One bit goes into each word, and the status 2 given here must survive both calls.
  I64Value v = V(0, 2);
  I64SetBit(&v, 40);
  I64SetBit(&v, 1);
  EXPECT_EQ(B(v), (u64{1} << 40) | 2);
  EXPECT_EQ(v.status, 2u);
  // Compares the first 23 characters, up to and including the comma, so the text after them is
  // free to change.
  EXPECT_EQ(std::strncmp(I64Banner(), "KDV_I64 library Z01U02,", 23), 0);
}

TEST(KdvI64, AddWithCarryAccumulates) {
  I64Value acc = V(kAll);
  uint32_t ext = 0;
  // 2^64 - 1 plus 2 wraps to 1, and the carry makes the extension 1.
  I64AddWithCarry(&acc, &ext, V(2), 0);
  EXPECT_EQ(B(acc), 1u);
  EXPECT_EQ(ext, 1u);
  // This sum has no carry, but the addend takes the extension from 1 to 2^32, which wraps to 0.
  I64AddWithCarry(&acc, &ext, V(1), 0xFFFFFFFF);
  EXPECT_EQ(B(acc), 2u);
  EXPECT_EQ(ext, 0u);
}

// Oracle: the exact result in 128 bits, the value modulo 2^64 and the status
// the rules give for it.
struct Expect {
  u64 value;
  uint32_t status;
};
// Sums and differences of two unsigned 64-bit numbers fit exactly in a signed 128-bit one. A
// negative result stands for a borrow and one above 2^64 - 1 for a carry; 0 - 1 gives 2^64 - 1 and
// status 2.
Expect unsigned_result(i128 exact) {
  return {static_cast<u64>(exact), (exact < 0 || exact > static_cast<i128>(kAll)) ? 2u : 0u};
}
// The same cast gives the value modulo 2^64, but the limits are those of a signed number: 2^63
// gets status 2 here and status 0 in unsigned_result.
Expect signed_result(i128 exact) {
  return {static_cast<u64>(exact), (exact < INT64_MIN || exact > INT64_MAX) ? 2u : 0u};
}

u64 random_operand(std::mt19937_64& rng) {
  // Mix full-width values with small ones and the extremes, so that carries,
  // borrows, zero divisors and the most negative value all come up.
  switch (rng() % 8) {
    // 0 to 3, which makes zero divisors frequent.
    case 0: return rng() % 4;
    // 2^63 - 1, 2^63 or 2^63 + 1: as signed numbers the largest, the smallest and the one after
    // the smallest.
    case 1: return kMin + rng() % 3 - 1;
    // -1, -2 or -3 as signed numbers, or the three largest unsigned ones, which carry easily.
    case 2: return kAll - rng() % 3;
    // The random shift varies the number of significant bits, so that products fall on both sides
    // of 2^64.
    case 3: return rng() >> (rng() % 64);
    // The negated counterpart, which brings in negative numbers of small magnitude.
    case 4: return static_cast<u64>(-static_cast<i64>(rng() >> (rng() % 64)));
    default: return rng();
  }
}

TEST(KdvI64, RandomArithmeticAgainst128BitIntegers) {
  // The fixed seed repeats the same operands in each run, so a failure can be reproduced.
  std::mt19937_64 rng(0x6101);
  for (int i = 0; i < 200000; ++i) {
    const u64 x = random_operand(rng), y = random_operand(rng);
    // The mixed forms take the low words of the same draws. y32 can be zero while y is not, so
    // their zero divisors come up separately.
    const uint32_t x32 = static_cast<uint32_t>(x), y32 = static_cast<uint32_t>(y);
    const int32_t sx32 = static_cast<int32_t>(x32), sy32 = static_cast<int32_t>(y32);
    const i64 sx = static_cast<i64>(x), sy = static_cast<i64>(y);
    const I64Value a = V(x, 1), b = V(y, 2);  // operand statuses must not matter
    // An ASSERT returns from the lambda alone, which is why the lambda returns nothing; the checks
    // after the call still run. The message gives the full 64-bit operands, also for the mixed
    // forms.
    auto check = [&](const char* what, I64Value got, Expect want) {
      ASSERT_EQ(B(got), want.value) << what << " " << x << " " << y;
      ASSERT_EQ(got.status, want.status) << what << " " << x << " " << y;
    };
    check("Add", I64Add(a, b), unsigned_result(static_cast<i128>(x) + y));
    check("AddU32", I64AddU32(a, y32), unsigned_result(static_cast<i128>(x) + y32));
    check("U32Add", I64U32Add(x32, b), unsigned_result(static_cast<i128>(x32) + y));
    check("AddSigned", I64AddSigned(a, b), signed_result(static_cast<i128>(sx) + sy));
    check("AddI32", I64AddI32(a, sy32), signed_result(static_cast<i128>(sx) + sy32));
    check("I32Add", I64I32Add(sx32, b), signed_result(static_cast<i128>(sx32) + sy));
    check("Sub", I64Sub(a, b), unsigned_result(static_cast<i128>(x) - y));
    check("SubU32", I64SubU32(a, y32), unsigned_result(static_cast<i128>(x) - y32));
    check("U32Sub", I64U32Sub(x32, b), unsigned_result(static_cast<i128>(x32) - y));
    check("SubSigned", I64SubSigned(a, b), signed_result(static_cast<i128>(sx) - sy));
    check("SubI32", I64SubI32(a, sy32), signed_result(static_cast<i128>(sx) - sy32));
    check("I32Sub", I64I32Sub(sx32, b), signed_result(static_cast<i128>(sx32) - sy));
    // Unsigned products need their own oracle: they can reach almost 2^128, which does not fit in
    // the signed type that unsigned_result takes.
    auto umul = [](u64 p, u64 q) {
      const unsigned __int128 r = static_cast<unsigned __int128>(p) * q;
      return Expect{static_cast<u64>(r), (r >> 64) ? 2u : 0u};
    };
    check("Mul", I64Mul(a, b), umul(x, y));
    // The called form beside the header's inline one.
    I64Value (*volatile called_mul)(I64Value, I64Value) = I64Mul;
    // The pointer is volatile, so the compiler cannot assume its target and put the inline body
    // here; the call goes to the library's function.
    check("Mul (called)", called_mul(a, b), umul(x, y));
    check("MulU32", I64MulU32(a, y32), umul(x, y32));
    check("U32Mul", I64U32Mul(x32, b), umul(x32, y));
    check("MulSigned", I64MulSigned(a, b), signed_result(static_cast<i128>(sx) * sy));
    check("MulI32", I64MulI32(a, sy32), signed_result(static_cast<i128>(sx) * sy32));
    check("I32Mul", I64I32Mul(sx32, b), signed_result(static_cast<i128>(sx32) * sy));
    auto udiv = [](u64 p, u64 q) { return q == 0 ? Expect{0, 1} : Expect{p / q, 0}; };
    auto sdiv = [](i64 p, i64 q) {
      if (q == 0) return Expect{0, 1};
      // In 128 bits -2^63 / -1 is simply 2^63, so this division does not overflow and
      // signed_result gives it status 2.
      return signed_result(static_cast<i128>(p) / q);
    };
    check("Div", I64Div(a, b), udiv(x, y));
    check("DivU32", I64DivU32(a, y32), udiv(x, y32));
    check("U32Div", I64U32Div(x32, b), udiv(x32, y));
    check("DivSigned", I64DivSigned(a, b), sdiv(sx, sy));
    check("DivI32", I64DivI32(a, sy32), sdiv(sx, sy32));
    check("I32Div", I64I32Div(sx32, b), sdiv(sx32, sy));

    I64Value q, r;
    const int32_t st = I64DivMod(a, b, &q, &r);
    const Expect uq = udiv(x, y);
    check("DivMod q", q, uq);
    // A zero divisor gives the remainder value 0 and status 1, the same as the quotient.
    check("DivMod r", r, y == 0 ? Expect{0, 1} : Expect{x % y, 0});
    ASSERT_EQ(st, static_cast<int32_t>(uq.status));
    const int32_t sst = I64DivModSigned(a, b, &q, &r);
    const Expect sq = sdiv(sx, sy);
    check("DivModSigned q", q, sq);
    // The expected status is 0 for any nonzero divisor, -2^63 / -1 included, where the remainder
    // is 0 although the quotient has status 2.
    const Expect sr = sy == 0 ? Expect{0, 1}
                              : Expect{static_cast<u64>(static_cast<i128>(sx) % sy), 0};
    check("DivModSigned r", r, sr);
    ASSERT_EQ(sst, static_cast<int32_t>(sq.status));
    if (sy != 0) {
      // The unsigned operations serve for signed numbers too, since the low 64 bits of sum and
      // product are the same. The identity even holds for -2^63 / -1: -2^63 times -1 wraps back to
      // -2^63. A zero divisor is left out because its quotient and remainder are both 0.
      ASSERT_EQ(B(I64Add(I64Mul(q, b), r)), x);  // a = q * b + r modulo 2^64
    }

    check("AddU32Pair", I64AddU32Pair(x32, y32), Expect{u64{x32} + y32, 0});
    // A negative difference is expected sign-extended to 64 bits, not wrapped at 32.
    check("SubU32Pair", I64SubU32Pair(x32, y32),
          Expect{static_cast<u64>(static_cast<i64>(x32) - y32), x32 < y32 ? 2u : 0u});
    check("MulU32Pair", I64MulU32Pair(x32, y32), Expect{u64{x32} * y32, 0});
    // Both are exact in 64 bits, so the sign of the result alone decides the expected status.
    const i64 ps = static_cast<i64>(sx32) + sy32, pd = static_cast<i64>(sx32) - sy32;
    check("AddI32Pair", I64AddI32Pair(sx32, sy32), Expect{static_cast<u64>(ps), ps < 0 ? 2u : 0u});
    check("SubI32Pair", I64SubI32Pair(sx32, sy32), Expect{static_cast<u64>(pd), pd < 0 ? 2u : 0u});
    // Status 0 is expected for negative products as well.
    check("MulI32Pair", I64MulI32Pair(sx32, sy32),
          Expect{static_cast<u64>(static_cast<i64>(sx32) * sy32), 0});
  }
}

// The assembler keeps its own release of the library; both must compute the
// same values and statuses.
TEST(KdvI64, AgreesWithTheAssemblersRelease) {
  std::mt19937_64 rng(0x3208);
  // The two value types are distinct, so they are compared field by field.
  auto same = [](const char* what, I64Value mine, kzasm::I64Value theirs) {
    ASSERT_EQ(mine.low, theirs.low) << what;
    ASSERT_EQ(mine.high, theirs.high) << what;
    ASSERT_EQ(mine.status, theirs.status) << what;
  };
  for (int i = 0; i < 50000; ++i) {
    const u64 x = random_operand(rng), y = random_operand(rng);
    // a carries status 1, so the shifts have to pass it on and the arithmetic has to drop it, in
    // both libraries alike.
    const I64Value a = V(x, 1), b = V(y);
    const kzasm::I64Value ka = kzasm::I64from_bits(x, 1), kb = kzasm::I64from_bits(y);
    // Counts run from -80 to 79, which covers the reversed direction and counts of 64 and more
    // both ways.
    const int32_t n = static_cast<int32_t>(rng() % 160) - 80;
    same("add", I64Add(a, b), kzasm::I64add(ka, kb));
    same("sub", I64Sub(a, b), kzasm::I64sub(ka, kb));
    same("add signed", I64AddSigned(a, b), kzasm::I64add_signed(ka, kb));
    same("mul", I64Mul(a, b), kzasm::I64mul(ka, kb));
    same("neg", I64Neg(a), kzasm::I64neg(ka));
    same("not", I64Not(a), kzasm::I64not(ka));
    same("and", I64And(a, b), kzasm::I64and(ka, kb));
    same("shl", I64ShiftLeft(a, n), kzasm::I64shl(ka, n));
    same("shr", I64ShiftRight(a, n), kzasm::I64shr(ka, n));
    same("sar", I64ShiftRightArith(a, n), kzasm::I64sar(ka, n));
    I64Value q, r;
    kzasm::I64Value kq, kr;
    I64DivMod(a, b, &q, &r);
    kzasm::I64divmod(ka, kb, kq, kr);
    same("divmod q", q, kq);
    same("divmod r", r, kr);
    // q, r, kq and kr are used again; the signed calls overwrite what the unsigned ones left.
    I64DivModSigned(a, b, &q, &r);
    kzasm::I64sdivmod(ka, kb, kq, kr);
    same("sdivmod q", q, kq);
    same("sdivmod r", r, kr);
    // The comparisons return plain integers, so the results themselves must match, not just their
    // signs.
    ASSERT_EQ(I64Compare(a, b), kzasm::I64cmp(ka, kb));
    ASSERT_EQ(I64CompareSigned(a, b), kzasm::I64scmp(ka, kb));
    ASSERT_EQ(I64HighestBit(a), kzasm::I64highest_bit(ka));
  }
  // One behaviour, two banners.
  EXPECT_NE(std::string(I64Banner()), std::string(kzasm::I64version()));
}

}  // namespace
