// Number syntax, value texts, decimal digits, the 64-bit text flags,
// remainders and byte order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/numbers.h"
#include "fake_services.h"

namespace {

// Checks number parsing, formatting, decimal digits, remainders and byte order by comparing fixed
// inputs with exact results. Values travel as an I64Value of two 32-bit halves, which this helper
// joins so that results compare with plain signed literals. The parsers return 0 for a number and
// 6 for text that is none, and the value is looked at only after a 0. Tests whose results depend
// on the target create a FakeServices first and switch its bigEndian between calls.
int64_t asI64(I64Value v) { return static_cast<int64_t>((static_cast<uint64_t>(v.high) << 32) | v.low); }

// Each text runs under all four radices because B and D are also hexadecimal digits: "B'101" must
// stay 5 in radix 16. A minus sign goes before the prefix, and prefixes work in either case.
TEST(NumberParse, PrefixesWinOverTheRadix) {
  const struct {
    const char* text;
    int64_t value;
  } cases[] = {{"H'1F", 31}, {"0x1f", 31}, {"-D'12", -12}, {"Q'17", 15}, {"B'101", 5}, {"-H'5", -5},
               {"h'ff", 255}, {"b'0", 0}};
  for (const auto& c : cases)
    for (int radix : {2, 8, 10, 16}) {
      I64Value v{};
      ASSERT_EQ(numParseInRadix(c.text, &v, radix), 0) << c.text << " " << radix;
      EXPECT_EQ(asI64(v), c.value) << c.text << " " << radix;
    }
}

TEST(NumberParse, DefaultRadixAndWhatIsNoNumber) {
  I64Value v{};
  EXPECT_EQ(numParseInRadix("12", &v, 8), 0);
  EXPECT_EQ(asI64(v), 10);
  EXPECT_EQ(numParseInRadix("1F", &v, 16), 0);
  EXPECT_EQ(asI64(v), 31);
  // Radix 8 applies here, so "19" fails on its second character. The whole text must be used up
  // ("1 " fails), a prefix needs digits after it, and a sign may not follow the prefix.
  for (const char* bad : {"19", "-", "H'-5", "", "H'", "--1", "1 ", "G"})
    EXPECT_EQ(numParseInRadix(bad, &v, 8), 6) << bad;
  EXPECT_EQ(numGetDefaultRadix(), 16);
  EXPECT_EQ(numParse("ff", &v), 0);
  EXPECT_EQ(asI64(v), 255);
  // Parsing stops at the first character that cannot continue the number and returns its position.
  // Null means that no number starts there; a plus is not taken as a sign.
  const char* stop = numParsePrefix("1F+2", &v);
  ASSERT_NE(stop, nullptr);
  EXPECT_STREQ(stop, "+2");
  EXPECT_EQ(numParsePrefix("+2", &v), nullptr);
  // This variant takes a sign but no radix prefix, so "D'17" is refused even though its radix is
  // 10.
  EXPECT_EQ(numParseDigits("-17", &v, 10), 0);
  EXPECT_EQ(asI64(v), -17);
  EXPECT_EQ(numParseDigits("D'17", &v, 10), 6);
  EXPECT_EQ(numDigitValue('7'), 7);
  EXPECT_EQ(numDigitValue('b'), 11);
  // The colon directly follows '9' in ASCII, so it catches a digit range that is one too long.
  EXPECT_EQ(numDigitValue(':'), -1);
  EXPECT_LT(numDigitValue(' '), 0);
}

TEST(NumberParse, MoreThan64BitsIsNoNumber) {
  I64Value v{};
  EXPECT_EQ(numParseInRadix("18446744073709551615", &v, 10), 0);
  EXPECT_EQ(v.high, 0xFFFFFFFFu);
  EXPECT_EQ(v.low, 0xFFFFFFFFu);
  // One more than the largest 64-bit value must be refused, not wrapped to 0. The next case does
  // the same in hexadecimal with 17 digits.
  EXPECT_EQ(numParseInRadix("18446744073709551616", &v, 10), 6);
  EXPECT_EQ(numParseInRadix("H'10000000000000000", &v, 10), 6);
  EXPECT_EQ(numParseInRadix("H'FFFFFFFFFFFFFFFF", &v, 10), 0);
}

// Keeps all 64 bits of n whatever the size, so a case can set bits beyond the width: 0x12345 with
// size 2 must print as 2345.
ExprValue integer(uint32_t size, uint64_t n, bool isSigned = false) {
  ExprValue v{};
  v.kind = EXPR_KIND_INTEGER;
  v.size = size;
  v.isSigned = isSigned;
  v.value.integer = I64Make(static_cast<uint32_t>(n >> 32), static_cast<uint32_t>(n));
  return v;
}

// Binary, octal and hexadecimal texts are padded to the width of the value, for example 11 octal
// digits for four bytes and 22 for eight. Decimal is not padded, and only there does isSigned
// matter in these cases.
TEST(NumberFormat, IntegersByWidthAndRadix) {
  FakeServices fake;
  char buf[80];
  const struct {
    ExprValue v;
    int radix;
    int prefix;
    const char* text;
  } cases[] = {
      {integer(0xFF03, 5), 2, 1, "B'101"},
      {integer(1, 255), 8, 1, "Q'377"},
      {integer(2, 0xFFFF, true), 10, 1, "-D'1"},
      {integer(2, 0xFFFF, false), 10, 1, "D'65535"},
      {integer(4, 0xFFFFFFF4u, true), 10, 0, "-12"},
      {integer(2, 0x12345, false), 16, 1, "H'2345"},
      {integer(4, 0x1F, false), 16, 0, "0000001F"},
      {integer(4, 8, false), 8, 1, "Q'00000000010"},
      {integer(8, 0x123456789ull, false), 16, 1, "H'0000000123456789"},
      {integer(8, ~0ull, true), 10, 1, "-D'1"},
      {integer(8, ~0ull, false), 10, 0, "18446744073709551615"},
      {integer(8, 1, false), 8, 0, "0000000000000000000001"},
  };
  for (const auto& c : cases) {
    ASSERT_NE(numFormatValue(buf, &c.v, c.radix, c.prefix), nullptr);
    EXPECT_STREQ(buf, c.text);
  }
  ExprValue b = integer(4, 3);
  b.kind = EXPR_KIND_BOOLEAN;
  numFormatValue(buf, &b, 2, 0);
  EXPECT_STREQ(buf, "1");
  ExprValue other = integer(4, 3);
  other.kind = 2;
  // Null tells the caller that there is no text, either for the kind or, in the next call, for
  // radix 3.
  EXPECT_EQ(numFormatValue(buf, &other, 16, 1), nullptr);
  EXPECT_EQ(numFormatValue(buf, &b, 3, 1), nullptr);
  const uint32_t n = 0x1F;
  numFormatLong(buf, &n, 0, 1);
  EXPECT_STREQ(buf, "H'0000001F");
}

TEST(NumberFormat, FloatingValuesShowTheirBytes) {
  FakeServices fake;
  char buf[80];
  ExprValue f{};
  f.kind = EXPR_KIND_FLOAT;
  f.size = 4;
  const uint8_t one[4] = {0x3F, 0x80, 0x00, 0x00};
  std::memcpy(f.value.bytes, one, 4);
  numFormatValue(buf, &f, 16, 1);
  EXPECT_STREQ(buf, "H'3F800000.S");
  numFormatValue(buf, &f, 2, 1);
  EXPECT_STREQ(buf, "B'00111111100000000000000000000000.S");
  numFormatValue(buf, &f, 8, 1);
  // The low 24 bits fill exactly eight octal digits, so 077 followed by 40000000 equals the
  // conversion of the whole word.
  EXPECT_STREQ(buf, "Q'07740000000.S");  // 0x3F, then 0x800000
  numFormatValue(buf, &f, 10, 1);
  EXPECT_STREQ(buf, " 1.0S+0");
  // Little-endian target: the bytes are stored least significant first.
  fake.target.bigEndian = 0;
  const uint8_t le[4] = {0x00, 0x00, 0x80, 0x3F};
  std::memcpy(f.value.bytes, le, 4);
  numFormatValue(buf, &f, 16, 1);
  EXPECT_STREQ(buf, "H'3F800000.S");
}

TEST(NumberText, DigitsNeedRoomForTheTerminator) {
  char buf[32];
  // The size counts the terminator: 20 digits need 21 bytes. With 20 the call returns 0 and leaves
  // the buffer untouched.
  EXPECT_EQ(numToDigitText(0xFFFFFFFF, 0xFFFFFFFF, buf, 21), 20);
  EXPECT_STREQ(buf, "18446744073709551615");
  std::memset(buf, 'x', sizeof buf);
  EXPECT_EQ(numToDigitText(0xFFFFFFFF, 0xFFFFFFFF, buf, 20), 0);
  EXPECT_EQ(buf[0], 'x');
  // Zero has no digits here, so a result of 0 does not by itself mean a lack of room.
  EXPECT_EQ(numToDigitText(0, 0, buf, 21), 0);
  EXPECT_EQ(numToDigitText(0, 1234567, buf, 21), 7);
  EXPECT_STREQ(buf, "1234567");
}

TEST(NumberText, FormatFlags) {
  char buf[80];
  const I64Value all = I64Make(0xFFFFFFFF, 0xFFFFFFFF);
  const struct {
    I64Value v;
    uint32_t flags;
    const char* text;
  } cases[] = {
      {I64FromU32(0), 0, "0"},
      {I64FromU32(0), NUM_ZERO_FILL, "00000000000000000000"},
      {all, 0, "18446744073709551615"},
      {all, NUM_SIGNED, "-1"},
      {I64Make(0x80000000, 0), NUM_SIGNED, "-9223372036854775808"},
      {I64FromU32(255), NUM_RADIX_16 | NUM_AFFIX_PREFIX, "H'ff"},
      {I64FromU32(255), NUM_RADIX_16 | NUM_AFFIX_PREFIX | NUM_UPPER, "H'FF"},
      {I64FromU32(255), NUM_RADIX_16 | NUM_AFFIX_C, "0xff"},
      {I64FromU32(255), NUM_RADIX_16 | NUM_AFFIX_SUFFIX | NUM_ZERO_FILL | NUM_UPPER, "00000000000000FFH"},
      {I64FromI32(-8), NUM_RADIX_16 | NUM_AFFIX_PREFIX | NUM_SIGNED, "-H'8"},
      {I64FromU32(8), NUM_RADIX_8 | NUM_AFFIX_C, "10"},
      {all, NUM_RADIX_8, "1777777777777777777777"},
      {I64FromU32(5), NUM_RADIX_2 | NUM_AFFIX_C, "0b101"},
      {I64FromU32(12), NUM_AFFIX_PREFIX, "D'12"},
      {I64FromU32(12), NUM_AFFIX_SUFFIX, "12D"},
      {I64FromU32(0), NUM_RADIX_2, "0"},
  };
  for (const auto& c : cases) {
    numFormatI64(buf, c.v, c.flags);
    EXPECT_STREQ(buf, c.text) << std::hex << c.flags;
  }
  numFormatI64(buf, all, NUM_RADIX_2 | NUM_SIGNED | NUM_AFFIX_PREFIX);
  EXPECT_EQ(std::string(buf), "-B'1");
  numFormatI64(buf, I64Make(0x80000000, 0), NUM_RADIX_2 | NUM_AFFIX_PREFIX | NUM_SIGNED);
  // Sign, two prefix characters and 64 digits: the magnitude 2^63 needs every binary digit.
  EXPECT_EQ(std::strlen(buf), 1 + 2 + 64u);
}

TEST(NumberText, Remainders) {
  I64Value r = i64RemU(I64FromU32(17), I64FromU32(5));
  EXPECT_EQ(r.low, 2u);
  // The remainder takes the sign of the dividend: -7 by 2 gives -1, while 7 by -2 gives 1.
  r = i64RemS(I64FromI32(-7), I64FromI32(2));
  EXPECT_EQ(asI64(r), -1);
  r = i64RemSByI32(I64FromI32(7), -2);
  EXPECT_EQ(asI64(r), 1);
  r = i64RemU(I64FromU32(17), I64FromU32(0));
  // A zero divisor is reported through status with a zero value, so callers must check status to
  // tell it from an exact division.
  EXPECT_EQ(r.status, 1u);
  EXPECT_TRUE(I64IsZero(r));
  // The quotient 2^63 does not fit a signed 64-bit integer, and the built-in % is undefined for
  // this pair; the routine must still return 0 without an error status.
  r = i64RemS(I64Make(0x80000000, 0), I64FromI32(-1));
  EXPECT_EQ(r.status, 0u);
  EXPECT_TRUE(I64IsZero(r));
  EXPECT_EQ(i64RemU32By(10, I64FromU32(4)).low, 2u);
  EXPECT_EQ(i64RemUByU32(I64Make(1, 0), 10).low, 6u);  // 2^32 mod 10
  EXPECT_EQ(asI64(i64RemI32By(-10, I64FromI32(4))), -2);
}

TEST(ByteOrder, FollowsTheTarget) {
  FakeServices fake;
  uint8_t b[8];
  ordPutWord(0x11223344, b);
  EXPECT_EQ(b[0], 0x11);
  ordPutDword(I64Make(0x01020304, 0x05060708), b);
  EXPECT_EQ(b[0], 0x01);
  EXPECT_EQ(b[7], 0x08);
  I64Value d;
  ordGetDword(b, &d);
  EXPECT_EQ(d.high, 0x01020304u);
  fake.target.bigEndian = 0;
  ordPutHalfword(0x1234, b);
  EXPECT_EQ(b[0], 0x34);
  uint16_t h;
  ordGetHalfword(b, &h);
  EXPECT_EQ(h, 0x1234);
  ordPutDword(I64Make(0x01020304, 0x05060708), b);
  EXPECT_EQ(b[0], 0x08);
  EXPECT_EQ(b[7], 0x01);
  ordGetDword(b, &d);
  EXPECT_EQ(d.low, 0x05060708u);
  uint32_t w;
  // Reads just the first four bytes, which hold the low half in little-endian order.
  ordGetWord(b, &w);
  EXPECT_EQ(w, 0x05060708u);
}

}  // namespace
