// Preprocessor scanners over the current logical line: the quick scanner
// that classifies lines, the expansion scanner that returns every token of
// a line with its exact text, the directive scanner with numbers and
// character constants, the raw scanner of macro bodies and block-macro
// arguments, and the file-name scanner of #include. Comments: "/*" to "*/"
// (over several lines), "//", and ";" and "!" when they are comments.
#include <cctype>
#include <cstring>

#include "kzasm/options.h"
#include "kzasm/text.h"
#include "pp_internal.h"

namespace kzasm::pp {


bool is_dbcs_at(const std::string& s, size_t i) {
  return i + 1 < s.size() && AMis_dbcs_pair(static_cast<uint8_t>(s[i]), static_cast<uint8_t>(s[i + 1]));
}

namespace {

// A backslash directly before a newline joins two physical lines inside one logical line. Scanners
// that skip the joint move over both characters at once.
bool is_joint(const std::string& s, size_t i) { return i + 1 < s.size() && s[i] == '\\' && s[i + 1] == '\n'; }

// The position after the "*/" that closes a comment, searching from i, or
// npos.
size_t find_close(const std::string& s, size_t i) {
  while (i < s.size()) {
    // The double-byte test comes first, so neither half of a pair can be mistaken for part of the
    // closing mark.
    if (is_dbcs_at(s, i)) {
      i += 2;
    } else if (s[i] == '*' && i + 1 < s.size() && s[i + 1] == '/') {
      return i + 2;
    } else {
      ++i;
    }
  }
  return std::string::npos;
}

// A comment that runs to the end of the line starts at i.
bool line_comment_at(const std::string& s, size_t i, bool bang) {
  const char c = s[i];
  if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') return true;
  if (c == ';' && g_pp.semi_comment) return true;
  // bang is false where '!' has to stay an operator: PPscan_token needs it for "!" and "!=" in
  // expressions.
  if (c == '!' && bang && g_pp.bang_comment) return true;
  return false;
}

bool block_comment_at(const std::string& s, size_t i) {
  return s[i] == '/' && i + 1 < s.size() && s[i + 1] == '*';
}

// The quick scanner's tokens: the kind and where the token stands in the
// line (its text is s[at, at + len)).
struct QuickTok {
  int kind = kTkEnd;
  size_t at = 0;
  size_t len = 0;
};

// A cursor that borrows the string, which must therefore outlive it. After next() returns, callers
// read p for the position behind the token and inside for whether a block comment is still open.
struct Quick {
  const std::string& s;
  size_t p;
  bool inside;

