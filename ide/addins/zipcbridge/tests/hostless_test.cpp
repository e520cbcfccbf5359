// The built module loaded by a host of its own, with no main frame and no
// other modules: the entries refuse or do nothing, and the module unloads
// from any step.
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <cstdint>
#include <string>

#include "kzshell/names.h"
#include "kztest/tool_run.h"

namespace {

struct Module {
  void* handle = nullptr;
  Module() { handle = ::dlopen((kztest::env_or_empty("KVTOOL") + "/bin/zipcbridge.so").c_str(), RTLD_NOW | RTLD_LOCAL); }
  ~Module() {
    if (handle) ::dlclose(handle);
  }
  template <typename F>
  F get(const char* name) {
    return reinterpret_cast<F>(::dlsym(handle, name));
  }
};

TEST(ZipcbridgeHostless, RefusesWithoutAMainFrameAndEndsFromAnyStep) {
  Module m;
  ASSERT_NE(m.handle, nullptr) << ::dlerror();
  auto init_dll = m.get<void (*)(const void*, const char*, uint16_t)>("InitDLL");
  auto init_instance = m.get<int32_t (*)()>("InitInstance");
  auto on_cmd_msg = m.get<int32_t (*)(uint32_t, int32_t, void*, void*)>("OnCmdMsg");
  auto on_copy_data = m.get<int32_t (*)(void*, void*)>("OnCopyData");
  auto received = m.get<intptr_t (*)(uint32_t, uint64_t, intptr_t)>("zipcbridgeReceivedMessage");
  auto update = m.get<void (*)(int32_t, const void*)>("UpdateDebuggerInfo");
  auto exit_dll = m.get<void (*)()>("ExitDLL");
  ASSERT_TRUE(init_dll && init_instance && on_cmd_msg && on_copy_data && received && update && exit_dll);

  // Before InitDLL every entry answers 0 and ExitDLL ends nothing.
  EXPECT_EQ(received(0xC000, 1, 2), 0);
  EXPECT_EQ(on_cmd_msg(40992, 0, nullptr, nullptr), 0);
  exit_dll();

  for (int round = 0; round < 2; ++round) {
    init_dll(nullptr, "Veltrix604", 0x0409);
    EXPECT_EQ(init_instance(), 0) << round;
    // Ids the module never registered, and commands without its window.
    for (uint32_t id : {0u, 0x0111u, 0xBFFFu, 0xFFFFu}) EXPECT_EQ(received(id, 1, 2), 0) << id;
    EXPECT_EQ(on_cmd_msg(40992, 0, nullptr, nullptr), 0);
    EXPECT_EQ(on_copy_data(nullptr, nullptr), 0);
    // Copy data from a program of another class before any attach.
    const kzshell::CopySender from{"Another Class", "other", 1};
    const kzshell::CopyData data{7, 3, "abc"};
    EXPECT_EQ(on_copy_data(const_cast<kzshell::CopySender*>(&from), const_cast<kzshell::CopyData*>(&data)), 0);
    update(11, nullptr);
    // Ended before ReadyForInitInstance bound anything.
    exit_dll();
  }
}

}  // namespace
