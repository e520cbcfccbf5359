// The call-stack walk over the frame-pointer chain: each level's frame
// pointer is the word its callee saved at its own frame pointer, its PC
// the return address beside it (or in the return pointer register while
// the callee's frame is not set up yet).
#include "symbols/callstack.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <cstring>
#include <strings.h>

#include "base/arch.h"
#include "base/errors.h"
#include "base/numbers.h"
#include "base/services.h"
#include "expr/expr.h"
#include "symbols/declare.h"
#include "symbols/enumerate.h"
#include "symbols/names.h"
#include "symbols/units.h"

namespace {

// Builds the chain of active calls on demand and serves the commands that move through it, find a
// function's frame or print a level. The list starts at g_head, the innermost level, and grows
// outwards through the caller pointers, one level each time an unbuilt caller is asked for.
// g_current is the level the user selected and stays null until cfUp or cfSelectFrame sets it.
// Levels are kept until cfFreeList, so register and stack changes in the target show up only after
// that call. Selecting a level also moves the symbol scope to its PC.
CallFrame* g_head = nullptr;
CallFrame* g_current = nullptr;
bool g_framesChanged = false;

void followCurrentScope() {
  g_framesChanged = true;
  TargetAddress pc{};
  if (g_current) pc = g_current->pc;
  else if (engServices().getRegisterAddress(REG_PC, &pc) != 0) return;
  symSetScopeFromAddress(&pc);
}

bool readStackWord(uint32_t address, uint32_t* out) {
  if (!exprTargetReadsAllowed()) return false;
  TargetAddress at{address, 0, 0};
  uint8_t b[4] = {};
  uint16_t n = 4;
  if (engServices().memRead(&at, PQDI_SIZE_BYTE, &n, b) != 0) return false;
  ordGetWord(b, out);
  return true;
}

// Asks for the map rights of a single address, so start and end are the same. buildCaller requires
// bits 0 and 1 for a frame pointer and bit 2 for a PC.
uint32_t mapRights(uint32_t address) {
  UmMapArea area{};
  area.start = TargetAddress{address, 0, 0};
  area.end = address;
  return static_cast<uint32_t>(engServices().mapMemCheck(&area));
}

// Frame size, first-instruction, main and interrupt flags of the function
// that contains the level's PC; false when no function scope does.
bool applyFunction(CallFrame& f) {
  const FunctionScope* scope = symFindFunctionOfAddress(&f.pc);
  if (!scope) return false;
  f.frameSize = scope->frameSize;
  if (scope->start == f.pc.offset) f.flags |= CF_FIRST_INSTRUCTION;
  if (const SymbolNode* fn = scope->function) {
    if (fn->name && std::strcmp(fn->name, "main") == 0) f.flags |= CF_MAIN;
    if (fn->attributes & 0x20) f.flags |= CF_INTERRUPT;
  }
  return true;
}

int noCaller() { return dbgSetError(DBG_ERR_NO_CALLER); }

int buildInnermost() {
  if (g_head) return 0;
  CallFrame f{};
  const EngineServices& s = engServices();
  // When the service has already queued an error, -1 leaves that one standing; otherwise its
  // return code is recorded as the error.
  if (int rc = s.getRegisterAddress(REG_FRAME_POINTER, &f.framePointer)) return dbgGetErrorCount() ? -1 : dbgSetError(static_cast<uint16_t>(rc));
  if (int rc = s.getRegisterAddress(REG_PC, &f.pc)) return dbgGetErrorCount() ? -1 : dbgSetError(static_cast<uint16_t>(rc));
  // One below the frame pointer, so that a caller built while the innermost function is at its
  // first instruction, which inherits both values, passes the rising-address check in buildCaller.
  // With a frame pointer of 0x1000 the link is 0xFFF.
  f.link = TargetAddress{f.framePointer.offset - 1, 0, 0};
  f.returnAddress = f.pc.offset;
  applyFunction(f);
  CallFrame* node = new (std::nothrow) CallFrame(f);
  if (!node) return dbgSetError(DBG_ERR_MEMORY);
  g_head = node;
  return 0;
}

// Builds the caller of the deepest level L.
int buildCaller(CallFrame* l) {
  if (l->flags & CF_MAIN) return noCaller();
  // Starting from a copy matters at a first instruction: the callee has not saved its frame
  // pointer yet, so the caller's is still the current one. Nothing is linked into the list until
  // all checks pass.
  CallFrame r = *l;
  r.flags = 0;
  r.caller = r.callee = nullptr;
  const bool atFirst = (l->flags & CF_FIRST_INSTRUCTION) != 0;
  const bool interrupt = (l->flags & CF_INTERRUPT) != 0;
  if (!atFirst) {
    r.link = l->framePointer;
    uint32_t saved = 0;
    if (!readStackWord(r.link.offset, &saved)) {
      dbgClearErrors();
      return noCaller();
    }
    r.framePointer = TargetAddress{saved, 0, 0};
  }
  uint32_t pc = 0;
  bool ok;
  if (interrupt) {
    if (atFirst) {
      TargetAddress sp{};
      ok = engServices().getRegisterAddress(REG_SYSTEM_STACK, &sp) == 0 && readStackWord(sp.offset, &pc);
    } else {
      // In an interrupt function the return PC lies 8 bytes below the frame pointer plus the frame
      // size: 0x1000 with a frame size of 0x20 gives 0x1018.
      ok = readStackWord(r.link.offset + l->frameSize - 8, &pc);
    }
  } else if (atFirst) {
    TargetAddress rp{};
    ok = engServices().getRegisterAddress(REG_RETURN_POINTER, &rp) == 0;
    pc = rp.offset;
  } else {
    ok = readStackWord(r.link.offset + 4, &pc);
  }
  if (!ok) {
    dbgClearErrors();
    return noCaller();
  }
  r.pc = TargetAddress{pc, 0, 0};
  if (!interrupt) r.returnAddress = pc;
  // Outside interrupt functions the caller's frame must lie above the callee's, which stops the
  // walk on a looping or damaged chain.
  if ((!interrupt && r.link.offset >= r.framePointer.offset) || (mapRights(r.framePointer.offset) & 3) != 3 ||
      !(mapRights(r.pc.offset) & 4))
    return noCaller();
  // A caller's PC at the start of a function is taken as the end of the chain. Only the innermost
  // level can therefore carry CF_FIRST_INSTRUCTION.
  if (applyFunction(r) && (r.flags & CF_FIRST_INSTRUCTION)) return noCaller();
  CallFrame* node = new (std::nothrow) CallFrame(r);
  if (!node) return dbgSetError(DBG_ERR_MEMORY);
  node->callee = l;
  l->caller = node;
  return 0;
}

// Callers hold copies of levels, so a level is matched by value. Both fields are needed: an
// innermost level at its first instruction shares its frame pointer with its caller. Only levels
// already built are searched.
CallFrame* findLevel(const CallFrame* f) {
  for (CallFrame* c = g_head; c; c = c->caller)
    if (c->pc.offset == f->pc.offset && c->framePointer.offset == f->framePointer.offset) return c;
  return nullptr;
}

CallFrame* callerOf(CallFrame* l, int* rc) {
  *rc = 0;
  if (!l->caller) *rc = buildCaller(l);
  return *rc ? nullptr : l->caller;
}

// The function a level runs, as a scope: global flag, unit and function name.
const SymbolNode* functionOf(const CallFrame& f, const CompileUnit** unit) {
  const FunctionScope* scope = symFindFunctionOfAddress(&f.pc);
  if (!scope || !scope->function) return nullptr;
  *unit = symGetUnit(scope->unit);
  return scope->function;
}

bool sameFunction(const SymbolName* scope, const SymbolNode* fn, const CompileUnit* unit) {
  if (!scope->functionName || !fn->name || std::strcmp(scope->functionName, fn->name) != 0) return false;
  const char* wanted = scope->moduleName;
  // A global scope without a module name takes the unit found for the function name. If there is
  // still no name to compare, only a global function matches.
  if (!wanted && scope->isGlobal) wanted = symFindUnitByName(fn->name, 1);
  if (!wanted) return fn->storage == SYM_STORAGE_GLOBAL;
  return unit && unit->name && std::strcmp(wanted, unit->name) == 0;
}

// Hex digits of the bytes, most significant first.
void appendHexBytes(char* out, const uint8_t* bytes, uint32_t n) {
  char two[3];
  for (uint32_t i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, "%02X", bytes[i]);
    std::strcat(out, two);
  }
}

