// Real constants: single, double and extended bytes checked bit for bit,
// overflow, underflow and denormals, fixed point (negative constants
// included), and single and double conversion against the C library's
// correctly rounded strtof/strtod over random decimal strings.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "kzasm/cpu_options.h"
#include "kzasm/real.h"
#include "test_support.h"

namespace {

using namespace kzasm;

std::string hex(const uint8_t* b, size_t n) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  // Two uppercase digits a byte, high half first, in buffer order: the bytes 3F C0 give "3FC0".
  for (size_t i = 0; i < n; ++i) {
    s += digits[b[i] >> 4];
    s += digits[b[i] & 15];
  }
  return s;
}

// Conversion depends on the global g_cpu, which FixedPoint changes, so it is put back to its
// defaults both before and after each test.
class RealTest : public kzasm_test::AsmTest {
 protected:
  void SetUp() override {
    AsmTest::SetUp();
    load_messages();
    g_cpu = CpuSettings{};
  }
  void TearDown() override {
    g_cpu = CpuSettings{};
    AsmTest::TearDown();
  }
  // Checks the result code itself and returns the bytes as hex text, so a caller compares just the
  // bytes.
  std::string convert(const char* text, uint32_t kind, int expected_result) {
    uint8_t buf[12];
    // The filler makes a byte the conversion leaves unwritten show up as EE instead of passing for
    // a zero.
    std::memset(buf, 0xEE, sizeof buf);
    EXPECT_EQ(CPUreal_to_bytes(buf, text, kind, 1), expected_result) << text;
    const size_t n = kind == kRealSizeS ? 4 : kind == kRealSizeD ? 8 : 12;
    // In fixed point the kind no longer gives the length: single reads 4 bytes, and double is read
    // as 12, like extended, to see the whole zeroed area.
    return hex(buf, g_cpu.fixed_point ? (n > 4 ? 12 : 4) : n);
  }
};

