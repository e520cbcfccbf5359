// Expressions over symbols of in-memory tables: globals, pointers,
// arrays, structures, bit fields, members of the current object, casts to
// tags; the enumeration and the symbolic names of addresses.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <string>

#include "base/arch.h"
#include "base/errors.h"
#include "base/numbers.h"
#include "expr/expr.h"
#include "expr_check.h"
#include "fake_services.h"
#include "run/memory.h"
#include "symbols/enumerate.h"
#include "table_builder.h"

namespace {

int frameAt8000(const SymbolRecord*, const void*, TargetAddress* out) {
  *out = TargetAddress{0x8000, 0, 0};
  return 0;
}
int alwaysActive(const SymbolRecord*, const void*) { return 1; }

class ExprSymbolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dbgClearErrors();
    numSetDefaultRadix(16);
    fake_.installed.archWord3 = [] { return 64; };
    engSetServices(&fake_.installed);
    const SymLocationHooks hooks{frameAt8000, alwaysActive};
    symSetLocationHooks(&hooks);
    TableBuilder& t = tables_;
    t.name(0, "main");
    SymbolNode* pointTag = t.add(0, 4, 0, "point", 0, 0x10);
    point_ = t.type(0x10, 1, 8, pointTag);
    pointTag->size = 8;
    t.member(point_, "x", 0, 0x80000003u);
    t.member(point_, "y", 4, 0x80000003u);
    t.typeName(pointTag);
    SymbolNode* bitsTag = t.add(0, 4, 0, "bits", 0, 0x11);
    TypeNode* bits = t.type(0x11, 1, 1, bitsTag);
    SymbolNode* f3 = t.member(bits, "f3", 0, 0x80000004u);
    f3->storage = 2;
    f3->memberBit = 5;
    f3->size = 1;
    f3->size2 = 3;
    SymbolNode* classTag = t.add(0, 4, 3, "C", 0, 0x12);
    TypeNode* cls = cls_ = t.type(0x12, 4, 8, classTag);
    t.member(cls, "v", 0, 0x80000003u);
    t.member(cls, "w", 4, 0x80000003u);
    t.typeName(classTag);

    t.add(0, 1, 2, "g", 0x2000, 0x80000003u);
    SymbolNode* pt = t.add(0, 1, 2, "pt", 0x2010, 0x10);
    pt->type = point_;
    pt->size = 8;
    SymbolNode* p = t.add(0, 1, 2, "p", 0x2020, 0x10);
    p->type = point_;
    p->size = 8;
    p->derived = chain(pointerStep());
    SymbolNode* q = t.add(0, 1, 2, "q", 0x2030, 0x80000003u);
    q->derived = chain(pointerStep());
    SymbolNode* q2 = t.add(0, 1, 2, "q2", 0x2034, 0x80000003u);
    q2->derived = chain(pointerStep());
    SymbolNode* a = t.add(0, 1, 2, "a", 0x2100, 0x80000003u);
    a->derived = chain(arrayStep(4));
    SymbolNode* bv = t.add(0, 1, 2, "bv", 0x2200, 0x11);
    bv->type = bits;
    bv->size = 1;
    t.add(0, 1, 2, "w", 0x2040, 0x80000003u);
    t.add(0, 1, 4, "s", 0x2044, 0x80000003u);
    SymbolNode* m = t.add(0, 0, 2, "m", 0x1000, 0x80000003u);
    (void)m;
    SymbolNode* self = t.add(0, 7, 6, "this", 8, 0x12, 2);
    self->type = cls;
    self->derived = chain(pointerStep());
    t.add(0, 1, 6, "v", static_cast<uint32_t>(-4), 0x80000003u, 1);
    t.section(0, 0x1000, 0x1FFF);
    t.section(0, 0x2000, 0x2FFF);
    t.install();
    t.setCurrent(0, "m");

