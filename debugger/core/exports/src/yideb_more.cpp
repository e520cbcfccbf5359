// More YiDeb exports: window and state queries, monitoring, the DDE
// command path, symbols, simulated ports, errors and paths.
#include <cstring>
#include <string>
#include <vector>

#include "kzdbg/deb_core.h"
#include "kzdbg/dispatcher.h"
#include "kzdbg/engine.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/exec_control.h"
#include "kzdbg/pqdi_wrap.h"
#include "kzdbgmod/exports.h"
#include "kzsys/text.h"
#include "core_ops.h"
#include "module_state.h"
#include "base/text.h"
#include "run/go_step.h"
#include "symbols/enumerate.h"
#include "symbols/lines.h"

using namespace dbgmod;

namespace {
// A message line in the host's code page.
std::string hostText(const std::string& text) {
  std::string out;
  return kzsys::utf8_to_sjis(text, out) ? out : text;
}
constexpr uint32_t kMonitoringDefaultMs = 1000;
}  // namespace

extern "C" {

// ---- Windows and state ----

// The selected text of the workspace page, else of the active window.
int32_t YiDebGetSelection(char* buffer) {
  ExportGuard guard;
  if (buffer) buffer[0] = 0;
  std::string text;
  if (!Core() || !DebSelectedText(*Core(), 2049, &text)) return 0;
  if (buffer) std::memcpy(buffer, text.c_str(), text.size() + 1);
  return int32_t(text.size());
}
int32_t YiDebGetSaveFlag(void) {
  ExportGuard guard;
  return Core() ? Core()->debSetting.saveFlag : 0;
}
int32_t YiDebCheckActiveMDI(void) {
  ExportGuard guard;
  return Core() && Core()->winUpdater.WinMgrGetActiveKind() != -1 ? 1 : 0;
}
int32_t YiDebCheckActiveMDISource(void) {
  ExportGuard guard;
  if (!Core()) return 0;
  const int kind = Core()->winUpdater.WinMgrGetActiveKind();
  return isSource(kind) ? 1 : 0;
}
int32_t YiDebCheckPaste(void) {
  ExportGuard guard;
  DebWndRequest q;
  q.nCode = 26;
  return Core() ? Core()->winUpdater.WinMgrQueryActive(&q) : 0;
}
int32_t YiDebCheckProperty(void) {
  ExportGuard guard;
  DebWndRequest q;
  q.nCode = 11;
  return Core() ? Core()->winUpdater.WinMgrQueryActive(&q) : 0;
}
int32_t YiDebCheckPrjWinProperty(void) {
  ExportGuard guard;
  DebWndRequest q;
  q.nCode = 11;
  return Core() ? Core()->debTreePage.Execute(&q) : 0;
}
int32_t YiDebCheckAllSelect(void) { return 0; }
void YiDebRefreshWindows(void) {
  ExportGuard guard;
  if (Core()) Core()->winUpdater.WinMgrUpdateAll(0);
}
void YiDebSetCommandHelpPath(const char* path) {
  ExportGuard guard;
  if (Core() && path) Core()->commandHelpPath = path;
}
int32_t YiDebGetActivePfmWindow(void) { return 0; }
void YiDebPfmCopy(void) {}
void YiDebIceServerNotify(int32_t, YiWord) {}

// ---- Monitoring ----

void YiDebMonitoringNotify(void) {
  ExportGuard guard;
  if (!started()) return;
  // While the RAM checker logs, a tick is one read appended to its log.
  if (Core()->execControl.ExecIsRamLogging()) {
    Core()->winUpdater.MonitorTick();
    return;
  }
  Core()->monitoring = PqdiGetDebugType() == 1 ? 1 : 0;
  // During a run the monitored windows read the running target (update
  // 36); between runs the ordinary update.
  if (Core()->IsExecuting()) Core()->MonitorRefresh();
  else Core()->winUpdater.WinMgrUpdateAll(0);
  Core()->monitoring = 0;
}
void YiDebMonitoringFail(void) {
  ExportGuard guard;
  if (Core()) Core()->execControl.ExecRequestForcedStop();
}
int32_t YiDebMonitoringGetElapse(void) {
  ExportGuard guard;
  if (started())
    if (const int ms = Core()->winUpdater.MonitorInterval(); ms > 0) return ms;
  return int32_t(kMonitoringDefaultMs);
}

// ---- The DDE command path ----

int32_t YiDebDDESetExecCommand(const char* line) {
  ExportGuard guard;
  if (!line) return -2;
  return DebDispatcher().ExecuteCommandLine(line);
}
int32_t YiDebDDECheckExecCommand(void) { return DebDispatcher().busy; }
void YiDebDDEClearAbortCommand(void) {
  ExportGuard guard;
  if (Core()) Core()->ProgressEnd();
}

// ---- The stop record ----

void YiDebGetBreakMCUStatus(void* buffer) {
  ExportGuard guard;
  if (!buffer) return;
  std::memset(buffer, 0, 92);
  if (!started()) return;
  EngineLockGuard engine(EngineLock());
  PqdiExecStatus status{};
  if (ugReadStopStatus(&status) == 0) std::memcpy(buffer, &status, std::min<size_t>(92, sizeof status));
}

// ---- Symbols ----

int32_t YiDebHasDebugInfo(void) {
  ExportGuard guard;
  return Core() && Core()->varEngine.Loaded() ? 1 : 0;
}

int32_t YiDebAddressToLineno(uint32_t address, YiDebBreakInfo* record) {
  ExportGuard guard;
  if (!record || !started()) return 0;
  EngineLockGuard engine(EngineLock());
  const TargetAddress a{address, 0, 0};
  SourcePosition pos{nullptr, 0};
  if (symAddressToLineno(&a, &pos) == 0 || !pos.fileName) {
    dbgClearErrors();
    return 0;
  }
  record->flags |= 0x3;
  CopyText(pos.fileName, record->text);
  record->line = int32_t(pos.line);
  return 1;
}

int32_t YiDebAddressToLinenoForce(uint32_t address, YiDebBreakInfo* record) {
  return YiDebAddressToLineno(address, record);
}

// ---- Simulated ports (kind non-zero input, 0 output) ----

int32_t YiDebGetIOPortCount(int32_t kind) {
  ExportGuard guard;
  return Core() ? Core()->portTable.PortCount(kind ? 0 : 1) : 0;
}

int32_t YiDebSetIOPort(int32_t kind, uint32_t address, int32_t size) {
  ExportGuard guard;
  if (!Core()) return 0;
  IoPortSlot r;
  r.inUse = 1;
  r.address = TargetAddress{address, 0, 0};
  r.sizeCode = size == 2 ? 1 : size == 4 ? 2 : 0;
  r.dataFile = 1;
  std::strcpy(r.name, "NUL");
  EngineLockGuard engine(EngineLock());
  const int result = kind ? Core()->portTable.PortSetInput(r) : Core()->portTable.PortSetOutput(r);
  return result == 0 ? 1 : 0;
}

int32_t YiDebCancelIOPort(int32_t kind, uint32_t address) {
  ExportGuard guard;
  if (!Core()) return 0;
  EngineLockGuard engine(EngineLock());
  return Core()->portTable.PortClearAt(kind ? 0 : 1, TargetAddress{address, 0, 0}) == 0 ? 1 : 0;
}

void YiDebResetIOPort(int32_t kind) {
  ExportGuard guard;
  if (!Core()) return;
  EngineLockGuard engine(EngineLock());
  Core()->portTable.PortClearAll(kind ? 0 : 1);
}

// ---- Errors (without the guard) ----

int32_t YiDebErrorRegistNumber(const int32_t* (*function)(void)) {
  if (!function) return -1;
  const int32_t* code = function();
  if (!code) return -1;
  return ErrorPush(uint16_t(*code));
}

int32_t YiDebErrorOutput(void) {
  ErrorsShow();
  return dbgGetErrorCount();
}

int32_t YiDebErrorOutputString(const char* text, int32_t) {
  if (!text) return -1;
  return ShowErrorMessage(text, 0);
}

int32_t YiDebErrorGetString(int32_t n, char* buffer) {
  if (dbgGetErrorCount() == 0) return -1;
  uint16_t code = 0;
  uint32_t id = 0;
  // FormatErrorMessage removes the first entry: the text is taken from a
  // copy of the codes and the stack is rebuilt.
  std::string text;
  const int count = dbgGetErrorCount();
  if (n >= 0 && n < count) {
    std::vector<uint16_t> codes;
    for (int i = 0; i < count; ++i) codes.push_back(dbgGetErrorCode(i));
    text = FormatErrorMessage(n, &code, &id, 0);
    dbgClearErrors();
    for (uint16_t c : codes) ErrorPush(c);
  }
  CopyText(hostText(text), buffer);
  return n;
}

void YiDebGetErrorMessage(char* buffer) {
  if (!buffer) return;
  uint16_t code = 0;
  uint32_t id = 0;
  CopyText(dbgGetErrorCount() ? hostText(FormatErrorMessage(0, &code, &id, 0)) : std::string(), buffer);
  ErrorsShow();
}

// ---- Paths ----

int32_t YiDebPathGetDirectoryName(const char* path, char* buffer) {
  if (!path || !buffer) return 0;
  char out[1024] = "";
  txtGetDirectory(path, out);
  CopyText(out, buffer);
  return 0;
}

}  // extern "C"