  QuickTok next() {
    QuickTok t;
    const size_t n = s.size();
    for (;;) {
      if (inside) {
        const size_t e = find_close(s, p);
        // With no closing mark the rest of the line is comment. inside stays true, and that is how
        // the caller learns that the comment runs on into the next line.
        if (e == std::string::npos) {
          p = n;
          return t;
        }
        p = e;
        inside = false;
      }
      if (p >= n) return t;
      const char c = s[p];
      if (is_name_char(static_cast<unsigned char>(c))) {
        const size_t b = p;
        while (++p < n && is_name_char(static_cast<unsigned char>(s[p]))) {
        }
        t.kind = kTkIdent;
        t.at = b;
        t.len = p - b;
        return t;
      }
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        ++p;
      } else if (is_joint(s, p)) {
        p += 2;
      } else if (block_comment_at(s, p)) {
        inside = true;
        p += 2;
      } else if (line_comment_at(s, p, true)) {
        // Everything up to the end of the logical line is dropped, so later calls keep returning
        // kTkEnd.
        p = n;
        return t;
      } else if (is_dbcs_at(s, p)) {
        t.kind = kTkDbcs;
        t.at = p;
        t.len = 2;
        p += 2;
        return t;
      } else {
        t.kind = static_cast<unsigned char>(c);
        t.at = p;
        t.len = 1;
        ++p;
        return t;
      }
    }
  }
};

// Reads the next logical line of the top frame while a comment of a
// directive or body runs over the line end. False at the end of input.
bool next_comment_line() {
  PpFrame* t = top();
  // The count so far plus the phys of the frame being read is taken before PPget_line runs and put
  // back afterwards, together with stmt_counted. The statement's figures thus carry on across the
  // lines of the comment, whatever PPget_line does to them. Without a frame, 0 is added.
  const uint32_t keep = g_pp.stmt_extra + (t ? t->phys : 0);
  const bool counted = g_pp.stmt_counted;
  const int r = PPget_line();
  g_pp.stmt_extra = keep;
  g_pp.stmt_counted = counted;
  return r == 0;
}

// Skips a block comment that starts at pos ("/*"): over following lines
// when it does not close on this one. False when the input ended first.
bool skip_block_comment() {
  size_t e = find_close(g_pp.line, g_pp.pos + 2);
  while (e == std::string::npos) {
    if (!next_comment_line()) {
      // The comment is recorded as still open and the line as used up, so a caller that gives up
      // here leaves a consistent state behind.
      g_pp.in_comment = true;
      g_pp.pos = g_pp.line.size();
      return false;
    }
    // A fresh line is already inside the comment, so it is searched from its first character.
    e = find_close(g_pp.line, 0);
  }
  g_pp.pos = e;
  return true;
}

// Advances i past the whole escape, so the caller continues with the next character. s[i] must
// exist; char_value checks that before the call.
int escape_value(const std::string& s, size_t& i) {
  // s[i] is the character after the backslash.
  const char c = s[i++];
  switch (c) {
    case 'n': return '\n';
    case 't': return '\t';
    case 'r': return '\r';
    case 'a': return 7;
    case 'b': return 8;
    case 'f': return 12;
    case 'v': return 11;
    case 'x':
    case 'X': {
      int v = 0, n = 0;
      // At most two hex digits are taken: "\x414" gives 0x41 and leaves the '4' as a character of
      // its own. With no digit at all the value is 0.
      while (i < s.size() && n < 2 && AMhexdigit(static_cast<unsigned char>(s[i])) < 16) {
        v = v * 16 + AMhexdigit(static_cast<unsigned char>(s[i++]));
        ++n;
      }
      return v;
    }
    default:
      if (c >= '0' && c <= '7') {
        int v = c - '0', n = 1;
        // Up to three octal digits count, and the result is cut to a byte: "\101" is 65, while
        // "\777" is 511 and becomes 255.
        while (i < s.size() && n < 3 && s[i] >= '0' && s[i] <= '7') {
          v = v * 8 + (s[i++] - '0');
          ++n;
        }
        return v & 0xFF;
      }
      return static_cast<unsigned char>(c);
  }
}

// The value of the characters between the apostrophes, big-endian.
uint32_t char_value(const std::string& inner, bool* too_long) {
  // Each character or escape shifts the earlier ones up by a byte, so 'AB' gives 0x4142. Beyond
  // four bytes the first ones fall out at the top and too_long is set. A lone backslash at the
  // very end stands for itself.
  uint32_t v = 0;
  size_t bytes = 0;
  for (size_t i = 0; i < inner.size();) {
    int b;
    if (inner[i] == '\\' && i + 1 < inner.size()) {
      ++i;
      b = escape_value(inner, i);
    } else {
      b = static_cast<unsigned char>(inner[i++]);
    }
    v = (v << 8) | static_cast<uint32_t>(b & 0xFF);
    ++bytes;
  }
  *too_long = bytes > 4;
  return v;
}

// The result 0 means that the letter is no radix prefix; callers use it as the test as well as for
// the value.
int radix_of_prefix(char c) {
  switch (c) {
    case 'B': case 'b': return 2;
    case 'D': case 'd': return 10;
    case 'H': case 'h': return 16;
    case 'Q': case 'q': return 8;
    default: return 0;
  }
}

// Reads a number at pos (a digit, or a radix letter and an apostrophe).
PpToken read_number() {
  const std::string& s = g_pp.line;
  const size_t b = g_pp.pos;
  // Reading past the end yields 0, which lets the lookahead below go without bounds checks. The
  // loops over name characters rely on 0 not being one.
  auto ch = [&](size_t i) -> int { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0; };
  int radix = 10;
  size_t d = b;
  bool take_h = false;
  // The caller has already seen the apostrophe behind the letter, so both characters are skipped
  // unchecked: H'1F starts its digits at the '1'.
  if (is_letter(ch(b))) {
    radix = radix_of_prefix(static_cast<char>(ch(b)));
    d = b + 2;
  } else if (ch(b) != '0') {
    radix = 10;
  } else {
    const int n = ch(b + 1);
    size_t run_end = b + 2;
    while (is_name_char(ch(run_end))) ++run_end;
    const bool run = run_end > b + 2;
    // A leading "0b" is ambiguous, since b is also a hex digit, and a final H settles it. "0b1" is
    // binary 1, but "0b1h" is hexadecimal: the digits start at the b, giving 11 * 16 + 1 = 177,
    // and take_h makes the H part of the number.
    const bool ends_h = run && (ch(run_end - 1) == 'H' || ch(run_end - 1) == 'h');
    if (n == 'x' || n == 'X') {
      radix = 16;
      d = b + 2;
    } else if (n == 'b' || n == 'B') {
      if (ends_h) {
        radix = 16;
        d = b + 1;
        take_h = true;
      } else if (run) {
        radix = 2;
        d = b + 2;
      } else {
        // A bare "0b" is read as the decimal digit 0 followed by a stray letter, which ends up as
        // malformed below.
        radix = 10;
        d = b;
      }
    } else if (n == 'd' || n == 'D') {
      if (ends_h) {
        radix = 16;
        d = b + 1;
        take_h = true;
      } else {
        radix = 8;
        d = b + 2;
      }
    } else {
      // The leading zero is itself a digit of the octal number, so "0" alone is a valid zero and
      // "017" is 15.
      radix = 8;
      d = b;
    }
  }
  uint32_t v = 0;
  bool overflow = false;
  size_t i = d, digits = 0;
  while (i < s.size()) {
    const int dig = AMhexdigit(ch(i));
    if (dig >= radix) break;
    const uint32_t nv = v * static_cast<uint32_t>(radix) + static_cast<uint32_t>(dig);
    if (nv != 0 && nv <= v) overflow = true;
    v = nv;
    ++digits;
    ++i;
  }
  if (take_h && (ch(i) == 'H' || ch(i) == 'h')) ++i;
  const int s1 = std::toupper(ch(i));
  // One L and one U are accepted in either order and case. A repeated letter, as in "10LL", is not
  // taken as a suffix and makes the number malformed.
  if (s1 == 'L' || s1 == 'U') {
    ++i;
    const int s2 = std::toupper(ch(i));
    if ((s2 == 'L' || s2 == 'U') && s2 != s1) ++i;
  }
  bool malformed = digits == 0;
  // The rest of the word is swallowed into the same token, so "12xyz" causes one warning and not a
  // second token. The value read so far, here 12, is still returned.
  if (is_name_char(ch(i))) {
    malformed = true;
    while (is_name_char(ch(i))) ++i;
  }
  PpToken t;
  t.kind = kTkNumber;
  t.value = v;
  t.text = s.substr(b, i - b);
  g_pp.pos = i;
  if (malformed) PPwarn(1, 116, t.text);
  if (overflow) PPwarn(1, 128, t.text);
  return t;
}

}  // namespace

