// The text reports and the call tree through anaprobe (offscreen): their
// windows over a loaded analysis, keys, find, jumps, menus, the tree's
// rows, marks, find, go-to, save and print.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kzanatest/log_builder.h"
#include "kzanatest/six_functions.h"
#include "kztest/tool_run.h"
#include "probe_output.h"

namespace fs = std::filesystem;

namespace {

class TextViewsProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string t = (fs::temp_directory_path() / "anatxtXXXXXX").string();
    ASSERT_NE(::mkdtemp(t.data()), nullptr);
    dir_ = t;
    const fs::path kv = kztest::env_or_empty("KVTOOL");
    fs::create_directories(dir_ / "root/bin");
    fs::create_directories(dir_ / "root/lib/strings");
    fs::create_directories(dir_ / "out");
    fs::copy_file(kv / "bin/anaview", dir_ / "root/bin/anaview");
    for (const char* f : {"anaview.en.txt", "anaview.ja.txt"})
      fs::copy_file(kv / "lib/strings" / f, dir_ / "root/lib/strings" / f);
    std::ofstream(dir_ / "out/six.q", std::ios::binary) << kzanatest::SixFunctions().build();
  }
  void TearDown() override { fs::remove_all(dir_); }
  kztest::RunResult probe(const std::string& script) {
    std::ofstream(dir_ / "script.txt", std::ios::binary) << script;
    kztest::RunOptions o;
    o.cwd = dir_;
    o.env = {"KZSUITE_REGISTRY=" + (dir_ / "registry").string(), "QT_QPA_PLATFORM=offscreen"};
    return kztest::run({kztest::aid_path("anaprobe"), "--root", (dir_ / "root").string(), "script.txt"}, o);
  }
  // The script after opening a saved project of NAME.c with its database
  // out/NAME.q in the output folder (current), the fake tools in place.
  kztest::RunResult project_probe(const std::string& script, const std::string& name = "six") {
    for (const char* tool : {"anadrive", "ccdrive"})
      fs::create_symlink(kztest::aid_path("fake_anatool"), dir_ / "root/bin" / tool);
    fs::create_directories(dir_ / "p");
    const fs::path source = dir_ / "p" / (name + ".c"), database = dir_ / "p" / (name + ".q");
    std::ofstream(source) << "int main(void) { return 0; }\n";
    fs::rename(dir_ / "out" / (name + ".q"), database);
    fs::last_write_time(database, fs::last_write_time(source) + std::chrono::seconds(10));
    std::ofstream(dir_ / "script.txt", std::ios::binary)
        << "project new C:\\p\\" << name << ".anp\nproject set sources=C:\\p\\" << name
        << ".c*1 outdir=C:\\p\\\nproject save\nframe\nopen C:\\p\\" << name << ".anp\n"
        << script;
    kztest::RunOptions o;
    o.cwd = dir_;
    o.env = {"KZSUITE_REGISTRY=" + (dir_ / "registry").string(), "KZSUITE_DRIVES=C=" + dir_.string(),
             "QT_QPA_PLATFORM=offscreen", "FAKE_ANATOOL_LOG=" + (dir_ / "log").string()};
    return kztest::run({kztest::aid_path("anaprobe"), "--root", (dir_ / "root").string(), "script.txt"}, o);
  }
  std::string read(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  using Lines = std::vector<std::string>;
  fs::path dir_;
};

// The "| LINE" lines of a text verb's output and its closing line.
using Lines = std::vector<std::string>;
Lines TextOf(const Lines& out) {
  Lines v;
  for (const std::string& l : out)
    if (l.rfind("| ", 0) == 0) v.push_back(l.substr(2));
  return v;
}

