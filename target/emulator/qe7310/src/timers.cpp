// QE7310 timers ('a', 'b' with the chip-100 access-cost correction and the
// extended core's wait scaling) and the run mode with its trace-control
// request.
#include "backend.h"
#include "kzcomm/short_commands.h"

namespace kzemu::qe7310 {

namespace {
struct Timer {
  uint32_t high, low;
  uint32_t overflow;
};

void Correct(Timer& t) {
  const Settings& s = S();
  uint64_t count = uint64_t(t.high & 0xFFFF) << 32 | t.low;
  if (Chip12() == 100 && count != 0) {
    static const uint32_t kCost[] = {28, 42, 25, 17, 12};
    const uint32_t c = s.kzex && s.wait >= 1 && s.wait <= 4 ? kCost[s.wait] : 28;
    count = count <= c ? 1 : count - c;
    t.high = uint32_t(count >> 32);
    t.low = uint32_t(count);
  }
  if (!s.kzex) return;
  const uint32_t shift = s.wait >= 2 && s.wait <= 4 ? s.wait - 1 : 0;
  if (shift >= 1 && (t.high & 0x8000)) t.overflow = 1;
  t.high = uint32_t(((uint64_t(t.high) << 32 | t.low) << shift) >> 32);
  t.low <<= shift;
  if (t.overflow) t.high = 0xFFFF;
}
}  // namespace

int ReadTimer(uint32_t* record) {
  if (const int r = RunningCheck()) return r;
  Request q('b');
  if (const int r = q.Send()) return r;
  Timer t[2];
  for (int i = 0; i < 2; ++i) {
    t[i].high = q.ReplyHalf(1 + 6 * i);
    t[i].low = q.ReplyWord(3 + 6 * i);
    t[i].overflow = t[i].high == 0xFFFF ? 1 : 0;
    Correct(t[i]);
  }
  record[1] = 1;
  record[9] = t[0].overflow, record[10] = t[0].high, record[11] = t[0].low;
  record[12] = t[1].overflow, record[13] = t[1].high, record[14] = t[1].low;
  return 0;
}

int ClearTimer() {
  if (const int r = RunningCheck()) return r;
  return kzcomm::IceSendShort(0x0161, 0, -1);
}

int SetRunMode(uint32_t mode) {
  if (mode > 3) return kzframe::HostSetError(err::kParameter);
  if (mode >= 2 && Chip12() != 100) return kzframe::HostSetError(2);
  ModeByte next = Mode();
  next.runType = uint8_t(mode == 0 ? 1 : mode == 1 ? 0 : mode);
  if (const int r = SendMode(next)) return r;
  // The run flag is kept after a good reply: a refused trace control keeps
  // the one the emulator has.
  const uint32_t runFlag = mode >= 2 ? 1 : 0;
  if (const int r = SendTraceControl(T().control, T().bfMode, runFlag)) return r;
  T().runFlag = runFlag;
  return 0;
}

int ReadRunMode(uint32_t* mode) {
  const uint8_t t = Mode().runType;
  if (t > 3) {
    *mode = 0;
    return -1;
  }
  *mode = t == 1 ? 0 : t == 0 ? 1 : t;
  return 0;
}

}  // namespace kzemu::qe7310
