// The tool root a test aid works on, found one way for every aid: the root
// given on its command line (--root), else KVTOOL, else from the aid's own
// place at run time: the folder above its bin/ when the aid lies in a tool
// root, else the build's tool root beside the aids' folder (build/aids and
// build/kvtool). Never a path compiled in, so a build folder copied or
// reached by another path works as it is.
#pragma once

#include <string>

namespace kztest {

// The tool root with a final '/', or empty when none of the ways finds one.
std::string aid_tool_root(const std::string& given);

// The tool root found from the aid's place alone (the tool root it lies in,
// or the build's beside the aids' folder), whatever --root or KVTOOL say:
// the one the aids' builds of the modules were made beside.
std::string aid_own_root();

// The folder of the tool root's string tables ("lib/strings/"), or empty
// after a line on standard error ("AID: no string tables in DIR") when the
// root holds none; the aid then ends with status 2.
std::string aid_string_folder(const std::string& aid, const std::string& root);

}  // namespace kztest
