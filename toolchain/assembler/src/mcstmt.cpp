// Machine code on the statement list: parsed instruction nodes stored in
// the statements' instruction records, and the McHost through which
// BMGmain puts code, sizes and relocatable fields into the record of the
// statement being walked and inserts the statements of an expansion.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "kzasm/encode.h"
#include "kzasm/expr.h"
#include "kzasm/mcgen.h"
#include "kzasm/options.h"
#include "kzasm/osy.h"
#include "kzasm/runtime.h"
#include "kzasm/sections.h"
#include "kzasm/stmt.h"
#include "kzasm/token.h"

namespace kzasm {

namespace {

constexpr uint8_t kDefaultSize = 2;

InstrRecord record_for(InstructionNode* node) {
  InstrRecord r;
  r.id = static_cast<uint16_t>(node->mnemonic + 1);  // id 1 is the NOP placeholder
  r.operand_bits = node->flags;
  r.size = kDefaultSize;
  r.slot = node;
  r.held = kHeldNode;
  return r;
}

class StatementHost : public McHost {
 public:
  StmtNode* at = nullptr;      // the statement being encoded
  StmtNode* last = nullptr;    // the last statement inserted behind it
  bool plain = true;           // code bytes alone, without fields
  // The encoding asked for a size, inserted or replaced statements or
  // padded: its size may differ when it is encoded again.
  bool size_open = false;

  bool reeval() override { return at && at->deferred; }
  // Branch and address-load sizes come from the branch optimiser.
  int branch_size(uint32_t variant, uint32_t max_size, ExprRecord* e) override {
    plain = false;
    size_open = true;
    return OSYbranch_size(variant, max_size, e, variant != kVariantLdi);
  }
  void insert(InstructionNode* node) override {
    plain = false;
    size_open = true;
    if (!at) {
      ISAfree_node(node);
      return;
    }
    const InstrRecord r = record_for(node);
    last = STMinsert_instruction_after(last ? last : at, &r);
    if (g_run.phase == kPhaseOSYResize) last->deferred = 1;
  }
  void replaced() override {
    plain = false;
    size_open = true;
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
    if (!bytes || fixups) plain = false;
    if (bytes) MMset_mcode(bytes, n);
    // A statement still waiting for values is encoded again before the
    // object is written; only that encoding's fields are read.
    if (reeval()) {
      BMGfree_fixups(fixups);
      return;
    }
    // The node is out of the slot while the statement is encoded
    // (MCencode_current).
    auto** tail = reinterpret_cast<RelocField**>(&r->slot);
    while (*tail) tail = &(*tail)->next;
    for (McFixup* f = fixups; f; f = f->next) {
      // From the small-record store: a statement encoded again gives its
      // fields back (MCencode_current).
      auto* field = new (MEMsmall_alloc(sizeof(RelocField))) RelocField{};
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
    plain = false;
    size_open = true;
    if (at && at->kind == kNodeInstruction && at->payload.instr != &STMnop_record())
      at->payload.instr->size = static_cast<uint8_t>(n);
  }
  void align(uint32_t n) override {
    plain = false;
    size_open = true;
    STMalign_insert(2, n);
  }
};

StatementHost g_host;

// ---- Packed nodes ----
// A parsed node that only waits for its encoding (from the front end to
// the back end, the delay-slot pass rebuilding the nodes of a run while it
// works on it, and between the encodings of a statement that waits for
// values) is kept as a short byte string
// instead of the node with its operand descriptors, terms, expression
// records and item lists (a few hundred bytes on a large source). Every
// field goes in: register operands and small constants in short forms,
// anything else as groups of fields, each a mask of its non-zero bytes
// followed by those bytes. Up to 16 bytes stay in the record itself, in
// the node pointer and the code bytes that are unused until the encoding.
// The node is rebuilt field for field when a phase asks for it.

constexpr size_t kPackMax = 240;
constexpr size_t kPackInPlace = 16;
static_assert(offsetof(InstrRecord, code) == offsetof(InstrRecord, slot) + sizeof(void*),
              "the packed bytes of a record take the slot and the code bytes");

// Operand forms: the low four bits carry the descriptor's form.
constexpr uint8_t kFormGeneral = 0x00;
constexpr uint8_t kFormRegister = 0x10;  // mode, group, register
constexpr uint8_t kFormConstant = 0x20;  // mode, flags, bits, value
constexpr uint8_t kFormTerms = 0x30;     // count, depth, mode, terms

// Bit i set for each non-zero byte i of the word as it lies in memory: the
// top bit of each byte marks it, and one multiplication gathers the marks.
static_assert(std::endian::native == std::endian::little, "bytes of a word in memory order");
uint32_t nonzero_bytes(uint64_t w) {
  constexpr uint64_t kLow = 0x7F7F7F7F7F7F7F7Full;
  const uint64_t high = (((w & kLow) + kLow) | w) & ~kLow;
  return static_cast<uint32_t>(((high >> 7) * 0x0102040810204080ull) >> 56);
}

class Packer {
 public:
  // Bytes past a failure may still go in: a failed packing is dropped.
  void byte(uint32_t b) {
    if (used_ < kPackMax) buf_[used_++] = static_cast<uint8_t>(b);
    else ok_ = false;
  }
  // A group of n bytes (at most 24). Raw holds whole words: the bytes past
  // n up to the next multiple of 8 are there and zero (a zero byte takes
  // no place), so that each word is read in one load.
  void group(const uint8_t* raw, size_t n) {
    const size_t masks = (n + 7) / 8;
    if (!ok_ || used_ + masks + n > kPackMax) {
      ok_ = false;
      return;
    }
    uint8_t* mask = buf_ + used_;
    used_ += masks;
    for (size_t m = 0; m < masks; ++m) {
      uint64_t w;
      std::memcpy(&w, raw + m * 8, 8);
      const uint32_t bits = nonzero_bytes(w);
      mask[m] = static_cast<uint8_t>(bits);
      for (uint32_t b = bits; b; b &= b - 1) buf_[used_++] = raw[m * 8 + std::countr_zero(b)];
    }
  }
  // n bytes as they are.
  void copy(const void* raw, size_t n) {
    if (!ok_ || used_ + n > kPackMax) {
      ok_ = false;
      return;
    }
    std::memcpy(buf_ + used_, raw, n);
    used_ += n;
  }
  void fail() { ok_ = false; }
  bool ok() const { return ok_; }
  // A symbol item went in: the evaluation will add its result list.
  void mark_symbolic() { symbolic_ = true; }
  bool symbolic() const { return symbolic_; }
  // An expression with a symbol or the location went in: the node's
  // meaning depends on more than its text (MCend_parse).
  void mark_named() { named_ = true; }
  bool named() const { return named_; }
  const uint8_t* bytes() const { return buf_; }
  size_t size() const { return used_; }

