// kzdbg/exec_control.h: the execution thread. Go and step requests run on
// one worker so that the user-interface thread stays free while the target
// executes: the user-interface side posts a request and signals the
// worker, which starts the run through run control, polls it until it
// stops or is stopped, and reports to the IDE's main window: 0x500 with
// notice 6 when the run starts, 0x502 when the stop text changes, 0x501
// (the result, 1 when a tool request stopped it) when it ends. The host
// answers 0x501 by calling the stop export, which makes the worker ready
// for the next request.
//
// The engine lock serialises engine and back-end calls between the worker
// and the user-interface thread: the worker holds it for each start and
// for each batch of polls; the user-interface side holds it for each
// engine call (EngineLockGuard). Between two batches the worker lets a
// thread that waits for the lock take it, and a linked board's pause
// between polls is spent without the lock: a lock taken again at once
// would keep the waiting side out for as long as the target runs (on a
// busy machine the woken thread is never first).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

class HostFrame;

// A recursive mutex that counts the threads waiting for it.
class EngineMutex {
 public:
  void lock() {
    waiting_.fetch_add(1);
    mutex_.lock();
    waiting_.fetch_sub(1);
  }
  bool try_lock() { return mutex_.try_lock(); }
  void unlock() { mutex_.unlock(); }
  // Called without the lock: gives a waiting thread the time to take it
  // (at most ms).
  void HandOver(uint32_t ms);

 private:
  std::recursive_mutex mutex_;
  std::atomic<int> waiting_{0};
};

EngineMutex& EngineLock();
using EngineLockGuard = std::lock_guard<EngineMutex>;

// While the worker polls, a pause the engine asks for between polls (a
// linked board's) is noted here and taken once the lock is released:
// true when it was noted (the caller does not sleep).
bool ExecDeferPause(uint32_t ms);

// What the worker asks of the rest of the debugger (the main object).
class ExecOwner {
 public:
  virtual ~ExecOwner() = default;
  // The "GoIntMask", "StepIntMask", "StepIntpCtrl" settings and the go
  // flag word of the environment settings.
  virtual uint32_t GoIntMask() { return 0; }
  virtual uint32_t StepIntMask() { return 0; }
  virtual uint32_t StepIntpCtrl() { return 4; }
  virtual uint32_t GoFlag() { return 0; }
  // The run-mask word of the simulated ports.
  virtual void SetPortRunMask(uint32_t) {}
  // 1 while the target is connected.
  virtual int Connected() { return 1; }
  // Stores the program counter after a run: 0, or -1 (errors pending).
  virtual int StoreCurrentPc() { return 0; }
  // Whether the source window shows source at the program counter: 1, 0,
  // or -1 when it cannot tell.
  virtual int SourceAtPc() { return -1; }
  // Monitoring hooks of a monitored go (the RAM checker window).
  virtual int MonitorPrepare() { return 1; }
  virtual void MonitorStart() {}
  virtual void MonitorEnd() {}
  virtual void MonitorRefresh() {}
  // One monitoring tick of the RAM-check logging (the last one of a run).
  virtual void MonitorTick() {}
};

// An auto-reset event: set wakes one wait and clears.
class AutoEvent {
 public:
  void Set();
  // True when set (then cleared); waits at most ms (~0u: without limit).
  bool Wait(uint32_t ms = ~0u);
  // Takes the event when it is set; never waits.
  bool Take();
  bool IsSet() const { return set_.load(); }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::atomic<bool> set_{false};
};

class CExecThread {
 public:
  explicit CExecThread(ExecOwner* owner);
  ~CExecThread();

  AutoEvent quit, forcedStop, start, done, abort;
  std::atomic<HostFrame*> report{nullptr};
  // The posted request.
  int mode = 0;
  int stepUnit = 0;
  uint32_t third = 0;
  uint32_t runFlags = 0;
  std::atomic<int> running{0};
  // 1 from a posted request until its run has ended: a stop asked for in
  // that time reaches the run even before it has started.
  std::atomic<int> posted{0};
  std::atomic<int> monitoring{0};
  // RAM-check logging is active: the ticks log instead of refreshing.
  std::atomic<int> ramLogging{0};
  std::atomic<int> poll{1};
  std::atomic<int> ready{1};
  std::mutex stateMutex, requestMutex, textMutex;
  std::string stopText;
  std::string stopMessage;

  int PostRequest(int mode, int stepUnit, uint32_t third, int wait);
  void Join();

 private:
  void Main();
  void RenewStopText();
  void PostReport(uint32_t message, uint32_t w, intptr_t l);

  ExecOwner* owner_;
  std::thread thread_;
};

class CExecControl {
 public:
  CExecControl() = default;
  ~CExecControl() { StopExecThread(); }
  CExecControl(const CExecControl&) = delete;
  CExecControl& operator=(const CExecControl&) = delete;

  void SetOwner(ExecOwner* owner) { owner_ = owner; }
  int StartExecThread(HostFrame* report);
  void StopExecThread();
  int ExecRequestRun(int mode, int stepUnit, uint32_t third);
  int ExecCanStartGo();
  void ExecSetMonitoring(int flag);
  void ExecControlSetRamLogging(int on);
  int ExecIsRamLogging() const;
  void ExecSetPollingSuspended(int flag);
  int ExecIsPollingSuspended() const;
  int ExecRequestAbort();
  int ExecRequestForcedStop();
  void ExecGetStopText(std::string* out);
  void ExecGetStopMessage(std::string* out);
  int ExecGetRunning(int* out) const;
  // 1 while a request is posted or its run goes on.
  int ExecIsBusy() const;
  void ExecSetReady(int flag);
  int HasWorker() const { return worker_ != nullptr; }
  // Waits at most ms for the done event of the current run.
  bool WaitDone(uint32_t ms);
  // The runs requested so far (the stop path answers each run once).
  uint64_t RunsRequested() const { return runsRequested_; }

 private:
  int needWorker() const;
  ExecOwner defaultOwner_;
  ExecOwner* owner_ = &defaultOwner_;
  CExecThread* worker_ = nullptr;
  uint64_t runsRequested_ = 0;
};
