// The KZ core's state, status-word rules, on-chip register hooks, the
// program access paths with their break and port checks, and the reset.
#include <algorithm>
#include <cstring>

#include "kz_core.h"

namespace kz::iss {

namespace {

constexpr Core::FastPage kSlowPage{nullptr, Core::kNoWindow, Core::kNoWindow, Core::kNoWindow};

Core::FastPage* NewFastTable() { return new Core::FastPage[65536]; }

// Offsets [low, high) of a page that the fast path leaves to the slow one.
struct Cut {
  uint32_t low, high;
};

// The longest run of offsets whose attributes all have the bit, taken from
// the page's runs (ascending) less the cuts (ascending by low): its window,
// or none when it is shorter than a word.
Core::FastWindow LongestWindow(const PageRun* runs, int n, uint8_t bit, const Cut* cuts, int cutCount) {
  uint32_t bestLow = 0, bestLength = 0, low = 0, high = 0;
  const auto piece = [&](uint32_t from, uint32_t to) {
    if (from != high) low = from;  // not joined to the run before
    high = to;
    if (high - low > bestLength) {
      bestLow = low;
      bestLength = high - low;
    }
  };
  for (int i = 0; i < n; ++i) {
    if (!(runs[i].attr & bit)) continue;
    uint32_t at = runs[i].low;
    const uint32_t end = runs[i].high;
    for (int c = 0; c < cutCount && at < end; ++c) {
      if (cuts[c].high <= at || cuts[c].low >= end) continue;
      if (cuts[c].low > at) piece(at, cuts[c].low);
      at = std::max(at, cuts[c].high);
    }
    if (at < end) piece(at, end);
  }
  if (bestLength < 4) return Core::kNoWindow;
  return Core::FastWindow{bestLow, bestLength - 1};
}

// Adds the part of the addresses [low, high) (high up to 2^32 + 2^16) inside
// the page at first.
void AddCut(Cut* cuts, int& count, uint64_t low, uint64_t high, uint64_t first) {
  const uint64_t from = std::max(low, first), to = std::min(high, first + 0x10000);
  if (from < to) cuts[count++] = Cut{uint32_t(from - first), uint32_t(to - first)};
}

// The few cuts of a page in ascending order of their starts.
void SortCuts(Cut* cuts, int count) {
  for (int i = 1; i < count; ++i)
    for (int j = i; j > 0 && cuts[j].low < cuts[j - 1].low; --j) std::swap(cuts[j], cuts[j - 1]);
}

}  // namespace

void Core::WritePsWhole(uint32_t v) {
  reg[kRegPs] = (v | (reg[kRegPs] & kPsIlm4)) & PsMask();
}

void Core::WriteCcr(uint32_t v) { reg[kRegPs] = (reg[kRegPs] & ~0xFFu) | (v & 0xFF); }

void Core::WriteIlm(uint32_t v) {
  uint32_t ps = reg[kRegPs];
  uint32_t bit4 = (ps & kPsIlm4) | ((v & 0x10) << kPsIlmShift);
  reg[kRegPs] = (ps & ~0x001F0000u) | ((v & 0xF) << kPsIlmShift) | bit4;
}

bool Core::HookRead(uint32_t a, uint8_t& b) {
  if (!InIcr(a)) return false;
  b = icr[a - icrStart] | 0x10;
  return true;
}

void Core::HookWrite(uint32_t a, uint8_t& b) {
  if (InIcr(a)) icr[a - icrStart] = b;
  if (a == kStandbyControl) {
    if (b & 0x40) standby = 64;
    if (b & 0x80) {
      standby = 128;
      highImpedance = (b >> 5) & 1;
    }
    if (!(b & 0x10)) resetRequest = 1;
    b = uint8_t((b & 0x6F) | 0x10);
  }
}

void Core::InvalidateFastPages() {
  std::fill(fast_, fast_ + 65536, kSlowPage);
  ForgetCodeWindow();
  dirByte_ = nullptr;
  fastValid_ = false;
}

bool Core::RefreshFastPages() {
  if (fastValid_ && fastGeneration_ == memory.Generation() && fastBreaks_ == breaks.Generation())
    return false;
  BuildFastPages();
  return true;
}

uint32_t Core::FetchSlow(uint32_t a, uint16_t& hw) {
  if (RefreshFastPages()) return Fetch(a, hw);
  uint8_t b[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    uint32_t ba = a + uint32_t(i);
    if (!(memory.Attribute(ba) & 4)) {
      lastAccessError = ba;
      hw = uint16_t((b[0] << 8) | b[1]);
      return kStopFetch;
    }
    int e = RawRead(ba, b[i]);
    if (e) return uint32_t(e);
  }
  hw = uint16_t((b[0] << 8) | b[1]);
  return 0;
}

uint32_t Core::ReadSlow(uint32_t a, int size, uint32_t& v) {
  if (RefreshFastPages()) return Read(a, size, v);
  v = 0;
  uint32_t n = 1u << size;
  if (ports.isPort && ports.isPort(0, a, uint32_t(size)) && host.portAccess &&
      host.portAccess(a, 1, size, uint32_t(counts.totalCycles)))
    abortRequest = 1;
  uint32_t err = 0;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t ba = a + i;
    if (!(memory.Attribute(ba) & 1)) {
      lastAccessError = ba;
      return kStopRead;
    }
    breaks.CheckData(ba, 1, -1, 0);
    uint8_t b = 0;
    int e = RawRead(ba, b);
    if (e) {
      err = uint32_t(e);
      break;
    }
    v = (v << 8) | b;
  }
  breaks.CheckData(a, 1, size, v);
  return err;
}

