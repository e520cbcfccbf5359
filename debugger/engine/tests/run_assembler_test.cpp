// The line assembler: a table of lines with their code, the refusals, and
// the cross-check with the built back-end's disassembler (every mnemonic of
// both instruction sets assembled, disassembled by simlink and assembled
// again to the same bytes).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/numbers.h"
#include "fake_backend.h"
#include "kzsys/module.h"
#include "kztest/regex.h"
#include "pqdi_fake_host.h"
#include "run/line_assembler.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Fixture for the line assembler. SetUp puts the engine in a known state (decimal numbers, no
// errors), and Assemble folds the status, length and buffer of uaAssembleLine into one value, so a
// test can compare a line with its bytes or with the refusal mark in a single expectation.
class AssemblerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The radix has to be read before it is overwritten, because TearDown puts this value back.
    saved_radix_ = numGetDefaultRadix();
    numSetDefaultRadix(10);
    dbgClearErrors();
  }
  // The radix is engine-wide: later tests expect the one they found.
  void TearDown() override { numSetDefaultRadix(saved_radix_); }
  // The code of a line at the address; nullopt-like: refused gives {0xEE}.
  Bytes Assemble(const std::string& text, uint32_t address = 0x1000) {
    uint8_t out[kUaMaxCode] = {};
    uint32_t length = 0;
    TargetAddress a{address, 0, 0};
    // The mark cannot be mistaken for code: instructions are two, four or six bytes long, so real
    // code has an even length. An accepted line may still give an empty vector, which is a
    // different answer from {0xEE}.
    if (uaAssembleLine(text.c_str(), &a, &length, out) != 0) return {0xEE};
    return Bytes(out, out + length);
  }
  kzfake::FakeBackend fake;

 private:
  int saved_radix_ = 10;
};

struct AsmCase {
  const char* text;
  // Empty means the line is accepted but needs no instruction, as for BAND #0xFF, where keeping
  // all eight bits changes nothing.
  Bytes code;
};

