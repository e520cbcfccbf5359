// On-demand loading: only the unit headers and public names at load time,
// each unit's debug information on its first lookup, the ask-first rule of
// older formats, the refusal of a changed file and one report per unit.
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "base/errors.h"
#include "fake_services.h"
#include "fixture_module.h"
#include "kzdbg/engine.h"
#include "kvomf/omf.h"
#include "loader/loader.h"
#include "loader/tables.h"
#include "symbols/enumerate.h"
#include "symbols/units.h"

namespace {

FixtureModule threeUnits() {
  FixtureModule m;
  FixtureUnit a;
  a.name = "main";
  a.files = {"main.c"};
  a.sections = {{0x1000, 0x40}, {0x8000, 0x100, 1}};
  a.symbols = {{0, 2, 0, 0x4, "main"}, {1, 4, 1, 0x10, "counter"}};
  a.lines = {{0, 3, 0, 0x4}, {0, 4, 0, 0x8}};
  FixtureUnit b;
  b.name = "io";
  b.files = {"io.c"};
  b.sections = {{0x2000, 0x20}};
  b.symbols = {{0, 2, 0, 0, "io_put"}, {1, 2, 0, 0x10, "io_count"}};
  b.lines = {{0, 10, 0, 0}, {0, 11, 0, 8}};
  FixtureUnit c;
  c.name = "util";
  c.files = {"util.c"};
  c.sections = {{0x3000, 0x20}};
  c.symbols = {{0, 4, 0, 0, "helper"}};
  c.lines = {{0, 5, 0, 0}};
  m.units = {a, b, c};
  return m;
}

class OnDemandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dbgClearErrors();
    path_ = ::testing::TempDir() + "/ondemand_test_" + std::to_string(getpid()) + ".abs";
  }
  void TearDown() override {
    symResetTables();
    std::remove(path_.c_str());
    dbgClearErrors();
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
  static uint8_t state(uint32_t unit) { return g_loadModule->units[unit].loadState; }
  FakeServices fake_;
  std::string path_;
};

TEST_F(OnDemandTest, LoadsOnlyPublicsAndEachUnitOnItsFirstLookup) {
  ASSERT_EQ(load(threeUnits(), 2 + 128), 0) << dbgGetErrorCode(0);
  EXPECT_EQ(symIsOnDemand(), 1);
  const LoadModule* lm = g_loadModule;
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(state(i), 0) << i;
    EXPECT_EQ(lm->units[i].hasDebugInfo, 1) << i;
    EXPECT_NE(lm->unitFilePositions[i], 0xFFFFFFFFu);
  }
  // Listing the globals reads the public arrays and loads no unit.
  ASSERT_EQ(lm->publicCount, 5u);
  EXPECT_EQ(lm->globalSymbolCount, 3u);
  EXPECT_EQ(lm->units[1].unitPublicCount, 2u);
  EXPECT_STREQ(publicName(lm->units[1].unitPublicsSorted[0]), "io_count");
  EXPECT_STREQ(publicName(lm->units[2].unitPublicsSorted[0]), "helper");
  EXPECT_EQ(lm->units[2].unitPublicKind2Count, 1u);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(state(i), 0) << i;

  SourcePosition pos{};
  TargetAddress a = at(0x2008);
  ASSERT_EQ(symFindLineOfAddress(&pos, &a, 0), 1);
  EXPECT_STREQ(pos.fileName, "io.c");
  EXPECT_EQ(pos.line, 11u);
  EXPECT_EQ(state(0), 0);
  EXPECT_EQ(state(1), 1);
  EXPECT_EQ(state(2), 0);
  // The read unit's nodes answer for its public entries by name.
  EXPECT_STREQ(publicName(lm->units[1].unitPublicsSorted[1]), lm->units[1].symbolsSorted[1]->name);
  // A unit found by a global name it defines is read; the others are not.
  EXPECT_STREQ(symFindUnitByName("main.c", 1), "main");
  EXPECT_EQ(state(0), 1);
  EXPECT_EQ(state(2), 0);
  EXPECT_EQ(symFindUnitByName("helper", 0), nullptr);
  EXPECT_EQ(state(2), 0);
  EXPECT_EQ(dbgGetErrorCount(), 0);
}

