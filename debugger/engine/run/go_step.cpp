// ug: run requests (go, step, step over with call detection, the special
// execution list) and the poll that continues and ends a run.
#include "run/go_step.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "kz_decode.h"
#include "base/pqdi_table.h"
#include "base/services.h"
#include "kzdbg/engine.h"
#include "run/hooks.h"
#include "run/breaks.h"
#include "run/target_calls.h"
#include "run/capabilities.h"
#include "run/registers.h"
#include "symbols/resolve.h"

namespace {

struct RunState {
  int mode = 0, savedMode = 0, lineMode = 0;
  uint32_t count = 0, counted = 0;
  bool running = false, abort = false, stopChanged = false;
  int lastKind = 0;
  std::string lineFile;
  uint32_t line = 0;
  bool stepOverByGo = false;
  // Special execution.
  bool specialEnabled = false, stepFirst = false, beforeApplied = false;
  std::vector<UgSpecialEntry> list;
  bool refresh = false, report = false;
  UgReportHook hook = nullptr;
  // The kept stop record and the spare one the next poll reads into; a
  // poll makes its record the kept one without copying it.
  // Each at the start of a cache line, so that clearing one takes a few
  // wide stores to three lines.
  struct alignas(64) Record {
    PqdiExecStatus status;
  };
  Record records[2]{};
  PqdiExecStatus* kept = &records[0].status;
  TargetAddress lastStop{};
  // The back-end's own slice and status entries for the polls of this run
  // (null: the table's).
  int (*directOne)() = nullptr;
  int (*directStatus)(PqdiExecStatus*) = nullptr;
};
RunState g_run;


// The run-start hooks of the real-time OS support: never refuse.
int rtosBeforeRun() { return 0; }
void rtosPoll() {}

int startStep() {
  if (rtosBeforeRun() != 0) return -1;
  const int r = PQ(PqdiExecStepMCU)();
  if (r == 0) g_run.lastKind = 2;
  return r;
}

// ---- Special execution items ----------------------------------------------------------

uint32_t apply(uint32_t op, uint32_t value, uint32_t mask, uint32_t contents) {
  switch (op) {
    case 1: return value | contents;
    case 2: return value & contents;
    case 3: return value | (contents & mask);
    default: return value;
  }
}

int readItem(const UgSpecialEntry& e, uint32_t* value) {
  if (e.sizeCode > 2) return -1;
  if (e.target == 1) {
    uint8_t b[4] = {};
    uint16_t n = 1;
    const TargetAddress a{uint32_t(e.where), 0, 0};
    if (PQ(PqdiMemRead)(&a, e.sizeCode, &n, b) != 0) return -1;
    const bool big = engServices().archBlockBigEndian() != 0;
    const uint32_t size = 1u << e.sizeCode;
    uint32_t v = 0;
    for (uint32_t i = 0; i < size; ++i) v |= uint32_t(b[big ? i : size - 1 - i]) << (8 * (size - 1 - i));
    *value = v;
    return 0;
  }
  urRefreshRegisters();
  return urGetRegisterValue(urFindRegister(reinterpret_cast<const char*>(e.where)), value);
}

int writeItem(const UgSpecialEntry& e, uint32_t value) {
  if (e.sizeCode > 2) return -1;
  if (e.target == 1) {
    const uint32_t size = 1u << e.sizeCode;
    const bool big = engServices().archBlockBigEndian() != 0;
    uint8_t b[4] = {};
    for (uint32_t i = 0; i < size; ++i) b[big ? i : size - 1 - i] = uint8_t(value >> (8 * (size - 1 - i)));
    const TargetAddress a{uint32_t(e.where), 0, 0};
    return PQ(PqdiMemWrite)(&a, e.sizeCode, 1, b);
  }
  return urSetRegisterValue(urFindRegister(reinterpret_cast<const char*>(e.where)), value);
}

void applyItem(const UgSpecialEntry& e, uint32_t op, uint32_t value, uint32_t mask) {
  uint32_t contents = 0;
  if (op != 0 && readItem(e, &contents) != 0) return;
  writeItem(e, apply(op, value, mask, contents));
}

void applyBefore() {
  for (UgSpecialEntry& e : g_run.list) {
    if (e.before != 1) continue;
    if (e.restoreTiming == 2) {
      uint32_t old = 0;
      if (readItem(e, &old) == 0) e.restoreValue = old;
      e.restoreOp = 0;
    }
    applyItem(e, e.beforeOp, e.beforeValue, e.beforeMask);
  }
}

void applyRestore() {
  PQ(PqdiExecPermitToAccessTargetResource)();
  for (const UgSpecialEntry& e : g_run.list)
    if (e.restoreTiming == 1 || e.restoreTiming == 2) applyItem(e, e.restoreOp, e.restoreValue, e.restoreMask);
  PQ(PqdiExecForbidToAccessTragetResource)();
}

// ---- Starting ---------------------------------------------------------------------------

int goProper() {
  if (rtosBeforeRun() != 0) return -1;
  if (g_run.specialEnabled && !g_run.beforeApplied) {
    applyBefore();
    int r = 0;
    if (g_run.stepFirst) r = startStep();
    g_run.beforeApplied = true;
    return r;
  }
  if (g_run.beforeApplied) {
    ubClearTempBreakKind(UB_STEP_OVER);
    applyRestore();
    g_run.beforeApplied = false;
  }
  const int r = PQ(PqdiExecGoMCU)();
  if (r == 0) g_run.lastKind = 1;
  return r;
}

int readPc(TargetAddress* pc) {
  uint32_t v = 0;
  if (PQ(PqdiRegRead)(23, &v) != 0) return -1;
  *pc = TargetAddress{v, 0, 0};
  return 0;
}

int startGo() {
  g_run.beforeApplied = false;
  if (PQ(PqdiExecChkStepGo)()) {
    TargetAddress pc{};
    if (readPc(&pc) != 0) return -1;
    if (ubIsStepOffBreakAt(&pc) && !g_run.specialEnabled) return startStep();
  }
  return goProper();
}


int startStepOver() {
  if (PQ(PqdiExecChkStepOver)()) {
    if (rtosBeforeRun() != 0) return -1;
    const int r = PQ(PqdiExecStepOverMCU)();
    if (r == 0) g_run.lastKind = 2;
    return r;
  }
  TargetAddress pc{};
  if (readPc(&pc) != 0) return -1;
  uint8_t code[12] = {};
  uint16_t n = 6;
  if (PQ(PqdiMemRead)(&pc, 0, &n, code) != 0) return -1;
  uint32_t length = uint32_t(PQ(PqdiDecodeInsLen)(code));
  if (length == 0) length = 2;
  const uint16_t first = uint16_t((code[0] << 8) | code[1]);
  const int kind = ugCallKind(first, kz::DecodeSetForChipClass(uint32_t(PQ(PqdiEnvGetChip)())));
  if (kind == 2) {
    const TargetAddress next{pc.offset + length, 0, 0};
    uint16_t m = 6;
    if (PQ(PqdiMemRead)(&next, 0, &m, code + 6) != 0) return -1;
    const int more = PQ(PqdiDecodeInsLen)(code + 6);
    length += more > 0 ? uint32_t(more) : 2;
  }
  if (kind == 0) {
    const int range = PQ(PqdiExecGetStepRange)();
    PQ(PqdiExecSetStepRange)(0);
    const int r = startStep();
    PQ(PqdiExecSetStepRange)(uint32_t(range));
    return r;
  }
  const TargetAddress ret{pc.offset + length, 0, 0};
  int r = ubSetTempBreakKind(&ret, UB_STEP_OVER);
  if (r != 0) return r;
  g_run.beforeApplied = false;
  if (PQ(PqdiExecChkStepGo)()) {
    if (readPc(&pc) != 0) return -1;
    if (g_run.specialEnabled) {
      g_run.mode = UG_GO;
      return goProper();
    }
    if (ubIsStepOffBreakAt(&pc)) {
      g_run.mode = UG_GO;
      return startStep();
    }
    return goProper();
  }
  g_run.stepOverByGo = true;
  return goProper();
}

void rememberLine(const TargetAddress* pc) {
  SourcePosition pos{};
  if (symFindLineOfAddress(&pos, pc, 0) == 1 && pos.fileName) {
    g_run.lineFile = pos.fileName;
    g_run.line = pos.line;
  } else {
    g_run.lineFile.clear();
    g_run.line = 0;
  }
}

// ---- Continuations -------------------------------------------------------------------------

void markExecuting(PqdiExecStatus& r) { r.runState = 10; }

int goContinuation(PqdiExecStatus& r) {
  if (r.stopReason != UG_REASON_STEP) return 0;
  if (g_run.abort) {
    r.stopReason = UG_REASON_ABORT;
    return 0;
  }
  const int result = goProper();
  if (result != 0) return result;
  markExecuting(r);
  return 0;
}

int stepContinuation(PqdiExecStatus& r) {
  if (r.stopReason != UG_REASON_STEP) return 0;
  if (g_run.stepOverByGo) {
    if (r.breakKind != UB_STEP_OVER) {
      markExecuting(r);
      return goProper();
    }
    g_run.stepOverByGo = false;
  }
  bool counts = true;
  if (g_run.lineMode == 1) {
    SourcePosition pos{};
    counts = symFindLineOfAddress(&pos, &r.stopPc, 0) == 1 && pos.fileName &&
             (g_run.lineFile != pos.fileName || g_run.line != pos.line);
    if (counts) {
      g_run.lineFile = pos.fileName;
      g_run.line = pos.line;
    }
  }
  if (counts) ++g_run.counted;
  if (g_run.counted >= g_run.count) {
    r.stopReason = UG_REASON_STEP_COMMAND;
    return 0;
  }
  if (g_run.abort) {
    r.stopReason = UG_REASON_ABORT;
    return 0;
  }
  if (PQ(PqdiExecChkStepOver)()) ubClearTempBreakKind(UB_STEP_OVER);
  const int result = g_run.mode == UG_STEP_OVER ? startStepOver() : startStep();
  if (result != 0) return result;
  markExecuting(r);
  return 0;
}

bool stopped(const PqdiExecStatus& r) { return r.runState != 10; }

const struct {
  uint32_t code;
  const char* text;
} kReasons[] = {
    {1, "command abort request"}, {2, "guarded access"}, {3, "code event break"}, {4, "data event break"},
    {5, "breakpoint"}, {6, "hardware breakpoint"}, {7, "databreak"}, {8, "trace buffer full"},
    {16, "performance buffer full"}, {9, "alignment error break (data)"}, {10, "alignment error break (code)"},
    {11, "step execution"}, {12, "trace lost break"}, {13, "external trigger break"},
    {15, "output file overflow"}, {17, "stop abnormal action"}, {18, "invalid call termination"},
    {19, "EIT"}, {20, "dispatch task"}, {21, "system call"}, {25, "sequential break"},
    {254, "step command"}, {253, "call command"}, {26, "tm_monitor service call"},
};

// A run that came to no stop (its start failed, or the link to the board
// was lost while it ran): the kept record says stopped with no reason, so
// no stop message tells of a break that did not happen; the errors tell
// what did.
void endFailedRun() {
  g_run.kept->runState = 2;
  g_run.kept->stopReason = 0;
  // The end's register refresh clears the stack: the run's errors are
  // kept, each told once (every request to a lost link fails alike).
  std::vector<DbgErrorEntry> errors;
  for (int32_t i = 0; i < dbgGetErrorCount(); ++i) {
    const DbgErrorEntry& e = *dbgGetErrorEntry(i);
    const bool same = !errors.empty() && errors.back().code == e.code && errors.back().hasText == e.hasText &&
                      std::strcmp(errors.back().text, e.text) == 0 && errors.back().hasNumber == e.hasNumber &&
                      errors.back().number == e.number && errors.back().hasValue == e.hasValue;
    if (!same) errors.push_back(e);
  }
  ugEndRun(nullptr);
  dbgClearErrors();
  for (const DbgErrorEntry& e : errors) {
    if (e.hasText) dbgSetErrorText(e.code, e.text);
    else if (e.hasNumber) dbgSetErrorNumber(e.code, e.number);
    else if (e.hasValue) dbgSetErrorValue(e.code, &e.value);
    else dbgSetError(e.code);
  }
}

// A failed status read with a communication error on the error stack: the
// link is gone, so the run cannot be followed further.
bool linkLost() {
  for (int32_t i = 0; i < dbgGetErrorCount(); ++i) {
    switch (dbgGetErrorCode(i)) {
      case 1537:  // communication error
      case 1542:  // cannot connect to the device
      case 1543:  // communication time-out
      case 9223:  // communication device not recognised
        return true;
      default: break;
    }
  }
  return false;
}

// The end of a poll whose status read failed: the run stays active for a
// target that may answer again, and ends when the link is lost.
int failedRead() {
  if (linkLost()) endFailedRun();
  return -1;
}

}  // namespace

