// Data flow in-process: the dependence edges of small blocks (memory
// aliasing, calls, condition codes, barriers), the definitions that uses
// see, operand equality, and the rebuild after a change.
#include <algorithm>

#include "inprocess.h"

using namespace kzasmopt;

namespace {

class Dataflow : public asmopt_test::InProcess {
 protected:
  int build(const std::string& source) {
    fresh();
    g_q.input.assign(source.begin(), source.end());
    return ends([] {
      q_read_program();
      q_split();
      q_group_functions();
      q_build_all();
    });
  }
  // The instructions of the first block, numbered from 1.
  static std::vector<q_dag_node*> insns(q_block* b = nullptr) {
    if (!b) b = g_q.first_function->first;
    std::vector<q_dag_node*> v;
    for (q_dag_node* n = b->first_node; n; n = n->next) {
      if (q_is_insn(n) && !(n->flags & Q_NF_DELETED)) v.push_back(n);
      if (n == b->last_node) break;
    }
    return v;
  }
  // Every edge of the first block as "from>to", in instruction order.
  static std::string edges(q_block* b = nullptr) {
    std::vector<q_dag_node*> v = insns(b);
    auto index = [&](const q_dag_node* n) {
      for (size_t i = 0; i < v.size(); ++i)
        if (v[i] == n) return std::to_string(i + 1);
      return std::string("?");
    };
    std::vector<std::pair<size_t, std::string>> all;
    for (size_t i = 0; i < v.size(); ++i)
      for (q_node_cell* c = v[i]->succs; c; c = c->next) all.emplace_back(i + 1, index(c->node));
    std::sort(all.begin(), all.end());
    std::string s;
    for (const auto& e : all) s += (s.empty() ? "" : " ") + std::to_string(e.first) + ">" + e.second;
    return s;
  }
};

TEST_F(Dataflow, EdgesOfSmallBlocks) {
  struct Case {
    const char* name;
    std::string source, edges;
  } cases[] = {
      {"a load after a store to the same word", "\tST\tR2, @(R14, 8)\n\tLD\t@(R14, 8), R1\n", "1>2"},
      {"a byte inside the word", "\tSTB\tR2, @(R14, 11)\n\tLD\t@(R14, 8), R1\n", "1>2"},
      {"the next word", "\tST\tR2, @(R14, 12)\n\tLD\t@(R14, 8), R1\n", ""},
      {"a byte before the word", "\tSTB\tR2, @(R14, 7)\n\tLD\t@(R14, 8), R1\n", ""},
      {"a register-based store and a stack load", "\tST\tR1, @R5\n\tLD\t@(R14, 4), R2\n", "1>2"},
      {"two frame registers may point into one frame", "\tST\tR2, @(R15, 12)\n\tLD\t@(R14, 8), R1\n", "1>2"},
      {"the frame register changed between", "\tST\tR2, @(R14, 12)\n\tADD\t#4, R14\n\tLD\t@(R14, 8), R1\n",
       "1>2 1>3 2>3"},
      {"two loads of one address", "\tLD\t@(R14, 8), R1\n\tLD\t@(R14, 8), R2\n", ""},
      {"a store after a load (the load stays first)", "\tLD\t@(R14, 8), R1\n\tST\tR2, @(R14, 8)\n", "1>2"},
      {"registers a call keeps", "\tMOV\tR8, R9\n\tCALL\t_f\n", ""},
      {"registers a call changes", "\tMOV\tR1, R2\n\tCALL\t_f\n", "1>2"},
      {"condition codes and a call", "\tADD\tR8, R9\n\tCALL\t_f\n", "1>2"},
      {"condition codes of a compare chain", "L_1:\n\tCMP\tR1, R2\n\tADDC\tR3, R4\n\tADD\tR5, R6\n\tBEQ\tL_1\n",
       "1>2 1>3 2>3 3>4"},
      {"read after write and write after read", "\tLDI\t#1, R1\n\tMOV\tR1, R2\n\tLDI\t#3, R1\n", "1>2 1>3 2>3"},
      {"a barrier keeps its place", "\tMOV\tR1, R2\n\tSTM\t(R3)\n\tMOV\tR4, R5\n", "1>2 2>3"},
      {"a NOP follows the instruction before it", "\tMOV\tR1, R2\n\tNOP\n", "1>2"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(build(c.source), -1) << c.name << said();
    EXPECT_EQ(edges(), c.edges) << c.name;
  }
}

TEST_F(Dataflow, NothingIsFollowedAcrossAStatementItDoesNotKnow) {
  // An unknown mnemonic splits the flow: the second MOV sees a fresh R1 and
  // gets no edge from the first.
  ASSERT_EQ(build("\tLDI\t#1, R1\n\tFOO\tR1\n\tMOV\tR1, R2\n"), -1) << said();
  std::vector<q_dag_node*> v = insns();
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(edges(), "");
  const q_def* seen = q_def_of(v[1]->src1);
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->insn, nullptr);
}

TEST_F(Dataflow, DefinitionsUsesAndMoveAcrossCalls) {
  ASSERT_EQ(build("\tLDI\t#5, R1\n\tMOV\tR1, R2\n\tADD\tR1, R2\n\tLDI\t#7, R9\n\tCALL\t_f\n"), -1) << said();
  std::vector<q_dag_node*> v = insns();
  ASSERT_EQ(v.size(), 5u);
  // Both uses of R1 see the LDI; the MOV's R2 is the definition the ADD reads.
  EXPECT_EQ(q_def_of(v[1]->src1)->insn, v[0]);
  EXPECT_EQ(q_def_of(v[2]->src2)->insn, v[0]);
  EXPECT_EQ(q_def_of(v[2]->src1)->insn, v[1]);
  EXPECT_EQ(q_def_of(v[2]->dest)->insn, v[2]);
  // The uses of the LDI's definition, the last one first.
  const q_def* d = q_def_of(v[0]->dest);
  ASSERT_NE(d->uses, nullptr);
  EXPECT_EQ(d->uses->insn, v[2]);
  EXPECT_EQ(d->uses->next->insn, v[1]);
  // Same tree, same value.
  EXPECT_TRUE(q_compare_operand(v[1]->src1, v[2]->src2, 1));
  EXPECT_FALSE(q_compare_operand(v[1]->src1, v[2]->src1, 0));
  // Constants and kept registers may move across a call; R1 may not.
  EXPECT_TRUE(v[3]->flags & Q_NF_CALL_SAFE);
  EXPECT_FALSE(v[0]->flags & Q_NF_CALL_SAFE);
}

TEST_F(Dataflow, RebuildAfterAChange) {
  ASSERT_EQ(build("\tLDI\t#1, R1\n\tMOV\tR1, R2\n\tMOV\tR2, R3\n"), -1) << said();
  EXPECT_EQ(edges(), "1>2 2>3");
  std::vector<q_dag_node*> v = insns();
  v[1]->flags |= Q_NF_DELETED;
  q_build_dag(g_q.first_function->first);
  EXPECT_EQ(edges(), "");
  // The last MOV's R2 now comes from outside the block.
  EXPECT_EQ(q_def_of(v[2]->src1)->insn, nullptr);
}

TEST_F(Dataflow, OperandEquality) {
  ASSERT_EQ(build("\tLD\t@(R14, 8), R1\n\tLD\t@(R14, 8), R2\n\tLD\t@(R14, 12), R3\n\tLDI\t#$+4, R4\n"
                  "\tLDI\t#$+4, R5\n"),
            -1)
      << said();
  std::vector<q_dag_node*> v = insns();
  EXPECT_TRUE(q_compare_operand(v[0]->src1, v[1]->src1, 0));
  EXPECT_TRUE(q_compare_operand(v[0]->src1, v[1]->src1, 1));
  EXPECT_FALSE(q_compare_operand(v[0]->src1, v[2]->src1, 0));
  // Two $ are never equal across instructions.
  EXPECT_FALSE(q_compare_operand(v[3]->src1, v[4]->src1, 0));
  EXPECT_TRUE(q_compare_operand(v[3]->src1, v[3]->src1, 0));
  EXPECT_TRUE(q_compare_operand(nullptr, nullptr, 0));
  EXPECT_FALSE(q_compare_operand(v[0]->src1, nullptr, 0));
}

}  // namespace
