// Where the running program and the tool root are.
#pragma once

#include <string>

namespace kzsys {

// Absolute path of the running program (/proc/self/exe); empty when unknown.
std::string program_path();
// The tool root: KVTOOL when set and non-empty, else the program's folder
// plus "..", normalised ("/opt/kz/bin/prog" gives "/opt/kz/"). KVTOOL is
// taken as it is. Always ends with '/'.
std::string tool_root();

}  // namespace kzsys
