// Helpers of the setting pages' edit fields.
#include "kzdbg/setting_helpers.h"

#include <algorithm>
#include <cstring>

#include "kzdbg/engine.h"

namespace {
constexpr size_t kWorkText = 2056;
}

void ValueFieldFromAddress(CValueField& field, const TargetAddress& address, uint32_t prefixFlag) {
  field.ExprValueReset(1);
  field.ExprValueSetAddress(address);
  field.ExprValueSetPrefixFlag(prefixFlag);
}

void ValueFieldFromText(CValueField& field, const char* text, uint32_t prefixFlag) {
  field.ExprValueReset(1);
  const int32_t before = dbgGetErrorCount();
  if (field.ExprValueSetText(text ? text : "") != 0)
    while (dbgGetErrorCount() > before) dbgRemoveError(dbgGetErrorCount() - 1);
  field.ExprValueSetPrefixFlag(prefixFlag);
}

int ValueFieldSetWithRadix(CValueField& field, const char* number, const char* radixPrefix) {
  const std::string prefix = radixPrefix ? radixPrefix : "";
  std::string digits = number ? number : "";
  if (prefix.size() + digits.size() >= kWorkText) digits.resize(kWorkText - 1 - std::min(prefix.size(), kWorkText - 1));
  return field.ExprValueSetTextWithPrefix(digits.c_str(), prefix.c_str());
}

void ValueFieldSetWithRadixQuiet(CValueField& field, const char* number, const char* radixPrefix) {
  ValueFieldSetWithRadix(field, number, radixPrefix);
}

void ExprValueSetRange(CExprValueEx& field, uint32_t lower, uint32_t upper) { field.ExprValueSetRange(lower, upper); }

CValueList::CValueList(int) {
  header.ExprValueSetSize(4);
  header.allowEmpty = 0;
  header.empty = 0;
}

void CTextField::CopyTo(char* buffer, size_t size) const {
  if (!buffer || size == 0) return;
  const size_t n = std::min(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
}

void CFileNameField::AssignPath(std::string path) {
  text = std::move(path);
  kind = FileKindOf(text);
}
