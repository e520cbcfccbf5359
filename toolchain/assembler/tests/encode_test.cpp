// Instruction encodings: the code words of each instruction form with the
// messages they give, fixups of values that are not yet known, the BAND
// splitting, the long-branch and call expansions and the size classes.
#include <algorithm>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "isa_fixture.h"
#include "kzasm/options.h"

namespace {

using namespace kzasm;
using Words = std::vector<uint16_t>;

// The tests share the fixture's state: assemble() encodes one line at section_->location and moves
// it on, fixups_ collects across calls, and output() hands over the messages gathered since it was
// last called. A test that depends on one of these has to reset it first.
class EncodeTest : public kzasm_test::IsaFixture {};

struct EncodeCase {
  const char* line;
  Words words;
  const char* message;  // a text the output must contain, or null for none
};

TEST_F(EncodeTest, InstructionForms) {
  // DIV expands to 36 words, of which the one in the middle is repeated 32 times.
  const Words div = [] {
    Words w{0x9744};
    w.insert(w.end(), 32, 0x9764);
    w.insert(w.end(), {0x9774, 0x9F60, 0x9F70});
    return w;
  }();
  // A value out of range is reported but still encoded with its low bits: ADD #16 gives 0xA501,
  // the word of ADD2 #-16. Offsets are scaled by the access size, so -8 from R14 is stored as -2,
  // the FE in 0x2FE3. Branches count halfwords from the next instruction: from 0x1000, CALL 0x1100
  // stores (0x100 - 2) / 2 = 0x7F. BAND and BOR leave out a half that would change nothing, so BOR
  // #0 gives no code at all.
  const EncodeCase cases[] = {
      {"NOP", {0x9FA0}, nullptr},
      {"ADD #15,R1", {0xA4F1}, nullptr},
      {"ADD #-1,R1", {0xA5F1}, nullptr},
      {"ADD R1,R2", {0xA612}, nullptr},
      {"ADD2 #3,R1", {0xA531}, "E4541A: Value out of range (in operand 1)"},
      {"ADD2 #-16,R1", {0xA501}, nullptr},
      {"ADD #16,R1", {0xA501}, "E4541A"},
      {"CMP #3,R4", {0xA834}, nullptr},
      {"LSL #20,R2", {0xB542}, nullptr},
      {"LSR2 #3,R2", {0xB132}, nullptr},
      {"AND R1,R2", {0x8212}, nullptr},
      {"AND R1,@R2", {0x8412}, nullptr},
      {"SUB R3,R4", {0xAC34}, nullptr},
      {"BANDL #5,@R3", {0x8053}, nullptr},
      {"BAND #0xF0,@R3", {0x8003}, nullptr},
      {"BAND #0x0F,@R3", {0x8103}, nullptr},
      {"BOR #0,@R3", {}, nullptr},
      {"BOR #0x21,@R3", {0x9013, 0x9123}, nullptr},
      {"DIV R4", div, nullptr},
      {"DIV0U R2", {0x9752}, nullptr},
      {"RET", {0x9720}, nullptr},
      {"RETI", {0x9730}, nullptr},
      {"LDM (R0,R8)", {0x8C01, 0x8D01}, nullptr},
      {"STM (R0,R8)", {0x8F80, 0x8E80}, nullptr},
      {"LDM0 (R0,R8)", {0x8C01}, "W1802A"},
      {"STM1 (R8,R15)", {0x8F81}, nullptr},
      {"LD @(R15,64),R1", {0x0301}, "E4541A: Value out of range (in operand 1)"},
      {"LD @(R15,6),R1", {0x0311}, "W1801A: Value not a multiple of 4 (in operand 1)"},
      {"LD @R2,R3", {0x0423}, nullptr},
      {"LD @(R13,R2),R3", {0x0023}, nullptr},
      {"LD @(R14,-8),R3", {0x2FE3}, nullptr},
      {"LD @R15+,R1", {0x0701}, nullptr},
      {"LD @R15+,MDH", {0x0784}, nullptr},
      {"LD @R15+,PS", {0x0790}, nullptr},
      {"LD @R2,MDH", {}, "E4543A: Register not allowed here (in operand 2)"},
      {"LD @R14+,R1", {}, "E4629A: Operand syntax error (+)"},
      {"ST R1,@-R15", {0x1701}, nullptr},
      {"ST PS,@-R15", {0x1790}, nullptr},
      {"ST R1,@(R14,4)", {0x3011}, nullptr},
      {"STH R1,@(R14,3)", {0x5011}, "W1800A"},
      {"LDUB @(R14,3),R1", {0x6031}, nullptr},
      {"MOV R1,R2", {0x8B12}, nullptr},
      {"MOV TBR,R2", {0xB702}, nullptr},
      {"MOV PS,R2", {0x1712}, nullptr},
      {"MOV R1,RP", {0xB311}, nullptr},
      {"MOV R1,PS", {0x0711}, nullptr},
      {"MOV TBR,RP", {}, "E4639A"},
      {"XCHB @R1,R2", {0x8A12}, nullptr},
      {"INT #9", {0x1F09}, nullptr},
      {"ADDSP #-4", {0xA3FF}, nullptr},
      {"ENTER #2", {0x0F00}, "W1998A"},
      {"ENTER #6", {0x0F01}, "W1801A"},
      {"CALL @R2", {0x9712}, nullptr},
      {"CALL:D @R2", {0x9F12}, nullptr},
      {"CALL 0x1100", {0xD07F}, nullptr},
      {"BRA $", {0xE0FF}, nullptr},
      {"BEQ 0x1011", {0xE207}, "W1800A"},
      {"BNE 0x2000", {0xE3FF}, "E4541A"},
      {"JMP:D @R3", {0x9F03}, nullptr},
      {"DMOV @R15+,@0x40", {0x1B10}, nullptr},
      {"DMOV R13,@0x40", {0x1810}, nullptr},
      {"DMOV @0x40,@R13+", {0x0C10}, nullptr},
      {"DMOVB @0x41,R13", {0x0A41}, nullptr},
      {"DMOV R12,@0x40", {}, "E4802A: Register not allowed for this instruction (in operand 1)"},
      {"DMOV R13,R13", {}, "E4639A"},
      {"LDI #255,R0", {0xCFF0}, nullptr},
      {"LDI #256,R0", {0x9B00, 0x0100}, nullptr},
      {"LDI #0x12345,R2", {0x9B12, 0x2345}, nullptr},
      {"LDI #-1,R0", {0x9F80, 0xFFFF, 0xFFFF}, nullptr},
      {"LDI:32 #5,R1", {0x9F81, 0x0000, 0x0005}, nullptr},
      {"LDI:8 #300,R1", {0xC2C1}, "E4541A"},
      {"SRCH0 R1", {0x97C1}, nullptr},
      {"ANDH R1,@R2", {0x8512}, nullptr},
      {"EXTSB R3", {0x9783}, nullptr},
      {"LEAVE", {0x9F90}, nullptr},
      {"INTE", {0x9F30}, nullptr},
      {"LDRES @R1+,#3", {0xBC31}, nullptr},
      {"STRES #3,@R1+", {0xBD31}, nullptr},
      {"LDRES @R1,#3", {0xBC31}, "W1629A: Operand syntax error (in operand 1)"},
  };
  for (const EncodeCase& c : cases) {
    SCOPED_TRACE(c.line);
    // Each line moves the location on, and the branch rows hold just for 0x1000. The output() call
    // drops messages left from before, so the check below sees those of this line alone.
    section_->location = 0x1000;
    output();
    EXPECT_EQ(assemble(c.line), c.words);
    const std::string out = output();
    // A row without a message demands silence, so an unexpected warning fails it even if the words
    // are right.
    if (c.message) {
      EXPECT_NE(out.find(c.message), std::string::npos) << out;
    } else {
      EXPECT_EQ(out, "");
    }
  }
}

// The option changes the severity and not the code: 300 is 0x12C, and the field keeps 0x2C with or
// without it.
TEST_F(EncodeTest, OverflowWarningOption) {
  g_opt[kOptOverflowWarn].specified = 1;
  EXPECT_EQ(assemble("INT #300"), (Words{0x1F2C}));
  EXPECT_NE(output().find("W1541A: Value out of range (in operand 1)"), std::string::npos);
  // Branch targets warn only with BRA_OVFW too.
  section_->location = 0x1000;
  EXPECT_EQ(assemble("BNE 0x2000"), (Words{0xE3FF}));
  EXPECT_NE(output().find("E4541A"), std::string::npos);
  g_opt[kOptBranchOverflow].specified = 1;
  // The previous branch moved the location, and the distance must be out of reach in the same way
  // again for the two severities to be compared.
  section_->location = 0x1000;
  assemble("BNE 0x2000");
  EXPECT_NE(output().find("W1541A"), std::string::npos);
}

// The channel sits in the low bits of the first word, so 0x9FC0 becomes 0x9FC3. COPOP names its
// channel as an operand, which lands in the same place. A register that is not allowed is
// reported, yet the words are still produced.
TEST_F(EncodeTest, FpuChannelInFirstWord) {
  g_cpu.fpu_channel = 3;
  EXPECT_EQ(assemble("FADD FR1,FR2"), (Words{0x9FC3, 0x2012}));
  EXPECT_EQ(assemble("FLD R4,FR5"), (Words{0x9FD3, 0x8045}));
  EXPECT_EQ(assemble("FMAC PR,FR1"), (Words{0x9FC3, 0x48F1}));
  EXPECT_NE(output().find("E4802A: Register not allowed for this instruction (in operand 1)"), std::string::npos);
  EXPECT_EQ(assemble("FSAVE PR_PTR,R1"), (Words{0x9FF3, 0xC911}));
  EXPECT_NE(output().find("E4802A"), std::string::npos);
  EXPECT_EQ(assemble("COPOP #3,#0x12,CR1,CR2"), (Words{0x9FC3, 0x1212}));
}

// A field is given as byte offset, first bit counted from the high end of that byte, and length in
// bits. For ADD, {0, 7, 5} starts at the lowest bit of the first byte and takes the high half of
// the second, the same five bits that turn 0xA4 into 0xA5 for negative values. The words hold zero
// where the value will go.
TEST_F(EncodeTest, UnknownValuesLeaveFieldsToFixups) {
  struct Case {
    const char* line;
    Words words;
    std::vector<Field> fields;
  } cases[] = {
      {"LDI:8 #ext,R1", {0xC001}, {{0, 4, 8}}},
      {"LDI:32 #ext,R1", {0x9F81, 0, 0}, {{2, 0, 32}}},
      {"LDI:20 #ext,R1", {0x9B01, 0}, {{1, 0, 4}}},
      {"ADD #ext,R1", {0xA401}, {{0, 7, 5}}},
      {"INT #ext", {0x1F00}, {{1, 0, 8}}},
      {"BANDL #ext,@R2", {0x8002}, {{1, 0, 4}}},
      {"CALL ext", {0xD000}, {{0, 5, 11}}},
      {"DMOV @ext,R13", {0x0800}, {{1, 0, 8}}},
      {"COPOP #ext,#ext,CR1,CR2", {0x9FC0, 0x0012}, {{0, 12, 4}, {2, 0, 8}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Fixups pile up over calls, so without this the second row would also see those of the first.
    fixups_.clear();
    EXPECT_EQ(assemble(c.line), c.words);
    EXPECT_EQ(fixups_, c.fields);
  }
  // An unknown BAND mask needs both halves.
  fixups_.clear();
  // With a known mask a half that is all ones is left out; here neither half can be ruled out, so
  // both words come out, each with a fixup of its own.
  EXPECT_EQ(assemble("BAND #ext,@R3"), (Words{0x8003, 0x8103}));
  EXPECT_EQ(fixups_.size(), 2u);
  // LDI without a size and with an unknown value takes the 32-bit form.
  EXPECT_EQ(assemble("LDI #ext,R3"), (Words{0x9F83, 0, 0}));
}

TEST_F(EncodeTest, ReevaluatedStatementGetsLengthOnly) {
  // Under the re-evaluation mark: the length, but no bytes, fixups or
  // range messages; the same statement later gives all of them.
  reeval_ = true;
  fixups_.clear();
  EXPECT_EQ(assemble("LDI:32 #ext,R1"), Words{});
  EXPECT_EQ(assemble("INT #300"), Words{});
  EXPECT_EQ(lengths_, (std::vector<uint32_t>{6, 2}));
  EXPECT_TRUE(fixups_.empty());
  // The number is searched without its severity, so this rules out both the error 4541 and the
  // warning 1541.
  EXPECT_EQ(output().find("541"), std::string::npos);
  reeval_ = false;
  EXPECT_EQ(assemble("INT #300"), (Words{0x1F2C}));
  EXPECT_NE(output().find("E4541A"), std::string::npos);
}

// The failed division still leaves a complete instruction, with zero in the field.
TEST_F(EncodeTest, DivisionByZeroNamesTheOperand) {
  EXPECT_EQ(assemble("INT #1/0"), (Words{0x1F00}));
  EXPECT_NE(output().find("E4512A: Division by zero (in operand 1)"), std::string::npos);
}

// Nothing is compared here: the test holds if each call returns, and output() just empties the
// message buffer between prefixes.
TEST_F(EncodeTest, TruncatedStatementsAreRefusedCleanly) {
  // Every prefix of these lines parses and encodes or is refused with a
  // message, and never reads past its operands.
  const char* lines[] = {"LD @(R14,-8),R3", "DMOV @R13+,@0x40", "ST R1,@-(R15)", "LDM (R0,R2-R5,A)",
                         "BEQ20:D 0x3000,R1", "COPOP #3,#0x12,CR1,CR2", "BAND #0xF0,@R3",
                         "LD @(R13,R2)+,R1", "CALL @(R4)"};
  for (const char* line : lines) {
    const std::string text = line;
    // The first prefix is the mnemonic with its blank and no operand; the last, at n equal to the
    // size, is the whole line.
    for (size_t n = text.find(' ') + 1; n <= text.size(); ++n) {
      SCOPED_TRACE(text.substr(0, n));
      section_->location = 0x1000;
      assemble(text.substr(0, n));
      output();
    }
  }
}

// The second word is the same 0x9FA0 that NOP gives in the table of forms, so the statement grows
// from two bytes to four.
TEST_F(EncodeTest, ChipErratumAddsNopBehindReti) {
  g_cpu.chip_erratum = true;
  EXPECT_EQ(assemble("RETI"), (Words{0x9730, 0x9FA0}));
}

TEST_F(EncodeTest, OddLocationIsPaddedWithError) {
  section_->location = 0x1001;
  assemble("NOP");
  EXPECT_NE(output().find("E4654A: Location not aligned (align value = 2)"), std::string::npos);
}

// The P forms load the distance from __CODE_TOP and add the base register: for PBRA32, 0x100000 -
// 0x1000 = 0xFF000 is split into 0x000F and 0xF000, and 0xA6B3 adds R11 to R3. Conditional forms
// first branch on the opposite condition past the rest: PBNE20 is 10 bytes long, so its BEQ stores
// (10 - 2) / 2 = 4.
TEST_F(EncodeTest, LongBranchExpansions) {
  AsmSymbol* top = nullptr;
  SYMdef_equ("__CODE_TOP", &top);
  top->value = 0x1000;
  top->flags = 0;  // defined before the statements below
  top->def_line = 0;
  struct Case {
    const char* line;
    Words words;
  } cases[] = {
      // Within reach: the short form alone.
      {"BEQ20 0x1010,R1", {0xE207}},
      {"CALL20 0x1100,R2", {0xD07F}},
      {"CALL32:D 0x1100,R2", {0xD87F}},
      // Out of reach: skip branch, load, jump.
      {"BEQ20:D 0x3000,R1", {0xE303, 0x9B01, 0x3000, 0x9F01}},
      {"BEQ32 0x3000,R1", {0xE304, 0x9F81, 0x0000, 0x3000, 0x9701}},
      {"CALL20 0x9000,R2", {0x9B02, 0x9000, 0x9712}},
      {"BRA20 0x9000,R4", {0x9B04, 0x9000, 0x9704}},
      {"BRA20:D 0x9000,R4", {0x9B04, 0x9000, 0x9F04}},
      {"PBRA32 0x100000,R3", {0x9F83, 0x000F, 0xF000, 0xA6B3, 0x9703}},
      {"PBNE20 0x9000,R3", {0xE204, 0x9B03, 0x8000, 0xA6B3, 0x9703}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Reach is judged from the location, so every row must start at the same one; after a long
    // expansion the next short form would not be encoded with the expected distance.
    section_->location = 0x1000;
    EXPECT_EQ(assemble(c.line), c.words);
    EXPECT_EQ(output(), "");
  }
  // With R10 as base register the add changes from 0xA6B3 to 0xA6A3, which shows that the register
  // is read from g_cpu and not built into the expansion.
  g_cpu.code_base_register = 10;
  section_->location = 0x1000;
  EXPECT_EQ(assemble("PCALL20 0x9000,R3"), (Words{0x9B03, 0x8000, 0xA6A3, 0x9713}));
}

TEST_F(EncodeTest, UndecidedSizeRecordsLengthOnly) {
  // A host whose optimiser has not decided: the statement gets the
  // expansion size and no code.
  struct Host : McHost {
    // The host is handed the inserted nodes and the fixups below, and as it keeps none of them it
    // has to free them itself.
    void insert(InstructionNode* n) override { ISAfree_node(n); }
    void replaced() override {}
    void code(const uint8_t*, uint32_t n, McFixup* f) override {
      coded += n;
      BMGfree_fixups(f);
    }
    void length(uint32_t n) override { recorded = n; }
    // The answer -1 stands for "not decided yet" and is what sends BMGmain down the path that
    // records a length instead of code.
    int branch_size(uint32_t, uint32_t, ExprRecord*) override { return -1; }
    uint32_t recorded = 0, coded = 0;
  } host;
  InstructionNode* n = parse("BEQ20:D 0x3000,R1");
  ASSERT_NE(n, nullptr);
  BMGset_host(&host);
  EXPECT_EQ(BMGmain(*n), 0);
  // Eight bytes are the four words of the long BEQ20:D form: skip branch, two words of load, and
  // jump.
  EXPECT_EQ(host.recorded, 8u);
  EXPECT_EQ(host.coded, 0u);
  InstructionNode* l = parse("LDI #5,R1");
  ASSERT_NE(l, nullptr);
  // Parsing has already picked a sized form for the known value 5, so the unsized mnemonic is put
  // back by hand. Its length is then that of the longest load, three words or 6 bytes.
  l->mnemonic = kMnLdi;  // as with a value the selection step could not size
  EXPECT_EQ(BMGmain(*l), 0);
  EXPECT_EQ(host.recorded, 6u);
  // The local host dies with this test, so the fixture must be made the host again or the pointer
  // would dangle.
  BMGset_host(this);
}

// The delta is the change from the longest form and the growth the change from the shortest. For
// variant 13 these forms have 6, 4 and 2 bytes: 255 takes the shortest, which gives -4 and 0,
// while 256 takes the middle one with -2 and 2. A negative value does not fit the 20-bit form, so
// -1 needs all 32 bits. Short branches reach from -256 to 254.
TEST(SizeClasses, BranchSize) {
  struct Case {
    uint32_t variant;
    int32_t value;
    int cls;
    int32_t delta, growth;
  } cases[] = {
      {13, 255, kSizeLdi8, -4, 0},     {13, 256, kSizeLong20, -2, 2}, {13, -1, kSizeLong32, 0, 4},
      {13, 0x100000, kSizeLong32, 0, 4}, {2, 254, kSizeShortBranch, -4, 0}, {2, 256, kSizeLong20, 0, 4},
      {2, -256, kSizeShortBranch, -4, 0}, {4, -2048, kSizeShortCall, -6, 0}, {4, 2048, kSizeLong32, 0, 6},
      {12, 100, kSizeShortBranch, -10, 0}, {9, -300, kSizeLong20, 0, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.variant << " " << c.value);
    int32_t delta = 0, growth = 0;
    EXPECT_EQ(CPUbranch_size(c.variant, c.value, delta, growth), c.cls);
    EXPECT_EQ(delta, c.delta);
    EXPECT_EQ(growth, c.growth);
  }
}

// A value past the short range settles the long form only if the third argument is past it as
// well: for variant 13, 300 with 10 stays undecided, and 300 with 300 becomes the 20-bit form.
TEST(SizeClasses, BranchSizeWhileSizesChange) {
  int32_t delta = 0, growth = 0;
  // The saved bytes count against the reach only when asked to.
  EXPECT_EQ(CPUbranch_size_next(2, 256, 0, delta, growth, 1, 0), kSizeShortBranch);
  EXPECT_EQ(CPUbranch_size_next(2, 256, 0, delta, growth, 0, 0), kSizeUndecided);
  // The growth is reported even while the size is open, here the 4 bytes that the long form would
  // add.
  EXPECT_EQ(growth, 4);
  OSYforce_decision = 1;
  EXPECT_EQ(CPUbranch_size_next(2, 256, 0, delta, growth, 0, 0), kSizeLong20);
  // The switch is global; left on, it would turn the undecided result expected further down into a
  // decided one.
  OSYforce_decision = 0;
  EXPECT_EQ(CPUbranch_size_next(2, 400, 300, delta, growth, 0, 0), kSizeLong20);
  EXPECT_EQ(CPUbranch_size_next(13, 258, 0, delta, growth, 1, 1), kSizeLdi8);
  EXPECT_EQ(CPUbranch_size_next(13, 300, 10, delta, growth, 0, 0), kSizeUndecided);
  EXPECT_EQ(CPUbranch_size_next(13, 300, 300, delta, growth, 0, 0), kSizeLong20);
  EXPECT_EQ(CPUbranch_size_next(13, -5, -5, delta, growth, 0, 0), kSizeLong32);
  EXPECT_EQ(CPUshort_size(0, 8), 6);
}

}  // namespace

namespace {

using namespace kzasm;

class StatementCodeTest : public kzasm_test::IsaFixture {};

// Lines are parsed into stored statement records first and encoded in a second walk. Encoding a
// statement may insert its expansion behind it, and the same walk then reaches and encodes the
// inserted statements.
TEST_F(StatementCodeTest, WalkEncodesRecordsAndExpansions) {
  // The fixture's own consumer just collects nodes; this one puts each into the statement list,
  // which the walk below needs.
  FOPset_node_consumer(MCstore_instruction);
  for (const char* line : {"ADD #15,R1", "BAND #0xF0,@R3", "BEQ20:D 0x3000,R1", "LDI:8 #ext,R2", "NOP"}) {
    parse(line);
    STMadd_pending_lines(1);
    STMfinish_line();
  }
  output();
  g_run.phase = kPhaseBE;
  std::vector<uint16_t> words;
  std::vector<uint32_t> locations;
  const InstrRecord* ext = nullptr;
  for (StmtNode* n = STMfirst(); n; n = STMnext()) {
    // The location is set once, at the head of the list; from there on the encoded lengths alone
    // move it, which is what the list of locations checks.
    if (n == STMhead()) section_->location = 0x1000;
    if (n->kind != kNodeInstruction) continue;
    locations.push_back(section_->location);
    ASSERT_EQ(MCencode_current(), 0);
    const InstrRecord* r = n->payload.instr;
    // A record's id is the mnemonic plus one, so a plain comparison with kMnLdi8 would pick the
    // wrong statement.
    if (r->id == kMnLdi8 + 1) ext = r;
    // Code is held as bytes, high byte first, and is joined to words here. A statement replaced by
    // its expansion has length 0 and adds nothing.
    for (uint32_t i = 0; i + 1 < r->code_length; i += 2)
      words.push_back(static_cast<uint16_t>(INSTcode(*r)[i] << 8 | INSTcode(*r)[i + 1]));
  }
  EXPECT_EQ(words, (std::vector<uint16_t>{0xA4F1, 0x8003, 0xE303, 0x9B01, 0x3000, 0x9F01, 0x9FA0}));
  // ADD, BAND (no code), BANDL, BEQ20:D (no code), BNE, LDI:20, JMP:D,
  // LDI:8, NOP.
  EXPECT_EQ(locations, (std::vector<uint32_t>{0x1000, 0x1002, 0x1002, 0x1004, 0x1004, 0x1006, 0x100A, 0x100C,
                                              0x100E}));
  // A value not yet known: the length now, the code in a later phase.
  ASSERT_NE(ext, nullptr);
  // The size is already 2 while no code is there, and so the NOP behind it lands at 0x100E and not
  // at 0x100C.
  EXPECT_EQ(ext->size, 2);
  EXPECT_EQ(ext->code_length, 0);
  EXPECT_STREQ(MCmnemonic_name(ext->id), "LDI:8");
  EXPECT_STREQ(MCmnemonic_name(STMnop_record().id), "NOP");
}

}  // namespace

namespace {

using namespace kzasm;

// Every field of a node and of what it owns, symbols by name.
std::string dump_expr(const ExprRecord* e) {
  // Pointers differ between a node and its copy, so for the working list just the relation is
  // written: none, the same array as the items, or one of its own. Its contents do not show here.
  if (!e) return "-";
  std::string s = "e" + std::to_string(e->symbolic) + "," + std::to_string(e->symbolic_count) + "," +
                  std::to_string(e->slot_count) + "," + std::to_string(e->work_count) + "," +
                  std::to_string(e->flags) + "," + std::to_string(e->state) + "," + std::to_string(e->warned) +
                  (e->work == nullptr ? ",w0" : e->work == e->items ? ",wi" : ",w?") + "[";
  // All slots are written, not just those counted as symbolic, so a difference in an otherwise
  // idle slot shows too. The test of items covers a record without an array.
  for (uint32_t i = 0; e->items && i < e->slot_count; ++i) {
    const ExprItem& it = e->items[i];
    s += std::to_string(it.kind) + "/" + std::to_string(it.is_signed) + "/" + std::to_string(it.last) + "/" +
         std::to_string(it.pad) + "/" + std::to_string(it.w[0]) + "/" + std::to_string(it.w[1]) + "/" +
         std::to_string(it.w[2]) + "/" + (it.sym ? TXTstr(it.sym->name) : "") + " ";
  }
  return s + "]";
}

// Two nodes count as equal if these texts are equal, so a field that is added to the node but not
// here would go unchecked. A missing operand is written as "-", which keeps the later ones in
// their positions.
std::string dump_node(const InstructionNode& n) {
  std::string s = std::to_string(n.mnemonic) + ":" + std::to_string(n.flags);
  for (uint8_t x : n.suffixes) s += "," + std::to_string(x);
  for (const OperandDescriptor* d : n.operands) {
    if (!d) {
      s += " |-";
      continue;
    }
    s += " |" + std::to_string(d->form) + "," + std::to_string(d->count) + "," + std::to_string(d->depth) + "," +
         std::to_string(d->mode) + "," + std::to_string(d->group) + "," + std::to_string(d->reg) + "," +
         std::to_string(d->mask) + " " + dump_expr(d->expr);
    for (const OperandTerm* t = d->terms; t; t = t->next)
      s += " t" + std::to_string(t->kind) + "," + std::to_string(t->group) + "," + std::to_string(t->width) + "," +
           std::to_string(t->post_increment) + "," + std::to_string(t->reg) + " " + dump_expr(t->expr);
  }
  return s;
}

class PackedNodeTest : public kzasm_test::IsaFixture {};

// Each node is packed and unpacked without being encoded, over lines that cover registers, masks,
// memory forms, suffixes and expressions with and without a symbol.
TEST_F(PackedNodeTest, PackedNodesComeBackFieldForField) {
  for (const char* line :
       {"NOP", "ADD #-1,R1", "ADD R1,R2", "LSL #20,R2", "BAND #0xF0,@R3", "LDM (R0,R8)", "STM1 (R8,R15)",
        "LD @(R15,64),R1", "LD @(R13,R2),R3", "LD @(R14,-8),R3", "LD @R15+,PS", "ST R1,@-R15", "MOV TBR,RP",
        "CALL:D @R2", "BRA $", "BNE 0x2000", "BEQ fwd+4*(2-1)", "DMOV @R15+,@0x40", "DMOVB @0x41,R13",
        "LDI #0x12345,R2", "LDI:32 #fwd-$,R1", "LDI:20 #-(fwd>>2),R9", "LDRES @R1+,#3", "ENTER #6"}) {
    InstructionNode* n = parse(line);
    ASSERT_NE(n, nullptr) << line;
    InstrRecord r;
    ASSERT_TRUE(MCpack_record(r, *n)) << line;
    InstructionNode* back = MCunpack_record(r);
    ASSERT_NE(back, nullptr) << line;
    EXPECT_EQ(dump_node(*back), dump_node(*n)) << line;
    // The unpacked node belongs to the caller, whereas the parsed one is left to the fixture.
    ISAfree_node(back);
  }
  output();
}

// Items are packed by their fields: values of every length, the high words
// and the symbol, and the items whose kind, marks or pad byte take the
// whole form; the working list comes back as well.
TEST_F(PackedNodeTest, ItemsComeBackWithEveryField) {
  // The line is parsed just to get a valid node whose expression starts with a symbol; its items
  // are then replaced by the table.
  InstructionNode* n = parse("BEQ fwd+4*(2-1)");
  ASSERT_NE(n, nullptr);
  ExprRecord* e = nullptr;
  for (OperandDescriptor* d : n->operands)
    if (d && d->expr) e = d->expr;
  ASSERT_NE(e, nullptr);
  AsmSymbol* sym = e->items[0].sym;
  struct Item {
    uint8_t kind, is_signed, last, pad;
    uint32_t w0, w1, w2;
    bool with_symbol;
  };
  // The constants sit on both sides of the byte and halfword limits, such as 0xFF and 0x100 or
  // 0xFFFF and 0x10000, where the packed length of a value changes.
  const Item table[] = {
      {kItemConst, 0, 0, 0, 0, 0, 0, false},          {kItemConst, 1, 0, 0, 0xFF, 0, 0, false},
      {kItemConst, 0, 0, 0, 0x100, 0, 0, false},      {kItemConst, 0, 0, 0, 0xFFFF, 0, 0, false},
      {kItemConst, 1, 0, 0, 0x10000, 0, 0, false},    {kItemConst, 0, 0, 0, 0xFFFFFFF8u, 0, 0, false},
      {kItemConst64, 1, 0, 0, 0, 0x80000000u, 0x7FFFFFFFu, false}, {kItemSymbol, 0, 0, 0, 0, 0, 0, true},
      {kItemSymbol, 1, 0, 0, 0x1234, 0, 5, true},     {kItemOperator, 0, 0, 0, kOpSub, 0, 0, false},
      {9, 0, 0, 0, 1, 2, 3, false},                   {kItemConst, 2, 0, 0, 7, 0, 0, false},
      {kItemConst, 0, 3, 0, 7, 0, 0, false},          {kItemConst, 0, 0, 0x5A, 7, 0, 0, true},
      {kItemLocation, 0, 1, 0, 0, 0, 0, false},
  };
  constexpr uint8_t count = sizeof table / sizeof table[0];
  auto fill = [&](ExprItem* items) {
    for (uint8_t i = 0; i < count; ++i) {
      const Item& t = table[i];
      items[i].kind = t.kind;
      items[i].is_signed = t.is_signed;
      items[i].last = t.last;
      items[i].pad = t.pad;
      items[i].w[0] = t.w0;
      items[i].w[1] = t.w1;
      items[i].w[2] = t.w2;
      items[i].sym = t.with_symbol ? sym : nullptr;
    }
  };
  // The working list may be the item array itself, so it is deleted only when it is separate, and
  // before the items go; otherwise the same array would be freed twice.
  if (e->work && e->work != e->items) delete[] e->work;
  delete[] e->items;
  e->items = new ExprItem[count]();
  e->slot_count = count;
  fill(e->items);
  e->work = new ExprItem[count]();
  e->work_count = count;
  fill(e->work);
  // The working list gets the same items in reverse order, so a copy that returned the item list
  // in its place would not compare equal.
  std::reverse(e->work, e->work + count);
  // This writes the contents that dump_expr leaves out of its text.
  auto dump_work = [](const ExprRecord* r) {
    std::string s;
    for (uint32_t i = 0; i < r->work_count; ++i) {
      const ExprItem& it = r->work[i];
      s += std::to_string(it.kind) + "/" + std::to_string(it.is_signed) + "/" + std::to_string(it.last) + "/" +
           std::to_string(it.pad) + "/" + std::to_string(it.w[0]) + "/" + std::to_string(it.w[1]) + "/" +
           std::to_string(it.w[2]) + "/" + (it.sym ? TXTstr(it.sym->name) : "") + " ";
    }
    return s;
  };
  InstrRecord r;
  ASSERT_TRUE(MCpack_record(r, *n));
  // With this many items the packed form does not fit into the record and is held in a block
  // apart.
  EXPECT_EQ(r.held, kHeldPackedApart);
  InstructionNode* back = MCunpack_record(r);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(dump_node(*back), dump_node(*n));
  const ExprRecord* be = nullptr;
  for (const OperandDescriptor* d : back->operands)
    if (d && d->expr) be = d->expr;
  ASSERT_NE(be, nullptr);
  // The unpacked record must have a working list of its own; sharing the item array would lose the
  // reversed order.
  ASSERT_NE(be->work, be->items);
  EXPECT_EQ(dump_work(be), dump_work(e));
  ISAfree_node(back);
  output();
}

// Each line is parsed twice: once to dump the plain node, and once through the store, to follow
// its record from packed to unpacked and back.
TEST_F(PackedNodeTest, RecordsStayPackedUntilAPhaseAsksForTheNode) {
  struct Case {
    const char* line;
    uint8_t held;
  };
  for (const Case c : {Case{"MOV R1,R6", kHeldPackedInPlace}, Case{"LDI:32 #0x12345678,R8", kHeldPackedInPlace},
                       Case{"LD @(R14,-8),R3", kHeldPackedApart}}) {
    InstructionNode* parsed = parse(c.line);
    ASSERT_NE(parsed, nullptr);
    const std::string expected = dump_node(*parsed);
    ISAfree_node(parsed);
    // The node was freed by hand just above, so its pointer has to leave the fixture's list too.
    nodes_.clear();
    FOPset_node_consumer(MCstore_instruction);
    parse(c.line);
    const StmtNode* n = STMcurrent();
    ASSERT_EQ(n->kind, kNodeInstruction);
    EXPECT_EQ(n->payload.instr->held, c.held) << c.line;
    EXPECT_EQ(INSTcode(*n->payload.instr), nullptr);
    uint16_t mnemonic = 0;
    // The mnemonic is asked for before the node is, so it has to come out of the packed record.
    ASSERT_TRUE(MCmnemonic_of(n, mnemonic));
    EXPECT_EQ(mnemonic, n->payload.instr->id - 1);
    const InstructionNode* node = MCnode_of(n);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(n->payload.instr->held, kHeldNode);
    // A second request gives the same pointer: once unpacked, the node stays in the record until
    // it is packed again.
    EXPECT_EQ(MCnode_of(n), node);
    EXPECT_EQ(dump_node(*node), expected) << c.line;
    MCpack_node_of(STMcurrent());
    // Packing again must choose the same form as the first time, in place or apart.
    EXPECT_EQ(n->payload.instr->held, c.held) << c.line;
    STMadd_pending_lines(1);
    STMfinish_line();
    // The next round begins with a plain parse, which needs the collecting consumer back in order
    // to return a node.
    FOPset_node_consumer([](InstructionNode* x) { sink_->push_back(x); });
  }
  output();
}

// A statement that waits for a value keeps its encoded node packed beside
// its code and fields; encoded again, it comes out the same and gives the
// fields of the first encoding back.
TEST_F(PackedNodeTest, WaitingStatementsKeepTheirNodesPackedBetweenEncodings) {
  FOPset_node_consumer(MCstore_instruction);
  for (const char* line : {"LDI:20 #fwd,R9", "ADD #1,R1"}) {
    parse(line);
    STMadd_pending_lines(1);
    STMfinish_line();
  }
  output();
  g_run.phase = kPhaseBE;
  std::vector<std::string> first;
  // LDI:20 waits for fwd and must look the same in each round. ADD has its value at once, so its
  // node is there in the first round and gone in the later ones.
  for (int round = 0; round < 3; ++round) {
    std::vector<std::string> seen;
    for (StmtNode* n = STMfirst(); n; n = STMnext()) {
      if (n->kind != kNodeInstruction) continue;
      if (round == 0) section_->location = 0x1000;
      // Without a node there is nothing left to encode, so the statement is noted and passed over.
      if (!MCnode_of(n)) {
        seen.push_back("dropped");
        continue;
      }
      ASSERT_EQ(MCencode_current(), 0);
      const InstrRecord* r = n->payload.instr;
      std::string s = dump_node(*MCnode_of(n)) + " code " + std::to_string(r->code_length);
      for (const RelocField* f = INSTrelocs(*r); f; f = f->next) s += " field " + std::to_string(f->offset);
      // Settling comes after the dump, since it packs the node of a waiting statement away and
      // lets go of one that is finished.
      MCsettle_node(n);
      EXPECT_EQ(r->held == kHeldPackedApart, n->deferred != 0);
      seen.push_back(s);
    }
    ASSERT_EQ(seen.size(), 2u);
    if (round == 0) {
      first = seen;
    } else {
      EXPECT_EQ(seen[0], first[0]);
      EXPECT_EQ(seen[1], "dropped");
    }
  }
  output();
}

// Waiting statements whose nodes grow past the room left behind them and
// ones that fit it, in turn: each packs into its old block or a new one,
// and every node and code stays the same over the encodings.
TEST_F(PackedNodeTest, WaitingStatementsOfEverySizeKeepTheirNodes) {
  FOPset_node_consumer(MCstore_instruction);
  // Short and long expressions alternate, and each line refers to fwd, which is never defined, so
  // none of them can finish and lose its node.
  const char* const lines[] = {"LDI:20 #fwd,R9", "LDI:32 #fwd+fwd*2+fwd*3+fwd*4+fwd*5+fwd*6+fwd*7,R1",
                               "BNE fwd", "LDI:32 #(fwd-1)*(fwd-2)*(fwd-3)*(fwd-4)*(fwd-5),R2",
                               "CALL fwd", "LDI:32 #fwd-$,R1"};
  for (const char* line : lines) {
    parse(line);
    STMadd_pending_lines(1);
    STMfinish_line();
  }
  output();
  g_run.phase = kPhaseBE;
  std::vector<std::string> first;
  for (int round = 0; round < 4; ++round) {
    std::vector<std::string> seen;
    for (StmtNode* n = STMfirst(); n; n = STMnext()) {
      if (n->kind != kNodeInstruction) continue;
      if (round == 0) section_->location = 0x1000;
      ASSERT_NE(MCnode_of(n), nullptr) << seen.size();
      // The number of statements seen so far serves as index into lines, which works as long as no
      // line expands into further statements; the size check after the walk confirms it.
      ASSERT_EQ(MCencode_current(), 0) << lines[seen.size()];
      const InstrRecord* r = n->payload.instr;
      std::string s = dump_node(*MCnode_of(n)) + " code " + std::to_string(r->code_length);
      // The code bytes are part of the text, so packing the node beside them must not overwrite a
      // single one.
      for (uint32_t i = 0; i < r->code_length; ++i) s += " " + std::to_string(INSTcode(*r)[i]);
      MCsettle_node(n);
      EXPECT_TRUE(n->deferred) << lines[seen.size()];
      EXPECT_EQ(r->held, kHeldPackedApart) << lines[seen.size()];
      seen.push_back(s);
    }
    ASSERT_EQ(seen.size(), std::size(lines));
    // The first round is the reference; a node damaged by packing in one round shows up as a
    // difference in the next.
    if (round == 0) first = seen;
    else EXPECT_EQ(seen, first) << "round " << round;
  }
  output();
}

}  // namespace