// Classifies g_pp.line by its first two tokens. For an ordinary line g_pp.in_comment is left as it
// was at the line start, because the expansion scanner goes over the same line again from there;
// for empty and null lines nobody has to, so the state at the end is stored here.
LineClass PPcls_line(const DirectiveEntry** entry) {
  *entry = nullptr;
  if (!g_pp.in_comment) {
    // A line whose first token is a name (most lines) is ordinary; the
    // name itself need not be read.
    const std::string& s = g_pp.line;
    size_t p = 0;
    while (p < s.size() && (s[p] == ' ' || s[p] == '\t' || s[p] == '\n' || s[p] == '\r')) ++p;
    if (p < s.size() && is_name_char(static_cast<unsigned char>(s[p]))) return kLineOrdinary;
  }
  Quick q{g_pp.line, 0, g_pp.in_comment};
  const QuickTok t1 = q.next();
  if (t1.kind == kTkEnd) {
    g_pp.in_comment = q.inside;
    return kLineEmpty;
  }
  if (t1.kind != '#') return kLineOrdinary;
  const QuickTok t2 = q.next();
  if (t2.kind == kTkEnd) {
    g_pp.in_comment = q.inside;
    return kLineNull;
  }
  if (t2.kind != kTkIdent) return kLineOrdinary;
  // Directive names are looked up in upper case with the '#' in front, so "# include" and
  // "#Include" both search for "#INCLUDE".
  std::string key = "#";
  for (size_t i = 0; i < t2.len; ++i)
    key += static_cast<char>(std::toupper(static_cast<unsigned char>(g_pp.line[t2.at + i])));
  const DirectiveEntry* e = PPfind_directive(key);
  // An unknown name after '#' is no error at this point: the line passes as ordinary text.
  if (!e) return kLineOrdinary;
  *entry = e;
  g_pp.pos = q.p;
  g_pp.in_comment = false;
  return kLineDirective;
}