void Core::BitSearch(uint32_t& a, uint32_t& v) {
  uint32_t x = v;
  if (a == 0x3F0) x = ~x;
  if (a == 0x3F8 && int32_t(x) < 0) x = ~x;
  Write(0x3FC, 2, LeadingZeros(x));
  a = 0x3F4;
  v = x;
}

uint32_t Core::WriteSlow(uint32_t a, int size, uint32_t v) {
  if (RefreshFastPages()) return Write(a, size, v);
  if (size == 2 && (a == 0x3F0 || a == 0x3F4 || a == 0x3F8)) BitSearch(a, v);
  uint32_t n = 1u << size;
  uint32_t err = 0;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t ba = a + i;
    if (!(memory.Attribute(ba) & 2)) {
      lastAccessError = ba;
      return kStopWrite;
    }
    breaks.CheckData(ba, 2, -1, 0);
    int e = RawWrite(ba, uint8_t(v >> (8 * (n - 1 - i))));
    if (e) {
      err = uint32_t(e);
      break;
    }
    if (i == 0) {
      lastWriteValue = v;
      lastWriteSize = uint32_t(size);
      if (memoryChanged) *memoryChanged = 1;
    }
  }
  if (ports.isPort && ports.isPort(1, a, uint32_t(size)) && host.portAccess &&
      host.portAccess(a, 2, size, uint32_t(counts.totalCycles)))
    abortRequest = 1;
  breaks.CheckData(a, 2, size, v);
  return err;
}

