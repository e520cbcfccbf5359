// The optimiser's side of the statement list: the operand shapes whose
// forms it decides, and the OSY phase that decides them, encodes the
// statements with open sizes again and gives the warnings of the
// delay-slot pass in its final walk.
#include <vector>

#include "kzasm/cpu_options.h"
#include "kzasm/expr.h"
#include "kzasm/mcgen.h"
#include "kzasm/mp.h"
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

}  // namespace

int OSYbranch_size(uint32_t kind, uint32_t size, const ExprRecord* e, bool pc_relative) {
  if (!OSYrecording() || !e) return 0;
  AsmSection* sec = SECcurrent();
  if (!sec || sec->type != kSecCode) return 0;
  const Shape s = match(e, pc_relative);
  if (s.kind == Shape::None) return 0;
  if (s.kind == Shape::LocationConstant) {
    int32_t du = 0, dl = 0;
    return CPUfinal_form(kind, s.addend, du, dl);
  }
  // The front end has given every label its kind and section, so the test
  // comes out the same in every phase that asks.
  if (!s.label || s.label->section != sec || (e->flags & kExprUndefined)) return 0;
  if (s.label->kind != kSymAbsLabel && s.label->kind != kSymLabel) return 0;
  if (!pc_relative && (sec->relocatable || s.label->kind == kSymLabel)) return 0;
  if (g_run.phase == kPhaseBE)
    return OSYreference(sec->number, pc_relative ? kOsyPcRelative : kOsyAddress, kind, sec->location, size,
                       s.label, static_cast<int32_t>(s.addend));
  return OSYset_bra(sec->number);
}

void OSYphase() {
  const MpSettings mp = MPsettings_from_options();
  if (OSYrecording() && g_cpu.branch_opt && OSYany_reference()) {
    g_run.phase = kPhaseOSYResize;
    OSYoptimize();
    for (StmtNode* n = STMfirst(); n; n = STMnext()) {
      if (n->kind == kNodeDirective) place_directive(n);
      else if (n->kind == kNodeLabel && n->payload.symbol && SECcurrent() &&
          n->payload.symbol->section == SECcurrent())
        n->payload.symbol->value = SECcurrent()->location;
      else if (n->kind == kNodeInstruction && n->deferred && MCnode_of(n))
        MCencode_current();
    }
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
    }
    MPwarn_statement(n, mp, prev_delayed);
  }
  OSYend();
  g_run.phase = kPhaseOSYClose;
}

}  // namespace kzasm
