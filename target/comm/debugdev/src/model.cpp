// The debug device's emulator model.
#include <algorithm>
#include <cstring>

#include "kzcomm/debugdev.h"
#include "kzcomm/framing.h"

namespace kzcomm {

namespace {

// Answers request payloads from in-memory state: registers, four memory areas, and flags and
// remembered values that last between requests. Simulate cuts the payload out of a frame, Answer
// switches on its first byte, and Simulate frames the reply again. Memory commands reach their
// bytes through At, which finds nothing until command 0x00 has allocated the areas or after 0x01
// has freed them. The run and stop commands only set stopped_, which decides whether the next
// status request puts a question to the Asker.
struct Area {
  uint32_t start, size;
};
// The last two areas adjoin (0xF0000 + 0x8000 = 0xF8000), so a transfer may cross from one into
// the other because addresses are looked up byte by byte.
constexpr Area kAreas[4] = {{0x3800, 2048}, {0x300000, 1024}, {0xF0000, 32768}, {0xF8000, 32768}};
// The chip the model stands for: 356.
constexpr uint32_t kChipId = 356;
constexpr uint8_t kBadCommand = 0x12, kBadRegister = 0x14, kUnmapped = 0x0D;

// Big-endian; bytes past the end count as zero, so a short request is never read out of bounds: 12
// 34 alone gives 0x12340000.
uint32_t Get32(const std::vector<uint8_t>& q, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | (at + i < q.size() ? q[at + i] : 0);
  return v;
}
uint32_t Get16(const std::vector<uint8_t>& q, size_t at) {
  return uint32_t((at < q.size() ? q[at] : 0) << 8 | (at + 1 < q.size() ? q[at + 1] : 0));
}
void Put32(std::vector<uint8_t>& r, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) r.push_back(uint8_t(v >> s));
}
// Bytes per unit: with code 1 a count of 3 covers 6 bytes. Unknown codes mean single bytes.
uint32_t Unit(uint8_t code) { return code == 1 ? 2 : code == 2 ? 4 : 1; }
bool Has(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

}  // namespace

DebugDeviceModel::DebugDeviceModel(Asker* asker) : asker_(asker) {
  for (int i = 0; i < 24; ++i) order_[i] = uint8_t(i);
}

// Null when the address is in no area or the areas are not allocated. The pointer is good for this
// one byte, since the next address may lie elsewhere, and only until 0x00 or 0x01 replaces the
// areas.
uint8_t* DebugDeviceModel::At(uint32_t address) {
  for (int i = 0; i < 4; ++i)
    if (areas_[i] && address >= kAreas[i].start && address - kAreas[i].start < kAreas[i].size)
      return &areas_[i][address - kAreas[i].start];
  return nullptr;
}

bool DebugDeviceModel::Status(std::vector<uint8_t>& r) {
  Asker& ask = asker_ ? *asker_ : cancel_;
  StatusAnswer a;
  a.byte1 = remembered1_;
  a.byte2 = remembered2_;
  a.value = rememberedValue_;
  // The order matters: a model that is not stopped never opens the dialog. Cancel gives the same
  // fixed reply but leaves stopped_ set, so the next request asks again.
  if (!stopped_ || !ask.AskStatus(a)) {
    r = {0x00, 0x80, 0x00, 0x00, 0x01};
    r.resize(18, 0);
    return true;
  }
  remembered1_ = a.byte1;
  remembered2_ = a.byte2;
  rememberedValue_ = a.value;
  const std::vector<int>& c = a.checked;
  r.assign(18, 0);
  // Reporting the stop clears the flag, so later polls get the fixed reply until 'B', 'C' or 'D'
  // sets it again.
  if (a.breakChoice == 1) {
    r[1] = 0x80;
    stopped_ = false;
  }
  for (const StatusCheckBit& b : kStatusCheckBits)
    if (Has(c, b.id)) r[size_t(b.byte)] |= uint8_t(1u << b.bit);
  // Two choices share a byte: choice1 = 2 and choice2 = 1 give 3 + 0x10 = 0x13.
  r[13] = uint8_t((a.choice1 + 1) + (a.choice2 << 4));
  for (int i = 0; i < 4; ++i) r[14 + i] = uint8_t(a.value >> (24 - 8 * i));
  return true;
}

bool DebugDeviceModel::Answer(const std::vector<uint8_t>& q, std::vector<uint8_t>& r, uint8_t& status) {
  Asker& ask = asker_ ? *asker_ : cancel_;
  r = {0x00};
  status = 0;
  if (q.empty()) {
    status = kBadCommand;
    return false;
  }
  auto fail = [&](uint8_t s) {
    status = s;
    return false;
  };
  switch (q[0]) {
    case 0x00:
      for (int i = 0; i < 4; ++i) {
        areas_[i] = std::make_unique<uint8_t[]>(kAreas[i].size);
        std::memset(areas_[i].get(), 0, kAreas[i].size);
      }
      r = {0x00, 0x99, 0x00, 0x42, 0x02, 0x02, 0x04};
      break;
    case 0x01:
      for (auto& a : areas_) a.reset();
      break;
    case 0x02:
      stopped_ = false;
      // The increment after the switch wraps this to 0, so the command itself is not counted.
      counter_ = 0xFF;
      strict_ = true;
      break;
    case 0x03: {
      // Only registers 0 to 10 are cleared; 11 to 23 keep their values. Register 6 is then loaded
      // big-endian from 0xFFFFC, or becomes 0xFFFFFFFF while that memory is unmapped.
      std::fill(regs_, regs_ + 11, 0);
      regs_[3] = 160;
      regs_[5] = 1;
      uint32_t v = 0;
      for (uint32_t i = 0; i < 4; ++i) {
        const uint8_t* b = At(0xFFFFC + i);
        v = v << 8 | (b ? *b : 0xFF);
      }
      regs_[6] = v;
      break;
    }
    case 0x04:
      strict_ = q.size() > 1 && q[1] != 0;
      break;
    case 0x05:
      r.push_back(counter_);
      counter_ = 0xFF;
      break;
    case 0x0A: case 0x20: case 0x21: case 0x22: case 'P': case 'Q': case 'S': case 'W': case 'X':
    case '[': case '\\': case '`': case 'a': case 'i': case 'p': case 'r':
      break;
    case 0x10:
      if (q.size() < 2 || q[1] >= 24) return fail(kBadRegister);
      regs_[q[1]] = Get32(q, 2);
      break;
    case 0x11:
      if (q.size() < 2 || q[1] >= 24) return fail(kBadRegister);
      Put32(r, regs_[q[1]]);
      break;
    case 0x12:
      for (int i = 0; i < 24; ++i) Put32(r, regs_[order_[i]]);
      break;
    case '0': {
      // Address in bytes 1-4, unit code in 5, count in 6-7, data from 8. Writing ends early when
      // the data runs out.
      const uint32_t address = Get32(q, 1), n = Get16(q, 6) * Unit(q.size() > 5 ? q[5] : 0);
      uint32_t written = 0;
      for (uint32_t i = 0; i < n && 8 + i < q.size(); ++i) {
        uint8_t* b = At(address + i);
        // Bytes stored before the unmapped one stay written: four bytes at 0x3FFE leave two in
        // memory and then fail.
        if (!b && strict_) return fail(kUnmapped);
        if (b) {
          *b = q[8 + i];
          ++written;
        }
      }
      r.insert(r.end(), {uint8_t(written >> 8), uint8_t(written), 0x00});
      break;
    }
    case '1': {
      const uint32_t address = Get32(q, 1), n = Get16(q, 6) * Unit(q.size() > 5 ? q[5] : 0);
      // The count is echoed in units as sent, even when the 2000-byte limit below cuts the data
      // short.
      r.push_back(q.size() > 6 ? q[6] : 0);
      r.push_back(q.size() > 7 ? q[7] : 0);
      for (uint32_t i = 0; i < n && r.size() < 2000; ++i) {
        const uint8_t* b = At(address + i);
        r.push_back(b ? *b : 0xFF);
      }
      break;
    }
    case '7': {
      // The first address field and a count in units.
      const uint32_t address = Get32(q, 1), n = Get16(q, 10) * Unit(q.size() > 9 ? q[9] : 0);
      // Unlike '0', this skips unmapped bytes even in strict mode and reports no count.
      for (uint32_t i = 0; i < n && 12 + i < q.size(); ++i)
        if (uint8_t* b = At(address + i)) *b = q[12 + i];
      break;
    }
    case '@':
      Status(r);
      break;
    case 'A':
      stopped_ = false;
      break;
    case 'B': case 'C': case 'D':
      stopped_ = true;
      break;
    case 'U':
      r = {0x00, 0x00, 0x00, 0x00, remembered1_, 0x00, 0x00, 0x00, remembered2_};
      break;
    case 'b': {
      uint32_t first = 0, second = 0;
      // The result is ignored because both values are used either way; they stay zero if the asker
      // sets nothing.
      ask.AskTwoValues(first, second);
      r = {0x00, 0x00, 0x00};
      Put32(r, first);
      r.insert(r.end(), {0x00, 0x00});
      Put32(r, second);
      break;
    }
    case 'h':
      r = {0x00, 0x00};
      break;
    case 's': {
      int32_t value = measurement_;
      if (!ask.AskMeasurement(value)) {
        r.assign(10, 0);
        break;
      }
      measurement_ = value;
      // A setting of 300 gives 00 01 01 2C and then zeros; a negative one sends zeros throughout.
      r = {0x00, uint8_t(value >= 0 ? 1 : 0), uint8_t(value >= 0 ? value >> 8 : 0), uint8_t(value >= 0 ? value : 0)};
      r.resize(10, 0);
      break;
    }
    case 'u': {
      const uint32_t n = Get16(q, 5);
      bool cancelled = false;
      // Each entry takes 13 bytes, so at most 153 fit. After a Cancel nothing more is asked and
      // the remaining entries are 0x01 with 12 zeros.
      for (uint32_t i = 0; i < n && r.size() + 13 <= 2000; ++i) {
        EntryAnswer e;
        if (!cancelled && !ask.AskEntry(i + 1, n, e)) cancelled = true;
        if (cancelled) {
          r.push_back(0x01);
          r.resize(r.size() + 12, 0);
          continue;
        }
        r.insert(r.end(), {e.radio, uint8_t(e.check1), uint8_t(e.check2)});
        Put32(r, e.number1);
        Put32(r, e.number2);
        r.insert(r.end(), {e.combo1, e.combo2});
      }
      break;
    }
    case 'v': {
      uint32_t count = 0, kind = 0;
      if (!ask.AskTraceCount(count, kind)) {
        r = {0x00, 0x00, 0x00};
        break;
      }
      // The count travels in one byte, so it is limited before the entries are built.
      count = std::min<uint32_t>(count, 255);
      r = {0x00, uint8_t(count), uint8_t(kind)};
      uint32_t value = 0;
      bool cancelled = false;
      for (uint32_t i = 0; i < count; ++i) {
        // Each question is preset to the previous answer plus one: after 0x100 the next offers
        // 0x101.
        uint32_t v = value + (i ? 1 : 0);
        if (!cancelled && !ask.AskTraceValue(i + 1, count, v)) cancelled = true;
        if (cancelled) v = 0;
        value = v;
        r.insert(r.end(), {0x00, 0x00, uint8_t(v >> 8), uint8_t(v), 0x00, 0x00, 0x00, 0x00});
      }
      break;
    }
    case 0xFF:
      r = {0x00, uint8_t(kChipId), 0x10};
      break;
    default:
      return fail(kBadCommand);
  }
  // Failed requests return earlier and are not counted.
  ++counter_;
  return true;
}

int DebugDeviceModel::Simulate(const uint8_t* frame, int32_t length, uint8_t* reply, int32_t capacity,
                               int32_t& replyLength) {
  // DLE STX, link id, sequence byte, payload, DLE ETX, checksum.
  if (length < 7) return 1;
  // Four bytes come off the front and three off the end; the length check above keeps this range
  // valid.
  const std::vector<uint8_t> request(frame + 4, frame + length - 3);
  std::vector<uint8_t> payload;
  uint8_t status = 0;
  // An error status is not framed: the caller gets only 1, with replyLength untouched.
  if (!Answer(request, payload, status)) return 1;
  const size_t n = EncodeDleFrame(frame[2], frame[3], payload.data(), payload.size(), reply,
                                  size_t(std::min<int32_t>(capacity, 2048)));
  if (n == 0) return 1;
  replyLength = int32_t(n);
  return 0;
}

}  // namespace kzcomm
