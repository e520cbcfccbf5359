// Call texts: the function's symbol gives the address and the call
// description, each argument is evaluated and fitted to its parameter.
#include <cstring>
#include <deque>

#include "run_fixture.h"
#include "table_builder.h"

namespace {

using kzfake::FakeBackend;

class CallTextTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    fake.reg[23] = 0x300;
    fake.reg[18] = 0x8000;
    TableBuilder& t = tables_;
    t.name(0, "main");
    SymbolNode* pointTag = t.add(0, 4, 0, "point", 0, 0x10);
    TypeNode* point = t.type(0x10, 1, 8, pointTag);
    t.member(point, "x", 0, 0x80000003u);
    t.member(point, "y", 4, 0x80000003u);
    // int add(int a, unsigned short c)
    SymbolNode* add = t.add(0, 0, 2, "add", 0x500, 0x80000003u);
    t.add(0, 7, 6, "a", 8, 0x80000003u, 2);
    t.add(0, 7, 6, "c", 12, 0x80000004u, 2)->size = 2;
    t.add(0, 1, 6, "sum", static_cast<uint32_t>(-4), 0x80000003u, 1);
    // double scale(float x), an interrupt function void tick(void)
    SymbolNode* scale = t.add(0, 0, 2, "scale", 0x600, 0x8000000Cu);
    scale->size = 8;
    t.add(0, 7, 6, "x", 8, 0x8000000Bu, 2);
    SymbolNode* tick = t.add(0, 0, 2, "tick", 0x680, 0x8000000Fu);
    tick->attributes |= 0x20;
    tick->size = 0;
    // struct point make(int v), unsigned char* where(void)
    SymbolNode* make = t.add(0, 0, 2, "make", 0x700, 0x10);
    make->type = point;
    t.add(0, 7, 6, "v", 8, 0x80000003u, 2);
    SymbolNode* where = t.add(0, 0, 2, "where", 0x800, 0x80000002u);
    step_.attribute = 0x88;
    chain_ = DerivedChain{1, nullptr, &step_};
    where->derived = &chain_;
    t.add(0, 1, 2, "g", 0x2000, 0x80000003u);
    t.section(0, 0x500, 0x8FF);
    SymbolNode* fns[] = {add, scale, tick, make, where};
    for (int i = 0; i < 5; ++i) {
      scopes_[i] = FunctionScope{};
      scopes_[i].start = fns[i]->value;
      scopes_[i].last = fns[i]->value + 0x7F;
      scopes_[i].function = fns[i];
      scopes_[i].prev = i ? &scopes_[i - 1] : nullptr;
      scopes_[i].next = i < 4 ? &scopes_[i + 1] : nullptr;
    }
    t.unit(0).scopeFirst = &scopes_[0];
    t.unit(0).scopeLast = &scopes_[4];
    t.install();
  }
  void TearDown() override {
    ufReset();
    RunTest::TearDown();
  }
  // Runs to the return break with the result registers set.
  void ReturnWith(uint32_t r4, uint32_t r5 = 0) {
    fake.script = {FakeBackend::Stopped(0x300, 5)};
    ASSERT_EQ(ugRunRequest(UG_GO, 0, 1, 0), 0);
    fake.reg[4] = r4;
    fake.reg[5] = r5;
    PollToEnd();
  }
  TableBuilder tables_{1};
  FunctionScope scopes_[5];
  DerivedStep step_{};
  DerivedChain chain_{};
};

TEST_F(CallTextTest, ArgumentsFitTheirParameters) {
  ASSERT_EQ(ufCallFunction("add( 2, -1 )", 0), 0) << dbgGetErrorCode(0);
  EXPECT_EQ(fake.reg[23], 0x500u);
  EXPECT_EQ(fake.reg[4], 2u);
  EXPECT_EQ(fake.reg[5], 0xFFFFu);  // unsigned short
  EXPECT_EQ(fake.reg[17], 0x300u);
  ReturnWith(0xFFFFFFFD);
  EXPECT_EQ(ugGetStopReason(), 253u);
  EXPECT_EQ(ufGetReturnKind(), UF_RET_S32);
  EXPECT_STREQ(ufGetCalledName(), "add");
  UfCallResult r{};
  ASSERT_EQ(ufGetCallResultRecord(&r), 0);
  EXPECT_EQ(r.value.high, 0xFFFFFFFFu);
  EXPECT_EQ(r.isSigned, 1u);
  EXPECT_EQ(fake.reg[23], 0x300u);

  // A float parameter takes a floating argument converted to 4 bytes.
  ASSERT_EQ(ufCallFunction("scale(1.5)", 0), 0) << dbgGetErrorCode(0);
  EXPECT_EQ(fake.reg[4], 0x3FC00000u);
  ReturnWith(0x40040000u, 0);  // 2.5
  EXPECT_EQ(ufGetReturnKind(), UF_RET_DOUBLE);
  ASSERT_NE(ufGetCallResult(), nullptr);
  EXPECT_NE(std::string(ufGetCallResult()).find("2.5"), std::string::npos) << ufGetCallResult();
}

TEST_F(CallTextTest, ResultKindsFromTheFunctionsType) {
  ASSERT_EQ(ufCallFunction("make(3)", 0), 0) << dbgGetErrorCode(0);
  EXPECT_EQ(fake.reg[4], 0x7FF8u);  // the area below the stack
  EXPECT_EQ(fake.reg[5], 3u);
  ReturnWith(0x7FF8u);
  EXPECT_EQ(ufGetReturnKind(), UF_RET_STRUCT);

  ASSERT_EQ(ufCallFunction("where()", 0), 0) << dbgGetErrorCode(0);
  ReturnWith(0x1234u);
  EXPECT_EQ(ufGetReturnKind(), UF_RET_U32);

  // An interrupt function: PS and the return address on the system stack.
  fake.reg[22] = 0x20;
  ASSERT_EQ(ufCallFunction("tick()", 0), 0) << dbgGetErrorCode(0);
  EXPECT_EQ(fake.reg[23], 0x680u);
  EXPECT_EQ(fake.Peek(0x7FF8, 4), (std::vector<uint8_t>{0, 0, 3, 0}));
  ufReset();
}

TEST_F(CallTextTest, RefusedTexts) {
  struct Case {
    const char* text;
    uint16_t error;
  };
  const Case cases[] = {
      {"add 1", 3},          // no parenthesis
      {"add(1, 2", 3},       // no closing one
      {"nosuch(1)", 17},
      {"g(1)", 17},          // not a function
      {"add(1)", 28},        // too few
      {"add(1, 2, 3)", 28},  // too many
      {"add(1.5, 2)", 28},   // floating for an integer
      {"scale(2)", 28},      // an integer for a float
      {"add(1, nosuch)", 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    dbgClearErrors();
    EXPECT_NE(ufCallFunction(c.text, 0), 0);
    EXPECT_EQ(dbgGetErrorCode(0), c.error);
    EXPECT_FALSE(ufIsCallPending());
    EXPECT_EQ(fake.reg[23], 0x300u);
  }
}

}  // namespace
