// Tests of child processes (exit codes, environment, working folder, process
// groups) and of the interrupt flag.
#include "kzsys/process.h"
#include "kzsys/clock.h"
#include "kzsys/files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "kzsys/signals.h"

namespace {

using kzsys::ProcessOptions;
using kzsys::run_process;

std::vector<std::string> sh(const std::string& script) { return {"sh", "-c", script}; }

TEST(RunProcess, ExitCodes) {
  struct Case {
    std::vector<std::string> argv;
    int code;
  };
  const Case cases[] = {
      {sh("exit 0"), 0},
      {sh("exit 3"), 3},
      {sh("exit 255"), 255},
      {{"/bin/sh", "-c", "exit 4"}, 4},           // path given: no PATH search
      {sh("kill -TERM $$"), -1},                 // ended by a signal
      {{"kz-no-such-program-here"}, -1},
      {{"/nonexistent/prog"}, -1},
      {{}, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(run_process(c.argv), c.code) << (c.argv.empty() ? "(empty)" : c.argv.back());
}

TEST(RunProcess, ArgumentsAreNotShellParsed) {
  // The script sees the argument with its blanks and quotes untouched.
  EXPECT_EQ(run_process({"sh", "-c", "test \"$1\" = 'a b;\"c\"'", "x", "a b;\"c\""}), 0);
}

TEST(RunProcess, EnvironmentIsBuiltPerChild) {
  ASSERT_EQ(setenv("KZ_SYS_T_OLD", "old", 1), 0);
  unsetenv("KZ_SYS_T_NEW");
  struct Case {
    std::string entry;
    bool inherit;
    std::string script;
  };
  const Case cases[] = {
      {"KZ_SYS_T_NEW=hello", true, "test \"$KZ_SYS_T_NEW\" = hello && test \"$KZ_SYS_T_OLD\" = old"},
      {"KZ_SYS_T_OLD=new", true, "test \"$KZ_SYS_T_OLD\" = new && test $(env | grep -c '^KZ_SYS_T_OLD=') = 1"},
      {"KZ_SYS_T_OLD", true, "test -z \"${KZ_SYS_T_OLD+x}\""},
      {"KZ_SYS_T_NEW=1", false, "test -z \"${KZ_SYS_T_OLD+x}\" && test \"$KZ_SYS_T_NEW\" = 1"},
  };
  for (const Case& c : cases) {
    ProcessOptions opts;
    opts.env = {c.entry};
    opts.inherit_env = c.inherit;
    EXPECT_EQ(run_process(sh(c.script), opts), 0) << c.script;
  }
  EXPECT_STREQ(getenv("KZ_SYS_T_OLD"), "old");
  EXPECT_EQ(getenv("KZ_SYS_T_NEW"), nullptr);
  unsetenv("KZ_SYS_T_OLD");
}

TEST(RunProcess, WorkingFolder) {
  ProcessOptions opts;
  opts.cwd = "/";
  EXPECT_EQ(run_process(sh("test \"$(pwd)\" = /"), opts), 0);
  opts.cwd = "/nonexistent-kz-folder";
  EXPECT_EQ(run_process(sh("exit 0"), opts), -1);
}

TEST(RunProcess, OutputGoesToTheNamedFiles) {
  std::filesystem::create_directories("child-folder");
  kzsys::ProcessOptions opts;
  opts.cwd = "child-folder";
  opts.stdout_path = "child.out";  // taken from our folder, not the child's
  opts.stderr_path = "child.err";
  EXPECT_EQ(kzsys::run_process({"/bin/sh", "-c", "pwd; echo oops >&2; exit 3"}, opts), 3);
  std::string out, err;
  ASSERT_TRUE(kzsys::read_file("child.out", out));
  ASSERT_TRUE(kzsys::read_file("child.err", err));
  EXPECT_NE(out.find("/child-folder\n"), std::string::npos) << out;
  EXPECT_EQ(err, "oops\n");
}

TEST(SpawnProcess, NewProcessGroupTakesGroupSignal) {
  ProcessOptions opts;
  opts.new_process_group = true;
  pid_t pid;
  ASSERT_TRUE(kzsys::spawn_process({"sleep", "60"}, opts, pid));
  EXPECT_EQ(getpgid(pid), pid);
  int status = 0;
  EXPECT_FALSE(kzsys::try_wait_process(pid, status));
  ASSERT_EQ(kill(-pid, SIGINT), 0);
  EXPECT_EQ(kzsys::wait_process(pid), -1);

  ASSERT_TRUE(kzsys::spawn_process({"sleep", "60"}, {}, pid));
  EXPECT_EQ(getpgid(pid), getpgrp());
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  EXPECT_EQ(kzsys::wait_process(pid), -1);
}

TEST(SpawnProcess, PollingReportsTheExitCode) {
  pid_t pid;
  ASSERT_TRUE(kzsys::spawn_process(sh("exit 7"), {}, pid));
  int status = -2;
  while (!kzsys::try_wait_process(pid, status)) usleep(1000);
  EXPECT_EQ(status, 7);
  EXPECT_FALSE(kzsys::spawn_process({"kz-no-such-program-here"}, {}, pid));
}

TEST(SpawnProcess, ReleasedChildLeavesNoZombie) {
  pid_t pid;
  ASSERT_TRUE(kzsys::spawn_process(sh("exit 3"), {}, pid));
  kzsys::release_process(pid);
  // Once reaped the process is gone; a zombie would keep its /proc entry.
  const std::string proc = "/proc/" + std::to_string(pid);
  const uint64_t give_up = kzsys::monotonic_ms() + 120000;  // a guard, not a pace
  while (std::filesystem::exists(proc) && kzsys::monotonic_ms() < give_up) usleep(1000);
  EXPECT_FALSE(std::filesystem::exists(proc));
}

// The work after a released child (removing the files it was handed) runs
// once the child has ended and been reaped, not before.
TEST(SpawnProcess, ReleasedChildRunsItsEndWorkWhenItEnds) {
  pid_t pid;
  ASSERT_TRUE(kzsys::spawn_process({"sleep", "60"}, {}, pid));
  std::promise<bool> ended;
  std::future<bool> done = ended.get_future();
  const std::string proc = "/proc/" + std::to_string(pid);
  kzsys::release_process(pid, [&] { ended.set_value(!std::filesystem::exists(proc)); });
  EXPECT_EQ(done.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  EXPECT_TRUE(done.get());
}

TEST(SpawnProcess, TimedWaitEndsWithTheChildOrTheTimeout) {
  pid_t pid;
  ASSERT_TRUE(kzsys::spawn_process({"sleep", "60"}, {}, pid));
  int status = -2;
  EXPECT_FALSE(kzsys::wait_process_for(pid, 20, status));  // still running
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  EXPECT_TRUE(kzsys::wait_process_for(pid, 60000, status));
  EXPECT_EQ(status, -1);
  ASSERT_TRUE(kzsys::spawn_process(sh("exit 5"), {}, pid));
  EXPECT_TRUE(kzsys::wait_process_for(pid, 60000, status));
  EXPECT_EQ(status, 5);
}

TEST(SpawnProcess, ChildGetsDefaultInterruptEvenWhenWeIgnoreIt) {
  struct sigaction old;
  struct sigaction ign = {};
  ign.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ign, &old);
  const int code = run_process(sh("kill -INT $$; exit 0"));
  sigaction(SIGINT, &old, nullptr);
  EXPECT_EQ(code, -1);
}

TEST(Interrupt, SignalsOnlySetTheFlag) {
  kzsys::install_interrupt_handler();
  kzsys::clear_interrupt();
  EXPECT_FALSE(kzsys::interrupted());
  for (int sig : {SIGINT, SIGTERM}) {
    ASSERT_EQ(raise(sig), 0);
    EXPECT_TRUE(kzsys::interrupted()) << sig;
    EXPECT_EQ(kzsys::interrupt_signal(), sig);
    kzsys::clear_interrupt();
    EXPECT_FALSE(kzsys::interrupted());
    EXPECT_EQ(kzsys::interrupt_signal(), 0);
  }
  // The first signal is the one that counts.
  ASSERT_EQ(raise(SIGTERM), 0);
  ASSERT_EQ(raise(SIGINT), 0);
  EXPECT_EQ(kzsys::interrupt_signal(), SIGTERM);
  kzsys::clear_interrupt();
}

}  // namespace
