// UTF-8 characters in the editor's code page 932 text, through exact forms
// and the process's table of user-defined codes.
#include "kzedtext/wide.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include "bytes.h"
#include "kzsys/text.h"

namespace kzedtext {

namespace {

using detail::is_lead;
using detail::is_trail;

// User-defined codes: leads 0xF0-0xF9, trails 0x40-0x7E and 0x80-0xFC.
constexpr int kTrails = 188;
// 63 trails up to 0x7E and 125 from 0x80 make 188 for each lead, so 1880 codes in all.
constexpr int kCodes = 10 * kTrails;

// Trail 0x7F is skipped: index 62 is 0xF07E, 63 is 0xF080, and the last, 1879, is 0xF9FC.
uint16_t code_of_index(int i) {
  const int lead = 0xF0 + i / kTrails, t = i % kTrails;
  return static_cast<uint16_t>(lead << 8 | (t < 63 ? 0x40 + t : 0x80 + (t - 63)));
}
// The inverse of code_of_index; -1 for a code outside the user-defined area, single bytes
// included, as their lead is 0.
int index_of_code(uint16_t code) {
  const int lead = code >> 8, trail = code & 0xFF;
  if (lead < 0xF0 || lead > 0xF9) return -1;
  int t;
  if (trail >= 0x40 && trail <= 0x7E) t = trail - 0x40;
  else if (trail >= 0x80 && trail <= 0xFC) t = 63 + trail - 0x80;
  else return -1;
  return (lead - 0xF0) * kTrails + t;
}

void put_utf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Above 0xFFFF a surrogate pair is made: 0x1F600 less 0x10000 is 0xF600, giving 0xD83D and 0xDE00.
std::u16string utf16_of(char32_t c) {
  if (c < 0x10000) return std::u16string(1, static_cast<char16_t>(c));
  c -= 0x10000;
  return {static_cast<char16_t>(0xD800 + (c >> 10)), static_cast<char16_t>(0xDC00 + (c & 0x3FF))};
}

// One character of strict UTF-8 at p (n bytes left): its length, 0 when
// invalid.
int next_utf8(const uint8_t* p, size_t n, char32_t* c) {
  const uint8_t b = p[0];
  if (b < 0x80) return *c = b, 1;
  int len;
  char32_t v, min;
  // 0xC0 and 0xC1 are left out because they could only start overlong forms.
  if (b >= 0xC2 && b <= 0xDF) len = 2, v = b & 0x1F, min = 0x80;
  else if (b >= 0xE0 && b <= 0xEF) len = 3, v = b & 0x0F, min = 0x800;
  else if (b >= 0xF0 && b <= 0xF4) len = 4, v = b & 0x07, min = 0x10000;
  else return 0;
  if (n < static_cast<size_t>(len)) return 0;
  for (int k = 1; k < len; ++k) {
    if ((p[k] & 0xC0) != 0x80) return 0;
    v = v << 6 | (p[k] & 0x3F);
  }
  // Refuses overlong forms (E0 80 80 decodes to 0, below 0x800), surrogates and values past the
  // Unicode range. *c is written only on success.
  if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  *c = v;
  return len;
}

// State shared by the whole process. The methods do not lock, so callers must hold lock around
// them. A code once given is never taken back, which lets text converted earlier still be read.
struct Table {
  std::mutex lock;
  std::unordered_map<char32_t, uint16_t> exact;  // 0: no exact form
  std::unordered_map<uint16_t, char32_t> back;   // a code page 932 code read
  // The character given to each user-defined code, 0 while it is free; given holds the same pairs
  // the other way round.
  std::vector<char32_t> by_index = std::vector<char32_t>(kCodes, 0);
  std::unordered_map<char32_t, uint16_t> given;
  // Codes are handed out from the top index down; -1 means all are used.
  int next = kCodes - 1;

