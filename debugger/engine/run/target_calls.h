// uf: target function calls. The register context is saved, the call frame
// built by the KZ calling convention (arguments in R4-R7 and on the stack,
// the return address in RP, or a pushed PS and return address for an
// interrupt function), a return break (temporary kind 2) set at the current
// PC and the PC moved to the function; the execution thread then runs a go.
// When the go stops at the return break the result is read and formatted
// and the context restored. A structure-returning call passes the area's
// address in R4 and the arguments from R5 on.
#pragma once

#include <cstdint>

#include "expr/value.h"
#include "pqdi.h"

struct UfCallDesc {
  uint32_t structReturn;   // 0
  uint32_t interrupt;      // 1: the frame is built on the system stack
  uint32_t areaNeeded;     // 2: a structure-return area
  uint32_t returnSize;     // 3: bytes
  uint32_t isUnsigned;     // 4
  uint32_t pointerSize;    // 5: 2 or 4
  uint32_t floating;       // 6
  uint32_t further;        // 7
};

enum UfReturnKind : int32_t {
  UF_RET_NONE = 0, UF_RET_S8, UF_RET_U8, UF_RET_S16, UF_RET_U16, UF_RET_S32, UF_RET_U32,
  UF_RET_S64, UF_RET_U64, UF_RET_FLOAT, UF_RET_DOUBLE, UF_RET_STRUCT, UF_RET_AREA,
};

struct UfCallResult {
  uint32_t floating;
  uint32_t size;
  uint32_t spare;
  uint32_t isSigned;
  I64Value value;  // for floats the raw bytes
};

using UfCompletionHook = void (*)(uintptr_t name);

// A resolved call text: the function's address, description and the
// evaluated arguments (filled by the symbol side for ufCallFunction).
struct UfResolvedCall {
  TargetAddress function;
  UfCallDesc desc;
  const char* name;
  const void* symbol;  // the resolver's own: the function's symbol
};
// Parses "name(arguments)": resolves the name (0, or an error pushed) and
// evaluates one argument text into a value checked against parameter n
// (0, or error 28). The evaluator's resolver is in force unless another is
// set; null sets it again.
struct UfCallResolver {
  int (*resolve)(const char* name, UfResolvedCall* out);
  int (*argument)(const UfResolvedCall* call, uint32_t n, const char* text, ExprValue* out);
  int (*parameterCount)(const UfResolvedCall* call);  // -1: variable
};
void ufSetResolver(const UfCallResolver* resolver);
// Names through the loaded module's function symbols, arguments through
// the expression evaluator, checked against the parameter list.
const UfCallResolver* ufEvaluatorResolver();

int ufCallFunction(const char* text, int interrupt);
int ufCallFunctionEx(const TargetAddress* function, const UfCallDesc* desc, uint32_t argc, const ExprValue* args);
int ufCallSystemCall(const uint32_t record[4], const char* name);
int ufSetToolCall(uint32_t kindWord);
int ufPrepareCall();
int ufBuildCallFrame(uint32_t argc, const ExprValue* args, const UfCallDesc* desc);
int ufRestoreContext();
int ufEndCall();
void ufReset();
// The stop handling's check: 2 no call ended, 0 the call ended (result
// read, context restored), 1 the return break was reached deeper in the
// stack (reason 18), negative an error.
int ufCheckCallEnd();

int ufIsCallPending();
int ufGetCallState();
const char* ufGetCallResult();
// The kernel's code of the system call that ended last (its text is the
// call's result): 0, or -1 when the last call was no system call.
int ufGetSysCallError(int32_t* error);
int ufGetCallResultRecord(UfCallResult* out);
int ufGetToolCallResult(uint32_t out[3]);
const char* ufGetCalledName();
uint32_t ufGetCallOption();
void ufSetCallOption(uint32_t option);
UfCompletionHook ufGetCompletionHook();
void ufSetCompletionHook(UfCompletionHook hook);
int32_t ufGetReturnKind();
int ufGetStackAtCall(uint32_t* sp);
