// Projects, their operations, tool runs, option edits, project file
// sections and the tool option data file, driven from outside through
// build/aids/prjmodel run scripts ("$D" is the scratch folder, "$CSV" the
// tool root's chip list).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <algorithm>

#include "script_run.h"

namespace kzprj {
namespace {

// Each test writes its run as one string of commands, one per line, and passes it to script(),
// with prepared answers to message boxes keyed by message number where it needs them. The run's
// whole output comes back in Output: tests check status first, then look up the lines that follow
// one echoed command with after(), or cut the raw text at an echoed command when the same command
// ran twice. State lasts between two script() calls of one test only through files in the scratch
// folder, which several tests use to write in one run and read in the next.
class ProjectTest : public ScriptTest {
 protected:
  // Ends with a newline so that further commands can be appended directly. Tests that need a mode
  // or type argument, or a folder of their own under $D, spell the project line out instead.
  const std::string new_project = "project $D sample.prj QC44011 $CSV\n";
};

TEST_F(ProjectTest, MembersAndClashes) {
  // The second unmodify clears the flag just before three requests that must be refused: a member
  // already there, a folder already there and a file of kind 9. The modified command after them
  // then shows that a refused request leaves the project unmodified. m1 and m2 get the same four
  // files and differ only in the last argument, 1 for a single configuration and 2 for several.
  Output r = script(new_project +
                 "unmodify\n"
                 "add src\\a.c - \"Source Files\"\n"
                 "unmodify\n"
                 "add src\\a.c\n"
                 "folder \"Source Files\"\n"
                 "add x.d 9\n"
                 "modified\n"
                 "add inc\\a.h - \"Include Files\"\n"
                 "cmembers Debug\n"
                 "project $D/m1 sample.prj QC44011 $CSV 1\n"
                 "add main.asm\nadd main.c\nadd a\\a.c\nadd b\\a.c\n"
                 "project $D/m2 sample.prj QC44011 $CSV 2\n"
                 "add main.asm\nadd main.c\nadd a\\a.c\nadd b\\a.c\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.after("folder").front(), "result 0");
  EXPECT_EQ(r.after("add x.d 9").front(), "result 0");
  EXPECT_EQ(r.after("modified"), std::vector<std::string>{"modified 0"});
  EXPECT_TRUE(r.contains("message 8104 ok E4240W:")) << r.out;
  // Only the C file is listed, although inc\a.h was added before the listing: a header has no
  // entry among the configuration's members.
  EXPECT_EQ(r.after("cmembers Debug"), std::vector<std::string>{"cmember 1 1 src\\a.c"});
  // The single-configuration project refuses the same object name and the
  // same file name; the other takes both.
  const std::string single = r.out.substr(r.out.find("/m1 "), r.out.find("/m2 ") - r.out.find("/m1 "));
  const std::string multi = r.out.substr(r.out.find("/m2 "));
  // Stepping on by one character after a hit keeps the search from finding the same place again,
  // and the loop ends at npos.
  auto count = [](const std::string& t, const std::string& what) {
    size_t n = 0;
    for (size_t p = 0; (p = t.find(what, p)) != std::string::npos; ++p) ++n;
    return n;
  };
  // Of the four adds main.asm and a\a.c are taken; main.c would give a second object named main
  // and b\a.c is a second a.c. That makes two messages and two results of 1 here, and four results
  // of 1 with no message in m2.
  EXPECT_EQ(count(single, "message 8105 ok E4241W:"), 2u) << single;
  EXPECT_EQ(count(single, "result 1"), 2u);
  EXPECT_EQ(count(multi, "message 81"), 0u) << multi;
  EXPECT_EQ(count(multi, "result 1"), 4u);
  EXPECT_NE(single.find("\\rmain\\r"), std::string::npos);
}

TEST_F(ProjectTest, Notices) {
  // The requests are not passed on one for one. A 2 follows each of the first two 0s although no 2
  // was asked for yet, repeated requests do not each give a notice, and the 6 and 3 asked for
  // after the last 1 give none.
  Output r = script(new_project +
                 "notify 0\nnotify 0\nnotify 1\nnotify 1\nnotify 8\n"
                 "config Release Debug\nnotify 0\nnotify 2 Release\nnotify 3 Debug\nnotify 2 -\n"
                 "notify 4\nnotify 5\nnotify 7\nnotify 1\nnotify 6\nnotify 3 Debug\n");
  ASSERT_EQ(r.status, 0) << r.out;
  std::vector<std::string> notices;
  // The text "notice " is seven characters long, so the value starts at p + 7 and runs to the
  // line's end; "notice 2" gives "2". The echoed commands say notify and so are not matched.
  for (size_t p = 0; (p = r.out.find("notice ", p)) != std::string::npos; p += 7)
    notices.push_back(r.out.substr(p + 7, r.out.find('\n', p) - p - 7));
  const std::vector<std::string> want = {"0", "2", "1", "0", "2", "1", "8", "0", "2", "3", "4", "5", "7", "1"};
  EXPECT_EQ(notices, want) << r.out;
}

TEST_F(ProjectTest, DirectoryAdds) {
  namespace fs = std::filesystem;
  // Projects p1 and p2 get folders of their own beside the directories to be added, which is why
  // the member paths below start with "..\".
  for (const char* sub : {"many", "few", "tree/s1/s2", "p1", "p2"}) fs::create_directories(file(sub));
  // The two directories stand on either side of the limit for one add: 1000 matching files are
  // refused with E4243W, 999 are all taken.
  for (int i = 0; i < 1000; ++i) test::write(file("many/f" + std::to_string(i) + ".c"), "");
  for (int i = 0; i < 999; ++i) test::write(file("few/f" + std::to_string(i) + ".c"), "");
  test::write(file("tree/t.c"), "");
  test::write(file("tree/s1/u.c"), "");
  test::write(file("tree/s1/s2/v.asm"), "");
  Output r = script(
      "project $D/p1 sample.prj QC44011 $CSV\n"
      "adddir $D/many *.c 0 0\n"
      "adddir $D/few *.c;*.asm 0 0\n"
      "adddir $D/tree *.c;*.asm 1 0 \"Source Files\"\n"
      "tree\n"
      "project $D/p2 sample.prj QC44011 $CSV 1\n"
      "adddir $D/tree *.c;*.asm 1 0 \"Source Files\"\n"
      "tree\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.contains("message 8107 ok E4243W:"));
  EXPECT_TRUE(r.has("bits 1"));
  const auto tree1 = r.after("tree");
  size_t files = 0;
  // The comparison adds 1 for each line that holds the prefix, so files ends as the number of
  // members from the directory few.
  for (const auto& l : tree1) files += l.find("file 1 ..\\few\\") != std::string::npos;
  EXPECT_EQ(files, 999u);
  // Each folder level indents by two spaces, so v.asm, inside Source Files, s1 and s2, stands
  // after six. The number after "file" is the kind: 1 for the C files, 2 for the assembler file.
  for (const char* want : {"folder Source Files", "  folder s1", "    folder s2", "      file 2 ..\\tree\\s1\\s2\\v.asm",
                           "    file 1 ..\\tree\\s1\\u.c", "  file 1 ..\\tree\\t.c"})
    EXPECT_NE(std::find(tree1.begin(), tree1.end(), want), tree1.end()) << want;
  // The refusal covers the whole directory: not even the first 999 files of many may show up in
  // the tree.
  EXPECT_EQ(std::find_if(tree1.begin(), tree1.end(), [](const std::string& l) { return l.find("many") != l.npos; }),
            tree1.end());
  // In the single-configuration project every file goes into the one folder.
  const std::string single = r.out.substr(r.out.find("/p2 "));
  // The lines are compared as one run of text, which proves the order as well: t.c, then u.c, then
  // v.asm, all at the same depth directly under Source Files.
  EXPECT_NE(single.find("folder Source Files\n  file 1 ..\\tree\\t.c\n  file 1 ..\\tree\\s1\\u.c\n  file 2 "
                        "..\\tree\\s1\\s2\\v.asm\n"),
            std::string::npos)
      << single;
  EXPECT_EQ(single.find("folder s1"), std::string::npos);
}

TEST_F(ProjectTest, ToolRuns) {
  std::filesystem::create_directories(file("src"));
  // The second argument of toolrun is the size allowed for the command. 4000 leaves ample room
  // here, so this run yields the real command whose length sets the tight limits of the next
  // script.
  Output first = script(new_project + "add src\\a.c\nadd src\\b.asm\nadd inc\\a.h\n"
                     "toolrun 2 4000 src\\a.c\ntoolrun 5 4000\ntoolrun 0 4000 src\\a.c\n");
  ASSERT_EQ(first.status, 0) << first.out;
  // A run that is made prints three lines: result, command and outname. The linker's command names
  // the option file sample.opl and not the source file passed to toolrun.
  const auto lnk = first.after("toolrun 2");
  ASSERT_EQ(lnk.size(), 3u);
  EXPECT_EQ(lnk[0], "result 1");
  EXPECT_NE(lnk[1].find("sample.opl"), std::string::npos);
  EXPECT_EQ(lnk[1].find("a.c"), std::string::npos);
  // Tool 5 makes no command, and its result is 0 with both texts empty, the same answer as for a
  // command that does not fit.
  EXPECT_EQ(first.after("toolrun 5"), (std::vector<std::string>{"result 0", "command ", "outname "}));
  // substr(8) drops the leading "command ". With a command of 60 characters n is 60 and n1 is 61:
  // the size must exceed the length by one, so 60 is refused and 61 accepted. This holds only
  // while the second script builds the same project with the same members in the same folder,
  // since another path would change the length.
  const std::string cmd = first.after("toolrun 0")[1].substr(8);
  const std::string n = std::to_string(cmd.size()), n1 = std::to_string(cmd.size() + 1);
  // The option data file is kept unless the run asks to write it always.
  Output r = script(new_project + "add src\\a.c\nadd src\\b.asm\nadd inc\\a.h\n"
                 "toolrun 0 " + n + " src\\a.c\n"
                 "toolrun 0 " + n1 + " src\\a.c 0\n"
                 "deprun src\\b.asm 4000\n"
                 "lists src\\a.c\nlists inc\\a.h\nconverters\n");
  ASSERT_EQ(r.status, 0) << r.out;
  // The space after n keeps the lookup from matching a longer number that starts with the same
  // digits.
  EXPECT_EQ(r.after("toolrun 0 " + n + " "), (std::vector<std::string>{"result 0", "command ", "outname "}));
  EXPECT_EQ(r.after("toolrun 0 " + n1)[0], "result 1");
  EXPECT_EQ(r.after("deprun")[0], "result 1");
  // The dependency run leaves its option file on disk under the source's name, in the
  // configuration's OPT folder.
  EXPECT_TRUE(std::filesystem::exists(file("Debug/OPT/b.oai")));
  EXPECT_EQ(r.after("lists src\\a.c").size(), 2u);
  EXPECT_EQ(r.after("lists inc\\a.h").size(), 0u);
  EXPECT_EQ(r.after("converters").size(), 4u);
  // The last argument, 3, sets the project's type. This type has no converters and a single list
  // file for its target, against four converters for the default type above.
  Output lib = script("project $D/lib sample.prj QC44011 $CSV 2 3\nconverters\nlists target\n");
  EXPECT_EQ(lib.after("converters").size(), 0u) << lib.out;
  EXPECT_EQ(lib.after("lists target").size(), 1u) << lib.out;
}

// A quoted path of the librarian's or converter's option text that holds
// '"' would end its quotes early: the run is refused with E4213W naming
// it, and no command is made.
TEST_F(ProjectTest, ToolRunRefusesAQuotedPathHoldingAQuote) {
  std::filesystem::create_directories(file("lib/src"));
  // The quote is accepted when the member is added; it is refused only when the tool run puts the
  // path between quotes.
  Output r = script("project $D/lib sample.prj QC44011 $CSV 2 3\nadd src\\a\"b.asm\nadd src\\c.asm\ntoolrun 3 4000\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto run = r.after("toolrun 3");
  // The output of the run also carries the message, so the result and the empty command are
  // searched for instead of being read at fixed places.
  ASSERT_GE(run.size(), 2u) << r.out;
  EXPECT_NE(r.out.find("E4213W"), std::string::npos) << r.out;
  // The message names the object made from the member, a"b.obj, since that is the path the
  // librarian's options hold, not the source.
  EXPECT_NE(r.out.find("a\"b.obj"), std::string::npos) << r.out;
  EXPECT_NE(std::find(run.begin(), run.end(), "result 0"), run.end()) << r.out;
  EXPECT_NE(std::find(run.begin(), run.end(), "command "), run.end()) << r.out;
  // The same kind of project with only the plain member succeeds, which ties the refusal above to
  // the quote alone.
  Output ok = script("project $D/ok sample.prj QC44011 $CSV 2 3\nadd src\\c.asm\ntoolrun 3 4000\n");
  EXPECT_EQ(ok.after("toolrun 3")[0], "result 1") << ok.out;
}

TEST_F(ProjectTest, WriteAlwaysKeepsOrRewritesTheOptionDataFile) {
  // Both runs in one script: the project's files exist, then one is changed.
  const std::string opc = file("Debug/OPT/sample.opc");
  Output made = script(new_project);
  ASSERT_EQ(made.status, 0);
  ASSERT_TRUE(std::filesystem::exists(opc));
  // The project is read back so that creation does not rewrite the file.
  Output w = script(new_project + "write $D/sample.prj\ndat-write $D/sample.dat\n");
  ASSERT_EQ(w.status, 0) << w.out;
  // A marker no run would write by itself: if the text is still there afterwards, the file was
  // left alone.
  test::write(opc, "kept");
  // The files were written before any member was added, so each run has to add src\a.c again
  // before it can run the tool on it.
  const std::string read = "read $D/sample.prj\ndat-read $D/sample.dat\nadd src\\a.c\n";
  Output k = script(read + "toolrun 0 4000 src\\a.c 0\n");
  ASSERT_EQ(k.status, 0) << k.out;
  EXPECT_EQ(test::read(opc), "kept") << k.out;
  // The keeping run comes first because this one, with the flag 1, destroys the marker.
  Output a = script(read + "toolrun 0 4000 src\\a.c 1\n");
  ASSERT_EQ(a.status, 0) << a.out;
  EXPECT_NE(test::read(opc), "kept");
}

// The aid's save is the manager's Save Project: both files written and
// the project no longer modified, the option files holding the options
// set before it (as the manager's option edits leave them); an option
// data file that cannot be written (here a folder) named (E4133W) before
// anything is written.
TEST_F(ProjectTest, TheAidSavesAsTheManagerDoes) {
  Output saved = script(new_project + "add src\\a.c\nsetopt 0 \"-O 2\\r\\n-g\\r\\n\" \"\"\nsave\nmodified\n");
  ASSERT_EQ(saved.status, 0) << saved.out;
  EXPECT_EQ(saved.after("save"), std::vector<std::string>{"result 1"}) << saved.out;
  EXPECT_EQ(saved.after("modified"), std::vector<std::string>{"modified 0"}) << saved.out;
  const std::string prj = test::read(file("sample.prj"));
  ASSERT_NE(prj.find("a.c"), std::string::npos) << prj;
  const std::string opc = test::read(file("Debug/OPT/sample.opc"));
  // rfind with position 0 can match only at the start of the text, so a result of 0 means "begins
  // with"; the tests below use it the same way. The options come out in the tool's own order, -g
  // before -O 2, although they were set the other way round.
  EXPECT_EQ(opc.rfind("-g\r\n-O 2\r\n", 0), 0u) << opc;
  // The -O that was set takes the place of the earlier level; both in one file would leave the
  // outcome to the order of the options.
  EXPECT_EQ(opc.find("-O 0"), std::string::npos) << opc;
  // A folder under the data file's name cannot be opened for writing, so the save fails at that
  // file without any change to access rights.
  std::filesystem::remove(file("sample.dat"));
  std::filesystem::create_directory(file("sample.dat"));
  Output refused = script(new_project + "save\nmodified\n");
  ASSERT_EQ(refused.status, 0) << refused.out;
  const auto lines = refused.after("save");
  ASSERT_EQ(lines.size(), 2u) << refused.out;
  EXPECT_EQ(lines[0].rfind("message 8052 ok E4133W: ﾌｧｲﾙが書き込めません。", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("sample.dat"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1], "result 0");
  EXPECT_EQ(refused.after("modified"), std::vector<std::string>{"modified 1"}) << refused.out;
  // The second script's project has no src\a.c, so a project file written by the refused save
  // would differ from the first one. Equal text proves that the data file was checked before the
  // project file was touched.
  EXPECT_EQ(test::read(file("sample.prj")), prj);
}

TEST_F(ProjectTest, OptionEdits) {
  // Texts are escaped twice, once for C++ and once for the script: the source's \\t reaches the
  // script as \t and becomes a tab there. Tabs separate the entries of a list, so "a\tb" asks for
  // two include folders.
  Output r = script(new_project +
                 "add src\\a.c\n"
                 "edit itron src\\a.c 1\n"
                 "edit model - 7\n"
                 "setopt 0 \"-I \\\"B\\\"\\r\\n\" \"\"\n"
                 "edit include - 0 \"a\\tb\" 1\n"
                 "option 0\n"
                 "edit section 1000 \"A/B\\tC\"\n"
                 "edit rom R1 0 100\nedit rom R1 10 200\n"
                 "edit autolocate -1\n"
                 "option 2\n"
                 "edit autolocate 0\n"
                 "option 2\n"
                 "edit bank-new 4\nedit bank-set 1 1\nedit bank-set 3 1\nedit bank-free 4\n"
                 "edit bank-new 4\nedit bank-new 2\nedit bank-free 2\n"
                 "edit bank-set 0 1\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.after("edit itron").back(), "result 0");
  EXPECT_EQ(r.after("edit model").back(), "result 1");
  const auto cpl = r.after("option 0");
  // Folder names are compared without regard to case: -I "B" is there already, so of the list a
  // and b only a is added.
  EXPECT_NE(std::find(cpl.begin(), cpl.end(), "option -I \"B\""), cpl.end());
  EXPECT_NE(std::find(cpl.begin(), cpl.end(), "option -I \"a\""), cpl.end());
  EXPECT_EQ(std::find(cpl.begin(), cpl.end(), "option -I \"b\""), cpl.end());
  const auto lnk = r.after("option 2");
  // In one section entry the tab becomes "+", while the "/" stays as given, and the address 1000
  // is read as hexadecimal and written with eight digits.
  EXPECT_NE(std::find(lnk.begin(), lnk.end(), "option -sc A/B+C=0x00001000"), lnk.end());
  // The second edit of R1 replaces the first. Exactly one -ro line may remain, and it has to hold
  // the later values, 10 and 200.
  EXPECT_EQ(std::count_if(lnk.begin(), lnk.end(), [](const std::string& l) { return l.rfind("option -ro R1", 0) == 0; }), 1);
  EXPECT_NE(std::find(lnk.begin(), lnk.end(), "option -ro R1=0x00000010/0x00000200"), lnk.end());
  EXPECT_EQ(std::count_if(lnk.begin(), lnk.end(), [](const std::string& l) { return l.rfind("option -AL", 0) == 0; }), 0);
  // option 2 is listed twice, and lnk holds the first listing, made while autolocate was -1 and so
  // without any -AL. The second is cut out from the later edit on, where 0 is written as an option
  // of its own.
  const std::string second = r.out.substr(r.out.find("> edit autolocate 0"));
  EXPECT_NE(second.find("option -AL 0\n"), std::string::npos);
  // Banks 1 and 3 were switched on one at a time, and the listing gathers them in one line. Once
  // the banks are freed the line is empty, and a later bank-set is refused with result 0.
  EXPECT_TRUE(r.has("banks 1,3"));
  EXPECT_EQ(r.after("edit bank-free 2"), (std::vector<std::string>{"banks ", "result 1"}));
  EXPECT_EQ(r.after("edit bank-set 0 1"), std::vector<std::string>{"result 0"});
}

TEST_F(ProjectTest, MoreLinkerAndIncludeEdits) {
  // The refused include edits each have one argument out of range: tool 2, an empty list and mode
  // 3. They run before the listings, so anything they left behind would be seen there.
  Output r = script(new_project +
                    "edit section 1000 \"A/B\\tC\"\nedit del-section A\nedit maplist 0\nedit entry _start\n"
                    "edit ram R2 0 10\nedit include - 1 \"x\\ty\" 2\nedit remove-include X - 1\n"
                    "edit include - 2 x 1\nedit include - 1 \"\" 1\nedit include - 1 x 3\n"
                    "option 2\noption 1\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto lnk = r.after("option 2"), as = r.after("option 1");
  // Deleting A takes the whole part A/B out of "A/B+C", and C keeps the entry's address
  // 0x00001000.
  for (const char* want : {"option -sc C=0x00001000", "option -e _start", "option -ra R2=0x00000000/0x00000010"})
    EXPECT_NE(std::find(lnk.begin(), lnk.end(), want), lnk.end()) << want;
  // The space after -m is part of the match, so that a longer option beginning with the same
  // letter is not counted.
  EXPECT_EQ(std::count_if(lnk.begin(), lnk.end(), [](const std::string& l) { return l.rfind("option -m ", 0) == 0; }),
            0);
  // The list added x and y, and the removal was asked for as X: case does not matter there either,
  // and only y is left.
  EXPECT_NE(std::find(as.begin(), as.end(), "option -I \"y\""), as.end());
  EXPECT_EQ(std::find(as.begin(), as.end(), "option -I \"x\""), as.end());
  for (const char* refused : {"edit include - 2 x 1", "edit include - 1 \"\" 1", "edit include - 1 x 3"})
    EXPECT_EQ(r.after(refused), std::vector<std::string>{"result 0"}) << refused;
}

TEST_F(ProjectTest, MoveIncludeEntryBefore) {
  struct Case {
    const char* list;
    const char* want;
  };
  // D is moved to stand directly before R: X R Y D becomes X D R Y. When R is not in the list, D
  // goes to the end, so D X becomes X D; when D is not in the list, nothing changes. The edit
  // reports 1 in all four cases.
  const Case cases[] = {{"X\\tR\\tY\\tD", "X D R Y "}, {"R\\tX\\tD", "D R X "}, {"D\\tX", "X D "}, {"X\\tY", "X Y "}};
  for (const auto& c : cases) {
    Output r = script(new_project + "edit include - 1 \"" + c.list + "\" 2\nedit move-include - 1 R D\noption 1\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.after("edit move-include").back(), "result 1");
    std::string got;
    // The opening part of the line, up to and including the first quote, is 11 characters, and the
    // closing quote is one more. For the 13 characters of a one-letter entry this leaves 13 - 12 =
    // 1, the name itself.
    for (const auto& l : r.after("option 1"))
      if (l.rfind("option -I \"", 0) == 0) got += l.substr(11, l.size() - 12) + " ";
    EXPECT_EQ(got, c.want) << c.list;
  }
}

TEST_F(ProjectTest, MemberSectionsWriteAndReadBack) {
  // c.c is added after the header but has to be written before it, because the file follows the
  // folders. The name A differs from a.c's own only in case, so no OutName line is expected for
  // it, unlike b for c.c.
  Output w = script(new_project +
                 "add src\\a.c - \"Source Files\"\n"
                 "add inc\\a.h - \"Include Files\"\n"
                 "add src\\c.c - \"Source Files\"\n"
                 "outname src\\a.c A\n"
                 "outname src\\c.c b\n"
                 "deps src\\a.c Debug inc\\a.h\n"
                 "linked src\\c.c Debug 0\n"
                 "step 0 \"\" exe.exe opt dir \"a.obj\\r\\nb.obj\"\n"
                 "write $D/sample.prj\n"
                 "read $D/sample.prj\n"
                 "tree\ncmembers Debug\nsteps\nmembers full\n");
  ASSERT_EQ(w.status, 0) << w.out;
  const std::string prj = test::read(file("sample.prj"));
  // F0 holds the number of lines that follow. In [MEMBER-Debug] the first field counts the
  // dependencies, so a.c starts with 1 and has a line F2-1, and the third is the linked flag, 0
  // for c.c. The step's empty title is stored as NoTitle, and its data is split into one entry per
  // line.
  for (const char* want :
       {"[MEMBER]\r\nF0=5\r\nF1=0 f Source Files\r\nF2=0 c src\\a.c\r\nF3=0 c src\\c.c\r\nF3-OutName=b\r\n"
        "F4=0 f Include Files\r\nF5=0 h inc\\a.h\r\n",
        "[MEMBER-Debug]\r\nF0=3\r\nF1=0 m 1 Debug\\ABS\\sample.abs\r\nF2=1 c 1 src\\a.c\r\nF2-1=- inc\\a.h\r\n"
        "F3=0 c 0 src\\c.c\r\n",
        "[Version]\r\nDLLVer=02.5007.00.1\r\nPRJVer=1\r\n",
        "[DirInfo-Debug]\r\nCONFIG=Debug\\\r\nOBJ=Debug\\OBJ\\\r\nLST=Debug\\LST\\\r\nOPT=Debug\\OPT\\\r\n",
        "[AsmBefore]\r\nCount=1\r\nT0-Title=NoTitle\r\n", "T0-FileData-0=a.obj\r\nT0-FileData-1=b.obj\r\nT0-FileDataCount=2\r\n",
        "[ConfigAfter]\r\nCount=0\r\n"})
    EXPECT_NE(prj.find(want), std::string::npos) << want << "\n" << prj;
  EXPECT_EQ(w.has("version 1"), true);
  EXPECT_EQ(w.has("result 1"), true);
  const auto tree = w.after("tree");
  const std::vector<std::string> want_tree = {"folder Source Files", "  file 1 src\\a.c", "  file 1 src\\c.c",
                                              "folder Include Files", "  file 16 inc\\a.h", "folder Dependencies",
                                              "folder Debug"};
  EXPECT_EQ(tree, want_tree);
  EXPECT_EQ(w.after("cmembers Debug"),
            (std::vector<std::string>{"cmember 1 1 src\\a.c", "  dep inc\\a.h", "cmember 0 1 src\\c.c"}));
  // The last line of the data was given without a line end and comes back with one, as the entries
  // are joined again with an end after each.
  EXPECT_EQ(w.after("steps"), std::vector<std::string>{"step AsmBefore NoTitle|exe.exe|opt|dir|a.obj\\r\\nb.obj\\r\\n"});
  // The one output name of its own is read back; the others follow the names.
  std::vector<std::string> out_names;
  // The space after "member 1" keeps other kinds that start with the same digit, such as 14, out.
  // The output name is the last field, hence the search for "| " from the right.
  for (const std::string& line : w.after("members full"))
    if (line.rfind("member 1 ", 0) == 0) out_names.push_back(line.substr(line.rfind("| ") + 2));
  EXPECT_EQ(out_names, (std::vector<std::string>{"a", "b"})) << w.out;
  // The first configuration's folders are one level deep.
  EXPECT_TRUE(std::filesystem::is_directory(file("Debug/OBJ")));
  EXPECT_TRUE(std::filesystem::is_directory(file("Debug/LST")));
  EXPECT_FALSE(std::filesystem::exists(file("Debug/Debug")));
}

// Members read from a project file resolve as the same texts added one by
// one: files of the project's folder, of folders below and above it, of
// another drive, of a folder named with a double-byte character, several
// in one folder and one name in two folders.
TEST_F(ProjectTest, MembersReadResolveAsAdded) {
  Output r = script(new_project +
                    "add a.c\nadd src\\b.c\nadd src\\c.asm\nadd src\\sub\\a.c\nadd ..\\up\\d.c\nadd C:\\x\\e.c\n"
                    "add \xE8\xA1\xA8\\f.c\nadd src\\..\\g.c\nadd h.lib\n"
                    "members full\nwrite $D/sample.prj\nread $D/sample.prj\nmembers full\n");
  ASSERT_EQ(r.status, 0) << r.out;
  std::vector<std::string> added, read;
  bool second = false;
  std::istringstream lines(r.out);
  for (std::string l; std::getline(lines, l);) {
    // The echoed read command divides the output: member lines before it come from the adds, those
    // after it from the file.
    if (l.rfind("> read ", 0) == 0) second = true;
    if (l.rfind("member ", 0) == 0) (second ? read : added).push_back(l);
  }
  // The file lists them in the window's order.
  std::sort(added.begin(), added.end());
  std::sort(read.begin(), read.end());
  // Nine files were added, and the project's own four folders make 13. The count also keeps the
  // comparison below from passing with two empty lists.
  EXPECT_EQ(added.size(), 13u) << r.out;  // the four folders too
  EXPECT_EQ(read, added) << r.out;
}

TEST_F(ProjectTest, MemberLinesAsRead) {
  const std::string head =
      "[Version]\r\nDLLVer=1\r\nPRJVer=1\r\n[DirInfo-Debug]\r\nCONFIG=Debug\\\r\nOBJ=Debug\\OBJ\\\r\n"
      "LST=Debug\\LST\\\r\nOPT=Debug\\OPT\\\r\n[MEMBER-Debug]\r\nF0=1\r\nF1=0 m 1 Debug\\ABS\\s.abs\r\n";
  // F2 writes its kind in capitals and F4 has no path. Neither gives a member, but the lines
  // around them are still read. In F3 all text after the kind is the path, spaces included.
  test::write(file("a.prj"), head + "[MEMBER]\r\nF0=4\r\nF1=0 cc a.cpp\r\nF2=0 CC b.cpp\r\nF3=0 c my file.c\r\n"
                                    "F4=0 c\r\n");
  // F0 announces three lines and only two follow. This fails the whole read, and the message names
  // the first missing entry, F3.
  test::write(file("b.prj"), head + "[MEMBER]\r\nF0=3\r\nF1=0 c a.c\r\nF2=0 c b.c\r\n");
  Output r = script("read $D/a.prj\nmembers\nread $D/b.prj\n", {"8071=no", "8070=no"});
  EXPECT_EQ(r.status, 0) << r.out;
  const auto a = r.after("read $D/a.prj");
  EXPECT_NE(std::find(a.begin(), a.end(), "message 8064 ok E4200W: ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙのﾌｫｰﾏｯﾄが正しくありません。\\rMEMBER"),
            a.end())
      << r.out;
  const auto m = r.after("members");
  EXPECT_NE(std::find(m.begin(), m.end(), "member 14 a.cpp"), m.end());
  EXPECT_NE(std::find(m.begin(), m.end(), "member 1 my file.c"), m.end());
  EXPECT_EQ(std::find(m.begin(), m.end(), "member 14 b.cpp"), m.end());
  const auto b = r.after("read $D/b.prj");
  EXPECT_NE(std::find(b.begin(), b.end(), "result 0"), b.end());
  EXPECT_TRUE(r.contains("b.prj [MEMBER]-[F3]")) << r.out;
}

TEST_F(ProjectTest, DirectorySectionsAsk) {
  const std::string prj =
      "[Version]\r\nDLLVer=1\r\nPRJVer=1\r\n[DirInfo-Debug]\r\nCONFIG=Cfg\\\r\nOBJ=Obj\\\r\nLST=Lst\\\r\nOPT=Opt\\\r\n"
      "[MEMBER-Debug]\r\nF0=1\r\nF1=0 m 1 Abs\\s.abs\r\n[MEMBER]\r\nF0=0\r\n";
  test::write(file("s.prj"), prj);
  // Answers are prepared by message number. No to 8071 leaves the folder Obj uncreated and the
  // read goes on to result 1, while the other three folders are made.
  Output no = script("read $D/s.prj\n", {"8071=no", "8070=yes", "8069=yes"});
  EXPECT_TRUE(no.contains("message 8071 no E4207W:")) << no.out;
  EXPECT_TRUE(no.contains("message 8318 ok I0209W:"));
  EXPECT_TRUE(no.has("result 1"));
  EXPECT_TRUE(std::filesystem::is_directory(file("Cfg")));
  EXPECT_TRUE(std::filesystem::is_directory(file("Opt")));
  EXPECT_TRUE(std::filesystem::is_directory(file("Lst")));
  EXPECT_FALSE(std::filesystem::exists(file("Obj")));
  EXPECT_EQ(no.contains("message 8070"), true);
  EXPECT_TRUE(no.contains("message 8069 yes")) << no.out;
  // Cancel to the same question, unlike No, ends the read with result 0.
  Output cancel = script("read $D/s.prj\n", {"8071=cancel"});
  EXPECT_TRUE(cancel.has("result 0")) << cancel.out;
}

TEST_F(ProjectTest, OptionDataFile) {
  const std::string dat = file("sample.dat");
  // The project's own block stands between two others, so the write has to replace the middle of
  // the file and keep both neighbours byte for byte and in their order.
  test::write(dat,
              "$CPUSERIES-XX\r\n$Prj-Debug\r\n$0\r\nold\r\n$end\r\n$CPUSERIESEND\r\n"
              "$CPUSERIES-604\r\nmine\r\n$CPUSERIESEND\r\n$CPUSERIES-YY\r\nafter\r\n$CPUSERIESEND\r\n");
  Output w = script(new_project +
                 "setopt 1 \"-g\\r\\n\" \"line1\\r\\n$end\\r\\n$other\\r\\nlast\"\n"
                 "dat-write $D/sample.dat\n"
                 "dat-read $D/sample.dat\n"
                 "optdata 1\n"
                 "dat-read $D/none.dat\n");
  ASSERT_EQ(w.status, 0) << w.out;
  const std::string text = test::read(dat);
  EXPECT_EQ(text.rfind("$CPUSERIES-XX\r\n$Prj-Debug\r\n$0\r\nold\r\n$end\r\n$CPUSERIESEND\r\n$CPUSERIES-604\r\n$Prj-Debug\r\n", 0),
            0u)
      << text;
  EXPECT_NE(text.find("$CPUSERIESEND\r\n$CPUSERIES-YY\r\nafter\r\n$CPUSERIESEND\r\n"), std::string::npos);
  EXPECT_EQ(text.find("mine"), std::string::npos);
  // Lines of the text that begin with "$" are written with a second one, otherwise the "$end"
  // inside the text would close the entry early. Reading takes it off again, as the optdata check
  // shows.
  EXPECT_NE(text.find("line1\r\n$$end\r\n$$other\r\nlast\r\n$time\r\n"), std::string::npos);
  EXPECT_EQ(w.after("optdata 1")[1], "second line1\\r\\n$end\\r\\n$other\\r\\nlast");
  EXPECT_EQ(w.after("dat-read $D/sample.dat"), std::vector<std::string>{"result 1"});
  EXPECT_TRUE(w.contains("message 8026 ok E4023W:"));
  EXPECT_TRUE(w.contains("ﾃﾞﾌｫﾙﾄ値が再設定されました。\\r\"sample.prj\"\n"));

  // A flat file becomes the series form; entries without time, a two-digit
  // tool and tool 6 are ignored or reset.
  test::write(dat, "$0\r\nflat\r\n$end\r\n");
  Output f = script(new_project + "dat-write $D/sample.dat\n");
  ASSERT_EQ(f.status, 0);
  EXPECT_EQ(test::read(dat).rfind("$CPUSERIES-604\r\n$Prj-Debug\r\n", 0), 0u);
  EXPECT_EQ(test::read(dat).find("flat"), std::string::npos);
  std::string body = test::read(dat);
  // The line end belongs to the search text, so "$1" cannot match the start of a two-digit entry.
  // The slice runs up to the next tool's entry.
  const std::string asm_entry = body.substr(body.find("$1\r\n"), body.find("$2\r\n") - body.find("$1\r\n"));
  std::string untimed = body;
  untimed.replace(untimed.find(asm_entry), asm_entry.size(), "$1\r\n-g\r\n$other\r\n$end\r\n$12\r\nx\r\n$end\r\n$6\r\ny\r\n$end\r\n");
  test::write(dat, untimed);
  Output u = script(new_project + "dat-read $D/sample.dat\noptdata 0\n");
  ASSERT_EQ(u.status, 0) << u.out;
  EXPECT_TRUE(u.contains("ﾃﾞﾌｫﾙﾄ値が再設定されました。\\rAssembler - \"sample.prj\"[Debug]\n")) << u.out;
  // Only the assembler's entry without a time may be reported. The entries $12 and $6 add no
  // message, so the count stays at one.
  size_t resets = 0;
  for (size_t p = 0; (p = u.out.find("message 8026", p)) != std::string::npos; ++p) ++resets;
  EXPECT_EQ(resets, 1u) << u.out;
}

// The data file's block is the series the project file holds: what a save
// writes is read back without defaults, and a block that earlier writers
// opened with the family name is read and then replaced, never kept beside.
TEST_F(ProjectTest, OptionDataFileSeriesIsTheProjectsOwn) {
  struct Case {
    const char* name;
    const char* opening;  // the block's line as found on disk ("" the save's own)
  };
  const Case cases[] = {{"own", ""}, {"earlier", "$CPUSERIES-KZ"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dat = file("sample.dat");
    Output w = script(new_project + "setopt 1 \"-g\\r\\n\" \"kept\"\nwrite $D/sample.prj\n");
    ASSERT_EQ(w.status, 0) << w.out;
    const std::string prj = test::read(file("sample.prj"));
    ASSERT_NE(prj.find("[CPUTYPE]\r\nCpuSerise=604\r\n"), std::string::npos) << prj;
    std::string text = test::read(dat);
    ASSERT_EQ(text.rfind("$CPUSERIES-604\r\n", 0), 0u) << text;
    // The 14 characters replaced are exactly "$CPUSERIES-604"; the line end after them stays, so
    // the block differs from the saved one only in its opening.
    if (*c.opening) test::write(dat, text.replace(0, 14, c.opening));
    // The project is made anew without the text "kept", so finding it afterwards proves that it
    // came from the data file.
    Output r = script(new_project + "dat-read $D/sample.dat\noptdata 1\ndat-write $D/sample.dat\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(r.contains("message 8026")) << r.out;
    EXPECT_EQ(r.after("optdata 1")[1], "second kept");
    text = test::read(dat);
    EXPECT_EQ(text.rfind("$CPUSERIES-604\r\n$Prj-Debug\r\n", 0), 0u) << text;
    // Searching from position 1 passes over the opening at the start of the file, so a hit would
    // be a second block. The closing line has no hyphen and does not match.
    EXPECT_EQ(text.find("$CPUSERIES-", 1), std::string::npos) << text;
  }
}

TEST_F(ProjectTest, FlatOptionDataFileAndAFailedWrite) {
  // The 1 makes a single-configuration project, whose data file is flat: it starts with the first
  // tool's entry and has no series block. The placeholder for the configuration's path is replaced
  // before the option is written.
  Output r = script("project $D sample.prj QC44011 $CSV 1\n"
                    "setopt 0 \"-I %(CONFIGPATH)\\\\x\\r\\n\" \"\"\n"
                    "dat-write $D/flat.dat\n"
                    "dat-write $D/no/such/x.dat\n",
                    {"8041=retry,cancel"});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string flat = test::read(file("flat.dat"));
  EXPECT_EQ(flat.rfind("$0\r\n-I ", 0), 0u) << flat;
  EXPECT_EQ(flat.find("$CPUSERIES"), std::string::npos);
  EXPECT_EQ(flat.find("%(CONFIGPATH)"), std::string::npos);
  const auto failed = r.after("dat-write $D/no");
  ASSERT_EQ(failed.size(), 3u) << r.out;
  EXPECT_EQ(failed[0].rfind("message 8041 retry ", 0), 0u);
  EXPECT_EQ(failed[1].rfind("message 8041 cancel ", 0), 0u);
  EXPECT_EQ(failed[2], "result 0");
}

// A data file that cannot be read: the report's OK gives the defaults,
// Cancel fails the read.
TEST_F(ProjectTest, UnreadableOptionDataFile) {
  std::filesystem::create_directories(file("x.dat"));
  // One answer is prepared for two reads: the first takes Cancel and fails, and the second finds
  // none left and gets OK, which resets to the defaults with message 8026.
  Output r = script(new_project + "dat-read $D/x.dat\ndat-read $D/x.dat\n", {"8029=cancel"});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string first = r.out.substr(0, r.out.rfind("> dat-read"));
  const std::string second = r.out.substr(r.out.rfind("> dat-read"));
  EXPECT_NE(first.find("message 8029 cancel "), std::string::npos) << r.out;
  EXPECT_NE(first.find("result 0"), std::string::npos);
  EXPECT_NE(second.find("message 8029 ok "), std::string::npos);
  EXPECT_NE(second.find("message 8026 ok "), std::string::npos);
  EXPECT_NE(second.find("result 1"), std::string::npos);
}

TEST_F(ProjectTest, ScriptErrorsAndBadUse) {
  // The run goes on after each faulty line, so all four errors appear in one output, and the
  // status is 1 at the end.
  Output r = script("add a.c\n" + new_project + "nope\nremove-config Nope\n\"unclosed\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.has("error: no project"));
  EXPECT_TRUE(r.has("error: unknown command nope"));
  EXPECT_TRUE(r.has("error: no configuration Nope"));
  EXPECT_TRUE(r.has("error: unterminated text"));
  test::TempDir scratch;
  // The program is started directly here to check its command line. The -answer text has a letter
  // where a message number belongs, which ends with status 2, apart from the 1 for errors within a
  // script, and a message on the error output.
  std::vector<std::string> argv{std::string(std::getenv("KZ_AIDS")) + "/prjmodel", "run", "-answer", "x=ok", "s"};
  kzsys::ProcessOptions opts;
  opts.stdout_path = scratch.file("out");
  opts.stderr_path = scratch.file("err");
  EXPECT_EQ(kzsys::run_process(argv, opts), 2);
  EXPECT_EQ(test::read(opts.stderr_path).rfind("prjmodel: ", 0), 0u);
}

}  // namespace
}  // namespace kzprj
