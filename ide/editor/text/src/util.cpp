// Small services of the editor: comment scanner, character rules, geometry
// as data, fonts, versions and the byte history stacks' walk and copy.
#include "kzedtext/util.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "bytes.h"
#include "kzedtext/search.h"
#include "kzsys/version.h"

namespace kzedtext {

namespace {

// The next "/*" or "//" from i: its offset (npos when none) and whether it
// is a line comment. '/' is never a trail byte, so every hit is a character
// start.
size_t next_opener(const char* s, size_t len, size_t i, bool* line_comment) {
  while (i + 1 < len) {
    // The search stops one byte short of the end, so a hit has a byte after it and s[h + 1] stays
    // in range. A '/' as the last byte opens nothing.
    const void* hit = std::memchr(s + i, '/', len - i - 1);
    if (!hit) return std::string_view::npos;
    const size_t h = static_cast<size_t>(static_cast<const char*>(hit) - s);
    if (s[h + 1] == '*' || s[h + 1] == '/') {
      *line_comment = s[h + 1] == '/';
      return h;
    }
    i = h + 1;
  }
  return std::string_view::npos;
}

size_t next_closer(const char* s, size_t len, size_t i) {
  while (i + 1 < len) {
    const void* hit = std::memchr(s + i, '*', len - i - 1);
    if (!hit) return std::string_view::npos;
    const size_t h = static_cast<size_t>(static_cast<const char*>(hit) - s);
    if (s[h + 1] == '/') return h;
    i = h + 1;
  }
  return std::string_view::npos;
}

using detail::get32;
using detail::is_lead;
using detail::is_trail;

}  // namespace

// Switches between two states, inside a block comment and outside, until the line runs out. The
// ranges come out ascending and disjoint. The result is true only when the line ends inside a
// block comment, which is the value to pass as inside for the next line.
bool ScanComments(const char* line, size_t len, bool inside, std::vector<CommentRange>& out, char line_char) {
  out.clear();
  size_t i = 0;
  CommentRange open;
  if (inside) open = CommentRange{0, 0, kCommentFromEarlier};
  for (;;) {
    if (inside) {
      const size_t c = next_closer(line, len, i);
      if (c == std::string_view::npos) {
        open.end = static_cast<uint32_t>(len);
        open.flags |= kCommentContinues;
        out.push_back(open);
        return true;
      }
      open.end = static_cast<uint32_t>(c + 2);
      out.push_back(open);
      i = c + 2;
      inside = false;
    } else {
      bool line_comment = false;
      size_t o = next_opener(line, len, i, &line_comment);
      // The line-comment character (never a trail byte: it is below 0x40)
      // when it comes first.
      if (line_char) {
        // A zero line_char turns this off. npos is the largest size_t, so the comparison below
        // also works when either search found nothing.
        const void* hit = i < len ? std::memchr(line + i, line_char, len - i) : nullptr;
        const size_t h = hit ? static_cast<size_t>(static_cast<const char*>(hit) - line) : std::string_view::npos;
        if (h < o) o = h, line_comment = true;
      }
      if (o == std::string_view::npos) return false;
      if (line_comment) {
        out.push_back(CommentRange{static_cast<uint32_t>(o), static_cast<uint32_t>(len), kCommentLine});
        return false;
      }
      open = CommentRange{static_cast<uint32_t>(o), 0, 0};
      i = o + 2;
      inside = true;
    }
  }
}

// Needs the ranges in ascending order, as ScanComments makes them, because the loop stops at the
// first one starting past offset. An offset equal to a range's end is outside it.
bool InCommentRange(const std::vector<CommentRange>& ranges, uint32_t offset) {
  for (const CommentRange& r : ranges) {
    if (r.start > offset) break;
    if (offset < r.end) return true;
  }
  return false;
}

// Returns 0 and moves *pos past one legal character, or returns 1 and leaves *pos on the illegal
// one. *pos must be below end, as the first byte is read unchecked.
int LegalCharStep(const char** pos, const char* end) {
  const auto b = static_cast<uint8_t>(**pos);
  if (b >= 0x01 && b <= 0x1F) {
    ++*pos;
    return 0;
  }
  if (is_lead(b)) {
    if (*pos + 1 < end && is_trail(static_cast<uint8_t>((*pos)[1]))) {
      *pos += 2;
      return 0;
    }
    return 1;
  }
  if (b == 0 || b == 0x80 || b == 0xA0 || b >= 0xFD) return 1;
  ++*pos;
  return 0;
}

// False means the file could not be opened or a read failed; after a failed read, out may hold the
// part that was read.
bool ReadFileForEditing(const std::string& path, std::string& out) {
  out.clear();
  std::FILE* fp = std::fopen(path.c_str(), "rb");
  if (!fp) return false;
  struct stat st;
  // The size is only a hint: the loop further down reads whatever is left, so pipes, files
  // reporting size 0 and files that grow meanwhile are read to their end.
  if (fstat(fileno(fp), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    const size_t n = static_cast<size_t>(st.st_size);
    out.reserve(n + n / 16 + 64);
    out.resize(n);
    // Trims the string when fewer bytes arrived than the size promised.
    out.resize(std::fread(out.data(), 1, n, fp));
  }
  char buf[65536];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, fp)) > 0) out.append(buf, got);
  // fread returns 0 both at the end and on an error; only ferror tells them apart, and it must be
  // asked before the close.
  const bool ok = !std::ferror(fp);
  std::fclose(fp);
  return ok;
}

