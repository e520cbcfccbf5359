// The preprocessor's line loop and its directives: the directive table and
// its sorted index, line classification, conditional groups and the
// skipping of false groups, #include with its search order, #define,
// #undef, #set, #line, #purge, #error and #pragma; and the phase entry
// that runs the loop over the source.
#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstring>

#include "kzasm/files.h"
#include "kzasm/messages.h"
#include "kzasm/options.h"
#include "kzasm/phases.h"
#include "kzasm/pp.h"
#include "kzasm/runtime.h"
#include "kzasm/tables.h"
#include "pp_internal.h"

namespace kzasm::pp {

namespace {

bool g_to_endif = false;  // a handler asks to skip to the group's #endif

bool get_name(std::string& name) {
  PpToken t = PPscan_token();
  if (t.kind != kTkIdent) {
    PPerror(109, t.text);
    PPskip_rest();
    return false;
  }
  name = t.text;
  PPchk_rest();
  return true;
}

uint32_t eval_condition() {
  bool is_signed = false, failed = false;
  const uint32_t v = PPeval_expr(&is_signed, &failed);
  return failed ? 0 : v;
}

void DIRif() {
  const uint32_t v = eval_condition();
  ++top()->cond;
  if (v == 0) g_pp.skip = true;
}

void ifdef_common(bool want_defined) {
  std::string name;
  if (!get_name(name)) return;
  ++top()->cond;
  const bool defined = PPsch_macro(name) != nullptr;
  if (defined != want_defined) g_pp.skip = true;
}

void DIRifdef() { ifdef_common(true); }
void DIRifndef() { ifdef_common(false); }

void DIRelif() {
  if (top()->cond == 0) {
    PPerror(135, "#elif");
    PPskip_rest();
    return;
  }
  if (g_pp.skip) {
    g_pp.skip = false;
    if (eval_condition() == 0) g_pp.skip = true;
  } else {
    PPskip_rest();
    g_to_endif = true;
  }
}

void DIRelse() {
  PPskip_rest();
  if (top()->cond == 0) {
    PPerror(135, "#else");
    return;
  }
  if (g_pp.skip) {
    g_pp.skip = false;
  } else {
    g_to_endif = true;
  }
}

void DIRendif() {
  PPskip_rest();
  if (top()->cond == 0) {
    PPerror(135, "#endif");
    return;
  }
  g_pp.skip = false;
  --top()->cond;
}

// A name from a source in native form: '\' separators become '/'.
std::string native_name(const std::string& name) {
  std::string n;
  for (size_t i = 0; i < name.size(); ++i) {
    if (is_dbcs_at(name, i)) {
      n.append(name, i, 2);
      ++i;
    } else {
      n += name[i] == '\\' ? '/' : name[i];
    }
  }
  return n;
}

std::string find_include(const std::string& name, bool angle) {
  if (FILis_absolute(name)) return FILexists(name.c_str()) ? name : std::string();
  if (!angle) {
    const std::string candidate = FILdir(cur_file()->name) + name;
    if (FILexists(candidate.c_str())) return candidate;
  }
  for (const std::string& list : g_opt[kOptInclude].list) {
    std::string found = FILsearch_path(list, name);
    if (!found.empty()) return found;
  }
  const char* inc = ENVget("INC604");
  std::string found = FILsearch_path(inc ? std::string(inc) : g_run.lib_dir + "include", name);
  if (!found.empty()) return found;
  const std::string last = g_run.lib_dir + "include/" + name;
  return FILexists(last.c_str()) ? last : std::string();
}

void DIRinclude() {
  PpFrame* t = top();
  if (t->depth >= kMaxIncludeDepth) {
    PPerror(112, "");
    PPskip_rest();
    return;
  }
  bool missing = false;
  const PpToken nm = PPscan_name(&missing);
  if (nm.kind == kTkEnd || nm.text.empty()) {
    PPerror(110, "");
    PPskip_rest();
    return;
  }
  const std::string found = find_include(native_name(nm.text), nm.kind == kTkAngle);
  if (found.empty()) {
    PPerror(111, nm.text);
    PPskip_rest();
    return;
  }
  if (!missing) PPchk_rest();
  PPskip_rest();
  const uint8_t depth = static_cast<uint8_t>(t->depth + 1);
  count_statement(statement_lines());
  PPflush_messages();
  record_i(depth, found);
  if (g_pp.show_include) std::fprintf(g_run.out, "%s\n", found.c_str());
  if (g_pp.inclist) std::fprintf(g_pp.inclist, "%s\n", found.c_str());
  PPpush_file(found, depth);
}

void DIRdefine() {
  PpDefinition d;
  if (!PPparse_define(d)) return;
  PpMacro* m = PPsch_macro(d.name);
  if (!m) {
    PPdef_macro(d);
    return;
  }
  if (m->kind == d.kind && m->kind != kMacBlock) {
    if (m->body != d.body) {
      PPerror(117, d.name);
      m->body = d.body;
    }
    return;
  }
  PPerror(117, d.name);
}

void DIRundef() {
  std::string name;
  if (get_name(name)) PPundef_macro(name);
}

void DIRset() {
  const PpToken t = PPscan_token();
  if (t.kind != kTkIdent) {
    PPerror(109, t.text);
    PPskip_rest();
    return;
  }
  bool is_signed = false, failed = false;
  const uint32_t v = PPeval_expr(&is_signed, &failed);
  char buf[16];
  if (is_signed) {
    std::snprintf(buf, sizeof buf, "%" PRId32, static_cast<int32_t>(v));
  } else {
    std::snprintf(buf, sizeof buf, "%" PRIu32, v);
  }
  PpMacro* m = PPsch_macro(t.text);
  if (!m) {
    PpDefinition d;
    d.name = t.text;
    d.body = buf;
    PPdef_macro(d);
  } else if (m->kind == kMacBlock) {
    // A block macro has no body text to replace.
    PPerror(117, t.text);
  } else if (m->predef == kPreNone) {
    m->kind = kMacObject;
    m->params.clear();
    m->body = buf;
  }
}

void DIRline() {
  const PpToken t = PPscan_token();
  if (t.kind != kTkNumber && t.kind != kTkChar) {
    PPerror(107, t.text);
    PPskip_rest();
    return;
  }
  PpFrame* f = cur_file();
  const PpToken t2 = PPscan_token();
  if (t2.kind == kTkString) {
    std::string name = t2.text.substr(1);
    if (!name.empty() && name.back() == '"') name.pop_back();
    if (!name.empty()) f->name = name;
    PPchk_rest();
  } else if (t2.kind != kTkEnd) {
    PPerror(107, t2.text);
    PPskip_rest();
    return;
  }
  const uint32_t lines = statement_lines();
  if (f == top()) f->first_line = t.value - f->phys;
  if (g_pp.records) {
    record_n(lines, t.value, f->name);
    g_pp.stmt_counted = true;
  }
}

void DIRpurge() {
  PPskip_rest();
  PPpurge_macros();
}

void DIRpragma() { PPskip_rest(); }

void DIRerror() {
  PpFrame* f = cur_file();
  std::fprintf(g_run.out, "*** %s(%u) : %s\n", f ? f->name.c_str() : "", f ? f->line : 0u,
               g_pp.line.c_str());
  PPclose_output();
  PPfree_macros();
  ERexit(3);
}

const DirectiveEntry kDirectives[19] = {
    {"#DEFINE", 0, 2, DIRdefine},   {"#IFDEF", 0, 5, DIRifdef},     {"#IFNDEF", 0, 6, DIRifndef},
    {"#IF", 1, 4, DIRif},           {"#ELSE", 0, 7, DIRelse},       {"#ENDIF", 0, 9, DIRendif},
    {"#INCLUDE", 1, 1, DIRinclude}, {"#UNDEF", 0, 3, DIRundef},     {"#ELIF", 1, 8, DIRelif},
    {"#MACRO", 0, 10, DIRmacro},    {"#REPEAT", 1, 11, DIRrepeat},  {"#ENDM", 0, 14, DIRendm},
    {"#EXITM", 0, 13, DIRexitm},    {"#LOCAL", 1, 12, DIRlocal},    {"#SET", 2, 15, DIRset},
    {"#LINE", 1, 16, DIRline},      {"#PURGE", 0, 17, DIRpurge},    {"#ERROR", 1, 18, DIRerror},
    {"#PRAGMA", 0, 19, DIRpragma},
};

std::vector<const DirectiveEntry*> g_index;

void build_index() {
  g_index.clear();
  for (const DirectiveEntry& e : kDirectives) g_index.push_back(&e);
  std::sort(g_index.begin(), g_index.end(),
            [](const DirectiveEntry* a, const DirectiveEntry* b) { return std::strcmp(a->name, b->name) < 0; });
}

// Skips the lines of a false group. Returns the #else, #elif or #endif that
// ends it (the current line), or null at the end of the input.
const DirectiveEntry* skip_group(bool to_endif) {
  uint32_t nest = 0, count = 0;
  for (;;) {
    if (PPget_line() < 0) {
      g_pp.skip = false;
      record_x(count);
      return nullptr;
    }
    const bool inside = g_pp.in_comment;
    const DirectiveEntry* e = nullptr;
    const LineClass c = PPcls_line(&e);
    if (c == kLineOrdinary) g_pp.in_comment = quick_comment_state(g_pp.line, inside);
    if (c == kLineDirective) {
      const int n = e->number;
      if (n == kDirIf || n == kDirIfdef || n == kDirIfndef) {
        ++nest;
      } else if (n == kDirEndif) {
        if (nest == 0) {
          record_x(count);
          return e;
        }
        --nest;
      } else if ((n == kDirElse || n == kDirElif) && nest == 0 && !to_endif) {
        record_x(count);
        return e;
      }
    }
    count += top()->phys;
  }
}

void reset_statement_position() {
  PpFrame* t = top();
  if (t && t->kind == kFrameFile) t->line = t->first_line;
}

void run_directive(const DirectiveEntry* e) {
  while (e) {
    g_pp.directive = e->number;
    if (e->flag != 0) {
      // The names a #local declares are not replaced by earlier local names.
      g_pp.no_local_sub = e->number == kDirLocal;
      PPexp_line(g_pp.pos, e->flag == 2);
      g_pp.no_local_sub = false;
    }
    g_pp.directive = 0;
    g_pp.lost_newlines = 0;
    reset_statement_position();
    g_to_endif = false;
    e->handler();
    count_statement(statement_lines());
    PPflush_messages();
    const DirectiveEntry* next = nullptr;
    if (g_to_endif) {
      next = skip_group(true);
    } else if (g_pp.skip) {
      next = skip_group(false);
    }
    e = next;
  }
}

void finish_output_line() {
  PPput_line();
  PPflush_messages();
  add_skipped(g_pp.lost_newlines);
  g_pp.lost_newlines = 0;
}

size_t comment_close(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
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

// Lines that follow an ordinary line ending inside a block comment.
void follow_comment() {
  uint32_t count = 0;
  while (g_pp.in_comment) {
    if (PPget_line() < 0) {
      add_skipped(count);
      return;
    }
    const size_t e = comment_close(g_pp.line);
    if (e == std::string::npos) {
      if (g_pp.keep_comments) {
        PPput_line();
      } else {
        count += top()->phys;
      }
      continue;
    }
    const std::string rest = g_pp.line.substr(e);
    if (!quick_has_token(rest)) {
      g_pp.in_comment = quick_comment_state(rest, false);
      if (g_pp.keep_comments) {
        add_skipped(count);
        count = 0;
        PPput_line();
      } else {
        count += top()->phys;
      }
      if (g_pp.in_comment) continue;
      add_skipped(count);
      return;
    }
    add_skipped(count);
    count = 0;
    PPexp_line(0, false);
    finish_output_line();
  }
}

void ordinary_line() {
  PPexp_line(0, false);
  size_t after = 0;
  // Only a block macro's name at the start of the line calls it.
  const std::string_view first = g_pp.block_macros ? quick_first_ident(g_pp.line, &after) : std::string_view();
  if (!first.empty()) {
    PpMacro* m = PPsch_macro(first);
    if (m && m->kind == kMacBlock && m->block) {
      reset_statement_position();
      g_pp.lost_newlines = 0;
      if (PPcall_macro(m, after)) {
        PPflush_messages();
        return;
      }
    }
  }
  finish_output_line();
  if (g_pp.in_comment) follow_comment();
}

void check_stop() {
  if (AMcancelled()) {
    PPclose_output();
    PPfree_macros();
    ERexit(3);
  }
}

// Byte classes of the plain-line reader.
enum PlainClass : uint8_t {
  kPcCopy,   // stands as it is
  kPcBlank,  // ' ', '\t': a run of them is one blank
  kPcName,
  kPcEnd,    // '\n'
  kPcOther,  // '\r', NUL, '\\', non-ASCII: the general path's matter
  kPcSlash,
  kPcSemi,
  kPcBang,
  kPcQuote,
};

constexpr std::array<uint8_t, 256> kPlainClass = [] {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    uint8_t k = kPcCopy;
    if (c >= 0x80 || c == '\r' || c == '\0' || c == '\\') k = kPcOther;
    if (kNameChars[static_cast<size_t>(c)]) k = kPcName;
    if (c == ' ' || c == '\t') k = kPcBlank;
    if (c == '\n') k = kPcEnd;
    if (c == '/') k = kPcSlash;
    if (c == ';') k = kPcSemi;
    if (c == '!') k = kPcBang;
    if (c == '"' || c == '\'') k = kPcQuote;
    t[static_cast<size_t>(c)] = k;
  }
  return t;
}();

// Radix letters: one before an apostrophe makes a name of the two.
constexpr std::array<bool, 256> kRadixLetter = [] {
  std::array<bool, 256> t{};
  for (const char c : {'B', 'b', 'D', 'd', 'H', 'h', 'Q', 'q', 'F', 'f'}) t[static_cast<unsigned char>(c)] = true;
  return t;
}();

// Takes the lines that stand next in a file frame while each is one
// physical line that the general path would pass on without effects: an
// empty or comment-only line, or an ordinary line that PPexpand_plain
// takes with no name that is a macro. Such a line is read from the input
// block, expanded straight into the output and counted. At any other line
// (a directive, a name that is a macro, a joint, a block comment, a CR, a
// NUL, a non-ASCII byte, a line longer than the reader's chunk or without
// a line end) the input is left where it stands for the general path. Only
// where no state of that path (an open comment, a pending message, an
// expansion below) would change the lines.
void plain_lines() {
  if (g_pp.frames.empty()) return;
  PpFrame& f = *g_pp.frames.back();
  if (f.kind != kFrameFile || f.eof || g_pp.in_comment || g_pp.in_expansion || g_pp.keep_comments || g_pp.skip ||
      g_pp.lost_newlines != 0 || g_pp.directive != 0 || !g_pp.queue.empty() || (g_pp.frames.size() > 1 && cur_macro()))
    return;
  PpOut& out = g_pp.out;
  constexpr size_t kMost = 4095;  // read_chunk's chunk
  const bool semi = g_pp.semi_comment, bang = g_pp.bang_comment;
  auto comment_at = [&](const char* q) {
    return (q[0] == '/' && q[1] == '/') || (q[0] == ';' && semi) || (q[0] == '!' && bang);
  };
  // The input from here on counted in bytes: `taken` bytes are read, and
  // the window's last '\n' seen stands at `last_nl`, so that each line's
  // scan finds a '\n' before the window's end without a search of its own.
  size_t taken = 0, last_nl = 0;
  bool any_nl = false;
  for (uint32_t count = 0;; ++count) {
    if ((count & 63) == 0) check_stop();
    const size_t have = f.in.fill(kMost);
    const char* const b = f.in.data();
    if (!any_nl || last_nl < taken) {
      const void* r = have ? memrchr(b, '\n', have) : nullptr;
      if (!r) return;
      any_nl = true;
      last_nl = taken + static_cast<size_t>(static_cast<const char*>(r) - b);
    }
    const char* const window_nl = b + (last_nl - taken);  // a '\n' at or after b
    // The line's end: its '\n', or a CR before it (the reader takes CR LF).
    auto at_end = [](const char* q) { return q[0] == '\n' || (q[0] == '\r' && q[1] == '\n'); };
    // A comment runs to the '\n'. Its text is not looked at; only a
    // backslash or another CR before the line end would change the line.
    auto comment_end = [&](const char* q) -> const char* {
      const char* nl = static_cast<const char*>(std::memchr(q, '\n', static_cast<size_t>(window_nl - q) + 1));
      const char* le = nl[-1] == '\r' ? nl - 1 : nl;
      return le[-1] != '\\' && le[-1] != '\r' ? nl : nullptr;
    };
    const char* nl = nullptr;
    const char* p = b;
    while (*p == ' ' || *p == '\t') ++p;
    auto uc = static_cast<unsigned char>(*p);
    if (at_end(p) || comment_at(p)) {
      nl = at_end(p) ? p + (*p == '\r') : comment_end(p);
      if (!nl || static_cast<size_t>(nl - b) >= kMost) return;
      f.in.skip(static_cast<size_t>(nl + 1 - b));
      taken += static_cast<size_t>(nl + 1 - b);
      f.first_line += f.phys;
      f.line = f.first_line;
      f.phys = 1;
      add_skipped(1);
      continue;
    }
    if (uc == '#' || kPlainClass[uc] == kPcOther || (uc == '/' && p[1] == '*')) return;
    // An ordinary line, expanded as PPexpand_plain does.
    // The scan stops at the first '\n', window_nl at the latest.
    char* const w0 = out.room(static_cast<size_t>(window_nl - b) + 1);
    char* w = w0;
    const char* i = b;
    for (;;) {
      uc = static_cast<unsigned char>(*i);
      const uint8_t k = kPlainClass[uc];
      if (k == kPcName) {
        const char* const n0 = i;
        do {
          *w++ = static_cast<char>(uc);
          uc = static_cast<unsigned char>(*++i);
        } while (kNameChars[uc]);
        if (uc == '\'' && i == n0 + 1 && kRadixLetter[static_cast<unsigned char>(*n0)]) {
          // The block-macro test of the line's first name reads the
          // letter alone.
          if (g_pp.block_macros) return;
          *w++ = '\'';
          ++i;
        }
        const std::string_view name(n0, static_cast<size_t>(i - n0));
        if (PPmaybe_macro(name)) {
          if (const PpMacro* m = PPsch_macro(name, PPhash(name))) {
            // The reader takes the same line only where it is one chunk.
            const void* e = std::memchr(i, '\n', static_cast<size_t>(window_nl - i) + 1);
            g_pp.plain_refused = m->kind != kMacBlock && static_cast<const char*>(e) - b < static_cast<ptrdiff_t>(kMost);
            return;
          }
        }
        continue;
      }
      if (k == kPcBlank) {
        do uc = static_cast<unsigned char>(*++i);
        while (uc == ' ' || uc == '\t');
        *w++ = ' ';
        continue;
      }
      if (k == kPcCopy) {
        *w++ = static_cast<char>(uc);
        ++i;
        continue;
      }
      if (at_end(i)) {
        nl = i + (*i == '\r');
        break;
      }
      if (k == kPcQuote) {
        const unsigned char q = uc;
        *w++ = static_cast<char>(q);
        for (;;) {
          uc = static_cast<unsigned char>(*++i);
          const uint8_t kq = kPlainClass[uc];
          if (kq == kPcEnd || kq == kPcOther) {
            if (at_end(i)) break;  // open to the line's end
            return;
          }
          *w++ = static_cast<char>(uc);
          if (uc == q) {
            ++i;
            break;
          }
        }
        continue;
      }
      if (k == kPcOther || (uc == '/' && i[1] == '*')) return;
      // '/', ';' or '!': a comment to the line's end, or a character.
      if (comment_at(i)) {
        nl = comment_end(i);
        if (!nl) return;
        *w++ = ' ';
        break;
      }
      *w++ = static_cast<char>(uc);
      ++i;
    }
    if (static_cast<size_t>(nl - b) >= kMost) return;
    f.in.skip(static_cast<size_t>(nl + 1 - b));
    taken += static_cast<size_t>(nl + 1 - b);
    f.first_line += f.phys;
    f.line = f.first_line;
    f.phys = 1;
    const size_t m = static_cast<size_t>(w - w0);
    if (g_pp.pending_skip || g_pp.pending_dir) {
      // The records go first and may move the output's block.
      char text[kMost];
      std::memcpy(text, w0, m);
      flush_skip();
      flush_dir();
      out.put(text, m);
      out.put('\n');
    } else {
      out.put_room(m);
    }
  }
}

}  // namespace

const DirectiveEntry* PPfind_directive(const std::string& upper_name) {
  if (g_index.empty()) build_index();
  const auto it = std::lower_bound(g_index.begin(), g_index.end(), upper_name,
                                   [](const DirectiveEntry* e, const std::string& k) { return k.compare(e->name) > 0; });
  if (it != g_index.end() && upper_name == (*it)->name) return *it;
  return nullptr;
}

void PPexe_lines() {
  for (;;) {
    plain_lines();
    check_stop();
    if (PPget_line() < 0) {
      flush_skip();
      flush_dir();
      if (PPpop_frame() < 0) break;
      continue;
    }
    const DirectiveEntry* e = nullptr;
    switch (PPcls_line(&e)) {
      case kLineEmpty:
        if (g_pp.keep_comments) {
          PPput_line();
        } else {
          add_skipped(top()->phys);
        }
        break;
      case kLineNull:
        add_skipped(top()->phys);
        break;
      case kLineOrdinary:
        ordinary_line();
        break;
      case kLineDirective:
        run_directive(e);
        break;
    }
  }
}

void PPinit_source() {
  g_pp.frames.clear();
  g_pp = PpState{};
  const bool pp_only = AMopt_given(kOptPreprocOnly) || AMopt_given(kOptPreprocFile);
  g_pp.keep_comments = AMopt_given(kOptKeepComments);
  g_pp.records = !(pp_only && (g_pp.keep_comments || !g_run.test_mode));
  g_pp.show_include = AMopt_given(kOptShowInclude);
  g_pp.semi_comment = !(AMopt_value(kOptMultiOp) != 0 || g_run.test_mode);
  g_pp.bang_comment = !(AMopt_value(kOptNotOperator) != 0 || g_run.test_mode);
  PPinit_output();
  const std::string* src = AMsrc_get(1);
  PPpush_file(src ? *src : std::string(), 0);
  PPinit_macros();
}

void PPterm_source() {
  if (g_run.memory_statistics) MEMprint_statistics();
  PPclose_output();
  PPfree_macros();
}

}  // namespace kzasm::pp

namespace kzasm {

void PPexe_preprocess() {
  using namespace pp;
  auto stop = [] {
    if (AMcancelled()) {
      PPclose_output();
      ERexit(3);
    }
  };
  stop();
  build_index();
  stop();
  PPinit_source();
  stop();
  PPexe_lines();
  stop();
  PPterm_source();
  stop();
}

}  // namespace kzasm
