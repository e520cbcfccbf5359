// Tests of wildcard matching and file enumeration by pattern.
#include "kzsys/wildcard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {

using kzsys::wildcard_match;

// Checks the matching rules against a table of pattern, name and expected result, then runs
// expansion and listing on real files. The fixture builds a folder before each of its tests and
// deletes it afterwards, and the tests reach it through dir_. That path is relative, so the
// working directory must not change while a test runs.
TEST(WildcardMatch, Table) {
  struct Case {
    const char *pattern, *name;
    bool match;
  };
  // A final ".*" also accepts a name with no dot: "a.*" takes "a" but not "ab". "?" takes one
  // whole character, however many bytes encode it.
  const Case cases[] = {
      {"*", "abc", true},         {"*", "", true},           {"*.*", "abc.obj", true},
      {"*.*", "noext", true},     {"*.*", ".hidden", true},  {"*.obj", "a.obj", true},
      {"*.obj", "a.obj.bak", false}, {"*.obj", "a.OBJ", false}, {"*.obj", "obj", false},
      {"a?c", "abc", true},       {"a?c", "ac", false},      {"a?c", "abbc", false},
      {"?", "日", true},          {"??", "日", false},       {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false}, {"*x", "xxxx", true},      {"a.*", "a", true},
      {"a.*", "a.c", true},       {"a.*", "ab", false},      {"abc", "abc", true},
      {"abc", "abcd", false},     {"", "", true},            {"", "a", false},
      {"**a", "ba", true},        {"main.c", "main.c", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(wildcard_match(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
}

// A small folder of files and subfolders under the scratch folder.
class WildcardFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running in the same directory apart.
    dir_ = "wc" + std::to_string(getpid());
    ASSERT_EQ(mkdir(dir_.c_str(), 0700), 0);
    for (const char* f : {"b.c", "a.c", "B.c", "x.h", "noext"}) touch(dir_ + "/" + f);
    // The folder's name fits "*.c", so only its type can keep it out of the results.
    ASSERT_EQ(mkdir((dir_ + "/sub.c").c_str(), 0700), 0);
    ASSERT_EQ(symlink("a.c", (dir_ + "/link.c").c_str()), 0);
  }
  void TearDown() override {
    // rmdir needs an empty folder, so each file SetUp adds must be listed here too.
    for (const char* f : {"b.c", "a.c", "B.c", "x.h", "noext", "link.c"}) unlink((dir_ + "/" + f).c_str());
    rmdir((dir_ + "/sub.c").c_str());
    rmdir(dir_.c_str());
  }
  static void touch(const std::string& p) {
    std::FILE* f = std::fopen(p.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  std::string dir_;
};

TEST_F(WildcardFiles, ExpandSortsAndSkipsFolders) {
  const std::string d = dir_ + "/";
  // Byte order puts "B.c" before "a.c"; the link to a file counts as a file.
  EXPECT_EQ(kzsys::expand_wildcard(d + "*.c"),
            (std::vector<std::string>{d + "B.c", d + "a.c", d + "b.c", d + "link.c"}));
  EXPECT_EQ(kzsys::expand_wildcard(d + "*.*").size(), 6u);  // also "noext"; not "sub.c"
  EXPECT_EQ(kzsys::expand_wildcard(d + "x.h"), (std::vector<std::string>{d + "x.h"}));
  EXPECT_TRUE(kzsys::expand_wildcard(d + "*.zzz").empty());
  EXPECT_TRUE(kzsys::expand_wildcard(d + "sub.c").empty());
  EXPECT_TRUE(kzsys::expand_wildcard(d).empty());
  EXPECT_TRUE(kzsys::expand_wildcard("no-such-folder-kz/*").empty());
}

TEST_F(WildcardFiles, PatternWithoutFolderUsesCurrentFolder) {
  const std::string name = dir_ + "_top.tmp";
  touch(name);
  EXPECT_EQ(kzsys::expand_wildcard(dir_ + "_*.tmp"), (std::vector<std::string>{name}));
  unlink(name.c_str());
}

TEST_F(WildcardFiles, ListGivesNamesOnly) {
  // The result is sorted first, so no listing order is assumed. "link.c" has too many characters
  // for "?.c".
  std::vector<std::string> names = kzsys::list_matching(dir_, "?.c");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"B.c", "a.c", "b.c"}));
}

}  // namespace
