// The token reader: logical lines from the preprocessed input, and the
// scanner of names, numbers, reals, character constants, strings,
// operators, comments and line records.
#include "kzasm/token.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "kzasm/files.h"

#include "kzasm/i64.h"
#include "kzasm/messages.h"
#include "kzasm/options.h"
#include "kzasm/symtab.h"
#include "kzasm/tables.h"

namespace kzasm {

namespace {

// The logical line: its bytes, a terminating NUL, and room after it, so
// that a physical line can be copied in whole words as it is searched.
class LineBuffer {
 public:
  LineBuffer() = default;
  LineBuffer(const LineBuffer&) = delete;
  LineBuffer& operator=(const LineBuffer&) = delete;
  LineBuffer& operator=(LineBuffer&& o) noexcept {
    if (this != &o) {
      release();
      p_ = o.p_;
      n_ = o.n_;
      alloc_ = o.alloc_;
      o.p_ = empty_;
      o.n_ = o.alloc_ = 0;
    }
    return *this;
  }
  ~LineBuffer() { release(); }

  size_t size() const { return n_; }
  const char* c_str() const { return p_; }
  const char* data() const { return p_; }
  char operator[](size_t i) const { return p_[i]; }
  char back() const { return p_[n_ - 1]; }
  void set_back(char c) { p_[n_ - 1] = c; }
  void pop_back() { p_[--n_] = '\0'; }
  std::string substr(size_t from, size_t n = std::string::npos) const {
    return std::string(p_ + from, std::min(n, n_ - from));
  }
  void clear() {
    n_ = 0;
    if (alloc_) p_[0] = '\0';
  }
  void assign(const char* s) {
    const size_t n = std::strlen(s);
    if (alloc_ && s >= p_ && s < p_ + alloc_) {
      std::memmove(p_, s, n);
    } else {
      n_ = 0;
      std::memcpy(tail(n), s, n);
    }
    set_size(n);
  }
  // Room for n bytes after the text; where they go. The terminator and
  // the slack come after them.
  char* tail(size_t n) {
    const size_t need = n_ + n + kSlack;
    if (need > alloc_) grow(need);
    return p_ + n_;
  }
  // The text is its first n bytes (written through tail()).
  void set_size(size_t n) {
    if (!alloc_) grow(kSlack + 256);
    n_ = n;
    p_[n] = '\0';
  }

  // Bytes after the text's terminator that may be read (and written
  // through tail()) as whole words.
  static constexpr size_t kSlack = 17;

