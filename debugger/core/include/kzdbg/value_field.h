// kzdbg/value_field.h: the value of a numeric field (CExprValue): a
// target address (address mode) or a typed value, entered as an
// expression of the command language and shown in its radix and size,
// with or without radix prefix, or as a symbol name; CExprValueEx adds a
// range check. Value lists (comma-separated values), file-name fields with
// their file kind, and the message box family of the debugger.
//
// Evaluation goes through the command language's evaluator when one is set
// (cmdSetEvaluator), else through the engine's expression evaluator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "expr/value.h"
#include "kdv_i64.h"
#include "pqdi.h"

// Words 0-6: the ExprValue (in address mode words 0-2 are a TargetAddress);
// 7 address-mode flag; 8 radix (0: the engine's default radix); 9 display-
// signed flag; 10 radix-prefix flag; 11 symbol flag; 12 allow-empty count;
// 13 empty flag.
struct CExprValue {
  ExprValue value;
  uint32_t addressMode;
  uint32_t radix;
  uint32_t displaySigned;
  uint32_t prefix;
  uint32_t symbol;
  int32_t allowEmpty;
  uint32_t empty;

  // An address field in hexadecimal with prefix.
  CExprValue() { ExprValueReset(1); }
  // Kind 0, size 4, value 0, radix 16 in address mode else 0, prefix 1,
  // the other flags 0.
  void ExprValueReset(uint32_t addressModeFlag);

  // Evaluates the text into the field: 0 or the engine's error code (left
  // on the error stack). An integer result is masked to the field's size.
  int ExprValueSetText(const char* text);
  int ExprValueSetText2(const char* text) { return ExprValueSetText(text); }
  // The radix prefix given, then the text (a prefix of its own dropped).
  int ExprValueSetTextWithPrefix(const char* text, const char* radixPrefix);
  // The field as text.
  std::string ExprValueGetText() const;
  void ExprValueAppendText(std::string& text) const { text += ExprValueGetText(); }

  void ExprValueSetWord(uint32_t word);
  void ExprValueSetI64(const I64Value& value);
  uint32_t ExprValueGetWord() const;
  uint32_t ExprValueGetLowWord() const { return value.value.integer.low; }
  uint32_t ExprValueGetHighWord() const;
  I64Value ExprValueGetI64() const;
  I64Value ExprValueCopyI64() const { return value.value.integer; }
  TargetAddress ExprValueGetAddress() const;
  void ExprValueSetAddress(const TargetAddress& address);

  // The size in bytes; nothing else changes until the next evaluation.
  void ExprValueSetSize(uint32_t size) { value.size = size; }
  uint32_t ExprValueSetRadix(uint32_t r) { return radix = r; }
  void ExprValueSetSigned(uint32_t flag) { value.isSigned = displaySigned = flag; }
  void ExprValueSetPrefixFlag(uint32_t flag) { prefix = flag; }
  void ExprValueSetEmpty(uint32_t flag) { empty = flag; }
  uint32_t ExprValueSetKind(uint32_t kind) { return value.kind = kind; }
  uint32_t ExprValueSetSizeWord(uint32_t size) { return value.size = size; }
};
static_assert(sizeof(CExprValue) == 14 * 4, "14 words");
using CValueField = CExprValue;

struct CExprValueEx : CExprValue {
  uint32_t rangeFlag = 0;
  uint32_t lower = 0;
  uint32_t upper = 0xFFFFFFFF;

  CExprValueEx() = default;
  // A value field in the default radix holding the value.
  CExprValueEx(uint32_t word, uint32_t prefixFlag);
  void ExprValueSetRange(uint32_t low, uint32_t high) {
    lower = low;
    upper = high;
    rangeFlag = 1;
  }
  // 0 inside the bounds (signed when the display-signed flag is set) or
  // without range, -1 outside.
  int ExprValueCheckRange() const;
  // Evaluates the text and passes the low word out: the error code, or 1
  // when the value lies outside the range.
  int ExprValueParseInRange(const char* text, uint32_t* out);
};
static_assert(sizeof(CExprValueEx) == 17 * 4, "17 words");

// Rewrites a leading binary (B') or octal (Q') number of a floating text
// in upper-case hexadecimal (H', 8 or 16 digits) in place: 0, or -1 with
// error 7 pushed for a digit outside the radix (the text unchanged).
int FloatTextRadixToHex(std::string& text);

// A list of values of one element size, entered as one comma-separated
// text; elements above 4 bytes take two words, the high word first.
class CExprValueList {
 public:
  CExprValue header;  // its size word is the element size, radix and flags the format

  CExprValueList();
  int ValueListParse(const char* text);
  std::string ValueListGetText() const;  // ", " between the values, at most 2048 characters
  void ValueListSetBytes(const uint8_t* values, size_t count);
  void ValueListSetHalfWords(const uint16_t* values, size_t count);
  void ValueListSetWords(const uint32_t* values, size_t count);
  std::vector<uint8_t> ValueListGetBytes() const;
  std::vector<uint16_t> ValueListGetHalfWords() const;
  std::vector<uint32_t> ValueListGetWords() const;
  std::vector<I64Value> ValueListGetI64s() const;
  void ValueListAdd(uint32_t value);
  void ValueListAddI64(const I64Value& value);
  bool ValueListPop(uint32_t* value);
  bool ValueListPopI64(I64Value* value);
  size_t ValueListCount() const;

 private:
  bool wide() const { return header.value.size > 4; }
  std::vector<uint32_t> words_;
};

// File kinds by extension (case ignored): .SUP 0, .LST 1, .PRC 2, .ABS or
// none 3, .IHX 4, .EHX 5, .HEX 6, .MHX 7, .BIN 8, .COV 9, .LOG 11, .C 14,
// any other 16.
enum DebFileKind : uint32_t {
  kFileSetup = 0, kFileList = 1, kFileProcedure = 2, kFileLoadModule = 3, kFileIhx = 4, kFileEhx = 5,
  kFileHex = 6, kFileMhx = 7, kFileBinary = 8, kFileCoverage = 9, kFileLog = 11, kFileCSource = 14,
  kFileOther = 16
};
DebFileKind FileKindOf(const std::string& name);

// A text or file-name field: the text, a length limit (520 for file
// names, 2048 for texts) and the kind of the file it names.
struct CFileField {
  std::string text;
  uint32_t mode = 1;
  uint32_t limit = 520;
  DebFileKind kind = kFileLoadModule;

  void InitTextLimit() { limit = 2048; }
  void TextFieldSetLimit(uint32_t l) { limit = l; }
  // Stores the text (cut at the limit) and recomputes the kind.
  void FileFieldSet(const std::string& name);
  void FileFieldSetName(const std::string& name) { FileFieldSet(name); }
  DebFileKind FileFieldGetKind() const { return kind; }
};

// Message boxes (the answer: 1 OK, 2 Cancel, 6 Yes, 7 No). The string ids
// are those of the core's string tables; "%1" in a format takes the
// argument. The help context id defaults to the string id (0 for texts).
int MsgBoxOk(const std::string& text, uint32_t helpId = 0);
int MsgBoxOkCancel(const std::string& text, uint32_t helpId = 0);
int MsgBoxOkCancelId(uint32_t id);
int MsgBoxOkCancelFmt(uint32_t id, const std::string& argument);
int AskYesNo(uint32_t id);
int AskYesNoText(const std::string& text, uint32_t helpId = 0);
int AskYesNoFmt(uint32_t id, const std::string& argument);
int AskYesNoCancelId(uint32_t id);
int AskYesNoCancelFmt(uint32_t id, const std::string& argument);
int MsgNotSupported();
