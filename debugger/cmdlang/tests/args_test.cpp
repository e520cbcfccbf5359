// Argument values in the parsed record: ranges, decimal lists, omitted
// items, keyword groups, rest, strings, bit ranges, paths, radix prefixes,
// lenient lists; and the separator, range and string helpers.
#include "fixture.h"

namespace {

// Turns command lines into a CmdParsed record and checks the typed values left in its argument
// array. Most tests go through parse(), which yields the command id or -1, then read p through the
// accessors or the first error through dbgGetErrorCode(0). The record p is shared by the calls
// within a test, so each parse() replaces what the previous one produced. The last test needs no
// record and calls the separator, range and string helpers directly.
class CmdArgs : public CmdTest {
 protected:
  CmdParsed p{};
  // parse() frees only the previous record, so the last one of each test is released here.
  void TearDown() override {
    cmdFreeParsed(&p);
    CmdTest::TearDown();
  }
  // Clearing the errors first makes error 0 belong to this line and not to an earlier one.
  // References and pointers taken from p end with the next call, because it frees the old record;
  // p{} makes the first free act on a zeroed record.
  int parse(const char* text) {
    cmdFreeParsed(&p);
    dbgClearErrors();
    char line[CMD_LINE_MAX + 2];
    std::snprintf(line, sizeof line, "%s", text);
    return cmdParseLine(line, &p);
  }
  // The accessors cast value without looking at kind, so the caller must know which type the
  // command's argument has at that index.
  const CmdRangeRecord& range(int i) { return *(const CmdRangeRecord*)p.args[i]->value; }
  uint32_t integer(int i) { return ((const ExprValue*)p.args[i]->value)->value.integer.low; }
  const char* text(int i) { return (const char*)p.args[i]->value; }
  uint16_t kind(int i) { return p.args[i]->kind; }
};

TEST_F(CmdArgs, AddressRanges) {
  ASSERT_EQ(parse("SHOW MEMORY 100..1FF"), CMD_SHOW_MEMORY);
  EXPECT_EQ(range(0).isRange, 1u);
  EXPECT_EQ(range(0).from.offset, 0x100u);
  EXPECT_EQ(range(0).endOffset, 0x1FFu);
  // A plus sign makes the end relative to the start: 100 + 10 gives 110 in hex, not 10F.
  ASSERT_EQ(parse("SHOW MEMORY 100 .. + 10"), CMD_SHOW_MEMORY);
  EXPECT_EQ(range(0).endOffset, 0x110u);
  // A single address still fills endOffset, with its own offset; isRange is what tells the two
  // forms apart.
  ASSERT_EQ(parse("DUMP 300"), CMD_DUMP);
  EXPECT_EQ(range(0).isRange, 0u);
  EXPECT_EQ(range(0).endOffset, 0x300u);
  // The quote of a radix prefix must not open a quoted string, or the dots after it would be
  // missed.
  ASSERT_EQ(parse("SHOW MEMORY H'FF..H'100"), CMD_SHOW_MEMORY);
  EXPECT_EQ(range(0).from.offset, 0xFFu);
  EXPECT_EQ(range(0).endOffset, 0x100u);
  // A reversed range (13) is told apart from one whose end is missing (5).
  EXPECT_EQ(parse("SHOW MEMORY 200..100"), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 13);
  EXPECT_EQ(parse("SHOW MEMORY 100.."), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 5);
  EXPECT_EQ(parse("SET VECTOR 1, 100..200"), -1);  // no range form here
  EXPECT_EQ(dbgGetErrorCode(0), 3);
  // A lone dot is an item of its own kind, not the beginning of a range.
  ASSERT_EQ(parse("SHOW MEMORY 10, ., 20..30"), CMD_SHOW_MEMORY);
  ASSERT_EQ(p.argCount, 3);
  EXPECT_EQ(kind(1), CMD_ARG_CURRENT);
}

TEST_F(CmdArgs, DecimalListsIgnoreTheDefaultRadix) {
  ASSERT_EQ(parse("CANCEL BREAK 1, 3"), CMD_CANCEL_BREAK);
  ASSERT_EQ(p.argCount, 2);
  EXPECT_EQ(integer(0), 1u);
  EXPECT_EQ(integer(1), 3u);
  // 10 must come out as ten although the default radix is 16, and the radix must be unchanged
  // afterwards.
  ASSERT_EQ(parse("CANCEL BREAK 10"), CMD_CANCEL_BREAK);
  EXPECT_EQ(integer(0), 10u);
  EXPECT_EQ(numGetDefaultRadix(), 16);
  // The relative end works for decimal ranges too: 3 + 4 gives 7.
  ASSERT_EQ(parse("SHOW VECTOR 3..+4"), CMD_SHOW_VECTOR);
  const CmdDecimalRange& d = *(const CmdDecimalRange*)p.args[0]->value;
  EXPECT_EQ(d.isRange, 1u);
  EXPECT_EQ(d.first, 3u);
  EXPECT_EQ(d.last, 7u);
}

TEST_F(CmdArgs, SeparatorsAndMissingItems) {
  // The code for a trailing comma depends on the command: 4 here, 5 for SET BREAK.
  EXPECT_EQ(parse("DUMP 100,"), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 4);
  EXPECT_EQ(parse("SET BREAK main,"), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 5);
  // An omitted item keeps its slot, so the second address stays at index 1.
  ASSERT_EQ(parse("GO , 2000"), CMD_GO);
  ASSERT_EQ(p.argCount, 2);
  EXPECT_EQ(kind(0), CMD_ARG_OMITTED);
  EXPECT_EQ(range(1).from.offset, 0x2000u);
  EXPECT_EQ(parse("GO 1, 2, 3"), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 4);
  EXPECT_EQ(parse("MOVE 100..1FF"), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 5);
}

TEST_F(CmdArgs, KeywordGroupAfterAList) {
  // A keyword and its value take two slots: the address at 0, the list at 1 and 2, s at 3 and its
  // 4 at index 4.
  ASSERT_EQ(parse("SEARCH MEMORY 100..1FF = 1, 2, s=4"), CMD_SEARCH_MEMORY);
  ASSERT_EQ(p.argCount, 5);
  EXPECT_EQ(kind(0), CMD_ARG_ADDRESS);
  EXPECT_EQ(integer(1), 1u);
  EXPECT_EQ(integer(2), 2u);
  EXPECT_EQ(kind(3), CMD_KW_S);
  EXPECT_EQ(kind(4), CMD_ARG_INTEGER);
  EXPECT_EQ(integer(4), 4u);
  EXPECT_EQ(parse("SEARCH MEMORY 100..1FF = 1, x=4"), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 3);
  // The keyword group closes the list, so even a bare comma after it is refused.
  EXPECT_EQ(parse("SEARCH MEMORY 100..1FF = 1, s=4,"), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 3);
  // Both members of SEARCH TRACE's second form, one left out.
  ASSERT_EQ(parse("SEARCH TRACE d=5, f=3"), CMD_SEARCH_TRACE);
  // Three keyword and value pairs make six slots. The absent middle pair is marked omitted at 2
  // and 3, which keeps f at 4.
  ASSERT_EQ(p.argCount, 6);
  EXPECT_EQ(kind(0), CMD_KW_D);
  EXPECT_EQ(kind(2), CMD_ARG_OMITTED);
  EXPECT_EQ(kind(3), CMD_ARG_OMITTED);
  EXPECT_EQ(kind(4), CMD_KW_F);
}

TEST_F(CmdArgs, RestStringsAndDecoding) {
  ASSERT_EQ(parse("SET VARIABLE name = any text"), CMD_SET_VARIABLE);
  EXPECT_STREQ(text(0), "name");
  EXPECT_STREQ(text(1), "any text");
  // The parser sees a backslash and a t here, and must store one tab character.
  ASSERT_EQ(parse("SET ALIAS a = \"a\\tb\""), CMD_SET_ALIAS);
  EXPECT_STREQ(text(1), "a\tb");
  ASSERT_EQ(parse("SET ALIAS a = \"\""), CMD_SET_ALIAS);
  EXPECT_STREQ(text(1), "");
  EXPECT_EQ(parse("SET ALIAS a = \"a\"b\""), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 6);
  // The text holds a zero byte, so the length has to come from count; a C string would end after
  // the a.
  ASSERT_EQ(parse("FILL /ASCII 100..1FF = \"a\\0b\""), CMD_FILL);
  const CmdBytes& b = *(const CmdBytes*)p.args[1]->value;
  ASSERT_EQ(b.count, 3u);
  EXPECT_EQ(b.bytes[1], 0);
}

TEST_F(CmdArgs, BitAddresses) {
  // Bit numbers past 7 carry into the address: 100:8 becomes 101 bit 0. Both ends then name the
  // same bit and endOffset is 1, so in bit form it is not an end address.
  ASSERT_EQ(parse("SHOW MEMORY /BIT 100:8..101:0"), CMD_SHOW_MEMORY);
  EXPECT_EQ(range(0).from.offset, 0x101u);
  EXPECT_EQ(range(0).from.bit, 0u);
  EXPECT_EQ(range(0).endOffset, 1u);
  ASSERT_EQ(parse("SHOW MEMORY /BIT 100:3"), CMD_SHOW_MEMORY);
  EXPECT_EQ(range(0).from.isBit, 1u);
  EXPECT_EQ(range(0).from.bit, 3u);
  ASSERT_EQ(parse("SHOW MEMORY /BIT :5"), CMD_SHOW_MEMORY);
  EXPECT_EQ(range(0).from.offset, 0u);
  // Bit 32 is out of range, the second line lacks the bit number and the third lacks the colon;
  // all share code 15.
  for (const char* bad : {"SHOW MEMORY /BIT 100:32", "SHOW MEMORY /BIT 100:", "SHOW MEMORY /BIT 100"}) {
    EXPECT_EQ(parse(bad), -1) << bad;
    EXPECT_EQ(dbgGetErrorCode(0), 15) << bad;
  }
  // The order is judged on address and bit together: 101:0 is bit 808 hex and 100:7 is bit 807, so
  // the end lies one bit before the start.
  EXPECT_EQ(parse("SHOW MEMORY /BIT 101:0..100:7"), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 13);
}

TEST_F(CmdArgs, DataAddressesAndValuesTakeAMask) {
  ASSERT_EQ(parse("SET DATATRACEAREA 200 &= 0F0"), CMD_SET_DATATRACEAREA);
  auto* a = (const CmdDataAddress*)p.args[0]->value;
  EXPECT_EQ(a->address.offset, 0x200u);
  EXPECT_EQ(a->hasMask, 1u);
  EXPECT_EQ(a->mask, 0xF0u);
  ASSERT_EQ(parse("SET DATATRACEAREA 300"), CMD_SET_DATATRACEAREA);
  EXPECT_EQ(((const CmdDataAddress*)p.args[0]->value)->hasMask, 0u);
  ASSERT_EQ(parse("SET DATAEVENT 1, 200, D=12 &= 0FF"), CMD_SET_DATAEVENT);
  const CmdDataValue* v = nullptr;
  // Searches by kind, so the test does not depend on which slot the D= value lands in.
  for (int i = 0; i < p.argCount; ++i)
    if (kind(i) == CMD_ARG_DATA_VALUE) v = (const CmdDataValue*)p.args[i]->value;
  ASSERT_TRUE(v);
  EXPECT_EQ(v->value.value.integer.low, 0x12u);
  EXPECT_EQ(v->hasMask, 1u);
  EXPECT_EQ(v->mask.low, 0xFFu);
  // A mask needs a value before it and digits after it; either one missing counts as a missing
  // item.
  for (const char* bad : {"SET DATATRACEAREA &= 3", "SET DATATRACEAREA 200 &="}) {
    EXPECT_EQ(parse(bad), -1) << bad;
    EXPECT_EQ(dbgGetErrorCode(0), 5) << bad;
  }
}

TEST_F(CmdArgs, Paths) {
  ASSERT_EQ(parse("INITIALIZE \"a b.abs\""), CMD_INITIALIZE);
  EXPECT_STREQ(text(0), "a b.abs");
  EXPECT_EQ(parse("INITIALIZE \"a b.abs\" x"), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 3);
  EXPECT_EQ(parse("INITIALIZE \"a b.abs"), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 6);
  // 520 characters is the longest path accepted; one more gives code 6, the same as an unclosed
  // quote.
  std::string ok = "INITIALIZE " + std::string(520, 'p');
  EXPECT_EQ(parse(ok.c_str()), CMD_INITIALIZE);
  std::string tooLong = "INITIALIZE " + std::string(521, 'p');
  EXPECT_EQ(parse(tooLong.c_str()), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 6);
}

TEST_F(CmdArgs, LenientListsKeepEmptyItems) {
  static const uint32_t kBatch[] = {CMD_ARG_PATH, CMD_ARG_TEXT | CMD_ARG_LIST | CMD_ARG_MAY_END, 10, 0};
  // With a last argument of 1 the empty middle item is kept as an empty string; with 0 the same
  // text fails with code 5.
  ASSERT_EQ(cmdParseArgList("f.prc, , x", kBatch, &p, 1), 0);
  ASSERT_EQ(p.argCount, 3);
  EXPECT_STREQ(text(0), "f.prc");
  EXPECT_STREQ(text(1), "");
  EXPECT_STREQ(text(2), "x");
  EXPECT_EQ(cmdParseArgList("f.prc, , x", kBatch, &p, 0), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 5);
}

TEST(CmdArgHelpers, SeparatorsRangesAndCharacters) {
  // at is the offset of the first separator outside quotes and braces. An unclosed quote hides the
  // rest, so "open, b gives 8, the end of the text.
  struct Sep {
    const char* text;
    const char* sep;
    int at;
  };
  const Sep seps[] = {
      {"a, b", ",", 1},        {"\"a,b\", c", ",", 5},     {"'a', b", ",", 3},
      {"H'1,2", ",", 3},       {"{a,b},c", ",", 5},        {"a=b", "=", 1},
      {"x &= 3", "&=", 2},     {"\"open, b", ",", 8},       {"B'10,2", "", 4},
  };
  for (const Sep& s : seps) EXPECT_EQ(cmdFindSeparator(s.text, s.sep) - s.text, s.at) << s.text;

  CmdRangeText r;
  // form is 0 for no range, since one dot does not split, 1 for an absolute end and 2 for a
  // relative end, whose plus sign and blanks are dropped.
  EXPECT_EQ(cmdSplitRange("1.5", &r), 0);
  EXPECT_EQ(r.form, 0);
  EXPECT_EQ(cmdSplitRange("a .. b", &r), 0);
  EXPECT_EQ(r.form, 1);
  EXPECT_STREQ(r.start, "a");
  EXPECT_STREQ(r.end, "b");
  EXPECT_EQ(cmdSplitRange("a..+ 4", &r), 0);
  EXPECT_EQ(r.form, 2);
  EXPECT_STREQ(r.end, "4");
  EXPECT_EQ(cmdSplitRange(".5", &r), 6);

  struct Ch {
    const char* in;
    char out;
    int used;
  };
  // used counts the input characters consumed. \x41 and octal \101 both give 65, while \x without
  // a hex digit and unknown escapes give the letter itself.
  const Ch chs[] = {{"\\n", 10, 2}, {"\\t", 9, 2},  {"\\x41", 'A', 4}, {"\\xg", 'x', 2},
                    {"\\101", 'A', 4}, {"\\q", 'q', 2}, {"\\\"", '"', 2}, {"z", 'z', 1}};
  for (const Ch& c : chs) {
    char out = 0;
    const char* e = cmdDecodeChar(c.in, &out);
    ASSERT_NE(e, nullptr) << c.in;
    EXPECT_EQ(out, c.out) << c.in;
    EXPECT_EQ(e - c.in, c.used) << c.in;
  }
  char out;
  EXPECT_EQ(cmdDecodeChar("\\", &out), nullptr);
  // Decoding works in place, hence the writable arrays; a doubled quote becomes one.
  char s1[] = "\"a\"\"b\"";
  EXPECT_EQ(cmdDecodeString(s1), 0);
  EXPECT_STREQ(s1, "a\"b");
  // The final quote is escaped, so the string never closes.
  char s2[] = "\"ab\\\"";
  EXPECT_EQ(cmdDecodeString(s2), -1);
  char s3[] = "abc";
  uint32_t n = 0;
  EXPECT_EQ(cmdDecodeBinaryString(s3, &n), 273);
}

}  // namespace