TEST_F(OnDemandTest, GivesTheSameAnswersAsTheFullLoad) {
  struct Answer {
    int found;
    std::string file;
    uint32_t line;
    int32_t unit;
  };
  auto ask = [](uint32_t address) {
    SourcePosition pos{};
    TargetAddress a = at(address);
    Answer r{symFindLineOfAddress(&pos, &a, 1), pos.fileName ? pos.fileName : "", pos.line,
             symGetUnitIndex(symFindUnitByAddress(&a))};
    return r;
  };
  std::vector<Answer> full, onDemand;
  const uint32_t addresses[] = {0x1004, 0x100A, 0x2000, 0x2010, 0x3000, 0x8000, 0x4000};
  ASSERT_EQ(load(threeUnits(), 2), 0);
  for (uint32_t a : addresses) full.push_back(ask(a));
  ASSERT_EQ(load(threeUnits(), 2 + 128), 0);
  for (uint32_t a : addresses) onDemand.push_back(ask(a));
  for (size_t i = 0; i < full.size(); ++i) {
    SCOPED_TRACE(addresses[i]);
    EXPECT_EQ(full[i].found, onDemand[i].found);
    EXPECT_EQ(full[i].file, onDemand[i].file);
    EXPECT_EQ(full[i].line, onDemand[i].line);
    EXPECT_EQ(full[i].unit, onDemand[i].unit);
  }
}

// The globals are listed from the public names while their units are not
// loaded, and from the unit's own symbols once it is; a global's type read
// afterwards loads its unit.
TEST_F(OnDemandTest, ListingTheGlobalsLoadsNoUnit) {
  struct Listed {
    std::string name;
    int32_t unit;
    uint32_t valid;
  };
  auto list = [] {
    std::vector<Listed> out;
    SymbolRecord r{};
    SymbolName all{};
    all.isGlobal = 1;
    EXPECT_EQ(symBeginSymbols(&r, &all), 0);
    while (symNextSymbol(&r) == 1)
      out.push_back({r.name, g_symLastUnit ? static_cast<int32_t>(g_symLastUnit->index) : -1, r.valid});
    return out;
  };
  auto names = [](const std::vector<Listed>& v) {
    std::string s;
    for (const Listed& l : v) s += l.name + "@" + std::to_string(l.unit) + " ";
    return s;
  };
  ASSERT_EQ(load(threeUnits(), 2), 0);
  const std::vector<Listed> full = list();
  ASSERT_EQ(load(threeUnits(), 2 + 128), 0);
  const std::vector<Listed> fromPublics = list();
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(state(i), 0) << i;
  // The same globals in the same order, unit by unit, each with its unit;
  // statics are not listed.
  EXPECT_EQ(names(fromPublics), names(full));
  EXPECT_EQ(names(fromPublics), "main@0 io_count@1 io_put@1 ");
  for (const Listed& l : fromPublics) EXPECT_EQ(l.valid, 0u) << l.name;

  SymbolRecord r{};
  ASSERT_EQ(symFindUnitGlobal("io_count", 1, &r), 1);
  EXPECT_EQ(state(1), 1);
  EXPECT_EQ(state(0), 0);
  const std::vector<Listed> mixed = list();
  EXPECT_EQ(names(mixed), names(fromPublics));
  EXPECT_EQ(mixed[0].valid, 0u);
  EXPECT_NE(mixed[1].valid, 0u);  // from the loaded unit's nodes
  EXPECT_NE(mixed[2].valid, 0u);
  EXPECT_EQ(state(0), 0);
  EXPECT_EQ(dbgGetErrorCount(), 0);
}