// Rows assemble at 0x1000, and branches count halfwords from the address after the instruction:
// BRA 0x1000 stores (0x1000 - 0x1002) / 2 = -1, the byte 0xFF, and BEQ:D 0x1100 stores 0xFE / 2 =
// 0x7F. A conditional long branch becomes the opposite short branch over a load and a jump: in
// BEQ20 the first pair E3 03 skips three halfwords, from 0x1002 to 0x1008, the end of the
// sequence. The BNE32:D row also places a NOP (9F A0) in the delay slot of its skipping branch.
TEST_F(AssemblerTest, LinesGiveTheirCode) {
  // Several rows show a choice made from the operand. LDI without a size takes the shortest form
  // that holds the value: 0x12 gives two bytes, 0x12345 four, 0x123456 six. A shift by 0x13 (19)
  // uses the second opcode with 19 - 16 = 3. BEOR #0x21 splits into a low-nibble and a high-nibble
  // instruction, while BAND #0xF3 drops the high half because F keeps those bits. Register masks
  // run in opposite directions: R0 is bit 7 for STM0 but bit 0 for LDM0.
  const AsmCase cases[] = {
      {"ADD #-1,R3", {0xA5, 0xF3}},
      {"ADD #15,R3", {0xA4, 0xF3}},
      {"add r1, r2", {0xA6, 0x12}},
      {"NOP", {0x9F, 0xA0}},
      {"  NOP  ", {0x9F, 0xA0}},
      {"LDI #0x12,R3", {0xC1, 0x23}},
      {"LDI #0x12345,R3", {0x9B, 0x13, 0x23, 0x45}},
      {"LDI #0x123456,R3", {0x9F, 0x83, 0x00, 0x12, 0x34, 0x56}},
      {"LDI:32 #0x1,R0", {0x9F, 0x80, 0x00, 0x00, 0x00, 0x01}},
      {"STM (R0,R8)", {0x8F, 0x80, 0x8E, 0x80}},
      {"LDM (R0-R2,R15)", {0x8C, 0x07, 0x8D, 0x80}},
      {"STM0 (R0,R1)", {0x8E, 0xC0}},
      {"LDM1 #0x0300", {0x8D, 0x03}},
      {"BAND #0xFF,@R1", {}},
      {"BAND #0xF3,@R1", {0x80, 0x31}},
      {"BOR #0x10,@R1", {0x91, 0x11}},
      {"BEOR #0x21,@R2", {0x98, 0x12, 0x99, 0x22}},
      {"LSL #0x3,R1", {0xB4, 0x31}},
      {"LSL #0x13,R1", {0xB5, 0x31}},
      {"LSL2 #0x13,R1", {0xB5, 0x31}},
      {"ADD2 #-0x10,R1", {0xA5, 0x01}},
      {"LD @(R14,-0x4),R2", {0x2F, 0xF2}},
      {"LD @(R15,0x8),R2", {0x03, 0x22}},
      {"LD @(R13,R4),R2", {0x00, 0x42}},
      {"LD @R15+,PS", {0x07, 0x90}},
      {"LD @R15+,RP", {0x07, 0x81}},
      {"ST R2,@-R15", {0x17, 0x02}},
      {"STH R1,@(R14,-0x2)", {0x5F, 0xF1}},
      {"LDUB @(R14,0x7F),R1", {0x67, 0xF1}},
      {"MOV TBR,R3", {0xB7, 0x03}},
      {"MOV R3,MDL", {0xB3, 0x53}},
      {"MOV PS,R1", {0x17, 0x11}},
      {"MOV R1,PS", {0x07, 0x11}},
      {"DMOV @0x40,R13", {0x08, 0x10}},
      {"DMOV @R15+,@0x40", {0x1B, 0x10}},
      {"DMOVB R13,@0xFF", {0x1A, 0xFF}},
      {"ADDSP #-0x8", {0xA3, 0xFE}},
      {"ENTER #0x10", {0x0F, 0x04}},
      {"INT #0x40", {0x1F, 0x40}},
      {"ANDCCR #-0x11", {0x83, 0xEF}},
      {"JMP @R5", {0x97, 0x05}},
      {"CALL:D @R5", {0x9F, 0x15}},
      {"CALL 0x1800", {0xD3, 0xFF}},
      {"BRA 0x1000", {0xE0, 0xFF}},
      {"BEQ:D 0x1100", {0xF2, 0x7F}},
      {"XCHB R2,@R1", {0x8A, 0x12}},
      {"LDRES @R3+,#0x2", {0xBC, 0x23}},
      {"BRA20 0x112C,R2", {0x9B, 0x02, 0x11, 0x2C, 0x97, 0x02}},
      {"CALL32:D 0x12345678,R1", {0x9F, 0x81, 0x12, 0x34, 0x56, 0x78, 0x9F, 0x11}},
      {"BEQ20 0x2000,R4", {0xE3, 0x03, 0x9B, 0x04, 0x20, 0x00, 0x97, 0x04}},
      {"BNE32:D 0x2000,R4", {0xF2, 0x05, 0x9F, 0xA0, 0x9F, 0x84, 0x00, 0x00, 0x20, 0x00, 0x9F, 0x04}},
  };
  for (const AsmCase& c : cases) EXPECT_EQ(Assemble(c.text), c.code) << c.text;
  // An accepted line must leave no error behind, including the one that produces no code.
  EXPECT_EQ(dbgGetErrorCount(), 0);
}

