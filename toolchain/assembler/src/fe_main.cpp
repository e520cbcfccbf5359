// The statement front end: the operation table, statement splitting, the
// dispatch to the instruction parser and to the directive handlers, size
// suffixes, line records and the end of the phase.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kzasm/cpu_module.h"
#include "kzasm/dbginfo.h"
#include "kzasm/expr.h"
#include "kzasm/fe.h"
#include "kzasm/isa.h"
#include "kzasm/mcgen.h"
#include "kzasm/messages.h"
#include "kzasm/options.h"
#include "kzasm/runtime.h"
#include "kzasm/sections.h"
#include "kzasm/stmt.h"
#include "kzasm/symtab.h"
#include "kzasm/tables.h"
#include "kzasm/token.h"
#include "lst_internal.h"

#include "fe_directives.h"

namespace kzasm {

namespace {

struct Holder {
  uint32_t kind = 0;
  uint32_t value = 0;
  std::string text;
  void clear() {
    kind = 0;
    value = 0;
    text.clear();
  }
  void take(const Token* t) {
    kind = t->kind;
    value = t->value;
    if (t->text.data) {
      text.assign(t->text.data, t->text.length);
    } else {
      text.clear();
    }
  }
};

struct OpEntry {
  uint32_t kind;
  uint32_t index;
};

// Operation names (in capitals) to their entries: open addressing over a
// power-of-two table that is kept at most half full.
class OpTable {
 public:
  void clear() {
    slots_.clear();
    count_ = 0;
  }
  // Adds the name unless it is there already.
  void insert(std::string_view name, OpEntry e) {
    if (slots_.empty() || (count_ + 1) * 2 > slots_.size()) grow();
    const uint32_t h = hash(name);
    Slot* s = place(name, h);
    if (s->used) return;
    *s = Slot{std::string(name), h, e, true};
    ++count_;
  }
  const OpEntry* find(std::string_view name) const { return find(name, hash(name)); }
  // The same with the name's hash (as hash_step gives it) taken already.
  const OpEntry* find(std::string_view name, uint32_t h) const {
    if (slots_.empty()) return nullptr;
    const Slot* s = const_cast<OpTable*>(this)->place(name, h);
    return s->used ? &s->e : nullptr;
  }
  static constexpr uint32_t kHashStart = 2166136261u;
  static uint32_t hash_step(uint32_t h, char c) { return (h ^ static_cast<uint8_t>(c)) * 16777619u; }

 private:
  struct Slot {
    std::string name;
    uint32_t hash = 0;
    OpEntry e{};
    bool used = false;
  };
  static uint32_t hash(std::string_view name) {
    uint32_t h = kHashStart;
    for (const char c : name) h = hash_step(h, c);
    return h;
  }
  // Whether the slot's name is name: compared in place, as operation
  // names are a few bytes long (a call of the library's comparison cost
  // more than the bytes).
  static bool same_name(const std::string& a, std::string_view name) {
    if (a.size() != name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
      if (a[i] != name[i]) return false;
    return true;
  }
  // The slot that holds the name, or the free slot where it would go.
  Slot* place(std::string_view name, uint32_t h) {
    const size_t mask = slots_.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (!s.used || (s.hash == h && same_name(s.name, name))) return &s;
    }
  }
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 512 : old.size() * 2, Slot{});
    for (Slot& s : old)
      if (s.used) *place(s.name, s.hash) = std::move(s);
  }
  std::vector<Slot> slots_;
  size_t count_ = 0;
};

struct FrontEnd {
  Holder label, op;
  OpTable ops;
  OpTable unsupported;  // with -CO
  std::string op_upper;  // a long operation in capitals
  uint8_t code = 0;
  uint32_t size_kind = 0;
  uint16_t reg_kind = 0;
  bool end = false;
  ExprRecord* start = nullptr;
};
FrontEnd g_fe;

