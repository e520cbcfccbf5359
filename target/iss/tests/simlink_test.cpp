// The built back-end bin/simlink.so, loaded as the debugger loads it and
// driven through its exports with the fake host: life cycle, chip and change
// information, the memory map and the memory entries.
#include <gtest/gtest.h>

#include <elf.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <cstring>
#include <string>
#include <vector>

#include "kzsys/module.h"
#include "pqdi.h"
#include "pqdi_fake_host.h"
#include "pqdi_names.h"

namespace {

using kzframe::testing::FakeHost;

// The root comes from KVTOOL, or the current directory if that is unset. The loader and the symbol
// table check both call this, so they look at the same file.
std::string SimlinkPath() {
  const char* root = std::getenv("KVTOOL");
  return std::string(root ? root : ".") + "/bin/simlink.so";
}

// One loaded module serves the whole suite, while each test gets its own host. State inside the
// module therefore outlives a test: SetUp resets what the tests rely on, and a test that leaves
// more behind has to undo it itself.
class Simlink : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    module_ = new kzsys::ModuleHandle;
    ASSERT_TRUE(module_->open(SimlinkPath())) << module_->error();
  }
  static void TearDownTestSuite() {
    delete module_;
    module_ = nullptr;
  }
  void SetUp() override {
    // The host tables go in before PqdiInitialize, and the host's errors and log are cleared last,
    // so a test sees only what its own calls report.
    ASSERT_EQ(Call<decltype(&PqdiDllInitialize)>("PqdiDllInitialize")(host.Tables()), 0);
    ASSERT_EQ(Call<decltype(&PqdiInitialize)>("PqdiInitialize")(), 0);
    Call<decltype(&PqdiChangeInfClearMemory)>("PqdiChangeInfClearMemory")();
    Call<decltype(&PqdiMemClearWatchInf)>("PqdiMemClearWatchInf")();
    host.ClearErrors();
    host.ClearLog();
  }

  // Returns the export as a typed pointer, so call sites need a second pair of parentheses to run
  // it. The type comes from decltype on the header's declaration, which is not evaluated, so the
  // test need not link against the back-end.
  template <class F>
  static F Call(const char* name) {
    F f = module_->function<F>(name);
    if (!f) ADD_FAILURE() << name << " is not exported";
    return f;
  }

  // Helpers over the exports.
  int MapSet(uint32_t start, uint32_t end, uint32_t attr) {
    // Value initialisation zeroes the fields not set here. The end address is inclusive: an area
    // ending at 0x17FFF touches one starting at 0x18000.
    UmMapArea area{};
    area.start.offset = start;
    area.end = end;
    area.attribute = attr;
    return Call<decltype(&PqdiMapSet)>("PqdiMapSet")(&area);
  }
  int Write(uint32_t address, const std::vector<uint8_t>& bytes) {
    const TargetAddress a{address, 0, 0};
    // The length is passed as 16 bits, so one call can write at most 65535 bytes.
    return Call<decltype(&PqdiMemWrite)>("PqdiMemWrite")(&a, 0, static_cast<uint16_t>(bytes.size()), bytes.data());
  }
  std::vector<uint8_t> Read(uint32_t address, uint16_t n, int* result = nullptr) {
    std::vector<uint8_t> bytes(n);
    const TargetAddress a{address, 0, 0};
    // The count goes in as the number wanted and comes back as the number delivered; the vector is
    // then cut to it, so comparing the result checks the length too.
    uint16_t count = n;
    const int r = Call<decltype(&PqdiMemRead)>("PqdiMemRead")(&a, 0, &count, bytes.data());
    if (result) *result = r;
    bytes.resize(count);
    return bytes;
  }

  FakeHost host;
  static kzsys::ModuleHandle* module_;
};

kzsys::ModuleHandle* Simlink::module_ = nullptr;

// Takes the pointer type and the lookup string from one token, so the two cannot disagree. It
// relies on the fixture's static Call and works only inside these tests.
#define SIM(name) Call<decltype(&name)>(#name)

