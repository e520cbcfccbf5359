// Symbol resolution: member paths, base classes (offsets through bases of
// bases, a member in two bases), virtual bases read from the target,
// qualified C++ names, the symbol at an address and enumerator names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "base/errors.h"
#include "fake_services.h"
#include "kzdbg/engine.h"
#include "symbols/names.h"
#include "symbols/resolve.h"
#include "table_builder.h"

namespace {

char* copy(const char* s) { return s ? strdup(s) : nullptr; }

// A scoped name with owned texts.
struct Name {
  SymbolName n{};
  explicit Name(const char* symbol, const char* unit = nullptr, const char* function = nullptr) {
    n.symbolName = copy(symbol);
    n.moduleName = copy(unit);
    n.functionName = copy(function);
    n.isQualified = std::strstr(symbol, "::") ? 1 : 0;
  }
  ~Name() { symFreeName(&n); }
};

class ResolveTest : public ::testing::Test {
 protected:
  void SetUp() override { dbgClearErrors(); }
  void TearDown() override {
    symClearFoundIn();
    dbgClearErrors();
  }
  FakeServices fake_;
};

TEST_F(ResolveTest, MemberOfAStruct) {
  TableBuilder b(1);
  SymbolNode* tag = b.add(0, 4, 1, "S");
  TypeNode* t = b.type(20, 1, 12, tag);
  b.member(t, "a", 0);
  b.member(t, "x", 8);
  SymbolNode* s = b.add(0, 1, SYM_STORAGE_GLOBAL, "s", 0x100, 20);
  s->type = t;
  b.install();
  Name n("s.x");
  SymbolRecord r{};
  ASSERT_TRUE(symResolveName(&r, &n.n, 0));
  EXPECT_EQ(r.symKind, 5);
  EXPECT_EQ(r.value, 8u);
  EXPECT_EQ(r.memberOffset, 8u);
  EXPECT_EQ(r.virtualBaseOffset, -1);
  EXPECT_STREQ(r.name, "x");
  EXPECT_STREQ(n.n.symbolName, "s.x");
  EXPECT_EQ(n.n.isGlobal, 1u);
  Name missing("s.y");
  EXPECT_FALSE(symResolveName(&r, &missing.n, 0));
  Name plain("s");
  ASSERT_TRUE(symResolveName(&r, &plain.n, 0));
  EXPECT_EQ(r.value, 0x100u);
  EXPECT_EQ(r.baseType, 9);
}

// C : B1 (at 8), B2 (at 16); B1 : A1 (at 0, empty), A2 (at 4, member a at 2);
// both B1 and B2 have a member m.
struct Bases {
  TableBuilder b{1};
  TypeNode *c, *b1, *b2, *a1, *a2;
  SymbolNode *m1, *m2, *var;
  Bases() {
    a1 = b.type(30, 4, 4, b.add(0, 4, 1, "A1"));
    b.member(a1, "__vptr", 0);
    a2 = b.type(31, 4, 4, b.add(0, 4, 1, "A2"));
    b.member(a2, "a", 2);
    b1 = b.type(32, 4, 8, b.add(0, 4, 1, "B1"));
    m1 = b.member(b1, "m", 0);
    b.base(b1, a1, 0, 1, 0);
    b.base(b1, a2, 0, 1, 4);
    b2 = b.type(33, 4, 8, b.add(0, 4, 1, "B2"));
    m2 = b.member(b2, "m", 4);
    c = b.type(34, 4, 24, b.add(0, 4, 1, "C"));
    b.member(c, "own", 0);
    b.base(c, b1, 0, 1, 8);
    b.base(c, b2, 0, 1, 16);
    var = b.add(0, 1, SYM_STORAGE_GLOBAL, "c", 0x400, 34);
    var->type = c;
    b.install();
  }
};

TEST_F(ResolveTest, BaseOffsetsAccumulateThroughBasesOfBases) {
  Bases x;
  uint32_t offset = 99;
  TypeNode* holder = nullptr;
  SymbolNode* a = symFindMember(x.var, "a", &offset, &holder);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(offset, 12u);  // B1 at 8, A2 at 4 inside B1
  EXPECT_EQ(holder, x.a2);
  Name n("c.a");
  SymbolRecord r{};
  ASSERT_TRUE(symResolveName(&r, &n.n, 0));
  EXPECT_EQ(r.memberOffset, 14u);
  EXPECT_EQ(dbgGetErrorCount(), 0);
}

TEST_F(ResolveTest, AMemberInTwoBasesIsAmbiguousAndTheFirstBaseWins) {
  Bases x;
  uint32_t offset = 0;
  TypeNode* holder = nullptr;
  EXPECT_EQ(symFindMember(x.var, "m", &offset, &holder), x.m1);
  EXPECT_EQ(holder, x.b1);
  EXPECT_EQ(offset, 8u);
  ASSERT_EQ(dbgGetErrorCount(), 1);
  EXPECT_EQ(dbgGetErrorCode(0), DBG_WARN_DUPLICATE);
  // A member of the class itself hides its bases.
  dbgClearErrors();
  EXPECT_NE(symFindMember(x.var, "own", &offset, &holder), nullptr);
  EXPECT_EQ(dbgGetErrorCount(), 0);
  // The virtual function table pointer is found under its own name only.
  EXPECT_EQ(symFindMember(x.var, "vptr", &offset, &holder), nullptr);
}

// D has a virtual base V through the pointer member __p_V at offset 4.
TEST_F(ResolveTest, VirtualBasePointerIsReadFromTheTarget) {
  TableBuilder b(1);
  TypeNode* v = b.type(40, 4, 4, b.add(0, 4, 1, "V"));
  b.member(v, "x", 0);
  TypeNode* d = b.type(41, 4, 12, b.add(0, 4, 1, "D"));
  b.member(d, "y", 0);
  b.member(d, "__p_V", 4, 40, v);
  b.base(d, v, 1, 1, 0);
  SymbolNode* var = b.add(0, 1, SYM_STORAGE_GLOBAL, "d", 0x100, 41);
  var->type = d;
  b.install();
  Name n("d.x");
  SymbolRecord r{};
  ASSERT_TRUE(symResolveName(&r, &n.n, 0));
  EXPECT_EQ(r.virtualBaseOffset, 4);
  // The path through the pointer reads it (big-endian) at d + 4.
  fake_.target.memory[0x104] = {0x00, 0x00, 0x02, 0x00};
  Name p("d.V");
  ASSERT_TRUE(symResolveName(&r, &p.n, 0));
  EXPECT_STREQ(r.name, "V");
  EXPECT_EQ(r.value, 0x200u);
  EXPECT_EQ(r.memberOffset, 4u + 0x200u - 0x104u);
  // A failed read fails the resolution.
  fake_.target.memory.clear();
  Name q("d.V");
  EXPECT_FALSE(symResolveName(&r, &q.n, 0));
}

TEST_F(ResolveTest, QualifiedNamesAndTheSymbolAtAnAddress) {
  TableBuilder b(1);
  b.name(0, "cp");
  SymbolNode* tagA = b.add(0, 4, 1, "A");
  TypeNode* a = b.type(50, 4, 8, tagA);
  SymbolNode* member = b.member(a, "f__1AFv", 0);
  b.demangled(member, "f");
  SymbolNode* fx = b.member(a, "x", 4);
  (void)fx;
  b.typeName(tagA);
  SymbolNode* f = b.add(0, 0, SYM_STORAGE_GLOBAL, "f__1AFv", 0x800);
  b.demangled(f, "f");
  SymbolNode* g = b.add(0, 1, SYM_STORAGE_GLOBAL, "g", 0x900);
  b.install();
  uint32_t offset = 0;
  EXPECT_EQ(symFindQualified("A::f", &offset), member);
  EXPECT_EQ(symFindQualified("A::s.x", &offset), fx);  // only the last name of a dotted chain
  EXPECT_EQ(symFindQualified("A::s->x", &offset), fx);
  EXPECT_EQ(symFindQualified("A::this->x", &offset), nullptr);
  EXPECT_EQ(symFindQualified("A", &offset), nullptr);  // a path that ends at a class
  EXPECT_EQ(symFindQualified("A:f", &offset), nullptr);
  EXPECT_EQ(symFindQualified("B::f", &offset), nullptr);
  EXPECT_EQ(symFindTypeName("A"), tagA);
  Name n("A::f");
  SymbolRecord r{};
  ASSERT_TRUE(symResolveName(&r, &n.n, 0));
  EXPECT_EQ(r.value, 0x800u);
  EXPECT_STREQ(n.n.symbolName, "f__1AFv");
  EXPECT_STREQ(n.n.linkageName, "f");
  // Again: the recorded name now matches exactly.
  ASSERT_TRUE(symResolveName(&r, &n.n, 0));
  EXPECT_EQ(r.value, 0x800u);
  // The symbol at an exact address.
  SymbolName at{};
  TargetAddress where{0x900, 0, 0};
  b.section(0, 0x800, 0x9FF);
  b.install();
  ASSERT_TRUE(symFindScopeOfAddress(&where, &at));
  EXPECT_EQ(at.symbolName, g->name);
  EXPECT_STREQ(at.moduleName, "cp");
  EXPECT_EQ(at.isGlobal, 1u);
  EXPECT_EQ(at.isQualified, 0u);
  where.offset = 0x800;
  ASSERT_TRUE(symFindScopeOfAddress(&where, &at));
  EXPECT_EQ(at.isQualified, 1u);
  EXPECT_STREQ(at.linkageName, "f");
  where.offset = 0x901;
  EXPECT_FALSE(symFindScopeOfAddress(&where, &at));
}

TEST_F(ResolveTest, EnumeratorNamesAndNameCopies) {
  TableBuilder b(1);
  SymbolNode* tag = b.add(0, 4, 3, "Color");
  TypeNode* t = b.type(60, 3, 4, tag);
  SymbolNode* red = b.member(t, "RED", 0);
  red->symKind = (red->symKind & 0x80) | 6;
  SymbolNode* green = b.member(t, "GREEN", 2);
  green->symKind = (green->symKind & 0x80) | 6;
  SymbolNode* e = b.add(0, 1, SYM_STORAGE_GLOBAL, "e", 0x100, 60);
  e->type = t;
  b.install();
  Name n("e");
  EXPECT_STREQ(symWalkScope(&n.n, 2), "GREEN");
  EXPECT_EQ(symWalkScope(&n.n, 5), nullptr);
  SymbolName c{};
  ASSERT_EQ(symCopyName(&c, &n.n), 0);
  EXPECT_NE(c.symbolName, n.n.symbolName);
  EXPECT_STREQ(c.symbolName, "e");
  symFreeName(&c);
  EXPECT_EQ(c.symbolName, nullptr);
  // The part table refuses what it cannot hold and a nested use.
  EXPECT_EQ(symSplitName(std::string(2049, 'p').c_str()), -1);
  EXPECT_EQ(symSplitName("a.b.c"), 2);
  EXPECT_EQ(symSplitName("x"), -1);  // busy
  SymbolRecord r{};
  EXPECT_FALSE(symResolveName(&r, &n.n, 0));
  symFreeNameParts();
  EXPECT_TRUE(symResolveName(&r, &n.n, 0));
}

}  // namespace