char upper_char(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upper(const std::string& s) {
  std::string u = s;
  for (char& c : u) c = upper_char(c);
  return u;
}

// Statement results of the split.
enum Split { kHasOperation = 0, kNoOperation = 1, kLineRecord = 2, kEndOfInput = 3, kBadLabel = 4, kBadOperation = 5 };

bool is_name(uint32_t k) { return k == kTokName || k == kTokRegister; }

// Whether the label of the statement can be defined at the current location.
void define_label() {
  if (g_fe.label.text.empty()) return;
  AsmSymbol* sym = nullptr;
  if (SYMdef_label(g_fe.label.text.c_str(), &sym) != 0) {
    FEreport(525, 2, g_fe.label.text.c_str());
    STMplaceholder(false);
    return;
  }
  STMlabel(sym);
  STMfinish_item();
}

// The operation field after a label or leading blanks (blank skipping off).
int operation_field(const Token* t) {
  while (t->kind == kTokBlank) t = TOKnext();
  if (is_name(t->kind)) {
    g_fe.op.take(t);
    return kHasOperation;
  }
  if (t->kind == kTokEnd) return kNoOperation;
  if (t->kind == '.') {
    const Token* w = TOKnext();
    if (is_name(w->kind) || w->kind == kTokOperatorWord) {
      g_fe.op.take(w);
      g_fe.op.text = "." + g_fe.op.text;
      return kHasOperation;
    }
    g_fe.op.take(w);
    return kBadOperation;
  }
  g_fe.label.take(t);
  return kBadLabel;
}

// After a label: end of line, white space and the operation, or a bad field.
int after_label() {
  const Token* t = TOKnext();
  if (t->kind == kTokEnd) return kNoOperation;
  if (t->kind != kTokBlank) {
    g_fe.label.take(t);
    return kBadLabel;
  }
  return operation_field(t);
}

// Whether the character after a colon at column col ends a label.
bool label_colon_end(const char* line, uint32_t col) {
  const char c = line[col];
  if (c == 0 || c == ' ' || c == '\t' || c == '\n' || c == '\r') return true;
  if (c == '/' && (line[col + 1] == '*' || line[col + 1] == '/')) return true;
  if (c == '!' && !AMopt_given(kOptNotOperator)) return true;
  if (c == ';' && !AMopt_given(kOptMultiOp)) return true;
  return false;
}

// A name at the start of a statement: label (with or without colon) or,
// with -mtopop, the operation.
int first_name(const Holder& name) {
  TOKset_mark(11);
  const Token* n = TOKnext();
  if (n->kind == ':') {
    g_fe.label = name;
    if (name.kind == kTokRegister) return kBadLabel;
    return after_label();
  }
  TOKrewind(11);
  if (AMopt_given(kOptTopOperation)) {
    g_fe.op = name;
    return kHasOperation;
  }
  g_fe.label = name;
  if (name.kind == kTokRegister) return kBadLabel;
  return after_label();
}

int split_statement() {
  g_fe.label.clear();
  g_fe.op.clear();
  TOKset_skip_blanks(false);
  if (TOKread_line() < 0) return kEndOfInput;
  STMadd_pending_lines(TOKline_count());
  const Token* t = TOKnext();
  if (is_name(t->kind)) {
    Holder first;
    first.take(t);
    return first_name(first);
  }
  if (t->kind == kTokBlank) {
    while (t->kind == kTokBlank) t = TOKnext();
    if (t->kind == kTokEnd) return kNoOperation;
    if (t->kind == '.') return operation_field(t);
    if (!is_name(t->kind)) {
      g_fe.op.take(t);
      return kBadOperation;
    }
    // The name is the operation unless a colon makes it a label.
    g_fe.op.take(t);
    if (TOKblank_ahead(11)) return kHasOperation;
    TOKset_mark(11);
    const Token* n = TOKnext();
    if (n->kind == ':' && label_colon_end(TOKline(), TOKcolumn())) {
      g_fe.label = std::move(g_fe.op);
      g_fe.op.clear();
      if (g_fe.label.kind == kTokRegister) return kBadLabel;
      return after_label();
    }
    TOKrewind(11);
    return kHasOperation;
  }
  if (t->kind == kTokRecord) {
    g_fe.op.take(t);
    return kLineRecord;
  }
  if (t->kind == '.') {
    if (AMopt_given(kOptTopOperation)) return operation_field(t);
    g_fe.label.take(t);
    return kBadLabel;
  }
  if (t->kind == kTokEnd) return kNoOperation;
  g_fe.label.take(t);
  return kBadLabel;
}

// ---- Size suffix ----
void read_size_suffix(uint32_t size_word) {
  bool taken = false;
  const uint32_t accepted = size_word & 0xFFFFu;
  const Token* t = TOKnext();
  if (t->kind == '.') {
    t = TOKnext();
    if (t->kind != kTokName) {
      FEreport(605, 2, nullptr);
    } else {
      const std::string s = upper(TXTstr(t->text));
      uint32_t kind = 0;
      if (s == "D") kind = kSizeD;
      else if (s == "S") kind = kSizeS;
      else if (s == "X") kind = kSizeX;
      else if (s == "B") kind = kSizeB;
      else if (s == "H") kind = kSizeH;
      else if (s == "L") kind = kSizeL;
      else if (s == "W") kind = kSizeW;
      // A floating suffix must end the operation field.
      if (kind & (kSizeD | kSizeS | kSizeX)) {
        t = TOKnext();
        if (t->kind != kTokBlank && t->kind != kTokEnd) FEreport(605, 2, nullptr);
      }
      if (kind == 0) {
        FEreport(625, 2, s.c_str());
      } else if (!(accepted & kind)) {
        FEreport(626, 2, nullptr);
      } else {
        g_fe.size_kind = kind;
        taken = true;
      }
    }
  } else if (t->kind != kTokBlank && t->kind != kTokEnd) {
    FEreport(605, 2, nullptr);
  }
  while (TOKcurrent()->kind != kTokBlank && TOKcurrent()->kind != kTokEnd) TOKnext();
  if (!taken && size_word != 0) g_fe.size_kind = size_word >> 16;
  TOKset_mark(10);
  TOKset_skip_blanks(true);
}

// ---- Directive dispatch ----
void dispatch(const DirectiveRow& row) {
  g_fe.code = row.code;
  g_fe.reg_kind = row.register_kind;
  g_fe.size_kind = 0;
  const bool has_label = !g_fe.label.text.empty();
  if (has_label) {
    if (!(row.label_rule & 1)) {
      FEreport(545, 1, g_fe.label.text.c_str());
    } else if (!(row.label_rule & 2)) {
      if (row.needs_section && !SECcurrent()) SECopen_default();
      define_label();
    }
  } else if ((row.label_rule & 2) && row.code != 33) {
    STMplaceholder(false);
    FEreport(556, 2, nullptr);
    TOKskip_line();
    return;
  }
  const AsmSection* s = SECcurrent();
  if (s && s->structure) {
    if (row.code == 1 || (row.code != 12 && row.code != 18 && row.code != 33)) {
      FEreport(row.code == 1 ? 716 : 521, 2, row.name);
      STMplaceholder(false);
      TOKskip_line();
      return;
    }
  }
  read_size_suffix(row.size_word);
  if (row.needs_section && !SECcurrent()) SECopen_default();
  if (row.handler) row.handler();
}

// ---- Line records ----
uint32_t record_number(const char* text) { return static_cast<uint32_t>(std::strtoul(text, nullptr, 10)); }

std::string quoted(const char* text) {
  const char* a = std::strchr(text, '"');
  if (!a) return "";
  const char* b = std::strchr(a + 1, '"');
  return b ? std::string(a + 1, b) : std::string(a + 1);
}

void line_record() {
  const char* text = g_fe.op.text.c_str();
  const uint32_t type = g_fe.op.value;
  // The record line is not a source line: its own count is taken back
  // (unsigned wrap-around); the counter records M, S, C, T and X stand for
  // the n source lines they name.
  STMadd_pending_lines(0u - TOKline_count());
  switch (type) {
    case 0: case 1: case 2: case 3: case 4: {
      const uint32_t n = record_number(text);
      // A line counter (kind 6): its n lines end with it. (A line item,
      // kind 7, would set the file's line counter to n in later walks.)
      STMempty_item();
      STMadd_pending_lines(n);
      // The listing's kind of line: 1 macro definition, 5 skipped, 2 and 3
      // macro call, 4 conditional block.
      static const uint32_t kLineKinds[] = {1, 5, 2, 3, 4};
      STMcurrent()->item = kLineKinds[type];
      AMline_countn(n, true);
      break;
    }
    case 5:
      if (!AMwork_name(8)) AMwork_setname(8, quoted(text).c_str());
      AMfile_set_flag2(1);
      break;
    case 6: AMfile_set_flag2(0); break;
    case 7:
      if (!AMwork_name(10)) AMwork_setname(10, quoted(text).c_str());
      AMfile_set_flag3(1);
      break;
    case 8: AMfile_set_flag3(0); break;
    case 9:
      if (AMfile_count() < 32767 && AMfile_add(quoted(text).c_str(), 0) >= 0) AMfile_set_flag1(1);
      break;
    case 10: AMfile_pop(); break;
    case 11: {
      char* rest = nullptr;
      const uint32_t a = static_cast<uint32_t>(std::strtoul(text, &rest, 10));
      if (rest && *rest == ',') ++rest;
      const uint32_t b = static_cast<uint32_t>(std::strtoul(rest ? rest : "", &rest, 10));
      if (rest && *rest == ',') ++rest;
      // A line note: the #line statement's a lines end with it, and the
      // statements after it count from line b of the named file.
      STMline_item(b);
      STMadd_pending_lines(a);
      AMline_countn(a, false);
      // The pending number and name take effect after this record has
      // been closed, so that the record stays with the #line's own file.
      AMfile_setname2(b, rest ? rest : "");
      break;
    }
    case 12:
      // The preprocessor printed and counted its message already.
      break;
    default:
      break;
  }
  TOKskip_line();
}

// ---- Operation table ----
void build_tables() {
  g_fe.ops.clear();
  g_fe.unsupported.clear();
  for (uint32_t i = 1; i <= kMnemonicCount; ++i) {
    const MnemonicRow* r = ISArow(i);
    if (!r) continue;
    if (CPUmnemonic_available(r->availability))
      FEinsert(r->name, kOpInstruction, i);
    else if (AMopt_given(kOptCommonObject))
      g_fe.unsupported.insert(upper(r->name), OpEntry{7, i});
  }
  uint32_t count = 0;
  const DirectiveRow* rows = FEdirectives(count);
  for (uint32_t i = 0; i < count; ++i)
    if (CPUrow_available()) FEinsert(rows[i].name, kOpDirective, i);
  if (CPUrow_available()) FEinsert(FEreg_row().name, kOpRegList, 0);
}

// An operation that is not in the table.
void unknown_operation() {
  define_label();
  const std::string& name = g_fe.op.text;
  if (name.empty() || name[0] != '.') {
    if (!SECcurrent()) SECopen_default();
    const bool other_cpu = AMopt_given(kOptCommonObject) && g_fe.unsupported.find(upper(name));
    FEreport(other_cpu ? 601 : 600, 2, name.c_str());
    STMplaceholder(true);
  } else {
    STMplaceholder(false);
    FEreport(503, 2, name.c_str());
  }
  TOKskip_line();
}

void statement_with_operation() {
  uint32_t kind = 0, index = 0;
  // The operation in capitals (on the stack unless it is long), hashed as
  // it is folded.
  const std::string& text = g_fe.op.text;
  const size_t n = text.size();
  char small[64];
  char* u = small;
  if (n >= sizeof small) {
    g_fe.op_upper.assign(text);
    u = g_fe.op_upper.data();
  }
  uint32_t h = OpTable::kHashStart;
  for (size_t i = 0; i < n; ++i) {
    u[i] = upper_char(text[i]);
    h = OpTable::hash_step(h, u[i]);
  }
  u[n] = '\0';
  const std::string_view op(u, n);
  const OpEntry* entry = g_fe.ops.find(op, h);
  const bool found = entry != nullptr;
  if (found) {
    kind = entry->kind;
    index = entry->index;
  }
  // The compiler's debug-information directives.
  const DbgDirectiveFn debug = found ? nullptr : DBGfind_directive(u);
  const AsmSection* s = SECcurrent();
  if (s && s->structure && !debug && (!found || (kind != kOpDirective && kind != kOpDebug))) {
    MCforget_parses();
    FEreport(522, 2, g_fe.op.text.c_str());
    STMplaceholder(false);
    TOKskip_line();
    return;
  }
  if (!found) {
    MCforget_parses();
    if (debug) {
      define_label();
      debug();
      return;
    }
    unknown_operation();
    return;
  }
  uint32_t count = 0;
  const DirectiveRow* rows = FEdirectives(count);
  // Instructions, section switches, alignments, data and declarations leave
  // the parses seen before standing (they are kept by section): the others
  // may change what an operand text means.
  if (kind != kOpInstruction) {
    const uint8_t code = kind == kOpDirective && index < count ? rows[index].code : 0;
    if (!MCkeeps_seen(code)) MCforget_parses();
  }
  switch (kind) {
    case kOpInstruction: {
      define_label();
      if (!SECcurrent()) SECopen_default();
      TOKset_skip_blanks(true);
      const auto mnemonic = static_cast<uint16_t>(index);
      if (MCstore_seen(mnemonic)) break;
      uint32_t warnings = 0, errors = 0, warnings_after = 0, errors_after = 0;
      ERcounts(warnings, errors);
      const uint32_t optimised = CPUoptimised_count();
      const int rc = FOPparse_instruction(mnemonic);
      ERcounts(warnings_after, errors_after);
      MCend_parse(rc == 0 && warnings_after == warnings && errors_after == errors &&
                  CPUoptimised_count() == optimised);
      break;
    }
    case kOpDirective:
      if (index < count) dispatch(rows[index]);
      break;
    case kOpRegList:
      dispatch(FEreg_row());
      break;
    case kOpStructure:
      g_fe.code = 0;
      g_fe.size_kind = 0;
      read_size_suffix(0);
      FEstruct_instance(index);
      break;
    default:
      // Debug directives and structure instances are not assembled yet.
      define_label();
      STMplaceholder(false);
      TOKskip_line();
      break;
  }
}

void bad_field(int split) {
  STMplaceholder(false);
  if (split == kBadLabel) {
    const AsmSymbol* sym = SYMfind(g_fe.label.text.c_str());
    FEreport(sym && sym->kind >= kSymRegister ? 537 : 530, 2, g_fe.label.text.c_str());
  } else {
    FEreport(600, 2, g_fe.op.text.c_str());
  }
  TOKskip_line();
}

void statement_loop() {
  StmtNode* end_node = nullptr;
  for (;;) {
    if (AMcancelled()) ERexit(3);
    const int split = split_statement();
    if (split == kEndOfInput) break;
    if (g_fe.end) {
      // After .END only statements without an operation are passed over.
      if (split == kNoOperation || split == kLineRecord) {
        TOKskip_line();
        STMfinish_line();
        continue;
      }
      (void)end_node;
      ERreport(1, 710, nullptr, 3);
      TOKskip_line();
      STMfinish_line();
      break;
    }
    // A line of a label alone defines a symbol, which no kept text names;
    // the line counters the preprocessor puts for the lines it took (comments,
    // skipped blocks, macro definitions and calls) and its messages change
    // no text's meaning either. Other line records (files, #line) and bad
    // fields forget the parses seen before.
    const bool keeps = split == kHasOperation || split == kNoOperation ||
                       (split == kLineRecord && (g_fe.op.value <= 4 || g_fe.op.value == 12));
    if (!keeps) MCforget_parses();
    switch (split) {
      case kHasOperation: statement_with_operation(); break;
      case kNoOperation:
        if (!g_fe.label.text.empty()) {
          if (!SECcurrent()) SECopen_default();
          AsmSymbol* sym = nullptr;
          if (SYMdef_label(g_fe.label.text.c_str(), &sym) != 0) {
            FEreport(525, 2, g_fe.label.text.c_str());
            STMplaceholder(false);
          } else {
            STMlabel(sym);
          }
        } else {
          STMempty_item();
        }
        break;
      case kLineRecord: line_record(); break;
      default: bad_field(split); break;
    }
    if (g_fe.end && !end_node) end_node = STMcurrent();
    STMfinish_line();
    AMfile_apply2();
    // The reader counted the joined line feeds it scanned; the rest of the
    // line's physical lines are counted here.
    if (split != kLineRecord) AMline_countn(TOKline_count() - TOKjoints_counted(), true);
  }
}

// Names made identifiers: letters, digits and '_' kept, others replaced.
std::string identifier(const std::string& s, bool& changed) {
  std::string r = s;
  changed = false;
  for (size_t i = 0; i < r.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(r[i]);
    if (!(std::isalnum(c) || c == '_') || (i == 0 && std::isdigit(c))) {
      r[i] = '_';
      changed = true;
    }
  }
  return r;
}

// The module name: the -name option's text, else the .PROGRAM name, else
// the source file's base name, each made an identifier.
void settle_module_name() {
  std::string name;
  const char* given = AMopt_text(kOptModuleName);
  if (given) {
    name = given;
  } else if (g_src[1].has_text && *TXTstr(g_src[1].text)) {
    return;
  } else {
    const std::string* src = AMsrc_get(1);
    name = src ? *src : "";
    const size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.erase(dot);
  }
  bool changed = false;
  name = identifier(name, changed);
  if (name.empty()) name = "MODULE";
  if (changed) ERreport(1, 568, name.c_str());
  TextObject t;
  TXTinit(t, static_cast<uint32_t>(name.size() + 1));
  TXTset(t, 0, name.c_str());
  AMopt_set(1, 2, &t);
  g_src[1].has_text = true;
  TXTfree(t);
}

void end_of_phase() {
  STMclose_line();
  settle_module_name();
  if (!g_fe.end) ERreport(1, 551, nullptr, 3);
  SYMend_phase();
  g_fe.ops.clear();
  g_fe.unsupported.clear();
}

// The expansion flags of the current source level, stamped on each
// statement node: [0] macro expansion, [1] structure expansion.
void expansion_state(uint8_t state[3]) {
  // The file table's own index and entries, read inline.
  const int32_t f = tables_detail::current_file;
  const FileEntry* e = f >= 0 && static_cast<size_t>(f) < tables_detail::file_at.size()
                           ? tables_detail::file_at[static_cast<size_t>(f)]
                           : nullptr;
  state[0] = e ? e->flag2 : 0;
  state[1] = e ? e->flag3 : 0;
  state[2] = 0;
}

void setup() {
  g_fe.label.clear();
  g_fe.op.clear();
  g_fe.end = false;
  g_fe.start = nullptr;
  // Debugging output is on until a .DEBUG OFF (the given flag stays clear).
  g_src[2].value = 1;
  FOPsetup_tables();
  DBGreset();
  STRUCTreset();
  FOPset_node_consumer(MCstore_instruction);
  FOPset_failure_consumer(MCstore_failure);
  MMset_mnemonic_source(MCmnemonic_name);
  STMset_reader_state_source(expansion_state);
  build_tables();
}


// ---- Directive handlers of the front end ----
// .END: an optional start-address expression; the phase then ends.
void end_directive() {
  DirectiveRecord* d = STMdirective(1, 0);
  ExprRecord* e = nullptr;
  const Token* t = TOKcurrent();
  if (t->kind == kTokBlank) t = TOKnext();
  if (t->kind != kTokEnd) {
    TOKrewind(10);
    if (FEoperand_value(&e, 0x22) != 0) {
      EXPRfree(e);
      e = nullptr;
    }
  }
  d->field[0] = reinterpret_cast<uintptr_t>(e);
  FEset_end(e);
}

constexpr uint32_t sw(uint32_t def, uint32_t mask) { return def << 16 | mask; }
constexpr uint32_t kInt = kSizeB | kSizeH | kSizeL | kSizeW;
constexpr uint32_t kReal = kSizeS | kSizeD | kSizeX;

const DirectiveRow kDirectives[] = {
    {".ORG", 5, 0, 0, 1, 0, DIRlocation},
    {".ALIGN", 4, 0, 0, 1, 0, DIRlocation},
    // Alignment whose fill is NOP instructions (written by asmopt before
    // branch targets): the record of .ALIGN with the NOP fill marked.
    {".ALIGN_WITH_NOP", 30, 0, 0, 1, 0, DIRlocation},
    {".SKIP", 6, 0, 0, 1, 0, DIRlocation},
    {".SECTION", 3, 0, 0, 0, 0, DIRsection},
    {".EQU", 10, 3, 0, 0, 0, DIRequ},
    {".END", 1, 0, 0, 0, 0, end_directive},
    {".EXPORT", 7, 0, 0, 0, 0, DIRdeclare},
    {".IMPORT", 9, 0, 0, 0, 0, DIRdeclare},
    {".GLOBAL", 8, 0, 0, 0, 0, DIRdeclare},
    {".DATA", 12, 1, sw(kSizeW, kInt), 1, 0, DIRdata},
    {".BYTE", 12, 1, sw(kSizeB, 0), 1, 0, DIRdata},
    {".HALF", 12, 1, sw(kSizeH, 0), 1, 0, DIRdata},
    {".EXTEND", 12, 1, sw(kSizeExt, 0), 1, 0, DIRdata},
    {".LONG", 12, 1, sw(kSizeL, 0), 1, 0, DIRdata},
    {".WORD", 12, 1, sw(kSizeW, 0), 1, 0, DIRdata},
    {".DATAB", 13, 1, sw(kSizeW, kInt), 1, 0, DIRdatab},
    {".FDATA", 14, 1, sw(kSizeS, kReal), 1, 0, DIRfdata},
    {".FLOAT", 15, 1, sw(kSizeS, 0), 1, 0, DIRfdata},
    {".DOUBLE", 15, 1, sw(kSizeD, 0), 1, 0, DIRfdata},
    {".FDATAB", 16, 1, sw(kSizeS, kReal), 1, 0, DIRdatab},
    {".SDATA", 19, 1, 0, 1, 0, DIRsdata},
    {".ASCII", 19, 1, 0, 1, 0, DIRsdata},
    {".SDATAB", 20, 1, 0, 1, 0, DIRdatab},
    {".STRUCT", 32, 3, 0, 0, 0, DIRstruct},
    {".ENDS", 33, 3, 0, 0, 0, DIRends},
    {".RES", 18, 1, sw(kSizeW, kInt), 1, 0, DIRlocation},
    {".FRES", 17, 1, sw(kSizeS, kReal), 1, 0, DIRlocation},
    {".DEBUG", 21, 0, 0, 0, 0, DIRdebug},
    {".PROGRAM", 2, 0, 0, 0, 0, DIRprogram},
    {".LIBRARY", 29, 0, 0, 0, 0, DIRlibrary},
    {".TITLE", 23, 0, 0, 0, 0, DIRtitle},
    {".HEADING", 24, 0, 0, 0, 0, DIRtitle},
    {".SUBHEADING", 25, 0, 0, 0, 0, DIRtitle},
    {".FORM", 22, 0, 0, 0, 0, DIRform},
    {".LIST", 26, 0, 0, 0, 0, DIRlist},
    {".PAGE", 27, 0, 0, 0, 0, DIRpage},
    {".SPACE", 28, 0, 0, 0, 0, DIRspace},
};
const DirectiveRow kRegRow = {".REG", 11, 3, 0, 0, 1, DIRreg};

void run_phase() {
  setup();
  statement_loop();
  end_of_phase();
}

}  // namespace

