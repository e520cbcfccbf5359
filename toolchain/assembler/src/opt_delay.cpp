// The delay-slot and hazard pass over the statement list: runs of machine
// instructions between labels, section switches and data, the moves into
// load gaps and delay slots, the NOP removal, the hazard marks, and the
// warnings the optimiser's final walk gives for what the pass changed.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kzasm/cpu_module.h"
#include "kzasm/isa.h"
#include "kzasm/mcgen.h"
#include "kzasm/messages.h"
#include "kzasm/mp.h"
#include "kzasm/osy.h"
#include "kzasm/stmt.h"

namespace kzasm {

namespace {

constexpr uint16_t kKeyPS = 0xFFFF;
constexpr uint16_t key(uint32_t group, uint32_t number) {
  return number == kRegPS ? kKeyPS : static_cast<uint16_t>(group << 8 | (number & 0xFF));
}
constexpr uint16_t kKeyR14 = key(kRegGeneral, 14), kKeyR15 = key(kRegGeneral, 15);

constexpr ImplicitUse kReadsCc[] = {{kKeyPS, 0}};
constexpr ImplicitUse kWritesCc[] = {{kKeyPS, kAccWrite}};
constexpr ImplicitUse kReadsWritesCc[] = {{kKeyPS, 0}, {kKeyPS, kAccWrite}};
constexpr ImplicitUse kCcrOp[] = {{kKeyPS, kAccWrite | kAccLate}};
constexpr ImplicitUse kLeave[] = {{kKeyR14, kAccWrite | kAccLate}, {kKeyR15, kAccWrite}};

bool in(uint32_t m, std::initializer_list<uint32_t> rows) {
  return std::find(rows.begin(), rows.end(), m) != rows.end();
}

InstrProps derive(uint32_t m) {
  InstrProps p;
  const MnemonicRow* row = ISArow(m);
  if (!row) return p;
  const size_t len = std::strlen(row->name);
  const bool delayed_row = len > 2 && std::strcmp(row->name + len - 2, ":D") == 0;
  const MnemonicRow* next = ISArow(m + 1);
  if (delayed_row) p.delayed = 2;
  else if (next && std::strncmp(next->name, row->name, len) == 0 && std::strcmp(next->name + len, ":D") == 0)
    p.delayed = 1;

  if (row->long_class == 1 || m == 65 || m == 66) p.flow = kFlowCall;
  else if (row->long_class == 2 || in(m, {63, 64, 67, 68, 69, 70})) p.flow = kFlowJump;
  else if (row->long_class == 3 || (m >= 71 && m <= 100)) p.flow = kFlowBranch;
  else if (in(m, {54, 55, 56, 116, 40, 194})) p.flow = kFlowLoad;
  else if (in(m, {61, 62, 109, 110, 111, 112, 113, 114, 115, 186})) p.flow = kFlowControl;
  else if (m == 101 || m == 102) p.flow = kFlowCcr;
  else if ((m >= 32 && m <= 43) || in(m, {103, 104, 117, 118, 195}) || (m >= 119 && m <= 121) ||
           (m >= 190 && m <= 192) || (m >= 196 && m <= 219))
    p.flow = kFlowFixed;  // implicit state this pass does not follow

  p.looked = p.delayed == 2 || p.flow == kFlowLoad;
  p.sets_cc = (m >= 2 && m <= 4) || m == 7 || m == 8 || (m >= 10 && m <= 20) || m == 30 || m == 31 ||
              (m >= 32 && m <= 43) || (m >= 44 && m <= 49) || m == 62 || m == 101 || m == 102 ||
              (m >= 187 && m <= 189);
  p.no_slot = (p.flow >= kFlowJump && p.flow <= kFlowControl) || in(m, {50, 51, 52}) ||
              (m >= 119 && m <= 121) || (m >= 190 && m <= 192) || (m >= 196 && m <= 199) ||
              row->long_class != 0;

  if ((m >= 2 && m <= 9) || (m >= 12 && m <= 20) || (m >= 44 && m <= 53) || m == 60 || m == 193 ||
      (m >= 187 && m <= 189) || row->long_class != 0)
    p.access[1] = kAccWrite;
  if (p.flow == kFlowLoad && m != 40 && m != 116) p.access[1] = kAccWrite | kAccLate;
  if ((m >= 105 && m <= 108) || (m >= 284 && m <= 286)) p.access[0] = kAccWrite;

  if (m == 116) p.implicit = kLeave, p.implicit_count = 2;
  else if (m == 101 || m == 102) p.implicit = kCcrOp, p.implicit_count = 1;
  else if (m == 4 || m == 8) p.implicit = kReadsWritesCc, p.implicit_count = 2;
  else if (p.flow == kFlowBranch) p.implicit = kReadsCc, p.implicit_count = 1;
  else if (p.sets_cc) p.implicit = kWritesCc, p.implicit_count = 1;
  return p;
}

struct PropsTable {
  InstrProps rows[kMnemonicCount + 1];
  PropsTable() {
    for (uint32_t m = 1; m <= kMnemonicCount; ++m) rows[m] = derive(m);
  }
};

// ---- Register uses of one instruction ----

struct Use {
  uint16_t reg;
  uint8_t access;
  uint8_t how;  // 0 register, 1 register-indirect, 2 register list
};

struct Instr {
  StmtNode* node = nullptr;
  InstructionNode* in = nullptr;
  const InstrProps* props = nullptr;
  uint8_t flow = 0;
  std::vector<Use> uses;
};

void add_terms(const OperandTerm* t, uint8_t access, std::vector<Use>& out) {
  for (; t; t = t->next)
    if (t->kind == kTermRegister) out.push_back({key(t->group, t->reg), access, 1});
}

bool load_instr(StmtNode* n, const PropsTable& table, Instr& x) {
  x = Instr{};
  x.node = n;
  x.in = MCnode_of(n);
  if (!x.in || x.in->mnemonic < 1 || x.in->mnemonic > kMnemonicCount) return false;
  x.props = &table.rows[x.in->mnemonic];
  x.flow = x.props->flow;
  for (uint32_t i = 0; i < x.props->implicit_count; ++i)
    x.uses.push_back({x.props->implicit[i].reg, x.props->implicit[i].access, 0});
  for (uint32_t i = 0; i < ISAoperand_count(*x.in) && i < 4; ++i) {
    const OperandDescriptor* d = x.in->operands[i];
    if (!d) continue;
    const uint8_t acc = x.props->access[i];
    switch (d->form) {
      case kCatRegister:
        // Dedicated and coprocessor registers carry state this pass does
        // not follow: such an instruction stays where it is.
        if (d->group != kRegGeneral && x.flow == kFlowOrdinary) x.flow = kFlowFixed;
        x.uses.push_back({key(d->group, d->reg), acc, 0});
        break;
      case kCatRegList:
        for (uint32_t r = 0; r < 16; ++r)
          if (d->mask & (1u << r)) x.uses.push_back({key(d->group ? d->group : kRegGeneral, r), acc, 2});
        break;
      case kCatPostInc:
      case kCatPreDec:
        x.uses.push_back({key(d->group ? d->group : kRegGeneral, d->reg), acc, 1});
        break;
      case kCatMemory:
        add_terms(d->terms, acc, x.uses);
        break;
      default:
        break;
    }
  }
  return true;
}

bool is_nop(const Instr& x) { return x.in && x.in->mnemonic == kMnNop; }

bool mentions(const Instr& x, uint16_t r, bool strict) {
  for (const Use& u : x.uses)
    if (u.reg == r && (strict || !(u.access & kAccLoose))) return true;
  return false;
}

bool writes(const Instr& x, uint16_t r) {
  for (const Use& u : x.uses)
    if (u.reg == r && ((u.access & kAccWrite) || u.how == 1)) return true;
  return false;
}

bool late_result_used(const Instr& a, const Instr& b) {
  for (const Use& u : a.uses)
    if ((u.access & (kAccWrite | kAccLate)) == (kAccWrite | kAccLate) && mentions(b, u.reg, false))
      return true;
  return false;
}

// c must stay behind p.
bool depends(const Instr& c, const Instr& p) {
  for (const Use& u : c.uses) {
    if (u.how == 0 && !(u.access & kAccWrite) && writes(p, u.reg)) return true;
    if ((u.how == 1 || (u.access & kAccWrite)) && mentions(p, u.reg, true)) return true;
    if (u.how == 2 && writes(p, u.reg)) return true;
  }
  return false;
}

bool carries_marks(const Instr& x) { return !CPUnot_marked(0, *x.in); }

struct Pass {
  MpSettings s;
  const PropsTable& table;
  std::vector<Instr> run;
  uint32_t moves = 0;

