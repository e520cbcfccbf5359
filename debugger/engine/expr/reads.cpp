// Reads of expression operands and the evaluation entries: values come
// from target memory or registers only when an operator or a caller needs
// them, by the level of the type cursor and the symbol's base type.
#include <cstring>

#include "base/arch.h"
#include "base/errors.h"
#include "base/numbers.h"
#include "base/services.h"
#include "expr/expr.h"

// Turns a typed operand into a value, fetching from target memory or registers at the moment the
// value is needed. exprTypedRead picks the route from the type cursor: an array gives its address,
// a pointer step goes to pointerRead, and the symbol itself is read by base type from memory, a
// register or a register-held object. Register-held objects are first laid out as bytes in target
// order, so the same decoding serves both sources. exprReadOperand and exprFetchItem apply this to
// pending operands and parsed items, and the evaluation entries parse, fetch and then release the
// item. The file text mode shuts off target reads for the whole path.
bool g_exprSizeofRead = false;

namespace {

// Nonzero while target reads are refused. Reads test it through exprTargetReadsAllowed and push an
// error, so an array address, which needs no read, is still available.
int g_fileTextMode = 0;

// Clears the whole value first, so no bytes of an earlier float stay behind in the shared storage.
// n is split into halves: 0x100000002 becomes high 1 and low 2.
void setInteger(ExprValue* v, uint64_t n, uint32_t size, uint32_t isSigned) {
  std::memset(v, 0, sizeof *v);
  v->kind = EXPR_KIND_INTEGER;
  v->size = size;
  v->isSigned = isSigned;
  v->value.integer = I64Make(static_cast<uint32_t>(n >> 32), static_cast<uint32_t>(n));
}

int readRegisters(uint16_t id, uint32_t count, uint32_t* words);
int writeRegisters(uint16_t id, uint32_t count, const uint32_t* words);

// The registers that hold bytes offset..offset+size-1 of a register-held
// object: the first one, their count and the object's image of them.
struct RegisterImage {
  uint16_t first = 0;
  uint32_t count = 0;
  uint8_t bytes[16] = {};
};

// Example: id 4, offset 6, size 4 gives first = 5 and count = (2 + 4 + 3) / 4 = 2, so registers 5
// and 6 are read and the wanted bytes start at image bytes + 2. Callers must add offset % 4
// themselves.
int readImage(uint16_t id, uint32_t offset, uint32_t size, RegisterImage* image) {
  image->first = static_cast<uint16_t>(id + offset / 4);
  image->count = (offset % 4 + size + 3) / 4;
  // Four registers are the limit because the image holds 16 bytes and words holds four entries.
  if (size == 0 || image->count > 4 || offset > 0xFFFF) return dbgSetError(EXPR_ERR_OPERAND);
  // A narrow register does not run on into the next one, so the object has to fit in its four
  // bytes.
  if (id >= REG_FIRST_NARROW && offset + size > 4) return dbgSetError(DBG_ERR_PARAMETER);
  uint32_t words[4] = {};
  if (int rc = readRegisters(image->first, image->count, words)) return rc;
  // Storing the words in target byte order lets callers copy from the image as if it had come from
  // memory.
  for (uint32_t i = 0; i < image->count; ++i) ordPutWord(words[i], image->bytes + 4 * i);
  return 0;
}

// registerId >= 0: the bytes come from that register-held object, at.offset
// being the byte offset in it.
int memoryRead(const TargetAddress& at, uint8_t* bytes, uint32_t size, int32_t registerId = -1) {
  if (!exprTargetReadsAllowed()) return dbgSetError(EXPR_ERR_OPERAND);
  // For a register-held object only at.offset counts. The image begins at a register boundary, so
  // the remainder modulo 4 is skipped before copying.
  if (registerId >= 0) {
    RegisterImage image;
    if (int rc = readImage(static_cast<uint16_t>(registerId), at.offset, size, &image)) return rc;
    std::memcpy(bytes, image.bytes + at.offset % 4, size);
    return 0;
  }
  uint16_t count = static_cast<uint16_t>(size);
  const int rc = engServices().memRead(&at, PQDI_SIZE_BYTE, &count, bytes);
  if (rc != 0) return dbgSetErrorResult(rc, DBG_ERR_ADDRESS);
  return 0;
}

// Cuts n to size bytes and then copies the sign bit upward if asked: 0x80 with size 1 becomes
// 0xFFFFFFFFFFFFFF80 when signed and stays 0x80 otherwise. Eight bytes return early because a
// shift by 64 is undefined. size must be at least 1.
uint64_t extend(uint64_t n, uint32_t size, bool isSigned) {
  if (size >= 8) return n;
  const uint32_t bits = size * 8;
  n &= (1ull << bits) - 1;
  if (isSigned && (n >> (bits - 1)) & 1) n |= ~((1ull << bits) - 1);
  return n;
}

// 1, 2, 4 or 8 bytes in target byte order, extended by signedness.
int integerRead(const TargetAddress& at, bool isSigned, uint32_t size, ExprValue* out, int32_t registerId = -1) {
  uint8_t b[8] = {};
  // Other sizes have no reader below and could overrun the eight-byte buffer, so they are refused
  // before any read.
  if (size != 1 && size != 2 && size != 4 && size != 8) return dbgSetError(EXPR_ERR_OPERAND);
  if (int rc = memoryRead(at, b, size, registerId)) return rc;
  uint64_t n = 0;
  if (size == 1) {
    n = b[0];
  } else if (size == 2) {
    uint16_t h;
    ordGetHalfword(b, &h);
    n = h;
  } else if (size == 4) {
    uint32_t w;
    ordGetWord(b, &w);
    n = w;
  } else {
    I64Value d;
    ordGetDword(b, &d);
    n = (static_cast<uint64_t>(d.high) << 32) | d.low;
  }
  setInteger(out, extend(n, size, isSigned), size, isSigned ? 1 : 0);
  return 0;
}

// Rounds a width in bits up to bytes, and three bytes up to four: 9 bits give 2, 20 bits give 3
// and so 4.
uint32_t bitResultSize(uint32_t width) {
  uint32_t size = (width + 7) / 8;
  return size == 3 ? 4 : size;
}

// offset counts from the end that the bit order names. With unit 4, offset 3 and width 5 the shift
// is 32 - 3 - 5 = 24 for most significant first, and 3 otherwise. A field that overruns its unit
// makes the unsigned subtraction wrap to a huge shift, which yields 0. The tests against 64 keep
// both shifts defined.
uint64_t bitField(uint64_t unitValue, uint32_t unit, uint32_t offset, uint32_t width, bool msbFirst) {
  const uint32_t shift = msbFirst ? unit * 8 - offset - width : offset;
  const uint64_t shifted = shift >= 64 ? 0 : unitValue >> shift;
  return width >= 64 ? shifted : shifted & ((1ull << width) - 1);
}

// Reads the whole unit as unsigned and cuts the field out of it, so a bit field comes back
// zero-extended whatever the symbol's signedness.
int bitRead(const TargetAddress& at, uint32_t unit, uint32_t offset, uint32_t width, bool msbFirst, ExprValue* out,
            int32_t registerId) {
  ExprValue raw;
  if (int rc = integerRead(at, false, unit, &raw, registerId)) return rc;
  const uint64_t n = (static_cast<uint64_t>(raw.value.integer.high) << 32) | raw.value.integer.low;
  setInteger(out, bitField(n, unit, offset, width, msbFirst), bitResultSize(width), 0);
  return 0;
}

bool isAggregate(uint16_t base) { return base == BT_STRUCT || base == BT_UNION || base == BT_CLASS; }

// registerId >= 0: a member of a register-held object (see memoryRead).
int memoryReadByBaseType(const TargetAddress& at, const SymbolRecord& s, ExprValue* out, int32_t registerId = -1) {
  const uint16_t base = exprBaseType(s);
  switch (base) {
    case BT_CHAR:
    case BT_INTEGER:
    // A signedness of 0 means signed here, the reverse of isSigned in ExprValue.
    case BT_ENUM: return integerRead(at, s.signedness == 0, s.size, out, registerId);
    case BT_FLOAT: {
      // Any float size other than 4 or 8 is read as the 12-byte form. The bytes stay in target
      // order, and kind and size are set only once the read has succeeded.
      const uint32_t size = s.size == 4 || s.size == 8 ? s.size : 12;
      std::memset(out, 0, sizeof *out);
      if (int rc = memoryRead(at, out->value.bytes, size, registerId)) return rc;
      out->kind = EXPR_KIND_FLOAT;
      out->size = size;
      out->isSigned = 1;
      return 0;
    }
    // The bit lies in a single byte and size2 is its number there.
    case BT_BIT: return bitRead(at, 1, s.size2, 1, archGetBitOrder() != 0, out, registerId);
    case BT_BITFIELD:
      // For a bit field, size is the containing unit in bytes, bitOffset the start and size2 the
      // width in bits.
      return bitRead(at, s.size, s.bitOffset, s.size2, archGetBitFieldOrder() != 0, out, registerId);
    default:
      if (isAggregate(base)) {
        // With the flag set an aggregate is accepted without a read and out is left as it came.
        // Otherwise an aggregate has no single value and is an error.
        if (g_exprSizeofRead) return 0;
        return dbgSetError(EXPR_ERR_NO_MEMBER_NAME);
      }
      return integerRead(at, false, base < 32768 ? 1 : 4, out, registerId);
  }
}

// The register read, by the same base types as the memory read, from the
// registers of the variable (one, or two for an 8-byte value).
int registerReadByBaseType(const SymbolRecord& s, ExprValue* out) {
  if (!exprTargetReadsAllowed()) return dbgSetError(EXPR_ERR_OPERAND);
  const uint16_t base = exprBaseType(s);
  std::memset(out, 0, sizeof *out);
  if (isAggregate(base)) return dbgSetError(EXPR_ERR_NO_MEMBER_NAME);
  if (base == BT_FLOAT) return exprReadRegisterFloat(s.registerId, s.size == 4 || s.size == 8 ? s.size : 12, out);
  uint64_t word = 0;
  switch (base) {
    case BT_CHAR:
    case BT_INTEGER:
    case BT_ENUM: {
      // Sizes without a form of their own take the full register, while 8 takes a register pair.
      // The raw word arrives zero-extended, so extend applies the sign: 0xFFFF as a signed 2-byte
      // value becomes -1.
      const uint32_t size = s.size == 1 || s.size == 2 || s.size == 8 ? s.size : 4;
      if (int rc = exprReadRegisterInteger(s.registerId, size, &word)) return rc;
      setInteger(out, extend(word, size, s.signedness == 0), size, s.signedness == 0 ? 1 : 0);
      return 0;
    }
    case BT_BIT:
      if (int rc = exprReadRegisterInteger(s.registerId, 1, &word)) return rc;
      // The one-byte read keeps the low byte of the register, so the bit number is counted within
      // that byte.
      setInteger(out, bitField(word, 1, s.size2, 1, archGetBitOrder() != 0), 1, 0);
      return 0;
    case BT_BITFIELD: {
      // A unit of 0 falls back to the whole four-byte register, since bitField needs a real unit
      // for its shift.
      const uint32_t unit = s.size ? s.size : 4;
      if (int rc = exprReadRegisterInteger(s.registerId, unit, &word)) return rc;
      setInteger(out, bitField(word, unit, s.bitOffset, s.size2, archGetBitFieldOrder() != 0), bitResultSize(s.size2),
                 0);
      return 0;
    }
    default:
      if (int rc = exprReadRegisterInteger(s.registerId, 4, &word)) return rc;
      setInteger(out, base < 32768 ? word & 0xFF : word, base < 32768 ? 1 : 4, 0);
      return 0;
  }
}

// count registers from id, each through the register value transfer.
int readRegisters(uint16_t id, uint32_t count, uint32_t* words) {
  if (count > 1 && id >= REG_FIRST_NARROW) return dbgSetError(DBG_ERR_PARAMETER);
  for (uint32_t i = 0; i < count; ++i) {
    ExprValue w = {};
    w.kind = EXPR_KIND_INTEGER;
    w.size = 4;
    if (int rc = regReadValue(static_cast<uint16_t>(id + i), &w)) return rc;
    words[i] = w.value.integer.low;
  }
  return 0;
}

// Writes in ascending order and stops at the first failure, so registers before the failing one
// keep their new values.
int writeRegisters(uint16_t id, uint32_t count, const uint32_t* words) {
  if (count > 1 && id >= REG_FIRST_NARROW) return dbgSetError(DBG_ERR_PARAMETER);
  for (uint32_t i = 0; i < count; ++i) {
    ExprValue w = {};
    w.kind = EXPR_KIND_INTEGER;
    w.size = 4;
    w.value.integer = I64FromU32(words[i]);
    if (int rc = regWriteValue(static_cast<uint16_t>(id + i), &w)) return rc;
  }
  return 0;
}

// Yields the pointer held at the current type step as an unsigned four-byte integer, whatever its
// stored size. The sources are tried in order: a member of a register-held object, a variable that
// itself lives in a register, then memory.
int pointerRead(const TargetAddress& at, const ExprOperand& o, ExprValue* out) {
  const ExprTypeInfo& t = o.typeInfo;
  uint32_t size = 0;
  if (t.level >= 0 && t.level < t.symbol.functionStep) {
    // Only steps whose top two attribute bits are 2 or 3 get a size. For others size stays 0 and
    // the check below refuses them.
    const DerivedStep* n = exprNodeAt(t, t.level);
    if (n && (n->attribute >> 6) >= 2) size = exprPointerSize(n);
  }
  if (size != 1 && size != 2 && size != 4 && size != 8) return dbgSetError(EXPR_ERR_OPERAND);
  if (exprInRegisterObject(t)) {
    // A pointer member of a register-held object: its bytes in the image.
    ExprValue v{};
    if (int rc = integerRead(at, false, size == 8 ? 4 : size, &v, t.symbol.registerId)) return rc;
    setInteger(out, v.value.integer.low, 4, 0);
    return 0;
  }
  // Level 0 is required because after a dereference the pointer lies in memory, even when the
  // variable it came from is in a register.
  if (t.level == 0 && t.symbol.storage == SYM_STORAGE_REGISTER && exprIsStorageKind(t.symbol.symKind)) {
    if (!exprTargetReadsAllowed()) return dbgSetError(EXPR_ERR_OPERAND);
    uint32_t word = 0;
    if (engServices().readRegister(t.symbol.registerId, &word) != 0) return -1;
    setInteger(out, word, 4, 0);
    return 0;
  }
  uint8_t b[8] = {};
  if (int rc = memoryRead(at, b, size)) return rc;
  uint64_t n = 0;
  if (size == 2) {
    uint16_t h;
    ordGetHalfword(b, &h);
    n = h;
  } else {
    // 1, 4 and 8 bytes as they are: the first four bytes in target order.
    uint32_t w = 0;
    if (size == 1) w = b[0];
    else ordGetWord(b, &w);
    n = w;
  }
  setInteger(out, n, 4, 0);
  return 0;
}

}  // namespace

