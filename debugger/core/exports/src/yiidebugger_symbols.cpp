// The outside-tool interface's symbol enumerations (variables, labels and
// functions of a unit) and the return addresses of the last function.
#include <cstring>
#include <string>
#include <vector>

#include "expr/expr.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/engine.h"
#include "kzdbgmod/exports.h"
#include "module_state.h"
#include "symbols/enumerate.h"
#include "symbols/units.h"

using namespace dbgmod;

namespace {

// One enumeration: the count a caller passes to move on, and where it
// stands. The cursors are module-wide and outlive sessions; a caller
// restarts with n = 0 after a session change.
struct Cursor {
  int32_t count = 1;
  CompileUnit* unit = nullptr;
  // The current element by index (the unit's sorted symbols, the locals
  // of the function, or the unit's functions), looked up again at each
  // call so that no pointer into tables of an earlier load is kept.
  uint32_t position = 0;
  std::string function;  // non-empty: the locals of that function
  bool valid = false;
};
Cursor g_variables, g_labels, g_functions;
// The function most recently delivered (its return-address list).
std::vector<uint32_t> g_returns;
bool g_delivered = false;

// A cursor whose unit is no longer one of the loaded module's (another
// program or session since) must not be followed.
bool unitStillLoaded(const CompileUnit* unit) {
  for (int32_t i = 0; i < symGetUnitCount(); ++i)
    if (symGetUnit(uint32_t(i)) == unit) return true;
  return false;
}


bool variableKind(const SymbolNode* n) {
  const uint8_t k = n->symKind & 0x7F;
  return (k == SYMK_VARIABLE || k == SYMK_BIT) && n->storage == SYM_STORAGE_GLOBAL;
}
bool labelKind(const SymbolNode* n) { return symIsLabelKind(n->symKind) == 0; }

// The position-th local of the cursor's function.
SymbolNode* localAt(const Cursor& c) {
  FunctionScope* scope = symFindFunctionScope(c.unit, c.function.c_str());
  SymbolNode* n = scope ? scope->function : nullptr;
  if (!n || symNextLocal(&n) != 0) return nullptr;
  for (uint32_t i = 0; i < c.position; ++i)
    if (!n->next || (n = n->next, symNextLocal(&n) != 0)) return nullptr;
  return n;
}

// The position-th function scope of the cursor's unit.
FunctionScope* scopeAt(const Cursor& c) {
  uint32_t i = 0;
  for (FunctionScope* s = c.unit ? c.unit->scopeFirst : nullptr; s; s = s->next)
    if (s->function && i++ == c.position) return s;
  return nullptr;
}

SymbolNode* unitSymbol(const Cursor& c) {
  return c.unit && c.unit->symbolsSorted && c.position < c.unit->symbolCount ? c.unit->symbolsSorted[c.position]
                                                                             : nullptr;
}
// Moves to the first element from the current position on that the kind
// test takes.
void seekUnitSymbol(Cursor& c, bool (*take)(const SymbolNode*)) {
  while (const SymbolNode* n = unitSymbol(c)) {
    if (take(n)) return;
    ++c.position;
  }
}

// The unit of a start: -3 when there is none by that name, -2 when it has
// no debug information or it cannot be loaded (loading it now when the
// module reads units on demand).
int32_t startUnit(Cursor& c, const char* unit) {
  c = Cursor{};
  c.unit = unit ? symFindUnit(unit) : nullptr;
  if (!c.unit) return -3;
  if (!symEnsureUnitLoaded(c.unit)) return -2;
  return 0;
}

// The name to the record's buffer; -4 with the full length when it does
// not fit.
int32_t deliverName(const char* name, char* buffer, int32_t* size) {
  const size_t n = std::strlen(name ? name : "");
  if (int32_t(n) < *size) {
    std::memcpy(buffer, name ? name : "", n + 1);
    return 0;
  }
  if (*size > 0) {
    std::memcpy(buffer, name, size_t(*size - 1));
    buffer[*size - 1] = 0;
  }
  *size = int32_t(n);
  return -4;
}

// The common step: n = count moves on, any other positive n repeats.
template <typename Start, typename Next>
int32_t step(Cursor& c, int32_t n, Start start, Next next) {
  if (n < 0) return -1;
  if (n == 0) {
    if (const int32_t r = start()) {
      c.valid = false;
      return r;
    }
    c.valid = true;
  } else if (!c.valid || !unitStillLoaded(c.unit)) {
    c.valid = false;
    return -2;
  } else if (n == c.count) {
    next();
    ++c.count;
  }
  return 0;
}

}  // namespace