int ugCallKind(uint16_t opcode, int set) {
  kz::DecodedInstruction d{};
  d.words[0] = opcode;
  kz::DecodeInstruction(set, d);
  if (d.cls != kz::kClassBranch) return 0;
  if (!(d.attr & kz::kAttrCall) && d.mode0 != kz::kModeSoftInt) return 0;
  return (d.attr & kz::kAttrDelayed) ? 2 : 1;
}

// ---- Requests ------------------------------------------------------------------------------

void ugBeginRun(int mode, int lineMode, uint32_t count, uint32_t) {
  g_run.mode = g_run.savedMode = mode;
  g_run.lineMode = lineMode;
  g_run.count = count;
  g_run.counted = 0;
  g_run.running = true;
  g_run.abort = false;
  g_run.kept->runState = 10;
  ugSetPollEntries(nullptr, nullptr);
}

int ugRunRequest(int mode, int lineMode, uint32_t count, uint32_t options) {
  ugBeginRun(mode, lineMode, count, options);
  ubConditionsBeforeRun();
  if ((mode == UG_STEP || mode == UG_STEP_OVER) && lineMode == 1) {
    TargetAddress pc{};
    if (readPc(&pc) != 0) {
      endFailedRun();
      return -1;
    }
    rememberLine(&pc);
  }
  int r = 0;
  switch (mode) {
    case UG_GO: r = startGo(); break;
    case UG_STEP: r = startStep(); break;
    case UG_STEP_OVER:
      g_run.stepOverByGo = false;
      r = startStepOver();
      break;
    default: return 0;
  }
  if (r != 0) {
    endFailedRun();
    return r;
  }
  return 0;
}

