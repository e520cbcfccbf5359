// The session: link devices, the monitor check at open, the MCU settings and
// capabilities, initialisation and close, and the environment requests that
// a debug session needs.
#include <algorithm>
#include <cstring>
#include <memory>

#include "backend.h"
#include "kzcomm/short_commands.h"
#include "kzcomm/trans.h"
#include "kzemu/envelope.h"
#include "pqdi_access_map.h"
#include "pqdi_frame.h"

namespace kzemu::qe7320 {

namespace {

constexpr uint32_t kUsbProductId = 0x2002;
constexpr int kWrongMonitor = 9218;

uint8_t Decimal(uint8_t bcd) { return static_cast<uint8_t>((bcd >> 4) * 10 + (bcd & 0xF)); }

// The monitor environment as the open reads it (the caller's record of
// PqdiInitReadMonEnvironment holds its first bytes).
struct MonitorEnvironmentRecord {
  uint16_t boardId;
  int32_t entryCount;
  uint8_t boardByte;
  uint16_t loaderId;
  uint8_t loaderVersion[3];
  uint16_t commonId;
  uint8_t commonVersion[3];
  uint16_t subId;
  uint8_t subVersion[3];
  uint16_t entryChip[255];
  uint8_t entryVersion[3][255];
  int32_t entryArea[255];
};

struct WatchVolt {
  uint32_t upper = 0xFF, lower = 0x4D;
};
WatchVolt& V() {
  static WatchVolt v;
  return v;
}

// Sets the chip class the way PqdiEnvSetChip does.
void SetClass(uint32_t chipClass) {
  if (kzframe::SetChip(chipClass) == 0) kzemu::SetChipClass(chipClass);
}

// Flag bytes A and B of the environment and information replies.
void EvaluateFlags(uint8_t a, uint8_t b) {
  Session& s = S();
  const uint32_t code = kzframe::GetChipCode();
  const uint32_t family = code == kzframe::kNoChipClass ? 0 : (code & 0xF000);
  s.cable = (a & 0x02) == 0;
  if (s.cable)
    SetClass(family | ((a & 0x04) ? 4 : 3));
  else
    SetClass(family | ((b & 0x04) ? 4 : 3));
  s.extTrace = (b & 0x01) == 0;
  s.realtimeMon = (b & 0x02) == 0;
  s.extraEvent = (b & 0x08) == 0;
}

int ReadEnvironment(MonitorEnvironmentRecord& e) {
  Request q(0xF4);
  if (const int r = q.Byte(0x00).Send()) return r;
  const uint8_t* p = q.Reply();
  const int32_t n = q.ReplyLength();
  std::memset(&e, 0, sizeof e);
  auto at = [&](int32_t i) -> uint8_t { return i < n ? p[i] : 0; };
  e.boardId = static_cast<uint16_t>(at(1) << 8 | at(2));
  e.boardByte = at(3);
  e.loaderId = static_cast<uint16_t>(at(4) << 8 | at(5));
  for (int i = 0; i < 3; ++i) e.loaderVersion[i] = at(6 + i);
  e.commonId = static_cast<uint16_t>(at(9) << 8 | at(10));
  for (int i = 0; i < 3; ++i) e.commonVersion[i] = at(11 + i);
  e.subId = static_cast<uint16_t>(at(14) << 8 | at(15));
  for (int i = 0; i < 3; ++i) e.subVersion[i] = at(16 + i);
  // The count is a signed byte; the entries stop at 255 and at the reply's end.
  int32_t count = static_cast<int8_t>(at(22));
  count = std::clamp(count, 0, 255);
  count = std::min(count, std::max(0, (n - 23) / 6));
  e.entryCount = count;
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* entry = p + 23 + 6 * i;
    e.entryChip[i] = static_cast<uint16_t>(entry[0] << 8 | entry[1]);
    for (int k = 0; k < 3; ++k) e.entryVersion[k][i] = entry[2 + k];
    e.entryArea[i] = static_cast<int8_t>(entry[5]);
  }
  EvaluateFlags(at(19), at(20));
  return 0;
}

}  // namespace

// ------------------------------------------------------------ session
Session& S() {
  static Session s;
  return s;
}

uint32_t Chip12() { return kzemu::GetChipId() & 0xFFF; }

int DeviceOpen(int kind, const char* name, uint32_t baud, uint32_t flag) {
  const int r = kzemu::OpenLinkDevice(kind, name, baud, flag, kUsbProductId);
  if (r == 0) S().linkKind = kind;
  return r;
}