 private:
  void grow(size_t need) {
    const size_t size = std::max(need, alloc_ * 2 + 256);
    char* p = static_cast<char*>(std::malloc(size));
    if (!p) ERfatal(901, nullptr);
    if (alloc_) std::memcpy(p, p_, n_ + 1);
    else p[0] = '\0';
    release();
    p_ = p;
    alloc_ = size;
  }
  void release() {
    if (alloc_) std::free(p_);
    p_ = empty_;
    alloc_ = 0;
  }
  static inline char empty_[kSlack] = {};
  char* p_ = empty_;
  size_t n_ = 0;
  size_t alloc_ = 0;
};

constexpr uint8_t kPendingStamp = 1;
constexpr uint8_t kPendingLong = 2;
constexpr uint8_t kPendingBlock = 4;

struct Reader {
  FileBlocks in;  // the input: a stream or the preprocessed text in memory
  bool owns = false;  // opened through slot 4
  LineBuffer line;
  uint32_t physical = 0;
  uint32_t joints = 0;     // joined line feeds of the line counted so far
  size_t joint_next = 0;   // a joint before this column was counted already
  size_t col = 0;
  size_t before = 0;
  size_t furthest = 0;
  bool skip_blanks = false;
  bool eof = false;
  bool finished = true;
  bool real = false;
  bool long_mode = false;
  // Work the next token has to do before the common paths, in one byte:
  // take the position, clear the 64-bit value, go on in a block comment.
  uint8_t pending = kPendingStamp;
  size_t marks[kTokMarks] = {};
  Token tok;
  std::string text;  // the token's characters while scanning
};

Reader g_tok;

uint32_t unescape(char* dst, const char* text, uint32_t length, bool* x_at_end);

bool is_name_char(int c) { return TOKname_char(c); }
bool is_alpha(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
int upper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

int at(size_t i) { return i < g_tok.line.size() ? static_cast<uint8_t>(g_tok.line[i]) : 0; }
int cur_char() { return at(g_tok.col); }

bool dbcs_at(size_t i) {
  return i + 1 < g_tok.line.size() &&
         AMis_dbcs_pair(static_cast<uint8_t>(g_tok.line[i]), static_cast<uint8_t>(g_tok.line[i + 1]));
}

// Whether the backslash ending s (from its byte from) is a character of
// its own.
bool ends_with_backslash(const LineBuffer& s, size_t from) {
  // Only a line whose last byte is a backslash can end with one.
  if (s.size() <= from || s.back() != '\\') return false;
  size_t i = from;
  bool single = false;
  char last = 0;
  while (i < s.size()) {
    if (i + 1 < s.size() && AMis_dbcs_pair(static_cast<uint8_t>(s[i]), static_cast<uint8_t>(s[i + 1]))) {
      i += 2;
      single = false;
    } else {
      last = s[i++];
      single = true;
    }
  }
  return single && last == '\\';
}

// One physical line without its line end appended to out; false at the
// end of the input. The line is read as fgets reads it into a buffer of
// kTokBufferSize bytes: a piece ends after a line feed or when the buffer
// is full, and a NUL byte ends a piece's text.
bool read_physical(LineBuffer& out) {
  constexpr size_t kMost = kTokBufferSize - 1;
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  const size_t start = out.size();
  bool any = false;
  for (;;) {
    const size_t have = g_tok.in.fill(kMost);
    if (have == 0) break;
    any = true;
    const char* b = g_tok.in.data();
    const size_t most = have < kMost ? have : kMost;
    // The piece is copied eight bytes at a time while the first line feed
    // or NUL is searched for (the lowest byte either test marks is exact);
    // bytes copied past it are left beyond the text's end.
    char* d = out.tail(most);
    size_t e = 0;
    for (;; e += 8) {
      if (e + 8 > most) {
        while (e < most && b[e] != '\n' && b[e] != '\0') {
          d[e] = b[e];
          ++e;
        }
        break;
      }
      uint64_t w;
      std::memcpy(&w, b + e, 8);
      std::memcpy(d + e, &w, 8);
      const uint64_t f = w ^ (kOnes * '\n');
      const uint64_t m = (((w - kOnes) & ~w) | ((f - kOnes) & ~f)) & kHigh;
      if (m) {
        e += static_cast<size_t>(__builtin_ctzll(m) >> 3);
        break;
      }
    }
    out.set_size(out.size() + e);
    if (e < most && b[e] == '\n') {
      // The usual piece: a whole line without a NUL.
      g_tok.in.skip(e + 1);
      if (out.size() > start && out.back() == '\r') out.pop_back();
      return true;
    }
    // A NUL ends the text; the piece still runs to its line feed.
    const void* nl = e < most ? std::memchr(b + e, '\n', most - e) : nullptr;
    g_tok.in.skip(nl ? static_cast<size_t>(static_cast<const char*>(nl) - b) + 1 : most);
  }
  if (out.size() > start && out.back() == '\r') out.pop_back();
  return any;
}

// Counts the joined line feed at pos once, also when a rewind reads it again.
void count_line(size_t pos) {
  if (pos < g_tok.joint_next) return;
  g_tok.joint_next = pos + 1;
  ++g_tok.joints;
  AMline_count(false);
  g_tok.pending |= kPendingStamp;
}

// The token's characters into its text object, straight into the buffer
// when they fit. (The line holds no NUL: its reading ends a piece there.)
void set_text() {
  TextObject& t = g_tok.tok.text;
  const char* s = g_tok.text.c_str();
  const size_t n = g_tok.text.size();
  if (t.data && n <= t.capacity) {
    // A short text goes over in one fixed-size move (the token buffer and
    // the text's own buffer both hold 16 bytes at least).
    if (n < 16 && t.capacity >= 16 && g_tok.text.capacity() >= 15)
      std::memcpy(t.data, s, 16);
    else
      std::memcpy(t.data, s, n + 1);
    t.length = static_cast<uint32_t>(n);
    return;
  }
  TXTset(t, 0, s);
}

// n bytes of the line from start as the token's text, straight from the
// line (which holds no NUL) without the scanning text between.
void put_long_line_text(size_t start, size_t n) { TXTset(g_tok.tok.text, 0, g_tok.line.substr(start, n).c_str()); }

inline void put_line_text(size_t start, size_t n) {
  TextObject& t = g_tok.tok.text;
  // A short text goes over in one fixed-size move: the line has the slack
  // of sixteen bytes after its terminator, the token buffer its 4096.
  if (n < 16 && t.capacity >= 16) {
    std::memcpy(t.data, g_tok.line.data() + start, 16);
  } else if (t.data && n <= t.capacity) {
    std::memcpy(t.data, g_tok.line.data() + start, n);
  } else {
    put_long_line_text(start, n);
    return;
  }
  t.data[n] = '\0';
  t.length = static_cast<uint32_t>(n);
}

void report(uint32_t number, int level, const char* arg) { TOKreport(number, level, arg); }

// A blank token's text: one blank.
void set_blank() {
  g_tok.text.clear();
  g_tok.text.push_back(' ');
}

// The same straight into the token's text.
void put_blank() {
  TextObject& t = g_tok.tok.text;
  if (t.data && t.capacity >= 1) {
    t.data[0] = ' ';
    t.data[1] = '\0';
    t.length = 1;
    return;
  }
  TXTset(t, 0, " ");
}

void read_run_rest() {
  while (is_name_char(cur_char())) g_tok.text += static_cast<char>(g_tok.line[g_tok.col++]);
}

void malformed() {
  read_run_rest();
  set_text();
  g_tok.tok.kind = kTokOther;
  g_tok.tok.value = 504;
  report(504, 2, g_tok.text.c_str());
}

// Comment to the end of the line: blank at a joined line feed, else end.
void line_comment() {
  while (cur_char() != 0 && cur_char() != '\n') {
    if (dbcs_at(g_tok.col)) ++g_tok.col;
    ++g_tok.col;
  }
  if (cur_char() == '\n') {
    ++g_tok.col;
    count_line(g_tok.col - 1);
    g_tok.tok.kind = kTokBlank;
    set_blank();
  } else {
    g_tok.tok.kind = kTokEnd;
    g_tok.finished = true;
  }
}

void block_comment() {
  for (;;) {
    const int c = cur_char();
    if (c == 0) {
      g_tok.tok.kind = kTokEnd;
      g_tok.finished = true;
      return;
    }
    if (c == '*' && at(g_tok.col + 1) == '/') {
      g_tok.col += 2;
      g_tok.pending &= static_cast<uint8_t>(~kPendingBlock);
      g_tok.tok.kind = kTokBlank;
      set_blank();
      return;
    }
    if (c == '\n') count_line(g_tok.col);
    g_tok.col += dbcs_at(g_tok.col) ? 2 : 1;
  }
}

void take_char() { g_tok.text += static_cast<char>(g_tok.line[g_tok.col++]); }

// A real constant from the current column (the prefix, if any, is in the
// text already).
void real_constant() {
  Token& t = g_tok.tok;
  t.kind = kTokReal;
  t.value = kRealPrecNone;
  if (cur_char() == '+' || cur_char() == '-') take_char();
  bool digits = false;
  while (is_digit(cur_char())) {
    take_char();
    digits = true;
  }
  if (cur_char() == '.' && (digits || is_digit(at(g_tok.col + 1)))) {
    take_char();
    while (is_digit(cur_char())) {
      take_char();
      digits = true;
    }
  }
  if (!digits) {
    malformed();
    return;
  }
  const int e = upper(cur_char());
  if (e == 'E' || e == 'S' || e == 'D' || e == 'X') {
    t.value = e == 'S' ? kRealPrecS : e == 'D' ? kRealPrecD : e == 'X' ? kRealPrecX : kRealPrecNone;
    take_char();
    if (cur_char() == '+' || cur_char() == '-') take_char();
    if (!is_digit(cur_char())) {
      malformed();
      return;
    }
    while (is_digit(cur_char())) take_char();
  }
  if (upper(cur_char()) == 'F' || upper(cur_char()) == 'L') take_char();
  if (is_name_char(cur_char())) {
    malformed();
    return;
  }
  set_text();
}

// A 64-bit integer from start (the text up to the current column is
// already in the token text).
void long_integer(size_t start) {
  Token& t = g_tok.tok;
  g_tok.col = start;
  g_tok.text.clear();
  while (is_alpha(cur_char()) || is_digit(cur_char()) || cur_char() == '\'') {
    if (cur_char() == '_') break;
    take_char();
  }
  set_text();
  std::string digits = g_tok.text;
  while (!digits.empty() && (upper(digits.back()) == 'L' || upper(digits.back()) == 'U')) digits.pop_back();
  if (g_tok.text.size() > 69) {
    t.kind = kTokLong;
    report(510, 2, g_tok.text.c_str());
    return;
  }
  const I64Value v = I64from_text(digits);
  g_tok.pending |= kPendingLong;
  t.long_value[0] = v.status;
  t.long_value[1] = v.low;
  t.long_value[2] = v.high;
  if (v.status == kI64Invalid) {
    t.kind = kTokOther;
    t.value = 504;
    report(504, 2, g_tok.text.c_str());
    return;
  }
  t.kind = kTokLong;
  if (v.status == kI64Overflow) report(510, 2, g_tok.text.c_str());
}

// Digits of base from the current column into the value; then the suffix
// letter (when suffix_end is set, at that column), L/U letters, and the
// malformed check.
void integer_digits(int base, size_t suffix_at, bool suffix) {
  Token& t = g_tok.tok;
  uint64_t value = 0;
  bool overflow = false;
  // The digits are taken into the text in one piece.
  size_t end = g_tok.col;
  for (int d; (d = TOKdigit_value(at(end))) < base && !(suffix && end == suffix_at); ++end) {
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    if (value > 0xFFFFFFFFull) {
      overflow = true;
      value &= 0xFFFFFFFFull;
    }
  }
  g_tok.text.append(g_tok.line.data() + g_tok.col, end - g_tok.col);
  g_tok.col = end;
  if (suffix && g_tok.col == suffix_at) take_char();
  int first_lu = 0;
  for (int k = 0; k < 2; ++k) {
    const int c = upper(cur_char());
    if ((c == 'L' || c == 'U') && c != first_lu) {
      first_lu = c;
      take_char();
    } else {
      break;
    }
  }
  if (is_name_char(cur_char())) {
    malformed();
    return;
  }
  set_text();
  t.kind = kTokInteger;
  t.value = g_tok.real ? 0 : static_cast<uint32_t>(value);
  if (overflow) report(510, 2, g_tok.text.c_str());
}

[[gnu::noinline]] void number() {
  const size_t start = g_tok.col;
  if (!g_tok.long_mode && !g_tok.real) {
    // The common form: up to nine decimal digits (no leading zero, which
    // makes the number octal) that a byte other than a name character
    // ends. Nine digits cannot overflow the 32-bit value.
    const char* l = g_tok.line.c_str();
    size_t end = start;
    uint32_t value = 0;
    if (l[start] != '0') {
      while (end - start < 9 && is_digit(static_cast<uint8_t>(l[end]))) value = value * 10 + static_cast<uint32_t>(l[end++] - '0');
      if (!kNameChars[static_cast<uint8_t>(l[end])]) {
        g_tok.col = end;
        put_line_text(start, end - start);
        g_tok.tok.kind = kTokInteger;
        g_tok.tok.value = value;
        return;
      }
    }
  }
  size_t end = start;
  while (is_name_char(at(end))) ++end;
  if (g_tok.long_mode) {
    long_integer(start);
    return;
  }
  const int last = upper(at(end - 1));
  const bool suffix_letter = last == 'B' || last == 'D' || last == 'H' || last == 'Q';
  const int c1 = upper(at(start + 1));
  auto suffix_form = [&] {
    integer_digits(AMradix(g_tok.line.c_str() + end), end - 1, true);
  };
  if (at(start) != '0') {
    if (suffix_letter) {
      suffix_form();
    } else if (g_tok.real) {
      real_constant();
    } else {
      integer_digits(10, 0, false);
    }
    return;
  }
  if (c1 == 'B') {
    if (last == 'H') {
      suffix_form();
    } else if (end - start == 2) {
      take_char();
      take_char();
      set_text();
      g_tok.tok.kind = kTokInteger;
      g_tok.tok.value = 0;
    } else {
      take_char();
      take_char();
      integer_digits(2, 0, false);
    }
    return;
  }
  if (c1 == 'R') {
    take_char();
    take_char();
    real_constant();
    return;
  }
  if (c1 == 'X') {
    take_char();
    take_char();
    integer_digits(16, 0, false);
    return;
  }
  if (suffix_letter) {
    suffix_form();
  } else if (g_tok.real) {
    real_constant();
  } else {
    integer_digits(8, 0, false);
  }
}

void char_constant() {
  Token& t = g_tok.tok;
  take_char();  // the opening apostrophe
  std::string body;
  bool closed = false;
  for (;;) {
    const int c = cur_char();
    if (c == 0) break;
    if (c == '\'') {
      take_char();
      closed = true;
      break;
    }
    if (c == '\n') {
      ++g_tok.col;
      count_line(g_tok.col - 1);
      continue;
    }
    if (dbcs_at(g_tok.col)) {
      body += g_tok.line[g_tok.col];
      take_char();
    } else if (c == '\\' && at(g_tok.col + 1) != 0 && at(g_tok.col + 1) != '\n') {
      body += g_tok.line[g_tok.col];
      take_char();
    }
    body += g_tok.line[g_tok.col];
    take_char();
  }
  set_text();
  t.kind = kTokChar;
  std::string bytes(body.size() + 1, '\0');
  bool x_at_end = false;
  const uint32_t n = unescape(bytes.data(), body.data(), static_cast<uint32_t>(body.size()), &x_at_end);
  if (x_at_end) report(107, 2, g_tok.text.c_str());
  uint32_t value = 0;
  for (uint32_t i = 0; i < n; ++i) value = (value << 8) | static_cast<uint8_t>(bytes[i]);
  t.value = value;
  if (n > 4) report(510, 2, g_tok.text.c_str());
  if (!closed) report(511, 1, nullptr);
}

void string_constant() {
  Token& t = g_tok.tok;
  take_char();
  bool closed = false;
  uint32_t content = 0;
  for (;;) {
    const int c = cur_char();
    if (c == 0) break;
    if (c == '"') {
      take_char();
      closed = true;
      break;
    }
    if (c == '\n') {
      ++g_tok.col;
      count_line(g_tok.col - 1);
      continue;
    }
    if (dbcs_at(g_tok.col) || (c == '\\' && at(g_tok.col + 1) != 0 && at(g_tok.col + 1) != '\n')) {
      take_char();
      ++content;
    }
    take_char();
    ++content;
  }
  set_text();
  t.kind = kTokString;
  if (closed) {
    t.value = content;
  } else {
    t.value = static_cast<uint32_t>(g_tok.text.size()) - 1;
    report(506, 1, g_tok.text.c_str());
  }
}

int record_code(int letter) {
  const char* p = std::strchr(kLineRecordLetters, letter);
  return letter && p ? static_cast<int>(p - kLineRecordLetters) : -1;
}

// Classes of a token's first byte: the bytes that start the common tokens
// are told apart with one look-up.
enum ByteClass : uint8_t {
  kByteEnd,     // the line's terminating NUL
  kByteBlank,   // blank, tab, joined line feed
  kByteName,    // a letter or '_'
  kByteDigit,
  kByteSign,    // '+', '-', '.': a real constant's start in the real context
  kBytePair,    // the first character of a two-character operator
  kByteSingle,  // a token of its own character
  kByteRest,    // ';', '!', '/', quotes and bytes from 0x80: read by the general path
};
constexpr std::array<uint8_t, 256> kByteClasses = [] {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    uint8_t k = kByteSingle;
    if (c == 0) k = kByteEnd;
    else if (c == ' ' || c == '\t' || c == '\n') k = kByteBlank;
    else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') k = kByteName;
    else if (c >= '0' && c <= '9') k = kByteDigit;
    else if (c == '+' || c == '-' || c == '.') k = kByteSign;
    else if (c == '<' || c == '>' || c == '=' || c == '&' || c == '|') k = kBytePair;
    else if (c == ';' || c == '!' || c == '/' || c == '"' || c == '\'' || c >= 0x80) k = kByteRest;
    t[static_cast<size_t>(c)] = k;
  }
  return t;
}();

// Name characters in capitals by byte, 0 for bytes that are no name
// character: a name is folded and hashed (as SYMhash) as it is read.
constexpr std::array<uint8_t, 256> kNameFold = [] {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c)
    if (kNameChars[static_cast<size_t>(c)]) t[static_cast<size_t>(c)] = static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return t;
}();

// The position of the current file and line, taken into the token when the
// reader has moved on to a new line since the last token took it.
inline void stamp_position() {
  if (!(g_tok.pending & kPendingStamp)) return;
  g_tok.pending &= static_cast<uint8_t>(~kPendingStamp);
  Token& t = g_tok.tok;
  AMline_position(t.file, t.line, t.line2);
}

// A one-character token.
inline void single(int c) {
  Token& t = g_tok.tok;
  t.kind = static_cast<uint32_t>(c);
  TextObject& x = t.text;
  ++g_tok.col;
  if (x.data && x.capacity >= 1) {
    x.data[0] = static_cast<char>(c);
    x.data[1] = '\0';
    x.length = 1;
    return;
  }
  put_line_text(g_tok.col - 1, 1);
}

// Two-character operators, or the first character alone.
[[gnu::noinline]] void pair_operator(int c) {
  static const struct {
    char a, b;
    uint32_t kind;
  } pairs[] = {{'<', '<', kTokShl}, {'>', '>', kTokShr}, {'<', '=', kTokLe},    {'>', '=', kTokGe},
               {'=', '=', kTokEq},  {'!', '=', kTokNe},  {'&', '&', kTokLogAnd}, {'|', '|', kTokLogOr}};
  Token& t = g_tok.tok;
  const size_t start = g_tok.col++;
  t.kind = static_cast<uint32_t>(c);
  for (const auto& p : pairs) {
    if (p.a == c && p.b == cur_char()) {
      t.kind = p.kind;
      ++g_tok.col;
      break;
    }
  }
  put_line_text(start, g_tok.col - start);
}

// The tokens of the first bytes the fast classes leave: comments, line
// records, strings, character constants, double-byte runs, and the
// characters of these classes that start nothing else.
[[gnu::noinline]] void scan_rest(int c) {
  Token& t = g_tok.tok;
  t.kind = 0;
  g_tok.text.clear();
  const int next = at(g_tok.col + 1);
  if (c == ';' || (c == '!' && AMopt_value(kOptNotOperator) == 0)) {
    const int code = g_tok.col == 0 ? record_code(next) : -1;
    if (code >= 0 && at(g_tok.col + 2) == '>') {
      t.kind = kTokRecord;
      t.value = static_cast<uint32_t>(code);
      g_tok.text = g_tok.line.substr(g_tok.col + 3);
      g_tok.col = g_tok.line.size();
      g_tok.finished = true;
    } else if (c == ';' && AMopt_value(kOptMultiOp) != 0) {
      ++g_tok.col;
      t.kind = kTokEnd;
      g_tok.text = ";";
    } else {
      line_comment();
    }
  } else if (c == '/' && next == '*') {
    g_tok.col += 2;
    g_tok.pending |= kPendingBlock;
    block_comment();
  } else if (c == '/' && next == '/') {
    line_comment();
  } else if (c == '"') {
    string_constant();
    return;
  } else if (c == '\'') {
    char_constant();
    return;
  } else if (c == '!') {
    pair_operator(c);
    return;
  } else if (c >= 0x80 && dbcs_at(g_tok.col)) {
    while (dbcs_at(g_tok.col)) {
      take_char();
      take_char();
    }
    t.kind = kTokOther;
  } else {
    single(c);
    return;
  }
  set_text();
}

// A name, register or operator word; a radix or real prefix letter with
// its apostrophe starts a number instead.
[[gnu::noinline]] void name_token(const char* l, size_t start) {
  Token& t = g_tok.tok;
  if (l[start + 1] == '\'') {
    const int u = upper(static_cast<uint8_t>(l[start]));
    if (u == 'B' || u == 'D' || u == 'H' || u == 'Q') {
      g_tok.text.clear();
      if (g_tok.long_mode) {
        long_integer(start);
        return;
      }
      const int base = u == 'B' ? 2 : u == 'D' ? 10 : u == 'H' ? 16 : 8;
      take_char();
      take_char();
      integer_digits(base, 0, false);
      return;
    }
    if (u == 'F') {
      g_tok.text.clear();
      take_char();
      take_char();
      real_constant();
      return;
    }
  }
  // The capitals go to a small buffer (its index wraps for a long name,
  // which is looked up from the line instead).
  constexpr size_t kFolded = 64;
  alignas(16) char folded[kFolded + 16];
  uint32_t h = 0;
  size_t n = 0;
  for (uint8_t u; (u = kNameFold[static_cast<uint8_t>(l[start + n])]) != 0; ++n) {
    folded[n & (kFolded - 1)] = static_cast<char>(u);
    h = h * 65599u + u;
  }
  g_tok.col = start + n;
  put_line_text(start, n);
  t.kind = kTokName;
  const AsmSymbol* s;
  if (n < kFolded) {
    std::memset(folded + n, 0, 16);
    s = SYMfind_folded(folded, static_cast<uint32_t>(n), h);
  } else {
    s = SYMfind_upper(l + start, n);
  }
  if (!s) return;
  if (s->kind == kSymRegister) {
    t.kind = kTokRegister;
    t.value = (static_cast<uint32_t>(s->extra) << 16) | (s->value & 0xFFFFu);
  } else if (s->kind >= kSymOperatorFirst && s->kind <= kSymOperatorLast) {
    t.kind = kTokOperatorWord;
    t.value = s->kind - kSymOperatorFirst;
  } else if (s->kind == kSymLocation) {
    t.kind = kTokLocation;
  }
}

// The token from the byte c of class k at the current column.
[[gnu::always_inline]] inline void scan_at(const char* l, int c, uint8_t k) {
  Token& t = g_tok.tok;
  switch (k) {
    case kByteSingle:
      single(c);
      return;
    case kByteName:
      name_token(l, g_tok.col);
      return;
    case kByteEnd:
      t.kind = kTokEnd;
      g_tok.finished = true;
      t.text.length = 0;
      if (t.text.data) t.text.data[0] = '\0';
      return;
    case kByteDigit:
      g_tok.text.clear();
      number();
      return;
    case kByteSign:
      if (g_tok.real) {
        g_tok.text.clear();
        real_constant();
        return;
      }
      single(c);
      return;
    case kBytePair:
      pair_operator(c);
      return;
    default:
      scan_rest(c);
      return;
  }
}

// The start of a token that the common paths do not take: a position to
// take, a 64-bit value to clear, or the rest of a block comment.
[[gnu::noinline]] void scan_pending();

// Blanks from the current column that hold a joined line feed, and the
// token after them when blanks are skipped.
[[gnu::noinline]] void scan_joined_blanks() {
  Token& t = g_tok.tok;
  const char* l = g_tok.line.c_str();
  size_t col = g_tok.col;
  int c = static_cast<uint8_t>(l[col]);
  while (kByteClasses[static_cast<size_t>(c)] == kByteBlank) {
    if (c == '\n') count_line(col);
    c = static_cast<uint8_t>(l[++col]);
  }
  g_tok.col = col;
  if (!g_tok.skip_blanks) {
    t.kind = kTokBlank;
    put_blank();
    return;
  }
  // Blanks are skipped: the token after them is read here, stamped
  // with the line it starts on.
  stamp_position();
  scan_at(l, c, kByteClasses[static_cast<size_t>(c)]);
}

inline void scan() {
  Token& t = g_tok.tok;
  // The end of the input always finishes the line.
  if (g_tok.finished) {
    t.kind = kTokEnd;
    return;
  }
  if (g_tok.pending) {
    scan_pending();
    return;
  }
  t.value = 0;
  // The line ends in its NUL and holds none before it, so every byte up
  // to that one can be read directly.
  const char* l = g_tok.line.c_str();
  size_t col = g_tok.col;
  int c = static_cast<uint8_t>(l[col]);
  uint8_t k = kByteClasses[static_cast<size_t>(c)];
  if (k == kByteBlank) {
    while (c == ' ' || c == '\t') c = static_cast<uint8_t>(l[++col]);
    g_tok.col = col;
    if (c == '\n') {
      scan_joined_blanks();
      return;
    }
    if (!g_tok.skip_blanks) {
      t.kind = kTokBlank;
      put_blank();
      return;
    }
    k = kByteClasses[static_cast<size_t>(c)];
  }
  scan_at(l, c, k);
}

void scan_pending() {
  Token& t = g_tok.tok;
  stamp_position();
  t.value = 0;
  if (g_tok.pending & kPendingLong) {
    g_tok.pending &= static_cast<uint8_t>(~kPendingLong);
    t.long_value[0] = t.long_value[1] = t.long_value[2] = 0;
  }
  if (g_tok.pending & kPendingBlock) {
    t.kind = 0;
    g_tok.text.clear();
    block_comment();
    set_text();
    return;
  }
  const char* l = g_tok.line.c_str();
  const int c = static_cast<uint8_t>(l[g_tok.col]);
  const uint8_t k = kByteClasses[static_cast<size_t>(c)];
  if (k == kByteBlank) {
    scan_joined_blanks();
    return;
  }
  scan_at(l, c, k);
}

uint32_t escape_value(const char* s, uint32_t n, uint32_t& i) {
  // s[i] is the character after the backslash; i ends after the escape.
  const char e = s[i];
  switch (e) {
    case 'n': ++i; return 10;
    case 't': ++i; return 9;
    case 'b': ++i; return 8;
    case 'r': ++i; return 13;
    case 'f': ++i; return 12;
    case 'a': ++i; return 7;
    case 'v': ++i; return 11;
    case '\\': ++i; return 92;
    case '\'': ++i; return 39;
    case '"': ++i; return 34;
    case '?': ++i; return 63;
    case 'x': {
      ++i;
      uint32_t v = 0;
      for (int k = 0; k < 2 && i < n && AMhexdigit(static_cast<uint8_t>(s[i])) < 16; ++k, ++i)
        v = v * 16 + static_cast<uint32_t>(AMhexdigit(static_cast<uint8_t>(s[i])));
      return v;
    }
    default:
      break;
  }
  if (e >= '0' && e <= '7') {
    uint32_t v = 0;
    for (int k = 0; k < 3 && i < n && s[i] >= '0' && s[i] <= '7'; ++k, ++i) v = v * 8 + static_cast<uint32_t>(s[i] - '0');
    return v & 0xFFu;
  }
  ++i;
  return static_cast<uint8_t>(e);
}

// The escape conversion; x_at_end tells whether the body ended in "\x"
// without a digit.
uint32_t unescape(char* dst, const char* text, uint32_t length, bool* x_at_end) {
  uint32_t out = 0;
  uint32_t i = 0;
  if (x_at_end) *x_at_end = false;
  while (i < length) {
    const char c = text[i];
    if (c != '\\' || i + 1 >= length) {
      dst[out++] = c;
      ++i;
      continue;
    }
    ++i;
    if (x_at_end) *x_at_end = text[i] == 'x' && i + 1 == length;
    dst[out++] = static_cast<char>(escape_value(text, length, i));
  }
  return out;
}

}  // namespace