// DIV and DIVU expand to whole step-by-step divisions with one DIV1 for each of 32 bits. Signed:
// DIV0S, 32 DIV1, DIV2, DIV3 and DIV4S are 36 instructions of two bytes, hence 72. Unsigned: DIV0U
// and 32 DIV1 are 33, hence 66.
TEST_F(AssemblerTest, DivisionSequences) {
  Bytes div = Assemble("DIV R2");
  // Fatal on purpose: the iterator arithmetic below would leave the vector if the line were
  // refused and only one byte came back.
  ASSERT_EQ(div.size(), 72u);
  EXPECT_EQ(Bytes(div.begin(), div.begin() + 4), (Bytes{0x97, 0x42, 0x97, 0x62}));
  EXPECT_EQ(Bytes(div.end() - 6, div.end()), (Bytes{0x97, 0x72, 0x9F, 0x60, 0x9F, 0x70}));
  Bytes divu = Assemble("DIVU R2");
  ASSERT_EQ(divu.size(), 66u);
  EXPECT_EQ(Bytes(divu.begin(), divu.begin() + 2), (Bytes{0x97, 0x52}));
  EXPECT_EQ(Bytes(divu.end() - 2, divu.end()), (Bytes{0x97, 0x62}));
}

TEST_F(AssemblerTest, RefusalsAreSyntaxErrors) {
  // Rows without a remark mostly sit outside a range. ADD takes -16 to 15, while ADD2 takes only
  // negative values from -16, so zero is refused. The R15 displacement ends at 0x3C, a four-bit
  // count of words. LDM0 covers R0 to R7 only, and the direct mask of STM1 has one bit per
  // register from R0 up, so #0x1 names a register of the other half.
  const char* refused[] = {
      "BRA 0x112C",          // 298 bytes ahead: beyond the 9-bit displacement
      "BRA 0x1001",          // odd displacement
      "CALL 0x2000",         // beyond the 12-bit displacement
      "LDI:8 #0x100,R1",     // does not fit 8 bits
      "LDI:20 #0x100000,R1",
      "ADD #0x16,R1",
      "ADD #-0x17,R1",
      "ADD2 #0x0,R1",
      "LSL #0x20,R1",
      "INT #0x100",
      "ADDSP #0x2",          // not a multiple of 4
      "ENTER #-0x4",
      "LD @(R14,0x2),R1",
      "LD @(R15,0x40),R1",
      "DMOV @0x3,R13",
      "DMOVH @R15+,@0x40",   // the stack pairs are the word move's only
      "BRA20 0x100000,R1",   // above the 20-bit range
      "STM ()",
      "LDM0 (R8)",
      "STM1 #0x1",
      "NOP R1",            // extra operand
      "ADD R1",            // missing operand
      "ADD R1,R2,R3",
      "MOVE R1,R2",        // no such mnemonic
      "ADD R16,R1",
      "JMP R1",            // a register where only memory is accepted
      "LD @R1+,R2",
      "ADD #nosuchsymbol,R1",
      "",
      "   ",
  };
  for (const char* text : refused) {
    // Clearing in each round makes the count of one and the entry at index 0 belong to this line
    // alone.
    dbgClearErrors();
    EXPECT_EQ(Assemble(text), Bytes{0xEE}) << text;
    ASSERT_EQ(dbgGetErrorCount(), 1) << text;
    // An unknown symbol in an operand also ends as 3 here, whereas ufCallFunction reports 17 for
    // one in a call text.
    EXPECT_EQ(dbgGetErrorCode(0), 3) << text;
  }
  // The same text is accepted at 0x1000, so it is the odd address that is refused.
  EXPECT_EQ(Assemble("NOP", 0x1001), Bytes{0xEE});
}

// SRCH0 and SRCHC exist only in the second set, LDRES and STRES only in the base set. The chip
// number changes between lines of one test, so the assembler must go by the current number and not
// by one remembered from an earlier line.
TEST_F(AssemblerTest, TheChipSelectsTheInstructionSet) {
  fake.chip = 0;
  EXPECT_EQ(Assemble("SRCH0 R1"), Bytes{0xEE});
  EXPECT_EQ(Assemble("LDRES @R1+,#0x1"), (Bytes{0xBC, 0x11}));
  fake.chip = 0x1234;
  EXPECT_EQ(Assemble("SRCH0 R1"), (Bytes{0x97, 0xC1}));
  EXPECT_EQ(Assemble("SRCHC R1"), (Bytes{0x97, 0xE1}));
  EXPECT_EQ(Assemble("LDRES @R1+,#0x1"), Bytes{0xEE});
  EXPECT_EQ(Assemble("STRES #0x1,@R1+"), Bytes{0xEE});
}

