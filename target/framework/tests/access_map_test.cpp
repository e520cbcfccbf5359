// The memory access map: width look-up, the merged bus-width and inaccessible
// tables, and the single and paired range checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "pqdi_access_map.h"
#include "pqdi_fake_host.h"
#include "pqdi_frame.h"

namespace {

using kzframe::testing::FakeHost;

PqdiRange R(uint32_t start, uint32_t end) { return PqdiRange{{start, 0, 0}, end}; }

struct Area {
  uint32_t start, end, value;
  bool operator==(const Area& o) const { return start == o.start && end == o.end && value == o.value; }
};
std::ostream& operator<<(std::ostream& os, const Area& a) {
  return os << std::hex << "[" << a.start << "," << a.end << "]:" << a.value;
}

std::vector<Area> Widths2() {
  std::vector<Area> out;
  for (int i = 0; i < kzframe::BusWidth2Count(); ++i) {
    const auto& e = kzframe::BusWidth2Entry(i);
    out.push_back({e.start, e.end, e.value});
  }
  return out;
}
std::vector<Area> Inaccessible() {
  std::vector<Area> out;
  for (int i = 0; i < kzframe::InaccessibleCount(); ++i) {
    const auto& e = kzframe::InaccessibleEntry(i);
    out.push_back({e.start, e.end, e.value});
  }
  return out;
}

class AccessMap : public ::testing::Test {
 protected:
  void SetUp() override {
    kzframe::ResetFrame();
    kzframe::InstallHostTables(host.Tables());
    kzframe::SetAccessMapMemoryMap(nullptr);
    kzframe::ResetAccessMap();
  }
  void TearDown() override {
    kzframe::ResetAccessMap();
    kzframe::ResetFrame();
  }
  int Check(uint32_t start, uint32_t length, uint32_t width) {
    const TargetAddress a{start, 0, 0};
    return kzframe::CheckAccessMap(&a, length, width);
  }
  FakeHost host;
};

TEST_F(AccessMap, WidthLookup) {
  const PqdiRange r = R(0x1000, 0x1FFF);
  ASSERT_EQ(kzframe::SetAccessBusWidth(&r, 2), 0);
  uint32_t bytes = 0;
  // The entry starts after the address: the width stays, the count stops there.
  EXPECT_EQ(kzframe::LookupWidth(0x0FFE, 2, 1, &bytes), 1u);
  EXPECT_EQ(bytes, 3u);
  EXPECT_EQ(kzframe::LookupWidth(0x1002, 4, 1, &bytes), 0x82u);
  EXPECT_EQ(bytes, 8u);
  EXPECT_EQ(kzframe::LookupWidth(0x1FFC, 4, 2, &bytes), 2u);  // same width, no bit 7
  EXPECT_EQ(bytes, 4u);
  EXPECT_EQ(kzframe::LookupWidth(0x3000, 4, 0, &bytes), 0u);
  EXPECT_EQ(bytes, 4u);
  // The simple table decides before the extended one.
  const PqdiRange r2 = R(0x1000, 0x10FF);
  ASSERT_EQ(kzframe::SetAccessBusWidth2(&r2, 0), 0);
  EXPECT_EQ(kzframe::LookupWidth(0x1010, 1, 0, &bytes), 0x82u);
  // Reversed ranges and a full simple table give -1 without an error.
  const PqdiRange reversed = R(0x20, 0x10);
  EXPECT_EQ(kzframe::SetAccessBusWidth(&reversed, 1), -1);
  for (int i = 1; i < 15; ++i) ASSERT_EQ(kzframe::SetAccessBusWidth(&r, 1), 0);
  EXPECT_EQ(kzframe::SetAccessBusWidth(&r, 1), -1);
  EXPECT_TRUE(host.Errors().empty());
}

TEST_F(AccessMap, ExtendedBusWidthTableSplitsAndMerges) {
  const PqdiRange whole = R(0x0, 0xFFF), middle = R(0x100, 0x1FF);
  ASSERT_EQ(kzframe::SetAccessBusWidth2(&whole, 2), 0);
  ASSERT_EQ(kzframe::SetAccessBusWidth2(&middle, 1), 0);
  EXPECT_EQ(Widths2(), (std::vector<Area>{{0x0, 0xFF, 2}, {0x100, 0x1FF, 1}, {0x200, 0xFFF, 2}}));
  // The same width as an overlapped neighbour merges.
  const PqdiRange again = R(0x180, 0x2FF);
  ASSERT_EQ(kzframe::SetAccessBusWidth2(&again, 2), 0);
  EXPECT_EQ(Widths2(), (std::vector<Area>{{0x0, 0xFF, 2}, {0x100, 0x17F, 1}, {0x180, 0xFFF, 2}}));
  // An area is widened to whole units of its width.
  const PqdiRange odd = R(0x2001, 0x2006);
  ASSERT_EQ(kzframe::SetAccessBusWidth2(&odd, 3), 0);
  EXPECT_EQ(Widths2().back(), (Area{0x2000, 0x2007, 3}));
  PqdiRange got;
  uint32_t w = 9;
  EXPECT_EQ(kzframe::GetAccessBusWidth2(-1, &got, &w), 0);
  EXPECT_EQ(kzframe::GetAccessBusWidth2(3, &got, &w), 1);
  EXPECT_EQ(got.start.offset, 0x2000u);
  EXPECT_EQ(w, 3u);
  EXPECT_EQ(kzframe::ClrAccessBusWidth2(3), 1);
  EXPECT_EQ(kzframe::ClrAccessBusWidth2(3), 0);
  // Reversed: error 13; sixteen entries: error 6, the table unchanged.
  const PqdiRange reversed = R(0x20, 0x10);
  EXPECT_EQ(kzframe::SetAccessBusWidth2(&reversed, 0), -1);
  kzframe::InitAccessBusWidth2();
  for (uint32_t k = 0; k < 15; ++k) {
    const PqdiRange r = R(0x10000 * k, 0x10000 * k + 0xFF);
    ASSERT_EQ(kzframe::SetAccessBusWidth2(&r, k % 2), 0);
  }
  const PqdiRange sixteenth = R(0x200000, 0x2000FF);
  EXPECT_EQ(kzframe::SetAccessBusWidth2(&sixteenth, 0), -1);
  EXPECT_EQ(kzframe::BusWidth2Count(), 15);
  EXPECT_EQ(host.ErrorCodes(), (std::vector<int>{13, 6}));
}

TEST_F(AccessMap, InaccessibleAreas) {
  const PqdiRange area = R(0x1000, 0x1FFF), middle = R(0x1400, 0x14FF);
  ASSERT_EQ(kzframe::SetInaccessibleArea(&area, kzframe::kAreaEnabled), 0);
  EXPECT_EQ(kzframe::GetChange(kzframe::Change::Memory), 1);
  ASSERT_EQ(kzframe::SetInaccessibleArea(&middle, kzframe::kAreaRemove), 0);
  EXPECT_EQ(Inaccessible(), (std::vector<Area>{{0x1000, 0x13FF, 0}, {0x1500, 0x1FFF, 0}}));
  kzframe::ClearChange(kzframe::Change::Memory);
  ASSERT_EQ(kzframe::SetInaccessibleArea(&middle, kzframe::kAreaRemove), 0);  // nothing changes
  EXPECT_EQ(kzframe::GetChange(kzframe::Change::Memory), 0);
  EXPECT_LT(Check(0x1010, 0x10, 1), 0);
  EXPECT_EQ(kzframe::DisableInaccessibleArea(0), 1);
  EXPECT_EQ(kzframe::GetChange(kzframe::Change::Memory), 1);
  EXPECT_EQ(Check(0x1010, 0x10, 1), 0x10);  // a disabled area blocks nothing
  EXPECT_EQ(kzframe::EnableInaccessibleArea(5), 0);
  const PqdiRange reversed = R(0x20, 0x10);
  EXPECT_EQ(kzframe::SetInaccessibleArea(&reversed, 0), -1);
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{13});
  EXPECT_EQ(kzframe::ClrInaccessibleArea(0), 1);
  EXPECT_EQ(kzframe::InaccessibleCount(), 1);
}

