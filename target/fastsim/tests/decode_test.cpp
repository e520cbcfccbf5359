// The predecoder against a transcription of its instruction table (every
// first halfword, extension halfwords 0x1234 0x5678), and against the
// framework's opcode map and instruction lengths.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fastsim/executors.h"
#include "kz_decode.h"
#include "kz_disasm.h"
#include "pqdi_services.h"

namespace kzfs {
namespace {

// Immediate kinds of the transcription.
enum Imm : char {
  // The values are only tags: the checks compare them by name, and ExpectedImm and ExpectedTarget
  // give each its meaning. DW, DH and DB are signed displacements scaled by 4, 2 and 1. N stands
  // for no immediate and must decode as 0.
  N = '0', DW = 'W', DH = 'H', DB = 'B', U4X4 = 'u', U8 = '8', U8X2 = '2', U8X4 = '4', S8X4 = 's', U4 = 'i',
  // I20 and I32 are the only kinds that read extension halfwords, so they alone make an
  // instruction longer than 2 bytes. BR9 and BR12 carry a branch target instead of an immediate.
  U4M = 'm', U4P = 'p', U4H = 'h', BL = 'L', BH = 'K', I8 = 'I', I20 = 'T', I32 = 'X', BR9 = 'b', BR12 = 'c',
};

// One row of the transcription. A first halfword that falls in no row is expected to decode as
// undefined, so leaving a range out is a statement too.
struct Expect {
  // Both ends are inclusive.
  uint16_t lo, hi;
  const char* name;
  // Compared with the cycles in the decoded record, which need not be the whole cost at run time:
  // BEQ has 0 here, while the branch cases of engine_test.cpp count 1 cycle not taken and 2 taken.
  int cycles;
  Imm imm;
  // 1 where the decoder must set kInsnRmw, 0 where it must leave it clear; both directions are
  // checked.
  int rmw;
};

// The opcode map as the predecoder's Part lists it, first halfword ranges.
constexpr Expect kTable[] = {
    {0x0000, 0x00FF, "LD", 0, N, 0}, {0x0100, 0x01FF, "LDUH", 0, N, 0}, {0x0200, 0x02FF, "LDUB", 0, N, 0},
    {0x0300, 0x03FF, "LD", 0, U4X4, 0}, {0x0400, 0x04FF, "LD", 0, N, 0}, {0x0500, 0x05FF, "LDUH", 0, N, 0},
    {0x0600, 0x06FF, "LDUB", 0, N, 0}, {0x0700, 0x070F, "LD", 0, N, 0}, {0x0710, 0x071F, "MOV", 0, N, 0},
    {0x0780, 0x0785, "LD", 0, N, 0}, {0x0790, 0x079F, "LD", 1, N, 0},
    {0x0800, 0x08FF, "DMOV", 0, U8X4, 0}, {0x0900, 0x09FF, "DMOVH", 0, U8X2, 0},
    {0x0A00, 0x0AFF, "DMOVB", 0, U8, 0}, {0x0B00, 0x0BFF, "DMOV", 1, U8X4, 0},
    {0x0C00, 0x0CFF, "DMOV", 1, U8X4, 0}, {0x0D00, 0x0DFF, "DMOVH", 1, U8X2, 0},
    {0x0E00, 0x0EFF, "DMOVB", 1, U8, 0}, {0x0F00, 0x0FFF, "ENTER", 1, U8X4, 0},
    {0x1000, 0x10FF, "ST", 0, N, 0}, {0x1100, 0x11FF, "STH", 0, N, 0}, {0x1200, 0x12FF, "STB", 0, N, 0},
    {0x1300, 0x13FF, "ST", 0, U4X4, 0}, {0x1400, 0x14FF, "ST", 0, N, 0}, {0x1500, 0x15FF, "STH", 0, N, 0},
    {0x1600, 0x16FF, "STB", 0, N, 0}, {0x1700, 0x170F, "ST", 0, N, 0}, {0x1710, 0x171F, "MOV", 1, N, 0},
    {0x1780, 0x1785, "ST", 0, N, 0}, {0x1790, 0x179F, "ST", 0, N, 0},
    {0x1800, 0x18FF, "DMOV", 0, U8X4, 0}, {0x1900, 0x19FF, "DMOVH", 0, U8X2, 0},
    {0x1A00, 0x1AFF, "DMOVB", 0, U8, 0}, {0x1B00, 0x1BFF, "DMOV", 1, U8X4, 0},
    {0x1C00, 0x1CFF, "DMOV", 1, U8X4, 0}, {0x1D00, 0x1DFF, "DMOVH", 1, U8X2, 0},
    {0x1E00, 0x1EFF, "DMOVB", 1, U8, 0}, {0x1F00, 0x1FFF, "INT", 2, U8X4, 0},
    {0x2000, 0x2FFF, "LD", 0, DW, 0}, {0x3000, 0x3FFF, "ST", 0, DW, 0}, {0x4000, 0x4FFF, "LDUH", 0, DH, 0},
    {0x5000, 0x5FFF, "STH", 0, DH, 0}, {0x6000, 0x6FFF, "LDUB", 0, DB, 0}, {0x7000, 0x7FFF, "STB", 0, DB, 0},
    {0x8000, 0x80FF, "BANDL", 1, BL, 1}, {0x8100, 0x81FF, "BANDH", 1, BH, 1}, {0x8200, 0x82FF, "AND", 1, N, 0},
    {0x8300, 0x83FF, "ANDCCR", 1, U8, 0}, {0x8400, 0x84FF, "AND", 1, N, 1}, {0x8500, 0x85FF, "ANDH", 1, N, 1},
    {0x8600, 0x86FF, "ANDB", 1, N, 1}, {0x8700, 0x87FF, "STILM", 1, U8, 0}, {0x8800, 0x88FF, "BTSTL", 2, U4, 0},
    {0x8900, 0x89FF, "BTSTH", 2, U4H, 0}, {0x8A00, 0x8AFF, "XCHB", 0, N, 0}, {0x8B00, 0x8BFF, "MOV", 1, N, 0},
    {0x8C00, 0x8CFF, "LDM0", 0, U8, 0}, {0x8D00, 0x8DFF, "LDM1", 0, U8, 0}, {0x8E00, 0x8EFF, "STM0", 0, U8, 0},
    {0x8F00, 0x8FFF, "STM1", 0, U8, 0},
    {0x9000, 0x90FF, "BORL", 1, U4, 1}, {0x9100, 0x91FF, "BORH", 1, U4H, 1}, {0x9200, 0x92FF, "OR", 1, N, 0},
    {0x9300, 0x93FF, "ORCCR", 1, U8, 0}, {0x9400, 0x94FF, "OR", 1, N, 1}, {0x9500, 0x95FF, "ORH", 1, N, 1},
    {0x9600, 0x96FF, "ORB", 1, N, 1}, {0x9700, 0x970F, "JMP", 2, N, 0}, {0x9710, 0x971F, "CALL", 2, N, 0},
    {0x9720, 0x972F, "RET", 2, N, 0}, {0x9730, 0x973F, "RETI", 2, N, 0}, {0x9740, 0x974F, "DIV0S", 1, N, 0},
    {0x9750, 0x975F, "DIV0U", 1, N, 0}, {0x9760, 0x976F, "DIV1", 1, N, 0}, {0x9770, 0x977F, "DIV2", 1, N, 0},
    {0x9780, 0x978F, "EXTSB", 1, N, 0}, {0x9790, 0x979F, "EXTUB", 1, N, 0}, {0x97A0, 0x97AF, "EXTSH", 1, N, 0},
    {0x97B0, 0x97BF, "EXTUH", 1, N, 0}, {0x9800, 0x98FF, "BEORL", 1, U4, 1}, {0x9900, 0x99FF, "BEORH", 1, U4H, 1},
    {0x9A00, 0x9AFF, "EOR", 1, N, 0}, {0x9B00, 0x9BFF, "LDI:20", 2, I20, 0}, {0x9C00, 0x9CFF, "EOR", 1, N, 1},
    {0x9D00, 0x9DFF, "EORH", 1, N, 1}, {0x9E00, 0x9EFF, "EORB", 1, N, 1}, {0x9F00, 0x9F0F, "JMP:D", 1, N, 0},
    {0x9F10, 0x9F1F, "CALL:D", 1, N, 0}, {0x9F20, 0x9F2F, "RET:D", 1, N, 0}, {0x9F30, 0x9F3F, "INTE", 2, N, 0},
    {0x9F60, 0x9F6F, "DIV3", 1, N, 0}, {0x9F70, 0x9F7F, "DIV4S", 1, N, 0}, {0x9F80, 0x9F8F, "LDI:32", 3, I32, 0},
    {0x9F90, 0x9F9F, "LEAVE", 0, N, 0}, {0x9FA0, 0x9FAF, "NOP", 1, N, 0},
    {0xA000, 0xA0FF, "ADDN", 1, U4, 0}, {0xA100, 0xA1FF, "ADDN2", 1, U4M, 0}, {0xA200, 0xA2FF, "ADDN", 1, N, 0},
    {0xA300, 0xA3FF, "ADDSP", 1, S8X4, 0}, {0xA400, 0xA4FF, "ADD", 1, U4, 0}, {0xA500, 0xA5FF, "ADD2", 1, U4M, 0},
    {0xA600, 0xA6FF, "ADD", 1, N, 0}, {0xA700, 0xA7FF, "ADDC", 1, N, 0}, {0xA800, 0xA8FF, "CMP", 1, U4, 0},
    {0xA900, 0xA9FF, "CMP2", 1, U4M, 0}, {0xAA00, 0xAAFF, "CMP", 1, N, 0}, {0xAB00, 0xABFF, "MULU", 5, N, 0},
    {0xAC00, 0xACFF, "SUB", 1, N, 0}, {0xAD00, 0xADFF, "SUBC", 1, N, 0}, {0xAE00, 0xAEFF, "SUBN", 1, N, 0},
    {0xAF00, 0xAFFF, "MUL", 5, N, 0},
    {0xB000, 0xB0FF, "LSR", 1, U4, 0}, {0xB100, 0xB1FF, "LSR2", 1, U4P, 0}, {0xB200, 0xB2FF, "LSR", 1, N, 0},
    {0xB300, 0xB35F, "MOV", 1, N, 0}, {0xB400, 0xB4FF, "LSL", 1, U4, 0}, {0xB500, 0xB5FF, "LSL2", 1, U4P, 0},
    {0xB600, 0xB6FF, "LSL", 1, N, 0}, {0xB700, 0xB75F, "MOV", 1, N, 0}, {0xB800, 0xB8FF, "ASR", 1, U4, 0},
    {0xB900, 0xB9FF, "ASR2", 1, U4P, 0}, {0xBA00, 0xBAFF, "ASR", 1, N, 0}, {0xBB00, 0xBBFF, "MULUH", 3, N, 0},
    {0xBF00, 0xBFFF, "MULH", 3, N, 0},
    {0xC000, 0xCFFF, "LDI:8", 1, I8, 0}, {0xD000, 0xD7FF, "CALL", 2, BR12, 0}, {0xD800, 0xDFFF, "CALL:D", 1, BR12, 0},
    {0xE000, 0xE0FF, "BRA", 2, BR9, 0}, {0xE100, 0xE1FF, "BNO", 1, BR9, 0}, {0xE200, 0xE2FF, "BEQ", 0, BR9, 0},
    {0xE300, 0xE3FF, "BNE", 0, BR9, 0}, {0xE400, 0xE4FF, "BC", 0, BR9, 0}, {0xE500, 0xE5FF, "BNC", 0, BR9, 0},
    {0xE600, 0xE6FF, "BN", 0, BR9, 0}, {0xE700, 0xE7FF, "BP", 0, BR9, 0}, {0xE800, 0xE8FF, "BV", 0, BR9, 0},
    {0xE900, 0xE9FF, "BNV", 0, BR9, 0}, {0xEA00, 0xEAFF, "BLT", 0, BR9, 0}, {0xEB00, 0xEBFF, "BGE", 0, BR9, 0},
    {0xEC00, 0xECFF, "BLE", 0, BR9, 0}, {0xED00, 0xEDFF, "BGT", 0, BR9, 0}, {0xEE00, 0xEEFF, "BLS", 0, BR9, 0},
    {0xEF00, 0xEFFF, "BHI", 0, BR9, 0},
    {0xF000, 0xF0FF, "BRA:D", 1, BR9, 0}, {0xF100, 0xF1FF, "BNO:D", 1, BR9, 0}, {0xF200, 0xF2FF, "BEQ:D", 1, BR9, 0},
    {0xF300, 0xF3FF, "BNE:D", 1, BR9, 0}, {0xF400, 0xF4FF, "BC:D", 1, BR9, 0}, {0xF500, 0xF5FF, "BNC:D", 1, BR9, 0},
    {0xF600, 0xF6FF, "BN:D", 1, BR9, 0}, {0xF700, 0xF7FF, "BP:D", 1, BR9, 0}, {0xF800, 0xF8FF, "BV:D", 1, BR9, 0},
    {0xF900, 0xF9FF, "BNV:D", 1, BR9, 0}, {0xFA00, 0xFAFF, "BLT:D", 1, BR9, 0}, {0xFB00, 0xFBFF, "BGE:D", 1, BR9, 0},
    {0xFC00, 0xFCFF, "BLE:D", 1, BR9, 0}, {0xFD00, 0xFDFF, "BGT:D", 1, BR9, 0}, {0xFE00, 0xFEFF, "BLS:D", 1, BR9, 0},
    {0xFF00, 0xFFFF, "BHI:D", 1, BR9, 0},
};

// Returns the first row that contains w, or null for a gap such as 0x0786, which the caller reads
// as "undefined expected".
const Expect* Find(uint16_t w) {
  for (const Expect& e : kTable)
    if (w >= e.lo && w <= e.hi) return &e;
  return nullptr;
}

// The 12-bit form reaches furthest: from kAt + 2 it spans 0x17802 to 0x18800, well inside the
// mapped 0x10000-0x1FFFF. A target outside would make PredecodeAt return 0 and end the sweep.
constexpr uint32_t kAt = 0x18000;  // every branch target stays in the page

// Recomputes the immediate from the first halfword and the fixed extension halfwords,
// independently of the predecoder. Negative values come back as 32-bit two's complement, the form
// in which d.imm is compared.
uint32_t ExpectedImm(Imm k, uint16_t w) {
  const uint32_t j = (w >> 4) & 15, u8 = w & 0xFF;
  // The cast keeps bits 11-4 and takes bit 11 as the sign: 0x2FF3 gives 0xFF, so -1, and as DW the
  // result is -4, or 0xFFFFFFFC.
  const int32_t s8 = int8_t(w >> 4);
  switch (k) {
    case DW: return uint32_t(s8 * 4);
    case DH: return uint32_t(s8 * 2);
    case DB: return uint32_t(s8);
    case U4X4: return j * 4;
    case U8: return u8;
    case U8X2: return u8 * 2;
    case U8X4: return u8 * 4;
    // Here the signed byte is the low one, not bits 11-4: 0xA3FF gives -4 and 0xA380 gives -512.
    case S8X4: return uint32_t(int8_t(u8) * 4);
    case U4: return j;
    // Covers -16 to -1 by unsigned wrap-around: j = 15 gives 0xFFFFFFFF, j = 0 gives 0xFFFFFFF0.
    case U4M: return j - 16;
    case U4P: return j + 16;
    case U4H: return j << 4;
    // An AND mask for one nibble needs ones in the other nibble to leave it unchanged: j = 5 gives
    // 0xF5 here and 0x5F for BH. The OR, EOR and test forms use plain U4 and U4H, whose other
    // nibble is zero.
    case BL: return 0xF0 | j;
    case BH: return j << 4 | 0x0F;
    case I8: return (w >> 4) & 0xFF;
    // The four bits of the first halfword go on top of the extension: 0x9B51 gives 0x51234.
    case I20: return j << 16 | 0x1234;
    case I32: return 0x12345678;
    default: return 0;
  }
}

// Displacements count halfwords from the address after the 2-byte branch: 0xE07F gives 0x18002 +
// 254 = 0x18100. Any kind other than BR9 is treated as BR12, so call it for these two only.
uint32_t ExpectedTarget(Imm k, uint16_t w) {
  if (k == BR9) return kAt + 2 + uint32_t(int8_t(w & 0xFF) * 2);
  // Bit 11 is left out because it tells CALL from CALL:D. The remaining 11 bits are signed: 0xD7FF
  // gives 0x7FF, then -1, and the target is kAt itself.
  int32_t d = w & 0x7FF;
  if (d & 0x400) d -= 0x800;
  return kAt + 2 + uint32_t(d * 2);
}

// One engine and one address serve all 65536 words, so the sweep also relies on each memory write
// making the previous decode at kAt stale.
TEST(Predecoder, EveryFirstHalfwordAgainstTheTableAndTheFramework) {
  InitEngine();
  ASSERT_EQ(MapArea(0x10000, 0x1FFFF, 7), kOk);
  const int setA = kz::DecodeSetForChipClass(0x60);
  int mismatches = 0;
  for (uint32_t w = 0; w < 65536; ++w) {
    // High byte first. All three halfwords are written each time, so the longest form always finds
    // its extension.
    const uint8_t code[6] = {uint8_t(w >> 8), uint8_t(w), 0x12, 0x34, 0x56, 0x78};
    ASSERT_EQ(WriteMemoryUnits(kAt, 2, 3, code), kOk);
    const uint32_t idx = PredecodeAt(kAt);
    // Index 0 means that no record was made. An undefined word still gets a record, with
    // kExUndefined as its executor, so 0 is a failure for every word here.
    ASSERT_NE(idx, 0u) << std::hex << w;
    const Insn& d = g.pool[idx];
    const Expect* e = Find(uint16_t(w));
    const InsnRow* row = RowOf(uint16_t(w));
    const bool undefined = d.exec == kExUndefined;
    std::string name = undefined ? "undefined" : row->name;
    const bool target = d.flags & kInsnHasTarget;
    // For a branch d.imm holds the absolute target, which is checked separately against
    // ExpectedTarget.
    const uint32_t imm = target ? 0 : d.imm;
    std::string want = e ? e->name : "undefined";
    const int wantLength = e && e->imm == I20 ? 4 : e && e->imm == I32 ? 6 : 2;
    const bool wantTarget = e && (e->imm == BR9 || e->imm == BR12);
    bool ok = name == want && d.length == wantLength && target == wantTarget;
    if (e) {
      ok = ok && d.cycles == e->cycles && ((d.flags & kInsnRmw) ? 1 : 0) == e->rmw;
      ok = ok && imm == (wantTarget ? 0 : ExpectedImm(e->imm, uint16_t(w)));
      if (wantTarget) ok = ok && d.imm == ExpectedTarget(e->imm, uint16_t(w));
    } else {
      ok = ok && d.cycles == 0;
    }
    // The framework's set A: the same lengths, the same defined words except
    // LDRES/STRES and the dedicated-register forms with Rs 6-15.
    ok = ok && kz::DisasmInsLength(setA, code) == d.length;
    ok = ok && kzframe::DisasmInsLength(code) == d.length;
    kz::DecodedInstruction fw{};
    fw.words[0] = uint16_t(w);
    fw.words[1] = 0x1234;
    fw.words[2] = 0x5678;
    kz::DecodeInstruction(setA, fw);
    const bool fwUndefined = fw.cls == kz::kClassUndefined;
    // In these ranges the two decoders must differ, the predecoder saying undefined and the
    // framework defined; elsewhere they must agree. Agreement inside an exempt range therefore
    // counts as a mismatch. 0xB360 is the first MOV Ri,Rs with Rs 6, just past the table's 0xB35F.
    const bool exempt = (w >= 0xBC00 && w <= 0xBDFF) || (w >= 0x0786 && w <= 0x078F) ||
                        (w >= 0x1786 && w <= 0x178F) || (w >= 0xB360 && w <= 0xB3FF) || (w >= 0xB760 && w <= 0xB7FF);
    ok = ok && (exempt ? (undefined && !fwUndefined) : undefined == fwUndefined);
    // Every mismatch is counted, but only the first ten are printed, so that a broad decoder error
    // does not flood the output.
    if (!ok && ++mismatches <= 10)
      ADD_FAILURE() << std::hex << "word 0x" << w << ": " << name << " len " << std::dec << int(d.length)
                    << " cycles " << int(d.cycles) << std::hex << " imm 0x" << d.imm << ", table "
                    << want << ", framework " << (fwUndefined ? "undefined" : "defined");
  }
  EXPECT_EQ(mismatches, 0);
}

// Decoding itself must fail when something the instruction needs lies outside the mapped area:
// PredecodeAt returns 0 and leaves a guard-fetch stop with its address in g.
TEST(Predecoder, DecodeTimeStops) {
  struct Case {
    const char* what;
    uint32_t at;
    std::vector<uint16_t> words;
    // The address that could not be fetched, not that of the instruction.
    uint32_t stopAddress;
  };
  // Only 0x10000-0x1FFFF is mapped. The first target is 0x1FFFE + 2 + 127 * 2 = 0x200FE, the
  // second 0x20000 + 1023 * 2 = 0x207FE. For LDI:32 the expected address is the start of the
  // extension, 0x1FFFE, although it is the second halfword, at 0x20000, that is unmapped.
  const Case cases[] = {
      {"branch target page absent", 0x1FFFE, {0xE07F}, 0x200FE},
      {"call target page absent", 0x1FFFE, {0xD3FF}, 0x207FE},
      {"delay slot on an absent page", 0x1FFFE, {0xF000}, 0x20000},
      {"LDI:20 extension outside code", 0x1FFFE, {0x9B51}, 0x20000},
      {"LDI:32 second extension outside code", 0x1FFFC, {0x9F81, 0x1234}, 0x1FFFE},
  };
  for (const Case& c : cases) {
    // A fresh engine for each case keeps the stop of the previous one from satisfying the checks
    // below.
    InitEngine();
    ASSERT_EQ(MapArea(0x10000, 0x1FFFF, 7), kOk);
    std::vector<uint8_t> b;
    for (uint16_t h : c.words) b.insert(b.end(), {uint8_t(h >> 8), uint8_t(h)});
    ASSERT_EQ(WriteMemoryUnits(c.at, 2, uint32_t(c.words.size()), b.data()), kOk);
    EXPECT_EQ(PredecodeAt(c.at), 0u) << c.what;
    EXPECT_EQ(g.stopRequest, kStopGuardFetch) << c.what;
    EXPECT_EQ(g.stopAddress, c.stopAddress) << c.what;
  }
}

}  // namespace
}  // namespace kzfs
