// Text objects and the shared character routines.
#include "kzasm/text.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "kzasm/runtime.h"

namespace kzasm {

namespace {

// Replaces the buffer by one of new_capacity usable bytes, keeping the old
// content; new bytes are zero.
void grow_to(TextObject& t, uint32_t new_capacity) {
  // One byte more than the capacity is allocated, so a text of exactly new_capacity bytes still
  // has room for its terminator.
  char* fresh = static_cast<char*>(MEMalloc_zero(static_cast<size_t>(new_capacity) + 1));
  if (t.data) {
    std::memcpy(fresh, t.data, std::min(t.capacity, new_capacity) + size_t{1});
    MEMfree(t.data);
  }
  // When the buffer shrinks, the copy can leave a content byte in this last place.
  fresh[new_capacity] = '\0';
  t.data = fresh;
  t.capacity = new_capacity;
}

// Grows so that `needed` bytes (and the terminator) fit, by the missing
// amount but at least 256 bytes.
void grow_for(TextObject& t, uint64_t needed) {
  // A need equal to the capacity grows too: at capacity 256, needed 256 gives 512, while needed
  // 1000 gives 1000.
  if (t.data && needed < t.capacity) return;
  const uint64_t missing = needed >= t.capacity ? needed - t.capacity : 0;
  grow_to(t, static_cast<uint32_t>(t.capacity + std::max<uint64_t>(missing, 256)));
}

void recompute_length(TextObject& t) { t.length = t.data ? static_cast<uint32_t>(std::strlen(t.data)) : 0; }

// Offset of a position pointer, or -1 when it lies outside the buffer.
int64_t offset_of(const TextObject& t, const char* position) {
  // The position just past the last usable byte, where the terminator may stand, still counts as
  // inside.
  if (!t.data || !position || position < t.data || position > t.data + t.capacity) return -1;
  return position - t.data;
}

// Whether the text's last character is c standing as a character of its
// own (double-byte characters are stepped over whole).
bool ends_with_single(const char* s, size_t n, char c) {
  // The scan has to start at the front, because a second byte can equal c: in 0x83 0x5C the 0x5C
  // is half of a pair and no backslash.
  size_t i = 0;
  bool last_single = false;
  char last = 0;
  while (i < n) {
    const auto b = static_cast<uint8_t>(s[i]);
    if (i + 1 < n && AMis_dbcs_pair(b, static_cast<uint8_t>(s[i + 1]))) {
      i += 2;
      last_single = false;
    } else {
      last = s[i++];
      last_single = true;
    }
  }
  return last_single && last == c;
}

}  // namespace

// The previous data pointer is overwritten without being freed, so an object that holds a buffer
// must give it up first, as TXTset does.
void TXTinit(TextObject& t, uint32_t capacity) {
  t.data = static_cast<char*>(MEMalloc_zero(static_cast<size_t>(capacity) + 1));
  t.capacity = capacity;
  t.length = 0;
}

void TXTfree(TextObject& t) {
  MEMfree(t.data);
  t = TextObject{};
}

const char* TXTstr(const TextObject& t) { return t.data ? t.data : ""; }

char* TXTset(TextObject& t, uint32_t offset, const char* s) {
  // A null s writes nothing and only yields the position of the offset, held within the capacity.
  if (!s) return t.data ? t.data + std::min(offset, t.capacity) : nullptr;
  const size_t len = std::strlen(s);
  if (!t.data) {
    // Rounds up to a multiple of 256 above the end of the text: offset 10 with 300 characters
    // gives 512, and an end of exactly 256 also gives 512.
    const uint32_t cap = static_cast<uint32_t>((offset + len) / 256 + 1) * 256;
    TXTinit(t, cap);
    // The bytes before the offset are blanks, so that the text runs on to it.
    std::memset(t.data, ' ', offset);
    std::memcpy(t.data + offset, s, len + 1);
    recompute_length(t);
    return t.data + offset + len;
  }
  if (offset == 0) {
    // The whole text is replaced, so the old content need not be carried over to the larger
    // buffer.
    if (t.capacity < len) {
      const uint32_t cap =
          t.capacity + static_cast<uint32_t>(((len - t.capacity) / 256 + 1) * 256);
      MEMfree(t.data);
      t.data = nullptr;
      TXTinit(t, cap);
    }
    std::memcpy(t.data, s, len + 1);
    t.length = static_cast<uint32_t>(len);
    return t.data + len;
  }
  if (offset > t.capacity) return nullptr;
  if (uint64_t{offset} + len >= t.capacity) grow_for(t, uint64_t{offset} + len);
  // The terminator is copied as well, which cuts off any old text after the inserted part.
  std::memcpy(t.data + offset, s, len + 1);
  recompute_length(t);
  return t.data + offset + len;
}

// Growth can move the buffer, so callers must go on with the returned pointer and drop older ones.
char* TXTcat_at(TextObject& t, char* position, const char* s) {
  const int64_t off = offset_of(t, position);
  if (off < 0 || !s) return position;
  return TXTset(t, static_cast<uint32_t>(off), s);
}

char* TXTputc(TextObject& t, char* position, char c) { return TXTput_n(t, position, &c, 1); }

char* TXTput2(TextObject& t, char* position, char first, char second) {
  const char two[2] = {first, second};
  return TXTput_n(t, position, two, 2);
}

char* TXTput_n(TextObject& t, char* position, const char* bytes, uint32_t n) {
  const int64_t off = offset_of(t, position);
  if (off < 0) {
    // Picks up a length changed by writing to the buffer directly, even though nothing is stored
    // here.
    recompute_length(t);
    return position;
  }
  if (!bytes || n == 0) return position;
  const uint64_t end = static_cast<uint64_t>(off) + n;
  // An end equal to the capacity fits, since the terminator goes into the extra byte.
  if (end > t.capacity) grow_for(t, end);
  std::memcpy(t.data + off, bytes, n);
  t.data[end] = '\0';
  recompute_length(t);
  return t.data + end;
}

uint32_t TXTput_bytes(TextObject& t, uint32_t offset, const char* bytes, uint32_t n) {
  if (offset > t.capacity || (!bytes && n)) return 0;
  const uint64_t end = uint64_t{offset} + n;
  if (!t.data || end >= t.capacity) grow_for(t, end);
  if (n) std::memcpy(t.data + offset, bytes, n);
  // The length follows the highest byte written and counts NULs, unlike the strlen-based routines,
  // which would cut it at the first NUL.
  if (end > t.length) t.length = static_cast<uint32_t>(end);
  return n;
}

void TXTfill(TextObject& t, uint32_t offset, char c, uint32_t n) {
  const uint64_t end = uint64_t{offset} + n;
  // Keeps at least the present capacity, so filling near the front never shrinks the buffer.
  if (!t.data || end > t.capacity)
    grow_to(t, static_cast<uint32_t>(std::max<uint64_t>({end, 256, t.capacity})));
  std::memset(t.data + offset, c, n);
}

void TXTadd_backslash(TextObject& t) {
  if (TXTends_backslash(t)) return;
  // The separator must land on the terminator, so a stale length is refreshed first.
  recompute_length(t);
  TXTset(t, t.length, std::string(1, kPathSeparator).c_str());
}

int TXTends_backslash(const TextObject& t) {
  if (!t.data) return 0;
  return ends_with_single(t.data, std::strlen(t.data), kPathSeparator) ? 1 : 0;
}

void TXTexpand_tabs(TextObject& t, uint32_t width) {
  if (!t.data || width == 0) return;
  std::string out;
  for (const char* p = t.data; *p; ++p) {
    if (*p == '\t') {
      // Pads to the next multiple of width: with width 8, three characters get 5 blanks and eight
      // get 8.
      out.append(width - out.size() % width, ' ');
    } else {
      out += *p;
    }
  }
  TXTset(t, 0, out.c_str());
}

// The position is just past the number, so a byte must precede it: at the comma in "1Fh," the
// result is 16, and 0 means no radix letter or a name character following.
int AMradix(const char* position) {
  const auto c = static_cast<unsigned char>(*position);
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')
    return 0;
  switch (position[-1]) {
    case 'B': case 'b': return 2;
    case 'D': case 'd': return 10;
    case 'H': case 'h': return 16;
    case 'Q': case 'q': return 8;
    default: return 0;
  }
}

int AMhexdigit(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  // 16 lies above every digit value, so callers can test for less than 16.
  return 16;
}

int AMline_continues(const char* line) {
  if (!line) return 0;
  size_t n = std::strlen(line);
  while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) --n;
  if (n == 0 || line[n - 1] != '\\' || !ends_with_single(line, n, '\\')) return 0;
  // A backslash right before it (as a character of its own) escapes it.
  return ends_with_single(line, n - 1, '\\') ? 0 : 1;
}

bool AMis_dbcs_pair(uint8_t first, uint8_t second) {
  // Lead bytes 0xA0 to 0xDF stand alone here: 0xB1 0xB2 is two characters, though
  // AMis_help_dbcs_pair takes it as one pair.
  if (first < 0x80 || (first >= 0xA0 && first <= 0xDF)) return false;
  return AMis_help_dbcs_pair(first, second);
}

bool AMis_help_dbcs_pair(uint8_t first, uint8_t second) {
  if (first < 0x80) return false;
  const bool sjis = ((first >= 0x81 && first <= 0x9F) || (first >= 0xE0 && first <= 0xFC)) &&
                    second >= 0x40 && second <= 0xFC;
  const bool euc = first >= 0xA1 && first <= 0xF4 && second >= 0xA0;
  return sjis || euc;
}

}  // namespace kzasm
