// The 73-bit software floating point: text to value, value to text and the
// conversions between the target's formats, bit for bit, and against the
// host's correctly rounded conversions below 10^32.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "expr/softfloat.h"
#include "fake_services.h"
#include "kzdbg/engine.h"

namespace {

// Target bytes (big-endian) as a hexadecimal text.
std::string hex(const uint8_t* b, int n) {
  // Two digits per byte with the high digit first, so 0x0A gives "0A"; the third place in the
  // array holds the terminator.
  std::string s;
  char two[3];
  for (int i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, "%02X", b[i]);
    s += two;
  }
  return s;
}

// The three outcomes of one reading, kept together so that a vector can check each; bytes stays
// empty when the text was refused.
struct Parsed {
  int result;
  int size;
  std::string bytes;
};

// Reads a copy, because the function takes a writable buffer. The comparison afterwards fails if a
// changed byte was not put back, and also for texts of more than 127 characters, which the copy
// cuts off.
Parsed parse(const char* text, int defaultSize) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%s", text);
  uint8_t bytes[12] = {};
  int size = 0;
  int r = sfTextToFloat(buf, bytes, &size, defaultSize);
  EXPECT_STREQ(buf, text);  // the text is left as it was
  // Result 32 means the text was refused, so size is not used to pick bytes.
  return {r, size, r == 32 ? std::string() : hex(bytes, size)};
}

