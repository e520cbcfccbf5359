// Keyword files: both formats byte for byte, path limits, writing through a
// temporary file, and the load statuses.
#include "kzedtext/keywords.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "kzedtext/messages.h"
#include "kzsys/files.h"

using namespace kzedtext;
namespace fs = std::filesystem;

namespace {

// Keyword sets are reached through free functions by kind, so they outlive a single test. Each
// test therefore starts from reset sets and an empty folder, or words and paths loaded by one test
// would show up in the next.
class Keywords : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetKeywordSets();
    dir_ = fs::current_path() / "kw-test";
    // Clearing happens here because there is no teardown: the last test's files stay on disk until
    // the next start. The folder count in DefaultFileOfTheCSet depends on it.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

TEST_F(Keywords, PlainSlotsOf15Bytes) {
  const std::string b = EncodePlainKeywords({"int", std::string(15, 'w'), std::string(14, 'v')});
  // 1920 is 128 slots of 15 bytes. The three words take only four slots, so the rest is padding;
  // 200 words need 3000 bytes, so the size is a minimum and no limit.
  ASSERT_EQ(b.size(), 1920u);
  EXPECT_EQ(b.substr(0, 15), std::string("int") + std::string(12, '\0'));
  EXPECT_EQ(b.substr(15, 30), std::string(15, 'w') + std::string(15, '\0'));  // 15 bytes take 30
  EXPECT_EQ(b.substr(45, 15), std::string(14, 'v') + '\0');
  std::vector<std::string> many(200, "kw");
  EXPECT_EQ(EncodePlainKeywords(many).size(), 3000u);
  // The empty slot after the 15-byte word must not end the list, or the 14-byte word behind it
  // would be lost.
  EXPECT_EQ(ParsePlainKeywords(b), (std::vector<std::string>{"int", std::string(15, 'w'), std::string(14, 'v')}));
}

TEST_F(Keywords, DefaultFileOfTheCSet) {
  // Loading a missing file succeeds by creating it with the default words of the kind.
  ASSERT_TRUE(LoadKeywordSet(path("CKWFile.txt"), kKindC, kKeywordFormatPlain, nullptr, nullptr));
  std::string bytes;
  ASSERT_TRUE(kzsys::read_file(path("CKWFile.txt"), bytes));
  EXPECT_EQ(bytes, EncodePlainKeywords(DefaultKeywords(kKindC)));
  EXPECT_EQ(DefaultKeywords(kKindC).size(), 43u);
  EXPECT_EQ(KeywordSetOf(kKindC)->words.size(), 43u);
  EXPECT_EQ(KeywordSetOf(kKindC)->path, path("CKWFile.txt"));
  // The extended format of a missing file: header, CR LF, a word a line.
  ASSERT_TRUE(LoadKeywordSet(path("asm.txt"), kKindAsm, kKeywordFormatExtended, nullptr, nullptr));
  ASSERT_TRUE(kzsys::read_file(path("asm.txt"), bytes));
  EXPECT_EQ(bytes, "[YiiEd EXTENDED KEYWORD_FILE]\r\nasm\r\n");
  // Nothing but the file is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

TEST_F(Keywords, PathLimits) {
  const std::string base = dir_.string() + "/";
  // Exactly 260 bytes in all, the longest path accepted. The folder path must be shorter than
  // that, as the unsigned subtraction would wrap.
  const std::string p260 = base + std::string(260 - base.size(), 'p');
  const std::string p261 = p260 + "q";
  ASSERT_EQ(p261.size(), 261u);
  EXPECT_EQ(ReadKeywordFile(p261, nullptr, nullptr), kKeywordFileMissing);
  EXPECT_FALSE(WriteKeywordFile(p261, {"a"}, true, nullptr));
  std::string error;
  int id = 0;
  EXPECT_FALSE(LoadKeywordSet(p261, kKindC, kKeywordFormatPlain, &error, &id));
  // An overlong path reads as missing, so the load goes on to create the file; that write is
  // refused, hence the create message and not the read one.
  EXPECT_EQ(id, kMsgKeywordCreate);
  EXPECT_TRUE(WriteKeywordFile(p260, {"a"}, true, nullptr));
  EXPECT_EQ(ReadKeywordFile(p260, nullptr, nullptr), kKeywordFileExtended);
  EXPECT_EQ(ReadKeywordFile("", nullptr, nullptr), kKeywordFileMissing);
  EXPECT_EQ(ReadKeywordFile(dir_.string(), nullptr, nullptr), kKeywordFileMissing);
}

TEST_F(Keywords, UnreadableFileIsMessage1428AndKeepsTheWords) {
  ASSERT_TRUE(LoadKeywordSet(path("c.txt"), kKindC, kKeywordFormatExtended, nullptr, nullptr));
  // A file that is there but whose reading fails.
  const std::string unreadable = "/proc/self/mem";
  // Opening this file works on Linux, but reading at offset 0 hits an unmapped address and fails,
  // even for root.
  EXPECT_EQ(ReadKeywordFile(unreadable, nullptr, nullptr), kKeywordFileUnreadable);
  std::string error;
  int id = 0;
  EXPECT_FALSE(LoadKeywordSet(unreadable, kKindC, kKeywordFormatExtended, &error, &id));
  EXPECT_EQ(id, kMsgKeywordRead);
  EXPECT_EQ(error, FormatMessage(kMsgKeywordRead, {KeywordKindName(kKindC), unreadable}));
  // The failed load leaves both the words and the path of the earlier one.
  EXPECT_EQ(KeywordSetOf(kKindC)->words.size(), 43u);
  EXPECT_EQ(KeywordSetOf(kKindC)->path, path("c.txt"));
}

TEST_F(Keywords, KindsAndNames) {
  EXPECT_EQ(KindIndex(1), 0);
  // A kind is a single bit and its index the bit's position: 128 is 2 to the 7th, giving 7. Zero,
  // mixed bits such as 3, and bits past the eighth give -1.
  EXPECT_EQ(KindIndex(128), 7);
  EXPECT_EQ(KindIndex(0), -1);
  EXPECT_EQ(KindIndex(3), -1);
  EXPECT_EQ(KindIndex(256), -1);
  EXPECT_EQ(KeywordSetOf(3), nullptr);
  EXPECT_EQ(KeywordSetOf(64)->colour, 0x808080u);
  EXPECT_TRUE(KeywordSetOf(64)->match_case);
  EXPECT_EQ(KeywordKindName(kKindAsm), "ASM");
  EXPECT_FALSE(LoadKeywordSet(path("none.txt"), 3, kKeywordFormatPlain, nullptr, nullptr));
  // An invalid kind is turned down before the missing file would be created.
  EXPECT_FALSE(fs::exists(path("none.txt")));
}

}  // namespace