bool exprTargetReadsAllowed() { return g_fileTextMode == 0; }

// In a pair the first register is the high word: 1 and 2 give 0x100000002. Shorter values come
// back zero-extended, so the caller applies the sign.
int exprReadRegisterInteger(uint16_t id, uint32_t size, uint64_t* out) {
  uint32_t words[2] = {};
  if (size == 8) {
    if (int rc = readRegisters(id, 2, words)) return rc;
    *out = (static_cast<uint64_t>(words[0]) << 32) | words[1];
    return 0;
  }
  if (int rc = readRegisters(id, 1, words)) return rc;
  *out = size == 1 ? words[0] & 0xFF : size == 2 ? words[0] & 0xFFFF : words[0];
  return 0;
}

// The mirror of exprReadRegisterInteger. A short value is masked and the full register written, so
// its upper bits become zero: -128 with size 1 stores 0x00000080.
int exprWriteRegisterInteger(uint16_t id, uint32_t size, uint64_t value) {
  if (size == 8) {
    const uint32_t words[2] = {static_cast<uint32_t>(value >> 32), static_cast<uint32_t>(value)};
    return writeRegisters(id, 2, words);
  }
  const uint32_t word = static_cast<uint32_t>(size == 1 ? value & 0xFF : size == 2 ? value & 0xFFFF : value);
  return writeRegisters(id, 1, &word);
}

