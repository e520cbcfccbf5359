// kzdbg/setting_helpers.h: small helpers of the setting pages and dialogs
// around their edit fields: value fields set from an address, a text or a
// number shown without prefix, a range on a value field, value lists,
// text fields with a length limit and file-name fields with their kind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kzdbg/value_field.h"

// Resets the field to address mode with the address (or the evaluated
// text, its error dropped) and sets the radix-prefix flag.
void ValueFieldFromAddress(CValueField& field, const TargetAddress& address, uint32_t prefixFlag);
void ValueFieldFromText(CValueField& field, const char* text, uint32_t prefixFlag);
// The number text read in the radix of the prefix text ("H'"): a prefix
// typed before the number is replaced, not honoured. The evaluation's
// error code (0 accepted).
int ValueFieldSetWithRadix(CValueField& field, const char* number, const char* radixPrefix);
void ValueFieldSetWithRadixQuiet(CValueField& field, const char* number, const char* radixPrefix);
// Bounds of a value field's data exchange (values outside give error 6).
void ExprValueSetRange(CExprValueEx& field, uint32_t lower, uint32_t upper);

// A comma-separated list field: element size 4, required, not empty.
class CValueList : public CExprValueList {
 public:
  explicit CValueList(int mode = 0);
  // Elements (an element above 4 bytes takes two words).
  size_t GetCount() const { return ValueListCount(); }
};

// A text edit field with a length limit; optional unless made required.
struct CTextField {
  std::string text;
  uint32_t mayBeEmpty = 1;
  uint32_t limit = 2048;

  void SetRequired() { mayBeEmpty = 0; }
  void SetOptional() { mayBeEmpty = 1; }
  void Assign(std::string value) { text = std::move(value); }
  // The text and its terminator into a buffer of size bytes (cut to fit).
  void CopyTo(char* buffer, size_t size) const;
  void Append(const std::string& more) { text += more; }
};

// A text field naming a file, with the kind of file its extension gives.
struct CFileNameField : CTextField {
  DebFileKind kind = kFileLoadModule;

  void AssignPath(std::string path);
  void AssignPath(const char* path) { AssignPath(std::string(path ? path : "")); }
};
