// The section and symbol directives: .SECTION with its type and placement
// keywords, .EQU, .EXPORT/.IMPORT/.GLOBAL and the location directives
// .ORG, .ALIGN, .SKIP, .RES and .FRES.
#include <cctype>
#include <string>

#include "kzasm/expr.h"
#include "kzasm/fe.h"
#include "kzasm/isa.h"
#include "kzasm/options.h"
#include "kzasm/runtime.h"
#include "kzasm/sections.h"
#include "kzasm/stmt.h"
#include "kzasm/symtab.h"
#include "kzasm/token.h"
#include "asm_common.h"

namespace kzasm {

namespace {

// One row for each section keyword that is not an I/O type. The low half of mask is the keyword's
// class: 1 for a section type, 2 for a placement. In class 1 value is the type number given to the
// section; in class 2 it is 1 for ALIGN and 0 for LOCATE.
struct Attribute {
  const char* keyword;
  uint32_t mask;
  uint32_t value;
};
// Rows of one class share a low mask bit, so DIRsection detects a second keyword of that class
// with a single AND. For CODE then DATA, 0x00020001 & 0x00010001 leaves 1 and DATA is refused;
// LOCATE after ALIGN leaves 2.
const Attribute kAttributes[] = {
    {"CODE", 0x00010001, 1},      {"DATA", 0x00020001, 2},         {"CONST", 0x00030001, 3},
    {"COMMON", 0x00040001, 5},    {"STACK", 0x00050001, 4},        {"DUMMY", 0x00060001, 0},
    {"CODEONCE", 0x000C0001, 11}, {"DATAONCE", 0x000D0001, 12},    {"CONSTONCE", 0x000E0001, 13},
    {"DIRONCE", 0x00100001, 15},  {"DIRCONSTONCE", 0x00110001, 16}, {"ALIGN", 0x00100002, 1},
    {"LOCATE", 0x00200002, 0},
};
// Kept apart from Attribute because these keywords set an identifier as well as a type, and a flag
// rather than the mask guards against repeats.
struct IoType {
  const char* keyword;
  uint32_t type;
  uint32_t identifier;
};
const IoType kIoTypes[] = {{"IO", 6, 6}, {"IOCOMMON", 7, 7}, {"IOONCE", 14, 14}};

// Reports an expression failure with the parser's message and text.
void report_expr(int rc) {
  // A message number of 0 means there is nothing to report, so the failure passes silently here.
  const uint32_t number = EXPRmessage_for(rc);
  if (number) FEreport(number, 2, EXPRtext());
}

// One operand expression, the absolute value 0 on failure; false when it failed.
bool operand_or_zero(ExprRecord** e, uint32_t flags, uint32_t operand, bool by_text) {
  // An expression that parses but uses SIZEOF is refused too. With by_text the message quotes the
  // expression, otherwise it names the operand by number.
  const int rc = FEoperand_value(e, flags);
  if (rc == 0 && EXPRcheck_sizeof() == 0) return true;
  if (by_text) {
    report_expr(rc != 0 ? rc : kExprErrSizeofAbs);
  } else {
    FEreport_operand(EXPRmessage_for(rc != 0 ? rc : kExprErrSizeofAbs), 2, operand);
  }
  // The partial expression is freed before the constant 0 replaces it, so on either result the
  // caller owns a usable expression and may go on to build its record.
  EXPRfree(*e);
  *e = nullptr;
  EXPRmake_value(e, 0);
  return false;
}

}  // namespace

// The result of SECopen steers everything: negative is a refused name, 0 a new section that takes
// its attributes from this line, positive an existing one whose attributes are only compared with
// the line. Bad operands are reported and skipped one by one, so the section is still entered with
// what remains.
void DIRsection() {
  const Token* t = TOKcurrent();
  if (t->kind == kTokBlank) t = TOKnext();
  if (t->kind != kTokName) {
    if (t->kind == kTokRegister || t->kind == kTokOperatorWord || t->kind == kTokLocation)
      FEreport(538, 2, TXTstr(t->text));
    else if (t->kind == kTokEnd)
      FEreport(567, 2, nullptr);
    else
      FEreport(534, 2, TXTstr(t->text));
    STMplaceholder(false);
    TOKskip_line();
    return;
  }
  const std::string name = TXTstr(t->text);
  AsmSection* s = nullptr;
  const int opened = SECopen(name.c_str(), &s);
  if (opened < 0) {
    FEreport(525, 2, name.c_str());
    STMplaceholder(false);
    TOKskip_line();
    return;
  }
  // The value -1 in type and placement means "not given"; 0 cannot serve, since it is both the
  // DUMMY type and the LOCATE placement.
  uint32_t masks = 0;
  int type = -1;
  int placement = -1;
  uint32_t identifier = 0;
  bool io_given = false;
  ExprRecord* place = nullptr;
  t = TOKnext();
  if (t->kind != kTokEnd && t->kind != ',') t = TOKskip_to_comma_warn();
  for (uint32_t operand = 2; t->kind == ','; ++operand) {
    t = TOKnext();
    // The token already stands on the comma or the end, so the loop condition either takes the
    // next operand or stops. For "A,,DATA" operand 2 is reported and DATA is read as operand 3.
    if (t->kind == kTokEnd || t->kind == ',') {
      FEreport_operand(548, 2, operand);
      continue;
    }
    if (t->kind != kTokName) {
      FEreport(534, 2, TXTstr(t->text));
      t = TOKskip_to_comma();
      continue;
    }
    const std::string key = upper(TXTstr(t->text));
    const Attribute* a = nullptr;
    for (const Attribute& row : kAttributes)
      if (key == row.keyword) a = &row;
    if (a) {
      if (a->mask & masks) {
        FEreport(554, 2, key.c_str());
        t = TOKskip_to_comma();
        continue;
      }
      masks |= a->mask;
      if ((a->mask & 0xFFFF) == 1) {
        type = static_cast<int>(a->value);
        t = TOKskip_to_comma_warn();
        continue;
      }
      t = TOKnext();
      if (t->kind != '=') {
        FEreport(553, 2, key.c_str());
        t = TOKskip_to_comma();
        continue;
      }
      // Set before the expression is read, so a bad value still leaves the section aligned or
      // located as the keyword asked.
      placement = static_cast<int>(a->value);
      if (!operand_or_zero(&place, 0x11, operand, true)) {
        // The 0 left by the failed operand is exchanged for the placement's own default: the
        // default alignment option for ALIGN, 0 for LOCATE.
        EXPRfree(place);
        place = nullptr;
        EXPRmake_value(&place, placement == 1 ? AMopt_value(kOptDefaultAlign) : 0);
      }
      // The expression reader has moved past t; the current token is the comma or end that the
      // loop condition must test.
      t = TOKcurrent();
      continue;
    }
    const IoType* io = nullptr;
    for (const IoType& row : kIoTypes)
      if (key == row.keyword) io = &row;
    // An unknown keyword and a second I/O keyword share this message. After a type keyword the I/O
    // type is refused as well, but its identifier is kept.
    if (!io || io_given) {
      FEreport(542, 2, key.c_str());
    } else {
      io_given = true;
      identifier = io->identifier;
      if (type >= 0) FEreport(542, 2, key.c_str());
      else type = static_cast<int>(io->type);
    }
    t = TOKskip_to_comma();
  }
  // An alignment on a DUMMY section is dropped without a message. A new section then falls to the
  // default below, located at 0.
  if (type == 0 && placement == 1) {
    placement = -1;
    place = nullptr;
  }
  uint32_t place_value = 0;
  const bool place_known = place && AMexp_absval(place, &place_value) != 0;
  if (opened == 0) {
    // Without a type keyword a new section is code. Without a placement it gets the default
    // alignment, or address 0 for DUMMY, and an expression is made so that the record carries the
    // value too.
    const uint32_t new_type = type < 0 ? kSecCode : static_cast<uint32_t>(type);
    if (placement < 0) {
      placement = new_type == kSecDummy ? 0 : 1;
      place_value = placement == 1 ? AMopt_value(kOptDefaultAlign) : 0;
      EXPRmake_value(&place, place_value);
    }
    SECset_type(s, new_type, placement == 1);
    if (place_known || placement >= 0) SECset_base(place_value, s);
    s->entered = 0;
    s->identifier = identifier;
  } else {
    // Differences are reported only; the section keeps the attributes it was created with.
    // Attributes left out are not compared, so naming the section alone re-enters it.
    if (type >= 0 && static_cast<uint32_t>(type) != s->type) FEreport(540, 2, "section attribute");
    if (placement >= 0 && (placement == 1) != (s->relocatable != 0)) FEreport(540, 2, "locate/align attribute");
    if (identifier && identifier != s->identifier) FEreport(540, 2, "ID attribute");
  }
  DirectiveRecord* d = STMdirective(3, 2);
  d->field[0] = reinterpret_cast<uintptr_t>(s);
  // Null when an existing section is re-entered without a placement.
  d->field[1] = reinterpret_cast<uintptr_t>(place);
  SECset_current(s);
}

void DIRequ() {
  AsmSymbol* sym = nullptr;
  if (SYMdef_equ(FElabel(), &sym) != 0) {
    FEreport(525, 2, FElabel());
    STMplaceholder(false);
    TOKskip_line();
    return;
  }
  TOKrewind(10);
  ExprRecord* e = nullptr;
  // The result can be ignored: after a failure e is the constant 0, and the symbol is defined with
  // that value.
  operand_or_zero(&e, 0x22, 1, true);
  // Only a constant expression gives the symbol its value now; one with a
  // symbol or the location counter is settled by the statement pass (a
  // label's value is not final during the front end).
  bool constant = e != nullptr;
  for (const ExprItem* w = e ? e->items : nullptr; w; ++w) {
    if (w->kind == kItemSymbol || w->kind == kItemLocation) constant = false;
    if (w->last) break;
  }
  // The value and signed flag of a constant are its first item's; the
  // record's expression keeps the flag as its signed mark.
  if (constant && e->items && (e->items[0].kind == kItemConst || e->items[0].kind == kItemConst64)) {
    const ExprItem& first = e->items[0];
    // A 64-bit constant gives its low word, w[1].
    sym->value = first.kind == kItemConst ? first.w[0] : first.w[1];
    sym->is_signed = first.is_signed;
    if (first.is_signed) e->flags |= kExprSigned;
  } else {
    sym->kind = kSymAbsLabel;
  }
  DirectiveRecord* d = STMdirective(10, 0);
  d->field[0] = reinterpret_cast<uintptr_t>(sym);
  d->field[1] = reinterpret_cast<uintptr_t>(e);
}

// Serves three directives by code: 7 exports, 8 declares global, any other imports. Each name is
// judged alone, and one accepted name is enough for a record.
void DIRdeclare() {
  const uint8_t code = FEdirective_code();
  const Token* t = TOKcurrent();
  if (t->kind == kTokBlank) t = TOKnext();
  if (t->kind == kTokEnd) {
    FEreport(567, 2, nullptr);
    STMplaceholder(false);
    return;
  }
  FeSymbolList* exports = nullptr;
  FeSymbolList** tail = &exports;
  bool any = false;
  for (uint32_t operand = 1;; ++operand) {
    if (t->kind != kTokName) {
      FEreport_operand(534, 2, operand);
      t = TOKskip_to_comma();
    } else {
      const std::string name = TXTstr(t->text);
      AsmSymbol* sym = nullptr;
      const int rc = code == 7 ? SYMdecl_export(name.c_str(), &sym)
                     : code == 8 ? SYMdecl_global(name.c_str(), &sym)
                                 : SYMdecl_import(name.c_str(), &sym);
      if (rc == -1) {
        FEreport(524, 2, name.c_str());
      } else if (rc > 0) {
        FEreport(526, 2, name.c_str());
      } else {
        any = true;
        // Only exports are listed, in source order through tail; for the other codes the record's
        // first field stays null.
        if (code == 7) {
          auto* link = new (MEMpool_alloc(sizeof(FeSymbolList))) FeSymbolList{};
          link->symbol = sym;
          *tail = link;
          tail = &link->next;
        }
      }
      t = TOKnext();
      if (t->kind != ',' && t->kind != kTokEnd) t = TOKskip_to_comma_warn();
    }
    if (t->kind != ',') break;
    t = TOKnext();
  }
  if (!any) {
    STMplaceholder(false);
    return;
  }
  DirectiveRecord* d = STMdirective(code, 0);
  d->field[0] = reinterpret_cast<uintptr_t>(exports);
}

void DIRlocation() {
  const uint8_t code = FEdirective_code();
  TOKrewind(10);
  ExprRecord* e = nullptr;
  operand_or_zero(&e, 0x22, 1, true);
  // The two align codes share record 4 and are told apart by field 3. Code 18 becomes record 16,
  // and what is left becomes 17.
  const uint8_t record = code == 4 || code == kDirAlignWithNop ? 4 : code == 5 ? 5 : code == 6 ? 6 : code == 18 ? 16 : 17;
  DirectiveRecord* d = STMdirective(record, 1);
  if (code == kDirAlignWithNop) d->field[3] = kAlignNopFill;
  // Records 16 and 17 hold a count of units, so the unit's kind and byte size go first and the
  // expression moves to field 2.
  if (record >= 16) {
    d->field[0] = FEsize_kind();
    d->field[1] = FEsize_bytes(FEsize_kind());
    d->field[2] = reinterpret_cast<uintptr_t>(e);
  } else {
    d->field[0] = reinterpret_cast<uintptr_t>(e);
  }
}

void DIRreg() {
  AsmSymbol* sym = nullptr;
  if (SYMdef_reg(FElabel(), &sym) != 0) {
    FEreport(525, 2, FElabel());
    STMplaceholder(false);
    TOKskip_line();
    return;
  }
  // The group starts as the directive's own register kind, and only an empty list replaces it with
  // the kind the parser returned. A failed list, or one of the other kind, leaves mask 0, yet the
  // symbol and its record are still completed.
  uint32_t mask = 0, group = FEregister_kind();
  const Token* t = TOKcurrent();
  if (t->kind == kTokBlank) t = TOKnext();
  if (t->kind == '(') {
    uint32_t kind = 0;
    if (FOPparse_register_list(mask, kind) != 0) {
      mask = 0;
    } else if (mask != 0 && kind != FEregister_kind()) {
      FEreport(543, 2, nullptr);
      mask = 0;
    } else if (mask == 0) {
      group = kind;
    }
    if (TOKcurrent()->kind != kTokEnd) TOKskip_line_warn();
  } else if (t->kind == kTokEnd) {
    FEreport(567, 2, nullptr);
  } else {
    FEreport(534, 2, TXTstr(t->text));
    TOKskip_line();
  }
  sym->reg_mask = mask;
  sym->extra = static_cast<uint8_t>(group);
  DirectiveRecord* d = STMdirective(11, 0);
  d->field[0] = mask;
}

}  // namespace kzasm
