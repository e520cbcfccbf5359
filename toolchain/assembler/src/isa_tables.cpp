// The instruction-set tables: registers, the mnemonic rows of isa.def,
// suffixes, addressing modes, the (kind, mode) pairs with the kind
// descriptors built from them, the memory-term lists; and the allocation,
// copy and release of parsed instruction nodes.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "kzasm/expr.h"
#include "kzasm/isa.h"
#include "kzasm/messages.h"
#include "kzasm/runtime.h"

namespace kzasm {

namespace {
constexpr uint32_t F = kAvailFpuRegister;
}  // namespace

const RegisterRow kRegisters[kRegisterCount] = {
    {"R0", 0, 1, 0},     {"R1", 0, 1, 1},     {"R2", 0, 1, 2},     {"R3", 0, 1, 3},
    {"R4", 0, 1, 4},     {"R5", 0, 1, 5},     {"R6", 0, 1, 6},     {"R7", 0, 1, 7},
    {"R8", 0, 1, 8},     {"R9", 0, 1, 9},     {"R10", 0, 1, 10},   {"R11", 0, 1, 11},
    {"R12", 0, 1, 12},   {"R13", 0, 1, 13},   {"R14", 0, 1, 14},   {"R15", 0, 1, 15},
    {"AC", 0, 1, 13},    {"FP", 0, 1, 14},    {"SP", 0, 1, 15},
    {"TBR", 0, 2, 0},    {"RP", 0, 2, 1},     {"SSP", 0, 2, 2},    {"USP", 0, 2, 3},
    {"MDH", 0, 2, 4},    {"MDL", 0, 2, 5},    {"PS", 0, 2, 255},
    {"CR0", 0, 3, 0},    {"CR1", 0, 3, 1},    {"CR2", 0, 3, 2},    {"CR3", 0, 3, 3},
    {"CR4", 0, 3, 4},    {"CR5", 0, 3, 5},    {"CR6", 0, 3, 6},    {"CR7", 0, 3, 7},
    {"CR8", 0, 3, 8},    {"CR9", 0, 3, 9},    {"CR10", 0, 3, 10},  {"CR11", 0, 3, 11},
    {"CR12", 0, 3, 12},  {"CR13", 0, 3, 13},  {"CR14", 0, 3, 14},  {"CR15", 0, 3, 15},
    {"FR0", F, 3, 0},    {"FR1", F, 3, 1},    {"FR2", F, 3, 2},    {"FR3", F, 3, 3},
    {"FR4", F, 3, 4},    {"FR5", F, 3, 5},    {"FR6", F, 3, 6},    {"FR7", F, 3, 7},
    {"FR8", F, 3, 8},    {"FR9", F, 3, 9},    {"FR10", F, 3, 10},  {"FR11", F, 3, 11},
    {"FR12", F, 3, 12},  {"FR13", F, 3, 13},  {"FR14", F, 3, 14},  {"PR", F, 3, 15},
    {"FMS", F, 4, 0},    {"PR_PTR", F, 4, 1},
};

const MnemonicRow kMnemonicRows[kMnemonicCount] = {
#define KZ_ROW(name, sc, av, lc, n, k1, k2, k3, k4, enc, o0, o1, o2, o3) \
  {name, sc, av, lc, n, {k1, k2, k3, k4}, Enc::enc, {o0, o1, o2, o3}},
#include "isa.def"
#undef KZ_ROW
};

namespace {

const MnemonicRow* const kRows = kMnemonicRows;

constexpr SuffixRow kSizeSuffixes[] = {{"8", 1, 1}, {"20", 2, 2}, {"32", 2, 3}};
constexpr SuffixRow kDelaySuffixes[] = {{"D", 1, 1}};

constexpr AddressingMode kModes[kModeCount] = {
    {1, 1, 0, 1, 0, 0},   {2, 1, 0, 2, 0, 0},   {3, 1, 0, 3, 0, 0},   {4, 1, 0, 4, 0, 0},
    {5, 2, 0, 1, 0, 0},   {6, 2, 0, 1, 0, 0},   {7, 2, 0, 1, 0, 0},   {8, 4, 1, 5, 0, 0},
    {9, 4, 1, 10, 0, 0},  {10, 4, 1, 5, 0, 0},  {11, 4, 2, 4, 0, 0},  {12, 4, 2, 5, 0, 0},
    {13, 4, 2, 8, 0, 0},  {14, 4, 2, 10, 0, 0}, {15, 4, 2, 8, 0, 0},  {16, 4, 2, 20, 0, 0},
    {17, 4, 2, 32, 0, 0}, {18, 4, 2, 32, 0, 0}, {19, 3, 1, 9, 4, 0},  {20, 3, 1, 12, 4, 0},
    {21, 3, 1, 20, 4, 0}, {22, 3, 1, 32, 4, 0}, {23, 7, 0, 1, 0, 0},  {24, 6, 0, 1, 0, 0},
    {25, 8, 1, 0, 0, 1},  {26, 8, 1, 0, 0, 2},  {27, 8, 1, 0, 0, 3},  {28, 8, 1, 0, 0, 4},
    {29, 8, 0, 0, 0, 5},  {30, 8, 0, 0, 0, 6},  {31, 8, 0, 0, 0, 7},  {32, 8, 0, 0, 0, 8},
};

struct KindMode {
  uint8_t kind;
  uint8_t mode;
};
constexpr KindMode kKindModes[] = {
    {1, 1},   {2, 2},   {3, 3},   {4, 4},   {5, 5},   {6, 6},   {7, 7},   {8, 8},
    {9, 9},   {10, 10}, {11, 11}, {12, 12}, {13, 13}, {14, 14}, {15, 15}, {16, 16},
    {17, 17}, {18, 18}, {19, 19}, {20, 20}, {21, 21}, {22, 22}, {23, 23}, {24, 24},
    {25, 25}, {26, 26}, {27, 27}, {28, 28}, {29, 29}, {30, 30}, {31, 31}, {32, 32},
    {33, 1},  {33, 8},  {34, 1},  {34, 12}, {35, 1},  {35, 25}, {36, 1},  {36, 2},
    {37, 28}, {37, 24}, {38, 28}, {38, 23}, {39, 1},  {39, 2},  {40, 1},  {40, 2},
    {41, 20}, {41, 25}, {42, 1},  {42, 29}, {43, 1},  {43, 30}, {44, 1},  {44, 24},
    {44, 31}, {45, 1},  {45, 23}, {45, 31},
};

constexpr uint8_t R = kTermRegister, RE = kTermRegister | kTermExpression;
constexpr MemoryTermEntry kList1[] = {{0, R, 1, 0}, {0, 0, 0, 0}};
constexpr MemoryTermEntry kList2[] = {{0, RE, 1, 8}, {1, RE, 1, 8}, {0, 0, 0, 0}};
constexpr MemoryTermEntry kList3[] = {{0, RE, 1, 9}, {1, RE, 1, 9}, {0, 0, 0, 0}};
constexpr MemoryTermEntry kList4[] = {{0, RE, 1, 10}, {1, RE, 1, 10}, {0, 0, 0, 0}};
constexpr MemoryTermEntry kList5[] = {{0, RE, 1, 8}, {0, 0, 0, 0}};
constexpr MemoryTermEntry kList6[] = {{0, RE, 1, 9}, {0, 0, 0, 0}};
constexpr MemoryTermEntry kList7[] = {{0, RE, 1, 10}, {0, 0, 0, 0}};
constexpr const MemoryTermEntry* kTermLists[] = {nullptr, kList1, kList2, kList3, kList4,
                                                 kList5,  kList6, kList7, kList1};

KindDescriptor g_kinds[kKindCount + 1];
bool g_kinds_ready = false;

}  // namespace

uint16_t ISAfind(const char* name) {
  for (uint16_t i = 0; i < kMnemonicCount; ++i) {
    const char* a = kRows[i].name;
    const char* b = name;
    while (*a && *b && *a == std::toupper(static_cast<unsigned char>(*b))) ++a, ++b;
    if (!*a && !*b) return static_cast<uint16_t>(i + 1);
  }
  return 0;
}

const SuffixRow* ISAsuffixes(uint32_t suffix_class, uint32_t& count) {
  if (suffix_class == 1) {
    count = 3;
    return kSizeSuffixes;
  }
  if (suffix_class == 2) {
    count = 1;
    return kDelaySuffixes;
  }
  count = 0;
  return nullptr;
}

const AddressingMode* ISAmode(uint32_t id) {
  return id >= 1 && id <= kModeCount ? &kModes[id - 1] : nullptr;
}

const MemoryTermEntry* ISAterm_list(uint32_t list) { return list >= 1 && list <= 8 ? kTermLists[list] : nullptr; }

const KindDescriptor* ISAkind(uint32_t kind) {
  return g_kinds_ready && kind >= 1 && kind <= kKindCount ? &g_kinds[kind] : nullptr;
}

void FOPsetup_operand() {
  uint32_t kinds = 0;
  for (const KindMode& p : kKindModes) kinds = p.kind > kinds ? p.kind : kinds;
  if (kinds == 0) {
    std::fputs("*** アドレッシングモードが定義されていない !\n", g_run.out);
    ERfatal(902, "FOPsetup_operand");
  }
  for (KindDescriptor& d : g_kinds) d = KindDescriptor{};
  uint32_t expected = 1;
  uint32_t used = 0;
  for (const KindMode& p : kKindModes) {
    if (p.kind != expected) {
      if (p.kind != expected + 1 || used == 0) {
        std::fputs("*** アドレッシングモードの定義がおかしい !\n", g_run.out);
        ERfatal(902, "FOPsetup_operand");
      }
      expected = p.kind;
      used = 0;
    }
    KindDescriptor& d = g_kinds[p.kind];
    const AddressingMode* m = ISAmode(p.mode);
    if (used < 3 && m) {
      d.modes[used++] = m;
      d.accepts[m->category] = 1;
    }
  }
  g_kinds_ready = true;
}

// ---- Nodes ----

namespace {

// Nodes and operand descriptors are made and dropped once or more per
// statement; they come from chunks of slots with a free list, which spares
// the general heap millions of small requests on a large source. Chunks
// live until the end of the run.
template <typename T>
class SlotStore {
 public:
  T* take() {
    Slot* s = free_;
    if (s) {
      free_ = s->next;
    } else {
      if (left_ == 0) {
        chunk_ = static_cast<Slot*>(MEMbulk_alloc(sizeof(Slot) * kChunk));
        left_ = kChunk;
      }
      s = &chunk_[kChunk - left_--];
    }
    return new (s->bytes) T{};
  }
  void give(T* p) {
    p->~T();
    Slot* s = reinterpret_cast<Slot*>(p);
    s->next = free_;
    free_ = s;
  }

