// Target addresses, architecture flags, command capabilities, register
// values, symbol locations and the CPU-series check.
#include <cstdio>
#include <cstring>

#include "base/arch.h"
#include "base/errors.h"
#include "base/numbers.h"
#include "base/services.h"

// ---- Addresses --------------------------------------------------------------

TargetAddress* adrClear(TargetAddress* a) {
  a->offset = 0;
  a->isBit = 0;
  a->bit = 0;
  return a;
}

// The test compares against the room left, so the sum itself cannot wrap. On overflow the address
// is pinned to the top as well as reported: 0xFFFFFFF0 plus 0x20 gives 0xFFFFFFFF and an error.
int adrAddOffset(TargetAddress* a, uint32_t n) {
  if (n > 0xFFFFFFFFu - a->offset) {
    a->offset = 0xFFFFFFFFu;
    return dbgSetError(DBG_ERR_ADDRESS_LIMIT);
  }
  a->offset += n;
  return 0;
}

// Unlike the addition, a failed subtraction leaves the address as it was.
int adrSubOffset(TargetAddress* a, uint32_t n) {
  if (n > a->offset) return dbgSetError(DBG_ERR_ADDRESS);
  a->offset -= n;
  return 0;
}

int adrCompare(const TargetAddress* a, const TargetAddress* b) { return adrCompareOffset(a, b->offset); }

int adrCompareOffset(const TargetAddress* a, uint32_t n) { return a->offset == n ? 0 : a->offset > n ? 1 : -1; }

// A range is an array of two addresses, first and last. Both ends belong to it, so equal ends make
// a valid range of one address.
int adrRangeIsValid(const TargetAddress* range) { return range[1].offset >= range[0].offset; }

int adrInRange(const TargetAddress* range, const TargetAddress* a) {
  return range[0].offset <= a->offset && a->offset <= range[1].offset;
}

int adrSameSpace(const TargetAddress*, const TargetAddress*) { return 1; }

uint32_t adrClampLength(const TargetAddress* a, uint32_t n) {
  // At offset 0 the room is the full 2^32 bytes, which would wrap to 0 below and cut every length
  // to nothing. Elsewhere the length is cut at the top of the address space: from 0xFFFFFFF0 there
  // is room for 0x10 bytes.
  if (a->offset == 0) return n;
  const uint32_t room = 0xFFFFFFFFu - a->offset + 1;
  return n > room ? room : n;
}

uint32_t adrMinOffset(const TargetAddress* a, uint32_t n) { return a->offset < n ? a->offset : n; }

// The buffer must hold 9 characters, eight digits and the terminator.
char* adrFormat(const TargetAddress* a, char* buffer) {
  std::snprintf(buffer, 9, "%08X", a->offset);
  return buffer;
}

char* adrFormatOffset(const TargetAddress* a, char* buffer, uint32_t) { return adrFormat(a, buffer); }

// A bit address needs 11 characters. Bit numbers of 8 and up carry into the byte address: offset
// 0x1000 with bit 11 prints as 00001001:3.
char* adrFormatBit(const TargetAddress* a, char* buffer, uint32_t) {
  if (!a->isBit) return adrFormat(a, buffer);
  std::snprintf(buffer, 11, "%08X:%01X", a->offset + a->bit / 8u, a->bit % 8u);
  return buffer;
}

char* adrFormatW(const TargetAddress* a, char* buffer) { return adrFormat(a, buffer); }

char* adrFormatOffsetW(const TargetAddress* a, char* buffer, uint32_t ignored) {
  return adrFormatOffset(a, buffer, ignored);
}

uint32_t adrGetWidth() { return 32; }

int adrCheckAccess() { return 0; }
int adrCheckWrite() { return 0; }

// ---- Architecture and capabilities --------------------------------------------

int archIsBigEndian() { return engServices().archBlockBigEndian() != 0; }
int archGetBitOrder() { return engServices().archBlockBitOrder(); }
int archGetBitFieldOrder() { return engServices().archBlockBitFieldOrder(); }

