// Files whose contents decide what the suite runs or where it keeps its
// settings (modules to load, a redirected profile) are taken only when no
// other user can have put them there.
#pragma once

#include <string>

namespace kzsys {

// True for an absolute path of a regular file owned by the user or by root,
// where neither the file nor its folder is writable by group or others.
bool trusted_file(const std::string& path);

}  // namespace kzsys
