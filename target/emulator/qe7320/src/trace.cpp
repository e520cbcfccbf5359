// Trace: control (0x60, 'h'), clear ('a'), status ('b') and the raw reads
// ('c') behind a process-wide cache of 14-byte frames filled block by block;
// the emulator's packed stream is decoded into the same cache once per run.
// The frames become the debugger's frame, summary and search records.
#include <algorithm>
#include <cstring>
#include <vector>

#include "backend.h"
#include "kzemu/envelope.h"
#include "pqdi_frame.h"
#include "pqdi_services.h"

namespace kzemu::qe7320 {

namespace {
constexpr uint32_t kFrameBytes = 14;
constexpr uint32_t kStreamPages = 124, kPageBytes = 256;

struct TraceState {
  uint32_t bfMode = 0, bufferFull = 0xFFFFFFFFu;
  uint32_t capacity = 0, writePos = 0, frames = 0, offset = 0;
  bool wrapped = false;
  uint8_t format = 0;
  uint32_t block = 512;
  std::vector<bool> loaded = std::vector<bool>(kTraceFrames);
  bool decoded = false, frameRead = false;
  uint32_t lastTraceFrameFields = 0;
  TargetAddress areaAddress{0xFFFFFFFFu, 0, 0};
  uint32_t areaValue = 0, areaMode = 3;
  uint32_t lastBlockStart = 0xFFFFFFFFu;
  struct Page {
    uint32_t start = 0xFFFFFFFFu;
    uint8_t bytes[kPageBytes];
  };
  std::vector<Page> pages;  // most recently used first
};
TraceState& T() {
  static TraceState t;
  return t;
}
uint8_t* Slots() {
  static uint8_t frames[kTraceFrames * kFrameBytes];
  return frames;
}

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
uint32_t Host32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
uint8_t InternalRunMode() {
  const uint32_t m = R().runMode;
  return uint8_t(m == 0 ? 1 : m == 1 ? 0 : m);
}

// The 0x60 request from the stored settings; nothing in the measurement mode.
int SendControl(uint32_t control, uint32_t bfMode, uint32_t bufferFull) {
  if (R().eventMode == 2) return 0;
  const uint8_t b2 = uint8_t((control == 2 ? 1 : 0) | bfMode << 1);
  const uint8_t b3 = uint8_t(InternalRunMode() | (bfMode == 1 || bufferFull == 1 ? 0 : 0x10));
  return Request(0x60).Byte(0x00).Byte(b2).Byte(b3).Send();
}

// One 'c' request: count items from the physical start into out (14 bytes
// or one stream byte each); the items delivered, cut to those asked.
int RawRead(uint32_t start, uint32_t count, uint8_t* out, uint32_t* delivered, uint8_t* format) {
  Request q(0x63);
  if (const int e = q.Byte(0x00).Word(start).Word(count).Send()) return e;
  const uint8_t fmt = q.ReplyLength() > 5 ? q.Reply()[5] : 0;
  const uint32_t item = (fmt & 1) ? kFrameBytes : 1;
  uint32_t n = std::min(q.ReplyWord(1), count);
  const int32_t room = q.ReplyLength() - 6;
  n = std::min<uint32_t>(n, room > 0 ? uint32_t(room) / item : 0);
  if (out) std::memcpy(out, q.Reply() + 6, size_t(n) * item);
  *delivered = n;
  *format = fmt & 1;
  return 0;
}

// Logical frames [s, s + n) of the ring into out.
int ReadLogical(uint32_t s, uint32_t n, uint8_t* out) {
  TraceState& t = T();
  uint32_t p = s + t.offset;
  if (t.capacity && p >= t.capacity) p -= t.capacity;
  uint32_t first = n, got = 0;
  uint8_t format = 0;
  if (p + n > t.frames && p < t.frames) first = t.frames - p;
  // What a reply leaves out of the slots it was asked for reads as zeros.
  auto zeroRest = [](uint8_t* at, uint32_t asked, uint32_t delivered, uint8_t format) {
    const size_t written = size_t(delivered) * ((format & 1) ? kFrameBytes : 1), room = size_t(asked) * kFrameBytes;
    if (written < room) std::memset(at + written, 0, room - written);
  };
  if (const int e = RawRead(p, first, out, &got, &format)) return e;
  zeroRest(out, first, got, format);
  t.format = format;
  if (first < n) {
    uint8_t* rest = out + size_t(first) * kFrameBytes;
    if (const int e = RawRead(0, n - first, rest, &got, &format)) return e;
    zeroRest(rest, n - first, got, format);
  }
  return 0;
}

// ------------------------------------------------------------ stream decoding
uint8_t StreamByte(uint32_t i) {
  TraceState& t = T();
  const uint32_t start = i & ~(kPageBytes - 1);
  auto it = std::find_if(t.pages.begin(), t.pages.end(), [&](const TraceState::Page& p) { return p.start == start; });
  if (it == t.pages.end()) {
    TraceState::Page page;
    page.start = start;
    std::memset(page.bytes, 0, kPageBytes);
    const uint32_t n = std::min(kPageBytes, t.writePos > start ? t.writePos - start : 0);
    uint32_t got = 0;
    uint8_t format = 0;
    RawRead(start, n, page.bytes, &got, &format);
    if (t.pages.size() >= kStreamPages) t.pages.pop_back();
    t.pages.insert(t.pages.begin(), page);
    it = t.pages.begin();
  } else if (it != t.pages.begin()) {
    std::rotate(t.pages.begin(), it, it + 1);
    it = t.pages.begin();
  }
  return it->bytes[i - start];
}

struct Decoder {
  bool variantD;
  uint32_t length;
  uint32_t at = 0;
  uint32_t emitted = 0;