TEST_F(AssemblerTest, DisassemblyAndLengthsComeFromTheBackEnd) {
  const Bytes code = Assemble("LDI:32 #0x12345678,R3");
  ASSERT_EQ(code.size(), 6u);
  EXPECT_EQ(uaGetInstrLength(code.data(), 6), 6u);
  // Four bytes of a six-byte instruction are not enough: the answer is all ones, not a shortened
  // length.
  EXPECT_EQ(uaGetInstrLength(code.data(), 4), 0xFFFFFFFFu);
  // The text and length start with wrong values, so a call that reports success without writing
  // them is noticed.
  char text[64] = "stale";
  uint32_t length = 99;
  const TargetAddress a{0x1000, 0, 0};
  ASSERT_EQ(uaDisassemble(&a, uint16_t(code.size()), code.data(), text, sizeof text, &length), 0);
  EXPECT_EQ(length, 6u);
  EXPECT_NE(std::string(text).find("LDI:32"), std::string::npos) << text;
  EXPECT_EQ(uaGetDisasmRadix(), 10);
  // Ten comes last so that the setting ends where the check above found it. The refused radix 3
  // must then leave that ten in place.
  for (int radix : {2, 8, 16, 10}) EXPECT_EQ(uaSetDisasmRadix(radix), 0);
  EXPECT_EQ(uaSetDisasmRadix(3), -1);
  EXPECT_EQ(uaGetDisasmRadix(), 10);
}

// ---- Cross-check with simlink's disassembler --------------------------------------------

std::string ToolRoot() {
  // KVTOOL names the directory that holds bin/simlink.so. When it is not set, the empty prefix
  // makes the path relative to the working directory.
  const char* kv = std::getenv("KVTOOL");
  return kv ? std::string(kv) + "/" : std::string();
}

