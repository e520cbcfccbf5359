// Structures: .STRUCT opens a DUMMY section whose labels are member
// offsets, .ENDS closes it and enters the structure's name as an
// operation, and a statement naming a structure is an instance: its values
// replace the defaults of the structure's data fields and the structure's
// data and reserve directives are made again at the current location.
#include <string>
#include <vector>

#include "fe_directives.h"

#include "kzasm/expr.h"
#include "kzasm/fe.h"
#include "kzasm/runtime.h"
#include "kzasm/sections.h"
#include "kzasm/stmt.h"
#include "kzasm/symtab.h"
#include "kzasm/token.h"

namespace kzasm {

namespace {

// A field of a structure: the value node an instance fills (none for a
// reserved area) and the value it takes when the instance gives none.
struct Field {
  ExprRecord** value = nullptr;
  ExprRecord* fallback = nullptr;
};

struct StructDef {
  AsmSection* section = nullptr;
  AsmSection* outer = nullptr;       // current before .STRUCT
  StmtNode* opening = nullptr;       // the .STRUCT statement's node
  std::vector<DirectiveRecord*> records;  // data and reserve records, in order
  std::vector<Field> fields;
};

struct StructState {
  std::vector<StructDef> defs;
  StructDef* open = nullptr;  // between .STRUCT and .ENDS
};
StructState g_struct;

ExprRecord* copy_expr(const ExprRecord* e) {
  if (!e) return nullptr;
  auto* c = new ExprRecord{*e};
  uint32_t n = 0;
  c->items = AMexp_copyitems(e->items, &n);
  c->slot_count = static_cast<uint8_t>(n);
  c->work = nullptr;
  c->work_count = 0;
  c->state = 0;
  return c;
}

FeValue* new_value(ExprRecord* e) {
  auto* v = new (MEMpool_alloc(sizeof(FeValue))) FeValue{};
  v->expr = e;
  return v;
}

FeValue* copy_values(const FeValue* from) {
  FeValue* head = nullptr;
  FeValue** tail = &head;
  for (; from; from = from->next) {
    *tail = new_value(copy_expr(from->expr));
    tail = &(*tail)->next;
  }
  return head;
}

// A copy of a data (12) or reserve (16) record with its own expressions.
DirectiveRecord* copy_record(const DirectiveRecord* d) {
  auto* c = new (MEMpool_alloc(sizeof(DirectiveRecord))) DirectiveRecord{};
  c->code = d->code;
  c->data_flag = d->data_flag;
  c->size_bits = d->size_bits;
  c->size_bytes = d->size_bytes;
  for (int i = 0; i < 4; ++i) c->field[i] = d->field[i];
  if (d->code == 12)
    c->field[2] = reinterpret_cast<uintptr_t>(copy_values(reinterpret_cast<const FeValue*>(d->field[2])));
  else if (d->code == 16)
    c->field[2] = reinterpret_cast<uintptr_t>(copy_expr(reinterpret_cast<const ExprRecord*>(d->field[2])));
  return c;
}

// The statements made between .STRUCT and .ENDS give the structure its
// records and fields: one field per data value, one per reserved area.
void collect_fields(StructDef& def) {
  if (!def.opening) return;
  for (StmtNode* n = def.opening->next(); n && n != STMcurrent(); n = n->next()) {
    if (n->kind != kNodeDirective || !n->payload.directive) continue;
    const DirectiveRecord* d = n->payload.directive;
    if (d->code != 12 && d->code != 16 && !(d->data_flag == 1 && d->code != 3)) continue;
    DirectiveRecord* c = copy_record(d);
    def.records.push_back(c);
    if (c->code == 12) {
      for (auto* v = reinterpret_cast<FeValue*>(c->field[2]); v; v = v->next)
        def.fields.push_back({&v->expr, copy_expr(v->expr)});
    } else if (c->code == 16) {
      def.fields.push_back({nullptr, nullptr});
    }
  }
}

// The rest of the line from the current token, for messages.
std::string rest_of_line() {
  std::string s = TOKline();
  const uint32_t from = TOKcolumn_before();
  s = from < s.size() ? s.substr(from) : std::string();
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
    s.pop_back();
  return s;
}

}  // namespace

void STRUCTreset() { g_struct = StructState{}; }

void DIRstruct() {
  const char* name = FElabel();
  AsmSection* outer = SECcurrent();
  AsmSection* s = nullptr;
  if (SYMfind_name(name) || SECopen(name, &s) != 0 || !s) {
    SECset_current(outer);
    FEreport(525, 2, name);
    STMplaceholder(false);
    TOKskip_line();
    return;
  }
  SECset_type(s, kSecDummy, false);
  SECset_base(0, s);
  s->structure = 1;
  s->identifier = 0;
  DirectiveRecord* d = STMdirective(3, 2);
  d->field[0] = reinterpret_cast<uintptr_t>(s);
  SECset_current(s);
  StructDef def;
  def.section = s;
  def.outer = outer;
  def.opening = STMcurrent();
  g_struct.defs.push_back(def);
  g_struct.open = &g_struct.defs.back();
  TOKskip_line_warn();
}

void DIRends() {
  const char* label = FElabel();
  AsmSection* s = SECcurrent();
  if (!s) {
    FEreport(502, 2, label);
    STMplaceholder(false);
    TOKskip_line();
    return;
  }
  const char* name = s->symbol ? TXTstr(s->symbol->name) : "";
  if (*label) {
    if (std::string(label) != name) FEreport(717, 2, label);
  } else {
    FEreport(556, 1, nullptr);
  }
  StructDef* def = g_struct.open;
  const bool closes = s->structure && def && def->section == s;
  if (closes) {
    collect_fields(*def);
    const uint32_t number = static_cast<uint32_t>(def - g_struct.defs.data());
    FEinsert(name, kOpStructure, number);
  }
  STMdirective(32, 0);
  AsmSection* back = closes ? def->outer : nullptr;
  if (back) {
    STMfinish_item();
    DirectiveRecord* d = STMdirective(3, 2);
    d->field[0] = reinterpret_cast<uintptr_t>(back);
  }
  SECset_current(back);
  g_struct.open = nullptr;
  TOKskip_line_warn();
}

void FEstruct_instance(uint32_t number) {
  if (number >= g_struct.defs.size()) {
    STMplaceholder(false);
    TOKskip_line();
    return;
  }
  StructDef& def = g_struct.defs[number];
  if (!SECcurrent()) SECopen_default();
  if (*FElabel()) {
    AsmSymbol* sym = nullptr;
    if (SYMdef_label(FElabel(), &sym) != 0) {
      FEreport(525, 2, FElabel());
    } else {
      sym->member |= 1;
      STMlabel(sym);
      STMfinish_item();
    }
  }
  const Token* t = TOKcurrent();
  if (t->kind == kTokBlank) t = TOKnext();
  const bool bracket = t->kind == '<';
  if (!bracket) {
    FEreport(534, 2, rest_of_line().c_str());
    TOKrewind(10);
  }
  // The instance's values, one node per field (null: the default).
  FeValue* values = nullptr;
  FeValue** tail = &values;
  size_t field = 0;
  uint32_t count = 0;
  for (uint32_t operand = 1;; ++operand) {
    ExprRecord* e = nullptr;
    const int rc = EXPRstruct_value(&e);
    if (rc != 0) {
      FEreport_operand(EXPRmessage_for(rc), 2, operand);
      EXPRfree(e);
      e = nullptr;
      EXPRmake_value(&e, 0);
    }
    if (field < def.fields.size()) {
      Field& f = def.fields[field++];
      *tail = new_value(e);
      tail = &(*tail)->next;
      ++count;
      if (f.value) {
        EXPRfree(*f.value);
        *f.value = e ? copy_expr(e) : copy_expr(f.fallback);
      } else if (e) {
        FEreport_operand(712, 1, operand);
      }
    } else {
      EXPRfree(e);
    }
    t = TOKcurrent();
    if (t->kind == ',') {
      if (field >= def.fields.size()) FEreport_operand(713, 1, operand + 1);
      continue;
    }
    if (t->kind != '>' && bracket) {
      FEreport(150, 2, rest_of_line().c_str());
      TOKskip_line();
    }
    break;
  }
  // Fields the instance did not reach take their defaults, so that no
  // value of an earlier instance is made again.
  for (; field < def.fields.size(); ++field)
    if (ExprRecord** v = def.fields[field].value) {
      EXPRfree(*v);
      *v = copy_expr(def.fields[field].fallback);
    }
  if (t->kind == '>') TOKskip_line_warn();
  if (count == 1 && !values->expr) values = nullptr;
  DirectiveRecord* d = STMdirective(33, 0);
  d->field[0] = reinterpret_cast<uintptr_t>(def.section->symbol);
  d->field[1] = reinterpret_cast<uintptr_t>(values);
  // The structure's directives, made again with the instance's values.
  for (const DirectiveRecord* r : def.records) {
    STMfinish_item();
    STMdirective_record(copy_record(r));
  }
}

bool DIRstruct_open() { return g_struct.open != nullptr; }

}  // namespace kzasm