TEST_F(Simlink, ExportsTheFrameAndMemoryEntriesButNoCommonHandle) {
  EXPECT_EQ(module_->symbol("PqdiDllSetCommonHandle"), nullptr);
  for (const char* name : {"PqdiDllGetArchInformation", "PqdiInitialize", "PqdiExit", "PqdiEnvSetChip",
                           "PqdiChangeClearBusStatus", "PqdiMapChkSetInfo", "PqdiMemFill", "PqdiMemGetWatchInf"})
    EXPECT_NE(module_->symbol(name), nullptr) << name;
  // The frame's own helpers stay hidden.
  EXPECT_EQ(module_->symbol("_ZN7kzframe12HostSetErrorEi"), nullptr);
  EXPECT_EQ(module_->symbol("I64Add"), nullptr);
}

TEST_F(Simlink, LifeCycle) {
  PqdiArchInfo arch{};
  SIM(PqdiDllGetArchInformation)(&arch);
  EXPECT_EQ(arch.word[8], 16u);
  EXPECT_EQ(arch.word[9], 1u);
  EXPECT_NE(arch.backEndData, nullptr);
  PqdiDebInfo deb{};
  SIM(PqdiDllGetDebInformation)(&deb);
  EXPECT_EQ(deb.debugType, 1u);
  // A null argument is answered with 4 and no host error; the check for an empty error list at the
  // end covers this call as well.
  EXPECT_EQ(SIM(PqdiDllInitPeripheral)(nullptr), 4);
  EXPECT_EQ(SIM(PqdiInitClose)(), 0);  // no session yet
  EXPECT_EQ(SIM(PqdiExit)(), 0);
  EXPECT_EQ(SIM(PqdiInitIsDebugSession)(), 0);
  EXPECT_EQ(SIM(PqdiInitOpen)(), 0);
  EXPECT_EQ(SIM(PqdiInitIsDebugSession)(), 1);
  EXPECT_EQ(SIM(PqdiInitClose)(), 0);
  EXPECT_EQ(SIM(PqdiInitIsDebugSession)(), 0);
  EXPECT_EQ(SIM(PqdiMapChkSetInfo)(), 1);
  EXPECT_TRUE(host.Errors().empty());
}

TEST_F(Simlink, ChipCodes) {
  const struct {
    uint32_t code;
    int result;
    int chipClass;
  } cases[] = {{0x0001, 0, 0x60}, {0x0005, -1, 0x60}, {0x0A52, 0, 0x60}, {0x1003, -1, 0x60},
               {0x1234, 0, 0x1060}, {0x2004, -1, 0x1060}};
  // The rows depend on their order, because a refused code is expected to show the class of the
  // row before it: 0x1003 fails after 0x0A52 and still reads 0x60, and 0x2004 fails after 0x1234
  // and still reads 0x1060.
  for (const auto& c : cases) {
    host.ClearErrors();
    EXPECT_EQ(SIM(PqdiEnvSetChip)(c.code), c.result);
    EXPECT_EQ(SIM(PqdiEnvGetChip)(), c.chipClass);
    EXPECT_EQ(SIM(PqdiEnvGetMonitorID)(), c.chipClass);
    // A refusal reports error 6 exactly once, and an accepted code reports nothing.
    EXPECT_EQ(host.ErrorCodes(), c.result ? std::vector<int>{6} : std::vector<int>{});
  }
}

TEST_F(Simlink, ChangeFlags) {
  const char* families[][3] = {
      {"PqdiChangeInfSetMemory", "PqdiChangeInfGetMemory", "PqdiChangeInfClearMemory"},
      {"PqdiChangeInfSetRegister", "PqdiChangeInfGetRegister", "PqdiChangeInfClearRegister"},
      {"PqdiChangeInfSetPC", "PqdiChangeInfGetPC", "PqdiChangeInfClearPC"},
      {"PqdiChangeInfSetSelReg", "PqdiChangeInfGetSelReg", "PqdiChangeInfClearSelReg"},
      {"PqdiChangeSetBusStatus", "PqdiChangeGetBusStatus", "PqdiChangeClearBusStatus"}};
  using Entry = int (*)();
  // Each row is ordered set, get, clear. Every flag is left cleared, as the module is shared with
  // the tests that follow.
  for (auto& f : families) {
    EXPECT_EQ(Call<Entry>(f[1])(), 0) << f[1];
    Call<Entry>(f[0])();
    EXPECT_EQ(Call<Entry>(f[1])(), 1) << f[1];
    Call<Entry>(f[2])();
    EXPECT_EQ(Call<Entry>(f[1])(), 0) << f[1];
  }
}