const DirectiveRow* FEdirectives(uint32_t& count) {
  count = static_cast<uint32_t>(sizeof kDirectives / sizeof kDirectives[0]);
  return kDirectives;
}
const DirectiveRow& FEreg_row() { return kRegRow; }

bool FElookup(const char* name, uint32_t& kind, uint32_t& index) {
  const OpEntry* e = g_fe.ops.find(name);
  if (!e) return false;
  kind = e->kind;
  index = e->index;
  return true;
}

void FEinsert(const char* name, uint32_t kind, uint32_t index) {
  g_fe.ops.insert(upper(name), OpEntry{kind, index});  // never replaces
}

void FEphase() {
  TOKopen();
  STMinit();
  MCforget_parses();
  run_phase();
  TOKclose();  // closes the intermediate file
}

void FEphase_stream(std::FILE* fp) {
  TOKopen_stream(fp);
  STMinit();
  MCforget_parses();
  run_phase();
  TOKclose();
}

uint8_t FEdirective_code() { return g_fe.code; }
uint32_t FEsize_kind() { return g_fe.size_kind; }
uint16_t FEregister_kind() { return g_fe.reg_kind; }
const char* FElabel() { return g_fe.label.text.c_str(); }
bool FEend_seen() { return g_fe.end; }
ExprRecord* FEstart_expression() { return g_fe.start; }
void FEset_end(ExprRecord* start) {
  g_fe.end = true;
  g_fe.start = start;
}

