// Small helpers shared by the project model's files: file names, the
// profile function set and file checks.
#pragma once

#include <string>

#include "kzopt/paths.h"
#include "kzprj/sections.h"

namespace kzprj {

// The section key of a member list's entries.
inline constexpr char kMember[] = "MEMBER";

// The file name with its extension.
inline std::string name_ext(const std::string& path) {
  return kzopt::SplitPathParts(path, kzopt::kPartName | kzopt::kPartExt);
}

inline std::string num(int v) { return std::to_string(v); }

// The profile function set, and a string added to a section of it.
inline CProfileFunc& pf() { return GetProfileFunc(); }
inline int add(const std::string& section, const std::string& key, const std::string& value) {
  return pf().ProfileAddString(section, key.c_str(), value);
}

// A regular file by its Windows-form name (folders mapped, name case matched).
bool file_exists(const std::string& win);

}  // namespace kzprj
