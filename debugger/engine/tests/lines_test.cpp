// Line lookups, source names and entries, the source search path and the
// current source file's lines, on a loaded fixture module.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "base/errors.h"
#include "fake_services.h"
#include "fixture_module.h"
#include "kzdbg/engine.h"
#include "loader/tables.h"
#include "symbols/lines.h"
#include "symbols/names.h"
#include "symbols/sources.h"
#include "table_builder.h"

namespace {

// main (code 0x1000-0x103F; main.c and util.h) and io (code 0x2000-0x201F).
// main.c: lines 3 and 4 at 0x1004, 6 at 0x1008 and again at 0x1010 (its
// second code piece), 7 at 0x100C, 5 blank; util.h: 20 at 0x1020.
FixtureModule module() {
  FixtureModule m;
  FixtureUnit a;
  a.name = "main";
  a.files = {"src/main.c", "util.h"};
  a.sections = {{0x1000, 0x40}};
  a.symbols = {{0, 2, 0, 0x4, "main"}, {0, 2, 0, 0x8, "f__tm__2_i__Fi_v"}};
  a.lines = {{0, 3, 0, 0x4}, {0, 4, 0, 0x4}, {0, 6, 0, 0x8}, {0, 7, 0, 0xC}, {0, 6, 0, 0x10}, {1, 20, 0, 0x20}};
  FixtureUnit b;
  b.name = "io";
  b.files = {"io.c"};
  b.sections = {{0x2000, 0x20}};
  b.symbols = {{0, 2, 0, 0, "io_put"}};
  b.lines = {{0, 10, 0, 0}, {0, 11, 0, 8}};
  m.units = {a, b};
  return m;
}

class LinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dbgClearErrors();
    dir_ = ::testing::TempDir() + "/lines_test_" + std::to_string(getpid());
    std::filesystem::create_directories(dir_);
    path_ = dir_ + "/m.abs";
    ASSERT_TRUE(writeFixtureModule(module(), path_));
    std::FILE* f = std::fopen(path_.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(symLoadModule(f, path_.c_str(), 2), 0);
    std::fclose(f);
    dbgClearErrors();
  }
  void TearDown() override {
    symResetTables();
    srcSetSearchPath("");
    srcSetBaseDir("", 0);
    std::filesystem::remove_all(dir_);
    dbgClearErrors();
  }
  static TargetAddress at(uint32_t a) { return TargetAddress{a, 0, 0}; }
  CompileUnit* unit(uint32_t i) { return &g_loadModule->units[i]; }
  // A function scope over [start, last] of unit 0 for the function node.
  void addScope(uint32_t start, uint32_t last, const char* function) {
    scope_ = FunctionScope{};
    scope_.start = start;
    scope_.last = last;
    for (SymbolNode* n = unit(0)->symbols; n; n = n->next)
      if (std::strcmp(n->name, function) == 0) scope_.function = n;
    unit(0)->scopeFirst = unit(0)->scopeLast = &scope_;
  }
  void write(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(dir_ + "/" + name).parent_path());
    std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
  }
  FakeServices fake_;
  std::string dir_, path_;
  FunctionScope scope_{};
};

TEST_F(LinesTest, AddressToLine) {
  struct {
    uint32_t address;
    int nearest;
    int found;
    uint32_t line;
  } cases[] = {
      {0x1004, 0, 1, 4},  // two lines at one address: the higher
      {0x1010, 0, 0, 0},  // the second code piece of line 6
      {0x1010, 1, 1, 6},
      {0x100E, 0, 0, 0},
      {0x100E, 1, 1, 7},
      {0x1024, 1, 1, 20},  // behind the last entry, no function scope
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    SourcePosition p{};
    const TargetAddress a = at(c.address);
    EXPECT_EQ(symFindLineOfAddress(&p, &a, c.nearest), c.found);
    EXPECT_EQ(p.line, c.line);
  }
  SourcePosition p{};
  TargetAddress a = at(0x1010);
  EXPECT_EQ(symIsLineEntryAddress(&p, &a), 1);
  EXPECT_EQ(p.line, 6u);
  a = at(0x100E);
  EXPECT_EQ(symIsLineEntryAddress(&p, &a), 0);
  // The nearest form answers the back-ends' line of an address.
  a = at(0x1012);
  EXPECT_EQ(symAddressToLineno(&a, &p), 1);
  EXPECT_EQ(p.line, 6u);
  // Behind the function of the unit's last line: no line.
  addScope(0x1020, 0x1027, "main");
  a = at(0x1026);
  EXPECT_EQ(symFindLineOfAddress(&p, &a, 1), 1);
  a = at(0x1028);
  EXPECT_EQ(symFindLineOfAddress(&p, &a, 1), 0);
  EXPECT_EQ(dbgGetErrorCount(), 0);
}

