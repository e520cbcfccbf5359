// The built module from outside: every name of the service catalogue and of
// the forwarders of the host's two tables resolves by name, as the other
// modules resolve them.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kztest/tool_run.h"

namespace {

const std::vector<const char*>& names() {
  static const std::vector<const char*> all = {
#define CMN_EXPORT(n) #n,
#include "export_names.inc"
#undef CMN_EXPORT
  };
  return all;
}

TEST(Exports, EveryNameResolves) {
  const std::string path = kztest::env_or_empty("KVTOOL") + "/bin/cmnmod.so";
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << ::dlerror();
  for (const char* n : names()) EXPECT_NE(::dlsym(module, n), nullptr) << n;
  // The catalogue and both tables whole: 22 frame and 53 debugger entries.
  EXPECT_GE(names().size(), 22u + 53u + 60u);
  // A name outside the catalogue does not resolve: the module exports by name
  // only what it means to.
  EXPECT_EQ(::dlsym(module, "YciCmnNoSuchService"), nullptr);
  ::dlclose(module);
}

TEST(Exports, TablesHaveNoDuplicates) {
  for (size_t i = 0; i < names().size(); ++i)
    for (size_t j = i + 1; j < names().size(); ++j) EXPECT_STRNE(names()[i], names()[j]);
}

}  // namespace
