// The enumeration's by-name mode over locals that share a name, the shown
// locals of a function's list, base classes handed out as their tags and
// the code ranges of one source file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "expr/expr.h"
#include "fake_services.h"
#include "symbols/enumerate.h"
#include "table_builder.h"

namespace {

class EnumerateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dbgClearErrors();
    engSetServices(&fake_.installed);
    TableBuilder& t = t_;
    t.name(0, "main");
    // f: parameters, then its body, then the next global.
    f_ = t.add(0, 0, 2, "f", 0x1000);
    t.add(0, 7, 6, "p0", 0, 0x80000004u, 2);   // frame offset 0: not shown
    t.add(0, 7, 6, "p1", 8, 0x80000004u, 2);
    t.add(0, 7, 1, "p2", 4, 0x80000004u, 2);   // in a register
    t.add(0, 1, 6, "x", 0, 0x80000004u, 2);    // a variable at the parameter level
    t.add(0, 1, 6, "y", 0, 0x80000004u, 1);    // frame offset 0: not shown
    t.add(0, 1, 1, "r", 5, 0x80000004u, 1);
    t.add(0, 1, 4, "st", 0x2000, 0x80000004u, 1);
    t.add(0, 2, 6, "l", 0x1010, 0x80000004u, 1);
    t.add(0, 6, 0, "e", 3, 0x80000004u, 1);
    t.add(0, 1, 2, "gl", 0x2004, 0x80000004u, 1);  // a global inside the body
    t.add(0, 9, 1, "bt", 7, 0x80000004u, 1);
    t.add(0, 1, 2, "g2", 0x2008);
    // h: two locals named i of different types, two named k of one type.
    t.add(0, 0, 2, "h", 0x1100);
    t.add(0, 1, 6, "i", static_cast<uint32_t>(-4), 0x80000004u, 1);
    t.add(0, 1, 6, "k", static_cast<uint32_t>(-8), 0x80000004u, 1);
    t.add(0, 1, 6, "i", static_cast<uint32_t>(-12), 0x80000003u, 1);
    t.add(0, 1, 6, "k", static_cast<uint32_t>(-16), 0x80000004u, 1);
    // class D : B with a member d; "__v_V" names a base that is no plain
    // base entry.
    SymbolNode* bTag = t.add(0, 4, 3, "B", 0, 0x20);
    TypeNode* b = t.type(0x20, 4, 8, bTag);
    t.member(b, "b1", 0);
    t.member(b, "b2", 4);
    SymbolNode* vTag = t.add(0, 4, 3, "V", 0, 0x22);
    TypeNode* v = t.type(0x22, 4, 4, vTag);
    t.member(v, "v1", 0);
    SymbolNode* dTag = t.add(0, 4, 3, "D", 0, 0x21);
    TypeNode* d = t.type(0x21, 4, 16, dTag);
    t.member(d, "__b_B", 0, 0x20, b);
    t.member(d, "__v_V", 8, 0x22, v);
    t.member(d, "d", 12);
    t.base(d, b, 0, 1, 0);
    t.base(d, v, 1, 1, 8);
    t.typeName(bTag);
    t.typeName(dTag);
    SymbolNode* dv = t.add(0, 1, 2, "dv", 0x3000, 0x21);
    dv->type = d;
    dv->size = 16;
    t.install();
    t.setCurrent(0, nullptr);
  }
  static std::string listed() {
    std::string s;
    SymbolRecord r{};
    while (symNextSymbol(&r)) s += std::string(r.name) + " ";
    return s;
  }
  FakeServices fake_;
  TableBuilder t_{1};
  SymbolNode* f_ = nullptr;
};

TEST_F(EnumerateTest, ShownLocalsOfAFunctionsList) {
  std::string shown;
  SymbolNode* n = f_;
  int rc = 0;
  while ((rc = symNextLocal(&n)) == 0) {
    shown += std::string(n->name) + " ";
    n = n->next;
  }
  EXPECT_EQ(shown, "p1 p2 r st l e bt ");
  EXPECT_EQ(rc, -1);
  ASSERT_NE(n, nullptr);
  EXPECT_STREQ(n->name, "g2");  // the first node outside the function
  // A node is judged by itself: the start need not be the function.
  SymbolNode* y = f_;
  while (std::string(y->name) != "y") y = y->next;
  ASSERT_EQ(symNextLocal(&y), 0);
  EXPECT_STREQ(y->name, "r");
  SymbolNode* last = nullptr;
  EXPECT_EQ(symNextLocal(&last), -1);
  // A global follows f's nodes; none follows g2's.
  EXPECT_EQ(symHasGlobalAfter(f_), 0);
  SymbolNode* g2 = f_;
  while (std::string(g2->name) != "g2") g2 = g2->next;
  EXPECT_EQ(symHasGlobalAfter(g2), 0);  // dv
}

