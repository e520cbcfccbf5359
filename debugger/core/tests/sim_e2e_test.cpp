// The engine on simlink through the core's binding, in process: data
// breaks with and without a value compare, source-line steps over real
// line information, and memory search in the back-end's chunks.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/errors.h"
#include "core_fixture.h"
#include "kzdbg/deb_setting.h"
#include "kzdbg/host_tables.h"
#include "run/breaks.h"
#include "run/go_step.h"
#include "run/memory.h"
#include "run/registers.h"
#include "sim_program.h"
#include "sim_session.h"

namespace fs = std::filesystem;

namespace {

constexpr uint16_t kR0 = 0, kR1 = 1, kPc = 0x17;

// data: stores 1, 2 and 3 as words at 0x3000, then loops at done (0x2010).
const char* const kDataProgram =
    "\t.PROGRAM data\n\t.SECTION P,CODE,ALIGN=2\n"
    "main:\tLDI:20 #12288,R1\n\tLDI:8 #1,R0\n\tST R0,@R1\n\tLDI:8 #2,R0\n\tST R0,@R1\n"
    "\tLDI:8 #3,R0\n\tST R0,@R1\ndone:\tBRA done\n\t.END main\n";

// lines: main (with line information) calls sub (without), which sets R1.
const char* const kLineMain =
    "\t.PROGRAM lines\n\t.SECTION P,CODE,ALIGN=2\n\t.IMPORT sub\n"
    "main:\tLDI:8 #1,R0\n"   // 0x2000
    "\tCALL sub\n"           // 0x2002
    "back:\tLDI:8 #2,R0\n"   // 0x2004
    "\tLDI:8 #3,R0\n"        // 0x2006
    "done:\tBRA done\n"      // 0x2008
    "\t.END main\n";
const char* const kLineSub =
    "\t.PROGRAM sub\n\t.SECTION P,CODE,ALIGN=2\n\t.EXPORT sub\n"
    "sub:\tLDI:8 #10,R1\n\tLDI:8 #11,R1\n\tLDI:8 #12,R1\n\tRET\n\t.END\n";

class SimE2E : public CoreTest {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(fs::current_path() / "sim_e2e");
    fs::remove_all(*dir_);
    ASSERT_EQ(BuildSimProgram(*dir_, {{"data", kDataProgram}}, "data", "P=0x2000"), "");
    ASSERT_EQ(BuildSimProgram(*dir_, {{"lines", kLineMain}, {"sub", kLineSub, false}}, "lines", "P=0x2000"), "");
  }
  static void TearDownTestSuite() { delete dir_; }
  void SetUp() override {
    CoreTest::SetUp();
    ASSERT_TRUE(module_.open(toolRoot() + "bin/simlink.so")) << module_.error();
    ASSERT_TRUE(SimSessionOpen(module_));
  }
  void TearDown() override {
    SimSessionClose();
    CoreTest::TearDown();
  }
  void Load(const char* name, uint32_t pc = 0x2000) {
    ASSERT_EQ(SimSessionLoad((*dir_ / (std::string(name) + ".abs")).string()), 0);
    ASSERT_EQ(urWriteRegister(kPc, pc), 0);
  }
  // Runs one request to its end; the stop reason.
  uint32_t Run(int mode, int lineMode, uint32_t count) {
    EXPECT_EQ(ugRunRequest(mode, lineMode, count, 0), 0);
    for (int polls = 0; ugIsRunning() && polls < 100000; ++polls) EXPECT_EQ(ugPollRun(), 0);
    EXPECT_FALSE(ugIsRunning());
    return ugGetStopReason();
  }
  uint32_t Reg(uint16_t id) {
    uint32_t v = 0;
    EXPECT_EQ(urReadRegister(id, &v), 0);
    return v;
  }
  static fs::path* dir_;
  kzsys::ModuleHandle module_;
};
fs::path* SimE2E::dir_ = nullptr;

