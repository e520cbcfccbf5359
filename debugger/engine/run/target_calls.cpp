// uf: target function calls: the frame by the KZ calling convention, the
// return break, end detection and the result.
#include "run/target_calls.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/arch.h"
#include "base/errors.h"
#include "base/numbers.h"
#include "kzdbg/engine.h"
#include "run/breaks.h"
#include "run/memory.h"
#include "run/kernel_objects.h"
#include "run/registers.h"

namespace {

constexpr uint16_t kSp = 0x600F;

struct CallState {
  bool pending = false;
  uint32_t kindWord = 0;     // 1 a debugger call, 0 a system or tool call
  bool sysCall = false;      // a kernel system call (the record below)
  bool sysResultKept = false;
  int32_t sysError = 0;      // the kernel's code at the return
  uint32_t sysRecord[4] = {};
  TargetAddress returnAddress{};
  uint32_t spAtCall = 0;
  bool area = false;
  uint32_t areaAddress = 0;
  bool resultAvailable = false;
  std::string name;
  bool haveName = false;
  uint32_t option = 0;
  UfCompletionHook hook = nullptr;
  UfCallDesc desc{};
  UfCallResult result{};
  int32_t returnKind = 0;
  int displayKind = -1;
  char text[128] = {};
  uint32_t toolResult[3] = {};
  UfCallResolver resolver = *ufEvaluatorResolver();
};
CallState g_call;

int writeReg(uint16_t id, uint32_t v) { return urWriteRegister(id, v); }
int readReg(uint16_t id, uint32_t* v) { return urReadRegister(id, v); }

int push(uint32_t* sp, uint32_t word) {
  *sp -= 4;
  ExprValue v{};
  v.kind = EXPR_KIND_INTEGER;
  v.size = 4;
  v.value.integer = I64Value{0, word, 0};
  const TargetAddress a{*sp, 0, 0};
  return umWriteValue(&a, &v);
}

uint32_t beWord(const uint8_t* b) { return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]; }

// An argument as target words, first word first.
std::vector<uint32_t> words(const ExprValue& a) {
  if (a.kind == EXPR_KIND_FLOAT) {
    if (a.size == 8) return {beWord(a.value.bytes), beWord(a.value.bytes + 4)};
    return {beWord(a.value.bytes)};
  }
  if (a.size == 8) return {a.value.integer.high, a.value.integer.low};
  return {a.value.integer.low};
}