void TOKopen_stream(std::FILE* fp) {
  TOKclose();
  g_tok.in.open(fp);
  g_tok.owns = false;
  TXTinit(g_tok.tok.text, kTokBufferSize);
  g_tok.tok.kind = kTokEnd;
}

void TOKopen() {
  // The preprocessor's text kept in memory, else the intermediate file.
  std::vector<TextBlock> text;
  if (AMwork_take_text(kSlotIntermediate, text)) {
    TOKclose();
    g_tok.in.open(std::move(text));
    TXTinit(g_tok.tok.text, kTokBufferSize);
    g_tok.tok.kind = kTokEnd;
    return;
  }
  std::FILE* fp = AMwork_open(kSlotIntermediate, "rt");
  TOKopen_stream(fp);
  g_tok.owns = true;
}

void TOKclose() {
  if (g_tok.owns) AMwork_close(kSlotIntermediate);
  TXTfree(g_tok.tok.text);
  g_tok.in.close();
  g_tok = Reader{};
}

int32_t TOKread_line() {
  g_tok.line.clear();
  g_tok.col = g_tok.before = g_tok.furthest = 0;
  g_tok.physical = 0;
  g_tok.joints = 0;
  g_tok.joint_next = 0;
  g_tok.pending |= kPendingStamp;
  // The physical lines are read straight onto the end of the line.
  LineBuffer& line = g_tok.line;
  if (!read_physical(line)) {
    g_tok.eof = true;
    g_tok.finished = true;
    g_tok.tok.kind = kTokEnd;
    return -1;
  }
  ++g_tok.physical;
  for (size_t from = 0; ends_with_backslash(line, from);) {
    line.set_back('\n');
    from = line.size();
    if (!read_physical(line)) break;
    ++g_tok.physical;
  }
  g_tok.finished = false;
  return static_cast<int32_t>(g_tok.line.size());
}