// The text of one parameter's value, or false when it cannot be read.
bool parameterText(const CallFrame& f, const SymbolNode* p, char* out) {
  SymbolRecord r{};
  symFillRecord(&r, p);
  symFillRecordType(&r, p);
  out[0] = '\0';
  const uint16_t base = r.baseType & 0x7FFF;
  uint32_t size = r.size;
  const bool derived = r.functionStep > 0 || (r.baseType & 0x8000);
  // A derived type is shown as a 4-byte hex value, whatever the size of the type beneath it.
  if (derived) size = 4;
  const bool integer = base == 1 || base == 2 || base == 3 || base == 8;
  const bool floating = !derived && base == 4 && (size == 4 || size == 8);
  if (!derived && !((integer && (size == 1 || size == 2 || size == 4 || size == 8)) || floating)) {
    // An unsupported type still counts as success, so the remaining arguments are printed.
    std::strcpy(out, "???");
    return true;
  }
  uint8_t bytes[8] = {};
  if (r.storage == SYM_STORAGE_REGISTER) {
    // One layout for register variables: an 8-byte value spans the
    // variable's register and the next.
    if (floating) {
      ExprValue v{};
      if (exprReadRegisterFloat(r.registerId, size, &v) != 0) return false;
      std::memcpy(bytes, v.value.bytes, size);
    } else {
      uint64_t n = 0;
      if (exprReadRegisterInteger(r.registerId, size, &n) != 0) return false;
      // The integer is laid out most significant byte first, as appendHexBytes expects: 0x1234
      // with size 2 gives 12 34.
      for (uint32_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(n >> (8 * (size - 1 - i)));
    }
  } else {
    if (!exprTargetReadsAllowed()) return false;
    TargetAddress at{f.framePointer.offset + r.value, 0, 0};
    uint16_t n = static_cast<uint16_t>(size);
    if (int rc = engServices().memRead(&at, PQDI_SIZE_BYTE, &n, bytes)) {
      dbgSetErrorResult(rc, DBG_ERR_ADDRESS);
      return false;
    }
    // Integers from a little-endian target are reversed into printing order: 34 12 in memory
    // becomes 1234. Floating values keep the target's order for exprFloatToText.
    if (!archIsBigEndian() && !floating) {
      for (uint32_t i = 0; i < size / 2; ++i) std::swap(bytes[i], bytes[size - 1 - i]);
    }
  }
  if (floating) {
    ExprFloat fv{bytes, size};
    char text[64];
    if (exprFloatToText(&fv, text) == 0) {
      std::strcpy(out, text[0] == ' ' ? text + 1 : text);
      return true;
    }
  }
  // Also reached by a floating value whose conversion failed, which is then shown as raw hex.
  appendHexBytes(out, bytes, size);
  return true;
}

int locationFramePointer(const SymbolRecord*, const void* scope, TargetAddress* out) {
  if (!scope) return 1;
  if (cfFindFrameOfFunction(static_cast<const SymbolName*>(scope), out) != 0) {
    // A function that is not active is an ordinary answer for a location lookup, so the queued
    // errors are dropped and only 1 is returned.
    dbgClearErrors();
    return 1;
  }
  return 0;
}

int locationPcInFunction(const SymbolRecord*, const void* scope) {
  if (!scope) return 0;
  const int rc = symCheckRegisterScope(static_cast<const SymbolName*>(scope));
  if (rc != 0) dbgClearErrors();
  return rc == 0;
}

}  // namespace

