// Path pieces of native file names as the linker derives its output, list
// and map names: a name splits only at '/', and its extension starts at the
// last '.' of its file-name part.
#pragma once

#include <string>
#include <string_view>

namespace kzlink {

// The part after the last '/' (the whole name without one).
std::string_view file_name_part(std::string_view path);
// The part up to and including the last '/' (empty without one).
std::string_view directory_part(std::string_view path);
// True when the file-name part holds a '.'.
bool has_extension(std::string_view path);
// The path with ext (which includes its '.') appended when it has none.
std::string with_default_extension(std::string_view path, std::string_view ext);
// The path with its extension (from the last '.' of the file-name part)
// replaced by ext, or ext appended when there is none.
std::string with_extension(std::string_view path, std::string_view ext);
// dir joined with name: a '/' added when dir is not empty and does not end
// in one.
std::string join_path(std::string_view dir, std::string_view name);
// True when the name holds '*' or '?'.
bool has_wildcard(std::string_view name);

}  // namespace kzlink
