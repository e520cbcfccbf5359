// Matchers: the scanning helpers, the folding maps, lent buffers, and
// FindText against a brute-force oracle over random code page 932 texts.
#include "kzedtext/search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace kzedtext;

namespace {

struct Hit {
  bool found;
  size_t start, end;
};

Hit text(std::string_view t, std::string_view p, unsigned flags, int dir, SearchBuffers* lent = nullptr) {
  const char *s, *e;
  const int r = FindText(t.data(), t.size(), p.data(), p.size(), flags, dir, &s, &e, lent);
  if (!r) {
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(e, nullptr);
    return {false, 0, 0};
  }
  return {true, static_cast<size_t>(s - t.data()), static_cast<size_t>(e - t.data())};
}

TEST(FindFirstToken, EarliestAndLaterWinsAndMultibyte) {
  int which = -1;
  const std::string t = "ab/*c//";
  EXPECT_EQ(FindFirstToken(t.data(), t.size(), &which, true, {"//", "/*"}), t.data() + 2);
  EXPECT_EQ(which, 1);
  // Two tokens at one position: the later one in the list wins.
  EXPECT_EQ(FindFirstToken(t.data(), t.size(), &which, false, {"/", "/*"}), t.data() + 2);
  EXPECT_EQ(which, 1);
  // "A" as the trail byte of 0x83 0x41 counts only without the multibyte flag.
  const std::string w = "\x83\x41x";
  EXPECT_EQ(FindFirstToken(w.data(), w.size(), &which, true, {"A"}), nullptr);
  EXPECT_EQ(FindFirstToken(w.data(), w.size(), &which, false, {"A"}), w.data() + 1);
}

TEST(Boundaries, RunsOfLeadBytesPairUp) {
  // 0x88 0x9F is one character; its trail byte is a lead-valued byte too.
  const std::string t = "\x88\x9F\x88\x9F" "a\x81";
  EXPECT_TRUE(IsCharBoundary(t.data(), 0));
  EXPECT_FALSE(IsCharBoundary(t.data(), 1));
  EXPECT_TRUE(IsCharBoundary(t.data(), 2));
  EXPECT_FALSE(IsCharBoundary(t.data(), 3));
  EXPECT_TRUE(IsCharBoundary(t.data(), 4));
  EXPECT_TRUE(IsCharBoundary(t.data(), 5));
  EXPECT_EQ(BoundaryCompare(t.data(), t.data() + 1, "\x9F", 1), 1);
  EXPECT_EQ(BoundaryCompare(t.data(), t.data() + 2, "\x88\x9F", 2), 0);
}

TEST(FoldWidth, MapsAndTable) {
  // ガ -> ｶﾞ (2, 0); Ａ -> A (2); 　 -> space (2); 漢 stays (2, 0); x (1).
  const std::string in = "\x83\x4B\x82\x60\x81\x40\x8A\xBFx";
  uint8_t out[16], map[16];
  const size_t n = FoldWidth(reinterpret_cast<const uint8_t*>(in.data()), in.size(), out, map);
  ASSERT_EQ(n, 7u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), "\xB6\xDE" "A \x8A\xBFx");
  const uint8_t want[] = {2, 0, 2, 2, 2, 0, 1};
  for (size_t i = 0; i < n; ++i) EXPECT_EQ(map[i], want[i]) << i;
}

TEST(FindText, WidthFoldingOnlyInAmbiguousMode) {
  const std::string full_a = "\x82\x60";  // Ａ
  EXPECT_FALSE(text(full_a, "a", 0, 1).found);
  EXPECT_FALSE(text(full_a, "\x82\x81", 0, 1).found);  // ａ: no case folding of full-width Latin
  const Hit h = text("x" + full_a, "a", kFindAmbiguous, 1);
  EXPECT_TRUE(h.found);
  EXPECT_EQ(h.start, 1u);
  EXPECT_EQ(h.end, 3u);
  // Ambiguous switches match case off.
  EXPECT_TRUE(text("ABC", "abc", kFindAmbiguous | kFindMatchCase, 1).found);
}

TEST(FindText, LentBuffersAreReusedAcrossCalls) {
  SearchBuffers lent;
  EXPECT_TRUE(text("a long text with words", "WORDS", kFindAmbiguous, 1, &lent).found);
  const size_t cap = lent.text.size();
  EXPECT_GE(cap, 22u);
  const Hit h = text("short", "ORT", kFindAmbiguous, 1, &lent);
  EXPECT_TRUE(h.found);
  EXPECT_EQ(h.start, 2u);
  EXPECT_EQ(lent.text.size(), cap);
}

TEST(FindText, LengthsPastANulAndThePatternFlagFindNothing) {
  const char t[] = "ab\0ab";
  const char* s;
  const char* e;
  EXPECT_EQ(FindText(t, 5, "ab", 2, 0, 0, &s, &e), 0);
  EXPECT_EQ(FindText("abc", 3, "b", 1, kFindPattern, 1, &s, &e), 0);
  EXPECT_EQ(FindText("ab", 2, "abc", 3, 0, 1, &s, &e), 0);
}

