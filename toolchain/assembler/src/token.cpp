// The token reader: logical lines from the preprocessed input, and the
// scanner of names, numbers, reals, character constants, strings,
// operators, comments and line records.
#include "kzasm/token.h"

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

struct Reader {
  FileBlocks in;  // the input: a stream or the preprocessed text in memory
  bool owns = false;  // opened through slot 4
  std::string line;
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
  bool in_block = false;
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
int cur() { return at(g_tok.col); }

bool dbcs_at(size_t i) {
  return i + 1 < g_tok.line.size() &&
         AMis_dbcs_pair(static_cast<uint8_t>(g_tok.line[i]), static_cast<uint8_t>(g_tok.line[i + 1]));
}

// Whether the backslash ending s (from its byte from) is a character of
// its own.
bool ends_with_backslash(const std::string& s, size_t from) {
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
bool read_physical(std::string& out) {
  constexpr size_t kMost = kTokBufferSize - 1;
  const size_t start = out.size();
  bool any = false;
  for (;;) {
    const size_t have = g_tok.in.fill(kMost);
    if (have == 0) break;
    any = true;
    const char* b = g_tok.in.data();
    const size_t most = have < kMost ? have : kMost;
    const void* nl = std::memchr(b, '\n', most);
    const size_t piece = nl ? static_cast<size_t>(static_cast<const char*>(nl) - b) + 1 : most;
    const void* nul = std::memchr(b, '\0', piece);
    const size_t n = nul ? static_cast<size_t>(static_cast<const char*>(nul) - b) : piece;
    g_tok.in.skip(piece);
    if (n > 0 && b[n - 1] == '\n') {
      out.append(b, n - 1);
      if (out.size() > start && out.back() == '\r') out.pop_back();
      return true;
    }
    out.append(b, n);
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
  const std::string& line = g_tok.line;
  if (!t.data || n > t.capacity) {
    put_long_line_text(start, n);
    return;
  }
  // A short text goes over in one fixed-size move when the line's buffer
  // (capacity plus its terminator) has the sixteen bytes.
  if (n < 16 && t.capacity >= 16 && start + 16 <= line.capacity() + 1)
    std::memcpy(t.data, line.data() + start, 16);
  else
    std::memcpy(t.data, line.data() + start, n);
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
  while (is_name_char(cur())) g_tok.text += static_cast<char>(g_tok.line[g_tok.col++]);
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
  while (cur() != 0 && cur() != '\n') {
    if (dbcs_at(g_tok.col)) ++g_tok.col;
    ++g_tok.col;
  }
  if (cur() == '\n') {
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
    const int c = cur();
    if (c == 0) {
      g_tok.tok.kind = kTokEnd;
      g_tok.finished = true;
      return;
    }
    if (c == '*' && at(g_tok.col + 1) == '/') {
      g_tok.col += 2;
      g_tok.in_block = false;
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
  if (cur() == '+' || cur() == '-') take_char();
  bool digits = false;
  while (is_digit(cur())) {
    take_char();
    digits = true;
  }
  if (cur() == '.' && (digits || is_digit(at(g_tok.col + 1)))) {
    take_char();
    while (is_digit(cur())) {
      take_char();
      digits = true;
    }
  }
  if (!digits) {
    malformed();
    return;
  }
  const int e = upper(cur());
  if (e == 'E' || e == 'S' || e == 'D' || e == 'X') {
    t.value = e == 'S' ? kRealPrecS : e == 'D' ? kRealPrecD : e == 'X' ? kRealPrecX : kRealPrecNone;
    take_char();
    if (cur() == '+' || cur() == '-') take_char();
    if (!is_digit(cur())) {
      malformed();
      return;
    }
    while (is_digit(cur())) take_char();
  }
  if (upper(cur()) == 'F' || upper(cur()) == 'L') take_char();
  if (is_name_char(cur())) {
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
  while (is_alpha(cur()) || is_digit(cur()) || cur() == '\'') {
    if (cur() == '_') break;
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
  g_tok.text.append(g_tok.line, g_tok.col, end - g_tok.col);
  g_tok.col = end;
  if (suffix && g_tok.col == suffix_at) take_char();
  int first_lu = 0;
  for (int k = 0; k < 2; ++k) {
    const int c = upper(cur());
    if ((c == 'L' || c == 'U') && c != first_lu) {
      first_lu = c;
      take_char();
    } else {
      break;
    }
  }
  if (is_name_char(cur())) {
    malformed();
    return;
  }
  set_text();
  t.kind = kTokInteger;
  t.value = g_tok.real ? 0 : static_cast<uint32_t>(value);
  if (overflow) report(510, 2, g_tok.text.c_str());
}

void number() {
  const size_t start = g_tok.col;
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

void name() {
  Token& t = g_tok.tok;
  const size_t start = g_tok.col;
  size_t end = start;
  // The line's own terminating NUL ends the run.
  const char* l = g_tok.line.c_str();
  while (is_name_char(static_cast<uint8_t>(l[end]))) ++end;
  g_tok.col = end;
  put_line_text(start, end - start);
  t.kind = kTokName;
  const AsmSymbol* s = SYMfind_upper(l + start, end - start);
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

void char_constant() {
  Token& t = g_tok.tok;
  take_char();  // the opening apostrophe
  std::string body;
  bool closed = false;
  for (;;) {
    const int c = cur();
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
    const int c = cur();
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

void scan() {
  Token& t = g_tok.tok;
  if (g_tok.eof || g_tok.finished) {
    t.kind = kTokEnd;
    return;
  }
  t.kind = 0;
  t.value = 0;
  t.long_value[0] = t.long_value[1] = t.long_value[2] = 0;
  g_tok.text.clear();
  // The file is kept as its table index; its name is AMfile_name2(file).
  AMline_position(t.file, t.line, t.line2);

  if (g_tok.in_block) {
    block_comment();
    set_text();
    return;
  }
  int c = cur();
  if (c == ' ' || c == '\t' || c == '\n') {
    bool joined = false;
    while (c == ' ' || c == '\t' || c == '\n') {
      if (c == '\n') {
        count_line(g_tok.col);
        joined = true;
      }
      c = at(++g_tok.col);
    }
    if (!g_tok.skip_blanks) {
      t.kind = kTokBlank;
      put_blank();
      return;
    }
    // Blanks are skipped: the token after them is read here, stamped
    // with the line it starts on.
    if (joined) AMline_position(t.file, t.line, t.line2);
  }
  const int next = at(g_tok.col + 1);
  if (c == 0) {
    t.kind = kTokEnd;
    g_tok.finished = true;
  } else if (g_tok.real && (c == '+' || c == '-' || c == '.')) {
    real_constant();
    return;
  } else if (is_alpha(c)) {
    const int u = upper(c);
    if (next == '\'' && (u == 'B' || u == 'D' || u == 'H' || u == 'Q')) {
      if (g_tok.long_mode) {
        long_integer(g_tok.col);
        return;
      }
      const int base = u == 'B' ? 2 : u == 'D' ? 10 : u == 'H' ? 16 : 8;
      take_char();
      take_char();
      integer_digits(base, 0, false);
      return;
    }
    if (next == '\'' && u == 'F') {
      take_char();
      take_char();
      real_constant();
      return;
    }
    name();
    return;
  } else if (c == ';' || (c == '!' && AMopt_value(kOptNotOperator) == 0)) {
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
    g_tok.in_block = true;
    block_comment();
  } else if (c == '/' && next == '/') {
    line_comment();
  } else if (c == '"') {
    string_constant();
    return;
  } else if (c == '\'') {
    char_constant();
    return;
  } else if (is_digit(c)) {
    number();
    return;
  } else if (c == '<' || c == '>' || c == '=' || c == '!' || c == '&' || c == '|') {
    static const struct {
      char a, b;
      uint32_t kind;
    } pairs[] = {{'<', '<', kTokShl}, {'>', '>', kTokShr}, {'<', '=', kTokLe},    {'>', '=', kTokGe},
                 {'=', '=', kTokEq},  {'!', '=', kTokNe},  {'&', '&', kTokLogAnd}, {'|', '|', kTokLogOr}};
    const size_t start = g_tok.col++;
    t.kind = static_cast<uint32_t>(c);
    for (const auto& p : pairs) {
      if (p.a == c && p.b == cur()) {
        t.kind = p.kind;
        ++g_tok.col;
        break;
      }
    }
    put_line_text(start, g_tok.col - start);
    return;
  } else if (c >= 0x80 && dbcs_at(g_tok.col)) {
    while (dbcs_at(g_tok.col)) {
      take_char();
      take_char();
    }
    t.kind = kTokOther;
  } else {
    t.kind = static_cast<uint32_t>(c);
    put_line_text(g_tok.col++, 1);
    return;
  }
  set_text();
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
  std::vector<std::string> text;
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
  // The physical lines are read straight onto the end of the line.
  std::string& line = g_tok.line;
  if (!read_physical(line)) {
    g_tok.eof = true;
    g_tok.finished = true;
    g_tok.tok.kind = kTokEnd;
    return -1;
  }
  ++g_tok.physical;
  for (size_t from = 0; ends_with_backslash(line, from);) {
    line.back() = '\n';
    from = line.size();
    if (!read_physical(line)) break;
    ++g_tok.physical;
  }
  g_tok.finished = false;
  return static_cast<int32_t>(g_tok.line.size());
}

void TOKset_line(const char* text) {
  g_tok.line = text ? text : "";
  g_tok.col = g_tok.before = g_tok.furthest = 0;
  g_tok.physical = 1;
  g_tok.joints = 0;
  g_tok.joint_next = 0;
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