// p moves by whole characters, so it never rests on a trail byte. The fast path keeps this, as
// eight bytes below 0x80 hold no lead.
size_t FindIllegalChar(std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    // Eight bytes below 0x80 and none of them NUL are legal at once.
    if (end - p >= 8) {
      uint64_t v;
      std::memcpy(&v, p, 8);
      const uint64_t high = v & 0x8080808080808080ull;
      // Subtracting 1 from a zero byte sets its top bit, and ~v masks out bytes that had it
      // already. The result is nonzero exactly when v holds a zero byte.
      const uint64_t zero = (v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull;
      if ((high | zero) == 0) {
        p += 8;
        continue;
      }
    }
    const auto b = static_cast<uint8_t>(*p);
    if (b >= 0x20 && b < 0x80) {
      ++p;
      continue;
    }
    if (LegalCharStep(&p, end)) return static_cast<size_t>(p - text.data());
  }
  return std::string_view::npos;
}

size_t LeadingBlanks(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  return i;
}

void SlashToBackslash(std::string& path) {
  for (size_t i = 0; i < path.size(); i += CharLength(path.data(), i, path.size()))
    if (path[i] == '/') path[i] = '\\';
}

// Compares whole characters, so a set holding a backslash (0x5C) does not match the trail byte of
// the pair 0x83 0x5C. An empty set gives npos.
size_t FirstOfSet(std::string_view text, std::string_view set) {
  for (size_t i = 0; i < text.size();) {
    const size_t cl = CharLength(text.data(), i, text.size());
    for (size_t j = 0; j < set.size();) {
      const size_t sl = CharLength(set.data(), j, set.size());
      if (sl == cl && text.compare(i, cl, set.substr(j, sl)) == 0) return i;
      j += sl;
    }
    i += cl;
  }
  return std::string_view::npos;
}

// Returns false and leaves out untouched when there is nothing to convert. The count gives the
// exact final size: "a\nb\r\n" has one bare line feed, so 5 bytes become 6.
bool ConvertBareLineFeeds(std::string_view text, std::string& out) {
  size_t bare = 0;
  for (size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1))
    if (i == 0 || text[i - 1] != '\r') ++bare;
  if (bare == 0) return false;
  std::string r;
  r.reserve(text.size() + bare);
  size_t from = 0;
  for (size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1)) {
    if (i > 0 && text[i - 1] == '\r') continue;
    r.append(text.data() + from, i - from);
    r += "\r\n";
    from = i + 1;
  }
  r.append(text.data() + from, text.size() - from);
  // out is written only after the last read of text, so text may be a view of out itself.
  out = std::move(r);
  return true;
}