 private:
  uint8_t buf_[kPackMax];
  size_t used_ = 0;
  bool ok_ = true;
  bool symbolic_ = false;
  bool named_ = false;
};

class Unpacker {
 public:
  explicit Unpacker(const uint8_t* at) : at_(at) {}
  uint8_t byte() { return *at_++; }
  void copy(void* raw, size_t n) {
    std::memcpy(raw, at_, n);
    at_ += n;
  }
  void group(uint8_t* raw, size_t n) {
    const size_t masks = (n + 7) / 8;
    const uint8_t* mask = at_;
    at_ += masks;
    std::memset(raw, 0, n);
    for (size_t m = 0; m < masks; ++m)
      for (uint32_t bits = mask[m]; bits; bits &= bits - 1) raw[m * 8 + std::countr_zero(bits)] = *at_++;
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

// An item is a head byte, then the bytes of its value and, where it has
// them, a group of its other fields. The head: the kind (bits 0-2), the
// sign and end marks (bits 3, 4), the length of the value (bits 5-6: none,
// 1, 2 or 4 bytes) and bit 7 for the group of the high words and the
// symbol; of a symbol item, the symbol's pointer alone, as it is. Kind 7 in
// the head stands for an item that takes all its fields as one group (kinds
// above 6, marks above 1, the pad byte in use, a symbol item with high words).
constexpr size_t kItemBytes = 24;
constexpr uint8_t kItemWhole = 7;
constexpr uint8_t kItemRest = 0x80;

void pack_items(Packer& p, const ExprItem* items, uint32_t n) {
  for (uint32_t i = 0; i < n && p.ok(); ++i) {
    const ExprItem& it = items[i];
    const bool high = it.w[1] || it.w[2];
    if (it.kind >= kItemWhole || it.is_signed > 1 || it.last > 1 || it.pad || (high && it.kind == kItemSymbol)) {
      uint8_t raw[kItemBytes] = {it.kind, it.is_signed, it.last, it.pad};
      put_value(raw + 4, it.w);
      put_value(raw + 16, it.sym);
      p.mark_named();
      p.byte(kItemWhole);
      p.group(raw, kItemBytes);
      continue;
    }
    const uint32_t v = it.w[0];
    const uint32_t length = v == 0 ? 0 : v <= 0xFF ? 1 : v <= 0xFFFF ? 2 : 3;
    const bool rest = high || it.sym;
    if (it.sym) p.mark_symbolic();
    if (it.sym || it.kind == kItemLocation) p.mark_named();
    p.byte(it.kind | it.is_signed << 3 | it.last << 4 | length << 5 | (rest ? kItemRest : 0u));
    const uint32_t bytes = length == 3 ? 4 : length;
    for (uint32_t k = 0; k < bytes; ++k) p.byte(v >> (8 * k));
    if (rest && it.kind == kItemSymbol) {
      p.copy(&it.sym, sizeof it.sym);
    } else if (rest) {
      uint8_t raw[16];
      put_value(raw, it.w[1]);
      put_value(raw + 4, it.w[2]);
      put_value(raw + 8, it.sym);
      p.group(raw, sizeof raw);
    }
  }
}

ExprItem* unpack_items(Unpacker& u, uint32_t n) {
  auto* items = new ExprItem[n > 0 ? n : 1]();
  for (uint32_t i = 0; i < n; ++i) {
    ExprItem& it = items[i];
    const uint8_t head = u.byte();
    if ((head & 7u) == kItemWhole) {
      uint8_t raw[kItemBytes];
      u.group(raw, kItemBytes);
      it.kind = raw[0];
      it.is_signed = raw[1];
      it.last = raw[2];
      it.pad = raw[3];
      get_value(raw + 4, it.w);
      get_value(raw + 16, it.sym);
      continue;
    }
    it.kind = head & 7u;
    it.is_signed = (head >> 3) & 1u;
    it.last = (head >> 4) & 1u;
    const uint32_t length = (head >> 5) & 3u;
    const uint32_t bytes = length == 3 ? 4 : length;
    uint32_t v = 0;
    for (uint32_t k = 0; k < bytes; ++k) v |= static_cast<uint32_t>(u.byte()) << (8 * k);
    it.w[0] = v;
    if ((head & kItemRest) && it.kind == kItemSymbol) {
      u.copy(&it.sym, sizeof it.sym);
    } else if (head & kItemRest) {
      uint8_t raw[16];
      u.group(raw, sizeof raw);
      get_value(raw, it.w[1]);
      get_value(raw + 4, it.w[2]);
      get_value(raw + 8, it.sym);
    }
  }
  return items;
}

// Lists of more slots than a record counts keep the node.
void pack_expr(Packer& p, const ExprRecord& e) {
  const bool own_work = e.work && e.work != e.items;
  if ((e.items && e.slot_count == 255) || (own_work && (e.work_count == 0 || e.work_count == 255)))
    return p.fail();
  uint8_t raw[8] = {e.symbolic, e.symbolic_count, e.slot_count, e.work_count, e.flags, e.state, e.warned,
                    static_cast<uint8_t>((e.items ? 1u : 0u) | (e.work && !own_work ? 2u : 0u) |
                                         (own_work ? 4u : 0u))};
  if (e.symbolic || e.symbolic_count) p.mark_named();
  p.group(raw, sizeof raw);
  if (e.items) pack_items(p, e.items, e.slot_count);
  if (own_work) pack_items(p, e.work, e.work_count);
}

ExprRecord* unpack_expr(Unpacker& u) {
  uint8_t raw[8];
  u.group(raw, sizeof raw);
  auto* e = new ExprRecord{};
  e->symbolic = raw[0];
  e->symbolic_count = raw[1];
  e->slot_count = raw[2];
  e->work_count = raw[3];
  e->flags = raw[4];
  e->state = raw[5];
  e->warned = raw[6];
  if (raw[7] & 1u) e->items = unpack_items(u, e->slot_count);
  if (raw[7] & 2u) e->work = e->items;
  if (raw[7] & 4u) e->work = unpack_items(u, e->work_count);
  return e;
}

// A constant of one item that the short form holds: the form's bits, or -1.
int constant_bits(const ExprRecord& e, uint8_t depth) {
  if (e.symbolic || e.symbolic_count || e.state || e.warned || e.slot_count != 1 || !e.items) return -1;
  if (e.work && e.work != e.items) return -1;
  if (e.work_count > 3 || depth > 3) return -1;
  const ExprItem& it = e.items[0];
  if (it.kind != kItemConst || it.is_signed > 1 || it.last != 1 || it.pad || it.w[1] || it.w[2] || it.sym)
    return -1;
  const bool small = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(it.w[0]))) == it.w[0];
  return it.is_signed | (e.work ? 2 : 0) | e.work_count << 2 | (small ? 0x10 : 0) | depth << 5;
}

// The short form of a one-item constant record (its flags, the form's bits
// and the value in one byte or four).
void pack_constant(Packer& p, const ExprRecord& e, int bits) {
  p.byte(e.flags);
  p.byte(static_cast<uint32_t>(bits));
  const uint32_t v = e.items[0].w[0];
  if (bits & 0x10) {
    p.byte(v);
  } else {
    for (int k = 0; k < 4; ++k) p.byte(v >> (8 * k));
  }
}

// A term: the head byte (bits 0-2 the kind, bit 3 the post-increment, bit 4
// an expression follows, bit 5 another term follows, bit 6 the expression
// is a constant in the short form), the group, width and register.
constexpr uint8_t kTermExpr = 0x10, kTermMore = 0x20, kTermConstant = 0x40;

void pack_term(Packer& p, const OperandTerm& t) {
  if (t.kind > 7 || t.post_increment > 1 || t.reg > 255) return p.fail();
  const int bits = t.expr ? constant_bits(*t.expr, 0) : -1;
  p.byte(t.kind | t.post_increment << 3 | (t.expr ? kTermExpr : 0u) | (t.next ? kTermMore : 0u) |
         (bits >= 0 ? kTermConstant : 0u));
  p.byte(t.group);
  p.byte(t.width);
  p.byte(t.reg);
  if (bits >= 0) pack_constant(p, *t.expr, bits);
  else if (t.expr) pack_expr(p, *t.expr);
}

void pack_operand(Packer& p, const OperandDescriptor& d) {
  const bool plain = d.form < 16 && d.count == 0 && d.mask == 0;
  if (plain && d.depth == 0 && d.reg < 256 && !d.expr && !d.terms) {
    p.byte(kFormRegister | d.form);
    p.byte(d.mode);
    p.byte(d.group);
    p.byte(d.reg);
    return;
  }
  const int bits = plain && d.group == 0 && d.reg == 0 && d.expr && !d.terms ? constant_bits(*d.expr, d.depth) : -1;
  if (bits >= 0) {
    p.byte(kFormConstant | d.form);
    p.byte(d.mode);
    pack_constant(p, *d.expr, bits);
    return;
  }
  if (d.form < 16 && d.group == 0 && d.reg == 0 && d.mask == 0 && !d.expr && d.terms) {
    p.byte(kFormTerms | d.form);
    p.byte(d.count);
    p.byte(d.depth);
    p.byte(d.mode);
  } else {
    p.byte(kFormGeneral);
    uint8_t raw[16] = {d.form, d.count, d.depth, d.mode, d.group};  // 12 bytes in two words
    put_value(raw + 5, d.reg);
    put_value(raw + 7, d.mask);
    raw[11] = static_cast<uint8_t>((d.expr ? 1u : 0u) | (d.terms ? 2u : 0u));
    p.group(raw, 12);
    if (d.expr) pack_expr(p, *d.expr);
  }
  for (const OperandTerm* t = d.terms; t && p.ok(); t = t->next) pack_term(p, *t);
}

// A term's head byte (kTermExpr, kTermMore, kTermConstant) and register
// fields.
uint8_t unpack_term_fields(Unpacker& u, OperandTerm& t) {
  const uint8_t k = u.byte();
  t.kind = k & 7u;
  t.post_increment = (k >> 3) & 1u;
  t.group = u.byte();
  t.width = u.byte();
  t.reg = u.byte();
  return k;
}

// The short form of a one-item constant into a cleared record and its
// cleared one-item list; the form's depth.
uint8_t unpack_constant_record(Unpacker& u, ExprRecord* e, ExprItem* items) {
  e->flags = u.byte();
  const uint8_t bits = u.byte();
  uint32_t v = 0;
  if (bits & 0x10) {
    v = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(u.byte())));
  } else {
    for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(u.byte()) << (8 * k);
  }
  e->slot_count = 1;
  e->work_count = (bits >> 2) & 3u;
  e->items = items;
  items[0].kind = kItemConst;
  items[0].is_signed = bits & 1u;
  items[0].last = 1;
  items[0].w[0] = v;
  if (bits & 2u) e->work = items;
  return static_cast<uint8_t>(bits >> 5);
}

// The same as the descriptor's expression.
void unpack_constant(Unpacker& u, OperandDescriptor& d, ExprRecord* e, ExprItem* items) {
  d.depth = unpack_constant_record(u, e, items);
  d.expr = e;
}

OperandTerm* unpack_terms(Unpacker& u) {
  OperandTerm* head = nullptr;
  OperandTerm** tail = &head;
  for (bool more = true; more;) {
    auto* t = new OperandTerm{};
    const uint8_t k = unpack_term_fields(u, *t);
    if (k & kTermConstant) {
      t->expr = new ExprRecord{};
      unpack_constant_record(u, t->expr, new ExprItem[1]());
    } else if (k & kTermExpr) {
      t->expr = unpack_expr(u);
    }
    more = (k & kTermMore) != 0;
    *tail = t;
    tail = &t->next;
  }
  return head;
}

OperandDescriptor* unpack_operand(Unpacker& u) {
  OperandDescriptor* d = ISAnew_operand();
  const uint8_t tag = u.byte();
  d->form = tag & 15u;
  switch (tag & 0xF0u) {
    case kFormRegister:
      d->mode = u.byte();
      d->group = u.byte();
      d->reg = u.byte();
      return d;
    case kFormConstant: {
      d->mode = u.byte();
      unpack_constant(u, *d, new ExprRecord{}, new ExprItem[1]());
      return d;
    }
    case kFormTerms:
      d->count = u.byte();
      d->depth = u.byte();
      d->mode = u.byte();
      d->terms = unpack_terms(u);
      return d;
    default: {
      uint8_t raw[12];
      u.group(raw, sizeof raw);
      d->form = raw[0];
      d->count = raw[1];
      d->depth = raw[2];
      d->mode = raw[3];
      d->group = raw[4];
      get_value(raw + 5, d->reg);
      get_value(raw + 7, d->mask);
      if (raw[11] & 1u) d->expr = unpack_expr(u);
      if (raw[11] & 2u) d->terms = unpack_terms(u);
      return d;
    }
  }
}

// The head: the flags, the mnemonic (9 bits) with marks in the upper bits
// of its second byte, then the operands present unless they are the first
// ones of the count, and the suffix values unless they are zero.
constexpr uint32_t kHeadPresence = 0x02, kHeadSuffixes = 0x04, kHeadAllSuffixes = 0x08;

bool pack(const InstructionNode& node, Packer& p) {
  if (node.mnemonic >= 512) return false;
  uint32_t present = 0;
  for (uint32_t i = 0; i < 4; ++i)
    if (node.operands[i]) present |= 1u << i;
  const uint32_t count = ISAoperand_count(node);
  uint32_t marks = present == (count <= 4 ? (1u << count) - 1u : 0x10u) ? 0u : kHeadPresence;
  const uint32_t suffixes = ISAsuffix_count(node);
  uint32_t last = 0;
  for (uint32_t i = 0; i < 4; ++i)
    if (node.suffixes[i]) last = i + 1;
  if (last > suffixes) marks |= kHeadAllSuffixes;
  else if (last > 0) marks |= kHeadSuffixes;
  p.byte(node.flags);
  p.byte(node.mnemonic);
  p.byte(node.mnemonic >> 8 | marks);
  if (marks & kHeadPresence) p.byte(present);
  const uint32_t n = marks & kHeadAllSuffixes ? 4 : marks & kHeadSuffixes ? suffixes : 0;
  for (uint32_t i = 0; i < n; ++i) p.byte(node.suffixes[i]);
  for (const OperandDescriptor* d : node.operands)
    if (d) pack_operand(p, *d);
  return p.ok();
}

uint16_t packed_mnemonic(const uint8_t* at) { return static_cast<uint16_t>(at[1] | (at[2] & 1u) << 8); }

InstructionNode* unpack(const uint8_t* at) {
  Unpacker u(at);
  const uint8_t flags = u.byte();
  u.byte();
  const uint8_t marks = u.byte();
  InstructionNode* node = ISAnew_node(packed_mnemonic(at));
  node->flags = flags;
  const uint32_t count = ISAoperand_count(*node);
  const uint32_t present = marks & kHeadPresence ? u.byte() : (1u << count) - 1u;
  const uint32_t n = marks & kHeadAllSuffixes ? 4 : marks & kHeadSuffixes ? ISAsuffix_count(*node) : 0;
  for (uint32_t i = 0; i < n; ++i) node->suffixes[i] = u.byte();
  for (uint32_t i = 0; i < 4; ++i)
    if (present & (1u << i)) node->operands[i] = unpack_operand(u);
  return node;
}

uint8_t* in_place(InstrRecord& r) { return reinterpret_cast<uint8_t*>(&r) + offsetof(InstrRecord, slot); }

// Bytes held apart come from the small-record store behind their length
// and the block's size in units of 8 bytes.
constexpr size_t kApartHead = 2;
static_assert((kPackMax + kApartHead + 16 + 7) / 8 <= 255, "a block's size fits its byte");

const uint8_t* packed_bytes(const InstrRecord& r) {
  return r.held == kHeldPackedInPlace ? in_place(const_cast<InstrRecord&>(r))
                                      : static_cast<const uint8_t*>(r.slot) + kApartHead;
}

void free_apart(uint8_t* at) { MEMsmall_free(at, at[1] * size_t{8}); }

// The block of the packed node last taken out of its record. A statement
// that still waits for values after its encoding packs its node again,
// larger by the evaluation's result list: it goes back into this block
// when it fits, since the front end leaves room for that list behind the
// bytes of a node with symbols (without it, every such statement of a
// large source left its block unused beside a new one).
uint8_t* g_spare_block = nullptr;

void keep_spare(uint8_t* at) {
  if (g_spare_block) free_apart(g_spare_block);
  g_spare_block = at;
}

// room: bytes to leave free behind the packed ones.
void* hold_apart(const uint8_t* bytes, size_t n, size_t room = 0) {
  uint8_t* at = nullptr;
  if (g_spare_block && g_spare_block[1] * size_t{8} >= n + kApartHead) {
    at = g_spare_block;
    g_spare_block = nullptr;
  } else {
    const size_t size = (n + kApartHead + room + 7) & ~size_t{7};
    at = static_cast<uint8_t*>(MEMsmall_alloc(size));
    at[1] = static_cast<uint8_t>(size / 8);
  }
  at[0] = static_cast<uint8_t>(n);
  std::memcpy(at + kApartHead, bytes, n);
  return at;
}

// The room the front end leaves behind a packed node with symbols.
constexpr size_t kResultRoom = 16;

InstrRecord* record_of(const StmtNode* n) {
  if (!n || n->kind != kNodeInstruction || !n->payload.instr || n->payload.instr == &STMnop_record())
    return nullptr;
  return n->payload.instr;
}

// Forgets a packed node.
void drop_packed(InstrRecord& r) {
  if (r.held == kHeldPackedInPlace) std::memset(in_place(r), 0, kPackInPlace);
  if (r.held == kHeldPackedApart) keep_spare(static_cast<uint8_t*>(r.slot));
  r.slot = nullptr;
  r.held = kHeldFields;
}

// ---- The scratch node ----
// A statement whose operands are all registers, small constants and memory
// operands of register terms is encoded in the back end from a node built
// from its packed bytes in one node, its descriptors, constant records and
// terms, reused for every such statement, so that nothing is allocated or
// freed for it. The encoders may still give a record lists of their own (a
// result list, items appended); those are freed after the encoding.
constexpr uint32_t kScratchTerms = 2;
struct McScratch {
  InstructionNode node;
  OperandDescriptor operands[4];
  ExprRecord exprs[4];
  ExprItem* items[4] = {};
  OperandTerm terms[4][kScratchTerms];
  // The constant displacements of terms (@(R14,-8)).
  ExprRecord term_exprs[4][kScratchTerms];
  ExprItem* term_items[4][kScratchTerms] = {};
};
McScratch g_mc_scratch;

// Builds the scratch node; false (with nothing built) for a packed node
// that has an operand of another form.
bool unpack_scratch(const uint8_t* at) {
  Unpacker u(at);
  const uint8_t flags = u.byte();
  u.byte();
  const uint8_t marks = u.byte();
  const uint16_t mnemonic = packed_mnemonic(at);
  const uint32_t count = (flags >> 3) & 7u;
  const uint32_t present = marks & kHeadPresence ? u.byte() : (1u << count) - 1u;
  const uint32_t n = marks & kHeadAllSuffixes ? 4 : marks & kHeadSuffixes ? (flags & 7u) : 0;
  uint8_t suffixes[4] = {};
  for (uint32_t i = 0; i < n; ++i) suffixes[i] = u.byte();
  // The forms are looked at before anything is built.
  {
    Unpacker probe = u;
    for (uint32_t i = 0; i < 4; ++i) {
      if (!(present & (1u << i))) continue;
      const uint8_t tag = probe.byte();
      if ((tag & 0xF0u) == kFormRegister) {
        probe.byte(), probe.byte(), probe.byte();
      } else if ((tag & 0xF0u) == kFormConstant) {
        probe.byte(), probe.byte();
        const uint8_t bits = probe.byte();
        for (int k = bits & 0x10 ? 1 : 4; k > 0; --k) probe.byte();
      } else if ((tag & 0xF0u) == kFormTerms) {
        probe.byte(), probe.byte(), probe.byte();
        for (uint32_t t = 0;; ++t) {
          const uint8_t k = probe.byte();
          if (t == kScratchTerms || ((k & kTermExpr) && !(k & kTermConstant))) return false;
          probe.byte(), probe.byte(), probe.byte();
          if (k & kTermConstant) {
            probe.byte();
            const uint8_t bits = probe.byte();
            for (int b = bits & 0x10 ? 1 : 4; b > 0; --b) probe.byte();
          }
          if (!(k & kTermMore)) break;
        }
      } else {
        return false;
      }
    }
  }
  McScratch& s = g_mc_scratch;
  s.node = InstructionNode{};
  s.node.mnemonic = mnemonic;
  s.node.flags = flags;
  std::memcpy(s.node.suffixes, suffixes, sizeof suffixes);
  for (uint32_t i = 0; i < 4; ++i) {
    if (!(present & (1u << i))) continue;
    OperandDescriptor* d = &s.operands[i];
    *d = OperandDescriptor{};
    s.node.operands[i] = d;
    const uint8_t tag = u.byte();
    d->form = tag & 15u;
    if ((tag & 0xF0u) == kFormRegister) {
      d->mode = u.byte();
      d->group = u.byte();
      d->reg = u.byte();
      continue;
    }
    if ((tag & 0xF0u) == kFormTerms) {
      d->count = u.byte();
      d->depth = u.byte();
      d->mode = u.byte();
      OperandTerm** tail = &d->terms;
      uint32_t j = 0;
      for (bool more = true; more; ++j) {
        OperandTerm* t = &s.terms[i][j];
        *t = OperandTerm{};
        const uint8_t k = unpack_term_fields(u, *t);
        if (k & kTermConstant) {
          if (!s.term_items[i][j]) s.term_items[i][j] = new ExprItem[1]();
          s.term_exprs[i][j] = ExprRecord{};
          s.term_items[i][j][0] = ExprItem{};
          unpack_constant_record(u, &s.term_exprs[i][j], s.term_items[i][j]);
          t->expr = &s.term_exprs[i][j];
        }
        more = (k & kTermMore) != 0;
        *tail = t;
        tail = &t->next;
      }
      continue;
    }
    d->mode = u.byte();
    if (!s.items[i]) s.items[i] = new ExprItem[1]();
    s.exprs[i] = ExprRecord{};
    s.items[i][0] = ExprItem{};
    unpack_constant(u, *d, &s.exprs[i], s.items[i]);
  }
  return true;
}

// Frees what the encoders gave the scratch node's records. A record whose
// list was grown holds the longer list in place of the freed one: it
// becomes the scratch list.
void clear_record(ExprRecord& e, ExprItem*& items, bool in_use) {
  if (e.items != items && in_use) items = e.items;
  if (e.work && e.work != e.items) delete[] e.work;
  e = ExprRecord{};
}

void clear_scratch() {
  McScratch& s = g_mc_scratch;
  for (uint32_t i = 0; i < 4; ++i) {
    const OperandDescriptor* d = s.node.operands[i];
    clear_record(s.exprs[i], s.items[i], d && d->expr == &s.exprs[i]);
    uint32_t j = 0;
    for (const OperandTerm* t = d ? d->terms : nullptr; t && j < kScratchTerms; t = t->next, ++j)
      if (t->expr == &s.term_exprs[i][j]) clear_record(s.term_exprs[i][j], s.term_items[i][j], true);
  }
}

ExprItem* copy_list(const ExprItem* items, uint32_t n) {
  auto* c = new ExprItem[n > 0 ? n : 1]();
  std::copy(items, items + n, c);
  return c;
}

ExprRecord* copy_record(const ExprRecord& e) {
  auto* x = new ExprRecord{};
  *x = e;
  const uint32_t n = AMexp_length(e.items);
  x->items = e.items ? copy_list(e.items, e.slot_count > n ? e.slot_count : n) : nullptr;
  if (e.work == e.items) x->work = x->items;
  else if (e.work) x->work = copy_list(e.work, e.work_count > 0 ? e.work_count : AMexp_length(e.work));
  return x;
}

// The scratch node as a node of its own, field for field.
InstructionNode* copy_scratch() {
  const InstructionNode& node = g_mc_scratch.node;
  InstructionNode* c = ISAnew_node(node.mnemonic);
  c->flags = node.flags;
  std::memcpy(c->suffixes, node.suffixes, sizeof c->suffixes);
  for (uint32_t i = 0; i < 4; ++i) {
    const OperandDescriptor* d = node.operands[i];
    if (!d) continue;
    OperandDescriptor* o = ISAnew_operand();
    *o = *d;
    if (d->expr) o->expr = copy_record(*d->expr);
    OperandTerm** tail = &o->terms;
    for (const OperandTerm* t = d->terms; t; t = t->next) {
      auto* x = new OperandTerm{};
      *x = *t;
      x->next = nullptr;
      if (t->expr) x->expr = copy_record(*t->expr);
      *tail = x;
      tail = &x->next;
    }
    c->operands[i] = o;
  }
  return c;
}

}  // namespace