int ugStartGo() { return startGo(); }

int ugEndRun(const TargetAddress* address) {
  if (ubClearTempBreakKind(UB_GO_TILL) == 0) ubClearTempBreakKind(UB_STEP_OVER);
  engRunHooks().clearFrames();
  if (address) engRunHooks().setScopeAddress(address);
  g_run.running = false;
  g_run.stopChanged = true;
  g_run.abort = false;
  ugSetPollEntries(nullptr, nullptr);
  // A run moves the program counter and changes registers: the windows
  // that show them are told through the change indicators.
  urNoteChange(3);
  urRefreshRegisters();
  urPassChanges();
  return ubConditionsAfterRun();
}

int ugInitExecution() {
  PQ(PqdiExecInit)();
  if (g_run.running) ugEndRun(nullptr);
  *g_run.kept = PqdiExecStatus{};
  g_run.kept->runState = 2;
  g_run.kept->stopReason = UG_REASON_UNKNOWN;
  dbgClearErrors();
  return 0;
}

int ugAbortRun() {
  g_run.abort = true;
  return PQ(PqdiExecAbortMCU)();
}
int ugResetTarget(uint32_t kind) { return PQ(PqdiExecResetMCU)(kind); }
int ugIsRunning() { return g_run.running; }
int ugGetRunArgument() { return g_run.lineMode; }
int ugGetLastExecKind() { return g_run.lastKind; }

