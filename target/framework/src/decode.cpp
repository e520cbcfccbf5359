// The decode tables of the KZ core, packed from the opcode map at compile
// time, and the level walk that both the executor and the disassembler use.
#include "kz_decode.h"
#include "kz_opmap.h"

#include <array>

namespace kz {
namespace {

using Row = OpcodeMapRow;
constexpr const Row* kRows = kOpcodeMap;
constexpr int kRowCount = kOpcodeMapRows;

// Modes are stored plus one so that -1 fits an unsigned six-bit field as 0; Unpack takes the one
// off again. The two must change together.
constexpr uint32_t Pack(const Row& r) {
  return (uint32_t(r.cls) << 28) | (uint32_t(r.s0) << 26) | (uint32_t(r.m0 + 1) << 20) |
         (uint32_t(r.s1) << 18) | (uint32_t(r.m1 + 1) << 12) | (uint32_t(r.op) << 4) | r.attr;
}

constexpr DecodeEntry kUndefined = {uint32_t(kClassUndefined) << 28, 0xFFFFu << 8};

struct Tables {
  // [set][level] with level 0 holding 256 entries and levels 1-4 16 each.
  DecodeEntry level0[2][256];
  DecodeEntry levelN[2][5][16];
};

constexpr Tables Build() {
  Tables t{};
  for (int s = 0; s < 2; ++s) {
    for (auto& e : t.level0[s]) e = kUndefined;
    for (auto& l : t.levelN[s])
      for (auto& e : l) e = kUndefined;
  }
  // Every slot starts undefined, then each row fills its keys lo to hi in each set its bits name.
  // A later row replaces an earlier one that shares a slot.
  for (int i = 0; i < kRowCount; ++i) {
    const Row& r = kRows[i];
    for (int s = 0; s < 2; ++s) {
      if (!(r.sets & (1 << s))) continue;
      for (int k = r.lo; k <= r.hi; ++k) {
        DecodeEntry e{Pack(r), uint32_t(r.cycles) | (uint32_t(i) << 8)};
        if (r.level == 0) t.level0[s][k] = e;
        else t.levelN[s][r.level][k] = e;
      }
    }
  }
  return t;
}

constexpr Tables kTables = Build();

struct LevelDescriptor { uint16_t mask; uint8_t shift; };
constexpr LevelDescriptor kLevels[5] = {{0xFF00, 8}, {0xF0, 4}, {0xF0, 4}, {0xF0, 4}, {0xF0, 4}};

void Unpack(const DecodeEntry& e, DecodedInstruction& d) {
  d.cls = uint8_t(e.w0 >> 28);
  d.size0 = uint8_t((e.w0 >> 26) & 3);
  d.mode0 = int8_t(int((e.w0 >> 20) & 0x3F) - 1);
  d.size1 = uint8_t((e.w0 >> 18) & 3);
  d.mode1 = int8_t(int((e.w0 >> 12) & 0x3F) - 1);
  d.op = uint8_t((e.w0 >> 4) & 0x1F);
  d.attr = uint8_t(e.w0 & 0xF);
  d.row = uint16_t(e.w1 >> 8);
  // The cycle count is worked out from the rule and the opcode, so words[0] must be filled in
  // before Unpack runs.
  d.cycles = d.cls == kClassUndefined ? 1 : CycleRuleCount(e.w1 & 0x3F, d.words[0]);
}

}  // namespace

const DecodeEntry* DecodeLevel(int set, int level) {
  set = set ? 1 : 0;
  return level == 0 ? kTables.level0[set] : kTables.levelN[set][level];
}

// Only bits 12 to 15 count: 0x1234 selects set B, 0x2234 set A.
int DecodeSetForChipClass(uint32_t chipClass) {
  return (chipClass & 0xF000) == 0x1000 ? kSetB : kSetA;
}

// Level 0 is indexed by the high byte of words[0], levels 1 to 4 by bits 4 to 7. For 0x9F8C that
// is entry 0x9F first and, if it names a further level, entry 8 there. A next-level entry naming
// no level from 1 to 4 decodes as undefined.
void DecodeInstruction(int set, DecodedInstruction& d) {
  int level = 0;
  for (;;) {
    const LevelDescriptor& l = kLevels[level];
    const DecodeEntry& e = DecodeLevel(set, level)[(d.words[0] & l.mask) >> l.shift];
    uint32_t cls = e.w0 >> 28;
    uint32_t next = (e.w0 >> 4) & 0x1F;
    if (cls == kClassNext && next >= 1 && next <= 4) {
      level = int(next);
      continue;
    }
    Unpack(cls == kClassNext ? kUndefined : e, d);
    return;
  }
}

int OpcodeMapRowCount() { return kRowCount; }

void OpcodeMapRowFields(int row, DecodedInstruction& d) {
  const Row& r = kRows[row];
  DecodeEntry e{Pack(r), uint32_t(r.cycles) | (uint32_t(row) << 8)};
  Unpack(e, d);
}

}  // namespace kz
