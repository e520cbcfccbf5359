// YiDeb exports of symbols, the source base folder, the sequencer hooks
// and the target function call by name.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/numbers.h"
#include "expr/expr.h"
#include "expr/value.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/dispatcher.h"
#include "kzdbg/engine.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/exec_control.h"
#include "kzdbgmod/exports.h"
#include "module_state.h"
#include "run/target_calls.h"
#include "run/registers.h"
#include "symbols/enumerate.h"
#include "symbols/sources.h"

using namespace dbgmod;

namespace {

// The name of a symbol query: word 1 as it stands (mode non-zero), else
// UNIT\FUNCTION\NAME of the parts given.
std::string queryName(const YiDebSymbolQuery* q) {
  if (!q->name) return std::string();
  if (q->mode) return q->name;
  std::string name;
  if (q->unit && *q->unit) name += std::string(q->unit) + "\\";
  if (q->function && *q->function) name += std::string(q->function) + "\\";
  return name + q->name;
}
}  // namespace

extern "C" {

int32_t YiDebSymbolToAddress(uint32_t* address, const YiDebSymbolQuery* query) {
  ExportGuard guard;
  if (!address || !query || !query->name || !started()) return 0;
  EngineLockGuard engine(EngineLock());
  TargetAddress a{};
  if (exprTextToAddress(queryName(query).c_str(), &a) != 0) {
    dbgClearErrors();
    return 0;
  }
  *address = a.offset;
  return 1;
}

int32_t YiDebAddressToSymbol(uint32_t address, const YiDebSymbolQuery* query) {
  ExportGuard guard;
  if (!query || !query->name || query->size <= 0 || !started()) return 0;
  EngineLockGuard engine(EngineLock());
  const TargetAddress a{address, 0, 0};
  return symAddressToName(&a, const_cast<char*>(query->name), uint32_t(query->size));
}

int32_t YiDebGetSymbolValue(char* text, uint32_t* value, int32_t* kind, const YiDebSymbolQuery* query) {
  ExportGuard guard;
  if (!text || !value || !kind || !query || !started()) return 0;
  EngineLockGuard engine(EngineLock());
  ExprValue v{};
  if (exprEvaluateText(queryName(query).c_str(), &v) != 0) {
    dbgClearErrors();
    return 0;
  }
  char buffer[128] = "";
  if (!numFormatValue(buffer, &v, 10, 0)) return 0;
  CopyText(buffer, text, 128);
  *kind = int32_t(v.kind);
  *value = v.kind == 0 ? v.value.integer.low : 0;
  return 1;
}

// 1 when the loaded program reads its units' debug information on demand.
int32_t YiDebFileCheckOndemand(void) {
  ExportGuard guard;
  EngineLockGuard engine(EngineLock());
  return symIsLoaded() && symIsOnDemand() ? 1 : 0;
}

int32_t YiDebGetFirstFuncList(void) {
  ExportGuard guard;
  return Core() && Core()->varEngine.Loaded() ? 1 : 0;
}
int32_t YiDebGetFirstSourceList(void) { return YiDebGetFirstFuncList(); }

void YiDebPathSetSourceBaseName(const char* path, int32_t) {
  ExportGuard guard;
  if (!path) return;
  EngineLockGuard engine(EngineLock());
  srcSetBaseDir(path, 0);
}

// The engine's sequencer hooks answer constants.
int32_t YiDebSetSequenceEvent(int32_t, int32_t, int32_t, int32_t, int32_t) {
  ExportGuard guard;
  if (Core()) Core()->winUpdater.WinMgrUpdateAll(0);
  return 0;
}
int32_t YiDebCancelSequenceEvent(int32_t, int32_t) {
  ExportGuard guard;
  if (Core()) Core()->winUpdater.WinMgrUpdateAll(0);
  return 0;
}

YiWord YiDebExecCall(const char* name) {
  ExportGuard guard;
  if (!name || !started()) return 0;
  CCmdDispatcher& d = DebDispatcher();
  d.ExecuteCommandLine("Clear Call");
  const int radix = urGetDefaultRadix();
  urSetDefaultRadix(16);
  const std::string line = "CALL " + std::string(name);
  YiWord result = 0;
  if (d.ExecuteCommandLine(line.c_str()) == 0) result = reinterpret_cast<YiWord>(ufGetCallResult());
  urSetDefaultRadix(radix);
  ErrorsShow();
  return result;
}

}  // extern "C"