TEST_F(AccessMap, CheckAccessMapCountsToTheBlockingArea) {
  const PqdiRange area = R(0x1000, 0x1FFF);
  ASSERT_EQ(kzframe::SetInaccessibleArea(&area, kzframe::kAreaEnabled), 0);
  EXPECT_EQ(Check(0x1800, 0x2000, 1), -0x800);    // inside: negative to the area's end
  EXPECT_EQ(Check(0x1800, 0x100, 1), -0x100);     // limited to the length
  EXPECT_EQ(Check(0x0F00, 0x400, 1), 0x100);      // an area inside the range cuts it
  EXPECT_EQ(Check(0x0F00, 0x400, 4), 0x100);
  EXPECT_EQ(Check(0x0FFE, 0x4, 4), 4);            // aligned to the unit before the area
  EXPECT_EQ(Check(0x0F00, 0, 1), 0);
  EXPECT_EQ(Check(0x0F00, 0x10, 3), 0);           // no such width
  EXPECT_EQ(Check(0x3000, 0x10, 2), 0x10);
}

// Without any blocking area every byte asked is accessible, whatever the
// bus widths at the ends; a range past the top still ends at the top of
// its aligned start. A disabled area and a mapped memory map block nothing.
TEST_F(AccessMap, NoBlockingAreaLeavesEveryRangeBelowTheTop) {
  const PqdiRange wide = R(0x2000, 0x2FFF), off = R(0x5000, 0x5FFF);
  ASSERT_EQ(kzframe::SetAccessBusWidth(&wide, 2), 0);
  ASSERT_EQ(kzframe::SetInaccessibleArea(&off, kzframe::kAreaDisabled), 0);
  kzframe::MapList map;
  ASSERT_TRUE(kzframe::MapList().Build(0, 0xFFFFFFFF, 3, &map));
  kzframe::SetAccessMapMemoryMap(&map);
  struct Case {
    uint32_t start, length, width;
    int expected;
  } const cases[] = {
      {0x1000, 0x1E0, 1, 0x1E0},   {0x2001, 0x10, 1, 0x10},        {0x1FFF, 3, 1, 3},
      {0x5800, 0x100, 4, 0x100},   {0xFFFFFF00, 0x100, 1, 0x100},  {0xFFFFFFF0, 0x100, 1, 0x10},
      {0xFFFFFFF1, 0x100, 4, 0x10}, {0xFFFFFFFF, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    EXPECT_EQ(Check(c.start, c.length, c.width), c.expected);
  }
  // The same area enabled blocks again.
  ASSERT_EQ(kzframe::EnableInaccessibleArea(0), 1);
  EXPECT_EQ(Check(0x5800, 0x100, 4), -0x100);
  EXPECT_EQ(Check(0x4F00, 0x200, 1), 0x100);
  kzframe::SetAccessMapMemoryMap(nullptr);
}

// Pieces inside one listed area, across two touching areas, over a gap,
// and with a start whose bus width aligns it down out of its area: each
// checked as by the gaps between the areas.
TEST_F(AccessMap, PiecesInsideAListedAreaAndBesideItsGaps) {
  const TargetAddress s1{0x1000, 0, 0}, e1{0x1FFF, 0, 0}, s2{0x2000, 0, 0}, e2{0x2FFF, 0, 0};
  const TargetAddress s3{0x4002, 0, 0}, e3{0x4FFF, 0, 0};
  ASSERT_EQ(kzframe::SetAccessArea(&s1, &e1), 0);
  ASSERT_EQ(kzframe::SetAccessArea(&s3, &e3), 0);
  ASSERT_EQ(kzframe::SetAccessArea(&s2, &e2), 0);
  const PqdiRange wide = R(0x4000, 0x40FF);
  ASSERT_EQ(kzframe::SetAccessBusWidth(&wide, 2), 0);
  struct Case {
    uint32_t start, length, width;
    int expected;
  } const cases[] = {
      {0x1000, 0x1E0, 1, 0x1E0},  // inside the first area
      {0x1F00, 0x200, 1, 0x200},  // across the two touching areas
      {0x2F00, 0x200, 1, 0x100},  // up to the gap after the second
      {0x3000, 0x10, 1, -0x10},   // in the gap
      {0x4002, 0x10, 1, -4},      // aligned down to 0x4000, in the gap
      {0x4100, 0x80, 1, 0x80},    // inside the third, past its wide start
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    EXPECT_EQ(Check(c.start, c.length, c.width), c.expected);
  }
}

TEST_F(AccessMap, TheAccessibleListLeavesOnlyItsAreas) {
  const TargetAddress s{0x100, 0, 0}, e{0x1FF, 0, 0};
  ASSERT_EQ(kzframe::SetAccessArea(&s, &e), 0);
  EXPECT_EQ(kzframe::AccessListInUse(), 1);
  EXPECT_EQ(Check(0x100, 0x200, 1), 0x100);
  EXPECT_EQ(Check(0x80, 0x10, 1), -0x10);  // in the gap before the area
  EXPECT_EQ(Check(0x200, 0x10, 1), -0x10);
  const TargetAddress reversedEnd{0x50, 0, 0};
  EXPECT_EQ(kzframe::SetAccessArea(&s, &reversedEnd), -1);
  kzframe::InitAccessArea();
  EXPECT_EQ(kzframe::AccessListInUse(), 0);
  EXPECT_EQ(Check(0x80, 0x10, 1), 0x10);
}

TEST_F(AccessMap, TheMemoryMapBlocksItsUnmappedAreas) {
  kzframe::MapList map;
  map.LoadDefault(0xFFF);
  kzframe::SetAccessMapMemoryMap(&map);
  EXPECT_EQ(Check(0x800, 0x100, 1), 0x100);
  EXPECT_EQ(Check(0xF80, 0x100, 1), 0x80);
  EXPECT_EQ(Check(0x1000, 0x100, 1), -0x100);
  kzframe::SetAccessMapMemoryMap(nullptr);
}

TEST_F(AccessMap, ForwardChecks) {
  const PqdiRange area = R(0x1000, 0x1FFF);
  ASSERT_EQ(kzframe::SetInaccessibleArea(&area, kzframe::kAreaEnabled), 0);
  TargetAddress resume{};
  const TargetAddress start{0xF00, 0, 0};
  EXPECT_EQ(kzframe::CheckForward(&start, 0x400, &resume, 0), 0x100);
  EXPECT_EQ(resume.offset, 0x1000u);
  const TargetAddress inside{0x1100, 0, 0};
  EXPECT_EQ(kzframe::CheckForward(&inside, 0x10, &resume, 0), 0);
  EXPECT_EQ(resume.offset, 0x1100u);

  // Paired: the shorter of the two remaining lengths, with its resume address.
  const PqdiRange first = R(0x800, 0x8FF);
  const TargetAddress second{0xF80, 0, 0};
  EXPECT_EQ(kzframe::CheckRangeForward(&first, &second, &resume, 0), 0x80);
  EXPECT_EQ(resume.offset, 0x1000u);
  const TargetAddress blocked{0x1800, 0, 0};
  EXPECT_EQ(kzframe::CheckRangeForward(&first, &blocked, &resume, 0), 0);
  EXPECT_EQ(resume.offset, 0x1800u);
  // Backward: from the ends down.
  const PqdiRange high = R(0x2000, 0x20FF);
  const TargetAddress low{0x1F80, 0, 0};
  EXPECT_EQ(kzframe::CheckRangeBackward(&high, &low, &resume, 0), 0x80);
  EXPECT_EQ(resume.offset, 0x1000u);
  const TargetAddress end_inside{0x1E00, 0, 0};
  EXPECT_EQ(kzframe::CheckRangeBackward(&high, &end_inside, &resume, 0), 0);
  EXPECT_EQ(resume.offset, 0x1EFFu);
  // The accessible list: a start outside every listed area stops at once.
  const TargetAddress as{0x800, 0, 0}, ae{0x87F, 0, 0};
  ASSERT_EQ(kzframe::SetAccessArea(&as, &ae), 0);
  EXPECT_EQ(kzframe::CheckRangeForward(&first, &second, &resume, 0), 0);
  EXPECT_EQ(resume.offset, 0xF80u);
  const TargetAddress bs{0xF80, 0, 0}, be{0xFFF, 0, 0};
  ASSERT_EQ(kzframe::SetAccessArea(&bs, &be), 0);
  EXPECT_EQ(kzframe::CheckRangeForward(&first, &second, &resume, 0), 0x80);
  EXPECT_EQ(resume.offset, 0x880u);  // the first range wins the tie
}

TEST_F(AccessMap, Partition) {
  uint32_t count = 0;
  UmMapArea areas[66];
  ASSERT_EQ(kzframe::PartitionAreas(&count, areas), 0);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(areas[0].attribute, 7u);
  const TargetAddress s{0x100, 0, 0}, e{0x1FF, 0, 0};
  ASSERT_EQ(kzframe::SetAccessArea(&s, &e), 0);
  const PqdiRange area = R(0x180, 0x27F);
  ASSERT_EQ(kzframe::SetInaccessibleArea(&area, kzframe::kAreaEnabled), 0);
  ASSERT_EQ(kzframe::PartitionAreas(&count, areas), 0);
  std::vector<Area> got;
  for (uint32_t i = 0; i < count; ++i) got.push_back({areas[i].start.offset, areas[i].end, areas[i].attribute});
  EXPECT_EQ(got, (std::vector<Area>{{0, 0xFF, 0}, {0x100, 0x17F, 7}, {0x180, 0x1FF, 0}, {0x200, 0x27F, 0},
                                    {0x280, 0xFFFFFFFF, 0}}));
}

TEST_F(AccessMap, ModeRegisterThroughUnsupportedVerifyEntries) {
  static int writes = 0;
  writes = 0;
  auto unsupportedRead = [](uint32_t*) { return kzframe::ReportNotSupported(); };
  auto unsupportedSet = [](uint32_t) { return kzframe::ReportNotSupported(); };
  auto write = [](const TargetAddress*, uint32_t, uint16_t, const void*) { return ++writes, 0; };
  EXPECT_EQ(kzframe::WriteModeRegister(unsupportedRead, unsupportedSet, write), 0);  // none set
  const TargetAddress a{0x7FD, 0, 0};
  kzframe::SetModeRegister(&a, 0xFF);
  EXPECT_EQ(kzframe::WriteModeRegister(unsupportedRead, unsupportedSet, write), -1);
  EXPECT_EQ(host.ErrorCodes(), (std::vector<int>{1, 1}));
  EXPECT_EQ(writes, 0);
  static uint8_t written = 0;
  auto okRead = [](uint32_t* f) { return *f = 1, 0; };
  auto okSet = [](uint32_t) { return 0; };
  auto capture = [](const TargetAddress*, uint32_t, uint16_t, const void* d) {
    written = *static_cast<const uint8_t*>(d);
    return 0;
  };
  EXPECT_EQ(kzframe::WriteModeRegister(okRead, okSet, capture), 0);
  EXPECT_EQ(written, 7);  // AND 7 at 0x7FD
  const TargetAddress b{0x700, 0, 0};
  kzframe::SetModeRegister(&b, 0xFF);
  EXPECT_EQ(kzframe::WriteModeRegister(okRead, okSet, capture), 0);
  EXPECT_EQ(written, 0xC0);
}

// Random inaccessible areas against a model of a small window: every address
// keeps the flag last given to it (or none after a removal), and the table
// stays sorted without overlaps.
TEST_F(AccessMap, RandomInaccessibleAreasAgreeWithAModel) {
  constexpr uint32_t kWindow = 512, kNone = 99;
  std::mt19937 rng(7105);
  std::vector<uint32_t> model(kWindow, kNone);
  for (int step = 0; step < 5000; ++step) {
    const uint32_t a = rng() % kWindow, b = rng() % kWindow;
    const PqdiRange range = R(std::min(a, b), std::max(a, b));
    const uint32_t pick = rng() % 3;
    const uint32_t flag = pick == 0 ? kzframe::kAreaEnabled : pick == 1 ? kzframe::kAreaDisabled : kzframe::kAreaRemove;
    const std::vector<Area> before = Inaccessible();
    host.ClearErrors();
    if (kzframe::SetInaccessibleArea(&range, flag) != 0) {
      ASSERT_EQ(host.ErrorCodes(), std::vector<int>{13});
      ASSERT_EQ(Inaccessible(), before);  // refused: more than 16 areas
      kzframe::InitInaccessibleArea();
      std::fill(model.begin(), model.end(), kNone);
      continue;
    }
    for (uint32_t x = range.start.offset; x <= range.end; ++x) model[x] = flag == kzframe::kAreaRemove ? kNone : flag;
    const std::vector<Area> table = Inaccessible();
    ASSERT_LE(table.size(), 16u);
    std::vector<uint32_t> seen(kWindow, kNone);
    for (size_t i = 0; i < table.size(); ++i) {
      ASSERT_LE(table[i].start, table[i].end);
      if (i) {
        ASSERT_GT(table[i].start, table[i - 1].end) << step;
      }
      for (uint32_t x = table[i].start; x <= table[i].end && x < kWindow; ++x) seen[x] = table[i].value;
    }
    ASSERT_EQ(seen, model) << "step " << step;
  }
}

}  // namespace
