// Value fields, value lists, file kinds and the message box family.
#include "kzdbg/value_field.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "base/numbers.h"
#include "expr/expr.h"
#include "kzdbg/cmdlang.h"
#include "kzdbg/core_strings.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/engine.h"

namespace {

constexpr uint16_t kErrOperand = 7;
constexpr size_t kTextMax = 2048;

// Drops the entries pushed since the stack held `before` entries.
void dropErrorsSince(int32_t before) {
  while (dbgGetErrorCount() > before) dbgRemoveError(dbgGetErrorCount() - 1);
}

// 0, or the code of the first error pushed since `before` (else r).
int errorCodeOf(int r, int32_t before) {
  // A zero result counts as success even when entries were pushed on the way, so a warning does
  // not turn into a failure.
  if (r == 0) return 0;
  // Entries are indexed from 0, so with 2 entries before the call the first new one has index 2.
  // If nothing was pushed, the plain result is passed on.
  return dbgGetErrorCount() > before ? dbgGetErrorCode(before) : r;
}

// The text with aliases and debugger variables replaced; as typed when
// that fails.
std::string expanded(const char* text) {
  char buffer[kTextMax + 1];
  std::strncpy(buffer, text ? text : "", kTextMax);
  buffer[kTextMax] = 0;
  const int32_t before = dbgGetErrorCount();
  if (cmdExpandLine(buffer) != 0) {
    dropErrorsSince(before);
    // The expansion works in place and may have left the buffer half changed, so it is filled
    // again from the caller's text.
    std::strncpy(buffer, text ? text : "", kTextMax);
    buffer[kTextMax] = 0;
  }
  return buffer;
}

// Through the command language's evaluator when one is set, else the
// engine's own.
int evalAddress(const char* text, TargetAddress* out) {
  while (*text == ' ' || *text == '\t') ++text;
  const int32_t before = dbgGetErrorCount();
  CmdEvaluator* e = cmdEvaluator();
  return errorCodeOf(e ? e->evalLocation(text, out) : exprTextToAddress(text, out), before);
}

// The engine's parser takes the radix as an argument. The command language's evaluator takes none,
// so the default radix is switched for the call instead; radix 0 leaves that default alone.
int evalValue(const char* text, ExprValue* out, uint32_t radix) {
  const int32_t before = dbgGetErrorCount();
  CmdEvaluator* e = cmdEvaluator();
  if (!e) return errorCodeOf(exprTextToValue(text, out, static_cast<int>(radix)), before);
  const int saved = numGetDefaultRadix();
  if (radix) numSetDefaultRadix(static_cast<int>(radix));
  const int r = errorCodeOf(e->evalText(text, out), before);
  // Reached after a failed evaluation too; without it the field's radix would stay the default for
  // later input.
  numSetDefaultRadix(saved);
  return r;
}

std::string withParameter(std::string format, const std::string& argument) {
  const size_t at = format.find("%1");
  if (at != std::string::npos) format.replace(at, 2, argument);
  return format;
}

}  // namespace

void CExprValue::ExprValueReset(uint32_t addressModeFlag) {
  value = ExprValue{};
  value.kind = EXPR_KIND_INTEGER;
  value.size = 4;
  addressMode = addressModeFlag;
  // Flag 1 alone selects hexadecimal. Another non-zero flag still means address mode, but with
  // radix 0 as in value mode.
  radix = addressModeFlag == 1 ? 16 : 0;
  displaySigned = 0;
  prefix = 1;
  symbol = 0;
  allowEmpty = 0;
  empty = 0;
}

// In address mode the leading bytes of value hold a TargetAddress instead of a number, so
// ExprValue must stay at least as large as that type.
TargetAddress CExprValue::ExprValueGetAddress() const {
  TargetAddress a{};
  std::memcpy(&a, &value, sizeof a);
  return a;
}

void CExprValue::ExprValueSetAddress(const TargetAddress& address) { std::memcpy(&value, &address, sizeof address); }

