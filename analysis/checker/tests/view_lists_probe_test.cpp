// chkview's find in files and message list through chkprobe's view verbs,
// offscreen, on the tool root's editor control: the dialog's defaults, the
// search into the log, the histories in the settings, the list's rows as
// drawn, its font and kept widths, selection, jump and printing. Each test
// has its own registry and data folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "kzsettings/profile.h"
#include "kzsettings/registry.h"
#include "kzsys/drives.h"
#include "kztest/tool_run.h"

namespace fs = std::filesystem;

namespace view_lists_test {

// Tests drive chkprobe as a separate process: a script file goes in, and the checks read its text
// output, the files it leaves and the registry folder. Nothing is shared in memory, so a value
// seeded before a run or kept between two runs passes through the disk. Most tests go through the
// fixture's run(), while the two frame tests at the end write their script and environment
// themselves. Seeding and reading back work only while this key is the one chkprobe keeps its
// settings under.
constexpr char kListsProfile[] = "Software\\Korvane\\Veltrix\\50\\C/C++ Checker";

// Gives each test a folder of its own, dir_, which holds the sources to search, the script, the
// registry and the data folder. The environment handed to chkprobe points into it, so the settings
// of the person running the tests play no part.
class ViewLists : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name makes the folder unique within this fixture. It is removed first because a
    // failed test leaves its folder behind, and an old registry would change the defaults.
    dir_ = fs::current_path() / ("lists_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "rt");
    // Replaces the mode with 0700, which the XDG specification asks of a runtime directory; a
    // folder just created has whatever the umask allows.
    fs::permissions(dir_ / "rt", fs::perms::owner_all);
    fs::create_directories(dir_ / "src" / "sub");
    // One line for each way to match "alpha": the word itself, the word in other case, and the
    // start of a longer word. The tests count on these line numbers, 1 to 3.
    std::ofstream(dir_ / "src" / "a.c") << "int alpha;\nint beta = ALPHA;\nint alphabet;\n";
    std::ofstream(dir_ / "src" / "sub" / "b.c") << "/* alpha */\n";
    // Holds the word too, so only the file pattern can keep it out of the hits.
    std::ofstream(dir_ / "src" / "c.h") << "alpha\n";
  }
  void TearDown() override {
    // After a failure the folder stays, with the script, the registry and the pictures to look at.
    if (!HasFailure()) fs::remove_all(dir_);
  }
  // Puts "start" before the script and runs it in dir_. Each call overwrites script.txt but leaves
  // the registry alone, so a second call in one test acts as a restart of the program with its
  // settings kept.
  kztest::RunResult run(const std::string& script, const std::string& lang = "en") {
    std::ofstream(dir_ / "script.txt", std::ios::binary) << "start\n" << script;
    kztest::RunOptions o;
    o.cwd = dir_;
    o.env = {"KZSUITE_REGISTRY=" + (dir_ / "reg").string(), "XDG_DATA_HOME=" + (dir_ / "data").string(),
             "XDG_RUNTIME_DIR=" + (dir_ / "rt").string(), "HOME=" + dir_.string(), "QT_QPA_PLATFORM=offscreen"};
    return kztest::run({kztest::aid_path("chkprobe"), "--lang", lang, "script.txt"}, o);
  }
  kzsettings::Profile profile() {
    // The new Registry opens the folder that the runs get in KZSUITE_REGISTRY. The assignment
    // destroys the one before it, so do not go on using a Profile from an earlier call.
    registry_ = std::make_unique<kzsettings::Registry>((dir_ / "reg").string());
    return kzsettings::Profile(*registry_, kListsProfile);
  }
  // A message file of the given lines.
  std::string messages(const std::string& lines) {
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // run reads it. There is one m.cmg per test; a second call replaces the first.
    std::ofstream(dir_ / "m.cmg", std::ios::binary) << lines;
    return (dir_ / "m.cmg").string();
  }
  std::string src() const { return (dir_ / "src").string(); }
  // A plain search for a substring: an expected text is tied to a line's start or end only where
  // it contains the "\n" itself.
  static bool has(const std::string& out, const std::string& line) { return out.find(line) != std::string::npos; }
  // The lines that begin with prefix, in order.
  static std::string lines_of(const std::string& out, const std::string& prefix) {
    std::string r;
    size_t at = 0;
    // The newline before the prefix ties the match to a line's start, so the very first line of
    // out is never taken. In "x\nlog a\nlog b\n" the first match is at 1 and its end at 7; the
    // search goes on from 7 because that newline also begins the next line. Without a final
    // newline, end is npos: the rest is taken and the loop stops.
    while ((at = out.find("\n" + prefix, at)) != std::string::npos) {
      const size_t end = out.find('\n', at + 1);
      r += out.substr(at + 1, end - at);
      at = end;
    }
    return r;
  }
  fs::path dir_;
  // Keeps the registry alive for the Profile that profile() returns.
  std::unique_ptr<kzsettings::Registry> registry_;
};

