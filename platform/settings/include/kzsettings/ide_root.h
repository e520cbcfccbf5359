// The IDE's tool root as the registry names it, for the programs beside the
// IDE (the source checker among them): the value "KVTOOL" of
// HKEY_CURRENT_USER\Software\Korvane\Veltrix\60, else the IDE profile's
// "Kvtool" (…\60\Veltrix604). Empty when neither is set.
#pragma once

#include <string>

namespace kzsettings {

class Registry;

std::string ide_tool_root(Registry& registry);

}  // namespace kzsettings