// size must be 4, 8 or 12, which take one, two or three registers; the local array has room for
// three. out is cleared even when the read then fails.
int exprReadRegisterFloat(uint16_t id, uint32_t size, ExprValue* out) {
  uint32_t words[3] = {};
  std::memset(out, 0, sizeof *out);
  if (int rc = readRegisters(id, size / 4, words)) return rc;
  for (uint32_t i = 0; i < size / 4; ++i) ordPutWord(words[i], out->value.bytes + 4 * i);
  out->kind = EXPR_KIND_FLOAT;
  out->size = size;
  out->isSigned = 1;
  return 0;
}

int exprWriteRegisterFloat(uint16_t id, const ExprValue* value) {
  if (value->size != 4 && value->size != 8 && value->size != 12) return dbgSetError(DBG_ERR_PARAMETER);
  uint32_t words[3] = {};
  for (uint32_t i = 0; i < value->size / 4; ++i) ordGetWord(value->value.bytes + 4 * i, &words[i]);
  return writeRegisters(id, value->size / 4, words);
}

// True for a member whose containing object is held in registers. Such a member is found by a
// register id and a byte offset, not by a memory address; the id 0xFFFF stands for no register.
bool exprInRegisterObject(const ExprTypeInfo& t) {
  return t.level == 0 && t.symbol.symKind == SYMK_MEMBER && t.symbol.storage == SYM_STORAGE_REGISTER &&
         t.symbol.registerId != 0xFFFF;
}

