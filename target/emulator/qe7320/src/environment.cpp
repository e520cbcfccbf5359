// Environment settings outside breaks, events and trace: the MCU clock, the
// buzzer, the trigger mode, the FPGA report, the emulation memory, the
// power-on debug mode, the stored in-ROM emulation settings and their step
// at initialisation; and the timers: the four counters ('D') and the
// performance timer points and counts ('X', 'Y').
#include "backend.h"
#include "kzemu/evaluation_rom.h"
#include "kzemu/envelope.h"
#include "pqdi_frame.h"

namespace kzemu::qe7320 {

namespace {
constexpr int kOverflowLink = 20;
}  // namespace

Environment& Env() {
  static Environment e;
  return e;
}

int ReadMcuFreq(uint32_t* out) {
  Request q(0x11);
  if (const int e = q.Byte(0x00).Send()) return e;
  uint32_t f = q.ReplyWord(1);
  const uint32_t chip = Chip12();
  if (chip == 96 || chip == 354 || chip == 356) {
    const uint32_t w = S().wait;
    const bool started = kzframe::IsExecStarted() && S().kzex;
    if (w > 4)
      kzframe::HostSetError(err::kNotSupported);
    else if (w > 0)
      f <<= started ? w - 1 : w;
  }
  *out = f;
  return 0;
}

int SetBuzzer(uint32_t value) { return Request(0xD4).Byte(0x00).Byte(uint8_t(value)).Send(); }
int ReadBuzzer(uint32_t* out) {
  Request q(0xD5);
  if (const int e = q.Byte(0x00).Send()) return e;
  *out = uint32_t(int32_t(int8_t(q.ReplyLength() > 1 ? q.Reply()[1] : 0)));
  return 0;
}

int SetTrigMode(uint32_t mode) {
  if (const int e = Request(0x1A).Byte(kzemu::ModelByte()).Byte(mode ? 1 : 0).Send()) return e;
  Env().trigMode = mode;
  return 0;
}

int ReportFpgaConfig(uint32_t value) { return Request(0x03).Byte(0x00).Word(value).Send(); }

int SetEmlMemory(const uint32_t* r) {
  const uint8_t setting = uint8_t((r[0] & 7) | (r[1] ? 0x08 : 0) | (r[2] ? 0x10 : 0) | (r[3] ? 0x40 : 0));
  return Request(0x1B).Byte(kzemu::ModelByte()).Byte(setting).Send();
}

int SetPowerOnDebugMode(uint32_t mode) {
  if (const int e = Request(0x49).Byte(0x64).Byte(uint8_t(mode)).Send()) return e;
  R().powerOnDebug = (mode & 1) != 0;
  return 0;
}

int ApplyInRomEmulation() {
  const Environment& env = Env();
  if (env.inRomMode == 1) {
    if (!env.evaFlag) return 0;
    return kzemu::EvaluationRomStep(env.evaRecord, MemRead, MemWrite);
  }
  if (env.inRomMode == 2) {
    const uint8_t b[2] = {uint8_t(env.inRom[0].value >> 8), uint8_t(env.inRom[0].value)};
    const TargetAddress at{env.inRom[0].address.offset, 0, 0};
    return MemWrite(&at, 1, 1, b) != 0 ? -1 : 0;
  }
  return 0;
}

// ------------------------------------------------------------ timers
int ReadTimer(uint32_t* w) {
  Request q('D');
  int link = 0;
  if (q.Byte(0x00).Byte(0x00).Send(&link) != 0) {
    if (link != kOverflowLink) return link ? kzframe::ReportLinkError(link) : -1;
    w[9] = w[12] = 1;
    return 0;
  }
  uint32_t high[4], low[4];
  for (int i = 0; i < 4; ++i) {
    high[i] = q.ReplyWord(1 + 8 * i) & 0xFFFF;
    low[i] = q.ReplyWord(5 + 8 * i);
  }
  for (int i = 0; i < 2; ++i) {
    const uint64_t v = (uint64_t(high[i]) << 32 | low[i]) * 25;
    w[3 + 3 * i] = 0;
    w[4 + 3 * i] = uint32_t(v >> 32);
    w[5 + 3 * i] = uint32_t(v);
  }
  const bool bit7 = S().kzex;
  const uint32_t wait = S().wait;
  uint32_t c = 28;
  if (bit7) c = wait <= 1 ? 42 : wait == 2 ? 25 : wait == 3 ? 17 : wait == 4 ? 12 : 28;
  const uint32_t shift = bit7 && wait >= 1 && wait <= 4 ? wait - 1 : 0;
  for (int i = 2; i < 4; ++i) {
    uint64_t v = uint64_t(high[i]) << 32 | low[i];
    if (v != 0 && Chip12() == 354) v = v <= c ? 1 : v - c;
    uint32_t hi = uint32_t(v >> 32), lo = uint32_t(v);
    const bool overflow = shift >= 1 && (hi & 0x8000);
    for (uint32_t k = 0; k < shift; ++k) {
      hi = hi << 1 | lo >> 31;
      lo <<= 1;
    }
    if (overflow) hi = 0xFFFF;
    w[3 + 3 * i] = overflow ? 1 : 0;
    w[4 + 3 * i] = hi;
    w[5 + 3 * i] = lo;
  }
  w[0] = w[1] = 1;
  return 0;
}

int SetTimerPoint(uint32_t kind, uint32_t timer, uint32_t channel) {
  const uint8_t n = uint8_t(kind == 1 ? timer : timer + 4);
  // The channel bytes in the order 1, 0, 2, 3.
  static const uint32_t kOrder[4] = {1, 0, 2, 3};
  Request q('X');
  q.Byte(kzemu::ModelByte()).Byte(0x01);
  for (uint32_t ch : kOrder) q.Byte(ch == channel ? n : 0x0F);
  if (const int e = q.Send()) return e;
  if (kind <= 1 && timer < 4) Env().timerPoint[kind * 4 + timer] = channel;
  return 0;
}

int SendTimerPoints(uint8_t on) {
  return Request('X').Byte(kzemu::ModelByte()).Byte(on).Byte(0x0F).Byte(0x0F).Byte(0x0F).Byte(0x0F).Send();
}

int ReadTimerCount(uint32_t* w) {
  Request q('Y');
  int link = 0;
  if (q.Byte(kzemu::ModelByte()).Byte(0x00).Send(&link) != 0) {
    if (link != kOverflowLink) return link ? kzframe::ReportLinkError(link) : -1;
    w[9] = w[12] = 1;
    return 0;
  }
  w[10] = q.ReplyWord(3) & 0xFFFF;
  w[11] = 0;
  w[13] = q.ReplyWord(11) & 0xFFFF;
  w[14] = 0;
  w[9] = w[12] = 0;
  return 0;
}

int ClearTimerCount() { return Request('Y').Byte(kzemu::ModelByte()).Byte(0x01).Send(); }

}  // namespace kzemu::qe7320