TEST_F(Simlink, MemoryAfterInitialisation) {
  // Starts at a value that neither success (0) nor failure (-1) gives.
  int r = -9;
  EXPECT_EQ(Read(0x0800, 1, &r), std::vector<uint8_t>{0});
  EXPECT_EQ(r, 0);
  Read(0x1000, 1, &r);
  EXPECT_EQ(r, -1);
  ASSERT_EQ(host.Errors().size(), 1u);
  EXPECT_EQ(host.Errors()[0].code, 267);
  // The error carries the address that could not be read, not just the code.
  EXPECT_EQ(host.Errors()[0].value.low, 0x1000u);
  // A junk count shows that the entry writes it rather than adding to it or leaving it.
  uint32_t count = 99;
  UmMapArea areas[32];
  EXPECT_EQ(SIM(PqdiMapRead)(&count, areas), 0);
  // Unmapped stretches take entries too: one for the I/O area and one for the rest of the address
  // space.
  EXPECT_EQ(count, 2u);
  UmMapArea probe{};
  probe.start.offset = 0x0800;
  EXPECT_EQ(SIM(PqdiMapMemChk)(&probe), 3);
}

TEST_F(Simlink, MapEntries) {
  ASSERT_EQ(MapSet(0x10000, 0x17FFF, 7), 0);
  EXPECT_EQ(SIM(PqdiChangeInfGetMemory)(), 1);
  // Touches the area before it and has the same attribute, so the two become one entry instead of
  // two.
  ASSERT_EQ(MapSet(0x18000, 0x1FFFF, 7), 0);
  uint32_t count = 0;
  UmMapArea areas[32];
  ASSERT_EQ(SIM(PqdiMapRead)(&count, areas), 0);
  ASSERT_EQ(count, 4u);  // I/O, gap, the joined area, the rest
  EXPECT_EQ(areas[2].start.offset, 0x10000u);
  EXPECT_EQ(areas[2].end, 0x1FFFFu);
  // The set that would need a 33rd entry is refused and the map stays.
  for (uint32_t k = 1; k < 15; ++k) ASSERT_EQ(MapSet(0x100000 + 0x20 * k, 0x10000F + 0x20 * k, 3), 0);
  // The 14 areas are 16 bytes long at a spacing of 32, so none can join its neighbour. Each splits
  // the rest into gap, area and rest, which adds two entries: 4 + 2 * 14 = 32. The flag is cleared
  // here to show that the refused set does not raise it again.
  SIM(PqdiChangeInfClearMemory)();
  EXPECT_EQ(MapSet(0x300000, 0x30000F, 1), -1);
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{263});
  EXPECT_EQ(SIM(PqdiChangeInfGetMemory)(), 0);
  ASSERT_EQ(SIM(PqdiMapRead)(&count, areas), 0);
  EXPECT_EQ(count, 32u);
  // Clear one area, then the whole map.
  UmMapArea area{};
  area.start.offset = 0x10000;
  area.end = 0x1FFFF;
  ASSERT_EQ(SIM(PqdiMapClear)(0, &area), 0);
  ASSERT_EQ(SIM(PqdiMapRead)(&count, areas), 0);
  // Unmapping the area joins it with the gaps on both sides, so three entries become one: 32 - 2 =
  // 30.
  EXPECT_EQ(count, 30u);
  // A first argument of 1 clears the whole map even though the area passed still names a single
  // range.
  ASSERT_EQ(SIM(PqdiMapClear)(1, &area), 0);
  ASSERT_EQ(SIM(PqdiMapRead)(&count, areas), 0);
  EXPECT_EQ(count, 2u);
}

TEST_F(Simlink, ReadAtTheTopOfTheAddressSpace) {
  ASSERT_EQ(MapSet(0xFFFF0000u, 0xFFFFFFFFu, 3), 0);
  uint8_t bytes[4] = {0};
  uint16_t count = 4;
  const TargetAddress a{0xFFFFFFFEu, 0, 0};
  EXPECT_EQ(SIM(PqdiMemRead)(&a, 0, &count, bytes), 0);
  // Four bytes from 0xFFFFFFFE would pass the end of the 32-bit space. The read stops after
  // 0xFFFFFFFF instead of wrapping to 0, and the short count is still a success.
  EXPECT_EQ(count, 2);
}

