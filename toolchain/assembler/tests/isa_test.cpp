// Instruction-set tables and operand parsing: the table rows the encoders
// and the parser rely on, suffixes, operand forms and addressing modes,
// register lists with their messages, operand-count messages, and the CPU
// module's availability and selection step.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "isa_fixture.h"
#include "kzasm/options.h"

namespace {

using namespace kzasm;

// The operand and selection tests need the fixture because its SetUp builds the parser's tables
// and opens the code section at 0x1000. The table test below is a plain TEST, as ISAfind and
// ISArow are expected to answer without any setup.
class IsaTest : public kzasm_test::IsaFixture {};

TEST(IsaTables, RowsKeepTheirIndexes) {
  struct Case {
    const char* name;
    uint16_t index;
  } cases[] = {{"NOP", 1},      {"ADD", 2},      {"BAND", 21},    {"LDI", 50},     {"LDI:8", 53},
               {"LD", 54},      {"MOV", 60},     {"BRA", 69},     {"BRA:D", 70},   {"BHI:D", 100},
               {"LDM", 109},    {"DMOVB", 121},  {"CALL20", 122}, {"BHI20:D", 153}, {"CALL32", 154},
               {"INTE", 186},   {"STRES", 195},  {"FMOV", 200},   {"FSAVE", 219},  {"PCALL20", 220},
               {"PBHI32:D", 283}, {"SRCHC", 286}};
  // The indexes are a contract: rows refer to one another by number and the tests below compare
  // n->mnemonic with literal rows, so a row inserted in the middle shifts all that follow.
  for (const Case& c : cases) EXPECT_EQ(ISAfind(c.name), c.index) << c.name;
  // The variant rows copy the kinds and the encoder of the rows they vary.
  const uint16_t variants[][2] = {{187, 12}, {188, 15}, {189, 18}, {190, 119}, {191, 120},
                                  {192, 121}, {193, 60}, {194, 54}};
  // Each pair is the variant row, then the row it varies. {187, 12} is AND: SelectionStep below
  // expects 187 for "AND R1,R2" and 12 for "AND R1,@R2".
  for (const auto& v : variants) {
    const MnemonicRow* a = ISArow(v[0]);
    const MnemonicRow* b = ISArow(v[1]);
    EXPECT_STREQ(a->name, b->name);
    EXPECT_EQ(a->encoder, b->encoder);
    EXPECT_EQ(std::memcmp(a->kinds, b->kinds, 4), 0);
  }
  // Every long-branch row names its short row, and P rows their plain ones.
  for (uint16_t r = 122; r <= 185; ++r) {
    const MnemonicRow* row = ISArow(r);
    // Plain rows 122 to 185 map to P rows 220 to 283 at a fixed distance of 98: CALL20 at 122
    // pairs with PCALL20 at 220.
    const MnemonicRow* p = ISArow(r + 98);
    EXPECT_EQ(std::string("P") + row->name, p->name);
    EXPECT_EQ(std::memcmp(row->op, p->op, 4), 0);
    // op[3] repeats the number in the name: 0x14 is 20 for rows 122 to 153, and 0x20 is 32 from
    // CALL32 at 154 on.
    EXPECT_EQ(row->op[3], r < 154 ? 0x14 : 0x20) << row->name;
    // CALL20:D names CALL:D, BEQ32 names BEQ.
    const MnemonicRow* target = ISArow(row->op[0]);
    ASSERT_NE(target, nullptr);
    std::string plain = row->name;
    // Drops the two digits from the first '2' or '3' on, so "CALL20:D" becomes "CALL:D". A name
    // without either digit would make erase throw, as the position would be npos.
    plain.erase(plain.find_first_of("23"), 2);
    EXPECT_EQ(plain, target->name);
  }
  // Valid rows run from 1 to 286. Index 0 is kept free because the fixture's parse takes 0 from
  // ISAfind as an unknown mnemonic.
  EXPECT_EQ(ISArow(0), nullptr);
  EXPECT_EQ(ISArow(287), nullptr);
}

TEST_F(IsaTest, OperandModes) {
  // One form and one mode per operand. For one-operand lines the second entry is filler, as the
  // loop stops at the node's own operand count. The form alone does not settle the mode:
  // post-increment on R15 is kCatPostInc with mode 24, while on R14 it is kCatMemory with mode 28.
  struct Case {
    const char* line;
    uint8_t forms[2];
    uint8_t modes[2];
  } cases[] = {
      {"ADD #-3,R1", {kCatImmediate, kCatRegister}, {8, 1}},
      {"LSL R1,R2", {kCatRegister, kCatRegister}, {1, 1}},
      {"LD @R15+,R1", {kCatPostInc, kCatRegister}, {24, 1}},
      {"LD @(R15)+,R1", {kCatPostInc, kCatRegister}, {24, 1}},
      {"LD @R14+,R1", {kCatMemory, kCatRegister}, {28, 1}},
      {"LD @(R14,4),MDL", {kCatMemory, kCatRegister}, {28, 2}},
      {"ST R1,@-R15", {kCatRegister, kCatPreDec}, {1, 23}},
      {"ST R1,@-(SP)", {kCatRegister, kCatPreDec}, {1, 23}},
      {"CALL 100", {kCatTarget, 0}, {20, 0}},
      {"CALL @R4", {kCatMemory, 0}, {25, 0}},
      {"DMOV @R13+,@0x40", {kCatMemory, kCatMemory}, {31, 31}},
      {"LDM (R0,R2-R5)", {kCatRegList, 0}, {7, 0}},
      {"MOV TBR,R1", {kCatRegister, kCatRegister}, {2, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    InstructionNode* n = parse(c.line);
    ASSERT_NE(n, nullptr);
    for (uint32_t i = 0; i < ISAoperand_count(*n); ++i) {
      EXPECT_EQ(n->operands[i]->form, c.forms[i]) << i;
      EXPECT_EQ(n->operands[i]->mode, c.modes[i]) << i;
    }
    EXPECT_EQ(output(), "");
  }
  InstructionNode* n = parse("LDM (R0,R2-R5)");
  ASSERT_NE(n, nullptr);
  // One bit per register, R0 lowest: R0 gives 0x01 and R2 to R5 give 0x3C, together 0x3D.
  EXPECT_EQ(n->operands[0]->mask, 0x3Du);
  n = parse("LD @(R14,-8),R3");
  ASSERT_NE(n, nullptr);
  // The address is a linked list of terms, the register first and the displacement second, so the
  // count is asserted before next is followed.
  ASSERT_EQ(n->operands[0]->count, 2);
  EXPECT_EQ(n->operands[0]->terms->reg, 14);
  EXPECT_EQ(n->operands[0]->terms->next->kind, kTermExpression);
  EXPECT_EQ(n->operands[0]->terms->next->width, 10);
}

// A bad suffix does not fail the statement: the message is issued, the suffix is dropped and a
// node still comes back. A repeated suffix is stored once, and case does not matter.
TEST_F(IsaTest, Suffixes) {
  struct Case {
    const char* line;
    uint32_t count;
    uint16_t first;
    const char* message;
  } cases[] = {
      {"BRA:D 0x1000", 1, 1, nullptr},
      {"BRA:d 0x1000", 1, 1, nullptr},
      {"BRA:X 0x1000", 0, 0, "E4606A: Illegal suffix (X)"},
      {"BRA:D:D 0x1000", 1, 1, "W1608A: Suffix given twice (D)"},
      {"LDI:20 #1,R1", 1, 2, nullptr},
      {"LDI:D #1,R1", 0, 0, "E4606A"},
      {"ADD:8 R1,R2", 0, 0, "E4605A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    InstructionNode* n = parse(c.line);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(ISAsuffix_count(*n), c.count);
    if (c.count) {
      EXPECT_EQ(n->suffixes[0], c.first);
    }
    // Rows without a message expect empty text even after rows that produced one, so output() has
    // to return only what was written since the previous call.
    const std::string out = output();
    if (c.message) {
      EXPECT_NE(out.find(c.message), std::string::npos) << out;
    } else {
      EXPECT_EQ(out, "");
    }
  }
}

// In these rows an E message goes with a null node, while a W message keeps the node with the
// surplus left out: "ADD R1,R2,R3" still has two operands.
TEST_F(IsaTest, OperandErrors) {
  struct Case {
    const char* line;
    bool fails;
    uint32_t operands;  // of the node when it does not fail
    const char* message;
  } cases[] = {
      {"ADD @R1,R2", true, 0, "E4639A: Operand form not allowed (in operand 1)"},
      {"ADD R1", true, 0, "E4616A"},
      {"ADD", true, 0, "E4616A"},
      {"ADD R1,R2,R3", false, 2, "W1617A"},
      {"NOP R1", false, 0, "W1535A"},
      {"ADD R1,R2 R3", false, 2, "W1535A"},
      {"ADD ,R1", true, 0, "E4656A"},
      {"ADD R1 R2", true, 0, "E4629A: Operand syntax error (in operand 1)"},
      {"ADD #1,TBR", true, 0, "E4543A: Register not allowed here (in operand 2)"},
      {"ADD TBR,R1", true, 0, "E4543A"},
      {"JMP R1", true, 0, "E4639A"},
      {"ADD \"s\",R1", true, 0, "E4629A"},
      {"LD @(R14,4,R1,R2),R1", true, 0, "E4629A"},
      {"LD @(R14,4,R1),R1", true, 0, "E4629A"},
      {"LD @(R14,4,R1,R2),R1", true, 0, "E4629A"},
      {"LD @(R14,4", true, 0, "E4619A: ')' missing (in operand 1)"},
      {"CALL #5", true, 0, "E4639A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    InstructionNode* n = parse(c.line);
    EXPECT_EQ(n == nullptr, c.fails);
    if (n) {
      EXPECT_EQ(ISAoperand_count(*n), c.operands);
    }
    const std::string out = output();
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
  }
}

TEST_F(IsaTest, RegisterLists) {
  AsmSymbol* a = nullptr;
  SYMdef_reg("A", &a);
  // A names R1 alone and B names R1 and R2. A one-register name can stand at either end of a
  // range, so A-R3 is R1 to R3, mask 0xE. B can only be a whole list item: (B,R5) is 0x06 | 0x20 =
  // 0x26, and B at a range end is an error.
  a->reg_mask = 0x2;
  a->extra = kRegGeneral;
  AsmSymbol* b = nullptr;
  SYMdef_reg("B", &b);
  b->reg_mask = 0x6;
  b->extra = kRegGeneral;
  struct Case {
    const char* line;
    uint32_t mask;  // 0: the statement fails
    const char* message;
  } cases[] = {
      {"LDM (R0-R3,R2)", 0xF, "W1546A: Register given twice in register list (R2)"},
      {"LDM (R2,R10,R2,R10)", 0x404, "(R2,R10)"},
      {"LDM (R3-R1)", 0, "E4544A"},
      {"LDM (R0,CR1)", 0, "E4543A"},
      {"LDM (A-R3)", 0xE, nullptr},
      {"LDM (R0-A)", 0x3, nullptr},
      {"LDM (B,R5)", 0x26, nullptr},
      {"LDM (R0-B)", 0, "E4544A"},
      {"LDM (B-R3)", 0, "E4629A"},
      {"LDM (R0,,R1)", 0, "E4629A"},
      {"LDM (R0-)", 0, "E4629A"},
      {"LDM (X)", 0, "E4544A"},
      {"LDM (R0,R1", 0, "E4619A"},
      {"STM ()", 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    InstructionNode* n = parse(c.line);
    // An empty STM list is valid and also has mask 0, which otherwise marks a failing row, so this
    // line is told apart by its text.
    const bool empty_ok = std::string(c.line) == "STM ()";
    if (c.mask || empty_ok) {
      ASSERT_NE(n, nullptr);
      EXPECT_EQ(n->operands[0]->mask, c.mask);
    } else {
      EXPECT_EQ(n, nullptr);
    }
    const std::string out = output();
    if (c.message) {
      EXPECT_NE(out.find(c.message), std::string::npos) << out;
    } else {
      EXPECT_EQ(out, "");
    }
  }
  // With -Xreglst_check the duplicates are not reported.
  g_opt[kOptNoRegListCheck].specified = 1;
  // This has to follow the loop, whose first rows expect the duplicate warning that the option
  // turns off.
  ASSERT_NE(parse("LDM (R0-R3,R2)"), nullptr);
  EXPECT_EQ(output(), "");
  // A register-list name with one register is that register.
  InstructionNode* n = parse("ADD A,R2");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->operands[0]->form, kCatRegister);
  // The register number is the position of the single set bit: mask 0x2 gives 1.
  EXPECT_EQ(n->operands[0]->reg, 1);
}

TEST_F(IsaTest, Availability) {
  const uint32_t srch = ISArow(ISAfind("SRCH0"))->availability;
  const uint32_t ldres = ISArow(ISAfind("LDRES"))->availability;
  const uint32_t fadd = ISArow(ISAfind("FADD"))->availability;
  const uint32_t add = ISArow(ISAfind("ADD"))->availability;
  // The last four fields are the expected answers. FADD needs both the right kind and an FPU
  // channel: -1 removes it on kCpuKindKz, and channel 3 does not bring it to the other two kinds.
  struct Case {
    uint32_t kind;
    int32_t fpu;
    int srch, ldres, fadd, add;
  } cases[] = {
      {kCpuKindKz, -1, 0, 1, 0, 1},
      {kCpuKindKz, 3, 0, 1, 1, 1},
      {kCpuKindKz80, 3, 1, 0, 0, 1},
      {kCpuKindCommon, 3, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    g_cpu.kind = c.kind;
    g_cpu.fpu_channel = c.fpu;
    EXPECT_EQ(CPUmnemonic_available(srch), c.srch);
    EXPECT_EQ(CPUmnemonic_available(ldres), c.ldres);
    EXPECT_EQ(CPUmnemonic_available(fadd), c.fadd);
    EXPECT_EQ(CPUmnemonic_available(add), c.add);
  }
  EXPECT_EQ(CPUrow_available(), 1);
}

TEST_F(IsaTest, SelectionStep) {
  // The row is the mnemonic index after selection. At level 2, BEQ moves from 73 to 74 and gets
  // kNodeDelayed; a written BEQ:D also has row 74 but no flag. LDI takes the shortest form that
  // holds the value: 5 gives row 53, 0x12345 needs 20 bits and gives 52, 0x100000 needs 21 and
  // gives 51. Only a shortened explicit suffix counts as marked, and an undefined symbol leaves
  // row 50.
  struct Case {
    const char* line;
    uint8_t level;
    uint16_t row;
    bool delayed;
    uint32_t marked;  // statements counted as changed by optimisation
  } cases[] = {
      {"BEQ 0x1010", 2, 74, true, 0},
      {"BEQ 0x1010", 1, 73, false, 0},
      {"BEQ:D 0x1010", 0, 74, false, 0},
      {"CALL20 0x1010,R1", 2, 123, true, 0},
      {"LDI:32 #5,R1", 1, 53, false, 1},
      {"LDI:32 #5,R1", 0, 51, false, 0},
      {"LDI:32 #0x12345,R1", 2, 52, false, 1},
      {"LDI:20 #5,R1", 0, 52, false, 0},
      {"LDI:20 #5,R1", 1, 53, false, 1},
      {"LDI:8 #5,R1", 0, 53, false, 0},
      {"LDI #5,R1", 0, 53, false, 0},
      {"LDI #0x100000,R1", 0, 51, false, 0},
      {"LDI #ext,R1", 0, 50, false, 0},
      {"AND R1,R2", 0, 187, false, 0},
      {"AND R1,@R2", 0, 12, false, 0},
      {"EOR R1,R2", 0, 189, false, 0},
      {"LD @R15+,PS", 0, 194, false, 0},
      {"MOV R1,PS", 0, 193, false, 0},
      {"DMOVH R13,@0x40", 0, 191, false, 0},
      {"DMOV @R15+,@0x40", 0, 119, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.line << " at level " << int(c.level));
    g_cpu.opt_level = c.level;
    // The count accumulates over statements, so it is cleared before each parse. The level is also
    // set first, because selection happens inside parse.
    CPUreset_optimised_count();
    InstructionNode* n = parse(c.line);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->mnemonic, c.row);
    EXPECT_EQ((n->flags & kNodeDelayed) != 0, c.delayed);
    EXPECT_EQ(CPUoptimised_count(), c.marked);
  }
  // The delay-slot hooks.
  g_cpu.opt_level = 2;
  InstructionNode* n = parse("BNE 0x1010");
  ASSERT_NE(n, nullptr);
  // CPUnot_marked answers 0 here because selection at level 2 set kNodeDelayed on the branch.
  EXPECT_EQ(CPUnot_marked(0, *n), 0);
  uint32_t record_flags = 0;
  CPUundelay(0, *n, &record_flags);
  // Undoing a delay that selection chose goes back to the plain row, 75, and leaves the record
  // flags alone.
  EXPECT_EQ(n->mnemonic, 75);
  EXPECT_EQ(record_flags, 0u);
  n->flags = 0;
  EXPECT_EQ(CPUnot_marked(0, *n), 1);
  // Row 76 without kNodeDelayed is what a delayed branch written in the source looks like. For
  // such a node CPUundelay reports through the record flags, with 0x80.
  n->mnemonic = 76;
  CPUundelay(0, *n, &record_flags);
  EXPECT_EQ(record_flags, 0x80u);
}

// g_cpu_phase is derived from g_cpu only when CPUset_phase_flags runs, so each change of an option
// needs another call.
TEST_F(IsaTest, PhaseFlags) {
  struct Case {
    uint8_t level;
    bool requested;
    bool hazard;
    bool checks[3];
  } cases[] = {
      {0, false, false, {false, false, false}}, {0, true, true, {false, false, false}},
      {1, false, true, {true, true, false}},    {2, false, true, {true, true, true}},
  };
  for (const Case& c : cases) {
    g_cpu.opt_level = c.level;
    g_cpu.hazard = c.requested;
    CPUset_phase_flags();
    // Levels 1 and 2 turn hazard on without a request. At level 0 a request turns it on but
    // enables none of the three checks, and the third check needs level 2.
    EXPECT_EQ(g_cpu_phase.hazard, c.hazard);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(g_cpu_phase.hazard_check[i], c.checks[i]);
  }
  g_cpu.branch_opt = false;
  CPUset_phase_flags();
  EXPECT_FALSE(g_cpu_phase.branch_opt);
  // Switching branch optimisation off must not take selection with it; the level is still 2 from
  // the last row.
  EXPECT_TRUE(g_cpu_phase.selection);
}

}  // namespace