int ueCmdAvailable(uint32_t commandId, uint32_t condition, uint32_t force) {
  const EngineServices& s = engServices();
  // A command id beyond the table gets no capabilities, which makes it unavailable for every debug
  // type.
  const uint32_t caps = s.commandCaps && commandId < s.commandCapCount ? s.commandCaps[commandId] : 0;
  if ((caps & CAP_FORCED_ONLY) && !force) return 0;
  uint32_t own, byCondition;
  switch (s.getDebugType()) {
    case 0: own = CAP_EMULATOR; byCondition = CAP_EMULATOR_BY_CONDITION; break;
    case 1: own = CAP_SIMULATOR; byCondition = CAP_SIMULATOR_BY_CONDITION; break;
    case 2: own = CAP_MONITOR; byCondition = CAP_MONITOR_BY_CONDITION; break;
    // With debug type -1 only the no-target capability counts, and the condition is ignored.
    case -1: return (caps & CAP_NO_TARGET) != 0;
    default: return 0;
  }
  // The by-condition capability takes precedence over the plain one: a command carrying both is
  // still refused while the condition is nonzero.
  if (caps & byCondition) return condition == 0;
  return (caps & own) != 0;
}

// ---- Registers ------------------------------------------------------------------

namespace {

int checkRegisterForm(uint16_t id, const ExprValue* v) {
  if (v->kind != EXPR_KIND_INTEGER && v->kind != EXPR_KIND_FLOAT) return dbgSetError(DBG_ERR_PARAMETER);
  if (v->size != 1 && v->size != 2 && v->size != 4 && v->size != 8) return dbgSetError(DBG_ERR_PARAMETER);
  // An eight-byte value occupies the register and its successor, so it is accepted only for floats
  // and only below the first narrow register.
  if (v->size == 8 && (v->kind == EXPR_KIND_INTEGER || id >= REG_FIRST_NARROW))
    return dbgSetError(DBG_ERR_PARAMETER);
  return 0;
}

}  // namespace

// The caller sets kind, size and signedness in the value beforehand; they select how the
// register's word is interpreted, and only the value part is filled in.
int regReadValue(uint16_t id, ExprValue* v) {
  if (int rc = checkRegisterForm(id, v)) return rc;
  const EngineServices& s = engServices();
  uint32_t word = 0;
  if (s.readRegister(id, &word) != 0) return -1;
  if (v->kind == EXPR_KIND_INTEGER) {
    uint32_t bits = v->size * 8;
    // A shift by 32 would be undefined, hence the separate full mask. For a signed one-byte read
    // of 0x1FE the mask leaves 0xFE, bit 7 is set, and the extension gives 0xFFFFFFFE, which is
    // -2.
    uint32_t mask = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    uint32_t low = word & mask;
    if (v->isSigned && bits < 32 && (low >> (bits - 1)) & 1) low |= ~mask;
    v->value.integer = v->isSigned ? I64FromI32(static_cast<int32_t>(low)) : I64FromU32(low);
    return 0;
  }
  // Clearing all the bytes first leaves the upper half zero when a float fills only one word.
  std::memset(v->value.bytes, 0, sizeof v->value.bytes);
  if (v->size == 8) {
    uint32_t second = 0;
    if (s.readRegister(static_cast<uint16_t>(id + 1), &second) != 0) return -1;
    ordPutWord(word, v->value.bytes);
    ordPutWord(second, v->value.bytes + 4);
  } else {
    ordPutWord(word, v->value.bytes);
  }
  return 0;
}

int regWriteValue(uint16_t id, const ExprValue* v) {
  if (int rc = checkRegisterForm(id, v)) return rc;
  const EngineServices& s = engServices();
  // The first four bytes go to the named register and the next four to its successor, mirroring
  // the read. If the first write fails, the second is not attempted.
  if (v->kind == EXPR_KIND_FLOAT && v->size == 8) {
    uint32_t first = 0, second = 0;
    ordGetWord(v->value.bytes, &first);
    ordGetWord(v->value.bytes + 4, &second);
    if (int rc = s.writeRegister(id, first)) return rc;
    return s.writeRegister(static_cast<uint16_t>(id + 1), second);
  }
  uint32_t word;
  if (v->kind == EXPR_KIND_FLOAT) ordGetWord(v->value.bytes, &word);
  else word = I64Low(v->value.integer);
  return s.writeRegister(id, word);
}

int urIsIFlagClear() {
  uint32_t value = 0;
  if (engServices().readRegister(REG_I_FLAG, &value) != 0) {
    // A failed read counts as a clear flag, and the errors it may have recorded are dropped
    // because this query has no way to report them.
    dbgClearErrors();
    value = 0;
  }
  return value == 0;
}

int urSetIFlag() { return engServices().writeRegister(REG_I_FLAG, 1); }
int urClearRegister9750() { return engServices().writeRegister(REG_I_FLAG, 0); }
int urSetSFlag() { return engServices().writeRegister(REG_S_FLAG, 1); }
int urClearRegister10006() { return engServices().writeRegister(REG_S_FLAG, 0); }

