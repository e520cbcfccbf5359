// A fixture for the instruction-set tests: registers and kinds set up, an
// absolute code section at 0x1000, the code-generation phase, and a host
// that records the code words, messages and inserted statements, encoding
// inserted statements in order the way the statement pass would.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "kzasm/cpu_module.h"
#include "kzasm/encode.h"
#include "kzasm/expr.h"
#include "kzasm/isa.h"
#include "kzasm/mcgen.h"
#include "kzasm/runtime.h"
#include "kzasm/sections.h"
#include "kzasm/stmt.h"
#include "kzasm/symtab.h"
#include "kzasm/token.h"
#include "test_support.h"

namespace kzasm_test {

class IsaFixture : public AsmTest, public kzasm::McHost {
 protected:
  void SetUp() override {
    AsmTest::SetUp();
    load_messages();
    kzasm::STMinit();
    kzasm::CPUinit_options();
    kzasm::CPUreset_optimised_count();
    kzasm::FOPsetup_tables();
    kzasm::CPUset_phase_flags();
    kzasm::AsmSection* s = nullptr;
    kzasm::SECopen("CODE1", &s);
    kzasm::SECset_type(s, kzasm::kSecCode, false);
    kzasm::SECset_base(0x1000, s);
    kzasm::SECset_current(s);
    s->location = 0x1000;
    section_ = s;
    kzasm::g_run.phase = kzasm::kPhaseBE;
    kzasm::BMGset_host(this);
    sink_ = &nodes_;
    kzasm::FOPset_node_consumer([](kzasm::InstructionNode* n) { sink_->push_back(n); });
  }
  void TearDown() override {
    kzasm::FOPset_node_consumer(nullptr);
    kzasm::BMGset_host(nullptr);
    for (kzasm::InstructionNode* n : nodes_) kzasm::ISAfree_node(n);
    for (kzasm::InstructionNode* n : pending_) kzasm::ISAfree_node(n);
    kzasm::TOKclose();
    kzasm::MCrelease_nodes();
    kzasm::MMrelease();
    kzasm::SYMfree();
    kzasm::MEMpool_free();
    AsmTest::TearDown();
  }

  // Parses one instruction line (the mnemonic word first); the node, or
  // null when the statement failed.
  kzasm::InstructionNode* parse(const std::string& line) {
    kzasm::TOKset_line(line.c_str());
    kzasm::TOKset_skip_blanks(true);
    const kzasm::Token* t = kzasm::TOKnext();
    const uint16_t index = kzasm::ISAfind(kzasm::TXTstr(t->text));
    EXPECT_NE(index, 0) << line;
    const size_t before = nodes_.size();
    if (kzasm::FOPparse_instruction(index) < 0) return nullptr;
    return nodes_.size() > before ? nodes_.back() : nullptr;
  }

  // Parses and encodes a line with every statement it inserts; the words
  // of all code, in order.
  std::vector<uint16_t> assemble(const std::string& line, int* rc = nullptr) {
    words_.clear();
    kzasm::InstructionNode* n = parse(line);
    if (!n) {
      if (rc) *rc = -2;
      return words_;
    }
    const int r = kzasm::BMGmain(*n);
    if (rc) *rc = r;
    while (!pending_.empty()) {
      kzasm::InstructionNode* next = pending_.front();
      pending_.pop_front();
      nodes_.push_back(next);
      inserted_.push_back(next->mnemonic);
      kzasm::BMGmain(*next);
    }
    return words_;
  }

  // McHost.
  bool reeval() override { return reeval_; }
  void insert(kzasm::InstructionNode* node) override { pending_.insert(pending_.begin() + insert_at_++, node); }
  void replaced() override { insert_at_ = 0; ++replaced_; }
  void code(const uint8_t* bytes, uint32_t n, kzasm::McFixup* fixups) override {
    insert_at_ = 0;
    lengths_.push_back(n);
    if (!bytes) {
      section_->location += n;
      return;
    }
    for (uint32_t i = 0; i + 1 < n; i += 2) words_.push_back(static_cast<uint16_t>(bytes[i] << 8 | bytes[i + 1]));
    for (kzasm::McFixup* f = fixups; f; f = f->next) fixups_.push_back({f->byte, f->bit, f->width});
    kzasm::BMGfree_fixups(fixups);
    section_->location += n;
  }

  struct Field {
    uint32_t byte, bit, width;
    bool operator==(const Field&) const = default;
  };

  static inline std::vector<kzasm::InstructionNode*>* sink_ = nullptr;
  std::vector<kzasm::InstructionNode*> nodes_;
  std::deque<kzasm::InstructionNode*> pending_;
  size_t insert_at_ = 0;
  std::vector<uint16_t> words_;
  std::vector<uint16_t> inserted_;
  std::vector<Field> fixups_;
  uint32_t replaced_ = 0;
  std::vector<uint32_t> lengths_;
  bool reeval_ = false;
  kzasm::AsmSection* section_ = nullptr;
};

}  // namespace kzasm_test
