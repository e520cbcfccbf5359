// The call graph and the function list through anaprobe (offscreen): the
// library verbs, the window's boxes, hover, menus, recorded drawing and
// printing, the list's rows, sorts, menu and CSV export.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kzanatest/six_functions.h"
#include "kztest/tool_run.h"
#include "probe_output.h"

namespace fs = std::filesystem;

namespace {

// Gives each test its own temporary tool root with the program, its string tables and the
// six-function database, then runs anaprobe on a script as a separate process. Tests check the
// text that process prints and the files it leaves in dir_.
class GraphProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X in place, so it needs a writable string that ends in them; the
    // result is the folder's real name.
    std::string t = (fs::temp_directory_path() / "anagrfXXXXXX").string();
    ASSERT_NE(::mkdtemp(t.data()), nullptr);
    dir_ = t;
    // KVTOOL must name a built tool root. copy_file throws when a file is not there, which fails
    // the test before any probe runs.
    const fs::path kv = kztest::env_or_empty("KVTOOL");
    fs::create_directories(dir_ / "root/bin");
    fs::create_directories(dir_ / "root/lib/strings");
    fs::create_directories(dir_ / "out");
    fs::copy_file(kv / "bin/anaview", dir_ / "root/bin/anaview");
    for (const char* f : {"anaview.en.txt", "anaview.ja.txt", "kzui.en.txt", "kzui.ja.txt"})
      fs::copy_file(kv / "lib/strings" / f, dir_ / "root/lib/strings" / f);
    // The base name six is what ties this database to the C:\src\six.c that the scripts load from
    // the folder out.
    std::ofstream(dir_ / "out/six.q", std::ios::binary) << kzanatest::SixFunctions().build();
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Runs with dir_ as the working folder, so relative names in a script, such as out or rec.txt,
  // resolve there and read() finds them. The registry also lies in dir_, which keeps settings from
  // passing between tests. A second call would overwrite script.txt.
  kztest::RunResult probe(const std::string& script) {
    std::ofstream(dir_ / "script.txt", std::ios::binary) << script;
    kztest::RunOptions o;
    o.cwd = dir_;
    o.env = {"KZSUITE_REGISTRY=" + (dir_ / "registry").string(), "QT_QPA_PLATFORM=offscreen"};
    return kztest::run({kztest::aid_path("anaprobe"), "--root", (dir_ / "root").string(), "script.txt"}, o);
  }
  // Gives an empty string for a file that does not exist, so a search in the result fails instead
  // of throwing.
  std::string read(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  using Lines = std::vector<std::string>;
  fs::path dir_;
};

TEST_F(GraphProbe, TilesAndZoomVerbs) {
  auto r = probe(
      "tiles 4500 1000 2000 2000 100 100 2100 500\n"
      "tiles 4500 4500 2000 2000 1500 1500 2500 2500\n"
      "tiles - 0 2000 2000 0 0 10 10\n"
      "tiles 0 100 2000 2000\n"
      "zoom 50 1000 1000\n"
      "zoom 100 531 513\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  using anatest::after;
  // after() picks the lines printed for one command of the script. An extent of 4500 is cut into
  // 2000, 2000 and the remaining 500. The visible rectangle is 2000 wide, as wide as a tile, so
  // the answer is 0 and no tile is taken.
  EXPECT_EQ(after(r.out, "tiles 4500 1000 2000 2000 100 100 2100 500"),
            (Lines{"tile 0 0 0 2000 1000", "tile 1 2000 0 4000 1000", "tile 2 4000 0 4500 1000", "visible 0"}));
  // The grid has three tiles to a row, numbered row by row. The rectangle crosses 2000 on both
  // axes, so it takes tiles 0 and 1 of the first row and 3 and 4 of the second.
  EXPECT_EQ(after(r.out, "tiles 4500 4500 2000 2000 1500 1500 2500 2500").back(), "visible 1 0 1 3 4");
  // The dash stands in place of an extent: asking for visible tiles before one is set throws 118,
  // while an extent with a zero side throws 117.
  EXPECT_EQ(after(r.out, "tiles - 0 2000 2000 0 0 10 10"), (Lines{"thrown 118"}));
  EXPECT_EQ(after(r.out, "tiles 0 100 2000 2000"), (Lines{"thrown 117"}));
  // The conversion is finer than the printed percentages: 53 % of 1000 would be 530, yet the
  // result is 531. The way back divides, so 1000 becomes 1883.
  EXPECT_EQ(after(r.out, "zoom 50 1000 1000"), (Lines{"scale 53 51", "toview 531 513", "tomark 1883 1947"}));
  EXPECT_EQ(after(r.out, "zoom 100 531 513"), (Lines{"scale 100 100", "toview 531 513", "tomark 531 513"}));
}

// The node lines without their pixels (the font's metrics are the
// system's): NAME and its marks.
std::vector<std::string> Nodes(const std::vector<std::string>& lines) {
  std::vector<std::string> v;
  for (const std::string& l : lines) {
    // Other lines of the graph's output, such as its heading, are passed over; rfind at position 0
    // matches only at the start.
    if (l.rfind("node ", 0) != 0) continue;
    std::istringstream in(l.substr(5));
    std::string name, word, marks;
    in >> name;
    // Drops the four numbers after the name. What is left are the marks, so a beta line with four
    // numbers and selected becomes "beta selected".
    for (int i = 0; i < 4; ++i) in >> word;
    while (in >> word) marks += " " + word;
    v.push_back(name + marks);
  }
  return v;
}

TEST_F(GraphProbe, GraphWindowBoxesHoverMenusAndPrint) {
  // (96, 150) lies in alpha's box whatever the font's cell.
  auto r = probe(
      "model load out C:\\src\\six.c\nframe\nview graph\ngraph\nstate selected=beta\ngraph\n"
      "graphmove 96 150\ngraphtip\ngraph\ngraphmove 1 1\ngraphtip\n"
      "graphclick 5 5 right\ngraphclick 96 150 right\ngraph\n"
      "graphrec rec.txt\nprint print.txt\n"
      "command 32902\ncommand 32902\ncommand 32902\ncommand 32902\nupdate 32902\ngraph\n"
      "command 32903\ncommand 32903\ncommand 32903\ncommand 32903\ncommand 32903\ncommand 32903\nupdate 32903\n"
      "graphclick 100 100 double\ngraphclick 100 100 double\ngraph\ngraphclick 101 99 rdouble\ngraph\n");
  // The script prints the graph seven times. The index given to after() counts those prints from
  // 0, so a graph command put in between shifts the checks that follow it.
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  using anatest::after;
  const Lines first = after(r.out, "graph");
  ASSERT_FALSE(first.empty());
  // The size is left out of the comparison because it depends on the system's font.
  EXPECT_EQ(first[0].rfind("graph zoom=100 font=-11 level=0 size=", 0), 0u) << first[0];
  // The external function printf has no box here, as external functions are not shown at the
  // start.
  EXPECT_EQ(Nodes(first), (Lines{"main", "alpha", "beta", "gamma", "fifteen_chars_x"}));
  // Another view's selection.
  EXPECT_EQ(Nodes(after(r.out, "graph", 1))[2], "beta selected");
  EXPECT_EQ(after(r.out, "graphtip"), (Lines{"graphtip alpha"}));
  EXPECT_EQ(Nodes(after(r.out, "graph", 2))[1], "alpha hover");
  // (1, 1) lies off the boxes, so the tip goes away again.
  EXPECT_EQ(after(r.out, "graphtip", 1), (Lines{"graphtip none"}));
  // Menu 103: sub-menu 1 off the boxes, 0 on one (which it selects).
  EXPECT_EQ(after(r.out, "graphclick 5 5 right"),
            (Lines{"menu 32900 32901 32896 32924 32925 32932 32934 32912 32902 32903 33051 33052 33053 33054 33055 32944"}));
  EXPECT_EQ(after(r.out, "graphclick 96 150 right"),
            (Lines{"menu 32904 32905 32892 33020 32908 32910 32926 32933 33051 33052 33053 33054 33055"}));
  // The right click moved the selection from beta to alpha, and the earlier move to (1, 1) had
  // already taken the hover mark away.
  EXPECT_EQ(Nodes(after(r.out, "graph", 3))[1], "alpha selected");
  EXPECT_EQ(after(r.out, "graphrec rec.txt").size(), 1u);
  const std::string rec = read("rec.txt");
  // Text starts 2 pixels inside a box, so this puts alpha's corner at (64, 120).
  EXPECT_NE(rec.find("TextOut 66 122 \"alpha\""), std::string::npos) << rec;  // the recorder's 6 x 12 cell
  EXPECT_EQ(after(r.out, "print print.txt"), (Lines{"printed 1"}));
  const std::string printed = read("print.txt");
  EXPECT_NE(printed.find("\"page   1\""), std::string::npos);
  EXPECT_NE(printed.find("\"Graph Flow\""), std::string::npos);
  EXPECT_NE(printed.find("\"C/C++ Analyzer\""), std::string::npos);
  EXPECT_NE(printed.find("rect "), std::string::npos);
  // Four steps up from 100 pass 125, 150 and 175 and end at 200, where the command is disabled.
  EXPECT_EQ(after(r.out, "update 32902"), (Lines{"update 32902 enabled=0 checked=0"}));
  EXPECT_EQ(after(r.out, "graph", 4)[0].rfind("graph zoom=200 font=-23 ", 0), 0u);
  // Six steps down lead from 200 to 50, the other end, and disable the opposite command.
  EXPECT_EQ(after(r.out, "update 32903"), (Lines{"update 32903 enabled=0 checked=0"}));
  // A double click on a mark adds none; a right double click removes it.
  EXPECT_NE(after(r.out, "graph", 5)[0].find(" marks=1"), std::string::npos) << after(r.out, "graph", 5)[0];
  // The right double click is at (101, 99), one pixel off the mark on each axis, and still finds
  // it.
  EXPECT_NE(after(r.out, "graph", 6)[0].find(" marks=0"), std::string::npos);
}

// No model is loaded in this script, so both view commands answer with the information box 2747.
TEST_F(GraphProbe, NoAnalysisNoListAndAnEmptyGraph) {
  auto r = probe("frame\nview list\nviews\nview graph\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  using anatest::after;
  EXPECT_EQ(after(r.out, "view list"), (Lines{"box\tinfo\t2747\tNo analysis is loaded."}));
  EXPECT_EQ(after(r.out, "view graph"), (Lines{"box\tinfo\t2747\tNo analysis is loaded."}));
}

TEST_F(GraphProbe, StackRouteRunsTheCalculation) {
  // No C++ source to analyse first: the stack calculation runs at once
  // (stackcalc is not in this tool root).
  auto r = probe("model load out C:\\src\\six.c\nframe\nview graph\nstate selected=beta stack=1 toolview=1 stackfiles=C:\\p\\a.stk\n"
                 "command 32926\nmessages\ncommand 32933\nmessages\ncommand 33020\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  using anatest::after;
  EXPECT_EQ(after(r.out, "command 32926"), (Lines{"handled"}));
  const Lines pane = after(r.out, "messages");
  ASSERT_GE(pane.size(), 2u) << r.out;
  // The command line is the first thing in the pane, so it can be checked even though the program
  // itself cannot be run from this root.
  EXPECT_NE(pane[0].find("stackcalc"), std::string::npos) << pane[0];
  // The function is passed with a leading underscore, taken from the selection made by the state
  // command.
  EXPECT_NE(pane[0].find(" -func _beta "), std::string::npos) << pane[0];  // the first mode, for beta
  const Lines second = after(r.out, "messages", 1);
  ASSERT_GE(second.size(), 3u) << r.out;
  // The last run's command line is third from the end, so the check does not depend on whether the
  // pane still holds the first run's lines. The size check above keeps the subtraction from going
  // below zero.
  EXPECT_NE(second[second.size() - 3].find(" -maxfunc _beta "), std::string::npos) << second[second.size() - 3];
  // 33020: beta's source at the line of its entry.
  EXPECT_EQ(after(r.out, "command 33020"), (Lines{"open six.c 20 mark=0", "handled"}));
}

TEST_F(GraphProbe, FunctionListRowsSortsMenuAndCsv) {
  auto r = probe("model load out C:\\src\\six.c\nframe\nview graph\nview list\nrows list\ncolclick 3\ncolclick 3\n"
                 "rows list\nrowclick list 0 right\nrowclick list 1\ngraph\n"
                 "answer file " + (dir_ / "six.csv").string() + "\ncommand 33050\ncommand 33017\nrows list\n"
                 "print list.txt\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  using anatest::after;
  // After the name and source come calls, depth, callers, reached and entries. Alpha has two
  // callers, main and gamma. Beta's two are main and itself, so a self call counts. Main's three
  // calls include the external printf, which has no row of its own.
  EXPECT_EQ(after(r.out, "rows list"),
            (Lines{"row 0 -\talpha\tsix.c\t1\t1\t2\t1\t0", "row 1 -\tbeta\tsix.c\t3\t1\t2\t3\t0",
                   "row 2 -\tfifteen_chars_x\tsix.c\t0\t0\t1\t0\t0", "row 3 -\tgamma\tsix.c\t1\t1\t2\t2\t0",
                   "row 4 -\tmain\tsix.c\t3\t2\t0\t3\t0"}));
  // Column 3 twice: the deepest first, equal depths by name.
  const Lines sorted = after(r.out, "rows list", 1);
  ASSERT_EQ(sorted.size(), 5u);
  EXPECT_EQ(sorted[0].substr(0, 12), "row 0 -\tmain");
  // Depth 1: alpha, beta, gamma by name; then fifteen_chars_x (0).
  EXPECT_EQ(sorted[1].substr(0, 13), "row 1 -\talpha");
  EXPECT_EQ(sorted[2].substr(0, 12), "row 2 -\tbeta");
  EXPECT_EQ(sorted[4].substr(0, 23), "row 4 -\tfifteen_chars_x");
  // The right click comes after the sort, so row 0 is main at that point.
  EXPECT_EQ(after(r.out, "rowclick list 0 right"), (Lines{"menu 33014 33015 33016 33017 33020 32892 33050"}));
  // The left click on row 1 of the sorted list hits alpha, and the graph shows it selected: the
  // two views share one selection.
  EXPECT_EQ(Nodes(after(r.out, "graph"))[1], "alpha selected");
  // The script's answer line supplies the file name beforehand, because the export asks for one;
  // _list.csv is the name it proposes.
  EXPECT_EQ(after(r.out, "command 33050"), (Lines{"csvname _list.csv", "handled"}));
  const std::string csv = read("six.csv");
  // The inner find stops at the first line end and the outer at the second, so this cuts out the
  // title and the heading line.
  EXPECT_EQ(csv.substr(0, csv.find('\n', csv.find('\n') + 1) + 1),
            "Function List\nRoot,Function,Source file,Calls,Depth,Callers,Reached,Entries\n");
  // The star in the first column marks a root.
  EXPECT_NE(csv.find("*,main,six.c,3,2,0,3,0\n"), std::string::npos) << csv;
  // Command 33017 keeps only the roots, and main is the one function here without a caller.
  EXPECT_EQ(after(r.out, "rows list", 2), (Lines{"row 0 -\tmain\tsix.c\t3\t2\t0\t3\t0"}));
  EXPECT_EQ(after(r.out, "print list.txt"), (Lines{"printed 1"}));
  EXPECT_NE(read("list.txt").find("\"[Function List]\""), std::string::npos);
}

// The call graph at 50, 100 and 200 % with its overview and two marks,
// dialog 720 and the function list, in both languages (kept in KZ_SHOTS
// when it is set).
TEST_F(GraphProbe, TheGraphItsDialogAndTheListArePicturedInBothLanguages) {
  const std::string keep = kztest::env_or_empty("KZ_SHOTS");
  // These must match the shot names in the script below, since each is looked up as a PNG file.
  const std::vector<std::string> names = {"graph-50", "graph-100", "graph-200", "720", "list"};
  for (const std::string lang : {"en", "ja"}) {
    const fs::path shots = dir_ / ("shots-" + lang);
    // With a folder for each language, a picture left by the English run cannot satisfy the check
    // for the Japanese one.
    fs::create_directories(shots);
    std::ofstream(dir_ / "script.txt", std::ios::binary)
        << "model load out C:\\src\\six.c\nframe\nview graph\n"
           "graphclick 100 100 double\ngraphclick 96 150 double\n"
           "command 32943\nshot graph-50\ncommand 32941\nshot graph-100\ncommand 32937\nshot graph-200\n"
           "dialog shot 720 ; cancel\nnodelist main:2 main:2 alpha:4 beta:0 fifteen_chars_x:1\n"
           "view list\nshot list\n";
    kztest::RunOptions o;
    o.cwd = dir_;
    // A real display is used only when the pictures are to be kept and there is one; otherwise the
    // run stays offscreen.
    const bool display = !keep.empty() && !kztest::env_or_empty("DISPLAY").empty();
    o.env = {"KZSUITE_REGISTRY=" + (dir_ / "registry").string(),
             std::string("QT_QPA_PLATFORM=") + (display ? "xcb" : "offscreen")};
    auto r = kztest::run({kztest::aid_path("anaprobe"), "--root", (dir_ / "root").string(), "--lang", lang, "--system-lang",
                          lang, "--shots", shots.string(), "script.txt"},
                         o);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    for (const std::string& n : names) {
      const fs::path png = shots / (n + ".png");
      ASSERT_TRUE(fs::exists(png)) << png << "\n" << r.out;
      // The file must have some content, as the pixels themselves depend on fonts and are not
      // compared.
      EXPECT_GT(fs::file_size(png), 1000u) << png;
      // The language is part of the kept name, so both runs fit in one folder; pictures from an
      // earlier run are replaced.
      if (!keep.empty()) fs::copy_file(png, fs::path(keep) / ("anaview-" + n + "-" + lang + ".png"), fs::copy_options::overwrite_existing);
    }
  }
}

}  // namespace
