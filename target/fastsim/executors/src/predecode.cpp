// The instruction predecoder: binds the executor of an instruction word and
// stores its register numbers, scaled immediate, base cycles and branch
// target in the decoded record; fetches the extension halfwords of LDI:20 and
// LDI:32 and predecodes the delay slot of the delayed branches. The rows are
// instructions.def; a 64 K direct table gives each word its row.
#include <array>
#include <cstring>

#include "fastsim/executors.h"

namespace kzfs {
namespace {

constexpr InsnRow kRows[] = {
#define KZFS_ROW(match, mask, name, exec, fields, cycles, flags) \
  {match, mask, name, kEx##exec, fields, cycles, flags},
#include "instructions.def"
#undef KZFS_ROW
};
constexpr int kRowCount = sizeof(kRows) / sizeof(kRows[0]);
constexpr uint8_t kNoRow = 0xFF;
static_assert(kRowCount < kNoRow);

struct RowMap {
  std::array<uint8_t, 65536> row;
  RowMap() {
    row.fill(kNoRow);
    for (int r = kRowCount - 1; r >= 0; --r) {
      // Every word of the row: the free bits run through all their values.
      const uint16_t free = uint16_t(~kRows[r].mask);
      uint16_t s = free;
      for (;;) {
        row[kRows[r].match | s] = uint8_t(r);
        if (s == 0) break;
        s = uint16_t((s - 1) & free);
      }
    }
  }
};
const RowMap& Map() {
  static const RowMap map;
  return map;
}

// The hook of a halfword, called as an instruction fetch; the halfword's
// page, looked up again when the hook may have changed the map.
Page* FetchHook(uint32_t a, uint32_t kind) {
  Page* p = PageOf(a);
  const AccessHook hook = HookOfSlot(SideOf(p, a));
  if (!hook) return p;
  uint32_t value = p->data[HalfIndex(a)];
  uint32_t wait = 0;
  const uint32_t attr = (g.pool[g.cur].flags & kInsnRmw) ? 1 : 0;
  const uint64_t generation = g.codeGeneration, releases = g.poolReleases;
  hook(a, &value, kind, uint32_t(g.cycleCount), uint32_t(g.cycleCount >> 32), &wait, attr);
  return g.codeGeneration == generation ? p : FetchPageAfterHook(a, releases);
}

// An extension halfword at pc: marked executed and continuation; stops
// when it lies outside code.
uint16_t FetchExtension(uint32_t kind, bool announce) {
  const uint32_t a = g.pc;
  Page* p = PageOf(a);
  if (p) p->flags[HalfIndex(a)] |= kAccExec;
  if (CodeIndexAt(p, a) == kNoCode) FetchStop(a);
  p->flags[HalfIndex(a)] |= kCont;
  if (announce) p = FetchHook(a, kind);
  g.pc += 2;
  return p->data[HalfIndex(a)];
}

uint32_t BranchTarget(Insn& d, uint32_t target) {
  if (!PageOf(target)) FetchStop(target);
  d.flags |= kInsnHasTarget;
  d.target = 0;
  return target;
}

// Predecodes the delay slot at pc; the branch's record takes it as successor.
void PredecodeDelaySlot(uint32_t branchIdx) {
  const uint32_t a = g.pc;
  const uint32_t slotIdx = RecordAt(a);
  if (slotIdx == 0 || slotIdx == kNoCode) FetchStop(a);
  g.pool[branchIdx].next = slotIdx;
  Insn& slot = g.pool[slotIdx];
  if (slot.exec != kExDecode) return;
  // The branch keeps its own pc, length and current record.
  const uint32_t savedPc = g.pc, savedCur = g.cur, savedLength = g.decodeLength;
  struct Restore {
    uint32_t pc, cur, length;
    ~Restore() { g.pc = pc; g.cur = cur; g.decodeLength = length; }
  } restore{savedPc, savedCur, savedLength};
  g.cur = slotIdx;
  Page* p = PageOf(a);
  p->flags[HalfIndex(a)] |= kAccExec;
  g.decodeLength = 2;
  p = FetchHook(a, 0x11);
  const uint16_t word = p->data[HalfIndex(a)];
  g.pc += 2;
  DecodeInstruction(slotIdx, word);
  slot.length = uint8_t(g.decodeLength);
}

}  // namespace

const InsnRow* InsnRows() { return kRows; }
int InsnRowCount() { return kRowCount; }

const InsnRow* RowOf(uint16_t word) {
  const uint8_t r = Map().row[word];
  return r == kNoRow ? nullptr : &kRows[r];
}

void DecodeInstruction(uint32_t idx, uint16_t word) {
  Insn& d = g.pool[idx];
  const InsnRow* row = RowOf(word);
  d.flags &= kInsnKeep;
  d.imm = 0;
  d.ra = d.rb = d.rd = 0;
  d.next = 0;
  d.target = 0;
  if (!row) {
    d.exec = kExUndefined;
    d.cycles = 0;
    d.opcode = uint16_t(word & 0xFFF0);
    return;
  }
  d.exec = row->exec;
  d.cycles = row->cycles;
  if (row->flags & kRowRmw) d.flags |= kInsnRmw;
  const uint32_t i = word & 15, j = (word >> 4) & 15, u8 = word & 0xFF;
  const int32_t s8 = int8_t(word >> 4);
  switch (row->fields) {
    case kFNone: break;
    case kFRR: d.ra = uint8_t(j); d.rb = uint8_t(i); break;
    case kFRi: d.ra = uint8_t(i); break;
    case kFR14W: d.ra = uint8_t(i); d.imm = uint32_t(s8 * 4); break;
    case kFR14H: d.ra = uint8_t(i); d.imm = uint32_t(s8 * 2); break;
    case kFR14B: d.ra = uint8_t(i); d.imm = uint32_t(s8); break;
    case kFR15U: d.ra = uint8_t(i); d.rb = 15; d.imm = j * 4; break;
    case kFDedLo:
      if (i > 5) { d.exec = kExUndefined; d.cycles = 0; break; }
      d.rd = uint8_t(i);
      break;
    case kFDedTo:
    case kFDedFrom:
      if (j > 5) { d.exec = kExUndefined; d.cycles = 0; break; }
      d.rd = uint8_t(j);
      d.ra = uint8_t(row->fields == kFDedTo ? i : j);
      d.rb = uint8_t(i);
      break;
    case kFU8: d.imm = u8; break;
    case kFU8x2: d.imm = u8 * 2; break;
    case kFU8x4: d.imm = u8 * 4; break;
    case kFS8x4: d.imm = uint32_t(int8_t(u8) * 4); break;
    case kFU4: d.ra = uint8_t(i); d.imm = j; break;
    case kFU4Minus16: d.ra = uint8_t(i); d.imm = j - 16; break;
    case kFU4Plus16: d.ra = uint8_t(i); d.imm = j + 16; break;
    case kFU4High: d.ra = uint8_t(i); d.imm = j << 4; break;
    case kFBandl: d.ra = uint8_t(i); d.imm = 0xF0 | j; break;
    case kFBandh: d.ra = uint8_t(i); d.imm = (j << 4) | 0x0F; break;
    case kFI8: d.ra = uint8_t(i); d.imm = (word >> 4) & 0xFF; break;
    case kFI20: {
      d.ra = uint8_t(i);
      const uint16_t x = FetchExtension(0x12, true);
      g.decodeLength += 2;
      d.imm = j << 16 | x;
      break;
    }
    case kFI32: {
      d.ra = uint8_t(i);
      const uint32_t a = g.pc;
      Page* p = PageOf(a);
      if (p) p->flags[HalfIndex(a)] |= kAccExec;
      if (CodeIndexAt(p, a) == kNoCode || CodeIndexAt(PageOf(a + 2), a + 2) == kNoCode) FetchStop(a);
      const uint16_t hi = FetchExtension(0x14, true);
      const uint16_t lo = FetchExtension(0, false);
      g.decodeLength += 4;
      d.imm = uint32_t(hi) << 16 | lo;
      break;
    }
    case kFBranch9: d.imm = BranchTarget(d, g.pc + uint32_t(int8_t(u8) * 2)); break;
    case kFBranch12: {
      int32_t disp = int32_t(word & 0x7FF);
      if (disp & 0x400) disp -= 0x800;
      d.imm = BranchTarget(d, g.pc + uint32_t(disp * 2));
      break;
    }
  }
  d.opcode = uint16_t(word & 0xFFF0);
  if ((row->flags & kRowDelay) && d.exec != kExUndefined) PredecodeDelaySlot(idx);
}

uint32_t PredecodeAt(uint32_t address) {
  const uint32_t idx = RecordAt(address);
  if (idx == 0 || idx == kNoCode) {
    g.stopRequest = kStopGuardFetch;
    g.stopAddress = address;
    return 0;
  }
  const uint32_t savedPc = g.pc, savedCur = g.cur;
  g.stopRequest = 0;
  g.stopAddress = 0;
  g.cur = idx;
  g.pc = address;
  uint32_t result = idx;
  try {
    Page* p = PageOf(address);
    p->flags[HalfIndex(address)] |= kAccExec;
    g.decodeLength = 2;
    const uint16_t word = p->data[HalfIndex(address)];
    g.pc += 2;
    DecodeInstruction(idx, word);
    g.pool[idx].length = uint8_t(g.decodeLength);
  } catch (const Unwind&) {
    g.pool[idx].exec = kExDecode;
    result = 0;
  }
  g.pc = savedPc;
  g.cur = savedCur;
  return result;
}

}  // namespace kzfs
