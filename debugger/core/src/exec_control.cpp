// The execution thread and its controller.
//
// With the simulator the target executes inside the polls (one instruction
// a poll), so the worker polls without sleeping. It takes the engine lock
// for a batch of polls at a time (one poll with the emulator, which sleeps
// in it) and looks at its events between batches; a batch ends early at an
// error, a change of the stop state or the end of the run, so a stop
// request is seen within a batch.
#include "kzdbg/exec_control.h"

#include <chrono>

#include "base/errors.h"
#include "base/pqdi_table.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/host_frame.h"
#include "kzdbg/module_wrap.h"
#include "kzdbg/pqdi_wrap.h"
#include "run/breaks.h"
#include "run/target_calls.h"
#include "run/go_step.h"
#include "run/registers.h"
#include "symbols/callstack.h"
#include "core_errors.h"

namespace {

constexpr uint16_t kErrNoParent = 277, kErrAbortFailed = 1043;
// Polls per hold of the engine lock.
constexpr int kPollBatch = 4096;

// The polls call the bound back-end's slice and status entries straight
// when the engine's table reaches them through the binding's wrappers: the
// binding stays as it is while a run is active, so the answers are the same.
void bindPollEntries() {
  static void* const oneWrapper = PqdiWrapperAddress("PqdiExecOneMCU");
  static void* const statusWrapper = PqdiWrapperAddress("PqdiExecReadStatusMCU");
  const CPqdiWrap* w = PqdiWrapInstance;
  if (!w || reinterpret_cast<void*>(engPqdi().PqdiExecOneMCU) != oneWrapper ||
      reinterpret_cast<void*>(engPqdi().PqdiExecReadStatusMCU) != statusWrapper)
    return;
  ugSetPollEntries(reinterpret_cast<decltype(&::PqdiExecOneMCU)>(w->entry[kPqdiRow_PqdiExecOneMCU]),
                   reinterpret_cast<decltype(&::PqdiExecReadStatusMCU)>(w->entry[kPqdiRow_PqdiExecReadStatusMCU]));
}

bool errorPending(uint16_t code) {
  for (int i = 0; i < dbgGetErrorCount(); ++i)
    if (dbgGetErrorCode(i) == code) return true;
  return false;
}

}  // namespace

EngineMutex& EngineLock() {
  static EngineMutex lock;
  return lock;
}

void EngineMutex::HandOver(uint32_t ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (waiting_.load() > 0 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
}

namespace {
// The worker's pause of the batch it is polling (null: not polling).
thread_local uint32_t* t_pause = nullptr;
}  // namespace

bool ExecDeferPause(uint32_t ms) {
  if (!t_pause) return false;
  if (ms > *t_pause) *t_pause = ms;
  return true;
}

// ---- Events ------------------------------------------------------------------------------

void AutoEvent::Set() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    set_.store(true);
  }
  cv_.notify_one();
}

bool AutoEvent::Wait(uint32_t ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto isSet = [this] { return set_.load(); };
  if (ms == ~0u) cv_.wait(lock, isSet);
  else if (!cv_.wait_for(lock, std::chrono::milliseconds(ms), isSet)) return false;
  set_.store(false);
  return true;
}

bool AutoEvent::Take() {
  if (!set_.load()) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  return set_.exchange(false);
}

// ---- Worker ------------------------------------------------------------------------------

CExecThread::CExecThread(ExecOwner* owner) : owner_(owner) { thread_ = std::thread([this] { Main(); }); }

CExecThread::~CExecThread() { Join(); }

void CExecThread::Join() {
  if (thread_.joinable()) thread_.join();
}

void CExecThread::PostReport(uint32_t message, uint32_t w, intptr_t l) {
  if (HostFrame* f = report.load()) f->post(HostMessage{message, w, l});
}

void CExecThread::RenewStopText() {
  char text[128] = {};
  ugGetStopMessage(text, sizeof text);
  std::lock_guard<std::mutex> lock(textMutex);
  stopText = text;
}

