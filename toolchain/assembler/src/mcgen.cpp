// The machine-code generation driver: BMGmain sets up one instruction,
// hands its operands to the encoder operand builders, runs the encoder and
// passes the code and its fixups to the host; and the services the
// encoders call while doing so.
#include "kzasm/mcgen.h"

#include <cstdio>
#include <cstring>

#include "kzasm/encode.h"
#include "kzasm/expr.h"
#include "kzasm/messages.h"
#include "kzasm/options.h"
#include "kzasm/runtime.h"
#include "kzasm/sections.h"
#include "kzasm/stmtpass.h"
#include "kzasm/symtab.h"

namespace kzasm {

namespace {

// Encodes one instruction at a time into code bytes and a list of fixups, all held in one static
// record. BMGmain resets that record, feeds the operands to the operand builders, runs CPUencode
// and gives the result to the host. The encoders call back into the same record meanwhile, to
// store bytes, append fixups, evaluate expressions and report messages. BMGset_host therefore has
// to come before BMGmain, and a nested BMGmain would overwrite the outer one's state. While the
// host reports re-evaluation, fixups and most messages are held back.
struct McState {
  McHost* host = nullptr;
  InstructionNode* node = nullptr;
  const MnemonicRow* row = nullptr;
  bool reeval = false;
  uint8_t code[kMcMaxCode] = {};
  uint32_t length = 0;
  McFixup* fixups = nullptr;
  // Points at the link that takes the next fixup, which is the list head while the list is empty,
  // so fixups are appended in order without a walk.
  McFixup** tail = &fixups;
  // 255 stands for no operand in work; message text names an operand only for values below 4.
  uint32_t operand = 255;
  bool expanding = false;
  // No service beyond code bytes, register and absolute operands, and no
  // message, was asked for by the encoding (BMGplain).
  bool plain = true;
};
McState g_mc;

bool code_phase() { return g_run.phase == kPhaseBE || g_run.phase == kPhaseOSYResize; }

void setup(InstructionNode& node) {
  // Fixups are still here when the last encoding failed or ended with length 0, since BMGmain then
  // never handed them over.
  BMGfree_fixups(g_mc.fixups);
  g_mc.fixups = nullptr;
  g_mc.tail = &g_mc.fixups;
  g_mc.node = &node;
  g_mc.row = ISArow(node.mnemonic);
  g_mc.reeval = g_mc.host && g_mc.host->reeval();
  g_mc.length = 0;
  g_mc.operand = 255;
  g_mc.plain = true;
}

// The word of the range table for a width: 2^w - 1.
uint32_t range_word(uint32_t width) {
  // A shift by 32 is undefined in C++, so such widths take the full word. Width 8 gives 256 - 1 =
  // 0xFF.
  return width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1u;
}

}  // namespace

// Frees the expressions too. A host that keeps one must clear the fixup's expr first, as
// StatementHost::code does.
void BMGfree_fixups(McFixup* list) {
  while (list) {
    McFixup* next = list->next;
    if (list->expr) EXPRfree(list->expr);
    delete list;
    list = next;
  }
}

void BMGset_host(McHost* host) { g_mc.host = host; }
McHost* BMGhost() { return g_mc.host; }
InstructionNode* BMGnode() { return g_mc.node; }
uint32_t BMGcurrent_operand() { return g_mc.operand; }
bool BMGreeval() { return g_mc.reeval; }
bool BMGplain() { return g_mc.plain; }

// Returns 0 on success, -1 when an operand is absent, has no known mode or is refused by its
// builder, and otherwise the result of CPUencode.
int BMGmain(InstructionNode& node) {
  setup(node);
  if (!g_mc.row) ERfatal(902, "BMGmain");
  CPUclear_operands();
  const uint32_t count = ISAoperand_count(node);
  for (uint32_t i = 0; i < count && i < 4; ++i) {
    g_mc.operand = i;
    OperandDescriptor* d = node.operands[i];
    const AddressingMode* m = d ? ISAmode(d->mode) : nullptr;
    if (!d || !m) return -1;
    int rc = 0;
    switch (d->form) {
      case kCatRegister:
        rc = CPUset_register(i, d->reg, m->width);
        break;
      case kCatRegList:
        rc = CPUset_register_list(i, d->mask, m->width);
        break;
      case kCatTarget:
      case kCatImmediate:
      case 10:
        if (d->expr) {
          // Bit 0 of the mode's sign is stored in the expression, where the range checks look it
          // up when they are called with a negative sign.
          if (m->sign & 1) d->expr->flags |= kExprSigned;
          else d->expr->flags &= static_cast<uint8_t>(~kExprSigned);
        }
        rc = d->form == kCatTarget ? CPUset_target(i, m->sign, m->width, d->expr, d->depth)
                                   : CPUset_immediate(i, m->sign, m->width, d->expr);
        break;
      case 5:
      case 9:
        rc = CPUreject_operand();
        break;
      case kCatPostInc:
        rc = CPUset_postinc(i, d->reg, m->width);
        break;
      case kCatPreDec:
        rc = CPUset_predec(i, d->reg, m->width);
        break;
      case kCatMemory:
        rc = CPUset_memory(i, m->sign, BMGoperand_info(i), d->depth, d->count, d->terms);
        break;
      default:
        ERfatal(902, "BMGmain");
    }
    // Asked again after each operand: the host answers from the statement's present state, which
    // may have changed during the operand's evaluation.
    if (g_mc.host) g_mc.reeval = g_mc.host->reeval();
    if (rc < 0) return -1;
  }
  g_mc.operand = 255;
  const int rc = CPUencode(node.mnemonic);
  if (rc != 0) return rc;
  // Length 0 means there is nothing to hand over, as after BMGexpand_end or an undecided
  // BMGbranch_size.
  if (g_mc.length && g_mc.host) {
    McFixup* f = g_mc.fixups;
    // The list is detached before the call because the host now owns it; otherwise the next setup
    // would free it a second time.
    g_mc.fixups = nullptr;
    g_mc.tail = &g_mc.fixups;
    // Under re-evaluation the host gets no bytes but still gets the length, so it can record the
    // size.
    g_mc.host->code(g_mc.reeval ? nullptr : g_mc.code, g_mc.length, f);
  }
  return 0;
}

void BMGset_code(const uint8_t* bytes, uint32_t n) {
  if (n > kMcMaxCode) n = kMcMaxCode;
  std::memcpy(g_mc.code, bytes, n);
  g_mc.length = n;
}

void BMGput16(uint16_t w) {
  if (g_mc.length + 2 > kMcMaxCode) return;
  // High byte first: 0x1234 is stored as 0x12, 0x34.
  g_mc.code[g_mc.length++] = static_cast<uint8_t>(w >> 8);
  g_mc.code[g_mc.length++] = static_cast<uint8_t>(w);
}

uint32_t BMGcode_length() { return g_mc.length; }

void BMGfixup(uint8_t byte, uint8_t bit, uint8_t width, ExprRecord* e) {
  BMGfixup_ex(byte, bit, width, e, 0, 0, 0);
}

void BMGfixup_ex(uint8_t byte, uint8_t bit, uint8_t width, ExprRecord* e, uint8_t flags,
                 uint8_t extra_bit, uint8_t extra_width) {
  g_mc.plain = false;
  if (g_mc.reeval || !e) return;
  auto* f = new McFixup{};
  // The fixup owns its copy, so it can outlive the node's own expression.
  f->expr = BMGcopy_exp(e);
  // The copy keeps the items the encoder appended (shifts, location).
  f->byte = byte;
  f->bit = bit;
  f->width = width;
  f->flags = flags;
  if (extra_width) {
    f->extra_count = 1;
    f->extra[0] = extra_bit;
    f->extra[1] = extra_width;
  }
  *g_mc.tail = f;
  g_mc.tail = &f->next;
}

void BMGmsg(int level, uint32_t number, const char* text) {
  // Cleared even when the message is then held back, so that an encoding with something to report
  // does not count as plain.
  g_mc.plain = false;
  if (g_mc.reeval) return;
  ERreport(level, number, text);
}

void BMGmsg_operand(int level, uint32_t number, uint32_t operand) {
  if (operand > 3) {
    BMGmsg(level, number, nullptr);
    return;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "in operand %u", operand + 1);
  BMGmsg(level, number, buf);
}

// Gives 0 for an absolute or null expression, 1 for a relocatable one, 2 for an undefined one and
// 3 for a forward reference. Undefined is tested before forward, so a record with both marks gives
// 2.
int BMGexp_class(ExprRecord* e) {
  if (!e) return 0;
  if (AMexp_kind(e) == kExpAbsolute) return 0;
  if (e->flags & kExprUndefined) return 2;
  return (e->flags & kExprForward) ? 3 : 1;
}

namespace {

// BMGeval; fresh is set when the record was evaluated just now without an
// error, so that its working list holds what evaluating it again would give.
int eval_record(ExprRecord* e, bool& fresh) {
  fresh = false;
  if (!e) return 0;
  // An expression already in error counts as absolute, which keeps the same error from being
  // reported again.
  if (e->flags & kExprError) return 0;
  if ((e->flags & kExprUndefined) && !(e->flags & (kExprForward | kExprBuilt))) {
    g_mc.plain = false;
    return 2;
  }
  const bool forward = e->flags & kExprForward;
  const int rc = AMexp_eval(e);
  if (rc != 0) g_mc.plain = false;
  // The forward mark is saved before the evaluation and put back after it, since BMGexp_class
  // depends on it.
  if (forward) e->flags |= kExprForward;
  if (rc == kExprErrDivZero) {
    // Evaluation messages go out even under the re-evaluation mark.
    char buf[32];
    std::snprintf(buf, sizeof buf, "in operand %u", g_mc.operand + 1);
    // Division by zero is reported without setting the error mark, and the record is still
    // classified below; only fresh stays false.
    ERreport(2, 512, g_mc.operand < 4 ? buf : nullptr);
  } else if (rc != 0) {
    ERreport(2, EXPRmessage_for(rc), EXPRtext());
    // After any other error the record becomes the constant 0 with the error mark, so encoding can
    // go on.
    AMexp_setconst(e, 0);
    e->flags |= kExprError;
    return 0;
  }
  fresh = rc == 0;
  const int cls = BMGexp_class(e);
  if (cls != 0) g_mc.plain = false;
  return cls;
}

}  // namespace

int BMGeval(ExprRecord* e) {
  bool fresh = false;
  return eval_record(e, fresh);
}

int BMGeval_value(ExprRecord* e, uint32_t& value, bool& fresh) {
  const int cls = eval_record(e, fresh);
  value = 0;
  if (cls != 0) return cls;
  // Only a fresh record has a working list to read the value from; otherwise the value takes
  // another evaluation.
  if (!fresh) {
    value = BMGexp_value(e);
  } else if (!AMexp_value_of(e, &value)) {
    value = 0;
  }
  return 0;
}

// Taking the value evaluates the record again, which clears its error mark;
// the mark is kept, so that a range message is given once per expression.
uint32_t BMGexp_value(ExprRecord* e) {
  uint32_t v = 0;
  if (!e) return 0;
  const uint8_t error = e->flags & kExprError;
  const bool absolute = AMexp_absval(e, &v);
  e->flags |= error;
  return absolute ? v : 0;
}

int BMGtest_bits(ExprRecord* e, uint32_t mask) {
  uint32_t v = 0;
  // A value that is not absolute gives 0 too, so 0 does not prove that the bits are clear.
  return e && AMexp_absval(e, &v) && (v & mask) ? 1 : 0;
}

void BMGexp_minus_pc(ExprRecord* e) {
  g_mc.plain = false;
  if (!e || (e->flags & kExprBuilt)) return;
  AMexp_minus_pc(e, kOpSub);
}

void BMGexp_add_const(ExprRecord* e, uint32_t op, uint32_t value) {
  g_mc.plain = false;
  if (!e) return;
  AMexp_add_const(e, op, value);
}

int BMGexp_add_symbol(ExprRecord* e, uint32_t op, const char* name) {
  g_mc.plain = false;
  AsmSymbol* s = name ? SYMfind_name(name) : nullptr;
  if (!e || !s) return -1;
  SYMmark_used(s);
  // Marks the expression as forward so that BMGexp_class can return 3 for it.
  if (SYMnot_yet_defined(s)) e->flags |= kExprForward;
  AMexp_add_symbol(e, op, s);
  return 0;
}

// For width 8 the signed limits are 0xFFFFFF80 (-128) and 0x7F, the unsigned ones 0 and 0xFF.
uint32_t BMGrange_limit(uint32_t sign, uint32_t width, int high) {
  const uint32_t word = range_word(width);
  if (high) return (sign & 1) ? word >> 1 : word;
  return (sign & 1) ? ~(word >> 1) : 0;
}

bool BMGin_range(uint32_t sign, uint32_t width, uint32_t value) {
  if (width >= 32) return true;
  const bool unsigned_ok = value <= BMGrange_limit(0, width, 1);
  const auto s = static_cast<int32_t>(value);
  const bool signed_ok = s >= static_cast<int32_t>(BMGrange_limit(1, width, 0)) &&
                         s <= static_cast<int32_t>(BMGrange_limit(1, width, 1));
  if (sign == 0) return unsigned_ok;
  if (sign == 1) return signed_ok;
  // Any other sign accepts either reading: width 8 then takes -128 to 255, so 200 passes and 300
  // fails.
  return unsigned_ok || signed_ok;
}

int BMGchk_range(uint32_t operand, int sign, uint32_t width, ExprRecord* e) {
  if (!e) return 0;
  const uint32_t rule = sign < 0 ? ((e->flags & kExprSigned) ? 1u : 0u) : static_cast<uint32_t>(sign);
  return BMGchk_range_value(operand, static_cast<int>(rule), width, e, BMGexp_value(e));
}

int BMGchk_range_value(uint32_t operand, int sign, uint32_t width, ExprRecord* e, uint32_t value) {
  if (!e) return 0;
  const uint32_t rule = sign < 0 ? ((e->flags & kExprSigned) ? 1u : 0u) : static_cast<uint32_t>(sign);
  if (BMGin_range(rule, width, value)) return 0;
  g_mc.plain = false;
  if (e->flags & kExprError) return 2;
  const int level = AMopt_given(kOptOverflowWarn) ? 1 : 2;
  BMGmsg_operand(level, 541, operand);
  // Under re-evaluation the message was held back, so the mark is left off and a later encoding
  // can still report it.
  if (!g_mc.reeval) e->flags |= kExprError;
  return level;
}

uint32_t BMGoperand_info(uint32_t operand) {
  return g_mc.row && operand < 4 ? g_mc.row->kinds[operand] : 0;
}

InstructionNode* BMGcopy_node(const InstructionNode& node) {
  g_mc.plain = false;
  // Callers get null outside the two code phases and have to allow for it.
  if (!code_phase()) return nullptr;
  return ISAcopy_node(node);
}

ExprRecord* BMGcopy_exp(const ExprRecord* e) {
  g_mc.plain = false;
  return e ? ISAcopy_expr(e) : nullptr;
}

// Takes over the node in every case: it is freed here or passed to the host.
void BMGexpand_begin(InstructionNode* node) {
  g_mc.plain = false;
  if (!code_phase() || !g_mc.host) {
    ISAfree_node(node);
    return;
  }
  g_mc.expanding = true;
  g_mc.host->insert(node);
}

void BMGexpand_end() {
  g_mc.plain = false;
  if (!code_phase() || !g_mc.host) return;
  g_mc.expanding = false;
  // With length 0, BMGmain sends no code for the statement that its expansion replaces.
  g_mc.length = 0;
  g_mc.host->replaced();
}

void BMGalign(uint32_t n) {
  // Alignment to 2 leaves the encoding plain, because encode_scratch keeps and reuses encodings at
  // even locations only.
  if (n != 2) g_mc.plain = false;
  if (g_run.phase != kPhaseBE || n == 0) return;
  AsmSection* s = SECcurrent();
  if (!s || s->location % n == 0) return;
  g_mc.plain = false;
  char buf[40];
  std::snprintf(buf, sizeof buf, "align value = %u", n);
  ERreport(2, 654, buf);
  // At location 6 with n = 4 the remainder is 2, so 2 bytes are missing.
  const uint32_t missing = n - s->location % n;
  if (g_mc.host) g_mc.host->align(missing);
  AMchk_align(n);
}

int BMGbranch_size(uint32_t variant, uint32_t max_size, ExprRecord* e) {
  g_mc.plain = false;
  const int r = g_mc.host ? g_mc.host->branch_size(variant, max_size, e) : 0;
  // A negative answer drops the code collected so far and has the host record the largest size
  // instead.
  if (r < 0) {
    g_mc.length = 0;
    if (g_mc.host) g_mc.host->length(max_size);
  }
  return r;
}

}  // namespace kzasm