void TOKset_line(const char* text) {
  g_tok.line.assign(text ? text : "");
  g_tok.col = g_tok.before = g_tok.furthest = 0;
  g_tok.physical = 1;
  g_tok.joints = 0;
  g_tok.joint_next = 0;
  g_tok.pending |= kPendingStamp;
  g_tok.eof = false;
  g_tok.finished = false;
  if (!g_tok.tok.text.data) TXTinit(g_tok.tok.text, kTokBufferSize);
}

uint32_t TOKline_count() { return g_tok.physical; }
uint32_t TOKjoints_counted() { return g_tok.joints; }
const char* TOKline() { return g_tok.line.c_str(); }

Token* TOKnext() {
  g_tok.before = g_tok.col;
  scan();
  while (g_tok.skip_blanks && g_tok.tok.kind == kTokBlank) scan();
  if (g_tok.col > g_tok.furthest) g_tok.furthest = g_tok.col;
  return &g_tok.tok;
}

Token* TOKcurrent() { return &g_tok.tok; }

void TOKset_mark(int mark) {
  if (mark >= 0 && mark < kTokMarks) g_tok.marks[mark] = g_tok.col;
}

int TOKrewind(int mark) {
  if (g_tok.eof) return -1;
  if (mark < 0 || mark >= kTokMarks) return -1;
  g_tok.col = g_tok.marks[mark];
  if (g_tok.col < g_tok.line.size()) g_tok.finished = false;
  return 0;
}

