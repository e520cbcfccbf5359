// The registry root export answers the host program's version: this test
// program carries the host's version block, as benchshell does.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "kzsys/version.h"
#include "kztest/tool_run.h"

KZ_VERSION_INFO(60, 07, 00, 1, "60, 07, 00, 1", "VELTRIX", "kz_common_tests", "Korvane", "Copyright (C) Korvane");

TEST(RootRegistry, AnswersTheHostVersion) {
  const std::string path = kztest::env_or_empty("KVTOOL") + "/bin/cmnmod.so";
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << ::dlerror();
  using Fn = int32_t (*)(char*, int32_t, int32_t);
  auto fn = reinterpret_cast<Fn>(::dlsym(module, "YciCmnGetVeltrixRootRegistry"));
  ASSERT_NE(fn, nullptr);
  char buf[5] = "xxxx";
  EXPECT_EQ(fn(buf, 5, 0), 0x003C0007);
  EXPECT_STREQ(buf, "Soft");
}