// Runs through the whole line only for its effect on the comment state, without touching g_pp.
bool quick_comment_state(const std::string& s, bool inside) {
  Quick q{s, 0, inside};
  while (q.next().kind != kTkEnd) {
  }
  return q.inside;
}

bool quick_has_token(const std::string& s) {
  Quick q{s, 0, false};
  return q.next().kind != kTkEnd;
}

// The view points into s and is valid only as long as s is alive and unchanged. It is empty when
// the first token is something other than a name; after is set in either case.
std::string_view quick_first_ident(const std::string& s, size_t* after) {
  Quick q{s, 0, false};
  const QuickTok t = q.next();
  if (after) *after = q.p;
  return t.kind == kTkIdent ? std::string_view(s).substr(t.at, t.len) : std::string_view();
}

// Finds the extent of one token without copying it. Blanks and comments come back as kTkBlank with
// their true length, so the spans put end to end cover the line completely. Newlines passed on the
// way move the line count through advance_line.
ExpSpan PPscan_span(const std::string& s, size_t p) {
  ExpSpan t;
  const size_t n = s.size();
  if (p >= n) return t;
  auto comment_newlines = [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i)
      if (s[i] == '\n') {
        advance_line();
        // When comments are not kept, their newlines vanish from the output; the count lets them
        // be made up for.
        if (!g_pp.keep_comments) ++g_pp.lost_newlines;
      }
  };
  // The line began inside a comment. Everything up to and including the closing mark is one blank,
  // and if there is none the flag stays set for the next line.
  if (g_pp.in_comment) {
    const size_t e = find_close(s, p);
    const size_t end = e == std::string::npos ? n : e;
    if (e != std::string::npos) g_pp.in_comment = false;
    comment_newlines(p, end);
    t.kind = kTkBlank;
    t.len = end - p;
    return t;
  }
  const char c = s[p];
  const auto uc = static_cast<unsigned char>(c);
  size_t i = p;
  if (c == '\n') {
    advance_line();
    t.kind = kTkNewline;
    t.len = 1;
    return t;
  }
  if (c == ' ' || c == '\t' || c == '\r') {
    while (i < n && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r')) ++i;
    t.kind = kTkBlank;
  } else if (is_name_char(uc)) {
    // For H'1F this yields "H'" here and "1F" on the next call.
    if (p + 1 < n && s[p + 1] == '\'' && (radix_of_prefix(c) != 0 || c == 'F' || c == 'f')) {
      // A radix prefix: the apostrophe starts no character constant.
      i = p + 2;
    } else {
      while (i < n && is_name_char(static_cast<unsigned char>(s[i]))) ++i;
    }
    t.kind = kTkIdent;
  } else if (block_comment_at(s, p)) {
    const size_t e = find_close(s, p + 2);
    i = e == std::string::npos ? n : e;
    if (e == std::string::npos) g_pp.in_comment = true;
    comment_newlines(p, i);
    t.kind = kTkBlank;
  } else if (line_comment_at(s, p, true)) {
    i = n;
    t.kind = kTkBlank;
  } else if (c == '"' || c == '\'') {
    ++i;
    while (i < n) {
      // The character after a backslash cannot end the constant, so an escaped quote is passed
      // over with it.
      if (s[i] == '\\' && i + 1 < n) {
        if (s[i + 1] == '\n') advance_line();
        i += 2;
      } else if (s[i] == c) {
        ++i;
        break;
      } else if (is_dbcs_at(s, i)) {
        i += 2;
      } else {
        ++i;
      }
    }
    t.kind = c == '"' ? kTkString : kTkChar;
  } else if (c == '<' && g_pp.directive == kDirInclude) {
    ++i;
    bool closed = false;
    while (i < n) {
      if (is_dbcs_at(s, i)) {
        i += 2;
      } else if (s[i] == '>') {
        ++i;
        closed = true;
        break;
      } else {
        ++i;
      }
    }
    t.kind = kTkString;
    if (!closed) {
      PPwarn(1, 127, "");
      // The missing '>' is not in the source, so it cannot be part of the span. The flag tells
      // PPscan_expand to append it.
      t.close_angle = true;
    }
  } else if (is_dbcs_at(s, p)) {
    i = p + 2;
    t.kind = kTkDbcs;
  } else {
    i = p + 1;
    t.kind = uc;
  }
  t.len = i - p;
  return t;
}