bool TOKblank_ahead(int mark) {
  if (g_tok.finished || g_tok.pending || g_tok.skip_blanks || mark < 0 || mark >= kTokMarks) return false;
  const char* l = g_tok.line.c_str();
  size_t end = g_tok.col;
  while (l[end] == ' ' || l[end] == '\t') ++end;
  if (l[end] == '\n') return false;
  g_tok.marks[mark] = g_tok.col;
  g_tok.before = g_tok.col;
  Token& t = g_tok.tok;
  t.value = 0;
  if (end > g_tok.col) {
    t.kind = kTokBlank;
    put_blank();
  } else if (l[end] == '\0') {
    // The end of the line, which the rewind leaves finished.
    t.kind = kTokEnd;
    g_tok.finished = true;
    t.text.length = 0;
    if (t.text.data) t.text.data[0] = '\0';
  } else {
    return false;
  }
  if (end > g_tok.furthest) g_tok.furthest = end;
  return true;
}

uint32_t TOKcolumn() { return static_cast<uint32_t>(g_tok.col); }
uint32_t TOKcolumn_before() { return static_cast<uint32_t>(g_tok.before); }

void TOKset_skip_blanks(bool on) { g_tok.skip_blanks = on; }
bool TOKskip_blanks() { return g_tok.skip_blanks; }
void TOKset_real_context(bool on) { g_tok.real = on; }
void TOKset_long_context(bool on) { g_tok.long_mode = on; }
bool TOKend_of_input() { return g_tok.eof; }
bool TOKline_finished() { return g_tok.finished; }