int SetTimeOut(uint32_t value) {
  Request q(0xE0);
  const int r = q.Byte(0x00).Word(value).Byte(0x01).Send();
  if (r == 0) S().timeOut = value;
  return r;
}

int ReadMonEnvironment(void* record) {
  auto e = std::make_unique<MonitorEnvironmentRecord>();
  if (const int r = ReadEnvironment(*e)) return r;
  // The debugger's record holds the first bytes of the full one.
  std::memcpy(record, e.get(), std::min(sizeof(MonitorEnvironmentRecord), sizeof(PqdiMonitorEnvironment)));
  return 0;
}

int ReadMonInf(void* record) {
  Session& s = S();
  if (!s.monInfoValid) {
    Request q(0x00);
    if (const int r = q.Byte(0x00).Send()) return r;
    const uint8_t* p = q.Reply();
    const int32_t n = q.ReplyLength();
    auto at = [&](int32_t i) -> uint8_t { return i < n ? p[i] : 0; };
    uint8_t* m = s.monInfo;
    std::memset(m, 0, sizeof s.monInfo);
    for (int i = 0; i < 3; ++i) m[4 + i] = Decimal(at(1 + i));
    for (int i = 0; i < 6; ++i) m[12 + i] = Decimal(at(4 + i));
    const uint8_t t = Decimal(at(12));
    m[19] = t;
    for (int i = 0; i < t && 13 + i < n; ++i) m[20 + i] = p[13 + i];
    EvaluateFlags(at(10), at(11));
    s.monInfoValid = true;
  }
  std::memcpy(record, s.monInfo, sizeof s.monInfo);
  return 0;
}

int InitOpen() {
  kzcomm::RegisterLinkModeCodes(0x04F8, 0x02F9);
  int32_t kind = 0;
  kzcomm::TransGetDeviceKind(&kind);
  kzemu::ApplyBlockSizes(kind);
  auto e = std::make_unique<MonitorEnvironmentRecord>();
  if (const int r = ReadEnvironment(*e)) return r;
  const uint32_t chip = Chip12();
  bool found = false;
  for (int32_t i = 0; i < e->entryCount && !found; ++i) found = (e->entryChip[i] & 0xFFF) == chip;
  if (!found) return kzframe::HostSetError(kWrongMonitor);
  PqdiMonitorInfo info{};
  if (const int r = ReadMonInf(&info)) return r;
  // The minimum monitor version is 0.0: every monitor passes.
  kzcomm::SetSessionCommFormat(1);
  return 0;
}

int InitClose() {
  const int r = kzcomm::IceSendShort(0x0201, 0, -1);
  if (r != 0) return r;
  kzcomm::SetSessionCommFormat(0);
  kzcomm::TransSetLinkProtocol(0);
  kzcomm::TransSetLinkFormat(0);
  return 0;
}

int SendSettings(uint8_t wait, uint8_t modeFlags, uint8_t alignFlags, uint8_t watchdog) {
  Request q(0x18);
  q.Byte(kzemu::ModelByte());
  q.Byte(wait >= 1 && wait <= 4 ? uint8_t(wait - 1) : uint8_t(0xC0));
  q.Byte(uint8_t(modeFlags | alignFlags | watchdog));
  return q.Send();
}

int InitInfoMcu() {
  const uint32_t chip = Chip12();
  if (chip != 354 && chip != 356) return 0;
  Request q(0x19);
  if (const int r = q.Byte(chip == 356 ? 0x64 : 0x62).Send()) return r;
  const uint8_t c = q.ReplyLength() > 1 ? q.Reply()[1] : 0;
  Session& s = S();
  s.emlMemory = c & 0x01;
  s.iCache = c & 0x02;
  s.stubMcu = c & 0x04;
  s.dCache = c & 0x08;
  s.trace2 = c & 0x40;
  s.kzex = c & 0x80;
  s.traceInfo = true;
  s.cacheFlags = 6;
  s.modeFlags = 1;
  return SendSettings(s.wait, s.modeFlags, s.alignFlags, s.watchdog);
}

int Initialize() {
  Session& s = S();
  if (const int r = Request(0x02).Byte(0x00).Send()) return r;
  if (const int r = InitInfoMcu()) return r;
  RunState& run = R();
  run.eventStatusFlag = true;
  {
    Request q('@');
    if (const int r = q.Byte(0x00).Send()) return r;
    uint8_t reply[13] = {};
    std::memcpy(reply, q.Reply(), size_t(std::clamp(q.ReplyLength(), 0, 13)));
    DecodeStatus(reply);
  }
  run.eventPending[0] = run.eventPending[1] = 0;
  run.resetCount = 0;
  s.monInfoValid = false;
  if (const int r = ApplyAfterReset()) return r;
  if (const int r = ApplyInRomEmulation()) return r;
  uint32_t values[24];
  return RegReadAll(values, 1);
}