TEST_F(Simlink, MoveCopiesOverlappingRangesBothWays) {
  ASSERT_EQ(MapSet(0x0, 0xFFFF, 7), 0);
  std::vector<uint8_t> pattern(16);
  for (int i = 0; i < 16; ++i) pattern[i] = static_cast<uint8_t>(0xA0 + i);
  // The 16 source bytes are at 0x100 to 0x10F. A destination of 0x108 would be spoilt by a plain
  // ascending copy, which overwrites 0x108 before reading it, and 0xF8 by a descending one.
  for (uint32_t destination : {0x108u, 0xF8u}) {
    // Rewritten in each round, because the previous move changed half of the source.
    ASSERT_EQ(Write(0x100, pattern), 0);
    // Cleared after the write, so the flag tested below can only come from the move.
    SIM(PqdiChangeInfClearMemory)();
    const PqdiRange source{{0x100, 0, 0}, 0x10F};
    const TargetAddress d{destination, 0, 0};
    ASSERT_EQ(SIM(PqdiMemMove)(&source, &d, 0), 0);
    EXPECT_EQ(Read(destination, 16), pattern) << std::hex << destination;
    EXPECT_EQ(SIM(PqdiChangeInfGetMemory)(), 1);
  }
  // A destination end past the top copies what fits.
  ASSERT_EQ(MapSet(0xFFFFFF00u, 0xFFFFFFFFu, 3), 0);
  ASSERT_EQ(Write(0xFFFFFF00u, pattern), 0);
  const PqdiRange source{{0xFFFFFF00u, 0, 0}, 0xFFFFFF0Fu};
  // Only 8 of the 16 bytes fit between 0xFFFFFFF8 and the top; the move still returns 0.
  const TargetAddress d{0xFFFFFFF8u, 0, 0};
  ASSERT_EQ(SIM(PqdiMemMove)(&source, &d, 0), 0);
  EXPECT_EQ(Read(0xFFFFFFF8u, 8), std::vector<uint8_t>(pattern.begin(), pattern.begin() + 8));
}

TEST_F(Simlink, FillSkipsTheReservedRegisterAndShiftsThePattern) {
  const std::vector<uint8_t> pattern = {1, 2, 3};
  const PqdiRange range{{0x478, 0, 0}, 0x48B};
  // The standby control register's write hook stores (0xEE AND 0x6F) OR 0x10.
  ASSERT_EQ(Write(0x481, {0xEE}), 0);
  ASSERT_EQ(SIM(PqdiMemFill)(&range, 0, 3, pattern.data()), 0);
  const std::vector<uint8_t> got = Read(0x478, 20);
  for (uint32_t i = 0; i < 20; ++i) {
    // The pattern position follows the offset from the start and does not pause at the skipped
    // byte: 0x480 (offset 8) gets 3, 0x481 keeps 0x7E, and 0x482 (offset 10) gets 2.
    const uint8_t want = 0x478 + i == 0x481 ? 0x7E : pattern[i % 3];
    EXPECT_EQ(got[i], want) << std::hex << 0x478 + i;
  }
  // A fill running out of the map fills what is mapped and reports 267.
  const PqdiRange out{{0xFF0, 0, 0}, 0x100F};
  host.ClearErrors();
  // With a second argument of 1 the single pattern element is two bytes wide, {1, 2}. The last
  // mapped pair, at 0xFFE, is offset 14 and so starts with 1.
  EXPECT_EQ(SIM(PqdiMemFill)(&out, 1, 1, pattern.data()), -1);
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{267});
  EXPECT_EQ(Read(0xFFE, 2), (std::vector<uint8_t>{1, 2}));
  // An empty pattern and a fill outside the map are refused.
  host.ClearErrors();
  EXPECT_EQ(SIM(PqdiMemFill)(&range, 0, 0, pattern.data()), -1);
  const PqdiRange unmapped{{0x2000, 0, 0}, 0x200F};
  EXPECT_EQ(SIM(PqdiMemFill)(&unmapped, 0, 3, pattern.data()), -1);
  // Errors were cleared once before both calls, so the list also fixes their order: 6 for the
  // empty pattern, 267 for the unmapped range.
  EXPECT_EQ(host.ErrorCodes(), (std::vector<int>{6, 267}));
}

