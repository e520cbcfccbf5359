// CIniKey: its own lookup and write rules, and its save form.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kzchk/inikey.h"
#include "kztest/tool_run.h"

namespace {

std::string write_temp(const std::string& name, const std::string& text) {
  std::string p = (std::filesystem::current_path() / name).string();
  std::ofstream(p, std::ios::binary) << text;
  return p;
}

TEST(IniKey, LookupRules) {
  kzchk::CIniKey k;
  k.Load(write_temp("rules.ini", "[A]\n[B]\ny=2\n[A]\nx=1\n[C]\nCount=1\nCOUNT=2\n k = v \n"));
  // The second [A] adds no section: x lands in B, and A has no entries.
  EXPECT_EQ(k.GetString("A", "x", "def"), "def");
  EXPECT_EQ(k.GetString("b", "X", "def"), "1");
  // A key twice answers with the first value; names compare without case.
  EXPECT_EQ(k.GetString("C", "count", ""), "1");
  EXPECT_EQ(k.GetInt("c", "COUNT", 9), 1);
  // Blanks around "=" are kept: the key ends with one, the value starts with one.
  EXPECT_EQ(k.GetString("C", "k ", ""), " v ");
  EXPECT_EQ(k.GetString("C", "k", "none"), "none");
  EXPECT_EQ(k.GetString("C", "k ", "", 2), " ");  // the buffer's size
}

TEST(IniKey, WritesAndSave) {
  std::string p = write_temp("save.ini", "[A]\na=1\n[B]\nb=2\n");
  kzchk::CIniKey k;
  k.Load(p);
  k.Write("A", "a", "3", true);   // replaced in place
  k.Write("A", "n", "4", false);  // without replace: appended to the last section
  k.Write("New", "z", "5", true);
  EXPECT_EQ(k.Set("Missing", "x", "1"), 0);
  ASSERT_TRUE(k.Save());
  EXPECT_EQ(kztest::read_file(p), "[A]\na=3\n\n[B]\nb=2\nn=4\n\n[New]\nz=5\n");
  k.Set("B", nullptr, "");
  k.Save();
  EXPECT_EQ(kztest::read_file(p), "[A]\na=3\n\n[B]\n\n[New]\nz=5\n");
  // Clear, then Save: the file stays as it was.
  k.Clear();
  EXPECT_FALSE(k.Save());
  EXPECT_EQ(kztest::read_file(p), "[A]\na=3\n\n[B]\n\n[New]\nz=5\n");
}

TEST(IniKey, LongLinesStayInsideTheImage) {
  std::string longname(400, 'k');
  kzchk::CIniKey k;
  k.Load(write_temp("long.ini", "x=before any section\n[S]\n" + longname + "=" + std::string(500, 'v') + "\n"));
  ASSERT_EQ(k.sections().size(), 1u);
  EXPECT_EQ(k.sections()[0].entries[0].key.size(), 259u);
  EXPECT_EQ(k.sections()[0].entries[0].value.size(), 259u);
}

}  // namespace