// A module of many public names keeps its entries and sorted arrays in
// blocks of large pages: the globals list as the full load lists them, a
// late unit's global is found, and a second load replaces the blocks.
TEST_F(OnDemandTest, ManyPublicNamesListAsTheFullLoad) {
  FixtureModule m;
  const uint32_t units = 700, globals = 200;
  for (uint32_t u = 0; u < units; ++u) {
    FixtureUnit unit;
    unit.name = "u" + std::to_string(u);
    unit.files = {unit.name + ".c"};
    unit.sections = {{0x1000 + u * 0x10, 0x10}, {0x100000 + u * 0x1000, 0x1000, 1}};
    // Names out of order, sharing the unit's prefix.
    for (uint32_t i = 0; i < globals; ++i)
      unit.symbols.push_back({1, 2, 1, i * 4, unit.name + "_v" + std::to_string(i * 7 % globals)});
    m.units.push_back(std::move(unit));
  }
  auto list = [] {
    std::vector<std::string> out;
    SymbolRecord r{};
    SymbolName all{};
    all.isGlobal = 1;
    EXPECT_EQ(symBeginSymbols(&r, &all), 0);
    while (symNextSymbol(&r) == 1) out.push_back(r.name);
    return out;
  };
  ASSERT_EQ(load(m, 2), 0);
  const std::vector<std::string> full = list();
  ASSERT_EQ(full.size(), size_t{units} * globals);
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(load(m, 2 + 128), 0);
    ASSERT_EQ(g_loadModule->publicCount, units * globals);
    EXPECT_TRUE(list() == full);
    SymbolRecord r{};
    ASSERT_EQ(symFindUnitGlobal("u699_v13", 699, &r), 1);
    EXPECT_EQ(r.value, 0x100000u + 699 * 0x1000 + 59 * 4);
    for (uint32_t u = 0; u + 1 < units; ++u) ASSERT_EQ(state(u), 0) << u;
  }
  EXPECT_EQ(dbgGetErrorCount(), 0);
}

TEST_F(OnDemandTest, OlderFormatAsksFirstAndYesLoadsEverything) {
  FixtureModule m = threeUnits();
  m.version = 2;
  m.level = 2;
  for (FixtureUnit& u : m.units) u.debug = false;
  fake_.target.askAnswer = 0;
  EXPECT_EQ(load(m, 2 + 128), -1);
  EXPECT_EQ(fake_.target.asked, 1);
  EXPECT_FALSE(symIsLoaded());
  fake_.target.askAnswer = 1;
  EXPECT_EQ(load(m, 2 + 128), 0);
  EXPECT_EQ(fake_.target.asked, 2);
  EXPECT_TRUE(symIsLoaded());
  EXPECT_EQ(symIsOnDemand(), 0);
  EXPECT_EQ(g_loadModule->flags & 1, 0);
}

// A changed module file is refused: by its time, by its size, and by its
// identity alone (a new file of the same size and time renamed over it).
TEST_F(OnDemandTest, AChangedFileIsRefusedOnceAndTheUnitStaysNotLoaded) {
  for (int change = 0; change < 3; ++change) {
    SCOPED_TRACE(change);
    fake_.target.updatedShown = 0;
    ASSERT_EQ(load(threeUnits(), 2 + 128), 0);
    struct stat before{};
    ASSERT_EQ(::stat(path_.c_str(), &before), 0);
    if (change == 0) {
      const timespec times[2] = {before.st_atim, {before.st_mtim.tv_sec + 5, before.st_mtim.tv_nsec}};
      ASSERT_EQ(::utimensat(AT_FDCWD, path_.c_str(), times, 0), 0);
    } else if (change == 1) {
      std::FILE* f = std::fopen(path_.c_str(), "ab");
      std::fputc(0, f);
      std::fclose(f);
      const timespec times[2] = {before.st_atim, before.st_mtim};
      ASSERT_EQ(::utimensat(AT_FDCWD, path_.c_str(), times, 0), 0);
    } else {
      const std::string other = path_ + ".new";
      ASSERT_TRUE(writeFixtureModule(threeUnits(), other));
      const timespec times[2] = {before.st_atim, before.st_mtim};
      ASSERT_EQ(::utimensat(AT_FDCWD, other.c_str(), times, 0), 0);
      ASSERT_EQ(std::rename(other.c_str(), path_.c_str()), 0);
    }
    SourcePosition pos{};
    TargetAddress a = at(0x2008);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(symFindLineOfAddress(&pos, &a, 0), 0);
      EXPECT_EQ(symLoadUnitInfo(1), -1);
    }
    EXPECT_EQ(fake_.target.updatedShown, 1);
    EXPECT_EQ(state(1), 0);
    EXPECT_EQ(dbgGetErrorCount(), 0);
  }
}

