// The outside-tool interface's target function calls: by call text, by
// call record with typed arguments, and the tool's own call that runs to
// its end within one call.
#include <cstring>
#include <string>
#include <vector>

#include "expr/expr.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/engine.h"
#include "kzdbg/error_sink.h"
#include "kzdbgmod/exports.h"
#include "core_ops.h"
#include "module_state.h"
#include "run/target_calls.h"
#include "run/registers.h"
#include "run/vectors.h"
#include "symbols/units.h"

using namespace dbgmod;

namespace {

constexpr uint16_t kRegR4 = 4, kRegR12 = 12, kRegIFlag = 0x2616, kRegSFlag = 0x2716;
constexpr uint32_t kSysCallVector = 64;


// Interrupts are accepted (the I flag is set); a flag that cannot be read
// counts as clear.
bool interruptsAccepted() {
  uint32_t i = 0;
  if (urReadRegister(kRegIFlag, &i) != 0) {
    dbgClearErrors();
    return false;
  }
  return i != 0;
}

// The tool's completion callback: the engine's hook is one function, so
// dbgmod keeps the tool's and passes the name on.
YiiCallCompletion g_completion = nullptr;
void completionHook(uintptr_t name) {
  YiiCallCompletion c = g_completion;
  g_completion = nullptr;
  if (c) c(YiWord(name));
}


// A refused call text: the first engine error decides.
int32_t callTextFailure() {
  const int e = firstError();
  dbgClearErrors();
  switch (e) {
    case 268: case 273: case 274: case 3: case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 16:
    case 17: case 28: case 29: case 30: case 31: case 32: case 33: case 35:
      return -2;
    case 276:
      return -5;
    default:
      return -1;
  }
}

// Registers the completion and starts the run asynchronously; a refused
// start ends the call.
int32_t startCall(YiiCallCompletion completion) {
  {
    EngineLockGuard engine(EngineLock());
    g_completion = completion;
    ufSetCompletionHook(completion ? completionHook : nullptr);
  }
  if (Core()->StartExecutionAsync(1, 0, 1) == 0) return 0;
  EngineLockGuard engine(EngineLock());
  dbgClearErrors();
  ufSetCompletionHook(nullptr);
  g_completion = nullptr;
  ufEndCall();
  dbgClearErrors();
  return -1;
}

// Splits at commas outside quoted texts and braces.
std::vector<std::string> splitArguments(const char* text) {
  std::vector<std::string> out;
  std::string piece;
  int braces = 0;
  char quote = 0;
  for (const char* p = text; *p; ++p) {
    const char c = *p;
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '{') {
      ++braces;
    } else if (c == '}' && braces > 0) {
      --braces;
    } else if (c == ',' && braces == 0) {
      out.push_back(piece);
      piece.clear();
      continue;
    }
    piece += c;
  }
  if (!piece.empty() || !out.empty()) out.push_back(piece);
  return out;
}

// A value matched with its descriptor: integers take the descriptor's
// size, floating values are converted to it; the signed flag is the
// descriptor's. False for a kind mismatch or a failed conversion.
bool matchArgument(ExprValue& v, const YiiCallArgKind& k) {
  if (k.kind == 0) {
    if (v.kind != EXPR_KIND_INTEGER) return false;
    v.size = k.size;
  } else if (k.kind == 1) {
    if (v.kind != EXPR_KIND_FLOAT) return false;
    if ((v.size != k.size || v.reserved != 0) && exprConvertFloatValue(&v, k.size) != 0) {
      dbgClearErrors();
      return false;
    }
  } else {
    return false;
  }
  v.isSigned = k.isSigned ? 1 : 0;
  return true;
}

}  // namespace

void dbgmod::FinishToolCall() {
  if (!g_completion) return;
  {
    EngineLockGuard engine(EngineLock());
    if (ufIsCallPending()) return;
    if (ufGetCompletionHook() == completionHook) ufSetCompletionHook(nullptr);
  }
  completionHook(reinterpret_cast<uintptr_t>(ufGetCalledName()));
}

