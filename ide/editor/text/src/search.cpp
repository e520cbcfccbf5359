// The editor's matchers: FindText (byte compare with whole word, ASCII case
// folding and ambiguous width folding) and FindPattern (ten tokens between
// literal parts). Candidates are character starts of code page 932 text; the
// scans are linear with a memchr jump to the next possible first byte.
#include "kzedtext/search.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "bytes.h"

namespace kzedtext {

namespace detail {
extern const unsigned char kVoicedFold[][5];
extern const unsigned kVoicedFoldCount;
extern const unsigned char kWidthFold[][5];
extern const unsigned kWidthFoldCount;
}  // namespace detail

namespace {

using detail::is_lead;
using detail::is_trail;

// True when t[n] is the second byte of a double-byte character. A run of
// lead-valued bytes before n starts on a character boundary (the byte before
// it is no lead), and every pair inside it is a valid character, so the
// parity of the run decides.
bool second_byte(const uint8_t* t, size_t n, size_t len) {
  if (n == 0 || n >= len || !is_trail(t[n])) return false;
  size_t k = 0;
  while (k < n && is_lead(t[n - 1 - k])) ++k;
  return (k & 1) != 0;
}

// Folding rows by double-byte code: (count << 16) | (half0 << 8) | half1.
const uint32_t* fold_table() {
  static const std::vector<uint32_t> table = [] {
    std::vector<uint32_t> t(65536, 0);
    auto add = [&t](const unsigned char (*rows)[5], unsigned n) {
      for (unsigned i = 0; i < n; ++i) {
        uint32_t& e = t[(rows[i][0] << 8) | rows[i][1]];
        if (e == 0) e = (uint32_t(rows[i][2]) << 16) | (uint32_t(rows[i][3]) << 8) | rows[i][4];
      }
    };
    add(detail::kVoicedFold, detail::kVoicedFoldCount);
    add(detail::kWidthFold, detail::kWidthFoldCount);
    return t;
  }();
  return table.data();
}

// The width maps of text and pattern agree at a candidate: a folded pair
// {2, 0} against two single bytes {1, 1} (or the other way round, or two
// folded pairs) is one unit; otherwise a second byte must meet a second byte.
bool maps_agree(const uint8_t* tm, const uint8_t* pm, size_t m) {
  for (size_t i = 0; i < m;) {
    const uint8_t a = tm[i], c = pm[i];
    if (i + 1 < m) {
      const uint8_t a2 = tm[i + 1], c2 = pm[i + 1];
      const bool tp = a == 2 && a2 == 0, ts = a == 1 && a2 == 1;
      const bool pp = c == 2 && c2 == 0, ps = c == 1 && c2 == 1;
      if ((tp && ps) || (ts && pp) || (tp && pp)) {
        i += 2;
        continue;
      }
    }
    if ((a == 0) != (c == 0)) return false;
    ++i;
  }
  return true;
}

void grow(std::vector<uint8_t>& v, size_t n) {
  if (v.size() < n) v.resize(n);
}

}  // namespace

bool IsCharBoundary(const char* text, size_t n) {
  return !second_byte(reinterpret_cast<const uint8_t*>(text), n, n + 1);
}

int BoundaryCompare(const char* text_start, const char* pos, const char* pattern, size_t n) {
  if (!IsCharBoundary(text_start, static_cast<size_t>(pos - text_start))) return 1;
  return std::memcmp(pos, pattern, n) == 0 ? 0 : 1;
}

void LowerAscii(uint8_t* t, size_t n) {
  for (size_t i = 0; i < n;) {
    if (is_lead(t[i]) && i + 1 < n && is_trail(t[i + 1])) {
      i += 2;
      continue;
    }
    if (t[i] >= 'A' && t[i] <= 'Z') t[i] = static_cast<uint8_t>(t[i] + 32);
    ++i;
  }
}

size_t FoldWidth(const uint8_t* in, size_t n, uint8_t* out, uint8_t* map) {
  const uint32_t* table = fold_table();
  size_t o = 0;
  for (size_t i = 0; i < n;) {
    if (is_lead(in[i]) && i + 1 < n && is_trail(in[i + 1])) {
      const uint32_t e = table[(in[i] << 8) | in[i + 1]];
      if (e == 0) {
        out[o] = in[i], out[o + 1] = in[i + 1];
        map[o] = 2, map[o + 1] = 0;
        o += 2;
      } else if ((e >> 16) == 1) {
        out[o] = static_cast<uint8_t>(e >> 8);
        map[o++] = 2;
      } else {
        out[o] = static_cast<uint8_t>(e >> 8), out[o + 1] = static_cast<uint8_t>(e);
        map[o] = 2, map[o + 1] = 0;
        o += 2;
      }
      i += 2;
    } else {
      out[o] = in[i];
      map[o++] = 1;
      ++i;
    }
  }
  return o;
}

const char* FindFirstToken(const char* text, size_t len, int* which, bool multibyte,
                           std::initializer_list<std::string_view> tokens) {
  size_t next_start = 0;  // the next character start
  for (size_t i = 0; i < len; ++i) {
    if (multibyte) {
      if (i < next_start) continue;
      next_start = i + CharLength(text, i, len);
    }
    int k = static_cast<int>(tokens.size()) - 1;
    for (auto it = std::rbegin(tokens); it != std::rend(tokens); ++it, --k) {
      if (!it->empty() && it->size() <= len - i && std::memcmp(text + i, it->data(), it->size()) == 0) {
        if (which) *which = k;
        return text + i;
      }
    }
  }
  return nullptr;
}

int FindText(const char* text, size_t text_len, const char* pattern, size_t pattern_len, unsigned flags,
             int direction, const char** start, const char** end, SearchBuffers* lent) {
  *start = *end = nullptr;
  if (flags & kFindPattern) return 0;
  if (std::memchr(text, 0, text_len) || std::memchr(pattern, 0, pattern_len)) return 0;
  const bool amb = (flags & kFindAmbiguous) != 0;
  const bool fold_case = amb || !(flags & kFindMatchCase);
  // Case folding without width folding compares the text lowered on the
  // fly, so a call costs the distance to its match, not the whole text:
  // the pattern search calls it once per candidate.
  const bool lower_on_the_fly = fold_case && !amb;
  SearchBuffers local;
  SearchBuffers& b = lent ? *lent : local;
  const uint8_t* T = reinterpret_cast<const uint8_t*>(text);
  const uint8_t* P = reinterpret_cast<const uint8_t*>(pattern);
  size_t n = text_len, m = pattern_len;
  const uint8_t* tm = nullptr;
  const uint8_t* pm = nullptr;
  if (amb) {
    grow(b.text, n + 1), grow(b.text_map, n + 1), grow(b.pattern, m + 1), grow(b.pattern_map, m + 1);
    n = FoldWidth(T, n, b.text.data(), b.text_map.data());
    m = FoldWidth(P, m, b.pattern.data(), b.pattern_map.data());
    tm = b.text_map.data(), pm = b.pattern_map.data();
    LowerAscii(b.text.data(), n);
    LowerAscii(b.pattern.data(), m);
    T = b.text.data(), P = b.pattern.data();
  } else if (fold_case) {
    grow(b.pattern, m + 1);
    if (m) std::memcpy(b.pattern.data(), P, m);
    LowerAscii(b.pattern.data(), m);
    P = b.pattern.data();
  }
  if (m > n) return 0;
  const bool whole = (flags & kFindWholeWord) != 0;
  // The text at character start p equals the (lowered) pattern.
  auto equal_at = [&](size_t p) {
    if (!lower_on_the_fly) return m == 0 || std::memcmp(T + p, P, m) == 0;
    for (size_t j = 0; j < m;) {
      const uint8_t c = T[p + j];
      if (is_lead(c) && p + j + 1 < n && is_trail(T[p + j + 1])) {
        if (c != P[j] || (j + 1 < m && T[p + j + 1] != P[j + 1])) return false;
        j += 2;
      } else {
        if ((c >= 'A' && c <= 'Z' ? c + 32 : c) != P[j]) return false;
        ++j;
      }
    }
    return true;
  };
  auto accept = [&](size_t p) {
    if (!equal_at(p)) return false;
    if (amb && !maps_agree(tm + p, pm, m)) return false;
    if (whole) {
      if (p > 0 && IsWordByte(T[p - 1]) && !second_byte(T, p - 1, n)) return false;
      if (p + m < n && IsWordByte(T[p + m])) return false;
    }
    return true;
  };
  auto found = [&](size_t p) {
    if (amb) {
      size_t s = 0, e = 0;
      for (size_t i = 0; i < p + m; ++i) (i < p ? s : e) += tm[i];
      *start = text + s;
      *end = text + s + e;
    } else {
      *start = text + p;
      *end = text + p + m;
    }
    return 1;
  };
  const size_t last = n - m;
  // A first pattern byte that is a lower-case letter also meets its upper
  // case in a text lowered on the fly.
  const uint8_t first = m ? P[0] : 0;
  const bool either_case = lower_on_the_fly && first >= 'a' && first <= 'z';
  auto next_hit = [&](size_t p) -> size_t {  // first candidate byte in [p, last]
    if (!either_case) {
      const void* hit = std::memchr(T + p, first, last - p + 1);
      return hit ? static_cast<size_t>(static_cast<const uint8_t*>(hit) - T) : std::string_view::npos;
    }
    for (; p <= last; ++p)
      if ((T[p] | 0x20) == first) return p;
    return std::string_view::npos;
  };
  auto prev_hit = [&](size_t p) -> size_t {  // last candidate byte in [0, p]
    if (!either_case) {
      const void* hit = memrchr(T, first, p + 1);
      return hit ? static_cast<size_t>(static_cast<const uint8_t*>(hit) - T) : std::string_view::npos;
    }
    for (size_t q = p + 1; q-- > 0;)
      if ((T[q] | 0x20) == first) return q;
    return std::string_view::npos;
  };
  if (direction == 1) {
    if (m == 0) return accept(0) ? found(0) : 0;
    // A first byte that is no valid trail byte is always a character start.
    const bool any_hit_starts = !is_trail(P[0]);
    size_t p = 0;  // a character start
    while (p <= last) {
      const size_t h = next_hit(p);
      if (h == std::string_view::npos) break;
      if (any_hit_starts) {
        p = h;
      } else {
        while (p < h) p += CharLength(reinterpret_cast<const char*>(T), p, n);
      }
      if (p == h) {
        if (accept(h)) return found(h);
        p += CharLength(reinterpret_cast<const char*>(T), p, n);
      }
    }
    return 0;
  }
  for (size_t p = last + 1; p-- > 0;) {
    if (m) {
      p = prev_hit(p);
      if (p == std::string_view::npos) break;
    }
    if (!second_byte(T, p, n) && accept(p)) return found(p);
  }
  return 0;
}

namespace {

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

bool is_digit(uint8_t b) { return b >= '0' && b <= '9'; }
bool is_alpha(uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

// The last run a run token measured ([start, end) of blanks, digits or a
// number): a later candidate inside the same run reuses its end, so a long
// run costs its length once, not once per candidate.
struct RunCache {
  int which = -1;
  size_t start = 0, end = 0;
  bool has(int w, size_t pos) const { return which == w && pos >= start && pos < end; }
  long keep(int w, size_t s, size_t e) {
    which = w, start = s, end = e;
    return static_cast<long>(e - s);
  }
};

// Bytes the token consumes at text[pos], or -1 when it does not match.
long match_token(const Token& tok, const char* pat, const char* text, size_t n, size_t pos, RunCache& run) {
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
      return (is_alpha(t) || is_digit(t)) ? 1 : -1;
    case kAlpha:
      return is_alpha(t) ? 1 : -1;
    case kBlank: {
      if (t != ' ' && t != '\t') return -1;
      if (run.has(kBlank, pos)) return static_cast<long>(run.end - pos);
      size_t i = pos;
      while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
      return run.keep(kBlank, pos, i);
    }
    case kNumber: {
      // Inside a run every digit ends at the same place: a point after a
      // digit is taken, a second point is not.
      if (!is_digit(t)) return -1;
      if (run.has(kNumber, pos)) return static_cast<long>(run.end - pos);
      size_t i = pos + 1;
      while (i < n && (is_digit(static_cast<uint8_t>(text[i])) || (text[i] == '.' && text[i - 1] != '.'))) ++i;
      return run.keep(kNumber, pos, i);
    }
    case kDigits: {
      if (!is_digit(t)) return -1;
      if (run.has(kDigits, pos)) return static_cast<long>(run.end - pos);
      size_t i = pos + 1;
      while (i < n && is_digit(static_cast<uint8_t>(text[i]))) ++i;
      return run.keep(kDigits, pos, i);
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

}  // namespace

int FindPattern(const char* text, size_t text_len, const char* pattern, size_t pattern_len, unsigned flags,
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
  const size_t prefix_len = first.pos;
  // The pattern read once: each token with the literal segment after it.
  struct Step {
    Token tok;
    size_t seg_pos = 0, seg_len = 0;
    bool last = false;
  };
  std::vector<Step> steps;
  for (Token t = first;;) {
    // A pattern that can never match fails at once: a set without a
    // single-byte character, or "^" anywhere but at the very start.
    if (t.which == kCaret && t.pos != 0) return 0;
    if (t.which == kSet) {
      bool any = false;
      for (size_t i = t.pos + 1; i + 1 < t.pos + t.len; i += CharLength(pattern, i, t.pos + t.len - 1))
        any = any || CharLength(pattern, i, t.pos + t.len - 1) == 1;
      if (!any) return 0;
    }
    Token next;
    const size_t pp = t.pos + t.len;
    const bool more = next_token(pattern, pattern_len, pp, next);
    steps.push_back(Step{t, pp, (more ? next.pos : pattern_len) - pp, !more});
    if (!more) break;
    t = next;
  }
  // Without width folding a segment is compared in place: exact, or with
  // its single-byte letters lowered (the segments lowered once here).
  const bool fold = !(flags & kFindMatchCase);
  std::string lowered;
  if (!amb && fold) {
    lowered.assign(pattern, pattern_len);
    for (const Step& st : steps)
      LowerAscii(reinterpret_cast<uint8_t*>(lowered.data()) + st.seg_pos, st.seg_len);
  }
  auto segment_here = [&](size_t pos, const Step& st) {
    const uint8_t* T = reinterpret_cast<const uint8_t*>(text) + pos;
    if (!fold) return std::memcmp(T, pattern + st.seg_pos, st.seg_len) == 0;
    const uint8_t* P = reinterpret_cast<const uint8_t*>(lowered.data()) + st.seg_pos;
    const size_t m = st.seg_len;
    for (size_t j = 0; j < m;) {
      const uint8_t c = T[j];
      if (is_lead(c) && j + 1 < m && is_trail(T[j + 1])) {
        if (c != P[j] || T[j + 1] != P[j + 1]) return false;
        j += 2;
      } else {
        if ((c >= 'A' && c <= 'Z' ? c + 32 : c) != P[j]) return false;
        ++j;
      }
    }
    return true;
  };
  RunCache run;

  // Matches the tokens and segments after a prefix ending at pos; sets
  // at_end when an attempt needed bytes past the text end.
  auto match_rest = [&](size_t pos, size_t& match_end, bool& at_end) {
    for (const Step& st : steps) {
      const long used = match_token(st.tok, pattern, text, n, pos, run);
      if (used < 0) {
        at_end = pos >= n;
        return false;
      }
      pos += static_cast<size_t>(used);
      if (pos == n && st.seg_pos == pattern_len) {
        match_end = pos;
        return true;
      }
      if (st.seg_len) {
        const size_t room = n - pos;
        const size_t window = std::min(room, amb ? 2 * st.seg_len : st.seg_len);
        if (!amb) {
          if (window < st.seg_len || !segment_here(pos, st)) {
            at_end = window < st.seg_len;
            return false;
          }
          pos += st.seg_len;
        } else {
          const char *s, *e;
          if (window < 1 ||
              !FindText(text + pos, window, pattern + st.seg_pos, st.seg_len, literal, 1, &s, &e, &bufs) ||
              s != text + pos) {
            at_end = window < st.seg_len;
            return false;
          }
          pos = static_cast<size_t>(e - text);
        }
      }
      if (st.last) {
        if (whole && pos < n && IsWordByte(static_cast<uint8_t>(text[pos]))) return false;
        match_end = pos;
        return true;
      }
    }
    return false;
  };

  // "^" first: only the text start can match.
  const bool anchored = first.which == kCaret;
  size_t ws = 0, we = n;  // window of the prefix search
  for (;;) {
    size_t cand, cand_end;
    if (prefix_len == 0) {
      // An empty prefix is found at the window's end at once (forward: its
      // start, backward: its end).
      cand = cand_end = direction == 1 ? ws : anchored ? 0 : we;
      if (anchored && direction == 1 && ws > 0) return 0;
    } else {
      const char *cs = nullptr, *ce = nullptr;
      bool hit = false;
      if (amb && direction == 1) {
        // Width folding copies the searched window on every call: forward,
        // a front part of the window that doubles is searched first, so a
        // call costs the distance to its match. The part differs from the
        // window only in its last character (a pair it cuts), so a match
        // ending two bytes before its end is the window's first match.
        for (size_t part = 64 + 4 * prefix_len; !hit && ws + part < we; part *= 2)
          hit = FindText(text + ws, part, pattern, prefix_len, literal, 1, &cs, &ce, &bufs) &&
                static_cast<size_t>(ce - text) + 2 <= ws + part;
      }
      if (!hit && !FindText(text + ws, we - ws, pattern, prefix_len, literal, direction, &cs, &ce, &bufs)) return 0;
      cand = static_cast<size_t>(cs - text), cand_end = static_cast<size_t>(ce - text);
    }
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

}  // namespace kzedtext