// Expands aliases first, then parses by the field's mode. Returns 0 or an error code; in address
// mode a failure leaves the old address, as the evaluator works on a copy.
int CExprValue::ExprValueSetText(const char* text) {
  std::string t = expanded(text);
  if (addressMode) {
    TargetAddress a = ExprValueGetAddress();
    const int r = evalAddress(t.c_str(), &a);
    if (r == 0) ExprValueSetAddress(a);
    return r;
  }
  // The evaluation overwrites value, its size included, so the field's own width is kept aside.
  const uint32_t size = value.size;
  if (value.kind == EXPR_KIND_FLOAT && FloatTextRadixToHex(t) != 0) return kErrOperand;
  const int r = evalValue(t.c_str(), &value, radix);
  if (value.kind != EXPR_KIND_FLOAT) {
    // The width comes back and the number is cut to it: with size 1 the input H'1FF is stored as
    // H'FF. An 8-byte field keeps its high word.
    value.size = size;
    const uint32_t mask = size == 1 ? 0xFFu : size == 2 ? 0xFFFFu : 0xFFFFFFFFu;
    if (size == 1 || size == 2 || size == 4) {
      value.value.integer.low &= mask;
      value.value.integer.high = 0;
      value.value.integer.status = 0;
    }
    displaySigned = value.isSigned;
  } else if (r == 0 && value.size != size && (size == 4 || size == 8 || size == 12)) {
    exprConvertFloatValue(&value, size);  // a warning of the conversion stays pushed
  }
  return r;
}

int CExprValue::ExprValueSetTextWithPrefix(const char* text, const char* radixPrefix) {
  const char* t = text ? text : "";
  // strchr also finds the terminating zero of its list, so an empty text passes the first test and
  // is stopped by the second. With the prefix H', the text D'10 becomes H'10.
  if (std::strchr("HhDdQqBb", t[0]) && t[0] && t[1] == '\'') t += 2;
  return ExprValueSetText((std::string(radixPrefix ? radixPrefix : "") + t).c_str());
}

// Tries the symbol name when one is wanted and an evaluator is set, else falls back to digits.
// Errors of a failed lookup are dropped because the digits still answer the call.
std::string CExprValue::ExprValueGetText() const {
  if (symbol) {
    if (CmdEvaluator* e = cmdEvaluator()) {
      const TargetAddress a = addressMode ? ExprValueGetAddress() : TargetAddress{value.value.integer.low, 0, 0};
      char name[kTextMax + 2] = "";
      const int32_t before = dbgGetErrorCount();
      if (e->symbolName(&a, name, sizeof name) == 0 && name[0]) return name;
      dropErrorsSince(before);
    }
  }
  char buffer[96] = "";
  if (addressMode) {
    const uint32_t offset = ExprValueGetAddress().offset;
    if (!numFormatLong(buffer, &offset, static_cast<int>(radix), static_cast<int>(prefix))) return std::string();
    return buffer;
  }
  ExprValue v = value;
  v.isSigned = displaySigned;
  if (!numFormatValue(buffer, &v, static_cast<int>(radix), static_cast<int>(prefix))) return std::string();
  std::string text = buffer;
  if (v.kind == EXPR_KIND_FLOAT) FloatTextRadixToHex(text);
  return text;
}

// In address mode the offset alone is replaced and the rest of the address stays. In the I64Value
// initialisers the second number is the low word and the third the high word.
void CExprValue::ExprValueSetWord(uint32_t word) {
  if (addressMode) {
    TargetAddress a = ExprValueGetAddress();
    a.offset = word;
    ExprValueSetAddress(a);
  } else {
    value.value.integer = I64Value{0, word, 0};
  }
}

void CExprValue::ExprValueSetI64(const I64Value& v) {
  if (addressMode) ExprValueSetWord(v.low);
  else value.value.integer = v;
}

uint32_t CExprValue::ExprValueGetWord() const {
  return addressMode ? ExprValueGetAddress().offset : value.value.integer.low;
}

uint32_t CExprValue::ExprValueGetHighWord() const { return addressMode ? 0 : value.value.integer.high; }

I64Value CExprValue::ExprValueGetI64() const {
  return addressMode ? I64Value{0, ExprValueGetAddress().offset, 0} : value.value.integer;
}

CExprValueEx::CExprValueEx(uint32_t word, uint32_t prefixFlag) {
  ExprValueReset(0);
  prefix = prefixFlag;
  ExprValueSetWord(word);
}

// Returns 0 inside the inclusive limits, or when none are set, and -1 outside. displaySigned
// decides how the same bits compare: with limits H'FFFFFFF6 and 10, the word H'FFFFFFFF passes as
// -1 but fails as unsigned.
int CExprValueEx::ExprValueCheckRange() const {
  if (!rangeFlag) return 0;
  const uint32_t w = ExprValueGetWord();
  if (displaySigned) {
    const int32_t s = static_cast<int32_t>(w);
    return s >= static_cast<int32_t>(lower) && s <= static_cast<int32_t>(upper) ? 0 : -1;
  }
  return w >= lower && w <= upper ? 0 : -1;
}