// The oracle: every character start in order, compared byte by byte.
Hit oracle(const std::string& t, const std::string& p, unsigned flags, int dir) {
  auto lower = [](std::string s) {
    for (size_t i = 0; i < s.size(); i += CharLength(s.data(), i, s.size()))
      if (CharLength(s.data(), i, s.size()) == 1 && s[i] >= 'A' && s[i] <= 'Z') s[i] = static_cast<char>(s[i] + 32);
    return s;
  };
  const std::string T = (flags & kFindMatchCase) ? t : lower(t);
  const std::string P = (flags & kFindMatchCase) ? p : lower(p);
  std::vector<size_t> starts;
  for (size_t i = 0; i <= T.size(); i += i < T.size() ? CharLength(T.data(), i, T.size()) : 1) starts.push_back(i);
  Hit best{false, 0, 0};
  for (size_t s : starts) {
    if (s + P.size() > T.size() || T.compare(s, P.size(), P) != 0) continue;
    if (flags & kFindWholeWord) {
      const bool before_second = s > 0 && !IsCharBoundary(T.data(), s - 1);
      if (s > 0 && IsWordByte(static_cast<uint8_t>(T[s - 1])) && !before_second) continue;
      if (s + P.size() < T.size() && IsWordByte(static_cast<uint8_t>(T[s + P.size()]))) continue;
    }
    best = {true, s, s + P.size()};
    if (dir == 1) break;
  }
  return best;
}

TEST(FindText, AgreesWithTheOracleOnRandomText) {
  std::mt19937 rng(37);
  const std::vector<std::string> pieces = {"a", "A", "b", "_", " ", "\x83\x41", "\x88\x9F", "\x9F\x88", "\x41"};
  auto make = [&](size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += pieces[rng() % pieces.size()];
    return s;
  };
  for (int round = 0; round < 3000; ++round) {
    const std::string t = make(rng() % 12);
    const std::string p = make(1 + rng() % 3);
    const unsigned flags = rng() % 4;
    const int dir = rng() % 2;
    const Hit want = oracle(t, p, flags, dir);
    const Hit got = text(t, p, flags, dir);
    ASSERT_EQ(got.found, want.found) << round;
    if (want.found) {
      ASSERT_EQ(got.start, want.start) << round;
      ASSERT_EQ(got.end, want.end) << round;
    }
  }
}

TEST(FindPattern, TokensAtTheEdges) {
  const char* s;
  const char* e;
  // No token matches at the text end.
  EXPECT_EQ(FindPattern("ab", 2, "ab.", 3, kFindPattern, 1, &s, &e), 0);
  // "." never takes the frame bytes.
  EXPECT_EQ(FindPattern("\x01\x02", 2, ".", 1, kFindPattern, 1, &s, &e), 0);
  // A set skips double-byte characters and compares single bytes.
  EXPECT_EQ(FindPattern("xAy", 3, "x[\x83\x41]y", 5, kFindPattern, 1, &s, &e), 0);
  EXPECT_EQ(FindPattern("xAy", 3, "x[\x83\x41" "A]y", 6, kFindPattern, 1, &s, &e), 1);
  // "\:q" needs a closing quote.
  EXPECT_EQ(FindPattern("\"abc", 4, "\\:q", 3, kFindPattern, 1, &s, &e), 0);
  // Backward "^" finds the frame start.
  const std::string f = "\x01xx\x02";
  ASSERT_EQ(FindPattern(f.data(), f.size(), "^", 1, kFindPattern, 0, &s, &e), 1);
  EXPECT_EQ(s, f.data());
  EXPECT_EQ(e, f.data() + 1);
}

}  // namespace

namespace {

// Hostile patterns on long texts: an empty prefix is no copy of the text per
// candidate, a run token measures a run once, and a pattern that can never
// match fails at once (each of these took seconds to minutes before).
TEST(FindPattern, HostilePatternsOnLongTexts) {
  struct Case {
    std::string text, pattern;
    unsigned flags;
    int dir;
    long start, end;  // -1: not found
  };
  const std::string big(2 << 20, 'a');
  const std::string blanks(40000, ' ');
  const Case cases[] = {
      {"\x01" + big + "\x02", "^$", kFindPattern, 1, -1, -1},
      {"\x01" + big + "\x02", "^$", kFindPattern, 0, -1, -1},
      {big + "*", ".*", kFindPattern, 1, long(big.size()) - 1, long(big.size()) + 1},
      {big + "*", ".*", kFindPattern, 0, long(big.size()) - 1, long(big.size()) + 1},
      {std::string(40000, 'b') + "a", "[z-a]", kFindPattern, 1, 40000, 40001},
      {std::string(40000, 'b'), "[z-a]", kFindPattern | kFindAmbiguous, 1, -1, -1},
      {blanks + "x", "\\:bx", kFindPattern, 1, 0, 40001},
      {blanks + "y", "\\:bx", kFindPattern, 1, -1, -1},
      {std::string(40000, '7') + "!", "\\:z!", kFindPattern, 1, 0, 40001},
      {std::string(40000, '7') + "?", "\\:d!", kFindPattern, 1, -1, -1},
      {big, "[\x83\x41]", kFindPattern, 1, -1, -1},  // no single-byte character in the set
      {big, "[]", kFindPattern, 1, -1, -1},
      {"ab\x01", "b^", kFindPattern, 1, -1, -1},     // "^" after a prefix
      {big + "B", "AB.", kFindPattern, 1, -1, -1},  // case folded prefix, many candidates
      {big + "Bc", "aB.", kFindPattern, 1, long(big.size()) - 1, long(big.size()) + 2},
  };
  for (const Case& c : cases) {
    const char *s, *e;
    const int r = FindPattern(c.text.data(), c.text.size(), c.pattern.data(), c.pattern.size(), c.flags, c.dir, &s, &e);
    EXPECT_EQ(r, c.start >= 0 ? 1 : 0) << c.pattern;
    if (r && c.start >= 0) {
      EXPECT_EQ(s - c.text.data(), c.start) << c.pattern;
      EXPECT_EQ(e - c.text.data(), c.end) << c.pattern;
    }
  }
}

}  // namespace
