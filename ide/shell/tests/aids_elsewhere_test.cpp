// The test aids run from a copy of the build folder moved elsewhere: the
// aids, the aids' builds of the modules and the tool root are copied into a
// folder of their own (hard links where the file system allows), and each
// aid finds that tool root, its string tables and the probe modules from its
// own place, with KVTOOL and without it, never the build folder it was made
// in (no path compiled in, no RUNPATH to the build).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kztest/tool_run.h"

namespace {

namespace fs = std::filesystem;

void copy_tree(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks | fs::copy_options::create_hard_links, ec);
  if (ec) {
    fs::remove_all(to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  }
}

class AidsElsewhere : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    moved_ = fs::current_path() / "moved" / "b";
    fs::remove_all(moved_.parent_path());
    fs::create_directories(moved_ / "aids");
    const fs::path aids = kztest::env_or_empty("KZ_AIDS");
    copy_tree(kztest::env_or_empty("KVTOOL"), moved_ / "kvtool");
    for (const char* aid : {"ideprobe", "chkprobe", "rlprobe", "anaprobe"}) copy_tree(aids / aid, moved_ / "aids" / aid);
    copy_tree(aids / "proberoot", moved_ / "aids" / "proberoot");
  }

  // The moved AID on SCRIPT; with_kvtool names the moved tool root in KVTOOL,
  // else KVTOOL is unset.
  kztest::RunResult run(const std::string& aid, const std::vector<std::string>& args, const std::string& script,
                        bool with_kvtool) {
    const fs::path dir = fs::current_path() / "moved" / (aid + (with_kvtool ? "-kvtool" : "-plain"));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "script.txt") << script;
    kztest::RunOptions o;
    o.cwd = dir;
    o.env = {"KZSUITE_REGISTRY=" + (dir / "registry").string(), "QT_QPA_PLATFORM=offscreen",
             with_kvtool ? "KVTOOL=" + (moved_ / "kvtool").string() : std::string("KVTOOL")};
    std::vector<std::string> command{(moved_ / "aids" / aid).string()};
    command.insert(command.end(), args.begin(), args.end());
    command.push_back("script.txt");
    return kztest::run(command, o);
  }

  static fs::path moved_;
};

fs::path AidsElsewhere::moved_;

TEST_F(AidsElsewhere, FindTheirToolRootStringsAndModules) {
  const std::string root = (moved_ / "kvtool").string();
  // No aid or probe module names the build's tool root as its run path.
  for (const fs::path& file : {moved_ / "aids" / "ideprobe", moved_ / "aids" / "chkprobe", moved_ / "aids" / "proberoot" / "bin" / "dbgmod.so"}) {
    const kztest::RunResult d = kztest::run({"readelf", "-d", file.string()});
    EXPECT_EQ(d.out.find(kztest::env_or_empty("KVTOOL")), std::string::npos) << file << d.out;
  }
  for (bool with_kvtool : {false, true}) {
    SCOPED_TRACE(with_kvtool ? "KVTOOL set" : "KVTOOL unset");
    // The real host with the aids' modules: the About report names the moved
    // tool root's CPU information, the menus carry their texts, and the
    // debugger module is there.
    kztest::RunResult r = run("ideprobe", {"--lang", "en"}, "startup\nabout 0\nmenu\nmenu 4\n", with_kvtool);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("= " + root + "/lib/604/604.csv"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("popup 0 \"&File\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("popup 4 \"&Debug\""), std::string::npos) << r.out;
    // The checker's start names the moved root as its install folder.
    r = run("chkprobe", {"--lang", "en"}, "start\n", with_kvtool);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("resources en"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("moved\\\\b\\\\kvtool\""), std::string::npos) << r.out;
    // The analyser's strings, and the RAM checker viewer's refusal text.
    r = run("anaprobe", {}, "string 2062\n", with_kvtool);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("An analysis database is damaged"), std::string::npos) << r.out;
    r = run("rlprobe", {"--lang", "en"}, "open /nonexistent/log.csv\n", with_kvtool);
    EXPECT_NE(r.out.find("refused \""), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("refused \"\""), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("Argument missing"), std::string::npos) << r.err;
  }
}

// An aid whose tool root holds no string tables says so and ends with 2.
TEST_F(AidsElsewhere, WithoutStringTablesSayWhyAndEnd) {
  const fs::path bare = fs::current_path() / "moved" / "bare";
  fs::create_directories(bare / "bin");
  fs::create_directories(bare / "lib");
  for (const char* aid : {"ideprobe", "chkprobe", "rlprobe"}) {
    const kztest::RunResult r = run(aid, {"--root", bare.string()}, "\n", false);
    EXPECT_EQ(r.status, 2) << aid << r.out;
    EXPECT_NE(r.err.find(std::string(aid) + ": no string tables in " + bare.string() + "/lib/strings/"), std::string::npos)
        << aid << r.err;
  }
}

}  // namespace
