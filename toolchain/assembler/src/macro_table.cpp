// The preprocessor's macro table (701 hashed buckets) with the predefined
// macros and the -D definitions, the parsing of #define, and the expansion
// of a line in place: object-like bodies, function-like calls with "##",
// `defined`, block-macro parameters and local names, the guard that stops
// a name from being replaced again where it was first replaced, and the
// limit of 255 replacements per line.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include "kzasm/cpu_options.h"
#include "kzasm/messages.h"
#include "kzasm/options.h"
#include "kzasm/tables.h"
#include "pp_internal.h"

namespace kzasm::pp {

uint32_t PPhash(std::string_view name) {
  uint32_t h = 0;
  for (size_t i = 0; i < name.size(); ++i)
    h += static_cast<uint32_t>(static_cast<unsigned char>(name[i])) << (8 * (i % 4));
  return h;
}

namespace {

void note_defined(std::string_view name) {
  if (name.empty()) return;
  const uint32_t b = PPname_filter_bit(name);
  g_name_filter[b >> 6] |= uint64_t{1} << (b & 63);
}

}  // namespace

PpMacro* PPsch_macro(std::string_view name) {
  if (!PPmaybe_macro(name)) return nullptr;
  return PPsch_macro(name, PPhash(name));
}

PpMacro* PPsch_macro(std::string_view name, uint32_t h) {
  if (g_pp.buckets.empty() || !PPmaybe_macro(name)) return nullptr;
  const std::vector<PpMacro*>& bucket = g_pp.buckets[h % kBuckets];
  for (PpMacro* m : bucket)
    if (m->hash == h && m->name == name) return m;
  return nullptr;
}

PpMacro* PPdef_macro(const PpDefinition& def, uint8_t predef) {
  if (g_pp.buckets.empty()) g_pp.buckets.resize(kBuckets);
  if (PPsch_macro(def.name)) return nullptr;
  auto m = std::make_unique<PpMacro>();
  m->kind = def.kind;
  m->predef = predef;
  m->params = def.params;
  m->name = def.name;
  m->hash = PPhash(def.name);
  m->body = def.body;
  PpMacro* raw = m.get();
  g_pp.buckets[m->hash % kBuckets].push_back(raw);
  if (raw->kind == kMacBlock) g_pp.block_macros = true;
  note_defined(raw->name);
  g_pp.macro_store.push_back(std::move(m));
  return raw;
}

void PPundef_macro(const std::string& name) {
  PpMacro* m = PPsch_macro(name);
  if (!m || m->predef != kPreNone) return;
  auto& b = g_pp.buckets[m->hash % kBuckets];
  b.erase(std::remove(b.begin(), b.end(), m), b.end());
}

void PPpurge_macros() {
  for (auto& b : g_pp.buckets)
    b.erase(std::remove_if(b.begin(), b.end(), [](PpMacro* m) { return m->predef == kPreNone; }), b.end());
}

void PPfree_macros() {
  for (uint64_t& w : g_name_filter) w = 0;
  g_pp.buckets.clear();
  g_pp.block_macros = false;
  g_pp.macro_store.clear();
  g_pp.bodies.clear();
}

void PPinit_macros() {
  PPfree_macros();
  g_pp.buckets.resize(kBuckets);
  static const char* const kPredefined[] = {"__LINE__", "__FILE__", "__DATE__", "__TIME__", "__OBJASM__"};
  for (uint8_t i = 0; i < 5; ++i) {
    PpDefinition d;
    d.name = kPredefined[i];
    d.body = "1";
    PPdef_macro(d, static_cast<uint8_t>(i + 1));
  }
  PpDefinition defined;
  defined.kind = kMacFunction;
  defined.name = "defined";
  defined.params = {"s"};
  defined.body = "s";
  PPdef_macro(defined, kPreDefined);
  auto cpu = [](const std::string& name) {
    PpDefinition d;
    d.name = name;
    d.body = "1";
    PPdef_macro(d, kPreCpu);
  };
  if (g_cpu.kind == kCpuKindKz) cpu("__CPU_KZ__");
  if (g_cpu.kind == kCpuKindKz80) cpu("__CPU_KZ80__");
  std::string chip = g_cpu.cpu_given && !g_cpu.chip.empty() ? g_cpu.chip : "QC44010";
  for (char& c : chip) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  cpu("__CPU_" + chip + "__");
  if (AMopt_given(kOptUndefAll)) return;
  const std::vector<std::string>& undefs = g_opt[kOptUndef].list;
  for (uint32_t n = 1; n <= AMopt_defcount(); ++n) {
    PpDefinition d;
    if (AMopt_defitem(n, d.name, d.body) != 0 || d.name.empty()) continue;
    if (std::find(undefs.begin(), undefs.end(), d.name) != undefs.end()) continue;
    if (d.body.empty()) d.body = "1";
    if (PpMacro* m = PPsch_macro(d.name)) {
      m->body = d.body;
    } else {
      PPdef_macro(d);
    }
  }
}

bool PPparse_define(PpDefinition& def) {
  PpToken t = PPscan_token();
  if (t.kind != kTkIdent) {
    PPerror(109, t.text);
    PPskip_rest();
    return false;
  }
  def.name = t.text;
  def.kind = kMacObject;
  if (g_pp.pos < g_pp.line.size() && g_pp.line[g_pp.pos] == '(') {
    def.kind = kMacFunction;
    ++g_pp.pos;
    t = PPscan_token();
    if (t.kind != ')') {
      for (;;) {
        if (t.kind == kTkEnd) {
          PPerror(123, "");
          return false;
        }
        if (t.kind != kTkIdent) {
          PPerror(107, t.text);
          PPskip_rest();
          return false;
        }
        if (std::find(def.params.begin(), def.params.end(), t.text) != def.params.end()) {
          PPwarn(1, 118, t.text);
        } else {
          def.params.push_back(t.text);
        }
        t = PPscan_token();
        if (t.kind == ')') break;
        if (t.kind == kTkEnd) {
          PPerror(123, "");
          return false;
        }
        if (t.kind != ',') {
          PPerror(107, t.text);
          PPskip_rest();
          return false;
        }
        t = PPscan_token();
      }
    }
  }
  t = PPscan_token();
  if (t.kind == kTkEnd) return true;
  def.body = t.text;
  for (PpToken r = PPscan_raw(); r.kind != kTkEnd; r = PPscan_raw()) def.body += r.text;
  return true;
}

namespace {

std::string without_hashes(const std::string& body) {
  std::string out;
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '#' && i + 1 < body.size() && body[i + 1] == '#') {
      ++i;
      continue;
    }
    out += body[i];
  }
  return out;
}

