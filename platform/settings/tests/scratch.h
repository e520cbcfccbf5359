// Helpers of the settings tests: a fresh folder per test, and writers in
// forked processes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kzsettings_test {

// A test with its own folder dir_, removed afterwards.
class ScratchTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = std::filesystem::temp_directory_path() / "kzsettings-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

// Runs body(0) ... body(n - 1) in n processes at once; each must return true.
inline void run_writers(int n, const std::function<bool(int)>& body) {
  std::vector<pid_t> pids;
  for (int w = 0; w < n; ++w) {
    const pid_t pid = fork();
    if (pid == 0) _exit(body(w) ? 0 : 1);
    pids.push_back(pid);
  }
  for (pid_t pid : pids) {
    int st;
    waitpid(pid, &st, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  }
}

}  // namespace kzsettings_test
