// Short commands, the link-mode negotiation and the block-size store.
#include "kzcomm/short_commands.h"

#include <atomic>
#include <cstring>
#include <memory>

#include "kzcomm/trans.h"
#include "pqdi_frame.h"

namespace kzcomm {

namespace {

// The reply bytes the link-mode query reads (bytes 1 to 4), and more.
constexpr size_t kShortReplyHead = 16;

LinkModeState& M() {
  static LinkModeState state{-1, -1, 1, 2, 2, 0, 0, false, false};
  return state;
}

struct BlockSizes {
  uint32_t send = 1000, receive = 64;
};
BlockSizes& B() {
  static BlockSizes sizes;
  return sizes;
}

// The message of a short request of sendLength bytes: the module's one,
// made once (making and clearing 128 KB for each request of a few bytes
// cost more than its exchange), or a message of its own for a request made
// while another thread's holds it. Its send bytes and the head of its
// receive bytes are cleared, as in a new message: a byte a request leaves
// unset is 0, and so is a reply byte read past a short reply.
class ShortMessage {
 public:
  explicit ShortMessage(int32_t sendLength) {
    if (Busy().exchange(true)) {
      own_.reset(new TransMessage);
      m_ = own_.get();
    } else {
      m_ = Shared().get();
    }
    m_->sendLength = sendLength;
    std::memset(m_->sendBytes, 0, static_cast<size_t>(sendLength));
    std::memset(m_->receiveBytes, 0, kShortReplyHead);
  }
  ~ShortMessage() {
    if (!own_) Busy().store(false);
  }
  ShortMessage(const ShortMessage&) = delete;
  ShortMessage& operator=(const ShortMessage&) = delete;
  TransMessage* operator->() { return m_; }
  TransMessage& operator*() { return *m_; }

 private:
  // Not thread-local: a module with thread-local destructors stays loaded
  // after it is closed, and its state with it.
  static const std::unique_ptr<TransMessage>& Shared() {
    static const std::unique_ptr<TransMessage> m(new TransMessage);
    return m;
  }
  static std::atomic<bool>& Busy() {
    static std::atomic<bool> busy{false};
    return busy;
  }
  std::unique_ptr<TransMessage> own_;
  TransMessage* m_ = nullptr;
};

// Sends the request bytes and checks the reply; the reply stays in m.
int Transact(TransMessage& m) {
  m.receiveLength = kMessageBytes;
  return kzframe::CheckReply(TransExchange(m), m.receiveBytes);
}

int Query(bool session) {
  LinkModeState& s = M();
  bool& queried = session ? s.sessionQueried : s.queried;
  if (queried) return 0;
  // No query registered: the capabilities stay as they are.
  if (s.queryCode == -1) {
    queried = true;
    return 0;
  }
  ShortMessage m((s.queryCode >> 8) & 0xFF);
  m->sendBytes[0] = static_cast<uint8_t>(s.queryCode);
  m->sendBytes[1] = 0x00;
  if (const int r = Transact(*m)) return r;
  const uint8_t b = m->receiveBytes[1];
  s.modeNibble = b >> 4;
  // A reply that names no capability byte leaves the capabilities as they are.
  const int at = (b & 0x10) ? 2 : (b & 0x20) ? 3 : (b & 0x40) ? 4 : 0;
  if (at != 0) {
    const uint8_t c = m->receiveBytes[at];
    s.protocolCapability = (c >> 6) & 3;
    s.formatCapability = c & 3;
  }
  queried = true;
  return 0;
}

int SendSet() {
  LinkModeState& s = M();
  if (s.setCode == -1) return 0;
  ShortMessage m((s.setCode >> 8) & 0xFF);
  m->sendBytes[0] = static_cast<uint8_t>(s.setCode);
  m->sendBytes[1] = 0x00;
  m->sendBytes[2] = static_cast<uint8_t>((s.monitorProtocol > 0 ? 0x80 : 0x40) | (s.monitorCommFormat != 0 ? 0x02 : 0x01));
  m->sendBytes[3] = static_cast<uint8_t>(s.modeNibble);
  return Transact(*m);
}

int SetMode(bool protocol, int32_t value, bool session) {
  LinkModeState& s = M();
  if (const int r = Query(session)) return r;
  int32_t& asked = protocol ? s.monitorProtocol : s.monitorCommFormat;
  if (value == asked || s.setCode == -1) return 0;
  const int32_t capability = protocol ? s.protocolCapability : s.formatCapability;
  if (value == 1 && !(capability & 2)) return 0;
  const int32_t before = asked;
  asked = value;
  if (const int r = SendSet()) {
    // The link stays in its old mode: so does what was asked for.
    asked = before;
    return r;
  }
  if (protocol)
    TransSetLinkProtocol(value);
  else
    TransSetLinkFormat(value);
  return 0;
}

}  // namespace

int IceSendShort(uint32_t code, int32_t argument1, int32_t argument2) {
  ShortMessage m(static_cast<int32_t>((code >> 8) & 0xFF));
  m->sendBytes[0] = static_cast<uint8_t>(code);
  m->sendBytes[1] = static_cast<uint8_t>(argument1);
  if (argument2 != -1) m->sendBytes[2] = static_cast<uint8_t>(argument2);
  return Transact(*m);
}

int IceSendCode(uint32_t code, int32_t argument) {
  ShortMessage m(static_cast<int32_t>((code >> 8) & 0xFF));
  m->sendBytes[0] = static_cast<uint8_t>(code);
  if (argument != -1) m->sendBytes[1] = static_cast<uint8_t>(argument);
  return Transact(*m);
}

void RegisterLinkModeCodes(int32_t setCode, int32_t queryCode) {
  M().setCode = setCode;
  M().queryCode = queryCode;
  M().queried = false;
}

int SetMonitorProtocol(int32_t value) { return SetMode(true, value, false); }
int SetMonitorCommFormat(int32_t value) { return SetMode(false, value, false); }
int SetSessionCommFormat(int32_t value) { return SetMode(false, value, true); }
int32_t GetMonitorProtocol() { return M().monitorProtocol; }
int32_t GetMonitorCommFormat() { return M().monitorCommFormat; }
int ChangeMonitorProtocol(int32_t value) {
  M().monitorProtocol = value;
  return 0;
}
LinkModeState GetLinkModeState() { return M(); }
int32_t ModeNibbleBit(int bit) { return (M().modeNibble >> bit) & 1; }
void ResetLinkMode() { M() = LinkModeState{-1, -1, 1, 2, 2, 0, 0, false, false}; }

int SetComNumber(uint32_t send, uint32_t receive) {
  if (send) B().send = send;
  if (receive) B().receive = receive;
  return 0;
}

int ReadComNumber(uint32_t* send, uint32_t* receive) {
  if (send) *send = B().send;
  if (receive) *receive = B().receive;
  return 0;
}

}  // namespace kzcomm
