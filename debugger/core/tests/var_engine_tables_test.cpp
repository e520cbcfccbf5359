// The variable engine over symbol tables built in memory and the fake
// back-end's memory: enumeration names, the address option, the memory
// option, data-break candidates, member kinds, hidden entries and the
// symbol of an address.
#include <gtest/gtest.h>

#include <deque>

#include "base/arch.h"
#include "base/errors.h"
#include "base/services.h"
#include "expr/expr.h"
#include "fake_backend.h"
#include "kzdbg/var_engine.h"
#include "run/hooks.h"
#include "run/registers.h"
#include "table_builder.h"

namespace {

constexpr uint32_t kInt = 0x80000003u;

class VarEngineTables : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.Map(0, 0xFFFF);
    urInvalidateCache();
    dbgClearErrors();
    TableBuilder& t = tables_;
    t.name(0, "main");
    SymbolNode* pointTag = t.add(0, 4, 0, "point", 0, 0x10);
    TypeNode* point = t.type(0x10, 9, 8, pointTag);
    pointTag->size = 8;
    t.member(point, "x", 0, kInt);
    t.member(point, "y", 4, kInt);
    SymbolNode* boxTag = t.add(0, 4, 0, "box", 0, 0x11);
    TypeNode* box = t.type(0x11, 9, 12, boxTag);
    boxTag->size = 12;
    t.member(box, "id", 0, kInt);
    t.member(box, "in", 4, 0x10, point)->size = 8;
    SymbolNode* colourTag = t.add(0, 4, 0, "colour", 0, 0x12);
    TypeNode* colour = t.type(0x12, 3, 4, colourTag);
    t.member(colour, "red", 0);
    t.member(colour, "green", 1);
    t.add(0, 1, 2, "g", 0x2000, kInt)->size = 4;
    SymbolNode* b = t.add(0, 1, 2, "b", 0x2010, 0x11);
    b->type = box;
    b->size = 12;
    SymbolNode* e = t.add(0, 1, 2, "e", 0x2054, 0x12);
    e->type = colour;
    e->size = 4;
    SymbolNode* pt = t.add(0, 1, 2, "pt", 0x2030, 0x10);
    pt->type = point;
    pt->size = 8;
    SymbolNode* p = t.add(0, 1, 2, "p", 0x2060, kInt);
    p->size = 4;
    pointerStep_.attribute = 0x88;
    pointerChain_.stepCount = 1;
    pointerChain_.first = &pointerStep_;
    p->derived = &pointerChain_;
    t.add(0, 0, 2, "f", 0x2100, kInt);
    // A local of f held in R4 (register id 4).
    t.add(0, 1, SYM_STORAGE_REGISTER, "rv", 4, kInt, 1)->size = 4;
    t.section(0, 0x2000, 0x2FFF);
    t.install();
    t.setCurrent(0, "f");
    fake.Poke(0x2000, {0, 0, 0, 12});
    fake.Poke(0x2054, {0, 0, 0, 1});
  }
  void TearDown() override { dbgClearErrors(); }
  int add(const char* name) {
    uint32_t flags = kVarModeObject;
    return v.VarEngineAddItem(name, &flags, nullptr);
  }
  kzfake::FakeBackend fake;
  TableBuilder tables_{1};
  DerivedStep pointerStep_{};
  DerivedChain pointerChain_{};
  CVarEngine v;
};

