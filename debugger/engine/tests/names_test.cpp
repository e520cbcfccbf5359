// Name lookups in scope order, duplicate marks of locals, the program-wide
// search with its deferred list of unloaded units, the C++ name texts and
// the symbol record fill.
#include <gtest/gtest.h>

#include <string>

#include "base/errors.h"
#include "kzdbg/engine.h"
#include "symbols/names.h"
#include "table_builder.h"

namespace {

class NamesTest : public ::testing::Test {
 protected:
  void SetUp() override { dbgClearErrors(); }
  void TearDown() override {
    symClearFoundIn();
    symSetUnitLoader(nullptr);
    dbgClearErrors();
  }
  static std::string foundModule() { return g_symFoundIn.moduleName ? g_symFoundIn.moduleName : "-"; }
};

TEST_F(NamesTest, StaticOfTheCurrentUnitBeatsAGlobalElsewhere) {
  TableBuilder b(2);
  b.name(0, "main");
  b.name(1, "io");
  SymbolNode* local = b.add(0, 1, SYM_STORAGE_FILE_STATIC, "x", 0x100);
  b.add(1, 1, SYM_STORAGE_GLOBAL, "x", 0x200);
  SymbolNode* g = b.add(1, 1, SYM_STORAGE_GLOBAL, "g", 0x204);
  b.install();
  b.setCurrent(0, nullptr);
  EXPECT_EQ(symFindSymbol(nullptr, nullptr, "x", 0), local);
  EXPECT_EQ(dbgGetErrorCount(), 0);
  EXPECT_EQ(foundModule(), "main");
  EXPECT_EQ(g_symFoundIn.isGlobal, 0u);
  EXPECT_EQ(g_symLastUnit, &b.unit(0));
  // A global found program-wide is taken as such.
  EXPECT_EQ(symFindSymbol(nullptr, nullptr, "g", 0), g);
  EXPECT_EQ(g_symFoundIn.isGlobal, 1u);
  EXPECT_EQ(foundModule(), "-");
  EXPECT_EQ(g_symLastUnit, &b.unit(1));
  // A unit named: only that unit's level.
  EXPECT_EQ(symFindSymbol("io", nullptr, "x", 0)->value, 0x200u);
  EXPECT_EQ(g_symFoundIn.isGlobal, 1u);
  EXPECT_EQ(symFindSymbol("io", nullptr, "nothing", 0), nullptr);
  EXPECT_EQ(symFindSymbol("nounit", nullptr, "x", 0), nullptr);
  EXPECT_EQ(symFindSymbol(nullptr, nullptr, nullptr, 0), nullptr);
}

TEST_F(NamesTest, TwoStaticsElsewhereAreAmbiguousAndTheLaterOneIsTaken) {
  TableBuilder b(3);
  b.add(0, 1, SYM_STORAGE_GLOBAL, "other", 4);
  b.add(1, 1, SYM_STORAGE_FILE_STATIC, "s", 0x10);
  SymbolNode* later = b.add(2, 1, SYM_STORAGE_FILE_STATIC, "s", 0x20);
  b.install();
  b.setCurrent(0, nullptr);
  EXPECT_EQ(symFindSymbol(nullptr, nullptr, "s", 0), later);
  ASSERT_EQ(dbgGetErrorCount(), 1);
  EXPECT_EQ(dbgGetErrorCode(0), DBG_WARN_DUPLICATE);
  EXPECT_EQ(foundModule(), "unit2");
  EXPECT_EQ(g_symFoundIn.isGlobal, 0u);
  // One static elsewhere: no warning.
  dbgClearErrors();
  uint32_t count = 0;
  EXPECT_EQ(symFindGlobalSymbol("other", &count, 0)->value, 4u);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(dbgGetErrorCount(), 0);
}

// A function f with parameters and locals in record order.
struct FunctionFixture {
  TableBuilder b{1};
  SymbolNode *f, *p, *i1, *i2, *j1, *j2, *j3, *zero, *after;
  FunctionFixture() {
    f = b.add(0, 0, SYM_STORAGE_GLOBAL, "f", 0x1000);
    p = b.add(0, 7, SYM_STORAGE_FRAME, "p", 8, 0x80000004u, 2);
    i1 = b.add(0, 1, SYM_STORAGE_FRAME, "i", 12, 0x80000004u, 1);
    j1 = b.add(0, 1, SYM_STORAGE_REGISTER, "j", 3, 0x80000004u, 1);
    zero = b.add(0, 1, SYM_STORAGE_FRAME, "z", 0, 0x80000004u, 1);
    i2 = b.add(0, 1, SYM_STORAGE_FRAME, "i", 16, 0x80000004u, 1 | 2);
    j2 = b.add(0, 1, SYM_STORAGE_FRAME, "j", 20, 0x80000005u, 1 | 2);
    j3 = b.add(0, 1, SYM_STORAGE_FRAME, "j", 24, 0x80000004u, 1 | 2);
    after = b.add(0, 1, SYM_STORAGE_GLOBAL, "i", 0x2000);
    b.install();
  }
};

TEST_F(NamesTest, LocalsOfAFunctionAndTheirDuplicateMarks) {
  FunctionFixture x;
  EXPECT_EQ(symFindSymbol("unit0", "f", "p", 0), x.p);
  EXPECT_EQ(symFindSymbol("unit0", "f", "i", 0), x.i1);
  EXPECT_EQ(foundModule(), "unit0");
  EXPECT_STREQ(g_symFoundIn.functionName, "f");
  // Same type: the first 0x40, the later 0x48. Different types: 0x60 on
  // both; a further one of the first node's type 0x48.
  EXPECT_EQ(x.i1->blockFlags & 0x68, 0x40);
  EXPECT_EQ(x.i2->blockFlags & 0x68, 0x48);
  EXPECT_EQ(symFindSymbol("unit0", "f", "j", 0), x.j1);
  EXPECT_EQ(x.j1->blockFlags & 0x68, 0x60);
  EXPECT_EQ(x.j2->blockFlags & 0x68, 0x60);
  EXPECT_EQ(x.j3->blockFlags & 0x68, 0x48);
  // Marking again changes nothing; the marks keep the locals visible.
  symMarkDuplicateLocals(x.i1);
  EXPECT_EQ(x.i1->blockFlags & 0x68, 0x40);
  EXPECT_EQ(symFindLocal(x.i1->next, "i"), x.i2);
  // A frame local at offset 0 is never found; the list ends at the next
  // unit-level node.
  EXPECT_EQ(symFindSymbol("unit0", "f", "z", 0), nullptr);
  EXPECT_EQ(symNextVisibleLocal(x.after), nullptr);
  EXPECT_EQ(symFindSymbol("unit0", "nofunction", "i", 0), nullptr);
  // The current function comes first in the scope order.
  x.b.setCurrent(0, "f");
  EXPECT_EQ(symFindSymbol(nullptr, nullptr, "i", 0), x.i1);
  x.b.setCurrent(0, nullptr);
  EXPECT_EQ(symFindSymbol(nullptr, nullptr, "i", 0), x.after);
}

TEST_F(NamesTest, DemangledNamesMatchOnlyWhenAsked) {
  TableBuilder b(1);
  b.name(0, "cp");
  SymbolNode* m = b.add(0, 0, SYM_STORAGE_GLOBAL, "get__3FooFv", 0x10);
  b.demangled(m, "get");
  b.install();
  EXPECT_EQ(symFindSymbol(nullptr, nullptr, "get", 0), nullptr);
  EXPECT_EQ(symFindSymbol(nullptr, nullptr, "get", 1), m);
  EXPECT_EQ(symFindSymbol(nullptr, nullptr, "get__3FooFv", 0), m);
}

TEST_F(NamesTest, GlobalFunctionCountsDistinctDefinitions) {
  TableBuilder b(3);
  SymbolNode* g = b.add(0, 0, SYM_STORAGE_GLOBAL, "g", 0x100);
  b.add(1, 0, SYM_STORAGE_GLOBAL, "g", 0x100);  // the same definition seen twice
  b.add(1, 1, SYM_STORAGE_FILE_STATIC, "h", 0x300);
  b.add(2, 1, SYM_STORAGE_GLOBAL, "h", 0x400);
  b.install();
  EXPECT_EQ(symFindGlobalFunction("g", 0), g);
  EXPECT_EQ(dbgGetErrorCount(), 0);
  b.add(2, 0, SYM_STORAGE_GLOBAL, "g", 0x500);
  b.install();
  EXPECT_EQ(symFindGlobalFunction("g", 0), g);
  EXPECT_EQ(dbgGetErrorCode(0), DBG_WARN_DUPLICATE);
  EXPECT_EQ(g_symLastUnit, &b.unit(0));
  // Statics do not qualify.
  EXPECT_EQ(symFindGlobalFunction("h", 0)->value, 0x400u);
}

// On demand: a unit is loaded when a public entry can settle the lookup.
std::vector<uint32_t> g_loads;
bool recordLoad(CompileUnit* u) {
  g_loads.push_back(u->index);
  u->loadState = 1;
  return true;
}

TEST_F(NamesTest, OnDemandLoadsOnlyUnitsThatSettleTheLookup) {
  TableBuilder b(4);
  b.add(1, 1, SYM_STORAGE_FILE_STATIC, "s", 0x10);
  b.add(2, 1, SYM_STORAGE_FILE_STATIC, "s", 0x20);
  b.add(3, 1, SYM_STORAGE_GLOBAL, "gv", 0x30);
  b.publicEntry(1, 2, "s");
  b.publicEntry(2, 2, "s");
  b.publicEntry(3, 1, "gv");
  b.install(true);
  for (uint32_t i = 0; i < 4; ++i) b.unit(i).loadState = 0;
  symSetUnitLoader(recordLoad);
  g_loads.clear();
  // A global: only its unit is loaded.
  uint32_t count = 9;
  SymbolNode* gv = symFindGlobalSymbol("gv", &count, 0);
  ASSERT_NE(gv, nullptr);
  EXPECT_EQ(gv->value, 0x30u);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(g_loads, std::vector<uint32_t>{3});
  // File-local statics of unloaded units: deferred, the last unit first.
  g_loads.clear();
  SymbolNode* s = symFindSymbol(nullptr, nullptr, "s", 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->value, 0x20u);
  EXPECT_EQ(g_loads, std::vector<uint32_t>{2});
  EXPECT_EQ(dbgGetErrorCode(0), DBG_WARN_DUPLICATE);
  EXPECT_EQ(g_symLastUnit, &b.unit(2));
  // A name no public entry holds loads nothing.
  g_loads.clear();
  EXPECT_EQ(symFindGlobalSymbol("none", &count, 0), nullptr);
  EXPECT_TRUE(g_loads.empty());
}

TEST(CppNames, SimpleAndQualifiedNames) {
  const struct {
    const char* linkage;
    const char* simple;     // null: -1
    const char* qualified;  // null: false
  } cases[] = {
      {"f__10A__pt__2_iFv", "f", "A<int>::f"},
      {"f__tm__2_i__1AFi_i", "f", "A::f<int>"},
      {"f__1AFi", "f", "A::f"},
      {"__nw__1AFUi", "operator new", "A::operator new"},
      {"__cl__1AFi", "operator ()", "A::operator ()"},
      {"__opi__1AFv", "operator int", "A::operator int"},
      {"x__1A", "x", "A::x"},
      {"x__L1__f__Fv", "x", "f"},
      {"f__Fi", "f", "f"},
      {"main", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.linkage);
    char buffer[2048];
    const int rc = cppSimpleName(c.linkage, buffer, sizeof buffer);
    if (c.simple) {
      ASSERT_EQ(rc, 0);
      EXPECT_STREQ(buffer, c.simple);
    } else {
      EXPECT_EQ(rc, -1);
    }
    char q[2048];
    EXPECT_EQ(cppQualifiedName(c.linkage, q), c.qualified != nullptr);
    if (c.qualified) {
      EXPECT_STREQ(q, c.qualified);
    }
  }
  uint32_t n = 0;
  EXPECT_TRUE(cppCountQualifiers("A::B::x", &n));
  EXPECT_EQ(n, 4u);
  EXPECT_FALSE(cppCountQualifiers("plain", &n));
  EXPECT_TRUE(cppHasScopeOperator("A::f"));
  EXPECT_FALSE(cppHasScopeOperator("A:f"));
  char small[4];
  EXPECT_EQ(cppSimpleName("f__1AFi", small, 2), -1);  // does not fit
}

// ---- Symbol records -----------------------------------------------------

TEST(SymbolRecords, BaseTypeTablesForEveryBaseType) {
  const uint16_t code[18] = {255, 3, 3, 3, 3, 3, 3, 3, 3, 255, 255, 4, 4, 4, 2, 1, 3, 3};
  const uint16_t sign[18] = {2, 0, 1, 0, 1, 0, 1, 0, 1, 2, 2, 0, 0, 0, 2, 2, 0, 1};
  for (uint32_t i = 0; i <= 18; ++i) {
    SCOPED_TRACE(i);
    SymbolNode n{};
    n.symKind = 1;
    n.storage = SYM_STORAGE_GLOBAL;
    n.typeIndex = 0x80000000u | i;
    SymbolRecord r{};
    symFillRecord(&r, &n);
    symFillRecordType(&r, &n);
    EXPECT_EQ(r.baseType, i <= 17 ? code[i] : 255);
    EXPECT_EQ(r.signedness, i <= 17 ? sign[i] : 2);
    EXPECT_EQ(r.floatClass, i >= 11 && i <= 13 ? static_cast<int16_t>(i - 11) : -1);
    EXPECT_EQ(symSignClass(0x80000000u | i), i <= 17 ? sign[i] : 2u);
  }
  EXPECT_EQ(symSignClass(0x80050003u), 0x00050002u);
}

TEST(SymbolRecords, FillsFromNodes) {
  TableBuilder b(1);
  SymbolNode* reg = b.add(0, 1, SYM_STORAGE_REGISTER, "r", 5, 0x80000004u, 1);
  SymbolNode* frame = b.add(0, 1, SYM_STORAGE_FRAME, "fr", 5, 0x80000004u, 1);
  SymbolNode* tag = b.add(0, 4, 1, "S");
  TypeNode* t = b.type(20, 1, 12, tag);
  SymbolNode* field = b.member(t, "x", 8);
  SymbolNode* bits = b.member(t, "b", 0);
  bits->storage = 2;
  bits->memberBit = 5;
  bits->size2 = 3;
  SymbolNode* var = b.add(0, 1, SYM_STORAGE_GLOBAL, "s", 0x100, 20);
  var->type = t;
  SymbolNode* fn = b.add(0, 0, SYM_STORAGE_GLOBAL, "fn", 0x200);
  DerivedStep step{};
  step.attribute = 0x40;
  DerivedChain chain{1, nullptr, &step};
  fn->derived = &chain;
  SymbolNode* param = b.add(0, 7, SYM_STORAGE_FRAME, "a", 8, 0x80000004u, 2);
  SymbolNode* bit = b.add(0, 9, 255, "flag", 0x300);
  bit->size = 6;
  b.install();
  SymbolRecord r{};
  symFillRecord(&r, reg);
  EXPECT_EQ(r.registerId, 5);
  EXPECT_EQ(r.local, 1u);
  symFillRecord(&r, frame);
  EXPECT_EQ(r.registerId, 0xFFFF);
  symFillRecord(&r, bits);
  symFillRecordType(&r, bits);
  EXPECT_EQ(r.baseType, 13);
  EXPECT_EQ(r.bitOffset, 5u);
  EXPECT_EQ(r.size2, 3u);
  EXPECT_EQ(r.owner, t);
  symFillRecord(&r, field);
  symFillRecordType(&r, field);
  EXPECT_EQ(r.memberOffset, 8u);
  EXPECT_EQ(r.symKind, 5);
  symFillRecord(&r, var);
  symFillRecordType(&r, var);
  EXPECT_EQ(r.baseType, 9);
  EXPECT_EQ(r.hasChildren, 1u);
  EXPECT_EQ(r.local, 0u);
  EXPECT_EQ(r.type, t);
  symFillRecordType(&r, tag);
  EXPECT_EQ(r.baseType, 11);
  EXPECT_EQ(r.hasChildren, 1u);
  symFillRecord(&r, fn);
  symFillRecordType(&r, fn);
  EXPECT_EQ(r.functionStep, 0);
  EXPECT_EQ(r.baseType, 0x8000 | 3);
  EXPECT_EQ(r.firstStep, &step);
  EXPECT_EQ(r.hasChildren, 1u);  // its parameter follows
  symFillRecord(&r, param);
  EXPECT_EQ(r.local, 1u);
  symFillRecord(&r, bit);
  symFillRecordType(&r, bit);
  EXPECT_EQ(r.baseType, 5);
  EXPECT_EQ(r.bitOffset, 6u);
  EXPECT_EQ(r.size, 1u);
  PublicEntry* e = b.publicEntry(0, 1, "pub");
  symFillRecordFromPublic(&r, e);
  EXPECT_EQ(r.valid, 0u);
  EXPECT_STREQ(r.name, "pub");
  EXPECT_EQ(r.signedness, 2);
  EXPECT_EQ(r.hasChildren, 1u);
  EXPECT_EQ(r.value, 0u);
}

}  // namespace