TEST_F(ViewLists, DialogOpensOnTheEditorsSelectionWithItsDefaults) {
  // A history does not give the find string: the editor's empty selection
  // does, and Find stays disabled; the folder and pattern take defaults.
  kzsettings::Profile p = profile();
  // Both histories are seeded, but only the pattern's may show in the dialog. The folder has none,
  // so its field is expected to show dir_, which is both the working folder and HOME of the run.
  p.write_string("Editor\\Find\\String", "Index#0", "old");
  p.write_string("Editor\\Find\\FileType", "Index#0", "*.h");
  auto r = run("view findfiles\nview shot " + (dir_ / "find.png").string() + " find\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // The folder as the person's path.
  EXPECT_TRUE(has(r.out, "find \"\" folder \"" + dir_.string() + "\" pattern \"*.h\" findbtn 0\n")) << r.out;
  EXPECT_TRUE(fs::file_size(dir_ / "find.png") > 0);
}

TEST_F(ViewLists, FindListsTheHitsInTheLogAfter65437AndAnEmptyLine) {
  // The line added first is there to show that a search clears the log.
  auto r = run("log-add stale\nview findrun alpha " + src() + " *.c\nlog-lines\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string a = (dir_ / "src" / "a.c").string(), b = (dir_ / "src" / "sub" / "b.c").string();
  // The old log goes; c.h is not a *.c file; the search ignores case.
  const std::string log = lines_of(r.out, "log ");
  EXPECT_TRUE(has(log, "log \"Find in files:\"\nlog \"\"\n")) << log;
  // The output repeats each command after "> ", so "stale" is in r.out in any case; only the lines
  // of the log can show that it went.
  EXPECT_FALSE(has(log, "stale")) << log;
  EXPECT_FALSE(has(log, "c.h")) << log;
  EXPECT_TRUE(has(log, a + "(1)")) << log;
  EXPECT_TRUE(has(log, a + "(2)")) << log;
  // This hit is in sub, so the search must go down into subfolders.
  EXPECT_TRUE(has(log, b + "(1)")) << log;
  // The result file was the run's own and is gone; none lands in the
  // current folder.
  EXPECT_TRUE(has(r.out, "result file gone\n")) << r.out;
  EXPECT_FALSE(fs::exists(dir_ / "FindWord.txt"));
  // The fields show the entries just used.
  std::string folder;
  // Quoted texts in the output have their backslashes doubled; a path without any stays as it is.
  for (char ch : src()) folder += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
  EXPECT_TRUE(has(r.out, "find \"alpha\" folder \"" + folder + "\" pattern \"*.c\" findbtn 1\n")) << r.out;
}

TEST_F(ViewLists, TheTwoCheckBoxesGoAsTheFourthAndFifthArguments) {
  // 464 is the control's case argument, 463 its whole-word one.
  const std::string a = (dir_ / "src" / "a.c").string();
  struct Case {
    const char* text;
    const char* b463;
    const char* b464;
    std::vector<int> lines;  // hits in a.c
  } cases[] = {
      {"alpha", "0", "0", {1, 2, 3}},
      {"ALPHA", "0", "1", {2}},
      {"alpha", "1", "0", {1, 2}},
      {"alpha", "1", "1", {1}},
  };
  for (const Case& c : cases) {
    auto r = run(std::string("view findrun ") + c.text + " " + src() + " a.c " + c.b463 + " " + c.b464 + "\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::string hits;
    // Ends at the ")" like the pattern below, so the text after a hit's position is not compared.
    // As the hits are joined into one string, a missing, repeated or reordered hit fails.
    for (int line : c.lines) hits += "log \"" + a + "(" + std::to_string(line) + ")";
    std::string got;
    std::regex hit("log \"[^\"]*a\\.c\\(([0-9]+)\\)");
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), hit), end; it != end; ++it)
      got += std::string(it->str()) ;
    EXPECT_EQ(got, hits) << c.text << " " << c.b463 << c.b464 << "\n" << r.out;
  }
}

