// The simulator core inside simlink: the one core with its break list, port
// tables and trace, bound to the simulator's target memory and to the host's
// call-backs, and its steps of the life cycle.
#include <algorithm>
#include <cstring>
#include <string>

#include "kz_core.h"
#include "kz_decode.h"
#include "kziss/memory.h"
#include "pqdi_frame.h"
#include "pqdi_services.h"
#include "simlink.h"

namespace simlink {
namespace {

using kz::iss::Core;

// The target memory as the core sees it; raw access runs through the memory's
// hook window, which hands ICR and standby control bytes to the core.
class SimMemory : public kz::iss::CoreMemory {
 public:
  uint8_t Attribute(uint32_t a) override { return kziss::AttributeAt(a); }
  int StoreRead(uint32_t a, uint8_t& b) override { return kziss::RawRead(a, &b); }
  int StoreWrite(uint32_t a, uint8_t b) override { return kziss::RawWrite(a, b); }
  uint8_t* PlainPage(uint32_t page, uint8_t& attr) override {
    uint8_t* base = nullptr;
    kz::iss::PageRun runs[kMaxPageRuns];
    if (PageRuns(page, base, runs) != 1 || runs[0].low != 0 || runs[0].high != 0x10000) return nullptr;
    attr = runs[0].attr;
    return base;
  }
  // The mapped areas of a memory page, less the I/O and vector buffers.
  int PageRuns(uint32_t page, uint8_t*& base, kz::iss::PageRun* runs) override {
    const kzframe::PageStore& pages = kziss::Pages();
    if (pages.SlotKind(page) != kzframe::PageStore::kMemory) return 0;
    base = pages.MemoryBlock(page);
    const uint32_t first = page << 16, last = first | 0xFFFF;
    // Buffered offsets: [0, low) and [high, 0x10000).
    const uint32_t ioEnd = kziss::IoAreaEnd();
    uint32_t low = first > ioEnd ? 0 : ioEnd >= last ? 0x10000 : ioEnd + 1 - first;
    uint32_t high = kziss::kVectorStart > last || kziss::kVectorEnd < first ? 0x10000 : kziss::kVectorStart - first;
    if (low >= high) return 0;
    const kzframe::MapList& map = kziss::Map();
    int n = 0;
    // Entries fall from the highest bound: from the one holding the page's
    // first buffered-free byte upward.
    for (int i = map.IndexAt(first + low); i >= 0 && n < kMaxPageRuns; --i) {
      const uint32_t start = map.EntryStart(i), bound = map.Entry(i).bound;
      const uint32_t from = std::max(start, first + low) - first;
      const uint32_t to = bound >= first + high - 1 ? high : bound + 1 - first;
      if (map.Entry(i).attr && from < to) runs[n++] = kz::iss::PageRun{from, to, map.Entry(i).attr};
      if (to >= high) break;
    }
    return n;
  }
  uint32_t Generation() override { return generation; }
  uint8_t* StorePointer(uint32_t a) override { return kziss::StoreByte(a); }
  uint32_t generation = 1;
};

struct State {
  SimMemory memory;
  kz::iss::BreakList breaks;
  // Pages that held a port since the last clear of all ports: the fast path
  // leaves them to the port checks.
  uint8_t portPages[65536] = {};
  kz::iss::Trace trace;
  Core core{memory, breaks, trace};
  bool inHook = false;
};

// Made when the library loads; never destroyed (the core may be called
// until the process ends).
State* const g_state = new State;
inline State& S() { return *g_state; }

// A byte read of the standby control register answers the stored byte with
// bit 4 set, as after a full clear, which zeroes the I/O buffer under it.
bool HookRead(void*, uint32_t a, uint8_t* b) {
  State& s = S();
  if (s.core.HookRead(a, *b)) return true;
  if (s.inHook || a != kz::iss::kStandbyControl) return false;
  s.inHook = true;
  const int e = kziss::RawRead(a, b);
  s.inHook = false;
  if (e == 0) *b |= 0x10;
  return e == 0;
}

bool HookWrite(void*, uint32_t a, uint8_t b) {
  State& s = S();
  if (s.inHook || !(a == kz::iss::kStandbyControl || s.core.IsIcrAddress(a))) return false;
  s.core.HookWrite(a, b);
  s.inHook = true;
  kziss::RawWrite(a, b);
  s.inHook = false;
  return true;
}

int PortAccess(uint32_t address, int kind, int size, uint32_t cycles) {
  const TargetAddress a{address, 0, 0};
  return kzframe::HostPortAccess(&a, kind, size, cycles);
}

int TraceLine(uint32_t address, uint32_t* line, std::string* file) {
  const TargetAddress a{address, 0, 0};
  PqdiLineRecord r{};
  if (!kzframe::HostFindLine(&r, &a, 1)) return 0;  // the nearest line at or before
  *line = r.line;
  *file = r.file ? r.file : "";
  return 1;
}

int IsPort(int direction, uint32_t address, uint32_t size) {
  return kzframe::PortListIsPort(direction, address, size);
}
int PortCount() { return kzframe::PortListCount(0) + kzframe::PortListCount(1); }
bool PortInPage(uint32_t page) { return S().portPages[page & 0xFFFF] != 0; }

}  // namespace

namespace detail {
Core* const g_core = &g_state->core;
}
kz::iss::BreakList& Breaks() { return S().breaks; }

int SetPort(int direction, uint32_t address, uint32_t size) {
  const kzframe::PortRecord r{address, 0, size};
  const int result = kzframe::PortListAdd(direction, &r);
  if (result == 0) S().portPages[address >> 16] = S().portPages[(address + 7) >> 16] = 1;
  S().core.InvalidateFastPages();
  return result;
}

int ClearPort(int direction, uint32_t address) {
  const kzframe::PortRecord r{address, 0, 0};
  S().core.InvalidateFastPages();
  return kzframe::PortListRemove(direction, &r);
}

void ClearPorts() {
  kzframe::PortListClear();
  std::memset(S().portPages, 0, sizeof S().portPages);
  S().core.InvalidateFastPages();
}
kz::iss::Trace& TheTrace() { return S().trace; }

void MemoryChanged() {
  ++S().memory.generation;
  S().core.InvalidateFastPages();
}

void InstallCoreHooks() {
  Core& c = S().core;
  kziss::CoreHooks h;
  uint32_t lo = kz::iss::kStandbyControl, hi = kz::iss::kStandbyControl;
  if (c.maxInt) {
    lo = std::min(lo, c.icrStart);
    hi = std::max(hi, c.IcrEnd() - 1);
  }
  h.rawLow = lo;
  h.rawHigh = hi;
  h.rawRead = HookRead;
  h.rawWrite = HookWrite;
  // The memory's own data roads call the host's ports as the core does:
  // with the core's cycle count, and a refusal stops the core.
  h.isPort = [](void*, int direction, uint32_t address, int size) {
    return IsPort(direction, address, uint32_t(size)) != 0;
  };
  h.totalCycles = [](void*) { return uint32_t(S().core.counts.totalCycles); };
  h.requestAbort = [](void*) { S().core.Abort(); };
  kziss::SetCoreHooks(h);
  c.InvalidateFastPages();
}

void BindHost() {
  Core& c = S().core;
  // The entries of table 6 called straight: they run after every instruction.
  const PqdiPortCallbacks& t = kzframe::HostPortTable();
  c.host.pendingInterrupt = t.nextInterrupt;
  c.host.acknowledgeInterrupt = t.ackInterrupt;
  c.host.advanceTime = t.advance;
  c.host.afterInstruction = t.advanceTimers;
  c.host.cyclesToNextEvent = t.cyclesToNext;
  c.host.delayedInterruptVeto = t.getMode;
  c.host.portAccess = PortAccess;
  c.ports.isPort = IsPort;
  c.ports.count = PortCount;
  c.ports.inPage = PortInPage;
  S().trace.findLine = TraceLine;
}

void ResetRegisters() {
  Core& c = S().core;
  for (uint32_t& r : c.reg) r = 0;
  c.reg[kz::iss::kRegPs] = 0x100020;
  c.reg[kz::iss::kRegTbr] = 0xFFC00;
}

int DecodeSet() { return kz::DecodeSetForChipClass(kzframe::GetChipClass()); }

int CoreInitialize() {
  State& s = S();
  BindHost();
  s.core.SelectSet(DecodeSet());
  MemoryChanged();
  InstallCoreHooks();
  s.core.SetHitInterrupt(-1);  // its answer (the interrupt count) does not end the sequence
  ResetRegisters();
  s.core.Reset();
  s.trace.Init();
  ClearPorts();
  return 0;
}

void CoreExit() {
  S().trace.Init();
  MemoryChanged();
}

}  // namespace simlink