TEST_F(SimE2E, DataBreakStopsOnTheComparedValueOnly) {
  struct Case {
    uint32_t compare, sense;
    int32_t size;
    uint32_t value;
    uint32_t stopReason, r0;  // R0 when stopped (the value stored last)
  } const cases[] = {
      {1, 0, 2, 2, 7, 2},           // equal to 2: the second store
      {1, 1, 2, 1, 7, 2},           // different from 1: the second store
      {1, 0, 2, 7, 5, 3},           // a value never stored: runs to the code break
      {1, 0, 0, 2, 5, 3},           // a byte compare does not see word stores
      {0, 0, 2, 0, 7, 1},           // no compare: the first word store
      {0, 0, kUbSizeAny, 0, 7, 1},  // any size, no compare: the first store
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "compare " << c.compare << " sense " << c.sense << " size " << c.size
                                      << " value " << c.value);
    Load("data");
    UbBreakRecord r{};
    r.address = TargetAddress{0x3000, 0, 0};
    r.access = 2;
    r.valueCompare = c.compare;
    r.dataCompare = c.sense;
    r.dataSize = c.size;
    r.dataValue = I64Value{0, c.value, 0};
    r.dataMask = I64Value{0xFFFFFFFFu, 0xFFFFFFFFu, 0};
    ASSERT_EQ(ubSetDataBreak(&r), 0);
    const TargetAddress done{0x2010, 0, 0};
    ASSERT_EQ(ubSetBreakAt(&done), 0);
    EXPECT_EQ(Run(UG_GO, 2, 1), c.stopReason);
    EXPECT_EQ(Reg(kR0), c.r0);
    uint8_t stored[4] = {};
    const TargetAddress at{0x3000, 0, 0};
    ASSERT_EQ(umReadMemory(&at, 1, 4, stored), 4u);
    EXPECT_EQ(stored[3], c.r0);
    ubResetBreaks();
  }
}

TEST_F(SimE2E, LineStepsCountSourceLinesOnly) {
  Load("lines");
  // Two instruction steps end inside sub; two line steps go through it to
  // the line after the call.
  EXPECT_EQ(Run(UG_STEP, 2, 2), UG_REASON_STEP_COMMAND);
  EXPECT_EQ(Reg(kPc), 0x200Au);
  Load("lines");
  EXPECT_EQ(Run(UG_STEP, 1, 2), UG_REASON_STEP_COMMAND);
  EXPECT_EQ(Reg(kPc), 0x2004u);
  EXPECT_EQ(Reg(kR1), 12u);
  EXPECT_EQ(Reg(kR0), 1u);
  EXPECT_EQ(Run(UG_STEP, 1, 1), UG_REASON_STEP_COMMAND);
  EXPECT_EQ(Reg(kPc), 0x2006u);
  // A line step over the call from its line.
  Load("lines", 0x2002);
  ASSERT_EQ(urWriteRegister(kR1, 0), 0);
  EXPECT_EQ(Run(UG_STEP_OVER, 1, 1), UG_REASON_STEP_COMMAND);
  EXPECT_EQ(Reg(kPc), 0x2004u);
  EXPECT_EQ(Reg(kR1), 12u);
}

TEST_F(SimE2E, TheLineLookUpOfTheSymbolTableTakesItsFlagAsGiven) {
  Load("lines");
  const PqdiSymbolCallbacks& symbols = *HostTablesBlock().symbols;
  struct Case {
    uint32_t address;
    int nearest, found;
    uint32_t start;  // of the line found
  } const cases[] = {
      {0x2002, 0, 1, 0x2002}, {0x2002, 1, 1, 0x2002},  // a line starts there
      {0x2003, 0, 0, 0},      {0x2003, 1, 1, 0x2002},  // inside the line of the call
      {0x2003, 7, 1, 0x2002},                          // any nonzero flag
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.address << " flag " << c.nearest);
    PqdiLineRecord record{};
    const TargetAddress at{c.address, 0, 0};
    EXPECT_EQ(symbols.findLine(&record, &at, c.nearest) != 0, c.found != 0);
    if (c.found) {
      EXPECT_EQ(record.start.offset, c.start);
    }
  }
  // Both forms name the same line of the same file.
  PqdiLineRecord exact{}, nearest{};
  const TargetAddress start{0x2002, 0, 0}, inside{0x2003, 0, 0};
  ASSERT_TRUE(symbols.findLine(&exact, &start, 0));
  ASSERT_TRUE(symbols.findLine(&nearest, &inside, 1));
  EXPECT_EQ(nearest.line, exact.line);
  EXPECT_STREQ(nearest.file, exact.file);
}

// The first line look-up of the symbol table answers the nearest line at
// or before the address, with that line's start: the back-end tells an
// exact line start by comparing the start with the address it asked for.
TEST_F(SimE2E, TheFirstLineLookUpAnswersTheNearestLineWithItsStart) {
  Load("lines");
  const PqdiSymbolCallbacks& symbols = *HostTablesBlock().symbols;
  struct Case {
    uint32_t address;
    int found;
    uint32_t start;
  } const cases[] = {
      {0x2002, 1, 0x2002},  // a line starts there
      {0x2003, 1, 0x2002},  // inside the line of the call
      {0x1FFE, 0, 0},       // before the program
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.address);
    PqdiLineRecord record{}, exact{};
    const TargetAddress at{c.address, 0, 0};
    EXPECT_EQ(symbols.findLineAt(&at, &record) != 0, c.found != 0);
    if (!c.found) continue;
    EXPECT_EQ(record.start.offset, c.start);
    // The same line as the nearest form of the second look-up.
    ASSERT_TRUE(symbols.findLine(&exact, &at, 1));
    EXPECT_EQ(record.line, exact.line);
    EXPECT_STREQ(record.file, exact.file);
  }
}

