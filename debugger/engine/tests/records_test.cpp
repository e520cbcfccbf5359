// The record loaders of a unit's debug information (base types, type
// definitions and tags, derived-type steps, function frames and bodies),
// the simulator's memory map and the CPU-series check of a load, and the
// address, unit, function and scope lookups over what they build.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "base/arch.h"
#include "base/errors.h"
#include "fake_services.h"
#include "fixture_module.h"
#include "kvomf/omf.h"
#include "kzdbg/engine.h"
#include "loader/load.h"
#include "loader/tables.h"
#include "symbols/units.h"

namespace {

int member(std::FILE* f, const char* name, uint32_t offset, uint32_t type = 0x80000004u) {
  OmfDebugMember m{};
  m.form = 0;
  m.value1 = offset;
  m.value2 = 4;
  OmfDebugSymbol s{};
  s.kind = 5;
  s.type = type;
  s.name = name;
  s.member = &m;
  return omf_write_debug_info(f, &s);
}

// Base type 12 of 2 bytes and a struct S (type 20, 12 bytes) with members
// a, b and x at 0, 4 and 8.
int typesOfS(std::FILE* f) {
  OmfDebugBasicType b12{0x8000000Cu, 2}, b4{0x80000004u, 4};
  int rc = omf_write_record_c2(f, &b12);
  if (!rc) rc = omf_write_record_c2(f, &b4);
  OmfDebugMemberType open{0, 20, 12, 1}, close{1, 0, 0, 0};
  if (!rc) rc = omf_write_record_c3(f, &open);
  if (!rc) rc = member(f, "a", 0);
  if (!rc) rc = member(f, "b", 4);
  if (!rc) rc = member(f, "x", 8, 21);
  if (!rc) rc = omf_write_record_c3(f, &close);
  OmfDebugMemberType open21{0, 21, 4, 4};
  if (!rc) rc = omf_write_record_c3(f, &open21);
  if (!rc) rc = omf_write_record_c3(f, &close);
  return rc;
}

FixtureUnit unitWithTypes(const std::string& name, uint32_t base) {
  FixtureUnit u;
  u.name = name;
  u.files = {name + ".c"};
  u.sections = {{base, 0x100}, {base + 0x8000, 0x100, 1}};
  u.maxType = 21;
  u.prefix = typesOfS;
  FixtureSymbol tag{4, 0, 0, 0, "S", 20};
  FixtureSymbol s{1, 2, 1, 0, name + "_s", 20};
  FixtureSymbol n13{1, 2, 1, 0x20, name + "_h", 13};
  // f at 0x10, g at 0x4, h at 0x8 (record order); k is open-ended.
  FixtureSymbol f{0, 2, 0, 0x10, name + "_f"};
  FixtureSymbol g{0, 2, 0, 0x4, name + "_g"};
  FixtureSymbol h{0, 4, 0, 0x8, name + "_h2"};
  h.range = 8;
  h.locals = {{1, 6, 0, 0xFFFFFFF8u, "local"}, {1, 4, 1, 0x40, "kept"}};
  FixtureSymbol p{1, 2, 1, 0x30, name + "_p"};
  p.after = [](std::FILE* out) {
    // A pointer to a pointer: only the first step sets the second size.
    int rc = omf_write_record_c8(out);
    OmfDebugQualifier c{1};
    if (!rc) rc = omf_write_record_ca(out, &c);
    if (!rc) rc = omf_write_record_c8(out);
    return rc;
  };
  FixtureSymbol arr{1, 2, 1, 0x40, name + "_a"};
  arr.after = [](std::FILE* out) {
    OmfDebugArrayBound dims[2] = {{3, 0}, {9, 0}};
    OmfDebugArray a{0, 40, 2, dims};
    return omf_write_record_c6(out, &a);
  };
  u.symbols = {tag, s, n13, f, g, h, p, arr};
  return u;
}

class RecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dbgClearErrors();
    path_ = ::testing::TempDir() + "/records_test_" + std::to_string(getpid()) + ".abs";
  }
  void TearDown() override {
    symResetTables();
    std::remove(path_.c_str());
    dbgClearErrors();
    cpuSetSeriesStrict(1);
  }
  int load(const FixtureModule& m, int mode) {
    EXPECT_TRUE(writeFixtureModule(m, path_));
    std::FILE* f = std::fopen(path_.c_str(), "rb");
    EXPECT_NE(f, nullptr);
    const int rc = symLoadModule(f, path_.c_str(), mode);
    std::fclose(f);
    return rc;
  }
  static TargetAddress at(uint32_t a) { return TargetAddress{a, 0, 0}; }
  static const SymbolNode* find(const CompileUnit& u, const std::string& name) {
    for (const SymbolNode* s = u.symbols; s; s = s->next)
      if (name == s->name) return s;
    return nullptr;
  }
  FakeServices fake_;
  std::string path_;
};