// value is input as well as output: its kind and size choose what is read. A float gets only its
// bytes replaced, while an integer is rebuilt as unsigned.
int exprReadRegisterObject(uint16_t id, uint32_t offset, ExprValue* value) {
  if (value->kind == EXPR_KIND_FLOAT) return memoryRead(TargetAddress{offset, 0, 0}, value->value.bytes, value->size, id);
  return integerRead(TargetAddress{offset, 0, 0}, false, value->size, value, id);
}

// Encodes the value in target order, lays it over the current register contents and writes those
// registers back whole. That keeps neighbouring members: at offset 1 with size 2, bytes 1 and 2
// change and bytes 0 and 3 go back as read.
int exprWriteRegisterObject(uint16_t id, uint32_t offset, const ExprValue* value) {
  uint8_t bytes[12] = {};
  const uint32_t size = value->size;
  if (value->kind == EXPR_KIND_FLOAT) {
    if (size != 4 && size != 8 && size != 12) return dbgSetError(DBG_ERR_PARAMETER);
    std::memcpy(bytes, value->value.bytes, size);
  } else if (size == 1) {
    bytes[0] = static_cast<uint8_t>(value->value.integer.low);
  } else if (size == 2) {
    ordPutHalfword(static_cast<uint16_t>(value->value.integer.low), bytes);
  } else if (size == 4) {
    ordPutWord(value->value.integer.low, bytes);
  } else if (size == 8) {
    ordPutDword(value->value.integer, bytes);
  } else {
    return dbgSetError(DBG_ERR_PARAMETER);
  }
  RegisterImage image;
  if (int rc = readImage(id, offset, size, &image)) return rc;
  std::memcpy(image.bytes + offset % 4, bytes, size);
  uint32_t words[4] = {};
  for (uint32_t i = 0; i < image.count; ++i) ordGetWord(image.bytes + 4 * i, &words[i]);
  return writeRegisters(image.first, image.count, words);
}