namespace {
// The last packing's bytes refer to no symbol (MCend_parse).
bool g_packed_plain = false;
}  // namespace

bool MCpack_record(InstrRecord& r, const InstructionNode& node) {
  if (r.held != kHeldFields || r.slot || r.code_length) return false;
  Packer p;
  if (!pack(node, p)) return false;
  g_packed_plain = !p.named();
  if (p.size() <= kPackInPlace) {
    std::memset(in_place(r), 0, kPackInPlace);
    std::memcpy(in_place(r), p.bytes(), p.size());
    r.held = kHeldPackedInPlace;
  } else {
    r.slot = hold_apart(p.bytes(), p.size(), p.symbolic() ? kResultRoom : 0);
    r.held = kHeldPackedApart;
  }
  return true;
}

InstructionNode* MCunpack_record(const InstrRecord& r) {
  return r.held == kHeldPackedApart || r.held == kHeldPackedInPlace ? unpack(packed_bytes(r)) : nullptr;
}

void MCstore_instruction(InstructionNode* node) {
  g_packed_plain = false;
  STMinstruction(record_for(node));
  MCpack_node_of(STMcurrent());
}

void MCpack_node_of(StmtNode* n) {
  InstrRecord* r = record_of(n);
  if (!r || r->held != kHeldNode || r->code_length) return;
  auto* node = static_cast<InstructionNode*>(r->slot);
  r->slot = nullptr;
  r->held = kHeldFields;
  if (MCpack_record(*r, *node)) {
    ISAfree_node(node);
  } else {
    r->slot = node;
    r->held = kHeldNode;
  }
}

