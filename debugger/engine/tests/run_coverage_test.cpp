// Coverage: merging and cutting areas, the per-address data and its window
// lines, the ratio, and the coverage file written by one target and read
// into another.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "run/coverage.h"
#include "run_fixture.h"

namespace fs = std::filesystem;

namespace {

// Both ends are inclusive, so a range of one address has first equal to last. The other fields of
// the start address stay zero.
PqdiRange CovRange(uint32_t first, uint32_t last) {
  PqdiRange r{};
  r.start.offset = first;
  r.end = last;
  return r;
}

// Gives each test an empty area list, a clean error list and call log, and a directory of its own.
// Tests set what was executed directly in the fake target and then look at the result through the
// engine's calls.
class CoverageTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    // The process id keeps test processes running side by side out of each other's files; a
    // directory left by an earlier process with the same id is removed first.
    root = fs::path(::testing::TempDir()) / ("coverage_test_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    fake.debugType = 0;
    ASSERT_EQ(ucInitAreas(), 0);
    // Clearing comes after the area set-up so that its own errors and calls don't count in a
    // test's exact comparisons.
    dbgClearErrors();
    fake.ClearLog();
  }
  // Returns the engine's own list in its order as first and last pairs, which lets tests check
  // sorting along with merging.
  std::vector<std::pair<uint32_t, uint32_t>> Areas() const {
    uint32_t n = 0;
    PqdiRange a[kUcMaxAreas];
    ucGetAreas(&n, a);
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (uint32_t i = 0; i < n; ++i) out.push_back({a[i].start.offset, a[i].end});
    return out;
  }
  void Executed(uint32_t first, uint32_t last) {
    // The counter has 64 bits because a 32-bit one would wrap to 0 after 0xFFFFFFFF and never pass
    // a last address of that value.
    for (uint64_t a = first; a <= last; ++a) fake.covExecuted[uint32_t(a)] = 1;
    // The fake is changed behind the engine's back, so data the engine has already fetched must be
    // dropped or the next line would show the old state.
    ucInvalidateData();
  }
  std::string Detail(uint32_t width, uint32_t first, uint32_t last) {
    char b[256];
    const PqdiRange r = CovRange(first, last);
    EXPECT_EQ(ucFormatDetail(width, &r, b, sizeof b), 0);
    return b;
  }
  void TearDown() override {
    fs::remove_all(root);
    RunTest::TearDown();
  }
  const fs::path& dirPath() const { return root; }
  fs::path root;
};

TEST_F(CoverageTest, AddedRangesMergeWithTouchingAndOverlappingAreas) {
  struct Case {
    std::vector<std::pair<uint32_t, uint32_t>> add;
    std::vector<std::pair<uint32_t, uint32_t>> want;
  };
  // Areas touch when one starts right after the other ends, as 0x2000 does after 0x1FFF; 0x2001
  // leaves a gap. The last case guards the wrap: 0xFFFFFFFF + 1 is 0 in 32 bits, yet the two areas
  // must stay apart. Wanted lists are in address order, whatever the order of adding.
  const Case cases[] = {
      {{{0x2000, 0x2FFF}, {0x1000, 0x1FFF}}, {{0x1000, 0x2FFF}}},                  // touching below
      {{{0x1000, 0x1FFF}, {0x2000, 0x2FFF}}, {{0x1000, 0x2FFF}}},                  // touching above
      {{{0x1000, 0x1FFF}, {0x2001, 0x2FFF}}, {{0x1000, 0x1FFF}, {0x2001, 0x2FFF}}},  // one address apart
      {{{0x3000, 0x30FF}, {0x1000, 0x10FF}, {0x2000, 0x20FF}, {0x1080, 0x2080}},
       {{0x1000, 0x20FF}, {0x3000, 0x30FF}}},                                      // one range joins two
      {{{0x1000, 0x1FFF}, {0x1100, 0x1200}}, {{0x1000, 0x1FFF}}},                  // inside
      {{{0xFFFFFF00, 0xFFFFFFFF}, {0, 0xFF}}, {{0, 0xFF}, {0xFFFFFF00, 0xFFFFFFFF}}},
  };
  for (const Case& c : cases) {
    // Empties the list, so no case merges with areas of the one before.
    ASSERT_EQ(ucInitAreas(), 0);
    for (auto [first, last] : c.add) {
      const PqdiRange r = CovRange(first, last);
      ASSERT_EQ(ucSetArea(&r), 0) << std::hex << first;
    }
    EXPECT_EQ(Areas(), c.want) << std::hex << c.add.back().first;
    // The target holds the same list.
    ASSERT_EQ(fake.covAreas.size(), c.want.size());
    // The size was asserted above, which keeps this index within the target's list.
    for (size_t i = 0; i < c.want.size(); ++i) {
      EXPECT_EQ(fake.covAreas[i].start.offset, c.want[i].first);
      EXPECT_EQ(fake.covAreas[i].end, c.want[i].second);
    }
  }
}