    word(0x2000, 5);
    word(0x2010, 7);
    word(0x2014, 8);
    word(0x2020, 0x2010);
    word(0x2030, 0x1000);
    word(0x2034, 0x1010);
    word(0x210C, 3);
    fake_.target.memory[0x2200] = {0xE0};
    word(0x8008, 0x3000);  // this
    word(0x3000, 0x11);    // this->v
    word(0x3004, 0x22);    // this->w
    word(0x7FFC, 0x33);    // the local v
    word(0x2040, 0x44);    // the global w
  }
  void TearDown() override {
    symSetLocationHooks(nullptr);
    dbgClearErrors();
  }
  DerivedStep* pointerStep() {
    DerivedStep& s = steps_.emplace_back();
    s.attribute = 0x88;
    return &s;
  }
  DerivedStep* arrayStep(uint32_t n) {
    dims_.push_back(n);
    DerivedStep& s = steps_.emplace_back();
    s.attribute = 0x00;
    s.bound = 4;
    s.dimensionCount = 1;
    s.dimensions = &dims_.back();
    return &s;
  }
  DerivedChain* chain(DerivedStep* first) {
    DerivedChain& c = chains_.emplace_back();
    c.stepCount = 1;
    c.first = first;
    return &c;
  }
  void word(uint32_t address, uint32_t value) {
    fake_.target.memory[address] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                                     static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  }
  FakeServices fake_;
  TableBuilder tables_{1};
  TypeNode* point_ = nullptr;
  TypeNode* cls_ = nullptr;
  std::deque<DerivedStep> steps_;
  std::deque<DerivedChain> chains_;
  std::deque<uint32_t> dims_;
};

struct SymCase {
  const char* text;
  uint16_t error;
  uint64_t value;
  uint32_t size;
};

TEST_F(ExprSymbolTest, TableOfTexts) {
  const SymCase cases[] = {
      {"g", 0, 5, 4},
      {"g + 1", 0, 6, 8},
      {"pt.x", 0, 7, 4},
      {"pt.y", 0, 8, 4},
      {"p->y", 0, 8, 4},
      {"(*p).x", 0, 7, 4},
      {"q + 2", 0, 0x1008, 8},
      {"2 + q", 0, 0x1008, 8},
      {"q - 1", 0, 0xFFC, 8},
      {"q2 - q", 0, 4, 4},
      {"a[3]", 0, 3, 4},
      {"&a[3]", 0, 0x210C, 4},
      {"a", 0, 0x2100, 4},
      {"&g", 0, 0x2000, 4},
      {"sizeof(pt)", 0, 8, 4},  // sizeof has the module's address width
      {"sizeof a", 0, 16, 4},
      {"sizeof(struct point)", 0, 8, 4},
      {"((struct point*)0x2010)->y", 0, 8, 4},
      {"((point*)0x2010)->x", 0, 7, 4},
      {"(char)g", 0, 5, 1},
      {"bv.f3", 0, 7, 1},
      {"v", 0, 0x33, 4},     // a local beats a member of the current object
      {"w", 0, 0x22, 4},     // a member beats a global
      {"\\w", 0, 0x44, 4},
      {"this->v", 0, 0x11, 4},
      {"pt", 29, 0, 0},
      {"pt.z", 32, 0, 0},
      {"*g", 7, 0, 0},
      {"g.x", 32, 0, 0},
      {"nosuch", 17, 0, 0},
  };
  for (const SymCase& c : cases) {
    SCOPED_TRACE(c.text);
    ExprValue v;
    if (!EvaluateExpecting(c.text, c.error, &v)) continue;
    EXPECT_EQ((static_cast<uint64_t>(v.value.integer.high) << 32) | v.value.integer.low, c.value);
    EXPECT_EQ(v.size, c.size);
  }
}

// The size of sizeof's result follows the module in force, whatever file
// was read before it.
TEST_F(ExprSymbolTest, SizeofFollowsTheLoadedModulesWidth) {
  ExprValue v{};
  tables_.module().addressWidth = 2;
  ASSERT_EQ(exprEvaluateText("sizeof(pt)", &v), 0);
  EXPECT_EQ(v.size, 2u);
  EXPECT_EQ(v.value.integer.low, 8u);
  tables_.module().addressWidth = 0;
  ASSERT_EQ(exprEvaluateText("sizeof a", &v), 0);
  EXPECT_EQ(v.size, 4u);
}