// The module file stays open from the first unit read on: later reads
// still find their units when the object library has been used for
// another file in between, and still see a file renamed over the module.
TEST_F(OnDemandTest, LaterUnitReadsOfTheOpenFile) {
  ASSERT_EQ(load(threeUnits(), 2 + 128), 0);
  SourcePosition pos{};
  TargetAddress a = at(0x1008);
  ASSERT_EQ(symFindLineOfAddress(&pos, &a, 0), 1);
  EXPECT_EQ(pos.line, 4u);
  const std::string other = path_ + ".new";
  FixtureModule wide = threeUnits();
  wide.version = 2;
  wide.level = 2;
  ASSERT_TRUE(writeFixtureModule(wide, other));
  a = at(0x2008);
  ASSERT_EQ(symFindLineOfAddress(&pos, &a, 0), 1);
  EXPECT_EQ(pos.line, 11u);
  EXPECT_EQ(state(1), 1);
  struct stat before{};
  ASSERT_EQ(::stat(path_.c_str(), &before), 0);
  ASSERT_TRUE(writeFixtureModule(threeUnits(), other));
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, other.c_str(), times, 0), 0);
  ASSERT_EQ(std::rename(other.c_str(), path_.c_str()), 0);
  EXPECT_EQ(symLoadUnitInfo(2), -1);
  EXPECT_EQ(fake_.target.updatedShown, 1);
  EXPECT_EQ(state(2), 0);
}

TEST_F(OnDemandTest, AMissingFileIsReportedOncePerUnit) {
  ASSERT_EQ(load(threeUnits(), 2 + 128), 0);
  std::remove(path_.c_str());
  EXPECT_EQ(symLoadUnitInfo(1), -1);
  EXPECT_EQ(symLoadUnitInfo(1), -1);
  ASSERT_EQ(dbgGetErrorCount(), 1);
  EXPECT_EQ(dbgGetErrorCode(0), 515);
  EXPECT_STREQ(dbgGetErrorEntry(0)->text, path_.c_str());
  EXPECT_EQ(state(1), 0);
  // Another unit reports again.
  EXPECT_EQ(symLoadUnitInfo(2), -1);
  EXPECT_EQ(dbgGetErrorCount(), 2);
  // Out of range, and nothing loaded.
  EXPECT_EQ(symLoadUnitInfo(3), -1);
  symResetTables();
  dbgClearErrors();
  EXPECT_EQ(symLoadUnitInfo(0), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 269);
}

TEST_F(OnDemandTest, AUnitThatFailsToLoadIsNotTriedAgain) {
  FixtureModule m = threeUnits();
  // A symbol of a type that the unit never defines.
  m.units[1].symbols.push_back({1, 2, 0, 0x14, "broken", 40});
  ASSERT_EQ(load(m, 2 + 128), 0);
  EXPECT_FALSE(symEnsureUnitIndexLoaded(1));
  EXPECT_EQ(state(1), 2);
  EXPECT_EQ(dbgGetErrorCount(), 1);
  EXPECT_EQ(dbgGetErrorCode(0), 520);
  EXPECT_EQ(g_loadModule->units[1].symbols, nullptr);
  EXPECT_EQ(g_loadModule->units[1].lineCount, 0u);
  EXPECT_FALSE(symEnsureUnitIndexLoaded(1));
  EXPECT_EQ(symLoadUnitInfo(1), 0);
  EXPECT_EQ(dbgGetErrorCount(), 1);
  EXPECT_TRUE(symEnsureUnitIndexLoaded(2));
  // The whole load of the same module fails.
  dbgClearErrors();
  EXPECT_EQ(load(m, 2), -1);
  EXPECT_FALSE(symIsLoaded());
}

