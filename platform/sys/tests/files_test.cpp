#include "kzsys/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool exists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

TEST(WorkFile, MadeFromTemplateAndRemoved) {
  kzsys::WorkFile a, b;
  ASSERT_TRUE(kzsys::create_work_file("_STXXXXXX", a));
  ASSERT_TRUE(kzsys::create_work_file("_STXXXXXX", b));
  EXPECT_EQ(a.path.rfind("_ST", 0), 0u);
  EXPECT_EQ(a.path.size(), 9u);
  EXPECT_NE(a.path, b.path);
  ASSERT_GE(std::fputs("abc", a.fp), 0);
  std::rewind(a.fp);
  char buf[4] = {};
  EXPECT_EQ(std::fread(buf, 1, 3, a.fp), 3u);
  EXPECT_STREQ(buf, "abc");
  std::string pa = a.path;
  kzsys::remove_work_file(a);
  kzsys::remove_work_file(b);
  EXPECT_FALSE(exists(pa));
  EXPECT_EQ(a.fp, nullptr);
}

TEST(WorkFile, RejectsTemplateWithoutXs) {
  kzsys::WorkFile a;
  EXPECT_FALSE(kzsys::create_work_file("_ST", a));
  EXPECT_FALSE(kzsys::create_work_file("_STXXXXX_", a));
}

TEST(OutputFile, TargetAppearsOnlyOnCommit) {
  const std::string target = "out_commit.bin";
  ::unlink(target.c_str());
  {
    kzsys::OutputFile f;
    ASSERT_TRUE(f.open(target));
    std::fputs("new", f.fp());
    EXPECT_FALSE(exists(target));
    ASSERT_TRUE(f.commit());
  }
  std::string data;
  ASSERT_TRUE(kzsys::read_file(target, data));
  EXPECT_EQ(data, "new");
}

TEST(OutputFile, UncommittedOutputLeavesEarlierFile) {
  const std::string target = "out_keep.bin";
  ASSERT_TRUE(kzsys::write_file_atomic(target, "old"));
  std::string temp;
  {
    kzsys::OutputFile f;
    ASSERT_TRUE(f.open(target));
    temp = f.temp_path();
    std::fputs("partial", f.fp());
  }
  EXPECT_FALSE(exists(temp));
  std::string data;
  ASSERT_TRUE(kzsys::read_file(target, data));
  EXPECT_EQ(data, "old");
}

TEST(OutputFile, OpenFailsInMissingFolder) {
  kzsys::OutputFile f;
  EXPECT_FALSE(f.open("no/such/folder/x.bin"));
  EXPECT_FALSE(f.commit());
}

}  // namespace

namespace {

TEST(MatchNameCase, ExactFirstThenAnyCase) {
  char tmpl[] = "/tmp/kzcaseXXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string d = tmpl;
  ASSERT_EQ(::mkdir((d + "/lib").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((d + "/lib/604").c_str(), 0700), 0);
  std::FILE* f = std::fopen((d + "/lib/604/604.csv").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_EQ(kzsys::match_name_case(d + "/Lib/604/604.CSV"), d + "/lib/604/604.csv");
  EXPECT_EQ(kzsys::match_name_case(d + "/lib/604/604.csv"), d + "/lib/604/604.csv");
  EXPECT_EQ(kzsys::match_name_case(d + "/LIB/605/x"), d + "/LIB/605/x");
  EXPECT_EQ(kzsys::match_name_case(d + "/LIB/604/"), d + "/lib/604/");
  ::unlink((d + "/lib/604/604.csv").c_str());
  ::rmdir((d + "/lib/604").c_str());
  ::rmdir((d + "/lib").c_str());
  ::rmdir(d.c_str());
}

}  // namespace