// Passes a parse error on, and answers 1 for a value out of range. *out is written before the
// range check, so it is also set when the answer is 1.
int CExprValueEx::ExprValueParseInRange(const char* text, uint32_t* out) {
  const int r = ExprValueSetText(text);
  if (r) return r;
  if (out) *out = ExprValueGetWord();
  return ExprValueCheckRange() ? 1 : 0;
}

// Turns a leading B' or Q' number into H' digits: B'1010 becomes H'0000000A. Other texts pass
// unchanged with 0; a digit outside the radix pushes an error and returns -1 with the text
// untouched.
int FloatTextRadixToHex(std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i + 1 >= text.size() || text[i + 1] != '\'') return 0;
  const char p = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
  if (p != 'B' && p != 'Q') return 0;
  const unsigned shift = p == 'B' ? 1 : 3;
  const char top = p == 'B' ? '1' : '7';
  // The part from the first point on is not converted; it is put back behind the hex digits as it
  // stands.
  size_t end = text.find('.', i + 2);
  if (end == std::string::npos) end = text.size();
  uint64_t n = 0;
  for (size_t k = i + 2; k < end; ++k) {
    if (text[k] < '0' || text[k] > top) {
      dbgSetError(kErrOperand);
      return -1;
    }
    n = (n << shift) | static_cast<uint64_t>(text[k] - '0');
  }
  char hex[24];
  if (n >> 32) std::snprintf(hex, sizeof hex, "%016llX", static_cast<unsigned long long>(n));
  else std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(n));
  text = text.substr(0, i) + "H'" + hex + text.substr(end);
  return 0;
}

// ---- value lists

CExprValueList::CExprValueList() { header.ExprValueReset(0); }

// A wide list keeps two words per value, the high word before the low; otherwise a value is one
// word.
size_t CExprValueList::ValueListCount() const { return wide() ? words_.size() / 2 : words_.size(); }

// Replaces the list by the comma-separated values. The first bad part ends the parse with its
// error code, and the values read before it stay in the list.
int CExprValueList::ValueListParse(const char* text) {
  words_.clear();
  const std::string all = text ? text : "";
  size_t start = 0;
  for (;;) {
    const size_t comma = all.find(',', start);
    const std::string part = all.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // The part is parsed in a copy of header, so header's radix, kind and size apply while header
    // itself keeps its value.
    CExprValue field = header;
    field.addressMode = 0;
    const int r = field.ExprValueSetText(part.c_str());
    if (r) return r;
    ValueListAddI64(field.ExprValueGetI64());
    if (comma == std::string::npos) return 0;
    start = comma + 1;
  }
}

std::string CExprValueList::ValueListGetText() const {
  std::string out;
  const std::vector<I64Value> values = ValueListGetI64s();
  for (size_t i = 0; i < values.size(); ++i) {
    CExprValue field = header;
    field.addressMode = 0;
    field.symbol = 0;
    field.value.value.integer = values[i];
    const std::string t = field.ExprValueGetText();
    // Stops before a value that would not fit, its separator counted, so the text is not cut
    // inside a number.
    if (out.size() + (i ? 2 : 0) + t.size() > kTextMax) break;
    if (i) out += ", ";
    out += t;
  }
  return out;
}

void CExprValueList::ValueListAdd(uint32_t v) { ValueListAddI64(I64Value{0, v, 0}); }

void CExprValueList::ValueListAddI64(const I64Value& v) {
  if (wide()) words_.push_back(v.high);
  words_.push_back(v.low);
}

bool CExprValueList::ValueListPopI64(I64Value* v) {
  if (words_.empty() || (wide() && words_.size() < 2)) return false;
  I64Value out{0, words_.back(), 0};
  words_.pop_back();
  if (wide()) {
    out.high = words_.back();
    words_.pop_back();
  }
  if (v) *v = out;
  return true;
}

bool CExprValueList::ValueListPop(uint32_t* v) {
  I64Value x{};
  if (!ValueListPopI64(&x)) return false;
  if (v) *v = x.low;
  return true;
}

