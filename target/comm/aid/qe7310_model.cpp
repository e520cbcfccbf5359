// The QE7310 model of emupeer: each request changes the emulator's state
// the way the QE7310 would and answers from it.
#include "qe7310_model.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace emupeer {

namespace {
// The step and break words end up in lastCause_, which Status sends as two bytes, high byte first:
// 0x8000 goes out as 80 00.
constexpr uint32_t kQe7310Step = 0x8000, kQe7310Break = 0x0040, kModeRegister = 0x7FD;
}  // namespace

// The handler takes one entry at a time and answers false for an unknown section or key and for a
// value that does not parse. Sections whose values or keys need their own parsing come first; the
// rest share one number.
bool Qe7310Model::Load(const std::string& path, std::string& why) {
  return ReadStateFile(path, why, [this](const std::string& section, const std::string& key, const std::string& value) {
    uint32_t n = 0;
    if (section == "Monitor" && key == "Version") {
      unsigned a = 0, b = 0;
      if (std::sscanf(value.c_str(), "%u.%u", &a, &b) != 2) return false;
      major_ = uint8_t(a), minor_ = uint8_t(b);
      return true;
    }
    if (section == "Errors") {
      // CODE, or CODE#N: the reply to the first (the Nth) request CODE.
      std::vector<uint8_t> reply;
      const size_t hash = key.find('#');
      uint32_t nth = 1;
      // The code before '#' is read as hex and the count after it as Number reads it, so "42#3" is
      // stored under {0x42, 3}. Without '#', substr takes the whole key and nth stays 1.
      if (!Number("0x" + key.substr(0, hash), n) || n > 0xFF || !HexBytes(value, reply) || reply.empty()) return false;
      if (hash != std::string::npos && (!Number(key.substr(hash + 1), nth) || nth < 1)) return false;
      errors_[{uint8_t(n), nth}] = reply;
      return true;
    }
    if (section == "Registers" && key.size() > 1 && key[0] == 'R') {
      uint32_t id = 0;
      // The range test must stand before the last Number, which writes straight into regs_[id].
      return Number(key.substr(1), id) && id < 24 && Number(value, regs_[id]);
    }
    if (section == "Timers" && (key == "A" || key == "B")) {
      char* end = nullptr;
      timers_[key == "A" ? 0 : 1] = std::strtoull(value.c_str(), &end, 0);
      return *end == 0;
    }
    if (section == "Trace" && key.size() > 1 && key[0] == 'F') {
      std::vector<uint8_t> frame;
      if (!Number(key.substr(1), n) || !HexBytes(value, frame)) return false;
      frames_[n] = frame;
      return true;
    }
    // From here on every key takes a plain number, so a key with text or hex bytes as its value
    // has to be handled above this line.
    if (!Number(value, n)) return false;
    if (section == "Trace" && key == "Last") return traceLast_ = long(n), true;
    if (section == "Trace" && key == "Summary") return summary_ = n != 0, true;
    if (section == "Monitor" && key == "Id") return id_ = uint8_t(n), true;
    if (section == "Monitor" && key == "Caps") return caps_ = uint8_t(n), true;
    // The mask keeps the value from 0 to 255, because a negative probe_ means that no probe reply
    // is waiting.
    if (section == "Monitor" && key == "Probe") return probe_ = int(n & 0xFF), true;
    if (section == "Monitor" && key == "ModePin") return modePin_ = n ? 0x08 : 0x00, true;
    if (section == "Run" && key == "Polls") return polls_ = long(n), true;
    if (section == "Run" && key == "Cause") return cause_ = n, true;
    // hasStop_ is kept apart from the address so that Stop=0 counts as a real stop.
    if (section == "Run" && key == "Stop") return stop_ = n, hasStop_ = true;
    if (section == "Run" && key == "Hits") return hits_ = uint8_t(n), true;
    if (section == "Run" && key == "DataHits") return dataHits_ = uint8_t(n), true;
    return false;
  });
}

