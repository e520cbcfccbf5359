// Golden-file tests of the twelve converters: each folder under
// tests/data/cases holds a command line (cmd), its inputs (load modules as
// *.lm descriptions), the expected standard output (stdout), exit status
// (status) and output files (expect/). The run must leave exactly the
// expected files beside its inputs: no partial output, no temporary file.
//
// KZ_UPDATE_GOLDEN=1 writes what the tools produce into the case folders
// instead of comparing (for reviewing new cases).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include "kzsys/event.h"
#include "kzsys/process.h"
#include "loadmodule.h"
#include "runner.h"

#include <signal.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using hextest::read_text;

fs::path cases_dir() {
  const char* d = std::getenv("KZ_TEST_DATA");
  return fs::path(d ? d : "tests/data") / "cases";
}

std::vector<std::string> case_names() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(cases_dir(), ec))
    if (e.is_directory()) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::set<std::string> files_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

class Golden : public testing::TestWithParam<std::string> {};

TEST_P(Golden, Case) {
  const fs::path src = cases_dir() / GetParam();
  const fs::path work = fs::absolute("cases") / GetParam();
  fs::remove_all(work);
  fs::create_directories(work);

  std::set<std::string> inputs;
  for (const auto& e : fs::directory_iterator(src)) {
    std::string name = e.path().filename().string();
    if (name == "cmd" || name == "stdout" || name == "status" || name == "expect") continue;
    if (e.path().extension() == ".lm") {
      std::string abs = e.path().stem().string() + ".abs";
      std::string err = hextest::write_load_module(read_text(e.path()), (work / abs).string());
      ASSERT_EQ(err, "") << name;
      inputs.insert(abs);
    } else {
      fs::copy(e.path(), work / name, fs::copy_options::recursive);
      inputs.insert(name);
    }
  }

  std::vector<std::string> env, words;
  std::istringstream cmd(read_text(src / "cmd"));
  for (std::string line; std::getline(cmd, line);) {
    std::istringstream ws(line);
    std::vector<std::string> w;
    for (std::string x; ws >> x;) w.push_back(x);
    if (w.empty() || w[0][0] == '#') continue;
    if (w[0] == "env") {
      env.insert(env.end(), w.begin() + 1, w.end());
    } else {
      words = w;
    }
  }
  ASSERT_FALSE(words.empty()) << "cmd has no command line";
  for (std::string& w : words)
    if (w == "''") w.clear();  // an empty argument
  std::string program = words[0];
  words.erase(words.begin());
  hextest::RunResult r = hextest::run_tool(program, words, work.string(), env);

  std::set<std::string> produced;
  for (const std::string& f : files_in(work))
    if (!inputs.count(f)) produced.insert(f);

  if (std::getenv("KZ_UPDATE_GOLDEN")) {
    hextest::write_text((src / "stdout").string(), r.out);
    hextest::write_text((src / "status").string(), std::to_string(r.status) + "\n");
    fs::remove_all(src / "expect");
    if (!produced.empty()) fs::create_directories(src / "expect");
    for (const std::string& f : produced) fs::copy(work / f, src / "expect" / f, fs::copy_options::recursive);
    GTEST_SKIP() << "golden files updated";
  }

  EXPECT_EQ(r.out, read_text(src / "stdout"));
  EXPECT_EQ(std::to_string(r.status) + "\n", read_text(src / "status"));
  std::set<std::string> expected;
  if (fs::exists(src / "expect")) expected = files_in(src / "expect");
  EXPECT_EQ(produced, expected) << "files left beside the inputs";
  for (const std::string& f : expected)
    if (produced.count(f)) {
      EXPECT_EQ(read_text(work / f), read_text(src / "expect" / f)) << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Golden, testing::ValuesIn(case_names()),
                         [](const testing::TestParamInfo<std::string>& i) {
                           std::string n = i.param;
                           std::replace_if(n.begin(), n.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                           return n;
                         });

}  // namespace

// ---- The stop event ----

namespace {

// A set stop event named by the first argument ends the run with status 3,
// without output, temporary files or completion line.
TEST(StopEvent, EndsTheRunWithStatus3) {
  const fs::path work = fs::absolute("stop");
  fs::remove_all(work);
  fs::create_directories(work);
  ASSERT_EQ(hextest::write_load_module("unit\nsection 0\ntext 0 0 0 64\n", (work / "a.abs").string()), "");
  hextest::write_text((work / "a.mhx").string(), "S00600004844521B\r\nS9030000FC\r\n");
  std::string name = "kzhex_stop_" + std::to_string(::getpid());
  auto event = kzsys::NamedEvent::create(name, true);
  ASSERT_TRUE(event);
  struct {
    const char* program;
    std::vector<std::string> args;
  } rows[] = {
      {"objtohex", {"$$$" + name, "a.abs", "-cmsg"}},
      {"srectoihex", {"$$$" + name, "-cmsg", "a.mhx"}},
      {"srecadjust", {"$$$" + name, "a.mhx", "-ran", "0", "-cmsg"}},
  };
  for (const auto& r : rows) {
    hextest::RunResult res = hextest::run_tool(r.program, r.args, work.string());
    EXPECT_EQ(res.status, 3) << r.program;
    EXPECT_EQ(res.out, "") << r.program;
    EXPECT_EQ(files_in(work), (std::set<std::string>{"a.abs", "a.mhx"})) << r.program;
  }
  // Without the event argument the same runs complete.
  hextest::RunResult done = hextest::run_tool("objtohex", {"a.abs", "-cmsg"}, work.string());
  EXPECT_EQ(done.status, 0);
  EXPECT_EQ(done.out, "objtohex completed, found no error.\n");
  // A "$$$" word in a later place is an ordinary file name.
  hextest::RunResult later = hextest::run_tool("srectoihex", {"a.mhx", "$$$" + name}, work.string());
  EXPECT_NE(later.out.find("W0105U"), std::string::npos) << later.out;
}


// SIGINT to the converter alone while its adjuster runs: the adjuster is
// stopped, the converter ends with status 3, and an output that the adjuster
// wrote over the earlier file goes while an earlier file it did not touch
// stays.
TEST(StopEvent, InterruptStopsTheAdjuster) {
  const fs::path base = fs::absolute("stop_adjuster");
  fs::remove_all(base);
  const fs::path root = base / "root", work = base / "work";
  fs::create_directories(root / "bin");
  fs::create_directories(work);
  fs::create_directory_symlink(fs::path(kztest::env_or_empty("KVTOOL")) / "lib", root / "lib");
  fs::copy_file(fs::path(kztest::env_or_empty("KZ_AIDS")) / "fake_adjuster", root / "bin" / "srecadjust");
  ASSERT_EQ(hextest::write_load_module("unit\nsection 0\ntext 0 0 0 64\n", (work / "a.abs").string()), "");
  for (const bool adjuster_wrote : {false, true}) {
    SCOPED_TRACE(adjuster_wrote ? "the adjuster wrote the output" : "the adjuster wrote nothing");
    hextest::write_text((work / "a.mhx").string(), "earlier\n");
    const fs::path started = base / "started";
    fs::remove(started);
    kzsys::ProcessOptions o;
    o.env = {"KVTOOL=" + root.string(), "FAKE_ADJUST_STARTED=" + started.string(),
             adjuster_wrote ? "FAKE_ADJUST_WRITE=1" : "FAKE_ADJUST_WRITE", "OPT604"};
    o.cwd = work.string();
    o.stdout_path = (base / "stdout").string();
    pid_t pid = 0;
    ASSERT_TRUE(kzsys::spawn_process({kztest::tool_path("objtosrec"), "-adjust", "a.abs"}, o, pid));
    int status = 0;
    bool ended = false;
    // The adjuster says it has started (a guard of two minutes, not a pace).
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!ended && !fs::exists(started) && std::chrono::steady_clock::now() < give_up)
      ended = kzsys::wait_process_for(pid, 5, status);
    if (!ended && !fs::exists(started)) {
      ::kill(pid, SIGKILL);
      kzsys::wait_process(pid);
      FAIL() << "the adjuster did not start";
    }
    ASSERT_FALSE(ended) << hextest::read_text((base / "stdout").string());
    const pid_t adjuster = static_cast<pid_t>(std::stol(hextest::read_text(started.string())));
    ::kill(pid, SIGINT);
    EXPECT_EQ(kzsys::wait_process(pid), 3);
    EXPECT_EQ(::kill(adjuster, 0), -1) << "the adjuster still runs";
    if (adjuster_wrote)
      EXPECT_FALSE(fs::exists(work / "a.mhx"));
    else
      EXPECT_EQ(hextest::read_text((work / "a.mhx").string()), "earlier\n");
    fs::remove(work / "a.mhx");
    EXPECT_EQ(files_in(work), (std::set<std::string>{"a.abs"}));
  }
}

}  // namespace