TEST_F(LinesTest, TemplateInstancesHaveNoLines) {
  SymbolNode* f = nullptr;
  for (SymbolNode* n = unit(0)->symbols; n; n = n->next)
    if (std::strstr(n->name, "__tm__")) f = n;
  ASSERT_NE(f, nullptr);
  char simple[64] = "f";
  f->demangledName = simple;
  addScope(0x1008, 0x100F, f->name);
  SourcePosition p{};
  TargetAddress a = at(0x1008);
  EXPECT_EQ(symFindLineOfAddress(&p, &a, 0), 0);
  EXPECT_EQ(symFindLineOfAddress(&p, &a, 1), 0);
  EXPECT_EQ(symIsLineEntryAddress(&p, &a), 0);
  SourcePosition q{"main.c", 6};
  TargetAddress out{};
  EXPECT_EQ(symLineToAddress(&q, &out, 1), 0);
  // Outside the instance lines are found as before.
  q.line = 3;
  EXPECT_EQ(symLineToAddress(&q, &out, 1), 1);
  EXPECT_EQ(out.offset, 0x1004u);
  // Without a demangled name the rule does not apply.
  f->demangledName = nullptr;
  a = at(0x1008);
  EXPECT_EQ(symFindLineOfAddress(&p, &a, 0), 1);
}

TEST_F(LinesTest, LineToAddress) {
  struct {
    const char* file;
    uint32_t line;
    int exact;
    int found;
    uint32_t address;
  } cases[] = {
      {"main.c", 6, 1, 1, 0x1008},  // the first of the line's two pieces
      {"MAIN.C", 3, 1, 1, 0x1004},
      {"Main", 7, 1, 1, 0x100C},
      {"main.cpp", 7, 1, 0, 0},
      {"main.c", 5, 1, 0, 0},       // blank line
      {"main.c", 5, 0, 1, 0x1004},  // the nearest preceding line
      {"main.c", 4, 0, 1, 0x1004},
      {"main.c", 2, 0, 0, 0},       // before the file's first line
      {"main.c", 0, 0, 0, 0},
      {"util.h", 21, 0, 1, 0x1020},
      {"io", 11, 1, 1, 0x2008},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ":" + std::to_string(c.line));
    SourcePosition q{c.file, c.line};
    TargetAddress out{};
    EXPECT_EQ(symLineToAddress(&q, &out, c.exact), c.found);
    if (c.found) {
      EXPECT_EQ(out.offset, c.address);
    }
  }
  TargetAddress out{};
  EXPECT_EQ(symLineToAddressInUnit(unit(0), 20, &out, 1), 1);
  EXPECT_EQ(out.offset, 0x1020u);
  EXPECT_EQ(symLineToAddressInUnitW(unit(0), 20, &out, 0), 0);  // wrong file
  EXPECT_EQ(symLineToAddressInUnit(unit(0), 20, &out, 7), 0);   // no such file
}

