// A person's road over the real tool root and an empty registry: anaview's
// frame analyses zlib's twelve examples and opens its call graph; chkview's
// frame checks a faulty source and lists its errors. The probes drive the
// programs' own frames (offscreen here; the same scripts run under Xvfb
// give the screenshots).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <fstream>
#include <string>
#include <vector>

#include "kzsettings/ini.h"
#include "kzsys/drives.h"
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
  // drives: the test's drive map; a person has none. extra: the aid's
  // options.
  kztest::RunResult probe(const std::string& aid, const std::string& script, bool drives = true,
                          const std::vector<std::string>& extra = {}) {
    std::ofstream(dir_ / "script.txt", std::ios::binary) << script;
    kztest::RunOptions o;
    o.cwd = dir_;
    o.env = {"KZSUITE_REGISTRY=" + (dir_ / "reg").string(), "XDG_DATA_HOME=" + (dir_ / "data").string(),
             "XDG_RUNTIME_DIR=" + (dir_ / "rt").string(), "HOME=" + dir_.string(), "QT_QPA_PLATFORM=offscreen"};
    if (drives) o.env.push_back("KZSUITE_DRIVES=C=" + dir_.string() + ";D=" + kRoadExamples);
    std::vector<std::string> argv{kztest::aid_path(aid), "--root", kztest::env_or_empty("KVTOOL"), "--shots",
                                  (dir_ / "shots").string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back("script.txt");
    return kztest::run(argv, o);
  }
  // The lines of out that begin with prefix.
  static std::vector<std::string> lines_of(const std::string& out, const std::string& prefix) {
    std::vector<std::string> r;
    for (size_t at = 0; at < out.size();) {
      const size_t end = std::min(out.find('\n', at), out.size());
      if (out.compare(at, prefix.size(), prefix) == 0) r.push_back(out.substr(at, end - at));
      at = end + 1;
    }
    return r;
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
  // The place as the person's path (the drive D stands for the examples).
  EXPECT_TRUE(has(twelve, "*** \"" + std::string(kRoadExamples) + "/infcover.c\"(17) ")) << r.out;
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

// A C++ source with a kanji name and CR LF line ends through chkview: the
// null pointer that cppcheck missed once it met the name is listed with
// the other errors, each at the source's line.
TEST_F(Road, ChkviewChecksACxxSourceWithUtf8Names) {
  const fs::path src = dir_ / "p" / "utf8_faults.cpp";
  fs::copy_file(std::string(std::getenv("KZ_TEST_DATA")) + "/utf8_faults.cpp", src);
  auto made = probe("chkprobe", "new " + (dir_ / "w" / "P").string() + " P quiet\nadd " + src.string() + "\nsave\nclose\n");
  ASSERT_EQ(made.status, 0) << made.out;
  auto r = probe("chkprobe", "frame start " + (dir_ / "w" / "P" / "P.cpj").string() +
                                 "\nframe cmd 32801\nframe waitidle\nframe loglines all\nframe messages\n"
                                 "frame shot utf8\nframe close\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (const char* row : {"row 0 \"utf8_faults.cpp\" \"11\" \"E4101\"", "row 1 \"utf8_faults.cpp\" \"14\" \"E4102\"",
                          "row 2 \"utf8_faults.cpp\" \"15\" \"E4103\""})
    EXPECT_TRUE(has(r.out, row)) << row << "\n" << r.out;
  EXPECT_FALSE(has(r.out, "row 3 ")) << r.out;
  EXPECT_FALSE(has(r.out, "unhandled character")) << r.out;
  EXPECT_TRUE(has(r.out, "last \"All sources have been checked.\"")) << r.out;
  EXPECT_TRUE(fs::exists(dir_ / "shots/utf8.png"));
}

// A person's road in a folder with a blank and no drive map: the project
// made through chkview's own dialog from a typed Linux path, three of
// zlib's examples added and checked (infcover.c misses a header of zlib's
// sources); the log, the message list and the dialogs name Linux paths,
// the project file keeps the stored form. Both languages; the Japanese
// start after an English one shows a whole tip.
TEST_F(Road, ChkviewInAFolderWithABlankShowsLinuxPaths) {
  const std::string ex = kRoadExamples;
  const fs::path me = dir_ / "me" / "x y";
  for (const char* lang : {"en", "ja"}) {
    SCOPED_TRACE(lang);
    // The folder with the blank is there; the project's own is made.
    const fs::path chk = me / lang / "chk";
    fs::create_directories(me / lang);
    const std::string kz = (me / "kz").string(), inc = (me / "inc").string();
    auto r = probe("chkprobe",
                   "frame start\nframe tips\n"
                   // The new project asks for its files at once.
                   "frame nextdlg ok 320 zlib 319 \"" + chk.string() + "/\"\n"
                   "frame filedlg " + ex + "/zpipe.c " + ex + "/gun.c " + ex + "/infcover.c\nframe cmd 32864\n"
                   "frame cmd 32801\nframe waitidle\nframe loglines all\nframe messages\nframe shot checked-" +
                       std::string(lang) + "\n"
                   "view incenv 0 \"CompInsDir=" + kz + "\" add \"" + inc + "\" ok\n"
                   "view optsheet cancel \"User_Inc=" + kzsys::from_native(inc) + "\"\n"
                   "frame close\n",
                   false, {"--lang", lang});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // The project where it was typed, its members in the stored form.
    const kzsettings::IniFile cpj((chk / "zlib.cpj").string());
    std::vector<std::string> members;
    for (int i = 0; i < 3; ++i)
      members.push_back(cpj.read_string("CSourceFile\\CFile" + std::to_string(i), "CLongName", ""));
    std::sort(members.begin(), members.end());
    EXPECT_EQ(members, (std::vector<std::string>{kzsys::from_native(ex + "/gun.c"), kzsys::from_native(ex + "/infcover.c"),
                                                 kzsys::from_native(ex + "/zpipe.c")}))
        << r.out;
    // The log: each source by its Linux path, chkdrive's line of infcover.c
    // too; no backslash anywhere (the probe doubles one; a quote is \").
    const std::vector<std::string> log = lines_of(r.out, "logline ");
    ASSERT_FALSE(log.empty()) << r.out;
    for (const std::string& l : log) EXPECT_EQ(l.find("\\\\"), std::string::npos) << l;
    auto logged = [&](const std::string& text) {
      return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    for (const char* n : {"zpipe.c", "gun.c", "infcover.c"}) EXPECT_TRUE(logged(ex + "/" + n)) << n << "\n" << r.out;
    EXPECT_TRUE(logged("*** \\\"" + ex + "/infcover.c\\\"(")) << r.out;
    // The message list's Folder column.
    const std::vector<std::string> shown = lines_of(r.out, "shown ");
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const std::string& l) {
      return l.find("\"infcover.c\"") != std::string::npos && l.find("\"" + ex + "\"") != std::string::npos;
    })) << r.out;
    // The include and environment dialog and the option sheet: typed and
    // shown as Linux paths, kept in the stored form.
    EXPECT_TRUE(has(r.out, "shown folder \"" + kz + "\" family \"" + kz + "/lib/604/include\"\n")) << r.out;
    EXPECT_TRUE(has(r.out, "shown include \"" + inc + "\"\n")) << r.out;
    EXPECT_TRUE(has(r.out, "shown User_Inc \"" + inc + "\"\n")) << r.out;
    for (const std::string& l : shown) EXPECT_EQ(l.find("\\\\"), std::string::npos) << l;
    EXPECT_TRUE(fs::exists(dir_ / "shots" / ("checked-" + std::string(lang) + ".png")));
  }
  // The tip of the Japanese start is a whole line of its file.
  std::ifstream tips(kztest::env_or_empty("KVTOOL") + "/lib/chkvwTips.txt");
  std::vector<std::string> lines;
  for (std::string l; std::getline(tips, l);) lines.push_back("tip \"" + l + "\"");
  auto r = probe("chkprobe", "frame start\nframe tips\nframe close\n", false, {"--lang", "ja"});
  const std::vector<std::string> tip = lines_of(r.out, "tip ");
  ASSERT_FALSE(tip.empty()) << r.out;
  for (const std::string& t : tip)
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return t.rfind(l, 0) == 0; })) << t;
}

