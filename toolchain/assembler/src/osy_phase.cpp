// The optimiser's side of the statement list: the operand shapes whose
// forms it decides, and the OSY phase that decides them, encodes the
// statements with open sizes again and gives the warnings of the
// delay-slot pass in its final walk.
#include <algorithm>
#include <vector>

#include "kzasm/cpu_options.h"
#include "kzasm/expr.h"
#include "kzasm/mcgen.h"
#include "kzasm/mp.h"
#include "kzasm/options.h"
#include "kzasm/osy.h"
#include "kzasm/runtime.h"
#include "kzasm/sections.h"
#include "kzasm/stmt.h"
#include "kzasm/symtab.h"

namespace kzasm {

namespace {

struct Shape {
  enum Kind { None, Label, LocationConstant } kind = None;
  const AsmSymbol* label = nullptr;
  int64_t addend = 0;
};

bool is_op(const ExprItem& it, uint32_t op) { return it.kind == kItemOperator && it.w[0] == op; }
bool add_or_sub(const ExprItem& it) { return is_op(it, kOpAdd) || is_op(it, kOpSub); }
int64_t signed_const(const ExprItem& c, const ExprItem& op) {
  const int64_t v = static_cast<int32_t>(c.w[0]);
  return is_op(op, kOpSub) ? -v : v;
}

// Matches the postfix items against the shapes; trailing (c, +/-) pairs
// fold into the addend.
Shape match(const ExprRecord* e, bool pc_relative) {
  Shape s;
  if (!e || !e->items) return s;
  const ExprItem* it = e->items;
  const uint32_t n = AMexp_length(it);
  uint32_t i = 0;
  auto constant = [&](uint32_t at) { return at + 1 < n && it[at].kind == kItemConst && add_or_sub(it[at + 1]); };
  if (n >= 1 && it[0].kind == kItemSymbol) {
    s.label = it[0].sym;
    i = 1;
    if (constant(i)) {
      s.addend += signed_const(it[i], it[i + 1]);
      i += 2;
    }
    if (pc_relative) {
      if (!(i + 1 < n && it[i].kind == kItemLocation && is_op(it[i + 1], kOpSub))) return Shape{};
      i += 2;
    }
    s.kind = Shape::Label;
  } else if (pc_relative && n >= 3 && it[0].kind == kItemLocation) {
    i = 1;
    if (constant(i)) {
      s.addend += signed_const(it[i], it[i + 1]);
      i += 2;
    }
    if (!(i + 1 < n && it[i].kind == kItemLocation && is_op(it[i + 1], kOpSub))) return Shape{};
    i += 2;
    s.kind = Shape::LocationConstant;
  } else {
    return s;
  }
  while (constant(i)) {
    s.addend += signed_const(it[i], it[i + 1]);
    i += 2;
  }
  if (i != n) return Shape{};
  return s;
}

// The location side of a directive met in the optimiser's walks: section
// switches and location resets (sizes move with the walk itself).
void place_directive(const StmtNode* n) {
  const DirectiveRecord* d = n->payload.directive;
  if (!d) return;
  if (d->code == 3 && d->field[0]) {
    auto* sec = reinterpret_cast<AsmSection*>(d->field[0]);
    SECset_current(sec);
    if (!sec->entered && !sec->relocatable) sec->location = sec->start;
    sec->entered = 1;
  } else if (d->code == 5) {
    SECset_pc(static_cast<uint32_t>(d->field[1]));
  }
}

// What moves with the shrunk code in the resize walk: alignments fill up
// to their values again; data that starts at a multiple of its unit gets
// a fill where the code before it no longer ends on one; values set with
// .EQU from labels are taken again.
void resize_directive(StmtNode* n) {
  DirectiveRecord* d = n->payload.directive;
  AsmSection* sec = SECcurrent();
  if (!d || !sec) return;
  if (d->code == 4) {
    // An inserted fill keeps its unit in the first field, .ALIGN its value
    // in the third.
    const uintptr_t a = n->item == kItemInserted ? d->field[0] : d->field[2];
    if (a < 2 || a > 0x80000000u) return;
    const uint32_t fill = static_cast<uint32_t>((a - sec->location % a) % a);
    d->field[1] = fill;
    d->size_bytes = fill;
  } else if (d->code >= 12 && d->code <= 17) {
    if (sec->type != kSecCode || AMopt_value(kOptPack) != 0) return;
    const uint32_t unit = std::min<uint32_t>(static_cast<uint32_t>(d->field[1]), 4);
    if (unit >= 2 && sec->location % unit)
      STMalign_insert(unit, unit - sec->location % unit)->item = kItemInserted;
  } else if (d->code == 10 && n->deferred) {
    auto* sym = reinterpret_cast<AsmSymbol*>(d->field[0]);
    auto* e = reinterpret_cast<ExprRecord*>(d->field[1]);
    if (!sym || !e || AMexp_eval(e) != 0) return;
    const int kind = AMexp_kind(e);
    if (kind == kExpAbsolute && sym->kind == kSymAbsolute) {
      AMexp_absval(e, &sym->value);
    } else if (kind == kExpReloc && sym->kind == kSymLabel) {
      AsmSection* in = nullptr;
      uint32_t k = 0;
      sym->value = AMexp_reloc(e, &in, &k);
    }
  }
}

}  // namespace

int OSYbranch_size(uint32_t kind, uint32_t size, const ExprRecord* e, bool pc_relative) {
  if (!OSYrecording() || !e) return 0;
  AsmSection* sec = SECcurrent();
  if (!sec || sec->type != kSecCode) return 0;
  // After the back end a recorded statement takes its decided form; any
  // other was decided when it was first encoded.
  int form = 0;
  if (g_run.phase != kPhaseBE && OSYform_for(STMcurrent(), form)) return form;
  const Shape s = match(e, pc_relative);
  if (s.kind == Shape::None) return 0;
  if (s.kind == Shape::LocationConstant) {
    int32_t du = 0, dl = 0;
    return CPUfinal_form(kind, s.addend, du, dl);
  }
  // The address of a label of another absolute section that holds no code
  // does not move with the branches: decided from its value once the back
  // end has given every label its value.
  const AsmSection* in = s.label ? s.label->section : nullptr;
  if (!pc_relative && in && in != sec && s.label->kind == kSymAbsLabel && !in->relocatable &&
      in->type != kSecCode && !(e->flags & kExprUndefined)) {
    if (g_run.phase != kPhaseBE) return 0;
    return OSYreference_value(sec->number, kOsyOtherSection, kind, sec->location, size, s.addend,
                              &s.label->value, STMcurrent());
  }
  // The front end has given every label its kind and section, so the test
  // comes out the same in every phase that asks.
  if (!s.label || s.label->section != sec || (e->flags & kExprUndefined)) return 0;
  if (s.label->kind != kSymAbsLabel && s.label->kind != kSymLabel) return 0;
  if (!pc_relative && (sec->relocatable || s.label->kind == kSymLabel)) return 0;
  if (g_run.phase != kPhaseBE) return 0;
  return OSYreference(sec->number, pc_relative ? kOsyPcRelative : kOsyAddress, kind, sec->location, size,
                      s.label, static_cast<int32_t>(s.addend), STMcurrent());
}

void OSYphase() {
  const MpSettings mp = MPsettings_from_options();
  // Also without references: the walk is where section overflows are reported.
  if (OSYrecording() && g_cpu.branch_opt) {
    g_run.phase = kPhaseOSYResize;
    OSYoptimize();
    for (StmtNode* n = STMfirst(); n; n = STMnext()) {
      if (n->kind == kNodeDirective) {
        place_directive(n);
        resize_directive(n);
      } else if (n->kind == kNodeLabel && n->payload.symbol && SECcurrent() &&
          n->payload.symbol->section == SECcurrent())
        n->payload.symbol->value = SECcurrent()->location;
      else if (n->kind == kNodeInstruction && n->deferred == kDeferred && MCnode_of(n)) {
        MCencode_current();
        MCsettle_node(n);
      }
    }
    OSYcheck_handed_out();
    OSYrewind();
  }
  g_run.phase = kPhaseOSY;
  bool prev_delayed = false;
  for (StmtNode* n = STMfirst(); n; n = STMnext()) {
    if (n->kind == kNodeDirective) place_directive(n);
    if (n->kind == kNodeInstruction && n->deferred && MCnode_of(n)) {
      // Cleared first: the encoders keep the bytes only of a statement that
      // is no longer waiting for its values.
      n->deferred = 0;
      MCencode_current();
      MCsettle_node(n);
    }
    MPwarn_statement(n, mp, prev_delayed);
  }
  OSYend();
  g_run.phase = kPhaseOSYClose;
}

}  // namespace kzasm
