// The QE7310 session: its error table, chips, the MCU settings forms and
// capabilities, the open with its monitor checks, initialisation, close,
// the monitor information and the settings exports that send requests.
#include <cstring>

#include "backend.h"
#include "kzcomm/short_commands.h"
#include "kzcomm/trans.h"
#include "kzemu/evaluation_rom.h"
#include "pqdi_access_map.h"

namespace kzemu::qe7310 {

namespace {
constexpr uint32_t kUsbProductId = 0x2001;
// Monitor address that InitOpen sets to 1 and InitClose sets back to 0.
constexpr uint32_t kSessionWord = 0x2100FC02;

// One packed BCD byte to its value: 0x12 gives 1 * 10 + 2 = 12.
uint8_t Decimal(uint8_t bcd) { return static_cast<uint8_t>((bcd >> 4) * 10 + (bcd & 0xF)); }

// The settings flags as a request carries them: no cache bit without the
// capability.
uint8_t SentFlags() {
  // Masks a copy, so the wanted cache bits stay in the settings and take effect once the
  // capability is known. Flags 6 with only iCacheCap go out as 2.
  const Settings& s = S();
  uint8_t f = s.flags;
  if (!s.iCacheCap) f &= uint8_t(~0x02);
  if (!s.dCacheCap) f &= uint8_t(~0x04);
  return f;
}

int WriteSessionWord(uint16_t value) {
  // High byte first, sent as a single item of size code 1.
  const uint8_t data[2] = {uint8_t(value >> 8), uint8_t(value)};
  return MemWriteMon(kSessionWord, 1, 1, data, 1);
}

int ReadMonitorInformation() {
  Settings& s = S();
  // Asked once and then kept; Initialize clears monInfoValid to force a new read.
  if (s.monInfoValid) return 0;
  Request q(0x00);
  if (const int r = q.Send()) return r;
  s.major = Decimal(q.ReplyByte(1));
  s.minor = Decimal(q.ReplyByte(2));
  // Sign-extended, so a reply byte of 0xFF is kept as -1.
  s.monInfoFirst = int8_t(q.ReplyByte(3));
  s.monInfoValid = true;
  return 0;
}
}  // namespace

// In the emulator's row order: the first row with the entry's code is taken.
const kzemu::IceErrorRow Qe7310ErrorTable[] = {
    {0x00, 0},    {0x01, 5124}, {0x02, 1037}, {0x03, 1028}, {0x04, 1039}, {0x05, 1039}, {0x08, 6},
    {0x0D, 1025}, {0x0E, 1038}, {0x0F, 6},    {0x10, 6},    {0x11, 1028}, {0x12, 6},    {0x13, 6},
    {0x14, 6},    {0x16, 267},  {0x17, 6},    {0x18, 6},    {0x1A, 1046}, {0x1B, 6},    {0x19, 1036},
    {0x80, 6},    {0x40, 1047}, {0x41, 1284}, {-1, 6},
};

void DecodeQe7310ErrorReply(const uint8_t* reply) { kzemu::DecodeErrorEntries(reply, Qe7310ErrorTable, 6); }

// The one settings object, created at the first call and shared by the memory, run control and
// timer code.
Settings& S() {
  static Settings s;
  return s;
}

uint32_t Chip12() { return S().chipId & 0xFFF; }

int SetChip(uint32_t chipClass) {
  // Only bits 12 to 15 and the low four bits are looked at, so 0x0011 selects 98 just as 0x0001
  // does.
  if ((chipClass & 0xF000) == 0) {
    switch (chipClass & 0xF) {
      case 1: S().chipId = 98; return 0;
      case 2: S().chipId = 99; return 0;
      case 3: S().chipId = 100; return 0;
      default: break;
    }
  }
  // An unknown class leaves id 0, which matches none of the chip tests, so no old chip stays
  // selected.
  S().chipId = 0;
  return kzframe::HostSetError(err::kParameter);
}

int DeviceOpen(int kind, const char* name, uint32_t baud, uint32_t flag) {
  return kzemu::OpenLinkDevice(kind, name, baud, flag, kUsbProductId);
}

void FillDebInfo(PqdiDebInfo* info) {
  // Static because the descriptors are passed by pointer; the tables outlive this call. The baud
  // list ends with 0.
  static const uint32_t kBauds[] = {9600, 38400, 115200, 0};
  static const kzemu::LinkDescriptor kFirst{0, 1, nullptr};
  static const kzemu::LinkDescriptor kSecond{0, 3, kBauds};
  static const uint32_t kLimits[4] = {4, 4096, 4, 1000};
  kzemu::FillDebuggerInformation(info, 0, 2, &kFirst, &kSecond, kLimits);
}

int InitComNumber(uint32_t kind) {
  switch (kind) {
    case kzcomm::kDeviceRS:
    case kzcomm::kDeviceLAN: return kzcomm::SetComNumber(512, 512);
    case kzcomm::kDeviceUSB: return kzcomm::SetComNumber(16368, 16368);
    default: return kzcomm::SetComNumber(0, 0);
  }
}

// The lengths kept here decide how many items MemWrite and MemRead put into one request.
int SetSendLength(uint32_t value) { return kzemu::SetLinkLength(value, true, &S().sendLength); }
int SetReceiveLength(uint32_t value) { return kzemu::SetLinkLength(value, false, &S().receiveLength); }

// ------------------------------------------------------------ settings forms
int SendFormA() {
  const Settings& s = S();
  return Request(0x0A).Byte(SentFlags()).Half(s.rfcr[0]).Half(s.rfcr[1]).Send();
}

int SetFormA(uint8_t flags, uint16_t rfcr0, uint16_t rfcr1) {
  Settings& s = S();
  // Kept only after a good reply: a refused request leaves the caches and
  // the RFCR setting the emulator has.
  const Settings old = s;
  // The new values must be stored before the call, since SendFormA builds its request from the
  // settings.
  s.flags = flags;
  s.rfcr[0] = rfcr0;
  s.rfcr[1] = rfcr1;
  const int r = SendFormA();
  if (r != 0) s.flags = old.flags, s.rfcr[0] = old.rfcr[0], s.rfcr[1] = old.rfcr[1];
  return r;
}

// Bit 0x20 tells this form of request 0x0A from form A. Wait and resource come as arguments, so
// callers can store them only after a good reply.
int SendFormB(uint8_t wait, uint8_t resource) {
  return Request(0x0A).Byte(uint8_t(SentFlags() | 0x20)).Byte(wait).Byte(resource).Unset(2).Send();
}

int ReadCapabilities() {
  Request q(0x0B);
  if (const int r = q.Send()) return r;
  // For example 0x8A means both caches and kzex, but not traceB. A failed request returns earlier
  // and leaves the old capabilities in place.
  const uint8_t b = q.ReplyByte(1);
  Settings& s = S();
  s.iCacheCap = (b & 0x02) != 0;
  s.dCacheCap = (b & 0x08) != 0;
  s.traceB = (b & 0x40) != 0;
  s.kzex = (b & 0x80) != 0;
  s.traceA = true;
  return 0;
}

// ------------------------------------------------------------ session
int InitOpen() {
  uint32_t send = 0, receive = 0;
  kzcomm::TransGetBlockLengths(&send, &receive);
  kzcomm::SetComNumber(0, receive);
  // Goes first: the session word is set before any other request of the opening.
  if (const int r = WriteSessionWord(0x0001)) return r;
  Request id(0xFF);
  if (const int r = id.Send()) return r;
  // Compares the monitor's id byte with the chip chosen by SetChip, so the chip must be set before
  // opening.
  if (id.ReplyByte(1) != Chip12()) return kzframe::HostSetError(err::kWrongMonitor);
  int link = 0;
  Request probe('@');
  const int probed = probe.Send(&link);
  // Anything but a good reply with 2 in byte 1 gets the same short command as Abort, followed by
  // one more poll whose outcome is not used.
  if (probed != 0 || probe.ReplyByte(1) != 2) {
    kzcomm::IceSendShort(0x0141, 0, -1);
    Request('@').Send(&link);
  }
  // The result is ignored and any error cleared, because Initialize reads the status again and
  // does check it.
  ReadStatus(nullptr);
  kzframe::HostClearErrors();
  if (const int r = Initialize()) return r;
  // Must follow Initialize, which marks the monitor information as out of date.
  if (const int r = ReadMonitorInformation()) return r;
  const Settings& s = S();
  // On chip 99, version 0.3 is refused while 0.4 and 1.0 pass.
  if (s.major == 0 && Chip12() == 99 && s.minor < 4) return kzframe::HostSetError(err::kMonitorVersion);
  return 0;
}

int Initialize() {
  Settings& s = S();
  const uint32_t chip = Chip12();
  // Chip 99 is not asked for its capabilities; without this, SentFlags would strip both cache
  // bits.
  if (chip == 99) s.iCacheCap = s.dCacheCap = true;
  if (chip == 100) {
    ReadCapabilities();  // a failure of the first read is not looked at
    s.flags = 6;
    s.resource = 1;
    // Form B is sent on both sides of short command 0x0102, the second time with capabilities from
    // a read that had to succeed.
    if (const int r = SendFormB(s.wait, s.resource)) return r;
  }
  if (const int r = kzcomm::IceSendShort(0x0102, 0, -1)) return r;
  if (chip == 99) {
    s.flags = 6;
    // Set before SendFormA, which takes both halves from the settings.
    s.rfcr[0] = s.rfcr[1] = 0xC13C;
    if (const int r = SendFormA()) return r;
  } else if (chip == 100) {
    if (const int r = ReadCapabilities()) return r;
    s.flags = 6;
    s.resource = 1;
    if (const int r = SendFormB(s.wait, s.resource)) return r;
  }
  // Leaves R().running up to date before the reset mode and evaluation steps, whose MemRead and
  // MemWrite refuse a running program.
  if (const int r = ReadStatus(nullptr)) return r;
  s.monInfoValid = false;
  E().hits[0] = E().hits[1] = 0;
  R().resetCount = 0;
  if (const int r = kzemu::AfterResetMode(ResetAccess())) return r;
  return s.evaFlag ? kzemu::EvaluationRomStep(s.evaRecord, MemRead, MemWrite) : 0;
}

// Sends the kept settings again without changing them; chips other than 99 and 100 have no form to
// send.
int InitInfoMcu() {
  Settings& s = S();
  if (Chip12() == 99) return SendFormA();
  if (Chip12() == 100) {
    if (const int r = ReadCapabilities()) return r;
    return SendFormB(s.wait, s.resource);
  }
  return 0;
}

// If the closing command fails, the session word keeps its value.
int InitClose() {
  if (const int r = kzcomm::IceSendShort(0x0101, 0, -1)) return r;
  return WriteSessionWord(0x0000);
}

int ReadMonInf(PqdiMonitorInfo* record) {
  // Read before the record is cleared, so a failure leaves the caller's record untouched.
  if (const int r = ReadMonitorInformation()) return r;
  std::memset(record, 0, sizeof *record);
  record->monitorId = S().monInfoFirst;
  record->version[0] = S().major;
  record->version[1] = S().minor;
  return 0;
}

int ReadMonId(uint32_t* record) {
  Request q(0xFF);
  if (const int r = q.Send()) return r;
  auto* bytes = reinterpret_cast<uint8_t*>(record);
  // The first byte is widened with its sign to 16 bits and stored in host byte order, the second
  // goes in as it is; the record's fourth byte is not written.
  const int16_t first = int8_t(q.ReplyByte(1));
  std::memcpy(bytes, &first, sizeof first);
  bytes[2] = q.ReplyByte(2);
  return 0;
}

// ------------------------------------------------------------ settings exports
const kzemu::ResetAccess& ResetAccess() {
  // The table through which the shared reset code reaches this emulator; being static, it can be
  // returned by reference.
  static const kzemu::ResetAccess access{MemRead, MemWrite, RegWrite,
                                         [](uint32_t* flag) {
                                           *flag = S().verify;
                                           return 0;
                                         },
                                         SetVerify};
  return access;
}

int SetVerify(uint32_t flag) {
  const uint8_t f = flag ? 1 : 0;
  if (const int r = Request(0x04).Byte(f).Send()) return r;
  // Reached only after a good reply, so the kept flag matches what the emulator accepted.
  S().verify = f;
  return 0;
}

int SetTrigMode(uint32_t flag) {
  if (const int r = Request(0x69).Byte(flag ? 1 : 0).Send()) return r;
  S().trigMode = flag;
  return 0;
}

int SetWatchDog(bool on) {
  // No request is sent here: the flag goes out as the no-watchdog byte of the next go or step, so
  // changing it during a run is refused.
  if (R().running || kzframe::IsExecStarted()) return kzframe::HostSetError(err::kRunning);
  S().watchdog = on;
  return 0;
}

int SetAutoWait(uint32_t n) {
  if (Chip12() != 100) return 0;
  // Out of range returns -1 without recording an error. The timer correction relies on 1 to 4 for
  // its cost table and its shift.
  if (n < 1 || n > 4) return -1;
  if (const int r = SendFormB(uint8_t(n), S().resource)) return r;
  S().wait = uint8_t(n);
  return 0;
}

int SetResource(uint32_t n) {
  if (Chip12() != 100) return 0;
  // Only bit 1 changes: from resource 1, n = 2 gives 3 and n = 1 gives 1 again.
  const uint8_t resource = n == 1 ? uint8_t(S().resource & ~0x02) : uint8_t(S().resource | 0x02);
  if (const int r = SendFormB(S().wait, resource)) return r;
  S().resource = resource;
  return 0;
}

int SetCache(uint8_t bit, uint32_t on) {
  if (Chip12() != 99 && Chip12() != 100) return 0;
  const Settings& s = S();
  // The bit argument is a mask: with flags 6, switching 0x02 off leaves 4. SetFormA puts the old
  // flags back if the request fails.
  return SetFormA(on ? uint8_t(s.flags | bit) : uint8_t(s.flags & ~bit), s.rfcr[0], s.rfcr[1]);
}

int ReadUserVolt(uint32_t* out) {
  Request q(0x68);
  if (const int r = q.Send()) return r;
  *out = q.ReplyByte(1) & 1;
  return 0;
}

}  // namespace kzemu::qe7310
