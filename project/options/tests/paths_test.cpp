/*
 * Checks the functions for Windows-style paths, directories, temporary files, messages, listings,
 * number texts and tool versions. Paths are given in Windows form, with double-byte names whose
 * second byte equals a backslash, and reach real files below a temporary directory. A fake host
 * keeps the message boxes, output lines and tool runs, and supplies answers and environment
 * values. Tests that map a drive do it through an environment variable of the process and remove
 * it when they are done. Near the end, small fakes of an edit box and a folder chooser drive the
 * editing of a path list.
 */
#include "kzopt/paths.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "fake_host.h"
#include "kzopt/messages.h"
#include "kzsys/drives.h"
#include "kzsys/files.h"
#include "test_util.h"

namespace kzopt {
namespace {

using test::TempDir;

TEST(Paths, AppendAndDropBackslash) {
  const std::string dbcs = "C:\\\x95\x5C";  // the last character's second byte is 0x5C
  struct Case {
    // Blanks after a closing backslash are cut, but blanks after a name count as part of it, so
    // "C:\a  " gets its backslash behind them. An empty text stays empty and does not turn into
    // the root.
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"C:\\a\\", "C:\\a\\"},
      {"C:\\a", "C:\\a\\"},
      {"C:\\a\\  ", "C:\\a\\"},
      {"C:\\a  ", "C:\\a  \\"},
      {dbcs, dbcs + "\\"},
  };
  // Takes a copy of the case, since AppendBackslash changes its argument in place.
  for (auto c : cases) {
    AppendBackslash(c.in);
    EXPECT_EQ(c.in, c.out);
  }
  // The root is no exception: "C:\" loses its backslash and becomes "C:".
  std::string p = "C:\\";
  DropTrailingBackslash(p);
  EXPECT_EQ(p, "C:");
  p = "C:\\a";
  DropTrailingBackslash(p);
  EXPECT_EQ(p, "C:\\a");
}

TEST(Paths, MakeRelativePath) {
  struct Case {
    const char *path, *base, *out;
  } cases[] = {
      {"c:\\work\\src\\a.c", "C:\\work\\proj", "..\\src\\a.c"},
      {"C:\\work\\a.c", "C:\\work\\", "a.c"},
      {"C:\\a", "C:\\a\\b\\", "..\\..\\a"},
      {"D:\\a\\x.c", "C:\\a\\", "D:\\a\\x.c"},
      {"C:\\work\\", "C:\\work", ""},
      {"\\\\srv\\s\\a", "\\\\srv\\t\\", "\\\\srv\\s\\a"},
      {"\\\\srv\\s\\d\\a", "\\\\SRV\\s\\", "d\\a"},
      // Paths from the root without a drive (native folders in Windows form).
      {"\\tmp\\r\\Lib\\a.csv", "\\tmp\\r\\", "Lib\\a.csv"},
      {"\\tmp\\x", "\\opt\\y\\", "..\\..\\tmp\\x"},
  };
  for (const auto& c : cases) {
    std::string out;
    MakeRelativePath(c.path, out, c.base);
    EXPECT_EQ(out, c.out) << c.path << " to " << c.base;
  }
}

TEST(Paths, ResolveFullPath) {
  // D:\a\.\b\..\c loses the "." and lets ".." cancel b, giving D:\a\c. Climbing stops at the root,
  // which for a network path is the server with its share. A ".." at the very end is kept, and so
  // is C:foo. A doubled backslash or a server without a share answers 0, though the output is
  // still written.
  struct Case {
    const char* path;
    int result;
    const char* out;
  } cases[] = {
      {"src\\a.c", 1, "C:\\work\\proj\\src\\a.c"},
      {"..\\lib\\x.lib", 1, "C:\\work\\lib\\x.lib"},
      {"\\tmp\\y", 1, "C:\\tmp\\y"},
      {"D:\\a\\.\\b\\..\\c", 1, "D:\\a\\c"},
      {"D:\\a\\b", 1, "D:\\a\\b"},
      {"C:foo", 1, "C:foo"},
      {"..\\..\\..\\x", 1, "C:\\x"},
      {"a\\..", 1, "C:\\work\\proj\\a\\.."},
      {"a\\\\b", 0, "C:\\work\\proj\\a\\\\b"},
      {"\\\\srv\\share\\a\\..\\b", 1, "\\\\srv\\share\\b"},
      {"\\\\srv", 0, "\\\\srv"},
      {"d\x95\x5C\\..\\x.c", 1, "C:\\work\\proj\\x.c"},  // a second byte "\" is no separator
      {"\x95\x5C\\.\\y\\\x95\x5C", 1, "C:\\work\\proj\\\x95\x5C\\y\\\x95\x5C"},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(ResolveFullPath(c.path, out, "C:\\work\\proj\\"), c.result) << c.path;
    EXPECT_EQ(out, c.out) << c.path;
  }
  std::string out;
  // An empty path means the base itself, closed with a backslash. A relative path with an empty
  // base has nothing to start from and fails.
  EXPECT_EQ(ResolveFullPath("", out, "C:\\w"), 1);
  EXPECT_EQ(out, "C:\\w\\");
  EXPECT_EQ(ResolveFullPath("a", out, ""), 0);
  EXPECT_EQ(ResolveFullPath("a\\b", out, "\\\\srv\\sh\\x\\"), 1);
  EXPECT_EQ(out, "\\\\srv\\sh\\x\\a\\b");
}

TEST(Paths, CheckAndCreateDirectoryPath) {
  FakeHost h;
  TempDir t;
  const std::string w = t.win();
  // Three answers are told apart: -1 for a badly formed path, 0 for a well-formed one that is not
  // there, and 1 for one that is. A part that starts with a dot or a blank or ends with a dot is
  // badly formed, as is a doubled backslash.
  EXPECT_EQ(CheckDirectoryPath(w + ".cfg\\"), -1);
  EXPECT_EQ(CheckDirectoryPath(w + "a.\\"), -1);
  EXPECT_EQ(CheckDirectoryPath(w + "x\\\\y"), -1);
  EXPECT_EQ(CheckDirectoryPath(w + " a"), -1);
  EXPECT_EQ(CheckDirectoryPath(w + "missing"), 0);
  // Quotes around the path are ignored.
  EXPECT_EQ(CheckDirectoryPath("\"" + w + "\""), 1);
  test::write(t.file("plain"), "x");
  EXPECT_EQ(CheckDirectoryPath(w + "plain"), 1);

  EXPECT_EQ(CreateDirectoryPath(""), 1);
  // Creates the missing levels one after another. A directory that exists already counts as
  // success, with or without a closing backslash, and no box is shown.
  EXPECT_EQ(CreateDirectoryPath(w + "a\\b\\c"), 1);
  EXPECT_TRUE(std::filesystem::is_directory(t.file("a/b/c")));
  EXPECT_EQ(CreateDirectoryPath(w + "a\\b\\c\\"), 1);
  EXPECT_TRUE(h.boxes.empty());
  EXPECT_EQ(CreateDirectoryPath(w + "a\\.x\\d"), 0);
  ASSERT_EQ(h.codes(), std::vector<std::string>{"E4123W"});
  // The message names the level that failed, a\.x\, and not the whole path that was asked for.
  EXPECT_EQ(h.boxes[0].text, message_text(msg::kDirCannotCreate) + w + "a\\.x\\");
}

TEST(Paths, UnmappedDriveIsNotFound) {
  FakeHost h;
  // Makes sure that no mapping left in the environment gives the drive a place on the disk.
  unsetenv("KZSUITE_DRIVES");
  EXPECT_EQ(CheckFileExists("Q:\\a.c", 1), 0);
  EXPECT_EQ(h.codes(), std::vector<std::string>{"E4138W"});
  EXPECT_EQ(CheckDirectoryPath("Q:\\"), 0);
}

TEST(Paths, DriveMapReachesTheFileSystem) {
  FakeHost h;
  TempDir t;
  test::write(t.file("m.c"), "x");
  setenv("KZSUITE_DRIVES", ("K=" + t.native()).c_str(), 1);
  EXPECT_EQ(CheckFileExists("K:\\m.c", 0), 1);
  // The drive letter matches in either case, and quotes within the path are skipped.
  EXPECT_EQ(CheckFileExists("k:\\\"m.c\"", 0), 1);
  EXPECT_EQ(CheckDirectoryPath("K:\\"), 1);
  unsetenv("KZSUITE_DRIVES");
}

TEST(Paths, CanWriteFileLeavesNoFileBehind) {
  FakeHost h;
  TempDir t;
  EXPECT_EQ(CanWriteFile(t.win() + "new.txt"), 1);
  // Whether a new file can be written is found out without leaving one on the disk, so asking does
  // not change what later existence checks see.
  EXPECT_FALSE(test::exists(t.file("new.txt")));
  test::write(t.file("ro.txt"), "x");
  ::chmod(t.file("ro.txt").c_str(), 0444);
  EXPECT_EQ(CanWriteFile(t.win() + "ro.txt"), 0);
  EXPECT_EQ(CanWriteFile(t.win() + "nodir\\x.txt"), 0);
  EXPECT_EQ(CheckFileExists(t.win(), 0), 0);  // a directory is no file
}

TEST(Paths, FindFileInPathListsSkipsEmptyPieces) {
  FakeHost h;
  TempDir t;
  std::filesystem::create_directories(t.file("b"));
  test::write(t.file("b/f.h"), "");
  test::write("f.h", "");  // in the current directory: never found through an empty piece
  // The name is both input and output: a hit replaces it with the full path, and a miss leaves it
  // alone. That is why it is set again before the second search.
  std::string name = "f.h";
  // The first list begins with two empty pieces and names a directory without the file, so the
  // search has to go on to the second list.
  EXPECT_EQ(FindFileInPathLists(name, {";;" + t.win() + "a", t.win() + "b"}), 1);
  EXPECT_EQ(name, t.win() + "b\\f.h");
  name = "f.h";
  EXPECT_EQ(FindFileInPathLists(name, {";", ""}), 0);
  EXPECT_EQ(name, "f.h");
  ::unlink("f.h");
}

TEST(Paths, MakeTempFileNameHandsOutAnOpenFile) {
  FakeHost h;
  TempDir t;
  h.env["TMP"] = t.win();
  std::string name;
  int fd = -1;
  ASSERT_EQ(MakeTempFileName(name, fd), 1);
  // The file is already open when its name is returned, and the descriptor now belongs to the
  // caller, who has to close it.
  ASSERT_GE(fd, 0);
  EXPECT_EQ(name.rfind(t.win() + "_kv", 0), 0u) << name;
  struct stat st;
  ASSERT_EQ(::fstat(fd, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ::close(fd);
  // This form hands out no descriptor but still leaves the file on the disk, which keeps its name
  // from being given out again.
  std::string second;
  ASSERT_EQ(MakeTempFileName(second), 1);
  EXPECT_NE(second, name);
  EXPECT_TRUE(test::exists(kzsys::to_native(second)));
  // An option directory given by the host is preferred to TMP. It is written here without a
  // closing backslash, which is added when the name is made.
  h.option_dir = t.win() + "opt";
  std::filesystem::create_directories(t.file("opt"));
  ASSERT_EQ(MakeTempFileName(second), 1);
  EXPECT_EQ(second.rfind(t.win() + "opt\\_kv", 0), 0u) << second;
  // A directory text of 300 characters makes the call fail even though TMP still names a usable
  // directory. The name is emptied, so the one from the call before cannot be mistaken for a new
  // file.
  h.option_dir = std::string(300, 'x');
  EXPECT_EQ(MakeTempFileName(second), 0);
  EXPECT_EQ(second, "");
}

TEST(Paths, ReadIncludeListFile) {
  FakeHost h;
  TempDir t;
  std::filesystem::create_directories(t.file("inc"));
  test::write(t.file("inc/a.h"), "");
  test::write(t.file("inc/b.h"), "");
  test::write(t.file("list.tpi"),
              "inc/a.h\r\n*** W1001: a message\r\n  inc\\missing.h \r\nINC\\A.H\ninc/b.h\n\n");
  std::vector<std::string> files, messages;
  // Lines starting with *** go to the messages and the others are file names. Slashes become
  // backslashes, and blanks around a name are cut. A file that does not exist is left out, and so
  // is INC\A.H, which repeats the first name in another case.
  ReadIncludeListFile(t.win() + "list.tpi", files, messages, t.win());
  EXPECT_EQ(files, (std::vector<std::string>{t.win() + "inc\\a.h", t.win() + "inc\\b.h"}));
  EXPECT_EQ(messages, std::vector<std::string>{"*** W1001: a message"});
  // A list file that cannot be read adds nothing and leaves the earlier entries in place.
  ReadIncludeListFile(t.win() + "none.tpi", files, messages, t.win());
  EXPECT_EQ(files.size(), 2u);
}

TEST(Paths, ShowFileErrorCauses) {
  FakeHost h;
  // Causes 1 and 99 share one code, which serves as the general message for a cause without a text
  // of its own.
  const struct {
    int cause;
    const char* code;
  } cases[] = {{2, "E4138W"}, {3, "E4122W"}, {4, "E4110W"},  {5, "E4100W"},  {6, "E4001W"},
               {7, "E4126W"}, {8, "E4123W"}, {9, "E4141W"},  {10, "E4121W"}, {11, "E4142W"},
               {12, "E4143W"}, {13, "E4125W"}, {1, "E4134W"}, {99, "E4134W"}};
  // The host answers the next box with this, and ShowFileError passes the answer back to its
  // caller.
  h.answers = {kIdRetry};
  EXPECT_EQ(ShowFileError(5, "pre ", "C:\\x", false, kMbRetryCancel), kIdRetry);
  EXPECT_EQ(h.boxes[0].text, "pre " + message_text(msg::kAccessDenied) + "C:\\x");
  h.boxes.clear();
  for (const auto& c : cases) ShowFileError(c.cause, "", "p", false, kMbOk);
  // Must hold before the loop below, which uses one index for both lists.
  ASSERT_EQ(h.boxes.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(h.codes()[i], cases[i].code) << cases[i].cause;
  EXPECT_EQ(ShowFileError(2, "", "p", true, kMbOk), 0);
  // Turns system error numbers into the causes of the table above. ENOENT becomes 3 and so shows
  // E4122W, the code that the appending test sees for a missing directory.
  EXPECT_EQ(FileCauseOfErrno(ENOSPC), 13);
  EXPECT_EQ(FileCauseOfErrno(EROFS), 5);
  EXPECT_EQ(FileCauseOfErrno(EMFILE), 4);
  EXPECT_EQ(FileCauseOfErrno(EIO), 10);
  EXPECT_EQ(FileCauseOfErrno(ENOENT), 3);
}

TEST(Paths, TextsAndIdentifiers) {
  std::vector<std::string> out;
  // Tokens are added behind those already in the vector, and neighbouring separators do not
  // produce empty ones.
  SplitTokens("  -A  -B", " ", out);
  SplitTokens("a,,b", ",", out);
  EXPECT_EQ(out, (std::vector<std::string>{"-A", "-B", "a", "b"}));
  // The answer is the index of the first character that is not allowed, or -1 if there is none,
  // which includes the empty text. A digit is refused in first place alone.
  EXPECT_EQ(FindInvalidIdentifierChar(""), -1);
  EXPECT_EQ(FindInvalidIdentifierChar("_a1"), -1);
  EXPECT_EQ(FindInvalidIdentifierChar("1a"), 0);
  EXPECT_EQ(FindInvalidIdentifierChar("ab-c"), 2);
  EXPECT_EQ(FindInvalidIdentifierChar("a\x95\x5C"), 1);
  EXPECT_EQ(SplitPathParts("C:\\d\\n.x.c", kPartDrive | kPartDir), "C:\\d\\");
  // The extension starts at the last dot, so the name of this file is "n.x" and its extension
  // ".c".
  EXPECT_EQ(SplitPathParts("C:\\d\\n.x.c", kPartName | kPartExt), "n.x.c");
  EXPECT_EQ(SplitPathParts("C:\\d\\n.x.c", kPartExt), ".c");
  EXPECT_EQ(ChangeFileExtension("C:\\d\\n.oai", ".as"), "C:\\d\\n.as");
}

// The one-pass split answers what the two part splits answer, a
// double-byte character whose second byte is "\" staying in its part.
TEST(Paths, SplitDirAndFileMatchesTheParts) {
  for (const std::string p : {"", "a.c", "C:a.c", "C:\\", "C:\\d\\n.x.c", "\\\\srv\\s\\f", "d\\", "\\x",
                              "d\\\x95\x5C.c", "\x95\x5C", "a\\b\\c", "C", "x.d\\n", "a\x81.c", ".:c", "n.",
                              "C:.c"}) {
    const auto [dir, file] = SplitDirAndFile(p);
    EXPECT_EQ(dir, SplitPathParts(p, kPartDrive | kPartDir)) << p;
    EXPECT_EQ(file, SplitPathParts(p, kPartName | kPartExt)) << p;
    EXPECT_EQ(PathNamePart(p), SplitPathParts(p, kPartName)) << p;
    EXPECT_EQ(PathExtPart(p), SplitPathParts(p, kPartExt)) << p;
    // Wraps the two strings as views for the comparison instead of splitting the path once more.
    EXPECT_EQ(DirAndFileParts(p), (std::pair<std::string_view, std::string_view>(dir, file))) << p;
  }
}

// The folded hash is the hash of the fold: texts equal ignoring case hash
// alike (a double-byte character's second byte is never folded), and a
// hash continued from a text's hash is the hash of the two texts joined.
TEST(Paths, FoldedHashFollowsTheFold) {
  // The literals "\x82" "A" are written in two pieces because A is a hexadecimal digit and would
  // otherwise be read as part of the escape.
  const std::string texts[] = {"", "a", "A", "C:\\Dir\\F.c", "c:\\dIR\\f.C", "\x82\x60", "\x82\x81", "\x82" "A",
                               "\x82" "a", "d\x95\x5C\\n.c", "D\x95\x5C\\N.C", "\x81"};
  for (const std::string& a : texts)
    for (const std::string& b : texts) {
      EXPECT_EQ(FoldedHash(a) == FoldedHash(b), FoldNoCase(a) == FoldNoCase(b)) << a << " " << b;
      // A text ending in 0x81 may end with the first byte of a double-byte character. Joined with
      // b, that byte would pair with the first byte of b, and the hash of the joined text need not
      // continue the hash of a.
      if (!a.empty() && a.back() != '\x81') {
        EXPECT_EQ(FoldedHash(b, FoldedHash(a)), FoldedHash(a + b)) << a << " " << b;
      }
    }
}

// An option file's quoted paths become what each path alone converts and
// matches to, also where paths of one folder follow each other, folders
// change, a drive maps, a name's case differs on the disk, a folder holds a
// double-byte character or a drive is not mapped.
TEST(Paths, NativeOptionFileTextConvertsEachPath) {
  TempDir t;
  std::filesystem::create_directories(t.file("Obj"));
  test::write(t.file("Obj/A.obj"), "x");
  test::write(t.file("Obj/b.obj"), "x");
  const std::string w = t.win();
  setenv("KZSUITE_DRIVES", ("K=" + t.native()).c_str(), 1);
  const std::vector<std::string> paths = {w + "obj\\a.obj", w + "obj\\B.OBJ", w + "obj\\c.obj", "K:\\obj\\A.OBJ",
                                          "K:\\Obj\\b.obj", w + "obj\\a.obj", w + "d\x95\x5C\\x.c",
                                          "Q:\\n.c", "plain.c", w + "obj\\sub/x.c"};
  std::string text = "-x\r\n", expected = text;
  for (const auto& p : paths) {
    text += "\"" + p + "\"\r\n";
    std::string native;
    // The expected text is built path by path. A path on the unmapped drive Q and the bare
    // plain.c, which has no backslash, are expected unchanged; the others are converted and then
    // matched to the case of the names on the disk.
    const bool converts = kzsys::to_native(p, native) == kzsys::NativeStatus::ok && p.find('\\') != std::string::npos;
    expected += "\"" + (converts ? kzsys::match_name_case(native) : p) + "\"\r\n";
  }
  // A quote without its pair starts no path, so the text after it is expected as it is.
  text += "\"open";
  expected += "\"open";
  EXPECT_EQ(NativeOptionFileText(text), expected);
  unsetenv("KZSUITE_DRIVES");
}

TEST(Paths, NumberTexts) {
  uint32_t v = 7;
  // A prefix wins over the radix that is passed: D'12 with radix 16 is 12, not 18. Blanks around
  // the number are skipped, but one inside makes it fail. The hexadecimal 100000000 needs 33 bits
  // and is refused.
  const struct {
    const char* text;
    int radix, ok;
    uint32_t value;
  } cases[] = {{"0x1F", 10, 1, 31}, {"H'ff", 10, 1, 255}, {"D'12", 16, 1, 12}, {"0n12", 16, 1, 12},
               {"O'17", 10, 1, 15}, {"B'101", 10, 1, 5},  {" 1 0 ", 10, 0, 0}, {"  10  ", 10, 1, 10}, {"FF", 16, 1, 255},
               {"-1", 10, 0, 0},    {"", 10, 0, 0},       {"12z", 10, 0, 0},    {"100000000", 16, 0, 0}};
  for (const auto& c : cases) {
    // Set anew for each case, so that a refused text can be seen to leave the variable untouched.
    v = 12345;
    EXPECT_EQ(TextToValue(v, c.text, c.radix), c.ok) << c.text;
    EXPECT_EQ(v, c.ok ? c.value : 12345u) << c.text;
  }
  std::string s = "x";
  // The target radix comes before the source radix. Hexadecimal output is filled up to eight
  // digits, whereas decimal output has no leading zeros, so 066 becomes 66.
  EXPECT_EQ(RadixConvertText("255", s, 64, 16, 10), 1);
  EXPECT_EQ(s, "000000FF");
  EXPECT_EQ(RadixConvertText("066", s, 64, 10, 10), 1);
  EXPECT_EQ(s, "66");
  EXPECT_EQ(RadixConvertText("abc", s, 64, 10, 10), 0);
  s = "-p ";
  EXPECT_EQ(RadixConvertTextAppend("1234", s, 40, -1, 16), 1);
  EXPECT_EQ(s, "0x00001234");
  EXPECT_TRUE(FormatOptionValue("FFFF", s, -1, 16));
  EXPECT_EQ(s, "0x0000FFFF");
  EXPECT_FALSE(FormatOptionValue("G", s, -1, 16));
  // The value 10 is written with zeros for the full 32 bits: four groups of eight binary digits,
  // eleven octal digits or eight hexadecimal ones. Decimal is not filled up, and -1 selects the 0x
  // form.
  const struct {
    int radix;
    const char* text;
  } radix_cases[] = {{2, "B'00000000 00000000 00000000 00001010"}, {8, "O'00000000012"}, {10, "D'10"},
                     {16, "H'0000000A"}, {-1, "0x0000000A"}};
  for (const auto& c : radix_cases) {
    ValueToRadixText(10, s, 64, c.radix);
    EXPECT_EQ(s, c.text);
  }
}

// A directory's listing: every entry but "." and "..", in byte order of the
// name as stored (names sharing their first eight bytes, one a prefix of
// another, other case, double-byte names in their stored form), with its
// native name, and links told by what they lead to.
TEST(Paths, DirectoryListingInStoredNameOrder) {
  TempDir t;
  const char* const files[] = {"longname10.c", "longname2.c", "longname1.c", "longname", "longnam", "B.c",
                               "a.c", "\xe3\x81\x82.c", "\xe8\xa1\xa8", ".hidden", "~x"};
  for (const char* f : files) test::write(t.file(f), "");
  std::filesystem::create_directories(t.file("Sub"));
  // The link to Sub has to count as a directory. The other link leads nowhere; it is still listed,
  // but not as a directory.
  ASSERT_EQ(::symlink("Sub", t.file("toSub").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", t.file("dangling").c_str()), 0);
  std::vector<std::pair<std::string, std::string>> expected;  // stored, native
  for (const char* f : files) expected.emplace_back(kzsys::from_native(f), f);
  for (const char* f : {"Sub", "toSub", "dangling"}) expected.emplace_back(f, f);
  // The stored name comes first in each pair and so decides the order. Strings compare their
  // characters as unsigned bytes, which puts double-byte names after the ASCII ones.
  std::sort(expected.begin(), expected.end());
  DirectoryListing l;
  l.Read(t.win());
  ASSERT_EQ(l.size(), expected.size());
  for (size_t i = 0; i < l.size(); ++i) {
    EXPECT_EQ(l.name(i), expected[i].first) << i;
    EXPECT_EQ(l.native(i), expected[i].second) << i;
    EXPECT_EQ(l.directory(i), expected[i].second == "Sub" || expected[i].second == "toSub") << expected[i].second;
  }
  // Reading again replaces the earlier entries, so a missing directory leaves the listing empty.
  l.Read(t.win() + "none\\");
  EXPECT_EQ(l.size(), 0u);
}

TEST(Paths, FileInfoListingAndAppending) {
  FakeHost h;
  TempDir t;
  test::write(t.file("b.c"), "12345");
  test::write(t.file("a.c"), "");
  test::write(t.file("B.h"), "");
  std::vector<std::string> names;
  ListFileNames(t.win() + "*.c", names);
  EXPECT_EQ(names, (std::vector<std::string>{"a.c", "b.c"}));
  names.clear();
  ListFileNames(t.win() + "*", names);
  // The pattern * also yields "." and "..", which *.c does not. Names come in byte order, with the
  // capital B before a.
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "B.h", "a.c", "b.c"}));
  names.clear();
  ListFilePaths(t.win() + "a.*", names);
  EXPECT_EQ(names, std::vector<std::string>{t.win() + "a.c"});

  // The time of a file is shown as local time, so the zone is fixed to make the text the same on
  // every machine. tzset makes the library take up the new value.
  setenv("TZ", "UTC", 1);
  tzset();
  // 1797000000 seconds are 20798 whole days and 52800 seconds, and 52800 seconds are 14:40:00, the
  // time expected below.
  struct timespec ts[2] = {{1797000000, 0}, {1797000000, 0}};
  ::utimensat(AT_FDCWD, t.file("b.c").c_str(), ts, 0);
  uint64_t size = 0;
  std::string text;
  EXPECT_EQ(GetFileInfoText(t.win() + "b.c", size, text), 1);
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(text, "14:40:00 Friday, December 11, 2026");
  EXPECT_EQ(GetFileInfoText(t.win() + "none", size, text), 0);

  EXPECT_EQ(AppendTextToFile(t.win() + "b.c", "67"), 1);
  EXPECT_EQ(test::read(t.file("b.c")), "1234567");
  EXPECT_EQ(AppendTextToFile(t.win() + "no\\x", "67"), 0);
  // The one code comes from the failed append. Asking for the information of a missing file before
  // that showed nothing.
  EXPECT_EQ(h.codes(), std::vector<std::string>{"E4122W"});

  h.output.clear();
  test::write(t.file("show.txt"), "one\r\ntwo\n");
  ShowFileInOutput(t.win() + "show.txt");
  // One output entry for each line of the file, with its own line end kept.
  EXPECT_EQ(h.output, (std::vector<std::string>{"one\r\n", "two\n"}));
  ShowMessageInOutput(msg::kOutOfMemory, "<", ">", 0, 0);
  EXPECT_EQ(h.output.back(), "<" + message_text(msg::kOutOfMemory) + ">\r\n");

  EXPECT_EQ(DeleteFilesByPattern(t.win() + "*.c", 1), 1);
  EXPECT_FALSE(test::exists(t.file("a.c")));
  EXPECT_TRUE(test::exists(t.file("B.h")));
  // A read-only file (no write bit) stops the deletion: the message in the
  // output window, result 0, the later files left.
  test::write(t.file("x1.opc"), "");
  test::write(t.file("x2.opc"), "");
  ::chmod(t.file("x1.opc").c_str(), 0444);
  h.output.clear();
  EXPECT_EQ(DeleteFilesByPattern(t.win() + "*.opc", 1), 0);
  EXPECT_TRUE(test::exists(t.file("x1.opc")) && test::exists(t.file("x2.opc")));
  EXPECT_EQ(h.output, std::vector<std::string>{message_text(msg::kFileCannotDelete) + ": " + t.win() + "x1.opc\r\n"});
  // The name is given in capitals and still finds x1.opc. A result of 1 therefore does not prove
  // that the file is gone when reporting is off.
  EXPECT_EQ(DeleteFileReported(t.win() + "X1.OPC", 0), 1);  // not reported: left, no message
  EXPECT_EQ(h.output.size(), 1u);
  ::chmod(t.file("x1.opc").c_str(), 0644);
  EXPECT_EQ(DeleteFileReported(t.win() + "X1.OPC", 1), 1);
  EXPECT_FALSE(test::exists(t.file("x1.opc")));
  EXPECT_EQ(DeleteFilesByPattern(t.win() + "*.opc", 1), 1);
  EXPECT_FALSE(test::exists(t.file("x2.opc")));
}

TEST(Paths, QueryToolVersion) {
  FakeHost h;
  TempDir t;
  h.env["TMP"] = t.win();
  std::string first_line = "objasm V1.02.03  \r\nmore\r\n";
  // Plays the tool: it writes the current first_line to the output file it is given and reports
  // success. The variable is captured by reference, so changing it later changes what the next run
  // prints.
  h.run = [&](const std::string&, const std::string& out) {
    test::write(kzsys::to_native(out), first_line);
    return 0;
  };
  std::string line;
  EXPECT_EQ(QueryToolVersion(1, "objasm", line), 1);
  // Just the first line is used, with its blanks and line end cut off.
  EXPECT_EQ(line, "objasm V1.02.03");
  ASSERT_EQ(h.runs.size(), 1u);
  EXPECT_EQ(h.runs[0].first, "objasm -V");
  // The file that received the output is removed once it has been read.
  EXPECT_FALSE(test::exists(kzsys::to_native(h.runs[0].second)));
  first_line = "*** E0001: no such option\r\n";
  // The run itself succeeds, but a line that starts with *** is an error message and not a
  // version, so the query fails.
  EXPECT_EQ(QueryToolVersion(0, "ccdrive", line), 0);
  EXPECT_EQ(h.runs.back().first, "ccdrive -V");
  EXPECT_EQ(QueryToolVersion(5, "x", line), 0);
  EXPECT_EQ(QueryToolVersion(0, nullptr, line), 0);
  h.busy = true;
  EXPECT_EQ(QueryToolVersion(0, "ccdrive", line), 0);
  // Two runs in all: the query with 5, the one with a null name and the one made while the host
  // was busy failed without starting a tool.
  EXPECT_EQ(h.runs.size(), 2u);
  EXPECT_EQ(IsCSourceKind(14), 1);
  EXPECT_EQ(IsCSourceKind(2), 0);
  EXPECT_EQ(IsAsmSourceKind(2), 1);
  std::string name;
  GetToolItemName(3, 19, name);
  EXPECT_EQ(name, "V");
  GetToolItemName(4, 5, name);
  EXPECT_EQ(name, "V");
}

class FakeEdit : public EditBox {
 public:
  std::string t;
  int s = 0, e = 0;
  bool focused = false;
  void set_focus() override { focused = true; }
  std::string text() override { return t; }
  void set_text(const std::string& x) override { t = x; }
  void selection(int& a, int& b) override { a = s, b = e; }
  // A negative end means the end of the text.
  void select(int a, int b) override { s = a, e = b < 0 ? static_cast<int>(t.size()) : b; }
  // The text around s and e is kept and the selection itself is not moved. Both must lie within
  // the text, since substr throws when it starts past the end.
  void replace_selection(const std::string& x) override { t = t.substr(0, s) + x + t.substr(e); }
};

class FakeFolder : public FolderChooser {
 public:
  std::string folder;
  bool browse_folder(const std::string&, std::string& f) override {
    f = folder;
    // An empty folder stands for a chooser that was cancelled.
    return !folder.empty();
  }
};

TEST(Paths, AddBrowsedFolderToPathList) {
  FakeFolder chooser;
  chooser.folder = "D:\\f";
  // The folder replaces the selection, with a semicolon before it unless it starts the text and
  // one after it unless it ends the text. Separators already there are not looked at: with the
  // cursor at 4 in C:\a;C:\b the inserted ;D:\f; meets the old semicolon and gives two. A nonzero
  // last number replaces the whole text.
  const struct {
    const char* text;
    int s, e, all;
    const char* result;
  } cases[] = {
      {"C:\\a", 4, 4, 0, "C:\\a;D:\\f"},       {"", 0, 0, 0, "D:\\f"},
      {"C:\\a", 0, 0, 0, "D:\\f;C:\\a"},       {"C:\\a;C:\\b", 4, 4, 0, "C:\\a;D:\\f;;C:\\b"},
      {"C:\\a", 0, 0, 1, "D:\\f"},             {"C:\\a;C:\\b", 0, 4, 0, "D:\\f;;C:\\b"},
      {"C:\\a;C:\\b", 5, 9, 0, "C:\\a;;D:\\f"}, {"C:\\a;C:\\b", 2, 3, 0, "C:;D:\\f;a;C:\\b"},
  };
  for (const auto& c : cases) {
    FakeEdit edit;
    edit.t = c.text, edit.s = c.s, edit.e = c.e;
    AddBrowsedFolderToPathList(&edit, chooser, c.all);
    EXPECT_EQ(edit.t, c.result) << c.text << " " << c.s;
    EXPECT_TRUE(edit.focused);
  }
  // Without an edit box the chosen folder is simply returned.
  EXPECT_EQ(AddBrowsedFolderToPathList(nullptr, chooser, 0), "D:\\f");
  chooser.folder.clear();
  FakeEdit edit;
  edit.t = "x";
  // A cancelled choice returns empty text and leaves the edit box as it was.
  EXPECT_EQ(AddBrowsedFolderToPathList(&edit, chooser, 0), "");
  EXPECT_EQ(edit.t, "x");
}

}  // namespace
}  // namespace kzopt
