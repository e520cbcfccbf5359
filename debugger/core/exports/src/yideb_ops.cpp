// YiDeb exports over the command operations (file, window and edit
// commands of DebCommandOps), events, the monitoring memory access, the
// memory fill and the error output settings.
#include <cstring>
#include <string>

#include "kzdbg/deb_core.h"
#include "kzdbg/engine.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/exec_control.h"
#include "kzdbg/module_wrap.h"
#include "kzdbg/pqdi_wrap.h"
#include "kzdbgmod/commands.h"
#include "kzdbgmod/exports.h"
#include "module_state.h"
#include "run/memory.h"
#include "run/events.h"
#include "run/vectors.h"

using namespace dbgmod;

namespace {
DebCommandOps& ops() { return DebCommandOps::Instance(); }

// Target order (big-endian) bytes of a value of size 1, 2 or 4.
uint32_t packed(uint32_t v, int size, uint8_t* out) {
  for (int i = 0; i < size; ++i) out[i] = uint8_t(v >> (8 * (size - 1 - i)));
  return uint32_t(size);
}
}  // namespace

extern "C" {

// ---- Window and file commands ----

int32_t YiDebWindowRefresh(void) {
  ExportGuard guard;
  return ops().DoWindowRefresh(nullptr);
}
int32_t YiDebWindowRefreshAll(void) {
  ExportGuard guard;
  return ops().DoWindowRefreshAll(nullptr);
}
int32_t YiDebSetupFont(void) {
  ExportGuard guard;
  return ops().DoWindowFont(nullptr);
}
int32_t YiDebSetupColor(void) {
  ExportGuard guard;
  return ops().DoWindowColor(nullptr);
}

int32_t YiDebOpenSourceWindow(const char* file, int32_t line) {
  ExportGuard guard;
  if (!file) return -1;
  if (started()) {
    DebCmdRequest r;
    r.flags = DebCmdRequest::kText | DebCmdRequest::kNumber;
    r.text = file;
    r.number = line;
    return ops().DoOpenSourceFile(&r) == 0 ? 0 : -1;
  }
  return CmnWrap().YciCmnOpenFileLine(file, line) == 0 ? -1 : 0;
}

int32_t YiDebFileLoadSource(const char* file, int32_t line) {
  ExportGuard guard;
  DebCmdRequest r;
  r.flags = DebCmdRequest::kText | DebCmdRequest::kNumber;
  r.text = file;
  r.number = line;
  const int result = ops().DoOpenSourceFile(&r);
  ErrorsShow();
  return result;
}

int32_t YiDebFileLoadObject(void) {
  ExportGuard guard;
  const int result = ops().DoLoadModuleFile(nullptr);
  if (Core()) Core()->ProgressEnd();
  ErrorsShow();
  return result;
}

int32_t YiDebFileClose(void) {
  ExportGuard guard;
  return ops().DoCloseWindow(nullptr) == 0 ? 1 : 0;
}

// The source windows through their template: a position to start from,
// then each window's requested name (a text that lives with the window);
// the active one's name.
namespace {
int querySources(DebWndRequest* q) {
  CDebWndTemplate* t = Core() && Core()->IsDebugStarted() ? Core()->winUpdater.Template(kWndSource) : nullptr;
  return t ? t->Query(q) : 0;
}
}  // namespace

YiWord YiDebGetFirstSourceWindow(void) {
  ExportGuard guard;
  DebWndRequest q;
  q.nCode = 23;
  return querySources(&q) == 1 ? YiWord(q.nValue) : 0;
}
YiWord YiDebGetNextSourceWindow(YiWord* position) {
  ExportGuard guard;
  if (!position) return 0;
  DebWndRequest q;
  q.nCode = 24;
  q.nValue = uint32_t(*position);
  if (querySources(&q) != 1) return 0;
  *position = YiWord(q.nValue);
  return reinterpret_cast<YiWord>(q.pszText);
}
YiWord YiDebGetActiveSourceWindow(void) {
  ExportGuard guard;
  DebWndRequest q;
  q.nCode = 25;
  return querySources(&q) == 1 ? reinterpret_cast<YiWord>(q.pszText) : 0;
}

// ---- Events ----

int32_t YiDebInitEvent(void) {
  ExportGuard guard;
  if (!started()) return -1;
  EngineLockGuard engine(EngineLock());
  const int r = utResetEvents();
  Core()->winUpdater.WinMgrUpdateAll(0);
  return r;
}

static int32_t eventList(int (*op)(uint32_t, const uint32_t*), int32_t count, const uint32_t* numbers) {
  ExportGuard guard;
  if (!started()) return -1;
  if (count < 0 || (count > 0 && !numbers)) return -2;
  EngineLockGuard engine(EngineLock());
  const int r = op(uint32_t(count), numbers);
  Core()->winUpdater.WinMgrUpdateAll(0);
  return r;
}
int32_t YiDebCancelEvent(int32_t count, const uint32_t* numbers) {
  return eventList(utCancelDataEvents, count, numbers);
}
int32_t YiDebEnableEvent(int32_t count, const uint32_t* numbers) {
  return eventList(utEnableDataEvents, count, numbers);
}
int32_t YiDebDisableEvent(int32_t count, const uint32_t* numbers) {
  return eventList(utDisableDataEvents, count, numbers);
}
int32_t YiDebInitSequence(void) {
  ExportGuard guard;
  if (!started()) return -1;
  EngineLockGuard engine(EngineLock());
  const int r = utResetEventModes();
  Core()->winUpdater.WinMgrUpdateAll(0);
  return r;
}

// ---- Memory through the monitoring access ----

int32_t YiDebSetMemoryMon(uint32_t address, YiWord data, int32_t size, uint32_t flag) {
  ExportGuard guard;
  if (!started()) return 0;
  uint8_t bytes[4];
  const void* out = bytes;
  uint32_t count;
  if (size == 0) {
    const char* text = reinterpret_cast<const char*>(data);
    if (!text) return 0;
    out = text;
    count = uint32_t(std::strlen(text));
  } else if (size == 1 || size == 2 || size == 4) {
    count = packed(uint32_t(data), size, bytes);
  } else {
    return 0;
  }
  if (count == 0) return 0;
  const TargetAddress a{address, 0, 0};
  return PqdiMemWriteMonW(&a, 0, uint16_t(count), out, flag) == 0 ? int32_t(size == 0 ? count : 1) : 0;
}

int32_t YiDebGetMemoryMon(uint32_t address, uint32_t* value, int32_t size, uint32_t flag) {
  ExportGuard guard;
  if (value) *value = 0;
  if (!value || !started()) return 0;
  const uint16_t want = size == 0 || size == 1 ? 1 : size == 2 ? 2 : size == 4 ? 4 : 0;
  if (!want) return 0;
  uint8_t bytes[4] = {};
  uint16_t n = want;
  const TargetAddress a{address, 0, 0};
  if (PqdiMemReadMonW(&a, 0, &n, bytes, flag) != 0 || n != want) return 0;
  uint32_t v = 0;
  for (uint16_t i = 0; i < want; ++i) v = (v << 8) | bytes[i];
  *value = v;
  return 1;
}

// ---- Memory fill ----

int32_t YiDebFillMemoryWithData(const uint32_t* record) {
  ExportGuard guard;
  if (!started()) return -1;
  if (!record) return -2;
  uint32_t unit = record[2] ? record[2] : 1;
  if (unit != 1 && unit != 2 && unit != 4) return -2;
  uint8_t pattern[4];
  packed(record[3], int(unit), pattern);
  int r;
  {
    EngineLockGuard engine(EngineLock());
    PqdiRange range{};
    range.start = TargetAddress{record[0], 0, 0};
    range.end = record[1];
    r = umFillMemory(&range, unit, record[4] ? record[4] : 1, pattern);
  }
  Core()->ProgressEnd();
  ErrorsShow();
  Core()->winUpdater.WinMgrUpdateAll(0);
  return r == 0 ? 0 : -2;
}

// ---- Where errors are shown ----

void YiDebIsPrintErrorToDialog(int32_t* mask) {
  ExportGuard guard;
  if (!mask || !Core()) return;
  const CDebSetting& s = Core()->debSetting;
  auto bits = [](int32_t word) { return (word & 2 ? 1 : 0) | (word & 1 ? 2 : 0); };
  *mask = bits(s.guiErrorOutput) | bits(s.commandErrorOutput) << 2 | bits(s.batchErrorOutput) << 4;
}

void YiDebSetPrintErrorToDialog(int32_t mask) {
  ExportGuard guard;
  if (!Core()) return;
  CDebSetting& s = Core()->debSetting;
  auto word = [](int32_t two) { return (two & 1 ? 2 : 0) | (two & 2 ? 1 : 0); };
  s.guiErrorOutput = word(mask);
  s.commandErrorOutput = word(mask >> 2);
  s.batchErrorOutput = word(mask >> 4);
}

// ---- The terminal window: each output opens it and goes to its Execute ----

namespace {
int32_t toTerminal(uint32_t code, uint32_t value, uint32_t sizeCode) {
  CDebCore* core = GetDebCore();
  if (!core) return 0;
  core->winUpdater.CreateWindowClasses();
  CDebWndTemplate* t = core->winUpdater.Template(0x100d);
  if (!t) return 0;
  if (!core->winUpdater.WinMgrIsKindOpen(0x100d)) t->Open(0, nullptr, nullptr);
  DebWndRequest r;
  r.nCode = code;
  r.nValue = value;
  r.nValue2 = sizeCode;
  t->Execute(&r);
  return 0;
}
}  // namespace

int32_t YiDebPutTerminalAscii(char c) { return toTerminal(4, static_cast<unsigned char>(c), 0); }
int32_t YiDebPutTerminalBinary(int32_t sizeCode, YiWord value) {
  return toTerminal(5, static_cast<uint32_t>(value), static_cast<uint32_t>(sizeCode));
}

// ---- Bookmarks need the debugger windows ----

int32_t YiDebEditBookMarkAllClearSrc(int32_t) { return 0; }
int32_t YiDebEditBookMarkAllClearMem(int32_t) { return 0; }

}  // extern "C"
