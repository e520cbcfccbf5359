// The CPU module's decisions over the instruction table: mnemonic
// availability for the chosen core, the front-end phase flags, the
// selection of an instruction's final row and the delay-slot hooks.
#include "kzasm/cpu_module.h"

#include <array>

#include "kzasm/expr.h"

namespace kzasm {

CpuPhaseFlags g_cpu_phase;

namespace {
void (*g_mark_source)() = nullptr;
uint32_t g_optimised = 0;

void mark_changed() {
  ++g_optimised;
  if (g_mark_source) g_mark_source();
}

constexpr bool is_branch_row(uint32_t r) {
  return (r >= 63 && r <= 100) || (r >= 122 && r <= 185) || (r >= 220 && r <= 283);
}

// What the selection step does with a row.
enum Select : uint8_t { kSelNone, kSelBranch, kSelLogic, kSelLd, kSelMov, kSelDmov, kSelLdi };
}  // namespace

constexpr std::array<uint8_t, kCpuSelectRows> kCpuSelect = [] {
  std::array<uint8_t, kCpuSelectRows> t{};
  for (uint32_t r = 0; r < t.size(); ++r) {
    uint8_t c = kSelNone;
    if (is_branch_row(r)) c = kSelBranch;
    else if (r == kMnAnd || r == kMnOr || r == kMnEor) c = kSelLogic;
    else if (r == kMnLd) c = kSelLd;
    else if (r == kMnMov) c = kSelMov;
    else if (r == kMnDmov || r == kMnDmovh || r == kMnDmovb) c = kSelDmov;
    else if (r == kMnLdi) c = kSelLdi;
    t[r] = c;
  }
  return t;
}();

namespace {

// The absolute constant value of an immediate operand, if it has one.
bool absolute_value(const OperandDescriptor* d, uint32_t& v) {
  if (!d || !d->expr) return false;
  const ExprRecord* e = d->expr;
  if (e->symbolic || !e->items) return false;
  if (AMexp_length(e->items) != 1 || e->items[0].kind != kItemConst) return false;
  v = e->items[0].w[0];
  return true;
}

void set_row(InstructionNode& node, uint16_t row) {
  node.mnemonic = row;
  if (node.operands[0] && (row == kMnLdi8 || row == kMnLdi20 || row == kMnLdi32))
    node.operands[0]->mode = row == kMnLdi8 ? 15 : row == kMnLdi20 ? 16 : 17;
}

bool is_register(const OperandDescriptor* d) { return d && d->form == kCatRegister; }
}  // namespace

int CPUmnemonic_available(uint32_t a) {
  const uint32_t low = a & 0xFF;
  if (low == 1) {
    if (g_cpu.kind != kCpuKindKz) return 0;
    if ((a >> 24) == 1 && g_cpu.fpu_channel < 0) return 0;
    return 1;
  }
  if (low == 0x10) return g_cpu.kind == kCpuKindKz80 ? 1 : 0;
  return 1;
}

int CPUrow_available() { return 1; }

void CPUset_phase_flags() {
  g_cpu_phase = CpuPhaseFlags{};
  g_cpu_phase.branch_opt = g_cpu.branch_opt;
  g_cpu_phase.selection = true;
  g_cpu_phase.back_end_a = false;
  g_cpu_phase.back_end_b = true;
  switch (g_cpu.opt_level) {
    case 0:
      g_cpu_phase.hazard = g_cpu.hazard;
      break;
    case 1:
      g_cpu_phase.hazard = true;
      g_cpu_phase.hazard_check[0] = g_cpu_phase.hazard_check[1] = true;
      break;
    default:
      g_cpu_phase.hazard = true;
      g_cpu_phase.hazard_check[0] = g_cpu_phase.hazard_check[1] = g_cpu_phase.hazard_check[2] = true;
      break;
  }
}

void CPUset_mark_source(void (*fn)()) { g_mark_source = fn; }
uint32_t CPUoptimised_count() { return g_optimised; }
void CPUreset_optimised_count() { g_optimised = 0; }

void CPUselect_row(InstructionNode& node, uint32_t select) {
  const uint32_t r = node.mnemonic;
  const uint32_t s = ISAsuffix_count(node) ? node.suffixes[0] : 0;
  const OperandDescriptor* op1 = node.operands[0];
  const OperandDescriptor* op2 = node.operands[1];
  switch (select) {
    case kSelBranch:
      if (s == 1) {
        node.mnemonic = static_cast<uint16_t>(r + 1);
      } else if (g_cpu.opt_level == 2) {
        node.flags = static_cast<uint8_t>((node.flags | kNodeDelayed) & ~kNodeUndelayed);
        node.mnemonic = static_cast<uint16_t>(r + 1);
      }
      return;
    case kSelLogic:
      if (is_register(op2)) node.mnemonic = static_cast<uint16_t>(kMnAndReg + (r - kMnAnd) / 3);
      return;
    case kSelLd:
      if (is_register(op2) && op2->reg == kRegPS) node.mnemonic = kMnLdPs;
      return;
    case kSelMov:
      if (is_register(op2) && op2->reg == kRegPS) node.mnemonic = kMnMovPs;
      return;
    case kSelDmov:
      if (is_register(op1) || is_register(op2)) node.mnemonic = static_cast<uint16_t>(kMnDmovR13 + (r - kMnDmov));
      return;
    default: {
      uint32_t v = 0;
      const bool absolute = absolute_value(op1, v);
      const bool optimising = g_cpu.opt_level == 1 || g_cpu.opt_level == 2;
      if (s == 0) {
        if (absolute) set_row(node, v < 256 ? kMnLdi8 : v > 0xFFFFF ? kMnLdi32 : kMnLdi20);
      } else if (s == 1) {
        set_row(node, kMnLdi8);
      } else if (s == 2) {
        if (optimising && absolute && v < 256) {
          set_row(node, kMnLdi8);
          mark_changed();
        } else {
          set_row(node, kMnLdi20);
        }
      } else {
        if (optimising && absolute && v <= 0xFFFFF) {
          set_row(node, v < 256 ? kMnLdi8 : kMnLdi20);
          mark_changed();
        } else {
          set_row(node, kMnLdi32);
        }
      }
      return;
    }
  }
}

int CPUnot_marked(int, const InstructionNode& node) {
  return (node.flags & (kNodeDelayed | kNodeUndelayed)) == 0 ? 1 : 0;
}

int CPUundelay(int, InstructionNode& node, uint32_t* record_flags) {
  node.mnemonic = static_cast<uint16_t>(node.mnemonic - 1);
  if ((node.flags & (kNodeDelayed | kNodeUndelayed)) == 0 && record_flags) *record_flags |= 0x80;
  return 0;
}

}  // namespace kzasm