void TOKcopy(Token& dst, const Token& src) {
  dst.kind = src.kind;
  dst.value = src.value;
  std::memcpy(dst.long_value, src.long_value, sizeof dst.long_value);
  dst.line = src.line;
  dst.line2 = src.line2;
  dst.file = src.file;
  TXTset(dst.text, 0, TXTstr(src.text));
}

void TOKfree(Token& t) { TXTfree(t.text); }

void TOKstring_text(TextObject& dst, const Token& t) {
  const char* s = TXTstr(t.text);
  size_t n = std::strlen(s);
  std::string content;
  if (n > 0 && s[0] == '"') {
    content.assign(s + 1, n - 1);
    if (t.value < content.size()) content.resize(t.value);
  } else {
    content = s;
  }
  TXTset(dst, 0, content.c_str());
}

uint32_t TOKstring_copy(char* buffer, size_t size, const Token& t) {
  const char* s = TXTstr(t.text);
  const size_t n = std::strlen(s);
  const char* content = n > 0 && s[0] == '"' ? s + 1 : s;
  size_t len = n > 0 && s[0] == '"' ? n - 1 : n;
  if (t.kind == kTokString && t.value < len) len = t.value;
  if (buffer && size > 0) {
    const size_t c = len < size - 1 ? len : size - 1;
    std::memcpy(buffer, content, c);
    buffer[c] = '\0';
  }
  return static_cast<uint32_t>(len);
}