 private:
  union Slot {
    Slot* next;
    alignas(T) unsigned char bytes[sizeof(T)];
  };
  static constexpr size_t kChunk = 4096;
  Slot* chunk_ = nullptr;
  Slot* free_ = nullptr;
  size_t left_ = 0;
};

SlotStore<InstructionNode>& node_store() {
  static SlotStore<InstructionNode> store;
  return store;
}
SlotStore<OperandDescriptor>& operand_store() {
  static SlotStore<OperandDescriptor> store;
  return store;
}

}  // namespace

void* OperandTerm::operator new(size_t size) { return MEMsmall_alloc(size); }
void OperandTerm::operator delete(void* p, size_t size) { MEMsmall_free(p, size); }

InstructionNode* ISAnew_node(uint16_t mnemonic) {
  InstructionNode* n = node_store().take();
  n->mnemonic = mnemonic;
  return n;
}

OperandDescriptor* ISAnew_operand() { return operand_store().take(); }

namespace {
void free_terms(OperandTerm* t) {
  while (t) {
    OperandTerm* next = t->next;
    if (t->expr) EXPRfree(t->expr);
    delete t;
    t = next;
  }
}
OperandTerm* copy_terms(const OperandTerm* t) {
  OperandTerm* head = nullptr;
  OperandTerm** tail = &head;
  for (; t; t = t->next) {
    auto* c = new OperandTerm(*t);
    c->next = nullptr;
    c->expr = t->expr ? ISAcopy_expr(t->expr) : nullptr;
    *tail = c;
    tail = &c->next;
  }
  return head;
}
}  // namespace

namespace {
inline void free_operand(OperandDescriptor* d) {
  if (d->expr) EXPRfree(d->expr);
  if (d->terms) free_terms(d->terms);
  operand_store().give(d);
}
}  // namespace

void ISAfree_operand(OperandDescriptor* d) {
  if (d) free_operand(d);
}

void ISAfree_node(InstructionNode* node) {
  if (!node) return;
  // Most nodes use fewer than all their operand slots.
  for (OperandDescriptor* d : node->operands)
    if (d) free_operand(d);
  node_store().give(node);
}

ExprRecord* ISAcopy_expr(const ExprRecord* e) {
  auto* c = new ExprRecord{};
  c->symbolic = e->symbolic;
  c->symbolic_count = e->symbolic_count;
  c->flags = static_cast<uint8_t>(e->flags & ~(kExprError | kExprUndefined));
  c->state = e->symbolic_count ? 1 : 0;
  uint32_t n = 0;
  c->items = AMexp_copyitems(e->items, &n);
  c->slot_count = static_cast<uint8_t>(n);
  return c;
}

InstructionNode* ISAcopy_node(const InstructionNode& node) {
  InstructionNode* c = ISAnew_node(node.mnemonic);
  c->flags = static_cast<uint8_t>(node.flags & 0x3F);
  for (int i = 0; i < 4; ++i) c->suffixes[i] = node.suffixes[i];
  for (int i = 0; i < 4; ++i) {
    const OperandDescriptor* d = node.operands[i];
    if (!d) continue;
    OperandDescriptor* o = ISAnew_operand();
    *o = *d;
    o->expr = d->expr ? ISAcopy_expr(d->expr) : nullptr;
    o->terms = copy_terms(d->terms);
    c->operands[i] = o;
  }
  return c;
}

}  // namespace kzasm