// Names stand for members of the current object only inside a function
// that has the object pointer this; a C global named this is no object.
TEST_F(ExprSymbolTest, OutsideAMemberFunctionNamesAreNoMembersOfThis) {
  SymbolNode* global = tables_.add(0, 1, 2, "this", 0x2010, 0x10);
  global->type = point_;
  global->size = 8;
  tables_.install();
  struct Case {
    const char* function;
    const char* text;
    uint16_t error;
    uint32_t value;
  };
  const Case cases[] = {
      {"m", "w", 0, 0x22},       // this->w inside the member function
      {nullptr, "w", 0, 0x44},   // the global w outside it
      {nullptr, "x", 17, 0},     // no member x of the global this
      {nullptr, "this.x", 0, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.function ? c.function : "-") + " " + c.text);
    tables_.setCurrent(0, c.function);
    ExprValue v;
    if (!EvaluateExpecting(c.text, c.error, &v)) continue;
    EXPECT_EQ(v.value.integer.low, c.value);
  }
}

// Member pointers hold a data member's offset + 1, or 0xFFFF and the
// address of a virtual member function in the word after it.
TEST_F(ExprSymbolTest, MemberPointers) {
  TableBuilder& t = tables_;
  SymbolNode* obj = t.add(0, 1, 2, "obj", 0x3000, 0x12);
  obj->type = cls_;
  obj->size = 8;
  SymbolNode* pc = t.add(0, 1, 2, "pc", 0x2300, 0x12);
  pc->type = cls_;
  pc->derived = chain(pointerStep());
  struct Pointer {
    const char* name;
    uint32_t at;
  };
  for (const Pointer& m : {Pointer{"mw", 0x2310}, Pointer{"mv", 0x2318}, Pointer{"m0", 0x2320}}) {
    DerivedStep* step = pointerStep();
    step->attribute = 0xC8;
    t.add(0, 1, 2, m.name, m.at, 0x80000003u)->derived = chain(step);
  }
  t.install();
  word(0x2300, 0x3000);
  word(0x2310, 5);  // w at offset 4
  word(0x2318, 0xFFFF);
  word(0x231C, 0x1234);
  word(0x2320, 0);
  struct Case {
    const char* text;
    uint16_t error;
    uint32_t value;
  };
  const Case cases[] = {
      {"obj.*mw", 0, 0x22},
      {"pc->*mw", 0, 0x22},
      {"obj.*mv", 0, 0x1234},
      {"pc->*mv", 0, 0x1234},
      {"obj.*m0", 7, 0},     // a null member pointer
      {"pt.*mw", 7, 0},      // not a class
      {"obj.*g", 7, 0},      // not a member pointer
      {"1.5 .* mw", 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    dbgClearErrors();
    uint32_t v = 0;
    const int rc = exprEvaluateU32(c.text, &v);
    if (c.error) {
      EXPECT_EQ(rc, -1);
      EXPECT_EQ(dbgGetErrorCode(0), c.error);
      continue;
    }
    EXPECT_EQ(rc, 0) << dbgGetErrorCode(0);
    EXPECT_EQ(v, c.value);
  }
  // The data member's address is the object's plus the offset.
  TargetAddress at{};
  ASSERT_EQ(exprTextToAddress("&(obj.*mw)", &at), 0) << dbgGetErrorCode(0);
  EXPECT_EQ(at.offset, 0x3004u);
}

TEST_F(ExprSymbolTest, BitFieldOrderAndItems) {
  fake_.installed.archBlockBitFieldOrder = [] { return 1; };
  engSetServices(&fake_.installed);
  uint32_t n = 9;
  EXPECT_EQ(exprEvaluateU32("bv.f3", &n), 0);
  EXPECT_EQ(n, 0u);  // MSB-first: shift 8 - 5 - 3
  ExprItem item{};
  ASSERT_EQ(exprParseItem("a[3]", &item), 0);
  EXPECT_EQ(item.state, 1u);
  EXPECT_EQ(item.location.offset, 0x210Cu);
  EXPECT_EQ(exprIsSimpleItem(&item), 4u);
  exprFreeItem(&item);
  ASSERT_EQ(exprParseItem("a", &item), 0);
  uint32_t count = 0;
  EXPECT_EQ(exprItemElementInfo(&item, &count), 4u);
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(exprIsSimpleItem(&item), 16u);
  exprFreeItem(&item);
  TargetAddress at{};
  EXPECT_EQ(exprTextToBitAddress("g:3", &at), 0);
  EXPECT_EQ(at.offset, 5u);  // the value of g, bit 3
  EXPECT_EQ(at.bit, 3);
  EXPECT_EQ(exprTextToAddress("&pt.y", &at), 0);
  EXPECT_EQ(at.offset, 0x2014u);
}

TEST_F(ExprSymbolTest, Enumeration) {
  SymbolRecord r{};
  SymbolName filter{};
  filter.moduleName = const_cast<char*>("main");
  ASSERT_EQ(symBeginSymbols(&r, &filter), 0);
  std::string names;
  while (symNextSymbol(&r)) names += std::string(r.name) + " ";
  EXPECT_NE(names.find("a bv g m p pt q q2 s w"), std::string::npos) << names;
  SymbolName globals{};
  globals.isGlobal = 1;
  ASSERT_EQ(symBeginSymbols(&r, &globals), 0);
  names.clear();
  while (symNextSymbol(&r)) names += std::string(r.name) + " ";
  EXPECT_EQ(names.find(" s "), std::string::npos) << names;
  EXPECT_NE(names.find("g "), std::string::npos) << names;
  SymbolName byName{};
  byName.symbolName = const_cast<char*>("pt");
  EXPECT_EQ(symBeginSymbols(&r, &byName), ENUM_MEMBERS);
  EXPECT_STREQ(r.name, "pt");
  EXPECT_STREQ(symGetLastTypeName(), "point");
  names.clear();
  while (symNextSymbol(&r)) names += std::string(r.name) + " ";
  EXPECT_EQ(names, "x y ");
  byName.symbolName = const_cast<char*>("pt.x");
  EXPECT_EQ(symBeginSymbols(&r, &byName), ENUM_FINISHED);
  EXPECT_STREQ(r.name, "x");
  EXPECT_EQ(symNextSymbol(&r), 0);
  byName.symbolName = const_cast<char*>("pt.z");
  EXPECT_EQ(symBeginSymbols(&r, &byName), ENUM_NONE);
  EXPECT_EQ(symBeginElements("point"), ENUM_ELEMENTS);
  EXPECT_EQ(symNextSymbol(&r), 1);
  EXPECT_STREQ(r.name, "x");
  EXPECT_EQ(symBeginTypeNames(), ENUM_TYPE_NAMES);
  names.clear();
  while (symNextSymbol(&r)) names += std::string(r.name) + " ";
  EXPECT_EQ(names, "point C ");
  SymbolName function{};
  function.functionName = const_cast<char*>("m");
  ASSERT_EQ(symBeginSymbols(&r, &function), 0);
  names.clear();
  while (symNextSymbol(&r)) names += std::string(r.name) + " ";
  EXPECT_EQ(names, "m this v ");
  EXPECT_EQ(symGetUnitCount(), 1);
  EXPECT_STREQ(symGetUnitName(0), "main");
  EXPECT_EQ(symGetUnitName(1), nullptr);
  EXPECT_EQ(symGetUnitState(0), 1);
  EXPECT_EQ(symGetUnitState(5), -2);
}

TEST_F(ExprSymbolTest, SymbolicNames) {
  char text[64];
  TargetAddress at{0x2000, 0, 0};
  ASSERT_EQ(symAddressToName(&at, text, sizeof text), 1);
  EXPECT_STREQ(text, "\\g");
  at.offset = 0x2044;
  ASSERT_EQ(symAddressToName(&at, text, sizeof text), 1);
  EXPECT_STREQ(text, "main\\s");
  at.offset = 0x2045;
  EXPECT_EQ(symScopeNameOfAddress(&at, text, sizeof text), 0);
  EXPECT_STREQ(text, "");
  SymbolName local{};
  local.moduleName = const_cast<char*>("main");
  local.functionName = const_cast<char*>("f");
  local.symbolName = const_cast<char*>("y");
  symFormatScopeName(&local, text, sizeof text);
  EXPECT_STREQ(text, "main\\f\\y");
  SymbolName function{};
  function.isGlobal = 1;
  function.functionName = const_cast<char*>("f");
  symFormatScopeName(&function, text, sizeof text);
  EXPECT_STREQ(text, "\\f");
}

TEST(EnumerationEmpty, NothingLoaded) {
  SymbolRecord r{};
  SymbolName all{};
  EXPECT_EQ(symBeginSymbols(&r, &all), ENUM_NONE);
  EXPECT_EQ(symNextSymbol(&r), 0);
  EXPECT_EQ(symGetUnitState(0), -2);
}

// Register variables by name, in the registers ENTER stores them in: a
// long long high part first in R3 and low part in R4, a double in R5 and
// R6, a float in R7. What the assignment stores reads back the same.
class ExprRegisterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dbgClearErrors();
    numSetDefaultRadix(16);
    fake_.installed.archWord3 = [] { return 64; };  // 8-byte literals
    engSetServices(&fake_.installed);
    const SymLocationHooks hooks{frameAt8000, alwaysActive};
    symSetLocationHooks(&hooks);
    // struct rs { short hi; unsigned short lo; int w; char bf : 3 (bit 5); }.
    SymbolNode* tag = tables_.add(0, 4, 0, "rs", 0, 0x10);
    TypeNode* rs = tables_.type(0x10, 1, 12, tag);
    tag->size = 12;
    tables_.member(rs, "hi", 0, 0x80000005u)->size = 2;
    tables_.member(rs, "lo", 2, 0x80000006u)->size = 2;
    tables_.member(rs, "w", 4, 0x80000003u);
    SymbolNode* bf = tables_.member(rs, "bf", 8, 0x80000004u);
    bf->storage = 2;
    bf->memberBit = 5;
    bf->size = 1;
    bf->size2 = 3;
    // Views of the same bytes: int *p at 4, int arr[1] at 8.
    pointer_.attribute = 0x88;
    tables_.member(rs, "p", 4, 0x80000003u)->derived = chain(&pointer_);
    array_.bound = 4;
    array_.dimensionCount = 1;
    array_.dimensions = &one_;
    tables_.member(rs, "arr", 8, 0x80000003u)->derived = chain(&array_);
    tables_.add(0, 0, SYM_STORAGE_GLOBAL, "f", 0x1000);
    tables_.add(0, 1, SYM_STORAGE_REGISTER, "ll", 3, 0x80000007u, 1)->size = 8;
    tables_.add(0, 1, SYM_STORAGE_REGISTER, "d", 5, 0x8000000Cu, 1)->size = 8;
    tables_.add(0, 1, SYM_STORAGE_REGISTER, "fl", 7, 0x8000000Bu, 1);
    tables_.add(0, 1, SYM_STORAGE_REGISTER, "ld", 8, 0x8000000Cu, 1)->size = 12;
    // struct rs r in R9..R11.
    SymbolNode* r = tables_.add(0, 1, SYM_STORAGE_REGISTER, "r", 9, 0x10, 1);
    r->type = rs;
    r->size = 12;
    // The same structure at a register id that holds no more than 4 bytes.
    SymbolNode* rn = tables_.add(0, 1, SYM_STORAGE_REGISTER, "rn", REG_FIRST_NARROW, 0x10, 1);
    rn->type = rs;
    rn->size = 12;
    tables_.install();
    tables_.setCurrent(0, "f");
  }
  void TearDown() override {
    symSetLocationHooks(nullptr);
    dbgClearErrors();
  }
  uint64_t Value(const char* text) {
    ExprValue v{};
    EXPECT_EQ(exprEvaluateText(text, &v), 0) << text << ": " << dbgGetErrorCode(0);
    return (static_cast<uint64_t>(v.value.integer.high) << 32) | v.value.integer.low;
  }
  int Assign(const char* variable, const char* value) {
    ExprItem item{};
    ExprValue v{};
    if (exprParseItem(variable, &item) != 0 || exprEvaluateText(value, &v) != 0) return -1;
    const int rc = umAssignVariable(&item, &v, 0);
    exprFreeItem(&item);
    return rc;
  }
  std::map<uint16_t, uint32_t>& regs() { return fake_.target.registers; }
  DerivedChain* chain(DerivedStep* first) {
    DerivedChain& c = chains_.emplace_back();
    c.stepCount = 1;
    c.first = first;
    return &c;
  }
  FakeServices fake_;
  DerivedStep pointer_{}, array_{};
  uint32_t one_ = 1;
  std::deque<DerivedChain> chains_;
  TableBuilder tables_{1};
};

