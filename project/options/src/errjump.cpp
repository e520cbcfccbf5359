#include "kzopt/errjump.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "kzopt/host.h"
#include "kzopt/messages.h"
#include "kzopt/paths.h"
#include "kzsettings/ini.h"
#include "kzsettings/profile.h"
#include "kzsys/drives.h"
#include "kzsys/files.h"
#include "kzsys/text.h"

namespace kzopt {
namespace {

constexpr const char* kSection = "Manager\\ERRJMP";

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The code page 932 lead bytes (kzsys::sjis_is_lead), in line: the matcher
// steps every character of a line with it.
inline bool is_lead(char c) {
  const auto b = static_cast<uint8_t>(c);
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

size_t char_len(const std::string& s, size_t i) { return (is_lead(s[i]) && i + 1 < s.size()) ? 2 : 1; }

bool percent_letter(const std::string& c) {
  return c.size() == 1 && std::string("fFlh*[xXdDeEaA").find(c[0]) != std::string::npos;
}

bool is_percent_token(const std::string& t) { return t.size() == 2 && t[0] == '%' && percent_letter(t.substr(1)); }

void show(int id, bool quiet) {
  if (!quiet) host().message_box(id, "", "", false, kMbOk);
}

// Existence of a candidate in native form: the exact name first, then one
// whose components match ignoring case.
bool exists_nocase(const std::string& native) {
  struct stat st;
  // The exact name answers with one system call; only a miss asks for the
  // name's case to be matched.
  if (::stat(native.c_str(), &st) == 0) return !S_ISDIR(st.st_mode);
  const std::string found = kzsys::match_name_case(native);
  return found != native && ::stat(found.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string& relative_base() {
  static std::string b;
  return b;
}

// The innermost scan batch alive on this thread.
thread_local ErrScanBatch* scan_batch = nullptr;

bool file_exists_now(const std::string& candidate) {
  std::string n;
  std::string clean;
  for (char c : candidate)
    if (c != '"') clean += c;
  if (kzsys::to_native(clean, n) != kzsys::NativeStatus::ok || n.empty()) return false;
  if (n[0] != '/' && !relative_base().empty()) n = relative_base() + n;
  return exists_nocase(n);
}

bool file_exists(const std::string& candidate) { return ErrScanFileExists(candidate); }

std::string trim_right(std::string s) {
  while (!s.empty() && is_space(s.back())) s.pop_back();
  return s;
}
std::string trim(std::string s) {
  s = trim_right(s);
  size_t a = 0;
  while (a < s.size() && is_space(s[a])) ++a;
  return s.substr(a);
}

// Position of the first character of s that belongs to the delimiter.
size_t find_delim(const std::string& s, const std::string& d) {
  for (size_t i = 0; i < s.size(); i += char_len(s, i)) {
    if (d == " ") {
      if (s[i] == ' ' || s[i] == '\t' || s[i] == '\n') return i;
    } else if (s.compare(i, d.size(), d) == 0) {
      return i;
    }
  }
  return std::string::npos;
}

void skip_to(std::string& rest, const std::string& d, std::string* taken) {
  const size_t p = d.empty() ? std::string::npos : find_delim(rest, d);
  if (p == std::string::npos) {
    if (taken) *taken = rest;
    rest.clear();
    return;
  }
  if (taken) *taken = rest.substr(0, p);
  rest = rest.substr(p + (d == " " ? 1 : d.size()));
}

class Matcher {
 public:
  Matcher(bool quiet, bool lookahead) : lookahead_(lookahead) { reader_.quiet = quiet; }

  // check_files false: %f takes a candidate without asking the file system
  // (the look-ahead that tells whether the rest can still match).
  int run(std::string rest, std::string syntax, bool check_files, ErrScanResult& r) {
    int flags = 0;
    r = ErrScanResult{};
    while (!syntax.empty()) {
      const std::string t = reader_.NextToken(syntax, true);
      if (t == "%f") {
        const std::string d = reader_.NextToken(syntax, true);
        std::string file;
        if (!take_file(rest, d, syntax, check_files, file)) return 0;
        r.file = file;
        flags |= kScanFile;
      } else if (t == "%l") {
        const char* s = rest.c_str();
        char* end = nullptr;
        errno = 0;
        const unsigned long v = std::strtoul(s, &end, 10);
        if (end != s) {
          r.line = static_cast<uint32_t>(v);
          rest = rest.substr(static_cast<size_t>(end - s));
        } else {
          r.line = 0;
        }
        flags |= kScanLine;
      } else if (t == "%*") {
        skip_to(rest, reader_.NextToken(syntax, true), nullptr);
      } else if (t == "%[") {
        reader_.set_end = false;
        std::string set;
        while (!reader_.set_end && !syntax.empty()) {
          const std::string m = reader_.NextToken(syntax, true);
          if (reader_.set_end) break;
          if (m.empty()) return 0;
          set += m;
        }
        size_t i = 0;
        while (i < rest.size()) {
          const size_t n = char_len(rest, i);
          const std::string ch = rest.substr(i, n);
          bool in = false;
          for (size_t k = 0; k < set.size(); k += char_len(set, k))
            if (set.compare(k, char_len(set, k), ch) == 0) in = true;
          if (!in) break;
          i += n;
        }
        rest = rest.substr(i);
      } else if (t == "%h") {
        std::string help;
        skip_to(rest, reader_.NextToken(syntax, true), &help);
        r.help = help;
        if (!help.empty()) flags |= kScanHelp;
      } else if (t.empty()) {
        return 0;
      } else {
        if (NextLexeme(rest) != t) return 0;
      }
    }
    return flags | 0x100;  // 0x100: matched, whatever was found
  }

 private:
  bool exists(const std::string& candidate, const std::string& rest_after, const std::string& syntax_after,
              bool check_files) {
    if (!check_files) return true;
    if (lookahead_ && syntax_after.find("%f") == std::string::npos) {
      // Only a candidate after which the rest of the syntax can still match
      // is worth a file-system test.
      Matcher probe(true, false);
      ErrScanResult unused;
      if (!probe.run(rest_after, syntax_after, false, unused)) return false;
    }
    return file_exists(candidate);
  }

  bool take_file(std::string& rest, const std::string& d, const std::string& syntax_after, bool check_files,
                 std::string& file) {
    if (d.empty()) {
      const std::string c = trim_right(rest);
      if (!exists(c, "", syntax_after, check_files)) return false;
      file = c;
      rest.clear();
      return true;
    }
    std::string candidate, work = rest;
    for (;;) {
      const size_t p = find_delim(work, d);
      if (p == std::string::npos) {
        candidate += work;
        candidate = trim_right(candidate);
        if (!exists(candidate, "", syntax_after, check_files)) return false;
        file = candidate;
        rest.clear();
        return true;
      }
      candidate += work.substr(0, p);
      work = work.substr(p);
      const std::string lex = NextLexeme(work);
      if (exists(candidate, work, syntax_after, check_files)) {
        rest = work;
        file = trim(candidate);
        return true;
      }
      candidate += lex;
    }
  }

  bool lookahead_;
  TokenReader reader_;
};

// The literal characters that a match must meet in the line, in order:
// every plain token of the syntax but blanks (which match any white space)
// and the delimiters after %f, %* and %h (a delimiter that is not found
// does not end a match). The rest of the line is always a suffix of it, so
// a line without them in order cannot match. false when the syntax does
// not read.
bool required_literals(std::string syntax, std::vector<std::string>& out) {
  TokenReader reader;
  reader.quiet = true;
  while (!syntax.empty()) {
    const std::string t = reader.NextToken(syntax, true);
    if (t.empty()) return false;
    if (t == "%f" || t == "%*" || t == "%h") {
      reader.NextToken(syntax, true);
    } else if (t == "%[") {
      reader.set_end = false;
      while (!reader.set_end && !syntax.empty()) {
        const std::string m = reader.NextToken(syntax, true);
        if (reader.set_end) break;
        if (m.empty()) return false;
      }
    } else if (t != "%l" && t != " ") {
      out.push_back(t);
    }
  }
  return true;
}

bool holds_in_order(std::string_view line, const std::vector<std::string>& literals) {
  size_t at = 0;
  for (const auto& l : literals) {
    const size_t p = l.size() == 1 ? line.find(l[0], at) : line.find(l, at);
    if (p == std::string_view::npos) return false;
    at = p + l.size();
  }
  return true;
}

// required_literals of the syntaxes met lately; null for one that does not
// read.
const std::vector<std::string>* literals_of(const std::string& syntax) {
  struct Entry {
    std::string syntax;
    bool ok;
    std::vector<std::string> literals;
  };
  thread_local std::vector<Entry> cache;
  for (const auto& e : cache)
    if (e.syntax == syntax) return e.ok ? &e.literals : nullptr;
  if (cache.size() >= 32) cache.clear();
  Entry e{syntax, false, {}};
  e.ok = required_literals(syntax, e.literals);
  cache.push_back(std::move(e));
  return cache.back().ok ? &cache.back().literals : nullptr;
}

// ---- The compiled form of a syntax -----------------------------------------------------
// A syntax that reads without fault is split into its tokens once and kept
// with its required literals; the match then walks the tokens over views
// of the line, in the steps of Matcher (which stays for the plain form and
// for syntaxes that do not read).

struct SyntaxToken {
  std::string text;
  bool set_end = false;    // a bare "]"
  bool f_after = false;    // the syntax text after this token holds "%f"
};

struct CompiledSyntax {
  std::string syntax;
  bool ok = false;
  std::vector<SyntaxToken> tokens;
  std::vector<std::string> literals;
  // The plain tokens before the first blank or percent token: a matching
  // line begins with them, byte for byte.
  std::string prefix;
};

CompiledSyntax compile(const std::string& syntax) {
  CompiledSyntax c;
  c.syntax = syntax;
  TokenReader reader;
  reader.quiet = true;
  std::string rest = syntax;
  while (!rest.empty()) {
    reader.set_end = false;
    SyntaxToken t;
    t.text = reader.NextToken(rest, true);
    if (t.text.empty()) return c;
    t.set_end = reader.set_end;
    t.f_after = rest.find("%f") != std::string::npos;
    c.tokens.push_back(std::move(t));
  }
  if (!required_literals(syntax, c.literals)) return c;
  for (const SyntaxToken& t : c.tokens) {
    if (t.text == " " || is_percent_token(t.text)) break;
    c.prefix += t.text;
  }
  c.ok = true;
  return c;
}

// The syntaxes met lately, and a slot per syntax length (modulo 8) for the
// last one of that length: a scan that tries its few syntaxes in turn finds
// each at its first compare.
const CompiledSyntax* compiled_of(const std::string& syntax) {
  struct Cache {
    std::vector<std::unique_ptr<CompiledSyntax>> all;
    const CompiledSyntax* slot[8] = {};
  };
  thread_local Cache cache;
  const CompiledSyntax*& hit = cache.slot[syntax.size() & 7];
  if (hit && hit->syntax == syntax) return hit;
  for (const auto& e : cache.all)
    if (e->syntax == syntax) return hit = e.get();
  if (cache.all.size() >= 32) {
    cache.all.clear();
    for (auto& p : cache.slot) p = nullptr;
  }
  cache.all.push_back(std::make_unique<CompiledSyntax>(compile(syntax)));
  return hit = cache.all.back().get();
}

// A byte loop: the prefixes are a few bytes, below the cost of a call.
bool starts_with(std::string_view line, std::string_view prefix) {
  if (line.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (line[i] != prefix[i]) return false;
  return true;
}

size_t view_char_len(std::string_view s, size_t i) { return (is_lead(s[i]) && i + 1 < s.size()) ? 2 : 1; }

// NextLexeme over a view.
std::string_view next_lexeme(std::string_view& source) {
  if (source.empty()) return {};
  if (is_space(source[0])) {
    size_t i = 0;
    while (i < source.size() && is_space(source[i])) ++i;
    source.remove_prefix(i);
    return " ";
  }
  const std::string_view lex = source.substr(0, view_char_len(source, 0));
  source.remove_prefix(lex.size());
  return lex;
}

size_t find_delim_view(std::string_view s, std::string_view d) {
  if (d.empty()) return s.empty() ? std::string_view::npos : 0;  // as an empty compare matches
  const bool blank = d == " ";
  const char first = d[0];
  for (size_t i = 0; i < s.size(); i += view_char_len(s, i)) {
    if (blank) {
      if (s[i] == ' ' || s[i] == '\t' || s[i] == '\n') return i;
    } else if (s[i] == first && s.substr(i, d.size()) == d) {  // the first byte asked in line
      return i;
    }
  }
  return std::string_view::npos;
}

void skip_to_view(std::string_view& rest, std::string_view d, std::string_view* taken) {
  const size_t p = d.empty() ? std::string_view::npos : find_delim_view(rest, d);
  if (p == std::string_view::npos) {
    if (taken) *taken = rest;
    rest = rest.substr(rest.size());
    return;
  }
  if (taken) *taken = rest.substr(0, p);
  rest.remove_prefix(p + (d == " " ? 1 : d.size()));
}

std::string_view trim_right_view(std::string_view s) {
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view trim_view(std::string_view s) {
  s = trim_right_view(s);
  size_t a = 0;
  while (a < s.size() && is_space(s[a])) ++a;
  return s.substr(a);
}

class CompiledMatcher {
 public:
  explicit CompiledMatcher(const CompiledSyntax& c) : tokens_(c.tokens) {}

  // Matcher::run from token `at` on; rest is always a suffix of the line,
  // so that its data ends where the line's NUL does.
  int run(std::string_view rest, size_t at, bool check_files, ErrScanResult& r) const {
    int flags = 0;
    r.file.clear();  // as a fresh result, keeping the texts' room
    r.line = 0;
    r.help.clear();
    const size_t n = tokens_.size();
    auto next = [&](size_t& i) -> std::string_view {
      return i < n ? std::string_view(tokens_[i++].text) : std::string_view();
    };
    size_t i = at;
    while (i < n) {
      const std::string_view t = tokens_[i++].text;
      if (t == "%f") {
        const std::string_view d = next(i);
        if (!take_file(rest, d, i, check_files, r.file)) return 0;
        flags |= kScanFile;
      } else if (t == "%l") {
        const char* s = rest.empty() ? "" : rest.data();
        char* end = nullptr;
        errno = 0;
        const unsigned long v = std::strtoul(s, &end, 10);
        if (end != s) {
          r.line = static_cast<uint32_t>(v);
          rest.remove_prefix(static_cast<size_t>(end - s));
        } else {
          r.line = 0;
        }
        flags |= kScanLine;
      } else if (t == "%*") {
        skip_to_view(rest, next(i), nullptr);
      } else if (t == "%[") {
        std::string set;
        while (i < n) {
          const SyntaxToken& m = tokens_[i++];
          if (m.set_end) break;
          set += m.text;
        }
        size_t k = 0;
        while (k < rest.size()) {
          const size_t len = view_char_len(rest, k);
          const std::string_view ch = rest.substr(k, len);
          bool in = false;
          for (size_t j = 0; j < set.size(); j += char_len(set, j))
            if (std::string_view(set).substr(j, char_len(set, j)) == ch) in = true;
          if (!in) break;
          k += len;
        }
        rest.remove_prefix(k);
      } else if (t == "%h") {
        std::string_view help;
        skip_to_view(rest, next(i), &help);
        r.help.assign(help);
        if (!help.empty()) flags |= kScanHelp;
      } else {
        if (next_lexeme(rest) != t) return 0;
      }
    }
    return flags | 0x100;
  }

 private:
  bool exists(const std::string& candidate, std::string_view rest_after, size_t after, bool check_files) const {
    if (!check_files) return true;
    // As in Matcher::exists: a syntax without a later %f is tried on the
    // rest first (after > 0: the %f itself was read).
    if (!tokens_[after - 1].f_after) {
      ErrScanResult unused;
      if (!run(rest_after, after, false, unused)) return false;
    }
    return file_exists(candidate);
  }

  bool take_file(std::string_view& rest, std::string_view d, size_t after, bool check_files,
                 std::string& file) const {
    if (d.empty()) {
      const std::string c(trim_right_view(rest));
      if (!exists(c, {}, after, check_files)) return false;
      file = c;
      rest = rest.substr(rest.size());
      return true;
    }
    std::string candidate;
    std::string_view work = rest;
    for (;;) {
      const size_t p = find_delim_view(work, d);
      if (p == std::string_view::npos) {
        candidate += work;
        candidate = trim_right(std::move(candidate));
        if (!exists(candidate, {}, after, check_files)) return false;
        file = candidate;
        rest = rest.substr(rest.size());
        return true;
      }
      candidate += work.substr(0, p);
      work.remove_prefix(p);
      const std::string_view lex = next_lexeme(work);
      if (exists(candidate, work, after, check_files)) {
        rest = work;
        file.assign(trim_view(candidate));
        return true;
      }
      candidate += lex;
    }
  }

  const std::vector<SyntaxToken>& tokens_;
};

// Whether a line can match a syntax that reads: it begins with the
// syntax's prefix and holds its literals in order.
bool could_match(std::string_view line, const CompiledSyntax& c) {
  return starts_with(line, c.prefix) && holds_in_order(line, c.literals);
}

int match(const std::string& line, const std::string& syntax, ErrScanResult& result, bool quiet, bool lookahead) {
  if (lookahead) {
    const CompiledSyntax* c = compiled_of(syntax);
    if (c->ok) {
      if (!could_match(line, *c)) return 0;
      ErrScanResult r;
      const int f = CompiledMatcher(*c).run(line, 0, true, r);
      if (!f) return 0;
      result = std::move(r);
      return f & 0x7;
    }
    if (const auto* literals = literals_of(syntax); literals && !holds_in_order(line, *literals)) return 0;
  }
  Matcher m(quiet, lookahead);
  ErrScanResult r;
  const int f = m.run(line, syntax, true, r);
  if (!f) return 0;
  result = r;
  return f & 0x7;
}

}  // namespace

std::string NextLexeme(std::string& source) {
  if (source.empty()) return {};
  if (is_space(source[0])) {
    size_t i = 0;
    while (i < source.size() && is_space(source[i])) ++i;
    source.erase(0, i);
    return " ";
  }
  const size_t n = char_len(source, 0);
  std::string lex = source.substr(0, n);
  source.erase(0, n);
  return lex;
}

std::string TokenReader::NextToken(std::string& source, bool escapes) {
  const std::string copy = source;
  const std::string c = NextLexeme(source);
  percent_token = false;
  if (c == "%") {
    const std::string c2 = NextLexeme(source);
    if (percent_letter(c2)) {
      percent_token = true;
      return "%" + c2;
    }
    if (c2 == "%") return "%";
    if (!quiet) host().message_box(msg::kSyntaxUndefinedMacro, "", "", false, kMbOk);
    source = copy;
    return {};
  }
  if (c == "\\" && escapes) {
    const std::string c2 = NextLexeme(source);
    if (c2 == "%" || c2 == "\\" || c2 == "]") return c2;
    if (c2 == "t") return " ";
    if (!quiet) host().message_box(msg::kSyntaxBadEscape, "", "", false, kMbOk);
    source = copy;
    return {};
  }
  if (c == "]") set_end = true;
  return c;
}

int MatchErrorLine(const std::string& line, const std::string& syntax, ErrScanResult& result, bool quiet) {
  return match(line, syntax, result, quiet, true);
}

int MatchErrorLinePlain(const std::string& line, const std::string& syntax, ErrScanResult& result) {
  return match(line, syntax, result, true, false);
}

uint32_t ErrScanText(std::string_view text, const std::vector<std::string>& syntaxes, const ErrScanFound& found) {
  // Compiled for the pass, apart from the cache (which the matches of a
  // callback may empty).
  std::vector<CompiledSyntax> compiled;
  compiled.reserve(syntaxes.size());
  for (const auto& s : syntaxes) compiled.push_back(compile(s));
  ErrScanBatch batch;
  std::string line;  // a line that may match, as MatchErrorLine takes it; its storage serves every line
  ErrScanResult r;
  uint32_t n = 0;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    std::string_view l(p, static_cast<size_t>((nl ? nl : end) - p));
    p = nl ? nl + 1 : end;
    while (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    ++n;
    for (size_t k = 0; k < compiled.size(); ++k) {
      const CompiledSyntax& c = compiled[k];
      if (c.ok && !could_match(l, c)) continue;  // most lines end here, unread past their literals
      line.assign(l);
      int f;
      if (c.ok) {
        f = CompiledMatcher(c).run(line, 0, true, r) & 0x7;
      } else {
        f = match(line, syntaxes[k], r, true, true);
      }
      if (!f) continue;
      found(n, f, r);
      break;
    }
  }
  return n;
}

bool ErrScanFile(const std::string& native_path, const std::vector<std::string>& syntaxes, const ErrScanFound& found) {
  kzsys::MappedFile map;
  if (map.open(native_path)) {
    ErrScanText(map.text(), syntaxes, found);
    return true;
  }
  std::string text;
  if (!kzsys::read_file(native_path, text)) return false;
  ErrScanText(text, syntaxes, found);
  return true;
}

int CheckErrJumpSyntax(const std::string& syntax_in) {
  std::string s = syntax_in;
  TokenReader r;
  bool f = false, l = false, h = false;
  // The delimiter after %f, %* and %h: none when the syntax ends there; an
  // invalid sequence or a percent token is refused.
  auto delimiter_ok = [&](bool) {
    if (s.empty()) return true;
    const std::string d = r.NextToken(s, true);
    if (d.empty()) return false;
    if (is_percent_token(d)) {
      show(msg::kSyntaxNoDelimiter, false);
      return false;
    }
    return true;
  };
  while (!s.empty()) {
    const std::string t = r.NextToken(s, true);
    if (t.empty()) return 0;
    if (t == "%f") {
      if (f) return show(msg::kSyntaxDuplicate, false), 0;
      f = true;
      if (!delimiter_ok(false)) return 0;
    } else if (t == "%l") {
      if (l) return show(msg::kSyntaxDuplicate, false), 0;
      l = true;
    } else if (t == "%*") {
      if (!delimiter_ok(false)) return 0;
    } else if (t == "%[") {
      r.set_end = false;
      for (;;) {
        if (s.empty()) return show(msg::kSyntaxBadSet, false), 0;
        const std::string m = r.NextToken(s, true);
        if (r.set_end) break;
        if (m.empty()) return 0;
        if (is_percent_token(m)) return show(msg::kSyntaxBadInSet, false), 0;
      }
    } else if (t == "%h") {
      if (h) return show(msg::kSyntaxDuplicate, false), 0;
      h = true;
      if (!delimiter_ok(true)) return 0;
    } else if (is_percent_token(t)) {
      return show(msg::kSyntaxUndefinedMacro, false), 0;
    }
  }
  if (!f && !h) return show(msg::kSyntaxNoFile, false), 0;
  return 1;
}

int ParseErrJumpEntry(const std::string& text, ErrJumpEntry& entry) {
  const size_t comma = text.find(',');
  if (comma == std::string::npos) {
    host().message_box(msg::kErrJumpFormat, "", text, false, kMbOk);
    return 0;
  }
  entry = ErrJumpEntry{};
  entry.kind = text.substr(0, comma);
  const std::string s = text.substr(comma + 1);
  const size_t c = s.rfind(",//");
  entry.syntax = c == std::string::npos ? s : s.substr(0, c);
  entry.comment = c == std::string::npos ? "" : s.substr(c + 3);
  return 1;
}

std::string FormatErrJumpEntry(const ErrJumpEntry& e) {
  if (!e.raw.empty()) return e.raw;
  return e.kind + "," + e.syntax + ",//" + e.comment;
}

const std::vector<std::string>& DefaultErrJumpSyntaxes() {
  static const std::vector<std::string> k = {"*** %f(%l) %h:", "*** %h: ", "%f(%l) :%* "};
  return k;
}

void WriteDefaultErrJumpEntries(kzsettings::Profile& profile) {
  int n = 1;
  for (const auto& s : DefaultErrJumpSyntaxes())
    profile.write_string(kSection, ("Entry" + std::to_string(n++)).c_str(), ("SYSTEM," + s + ",//").c_str());
  profile.write_int(kSection, "Count", 3);
}

void TakeOverErrJumpEntries(kzsettings::Profile& profile, const std::string& ini) {
  const int count = kzsettings::get_private_profile_int("ERRJMP", "Count", 0, ini);
  int next = profile.get_int(kSection, "Count", 0) + 1;
  // The file's Count only up to its first missing entry.
  for (int i = 1; i <= count; ++i) {
    const std::string t = kzsettings::get_private_profile_string("ERRJMP", "Entry" + std::to_string(i), "\x01", ini);
    if (t == "\x01") break;
    if (t.rfind("SYSTEM", 0) == 0) continue;
    profile.write_string(kSection, ("Entry" + std::to_string(next++)).c_str(), t.c_str());
  }
  profile.write_int(kSection, "Count", next - 1);
}

CManErrJumpList::CManErrJumpList(kzsettings::Profile* profile) : profile_(profile) {
  if (!profile_) return;
  const int count = profile_->get_int(kSection, "Count", 0);
  // The store's Count only up to its first missing entry.
  for (int n = 1; n <= count; ++n) {
    const std::string text = profile_->get_string(kSection, "Entry" + std::to_string(n), "\x01");
    if (text == "\x01") break;
    if (EqualNoCase(text, "SYSTEM,*** %*) %h: ,//")) continue;
    ErrJumpEntry e;
    if (!ParseErrJumpEntry(text, e)) {
      // Kept as it was stored, so that writing the list loses nothing.
      e = ErrJumpEntry{};
      e.raw = text;
      e.usable = false;
      entries_.push_back(e);
      continue;
    }
    // An invalid sequence is reported here, once; scans skip the entry.
    std::string s = e.syntax;
    TokenReader r;
    while (!s.empty()) {
      if (r.NextToken(s, true).empty()) {
        e.usable = false;
        break;
      }
    }
    entries_.push_back(e);
  }
}

CManErrJumpList::~CManErrJumpList() = default;

int CManErrJumpList::AddEntry(const std::string& syntax, const std::string& comment, const std::string& kind) {
  ErrJumpEntry e;
  e.syntax = syntax;
  e.comment = comment;
  e.kind = kind;
  entries_.push_back(e);
  return 1;
}

void CManErrJumpList::RemoveAll(bool save) {
  if (save && profile_) {
    int n = 0;
    for (const auto& e : entries_)
      profile_->write_string(kSection, ("Entry" + std::to_string(++n)).c_str(), FormatErrJumpEntry(e).c_str());
    profile_->write_int(kSection, "Count", n);
  }
  entries_.clear();
}

int CManErrJumpList::Scan(const std::string& line, ErrScanResult& result) const {
  for (const auto& e : entries_) {
    if (!e.usable || EqualNoCase(e.kind, "OFF")) continue;
    const int f = MatchErrorLine(line, e.syntax, result, true);
    if (f) return f;
  }
  return 0;
}

}  // namespace kzopt

namespace kzopt {
void SetErrScanBase(const std::string& native_dir) {
  for (ErrScanBatch* b = scan_batch; b; b = b->outer_) b->answers_.clear();
  relative_base() = native_dir;
  if (!native_dir.empty() && native_dir.back() != '/') relative_base() += '/';
}
}  // namespace kzopt

namespace kzopt {
ErrScanBatch::ErrScanBatch() : outer_(scan_batch) { scan_batch = this; }
ErrScanBatch::~ErrScanBatch() { scan_batch = outer_; }

// By the candidate's text as the matcher read it; the relative base is part
// of the answer, so setting it empties the tables.
bool ErrScanFileExists(const std::string& candidate) {
  ErrScanBatch* b = scan_batch;
  if (!b) return file_exists_now(candidate);
  const auto it = b->answers_.find(candidate);
  if (it != b->answers_.end()) return it->second;
  const bool e = file_exists_now(candidate);
  b->answers_.emplace(candidate, e);
  return e;
}
}  // namespace kzopt
