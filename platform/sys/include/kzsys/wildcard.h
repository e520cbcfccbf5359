// Windows-style wildcard names ('*' and '?') over the native file system.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kzsys {

// Matches name against pattern, byte for byte and case-sensitive as the
// native file system is; '*' is any run, '?' any one character (a UTF-8
// sequence counts as one). A final ".*" also matches nothing, as on Windows:
// "*.*" matches every name, also those without a dot, and "a.*" matches "a".
bool wildcard_match(std::string_view pattern, std::string_view name);

// Names (no folder part) of the regular files in dir that match name_pattern,
// in file-system order. Folders are skipped; an unreadable dir gives none.
std::vector<std::string> list_matching(const std::string& dir, const std::string& name_pattern);

// Expands a path whose last component may hold wildcards: each result is the
// pattern's folder part joined with a matching file name, sorted in byte
// order. Regular files only; no match gives an empty list.
std::vector<std::string> expand_wildcard(const std::string& pattern);

}  // namespace kzsys
