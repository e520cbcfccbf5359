// The high-speed simulator's KZ trace exports: the instruction trace rebuilt
// on demand from the branch history (the flow records of the engine's trace
// ring): straight-line blocks from the history's origin or a branch target
// to the next branch, the last one closed by the stop PC, frames numbered
// backwards from the newest executed instruction (0, -1, ...).
#include <algorithm>
#include <cstring>
#include <vector>

#include "backend.h"
#include "fastsim/engine.h"
#include "pqdi.h"
#include "pqdi_frame.h"
#include "pqdi_services.h"

namespace {

// A straight run of instructions, start and end both inclusive byte addresses. first and last are
// the frame numbers of its oldest and newest instruction, so a block of one instruction has them
// equal.
struct Block {
  uint32_t start, end;
  uint16_t kind;
  int32_t first, last;
};

// prepared says that blocks reflects the ring and PC as Prepare last saw them, even when the
// result was empty; origin is where execution began after the last Restart or PC write.
struct History {
  uint32_t origin = 0xFFFFFFFFu;
  uint32_t mode = 2;
  uint32_t bufferFullMode = 0;
  bool prepared = false;
  std::vector<Block> blocks;
};
History g_h;

// A taken branch and its destination. A source of 0xFFFFFFFF marks the opening entry, which has no
// branch: its target is the origin.
struct Entry {
  uint32_t source, target;
};

int ReadBytes(uint32_t a, uint32_t n, uint8_t* out) {
  return kzfs::ReadMemoryForDebugger(a, n, out) == kzfs::kOk ? 0 : -1;
}

// Gives the history oldest first. In a wrapped ring traceIndex is the oldest record: with index 5
// the order is 5 to 2047, then 0 to 4. The origin no longer adjoins that record, so no opening
// entry is added.
std::vector<Entry> Entries() {
  std::vector<Entry> e;
  const kzfs::Engine& g = kzfs::g;
  if (g.traceWrapped) {
    for (uint32_t n = 0; n < kzfs::kTraceSize; ++n) {
      const kzfs::TraceRecord& r = g.traceBuffer[(g.traceIndex + n) % kzfs::kTraceSize];
      e.push_back({r.insnAddress, r.data});
    }
    return e;
  }
  // With no branch taken there is still a history if the PC has left the origin while taken
  // branches were being recorded.
  if (g.traceIndex == 0) {
    if (g.pc != g_h.origin && (g.traceControl & 0x08)) e.push_back({0xFFFFFFFFu, g_h.origin});
    return e;
  }
  e.push_back({0xFFFFFFFFu, g_h.origin});
  for (uint32_t n = 0; n < g.traceIndex; ++n) e.push_back({g.traceBuffer[n].insnAddress, g.traceBuffer[n].data});
  return e;
}

// Instructions in [start, end] by their lengths, less one; -1 on a failure.
int32_t InstructionsLessOne(uint32_t start, uint32_t end) {
  // Rejects a reversed range and bounds the walk through memory.
  if (end < start || end - start > 65535) return -1;
  // Starting at -1 makes one instruction give 0, the distance between first and last: lengths 2
  // and 4 over 0x1000 to 0x1005 give 1.
  int32_t n = -1;
  for (uint32_t a = start; a <= end;) {
    uint8_t code[6] = {};
    if (ReadBytes(a, 2, code) != 0) return -1;
    // The result is ignored because a two-byte instruction may be the last one in readable memory.
    ReadBytes(a + 2, 4, code + 2);
    a += kzframe::DisasmInsLength(code);
    ++n;
  }
  return n;
}

// The origin must move with the emptied ring, since Entries starts the first block there.
void Restart() {
  kzfs::g.traceIndex = 0;
  kzfs::g.traceWrapped = 0;
  kzfs::g.traceFullCallback = nullptr;
  g_h.origin = kzfs::g.pc;
  g_h.prepared = false;
  g_h.blocks.clear();
}

void Prepare() {
  if (g_h.prepared) return;
  // Set before the work, so a failed build is remembered as empty and not repeated until
  // TraceForget or Restart.
  g_h.prepared = true;
  g_h.blocks.clear();
  const std::vector<Entry> e = Entries();
  if (e.empty()) return;
  size_t i = 0;
  // An opening entry supplies the first start and is used up. In a wrapped ring the oldest branch
  // itself starts the first block, as what led to it is overwritten.
  Block cur{e[0].source == 0xFFFFFFFFu ? e[0].target : e[0].source, 0, 0, 0, 0};
  if (e[0].source == 0xFFFFFFFFu) i = 1;
  for (; i < e.size(); ++i) {
    TargetAddress end{e[i].source, 0, 0};
    // The block closes at the end of the branch's instruction group, not at the branch address.
    // One failure discards the whole history, because a gap would shift the older frame numbers.
    if (kzframe::FindInsGroupEnd(&end, ReadBytes) != 0) {
      g_h.blocks.clear();
      return;
    }
    cur.end = end.offset;
    g_h.blocks.push_back(cur);
    cur = Block{e[i].target, 0, 0, 0, 0};
  }
  const uint32_t stop = kzfs::g.pc;
  // If the PC still stands on the last target, nothing there has run and no block is added. Target
  // 0x2000 with PC 0x2006 gives 0x2000 to 0x2005.
  if (cur.start != stop) {
    cur.end = stop - 1;
    g_h.blocks.push_back(cur);
  }
  // Numbers from the newest block back: for blocks of 3 and then 2 instructions, the newer gets -1
  // to 0 and the older -4 to -2.
  int32_t n = 0;
  for (size_t b = g_h.blocks.size(); b-- > 0;) {
    Block& k = g_h.blocks[b];
    const int32_t count = InstructionsLessOne(k.start, k.end);
    if (count < 0) {
      g_h.blocks.clear();
      return;
    }
    k.last = n;
    k.first = n - count;
    n = k.first - 1;
  }
}

// The instruction of internal frame f: its address, length and bytes.
bool Frame(int32_t f, uint32_t* address, uint32_t* length, uint8_t code[6]) {
  for (const Block& b : g_h.blocks) {
    if (f < b.first || f > b.last) continue;
    uint32_t a = b.start;
    // Lengths vary, so the frame is reached by walking from the block's start; f lies within the
    // block, which ends the loop. The bytes are those in memory now, not a copy taken at
    // execution.
    for (int32_t k = b.first;; ++k) {
      std::memset(code, 0, 6);
      if (ReadBytes(a, 2, code) != 0) return false;
      ReadBytes(a + 2, 4, code + 2);
      const uint32_t len = kzframe::DisasmInsLength(code);
      if (k == f) {
        *address = a;
        *length = len;
        return true;
      }
      a += len;
    }
  }
  return false;
}

// An empty history also gives 0, so callers test blocks as well.
int32_t FirstFrame() { return g_h.blocks.empty() ? 0 : g_h.blocks.front().first; }
int32_t LastFrame() { return g_h.blocks.empty() ? 0 : g_h.blocks.back().last; }

}  // namespace