// ---- Special execution ------------------------------------------------------------------------

int ugSetSpecialExecution(uint32_t stepFirst, uint32_t n, const UgSpecialEntry* entries) {
  g_run.specialEnabled = false;
  g_run.list.clear();
  try {
    g_run.list.assign(entries, entries + n);
  } catch (const std::bad_alloc&) {
    g_run.list.clear();
    return dbgSetError(264);
  }
  g_run.stepFirst = stepFirst != 0;
  return 0;
}
void ugClearSpecialExecution() {
  g_run.specialEnabled = false;
  g_run.list.clear();
}
void ugEnableSpecialExecution() { g_run.specialEnabled = true; }
void ugDisableSpecialExecution() { g_run.specialEnabled = false; }
int ugIsSpecialExecution() { return g_run.specialEnabled; }
void ugResetToolExecution() {
  g_run.report = g_run.specialEnabled = g_run.refresh = false;
  g_run.list.clear();
  PQ(PqdiExecForbidToAccessTragetResource)();
}

// ---- Poll ------------------------------------------------------------------------------------------

namespace {

PqdiExecStatus& spareRecord() { return g_run.kept == &g_run.records[0].status ? g_run.records[1].status : g_run.records[0].status; }

// Clears a record in two parts: each is small enough for wide stores,
// where the whole would be one string instruction with its start-up cost.
void clearRecord(PqdiExecStatus& r) {
  static_assert(sizeof r > 64, "a record of more than 64 bytes");
  char* const bytes = reinterpret_cast<char*>(&r);
  std::memset(bytes, 0, 64);
  std::memset(bytes + 64, 0, sizeof r - 64);
}

// A stopped target's reason as the debugger sees it: a step that ended on an
// enabled breakpoint is that break, a break at a step-over address is a step.
// A go slice that ended by its count (inGo: the high-speed simulators run a
// go in slices) is continued as it is: its address passed no break.
void normaliseStop(PqdiExecStatus* r, bool inGo = false) {
  if (r->stopReason == UG_REASON_STEP && !inGo) {
    if (ubHasEnabledBreakAt(&r->stopPc)) r->stopReason = UG_REASON_BREAK;
  }
  if (r->stopReason == UG_REASON_BREAK || r->stopReason == UG_REASON_HARD_BREAK) {
    const int kind = ubGetTempKindAt(&r->stopPc);
    r->breakKind = uint32_t(kind);
    if (kind == UB_STEP_OVER) r->stopReason = UG_REASON_STEP;
  } else if (r->stopReason == UG_REASON_DATA_BREAK) {
    r->breakKind = 0;
  }
}

// The rest of a poll whose target does not execute: reports, continuations,
// the end of a call and the end of the run. False when a continuation made
// the target execute again (the poll then ends as a running one).
bool pollStopped(PqdiExecStatus& r, int* result) {
  if (r.runState == 2) {
    normaliseStop(&r, g_run.mode == UG_GO && g_run.lastKind == 1);
    urSetStopPC(r.stopPc.offset);
    if (g_run.abort) {
      r.stopReason = UG_REASON_ABORT;
    } else if (g_run.report && g_run.hook &&
               (r.stopReason == UG_REASON_BREAK || r.stopReason == UG_REASON_HARD_BREAK ||
                r.stopReason == UG_REASON_DATA_BREAK)) {
      const TargetAddress at = r.stopReason == UG_REASON_DATA_BREAK ? r.stopAddress : r.stopPc;
      if (g_run.refresh) urRefreshRegisters();
      if (g_run.hook(&at)) {
        *result = startGo();
        if (*result != 0) return true;
        markExecuting(r);
      }
    }
  }
  if (stopped(r)) {
    const int call = ufCheckCallEnd();
    if (call < 0) {
      *result = call;
      return true;
    }
    if (call == 0) r.stopReason = UG_REASON_CALL;
    else if (call == 1) r.stopReason = UG_REASON_BAD_CALL_END;
    if (call == 2) {
      if (g_run.mode == UG_GO) {
        *result = goContinuation(r);
        g_run.mode = g_run.savedMode;
      } else {
        *result = stepContinuation(r);
      }
      if (*result != 0) return true;
    }
  }
  if (stopped(r)) rtosPoll();
  if (stopped(r)) {
    g_run.lastStop = r.stopPc;
    g_run.running = false;
    g_run.kept = &r;
    *result = ugEndRun(&g_run.lastStop);
    return true;
  }
  return false;
}

// One poll of a running target: its slice, then its status in the spare
// record. sleeps: the back-end is a board behind a link.
int pollOnce(bool sleeps) {
  PQ(PqdiExecOneMCU)();
  PqdiExecStatus& r = spareRecord();
  clearRecord(r);
  if (PQ(PqdiExecReadStatusMCU)(&r) != 0) return failedRead();
  int result = 0;
  if (r.runState != 10 && pollStopped(r, &result)) return result;
  if (sleeps) engRunHooks().sleepMs(g_run.mode == UG_GO ? 50 : 0);
  g_run.stopChanged = g_run.kept->runState != r.runState;
  g_run.kept = &r;
  return 0;
}

// Polls as the batch makes them: up to limit, ending after the first that
// fails, leaves a stop pending or ends the run, and after every poll with
// the emulator.
int pollTable(int limit, bool sleeps) {
  for (int i = 0; i < limit; ++i) {
    const int result = pollOnce(sleeps);
    if (result != 0 || g_run.stopChanged || !g_run.running || sleeps) return result;
  }
  return 0;
}

// The same without sleeping, through the back-end's own entries. While the
// target executes and the kept record says so, a poll only makes its record
// the kept one (the stop state stays unchanged), so the loop keeps both
// records at hand and stores the kept one when the batch ends. A record is
// read into fresh, except when it holds the back-end's own answer of two
// polls before, an executing one the engine left as it was: the back-end
// writes the same fields of every such answer, so a fresh record would end
// the same.
int pollDirect(int limit) {
  const auto one = g_run.directOne;
  const auto status = g_run.directStatus;
  PqdiExecStatus* kept = g_run.kept;
  PqdiExecStatus* spare = kept == &g_run.records[0].status ? &g_run.records[1].status : &g_run.records[0].status;
  int executing = 0;  // the polls in turn that answered executing, up to 2
  for (int i = 0; i < limit;) {
    int read = 0;
    if (executing < 2) {
      one();
      clearRecord(*spare);
      read = status(spare);
      ++i;
    } else {
      // Both records hold executing answers: the polls go on until one
      // answers otherwise or the batch is done.
      bool done = true;
      do {
        one();
        read = status(spare);
        ++i;
        if (read != 0 || spare->runState != 10) {
          done = false;
          break;
        }
        std::swap(kept, spare);
      } while (i < limit);
      if (done) break;
    }
    if (read != 0) {
      g_run.kept = kept;
      if (executing) g_run.stopChanged = false;
      return failedRead();
    }
    if (spare->runState == 10 && (executing || kept->runState == 10)) {
      std::swap(kept, spare);
      ++executing;
      continue;
    }
    g_run.kept = kept;
    PqdiExecStatus& r = *spare;
    int result = 0;
    if (r.runState != 10 && pollStopped(r, &result)) return result;
    g_run.stopChanged = g_run.kept->runState != r.runState;
    g_run.kept = &r;
    if (g_run.stopChanged || !g_run.running) return 0;
    // A continuation may have changed the entries (a new run).
    if (g_run.directOne != one || g_run.directStatus != status) return pollTable(limit - i, false);
    std::swap(kept, spare);
    executing = 0;
  }
  if (executing) g_run.stopChanged = false;
  g_run.kept = kept;
  return 0;
}

}  // namespace