// Fast path for a line without anything to expand. True means that it is finished, with blank runs
// and a trailing line comment reduced to single blanks unless keep is set. False means that the
// full scanner must do it, and s is then untouched, because the copy is swapped in only at the
// end.
bool PPexpand_plain(std::string& s, size_t from, bool keep) {
  if (g_pp.in_comment) return false;
  const size_t n = s.size();
  const char* const r = s.data();
  const bool semi = g_pp.semi_comment, bang = g_pp.bang_comment;
  // The expanded line is made here and swapped in when the line qualifies;
  // it is never longer than the line.
  static std::string out;
  char* w = nullptr;
  if (!keep) {
    out.resize(n + 16);  // room for the fixed-size moves below
    w = out.data();
    // The first from characters are taken over unexamined.
    std::memcpy(w, r, from);
    w += from;
  }
  size_t i = from;
  while (i < n) {
    const char c = r[i];
    const auto uc = static_cast<unsigned char>(c);
    size_t e = i + 1;
    if (c == ' ' || c == '\t' || c == '\r') {
      while (e < n && (r[e] == ' ' || r[e] == '\t' || r[e] == '\r')) ++e;
      if (!keep) *w++ = ' ';
      i = e;
      continue;
    }
    if (is_name_char(uc)) {
      if (e < n && r[e] == '\'' && (radix_of_prefix(c) != 0 || c == 'F' || c == 'f')) {
        e = i + 2;
      } else {
        while (e < n && is_name_char(static_cast<unsigned char>(r[e]))) ++e;
      }
      // The hash only for a name that passes the filter.
      const std::string_view name(r + i, e - i);
      const PpMacro* m = PPmaybe_macro(name) ? PPsch_macro(name, PPhash(name)) : nullptr;
      // Any macro other than a block macro needs real expansion, so the line does not qualify.
      if (m && m->kind != kMacBlock) return false;
    } else if (uc >= 0x80 || c == '\\' || c == '\n' || c == '/' || c == ';' || c == '!') {
      if (c == '/' && e < n && r[e] == '/') {
        // A line comment from here.
      } else if ((c == ';' && semi) || (c == '!' && bang)) {
        // Likewise.
      } else if (c == '/' && !(e < n && r[e] == '*')) {
        if (!keep) *w++ = c;
        i = e;
        continue;
      } else if (c == ';' || c == '!') {
        if (!keep) *w++ = c;
        i = e;
        continue;
      } else {
        // A double-byte lead, a backslash, a newline or the start of a block comment needs the
        // state handling of PPscan_span.
        return false;
      }
      // The comment gets a blank of its own even after one: "a  b ;x" becomes "a b" and two blanks
      // when ';' starts comments.
      if (!keep) *w++ = ' ';
      i = n;
      break;
    } else if (c == '"' || c == '\'') {
      while (e < n) {
        const auto d = static_cast<unsigned char>(r[e]);
        // Inside quotes only plain characters are handled here; an escape, a newline or a high
        // byte hands the line over.
        if (d >= 0x80 || d == '\\' || d == '\n') return false;
        ++e;
        if (d == uc) break;
      }
    }
    if (!keep) {
      // Short tokens go over in one fixed-size move where the line's
      // buffer holds 16 bytes from the token on.
      if (e - i <= 16 && i + 16 <= s.capacity())
        std::memcpy(w, r + i, 16);
      else
        std::memcpy(w, r + i, e - i);
      // w moves by the token's real length, so surplus bytes of a fixed-size move are overwritten
      // by the next token or cut off by the final resize.
      w += e - i;
    }
    i = e;
  }
  if (!keep) {
    out.resize(static_cast<size_t>(w - out.data()));
    s.swap(out);
  }
  return true;
}

ExpTok PPscan_expand(const std::string& s, size_t p, bool want_text) {
  const ExpSpan sp = PPscan_span(s, p);
  ExpTok t;
  t.kind = sp.kind;
  t.len = sp.len;
  if (sp.kind == kTkEnd) return t;
  // Names get their text even when it was not asked for. t.len remains the length in the source,
  // one less than the text when a '>' is appended, so callers must advance by t.len.
  if (want_text || sp.kind == kTkIdent || sp.close_angle) t.text = s.substr(p, sp.len);
  if (sp.close_angle) t.text += '>';
  return t;
}

