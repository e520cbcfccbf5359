// Block macros (#macro ... #endm) and repeat blocks (#repeat ... #endm):
// reading a block's lines, defining the macro, calling it with its
// arguments (angle brackets quote commas), the parameter and local-name
// substitution inside an expansion, #local, #exitm and a stray #endm.
#include <algorithm>
#include <cstdio>

#include "kzasm/runtime.h"
#include "pp_internal.h"

namespace kzasm::pp {

namespace {

// Reads the lines of a block up to its #endm into text (each line ended by
// a NUL). The block's physical lines become part of the statement. False
// (error 138) when the input ends first.
bool read_block(int kind, std::string& text) {
  // Starts with the lines of the directive's own statement; the loop then adds the physical lines
  // of what it reads, the closing #endm included.
  uint32_t total = statement_lines();
  int nest = 0;
  bool ok = false;
  for (;;) {
    if (PPget_line() < 0) {
      PPerror(138, kind == kDirMacro ? "for #macro" : "for #repeat");
      break;
    }
    total += top()->phys;
    // The comment state is saved before the line is classified, because the state after an
    // ordinary line is worked out from the state before it.
    const bool inside = g_pp.in_comment;
    const DirectiveEntry* e = nullptr;
    const LineClass c = PPcls_line(&e);
    if (c == kLineOrdinary) g_pp.in_comment = quick_comment_state(g_pp.line, inside);
    if (c == kLineDirective) {
      // Both block kinds end with #endm, so one counter serves both. A #repeat inside a #macro
      // raises nest to 1, its #endm lowers it to 0, and the next #endm closes the macro. Inner
      // directives are stored as text, while the closing #endm is not.
      if (e->number == kDirMacro || e->number == kDirRepeat) {
        ++nest;
      } else if (e->number == kDirEndm) {
        if (nest == 0) {
          ok = true;
          break;
        }
        --nest;
      }
    }
    text += g_pp.line;
    text += '\0';
  }
  const uint32_t phys = top()->phys;
  // The last line read is already counted in phys, so the extra is the rest: 5 lines in total with
  // a last line of 1 gives 4. The test keeps the unsigned difference from wrapping.
  g_pp.stmt_extra = total >= phys ? total - phys : 0;
  g_pp.in_comment = false;
  g_pp.pos = g_pp.line.size();
  return ok;
}

// Reads the macro name and its comma-separated parameters into def. The flag want_name makes names
// and commas alternate, so two names in a row or two commas in a row give error 107. A repeated
// parameter is dropped with a warning: "m a,b,a" defines two parameters, not three.
bool parse_macro(PpDefinition& def) {
  PpToken t = PPscan_token();
  if (t.kind != kTkIdent) {
    PPerror(t.kind == kTkEnd ? 109 : 107, t.text);
    PPskip_rest();
    return false;
  }
  def.name = t.text;
  def.kind = kMacBlock;
  bool want_name = true;  // a parameter may follow
  for (;;) {
    t = PPscan_token();
    if (t.kind == kTkEnd) return true;
    if (t.kind == ',' && !want_name) {
      want_name = true;
      continue;
    }
    if (t.kind != kTkIdent || !want_name) {
      PPerror(107, t.text);
      PPskip_rest();
      return false;
    }
    if (std::find(def.params.begin(), def.params.end(), t.text) != def.params.end()) {
      PPwarn(1, 118, t.text);
    } else {
      def.params.push_back(t.text);
    }
    want_name = false;
  }
}

bool has_content(const std::string& s) {
  return s.find_first_not_of(' ') != std::string::npos;
}

}  // namespace

void DIRmacro() {
  if (top()->kind != kFrameFile) {
    PPerror(140, "#macro");
    PPskip_rest();
    return;
  }
  PpDefinition def;
  if (!parse_macro(def)) return;
  std::string text;
  // The block is read before the name is looked up, so the lines of a rejected redefinition are
  // consumed as well and not assembled as ordinary source.
  if (!read_block(kDirMacro, text)) return;
  auto body = std::make_shared<PpMacroBody>();
  body->text = std::move(text);
  body->params = def.params;
  if (PPsch_macro(def.name)) {
    PPerror(117, def.name);
    body->state = 255;
    return;
  }
  // PPdef_macro returns null for a name already in the table; the lookup above rules that out, so
  // m can be used directly.
  PpMacro* m = PPdef_macro(def);
  m->block = body;
  body->macro = m;
  body->state = 0;
  g_pp.bodies.push_back(body);
}

void DIRrepeat() {
  bool is_signed = false, failed = false;
  uint32_t count = PPeval_expr(&is_signed, &failed);
  // A failed count becomes 0 rather than ending the directive, because the block must still be
  // read to get past its lines.
  if (failed) count = 0;
  std::string text;
  const bool ok = read_block(kDirRepeat, text);
  // Must come after read_block, which adds the block's lines to the statement.
  count_statement(statement_lines());
  // The count is held unsigned, so a signed -1 would otherwise mean 4294967295 rounds.
  if (!ok || count == 0 || (is_signed && static_cast<int32_t>(count) < 0) || text.empty()) return;
  auto body = std::make_shared<PpMacroBody>();
  body->text = std::move(text);
  body->state = 1;
  PPflush_messages();
  if (top()->kind == kFrameFile) {
    open_mexp();
    flush_skip();
    flush_dir();
    record_a();
  }
  PPpush_repeat(count, body);
}

void DIRexitm() {
  PpFrame* f = top();
  if (f->kind == kFrameFile) {
    PPerror(140, "#exitm");
    PPskip_rest();
    return;
  }
  PPskip_rest();
  count_statement(statement_lines());
  PPflush_messages();
  // The frame is changed while it is still on top. Setting remaining to 0 cancels the outstanding
  // rounds of a repeat before the frame is popped. Inside a repeat within a macro, the top frame
  // is the repeat, so that is the one left.
  f->cond = 0;
  if (f->kind == kFrameRepeat) f->remaining = 0;
  PPpop_frame();
}

void DIRlocal() {
  PpFrame* f = top();
  if (f->kind != kFrameMacro) {
    PPerror(140, "#local");
    PPskip_rest();
    return;
  }
  std::vector<std::string> names;
  for (;;) {
    PpToken t = PPscan_token();
    if (t.kind == kTkEnd) break;
    if (t.kind != kTkIdent) {
      PPerror(107, t.text);
      PPskip_rest();
      break;
    }
    if (std::find(names.begin(), names.end(), t.text) != names.end() ||
        std::find(f->locals.begin(), f->locals.end(), t.text) != f->locals.end()) {
      PPwarn(1, 119, t.text);
    } else {
      names.push_back(t.text);
    }
    t = PPscan_token();
    if (t.kind == kTkEnd) break;
    if (t.kind != ',') {
      PPerror(107, t.text);
      PPskip_rest();
      break;
    }
  }
  // Names read before a syntax error are still added, since the error only ends the loop.
  f->locals.insert(f->locals.end(), names.begin(), names.end());
}

void DIRendm() {
  PPerror(140, "#endm");
  PPskip_rest();
}

// Collects the arguments, binds them to the parameters and pushes a macro frame. It returns false,
// with nothing scanned or pushed, when the nesting limit is reached.
bool PPcall_macro(PpMacro* m, size_t name_end) {
  if (g_pp.macro_depth >= kMaxMacroDepth) {
    PPerror(114, m->name);
    return false;
  }
  g_pp.pos = name_end;
  std::vector<std::string> args;
  std::string cur;
  int paren = 0, angle = 0;
  bool first = true;
  for (;;) {
    const PpToken t = first ? PPscan_token() : PPscan_raw();
    first = false;
    if (t.kind == kTkEnd) {
      // A last argument of nothing but blanks is dropped, so a call without arguments has none.
      // Empty arguments before a comma are kept: ",b" gives "" and "b".
      if (has_content(cur)) args.push_back(cur);
      break;
    }
    switch (t.kind) {
      case '(':
        ++paren;
        cur += t.text;
        break;
      case ')':
        if (paren > 0) --paren;
        cur += t.text;
        break;
      // Angle brackets are dropped from the text but parentheses stay: "<a,b>,c" gives "a,b" and
      // "c", while "(a,b),c" gives "(a,b)" and "c".
      case '<':
        ++angle;
        break;
      case '>':
        if (angle > 0) --angle;
        break;
      case ',':
        if (paren == 0 && angle == 0) {
          args.push_back(cur);
          cur.clear();
        } else {
          cur += t.text;
        }
        break;
      default:
        cur += t.text;
        break;
    }
  }
  const std::vector<std::string>& params = m->block ? m->block->params : m->params;
  if (args.size() > params.size()) PPwarn(1, 120, m->name);
  std::vector<std::pair<std::string, std::string>> bindings;
  // Missing arguments are bound to an empty string without a warning; surplus ones are warned
  // about above and ignored.
  for (size_t i = 0; i < params.size(); ++i) bindings.emplace_back(params[i], i < args.size() ? args[i] : "");
  g_pp.stmt_counted = true;
  record_c(statement_lines());
  PPflush_messages();
  if (top()->kind == kFrameFile) {
    open_mexp();
    flush_skip();
    flush_dir();
    record_a();
  }
  PPpush_macro(std::move(bindings), m->block);
  return true;
}

// Parameters are searched before local names, so a parameter wins if both match. A local name is
// built in storage from the frame's serial: "lp" with serial 7 becomes "__0000000007lp", which
// keeps expansions apart. PPexp_line compares the result with the address of storage to recognise
// a local name, and storage must outlive the returned pointer.
const std::string* PPsub_name(const std::string& name, std::string& storage) {
  PpFrame* f = cur_macro();
  if (!f) return nullptr;
  for (const auto& b : f->bindings)
    if (b.first == name) return &b.second;
  for (const std::string& l : f->locals) {
    if (l == name) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%010u", f->serial);
      storage = std::string("__") + buf + name;
      return &storage;
    }
  }
  return nullptr;
}

}  // namespace kzasm::pp