void ugSetPollEntries(int (*one)(), int (*status)(PqdiExecStatus*)) {
  g_run.directOne = one && status ? one : nullptr;
  g_run.directStatus = one && status ? status : nullptr;
}

int ugReadStopStatus(PqdiExecStatus* r) {
  if (PQ(PqdiExecReadStatusMCU)(r) != 0) return -1;
  if (r->runState == 2) normaliseStop(r);
  return 0;
}

int ugPollRun() { return ugPollRunBatch(1); }

int ugPollRunBatch(int limit) {
  if (!g_run.running) return 0;
  // The monitor's board is polled as the emulator is: a pause between
  // polls, so that a long run costs no processor.
  const bool sleeps = engOnLinkedBoard();
  if (g_run.directOne && !sleeps) return pollDirect(limit);
  return pollTable(limit, sleeps);
}

int ugIsStopPending() { return g_run.stopChanged; }

const char* ugRunStateText(uint32_t state) {
  switch (state) {
    case 2: return "Break";
    case 5: return "Sleep";
    case 6: return "Stop";
    case 10: return "Execute";
    default: return "Unknown";
  }
}

const char* ugReasonText(uint32_t reason) {
  for (const auto& r : kReasons)
    if (r.code == reason) return r.text;
  return "unknown break factor";
}

