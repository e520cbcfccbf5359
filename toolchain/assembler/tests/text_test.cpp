// Text objects and character routines: growth rules, cuts, separators
// after double-byte characters, tab expansion, radix suffixes and line
// continuation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kzasm/text.h"

namespace {

using namespace kzasm;

TEST(Text, SetGrowsAndCuts) {
  TextObject t;
  TXTinit(t, 256);
  const std::string s300(300, 'a');
  TXTset(t, 0, s300.c_str());
  EXPECT_EQ(t.capacity, 512u);
  EXPECT_EQ(t.length, 300u);

  // Writing an empty text at an offset cuts the text there.
  TXTset(t, 60, "");
  EXPECT_EQ(t.length, 60u);
  EXPECT_EQ(std::string(TXTstr(t)), std::string(60, 'a'));

  // An offset beyond the buffer changes nothing.
  EXPECT_EQ(TXTset(t, 513, "x"), nullptr);
  EXPECT_EQ(t.length, 60u);

  // Appending past the capacity keeps the content.
  char* end = TXTset(t, 60, std::string(500, 'b').c_str());
  EXPECT_EQ(end, t.data + 560);
  EXPECT_GE(t.capacity, 560u);
  EXPECT_EQ(std::string(TXTstr(t), 61), std::string(60, 'a') + "b");
  TXTfree(t);
  EXPECT_EQ(t.data, nullptr);
}

TEST(Text, SetWithoutBuffer) {
  TextObject t;
  TXTset(t, 4, "xy");
  EXPECT_EQ(t.capacity, 256u);
  EXPECT_STREQ(TXTstr(t), "    xy");  // the bytes before the offset are blanks
  TXTfree(t);
}

TEST(Text, PutCharactersAndBytes) {
  TextObject t;
  TXTset(t, 0, "ab");
  char* p = TXTputc(t, t.data + 2, 'c');
  p = TXTput2(t, p, 'd', 'e');
  p = TXTput_n(t, p, "fgh", 3);
  EXPECT_STREQ(TXTstr(t), "abcdefgh");
  EXPECT_EQ(t.length, 8u);
  // A position outside the buffer writes nothing.
  char outside = 0;
  EXPECT_EQ(TXTputc(t, &outside, 'z'), &outside);
  EXPECT_STREQ(TXTstr(t), "abcdefgh");

  EXPECT_EQ(TXTput_bytes(t, 8, "12", 2), 2u);
  EXPECT_EQ(t.length, 10u);
  TXTfill(t, 300, '-', 10);
  EXPECT_GE(t.capacity, 310u);
  EXPECT_EQ(t.length, 10u);  // filling does not change the length
  EXPECT_EQ(t.data[305], '-');
  TXTfree(t);
}

TEST(Text, TrailingSeparator) {
  TextObject t;
  TXTset(t, 0, "dir");
  TXTadd_backslash(t);
  EXPECT_STREQ(TXTstr(t), "dir/");
  TXTadd_backslash(t);
  EXPECT_STREQ(TXTstr(t), "dir/");
  EXPECT_EQ(TXTends_backslash(t), 1);
  TXTfree(t);
}

TEST(Text, ExpandTabs) {
  TextObject t;
  TXTset(t, 0, "a\tbc\td");
  TXTexpand_tabs(t, 4);
  EXPECT_STREQ(TXTstr(t), "a   bc  d");
  TXTfree(t);
}

TEST(Text, RadixAndHexDigits) {
  struct Case {
    const char* token;  // the position is the end of the token
    int radix;
  } cases[] = {{"0FFH ", 16}, {"101B,", 2}, {"777Q)", 8}, {"99D ", 10}, {"12 ", 0}, {"0FFHx", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    const char* pos = c.token + std::strlen(c.token) - 1;
    EXPECT_EQ(AMradix(pos), c.radix);
  }
  EXPECT_EQ(AMhexdigit('7'), 7);
  EXPECT_EQ(AMhexdigit('f'), 15);
  EXPECT_EQ(AMhexdigit('F'), 15);
  EXPECT_EQ(AMhexdigit('g'), 16);
}

TEST(Text, LineContinuation) {
  struct Case {
    const char* line;
    int continues;
  } cases[] = {
      {"mov r1,r2 \\\n", 1},
      {"mov r1,r2 \\\\\n", 0},
      {"", 0},
      {"\\", 1},
      {"abc\\\r\n", 1},
      {"\x95\\\n", 0},  // the backslash is the second byte of a Shift_JIS character
      {"\x95\\\\\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(AMline_continues(c.line), c.continues);
  }
}

TEST(Text, DoubleByteTests) {
  EXPECT_TRUE(AMis_dbcs_pair(0x82, 0xA0));   // Shift_JIS
  EXPECT_TRUE(AMis_dbcs_pair(0xE0, 0x40));
  EXPECT_FALSE(AMis_dbcs_pair(0xB1, 0xB2));  // half-width katakana for the word reader
  EXPECT_TRUE(AMis_help_dbcs_pair(0xB1, 0xB2));  // an EUC-JP pair for the help listing
  EXPECT_FALSE(AMis_dbcs_pair(0x41, 0x42));
  EXPECT_FALSE(AMis_dbcs_pair(0x82, 0x20));
}

}  // namespace
