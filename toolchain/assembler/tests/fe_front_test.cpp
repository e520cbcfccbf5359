// The statement front end: statement splitting, operation lookup, directive
// label rules, size suffixes and the end of the phase, run over small
// sources and checked by the messages and the statement list they leave.
#include <string>
#include <vector>

#include "kzasm/cpu_module.h"
#include "kzasm/fe.h"
#include "kzasm/isa.h"
#include "kzasm/sections.h"
#include "kzasm/mcgen.h"
#include "kzasm/stmt.h"
#include "kzasm/stmtpass.h"
#include "kzasm/symtab.h"
#include "kzasm/token.h"
#include "fe_fixture.h"
#include "kztest/regex.h"
#include "test_support.h"

namespace {

using namespace kzasm;

class FrontEndTest : public kzasm_test::FrontEndFixture {
 protected:
  // Runs the phase over the source; the numbers of the messages printed.
  std::vector<int> run(const std::string& source, uint32_t warning_level = 3) {
    g_opt[kOptWarningLevel].value = warning_level;
    assemble(source);
    const std::string out = output();
    std::vector<int> numbers;
    for (const kztest::RegexMatch& m : kztest::regex_all(out, "[WEF][0-9]([0-9]{3})A")) numbers.push_back(std::stoi(m[1]));
    return numbers;
  }

  std::vector<int> run_output() {
    const std::string out = output();
    std::vector<int> numbers;
    for (const kztest::RegexMatch& m : kztest::regex_all(out, "[WEF][0-9]([0-9]{3})A")) numbers.push_back(std::stoi(m[1]));
    return numbers;
  }