TEST_F(Simlink, SearchHonoursTheStep) {
  ASSERT_EQ(Write(0x200, {0, 0xAB, 0xCD, 0, 0xAB, 0xCD, 0, 0}), 0);
  const uint8_t pattern[2] = {0xAB, 0xCD};
  PqdiRange range{{0x200, 0, 0}, 0x20F};
  // Step 2 tries 0x200, 0x202 and 0x204. The result is 2 for a match, 0 for none and -1 for an
  // error.
  EXPECT_EQ(SIM(PqdiMemSearch)(&range, 0, pattern, 2, 2), 2);  // 0x201 is not on the step
  EXPECT_EQ(range.start.offset, 0x204u);
  // A match moves the range start to where it was found, so the range is rebuilt before the next
  // search.
  range = PqdiRange{{0x200, 0, 0}, 0x20F};
  EXPECT_EQ(SIM(PqdiMemSearch)(&range, 0, pattern, 2, 1), 2);
  EXPECT_EQ(range.start.offset, 0x201u);
  range = PqdiRange{{0x200, 0, 0}, 0x204};  // the match would end past the range
  EXPECT_EQ(SIM(PqdiMemSearch)(&range, 0, pattern, 2, 2), 0);
  EXPECT_EQ(SIM(PqdiMemSearch)(&range, 0, pattern, 2, 0), -1);  // step 0
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{6});
}

TEST_F(Simlink, SearchAcrossReadBlocksAndIntoUnmappedMemory) {
  ASSERT_EQ(MapSet(0x40000, 0x4FFFF, 7), 0);
  const uint8_t pattern[3] = {0x5A, 0xA5, 0x3C};
  // A match that straddles the end of the first block read.
  ASSERT_EQ(Write(0x47FFF, {0x5A, 0xA5, 0x3C}), 0);
  PqdiRange range{{0x40001, 0, 0}, 0x4FFFF};
  // The pattern occupies 0x47FFF to 0x48001, so the search has to join the end of one block to the
  // start of the next to see it.
  EXPECT_EQ(SIM(PqdiMemSearch)(&range, 0, pattern, 3, 1), 2);
  EXPECT_EQ(range.start.offset, 0x47FFFu);
  // A match before the end of the map is found; past it the first unmapped
  // byte is reported.
  ASSERT_EQ(Write(0x4FFF8, {0x5A, 0xA5, 0x3C}), 0);
  range = PqdiRange{{0x4FFF0, 0, 0}, 0x5000F};
  EXPECT_EQ(SIM(PqdiMemSearch)(&range, 0, pattern, 3, 1), 2);
  EXPECT_EQ(range.start.offset, 0x4FFF8u);
  host.ClearErrors();
  // Starts one byte after the match, so no whole pattern is left before the map ends at 0x4FFFF.
  // Running into unmapped memory is then an error, not a plain "not found".
  range = PqdiRange{{0x4FFF9, 0, 0}, 0x5000F};
  EXPECT_EQ(SIM(PqdiMemSearch)(&range, 0, pattern, 3, 1), -1);
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{267});
}

TEST_F(Simlink, CompareFillsTheRecordAtTheFirstDifference) {
  ASSERT_EQ(Write(0x300, {1, 2, 3, 4}), 0);
  ASSERT_EQ(Write(0x400, {1, 2, 3, 4}), 0);
  PqdiCompareRecord record{};
  record.range = PqdiRange{{0x300, 0, 0}, 0x303};
  record.second = TargetAddress{0x400, 0, 0};
  // Marker values: equal ranges must leave the record untouched, which also lets the second
  // compare reuse it.
  record.firstValue = record.secondValue = 0x77;
  EXPECT_EQ(SIM(PqdiMemCompare)(&record, 0), 0);
  EXPECT_EQ(record.range.start.offset, 0x300u);
  EXPECT_EQ(record.firstValue, 0x77);
  ASSERT_EQ(Write(0x402, {9}), 0);
  EXPECT_EQ(SIM(PqdiMemCompare)(&record, 0), 1);
  // Both addresses advance together to the differing byte, here by 2, and the values hold the byte
  // from each side.
  EXPECT_EQ(record.range.start.offset, 0x302u);
  EXPECT_EQ(record.second.offset, 0x402u);
  EXPECT_EQ(record.firstValue, 3);
  EXPECT_EQ(record.secondValue, 9);
}