// Settles the whole run at once: the PC and the cause already hold their final values when this
// returns, and the polls only delay the report of the stop. Codes other than 'B' are steps.
void Qe7310Model::Start(uint8_t code) {
  uint32_t& pc = regs_[23];
  running_ = true;
  pollsLeft_ = polls_;
  if (code != 'B') {
    pc += 2;
    lastCause_ = kQe7310Step;
  } else if (hasStop_) {
    pc = stop_;
    lastCause_ = cause_;
  } else if (!softBreaks_.empty()) {
    // upper_bound looks strictly after the PC, so a go from a break runs on to the next one. With
    // breaks at 0x100 and 0x200, a go from 0x100 stops at 0x200, and the next one wraps round to
    // 0x100.
    auto it = softBreaks_.upper_bound(pc);
    pc = it == softBreaks_.end() ? *softBreaks_.begin() : *it;
    lastCause_ = kQe7310Break;
  } else {
    lastCause_ = cause_;
  }
}

std::vector<uint8_t> Qe7310Model::Status() {
  std::vector<uint8_t> r(18, 0);
  if (probe_ >= 0) {
    r[1] = uint8_t(probe_);
    // The probe reply is given once, and it returns before the poll count is touched, so it uses
    // up none of the running answers.
    probe_ = -1;
    return r;
  }
  // With Polls=1 the first '@' after a go has byte 1 zero (running) and the second has 0x80 there
  // (stopped).
  if (running_ && pollsLeft_ > 0) {
    --pollsLeft_;
    r[3] = uint8_t(lastCause_ >> 8), r[4] = uint8_t(lastCause_);
    return r;
  }
  running_ = false;
  r[1] = 0x80;
  r[3] = uint8_t(lastCause_ >> 8), r[4] = uint8_t(lastCause_);
  r[6] = hits_, r[7] = dataHits_;
  // The PC goes out high byte first in bytes 14 to 17: 0x1234 gives 00 00 12 34.
  for (int i = 0; i < 4; ++i) r[14 + i] = uint8_t(regs_[23] >> (24 - 8 * i));
  return r;
}

std::vector<uint8_t> Qe7310Model::TraceFrames(const std::vector<uint8_t>& q) {
  const uint32_t first = Get32(q, 1), count = Get16(q, 5);
  std::vector<uint8_t> items;
  uint16_t n = 0;
  // The difference i - first is compared, not i with an end, so a range that passes 0xFFFFFFFF
  // still counts correctly. The first missing frame ends the reply: with frames 5, 6 and 8, a
  // request for four from 5 gives 5 and 6.
  for (uint32_t i = first; i - first < count; ++i) {
    const auto f = frames_.find(i);
    if (f == frames_.end()) break;
    items.insert(items.end(), f->second.begin(), f->second.end());
    ++n;
  }
  std::vector<uint8_t> r{0x00};
  if (summary_) Put16(r, n);
  r.insert(r.end(), items.begin(), items.end());
  return r;
}

std::vector<uint8_t> Qe7310Model::TraceSearch(const std::vector<uint8_t>& q) {
  const uint32_t start = Get32(q, 1), end = Get32(q, 5), address = Get32(q, 10);
  // The address field lies one byte earlier in the 12-byte summary frames than in the 13-byte
  // ones. A frame too short to hold it is passed over below.
  const size_t at = summary_ ? 2 : 3;
  std::vector<uint8_t> hits;
  uint8_t n = 0;
  for (auto f = frames_.lower_bound(start); f != frames_.end() && f->first <= end; ++f) {
    if (f->second.size() < at + 4 || Get32(f->second, at) != address) continue;
    Put32(hits, f->first);
    ++n;
  }
  std::vector<uint8_t> r{0x00, n, 0x00};
  r.insert(r.end(), hits.begin(), hits.end());
  return r;
}

std::vector<uint8_t> Qe7310Model::Answer(const std::vector<uint8_t>& q) {
  std::vector<uint8_t> r;
  Answer(q, r);
  return r;
}

