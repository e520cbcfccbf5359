// The main window through anaprobe's window mode (offscreen): enable rules,
// title, closing, drops, the window placement, the message pane and the
// bars. Each test runs in a tool root of its own with the drive C standing
// for its folder.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kzsettings/ini.h"
#include "kztest/tool_run.h"
#include "probe_output.h"

namespace fs = std::filesystem;

namespace {

class FrameProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string t = (fs::temp_directory_path() / "anafrmXXXXXX").string();
    ASSERT_NE(::mkdtemp(t.data()), nullptr);
    dir_ = t;
    const fs::path kv = kztest::env_or_empty("KVTOOL");
    fs::create_directories(dir_ / "root/bin");
    fs::create_directories(dir_ / "root/lib/strings");
    fs::create_directories(dir_ / "p");
    fs::copy_file(kv / "bin/anaview", dir_ / "root/bin/anaview");
    for (const char* tool : {"anadrive", "ccdrive"})
      fs::create_symlink(kztest::aid_path("fake_anatool"), dir_ / "root/bin" / tool);
    for (const char* f : {"anaview.en.txt", "anaview.ja.txt", "kzui.en.txt", "kzui.ja.txt"})
      fs::copy_file(kv / "lib/strings" / f, dir_ / "root/lib/strings" / f);
  }
  void TearDown() override { fs::remove_all(dir_); }
  kztest::RunResult probe(const std::string& script, const std::vector<std::string>& env = {}) {
    std::ofstream(dir_ / "script.txt", std::ios::binary) << script;
    kztest::RunOptions o;
    o.cwd = dir_;
    o.env = {"KZSUITE_REGISTRY=" + (dir_ / "registry").string(), "KZSUITE_DRIVES=C=" + dir_.string(),
             "QT_QPA_PLATFORM=offscreen", "FAKE_ANATOOL_LOG=" + (dir_ / "log").string()};
    o.env.insert(o.env.end(), env.begin(), env.end());
    std::vector<std::string> argv{kztest::aid_path("anaprobe"), "--root", (dir_ / "root").string()};
    argv.insert(argv.end(), options_.begin(), options_.end());
    argv.push_back("script.txt");
    return kztest::run(argv, o);
  }
  // A saved project C:\p\a.anp with the source C:\p\a.c (made before the frame).
  static std::string project() {
    return "project new C:\\p\\a.anp\nproject set sources=C:\\p\\a.c*1\nproject save\n";
  }
  static std::vector<std::string> after(const std::string& out, const std::string& cmd, int nth = 0) {
    return anatest::after(out, cmd, nth);
  }
  static std::vector<std::string> one(const std::string& l) { return {l}; }
  // The editor control and its texts in the tool root.
  void with_editor_control() {
    const fs::path kv = kztest::env_or_empty("KVTOOL");
    for (const char* m : {"editctl.so", "edtexten.so"}) fs::create_symlink(kv / "bin" / m, dir_ / "root/bin" / m);
    for (const char* f : {"editctl.ja.txt"})
      if (fs::exists(kv / "lib/strings" / f)) fs::copy_file(kv / "lib/strings" / f, dir_ / "root/lib/strings" / f);
  }
  fs::path dir_;
  std::vector<std::string> options_;  // of anaprobe
};

TEST_F(FrameProbe, EnableRulesFollowTheProjectState) {
  // id, then enabled with no project, with the project open, and modified.
  struct Case {
    int id;
    const char *none, *open, *modified;
  };
  const Case cases[] = {
      {32843, "1", "1", "1"}, {32844, "1", "1", "1"}, {32847, "0", "0", "1"}, {32988, "0", "1", "1"},
      {32834, "0", "1", "1"}, {32986, "0", "1", "1"}, {32885, "0", "1", "1"}, {33018, "0", "1", "1"},
      {32788, "0", "1", "1"}, {32886, "0", "0", "0"}, {32883, "0", "1", "1"}, {32787, "0", "1", "1"},
      {33003, "0", "0", "0"}, {33004, "1", "1", "1"}, {32888, "0", "0", "0"}, {32931, "0", "0", "0"},
      {32980, "0", "0", "0"}, {32972, "0", "0", "0"}, {32982, "0", "0", "0"}, {32998, "0", "0", "0"},
      {32895, "0", "0", "0"}, {32957, "0", "0", "0"}, {32913, "1", "1", "1"},
  };
  std::ofstream(dir_ / "p/a.c") << "int x;\n";  // a member whose file is there
  std::string script = project() + "frame\n";
  auto updates = [&] {
    for (const Case& c : cases) script += "update " + std::to_string(c.id) + "\n";
  };
  updates();
  script += "open C:\\p\\a.anp\n";
  updates();
  script += "answer 6 2220\ndrop " + (dir_ / "p/b.c").string() + "\n";
  updates();
  auto r = probe(script + "answer 7 2214\nclose\n");
  ASSERT_EQ(r.status, 0) << r.out;
  for (const Case& c : cases) {
    const std::string cmd = "update " + std::to_string(c.id);
    const char* states[] = {c.none, c.open, c.modified};
    for (int s = 0; s < 3; ++s)
      EXPECT_EQ(after(r.out, cmd, s), one(cmd + " enabled=" + states[s] + " checked=0")) << "state " << s;
  }
}