void ugGetStopMessage(char* buffer, uint32_t size) {
  if (buffer && size) std::snprintf(buffer, size, "%s", ugRunStateText(g_run.kept->runState));
}

int ugGetStopText() {
  switch (g_run.kept->runState) {
    case 2: return 0;
    case 10: return 1;
    default: return -1;
  }
}

namespace {

// The message forms of the stop reasons.
enum class Form { kPlain, kData, kGuarded, kEvent, kDispatch, kSysCall };

Form formOf(uint32_t reason) {
  switch (reason) {
    case 2: return Form::kGuarded;
    case 3:
    case 4: return Form::kEvent;
    case 7: return Form::kData;
    case 20: return Form::kDispatch;
    case 21: return Form::kSysCall;
    default: return Form::kPlain;
  }
}

// A text cut to the caller's buffer: appends never pass size - 1.
class BoundedText {
 public:
  BoundedText(char* buffer, uint32_t size) : b_(buffer), size_(size) { b_[0] = 0; }
  void add(const char* text) {
    while (*text && len_ + 1 < size_) b_[len_++] = *text++;
    b_[len_] = 0;
  }
  void addf(const char* format, uint32_t value) {
    char t[64];
    std::snprintf(t, sizeof t, format, unsigned(value));
    add(t);
  }

