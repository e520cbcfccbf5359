// The INI key file against files on disk: the loader's merging and
// splitting rules, lookups, the two kinds of write, and the save.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "kzaddin/inikey.h"

namespace {

class IniKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char t[] = "/tmp/kzaddin-ini-XXXXXX";
    ASSERT_NE(::mkdtemp(t), nullptr);
    dir_ = t;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string write(const std::string& name, const std::string& text) {
    const std::string p = dir_ + "/" + name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  static std::string read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::string get(const kzaddin::CIniKey& k, const char* s, const char* key) {
    char b[64];
    k.GetString(s, key, "<none>", b, sizeof b);
    return b;
  }
  std::string dir_;
};

TEST_F(IniKeyTest, LoadMergesSectionsAndLooksUpWithoutCase) {
  kzaddin::CIniKey k;
  k.Load(write("a.ini", "  [A]\r\nzeta=1\nalpha=x=y=z\n\n[b]\nk=v \nnoequals\n[a]\nMiddle=m\n"));
  EXPECT_EQ(k.section_count(), 2u);
  struct Case {
    const char *section, *key, *value;
  } cases[] = {{"A", "ZETA", "1"},     {"a", "alpha", "x=y=z"}, {"A", "middle", "m"}, {"B", "K", "v "},
               {"b", "noequals", "<none>"}, {"C", "k", "<none>"}};
  for (const Case& c : cases) EXPECT_EQ(get(k, c.section, c.key), c.value) << c.section << " " << c.key;
  char small[3];
  EXPECT_EQ(k.GetString("a", "alpha", "", small, sizeof small), 2u);
  EXPECT_STREQ(small, "x=");
}

TEST_F(IniKeyTest, LinesBeforeTheFirstSectionAreIgnored) {
  kzaddin::CIniKey k;
  k.Load(write("b.ini", "lost=1\n[S]\nkept=2\n"));
  EXPECT_EQ(get(k, "S", "lost"), "<none>");
  EXPECT_EQ(get(k, "S", "kept"), "2");
}

TEST_F(IniKeyTest, EmptyObjectWritesNoFile) {
  kzaddin::CIniKey k;
  const std::string p = dir_ + "/none.ini";
  k.Load(p);
  EXPECT_FALSE(k.Save());
  EXPECT_NE(::access(p.c_str(), F_OK), 0);
}

TEST_F(IniKeyTest, UnsortedAppendMissesUntilASortedWrite) {
  kzaddin::CIniKey k;
  const std::string p = write("c.ini", "[S]\nb=2\nd=4\n");
  k.Load(p, (dir_ + "/out.ini").c_str());
  k.SetString("S", "a", "1", false);  // appended behind "d": out of order
  EXPECT_EQ(get(k, "S", "a"), "<none>");
  k.SetString("S", "B", "two", true);  // replaces b and sorts
  EXPECT_EQ(get(k, "S", "a"), "1");
  EXPECT_EQ(get(k, "S", "b"), "two");
  k.SetString("T", "x", nullptr, true);
  ASSERT_TRUE(k.Save());
  EXPECT_EQ(read(dir_ + "/out.ini"), "[S]\na=1\nb=two\nd=4\n\n[T]\nx=\n");
  EXPECT_EQ(read(p), "[S]\nb=2\nd=4\n");  // the loaded file stays
  k.SetString("S", nullptr, nullptr, true);  // no key: the section empties
  EXPECT_EQ(get(k, "S", "d"), "<none>");
}

}  // namespace