void readResult() {
  g_call.returnKind = UF_RET_NONE;
  const UfCallDesc& d = g_call.desc;
  if (d.interrupt || d.returnSize == 0) g_call.returnKind = UF_RET_NONE;
  else if (d.structReturn) g_call.returnKind = UF_RET_STRUCT;
  else if (d.areaNeeded) g_call.returnKind = UF_RET_AREA;
  else if (d.floating) g_call.returnKind = d.returnSize == 4 ? UF_RET_FLOAT : UF_RET_DOUBLE;
  else {
    const int base = d.returnSize == 1 ? 1 : d.returnSize == 2 ? 3 : d.returnSize == 4 ? 5 : 7;
    g_call.returnKind = base + (d.isUnsigned ? 1 : 0);
  }
  uint32_t r4 = 0, r5 = 0;
  readReg(REG_R4, &r4);
  readReg(5, &r5);
  UfCallResult& r = g_call.result;
  r = UfCallResult{};
  g_call.displayKind = 0;
  uint64_t v = 0;
  switch (g_call.returnKind) {
    case UF_RET_NONE: g_call.displayKind = -1; break;
    case UF_RET_S8: v = uint64_t(int64_t(int8_t(r4))); r.isSigned = 1; r.size = 1; break;
    case UF_RET_U8: v = r4 & 0xFF; r.size = 1; break;
    case UF_RET_S16: v = uint64_t(int64_t(int16_t(r4))); r.isSigned = 1; r.size = 2; break;
    case UF_RET_U16: v = r4 & 0xFFFF; r.size = 2; break;
    case UF_RET_S32: v = uint64_t(int64_t(int32_t(r4))); r.isSigned = 1; r.size = 4; break;
    case UF_RET_U32: v = r4; r.size = 4; break;
    case UF_RET_S64: v = uint64_t(r4) << 32 | r5; r.isSigned = 1; r.size = 8; break;
    case UF_RET_U64: v = uint64_t(r4) << 32 | r5; r.size = 8; break;
    case UF_RET_FLOAT:
    case UF_RET_DOUBLE: {
      r.floating = 1;
      r.size = g_call.returnKind == UF_RET_FLOAT ? 4 : 8;
      uint8_t b[12] = {};
      for (int i = 0; i < 4; ++i) b[i] = uint8_t(r4 >> (24 - 8 * i));
      for (int i = 0; i < 4; ++i) b[4 + i] = uint8_t(r5 >> (24 - 8 * i));
      std::memcpy(&r.value, b, sizeof r.value);
      break;
    }
    case UF_RET_STRUCT: v = r4; g_call.displayKind = 1; r.size = 4; break;
    case UF_RET_AREA:
      if (g_call.area) {
        v = g_call.areaAddress;
        g_call.displayKind = 1;
        r.size = 4;
      } else {
        g_call.displayKind = -1;
      }
      break;
  }
  if (!r.floating) r.value = I64Value{0, uint32_t(v), uint32_t(v >> 32)};
  if (g_call.displayKind == -1) {
    std::snprintf(g_call.text, sizeof g_call.text, "<void>");
  } else if (g_call.displayKind == 1) {
    std::snprintf(g_call.text, sizeof g_call.text, "%08X", uint32_t(v));
  } else if (r.floating) {
    if (sfFloatToText(reinterpret_cast<const uint8_t*>(&r.value), g_call.text, int(r.size)) != 0)
      std::snprintf(g_call.text, sizeof g_call.text, "?");
  } else {
    ExprValue e{};
    e.kind = EXPR_KIND_INTEGER;
    e.size = r.size;
    e.isSigned = r.isSigned;
    e.value.integer = r.value;
    if (!numFormatValue(g_call.text, &e, 0, 1)) std::snprintf(g_call.text, sizeof g_call.text, "?");
  }
}

}  // namespace

void ufSetResolver(const UfCallResolver* r) { g_call.resolver = r ? *r : *ufEvaluatorResolver(); }

int ufPrepareCall() {
  if (g_call.pending) return dbgSetError(276);
  if (urSaveContext() != 0) return -1;
  if (urReadPC() != 0) {
    urRestoreContext();
    return -1;
  }
  g_call.returnAddress = *urGetCurrentPC();
  const int r = ubSetTempBreakKind(&g_call.returnAddress, UB_CALL_RETURN);
  if (r != 0) {
    urRestoreContext();
    return r;
  }
  g_call.pending = true;
  return 0;
}

