// The module's request buffer and its exchanges, the device opens and the
// debugger information record.
#include "kzemu/request.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "kzcomm/short_commands.h"
#include "pqdi_frame.h"

namespace kzemu {

// Builds a command in the module's single message, exchanges it over the link and reads the reply
// from the same message. Starting a request empties the send side, and a reply has to be used
// before the next exchange overwrites it. Values of several bytes travel high byte first. When an
// exchange fails, the reply length becomes 0 and the bounded readers then answer 0.
kzcomm::TransMessage& ModuleMessage() {
  static const std::unique_ptr<kzcomm::TransMessage> m = std::make_unique<kzcomm::TransMessage>();
  return *m;
}

Request::Request(uint8_t code) : m_(ModuleMessage()) {
  m_.sendLength = 0;
  Byte(code);
}
Request& Request::Byte(uint8_t value) {
  kzcomm::TransMessage& m = m_;
  if (m.sendLength < kzcomm::kMessageBytes) m.sendBytes[m.sendLength++] = value;
  return *this;
}
Request& Request::Half(uint16_t value) { return Byte(uint8_t(value >> 8)).Byte(uint8_t(value)); }
Request& Request::Word(uint32_t value) { return Half(uint16_t(value >> 16)).Half(uint16_t(value)); }
Request& Request::Bytes(const uint8_t* data, uint32_t n) {
  kzcomm::TransMessage& m = m_;
  // The copy is limited to the room left, so bytes that do not fit are dropped without an error,
  // as in Byte.
  n = std::min<uint32_t>(n, uint32_t(kzcomm::kMessageBytes - m.sendLength));
  std::memcpy(m.sendBytes + m.sendLength, data, n);
  m.sendLength += int32_t(n);
  return *this;
}
Request& Request::Unset(uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) Byte(0);
  return *this;
}
int Request::Send() {
  kzcomm::TransMessage& m = m_;
  m.receiveLength = kzcomm::kMessageBytes;
  const int r = kzcomm::TransExchange(m);
  if (r != 0) m.receiveLength = 0;
  return kzframe::CheckReply(r, m.receiveBytes);
}
// Returns the bare link result and leaves the reply unchecked, for callers such as the parallel
// poll that look at the reply first.
int Request::Exchange() {
  kzcomm::TransMessage& m = ModuleMessage();
  m.receiveLength = kzcomm::kMessageBytes;
  const int r = kzcomm::TransExchange(m);
  if (r != 0) m.receiveLength = 0;
  return r;
}
// Keeps the two kinds of failure apart: a link failure is handed to the caller through link
// without a report here, and an error in the reply goes through the frame's check.
int Request::Send(int* link) {
  kzcomm::TransMessage& m = ModuleMessage();
  m.receiveLength = kzcomm::kMessageBytes;
  *link = kzcomm::TransExchange(m);
  if (*link != 0) {
    m.receiveLength = 0;
    return -1;
  }
  return kzframe::CheckReply(0, m.receiveBytes);
}
// The first half of an exchange; CollectReply is the second. Both use the module's message, so
// another request between them would overwrite it.
int Request::SendOnly() {
  kzcomm::TransMessage& m = ModuleMessage();
  m.receiveLength = kzcomm::kMessageBytes;
  return kzcomm::TransSend(m);
}
const uint8_t* Request::Reply() const { return m_.receiveBytes; }
int32_t Request::ReplyLength() const { return m_.receiveLength; }
uint8_t Request::ReplyByte(int32_t at) const { return at >= 0 && at < ReplyLength() ? Reply()[at] : 0; }
uint16_t Request::ReplyHalf(int32_t at) const {
  if (at < 0 || at + 2 > ReplyLength()) return 0;
  return static_cast<uint16_t>(Reply()[at] << 8 | Reply()[at + 1]);
}
uint32_t Request::ReplyWord(int32_t at) const {
  // All four bytes must lie in the reply: with a length of 6, offset 2 is read and offset 3 gives
  // 0.
  if (at < 0 || at + 4 > ReplyLength()) return 0;
  const uint8_t* p = Reply() + at;
  return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

int RawFrame(uint8_t* buffer, uint32_t* length, uint32_t capacity) {
  if (!buffer || !length || *length == 0) {
    if (length) *length = 0;
    return 0;
  }
  Request q(buffer[0]);
  q.Bytes(buffer + 1, *length - 1);
  // The link result is not passed on; a failed exchange shows as a length of 0.
  q.Exchange();
  const uint32_t n = uint32_t(std::max(q.ReplyLength(), 0)), copied = std::min(n, capacity);
  std::memcpy(buffer, q.Reply(), copied);
  *length = copied;
  return n > capacity ? kFrameCut : 0;
}

int CollectReply(int* link) {
  kzcomm::TransMessage& m = ModuleMessage();
  m.receiveLength = kzcomm::kMessageBytes;
  *link = kzcomm::TransReceive(m);
  if (*link != 0) {
    m.receiveLength = 0;
    return kzframe::ReportLinkError(*link);
  }
  return kzframe::CheckReply(0, m.receiveBytes);
}

int OpenLinkDevice(int kind, const char* name, uint32_t baud, uint32_t flag, uint32_t usbProductId) {
  int r = 0;
  switch (kind) {
    case kzcomm::kDeviceRS: r = kzcomm::TransOpenRS(name, baud, int32_t(flag)); break;
    case kzcomm::kDeviceLAN: r = kzcomm::TransOpenLAN(name); break;
    default: r = kzcomm::TransOpenUSB(name, usbProductId); break;
  }
  if (r == 0) return 0;
  const int reported = kzframe::ReportLinkError(r);
  kzcomm::TransCloseDevice();
  // A failed open must not look like a success, so -1 stands in when the report itself returns 0.
  return reported != 0 ? reported : -1;
}

// A positive result means the value was cut, not that the call failed. With a block of 4000, a
// value of 5000 stores and returns 4000, while 50 stores the minimum of 100 and returns 0.
int SetLinkLength(uint32_t value, bool send, uint32_t* stored) {
  uint32_t sendBlock = 0, receiveBlock = 0;
  kzcomm::ReadComNumber(&sendBlock, &receiveBlock);
  const uint32_t block = send ? sendBlock : receiveBlock;
  int r = 0;
  if (value > block) {
    value = block;
    r = int(block);
  }
  *stored = std::max<uint32_t>(value, 100);
  return r;
}

void FillDebuggerInformation(PqdiDebInfo* info, uint32_t debugType, uint32_t linkKind, const LinkDescriptor* first,
                             const LinkDescriptor* second, const uint32_t limits[4]) {
  info->debugType = debugType;
  info->linkKind = linkKind;
  info->record1 = const_cast<LinkDescriptor*>(first);
  info->record2 = const_cast<LinkDescriptor*>(second);
  for (int i = 0; i < 4; ++i) info->limit[i] = limits[i];
}

}  // namespace kzemu