  void Emit(uint8_t type, uint32_t a, uint32_t b) {
    if (emitted >= kTraceFrames) return;
    uint8_t* f = Slots() + size_t(emitted) * kFrameBytes;
    std::memset(f, 0, kFrameBytes);
    f[0] = type;
    std::memcpy(f + 1, &a, 4);
    std::memcpy(f + 5, &b, 4);
    ++emitted;
  }
  // n nibble bytes from at into value; false at the end or on a wrong byte.
  bool Nibbles(uint32_t n, bool negative, uint32_t& value) {
    if (at + n > length) return false;
    value = negative ? 0xFFFFFFFFu : 0;
    for (uint32_t k = 0; k < n; ++k) {
      const uint8_t b = StreamByte(at++);
      if ((b & 0x70) != 0x20) return false;
      value = value << 4 | (b & 0x0F);
    }
    return true;
  }
  // The header of a value packet of the given first byte: nibbles and flag.
  bool Header(uint8_t first, uint32_t& n, bool& flag) {
    uint8_t h = first;
    if (!variantD) {
      if (at >= length) return false;
      h = StreamByte(at++);
      if ((h & 0x70) != 0x20) return false;
    }
    n = (h & 0x07) + 1u;
    flag = (h & 0x08) != 0;
    return true;
  }
  bool ValuePacket(uint8_t first, uint32_t& n, bool& flag, uint32_t& value, bool isSigned) {
    return Header(first, n, flag) && Nibbles(n, isSigned && flag, value);
  }

  // Frame 0 from the first 8-nibble branch or address packet; false without one.
  bool Synchronise(uint32_t& current) {
    while (at < length) {
      const uint8_t b = StreamByte(at++);
      const uint8_t type = b & 0x70;
      const uint32_t back = at;
      uint32_t n = 0, value = 0;
      bool flag = false;
      if (type == 0x50 && (b & 0x0F) == 6) {
        if (Nibbles(8, false, value)) {
          current = value;
          Emit(0x1C, 0xFFFFFFFFu, value);
          return true;
        }
      } else if (type == 0x40) {
        if (ValuePacket(b, n, flag, value, true) && n == 8) {
          current = value;
          Emit(0x1C, 0xFFFFFFFFu, value);
          return true;
        }
      }
      at = back;
    }
    return false;
  }