int ufBuildCallFrame(uint32_t argc, const ExprValue* args, const UfCallDesc* desc) {
  g_call.desc = *desc;
  if (!desc->interrupt) {
    uint32_t sp = 0;
    if (readReg(kSp, &sp) != 0) return -1;
    std::vector<std::vector<uint32_t>> list;
    if (desc->areaNeeded) {
      sp -= (desc->returnSize + 3) & ~3u;
      g_call.area = true;
      g_call.areaAddress = sp;
      list.push_back({sp});
    }
    for (uint32_t i = 0; i < argc; ++i) list.push_back(words(args[i]));
    uint16_t reg = REG_R4;
    size_t firstStacked = list.size();
    std::vector<uint32_t> kept;
    for (size_t i = 0; i < list.size(); ++i) {
      if (reg > 7) {
        firstStacked = i;
        break;
      }
      for (size_t k = 0; k < list[i].size(); ++k) {
        if (reg <= 7) {
          if (writeReg(reg++, list[i][k]) != 0) return -1;
        } else {
          kept.push_back(list[i][k]);
        }
      }
    }
    for (size_t i = list.size(); i-- > firstStacked;)
      for (size_t k = list[i].size(); k-- > 0;)
        if (push(&sp, list[i][k]) != 0) return -1;
    for (size_t k = kept.size(); k-- > 0;)
      if (push(&sp, kept[k]) != 0) return -1;
    if (writeReg(kSp, sp) != 0) return -1;
    g_call.spAtCall = sp;
  }
  if (desc->interrupt) {
    uint32_t ssp = 0, ps = 0;
    if (readReg(REG_SYSTEM_STACK, &ssp) != 0 || readReg(REG_PS, &ps) != 0) return -1;
    if (push(&ssp, ps) != 0 || push(&ssp, g_call.returnAddress.offset) != 0) return -1;
    if (writeReg(REG_PS, ps & ~0x20u) != 0 || writeReg(REG_SYSTEM_STACK, ssp) != 0) return -1;
    g_call.spAtCall = ssp;
  } else if (writeReg(REG_RETURN_POINTER, g_call.returnAddress.offset) != 0) {
    return -1;
  }
  return 0;
}

int ufCallFunctionEx(const TargetAddress* function, const UfCallDesc* desc, uint32_t argc, const ExprValue* args) {
  g_call.resultAvailable = false;
  g_call.sysCall = g_call.sysResultKept = false;
  g_call.haveName = false;
  int r = ufPrepareCall();
  if (r != 0) return r;
  r = ufBuildCallFrame(argc, args, desc);
  if (r == 0) {
    g_call.kindWord = 1;
    r = writeReg(REG_PC, function->offset);
  }
  if (r != 0) {
    ufEndCall();
    return r;
  }
  return 0;
}

