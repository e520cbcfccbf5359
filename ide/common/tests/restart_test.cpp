// Two runs of the host over one registry: what the first leaves behind at
// close is what the second starts from.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "kzsettings/registry.h"
#include "kztest/tool_run.h"

namespace {

namespace fs = std::filesystem;
using kzsettings::Root;
using kzsettings::Value;

struct TwoRuns {
  fs::path dir;
  explicit TwoRuns(const std::string& name) : dir(fs::absolute(fs::path("cases") / name)) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    ::chmod(dir.c_str(), 0700);
    kzsettings::Registry reg((dir / "reg").string());
    const std::string root = "Software\\Korvane\\Veltrix\\60\\Veltrix604";
    reg.set(Root::current_user, root + "\\AddinDLL\\Common", "PathName",
            Value::sz(kztest::env_or_empty("KVTOOL") + "/bin/cmnmod.so"));
    for (const char* slot : {"Manager", "Debugger"})
      reg.set(Root::current_user, root + "\\AddinDLL\\" + slot, "PathName",
              Value::sz(kztest::aid_path("fakemods") + "/fake20.so"));
    reg.set(Root::current_user, root + "\\Common", "YiiEdCheckVer", Value::dword(0));
  }
  std::string run(const std::string& script) {
    const fs::path file = dir / "script.probe";
    std::ofstream(file) << script;
    kztest::RunOptions options;
    options.cwd = dir;
    options.env = {"QT_QPA_PLATFORM=offscreen", "KZSUITE_HELD_KEYS"};
    const kztest::RunResult r =
        kztest::run({kztest::aid_path("ideprobe"), "--registry", (dir / "reg").string(), file.string()}, options);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    return r.out;
  }
};

// The output bar floated in the first run is restored floating in the
// second, without the docking check mark; the toggle then docks it at home.
TEST(Restart, FloatingOutputBarIsRestoredUnchecked) {
  TwoRuns runs("restart_floating");
  const std::string first = runs.run("startup\ncommand 36104\nbar 59432\nupdate 36104\nquit\n");
  EXPECT_NE(first.find("bar 59432 floating"), std::string::npos) << first;
  const std::string second = runs.run("startup\nbar 59432\nupdate 36104\ncommand 36104\nbar 59432\nupdate 36104\n");
  EXPECT_NE(second.find("bar 59432 floating"), std::string::npos) << second;
  EXPECT_NE(second.find("update 36104 enabled 1 checked 0"), std::string::npos) << second;
  EXPECT_NE(second.find("bar 59432 bottom"), std::string::npos) << second;
  EXPECT_NE(second.find("update 36104 enabled 1 checked 1"), std::string::npos) << second;
}

// The tools tree saved at close comes back at the next start.
TEST(Restart, ToolsTreeIsSavedAtClose) {
  TwoRuns runs("restart_tools");
  runs.run("startup\ntools folder \"Kept\"\ntools add \"Kept\" /usr/bin/true\ntools folder \"Empty\"\nquit\n");
  const std::string second = runs.run("startup\ntools list\n");
  EXPECT_NE(second.find("  folder \"Kept\"\n    tool \"true\" \"/usr/bin/true\" \"\"\n"), std::string::npos) << second;
  EXPECT_EQ(second.find("Empty"), std::string::npos) << second;
}

// The folder of the last saved output window is remembered at exit.
TEST(Restart, OutputFolderIsRemembered) {
  TwoRuns runs("restart_output_dir");
  const std::string logs = (runs.dir / "logs").string();
  std::filesystem::create_directories(logs);
  runs.run("startup\ncall 0:YciCmnDisplayString \"line\\r\\n\" 0\nanswer file " + logs +
           "/out.log\ndialog select 1; ok\ncommand 33016\nquit\n");
  const std::string second = runs.run("startup\nprofile Common\\OutputIniDir\n");
  EXPECT_NE(second.find(logs), std::string::npos) << second;
}

}  // namespace
