// Delay-slot and hazard pass: statement lists built from instruction lines,
// the pass run at each optimisation level, and the order, forms and code of
// what is left, with the warnings of the final walk.
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "isa_fixture.h"
#include "kzasm/cpu_options.h"
#include "kzasm/mcgen.h"
#include "kzasm/expr.h"
#include "kzasm/mp.h"
#include "kzasm/osy.h"
#include "kzasm/stmt.h"
#include "tool_run.h"

using namespace kzasm;

namespace {

MpSettings level(int o, bool hazard = false) {
  MpSettings s;
  s.load_moves = o >= 1;
  s.fill_slots = o >= 2;
  s.hazard = hazard;
  s.enabled = o >= 1 || hazard;
  s.warnings = o >= 1;
  return s;
}

class OptTest : public kzasm_test::IsaFixture {
 protected:
  // One statement per line.
  void build(const std::vector<std::string>& lines) {
    FOPset_node_consumer(MCstore_instruction);
    for (const std::string& line : lines) {
      parse(line);
      STMadd_pending_lines(1);
      STMfinish_line();
      StmtNode* last = nullptr;
      for (StmtNode* n = STMhead(); n; n = n->next())
        if (n->kind == kNodeInstruction) last = n;
      if (MCnode_of(last))
        operands_[last->payload.instr] = line.find(' ') == std::string::npos ? "" : line.substr(line.find(' '));
    }
    output();
  }
  // The instructions left, each as mnemonic and operands.
  std::vector<std::string> program() {
    std::vector<std::string> out;
    for (StmtNode* n = STMhead(); n; n = n->next())
      if (MCnode_of(n)) out.push_back(std::string(MCmnemonic_name(n->payload.instr->id)) + operands_[n->payload.instr]);
    return out;
  }
  // The code words of the list as the back end encodes it.
  std::vector<uint16_t> code() {
    g_run.phase = kPhaseBE;
    std::vector<uint16_t> words;
    for (StmtNode* n = STMfirst(); n; n = STMnext()) {
      if (n == STMhead()) section_->location = 0x1000;
      if (n->kind != kNodeInstruction) continue;
      EXPECT_EQ(MCencode_current(), 0);
      const InstrRecord* r = n->payload.instr;
      for (uint32_t i = 0; i + 1 < r->code_length; i += 2)
        words.push_back(static_cast<uint16_t>(INSTcode(*r)[i] << 8 | INSTcode(*r)[i + 1]));
    }
    return words;
  }
  // The final walk's warnings.
  std::string warnings(const MpSettings& s) {
    bool prev = false;
    for (StmtNode* n = STMfirst(); n; n = STMnext()) MPwarn_statement(n, s, prev);
    return output();
  }
  // By record: a statement's record moves with it, its node may be packed
  // and rebuilt.
  std::map<const InstrRecord*, std::string> operands_;
};

struct OptCase {
  const char* name;
  int level;
  std::vector<std::string> in;
  std::vector<std::string> out;
};

TEST_F(OptTest, MovesAndSlots) {
  const OptCase cases[] = {
      {"delayed branch and NOP first in the run collapse", 2,
       {"BRA:D 0x1010", "NOP", "ADD R1,R2"}, {"BRA 0x1010", "ADD R1,R2"}},
      {"independent instruction fills the slot", 2,
       {"ADD R1,R2", "JMP:D @R3", "NOP"}, {"JMP:D @R3", "ADD R1,R2"}},
      {"writing the jump register stops the move", 2,
       {"ADD R1,R3", "JMP:D @R3", "NOP"}, {"ADD R1,R3", "JMP @R3"}},
      {"condition-code setter stays out of a conditional slot", 2,
       {"CMP R1,R2", "BEQ:D 0x1010", "NOP"}, {"CMP R1,R2", "BEQ 0x1010"}},
      {"other instructions go into a conditional slot", 2,
       {"MOV R4,R5", "BEQ:D 0x1010", "NOP"}, {"BEQ:D 0x1010", "MOV R4,R5"}},
      {"a slot the source filled stays", 2,
       {"ADD R1,R2", "JMP:D @R3", "ADD R4,R5"}, {"ADD R1,R2", "JMP:D @R3", "ADD R4,R5"}},
      {"no slot filling at level 1", 1,
       {"ADD R1,R2", "JMP:D @R3", "NOP"}, {"ADD R1,R2", "JMP:D @R3", "NOP"}},
      {"load-use gap filled at level 1", 1,
       {"ADD R5,R6", "LD @R1,R2", "ADD R2,R3"}, {"LD @R1,R2", "ADD R5,R6", "ADD R2,R3"}},
      {"address register dependency stops the load move", 1,
       {"ADD R5,R1", "LD @R1,R2", "ADD R2,R3"}, {"ADD R5,R1", "LD @R1,R2", "ADD R2,R3"}},
      {"no stall, no move", 1,
       {"ADD R5,R6", "LD @R1,R2", "ADD R4,R3"}, {"ADD R5,R6", "LD @R1,R2", "ADD R4,R3"}},
      {"nothing moves at level 0", 0,
       {"ADD R5,R6", "LD @R1,R2", "ADD R2,R3"}, {"ADD R5,R6", "LD @R1,R2", "ADD R2,R3"}},
  };
  for (const OptCase& c : cases) {
    TearDown();
    SetUp();
    operands_.clear();
    build(c.in);
    g_run.phase = kPhaseMP;
    MPrun(level(c.level));
    EXPECT_EQ(program(), c.out) << c.name;
  }
}

TEST_F(OptTest, FilledSlotEncodesAndWarns) {
  build({"ADD R1,R2", "JMP:D @R3", "NOP"});
  g_run.phase = kPhaseMP;
  MPrun(level(2));
  EXPECT_EQ(code(), (std::vector<uint16_t>{0x9F03, 0xA612}));
  g_run.phase = kPhaseOSY;
  const std::string w = warnings(level(2));
  EXPECT_NE(w.find("W1704A"), std::string::npos) << w;
  EXPECT_NE(w.find("W1706A"), std::string::npos) << w;
  EXPECT_EQ(w.find("W1708A"), std::string::npos) << w;
}

// The pass rebuilds the nodes it reads and packs them again once it is done
// with them, those of runs and those of no run alike; the back end rebuilds
// them for its encoding.
TEST_F(OptTest, NodesWaitPackedAfterThePass) {
  build({"LD @R1,R2", "ADD R2,R3", "RET", "ADD R5,R6", "JMP:D @R3", "NOP", "MOV R4,R5"});
  g_run.phase = kPhaseMP;
  MPrun(level(2, true));
  size_t count = 0;
  for (StmtNode* n = STMhead(); n; n = n->next()) {
    if (n->kind != kNodeInstruction) continue;
    ++count;
    EXPECT_TRUE(n->payload.instr->held == kHeldPackedInPlace || n->payload.instr->held == kHeldPackedApart)
        << MCmnemonic_name(n->payload.instr->id);
  }
  EXPECT_EQ(count, 6u);  // the NOP of the slot is gone
  EXPECT_EQ(program(), (std::vector<std::string>{"LD @R1,R2", "ADD R2,R3", "RET", "JMP:D @R3", "ADD R5,R6",
                                                 "MOV R4,R5"}));
}

TEST_F(OptTest, HazardMarksAtLevelZero) {
  build({"LD @R1,R2", "ADD R2,R3", "LD @R4,R5", "ADD R6,R7", "ANDCCR #0xFE", "BEQ 0x1010"});
  g_run.phase = kPhaseMP;
  MPrun(level(0, true));
  EXPECT_EQ(program(), (std::vector<std::string>{"LD @R1,R2", "ADD R2,R3", "LD @R4,R5", "ADD R6,R7",
                                                 "ANDCCR #0xFE", "BEQ 0x1010"}));
  g_run.phase = kPhaseOSY;
  const std::string w = warnings(level(0, true));
  // The use of the loaded register and the branch on the changed flags.
  EXPECT_NE(w.find("W1708A: Register hazard (ADD)"), std::string::npos) << w;
  EXPECT_NE(w.find("W1708A: Register hazard (BEQ)"), std::string::npos) << w;
  size_t count = 0;
  for (size_t at = w.find("W1708A"); at != std::string::npos; at = w.find("W1708A", at + 1)) ++count;
  EXPECT_EQ(count, 2u) << w;
}

TEST_F(OptTest, NoSlotInstructionBehindDelayedBranch) {
  build({"JMP:D @R3", "LDI:32 #0x12345678,R1"});
  g_run.phase = kPhaseOSY;
  const std::string w = warnings(level(0));
  EXPECT_NE(w.find("E4703A"), std::string::npos) << w;
}

TEST(OptProps, TableColumns) {
  const InstrProps& ld = MPprops(kMnLd);
  EXPECT_EQ(ld.flow, kFlowLoad);
  EXPECT_EQ(ld.access[1], kAccWrite | kAccLate);
  const InstrProps& jmpd = MPprops(kMnJmpD);
  EXPECT_EQ(jmpd.flow, kFlowJump);
  EXPECT_EQ(jmpd.delayed, 2);
  EXPECT_EQ(MPprops(kMnJmp).delayed, 1);
  EXPECT_TRUE(MPprops(kMnLdi32).no_slot);
  EXPECT_EQ(MPprops(kMnNop).delayed, 0);
  EXPECT_EQ(MPprops(0).flow, 0);
  EXPECT_EQ(MPprops(9999).flow, 0);
}

}  // namespace