// Bytes are expected high end first. For 1.5 as a single, the biased exponent 127 and top fraction
// bit give 3FC00000; extended puts two zero bytes between the exponent and a mantissa with an
// explicit leading 1. A denormal such as 1E-40 reports underflow yet keeps its bits, zero ignores
// a huge exponent, and malformed text leaves zeros.
TEST_F(RealTest, FloatingFormats) {
  struct Case {
    const char* text;
    uint32_t kind;
    int result;
    const char* bytes;
  } cases[] = {
      {"1.5", kRealSizeS, kRealOk, "3FC00000"},
      {"1.5", kRealSizeD, kRealOk, "3FF8000000000000"},
      {"1.5", kRealSizeX, kRealOk, "3FFF0000C000000000000000"},
      {"0.1", kRealSizeS, kRealOk, "3DCCCCCD"},
      {"0.1", kRealSizeD, kRealOk, "3FB999999999999A"},
      {"-2.5E2", kRealSizeS, kRealOk, "C37A0000"},
      {"1E6000", kRealSizeS, kRealOverflow, "7F800000"},
      {"-1E-6000", kRealSizeS, kRealUnderflow, "80000000"},
      {"0E9999", kRealSizeS, kRealOk, "00000000"},
      {"1E-40", kRealSizeS, kRealUnderflow, "000116C2"},
      {"3.5E38", kRealSizeS, kRealOverflow, "7F800000"},
      {"-1E309", kRealSizeD, kRealOverflow, "FFF0000000000000"},
      {"4.9E-324", kRealSizeD, kRealUnderflow, "0000000000000001"},
      {"1E5000", kRealSizeX, kRealOverflow, "7FFF00000000000000000000"},
      {"F'1.5", kRealSizeS, kRealOk, "3FC00000"},
      {"0R1.5", kRealSizeS, kRealOk, "3FC00000"},
      {"1.5f", kRealSizeS, kRealOk, "3FC00000"},
      {"15D-1", kRealSizeD, kRealOk, "3FF8000000000000"},
      {"000.00015s+4", kRealSizeS, kRealOk, "3FC00000"},
      {"-0.0", kRealSizeD, kRealOk, "8000000000000000"},
      {"1.2.3", kRealSizeS, kRealMalformed, "00000000"},
      {"1E+x", kRealSizeS, kRealMalformed, "00000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(convert(c.text, c.kind, c.result), c.bytes);
  }
}

// The value is scaled by 2 to the fraction bits and cut, not rounded: 1.123456 * 65536 is 73626.8,
// stored as 73626, or 00011F9A. Negatives are two's complement, and an exponent has no effect, so
// 1.5E3 equals 1.5.
TEST_F(RealTest, FixedPoint) {
  g_cpu.fixed_point = true;
  struct Case {
    const char* text;
    uint32_t bits;
    const char* bytes;
  } cases[] = {{"1.5", 16, "00018000"},     {"1.123456", 16, "00011F9A"}, {"3", 16, "00030000"},
               {"2.75", 0, "00000002"},     {"-1.5", 16, "FFFE8000"},     {"-0.5", 16, "FFFF8000"},
               {"-3", 16, "FFFD0000"},      {"0.99999999999999999999", 16, "0000FFFF"},
               {"1.5E3", 16, "00018000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    g_cpu.fixed_fraction_bits = c.bits;
    EXPECT_EQ(convert(c.text, kRealSizeS, kRealOk), c.bytes);
  }
  // Must come before the failing conversion below, which does write a message.
  EXPECT_EQ(output(), "");
  g_cpu.fixed_fraction_bits = 16;
  // The failure shows only in the message: the result is still kRealOk, with 12 zero bytes.
  EXPECT_EQ(convert("1.5", kRealSizeD, kRealOk), std::string(24, '0'));
  EXPECT_NE(output().find("E4803A: Fixed-point constant needs a unit of 4 bytes or less (in operand 1)"),
            std::string::npos);
}

// Random decimal texts of up to 19 significant digits across the whole
// exponent range of the format, compared with the C library.
std::string random_decimal(std::mt19937& rng, int min_exp, int max_exp) {
  std::uniform_int_distribution<int> ndigits(1, 19);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> exp(min_exp, max_exp);
  const int n = ndigits(rng);
  std::string digits;
  for (int i = 0; i < n; ++i) digits += static_cast<char>('0' + digit(rng));
  // The point may fall at either end, giving ".123" or "123."; with at least one digit drawn, the
  // text is never a bare point.
  std::uniform_int_distribution<int> point(0, n);
  const int at = point(rng);
  std::string text = rng() % 2 ? "-" : "";
  text += digits.substr(0, static_cast<size_t>(at)) + "." + digits.substr(static_cast<size_t>(at));
  text += "E" + std::to_string(exp(rng));
  return text;
}

TEST_F(RealTest, SingleAndDoubleMatchTheCLibrary) {
  // The fixed seed repeats the same texts on each run with the same standard library, so a failure
  // can be reproduced.
  std::mt19937 rng(20261215);
  for (int i = 0; i < 20000; ++i) {
    // The exponents run past both ends of the format, so infinities, denormals and zeros are
    // compared too.
    const std::string text = random_decimal(rng, -50, 40);
    const float f = std::strtof(text.c_str(), nullptr);
    uint32_t expected;
    // Comparing bit patterns rather than values also tells -0 from 0.
    std::memcpy(&expected, &f, 4);
    uint8_t buf[4];
    CPUreal_to_bytes(buf, text.c_str(), kRealSizeS, 1);
    const uint32_t got = (uint32_t{buf[0]} << 24) | (uint32_t{buf[1]} << 16) | (uint32_t{buf[2]} << 8) | buf[3];
    ASSERT_EQ(got, expected) << text;
  }
  for (int i = 0; i < 20000; ++i) {
    const std::string text = random_decimal(rng, -345, 310);
    const double d = std::strtod(text.c_str(), nullptr);
    uint64_t expected;
    std::memcpy(&expected, &d, 8);
    uint8_t buf[8];
    CPUreal_to_bytes(buf, text.c_str(), kRealSizeD, 1);
    uint64_t got = 0;
    for (uint8_t b : buf) got = (got << 8) | b;
    ASSERT_EQ(got, expected) << text;
  }
}

TEST_F(RealTest, ExtendedMatchesTheCLibraryWhereLongDoubleIsExtended) {
  // 64 mantissa bits mark the 80-bit format, the only one the byte shuffle below fits.
  if (LDBL_MANT_DIG != 64) GTEST_SKIP() << "long double is not the 80-bit format here";
  std::mt19937 rng(7);
  for (int i = 0; i < 3000; ++i) {
    const std::string text = random_decimal(rng, -4000, 4000);
    const long double v = std::strtold(text.c_str(), nullptr);
    uint8_t raw[sizeof(long double)] = {};
    // Only 10 bytes carry the value; the rest of a long double is padding with no defined content.
    std::memcpy(raw, &v, 10);
    // Reverses the little-endian host bytes and inserts the two zero bytes after sign and
    // exponent: 1.5 becomes 3FFF 0000 C000000000000000.
    uint8_t expected[12] = {raw[9], raw[8], 0, 0, raw[7], raw[6], raw[5], raw[4], raw[3], raw[2], raw[1], raw[0]};
    uint8_t buf[12];
    CPUreal_to_bytes(buf, text.c_str(), kRealSizeX, 1);
    ASSERT_EQ(hex(buf, 12), hex(expected, 12)) << text;
  }
}

}  // namespace
