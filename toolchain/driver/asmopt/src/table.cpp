// The instruction table as data, row access, the cycle counts the scheduler
// and the cycle comments use, and the name hash in which mnemonics and
// labels are looked up.
//
// The instruction rows sit in the 641 buckets of the name hash. Symbols are
// held in entries of the same form, but in an index that grows with their
// number: a large unit has 10^5 labels, which would make chains of
// hundreds in 641 buckets. A lookup of a name tries the rows first, so a
// label named like an upper-case mnemonic never hides the mnemonic; of
// several symbols of one name the newest is found.
#include <cstring>
#include <vector>

#include "kzasmopt/asmopt.h"

namespace kzasmopt {

const q_insn_entry q_instruction_table[Q_END + 1] = {
    {"", Q_NONE, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
#define Q_ROW(e, name, cp, inv, kind, pair, a1, a2, size, width, cycles, penalty, cls) \
  {name, e, cp, inv, kind, pair, a1, a2, size, width, cycles, penalty, cls},
#include "kzasmopt/insn_table.def"
#undef Q_ROW
    {nullptr, Q_END, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

namespace {

q_hash_entry* g_buckets[Q_HASH_BUCKETS];
uint32_t g_load_cycles = 1;

// The symbol index: open addressing over a power-of-two table of chains,
// one chain per name (newest first), at most half full. Each slot keeps its
// name's hash beside it, so that a probe reads a name only when the hashes
// agree.
struct SymbolIndex {
  std::vector<q_hash_entry*> slots;
  std::vector<uint32_t> hashes;
  size_t used = 0;
} g_symbols;

uint64_t name_hash(const char* name) {
  uint64_t h = 14695981039346656037ull;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) h = (h ^ *p) * 1099511628211ull;
  return h;
}

const char* symbol_name(const q_hash_entry* e) { return static_cast<const q_symbol*>(e->record)->name; }

// The slot of the name's chain, or the empty slot where it would go.
q_hash_entry** symbol_slot(const char* name) {
  const size_t mask = g_symbols.slots.size() - 1;
  const uint64_t h = name_hash(name);
  const uint32_t tag = static_cast<uint32_t>(h >> 32);
  for (size_t i = h & mask;; i = (i + 1) & mask) {
    q_hash_entry*& e = g_symbols.slots[i];
    if (!e) {
      g_symbols.hashes[i] = tag;  // the slot's name once it is filled
      return &e;
    }
    if (g_symbols.hashes[i] == tag && std::strcmp(symbol_name(e), name) == 0) return &e;
  }
}

void grow_symbols() {
  std::vector<q_hash_entry*> old;
  old.swap(g_symbols.slots);
  g_symbols.slots.assign(old.empty() ? 1024 : old.size() * 2, nullptr);
  g_symbols.hashes.assign(g_symbols.slots.size(), 0);
  for (q_hash_entry* e : old)
    if (e) *symbol_slot(symbol_name(e)) = e;
}

q_hash_entry* new_entry(void* record, int kind) {
  q_hash_entry* e = n_new<q_hash_entry>();
  e->record = record;
  e->kind = kind;
  return e;
}

const char* entry_name(const q_hash_entry* e) { return static_cast<const q_insn_entry*>(e->record)->name; }

}  // namespace

uint32_t q_hash(const char* name) {
  uint32_t sum = 0;
  static constexpr int kShift[4] = {0, 8, 16, 24};
  for (size_t i = 0; name[i]; ++i)
    sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(name[i]))) << kShift[i & 3];
  return sum % Q_HASH_BUCKETS;
}

void q_clear_hash() {
  std::memset(g_buckets, 0, sizeof g_buckets);
  g_symbols = SymbolIndex{};
}

void q_hash_instructions() {
  for (uint16_t id = 1; q_instruction_table[id].name; ++id) {
    const q_insn_entry& row = q_instruction_table[id];
    q_hash_entry*& head = g_buckets[q_hash(row.name)];
    q_hash_entry* e = new_entry(const_cast<q_insn_entry*>(&row), 1);
    e->next = head;
    head = e;
  }
}

void q_enter_symbol(q_symbol* symbol) {
  if ((g_symbols.used + 1) * 2 > g_symbols.slots.size()) grow_symbols();
  q_hash_entry** at = symbol_slot(symbol->name);
  if (!*at) ++g_symbols.used;
  q_hash_entry* e = new_entry(symbol, 2);
  e->next = *at;
  *at = e;
}

q_hash_entry* q_lookup(const char* name) {
  for (q_hash_entry* e = g_buckets[q_hash(name)]; e; e = e->next)
    if (std::strcmp(entry_name(e), name) == 0) return e;
  return g_symbols.slots.empty() ? nullptr : *symbol_slot(name);
}

const q_insn_entry* q_lookup_instruction(const char* name) {
  for (q_hash_entry* e = g_buckets[q_hash(name)]; e; e = e->next) {
    const q_insn_entry* row = static_cast<const q_insn_entry*>(e->record);
    if (row->name[0] == name[0] && std::strcmp(row->name, name) == 0) return row;
  }
  return nullptr;
}

q_symbol* q_lookup_symbol(const char* name) {
  if (g_symbols.slots.empty()) return nullptr;
  q_hash_entry* e = *symbol_slot(name);
  return e ? static_cast<q_symbol*>(e->record) : nullptr;
}

void q_set_load_cycles(uint32_t n) { g_load_cycles = n; }

const q_insn_entry& q_row(uint16_t id) { return q_instruction_table[id <= Q_END ? id : 0]; }

uint32_t q_cycles(uint16_t id) {
  if (id == Q_LD || id == Q_LDUB || id == Q_LDUH) return g_load_cycles;
  return q_row(id).cycles;
}

uint32_t q_latency(const q_dag_node* node) {
  switch (node->id) {
    case Q_AND:
    case Q_EOR:
    case Q_OR:
      if (node->dest && node->dest->kind == Q_OP_GREG) return 1;
      break;
    case Q_LDI: {
      const q_operand* s = node->src1;
      if (s && s->kind >= Q_OP_NEG && s->kind <= Q_OP_OCT) {
        const int64_t v = s->kind == Q_OP_NEG ? s->v.num : static_cast<int64_t>(static_cast<uint32_t>(s->v.num));
        if (v >= -128 && v <= 255) return 1;
        if (v >= -524288 && v <= 1048575) return 2;
      }
      break;
    }
    default:
      break;
  }
  return q_cycles(node->id);
}

}  // namespace kzasmopt