TEST_F(RecordsTest, TypesTagsDerivedStepsAndScopes) {
  FixtureModule m;
  m.units = {unitWithTypes("one", 0x1000), unitWithTypes("two", 0x2000)};
  for (int mode : {2, 2 + 128}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(load(m, mode), 0) << dbgGetErrorCode(0);
    ASSERT_TRUE(symEnsureUnitIndexLoaded(0));
    ASSERT_TRUE(symEnsureUnitIndexLoaded(1));
    const CompileUnit& u = g_loadModule->units[0];
    // Type index 13 is the base type 12.
    const SymbolNode* h = find(u, "one_h");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->typeIndex, 0x8000000Cu);
    EXPECT_EQ(h->size, 2u);
    // The struct, its members and its tag.
    const SymbolNode* s = find(u, "one_s");
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->type, nullptr);
    EXPECT_EQ(s->type->size, 12u);
    EXPECT_EQ(s->size, 12u);
    ASSERT_NE(s->type->tag, nullptr);
    EXPECT_STREQ(s->type->tag->name, "S");
    const SymbolNode* first = s->type->firstMemberSymbol;
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->name, "a");
    EXPECT_EQ(first->owner, s->type);
    const SymbolNode* x = find(u, "x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->value, 8u);
    EXPECT_EQ(x->symKind, 0x85);  // last element of its aggregate
    ASSERT_NE(x->type, nullptr);
    EXPECT_EQ(x->type->typeIndex, 21u);
    // Derived steps.
    const SymbolNode* p = find(u, "one_p");
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->derived, nullptr);
    EXPECT_EQ(p->derived->stepCount, 2);
    EXPECT_EQ(p->size2, 4u);
    EXPECT_EQ(p->derived->first->attribute & 0xC1, 0x81);  // pointer, qualifier 1
    const SymbolNode* a = find(u, "one_a");
    ASSERT_NE(a->derived, nullptr);
    const DerivedStep* step = a->derived->first;
    EXPECT_EQ(step->attribute >> 6, 0);
    EXPECT_EQ(step->bound, 40u);
    ASSERT_EQ(step->dimensionCount, 2u);
    EXPECT_EQ(step->dimensions[0], 4u);
    EXPECT_EQ(step->dimensions[1], 10u);
    EXPECT_EQ(a->size2, 40u);
    // Scopes in address order, whatever the record order.
    ASSERT_NE(u.scopeFirst, nullptr);
    std::vector<uint32_t> starts;
    for (const FunctionScope* f = u.scopeFirst; f; f = f->next) starts.push_back(f->start);
    EXPECT_EQ(starts, (std::vector<uint32_t>{0x1004, 0x1008, 0x1010}));
    EXPECT_EQ(u.scopeLast->start, 0x1010u);
    const FunctionScope* h2 = u.scopeFirst->next;
    EXPECT_EQ(h2->last, 0x100Fu);
    EXPECT_EQ(h2->frameRegister, 14);
    EXPECT_EQ(h2->secondRegister, 15);
    EXPECT_EQ(h2->frameSize, 8u);
    EXPECT_STREQ(h2->function->name, "one_h2");
    // Locals of the body: inside the function, the static one tied to it.
    const SymbolNode* local = find(u, "local");
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->blockFlags & 1, 1);
    EXPECT_EQ(local->storage, 6);
    const SymbolNode* kept = find(u, "kept");
    ASSERT_NE(kept->derived, nullptr);
    EXPECT_EQ(kept->derived->function, h2->function);
    // Sorted arrays: locals stay out of the name array, the static local
    // is in the address array.
    EXPECT_EQ(u.addressCount, 8u);
    for (uint32_t i = 0; i < u.symbolCount; ++i) EXPECT_STRNE(u.symbolsSorted[i]->name, "kept");
    EXPECT_EQ(u.staticCount, 1u);
    // First tag wins: one type name, the tag of unit 0.
    if (mode == 2) {
      ASSERT_EQ(g_loadModule->typeNameCount, 1u);
      const auto* t = static_cast<const TypeNameNode*>(g_loadModule->typeNamesSorted[0]);
      EXPECT_EQ(t->tag->unit, 0u);
    }
    // Function, scope and unit lookups.
    TargetAddress in = at(0x100C);
    FunctionScope* fs = symFindFunctionOfAddress(&in);
    ASSERT_NE(fs, nullptr);
    EXPECT_EQ(fs, h2);
    EXPECT_EQ(g_symLastUnit, &g_loadModule->units[0]);
    EXPECT_EQ(symGetUnitScope(&g_loadModule->units[0], 2)->start, 0x1010u);
    EXPECT_EQ(symGetUnitScope(&g_loadModule->units[0], 3), nullptr);
    TargetAddress outside = at(0x1050);
    EXPECT_EQ(symFindFunctionOfAddress(&outside), nullptr);
    EXPECT_EQ(g_symLastUnit, nullptr);
    EXPECT_EQ(symSetScopeFromAddress(&in), 1);
    SymbolName scope{};
    scope.symbolName = scope.linkageName = reinterpret_cast<char*>(&scope);
    scope.isGlobal = scope.isQualified = scope.isQualifiedFunction = 9;
    symGetCurrentScope(&scope);
    EXPECT_EQ(scope.isGlobal, 0u);
    EXPECT_STREQ(scope.moduleName, "one");
    EXPECT_STREQ(scope.functionName, "one_h2");
    // Borrowed, not copies; the other words cleared.
    EXPECT_EQ(scope.moduleName, g_loadModule->currentUnitName);
    EXPECT_EQ(scope.functionName, g_loadModule->currentFunction);
    EXPECT_EQ(scope.symbolName, nullptr);
    EXPECT_EQ(scope.linkageName, nullptr);
    EXPECT_EQ(scope.isQualified + scope.isQualifiedFunction, 0u);
    EXPECT_EQ(symSetScopeFromAddress(&outside), 1);  // the unit only
    symGetCurrentScope(&scope);
    EXPECT_STREQ(scope.moduleName, "one");
    EXPECT_EQ(scope.functionName, nullptr);
    TargetAddress data = at(0x9000);
    EXPECT_EQ(symSetScopeFromAddress(&data), 0);
    EXPECT_EQ(symFindUnit("two"), &g_loadModule->units[1]);
    EXPECT_EQ(symFindUnit("three"), nullptr);
    EXPECT_EQ(symFindUnit(nullptr), nullptr);
    EXPECT_STREQ(symFindUnitByName("two_f", 1), "two");
    EXPECT_EQ(symFindUnitByName("one_s", 1), nullptr);
    EXPECT_STREQ(symFindUnitByName("one_s", 0), "one");
    EXPECT_EQ(symGetUnitLanguage(&g_loadModule->units[0]), 1);
    EXPECT_EQ(symGetUnitLanguage(nullptr), -1);
    EXPECT_EQ(symGetUnitIndex(nullptr), -1);
    EXPECT_EQ(dbgGetErrorCount(), 0);
  }
}

