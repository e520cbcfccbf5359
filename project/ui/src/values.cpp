// The setup pages' value objects.
#include "kzprjmod/values.h"

#include "kzopt/paths.h"

namespace kzprjmod {

std::string RadixValue::Text() const {
  std::string out;
  kzopt::ValueToRadixText(value_, out, 40, radix_);
  return out;
}

int RadixValue::Parse(const std::string& text) {
  uint32_t v = 0;
  if (!kzopt::TextToValue(v, text, radix_)) return 1;
  value_ = v;
  return 0;
}

std::string RadixValueList::Text() const {
  std::string out;
  for (uint32_t v : values) out += (out.empty() ? "" : ", ") + RadixValue(radix_, v).Text();
  return out.size() > 2048 ? out.substr(0, 2048) : out;
}

int RadixValueList::Parse(const std::string& text) {
  values.clear();
  size_t i = 0;
  while (i <= text.size()) {
    size_t j = text.find(',', i);
    if (j == std::string::npos) j = text.size();
    const std::string piece = text.substr(i, j - i);
    const bool last = j == text.size();
    i = j + 1;
    if (last && piece.find_first_not_of(' ') == std::string::npos) break;
    RadixValue v(radix_);
    if (const int r = v.Parse(piece)) return r;
    values.push_back(v.value());
  }
  return 0;
}

}  // namespace kzprjmod