TEST_F(SimE2E, SearchFindsPatternsAcrossTheBackEndsChunks) {
  // simlink searches 32768 bytes at a time: a pattern across the border of
  // the first chunk from 0x5000, and a second copy further on.
  const uint8_t pattern[] = {0xDE, 0xAD, 0xBE, 0xEF};
  const TargetAddress first{0x5000 + 32768 - 2, 0, 0}, second{0x15001, 0, 0};
  ASSERT_EQ(umWriteMemory(&first, 1, 4, pattern), 4u);
  ASSERT_EQ(umWriteMemory(&second, 1, 4, pattern), 4u);
  PqdiRange range{TargetAddress{0x5000, 0, 0}, 0x20000};
  ASSERT_EQ(umSearchMemory(&range, pattern, 4, 1), 2);
  EXPECT_EQ(range.start.offset, first.offset);
  EXPECT_EQ(range.end, 0x20000u);
  range.start.offset += 1;
  ASSERT_EQ(umSearchMemory(&range, pattern, 4, 1), 2);
  EXPECT_EQ(range.start.offset, second.offset);
  // With a step of 2 from an even start the odd copy is not seen.
  range.start.offset = first.offset + 2;
  EXPECT_EQ(umSearchMemory(&range, pattern, 4, 2), 0);
  // A pattern longer than a chunk is compared on the host.
  std::vector<uint8_t> big(40000, 0x5A);
  const TargetAddress bigAt{0x40001, 0, 0};
  ASSERT_EQ(umWriteMemory(&bigAt, 1, uint32_t(big.size()), big.data()), uint32_t(big.size()));
  range = PqdiRange{TargetAddress{0x40000, 0, 0}, 0x60000};
  ASSERT_EQ(umSearchMemory(&range, big.data(), uint32_t(big.size()), 1), 2);
  EXPECT_EQ(range.start.offset, bigAt.offset);
  range = PqdiRange{TargetAddress{0x40002, 0, 0}, bigAt.offset + uint32_t(big.size())};
  EXPECT_EQ(umSearchMemory(&range, big.data(), uint32_t(big.size()), 1), 0);
  // Errors: no pattern, no step.
  EXPECT_EQ(umSearchMemory(&range, pattern, 0, 1), -1);
  EXPECT_EQ(umSearchMemory(&range, pattern, 4, 0), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 6);
}

// Bookmarks over the real engine: a toggled line takes the label at its
// address as label and anchor; after a program built with an instruction
// more before that label is loaded, the bookmark and a memory mark anchored
// on the label follow it.
TEST_F(SimE2E, AnchoredBookmarksFollowTheirLabelToTheNewProgram) {
  const char* const kMovedMain =
      "\t.PROGRAM lines\n\t.SECTION P,CODE,ALIGN=2\n\t.IMPORT sub\n"
      "main:\tLDI:8 #1,R0\n\tCALL sub\n\tNOP\nback:\tLDI:8 #2,R0\n\tLDI:8 #3,R0\ndone:\tBRA done\n\t.END main\n";
  const fs::path moved = *dir_ / "moved";
  ASSERT_EQ(BuildSimProgram(moved, {{"lines", kMovedMain}, {"sub", kLineSub, false}}, "lines", "P=0x2000"), "");
  // The program counts as loaded; everything else is the real engine.
  BookmarkEngine loaded{};
  loaded.programLoaded = [] { return 1; };
  SetBookmarkEngine(&loaded);
  Load("lines");
  const std::string file = (*dir_ / "lines.asm").string();
  CDebSetting s;
  s.ToggleSrcMark(file, 6, 0);
  EXPECT_EQ(dbgGetErrorCount(), 0);
  const SrcMark* mark = CDebSetting::GetSrcMarkAt(s.GetSrcMarkList(file), 6);
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->anchor, "back");
  EXPECT_EQ(mark->label, "back");
  s.AddMemMark(PqdiRange{{0x2004, 0, 0}, 0x2004}, "code", "back", 2, 1);

  ASSERT_EQ(SimSessionLoad((moved / "lines.abs").string()), 0);
  s.RefreshSrcMarks();
  s.RefreshMemMarks();
  EXPECT_EQ(dbgGetErrorCount(), 0);
  SrcMarkPos pos = s.GetSrcMarkFilePos();
  const SrcMarkList* list = s.GetNextSrcMarkFile(pos);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ(list->front().line, 7u);
  EXPECT_EQ(fs::path(list->front().file).filename(), "lines.asm");
  EXPECT_EQ(list->front().anchor, "back");
  ASSERT_EQ(s.GetMemMarkCount(), 1);
  EXPECT_EQ(s.GetMemMarkAt(0)->start.offset, 0x2006u);
  SetBookmarkEngine(nullptr);
}

}  // namespace
