// The IDE's tool root from the registry store.
#include "kzsettings/ide_root.h"

#include "kzsettings/registry.h"

namespace kzsettings {

std::string ide_tool_root(Registry& registry) {
  Value v;
  if (registry.get(Root::current_user, "Software\\Korvane\\Veltrix\\60", "KVTOOL", v) == Status::ok &&
      !v.data.empty())
    return v.data;
  if (registry.get(Root::current_user, "Software\\Korvane\\Veltrix\\60\\Veltrix604", "Kvtool", v) == Status::ok)
    return v.data;
  return {};
}

}  // namespace kzsettings
