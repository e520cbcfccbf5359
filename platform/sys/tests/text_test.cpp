// Tests of the code page 932 byte classes, the EUC-JP to Shift-JIS byte
// conversion and the iconv conversions.
#include "kzsys/text.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using kzsys::euc_to_sjis;

TEST(SjisClass, RangeEdges) {
  struct Case {
    uint8_t b;
    bool lead, trail;
  };
  // The rows sit on both sides of each range edge: lead bytes are 0x81-0x9F and 0xE0-0xFC, trail
  // bytes 0x40-0x7E and 0x80-0xFC. The backslash, 0x5C, is a trail byte, so a search for it byte
  // by byte can hit half a character.
  const Case cases[] = {
      {0x00, false, false}, {0x3F, false, false}, {0x40, false, true}, {0x5C, false, true},
      {0x7E, false, true},  {0x7F, false, false}, {0x80, false, true}, {0x81, true, true},
      {0x9F, true, true},   {0xA0, false, true},  {0xDF, false, true}, {0xE0, true, true},
      {0xFC, true, true},   {0xFD, false, false}, {0xFF, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kzsys::sjis_is_lead(c.b), c.lead) << std::hex << int(c.b);
    EXPECT_EQ(kzsys::sjis_is_trail(c.b), c.trail) << std::hex << int(c.b);
  }
}

struct EucCase {
  std::string euc, sjis;
};

const std::vector<EucCase>& euc_cases() {
  // Two rows share one lead byte, so A4 A2 (row 4, even) becomes 82 A0, in the upper half of its
  // trail range. B1 E0 is cell 63 of an odd row: 0x40 + 63 would be 0x7F, which is no trail byte,
  // so it moves on to 0x80.
  static const std::vector<EucCase> cases = {
      {"\xA4\xA2", "\x82\xA0"},              // hiragana a: even row
      {"\xB0\xA1", "\x88\x9F"},              // first kanji
      {"\xDF\xA1", "\xE0\x40"},              // first row mapped above 0x9F
      {"\xB1\xE0", "\x89\x80"},              // odd row, second byte above 0x5F
      {"\x8E\xB1", "\xB1"},                  // half-width katakana loses its prefix
      {"ab\x8E\xB1\xA4\xA2z", "ab\xB1\x82\xA0z"},
      {"\x8E\xB1\x8E\xDF!", "\xB1\xDF!"},    // text moves up after each prefix
      {"A\xA4", "A\xA4"},                    // lead byte before the terminator
      {"A\x8E", "A\x8E"},
      {"\xFE", "\xFE"},
      {"\x80\x8F\xA0\xFF", "\x80\x8F\xA0\xFF"},  // not lead bytes: kept
      {"", ""},
  };
  return cases;
}

TEST(EucToSjis, Table) {
  for (const EucCase& c : euc_cases()) EXPECT_EQ(euc_to_sjis(c.euc), c.sjis) << c.euc;
}

TEST(EucToSjis, InPlaceMatches) {
  for (const EucCase& c : euc_cases()) {
    // The conversion writes into its argument, so each case gets a copy of its own. Where a
    // katakana prefix goes the text gets shorter, and the string comparison then also checks that
    // the terminator moved up.
    std::vector<char> buf(c.euc.begin(), c.euc.end());
    buf.push_back('\0');
    buf.push_back('#');  // must stay untouched behind the terminator
    kzsys::euc_to_sjis_inplace(buf.data());
    EXPECT_STREQ(buf.data(), c.sjis.c_str()) << c.euc;
    EXPECT_EQ(buf.back(), '#');
  }
  kzsys::euc_to_sjis_inplace(nullptr);
}

TEST(EucToSjis, LeadBeforeEmbeddedNulIsKept) {
  // The explicit length keeps the NUL inside the string. Here a NUL does not end the work: the A4
  // before it stays and the pair after it is still converted.
  EXPECT_EQ(euc_to_sjis(std::string("\xA4\0\xA4\xA2", 4)), std::string("\xA4\0\x82\xA0", 4));
}

// Every kana and kanji row against iconv as an independent oracle.
TEST(EucToSjis, AgreesWithIconvOnKanaAndKanji) {
  int compared = 0;
  for (int b1 = 0xA4; b1 <= 0xF4; ++b1) {
    // Rows 0xA6 to 0xAF hold neither kana nor kanji and are left out.
    if (b1 > 0xA5 && b1 < 0xB0) continue;
    for (int b2 = 0xA1; b2 <= 0xFE; ++b2) {
      const std::string euc{static_cast<char>(b1), static_cast<char>(b2)};
      std::string want;
      if (!kzsys::convert_encoding(euc, "EUC-JP", "CP932", want)) continue;  // unassigned
      ASSERT_EQ(euc_to_sjis(euc), want) << std::hex << b1 << " " << b2;
      ++compared;
    }
  }
  // 71 rows of 94 cells give at most 6674 pairs. The floor makes the test fail if iconv refuses so
  // many that little was compared.
  EXPECT_GT(compared, 6000);
}