TEST_F(ViewLists, HistoriesKeepCaseForStringsNotForFoldersAndHoldSixteen) {
  // Three searches in one run. The second "alpha" must not add a string, while "Alpha" keeps an
  // entry of its own because strings are compared with their case.
  std::string script = "view findrun Alpha " + src() + " *.c\nview findrun alpha " + src() + "/../SRC *.c\n";
  // The folders: one entry for src and SRC would need the same text; the
  // pattern "*.C" is "*.c" written again.
  script += "view findrun alpha " + (dir_ / "SRC").string() + " *.C\n";
  script += "view history string\nview history dir\nview history type\n";
  auto r = run(script);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // The ">" at the end is the next command's echo, which proves that the list stops after two
  // entries, the newest first.
  EXPECT_TRUE(has(r.out, "> view history string\nentry 0 \"alpha\"\nentry 1 \"Alpha\"\n>")) << r.out;
  EXPECT_TRUE(has(r.out, "> view history type\nentry 0 \"*.C\"\n")) << r.out;
  // The settings keep the folders in the stored form.
  const std::string dirs = r.out.substr(r.out.find("> view history dir"));
  EXPECT_TRUE(has(dirs, "entry 0 \"" + kztest::replace_all(kzsys::from_native((dir_ / "SRC").string()), "\\", "\\\\") +
                            "\"\n"))
      << dirs;
  // Three folders were searched, but SRC and src count as one when case is ignored. The text runs
  // on to the end of the output, so the pattern history after it may have no third entry either.
  EXPECT_FALSE(has(dirs, "entry 2")) << dirs;

  // Seventeen strings: the oldest goes, and no value numbered 16 is written.
  script.clear();
  // The newest goes to the front, so entry i is s(16 - i): s16 at 0, s1 at 15, and s0 is pushed
  // out, as are the two strings left by the first run.
  for (int i = 0; i < 17; ++i) script += "view findrun s" + std::to_string(i) + " " + src() + " *.c\n";
  r = run(script + "view history string\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string strings = r.out.substr(r.out.find("> view history string"));
  EXPECT_TRUE(has(strings, "entry 0 \"s16\"\n")) << strings;
  EXPECT_TRUE(has(strings, "entry 15 \"s1\"\n")) << strings;
  EXPECT_FALSE(has(strings, "\"s0\"")) << strings;
  kzsettings::Profile p = profile();
  // "none" is the default given here, and it comes back only if the value is missing.
  EXPECT_EQ(p.get_string("Editor\\Find\\String", "Index#16", "none"), "none");
  EXPECT_EQ(p.get_string("Editor\\Find\\String", "Index#0"), "s16");
}

TEST_F(ViewLists, HistoryEntriesGapsAndBufferSizes) {
  kzsettings::Profile p = profile();
  // Index#1 is left out on purpose, to make a gap in the stored list.
  p.write_string("Editor\\Find\\Directory", "Index#0", "C:\\one");
  p.write_string("Editor\\Find\\Directory", "Index#2", "C:\\three");
  // In "view entry" the last number is the buffer size. "C:\three" has 8 characters and needs 9
  // with its end, so 9 gives the text, while 8 gives an empty text but still the size 9. An index
  // without an entry gives -1.
  struct Case {
    const char* verb;
    const char* expect;
  } cases[] = {
      {"view history dir", "entry 0 \"C:\\\\one\"\nentry 1 \"C:\\\\three\"\n"},  // the gap closes up
      {"view entry dir 1 9", "result 9 \"C:\\\\three\"\n"},                      // room for the text and its end
      {"view entry dir 1 8", "result 9 \"\"\n"},                                 // too small: only the size
      {"view entry dir 2 64", "result -1 \"\"\n"},                               // past the end
      {"view entry string 0 64", "result -1 \"\"\n"},                            // an empty list
  };
  std::string script;
  for (const Case& c : cases) script += std::string(c.verb) + "\n";
  auto r = run(script);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // The echoed verb is part of the expected text, which ties each result to its own command; two
  // of them give the same -1.
  for (const Case& c : cases) EXPECT_TRUE(has(r.out, "> " + std::string(c.verb) + "\n" + c.expect)) << c.verb << "\n" << r.out;
}

TEST_F(ViewLists, RowsAsDrawnColumnsAndTheirAlignment) {
  const std::string m = messages(
      "a.c;12;E4001;text; with: colons;C:\\src\n"
      "b.c;7;W1002;a message text far too long for the width its column was given;C:\\some\\folder\n");
  // Columns count from 0, so 3 is the message. It is narrowed before the list is written out, so
  // that the second row's text has to be cut.
  auto r = run("msg-load " + m + "\nview msgcol 3 90\nview msglist\nview shot " + (dir_ / "list.png").string() +
               " msglist\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "left \"File\"\ncolumn 1 width ")) << r.out;
  // Only the width set above is a fixed number; the others are matched as any digits. Line and
  // code are right-aligned, the texts left-aligned.
  EXPECT_TRUE(std::regex_search(r.out, std::regex("column 1 width [0-9]+ right \"Line\"\ncolumn 2 width [0-9]+ right "
                                                  "\"Code\"\ncolumn 3 width 90 left \"Message\"\ncolumn 4 width [0-9]+ left "
                                                  "\"Folder\"\n")))
      << r.out;
  // The first row fits; the second's text is cut and ends in "...".
  EXPECT_TRUE(has(r.out, "row 0 \"a.c\" \"12\" \"E4001\" ")) << r.out;
  EXPECT_TRUE(std::regex_search(r.out, std::regex("row 1 \"b.c\" \"7\" \"W1002\" \"a mess[^\"]*\\.\\.\\.\" "))) << r.out;
  EXPECT_TRUE(fs::file_size(dir_ / "list.png") > 0);
}