// Returns the next token of the directive, skipping blanks, joints and comments. s and p are
// references to g_pp.line and g_pp.pos, so they follow when skip_block_comment loads another line
// or read_number moves on.
PpToken PPscan_token() {
  std::string& s = g_pp.line;
  for (;;) {
    PpToken t;
    size_t& p = g_pp.pos;
    if (p >= s.size()) return t;
    const char c = s[p];
    const int uc = static_cast<unsigned char>(c);
    if (c == ' ' || c == '\t' || c == '\r') {
      ++p;
      continue;
    }
    if (is_joint(s, p)) {
      p += 2;
      advance_line();
      continue;
    }
    if (c == '\n') {
      ++p;
      advance_line();
      continue;
    }
    if (block_comment_at(s, p)) {
      if (!skip_block_comment()) return PpToken{};
      continue;
    }
    if (line_comment_at(s, p, false)) {
      p = s.size();
      return t;
    }
    if (is_letter(uc) || c == '_') {
      // This has to precede the name case, or the letter of H'1F would come back as a name.
      if (radix_of_prefix(c) != 0 && p + 1 < s.size() && s[p + 1] == '\'') return read_number();
      const size_t b = p;
      while (p < s.size() && is_name_char(static_cast<unsigned char>(s[p]))) ++p;
      t.kind = kTkIdent;
      t.text = s.substr(b, p - b);
      return t;
    }
    if (c >= '0' && c <= '9') return read_number();
    if (c == '"') {
      t.kind = kTkString;
      t.text = "\"";
      ++p;
      bool closed = false;
      while (p < s.size()) {
        // Tested before the general backslash case, which would copy the joint into the text.
        if (is_joint(s, p)) {
          p += 2;
          advance_line();
        } else if (s[p] == '\\' && p + 1 < s.size()) {
          // Escapes stay undecoded in the text of a string, unlike in a character constant, whose
          // value is computed.
          t.text.append(s, p, 2);
          p += 2;
        } else if (s[p] == '"') {
          t.text += '"';
          ++p;
          closed = true;
          break;
        } else if (is_dbcs_at(s, p)) {
          t.text.append(s, p, 2);
          p += 2;
        } else {
          t.text += s[p++];
        }
      }
      if (!closed) {
        PPwarn(1, 126, "");
        // The text ends in a quote even if the source lacks it, so users of the token can count on
        // both.
        t.text += '"';
      }
      return t;
    }
    if (c == '\'') {
      t.kind = kTkChar;
      const size_t b = ++p;
      bool closed = false;
      std::string inner;
      while (p < s.size()) {
        if (s[p] == '\\' && p + 1 < s.size()) {
          inner.append(s, p, 2);
          p += 2;
        } else if (s[p] == '\'') {
          closed = true;
          break;
        } else if (is_dbcs_at(s, p)) {
          inner.append(s, p, 2);
          p += 2;
        } else {
          inner += s[p++];
        }
      }
      t.text = "'" + s.substr(b, p - b) + "'";
      if (closed) {
        ++p;
      } else {
        PPwarn(1, 125, "");
      }
      // The value comes from the escapes decoded by char_value, whereas the text keeps them as
      // written.
      bool too_long = false;
      t.value = char_value(inner, &too_long);
      if (too_long) PPwarn(1, 128, t.text);
      return t;
    }
    if (is_dbcs_at(s, p)) {
      // Adjacent pairs form a single token here, while PPscan_span and PPscan_raw return them one
      // at a time.
      const size_t b = p;
      while (is_dbcs_at(s, p)) p += 2;
      t.kind = kTkDbcs;
      t.text = s.substr(b, p - b);
      return t;
    }
    static const struct {
      const char* text;
      int kind;
    } kPairs[] = {{"<<", kTkShl}, {">>", kTkShr}, {"<=", kTkLe}, {">=", kTkGe},
                  {"==", kTkEq},  {"!=", kTkNe},  {"&&", kTkAndAnd}, {"||", kTkOrOr}};
    if (p + 1 < s.size()) {
      // Pairs are tried before single characters, otherwise "<=" would come back as '<' and '='.
      for (const auto& pr : kPairs) {
        if (s[p] == pr.text[0] && s[p + 1] == pr.text[1]) {
          t.kind = pr.kind;
          t.text = pr.text;
          p += 2;
          return t;
        }
      }
    }
    // Any other character is its own kind, taken as unsigned so that high bytes do not turn
    // negative.
    t.kind = uc;
    t.text = std::string(1, c);
    ++p;
    return t;
  }
}