TEST(Iconv, JapaneseRoundTrips) {
  const std::string utf8 = "日本語のテキスト、カタカナ・半角ｶﾀｶﾅ ABC 123";
  std::string sjis, euc, back;
  ASSERT_TRUE(kzsys::utf8_to_sjis(utf8, sjis));
  EXPECT_EQ(sjis.substr(0, 2), "\x93\xFA");  // 日
  ASSERT_TRUE(kzsys::sjis_to_utf8(sjis, back));
  EXPECT_EQ(back, utf8);
  ASSERT_TRUE(kzsys::utf8_to_euc(utf8, euc));
  EXPECT_EQ(euc.substr(0, 2), "\xC6\xFC");
  ASSERT_TRUE(kzsys::euc_to_utf8(euc, back));
  EXPECT_EQ(back, utf8);
  // Two routes to the same bytes: iconv straight from UTF-8, and the byte conversion applied to
  // iconv's EUC-JP.
  EXPECT_EQ(euc_to_sjis(euc), sjis);
}

TEST(Iconv, FailuresLeaveOutputEmpty) {
  struct Case {
    std::string in;
    const char *from, *to;
  };
  const Case cases[] = {
      {"\x82", "CP932", "UTF-8"},                 // incomplete double-byte character
      {"\xF0\x9F\x98\x80", "UTF-8", "CP932"},     // no equivalent
      {"\xFF\xFE", "UTF-8", "EUC-JP"},            // not UTF-8
      {"abc", "NO-SUCH-CODE", "UTF-8"},
  };
  for (const Case& c : cases) {
    // The old text shows that a failed call clears its output and does not just leave it alone.
    std::string out = "stale";
    EXPECT_FALSE(kzsys::convert_encoding(c.in, c.from, c.to, out)) << c.from << "->" << c.to;
    EXPECT_TRUE(out.empty());
  }
  std::string out;
  // Empty input succeeds with empty output, so only the return value tells it from a failure.
  EXPECT_TRUE(kzsys::utf8_to_sjis("", out));
  EXPECT_TRUE(out.empty());
}

TEST(Iconv, SevenBitTextsAgreeWithIconv) {
  // The text starts with a NUL, which has to pass through like the other 127 values.
  std::string ascii(1, '\0');
  for (int b = 1; b < 0x80; ++b) ascii += static_cast<char>(b);
  struct Case {
    bool (*convert)(std::string_view, std::string&);
    const char *from, *to;
  };
  const Case cases[] = {{kzsys::utf8_to_sjis, "UTF-8", "CP932"},
                        {kzsys::sjis_to_utf8, "CP932", "UTF-8"},
                        {kzsys::utf8_to_euc, "UTF-8", "EUC-JP"},
                        {kzsys::euc_to_utf8, "EUC-JP", "UTF-8"}};
  for (const Case& c : cases) {
    // The last input ends in two bytes above 0x7F, so it is no longer seven-bit: valid in CP932,
    // malformed as UTF-8. The direct functions must agree with iconv on the refusal too.
    for (const std::string& in : {ascii, std::string("C:\\kv\\bin;/usr/bin ~x"), ascii + "\x93\xFA"}) {
      std::string fast = "stale", slow;
      const bool ok = kzsys::convert_encoding(in, c.from, c.to, slow);
      EXPECT_EQ(c.convert(in, fast), ok) << c.from << "->" << c.to;
      EXPECT_EQ(fast, slow) << c.from << "->" << c.to;
    }
  }
}

TEST(Iconv, LongTextGrowsTheBuffer) {
  std::string utf8;
  // Each character takes three bytes in UTF-8 and two in Shift-JIS, so the way back turns 10000
  // bytes into 15000 and the output outgrows its input.
  for (int i = 0; i < 5000; ++i) utf8 += "漢";
  std::string sjis, back;
  ASSERT_TRUE(kzsys::utf8_to_sjis(utf8, sjis));
  EXPECT_EQ(sjis.size(), 10000u);
  ASSERT_TRUE(kzsys::sjis_to_utf8(sjis, back));
  EXPECT_EQ(back, utf8);
}

}  // namespace
