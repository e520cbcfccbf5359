// Disassembly lines and lengths of the KZ decode tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kz_decode.h"
#include "kz_disasm.h"

namespace {

// Packs up to three instruction words into six bytes, high byte first, and returns the text
// DisasmLine makes of them. A non-zero result is recorded as a failure in here, so callers compare
// only the text and, through the optional pointer, the length.
std::string Line(uint16_t w0, uint16_t w1 = 0, uint16_t w2 = 0, int set = kz::kSetA,
                 uint32_t address = 0x1000, uint16_t* length = nullptr) {
  uint8_t code[6] = {uint8_t(w0 >> 8), uint8_t(w0), uint8_t(w1 >> 8), uint8_t(w1), uint8_t(w2 >> 8), uint8_t(w2)};
  char text[200];
  uint16_t len = 0;
  EXPECT_EQ(kz::DisasmLine(set, address, 6, code, &len, sizeof text, text, nullptr), 0);
  if (length) *length = len;
  return text;
}

// Builds the expected line in the disassembler's columns: the mnemonic padded to eight characters,
// one space, then the operands. The padding stays when there are no operands, so "NOP" gives nine
// characters.
std::string Pad(const char* mnemonic, const char* operands) {
  char b[200];
  std::snprintf(b, sizeof b, "%-8s %s", mnemonic, operands);
  return b;
}

TEST(Disasm, LinesOfTheEdgeList) {
  // Operands print in hex, some scaled or biased first. 0xA3F8 holds F8, which is -8, and times 4
  // gives FFFFFFE0; 0xB553 prints 5 + 16 as #15. LDM1 and STM1 number their list bits in opposite
  // directions, so 03 is R8,R9 for one and R14,R15 for the other. 0xE2FF branches -1 word from the
  // next instruction: 0x1000 + 2 - 2 = 0x1000.
  struct Case {
    uint16_t w0, w1, w2;
    const char* mnemonic;
    const char* operands;
    int length;
  } cases[] = {
      {0xA3F8, 0, 0, "ADDSP", "#FFFFFFE0", 2},
      {0xA123, 0, 0, "ADDN2", "#FFFFFFF2,R3", 2},
      {0xB553, 0, 0, "LSL2", "#15,R3", 2},
      {0x9B05, 0x1234, 0, "LDI:20", "#01234,R5", 4},
      {0x9F85, 0x1234, 0x5678, "LDI:32", "#12345678,R5", 6},
      {0x8D03, 0, 0, "LDM1", "(R8,R9)", 2},
      {0x8F03, 0, 0, "STM1", "(R14,R15)", 2},
      {0x9780, 0, 0, "EXTSB", "R0", 2},
      {0x97C3, 0, 0, "???", "", 2},
      {0xA612, 0, 0, "ADD", "R1,R2", 2},
      {0xA712, 0, 0, "ADDC", "R1,R2", 2},
      {0xAE12, 0, 0, "SUBN", "R1,R2", 2},
      {0x8512, 0, 0, "ANDH", "R1,@R2", 2},
      {0x8336, 0, 0, "AND", "#36,CCR", 2},
      {0x8705, 0, 0, "ST", "#05,ILM", 2},
      {0x0112, 0, 0, "LDUH", "@(R13,R1),R2", 2},
      {0x0332, 0, 0, "LD", "@(R15,C),R2", 2},
      {0x2FF3, 0, 0, "LD", "@(R14,-4),R3", 2},
      {0x4FF3, 0, 0, "LDUH", "@(R14,-2),R3", 2},
      {0x0705, 0, 0, "LD", "@R15+,R5", 2},
      {0x1795, 0, 0, "ST", "PS,@-R15", 2},
      {0x0810, 0, 0, "DMOV", "@040,R13", 2},
      {0x1D10, 0, 0, "DMOVH", "@R13+,@020", 2},
      {0x0F04, 0, 0, "ENTER", "#010", 2},
      {0x1F40, 0, 0, "INT", "#40", 2},
      {0x9F30, 0, 0, "INTE", "", 2},
      {0x9F0A, 0, 0, "JMP:D", "@R10", 2},
      {0x9720, 0, 0, "RET", "", 2},
      {0x9730, 0, 0, "RETI", "", 2},
      {0x9F60, 0, 0, "DIV3", "", 2},
      {0x9F70, 0, 0, "DIV4S", "", 2},
      {0x9743, 0, 0, "DIV0S", "R3", 2},
      {0x9F90, 0, 0, "LEAVE", "", 2},
      {0x9FA0, 0, 0, "NOP", "", 2},
      {0x8012, 0, 0, "BANDL", "#1,@R2", 2},
      {0x8912, 0, 0, "BTSTH", "#1,@R2", 2},
      {0x8A12, 0, 0, "XCHB", "@R1,R2", 2},
      {0xC7F3, 0, 0, "LDI:8", "#7F,R3", 2},
      {0xB342, 0, 0, "MOV", "R2,MDH", 2},
      {0xB752, 0, 0, "MOV", "MDL,R2", 2},
      {0xBF12, 0, 0, "MULH", "R1,R2", 2},
      {0xBB12, 0, 0, "MULUH", "R1,R2", 2},
      {0xAB12, 0, 0, "MULU", "R1,R2", 2},
      {0xBC21, 0, 0, "LDRES", "@R1+,#2", 2},
      {0xE2FF, 0, 0, "BEQ", "00001000", 2},
      {0xF001, 0, 0, "BRA:D", "00001004", 2},
      {0xD7FF, 0, 0, "CALL", "00001000", 2},
      {0x9F1A, 0, 0, "CALL:D", "@R10", 2},
  };
  for (const Case& c : cases) {
    uint16_t len = 0;
    EXPECT_EQ(Line(c.w0, c.w1, c.w2, kz::kSetA, 0x1000, &len), Pad(c.mnemonic, c.operands)) << std::hex << c.w0;
    EXPECT_EQ(len, c.length) << std::hex << c.w0;
  }
}

// The set decides what a word means: 0x97C3 is undefined in set A but SRCH0 in set B, while 0xBC21
// is LDRES in A and undefined in B.
TEST(Disasm, SetBHasTheBitSearchAndNoResourceMoves) {
  EXPECT_EQ(Line(0x97C3, 0, 0, kz::kSetB), Pad("SRCH0", "R3"));
  EXPECT_EQ(Line(0x97D3, 0, 0, kz::kSetB), Pad("SRCH1", "R3"));
  EXPECT_EQ(Line(0x97E3, 0, 0, kz::kSetB), Pad("SRCHC", "R3"));
  EXPECT_EQ(Line(0xBC21, 0, 0, kz::kSetB), Pad("???", ""));
  // Of these three classes 0x1060 alone selects set B; the all-ones value gets set A and not an
  // error.
  EXPECT_EQ(kz::DecodeSetForChipClass(0x1060), kz::kSetB);
  EXPECT_EQ(kz::DecodeSetForChipClass(0x60), kz::kSetA);
  EXPECT_EQ(kz::DecodeSetForChipClass(0xFFFFFFFF), kz::kSetA);
}

TEST(Disasm, ShortInputAndTextCut) {
  uint8_t code[6] = {0x9B, 0x05, 0x12, 0x34, 0, 0};
  char text[32];
  std::memset(text, 'x', sizeof text);
  uint16_t len = 0;
  // Two bytes are too few for the four-byte LDI:20. The call fails and empties the text, yet still
  // reports length 4, which tells a caller how many bytes to supply.
  EXPECT_EQ(kz::DisasmLine(kz::kSetA, 0, 2, code, &len, sizeof text, text, nullptr), -1);
  EXPECT_EQ(len, 4);
  EXPECT_STREQ(text, "");
  std::memset(text, 'x', sizeof text);
  // Size 5 leaves room for four characters and the terminator; the 'x' at index 5 must survive.
  EXPECT_EQ(kz::DisasmLine(kz::kSetA, 0, 4, code, &len, 5, text, nullptr), 0);
  EXPECT_STREQ(text, "LDI:");  // cut inside the size, always terminated
  EXPECT_EQ(text[5], 'x');
  EXPECT_EQ(kz::DisasmInsLength(kz::kSetA, code), 4);
}

// Symbol callback for DisasmLine: 1 means a name was written to text, 0 means the address has
// none.
int Symbol(uint32_t address, char* text) {
  if (address != 0x2000) return 0;
  std::strcpy(text, "_main");
  return 1;
}

TEST(Disasm, BranchTargetsTakeTheSymbolText) {
  // 0x7F words are 0xFE bytes, counted from the next instruction: 0x1F00 + 2 + 0xFE = 0x2000, the
  // one address Symbol knows.
  uint8_t code[6] = {0xE0, 0x7F, 0, 0, 0, 0};  // BRA +0xFE from 0x1F00
  char text[64];
  uint16_t len;
  ASSERT_EQ(kz::DisasmLine(kz::kSetA, 0x1F00, 6, code, &len, sizeof text, text, Symbol), 0);
  EXPECT_EQ(std::string(text), Pad("BRA", "_main"));
}

TEST(Decode, EveryOpcodeDecodesToAKnownClassAndOperandModes) {
  for (int set = 0; set < 2; ++set) {
    int defined = 0;
    for (uint32_t w = 0; w < 65536; ++w) {
      // Zeroed for each word, so no field can carry over from the previous decode.
      kz::DecodedInstruction d{};
      d.words[0] = uint16_t(w);
      kz::DecodeInstruction(set, d);
      if (d.cls == kz::kClassUndefined) {
        EXPECT_EQ(d.cycles, 1);
        continue;
      }
      ++defined;
      ASSERT_LE(d.cls, 3) << std::hex << w;
      ASSERT_GE(d.mode0, -1);
      ASSERT_LT(d.mode0, kz::kModeCount);
      ASSERT_LT(d.mode1, kz::kModeCount);
      ASSERT_GE(d.cycles, 1);
    }
    // Undefined words skip the checks above, so a table that decoded next to nothing would pass
    // without this floor.
    EXPECT_GT(defined, 40000);
  }
  kz::DecodedInstruction d{};
  d.words[0] = 0x8C81;
  kz::DecodeInstruction(kz::kSetA, d);
  EXPECT_EQ(d.cycles, 3);  // LDM list 0x81: two registers plus one
}

}  // namespace