int CExecThread::PostRequest(int requested, int unit, uint32_t arg, int wait) {
  if (ready.load() == 0) return -1;
  ready.store(0);
  std::lock_guard<std::mutex> request(requestMutex);
  int result = 0;
  bool started = false;
  {
    EngineLockGuard engine(EngineLock());
    third = arg;
    stepUnit = unit;
    if (unit == 3) {
      int atSource = owner_->SourceAtPc();
      if (atSource < 0) {
        TargetAddress pc{};
        SourcePosition pos{};
        atSource = urGetRegisterAddress(23, &pc) == 0 && symFindLineOfAddress(&pos, &pc, 0) == 1 ? 1 : 0;
        dbgClearErrors();
      }
      stepUnit = atSource ? 1 : 2;
    }
    mode = requested;
    if (requested == 4) {
      TargetAddress ret{};
      int found = 0;
      if (cfGetCallerPC(&ret, &found) == 0 && found) result = ubSetTempBreak(&ret);
      else result = ErrorPush(kErrNoParent);
      mode = 1;
    }
    runFlags = 0;
    if (result == 0 && mode >= 1 && mode <= 3) {
      const uint32_t mask = mode == 1 ? owner_->GoIntMask() : owner_->StepIntMask();
      runFlags |= mask;
      owner_->SetPortRunMask(mask != 0 ? 1 : 0);
      runFlags |= mode == 1 ? owner_->GoFlag() : owner_->StepIntpCtrl();
    }
    if (requested != 0 && result == 0) {
      TargetAddress pc{};
      urGetRegisterAddress(23, &pc);
      NotifyDebuggerInfo(kDebInfoRunPc, reinterpret_cast<YiWord>(&pc));
      const DebuggerInfoKind kind = requested == 1   ? kDebInfoGo
                                    : requested == 2 ? kDebInfoStepInto
                                    : requested == 3 ? kDebInfoStepOver
                                                     : kDebInfoStepOut;
      NotifyDebuggerInfo(kind, 0);
      started = true;
    }
  }
  if (started) {
    {
      std::lock_guard<std::mutex> lock(stateMutex);
      posted.store(1);
    }
    // The done event of an earlier run nobody waited for.
    done.Take();
    start.Set();
    if (wait == 1) done.Wait();
  } else {
    ready.store(1);
  }
  return result;
}