// Returns the former mode so that a caller can restore it afterwards.
extern "C" int exprSetFileTextMode(int on) {
  const int previous = g_fileTextMode;
  g_fileTextMode = on ? 1 : 0;
  return previous;
}

int exprTypedRead(const TargetAddress& at, const ExprOperand& o, ExprValue* out) {
  const ExprTypeInfo& t = o.typeInfo;
  const int kind = exprCursorLevelKind(&t);
  if (kind == 1) {
    // An array in a register-held object has no address to stand for it.
    if (exprInRegisterObject(t)) return dbgSetError(EXPR_ERR_OPERAND);
    // An array stands for its own address, so nothing is read from the target.
    setInteger(out, at.offset, 4, 0);
    return 0;
  }
  if (kind == 0) {
    if (!exprIsStorageKind(t.symbol.symKind)) return dbgSetError(EXPR_ERR_OPERAND);
    if (exprInRegisterObject(t)) return memoryReadByBaseType(at, t.symbol, out, t.symbol.registerId);
    // A register variable is read from its register only at level 0. Further down, the location
    // already names the memory it leads to.
    if (t.symbol.storage == SYM_STORAGE_REGISTER && t.level == 0) return registerReadByBaseType(t.symbol, out);
    return memoryReadByBaseType(at, t.symbol, out);
  }
  return pointerRead(at, o, out);
}