TEST_F(ExprRegisterTest, ReadsAndAssignmentsShareTheRegisterLayout) {
  regs()[3] = 0xFFFFFFFF;
  regs()[4] = 0xFFFFFFFE;
  regs()[5] = 0x3FF80000;  // 1.5
  regs()[6] = 0;
  regs()[7] = 0x40200000;  // 2.5
  EXPECT_EQ(Value("ll"), ~uint64_t(1));
  EXPECT_EQ(Value("ll / +2"), ~uint64_t(0));  // signed, over all 64 bits
  EXPECT_EQ(Value("(int)d"), 1u);
  EXPECT_EQ(Value("(int)fl"), 2u);

  ASSERT_EQ(Assign("ll", "1122334455667788"), 0);
  ASSERT_EQ(Assign("d", "2.0"), 0);
  ASSERT_EQ(Assign("fl", "-1.5"), 0);
  EXPECT_EQ(regs()[3], 0x11223344u);
  EXPECT_EQ(regs()[4], 0x55667788u);
  EXPECT_EQ(regs()[5], 0x40000000u);
  EXPECT_EQ(regs()[6], 0u);
  EXPECT_EQ(regs()[7], 0xBFC00000u);
  EXPECT_EQ(Value("ll"), 0x1122334455667788u);
  EXPECT_EQ(Value("(int)d"), 2u);
  EXPECT_EQ(Value("(int)fl"), ~uint64_t(0));
  // A 12-byte floating value takes three registers, four bytes each.
  for (uint16_t r = 8; r <= 11; ++r) regs()[r] = 0xA5A5A5A5u;
  ASSERT_EQ(Assign("ld", "-3.0"), 0);
  EXPECT_EQ(Value("(int)ld"), ~uint64_t(2));
  EXPECT_NE(regs()[8], 0xA5A5A5A5u);
  EXPECT_EQ(regs()[11], 0xA5A5A5A5u);
}