TEST_F(LinesTest, RangesAndEntries) {
  AddressRange r{};
  // Line 6 from its first address to line 7; line 7 runs over the second
  // piece of line 6 (a lower line) up to the next file's code.
  ASSERT_EQ(symGetLineCodeRange(unit(0), 6, &r, 0), 1);
  EXPECT_EQ(r.start.offset, 0x1008u);
  EXPECT_EQ(r.end.offset, 0x100Cu);
  ASSERT_EQ(symGetLineCodeRange(unit(0), 7, &r, 0), 1);
  EXPECT_EQ(r.end.offset, 0x1020u);
  EXPECT_EQ(symGetLineCodeRange(unit(0), 5, &r, 0), 0);
  // The range of the line at an address, end inclusive.
  TargetAddress a = at(0x1009);
  ASSERT_EQ(symGetLineRangeOfAddress(unit(0), &a, &r), 1);
  EXPECT_EQ(r.start.offset, 0x1008u);
  EXPECT_EQ(r.end.offset, 0x100Bu);
  a = at(0x1022);
  ASSERT_EQ(symGetLineRangeOfAddress(unit(0), &a, &r), 1);
  EXPECT_EQ(r.end.offset, 0x103Fu);  // the sentinel: the section's end
  // The block of line 6's second piece is pulled up to line 7.
  a = at(0x1010);
  EXPECT_EQ(symGetSourceBlockOfAddress(unit(0), &a, &r), 7u);
  EXPECT_EQ(r.start.offset, 0x100Cu);
  EXPECT_EQ(r.end.offset, 0x1020u);
  SourcePosition last{"main.c", 0};
  EXPECT_EQ(symGetLastLineOfSource(&last), 1);
  EXPECT_EQ(last.line, 7u);
  SourcePosition first{"main.c", 5};
  ASSERT_EQ(symLineRangeToAddressRange(&first, 6, &r), 1);
  EXPECT_EQ(r.start.offset, 0x1008u);
  EXPECT_EQ(r.end.offset, 0x1008u);
  first.line = 7;
  EXPECT_EQ(symLineRangeToAddressRange(&first, 4, &r), 0);  // start behind end
  // Entry kinds: the entry at the address, else the one before it.
  SourcePosition six{"main.c", 6};
  uint32_t kind = 9;
  a = at(0x1010);
  EXPECT_EQ(symGetLineEntryKind(&six, &a, &kind), 0);
  EXPECT_EQ(a.offset, 0x1010u);
  EXPECT_EQ(kind, 0u);
  a = at(0x100E);
  symGetLineEntryKind(&six, &a, &kind);
  EXPECT_EQ(a.offset, 0x1008u);
  // The previous line's address, in an earlier unit when needed.
  TargetAddress out{};
  a = at(0x1008);
  ASSERT_EQ(symFindPreviousLineAddress(&a, &out), 1);
  EXPECT_EQ(out.offset, 0x1004u);
  a = at(0x2000);
  ASSERT_EQ(symFindPreviousLineAddress(&a, &out), 1);
  EXPECT_EQ(out.offset, 0x1020u);
  a = at(0x1004);
  EXPECT_EQ(symFindPreviousLineAddress(&a, &out), 0);
}

TEST_F(LinesTest, AFailedUnitAnswersNothingAndIsNotTriedAgain) {
  unit(1)->loadState = 2;
  SourcePosition p{};
  TargetAddress a = at(0x2008);
  EXPECT_EQ(symFindLineOfAddress(&p, &a, 1), 0);
  SourcePosition q{"io.c", 11};
  EXPECT_EQ(symLineToAddress(&q, &a, 1), 0);
  EXPECT_EQ(dbgGetErrorCount(), 0);
  EXPECT_EQ(unit(1)->loadState, 2);
}

TEST(AddressMap, SubType2TieBreakTakesTheLowestUnit) {
  TableBuilder b(4);
  b.section(0, 0x1000, 0x1FFF);
  b.section(3, 0x3000, 0x30FF, 2);
  b.section(1, 0x3000, 0x30FF, 2);
  b.section(2, 0x4000, 0x40FF, 2);
  b.install();
  TargetAddress a{0x3010, 0, 0};
  EXPECT_EQ(symGetUnitIndex(symFindUnitByAddress(&a)), 1);
  EXPECT_EQ(g_symLastUnit, &b.unit(1));
  a.offset = 0x1FFF;  // a section's end address belongs to it
  EXPECT_EQ(symGetUnitIndex(symFindUnitByAddress(&a)), 0);
  a.offset = 0x2000;
  EXPECT_EQ(symFindUnitByAddress(&a), nullptr);
  EXPECT_EQ(g_symLastUnit, nullptr);
}