TEST_F(CoverageTest, AThirtyThirdAreaIsRefusedAndTheThirtyTwoStay) {
  for (uint32_t i = 0; i < 32; ++i) {
    // Each area covers 0x100 addresses out of every 0x1000, so the gaps keep all 32 apart.
    const PqdiRange r = CovRange(0x1000 * i, 0x1000 * i + 0xFF);
    ASSERT_EQ(ucSetArea(&r), 0) << i;
  }
  const auto before = Areas();
  const PqdiRange extra = CovRange(0x100000, 0x1000FF);
  EXPECT_EQ(ucSetArea(&extra), -1);
  EXPECT_EQ(Errors(), std::vector<uint16_t>{279});
  EXPECT_EQ(Areas(), before);
  EXPECT_EQ(fake.covAreas.size(), 32u);
  // A range that joins two of them still fits.
  dbgClearErrors();
  const PqdiRange join = CovRange(0x100, 0x1000);
  // The range touches the area ending at 0xFF and overlaps the one starting at 0x1000, making a
  // single area 0 to 0x10FF: 32 - 2 + 1 = 31. A full list therefore can't be refused before
  // merging is considered.
  EXPECT_EQ(ucSetArea(&join), 0);
  EXPECT_EQ(Areas().size(), 31u);
}

TEST_F(CoverageTest, RefusedAreaAndCutRanges) {
  // Makes the target turn the range down; the error then carries the start address, and the
  // engine's list must stay empty.
  fake.covCheck = 0;
  const PqdiRange r = CovRange(0x1234, 0x2000);
  EXPECT_EQ(ucSetArea(&r), -1);
  ASSERT_EQ(Errors(), std::vector<uint16_t>{13});
  EXPECT_EQ(dbgGetErrorEntry(0)->value.low, 0x1234u);
  EXPECT_TRUE(Areas().empty());
  fake.covCheck = 1;
  dbgClearErrors();

  const PqdiRange all = CovRange(0x1000, 0x1FFF), other = CovRange(0x3000, 0x3FFF);
  ASSERT_EQ(ucSetArea(&all), 0);
  ASSERT_EQ(ucSetArea(&other), 0);
  const PqdiRange middle = CovRange(0x1400, 0x14FF);
  // Cutting out the middle turns one area into two, ending at 0x13FF and starting again at 0x1500,
  // so a removal can lengthen the list.
  ASSERT_EQ(ucRemoveArea(&middle), 0);  // split
  EXPECT_EQ(Areas(), (std::vector<std::pair<uint32_t, uint32_t>>{{0x1000, 0x13FF}, {0x1500, 0x1FFF}, {0x3000, 0x3FFF}}));
  const PqdiRange overlap = CovRange(0x1F00, 0x37FF);
  ASSERT_EQ(ucChangeArea(0, &overlap), 0);  // shortens one, removes nothing whole, shortens the next
  EXPECT_EQ(Areas(), (std::vector<std::pair<uint32_t, uint32_t>>{{0x1000, 0x13FF}, {0x1500, 0x1EFF}, {0x3800, 0x3FFF}}));
  // A first argument of 1 takes no range and removes all areas, whereas 0 above cuts out the given
  // range.
  ASSERT_EQ(ucChangeArea(1, nullptr), 0);
  EXPECT_TRUE(Areas().empty());
  // With no areas left there is nothing to clear, which counts as an error and not as an empty
  // success.
  EXPECT_EQ(ucClearData(), -1);
  EXPECT_EQ(Errors(), std::vector<uint16_t>{3});
}