  void make_plain(Instr& x) {
    uint32_t flags = x.node->item;
    CPUundelay(0, *x.in, &flags);
    x.node->item = flags;
    x.node->payload.instr->id = static_cast<uint16_t>(x.in->mnemonic + 1);
    x.props = &table.rows[x.in->mnemonic];
  }
  void delete_nop(Instr& nop) {
    STMdelete(nop.node);
    nop.node->operand_flags |= 0x10;
  }
  void single(Instr& x, Instr* nop) {
    switch (x.props->delayed) {
      case 0:
        if (nop) delete_nop(*nop);
        break;
      case 1:
        x.node->item |= kItemFixed;
        break;
      default:
        make_plain(x);
        if (nop) delete_nop(*nop);
        break;
    }
  }
  // Swaps run[i-1] into the gap behind run[i]; the run and the statement
  // list exchange the two.
  void swap(size_t i) {
    STMswap_statements(run[i - 1].node, run[i].node);
    // The nodes stay in place; the statements they hold changed places.
    std::swap(run[i - 1], run[i]);
    std::swap(run[i - 1].node, run[i].node);
    ++moves;
  }
  bool move_test(size_t i, size_t n) {
    const Instr& c = run[i];
    const Instr& p = run[i - 1];
    const bool load = c.flow == kFlowLoad;
    if (p.flow > kFlowLoad || p.flow == kFlowFixed || (p.node->item & kItemFixed) || is_nop(p)) return false;
    const Instr* f = i + 1 < n ? &run[i + 1] : nullptr;
    if (load && (!f || !late_result_used(c, *f))) return false;
    if (c.flow == kFlowBranch && p.props->sets_cc) return false;
    if (c.flow >= kFlowJump) {
      if (p.props->no_slot || (c.node->item & kItemFixed) || p.props->delayed) return false;
    }
    if (depends(c, p)) return false;
    if (load && f && p.flow == kFlowLoad && late_result_used(p, *f)) return false;
    if (c.flow >= kFlowJump && i > 1 && run[i - 2].flow == kFlowLoad && late_result_used(run[i - 2], c))
      return false;
    if (c.flow >= kFlowJump) {
      run[i].node->item |= kItemFixed;
      run[i - 1].node->item |= kItemFixed;
    }
    swap(i);
    return true;
  }