  // The exact code page 932 code of c (a byte below 0x100, else a pair), 0
  // when there is none.
  uint16_t exact_code(char32_t c) {
    auto it = exact.find(c);
    if (it != exact.end()) return it->second;
    uint16_t code = 0;
    std::string s;
    const std::u16string u = utf16_of(c);
    if (kzsys::utf16_to_sjis(u, s) && (s.size() == 1 || s.size() == 2)) {
      std::u16string again;
      const uint16_t v = s.size() == 1 ? static_cast<uint8_t>(s[0])
                                       : static_cast<uint16_t>(static_cast<uint8_t>(s[0]) << 8 | static_cast<uint8_t>(s[1]));
      // Accepts a code only if it converts back to the same character, which rules out best-fit
      // substitutes. User-defined codes are refused, as they could clash with those handed out
      // here.
      if (index_of_code(v) < 0 && kzsys::sjis_to_utf16(s, again) && again == u) code = v;
    }
    exact.emplace(c, code);
    return code;
  }
  // Tries the exact form, then a code given before, then takes a new one, so a character keeps the
  // same code through the process. The first character without an exact form gets 0xF9FC. Returns
  // 0 when the codes run out.
  uint16_t code_for(char32_t c) {
    if (const uint16_t e = exact_code(c)) return e;
    auto it = given.find(c);
    if (it != given.end()) return it->second;
    if (next < 0) return 0;
    const int i = next--;
    by_index[static_cast<size_t>(i)] = c;
    const uint16_t code = code_of_index(i);
    given.emplace(c, code);
    return code;
  }
  char32_t char_of(uint16_t code) {
    const int i = index_of_code(code);
    // Looked up before the cache, so a code given after back recorded another reading still yields
    // its new character.
    if (i >= 0 && by_index[static_cast<size_t>(i)]) return by_index[static_cast<size_t>(i)];
    auto it = back.find(code);
    if (it != back.end()) return it->second;
    std::string s;
    if (code < 0x100) s += static_cast<char>(code);
    else s = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    std::u16string u;
    char32_t c = 0;
    if (kzsys::sjis_to_utf16(s, u) && !u.empty()) {
      c = u[0];
      // Two units count as one character only when they begin with a high surrogate; any other
      // reading of several units becomes 0, no character.
      if (u.size() == 2 && c >= 0xD800 && c <= 0xDBFF) c = 0x10000 + ((c - 0xD800) << 10) + (u[1] - 0xDC00);
      else if (u.size() != 1) c = 0;
    }
    back.emplace(code, c);
    return c;
  }
};

// Built on first use; the language makes that initialisation thread-safe.
Table& table() {
  static Table t;
  return t;
}

void put_code(uint16_t code, std::string& out) {
  if (code < 0x100) {
    out += static_cast<char>(code);
  } else {
    out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xFF);
  }
}

}  // namespace

// True only for valid UTF-8 with at least one character beyond ASCII; empty and plain ASCII input
// give false.
bool IsWideUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t n = bytes.size();
  bool wide = false;
  for (size_t i = 0; i < n;) {
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    char32_t c;
    const int len = next_utf8(p + i, n - i, &c);
    if (!len) return false;
    wide = true;
    i += static_cast<size_t>(len);
  }
  return wide;
}

// utf8 must not view out, which is cleared first. On invalid input or when no code is left it
// returns false, with the part converted so far in out; codes given on the way stay given.
bool Utf8ToEditorText(std::string_view utf8, std::string& out) {
  out.clear();
  out.reserve(utf8.size());
  const auto* p = reinterpret_cast<const uint8_t*>(utf8.data());
  const size_t n = utf8.size();
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  for (size_t i = 0; i < n;) {
    if (p[i] < 0x80) {
      out += static_cast<char>(p[i++]);
      continue;
    }
    char32_t c;
    const int len = next_utf8(p + i, n - i, &c);
    if (!len) return false;
    const uint16_t code = t.code_for(c);
    if (!code) return false;
    put_code(code, out);
    i += static_cast<size_t>(len);
  }
  return true;
}

bool EditorTextToUtf8(std::string_view text, std::string& out) {
  out.clear();
  out.reserve(text.size() + text.size() / 2);
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  const size_t n = text.size();
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  for (size_t i = 0; i < n;) {
    if (p[i] < 0x80) {
      out += static_cast<char>(p[i++]);
      continue;
    }
    uint16_t code = p[i];
    size_t len = 1;
    // A lead without a valid trail goes on as a single-byte code, and char_of decides whether it
    // has a character.
    if (is_lead(p[i]) && i + 1 < n && is_trail(p[i + 1])) code = static_cast<uint16_t>(p[i] << 8 | p[i + 1]), len = 2;
    const char32_t c = t.char_of(code);
    if (!c) return false;
    put_utf8(c, out);
    i += len;
  }
  return true;
}

// Reports only characters given by this table: 0 for an unused user-defined code, with no system
// conversion tried.
char32_t WideCharOfCode(uint16_t code) {
  const int i = index_of_code(code);
  if (i < 0) return 0;
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  return t.by_index[static_cast<size_t>(i)];
}

// Not a pure lookup: a character without an exact form may take a new code here. The result is
// empty when none is left.
std::string EditorBytesOf(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
    return out;
  }
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  if (const uint16_t code = t.code_for(c)) put_code(code, out);
  return out;
}

}  // namespace kzedtext