TEST_F(CoverageTest, DetailLinesShowGroupsOfSixteen) {
  const PqdiRange area = CovRange(0x1000, 0x10FF);
  ASSERT_EQ(ucSetArea(&area), 0);
  Executed(0x1000, 0x100F);  // group 0 all
  Executed(0x1020, 0x1029);  // group 2: 10 of 16
  Executed(0x1031, 0x1031);  // group 3: 1
  // Groups 1 and 4.. are measured, none executed; 0x1100.. lies outside.
  // 27 of 256 executed; a width of 1,024 addresses pads to 64 groups.
  EXPECT_EQ(Detail(1024, 0x1000, 0x10FF), "00001000 *.A1............" + std::string(48, ' ') + "  10.5");
  // Each character stands for sixteen addresses: a star for all executed, a dot for none,
  // otherwise the count as a hex digit, so 10 shows as A. The percentage is 27 / 256 = 10.5.
  EXPECT_EQ(Detail(64, 0x1000, 0x10FF), "00001000 *.A1............  10.5");
  Executed(0x10FC, 0x10FF);
  // Groups are counted from the start of the line, not from multiples of sixteen. Here 0x10F8 to
  // 0x10FF are measured and four of them executed, so the percentage is 4 / 8; addresses outside
  // the area don't enter it.
  EXPECT_EQ(Detail(16, 0x10F8, 0x1107), "000010F8 4  50.0");  // 8 measured, none beyond the area
  // Nothing is measured here, so the group is blank and the percentage 0.0 instead of a division
  // by zero.
  EXPECT_EQ(Detail(16, 0x1200, 0x120F), "00001200     0.0");
  // A line holds at most 16,384 addresses and needs 12 characters.
  char b[256];
  // The end is inclusive, so 0 to 0x4000 is 16,385 addresses, one over the limit.
  const PqdiRange big = CovRange(0, 0x4000), small = CovRange(0x1000, 0x100F);
  EXPECT_EQ(ucFormatDetail(64, &big, b, sizeof b), -1);
  EXPECT_EQ(ucFormatDetail(64, &small, b, 11), -1);
  // This form spends three characters on each address. A width smaller than the range doesn't cut
  // the line: all sixteen addresses appear despite the width of 4.
  ASSERT_EQ(ucFormatDetail2(4, &small, b, sizeof b), 0);
  EXPECT_EQ(std::string(b), "00001000  -  -  -  -  -  -  -  -  -  -  -  -  -  -  -  -  100.0");
  const PqdiRange edge = CovRange(0x10FE, 0x1101);
  ASSERT_EQ(ucFormatDetail2(6, &edge, b, sizeof b), 0);
  // Six cells: two executed, two outside the area and two of padding. The last four are blank,
  // which makes the twelve spaces.
  EXPECT_EQ(std::string(b), "000010FE  -  - " + std::string(12, ' ') + " 100.0");
  // The data is fetched once per address: a second line reads nothing.
  ucInvalidateData();
  fake.ClearLog();
  Detail(64, 0x1000, 0x10FF);
  Detail(64, 0x1000, 0x10FF);
  EXPECT_EQ(fake.Calls("PqdiCovReadData"), std::vector<std::string>{"PqdiCovReadData 00001000..000010FF"});
}

TEST_F(CoverageTest, HeaderLinesAndRatio) {
  char a[256], b[256], c[256];
  ASSERT_EQ(ucFormatHeader(0, a, b, c, sizeof a), 0);
  // The offsets take three characters each, matching the cells of ucFormatDetail2. The other
  // header kind has one column per group of sixteen addresses, as ucFormatDetail prints them.
  EXPECT_EQ(std::string(a), "address  +00+01+02+03+04+05+06+07+08+09+0A+0B+0C+0D+0E+0F CO(%)");
  ASSERT_EQ(ucFormatHeader(1, a, b, c, sizeof a), 0);
  EXPECT_EQ(std::string(a), "    (HEX)0X0" + std::string(13, ' ') + "+1X0" + std::string(12, ' ') + "+2X0" +
                                std::string(12, ' ') + "+3X0" + std::string(12, ' '));
  const std::string ruler = "+" + std::string(15, '-');
  EXPECT_EQ(std::string(b), std::string(9, ' ') + ruler + ruler + ruler + ruler + " CO(%)");
  EXPECT_EQ(std::string(c), "address  "
                            "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF");

  // Starts at 1 so that the 0.0 expected without any area must really have been written.
  double ratio = 1;
  ASSERT_EQ(ucGetCoverageRatio(1, nullptr, &ratio), 0);
  EXPECT_EQ(ratio, 0.0);
  const PqdiRange one = CovRange(0x1000, 0x10FF), two = CovRange(0x2000, 0x20FF);
  ASSERT_EQ(ucSetArea(&one), 0);
  ASSERT_EQ(ucSetArea(&two), 0);
  Executed(0x1000, 0x103F);
  Executed(0x2000, 0x207F);
  ASSERT_EQ(ucGetCoverageRatio(1, nullptr, &ratio), 0);
  // The areas are added up before dividing: 64 + 128 executed out of 256 + 256 measured.
  EXPECT_DOUBLE_EQ(ratio, 192.0 / 512);
  const PqdiRange within = CovRange(0x2010, 0x2010);
  // With a first argument of 0 the range just picks the area. Address 0x2010 is itself executed,
  // but the result is 128 / 256 for the whole area around it.
  ASSERT_EQ(ucGetCoverageRatio(0, &within, &ratio), 0);
  EXPECT_DOUBLE_EQ(ratio, 0.5);
  ucFormatTotal(192.0 / 512, a, sizeof a, 1);
  EXPECT_EQ(std::string(a), "total coverage:  37.5%");
  ucFormatTotal(1.0, a, 5, 0);
  // A buffer of 5 holds four characters and the ending zero, so the text is cut; a last argument
  // of 0 leaves out the label.
  EXPECT_EQ(std::string(a), "100.");
}