std::string object_value(const PpMacro& m) {
  const std::string& t = AMrun_time();
  switch (m.predef) {
    case kPreLine:
      return std::to_string(cur_line());
    case kPreFile: {
      std::string s = "\"";
      for (const char* p = cur_name(); *p; ++p) {
        if (*p == '\\') s += '\\';
        s += *p;
      }
      return s + "\"";
    }
    case kPreDate:
      return t.size() >= 24 ? "\"" + t.substr(4, 7) + t.substr(20, 4) + "\"" : "\"\"";
    case kPreTime:
      return t.size() >= 19 ? "\"" + t.substr(11, 8) + "\"" : "\"\"";
    case kPreObjasm:
    case kPreCpu:
      return "1";
    default:
      return without_hashes(m.body);
  }
}

bool is_blank_char(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Skips blanks and joints from q. With effects, each newline passed
// advances the line number and counts as lost; without, q is only looked
// ahead.
size_t skip_blanks(const std::string& s, size_t q, bool effects) {
  while (q < s.size()) {
    if (is_blank_char(s[q])) {
      ++q;
    } else if (s[q] == '\\' && q + 1 < s.size() && s[q + 1] == '\n') {
      q += 2;
      if (effects) {
        advance_line();
        ++g_pp.lost_newlines;
      }
    } else if (s[q] == '\n') {
      ++q;
      if (effects) {
        advance_line();
        ++g_pp.lost_newlines;
      }
    } else {
      break;
    }
  }
  return q;
}

std::string token_text_at(const std::string& s, size_t q) {
  const ExpTok t = PPscan_expand(s, q);
  return t.text;
}

// The rest of a line read away after an error in a call: its joints count
// as lost newlines, so the output keeps the source's line structure.
bool read_away(const std::string& s, size_t q) {
  for (size_t i = q; i < s.size(); ++i)
    if (s[i] == '\n') ++g_pp.lost_newlines;
  return false;
}

// `defined`: "1" or "0" for the name after it, any number of parentheses
// around it. False after an error.
bool expand_defined(const std::string& s, size_t name_end, size_t* end, std::string* out) {
  size_t q = name_end;
  uint32_t parens = 0;
  for (;;) {
    q = skip_blanks(s, q, true);
    if (q < s.size() && s[q] == '(') {
      ++parens;
      ++q;
    } else {
      break;
    }
  }
  const ExpTok t = PPscan_expand(s, q);
  if (t.kind != kTkIdent) {
    if (t.kind == kTkEnd || t.kind == ')') {
      PPerror(109, t.text);
    } else {
      PPerror(107, t.text);
    }
    return read_away(s, q);
  }
  const std::string name = t.text;
  q += t.len;
  for (uint32_t i = 0; i < parens; ++i) {
    q = skip_blanks(s, q, true);
    if (q >= s.size() || s[q] != ')') {
      PPerror(123, "");
      return read_away(s, q);
    }
    ++q;
  }
  *end = q;
  *out = PPsch_macro(name) ? "1" : "0";
  return true;
}

// A function-like call at name_end (after the name): the text that takes
// the place of the name and its arguments. False after an error.
bool expand_call(const PpMacro& m, const std::string& s, size_t name_end, size_t* end, std::string* out) {
  // Newlines lost earlier in the line stay counted: every joint the call
  // swallows adds to them, so the output keeps the source's lines.
  if (m.predef == kPreDefined) return expand_defined(s, name_end, end, out);
  size_t q = skip_blanks(s, name_end, true);
  if (q >= s.size() || s[q] != '(') {
    PPerror(122, token_text_at(s, q));
    return read_away(s, q);
  }
  ++q;
  std::vector<std::string> args;
  const size_t after_paren = skip_blanks(s, q, false);
  if (after_paren < s.size() && s[after_paren] == ')') {
    q = skip_blanks(s, q, true) + 1;
    if (!m.params.empty()) PPwarn(1, 121, m.name);
  } else {
    std::string cur;
    bool started = false;
    int nest = 0;
    for (;;) {
      ExpTok t = PPscan_expand(s, q);
      if (t.kind == kTkEnd) {
        PPerror(123, "");
        return read_away(s, q);
      }
      q += t.len;
      bool blank = t.kind == kTkBlank || t.kind == kTkNewline;
      if (t.kind == kTkNewline) ++g_pp.lost_newlines;
      if (t.kind == '\\' && q < s.size() && s[q] == '\n') {
        ++q;
        advance_line();
        ++g_pp.lost_newlines;
        blank = true;
      }
      if (blank) {
        if (started) cur += ' ';
        continue;
      }
      if (nest == 0 && (t.kind == ',' || t.kind == ')')) {
        if (!started) {
          PPerror(107, t.text);
          return read_away(s, q);
        }
        args.push_back(cur);
        cur.clear();
        started = false;
        if (t.kind == ')') break;
        continue;
      }
      if (t.kind == '(') ++nest;
      if (t.kind == ')') --nest;
      cur += t.text;
      started = true;
    }
    if (args.size() > m.params.size()) PPwarn(1, 120, m.name);
    if (args.size() < m.params.size()) PPwarn(1, 121, m.name);
  }
  // The body with the arguments put in.
  const std::string& b = m.body;
  std::string r;
  for (size_t i = 0; i < b.size();) {
    const int c = static_cast<unsigned char>(b[i]);
    if (c >= '0' && c <= '9') {
      while (i < b.size() && is_name_char(static_cast<unsigned char>(b[i]))) r += b[i++];
    } else if (c == '#' && i + 1 < b.size() && b[i + 1] == '#') {
      i += 2;
    } else if (is_letter(c) || c == '_') {
      const size_t st = i;
      while (i < b.size() && is_name_char(static_cast<unsigned char>(b[i]))) ++i;
      const std::string name = b.substr(st, i - st);
      const auto it = std::find(m.params.begin(), m.params.end(), name);
      if (it == m.params.end()) {
        r += name;
      } else {
        const size_t n = static_cast<size_t>(it - m.params.begin());
        if (n < args.size()) r += args[n];
      }
    } else {
      r += b[i++];
    }
  }
  *end = q;
  *out = r;
  return true;
}

}  // namespace

