// The numbers typed into the debug device's dialogs.
#include <cctype>

#include "kzcomm/debugdev.h"

namespace kzcomm {

// Trims blanks, picks the radix from a two-character prefix, then accumulates digits, storing the
// result only once the whole text has passed, so a failure leaves value unchanged.
bool ParseDialogNumber(const std::string& text, uint64_t largest, uint64_t& value) {
  size_t a = 0, b = text.size();
  while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
  std::string t = text.substr(a, b - a);
  unsigned radix = 16;
  if (t.size() >= 2) {
    const char p0 = static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
    const char p1 = static_cast<char>(std::tolower(static_cast<unsigned char>(t[1])));
    // Letters match in either case, but the apostrophe is required: B'1 is binary 1, while B1 has
    // no prefix and reads as hexadecimal 177.
    if ((p0 == 'D' && t[1] == '\'') || (t[0] == '0' && p1 == 'n')) radix = 10;
    else if (p0 == 'Q' && t[1] == '\'') radix = 8;
    else if (p0 == 'B' && t[1] == '\'') radix = 2;
    else if ((p0 == 'H' && t[1] == '\'') || (t[0] == '0' && p1 == 'x')) radix = 16;
    else radix = 0;
    if (radix) t = t.substr(2);
    else radix = 16;
  }
  // Catches blank text and also a bare prefix such as D'.
  if (t.empty()) return false;
  uint64_t v = 0;
  for (char c : t) {
    const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                  : std::isxdigit(static_cast<unsigned char>(c)) ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                                                                 : 99;
    if (d >= int(radix)) return false;
    v = v * radix + unsigned(d);
    // Checked after each digit: 100 with a largest of 255 goes 1, 16, 256 and fails.
    if (v > largest) return false;
  }
  value = v;
  return true;
}

}  // namespace kzcomm
