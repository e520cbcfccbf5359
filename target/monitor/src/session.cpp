// The monitor's session: the error and stop-cause tables, the link, the
// open and the initialise command, and the run control whose go and step
// are only written (the monitor answers them when the program stops) and
// whose stop reply the status read collects.
#include <cstring>

#include "kzcomm/short_commands.h"
#include "kzcomm/trans.h"
#include "monitor.h"
#include "pqdi_frame.h"

namespace kzmon {

namespace {
constexpr uint32_t kUsbProductId = 0x200C;
}  // namespace

const kzemu::IceErrorRow MonitorErrorTable[] = {
    {0x00, 0},    {0x01, 5124}, {0x02, 1037}, {0x03, 1028}, {0x04, 1039}, {0x05, 1039}, {0x08, 6},
    {0x0D, 1025}, {0x0E, 1038}, {0x0F, 6},    {0x10, 6},    {0x11, 1028}, {0x12, 6},    {0x13, 6},
    {0x14, 6},    {0x16, 267},  {0x17, 6},    {0x18, 6},    {0x19, 1036}, {0x1A, 1046}, {0x1B, 6},
    {0x40, 1047}, {0x41, 1284}, {0x80, 6},    {-1, 6},
};

void DecodeMonitorErrorReply(const uint8_t* reply) { kzemu::DecodeErrorEntries(reply, MonitorErrorTable, 6); }

const StopCauseRow MonitorStopCauseTable[] = {
    {0x01, 1}, {0x02, 19}, {0x04, 5}, {0x08, 11}, {0x10, 255}, {0x20, 255}, {0x40, 255}, {0x80, 255}, {0x00, 255},
};

uint32_t StopReason(uint8_t cause) {
  for (const StopCauseRow* row = MonitorStopCauseTable; row->mask != 0; ++row)
    if (row->mask & cause) return row->reason;
  return 255;
}

State& S() {
  static State s;
  return s;
}

uint32_t ChipId() {
  const uint32_t code = kzframe::GetChipCode();
  if (code == kzframe::kNoChipClass) return 0;
  return (code & 0xF000) ? 0x1060 : 0x60;
}

int RunningCheck() {
  if (kzframe::IsExecStarted() || S().goPending) return kzframe::HostSetError(err::kRunning);
  return 0;
}

// ------------------------------------------------------------ link and session
int DeviceOpen(int kind, const char* name, uint32_t baud, uint32_t flag) {
  S().lostLink = 0;
  return kzemu::OpenLinkDevice(kind, name, baud, flag, kUsbProductId);
}

int Send(Request& q) {
  State& s = S();
  if (s.lostLink) return kzframe::ReportLinkError(s.lostLink);
  int link = 0;
  const int r = q.Send(&link);
  if (link == 0) return r;
  s.lostLink = link;
  return kzframe::ReportLinkError(link);
}

void FillDebInfo(PqdiDebInfo* info) {
  // Three baud rates, the count being the descriptor's second word; the
  // list also ends with 0 for readers that look for its end.
  static const uint32_t kBauds[] = {9600, 38400, 115200, 0};
  static const kzemu::LinkDescriptor kFirst{0, 0, nullptr};
  static const kzemu::LinkDescriptor kSecond{0, 3, kBauds};
  static const uint32_t kLimits[4] = {0, 16, 0, 1000};
  kzemu::FillDebuggerInformation(info, 2, 1, &kFirst, &kSecond, kLimits);
}

int InitComNumber() { return kzcomm::SetComNumber(250, 250); }

namespace {

// Command 0x02: the monitor's identification, then the status cache.
int InitialiseCommand() {
  Request q(0x02);
  if (const int r = Send(q)) return r;
  State& s = S();
  s.identA = q.ReplyByte(1);
  s.identB = q.ReplyByte(2);
  s.identFlag = q.ReplyByte(3);
  s.identCount = 0;
  if (s.identFlag & 0x10) {
    s.identCount = q.ReplyByte(4);
    for (uint32_t i = 0; i < s.identCount; ++i) s.identBytes[i] = q.ReplyByte(int32_t(5 + i));
  }
  return ReadStatus(nullptr);
}
}  // namespace

int SetSendLength(uint32_t value) { return kzemu::SetLinkLength(value, true, &S().sendLength); }
int SetReceiveLength(uint32_t value) { return kzemu::SetLinkLength(value, false, &S().receiveLength); }

int InitOpen() {
  uint32_t send = 0, receive = 0;
  kzcomm::TransGetBlockLengths(&send, &receive);
  kzcomm::SetComNumber(512, receive);
  // A board that does not answer the refresh gives the open up with its
  // error (its other failures are left to the initialise command).
  if (ReadStatus(nullptr) != 0 && S().lostLink) return -1;
  kzframe::HostClearErrors();
  return InitialiseCommand();
}

int Initialize() { return InitialiseCommand(); }

// ------------------------------------------------------------ run control
namespace {
int Start(uint8_t code, uint32_t length) {
  if (const int lost = S().lostLink) return kzframe::ReportLinkError(lost);
  const int r = Request(code).Unset(length - 1).SendOnly();
  if (r != 0) return kzframe::ReportLinkError(r);
  ++S().goCount;
  S().goPending = true;
  return 0;
}

// The '@' reply into the cache.
int ReadStopStatus() {
  Request q('@');
  if (const int r = Send(q)) return r;
  State& s = S();
  const uint8_t cause = q.ReplyByte(1);
  s.status[0] = 2;
  s.status[10] = uint32_t(int16_t(int8_t(cause))) & 0xFFFF;
  s.status[9] = StopReason(cause);
  s.goPending = false;
  reinterpret_cast<uint8_t*>(s.status)[76] = q.ReplyByte(2);
  s.status[20] = q.ReplyWord(3);
  const uint32_t stop = q.ReplyWord(7) & kzframe::GetMaxAddress();
  s.status[3] = stop;
  s.status[4] = s.status[5] = 0;
  s.status[6] = s.status[3];
  s.status[7] = s.status[4];
  s.status[8] = s.status[5];
  return 0;
}
}  // namespace

int Go() { return Start(0x42, 3); }
int Step() { return Start(0x43, 11); }

int ReadStatus(uint32_t* record) {
  State& s = S();
  if (record && s.stamp == s.goCount && !s.goPending) {
    std::memcpy(record, s.status, sizeof s.status);
    return 0;
  }
  // The board no longer answers: the read fails with the communication
  // error at once (nothing is sent), and no run is outstanding any more.
  if (s.lostLink) {
    kzframe::ReportLinkError(s.lostLink);
    s.goPending = false;
    s.stamp = s.goCount - 1;
    return -1;
  }
  int r = 0;
  bool running = false;
  if (s.goPending) {
    const int polled = kzcomm::TransPoll();
    if (polled == 0) {
      running = true;
    } else if (polled != 1) {
      kzcomm::TransCancel();
      s.lostLink = polled;
      r = kzframe::ReportLinkError(polled);
    } else {
      int link = 0;
      s.goPending = false;
      r = kzemu::CollectReply(&link);
      if (link != 0) s.lostLink = link;
    }
  }
  // With nothing outstanding the board is asked at once: before the first go
  // the status is a stopped one, not a running one.
  if (running)
    s.status[0] = 10;
  else if (r == 0)
    r = ReadStopStatus();
  if (r != 0) {
    s.stamp = s.goCount - 1;
    s.goPending = false;
    return -1;
  }
  s.status[15] = 1;
  s.stamp = s.goCount;
  if (record) std::memcpy(record, s.status, sizeof s.status);
  return 0;
}

int ExecInit() {
  State& s = S();
  if (!s.goPending) return 0;
  s.goPending = false;
  // On a serial link the cancel is a break pulse, which stops the monitor's
  // program; the status after it comes from the board.
  kzcomm::TransCancel();
  return ReadStatus(nullptr);
}

}  // namespace kzmon
