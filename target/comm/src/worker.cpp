// The link worker: the thread, its command queue, and the caller's side of
// each command (link lock, request area, waits with deadlines).
#include "worker.h"

#include <cstring>
#include <system_error>

namespace kzcomm {

int32_t TransGetLinkFormat();
int32_t TransGetLinkProtocol();

namespace {
constexpr int32_t kResyncMs = 1000;  // five carriage returns 100 ms apart, and slack
constexpr int32_t kSlackMs = 5000;
}  // namespace

TransWorker::TransWorker(const CommPolicy& policy, uint32_t linkTimeoutMs, uint8_t sequence)
    : policy_(policy), linkTimeoutMs_(linkTimeoutMs) {
  if (!policy_.clock) policy_.clock = &kzsys::system_clock();
  link_.attempts = policy_.attempts < 1 ? 1 : policy_.attempts;
  link_.bodyTimeoutMs = policy_.bodyTimeoutMs;
  link_.frameWrites = policy_.frameWrites < 1 ? 1 : policy_.frameWrites;
  link_.sequence = sequence;
}

TransWorker::~TransWorker() { Quit(); }

// The thread's first command (the open) is posted without waiting for it
// to report: the open's own wait covers its start, one thread switch less.
// A thread made on demand starts with its first posted command.
bool TransWorker::Start() { return policy_.threadOnDemand || StartThread(); }

bool TransWorker::StartThread() {
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void TransWorker::Quit() {
  if (!thread_.joinable()) return;
  // A send-only exchange keeps receiving until it is cancelled.
  quitting_ = true;
  cancel_.set();
  Post(Kind::Quit);
  thread_.join();
}

int32_t TransWorker::WaitBoundMs() const {
  const int64_t per = static_cast<int64_t>(linkTimeoutMs_.load()) + policy_.bodyTimeoutMs + kResyncMs;
  const int64_t bound = per * link_.attempts + kSlackMs;
  return bound > INT32_MAX ? INT32_MAX : static_cast<int32_t>(bound);
}

// A free lock is taken without reading the clock for the bound.
bool TransWorker::Lock() {
  return lock_.try_lock() || lock_.try_lock_for(std::chrono::milliseconds(WaitBoundMs()));
}

uint64_t TransWorker::Post(Kind kind, int32_t mode, uint32_t ms) {
  // A thread that cannot be made leaves the command queued: its wait ends
  // at the deadline.
  if (Inline()) StartThread();
  std::lock_guard<std::mutex> g(queueMutex_);
  const uint64_t serial = nextSerial_++;
  queue_.push_back(Command{kind, serial, mode, ms});
  queueCv_.notify_one();
  return serial;
}

bool TransWorker::Await(kzsys::AutoResetEvent& event, const std::atomic<uint64_t>& done, uint64_t serial) {
  const uint64_t deadline = policy_.clock->now_ms() + static_cast<uint64_t>(WaitBoundMs());
  while (done.load() < serial) {
    const uint64_t now = policy_.clock->now_ms();
    if (now >= deadline) return false;
    event.wait(static_cast<int32_t>(deadline - now));
  }
  return true;
}

void TransWorker::Run() {
  started_.set();
  for (;;) {
    Command c;
    {
      std::unique_lock<std::mutex> g(queueMutex_);
      queueCv_.wait(g, [this] { return !queue_.empty(); });
      c = queue_.front();
      queue_.pop_front();
    }
    if (c.kind == Kind::Quit) return;
    Handle(c);
  }
}

void TransWorker::Handle(const Command& c) {
  switch (c.kind) {
    case Kind::Open: {
      const int r = OpenDevice();
      result_ = r;
      openFailed_ = r != 0;
      doneSerial_ = c.serial;
      opened_.set();
      break;
    }
    case Kind::Close:
      result_ = device_ ? device_->Close() : 32;
      doneSerial_ = c.serial;
      closed_.set();
      break;
    case Kind::SetTimeOut:
      result_ = device_ ? device_->SetTimeOut(c.ms) : 32;
      doneSerial_ = c.serial;
      timeOutSet_.set();
      break;
    case Kind::Exchange:
    case Kind::ExchangeEx: {
      const auto sent = [this, &c] {
        sentSerial_ = c.serial;
        sent_.set();
      };
      result_ = RunExchange(c.kind, c.mode, sent, area_);
      if (sentSerial_ < c.serial) {
        sentSerial_ = c.serial;
        sent_.set();
      }
      doneSerial_ = c.serial;
      exchangeDone_.set();
      break;
    }
    case Kind::RawWrite:
    case Kind::RawRead:
      result_ = !device_ || !device_->IsConnected() ? 32
                : c.kind == Kind::RawWrite       ? device_->Write(&rawByte_, 1)
                                                 : device_->Read(&rawByte_, kReadStream);
      doneSerial_ = c.serial;
      sent_.set();
      exchangeDone_.set();
      break;
    case Kind::Quit:
      break;
  }
}

int TransWorker::OpenDevice() {
  const int r = opening_->Open(params_);
  if (r != 0) {
    opening_->Close();
    return r;
  }
  deviceKind_ = params_.kind;
  link_.linkId = static_cast<uint8_t>(params_.linkId);
  link_.binary = params_.coding != 0;
  // boardprog's build resynchronises here, before any time-out is applied;
  // its result is not looked at.
  if (policy_.resyncOnWorker) opening_->Resync();
  return 0;
}

// One exchange on the request area, on the thread that owns the device
// at the time: the worker, or a caller that found the worker idle.
int TransWorker::RunExchange(Kind kind, int32_t mode, const std::function<void()>& sent, TransMessage& area) {
  // The builds' frames by the link format (see CommPolicy::formats).
  int32_t format = TransGetLinkFormat(), protocol = TransGetLinkProtocol();
  if (policy_.formats == 1) format = format != 0 ? 1 : 0;
  if (policy_.formats >= 2) format = 0;
  if (policy_.formats == 2) protocol = 0;
  // A waiting exchange that tells nobody of its sending needs no hooks.
  static const LinkLayer::Hooks kNone;
  if (kind == Kind::Exchange && mode == 1 && !sent) return link_.Exchange(*device_, area, true, format, protocol, kNone);
  LinkLayer::Hooks hooks;
  const bool waiting = kind == Kind::ExchangeEx || mode == 1;
  hooks.cancel = waiting ? nullptr : &cancel_;
  hooks.stop = &quitting_;
  hooks.sent = sent;
  if (kind == Kind::ExchangeEx) {
    hooks.afterWrite = [this, mode](CTransDev& device) {
      if (mode == 0) {
        // The target's go-ahead (one byte) lets the block go out.
        uint8_t go = 0;
        int32_t one = 1;
        if (const int r = device.ReadBlock(&go, one)) return r;
        return device.Write(area_.blockAddress, area_.blockLength);
      }
      if (mode == 1) {
        int32_t length = area_.blockLength;
        const int r = device.ReadBlock(area_.blockAddress, length);
        if (r == 0) area_.blockLength = length;
        return r;
      }
      return 0;
    };
  }
  return link_.Exchange(*device_, area, waiting, format, protocol, hooks);
}

// Every command posted is done (the worker pops a command before it runs
// it and counts it done after): nothing queued, nothing under way. Read
// without the queue's mutex, as an exchange asks it for every request.
bool TransWorker::Idle() { return doneSerial_.load() + 1 == nextSerial_.load(); }

// The raw-byte requests wait without the exchanges' bound: a read waits
// for the device's own time-out.
int TransWorker::Raw(Kind kind, uint8_t* byte) {
  lock_.lock();
  if (!open_ || !device_) {
    Unlock();
    return 32;
  }
  rawByte_ = *byte;
  const uint64_t serial = Post(kind);
  while (doneSerial_.load() < serial) exchangeDone_.wait(-1);
  *byte = rawByte_;
  const int r = result_;
  Unlock();
  return r;
}

int TransWorker::WriteRawByte(uint8_t byte) { return Raw(Kind::RawWrite, &byte); }
int TransWorker::ReadRawByte(uint8_t* byte) { return Raw(Kind::RawRead, byte); }

// Called under the link lock, which every change of the device pointer
// holds too: the pointer needs no device mutex here.
bool TransWorker::Usable() { return open_ && device_ && device_->IsConnected(); }

int TransWorker::Open(const TransOpenParams& params) {
  if (!Lock()) return 17;
  if (open_) {
    Unlock();
    return 21;
  }
  // An earlier open that ran past its deadline still owns the worker.
  if (opening_) {
    Unlock();
    return 17;
  }
  const char* name = params.name ? params.name : "";
  std::strncpy(name_, name, 64);
  name_[64] = 0;
  named_ = true;
  opening_ = MakeDevice(params.kind);
  if (!opening_ || !(policy_.deviceKinds >> params.kind & 1)) {
    opening_.reset();
    Unlock();
    return 10;
  }
  opening_->Tune(policy_);
  params_ = params;
  params_.name = name_;
  if (Inline()) {
    result_ = OpenDevice();
    openFailed_ = result_ != 0;
  } else if (!Await(opened_, doneSerial_, Post(Kind::Open))) {
    Unlock();
    return 17;
  }
  int r = result_;
  if (openFailed_) {
    opening_.reset();
  } else {
    // Back on the caller, with the worker idle: the stored link time-out
    // (its result is the open's) and, except in boardprog's build, the
    // resynchronisation, whose result is not looked at.
    r = opening_->SetTimeOut(linkTimeoutMs_);
    if (!policy_.resyncOnWorker) opening_->Resync();
    std::lock_guard<std::mutex> g(deviceMutex_);
    device_ = std::move(opening_);
    open_ = 1;
  }
  Unlock();
  return r;
}

int TransWorker::Close(bool thenQuit) {
  if (!Lock()) return 17;
  if (!open_ || !device_) {
    Unlock();
    return 32;
  }
  // Closing ends this thread's asynchronous exchange as a cancel would.
  if (OwnsPending()) {
    cancel_.set();
    EndPending();
  }
  if (Inline()) {
    result_ = device_->Close();
  } else {
    const uint64_t serial = Post(Kind::Close);
    // The thread ends right after the close: the end's wait then finds it
    // ended, without waking it a second time.
    if (thenQuit) Post(Kind::Quit);
    if (!Await(closed_, doneSerial_, serial)) {
      Unlock();
      return 17;
    }
  }
  const int r = result_;
  if (r == 0) {
    std::lock_guard<std::mutex> g(deviceMutex_);
    open_ = 0;
    device_.reset();
  }
  Unlock();
  return r;
}

namespace {
void TakeRequest(TransMessage& area, const TransMessage& message) {
  area.sendLength = message.sendLength;
  if (message.sendLength > 0 && message.sendLength <= kMessageBytes)
    std::memcpy(area.sendBytes, message.sendBytes, static_cast<size_t>(message.sendLength));
  area.receiveLength = message.receiveLength < 0 ? 0
                       : message.receiveLength > kMessageBytes ? kMessageBytes
                                                               : message.receiveLength;
  area.blockLength = message.blockLength;
  area.blockAddress = message.blockAddress;
}
void GiveReply(TransMessage& message, const TransMessage& area, int result) {
  if (result != 0) {
    message.receiveLength = 0;
    return;
  }
  std::memcpy(message.receiveBytes, area.receiveBytes, static_cast<size_t>(area.receiveLength));
  message.receiveLength = area.receiveLength;
  message.blockLength = area.blockLength;
}
}  // namespace

// One waiting exchange under the link lock; the reply (or nothing after a
// failure) goes back into the message.
int TransWorker::Waiting(TransMessage& message, Kind kind, int32_t mode, const TransWork* work) {
  if (!Lock()) {
    message.receiveLength = 0;
    return 17;
  }
  if (!Usable()) {
    Unlock();
    message.receiveLength = 0;
    return 32;
  }
  if (!work && kind == Kind::Exchange && Idle()) {
    // Nothing runs on the worker, the link lock keeps it so, and no work
    // of the caller's runs beside the exchange: the caller runs it itself
    // on its own message, the reply landing in place (no copy of the
    // request in or of the reply out, no wake-up of the worker).
    message.receiveLength = message.receiveLength < 0              ? 0
                            : message.receiveLength > kMessageBytes ? kMessageBytes
                                                                    : message.receiveLength;
    static const std::function<void()> kNoSent;
    const int r = RunExchange(kind, mode, kNoSent, message);
    if (r != 0) message.receiveLength = 0;
    Unlock();
    return r;
  }
  TakeRequest(area_, message);
  int r = 0;
  // The caller's work runs once while the target answers: the request is
  // in the area, the message's send bytes are free. On the caller's thread
  // it runs once the frame is out (the sent hook, given again by a repeat).
  bool worked = false;
  const auto runWork = [&] {
    if (!work || worked) return;
    worked = true;
    work->run(work->context);
  };
  if (Idle()) {
    // Nothing runs on the worker and the link lock keeps it so: the caller
    // runs the exchange itself rather than wake the worker and wait.
    r = work ? RunExchange(kind, mode, runWork, area_) : RunExchange(kind, mode, nullptr, area_);
  } else {
    const uint64_t serial = Post(kind, mode);
    runWork();
    r = Await(exchangeDone_, doneSerial_, serial) ? result_.load() : 17;
  }
  GiveReply(message, area_, r);
  Unlock();
  return r;
}

int TransWorker::Exchange(TransMessage& message, const TransWork* work) {
  return Waiting(message, Kind::Exchange, 1, work);
}

int TransWorker::ExchangeEx(TransMessage& message, int32_t mode) {
  if (deviceKind_ != kDeviceUSB || !open_) {
    message.receiveLength = 0;
    return 32;
  }
  return Waiting(message, Kind::ExchangeEx, mode);
}

int TransWorker::SendOnly(TransMessage& message) {
  if (!policy_.asynchronous) return 32;
  if (!Lock()) return 17;
  if (!Usable() || pendingSerial_) {
    Unlock();
    return pendingSerial_ ? 21 : 32;
  }
  TakeRequest(area_, message);
  const uint64_t serial = Post(Kind::Exchange, 0);
  if (!Await(sent_, sentSerial_, serial)) {
    Unlock();
    return 17;
  }
  // Only a failed write ends the exchange this early.
  if (doneSerial_ >= serial && result_ != 0) {
    const int r = result_;
    Unlock();
    return r;
  }
  pendingSerial_ = serial;
  pendingDone_ = false;
  pendingOwner_ = std::this_thread::get_id();
  return 0;
}

int TransWorker::Poll() {
  if (!open_) return 0;
  {
    std::lock_guard<std::mutex> g(deviceMutex_);
    if (!device_) return 0;
    if (!device_->IsConnected()) return 32;
  }
  if (!pendingSerial_ || pendingDone_ || doneSerial_ < pendingSerial_) return 0;
  exchangeDone_.wait(0);
  pendingDone_ = true;
  return 1;
}

// Ends the asynchronous exchange of this thread: the link lock taken by
// SendOnly is given back.
void TransWorker::EndPending() {
  pendingSerial_ = 0;
  pendingDone_ = false;
  Unlock();
}

bool TransWorker::OwnsPending() const {
  return pendingSerial_ != 0 && pendingOwner_ == std::this_thread::get_id();
}

int TransWorker::Collect(TransMessage& message) {
  if (!OwnsPending()) {
    message.receiveLength = 0;
    return 32;
  }
  if (!Usable()) {
    EndPending();
    message.receiveLength = 0;
    return 32;
  }
  // Collected before it finished: the reply is waited for, within the bound.
  const int r = Await(exchangeDone_, doneSerial_, pendingSerial_) ? result_.load() : 17;
  GiveReply(message, area_, r);
  EndPending();
  return r;
}

int TransWorker::Cancel() {
  int r = 0;
  {
    std::lock_guard<std::mutex> g(deviceMutex_);
    if (!open_ || !device_) return 32;
    // Set first: the worker's read that the abort ends sees it.
    cancel_.set();
    // A device gone gets no abort, but the exchange awaited on it is still
    // given up, so that the link lock it holds is free for the close.
    r = device_->IsConnected() ? device_->Abort() : 32;
  }
  if (OwnsPending()) EndPending();
  return r;
}

int TransWorker::SetTimeOut(uint32_t ms) {
  if (!Lock()) return 17;
  if (!Usable()) {
    Unlock();
    return 32;
  }
  const int r = Inline() ? device_->SetTimeOut(ms)
                : Await(timeOutSet_, doneSerial_, Post(Kind::SetTimeOut, 0, ms)) ? result_.load()
                                                                                 : 17;
  if (r == 0) linkTimeoutMs_ = ms;
  Unlock();
  return r;
}

int TransWorker::Detach() {
  if (!open_ || !device_) return -1;
  // Never while an exchange may be running on the worker.
  if (!Lock()) return 0;
  if (pendingSerial_) {
    Unlock();
    return 0;
  }
  std::lock_guard<std::mutex> g(deviceMutex_);
  int r = 0;
  if (device_ && device_->Detach() == -1) {
    open_ = 0;
    device_.reset();
    r = -1;
  }
  Unlock();
  return r;
}

int TransWorker::IsConnected() {
  std::lock_guard<std::mutex> g(deviceMutex_);
  return open_ && device_ ? device_->IsConnected() : 0;
}

void TransWorker::SetWriteLength(int32_t length) {
  std::lock_guard<std::mutex> g(deviceMutex_);
  if (open_ && device_) device_->SetWriteLength(length);
}

int32_t TransWorker::GetWriteLength() {
  std::lock_guard<std::mutex> g(deviceMutex_);
  return open_ && device_ ? device_->GetWriteLength() : 0;
}

}  // namespace kzcomm
