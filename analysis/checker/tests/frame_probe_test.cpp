// chkview's real frame, offscreen, through chkprobe's frame verbs: the
// first start and what the close keeps, drops, the target bar, the source
// page's marks, tabs and the project dialogs. Each test has its own
// registry and data folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <vector>
#include <fstream>
#include <string>

#include "kzsettings/profile.h"
#include "kzsettings/registry.h"
#include "kzsys/drives.h"
#include "kztest/tool_run.h"

namespace fs = std::filesystem;

namespace {

constexpr char kProfile[] = "Software\\Korvane\\Veltrix\\50\\C/C++ Checker";

// A text as the probe quotes it (backslashes doubled).
std::string quoted(const std::string& s) {
  std::string out;
  for (char c : s) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return out;
}

class FrameProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::current_path() / ("frame_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "rt");
    fs::permissions(dir_ / "rt", fs::perms::owner_all);
    fs::create_directories(dir_ / "shots");
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }
  kztest::RunResult run(const std::string& script, const std::vector<std::string>& options = {}) {
    std::ofstream(dir_ / "script.txt", std::ios::binary) << script;
    kztest::RunOptions o;
    o.cwd = dir_;
    o.env = {"KZSUITE_REGISTRY=" + (dir_ / "reg").string(), "XDG_DATA_HOME=" + (dir_ / "data").string(),
             "XDG_RUNTIME_DIR=" + (dir_ / "rt").string(), "HOME=" + dir_.string(), "QT_QPA_PLATFORM=offscreen"};
    std::vector<std::string> argv{kztest::aid_path("chkprobe"), "--shots", "shots"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back("script.txt");
    return kztest::run(argv, o);
  }
  kzsettings::Profile profile() {
    registry_ = std::make_unique<kzsettings::Registry>((dir_ / "reg").string());
    return kzsettings::Profile(*registry_, kProfile);
  }
  // A project P in dir/w/P with three sources and two headers.
  void make_project() {
    fs::create_directories(dir_ / "w" / "src");
    fs::create_directories(dir_ / "w" / "inc");
    std::string script = "new " + (dir_ / "w" / "P").string() + " P quiet\n";
    for (const char* f : {"src/a.c", "src/b.cpp", "src/c.c", "inc/a.h", "inc/noext"}) {
      std::ofstream(dir_ / "w" / f) << "int x;\n";
      script += "add " + (dir_ / "w" / f).string() + "\n";
    }
    auto r = run(script + "save\nclose\n");
    ASSERT_EQ(r.status, 0) << r.out;
  }
  std::string cpj() const { return (dir_ / "w" / "P" / "P.cpj").string(); }
  static bool has(const std::string& out, const std::string& line) { return out.find(line) != std::string::npos; }
  fs::path dir_;
  std::unique_ptr<kzsettings::Registry> registry_;
};

TEST_F(FrameProbe, FirstStartThenWhatTheCloseKeeps) {
  auto r = run(
      "frame start\nframe bars\nframe barsize 59504\nframe page\nframe shot frame\n"
      "frame cmd 32898\nframe minimize\nframe close\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // The tip of a first start, with the box ticked; the bars as the table
  // docks them.
  EXPECT_TRUE(has(r.out, "startup 1 next 1\nframe ready\n")) << r.out;
  EXPECT_TRUE(has(r.out,
                  "bar 59500 shown 1 dock top active 0\nbar 59501 shown 1 dock top active 0\n"
                  "bar 59502 shown 1 dock top active 0\nbar 59503 shown 1 dock bottom active 0\n"
                  "bar 59504 shown 1 dock left active 0\nbar 59505 shown 1 dock bottom active 0\n"
                  "bar 59506 shown 1 dock bottom active 0\n"))
      << r.out;
  EXPECT_TRUE(has(r.out, "size 300 100 300 100\n"));
  EXPECT_TRUE(has(r.out, "page 0 tabs 1 client"));
  EXPECT_TRUE(fs::exists(dir_ / "shots" / "frame.png"));
  {
    kzsettings::Profile p = profile();
    EXPECT_EQ(p.get_int("Tip", "ColdStart", 0), 1);
    EXPECT_EQ(p.get_int("Window", "PrjBarViewState", 1), 0);
    EXPECT_EQ(p.get_string("Window", "MainWindowPos").substr(0, 4), "0,2,");
    EXPECT_EQ(p.get_string("Window", "PrjBarSize"), "300,100,300,100");
    // No dock side's list ends with a break or a hidden bar.
    for (int n = 0; n < p.get_int("ToolBar\\TB-Summary", "Bars", 0); ++n) {
      const std::string sec = "ToolBar\\TB-Bar" + std::to_string(n);
      const int bars = p.get_int(sec, "Bars", 0);
      if (bars == 0) continue;
      const int last = p.get_int(sec, "Bar#" + std::to_string(bars - 1), 0);
      EXPECT_NE(last, 0) << sec;
      EXPECT_NE(last >> 16, 1) << sec;
    }
    p.write_string("Window", "PrjBarSize", "10,20,30");
    p.write_int("Tip", "StartUp", 0);
  }
  r = run("frame start\nframe window\nframe bars\nframe barsize 59504\nframe close\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_FALSE(has(r.out, "tip ")) << r.out;
  EXPECT_TRUE(has(r.out, "window minimized\n")) << r.out;
  EXPECT_TRUE(has(r.out, "bar 59504 shown 0 dock left")) << r.out;
  EXPECT_TRUE(has(r.out, "size 300 100 300 100\n")) << r.out;
}

TEST_F(FrameProbe, NoDialogHangsTheScriptAndNoneOutlivesTheApplication) {
  // A project that is not there: the conversion box, then dialog 831 that
  // no step answers, closed at the limit, named, failing its line; the
  // script goes on to its end.
  auto r = run("frame start " + (dir_ / "none.cpj").string() + "\nframe close\n", {"--modal-limit", "200"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("! dialog 831 \"Convert Project\" not answered: closed\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("> frame close\n"), std::string::npos) << r.out;
  // The external editor dialog, made under the frame's application, goes
  // before that application does (it crashed the probe at its end).
  r = run("frame start\nexted-add E /bin/true /tmp x\nshot exted exted\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("shot saved"), std::string::npos) << r.out;
}

TEST_F(FrameProbe, DropsTargetBarAndHelp) {
  make_project();
  std::ofstream(dir_ / "x.Cpj") << "";
  auto r = run("frame start\nframe drop " + (dir_ / "x.Cpj").string() +
               " " + (dir_ / "m.CMG").string() + "\n"
               "frame target 1\nframe target 2\nframe target 0\n"
               "frame messagehelp 7500 C7500\nframe messagehelp 8500 C8500\n"
               "frame messagehelp 7950 W7950\nframe messagehelp 8000 E8000\n"
               "frame drop " + cpj() + "\n"
               "answer cancel\nframe drop " + (dir_ / "a.cpj").string() + " " + (dir_ / "b.c").string() + "\n"
               "frame enabled 32855\nframe convertdlg C:\\w n\nframe close\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // Mixed case counts as another file.
  EXPECT_TRUE(has(r.out, "drop document ")) << r.out;
  EXPECT_TRUE(has(r.out, "drop messages ")) << r.out;
  EXPECT_TRUE(has(r.out, "target 1 shown 1 enabled 1 help ")) << r.out;
  EXPECT_TRUE(has(r.out, "\\\\lib\\\\817\\\\qcce.hlp\" chk ")) << r.out;
  EXPECT_TRUE(has(r.out, "PQCC817CHK.opt\" cmp ")) << r.out;
  EXPECT_TRUE(has(r.out, "target 2 shown 2 enabled 1 help ")) << r.out;
  EXPECT_TRUE(has(r.out, "\\\\lib\\\\604\\\\qcce.hlp\" chk ")) << r.out;
  EXPECT_TRUE(has(r.out, "PCCDRIVECHK.opt\" cmp ")) << r.out;
  EXPECT_TRUE(has(r.out, "chkviewe.hlp\" context 7500\n")) << r.out;
  EXPECT_TRUE(has(r.out, "chkviewe.hlp\" context 8500\n")) << r.out;
  EXPECT_TRUE(has(r.out, "qcce.hlp\" keyword \"W7950\"\n")) << r.out;
  EXPECT_TRUE(has(r.out, "qcce.hlp\" keyword \"E8000\"\n")) << r.out;
  EXPECT_TRUE(has(r.out, "drop project ")) << r.out;
  // Cancel on the question leaves the rest of the drop: b.c is not taken.
  const size_t asked = r.out.find("box \"A checker project is open. Close it?\" -> cancel\n");
  ASSERT_NE(asked, std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("drop ", asked), std::string::npos) << r.out;
  EXPECT_TRUE(has(r.out, "cmd 32855 enabled 1")) << r.out;
  // The conversion starts in the older project's folder.
  EXPECT_TRUE(has(r.out, "> frame convertdlg C:\\w n\nbase \"" + (dir_ / "w" / "P").string() + "/old\"\n"))
      << r.out;
  EXPECT_EQ(profile().get_int("Options", "Target", -1), 0);
}

TEST_F(FrameProbe, SourcePageMarks) {
  make_project();
  auto r = run("frame start " + cpj() +
               "\nframe click a.c ctrl\nframe tree 0\n"
               "frame click b.cpp ctrl\nframe click a.c\nframe click noext shift\nframe tree 0\n"
               "frame key shift+up\nframe tree 0\nframe click a.h right\n"
               "frame click c.c\nframe shot info fileinfo\nframe key down\nframe tree 0\n"
               "frame shot page\nframe shot summary summary\n"
               "frame key ctrl+pgdn\nframe page\nframe key ctrl+pgdn\nframe page\nframe key ctrl+pgup\nframe page\n"
               "frame close\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // Ctrl on the only marked file leaves it marked.
  EXPECT_TRUE(has(r.out, "> frame tree 0\nitem 0 \"P\" image 4 sel 0\nitem 1 \"SRC\" image 1 sel 0\n"
                         "item 2 \"a.c\" image 5 sel 1 caret anchor\n"))
      << r.out;
  // Shift from SRC into INCLUDE marks the rest of SRC and INCLUDE up to it;
  // a file without extension is a header.
  EXPECT_TRUE(has(r.out,
                  "item 2 \"a.c\" image 5 sel 1 anchor\nitem 2 \"b.cpp\" image 8 sel 1\nitem 2 \"c.c\" image 5 sel 1\n"
                  "item 1 \"INCLUDE\" image 1 sel 0\nitem 2 \"a.h\" image 6 sel 1\n"
                  "item 2 \"noext\" image 6 sel 1 caret\nseveral 1\n"))
      << r.out;
  // Shift+up shrinks the range.
  EXPECT_TRUE(has(r.out, "item 2 \"a.h\" image 6 sel 1 caret\nitem 2 \"noext\" image 3 sel 0\nseveral 1\n")) << r.out;
  EXPECT_TRUE(has(r.out, "submenu 4\n")) << r.out;
  // A plain click marks one file; the arrow onto a folder only moves the
  // caret.
  EXPECT_TRUE(has(r.out, "item 2 \"c.c\" image 5 sel 1 anchor\nitem 1 \"INCLUDE\" image 1 sel 0 caret\n")) << r.out;
  EXPECT_TRUE(has(r.out, "page 1 tabs 3"));
  EXPECT_TRUE(has(r.out, "page 2 tabs 3"));
  EXPECT_TRUE(has(r.out, "> frame key ctrl+pgup\n> frame page\npage 1 tabs 3"));
  for (const char* s : {"page", "summary", "info"}) EXPECT_TRUE(fs::exists(dir_ / "shots" / (std::string(s) + ".png")));
  // Removing every file leaves both counts 0.
  r = run("frame start " + cpj() + "\nframe click a.c\nframe click noext shift\nframe cmd 32857\nframe tree 0\n"
          "frame close\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "item 1 \"INCLUDE\" image 0 sel 0\nseveral 0\n")) << r.out;
  std::ifstream in(cpj());
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_TRUE(has(text, "CFileCnt=0")) << text;
  EXPECT_TRUE(has(text, "HFileCnt=0")) << text;
}

TEST_F(FrameProbe, TabsDialogsAndFolders) {
  auto r = run(
      "frame start\nframe tabhit 2 100000\nframe tabhit 3 100000\nframe tabhit 39 100000\nframe tabhit 5 100\n"
      "frame cmd 32895\nframe page\n"
      "frame newdlg C: p\nframe newdlg C:\\ p\nframe newdlg \\\\srv\\x p\nframe newdlg \\home\\me a.b\n"
      "frame renamedlg a.b\nframe renamedlg ok\n"
      "frame folderpath C:\\file.dmy file.dmy\nframe folderpath C:\\w\\file.dmy file.dmy\n"
      "frame dbcs 433A5C815C\nframe dbcs 433A5C6162\n"
      "frame shot new newdlg\nframe shot rename renamedlg\nframe shot convert convertdlg\nframe shot tips tips\n"
      "frame close\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // One tab without a project: left of it, on it, right of it, above.
  EXPECT_TRUE(has(r.out, "hit -1\n> frame tabhit 3 100000\nhit 1\n> frame tabhit 39 100000\nhit -1\n"
                         "> frame tabhit 5 100\nhit 0\n"))
      << r.out;
  // Page commands do nothing without a project.
  EXPECT_TRUE(has(r.out, "page 0 tabs 1")) << r.out;
  EXPECT_TRUE(has(r.out, "focus 319\n")) << r.out;
  EXPECT_TRUE(has(r.out, "\nbox \"Enter the project folder as a full path")) << r.out;
  EXPECT_TRUE(has(r.out, "ok folder \"C:\\\\\" name \"p\" cpj \"C:\\\\p.cpj\" import 0\n")) << r.out;
  EXPECT_TRUE(has(r.out, "\nbox \"The project folder contains")) << r.out;
  EXPECT_TRUE(has(r.out, "name \"a.b\" cpj \"\\\\home\\\\me\\\\a.b.cpj\"")) << r.out;
  EXPECT_TRUE(has(r.out, "> frame renamedlg a.b\nbox \"The project name contains characters that cannot be used.\" "
                         "-> ok\nfocus 320\n"))
      << r.out;
  EXPECT_TRUE(has(r.out, "ok name \"ok\"\n"));
  // The new project starts in the home folder.
  EXPECT_TRUE(has(r.out, "> frame newdlg C: p\nbase \"" + dir_.string() + "/\"\n")) << r.out;
  EXPECT_TRUE(has(r.out, "folder \"C:\\\\\"\n> frame folderpath C:\\w\\file.dmy file.dmy\nfolder \"C:\\\\w\"\n"));
  EXPECT_TRUE(has(r.out, "> frame dbcs 433A5C815C\nresult 4\n> frame dbcs 433A5C6162\nresult 0\n"));
  for (const char* s : {"new", "rename", "convert", "tips"}) EXPECT_TRUE(fs::exists(dir_ / "shots" / (std::string(s) + ".png")));
}

// The new-project dialog takes the person's paths: absolute, relative to
// the folder it names (the home folder), the stored form as it was; a
// character without a form in the project file refuses the folder.
TEST_F(FrameProbe, NewProjectDialogTakesLinuxPaths) {
  struct Case {
    std::string typed, want;
  } cases[] = {
      {"/home/me/work/chk/", "ok folder \"\\\\home\\\\me\\\\work\\\\chk\\\\\" name \"p\" cpj "
                             "\"\\\\home\\\\me\\\\work\\\\chk\\\\p.cpj\""},
      {"work/../chk", "ok folder \"" + quoted(kzsys::from_native((dir_ / "chk").string())) + "\" name"},
      {"\\home\\me", "ok folder \"\\\\home\\\\me\" name"},
      {"/tmp/\xC3\xBC", "box \"The project folder contains characters that cannot be used.\""},
  };
  std::string script = "frame start\n";
  for (const Case& c : cases) script += "frame newdlg " + c.typed + " p\n";
  auto r = run(script + "frame close\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (const Case& c : cases)
    EXPECT_NE(r.out.find("> frame newdlg " + c.typed + " p\n"), std::string::npos) << c.typed;
  for (const Case& c : cases) EXPECT_TRUE(has(r.out, c.want)) << c.typed << "\n" << r.out;
}

TEST_F(FrameProbe, TargetListDuringARun) {
  make_project();
  // A tool root whose checker driver is the fake, held until released.
  for (const char* d : {"root/bin", "fake"}) fs::create_directories(dir_ / d);
  fs::create_symlink(kztest::env_or_empty("KVTOOL") + "/lib", dir_ / "root/lib");
  for (const char* p : {"chkdrive", "ccdrive", "ccdrive817"})
    fs::create_symlink(kztest::aid_path("fake_chkdrive"), dir_ / "root/bin" / p);
  std::ofstream(dir_ / "fake" / "chkdrive.a.hold") << "";
  ::mkfifo((dir_ / "started").c_str(), 0600);
  ::mkfifo((dir_ / "release").c_str(), 0600);
  std::ofstream(dir_ / "script.txt", std::ios::binary)
      << "frame start " << cpj() << "\nframe cmd 32801\nframe await " << (dir_ / "started").string()
      << "\nframe idle\nframe target 1\nframe enabled 32801 32804\nframe release " << (dir_ / "release").string()
      << "\nframe waitidle\nframe target 1\nframe close\n";
  kztest::RunOptions o;
  o.cwd = dir_;
  o.env = {"KZSUITE_REGISTRY=" + (dir_ / "reg").string(), "XDG_DATA_HOME=" + (dir_ / "data").string(),
           "XDG_RUNTIME_DIR=" + (dir_ / "rt").string(), "HOME=" + dir_.string(), "QT_QPA_PLATFORM=offscreen",
           "KZ_FAKECHK_LOG=" + (dir_ / "fake.log").string(), "KZ_FAKECHK_DIR=" + (dir_ / "fake").string(),
           "KZ_FAKECHK_NOTIFY=" + (dir_ / "started").string(), "KZ_FAKECHK_RELEASE=" + (dir_ / "release").string()};
  auto r = kztest::run({kztest::aid_path("chkprobe"), "--root", (dir_ / "root").string(), "script.txt"}, o);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "heard \"started\"\n")) << r.out;
  // While the run goes on the list is disabled; afterwards enabled again.
  const size_t during = r.out.find("> frame target 1\ntarget 1 shown 1 enabled 0 ");
  ASSERT_NE(during, std::string::npos) << r.out;
  EXPECT_TRUE(has(r.out, "cmd 32801 enabled 0 checked 1\ncmd 32804 enabled 1")) << r.out;
  EXPECT_NE(r.out.find("target 1 shown 1 enabled 1 ", during), std::string::npos) << r.out;
}

TEST_F(FrameProbe, FloatDockAndHideBars) {
  auto r = run(
      "frame start\nframe cmd 32858\nframe bars\nframe enabled 32858\nframe cmd 32858\nframe bars\n"
      "frame cmd 32888\nframe bars\nframe enabled 32888 32842\nframe close\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // Floated by the command, docked again by it at the left, then active.
  EXPECT_TRUE(has(r.out, "bar 59504 shown 1 dock float")) << r.out;
  EXPECT_TRUE(has(r.out, "cmd 32858 enabled 1 checked 0\n")) << r.out;
  EXPECT_TRUE(has(r.out, "> frame cmd 32858\ndone\n> frame bars\nbar 59500")) << r.out;
  EXPECT_TRUE(has(r.out, "bar 59504 shown 1 dock left active 1\n")) << r.out;
  // A hidden bar: unchecked, and its dock command disabled.
  EXPECT_TRUE(has(r.out, "bar 59505 shown 0 dock bottom active 0\n")) << r.out;
  EXPECT_TRUE(has(r.out, "cmd 32888 enabled 1 checked 0\ncmd 32842 enabled 0 checked 1\n")) << r.out;
  EXPECT_EQ(profile().get_int("Window", "MsgBarViewState", 1), 0);
}

TEST_F(FrameProbe, LogMessagesAndProjectClose) {
  make_project();
  const std::string out = (dir_ / "out").string();
  fs::create_directories(out);
  // The default compile file, spoilt: the close makes it again.
  const fs::path defaults = dir_ / "data" / "kzsuite" / "chkview";
  ASSERT_EQ(run("frame start\nframe close\n").status, 0);
  ASSERT_TRUE(fs::exists(defaults / "PQCC817CMP.opt"));
  std::ofstream(defaults / "PQCC817CMP.opt") << "spoilt";
  std::ofstream(dir_ / "m.cmg", std::ios::binary) << "a.c;3;W7500;text one;C:\\w\r\nb.c;4;E8000;text two;C:\\w\r\n";
  auto r = run("frame start " + cpj() + "\nframe optfiles\n"
               "frame log \"first line\"\nframe log second\nframe filedlg " + out + "/run.log\nframe cmd 32875\n"
               "frame drop " + (dir_ / "m.cmg").string() + "\n"
               "frame filedlg " + out + "/result\nframe cmd 32851\n"
               "frame filedlg " + out + "/result.txt\nframe cmd 32851\n"
               "frame workspacedlg one two three two\nframe shot ws workspacedlg\n"
               "frame cmd 32855\nframe optfiles\nframe enabled 32855 32895\nframe close\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // The log saves one line per entry.
  std::ifstream log(dir_ / "out" / "run.log");
  std::string text((std::istreambuf_iterator<char>(log)), {});
  EXPECT_EQ(text, "first line\nsecond\n");
  EXPECT_TRUE(has(r.out, "filedialog save ext \"log\" name \"*.log\" filter 65168 multi 0 help 0\n")) << r.out;
  // Save As: a name without an extension gets .cmg, another stays.
  EXPECT_TRUE(fs::exists(dir_ / "out" / "result.cmg"));
  EXPECT_TRUE(fs::exists(dir_ / "out" / "result.txt"));
  EXPECT_FALSE(fs::exists(dir_ / "out" / "result"));
  EXPECT_TRUE(has(r.out, "import project \"two\"\n")) << r.out;
  // The open project's option files are its own; closed, the defaults in
  // the person's data folder, made again, never the installation's.
  const size_t closed = r.out.find("> frame cmd 32855\ndone\n");
  ASSERT_NE(closed, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("PCCDRIVECHK.opt", 0), std::string::npos);
  const std::string before = r.out.substr(0, closed), after = r.out.substr(closed);
  EXPECT_TRUE(has(before, "\\\\P\\\\PCCDRIVECHK.opt")) << before;
  EXPECT_TRUE(has(after, "chkview\\\\PCCDRIVECHK.opt")) << after;
  EXPECT_FALSE(has(after, "\\\\bin\\\\")) << after;
  std::ifstream cmp(defaults / "PQCC817CMP.opt");
  std::string line;
  std::getline(cmp, line);
  EXPECT_NE(line, "spoilt");
  EXPECT_FALSE(line.empty());
  EXPECT_TRUE(has(after, "cmd 32855 enabled 0 checked 0\n")) << after;
}

}  // namespace

// The project operations reached from the frame's commands and drops, with
// the frame's own dialogs answering them.
TEST_F(FrameProbe, ProjectCommandsThroughTheFramesDialogs) {
  make_project();
  const std::string w = (dir_ / "w").string();
  fs::create_directories(dir_ / "w" / "more");
  for (const char* f : {"more/d.c", "more/a.h"}) std::ofstream(dir_ / "w" / f) << "int y;\n";
  auto r = run("frame start " + cpj() +
               "\nframe enabled 32862 32867 32868 32910\n"
               // Three files, two headers of one name; then d.c again (asks, "No"
               // ends the additions, so c.c stays out).
               "frame filedlg " + w + "/more/d.c " + w + "/more/a.h " + w + "/inc/a.h\n"
               "frame cmd 32862\nframe tree 0\n"
               "frame filedlg " + w + "/more/d.c " + w + "/src/c.c\nanswer no\nframe cmd 32862\n"
               "frame cmd 32868\n"
               "frame nextdlg ok 320 a.b\nframe cmd 32867\n"
               "frame nextdlg ok 320 Q\nframe cmd 32867\nframe tree 0\n"
               "frame nextdlg cancel\nframe cmd 32910\n"
               "frame nextdlg ok\nframe cmd 32910\n"
               "frame close\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "cmd 32862 enabled 1 checked 0\ncmd 32867 enabled 1 checked 0\ncmd 32868 enabled 1 checked 0\n"
                         "cmd 32910 enabled 1 checked 0\n"))
      << r.out;
  // The add dialog's files join the page; a header named like a member's
  // gets its number, and a member's own path asks (the open made the list
  // files agree with the project file's members).
  EXPECT_TRUE(has(r.out, "filedialog open ext \"\" name \"\" filter 65171 multi 1 help 0\nbox \"" +
                             (dir_ / "w" / "inc" / "a.h").string() +
                             " is already registered in the project.\\nSkip this file? (No ends adding files.)\" -> yes\n"
                             "done\n"))
      << r.out;
  EXPECT_TRUE(has(r.out, "item 2 \"d.c\" image 2 sel 0\n")) << r.out;
  EXPECT_TRUE(has(r.out, "item 2 \"a#1.h\" image 3 sel 0\n")) << r.out;
  // A source named like a member asks with its name; "No" ends there.
  EXPECT_TRUE(has(r.out, "box \"d.c is already registered in the project.")) << r.out;
  EXPECT_TRUE(has(r.out, "-> no\ndone\n")) << r.out;
  // Rename: "a.b" is refused by the dialog (it stays, Cancel), "Q" renames.
  EXPECT_TRUE(has(r.out, "dialog 823 -> ok\nbox ")) << r.out;
  EXPECT_TRUE(has(r.out, "focus 320\n")) << r.out;
  EXPECT_TRUE(has(r.out, "box \"The project P was renamed to Q.\" -> ok\ndone\n")) << r.out;
  EXPECT_TRUE(has(r.out, "> frame tree 0\nitem 0 \"Q\" image 4")) << r.out;
  EXPECT_TRUE(fs::exists(dir_ / "w" / "P" / "Q.cpj"));
  EXPECT_FALSE(fs::exists(dir_ / "w" / "P" / "P.cpj"));
  // The external editor settings: the checker's dialog 838.
  EXPECT_TRUE(has(r.out, "dialog 838 -> cancel\ndone\n")) << r.out;
  EXPECT_TRUE(has(r.out, "dialog 838 -> ok\ndone\n")) << r.out;
  // The list files and the project agree after "No": the members the
  // project was made with (the open wrote them into the list files), then
  // the two added.
  std::ifstream in(dir_ / "w" / "P" / "~PrjMemS.tmp");
  std::string mems((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(mems, "a.c\nb.cpp\nc.c\na.h\nnoext\nd.c\na#1.h\n");
}

TEST_F(FrameProbe, IdeImportMessagesAndLogThroughTheFrame) {
  const fs::path wk = dir_ / "work";
  fs::create_directories(wk / "src");
  fs::create_directories(wk / "inc");
  std::ofstream(wk / "src" / "m1.c") << "x\n";
  std::ofstream(wk / "inc" / "a.h") << "x\n";
  const std::string W = kzsys::from_native(wk.string());
  std::ofstream(wk / "app.prj") << "[Version]\n[CPUTYPE]\nCpuSerise=KZ604\n[DirInfo]\nPRJ=" << W
                                << "\\\nOPT=opt\\\n[MEMBER]\nF0=1\nF1=1 c src\\m1.c\nF1-1=1 inc\\a.h\n";
  std::ofstream(wk / "ws.prj") << "[Version]\nPRJVer=1\n[PrjInfo]\nCount=2\nPrjInfo-0=one\nPrjInfo-1=two\n"
                                  "[CPUTYPE]\nCpuSerise=KZ604\n[DirInfo]\nPRJ=" << W
                               << "\\\n[MEMBER-two]\nF0=1\nF1=0 c src\\m1.c\n";
  std::ofstream(dir_ / "m.cmg") << "m1.c;3;W8002;plain;" << W << "\\src\n";
  // The command line's IDE project: imported, then its notice (the box
  // ticked: not again).
  auto r = run("frame nextdlg ok 266 1\nframe start " + (wk / "app.prj").string() +
               "\nframe tree 0\nframe close\n"
               "frame start\nframe nextdlg ok 454 two\nanswer ok\nframe drop " + (wk / "ws.prj").string() +
               "\nframe tree 0\n"
               "frame filedlg " + (dir_ / "m.cmg").string() + "\nframe cmd 32847\nframe enabled 32850 32844\n"
               "frame filedlg " + (dir_ / "saved.cmg").string() + "\nframe cmd 32851\n"
               "frame logmenu\n"
               "frame logjump \"" + W + "\\src\\m1.c(3): W8002 plain\"\n"
               "frame logjump \"" + W + "\\src\\gone.c(3): W8002 plain\"\nframe loglines\nframe logmenu\n"
               "frame shot logbar\nframe close\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string chk = quoted(W) + "\\\\CHK";
  // The box names the project file as the person's path.
  EXPECT_TRUE(has(r.out, "box \"Project created: \\n" + (wk / "CHK" / "CHKapp.cpj").string() + "\" -> ok\n")) << r.out;
  EXPECT_TRUE(has(r.out, "dialog 824 -> ok\nframe ready\n")) << r.out;
  EXPECT_TRUE(has(r.out, "item 0 \"CHKapp\" image 4 sel 0\nitem 1 \"SRC\" image 1 sel 0\n"
                         "item 2 \"m1.c\" image 5 sel 1 caret anchor\nitem 1 \"INCLUDE\" image 1 sel 0\n"
                         "item 2 \"a.h\" image 3 sel 0\n"))
      << r.out;
  EXPECT_EQ(profile().get_int("StartUp", "PrjVelMsg", 0), 1);
  // A dropped workspace: the frame's workspace dialog names the project;
  // no notice now.
  EXPECT_TRUE(has(r.out, "drop import ")) << r.out;
  EXPECT_TRUE(has(r.out, "dialog 839 -> ok\n")) << r.out;
  EXPECT_EQ(r.out.find("dialog 824", r.out.find("drop import ")), std::string::npos) << r.out;
  EXPECT_TRUE(has(r.out, "item 0 \"CHKws\" image 4")) << r.out;
  // The opened message file enables its commands and saves unchanged.
  EXPECT_TRUE(has(r.out, "cmd 32850 enabled 1 checked 0\ncmd 32844 enabled 1 checked 0\n")) << r.out;
  std::ifstream saved(dir_ / "saved.cmg");
  std::string text((std::istreambuf_iterator<char>(saved)), {});
  EXPECT_TRUE(has(text, "m1.c;3;W8002;plain;")) << text;
  // The log bar's list jumps from its lines: the source at its line, or
  // the box for a file that is gone.
  EXPECT_TRUE(has(r.out, "open \"" + quoted(W) + "\\\\src\\\\m1.c\" 3\n")) << r.out;
  EXPECT_TRUE(has(r.out, "box \"The file cannot be found.\" -> ok\n")) << r.out;
  EXPECT_TRUE(has(r.out, "loglines 2 last ")) << r.out;
  EXPECT_TRUE(has(r.out, " frame 59507\n")) << r.out;
  // Its context menu: the bar's commands while empty, saving and clearing
  // once it holds lines.
  EXPECT_TRUE(has(r.out, "logmenu 0 32839:1 32885:1\n")) << r.out;
  EXPECT_TRUE(has(r.out, "logmenu 1 32875:1 32805:1 - 32839:1 32885:1\n")) << r.out;
  EXPECT_TRUE(fs::exists(dir_ / "shots" / "logbar.png"));
}

// An older project opened from the frame converts through the frame's
// conversion dialog; a new project with an IDE import runs the import.
TEST_F(FrameProbe, ConversionAndNewProjectWithImport) {
  const fs::path wk = dir_ / "work";
  fs::create_directories(wk / "src");
  fs::create_directories(dir_ / "old");
  std::ofstream(wk / "src" / "m1.c") << "x\n";
  const std::string W = kzsys::from_native(wk.string()), D = kzsys::from_native(dir_.string());
  std::ofstream(dir_ / "old" / "old.cpj") << "[BaseSection]\nVersion=V01\n[C_FILES]\nCfileCnt=1\nCfile1=" << W
                                          << "\\src\\m1.c\n[H_FILES]\nHfileCnt=0\n";
  std::ofstream(wk / "app.prj") << "[Version]\n[CPUTYPE]\nCpuSerise=KZ604\n[DirInfo]\nPRJ=" << W
                                << "\\\n[MEMBER]\nF0=1\nF1=0 c src\\m1.c\n";
  auto r = run("frame start\nframe filedlg " + (dir_ / "old" / "old.cpj").string() +
               "\nframe nextdlg ok 405 fresh 319 " + D + "\\new\nframe cmd 32865\nframe tree 0\n"
               "frame nextdlg ok 320 imp 319 " + D + "\\imp 234 1 349 " + W + "\\app.prj\n"
               "frame nextdlg ok\nanswer ok\nframe cmd 32864\nframe tree 0\nframe close\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "dialog 831 -> ok\n")) << r.out;
  EXPECT_TRUE(has(r.out, "item 0 \"fresh\" image 4 sel 0\nitem 1 \"SRC\" image 1 sel 0\nitem 2 \"m1.c\" image 5 sel 1"))
      << r.out;
  EXPECT_TRUE(fs::exists(dir_ / "new" / "fresh.cpj"));
  EXPECT_TRUE(has(r.out, "dialog 822 -> ok\n")) << r.out;
  EXPECT_TRUE(has(r.out, "dialog 824 -> ok\ndone\n")) << r.out;
  EXPECT_TRUE(has(r.out, "item 0 \"imp\" image 4 sel 0\nitem 1 \"SRC\" image 1 sel 0\nitem 2 \"m1.c\" image 5")) << r.out;
  std::ifstream in(dir_ / "imp" / "~PrjMemS.tmp");
  std::string mems((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(mems, "m1.c\n");
}

// The resize bars' splitters dragged with the mouse, the sizes kept; the
// splash's pictures by its timers; a floating bar's system menu.
TEST_F(FrameProbe, SplitterDragSplashAndFloatingMenu) {
  auto r = run(
      "frame start\nframe drag 59506 0 -40\nframe barsize 59506\nframe drag 59506 0 -30 esc\nframe barsize 59506\n"
      "frame drag 59504 25 0 enter\nframe barsize 59504\nframe drag 59504 0 0\nframe barsize 59504\n"
      "frame splash\nframe cmd 32839\nframe sysmenu 59506\nframe sysmenu 59506 61536\nframe bars\nframe close\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // The log bar at the bottom grows by what its top edge went up; Escape
  // leaves it; the project bar at the left takes what its right edge moved.
  EXPECT_TRUE(has(r.out, "> frame drag 59506 0 -40\ntracking 1\ntracking 0\n> frame barsize 59506\nsize 300 100 300 140\n"))
      << r.out;
  EXPECT_TRUE(has(r.out, "> frame drag 59506 0 -30 esc\ntracking 1\ntracking 0\n> frame barsize 59506\nsize 300 100 300 140\n"))
      << r.out;
  EXPECT_TRUE(has(r.out, "> frame barsize 59504\nsize 300 100 325 100\n> frame drag 59504 0 0\ntracking 1\ntracking 0\n"
                         "> frame barsize 59504\nsize 300 100 325 100\n"))
      << r.out;
  // The first picture, the second after its timer, then the end.
  EXPECT_TRUE(has(r.out, "splash 120\nsplash 121\nsplash gone\n")) << r.out;
  // Move and Close, the Size item gone; Close's own text and prompt; it
  // hides the bar.
  EXPECT_TRUE(has(r.out, "> frame sysmenu 59506\nsysitem 61456 \"&Move\" prompt \"Changes the window position.\"\n"
                         "sysitem -\nsysitem 61536 \"&Close\" prompt \"Closes the bar.\"\n> "))
      << r.out;
  EXPECT_TRUE(has(r.out, "bar 59506 shown 0 dock float")) << r.out;
  EXPECT_EQ(profile().get_string("Window", "LogBarSize"), "300,100,300,140");
  EXPECT_EQ(profile().get_string("Window", "PrjBarSize"), "300,100,325,100");
  r = run("frame start\nframe barsize 59506\nframe barsize 59505\nframe close\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "> frame barsize 59506\nsize 300 100 300 140\n> frame barsize 59505\nsize 300 100 300 100\n"))
      << r.out;
}

// The recent files of the File menu, the cursor pane, and the first input
// after the program was activated from another one.
TEST_F(FrameProbe, RecentFilesCursorPaneAndActivation) {
  make_project();
  const std::string b = (dir_ / "w" / "src" / "b.cpp").string(), a = (dir_ / "w" / "src" / "a.c").string();
  auto r = run("frame start " + cpj() + "\nframe recent\nframe enabled 57616\n"
               "frame drop " + a + " " + b + " " + (dir_ / "gone.c").string() + "\nframe recent\n"
               "frame external 1\nframe recent\nframe enabled 57616 57617\nframe external 0\n"
               "frame cmd 57616\nframe recent\nframe cmd 57617\n"
               "frame cursor \"12        3         \"\nframe idle\nframe status\nframe cursor none\nframe idle\n"
               "frame status\n"
               "frame activate\nframe sources 2 changed\nframe activate\nframe key ctrl+pgdn\nframe page\n"
               "frame activation\nframe sources 2\nframe activate\nframe key ctrl+pgdn\nframe page\nframe close\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "> frame recent\nrecent 0 \"Recent File\" enabled 0\n> frame enabled 57616\n"
                         "cmd 57616 enabled 0 checked 0\n"))
      << r.out;
  // The newest first; greyed while the external editor is in use.
  // (a file of the current folder by its name alone, the others shortened;
  // the person's paths)
  EXPECT_TRUE(has(r.out, "recent 0 \"&1 gone.c\" enabled 1\nrecent 1 \"&2 /.../w/src/b.cpp\" enabled 1\n"
                         "recent 2 \"&3 /.../w/src/a.c\" enabled 1\n"))
      << r.out;
  EXPECT_TRUE(has(r.out, "recent 0 \"&1 gone.c\" enabled 0\n")) << r.out;
  EXPECT_TRUE(has(r.out, "cmd 57616 enabled 0 checked 0\ncmd 57617 enabled 0 checked 0\n")) << r.out;
  // A file that is gone says so and leaves the list; the next one opens.
  EXPECT_TRUE(has(r.out, "> frame cmd 57616\nbox \"The file cannot be found.\" -> ok\ndone\n> frame recent\n"
                         "recent 0 \"&1 /.../w/src/b.cpp\" enabled 1\nrecent 1 \"&2 /.../w/src/a.c\" "
                         "enabled 1\n> frame cmd 57617\n"
                         "document \"" + quoted(kzsys::from_native(a)) + "\"\n"))
      << r.out;
  EXPECT_TRUE(has(r.out, "> frame status\npane 0 \"\"\npane 1 \"Ln 12, Col 3\"\n")) << r.out;
  EXPECT_TRUE(has(r.out, "> frame cursor none\n> frame idle\nidle\n> frame status\npane 0 \"\"\npane 1 \"\"\n")) << r.out;
  // No source documents: no flag. A changed file found by the first key
  // takes it (the page stays); else the key goes on.
  EXPECT_TRUE(has(r.out, "> frame activate\nactivation 0\n")) << r.out;
  EXPECT_TRUE(has(r.out, "activation 1\n> frame key ctrl+pgdn\nchange check 1\n> frame page\npage 0 tabs 3")) << r.out;
  EXPECT_TRUE(has(r.out, "> frame activation\nactivation 0\n")) << r.out;
  EXPECT_TRUE(has(r.out, "activation 1\n> frame key ctrl+pgdn\nchange check 0\n> frame page\npage 1 tabs 3")) << r.out;
  // The list is kept: a.c opened last.
  kzsettings::Profile p = profile();
  EXPECT_EQ(p.get_string("Recent File List", "File1"), kzsys::from_native(a));
  EXPECT_EQ(p.get_string("Recent File List", "File2"), kzsys::from_native(b));
}

// Cascade and tiling around the message list; the add dialog's texts; the
// open of several files in the external editor; the external editor
// dialog's help.
TEST_F(FrameProbe, WindowArrangementFileDialogTextsAndHelp) {
  make_project();
  const std::string s = (dir_ / "w" / "src").string();
  std::ofstream(dir_ / "m.cmg", std::ios::binary) << "a.c;3;W7500;text one;C:\\w\r\n";
  auto r = run("frame start " + cpj() + "\nframe child a\nframe child b\nframe cmd 57650\nframe children\n"
               "frame child m messages\nframe cmd 57651\nframe children\nframe cmd 57652\nframe children\n"
               "frame cmd 57650\nframe children\nframe enabled 57607\nframe drop " + (dir_ / "m.cmg").string() +
               "\nframe cmd 57607\n"
               "frame filedlg cancel\nframe cmd 32862\n"
               "frame external 1\nframe filedlg " + s + "/c.c " + s + "/a.c " + s + "/b.cpp\nframe cmd 57601\n"
               "frame nextdlg cancel 452 click\nframe cmd 32910\nframe help\nframe close\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // The message list lives in its bar, so the first cascade moves both.
  EXPECT_TRUE(has(r.out, "> frame cmd 57650\ndone\n> frame children\nchild \"a\" at 0 0 size 526 288 enabled 1\n"
                         "child \"b\" at 24 24 size 526 288 enabled 1\n"))
      << r.out;
  // The message list keeps its place; the others share the area (the last
  // run of each command).
  auto block = [&r](const std::string& cmd) {
    const size_t at = r.out.rfind("> frame cmd " + cmd + "\ndone\n> frame children\n");
    return at == std::string::npos ? std::string() : r.out.substr(at, r.out.find("\n> frame", at + 30) - at);
  };
  const std::string horizontal = block("57651"), vertical = block("57652");
  EXPECT_TRUE(has(horizontal, "child \"m\" at 10 10 size 200 120 enabled 1")) << horizontal;
  EXPECT_TRUE(has(vertical, "child \"m\" at 10 10 size 200 120 enabled 1")) << vertical;
  int ax = 0, ay = 0, aw = 0, ah = 0, bx = 0, by = 0, bw = 0, bh = 0;
  ASSERT_EQ(std::sscanf(horizontal.c_str() + horizontal.find("child \"a\""), "child \"a\" at %d %d size %d %d", &ax, &ay, &aw, &ah), 4);
  ASSERT_EQ(std::sscanf(horizontal.c_str() + horizontal.find("child \"b\""), "child \"b\" at %d %d size %d %d", &bx, &by, &bw, &bh), 4);
  EXPECT_EQ(ax, bx);
  EXPECT_EQ(aw, bw);
  EXPECT_EQ(by, ay + ah);
  ASSERT_EQ(std::sscanf(vertical.c_str() + vertical.find("child \"a\""), "child \"a\" at %d %d size %d %d", &ax, &ay, &aw, &ah), 4);
  ASSERT_EQ(std::sscanf(vertical.c_str() + vertical.find("child \"b\""), "child \"b\" at %d %d size %d %d", &bx, &by, &bw, &bh), 4);
  EXPECT_EQ(ay, by);
  EXPECT_EQ(ah, bh);
  EXPECT_EQ(bx, ax + aw);
  EXPECT_TRUE(has(block("57650"), "child \"a\" at 0 0 ")) << r.out;
  EXPECT_TRUE(has(block("57650"), "child \"b\" at 24 24 ")) << r.out;
  // Print needs messages; then it goes to the message list view.
  EXPECT_TRUE(has(r.out, "cmd 57607 enabled 0 checked 0\n")) << r.out;
  EXPECT_TRUE(has(r.out, "> frame cmd 57607\nprint messages\ndone\n")) << r.out;
  EXPECT_TRUE(has(r.out, "filetitle \"Add Files to the Project\" ok \"Add\"\n"
                         "filedialog open ext \"\" name \"\" filter 65171 multi 1 help 0\n"))
      << r.out;
  // Three files with the external editor: three starts in the dialog's
  // order.
  const std::string S = quoted(kzsys::from_native(s));
  EXPECT_TRUE(has(r.out, "external \"" + S + "\\\\c.c\" 0\nexternal \"" + S + "\\\\a.c\" 0\nexternal \"" + S +
                             "\\\\b.cpp\" 0\n"))
      << r.out;
  EXPECT_TRUE(has(r.out, "dialog 838 -> cancel\n")) << r.out;
  EXPECT_TRUE(has(r.out, "chkviewe.hlp>SUBW2\" context 131910\n")) << r.out;
}

namespace {

// The help buttons of the project dialogs: the checker's help in its
// secondary window at 131072 + the dialog's template.
TEST_F(FrameProbe, ProjectDialogHelpButtonsOpenTheirContexts) {
  const struct {
    const char* dialog;
    long context;
  } cases[] = {{"new", 131894}, {"convert", 131903}, {"rename", 131895}};
  std::string script = "frame start\n";
  for (const auto& c : cases) script += "frame dlghelp " + std::string(c.dialog) + "\n";
  auto r = run(script + "frame close\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (const auto& c : cases)
    EXPECT_TRUE(has(r.out, "> frame dlghelp " + std::string(c.dialog) + "\nhelp \"") &&
                has(r.out, "chkviewe.hlp>SUBW2\" context " + std::to_string(c.context) + "\n"))
        << c.dialog << r.out;
}

// bin/chkview itself with a source on its command line and an external
// editor of our own selected: the editor starts with the template's
// arguments (line 0) and tells the test through a pipe; no window is asked
// for.
TEST_F(FrameProbe, ProgramStartsTheExternalEditorForACommandLineSource) {
  const fs::path pipe = dir_ / "pipe", editor = dir_ / "editor.sh";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::ofstream(editor) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << pipe.string() << "'\n";
  fs::permissions(editor, fs::perms::owner_all);
  fs::create_directories(dir_ / "src");
  const std::string source = (dir_ / "src" / "a.c").string();
  std::ofstream(source) << "int x;\n";
  {
    auto p = profile();
    p.write_int("Tip", "ColdStart", 1);
    p.write_int("Tip", "StartUp", 0);
    p.write_int("ExtEditor", "Use", 1);
    p.write_int("ExtEditor", "Num", 1);
    p.write_int("ExtEditor", "SelectedEditor", 0);
    p.write_string("ExtEditor\\Editor0", "Name", "ed");
    p.write_string("ExtEditor\\Editor0", "Path", kzsys::from_native(editor.string()).c_str());
    p.write_string("ExtEditor\\Editor0", "CommandLine", "+%l %f");
  }
  registry_.reset();
  kztest::RunOptions o;
  o.cwd = dir_;
  o.env = {"KZSUITE_REGISTRY=" + (dir_ / "reg").string(), "XDG_DATA_HOME=" + (dir_ / "data").string(),
           "XDG_RUNTIME_DIR=" + (dir_ / "rt").string(), "HOME=" + dir_.string(), "QT_QPA_PLATFORM=offscreen"};
  // Opened before the program starts, so that the editor's write finds a
  // reader; the wait ends with the editor's words or the program's end.
  const int fifo = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fifo, 0);
  const pid_t program = kztest::start({kztest::tool_path("chkview"), source}, o);
  ASSERT_GT(program, 0);
  const int ended = static_cast<int>(::syscall(SYS_pidfd_open, program, 0));
  ASSERT_GE(ended, 0);
  std::string args;
  bool gone = false;
  for (;;) {
    pollfd fds[2] = {{fifo, POLLIN, 0}, {ended, POLLIN, 0}};
    ASSERT_GT(::poll(fds, 2, -1), 0);
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      char buf[512];
      const ssize_t n = ::read(fifo, buf, sizeof buf);
      if (n > 0) {
        args.append(buf, static_cast<size_t>(n));
        continue;
      }
      if (n == 0) break;  // the editor closed the pipe
    }
    if (fds[1].revents & POLLIN) {
      gone = true;
      break;
    }
  }
  ::close(fifo);
  ::close(ended);
  if (!gone) ::kill(program, SIGTERM);
  const kztest::RunResult r = kztest::finish(program, o);
  EXPECT_FALSE(gone) << r.out << r.err;
  EXPECT_EQ(args, "+0\n" + source + "\n");
}

}  // namespace

namespace {

// bin/chkview ended by SIGTERM, SIGHUP or SIGINT removes its private work
// folder as File > Exit does, then ends by that signal; at its start it
// removed the folder a dead instance left and kept the one of an instance
// that still runs.
TEST_F(FrameProbe, ProgramEndedByASignalRemovesItsWorkFolder) {
  {
    auto p = profile();
    p.write_int("Tip", "ColdStart", 1);
    p.write_int("Tip", "StartUp", 0);
  }
  registry_.reset();
  kztest::RunOptions o;
  o.cwd = dir_;
  o.env = {"KZSUITE_REGISTRY=" + (dir_ / "reg").string(), "XDG_DATA_HOME=" + (dir_ / "data").string(),
           "XDG_RUNTIME_DIR=" + (dir_ / "rt").string(), "HOME=" + dir_.string(), "QT_QPA_PLATFORM=offscreen"};
  const pid_t dead = kztest::start({"/bin/true"}, o);
  ASSERT_GT(dead, 0);
  kztest::finish(dead, o);
  // The child is started with SIGINT and SIGTERM at their default; an
  // ignored SIGHUP (nohup) stays ignored in it.
  struct sigaction hup {};
  const bool hup_ignored = ::sigaction(SIGHUP, nullptr, &hup) == 0 && hup.sa_handler == SIG_IGN;
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    if (sig == SIGHUP && hup_ignored) continue;
    SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : sig == SIGHUP ? "SIGHUP" : "SIGINT");
    fs::create_directories(dir_ / "rt" / "chkviewDead01");
    std::ofstream(dir_ / "rt" / "chkviewDead01" / "pid") << dead << "\n";
    fs::create_directories(dir_ / "rt" / "chkviewLive01");
    std::ofstream(dir_ / "rt" / "chkviewLive01" / "pid") << ::getpid() << "\n";
    // The handlers are in place before the folder is made.
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, (dir_ / "rt").c_str(), IN_CREATE | IN_ONLYDIR), 0);
    const pid_t program = kztest::start({kztest::tool_path("chkview")}, o);
    ASSERT_GT(program, 0);
    const int ended = static_cast<int>(::syscall(SYS_pidfd_open, program, 0));
    ASSERT_GE(ended, 0);
    std::string made;
    bool gone = false;
    while (made.empty() && !gone) {
      pollfd fds[2] = {{watch, POLLIN, 0}, {ended, POLLIN, 0}};
      ASSERT_GT(::poll(fds, 2, -1), 0);
      if (fds[1].revents & POLLIN) gone = true;
      if (!(fds[0].revents & POLLIN)) continue;
      alignas(inotify_event) char buf[4096];
      const ssize_t n = ::read(watch, buf, sizeof buf);
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
        if ((e->mask & IN_ISDIR) && e->len > 0 && std::string(e->name).rfind("chkview", 0) == 0) made = e->name;
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    ::close(watch);
    ::close(ended);
    ASSERT_FALSE(gone) << kztest::finish(program, o).err;
    ::kill(program, sig);
    // How it ended, the child left to finish's wait.
    siginfo_t how{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(program), &how, WEXITED | WNOWAIT), 0);
    const kztest::RunResult r = kztest::finish(program, o);
    EXPECT_EQ(how.si_code, CLD_KILLED) << how.si_status << r.err;
    EXPECT_EQ(how.si_status, sig) << r.err;
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir_ / "rt")) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"chkviewLive01"}) << made;
    fs::remove_all(dir_ / "rt" / "chkviewLive01");
  }
}

}  // namespace
