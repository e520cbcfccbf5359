// Machine code on the statement list: parsed instruction nodes stored in
// the statements' instruction records, and the McHost through which
// BMGmain puts code, sizes and relocatable fields into the record of the
// statement being walked and inserts the statements of an expansion.
#include <cstring>

#include "kzasm/encode.h"
#include "kzasm/expr.h"
#include "kzasm/mcgen.h"
#include "kzasm/mp.h"
#include "kzasm/osy.h"
#include "kzasm/runtime.h"
#include "kzasm/stmt.h"

namespace kzasm {

namespace {

constexpr uint8_t kDefaultSize = 2;

InstrRecord record_for(InstructionNode* node) {
  InstrRecord r;
  r.id = static_cast<uint16_t>(node->mnemonic + 1);  // id 1 is the NOP placeholder
  r.operand_bits = node->flags;
  r.size = kDefaultSize;
  r.operands[0] = node;
  return r;
}

class StatementHost : public McHost {
 public:
  StmtNode* at = nullptr;      // the statement being encoded
  StmtNode* last = nullptr;    // the last statement inserted behind it

  bool reeval() override { return at && at->deferred; }
  // Branch and address-load sizes come from the branch optimiser.
  int branch_size(uint32_t variant, uint32_t max_size, ExprRecord* e) override {
    return OSYbranch_size(variant, max_size, e, variant != kVariantLdi);
  }
  void insert(InstructionNode* node) override {
    if (!at) {
      ISAfree_node(node);
      return;
    }
    const InstrRecord r = record_for(node);
    last = STMinsert_instruction_after(last ? last : at, &r);
    if (g_run.phase == kPhaseOSYResize) last->deferred = 1;
  }
  void replaced() override {
    if (at && at->kind == kNodeInstruction && at->payload.instr != &STMnop_record()) {
      at->payload.instr->size = 0;
      at->payload.instr->code_length = 0;
    }
    last = nullptr;
  }
  void code(const uint8_t* bytes, uint32_t n, McFixup* fixups) override {
    InstrRecord* r = at && at->kind == kNodeInstruction ? at->payload.instr : nullptr;
    if (!r || r == &STMnop_record()) {
      BMGfree_fixups(fixups);
      return;
    }
    r->size = static_cast<uint8_t>(n);
    if (bytes) MMset_mcode(bytes, n);
    RelocField** tail = &r->relocs;
    while (*tail) tail = &(*tail)->next;
    for (McFixup* f = fixups; f; f = f->next) {
      auto* field = new (MEMpool_alloc(sizeof(RelocField))) RelocField{};
      field->offset = f->byte;
      field->position[0] = f->bit;
      field->width[0] = f->width;
      field->extra_fields = f->extra_count;
      if (f->extra_count) {
        field->position[1] = f->extra[0];
        field->width[1] = f->extra[1];
      }
      field->expr = f->expr;  // the record takes the expression
      f->expr = nullptr;
      *tail = field;
      tail = &field->next;
    }
    BMGfree_fixups(fixups);
  }
  void length(uint32_t n) override {
    if (at && at->kind == kNodeInstruction && at->payload.instr != &STMnop_record())
      at->payload.instr->size = static_cast<uint8_t>(n);
  }
  void align(uint32_t n) override { STMalign_insert(2, n); }
};

StatementHost g_host;

// ---- Packed nodes ----
// Between the front end and the back end a parsed node only waits for its
// encoding, and without the delay-slot pass nothing reads it in between.
// It is then kept as a short byte string instead of the node with its
// operand descriptors, terms, expression records and item lists (a few
// hundred bytes a line on a large source): every field goes in, each group
// of fields as a mask of its non-zero bytes followed by those bytes, and
// the node is rebuilt field for field when a phase asks for it.

constexpr size_t kPackMax = 240;

class Packer {
 public:
  // A group of n bytes (at most 24).
  void put(const uint8_t* raw, size_t n) {
    const size_t masks = (n + 7) / 8;
    if (!ok_ || used_ + masks + n > kPackMax) {
      ok_ = false;
      return;
    }
    uint8_t* mask = buf_ + used_;
    std::memset(mask, 0, masks);
    used_ += masks;
    for (size_t i = 0; i < n; ++i) {
      if (!raw[i]) continue;
      mask[i / 8] = static_cast<uint8_t>(mask[i / 8] | (1u << (i % 8)));
      buf_[used_++] = raw[i];
    }
  }
  void fail() { ok_ = false; }
  bool ok() const { return ok_; }
  const uint8_t* bytes() const { return buf_; }
  size_t size() const { return used_; }

 private:
  uint8_t buf_[kPackMax];
  size_t used_ = 0;
  bool ok_ = true;
};

class Unpacker {
 public:
  explicit Unpacker(const uint8_t* at) : at_(at) {}
  void get(uint8_t* raw, size_t n) {
    const uint8_t* mask = at_;
    at_ += (n + 7) / 8;
    for (size_t i = 0; i < n; ++i) raw[i] = (mask[i / 8] >> (i % 8)) & 1u ? *at_++ : 0;
  }