// The windows that the fast path may touch directly: parts of pages held in
// host memory with one kind of access throughout, outside the buffers, the
// ICR array, the standby control register and the bit search registers
// (writes), in pages free of data breaks and ports (data).
void Core::BuildFastPages() {
  fastGeneration_ = memory.Generation();
  fastBreaks_ = breaks.Generation();
  fastValid_ = true;
  ForgetCodeWindow();
  const uint64_t icrLength = maxInt < kIcrArraySize ? maxInt : kIcrArraySize;
  const bool anyPorts = ports.count && ports.count() > 0;
  PageRun runs[CoreMemory::kMaxPageRuns];
  for (uint32_t p = 0; p < 65536; ++p) {
    FastPage& f = fast_[p];
    f = kSlowPage;
    uint8_t* base = nullptr;
    const int n = memory.PageRuns(p, base, runs);
    if (n <= 0 || !base) continue;
    // Every access leaves the ICR array (its addresses past 2^32 wrap to
    // 0) to the hooks; writes also leave the standby control register and
    // the bit search words.
    const uint64_t first = uint64_t{p} << 16, icrEnd = uint64_t{icrStart} + icrLength;
    Cut cuts[2], writeCuts[4];
    int count = 0;
    AddCut(cuts, count, icrStart, icrEnd, first);
    if (icrEnd > 0x100000000u) AddCut(cuts, count, 0, icrEnd - 0x100000000u, first);
    int writeCount = count;
    std::copy(cuts, cuts + count, writeCuts);
    AddCut(writeCuts, writeCount, kStandbyControl, kStandbyControl + 1, first);
    AddCut(writeCuts, writeCount, 0x3F0, 0x3FC, first);
    SortCuts(cuts, count);
    SortCuts(writeCuts, writeCount);
    f.base = base;
    f.code = LongestWindow(runs, n, 4, cuts, count);
    if (breaks.DataInPage(p) || (anyPorts && (!ports.inPage || ports.inPage(p)))) continue;
    f.read = LongestWindow(runs, n, 1, cuts, count);
    f.write = LongestWindow(runs, n, 2, writeCuts, writeCount);
  }
  // The DIR byte is read after every instruction: directly, when nothing
  // else takes part in that read. Inside the ICR array it is the ICR byte
  // (the hook's answer differs only in bit 4; the read takes bit 0).
  dirByte_ = nullptr;
  if ((memory.Attribute(dirAddress) & 1) && dirAddress != kStandbyControl && !breaks.DataInPage(dirAddress >> 16) &&
      !(anyPorts && (!ports.inPage || ports.inPage(dirAddress >> 16))))
    dirByte_ = InIcr(dirAddress) ? &icr[dirAddress - icrStart] : memory.StorePointer(dirAddress);
}

Core::Core(CoreMemory& m, BreakList& b, Trace& t)
    : memory(m), breaks(b), trace(t), fast_(NewFastTable()) {
  InvalidateFastPages();
  for (int i = 0; i < 128; ++i) icrTable[i] = uint8_t(i);
  SelectSet(kSetA);
}

Core::~Core() { delete[] fast_; }

CoreCounters Core::Counters() const {
  const auto low = [](uint64_t n) { return uint32_t(n); };
  const auto over = [](uint64_t n) { return uint32_t(n >> 32 ? 1 : 0); };
  return {low(counts.totalCycles),       over(counts.totalCycles),
          low(counts.runCycles),         over(counts.runCycles),
          low(counts.totalInstructions), over(counts.totalInstructions),
          low(counts.runInstructions),   over(counts.runInstructions)};
}

int Core::SetHitInterrupt(int n) {
  pendingInterrupt = (n < 0 || uint32_t(n) >= maxInt) ? -1 : n;
  return int(maxInt);
}

int Core::CheckIlm(uint32_t level) const {
  return !inDelaySlot && Ilm() > (level & 31) && latchedI ? 1 : 0;
}

uint32_t Core::Reset() {
  std::memset(reg, 0, sizeof reg);
  running = 0;
  reg[kRegPs] = 0x000F0000;
  reg[kRegTbr] = 0x000FFC00;
  for (uint32_t i = 0; i < 64; ++i) RawWrite(icrStart + i, 0x1F);
  uint8_t b = 0;
  RawRead(dirAddress, b);
  RawWrite(dirAddress, uint8_t(b & ~1));
  RawRead(kStandbyControl, b);
  RawWrite(kStandbyControl, 0x10);
  standby = 0;
  resetRequest = 0;
  InvalidateFastPages();
  uint32_t v = 0;
  uint32_t e = Read(0x000FFFFC, 2, v);
  if (e) return e;
  reg[kRegPc] = v & 0xFFFFFFFE;
  counts.totalCycles = counts.totalInstructions = 0;
  return 0;
}

}  // namespace kz::iss