// The members of a structure held in registers are the registers' bytes in
// target order, four to a register; an assignment changes only its own bytes.
TEST_F(ExprRegisterTest, MembersOfARegisterHeldStructure) {
  regs()[9] = 0x1234FFFE;
  regs()[10] = 0x2ABBCCDD;
  regs()[11] = 0xE7A5A5A5;
  EXPECT_EQ(Value("r.hi"), 0x1234u);
  EXPECT_EQ(Value("r.lo"), 0xFFFEu);
  EXPECT_EQ(Value("r.w"), 0x2ABBCCDDu);
  EXPECT_EQ(Value("r.bf"), 7u);
  ASSERT_EQ(Assign("r.lo", "1"), 0);
  ASSERT_EQ(Assign("r.w", "-1"), 0);
  ASSERT_EQ(Assign("r.bf", "2"), 0);
  EXPECT_EQ(regs()[9], 0x12340001u);
  EXPECT_EQ(regs()[10], 0xFFFFFFFFu);
  EXPECT_EQ(regs()[11], 0x47A5A5A5u);
  EXPECT_EQ(Value("r.bf"), 2u);
  EXPECT_TRUE(fake_.target.memory.empty());
  // A member in registers has no address.
  ExprValue v{};
  EXPECT_NE(exprEvaluateText("&r.w", &v), 0);
  EXPECT_EQ(dbgGetErrorCode(0), EXPR_ERR_NO_ADDRESS);
  // A pointer member is read from the registers and points into memory; an
  // array member has no address to stand for it.
  regs()[10] = 0x3000;
  fake_.target.memory[0x3000] = {0, 0, 0, 0x55};
  EXPECT_EQ(Value("r.p"), 0x3000u);
  EXPECT_EQ(Value("*r.p"), 0x55u);
  dbgClearErrors();
  EXPECT_NE(exprEvaluateText("r.arr", &v), 0);
  EXPECT_EQ(dbgGetErrorCode(0), EXPR_ERR_OPERAND);
  // Beyond its first register such an object is refused like any wider value.
  regs()[REG_FIRST_NARROW] = 0xABCD0000;
  EXPECT_EQ(Value("rn.hi"), 0xFFFFFFFFFFFFABCDu);
  dbgClearErrors();
  EXPECT_NE(exprEvaluateText("rn.w", &v), 0);
  EXPECT_EQ(dbgGetErrorCode(0), DBG_ERR_PARAMETER);
  dbgClearErrors();
  EXPECT_NE(Assign("rn.w", "1"), 0);
  EXPECT_EQ(dbgGetErrorCode(0), DBG_ERR_PARAMETER);
}

}  // namespace