// One form of every mnemonic; where a line makes several instructions
// (division, byte bit operations, register lists, long branches) each of
// them is disassembled and assembled again on its own.
const char* const kEveryMnemonic[] = {
    "NOP", "RET", "RET:D", "RETI", "DIV3", "DIV4S", "LEAVE", "INTE", "DIV0S R1", "DIV0U R2", "DIV1 R3",
    "DIV2 R4", "EXTSB R5", "EXTUB R6", "EXTSH R7", "EXTUH R8", "ADDC R1,R2", "SUB R1,R2", "SUBC R1,R2",
    "SUBN R1,R2", "MUL R1,R2", "MULU R1,R2", "MULH R1,R2", "MULUH R1,R2", "ADD #5,R3", "ADD #-3,R3",
    "ADD R4,R5", "ADDN #7,R1", "ADDN #-10,R1", "ADDN R1,R2", "CMP #1,R2", "CMP #-1,R2", "CMP R1,R2",
    "ADD2 #-2,R1", "ADDN2 #-3,R1", "CMP2 #-4,R1", "AND R1,R2", "AND R1,@R2", "OR R1,R2", "OR R1,@R2",
    "EOR R1,R2", "EOR R1,@R2", "ANDH R1,@R2", "ANDB R1,@R2", "ORH R1,@R2", "ORB R1,@R2", "EORH R1,@R2",
    "EORB R1,@R2", "BANDL #1,@R2", "BANDH #2,@R2", "BORL #3,@R2", "BORH #4,@R2", "BEORL #5,@R2",
    "BEORH #6,@R2", "BTSTL #7,@R2", "BTSTH #8,@R2", "BAND #12,@R3", "BOR #34,@R3", "BEOR #56,@R3",
    "LSL #3,R1", "LSL #13,R1", "LSL R2,R1", "LSR #4,R1", "LSR R2,R1", "ASR #5,R1", "ASR R2,R1",
    "LSL2 #11,R1", "LSR2 #12,R1", "ASR2 #13,R1", "LDI:8 #7F,R1", "LDI:20 #ABCDE,R2", "LDI:32 #DEADBEEF,R3",
    "LDI #1234,R4", "LD @R1,R2", "LD @(R13,R1),R2", "LD @(R14,-8),R2", "LD @(R14,100),R2", "LD @(R15,C),R2",
    "LD @R15+,R2", "LD @R15+,MDH", "LD @R15+,PS", "LDUH @R1,R2", "LDUH @(R13,R1),R2", "LDUH @(R14,-6),R2",
    "LDUB @R1,R2", "LDUB @(R13,R1),R2", "LDUB @(R14,-7),R2", "ST R2,@R1", "ST R2,@(R13,R1)",
    "ST R2,@(R14,-C)", "ST R2,@(R15,3C)", "ST R2,@-R15", "ST USP,@-R15", "ST PS,@-R15", "STH R2,@R1",
    "STH R2,@(R13,R1)", "STH R2,@(R14,10)", "STB R2,@R1", "STB R2,@(R13,R1)", "STB R2,@(R14,-1)",
    "MOV R1,R2", "MOV SSP,R2", "MOV PS,R2", "MOV R2,RP", "MOV R2,PS", "INT #9", "ANDCCR #EF", "ORCCR #10",
    "STILM #14", "ADDSP #-10", "ADDSP #1FC", "ENTER #20", "LDM (R0,R3)", "LDM (R9,R15)", "LDM (R1,R10)",
    "STM (R0,R3)", "STM (R9,R15)", "STM (R1,R10)", "LDM0 (R0-R7)", "LDM1 (R8)", "STM0 (R2)", "STM1 (R14,R15)",
    "JMP @R1", "JMP:D @R2", "CALL 1400", "CALL 0C00", "CALL @R3", "CALL:D 1002", "CALL:D @R4", "BRA 1080",
    "BNO 1000", "BEQ 0F82", "BNE 1002", "BC 1004", "BNC 1006", "BN 1008", "BP 100A", "BV 100C", "BNV 100E",
    "BLT 1010", "BGE 1012", "BLE 1014", "BGT 1016", "BLS 1018", "BHI 101A", "BRA:D 101C", "BNO:D 101E",
    "BEQ:D 1020", "BNE:D 1022", "BC:D 1024", "BNC:D 1026", "BN:D 1028", "BP:D 102A", "BV:D 102C",
    "BNV:D 102E", "BLT:D 1030", "BGE:D 1032", "BLE:D 1034", "BGT:D 1036", "BLS:D 1038", "BHI:D 103A",
    "XCHB @R1,R2", "XCHB R2,@R1", "DMOV @40,R13", "DMOV R13,@44", "DMOV @48,@R13+", "DMOV @R13+,@4C",
    "DMOV @50,@-R15", "DMOV @R15+,@54", "DMOVH @42,R13", "DMOVH R13,@46", "DMOVH @4A,@R13+",
    "DMOVH @R13+,@4E", "DMOVB @41,R13", "DMOVB R13,@43", "DMOVB @45,@R13+", "DMOVB @R13+,@47", "DIV R5",
    "DIVU R6", "CALL20 12345,R1", "CALL20:D 12345,R1", "BRA20 12345,R1", "BRA20:D 12345,R1",
    "CALL32 12345678,R1", "CALL32:D 12345678,R1", "BRA32 12345678,R1", "BRA32:D 12345678,R1",
    "BEQ20 2000,R1", "BNE20:D 2000,R1", "BC32 2000,R1", "BNC32:D 2000,R1", "BN20 2000,R1", "BP20 2000,R1",
    "BV20 2000,R1", "BNV20 2000,R1", "BLT20 2000,R1", "BGE20 2000,R1", "BLE20 2000,R1", "BGT20 2000,R1",
    "BLS20 2000,R1", "BHI20 2000,R1",
};
// Kept apart because the second set refuses these two; they are only run with the base chip
// number.
const char* const kBaseOnly[] = {"LDRES @R3+,#2", "STRES #4,@R5+"};
const char* const kSecondOnly[] = {"SRCH0 R1", "SRCH1 R2", "SRCHC R3"};

