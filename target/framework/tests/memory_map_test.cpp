// The memory map list and the guard list of the frame.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <algorithm>
#include <random>
#include <vector>

#include "pqdi_fake_host.h"
#include "pqdi_frame.h"
#include "pqdi_memory_map.h"

namespace {

using kzframe::MapList;

std::vector<std::pair<uint32_t, int>> Entries(const MapList& m) {
  std::vector<std::pair<uint32_t, int>> out;
  for (int i = 0; i < m.Count(); ++i) out.push_back({m.Entry(i).bound, m.Entry(i).attr});
  return out;
}

TEST(MapListTest, BuildKeepsEntriesOnlyWhereTheAttributeChanges) {
  MapList m, next;
  m.LoadDefault(0xFFF);
  ASSERT_TRUE(m.Build(0x2000, 0x2FFF, 7, &next));
  EXPECT_EQ(Entries(next), (std::vector<std::pair<uint32_t, int>>{
                               {0xFFFFFFFF, 0}, {0x2FFF, 7}, {0x1FFF, 0}, {0xFFF, 3}}));
  // A neighbour of the same attribute absorbs the new area.
  ASSERT_TRUE(next.Build(0x1000, 0x1FFF, 3, &m));
  EXPECT_EQ(Entries(m), (std::vector<std::pair<uint32_t, int>>{{0xFFFFFFFF, 0}, {0x2FFF, 7}, {0x1FFF, 3}}));
  // An area reaching the top and one from 0.
  ASSERT_TRUE(m.Build(0xFFFFF000u, 0xFFFFFFFFu, 1, &next));
  EXPECT_EQ(next.Entry(0).bound, 0xFFFFFFFFu);
  EXPECT_EQ(next.Entry(0).attr, 1);
  EXPECT_EQ(next.Entry(1).bound, 0xFFFFEFFFu);
  ASSERT_TRUE(next.Build(0, 0xFFFFFFFFu, 0, &m));
  EXPECT_TRUE(m.IsEmpty());
  EXPECT_EQ(m.AttributeAt(0x1234), 0);
}

TEST(MapListTest, LookupAndReadInAscendingOrder) {
  MapList m, next;
  m.LoadDefault(0xFFF);
  ASSERT_TRUE(m.Build(0x10000, 0x1FFFF, 5, &next));
  EXPECT_EQ(next.AttributeAt(0xFFF), 3);
  EXPECT_EQ(next.AttributeAt(0x1000), 0);
  EXPECT_EQ(next.AttributeAt(0x10000), 5);
  EXPECT_EQ(next.AttributeAt(0x1FFFF), 5);
  EXPECT_EQ(next.AttributeAt(0x20000), 0);
  UmMapArea areas[8];
  uint32_t count = 0;
  next.Read(&count, areas);
  ASSERT_EQ(count, 4u);
  EXPECT_EQ(areas[0].start.offset, 0u);
  EXPECT_EQ(areas[2].start.offset, 0x10000u);
  EXPECT_EQ(areas[3].end, 0xFFFFFFFFu);
}

TEST(GuardListTest, AddedAreasMergeAndTheListIsBounded) {
  kzframe::testing::FakeHost host;
  kzframe::ResetFrame();
  kzframe::InstallHostTables(host.Tables());
  kzframe::GuardList g;
  EXPECT_EQ(g.Count(), 1);
  UmMapArea a{};
  a.start.offset = 0x100;
  a.end = 0x1FF;
  ASSERT_EQ(g.Add(&a), 0);
  a.start.offset = 0x200;
  a.end = 0x2FF;
  ASSERT_EQ(g.Add(&a), 0);
  EXPECT_EQ(g.Count(), 3);  // one guarded area [0x100, 0x2FF]
  EXPECT_EQ(g.FlagAt(0xFF), 0);
  EXPECT_EQ(g.FlagAt(0x100), 1);
  EXPECT_EQ(g.FlagAt(0x2FF), 1);
  EXPECT_EQ(g.CheckIndex(2), 0);
  EXPECT_EQ(g.CheckIndex(3), -1);
  for (uint32_t k = 0; k < 14; ++k) {
    a.start.offset = 0x10000 + 0x100 * k;
    a.end = a.start.offset + 0x7F;
    ASSERT_EQ(g.Add(&a), 0) << k;
  }
  EXPECT_EQ(g.Count(), 31);
  a.start.offset = 0x90000;
  a.end = 0x9000F;
  EXPECT_EQ(g.Add(&a), -1);
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{263});
  EXPECT_EQ(g.Count(), 31);
  kzframe::ResetFrame();
}

}  // namespace