  void Run() {
    uint32_t current = 0;
    if (!Synchronise(current)) return;
    kzframe::HostProgressSetRange(length);
    bool skip = false, countPending = false, dataPending = false, lost = false;
    uint8_t previousType = 0;
    uint32_t count = 0, dataA = 0;
    uint8_t dataT = 0;
    while (at < length) {
      const uint32_t before = at;
      const uint8_t b = StreamByte(at++);
      const uint8_t type = b & 0x70, payload = b & 0x0F;
      uint32_t n = 0, value = 0;
      bool flag = false;
      if (skip) {
        if (type == 0 && previousType != 0) skip = false;
        previousType = type;
        continue;
      }
      if (type != 0x50 || payload != 5) lost = false;
      switch (type) {
        case 0x00:
          if (previousType != 0) skip = true;
          break;
        case 0x30:
          if (!ValuePacket(b, n, flag, value, false)) return;
          count = value & 0xFFFF;
          countPending = true;
          break;
        case 0x40: {
          if (!ValuePacket(b, n, flag, value, true) || !countPending) return;
          current += 2 * count - 2;
          const uint32_t target = n == 8 ? value : current + value;
          Emit(0x0C, count, target);
          current = target;
          countPending = false;
          break;
        }
        case 0x50:
          if (payload == 1) {
            Emit(0x1E, 0xFFFFFFFFu, 0xFFFFFFFFu);
          } else if (payload == 5) {
            if (!lost) Emit(0x1F, 0xFFFFFFFFu, 0xFFFFFFFFu);
            lost = true;
          } else if (payload == 6) {
            if (!Nibbles(8, false, value)) return;
            current = value;
            Emit(0x1C, 0xFFFFFFFFu, value);
          } else if (payload == 7) {
            if (!Nibbles(4, false, value)) return;
            current += 2 * value;
            Emit(0x1D, value & 0xFFFF, 0xFFFFFFFFu);
          }
          break;
        case 0x70:
          if (!ValuePacket(b, n, flag, value, false)) return;
          dataA = value;
          dataT = flag ? 2 : 0;
          dataPending = true;
          break;
        case 0x60:
          if (!ValuePacket(b, n, flag, value, false) || !dataPending) return;
          Emit(uint8_t(dataT | (n == 4 || n == 5 ? 0x04 : n == 8 ? 0x08 : 0)), dataA, value);
          dataPending = false;
          break;
        default:
          break;
      }
      previousType = type;
      if (kzframe::HostProgressStep(at - before) != 0) return;
    }
  }
};

// ------------------------------------------------------------ records
}  // namespace

TraceFrameFields TraceDecode(const uint8_t* f) {
  const bool format1 = T().format & 1;
  const uint8_t type = f[0];
  const uint32_t a = format1 ? Be32(f + 1) : Host32(f + 1);
  const uint32_t b = format1 ? Be32(f + 5) : Host32(f + 5);
  TraceFrameFields d;
  d.time = Be32(f + 9);
  d.flags = f[13];
  TraceCodeFrame code;
  if (TraceCodeOf(f, format1, code)) {
    d.kind = 5, d.sub = code.sub, d.address = code.address, d.value = code.value;
  } else if (type & 0x10) {
    d.kind = 8, d.sub = 0x30, d.value = format1 ? (uint32_t(f[3]) << 8 | f[4]) : a;
    d.gap = type == 0x1E;
    d.lost = type == 0x1F;
  } else {
    d.kind = 2;
    d.sub = (type & 2) ? 0x3C : 0x38;
    d.address = (format1 && (type & 1)) ? a & 0x0FFFFFFFu : a;
    d.size = (type >> 2) & 3;
    uint32_t v = b;
    if (d.size == 0) {
      if (format1) v >>= (3 - (d.address & 3)) * 8;
      v &= 0xFF;
    } else if (d.size == 1) {
      if (format1) v >>= (2 - (d.address & 2)) * 8;
      v &= 0xFFFF;
    }
    d.value = v;
  }
  return d;
}

namespace {

// Seven code bytes at the address; a failing read leaves zeros.
void CodeBytes(uint32_t address, uint8_t out[8]) {
  std::memset(out, 0, 8);
  const TargetAddress at{address & kzframe::GetMaxAddress(), 0, 0};
  uint16_t n = 7;
  if (MemRead(&at, 0, &n, out) != 0) {
    std::memset(out, 0, 8);
    kzframe::HostClearErrors();
  }
}

// A decoded frame as the engine reads it: address and branch frames are
// blocks of code that start at their address (their instruction count and
// where they branched to come from the next block or count frame, filled
// by the read), data frames accesses; a count frame carries no address. Lost
// packets read as an address-lost frame; on the chip-356 emulator a gap in
// the trace reads as its trace-off marker.
void FillFrame(const TraceFrameFields& d, uint32_t* r) {
  const uint32_t keep = r[PQDI_FRAME_CALLER];
  std::memset(r, 0, PQDI_TRACE_FRAME_WORDS * 4);
  r[PQDI_FRAME_CALLER] = keep;
  r[PQDI_FRAME_ADDRESS] = d.address;
  r[PQDI_FRAME_VALID] = 1;
  if (d.kind == 5) {
    uint8_t code[8];
    CodeBytes(d.address, code);
    std::memcpy(&r[PQDI_FRAME_CODE], code, 7);
    r[PQDI_FRAME_CONTENT] = 5;
    r[PQDI_FRAME_BRANCH_TO] = d.address;
  } else if (d.kind == 2) {
    r[PQDI_FRAME_CONTENT] = 2;
    r[PQDI_FRAME_DATA] = d.value;
    r[PQDI_FRAME_DATA_SIZE] = d.size;
    r[PQDI_FRAME_ACCESS] = d.sub == 0x3C ? 4 : 0;
  } else if (d.lost) {
    r[PQDI_FRAME_LOST] = 1;
  } else if (d.gap && Chip12() == 356) {
    r[PQDI_FRAME_MARKER] = 1;
  }
  r[PQDI_FRAME_TIME] = d.time;
}
void EmptyFrame(uint32_t* r) {
  const uint32_t keep = r[PQDI_FRAME_CALLER];
  std::memset(r, 0, PQDI_TRACE_FRAME_WORDS * 4);
  r[PQDI_FRAME_CALLER] = keep;
}

int FetchTraceFrameFields(uint32_t n, TraceFrameFields& d) {
  uint8_t f[kFrameBytes];
  if (const int e = TraceFetch(n, f)) return e;
  d = TraceDecode(f);
  return 0;
}
}  // namespace

// ------------------------------------------------------------ settings
void TraceResetCache() {
  TraceState& t = T();
  t.decoded = false;
  std::fill(t.loaded.begin(), t.loaded.end(), false);
  t.block = std::max<uint32_t>((M().receiveLength > 37 ? M().receiveLength - 37 : 0) / kFrameBytes, 1);
  t.frameRead = false;
}

int TraceClear() {
  if (const int e = Request(0x61).Byte(0x00).Send()) return e;
  TraceResetCache();
  return 0;
}

int SendTraceSettings() {
  if (kzframe::IsExecStarted()) return kzframe::HostSetError(err::kRunning);
  return SendControl(R().traceState, T().bfMode, T().bufferFull);
}

int SetTraceControl(uint32_t v) {
  RunState& r = R();
  if (v == r.traceState) return 0;
  const uint32_t sent = kzframe::IsExecStarted() && v != 2 ? 3 : v;
  if (const int e = SendControl(sent, T().bfMode, T().bufferFull)) return e;
  r.traceState = v;
  return 0;
}

int SetBfMode(uint32_t mode) {
  if (kzframe::IsExecStarted()) return kzframe::HostSetError(err::kRunning);
  TraceState& t = T();
  if (mode == t.bfMode) return 0;
  if (const int e = SendControl(R().traceState, mode, t.bufferFull)) return e;
  t.bfMode = mode;
  return 0;
}
uint32_t BfMode() { return T().bfMode; }

int SetBufferFullTraceMode(uint32_t mode) {
  if (kzframe::IsExecStarted()) return kzframe::HostSetError(err::kRunning);
  TraceState& t = T();
  if (CodeEventMode() == 2 || mode == t.bufferFull) return 0;
  if (const int e = SendControl(R().traceState, t.bfMode, mode)) return e;
  t.bufferFull = mode;
  return 0;
}
uint32_t BufferFullTraceMode() { return T().bufferFull; }

int SetRunMode(uint32_t mode) {
  if (mode > 3) return kzframe::HostSetError(err::kParameter);
  R().runMode = mode;
  return SendControl(R().traceState, T().bfMode, T().bufferFull);
}

int SetTraceTrigger(uint32_t flag) {
  for (int data = 0; data < 2; ++data)
    for (uint32_t n = 1; n <= 2; ++n)
      if (const int e = SetEventTrigger(data, n, flag != 0)) return e;
  return 0;
}

int SetDataArea(const TargetAddress* address, uint32_t value, uint32_t mode) {
  const uint32_t chip = Chip12();
  if (chip != 354 && chip != 356) return 0;
  const uint8_t modeByte = uint8_t(chip == 356 && (mode & 4) ? mode | 0x80 : mode);
  const uint32_t offset = address ? address->offset & kzframe::GetMaxAddress() : 0;
  if (const int e = Request(0x68).Byte(kzemu::ModelByte()).Byte(modeByte).Word(offset).Word(value).Send()) return e;
  TraceState& t = T();
  if (address) t.areaAddress = *address;
  t.areaValue = value;
  t.areaMode = mode;
  return 0;
}
void ReadDataArea(TargetAddress* address, uint32_t* value, uint32_t* mode) {
  const uint32_t chip = Chip12();
  const TraceState& t = T();
  const bool kept = chip == 354 || chip == 356;
  if (address) *address = kept ? t.areaAddress : TargetAddress{0, 0, 0};
  if (value) *value = kept ? t.areaValue : 0;
  if (mode) *mode = kept ? t.areaMode : 3;
}
bool TraceFrameRead() { return T().frameRead; }

// ------------------------------------------------------------ status and frames
int TraceRawStatus(uint32_t* record, uint32_t* capacity, uint32_t* writePos, bool* wrapped) {
  Request q(0x62);
  if (const int e = q.Byte(0x00).Send()) return e;
  *capacity = q.ReplyWord(1);
  *writePos = q.ReplyWord(5);
  *wrapped = q.ReplyLength() > 9 && q.Reply()[9] != 0;
  if (record) {
    record[0] = *wrapped;
    record[1] = *writePos != 0 || *wrapped;
    record[7] = *capacity;
    record[8] = *writePos;
  }
  return 0;
}

int TraceReadStatus(uint32_t* record) {
  uint32_t capacity = 0, writePos = 0;
  bool wrapped = false;
  if (const int e = TraceRawStatus(nullptr, &capacity, &writePos, &wrapped)) return e;
  TraceState& t = T();
  t.capacity = std::min(capacity, kTraceFrames);
  t.writePos = std::min(writePos, t.capacity);
  t.wrapped = wrapped;
  t.frames = wrapped ? t.capacity : t.writePos;
  t.offset = wrapped ? t.writePos : 0;
  const bool present = writePos != 0 || wrapped;
  record[0] = wrapped;
  record[1] = present;
  record[7] = t.frames - 1;
  record[8] = 0;
  if (!present) return 0;
  uint32_t got = 0;
  uint8_t format = 0, one[kFrameBytes];
  if (const int e = RawRead(t.offset, 1, one, &got, &format)) return e;
  t.format = format;
  if (format & 1) return 0;
  if (!t.decoded) {
    t.pages.clear();
    Decoder d{Chip12() == 356, t.frames};
    d.Run();
    if (d.emitted >= 2) {
      std::fill(t.loaded.begin(), t.loaded.end(), true);
      t.lastTraceFrameFields = d.emitted - 1;
      t.decoded = true;
    } else {
      record[1] = 0;
      TraceResetCache();
      t.frames = 0;
      return 0;
    }
  }
  record[7] = t.lastTraceFrameFields;
  t.frames = t.lastTraceFrameFields + 1;
  return 0;
}

uint32_t TraceFrames() { return T().frames; }
bool TraceFormat1() { return T().format & 1; }

int TraceFetch(uint32_t n, uint8_t out[14]) {
  TraceState& t = T();
  const uint32_t k = n / t.block;
  if (k < t.loaded.size() && !t.loaded[k]) {
    const uint32_t first = k * t.block;
    const uint32_t last = std::min(first + t.block, t.frames);
    if (last > first) {
      if (const int e = ReadLogical(first, last - first, Slots() + size_t(first) * kFrameBytes)) return e;
    }
    t.loaded[k] = true;
  }
  std::memcpy(out, Slots() + size_t(n % kTraceFrames) * kFrameBytes, kFrameBytes);
  t.frameRead = true;
  return 0;
}

int TraceFetchSpan(uint32_t n, const uint8_t** frames, uint32_t* count) {
  uint8_t first[kFrameBytes];
  if (const int e = TraceFetch(n, first)) return e;
  const TraceState& t = T();
  const uint32_t end = std::min((n / t.block + 1) * t.block, t.frames);
  *frames = Slots() + size_t(n % kTraceFrames) * kFrameBytes;
  *count = end > n ? end - n : 1;
  return 0;
}

int TraceRead(uint16_t* index, uint16_t* count, uint32_t* records) {
  TraceState& t = T();
  const uint32_t s = *index, c = *count;
  for (uint32_t i = 0; i < c; ++i) {
    uint32_t* r = records + size_t(i) * PQDI_TRACE_FRAME_WORDS;
    if (s + i >= t.frames) {
      EmptyFrame(r);
      continue;
    }
    TraceFrameFields d;
    if (FetchTraceFrameFields(s + i, d) != 0) {
      *count = uint16_t(i);
      return -1;
    }
    FillFrame(d, r);
    if ((d.kind == 5 || d.kind == 8) && !d.gap && !d.lost && (d.flags & 3) == 0) {
      // The next block or count frame ends this block: its count is this
      // block's, a branch frame's address is where the block went. After
      // a gap or lost packets neither is known.
      for (uint32_t j = s + i + 1; j < t.frames; ++j) {
        TraceFrameFields next;
        if (FetchTraceFrameFields(j, next) != 0) break;
        if (next.gap || next.lost) break;
        if (next.kind == 5 || next.kind == 8) {
          r[PQDI_FRAME_COUNT] = next.value;
          if (d.kind == 5 && next.kind == 5 && next.sub == 0x30) r[PQDI_FRAME_BRANCH_TO] = next.address;
          break;
        }
      }
    }
  }
  if (R().runMode == 3 && c > 0) {
    for (uint32_t i = 0; i + 1 < c; ++i) {
      uint32_t* r = records + size_t(i) * PQDI_TRACE_FRAME_WORDS;
      r[PQDI_FRAME_TIME] = r[size_t(PQDI_FRAME_TIME) + PQDI_TRACE_FRAME_WORDS] - r[PQDI_FRAME_TIME];
    }
    uint32_t* last = records + size_t(c - 1) * PQDI_TRACE_FRAME_WORDS;
    TraceFrameFields next;
    if (s + c < t.frames && FetchTraceFrameFields(s + c, next) == 0)
      last[PQDI_FRAME_TIME] = next.time - last[PQDI_FRAME_TIME];
    else
      last[PQDI_FRAME_TIME] = 0;
  }
  return 0;
}

// Summary records in the engine's frame layout: the kinds 2, 4, 5 and 8
// are its content bits (1 instruction start, 2 data, 4 branch, 8 count); an
// address frame is an instruction start alone. A branch or count frame's
// address is the instruction it ends at (from the frame before it), its
// block start the branch target.
int TraceReadSummary(uint32_t start, uint16_t* count, uint32_t* records) {
  TraceState& t = T();
  const uint32_t c = *count;
  uint32_t i = 0;
  for (; i < c; ++i) {
    uint32_t* q = records + size_t(i) * PQDI_TRACE_SUMMARY_WORDS;
    std::memset(q, 0, PQDI_TRACE_SUMMARY_WORDS * 4);
    const uint32_t n = start + i;
    if (n >= t.frames) continue;
    TraceFrameFields d;
    if (FetchTraceFrameFields(n, d) != 0) break;
    uint32_t kind = d.kind, address = d.address, value = 0;
    if (d.kind == 5) {
      q[PQDI_SUMMARY_BRANCH_TO] = d.address;
      t.lastBlockStart = d.address;
      value = d.sub == 0x30 ? d.value : 0;
    } else if (d.kind == 8) {
      value = d.value;
      address = t.lastBlockStart;
      q[PQDI_SUMMARY_BRANCH_TO] = 0xFFFFFFFFu;
    } else {
      q[PQDI_SUMMARY_DATA] = d.value;
      q[PQDI_SUMMARY_SIZE] = d.size;
      q[PQDI_SUMMARY_ACCESS] = d.sub == 0x3C ? 4 : 0;
    }
    if (kind == 5 || kind == 8) {
      for (uint32_t j = n; j-- > 0;) {
        TraceFrameFields back;
        if (FetchTraceFrameFields(j, back) != 0) break;
        if (back.kind == 5) {
          if (value != 0) address = back.address + 2 * value - 2;
          break;
        }
        if (back.kind == 8) {
          if (value != 0) address = back.address;
          break;
        }
      }
      uint8_t code[8];
      CodeBytes(address, code);
      std::memcpy(&q[PQDI_SUMMARY_CODE], code, 7);
      if (address == t.lastBlockStart + 2) kind &= ~1u;
      q[PQDI_SUMMARY_COUNT] = value & 0xFFFF;
    }
    q[PQDI_SUMMARY_ADDRESS] = address;
    q[PQDI_SUMMARY_VALID] = 1;
    // An address frame (a synchronisation, no branch) only starts an instruction.
    q[PQDI_SUMMARY_CONTENT] = d.kind == 5 && d.sub == 0x20 ? 1 : kind;
    q[PQDI_SUMMARY_TIME] = d.time;
    q[PQDI_SUMMARY_FLAG0] = d.flags & 1;
    q[PQDI_SUMMARY_FLAG3] = (d.flags >> 3) & 1;
  }
  *count = uint16_t(i);
  return 0;
}

int TraceSearch(const uint32_t* condition, uint32_t* result, uint32_t maximum) {
  const uint32_t first = condition[0], last = std::min(condition[2], T().frames ? T().frames - 1 : 0);
  const uint32_t value = condition[3], mask = condition[6];
  result[0] = result[1] = result[2] = result[3] = 0;
  for (uint32_t w = first; w <= last && T().frames;) {
    const uint32_t end = std::min(w + 32, last);
    for (uint32_t n = w; n <= end; ++n) {
      TraceFrameFields d;
      if (FetchTraceFrameFields(n, d) != 0) break;
      if ((d.kind == 5 || d.kind == 2) && (d.address & mask) == (value & mask)) {
        result[0] = n == end ? 1 : 0;
        result[1] = std::min<uint32_t>(1, maximum);
        result[2] = n & 0xFFFF;
        return 0;
      }
    }
    if (end == last) break;
    w = end + 1;
    if (kzframe::HostProgressCheckAbort()) break;
  }
  return 0;
}

}  // namespace kzemu::qe7320