int cfUp() {
  if (int rc = buildInnermost()) return rc;
  // With nothing selected yet, the innermost level is selected first and the move then starts
  // there. If it has no caller, it stays selected.
  if (!g_current) {
    g_current = g_head;
    followCurrentScope();
  }
  int rc = 0;
  CallFrame* c = callerOf(g_current, &rc);
  if (!c) return rc ? rc : noCaller();
  g_current = c;
  followCurrentScope();
  return 0;
}

int cfDown() {
  if (!g_current || !g_current->callee) return dbgSetError(DBG_ERR_NO_DOWN);
  g_current = g_current->callee;
  followCurrentScope();
  return 0;
}

int cfGetTopFrame(CallFrame* out) {
  if (buildInnermost() != 0) return -1;
  *out = *g_head;
  return 0;
}

// Returns 4 without queuing an error when the frame is main, which lets a caller tell the normal
// end of the stack from a failed walk.
int cfGetCallerFrame(const CallFrame* frame, CallFrame* out) {
  if (buildInnermost() != 0) return -1;
  CallFrame* l = findLevel(frame);
  if (!l) return noCaller();
  if (l->flags & CF_MAIN) return 4;
  int rc = 0;
  CallFrame* c = callerOf(l, &rc);
  if (!c) return -1;
  *out = *c;
  return 0;
}

// Does not build levels: a frame not yet reached by the walk gives -1, and the selection is
// unchanged.
int cfSelectFrame(const CallFrame* frame) {
  CallFrame* l = findLevel(frame);
  if (!l) return -1;
  g_current = l;
  followCurrentScope();
  return 0;
}

// Copies handed out earlier still contain caller and callee pointers into this list; they must not
// be followed after this call.
void cfFreeList() {
  for (CallFrame* c = g_head; c;) {
    CallFrame* next = c->caller;
    delete c;
    c = next;
  }
  g_head = g_current = nullptr;
  g_framesChanged = true;
}