namespace {

// objasm on the fixture at each level: the warnings name what moved.
std::string objasm(const std::string& options) {
  std::filesystem::copy_file(kzasm_test::test_data() + "/opt/slots.asm", "a.asm",
                             std::filesystem::copy_options::overwrite_existing);
  std::vector<std::string> argv = {kztest::tool_path("objasm"), "-cpu", "QC44010"};
  for (const std::string& w : kzasm_test::words(options)) argv.push_back(w);
  argv.push_back("a.asm");
  kztest::RunOptions o;
  o.env = {"OPT_OBJASM", "OPT604", "MSG604", "KVLANG"};
  const kztest::RunResult run = kztest::run(argv, o);
  // objasm writes all its messages to standard output.
  EXPECT_EQ(run.err, "") << options;
  return run.out + "rc=" + std::to_string(run.status) + "\n";
}

// The object file's bytes as hex digits.
std::string object_hex() {
  std::string hex;
  if (FILE* f = std::fopen("a.obj", "rb")) {
    int c;
    char b[3];
    while ((c = std::fgetc(f)) != EOF) {
      std::snprintf(b, sizeof b, "%02x", c);
      hex += b;
    }
    std::fclose(f);
  }
  return hex;
}

TEST(OptProgram, LevelsOnTheFixture) {
  struct Run {
    const char* options;
    const char* out;
    const char* code;  // the section's code words
  };
  const Run runs[] = {
      {"-O 0", "rc=0\n", "0412a623a6560478a689a6149f039fa0aa12f2f69fa0"},
      {"-O 0 -hazard",
       "*** a.asm(5) W1708A: Register hazard (ADD)\n"
       "*** a.asm(8) W1708A: Register hazard (ADD)\n"
       "rc=0\n",
       "0412a623a6560478a689a6149f039fa0aa12f2f69fa0"},
      // The independent ADD fills the gap of the second load only: the
      // first load has nothing before it.
      {"-O 1",
       "*** a.asm(6) W1704A: Instruction moved by optimization\n"
       "*** a.asm(7) W1704A: Instruction moved by optimization\n"
       "rc=0\n",
       "0412a6230478a656a689a6149f039fa0aa12f2f69fa0"},
      // Also the JMP:D slot; CMP stays out of the BEQ:D slot, which
      // becomes a plain BEQ without its NOP.
      {"-O 2",
       "*** a.asm(6) W1704A: Instruction moved by optimization\n"
       "*** a.asm(7) W1704A: Instruction moved by optimization\n"
       "*** a.asm(9) W1704A: Instruction moved by optimization\n"
       "*** a.asm(10) W1704A: Instruction moved by optimization\n"
       "*** a.asm(11) W1706A: Delay slot filled by optimization\n"
       "*** a.asm(14) W1705A: Instruction changed by optimization\n"
       "*** a.asm(15) W1706A: Delay slot filled by optimization\n"
       "rc=0\n",
       "0412a6230478a656a6899f03a614aa12e2f7"},
      {"-O 2 -XOoutmsg", "rc=0\n", "0412a6230478a656a6899f03a614aa12e2f7"},
  };
  for (const Run& r : runs) {
    std::remove("a.obj");
    EXPECT_EQ(objasm(r.options), r.out) << r.options;
    const std::string hex = object_hex();
    EXPECT_NE(hex.find(r.code), std::string::npos) << r.options << ": " << hex;
  }
}

}  // namespace

