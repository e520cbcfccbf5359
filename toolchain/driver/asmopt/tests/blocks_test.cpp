// Blocks and functions in-process: cutting, branch and table resolution,
// delay slots, grouping and merging, and the block links.
#include "inprocess.h"

using namespace kzasmopt;

namespace {

class Blocks : public asmopt_test::InProcess {
 protected:
  // Reads the source and builds blocks, functions and links.
  int build(const std::string& source, std::vector<std::string> args = {}) {
    fresh();
    args.insert(args.begin(), "asmopt");
    if (ends([&] { q_parse_args(args, 1); }) >= 0) return 16;
    g_q.input.assign(source.begin(), source.end());
    return ends([] {
      q_read_program();
      q_split();
      q_group_functions();
      q_link_blocks();
    });
  }
  // Each block of each function: its number and the first line of every
  // instruction it holds ("|" between functions).
  static std::string picture() {
    std::string s;
    for (q_function* f = g_q.first_function; f; f = f->next) {
      if (!s.empty()) s += " | ";
      for (q_block* b = f->first; b; b = b->next) {
        s += "[" + std::to_string(b->number);
        for (q_dag_node* n = b->first_node; n; n = n->next) {
          if (q_is_insn(n)) s += std::string(" ") + q_row(n->id).name + ((n->flags & Q_NF_DELETED) ? "-" : "");
          if (n == b->last_node) break;
        }
        s += "]";
      }
    }
    return s;
  }
  static q_block* block(uint32_t number) {
    for (q_function* f = g_q.first_function; f; f = f->next)
      for (q_block* b = f->first; b; b = b->next)
        if (b->number == number) return b;
    return nullptr;
  }
  static std::string numbers(const q_block_cell* c) {
    std::string s;
    for (; c; c = c->next) s += (s.empty() ? "" : ",") + std::to_string(c->block->number);
    return s;
  }
};

TEST_F(Blocks, CuttingAndMerging) {
  struct Case {
    std::vector<std::string> args;
    std::string source, picture;
  } cases[] = {
      {{"-S=2"}, "\tST\tR1, @R2\n\tST\tR1, @R2\n\tST\tR1, @R2\n\tST\tR1, @R2\n\tST\tR1, @R2\n",
       "[1 ST ST][2 ST ST][3 ST]"},
      {{}, "L_1:\n\tBRA\tL_1\nL_2:\n\tADD\tR1, R2\n\tSUB\tR1, R2\n", "[1 BRA ADD- SUB-]"},
      {{}, "L_1:\n\tBNE\tL_1\nL_2:\n\tADD\tR1, R2\n", "[1 BNE][2 ADD]"},
      {{}, "\tADD\tR1, R2\nL_9:\n\tSUB\tR1, R2\n", "[1 ADD SUB]"},
      {{}, "\tADD\tR1, R2\nL_9:\n\tSUB\tR1, R2\n\tBRA\tL_9\n", "[1 ADD][2 SUB BRA][3]"},
      {{}, ";-------begin of function _a\n_a:\n\tRET\n;-------begin of function _b\n_b:\n\tRET\n",
       "[1 RET] | [2 RET][3]"},
      {{}, "\tNOP\n;-------begin of asm block\n\tODD\n;-------end of asm block\nL_3:\n\tNOP\n",
       "[1 NOP][2][3 NOP]"},
      {{"-A"}, "\tNOP\n;-------begin of asm block\n\tNOP\n;-------end of asm block\nL_3:\n\tNOP\n",
       "[1 NOP NOP NOP]"},
      {{}, "L_1:\n\tBEQ:D\tL_1\n\tNOP\n\tADD\tR1, R2\n", "[1 BEQ:D NOP][2 ADD]"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(build(c.source, c.args), -1) << c.source << said();
    EXPECT_EQ(picture(), c.picture) << c.source;
  }
}

TEST_F(Blocks, BranchesTablesAndSlots) {
  ASSERT_EQ(build("L_1:\n\tBRA:D\tL_2\n\tNOP\nL_2:\n\tBNE\tL_1\n\tCALL:D\t_f\n\tNOP\n\tCALL\t_g\n\tRET\n"), -1) << said();
  q_block* b1 = block(1);
  ASSERT_NE(b1, nullptr);
  EXPECT_TRUE(b1->flags & Q_BF_DELAYABLE);
  EXPECT_EQ(b1->delayable, b1->terminator);
  EXPECT_EQ(b1->slot->id, Q_NOP);
  EXPECT_TRUE(b1->slot->flags & Q_NF_IN_SLOT);
  EXPECT_EQ(b1->terminator->src1->kind, Q_OP_LABEL);
  EXPECT_EQ(numbers(b1->succs), "2");
  q_block* b2 = block(2);
  EXPECT_EQ(numbers(b2->succs), "1,3");
  EXPECT_EQ(numbers(b2->preds), "1");
  EXPECT_EQ(b2->refs, 1u);
  q_symbol* l1 = q_lookup_symbol("L_1");
  EXPECT_EQ(l1->refs, 1u);
  EXPECT_TRUE(l1->flags & Q_SF_BRANCH_TARGET);
  // The delayed call with its NOP, the undelayed call without a slot.
  q_block* b3 = block(3);
  ASSERT_NE(b3, nullptr);
  EXPECT_TRUE(b3->flags & Q_BF_CALLS);
  ASSERT_NE(b3->calls, nullptr);
  EXPECT_EQ(b3->calls->node->id, Q_CALL_D);
  EXPECT_EQ(b3->call_slots->node->id, Q_NOP);
  ASSERT_NE(b3->calls->next, nullptr);
  EXPECT_EQ(b3->calls->next->node->id, Q_CALL);
  EXPECT_EQ(b3->call_slots->next->node, nullptr);
  EXPECT_TRUE(b3->flags & Q_BF_DELAYABLE);  // RET has a delayed twin

  ASSERT_EQ(build(";-------table jump\n\tJMP\t@R12\n;-------begin of branch table\n\t.DATA.L\tL_10\n"
                  "\t.DATA.L\tL_11-__CODE_TOP\n;-------end of branch table\nL_10:\n\tNOP\nL_11:\n\tRET\n"),
            -1)
      << said();
  q_block* j = block(1);
  EXPECT_EQ(j->terminator->kind, 0x10B4u);
  EXPECT_EQ(numbers(j->succs), "2,3");  // the table's directives open the block of L_10
  EXPECT_EQ(q_lookup_symbol("L_11")->refs, 1u);
}

TEST_F(Blocks, BarriersAndMovableLists) {
  // The statement after L_2 hides what it does: nothing before it sinks,
  // nothing after it rises.
  ASSERT_EQ(build("L_1:\n\tADD\tR1, R2\n\tFROB\tR3\n\tSUB\tR4, R5\n\tBRA\tL_1\n"), -1) << said();
  q_block* b = block(1);
  EXPECT_TRUE(b->flags & Q_BF_BARRIER);
  ASSERT_NE(b->sinkable, nullptr);
  EXPECT_EQ(b->sinkable->node->id, Q_SUB);
  EXPECT_EQ(b->sinkable->next, nullptr);
  ASSERT_NE(b->hoistable, nullptr);
  EXPECT_EQ(b->hoistable->node->id, Q_ADD);
  EXPECT_EQ(b->hoistable->next, nullptr);
  ASSERT_EQ(build("L_1:\n\tADD\tR1, R2\n\tSUB\tR4, R5\n\tBRA\tL_1\n"), -1);
  b = block(1);
  // Sinkable from the last such instruction to the first; hoistable in order.
  EXPECT_EQ(b->sinkable->node->id, Q_SUB);
  EXPECT_EQ(b->sinkable->next->node->id, Q_ADD);
  EXPECT_EQ(b->hoistable->node->id, Q_ADD);
  EXPECT_EQ(b->hoistable->next->node->id, Q_SUB);
}

}  // namespace
