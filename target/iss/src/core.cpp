// The KZ core's state, status-word rules, on-chip register hooks, the
// program access paths with their break and port checks, and the reset.
#include <cstring>

#include "kz_core.h"

namespace kz::iss {

namespace {
Core::FastPage* NewFastTable() { return new Core::FastPage[65536](); }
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
  std::memset(static_cast<void*>(fast_), 0, sizeof(FastPage) * 65536);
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
  if (RefreshFastPages() && fast_[a >> 16].code) return Fetch(a, hw);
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
  if (RefreshFastPages() && fast_[a >> 16].read) return Read(a, size, v);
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
  if (RefreshFastPages() && fast_[a >> 16].write) return Write(a, size, v);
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

// Pages that the fast path may touch directly: held in host memory with one
// attribute, outside the I/O area, the ICR array and the vector buffer, and
// free of data breaks and ports.
void Core::BuildFastPages() {
  fastGeneration_ = memory.Generation();
  fastBreaks_ = breaks.Generation();
  fastValid_ = true;
  uint32_t icrEnd = icrStart + (maxInt < kIcrArraySize ? maxInt : kIcrArraySize);
  bool anyPorts = ports.count && ports.count() > 0;
  for (uint32_t p = 0; p < 65536; ++p) {
    FastPage& f = fast_[p];
    f = FastPage{};
    uint8_t attr = 0;
    uint8_t* base = memory.PlainPage(p, attr);
    if (!base || p == 0) continue;
    if (maxInt && icrEnd > icrStart && p >= (icrStart >> 16) && p <= ((icrEnd - 1) >> 16)) continue;
    if (attr & 4) f.code = base;
    if (breaks.DataInPage(p) || (anyPorts && (!ports.inPage || ports.inPage(p)))) continue;
    if (attr & 1) f.read = base;
    if (attr & 2) f.write = base;
  }
  // The DIR byte is read after every instruction: directly, when nothing
  // else takes part in that read.
  dirByte_ = nullptr;
  if ((memory.Attribute(dirAddress) & 1) && !InIcr(dirAddress) && dirAddress != kStandbyControl &&
      !breaks.DataInPage(dirAddress >> 16) && !(anyPorts && (!ports.inPage || ports.inPage(dirAddress >> 16))))
    dirByte_ = memory.StorePointer(dirAddress);
}

Core::Core(CoreMemory& m, BreakList& b, Trace& t)
    : memory(m), breaks(b), trace(t), fast_(NewFastTable()) {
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