// hexBytes must hold at least 2 * size digits. A failure comes back as "result 32", so one string
// comparison covers both outcomes.
std::string text(const char* hexBytes, int size) {
  uint8_t b[12];
  for (int i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(std::strtoul(std::string(hexBytes + 2 * i, 2).c_str(), nullptr, 16));
  char out[64] = "unchanged";
  int r = sfFloatToText(b, out, size);
  return r == 0 ? std::string(out) : "result " + std::to_string(r);
}

// The letter fixes the format whatever the default is: S gives 4 bytes, D 8 and X 12; the default,
// where 16 also means the 12-byte format, counts only without a letter. Results: 0 is normal, 2 is
// too small for a normal value, 4 is overflow to infinity. Worked case: "1S2" is 100 = 1.5625 x
// 2^6, so the exponent field is 6 + 127 = 0x85 and the bytes are 42C80000.
TEST(SoftFloatText, Vectors) {
  const struct {
    const char* text;
    int defaultSize;
    int result;
    int size;
    const char* bytes;
  } cases[] = {
      {"1.5", 8, 0, 8, "3FF8000000000000"},
      {"1S2", 8, 0, 4, "42C80000"},
      {"0.1D", 4, 0, 8, "3FB999999999999A"},
      {"1D-400", 8, 2, 8, "0000000000000000"},
      {"1D400", 8, 4, 8, "7FF0000000000000"},
      {"1D7000", 8, 4, 8, "7FF0000000000000"},
      {"-1D7000", 8, 4, 8, "FFF0000000000000"},
      {"1D-7000", 8, 2, 8, "0000000000000000"},
      {"0.0D", 8, 0, 8, "0000000000000000"},
      {"-0.0D", 8, 0, 8, "8000000000000000"},
      {"000.000", 4, 0, 4, "00000000"},
      {"4.9406564584124654D-324", 8, 2, 8, "0000000000000001"},
      {"2.2250738585072014D-308", 8, 0, 8, "0010000000000000"},
      {"1X0", 8, 0, 12, "3FFF00008000000000000000"},
      {"-2", 16, 0, 12, "C00000008000000000000000"},
      {"3.4028235S38", 8, 0, 4, "7F7FFFFF"},
      {"3.5S38", 8, 4, 4, "7F800000"},
      {"+1.0s+1", 8, 0, 4, "41200000"},
      {"123456789012345678901234567890", 8, 0, 8, "45F8EE90FF6C373E"},
  };
  for (const auto& c : cases) {
    Parsed p = parse(c.text, c.defaultSize);
    EXPECT_EQ(p.result, c.result) << c.text;
    EXPECT_EQ(p.size, c.size) << c.text;
    EXPECT_EQ(p.bytes, c.bytes) << c.text;
  }
}

TEST(SoftFloatText, BadTexts) {
  // A letter without an exponent is good ("0.1D" above), but a sign after it needs digits. 'e' is
  // no exponent letter, and nothing may follow the number, not even a blank.
  for (const char* bad : {"1.2.3", "", ".", "-", "1Q", "1D+", "1D-", "1e5", "1S2x", "1 ", "S2", "1X1.5"})
    EXPECT_EQ(parse(bad, 8).result, 32) << bad;
}

// A positive value starts with a blank where the minus would stand, and the exponent always
// carries its sign. Doubles show at most 16 digits with trailing zeros dropped; infinities and
// not-a-numbers give 32.
TEST(SoftFloatText, ValuesToText) {
  EXPECT_EQ(text("3FF0000000000000", 8), " 1.0D+0");
  EXPECT_EQ(text("BFC00000", 4), "-1.5S+0");
  EXPECT_EQ(text("405EDD2F1A9FBE77", 8), " 1.23456D+2");
  EXPECT_EQ(text("00000000", 4), " 0.0S+0");
  EXPECT_EQ(text("80000000", 4), "-0.0S+0");
  EXPECT_EQ(text("3FB999999999999A", 8), " 1.0D-1");
  EXPECT_EQ(text("42C80000", 4), " 1.0S+2");
  EXPECT_EQ(text("7F800000", 4), "result 32");
  EXPECT_EQ(text("7FF8000000000000", 8), "result 32");
  EXPECT_EQ(text("3FFF00008000000000000000", 12), " 1.0X+0");
  EXPECT_EQ(text("7FEFFFFFFFFFFFFF", 8), " 1.797693134862316D+308");
  EXPECT_EQ(text("0000000000000001", 8), " 4.940656458412465D-324");
}

// The results act as bits: 1 inexact, 2 below the normal range, 4 overflow, 8 infinity, 16 not a
// number.
TEST(SoftFloatConvert, SpecialsRoundingAndRanges) {
  uint8_t d[12];
  const uint8_t nan[4] = {0x7F, 0x80, 0x00, 0x01};
  EXPECT_EQ(sfConvert(nan, d, 4, 8), 16);
  // The payload keeps its place at the top of the fraction: 52 - 23 = 29 bits to the left, so 1
  // becomes 0x20000000.
  EXPECT_EQ(hex(d, 8), "7FF0000020000000");
  const uint8_t negNan[4] = {0xFF, 0x80, 0x00, 0x01};
  EXPECT_EQ(sfConvert(negNan, d, 4, 8), 16);
  EXPECT_EQ(d[0], 0xFF);
  const uint8_t inf[4] = {0x7F, 0x80, 0x00, 0x00};
  EXPECT_EQ(sfConvert(inf, d, 4, 8), 8);
  EXPECT_EQ(hex(d, 8), "7FF0000000000000");
  // 1 + 2^-52 rounds to 1.0 in single, and the lost bit is reported as 1.
  const uint8_t nearOne[8] = {0x3F, 0xF0, 0, 0, 0, 0, 0, 0x01};
  EXPECT_EQ(sfConvert(nearOne, d, 8, 4), 1);
  EXPECT_EQ(hex(d, 4), "3F800000");
  // A not-a-number whose payload lies in the dropped bits stays one.
  const uint8_t lowNan[8] = {0x7F, 0xF0, 0, 0, 0, 0, 0, 0x01};
  EXPECT_EQ(sfConvert(lowNan, d, 8, 4), 16);
  EXPECT_NE(hex(d, 4), "7F800000");
  EXPECT_EQ(d[0], 0x7F);
  const uint8_t big[8] = {0x47, 0xF0, 0, 0, 0, 0, 0, 0};  // 2^128
  EXPECT_EQ(sfConvert(big, d, 8, 4), 4);
  EXPECT_EQ(hex(d, 4), "7F800000");
  const uint8_t tiny[8] = {0x36, 0xA0, 0, 0, 0, 0, 0, 0};  // 2^-149
  EXPECT_EQ(sfConvert(tiny, d, 8, 4), 2);
  EXPECT_EQ(hex(d, 4), "00000001");
  // This is 0.75 of the smallest single, so it rounds up to one unit: 2 for the range plus 1 for
  // the lost bits.
  const uint8_t tinier[8] = {0x36, 0x98, 0, 0, 0, 0, 0, 0};  // 1.5 x 2^-150
  EXPECT_EQ(sfConvert(tinier, d, 8, 4), 3);
  EXPECT_EQ(hex(d, 4), "00000001");
  // In place, double to extended and back.
  uint8_t same[12] = {0x40, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18};
  // Source and destination are one buffer, so the source must be read before the longer result
  // overwrites it. Bytes 2 and 3 of the extended form are zero, and its leading one is stored.
  EXPECT_EQ(sfConvert(same, same, 8, 12), 0);
  EXPECT_EQ(hex(same, 12), "40000000C90FDAA22168C000");
  EXPECT_EQ(sfConvert(same, same, 12, 8), 0);
  EXPECT_EQ(hex(same, 8), "400921FB54442D18");
}

TEST(SoftFloatConvert, LittleEndianTargets) {
  // The conversions take no byte order argument; they follow the target described here, so the
  // bytes of 1.5 come out reversed.
  FakeServices fake;
  fake.target.bigEndian = 0;
  char t[] = "1.5";
  uint8_t b[8];
  int size = 0;
  ASSERT_EQ(sfTextToFloat(t, b, &size, 8), 0);
  EXPECT_EQ(hex(b, 8), "000000000000F83F");
  char out[40];
  ASSERT_EQ(sfFloatToText(b, out, 8), 0);
  EXPECT_STREQ(out, " 1.5D+0");
}

// Every double of 17 significant digits below 10^32 reads back to itself;
// shorter texts give the correctly rounded values of strtod and strtof.
TEST(SoftFloatProperty, AgreesWithTheHostBelow10To32) {
  std::mt19937_64 rng(20261217);
  std::uniform_real_distribution<double> exponent(-31.5, 31.5);
  std::uniform_int_distribution<int> digits(1, 15);
  for (int i = 0; i < 20000; ++i) {
    double x = std::pow(10.0, exponent(rng));
    if (rng() & 1) x = -x;
    char t[64];
    // 17 significant digits identify a double uniquely. %g may write no exponent at all, hence the
    // check before the letter is replaced; the default size of 8 then makes it a double.
    std::snprintf(t, sizeof t, "%.17g", x);
    std::string s(t);
    if (size_t e = s.find('e'); e != std::string::npos) s[e] = 'D';
    uint8_t b[8];
    int size = 0;
    ASSERT_EQ(sfTextToFloat(s.data(), b, &size, 8), 0) << s;
    uint64_t bits;
    std::memcpy(&bits, &x, 8);
    EXPECT_EQ(hex(b, 8), [&] {
      char h[17];
      std::snprintf(h, sizeof h, "%016llX", static_cast<unsigned long long>(bits));
      return std::string(h);
    }()) << s;

    // One digit before the point and up to 14 after it. %e always writes an exponent, so the
    // search for 'e' below cannot fail.
    std::snprintf(t, sizeof t, "%.*e", digits(rng) - 1, x);
    s = t;
    const double host = std::strtod(s.c_str(), nullptr);
    // Read from the text itself: narrowing the double would round twice and could differ in the
    // last bit.
    const float hostF = std::strtof(s.c_str(), nullptr);
    s[s.find('e')] = 'D';
    ASSERT_EQ(sfTextToFloat(s.data(), b, &size, 8), 0) << s;
    std::memcpy(&bits, &host, 8);
    char h[17];
    std::snprintf(h, sizeof h, "%016llX", static_cast<unsigned long long>(bits));
    EXPECT_EQ(hex(b, 8), h) << s;
    s[s.find('D')] = 'S';
    ASSERT_EQ(sfTextToFloat(s.data(), b, &size, 8), 0) << s;
    uint32_t fbits;
    std::memcpy(&fbits, &hostF, 4);
    std::snprintf(h, sizeof h, "%08X", fbits);
    EXPECT_EQ(hex(b, 4), h) << s;

    // The text of the value reads back within the digits it shows.
    char shown[40];
    uint8_t be[8];
    std::memcpy(&bits, &x, 8);
    for (int k = 0; k < 8; ++k) be[k] = static_cast<uint8_t>(bits >> (56 - 8 * k));
    ASSERT_EQ(sfFloatToText(be, shown, 8), 0);
    std::string back(shown);
    back[back.find('D')] = 'e';
    // 16 shown digits can miss the value by about 5e-16 of it, so the check is a ratio near 1, not
    // equality.
    EXPECT_NEAR(std::strtod(back.c_str(), nullptr) / x, 1.0, 1e-15) << shown;
  }
}

}  // namespace