// ---- Source names and entries ---------------------------------------------

TEST_F(LinesTest, SourceNamesMatchWithoutRegardToCase) {
  struct {
    const char* name;
    const char* file;
    bool match;
  } cases[] = {
      {"Main", "main.c", true}, {"Main", "MAIN.C", true}, {"main", "main", true},  {"main.c", "main.c", true},
      {"Main", "main.cpp", false}, {"mai", "main.c", false}, {"", "main.c", false}, {"main.c", "main", false},
  };
  for (const auto& c : cases) EXPECT_EQ(symSourceNameMatches(c.name, c.file), c.match) << c.name << " " << c.file;
  EXPECT_EQ(symFindUnitBySource("IO"), unit(1));
  // Not found is told from the first file.
  EXPECT_EQ(symFindSourceIndex(unit(0), "main"), 0);
  EXPECT_EQ(symFindSourceIndex(unit(0), "util.h"), 1);
  EXPECT_EQ(symFindSourceIndex(unit(0), "nothing"), -1);
  EXPECT_EQ(symFindSourceIndex(unit(0), "util"), -1);
  // Exact-name operations need the whole name.
  EXPECT_EQ(symFindSourceEntry("main"), nullptr);
  ASSERT_NE(symFindSourceEntry("MAIN.C"), nullptr);
  EXPECT_STREQ(symGetRecordedSourcePath("main.c"), "src/main.c");
  EXPECT_EQ(symGetSourceSearchState("none.c"), 0xFFFFFFFFu);
  EXPECT_EQ(symGetSourceSearchState("main.c"), 0u);
  char buffer[64];
  ASSERT_EQ(symMakeSourcePath("main.c", buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "src/main.c");
  EXPECT_EQ(symMakeSourcePath("main.c", buffer, 4), 0);
  EXPECT_STREQ(symGetUnitSourceName(0, 1), "util.h");
  EXPECT_EQ(symGetUnitSourceName(0, 2), nullptr);
  EXPECT_EQ(symGetUnitSourceName(2, 0), nullptr);
}

TEST_F(LinesTest, NullNamesTakeTheDefaultSourceOrTheProgramCounter) {
  symSetDefaultSource("io.c");
  EXPECT_EQ(symFindUnitBySource(nullptr), unit(1));
  SourcePosition q{nullptr, 11};
  TargetAddress out{};
  EXPECT_EQ(symLineToAddress(&q, &out, 1), 1);
  EXPECT_EQ(out.offset, 0x2008u);
  symClearDefaultSource();
  EXPECT_EQ(symGetDefaultSource(), nullptr);
  // The current unit, and its file of the program counter.
  g_loadModule->currentUnit = 0;
  g_loadModule->currentUnitName = unit(0)->name;
  fake_.installed.getFrameRegister = [](uint16_t number, TargetAddress* a) {
    if (number != 23) return -1;
    *a = TargetAddress{0x1020, 0, 0};
    return 0;
  };
  engSetServices(&fake_.installed);
  CompileUnit* u = nullptr;
  uint32_t index = 9;
  ASSERT_EQ(symFindUnitAndSourceIndex(nullptr, &u, &index), 1);
  EXPECT_EQ(u, unit(0));
  EXPECT_EQ(index, 1u);
  q = SourcePosition{nullptr, 20};
  EXPECT_EQ(symLineToAddress(&q, &out, 1), 1);
  EXPECT_EQ(out.offset, 0x1020u);
  // A failed register read empties the error stack and finds nothing.
  fake_.installed.getFrameRegister = [](uint16_t, TargetAddress*) { return dbgSetError(31); };
  engSetServices(&fake_.installed);
  EXPECT_EQ(symFindUnitAndSourceIndex(nullptr, &u, &index), 0);
  EXPECT_EQ(dbgGetErrorCount(), 0);
}

// ---- Search path and source lines -----------------------------------------

TEST_F(LinesTest, SearchPathFindsAndRecordsTheFile) {
  std::filesystem::create_directories(dir_ + "/A/main.c");  // a directory, not the file
  write("B/main.c", "int main;\n");
  srcSetSearchPath((dir_ + "/A;" + dir_ + "/B").c_str());
  char out[521];
  ASSERT_EQ(srcFindFile("main", out), 1);
  EXPECT_EQ(std::string(out), dir_ + "/B/main.c");
  EXPECT_EQ(symGetSourceSearchState("main.c"), 1u);
  EXPECT_EQ(std::string(symGetFoundSourcePath("main.c")), dir_ + "/B/main.c");
  // The next lookup takes the recorded path without searching.
  srcSetSearchPath("");
  ASSERT_EQ(srcFindFile("main.c", out), 1);
  EXPECT_EQ(std::string(out), dir_ + "/B/main.c");
  // Not on the path, beside the recorded directory, nor in the current
  // directory: not found.
  EXPECT_EQ(srcFindFile("io", out), 0);
  EXPECT_EQ(symGetSourceSearchState("io.c"), 0u);
  // A name with a directory part is taken as it is (against the base).
  write("C/sub/y.c", "y\n");
  srcSetBaseDir((dir_ + "/C/x.c").c_str(), 1);
  EXPECT_EQ(std::string(srcGetBaseDir()), dir_ + "/C/");
  ASSERT_EQ(srcFindFile("sub/y", out), 1);
  EXPECT_EQ(std::string(out), dir_ + "/C/sub/y.c");
  EXPECT_EQ(srcFindFile("sub/x", out), 0);
  // A file not to be read opens without the disk and reads as empty lines.
  symSetSourceSearchState("io.c", 2);
  ASSERT_EQ(srcOpenFile("io.c"), 0);
  ASSERT_NE(srcGetLineText(1, 80), nullptr);
  EXPECT_STREQ(srcGetLineText(1, 80), "");
  EXPECT_EQ(srcOpenFile("nothing.c"), 515);
}

TEST_F(LinesTest, LinesOfTheCurrentFile) {
  std::string text = std::string(300, 'x') + "\nnext\r\nab\tc\n";
  for (int i = 4; i <= 300; ++i) text += "line " + std::to_string(i) + "\n";
  write("B/main.c", text);
  srcSetSearchPath((dir_ + "/B").c_str());
  ASSERT_EQ(srcOpenFile("main.c"), 0);
  EXPECT_EQ(std::string(srcGetLineText(1, 1000)), std::string(255, 'x'));
  EXPECT_STREQ(srcGetLineText(2, 1000), "next");
  EXPECT_STREQ(srcGetLineText(3, 10), "ab      c");
  EXPECT_STREQ(srcGetLineText(3, 6), "ab   ");
  EXPECT_STREQ(srcGetLineText(300, 80), "line 300");
  // Line 5 is no longer cached: the file is read again from its start.
  EXPECT_STREQ(srcGetLineText(5, 80), "line 5");
  EXPECT_STREQ(srcGetLineText(250, 80), "line 250");
  EXPECT_STREQ(srcGetLineText(205, 80), "line 205");
  EXPECT_EQ(srcGetLineText(301, 80), nullptr);
  // A double-byte character is not split at the width.
  write("B/io.c", "a\x82\xa0z\n");
  srcSetSearchPath((dir_ + "/B").c_str());
  ASSERT_EQ(srcOpenFile("io.c"), 0);
  EXPECT_STREQ(srcGetLineText(1, 3), "a");
  EXPECT_STREQ(srcGetLineText(1, 4), "a\x82\xa0");
  // The source line of a code address.
  ASSERT_EQ(srcOpenFile("main.c"), 0);
  char out[128];
  TargetAddress a = at(0x100E);
  ASSERT_EQ(srcFormatAddressLine(&a, 80, out, sizeof out), 1);
  EXPECT_STREQ(out, "main.c$7 line 7");
  a = at(0x1002);
  EXPECT_EQ(srcFormatAddressLine(&a, 80, out, sizeof out), 0);
}

}  // namespace