// Function ranges: an open end (byte 1) needs size 0; byte 0 needs a
// last address not below the start.
TEST_F(RecordsTest, FunctionRangesAndBadRecords) {
  struct Case {
    uint8_t byte;
    uint32_t size;
    uint32_t offset;
    int code;
  } cases[] = {{1, 0, 0, 0}, {1, 5, 0, 13}, {0, 0, 0, 13}, {0, 5, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.byte) + "/" + std::to_string(c.size));
    FixtureModule m;
    FixtureUnit u;
    u.name = "u";
    u.files = {"u.c"};
    u.sections = {{0x1000, 0x100}};
    FixtureSymbol f{0, 2, 0, c.offset, "f"};
    f.rangeByte = c.byte;
    f.range = c.size;
    u.symbols = {f};
    m.units = {u};
    const int rc = load(m, 2);
    if (c.code == 0) {
      ASSERT_EQ(rc, 0) << dbgGetErrorCode(0);
      const FunctionScope* s = g_loadModule->units[0].scopeFirst;
      ASSERT_NE(s, nullptr);
      // An open end: start + the address mask in 32 bits, so the scope
      // runs to the top of the address space.
      EXPECT_EQ(s->last, c.byte == 1 ? 0xFFFu : 0x1004u);
      TargetAddress in = at(c.byte == 1 ? 0xFFFF0000u : 0x1004u), below = at(0xFFF);
      EXPECT_EQ(symFindFunctionOfAddress(&in), c.byte == 1 ? nullptr : s);  // outside the unit's code
      EXPECT_EQ(symFindScopeRange(g_loadModule->units[0].scopeFirst, &in), s);
      EXPECT_EQ(symFindScopeRange(g_loadModule->units[0].scopeFirst, &below), nullptr);
    } else {
      EXPECT_EQ(rc, -1);
      EXPECT_EQ(dbgGetErrorCode(0), c.code);
      EXPECT_FALSE(symIsLoaded());
    }
    dbgClearErrors();
  }
  // Records out of place or out of range are 520.
  auto bad = [&](FixtureRecords after, uint32_t type = 0x80000004u) {
    FixtureModule m;
    FixtureUnit u;
    u.name = "u";
    u.files = {"u.c"};
    u.sections = {{0x1000, 0x100}};
    FixtureSymbol v{1, 2, 0, 0, "v", type};
    v.after = after;
    u.symbols = {v};
    m.units = {u};
    dbgClearErrors();
    const int rc = load(m, 2);
    return rc == -1 && dbgGetErrorCode(0) == 520 && !symIsLoaded();
  };
  EXPECT_TRUE(bad([](std::FILE* f) {
    OmfDebugQualifier q{9};
    return omf_write_record_ca(f, &q);
  }));
  EXPECT_TRUE(bad([](std::FILE* f) {
    OmfDebugMemberType open{0, 5, 4, 1};
    int rc = omf_write_record_c3(f, &open);
    if (!rc) rc = omf_write_record_c3(f, &open);
    return rc;
  }));
  EXPECT_TRUE(bad(nullptr, 0x80000012u));  // base type 18
  EXPECT_TRUE(bad(nullptr, 30));           // a type the unit does not define
  EXPECT_FALSE(bad(nullptr, 0x80000011u));
}

