// One request/reply transaction of an emulator or monitor back-end: the
// bytes put in order (multi-byte fields big-endian) into the module's one
// TransMessage, exchanged over the communication library and checked with
// the frame's reply check. Also the device opens every link back-end shares.
#pragma once

#include <cstdint>

#include "kzcomm/trans.h"
#include "pqdi.h"

namespace kzemu {

class Request {
 public:
  explicit Request(uint8_t code);
  Request& Byte(uint8_t value);
  Request& Half(uint16_t value);
  Request& Word(uint32_t value);
  Request& Bytes(const uint8_t* data, uint32_t n);
  // Bytes the back-end does not set (zeros), to make up a fixed length.
  Request& Unset(uint32_t n);
  int Send();
  // The exchange with its link result in link (0 when it worked), the reply
  // checked only when the link worked.
  int Send(int* link);
  // The exchange alone: the link result, the reply not checked.
  int Exchange();
  // Only the write (TransSend): the reply is collected later by Collect.
  int SendOnly();
  // The reply after the exchange (byte 0 the status) and its length.
  const uint8_t* Reply() const;
  int32_t ReplyLength() const;
  uint8_t ReplyByte(int32_t at) const;    // 0 past the reply's end
  uint16_t ReplyHalf(int32_t at) const;   // 0 past the reply's end
  uint32_t ReplyWord(int32_t at) const;   // 0 past the reply's end

 private:
  kzcomm::TransMessage& m_;  // the module's message, found once a request
};

// PqdiCommFrame: the bytes of buffer (length) sent as one request, the
// reply (status byte first) copied back up to capacity and the number of
// bytes copied put in length; 0 whatever the link gave, or kFrameCut when
// the reply was longer than the capacity (its rest is dropped).
constexpr int kFrameCut = PQDI_FRAME_CUT;
int RawFrame(uint8_t* buffer, uint32_t* length, uint32_t capacity);

// The reply of the outstanding TransSend, checked; its link result in link.
int CollectReply(int* link);
// The module's message (for a back-end's own use of the library).
kzcomm::TransMessage& ModuleMessage();

// Opens the link device of the kind (kzcomm::kDeviceRS, LAN or USB): a link
// error is reported, the device closed again and -1 returned.
int OpenLinkDevice(int kind, const char* name, uint32_t baud, uint32_t flag, uint32_t usbProductId);

// PqdiEnvSetSendLength and PqdiEnvSetReceiveLength: the value cut to the
// block size (the block size is then the result) and raised to at least
// 100, into stored.
int SetLinkLength(uint32_t value, bool send, uint32_t* stored);

// The debugger information record: kind, link count, the two link
// descriptors {0, n[, baud list]} and the four limits.
struct LinkDescriptor {
  uint32_t first, second;
  const uint32_t* list;
};
void FillDebuggerInformation(PqdiDebInfo* info, uint32_t debugType, uint32_t linkKind, const LinkDescriptor* first,
                             const LinkDescriptor* second, const uint32_t limits[4]);

}  // namespace kzemu
