// The symbol pool, the large blocks, NameSet and the heap sorts of the tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "loader/pool.h"
#include "loader/sort.h"

namespace {

TEST(SymbolPool, BlocksOf32K) {
  engPoolReleaseAll();
  EXPECT_EQ(engAlloc(32769, DBG_ALLOC_POOL), nullptr);
  void* a = engAlloc(100, DBG_ALLOC_POOL | DBG_ALLOC_ZERO);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(engPoolBlockCount(), 1u);
  void* big = engAlloc(32768, DBG_ALLOC_POOL);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(engPoolBlockCount(), 2u);  // a fresh block
  std::memset(big, 0xAB, 32768);
  void* b = engAlloc(3, DBG_ALLOC_POOL | DBG_ALLOC_ZERO);
  EXPECT_EQ(engPoolBlockCount(), 3u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 8, 0u);
  void* c = engAlloc(3, DBG_ALLOC_POOL);
  EXPECT_EQ(static_cast<uint8_t*>(c) - static_cast<uint8_t*>(b), 8);
  engFree(a, DBG_ALLOC_POOL);  // left alone
  void* heap = engAlloc(32769, DBG_ALLOC_POOL | DBG_ALLOC_HEAP | DBG_ALLOC_ZERO);
  ASSERT_NE(heap, nullptr);
  EXPECT_EQ(static_cast<uint8_t*>(heap)[32768], 0);
  engFree(heap, DBG_ALLOC_POOL | DBG_ALLOC_HEAP);
  engPoolReleaseAll();
  EXPECT_EQ(engPoolBlockCount(), 0u);
}

// Pieces of the shared large blocks: zeroed, 8-byte aligned, apart from
// each other, whole, whether they fall inside one resident step, straddle
// a step or a block, or are larger than a step.
TEST(LargeBlocks, CarvedPiecesAreZeroedAndApart) {
  engLargeReleaseAll();
  const size_t sizes[] = {1, 24, 4096, 4100, 200000, 300000, 524288, 524289, 8, 1000000};
  std::vector<std::pair<uint8_t*, size_t>> pieces;
  for (int round = 0; round < 6; ++round)
    for (size_t size : sizes) {
      auto* p = static_cast<uint8_t*>(engLargeCarve(size));
      ASSERT_NE(p, nullptr) << size;
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
      EXPECT_TRUE(std::all_of(p, p + size, [](uint8_t b) { return b == 0; })) << size;
      std::memset(p, 0xA5, size);
      pieces.emplace_back(p, size);
    }
  std::sort(pieces.begin(), pieces.end());
  for (size_t i = 1; i < pieces.size(); ++i) EXPECT_LE(pieces[i - 1].first + pieces[i - 1].second, pieces[i].first);
  for (const auto& [p, size] : pieces)
    EXPECT_TRUE(std::all_of(p, p + size, [](uint8_t b) { return b == 0xA5; }));
  engLargeReleaseAll();
  auto* again = static_cast<uint8_t*>(engLargeCarve(64));
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(std::all_of(again, again + 64, [](uint8_t b) { return b == 0; }));
  engLargeReleaseAll();
}

TEST(NameSetTest, FirstOfEqualNamesStays) {
  NameSet set(NameSet::moduleBuckets(3), false);
  EXPECT_EQ(set.bucketCount(), 150u);
  EXPECT_EQ(set.insert("Point"), 0);
  EXPECT_EQ(set.insert("Line"), 0);
  EXPECT_EQ(set.insert("Point"), -1);
  EXPECT_TRUE(set.contains("Line"));
  EXPECT_FALSE(set.contains("line"));
  EXPECT_EQ(NameSet::moduleBuckets(1), 100u);
  EXPECT_EQ(NameSet::moduleBuckets(10000), 200000u);
  // Many names: further blocks of the set's own pool.
  NameSet small(7, true);
  std::vector<std::string> names;
  for (int i = 0; i < 2000; ++i) names.push_back("n" + std::to_string(i));
  for (const auto& n : names) ASSERT_EQ(small.insert(n.c_str()), 0);
  for (const auto& n : names) ASSERT_EQ(small.insert(n.c_str()), -1);
  EXPECT_EQ(small.insert("\xE3\x81\x82"), 0);  // bytes above 0x7F hash as signed
}

// The reference: the same heap sort written over indexes.
std::vector<int> referenceOrder(const std::vector<uint32_t>& keys) {
  std::vector<int> a(keys.size());
  for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<int>(i);
  kzdbg::heapSort(a.data(), static_cast<uint32_t>(a.size()), [&](int x, int y) { return keys[x] < keys[y]; });
  return a;
}

TEST(HeapSort, OrdersEqualKeysAsTheHeapDoes) {
  // Five elements with equal keys: the outcome of this heap sort, not the
  // earlier order.
  std::vector<uint32_t> keys = {2, 1, 2, 1, 2};
  std::vector<int> order = referenceOrder(keys);
  EXPECT_EQ(order, (std::vector<int>{1, 3, 2, 4, 0}));
  std::vector<uint32_t> none;
  kzdbg::heapSort(none.data(), 0, std::less<uint32_t>());
  uint32_t one = 5;
  kzdbg::heapSort(&one, 1, std::less<uint32_t>());
  EXPECT_EQ(one, 5u);
  std::mt19937 rng(7);
  std::vector<uint32_t> r(1000);
  for (auto& x : r) x = rng() % 50;
  std::vector<uint32_t> s = r;
  kzdbg::heapSort(s.data(), static_cast<uint32_t>(s.size()), std::less<uint32_t>());
  std::sort(r.begin(), r.end());
  EXPECT_EQ(s, r);
}

// The sorts by a name word give the very order of the heap sort by strcmp,
// equal names included: names with a long shared prefix, names that end
// inside the word or just after it, bytes above 0x7F, and tables of both
// sides of the keyed minimum.
TEST(HeapSort, ByNameWordsOrdersAsByStrcmp) {
  std::mt19937 rng(11);
  const std::vector<std::string> stems = {"", "a", "unit", "unit12_fn", "verylongsharedprefix_", "\xE3\x81"};
  const std::string tails = "ab_\x7F\x80\xFF";
  for (uint32_t n : {2u, 7u, 8u, 9u, 50u, 600u}) {
    for (const std::string& stem : stems) {
      SCOPED_TRACE(std::to_string(n) + " " + stem);
      std::vector<std::string> names(n);
      for (auto& name : names) {
        name = stem;
        for (uint32_t k = rng() % 11; k; --k) name += tails[rng() % tails.size()];
      }
      std::vector<const char*> byWords(n), byStrcmp(n);
      for (uint32_t i = 0; i < n; ++i) byWords[i] = byStrcmp[i] = names[i].c_str();
      kzdbg::heapSortByName(byWords.data(), n, [](const char* s) { return s; });
      kzdbg::heapSort(byStrcmp.data(), n, kzdbg::nameLess);
      // The same pointers: equal names in the same places.
      EXPECT_EQ(byWords, byStrcmp);
    }
  }
  // Keys of their own: the same order as by comparing them in place.
  std::vector<uint32_t> keys(700);
  for (auto& k : keys) k = rng() % 90;
  std::vector<const uint32_t*> byKey(keys.size()), inPlace(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) byKey[i] = inPlace[i] = &keys[i];
  const auto n = static_cast<uint32_t>(keys.size());
  kzdbg::heapSortByKey<const uint32_t*, uint32_t>(byKey.data(), n, [](const uint32_t* k) { return *k; });
  kzdbg::heapSort(inPlace.data(), n, [](const uint32_t* x, const uint32_t* y) { return *x < *y; });
  EXPECT_EQ(byKey, inPlace);
}

TEST(HeapSort, TableInstances) {
  SymbolNode nodes[4] = {};
  const char* names[4] = {"b", "B", "a", "b"};
  SymbolNode* ptrs[4];
  for (int i = 0; i < 4; ++i) {
    nodes[i].name = const_cast<char*>(names[i]);
    nodes[i].value = 40 - static_cast<uint32_t>(i);
    ptrs[i] = &nodes[i];
  }
  sortSymbolsByName(ptrs, 4);
  EXPECT_STREQ(ptrs[0]->name, "B");  // upper case before lower case
  EXPECT_STREQ(ptrs[1]->name, "a");
  EXPECT_STREQ(ptrs[2]->name, "b");
  EXPECT_STREQ(ptrs[3]->name, "b");
  sortSymbolsByAddress(ptrs, 4);
  EXPECT_EQ(ptrs[0]->value, 37u);

  // Lines of one file: by line, then by address; by address, then by
  // line; the sentinel behind the sorted count stays last.
  LineEntry lines[6] = {{0, 7, 0x30, 0, 0, 0, 0}, {0, 5, 0x20, 0, 0, 0, 0}, {0, 7, 0x10, 0, 0, 0, 0},
                        {0, 6, 0x10, 0, 0, 0, 0}, {0, 5, 0x08, 0, 0, 0, 0}, {0, 0, 0x04, 0, 0, 0, 0}};
  LineEntry* byAddress[6];
  for (int i = 0; i < 6; ++i) byAddress[i] = &lines[i];
  sortLinesByAddress(byAddress, 5);
  EXPECT_EQ(byAddress[0]->address, 0x08u);
  EXPECT_EQ(byAddress[1]->address, 0x10u);
  EXPECT_EQ(byAddress[1]->line, 6u);
  EXPECT_EQ(byAddress[2]->line, 7u);
  EXPECT_EQ(byAddress[5], &lines[5]);
  sortFileLines(lines, 5);
  const uint32_t want[5][2] = {{5, 0x08}, {5, 0x20}, {6, 0x10}, {7, 0x10}, {7, 0x30}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(lines[i].line, want[i][0]);
    EXPECT_EQ(lines[i].address, want[i][1]);
  }

  SectionEntry sections[3] = {{0x300, 0, 0, 0, 0}, {0x100, 0, 0, 0, 0}, {0x200, 0, 0, 0, 0}};
  SectionMapEntry map[3] = {{&sections[0], 0}, {&sections[1], 1}, {&sections[2], 2}};
  sortSectionMap(map, 3);
  EXPECT_EQ(map[0].unit, 1u);
  EXPECT_EQ(map[2].unit, 0u);

  CompileUnit units[2] = {};
  units[0].name = const_cast<char*>("zeta");
  units[1].name = const_cast<char*>("alpha");
  CompileUnit* byName[2] = {&units[0], &units[1]};
  sortUnitsByName(byName, 2);
  EXPECT_EQ(byName[0], &units[1]);

  // Public names are references: below the area's size into the name
  // area, past it into the copies.
  LoadModule lm{};
  char area[] = "y\0x";
  char copies[] = "a\0b";
  lm.publicArea = area;
  lm.publicAreaSize = sizeof area;
  lm.publicCopies = copies;
  g_loadModule = &lm;
  PublicEntry pubs[2] = {};
  pubs[0].name = 0;
  pubs[0].demangledName = sizeof area;
  pubs[1].name = 2;
  pubs[1].demangledName = sizeof area + 2;
  EXPECT_STREQ(publicDemangledName(&pubs[1]), "b");
  EXPECT_EQ(publicText(kNoPublicText), nullptr);
  PublicEntry* pp[2] = {&pubs[0], &pubs[1]};
  sortPublicsByName(pp, 2);
  EXPECT_EQ(pp[0], &pubs[1]);
  sortPublicsByDemangled(pp, 2);
  EXPECT_EQ(pp[0], &pubs[0]);
  g_loadModule = nullptr;

  TypeNameNode tn[2] = {};
  tn[0].tag = &nodes[0];
  tn[1].tag = &nodes[2];
  nodes[0].demangledName = const_cast<char*>("m");
  nodes[2].demangledName = const_cast<char*>("n");
  TypeNameNode* tp[2] = {&tn[0], &tn[1]};
  sortTypeNamesByName(tp, 2);
  EXPECT_EQ(tp[0], &tn[1]);
  sortTypeNamesByDemangled(tp, 2);
  EXPECT_EQ(tp[0], &tn[0]);
  SymbolNode* dp[2] = {&nodes[2], &nodes[0]};
  sortSymbolsByDemangled(dp, 2);
  EXPECT_EQ(dp[0], &nodes[0]);
}

TEST(TypeIndexes, BaseTypesCarryBit31) {
  EXPECT_EQ(symStoredTypeIndex(13), 0x8000000Cu);
  EXPECT_EQ(symStoredTypeIndex(4), 0x80000004u);
  EXPECT_EQ(symStoredTypeIndex(0x80000004u), 0x80000004u);
  EXPECT_EQ(symStoredTypeIndex(0x8000000Du), 0x8000000Cu);
  EXPECT_EQ(symStoredTypeIndex(16), 16u);
}

}  // namespace