void MCsettle_node(StmtNode* n) {
  InstrRecord* r = record_of(n);
  if (!r || r->held != kHeldNode) return;
  if (!n->deferred) return MCdrop_node(n);
  auto* node = static_cast<InstructionNode*>(r->slot);
  // The code bytes are in use once encoded: the packed bytes are held apart.
  Packer p;
  if (!pack(*node, p)) return;
  ISAfree_node(node);
  r->slot = hold_apart(p.bytes(), p.size());
  r->held = kHeldPackedApart;
}

void MCstore_failure() { STMplaceholder(true); }

InstructionNode* MCnode_of(const StmtNode* n) {
  InstrRecord* r = record_of(n);
  if (!r || r->held == kHeldFields) return nullptr;
  if (r->held != kHeldNode) {
    InstructionNode* node = unpack(packed_bytes(*r));
    drop_packed(*r);
    r->slot = node;
    r->held = kHeldNode;
  }
  return static_cast<InstructionNode*>(r->slot);
}

McHost* MCstatement_host() { return &g_host; }

void MCdrop_node(StmtNode* n) {
  InstrRecord* r = record_of(n);
  if (!r || r->held == kHeldFields) return;
  if (r->held == kHeldNode) ISAfree_node(static_cast<InstructionNode*>(r->slot));
  drop_packed(*r);
}