namespace {

class NoPages final : public kzframe::PageAllocator {
 public:
  void* Allocate() override { return nullptr; }
  void Free(void*) override {}
};

TEST(PageStoreTest, PageFilesAndTheirFolderGoWithTheStore) {
  kzframe::testing::FakeHost host;
  kzframe::ResetFrame();
  kzframe::InstallHostTables(host.Tables());
  NoPages none;
  std::string folder;
  {
    kzframe::PageStore store;
    store.SetAllocator(&none);
    ASSERT_EQ(store.Provide(5), 0);
    store.Commit();
    EXPECT_EQ(store.SlotKind(5), kzframe::PageStore::kFile);
    folder = store.Folder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(access((folder + "/M$$$0000").c_str(), F_OK), 0);
    // Bytes through the file, sequential and with a switch of direction.
    uint8_t run[4] = {1, 2, 3, 4}, back[4] = {0};
    ASSERT_EQ(store.WriteRun(0x50010, 4, run), 0);
    ASSERT_EQ(store.WriteByte(0x50014, 5), 0);
    ASSERT_EQ(store.ReadRun(0x50010, 4, back), 0);
    uint8_t b = 0;
    ASSERT_EQ(store.ReadByte(0x50014, &b), 0);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 4), std::vector<uint8_t>(run, run + 4));
    EXPECT_EQ(b, 5);
    ASSERT_EQ(store.ReadByte(0x60000, &b), 0);  // a page without a slot reads nothing
    EXPECT_EQ(b, 5);
  }
  EXPECT_NE(access(folder.c_str(), F_OK), 0);
  EXPECT_TRUE(host.Errors().empty());
  kzframe::ResetFrame();
}

// Random map sets against a byte-per-address model of a small window: every
// address has the attribute last given to it, no two neighbouring entries
// share an attribute, and a refused set leaves the map as it was.
TEST(MapListTest, RandomSetsAgreeWithAModel) {
  constexpr uint32_t kWindow = 4096;
  std::mt19937 rng(7124);
  MapList map;
  std::vector<uint8_t> model(kWindow, 0);
  for (int step = 0; step < 20000; ++step) {
    const uint32_t a = rng() % kWindow, b = rng() % kWindow;
    const uint32_t start = std::min(a, b), end = std::max(a, b);
    const uint8_t attr = static_cast<uint8_t>(rng() % 4);
    MapList next;
    if (!map.Build(start, end, attr, &next)) {
      ASSERT_GT(map.Count(), 28);  // only a full list refuses
      continue;
    }
    map = next;
    for (uint32_t x = start; x <= end; ++x) model[x] = attr;
    ASSERT_LE(map.Count(), MapList::kMaxEntries);
    for (int i = 0; i + 1 < map.Count(); ++i) ASSERT_NE(map.Entry(i).attr, map.Entry(i + 1).attr) << step;
    for (int probe = 0; probe < 16; ++probe) {
      const uint32_t x = rng() % kWindow;
      ASSERT_EQ(map.AttributeAt(x), model[x]) << "step " << step << " address " << x;
    }
    ASSERT_EQ(map.AttributeAt(kWindow), 0);
    ASSERT_EQ(map.AttributeAt(0xFFFFFFFFu), 0);
    if (map.Count() > 24) {  // start again now and then, so that sets keep succeeding
      map.Reset();
      std::fill(model.begin(), model.end(), 0);
    }
  }
}

}  // namespace
