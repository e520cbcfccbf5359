// benchshell's own run (its main is this function) on starts that fail: the
// process ends with a non-zero status, the box says why, standard error names
// what failed, and nothing of the shell's settings is written (a failed
// start once stored every built-in key as "Undefined", so that Ctrl+S and
// the others were dead in every later start). Each start runs in a child
// process of its own, with a registry and a configuration folder of its own;
// the box is answered OK by a stand-in that writes its text to a file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kzsettings/registry.h"
#include "kzshell/shell.h"
#include "kztest/tool_run.h"
#include "kzui/dialog.h"
#include "kzui/services.h"
#include "kzui/strings.h"

namespace {

namespace fs = std::filesystem;

constexpr char kRoot[] = "Software\\Korvane\\Veltrix\\60\\Veltrix604";

class BoxToFile : public kzui::MessageBoxService {
 public:
  explicit BoxToFile(std::string path) : path_(std::move(path)) {}
  int show(QWidget*, const QString& text, const QString&, uint32_t, uint32_t) override {
    std::ofstream(path_, std::ios::app) << text.toStdString() << "\n";
    return kzui::kIdOk;
  }

 private:
  std::string path_;
};

struct Start {
  int status = -1;
  std::string boxes, err;
};

// benchshell ARGS in a child, offscreen, from the case's registry.
Start run_shell(const fs::path& dir, const std::vector<std::string>& args) {
  const fs::path boxes = dir / "boxes.txt", err = dir / "stderr.txt";
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("KZSUITE_REGISTRY", (dir / "reg").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::unsetenv("KZSUITE_HELD_KEYS");
    if (!std::freopen(err.c_str(), "w", stderr)) ::_exit(120);
    kzui::set_string_table_folder(kztest::env_or_empty("KVTOOL") + "/lib/strings/");
    static BoxToFile box(boxes.string());
    kzui::set_message_box_service(&box);
    std::vector<std::string> words = {kztest::tool_path("benchshell")};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(words.size());
    const int status = kzshell::run_benchshell(argc, argv.data());
    std::fflush(nullptr);
    ::_exit(status);
  }
  Start s;
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) s.status = WEXITSTATUS(status);
  s.boxes = kztest::read_file(boxes);
  s.err = kztest::read_file(err);
  return s;
}

// Every value name under the profile root, except the module entries the
// case wrote itself.
std::vector<std::string> settings_written(kzsettings::Registry& reg, const std::string& key = kRoot) {
  std::vector<std::string> out, names, subkeys;
  reg.value_names(kzsettings::Root::current_user, key, names);
  for (const std::string& n : names) out.push_back(key + "\\" + n);
  reg.subkeys(kzsettings::Root::current_user, key, subkeys);
  for (const std::string& s : subkeys)
    if (key != kRoot || s != "AddinDLL")
      for (const std::string& v : settings_written(reg, key + "\\" + s)) out.push_back(v);
  return out;
}

TEST(FailedStart, EndsNonZeroSaysWhyAndWritesNoSettings) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* common;  // the "Common" module's path, "" for none written
    const char* box;
    const char* err;  // a part of the standard error, "" for none expected
  } cases[] = {
      {"unknown_option", {"-Q"}, "", "Command qualifier error. \"-Q\"", ""},
      {"slash_option", {"/Q"}, "", "Command qualifier error. \"/Q\"", ""},
      {"common_missing", {}, "/nonexistent/cmnmod.so", "A necessary DLL file was not found. \"/nonexistent/cmnmod.so\"",
       "/nonexistent/cmnmod.so: no such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = fs::absolute(fs::path("exit") / c.name);
    fs::remove_all(dir);
    fs::create_directories(dir / "config");
    {
      kzsettings::Registry reg((dir / "reg").string());
      if (*c.common) {
        ASSERT_EQ(reg.set(kzsettings::Root::current_user, std::string(kRoot) + "\\AddinDLL\\Common", "PathName",
                          kzsettings::Value::sz(c.common)),
                  kzsettings::Status::ok);
      }
    }
    // English texts, whatever the locale of the run.
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "-@E");
    const Start s = run_shell(dir, args);
    EXPECT_NE(s.status, 0);
    EXPECT_NE(s.status, -1) << "the start did not end by itself";
    EXPECT_NE(s.boxes.find(c.box), std::string::npos) << s.boxes;
    if (*c.err) {
      EXPECT_NE(s.err.find(c.err), std::string::npos) << s.err;
    }
    kzsettings::Registry after((dir / "reg").string());
    EXPECT_EQ(settings_written(after), std::vector<std::string>{});
  }
}

}  // namespace
