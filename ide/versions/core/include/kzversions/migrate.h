// cfgmigrate: copies the IDE's settings between two product keys below
// HKEY_CURRENT_USER (a fixed list of the project manager's and the
// debugger's keys and values) and the common module's setup file between
// the two installations.
#pragma once

#include <string>
#include <vector>

namespace kzsettings {
class Registry;
}

namespace kzver {

// Runs cfgmigrate with its arguments (without the program name); the lines
// go to out. Status 0 after a copy or the usage, 1 for an invalid run, 2
// when a write or the file copy failed.
int RunCfgMigrate(const std::vector<std::string>& args, kzsettings::Registry& reg, std::string& out);

}  // namespace kzver
