// The host profile values the debugger module reads at InitDLL.
#include <string>

#include "kzdbgmod/commands.h"
#include "kzsettings/profile.h"
#include "kzsettings/registry.h"

namespace {
constexpr char kHostProfileRoot[] = "Software\\Korvane\\Veltrix\\60\\Veltrix604";
}

std::string ReadEnglishTableName(const std::string& valueName) {
  kzsettings::Profile profile(kzsettings::Registry::user(), kHostProfileRoot);
  std::string name = profile.get_string("AddinDLL\\Debugger", valueName, "");
  // A bare name only: a table in the module's strings folder, never a path.
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name == "." || name == "..")
    return std::string();
  return name;
}
