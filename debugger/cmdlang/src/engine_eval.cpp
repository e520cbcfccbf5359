// The command language's evaluator over the engine: expressions through
// the engine's evaluator (symbols, registers, target memory), registers by
// the register model's names, memory through the target services.
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "base/services.h"
#include "expr/expr.h"
#include "kzdbg/cmdsession.h"
#include "run/registers.h"
#include "symbols/enumerate.h"

// Adapts the evaluator interface to the engine: most methods forward to one engine call and pass
// on its status. A parsed item works differently: it lives on the heap and the caller's 14-word
// buffer carries just its pointer, stored by parseItem, read back by cmdEngineItem and released by
// freeItem, so a successful parse must be matched by one freeItem.
ExprItem* cmdEngineItem(const uint32_t item[14]) {
  ExprItem* p = nullptr;
  std::memcpy(&p, item, sizeof p);
  return p;
}

int CmdEngineEvaluator::evalLocation(const char* text, TargetAddress* out) { return exprTextToAddress(text, out); }
int CmdEngineEvaluator::evalU32(const char* text, uint32_t* out) { return exprEvaluateU32(text, out); }
int CmdEngineEvaluator::evalText(const char* text, ExprValue* out) { return exprEvaluateText(text, out); }
int CmdEngineEvaluator::evalI64(const char* text, I64Value* out) { return exprEvaluateI64(text, out); }

int CmdEngineEvaluator::parseItem(const char* text, uint32_t item[14], TargetAddress* location) {
  std::memset(item, 0, 14 * sizeof(uint32_t));
  ExprItem* it = new (std::nothrow) ExprItem{};
  if (!it) return dbgSetError(264);
  if (exprParseItem(text, it) != 0) {
    // The buffer is still zeroed at this point, so a freeItem after a failed parse finds null and
    // does nothing.
    exprFreeItem(it);
    delete it;
    return -1;
  }
  std::memcpy(item, &it, sizeof it);
  *location = it->location;
  return 0;
}

void CmdEngineEvaluator::freeItem(uint32_t item[14]) {
  if (ExprItem* it = cmdEngineItem(item)) {
    exprFreeItem(it);
    delete it;
  }
  // Clearing the pointer keeps a second freeItem from deleting the item again.
  std::memset(item, 0, 14 * sizeof(uint32_t));
}

int CmdEngineEvaluator::itemQuery(const char* text, uint32_t* out) {
  return exprEvaluateU32(("sizeof(" + std::string(text) + ")").c_str(), out);
}

int CmdEngineEvaluator::findRegister(const char* name) {
  const uint16_t id = urFindRegister(name && *name == '%' ? name + 1 : name);
  return id == kUrNoRegister ? -1 : int(id);
}

int CmdEngineEvaluator::readMemory(const TargetAddress* address, uint32_t size, uint8_t* out) {
  uint16_t n = uint16_t(size);
  return engServices().memRead(address, 0, &n, out);
}

int CmdEngineEvaluator::symbolName(const TargetAddress* address, char* out, size_t size) {
  // The engine reports a found name with 1, while this interface reports success with 0.
  if (symAddressToName(address, out, uint32_t(size)) == 1) return 0;
  if (size) out[0] = 0;
  return dbgSetError(17);
}