std::vector<uint8_t> FileBytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}
void WriteFile(const fs::path& p, const std::vector<uint8_t>& b) {
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // a test loads it.
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

TEST_F(CoverageTest, FileSavedFromOneTargetLoadsIntoAnother) {
  const PqdiRange one = CovRange(0x1000, 0x1FFF), two = CovRange(0x3001, 0x3402);
  ASSERT_EQ(ucSetArea(&one), 0);
  ASSERT_EQ(ucSetArea(&two), 0);
  Executed(0x1000, 0x1003);
  Executed(0x1401, 0x1401);
  Executed(0x3001, 0x3001);
  Executed(0x3400, 0x3402);
  // Given without an extension: the save adds .cov, and the load below finds the file by the same
  // bare name.
  const fs::path file = dirPath() / "run";
  ASSERT_EQ(ucSaveCoverageFile(file.c_str()), 0);
  const std::vector<uint8_t> b = FileBytes(dirPath() / "run.cov");
  // Header block, four blocks of the first area, two of the second.
  ASSERT_EQ(b.size(), 512u * 7);
  // Numbers are stored high byte first: the extension length at 4, the area count at 8, then a
  // first and last address per area. Each 512-byte block holds 1,024 addresses at four bits each,
  // so 0x1000 addresses take four blocks and the 0x402 of the second area take two.
  EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 28),
            (std::vector<uint8_t>{0, 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0x10, 0, 0, 0, 0x1F, 0xFF, 0, 0, 0x30, 0x01,
                                  0, 0, 0x34, 0x02}));
  EXPECT_EQ(b[512], 0x11);
  EXPECT_EQ(b[513], 0x11);
  EXPECT_EQ(b[512 * 2], 0x01);        // 0x1401 in the second block
  EXPECT_EQ(b[512 * 5], 0x10);          // 0x3001 at the chunk's start (even position)
  // The second area's first chunk runs from 0x3001 to 0x3400, so of the three addresses executed
  // at its end only the last two fall in this block.
  EXPECT_EQ(b[512 * 6], 0x11);          // 0x3401, 0x3402: the last short chunk
  EXPECT_EQ(b[512 * 6 + 1], 0x00);

  {
    // Creating this back-end makes it the one the engine calls, which is why the checks below look
    // at fresh.
    kzfake::FakeBackend fresh;  // another target, nothing measured
    fresh.debugType = 0;
    ASSERT_EQ(ucLoadCoverageFile(file.c_str()), 0) << dbgGetErrorCount();
    EXPECT_EQ(Areas(), (std::vector<std::pair<uint32_t, uint32_t>>{{0x1000, 0x1FFF}, {0x3001, 0x3402}}));
    EXPECT_TRUE(fresh.covExecuted == fake.covExecuted);
    EXPECT_EQ(fresh.covEnabled, 1u);
    // One write for each data block, four and two.
    EXPECT_EQ(fresh.Calls("PqdiCovWriteData").size(), 6u);
    // A save of the loaded data writes the same file.
    ASSERT_EQ(ucSaveCoverageFile((dirPath() / "again.cov").c_str()), 0);
    EXPECT_EQ(FileBytes(dirPath() / "again.cov"), b);
  }
  // The second back-end is gone by now, so the fixture's own must be put back before the
  // tear-down.
  fake.Install();
}