  std::vector<uint32_t> kinds() {
    std::vector<uint32_t> k;
    for (StmtNode* n = STMhead(); n; n = n->next())
      if (n->kind != kNodeEmpty) k.push_back(n->kind);
    return k;
  }
};

TEST_F(FrontEndTest, StatementFormsAndTheirMessages) {
  struct Case {
    const char* source;
    std::vector<int> messages;
  };
  const Case cases[] = {
      {" .SECTION C\n .END\n", {}},
      {" NOP\n", {502, 551}},                           // no section, no .END
      {" FROB R1\n .END\n", {502, 600}},                // unknown operation
      {" .FROB\n .END\n", {503}},                       // unknown directive
      {" R1 R2\n .END\n", {502, 600}},                  // register name as operation
      {" x:y\n .END\n", {502, 600}},                    // colon followed by a letter
      {"lab .END\n", {545}},                            // .END takes no label
      {" .EQU 5\n .END\n", {556}},                      // .EQU needs one
      {"R1: NOP\n .END\n", {537}},                      // register as label
      {" .END\n NOP\n NOP\n", {710}},                   // once, and nothing else
      {" .END\n\nlab:\n", {}},                          // empty and label-only lines pass
      {" .SECTION C\nlab: NOP\nlab: NOP\n .END\n", {525}},
      {" .DATA.Q 1\n", {625, 502, 551}},
      {" .BYTE.W 1\n", {626, 502, 551}},
      {" .FLOAT.D 1.0\n", {626, 502, 551}},
      {" .FLOAT.D,1.0\n", {605, 626, 502, 534, 551}},  // the suffix's end first
      {" .DATA.1 1\n", {605, 502, 551}},
      {" .data.b 1\n", {502, 551}},
      {" .SECTION C,CODE,DATA\n .END\n", {554}},
      {" .SECTION C,DIRONCE,ALIGN=4\n .END\n", {554}},
      {" .SECTION C,DIRONCE,LOCATE=0\n .END\n", {}},
      {" .SECTION C,CODE\n .SECTION C,DATA\n .END\n", {540}},
      {" .SECTION C,CODE\n .SECTION C,DATA,LOCATE=0\n .END\n", {540, 540}},  // each attribute
      {"S .STRUCT\n ._LINE 3\nS .ENDS\n .END\n", {}},  // debug directives are allowed
      {"S .STRUCT\n NOP\nS .ENDS\n .END\n", {522}},
      {" .SECTION C\n .FDATAB.D 0x100000000,1.0\n .END\n", {541}},  // 64-bit count
      {" .SECTION C,FAST\n .END\n", {542}},
      {" .SECTION C,LOCATE 4\n .END\n", {553}},
      {" .SECTION R1\n .END\n", {538}},
      {" .SECTION C\n .DATAB 4\n .END\n", {567}},
      {" .SECTION C\n .DATA 1,(2\n .END\n", {517}},
      {" .EXPORT\n .END\n", {567}},
      {" .IMPORT x\n .EXPORT x\n .END\n", {524}},
      {"v .EQU 1\nv .EQU 2\n .END\n", {525}},
      {" .SECTION C\n .FLOAT 0x3FC0000\n .END\n", {651}},   // image too short
      {" .SECTION C\n .FLOAT 0x3FC000001\n .END\n", {510, 652}},  // too long (the reader: too large)
      {" .SECTION C\n .FLOAT 1.0,R1\n .END\n", {534}},
      {"saved .REG (R0-R3)\n .END\n", {}},
      {" .REG (R0)\n .END\n", {556}},
      {"saved .REG\n .END\n", {567}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(run(c.source), c.messages);
    MCrelease_nodes();
    MMrelease();
  }
}

TEST_F(FrontEndTest, WarningsOfLevelThreeOnlyAtThatLevel) {
  EXPECT_EQ(run(" .END\n NOP\n", 2), std::vector<int>{});
  MMrelease();
  EXPECT_EQ(run(" .SECTION C\n", 2), std::vector<int>{});
}

TEST_F(FrontEndTest, SizeSuffixSetsTheSizeKind) {
  struct Case {
    const char* source;
    uint32_t size_kind;
  };
  const Case cases[] = {
      {" .DATA 1\n", kSizeW},       {" .DATA.B 1\n", kSizeB},      {" .DATA.Q 1\n", kSizeW},
      {" .FDATA.D 1.0\n", kSizeD},  {" .FLOAT.D 1.0\n", kSizeS},   {" .BYTE.W 1\n", kSizeB},
      {" .EXTEND 1\n", kSizeExt},   {" .RES.h 4\n", kSizeH},       {" .FRES.X 1\n", kSizeX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    run(c.source);
    EXPECT_EQ(FEsize_kind(), c.size_kind);
    MCrelease_nodes();
    MMrelease();
  }
}

TEST_F(FrontEndTest, InstructionsAndLabelsBecomeStatements) {
  EXPECT_EQ(run(" .SECTION C\nstart: ADD #1,R1\nloop NOP\n .END start\n"), std::vector<int>{});
  EXPECT_EQ(kinds(), (std::vector<uint32_t>{kNodeDirective, kNodeLabel, kNodeInstruction, kNodeLabel,
                                            kNodeInstruction, kNodeDirective}));
  EXPECT_TRUE(FEend_seen());
  EXPECT_NE(FEstart_expression(), nullptr);
  const AsmSymbol* loop = SYMfind_name("loop");
  ASSERT_NE(loop, nullptr);
  EXPECT_EQ(loop->kind, kSymLabel);
}

TEST_F(FrontEndTest, SectionPlacement) {
  EXPECT_EQ(run(" .SECTION A,DATA,LOCATE=0x2000\n .SECTION D,DUMMY,ALIGN=4\n .SECTION C\n .END\n"),
            std::vector<int>{});
  AsmSection* s = SEClist();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->type, kSecData);
  EXPECT_FALSE(s->relocatable);
  EXPECT_EQ(s->start, 0x2000u);
  ASSERT_NE(s = s->next, nullptr);
  EXPECT_EQ(s->type, kSecDummy);
  EXPECT_FALSE(s->relocatable);  // a DUMMY section loses ALIGN
  ASSERT_NE(s = s->next, nullptr);
  EXPECT_EQ(s->type, kSecCode);
  EXPECT_TRUE(s->relocatable);
  EXPECT_EQ(s->start, AMopt_value(kOptDefaultAlign));
}

// The statement pass after the front end: directive values and sizes. The
// section has the default alignment of 2, so word data gets warning 575.
TEST_F(FrontEndTest, StatementPassValuesAndChecks) {
  struct Case {
    const char* body;
    std::vector<int> messages;
    uint32_t size;  // of section C
  };
  const Case cases[] = {
      {" .BYTE 255,-128\n", {}, 2},
      {" .BYTE 256\n", {541}, 1},
      {" .BYTE 1\n .ALIGN 3\n", {565, 572}, 4},  // beyond the section's alignment
      {" .BYTE 1\n .ALIGN 0\n", {541}, 1},
      {" .BYTE 1\n .WORD 2\n", {575}, 8},  // the word is aligned; the section is not
      {" .DATAB.H 3,7\n .RES.W 2\n", {575}, 16},
      {" .DATAB.W 0x40000000,0\n", {575, 541}, 0},
      {" .SDATA \"ab\",\"c\"\n .SKIP 5\n", {}, 8},
      {" NOP\n .ORG 0\n", {711}, 2},
      // Repeat counts whose product may overflow: 32 leading zero bits of
      // count and unit together for .DATAB, 31 for .FDATAB and .SDATAB.
      {" .DATAB.W 0x20000000,0\n", {575, 541}, 0},
      {" .FDATAB 0x20000000,1.0\n", {575}, 0x80000000u},
      {" .SDATAB 0x80000000,\"ab\"\n", {541}, 0},
      {" .SDATAB 0x40000000,\"abc\"\n", {}, 0xC0000000u},
      {" .BYTE 1,2,3\nlab:\n .BYTE 4\n .ORG lab-2\n", {711}, 4},  // a label of the section
      {" .BYTE 1\n .SECTION D,DATA\nd:\n .SECTION C\n .ORG d\n", {552}, 1},
      {"k .EQU 0\nv .EQU 4/k\n", {512}, 0},       // evaluated in the pass
      {"k .EQU 0\n .DATAB 2,4/k\n", {512, 575}, 8},
      {"lab:\nv .EQU lab*2\n", {532}, 0},         // too complex
      {" .BYTE 1\n .ORG lab*2\nlab:\n", {533}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    std::vector<int> messages = run(std::string(" .SECTION C,DATA\n") + c.body + " .END\n");
    g_run.phase = kPhaseBE;
    STMpass();
    const std::vector<int> more = run_output();
    messages.insert(messages.end(), more.begin(), more.end());
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(SEClist()->size, c.size);
    g_run.phase = kPhaseFE;
    MCrelease_nodes();
    MMrelease();
  }
}

TEST_F(FrontEndTest, LabelsTakeTheirLocations) {
  run(" .SECTION A,CODE,LOCATE=0x100\nfirst: NOP\nsecond: .WORD second\n .END first\n");
  g_run.phase = kPhaseBE;
  STMpass();
  EXPECT_EQ(SYMfind_name("first")->value, 0x100u);
  EXPECT_EQ(SYMfind_name("second")->value, 0x104u);
  AsmSection* s = nullptr;
  uint32_t offset = 7;
  ASSERT_TRUE(STMentry(s, offset));
  EXPECT_EQ(s, SEClist());
  EXPECT_EQ(offset, 0u);
}

TEST_F(FrontEndTest, RegisterListSymbol) {
  EXPECT_EQ(run("saved .REG (R0-R3,R8)\n .END\n"), std::vector<int>{});
  const AsmSymbol* sym = SYMfind_name("saved");
  ASSERT_NE(sym, nullptr);
  EXPECT_EQ(sym->kind, kSymRegList);
  EXPECT_EQ(sym->reg_mask, 0x10Fu);
}

TEST_F(FrontEndTest, TopOperationOptionTakesColumnOneNames) {
  g_opt[kOptTopOperation].specified = 1;
  EXPECT_EQ(run(" .SECTION C\nNOP\nval .EQU 3\n .END\n"), std::vector<int>{600});
}

}  // namespace