int cfGetCurrentPC(TargetAddress* out) {
  if (!g_current) return 0;
  *out = g_current->pc;
  return 1;
}

int cfGetCurrentFP(TargetAddress* out) {
  if (!g_current) return 0;
  *out = g_current->framePointer;
  return 1;
}

int cfGetCallerPC(TargetAddress* out, int* found) {
  *found = 0;
  CallFrame top{};
  if (cfGetTopFrame(&top) != 0) return -1;
  CallFrame caller{};
  const int rc = cfGetCallerFrame(&top, &caller);
  // The last queued error separates a real failure from the end of the stack. The latter is
  // cleared and reported as 0 with *found left at 0.
  if (rc == -1 && dbgGetErrorCode(dbgGetErrorCount() - 1) != DBG_ERR_NO_CALLER) return -1;
  if (rc != 0) {
    dbgClearErrors();
    return 0;
  }
  *out = caller.pc;
  *found = 1;
  return 0;
}

int cfFindFrameOfFunction(const SymbolName* scope, TargetAddress* out) {
  if (buildInnermost() != 0) return -1;
  const CompileUnit* unit = nullptr;
  // The selected level is tried first, so in a recursive function the user's chosen activation
  // wins over the innermost one.
  if (g_current) {
    const SymbolNode* fn = functionOf(*g_current, &unit);
    if (fn && sameFunction(scope, fn, unit)) {
      // At the first instruction the frame pointer still belongs to the caller, so the function's
      // own variables cannot be located yet.
      if (g_current->flags & CF_FIRST_INSTRUCTION) return dbgSetError(DBG_ERR_NOT_ACTIVE);
      *out = g_current->framePointer;
      return 0;
    }
  }
  for (CallFrame* c = g_head; c;) {
    const SymbolNode* fn = functionOf(*c, &unit);
    if (fn && sameFunction(scope, fn, unit)) {
      if (c->flags & CF_FIRST_INSTRUCTION) return dbgSetError(DBG_ERR_NOT_ACTIVE);
      *out = c->framePointer;
      return 0;
    }
    if (c->flags & CF_MAIN) return dbgSetError(DBG_ERR_NOT_ACTIVE);
    int rc = 0;
    // Extends the chain as the search goes outwards, so a lookup may read target memory until main
    // or a failure ends it.
    c = callerOf(c, &rc);
    if (!c) return -1;
  }
  return dbgSetError(DBG_ERR_NOT_ACTIVE);
}

int cfFormatFrame(const CallFrame* frame, char* buffer, uint32_t length, int withArguments) {
  char text[4096];
  const CompileUnit* unit = nullptr;
  const SymbolNode* fn = functionOf(*frame, &unit);
  if (!fn) {
    std::snprintf(text, sizeof text, "%08X(%s)", frame->pc.offset, withArguments ? "???" : "");
  } else {
    SymbolName name{};
    name.isGlobal = fn->storage == SYM_STORAGE_GLOBAL ? 1 : 0;
    name.moduleName = name.isGlobal || !unit ? nullptr : unit->name;
    name.symbolName = fn->name;
    if (fn->demangledName) {
      name.isQualified = 1;
      name.linkageName = fn->name;
    }
    symFormatScopeName(&name, text, 2048);
    std::strcat(text, "(");
    if (withArguments) {
      if (frame->flags & CF_FIRST_INSTRUCTION) {
        std::strcat(text, "???");
      } else {
        bool first = true;
        // Parameters are taken from the nodes that follow the function while their block flags are
        // set; other symbols in between are skipped.
        for (const SymbolNode* p = fn->next; p && (p->blockFlags & 3); p = p->next) {
          if ((p->symKind & 0x7F) != SYMK_PARAMETER) continue;
          char value[80];
          if (!parameterText(*frame, p, value)) return -1;
          if (!first) std::strcat(text, ",");
          // The 2 leaves room for the closing parenthesis and the terminator.
          if (std::strlen(text) + std::strlen(value) + 2 >= sizeof text) break;
          std::strcat(text, value);
          first = false;
        }
      }
    }
    std::strcat(text, ")");
  }
  const size_t n = std::min<size_t>(std::strlen(text), length);
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
  return 0;
}

// The mark stays set until cfClearChanged, so several moves between two checks count as one
// change.
int cfWasChanged() { return g_framesChanged ? 1 : 0; }
void cfClearChanged() { g_framesChanged = false; }

void cfInstallLocationHooks() {
  const SymLocationHooks hooks{locationFramePointer, locationPcInFunction};
  symSetLocationHooks(&hooks);
}