bool MCmnemonic_of(const StmtNode* n, uint16_t& mnemonic) {
  if (const InstrRecord* r = record_of(n); r && (r->held == kHeldPackedApart || r->held == kHeldPackedInPlace)) {
    mnemonic = packed_mnemonic(packed_bytes(*r));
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
  for (StmtNode* n = STMhead(); n; n = n->next()) MCdrop_node(n);
}

namespace {

// ---- Encodings seen before ----
// Most statements of a source are a few register and small-constant forms
// over and over: the back end's plain encoding (BMGplain) of a packed node
// of up to 32 bytes is kept under its bytes and its section, and a
// statement with the same bytes at an even location of the same section
// takes the code without being encoded. Other directives than section
// switches, alignments, data and declarations forget them all
// (MCforget_encodings).
constexpr size_t kEncodingKey = 32;
struct EncodingKey {
  uint64_t w[kEncodingKey / 8] = {};
  uint32_t length = 0;  // 0: not kept
  bool operator==(const EncodingKey& o) const {
    return ((w[0] ^ o.w[0]) | (w[1] ^ o.w[1]) | (w[2] ^ o.w[2]) | (w[3] ^ o.w[3]) | (length ^ o.length)) == 0;
  }
};
struct Encoding {
  EncodingKey key;
  const AsmSection* section = nullptr;
  uint32_t generation = 0;
  uint16_t id = 0;
  uint8_t size = 0;
  uint8_t code[kInstrCodeInPlace] = {};
};
// Two ways a set, as the parses seen before: a compiler's frame accesses by
// register spread about a thousand forms.
constexpr size_t kEncodingSets = 1024;
struct EncodingSet {
  Encoding way[2];
  uint32_t newer = 0;  // the way filled last
};
EncodingSet g_encodings[kEncodingSets];
uint32_t g_generation = 1;

EncodingSet& encodings_for(const EncodingKey& key) {
  const uint64_t h = (key.w[0] ^ (key.w[1] * 0x9E3779B97F4A7C15ull) ^ (key.w[2] * 0xC2B2AE3D27D4EB4Full) ^
                      (key.w[3] * 0x165667B19E3779F9ull) ^ key.length) *
                     0xFF51AFD7ED558CCDull;
  return g_encodings[h >> 54];
}

// The key of a record's packed bytes (in place: the 16 bytes; held apart:
// its bytes when they fit the key); length 0 when they do not.
EncodingKey key_of(const InstrRecord& r) {
  EncodingKey k;
  if (r.held == kHeldPackedInPlace) {
    std::memcpy(k.w, in_place(const_cast<InstrRecord&>(r)), kPackInPlace);
    k.length = kPackInPlace;
  } else if (const auto* at = static_cast<const uint8_t*>(r.slot); at[0] <= kEncodingKey) {
    std::memcpy(k.w, at + kApartHead, at[0]);
    k.length = at[0];
  }
  return k;
}

// MCencode_current for a statement of the back end that does not wait for
// values and holds a packed node of the scratch node's forms: the code of
// an encoding seen before, or encoded from the scratch node, which needs no
// freeing; should the encoding leave the statement waiting for values, the
// node is kept packed as MCsettle_node keeps it. False for other nodes.
bool encode_scratch(StmtNode* n, InstrRecord* r, int& rc) {
  const EncodingKey key = key_of(*r);
  const bool keyed = key.length != 0;
  AsmSection* section = SECcurrent();
  const bool even = section && section->location % 2 == 0;
  if (keyed && even) {
    for (const Encoding& e : encodings_for(key).way) {
      if (!(e.key == key) || e.generation != g_generation || e.section != section) continue;
      drop_packed(*r);
      r->size = e.size;
      MMset_mcode(e.code, e.size);
      r->id = e.id;
      rc = 0;
      return true;
    }
  }
  if (!unpack_scratch(packed_bytes(*r))) return false;
  drop_packed(*r);
  const uint8_t operand_flags = n->operand_flags;
  g_host.plain = true;
  InstructionNode* node = &g_mc_scratch.node;
  McHost* before = BMGhost();
  g_host.at = n;
  g_host.last = nullptr;
  BMGset_host(&g_host);
  rc = BMGmain(*node);
  r->id = static_cast<uint16_t>(node->mnemonic + 1);
  BMGset_host(before);
  g_host.at = nullptr;
  if (keyed && even && rc == 0 && g_host.plain && BMGplain() && !n->deferred && n->operand_flags == operand_flags &&
      !r->slot && r->size > 0 && r->size == r->code_length && r->size <= kInstrCodeInPlace) {
    EncodingSet& set = encodings_for(key);
    const uint32_t w = set.way[0].generation != g_generation   ? 0
                       : set.way[1].generation != g_generation ? 1
                                                               : set.newer ^ 1u;
    set.newer = w;
    Encoding& e = set.way[w];
    e.key = key;
    e.section = section;
    e.generation = g_generation;
    e.id = r->id;
    e.size = r->size;
    std::memcpy(e.code, r->code.bytes, r->size);
  }
  if (!r->slot && n->deferred) {
    Packer p;
    if (pack(*node, p)) {
      r->slot = hold_apart(p.bytes(), p.size());
      r->held = kHeldPackedApart;
    } else {
      r->slot = copy_scratch();
      r->held = kHeldNode;
    }
  }
  clear_scratch();
  return true;
}

}  // namespace

void MCforget_encodings() { ++g_generation; }

namespace {

// ---- Parses seen before ----
// Most instruction lines of a source repeat a few operand texts of
// registers and constants. What the parser makes of such a text depends
// only on the text, the mnemonic, the section and the settings, which
// only directives change: the packed record of a clean parse (in place, or
// held apart when it fits kSeenPacked) is kept under the text and given to
// the same text again until a statement other than an instruction, a label
// or a directive of MCkeeps_seen is read (MCforget_parses). Texts that
// name symbols are not kept (a name may stand for another symbol later),
// nor lines joined from several physical lines (their reading counts the
// joints), nor any with several statements a line. A hit skips the rest of
// a line of plain bytes without scanning its tokens.
constexpr size_t kSeenText = 47;
constexpr size_t kSeenPacked = 32;
constexpr uint8_t kNotPlain = 0xFF;
struct SeenParse {
  uint64_t hash = 0;
  uint32_t generation = 0;
  uint16_t mnemonic = 0;
  uint16_t id = 0;
  uint8_t length = 0;
  uint8_t operand_bits = 0;
  uint8_t size = 0;
  uint8_t operand_flags = 0;
  uint8_t apart = 0;  // the packed bytes' length when held apart, else 0
  // Of a text of plain bytes alone (kTokPlainBytes): the length up to its
  // last byte other than a blank; kNotPlain for any other.
  uint8_t plain_last = 0;
  const AsmSection* section = nullptr;
  uint8_t packed[kSeenPacked] = {};
  char text[kSeenText] = {};
};
// Two ways a set: a compiler's sources spread about a thousand texts (frame
// offsets by registers), which one way a slot kept evicting each other.
constexpr size_t kSeenSets = 1024;
struct SeenSet {
  SeenParse way[2];
  uint32_t newer = 0;  // the way filled last
};
SeenSet g_seen[kSeenSets];
uint32_t g_seen_generation = 1;
// The entry the parse after MCstore_seen fills at MCend_parse.
SeenParse* g_seen_pending = nullptr;

// ---- Parses of one name seen before ----
// Compiler output names a different label or function in most of its
// symbolic operands ("L_12", "#_f7,R12"), so that no two texts are the
// same. What the parser makes of a text of plain bytes whose one symbol is
// its first name depends on the name only through the symbol's kind (a
// label, a label of an absolute section, or a name not defined yet): the
// packed record of a clean parse is kept under the text around the name,
// that kind, the mnemonic and the section, with the place of the symbol's
// pointer in it. A text of the same frame gets the record with its own
// symbol put in, after the look-up the parser would have made
// (SYMreference), without being parsed. They are forgotten with the parses
// seen before.
constexpr size_t kFramePacked = 64;
struct FrameParse {
  uint64_t hash = 0;
  uint32_t generation = 0;
  uint16_t mnemonic = 0;
  uint16_t id = 0;
  uint8_t prefix = 0;  // bytes before the name
  uint8_t suffix = 0;  // bytes after it
  uint8_t kind = 0;    // the symbol's kind
  uint8_t node_kind = 0;  // the statement's kind before the parse
  uint8_t operand_bits = 0;
  uint8_t size = 0;
  uint8_t operand_flags = 0;
  uint8_t deferred = 0;
  uint8_t held = 0;
  uint8_t room = 0;     // held apart: the room left behind the bytes
  uint8_t length = 0;   // packed bytes
  uint8_t pointer = 0;  // offset of the symbol's pointer in them
  const AsmSection* section = nullptr;
  char text[kSeenText] = {};  // the prefix, then the suffix
  uint8_t packed[kFramePacked] = {};
};
constexpr size_t kFrameSets = 64;
struct FrameSet {
  FrameParse way[2];
  uint32_t newer = 0;
};
FrameSet g_frames[kFrameSets];

// The frame of the text the parse after MCstore_seen reads, to be kept at
// MCend_parse.
struct FramePending {
  bool active = false;
  uint64_t hash = 0;
  uint16_t mnemonic = 0;
  uint8_t prefix = 0, suffix = 0, kind = 0, node_kind = 0;
  const AsmSection* section = nullptr;
  const char* name = nullptr;
  uint32_t name_length = 0;
  char text[kSeenText] = {};
};
FramePending g_frame_pending;

// The first name of a text of plain bytes alone (a run of name characters
// that does not start with a digit) and where its last byte other than a
// blank ends; false when the text has a byte of another kind or no name.
bool frame_name(const char* text, size_t n, size_t& at, size_t& length, size_t& last) {
  bool found = false;
  last = 0;
  for (size_t i = 0; i < n;) {
    const auto c = static_cast<uint8_t>(text[i]);
    if (!kTokPlainBytes[c]) return false;
    if (c != ' ' && c != '\t') last = i + 1;
    if (found || !kNameChars[c]) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < n && kNameChars[static_cast<uint8_t>(text[j])]) ++j;
    last = j;
    if (c < '0' || c > '9') {
      found = true;
      at = i;
      length = j - i;
    }
    i = j;
  }
  return found && length < 64;
}

uint64_t frame_hash(uint16_t mnemonic, const char* text, size_t prefix, size_t suffix, uint8_t kind) {
  uint64_t h = (mnemonic * 0x9E3779B97F4A7C15ull) ^ (prefix << 8) ^ (suffix << 16) ^ (uint64_t{kind} << 24);
  for (size_t i = 0; i < prefix + suffix; ++i) h = (h ^ static_cast<uint8_t>(text[i])) * 0x100000001B3ull;
  return h * 0xFF51AFD7ED558CCDull;
}

// The symbol kinds whose names the parser takes as a symbol item alone.
bool frame_kind(uint32_t kind) { return kind == kSymUndefined || kind == kSymLabel || kind == kSymAbsLabel; }

// A text of a frame seen before: its record, true when it was taken.
bool store_frame(uint16_t mnemonic, const char* text, size_t n) {
  g_frame_pending.active = false;
  size_t at = 0, length = 0, last = 0;
  if (!frame_name(text, n, at, length, last)) return false;
  const char* name = text + at;
  StmtNode* node = STMcurrent();
  if (node->deferred || node->operand_flags) return false;
  // The reader takes the name for a name (not a register, operator word or
  // the location), and the parser looks its symbol up by the name itself.
  if (const AsmSymbol* word = SYMfind_upper(name, length);
      word && (word->kind == kSymRegister || word->kind == kSymLocation ||
               (word->kind >= kSymOperatorFirst && word->kind <= kSymOperatorLast)))
    return false;
  char buffer[64];
  std::memcpy(buffer, name, length);
  buffer[length] = '\0';
  const AsmSymbol* known = SYMfind_name(buffer);
  const uint32_t kind = known ? known->kind : kSymUndefined;
  if (!frame_kind(kind) || (known && (known->flags & kSymFlagImport))) return false;
  FramePending& f = g_frame_pending;
  f.prefix = static_cast<uint8_t>(at);
  f.suffix = static_cast<uint8_t>(n - at - length);
  std::memcpy(f.text, text, at);
  std::memcpy(f.text + at, name + length, f.suffix);
  f.kind = static_cast<uint8_t>(kind);
  f.node_kind = node->kind;
  f.mnemonic = mnemonic;
  f.section = SECcurrent();
  f.hash = frame_hash(mnemonic, f.text, f.prefix, f.suffix, f.kind);
  f.name = name;
  f.name_length = static_cast<uint32_t>(length);
  FrameSet& set = g_frames[f.hash >> 58];
  for (const FrameParse& e : set.way) {
    if (e.hash != f.hash || e.generation != g_seen_generation || e.mnemonic != mnemonic || e.prefix != f.prefix ||
        e.suffix != f.suffix || e.kind != f.kind || e.node_kind != f.node_kind || e.section != f.section ||
        std::memcmp(e.text, f.text, f.prefix + f.suffix) != 0)
      continue;
    AsmSymbol* sym = nullptr;
    SYMreference(buffer, &sym);
    uint8_t bytes[kFramePacked];
    std::memcpy(bytes, e.packed, e.length);
    std::memcpy(bytes + e.pointer, &sym, sizeof sym);
    InstrRecord r;
    r.id = e.id;
    r.operand_bits = e.operand_bits;
    r.size = e.size;
    if (e.held == kHeldPackedInPlace) {
      std::memset(in_place(r), 0, kPackInPlace);
      std::memcpy(in_place(r), bytes, e.length);
      r.held = kHeldPackedInPlace;
    } else {
      r.slot = hold_apart(bytes, e.length, e.room);
      r.held = kHeldPackedApart;
    }
    STMinstruction(r);
    node = STMcurrent();
    node->operand_flags = e.operand_flags;
    node->deferred = e.deferred;
    if (!TOKskip_plain_rest(last)) TOKskip_line();
    return true;
  }
  f.active = true;
  return false;
}

// After a clean parse of a pending frame: keeps it when the parse took its
// name, and that alone, as a symbol of the kind looked up.
void keep_frame(const StmtNode* n, const InstrRecord* r) {
  FramePending& f = g_frame_pending;
  if (!f.active) return;
  f.active = false;
  const ExprNames& names = EXPRnames();
  if (names.count != 1 || !names.sym || names.sym->kind != f.kind || names.sym->name.length != f.name_length ||
      std::memcmp(names.sym->name.data, f.name, f.name_length) != 0)
    return;
  if (!r || r->code_length) return;
  // Held apart, the bytes of a node with a symbol have room behind them
  // (MCpack_record).
  const uint8_t* bytes = nullptr;
  size_t length = 0;
  if (r->held == kHeldPackedInPlace) {
    bytes = in_place(const_cast<InstrRecord&>(*r));
    length = kPackInPlace;
  } else if (r->held == kHeldPackedApart) {
    const auto* at = static_cast<const uint8_t*>(r->slot);
    bytes = at + kApartHead;
    length = at[0];
  }
  const uint8_t room = r->held == kHeldPackedApart ? kResultRoom : 0;
  if (!bytes || length > kFramePacked || length < sizeof(void*)) return;
  // The symbol's pointer, once in the bytes.
  size_t pointer = 0;
  uint32_t found = 0;
  for (size_t i = 0; i + sizeof(void*) <= length; ++i) {
    if (std::memcmp(bytes + i, &names.sym, sizeof(void*)) == 0) {
      pointer = i;
      ++found;
    }
  }
  if (found != 1) return;
  FrameSet& set = g_frames[f.hash >> 58];
  const uint32_t w = set.way[0].generation != g_seen_generation   ? 0
                     : set.way[1].generation != g_seen_generation ? 1
                                                                  : set.newer ^ 1u;
  set.newer = w;
  FrameParse& e = set.way[w];
  e.hash = f.hash;
  e.generation = g_seen_generation;
  e.mnemonic = f.mnemonic;
  e.id = r->id;
  e.prefix = f.prefix;
  e.suffix = f.suffix;
  e.kind = f.kind;
  e.node_kind = f.node_kind;
  e.operand_bits = r->operand_bits;
  e.size = r->size;
  e.operand_flags = n->operand_flags;
  e.deferred = n->deferred;
  e.held = r->held;
  e.room = room;
  e.length = static_cast<uint8_t>(length);
  e.pointer = static_cast<uint8_t>(pointer);
  e.section = f.section;
  std::memcpy(e.text, f.text, f.prefix + f.suffix);
  std::memcpy(e.packed, bytes, length);
}

}  // namespace