// A C++ unit's names get their simple source name, in the public names on
// demand and in the symbols of a full load alike; a name that does not
// demangle keeps none.
TEST_F(OnDemandTest, CppNamesGetTheirSimpleName) {
  FixtureModule m;
  FixtureUnit u;
  u.name = "cls";
  u.tool = "CP_VA20";
  u.files = {"cls.cpp"};
  u.sections = {{0x1000, 0x40}, {0x8000, 0x100, 1}};
  u.symbols = {{0, 2, 0, 0, "f__10A__pt__2_iFv"}, {1, 2, 1, 0, "x__1A"}, {1, 2, 1, 4, "plain"}};
  u.publics = {{"f__10A__pt__2_iFv", 1, 1}, {"x__1A", 1, 1}, {"plain", 1, 1}};
  m.units = {u};
  const std::vector<std::string> expected = {"f", "x", ""};
  for (int mode : {2 + 128, 2}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(load(m, mode), 0) << dbgGetErrorCode(0);
    std::vector<std::string> simple;
    if (mode & 128) {
      const CompileUnit& loaded = g_loadModule->units[0];
      for (uint32_t i = 0; i < loaded.unitPublicCount; ++i) {
        const char* name = publicDemangledName(&loaded.unitPublics[i]);
        simple.push_back(name ? name : "");
      }
    } else {
      for (const SymbolNode* n = g_loadModule->units[0].symbols; n; n = n->next)
        if (n->blockFlags == 0 || n->symKind == 0) simple.push_back(n->demangledName ? n->demangledName : "");
    }
    EXPECT_EQ(simple, expected);
    symResetTables();
  }
}

// A generated module of units whose names share long prefixes, with a
// file-local name in every unit and C++ names of equal simple names: the
// on-demand load lists, finds and places them as the whole load does.
FixtureModule generatedModule() {
  FixtureModule m;
  for (uint32_t u = 0; u < 12; ++u) {
    FixtureUnit unit;
    const std::string base = "unit" + std::to_string(u);
    unit.name = base;
    unit.tool = u % 3 == 2 ? "CP_VA20" : "C_VA20";
    unit.files = {base + ".c"};
    unit.sections = {{0x10000 + u * 0x400, 0x400}, {0x80000 + u * 0x100, 0x100, 1}};
    for (uint32_t i = 0; i < 16; ++i) {
      unit.symbols.push_back({0, static_cast<uint8_t>(i % 4 ? 2 : 4), 0, i * 0x40, base + "_fn" + std::to_string(i)});
      unit.lines.push_back({0, 10 + i, 0, i * 0x40});
    }
    for (uint32_t i = 0; i < 10; ++i)
      unit.symbols.push_back({1, static_cast<uint8_t>(i % 3 ? 2 : 4), 1, i * 4, base + "_var" + std::to_string(i)});
    unit.symbols.push_back({1, 4, 1, 0x80, "state"});
    if (u % 3 == 2) unit.symbols.push_back({0, 2, 0, 0x3F0, "get__1" + std::string(1, static_cast<char>('A' + u)) + "Fv"});
    m.units.push_back(unit);
  }
  return m;
}

// What the loaded tables answer: the globals (before any lookup), then the
// symbol and unit of names, and the lines of addresses.
std::vector<std::string> answersOf(const FixtureModule& m) {
  std::vector<std::string> out;
  SymbolRecord r{};
  SymbolName all{};
  all.isGlobal = 1;
  if (symBeginSymbols(&r, &all) == 0)
    while (symNextSymbol(&r) == 1) out.push_back("global " + std::string(r.name) + " " + std::to_string(r.unit));
  auto found = [](const SymbolNode* n) {
    return n ? std::string(n->name) + " " + std::to_string(n->unit) + " " + std::to_string(n->value) : "-";
  };
  std::vector<std::string> names = {"state", "get", "nothing"};
  for (const FixtureUnit& u : m.units)
    for (const FixtureSymbol& s : u.symbols) names.push_back(s.name);
  for (const std::string& name : names) {
    const std::string anywhere = found(symFindSymbol(nullptr, nullptr, name.c_str(), 1));
    const std::string inUnit = found(symFindSymbol("unit5", nullptr, name.c_str(), 0));
    const char* unit = symFindUnitByName(name.c_str(), 0);
    out.push_back(name + ": " + anywhere + " / " + inUnit + " / " + (unit ? unit : "-"));
  }
  for (uint32_t a = 0x10000; a < 0x13000; a += 0x1C) {
    const TargetAddress t{a, 0, 0};
    SourcePosition p{};
    const int line = symFindLineOfAddress(&p, &t, 1);
    out.push_back(std::to_string(a) + ": " + std::to_string(line) + " " + (p.fileName ? p.fileName : "") + " " +
                  std::to_string(p.line));
  }
  return out;
}

