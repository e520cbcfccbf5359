// Decoding of KZ instructions: the two table sets (A and B) built from the
// one opcode map, the decode walk into a DecodedInstruction, and the access
// mode and size codes that the executor and the disassembler share.
#pragma once
#include <cstdint>

namespace kz {

// Operand access modes of the opcode map.
enum AccessMode : int8_t {
  kModeNone = -1,
  kModeRa = 0, kModeRb, kModePs, kModeDedA, kModeDedB, kModeR13, kModeR15, kModeCcr, kModeIlm,
  kModeAtRa, kModeAtRb, kModeAtRbInc, kModeNegImm4, kModeImm4, kModeImm5, kModeImm8,
  kModeSoftInt, kModeImm10, kModeImm8High, kModeImm20, kModeImm32, kModeStackAdjust,
  kModeDirect, kModeR13Ra, kModeR14Disp, kModeR15Disp, kModeBranch9, kModeBranch12,
  kModeRegList, kModePush, kModePop, kModeAtR13Inc, kModeReturnPointer, kModeReturnFrame,
  kModeEmulatorTrap,
  kModeCount
};

enum : uint8_t { kSizeByte = 0, kSizeHalf = 1, kSizeWord = 2, kSizeDouble = 3 };
enum : uint8_t { kClassAlu = 0, kClassMove = 1, kClassBranch = 2, kClassMisc = 3, kClassNext = 7, kClassUndefined = 15 };

// Attribute bits (their meaning depends on the class).
enum : uint8_t {
  kAttrFlags = 1, kAttrUnsigned = 2, kAttrCarry = 4,     // class 0
  kAttrZeroExtend = 2,                                   // classes 1 and 3
  kAttrAbsolute = 1, kAttrCall = 2, kAttrDelayed = 4,    // class 2
};

struct DecodedInstruction {
  uint16_t words[3];     // the halfwords as fetched; words[0] is the opcode word
  uint8_t cls;
  uint8_t op;
  uint8_t size0, size1;
  int8_t mode0, mode1;   // kModeNone when absent
  uint8_t attr;
  uint8_t cycles;
  uint16_t row;          // opcode-map row that produced the entry (0xFFFF undefined)
};

// One packed table entry: word 0 class/sizes/modes/operation/attributes,
// word 1 the cycle rule (bits 0-5) and the opcode-map row (bits 8-23).
struct DecodeEntry { uint32_t w0, w1; };

enum DecodeSet : int { kSetA = 0, kSetB = 1 };

// Level tables of a set: level 0 has 256 entries, levels 1-4 have 16.
const DecodeEntry* DecodeLevel(int set, int level);

// Set chosen by a chip class: B when class AND 0xF000 is 0x1000.
int DecodeSetForChipClass(uint32_t chipClass);

// Walks the tables of a set for d.words[0] and fills every other field.
void DecodeInstruction(int set, DecodedInstruction& d);

// Number of rows of the opcode map, and the unpacked fields of a row.
int OpcodeMapRowCount();
void OpcodeMapRowFields(int row, DecodedInstruction& d);

// Cycle count of a decoded entry's rule for an opcode word.
inline uint8_t CycleRuleCount(uint32_t rule, uint16_t opcode) {
  if (rule == 7) return static_cast<uint8_t>(__builtin_popcount(opcode & 0xFF) + 1);
  return static_cast<uint8_t>(rule);
}

}  // namespace kz
