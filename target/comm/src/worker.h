// The link worker: a thread that owns the open link device and runs the
// framing. Callers hand it commands through a queue and wait on auto-reset
// events, one request at a time under the link lock; a waiting exchange
// that finds the worker idle runs on the caller's thread, under the same
// lock, without the two thread switches. With the policy's threadOnDemand
// the thread starts only when a command is posted; until then every
// command runs on the caller.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "kzcomm/device.h"
#include "kzcomm/framing.h"
#include "kzcomm/trans.h"
#include "kzsys/event.h"

namespace kzcomm {

class TransWorker {
 public:
  // sequence: the first request's sequence byte.
  TransWorker(const CommPolicy& policy, uint32_t linkTimeoutMs, uint8_t sequence = 0);
  ~TransWorker();
  TransWorker(const TransWorker&) = delete;
  TransWorker& operator=(const TransWorker&) = delete;

  // Starts the thread; false when it cannot be made.
  bool Start();
  // Ends the thread (after the queue's earlier commands).
  void Quit();

  int Open(const TransOpenParams& params);
  // thenQuit: the thread ends after the close (Quit then only joins it).
  int Close(bool thenQuit = false);
  // work (when given) runs once on the caller's thread while the exchange
  // is under way (TransExchangeOverlapped).
  int Exchange(TransMessage& message, const TransWork* work = nullptr);
  int ExchangeEx(TransMessage& message, int32_t mode);
  int SendOnly(TransMessage& message);
  int Poll();
  int Collect(TransMessage& message);
  int Cancel();
  int SetTimeOut(uint32_t ms);
  uint32_t GetTimeOut() const { return linkTimeoutMs_; }
  // The link time-out the next open applies.
  void SetStoredTimeOut(uint32_t ms) { linkTimeoutMs_ = ms; }
  // One byte outside any frame (lanset's build).
  int WriteRawByte(uint8_t byte);
  int ReadRawByte(uint8_t* byte);
  bool isOpen() const { return open_ != 0; }
  int Detach();
  int IsConnected();
  void SetWriteLength(int32_t length);
  int32_t GetWriteLength();

  // The caller-thread device calls (raw write, line controls): 11 without
  // an open device.
  template <class F>
  int Direct(F&& call) {
    std::lock_guard<std::mutex> g(deviceMutex_);
    return device_ && open_ ? call(*device_) : 11;
  }

  int32_t deviceKind() const { return deviceKind_; }
  bool named() const { return named_; }
  const char* name() const { return name_; }
  uint32_t linkId() const { return params_.linkId; }
  void setLinkId(uint32_t id) { params_.linkId = id; }
  uint8_t sequence() const { return link_.sequence; }

 private:
  enum class Kind { Open, Close, Exchange, ExchangeEx, SetTimeOut, RawWrite, RawRead, Quit };
  struct Command {
    Kind kind;
    uint64_t serial;
    int32_t mode = 0;  // Exchange: 1 waiting, 0 send-only; ExchangeEx: the data mode
    uint32_t ms = 0;
  };

  void Run();
  void Handle(const Command& c);
  // The device's open of the open under way, on the thread that runs it.
  int OpenDevice();
  // No thread runs (the loaders' worker before any command is posted):
  // the caller runs the command itself.
  bool Inline() const { return policy_.threadOnDemand && !thread_.joinable(); }
  bool StartThread();
  int Waiting(TransMessage& message, Kind kind, int32_t mode, const TransWork* work = nullptr);
  int Raw(Kind kind, uint8_t* byte);
  // The exchange on area: the request area, or the caller's own message.
  int RunExchange(Kind kind, int32_t mode, const std::function<void()>& sent, TransMessage& area);
  // No command queued or under way on the worker.
  bool Idle();
  uint64_t Post(Kind kind, int32_t mode = 0, uint32_t ms = 0);
  // Waits for the command's event; false at the deadline.
  bool Await(kzsys::AutoResetEvent& event, const std::atomic<uint64_t>& done, uint64_t serial);
  bool Lock();
  void Unlock() { lock_.unlock(); }
  int32_t WaitBoundMs() const;
  bool Usable();  // open, a device, connected (the link lock held)
  void EndPending();
  bool OwnsPending() const;

  CommPolicy policy_;
  std::atomic<uint32_t> linkTimeoutMs_;
  std::thread thread_;
  std::mutex queueMutex_;
  std::condition_variable queueCv_;
  std::deque<Command> queue_;
  std::atomic<uint64_t> nextSerial_{1};  // written under queueMutex_

  kzsys::AutoResetEvent started_, exchangeDone_, sent_, opened_, closed_, timeOutSet_, cancel_;
  std::atomic<uint64_t> doneSerial_{0}, sentSerial_{0};
  std::recursive_timed_mutex lock_;
  std::mutex deviceMutex_;  // the device pointer, against the lock-free calls

  std::atomic<int32_t> result_{0};
  std::atomic<bool> openFailed_{false};
  std::atomic<bool> quitting_{false};  // ends a send-only exchange that nobody cancels
  std::atomic<int32_t> open_{0};
  std::unique_ptr<CTransDev> device_;
  std::unique_ptr<CTransDev> opening_;  // the device of the open under way
  TransOpenParams params_;
  int32_t deviceKind_ = 0;
  bool named_ = false;
  char name_[65] = {};
  std::atomic<uint64_t> pendingSerial_{0};  // the send-only exchange under way
  std::atomic<bool> pendingDone_{false};    // its done signal consumed by Poll
  std::thread::id pendingOwner_;
  LinkLayer link_;
  TransMessage area_;
  uint8_t rawByte_ = 0;
};

}  // namespace kzcomm
