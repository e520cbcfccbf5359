// Value fields, value lists, file kinds and message boxes.
#include "base/numbers.h"
#include "cmdlang_fakes.h"
#include "core_fixture.h"
#include "kzdbg/core_strings.h"
#include "kzdbg/value_field.h"

namespace {

class ValueFieldTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    cmdSetEvaluator(&engine);
    numSetDefaultRadix(16);
    SetCoreLanguage(0x0411);
  }
  void TearDown() override {
    cmdSetEvaluator(nullptr);
    CoreTest::TearDown();
  }
  static CExprValue valueField(uint32_t size) {
    CExprValue f;
    f.ExprValueReset(0);
    f.ExprValueSetSize(size);
    return f;
  }
  FakeEngine engine;
};

TEST_F(ValueFieldTest, DefaultsOfTheConstructors) {
  const CExprValue a;
  EXPECT_EQ(a.addressMode, 1u);
  EXPECT_EQ(a.radix, 16u);
  EXPECT_EQ(a.prefix, 1u);
  EXPECT_EQ(a.value.size, 4u);
  const CExprValueEx v(7, 0);
  EXPECT_EQ(v.addressMode, 0u);
  EXPECT_EQ(v.radix, 0u);
  EXPECT_EQ(v.prefix, 0u);
  EXPECT_EQ(v.ExprValueGetWord(), 7u);
  EXPECT_EQ(v.upper, 0xFFFFFFFFu);
  EXPECT_EQ(v.rangeFlag, 0u);
}

TEST_F(ValueFieldTest, EnteredValuesAreMaskedToTheFieldSize) {
  const struct {
    uint32_t size;
    const char* text;
    uint32_t low;
  } cases[] = {{1, "H'1FF", 0xFF}, {2, "H'1FF", 0x1FF}, {4, "H'1FF", 0x1FF}, {2, "0x12345", 0x2345},
               {1, "0x1234", 0x34}};
  for (const auto& c : cases) {
    CExprValue f = valueField(c.size);
    EXPECT_EQ(f.ExprValueSetText(c.text), 0) << c.text;
    EXPECT_EQ(f.ExprValueGetWord(), c.low) << c.size << " " << c.text;
    EXPECT_EQ(f.ExprValueGetHighWord(), 0u);
    EXPECT_EQ(f.value.size, c.size);
  }
  CExprValue wide = valueField(8);
  EXPECT_EQ(wide.ExprValueSetText("0x123456789"), 0);
  EXPECT_EQ(wide.ExprValueGetHighWord(), 1u);  // other sizes keep the value
  CExprValue f = valueField(4);
  f.ExprValueSetWord(0x1234);
  f.ExprValueSetSize(1);
  EXPECT_EQ(f.ExprValueGetWord(), 0x1234u);  // until the next evaluation
}

TEST_F(ValueFieldTest, WithoutTheLanguagesEvaluatorTheEnginesEvaluates) {
  cmdSetEvaluator(nullptr);
  CExprValue f = valueField(1);
  EXPECT_EQ(f.ExprValueSetText("H'1FF"), 0);
  EXPECT_EQ(f.ExprValueGetWord(), 0xFFu);
  CExprValue g = valueField(2);
  EXPECT_EQ(g.ExprValueSetText("0x12345"), 0);
  EXPECT_EQ(g.ExprValueGetWord(), 0x2345u);
  CExprValue a;
  EXPECT_EQ(a.ExprValueSetText("  H'400000"), 0);
  EXPECT_EQ(a.ExprValueGetWord(), 0x400000u);
  EXPECT_NE(a.ExprValueSetText("1 +"), 0);
  dbgClearErrors();
}

TEST_F(ValueFieldTest, FormatsInItsRadixWithOrWithoutPrefix) {
  CExprValue f = valueField(1);
  f.ExprValueSetRadix(16);
  f.ExprValueSetWord(255);
  EXPECT_EQ(f.ExprValueGetText(), "H'FF");
  f.ExprValueSetPrefixFlag(0);
  EXPECT_EQ(f.ExprValueGetText(), "FF");
  f.ExprValueSetSize(4);
  f.ExprValueSetRadix(10);
  EXPECT_EQ(f.ExprValueGetText(), "255");
  CExprValue s = valueField(4);
  s.ExprValueSetRadix(10);
  s.ExprValueSetPrefixFlag(0);
  EXPECT_EQ(s.ExprValueSetText("-2"), 0);
  s.ExprValueSetSigned(1);
  EXPECT_EQ(s.ExprValueGetText(), "-2");
  s.ExprValueSetSigned(0);
  EXPECT_EQ(s.ExprValueGetText(), "4294967294");
  CExprValue a;  // address mode, with a symbol
  engine.symbols["main"] = 0x1000;
  a.ExprValueSetWord(0x1000);
  EXPECT_EQ(a.ExprValueGetText(), "H'00001000");
  a.symbol = 1;
  EXPECT_EQ(a.ExprValueGetText(), "main");
  a.ExprValueSetWord(0x1004);
  EXPECT_EQ(a.ExprValueGetText(), "H'00001004");
  EXPECT_EQ(dbgGetErrorCount(), 0);
}