bool MCstore_seen(uint16_t mnemonic) {
  g_seen_pending = nullptr;
  g_packed_plain = false;
  g_frame_pending.active = false;
  // Several statements a line: the text runs on past the statement.
  if (TOKline_count() != 1 || AMopt_value(kOptMultiOp) != 0) return false;
  const char* text = TOKline() + TOKcolumn();
  const size_t n = strnlen(text, kSeenText + 1);
  if (n > kSeenText) return false;
  // The text hashed a word at a time (the set from the top bits).
  uint64_t h = (mnemonic * 0x9E3779B97F4A7C15ull) ^ n;
  size_t i = 0;
  for (uint64_t w; i + 8 <= n; i += 8) {
    std::memcpy(&w, text + i, 8);
    h = (h ^ w) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  }
  if (i < n) {
    uint64_t w = 0;
    std::memcpy(&w, text + i, n - i);
    h = (h ^ w) * 0x9E3779B97F4A7C15ull;
  }
  h *= 0xFF51AFD7ED558CCDull;
  const AsmSection* section = SECcurrent();
  SeenSet& set = g_seen[h >> 54];
  for (SeenParse& e : set.way) {
    if (e.hash != h || e.generation != g_seen_generation || e.mnemonic != mnemonic || e.length != n ||
        e.section != section || std::memcmp(e.text, text, n) != 0)
      continue;
    InstrRecord r;
    r.id = e.id;
    r.operand_bits = e.operand_bits;
    r.size = e.size;
    if (e.apart) {
      r.slot = hold_apart(e.packed, e.apart);
      r.held = kHeldPackedApart;
    } else {
      std::memcpy(in_place(r), e.packed, kPackInPlace);
      r.held = kHeldPackedInPlace;
    }
    STMinstruction(r);
    STMcurrent()->operand_flags = e.operand_flags;
    if (e.plain_last == kNotPlain || !TOKskip_plain_rest(e.plain_last)) TOKskip_line();
    return true;
  }
  EXPRclear_names();
  if (store_frame(mnemonic, text, n)) return true;
  // A way of an earlier generation first, else the older one.
  const uint32_t w = set.way[0].generation != g_seen_generation   ? 0
                     : set.way[1].generation != g_seen_generation ? 1
                                                                  : set.newer ^ 1u;
  set.newer = w;
  SeenParse& e = set.way[w];
  e.hash = h;
  // The entry is taken for this text; it stands once the parse is clean.
  e.generation = 0;
  e.mnemonic = mnemonic;
  e.length = static_cast<uint8_t>(n);
  e.section = section;
  std::memcpy(e.text, text, n);
  // Whether a hit may skip the text without scanning it, and where it ends.
  e.plain_last = 0;
  for (size_t k = 0; k < n; ++k) {
    const auto c = static_cast<uint8_t>(text[k]);
    if (!kTokPlainBytes[c]) {
      e.plain_last = kNotPlain;
      break;
    }
    if (c != ' ' && c != '\t') e.plain_last = static_cast<uint8_t>(k + 1);
  }
  g_seen_pending = &e;
  return false;
}