PpToken PPscan_raw() {
  std::string& s = g_pp.line;
  size_t& p = g_pp.pos;
  PpToken t;
  if (p >= s.size()) return t;
  const char c = s[p];
  if (is_joint(s, p)) {
    p += 2;
    advance_line();
    // A joint yields a blank with empty text, so it separates tokens but adds nothing to the
    // stored text.
    t.kind = kTkBlank;
    return t;
  }
  const bool blank_start = c == ' ' || c == '\t' || c == '\r' || c == '\n' || block_comment_at(s, p) ||
                           line_comment_at(s, p, true);
  if (blank_start) {
    // A run of blanks and comments is one blank.
    while (p < s.size()) {
      const char d = s[p];
      if (d == ' ' || d == '\t' || d == '\r') {
        ++p;
      } else if (d == '\n') {
        ++p;
        advance_line();
      } else if (block_comment_at(s, p)) {
        // On failure the input has ended inside the comment; the blank collected so far is still
        // returned.
        if (!skip_block_comment()) break;
      } else if (line_comment_at(s, p, true)) {
        p = s.size();
      } else {
        break;
      }
    }
    t.kind = kTkBlank;
    t.text = " ";
    return t;
  }
  const size_t b = p;
  if (is_name_char(static_cast<unsigned char>(c))) {
    while (p < s.size() && is_name_char(static_cast<unsigned char>(s[p]))) ++p;
    t.kind = kTkIdent;
  } else if (c == '"') {
    ++p;
    while (p < s.size()) {
      if ((s[p] == '\\' && p + 1 < s.size()) || is_dbcs_at(s, p)) {
        p += 2;
      } else if (s[p++] == '"') {
        break;
      }
    }
    t.kind = kTkString;
  } else if (is_dbcs_at(s, p)) {
    p += 2;
    t.kind = kTkDbcs;
  } else {
    ++p;
    t.kind = static_cast<unsigned char>(c);
  }
  t.text = s.substr(b, p - b);
  return t;
}

// Reads a file name without its delimiters: <a.h> gives kTkAngle with the text a.h. If nothing is
// left on the line, the token is empty and missing stays false.
PpToken PPscan_name(bool* missing) {
  std::string& s = g_pp.line;
  size_t& p = g_pp.pos;
  *missing = false;
  PpToken t;
  while (p < s.size()) {
    if (s[p] == ' ' || s[p] == '\t' || s[p] == '\r') {
      ++p;
    } else if (is_joint(s, p)) {
      p += 2;
      advance_line();
    } else {
      break;
    }
  }
  if (p >= s.size()) return t;
  char close = 0;
  if (s[p] == '<') {
    close = '>';
    t.kind = kTkAngle;
    ++p;
  } else if (s[p] == '"') {
    close = '"';
    t.kind = kTkString;
    ++p;
  } else {
    // A name without delimiters counts as a quoted one and ends at the first space or tab.
    t.kind = kTkString;
  }
  bool closed = false;
  while (p < s.size()) {
    if (is_joint(s, p)) {
      p += 2;
      advance_line();
    } else if (is_dbcs_at(s, p)) {
      t.text.append(s, p, 2);
      p += 2;
    } else if (s[p] == '\\' && p + 1 < s.size()) {
      // The backslash is kept with the character after it, so an escaped delimiter does not close
      // the name.
      t.text.append(s, p, 2);
      p += 2;
    } else if (close && s[p] == close) {
      ++p;
      closed = true;
      break;
    } else if (!close && (s[p] == ' ' || s[p] == '\t')) {
      break;
    } else {
      t.text += s[p++];
    }
  }
  if (close && !closed) {
    *missing = true;
    PPwarn(1, close == '"' ? 126 : 127, "");
  }
  return t;
}

// For callers that have already read one token too many and pass it in; an end token means that
// the line was properly finished.
void PPchk_rest_from(const PpToken& first) {
  if (first.kind != kTkEnd) PPwarn(2, 134, first.text);
  PPskip_rest();
}

// Since PPscan_token skips blanks and comments, these may follow a directive without a warning.
void PPchk_rest() { PPchk_rest_from(PPscan_token()); }

void PPskip_rest() { g_pp.pos = g_pp.line.size(); }

}  // namespace kzasm::pp
