// The 64-bit integer library: number texts in every notation, the status
// rules, signed division, shifts, and the arithmetic against 128-bit
// integers as an oracle.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "kzasm/i64.h"

namespace {

using namespace kzasm;

struct TextCase {
  const char* text;
  uint64_t value;
  uint32_t status;
};

TEST(I64, NumberTexts) {
  const TextCase cases[] = {
      {"", 0, kI64Ok},
      {"0", 0, kI64Ok},
      {"-", 0, kI64Invalid},
      {"17", 17, kI64Ok},
      {"017", 15, kI64Ok},                 // a leading zero is octal
      {"017D", 17, kI64Ok},                // a D suffix is decimal
      {"0x1F", 31, kI64Ok},
      {"0X1f", 31, kI64Ok},
      {"1FH", 31, kI64Ok},
      {"H'1F", 31, kI64Ok},
      {"h'1f", 31, kI64Ok},
      {"0b101", 5, kI64Ok},
      {"101B", 5, kI64Ok},
      {"B'101", 5, kI64Ok},
      {"777Q", 511, kI64Ok},
      {"Q'777", 511, kI64Ok},
      {"D'99", 99, kI64Ok},
      {"B'102", 0, kI64Invalid},
      {"H1F", 0, kI64Invalid},             // a radix letter needs the apostrophe
      {"12A", 0, kI64Invalid},
      {"08", 0, kI64Invalid},              // 8 is no octal digit
      {"0xFFFFFFFFFFFFFFFF", UINT64_MAX, kI64Ok},
      {"0x10000000000000000", 0, kI64Overflow},   // the last 16 digits
      {"0x0000000000000000001", 1, kI64Ok},       // leading zeros are not digits
      {"18446744073709551615", UINT64_MAX, kI64Ok},
      {"18446744073709551616", 0, kI64Overflow},
      {"99999999999999999999", 7766279631452241919u, kI64Overflow},
      {"123456789012345678901", 5010044938636127285u, kI64Overflow},  // the last 20 digits, mod 2^64
      {"01777777777777777777777", UINT64_MAX, kI64Ok},  // 22 octal digits, 64 bits
      {"02000000000000000000000", 0, kI64Overflow},
      {"1777777777777777777777", 3990801482939571313u, kI64Overflow},  // decimal: 22 digits
      {"-1", UINT64_MAX, kI64Ok},
      {"-0x8000000000000000", 0x8000000000000000u, kI64Ok},
      {"-9223372036854775808", 0x8000000000000000u, kI64Ok},  // the most negative value
      {"-9223372036854775807", 0x8000000000000001u, kI64Ok},
      {"-9223372036854775809", UINT64_MAX, kI64Overflow},    // top bit cleared, then negated
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.text);
    const I64Value v = I64from_text(c.text);
    EXPECT_EQ(I64status(v), c.status);
    if (c.status != kI64Invalid) {
      EXPECT_EQ(I64bits(v), c.value);
    }
  }
}

TEST(I64, BinaryTextOfSixtyFiveOnes) {
  const I64Value v = I64from_text("0b" + std::string(65, '1'));
  EXPECT_EQ(I64status(v), kI64Overflow);
  EXPECT_EQ(I64bits(v), UINT64_MAX);
  // A suffixed text beyond 127 characters is refused.
  EXPECT_EQ(I64status(I64from_text(std::string(200, '1') + "B")), kI64Invalid);
}

TEST(I64, SignedDivision) {
  struct Case {
    int64_t a, b, q, r;
    uint32_t status;
  } cases[] = {
      {-7, 2, -3, -1, kI64Ok},
      {7, -2, -3, 1, kI64Ok},
      {-7, -2, 3, -1, kI64Ok},
      {7, 2, 3, 1, kI64Ok},
      {0, -5, 0, 0, kI64Ok},
      {INT64_MIN, -1, INT64_MIN, 0, kI64Overflow},  // the quotient does not fit
      {INT64_MIN, 1, INT64_MIN, 0, kI64Ok},
      {5, 0, 0, 0, kI64DivZero},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " / " + std::to_string(c.b));
    I64Value q, r;
    I64sdivmod(I64from_bits(static_cast<uint64_t>(c.a)), I64from_bits(static_cast<uint64_t>(c.b)), q, r);
    EXPECT_EQ(static_cast<int64_t>(I64bits(q)), c.q);
    EXPECT_EQ(static_cast<int64_t>(I64bits(r)), c.r);
    EXPECT_EQ(I64status(q), c.status);
  }
  EXPECT_EQ(I64bits(I64sdiv_s32(I64from_s32(-9), -3)), 3u);
  EXPECT_EQ(I64status(I64div(I64from_u32(1), I64from_u32(0))), kI64DivZero);
  EXPECT_EQ(I64status(I64rem_u32(I64from_u32(1), 0)), kI64DivZero);
}