extern "C" {

int32_t YiiDebuggerGetSymbolVariable(int32_t n, const char* unit, const char* function, YiiSymbolVariable* record,
                                     int32_t* size) {
  ExportGuard guard;
  if (!record || !record->name || !size || !started()) return -1;
  EngineLockGuard engine(EngineLock());
  Cursor& c = g_variables;
  const int32_t r = step(
      c, n,
      [&]() -> int32_t {
        if (const int32_t s = startUnit(c, unit); s == -3) return s;
        if (function && *function) {
          FunctionScope* scope = symFindFunctionScope(c.unit, function);
          if (!scope || !scope->function) return -2;
          c.function = function;
          return localAt(c) ? 0 : -2;
        }
        if (!symEnsureUnitLoaded(c.unit)) return -2;
        seekUnitSymbol(c, variableKind);
        return unitSymbol(c) ? 0 : -2;
      },
      [&]() {
        if (!c.function.empty()) {
          ++c.position;
        } else {
          ++c.position;
          seekUnitSymbol(c, variableKind);
        }
      });
  if (r) return r;
  const SymbolNode* node = c.function.empty() ? unitSymbol(c) : localAt(c);
  if (!node) return -2;
  if (const int32_t d = deliverName(node->name, record->name, size)) return d;
  record->kind = node->symKind & 0x7F;
  record->size = node->size;
  record->address = node->value;
  return c.count;
}

int32_t YiiDebuggerGetSymbolLabel(int32_t n, const char* unit, YiiSymbolLabel* record, int32_t* size) {
  ExportGuard guard;
  if (!record || !record->name || !size || !started()) return -1;
  EngineLockGuard engine(EngineLock());
  Cursor& c = g_labels;
  const int32_t r = step(
      c, n,
      [&]() -> int32_t {
        if (const int32_t s = startUnit(c, unit)) return s;
        seekUnitSymbol(c, labelKind);
        return unitSymbol(c) ? 0 : -2;
      },
      [&]() {
        ++c.position;
        seekUnitSymbol(c, labelKind);
      });
  if (r) return r;
  const SymbolNode* node = unitSymbol(c);
  if (!node) return -2;
  if (const int32_t d = deliverName(node->name, record->name, size)) return d;
  record->address = node->value;
  return c.count;
}

int32_t YiiDebuggerGetSymbolFunction(int32_t n, const char* unit, YiiSymbolFunction* record, int32_t* size) {
  ExportGuard guard;
  if (!record || !record->name || !size || !started()) return -1;
  EngineLockGuard engine(EngineLock());
  Cursor& c = g_functions;
  const int32_t r = step(
      c, n,
      [&]() -> int32_t {
        if (const int32_t s = startUnit(c, unit)) return s;
        return scopeAt(c) ? 0 : -2;
      },
      [&]() { ++c.position; });
  if (r) return r;
  const FunctionScope* s = scopeAt(c);
  if (!s) return -2;
  if (const int32_t d = deliverName(s->function->name, record->name, size)) return d;
  record->size = s->function->size;
  record->start = s->start;
  record->last = s->last;
  record->returnCount = s->codeAddressCount;
  record->returns = s->codeAddresses;
  g_returns.assign(s->codeAddresses, s->codeAddresses + (s->codeAddresses ? s->codeAddressCount : 0));
  g_delivered = true;
  return c.count;
}

int32_t YiiDebuggerGetReturnAddress(uint32_t* addresses) {
  ExportGuard guard;
  if (!g_delivered || !addresses) return 0;
  if (!g_returns.empty()) std::memcpy(addresses, g_returns.data(), g_returns.size() * sizeof *addresses);
  return int32_t(g_returns.size());
}

}  // extern "C"
