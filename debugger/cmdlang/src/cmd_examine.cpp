// EXAMINE and SHOW MEMORY: values of expressions and of target memory,
// following their types. One value printer serves both: scalars in a
// radix, characters and strings with C escapes, enumerators by name,
// pointers, arrays element by element and structures member by member.
// Members and elements are evaluated as expressions of their own
// ("s.m", "a[2]"), so the evaluator decides their addresses and types;
// the parts no expression names (members of anonymous parts, base-class
// parts) are made from their symbol nodes at the structure's address plus
// their offsets, and so is everything below them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/arch.h"
#include "base/numbers.h"
#include "base/services.h"
#include "expr/expr.h"
#include "handlers.h"
#include "handlers_target.h"
#include "kzdbg/cmdsession.h"
#include "symbols/names.h"
#include "symbols/resolve.h"

namespace {

constexpr int kMaxNesting = 17;
constexpr size_t kExamineLineMax = 20000;
constexpr uint32_t kStringMax = 13000;

struct Printer {
  int level = 0;
  int radix = 16;
  bool radixGiven = false;
};

struct MemCursor {
  TargetAddress address{};
  int kind = cmdl::kKindU8;
  uint32_t step = 1;
  bool valid = false;
};
MemCursor g_cursor;

void appendEscaped(std::string& s, uint8_t c) {
  static const char kHex[] = "0123456789ABCDEF";
  switch (c) {
    case 0: s += "\\0"; return;
    case '\t': s += "\\t"; return;
    case '\n': s += "\\n"; return;
    case '\f': s += "\\f"; return;
    case '\r': s += "\\r"; return;
    case '"': case '\'': case '\\': s += '\\'; s += char(c); return;
    default: break;
  }
  if (c >= 0x20 && c <= 0x7E) {
    s += char(c);
    return;
  }
  s += "\\x";
  s += kHex[c >> 4];
  s += kHex[c & 15];
}

void putValueLine(const std::string& line) {
  if (line.size() > kExamineLineMax) {
    cmdl::putLine(line.substr(0, kExamineLineMax).c_str());
    return;
  }
  cmdl::putLine(line.c_str());
}

std::string addressText(const TargetAddress& a) {
  char b[24];
  if (a.isBit) std::snprintf(b, sizeof b, "%08X:%u", a.offset, unsigned(a.bit));
  else std::snprintf(b, sizeof b, "%08X", a.offset);
  return b;
}

std::string prefix(const Printer& pr, const std::string& name) { return std::string(4 * pr.level, ' ') + name + " = "; }

int formatNumber(const ExprValue& v, const Printer& pr, std::string* out) {
  char b[96];
  int radix = pr.radix;
  if (v.kind == EXPR_KIND_FLOAT && !pr.radixGiven) radix = 10;
  if (!numFormatValue(b, &v, radix, 1)) return dbgSetError(7);
  *out = b;
  return 0;
}

// Reads a string at the address: the whole array of the given length, or
// up to its NUL; the limit and the line's room cut it.
int readString(uint32_t address, uint32_t length, bool nulEnds, size_t room, std::string* out) {
  std::string s = "\"";
  const uint32_t limit = length < kStringMax ? length : kStringMax;
  uint8_t buf[256];
  uint32_t done = 0;
  int r = 0;
  while (done < limit && s.size() + 3 < room) {
    uint32_t n = limit - done < sizeof buf ? limit - done : uint32_t(sizeof buf);
    if (address + done < address) break;
    if (0xFFFFFFFFu - (address + done) < n - 1) n = 0xFFFFFFFFu - (address + done) + 1;
    const TargetAddress at{address + done, 0, 0};
    uint16_t count = uint16_t(n);
    r = engServices().memRead(&at, 0, &count, buf);
    if (r) {
      // Byte by byte up to the failing byte.
      dbgClearErrors();
      n = 0;
      for (uint16_t one = 1; n < count; ++n) {
        const TargetAddress b{at.offset + n, 0, 0};
        one = 1;
        if ((r = engServices().memRead(&b, 0, &one, buf + n))) break;
      }
    }
    uint32_t i = 0;
    for (; i < n && s.size() + 3 < room; ++i) {
      if (nulEnds && buf[i] == 0) break;
      appendEscaped(s, buf[i]);
    }
    done += i;
    if (i < n || r) break;
    if (address + done == 0) break;
  }
  if (r && nulEnds && done < limit) {
    // A read error after the string's end is not reported.
    uint8_t b = 1;
    uint16_t one = 1;
    const TargetAddress at{address + done, 0, 0};
    dbgClearErrors();
    if (engServices().memRead(&at, 0, &one, &b) == 0 && b == 0) r = 0;
  }
  s += '"';
  *out = s;
  return r;
}

// ---- EXAMINE over the evaluator's items ----

struct Item {
  ExprItem it{};
  ~Item() { exprFreeItem(&it); }
};

int derivedCount(const ExprTypeInfo& t) { return t.symbol.functionStep; }

// The step at the cursor's level, or null at the base type.
const DerivedStep* levelStep(const ExprTypeInfo& t) {
  if (t.level < 0 || t.level >= derivedCount(t)) return nullptr;
  return exprNodeAt(t, t.level);
}
bool isArrayStep(const DerivedStep* s) { return s && (s->attribute >> 6) == 0; }
bool isPointerStep(const DerivedStep* s) { return s && (s->attribute >> 6) == 2; }

int kindOfBase(const SymbolRecord& r) {
  if (r.baseType > 32767) return cmdl::kKindS32;
  const bool u = r.signedness == 1;
  switch (exprBaseType(r)) {
    case BT_CHAR: return cmdl::kKindChar;
    case BT_INTEGER:
      switch (r.size) {
        case 1: return u ? cmdl::kKindU8 : cmdl::kKindS8;
        case 2: return u ? cmdl::kKindU16 : cmdl::kKindS16;
        case 8: return u ? cmdl::kKindU64 : cmdl::kKindS64;
        case 16: return u ? cmdl::kKindUWide : cmdl::kKindWide;
        default: return u ? cmdl::kKindU32 : cmdl::kKindS32;
      }
    case BT_FLOAT: return cmdl::kKindFloat + (r.floatClass > 0 ? r.floatClass : 0);
    case BT_BIT: return cmdl::kKindBit;
    case BT_ENUM: return cmdl::kKindEnum;
    case BT_STRUCT: case BT_UNION: return cmdl::kKindStruct;
    case BT_CLASS: return cmdl::kKindClass;
    case BT_BITFIELD: return cmdl::kKindBitField;
    default: return cmdl::kKindAuto;
  }
}

// The base of the level after the cursor's is a 1-byte integer or char.
bool elementIsByte(const ExprTypeInfo& t, const DerivedStep* s) {
  if (isArrayStep(s) && uint32_t(t.elementIndex) + 1 < s->dimensionCount) return false;
  if (t.level + 1 != derivedCount(t)) return false;
  const uint16_t bt = exprBaseType(t.symbol);
  return (bt == BT_CHAR || bt == BT_INTEGER) && t.symbol.size == 1;
}

bool hiddenMember(const char* name) {
  static const char* const kHidden[] = {"__C", "__E", "__N", "__bitfield", "__vptr", "__SO", "__v_", "__p_", "__b_"};
  for (const char* h : kHidden)
    if (std::strncmp(name, h, std::strlen(h)) == 0) return true;
  return false;
}

// An expression text that can take ".member" or "[i]" after it.
std::string operand(const std::string& text) {
  for (unsigned char c : text)
    if (!cmdl::isWordChar(c) && c != '.' && c != '[' && c != ']' && c != '\\' && c != ':') return "(" + text + ")";
  return text;
}

int printItem(ExprItem& item, const std::string& text, const std::string& name, Printer& pr);

int printChild(const std::string& text, const std::string& name, Printer& pr) {
  Item child;
  if (exprParseItem(text.c_str(), &child.it)) return -1;
  return printItem(child.it, text, name, pr);
}

// An unread item at the address with the type cursor given (the caller
// then moves it): the parts that no expression text names.
int handItem(const TargetAddress& at, const ExprTypeInfo& type, Item* out) {
  auto* t = static_cast<ExprTypeInfo*>(std::calloc(1, sizeof(ExprTypeInfo)));
  if (!t) return dbgSetError(264);
  t->symbol = type.symbol;
  t->level = type.level;
  t->elementIndex = type.elementIndex;
  if (exprCopyName(&t->name, &type.name)) {
    std::free(t);
    return dbgSetError(264);
  }
  out->it.typeInfo = t;
  out->it.state = 1;
  out->it.location = at;
  return 0;
}

// The item of a member node at the structure's address plus the offset.
int memberItem(const ExprItem& of, const SymbolNode* m, uint32_t offset, Item* out) {
  if (int r = handItem(of.location, *of.typeInfo, out)) return r;
  ExprTypeInfo& t = *out->it.typeInfo;
  symFillRecord(&t.symbol, m);
  symFillRecordType(&t.symbol, m);
  t.symbol.virtualBaseOffset = -1;
  t.level = 0;
  t.elementIndex = 0;
  TargetAddress& at = out->it.location;
  at.isBit = 0;
  at.bit = 0;
  if (cmdAddNoOverflow(&at.offset, offset) || cmdAddNoOverflow(&at.offset, m->value)) return dbgSetError(267);
  if (exprBaseType(t.symbol) == BT_BIT) {
    at.isBit = 1;
    at.bit = uint16_t(t.symbol.bitOffset);
  }
  const uint16_t bt = exprBaseType(t.symbol);
  out->it.value.isSigned = derivedCount(t) == 0 && t.symbol.signedness == 0 && bt != BT_BIT && bt != BT_BITFIELD;
  return 0;
}

// One member to show: an expression path below the structure's text, or
// (for parts no text names) a member node at an offset, or a base class
// reached through a virtual-base pointer.
struct Shown {
  std::string name;
  std::string path;  // empty: made from the node
  const SymbolNode* node = nullptr;
  uint32_t offset = 0;
  bool throughPointer = false;
};

bool visibleKind(const SymbolNode* m) { return (m->symKind & 0x7F) == 5 && m->storage != 4 && m->storage != 5; }

bool anonymousPart(const SymbolNode* m) {
  return (!m->name || !*m->name) && m->type && m->type->firstMemberSymbol && !(m->typeIndex & 0x80000000u);
}

// The visible members of a type in order; those of anonymous parts are
// named by the part's type name, a period and their own name.
void collectMembers(const TypeNode* type, const std::string& text, const std::string& namePrefix, uint32_t offset,
                    bool inPart, int depth, std::vector<Shown>* out) {
  for (const SymbolNode* m = type ? type->firstMemberSymbol : nullptr; m; m = m->next) {
    const bool last = (m->symKind & 0x80) != 0;
    if (visibleKind(m)) {
      if (anonymousPart(m)) {
        if (depth < kMaxNesting) {
          const SymbolNode* tag = m->type->tag;
          const std::string part = tag && tag->name && *tag->name ? std::string(tag->name) + "." : "";
          collectMembers(m->type, text, namePrefix + part, offset + m->value, true, depth + 1, out);
        }
      } else if (m->name && hiddenMember(m->name)) {
        // Base-class parts the base list marks as shown, under the base's name.
        const int made = symCompilerMadeKind(m);
        if (made >= 1 && made <= 3) out->push_back({namePrefix + (m->name + 4), "", m, offset, made == 2});
      } else if (m->name) {
        Shown s{namePrefix + m->name, "", m, offset, false};
        if (!inPart && !text.empty()) s.path = operand(text) + "." + m->name;
        out->push_back(s);
      }
    }
    if (last) break;
  }
}

// A base class behind a virtual-base pointer: the pointer is read (4 bytes
// in the target's byte order) and the base stands where it points.
int virtualBaseItem(const ExprItem& of, const Shown& s, Item* out) {
  if (int r = memberItem(of, s.node, s.offset, out)) return r;
  uint8_t word[4] = {};
  uint16_t n = 4;
  if (int r = engServices().memRead(&out->it.location, 0, &n, word)) return r;
  uint32_t p = 0;
  ordGetWord(word, &p);
  out->it.location = TargetAddress{p, 0, 0};
  ExprTypeInfo& t = *out->it.typeInfo;
  if (isPointerStep(levelStep(t))) exprStepIn(t);
  return 0;
}

int printStruct(const ExprItem& item, const std::string& text, const std::string& name, Printer& pr) {
  if (pr.level >= kMaxNesting) return dbgSetError(268);
  std::vector<Shown> members;
  collectMembers(item.typeInfo->symbol.type, text, "", 0, false, 0, &members);
  putValueLine(std::string(4 * pr.level, ' ') + name + " = {");
  ++pr.level;
  int r = 0;
  for (const Shown& m : members) {
    if (!m.path.empty()) {
      if ((r = printChild(m.path, m.name, pr))) break;
      continue;
    }
    Item child;
    r = m.throughPointer ? virtualBaseItem(item, m, &child) : memberItem(item, m.node, m.offset, &child);
    if (r || (r = printItem(child.it, "", m.name, pr))) break;
  }
  --pr.level;
  if (r) return r;
  putValueLine(std::string(4 * pr.level, ' ') + "}");
  return 0;
}

int printArray(const ExprItem& item, const std::string& text, const std::string& name, Printer& pr) {
  const ExprTypeInfo& t = *item.typeInfo;
  const DerivedStep* s = levelStep(t);
  const uint32_t count = s->dimensions && uint32_t(t.elementIndex) < s->dimensionCount ? s->dimensions[t.elementIndex] : 0;
  if (elementIsByte(t, s)) {
    std::string str;
    const int r = readString(item.location.offset, count, false, kExamineLineMax - prefix(pr, name).size(), &str);
    if (r) return r;
    putValueLine(prefix(pr, name) + str);
    return 0;
  }
  char index[16];
  // Elements of an array that no text names: the array's address plus the
  // index times the element's size.
  uint64_t stride = s->bound;
  for (uint32_t d = uint32_t(t.elementIndex) + 1; s->dimensions && d < s->dimensionCount; ++d)
    stride *= s->dimensions[d];
  for (uint32_t i = 0; i < count; ++i) {
    if (i && cmdCore() && cmdCore()->progressCheckAbort()) return -2;
    std::snprintf(index, sizeof index, "[%u]", i);
    if (!text.empty()) {
      if (int r = printChild(operand(text) + index, name + index, pr)) return r;
      continue;
    }
    TargetAddress at = item.location;
    if (stride * i > 0xFFFFFFFFu - at.offset) return dbgSetError(267);
    at.offset += uint32_t(stride * i);
    Item child;
    if (int r = handItem(at, t, &child)) return r;
    exprStepIn(*child.it.typeInfo);
    if (int r = printItem(child.it, "", name + index, pr)) return r;
  }
  return 0;
}

int printItem(ExprItem& item, const std::string& text, const std::string& name, Printer& pr) {
  const ExprTypeInfo* t = item.typeInfo;
  const DerivedStep* s = t ? levelStep(*t) : nullptr;
  if (isArrayStep(s)) return printArray(item, text, name, pr);
  const bool atBase = t && t->level == derivedCount(*t);
  const int kind = atBase ? kindOfBase(t->symbol) : cmdl::kKindAuto;
  if (kind == cmdl::kKindStruct || kind == cmdl::kKindClass) return printStruct(item, text, name, pr);
  if (exprFetchItem(&item)) return -1;
  const ExprValue& v = item.value;
  std::string line = prefix(pr, name);
  if (kind == cmdl::kKindChar || kind == cmdl::kKindAscii) {
    line += '\'';
    appendEscaped(line, uint8_t(v.value.integer.low));
    line += '\'';
  } else if (kind == cmdl::kKindBit) {
    line += std::to_string(v.value.integer.low & 1);
  } else if (kind == cmdl::kKindEnum) {
    const TypeNode* type = t->symbol.type;
    const SymbolNode* found = nullptr;
    for (const SymbolNode* m = type ? type->firstMemberSymbol : nullptr; m && !found; m = m->next) {
      if (m->name && m->value == v.value.integer.low) found = m;
      if (m->symKind & 0x80) break;
    }
    std::string number;
    if (!found && formatNumber(v, pr, &number)) return -1;
    line += found ? found->name : number;
  } else if (isPointerStep(s)) {
    uint32_t p = v.value.integer.low;
    ExprValue pv{};
    pv.size = exprPointerSize(s) == 2 ? 2 : 4;
    pv.value.integer.low = pv.size == 2 ? p & 0xFFFF : p;
    std::string number;
    if (formatNumber(pv, pr, &number)) return -1;
    line += number;
    // A pointer to a bit: the bit number the type gives.
    if (t->level + 1 == derivedCount(*t) && exprBaseType(t->symbol) == BT_BIT)
      line += ":" + std::to_string(t->symbol.size2);
    if (elementIsByte(*t, s)) {
      std::string str;
      if (int r = readString(p, kStringMax, true, kExamineLineMax - line.size() - 1, &str)) return r;
      line += " " + str;
    }
  } else {
    std::string number;
    if (formatNumber(v, pr, &number)) return -1;
    line += number;
  }
  putValueLine(line);
  return 0;
}

int examineAddress(const ExprItem& it, const std::string& name, const Printer& pr) {
  std::string line = prefix(pr, name);
  std::string number;
  // An unread item, and a label or function, designate their location.
  const bool located = it.state || (it.typeInfo && !exprIsStorageKind(it.typeInfo->symbol.symKind));
  if (located) {
    ExprValue v{};
    v.size = 4;
    v.value.integer.low = it.location.offset;
    if (formatNumber(v, pr, &number)) return -1;
    line += number + " (Address)";
  } else {
    if (formatNumber(it.value, pr, &number)) return -1;
    line += number + " (Value)";
  }
  putValueLine(line);
  return 0;
}

int radixOf(uint16_t q) {
  switch (q) {
    case QUAL_BINARY: return 2;
    case QUAL_OCTAL: return 8;
    case QUAL_DECIMAL: return 10;
    case QUAL_HEXADECIMAL: return 16;
    default: return 0;
  }
}

// ---- SHOW MEMORY ----

uint32_t kindSize(int kind) {
  switch (kind) {
    case cmdl::kKindS16: case cmdl::kKindU16: return 2;
    case cmdl::kKindS32: case cmdl::kKindU32: case cmdl::kKindFloat: return 4;
    case cmdl::kKindS64: case cmdl::kKindU64: case cmdl::kKindDouble: return 8;
    case cmdl::kKindLongDouble: return 12;
    default: return 1;
  }
}

int readBytes(uint32_t address, uint32_t n, uint8_t* out) {
  const TargetAddress at{address, 0, 0};
  uint16_t count = uint16_t(n);
  return engServices().memRead(&at, 0, &count, out);
}

// One value of memory at the address; the bytes it took in *step.
int showMemoryValue(const TargetAddress& at, int kind, const Printer& pr, uint32_t* step) {
  std::string line = addressText(at) + " = ";
  *step = kindSize(kind);
  if (kind == cmdl::kKindString) {
    std::string s;
    int r = readString(at.offset, kStringMax, true, kExamineLineMax - line.size(), &s);
    if (r) return r;
    putValueLine(line + s);
    // The step is the string's length with its NUL.
    uint32_t n = 0;
    uint8_t b = 1;
    while (n < kStringMax && readBytes(at.offset + n, 1, &b) == 0 && b) ++n;
    dbgClearErrors();
    *step = n + 1;
    return 0;
  }
  if (kind == cmdl::kKindBit) {
    uint8_t b = 0;
    if (int r = readBytes(at.offset, 1, &b)) return r;
    const int bit = archGetBitOrder() ? 7 - at.bit : at.bit;
    putValueLine(line + std::to_string((b >> bit) & 1));
    return 0;
  }
  uint8_t bytes[12] = {};
  if (int r = readBytes(at.offset, *step, bytes)) return r;
  if (kind == cmdl::kKindAscii || kind == cmdl::kKindChar) {
    line += '\'';
    appendEscaped(line, bytes[0]);
    putValueLine(line + "'");
    return 0;
  }
  ExprValue v{};
  v.size = *step;
  if (kind >= cmdl::kKindFloat && kind <= cmdl::kKindLongDouble) {
    v.kind = EXPR_KIND_FLOAT;
    std::memcpy(v.value.bytes, bytes, *step);
  } else {
    v.isSigned = kind % 2;
    if (*step == 1) v.value.integer.low = bytes[0];
    else if (*step == 2) { uint16_t h; ordGetHalfword(bytes, &h); v.value.integer.low = h; }
    else if (*step == 4) ordGetWord(bytes, &v.value.integer.low);
    else ordGetDword(bytes, &v.value.integer);
  }
  std::string number;
  if (formatNumber(v, pr, &number)) return -1;
  putValueLine(line + number);
  return 0;
}

int showKindOf(uint16_t q) {
  switch (q) {
    case QUAL_BIT: return cmdl::kKindBit;
    case CMD_SIZE_BYTE: return cmdl::kKindS8;
    case CMD_SIZE_HALFWORD: return cmdl::kKindS16;
    case CMD_SIZE_WORD: return cmdl::kKindS32;
    case CMD_SIZE_DWORD: return cmdl::kKindS64;
    case QUAL_SINGLE: return cmdl::kKindFloat;
    case QUAL_DOUBLE: return cmdl::kKindDouble;
    case QUAL_ASCII: return cmdl::kKindAscii;
    case QUAL_STRING: return cmdl::kKindString;
    default: return cmdl::kKindAuto;
  }
}

// Moves an address by the step (bits: one bit); false, the address
// untouched, when it would pass the end of the address space.
bool advance(TargetAddress* a, int kind, uint32_t step) {
  if (kind == cmdl::kKindBit) return cmdl::nextBit(a);
  return cmdAddNoOverflow(&a->offset, step) == 0;
}

}  // namespace

