// Declaration texts in C/C++ form ("unsigned long count", "long (*p)[3]",
// "virtual long f() = 0;"), location texts (register, frame offset,
// address, member offset, bit number) and storage-class words, written
// through the engine's bounded text cursor; the register-scope check and
// the pass-through entry points.
#include "symbols/declare.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/arch.h"
#include "base/errors.h"
#include "base/numbers.h"
#include "base/services.h"
#include "base/text.h"
#include "expr/expr.h"
#include "run/vectors.h"
#include "symbols/callstack.h"
#include "symbols/enumerate.h"
#include "symbols/names.h"
#include "symbols/units.h"

namespace {

void out(const char* text) { txtOutAppend(text); }

void outf(const char* format, uint32_t value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  out(text);
}

const char* tagName(const SymbolRecord& r) {
  if (!r.type || !r.type->tag) return "";
  const SymbolNode* tag = r.type->tag;
  if (tag->demangledName) return tag->demangledName;
  return tag->name ? tag->name : "";
}

// The simple source name of the record's name (the recorded name when it
// does not demangle).
void outSimpleName(const SymbolRecord& r) {
  const char* name = r.name ? r.name : "";
  const size_t size = std::strlen(name) + 2049;
  std::vector<char> buffer(size);
  if (cppSimpleName(name, buffer.data(), static_cast<uint32_t>(size)) == 0) out(buffer.data());
  else out(name);
}

void outPlainDeclarator(const SymbolRecord& r) {
  if (r.markWord) out("&");
  outSimpleName(r);
  if (r.symKind == SYMK_FUNCTION || (r.symKind == SYMK_MEMBER && r.storage >= 4 && r.storage <= 6)) out("()");
}


void outDeclarator(const SymbolRecord& r) {
  const uint32_t n = r.functionStep;
  if (n == 0) {
    outPlainDeclarator(r);
    return;
  }
  std::vector<const DerivedStep*> steps;
  for (const DerivedStep* s = r.firstStep; s && steps.size() < n; s = s->next) steps.push_back(s);
  std::string prefix;
  bool paren = false;
  for (size_t i = steps.size(); i-- > 0;) {
    if (stepKind(steps[i]) != 2) {
      prefix += '(';
      paren = true;
    } else {
      prefix += '*';
    }
  }
  if (!prefix.empty() && prefix.back() == '(') {
    prefix.pop_back();
    paren = false;
  }
  out(prefix.c_str());
  outPlainDeclarator(r);
  for (const DerivedStep* s = r.firstStep; s; s = s->next) {
    const uint32_t kind = stepKind(s);
    if (kind == 0) {
      if (paren) out(")");
      for (uint32_t d = 0; d < s->dimensionCount; ++d) {
        out("[");
        if (s->dimensions && s->dimensions[d]) outf("%u", s->dimensions[d]);
        out("]");
      }
      paren = true;
    } else if (kind == 1) {
      if (paren) out(")");
      out("()");
      paren = true;
    }
  }
}

}  // namespace

int symFormatDeclaration(const SymbolRecord* record, char* buffer, uint32_t length) {
  if (!length) return 0;
  txtOutBegin(buffer, length - 1);
  const SymbolRecord& r = *record;
  if (r.symKind == SYMK_MEMBER) {
    switch (r.storage) {
      case 3: out("static "); break;
      case 7: out("mutable "); break;
      case 5:
      case 6: out("virtual "); break;
      default: break;
    }
  }
  const char* name = r.name ? r.name : "";
  if (std::strncmp(name, "__ct__", 6) == 0 || std::strncmp(name, "__dt__", 6) == 0) {
    char* work = static_cast<char*>(std::malloc(2048));
    if (!work) return dbgSetError(DBG_ERR_NO_TABLES);
    int notDecodable = 0, overflow = 0;
    uint32_t needed = 0;
    cppDemangle(name, work, 2048, &notDecodable, &overflow, &needed);
    if (!notDecodable && !overflow) out(work);
    std::free(work);
    return 0;
  }
  if (r.signedness == 1) out("unsigned ");
  const uint16_t base = r.baseType & 0x7FFF;
  switch (base) {
    case 1: out("void "); break;
    case 2: out("char "); break;
    case 3:
    case 13:
      switch (r.size) {
        case 1: out("char "); break;
        case 2: out("short "); break;
        case 4: out("long "); break;
        case 8: out("long long "); break;
        default: break;
      }
      break;
    case 4:
      if (r.floatClass == 0) out("float ");
      else if (r.floatClass == 1) out("double ");
      else if (r.floatClass == 2) out("long double ");
      break;
    case 8: out("enum "); break;
    case 9: out("struct "); break;
    case 12: out("union "); break;
    case 14: out("class "); break;
    case 15: out("namespace "); break;
    default: break;
  }
  if (base == 8 || base == 9 || base == 12 || base == 14 || base == 15) {
    const char* tag = tagName(r);
    if (*tag) {
      out(tag);
      out(" ");
    }
  }
  switch (r.symKind) {
    case SYMK_FUNCTION:
    case SYMK_VARIABLE:
    case SYMK_PARAMETER: outDeclarator(r); break;
    case 2:
      outSimpleName(r);
      out(":");
      break;
    case SYMK_TAG: {
      static const char* const kKinds[] = {"struct ", "union ", "enum ", "class ", "namespace "};
      if (r.storage < 5) out(kKinds[r.storage]);
      outSimpleName(r);
      break;
    }
    case SYMK_MEMBER:
      outDeclarator(r);
      if (r.storage == 6) out(" = 0;");
      break;
    default: outSimpleName(r); break;
  }
  if (base == BT_BITFIELD) outf(":%d", r.size2);
  return 0;
}

