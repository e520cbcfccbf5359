// Helpers shared by the parts of CAP.
#pragma once

#include <string>

namespace kzasm {

// A UTF-8 literal in Shift_JIS (codes 0 and 1) or EUC-JP (code 2); the text
// itself when it has no such form.
std::string cap_japanese(const std::string& utf8, int code);

}  // namespace kzasm