std::vector<I64Value> CExprValueList::ValueListGetI64s() const {
  std::vector<I64Value> out;
  if (wide()) {
    for (size_t i = 0; i + 1 < words_.size(); i += 2) out.push_back(I64Value{0, words_[i + 1], words_[i]});
  } else {
    for (uint32_t w : words_) out.push_back(I64Value{0, w, 0});
  }
  return out;
}

void CExprValueList::ValueListSetBytes(const uint8_t* v, size_t n) {
  words_.clear();
  for (size_t i = 0; i < n; ++i) ValueListAdd(v[i]);
}
void CExprValueList::ValueListSetHalfWords(const uint16_t* v, size_t n) {
  words_.clear();
  for (size_t i = 0; i < n; ++i) ValueListAdd(v[i]);
}
void CExprValueList::ValueListSetWords(const uint32_t* v, size_t n) {
  words_.clear();
  for (size_t i = 0; i < n; ++i) ValueListAdd(v[i]);
}
std::vector<uint8_t> CExprValueList::ValueListGetBytes() const {
  std::vector<uint8_t> out;
  for (const I64Value& v : ValueListGetI64s()) out.push_back(static_cast<uint8_t>(v.low));
  return out;
}
std::vector<uint16_t> CExprValueList::ValueListGetHalfWords() const {
  std::vector<uint16_t> out;
  for (const I64Value& v : ValueListGetI64s()) out.push_back(static_cast<uint16_t>(v.low));
  return out;
}
std::vector<uint32_t> CExprValueList::ValueListGetWords() const {
  std::vector<uint32_t> out;
  for (const I64Value& v : ValueListGetI64s()) out.push_back(v.low);
  return out;
}

// ---- file kinds

DebFileKind FileKindOf(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  const size_t base = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = name.rfind('.');
  // A dot before the last slash belongs to a folder: /a.b/prog has no extension and counts as a
  // load module, in line with VarEngineLoadProgram, which appends .ABS to such a name.
  if (dot == std::string::npos || dot < base) return kFileLoadModule;
  std::string ext = name.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  static const struct {
    const char* ext;
    DebFileKind kind;
  } kKinds[] = {{".SUP", kFileSetup}, {".LST", kFileList},     {".PRC", kFileProcedure}, {".ABS", kFileLoadModule},
                {".IHX", kFileIhx},   {".EHX", kFileEhx},      {".HEX", kFileHex},       {".MHX", kFileMhx},
                {".BIN", kFileBinary}, {".COV", kFileCoverage}, {".LOG", kFileLog},      {".C", kFileCSource}};
  for (const auto& k : kKinds)
    if (ext == k.ext) return k.kind;
  return kFileOther;
}

// The kind comes from the shortened text, so a name cut inside its extension gets the kind of what
// is left.
void CFileField::FileFieldSet(const std::string& name) {
  text = name.size() > limit ? name.substr(0, limit) : name;
  kind = FileKindOf(text);
}

// ---- message boxes

int MsgBoxOk(const std::string& text, uint32_t helpId) { return CoreUi().messageBox(text, kBoxOk, helpId); }
int MsgBoxOkCancel(const std::string& text, uint32_t helpId) {
  return CoreUi().messageBox(text, kBoxOkCancel, helpId);
}
// The string id doubles as the help id, here and in the functions below that take an id.
int MsgBoxOkCancelId(uint32_t id) { return CoreUi().messageBox(CoreString(id), kBoxOkCancel, id); }
int MsgBoxOkCancelFmt(uint32_t id, const std::string& argument) {
  return CoreUi().messageBox(withParameter(CoreString(id), argument), kBoxOkCancel, id);
}
int AskYesNo(uint32_t id) { return CoreUi().messageBox(CoreString(id), kBoxYesNo, id); }
int AskYesNoText(const std::string& text, uint32_t helpId) { return CoreUi().messageBox(text, kBoxYesNo, helpId); }
int AskYesNoFmt(uint32_t id, const std::string& argument) {
  return CoreUi().messageBox(withParameter(CoreString(id), argument), kBoxYesNo, id);
}
int AskYesNoCancelId(uint32_t id) { return CoreUi().messageBox(CoreString(id), kBoxYesNoCancel, id); }
int AskYesNoCancelFmt(uint32_t id, const std::string& argument) {
  return CoreUi().messageBox(withParameter(CoreString(id), argument), kBoxYesNoCancel, id);
}
int MsgNotSupported() {
  constexpr uint32_t kStrNotSupported = 8313;
  return CoreUi().messageBox(CoreString(kStrNotSupported), kBoxOk, kStrNotSupported);
}