TEST_F(RecordsTest, SubTypeTwoTieBreakAndWrappingSections) {
  FixtureModule m;
  for (uint32_t i = 0; i < 4; ++i) {
    FixtureUnit u;
    u.name = "u" + std::to_string(i);
    u.files = {u.name + ".c"};
    if (i == 1 || i == 3) u.sections = {{0x4000, 0x100, 0, 2}};
    else u.sections = {{0x1000 + i * 0x100, 0x10}};
    u.symbols = {};
    m.units.push_back(u);
  }
  ASSERT_EQ(load(m, 2), 0);
  TargetAddress a = at(0x4080);
  uint32_t unit = 9, position = 9;
  ASSERT_TRUE(symLookupAddressMap(&a, &unit, &position));
  EXPECT_EQ(unit, 1u);
  EXPECT_EQ(symGetUnitIndex(symFindUnitByAddress(&a)), 1);
  TargetAddress end = at(0x40FF), past = at(0x4100);
  EXPECT_EQ(symGetUnitIndex(symFindUnitByAddress(&end)), 1);
  EXPECT_EQ(symFindUnitByAddress(&past), nullptr);
  TargetAddress second = at(0x120F);
  EXPECT_EQ(symGetUnitIndex(symFindUnitByAddress(&second)), 2);
  EXPECT_EQ(symGetStackTop()->offset, 0u);
  EXPECT_EQ(symGetModuleHeaderByte(), 7u);
  symResetTables();
  EXPECT_EQ(symGetModuleHeaderByte(), 3u);
}