// Cuts [a0, a1) at the selection's ends into adjoining segments that cover it in order: 0 to 10
// with selection 3 to 5 gives 0-3, 3-5 (selected) and 5-10. A reversed range gives no segments.
std::vector<SelectionSegment> SplitSelection(int64_t a0, int64_t a1, int64_t s0, int64_t s1) {
  std::vector<SelectionSegment> out;
  if (a1 < a0 || s1 < s0) return out;
  // An empty selection, or one that only touches an end, leaves a single unselected segment.
  if (s0 == s1 || s1 <= a0 || s0 >= a1) {
    out.push_back({a0, a1, false});
    return out;
  }
  if (s0 <= a0 && s1 >= a1) {
    out.push_back({a0, a1, true});
    return out;
  }
  if (s0 > a0) out.push_back({a0, s0, false});
  out.push_back({std::max(a0, s0), std::min(a1, s1), true});
  if (s1 < a1) out.push_back({s1, a1, false});
  return out;
}

// Returns a bit for each side cut: 1 top, 2 bottom, 4 left, 8 right. When nothing is left, r is
// zeroed and the result is 15.
int ClipRect(Rect& r, const Rect& c) {
  int moved = 0;
  if (r.top < c.top) r.top = c.top, moved |= 1;
  if (r.bottom > c.bottom) r.bottom = c.bottom, moved |= 2;
  if (r.left < c.left) r.left = c.left, moved |= 4;
  if (r.right > c.right) r.right = c.right, moved |= 8;
  if (r.bottom <= r.top || r.right <= r.left) {
    r = Rect{};
    return 15;
  }
  return moved;
}

// The sides reported are those not cut: a cut on the left alone gives 4, so sides is 11. 15 also
// arises when all four sides are cut, and then no side of the frame is left either. The outputs
// are set only on success.
bool ClippedFrame(const Rect& r, const Rect& clip, Rect* r_out, int* sides) {
  Rect c = r;
  const int moved = ClipRect(c, clip);
  if (moved == 15) return false;
  if (r_out) *r_out = c;
  if (sides) *sides = 15 & ~moved;
  return true;
}

// A shaft down the middle and two strokes from its foot up to half height. With h 16, w 8 at 0,0
// the foot is (4, 15) and the strokes end at (1, 8) and (7, 8).
std::vector<Line> ReturnMark(int32_t h, int32_t w, int32_t x, int32_t y) {
  const int32_t mx = x + w / 2, bottom = y + h - 1;
  return {{mx, y, mx, bottom}, {mx, bottom, x + 1, y + h / 2}, {mx, bottom, x + w - 1, y + h / 2}};
}

// The mask keeps the low ten bits of the id: 0x0411 becomes 17 and gives 128, while 0x0404 becomes
// 4 and, being neither listed id, gives 136.
uint8_t CharsetOfLanguage(uint16_t id) {
  switch (id & 0x3FF) {
    case 4:
      return (id == 0x0804 || id == 0x1004) ? 134 : 136;
    case 17:
      return 128;
    case 18:
      return 129;
    default:
      return 0;
  }
}

FontRecord MakeFontRecord(int32_t dpi_y, const char* face, int32_t points, uint16_t language_id) {
  FontRecord f;
  f.face = face ? face : "FixedSys";
  if (points == 0) points = 14;
  // MulDiv rounds half away from zero.
  const int64_t num = int64_t(points) * dpi_y;
  // Division truncates toward zero, so half the divisor is added with the sign of num. 14 points
  // at 96 dpi: 1344 + 36 = 1380, over 72 is 19, height -19.
  const int64_t q = (num >= 0 ? num + 36 : num - 36) / 72;
  f.height = static_cast<int32_t>(-q);
  f.charset = CharsetOfLanguage(language_id);
  f.out_precision = 1;
  f.pitch_and_family = 0x31;
  return f;
}

// Nine tenths of the characters of width w that fit in 32767: w 32 gives 1023, so 920. From 1025
// characters up (w 31 gives 1057), or for w not positive, the result is -1, unlimited.
int32_t MaxLineLength(int32_t w, bool* unlimited) {
  if (w > 0) {
    const int32_t n = 32767 / w;
    if (n < 1025) {
      if (unlimited) *unlimited = false;
      return n * 9 / 10;
    }
  }
  if (unlimited) *unlimited = true;
  return -1;
}