TEST_F(EnumerateTest, LocalsOfOneNameWithDifferentTypesAreListedInTurn) {
  SymbolRecord r{};
  SymbolName filter{};
  filter.moduleName = const_cast<char*>("main");
  filter.functionName = const_cast<char*>("h");
  filter.symbolName = const_cast<char*>("i");
  ASSERT_EQ(symBeginSymbols(&r, &filter), ENUM_SAME_NAME);
  EXPECT_STREQ(r.name, "i");
  EXPECT_EQ(r.value, static_cast<uint32_t>(-4));
  ASSERT_EQ(symNextSymbol(&r), 1);
  EXPECT_STREQ(r.name, "i");
  EXPECT_EQ(r.value, static_cast<uint32_t>(-12));
  EXPECT_EQ(symNextSymbol(&r), 0);
  // Equal types: the first is handed out alone.
  filter.symbolName = const_cast<char*>("k");
  ASSERT_EQ(symBeginSymbols(&r, &filter), ENUM_FINISHED);
  EXPECT_EQ(r.value, static_cast<uint32_t>(-8));
  EXPECT_EQ(symNextSymbol(&r), 0);
  // The function's own list: the node, then its locals; the second k of
  // the same type is passed over.
  filter.symbolName = nullptr;
  ASSERT_EQ(symBeginSymbols(&r, &filter), 0);
  EXPECT_EQ(listed(), "h i k i ");
}

TEST_F(EnumerateTest, BaseClassPartsAreHandedOutAsTheirTags) {
  ASSERT_EQ(symBeginElements("D"), ENUM_ELEMENTS);
  SymbolRecord r{};
  ASSERT_EQ(symNextSymbol(&r), 1);
  EXPECT_STREQ(r.name, "B");
  EXPECT_EQ(r.symKind, SYMK_TAG);
  EXPECT_EQ(r.storage, 3);
  EXPECT_EQ(r.baseType, BT_CLASS);
  EXPECT_STREQ(symGetLastTypeName(), "B");
  ASSERT_EQ(symNextSymbol(&r), 1);
  EXPECT_STREQ(r.name, "__v_V");  // its base entry is virtual
  ASSERT_EQ(symNextSymbol(&r), 1);
  EXPECT_STREQ(r.name, "d");
  EXPECT_EQ(symNextSymbol(&r), 0);
  // By name: the base part, then the base class's members.
  SymbolName filter{};
  filter.symbolName = const_cast<char*>("dv.__b_B");
  ASSERT_EQ(symBeginSymbols(&r, &filter), ENUM_MEMBERS);
  EXPECT_STREQ(r.name, "B");
  EXPECT_EQ(listed(), "b1 b2 ");
  filter.symbolName = const_cast<char*>("dv");
  ASSERT_EQ(symBeginSymbols(&r, &filter), ENUM_MEMBERS);
  EXPECT_EQ(listed(), "B __v_V d ");
}

TEST_F(EnumerateTest, CodeRangesOfOneSourceFile) {
  CompileUnit& u = t_.unit(0);
  std::vector<SectionEntry> sections = {{0x1000, 0x10FF, 0, 0x400, 0}, {0x2000, 0x20FF, 0, 0x400, 0}};
  // File 1's lines (an inline function) split file 0's first run.
  std::vector<LineEntry> lines = {{0, 1, 0x1000, 0, 0, 0, 0}, {0, 2, 0x1010, 0, 0, 0, 0},
                                  {1, 7, 0x1020, 0, 0, 0, 0}, {0, 3, 0x1030, 0, 0, 0, 0},
                                  {0, 4, 0x1040, 0, 0, 0, 0}, {0, 9, 0x2000, 0, 0, 0, 0},
                                  {0, 0, 0xFFFFFFFF, 0, 0, 0, 0}};
  std::vector<LineEntry*> byAddress;
  for (LineEntry& e : lines) byAddress.push_back(&e);
  std::vector<uint32_t> perFile = {5, 1};
  u.sectionCount = 2;
  u.sections = sections.data();
  u.sourceCount = 2;
  u.lineCount = 6;
  u.lines = lines.data();
  u.linesByAddress = byAddress.data();
  u.lineCountPerFile = perFile.data();
  auto ranges = [&u](uint32_t file) {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    TargetAddress r[2];
    for (int restart = 0; symFileCodeRange(&u, file, restart, r) == 1; restart = 1)
      out.emplace_back(r[0].offset, r[1].offset);
    return out;
  };
  using R = std::vector<std::pair<uint32_t, uint32_t>>;
  EXPECT_EQ(ranges(0), (R{{0x1000, 0x101F}, {0x1030, 0x10FF}, {0x2000, 0x20FF}}));
  EXPECT_EQ(ranges(1), (R{{0x1020, 0x102F}}));
  EXPECT_EQ(ranges(2), R{});
  perFile[1] = 0;
  EXPECT_EQ(ranges(1), R{});
  u.sectionCount = 0;
  u.sections = nullptr;
  u.sourceCount = 0;
  u.lineCount = 0;
  u.lines = nullptr;
  u.linesByAddress = nullptr;
  u.lineCountPerFile = nullptr;
}

}  // namespace