namespace {
Token* skip(bool warn, bool to_comma) {
  for (;;) {
    // The warning is given once per column: TOKnext moves the furthest
    // column past the token, so the test is against the one before it.
    const size_t seen = g_tok.furthest;
    Token* t = TOKnext();
    if (t->kind == kTokEnd) return t;
    if (to_comma && t->kind == ',') return t;
    if (warn && t->kind != kTokOther && t->kind != kTokBlank && g_tok.col > seen)
      ERreport(1, 535, TXTstr(t->text));
  }
}
}  // namespace

Token* TOKskip_line() { return skip(false, false); }

bool TOKskip_plain_rest(size_t last) {
  if (g_tok.finished || g_tok.pending) return false;
  const size_t end = g_tok.line.size();
  // Where TOKskip_line leaves the reader: the end token scanned from past
  // the last token (its blanks skipped) or from the line's end.
  g_tok.before = g_tok.skip_blanks ? g_tok.col + last : end;
  g_tok.col = end;
  if (end > g_tok.furthest) g_tok.furthest = end;
  Token& t = g_tok.tok;
  t.kind = kTokEnd;
  t.value = 0;
  g_tok.finished = true;
  t.text.length = 0;
  if (t.text.data) t.text.data[0] = '\0';
  return true;
}
Token* TOKskip_line_warn() { return skip(true, false); }
Token* TOKskip_to_comma() { return skip(false, true); }
Token* TOKskip_to_comma_warn() { return skip(true, true); }

uint32_t TOKunescape(char* dst, const char* text, uint32_t length) {
  return unescape(dst, text, length, nullptr);
}

int TOKchar_value(const char* text, uint32_t length, uint32_t* value) {
  std::string bytes(length + 1, '\0');
  const uint32_t n = TOKunescape(bytes.data(), text, length);
  uint32_t v = 0;
  for (uint32_t i = 0; i < n; ++i) v = (v << 8) | static_cast<uint8_t>(bytes[i]);
  if (value) *value = v;
  return n > 4 ? -1 : 0;
}

void TOKreport(uint32_t number, int level, const char* arg) {
  if (g_tok.col <= g_tok.furthest) return;
  ERreport(level, number, arg);
}

}  // namespace kzasm