TEST(I64, Shifts) {
  const I64Value v = I64from_bits(0x8000000000000010u, kI64Overflow);
  EXPECT_EQ(I64bits(I64shl(v, -4)), I64bits(I64shr(v, 4)));
  EXPECT_EQ(I64bits(I64shr(v, -4)), I64bits(I64shl(v, 4)));
  EXPECT_EQ(I64bits(I64shl(v, 0)), I64bits(v));
  EXPECT_EQ(I64bits(I64shl(v, 64)), 0u);
  EXPECT_EQ(I64bits(I64shr(v, 64)), 0u);
  EXPECT_EQ(I64bits(I64sar(v, 64)), UINT64_MAX);
  EXPECT_EQ(I64bits(I64sar(v, 4)), 0xF800000000000001u);
  EXPECT_EQ(I64bits(I64sar(I64from_u32(0x40), 100)), 0u);
  EXPECT_EQ(I64status(I64shl(v, 1)), kI64Overflow);  // the operand's status is kept
  EXPECT_EQ(I64bits(I64shl(v, INT32_MIN)), 0u);
}

TEST(I64, StatusesOfArithmetic) {
  const I64Value max = I64from_bits(UINT64_MAX);
  const I64Value smax = I64from_bits(INT64_MAX);
  EXPECT_EQ(I64status(I64add(max, I64from_u32(1))), kI64Overflow);
  EXPECT_EQ(I64status(I64add_u32(smax, 1)), kI64Ok);
  EXPECT_EQ(I64status(I64add_signed(smax, I64from_u32(1))), kI64Overflow);
  EXPECT_EQ(I64status(I64add_s32(smax, -1)), kI64Ok);
  EXPECT_EQ(I64status(I64sub(I64from_u32(1), I64from_u32(2))), kI64Overflow);
  EXPECT_EQ(I64status(I64sub_u32(I64from_u32(0), 0)), kI64Ok);
  EXPECT_EQ(I64status(I64mul(I64from_bits(1ull << 32), I64from_bits(1ull << 32))), kI64Overflow);
  EXPECT_EQ(I64status(I64mul_u32(I64from_bits(1ull << 31), 4)), kI64Ok);
  EXPECT_EQ(I64status(I64neg(I64from_bits(0x8000000000000000u))), kI64Overflow);
  EXPECT_EQ(I64bits(I64neg(I64from_u32(0))), 0u);
  EXPECT_EQ(I64status(I64neg(I64from_u32(0))), kI64Ok);
  EXPECT_EQ(I64bits(I64and_u32(max, 0xF0)), 0xF0u);      // high word cleared
  EXPECT_EQ(I64bits(I64or_u32(I64from_bits(0x1'00000000), 1)), 0x1'00000001u);
  EXPECT_EQ(I64scmp(I64from_s32(-1), I64from_u32(1)), -1);
  EXPECT_EQ(I64cmp(I64from_s32(-1), I64from_u32(1)), 1);
  EXPECT_EQ(I64scmp_s32(I64from_s32(-5), -5), 0);
  EXPECT_EQ(I64highest_bit(I64from_u32(0)), -1);
  EXPECT_EQ(I64highest_bit(I64from_bits(0x8000000000000000u)), 63);
  EXPECT_STREQ(I64version(), "KDV_I64 Library V01L04");
}

// The unsigned and signed operations agree with 128-bit arithmetic.
TEST(I64, AgreesWith128BitArithmetic) {
  std::mt19937_64 rng(604);
  auto pick = [&]() -> uint64_t {
    switch (rng() % 4) {
      case 0: return rng() & 0xFFFF;
      case 1: return rng();
      case 2: return UINT64_MAX - (rng() & 0xFF);
      default: return 0x8000000000000000u + (rng() & 0xFF) - 0x80;
    }
  };
  for (int i = 0; i < 20000; ++i) {
    const uint64_t a = pick(), b = pick();
    const I64Value x = I64from_bits(a), y = I64from_bits(b);
    using u128 = unsigned __int128;
    using s128 = __int128;
    const u128 sum = static_cast<u128>(a) + b;
    ASSERT_EQ(I64bits(I64add(x, y)), static_cast<uint64_t>(sum));
    ASSERT_EQ(I64status(I64add(x, y)) == kI64Overflow, (sum >> 64) != 0);
    const s128 ssum = static_cast<s128>(static_cast<int64_t>(a)) + static_cast<int64_t>(b);
    ASSERT_EQ(I64status(I64add_signed(x, y)) == kI64Overflow, ssum > INT64_MAX || ssum < INT64_MIN);
    ASSERT_EQ(I64status(I64sub(x, y)) == kI64Overflow, a < b);
    const u128 prod = static_cast<u128>(a) * b;
    ASSERT_EQ(I64bits(I64mul(x, y)), static_cast<uint64_t>(prod));
    ASSERT_EQ(I64status(I64mul(x, y)) == kI64Overflow, (prod >> 64) != 0);
    if (b != 0) {
      ASSERT_EQ(I64bits(I64div(x, y)), a / b);
      ASSERT_EQ(I64bits(I64rem(x, y)), a % b);
      const auto sa = static_cast<int64_t>(a), sb = static_cast<int64_t>(b);
      if (!(sa == INT64_MIN && sb == -1)) {
        ASSERT_EQ(static_cast<int64_t>(I64bits(I64sdiv(x, y))), sa / sb);
        ASSERT_EQ(static_cast<int64_t>(I64bits(I64srem(x, y))), sa % sb);
        ASSERT_EQ(I64status(I64sdiv(x, y)), kI64Ok);
      }
    }
    ASSERT_EQ(I64scmp(x, y), static_cast<int64_t>(a) < static_cast<int64_t>(b) ? -1
                             : static_cast<int64_t>(a) > static_cast<int64_t>(b) ? 1 : 0);
  }
}

}  // namespace