// Each run of other characters becomes one space, also at either end: "1, 2.0" gives "1 2 0", but
// "1.0." keeps a trailing space and so differs from "1.0".
std::string NormaliseVersion(std::string_view v) {
  std::string out;
  bool gap = false;
  for (char ch : v) {
    const auto b = static_cast<uint8_t>(ch);
    if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) {
      if (gap) out += ' ';
      gap = false;
      out += ch;
    } else {
      gap = true;
    }
  }
  if (gap) out += ' ';
  return out;
}

bool VersionsEqual(std::string_view a, std::string_view b) { return NormaliseVersion(a) == NormaliseVersion(b); }

namespace {

// Takes the first language with a non-empty FileVersion; a zero language ends the list. Language
// 0x0411 asks for the block 041104b0.
bool file_version_of(const kzsys::VersionInfo& info, std::string* text) {
  if (!info.present) return false;
  char key[64];
  for (uint16_t lang : info.languages) {
    if (lang == 0) break;
    std::snprintf(key, sizeof key, "\\StringFileInfo\\%04x04b0\\FileVersion", lang);
    std::string v = info.query(key);
    if (!v.empty()) {
      *text = std::move(v);
      return true;
    }
  }
  return false;
}

}  // namespace

bool ModuleFileVersion(const std::string& module_path, std::string* text) {
  kzsys::VersionInfo info;
  return kzsys::read_version_info(module_path, info) && file_version_of(info, text);
}

// Returns 1 only when both versions were read and are equal; 0 covers a difference and every
// failure. text is filled before the own version is read, so it can be valid even with a result of
// 0.
int CompareModuleVersion(const std::string& other_path, char* text, size_t size, int32_t* needed,
                         const void* own_address) {
  if (needed) *needed = -1;
  std::string other, own;
  if (!ModuleFileVersion(other_path, &other)) return 0;
  if (text && size) {
    const size_t n = std::min(other.size(), size - 1);
    std::memcpy(text, other.data(), n);
    text[n] = 0;
    if (n < other.size() && needed) *needed = static_cast<int32_t>(other.size() + 1);
  }
  kzsys::VersionInfo info;
  if (!kzsys::read_own_version_info(own_address, info) || !file_version_of(info, &own)) return 0;
  return VersionsEqual(other, own) ? 1 : 0;
}

// Each record starts with its whole length, the length field included, and a zero length ends the
// stack. Records 12, 20 and 8 with limit 32 give 32, with *last at 12; an all-ones limit means
// none.
uint32_t HistoryWalk(const uint8_t* stack, uint32_t limit, size_t* last) {
  uint32_t sum = 0;
  if (last) *last = std::string_view::npos;
  for (size_t off = 0;;) {
    const uint32_t len = get32(stack + off);
    if (len == 0) break;
    if (limit != 0xFFFFFFFFu && uint64_t(sum) + len > limit) break;
    if (last) *last = off;
    sum += len;
    off += len;
  }
  return sum;
}

uint32_t HistoryCopy(const uint8_t* stack, uint8_t* dest, uint32_t capacity, bool* dropped) {
  // Four bytes are kept for the closing zero length, which is written in any case, so dest needs
  // at least 4 bytes even for a smaller capacity.
  const uint32_t room = std::max<uint32_t>(capacity, 4) - 4;
  uint32_t total = HistoryWalk(stack, 0xFFFFFFFFu, nullptr);
  size_t off = 0;
  bool drop = false;
  // Drops whole records from the front until the rest fits: 12, 20 and 8 with capacity 32 have
  // room for 28, so the 12 goes and 28 bytes are copied.
  while (total > room) {
    const uint32_t len = get32(stack + off);
    off += len;
    total -= len;
    drop = true;
  }
  std::memcpy(dest, stack + off, total);
  std::memset(dest + total, 0, 4);
  if (dropped) *dropped = drop;
  return total;
}

}  // namespace kzedtext
