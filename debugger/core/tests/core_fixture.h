// Shared helpers of the core's tests: paths of the fake modules and of the
// tool root, a module loaded by absolute path, and a fixture that leaves no
// binding, no user interface and no pending error behind.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kzdbg/core_ui.h"
#include "kzdbg/engine.h"
#include "kzdbg/host_tables.h"
#include "kzdbg/module_wrap.h"
#include "kzdbg/pqdi_wrap.h"
#include "kzsys/module.h"

inline std::string fakeModule(const char* name) { return std::string(KZ_FAKE_MODULES) + "/" + name + ".so"; }

inline std::string toolRoot() {
  const char* kv = std::getenv("KVTOOL");
  return kv ? std::string(kv) + "/" : std::string();
}

// Runs a test aid of the build (KZ_AIDS) with the arguments through the
// shell, standard error joined to standard output, in the C locale.
struct AidRun {
  int status;
  std::string out;
};
inline AidRun runAid(const std::string& name, const std::string& args, const std::string& env = "") {
  const char* aids = std::getenv("KZ_AIDS");
  const std::string command = "env -u LC_ALL -u LC_MESSAGES " + env + " " + (aids ? aids : ".") + "/" + name + " " +
                              args + " 2>&1";
  AidRun r{-1, ""};
  FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) r.out.append(buffer, n);
  const int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

template <class F>
F moduleFunction(const kzsys::ModuleHandle& m, const char* name) {
  return m.function<F>(name);
}

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A test that ends inside a progress window leaves it open for the
    // next one: close it before this test's interface records anything.
    SetCoreUi(nullptr);
    SvcProgressEnd();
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
