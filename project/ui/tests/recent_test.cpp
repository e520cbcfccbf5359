// The recent-project list: order, the cap, the profile keys and the menu
// texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "kzprjmod/controller.h"
#include "kzprjmod/recent.h"
#include "kzsettings/profile.h"
#include "kzsettings/registry.h"

namespace {

using kzprjmod::AbbreviatePath;
using kzprjmod::CPrjRecentFileList;

// The expected order follows from three steps: adding p11 down to p1 leaves p1 on top, P3 then
// moves from fourth place to the first, and a&b pushes out p11, the oldest.
TEST(RecentList, OrderCapAndMenuTexts) {
  CPrjRecentFileList big(0, "S", "Proj%d", 40, 30);
  // A size of 40 is asked for, but the list holds at most 16 entries.
  EXPECT_EQ(big.GetSize(), 16);

  CPrjRecentFileList l(0, "S", "Proj%d", 11, 30);
  EXPECT_TRUE(l.MenuTexts("C:\\").empty());
  for (int i = 11; i >= 1; --i) l.Add("C:\\w\\p" + std::to_string(i) + ".wsp");
  l.Add("C:\\W\\P3.WSP");  // again, in other case: moves to the top
  EXPECT_EQ(l.Entry(0), "C:\\W\\P3.WSP");
  EXPECT_EQ(l.Entry(1), "C:\\w\\p1.wsp");
  EXPECT_EQ(l.Entry(3), "C:\\w\\p4.wsp");
  l.Add("C:\\w\\a&b.wsp");  // the last entry falls off
  EXPECT_EQ(l.Entry(10), "C:\\w\\p10.wsp");
  const std::vector<std::string> t = l.MenuTexts("C:\\w\\");
  ASSERT_EQ(t.size(), 11u);
  // An ampersand in a file name is doubled so that the menu shows it instead of taking it as the
  // mnemonic mark.
  EXPECT_EQ(t[0], "&1 a&&b.wsp");
  EXPECT_EQ(t[1], "&2 P3.WSP");
  // The mnemonic is the last digit of the one-based position: the tenth entry gets 0 and the
  // eleventh 1 again.
  EXPECT_EQ(t[9], "&0 p9.wsp");
  EXPECT_EQ(t[10], "&1 p10.wsp");
  // Outside the current folder the path is shown, shortened.
  EXPECT_EQ(l.MenuTexts("D:\\")[2], "&3 C:\\w\\p1.wsp");
  l.Remove(0);
  EXPECT_EQ(l.Entry(0), "C:\\W\\P3.WSP");
  // Ten entries remain in a list of eleven, so index 10 is an empty slot and reads as an empty
  // text.
  EXPECT_EQ(l.Entry(10), "");
}

TEST(RecentList, AbbreviatedPaths) {
  struct Case {
    const char* path;
    int max;
    const char* shown;
  } cases[] = {
      {"C:\\short\\a.wsp", 30, "C:\\short\\a.wsp"},
      {"C:\\one\\two\\three\\four\\five\\name.wsp", 30, "C:\\...\\four\\five\\name.wsp"},
      {"C:\\one\\two\\three\\four\\five\\name.wsp", 16, "C:\\...\\name.wsp"},
      {"C:\\one\\two\\a-very-long-project-name.wsp", 12, "a-very-long-project-name.wsp"},
      {"/home/user/projects/deep/tree/x.wsp", 19, "/.../tree/x.wsp"},
  };
  // Folders are kept from the right while the text fits. With 30, "C:\...\four\five\name.wsp" has
  // 25 characters and "three\" would make it 31. The file name is never cut: with 12 its 28
  // characters are shown whole.
  for (const Case& c : cases) EXPECT_EQ(AbbreviatePath(c.path, c.max), c.shown) << c.path;
}

TEST(RecentList, ProfileKeys) {
  // A registry folder of the test's own, not in the folder the suite runs in.
  char made[] = "/tmp/kz_recent_XXXXXX";
  // mkdtemp writes the chosen name over the six X, so the argument has to be a writable array and
  // not a literal.
  ASSERT_NE(mkdtemp(made), nullptr);
  const std::filesystem::path dir = made;
  // Declared before the registry, so it is destroyed after it. The folder is also removed when an
  // ASSERT leaves the test early.
  struct Removal {
    std::filesystem::path dir;
    ~Removal() { std::filesystem::remove_all(dir); }
  } removal{dir};
  kzsettings::Registry reg(dir.string());
  kzsettings::Profile p(reg, "Software\\Test");
  CPrjRecentFileList a(0, "Manager\\Recent Proj List", "Proj%d", 3, 30);
  a.Add("C:\\x\\two.wsp");
  a.Add("C:\\x\\one.wsp");
  a.WriteList(p);
  EXPECT_EQ(p.get_string("Manager\\Recent Proj List", "Proj1"), "C:\\x\\one.wsp");
  EXPECT_EQ(p.get_string("Manager\\Recent Proj List", "Proj2"), "C:\\x\\two.wsp");
  // The key numbers start at 1, and with two entries in a list of three Proj3 gives the caller's
  // default.
  EXPECT_EQ(p.get_string("Manager\\Recent Proj List", "Proj3", "none"), "none");
  CPrjRecentFileList b(0, "Manager\\Recent Proj List", "Proj%d", 2, 30);
  b.ReadList(p);
  EXPECT_EQ(b.Entry(0), "C:\\x\\one.wsp");
  EXPECT_EQ(b.Entry(1), "C:\\x\\two.wsp");
}

}  // namespace

namespace {

// The 13 dialog folders come from the profile and go back to it, emptied
// in memory.
TEST(DialogFolders, LoadedAndSavedUnderCommonDlgDir) {
  char made[] = "/tmp/kz_dialog_dirs_XXXXXX";
  ASSERT_NE(mkdtemp(made), nullptr);
  const std::filesystem::path dir = made;
  struct Removal {
    std::filesystem::path dir;
    ~Removal() { std::filesystem::remove_all(dir); }
  } removal{dir};
  std::filesystem::create_directories(dir / "reg");
  std::filesystem::create_directories(dir / "three");
  kzsettings::Registry reg((dir / "reg").string());
  kzsettings::Profile p(reg, "Software\\Test");
  ASSERT_TRUE(p.write_string("Manager\\CommonDlgDir", "Dir3", (dir / "three").c_str()));
  kzprjmod::LoadCommonDlgDirs(p);
  EXPECT_EQ(kzprjmod::GetCommonDlgDir(3), (dir / "three").string());
  // 12 is the last index, as the folders count from 0.
  kzprjmod::SetCommonDlgDir(12, "/somewhere");
  kzprjmod::SaveCommonDlgDirs(p);
  EXPECT_EQ(p.get_string("Manager\\CommonDlgDir", "Dir3"), (dir / "three").string());
  EXPECT_EQ(p.get_string("Manager\\CommonDlgDir", "Dir12"), "/somewhere");
  // A folder that was never set is saved as an empty text: the value exists, so the default
  // "absent" does not come back.
  EXPECT_EQ(p.get_string("Manager\\CommonDlgDir", "Dir0", "absent"), "");
  EXPECT_NE(kzprjmod::GetCommonDlgDir(3), (dir / "three").string());
}

}  // namespace
