// Matchers: the scanning helpers, the folding maps, lent buffers, and
// FindText against a brute-force oracle over random code page 932 texts.
#include "kzedtext/search.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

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
      // Width folding: every "a" a rejected candidate, the window folded once per doubling part.
      {std::string(40000, 'a') + "b", "a\\:z", kFindPattern | kFindAmbiguous, 1, -1, -1},
      {std::string(40000, 'a') + "7", "a\\:z", kFindPattern | kFindAmbiguous, 1, 39999, 40001},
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

// The pattern matcher as its steps read, one candidate at a time and every
// literal part through FindText: the oracle of the reworked matcher.
namespace reference {

const std::initializer_list<std::string_view> kTokens = {".",    "[",    "^",    "$",    "\\:a",
                                                              "\\:b", "\\:c", "\\:d", "\\:z", "\\:q"};
enum { kDot, kSet, kCaret, kDollar, kAlnum, kBlank, kAlpha, kNumber, kDigits, kQuoted };

struct Token {
  size_t pos = 0, len = 0;
  int which = -1;
};

// The next token of pattern[from, n); a "[" without a later "]" ends the
// tokens (the rest is literal).
bool next_token(const char* pat, size_t n, size_t from, Token& t) {
  int which = -1;
  const char* p = FindFirstToken(pat + from, n - from, &which, true, kTokens);
  if (!p) return false;
  t.pos = static_cast<size_t>(p - pat);
  t.which = which;
  if (which == kSet) {
    for (size_t i = t.pos + 1; i < n; i += CharLength(pat, i, n)) {
      if (pat[i] == ']') {
        t.len = i - t.pos + 1;
        return true;
      }
    }
    return false;
  }
  t.len = which <= kDollar ? 1 : 3;
  return true;
}

bool ref_is_digit(uint8_t b) { return b >= '0' && b <= '9'; }
bool ref_is_alpha(uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

// Bytes the token consumes at text[pos], or -1 when it does not match.
long match_token(const Token& tok, const char* pat, const char* text, size_t n, size_t pos) {
  if (pos >= n) return -1;
  const auto t = static_cast<uint8_t>(text[pos]);
  const bool wide = CharLength(text, pos, n) == 2;
  switch (tok.which) {
    case kDot:
      return (t == 1 || t == 2 || wide) ? -1 : 1;
    case kSet:
      if (wide) return -1;
      for (size_t i = tok.pos + 1; i + 1 < tok.pos + tok.len;) {
        const size_t cl = CharLength(pat, i, tok.pos + tok.len - 1);
        if (cl == 1 && static_cast<uint8_t>(pat[i]) == t) return 1;
        i += cl;
      }
      return -1;
    case kCaret:
      return (pos == 0 && t == 1) ? 1 : -1;
    case kDollar:
      return t == 2 ? 0 : -1;
    case kAlnum:
      return (ref_is_alpha(t) || ref_is_digit(t)) ? 1 : -1;
    case kAlpha:
      return ref_is_alpha(t) ? 1 : -1;
    case kBlank: {
      size_t i = pos;
      while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
      return i > pos ? static_cast<long>(i - pos) : -1;
    }
    case kNumber: {
      if (!ref_is_digit(t)) return -1;
      size_t i = pos + 1;
      while (i < n && (ref_is_digit(static_cast<uint8_t>(text[i])) || (text[i] == '.' && text[i - 1] != '.'))) ++i;
      return static_cast<long>(i - pos);
    }
    case kDigits: {
      if (!ref_is_digit(t)) return -1;
      size_t i = pos + 1;
      while (i < n && ref_is_digit(static_cast<uint8_t>(text[i]))) ++i;
      return static_cast<long>(i - pos);
    }
    case kQuoted: {
      if (t != '"') return -1;
      const void* close = std::memchr(text + pos + 1, '"', n - pos - 1);
      if (!close) return -1;
      return static_cast<const char*>(close) - (text + pos) + 1;
    }
  }
  return -1;
}

int reference_pattern(const char* text, size_t text_len, const char* pattern, size_t pattern_len, unsigned flags,
                int direction, const char** start, const char** end, SearchBuffers* lent) {
  *start = *end = nullptr;
  if (flags > 15) return 0;
  Token first;
  if (!next_token(pattern, pattern_len, 0, first))
    return FindText(text, text_len, pattern, pattern_len, flags & ~kFindPattern, direction, start, end, lent);
  if (std::memchr(text, 0, text_len) || std::memchr(pattern, 0, pattern_len)) return 0;
  SearchBuffers local;
  SearchBuffers& bufs = lent ? *lent : local;
  const unsigned literal = flags & (kFindMatchCase | kFindAmbiguous);
  const bool whole = (flags & kFindWholeWord) != 0;
  const bool amb = (flags & kFindAmbiguous) != 0;
  const size_t n = text_len;

  // Matches the tokens and segments after a prefix ending at pos; sets
  // at_end when an attempt needed bytes past the text end.
  auto match_rest = [&](size_t pos, size_t& match_end, bool& at_end) {
    Token tok = first;
    for (;;) {
      const long used = match_token(tok, pattern, text, n, pos);
      if (used < 0) {
        at_end = pos >= n;
        return false;
      }
      pos += static_cast<size_t>(used);
      const size_t pp = tok.pos + tok.len;
      if (pos == n && pp == pattern_len) {
        match_end = pos;
        return true;
      }
      Token next;
      const bool more = next_token(pattern, pattern_len, pp, next);
      const size_t seg_len = (more ? next.pos : pattern_len) - pp;
      if (seg_len) {
        const size_t room = n - pos;
        const size_t window = std::min(room, amb ? 2 * seg_len : seg_len);
        const char *s, *e;
        if (window < (amb ? 1 : seg_len) ||
            !FindText(text + pos, window, pattern + pp, seg_len, literal, 1, &s, &e, &bufs) || s != text + pos) {
          at_end = window < seg_len;
          return false;
        }
        pos = static_cast<size_t>(e - text);
      }
      if (!more) {
        if (whole && pos < n && IsWordByte(static_cast<uint8_t>(text[pos]))) return false;
        match_end = pos;
        return true;
      }
      tok = next;
    }
  };

  const size_t prefix_len = first.pos;
  size_t ws = 0, we = n;  // window of the prefix search
  for (;;) {
    const char *cs, *ce;
    if (!FindText(text + ws, we - ws, pattern, prefix_len, literal, direction, &cs, &ce, &bufs)) return 0;
    const size_t cand = static_cast<size_t>(cs - text), cand_end = static_cast<size_t>(ce - text);
    bool ok = !(whole && cand > 0 && IsWordByte(static_cast<uint8_t>(text[cand - 1])) &&
                IsCharBoundary(text, cand - 1));
    bool at_end = false;
    size_t match_end = 0;
    if (ok && match_rest(cand_end, match_end, at_end)) {
      *start = text + cand;
      *end = text + match_end;
      return 1;
    }
    if (direction == 1) {
      if (at_end) return 0;
      ws = cand + CharLength(text, cand, n);
      if (ws > n) return 0;
    } else {
      if (cand_end == 0) return 0;
      we = cand_end - 1;
    }
  }
}

}  // namespace reference

// The matcher agrees with the step-by-step oracle on random texts and
// patterns in every flag combination and both directions.
TEST(FindPattern, AgreesWithTheStepByStepOracle) {
  std::mt19937 rng(52);
  const std::vector<std::string> tpieces = {"a", "B", "1", ".", " ", "\t", "\"", "_", "\x83\x41", "\x82\xA0", "\x01", "\x02", "x"};
  const std::vector<std::string> ppieces = {"a", "b", "1", ".", "[", "]", "^", "$", "\\:a", "\\:b", "\\:c",
                                            "\\:d", "\\:z", "\\:q", "\x83\x41", " ", "x"};
  auto make = [&](const std::vector<std::string>& pieces, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += pieces[rng() % pieces.size()];
    return s;
  };
  for (int round = 0; round < 20000; ++round) {
    const std::string t = make(tpieces, rng() % 14);
    const std::string p = make(ppieces, 1 + rng() % 4);
    const unsigned flags = kFindPattern | (rng() % 16 & ~kFindPattern);
    const int dir = rng() % 2;
    const char *s1, *e1, *s2, *e2;
    const int want = reference::reference_pattern(t.data(), t.size(), p.data(), p.size(), flags, dir, &s1, &e1, nullptr);
    const int got = FindPattern(t.data(), t.size(), p.data(), p.size(), flags, dir, &s2, &e2);
    ASSERT_EQ(got, want) << round << " [" << t << "] [" << p << "] " << flags << " " << dir;
    if (want) {
      ASSERT_EQ(s2 - t.data(), s1 - t.data()) << round;
      ASSERT_EQ(e2 - t.data(), e1 - t.data()) << round;
    }
  }
  // Long texts with width folding, where the prefix is looked for in front
  // parts of the window first.
  const std::vector<std::string> wide = {"a", "\x83\x4B", "\x83\x4A\x81\x4A", "\xB6\xDE", "\xB6", "\xDE", "\x81", "1", " ", "b"};
  for (int round = 0; round < 400; ++round) {
    const std::string t = make(wide, 40 + rng() % 400);
    const std::string p = make({"\xB6\xDE", "\x83\x4B", "a", "\x81", "b"}, 1 + rng() % 2) + make({".", "\\:z", "$", "b"}, 1);
    const unsigned flags = kFindPattern | kFindAmbiguous | (rng() % 2 ? unsigned(kFindWholeWord) : 0u);
    const char *s1, *e1, *s2, *e2;
    const int want = reference::reference_pattern(t.data(), t.size(), p.data(), p.size(), flags, 1, &s1, &e1, nullptr);
    const int got = FindPattern(t.data(), t.size(), p.data(), p.size(), flags, 1, &s2, &e2);
    ASSERT_EQ(got, want) << "long " << round;
    if (want) {
      ASSERT_EQ(s2 - t.data(), s1 - t.data()) << "long " << round;
      ASSERT_EQ(e2 - t.data(), e1 - t.data()) << "long " << round;
    }
  }
}

}  // namespace