// ---- Symbol locations -------------------------------------------------------------

namespace {

int noFramePointer(const SymbolRecord*, const void*, TargetAddress*) { return 1; }
int pcNotInFunction(const SymbolRecord*, const void*) { return 0; }

// The two hooks signal success in opposite ways: the frame hook returns 0 once it has filled in
// the address, while the function hook returns nonzero when the program counter is inside. These
// defaults therefore make register and frame symbols report as not active.
SymLocationHooks g_hooks = {noFramePointer, pcNotInFunction};

enum : uint16_t { KIND_PARAMETER = 7 };

// True for struct, union and class parameters whose register or stack slot holds the object's
// address, not the object. A first type step whose attribute shifted right by 6 gives 2 is
// excluded.
bool isAggregateByAddress(const SymbolRecord* s) {
  const uint16_t base = s->baseType & 0x7FFF;
  if (s->symKind != KIND_PARAMETER) return false;
  if (base != BASE_STRUCT && base != BASE_UNION && base != BASE_CLASS) return false;
  return !(s->firstStep && (s->firstStep->attribute >> 6) == 2);
}

}  // namespace

// A null table or a null member restores the default, so symLocation can call both hooks without
// checking. The pointers are copied, so the caller's table need not outlive the call.
void symSetLocationHooks(const SymLocationHooks* hooks) {
  g_hooks.framePointerOf = hooks && hooks->framePointerOf ? hooks->framePointerOf : noFramePointer;
  g_hooks.pcInFunctionOf = hooks && hooks->pcInFunctionOf ? hooks->pcInFunctionOf : pcNotInFunction;
}

int symLocation(const SymbolRecord* s, const void* scope, TargetAddress* out) {
  adrClear(out);
  // For storage other than register or frame this value is already the final address.
  out->offset = s->value;
  if ((s->baseType & 0x7FFF) == BASE_BIT) {
    out->isBit = 1;
    out->bit = static_cast<uint16_t>(s->bitOffset);
  }
  if (s->storage == SYM_STORAGE_REGISTER) {
    if (!g_hooks.pcInFunctionOf(s, scope)) return dbgSetError(DBG_ERR_NOT_ACTIVE);
    if (isAggregateByAddress(s)) {
      uint32_t value = 0;
      if (engServices().readRegister(s->registerId, &value) != 0) return -1;
      out->offset = value;
    }
    return 0;
  }
  if (s->storage == SYM_STORAGE_FRAME) {
    TargetAddress frame;
    if (g_hooks.framePointerOf(s, scope, &frame) != 0) return dbgSetError(DBG_ERR_NOT_ACTIVE);
    // The 32-bit sum wraps, so a displacement of 0xFFFFFFFC from frame 0x1000 gives 0x0FFC, four
    // bytes below it.
    out->offset = frame.offset + s->value;
    if (isAggregateByAddress(s)) {
      uint8_t slot[4] = {};
      uint16_t count = 1;
      // The slot is read at the address just computed, and the word found there then replaces that
      // address.
      if (int rc = engServices().memRead(out, PQDI_SIZE_WORD, &count, slot)) return rc;
      uint32_t address = 0;
      ordGetWord(slot, &address);
      out->offset = address;
    }
  }
  return 0;
}

int exprErrorOperator() { return dbgSetError(DBG_ERR_OPERATOR); }

// ---- CPU series -------------------------------------------------------------------

namespace {
int g_seriesCheck = 1;
}

void cpuSetSeriesCheck(int on) { g_seriesCheck = on; }
int cpuGetSeriesCheck() { return g_seriesCheck; }

// Returns 0 when the name fits the chip's group or nothing is checked, 1 for the other known
// series, and 2 for any other name, including null. Only bits 12 to 15 of the chip number select
// the group, so 0x1234 falls in group 0x1000.
int cpuCheckSeries(const char* cpuName) {
  if (!g_seriesCheck) return 0;
  const uint32_t group = static_cast<uint32_t>(engServices().envGetChip()) & 0xF000;
  const char* fits;
  const char* related;
  if (group == 0x1000) {
    fits = "KZ80";
    related = "VA20";
  } else if (group == 0) {
    fits = "VA20";
    related = "KZ80";
  } else {
    return 0;
  }
  if (cpuName && std::strcmp(cpuName, fits) == 0) return 0;
  if (cpuName && std::strcmp(cpuName, related) == 0) return 1;
  return 2;
}