TEST_F(VarEngineTables, ValueTextNamesEnumeratorsAndRegisters) {
  struct Case {
    const char* name;
    int withAddress;
    const char* text;
    int named;
  } cases[] = {
      {"e", 0, "green (1)", 1},
      {"e", 1, "green (1) (00002054)", 1},
      {"g", 1, "C (00002000)", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = add(c.name);
    std::string text;
    int named = -1;
    uint64_t value = 0;
    EXPECT_GE(v.VarEngineValueText(n, 0, &text, 16, 0, c.withAddress, -1, -1, &named, &value), 0);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(named, c.named);
    v.VarEngineFreeItem(n);
  }
}

// A structure of scalars is read whole with the memory option; one that
// holds an aggregate is not read.
TEST_F(VarEngineTables, TheMemoryOptionReadsTheObject) {
  const int n = add("pt");
  std::string text;
  fake.ClearLog();
  v.VarEngineValueText(n, 0, &text, 16, 0, 0, -1, -1, nullptr, nullptr);
  for (const std::string& l : fake.log) EXPECT_NE(l.rfind("PqdiMemRead", 0), 0u) << l;
  v.VarEngineValueText(n, 0, &text, 16, 1, 0, -1, -1, nullptr, nullptr);
  EXPECT_EQ(text, "struct {...}");
  bool read = false;
  for (const std::string& l : fake.log) read |= l.rfind("PqdiMemRead 00002030", 0) == 0;
  EXPECT_TRUE(read);
  v.VarEngineFreeItem(n);
  const int box = add("b");
  fake.ClearLog();
  v.VarEngineValueText(box, 0, &text, 16, 1, 0, -1, -1, nullptr, nullptr);
  for (const std::string& l : fake.log) EXPECT_NE(l.rfind("PqdiMemRead", 0), 0u) << l;
  v.VarEngineFreeItem(box);
}

// f active: its locals are live, the registers read through the back-end.
class VarEngineActiveFunction : public VarEngineTables {
 protected:
  void SetUp() override {
    VarEngineTables::SetUp();
    saved_ = engServices();
    EngineServices s = saved_;
    engFillRunControlServices(&s);
    engSetServices(&s);
    static const SymLocationHooks kActive{[](const SymbolRecord*, const void*, TargetAddress*) { return 1; },
                                          [](const SymbolRecord*, const void*) { return 1; }};
    symSetLocationHooks(&kActive);
  }
  void TearDown() override {
    symSetLocationHooks(nullptr);
    engSetServices(&saved_);
    VarEngineTables::TearDown();
  }
  EngineServices saved_{};
};

// A register variable's location is its register's name: after its value
// with the address option, and as the location text; its value is the
// register's.
TEST_F(VarEngineActiveFunction, ARegisterVariableIsLocatedByItsRegistersName) {
  fake.reg[4] = 0x2A;
  urInvalidateCache();
  const int n = add("rv");
  ASSERT_GE(n, 0);
  std::string text;
  EXPECT_GE(v.VarEngineValueText(n, 0, &text, 16, 0, 1, -1, -1, nullptr, nullptr), 0);
  EXPECT_EQ(text, "2A (R4)");
  EXPECT_GE(v.VarEngineValueText(n, 0, &text, 10, 0, 0, -1, -1, nullptr, nullptr), 0);
  EXPECT_EQ(text, "42");
  std::string location;
  EXPECT_EQ(v.VarEngineGetLocationText(n, kVarModeObject, &location), 1);
  EXPECT_EQ(location, "R4");
  // A variable in memory keeps its address as location.
  const int g = add("g");
  EXPECT_EQ(v.VarEngineGetLocationText(g, kVarModeObject, &location), 1);
  EXPECT_EQ(location, "00002000");
  v.VarEngineFreeItem(g);
  // A register holds it: no data break.
  EXPECT_EQ(v.VarEngineIsRegisterVar(n), 1);
  EXPECT_EQ(v.VarEngineCanDataBreak(n), 0);
  v.VarEngineFreeItem(n);
}

TEST_F(VarEngineTables, RegisterVariablesAndDataBreakCandidates) {
  struct Case {
    const char* name;
    int registerVar, dataBreak;
  } cases[] = {{"g", 0, 1}, {"e", 0, 1}, {"p", 0, 0}, {"b", 0, 0}, {"pt", 0, 0}};
  for (const Case& c : cases) {
    const int n = add(c.name);
    EXPECT_EQ(v.VarEngineIsRegisterVar(n), c.registerVar) << c.name;
    EXPECT_EQ(v.VarEngineCanDataBreak(n), c.dataBreak) << c.name;
    v.VarEngineFreeItem(n);
  }
}

TEST_F(VarEngineTables, MembersWithTheirKinds) {
  const int n = add("b");
  std::vector<uint32_t> kinds;
  uint32_t kind = 0;
  for (uint32_t cursor = 0; v.VarEngineNextMemberKind(n, &cursor, &kind);) kinds.push_back(kind);
  EXPECT_EQ(kinds, (std::vector<uint32_t>{kVarScalar, kVarStruct}));
  v.VarEngineFreeItem(n);
}

TEST_F(VarEngineTables, SymbolOfAnAddress) {
  struct Case {
    uint32_t address;
    int result;
    const char* withAmpersand;
    const char* plain;
  } cases[] = {
      {0x2000, 0, "&g", "g"},
      {0x2002, 0, "g$2", "g$2"},
      {0x2100, 0, "f", "f"},
      {0x1000, 17, "", ""},
  };
  for (const Case& c : cases) {
    std::string a, b;
    EXPECT_EQ(v.VarEngineSymbolOfAddress(TargetAddress{c.address, 0, 0}, &a), c.result) << c.address;
    EXPECT_EQ(v.VarEngineSymbolText(TargetAddress{c.address, 0, 0}, &b), c.result) << c.address;
    EXPECT_EQ(a, c.withAmpersand);
    EXPECT_EQ(b, c.plain);
    dbgClearErrors();
  }
}

TEST(VarEngineEntries, HiddenEntries) {
  const struct {
    uint32_t kind, subKind;
    bool hidden;
  } cases[] = {{0, 0, true}, {5, 4, true}, {5, 5, true}, {5, 6, true}, {5, 3, false}, {1, 0, false}, {4, 4, false}};
  for (const auto& c : cases) EXPECT_EQ(CVarEngine::VarEngineIsHiddenEntry(c.kind, c.subKind), c.hidden) << c.kind;
}

}  // namespace