void MCend_parse(bool clean) {
  SeenParse* e = g_seen_pending;
  g_seen_pending = nullptr;
  if (!clean) {
    g_frame_pending.active = false;
    return;
  }
  const StmtNode* n = STMcurrent();
  const InstrRecord* r = record_of(n);
  if (g_frame_pending.active) keep_frame(n, r);
  if (!e || !g_packed_plain) return;
  if (!r || r->code_length || n->deferred) return;
  if (r->held == kHeldPackedInPlace) {
    e->apart = 0;
    std::memcpy(e->packed, in_place(const_cast<InstrRecord&>(*r)), kPackInPlace);
  } else if (const auto* at = static_cast<const uint8_t*>(r->slot);
             r->held == kHeldPackedApart && at[0] <= kSeenPacked) {
    e->apart = at[0];
    std::memcpy(e->packed, at + kApartHead, at[0]);
  } else {
    return;
  }
  e->generation = g_seen_generation;
  e->id = r->id;
  e->operand_bits = r->operand_bits;
  e->size = r->size;
  e->operand_flags = n->operand_flags;
}

void MCforget_parses() {
  ++g_seen_generation;
  g_seen_pending = nullptr;
  g_frame_pending.active = false;
}

namespace {

// Whether an operand's expression keeps its meaning from the back end to
// the final walk: labels of the source (no import, no undefined name),
// constants and the location, added and subtracted, evaluated without an
// error or a warning.
bool settled_items(const ExprItem* items) {
  const uint32_t n = AMexp_length(items);
  for (uint32_t i = 0; i < n; ++i) {
    const ExprItem& it = items[i];
    switch (it.kind) {
      case kItemConst:
      case kItemLocation:
        break;
      case kItemSymbol:
        if (!it.sym || (it.sym->kind != kSymLabel && it.sym->kind != kSymAbsLabel) ||
            (it.sym->flags & kSymFlagImport))
          return false;
        break;
      case kItemOperator:
        if (it.w[0] != kOpAdd && it.w[0] != kOpSub) return false;
        break;
      default:
        return false;
    }
  }
  return true;
}

bool settled_expr(const ExprRecord* e) {
  if (!e) return true;
  if ((e->flags & (kExprUndefined | kExprError)) || e->warned || !e->items) return false;
  if (!settled_items(e->items)) return false;
  return !e->work || e->work == e->items || settled_items(e->work);
}

// A statement's size after its encoding in the back end stays: an encoder
// of a single size, that kept the row it was given (the row of LDI chooses
// one by the value) and asked the host for no size, expansion or padding,
// on operands of registers and settled expressions.
bool size_settled(const InstructionNode& node, uint16_t mnemonic) {
  if (g_host.size_open || node.mnemonic != mnemonic) return false;
  const MnemonicRow* row = ISArow(node.mnemonic);
  if (!row || (row->encoder != Enc::branch9 && row->encoder != Enc::ldi32 && row->encoder != Enc::ldi20 &&
               row->encoder != Enc::call))
    return false;
  for (const OperandDescriptor* d : node.operands) {
    if (!d) continue;
    if (d->terms || !settled_expr(d->expr)) return false;
  }
  return true;
}

}  // namespace