 private:
  char* b_;
  uint32_t size_;
  uint32_t len_ = 0;
};

// The symbol at the address, else its source position, else the address.
void addLocation(BoundedText& out, const TargetAddress& a) {
  SymbolName n{};
  if (symFindScopeOfAddress(&a, &n) && n.symbolName && *n.symbolName) {
    out.add(n.symbolName);
    out.addf("(H'%08X)", a.offset);
    return;
  }
  SourcePosition pos{};
  if (symFindLineOfAddress(&pos, &a, 0) == 1 && pos.fileName) {
    char t[2200];
    std::snprintf(t, sizeof t, "%s$%lu(%08X)", pos.fileName, static_cast<unsigned long>(pos.line),
                  unsigned(a.offset));
    out.add(t);
    return;
  }
  out.addf("%08X", a.offset);
}

void addTask(BoundedText& out, uint32_t id) {
  if (id == 0) out.add("task ID=<---->");
  else out.addf("task ID=<%04X>", id);
}

bool monitorWithExtraEvents() {
  return (uint32_t(PQ(PqdiEnvGetMonitorID)()) & 0xFFF) == 0x164 && ueGetExtraEventLevel() != 0;
}

}  // namespace

int ugFormatBreakReason(const PqdiExecStatus* r, char* buffer, uint32_t size) {
  if (!buffer || !size) return 0;
  if (r->stopReason == 0) {
    buffer[0] = 0;
    return 0;
  }
  BoundedText out(buffer, size);
  out.add("Break at ");
  addLocation(out, r->stopPc);
  out.add(" by ");
  out.add(ugReasonText(r->stopReason));
  if (r->stopReason == UG_REASON_BREAK && (r->word10 & 0xF0) && monitorWithExtraEvents()) out.add("(data watch)");
  switch (formOf(r->stopReason)) {
    case Form::kPlain: break;
    case Form::kData: {
      TargetAddress at = r->stopAddress;
      UbBreakRecord b{};
      if (monitorWithExtraEvents() && ubGetDataBreak(int(r->word14), &b) == 0) at = b.address;
      out.add(" at ");
      addLocation(out, at);
      break;
    }
    case Form::kGuarded: {
      static const char* const kAccess[8] = {"", "/read", "/write", "", "/code", "", "", ""};
      out.add(kAccess[r->accessKind & 7]);
      out.add(" at ");
      addLocation(out, r->stopAddress);
      break;
    }
    case Form::kEvent: {
      uint32_t mode = 0;
      const bool code = r->stopReason == 3;
      const int read = code ? PQ(PqdiKZEvtReadCEventMode)(&mode) : PQ(PqdiKZEvtReadDataEventMode)(&mode);
      if (read != 0) break;
      if (mode == 1) out.add(" (sequential)");
      else if (mode == 0) out.addf(" (event = %d)", code ? r->word15 : r->word16);
      break;
    }
    case Form::kDispatch: {
      const uint32_t w21 = r->words19to32[21 - 19], w22 = r->words19to32[22 - 19];
      out.add(" from ");
      addTask(out, w21 >> 16);
      out.add(" to ");
      addTask(out, w22 & 0xFFFF);
      break;
    }
    case Form::kSysCall: {
      const uint32_t w21 = r->words19to32[21 - 19], w22 = r->words19to32[22 - 19];
      out.addf(" <FFFF%04X", w21 & 0xFFFF);
      out.add("> on ");
      addTask(out, w22 & 0xFFFF);
      break;
    }
  }
  return 0;
}