  void slots() {
    size_t n = run.size();
    if (n == 1) {
      if (run[0].props->delayed == 2 && carries_marks(run[0])) single(run[0], nullptr);
      return;
    }
    if (run[0].node->operand_flags & 0x80) run[0].node->item |= kItemFixed;
    for (size_t i = 0; i < n; ++i) {
      Instr& c = run[i];
      if (!c.props->looked) continue;
      if (c.flow == kFlowLoad) {
        if (s.load_moves && i > 0 && move_test(i, n)) {
          i = std::max<size_t>(1, i >= 2 ? i - 2 : 0) - 1;
        }
        continue;
      }
      if (c.flow < kFlowJump || c.flow > kFlowCall || c.props->delayed != 2) continue;
      if (!carries_marks(c)) {
        if (i + 1 >= n) continue;
        Instr& f = run[i + 1];
        if (!is_nop(f)) {
          f.node->item |= kItemFixed;
          continue;
        }
        if (!s.fill_slots) continue;
        if (i == 0) {
          make_plain(c);
          c.node->item |= kItemFixed;
          delete_nop(f);
          run.erase(run.begin() + 1);
          --n;
          continue;
        }
        Instr nop = f;
        run.erase(run.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        --n;
        if (move_test(i, n)) {
          // The instruction before the branch now sits in the slot.
          delete_nop(nop);
        } else {
          single(run[i], &nop);
        }
      } else if (s.fill_slots) {
        if (!(i > 0 && move_test(i, n))) single(c, nullptr);
      }
    }
  }

  void hazards() {
    for (size_t i = 0; i + 1 < run.size(); ++i) {
      const Instr& a = run[i];
      Instr& b = run[i + 1];
      if ((a.flow == kFlowLoad || a.flow == kFlowCcr) && !(b.node->operand_flags & 0x40) &&
          late_result_used(a, b))
        b.node->operand_flags |= 0x40;
    }
  }

  void process() {
    if (!run.empty()) {
      if (s.load_moves || s.fill_slots) slots();
      if (s.hazard) {
        // Re-read the uses: moves changed which statement each node holds.
        for (Instr& x : run) load_instr(x.node, table, x);
        hazards();
      }
    }
    // The run is done with: its nodes wait packed for the back end.
    for (Instr& x : run) MCpack_node_of(x.node);
    run.clear();
  }
};

const PropsTable& table() {
  static const PropsTable t;
  return t;
}

uint32_t g_moves = 0;

}  // namespace

const InstrProps& MPprops(uint32_t mnemonic) {
  static const InstrProps none{};
  return mnemonic >= 1 && mnemonic <= kMnemonicCount ? table().rows[mnemonic] : none;
}

MpSettings MPsettings_from_options() {
  MpSettings s;
  s.load_moves = g_cpu.opt_level >= 1;
  s.fill_slots = g_cpu.opt_level >= 2;
  s.hazard = g_cpu.hazard;
  s.enabled = s.load_moves || s.hazard;
  s.warnings = g_cpu.opt_level >= 1 && g_cpu.opt_messages;
  return s;
}

void MPrun(const MpSettings& s) {
  if (!s.enabled) return;
  Pass pass{s, table(), {}, 0};
  bool collecting = true;
  bool prev_delayed = false;
  for (StmtNode* n = STMhead(); n; n = n->next()) {
    if (n->kind == kNodeLabel) {
      pass.process();
      prev_delayed = false;
      continue;
    }
    if (n->kind == kNodeDirective && n->payload.directive) {
      const DirectiveRecord* d = n->payload.directive;
      if (d->data_flag == 2) {
        pass.process();
        const auto* sec = reinterpret_cast<const AsmSection*>(d->field[0]);
        collecting = !sec || sec->type == kSecCode;
        prev_delayed = false;
      } else if (d->data_flag == 1) {
        pass.process();
        prev_delayed = false;
      }
      continue;
    }
    if (n->kind != kNodeInstruction || !collecting) continue;
    Instr x;
    if (!load_instr(n, pass.table, x)) {
      pass.process();
      prev_delayed = false;
      continue;
    }
    if (prev_delayed) n->operand_flags |= 0x80;
    prev_delayed = x.props->delayed == 2 && CPUnot_marked(0, *x.in);
    if (x.flow == kFlowControl) {
      pass.process();
      continue;
    }
    pass.run.push_back(x);
  }
  pass.process();
  g_moves += pass.moves;
  // Statements that were in no run.
  for (StmtNode* n = STMhead(); n; n = n->next())
    if (n->kind == kNodeInstruction) MCpack_node_of(n);
}

void MPphase() {
  // The back end records the branch optimiser's points from here on.
  if (g_cpu.branch_opt) OSYbegin(1);
  MPrun(MPsettings_from_options());
}

uint32_t MPmove_count() { return g_moves; }

namespace {

// What the final walk's check needs of a mnemonic, one byte each: the
// delayed form, and that it must not stand in a delay slot.
constexpr uint8_t kWarnDelayed = 1;
constexpr uint8_t kWarnNoSlot = 2;
uint8_t g_warn_bits[kMnemonicCount + 1];
bool g_warn_ready = false;

uint8_t warn_bits(uint16_t mnemonic) {
  if (!g_warn_ready) {
    for (uint32_t m = 1; m <= kMnemonicCount; ++m) {
      const InstrProps& p = table().rows[m];
      g_warn_bits[m] = static_cast<uint8_t>((p.delayed == 2 ? kWarnDelayed : 0) | (p.no_slot ? kWarnNoSlot : 0));
    }
    g_warn_ready = true;
  }
  return mnemonic <= kMnemonicCount ? g_warn_bits[mnemonic] : 0;
}

const char* row_name(uint16_t mnemonic) {
  const MnemonicRow* row = ISArow(mnemonic);
  return row ? row->name : "";
}

}  // namespace

void MPwarn_statement(const StmtNode* n, const MpSettings& s, bool& prev_delayed) {
  bool deleted_only = false;
  if (n->kind == kNodeInstruction) {
    const InstrRecord* r = n->payload.instr;
    if (!r || r == &STMnop_record()) return;
    uint16_t mnemonic = 0;
    // A record that holds neither a node nor a packed one names its
    // mnemonic by its id.
    if (r->held == kHeldFields) {
      mnemonic = static_cast<uint16_t>(r->id - 1u);
    } else if (!MCmnemonic_of(n, mnemonic)) {
      return;
    }
    const uint8_t bits = warn_bits(mnemonic);
    if (s.hazard && (n->operand_flags & 0x40)) ERreport(1, 708, row_name(mnemonic));
    // A statement replaced by its expansion (no bytes of its own) is not
    // the instruction before the ones inserted behind it.
    if (r->size != 0) {
      if ((bits & kWarnNoSlot) && prev_delayed) ERreport(2, 703, row_name(mnemonic));
      prev_delayed = (bits & kWarnDelayed) != 0;
    }
  } else if (n->kind == kNodeDirective) {
    if (n->payload.directive && n->payload.directive->data_flag != 0) prev_delayed = false;
    return;
  } else {
    deleted_only = n->kind == kNodeOther && (n->item & ~static_cast<uint32_t>(kItemFixed)) == kItemDeleted;
    if (!deleted_only) return;
  }
  if (!s.warnings || (!(n->item & 0xF0u) && !deleted_only)) return;
  if (n->item & (kItemSwapFirst | kItemSwapSecond)) ERreport(1, 704, nullptr);
  else if ((n->operand_flags & 0x10) && (n->item & kItemDeleted)) ERreport(1, 706, nullptr);
  else if (n->item & kItemPlain) ERreport(1, 705, nullptr);
  else if ((n->operand_flags & 0x20) && (n->item & kItemInserted)) ERreport(1, 707, nullptr);
}

}  // namespace kzasm