void FillDebInfo(PqdiDebInfo* info) {
  static const uint32_t kBauds[] = {9600, 38400, 115200, 0};
  static const kzemu::LinkDescriptor kFirst{0, 1, nullptr};
  static const kzemu::LinkDescriptor kSecond{0, 3, kBauds};
  static const uint32_t kLimits[4] = {4, 4096, 4, 100};
  kzemu::FillDebuggerInformation(info, 0, 2, &kFirst, &kSecond, kLimits);
}

// ------------------------------------------------------------ MCU settings
namespace {
bool Chip354or356() { return Chip12() == 354 || Chip12() == 356; }
}  // namespace

int SetAutoWait(uint32_t n) {
  const uint32_t chip = Chip12();
  const bool good = (chip == 354 && n >= 1 && n <= 4) || (chip == 356 && n <= 4);
  if (!good) return -1;
  Session& s = S();
  const int r = SendSettings(uint8_t(n), s.modeFlags, s.alignFlags, s.watchdog);
  if (r == 0) s.wait = uint8_t(n);
  return r;
}

int SetDefaultAutoWait(uint32_t n) {
  if (Chip354or356() && n >= 1 && n <= 4) S().wait = uint8_t(n);
  return 0;
}

int SetResource(uint32_t n) {
  if (!Chip354or356()) return 0;
  Session& s = S();
  const uint8_t mode = n == 1 ? uint8_t(s.modeFlags & ~0x02) : uint8_t(s.modeFlags | 0x02);
  const int r = SendSettings(s.wait, mode, s.alignFlags, s.watchdog);
  if (r == 0) s.modeFlags = mode;
  return r;
}

int ReadResource(uint32_t* out) {
  *out = !Chip354or356() || (S().modeFlags & 0x02) == 0 ? 1 : 0;
  return 0;
}

int SetWatchDog(bool enable) {
  if (!Chip354or356()) return 0;
  Session& s = S();
  const uint8_t dog = enable ? 0 : 4;
  const int r = SendSettings(s.wait, s.modeFlags, s.alignFlags, dog);
  if (r == 0) s.watchdog = dog;
  return r;
}

int ReadWatchDog(uint32_t* out) {
  *out = Chip354or356() && S().watchdog != 4 ? 1 : 0;
  return 0;
}

int SetAlignMode(uint32_t a, uint32_t b) {
  Session& s = S();
  // Stored after a good reply, as every setting: a refused request keeps
  // the modes the emulator has.
  const uint8_t align = uint8_t((a == 1 ? 0x20 : 0) | (b == 1 ? 0x40 : 0));
  const int r = SendSettings(s.wait, s.modeFlags, align, s.watchdog);
  if (r == 0) s.alignFlags = align;
  return r;
}

int ReadAlignMode(uint32_t* a, uint32_t* b) {
  *a = (S().alignFlags & 0x20) ? 1 : 0;
  *b = (S().alignFlags & 0x40) ? 1 : 0;
  return 0;
}

// ------------------------------------------------------------ environment
int InitComNumber(uint32_t kind) {
  if (kind == kzcomm::kDeviceRS || kind == kzcomm::kDeviceLAN || kind == kzcomm::kDeviceUSB)
    kzemu::ApplyBlockSizes(int32_t(kind));
  else
    kzcomm::SetComNumber(0, 0);
  return 0;
}

int SetWatchVolt(uint32_t upper, uint32_t lower) {
  V().upper = upper & 0xFF;
  V().lower = lower & 0xFF;
  return Request(0x13).Byte(0x00).Byte(uint8_t(upper)).Byte(uint8_t(lower)).Send();
}

int ReadWatchVolt(uint32_t* upper, uint32_t* lower) {
  *upper = V().upper;
  *lower = V().lower;
  return 0;
}

int ReadUserVolt(uint32_t* out) {
  Request q(0x10);
  if (const int r = q.Byte(0x00).Send()) return r;
  *out = q.ReplyLength() > 1 && (q.Reply()[1] & 0x03) == 0 ? 1 : 0;
  return 0;
}

int ClearTimer() { return Request('D').Byte(0x00).Byte(0x01).Send(); }

}  // namespace kzemu::qe7320
