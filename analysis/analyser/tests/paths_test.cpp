// The analyser's path and display-text helpers on Windows texts in code
// page 932 (a trail byte 0x5C is no backslash, no cut splits a character).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kzanalyser/paths.h"
#include "kzsys/drives.h"

using namespace kzanalyser;

namespace {

// "\x83\x5C" is one double-byte character whose trail byte is 0x5C.
const std::string kSo = "\x83\x5C";

TEST(AnaPaths, NamePartsAndExtensions) {
  struct Case {
    std::string in, ext, name, noext, chext_q;
  } cases[] = {
      {"dir.old\\file", "old\\file", "file", "dir", "dir.q"},
      {"x.tar.gz", "gz", "x.tar.gz", "x.tar", "x.tar.q"},
      {"plain", "", "plain", "plain", "plain.q"},
      {"C:\\src\\a.c", "c", "a.c", "C:\\src\\a", "C:\\src\\a.q"},
      {"C:\\" + kSo + ".c", "c", kSo + ".c", "C:\\" + kSo, "C:\\" + kSo + ".q"},
  };
  // The last dot counts even when it stands in a folder name: "dir.old\file" has the extension
  // "old\file" and is cut to "dir". In the last row the name must not be split at the 0x5C inside
  // the double-byte character.
  for (const Case& c : cases) {
    EXPECT_EQ(GetFileExtension(c.in), c.ext) << c.in;
    EXPECT_EQ(GetFileNameFromPath(c.in), c.name) << c.in;
    EXPECT_EQ(RemoveExtension(c.in), c.noext) << c.in;
    EXPECT_EQ(ChangeExtension(c.in, "q"), c.chext_q) << c.in;
  }
}

TEST(AnaPaths, TrailingBackslashIsNeverATrailByte) {
  EXPECT_EQ(HasTrailingBackslash("C:\\out\\"), 1);
  EXPECT_EQ(HasTrailingBackslash("C:\\out"), 0);
  EXPECT_EQ(HasTrailingBackslash(""), 0);
  // The last byte is 0x5C but belongs to a character, so a test of that byte alone would be wrong.
  // With a real backslash after it the answer turns to 1.
  EXPECT_EQ(HasTrailingBackslash("C:\\" + kSo), 0);
  EXPECT_EQ(HasTrailingBackslash("C:\\" + kSo + "\\"), 1);
  // Index 1 is the lead byte, where a cut is still allowed; index 2 is the trail byte, where it
  // would split the character.
  EXPECT_EQ(IsInsideDoubleByteChar("a" + kSo, 1), 0);
  EXPECT_EQ(IsInsideDoubleByteChar("a" + kSo, 2), 1);
  EXPECT_EQ(IsInsideDoubleByteChar("a" + kSo, 3), 1);  // beyond the text
}

TEST(AnaPaths, Normalize) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"C:/src/./a.c", "C:\\src\\a.c"},
      {"C:\\src\\..\\inc\\a.h", "C:\\inc\\a.h"},
      {"\\\\server\\share\\.\\x", "\\\\server\\share\\x"},
      {"rel/./a.c", "rel\\a.c"},
      {"C:\\" + kSo + "\\.\\a.c", "C:\\" + kSo + "\\a.c"},
  };
  // Slashes become backslashes, "." steps go, and ".." takes the folder before it along. The two
  // backslashes that open a network path must survive.
  for (const Case& c : cases) {
    // The path is changed in place, so a copy leaves the input for the failure text.
    std::string p = c.in;
    NormalizePath(p);
    EXPECT_EQ(p, c.out) << c.in;
  }
}

TEST(AnaPaths, Lists) {
  std::vector<std::string> lb = {"PATHEXT=.exe", "PATH=C:\\bin", "path"};
  // "PATHEXT" begins with "PATH" but is another name, so entry 0 is passed over. The first match
  // wins, although entry 2 would fit too.
  EXPECT_EQ(FindListBoxEntryByName(lb, "PATH"), 1);
  // An entry without "=" is matched as a whole, and case does not matter.
  EXPECT_EQ(FindListBoxEntryByName({"PATHEXT=.exe", "path"}, "PATH"), 1);
  EXPECT_EQ(FindListBoxEntryByName({"PATHEXT=.exe"}, "PATH"), -1);
  std::vector<std::string> paths = {"C:\\Src\\a.c", "C:/src/b.c"};
  EXPECT_EQ(FindPathInList(paths, "c:\\src\\A.C", false), 0);
  // With true the case has to agree. The next call shows that the kind of slash still makes no
  // difference then.
  EXPECT_EQ(FindPathInList(paths, "c:\\src\\A.C", true), -1);
  EXPECT_EQ(FindPathInList(paths, "C:\\src\\b.c", true), 1);
  // Letters are folded, the bytes of a double-byte character are not.
  EXPECT_TRUE(EqualNoCaseMb("a\x83\x41", "A\x83\x41"));
  // The trail bytes 0x41 and 0x61 look like "A" and "a", but they make two different characters.
  EXPECT_FALSE(EqualNoCaseMb("\x83\x41", "\x83\x61"));
}

