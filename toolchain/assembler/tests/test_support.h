// Helpers of the assembler's tests: a fresh run state per test, the run's
// output captured in memory, the end of the process turned into an
// exception, and the paths of the test environment.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kzasm/messages.h"
#include "kzasm/options.h"
#include "kzasm/runtime.h"
#include "kzasm/tables.h"

namespace kzasm_test {

// Thrown by the run's exit routine in tests.
struct RunExit {
  int status;
};

[[noreturn]] inline void throw_exit(int status) { throw RunExit{status}; }

inline std::string env_or(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v && *v ? v : fallback;
}

// The tool root of the build (KVTOOL of the test environment), with '/'.
inline std::string tool_root() {
  std::string r = env_or("KVTOOL", ".");
  if (r.back() != '/') r += '/';
  return r;
}

inline std::string test_data() { return env_or("KZ_TEST_DATA", "."); }

// A fresh assembler state whose output goes to a temporary stream.
class AsmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    out_ = std::tmpfile();
    kzasm::g_run = kzasm::RunState{};
    kzasm::g_run.out = out_;
    kzasm::g_run.exit_process = throw_exit;
    kzasm::g_run.tool_root = tool_root();
    kzasm::g_run.lib_dir = tool_root() + "lib/604/";
    kzasm::g_run.work_dir = "./";
    kzasm::g_cancel = 0;
    kzasm::ERreset();
    kzasm::ERset_text_code(kzasm::kTextAscii);
    kzasm::MSGunload();
    kzasm::AMopt_init();
    kzasm::AMtables_reset();
  }
  void TearDown() override {
    kzasm::AMtables_reset();
    kzasm::MSGunload();
    kzasm::CAPfree();
    std::fclose(out_);
  }

  // What the run printed since the last call.
  std::string output() {
    std::fflush(out_);
    std::string s;
    std::rewind(out_);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, out_)) > 0) s.append(buf, n);
    std::fclose(out_);
    out_ = std::tmpfile();
    kzasm::g_run.out = out_;
    return s;
  }

  // Loads the built English message file.
  void load_messages(const char* file = kzasm::kMsgFileEnglish) {
    ASSERT_EQ(kzasm::MSGload(kzasm::g_run.lib_dir + file), 0) << kzasm::g_run.lib_dir + file;
  }

  std::FILE* out_ = nullptr;
};

// Runs f and returns the exit status it ended the run with (-1 when it
// returned).
template <typename F>
int exit_status_of(F&& f) {
  try {
    f();
  } catch (const RunExit& e) {
    return e.status;
  }
  return -1;
}

}  // namespace kzasm_test
