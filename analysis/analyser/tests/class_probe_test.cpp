// The class windows through anaprobe (offscreen): the hierarchy opened
// over a loaded analysis; the class list's sorts, highlight, menu, source
// request and print; the inheritance, usage, friend and summary windows
// with their boxes and kept column widths; the namespace views.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kzanatest/class_lattice.h"
#include "kzanatest/log_builder.h"
#include "kztest/tool_run.h"
#include "probe_output.h"

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;
using anatest::after;

class ClassProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string t = (fs::temp_directory_path() / "anaclsXXXXXX").string();
    ASSERT_NE(::mkdtemp(t.data()), nullptr);
    dir_ = t;
    const fs::path kv = kztest::env_or_empty("KVTOOL");
    fs::create_directories(dir_ / "root/bin");
    fs::create_directories(dir_ / "root/lib/strings");
    fs::create_directories(dir_ / "out");
    fs::create_directories(dir_ / "c/src");
    fs::copy_file(kv / "bin/anaview", dir_ / "root/bin/anaview");
    for (const char* f : {"anaview.en.txt", "anaview.ja.txt"})
      fs::copy_file(kv / "lib/strings" / f, dir_ / "root/lib/strings" / f);
    std::ofstream(dir_ / "out/lattice.q", std::ios::binary) << kzanatest::ClassLattice().build();
    std::ofstream(dir_ / "out/x.q", std::ios::binary) << kzanatest::NamespaceX().build();
    std::ofstream(dir_ / "out/y.q", std::ios::binary) << kzanatest::NamespaceY().build();
    // The usage file, found through the drive map.
    std::ofstream(dir_ / "c/src/lattice.cpp", std::ios::binary) << "class C {};\n";
  }
  void TearDown() override { fs::remove_all(dir_); }
  kztest::RunResult probe(const std::string& script, const std::string& load = "C:\\src\\lattice.cpp",
                          const std::vector<std::string>& args = {}) {
    std::ofstream(dir_ / "script.txt", std::ios::binary) << "model load out " << load << "\nframe\n" << script;
    kztest::RunOptions o;
    o.cwd = dir_;
    o.env = {"KZSUITE_REGISTRY=" + (dir_ / "registry").string(), "QT_QPA_PLATFORM=offscreen",
             "KZSUITE_DRIVES=C=" + (dir_ / "c").string()};
    std::vector<std::string> argv{kztest::aid_path("anaprobe"), "--root", (dir_ / "root").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back("script.txt");
    return kztest::run(argv, o);
  }
  std::string read(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // "X Y" inside each class's box, from the hierarchy's node lines.
  std::map<std::string, std::string> Centres() {
    auto r = probe("view hier\nhier\n");
    std::map<std::string, std::string> at;
    for (const std::string& l : after(r.out, "hier")) {
      std::istringstream in(l);
      std::string node, id, name, level;
      int x, y, w, h;
      if (!(in >> node >> id >> name >> level >> x >> y >> w >> h) || node != "node") continue;
      at[name] = std::to_string(x + w / 2) + " " + std::to_string(y + h / 2);
    }
    return at;
  }
  fs::path dir_;
};

TEST_F(ClassProbe, TheHierarchyOverTheLoadedAnalysis) {
  auto r = probe("view hier\nviews\nhier\nupdate 32941\nupdate 32940\nupdate 32951\nhierclick 1 1 right\nhierrec rec.txt\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(after(r.out, "views"), (Lines{"doc\tCClassGraphDoc\tClass Hierarchy\tactive"}));
  const Lines h = after(r.out, "hier");
  ASSERT_EQ(h.size(), 12u) << r.out;
  EXPECT_EQ(h[0].rfind("hierview zoom=100 font=-11 ", 0), 0u) << h[0];
  EXPECT_EQ(h[1], "hierdoc focus=0 current=0 highlight=0 hidden=0 count=11 shown=10 levels=4");
  // Hd is left out; V (its only base hidden) stands at level 0.
  EXPECT_EQ(h[2].rfind("node 1000 A level=0 ", 0), 0u);
  EXPECT_EQ(h[9].rfind("node 1008 V level=0 ", 0), 0u) << h[9];
  EXPECT_EQ(after(r.out, "update 32941"), (Lines{"update 32941 enabled=1 checked=1"}));
  EXPECT_EQ(after(r.out, "update 32940"), (Lines{"update 32940 enabled=1 checked=0"}));
  EXPECT_EQ(after(r.out, "update 32951"), (Lines{"update 32951 enabled=0 checked=0"}));
  EXPECT_EQ(after(r.out, "hierclick 1 1 right"), (Lines{"menu 32951 32952 32950 32937 32938 32939 32940 32941 32942 32943 33031"}));
  EXPECT_NE(read("rec.txt").find("TextOut"), std::string::npos);
}

TEST_F(ClassProbe, FocusStepsFromTheMenuAndTheMaximumExtent) {
  const auto at = Centres();
  auto r = probe("view hier\nhierclick " + at.at("C") + " right\ncommand 32956\nhier\ncommand 32951\nhier\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(after(r.out, "hierclick " + at.at("C") + " right"),
            (Lines{"menu 32958 32959 32960 32961 33046 32953 32954 32955 32956 32951 32952"}));
  const Lines f = after(r.out, "hier");
  ASSERT_FALSE(f.empty());
  EXPECT_EQ(f[1], "hierdoc focus=1 current=1002 highlight=0 hidden=0 count=11 shown=7 levels=3");
  EXPECT_NE(f[4].find(" C level=1 "), std::string::npos) << f[4];
  EXPECT_NE(f[4].find(" focus"), std::string::npos) << f[4];
  EXPECT_EQ(after(r.out, "hier", 1)[1], "hierdoc focus=0 current=0 highlight=0 hidden=0 count=11 shown=10 levels=4");
  // --max-extent 200: the picture is cut and the box says so.
  r = probe("view hier\nhier\n", "C:\\src\\lattice.cpp", {"--max-extent", "200"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const Lines cut = after(r.out, "view hier");
  ASSERT_EQ(cut.size(), 1u) << r.out;
  EXPECT_EQ(cut[0], "box\tinfo\t2674\tThe Class Hierarchy is too large to be drawn whole; it is cut at its largest size.");
  EXPECT_NE(after(r.out, "hier")[0].find(" size=200,200 "), std::string::npos) << after(r.out, "hier")[0];
}

TEST_F(ClassProbe, ClassListSortsHighlightsRequestsAndPrints) {
  auto r = probe("view hier\nview classlist\nrows list\ncolclick 0\nrows list\ncolclick 0\nrows list\n"
                 "rowclick list 4\nhier\nrowclick list 4 right\nrowclick list 4 double\nprint list.txt\n"
                 "colclick 1\nrows list\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  auto names = [](const Lines& rows) {
    std::string s;
    for (const std::string& l : rows) s += l.substr(l.find('\t') + 1, l.find('\t', l.find('\t') + 1) - l.find('\t') - 1) + " ";
    return s;
  };
  EXPECT_EQ(names(after(r.out, "rows list")), "A B C D E F G Hd J TwelveChars_ V ");
  // The first click on the name column sorts descending, the second ascending.
  EXPECT_EQ(names(after(r.out, "rows list", 1)), "V TwelveChars_ J Hd G F E D C B A ");
  EXPECT_EQ(names(after(r.out, "rows list", 2)), "A B C D E F G Hd J TwelveChars_ V ");
  // The stored file (C:\src\lattice.cpp) shows as the Linux path of the drive map.
  EXPECT_EQ(after(r.out, "rows list")[0], "row 0 -\tA\t" + (dir_ / "c/src/lattice.cpp").string());
  // Choosing E highlights it in the graph.
  EXPECT_EQ(after(r.out, "hier")[1], "hierdoc focus=0 current=0 highlight=1004 hidden=0 count=11 shown=10 levels=4");
  EXPECT_EQ(after(r.out, "rowclick list 4 right"), (Lines{"menu 33046"}));
  // E's file is no source of this project: no logic database shows it.
  EXPECT_EQ(after(r.out, "rowclick list 4 double"),
            (Lines{"classsource 1004", "box\twarning\t2079\tThe source file C:\\src\\lattice.cpp cannot be opened."}));
  EXPECT_EQ(after(r.out, "print list.txt"), (Lines{"printed 1"}));
  const std::string printed = read("list.txt");
  EXPECT_NE(printed.find("\"[Class List]\""), std::string::npos) << printed;
  EXPECT_NE(printed.find("\"Page1\""), std::string::npos) << printed;
  EXPECT_NE(printed.find("\"TwelveChars_ "), std::string::npos) << printed;
}

TEST_F(ClassProbe, InheritanceUsageFriendAndSummaryWindows) {
  const auto at = Centres();
  const std::string pick_c = "view hier\nhierclick " + at.at("C") + " right\n";
  auto r = probe(pick_c + "command 32959\nviews\nctl 878\nrows list 881\ncolumns 881\ncolwidth 881 0 55\ncloseview\n" +
                 pick_c + "command 32959\ncolumns 881\ncloseview\n" +
                 "view hier\nhierclick " + at.at("D") + " right\ncommand 32959\nctl 878\ncloseview\n" +
                 "view hier\nhierclick " + at.at("A") + " right\ncommand 32959\nviews\n" +
                 pick_c + "command 32960\nrows list\ncloseview\n" +
                 pick_c + "command 32961\nrows list\nctl 923\nctl 928\nrowclick list 0 right\n" + pick_c + "command 32961\nviews\ncloseview\n" +
                 pick_c + "command 32958\nrows list 877\nrows list 876\nctl 873\nctl 875\ncloseview\n" +
                 "view hier\nhierclick " + at.at("D") + " right\ncommand 32958\n" +
                 "view hier\nhierclick " + at.at("E") + " right\ncommand 32958\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // C: two bases.
  EXPECT_EQ(after(r.out, "ctl 878"), (Lines{"ctl 878 shown=1 enabled=1 The class has several base classes."}));
  EXPECT_EQ(after(r.out, "rows list 881"), (Lines{"row 0 -\tA\t0\tC:\\src\\lattice.cpp\tPublic\tNon Virtual",
                                                  "row 1 -\tB\t0\tC:\\src\\lattice.cpp\tPrivate\tVirtual"}));
  // No saved width: the header's width + 30; a narrowed column comes back.
  for (const std::string& l : after(r.out, "columns 881")) {
    std::istringstream in(l);
    std::string word, header;
    int n, width, text;
    in >> word >> n >> width;
    std::getline(in, header);
    text = std::stoi(header.substr(header.rfind('\t') + 1));
    EXPECT_EQ(width, text + 30) << l;
  }
  EXPECT_EQ(after(r.out, "columns 881", 1)[0].rfind("column 0 55\t", 0), 0u) << after(r.out, "columns 881", 1)[0];
  // D: one base. A: none, no window.
  EXPECT_EQ(after(r.out, "ctl 878", 1), (Lines{"ctl 878 shown=1 enabled=1 The class has one base class."}));
  EXPECT_EQ(after(r.out, "command 32959", 3), (Lines{"box\tinfo\t2268\tThe class A has no base class.", "handled"}));
  EXPECT_EQ(after(r.out, "views", 1), (Lines{"doc\tCClassGraphDoc\tClass Hierarchy\tactive"}));
  // Usage of C: lines in order, outside any function.
  EXPECT_EQ(after(r.out, "rows list"), (Lines{"row 0 -\tC:\\src\\lattice.cpp\t(outside any function)\t120",
                                              "row 1 -\tC:\\src\\lattice.cpp\t(outside any function)\t121"}));
  // Friends; the second request activates the first window.
  EXPECT_EQ(after(r.out, "rows list", 1), (Lines{"row 0 -\tFriendOfC\tClass\tclass FriendOfC",
                                                 "row 1 -\thelper\tFunction\tvoid helper()"}));
  EXPECT_EQ(after(r.out, "ctl 923"), (Lines{"ctl 923 shown=1 enabled=1 C:\\src\\lattice.cpp"}));
  EXPECT_EQ(after(r.out, "ctl 928"), (Lines{"ctl 928 shown=1 enabled=1 &Open source"}));
  EXPECT_EQ(after(r.out, "rowclick list 0 right"), (Lines{"menu 33045"}));
  EXPECT_EQ(after(r.out, "views", 2), (Lines{"doc\tCClassGraphDoc\tClass Hierarchy", "doc\tCClassFriendDoc\tFriends of C\tactive"}));
  // Summary of C: overloads, attributes, no special kind.
  EXPECT_EQ(after(r.out, "rows list 877"), (Lines{"row 0 -\tset\tPublic\tOverLoaded\t(none)",
                                                  "row 1 -\tset\tPublic\tOverLoaded\t(none)",
                                                  "row 2 -\tget\tPublic\tVirtual, Const\t(none)",
                                                  "row 3 -\tC\tPublic\tNormal\tConstructor"}));
  EXPECT_EQ(after(r.out, "rows list 876"), (Lines{"row 0 -\tcount\tPublic\tint"}));
  EXPECT_EQ(after(r.out, "ctl 873"), (Lines{"ctl 873 shown=1 enabled=1 C"}));
  EXPECT_EQ(after(r.out, "ctl 875"), (Lines{"ctl 875 shown=1 enabled=1 Non Abstract"}));
  // D has no member function; E nothing at all.
  EXPECT_EQ(after(r.out, "command 32958", 1), (Lines{"box\tinfo\t2295\tThe class has no member functions.", "handled"}));
  EXPECT_EQ(after(r.out, "command 32958", 2),
            (Lines{"box\twarning\t2202\tThe class has no data members and no member functions.", "handled"}));
}

TEST_F(ClassProbe, AUsageFileThatStartsWith7F0AGivesNoRows) {
  std::ofstream(dir_ / "c/src/lattice.cpp", std::ios::binary) << "\x7f\nrest";
  const auto at = Centres();
  auto r = probe("view hier\nhierclick " + at.at("C") + " right\ncommand 32960\nviews\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(after(r.out, "command 32960"), (Lines{"box\tinfo\t2270\tThe class C is not used anywhere.", "handled"}));
  EXPECT_EQ(after(r.out, "views"), (Lines{"doc\tCClassGraphDoc\tClass Hierarchy\tactive"}));
}

TEST_F(ClassProbe, ClosingTheHierarchyClosesItsClassWindows) {
  const auto at = Centres();
  auto r = probe("view hier\nview classlist\nview hier\nhierclick " + at.at("C") +
                 " right\ncommand 32961\nview hier\ncloseview\nviews\nview hier\nhier\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(after(r.out, "views").empty()) << r.out;
  // A new document: nothing of the old one's state.
  EXPECT_EQ(after(r.out, "hier")[1], "hierdoc focus=0 current=0 highlight=0 hidden=0 count=11 shown=10 levels=4");
}

// Double clicks in the inheritance and usage lists and the friend list's
// open button reach the editor with the file and line.
TEST_F(ClassProbe, DoubleClicksOpenTheEditor) {
  const auto at = Centres();
  const std::string pick_c = "view hier\nhierclick " + at.at("C") + " right\n";
  auto r = probe(pick_c + "command 32959\nrowclick list 881 1 double\ncloseview\n" + pick_c +
                 "command 32960\nrowclick list 1 double\ncloseview\n" + pick_c + "command 32961\nctl 928 click\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(after(r.out, "rowclick list 881 1 double"), (Lines{"open C:\\src\\lattice.cpp 1 mark=0"})) << r.out;
  EXPECT_EQ(after(r.out, "rowclick list 1 double"), (Lines{"open C:\\src\\lattice.cpp 121 mark=0"})) << r.out;
  EXPECT_EQ(after(r.out, "ctl 928 click"), (Lines{"open C:\\src\\lattice.cpp 1 mark=0"})) << r.out;
}

// Print preview (57609) shows the pages that printing makes.
TEST_F(ClassProbe, PrintPreviewShowsThePrintedPages) {
  auto r = probe("view hier\ncommand 57609\npreview hier.txt\nview classlist\ncommand 57609\npreview list.txt\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(after(r.out, "preview hier.txt"), (Lines{"preview pages=1"})) << r.out;
  EXPECT_NE(read("hier.txt").find("\"Class Hierarchy\""), std::string::npos) << read("hier.txt");
  EXPECT_EQ(after(r.out, "preview list.txt"), (Lines{"preview pages=1"})) << r.out;
  EXPECT_NE(read("list.txt").find("\"[Class List]\""), std::string::npos) << read("list.txt");
}

// While the hierarchy's or a list's preview is open the main frame's
// printing flag is set: closing the main window closes the preview only.
TEST_F(ClassProbe, ClosingTheMainWindowClosesThePreviewFirst) {
  auto r = probe("view hier\npreviewclose\ncommand 57609\nview classlist\npreviewclose\ncommand 57609\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (int n : {0, 1})
    EXPECT_EQ(after(r.out, "command 57609", n), (Lines{"close frame=1 preview=0 printing=1", "handled"})) << n << r.out;
  // The namespace contents likewise.
  r = probe("view namespaces\nrowclick list 0 double\nviews\npreviewclose\ncommand 57609\n", "C:\\a\\x.cpp C:\\b\\y.cpp");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_EQ(after(r.out, "views").back(), "doc\tCNameSpaceContentsDoc\tContents of N(x.cpp)\tactive") << r.out;
  EXPECT_EQ(after(r.out, "command 57609"), (Lines{"close frame=1 preview=0 printing=1", "handled"})) << r.out;
}

// The friend-view flag lasts while a friend list exists; the hierarchy as
// the last analysis window closes every other window and frees the
// analysis, beside a call graph it leaves both.
TEST_F(ClassProbe, ClosingTheLastAnalysisWindowFreesTheAnalysis) {
  const auto at = Centres();
  auto r = probe("view hier\nhierclick " + at.at("C") + " right\ncommand 32961\nviewflags\ncloseview\nviewflags\n"
                 "view report static\nview namespaces\nview hier\ncloseview\nviews\nviewflags\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(after(r.out, "viewflags").at(0), "viewflags graph=0 tree=0 hier=1 friend=1 databases=1 globals=0");
  EXPECT_EQ(after(r.out, "viewflags", 1).at(0), "viewflags graph=0 tree=0 hier=1 friend=0 databases=1 globals=0");
  EXPECT_TRUE(after(r.out, "views").empty()) << r.out;
  EXPECT_EQ(after(r.out, "viewflags", 2).at(0), "viewflags graph=0 tree=0 hier=0 friend=0 databases=0 globals=0");
  r = probe("view graph\nview hier\nview report static\nview hier\ncloseview\nviews\nviewflags\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(after(r.out, "views").size(), 2u) << r.out;
  EXPECT_EQ(after(r.out, "viewflags").at(0), "viewflags graph=1 tree=0 hier=0 friend=0 databases=1 globals=0");
}

TEST_F(ClassProbe, NamespaceListAndContents) {
  auto r = probe("namespaces\nview namespaces\nrows list\nrowclick list 0 double\nviews\nrows list\nprint ns.txt\n"
                 "view namespaces\nrowclick list 3 double\nrows list\nview namespaces\nrowclick list 0 double\nviews\n",
                 "C:\\a\\x.cpp C:\\b\\y.cpp");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const Lines ids = after(r.out, "namespaces");
  ASSERT_EQ(ids.size(), 4u) << r.out;
  EXPECT_EQ(ids[0].rfind("namespace\t1000\tN(x.cpp)", 0), 0u) << ids[0];
  EXPECT_EQ(ids[1].rfind("namespace\t1001\tS", 0), 0u) << ids[1];
  EXPECT_EQ(after(r.out, "rows list"), (Lines{"row 0 -\tN(x.cpp)", "row 1 -\tS", "row 2 -\tN(y.cpp)", "row 3 -\tM = N"}));
  EXPECT_EQ(after(r.out, "rows list", 1), (Lines{"row 0 -\tv\tint\tC:\\a\\x.cpp\t2"}));
  EXPECT_EQ(after(r.out, "print ns.txt"), (Lines{"printed 1"}));
  const std::string printed = read("ns.txt");
  EXPECT_NE(printed.find("\"[Contents of N(x.cpp)]\""), std::string::npos) << printed;
  EXPECT_NE(printed.find("\"page1\""), std::string::npos) << printed;
  // M stands for N of y.cpp: it shows N's members, w added after it.
  const Lines m = after(r.out, "rows list", 2);
  ASSERT_EQ(m.size(), 2u) << r.out;
  EXPECT_EQ(m[1], "row 1 -\tw\tlong\tC:\\b\\y.cpp\t3");
  // Choosing N(x.cpp) again activates its window.
  const Lines v = after(r.out, "views", 1);
  ASSERT_EQ(v.size(), 3u) << r.out;
  EXPECT_EQ(v[1], "doc\tCNameSpaceContentsDoc\tContents of N(x.cpp)\tactive");
}

}  // namespace

namespace {

// The frame's own commands over a project: 33028 loads the analysis and
// opens the hierarchy (2191 while no C++ class is in it), 32957 the class
// list, 33000 the namespaces.
class ClassFrameProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string t = (fs::temp_directory_path() / "anaclfXXXXXX").string();
    ASSERT_NE(::mkdtemp(t.data()), nullptr);
    dir_ = t;
    const fs::path kv = kztest::env_or_empty("KVTOOL");
    fs::create_directories(dir_ / "root/bin");
    fs::create_directories(dir_ / "root/lib/strings");
    fs::create_directories(dir_ / "p");
    fs::copy_file(kv / "bin/anaview", dir_ / "root/bin/anaview");
    for (const char* tool : {"anadrive", "ccdrive"})
      fs::create_symlink(kztest::aid_path("fake_anatool"), dir_ / "root/bin" / tool);
    for (const char* f : {"anaview.en.txt", "anaview.ja.txt"})
      fs::copy_file(kv / "lib/strings" / f, dir_ / "root/lib/strings" / f);
    std::ofstream(dir_ / "p/lattice.cpp") << "int x;\n";
  }
  void TearDown() override { fs::remove_all(dir_); }
  kztest::RunResult probe(const std::string& script) {
    std::ofstream(dir_ / "script.txt", std::ios::binary) << script;
    kztest::RunOptions o;
    o.cwd = dir_;
    o.env = {"KZSUITE_REGISTRY=" + (dir_ / "registry").string(), "KZSUITE_DRIVES=C=" + dir_.string(),
             "QT_QPA_PLATFORM=offscreen", "FAKE_ANATOOL_LOG=" + (dir_ / "log").string()};
    return kztest::run({kztest::aid_path("anaprobe"), "--root", (dir_ / "root").string(), "script.txt"}, o);
  }
  void MakeCurrent();
  void age(const char* file, int seconds) {
    const fs::path f = dir_ / "p" / file;
    fs::last_write_time(f, fs::last_write_time(f) - std::chrono::seconds(seconds));
  }
  fs::path dir_;
};

TEST_F(ClassFrameProbe, TheViewMenuOpensTheClassWindowsOverTheLoadedAnalysis) {
  auto r = probe("project new C:\\p\\r.anp\nproject set sources=C:\\p\\lattice.cpp*0\nproject save\n"
                 "frame\nopen C:\\p\\r.anp\nanswer 6 0\ncommand 33028\nwait\nviews\nanswer 6 2214\nclose\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // The analysis of the fake tool holds no class.
  EXPECT_NE(r.out.find("box\tinfo\t2191\tThe analysis holds no C++ class."), std::string::npos) << r.out;
  EXPECT_TRUE(after(r.out, "views").empty()) << r.out;
  // The lattice in its place, newer than the source and older than its
  // dependency trace: current.
  ASSERT_TRUE(fs::exists(dir_ / "p/lattice.q")) << r.out;
  std::ofstream(dir_ / "p/lattice.q", std::ios::binary) << kzanatest::ClassLattice("C:\\p\\lattice.cpp").build();
  age("lattice.cpp", 300);
  age("lattice.q", 100);
  r = probe("frame\nopen C:\\p\\r.anp\ncommand 33028\nwait\nviews\ncommand 32957\nviews\ncommand 33000\n"
            "answer 7 2214\nclose\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(after(r.out, "views"), (Lines{"doc\tCClassGraphDoc\tClass Hierarchy\tactive"})) << r.out;
  EXPECT_EQ(after(r.out, "views", 1), (Lines{"doc\tCClassGraphDoc\tClass Hierarchy", "doc\tCClassListDoc\tClass List\tactive"}));
  EXPECT_EQ(after(r.out, "command 33000"), (Lines{"box\tinfo\t2284\tThe analysis holds no namespace.", "handled"}));
}

// The logic database of lattice.cpp in p/logic (newer than the source)
// with a record on each class line from 10 to 40 and a plain one after
// C's; the source is written again with those lines.
void WriteClassLogic(const fs::path& dir) {
  std::string text;
  std::vector<int32_t> starts;
  for (int line = 1; line <= 40; ++line) {
    starts.push_back(static_cast<int32_t>(text.size()));
    text += line % 10 == 0 ? "class K" + std::to_string(line) + " {" : "  int m" + std::to_string(line) + ";";
    text += '\n';
  }
  const fs::path source = dir / "p/lattice.cpp";
  const auto when = fs::last_write_time(source);
  std::ofstream(source, std::ios::binary) << text;
  fs::last_write_time(source, when);
  auto rec = [&](uint8_t kind, int line, uint8_t nest) {
    kzanatest::LogRecord r;
    r.kind = kind;
    r.line = line;
    r.nest = nest;
    r.start = starts[static_cast<size_t>(line - 1)];
    r.end = static_cast<int32_t>(text.find('\n', static_cast<size_t>(r.start))) - 1;
    return r;
  };
  kzanatest::LogBuilder log;
  log.file(0, source.string()).block({rec(2, 10, 0), rec(2, 20, 0), rec(2, 30, 0), rec(0, 31, 1), rec(2, 40, 0)});
  fs::create_directories(dir / "p/logic");
  std::ofstream(dir / "p/logic/lattice.q", std::ios::binary) << log.into(kzanatest::record("#Cpp", "") + "####");
  fs::last_write_time(dir / "p/logic/lattice.q", when + std::chrono::seconds(10));
}

// A project whose lattice analysis is current (its trace made by a first
// run of the fake tool).
void ClassFrameProbe::MakeCurrent() {
  auto r = probe("project new C:\\p\\r.anp\nproject set sources=C:\\p\\lattice.cpp*0\nproject save\n"
                 "frame\nopen C:\\p\\r.anp\nanswer 6 0\ncommand 33028\nwait\nanswer 6 2214\nclose\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::ofstream(dir_ / "p/lattice.q", std::ios::binary) << kzanatest::ClassLattice("C:\\p\\lattice.cpp").build();
  age("lattice.cpp", 300);
  age("lattice.q", 100);
}

// Command 33046 of the hierarchy and the class list: the frame's class
// source request, the chart of the class's source positioned at its line,
// re-targeted in its window to another class, left alone for the same one.
TEST_F(ClassFrameProbe, ClassSourceRequestOpensTheChartAtTheClassLine) {
  MakeCurrent();
  WriteClassLogic(dir_);
  const std::string open = "frame\nopen C:\\p\\r.anp\nmodel load p C:\\p\\lattice.cpp\nview hier\nhier\n";
  auto r = probe(open);
  std::map<std::string, std::string> at;
  for (const std::string& l : after(r.out, "hier")) {
    std::istringstream in(l);
    std::string node, id, name, level;
    int x, y, w, h;
    if (in >> node >> id >> name >> level >> x >> y >> w >> h && node == "node")
      at[name] = std::to_string(x + w / 2) + " " + std::to_string(y + h / 2);
  }
  ASSERT_EQ(at.count("C"), 1u) << r.out;
  r = probe(open + "hierclick " + at.at("C") + " right\ncommand 33046\nviewflags\nviews\nlogic\nview hier\nhierclick " +
            at.at("D") + " right\ncommand 33046\nlogic\nview hier\ncommand 33046\nviews\nview classlist\n"
            "rowclick list 1 double\nlogic\nviewflags\nanswer 6 2214\nclose\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(after(r.out, "viewflags").at(1), "request 1 C C:\\p\\lattice.cpp 30 C:\\p\\lattice.cpp") << r.out;
  EXPECT_EQ(after(r.out, "views"),
            (Lines{"doc\tCClassGraphDoc\tClass Hierarchy", "doc\tCLogicDoc\tLogic chart  [C:\\p\\lattice.cpp]\tactive"}));
  const Lines c = after(r.out, "logic");
  ASSERT_EQ(c.size(), 6u) << r.out;
  EXPECT_EQ(c[3], "line 4 1 2 0 \"      00030      \" \"class K30 {\" bold");
  EXPECT_EQ(c[4], "line 5 2 0 0 \"      00031      \" \"  int m31;\"");
  // D (line 40) in the same window; C's line is no longer bold.
  const Lines d = after(r.out, "logic", 1);
  ASSERT_EQ(d.size(), 6u) << r.out;
  EXPECT_EQ(d[3], "line 4 1 2 0 \"      00030      \" \"class K30 {\"");
  EXPECT_EQ(d[5], "line 6 1 2 0 \"      00040      \" \"class K40 {\" bold");
  // The same class again: still the one chart.
  EXPECT_EQ(after(r.out, "views", 1).size(), 2u) << r.out;
  // The class list's double click on B (line 20).
  const Lines b = after(r.out, "logic", 2);
  ASSERT_EQ(b.size(), 6u) << r.out;
  EXPECT_EQ(b[2], "line 3 1 2 0 \"      00020      \" \"class K20 {\" bold");
  EXPECT_EQ(after(r.out, "viewflags", 1).at(1), "request 1 B C:\\p\\lattice.cpp 20 C:\\p\\lattice.cpp");
}

// A stale logic database is made on the worker for a class request too.
TEST_F(ClassFrameProbe, ClassSourceRequestMakesAStaleLogicDatabase) {
  MakeCurrent();
  fs::remove(dir_ / "log");
  auto r = probe("frame\nopen C:\\p\\r.anp\nmodel load p C:\\p\\lattice.cpp\nview hier\nhierclick 1 1 right\n"
                 "view classlist\nrowclick list 2 double\nrowclick list 2 double\nwait\nanswer 6 2214\nclose\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // One run (the second request is dropped) into logic/; its end opens the
  // chart from what was made (the fake's database holds no records).
  const std::string log = kztest::read_file(dir_ / "log");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_NE(log.find("logic"), std::string::npos) << log;
  EXPECT_EQ(after(r.out, "wait"), (Lines{"box\twarning\t2078\tThe analysis database holds no logic records.", "idle"}));
}

}  // namespace

namespace {

// The class list, which names the lattice's stored source
// (C:\src\lattice.cpp) as the drive map's Linux path, pictured in both
// languages (kept in KZ_SHOTS when it is set).
TEST_F(ClassProbe, TheClassListIsPictured) {
  const std::string keep = kztest::env_or_empty("KZ_SHOTS");
  const std::vector<std::string> names = {"classlist"};
  for (const std::string lang : {"en", "ja"}) {
    const fs::path shots = dir_ / ("shots-" + lang);
    fs::create_directories(shots);
    auto r = probe("view hier\nview classlist\nshot classlist\n",
                   "C:\\src\\lattice.cpp", {"--lang", lang, "--system-lang", lang, "--shots", shots.string()});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    for (const std::string& n : names) {
      const fs::path png = shots / (n + ".png");
      ASSERT_TRUE(fs::exists(png)) << png << "\n" << r.out;
      EXPECT_GT(fs::file_size(png), 1000u) << png;
      if (!keep.empty())
        fs::copy_file(png, fs::path(keep) / ("anaview-" + n + "-" + lang + ".png"), fs::copy_options::overwrite_existing);
    }
  }
}

}  // namespace
