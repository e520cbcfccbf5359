// Helpers the store's two halves share.
#pragma once

#include <string>

namespace kzver {

bool starts_nocase(const std::string& text, const std::string& prefix);
bool equal_nocase(const std::string& a, const std::string& b);
// The uninstall entry of a product (GUID without braces) below HKLM.
std::string uninstall_key(const std::string& guid);

}  // namespace kzver