TEST_F(ViewLists, RowsFollowTheFontSettingOfTheLanguage) {
  // English: the size + 2 (8 gives 10-point rows); Japanese: the size.
  struct Case {
    const char* lang;
    const char* key;
    // -1 writes no value, so the default of the language applies.
    int size;
    int points;
  } cases[] = {{"en", "EFSizeMsg", -1, 10}, {"en", "EFSizeMsg", 12, 14}, {"ja", "JFSizeMsg", -1, 9},
               {"ja", "JFSizeMsg", 11, 11}};
  for (const Case& c : cases) {
    // Removes the size written by the case before, which would otherwise stand in for a default.
    fs::remove_all(dir_ / "reg");
    if (c.size >= 0) profile().write_int("Window", c.key, c.size);
    auto r = run("view msglist\n", c.lang);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::smatch got;
    ASSERT_TRUE(std::regex_search(r.out, got, std::regex("rowheight ([0-9]+) dpi ([0-9]+) font \"[^\"]*\" size ([0-9]+)")))
        << r.out;
    const int dpi = std::stoi(got[2]);
    EXPECT_EQ(std::stoi(got[3]), c.points) << c.lang << " " << c.size;
    // The divisions are whole-number ones and their order matters: 10 points at 96 dpi give 40 / 3
    // = 13, times 96 / 72 = 1, so 13 pixels. At 144 dpi the factor is 2 and the height 26.
    EXPECT_EQ(std::stoi(got[1]), (4 * c.points) / 3 * (dpi / 72)) << c.lang << " " << c.size;
  }
}

TEST_F(ViewLists, ColumnWidthsSurviveARestart) {
  auto r = run("view msglist\nview msgcol 0 150\nview msgcol 4 33\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // The header's width plus 30 until one was kept.
  EXPECT_TRUE(std::regex_search(r.out, std::regex("column 0 width [1-9][0-9]* left \"File\""))) << r.out;
  // A new process, so the widths can only come from what the first run stored.
  r = run("view msglist\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "column 0 width 150 left \"File\"\n")) << r.out;
  EXPECT_TRUE(has(r.out, "column 4 width 33 left \"Folder\"\n")) << r.out;
  // The stored names count from 1, the columns from 0: column 4 is MsgColumn5.
  EXPECT_EQ(profile().get_int("Window", "MsgColumn5", 0), 33);
}

