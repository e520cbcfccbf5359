// The built module from outside: every name of the service catalogue and of
// the forwarders of the host's two tables resolves by name, as the other
// modules resolve them.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kztest/tool_run.h"

namespace {

struct Name {
  const char* name;
  bool pending;
};

const std::vector<Name>& names() {
  static const std::vector<Name> all = {
#define CMN_EXPORT(n) {#n, false},
#define CMN_EXPORT_PENDING(n) {#n, true},
#include "export_names.inc"
#undef CMN_EXPORT
#undef CMN_EXPORT_PENDING
  };
  return all;
}

TEST(Exports, EveryNameResolves) {
  const std::string path = kztest::env_or_empty("KVTOOL") + "/bin/cmnmod.so";
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << ::dlerror();
  size_t checked = 0;
  for (const Name& n : names()) {
    if (n.pending) continue;
    ++checked;
    EXPECT_NE(::dlsym(module, n.name), nullptr) << n.name;
  }
  // The catalogue and both tables whole: 22 frame and 53 debugger entries.
  EXPECT_GE(checked, 22u + 53u + 60u);
  // A name outside the catalogue does not resolve: the module exports by name
  // only what it means to.
  EXPECT_EQ(::dlsym(module, "YciCmnNoSuchService"), nullptr);
  ::dlclose(module);
}

TEST(Exports, TablesHaveNoDuplicates) {
  for (size_t i = 0; i < names().size(); ++i)
    for (size_t j = i + 1; j < names().size(); ++j) EXPECT_STRNE(names()[i].name, names()[j].name);
}

}  // namespace