TEST_F(TextViewsProbe, ReportKeysCutPasteFindAndJumps) {
  auto r = probe(
      "model load out C:\\src\\six.c\nframe\nstate selected=beta\nview report summary\ntext\n"
      "textkey a\ntextkey Delete\ntextkey Backspace\ntextkey Return\ntext\ntextkey Down\ntextkey Right\ntext\n"
      "command 57635\ncommand 57637\ntext\n"
      "command 32924\ndialog type 826 Calls ; check 830 1 ; ok\ncommand 32896\ntext\ncommand 32924\n"
      "textsel 136 0\ncommand 32924\ntextsel 135 0\ncommand 32924\ntext\n"
      "textclick 1 double\ntextclick 0 double\ntextclick 22 double\ntextclick 1 right\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  using anatest::after;
  const Lines first = after(r.out, "text");
  ASSERT_EQ(first.size(), 24u) << r.out;
  EXPECT_EQ(first[0], "| Function......................beta");
  EXPECT_EQ(first[1], "| Source file...................six.c");
  EXPECT_EQ(first.back(), "text lines=23 sel=0,0");
  // Letters, Delete, Backspace and Enter change nothing, not even the caret.
  EXPECT_EQ(after(r.out, "text", 1), first);
  // The arrows move it: line 1, one to the right.
  const Lines moved = after(r.out, "text", 2);
  EXPECT_EQ(TextOf(moved), TextOf(first));
  EXPECT_EQ(moved.back(), "text lines=23 sel=36,0");
  // Cut and paste are handled and do nothing.
  EXPECT_EQ(after(r.out, "command 57635"), (Lines{"handled"}));
  EXPECT_EQ(after(r.out, "command 57637"), (Lines{"handled"}));
  EXPECT_EQ(after(r.out, "text", 3), moved);
  // Find next without a text: 2002; with "Calls" (case) from the caret.
  EXPECT_EQ(after(r.out, "command 32924"), (Lines{"box\tinfo\t2002\tEnter the text to find.", "handled"}));
  EXPECT_EQ(after(r.out, "text", 4).back(), "text lines=23 sel=136,5");
  // From the match itself the search starts one later: nothing else.
  EXPECT_EQ(after(r.out, "command 32924", 1),
            (Lines{"box\tinfo\t2082\tThe text \"Calls\" was not found.", "handled"}));
  EXPECT_EQ(after(r.out, "command 32924", 2),
            (Lines{"box\tinfo\t2082\tThe text \"Calls\" was not found.", "handled"}));
  // One before it: found again.
  EXPECT_EQ(after(r.out, "command 32924", 3), (Lines{"handled"}));
  EXPECT_EQ(after(r.out, "text", 5).back(), "text lines=23 sel=136,5");
  // The summary's second line names the source; others nothing, the last
  // line has no next one.
  EXPECT_EQ(after(r.out, "textclick 1 double"), (Lines{"open six.c 0 mark=0"}));
  EXPECT_TRUE(after(r.out, "textclick 0 double").empty());
  EXPECT_TRUE(after(r.out, "textclick 22 double").empty());
  EXPECT_EQ(after(r.out, "textclick 1 right"), (Lines{"menu 32892 57634 32896 32924 32923 57607"}));
}

TEST_F(TextViewsProbe, ReportSingletonsAndPrinting) {
  auto r = probe(
      "model load out C:\\src\\six.c\nframe\nview report global\nview report inline\nview report inline\n"
      "state selected=beta\nview report summary\nview report summary\nstate selected=alpha\nview report summary\n"
      "views\nprint print.txt 4800 260 10 20 600\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  using anatest::after;
  // No variables: the report is refused.
  EXPECT_EQ(after(r.out, "view report global"), (Lines{"box\tinfo\t2085\tThe analysis holds no global variable."}));
  // The inline check once, the summary once per function.
  EXPECT_EQ(after(r.out, "views"),
            (Lines{"doc\tCChkInlineDoc\tInline check", "doc\tCSummaryDoc\tFunction summary: beta",
                   "doc\tCSummaryDoc\tFunction summary: alpha\tactive"}));
  // alpha's 22 lines of 13 per page (260 / 20): 22 / 10 + 1 pages announced.
  EXPECT_EQ(after(r.out, "print print.txt 4800 260 10 20 600"), (Lines{"printed 3"}));
  const std::string printed = read("print.txt");
  EXPECT_NE(printed.find("\"Function......................alpha\""), std::string::npos) << printed;
}

// The static check's save (the first and Save As ask for the name, Save
// then writes the same file) and help, from its menu and F1; the other
// reports have neither.
TEST_F(TextViewsProbe, StaticCheckSaveAndHelp) {
  const std::string file = (dir_ / "static.txt").string(), other = (dir_ / "other.txt").string();
  auto r = probe("model load out C:\\src\\six.c\nframe\nview report static\ntextclick 0 right\nupdate 57603\n"
                 "command 57603\nanswer file " + file + "\ncommand 57603\nanswer file " + other +
                 "\ncommand 57603\ncommand 57604\nanswer file " + (dir_ / "no/such/x.txt").string() +
                 "\ncommand 57604\nstatus\ntextkey F1\nstatus\ncommand 57670\n"
                 "state selected=beta\nview report summary\nupdate 57603\ncommand 57604\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  using anatest::after;
  EXPECT_EQ(after(r.out, "textclick 0 right"), (Lines{"menu 32892 57634 32896 32924 32923 57607 57603 57604 57670"}));
  EXPECT_EQ(after(r.out, "update 57603"), (Lines{"update 57603 enabled=1 checked=0"}));
  // Cancelled: nothing written.
  EXPECT_EQ(after(r.out, "command 57603"), (Lines{"savename Static check", "handled"}));
  EXPECT_EQ(after(r.out, "command 57603", 1), (Lines{"savename Static check", "handled"}));
  // Saved once: Save goes to the same file without asking, the answer
  // left for Save As.
  EXPECT_EQ(after(r.out, "command 57603", 2), (Lines{"handled"}));
  EXPECT_EQ(after(r.out, "command 57604"), (Lines{"savename Static check", "handled"}));
  EXPECT_EQ(read("static.txt"), "No function is a candidate for static.\r\n");
  EXPECT_EQ(read("other.txt"), read("static.txt"));
  // A folder that is not there: the file error's box, nothing made.
  const Lines failed = after(r.out, "command 57604", 1);
  ASSERT_EQ(failed.size(), 3u) << r.out;
  EXPECT_EQ(failed[1].rfind("box\twarning\t", 0), 0u) << failed[1];
  EXPECT_FALSE(fs::exists(dir_ / "no"));
  // F1 and the help command: the help (none is installed here).
  EXPECT_NE(after(r.out, "status"), (Lines{"status\tno help installed"}));
  EXPECT_EQ(after(r.out, "status", 1), (Lines{"status\tno help installed"}));
  EXPECT_EQ(after(r.out, "command 57670"), (Lines{"handled"}));
  // The summary neither saves nor offers it.
  EXPECT_EQ(after(r.out, "update 57603", 1), (Lines{"update 57603 enabled=0 checked=0"}));
  EXPECT_EQ(after(r.out, "command 57604", 2), (Lines{"unhandled"}));
}

// The static check's menu goes through the main frame with the frame's
// automatic disabling off while it is open: the logic chart, which no
// handler takes there, stays enabled; items with an update handler keep
// their state; afterwards the setting is back. The summary's menu
// (automatic disabling on) and the cross reference's check marks come the
// same way.
TEST_F(TextViewsProbe, ContextMenusTakeTheirStatesFromTheFrame) {
  auto r = probe("model load out C:\\src\\six.c\nframe\nview report static\ntextclick 0 right\nmenuitems\n"
                 "update 32892\ncommand 32892\n"
                 "state selected=beta\nview report summary\ntextclick 0 right\nmenuitems\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  using anatest::after;
  EXPECT_EQ(after(r.out, "menuitems"),
            (Lines{"item 32892 enabled=1 checked=0", "item 57634 enabled=0 checked=0", "item 32896 enabled=1 checked=0",
                   "item 32924 enabled=0 checked=0", "item 32923 enabled=0 checked=0", "item 57607 enabled=1 checked=0",
                   "item 57603 enabled=1 checked=0", "item 57604 enabled=1 checked=0", "item 57670 enabled=1 checked=0",
                   "autodisable=0"}));
  EXPECT_EQ(after(r.out, "update 32892"), (Lines{"update 32892 enabled=0 checked=0"}));
  EXPECT_EQ(after(r.out, "command 32892"), (Lines{"unhandled"}));
  EXPECT_EQ(after(r.out, "menuitems", 1),
            (Lines{"item 32892 enabled=1 checked=0", "item 57634 enabled=0 checked=0", "item 32896 enabled=1 checked=0",
                   "item 32924 enabled=0 checked=0", "item 32923 enabled=0 checked=0", "item 57607 enabled=1 checked=0",
                   "autodisable=1"}));
}

void WriteLogicFixture(const fs::path& dir);

// The main frame's printing flag is set while a report's preview is open:
// closing the main window then closes the preview and the program stays;
// afterwards the window closes.
TEST_F(TextViewsProbe, ClosingTheMainWindowClosesThePreviewFirst) {
  WriteLogicFixture(dir_);
  auto r = probe("model load out C:\\src\\six.c\nframe\nview report static\npreviewclose\ncommand 57609\n"
                 "view report inline\npreviewclose\nprint p.txt\ncommand 57609\nview tree\npreviewclose\ncommand 57609\nview graph\npreviewclose\ncommand 57609\n"
                 "state selected=main\ncommand 32892\nviews\npreviewclose\ncommand 57609\nclose\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  using anatest::after;
  EXPECT_EQ(after(r.out, "command 57609"), (Lines{"close frame=1 preview=0 printing=1", "handled"}));
  // A print job in between clears the flag again at its end.
  EXPECT_EQ(after(r.out, "command 57609", 1), (Lines{"close frame=1 preview=0 printing=1", "handled"}));
  // The call tree's, the call graph's and the logic chart's previews
  // likewise.
  ASSERT_EQ(after(r.out, "views").back().rfind("doc\tCLogicDoc\t", 0), 0u) << r.out;
  EXPECT_NE(after(r.out, "views").back().find("\tactive"), std::string::npos) << r.out;
  for (int n : {2, 3, 4})
    EXPECT_EQ(after(r.out, "command 57609", n), (Lines{"close frame=1 preview=0 printing=1", "handled"})) << n;
  EXPECT_EQ(after(r.out, "close").at(0).rfind("closed", 0), 0u) << r.out;
}

std::string XrefDatabase();

// The global variable report alone leaves the main frame's printing flag
// clear while it prints or shows its preview: closing the main window
// then closes the window itself and leaves the preview, which outlives
// the report.
TEST_F(TextViewsProbe, TheGlobalVariableReportLeavesTheFramesPrintingFlagClear) {
  std::ofstream(dir_ / "out/a.q", std::ios::binary) << XrefDatabase();
  auto r = probe("model load out C:\\src\\a.c\nframe\nview report global\nviews\ntext\npreviewclose\ncommand 57609\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  using anatest::after;
  EXPECT_EQ(after(r.out, "views"), (Lines{"doc\tCGlobalVarDoc\tGlobal variables\tactive"})) << r.out;
  EXPECT_EQ(after(r.out, "command 57609"), (Lines{"close frame=0 preview=1 printing=0", "handled"})) << r.out;
  // With a project open the close also closes the report under its own
  // preview: the job goes on without it.
  std::ofstream(dir_ / "out/a.q", std::ios::binary) << XrefDatabase();
  r = project_probe("command 33027\nwait\ncommand 32913\nviews\npreviewclose\ncommand 57609\nviews\n", "a");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(after(r.out, "views").back(), "doc\tCGlobalVarDoc\tGlobal variables\tactive") << r.out;
  EXPECT_EQ(after(r.out, "command 57609"), (Lines{"close frame=0 preview=1 printing=0", "handled"})) << r.out;
  EXPECT_TRUE(after(r.out, "views", 1).empty()) << r.out;
}

// A C database with a cross reference (f uses count and other).
std::string XrefDatabase() {
  kzanatest::QdbBuilder a;
  a.source("a.c").file(0, "a.c").mac_file(2, "inc.h");
  a.macro(32, 0, "MAX", 0, 3, "100").macro(33, 0, "MAX", 0, 10);
  a.xref_file(16, 0, "a.c").xref_file(17, 5, "inc.h");
  a.entry({"count", "int", 66, 0, 0, 0, 0, {{1, 0, 0, 1}, {2, 1, 0, 5}, {3, 1, 5, 6}}, kzanatest::int32s({0, -1})});
  a.entry({"other", "int", 66, 0, 0, 0, 0, {{3, 2, 0, 3}}, kzanatest::int32s({0, -1})});
  int32_t f = a.entry({"f", "int (void)", 64, 0, 1, 0, 0, {{2, 1, 0, 4}}});
  int32_t p = a.function_entry("printf");
  a.function(1, f, 0, {p});
  return a.build();
}

TEST_F(TextViewsProbe, CrossReferenceTakesEveryKeyButDelete) {
  std::ofstream(dir_ / "out/a.q", std::ios::binary) << XrefDatabase();
  auto r = probe("model load out C:\\src\\a.c\nframe\nstate selected=f\nview report xref\ntext\n"
                 "textkey Delete\ntext\ntextkey End\ntextkey a\ntextkey Return\ntext\ntextclick 0 right\nmenuitems\n"
                 "update 32916\ncommand 32916\ntext\nupdate 32916\ncommand 32916\ntext\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  using anatest::after;
  const Lines first = after(r.out, "text");
  ASSERT_GT(first.size(), 3u) << r.out;
  EXPECT_EQ(after(r.out, "text", 1), first);  // Delete is swallowed
  // End reaches the control: the caret moves, the text stays.
  const Lines moved = after(r.out, "text", 2);
  EXPECT_EQ(TextOf(moved), TextOf(first));
  EXPECT_NE(moved.back(), first.back());
  EXPECT_EQ(after(r.out, "textclick 0 right"),
            (Lines{"menu 32892 32914 32915 32921 32916 57634 32896 32924 32923 57607"}));
  // The shown tables carry their check marks; a table without rows is
  // disabled.
  const Lines items = after(r.out, "menuitems");
  ASSERT_EQ(items.size(), 11u) << r.out;
  EXPECT_EQ(items[1], "item 32914 enabled=1 checked=1");
  EXPECT_EQ(items[4], "item 32916 enabled=1 checked=1");
  // 32916 hides the file table and shows it again.
  EXPECT_EQ(after(r.out, "update 32916"), (Lines{"update 32916 enabled=1 checked=1"}));
  const Lines without = TextOf(after(r.out, "text", 3));
  EXPECT_LT(without.size(), TextOf(first).size());
  EXPECT_EQ(std::find_if(without.begin(), without.end(), [](const std::string& l) { return l.find("inc.h") != std::string::npos; }),
            without.end());
  EXPECT_EQ(after(r.out, "update 32916", 1), (Lines{"update 32916 enabled=1 checked=0"}));
  EXPECT_EQ(TextOf(after(r.out, "text", 4)), TextOf(first));
}

TEST_F(TextViewsProbe, CrossReferenceHeadingsOfTheSelectedFunction) {
  std::ofstream(dir_ / "out/a.q", std::ios::binary) << XrefDatabase();
  auto r = probe("model load out C:\\src\\a.c\nreport xref\nstate selected=f\nreport xref\n"
                 "frame\nview report xref\ntextformat\ncommand 32914\ntextformat\ncommand 32921\ntextformat\n");
  ASSERT_EQ(r.status, 1) << r.out << r.err;  // the first report has no function
  using anatest::after;
  EXPECT_EQ(after(r.out, "report xref"), (Lines{"error: report xref: no function is selected"}));
  // Without FUNC the selected function's report: each table's heading line.
  const Lines doc = after(r.out, "report xref", 1);
  Lines heads;
  for (const std::string& l : doc)
    if (l.rfind("heading ", 0) == 0) heads.push_back(doc.at(std::stoul(l.substr(8))).substr(0, 7));
  EXPECT_EQ(heads, (Lines{"| Ident", "| Macro", "| Files"})) << r.out;
  // The window draws those lines bold and blue, whichever tables it shows.
  const std::string blue = "bold=1 color=#0000ff face=-";
  EXPECT_EQ(after(r.out, "textformat"), (Lines{"format 0 " + blue, "format 13 " + blue, "format 17 " + blue}));
  // The identifiers off: the macros' heading first, the rows plain.
  EXPECT_EQ(after(r.out, "textformat", 1), (Lines{"format 0 " + blue, "format 4 " + blue}));
  EXPECT_EQ(after(r.out, "textformat", 2), (Lines{"format 0 " + blue}));
}

TEST_F(TextViewsProbe, CallTreeRowsMarksFindAndGoTo) {
  auto r = probe(
      "model load out C:\\src\\six.c\nframe\nview tree\nrows calltree\n"
      "rowclick calltree 6 right\ncommand 33007\nrows calltree\n"
      "rowclick calltree 8 right\ncommand 33008\nrows calltree\n"
      "command 33006\nrows calltree\ncommand 33005\n"
      "dialog type 826 GAMMA ; ok\ncommand 32896\nrows calltree\ncommand 32924\nrows calltree\ncommand 32924\n"
      "rows calltree\n"
      "dialog type 826 main ; ok\ncommand 32896\ndialog type 826 Call ; click 827 ; ok\ncommand 32896\n"
      "rowclick calltree 1 right\ndialog pick 813 1 ; ok\ncommand 33011\nrows calltree\n"
      "rowclick calltree 0 right\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  using anatest::after;
  EXPECT_EQ(after(r.out, "rows calltree"),
            (Lines{"row 0 0 6 Call tree caret expanded", "row 1 1 1 main (120)", "row 2 2 1 alpha (32)",
                   "row 3 3 1 gamma (8)", "row 4 4 5 alpha <Recursive>: 2", "row 5 2 1 beta (48)",
                   "row 6 3 5 beta <Recursive>: 5", "row 7 3 1 fifteen_chars_x (4)", "row 8 3 1 gamma <Detail>: 3"}));
  EXPECT_EQ(after(r.out, "rowclick calltree 6 right"),
            (Lines{"menu 32892 32908 32910 32983 33020 33011 33012 33007 33008 33005 33006"}));
  auto caret = [](const Lines& rows) {
    for (const std::string& l : rows)
      if (l.find(" caret") != std::string::npos) return l.substr(0, l.find(' ', 4));
    return std::string("none");
  };
  EXPECT_EQ(caret(after(r.out, "rows calltree", 1)), "row 5");  // the recursion's target
  EXPECT_EQ(caret(after(r.out, "rows calltree", 2)), "row 3");  // the detail's
  EXPECT_NE(after(r.out, "rows calltree", 2)[3].find("expanded"), std::string::npos);
  // Collapse all: only the top stays open, selected.
  const Lines collapsed = after(r.out, "rows calltree", 3);
  EXPECT_EQ(collapsed[0], "row 0 0 6 Call tree caret expanded");
  EXPECT_EQ(collapsed[1], "row 1 1 1 main (120)");
  // Find without case: gamma, then its Detail, then 2641 with the caret kept.
  EXPECT_EQ(caret(after(r.out, "rows calltree", 4)), "row 3");
  EXPECT_EQ(caret(after(r.out, "rows calltree", 5)), "row 8");
  EXPECT_EQ(after(r.out, "command 32924", 1),
            (Lines{"box\tinfo\t2641\tThe text \"GAMMA\" was not found in the call tree.", "handled"}));
  EXPECT_EQ(caret(after(r.out, "rows calltree", 6)), "row 8");
  // Previous from the top's first child never reaches the top item.
  EXPECT_EQ(after(r.out, "command 32896", 2),
            (Lines{"dialog 706 Find", "box\tinfo\t2641\tThe text \"Call\" was not found in the call tree.",
                   "handled"}));
  // Go to beta, the second of main's callees: of its sibling lists (under
  // main, under beta itself) the last in depth-first order wins.
  EXPECT_EQ(after(r.out, "command 33011"), (Lines{"dialog 720 Entries", "handled"}));
  EXPECT_EQ(caret(after(r.out, "rows calltree", 7)), "row 6");
  EXPECT_EQ(after(r.out, "rowclick calltree 0 right"), (Lines{"menu 32896 32924 32923 33005 33006 32912 33030 57607"}));
}

// 32983 of a function row: dialog 710 with the function's source, name,
// language, size and its source's time (2639 while the file is missing).
TEST_F(TextViewsProbe, CallTreeFunctionInformation) {
  const std::string steps = "rowclick calltree 1 right\ndialog text 811 ; text 808 ; text 809 ; text 810 ; text 812 ; ok\n"
                            "command 32983\n";
  auto r = probe("model load out C:\\src\\six.c\nframe\nview tree\n" + steps);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  using anatest::after;
  EXPECT_EQ(after(r.out, "command 32983"), (Lines{"dialog 710 Function Information", "text 811 six.c", "text 808 main",
                                                  "text 809 C", "text 810 120",
                                                  "text 812 The file's time cannot be read.", "handled"}));
  std::ofstream(dir_ / "six.c") << "int main(void) { return 0; }\n";
  fs::last_write_time(dir_ / "six.c", fs::file_time_type::clock::now());
  r = probe("model load out C:\\src\\six.c\nframe\nview tree\n" + steps);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const Lines d = after(r.out, "command 32983");
  ASSERT_EQ(d.size(), 7u) << r.out;
  // 2638's form: year/month/day hours:minutes:seconds.
  EXPECT_EQ(d[5].size(), std::string("text 812 2026/01/01 00:00:00").size()) << d[5];
  EXPECT_EQ(d[5].substr(13, 1) + d[5].substr(16, 1) + d[5].substr(22, 1), "//:") << d[5];
}

TEST_F(TextViewsProbe, CallTreeExternalsArgumentCheckSaveAndPrint) {
  auto r = probe(
      "model load out C:\\src\\six.c\nframe\nview tree\ncommand 32912\nrows calltree\nupdate 32912\n"
      "answer second gamma\nrowclick calltree 4 right\ncommand 33012\nviews\n"
      "answer second printf\nrowclick calltree 1 right\ncommand 33012\n"
      "activate CGraphTDoc\nanswer file " + (dir_ / "tree.txt").string() + "\ncommand 33030\nprint tprint.txt\n"
      "answer file " + (dir_ / "no/such/tree.txt").string() + "\ncommand 33030\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  using anatest::after;
  const Lines rows = after(r.out, "rows calltree");
  ASSERT_EQ(rows.size(), 10u) << r.out;
  EXPECT_EQ(rows[9], "row 9 2 3 printf");  // external: its plain name, image 3
  EXPECT_EQ(after(r.out, "update 32912"), (Lines{"update 32912 enabled=1 checked=1"}));
  // alpha and gamma call each other: the graph of the call opens.
  EXPECT_EQ(after(r.out, "views").back(), "doc\tCArgGraphDoc\tArgument graph: alpha - gamma\tactive");
  EXPECT_EQ(after(r.out, "command 33012", 1), (Lines{"box\tinfo\t2645\tprintf is an external function.", "handled"}));
  EXPECT_EQ(after(r.out, "command 33030"), (Lines{"textname", "handled"}));
  // 10 items: 21 lines, the connectors between them.
  std::vector<std::string> saved;
  std::istringstream in(read("tree.txt"));
  for (std::string l; std::getline(in, l);) saved.push_back(l);
  ASSERT_EQ(saved.size(), 21u);
  EXPECT_EQ(saved[0], "Call tree");
  EXPECT_EQ(saved[1], "  |");
  EXPECT_EQ(saved[2], "  +-[C]main (120)");
  EXPECT_EQ(saved[3], "    |");
  EXPECT_EQ(saved[18], "    +-[/]printf");
  EXPECT_EQ(after(r.out, "print tprint.txt"), (Lines{"printed 1"}));
  // A folder that is not there: the file error's box, nothing left behind.
  const Lines failed = after(r.out, "command 33030", 1);
  ASSERT_EQ(failed.size(), 3u) << r.out;
  EXPECT_EQ(failed[1].rfind("box\twarning\t", 0), 0u) << failed[1];
  EXPECT_FALSE(fs::exists(dir_ / "no"));
  const std::string printed = read("tprint.txt");
  EXPECT_NE(printed.find("\"[Call tree]\""), std::string::npos);
  EXPECT_NE(printed.find("\"  +-[C]main (120)\""), std::string::npos);
}

// The windows are reached from the frame's menus over the project's
// analysis.
TEST_F(TextViewsProbe, FrameMenusOpenTheWindows) {
  auto r = project_probe("command 33027\nwait\nviews\ncommand 32913\ncommand 32927\ncommand 32928\n"
                         "command 33049\ncommand 32927\nviews\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  using anatest::after;
  EXPECT_EQ(after(r.out, "views"), (Lines{"doc\tCGraphTDoc\tCall tree\tactive"}));
  EXPECT_EQ(after(r.out, "command 32913"),
            (Lines{"box\tinfo\t2085\tThe analysis holds no global variable.", "handled"}));
  // Each check once; the second inline check activates the first.
  EXPECT_EQ(after(r.out, "views", 1),
            (Lines{"doc\tCGraphTDoc\tCall tree", "doc\tCChkInlineDoc\tInline check\tactive",
                   "doc\tCConstCheckDoc\tConst check", "doc\tCStaticCheckDoc\tStatic check"}));
}

// A new inline size limit from the analysis options (32883) rebuilds the
// open inline check: the candidates up to the new size show; the dialog
// left with the same limit changes nothing.
TEST_F(TextViewsProbe, TheInlineCheckFollowsANewInlineSizeLimit) {
  auto r = project_probe("command 33027\nwait\ncommand 32927\ntext\n"
                         "dialog type 839 4 ; ok\ncommand 32883\ntext\ndialog type 839 3 ; ok\ncommand 32883\ntext\n"
                         "textsel 3 0\ndialog ok\ncommand 32883\ntext\nviews\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  using anatest::after;
  // The limit 3: fifteen_chars_x (size 4) is left out; 4 lists it; 3
  // again drops it.
  const Lines none{"No function is a candidate for inline expansion.", ""};
  EXPECT_EQ(TextOf(after(r.out, "text")), none) << r.out;
  const Lines listed = TextOf(after(r.out, "text", 1));
  ASSERT_EQ(listed.size(), 4u) << r.out;
  EXPECT_EQ(listed[2], "fifteen_chars_x           4      six.c");
  EXPECT_EQ(TextOf(after(r.out, "text", 2)), none) << r.out;
  // The same limit again: no rebuild, the caret stays.
  EXPECT_EQ(after(r.out, "text", 3).back(), "text lines=2 sel=3,0");
}

// Closing the call tree: beside a call graph nothing else goes; as the
// last analysis window it closes every window and frees the analysis.
TEST_F(TextViewsProbe, ClosingTheCallTreeClosesItsReports) {
  const std::string reports = "view tree\nview report inline\nview report static\n";
  auto r = probe("model load out C:\\src\\six.c\nframe\n" + reports + "view graph\nactivate CGraphTDoc\ncloseview\nviews\n" +
                 "viewflags\nactivate CAnaDoc\ncloseview\n" + reports + "activate CGraphTDoc\ncloseview\nviews\nviewflags\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  using anatest::after;
  Lines left = after(r.out, "views");
  for (std::string& l : left) l = l.substr(0, l.find('\t', 4));
  EXPECT_EQ(left, (Lines{"doc\tCChkInlineDoc", "doc\tCStaticCheckDoc", "doc\tCAnaDoc"})) << r.out;
  EXPECT_EQ(after(r.out, "viewflags").at(0), "viewflags graph=1 tree=0 hier=0 friend=0 databases=1 globals=0");
  EXPECT_TRUE(after(r.out, "views", 1).empty()) << r.out;
  EXPECT_EQ(after(r.out, "viewflags", 1).at(0), "viewflags graph=0 tree=0 hier=0 friend=0 databases=0 globals=0");
}

// six.q with the logic records of main in its source six.c.
void WriteLogicFixture(const fs::path& dir) {
  // main is defined at line 3.
  const std::string text = "/* six */\n\nint main(void)\n{\n  x = count + 1;\n  if (x)\n    y();\n}\n";
  std::ofstream(dir / "six.c", std::ios::binary) << text;
  auto at = [&](int line, int32_t& start, int32_t& end) {
    size_t pos = 0;
    for (int i = 1; i < line; ++i) pos = text.find('\n', pos) + 1;
    start = static_cast<int32_t>(pos);
    end = static_cast<int32_t>(text.find('\n', pos)) - 1;
  };
  auto rec = [&](uint8_t kind, int line, uint8_t nest, uint8_t flags = 0) {
    kzanatest::LogRecord r;
    r.kind = kind;
    r.line = line;
    r.nest = nest;
    r.flags = flags;
    at(line, r.start, r.end);
    return r;
  };
  kzanatest::LogBuilder log;
  log.file(0, (dir / "six.c").string()).block({rec(2, 3, 0), rec(0, 5, 1), rec(4, 6, 1), rec(0, 7, 2), rec(255, 8, 1)});
  kzanatest::QdbBuilder b = kzanatest::SixFunctions();
  std::ofstream(dir / "out/six.q", std::ios::binary) << log.into(b.build());
}

// Print preview (57609) of a report, the call tree and the logic chart
// shows the pages that printing makes.
TEST_F(TextViewsProbe, PrintPreviewShowsThePrintedPages) {
  WriteLogicFixture(dir_);
  auto r = probe("model load out C:\\src\\six.c\nframe\nview report static\ncommand 57609\npreview report.txt\n"
                 "view tree\ncommand 57609\npreview tree.txt\nview graph\nstate selected=main\n"
                 "command 32892\ncommand 57609\npreview chart.txt\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  using anatest::after;
  for (const char* f : {"report", "tree", "chart"})
    EXPECT_EQ(after(r.out, std::string("preview ") + f + ".txt"), (Lines{"preview pages=1"})) << f << r.out;
  EXPECT_NE(read("tree.txt").find("main"), std::string::npos) << read("tree.txt");
  EXPECT_NE(read("chart.txt").find("\"(inc)(line)\""), std::string::npos) << read("chart.txt");
  EXPECT_NE(read("report.txt").find("\"No function is a candidate for static.\""), std::string::npos) << read("report.txt");
}

TEST_F(TextViewsProbe, LogicChartFromTheGraphSearchedAndSwitched) {
  WriteLogicFixture(dir_);
  auto r = probe(
      "model load out C:\\src\\six.c\nframe\nview graph\nstate selected=main\ncommand 32892\nviews\nlogic\n"
      "logicpress 29 3\ndialog text 825 ; ok\ncommand 32889\nlogic 3 3\nupdate 32924\ncommand 32924\nlogic 3 3\n"
      "logicpress 1 1\ndialog text 825 ; ok\ncommand 32889\n"
      "logicrec rec.txt\nprint lprint.txt\ncommand 32918\nlogic\nactivate CAnaDoc\nstate selected=alpha\n"
      "command 32892\nviews\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  using anatest::after;
  EXPECT_EQ(after(r.out, "views"), (Lines{"doc\tCAnaDoc\tGraph Flow", "doc\tCLogicDoc\tLogic chart  [six.c]\tactive"}));
  // Opened at main's definition, drawn bold.
  EXPECT_EQ(after(r.out, "logic"),
            (Lines{"logic rows=7 width=20 shift=0 top=0 left=0 groups=0",
                   "line 2 1 2 0 \"      00003      \" \"int main(void)\" bold",
                   "line 3 2 0 0 \"      00005      \" \"  x = count + 1;\"",
                   "line 4 2 4 0 \"      00006      \" \"  if (x)\"", "line 5 3 0 0 \"      00007      \" \"    y();\"",
                   "line 6 1 255 0 \"      00008      \" \"}\""}));
  // The press on count starts the dialog with it; one group found.
  EXPECT_EQ(after(r.out, "logicpress 29 3"), (Lines{"menu 32889 32924 32923 32918 32917 32922"}));
  EXPECT_EQ(after(r.out, "command 32889"), (Lines{"dialog 704 Find in the Logic Chart", "text 825 count",
                                                  "box\tinfo\t2081\t1 places were found.", "handled"}));
  EXPECT_EQ(after(r.out, "logic 3 3"), (Lines{"logic rows=7 width=20 shift=0 top=0 left=0 groups=1",
                                              "line 3 2 0 0 \"      00005      \" \"  x = count + 1;\" current"}));
  EXPECT_EQ(after(r.out, "update 32924"), (Lines{"update 32924 enabled=1 checked=0"}));
  // Off the texts: the last search text.
  EXPECT_EQ(after(r.out, "command 32889", 1)[1], "text 825 count");
  const std::string rec = read("rec.txt");
  EXPECT_NE(rec.find("TextOut 0 6 \"(inc)(line)\" 0000FF\nEllipse 97 6 109 18 2\n"), std::string::npos) << rec;
  EXPECT_NE(rec.find("TextOut 138 37 \"  x = count + 1;\" 008000"), std::string::npos) << rec;  // the current hit
  EXPECT_NE(rec.find("TextOut 121 25 \"int main(void)\" 000000"), std::string::npos) << rec;   // bold: twice
  // Printed: the head line, the page number, the chart 72 units down.
  EXPECT_EQ(after(r.out, "print lprint.txt"), (Lines{"printed 1"}));
  const std::string printed = read("lprint.txt");
  EXPECT_NE(printed.find("\"page   1\""), std::string::npos) << printed;
  EXPECT_NE(printed.find("\"main(six.c)\""), std::string::npos) << printed;
  EXPECT_NE(printed.find("\"(inc)(line)\""), std::string::npos) << printed;
  // Without the plain statements the rows close up.
  EXPECT_EQ(after(r.out, "logic", 1).at(0), "logic rows=5 width=14 shift=0 top=0 left=0 groups=0");
  // Another function of the same database re-targets the open chart.
  EXPECT_EQ(after(r.out, "views", 1), (Lines{"doc\tCAnaDoc\tGraph Flow", "doc\tCLogicDoc\tLogic chart  [six.c]\tactive"}));
}

// A C++ database: its chart's logic database is made on a worker by the
// fake driver (logic/b.q, which holds no logic records).
TEST_F(TextViewsProbe, LogicDatabaseOfACppSourceIsMadeOnAWorker) {
  fs::create_symlink(kztest::aid_path("fake_anatool"), dir_ / "root/bin/anadrive");
  fs::create_directories(dir_ / "src");
  std::ofstream(dir_ / "src/b.cpp") << "int b() { return 0; }\n";
  kzanatest::QdbBuilder b(true);
  b.source("b.cpp").file(0, "b.cpp");
  const int32_t f = b.function_entry("bee");
  b.function(1, f, 0, {}, 1, 4);
  std::ofstream(dir_ / "out/b.q", std::ios::binary) << b.build();
  auto run = [&](const std::string& fail) {
    std::ofstream(dir_ / "script.txt", std::ios::binary)
        << "model load out C:\\src\\b.cpp\nframe\nview graph\nstate selected=bee()\ncommand 32892\ncommand 32892\n"
           "wait\nmessages\nviews\n";
    kztest::RunOptions o;
    o.cwd = dir_;
    o.env = {"KZSUITE_REGISTRY=" + (dir_ / "registry").string(), "KZSUITE_DRIVES=C=" + dir_.string(),
             "QT_QPA_PLATFORM=offscreen", "FAKE_ANATOOL_LOG=" + (dir_ / "log").string(), "FAKE_ANATOOL_FAIL=" + fail};
    return kztest::run({kztest::aid_path("anaprobe"), "--root", (dir_ / "root").string(), "script.txt"}, o);
  };
  auto r = run("");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  using anatest::after;
  // One run for the two requests (the second one is dropped), into logic/.
  const std::string log = kztest::read_file(dir_ / "log");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_NE(log.find("\t-dir=out/logic\t"), std::string::npos) << log;
  EXPECT_TRUE(fs::exists(dir_ / "out/logic/b.q"));
  // Its end opens the chart from what was made (here without records).
  EXPECT_EQ(after(r.out, "wait"),
            (Lines{"box\twarning\t2078\tThe analysis database holds no logic records.", "idle"}));
  EXPECT_NE(r.out.find("The logic database has been made."), std::string::npos) << r.out;
  fs::remove_all(dir_ / "out/logic");
  fs::remove(dir_ / "log");
  r = run("b.cpp");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("The logic database of b.cpp could not be made."), std::string::npos) << r.out;
  // A current logic database (newer than its source) opens at once; the
  // chart owns its bytes, and its window closes with the frame.
  std::ofstream(dir_ / "src/b.cpp") << "int bee() { return 0; }\n";
  kzanatest::LogBuilder log2;
  kzanatest::LogRecord def;
  def.kind = 2;
  def.line = 1;
  def.start = 0;
  def.end = 22;
  log2.file(0, (dir_ / "src/b.cpp").string()).block({def});
  fs::create_directories(dir_ / "out/logic");
  std::ofstream(dir_ / "out/logic/b.q", std::ios::binary) << log2.into(kzanatest::record("#Cpp", "") + "####");
  fs::last_write_time(dir_ / "out/logic/b.q", fs::last_write_time(dir_ / "src/b.cpp") + std::chrono::seconds(10));
  fs::remove(dir_ / "log");
  std::ofstream(dir_ / "script.txt", std::ios::binary)
      << "model load out C:\\src\\b.cpp\nframe\nview graph\nstate selected=bee()\ncommand 32892\nwait\nviews\n"
         "logic\nclose\n";
  kztest::RunOptions o;
  o.cwd = dir_;
  o.env = {"KZSUITE_REGISTRY=" + (dir_ / "registry").string(), "KZSUITE_DRIVES=C=" + dir_.string(),
           "QT_QPA_PLATFORM=offscreen", "FAKE_ANATOOL_LOG=" + (dir_ / "log").string()};
  r = kztest::run({kztest::aid_path("anaprobe"), "--root", (dir_ / "root").string(), "script.txt"}, o);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "log"));  // nothing was run
  EXPECT_EQ(after(r.out, "views").back(), "doc\tCLogicDoc\tLogic chart  [b.cpp]\tactive");
  EXPECT_EQ(after(r.out, "logic"), (Lines{"logic rows=3 width=23 shift=0 top=0 left=0 groups=0",
                                          "line 2 1 2 0 \"      00001      \" \"int bee() { return 0; }\" bold"}));
}

}  // namespace