TEST_F(Simlink, WatchCacheServesStaleDataUntilCleared) {
  ASSERT_EQ(Write(0x500, std::vector<uint8_t>(16, 0x11)), 0);
  EXPECT_EQ(SIM(PqdiMemGetWatchInf)(), 0);
  SIM(PqdiMemSetWatchInf)();
  EXPECT_EQ(SIM(PqdiMemGetWatchInf)(), 1);
  // This read fills the cache. The write that follows reaches memory but not the cached copy, so
  // the old 0x11 bytes keep coming back until the clear.
  EXPECT_EQ(Read(0x500, 16), std::vector<uint8_t>(16, 0x11));
  ASSERT_EQ(Write(0x500, std::vector<uint8_t>(16, 0x22)), 0);
  EXPECT_EQ(Read(0x500, 16), std::vector<uint8_t>(16, 0x11));
  EXPECT_EQ(Read(0x504, 4), std::vector<uint8_t>(4, 0x11));  // inside the cached block
  SIM(PqdiMemClearWatchInf)();
  EXPECT_EQ(SIM(PqdiMemGetWatchInf)(), 0);
  EXPECT_EQ(Read(0x500, 16), std::vector<uint8_t>(16, 0x22));
}

TEST_F(Simlink, FixedAnswersOfTheMemoryFamily) {
  EXPECT_EQ(SIM(PqdiMemGetReadCnt)(), 1000);
  EXPECT_EQ(SIM(PqdiMemGetFillCnt)(), 32768);
  const uint32_t* widths = SIM(PqdiMemGetAccessWidthTbl)();
  EXPECT_EQ(widths[0], 1u);
  EXPECT_EQ(widths[2], 4u);
  EXPECT_EQ(widths[3], 0u);
  uint32_t count = 9;
  const TargetAddress a{0, 0, 0};
  // Fails without reporting an error, yet still sets the count to 0; the two calls further down
  // each report error 1.
  EXPECT_EQ(SIM(PqdiMemReadHighSpeed)(&a, 0, &count), -1);
  EXPECT_EQ(count, 0u);
  EXPECT_TRUE(host.Errors().empty());
  EXPECT_EQ(SIM(PqdiMemReadEIB)(&a, nullptr), -1);
  EXPECT_EQ(SIM(PqdiMapSetGuard)(nullptr), -1);
  EXPECT_EQ(host.ErrorCodes(), (std::vector<int>{1, 1}));
}

}  // namespace

namespace {

TEST_F(Simlink, AccessMapEntries) {
  // The simulator's memory map blocks too: after initialisation only the I/O
  // area is mapped.
  const TargetAddress io{0x800, 0, 0}, unmapped{0x1000, 0, 0};
  // The sign tells whether the address is accessible, and the magnitude is how far that answer
  // holds, up to the size asked for.
  EXPECT_EQ(SIM(PqdiMemCheckAccessMap)(&io, 0x100, 1), 0x100);
  EXPECT_EQ(SIM(PqdiMemCheckAccessMap)(&unmapped, 0x100, 1), -0x100);
  ASSERT_EQ(MapSet(0x1000, 0xFFFF, 7), 0);
  const PqdiRange area{{0x2000, 0, 0}, 0x2FFF};
  ASSERT_EQ(SIM(PqdiMemSetInaccessibleArea)(&area, 0), 0);
  const TargetAddress inside{0x2800, 0, 0};
  // The blocked area ends at 0x2FFF, so from 0x2800 the answer holds for 0x3000 - 0x2800 = 0x800
  // bytes, less than the 0x4000 asked for.
  EXPECT_EQ(SIM(PqdiMemCheckAccessMap)(&inside, 0x4000, 2), -0x800);
  // Bus widths.
  const PqdiRange whole{{0x0, 0, 0}, 0xFFF}, middle{{0x100, 0, 0}, 0x1FF};
  ASSERT_EQ(SIM(PqdiMemSetAccessBusWidth2)(&whole, 2), 0);
  // Setting the middle splits the first range in three: 0x0 to 0xFF, 0x100 to 0x1FF and 0x200 to
  // 0xFFF. Index 2 is the last of them and keeps width 2.
  ASSERT_EQ(SIM(PqdiMemSetAccessBusWidth2)(&middle, 1), 0);
  PqdiRange got;
  uint32_t width = 0;
  EXPECT_EQ(SIM(PqdiMemGetAccessBusWidth2)(2, &got, &width), 1);
  EXPECT_EQ(got.start.offset, 0x200u);
  EXPECT_EQ(width, 2u);
  EXPECT_EQ(SIM(PqdiMemGetAccessBusWidth2)(-1, &got, &width), 0);
  // A set mode register cannot be written: the verify entries are missing.
  const TargetAddress mode{0x7FD, 0, 0};
  ASSERT_EQ(SIM(PqdiMemSetModeRegister)(&mode, 0xFF, 0), 0);
  host.ClearErrors();
  EXPECT_EQ(SIM(PqdiMemWriteModeRegister)(), -1);
  EXPECT_EQ(host.ErrorCodes(), (std::vector<int>{1, 1}));
  // These three calls drop the settings made above, which would otherwise stay in the shared
  // module for later tests.
  SIM(PqdiMemInitModeRegister)();
  SIM(PqdiMemInitInaccessibleArea)();
  SIM(PqdiMemInitAccessBusWidth2)();
}

TEST_F(Simlink, ExitEmptiesTheMemoryOfASession) {
  ASSERT_EQ(MapSet(0x10000, 0x1FFFF, 7), 0);
  ASSERT_EQ(Write(0x10000, {1, 2, 3}), 0);
  ASSERT_EQ(SIM(PqdiInitOpen)(), 0);
  EXPECT_EQ(SIM(PqdiExit)(), 0);
  int r = 0;
  Read(0x10000, 1, &r);
  EXPECT_EQ(r, -1);  // nothing is mapped any more
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{267});
  // Closing the session and initialising again puts the shared module back into use for later
  // tests; the I/O area is mapped again and reads 0.
  SIM(PqdiInitClose)();
  ASSERT_EQ(SIM(PqdiInitialize)(), 0);
  EXPECT_EQ(Read(0x800, 1, &r), std::vector<uint8_t>{0});
}