int ugGetStatusText(char* buffer, uint32_t size, int suppress) {
  if (buffer && size) buffer[0] = 0;
  if (g_run.running) return dbgSetError(1028);
  if (suppress && (g_run.kept->stopReason == UG_REASON_CALL || g_run.kept->stopReason == UG_REASON_STEP_COMMAND)) return 0;
  return ugFormatBreakReason(g_run.kept, buffer, size);
}

int ugGetStopDetails(uint32_t*, uint32_t*) { return g_run.running ? dbgSetError(1028) : 0; }
const PqdiExecStatus* ugGetStopRecord() { return g_run.kept; }
void ugClearStopRecord() { g_run.kept->runState = 10; }
void ugGetLastStopAddress(TargetAddress* out) { *out = g_run.lastStop; }
int ugIsStoppedByTool() { return !g_run.running && g_run.kept->stopReason == UG_REASON_CALL; }
uint32_t ugGetStopReason() { return g_run.kept->stopReason; }

void ugSetReportHook(UgReportHook hook) { g_run.hook = hook; }
void ugEnableReport() { g_run.report = true; }
void ugDisableReport() { g_run.report = false; }
int ugIsReportEnabled() { return g_run.report; }
void ugEnableRegisterRefresh() { g_run.refresh = true; }
void ugDisableRegisterRefresh() { g_run.refresh = false; }
int ugIsRegisterRefresh() { return g_run.refresh; }

void ugFillRegisterCallbacks(PqdiRegisterCallbacks* t) {
  *t = PqdiRegisterCallbacks{};
  t->readRegister = [](uint32_t id, uint32_t* v) { return id > 0xFFFF ? -1 : urReadRegister(uint16_t(id), v); };
  t->getRegisterCache = [] { return static_cast<void*>(urGetRegisterCache()); };
}
