// The application's tests from outside: vmprobe runs scripts, vmcore sets
// up and shows the store, each test in a scratch folder with a registry,
// data folder, run folder and home of its own.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../core/tests/fixtures.h"
#include "kzsettings/registry.h"
#include "kztest/tool_run.h"
#include "kzversions/runner.h"

namespace vmtest {

struct App : ::testing::Test {
  Scratch s;
  std::string data, home;

  void SetUp() override {
    data = s / "data";
    home = s / "home";
    fs::create_directories(data);
    fs::create_directories(home);
    kzsettings::Registry reg(s / "reg");
    using kzsettings::Root;
    using kzsettings::Value;
    reg.set(Root::current_user, kzver::kSettingsKey, "Directory", Value::sz(data));
    reg.set(Root::current_user, kzver::kSettingsKey, "ChangeIcon", Value::sz("FALSE"));
  }

  kztest::RunOptions options() const {
    kztest::RunOptions o;
    o.env = {"KZSUITE_REGISTRY=" + (s / "reg"), "XDG_DATA_HOME=" + (s / "xdg"), "XDG_RUNTIME_DIR=" + s.dir.string(),
             "HOME=" + home, "QT_QPA_PLATFORM=offscreen", "KZSUITE_EVENT_SCOPE=" + s.dir.string()};
    o.cwd = s.dir;
    return o;
  }

  kztest::RunResult probe(const std::string& script, const std::vector<std::string>& flags = {}) const {
    const std::string path = s / "script.txt";
    write_text(path, script);
    std::vector<std::string> argv{kztest::aid_path("vmprobe")};
    argv.insert(argv.end(), flags.begin(), flags.end());
    argv.push_back(path);
    return kztest::run(argv, options());
  }

  // vmcore's store command on the data file.
  std::string store(const std::vector<std::string>& args, int version = 0) const {
    std::vector<std::string> argv{kztest::aid_path("vmcore"), "--program", program(), "--version",
                                  std::to_string(version), "store", data + "/vermgr.rgd"};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto r = kztest::run(argv, options());
    return r.out;
  }

  // The application's program path (vmprobe's runs use it as argv[0]).
  static std::string program() {
    const char* root = std::getenv("KVTOOL");
    return std::string(root ? root : "") + "/bin/vermgr";
  }

  // An executable shell script (mode 0755 in a folder only we can write).
  static void write_script(const std::string& path, const std::string& body) {
    write_text(path, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
  }
};

// The lines of a text that begin with a prefix.
inline std::vector<std::string> lines_with(const std::string& text, const std::string& prefix) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

}  // namespace vmtest