TEST(AnaPaths, ListsAndFiles) {
  std::vector<std::string> l = {"PATHEXT=.exe", "Path=C:\\bin", "b"};
  // The "=" in the prefix keeps PATHEXT out, and false lets "Path" match "PATH".
  EXPECT_EQ(FindListEntryByPrefix(l, "PATH=", false), 1);
  EXPECT_EQ(FindListEntryByPrefix(l, "PATH=", true), -1);
  // A prefix longer than the entry is no match, though the entry "b" agrees as far as it goes.
  EXPECT_EQ(FindListEntryByPrefix(l, "bb", false), -1);
  std::vector<std::string> s = {"b", "A", "a", "C"};
  SortStringListNoCase(s);
  // "A" and "a" are equal without case and stand here in the order they had.
  EXPECT_EQ(s, (std::vector<std::string>{"A", "a", "b", "C"}));
  EXPECT_EQ(AppendNumber("Column", 12), "Column12");
  uint8_t r, g, b;
  // Red is the lowest byte, then green and blue; the top byte 0x12 is ignored.
  SplitRgb(0x12345678u, r, g, b);
  EXPECT_EQ(r, 0x78);
  EXPECT_EQ(g, 0x56);
  EXPECT_EQ(b, 0x34);
  // Starts at a value that is no valid answer, so the checks show that the call sets it, also to 0
  // for a missing path.
  int folder = -1;
  std::string here = kzsys::from_native(std::filesystem::current_path().string());
  EXPECT_EQ(CheckPathExists(here, &folder), 1);
  EXPECT_EQ(folder, 1);
  EXPECT_EQ(CheckPathExists(here + "\\no such", &folder), 0);
  EXPECT_EQ(folder, 0);
  EXPECT_EQ(CheckPathExists("Q:\\x", &folder), 0);  // an unmapped drive is not guessed
  std::ofstream(std::filesystem::current_path() / "stamp.txt") << "x";
  int64_t t = 0;
  EXPECT_EQ(GetFileWriteTime(here + "\\stamp.txt", t), 1);
  // Only a lower bound, since the real time depends on when the test runs.
  EXPECT_GT(t, 1600000000);
  EXPECT_EQ(GetFileWriteTime(here + "\\absent.txt", t), 0);
}

TEST(AnaPaths, ShortenToWidth) {
  std::string out;
  // False means that nothing was cut; the text is still copied out.
  EXPECT_FALSE(ShortenNameToWidth(out, "short", 12));
  EXPECT_EQ(out, "short");
  std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
  EXPECT_TRUE(ShortenNameToWidth(out, thirty, 20));
  // 8 letters, two dots and 8 letters make 18, below the width of 20.
  EXPECT_EQ(out, "abcdefgh..wxyz0123");
  EXPECT_TRUE(ShortenNameToWidth(out, "Alpha::Beta::Gamma", 12));
  // With scopes the first and last names are shortened separately and the middle one is left out,
  // so both ends stay recognisable.
  EXPECT_EQ(out, "A..a::G..a");
  // A cut that would fall inside a double-byte character moves off it.
  std::string dbcs = "abc" + std::string("\x88\xA0") + "defghijklmno" + "\x88\xA0" + "xyz";
  EXPECT_TRUE(ShortenNameToWidth(out, dbcs, 10));
  EXPECT_EQ(out, "abc..xyz");
  for (int w = 1; w < 24; ++w) {
    ShortenNameToWidth(out, thirty, w);
    // The result stays below the width, not equal to it. For widths 1 to 3 the bound is 3, which
    // leaves room for two characters.
    EXPECT_LT(static_cast<int>(out.size()), std::max(w, 3)) << w;
  }
}

