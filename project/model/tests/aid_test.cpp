// Runs build/aids/prjmodel from outside.
#include <gtest/gtest.h>
#include <filesystem>
#include <unistd.h>

#include <cstdlib>

#include "kzsys/process.h"
#include "test_util.h"

namespace kzprj {
namespace {

struct AidRun {
  int status;
  std::string out, err;
};

AidRun aid(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
  const char* aids = std::getenv("KZ_AIDS");
  EXPECT_NE(aids, nullptr);
  std::vector<std::string> argv{std::string(aids ? aids : ".") + "/prjmodel"};
  argv.insert(argv.end(), args.begin(), args.end());
  // The aid's output goes to a scratch folder, never the current one.
  test::TempDir scratch;
  kzsys::ProcessOptions opts;
  opts.stdout_path = scratch.file("prjmodel.out");
  opts.stderr_path = scratch.file("prjmodel.err");
  opts.env = env;
  AidRun r;
  r.status = kzsys::run_process(argv, opts);
  r.out = test::read(opts.stdout_path);
  r.err = test::read(opts.stderr_path);
  return r;
}

TEST(PrjModelAid, Profiles) {
  test::TempDir d;
  const std::string f = d.file("p.prj");
  test::write(f, "[A]\r\nx=1\r\n\r\ny=2\r\n[B]\r\nz=3\r\nn=-1\r\n[A]\r\nx=9\r\n");
  AidRun r = aid({"profile-dump", f});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "[A]\nx=1\n[B]\nz=3\nn=-1\n[A]\nx=9\n");
  EXPECT_EQ(aid({"profile-get", f, "a", "X", "d"}).out, "1\n");
  EXPECT_EQ(aid({"profile-get", f, "B", "q", "dflt"}).out, "dflt\n");
  EXPECT_EQ(aid({"profile-int", f, "B", "n", "5"}).out, "4294967295\n");
  EXPECT_EQ(aid({"profile-int", f, "B", "q", "5"}).out, "5\n");
  ASSERT_EQ(aid({"profile-copy", f, d.file("q.prj")}).status, 0);
  EXPECT_EQ(test::read(d.file("q.prj")), "[A]\r\nx=1\r\n\r\n[B]\r\nz=3\r\nn=-1\r\n\r\n[A]\r\nx=9\r\n\r\n");
  EXPECT_EQ(aid({"profile-copy", f, d.file("none/q.prj")}).status, 1);
  // A link as the output: the link stays and its target gets the copy; a
  // device is written in place.
  ASSERT_EQ(::symlink("q.prj", d.file("l.prj").c_str()), 0);
  test::write(f, "[C]\r\nc=1\r\n");
  ASSERT_EQ(aid({"profile-copy", f, d.file("l.prj")}).status, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(d.file("l.prj")));
  EXPECT_EQ(test::read(d.file("q.prj")), "[C]\r\nc=1\r\n\r\n");
  EXPECT_EQ(aid({"profile-copy", f, "/dev/null"}).status, 0);
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

// A project set up for the tool root's QC44011, copied to Release: the
// linker option files carry the chip's areas.
// With KVTOOL, and without it (the tool root the aid was built beside):
// the chip list is stored under the tool root either way.
TEST(PrjModelAid, SetupWithTheToolRootsChipList) {
  const std::string root = std::string(std::getenv("KZ_AIDS")) + "/../kvtool";
  for (const std::string& env : {"KVTOOL=" + root, std::string("KVTOOL")}) {
    test::TempDir d;
    AidRun r = aid({"setup", d.native(), "p.prj", "QC44011", root + "/lib/604/604.csv", "Release"}, {env});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "config Debug\ncsvtext %(ENV[KVTOOL])\\Lib\\604\\604.csv\n"
              "config Release\ncsvtext %(ENV[KVTOOL])\\Lib\\604\\604.csv\n")
        << env;
  }
  test::TempDir d;
  AidRun r = aid({"setup", d.native(), "p.prj", "QC44011", root + "/lib/604/604.csv", "Release"},
                 {"KVTOOL=" + root});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* cfg : {"Debug", "Release"}) {
    const std::string opl = test::read(d.file(std::string(cfg) + "/OPT/p.opl"));
    for (const char* want : {"-AL 2\r\n", "-ra _INRAM01=0x00400000/0x00407FFF\r\n",
                             "-ra _INRAM02=0x00480000/0x00481FFF\r\n", "-ro _INROM01=0x00001000/0x000FFFFF\r\n",
                             "-ro _INROM02=0x00100000/0x00101FFF\r\n", "-check_locate\r\n"})
      EXPECT_NE(opl.find(want), std::string::npos) << cfg << ": " << want << opl;
    EXPECT_EQ(opl.find("check_rora"), std::string::npos);
    EXPECT_NE(test::read(d.file(std::string(cfg) + "/OPT/p.opc")), "");
  }
  EXPECT_EQ(aid({"setup", d.native(), "p.prj", "NOCHIP"}).status, 2);
}

TEST(PrjModelAid, KindsAndBadUse) {
  EXPECT_EQ(aid({"kind", "a.C", "b.ASM", "c.hpp", "d.cc", "e.h", "f", "g.lib"}).out, "1\n2\n6\n14\n16\n6\n5\n");
  struct Bad {
    std::vector<std::string> args;
  };
  const Bad bad[] = {{{}}, {{"nope"}}, {{"kind"}}, {{"profile-dump"}}, {{"profile-int", "f", "s", "k", "x"}},
                     {{"profile-dump", "/no/such/file"}}};
  for (const auto& b : bad) {
    AidRun r = aid(b.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("prjmodel: ", 0), 0u) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
}  // namespace kzprj