namespace {

// The names a line's expansion has taken, by position. A line holds few
// names, so they are searched in order; the entries (and their strings)
// are kept from line to line, so that a line allocates nothing.
class NameGuard {
 public:
  void clear() { used_ = 0; }
  const std::string* find(size_t at) const {
    for (size_t i = 0; i < used_; ++i)
      if (names_[i].first == at) return &names_[i].second;
    return nullptr;
  }
  void add(size_t at, std::string_view name) {
    if (used_ < names_.size()) {
      names_[used_].first = at;
      names_[used_].second.assign(name);
    } else {
      names_.emplace_back(at, name);
    }
    ++used_;
  }

 private:
  std::vector<std::pair<size_t, std::string>> names_;
  size_t used_ = 0;
};

// The guard of the line being expanded; a nested expansion has its own.
NameGuard g_guard;
bool g_guard_busy = false;

}  // namespace

void PPexp_line(size_t from, bool set_mode) {
  std::string& s = g_pp.line;
  const bool keep = g_pp.keep_comments || g_pp.directive == kDirError;
  const bool refused = g_pp.plain_refused;
  g_pp.plain_refused = false;
  if (!set_mode && g_pp.directive == 0 && !refused && !cur_macro() && PPexpand_plain(s, from, keep)) return;
  size_t p = from;
  uint32_t replacements = 0;
  bool off = false;
  bool on = !set_mode;
  bool mark = false;
  size_t mark_pos = 0;
  // A name standing again where it was taken is not replaced again.
  NameGuard own;
  NameGuard& guard = g_guard_busy ? own : g_guard;
  const bool was_busy = g_guard_busy;
  g_guard_busy = true;
  struct Release {
    bool was;
    ~Release() { g_guard_busy = was; }
  } release{was_busy};
  guard.clear();
  auto guarded = [&guard](size_t at) { return guard.find(at); };
  for (;;) {
    const ExpSpan t = PPscan_span(s, p);
    if (t.kind == kTkEnd) break;
    if (t.kind == kTkNewline) {
      p += t.len;
      mark = false;
      continue;
    }
    if (t.kind == kTkBlank) {
      if (keep) {
        p += t.len;
      } else {
        if (t.len == 1) {
          s[p] = ' ';
        } else {
          s.replace(p, t.len, " ");
        }
        p += 1;
      }
      mark = false;
      continue;
    }
    if (t.kind == '\\' && !off && p + 1 < s.size() &&
        (is_letter(static_cast<unsigned char>(s[p + 1])) || s[p + 1] == '_')) {
      mark = true;
      mark_pos = p;
      p += 1;
      continue;
    }
    if (t.kind != kTkIdent || off || !on) {
      if (t.kind == kTkIdent) on = true;
      // A token stands as it is; an #include name left open gains its '>'.
      if (t.close_angle) {
        s.insert(p + t.len, 1, '>');
        p += 1;
      }
      p += t.len;
      mark = false;
      continue;
    }
    // The name as it stands in the line (valid until the line changes).
    const std::string_view name(s.data() + p, t.len);
    const std::string* g = guarded(p);
    if (g && *g == name) {
      p += t.len;
      mark = false;
      continue;
    }
    if (!g) guard.add(p, name);
    // What the name stands for.
    const std::string* sub = nullptr;
    std::string storage;
    if (cur_macro()) {
      sub = PPsub_name(std::string(name), storage);
      if (sub && g_pp.no_local_sub && sub == &storage) sub = nullptr;
    }
    PpMacro* m = sub ? nullptr : PPsch_macro(name);
    if (!sub && (!m || m->kind == kMacBlock)) {
      if (m && mark) {
        // A block-macro name keeps its name and loses the mark.
        s.erase(mark_pos, 1);
        p = mark_pos;
      }
      p += t.len;
      mark = false;
      continue;
    }
    const std::string taken(name);
    if (replacements >= kMaxReplacements) {
      PPerror(115, taken);
      off = true;
      p += t.len;
      mark = false;
      continue;
    }
    const size_t start = mark ? mark_pos : p;
    size_t end = p + t.len;
    std::string text;
    if (sub) {
      text = *sub;
    } else if (m->kind == kMacObject) {
      text = object_value(*m);
    } else if (!expand_call(*m, s, p + t.len, &end, &text)) {
      // After an error in a call the line ends before the macro name.
      s.erase(start);
      break;
    }
    ++replacements;
    s.replace(start, end - start, text);
    if (start != p && !guarded(start)) guard.add(start, taken);
    p = start;
    mark = false;
  }
}

}  // namespace kzasm::pp