extern "C" {

int32_t YiiDebuggerExecuteCallFunction(const char* text, int32_t flag, YiiCallCompletion completion) {
  ExportGuard guard;
  if (!started() || executing()) return -1;
  {
    EngineLockGuard engine(EngineLock());
    if (flag && !interruptsAccepted()) return -1;
    if (!text) return -2;
    ufSetCallOption(0);
    if (ufCallFunction(text, flag ? 1 : 0) != 0) return callTextFailure();
  }
  return startCall(completion);
}

int32_t YiiDebuggerExecuteCallFunctionEx(const YiiCallRecord* call, const YiiCallArgs* args,
                                         YiiCallCompletion completion) {
  ExportGuard guard;
  if (!started() || executing()) return -1;
  {
    EngineLockGuard engine(EngineLock());
    if (call && call->kind == 0 && !interruptsAccepted()) return -1;
    if (!call || !args || call->kind > 5) return -2;
    if (args->count >= 1 && (!args->text || !args->kinds)) return -2;
    if (call->kind >= 2 && call->value == 0) return -2;
    UfCallDesc desc{};
    desc.interrupt = call->kind == 0 ? 1 : 0;
    desc.returnSize = call->kind >= 2 ? call->value : 0;
    desc.structReturn = call->kind == 3 ? 1 : 0;
    desc.areaNeeded = call->kind == 3 ? 1 : 0;
    desc.floating = call->kind == 4 ? 1 : 0;
    desc.further = call->kind == 5 ? 1 : 0;
    desc.pointerSize = call->addressSize == 2 || call->addressSize == 4 ? call->addressSize
                       : symHasLongAddresses()                         ? 4
                                                                       : 2;
    std::vector<ExprValue> values;
    if (args->count > 0) {
      const std::vector<std::string> pieces = splitArguments(args->text);
      if (pieces.size() != args->count) return -2;
      for (size_t i = 0; i < pieces.size(); ++i) {
        ExprValue v{};
        if (exprEvaluateText(pieces[i].c_str(), &v) != 0) {
          dbgClearErrors();
          return -2;
        }
        if (!matchArgument(v, args->kinds[i])) return -2;
        values.push_back(v);
      }
    }
    ufSetCallOption(0);
    const TargetAddress function{call->function, 0, 0};
    if (ufCallFunctionEx(&function, &desc, uint32_t(values.size()), values.data()) != 0) {
      const int e = firstError();
      dbgClearErrors();
      return e == 276 ? -5 : -1;
    }
  }
  return startCall(completion);
}

int32_t YiiDebugger_tif_cal_fnc(const YiTifCallRecord* record, int32_t request) {
  ExportGuard guard;
  if (!started() || executing()) return -227;
  if (!record || record->count > 4) return -145;
  int prepared = 0;
  {
    EngineLockGuard engine(EngineLock());
    ufSetToolCall(uint32_t(request));
    if (!interruptsAccepted()) {
      prepared = dbgSetError(1283);
    } else if ((prepared = ufPrepareCall()) == 0) {
      bool ok = urWriteRegister(kRegR12, record->function) == 0;
      for (uint32_t i = 0; ok && i < record->count; ++i)
        ok = record->args[i].value && urWriteRegister(uint16_t(kRegR4 + i), *record->args[i].value) == 0;
      ok = ok && urWriteRegister(kRegIFlag, 0) == 0 && urWriteRegister(kRegSFlag, 0) == 0;
      UfCallDesc desc{};
      desc.interrupt = 1;
      uint32_t entry = 0;
      ok = ok && ufBuildCallFrame(0, nullptr, &desc) == 0 && uvReadVector(kSysCallVector, &entry) == 0 &&
           urWriteRegister(kRegPc, entry) == 0;
      if (!ok) {
        ufEndCall();
        prepared = -1;
      }
    }
    if (prepared != 0) {
      const int e = firstError();
      dbgClearErrors();
      return e == 276 ? -226 : -227;
    }
  }
  const int ran = Core()->RunAndWait(1, 0, 1);
  Core()->ProgressEnd();
  EngineLockGuard engine(EngineLock());
  UfCallResult result{};
  if (ran != 0 || ufGetCallResultRecord(&result) != 0) {
    const int e = firstError();
    dbgClearErrors();
    if (ufIsCallPending()) ufEndCall();
    dbgClearErrors();
    return e == 276 ? -226 : -227;
  }
  if (record->result) *record->result = result.value.low;
  return 0;
}

}  // extern "C"