TEST_F(RecordsTest, MemoryMapRightsAndJoinedAreas) {
  FixtureModule m;
  FixtureUnit u;
  u.name = "u";
  u.files = {"u.c"};
  // Two code sections one byte apart (alignment 2), a data section, a
  // stack section.
  u.sections = {{0x1000, 0x40}, {0x1041, 0x10}, {0x8000, 0x100, 1}, {0x9000, 0x100, 2}};
  m.units = {u};
  ASSERT_EQ(load(m, 0), 0) << dbgGetErrorCode(0);
  ASSERT_EQ(fake_.target.maps.size(), 4u);
  EXPECT_EQ(fake_.target.maps[0].start.offset, 0x1000u);
  EXPECT_EQ(fake_.target.maps[0].attribute, 5u);
  EXPECT_EQ(fake_.target.maps[1].start.offset, 0x1000u);  // joined to the area below
  EXPECT_EQ(fake_.target.maps[1].end, 0x1050u);
  EXPECT_EQ(fake_.target.maps[2].attribute, 5u);           // read only becomes 5
  EXPECT_EQ(symGetStackTop()->offset, 0x9100u);
  // Mode 2 declares nothing; areas kept to one right stay 1.
  fake_.target.maps.clear();
  ASSERT_EQ(load(m, 2), 0);
  EXPECT_TRUE(fake_.target.maps.empty());
  fake_.target.execOnly = 1;
  ASSERT_EQ(load(m, 0), 0);
  ASSERT_EQ(fake_.target.maps.size(), 4u);
  EXPECT_EQ(fake_.target.maps[2].attribute, 1u);
  // A failing declaration ends the load with its code.
  fake_.target.mapSetResult = 7;
  EXPECT_EQ(load(m, 0), 7);
  EXPECT_FALSE(symIsLoaded());
  // Another target kind takes no map from the module.
  fake_.target.mapSetResult = 0;
  fake_.target.maps.clear();
  fake_.target.debugType = 0;
  ASSERT_EQ(load(m, 0), 0);
  EXPECT_TRUE(fake_.target.maps.empty());
}

TEST_F(RecordsTest, CpuSeriesCheck) {
  FixtureModule m;
  FixtureUnit u;
  u.name = "u";
  u.files = {"u.c"};
  u.sections = {{0x1000, 0x40}};
  m.units = {u};
  m.cpu = "KZ80";  // related to the chip group 0 (VA20)
  ASSERT_EQ(load(m, 2), 0);
  ASSERT_GE(dbgGetErrorCount(), 1);
  EXPECT_EQ(dbgGetErrorCode(0), DBG_WARN_SERIES);
  EXPECT_STREQ(dbgGetErrorEntry(0)->text, "KZ80");
  dbgClearErrors();
  m.cpu = "ZZ99";
  EXPECT_EQ(load(m, 2), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 520);
  EXPECT_FALSE(symIsLoaded());
  dbgClearErrors();
  cpuSetSeriesStrict(0);
  EXPECT_EQ(load(m, 2), 0);
  EXPECT_EQ(dbgGetErrorCount(), 0);
  fake_.target.chip = 0x1000;
  cpuSetSeriesStrict(1);
  m.cpu = "KZ80";
  EXPECT_EQ(load(m, 2), 0);
  EXPECT_EQ(dbgGetErrorCount(), 0);
}

}  // namespace