void CExecThread::Main() {
  {
    EngineLockGuard engine(EngineLock());
    uint32_t first = 0, second = 0;
    PqdiEnvGetStatusW(1, &first, &second);
  }
  for (;;) {
    start.Wait();
    if (quit.Take()) break;
    int result = 0;
    {
      std::lock_guard<std::mutex> lock(stateMutex);
      running.store(1);
    }
    PostReport(kMsgNotice, 6, 0);
    bool monitored = false;
    {
      EngineLockGuard engine(EngineLock());
      monitored = mode == 1 && !ufIsCallPending() && monitoring.load() == 1;
      if (monitored) {
        owner_->MonitorStart();
        ugClearStopRecord();
        RenewStopText();
      }
    }
    if (monitored) PostReport(kMsgRunState, uint32_t(result), 0);
    bool forced = false, quitting = false;
    {
      EngineLockGuard engine(EngineLock());
      result = ugRunRequest(mode, stepUnit, third, runFlags);
      if (result == 0 && ugIsRunning()) bindPollEntries();
      if (result != 0) {
        std::lock_guard<std::mutex> lock(stateMutex);
        running.store(0);
      }
    }
    // Shown without the engine lock: the command window's line is handed
    // to the user-interface thread and waited for, and that thread may be
    // waiting for the lock (the status panes after the run's start).
    if (result != 0) ErrorsShow();
    bool pollActive = false;
    while (result == 0) {
      bool ended = false, lost = false;
      uint32_t pause = 0;
      if (pollActive || poll.load() == 1) {
        EngineLockGuard engine(EngineLock());
        struct Deferred {
          explicit Deferred(uint32_t* p) { t_pause = p; }
          ~Deferred() { t_pause = nullptr; }
        } deferred(&pause);
        const int r = ugPollRunBatch(kPollBatch);
        if (r != 0) {
          if (!owner_->Connected()) {
            result = r;
            ended = true;
          } else if (!ugIsRunning()) {
            // The failure ended the run (the link to the board is lost):
            // its errors are what the person is told, once the lock is
            // released.
            result = r;
            ended = true;
            lost = true;
          } else {
            if (errorPending(kErrVoltage)) ErrorsShow();
            dbgClearErrors();
          }
        } else if (ugIsStopPending()) {
          RenewStopText();
          PostReport(kMsgRunState, 0, 0);
        }
        if (!ugIsRunning()) ended = true;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      if (lost) ErrorsShow();
      if (ended) break;
      if (forcedStop.Take()) {
        EngineLockGuard engine(EngineLock());
        ugInitExecution();
        RenewStopText();
        forced = true;
        break;
      }
      if (quit.Take()) {
        result = 0;
        quitting = true;
        break;
      }
      if (abort.Take()) {
        EngineLockGuard engine(EngineLock());
        if (ugAbortRun() != 0) dbgClearErrors();
        pollActive = true;
      }
      // The board's pause without the lock, or a waiting thread's turn.
      if (pause) std::this_thread::sleep_for(std::chrono::milliseconds(pause));
      else EngineLock().HandOver(20);
    }
    // End of the run: a stop that came too late for it is dropped.
    {
      std::lock_guard<std::mutex> lock(stateMutex);
      running.store(0);
      posted.store(0);
      abort.Take();
      forcedStop.Take();
    }
    intptr_t byTool = 0;
    {
      EngineLockGuard engine(EngineLock());
      // A run left by a quit keeps no entries of a binding that may go.
      ugSetPollEntries(nullptr, nullptr);
      if (monitored) {
        if (poll.load() == 0) owner_->MonitorRefresh();
        // The RAM checker's last read of the run goes to its log first.
        if (ramLogging.load()) owner_->MonitorTick();
        owner_->MonitorEnd();
      }
      if (forced) result = ErrorPush(kErrAbortFailed);
      if (owner_->StoreCurrentPc() != 0) ErrorsShow();
      byTool = ugIsStoppedByTool() ? 1 : 0;
    }
    if (report.load()) PostReport(kMsgRunEnded, uint32_t(result), byTool);
    else ready.store(1);
    done.Set();
    if (quitting) break;
  }
  ready.store(1);
  done.Set();
}

// ---- Controller ----------------------------------------------------------------------------

int CExecControl::needWorker() const { return worker_ ? 0 : (ErrorPush(kErrNoWorker), -1); }

int CExecControl::StartExecThread(HostFrame* report) {
  if (!worker_) {
    try {
      worker_ = new CExecThread(owner_);
    } catch (...) {
      worker_ = nullptr;
      return ErrorPush(kErrNoMemory);
    }
  }
  worker_->report.store(report);
  return 0;
}

void CExecControl::StopExecThread() {
  if (!worker_) return;
  worker_->report.store(nullptr);
  worker_->quit.Set();
  worker_->start.Set();
  worker_->Join();
  delete worker_;
  worker_ = nullptr;
}

int CExecControl::ExecRequestRun(int mode, int stepUnit, uint32_t third) {
  if (needWorker() != 0) return -1;
  const int r = worker_->PostRequest(mode, stepUnit, third, 0);
  if (r == 0) ++runsRequested_;
  return r;
}

int CExecControl::ExecCanStartGo() {
  if (!worker_ || worker_->monitoring.load() == 0) return 1;
  return owner_->MonitorPrepare();
}

void CExecControl::ExecSetMonitoring(int flag) {
  if (worker_) worker_->monitoring.store(flag);
}

void CExecControl::ExecControlSetRamLogging(int on) {
  if (worker_) worker_->ramLogging.store(on ? 1 : 0);
}

int CExecControl::ExecIsRamLogging() const { return worker_ && worker_->ramLogging.load() ? 1 : 0; }

void CExecControl::ExecSetPollingSuspended(int flag) {
  if (worker_) worker_->poll.store(flag ? 0 : 1);
}

int CExecControl::ExecIsPollingSuspended() const { return worker_ && worker_->poll.load() == 0 ? 1 : 0; }

int CExecControl::ExecRequestAbort() {
  if (needWorker() != 0) return -1;
  std::lock_guard<std::mutex> lock(worker_->stateMutex);
  if (worker_->running.load() == 1 || worker_->posted.load() == 1) worker_->abort.Set();
  return 0;
}

int CExecControl::ExecRequestForcedStop() {
  if (needWorker() != 0) return -1;
  std::lock_guard<std::mutex> lock(worker_->stateMutex);
  if (worker_->running.load() == 1 || worker_->posted.load() == 1) worker_->forcedStop.Set();
  return 0;
}

void CExecControl::ExecGetStopText(std::string* out) {
  if (!worker_) {
    out->clear();
    return;
  }
  std::lock_guard<std::mutex> lock(worker_->textMutex);
  *out = worker_->stopText;
}

void CExecControl::ExecGetStopMessage(std::string* out) {
  char text[128] = {};
  {
    EngineLockGuard engine(EngineLock());
    ugGetStatusText(text, sizeof text, 0);
  }
  if (worker_) worker_->stopMessage = text;
  *out = text;
}

int CExecControl::ExecGetRunning(int* out) const {
  *out = worker_ ? worker_->running.load() : 0;
  return 0;
}

int CExecControl::ExecIsBusy() const {
  return worker_ && (worker_->running.load() == 1 || worker_->posted.load() == 1) ? 1 : 0;
}

void CExecControl::ExecSetReady(int flag) {
  if (worker_) worker_->ready.store(flag);
}

bool CExecControl::WaitDone(uint32_t ms) { return worker_ && worker_->done.Wait(ms); }