// The reply starts as the single status byte 0, which is also the whole answer for an empty
// request and for commands that only change state.
void Qe7310Model::Answer(const std::vector<uint8_t>& q, std::vector<uint8_t>& r) {
  r.assign(1, 0x00);
  if (q.empty()) return;
  // A scripted reply is looked up under the number this request is about to get: for 42#3,
  // requests_[0x42] is 2 when the third one arrives. The request is still counted, but it skips
  // the switch, so it changes nothing else in the model.
  if (!errors_.empty())
    if (const auto e = errors_.find({q[0], requests_[q[0]] + 1}); e != errors_.end()) {
      ++requests_[q[0]];
      r = e->second;
      errors_.erase(e);
      return;
    }
  ++requests_[q[0]];
  const uint32_t a = Get32(q, 1);
  switch (q[0]) {
    case 0x00:
      r.push_back(Bcd(major_));
      r.push_back(Bcd(minor_));
      r.push_back(0x00);
      return;
    case 0x0B:
      r.push_back(caps_);
      return;
    case 0xFF:
      r.push_back(id_);
      r.push_back(0x00);
      return;
    case 0x68:
      r.push_back(0x01);
      return;
    case 's':
      r.push_back(traceLast_ >= 0 ? 1 : 0);
      Put16(r, uint16_t(traceLast_ >= 0 ? traceLast_ : 0));
      return;
    case 'u':
      r = TraceFrames(q);
      return;
    case 'v':
      r = TraceSearch(q);
      return;
    case 'b':
      // Each 48-bit count is sent as its upper 16 bits and then its lower 32: 0x000100000002 gives
      // 00 01 00 00 00 02.
      for (uint64_t t : timers_) {
        Put16(r, uint16_t(t >> 32));
        Put32(r, uint32_t(t));
      }
      return;
    case 0x10:
    case 0x11:
    case 0x12:
      r = RegisterCommand(regs_, q);
      return;
    case '@':
      r = Status();
      return;
    case 'B':
    case 'C':
    case 'D':
      Start(q[0]);
      return;
    case 'A':
      // Only the waiting ends here; the next status reports the PC and the cause that Start had
      // already set.
      running_ = false;
      pollsLeft_ = 0;
      return;
    case 0x57:
      softBreaks_.insert(a);
      return;
    case 0x58:
      if (q.size() >= 7 && q[2] == 1)
        softBreaks_.erase(Get32(q, 3));
      else
        softBreaks_.clear();
      return;
    case '0':
    case 0xD0:
    case 0xD4: {
      PagedMemory& m = q[0] == '0' ? memory_ : monitorMemory_;
      // For the monitor memory the count is in units of 1 << q[5] bytes: a count of 4 with q[5] =
      // 2 means 16 bytes.
      const uint32_t bytes = q[0] == '0' ? Get16(q, 6) : uint32_t(Get16(q, 6)) << q[5];
      // Only bytes that came with the request are written, even if the count asks for more; the
      // size test keeps the subtraction from going below zero.
      if (q.size() > 8) m.SetBytes(a, q.data() + 8, std::min<size_t>(bytes, q.size() - 8));
      if (q[0] == '0') r.insert(r.end(), {0x00, 0x00, 0x00});  // two bytes, then the second status
      return;
    }
    case '1':
    case 0xD1:
    case 0xD5: {
      PagedMemory& m = q[0] == '1' ? memory_ : monitorMemory_;
      const uint16_t count = Get16(q, 6);
      const uint32_t bytes = q[0] == '1' ? count : uint32_t(count) << q[5];
      // The count is echoed in the request's own units, not in bytes; the data and a second status
      // byte follow.
      Put16(r, count);
      for (uint32_t i = 0; i < bytes; ++i) {
        uint8_t v = m.Byte(a + i);
        // Bit 3 of the mode register is the board's mode pin: it reads as
        // the pin stands, whatever was written.
        if (q[0] == '1' && a + i == kModeRegister) v = uint8_t((v & ~0x08) | modePin_);
        r.push_back(v);
      }
      r.push_back(0x00);
      return;
    }
    default:
      if (auto block = BlockCommand(memory_, q); !block.empty()) r = std::move(block);
      return;  // the settings, modes and breaks are accepted
  }
}

}  // namespace emupeer
