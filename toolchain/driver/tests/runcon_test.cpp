// runcon: the command line it shows, exit statuses passed through, a child
// that cannot start, and the stop event turned into SIGINT for the child.
#include "kzdrv/runcon.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "kzsys/event.h"
#include "kzsys/process.h"
#include "test_util.h"

namespace fs = std::filesystem;
using drvtest::aid;
using drvtest::slurp;
using drvtest::tool_root;

namespace {

std::string runcon() { return (tool_root() / "bin/runcon").string(); }

// Waits until a file appears; the child makes it when it is ready. The
// two minutes are a guard against a hang, not a pace.
bool wait_for_file(const fs::path& p) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!fs::exists(p)) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(RunconCommandLine, Quoting) {
  struct Case {
    std::vector<std::string> args;
    std::string line;
  };
  const Case cases[] = {
      {{"tool", "a b", "c"}, "\"tool\" \"a b\" c"},
      {{"my tool"}, "\"my tool\""},
      {{"t", "tab\there", "nl\nx", "plain"}, "\"t\" \"tab\there\" \"nl\nx\" plain"},
      {{"t", "", "x"}, "\"t\"  x"},
      {{}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(kzdrv::runcon_command_line(c.args), c.line);
}

TEST(Runcon, ExitStatusIsPassedOn) {
  const std::string child = aid("fake_child").string();
  // 259 cannot survive as an exit code here; runcon must report whatever the
  // child really ended with, never treat it as "still running".
  for (const char* code : {"0", "1", "2", "3", "255", "259"}) {
    const int direct = kzsys::run_process({child, "exit", code});
    EXPECT_EQ(kzsys::run_process({runcon(), child, "exit", code}), direct) << code;
  }
}

TEST(Runcon, FailuresGiveMinusOne) {
  // No argument, a program that does not exist, a command line too long.
  EXPECT_EQ(kzsys::run_process({runcon()}), 255);
  EXPECT_EQ(kzsys::run_process({runcon(), "/nonexistent/tool"}), 255);
  EXPECT_EQ(kzsys::run_process({runcon(), "kz-no-such-tool-anywhere"}), 255);
  std::vector<std::string> big{runcon(), aid("fake_child").string(), "exit", "0",
                               std::string(kzdrv::kRunconCommandMax, 'x')};
  EXPECT_EQ(kzsys::run_process(big), 255);
  EXPECT_EQ(kzdrv::runcon_run({}), kzdrv::kRunconFailed);
}

TEST(Runcon, ArgumentsReachTheChildWhole) {
  const fs::path out = fs::absolute("runcon_args.txt");
  ASSERT_EQ(kzsys::run_process({runcon(), aid("fake_child").string(), "args", out.string(), "a b",
                                "c", "\"q\"", "back\\slash", ""}),
            0);
  EXPECT_EQ(slurp(out), "a b\nc\n\"q\"\nback\\slash\n\n");
}

// The stop event set while the child runs: the child's group gets SIGINT and
// runcon ends with the child's own status.
TEST(Runcon, StopEventInterruptsTheChild) {
  struct Case {
    bool program;      // the built program with "YciTee", else in process
    const char* code;  // the status the child ends with on SIGINT
  };
  for (const Case& c : {Case{true, "7"}, Case{false, "5"}}) {
    const std::string name = c.program ? kzdrv::kRunconStopEvent : "kzdrv-test-stop-event";
    auto ev = kzsys::NamedEvent::create(name, false);
    ASSERT_TRUE(ev);
    ev->reset();
    const fs::path ready = fs::absolute(std::string("runcon_ready_") + c.code);
    fs::remove(ready);
    const std::vector<std::string> child{aid("fake_child").string(), "on-int", c.code,
                                         ready.string()};
    int status = -2;
    if (c.program) {
      std::vector<std::string> argv{runcon()};
      argv.insert(argv.end(), child.begin(), child.end());
      pid_t pid;
      ASSERT_TRUE(kzsys::spawn_process(argv, {}, pid));
      ASSERT_TRUE(wait_for_file(ready));
      ev->set();
      status = kzsys::wait_process(pid);
    } else {
      std::thread stopper([&] {
        if (wait_for_file(ready)) ev->set();
      });
      kzdrv::RunconOptions opts;
      opts.event_name = name;
      status = kzdrv::runcon_run(child, opts);
      stopper.join();
    }
    ev->reset();
    EXPECT_EQ(status, std::atoi(c.code)) << name;
  }
}

TEST(Runcon, WithoutTheEventTheChildRunsToItsEnd) {
  kzsys::NamedEvent::remove("kzdrv-test-absent-event");
  kzdrv::RunconOptions opts;
  opts.event_name = "kzdrv-test-absent-event";
  EXPECT_EQ(kzdrv::runcon_run({aid("fake_child").string(), "exit", "4"}, opts), 4);
}

}  // namespace