namespace fsback {
// Drops only the derived blocks; the ring and origin stay, and the next reader rebuilds from them.
void TraceForget() {
  g_h.prepared = false;
  g_h.blocks.clear();
}
void TracePcWritten(uint32_t pc) { g_h.origin = pc; }
}  // namespace fsback

extern "C" {

int PqdiKZTrcInit(void) { return 0; }
int PqdiKZTrcSetControl(uint32_t value) {
  const uint32_t mode = value == 0 ? 2 : value == 1 ? 3 : value;
  g_h.mode = mode;
  // Only mode 2, which a value of 0 also selects, records taken branches; other modes switch the
  // trace off.
  kzfs::g.traceControl = mode == 2 ? 0x08 : 0;
  Restart();
  return 0;
}
int PqdiKZTrcReadControl(uint32_t* value) {
  *value = g_h.mode;
  return 0;
}
int PqdiKZTrcClear(void) {
  kzfs::g.traceControl = 0x08;
  Restart();
  kzfs::g.stepsDone = 0;
  return 0;
}
int PqdiKZTrcReadTrigger(uint32_t* value) {
  std::memset(value, 0, 4 * sizeof(uint32_t));
  return 0;
}
int PqdiKZTrcReadBRStatus(uint32_t* status) {
  // Counts raw entries, the opening one included, without building blocks.
  const uint32_t c = uint32_t(Entries().size());
  status[1] = c ? 1 : 0;
  status[7] = c;
  status[8] = 0;
  return 0;
}
int PqdiKZTrcReadSummary(uint32_t start, uint16_t* count, void* records) {
  const std::vector<Entry> e = Entries();
  uint32_t* out = static_cast<uint32_t*>(records);
  uint16_t delivered = 0;
  for (uint32_t i = 0; i < *count; ++i) {
    if (uint16_t(start + i) == 0) continue;
    if (i >= e.size()) return -1;
    out[2 * delivered] = e[i].source;
    out[2 * delivered + 1] = e[i].target;
    ++delivered;
  }
  *count = delivered;
  return 0;
}
int PqdiKZTrcReadStatus(uint32_t* w, uint32_t* flag) {
  Prepare();
  if (g_h.blocks.empty()) {
    w[1] = 0;
    // All ones tells an empty history from one with a single instruction, which gives 0.
    w[7] = uint32_t(-1);
    w[8] = 0;
  } else {
    w[1] = 1;
    w[7] = uint32_t(-FirstFrame());
    w[8] = uint32_t(-LastFrame());
  }
  *flag = 1;
  return 0;
}
int PqdiKZTrcRead(uint16_t* index, uint16_t* count, void* records) {
  if (*count == 0) return 0;
  Prepare();
  const int32_t first = FirstFrame(), last = LastFrame();
  uint8_t* out = static_cast<uint8_t*>(records);
  uint16_t filled = 0;
  for (uint32_t i = 0; i < *count; ++i) {
    // The caller's index counts from the oldest frame: with first -4, index 0 is frame -4 and
    // index 4 is frame 0. Running past the newest just shortens the count.
    const int32_t f = int32_t(*index) + int32_t(i) + first - last;
    if (g_h.blocks.empty() || f < first || f > last) break;
    uint32_t address = 0, length = 0;
    uint8_t code[6];
    if (!Frame(f, &address, &length, code)) return -1;
    uint8_t* r = out + 132 * filled;
    std::memset(r, 0, 132);
    uint32_t* w = reinterpret_cast<uint32_t*>(r);
    w[0] = address;
    // At most six bytes from offset 20, which stay clear of the length word at offset 28.
    std::memcpy(r + 20, code, length);
    w[7] = length;
    w[12] = 0;
    w[14] = 1;
    w[18] = 255;
    r[41] = 1;
    ++filled;
  }
  *count = filled;
  return 0;
}
int PqdiKZTrcSearch(const uint32_t* c, uint32_t* result, uint32_t maximum) {
  if (maximum == 0) return 0;
  Prepare();
  const int32_t first = FirstFrame(), last = LastFrame();
  // The hits follow from result[2], so the caller needs room for maximum + 2 words.
  result[0] = result[1] = 0;
  if (g_h.blocks.empty()) return 0;
  const int32_t total = last - first;  // debugger frames 0 .. total
  const int32_t from = int32_t(c[0]), to = std::min<int32_t>(int32_t(c[2]), total);
  for (int32_t s = from; s <= to && result[1] < maximum; ++s) {
    if (kzframe::HostProgressCheckAbort()) break;
    uint32_t address = 0, length = 0;
    uint8_t code[6];
    if (!Frame(s + first - last, &address, &length, code)) break;
    // Only address bits set in c[6] are compared: mask 0xFFFFFF00 with 0x1234 finds 0x1200 to
    // 0x12FF.
    if ((address & c[6]) == (c[3] & c[6])) result[2 + result[1]++] = uint32_t(s);
  }
  result[0] = to < total ? 1 : 0;
  return 0;
}
int PqdiKZTrcSetBFMode(uint32_t mode) {
  g_h.bufferFullMode = mode;
  // Only mode 1 turns the step limit on, though the mode is read back as it was given.
  kzfs::g.stepLimitMode = mode == 1 ? 1 : 0;
  kzfs::g.stepsDone = 0;
  return 0;
}
int PqdiKZTrcReadBFMode(uint32_t* mode) {
  *mode = g_h.bufferFullMode;
  return 0;
}
int PqdiKZTrcReadTraceDataBufFlag(void) { return 1; }

// The engine's trace ring as the analysis entries see it. The call-back
// word cannot carry a host pointer: a nonzero one is refused.
int PqdiProfSetTraceMode(uint32_t control, uint32_t callback, uint32_t keepA, uint32_t keepB) {
  if (callback != 0) return -1;
  return int(kzfs::SetTraceControl(control, nullptr, keepA, keepB));
}
int PqdiProfGetTraceMode(uint32_t* control, uint32_t* callback, uint32_t* index, uint32_t* count, uint32_t* size) {
  kzfs::TraceCallback cb = nullptr;
  const uint32_t r = kzfs::GetTraceStatus(control, &cb, index, count, size);
  *callback = cb ? 1 : 0;
  return int(r);
}
int PqdiProfGetTraceTable(void* table, uint32_t* count) {
  kzfs::TraceRecord* records = nullptr;
  const uint32_t r = kzfs::GetTraceTable(count, &records);
  *static_cast<kzfs::TraceRecord**>(table) = records;
  return int(r);
}

}  // extern "C"
