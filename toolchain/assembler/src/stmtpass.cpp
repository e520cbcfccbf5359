// The statement pass of the back end: walks the statement list, gives
// labels the current location, encodes the instructions and gives every
// directive record its value and size (alignment fills, repeat and
// reserve sizes, range checks of data, the .END entry point).
#include <bit>
#include <cstdio>

#include "kzasm/expr.h"
#include "kzasm/fe.h"
#include "kzasm/mcgen.h"
#include "kzasm/options.h"
#include "kzasm/osy.h"
#include "kzasm/cpu_options.h"
#include "kzasm/cpu_module.h"
#include "kzasm/runtime.h"
#include "kzasm/sections.h"
#include "kzasm/stmt.h"
#include "kzasm/stmtpass.h"
#include "kzasm/symtab.h"
#include "lst_internal.h"

namespace kzasm {

namespace {

struct Entry {
  bool given = false;
  AsmSection* section = nullptr;
  uint32_t offset = 0;
};
Entry g_entry;

void operand_message(uint32_t number, uint32_t operand) {
  char arg[32];
  std::snprintf(arg, sizeof arg, "in operand %u", operand);
  ERreport(2, number, arg);
}

// An expression that is not absolute where a value is needed, by its
// class: a forward reference 533, a relocatable value 531, a complex one
// 531 (variant 0) or 532 (variant 1).
void not_absolute(int kind, int variant, const char* arg) {
  if (kind == kExpForward) ERreport(2, 533, arg);
  else if (kind == kExpReloc || (kind == kExpComplex && variant == 0)) ERreport(2, 531, arg);
  else if (kind == kExpComplex) ERreport(2, 532, arg);
}

// An expression's absolute value; false (with its message) otherwise.
bool absolute(ExprRecord* e, uint32_t& value, const char* arg) {
  value = 0;
  if (!e) return false;
  const int rc = AMexp_eval(e);
  if (rc != 0) {
    ERreport(2, EXPRmessage_for(rc), EXPRtext());
    return false;
  }
  const int kind = AMexp_kind(e);
  if (kind != kExpAbsolute) {
    not_absolute(kind, 0, arg);
    return false;
  }
  AMexp_absval(e, &value);
  return true;
}

// Whether count units of unit bytes may overflow 32 bits: the leading zero
// bits of the two add up to less than limit (32, or 31 for the floating
// and string repeats).
bool repeat_overflows(uint32_t unit, uint32_t count, int limit) {
  return std::countl_zero(unit) + std::countl_zero(count) < limit;
}

// Data that is not packed starts at a multiple of its unit (at most 4).
void auto_align(StmtNode* n, uint32_t unit) {
  if (AMopt_value(kOptPack) != 0 || g_run.phase >= kPhaseOSY) return;
  if (unit > 4) unit = 4;
  if (g_run.phase == kPhaseBE) AMchk_align(unit);
  AsmSection* s = SECcurrent();
  if (!s || unit < 2) return;
  // The fill moves with the branches before it: the optimiser keeps it as
  // an alignment, behind the label that the fill goes in front of.
  if (OSYrecording() && s->type == kSecCode && g_run.phase == kPhaseBE)
    OSYalign(s->number, s->location, unit,
             n->prev() && n->prev()->kind == kNodeLabel ? n->prev()->payload.symbol : nullptr);
  const uint32_t rest = s->location % unit;
  if (rest == 0) return;
  STMalign_insert(unit, unit - rest)->item = kItemInserted;
}

}  // namespace

int AMchk_align(uint32_t unit) {
  if (AMopt_value(kOptCheckAlign) == 0 || unit < 2) return 0;
  const AsmSection* s = SECcurrent();
  if (!s || !s->relocatable || s->start >= unit) return 0;
  const uint32_t by = unit == 2 || unit == 4 || unit == 8 ? unit : AMopt_value(kOptDefaultAlign);
  ERreport(1, by == 2 ? 574 : by == 8 ? 576 : 575, nullptr);
  return -1;
}

namespace {

// 0 or more than 2^31: 1; a power of two: 0; else 2 with the next one.
int pow2(uint32_t value, uint32_t& out) {
  if (value == 0 || value > 0x80000000u) {
    out = 1;
    return 1;
  }
  uint32_t p = 1;
  while (p < value) p <<= 1;
  out = p;
  return p == value ? 0 : 2;
}

void section_switch(DirectiveRecord* d) {
  auto* s = reinterpret_cast<AsmSection*>(d->field[0]);
  if (!s) return;
  SECset_current(s);
  // The placement value: an alignment must be a power of two; a later
  // .SECTION line may repeat the value but not change it.
  auto* e = reinterpret_cast<ExprRecord*>(d->field[1]);
  uint32_t value = 0;
  const bool usable = e && absolute(e, value, nullptr);
  if (usable && s->relocatable) {
    uint32_t p = 0;
    const int r = pow2(value, p);
    if (r == 1) ERreport(2, 541, "align");
    if (r == 2) ERreport(2, 565, "align");
    if (r) {
      value = r == 1 ? AMopt_value(kOptDefaultAlign) : p;
      EXPRset_value(&e, value);
      d->field[1] = reinterpret_cast<uintptr_t>(e);
    }
  }
  if (s->entered) {
    if (usable && value != s->start) {
      ERreport(2, 540, s->relocatable ? "align value" : "locate/align value");
      EXPRset_value(&e, s->start);
    }
    return;
  }
  s->start = usable ? value : s->relocatable ? AMopt_value(kOptDefaultAlign) : 0;
  s->entered = 1;
  s->location = s->relocatable ? 0 : s->start;
  if (!s->relocatable && s->highest < s->start) s->highest = s->start;
}

void end_directive(DirectiveRecord* d) {
  auto* e = reinterpret_cast<ExprRecord*>(d->field[0]);
  g_entry = Entry{};
  if (!e) return;
  const int rc = AMexp_eval(e);
  if (rc != 0) {
    ERreport(2, EXPRmessage_for(rc), EXPRtext());
    return;
  }
  const int kind = AMexp_kind(e);
  if (kind == kExpAbsolute) {
    uint32_t value = 0;
    AMexp_absval(e, &value);
    AsmSection* s = SECfind_abs(value);
    if (!s) {
      ERreport(2, 557, nullptr);
      return;
    }
    if (s->type != kSecCode) ERreport(1, 558, nullptr);
    g_entry = {true, s, value - s->start};
  } else if (kind == kExpReloc) {
    AsmSection* s = nullptr;
    uint32_t k = 0;
    const uint32_t offset = AMexp_reloc(e, &s, &k);
    if (!s || !s->relocatable || offset > s->size) {
      ERreport(2, 557, nullptr);
      return;
    }
    if (s->type != kSecCode) ERreport(1, 558, nullptr);
    g_entry = {true, s, offset};
  } else {
    not_absolute(kind, 1, nullptr);
  }
}

bool fits(uint32_t kind, uint32_t v) {
  switch (kind) {
    case 1: return v <= 1;
    case kSizeB: return v <= 0xFF || v >= 0xFFFFFF80u;
    case kSizeH: return v <= 0xFFFF || v >= 0xFFFF8000u;
    case kSizeExt: return v <= 0xFFFFFF || v >= 0xFF800000u;
    case kSizeL: case kSizeW: return true;
    default: return false;
  }
}

// A value of .FORM or .SPACE: the parser's message for an evaluation
// error; a forward reference is passed over quietly, any other value that
// is not absolute is an error.
bool listing_value(ExprRecord* e, uint32_t& value) {
  value = 0;
  if (!e) return false;
  const int rc = AMexp_eval(e);
  if (rc != 0) {
    ERreport(2, EXPRmessage_for(rc), EXPRtext());
    return false;
  }
  const int kind = AMexp_kind(e);
  if (kind == kExpForward) return false;
  if (kind != kExpAbsolute) {
    ERreport(2, 531, nullptr);
    return false;
  }
  AMexp_absval(e, &value);
  return true;
}

// .FORM: lines 0 or 20 to 255, columns 80 to 1023; the accepted values go to
// the source settings and to fields 2 and 3, a failed value clears its
// field.
void form_directive(DirectiveRecord* d) {
  uint32_t lines = 0, columns = 0;
  if (d->field[0]) {
    if (!listing_value(reinterpret_cast<ExprRecord*>(d->field[0]), lines)) {
      d->field[0] = 0;
    } else if (lines != 0 && (lines < 20 || lines > 255)) {
      ERreport(2, 541, "lin");
      d->field[0] = 0;
    } else {
      d->field[2] = lines;
      AMopt_form(&lines, nullptr);
    }
  }
  if (d->field[1]) {
    if (!listing_value(reinterpret_cast<ExprRecord*>(d->field[1]), columns)) {
      d->field[1] = 0;
    } else if (columns < 80 || columns > 1023) {
      ERreport(2, 541, "col");
      d->field[1] = 0;
    } else {
      d->field[3] = columns;
      AMopt_form(nullptr, &columns);
    }
  }
}

void directive(StmtNode* n) {
  DirectiveRecord* d = n->payload.directive;
  if (!d) return;
  AsmSection* s = SECcurrent();
  switch (d->code) {
    case 1: end_directive(d); break;
    case 3: section_switch(d); break;
    case 4: {
      if (n->item == kItemInserted) break;  // a fill of the automatic alignment
      uint32_t v = 0, p = 0;
      d->size_bytes = 0;
      d->field[1] = 0;
      if (!absolute(reinterpret_cast<ExprRecord*>(d->field[0]), v, nullptr)) break;
      const int r = pow2(v, p);
      if (r == 1) ERreport(2, 541, nullptr);
      if (r == 2) ERreport(2, 565, nullptr);
      if (s && p > s->end_limit) {
        ERreport(2, 541, "in operand 1");
        break;
      }
      if (s && s->relocatable && s->start < p) ERreport(1, 572, nullptr);
      d->field[2] = p;  // the optimiser's walk fills up to it again
      if (OSYrecording() && s && s->type == kSecCode) OSYalign(s->number, s->location, p);
      const uint32_t rest = s ? s->location % p : 0;
      if (rest) {
        d->field[1] = p - rest;
        d->size_bytes = p - rest;
      }
      break;
    }
    case 5: {
      // An absolute address, or in a relocatable section also a label of
      // that section, whose offset is the value.
      auto* e = reinterpret_cast<ExprRecord*>(d->field[0]);
      if (!e || !s) break;
      if (const int rc = AMexp_eval(e); rc != 0) {
        ERreport(2, EXPRmessage_for(rc), EXPRtext());
        break;
      }
      uint32_t v = 0;
      const int kind = AMexp_kind(e);
      if (kind == kExpAbsolute) {
        AMexp_absval(e, &v);
        if (!s->relocatable && v < s->start) {
          ERreport(2, 571, nullptr);
          break;
        }
      } else if (kind == kExpReloc) {
        AsmSection* in = nullptr;
        uint32_t k = 0;
        v = AMexp_reloc(e, &in, &k);
        if (!s->relocatable || in != s) {
          ERreport(2, 552, nullptr);
          break;
        }
      } else {
        not_absolute(kind, 1, nullptr);
        break;
      }
      if (v < s->location) ERreport(1, 711, nullptr, 3);
      d->field[1] = v;
      SECset_pc(v);
      if (OSYrecording() && s->type == kSecCode) OSYreset(s->number, s->location);
      break;
    }
    case 6: {
      uint32_t v = 0;
      absolute(reinterpret_cast<ExprRecord*>(d->field[0]), v, nullptr);
      d->field[1] = v;
      d->size_bytes = v;
      break;
    }
    case 7:
      for (auto* l = reinterpret_cast<FeSymbolList*>(d->field[0]); l; l = l->next) {
        AsmSymbol* sym = l->symbol;
        if (sym->kind < kSymAbsolute || sym->kind > kSymLabel) {
          ERreport(2, 526, TXTstr(sym->name));
          SYMunexport(sym);
        }
      }
      break;
    case 10: {
      auto* sym = reinterpret_cast<AsmSymbol*>(d->field[0]);
      auto* e = reinterpret_cast<ExprRecord*>(d->field[1]);
      if (!sym || !e) break;
      if (const int rc = AMexp_eval(e); rc != 0) {
        ERreport(2, EXPRmessage_for(rc), EXPRtext());
        sym->kind = kSymAbsolute;
        sym->value = 0;
        break;
      }
      const int kind = AMexp_kind(e);
      if (kind == kExpAbsolute) {
        sym->kind = kSymAbsolute;
        AMexp_absval(e, &sym->value);
        const ExprItem* w = e->work ? e->work : e->items;
        sym->is_signed = w ? w[0].is_signed : 0;
        if (sym->is_signed) e->flags |= kExprSigned;
        else e->flags &= static_cast<uint8_t>(~kExprSigned);
      } else if (kind == kExpReloc) {
        AsmSection* in = nullptr;
        uint32_t k = 0;
        const uint32_t offset = AMexp_reloc(e, &in, &k);
        sym->kind = kSymAbsolute;
        SYMdef_label_at(sym, kSymLabel, in, offset);
      } else {
        not_absolute(kind, 1, nullptr);
        sym->kind = kSymAbsolute;
        sym->value = 0;
      }
      break;
    }
    case 12: {
      auto_align(n, static_cast<uint32_t>(d->field[1]));
      uint32_t k = 1, count = 0;
      if (const uint32_t* p = FEpacked_values(d, count)) {
        for (uint32_t i = 0; i < count; ++i)
          if (!fits(static_cast<uint32_t>(d->field[0]), p[i])) operand_message(541, i + 1);
        break;
      }
      for (auto* v = reinterpret_cast<FeValue*>(d->field[2]); v; v = v->next, ++k) {
        if (AMexp_eval(v->expr) != 0) {
          ERreport(2, EXPRmessage_for(AMexp_eval(v->expr)), EXPRtext());
          continue;
        }
        uint32_t value = 0;
        if (AMexp_kind(v->expr) == kExpAbsolute && AMexp_absval(v->expr, &value) &&
            !fits(static_cast<uint32_t>(d->field[0]), value))
          operand_message(541, k);
      }
      break;
    }
    case 13: {
      auto_align(n, static_cast<uint32_t>(d->field[1]));
      uint32_t count = 0, value = 0;
      d->size_bytes = 0;
      if (!absolute(reinterpret_cast<ExprRecord*>(d->field[2]), count, "in operand 1")) break;
      // The value: an evaluation error counts as the value 0.
      auto* e = reinterpret_cast<ExprRecord*>(d->field[3]);
      int value_kind = kExpAbsolute;
      if (e) {
        if (const int rc = AMexp_eval(e); rc != 0) {
          ERreport(2, EXPRmessage_for(rc), EXPRtext());
        } else if ((value_kind = AMexp_kind(e)) == kExpAbsolute && AMexp_absval(e, &value) &&
                   !fits(static_cast<uint32_t>(d->field[0]), value)) {
          operand_message(541, 2);
        }
      }
      // Bit data: the count is a number of bits (its low 16 bits), the
      // value an absolute 0 or 1.
      if (d->field[0] == 1) {
        d->size_bits = 0;
        if (value_kind != kExpAbsolute) {
          not_absolute(value_kind, 0, "in operand 2");
          break;
        }
        d->size_bits = count & 0xFFFFu;
        break;
      }
      const uint32_t unit = static_cast<uint32_t>(d->field[1]);
      if (repeat_overflows(unit, count, 32)) {
        operand_message(541, 1);
        break;
      }
      if (s && count * unit > s->end_limit) {
        ERreport(2, 550, nullptr);
        break;
      }
      d->size_bytes = count * unit;
      break;
    }
    case 14:
      auto_align(n, static_cast<uint32_t>(d->field[1]));
      break;
    case 15: {
      auto_align(n, static_cast<uint32_t>(d->field[1]));
      uint32_t count = 0;
      d->size_bytes = 0;
      if (!absolute(reinterpret_cast<ExprRecord*>(d->field[2]), count, "in operand 1")) break;
      const uint32_t unit = static_cast<uint32_t>(d->field[1]);
      if (repeat_overflows(unit, count, 31)) {
        operand_message(541, 1);
        break;
      }
      if (s && count * unit > s->end_limit) {
        ERreport(2, 550, nullptr);
        break;
      }
      d->size_bytes = count * unit;
      break;
    }
    case 16:
    case 17: {
      auto_align(n, static_cast<uint32_t>(d->field[1]));
      uint32_t count = 0;
      d->size_bytes = 0;
      if (!absolute(reinterpret_cast<ExprRecord*>(d->field[2]), count, nullptr)) break;
      const uint32_t unit = static_cast<uint32_t>(d->field[1]);
      if (s && unit && count > s->end_limit / unit) {
        ERreport(2, 541, nullptr);
        break;
      }
      d->size_bytes = count * unit;
      break;
    }
    case 19: {
      uint32_t count = 0;
      d->size_bytes = 0;
      const auto* str = reinterpret_cast<const FeValue*>(d->field[1]);
      if (!absolute(reinterpret_cast<ExprRecord*>(d->field[0]), count, "in operand 1") || !str) break;
      if (repeat_overflows(str->length, count, 31)) {
        operand_message(541, 1);
        break;
      }
      if (s && count * str->length > s->end_limit) {
        ERreport(2, 550, nullptr);
        break;
      }
      d->size_bytes = count * str->length;
      break;
    }
    case 21:
      form_directive(d);
      break;
    case 27: {
      uint32_t v = 0;
      d->field[1] = 0;
      if (listing_value(reinterpret_cast<ExprRecord*>(d->field[0]), v)) {
        if (v > 255)
          ERreport(2, 541, nullptr);
        else
          d->field[1] = v;
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace

void STMpass() {
  SECreset_pass();
  MCforget_encodings();
  // The listing and hard-simulator walks apply the listing settings again.
  LSTinstall_settings_hooks();
  // The branch optimiser records the open points of this walk; the
  // encoders ask it for their sizes from now on.
  if (g_run.phase == kPhaseBE) CPUset_phase_flags();
  if (g_cpu.branch_opt && g_run.phase == kPhaseBE) OSYbegin(AMopt_value(kOptBranchMode));
  for (StmtNode* n = STMfirst(); n; n = STMnext()) {
    switch (n->kind) {
      case kNodeLabel:
        if (n->payload.symbol && SECcurrent()) {
          AsmSymbol* sym = n->payload.symbol;
          AsmSection* s = SECcurrent();
          sym->value = s->location;
          if (OSYrecording() && s->type == kSecCode) OSYlabel(s->number, sym, s->location);
        }
        break;
      case kNodeInstruction:
        if (SECcurrent()) {
          MCencode_current();
          // Only statements still waiting for values are encoded again:
          // the others need their parsed node no longer.
          MCsettle_node(n);
        }
        break;
      case kNodeDirective:
        // Section switches, alignments, data and declarations: the encodings
        // seen before stand (they are kept by section).
        if (const DirectiveRecord* d = n->payload.directive; !d || !MCkeeps_seen(d->code))
          MCforget_encodings();
        directive(n);
        break;
      default:
        break;
    }
  }
}

bool STMentry(AsmSection*& section, uint32_t& offset) {
  section = g_entry.section;
  offset = g_entry.offset;
  return g_entry.given;
}

}  // namespace kzasm