// Every mnemonic of the assembler's table.
const char* const kTableNames[] = {
#define UA_ROW(name, ...) name,
#include "run/line_assembler_mnemonics.def"
#undef UA_ROW
};

// The long branches and calls (BEQ20, BNE32:D, CALL20, ...) round-trip as
// "NAME 2000,R1"; every other name of the table has a line above.
bool IsLongForm(const std::string& name) {
  // The size suffix decides: BEQ20 and CALL32:D match, while BANDL, BRA:D and LDI:20 do not and
  // need a line of their own.
  return kztest::regex_full_match(name, R"(^(B[A-Z]+|CALL)(20|32)(:D)?$)");
}

// Guards the round-trip lists: a mnemonic added to the .def table without a line in one of the
// three lists fails here by name. Long forms are skipped because the round-trip tests build their
// lines from the table itself.
TEST(AssemblerTable, EveryMnemonicHasARoundTripLine) {
  std::vector<std::string> lines(std::begin(kEveryMnemonic), std::end(kEveryMnemonic));
  lines.insert(lines.end(), std::begin(kBaseOnly), std::end(kBaseOnly));
  lines.insert(lines.end(), std::begin(kSecondOnly), std::end(kSecondOnly));
  for (const char* name : kTableNames) {
    if (IsLongForm(name)) continue;
    bool found = false;
    // The comparison is with the whole first word, so a line for LDI:8 does not count for LDI. For
    // a line without operands, such as NOP, find gives npos and substr returns the full text.
    for (const std::string& l : lines) found = found || l.substr(0, l.find(' ')) == name;
    EXPECT_TRUE(found) << name;
  }
}

// The disassembler's text in the line assembler's spelling: R14
// displacements are printed in decimal, the CCR and ILM forms carry their
// register as an operand.
std::string Respell(std::string text) {
  // The D' prefix matters because this text is read back with radix 16. LD @(R14,100) means 0x100
  // and is printed as 256; without the prefix it would be read as 0x256.
  text = kztest::regex_replace_all(text, R"(@\(R14,(-?)([0-9]+)\))", "@(R14,$1D'$2)");
  // The pattern is anchored at both ends, so AND and OR between ordinary registers or memory pass
  // through unchanged.
  text = kztest::regex_replace_all(text, R"(^(AND|OR) +(#[0-9A-F]+),CCR$)", "$1CCR $2");
  return kztest::regex_replace_all(text, R"(^ST +(#[0-9A-F]+),ILM$)", "STILM $1");
}

