// The YciDeb exports of the debugger module: forwarders to the YiDeb
// exports of the same meaning, the version, the simulated external
// interrupts, cycles and timers, and the address-to-path service.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "kzdbg/deb_core.h"
#include "kzdbg/engine.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/exec_control.h"
#include "kzdbg/pqdi_wrap.h"
#include "kzdbgmod/exports.h"
#include "module_state.h"
#include "run/timers.h"
#include "symbols/lines.h"
#include "symbols/sources.h"

using namespace dbgmod;

namespace {
// The first interrupt vector of the architecture: word 8 of the bound
// back-end's architecture information (16 in every back-end; 16 too
// before a back-end has been bound).
int32_t firstVector() {
  const uint32_t v = PqdiArchInfoBlock().word[8];
  return v ? int32_t(v) : 16;
}
// YciDebClearCycle accepts a failed clear as success when this is the latest error code.
constexpr uint16_t kErrNotBuiltIn = 1284;
}  // namespace

extern "C" {

// Reports version 1.8. Either pointer may be null and is then skipped.
void YciDebGetVersion(int32_t* major, int32_t* minor) {
  if (major) *major = 1;
  if (minor) *minor = 8;
}

// The one-line forwarders from here on take no guard or lock and check nothing themselves, so
// their result codes and refusals are those of the YiDeb function.
int16_t YciDebSetMemory(uint32_t address, YiWord data, int32_t size) { return YiDebSetMemory(address, data, size); }
int16_t YciDebGetMemory(uint32_t address, uint32_t* value, int32_t size) {
  return YiDebGetMemory(address, value, size);
}
int32_t YciDebGetFirstPathList(void) { return YiDebGetFirstPathList(); }
int32_t YciDebGetNextPathList(YiWord* position, char* buffer) { return YiDebGetNextPathList(position, buffer); }
int32_t YciDebIsExecuting(void) { return YiDebIsExecuting(); }
int32_t YciDebLoadTargetFile(void) { return YiDebLoadTargetFile(); }
// The record is input and output: for classes 1, 2, 4 and 8 a success rewrites it to name the
// break by class and number.
int32_t YciDebSetBreakpoint(YiDebBreakInfo* record) { return YiDebSetBreakpoint(record); }
// Starts a walk: the value returned is the iterator to hand to YciDebGetNextBreakpoint, and 0
// means there is nothing to walk.
YiWord YciDebGetFirstBreakpoint(int32_t itemClass) { return YiDebGetFirstBreakpoint(itemClass); }
int32_t YciDebGetNextBreakpoint(YiWord* iterator, YiDebBreakInfo* record) {
  return YiDebGetNextBreakpoint(iterator, record);
}
int32_t YciDebGetBreakInformation(YiDebBreakInfo* record) { return YiDebGetBreakInformation(record); }
int32_t YciDebGetExecuteLine(char* file, int32_t* line) { return YiDebGetExecuteLine(file, line); }
// No result reaches the caller: YiDebRunGo returns silently when there is no session or the target
// is already executing.
void YciDebGo(void) { YiDebRunGo(); }
void YciDebStepInto(void) { YiDebRunStepInto(); }
void YciDebStepOver(void) { YiDebRunStepOver(); }
void YciDebStepOut(void) { YiDebRunStepOut(); }
void YciDebStop(void) { YiDebRunStop(); }
void YciDebReset(void) { YiDebRunReset(); }
int32_t YciDebExecCommand(const char* line) { return YiDebExecCommand(line); }
int32_t YciDebGetIOMaxPort(int32_t kind) { return YiDebGetIOMaxPort(kind); }
int32_t YciDebAddressToLineno(uint32_t address, YiDebBreakInfo* record) { return YiDebAddressToLineno(address, record); }
int32_t YciDebAddressToSymbol(uint32_t address, const YiDebSymbolQuery* query) { return YiDebAddressToSymbol(address, query); }
int32_t YciDebSymbolToAddress(uint32_t* address, const YiDebSymbolQuery* query) { return YiDebSymbolToAddress(address, query); }
int32_t YciDebGetSymbolValue(char* text, uint32_t* value, int32_t* kind, const YiDebSymbolQuery* query) { return YiDebGetSymbolValue(text, value, kind, query); }
int32_t YciDebCancelEvent(int32_t count, const uint32_t* numbers) { return YiDebCancelEvent(count, numbers); }
int32_t YciDebEnableEvent(int32_t count, const uint32_t* numbers) { return YiDebEnableEvent(count, numbers); }
int32_t YciDebDisableEvent(int32_t count, const uint32_t* numbers) { return YiDebDisableEvent(count, numbers); }
int32_t YciDebInitEvent(void) { return YiDebInitEvent(); }
int32_t YciDebInitSequence(void) { return YiDebInitSequence(); }
int32_t YciDebSetSequenceEvent(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) { return YiDebSetSequenceEvent(a, b, c, d, e); }
int32_t YciDebCancelSequenceEvent(int32_t a, int32_t b) { return YiDebCancelSequenceEvent(a, b); }
YiWord YciDebExecCall(const char* name) { return YiDebExecCall(name); }
int32_t YciDebFillMemoryWithData(const uint32_t* record) { return YiDebFillMemoryWithData(record); }
YiWord YciDebGetFirstSourceWindow(void) { return YiDebGetFirstSourceWindow(); }
YiWord YciDebGetNextSourceWindow(YiWord* position) { return YiDebGetNextSourceWindow(position); }
YiWord YciDebGetActiveSourceWindow(void) { return YiDebGetActiveSourceWindow(); }
void YciDebGetBreakMCUStatus(void* buffer) { YiDebGetBreakMCUStatus(buffer); }
void YciDebGetErrorMessage(char* buffer) { YiDebGetErrorMessage(buffer); }
int32_t YciDebGetFirstFuncList(void) { return YiDebGetFirstFuncList(); }
int32_t YciDebGetFirstSourceList(void) { return YiDebGetFirstSourceList(); }
int32_t YciDebGetNextSourceList(int32_t* unit, char* buffer) { return YiDebGetNextSourceList(unit, buffer); }
int32_t YciDebGetNextFuncList(int32_t* unit, char* file, YiDebStringList* functions) { return YiDebGetNextFuncList(unit, file, functions); }
int32_t YciDebGetSymbolSize(uint32_t* size, uint32_t* second, const YiDebSymbolQuery* query) { return YiDebGetSymbolSize(size, second, query); }
int32_t YciDebSetEvent(const YiDebBreakInfo* record) { return YiDebSetEvent(record); }
int32_t YciDebGetIOPortCount(int32_t kind) { return YiDebGetIOPortCount(kind); }
int32_t YciDebSetIOPort(int32_t kind, uint32_t address, int32_t size) { return YiDebSetIOPort(kind, address, size); }
int32_t YciDebCancelIOPort(int32_t kind, uint32_t address) { return YiDebCancelIOPort(kind, address); }
void YciDebResetIOPort(int32_t kind) { YiDebResetIOPort(kind); }
int32_t YciDebHasDebugInfo(void) { return YiDebHasDebugInfo(); }
void YciDebIsPrintErrorToDialog(int32_t* mask) { YiDebIsPrintErrorToDialog(mask); }
void YciDebSetPrintErrorToDialog(int32_t mask) { YiDebSetPrintErrorToDialog(mask); }
int32_t YciDebOpenSourceWindow(const char* file, int32_t line) { return YiDebOpenSourceWindow(file, line); }
void YciDebRefreshWindows(void) { YiDebRefreshWindows(); }

// ---- External interrupts ----

int32_t YciDebSetExtInt(int32_t number, int32_t flag, uint32_t value) {
  ExportGuard guard;
  // The port table counts from 0 while callers pass vector numbers. With a first vector of 16,
  // number 18 gives index 2, and number 15 gives -1 and is refused.
  const int32_t index = number - firstVector();
  if (index < 0 || !Core()) return 0;
  EngineLockGuard engine(EngineLock());
  // A nonzero flag is passed as kind 1 and zero as kind 2. The table answers 0 for success, which
  // is turned round into the export's 1.
  return Core()->portTable.ExtIntSet(index, flag ? 1 : 2, value, 1) == 0 ? 1 : 0;
}

// Uses the same shift from vector to index as YciDebSetExtInt, and likewise turns the table's 0
// into 1.
int32_t YciDebDelExtInt(int32_t number) {
  ExportGuard guard;
  const int32_t index = number - firstVector();
  if (index < 0 || !Core()) return 0;
  EngineLockGuard engine(EngineLock());
  return Core()->portTable.ExtIntCancel(index) == 0 ? 1 : 0;
}

int32_t YciDebGetExtInt(int32_t number, int32_t* flag, uint32_t* value) {
  ExportGuard guard;
  const int32_t index = number - firstVector();
  // Both output pointers are required, and they are written only after the table read succeeds, so
  // on a 0 result the caller's variables keep their old contents.
  if (index < 0 || !Core() || !flag || !value) return 0;
  EngineLockGuard engine(EngineLock());
  uint32_t kind = 0, period = 0;
  // Kind 1 reads back as flag 1 and any other kind as 0, which reverses the mapping made in
  // YciDebSetExtInt.
  if (Core()->portTable.ExtIntGet(index, &kind, &period) != 0) return 0;
  *flag = kind == 1 ? 1 : 0;
  *value = period;
  return 1;
}

// ---- Cycles ----

int32_t YciDebGetTotalCycle(uint32_t* low, uint32_t* high) {
  ExportGuard guard;
  if (!low || !high) return 0;
  EngineLockGuard engine(EngineLock());
  uint32_t record[19] = {};
  // A failed read and a record whose word 1 is zero are treated alike: the result is 0, the
  // outputs stay unwritten, and the error list is cleared so that this query leaves nothing in it.
  // Otherwise words 10 and 11 are the low and high halves of the count.
  if (upReadTimer(record) != 0 || record[1] == 0) {
    dbgClearErrors();
    return 0;
  }
  *low = record[10];
  *high = record[11];
  return 1;
}

// A failed clear still counts as success when the latest error is kErrNotBuiltIn. Any other
// failure returns 0 and leaves its errors in the list.
int32_t YciDebClearCycle(void) {
  ExportGuard guard;
  EngineLockGuard engine(EngineLock());
  if (upClearTimer() == 0) return 1;
  const int n = dbgGetErrorCount();
  // The count is tested first because an empty list would make the index n - 1 equal to -1.
  if (n > 0 && dbgGetErrorCode(n - 1) == kErrNotBuiltIn) {
    dbgClearErrors();
    return 1;
  }
  return 0;
}

// ---- Timers ----

int32_t YciDebGetTimerMaxcount(void) { return CPortTable::kTimers; }

int32_t YciDebSetTimeout(int32_t timer, uint32_t high, uint32_t low, int32_t set) {
  ExportGuard guard;
  // Valid timers run from 0 to kTimers - 1. A zero set is refused before the port table is
  // reached.
  if (!Core() || timer < 0 || timer >= CPortTable::kTimers || !set) return 0;
  EngineLockGuard engine(EngineLock());
  // TimerSet signals success with 1, unlike the ExtInt calls of the same table, which signal it
  // with 0.
  return Core()->portTable.TimerSet(timer, high, low, set) == 1 ? 1 : 0;
}

int32_t YciDebClearTimeout(int32_t timer) {
  ExportGuard guard;
  if (!Core()) return 0;
  EngineLockGuard engine(EngineLock());
  // As with TimerSet, 1 is the success answer here.
  return Core()->portTable.TimerClear(timer) == 1 ? 1 : 0;
}

// ---- Source path of an address ----

int32_t YciDebAddressToPath(uint32_t address, char* path) {
  // The path is found in two steps: the line information names the source file, then srcFindFile
  // turns that name into a path. If either step yields nothing, the result is 0 and the error list
  // is cleared.
  ExportGuard guard;
  if (!path) return 0;
  EngineLockGuard engine(EngineLock());
  const TargetAddress a{address, 0, 0};
  SourcePosition pos{nullptr, 0};
  if (symAddressToLineno(&a, &pos) == 0 || !pos.fileName) {
    dbgClearErrors();
    return 0;
  }
  char full[4096] = "";
  if (srcFindFile(pos.fileName, full) == 0 || !full[0]) {
    dbgClearErrors();
    return 0;
  }
  if (full[0] != '/') {
    // A file found against the current folder: its full path.
    char absolute[PATH_MAX];
    // realpath returns null when the path cannot be resolved, for instance because a folder on it
    // is missing; the caller's buffer is then left unwritten.
    if (!realpath(full, absolute)) return 0;
    // Both branches hand CopyText the size 261, so the caller's buffer has to be at least that
    // large.
    CopyText(absolute, path, 261);
    return 1;
  }
  CopyText(full, path, 261);
  return 1;
}

}  // extern "C"