TEST_F(ValueFieldTest, FloatingTextsInBinaryOrOctalBecomeHexadecimal) {
  const struct {
    const char* in;
    const char* out;
    int result;
  } cases[] = {{"B'101", "H'00000005", 0},
               {"Q'12.5", "H'0000000A.5", 0},
               {"  b'1", "  H'00000001", 0},
               {"1.5", "1.5", 0},
               {"B'102", "B'102", -1}};
  for (const auto& c : cases) {
    std::string t = c.in;
    EXPECT_EQ(FloatTextRadixToHex(t), c.result) << c.in;
    EXPECT_EQ(t, c.out);
  }
  EXPECT_EQ(dbgGetErrorCode(0), 7);
  dbgClearErrors();
  CExprValue f = valueField(4);
  f.ExprValueSetKind(EXPR_KIND_FLOAT);
  f.ExprValueSetWord(0x1234);
  EXPECT_EQ(f.ExprValueSetText("B'102"), 7);  // not evaluated
  EXPECT_EQ(f.ExprValueGetWord(), 0x1234u);
}

TEST_F(ValueFieldTest, RangeCheck) {
  CExprValueEx f(0, 1);
  f.ExprValueSetRange(1, 65535);
  uint32_t out = 0;
  EXPECT_EQ(f.ExprValueParseInRange("0", &out), 1);
  EXPECT_EQ(f.ExprValueParseInRange("1", &out), 0);
  EXPECT_EQ(f.ExprValueParseInRange("0xFFFF", &out), 0);
  EXPECT_EQ(out, 65535u);
  EXPECT_EQ(f.ExprValueParseInRange("0x10000", &out), 1);
  f.ExprValueSetRange(static_cast<uint32_t>(-1), 10);
  f.ExprValueSetSigned(1);
  f.ExprValueSetWord(static_cast<uint32_t>(-1));
  EXPECT_EQ(f.ExprValueCheckRange(), 0);
  f.ExprValueSetSigned(0);
  EXPECT_EQ(f.ExprValueCheckRange(), -1);
}

TEST_F(ValueFieldTest, ValueListsJoinWithCommaAndBlank) {
  CExprValueList list;
  list.header.ExprValueSetRadix(10);
  list.header.ExprValueSetPrefixFlag(0);
  for (const char* text : {"1,2,3", "1, 2 ,3"}) {
    EXPECT_EQ(list.ValueListParse(text), 0);
    EXPECT_EQ(list.ValueListGetText(), "1, 2, 3");
  }
  EXPECT_NE(list.ValueListParse("1,nosuchsymbol,3"), 0);  // the failing part's code
  EXPECT_EQ(list.ValueListCount(), 1u);
  list.header.ExprValueSetSize(8);
  list.ValueListSetWords(std::vector<uint32_t>{5, 6}.data(), 2);
  list.ValueListAddI64(I64Value{0, 2, 1});
  EXPECT_EQ(list.ValueListCount(), 3u);
  I64Value last{};
  EXPECT_TRUE(list.ValueListPopI64(&last));
  EXPECT_EQ(last.high, 1u);
  EXPECT_EQ(last.low, 2u);
  EXPECT_EQ(list.ValueListGetWords(), (std::vector<uint32_t>{5, 6}));
}

TEST_F(ValueFieldTest, FileKindsByExtension) {
  const struct {
    const char* name;
    uint32_t kind;
  } cases[] = {{"a.SUP", 0}, {"b.lst", 1}, {"c.PRC", 2}, {"d.abs", 3},    {"d.ABS", 3},     {"noext", 3},
               {"e.IHX", 4}, {"f.ehx", 5}, {"g.HEX", 6}, {"h.mhx", 7},    {"i.bin", 8},     {"j.COV", 9},
               {"k.log", 11}, {"m.c", 14}, {"n.txt", 16}, {"dir.x/file", 3}, {"dir\\y.z\\f", 3}};
  for (const auto& c : cases) EXPECT_EQ(FileKindOf(c.name), c.kind) << c.name;
  CFileField f;
  f.FileFieldSetName("prog.HEX");
  EXPECT_EQ(f.FileFieldGetKind(), kFileHex);
  EXPECT_EQ(f.limit, 520u);
}

TEST_F(ValueFieldTest, MessageBoxFamily) {
  ui.boxAnswers = {kAnswerOk, kAnswerYes, kAnswerCancel};
  EXPECT_EQ(MsgNotSupported(), kAnswerOk);
  EXPECT_EQ(AskYesNoFmt(9034, "x"), kAnswerYes);
  EXPECT_EQ(AskYesNoCancelId(9035), kAnswerCancel);
  ASSERT_EQ(ui.log.size(), 3u);
  EXPECT_EQ(ui.log[0], "box 0 8313: このｺﾏﾝﾄﾞは現在ｻﾎﾟｰﾄされていません");
  EXPECT_EQ(ui.log[1], "box 4 9034: x 中断しますか？");
  EXPECT_EQ(ui.log[2], "box 3 9035: 中断");
}

}  // namespace