// Adds the disassembler loaded from simlink.so to the assembler fixture. A test first calls
// UseChip, then RoundTrip for each line; the inherited TearDown restores the radix.
class AssemblerOnSimlink : public AssemblerTest {
 protected:
  void SetUp() override {
    // Must run first: it saves the radix found and sets ten, which the next line replaces. In the
    // other order sixteen would be saved and left behind for later tests.
    AssemblerTest::SetUp();
    // The operands in the mnemonic lists are therefore hexadecimal as well: LSL #13,R1 shifts by
    // 19.
    numSetDefaultRadix(16);  // the disassembler's numbers are hexadecimal
    ASSERT_TRUE(module.open(ToolRoot() + "bin/simlink.so")) << module.error();
    init = module.function<decltype(&PqdiDllInitialize)>("PqdiDllInitialize");
    disasm = module.function<decltype(&PqdiDecodeDisasm)>("PqdiDecodeDisasm");
    setChip = module.function<decltype(&PqdiEnvSetChip)>("PqdiEnvSetChip");
    fix = module.function<decltype(&PqdiDecodeTable_fix)>("PqdiDecodeTable_fix");
    // A name that is not found must stop the test here, before the pointers are called. A fatal
    // failure in SetUp also keeps the test body from running.
    ASSERT_TRUE(init && disasm && setChip && fix);
    ASSERT_EQ(init(host.Tables()), 0);
  }
  // The chip number is held in two places: the assembler takes it from the fake back-end, simlink
  // has its own. Both must name the same instruction set, and fix is called only after simlink has
  // the new number.
  void UseChip(uint32_t chip) {
    fake.chip = chip;
    setChip(chip);
    fix();
  }
  // Assembles the line, disassembles every instruction of its code on
  // simlink and assembles each text again; the code must come back.
  void RoundTrip(const std::string& line) {
    const uint32_t at = 0x1000;
    const Bytes code = Assemble(line, at);
    // A fatal check leaves only this helper, so the calling loop still goes on with its next line.
    ASSERT_NE(code, Bytes{0xEE}) << line;
    Bytes again;
    for (size_t off = 0; off < code.size();) {
      // Six bytes hold the longest instruction, LDI:32. Near the end of the code the rest stays
      // zero, so nothing is read past the vector.
      uint8_t six[6] = {};
      for (size_t k = 0; k < 6 && off + k < code.size(); ++k) six[k] = code[off + k];
      char text[256];
      uint32_t length = 0;
      // Each piece keeps its own address, since short branches are relative. The leading branch of
      // BEQ20 at 0x1000 and the instructions after it only come back unchanged when read and
      // assembled where they stand.
      const TargetAddress a{at + uint32_t(off), 0, 0};
      ASSERT_EQ(disasm(&a, uint16_t(code.size() - off), six, &length, sizeof text, text, 0), 0) << line;
      // Also guarantees progress: a length of zero would keep the loop at the same offset forever.
      ASSERT_GE(length, 2u);
      // Trailing blanks go first, because the CCR and ILM patterns in Respell expect the register
      // name at the very end.
      const std::string spelt = Respell(kztest::regex_replace_all(text, " +$", ""));
      const Bytes piece = Assemble(spelt, a.offset);
      EXPECT_EQ(piece, Bytes(code.begin() + long(off), code.begin() + long(off + length)))
          << line << " -> " << text << " -> " << spelt;
      again.insert(again.end(), piece.begin(), piece.end());
      off += length;
    }
    EXPECT_EQ(again, code) << line;
  }
  // The four pointers below lead into this module and are valid only while it stays open.
  kzsys::ModuleHandle module;
  kzframe::testing::FakeHost host;
  decltype(&PqdiDllInitialize) init = nullptr;
  decltype(&PqdiDecodeDisasm) disasm = nullptr;
  decltype(&PqdiEnvSetChip) setChip = nullptr;
  decltype(&PqdiDecodeTable_fix) fix = nullptr;
};

TEST_F(AssemblerOnSimlink, EveryMnemonicOfTheBaseSetComesBack) {
  UseChip(0x0001);
  for (const char* line : kEveryMnemonic) RoundTrip(line);
  for (const char* line : kBaseOnly) RoundTrip(line);
  // Long forms come from the table, so a new one is covered without editing a list. The target
  // 0x2000 fits both the 20-bit and the 32-bit load.
  for (const char* name : kTableNames)
    if (IsLongForm(name)) RoundTrip(std::string(name) + " 2000,R1");
}

// The shared list runs again under the second chip number, so a mnemonic common to both sets has
// to survive the round trip in each of them.
TEST_F(AssemblerOnSimlink, EveryMnemonicOfTheSecondSetComesBack) {
  UseChip(0x1234);
  for (const char* line : kEveryMnemonic) RoundTrip(line);
  for (const char* line : kSecondOnly) RoundTrip(line);
  for (const char* name : kTableNames)
    if (IsLongForm(name)) RoundTrip(std::string(name) + " 2000,R1");
}

}  // namespace
