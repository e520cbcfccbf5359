// Run control: go, step, step over, abort and reset, the status poll with
// its cache and the decoding of the stop cause, and the cache control.
#include <algorithm>
#include <cstring>

#include "backend.h"
#include "kzcomm/short_commands.h"
#include "kzemu/envelope.h"
#include "kzemu/link_queries.h"
#include "kzemu/reset_follow_up.h"
#include "pqdi_access_map.h"
#include "pqdi_frame.h"

namespace kzemu::qe7320 {

RunState& R() {
  static RunState r;
  return r;
}

BreakState& B() {
  // The lambda runs once, on the first call, and marks the hardware addresses as unset with
  // 0xFFFFFFFF.
  static BreakState b = [] {
    BreakState s;
    for (TargetAddress& a : s.hardAddress) a = TargetAddress{0xFFFFFFFFu, 0, 0};
    return s;
  }();
  return b;
}


namespace {

// A cache bit needs both the session's switch and the matching bit in cacheFlags.
uint8_t StartFlags(bool watch) {
  const Session& s = S();
  uint8_t f = 0;
  if (s.iCache && (s.cacheFlags & 0x02)) f |= 0x01;
  if (s.dCache && (s.cacheFlags & 0x04)) f |= 0x02;
  if (watch) f |= 0x10;
  return f;
}

int SendStart(uint8_t kind, uint8_t flags, bool range, uint32_t start, uint32_t end) {
  return Request('A').Byte(0x00).Byte(kind).Byte(flags).Byte(range ? 1 : 0).Word(range ? start : 0).Word(range ? end : 0).Send();
}

void Started(bool step) {
  RunState& r = R();
  // The higher count makes ReadStatus ask the emulator again and drop its cached stop.
  ++r.runCount;
  r.running = true;
  if (step) r.stepping = true;
  CoverageStale();
}

// The trace state switched to 3 around a step, when the run mode asks for it.
struct TraceHold {
  bool held = false;
  explicit TraceHold(bool when) {
    // held is set only if the state was really switched, so the destructor does not force state 2
    // on a trace that was in another one.
    if (when && R().traceState == 2) {
      SetTraceControl(3);
      held = true;
    }
  }
  // Runs on each way out of the step, a failed start included.
  ~TraceHold() {
    if (held) SetTraceControl(2);
  }
};

int ReadVerify(uint32_t* flag) {
  *flag = M().verify;
  return 0;
}
int SetVerify(uint32_t flag) {
  M().verify = flag ? 1 : 0;
  return 0;
}
int WriteBytes(const TargetAddress* address, uint32_t sizeCode, uint16_t count, const void* data) {
  return MemWrite(address, sizeCode, count, data);
}

int HighestBit(uint32_t w, int from, int to) {
  for (int b = from; b >= to; --b)
    if (w & (1u << b)) return b;
  return -1;
}
int LowestBit(uint32_t v, int bits) {
  for (int b = 0; b < bits; ++b)
    if (v & (1u << b)) return b;
  return -1;
}

}  // namespace

int ExecInit() {
  for (TargetAddress& a : B().hardAddress) a.offset = 0xFFFFFFFFu;
  R().running = false;
  return 0;
}

int Go() {
  RunState& r = R();
  if (r.runMode == 3 && Chip12() == 356) {
    if (r.traceState == 2) TraceClear();
  } else {
    TraceResetCache();
    if (r.status[9] == 8) TraceClear();
  }
  // Armed before the start, so that the target does not run without them. A failed start disarms
  // them here; after a good one DecodeStatus does it at the stop.
  ArmRomCBreaks(1);
  ArmRomPatchBreaks(1);
  if (const int e = SendStart(0, StartFlags(B().watchArmed), false, 0, 0)) {
    ArmRomCBreaks(0);
    ArmRomPatchBreaks(0);
    return e;
  }
  Started(false);
  return 0;
}

int StepOver() {
  RunState& r = R();
  // Run mode 2 never holds the trace, mode 3 does unless the chip is 354, and the other modes do.
  const bool hold = (r.runMode == 3 && Chip12() != 354) || (r.runMode != 2 && r.runMode != 3);
  TraceHold trace(hold);
  ArmRomCBreaks(1);
  ArmRomPatchBreaks(1);
  if (const int e = SendStart(2, StartFlags(B().watchArmed), false, 0, 0)) {
    ArmRomCBreaks(0);
    ArmRomPatchBreaks(0);
    return e;
  }
  Started(true);
  return 0;
}

int Step() {
  uint32_t pc = 0;
  if (const int e = kzframe::HostReadPC(&pc)) return e;
  bool found = false;
  PqdiRange range{};
  // The line range is looked up only with stubMcu set. Without a range, the step goes out with
  // zero addresses and without the watch flag.
  if (S().stubMcu) {
    const TargetAddress at{pc, 0, 0};
    found = kzframe::HostLineRangeOfAddress(&at, &range) == 1;
  }
  RunState& r = R();
  const bool hold = r.runMode == 3 && Chip12() == 356;
  if (!hold) TraceResetCache();
  TraceHold trace(hold);
  // Stepping by range needs both a line found for the PC and the setting; otherwise SendStart
  // sends 0 for both addresses.
  const bool withRange = found && kzemu::StepRange() == 1;
  if (const int e = SendStart(1, StartFlags(found && B().watchArmed), withRange, range.start.offset, range.end))
    return e;
  Started(true);
  return 0;
}

int Abort() { return kzcomm::IceSendShort(0x0243, 0, -1); }

namespace {
const kzemu::ResetAccess kResetAccess{MemRead, WriteBytes, RegWrite, ReadVerify, SetVerify};
}  // namespace

int ApplyAfterReset() { return kzemu::AfterResetMode(kResetAccess); }

int Reset() {
  if (const int e = kzcomm::IceSendShort(0x0242, 0, -1)) return e;
  // Counted once the command was accepted and before the follow-up, so a later status poll does
  // not use the cached record.
  ++R().resetCount;
  return kzemu::ResetFollowUp(S().kzex, kResetAccess);
}

// Turns a 13-byte reply into the shared status record; p must hold all 13 bytes, as p[12] may be
// read.
void DecodeStatus(const uint8_t* p) {
  RunState& r = R();
  uint32_t* w = r.status;
  // A clear bit 7 means the target still runs. Only two status entries change; the stop data of
  // the last halt stays.
  if (!(p[1] & 0x80)) {
    w[0] = 10;
    w[2] = 1;
    r.running = true;
    return;
  }
  w[0] = 2;
  w[2] = 0;
  const uint32_t stop = (uint32_t(p[2]) << 24 | p[3] << 16 | p[4] << 8 | p[5]) & kzframe::GetMaxAddress();
  w[3] = stop, w[4] = 0, w[5] = 0;
  uint32_t cause = uint32_t(p[6]) << 24 | p[7] << 16 | p[8] << 8 | p[9];
  w[10] = cause & 0xFFFF;
  r.running = false;
  // Bits 18 to 23 belong to hardAddress[2] to [7]. A bit whose address is not the stop address is
  // cleared, so it cannot be named as the reason below.
  for (int bit = 23; bit >= 18; --bit)
    if ((cause & (1u << bit)) && B().hardAddress[bit - 16].offset != stop) cause &= ~(1u << bit);
  const bool extra = S().extraEvent;
  uint32_t reason = 255;
  int32_t sub = -1;
  // The first match wins, so the order is the priority: with bits 1 and 20 both set, the reason is
  // 13, not 6.
  if (cause & (1u << 3)) reason = extra ? 3 : 255;
  else if (cause & (1u << 1)) reason = 13;
  else if (cause & (1u << 27)) reason = 7, sub = 0;
  else if (cause & (1u << 28)) reason = 7, sub = 1;
  else if (cause & (1u << 29)) reason = r.eventMode == 2 ? 16 : 8;
  else if (cause & (1u << 25)) reason = 9;
  else if (cause & (1u << 26)) reason = 10;
  else if (cause & 0x00FF0000u) reason = 6, sub = HighestBit(cause, 23, 16) - 16;
  else if (cause & (1u << 24)) reason = 1;
  else if (cause & (1u << 2)) reason = 5;
  else if (cause & (1u << 0)) reason = 11;
  else if ((cause & 0xF0u) && extra) reason = 5;
  ArmRomCBreaks(0);
  ArmRomPatchBreaks(0);
  if (extra && reason == 3) {
    const uint8_t a = p[10] & 0x3F, b = p[11] & 0x0F;
    if (a != 0) reason = 4;
    // Reason 4 only selects which bits supply sub; the reason stored in the end is 25 in both
    // cases.
    const int low = reason == 3 ? LowestBit(b, 4) : LowestBit(a, 6);
    if (low >= 0) sub = low;
    w[15] = w[16] = uint32_t(int32_t(int8_t(p[12])));
    reason = 25;
  } else if (!extra && reason == 6 && (sub == 0 || sub == 1)) {
    // Cause bit 17 arrives as sub 1 and is stored as reason 3 with w[15] = 2.
    reason = 3;
    w[15] = uint32_t(sub + 1);
  } else if (!extra && reason == 7 && (sub == 0 || sub == 1)) {
    reason = 4;
    w[16] = uint32_t(sub + 1);
  }
  w[9] = reason;
  if (sub >= 0) {
    // Only two bytes of w[14] are replaced; the other two keep their value.
    const uint16_t kind = uint16_t(sub);
    std::memcpy(&w[14], &kind, sizeof kind);
  }
  w[6] = w[3], w[7] = w[4], w[8] = w[5];
}

int ReadStatus(uint32_t* record) {
  RunState& r = R();
  const uint32_t sum = r.runCount + r.resetCount;
  // The cached record serves only while the target is stopped and no start or reset has been
  // counted since the last good poll.
  if (record && !r.running && sum == r.lastSum) {
    std::memcpy(record, r.status, sizeof r.status);
    return 0;
  }
  Request q('@');
  if (const int e = q.Byte(0x00).Send()) {
    // Moves lastSum away from the current sum, so the next call polls again after this failure.
    --r.lastSum;
    if (!r.powerOnDebug) r.running = r.stepping = false;
    return e;
  }
  // The reply carries 13 bytes; a shorter one reads as zeros.
  uint8_t reply[13] = {};
  // The clamp keeps a longer reply inside the array and turns a negative length into 0.
  std::memcpy(reply, q.Reply(), size_t(std::clamp(q.ReplyLength(), 0, 13)));
  DecodeStatus(reply);
  // A new run drops the event flag before it can set status[15] for the wrong stop.
  if (r.runCount != r.markRunCount) {
    r.eventStatusFlag = false;
    r.markRunCount = r.runCount;
  }
  if (r.eventStatusFlag) r.status[15] = 1;
  r.lastSum = sum;
  if (record) std::memcpy(record, r.status, sizeof r.status);
  return 0;
}

int CacheControl(uint8_t which) { return Request('H').Byte(kzemu::ModelByte()).Byte(which).Send(); }

}  // namespace kzemu::qe7320
