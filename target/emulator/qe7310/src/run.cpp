// QE7310 run control: go, step and step over with the no-watchdog byte and
// the step range, abort and reset, the status poll and its decoding, and
// the register commands.
#include <algorithm>
#include <cstring>

#include "backend.h"
#include "kzcomm/short_commands.h"
#include "kzemu/rom_c_breaks.h"
#include "pqdi_access_map.h"

namespace kzemu::qe7310 {

namespace {
const kzemu::RomCMemory kRomCMemory{MemRead, MemWrite};

uint8_t NoWatchdog() { return S().watchdog ? 0 : 1; }

void Started(bool step) {
  RunState& r = R();
  ++r.runCount;
  r.running = true;
  r.stepping = step;
  // The run records a trace of its own: no frame continues the last read.
  T().nextFrame = -1;
}

// 'C' or 'D': the no-watchdog byte, the range flag, the range start and the
// three high bytes of its end (the request ends there). A step over arms
// the ROM C-breaks first.
int SendStep(uint8_t code) {
  uint32_t pc = 0;
  if (const int r = kzframe::HostReadPC(&pc)) return r;
  PqdiRange range{};
  const TargetAddress at{pc, 0, 0};
  const bool ranged = kzframe::HostLineRangeOfAddress(&at, &range) == 1;
  if (code == 'D') kzemu::ArmRomCBreaks(kRomCMemory, 1);
  ResendHardBreak();
  const uint32_t start = ranged ? range.start.offset : 0;
  // The range record's fourth word is its end.
  const uint32_t end = ranged ? range.end : 0;
  return Request(code).Byte(NoWatchdog()).Byte(0x00).Byte(ranged ? 0x80 : 0x00).Word(start)
      .Byte(uint8_t(end >> 24)).Byte(uint8_t(end >> 16)).Byte(uint8_t(end >> 8)).Send();
}

struct CauseRow {
  uint16_t mask;
  uint32_t reason;
};
constexpr CauseRow kCauses[] = {
    {0x0001, 1}, {0x0002, 13}, {0x0400, 8}, {0x0040, 5},  {0x0100, 6},  {0x0008, 3},
    {0x0010, 4}, {0x4000, 10}, {0x2000, 9}, {0x8000, 11}, {0x0800, 12},
};
}  // namespace

RunState& R() {
  static RunState r;
  return r;
}

int SetRomCBreak(const PqdiBreakRequest* record) { return kzemu::SetRomCBreak(kRomCMemory, record); }
int CancelRomCBreak(const PqdiBreakRequest* record, uint32_t mode) {
  return kzemu::CancelRomCBreak(kRomCMemory, record, mode);
}

int RunningCheck() {
  if (R().running || kzframe::IsExecStarted()) return kzframe::HostSetError(err::kRunning);
  return 0;
}

int Go() {
  const uint8_t noWatchdog = NoWatchdog();
  kzemu::ArmRomCBreaks(kRomCMemory, 1);
  ResendHardBreak();
  if (const int r = Request('B').Byte(noWatchdog).Unset(1).Send()) {
    kzemu::ArmRomCBreaks(kRomCMemory, 0);
    return r;
  }
  Started(false);
  return 0;
}

int Step() {
  if (const int r = SendStep('C')) return r;
  Started(true);
  return 0;
}

int StepOver() {
  if (const int r = SendStep('D')) {
    kzemu::ArmRomCBreaks(kRomCMemory, 0);
    return r;
  }
  Started(true);
  return 0;
}

int Abort() { return kzcomm::IceSendShort(0x0141, 0, -1); }

int Reset() {
  if (const int r = kzcomm::IceSendShort(0x0103, 0, -1)) return r;
  ++R().resetCount;
  return kzemu::ResetFollowUp(S().kzex, ResetAccess());
}

void DecodeStatus(const uint8_t* p) {
  RunState& r = R();
  uint32_t* w = r.status;
  const uint16_t cause = uint16_t(p[3] << 8 | p[4]);
  if (!(p[1] & 0x80)) {
    w[0] = 10;
    w[2] = 1;
    w[9] = 255;
    w[10] = cause;
    r.running = true;
    return;
  }
  w[0] = 2;
  w[2] = 0;
  r.running = r.stepping = false;
  // Stopped: the frame's running flag goes down now (its wrapper would clear
  // it after this read), so the disarming writes below are not refused.
  kzframe::ClearExecStarted();
  w[10] = cause;
  const uint32_t stop = (uint32_t(p[14]) << 24 | p[15] << 16 | p[16] << 8 | p[17]) & kzframe::GetMaxAddress();
  w[3] = stop, w[4] = 0, w[5] = 0;
  const uint8_t hits = p[6], dataHits = p[7];
  uint32_t v = (hits >> 2) & 0x3F;
  uint16_t c = cause;
  // A hardware break is the stop's cause only where it stopped.
  if (c & 0x0100) {
    if (v == 1 && (c & 0x8000)) {
      c &= uint16_t(~0x0100);
    } else {
      const TargetAddress at{stop, 0, 0};
      if (kzframe::HostIsBreakAt(&at) == 0) {
        v &= 1;
        if (v == 0 || (c & 0x8000)) c &= uint16_t(~0x0100);
      }
    }
  }
  uint32_t reason = 255;
  for (const CauseRow& row : kCauses)
    if (c & row.mask) {
      reason = row.reason;
      break;
    }
  w[9] = reason;
  w[11] = uint32_t(int32_t(int8_t(p[13])));
  kzemu::ArmRomCBreaks(kRomCMemory, 0);
  if (reason == 6) {
    uint16_t sub = 6;
    for (uint16_t b = 0; b < 6; ++b)
      if (v & (1u << b)) {
        sub = b;
        break;
      }
    std::memcpy(&w[14], &sub, sizeof sub);
  }
  // The event results by the event modes: mode 1 looks at event 2 first.
  auto result = [](uint8_t h, uint32_t mode) -> uint32_t {
    uint32_t e = mode == 1 ? 2 : 1;
    if ((h & e) == 0) e = h & (mode == 1 ? 1 : 2);
    return e;
  };
  const EventState& events = E();
  w[15] = result(hits, events.codeMode);
  w[16] = result(dataHits, events.dataMode);
  if (reason == 4) {
    uint16_t sub = events.dataMode == 1 && w[16] == 2 ? 2 : (dataHits & 1) ? 1 : (dataHits & 2) ? 2 : 0;
    if (sub) std::memcpy(&w[14], &sub, sizeof sub);
  } else if (reason == 3) {
    // The first hit event whose pass count was reached, by the sequencer's
    // hit counts.
    uint16_t sub = 3;
    if (events.codeMode == 1 && w[15] == 2) {
      sub = 2;
    } else {
      uint32_t counts[2] = {};
      if (ReadHits(counts) == 0)
        for (uint16_t i = 1; i <= 2 && sub == 3; ++i) {
          const uint32_t pass = EnabledPassCount(i);
          if ((hits & i) && pass != 0 && pass == counts[i - 1]) sub = i;
        }
    }
    std::memcpy(&w[14], &sub, sizeof sub);
  }
  w[6] = w[3], w[7] = w[4], w[8] = w[5];
}

int ReadStatus(uint32_t* record) {
  RunState& r = R();
  const uint32_t sum = r.runCount + r.resetCount;
  if (record && !r.running && sum == r.lastSum) {
    std::memcpy(record, r.status, sizeof r.status);
    return 0;
  }
  Request q('@');
  if (const int e = q.Send()) {
    --r.lastSum;
    r.running = r.stepping = false;
    return e;
  }
  uint8_t reply[18] = {};
  std::memcpy(reply, q.Reply(), size_t(std::clamp(q.ReplyLength(), 0, 18)));
  DecodeStatus(reply);
  r.lastSum = sum;
  if (record) std::memcpy(record, r.status, sizeof r.status);
  return 0;
}

// ------------------------------------------------------------ registers
int RegRead(uint32_t id, uint32_t* value) {
  if (const int r = RunningCheck()) return r;
  Request q(0x11);
  if (const int r = q.Byte(uint8_t(id)).Send()) return r;
  *value = q.ReplyWord(1);
  return 0;
}

int RegWrite(uint32_t id, uint32_t value) {
  if (const int r = RunningCheck()) return r;
  if (id == 16 && value >= 0xFFFFFC01u) return kzframe::HostSetError(err::kParameter);
  return Request(0x10).Byte(uint8_t(id)).Word(value).Send();
}

int RegReadAll(uint32_t* values) {
  if (const int r = RunningCheck()) return r;
  Request q(0x12);
  if (const int r = q.Send()) return r;
  if (q.ReplyLength() < 1 + 24 * 4) return kzframe::HostSetError(err::kLink);
  for (int i = 0; i < 24; ++i) values[i] = q.ReplyWord(1 + 4 * i);
  return 0;
}

}  // namespace kzemu::qe7310
