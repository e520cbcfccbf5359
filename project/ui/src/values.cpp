// The setup pages' value objects.
#include "kzprjmod/values.h"

#include <algorithm>
#include <cstdio>

#include "kzopt/paths.h"
#include "kzprj/message.h"
#include "kzprjmod/strings.h"
#include "kzsys/text.h"

namespace kzprjmod {

// Turns the numbers of the setup pages into text and back, singly or as comma-separated lists, and
// checks address ranges. Reading goes through kzopt::TextToValue and writing through
// kzopt::ValueToRadixText; the list classes split the text at commas and give each piece to a
// value object. Single values keep their old number when a text can't be read, while lists are
// cleared first and keep the pieces read before the bad one. CheckAddressRange also reports a bad
// range to the user.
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
    // A blank last piece ends the list without an error, so an empty text gives an empty list and
    // "1, 2, " gives two values. A blank piece before another comma still goes to Parse.
    if (last && piece.find_first_not_of(' ') == std::string::npos) break;
    RadixValue v(radix_);
    if (const int r = v.Parse(piece)) return r;
    values.push_back(v.value());
  }
  return 0;
}

int NumericValue::Parse(const std::string& text) {
  uint32_t v = 0;
  if (!kzopt::TextToValue(v, text, radix_)) return -1;
  // Only an address has an upper limit here; the stored value is replaced after both tests have
  // passed.
  if (address_ && v > highest_) return -1;
  value_ = v;
  return 0;
}

int NumericValue::ParseAndCheck(const std::string& text, uint32_t& out) {
  const int r = Parse(text);
  // Set on failure too: after a text that can't be read, out holds the previous value. The result
  // is -1 for unreadable, 1 for read and stored but refused by RangeCheck, 0 for good.
  out = value_;
  if (r) return r;
  return RangeCheck() ? 1 : 0;
}

std::string NumericValue::Format() const {
  std::string text;
  kzopt::ValueToRadixText(value_, text, 40, radix_);
  if (!address_) return text;
  // All the digits of the address width.
  std::string digits;
  kzopt::ValueToRadixDigits(value_, digits, 40, radix_);
  // What stands before the digits in the full text, found by length, is kept and put back after
  // the digits are padded.
  const std::string prefix = text.substr(0, text.size() - digits.size());
  const int bits_per_digit = radix_ == 16 ? 4 : radix_ == 8 ? 3 : radix_ == 2 ? 1 : 0;
  if (bits_per_digit) {
    // Rounded up to whole digits: 16 bits need (16 + 3) / 4 = 4 hexadecimal digits, 8 bits need (8
    // + 2) / 3 = 3 octal ones. For other radixes bits_per_digit is 0 and the digits stay as they
    // are.
    const size_t width = static_cast<size_t>((bits_ + bits_per_digit - 1) / bits_per_digit);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    // The 32-bit form's leading zeros beyond a narrower width go.
    const size_t zeros = std::min(digits.find_first_not_of('0'), digits.size() - 1);
    // Only leading zeros may go. With width 4, "0000001F" becomes "001F", but "00012345" loses
    // just its three zeros and stays "12345".
    if (digits.size() > width) digits.erase(0, std::min(digits.size() - width, zeros));
  }
  return prefix + digits;
}

int NumericValueList::Parse(const std::string& text) {
  values.clear();
  size_t i = 0;
  for (;;) {
    const size_t j = text.find(',', i);
    const std::string piece = text.substr(i, j == std::string::npos ? std::string::npos : j - i);
    // Only a wholly empty last piece ends the list here; one made of spaces is still parsed,
    // unlike in RadixValueList.
    if (j == std::string::npos && piece.empty()) return 0;
    NumericValue v;
    v.element_size = element_size;
    if (const int r = v.Parse(piece)) return r;
    values.push_back(v.GetValue());
    if (j == std::string::npos) return 0;
    i = j + 1;
  }
}

void NumericValueList::SetBytes(const uint8_t* data, int count) {
  // Replaces the list, widening each element to 32 bits; a negative count gives an empty list.
  values.assign(data, data + std::max(count, 0));
}
void NumericValueList::SetWords(const uint16_t* data, int count) {
  values.assign(data, data + std::max(count, 0));
}
void NumericValueList::SetLongs(const uint32_t* data, int count) {
  values.assign(data, data + std::max(count, 0));
}

bool NumericValueList::TakeFirst(uint32_t& v) {
  // An empty list leaves v untouched.
  if (values.empty()) return false;
  v = values.front();
  values.erase(values.begin());
  return true;
}

namespace {
template <class T>
int copy_out(const std::vector<uint32_t>& values, T* out, int capacity) {
  // Copies no more than fit and returns how many were written. The cast keeps the low bits, so
  // 0x1234 is copied as the byte 0x34.
  const int n = std::min(static_cast<int>(values.size()), std::max(capacity, 0));
  for (int i = 0; i < n; ++i) out[i] = static_cast<T>(values[static_cast<size_t>(i)]);
  return n;
}
}  // namespace

int NumericValueList::CopyBytes(uint8_t* out, int capacity) const { return copy_out(values, out, capacity); }
int NumericValueList::CopyWords(uint16_t* out, int capacity) const { return copy_out(values, out, capacity); }
int NumericValueList::CopyLongs(uint32_t* out, int capacity) const { return copy_out(values, out, capacity); }

std::string NumericValueList::Format() const {
  std::string out;
  for (uint32_t v : values) {
    NumericValue n(v);
    n.element_size = element_size;
    out += (out.empty() ? "" : ", ") + n.Format();
  }
  return out.size() > 2048 ? out.substr(0, 2048) : out;
}

int CheckAddressRange(uint32_t start, uint32_t end, uint32_t highest) {
  auto stored = [](const std::string& utf8) {
    std::string out;
    return kzsys::utf8_to_sjis(utf8, out) ? out : utf8;
  };
  if (start > end) {
    kzprj::ManMessageBoxText(8133, stored(ModuleText(8133, "E4421W: 開始ｱﾄﾞﾚｽが終了ｱﾄﾞﾚｽを超えています。")), kzprj::kMbOk);
    return 3;
  }
  if (start <= highest && end <= highest) return 0;
  // The table's "%X" takes the highest address (the text is no format).
  char hex[16];
  std::snprintf(hex, sizeof hex, "%X", highest);
  std::string tail = ModuleText(8433, "0x%Xです。");
  if (const size_t at = tail.find("%X"); at != std::string::npos) tail.replace(at, 2, hex);
  kzprj::ManMessageBoxText(8132, stored(ModuleText(8132, "E4420W: ｱﾄﾞﾚｽの最大値は") + tail), kzprj::kMbOk);
  // Here start is not above end, so a start beyond the limit means both are: 1 stands for that, 2
  // for an end alone beyond it.
  return start > highest ? 1 : 2;
}

}  // namespace kzprjmod
