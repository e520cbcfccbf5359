// What the IDE benchmarks share: the host started on a registry of their
// own with cmnmod, prjmod and the bare fake debugger in its slots, and the
// peak memory of the run.
#pragma once
#include <sys/resource.h>

#include <memory>
#include <string>

#include "kzsettings/registry.h"
#include "kzshell/shell.h"

namespace kzbench {

inline long peak_kb() {
  struct rusage u;
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// The host over reg (the modules of tool_root, the fake debugger of aids);
// null when it did not start.
inline std::unique_ptr<kzshell::ShellApp> start_host(kzsettings::Registry& reg, const std::string& tool_root,
                                                     const std::string& aids) {
  const std::string root = "Software\\Korvane\\Veltrix\\60\\Veltrix604";
  using kzsettings::Root;
  using kzsettings::Value;
  reg.set(Root::current_user, root + "\\AddinDLL\\Common", "PathName", Value::sz(tool_root + "/bin/cmnmod.so"));
  reg.set(Root::current_user, root + "\\AddinDLL\\Manager", "PathName", Value::sz(tool_root + "/bin/prjmod.so"));
  reg.set(Root::current_user, root + "\\AddinDLL\\Debugger", "PathName", Value::sz(aids + "/fakemods/fakebare.so"));
  reg.set(Root::current_user, root + "\\Common", "YiiEdCheckVer", Value::dword(0));
  kzshell::ShellConfig c;
  c.registry = &reg;
  c.program_path = tool_root + "/bin/benchshell";
  c.keyboard = false;
  auto app = std::make_unique<kzshell::ShellApp>(c);
  if (!app->init_instance({c.program_path})) return nullptr;
  return app;
}

}  // namespace kzbench
