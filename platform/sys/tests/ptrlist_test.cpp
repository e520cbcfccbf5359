// Tests of the position list and the name hash table.
#include "kzsys/ptrlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kzsys::PtrList;
using kzsys::StringHashTable;

std::string walk(const PtrList<int>& l) {
  std::string s;
  for (auto p = l.GetHeadPosition(); p;) s += std::to_string(*PtrList<int>::GetNext(p));
  std::string back;
  for (auto p = l.GetTailPosition(); p;) back.insert(0, std::to_string(*PtrList<int>::GetPrev(p)));
  EXPECT_EQ(s, back);  // both directions agree
  return s;
}

TEST(PtrList, PositionsStayWhileOthersMove) {
  int v[6] = {0, 1, 2, 3, 4, 5};
  PtrList<int> l;
  auto p1 = l.AddTail(&v[1]);
  auto p3 = l.AddTail(&v[3]);
  l.InsertAfter(p1, &v[2]);
  l.AddHead(&v[0]);
  l.InsertBefore(nullptr, &v[5]);  // null: at the head
  l.InsertAfter(nullptr, &v[4]);   // null: at the tail
  EXPECT_EQ(walk(l), "501234");
  EXPECT_EQ(l.RemoveAt(p3), &v[3]);
  EXPECT_EQ(l.RemoveAt(l.GetHeadPosition()), &v[5]);
  EXPECT_EQ(l.RemoveAt(nullptr), nullptr);
  EXPECT_EQ(walk(l), "0124");
  EXPECT_EQ(PtrList<int>::GetAt(p1), &v[1]);
  EXPECT_EQ(l.GetCount(), 4);
  EXPECT_EQ(l.Find(&v[2]), p1->next);
  EXPECT_EQ(l.FindIndex(3)->value, &v[4]);
  EXPECT_EQ(l.FindIndex(4), nullptr);
  l.RemoveAll();
  EXPECT_TRUE(l.IsEmpty());
  EXPECT_EQ(l.GetHeadPosition(), nullptr);
}

// Nodes come from the list's own blocks: positions of a long list stay
// while others go and come back, and an emptied list is used again.
TEST(PtrList, ManyEntriesRemovedAndAddedAgain) {
  std::vector<int> v(1000);
  for (int i = 0; i < 1000; ++i) v[static_cast<size_t>(i)] = i;
  PtrList<int> l;
  for (int round = 0; round < 2; ++round) {
    std::vector<PtrList<int>::Pos> at;
    for (int& x : v) at.push_back(l.AddTail(&x));
    // The odd entries go; as many come back at the head.
    for (size_t i = 1; i < at.size(); i += 2) EXPECT_EQ(l.RemoveAt(at[i]), &v[i]);
    for (size_t i = 1; i < at.size(); i += 2) l.AddHead(&v[i]);
    EXPECT_EQ(l.GetCount(), 1000);
    std::vector<int> order;
    for (auto p = l.GetHeadPosition(); p;) order.push_back(*PtrList<int>::GetNext(p));
    std::vector<int> back;
    for (auto p = l.GetTailPosition(); p;) back.insert(back.begin(), *PtrList<int>::GetPrev(p));
    EXPECT_EQ(order, back);
    ASSERT_EQ(order.size(), 1000u);
    EXPECT_EQ(order.front(), 999);
    EXPECT_EQ(order[499], 1);
    EXPECT_EQ(order[500], 0);
    EXPECT_EQ(order.back(), 998);
    for (size_t i = 0; i < at.size(); i += 2) EXPECT_EQ(PtrList<int>::GetAt(at[i]), &v[i]);
    l.RemoveAll();
    EXPECT_TRUE(l.IsEmpty());
    EXPECT_EQ(l.GetTailPosition(), nullptr);
  }
}

TEST(StringHashTable, HashFoldsCaseButNotTrailBytes) {
  // h = h * 33 + signed byte, over the lower-cased name.
  EXPECT_EQ(kzsys::string_hash("Ab"), 97u * 33u + 98u);
  EXPECT_EQ(kzsys::string_hash("AB"), kzsys::string_hash("ab"));
  EXPECT_EQ(kzsys::string_hash("\xE9"), static_cast<uint32_t>(-23));
  // 0x83 0x41 is one character; its 'A' stays.
  EXPECT_NE(kzsys::string_hash("\x83\x41"), kzsys::string_hash("\x83\x61"));
  StringHashTable<int> t;
  t.SetBucketCount(7);
  EXPECT_EQ(t.Hash("Ab"), static_cast<int>((97u * 33u + 98u) % 7u));
}

TEST(StringHashTable, BucketsAndInsert) {
  int a = 1, b = 2;
  StringHashTable<int> t;
  ASSERT_EQ(t.SetBucketCount(5), 1);
  StringHashTable<int>::Bucket* bucket;
  EXPECT_EQ(t.GetBucket(2, bucket), 0);
  EXPECT_EQ(t.GetBucket(5, bucket), -1);
  EXPECT_EQ(t.GetBucket(-1, bucket), -1);
  auto pa = t.Insert(2, &a);
  auto pb = t.Insert(2, &b);
  ASSERT_NE(pa, nullptr);
  EXPECT_EQ(t.GetBucket(2, bucket), 1);
  EXPECT_EQ(bucket->GetCount(), 2);
  EXPECT_EQ(bucket->GetHead(), &a);
  EXPECT_EQ(t.Insert(9, &a), nullptr);
  t.Remove(2, pa);
  EXPECT_EQ(t.GetBucket(2, bucket), 1);
  t.Remove(2, pb);
  EXPECT_EQ(t.GetBucket(2, bucket), 0);
  t.Insert(3, &a);
  EXPECT_EQ(t.Insert(3, nullptr), nullptr);
  EXPECT_EQ(t.GetBucket(3, bucket), 0);
}

}  // namespace