int ufCallFunction(const char* text, int interrupt) {
  g_call.resultAvailable = false;
  const char* open = text ? std::strchr(text, '(') : nullptr;
  if (!open) return dbgSetError(3);
  std::string name(text, size_t(open - text));
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.erase(0, 1);
  if (!g_call.resolver.resolve) return dbgSetError(17);
  UfResolvedCall call{};
  if (g_call.resolver.resolve(name.c_str(), &call) != 0) return -1;
  if (interrupt) call.desc.interrupt = 1;
  std::string rest(open + 1);
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.pop_back();
  if (rest.empty() || rest.back() != ')') return dbgSetError(3);
  rest.pop_back();
  std::vector<ExprValue> args;
  size_t start = 0;
  while (rest.find_first_not_of(" \t") != std::string::npos && start <= rest.size()) {
    size_t comma = rest.find(',', start);
    std::string piece = rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    ExprValue v{};
    if (!g_call.resolver.argument || g_call.resolver.argument(&call, uint32_t(args.size()), piece.c_str(), &v) != 0)
      return -1;
    args.push_back(v);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (g_call.resolver.parameterCount) {
    const int n = g_call.resolver.parameterCount(&call);
    if (n >= 0 && size_t(n) != args.size()) return dbgSetError(28);
  }
  const int r = ufCallFunctionEx(&call.function, &call.desc, uint32_t(args.size()), args.data());
  if (r == 0 && call.name) {
    g_call.name = call.name;
    g_call.haveName = true;
  }
  return r;
}

int ufCallSystemCall(const uint32_t record[4], const char* name) {
  g_call.kindWord = 0;
  g_call.resultAvailable = false;
  g_call.sysCall = true;
  g_call.sysResultKept = false;
  std::memcpy(g_call.sysRecord, record, sizeof g_call.sysRecord);
  g_call.name = name ? name : "";
  g_call.haveName = name != nullptr;
  return 0;
}

int ufSetToolCall(uint32_t kindWord) {
  g_call.kindWord = 0;
  g_call.sysCall = g_call.sysResultKept = false;
  uoSetCallKind(kindWord);
  return 0;
}

int ufRestoreContext() { return urRestoreContext(); }

namespace {
// The completion hook is cleared before it is called.
void callHookOnce() {
  UfCompletionHook h = g_call.hook;
  g_call.hook = nullptr;
  if (h) h(reinterpret_cast<uintptr_t>(g_call.haveName ? g_call.name.c_str() : nullptr));
}
}  // namespace

int ufEndCall() {
  int restored = 0;
  if (g_call.pending) {
    g_call.pending = false;
    g_call.area = false;
    ubClearTempBreakKind(UB_CALL_RETURN);
    restored = urRestoreContext();
  }
  if (restored != 0 || !g_call.resultAvailable) callHookOnce();
  return restored;
}

void ufReset() {
  ufEndCall();
  g_call.resultAvailable = false;
}

int ufCheckCallEnd() {
  if (!g_call.pending) return 2;
  urRefreshRegisters();
  uint32_t pc = 0, sp = 0;
  if (readReg(REG_PC, &pc) != 0) return -1;
  if (readReg(g_call.desc.interrupt ? uint16_t(REG_SYSTEM_STACK) : kSp, &sp) != 0) return -1;
  if (pc != g_call.returnAddress.offset) return 2;
  if (sp < g_call.spAtCall) return 1;
  if (g_call.kindWord == 1) {
    readResult();
  } else if (g_call.sysCall) {
    // The kernel's answer is read before the registers are restored; the
    // text is the call's result, kept for the command that issued it.
    const UoSysCallRequest request{uint16_t(g_call.sysRecord[0]), {g_call.sysRecord[1], g_call.sysRecord[2], g_call.sysRecord[3]}};
    g_call.resultAvailable = true;
    g_call.text[0] = 0;
    int32_t error = 0;
    if (uoFormatSysCallResult(&request, g_call.text, sizeof g_call.text, &error) != 0) {
      g_call.resultAvailable = false;
      callHookOnce();
      return -1;
    }
    g_call.sysError = error;
    g_call.sysResultKept = true;
    g_call.toolResult[0] = uint32_t(error);
    g_call.result = UfCallResult{};
    g_call.result.size = 4;
    g_call.result.value = I64Value{0, uint32_t(error), 0};
    return 0;
  } else {
    uint32_t v = 0;
    readReg(uoCallResultRegister(), &v);
    g_call.toolResult[0] = v;
    g_call.result = UfCallResult{};
    g_call.result.size = 4;
    g_call.result.value = I64Value{0, v, 0};
  }
  g_call.resultAvailable = true;
  ufEndCall();
  return 0;
}

int ufGetSysCallError(int32_t* error) {
  if (!g_call.sysResultKept || !g_call.resultAvailable) return -1;
  *error = g_call.sysError;
  return 0;
}

int ufIsCallPending() { return g_call.pending; }
int ufGetCallState() { return g_call.pending ? 1 : g_call.resultAvailable ? 2 : 0; }
const char* ufGetCallResult() { return g_call.resultAvailable ? g_call.text : nullptr; }
int ufGetCallResultRecord(UfCallResult* out) {
  if (!g_call.resultAvailable) return -1;
  *out = g_call.result;
  return 0;
}
int ufGetToolCallResult(uint32_t out[3]) {
  std::memcpy(out, g_call.toolResult, sizeof g_call.toolResult);
  return g_call.resultAvailable ? 0 : -1;
}
const char* ufGetCalledName() { return g_call.haveName ? g_call.name.c_str() : nullptr; }
uint32_t ufGetCallOption() { return g_call.option; }
void ufSetCallOption(uint32_t o) { g_call.option = o; }
UfCompletionHook ufGetCompletionHook() { return g_call.hook; }
void ufSetCompletionHook(UfCompletionHook h) { g_call.hook = h; }
int32_t ufGetReturnKind() { return g_call.returnKind; }
int ufGetStackAtCall(uint32_t* sp) {
  *sp = g_call.spAtCall;
  return 0;
}