// The functions the back-end's file makes visible, from its dynamic symbol
// table.
std::set<std::string> ExportedFunctions(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  // The whole file is held in memory, so the offsets in the ELF headers can be used directly as
  // positions in the string.
  const std::string file((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::set<std::string> names;
  // A missing or too short file gives an empty set, which the caller has to check for.
  if (file.size() < sizeof(Elf64_Ehdr)) return names;
  const auto* eh = reinterpret_cast<const Elf64_Ehdr*>(file.data());
  const auto* sh = reinterpret_cast<const Elf64_Shdr*>(file.data() + eh->e_shoff);
  for (int i = 0; i < eh->e_shnum; ++i) {
    if (sh[i].sh_type != SHT_DYNSYM) continue;
    // For a symbol table section, sh_link is the index of the string section its names point into.
    const char* strings = file.data() + sh[sh[i].sh_link].sh_offset;
    const auto* sym = reinterpret_cast<const Elf64_Sym*>(file.data() + sh[i].sh_offset);
    // Undefined symbols are imports and local ones cannot be bound from outside, so both are left
    // out; weak definitions count as exports.
    for (size_t k = 0; k < sh[i].sh_size / sizeof(Elf64_Sym); ++k)
      if (sym[k].st_shndx != SHN_UNDEF && ELF64_ST_TYPE(sym[k].st_info) == STT_FUNC &&
          ELF64_ST_BIND(sym[k].st_info) != STB_LOCAL)
        names.insert(strings + sym[k].st_name);
  }
  return names;
}

TEST_F(Simlink, ExportsOnlyInterfaceNames) {
  std::set<std::string> known;
#define PQDI_KNOWN(name) known.insert(#name);
  // The name list applies the macro to each entry, which turns it into one insert per interface
  // name.
  PQDI_ENTRY_NAMES(PQDI_KNOWN)
#undef PQDI_KNOWN
  const std::set<std::string> exported = ExportedFunctions(SimlinkPath());
  // Without this, a file that could not be read would pass, since the loop below would have
  // nothing to check.
  ASSERT_FALSE(exported.empty());
  for (const std::string& name : exported) {
    // These two come from the toolchain's start-up objects, not from the back-end's sources.
    if (name == "_init" || name == "_fini") continue;
    EXPECT_TRUE(known.count(name)) << name << " is exported but is no interface entry";
  }
  // Checked separately, because the loop accepts any name that is in the interface list.
  EXPECT_FALSE(exported.count("PqdiDllSetCommonHandle"));
}

#undef SIM

}  // namespace