TEST_F(FrameProbe, TitleAndClosingFollowTheProject) {
  auto r = probe(project() + "frame\ntitle\nopen C:\\p\\a.anp\ntitle\n" + "answer 6 2220\ndrop " +
                 (dir_ / "p/b.c").string() +
                 "\nanswer 2 2214\nclose\ntitle\nanswer 7 2214\nclose\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(after(r.out, "title"), one("title\tC/C++ Analyzer"));
  EXPECT_EQ(after(r.out, "title", 1), one("title\tC/C++ Analyzer - [a.anp]"));
  // Cancel to 2214 keeps the window and the project; No closes it.
  const std::vector<std::string> cancelled = after(r.out, "close");
  ASSERT_EQ(cancelled.size(), 2u) << r.out;
  EXPECT_EQ(cancelled[0].rfind("box\t", 0), 0u);
  EXPECT_NE(cancelled[0].find("\t2214\t"), std::string::npos);
  EXPECT_EQ(cancelled[1], "open");
  EXPECT_EQ(after(r.out, "title", 2), one("title\tC/C++ Analyzer - [a.anp]"));
  EXPECT_EQ(after(r.out, "close", 1).back(), "closed");
}

TEST_F(FrameProbe, Drops) {
  const std::string a = (dir_ / "p/a.anp").string(), b = (dir_ / "p/b.anp").string(), c = (dir_ / "p/c.c").string();
  // Two projects: 2223 alone, nothing asked, nothing opened.
  auto r = probe(project() + "frame\ndrop " + a + " " + b + "\ntitle\n" +
                 // Sources without a project: 2227; No leaves no project.
                 "drop " + c + "\nanswer 7 2227\ndrop " + c + "\ntitle\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> two = after(r.out, "drop " + a + " " + b);
  ASSERT_EQ(two.size(), 1u) << r.out;
  EXPECT_NE(two[0].find("\t2223\t"), std::string::npos);
  EXPECT_EQ(after(r.out, "title"), one("title\tC/C++ Analyzer"));
  const std::vector<std::string> src = after(r.out, "drop " + c, 1);
  ASSERT_EQ(src.size(), 2u) << r.out;
  EXPECT_NE(src[0].find("\t2220\t"), std::string::npos);
  EXPECT_NE(src[1].find("\t2227\t"), std::string::npos);
  EXPECT_EQ(after(r.out, "title", 1), one("title\tC/C++ Analyzer"));
}

TEST_F(FrameProbe, WindowPosNeedsAllTenNumbers) {
  struct Case {
    const char *stored, *after_close;
  };
  const Case cases[] = {
      {"0:1:-1:-1:-1:-1:40:30:440:330", "0:1:-1:-1:-1:-1:40:30:440:330"},
      {"0:1:-1:-1:-1:-1:40:30:440", nullptr},  // nine numbers: the default
      {"0:1:-1:-1:-1:-1:40:30:x:330", nullptr},
      {"", nullptr},
  };
  std::string fallback;
  for (const Case& c : cases) {
    auto r = probe(std::string("profile Settings WindowPos \"") + c.stored + "\"\nframe\nclose\nprofile Settings WindowPos\n");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::vector<std::string> v = after(r.out, "profile Settings WindowPos");
    ASSERT_EQ(v.size(), 1u) << r.out;
    if (c.after_close) {
      EXPECT_EQ(v[0], std::string("value\t") + c.after_close);
    } else {
      if (fallback.empty()) fallback = v[0];
      EXPECT_EQ(v[0], fallback) << c.stored;
      EXPECT_NE(v[0].find(":-1:-1:-1:-1:"), std::string::npos);
    }
    fs::remove_all(dir_ / "registry");
  }
}

TEST_F(FrameProbe, DoubleClickOpensTheNamedLine) {
  struct Case {
    std::string line;
    const char* opened;  // null: nothing opens
  };
  const std::string native = (dir_ / "p/n.c").string();
  const Case cases[] = {
      {"C:\\src\\a.c(12): text", "open C:\\src\\a.c 12 mark=1"},
      {native + "(12): text", nullptr},
      {"*** \"b.c\"(7) warning", "open b.c 7 mark=1"},
      {"*** d.c(9): error", "open d.c 9 mark=1"},
      {"*** no place here", nullptr},
      {"plain text(3): no path", nullptr},
  };
  std::string script = "frame\n";
  for (const Case& c : cases) {
    std::string quoted;
    for (char ch : c.line) quoted += ch == '"' || ch == '\\' ? std::string("\\") + ch : std::string(1, ch);
    script += "msgappend \"" + quoted + "\"\n";
  }
  for (size_t i = 0; i < std::size(cases); ++i) script += "msgclick " + std::to_string(i) + "\n";
  auto r = probe(script);
  ASSERT_EQ(r.status, 0) << r.out;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::vector<std::string> got = after(r.out, "msgclick " + std::to_string(i));
    if (i == 1) {
      EXPECT_EQ(got, one("open " + native + " 12 mark=1"));  // a native absolute path counts as a drive path
    } else if (cases[i].opened) {
      EXPECT_EQ(got, one(cases[i].opened)) << cases[i].line;
    } else {
      EXPECT_TRUE(got.empty()) << cases[i].line << "\n" << r.out;
    }
  }
}

TEST_F(FrameProbe, MessagePaneTakesClicksKeysAndItsMenu) {
  // "a line" (0), "C:\src\a.c(12): text" (7), "last" (28).
  auto r = probe(
      "frame\nmsgappend \"a line\"\nmsgappend \"C:\\\\src\\\\a.c(12): text\"\nmsgappend last\n"
      "msgmouse 1 double\nmessages\n"              // opens the file, the line selected
      "msgmouse 0\nmsgkey ShiftEnd\nmessages\nupdate 32979\n"
      "msgmouse 0 right\nmenuitems\nmessages\n"   // in the selection: it stays
      "msgmouse 2 right\nmessages\nupdate 32979\n"  // outside: the caret goes there
      "msgkey Up\nmsgkey Return\n"                  // Enter opens nothing
      "msgkey Escape\nupdate 32974\n");
  ASSERT_EQ(r.status, 0) << r.out;
  auto sel = [&](int nth) {
    const std::vector<std::string> m = after(r.out, "messages", nth);
    return m.empty() ? std::string() : m.back().substr(m.back().find(" sel=") + 5);
  };
  EXPECT_EQ(after(r.out, "msgmouse 1 double"), one("open C:\\src\\a.c 12 mark=1"));
  EXPECT_EQ(sel(0), "7,20");
  EXPECT_EQ(sel(1), "0,6");
  EXPECT_EQ(after(r.out, "update 32979"), one("update 32979 enabled=1 checked=0"));
  EXPECT_EQ(after(r.out, "msgmouse 0 right"), one("menu 32979 32972 32982 32998 32980 32970"));
  const std::vector<std::string> items = after(r.out, "menuitems");
  ASSERT_GE(items.size(), 6u) << r.out;
  EXPECT_EQ(items[0], "item 32979 enabled=1 checked=0");
  EXPECT_EQ(items[4], "item 32980 enabled=1 checked=0");
  EXPECT_EQ(sel(2), "0,6");
  EXPECT_EQ(sel(3), "28,0");
  EXPECT_EQ(after(r.out, "update 32979", 1), one("update 32979 enabled=0 checked=0"));
  EXPECT_TRUE(after(r.out, "msgkey Return").empty()) << r.out;
  EXPECT_EQ(after(r.out, "update 32974"), one("update 32974 enabled=1 checked=0"));  // Esc hid the bar
}

TEST_F(FrameProbe, MessagePaneKeepsWorkerLinesInOrderAndHighlights) {
  auto r = probe("frame\nupdate 32980\nmsgappend -highlight \"*** x.c(1): error\"\nmsgappend after\n"
                 "msgappend -worker -repeat 1000 w\nmessages\nupdate 32980\ncommand 32980\nupdate 32980\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> m = after(r.out, "messages");
  ASSERT_EQ(m.size(), 1003u) << r.out.substr(0, 2000);
  EXPECT_EQ(m[0], "|* *** x.c(1): error");
  EXPECT_EQ(m[1], "| after");
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(m[2 + i], "| w " + std::to_string(i));
  EXPECT_EQ(m.back().rfind("messages lines=1002 ", 0), 0u) << m.back();
  EXPECT_EQ(after(r.out, "update 32980"), one("update 32980 enabled=0 checked=0"));
  EXPECT_EQ(after(r.out, "update 32980", 1), one("update 32980 enabled=1 checked=0"));
  EXPECT_EQ(after(r.out, "update 32980", 2), one("update 32980 enabled=0 checked=0"));
}

// The front end's message on a source in a folder with Japanese
// characters (its path in code page 932, "\"): both interfaces show the
// person's Linux path with its characters whole.
TEST_F(FrameProbe, AToolMessageShowsAFolderWithJapaneseCharactersAsALinuxPath) {
  for (const char* lang : {"en", "ja"}) {
    options_ = {"--lang", lang};
    auto r = probe("frame\nmsgappend \"*** \\\"C:\\\\p\\\\\\x8E\\x84\\x82\\xCC \\x8D\\xEC\\x8B\\xC6\\\\main.c\\\"(2) "
                   "E4001C: 'util.h' file not found\"\nmessages\n");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::vector<std::string> m = after(r.out, "messages");
    ASSERT_FALSE(m.empty()) << r.out;
    EXPECT_EQ(m[0], "| *** \"" + (dir_ / "p").string() +
                        "/\\xE7\\xA7\\x81\\xE3\\x81\\xAE \\xE4\\xBD\\x9C\\xE6\\xA5\\xAD/main.c\"(2) E4001C: 'util.h' file "
                        "not found")
        << lang;
  }
}

TEST_F(FrameProbe, TheFirstOverflowingAppendScrollsJustEnough) {
  std::string script = "frame\n";
  for (int i = 0; i < 12; ++i) script += "msgappend l" + std::to_string(i) + "\nmessages\n";
  auto r = probe(script);
  ASSERT_EQ(r.status, 0) << r.out;
  // The top line after each append: 0 while the text fits, then one more
  // line per append.
  std::vector<int> firsts;
  for (int i = 0; i < 12; ++i) {
    const std::vector<std::string> m = after(r.out, "messages", i);
    ASSERT_FALSE(m.empty());
    int lines = 0, first = -1;
    ASSERT_EQ(std::sscanf(m.back().c_str(), "messages lines=%d first=%d", &lines, &first), 2) << m.back();
    firsts.push_back(first);
  }
  const auto overflow = std::find_if(firsts.begin(), firsts.end(), [](int f) { return f > 0; });
  ASSERT_NE(overflow, firsts.end()) << r.out;
  ASSERT_NE(overflow, firsts.begin());
  for (auto it = overflow; it != firsts.end(); ++it) EXPECT_EQ(*it, *(it - 1) + 1) << (it - firsts.begin());
  for (auto it = firsts.begin(); it != overflow; ++it) EXPECT_EQ(*it, 0);
}

TEST_F(FrameProbe, BarCommandsShowHideAndFloat) {
  auto r = probe("frame\nupdate 32966\ncommand 32966\nupdate 32966\nupdate 32996\ncommand 32966\n"
                 "command 32996\nupdate 32996\nbars\ncommand 32996\nupdate 32996\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(after(r.out, "update 32966"), one("update 32966 enabled=1 checked=1"));
  EXPECT_EQ(after(r.out, "update 32966", 1), one("update 32966 enabled=1 checked=0"));
  EXPECT_EQ(after(r.out, "update 32996"), one("update 32996 enabled=0 checked=1"));  // hidden: no docking
  EXPECT_EQ(after(r.out, "update 32996", 1), one("update 32996 enabled=1 checked=0"));
  const std::vector<std::string> bars = after(r.out, "bars");
  ASSERT_EQ(bars.size(), 4u);
  EXPECT_EQ(bars[2].rfind("bar 3000 visible=1 docked=0 side=none ", 0), 0u) << bars[2];
  EXPECT_EQ(after(r.out, "update 32996", 2), one("update 32996 enabled=1 checked=1"));
}

// The "bars" line of a bar: {x, y, w, h}, and whether it is docked and active.
struct BarPlace {
  int x = 0, y = 0, w = 0, h = 0;
  std::string side;
  bool active = false;
};
BarPlace bar_place(const std::vector<std::string>& bars, const std::string& id) {
  BarPlace b;
  for (const std::string& l : bars) {
    if (l.rfind("bar " + id + " ", 0) != 0) continue;
    std::istringstream in(l);
    std::string word, visible, docked, side, rest;
    in >> word >> word >> visible >> docked >> side >> b.x >> b.y >> b.w >> b.h >> rest;
    b.side = side.substr(5);
    b.active = rest == "active";
  }
  return b;
}

TEST_F(FrameProbe, TheViewsFindTheWindowsOfBothBars) {
  auto r = probe("frame\nwindows\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(after(r.out, "windows"),
            (std::vector<std::string>{"window project_frame QWidget", "window project_tree QTreeWidget",
                                      "window stack_window QTreeWidget", "window message_frame QAbstractScrollArea"}));
}

TEST_F(FrameProbe, ShotsGoIntoTheirFolderWithinTheLargestExtent) {
  fs::create_directories(dir_ / "shots");
  options_ = {"--shots", (dir_ / "shots").string(), "--max-extent", "200"};
  auto r = probe("frame\nshot main\ndialog shot box ; cancel\ncommand 32843\nshot " + (dir_ / "whole.png").string() + "\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> main = after(r.out, "shot main");
  ASSERT_EQ(main.size(), 1u) << r.out;
  int w = 0, h = 0;
  ASSERT_EQ(std::sscanf(main[0].c_str(), "shot main.png %d %d", &w, &h), 2) << main[0];
  EXPECT_TRUE((w == 200 && h <= 200) || (h == 200 && w <= 200)) << main[0];
  EXPECT_TRUE(fs::exists(dir_ / "shots/main.png"));
  EXPECT_TRUE(fs::exists(dir_ / "shots/box.png")) << r.out;
  EXPECT_TRUE(fs::exists(dir_ / "whole.png"));  // a path is taken as it is
}

TEST_F(FrameProbe, ThePlainFileDialogSaysOkAndSavesTheMessages) {
  const fs::path saved = dir_ / "saved.txt";
  auto r = probe("frame\ndialog text 1 ; cancel\ncommand 32844\nmsgappend \"a line\"\n"
                 "dialog text 1 ; type 1152 " + saved.string() + " ; ok\ncommand 32998\n");
  ASSERT_EQ(r.status, 0) << r.out;
  for (const char* cmd : {"command 32844", "command 32998"}) {
    const std::vector<std::string> d = after(r.out, cmd);
    EXPECT_NE(std::find(d.begin(), d.end(), "text 1 OK"), d.end()) << r.out;
  }
  EXPECT_EQ(kztest::read_file(saved), "a line\n");
}

// The tree base's drag through a tree of the probe whose items drag and
// take drops on other items: 30 items, about 6 in view.
TEST_F(FrameProbe, TreeDragsScrollAtTheEdgesAndDropOnlyWhenReleased) {
  auto r = probe("frame\ndragtree 30\n"
                 "dragtree press 1\ndragtree move 3\ndragtree state\n"
                 "dragtree move bottom\ndragtree move bottom\ndragtree state\ndragtree release\n"
                 "dragtree press 2\ndragtree move 4 ctrl\ndragtree key Escape\ndragtree state\ndragtree release\n"
                 "dragtree press 3 right\ndragtree move 5 ctrl\ndragtree state\ndragtree release ctrl\n"
                 "dragtree press 2\ndragtree move top\ndragtree state\ndragtree release\n");
  ASSERT_EQ(r.status, 0) << r.out;
  // Dragging follows the mouse over the items.
  EXPECT_EQ(after(r.out, "dragtree state"), one("dragtree dragging=1 right=0\titem 1\titem 3\tfirst item 0"));
  // Each move in the bottom zone scrolls one line.
  const std::vector<std::string> scrolled = after(r.out, "dragtree state", 1);
  ASSERT_EQ(scrolled.size(), 1u) << r.out;
  EXPECT_NE(scrolled[0].find("\tfirst item 2"), std::string::npos) << scrolled[0];
  ASSERT_FALSE(after(r.out, "dragtree release").empty()) << r.out;
  EXPECT_EQ(after(r.out, "dragtree release")[0].rfind("drop\titem 1\titem ", 0), 0u) << r.out;
  // Escape ends it without a drop; the release after it drops nothing.
  EXPECT_EQ(after(r.out, "dragtree state", 2), one("dragtree dragging=0 right=0\titem 2\t-\tfirst item 2"));
  EXPECT_TRUE(after(r.out, "dragtree release", 1).empty()) << r.out;
  // With the right button and Ctrl: a copy.
  EXPECT_EQ(after(r.out, "dragtree state", 3), one("dragtree dragging=1 right=1\titem 3\titem 5\tfirst item 2"));
  EXPECT_EQ(after(r.out, "dragtree release ctrl"), one("drop\titem 3\titem 5\tcopy"));
  // The top zone scrolls back one line.
  const std::vector<std::string> up = after(r.out, "dragtree state", 4);
  ASSERT_EQ(up.size(), 1u) << r.out;
  EXPECT_NE(up[0].find("\tfirst item 1"), std::string::npos) << up[0];
}

TEST_F(FrameProbe, DocumentTemplatesOpenFindUpdateAndClose) {
  auto r = probe("frame\ndoc listen CGraphTDoc\ndoc open CGraphTDoc t1\ndoc open CGraphTDoc t2\n"
                 "command 32913\ncommand 32913\ndocs\n"
                 "doc update CGraphTDoc t1 7\ndoc closeothers CGraphTDoc\ndocs\n"
                 "doc close CGraphTDoc\ndocs\nviews\n");
  ASSERT_EQ(r.status, 0) << r.out;
  // The global variable report is a window of its own now, refused without
  // an analysis (2747: not "no global variable"); no placeholder stands
  // beside the template's own documents.
  EXPECT_EQ(after(r.out, "command 32913"), (std::vector<std::string>{"box\tinfo\t2747\tNo analysis is loaded.", "handled"}));
  EXPECT_EQ(after(r.out, "docs"),
            (std::vector<std::string>{"document CGraphTDoc\tt1\tviews=1", "document CGraphTDoc\tt2\tviews=1"}));
  // An update reaches the document's own views only.
  EXPECT_EQ(after(r.out, "doc update CGraphTDoc t1 7"), one("update t1 hint=7"));
  // Closing all but one template keeps its documents; closing it empties it.
  EXPECT_EQ(after(r.out, "docs", 1),
            (std::vector<std::string>{"document CGraphTDoc\tt1\tviews=1", "document CGraphTDoc\tt2\tviews=1"}));
  EXPECT_TRUE(after(r.out, "docs", 2).empty()) << r.out;
  EXPECT_TRUE(after(r.out, "views").empty()) << r.out;
}

TEST_F(FrameProbe, ResizableBarsKeepTheirSizesAndDragTheirSplitters) {
  // Three numbers are not enough: 300 x 100 floating and docked.
  auto r = probe("profile BarSize ProjectBarSize \"1,2,3\"\nframe\nbars\nbartoggle 3000 1\nbars\n"
                 "bartoggle 3000 0\nbars\n"
                 "bardrag 3000 0 0\nbars\nbardrag 3000 40 0\nbars\nbardrag 3000 -30 0 esc\nbars\n"
                 "bardock 3000 right\nbars\nbardrag 3000 -50 0\nbars\nbardrag 3003 0 -20\nbars\nclose\n"
                 "profile BarSize ProjectBarSize\nprofile BarSize MessageBarSize\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const BarPlace first = bar_place(after(r.out, "bars"), "3000");
  EXPECT_EQ(first.side, "left");
  EXPECT_EQ(first.w, 300);
  // Mode 1 floats it 10 pixels right of and below where it was, 300 x 100.
  const BarPlace floating = bar_place(after(r.out, "bars", 1), "3000");
  EXPECT_EQ(floating.side, "none");
  EXPECT_EQ(floating.x, first.x + 10);
  EXPECT_EQ(floating.y, first.y + 10);
  EXPECT_EQ(floating.w, 300);
  EXPECT_EQ(floating.h, 100);
  // Docked again, it is the active bar once the layout is done (2035).
  const BarPlace back = bar_place(after(r.out, "bars", 2), "3000");
  EXPECT_EQ(back.side, "left");
  EXPECT_EQ(back.w, 300);
  EXPECT_TRUE(back.active);
  EXPECT_FALSE(first.active);
  // Released where it began: nothing changes; 40 right: 40 wider; Esc keeps the size.
  EXPECT_EQ(bar_place(after(r.out, "bars", 3), "3000").w, 300);
  EXPECT_EQ(bar_place(after(r.out, "bars", 4), "3000").w, 340);
  EXPECT_EQ(bar_place(after(r.out, "bars", 5), "3000").w, 340);
  // Docked right, a drag to the left makes it wider.
  EXPECT_EQ(bar_place(after(r.out, "bars", 6), "3000").side, "right");
  EXPECT_EQ(bar_place(after(r.out, "bars", 7), "3000").w, 390);
  // The message bar at the bottom grows dragged up.
  EXPECT_EQ(bar_place(after(r.out, "bars", 7), "3003").h, 100);
  EXPECT_EQ(bar_place(after(r.out, "bars", 8), "3003").h, 120);
  EXPECT_EQ(after(r.out, "profile BarSize ProjectBarSize"), one("value\t300,100,390,100"));
  EXPECT_EQ(after(r.out, "profile BarSize MessageBarSize"), one("value\t300,100,300,120"));
}

// Two sources analysed into C:\out (the fake anadrive writes BASE.q).
const char kRunProject[] =
    "project new C:\\p\\r.anp\nproject set sources=C:\\p\\a.c*1;C:\\p\\b.cpp*0 outdir=C:\\out\\\n"
    "project save\nframe\nopen C:\\p\\r.anp\n";

TEST_F(FrameProbe, CallGraphWithoutDatabasesAnalysesThenOpens) {
  for (const char* f : {"a.c", "b.cpp"}) std::ofstream(dir_ / "p" / f) << "int x;\n";
  fs::create_directories(dir_ / "out");
  auto r = probe(std::string(kRunProject) + "command 33026\nwait\nviews\njobs\nmessages\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> asked = after(r.out, "command 33026");
  ASSERT_FALSE(asked.empty()) << r.out;
  EXPECT_NE(asked[0].find("not been analysed yet"), std::string::npos) << asked[0];
  EXPECT_NE(asked[0].find("a.c\\x0D\\x0Ab.cpp"), std::string::npos) << asked[0];
  EXPECT_EQ(after(r.out, "views"), one("doc\tCAnaDoc\tGraph Flow\tactive"));
  for (const std::string& l : after(r.out, "jobs"))  // both databases are current now
    EXPECT_EQ(l.rfind("job\t", 0), std::string::npos) << l;
  EXPECT_TRUE(fs::exists(dir_ / "p/a.q") && fs::exists(dir_ / "p/b.q")) << r.out;
  const std::vector<std::string> m = after(r.out, "messages");
  // Two analyses, then the dependency pass over both sources.
  EXPECT_TRUE(std::count(m.begin(), m.end(), "| out anadrive") == 4) << r.out;
  EXPECT_NE(std::find(m.begin(), m.end(), "| The include dependencies have been read."), m.end()) << r.out;
  const std::string log = kztest::read_file(dir_ / "log");
  size_t analyses = 0, traces = 0;
  for (size_t p = 0; (p = log.find("\t-dir=", p)) != std::string::npos; ++p) ++analyses;
  for (size_t p = 0; (p = log.find("\t-$\t-Hf=", p)) != std::string::npos; ++p) ++traces;
  EXPECT_EQ(analyses, 2u) << log;
  EXPECT_EQ(traces, 2u) << log;
}

// a.c includes x.h, b.cpp nothing; the sources and C:\p\r.anp are made
// once, then each probe run opens the project again.
class DependencyProbe : public FrameProbe {
 protected:
  void SetUp() override {
    FrameProbe::SetUp();
    std::ofstream(dir_ / "p/a.c") << "#include \"x.h\"\nint a;\n";
    std::ofstream(dir_ / "p/b.cpp") << "int b;\n";
    std::ofstream(dir_ / "p/x.h") << "extern int a;\n";
    auto r = probe("project new C:\\p\\r.anp\nproject set sources=C:\\p\\a.c*1;C:\\p\\b.cpp*0\nproject save\n");
    ASSERT_EQ(r.status, 0) << r.out;
  }
  // The steps, then close (saving the project when save is set).
  kztest::RunResult run(const std::string& steps, bool save = false, const std::vector<std::string>& env = {}) {
    return probe("frame\nopen C:\\p\\r.anp\n" + steps + (save ? "answer 6 2214\n" : "answer 7 2214\n") + "close\n", env);
  }
  void age(const char* file, int seconds) {
    const fs::path f = dir_ / "p" / file;
    fs::last_write_time(f, fs::last_write_time(f) - std::chrono::seconds(seconds));
  }
  static bool holds(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
};

TEST_F(DependencyProbe, HeadersJoinAndLeaveWithTheirIncludesAndOnlyTheIncluderGoesStale) {
  // The view asks for the analysis, which runs the dependency pass; x.h joins.
  auto r = run("answer 6 0\ncommand 33026\nwait\nviews\njobs\nproject show\nmessages\n", true);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(after(r.out, "views"), one("doc\tCAnaDoc\tGraph Flow\tactive"));
  // The message pane names the header by its Linux path.
  EXPECT_TRUE(holds(after(r.out, "messages"), "| " + std::string("   [#1]") + (dir_ / "p/x.h").string())) << r.out;
  const std::vector<std::string> jobs = after(r.out, "jobs");
  EXPECT_EQ(jobs, (std::vector<std::string>{"include\tC:\\p\\a.c\tC:\\p\\x.h", "include\tC:\\p\\b.cpp"})) << r.out;
  EXPECT_TRUE(holds(after(r.out, "project show"), "header\tC:\\p\\x.h")) << r.out;
  const std::string dea = kztest::read_file(dir_ / "p/a.dea");
  EXPECT_EQ(dea.rfind("C:\\p\\a.c\r\n", 0), 0u) << dea;  // the source's line in front
  // The databases and traces are older than the header now: only a.c is stale.
  for (const char* f : {"a.q", "b.q", "a.dea", "b.dea"}) age(f, 100);
  age("a.c", 200);
  age("b.cpp", 200);
  r = run("answer 7 0\ncommand 33026\nwait\nviews\n");  // short lists come as boxes of id 0
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> asked = after(r.out, "command 33026");
  ASSERT_FALSE(asked.empty()) << r.out;
  EXPECT_TRUE(holds(asked, "out of date")) << r.out;
  EXPECT_TRUE(holds(asked, "a.c C:\\p\\a.q")) << r.out;
  EXPECT_FALSE(holds(asked, "b.cpp")) << r.out;
  // No goes on: each database knows its includes, so the view opens.
  EXPECT_EQ(after(r.out, "views"), one("doc\tCAnaDoc\tGraph Flow\tactive"));
  // The include goes: the dependency pass (33018, no view) lets x.h leave.
  std::ofstream(dir_ / "p/a.c") << "int a;\n";
  r = run("command 33018\nwait\nviews\nproject show\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(after(r.out, "views").empty()) << r.out;
  EXPECT_FALSE(holds(after(r.out, "project show"), "x.h")) << r.out;
  EXPECT_TRUE(holds(after(r.out, "project show"), "modified\t1")) << r.out;
}

TEST_F(DependencyProbe, ADamagedDatabaseRefusesTheLoadAndOpensNoView) {
  auto r = run("answer 6 0\ncommand 33026\nwait\nviews\n", true);
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(after(r.out, "views"), one("doc\tCAnaDoc\tGraph Flow\tactive"));
  // a.q: its first record's length runs past the data.
  std::string damaged("\x08\0\0\0#C  \xF0\xFF\xFF\x7F#mac", 16);
  damaged += std::string(32, '\0');
  std::ofstream(dir_ / "p/a.q", std::ios::binary) << damaged;
  r = run("command 33026\nwait\nviews\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> shown = after(r.out, "wait");
  EXPECT_TRUE(holds(shown, "box\terror\t2062\t")) << r.out;
  EXPECT_TRUE(after(r.out, "views").empty()) << r.out;
}

TEST_F(DependencyProbe, AFailedPassOpensNothingAndAnUnreadableTraceKeepsWhatWasRead) {
  for (const char* f : {"a.q", "b.q"}) std::ofstream(dir_ / "p" / f) << "db";
  age("a.c", 100);
  age("b.cpp", 100);
  age("x.h", 100);
  // A driver failing in b.cpp stops the pass: 2578, no view.
  auto r = run("command 33026\nwait\nviews\nmessages\n", false, {"FAKE_ANATOOL_FAIL=b.cpp"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(after(r.out, "views").empty()) << r.out;
  EXPECT_TRUE(holds(after(r.out, "messages"), "| The dependency analysis was stopped.")) << r.out;
  EXPECT_FALSE(holds(after(r.out, "messages"), "have been read")) << r.out;
  // b.dea cannot be read (a folder): the file error, 2581 and 2578; a.c's
  // record stays.
  fs::remove(dir_ / "p/a.dea");
  fs::remove(dir_ / "p/b.dea");
  fs::create_directory(dir_ / "p/b.dea");
  r = run("command 33026\nwait\nviews\njobs\nmessages\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(after(r.out, "views").empty()) << r.out;
  EXPECT_TRUE(holds(after(r.out, "wait"), "box\twarning")) << r.out;
  EXPECT_TRUE(holds(after(r.out, "wait"), "b.dea")) << r.out;
  EXPECT_EQ(after(r.out, "jobs"), one("include\tC:\\p\\a.c\tC:\\p\\x.h")) << r.out;
  const std::vector<std::string> m = after(r.out, "messages");
  const auto not_read = std::find(m.begin(), m.end(), "| An include dependency file could not be read.");
  ASSERT_NE(not_read, m.end()) << r.out;
  ASSERT_NE(not_read + 1, m.end());
  EXPECT_EQ(*(not_read + 1), "| The dependency analysis was stopped.");
}

TEST_F(FrameProbe, FailedRunDeletesTheDatabasesItDidNotRenew) {
  for (const char* f : {"a.c", "b.cpp"}) std::ofstream(dir_ / "p" / f) << "int x;\n";
  fs::create_directories(dir_ / "out");
  std::ofstream(dir_ / "p/b.q") << "old";
  auto r = probe(std::string(kRunProject) + "command 32885\nwait\nviews\nupdate 32885\n",
                 {"FAKE_ANATOOL_FAIL=a.c", "FAKE_ANATOOL_KEEP=b.cpp"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(after(r.out, "views").empty()) << r.out;
  EXPECT_FALSE(fs::exists(dir_ / "p/b.q"));
  EXPECT_EQ(after(r.out, "update 32885"), one("update 32885 enabled=1 checked=0"));
}

TEST_F(FrameProbe, CloseWhileBusyKeepsTheRunGoing) {
  for (const char* f : {"a.c", "b.cpp"}) std::ofstream(dir_ / "p" / f) << "int x;\n";
  fs::create_directories(dir_ / "out");
  auto r = probe(std::string(kRunProject) + "command 32885\nupdate 32886\nupdate 32885\nupdate 32843\nclose\nwait 0\n",
                 {"FAKE_ANATOOL_BLOCK=a.c"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(after(r.out, "update 32886"), one("update 32886 enabled=1 checked=0"));
  EXPECT_EQ(after(r.out, "update 32885"), one("update 32885 enabled=0 checked=0"));
  EXPECT_EQ(after(r.out, "update 32843"), one("update 32843 enabled=0 checked=0"));
  const std::vector<std::string> c = after(r.out, "close");
  ASSERT_GE(c.size(), 2u) << r.out;
  EXPECT_NE(c[0].find("\t2083\t"), std::string::npos);
  EXPECT_EQ(c[1], "open");
  EXPECT_EQ(after(r.out, "wait 0").at(0), "busy");  // the blocked run goes on
}

TEST_F(FrameProbe, TheStopNoticeShowsUntilTheRunHasEnded) {
  for (const char* f : {"a.c", "b.cpp"}) std::ofstream(dir_ / "p" / f) << "int x;\n";
  fs::create_directories(dir_ / "out");
  const fs::path shot = dir_ / "notice.png";
  // The driver blocks in b.cpp: the notice stays while the run goes on.
  auto r = probe(std::string(kRunProject) + "command 32885\ncommand 32886\nmodeless 715 shot " + shot.string() +
                     "\nupdate 32886\n",
                 {"FAKE_ANATOOL_BLOCK=b.cpp"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(fs::exists(shot)) << r.out;
  EXPECT_EQ(after(r.out, "update 32886").at(0), "update 32886 enabled=0 checked=0");
  // Once the stopped run has ended the notice is gone.
  r = probe(std::string(kRunProject) + "command 32885\ncommand 32886\nwait\nmodeless 715 shot " + shot.string() + "\n");
  EXPECT_EQ(after(r.out, "modeless 715 shot " + shot.string()), one("error: no open dialog 715")) << r.out;
}

TEST_F(FrameProbe, CompileRunsOnAWorkerAndEndsIdle) {
  for (const char* f : {"a.c", "b.cpp"}) std::ofstream(dir_ / "p" / f) << "int x;\n";
  auto r = probe(std::string(kRunProject) + "command 32788\nupdate 32788\nupdate 32883\nwait\nmessages\n"
                 "update 32788\nupdate 33003\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(after(r.out, "update 32788"), one("update 32788 enabled=0 checked=0"));
  EXPECT_EQ(after(r.out, "update 32883"), one("update 32883 enabled=0 checked=0"));
  const std::vector<std::string> m = after(r.out, "messages");
  EXPECT_EQ(std::count(m.begin(), m.end(), "| out ccdrive"), 2) << r.out;
  EXPECT_EQ(after(r.out, "update 32788", 1), one("update 32788 enabled=1 checked=0"));
  EXPECT_EQ(after(r.out, "update 33003"), one("update 33003 enabled=0 checked=0"));
}

TEST_F(FrameProbe, AddFilesRefusesSharedDatabasesAndReplacesStackFiles) {
  for (const char* f : {"p/a.cpp", "p/x.h", "q/a.c", "q/x.h", "q/s.stk", "p/s.stk"}) {
    fs::create_directories((dir_ / f).parent_path());
    std::ofstream(dir_ / f) << "int x;\n";
  }
  auto r = probe("project new C:\\p\\s.anp\nproject set sources=C:\\p\\a.cpp*0;C:\\p\\x.h*2;C:\\p\\s.stk*3 "
                 "stacks=C:\\p\\s.stk stackcalc=1\nproject save\nframe\nopen C:\\p\\s.anp\n"
                 "answer files 0 C:\\q\\a.c C:\\q\\x.h\ncommand 32986\n"
                 "answer files 0 C:\\q\\s.stk\ncommand 32986\nproject show\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> first = after(r.out, "command 32986");
  ASSERT_GE(first.size(), 2u) << r.out;
  EXPECT_NE(first[1].find("already in the project"), std::string::npos) << first[1];
  EXPECT_NE(first[1].find("C:\\q\\a.c"), std::string::npos) << first[1];
  EXPECT_EQ(first[1].find("x.h"), std::string::npos) << first[1];  // the header of another folder is taken
  const std::vector<std::string> second = after(r.out, "command 32986", 1);
  ASSERT_GE(second.size(), 2u) << r.out;
  EXPECT_NE(second[1].find("same names"), std::string::npos) << second[1];
  const std::vector<std::string> show = after(r.out, "project show");
  auto holds = [&](const std::string& t) {
    for (const std::string& l : show)
      if (l.find(t) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(holds("C:\\q\\x.h")) << r.out;
  EXPECT_TRUE(holds("C:\\q\\s.stk")) << r.out;
  EXPECT_FALSE(holds("C:\\p\\s.stk")) << r.out;
  EXPECT_FALSE(holds("C:\\q\\a.c")) << r.out;
}

TEST_F(FrameProbe, AnOlderFormatKeptIsSavedAsWithItsFilesCopied) {
  std::ofstream(dir_ / "p/old.anp") << "[Header]\r\nVersionInfo=V3.10\r\n[Option\\Int]\r\nSelectedTool=0\r\n";
  // Folder q is made by the new project's dialog (709), answered below.
  auto ana_files = [&](const char* folder) {  // ANA files left in a folder
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir_ / folder)) n += e.path().filename().string().rfind("ANA", 0) == 0;
    return n;
  };
  auto r = probe("frame\nopen C:\\p\\old.anp\nanswer 7 2728\nanswer name C:\\q n2\ncommand 32847\ntitle\n"
                 "project show\ntempfiles\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> saved = after(r.out, "command 32847");
  ASSERT_GE(saved.size(), 2u) << r.out;
  EXPECT_NE(saved[0].find("\t2728\t"), std::string::npos) << r.out;
  EXPECT_NE(saved[1].find("\t2715\t"), std::string::npos) << r.out;
  EXPECT_EQ(after(r.out, "title"), one("title\tC/C++ Analyzer - [n2.anp]"));
  EXPECT_NE(std::find(after(r.out, "project show").begin(), after(r.out, "project show").end(), "format\t5"),
            after(r.out, "project show").end());
  EXPECT_TRUE(fs::exists(dir_ / "q/n2.anp"));
  // The analyser's temporary file moved along; the option files were copied.
  EXPECT_EQ(after(r.out, "tempfiles"), one("temp ANA exists=1\tC:\\q"));
  EXPECT_EQ(ana_files("p"), 0);
  for (const char* f : {"AnaviewQcc604Cmp.opt", "AnaviewQcc733Cmp.opt", "AnaviewQcc352Cmp.opt", "AnaviewAnsi32Cmp.opt",
                        "AnaviewQcc817Cmp.opt"}) {
    EXPECT_TRUE(fs::exists(dir_ / "p" / f)) << f;
    EXPECT_EQ(kztest::read_file(dir_ / "q" / f), kztest::read_file(dir_ / "p" / f)) << f;
  }
}

TEST_F(FrameProbe, ClosingTheProjectDeletesOnlyTheAnalysersTemporaryFile) {
  std::ofstream(dir_ / "p/other.tmp") << "x";
  auto count_ana = [&] {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir_ / "p"))
      if (e.path().filename().string().rfind("ANA", 0) == 0) ++n;
    return n;
  };
  auto r = probe(project() + "frame\nopen C:\\p\\a.anp\ntempfiles\ncommand 32834\ntempfiles\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(after(r.out, "tempfiles"), one("temp ANA exists=1\tC:\\p"));
  EXPECT_TRUE(after(r.out, "tempfiles", 1).empty()) << r.out;
  EXPECT_EQ(count_ana(), 0);
  EXPECT_TRUE(fs::exists(dir_ / "p/other.tmp"));  // not the analyser's
}

TEST_F(FrameProbe, AKilledAnalysersTemporaryFileGoesAtTheNextOpenAndARunningOnesStays) {
  // ANAkilled: left by an analyser that was killed (held by nobody);
  // ANAliving: held by another running analyser (here this test); the
  // others are no temporary file of an analyser.
  for (const char* f : {"p/ANAkilled", "p/ANAliving", "p/ANALYSIS.txt"}) std::ofstream(dir_ / f);
  std::ofstream(dir_ / "p/ANAnotes1") << "a person's notes";
  const int held = ::open((dir_ / "p/ANAliving").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  auto r = probe(project() + "frame\nopen C:\\p\\a.anp\ntempfiles\ncommand 32834\n");
  ::close(held);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(after(r.out, "tempfiles"), one("temp ANA exists=1\tC:\\p"));
  EXPECT_FALSE(fs::exists(dir_ / "p/ANAkilled"));
  for (const char* f : {"p/ANAliving", "p/ANALYSIS.txt", "p/ANAnotes1"}) EXPECT_TRUE(fs::exists(dir_ / f)) << f;
  // The probe's own file went with the project.
  int ana = 0;
  for (const auto& e : fs::directory_iterator(dir_ / "p")) ana += e.path().filename().string().rfind("ANA", 0) == 0;
  EXPECT_EQ(ana, 3);
}

TEST_F(FrameProbe, RemovingAFileAndTheAnsiCompilerWithoutStackFiles) {
  for (const char* f : {"p/a.c", "p/b.c", "p/a.stk"}) std::ofstream(dir_ / f) << "int x;\n";
  auto r = probe("project new C:\\p\\k.anp\nproject set sources=C:\\p\\a.c*1;C:\\p\\b.c*1;C:\\p\\a.stk*3 "
                 "stacks=C:\\p\\a.stk stackcalc=1\nproject save\nframe\nopen C:\\p\\k.anp\n"
                 "update 32987\nselect 0\nupdate 32987\nselect 1\nupdate 32987\ncommand 32987\nupdate 32847\n"
                 "project set compiler=3\nselect 1\ncommand 32987\nproject show\nanswer 7 2214\n");
  ASSERT_EQ(r.status, 0) << r.out;
  // An opened project leaves its root as the caret; the root counts as a
  // selected entry (its removal asks 2254).
  EXPECT_EQ(after(r.out, "update 32987"), one("update 32987 enabled=1 checked=0"));
  EXPECT_EQ(after(r.out, "update 32987", 1), one("update 32987 enabled=1 checked=0"));  // the project itself
  EXPECT_EQ(after(r.out, "update 32987", 2), one("update 32987 enabled=1 checked=0"));
  EXPECT_EQ(after(r.out, "update 32847"), one("update 32847 enabled=1 checked=0"));
  std::string shown;
  for (const std::string& l : after(r.out, "project show")) shown += l + "\n";
  EXPECT_EQ(shown.find("a.c"), std::string::npos) << shown;
  // Kind 3: no stack analysis, the stack file left with the refresh.
  EXPECT_EQ(shown.find("a.stk"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("b.c"), std::string::npos) << shown;  // removed second
}

TEST_F(FrameProbe, AnUnreadableProjectStaysClosed) {
  fs::create_directories(dir_ / "p/bad.anp");  // a folder: cannot be read
  auto r = probe("frame\nopen C:\\p\\bad.anp\ntitle\nupdate 32834\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> o = after(r.out, "open C:\\p\\bad.anp");
  ASSERT_FALSE(o.empty()) << r.out;
  EXPECT_NE(o[0].find("\t2571\t"), std::string::npos) << r.out;
  EXPECT_EQ(after(r.out, "title"), one("title\tC/C++ Analyzer"));
  EXPECT_EQ(after(r.out, "update 32834"), one("update 32834 enabled=0 checked=0"));
  auto r2 = probe("frame\nopen C:\\p\\bad.anp\nproject show\n");
  const std::vector<std::string> show = after(r2.out, "project show");
  EXPECT_NE(std::find(show.begin(), show.end(), "open\t0"), show.end()) << r2.out;
}

TEST_F(FrameProbe, MessageLanguageGoesIntoThreeToolEnvironments) {
  std::string script = "frame\ndepbar 1246 1\n";
  for (int k = 0; k < 5; ++k) script += "toolenv " + std::to_string(k) + "\n";
  script += "depbar 1246 0\ntoolenv 0\ntoolenv 1\n";
  // A Japanese system, so that the list can be changed.
  options_ = {"--lang", "ja", "--system-lang", "ja"};
  auto r = probe(script);
  ASSERT_EQ(r.status, 0) << r.out;
  auto kvlang = [&](int k, int nth) {
    const std::vector<std::string> v = after(r.out, "toolenv " + std::to_string(k), nth);
    if (v.size() != 1) return std::string("?");
    const size_t at = v[0].find("KVLANG=");
    return at == std::string::npos ? std::string("-") : v[0].substr(at, v[0].find(';', at) - at);
  };
  for (int k : {0, 3, 4}) EXPECT_EQ(kvlang(k, 0), "KVLANG=ASCII") << k << "\n" << r.out;
  for (int k : {1, 2}) EXPECT_NE(kvlang(k, 0), "KVLANG=ASCII") << k;
  EXPECT_EQ(kvlang(0, 1), "KVLANG=SJIS");
  // The list shows what it sets (item 0 Japanese, 1 English), in both
  // languages; the probe shows bytes past ASCII as \xHH.
  using anatest::shown;
  EXPECT_EQ(after(r.out, "depbar 1246 1"), one("depbar 1246 shows " + shown("英語のメッセージ"))) << r.out;
  EXPECT_EQ(after(r.out, "depbar 1246 0"), one("depbar 1246 shows " + shown("日本語のメッセージ"))) << r.out;
  // An English system: English chosen and the list disabled; it says so.
  options_ = {"--lang", "en"};
  r = probe("frame\ndepbar 1246 0\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(after(r.out, "depbar 1246 0"), (std::vector<std::string>{"disabled", "depbar 1246 shows English messages"}))
      << r.out;
}

// The File menu's recent projects: empty at first (the placeholder,
// disabled), the opened project on top shown as the person's path, kept
// for the next start, opened again from there; Exit ends the frame.
TEST_F(FrameProbe, RecentProjectsComeBackAfterARestartAndExitCloses) {
  auto r = probe(project() + "frame\nfilemenu\nopen C:\\p\\a.anp\nfilemenu\nclose\n");
  ASSERT_EQ(r.status, 0) << r.out;
  std::vector<std::string> first = after(r.out, "filemenu");
  ASSERT_FALSE(first.empty()) << r.out;
  EXPECT_NE(std::find(first.begin(), first.end(), "item 57616 Recent File enabled=0"), first.end()) << r.out;
  EXPECT_EQ(first.back(), "item 57665 E&xit enabled=1");
  auto recent_item = [](const std::vector<std::string>& items) {
    for (const std::string& i : items)
      if (i.rfind("item 57616 ", 0) == 0) return i;
    return std::string();
  };
  const std::string opened = recent_item(after(r.out, "filemenu", 1));
  EXPECT_EQ(opened.rfind("item 57616 &1 /", 0), 0u) << r.out;
  EXPECT_NE(opened.find("/p/a.anp enabled=1"), std::string::npos) << opened;
  EXPECT_EQ(opened.find('\\'), std::string::npos) << opened;
  // The next start: the list read back, the project opened from it.
  r = probe("frame\nfilemenu\ncommand 57616\ntitle\ncommand 57665\ngeometry\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(recent_item(after(r.out, "filemenu")), opened) << r.out;
  EXPECT_EQ(after(r.out, "title"), one("title\tC/C++ Analyzer - [a.anp]")) << r.out;
  EXPECT_EQ(after(r.out, "geometry")[0], "frame visible=0") << r.out;
}

// New child windows take the client area less a third of its height,
// cascaded, not their small size hint.
TEST_F(FrameProbe, ChildWindowsOpenAtTheClientAreaCascaded) {
  auto r = probe("frame\ndoc open CGraphTDoc t1\ndoc open CGraphTDoc t2\ngeometry\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> g = after(r.out, "geometry");
  ASSERT_EQ(g.size(), 4u) << r.out;
  int cw = 0, ch = 0, x[2], y[2], w[2], h[2];
  ASSERT_EQ(std::sscanf(g[1].c_str(), "client %dx%d", &cw, &ch), 2) << g[1];
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(std::sscanf(g[2 + i].c_str(), "child %d,%d %dx%d", &x[i], &y[i], &w[i], &h[i]), 4) << g[2 + i];
  EXPECT_EQ(x[0], 0);
  EXPECT_GT(x[1], x[0]);
  EXPECT_EQ(x[1], y[1]);
  for (int i = 0; i < 2; ++i) {
    EXPECT_GE(w[i], cw - ch / 3 - x[1]) << g[2 + i];
    EXPECT_GE(h[i], ch * 2 / 3 - x[1]) << g[2 + i];
    EXPECT_LE(x[i] + w[i], cw) << g[2 + i];
  }
}

TEST_F(FrameProbe, BarStateRecordsEndWithARealBarAndComeBack) {
  // The project bar hidden: the left side's list must not end with its
  // placeholder; the message bar floated comes back floating.
  auto r = probe("frame\nbars\ncommand 32966\ncommand 32971\nclose\nbarstate\nframe\nbars\nupdate 32966\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> bs = after(r.out, "barstate");
  ASSERT_EQ(bs.size(), 8u) << r.out;
  EXPECT_EQ(bs[2].rfind("bs 2 3000 Visible=0 Floating=0 ", 0), 0u) << bs[2];
  EXPECT_EQ(bs[3].rfind("bs 3 3003 Visible=1 Floating=1 ", 0), 0u) << bs[3];
  for (size_t i = 4; i < 8; ++i) {
    const size_t last = bs[i].rfind(" Bar#");
    if (last == std::string::npos) continue;
    const int id = std::stoi(bs[i].substr(bs[i].find('=', last) + 1));
    EXPECT_TRUE(id != 0 && id < 65536) << bs[i];
    EXPECT_EQ(bs[i].find("=68536"), std::string::npos) << bs[i];  // 3000 + 65536
  }
  EXPECT_NE(bs[4].find("Bars=3 Bar#0=3024 Bar#1=0 Bar#2=3023"), std::string::npos) << bs[4];  // two rows
  EXPECT_EQ(bs[5].find("Bars=0"), bs[5].size() - 6) << bs[5];  // left: only the hidden project bar
  const std::vector<std::string> bars = after(r.out, "bars", 1);
  ASSERT_EQ(bars.size(), 4u);
  // The tool bars keep their rows.
  auto y_of = [](const std::string& l) {
    std::vector<std::string> w;
    size_t from = 0;
    for (size_t sp; (sp = l.find(' ', from)) != std::string::npos; from = sp + 1) w.push_back(l.substr(from, sp - from));
    return w[6];
  };
  const std::vector<std::string> first = after(r.out, "bars");
  EXPECT_EQ(y_of(bars[0]), y_of(first[0]));
  EXPECT_EQ(y_of(bars[1]), y_of(first[1]));
  EXPECT_NE(y_of(bars[0]), y_of(bars[1]));
  EXPECT_EQ(bars[2].rfind("bar 3000 visible=0 ", 0), 0u) << bars[2];
  EXPECT_EQ(bars[3].rfind("bar 3003 visible=1 docked=0 ", 0), 0u) << bars[3];
  EXPECT_EQ(after(r.out, "update 32966"), one("update 32966 enabled=1 checked=0"));
}


TEST_F(FrameProbe, MessageFindWrapsBothWaysAndReports) {
  // "first error here" (0), "a warning" (17), "ERROR again" (27).
  auto r = probe(
      "frame\nmsgappend \"first error here\"\nmsgappend \"a warning\"\nmsgappend \"ERROR again\"\n"
      "command 32982\nupdate 32982\n"
      "modeless 713 type 908 ERROR; click 912\nmessages\n"      // no case: error at 6
      "modeless 713 click 912\nmessages\n"                      // then ERROR at 27
      "modeless 713 click 912\nmessages\n"                      // down past the last: 6 again
      "modeless 713 click 909; click 912\nmessages\n"           // up before the first: 27
      "modeless 713 click 910; check 890 1; click 912\nmessages\n"  // with case only ERROR
      "modeless 713 type 908 nothing; click 912\nmessages\n"
      "modeless 713 type 908 \"\"\nmodeless 713 click 912\n"
      "modeless 713 click 913\nupdate 32982\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(after(r.out, "update 32982"), one("update 32982 enabled=0 checked=0"));
  auto sel = [&](int nth) {
    const std::vector<std::string> m = after(r.out, "messages", nth);
    return m.empty() ? std::string() : m.back().substr(m.back().find(" sel=") + 5);
  };
  EXPECT_EQ(sel(0), "6,5");
  EXPECT_EQ(sel(1), "27,5");
  EXPECT_EQ(sel(2), "6,5");
  EXPECT_EQ(sel(3), "27,5");
  EXPECT_EQ(sel(4), "27,5");
  EXPECT_EQ(after(r.out, "modeless 713 type 908 nothing; click 912"),
            one("box\tinfo\t2082\tThe text \"nothing\" was not found."));
  EXPECT_EQ(sel(5), "27,5");  // a failed search keeps the selection
  EXPECT_EQ(after(r.out, "modeless 713 click 912", 2), one("box\twarning\t2002\tEnter the text to find."));
  EXPECT_EQ(after(r.out, "update 32982", 1), one("update 32982 enabled=1 checked=0"));
}

TEST_F(FrameProbe, NewProjectFolderDialog) {
  auto r = probe(
      "frame\n"
      "dialog type 906 a:b; ok\ncommand 32843\n"
      "dialog ok\ncommand 32843\n"
      "dialog type 906 demo; text 907; ok\ncommand 32843\ntitle\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(after(r.out, "command 32843"),
            (std::vector<std::string>{"dialog 709 New Project",
                                      "box\twarning\t2493\tA project name cannot hold any of the characters / * ? \" "
                                      "< > | \\ :",
                                      "dialog 709 open", "handled"}));
  const std::vector<std::string> empty = after(r.out, "command 32843", 1);
  ASSERT_GE(empty.size(), 2u) << r.out;
  EXPECT_EQ(empty[1], "box\twarning\t2204\tEnter a project name.");
  const std::vector<std::string> made = after(r.out, "command 32843", 2);
  ASSERT_GE(made.size(), 2u) << r.out;
  EXPECT_EQ(made[1], "text 907 " + (dir_ / "demo").string());  // the person's path
  EXPECT_TRUE(fs::is_directory(dir_ / "demo"));
  EXPECT_FALSE(fs::exists(dir_ / "a:b"));
  EXPECT_EQ(after(r.out, "title"), one("title\tC/C++ Analyzer - [demo.anp]"));
  // The answer form of the same dialog.
  auto r2 = probe("frame\nanswer name C:\\np other\ncommand 32843\ntitle\n");
  ASSERT_EQ(r2.status, 0) << r2.out;
  EXPECT_EQ(after(r2.out, "command 32843").front(), "dialog 709 answered");
  EXPECT_EQ(after(r2.out, "title"), one("title\tC/C++ Analyzer - [other.anp]"));
  EXPECT_TRUE(fs::is_directory(dir_ / "np"));
  // The new project's option files get their texts and, but for ANSI, the
  // family's default values go into the project file.
  const kzsettings::IniFile anp((dir_ / "np/other.anp").string());
  struct Value {
    const char *section, *key, *value;
  } values[] = {{"Options\\OptCommon604", "Chip", "KZ"},
                {"Options\\OptCommon604", "CpuType", "QC44011"},
                {"Options\\CompOptCcdrive", "OutputSecNameIO", "IO"},
                {"Options\\CompOptCcdrive", "OutputSecTypeINIT", "2"},
                {"Options\\CompOptCcdrive\\OptLevP", "OptInlineAllFunc", "1"},
                {"Options\\CompOptQcc733\\OutMemCompact", "OutputSecNameCODE", "CODE"}};
  for (const Value& v : values) EXPECT_EQ(anp.read_string(v.section, v.key, "-"), v.value) << v.section << " " << v.key;
  EXPECT_EQ(kztest::read_file(dir_ / "np/AnaviewAnsi32Cmp.opt"), "-Xc ");
  // A Linux path typed, relative to the folder the dialog named.
  fs::create_directories(dir_ / "made");
  auto r3 = probe("frame\ndialog type 906 rel; type 907 made/../made/rel; ok\ncommand 32843\ntitle\n");
  ASSERT_EQ(r3.status, 0) << r3.out;
  EXPECT_TRUE(fs::is_directory(dir_ / "made/rel")) << r3.out;
  EXPECT_EQ(after(r3.out, "title"), one("title\tC/C++ Analyzer - [rel.anp]")) << r3.out;
}

TEST_F(FrameProbe, SplashShowsItsPicturesWhileTheFrameGoesOn) {
  // English interface: 300, then 322; Japanese: 321. The probe's script
  // runs on while the splash is up (its verbs are answered in between).
  for (const std::string lang : {"en", "ja"}) {
    options_ = {"--lang", lang, "--system-lang", lang};
    const std::string second = lang == "en" ? "322" : "321";
    auto r = probe("frame\nsplash\nsplash state\ntitle\nsplash wait " + second + "\nsplash wait 0\nsplash state\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(after(r.out, "splash wait " + second), one("splash " + second));
    EXPECT_EQ(after(r.out, "splash"), one("splash 300"));
    EXPECT_EQ(after(r.out, "splash state"), one("splash 300"));
    EXPECT_EQ(after(r.out, "title").size(), 1u);
    EXPECT_EQ(after(r.out, "splash state", 1), one("splash none"));
  }
}


// The project bar's trees: a project of three sources, two headers and two
// stack files, the stack analysis on. Rows: 0 the project, 1 the sources,
// 2 a.c, 3 b.cpp, 4 c.c, 5 the headers, 6 x.h, 7 y.h; in the stack tree
// 0 the root, 1 a.stk, 2 b.stk.
class PaneProbe : public FrameProbe {
 protected:
  void SetUp() override {
    FrameProbe::SetUp();
    for (const char* f : {"a.c", "b.cpp", "c.c", "x.h", "y.h", "a.stk", "b.stk"}) std::ofstream(dir_ / "p" / f) << "x\n";
  }
  static std::string opened(int stackcalc = 1) {
    return "project new C:\\p\\k.anp\nproject set sources=C:\\p\\a.c*1;C:\\p\\b.cpp*0;C:\\p\\c.c*1 "
           "stacks=C:\\p\\a.stk;C:\\p\\b.stk headers=C:\\p\\x.h;C:\\p\\y.h stackcalc=" +
           std::to_string(stackcalc) + "\nproject save\nframe\nopen C:\\p\\k.anp\n";
  }
  // The rows as "IMAGE" with "e" when expanded and "*" on the caret.
  static std::string summary(const std::vector<std::string>& rows) {
    std::string s;
    for (const std::string& r : rows) {
      std::vector<std::string> w;
      size_t from = 0;
      for (size_t sp; (sp = r.find(' ', from)) != std::string::npos; from = sp + 1) w.push_back(r.substr(from, sp - from));
      w.push_back(r.substr(from));
      if (w.size() < 4) return "bad row: " + r;
      if (!s.empty()) s += ' ';
      s += w[3];
      if (r.find(" expanded") != std::string::npos) s += 'e';
      if (r.find(" caret") != std::string::npos) s += '*';
    }
    return s;
  }
};

TEST_F(PaneProbe, ProjectTreeMarksKeysAndClicks) {
  struct Case {
    const char* what;
    const char* steps;  // lines of the probe
    const char* rows;
  };
  const Case cases[] = {
      {"group double click collapses", "rowclick project 1 double", "7e 1* 2 3 2 0e 6 6"},
      {"and expands again", "rowclick project 1 double\nrowclick project 1 double", "7e 0e* 2 3 2 0e 6 6"},
      {"Down from the last source to the first header", "rowclick project 4\nrowkey project Down",
       "7e 0e 2 3 2 0e 12* 6"},
      {"Down on the last header stays", "rowclick project 7\nrowkey project Down", "7e 0e 2 3 2 0e 6 12*"},
      {"Up from the first header to the last source", "rowclick project 6\nrowkey project Up",
       "7e 0e 2 3 8* 0e 6 6"},
      {"Up from the first source stays", "rowclick project 2\nrowkey project Up", "7e 0e 8* 3 2 0e 6 6"},
      {"Ctrl-clicks mark two files", "rowclick project 2 ctrl\nrowclick project 3 ctrl", "7e 0e 8 9* 2 0e 6 6"},
      {"a plain click then leaves one", "rowclick project 2 ctrl\nrowclick project 3 ctrl\nrowclick project 4",
       "7e 0e 2 3 8* 0e 6 6"},
      {"Shift from a source to a header marks across the groups", "rowclick project 3\nrowclick project 7 shift",
       "7e 0e 2 9 8 0e 12 12*"},
      {"Shift from a header up to a source", "rowclick project 7\nrowclick project 3 shift",
       "7e 0e 2 9* 8 0e 12 12"},
      {"a right press on empty space removes the caret", "rowclick project 2\nrowclick project -1 right",
       "7e 0e 8 3 2 0e 6 6"},
      {"Left on the root keeps it expanded", "rowclick project 0\nrowkey project Left", "7e* 0e 2 3 2 0e 6 6"},
  };
  std::string script = opened() + "rows project\n";
  for (const Case& c : cases) script += "close\nanswer 7 2214\n" + opened() + c.steps + "\nrows project\n";
  auto r = probe(script + "answer 7 2214\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(summary(after(r.out, "rows project")), "7e* 0e 2 3 2 0e 6 6");  // the root is the caret
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(summary(after(r.out, "rows project", static_cast<int>(i) + 1)), cases[i].rows) << cases[i].what;
}

TEST_F(PaneProbe, StackTreeMarksAndRoot) {
  struct Case {
    const char* what;
    const char* steps;
    const char* rows;
  };
  const Case cases[] = {
      {"Ctrl-click of two files with the caret on a third marks three",
       "rowclick stack 1\nrowclick stack 2 ctrl\nrowclick stack 3 ctrl", "0e 2 2 2*"},
      {"Shift down from the anchor", "rowclick stack 1\nrowclick stack 3 shift", "0e 2 2 2*"},
      {"Shift up from the anchor", "rowclick stack 3\nrowclick stack 1 shift", "0e 2* 2 2"},
      {"a plain click leaves one", "rowclick stack 1\nrowclick stack 3 shift\nrowclick stack 2", "0e 1 2* 1"},
      {"root double click collapses", "rowclick stack 0 double", "0*"},
      {"and expands", "rowclick stack 0 double\nrowclick stack 0 double", "0e* 1 1 1"},
  };
  // A third stack file for the three-file case.
  std::ofstream(dir_ / "p/c.stk") << "x\n";
  auto with_three = [](std::string s) {
    const std::string from = "stacks=C:\\p\\a.stk;C:\\p\\b.stk";
    s.replace(s.find(from), from.size(), from + ";C:\\p\\c.stk");
    return s;
  };
  std::string script;
  for (const Case& c : cases)
    script += with_three(opened()) + "tabclick 1\n" + c.steps + "\nrows stack\nclose\nanswer 7 2214\n";
  auto r = probe(script);
  ASSERT_EQ(r.status, 0) << r.out;
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::string rows = summary(after(r.out, "rows stack", static_cast<int>(i)));
    // A collapsed root's files are no rows of the view; only their images count.
    if (std::string(cases[i].rows) == "0*") rows = rows.substr(0, rows.find(' '));
    EXPECT_EQ(rows, cases[i].rows) << cases[i].what;
  }
}

TEST_F(PaneProbe, TabsTooltipsAndTheStackFlag) {
  // With the stack analysis off: one tab, no tooltip and no click on the
  // second; the stack files leave the project (2680) and it is modified.
  auto r = probe(opened(0) + "tabs\ntip 0\ntip 1\ntabclick 1\ntabs\nrows stack\nupdate 32847\n" +
                 "close\nanswer 7 2214\n" + opened(1) + "tabs\ntip 1\ntabclick 1\ntabs\nanswer 7 2214\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> open0 = after(r.out, "open C:\\p\\k.anp");
  ASSERT_FALSE(open0.empty()) << r.out;
  EXPECT_NE(open0[0].find("only be added while the stack analysis is on"), std::string::npos) << open0[0];  // 2680
  EXPECT_NE(open0[0].find("a.stk"), std::string::npos) << open0[0];
  EXPECT_EQ(after(r.out, "tabs"), one("tabs 1 current=0 disabled=1"));
  EXPECT_EQ(after(r.out, "tip 0"), one("tip 3002 Project"));
  EXPECT_EQ(after(r.out, "tip 1"), one("tip none"));
  EXPECT_EQ(after(r.out, "tabs", 1), one("tabs 1 current=0 disabled=1"));
  EXPECT_EQ(summary(after(r.out, "rows stack")), "0*");
  EXPECT_EQ(after(r.out, "update 32847"), one("update 32847 enabled=1 checked=0"));
  EXPECT_EQ(after(r.out, "tabs", 2), one("tabs 2 current=0 disabled=0"));
  EXPECT_EQ(after(r.out, "tip 1", 1), one("tip 3008 Stack"));
  EXPECT_EQ(after(r.out, "tabs", 3), one("tabs 2 current=1 disabled=0"));
}

TEST_F(PaneProbe, RemovingMembers) {
  // The output folder is the project's: C:\p.
  fs::create_directories(dir_ / "elsewhere");
  for (const char* f : {"p/a.q", "p/a.dea", "p/c.q", "elsewhere/a.q", "elsewhere/b.q"}) std::ofstream(dir_ / f) << "x\n";
  fs::create_symlink(dir_ / "elsewhere/b.q", dir_ / "p/b.q");  // resolves outside the folder
  // No to 2254 on the root keeps everything; Delete on a.c removes it with
  // a.stk (listed, 2677).
  auto r = probe(opened() + "rowclick project 0\nanswer 7 2254\nrowkey project Delete\nrows project\nrows stack\n" +
                 "rowclick project 2\nrowkey project Delete\nrows project\nrows stack\nproject show\n" +
                 "answer 7 2214\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> no = after(r.out, "rowkey project Delete");
  ASSERT_EQ(no.size(), 1u) << r.out;
  EXPECT_NE(no[0].find("\t2254\t"), std::string::npos);
  EXPECT_EQ(summary(after(r.out, "rows project")), "7e* 0e 2 3 2 0e 6 6");
  EXPECT_EQ(summary(after(r.out, "rows stack")), "0e* 1 1");
  EXPECT_EQ(after(r.out, "rowkey project Delete", 1),
            (std::vector<std::string>{"dialog\t726\tinfo\t2677\tcheck=shown", "line\tC:\\p\\a.stk"}));
  // The changed members refill the trees: the root is the caret again.
  EXPECT_EQ(summary(after(r.out, "rows project", 1)), "7e* 0e 3 2 0e 6 6");
  EXPECT_EQ(summary(after(r.out, "rows stack", 1)), "0e* 1");
  // Its database and dependency file in the output folder went; the same
  // names elsewhere stay.
  EXPECT_FALSE(fs::exists(dir_ / "p/a.q"));
  EXPECT_FALSE(fs::exists(dir_ / "p/a.dea"));
  EXPECT_TRUE(fs::exists(dir_ / "p/c.q"));
  EXPECT_TRUE(fs::exists(dir_ / "elsewhere/a.q"));
  std::string shown;
  for (const std::string& l : after(r.out, "project show")) shown += l + "\n";
  EXPECT_EQ(shown.find("a.c"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("a.stk"), std::string::npos) << shown;
  EXPECT_NE(shown.find("b.stk"), std::string::npos) << shown;
  // The box ticked at the first list (the probe ticks a shown one): the
  // second source's stack file goes unlisted. b.q leads out of the output
  // folder: neither the link nor its target is deleted.
  auto r2 = probe(opened() + "rowclick project 2\nrowkey project Delete\nrowclick project 2\nrowkey project Delete\n"
                             "rows stack\nanswer 7 2214\n");
  ASSERT_EQ(r2.status, 0) << r2.out;
  EXPECT_EQ(after(r2.out, "rowkey project Delete"),
            (std::vector<std::string>{"dialog\t726\tinfo\t2677\tcheck=shown", "line\tC:\\p\\a.stk"}));
  EXPECT_TRUE(after(r2.out, "rowkey project Delete", 1).empty()) << r2.out;
  EXPECT_EQ(summary(after(r2.out, "rows stack")), "0*");
  EXPECT_TRUE(fs::is_symlink(dir_ / "p/b.q"));
  EXPECT_TRUE(fs::exists(dir_ / "elsewhere/b.q"));
}

// The selection flags follow every change of the selected entry, by
// menu or by a plain click: the root's mark goes with the next selection,
// so that Properties then shows the header chosen, not the project file.
TEST_F(PaneProbe, SelectionFlags) {
  auto r = probe(opened() + "rowclick project 0 right\nflags\nrowclick project 1 right\nflags\n"
                 "rowclick project 2 right\nflags\nrowclick project 0 right\nrowclick project 6\nflags\n"
                 "dialog cancel\ncommand 32803\nanswer 7 2214\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(after(r.out, "rowclick project 0 right"), one("menu 32986 32987 32994 32803"));
  EXPECT_EQ(after(r.out, "flags"), one("flags item=1 file=0 root=1"));
  EXPECT_EQ(after(r.out, "flags", 1), one("flags item=1 file=0 root=0"));
  EXPECT_EQ(after(r.out, "flags", 2), one("flags item=1 file=1 root=0"));
  EXPECT_EQ(after(r.out, "flags", 3), one("flags item=1 file=1 root=0"));
  const auto properties = after(r.out, "command 32803");
  ASSERT_FALSE(properties.empty()) << r.out;
  EXPECT_EQ(properties.front(), "dialog 722 Properties of x.h") << r.out;
}


// The frame's windows pictured in both languages over an open project: the
// bars docked and the project bar floating, the dependency bar, dialogs
// 705, 709, 722, 726, 760 and 763 and the splash. Kept in KZ_SHOTS when it
// is set (on a display when there is one, so that floating bars show).
TEST_F(PaneProbe, TheFrameAndItsDialogsArePicturedInBothLanguages) {
  const std::string keep = kztest::env_or_empty("KZ_SHOTS");
  const bool display = !keep.empty() && !kztest::env_or_empty("DISPLAY").empty();
  const std::vector<std::string> names = {"frame-docked", "frame-floating", "705", "709", "722",
                                          "726",          "760",            "763", "splash"};
  for (const std::string lang : {"en", "ja"}) {
    const fs::path shots = dir_ / ("shots-" + lang);
    fs::create_directories(shots);
    options_ = {"--lang", lang, "--system-lang", lang, "--shots", shots.string()};
    auto r = probe(opened() + "depbar 1246 1\nshot frame-docked\nbartoggle 3000 1\nshot frame-floating\nbartoggle 3000 0\n"
                              "dialog shot 705 ; cancel\ncommand 32883\n"
                              "dialog shot 709 ; cancel\ncommand 32843\n"
                              "rowclick project 6\ndialog shot 722 ; cancel\ncommand 32803\n"
                              "msglistshot " + (shots / "726.png").string() + " 6\n"
                              "dialog shot 760 ; cancel\ncommand 32986\n"
                              "dialog shot 763 ; cancel\ncommand 33047\n"
                              "splash\nsplash shot splash\nanswer 7 2214\n",
                   display ? std::vector<std::string>{"QT_QPA_PLATFORM=xcb"} : std::vector<std::string>{});
    ASSERT_EQ(r.status, 0) << r.out;
    for (const std::string& n : names) {
      const fs::path png = shots / (n + ".png");
      ASSERT_TRUE(fs::exists(png)) << png << "\n" << r.out;
      EXPECT_GT(fs::file_size(png), 1000u) << png;
      if (!keep.empty()) fs::copy_file(png, fs::path(keep) / ("anaview-" + n + "-" + lang + ".png"), fs::copy_options::overwrite_existing);
    }
  }
}

TEST_F(PaneProbe, AddFilesDialogKindsAndTypes) {
  for (const char* f : {"c.stk", "d.stk", "e.txt"}) std::ofstream(dir_ / "p" / f) << "x\n";
  // Kind 4 (stack information file) with type 4 (all files): a .txt name
  // is refused and the dialog stays; a type change empties the name; two
  // .stk names are taken.
  auto r = probe(opened() +
                 "dialog pick 1236 4 ; pick 1136 4 ; type 1152 \"\\\"c.stk\\\" \\\"e.txt\\\"\" ; click 1239 ; "
                 "text 1152 ; pick 1136 3 ; text 1152 ; cancel\ncommand 32986\n"
                 "dialog pick 1236 4 ; pick 1136 4 ; type 1152 \"\\\"c.stk\\\" \\\"d.stk\\\"\" ; click 1239\n"
                 "command 32986\nrows stack\nanswer 7 2214\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> refused = after(r.out, "command 32986");
  ASSERT_GE(refused.size(), 4u) << r.out;
  EXPECT_EQ(refused[0].rfind("dialog 760 ", 0), 0u) << refused[0];
  EXPECT_EQ(refused[1], "box\tinfo\t2746\tStack information files must have the extension .stk.");
  EXPECT_EQ(refused[2], "text 1152 \"c.stk\" \"e.txt\"");  // still open, the name kept
  EXPECT_EQ(refused[3], "text 1152 ");                      // emptied by the type change
  EXPECT_EQ(summary(after(r.out, "rows stack")), "0e* 1 1 1 1");
}

TEST_F(PaneProbe, ADialogNoStepAnswersIsClosedAtTheLimitAndFailsItsLine) {
  // A file name of another system's form typed into the add-files dialog:
  // the toolkit's own "not found" box comes up, which no step answers. It
  // is closed at the limit, named, and fails the line; the script goes on.
  options_ = {"--modal-limit", "200"};
  auto r = probe(opened() + "dialog type 1152 C:\\w\\p\\c.stk ; click 1239\ncommand 32986\nrows stack\n"
                            "answer 7 2214\n");
  EXPECT_EQ(r.status, 1) << r.out;
  const std::vector<std::string> lines = after(r.out, "command 32986");
  ASSERT_FALSE(lines.empty()) << r.out;
  EXPECT_EQ(lines.front().rfind("dialog 760 ", 0), 0u) << r.out;
  const std::string& failed = lines.back();
  EXPECT_EQ(failed.rfind("error: dialog ", 0), 0u) << r.out;
  EXPECT_NE(failed.find("not answered: closed"), std::string::npos) << r.out;
  EXPECT_EQ(summary(after(r.out, "rows stack")), "0e* 1 1");  // nothing added
}

TEST_F(PaneProbe, FilePropertySheet) {
  // A header: icon 520, string 2653, the time month first in English and
  // year first in Japanese.
  fs::last_write_time(dir_ / "p/x.h", std::filesystem::file_time_type::clock::from_sys(
                                          std::chrono::sys_days{std::chrono::year{2024} / 3 / 5} +
                                          std::chrono::hours{6} + std::chrono::minutes{7} + std::chrono::seconds{8}));
  for (const std::string lang : {"en", "ja"}) {
    options_ = {"--lang", lang, "--system-lang", lang};
    auto r = probe(opened() + "rowclick project 6\n"
                              "dialog text 1196 ; text 1198 ; text 1200 ; text 1197 ; ok\ncommand 32803\n"
                              "answer 7 2214\n",
                   {"TZ=UTC"});
    ASSERT_EQ(r.status, 0) << r.out;
    const std::vector<std::string> page = after(r.out, "command 32803");
    ASSERT_GE(page.size(), 5u) << r.out;
    EXPECT_EQ(page[1], "text 1196 " + (dir_ / "p/x.h").string());  // the person's path
    EXPECT_EQ(page[2], "text 1198 520");
    EXPECT_EQ(page[4], lang == "en" ? "text 1197 03/05/2024 06:07:08" : "text 1197 2024/03/05 06:07:08");
    if (lang == "en") {
      EXPECT_EQ(page[0], "dialog 722 Properties of x.h");
      EXPECT_EQ(page[3], "text 1200 Header file");
    }
  }
}


TEST_F(FrameProbe, EditorWrapperReachesTheControlsMembers) {
  // Against the control itself: every operation names a member of its id,
  // of the same kind, name and parameter types.
  const std::string real = (fs::path(kztest::env_or_empty("KVTOOL")) / "bin/editctl.so").string();
  const std::string fake = (fs::path(kztest::aid_path("anaprobe")).parent_path().parent_path() /
                            "tests/modules/fake_anaedctl.so").string();
  auto r = probe("wrapper check " + real + "\nwrapper " + fake + "\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(after(r.out, "wrapper check " + real), one("checked 75"));
  // Through the recording stand-in: each call is one dispatch call, with
  // its kind and its arguments in order.
  const std::vector<std::string> calls = after(r.out, "wrapper " + fake);
  ASSERT_EQ(calls.size(), 150u) << r.out;
  std::map<std::string, std::string> record;
  for (size_t i = 0; i + 1 < calls.size(); i += 2) {
    ASSERT_EQ(calls[i].rfind("call ", 0), 0u) << calls[i];
    ASSERT_EQ(calls[i + 1].rfind("call ", 0), std::string::npos) << calls[i + 1];
    record[calls[i].substr(5, calls[i].find(' ', 5) - 5)] = calls[i + 1];
  }
  const std::pair<const char*, const char*> table[] = {
      {"SetAutoIndent", "1 put AutoIndent true"},
      {"SetTabNum", "2 put TabNum s10"},
      {"GetSelLength", "4 get SelLength"},
      {"JumpLine", "37 method JumpLine l100"},
      {"SaveFile", "60 method SaveFile \"t0\" s11"},
      {"LoadFile", "61 method LoadFile \"t0\" s11 true"},
      {"SetHlCCol", "89 method SetHlCCol s10 s11 s12"},
      {"SetVScroll", "112 method SetVScroll l100 l101"},
      {"FindAtFiles", "147 method FindAtFiles \"t0\" \"t1\" \"t2\" false true \"t5\""},
      {"KWResetEx", "194 method KWResetEx \"t0\" \"t1\" s12 false"},
      {"SetHlKeywordCol", "212 method SetHlKeywordCol s10 s11 s12 s13"},
      {"GetHlKeywordCol", "213 method GetHlKeywordCol s10"},
      {"HlKeyword", "216 method HlKeyword s10 false"},
      {"SetWideUseKeywordKindName", "217 method SetWideUseKeywordKindName s10 \"t1\""},
      {"SetCppSuport", "210 method SetCppSuport true"},
  };
  for (const auto& [name, line] : table) EXPECT_EQ(record[name], line) << name;
  EXPECT_EQ(record.size(), 75u);
}


TEST_F(FrameProbe, FindInFilesThroughTheEditorControl) {
  with_editor_control();
  fs::create_directories(dir_ / "src");
  std::ofstream(dir_ / "src/a.c") << "int alpha;\nint beta;\nalpha = 1;\n";
  std::ofstream(dir_ / "src/b.c") << "alpha\n";
  // Files of that name elsewhere are not the search's: they stay.
  fs::create_directories(dir_ / "onpath");
  std::ofstream(dir_ / "FindWord.txt") << "mine\n";
  std::ofstream(dir_ / "onpath/FindWord.txt") << "mine\n";
  std::string searches;
  for (int n = 0; n < 17; ++n) searches += " ; type 1288 t" + std::to_string(n) + " ; click 1285";
  auto r = probe("frame\nedview\n"
                 "dialog state 1285 ; type 1288 \"\" ; state 1285 ; type 1288 alpha ; state 1285 ; "
                 "type 1286 C:\\src ; click 1285 ; type 1288 alpha ; click 1285 ; items 1288 ; cancel\n"
                 "command 33047\nmessages\n"
                 "dialog type 1286 C:\\src" + searches + " ; cancel\ncommand 33047\n"
                 "profile IntEditor\\Find\\String Index#0\nprofile IntEditor\\Find\\String Index#15\n"
                 "profile IntEditor\\Find\\String Index#16\n",
                 {"PATH=" + (dir_ / "onpath").string() + ":" + kztest::env_or_empty("PATH")});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> d = after(r.out, "command 33047");
  ASSERT_GE(d.size(), 5u) << r.out;
  EXPECT_EQ(d[1], "state 1285 shown=1 enabled=0 checked=0");  // opened: off
  EXPECT_EQ(d[2], "state 1285 shown=1 enabled=0 checked=0");  // an empty text keeps it off
  EXPECT_EQ(d[3], "state 1285 shown=1 enabled=1 checked=0");
  EXPECT_EQ(d[4], "item 0 alpha selected");  // twice searched, once kept
  EXPECT_EQ(d.size(), 6u) << r.out;
  const std::vector<std::string> m = after(r.out, "messages");
  ASSERT_EQ(m.size(), 7u) << r.out;
  EXPECT_EQ(m[0], "| Find in files:");
  EXPECT_EQ(m[1], "| ");
  EXPECT_EQ(m[2], "| " + (dir_ / "src/a.c").string() + "(1) : int alpha;");
  EXPECT_EQ(m[4], "| " + (dir_ / "src/b.c").string() + "(1) : alpha");
  EXPECT_EQ(after(r.out, "profile IntEditor\\Find\\String Index#0"), one("value\tt16"));
  EXPECT_EQ(after(r.out, "profile IntEditor\\Find\\String Index#15"), one("value\tt1"));
  EXPECT_EQ(after(r.out, "profile IntEditor\\Find\\String Index#16"), one("none"));
  for (const fs::path& f : {dir_ / "FindWord.txt", dir_ / "onpath/FindWord.txt"})
    EXPECT_EQ(kztest::read_file(f), "mine\n") << f;
  // No result file of the search is left in the temporary folder.
  for (const auto& e : fs::directory_iterator("/tmp"))
    EXPECT_NE(e.path().filename().string().rfind("anafind", 0), 0u) << e.path();
  // A folder typed relative to the current one: kept in the stored form,
  // listed as the person's path.
  r = probe("frame\nedview\ndialog type 1288 beta ; type 1286 src ; click 1285 ; items 1286 ; cancel\n"
            "command 33047\nprofile IntEditor\\Find\\Directory Index#0\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> folders = after(r.out, "command 33047");
  EXPECT_NE(std::find(folders.begin(), folders.end(), "item 0 " + (dir_ / "src").string() + " selected"), folders.end())
      << r.out;
  EXPECT_EQ(after(r.out, "profile IntEditor\\Find\\Directory Index#0"), one("value\tC:\\src")) << r.out;
}

TEST_F(FrameProbe, FindInFilesInTheJapaneseInterfaceKeepsALineThatIsNotCodePage932) {
  // One result line in code page 932, one with a byte pair that is none
  // (it shows as UTF-8 with U+FFFD in place), one in UTF-8.
  with_editor_control();
  fs::create_directories(dir_ / "src");
  std::ofstream(dir_ / "src/a.c") << "alpha \x82\xa0\n";
  std::ofstream(dir_ / "src/b.c") << "alpha \x81 x\n";
  std::ofstream(dir_ / "src/c.c") << "alpha \xc3\xbc\xe3\x81\x82\n";
  options_ = {"--lang", "ja", "--system-lang", "ja"};
  auto r = probe("frame\nedview\ndialog type 1288 alpha ; type 1286 C:\\src ; click 1285 ; cancel\ncommand 33047\n"
                 "msgappend \"beta \\x81 y\"\nmessages\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> m = after(r.out, "messages");
  ASSERT_EQ(m.size(), 8u) << r.out;
  EXPECT_EQ(m[2], "| " + (dir_ / "src/a.c").string() + "(1) : alpha \\xE3\\x81\\x82");
  EXPECT_EQ(m[3], "| " + (dir_ / "src/b.c").string() + "(1) : alpha \\xEF\\xBF\\xBD x");
  EXPECT_EQ(m[4].rfind("| " + (dir_ / "src/c.c").string() + "(1) : alpha ", 0), 0u) << m[4];
  EXPECT_EQ(m[6], "| beta \\xEF\\xBF\\xBD y");
}

TEST_F(FrameProbe, FindInFilesResultsKeepTheirLastTwoThirds) {
  // About 1.6 M characters of results against a window of 0xFFFFF.
  with_editor_control();
  fs::create_directories(dir_ / "src");
  {
    std::ofstream f(dir_ / "src/big.c");
    for (int n = 0; n < 20000; ++n) f << "alpha " << n << " ................................................\n";
  }
  auto r = probe("frame\nedview\ndialog type 1288 alpha ; type 1286 C:\\src ; click 1285 ; cancel\ncommand 33047\n"
                 "messages\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> m = after(r.out, "messages");
  ASSERT_GT(m.size(), 100u) << r.out.substr(0, 2000);
  size_t chars = 0;
  for (size_t i = 0; i + 1 < m.size(); ++i) chars += m[i].size() - 2 + 1;
  EXPECT_LT(chars, 0xFFFFFu);
  EXPECT_GT(chars, 0xFFFFFu / 2);
  EXPECT_EQ(m[0], "| ");  // the cut leaves its line break
  EXPECT_NE(m[1].find("(") , std::string::npos);
  // The last hits are all there, in order.
  EXPECT_NE(m[m.size() - 3].find("alpha 19999 "), std::string::npos) << m[m.size() - 3];
  EXPECT_NE(m[m.size() - 2].find("found: 20000"), std::string::npos) << m[m.size() - 2];
  // Exactly the window of the rule taken line by line: the header, then
  // each result line, the first third cut before a line that reaches the
  // limit.
  std::vector<std::string> raw;
  for (int n = 0; n < 20000; ++n)
    raw.push_back((dir_ / "src/big.c").string() + "(" + std::to_string(n + 1) + ") : alpha " + std::to_string(n) +
                  " ................................................\r\n");
  raw.push_back(m[m.size() - 2].substr(2) + "\r\n");
  std::string window = "Find in files:\n\n";
  for (const std::string& line : raw) {
    if (window.size() + line.size() >= 0xFFFFF) {
      const size_t third = window.size() / 3, lf = window.find('\n', third);
      const size_t cut = lf != std::string::npos && lf + 1 < window.size() ? lf + 1 : third;
      window = "\n" + window.substr(cut);
    }
    window += line.substr(0, line.size() - 2) + "\n";
  }
  std::string shown;
  for (size_t i = 0; i + 1 < m.size(); ++i) shown += m[i].substr(2) + "\n";
  EXPECT_EQ(shown.size(), window.size());
  EXPECT_TRUE(shown == window);
}


TEST_F(PaneProbe, AnalysisOptionDialog) {
  // ANSI clears and disables the stack calculation and fixes the level at
  // entry 2; KZ brings the stack state back; a new CPU name goes on top,
  // the default CPU stays.
  auto r = probe(opened() +
                 "dialog state 835 ; items 1199 ; pick 1199 2 ; state 835 ; text 822 ; state 822 ; pick 1199 0 ; "
                 "state 835 ; state 822 ; type 918 QC49999 ; ok\ncommand 32883\n"
                 "dialog items 918 ; cancel\ncommand 32883\nupdate 32847\nanswer 7 2214\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> d = after(r.out, "command 32883");
  ASSERT_GE(d.size(), 10u) << r.out;
  EXPECT_EQ(d[1], "state 835 shown=1 enabled=1 checked=1");
  EXPECT_EQ(d[2], "item 0 KZ (Ccdrive) selected");
  EXPECT_EQ(d[3], "item 1 KZ-V (Ccdrive817)");
  EXPECT_EQ(d[4], "item 2 ANSI (Ccdrive)");
  EXPECT_EQ(d[5], "state 835 shown=1 enabled=0 checked=0");
  EXPECT_EQ(d[6], "text 822 Strict ANSI");
  EXPECT_EQ(d[7], "state 822 shown=1 enabled=0 checked=0");
  EXPECT_EQ(d[8], "state 835 shown=1 enabled=1 checked=1");
  EXPECT_EQ(d[9], "state 822 shown=1 enabled=1 checked=0");
  const std::vector<std::string> cpus = after(r.out, "command 32883", 1);
  ASSERT_GE(cpus.size(), 3u) << r.out;
  EXPECT_EQ(cpus[1], "item 0 QC49999 selected");
  EXPECT_NE(std::find(cpus.begin(), cpus.end(), "item 1 QC44027"), cpus.end()) << r.out;
  EXPECT_EQ(after(r.out, "update 32847"), one("update 32847 enabled=1 checked=0"));
}


TEST_F(FrameProbe, FindTextDialogDirection) {
  // Never set: forwards (828) shown; backwards kept; the fields after OK.
  auto r = probe("frame\ndialog state 827 ; state 828 ; cancel\nfinddlg\n"
                 "dialog state 827 ; type 826 abc ; check 830 1 ; ok\nfinddlg 0\n"
                 "dialog click 828 ; ok\nfinddlg 0\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(after(r.out, "finddlg"), (std::vector<std::string>{"dialog 706 Find",
                                                               "state 827 shown=1 enabled=1 checked=0",
                                                               "state 828 shown=1 enabled=1 checked=1",
                                                               "finddlg cancel dir=-1 case=0 text="}));
  const std::vector<std::string> back = after(r.out, "finddlg 0");
  ASSERT_EQ(back.size(), 3u) << r.out;
  EXPECT_EQ(back[1], "state 827 shown=1 enabled=1 checked=1");
  EXPECT_EQ(back[2], "finddlg ok dir=0 case=1 text=abc");
  EXPECT_EQ(after(r.out, "finddlg 0", 1).back(), "finddlg ok dir=1 case=0 text=");
}


TEST_F(FrameProbe, OpenAFileInTheEditor) {
  // 32949: the chosen file at line 1; nothing when the dialog is cancelled.
  std::ofstream(dir_ / "p/a.c") << "int x;\n";
  auto r = probe("frame\ncommand 32949\nanswer file " + (dir_ / "p/a.c").string() + "\ncommand 32949\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> none = after(r.out, "command 32949");
  ASSERT_EQ(none.size(), 2u) << r.out;
  EXPECT_EQ(none[0].rfind("filedialog\t", 0), 0u);
  EXPECT_EQ(none[1], "handled");
  const std::vector<std::string> opened = after(r.out, "command 32949", 1);
  ASSERT_EQ(opened.size(), 3u) << r.out;
  EXPECT_EQ(opened[1], "open C:\\p\\a.c 1 mark=0");
}


TEST_F(PaneProbe, StackFilesOfTheSourcesJoinOrAreReportedOnce) {
  // c.c's stack file is missing: reported once (2676). Made later, it
  // joins at the next refresh. a.stk removed in the stack tree stays out.
  auto r = probe(opened() + "refresh\ntabclick 1\nrowclick stack 1\nrowkey stack Delete\nrows stack\nrefresh\n" +
                 "rows stack\nanswer 7 2214\ntitle\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> open = after(r.out, "open C:\\p\\k.anp");
  ASSERT_GE(open.size(), 2u) << r.out;
  EXPECT_EQ(open[1], "dialog\t726\twarning\t2676\tcheck=shown");  // with its do-not-show box
  EXPECT_TRUE(after(r.out, "refresh").empty()) << r.out;  // once only
  EXPECT_EQ(summary(after(r.out, "rows stack")), "0e* 1");
  EXPECT_EQ(summary(after(r.out, "rows stack", 1)), "0e* 1");  // a.stk does not come back
  std::ofstream(dir_ / "p/c.stk") << "x\n";
  auto r2 = probe(opened() + "rows stack\nanswer 7 2214\ntitle\n");
  ASSERT_EQ(r2.status, 0) << r2.out;
  EXPECT_EQ(summary(after(r2.out, "rows stack")), "0e* 1 1 1");
}


TEST_F(PaneProbe, MembersWhoseFilesWentLeave) {
  // x.h and b.cpp removed behind the project's back (b.cpp made a folder):
  // listed after 2228 at the next refresh and gone from the trees.
  auto r = probe(opened() + "rows project\n");
  ASSERT_EQ(r.status, 0) << r.out;
  fs::remove(dir_ / "p/x.h");
  fs::remove(dir_ / "p/b.cpp");
  fs::create_directories(dir_ / "p/b.cpp");
  auto r2 = probe("frame\nopen C:\\p\\k.anp\nrows project\nanswer 7 2214\ntitle\n");
  ASSERT_EQ(r2.status, 0) << r2.out;
  const std::vector<std::string> open = after(r2.out, "open C:\\p\\k.anp");
  const auto listed = std::find_if(open.begin(), open.end(), [](const std::string& l) {
    return l.find("no longer exist") != std::string::npos;
  });
  ASSERT_NE(listed, open.end()) << r2.out;
  EXPECT_NE(listed->find("C:\\p\\x.h"), std::string::npos) << *listed;
  EXPECT_NE(listed->find("C:\\p\\b.cpp"), std::string::npos) << *listed;
  EXPECT_EQ(summary(after(r2.out, "rows project")), "7e* 0e 2 2 0e 6");
}

}  // namespace
