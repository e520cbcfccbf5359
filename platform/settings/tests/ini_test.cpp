// Tests of the private-profile INI class: reads as one table over one file,
// byte-exact writes, line ends, missing files, failures and other writers.
#include "kzsettings/ini.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ini_fuzz_entry.h"
#include "kzsys/files.h"
#include "scratch.h"

namespace {

using kzsettings::IniFile;
namespace fs = std::filesystem;

// Checks the INI class against real files in a scratch folder, mostly by writing a file, acting
// through an IniFile and comparing the bytes on disk with an expected text. Reads must follow the
// rules for case, blanks and duplicates, and writes must change only the lines concerned. Further
// tests let a second object or process change the file between a load and a write, since a write
// has to build on what is on disk then and not on the text loaded earlier. The last test replays a
// folder of stored inputs.
class IniTest : public kzsettings_test::ScratchTest {
 protected:
  std::string put(const std::string& name, const std::string& text) {
    const std::string p = dir_ + "/" + name;
    // The stream is a temporary, so the file is flushed and closed before the path is returned.
    // Binary mode keeps the line ends as given.
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  std::string get(const std::string& path) {
    std::string s;
    kzsys::read_file(path, s);
    return s;
  }
};

// One text mixes CR LF lines, LF lines and a last line with no end, so the reader has to cope with
// them side by side.
const char kFixture[] =
    "; leading comment\r\n"
    "orphan=before any section\r\n"
    "[Debug Type]\r\n"
    "Type=1\r\n"
    "  Mcu Name  =  QC44010  \r\n"
    "Number=12abc\r\n"
    "Negative=-34x\r\n"
    "Plus=+7\r\n"
    "Letters=abc\r\n"
    "Empty=\r\n"
    "Blank=   \r\n"
    "NoEquals\r\n"
    ";Commented=9\r\n"
    "Quoted=\"a b\"\r\n"
    "Semicolon=x ; not a comment\r\n"
    "Twice=first\r\n"
    "TWICE=second\r\n"
    "Big=4294967297\r\n"
    "\t[ Spaced Section ]  trailing\r\n"
    "k\t=\tv\t\r\n"
    "[debug type]\r\n"
    "Type=2\r\n"
    "Only=in the duplicate\r\n"
    "[Last]\n"
    "lf=line\n"
    "end=no line end";

TEST_F(IniTest, ReadsAsWindowsProfilesDo) {
  IniFile f(put("a.sup", kFixture));
  // Both reads run on each row. Most integer defaults are -1 so that a 0 parsed from letters
  // cannot be mistaken for the default.
  struct Case {
    const char *section, *key, *def;
    const char* str;  // read_string
    int32_t def_int, num;  // read_int
  };
  // A number is read up to the first character that does not fit, so 12abc gives 12 and abc gives
  // 0. Big is 2^32 + 1, which leaves 1 in 32 bits.
  const Case cases[] = {
      {"Debug Type", "Type", "", "1", -1, 1},
      {"DEBUG TYPE", "type", "", "1", -1, 1},           // case-insensitive; first section wins
      {"Debug Type", "Mcu Name", "", "QC44010", -1, 0},  // key and value trimmed
      {"Debug Type", "Number", "", "12abc", -1, 12},
      {"Debug Type", "Negative", "", "-34x", -1, -34},
      {"Debug Type", "Plus", "", "+7", -1, 7},
      {"Debug Type", "Letters", "", "abc", -1, 0},
      {"Debug Type", "Empty", "dflt", "", 5, 5},  // empty value: the integer default
      {"Debug Type", "Blank", "dflt", "", 5, 5},
      {"Debug Type", "NoEquals", "dflt", "", 5, 5},
      {"Debug Type", "Commented", "dflt", "dflt", 5, 5},
      {"Debug Type", "Quoted", "", "\"a b\"", -1, 0},  // no quote removal
      {"Debug Type", "Semicolon", "", "x ; not a comment", -1, 0},
      {"Debug Type", "twice", "", "first", -1, 0},  // first line of a key wins
      {"Debug Type", "Big", "", "4294967297", -1, 1},  // wraps at 32 bits
      {"Debug Type", "Only", "dflt", "dflt", 3, 3},    // the duplicate section is not read
      {"Debug Type", "Missing", "def  ", "def", 8, 8},  // the default loses trailing blanks
      {"Spaced Section", "k", "", "v", -1, 0},
      {"Last", "lf", "", "line", -1, 0},
      {"Last", "end", "", "no line end", -1, 0},
      {"Nowhere", "Type", "d", "d", 4, 4},
      {"", "orphan", "d", "d", 4, 4},  // lines before the first section
  };
  for (const Case& c : cases) {
    EXPECT_EQ(f.read_string(c.section, c.key, c.def), c.str) << c.section << "/" << c.key;
    EXPECT_EQ(f.read_int(c.section, c.key, c.def_int), c.num) << c.section << "/" << c.key;
  }
  // The duplicate section is listed once, under the spelling that comes first in the file, and the
  // blanks inside the brackets are dropped.
  EXPECT_EQ(f.sections(), (std::vector<std::string>{"Debug Type", "Spaced Section", "Last"}));
  // Fourteen lines of the section are not comments, and Twice stands on two of them, which leaves
  // 13 names.
  EXPECT_EQ(f.keys("debug type").size(), 13u);
  EXPECT_EQ(f.keys("debug type")[1], "Mcu Name");
  EXPECT_TRUE(f.has_section("LAST"));
}

TEST_F(IniTest, StringReadIntoACallersBuffer) {
  IniFile f(put("b.ini", "[S]\nk=abcdef\n"));
  char buf[8];
  EXPECT_EQ(f.read_string("S", "k", "", buf, sizeof buf), 6u);
  EXPECT_STREQ(buf, "abcdef");
  // Four bytes hold abc and the terminator; the result counts the copied bytes without the
  // terminator, not the full length of 6.
  EXPECT_EQ(f.read_string("S", "k", "", buf, 4), 3u);  // size - 1 bytes
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(f.read_string("S", "k", "", buf, 1), 0u);
  EXPECT_STREQ(buf, "");
  // A marker: with size 0 not even a terminator may be written, so the x has to survive.
  buf[0] = 'x';
  EXPECT_EQ(f.read_string("S", "k", "", buf, 0), 0u);
  EXPECT_EQ(buf[0], 'x');
  EXPECT_EQ(f.read_string("S", "none", "default", buf, sizeof buf), 7u);
  EXPECT_STREQ(buf, "default");
  // A null default acts as an empty string.
  EXPECT_EQ(f.read_string("S", "none", nullptr, buf, sizeof buf), 0u);
  EXPECT_STREQ(buf, "");
}

TEST_F(IniTest, MissingFileReadsAsEmpty) {
  IniFile f;
  // An absent file is no error, which lets a first write create it later.
  EXPECT_TRUE(f.load(dir_ + "/none.ini"));
  EXPECT_EQ(f.read_string("S", "k", "d"), "d");
  EXPECT_EQ(f.read_int("S", "k", 3), 3);
  EXPECT_TRUE(f.sections().empty());
  // A folder is no file: reported, and read as empty.
  EXPECT_FALSE(f.load(dir_));
  EXPECT_FALSE(f.error().empty());
  EXPECT_EQ(f.read_string("S", "k", "d"), "d");
  // Deleting in a missing file writes nothing.
  IniFile g(dir_ + "/none.ini");
  // Both succeed because what was asked for already holds; creating an empty file would be a side
  // effect.
  EXPECT_TRUE(g.remove_key("S", "k"));
  EXPECT_TRUE(g.remove_section("S"));
  EXPECT_FALSE(fs::exists(dir_ + "/none.ini"));
}

TEST_F(IniTest, WritesKeepEveryOtherByte) {
  // A null value deletes the key, and a null key deletes the section. An empty before text means
  // that no file exists at the start.
  struct Case {
    const char* name;
    std::string before;
    const char *section, *key, *value;
    std::string after;
  };
  const Case cases[] = {
      {"replace keeps the file's key spelling", "[S]\r\n  KEY = old \r\nz=1\r\n", "s", "key", "new",
       "[S]\r\nKEY=new\r\nz=1\r\n"},
      {"same value writes nothing", "[S]\r\n k = v \r\n", "S", "k", "v", "[S]\r\n k = v \r\n"},
      {"new key after the last line of its section", "[A]\r\na=1\r\n\r\n[B]\r\nb=2\r\n", "A", "n", "x",
       "[A]\r\na=1\r\nn=x\r\n\r\n[B]\r\nb=2\r\n"},
      {"new key after a comment at the section end", "[A]\r\na=1\r\n; note\r\n[B]\r\n", "A", "n", "x",
       "[A]\r\na=1\r\n; note\r\nn=x\r\n[B]\r\n"},
      {"new key in an empty section", "[A]\r\n[B]\r\n", "a", "n", "x", "[A]\r\nn=x\r\n[B]\r\n"},
      {"new key where the file has no last line end", "[A]\r\na=1", "A", "n", "x", "[A]\r\na=1\r\nn=x\r\n"},
      {"new section at the end", "[A]\r\na=1\r\n", "New", "k", "v", "[A]\r\na=1\r\n[New]\r\nk=v\r\n"},
      {"new section after a last line without end", "[A]\r\na=1", "N", "k", "v", "[A]\r\na=1\r\n[N]\r\nk=v\r\n"},
      {"LF file keeps LF", "[A]\na=1\n", "A", "b", "2", "[A]\na=1\nb=2\n"},
      {"LF file gets an LF section", "[A]\na=1\n", "B", "b", "2", "[A]\na=1\n[B]\nb=2\n"},
      {"new file gets CR LF", "", "S", "k", "v", "[S]\r\nk=v\r\n"},
      {"write goes to the first of duplicate sections", "[S]\r\na=1\r\n[s]\r\nb=2\r\n", "S", "b", "3",
       "[S]\r\na=1\r\nb=3\r\n[s]\r\nb=2\r\n"},
      {"delete a key", "[S]\r\na=1\r\nb=2\r\nc=3\r\n", "S", "B", nullptr, "[S]\r\na=1\r\nc=3\r\n"},
      {"delete a key written twice", "[S]\r\nb=1\r\nB=2\r\nc=3\r\n", "S", "b", nullptr, "[S]\r\nc=3\r\n"},
      {"delete an absent key", "[S]\r\na=1\r\n", "S", "x", nullptr, "[S]\r\na=1\r\n"},
      {"delete a section with its comments", "; top\r\n[A]\r\na=1\r\n; c\r\n\r\n[B]\r\nb=2\r\n[a]\r\nx=1\r\n", "a",
       nullptr, nullptr, "; top\r\n[B]\r\nb=2\r\n"},
      {"delete the last section", "[A]\r\na=1\r\n[B]\r\nb=2", "B", nullptr, nullptr, "[A]\r\na=1\r\n"},
      // Names are trimmed as the reader trims them, on write as on read.
      {"blanks around a new section and key", "", " S ", "\tk ", "v", "[S]\r\nk=v\r\n"},
      {"blanks around an existing section and key", "[S]\r\nk=1\r\n", "  s", "K  ", "2", "[S]\r\nk=2\r\n"},
      {"blanks around a deleted key", "[S]\r\nk=1\r\nz=2\r\n", " S\t", " k ", nullptr, "[S]\r\nz=2\r\n"},
      {"blanks around a deleted section", "[S]\r\nk=1\r\n[T]\r\n", " s ", nullptr, nullptr, "[T]\r\n"},
      {"non-ASCII bytes stay", "[\x83\x5c]\r\n\x8c\xae=\x82\xa0\r\n", "\x83\x5c", "k", "\x83\x5c",
       "[\x83\x5c]\r\n\x8c\xae=\x82\xa0\r\nk=\x83\x5c\r\n"},
  };
  for (const Case& c : cases) {
    const std::string path = dir_ + "/w.ini";
    // The cases share one path, so the result of the case before must go first.
    fs::remove(path);
    if (!c.before.empty()) put("w.ini", c.before);
    IniFile f(path);
    ASSERT_TRUE(f.write(c.section, c.key, c.value)) << c.name << ": " << f.error();
    EXPECT_EQ(get(path), c.after) << c.name;
    // The text in memory has to match the disk after the write, without a new load.
    EXPECT_EQ(f.text(), c.after) << c.name;
    if (!c.key) {
      // This also proves that duplicates went: had only [A] been removed, the later [a] would now
      // be found.
      EXPECT_FALSE(f.has_section(c.section)) << c.name;
    } else {
      // No case stores a question mark, so reading it back means that the key is absent.
      EXPECT_EQ(f.read_string(c.section, c.key, "?"), c.value ? c.value : "?") << c.name;
    }
  }
}

TEST_F(IniTest, ReplacedSectionTakesThePlaceOfTheFirst) {
  struct Case {
    const char* name;
    std::string before, after;
  };
  // The order is deliberately not alphabetical: n must come before File1 in the file, as given
  // here.
  const std::vector<std::pair<std::string, std::string>> entries = {{"n", "2"}, {"File1", "a:1"}};
  const Case cases[] = {
      {"first kept in place, duplicates removed", "[A]\r\na=1\r\n[T]\r\nx=1\r\nFile9=z\r\n[B]\r\n[t]\r\ny=2\r\n",
       "[A]\r\na=1\r\n[T]\r\nn=2\r\nFile1=a:1\r\n[B]\r\n"},
      {"absent section goes to the end", "[A]\na=1", "[A]\na=1\n[T]\nn=2\nFile1=a:1\n"},
      {"new file", "", "[T]\r\nn=2\r\nFile1=a:1\r\n"},
  };
  for (const Case& c : cases) {
    const std::string path = dir_ + "/r.ini";
    fs::remove(path);
    if (!c.before.empty()) put("r.ini", c.before);
    IniFile f(path);
    ASSERT_TRUE(f.replace_section("T", entries)) << c.name << ": " << f.error();
    EXPECT_EQ(get(path), c.after) << c.name;
    EXPECT_EQ(f.read_string("T", "File1", "?"), "a:1") << c.name;
  }
  // Several keys in one write: existing ones keep their place.
  put("k.ini", "[S]\r\nb=1\r\n[T]\r\n");
  IniFile k(dir_ + "/k.ini");
  // b already exists and changes on its own line, while a is new and goes after it, although a
  // comes first in the batch.
  ASSERT_TRUE(k.write_keys("s", {{"a", "2"}, {"b", "3"}})) << k.error();
  EXPECT_EQ(get(dir_ + "/k.ini"), "[S]\r\nb=3\r\na=2\r\n[T]\r\n");
  EXPECT_FALSE(k.write_keys("S", {{"", "1"}}));
  // Held writes reach the disk once, at the release.
  k.hold_writes();
  ASSERT_TRUE(k.write("T", "x", "1"));
  ASSERT_TRUE(k.write("S", "b", nullptr));
  // The disk still shows the old text, while the read below already sees the held value through
  // the same object.
  EXPECT_EQ(get(dir_ + "/k.ini"), "[S]\r\nb=3\r\na=2\r\n[T]\r\n");
  EXPECT_EQ(k.read_string("T", "x", "?"), "1");
  ASSERT_TRUE(k.release_writes()) << k.error();
  EXPECT_EQ(get(dir_ + "/k.ini"), "[S]\r\na=2\r\n[T]\r\nx=1\r\n");
  IniFile f(dir_ + "/r.ini");
  // A key with an equals sign would be read back as key bad with value key=1, and a line end would
  // split the value in two lines.
  EXPECT_FALSE(f.replace_section("T", {{"bad=key", "1"}}));
  EXPECT_FALSE(f.replace_section("T", {{"k", "line\nend"}}));
}

// Another writer changes the file while this one holds its writes: the
// release keeps the other's keys and sections, and makes each held edit
// (a set, a removal, a batch, a section replaced) again on them; a key both
// wrote gets the held value.
TEST_F(IniTest, ReleasedWritesKeepWhatAnotherWriterChangedMeanwhile) {
  const std::string path = put("h.ini", "[S]\r\na=0\r\ngone=1\r\n[R]\r\nold=1\r\n");
  // Both objects load the same starting text, so mine knows nothing of the writes that theirs
  // makes below.
  IniFile mine(path), theirs(path);
  mine.hold_writes();
  ASSERT_TRUE(mine.write("S", "a", "1"));
  ASSERT_TRUE(mine.write("S", "gone", nullptr));
  ASSERT_TRUE(mine.write_keys("K", {{"k1", "x"}, {"k2", "y"}}));
  ASSERT_TRUE(mine.replace_section("R", {{"new", "2"}}));
  // theirs holds nothing, so its three writes reach the disk at once. A hold does not keep other
  // writers out; it only delays its own edits.
  ASSERT_TRUE(theirs.write("S", "b", "2")) << theirs.error();
  ASSERT_TRUE(theirs.write("T", "c", "3")) << theirs.error();
  ASSERT_TRUE(theirs.write("S", "a", "theirs")) << theirs.error();
  // The held edits are applied in memory to the newer file. Writing mine's own text instead would
  // lose b and the section T.
  ASSERT_TRUE(mine.release_writes()) << mine.error();
  // A fresh object reads what is on disk, not what mine has in memory.
  IniFile back(path);
  EXPECT_EQ(back.read_string("S", "a", "?"), "1");
  EXPECT_EQ(back.read_string("S", "b", "?"), "2");
  EXPECT_EQ(back.read_string("T", "c", "?"), "3");
  EXPECT_EQ(back.read_string("S", "gone", "?"), "?");
  EXPECT_EQ(back.read_string("K", "k1", "?"), "x");
  EXPECT_EQ(back.read_string("K", "k2", "?"), "y");
  EXPECT_EQ(back.read_string("R", "new", "?"), "2");
  EXPECT_EQ(back.read_string("R", "old", "?"), "?");
  // A hold over an unchanged file writes its own text as before.
  mine.hold_writes();
  ASSERT_TRUE(mine.write("S", "d", "4"));
  ASSERT_TRUE(mine.release_writes()) << mine.error();
  EXPECT_EQ(IniFile(path).read_string("S", "d", "?"), "4");
  EXPECT_EQ(IniFile(path).read_string("T", "c", "?"), "3");
}

TEST_F(IniTest, BadWritesAreRefusedAndChangeNothing) {
  const std::string path = put("x.ini", "[S]\r\na=1\r\n");
  IniFile f(path);
  // Each of these would be read back as something else: a=b as key a, [T] as a section header, ;c
  // as a comment, and a bracket or line end in the section name would end the header early.
  EXPECT_FALSE(f.write_string("S", "k", "two\nlines"));
  EXPECT_FALSE(f.write_string("S", "a=b", "v"));
  EXPECT_FALSE(f.write_string("S", "", "v"));
  EXPECT_FALSE(f.write_string("S", "[T]", "v"));
  EXPECT_FALSE(f.write_string("S", ";c", "v"));
  EXPECT_FALSE(f.write_string("S]", "k", "v"));
  EXPECT_FALSE(f.write_string("S\r\n[T", "k", "v"));
  EXPECT_FALSE(f.error().empty());
  // All the refusals come before any write, so the bytes are the same as at the start.
  EXPECT_EQ(get(path), "[S]\r\na=1\r\n");
  // A file in a missing folder cannot be written; the failure is reported.
  IniFile g(dir_ + "/no/such/folder/y.ini");
  EXPECT_FALSE(g.write_string("S", "k", "v"));
  // The message has to name the file, so that a user can tell which one failed.
  EXPECT_NE(g.error().find("y.ini"), std::string::npos) << g.error();
}

TEST_F(IniTest, WritesKeepTheModeAndFollowLinks) {
  const std::string real = put("real.ini", "[S]\na=1\n");
  // 0640 is neither 0600 nor the common 0644, so a replacement file created with a default mode
  // would show up below.
  chmod(real.c_str(), 0640);
  const std::string link = dir_ + "/link.ini";
  fs::create_symlink(real, link);
  IniFile f(link);
  ASSERT_TRUE(f.write_string("S", "b", "2")) << f.error();
  // A rename onto the link's own path would leave a regular file here and the real file unchanged.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(get(real), "[S]\na=1\nb=2\n");
  struct stat st;
  ASSERT_EQ(stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // No temporary file is left beside it.
  size_t files = 0;
  // is_regular_file follows links, so the link passes both tests, but the entry still adds only 1.
  // The two expected are real.ini and link.ini.
  for (const auto& e : fs::directory_iterator(dir_)) files += e.is_regular_file() || e.is_symlink();
  EXPECT_EQ(files, 2u);
}

TEST_F(IniTest, AnotherWritersChangesAreKept) {
  const std::string path = put("shared.ini", "[S]\r\n");
  IniFile mine(path);
  // Another object (as another process would) writes after we read.
  IniFile other(path);
  ASSERT_TRUE(other.write_string("S", "theirs", "1"));
  // mine still has the text from before the other write and must take in the file's current state
  // first. The order of the two keys in the result shows that it did.
  ASSERT_TRUE(mine.write_string("S", "mine", "2"));
  EXPECT_EQ(get(path), "[S]\r\ntheirs=1\r\nmine=2\r\n");
  // Processes writing at once lose nothing.
  kzsettings_test::run_writers(2, [&](int w) {
    // Each writer puts its number into its key names, so no key is written by both. Two writers
    // with 100 keys make 200, and one lost update would lower the count.
    IniFile f(path);
    for (int i = 0; i < 100; ++i)
      if (!f.write_string("P", "w" + std::to_string(w) + "_" + std::to_string(i), std::to_string(i))) return false;
    return true;
  });
  IniFile f(path);
  EXPECT_EQ(f.keys("P").size(), 200u);
}

TEST_F(IniTest, PrivateProfileCallsSeeChangesOnDisk) {
  const std::string path = put("pp.ini", "[S]\nk=1\n");
  char buf[16];
  EXPECT_EQ(kzsettings::get_private_profile_string("S", "k", "", buf, sizeof buf, path), 1u);
  EXPECT_EQ(kzsettings::get_private_profile_int("S", "k", 0, path), 1);
  // The pause sets the two writes apart in time, so the change can be noticed by its time as well
  // as by its size, which grows from 8 to 9 bytes.
  usleep(2000);
  put("pp.ini", "[S]\nk=22\n");
  // These calls take only a path, so the new value must come from the changed file and not from a
  // text kept since the read above.
  EXPECT_EQ(kzsettings::get_private_profile_int("S", "k", 0, path), 22);
  EXPECT_TRUE(kzsettings::write_private_profile_string("S", "n", "v", path));
  EXPECT_EQ(get(path), "[S]\nk=22\nn=v\n");
  EXPECT_EQ(kzsettings::get_private_profile_string("S", "n", "", path), "v");
  // S is the only section, so deleting it leaves no text at all.
  EXPECT_TRUE(kzsettings::write_private_profile_string("S", nullptr, nullptr, path));
  EXPECT_EQ(get(path), "");
  std::string error;
  // The error argument is optional; here it must be filled because a line end in a value is
  // refused.
  EXPECT_FALSE(kzsettings::write_private_profile_string("S", "k", "a\nb", path, &error));
  EXPECT_FALSE(error.empty());
}

// The setting file's fuzz corpus, replayed: each file reads whole and
// takes the writes (two written keys are read back at least).
TEST(IniCorpus, EveryInputReadsAndTakesWrites) {
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(KZ_INI_CORPUS)) {
    std::string content;
    // The assertion ends the test at a file that cannot be read, instead of passing an empty input
    // on as if it were the file's content.
    ASSERT_TRUE(kzsys::read_file(e.path().string(), content)) << e.path();
    EXPECT_GE(settingsIniFuzzOne(reinterpret_cast<const uint8_t*>(content.data()), content.size()), 2) << e.path();
    ++files;
  }
  // Without this count an empty folder would pass, since the loop would then check nothing.
  EXPECT_GE(files, 3);
}

}  // namespace
