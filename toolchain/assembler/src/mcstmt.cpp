// Machine code on the statement list: parsed instruction nodes stored in
// the statements' instruction records, and the McHost through which
// BMGmain puts code, sizes and relocatable fields into the record of the
// statement being walked and inserts the statements of an expansion.
#include <cstring>

#include "kzasm/encode.h"
#include "kzasm/mcgen.h"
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

}  // namespace

void MCstore_instruction(InstructionNode* node) { STMinstruction(record_for(node)); }

void MCstore_failure() { STMplaceholder(true); }

InstructionNode* MCnode_of(const StmtNode* n) {
  if (!n || n->kind != kNodeInstruction || !n->payload.instr || n->payload.instr == &STMnop_record())
    return nullptr;
  return static_cast<InstructionNode*>(n->payload.instr->operands[0]);
}

McHost* MCstatement_host() { return &g_host; }

void MCdrop_node(StmtNode* n) {
  if (InstructionNode* node = MCnode_of(n)) {
    ISAfree_node(node);
    n->payload.instr->operands[0] = nullptr;
  }
}

bool MCmnemonic_of(const StmtNode* n, uint16_t& mnemonic) {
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