int MCencode_current() {
  StmtNode* n = STMcurrent();
  if (g_run.phase == kPhaseBE && !n->deferred) {
    InstrRecord* r = record_of(n);
    int rc = 0;
    if (r && (r->held == kHeldPackedApart || r->held == kHeldPackedInPlace) && encode_scratch(n, r, rc)) return rc;
  }
  // The back end encodes a packed node from a copy and keeps the packed
  // bytes as the front end made them while the statement's size is
  // settled: the final walk encodes it from them again (the encoders build
  // what the back end's encoding added, and evaluate anew), so that the
  // node is not packed once more.
  InstrRecord* packed = g_run.phase == kPhaseBE ? record_of(n) : nullptr;
  if (packed && packed->held != kHeldPackedApart && packed->held != kHeldPackedInPlace) packed = nullptr;
  uint8_t kept[kPackInPlace] = {};
  void* kept_slot = nullptr;
  const uint8_t kept_held = packed ? packed->held : kHeldFields;
  InstructionNode* node = nullptr;
  if (packed) {
    node = unpack(packed_bytes(*packed));
    if (kept_held == kHeldPackedInPlace) {
      std::memcpy(kept, in_place(*packed), kPackInPlace);
      std::memset(in_place(*packed), 0, kPackInPlace);
    } else {
      kept_slot = packed->slot;
    }
    packed->slot = node;
    packed->held = kHeldNode;
  } else {
    node = MCnode_of(n);
  }
  if (!node) return 0;
  // A statement replaced by its expansion (size 0) keeps the statements
  // inserted behind it; encoding it again would insert them twice.
  if (g_run.phase > kPhaseBE && n->payload.instr->size == 0) return 0;
  InstrRecord* r = n->payload.instr;
  // The slot takes the fields while the node is encoded; a statement that
  // waits for values gets none, and the node goes back. Fields come only
  // with the final encoding, after which the node is not needed.
  r->slot = nullptr;
  r->held = kHeldFields;
  McHost* before = BMGhost();
  g_host.at = n;
  g_host.last = nullptr;
  g_host.size_open = false;
  BMGset_host(&g_host);
  const uint16_t mnemonic = node->mnemonic;
  const int rc = BMGmain(*node);
  r->id = static_cast<uint16_t>(node->mnemonic + 1);
  BMGset_host(before);
  g_host.at = nullptr;
  const bool settled = g_run.phase == kPhaseBE && rc == 0 && n->deferred && r->size > 0 && size_settled(*node, mnemonic);
  if (settled) n->deferred = kDeferredSized;
  if (packed) {
    if (settled && !r->slot && !r->code_length) {
      ISAfree_node(node);
      if (kept_held == kHeldPackedInPlace) std::memcpy(in_place(*r), kept, kPackInPlace);
      else r->slot = kept_slot;
      r->held = kept_held;
      return rc;
    }
    if (kept_slot) keep_spare(static_cast<uint8_t*>(kept_slot));
  }
  if (r->slot) {
    ISAfree_node(node);
  } else {
    r->slot = node;
    r->held = kHeldNode;
  }
  return rc;
}

}  // namespace kzasm