TEST_F(ViewLists, ClickSelectsTheCodeAndTheDoubleClickJumps) {
  fs::create_directories(dir_ / "w");
  // Only a.c exists in the folder; gone.c is named in the messages but never made, which gives the
  // second double click a file that cannot be opened.
  std::ofstream(dir_ / "w" / "a.c") << "x\n";
  const std::string folder = kzsys::from_native((dir_ / "w").string());
  const std::string m = messages("a.c;12;E4001;text;" + folder + "\ngone.c;3;W1002;text;" + folder + "\n");
  // There are two rows, so the click on row 5 hits none and must clear the selection made by the
  // first.
  auto r = run("msg-load " + m + "\nview msgclick 0\nview msgclick 5\nview msgclick 0 double\nview msgclick 1 double\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "> view msgclick 0\nselected 4001 keyword \"E4001B\"\n")) << r.out;
  EXPECT_TRUE(has(r.out, "> view msgclick 5\nselected 0 keyword \"\"\n")) << r.out;
  std::string path;
  for (char ch : folder + "\\a.c") path += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
  EXPECT_TRUE(has(r.out, "open \"" + path + "\" 12 set disp\n")) << r.out;
  // The missing file brings up a message box in place of the jump.
  EXPECT_TRUE(has(r.out, "> view msgclick 1 double\nbox 65164 ")) << r.out;
}

TEST_F(ViewLists, FilesDraggedOverARowDrawItAsSelectedUntilTheyLeaveOrDrop) {
  const std::string m = messages("a.c;1;E4001;t;C:\\s\nb.c;2;E4002;t;C:\\s\nc.c;3;E4003;t;C:\\s\n");
  // Row 1 is dragged over again before the drop, because the leave has already cleared the
  // highlight and the drop needs one to end.
  auto r = run("msg-load " + m +
               "\nview msgdrag 2\nview msgdrag 9\nview msgdrag 1\nview msgdrag leave\n"
               "view msgdrag 1\nview msgdrag drop\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  struct Case {
    const char* verb;
    const char* state;  // the highlight, then each row's drawn selection
  } cases[] = {
      {"2", "2 selected 0 0 1"},
      {"9", "-1 selected 0 0 0"},  // below the rows: none
      {"1", "1 selected 0 1 0"},
      {"leave", "-1 selected 0 0 0"},
      {"drop", "-1 selected 0 0 0"},  // the drop ends it
  };
  for (const Case& c : cases)
    EXPECT_TRUE(has(r.out, "> view msgdrag " + std::string(c.verb) + "\ndrop highlight " + c.state + "\n"))
        << c.verb << r.out;
}

TEST_F(ViewLists, ShortStringsAndPrintedPages) {
  // Text, dots and offset are counted together against the width: 6 + 2 = 8 fits, while 10 + 2
  // does not and is cut to 3 + 3 + 2 = 8. With width 2 and offset 4 nothing would fit, yet one
  // character is kept.
  struct Case {
    const char* text;
    int width, offset;
    const char* expect;
  } cases[] = {
      {"abcdef", 8, 2, "abcdef"},    // fits with its offset
      {"abcdefghij", 8, 2, "abc..."},  // cut until the text, "..." and offset fit
      {"abcdefghij", 2, 4, "a..."},    // one character stays
      {"", 0, 12, ""},
  };
  std::string script;
  for (const Case& c : cases)
    script += "view short \"" + std::string(c.text) + "\" " + std::to_string(c.width) + " " + std::to_string(c.offset) + "\n";
  std::string rows;
  for (int i = 0; i < 400; ++i) rows += "f" + std::to_string(i) + ".c;" + std::to_string(i) + ";E4001;message;C:\\src\n";
  // The first print comes before any message file is loaded, so its list is empty.
  script += "view print " + (dir_ / "one.pdf").string() + "\nmsg-load " + messages(rows) + "\nview print " +
            (dir_ / "many.pdf").string() + "\n";
  auto r = run(script);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (const Case& c : cases) EXPECT_TRUE(has(r.out, "\ntext \"" + std::string(c.expect) + "\"\n")) << c.text << r.out;
  // An empty list still prints its heading page; 400 rows take several.
  EXPECT_TRUE(has(r.out, "one.pdf\npages 1\n")) << r.out;
  std::smatch got;
  ASSERT_TRUE(std::regex_search(r.out, got, std::regex("many.pdf\npages ([0-9]+)"))) << r.out;
  EXPECT_GT(std::stoi(got[1]), 1);
  EXPECT_GT(fs::file_size(dir_ / "many.pdf"), fs::file_size(dir_ / "one.pdf"));
}

}  // namespace view_lists_test

