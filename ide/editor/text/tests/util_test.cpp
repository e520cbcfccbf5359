// Small services: character rules, line ends, selection split, geometry as
// data, fonts, versions, the history byte stacks' walk and copy, the list.
#include "kzedtext/util.h"

#include <gtest/gtest.h>

#include <cstring>

#include "kzsys/version.h"

KZ_VERSION_INFO(1, 9, 0, 1, "1, 9, 0, 1", "kz_edtext_tests", "kz_edtext_tests", "kzsuite", "kzsuite");

using namespace kzedtext;

namespace {

TEST(Comments, RangeTestStopsAtTheFirstLaterRange) {
  std::vector<CommentRange> r;
  ScanComments("a /* b */ c // d", 16, false, r);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_FALSE(InCommentRange(r, 0));
  EXPECT_TRUE(InCommentRange(r, 2));
  EXPECT_TRUE(InCommentRange(r, 8));
  EXPECT_FALSE(InCommentRange(r, 9));
  EXPECT_TRUE(InCommentRange(r, 15));
  // "*/" right after "/*" does not close it ("/*/" is still open).
  EXPECT_TRUE(ScanComments("/*/", 3, false, r));
}

TEST(LegalChars, StepAndFirstIllegal) {
  struct Case {
    std::string text;
    size_t first_illegal;
  } cases[] = {
      {"abc\t\x01\r\n", std::string::npos},
      {"\x82\xA0ok", std::string::npos},
      {std::string("a\0b", 3), 1},
      {"ab\x82", 2},        // lead byte at the end
      {"a\x82\x20", 1},     // lead byte without a valid trail byte
      {"x\x80", 1},
      {"\xA0", 0},
      {"ok\xFD", 2},
      {"\xB6\xDE\x7F", std::string::npos},  // half-width kana
  };
  for (const Case& c : cases) EXPECT_EQ(FindIllegalChar(c.text), c.first_illegal) << c.text;
  const char* t = "\x82\xA0z";
  const char* p = t;
  EXPECT_EQ(LegalCharStep(&p, t + 3), 0);
  EXPECT_EQ(p, t + 2);
}

TEST(LineEnds, BareLineFeedsBecomeCrLf) {
  std::string out = "untouched";
  EXPECT_FALSE(ConvertBareLineFeeds("a\r\nb", out));
  EXPECT_EQ(out, "untouched");
  EXPECT_TRUE(ConvertBareLineFeeds("\na\r\nb\n\n", out));
  EXPECT_EQ(out, "\r\na\r\nb\r\n\r\n");
}

TEST(Paths, SlashesSetsAndBlanks) {
  std::string p = "a/\x83/b/";  // 0x83 0x2F is no double-byte character
  SlashToBackslash(p);
  EXPECT_EQ(p, "a\\\x83\\b\\");
  EXPECT_EQ(FirstOfSet("x\x83\x41" "A", "A"), 3u);
  EXPECT_EQ(FirstOfSet("xyz", "ab"), std::string::npos);
  EXPECT_EQ(LeadingBlanks("\t \tx "), 3u);
}

TEST(SelectionSplit, Cases) {
  using S = SelectionSegment;
  EXPECT_EQ(SplitSelection(0, 10, 0, 10), (std::vector<S>{{0, 10, true}}));
  EXPECT_EQ(SplitSelection(0, 10, 3, 5), (std::vector<S>{{0, 3, false}, {3, 5, true}, {5, 10, false}}));
  EXPECT_EQ(SplitSelection(0, 10, -4, 5), (std::vector<S>{{0, 5, true}, {5, 10, false}}));
  EXPECT_EQ(SplitSelection(0, 10, 5, 20), (std::vector<S>{{0, 5, false}, {5, 10, true}}));
  EXPECT_EQ(SplitSelection(0, 10, 12, 20), (std::vector<S>{{0, 10, false}}));
  EXPECT_EQ(SplitSelection(0, 10, 4, 4), (std::vector<S>{{0, 10, false}}));
  EXPECT_TRUE(SplitSelection(5, 4, 0, 1).empty());
  EXPECT_TRUE(SplitSelection(0, 4, 3, 1).empty());
}

TEST(Geometry, ClipFrameAndReturnMark) {
  Rect r{0, 0, 100, 50};
  EXPECT_EQ(ClipRect(r, Rect{10, 5, 90, 60}), 1 | 4 | 8);
  EXPECT_EQ(r, (Rect{10, 5, 90, 50}));
  Rect outside{0, 0, 5, 5};
  EXPECT_EQ(ClipRect(outside, Rect{10, 10, 20, 20}), 15);
  EXPECT_EQ(outside, Rect{});
  Rect c;
  int sides = 0;
  EXPECT_TRUE(ClippedFrame(Rect{0, 0, 10, 10}, Rect{5, 0, 20, 20}, &c, &sides));
  EXPECT_EQ(sides, 1 | 2 | 8);
  EXPECT_FALSE(ClippedFrame(Rect{0, 0, 4, 4}, Rect{5, 5, 9, 9}, &c, &sides));
  EXPECT_EQ(ReturnMark(16, 8, 100, 20),
            (std::vector<Line>{{104, 20, 104, 35}, {104, 35, 101, 28}, {104, 35, 107, 28}}));
}

TEST(Fonts, CharsetRecordAndLineLimit) {
  EXPECT_EQ(CharsetOfLanguage(0x0411), 128);
  EXPECT_EQ(CharsetOfLanguage(0x0412), 129);
  EXPECT_EQ(CharsetOfLanguage(0x0804), 134);
  EXPECT_EQ(CharsetOfLanguage(0x1004), 134);
  EXPECT_EQ(CharsetOfLanguage(0x0404), 136);
  EXPECT_EQ(CharsetOfLanguage(0x0409), 0);
  const FontRecord f = MakeFontRecord(96, nullptr, 0, 0x0411);
  EXPECT_EQ(f.face, "FixedSys");
  EXPECT_EQ(f.height, -19);  // 14 points at 96 dpi, rounded
  EXPECT_EQ(f.charset, 128);
  EXPECT_EQ(f.out_precision, 1);
  EXPECT_EQ(f.pitch_and_family, 0x31);
  EXPECT_EQ(MakeFontRecord(72, "Mono", 10, 0).height, -10);
  bool unlimited = true;
  EXPECT_EQ(MaxLineLength(32, &unlimited), 920);
  EXPECT_FALSE(unlimited);
  EXPECT_EQ(MaxLineLength(31, &unlimited), -1);
  EXPECT_TRUE(unlimited);
  EXPECT_EQ(MaxLineLength(0, &unlimited), -1);
  EXPECT_TRUE(unlimited);
}

TEST(Versions, NormalisedCompare) {
  EXPECT_TRUE(VersionsEqual("1, 9, 0, 1", "1.9.0.1"));
  EXPECT_FALSE(VersionsEqual("1.9.0.1", "1.9.0.2"));
  EXPECT_EQ(NormaliseVersion("  V6.0 build 12-"), " V6 0 build 12 ");
}

TEST(Versions, ModuleAgainstOwnModule) {
  std::string v;
  ASSERT_TRUE(ModuleFileVersion("/proc/self/exe", &v));
  EXPECT_EQ(v, "1, 9, 0, 1");
  char text[32];
  int32_t needed = 0;
  EXPECT_EQ(CompareModuleVersion("/proc/self/exe", text, sizeof text, &needed, &kz_version_block), 1);
  EXPECT_STREQ(text, "1, 9, 0, 1");
  EXPECT_EQ(needed, -1);
  char small[4];
  EXPECT_EQ(CompareModuleVersion("/proc/self/exe", small, sizeof small, &needed, &kz_version_block), 1);
  EXPECT_STREQ(small, "1, ");
  EXPECT_EQ(needed, 11);
  // A file without version data compares unequal.
  EXPECT_EQ(CompareModuleVersion("/bin/sh", text, sizeof text, &needed, &kz_version_block), 0);
  EXPECT_FALSE(ModuleFileVersion("/no/such/module.so", &v));
}

std::string record(uint32_t len) {
  std::string r(len, 'x');
  std::memcpy(r.data(), &len, 4);
  return r;
}

TEST(HistoryBytes, WalkAndCopy) {
  const std::string stack = record(30) + record(22) + record(40) + std::string(4, '\0');
  const auto* p = reinterpret_cast<const uint8_t*>(stack.data());
  size_t last = 0;
  EXPECT_EQ(HistoryWalk(p, 0xFFFFFFFFu, &last), 92u);
  EXPECT_EQ(last, 52u);
  EXPECT_EQ(HistoryWalk(p, 60, &last), 52u);
  EXPECT_EQ(last, 30u);
  uint8_t dest[128];
  bool dropped = false;
  EXPECT_EQ(HistoryCopy(p, dest, 70, &dropped), 62u);  // the oldest goes
  EXPECT_TRUE(dropped);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(dest), 66), stack.substr(30));
  EXPECT_EQ(HistoryCopy(p, dest, 2, &dropped), 0u);  // at least the end word
  EXPECT_TRUE(dropped);
  EXPECT_EQ(HistoryCopy(p, dest, 96, &dropped), 92u);
  EXPECT_FALSE(dropped);
}

TEST(OwningListTest, InsertFindRemove) {
  OwningList<std::string> list;
  EXPECT_TRUE(list.absent());
  OwningList<std::string>::Node* b = nullptr;
  EXPECT_EQ(list.InsertBefore(nullptr, "b", &b), 1u);  // an absent list takes it
  EXPECT_EQ(list.InsertBefore(nullptr, "x"), 0u);      // an existing one needs an anchor
  list.InsertBefore(b, "a");
  list.Append("c");
  list.Append("d");
  EXPECT_EQ(list.count(), 4u);
  EXPECT_EQ(*list.At(0), "a");
  EXPECT_EQ(*list.At(3), "d");
  EXPECT_EQ(*list.At(2), "c");
  EXPECT_EQ(list.At(4), nullptr);
  auto* c = FindString(list, "c");
  ASSERT_NE(c, nullptr);
  list.Remove(b, c);
  EXPECT_EQ(list.count(), 2u);
  EXPECT_EQ(*list.At(1), "d");
  list.Remove(list.first());
  list.Remove(list.first());
  EXPECT_TRUE(list.absent());
  EXPECT_EQ(list.first(), nullptr);
}

}  // namespace
