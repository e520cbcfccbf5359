// Parsers of the compiler's debug-information directives: each reads its
// operands from the token reader, keeps the file, line and type lists, and
// builds the statement's debug node.
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kzasm/dbginfo.h"
#include "kzasm/expr.h"
#include "kzasm/messages.h"
#include "kzasm/options.h"
#include "kzasm/sections.h"
#include "kzasm/stmt.h"
#include "kzasm/token.h"
#include "asm_common.h"

namespace kzasm {
namespace {

struct Keyword {
  const char* word;
  uint8_t value;
};
struct Table {
  const Keyword* rows;
  size_t count;
};
template <size_t N>
constexpr Table table(const Keyword (&rows)[N]) { return {rows, N}; }

constexpr Keyword kLang1[] = {{"N", 0}, {"W", 1}, {"E", 2}, {"F", 3}};
constexpr Keyword kLang2[] = {{"S", 0}, {"L", 1}, {"M", 2}, {"C", 3}, {"U", 127}};
constexpr Keyword kLang3[] = {{"N", 0}, {"F", 128}};
constexpr Keyword kStartEnd[] = {{"S", 0}, {"E", 1}};
constexpr Keyword kConfig[] = {{"S", 0}, {"E", 1}, {"R", 2}};
constexpr Keyword kConfigStart[] = {{"F", 1}, {"B", 2}};
constexpr Keyword kSymKind[] = {{"F", 0}, {"V", 1}, {"L", 2}, {"G", 4}, {"M", 5},
                                {"E", 6}, {"P", 7}, {"Y", 8}, {"B", 9}};
constexpr Keyword kStorage[] = {{"R", 1}, {"E", 2}, {"I", 3}, {"S", 4}, {"A", 6}, {"V", 7}, {"W", 8}};
constexpr Keyword kFuncFlag[] = {{"F", 0}, {"I", 1}};
constexpr Keyword kGlobalClass[] = {{"S", 0}, {"U", 1}, {"E", 2}, {"C", 3}, {"N", 4}};
constexpr Keyword kMemberForm[] = {{"S", 0}, {"U", 1}, {"B", 2}, {"T", 3},
                                   {"N", 4}, {"V", 5}, {"P", 6}, {"M", 7}};
constexpr Keyword kMemberClass[] = {{"S", 1}, {"U", 2}, {"E", 3}, {"C", 4}, {"N", 5}};
constexpr Keyword kParamForm[] = {{"F", 0}, {"V", 1}};
constexpr Keyword kQualifier[] = {{"C", 1}, {"V", 2}, {"F", 3}, {"N", 4},
                                  {"I", 5}, {"L", 6}, {"R", 7}, {"S", 8}};
constexpr Keyword kDefine[] = {{"D", 0}, {"U", 1}};
constexpr Keyword kInherit1[] = {{"N", 0}, {"V", 1}};
constexpr Keyword kInherit2[] = {{"F", 0}, {"T", 1}};
constexpr Keyword kAccess[] = {{"PUB", 0}, {"PRO", 1}, {"PRI", 2}};
constexpr Keyword kFriend[] = {{"C", 0}, {"F", 1}};
constexpr Keyword kUsing[] = {{"DIR", 0}, {"DEC_N", 1}, {"DEC_C", 2}};

constexpr const char* kMissingComma = "-- missing comma --";
constexpr const char* kMissingName = "-- missing name --";
constexpr const char* kMissingInteger = "-- missing integer --";
constexpr const char* kMissingString = "-- missing string --";
constexpr const char* kInvalidKeyword = "-- invalid keyword --";
constexpr const char* kInvalidValue = "-- invalid value --";

DbgState g_dbg;
std::vector<std::unique_ptr<DbgSymbolDesc>> g_symbols;
std::vector<std::unique_ptr<std::vector<uint32_t>>> g_bounds;

bool in_structure() {
  const AsmSection* s = SECcurrent();
  return s && s->structure;
}

// An operand failure: error 629, the statement marked, the line skipped.
// In a structure definition the texts that allow it make the statement
// produce nothing instead.
bool fail(const char* text, bool quiet_in_structure = false) {
  if (quiet_in_structure && in_structure()) {
    STMempty_item();
  } else {
    ERreport(2, 629, text);
    STMplaceholder(false);
  }
  TOKskip_line();
  return false;
}

Token* cur_token() { return TOKcurrent(); }
void advance() { TOKnext(); }

bool comma() {
  if (cur_token()->kind != ',') return fail(kMissingComma);
  advance();
  return true;
}

bool integer(uint32_t& v) {
  if (cur_token()->kind != kTokInteger) return fail(kMissingInteger);
  v = cur_token()->value;
  advance();
  return true;
}

bool string(std::string& s) {
  if (cur_token()->kind != kTokString) return fail(kMissingString);
  TextObject t;
  TOKstring_text(t, *cur_token());
  s = TXTstr(t);
  TXTfree(t);
  advance();
  return true;
}

bool lookup(const Table& t, const std::string& word, uint8_t& v) {
  for (size_t i = 0; i < t.count; ++i)
    if (word == t.rows[i].word) {
      v = t.rows[i].value;
      return true;
    }
  return false;
}

// A keyword name operand; any_kind compares whatever token comes.
bool keyword(const Table& t, uint8_t& v, bool any_kind = false) {
  const uint32_t k = cur_token()->kind;
  if (!any_kind && k != kTokName && k != kTokRegister) return fail(kMissingName);
  if (!lookup(t, upper(TXTstr(cur_token()->text)), v)) return fail(kInvalidKeyword, true);
  advance();
  return true;
}

// Reads to the end of the line (warnings 535 for what is left); true when
// the node is to be made (not in a structure definition).
bool finish() {
  if (cur_token()->kind != kTokEnd) {
    if (cur_token()->kind != kTokBlank && cur_token()->kind != kTokOther) ERreport(1, 535, TXTstr(cur_token()->text));
    TOKskip_line_warn();
  }
  if (in_structure()) {
    STMempty_item();
    return false;
  }
  return true;
}

bool switched_off() { return g_src[2].specified && g_src[2].value == 0; }

// The checks every handler starts with; false when the statement is done.
bool checks(bool language = false) {
  if (switched_off()) {
    STMempty_item();
    TOKskip_line();
    return false;
  }
  if (language && g_dbg.language_given) return fail("-- duplicate directive --");
  if (!language && !g_dbg.language_given) return fail("-- missing ._language directive --");
  return true;
}

void open_default_section() {
  if (!SECcurrent()) SECopen_default();
}

void d_language() {
  if (!checks(true)) return;
  const uint32_t k = cur_token()->kind;
  if (k != kTokName && k != kTokRegister) {
    fail(kMissingName);
    return;
  }
  std::string name = TXTstr(cur_token()->text);
  // A "-" right after the name joins a suffix of letters, digits and '_'.
  TOKset_skip_blanks(false);
  advance();
  if (cur_token()->kind == '-') {
    name += '-';
    advance();
    if (cur_token()->kind == kTokName || cur_token()->kind == kTokInteger || cur_token()->kind == kTokRegister) {
      name += TXTstr(cur_token()->text);
      advance();
    }
  }
  TOKset_skip_blanks(true);
  if (cur_token()->kind == kTokBlank) advance();
  uint8_t a1 = 0, a2 = 0, a3 = 0;
  if (!comma() || !keyword(table(kLang1), a1) || !comma() || !keyword(table(kLang2), a2) ||
      !comma() || !keyword(table(kLang3), a3))
    return;
  g_dbg.language = upper(name.c_str());
  g_dbg.language_given = true;
  g_dbg.attribute1 = a1;
  g_dbg.attributes23 = static_cast<uint8_t>(a2 | a3);
  if (g_dbg.language.rfind("A_", 0) == 0 || g_dbg.language.rfind("C_", 0) == 0)
    g_dbg.cplusplus = 0;
  else if (g_dbg.language.rfind("CP", 0) == 0)
    g_dbg.cplusplus = 1;
  if (finish()) MMdebug_language();
}

void d_file() {
  if (!checks()) return;
  std::string name;
  uint32_t number = 0;
  if (!string(name) || !comma() || !integer(number)) return;
  g_dbg.files.push_back({number, name});
  if (finish()) MMdebug_file();
}

void d_line() {
  open_default_section();
  if (!checks()) return;
  uint32_t file = 0, line = 0;
  if (!integer(file) || !comma() || !integer(line)) return;
  g_dbg.line_info = true;
  const bool no_cline = AMopt_given(kOptNoCLine);
  if (!no_cline)
    if (const char* n = DBGfind_file(file)) {
      g_dbg.debug_file_name = n;
      g_dbg.has_debug_file = true;
    }
  if (g_dbg.first_line || file != g_dbg.last_file) {
    ++g_dbg.file_changes;
    g_dbg.first_line = false;
    g_dbg.last_file = file;
  }
  if (!no_cline) {
    g_dbg.c_line = line;
    g_dbg.c_line_known = true;
  }
  if (!g_dbg.line_runs.empty() && g_dbg.line_runs.back().file == file)
    ++g_dbg.line_runs.back().count;
  else
    g_dbg.line_runs.push_back({file, 1});
  ++g_dbg.line_total;
  if (finish()) MMdebug_line(file, line);
}

void d_config() {
  open_default_section();
  if (!checks()) return;
  uint8_t which = 0;
  if (!keyword(table(kConfig), which)) return;
  if (which == 0) {
    uint8_t form = 0;
    uint32_t number = 0;
    if (!comma() || !keyword(table(kConfigStart), form)) return;
    if (form == 1 && (!comma() || !integer(number))) return;
    if (finish()) MMconfig_start(form, number);
    return;
  }
  if (cur_token()->kind != kTokEnd) TOKskip_line_warn();
  if (which == 2)
    MMconfig_item();
  else
    MMconfig_end();
}

void d_function() {
  if (!checks()) return;
  std::string a, b;
  uint32_t v = 0;
  if (!string(a) || !comma() || !string(b) || !comma() || !integer(v)) return;
  if (finish()) MMdebug_function(a.c_str(), b.c_str(), v);
}

// A comma and an expression operand; the parser reads from the token
// after the comma and stops on the token that ends the expression.
bool expression(ExprRecord*& out) {
  if (cur_token()->kind != ',') return fail(kMissingComma);
  const int rc = EXPRparse(&out, 0);
  if (rc != 0 && rc != -3) {
    EXPRfree(out);
    out = nullptr;
    return fail("-- in expression --", true);
  }
  return true;
}

// Storage (and its text or expression) of kinds F, V, L and P.
bool location_detail(DbgSymbolDesc& s) {
  if (!comma() || !keyword(table(kStorage), s.storage)) return false;
  switch (s.storage) {
    case 1: case 2: case 3: case 4: case 8:
      if (!comma() || !string(s.text)) return false;
      break;
    case 6: case 7:
      if (!expression(s.expr)) return false;
      break;
    default:
      break;
  }
  if (s.kind == 0 && (!comma() || !keyword(table(kFuncFlag), s.function_flag))) return false;
  return true;
}

void d_symbol() {
  if (!checks()) return;
  auto s = std::make_unique<DbgSymbolDesc>();
  if (!string(s->name) || !comma() || !keyword(table(kSymKind), s->kind) || !comma() ||
      !integer(s->type))
    return;
  bool counts = false;
  switch (s->kind) {
    case 0: case 1: case 2: case 7:
      if (!location_detail(*s)) return;
      counts = (s->storage == 2 || s->storage == 4) && !s->name.empty();
      break;
    case 4:
      if (!comma() || !keyword(table(kGlobalClass), s->global_class)) return;
      counts = !s->name.empty();
      break;
    case 5: {
      if (!comma() || !keyword(table(kMemberForm), s->form)) return;
      const uint8_t f = s->form;
      if (f == 0 || f == 1 || f == 2 || f == 7) {
        if (!comma() || !integer(s->first) || !comma() || !integer(s->second)) return;
        uint32_t extra = 0;
        if (f == 2 && (!comma() || !integer(extra))) return;
        s->extra = static_cast<uint8_t>(extra);
      } else if (f == 3) {
        if (!comma() || !integer(s->second) || !comma() || !string(s->text)) return;
      } else if (f == 4 || f == 5) {
        if (!comma() || !string(s->text)) return;
        if (f == 5 && (!comma() || !integer(s->fourth))) return;
      } else if (f == 6) {
        if (!comma() || !integer(s->fourth)) return;
      }
      break;
    }
    case 6:
      if (!expression(s->expr)) return;
      break;
    case 8:
      break;
    default:
      // Kind B has no detail form the object can hold.
      ERreport(2, 629, kInvalidKeyword);
      if (in_structure())
        STMempty_item();
      else
        STMplaceholder(false);
      TOKskip_line();
      return;
  }
  if (!finish()) return;
  if (counts) ++g_dbg.named_ext_static;
  MMdebug_symbol(s.get());
  g_symbols.push_back(std::move(s));
}

void d_btype() {
  if (!checks()) return;
  uint32_t type = 0, size = 0;
  if (!integer(type)) return;
  if (!((type >= 1 && type <= 15) || type > 0x80000000u)) {
    fail(kInvalidValue);
    return;
  }
  if (!comma() || !integer(size)) return;
  g_dbg.types.push_back({static_cast<uint8_t>(size), type});
  if (finish()) MMdebug_btype(type, static_cast<uint8_t>(size));
}

void d_fparam() {
  if (!checks()) return;
  uint8_t se = 0, form = 0;
  uint32_t v = 0;
  if (!keyword(table(kStartEnd), se)) return;
  if (se == 0 && (!comma() || !integer(v) || !comma() || !keyword(table(kParamForm), form))) return;
  if (finish()) MMdebug_fparam(se, v, form);
}

void d_typed() {
  if (!checks()) return;
  uint8_t q = 0;
  if (!keyword(table(kQualifier), q)) return;
  if (finish()) MMdebug_typed(q);
}

void d_member() {
  if (!checks()) return;
  uint8_t se = 0, cls = 0;
  uint32_t type = 0, second = 0;
  if (!keyword(table(kStartEnd), se)) return;
  if (se == 0) {
    if (!comma() || !integer(type)) return;
    if (static_cast<int32_t>(type) < 16) {
      fail(kInvalidValue, true);
      return;
    }
    if (type > g_dbg.max_member_type) g_dbg.max_member_type = type;
    if (!comma() || !integer(second) || !comma() || !keyword(table(kMemberClass), cls)) return;
  }
  if (finish()) MMdebug_member(se, type, second, cls);
}

void d_array() {
  if (!checks()) return;
  uint32_t first = 0, count = 0;
  if (!integer(first) || !comma() || !integer(count)) return;
  if (count == 0) {
    fail("-- invalid value(in operand 2) --", true);
    return;
  }
  auto bounds = std::make_unique<std::vector<uint32_t>>();
  bounds->reserve(count < 1024 ? count * 2 : 2048);
  for (uint64_t i = 0; i < static_cast<uint64_t>(count) * 2; ++i) {
    uint32_t v = 0;
    if (!comma() || !integer(v)) return;
    bounds->push_back(v);
  }
  if (!finish()) return;
  const uint32_t block[3] = {count, first, 0};
  DebugNode* d = MMdebug_array(block);
  d->pointer = bounds.get();
  g_bounds.push_back(std::move(bounds));
}

void d_pointer() {
  if (!checks()) return;
  uint32_t v = 0;
  if (!integer(v)) return;
  if (finish()) MMdebug_pointer(v);
}

void d_include() {
  if (!checks()) return;
  uint8_t se = 0;
  uint32_t a = 0, b = 0;
  if (!keyword(table(kStartEnd), se)) return;
  if (se == 0 && (!comma() || !integer(a) || !comma() || !integer(b))) return;
  if (finish()) MMdebug_include(se, a, b);
}

void d_define() {
  if (!checks()) return;
  uint8_t kind = 0;
  uint32_t v = 0;
  std::string t1, t2;
  if (!keyword(table(kDefine), kind, true) || !comma() || !integer(v) || !comma()) return;
  // A missing text is reported, but the node is still made without it.
  bool reported = false;
  if (!string(t1)) {
    reported = true;
  } else if (kind == 0) {
    if (!comma() || !string(t2)) reported = true;
  }
  if (reported) {
    if (!in_structure()) MMdebug_define(kind, v, t1.c_str(), t2.c_str());
    return;
  }
  if (finish()) MMdebug_define(kind, v, t1.c_str(), t2.c_str());
}

void d_inherit() {
  if (!checks()) return;
  uint32_t base = 0, last = 0;
  uint8_t k1 = 0, k2 = 0;
  if (!integer(base) || !comma() || !keyword(table(kInherit1), k1, true) || !comma() ||
      !keyword(table(kInherit2), k2, true))
    return;
  if (k2 == 1 && (!comma() || !integer(last))) return;
  if (finish()) MMdebug_inherit(base, k1, k2, last);
}

void d_access() {
  if (!checks()) return;
  uint8_t a = 0;
  if (!keyword(table(kAccess), a)) return;
  if (finish()) MMdebug_access(a);
}

void d_mpointer() {
  if (!checks()) return;
  uint32_t v = 0;
  if (!integer(v)) return;
  if (finish()) MMdebug_mpointer(v);
}

void d_refer() {
  if (!checks()) return;
  if (finish()) MMdebug_refer();
}

void d_using() {
  if (!checks()) return;
  uint8_t k = 0;
  std::string text;
  uint32_t v = 0;
  if (!keyword(table(kUsing), k, true) || !comma()) return;
  if (cur_token()->kind != kTokString) {
    ERreport(2, 629, kMissingString);
    fail("-- invalid string --", true);
    return;
  }
  if (!string(text)) return;
  if (k == 2 && (!comma() || !integer(v))) return;
  if (finish()) MMdebug_using(k, text.c_str(), v);
}

void d_accessd() {
  if (!checks()) return;
  std::string text;
  uint32_t v = 0;
  if (!string(text) || !comma() || !integer(v)) return;
  if (finish()) MMdebug_accessd(text.c_str(), v);
}

void d_friend() {
  if (!checks()) return;
  uint8_t k = 0;
  std::string text;
  uint32_t v = 0;
  if (!keyword(table(kFriend), k)) return;
  if (!comma()) return;
  if (k == 1 ? !string(text) : !integer(v)) return;
  if (finish()) MMdebug_friend(k, text.c_str(), v);
}

struct DebugDirective {
  const char* name;
  void (*handler)();
};
constexpr DebugDirective kDebugDirectives[] = {
    {"._LANGUAGE", d_language}, {"._FILE", d_file},       {"._LINE", d_line},
    {"._CONFIG", d_config},     {"._FUNCTION", d_function}, {"._SYMBOL", d_symbol},
    {"._BTYPE", d_btype},       {"._FPARAM", d_fparam},   {"._TYPED", d_typed},
    {"._MEMBER", d_member},     {"._ARRAY", d_array},     {"._POINTER", d_pointer},
    {"._INCLUDE", d_include},   {"._DEFINE", d_define},   {"._INHERIT", d_inherit},
    {"._ACCESS", d_access},     {"._MPOINTER", d_mpointer}, {"._REFER", d_refer},
    {"._USING", d_using},       {"._ACCESSD", d_accessd}, {"._FRIEND", d_friend},
};

int g_row = -1;

// The steps every debug directive takes before its handler (the label is
// the front end's).
void common() {
  if (g_row < 0) return;
  if (!AMopt_given(kOptDebugInfo)) {
    STMempty_item();
    TOKskip_line();
    return;
  }
  TOKset_skip_blanks(false);
  Token* t = TOKnext();
  if (t->kind != kTokBlank && t->kind != kTokEnd) {
    ERreport(2, 629, "-- meaningless describe --");
    STMplaceholder(false);
    TOKskip_line();
  }
  TOKset_skip_blanks(true);
  if (cur_token()->kind == kTokBlank) advance();
  kDebugDirectives[g_row].handler();
}

template <int N>
void entry() {
  g_row = N;
  common();
}

constexpr DbgDirectiveFn kEntries[] = {
    entry<0>,  entry<1>,  entry<2>,  entry<3>,  entry<4>,  entry<5>,  entry<6>,
    entry<7>,  entry<8>,  entry<9>,  entry<10>, entry<11>, entry<12>, entry<13>,
    entry<14>, entry<15>, entry<16>, entry<17>, entry<18>, entry<19>, entry<20>,
};
static_assert(sizeof kEntries / sizeof kEntries[0] == sizeof kDebugDirectives / sizeof kDebugDirectives[0]);

}  // namespace

int DBGdirective_row(const char* upper_name) {
  if (!upper_name) return -1;
  for (size_t i = 0; i < sizeof kDebugDirectives / sizeof kDebugDirectives[0]; ++i)
    if (std::strcmp(kDebugDirectives[i].name, upper_name) == 0) return static_cast<int>(i);
  return -1;
}

DbgDirectiveFn DBGfind_directive(const char* upper_name) {
  const int row = DBGdirective_row(upper_name);
  return row < 0 ? nullptr : kEntries[row];
}

void DBGreset() {
  for (auto& s : g_symbols)
    if (s->expr) EXPRfree(s->expr);
  g_symbols.clear();
  g_bounds.clear();
  const int cpp = g_dbg.cplusplus;
  g_dbg = DbgState{};
  g_dbg.cplusplus = cpp;
}

const DbgState& DBGstate() { return g_dbg; }

const char* DBGfind_file(uint32_t number) {
  for (const auto& f : g_dbg.files)
    if (f.number == number) return f.name.c_str();
  return nullptr;
}

uint32_t DBGtype_size(uint32_t type) {
  for (const auto& t : g_dbg.types)
    if (t.type == type) return t.size;
  return 0;
}

void DBGfree_types() { g_dbg.types.clear(); }

}  // namespace kzasm