 private:
  const uint8_t* at_;
};

template <typename T>
void put_value(uint8_t* raw, const T& v) {
  std::memcpy(raw, &v, sizeof v);
}
template <typename T>
void get_value(const uint8_t* raw, T& v) {
  std::memcpy(&v, raw, sizeof v);
}

constexpr size_t kItemBytes = 24;

void put_item(uint8_t* raw, const ExprItem& it) {
  raw[0] = it.kind;
  raw[1] = it.is_signed;
  raw[2] = it.last;
  raw[3] = it.pad;
  put_value(raw + 4, it.w);
  put_value(raw + 16, it.sym);
}

void get_item(const uint8_t* raw, ExprItem& it) {
  it.kind = raw[0];
  it.is_signed = raw[1];
  it.last = raw[2];
  it.pad = raw[3];
  get_value(raw + 4, it.w);
  get_value(raw + 16, it.sym);
}

// Expression records whose working list is a list of its own are kept as
// nodes, as are lists longer than a record counts.
void pack_expr(Packer& p, const ExprRecord& e) {
  if (e.work && e.work != e.items) return p.fail();
  const uint32_t length = AMexp_length(e.items);
  if (e.slot_count == 255 || length > e.slot_count) return p.fail();
  uint8_t raw[kItemBytes] = {e.symbolic, e.symbolic_count, e.slot_count, e.work_count, e.flags, e.state,
                             e.warned,
                             static_cast<uint8_t>((e.items ? 1u : 0u) | (e.work ? 2u : 0u)),
                             static_cast<uint8_t>(length)};
  p.put(raw, 9);
  for (uint32_t i = 0; i < e.slot_count && e.items; ++i) {
    put_item(raw, e.items[i]);
    if (i < length) {
      p.put(raw, kItemBytes);
    } else {
      // Spare slots are zero; anything else keeps the node.
      for (uint8_t b : raw)
        if (b) return p.fail();
    }
  }
}

ExprRecord* unpack_expr(Unpacker& u) {
  uint8_t raw[kItemBytes];
  u.get(raw, 9);
  auto* e = new ExprRecord{};
  e->symbolic = raw[0];
  e->symbolic_count = raw[1];
  e->slot_count = raw[2];
  e->work_count = raw[3];
  e->flags = raw[4];
  e->state = raw[5];
  e->warned = raw[6];
  const uint32_t lists = raw[7];
  const uint32_t length = raw[8];
  if (lists & 1u) {
    e->items = new ExprItem[e->slot_count > 0 ? e->slot_count : 1]();
    for (uint32_t i = 0; i < length; ++i) {
      u.get(raw, kItemBytes);
      get_item(raw, e->items[i]);
    }
  }
  if (lists & 2u) e->work = e->items;
  return e;
}

void pack_operand(Packer& p, const OperandDescriptor& d) {
  uint8_t raw[12] = {d.form, d.count, d.depth, d.mode, d.group};
  put_value(raw + 5, d.reg);
  put_value(raw + 7, d.mask);
  raw[11] = static_cast<uint8_t>((d.expr ? 1u : 0u) | (d.terms ? 2u : 0u));
  p.put(raw, sizeof raw);
  if (d.expr) pack_expr(p, *d.expr);
  for (const OperandTerm* t = d.terms; t && p.ok(); t = t->next) {
    uint8_t term[8] = {t->kind, t->group, t->width, t->post_increment};
    put_value(term + 4, t->reg);
    term[6] = t->expr ? 1 : 0;
    term[7] = t->next ? 1 : 0;
    p.put(term, sizeof term);
    if (t->expr) pack_expr(p, *t->expr);
  }
}

OperandDescriptor* unpack_operand(Unpacker& u) {
  uint8_t raw[12];
  u.get(raw, sizeof raw);
  OperandDescriptor* d = ISAnew_operand();
  d->form = raw[0];
  d->count = raw[1];
  d->depth = raw[2];
  d->mode = raw[3];
  d->group = raw[4];
  get_value(raw + 5, d->reg);
  get_value(raw + 7, d->mask);
  if (raw[11] & 1u) d->expr = unpack_expr(u);
  if (raw[11] & 2u) {
    OperandTerm** tail = &d->terms;
    for (bool more = true; more;) {
      uint8_t term[8];
      u.get(term, sizeof term);
      auto* t = new OperandTerm{};
      t->kind = term[0];
      t->group = term[1];
      t->width = term[2];
      t->post_increment = term[3];
      get_value(term + 4, t->reg);
      if (term[6]) t->expr = unpack_expr(u);
      more = term[7] != 0;
      *tail = t;
      tail = &t->next;
    }
  }
  return d;
}

constexpr size_t kHeadBytes = 8;

void* pack(const InstructionNode& node) {
  Packer p;
  uint8_t head[kHeadBytes] = {};
  put_value(head, node.mnemonic);
  head[2] = node.flags;
  std::memcpy(head + 3, node.suffixes, 4);
  for (uint32_t i = 0; i < 4; ++i)
    if (node.operands[i]) head[7] = static_cast<uint8_t>(head[7] | (1u << i));
  p.put(head, sizeof head);
  for (const OperandDescriptor* d : node.operands)
    if (d) pack_operand(p, *d);
  if (!p.ok()) return nullptr;
  void* at = MEMpool_alloc(p.size());
  std::memcpy(at, p.bytes(), p.size());
  return at;
}

InstructionNode* unpack(const void* at) {
  Unpacker u(static_cast<const uint8_t*>(at));
  uint8_t head[kHeadBytes];
  u.get(head, sizeof head);
  uint16_t mnemonic = 0;
  get_value(head, mnemonic);
  InstructionNode* node = ISAnew_node(mnemonic);
  node->flags = head[2];
  std::memcpy(node->suffixes, head + 3, 4);
  for (uint32_t i = 0; i < 4; ++i)
    if (head[7] & (1u << i)) node->operands[i] = unpack_operand(u);
  return node;
}

uint16_t packed_mnemonic(const void* at) {
  Unpacker u(static_cast<const uint8_t*>(at));
  uint8_t head[kHeadBytes];
  u.get(head, sizeof head);
  uint16_t mnemonic = 0;
  get_value(head, mnemonic);
  return mnemonic;
}

InstrRecord* record_of(const StmtNode* n) {
  if (!n || n->kind != kNodeInstruction || !n->payload.instr || n->payload.instr == &STMnop_record())
    return nullptr;
  return n->payload.instr;
}

// Forgets a packed node (its bytes stay in the pool until the run ends).
void drop_packed(InstrRecord* r) {
  r->operands[0] = nullptr;
  r->packed = 0;
}

}  // namespace

void* MCpack_node(const InstructionNode& node) { return pack(node); }
InstructionNode* MCunpack_node(const void* packed) { return unpack(packed); }

void MCstore_instruction(InstructionNode* node) {
  InstrRecord r = record_for(node);
  if (!MPsettings_from_options().enabled) {
    if (void* packed = pack(*node)) {
      ISAfree_node(node);
      r.operands[0] = packed;
      r.packed = 1;
    }
  }
  STMinstruction(r);
}

void MCstore_failure() { STMplaceholder(true); }

InstructionNode* MCnode_of(const StmtNode* n) {
  InstrRecord* r = record_of(n);
  if (!r) return nullptr;
  if (r->packed) {
    InstructionNode* node = unpack(r->operands[0]);
    r->operands[0] = node;
    r->packed = 0;
  }
  return static_cast<InstructionNode*>(r->operands[0]);
}

McHost* MCstatement_host() { return &g_host; }

void MCdrop_node(StmtNode* n) {
  if (InstrRecord* r = record_of(n); r && r->packed) return drop_packed(r);
  if (InstructionNode* node = MCnode_of(n)) {
    ISAfree_node(node);
    n->payload.instr->operands[0] = nullptr;
  }
}

bool MCmnemonic_of(const StmtNode* n, uint16_t& mnemonic) {
  if (const InstrRecord* r = record_of(n); r && r->packed) {
    mnemonic = packed_mnemonic(r->operands[0]);
    return true;
  }
  if (const InstructionNode* node = MCnode_of(n)) {
    mnemonic = node->mnemonic;
    return true;
  }
  if (!n || n->kind != kNodeInstruction || !n->payload.instr || n->payload.instr == &STMnop_record()) return false;
  mnemonic = static_cast<uint16_t>(n->payload.instr->id - 1u);
  return true;
}

const char* MCmnemonic_name(uint16_t id) {
  // Id 1, the placeholder, is the NOP of row 1 as well.
  const MnemonicRow* row = ISArow(id <= 1 ? 1u : id - 1u);
  return row ? row->name : nullptr;
}

void MCrelease_nodes() {
  for (StmtNode* n = STMhead(); n; n = n->next) {
    if (InstrRecord* r = record_of(n); r && r->packed) {
      drop_packed(r);
      continue;
    }
    if (InstructionNode* node = MCnode_of(n)) {
      ISAfree_node(node);
      n->payload.instr->operands[0] = nullptr;
    }
  }
}

int MCencode_current() {
  StmtNode* n = STMcurrent();
  InstructionNode* node = MCnode_of(n);
  if (!node) return 0;
  // A statement replaced by its expansion (size 0) keeps the statements
  // inserted behind it; encoding it again would insert them twice.
  if (g_run.phase > kPhaseBE && n->payload.instr->size == 0) return 0;
  McHost* before = BMGhost();
  g_host.at = n;
  g_host.last = nullptr;
  BMGset_host(&g_host);
  if (n->payload.instr->relocs) n->payload.instr->relocs = nullptr;  // encoded afresh
  const int rc = BMGmain(*node);
  n->payload.instr->id = static_cast<uint16_t>(node->mnemonic + 1);
  BMGset_host(before);
  g_host.at = nullptr;
  return rc;
}

}  // namespace kzasm
