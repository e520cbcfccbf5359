// Shared helpers of the core's tests: paths of the fake modules and of the
// tool root, a module loaded by absolute path, and a fixture that leaves no
// binding, no user interface and no pending error behind.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kzdbg/core_ui.h"
#include "kzdbg/engine.h"
#include "kzdbg/module_wrap.h"
#include "kzdbg/pqdi_wrap.h"
#include "kzsys/module.h"

inline std::string fakeModule(const char* name) { return std::string(KZ_FAKE_MODULES) + "/" + name + ".so"; }

inline std::string toolRoot() {
  const char* kv = std::getenv("KVTOOL");
  return kv ? std::string(kv) + "/" : std::string();
}

template <class F>
F moduleFunction(const kzsys::ModuleHandle& m, const char* name) {
  return m.function<F>(name);
}

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCoreUi(&ui);
    dbgClearErrors();
  }
  void TearDown() override {
    DestroyPqdiWrap();
    DestroyModuleWraps();
    SetCoreUi(nullptr);
    dbgClearErrors();
  }
  RecordingCoreUi ui;
};
