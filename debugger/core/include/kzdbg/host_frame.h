// kzdbg/host_frame.h: the IDE's main window as the debugger core sees it:
// the messages it posts or sends there (0x500 notices with a code and a
// value, 0x501 the end of a run, 0x502 the run state). The IDE installs
// its main window; without one nothing is sent (PostMainFrameNotify
// answers 0). QueuedHostFrame is the headless main window of the tests and
// aids: it keeps the posted messages in order for a thread that waits for
// them, and answers sent ones at once.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

enum : uint32_t { kMsgNotice = 0x500, kMsgRunEnded = 0x501, kMsgRunState = 0x502 };

struct HostMessage {
  uint32_t message = 0;
  uint32_t wParam = 0;
  intptr_t lParam = 0;
  bool operator==(const HostMessage&) const = default;
};

class HostFrame {
 public:
  virtual ~HostFrame() = default;
  // PostMessage: from any thread, handled later on the user-interface
  // thread. SendMessage: handled before it returns (the caller's thread).
  virtual void post(const HostMessage& m) = 0;
  virtual intptr_t send(const HostMessage& m) = 0;
};

// The main window in force (null: none, the default).
HostFrame* CoreFrame();
void SetCoreFrame(HostFrame* frame);

// 0x500 with the code and the value, posted (post non-zero) or sent; 0
// without a main window. Posting answers 1.
intptr_t PostMainFrameNotify(uint32_t code, intptr_t value, int post);
// Sees every sent notice first (the IDE passes the command window's texts
// and the interrupt on to its host); null for none.
void SetNoticeObserver(void (*observer)(uint32_t code, intptr_t value));

// The text of a message as the aids print it: "0x500 N", "0x501 W L",
// "0x502".
std::string HostMessageText(const HostMessage& m);

class QueuedHostFrame : public HostFrame {
 public:
  void post(const HostMessage& m) override;
  intptr_t send(const HostMessage& m) override;
  // The next posted message, waiting at most timeoutMs; false on time-out.
  bool wait(HostMessage* out, uint32_t timeoutMs);
  // Posted messages not yet taken, and the messages seen (posted and
  // sent) in order: at least the latest kSeenKept / 2.
  std::vector<HostMessage> pending();
  std::vector<HostMessage> seen();

 static constexpr size_t kSeenKept = 65536;

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<HostMessage> queue_;
  std::vector<HostMessage> seen_;
};