TEST_F(CoverageTest, FilesOfTheWrongFormatAreRefused) {
  std::vector<uint8_t> good(512 + 512, 0);
  good[1] = 2, good[2] = 1, good[3] = 1;
  good[11] = 1;  // one area 0x1000-0x13FF
  good[14] = 0x10, good[18] = 0x13, good[19] = 0xFF;
  good[512] = 0x10;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int result;
    uint16_t error;
    size_t areas;
  };
  // Each case is the good file with a few bytes replaced, then cut to the given size; that keeps a
  // refusal down to the one thing changed.
  auto with = [&](std::initializer_list<std::pair<size_t, uint8_t>> set, size_t size = 1024) {
    std::vector<uint8_t> b = good;
    for (auto [at, v] : set) b[at] = v;
    b.resize(size);
    return b;
  };
  // Moving the start to 0x2000 puts it after the last address 0x13FF. An area up to 0xFFFFFFFF
  // would need over four million blocks where the file has one, so the size must be checked before
  // any area is set.
  const Case cases[] = {
      {"good", good, 0, 0, 1},
      {"magic", with({{3, 2}}), -1, 520, 0},
      {"short header", with({}, 300), -1, 520, 0},
      {"extension 256", with({{6, 1}}), -1, 520, 0},
      {"count 33", with({{11, 33}}), -1, 520, 0},
      {"last before first", with({{14, 0x20}}), -1, 520, 0},
      // A file that does not hold its areas' blocks sets none.
      {"short block", with({}, 900), -1, 520, 0},
      {"area to the end", with({{16, 0xFF}, {17, 0xFF}, {18, 0xFF}, {19, 0xFF}}), -1, 520, 0},
      // Extension length 4: the count at 12, the pair from 16.
      {"extension 4", with({{7, 4}, {11, 0}, {14, 0}, {15, 1}, {18, 0x10}, {19, 0}, {22, 0x13}, {23, 0xFF}}), 0, 0, 1},
  };
  for (const Case& c : cases) {
    dbgClearErrors();
    const fs::path p = dirPath() / "case.cov";
    WriteFile(p, c.bytes);
    EXPECT_EQ(ucLoadCoverageFile(p.c_str()), c.result) << c.what << " " << (dbgGetErrorCount() ? dbgGetErrorCode(0) : 0);
    if (c.error) {
      EXPECT_EQ(Errors(), std::vector<uint16_t>{c.error}) << c.what;
    }
    // The good file runs first and leaves one area, so the 0 expected next shows that a refused
    // load also drops the areas there were before.
    EXPECT_EQ(Areas().size(), c.areas) << c.what;
    if (c.result == 0) {
      EXPECT_EQ(fake.covExecuted.count(0x1000), 1u) << c.what;
    }
  }
  // A count that runs past the header block with a long extension.
  std::vector<uint8_t> ext = with({{7, 250}});
  // The count moves behind the 250 extension bytes, and its low byte is set here. The 500 is the
  // 512-byte block less the 12 bytes of fixed fields.
  ext[8 + 250 + 3] = 32;  // (500 - 250) / 8 = 31 pairs fit
  WriteFile(dirPath() / "ext.cov", ext);
  dbgClearErrors();
  EXPECT_EQ(ucLoadCoverageFile((dirPath() / "ext.cov").c_str()), -1);
  EXPECT_EQ(Errors(), std::vector<uint16_t>{520});

  dbgClearErrors();
  const fs::path missing = dirPath() / "none.cov";
  EXPECT_EQ(ucLoadCoverageFile(missing.c_str()), -1);
  // A file that can't be opened has its own error, which carries the path, apart from the 520 for
  // wrong contents.
  ASSERT_EQ(Errors(), std::vector<uint16_t>{515});
  EXPECT_EQ(std::string(dbgGetErrorEntry(0)->text), missing.string());
}

TEST_F(CoverageTest, SaveWithoutAreasWritesNothing) {
  const fs::path p = dirPath() / "empty.cov";
  EXPECT_EQ(ucSaveCoverageFile(p.c_str()), -1);
  EXPECT_EQ(Errors(), std::vector<uint16_t>{281});
  EXPECT_FALSE(fs::exists(p));
  // A failing read keeps the old file whole.
  const PqdiRange one = CovRange(0x1000, 0x1FFF);
  ASSERT_EQ(ucSetArea(&one), 0);
  WriteFile(p, {1, 2, 3});
  // Makes the target's read fail in the middle of a save.
  fake.results["PqdiCovReadData"] = -1;
  EXPECT_EQ(ucSaveCoverageFile(p.c_str()), -1);
  EXPECT_EQ(FileBytes(p), (std::vector<uint8_t>{1, 2, 3}));
  // One entry means that the failed save left no partial file beside the old one.
  EXPECT_EQ(std::distance(fs::directory_iterator(dirPath()), fs::directory_iterator()), 1);
}

}  // namespace