namespace {

class OsyShapeTest : public kzasm_test::IsaFixture {
 protected:
  void TearDown() override {
    OSYend();
    IsaFixture::TearDown();
  }
};

TEST_F(OsyShapeTest, OperandShapesRecordAndHandOutForms) {
  AsmSymbol* lab = nullptr;
  SYMdef_label("LAB", &lab);
  ASSERT_NE(lab, nullptr);
  lab->kind = kSymAbsLabel;
  lab->section = section_;
  lab->value = 0x1040;
  // One statement per line, each asking with its first operand.
  struct Ask {
    const char* line;
    uint32_t kind;
    bool pc_relative;
    int in_back_end, later;
  };
  const Ask asks[] = {
      {"LDI #LAB+4,R2", kOsyKindLdi, false, -1, 4},  // 0x1044: LDI:20
      {"BRA20 LAB,R1", 2, true, -1, 2},
      {"LDI #LAB*2,R3", kOsyKindLdi, false, 0, 0},   // not a shape of the optimiser
      {"BRA20 $+8,R1", 2, true, 2, 2},               // known distance: decided at once
  };
  FOPset_node_consumer(MCstore_instruction);
  for (const Ask& a : asks) {
    parse(a.line);
    STMadd_pending_lines(1);
    STMfinish_line();
  }
  std::vector<StmtNode*> stmts;
  for (StmtNode* n = STMhead(); n; n = n->next())
    if (MCnode_of(n)) stmts.push_back(n);
  ASSERT_EQ(stmts.size(), 4u);
  for (size_t i : {1u, 3u}) {  // as the target operand builder leaves them
    ExprRecord* e = MCnode_of(stmts[i])->operands[0]->expr;
    AMexp_minus_pc(e, kOpSub);
    AMexp_add_const(e, kOpSub, 2);
  }
  auto walk = [&](bool back_end) {
    size_t k = 0;
    for (StmtNode* n = STMfirst(); n; n = STMnext()) {
      if (!MCnode_of(n)) continue;
      const Ask& a = asks[k++];
      EXPECT_EQ(OSYbranch_size(a.kind, 6, MCnode_of(n)->operands[0]->expr, a.pc_relative),
                back_end ? a.in_back_end : a.later)
          << a.line << (back_end ? " (back end)" : " (later)");
    }
  };
  OSYbegin(1);
  g_run.phase = kPhaseBE;
  walk(true);
  EXPECT_EQ(OSYreference_count(section_->number), 2u);
  OSYlabel(section_->number, lab, 0x1040);
  OSYoptimize();
  g_run.phase = kPhaseOSYResize;
  walk(false);
  OSYcheck_handed_out();
}

}  // namespace