void FEreport(uint32_t number, int level, const char* arg) { ERreport(level, number, arg); }

void FEreport_operand(uint32_t number, int level, uint32_t operand) {
  if ((number == 514 || number == 516 || number == 519 || number == 528 || number == 529) && EXPRtext()) {
    FEreport(number, level, EXPRtext());
    return;
  }
  char arg[32];
  std::snprintf(arg, sizeof arg, "in operand %u", operand);
  FEreport(number, level, arg);
}

int FEoperand_value(ExprRecord** result, uint32_t flags) {
  const int rc = EXPRparse(result, 0);
  // The reader's skips read on from the next token: a comma or the end of
  // the line where the expression stopped is kept.
  const uint32_t k = TOKcurrent()->kind;
  if (k == kTokEnd || (k == ',' && !(flags & 0x2 && rc == 0))) return rc;
  if (rc == 0) {
    if (flags & 0x2)
      TOKskip_line_warn();
    else
      TOKskip_to_comma_warn();
  } else if (flags & 0x20) {
    TOKskip_line();
  } else {
    TOKskip_to_comma();
  }
  return rc;
}

uint32_t FEsize_bytes(uint32_t k) {
  switch (k) {
    case kSizeB: return 1;
    case kSizeH: return 2;
    case kSizeExt: return 3;
    case kSizeL: case kSizeW: case kSizeS: return 4;
    case kSizeD: return 8;
    case kSizeX: return 12;
    default: return 1;
  }
}

}  // namespace kzasm