namespace {

void outHexOffset(uint32_t value) { outf("H'%08X", value); }

void outNumber(uint32_t value) {
  char text[80];
  if (numFormatLong(text, &value, 16, 1)) out(text);
}

// The address of an expression's result with the radix prefix; nothing
// (and no error left) when it does not evaluate.
void outEvaluatedAddress(const char* expression) {
  if (!expression) return;
  ExprItem item{};
  if (exprEvalText(expression, &item) != 0) {
    dbgClearErrors();
    return;
  }
  outNumber(item.state ? item.location.offset : item.value.value.integer.low);
  exprFreeItem(&item);
}

}  // namespace

int symFormatLocation(const SymbolRecord* record, const char* expression, char* buffer, uint32_t length) {
  if (!length) return 0;
  txtOutBegin(buffer, length - 1);
  const SymbolRecord& r = *record;
  switch (r.symKind) {
    case 0:
    case 1:
    case 2:
    case 7:
    case 9:
      if (r.storage == SYM_STORAGE_REGISTER) {
        if (const char* name = engServices().getRegisterName(r.registerId)) out(name);
      } else if (r.storage == SYM_STORAGE_FRAME) {
        const int32_t offset = static_cast<int32_t>(r.value);
        out(offset >= 0 ? "+" : "-");
        outHexOffset(offset >= 0 ? static_cast<uint32_t>(offset) : 0u - static_cast<uint32_t>(offset));
      } else {
        outNumber(r.value);
      }
      break;
    case 3:
      if ((r.baseType & 0x7FFF) == BT_BIT) outNumber(r.value);
      else outHexOffset(r.value);
      break;
    case 4:
    case 255: break;
    case 5:
      switch (r.storage) {
        case 0:
        case 1:
        case 2:
        case 7:
          out("+");
          outHexOffset(r.memberOffset);
          break;
        case 3: outEvaluatedAddress(r.name); break;
        case 4:
        case 5: outEvaluatedAddress(expression); break;
        default: break;
      }
      break;
    default: outHexOffset(r.value); break;
  }
  const uint16_t base = r.baseType & 0x7FFF;
  if (base == BT_BITFIELD || base == BT_BIT) outf(":%d", r.bitOffset);
  return 0;
}

int symFormatStorageClass(const SymbolRecord* record, char* buffer, uint32_t length) {
  if (!length) return 0;
  txtOutBegin(buffer, length - 1);
  const SymbolRecord& r = *record;
  if (r.symKind == 4 || r.symKind == 5 || r.symKind == 6) return 0;
  switch (r.storage) {
    case 1: out("register"); break;
    case 2:
    case 3: out("global"); break;
    case 4:
    case 5: out("static"); break;
    case 6: out("auto"); break;
    default: break;
  }
  return 0;
}

int symCheckRegisterScope(const SymbolName* scope) {
  TargetAddress pc{};
  if (int rc = engServices().getRegisterAddress(REG_PC, &pc)) return rc;
  const FunctionScope* f = symFindFunctionOfAddress(&pc);
  if (f && f->function && f->function->name && scope->functionName &&
      std::strcmp(scope->functionName, f->function->name) == 0) {
    const bool global = f->function->storage == SYM_STORAGE_GLOBAL;
    const CompileUnit* unit = symGetUnit(f->unit);
    const char* unitName = unit ? unit->name : nullptr;
    if (global && scope->isGlobal) return 0;
    if (global) unitName = symFindUnitByName(f->function->name, 1);
    if (scope->moduleName && unitName && std::strcmp(scope->moduleName, unitName) == 0) return 0;
  }
  return dbgSetError(DBG_ERR_NOT_ACTIVE);
}

int symGetScope(SymbolName* out) { return symIsInFunction(out); }

int stkDown() { return cfDown(); }
int stkUp() { return cfUp(); }
int stkGetTopFrame(CallFrame* out) { return cfGetTopFrame(out); }
int stkFormatFrame(const CallFrame* frame, char* buffer, uint32_t length, int withArguments) {
  return cfFormatFrame(frame, buffer, length, withArguments);
}
int stkGetCallerFrame(const CallFrame* frame, CallFrame* out) { return cfGetCallerFrame(frame, out); }
int stkSelectFrame(const CallFrame* frame) { return cfSelectFrame(frame); }
void stkClearFrames() { cfFreeList(); }
int stkGetCurrentFrame(TargetAddress* out) { return cfGetCurrentPC(out); }
int stkGetCurrentFP(TargetAddress* out) { return cfGetCurrentFP(out); }
int stkGetCallerPC(TargetAddress* out, int* found) { return cfGetCallerPC(out, found); }
int stkFindFrameOfFunction(const SymbolName* scope, TargetAddress* out) { return cfFindFrameOfFunction(scope, out); }
int stkWasChanged() { return cfWasChanged(); }
void stkClearChanged() { cfClearChanged(); }

int ldGetRegisterChangeInfo() { return engServices().changeInfGetRegister(); }
int ldClearRegisterChangeInfo() { return engServices().changeInfClearRegister(); }
int ldGetChangeInfo() { return engServices().changeInfGetPC(); }
int ldClearChangeInfo() { return engServices().changeInfClearPC(); }
int ldGetSelRegChangeInfo() { return engServices().changeInfGetSelReg(); }
int ldClearSelRegChangeInfo() { return engServices().changeInfClearSelReg(); }

int vecWrite(uint32_t number, uint32_t value) { return uvWriteVector(number, value); }
int vecRead(uint32_t number, uint32_t* value) { return uvReadVector(number, value); }
int vecSet(int32_t number, uint32_t value, uint32_t flag) { return uvSetVector(number, value, int(flag)); }
