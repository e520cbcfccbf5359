// The window-free rules of chkview's frame, bars and dialogs, as tables of
// the cases that matter.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "kzchkui/frame_rules.h"

namespace fs = std::filesystem;
using namespace kzchkui;

// The hit value counts tabs from 1. A result of 0 means that y lies outside the strip, and -1 that
// the point is in the strip but on no tab. With 36 per tab the first covers x 3 to 38, the second
// 39 to 74 and the third 75 to 110, so the cases sit on both sides of these edges. With a single
// tab, x 50 gives -1, as a second tab would begin at 39.
TEST(FrameRules, TabHitTest) {
  // Client 200 high: the strip is y 182..199; three tabs of 36 from x 3.
  struct Case {
    int x, y, tabs, hit;
  } cases[] = {
      {10, 100, 3, 0},  {2, 190, 3, -1},  {3, 190, 3, 1},   {38, 190, 3, 1},  {39, 190, 3, 2},
      {110, 190, 3, 3}, {111, 190, 3, -1}, {50, 190, 1, -1}, {20, 181, 3, 0},  {20, 182, 3, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(TabHitTest(c.x, c.y, 200, c.tabs), c.hit) << c.x << "," << c.y;
}

TEST(FrameRules, BarSizesAndLists) {
  // Three sizes are too few, so the whole default comes back and none of 10, 20 and 30 is kept. An
  // empty text ends the same way.
  const BarSizes three = ParseBarSizes("10,20,30");
  EXPECT_EQ(FormatBarSizes(three), "300,100,300,100");
  EXPECT_EQ(FormatBarSizes(ParseBarSizes("")), "300,100,300,100");
  EXPECT_EQ(FormatBarSizes(ParseBarSizes("1,2,3,4")), "1,2,3,4");
  // The zero and the entry with bit 0x10000 set at the end are dropped, while the zero between two
  // plain ids has to stay.
  std::vector<uint32_t> list{59501, 0, 59500, 0x10000 | 59503, 0};
  TrimBarList(list);
  EXPECT_EQ(list, (std::vector<uint32_t>{59501, 0, 59500}));
  // Where no plain id stands in front of them, such entries leave an empty list.
  std::vector<uint32_t> empty{0, 0x10000 | 59504};
  TrimBarList(empty);
  EXPECT_TRUE(empty.empty());
}

TEST(FrameRules, DropsAndPlacement) {
  EXPECT_EQ(ClassifyDrop("C:\\a\\x.cpj"), DropKind::project);
  // The extension matches when written all small or all in capitals. A mixed form such as .Cpj
  // falls through to a plain document.
  EXPECT_EQ(ClassifyDrop("x.CPJ"), DropKind::project);
  EXPECT_EQ(ClassifyDrop("x.Cpj"), DropKind::document);
  EXPECT_EQ(ClassifyDrop("x.prj"), DropKind::import);
  EXPECT_EQ(ClassifyDrop("x.CMG"), DropKind::messages);
  // The dot belongs to the folder, so the extension must be looked for in the last part of the
  // path.
  EXPECT_EQ(ClassifyDrop("C:\\a.cpj\\noext"), DropKind::document);
  Placement p;
  p.show = 2;
  p.left = 10, p.top = 20, p.right = 810, p.bottom = 620;
  const std::string text = FormatPlacement(p);
  // Ten fields in a fixed order: the second is show, the last four are left, top, right and
  // bottom. The fields the test does not set appear as 0 and -1.
  EXPECT_EQ(text, "0,2,-1,-1,-1,-1,10,20,810,620");
  Placement back;
  ASSERT_TRUE(ParsePlacement(text, back));
  EXPECT_EQ(back.show, 2u);
  EXPECT_EQ(back.right, 810);
  // A text with fewer than ten fields is refused.
  EXPECT_FALSE(ParsePlacement("0,1,2", back));
  EXPECT_FALSE(ParsePlacement("", back));
}

TEST(FrameRules, NewProjectChecksInOrder) {
  // The file system is replaced by this set and the two lambdas below, so no disk is touched and a
  // path must match letter for letter.
  std::set<std::string> files{"C:\\work\\taken\\old.cpj", "C:\\ide\\app.prj", "C:\\ide\\app.txt",
                              "C:\\work\\dup.cpj"};
  // This is true just for the form with the final backslash. The row with C:\work\taken expects
  // 65340, so the check has to add the backslash before it asks.
  auto cpj_in = [&](const std::string& folder) { return folder == "C:\\work\\taken\\"; };
  auto exists = [&](const std::string& p) { return files.count(p) != 0; };
  struct Case {
    const char *folder, *name;
    bool import;
    const char* ide;
    // Both are 0 when the input passes. Otherwise control tells which field is at fault: 320 for
    // the name, 319 for the folder, 349 for the IDE project.
    int message, control;
  } cases[] = {
      {"C:\\work", "  ", false, "", 65292, 320},
      {"C:\\work", "a:b", false, "", 65286, 320},
      {"C:\\work", "a\\b", false, "", 65286, 320},
      {"  ", "p", false, "", 65291, 319},
      {"C:\\w|x", "p", false, "", 65284, 319},
      {"\\\\server\\share", "p", false, "", 65284, 319},
      {"C:", "p", false, "", 65289, 319},
      {"work", "p", false, "", 65289, 319},
      {"C:\\", "p", false, "", 0, 0},
      {"\\home\\me", "p", false, "", 0, 0},
      {"C:\\work\\taken", "new", false, "", 65340, 319},
      {"C:\\work", "p", true, "", 65332, 349},
      {"C:\\work", "p", true, "C:\\ide\\none.prj", 65152, 349},
      {"C:\\work", "p", true, "C:\\ide\\app.txt", 65335, 349},
      {"C:\\work", "p", true, "C:\\ide\\app.prj", 0, 0},
      {"C:\\work", "dup", false, "", 65310, 320},
      {" C:\\work ", " a.b ", false, "", 0, 0},
  };
  for (const Case& c : cases) {
    NewProjectInput in{c.folder, c.name, c.import, c.ide};
    const DialogCheck r = CheckNewProject(in, cpj_in, exists);
    EXPECT_EQ(r.message, c.message) << c.folder << " / " << c.name;
    EXPECT_EQ(r.control, c.control) << c.folder << " / " << c.name;
  }
  // The check writes the trimmed texts back into its input, so a caller builds the file path from
  // the same object afterwards. The dot in a.b is part of the name, and .cpj is still added.
  NewProjectInput trimmed;
  trimmed.folder = " C:\\work ";
  trimmed.name = " a.b ";
  CheckNewProject(trimmed, cpj_in, exists);
  EXPECT_EQ(trimmed.name, "a.b");
  EXPECT_EQ(ProjectFilePath(trimmed.folder, trimmed.name), "C:\\work\\a.b.cpj");
  // The conversion stops after check 7 and names its own name control.
  NewProjectInput conv{"C:\\work", "", false, "", 405, true};
  EXPECT_EQ(CheckNewProject(conv, cpj_in, exists).control, 405);
  // The ordinary check answers 65310 for this name, because dup.cpj exists. The conversion ends
  // before that step and passes it.
  NewProjectInput conv_ok{"C:\\work", "dup", false, "", 405, true};
  EXPECT_EQ(CheckNewProject(conv_ok, cpj_in, exists).message, 0);
  // The rename refuses a dot as well.
  EXPECT_EQ(CheckRename("").message, 65292);
  EXPECT_EQ(CheckRename("a.b").message, 65286);
  EXPECT_EQ(CheckRename("ab").message, 0);
}

TEST(FrameRules, FoldersAndDoubleBytes) {
  // A root keeps its backslash and any other folder loses it, so a caller that joins a name goes
  // through WithBackslash, which adds one just where it is needed.
  EXPECT_EQ(GetFolderPath("C:\\file.dmy", "file.dmy"), "C:\\");
  EXPECT_EQ(GetFolderPath("C:\\work\\file.dmy", "file.dmy"), "C:\\work");
  EXPECT_EQ(WithBackslash("C:\\"), "C:\\");
  EXPECT_EQ(WithBackslash("C:\\work"), "C:\\work\\");
  // 0x81 0x5C is one character whose second byte is the backslash code.
  EXPECT_EQ(IsLastCharDoubleByte("C:\\\x81\x5C"), 4);
  // Looking at the last byte alone would take 0x5C for a separator and add nothing, which would
  // run the next name into the folder's.
  EXPECT_EQ(WithBackslash("C:\\\x81\x5C"), "C:\\\x81\x5C\\");
  EXPECT_EQ(IsLastCharDoubleByte("C:\\ab"), 0);
  // A trail byte that looks like a lead byte does not start a character.
  EXPECT_EQ(IsLastCharDoubleByte("\x81\x81" "a"), 0);
  EXPECT_EQ(IsLastCharDoubleByte("a"), 0);
}

TEST(FrameRules, TipsFile) {
  const fs::path root = fs::current_path() / "tips_root";
  fs::remove_all(root);
  fs::create_directories(root / "LIB");
  {
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before the search reads it.
    std::ofstream(root / "LIB" / "chkvwTipsE.txt") << "; comment\nfirst tip\n\n  indented\n\tTabbed\nsecond tip\n";
  }
  // Only a folder of another case: found without regard to case.
  const std::string file = FindTipsFile(root.string(), false);
  EXPECT_EQ(file, (root / "LIB" / "chkvwTipsE.txt").string());
  EXPECT_EQ(FindTipsFile(root.string(), true), "");
  long pos = 0;
  std::string tip;
  std::vector<std::string> seen;
  // The position is carried from call to call. Lines that are empty or start with a semicolon, a
  // blank or a tab are passed over, and the third call wraps round to the first tip.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(NextTip(file, pos, tip));
    seen.push_back(tip);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"first tip", "second tip", "first tip"}));
  // A place inside a line (the other language's file's) starts at the
  // next line, never in the middle of a tip; one at a line start stays.
  for (auto [at, want] : {std::pair{12L, "second tip"}, std::pair{10L, "first tip"}}) {
    // The comment line takes bytes 0 to 9, so 10 is the start of "first tip" and 12 lies inside
    // it.
    pos = at;
    ASSERT_TRUE(NextTip(file, pos, tip));
    EXPECT_EQ(tip, want) << at;
  }
  // The exact name comes first.
  fs::create_directories(root / "lib");
  std::ofstream(root / "lib" / "chkvwTipsE.txt") << "exact\n";
  EXPECT_EQ(FindTipsFile(root.string(), false), (root / "lib" / "chkvwTipsE.txt").string());
  // A file without a tip line ends.
  std::ofstream(root / "none.txt") << "; only\n\n";
  pos = 0;
  // As the reading wraps round at the end, it must give up after finding no tip, or this call
  // would not return.
  EXPECT_FALSE(NextTip((root / "none.txt").string(), pos, tip));
  fs::remove_all(root);
}

TEST(FrameRules, HelpAndMessageFiles) {
  // The limits 7000, 8000 and 9000 themselves are out and 7001 is in. 7950 is out as well, so
  // lying between 7001 and 8000 is not enough.
  struct Case {
    int n;
    bool checkers;
  } cases[] = {{7500, true}, {8500, true}, {7950, false}, {8000, false}, {7000, false}, {9000, false}, {7001, true}};
  for (const Case& c : cases) EXPECT_EQ(MessageHelpIsCheckers(c.n), c.checkers) << c.n;
  EXPECT_EQ(CompilerHelpFile("C:\\kv", 1, false), "C:\\kv\\lib\\817\\qcce.hlp");
  EXPECT_EQ(CompilerHelpFile("C:\\kv", 2, true), "C:\\kv\\lib\\604\\qcc.hlp");
  // .cmg is added when the last part of the path has no extension. The dot in the folder a.b does
  // not count as one.
  EXPECT_EQ(MessageFileName("C:\\out\\result"), "C:\\out\\result.cmg");
  EXPECT_EQ(MessageFileName("C:\\out\\result.txt"), "C:\\out\\result.txt");
  EXPECT_EQ(MessageFileName("C:\\a.b\\result"), "C:\\a.b\\result.cmg");
}
