// A person's road over the real tool root and an empty registry: anaview's
// frame analyses zlib's twelve examples and opens its call graph; chkview's
// frame checks a faulty source and lists its errors. The probes drive the
// programs' own frames (offscreen here; the same scripts run under Xvfb
// give the screenshots).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kztest/tool_run.h"

namespace fs = std::filesystem;

namespace {

const char* const kRoadExamples = "/usr/share/doc/zlib1g-dev/examples";

class Road : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::current_path() / ("road_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    for (const char* d : {"reg", "data", "rt", "p", "out", "shots", "w"}) fs::create_directories(dir_ / d);
  }
  kztest::RunResult probe(const std::string& aid, const std::string& script) {
    std::ofstream(dir_ / "script.txt", std::ios::binary) << script;
    kztest::RunOptions o;
    o.cwd = dir_;
    o.env = {"KZSUITE_REGISTRY=" + (dir_ / "reg").string(), "XDG_DATA_HOME=" + (dir_ / "data").string(),
             "XDG_RUNTIME_DIR=" + (dir_ / "rt").string(), "HOME=" + dir_.string(),
             "KZSUITE_DRIVES=C=" + dir_.string() + ";D=" + kRoadExamples, "QT_QPA_PLATFORM=offscreen"};
    return kztest::run({kztest::aid_path(aid), "--root", kztest::env_or_empty("KVTOOL"), "--shots",
                        (dir_ / "shots").string(), "script.txt"},
                       o);
  }
  static bool has(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }
  fs::path dir_;
};

TEST_F(Road, AnaviewAnalysesTheExamplesAndShowsTheCallGraph) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(kRoadExamples))
    if (e.path().extension() == ".c") names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 12u);
  std::string sources;
  for (const std::string& n : names) sources += (sources.empty() ? "" : ";") + std::string("D:\\") + n + "*1";
  auto r = probe("anaprobe", "project new C:\\p\\z.anp\nproject set sources=" + sources +
                                 " outdir=C:\\p\\\nproject save\nframe\nopen C:\\p\\z.anp\ncommand 32885\nwait\n"
                                 "views\nmessages\nshot twelve\n"
                                 // zpipe.c alone: analysed, its call graph opens.
                                 "project new C:\\p\\y.anp\nproject set sources=D:\\zpipe.c*1 outdir=C:\\p\\\n"
                                 "project save\nopen C:\\p\\y.anp\ncommand 32885\nwait\nviews\nshot zpipe\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // infcover.c lacks zlib's inftrees.h: its message, anaview's line naming
  // it, and the end line counting it; the others' databases are there (the
  // project's folder holds them). A run with a failed source opens no view.
  const std::string twelve = r.out.substr(0, r.out.find("> project new C:\\p\\y.anp"));
  EXPECT_TRUE(has(twelve, "*** \"D:\\infcover.c\"(17) ")) << r.out;
  EXPECT_TRUE(has(twelve, "'inftrees.h' file not found")) << r.out;
  EXPECT_TRUE(has(twelve, "infcover.c was not analysed.")) << r.out;
  EXPECT_TRUE(has(twelve, "Analysis ended; sources not analysed: 1")) << r.out;
  for (const std::string& n : names)
    EXPECT_EQ(fs::exists(dir_ / "p" / (fs::path(n).stem().string() + ".q")), n != "infcover.c") << n;
  EXPECT_FALSE(has(twelve, "doc\t")) << r.out;
  // zpipe.c: no damage box, the call graph opened on the loaded model.
  const std::string zpipe = r.out.substr(twelve.size());
  EXPECT_FALSE(has(zpipe, "2062")) << r.out;
  EXPECT_TRUE(has(zpipe, "doc\tCAnaDoc")) << r.out;
  EXPECT_TRUE(fs::exists(dir_ / "shots/twelve.png") && fs::exists(dir_ / "shots/zpipe.png"));
}

TEST_F(Road, ChkviewListsTheThreeErrors) {
  const fs::path src = dir_ / "p" / "faulty.c";
  fs::copy_file(std::string(std::getenv("KZ_TEST_DATA")) + "/faulty.c", src);
  auto made = probe("chkprobe", "new " + (dir_ / "w" / "P").string() + " P quiet\nadd " + src.string() + "\nsave\nclose\n");
  ASSERT_EQ(made.status, 0) << made.out;
  auto r = probe("chkprobe", "frame start " + (dir_ / "w" / "P" / "P.cpj").string() +
                                 "\nframe cmd 32801\nframe waitidle\nframe loglines\nframe messages\n"
                                 "frame shot checked\nframe close\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // Three error rows with file and line (style findings are only counted).
  for (const char* row : {"row 0 \"faulty.c\" \"6\" \"E4101\"", "row 1 \"faulty.c\" \"12\" \"E4102\"",
                          "row 2 \"faulty.c\" \"18\" \"E4103\""})
    EXPECT_TRUE(has(r.out, row)) << row << "\n" << r.out;
  EXPECT_FALSE(has(r.out, "row 3 ")) << r.out;
  EXPECT_TRUE(has(r.out, "last \"All sources have been checked.\"")) << r.out;
  EXPECT_TRUE(fs::exists(dir_ / "shots/checked.png"));
}

}  // namespace