namespace cmdl {

void resetExamineState() { g_cursor = MemCursor{}; }

TargetAddress memCursorTake(bool advanceFirst, int* kind) {
  TargetAddress a = g_cursor.address;
  if (*kind == cmdl::kKindAuto) *kind = g_cursor.kind;
  if (advanceFirst && g_cursor.valid) advance(&a, g_cursor.kind, g_cursor.step);
  return a;
}

void memCursorStore(const TargetAddress& address, int kind, uint32_t step) {
  g_cursor = MemCursor{address, kind, step, true};
}

}  // namespace cmdl

using namespace cmdl;

extern "C" {

int cmdExamine(CmdParsed* p) {
  const int given = radixOf(qual(p, 0));
  const bool addressMode = qual(p, 1) == QUAL_ADDRESS;
  for (int i = 0; i < argCount(p); ++i) {
    if (i && cmdCore() && cmdCore()->progressCheckAbort()) return -2;
    const CmdArg* a = arg(p, i);
    if (!a || a->kind != CMD_ARG_VARIABLE) continue;
    ExprItem* it = cmdEngineItem(static_cast<CmdVariableValue*>(a->value)->item);
    if (!it) return dbgSetError(7);
    Printer pr;
    pr.radix = given ? given : numGetDefaultRadix();
    pr.radixGiven = given != 0;
    const std::string text = it->text ? it->text : "";
    std::string name = text;
    trimRight(name.data());
    name.resize(std::strlen(name.c_str()));
    if (name.empty()) name = addressText(it->location);
    if (addressMode) {
      if (examineAddress(*it, name, pr)) return -1;
      continue;
    }
    const int r = printItem(*it, name, name, pr);
    if (r) return r;
  }
  return 0;
}

int cmdShowMemory(CmdParsed* p) {
  const int given = radixOf(qual(p, 1));
  Printer pr;
  pr.radix = given ? given : numGetDefaultRadix();
  pr.radixGiven = given != 0;
  const int qualKind = showKindOf(qual(p, 0));
  const int passes = argCount(p) ? argCount(p) : 1;
  CmdCore* core = cmdCore();
  for (int i = 0; i < passes; ++i) {
    int kind = qualKind;
    TargetAddress at{};
    uint32_t end = 0;
    bool single = true;
    const CmdArg* a = argCount(p) ? arg(p, i) : nullptr;
    if (!a || a->kind == CMD_ARG_OMITTED) {
      at = memCursorTake(true, &kind);
      end = at.offset;
    } else if (a->kind == CMD_ARG_CURRENT || a->kind == CMD_ARG_DOT) {
      at = memCursorTake(false, &kind);
      end = at.offset;
    } else {
      const CmdRangeRecord* r = static_cast<const CmdRangeRecord*>(a->value);
      if (kind == cmdl::kKindAuto) kind = cmdl::kKindS8;
      at = r->from;
      single = !r->isRange;
      if (kind != cmdl::kKindBit) at.isBit = 0, at.bit = 0;
      end = r->isRange ? (kind == cmdl::kKindBit ? at.offset + (at.bit + r->endOffset - 1) / 8 : r->endOffset) : at.offset;
      if (kind == cmdl::kKindBit && r->isRange) {
        // A bit range counts bits from the start bit.
        uint32_t left = r->endOffset ? r->endOffset : 1;
        for (int lines = 0; left; --left, ++lines) {
          if (lines && core && core->progressCheckAbort()) return -2;
          uint32_t step = 1;
          if (int rc = showMemoryValue(at, kind, pr, &step)) return rc;
          memCursorStore(at, kind, 1);
          if (left > 1 && !advance(&at, kind, 1)) break;
        }
        continue;
      }
    }
    for (int lines = 0;; ++lines) {
      if (lines && core && core->progressCheckAbort()) return -2;
      uint32_t step = 1;
      if (int rc = showMemoryValue(at, kind, pr, &step)) return rc;
      memCursorStore(at, kind, step);
      TargetAddress next = at;
      if (single || !advance(&next, kind, step) || next.offset > end || (kind != cmdl::kKindBit && next.offset == 0)) break;
      at = next;
    }
  }
  return 0;
}

}  // extern "C"