// A unit's public entries refer to their names: in the module's name area
// where the record's name lies there, else in copies (simple names too);
// a type name met before makes no entry.
TEST(OnDemandPublics, NamesFromTheAreaOrCopiedAndTypeNamesOnce) {
  static const char area[] = "inside\0T";
  LoadModule lm{};
  CompileUnit unit{};
  lm.units = &unit;
  lm.unitCount = 1;
  lm.publicArea = area;
  lm.publicAreaSize = sizeof area;
  g_loadModule = &lm;
  Loader l;
  l.lm = &lm;
  l.moduleNames = area;
  l.moduleNamesSize = sizeof area;
  NameSet set(100, false);
  l.names = &set;
  const std::string outside = "outside";
  OmfGlobalSymbol entries[] = {{area, 1, 0},          {outside.c_str(), 2, 0}, {area + 7, 3, 0},
                               {"T", 3, 0},           {"U", 3, 0},             {"f__10A__pt__2_iFv", 1, 1}};
  OmfGlobalSymbolList list{6, entries};
  ASSERT_EQ(l.publicNames(0, &list), 0);
  struct Expected {
    const char* name;
    const char* simple;
    bool inArea;
    uint8_t kind;
  };
  // The publics in file order, then the type names.
  const Expected expected[] = {{"inside", nullptr, true, 1},  {"outside", nullptr, false, 2},
                               {"f__10A__pt__2_iFv", "f", false, 1}, {"T", nullptr, true, 3},
                               {"U", nullptr, false, 3}};
  ASSERT_EQ(unit.unitPublicCount, 3u);
  ASSERT_EQ(lm.typeNameCount, 2u);
  for (uint32_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const PublicEntry& e = unit.unitPublics[i];
    EXPECT_STREQ(publicName(&e), expected[i].name);
    if (expected[i].simple) {
      EXPECT_STREQ(publicDemangledName(&e), expected[i].simple);
    } else {
      EXPECT_EQ(e.demangledName, kNoPublicText);
    }
    EXPECT_EQ(e.name < sizeof area, expected[i].inArea);
    EXPECT_EQ(e.kind, expected[i].kind);
  }
  EXPECT_STREQ(publicName(unit.unitPublicsSorted[0]), "f__10A__pt__2_iFv");
  EXPECT_EQ(unit.unitDemangledPublicCount, 1u);
  l.names = nullptr;
  std::free(lm.publicCopies);
  g_loadModule = nullptr;
}

TEST_F(OnDemandTest, GeneratedModuleAnswersAsTheWholeLoad) {
  const FixtureModule m = generatedModule();
  ASSERT_EQ(load(m, 2), 0) << dbgGetErrorCode(0);
  const std::vector<std::string> whole = answersOf(m);
  symResetTables();
  ASSERT_EQ(load(m, 2 + 128), 0) << dbgGetErrorCode(0);
  ASSERT_EQ(symIsOnDemand(), 1);
  const std::vector<std::string> onDemand = answersOf(m);
  ASSERT_EQ(onDemand.size(), whole.size());
  for (size_t i = 0; i < whole.size(); ++i) EXPECT_EQ(onDemand[i], whole[i]);
  // The listing is in unit order, each unit's names sorted.
  ASSERT_GT(whole.size(), 2u);
  EXPECT_EQ(whole[0], "global unit0_fn1 0");
  EXPECT_EQ(whole[1], "global unit0_fn10 0");
}

}  // namespace
