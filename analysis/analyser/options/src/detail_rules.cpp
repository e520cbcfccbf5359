// The rules of the optimisation detail dialogs that need no window: the
// project version, the alias inversion, the function list text.
#include <cctype>
#include <climits>

#include "kzanalyser/compopt.h"
#include "kzanalyser/paths.h"

namespace kzanalyser {

namespace {
// Converts between dialog text and values. AtolText is the base: this helper hands it a slice,
// giving 0 past the end, and ProjectVersionNumber joins three slices into the number AliasInverted
// compares. FunctionsText writes one name per line and SplitFunctionText reads such text back.
int32_t digits(const std::string& t, size_t at, size_t n) {
  return at < t.size() ? AtolText(t.substr(at, n)) : 0;
}
}  // namespace

// Reads fixed positions: "V50.11.0" gives 50, 11 and 0, so 501100.
int32_t ProjectVersionNumber(const std::string& v) { return digits(v, 1, 2) * 10000 + digits(v, 4, 2) * 100 + digits(v, 7, 1); }

bool AliasInverted(bool kzv_dialog, const std::string& extension, int32_t version) {
  if (!EqualNoCaseMb(extension, "anp")) return false;
  // The limits count for the KZ-V dialog only: 501100 is inside there and outside otherwise.
  return kzv_dialog ? version >= 500000 && version <= 501100 : version > 500000 && version < 501100;
}

std::string FunctionsText(const std::vector<std::string>& functions) {
  std::string t;
  for (const std::string& f : functions) t += f + "\r\n";
  return t;
}

std::vector<std::string> SplitFunctionText(const std::string& text) {
  std::string t;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A CR LF pair becomes one slash, so "a\r\nb c" turns into "a/b/c".
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      t += '/';
      ++i;
    } else if (c == '\n' || c == ' ') {
      t += '/';
    } else {
      t += c;  // "//" and "/" are separators as they stand
    }
  }
  std::vector<std::string> out;
  size_t from = 0;
  for (size_t slash; from <= t.size(); from = slash + 1) {
    slash = t.find('/', from);
    if (slash == std::string::npos) slash = t.size();
    // Drops the empty pieces that neighbouring separators leave.
    if (slash > from) out.push_back(t.substr(from, slash - from));
  }
  return out;
}

int32_t AtolText(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t v = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    v = v * 10 + (text[i] - '0');
    // One above INT32_MAX lets -2147483648 through, and further digits can't overflow 64 bits.
    if (v > INT32_MAX) v = int64_t{INT32_MAX} + 1;  // saturates
  }
  if (negative) v = -v;
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace kzanalyser