namespace view_lists_test {

TEST_F(ViewLists, FramePrintsOnlyWithRowsAndArrangesAroundTheList) {
  const std::string m = messages("a.c;12;E4001;text;C:\\src\n");
  fs::create_directories(dir_ / "shots");
  // Written here and not through run(), which would put "start" first and has no way to pass
  // --shots.
  std::ofstream(dir_ / "script.txt", std::ios::binary)
      << "frame start\nframe enabled 57607 57650\nframe drop " << m
      << "\nframe enabled 57607\nframe cmd 57650\nframe cmd 57651\nframe cmd 57652\nframe shot frame\nframe close\n";
  kztest::RunOptions o;
  o.cwd = dir_;
  o.env = {"KZSUITE_REGISTRY=" + (dir_ / "reg").string(), "XDG_DATA_HOME=" + (dir_ / "data").string(),
           "XDG_RUNTIME_DIR=" + (dir_ / "rt").string(), "HOME=" + dir_.string(), "QT_QPA_PLATFORM=offscreen"};
  auto r = kztest::run({kztest::aid_path("chkprobe"), "--shots", "shots", "script.txt"}, o);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // Asked before the drop, while the list has no rows: 57607 is disabled, 57650 is not.
  EXPECT_TRUE(has(r.out, "cmd 57607 enabled 0 checked 0\ncmd 57650 enabled 1")) << r.out;
  // The echoed command picks out the second query; the first one listed two commands and was
  // answered with 0.
  EXPECT_TRUE(has(r.out, "> frame enabled 57607\ncmd 57607 enabled 1")) << r.out;
  // Shows that the frame carried out the last of the three commands and the script went on.
  EXPECT_TRUE(has(r.out, "> frame cmd 57652\ndone\n")) << r.out;
}

TEST_F(ViewLists, FilesDroppedOnTheMessageBarsListGoToTheFrame) {
  const std::string m = messages("a.c;12;E4001;text;C:\\src\n");
  // The frame's own drop comes first, to give the list the row that the drag then goes over.
  std::ofstream(dir_ / "script.txt", std::ios::binary)
      << "frame start\nframe drop " << m << "\nview msgdrag 0 " << m << "\nview msgdrag drop " << m
      << "\nframe close\n";
  kztest::RunOptions o;
  o.cwd = dir_;
  o.env = {"KZSUITE_REGISTRY=" + (dir_ / "reg").string(), "XDG_DATA_HOME=" + (dir_ / "data").string(),
           "XDG_RUNTIME_DIR=" + (dir_ / "rt").string(), "HOME=" + dir_.string(), "QT_QPA_PLATFORM=offscreen"};
  auto r = kztest::run({kztest::aid_path("chkprobe"), "script.txt"}, o);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "\ndrop highlight 0 selected 1\n")) << r.out;
  const size_t drop = r.out.find("> view msgdrag drop");
  // Without this check a missing echo would make substr throw below, and the output would not be
  // shown.
  ASSERT_NE(drop, std::string::npos) << r.out;
  // Searched only from the list's drop on, so that nothing written for the earlier drop on the
  // frame can match.
  EXPECT_TRUE(has(r.out.substr(drop), "drop messages ")) << r.out;
  EXPECT_TRUE(has(r.out.substr(drop), "drop highlight -1 selected 0\n")) << r.out;
}

}  // namespace view_lists_test
