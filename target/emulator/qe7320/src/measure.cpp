// Performance measurement and the RAM checker. Over the serial link the
// emulator evaluates the measurement (0x92-0x94); over LAN and USB the
// back-end reads the measurement frames from the trace buffer and computes
// the two sections' times and the event counts itself.
#include <algorithm>
#include <cstring>
#include <vector>

#include "backend.h"
#include "kzcomm/trans.h"
#include "kzemu/envelope.h"
#include "pqdi_frame.h"

namespace kzemu::qe7320 {

namespace {
constexpr uint32_t kPfmFrames = 65536, kPfmFrameBytes = 8;
constexpr uint32_t kNone = 0xFFFFFFFFu;

struct Section {
  bool pending = false;
  uint64_t start = 0, longest = 0, shortest = ~0ull, total = 0;
  uint32_t count = 0, overflows = 0;
};
struct Interval {
  uint64_t time;
  uint32_t tag;
};
struct PfmState {
  uint32_t mode = 2, enable = 0;
  std::vector<uint8_t> frames = std::vector<uint8_t>(size_t(kPfmFrames) * kPfmFrameBytes);
  std::vector<bool> loaded = std::vector<bool>(kPfmFrames);
  uint32_t frameCount = 0;
  Section section[2];
  uint32_t counter[4] = {};
  std::vector<Interval> times;
  uint64_t processed = ~0ull;  // the run count last evaluated
};
PfmState& Pf() {
  static PfmState p;
  return p;
}

bool Serial() { return S().linkKind == kzcomm::kDeviceRS; }

int Control(uint32_t enable, uint32_t mode) {
  if (R().eventMode != 2) return 0;
  const uint8_t flags = uint8_t((enable == 1 ? 1 : 0) | (mode == 2 ? 2 : 0));
  return Request(0x60).Byte(0x00).Byte(flags).Byte(0x83).Send();
}

void ResetAccumulators() {
  PfmState& p = Pf();
  for (Section& s : p.section) s = Section{};
  std::fill(std::begin(p.counter), std::end(p.counter), 0);
  p.times.clear();
}

// Frame n through the block cache: {32-bit time, 16-bit event bits, 16-bit overflow}.
int Frame(uint32_t n, uint32_t* time, uint32_t* events, bool* overflow) {
  PfmState& p = Pf();
  const uint32_t per = std::max<uint32_t>((M().receiveLength > 37 ? M().receiveLength - 37 : 0) / 8, 1);
  const uint32_t k = n / per;
  if (!p.loaded[k]) {
    if (kzframe::HostProgressCheckAbort()) return -1;
    const uint32_t first = k * per, count = std::min(first + per, p.frameCount) - first;
    Request q(0x63);
    if (const int e = q.Byte(0x00).Word(first).Word(count).Send()) return e;
    if (q.ReplyLength() < 6 || !(q.Reply()[5] & 0x02)) return kzframe::HostSetError(err::kEventMode);
    const uint32_t got = std::min({q.ReplyWord(1), count, uint32_t(std::max(q.ReplyLength() - 6, 0) / 7)});
    for (uint32_t i = 0; i < got; ++i) {
      const uint8_t* f = q.Reply() + 6 + 7 * i;
      uint8_t* slot = p.frames.data() + size_t(first + i) * kPfmFrameBytes;
      std::memcpy(slot, f + 2, 4);      // time
      std::memcpy(slot + 4, f, 2);      // event bits
      slot[6] = 0, slot[7] = f[6];      // overflow flag
    }
    p.loaded[k] = true;
  }
  const uint8_t* slot = p.frames.data() + size_t(n) * kPfmFrameBytes;
  *time = uint32_t(slot[0]) << 24 | slot[1] << 16 | slot[2] << 8 | slot[3];
  *events = uint32_t(slot[4]) << 8 | slot[5];
  *overflow = slot[7] != 0;
  return 0;
}

int Evaluate() {
  PfmState& p = Pf();
  ResetAccumulators();
  uint32_t high = 0;
  for (uint32_t n = 0; n < p.frameCount; ++n) {
    uint32_t low = 0, events = 0;
    bool overflow = false;
    if (const int e = Frame(n, &low, &events, &overflow)) return e;
    if (overflow) ++high;
    const uint64_t time = uint64_t(high) << 32 | low;
    for (int k = 3; k >= 0; --k) {
      if (!(events & (1u << k)) && !(events & (1u << (k + 8)))) continue;
      ++p.counter[k];
      Section& s = p.section[(k / 2) & 1];
      if ((k & 1) == 0) {
        s.pending = true;
        s.start = time;
        continue;
      }
      if (!s.pending) continue;
      s.pending = false;
      if (time < s.start) {
        ++s.overflows;
        break;
      }
      const uint64_t d = (time - s.start) * 25;
      p.times.push_back({d, uint32_t((k / 2) & 1) + 1});
      ++s.count;
      if (d >= s.longest) s.longest = d;
      if (d <= s.shortest) s.shortest = d;
      s.total = s.total + d < s.total ? (s.total & 0xFFFFFFFFull) | 0xFFFFFFFF00000000ull : s.total + d;
    }
  }
  return 0;
}

void Put(uint32_t out[2], uint64_t v) {
  out[0] = uint32_t(v >> 32);
  out[1] = uint32_t(v);
}
// A time of the emulator's replies scaled by 25, unless it marks no value.
void PutScaled(uint32_t out[2], uint32_t high, uint32_t low) {
  if (high == kNone) {
    out[0] = high, out[1] = low;
    return;
  }
  Put(out, (uint64_t(high) << 32 | low) * 25);
}

// The start and end event numbers of measurement n over the serial link.
void Events(uint32_t n, uint32_t* a, uint32_t* b) { ExtEventKinds((n - 1) / 2, a, b); }

// ------------------------------------------------------------ RAM checker
struct Channel {
  bool set = false;
  TargetAddress address{};
  uint32_t sizeCode = 0, attribute = 0;
};
struct RamCheck {
  bool on = false;
  uint16_t interval = 40000;
  Channel channel[8];
  uintptr_t callBack = 0;
};
RamCheck& Rc() {
  static RamCheck r;
  return r;
}
int SendRamControl() {
  const RamCheck& r = Rc();
  return Request(0xA0).Byte(kzemu::ModelByte()).Byte(uint8_t(0x80 | (r.on ? 1 : 0))).Half(r.interval).Send();
}
}  // namespace

int MeasureSwitchOn() { return Control(Pf().enable, Pf().mode); }

int PfmSetMode(uint32_t mode) {
  if (const int e = Control(Pf().enable, mode)) return e;
  Pf().mode = mode;
  return 0;
}
uint32_t PfmMode() { return Pf().mode; }
int PfmSetEnable(uint32_t flag) {
  if (const int e = Control(flag, Pf().mode)) return e;
  Pf().enable = flag;
  return 0;
}
uint32_t PfmEnable() { return Pf().enable; }

int PfmClear() {
  PfmState& p = Pf();
  if (const int e = Control(1, p.mode)) return e;
  if (p.enable == 0) {
    if (const int e = Control(0, p.mode)) return e;
  }
  if (const int e = TraceClear()) return e;
  p.processed = ~0ull;
  std::fill(p.loaded.begin(), p.loaded.end(), false);
  ResetAccumulators();
  return 0;
}

int PfmReadStatus(uint32_t* status) {
  PfmState& p = Pf();
  *status = 0;
  if (p.processed == R().runCount) return 0;
  uint32_t record[PQDI_TRACE_STATUS_WORDS] = {}, capacity = 0, writePos = 0;
  bool wrapped = false;
  if (const int e = TraceRawStatus(record, &capacity, &writePos, &wrapped)) return e;
  if (!record[1]) return 0;
  *status = record[0] == 1 ? 3 : 1;
  p.frameCount = std::min(record[0] == 1 ? record[7] : record[8], kPfmFrames);
  int result = 0;
  if (!Serial()) {
    std::fill(p.loaded.begin(), p.loaded.end(), false);
    result = Evaluate();
    if (result != 0)
      ResetAccumulators();
    else
      p.processed = R().runCount;
  }
  kzframe::HostProgressEnd();
  return result;
}

int PfmReadTime(uint32_t n, PerfTimeRecord* out) {
  if (Serial()) {
    if (n < 1 || n > 4) return kzframe::HostSetError(err::kNoEventNumber);
    uint32_t a = 0, b = 0;
    Events(n, &a, &b);
    Request q(0x92);
    if (const int e = q.Byte(kzemu::ModelByte()).Half(1).Half(0).Half(uint16_t(a)).Half(uint16_t(b)).Send()) return e;
    const uint32_t k = q.ReplyLength() >= 3 ? uint32_t(q.Reply()[1] << 8 | q.Reply()[2]) : 0;
    if (k == 0) return 0;
    PutScaled(out->longest, q.ReplyWord(3), q.ReplyWord(7));
    PutScaled(out->shortest, q.ReplyWord(11), q.ReplyWord(15));
    PutScaled(out->total, q.ReplyWord(19), q.ReplyWord(23));
    out->count = q.ReplyWord(27);
    out->overflows = q.ReplyWord(31);
    return 0;
  }
  uint32_t status = 0;
  if (PfmReadStatus(&status) != 0) return -1;
  const PfmState& p = Pf();
  if (n == 0) {
    const Section &s0 = p.section[0], &s1 = p.section[1];
    uint64_t total = s0.total + s1.total;
    if (total < s0.total) total = (total & 0xFFFFFFFFull) | 0xFFFFFFFF00000000ull;
    Put(out->longest, std::max(s0.longest, s1.longest));
    const uint64_t shortest = std::min(s0.shortest, s1.shortest);
    Put(out->shortest, shortest == ~0ull ? 0 : shortest);
    Put(out->total, total);
    out->count = s0.count + s1.count;
    out->overflows = s0.overflows + s1.overflows;
    return 0;
  }
  if (n / 2 >= 2) return kzframe::HostSetError(err::kNoEventNumber);
  const Section& s = p.section[n / 2];
  Put(out->longest, s.longest);
  Put(out->shortest, s.count ? s.shortest : 0);
  Put(out->total, s.total);
  out->count = s.count;
  out->overflows = s.overflows;
  return 0;
}

int PfmReadCount(uint32_t n, uint32_t* out) {
  if (Serial()) {
    if (n < 1 || n > 4) return kzframe::HostSetError(err::kNoEventNumber);
    uint32_t a = 0, b = 0;
    Events(n, &a, &b);
    const uint32_t event = (n & 1) ? a : b;
    if (event == 0) return 0;
    Request q(0x93);
    if (const int e = q.Byte(kzemu::ModelByte()).Half(1).Half(uint16_t(event)).Send()) return e;
    const uint32_t k = q.ReplyLength() >= 7 ? uint32_t(q.Reply()[5] << 8 | q.Reply()[6]) : 0;
    if (k != 0) *out = q.ReplyWord(7);
    return 0;
  }
  uint32_t status = 0;
  if (PfmReadStatus(&status) != 0) return -1;
  // The counters are those of event slots 0-3; another index is refused.
  if (n < 1 || n > 4) return kzframe::HostSetError(err::kParameter);
  *out = Pf().counter[n - 1];
  return 0;
}

int PfmSearchTime(uint32_t n, const uint32_t* first, const uint32_t* second, uint16_t* hits) {
  *hits = 0;
  if (first[0] == kNone || second[0] == kNone) return 0;
  const uint64_t lo = uint64_t(first[0]) << 32 | first[1], hi = uint64_t(second[0]) << 32 | second[1];
  if (Serial()) {
    if (n < 1 || n > 4) {
      kzframe::HostSetError(err::kNoEventNumber);
      return 0;
    }
    uint32_t a = 0, b = 0;
    Events(n, &a, &b);
    Request q(0x94);
    q.Byte(kzemu::ModelByte());
    const uint64_t h = hi / 25, l = lo / 25;
    q.Word(uint32_t(h >> 32)).Word(uint32_t(h)).Word(uint32_t(l >> 32)).Word(uint32_t(l));
    if (q.Half(1).Half(0).Half(uint16_t(a)).Half(uint16_t(b)).Send() != 0) return 0;
    const uint32_t k = q.ReplyLength() >= 7 ? uint32_t(q.Reply()[5] << 8 | q.Reply()[6]) : 0;
    if (k != 0) *hits = uint16_t(q.ReplyWord(7));
    return 0;
  }
  uint32_t count = 0;
  for (const Interval& i : Pf().times)
    if (i.tag == n / 2 + 1 && i.time >= lo && i.time <= hi) ++count;
  *hits = uint16_t(count);
  return 0;
}

// ------------------------------------------------------------ RAM checker
void RamChkInitialize() {
  Rc().on = false;
  for (Channel& c : Rc().channel) c.set = false;
}
int RamChkSetInterval(uint16_t interval) {
  Rc().interval = interval;
  return SendRamControl();
}
int RamChkSetEnable(bool on) {
  Rc().on = on;
  return SendRamControl();
}
int RamChkSetAddr(uint32_t channel, const TargetAddress* address, uint32_t sizeCode, uint32_t attribute) {
  if (channel >= 8 || !address) return -1;
  const uint32_t offset = address->offset & kzframe::GetMaxAddress();
  if (const int e = Request(0xA1).Byte(kzemu::ModelByte()).Byte(uint8_t(channel)).Word(offset).Byte(uint8_t(attribute << 4)).Send())
    return e;
  Channel& c = Rc().channel[channel];
  c.set = true;
  c.address = *address;
  c.sizeCode = sizeCode;
  c.attribute = attribute;
  return 0;
}
int RamChkGetAddr(uint32_t channel, TargetAddress* address, uint32_t* sizeCode, uint32_t* attribute) {
  if (channel >= 8 || !Rc().channel[channel].set) return -1;
  const Channel& c = Rc().channel[channel];
  *address = c.address;
  *sizeCode = c.sizeCode;
  *attribute = c.attribute;
  return 0;
}
int RamChkCancelAddr(uint32_t channel) {
  if (channel >= 8) return -1;
  Rc().channel[channel].set = false;
  return 0;
}
int RamChkGetData(void* buffer, uint32_t* size) {
  *size = 0;
  Request q(0xA2);
  if (const int e = q.Byte(kzemu::ModelByte()).Send()) return e;
  const uint32_t r = q.ReplyLength() > 2 ? q.Reply()[2] : 0;
  if (r > 92) return -1;
  const uint32_t n = 704 * r + 4;
  const uint32_t have = uint32_t(std::max(q.ReplyLength() - 1, 0));
  std::memset(buffer, 0, n);
  std::memcpy(buffer, q.Reply() + 1, std::min(n, have));
  *size = n;
  return 0;
}
void RamChkCallBack(uintptr_t value) { Rc().callBack = value; }

}  // namespace kzemu::qe7320