TEST(AnaPaths, FunctionDisplayNames) {
  struct Case {
    const char* text;
    int width;
    const char* out;
  } cases[] = {
      {"main", 20, "main"},
      {"f(int)", 20, "f(int)"},
      {"Shape::area(void)", 30, "Shape::area(void)"},
      {"C:\\dir\\file(1)", 40, "C:\\dir\\file(1)"},
      {"averyveryverylongname(int a, int b)", 20, "av..me(int ..nt b)"},
      {"Scope::averyveryverylongname(int)", 20, "S..e::a..e(int)"},
      {"Outer(int)::member", 30, "Outer(int)::member"},
      {"Outer(int)::inner(char)", 40, "Outer(int)::inner(char)"},
  };
  // The name and its parameters are shortened separately, so the brackets remain: "av..me" and
  // "(int ..nt b)" make 18 of 20. Texts that fit come back unchanged, even with brackets in the
  // middle or a path in front.
  for (const Case& c : cases) {
    std::string out;
    FormatFunctionDisplayName(out, c.text, c.width);
    EXPECT_EQ(out, c.out) << c.text;
  }
}

TEST(AnaPaths, SplitAndWrap) {
  // The literal is split before "de" because those letters would otherwise be read as digits of
  // the hex escape. A line holds at most 4 bytes at width 5, so the double-byte character that
  // would start at the fourth moves to the next line whole.
  std::vector<std::string> want = {"abc", "\x83\x40" "de", "f"};
  EXPECT_EQ(SplitTextToWidth("abc\x83\x40" "def", 5), want);
  // An empty text gives one empty line, not an empty list.
  EXPECT_EQ(SplitTextToWidth("", 5), std::vector<std::string>{""});
  EXPECT_EQ(SplitTextToWidth("abcdefgh", 5), (std::vector<std::string>{"abcd", "efgh"}));
  // Width 2 leaves one character to a line, hence as many lines as characters.
  std::vector<std::string> many = SplitTextToWidth(std::string(5000, 'x'), 2);
  EXPECT_EQ(many.size(), 5000u);  // no table limit
  EXPECT_EQ(WrapSignatureText("short", 20, 2), std::vector<std::string>{"short"});
  std::vector<std::string> wrapped = WrapSignatureText("Klass::method(int alpha, char beta)", 16, 2);
  // Each level goes in by 2 more: the scope at 0, the name at 2, the parameters at 4. "    (int
  // alpha," is 15 long, the most that width 16 allows.
  std::vector<std::string> expect = {"Klass::", "  method", "    (int alpha,", "    char beta)"};
  EXPECT_EQ(wrapped, expect);
  for (const std::string& l : wrapped) EXPECT_LT(l.size(), 16u) << l;
}

}  // namespace

namespace {

// Drive roots, relative paths and network paths (a share is a folder where
// it is mounted; "\\x\y" names "//x/y" here).
TEST(CheckPathExistsCases, DrivesRelativeAndNetworkPaths) {
  namespace fs = std::filesystem;
  const fs::path base = fs::current_path() / "checkpath_cases";
  fs::remove_all(base);
  fs::create_directories(base / "share");
  std::ofstream(base / "share" / "f.txt") << "x";
  // M: leads to an existing folder and N: to one that is not created; Q: stays unmapped.
  const std::string drives = "M=" + (base / "share").string() + ";N=" + (base / "absent").string();
  setenv("KZSUITE_DRIVES", drives.c_str(), 1);
  const std::string net = "\\" + kzsys::from_native(base.string()) + "\\share";  // "\\work\...\share"
  std::vector<std::pair<int, std::string>> reported;
  auto report = [&](int cause, const std::string& p) { reported.emplace_back(cause, p); };
  const struct {
    std::string path;
    int result, folder;
  } rows[] = {
      {"M:\\f.txt", 1, 0},   {"M:\\", 1, 1},        {"N:\\", 1, 1},  // a mapped root without status
      {"N:\\x", 0, 0},       {"Q:\\", 0, 0},        {"f.txt", 0, 0},  // a relative path is no answer
      {net + "\\f.txt", 1, 0}, {net, 1, 1},          {net + "\\gone.txt", 0, 0},
  };
  // "N:\" counts as present although its folder is missing, because a mapped root is accepted as
  // it is; a path below it has to exist.
  for (const auto& r : rows) {
    int folder = -1;
    EXPECT_EQ(CheckPathExists(r.path, &folder, report), r.result) << r.path;
    EXPECT_EQ(folder, r.folder) << r.path;
  }
  // Unset before the ASSERT, which would leave the test on failure and let the mapping reach later
  // tests.
  unsetenv("KZSUITE_DRIVES");
  // Four rows fail, but only the missing network path is reported; the missing drive paths and the
  // relative one stay silent.
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].first, 3);  // the project options' cause of a missing path
  EXPECT_EQ(reported[0].second, net + "\\gone.txt");
}

}  // namespace
