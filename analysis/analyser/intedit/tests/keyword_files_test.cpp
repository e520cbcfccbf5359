// Keyword files: both forms read, reads that never make or cut a file,
// writes through a temporary file, the user's data folder before the tool
// root's defaults, the colour split.
#include "kzanaintedit/keyword_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "kztest/tool_run.h"

namespace kzanaintedit {
namespace {

namespace fs = std::filesystem;
const std::string kHeader = "[YiiEd EXTENDED KEYWORD_FILE]";

class KeywordFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kz_keywords_XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    old_data_ = kztest::env_or_empty("XDG_DATA_HOME");
    ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
  }
  void TearDown() override {
    ::setenv("XDG_DATA_HOME", old_data_.c_str(), 1);
    fs::remove_all(dir_);
  }
  // Binary mode keeps the bytes as given, which matters for the cases with \r\n ends and zero
  // bytes. Missing parent folders are made first, so a name may hold a path.
  std::string write(const std::string& name, const std::string& bytes) {
    const fs::path p = dir_ / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  fs::path dir_;
  std::string old_data_;
};

TEST_F(KeywordFiles, BothFormsAreRead) {
  std::string old;
  // Builds the headerless form, fixed records of 15 bytes filled up with zeros. The blanks and the
  // tab after "char" and "long" must be trimmed by the reader, and the second "int" dropped.
  for (const char* w : {"int", "char  ", "int", "long\t"}) {
    std::string rec(w);
    rec.resize(15, '\0');
    old += rec;
  }
  old += "short";  // a record shorter than 15 bytes ends the list
  // In the header form the header matches in any case, line ends may be \n or \r\n, and repeats
  // are dropped by exact spelling, so "int" and "Int" both stay. A first record of zeros gives an
  // empty list, which is still a successful read.
  struct Case {
    std::string bytes;
    std::vector<std::string> want;
  } cases[] = {
      {kHeader + "\nint\nInt\r\nint\n", {"int", "Int"}},
      {"[yiied extended keyword_file]\r\nasm\n", {"asm"}},
      {kHeader + "\n", {}},
      {old, {"int", "char", "long"}},
      {std::string(15, '\0') + "int", {}},
  };
  for (const Case& c : cases) {
    const std::string p = write("k.txt", c.bytes);
    // The old entry shows that loading replaces the list and does not append to it.
    std::vector<std::string> list{"stale"};
    EXPECT_TRUE(LoadKeywordFile(p, kHeader, list));
    EXPECT_EQ(list, c.want) << c.bytes;
    EXPECT_EQ(kztest::read_file(p), c.bytes);  // read, never rewritten
  }
}

TEST_F(KeywordFiles, AMissingFileIsNotMadeAndWritesReplaceWhole) {
  std::vector<std::string> list{"x"};
  EXPECT_FALSE(LoadKeywordFile((dir_ / "none.txt").string(), kHeader, list));
  // A failed load empties the list too, so a caller that wants to keep its words has to load into
  // another one.
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(fs::exists(dir_ / "none.txt"));
  // The old content is longer than the new, so any of it left behind after the save would show in
  // the comparison.
  const std::string p = write("k.txt", std::string(300, 'z'));
  list = {"b", "a"};
  EXPECT_TRUE(SaveKeywordFile(p, kHeader, list));
  // Saving empties the caller's list, which is why it is filled again before the next save. The
  // words are written in the order given, not sorted.
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(kztest::read_file(p), kHeader + "\nb\na\n");
  // A file that cannot be written leaves the old one as it was.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  list = {"c"};
  // Root ignores the permission bits, so the save would succeed there and the check would not
  // hold.
  if (::access(dir_.c_str(), W_OK) != 0) {  // not when the tests run as root
    EXPECT_FALSE(SaveKeywordFile(p, kHeader, list));
    EXPECT_EQ(kztest::read_file(p), kHeader + "\nb\na\n");
  }
  // The folder must be writable again for the file made below and for the removal in TearDown.
  fs::permissions(dir_, fs::perms::owner_all);
  EXPECT_EQ(CreateKeywordFile(p, kHeader, {"q"}), 0);  // an existing file is kept
  EXPECT_EQ(kztest::read_file(p), kHeader + "\nb\na\n");
  // The result 1 means that a file was made, along with its missing folder; 0 above means that one
  // was there already.
  EXPECT_EQ(CreateKeywordFile((dir_ / "new/k.txt").string(), kHeader, DefaultKeywords(2)), 1);
  EXPECT_EQ(kztest::read_file(dir_ / "new/k.txt"), kHeader + "\nasm\n");
  for (const auto& e : fs::directory_iterator(dir_)) EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos);
}

TEST_F(KeywordFiles, TheUsersCopyComesBeforeTheToolRoots) {
  const std::string root = (dir_ / "root").string();
  // With neither copy present the answer is the user's path, not the tool root's.
  EXPECT_EQ(KeywordFilePath(root, "CKWFileEx.txt"), (dir_ / "data/kzsuite/CKWFileEx.txt").string());
  write("root/lib/CKWFileEx.txt", kHeader + "\n");
  EXPECT_EQ(KeywordFilePath(root, "CKWFileEx.txt"), root + "/lib/CKWFileEx.txt");
  write("data/kzsuite/CKWFileEx.txt", kHeader + "\n");
  EXPECT_EQ(KeywordFilePath(root, "CKWFileEx.txt"), (dir_ / "data/kzsuite/CKWFileEx.txt").string());
  EXPECT_EQ(UserKeywordFilePath("x.txt"), (dir_ / "data/kzsuite/x.txt").string());
}

TEST(KeywordLists, DefaultsKindsAndColours) {
  // Both arrays are indexed by keyword kind and need an entry for each of the kKeywordKinds. The
  // control's kinds are single bits and do not follow the index: index 1 is 8 and index 2 is 2.
  const size_t counts[] = {43, 30, 1, 0, 0};
  const int16_t kinds[] = {1, 8, 2, 4, 16};
  for (int k = 0; k < kKeywordKinds; ++k) {
    EXPECT_EQ(DefaultKeywords(k).size(), counts[k]) << k;
    EXPECT_EQ(KeywordControlKind(k), kinds[k]) << k;
  }
  std::vector<std::string> l{"while", "Auto", "break", "auto"};
  SortKeywordsNoCase(l);
  EXPECT_EQ(l, (std::vector<std::string>{"Auto", "auto", "break", "while"}));
  // Sorting ignores case but the check for repeats does not: "auto" is refused because it is in
  // the list, while "AUTO" is a new word.
  EXPECT_FALSE(AddKeyword(l, "auto"));
  EXPECT_TRUE(AddKeyword(l, "AUTO"));
  int16_t r, g, b;
  SplitColor(0x00804020, r, g, b);
  EXPECT_EQ((std::vector<int16_t>{r, g, b}), (std::vector<int16_t>{0x20, 0x40, 0x80}));
  // Since -1 has all its bits set, it splits into plain white; the split itself does not treat it
  // as "no colour", so callers must test for that first.
  SplitColor(-1, r, g, b);
  EXPECT_EQ((std::vector<int16_t>{r, g, b}), (std::vector<int16_t>{255, 255, 255}));
}

}  // namespace
}  // namespace kzanaintedit