// Settles a pending operand once. The location and the pending mark are cleared on failure too, so
// a second call returns 0 without a read, and the caller must act on the first error. The value is
// replaced only on success.
int exprReadOperand(ExprOperand& o) {
  if (!o.pending) return 0;
  int rc = 0;
  if (o.tokenKind == TOK_SYMBOL && exprIsStorageKind(o.typeInfo.symbol.symKind)) {
    ExprValue v;
    rc = exprTypedRead(o.location, o, &v);
    if (rc == 0) {
      o.value = v;
      o.isSigned = v.isSigned;
    }
  } else {
    rc = dbgSetError(EXPR_ERR_OPERAND);
  }
  adrClear(&o.location);
  o.pending = 0;
  return rc;
}

int exprFetchItem(ExprItem* item) {
  if (item->state == 0) return 0;
  // Saved because the read replaces the whole value: the signedness set before the fetch wins over
  // that of the symbol.
  const uint32_t isSigned = item->value.isSigned;
  int rc;
  ExprOperand o{};
  if (item->typeInfo && exprIsStorageKind(item->typeInfo->symbol.symKind)) {
    o.tokenKind = TOK_SYMBOL;
    o.typeInfo = *item->typeInfo;
    ExprValue v;
    rc = exprTypedRead(item->location, o, &v);
    if (rc == 0) item->value = v;
  } else {
    // An address without a type has no value to read.
    rc = dbgSetError(EXPR_ERR_OPERAND);
  }
  item->value.isSigned = isSigned;
  adrClear(&item->location);
  item->state = 0;
  return rc;
}

// Evaluates text to an address: the computed value becomes the item's location. On success the
// caller must free the item; when the fetch fails or the value is a float it is freed here.
int exprEvaluate(const char* text, ExprItem* item) {
  if (int rc = exprParseItem(text, item)) return rc;
  if (exprFetchItem(item) != 0) {
    exprFreeItem(item);
    return -1;
  }
  if (item->value.kind == EXPR_KIND_FLOAT) {
    exprFreeItem(item);
    return dbgSetError(EXPR_ERR_OPERAND);
  }
  // This has to follow the fetch, which resets both the state and the location.
  item->state = 1;
  item->location = TargetAddress{item->value.value.integer.low, 0, 0};
  // For a bit variable the address also needs the bit number, which the symbol keeps in size2.
  if (item->typeInfo && exprBaseType(item->typeInfo->symbol) == BT_BIT) {
    item->location.isBit = 1;
    item->location.bit = static_cast<uint16_t>(item->typeInfo->symbol.size2);
  }
  return 0;
}

int exprEvaluateText(const char* text, ExprValue* out) {
  // Only the value is wanted: the item's type cursor stays on the stack.
  ExprItem item;
  ExprTypeInfo typeInfo;
  if (exprParseItemInPlace(text, &item, &typeInfo) != 0) return -1;
  const int rc = exprFetchItem(&item);
  if (rc == 0) *out = item.value;
  // The type cursor is a local object, so its name is freed by hand and the pointer dropped before
  // exprFreeItem runs; otherwise that call would be handed stack storage.
  if (item.typeInfo) exprFreeName(&typeInfo.name);
  item.typeInfo = nullptr;
  exprFreeItem(&item);
  return rc == 0 ? 0 : -1;
}

extern "C" {

// out is written only on success, and the item is released once the address is copied.
int exprEvaluateToAddress(const char* text, TargetAddress* out) {
  ExprItem item;
  if (int rc = exprEvaluate(text, &item)) return rc;
  *out = item.location;
  exprFreeItem(&item);
  return 0;
}

// out is stored before the float test, so it has a meaning only when the result is 0.
int exprEvaluateI64(const char* text, I64Value* out) {
  ExprValue v;
  if (exprEvaluateText(text, &v) != 0) return -1;
  *out = v.value.integer;
  if (v.kind == EXPR_KIND_FLOAT) return dbgSetError(EXPR_ERR_OPERAND);
  return 0;
}

// Keeps the low 32 bits of the result without a range check: 0x100000005 gives 5. As in
// exprEvaluateI64, out counts only when 0 is returned.
int exprEvaluateU32(const char* text, uint32_t* out) {
  ExprValue v;
  if (exprEvaluateText(text, &v) != 0) return -1;
  *out = v.value.integer.low;
  if (v.kind == EXPR_KIND_FLOAT) return dbgSetError(EXPR_ERR_OPERAND);
  return 0;
}

}  // extern "C"
