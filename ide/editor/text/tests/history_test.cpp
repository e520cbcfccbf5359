// History stacks: the byte layout, dropping the oldest records, merging
// typed and deleted bytes into the newest record, resizing.
#include "kzedtext/history.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>

#include "kzedtext/document.h"

using namespace kzedtext;

namespace {

uint32_t word_at(const std::string& s, size_t off) {
  uint32_t v;
  std::memcpy(&v, s.data() + off, 4);
  return v;
}

TEST(HistoryStack, PackedLayout) {
  HistoryStack st(100);
  bool dropped = true;
  ASSERT_TRUE(st.Push(EditRecord{1, 4, 1, 3, "foo", "ba"}, &dropped));
  EXPECT_FALSE(dropped);
  const std::string b = st.Bytes();
  ASSERT_EQ(b.size(), 27u + 4u);
  EXPECT_EQ(word_at(b, 0), 27u);
  EXPECT_EQ(word_at(b, 4), 1u);
  EXPECT_EQ(word_at(b, 8), 4u);
  EXPECT_EQ(word_at(b, 12), 1u);
  EXPECT_EQ(word_at(b, 16), 3u);
  EXPECT_EQ(b.substr(20, 7), std::string("foo\0ba\0", 7));
  EXPECT_EQ(word_at(b, 27), 0u);
}

TEST(HistoryStack, DropsOldestAndRefusesWhatNeverFits) {
  HistoryStack st(60);
  bool dropped = false;
  EXPECT_FALSE(st.Push(EditRecord{0, 0, 0, 0, std::string(40, 'a'), ""}, &dropped));  // 62 + 4 > 60
  ASSERT_TRUE(st.Push(EditRecord{0, 0, 0, 1, "", "a"}, &dropped));
  ASSERT_TRUE(st.Push(EditRecord{1, 1, 1, 2, "", "b"}, &dropped));
  EXPECT_FALSE(dropped);
  ASSERT_TRUE(st.Push(EditRecord{2, 2, 2, 3, "", "c"}, &dropped));  // 69 + 4 > 60
  EXPECT_TRUE(dropped);
  EXPECT_EQ(st.records(), 2u);
  EditRecord top;
  ASSERT_TRUE(st.Top(&top));
  EXPECT_EQ(top.new_text, "c");
  st.Pop();
  ASSERT_TRUE(st.Top(&top));
  EXPECT_EQ(top.new_text, "b");
  // Many pushes over a small capacity keep the newest and stay bounded.
  for (uint32_t i = 0; i < 5000; ++i) ASSERT_TRUE(st.Push(EditRecord{i, i, i, i + 1, "", "z"}, &dropped));
  EXPECT_LE(st.used() + 4, 60u);
  ASSERT_TRUE(st.Top(&top));
  EXPECT_EQ(top.replace_start, 4999u);
}

TEST(HistoryStack, MergeModes) {
  HistoryStack st(200);
  bool dropped;
  st.Push(EditRecord{5, 5, 5, 5, "", ""}, &dropped);
  ASSERT_TRUE(st.Merge(kMergeInserted, "ab", &dropped));
  EditRecord r;
  st.Top(&r);
  EXPECT_EQ(r, (EditRecord{5, 5, 5, 7, "", "ab"}));
  EXPECT_FALSE(st.Merge(kMergeDeletedForward, "x", &dropped));  // new text is not empty
  EXPECT_FALSE(st.Merge(4, "x", &dropped));
  st.Push(EditRecord{9, 9, 9, 9, "", ""}, &dropped);
  ASSERT_TRUE(st.Merge(kMergeDeletedBackward, "c", &dropped));
  ASSERT_TRUE(st.Merge(kMergeDeletedBackward, "b", &dropped));
  ASSERT_TRUE(st.Merge(kMergeDeletedForward, "d", &dropped));
  st.Top(&r);
  EXPECT_EQ(r, (EditRecord{7, 10, 7, 7, "bcd", ""}));
  // A merge that would need the record itself dropped fails.
  HistoryStack small(30);
  small.Push(EditRecord{0, 0, 0, 0, "", ""}, &dropped);
  EXPECT_TRUE(small.Merge(kMergeInserted, "abcd", &dropped));
  EXPECT_FALSE(small.Merge(kMergeInserted, "e", &dropped));
}

// Texts holding NUL bytes come back whole through Top, every merge mode,
// dropping the oldest and a resize.
TEST(HistoryStack, TextsWithNulBytes) {
  using namespace std::string_literals;
  HistoryStack st(200);
  bool dropped;
  ASSERT_TRUE(st.Push(EditRecord{0, 3, 0, 2, "a\0b"s, "\0\0"s}, &dropped));
  EditRecord r;
  ASSERT_TRUE(st.Top(&r));
  EXPECT_EQ(r, (EditRecord{0, 3, 0, 2, "a\0b"s, "\0\0"s}));
  ASSERT_TRUE(st.Merge(kMergeInserted, "\0c"s, &dropped));
  st.Top(&r);
  EXPECT_EQ(r.new_text, "\0\0\0c"s);
  EXPECT_EQ(r.old_text, "a\0b"s);
  EXPECT_FALSE(st.Merge(kMergeDeletedForward, "x", &dropped));  // new text is not empty, though it starts with NUL
  st.Push(EditRecord{4, 5, 4, 4, "\0"s, ""}, &dropped);
  ASSERT_TRUE(st.Merge(kMergeDeletedForward, "\0"s, &dropped));
  ASSERT_TRUE(st.Merge(kMergeDeletedBackward, "\0"s, &dropped));
  st.Top(&r);
  EXPECT_EQ(r, (EditRecord{3, 6, 3, 3, "\0\0\0"s, ""}));
  st.Resize(40, &dropped);
  EXPECT_TRUE(dropped);
  ASSERT_EQ(st.records(), 1u);
  st.Top(&r);
  EXPECT_EQ(r.old_text, "\0\0\0"s);
  st.Pop();
  EXPECT_FALSE(st.Top(&r));
}

TEST(HistoryStack, ResizeKeepsTheNewest) {
  HistoryStack st(1000);
  bool dropped;
  for (uint32_t i = 0; i < 10; ++i) st.Push(EditRecord{i, i, i, i + 1, "", "x"}, &dropped);  // 23 bytes each
  st.Resize(100, &dropped);
  EXPECT_TRUE(dropped);
  EXPECT_EQ(st.records(), 4u);  // 4 * 23 + 4 <= 100
  EditRecord r;
  st.Top(&r);
  EXPECT_EQ(r.replace_start, 9u);
  st.Resize(5000, &dropped);
  EXPECT_FALSE(dropped);
  EXPECT_EQ(st.records(), 4u);
  EXPECT_EQ(st.capacity(), 5000u);
}

}  // namespace

namespace {

// The capacity is a limit: stacks of the largest size hold their records
// in small buffers (the child runs under a 1 GB address-space limit, which
// the address sanitizer's shadow memory cannot live with).
#if defined(__SANITIZE_ADDRESS__)
#define KZ_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KZ_ASAN 1
#endif
#endif
#ifndef KZ_ASAN
int fill_largest_stacks() {
  rlimit lim{1u << 30, 1u << 30};
  setrlimit(RLIMIT_AS, &lim);
  HistoryStack st(0x7FFFFFFF);
  bool dropped;
  for (uint32_t i = 0; i < 1000; ++i)
    if (!st.Push(EditRecord{i, i, i, i + 1, "", std::string(100, 'x')}, &dropped)) return 2;
  st.Resize(0x7FFFFFFE, &dropped);
  EditDocument d;
  d.SetUndoRedoStackSize(2147483647);
  d.Type("typed");
  return st.records() == 1000 && d.GetUndoRedoStackSize() == 2147483647u && d.Undo() ? 0 : 3;
}

TEST(HistoryStack, LargestCapacityIsNoAllocation) {
  EXPECT_EXIT(_exit(fill_largest_stacks()), ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
