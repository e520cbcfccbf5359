// Hex texts, value lines of every type, separated lists, moves and drives.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "kzversions/toolset.h"

namespace {

using namespace kzver;
using kzsettings::Value;
using vmtest::Scratch;
using vmtest::read_text;

TEST(Texts, HexTextsCountOtherCharactersAsZero) {
  // A character that is no hex digit still takes up a place. "1 G" is 1 * 256 + 0 * 16 + 0 = 256
  // and "1g" is 1 * 16 + 0 = 16, so reading does not stop at the first bad character.
  struct Case {
    const char* text;
    uint32_t value;
  } cases[] = {{"1F", 31}, {"1f", 31}, {"1 G", 256}, {"1g", 16}, {"", 0}, {"FFFFFFFF", 0xFFFFFFFFu}};
  for (const Case& c : cases) EXPECT_EQ(ParseHexText(c.text), c.value) << c.text;
  EXPECT_EQ(ParseHexText(nullptr), 0u);
}

TEST(Texts, ValueLinesReadAndCarryEveryType) {
  // The first " = " ends the name, so later ones belong to the value, as in "Tool = 2". The letter
  // after it picks the type, and Q, which is none of the others, is read as a number. "s" holds a
  // string as hex bytes, which lets it carry a line break: 61 0A 62 is "a\nb". In "M" each string
  // ends with 00, so 61 00 62 63 00 is "a" and "bc", and a lone 00 is an empty list.
  struct Case {
    const char* line;
    const char* name;
    Value value;
  } cases[] = {{"DisplayName = S Tool = 2", "DisplayName", Value::sz("Tool = 2")},
               {" = S ", "", Value::sz("")},
               {"N = D 1F", "N", Value::dword(31)},
               {"N = D 1g", "N", Value::dword(16)},
               {"N = Q 10", "N", Value::dword(16)},
               {"P = E %HOME%\\x", "P", Value::expand_sz("%HOME%\\x")},
               {"L = s 610A62", "L", Value::sz("a\nb")},
               {"B = B 00FF10", "B", Value::binary(std::string("\0\xff\x10", 3))},
               {"M = M 6100626300", "M", Value::multi_sz({"a", "bc"})},
               {"M = M 00", "M", Value::multi_sz({})}};
  for (const Case& c : cases) {
    std::string name;
    Value v;
    ASSERT_TRUE(ParseRegValueLine(c.line, name, v)) << c.line;
    EXPECT_EQ(name, c.name) << c.line;
    EXPECT_EQ(v, c.value) << c.line;
    // Written back and read again, the value is the same.
    const std::string line = FormatRegValueLine("HKCU\\", name, v);
    // The substr below cuts off the last character without looking at it, so it must be the line
    // break.
    ASSERT_EQ(line.back(), '\n');
    std::string name2;
    Value v2;
    // The parser takes neither root nor line break: 5 characters of "HKCU\\" go in front and 1 at
    // the end, hence size() - 6. From "HKCU\\n = D 1F\n", 14 characters, the 8 of "n = D 1F"
    // remain.
    ASSERT_TRUE(ParseRegValueLine(line.substr(5, line.size() - 6), name2, v2)) << line;
    // The values are compared and not the lines, since a line may come back in another form: the
    // number read from "Q 10" need not be written with a Q.
    EXPECT_EQ(v2, c.value) << line;
  }
  std::string name;
  Value v;
  EXPECT_FALSE(ParseRegValueLine("no separator", name, v));
  EXPECT_EQ(FormatRegValueLine("HKCU\\", "n", Value::dword(0x1F)), "HKCU\\n = D 1F\n");
  // The blank after S stays even with no text behind it.
  EXPECT_EQ(FormatRegValueLine("HKCU\\", "e", Value::sz("")), "HKCU\\e = S \n");
}

TEST(Texts, SeparatedLists) {
  // A semicolon ends a token rather than standing between two. So "{A};;{B};" has an empty token
  // in the middle but none after the last semicolon, ";" is one empty token, and an empty text has
  // none.
  struct Case {
    const char* text;
    std::vector<std::string> tokens;
  } cases[] = {{"{A};;{B};", {"{A}", "", "{B}"}}, {"", {}}, {"a", {"a"}}, {";", {""}}};
  for (const Case& c : cases) {
    // The old element shows that the list is replaced and not added to.
    std::vector<std::string> out{"stale"};
    EXPECT_EQ(SplitList(c.text, out), int(c.tokens.size())) << c.text;
    EXPECT_EQ(out, c.tokens) << c.text;
  }
  std::string joined;
  // The result counts the empty token too, and no separator follows the last one.
  EXPECT_EQ(JoinList({"a", "", "b"}, joined), 3);
  EXPECT_EQ(joined, "a;;b");
  TokenList t;
  t.SetText("a, b, ");
  // Unlike SplitList, this split keeps an empty token after the last separator. The separator is
  // the whole text ", ", so no blanks are left on the tokens.
  t.Split(", ");
  EXPECT_EQ(t.tokens, (std::vector<std::string>{"a", "b", ""}));
  t.SetText(nullptr);
  // A new text alone does not touch the tokens; they stay as the last Split left them.
  EXPECT_EQ(t.tokens.size(), 3u);
  // Backslash and slash both count as separators, and a name with neither is returned unchanged.
  EXPECT_EQ(KeepFileName("D:\\Old\\lib\\604\\readme.txt"), "readme.txt");
  EXPECT_EQ(KeepFileName("/a/b"), "b");
  EXPECT_EQ(KeepFileName("plain"), "plain");
  // An empty path is no exception and becomes "/".
  EXPECT_EQ(AddTrailingSeparator(""), "/");
}

TEST(Files, MovingAFolderMovesItsEntriesAndSubfolders) {
  Scratch s;
  vmtest::write_text(s / "from/a.txt", "A");
  vmtest::write_text(s / "from/sub/b.txt", "B");
  // The destination must exist already; the move to a missing folder further down fails.
  vmtest::fs::create_directories(s.dir / "to");
  EXPECT_EQ(MoveFolderContents(s / "from", s / "to"), 0);
  EXPECT_EQ(vmtest::fs::file_size(s.dir / "to/a.txt"), 1u);
  EXPECT_TRUE(vmtest::fs::exists(s.dir / "to/sub/b.txt"));
  EXPECT_TRUE(vmtest::fs::is_empty(s.dir / "from"));
  // A move that cannot be done asks; a cancel stops with -1.
  vmtest::write_text(s / "from/c.txt", "C");
  std::vector<std::string> asked;
  // Returning false is the user's Cancel. True would mean Retry and run the same move again.
  EXPECT_EQ(MoveFolderContents(s / "from", s / "missing/folder", [&](const std::string& t) {
              asked.push_back(t);
              return false;
            }),
            -1);
  ASSERT_EQ(asked.size(), 1u);
  // Only the start is compared. It names the error in brackets and the entry without its folder.
  EXPECT_EQ(asked[0].rfind("Error: Install inf. move(ENOENT)\r\nsrc =(c.txt) to \r\ndest=(", 0), 0u) << asked[0];
  std::vector<std::string> names;
  // Only a.txt counts: the search does not go down to sub/b.txt.
  EXPECT_EQ(ListFiles(s / "to/*.txt", names), 1);
  EXPECT_EQ(ListFiles(s / "to/*.none", names), 0);
  EXPECT_EQ(EnsureFolder(s / "to"), 0);
  EXPECT_EQ(EnsureFolder(s / "new"), 0);
  // Only the last folder of a path is made, so missing parents make it fail.
  EXPECT_EQ(EnsureFolder(s / "no/such/deep"), -1);
  std::string prefix = (s / "to") + "/";
  vmtest::write_text(s / "to/editctl2.ocx", "");
  vmtest::write_text(s / "to/editctl.ocx", "");
  // The argument is the folder with its separator on the way in and the found file's path on the
  // way out. The result is 1 with two files there, and editctl.ocx is chosen although it was
  // written last.
  EXPECT_EQ(FindEditorControlFile(prefix), 1);
  EXPECT_EQ(KeepFileName(prefix), "editctl.ocx");
}

// An entry whose destination already exists: a file replaces a file, an
// empty folder gives way to a folder of the same name (a rename), but a
// folder is never copied into or merged with: the move is refused, asks
// Retry/Cancel, and the entry and the folder stay as they were.
TEST(Files, AMoveOntoAnExistingFolderIsRefused) {
  struct Case {
    const char* name;
    bool source_folder;     // the entry is a folder holding x.txt
    const char* in_place;   // what stands at the destination: "file", "empty folder", "folder"
    bool moved;
  };
  const Case cases[] = {
      {"a file over a file", false, "file", true},
      {"a file over an empty folder", false, "empty folder", false},
      {"a file over a folder holding a file of its name", false, "folder", false},
      {"a folder over an empty folder", true, "empty folder", true},
      {"a folder over a folder holding a file", true, "folder", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch s;
    const std::string src = s / "from/e", dst = s / "to/e";
    // Writing x.txt below src makes the entry a folder; otherwise the entry is itself the file.
    if (c.source_folder) vmtest::write_text(src + "/x.txt", "new");
    else vmtest::write_text(src, "new");
    const std::string what = c.in_place;
    if (what == "file") vmtest::write_text(dst, "old");
    else vmtest::fs::create_directories(dst);
    // In a folder standing in the way: a file of the entry's own name.
    if (what == "folder") vmtest::write_text(dst + (c.source_folder ? "/x.txt" : "/e"), "old");
    EXPECT_EQ(MoveOneFile(src, dst), c.moved ? 0 : -1);
    if (c.moved) {
      EXPECT_FALSE(vmtest::fs::exists(src));
      EXPECT_EQ(read_text(c.source_folder ? dst + "/x.txt" : dst), "new");
      continue;
    }
    EXPECT_EQ(read_text(c.source_folder ? src + "/x.txt" : src), "new");
    std::vector<std::string> inside;
    for (const auto& e : vmtest::fs::directory_iterator(dst)) inside.push_back(e.path().filename().string());
    // The folder in the way holds just what it held before, so a refused move leaves no partial
    // copy in it.
    EXPECT_EQ(inside, what == "folder" ? std::vector<std::string>{c.source_folder ? "x.txt" : "e"}
                                       : std::vector<std::string>{});
    if (what == "folder") {
      EXPECT_EQ(read_text(dst + (c.source_folder ? "/x.txt" : "/e")), "old");
    }
    // Moving the folder's contents asks; Retry after the folder went moves
    // the entry, the box once.
    std::vector<std::string> asked;
    // The callback clears the way before it answers Retry. If it left the folder standing, the
    // move would be refused again and ask again.
    EXPECT_EQ(MoveFolderContents(s / "from", s / "to", [&](const std::string& text) {
                asked.push_back(text);
                vmtest::fs::remove_all(dst);
                return true;
              }),
              0);
    ASSERT_EQ(asked.size(), 1u);
    // The brackets after "move" are empty here, where a failed system call puts its error name,
    // such as ENOENT. The destination is the folder and not the entry's full path.
    EXPECT_EQ(asked[0], "Error: Install inf. move()\r\nsrc =(e) to \r\ndest=(" + (s / "to") + ")");
    EXPECT_EQ(read_text(c.source_folder ? dst + "/x.txt" : dst), "new");
    EXPECT_FALSE(vmtest::fs::exists(src));
  }
}

TEST(Files, DrivesFromTheMountTable) {
  Scratch s;
  // The mount table writes a blank in a path as \040, which must come back as a blank in the
  // drive's root.
  vmtest::write_text(s / "mounts",
                     "/dev/sda1 / ext4 rw 0 0\n"
                     "/dev/sr0 /media/cd\\040one iso9660 ro 0 0\n"
                     "server:/x /net nfs rw 0 0\n"
                     "/dev/sr1 /media/dvd udf ro 0 0\n"
                     "/dev/sdb1 /media/stick vfat rw 0 0\n");
  std::vector<Drive> d;
  // The result is not the length of the list: it is 3 while five drives are listed.
  EXPECT_EQ(ListDrives(1, d, s / "mounts"), 3);
  ASSERT_EQ(d.size(), 5u);
  EXPECT_EQ(d[1].root, "/media/cd one");
  EXPECT_EQ(d[1].type, "CD-ROM");
  EXPECT_EQ(d[2].type, "Remote");
  EXPECT_EQ(d[4].type, "Removable");
  EXPECT_EQ(ListDrives(0, d, s / "mounts"), -1);
  std::string root;
  // The second round starts with the first answer in root and must give the same, so what root
  // held before does not matter.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(FindCdRomDrive(2, root, s / "mounts"), 1);
    EXPECT_EQ(root, "/media/dvd");
  }
  EXPECT_EQ(FindCdRomDrive(4, root, s / "mounts"), 0);
}

}  // namespace