// The analyser on the same road: a new project through its dialog in a
// folder with a blank typed as a Linux path, the examples added, analysed;
// the message window names the sources as Linux paths, the project file
// keeps the stored form. Both languages.
TEST_F(Road, AnaviewInAFolderWithABlankShowsLinuxPaths) {
  const std::string ex = kRoadExamples;
  for (const char* lang : {"en", "ja"}) {
    SCOPED_TRACE(lang);
    const fs::path ana = dir_ / "me" / "x y" / lang / "ana";
    fs::create_directories(ana.parent_path());
    auto r = probe("anaprobe",
                   "frame\ndialog type 906 zlib; type 907 \"" + ana.string() + "\"; ok\ncommand 32843\n"
                   "answer files 0 " + ex + "/zpipe.c " + ex + "/gun.c " + ex + "/infcover.c\ncommand 32986\n"
                   "command 32847\ncommand 32885\nwait\nmessages\nshot ana-" + std::string(lang) + "\n",
                   false, {"--lang", lang, "--system-lang", lang});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::ifstream anp(ana / "zlib.anp", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(anp)), {});
    EXPECT_TRUE(has(text, kzsys::from_native(ex + "/zpipe.c") + "*")) << text;
    const std::vector<std::string> pane = lines_of(r.out, "|");
    ASSERT_FALSE(pane.empty()) << r.out;
    // A backslash of the text itself (anaprobe writes other bytes as \xHH).
    for (const std::string& l : pane)
      EXPECT_EQ(std::regex_replace(l, std::regex(R"(\\x[0-9A-F]{2})"), "").find('\\'), std::string::npos) << l;
    EXPECT_TRUE(std::any_of(pane.begin(), pane.end(), [&](const std::string& l) {
      return l.find("*** \"" + ex + "/infcover.c\"(17)") != std::string::npos;
    })) << r.out;
    EXPECT_TRUE(fs::exists(dir_ / "shots" / ("ana-" + std::string(lang) + ".png")));
  }
}

}  // namespace
