// Path values, file items, the member table and members.
#include <gtest/gtest.h>

#include "kzprj/config.h"
#include "stand_in.h"
#include "test_util.h"

namespace kzprj {
namespace {

TEST(PrjPath, StoredTextAndCaching) {
  CPrjPath p("  C:\\work", "D:\\base\\", 0, nullptr);
  EXPECT_EQ(p.GetPathText(), "C:\\work\\");
  CPrjPath empty("", "D:\\base\\", 1, nullptr);
  EXPECT_EQ(empty.GetPathText(), "");
  EXPECT_EQ(empty.GetFullPath(), "D:\\base\\");

  // A literal path is resolved anew each time; one without macros is
  // cached after its first expansion; a new text drops the cache.
  CPrjPath literal("sub", "D:\\base\\", 0, nullptr);
  EXPECT_EQ(literal.GetFullPath(), "D:\\base\\sub\\");
  EXPECT_EQ(literal.HoldsMacros(), -1);
  CPrjPath plain("sub", "D:\\base\\", 1, nullptr);
  EXPECT_EQ(plain.GetFullPath(), "D:\\base\\sub\\");
  EXPECT_EQ(plain.HoldsMacros(), 0);
  plain.SetPathText("other");
  EXPECT_EQ(plain.HoldsMacros(), -1);
  EXPECT_EQ(plain.GetFullPath(), "D:\\base\\other\\");

  CPrjFilePath f("C:\\prj\\src\\main.c", "", 0, nullptr);
  EXPECT_EQ(f.GetPathText(), "C:\\prj\\src\\");
  EXPECT_EQ(f.GetFileName(), "main.c");
  EXPECT_EQ(f.GetFilePathText(), "C:\\prj\\src\\main.c");
}

// The relative form is kept between calls: a new text, a new base or an
// assigned path gives the new one, a copy carries the kept one.
TEST(PrjPath, RelativeFormFollowsTextAndBase) {
  CPrjFilePath p("C:\\work\\src\\a.c", "C:\\work\\", 0, nullptr);
  EXPECT_EQ(p.GetRelativeFilePath(0), "src\\a.c");
  CPrjFilePath copy = p;
  copy.SetFileName("b.c");
  EXPECT_EQ(copy.GetRelativeFilePath(0), "src\\b.c");
  p.SetBaseDirectory("C:\\work\\src\\");
  EXPECT_EQ(p.GetRelativeFilePath(0), "a.c");
  p.SetPathText("C:\\other\\");
  EXPECT_EQ(p.GetRelativeFilePath(0), "..\\..\\other\\a.c");
  p.AssignPath(copy);
  EXPECT_EQ(p.GetRelativePath(0), "src\\");
  EXPECT_EQ(copy.GetRelativeFilePath(0), "src\\b.c");
}

TEST(PrjPath, ConfigPathFollowsTheActiveConfiguration) {
  test::RecordingUi ui;
  StandInProject project("C:\\work\\", "p.prj");
  project.NewConfig("Debug")->SetConfigDirPath("Debug");
  project.NewConfig("Release")->SetConfigDirPath("Release");
  CPrjPath p("%(CONFIGPATH)\\out", "C:\\work\\", 1, &project);
  EXPECT_EQ(p.GetFullPath(), "C:\\work\\Debug\\out\\");
  EXPECT_EQ(p.HoldsMacros(), 1);
  project.SetActive(1);
  EXPECT_EQ(p.GetFullPath(), "C:\\work\\Release\\out\\");

  CPrjPath copy;
  copy.AssignPath(p);
  EXPECT_EQ(copy.HoldsMacros(), 1);
  // The project's own file never expands macros.
  CPrjFileItem own(&project, "%(CONFIGPATH)\\p.prj", kKindProjectFile);
  EXPECT_EQ(own.GetItemFullPath(), "C:\\work\\%(CONFIGPATH)\\p.prj");
}

TEST(MemberTable, KindsStayTogether) {
  test::RecordingUi ui;
  StandInProject project("C:\\work\\", "p.prj");
  project.AddMember("a.c");
  project.AddMember("b.asm");
  project.AddMember("c.C");
  project.AddMember("d.h");
  CPrjMemberTable& t = *project.GetMemberTable();
  std::vector<std::string> order;
  for (auto p = t.list().GetHeadPosition(); p;) order.push_back(CPrjMemberTable::List::GetNext(p)->GetItemFileName());
  EXPECT_EQ(order, (std::vector<std::string>{"a.c", "c.C", "b.asm", "d.h"}));
  EXPECT_EQ(t.GetKindCount(kKindCompiled), 3);
  EXPECT_EQ(t.GetKindCount(kKindLinked), 3);
  t.RemoveFromTable(t.GetKindFirst(kKindAsm));
  EXPECT_EQ(t.GetKindFirst(kKindAsm), nullptr);
  EXPECT_EQ(t.GetKindLast(kKindAsm), nullptr);
  EXPECT_EQ(t.GetKindCount(kKindCompiled), 2);
  t.RemoveFromTable(t.GetKindFirst(kKindC));
  EXPECT_EQ(t.GetKindFirst(kKindC), t.GetKindLast(kKindC));
  EXPECT_EQ(CPrjMemberTable::List::GetAt(t.GetKindFirst(kKindC))->GetItemFileName(), "c.C");
}

TEST(Members, OutputFilesAndRecords) {
  test::RecordingUi ui;
  StandInProject project("C:\\work\\", "p.prj");
  CPrjConfig* debug = project.NewConfig("Debug");
  debug->SetObjDirPath("Debug\\OBJ");
  CPrjMember* c = project.AddMember("src\\main.c");
  CPrjMember* lib = project.AddMember("lib\\k.lib");
  CPrjMember* cpp = project.AddMember("x.cc");
  EXPECT_EQ(c->GetOutputName(), "main");
  EXPECT_EQ(c->GetMemberOutputFile(debug, 2), "C:\\work\\Debug\\OBJ\\main.obj");
  EXPECT_EQ(lib->GetMemberOutputFile(debug, 2), "C:\\work\\lib\\k.lib");
  EXPECT_EQ(cpp->GetMemberOutputFile(debug, 4), "");
  debug->SetToolOptionData(cpp, "-O 1", 0, "", -1);
  EXPECT_EQ(cpp->GetMemberOutputFile(debug, 4), debug->GetOptDirPath(1) + "x.opp");
  c->SetOutputName("start");
  EXPECT_EQ(c->GetMemberOutputFile(debug, 2), "C:\\work\\Debug\\OBJ\\start.obj");
  EXPECT_EQ(c->GetItemFileName(), "main.c");

  // A header is a plain item without member answers.
  project.AddMember("d.h");
  CPrjFileItem header(&project, "d.h", kKindHeader);
  EXPECT_EQ(header.GetOutputName(), "");
  EXPECT_EQ(header.IsLinkedIn(0), 0);

  // Removing a record moves the later slots down.
  CPrjConfig z;
  CPrjMember m(&project, "q.c", kKindC, 3);
  ASSERT_EQ(m.AddConfigRecord(2, &z), 1);
  EXPECT_EQ(m.AddConfigRecord(3, &z), 0);
  EXPECT_EQ(m.RemoveConfigRecord(1), 1);
  EXPECT_EQ(m.GetConfigRecordCount(), 2);
  EXPECT_EQ(m.GetConfigRecord(1)->config(), &z);
}

}  // namespace
}  // namespace kzprj

namespace kzprj {
namespace {

// A folder's path is its place among the project's folders as the model
// keeps it; an unplaced folder reports its stored text.
TEST(Folders, PathFromTheModelsOwnLinks) {
  StandInProject project("C:\\work\\", "p.prj");
  RecordingTree tree;  // a window whose paths the folders never ask
  auto top = CreateMember(&project, "Source Files", kKindFolder, 1, 0);
  auto sub = CreateMember(&project, "old\\Drivers", kKindFolder, 1, 0);
  auto* source = static_cast<CPrjFolder*>(top.get());
  auto* drivers = static_cast<CPrjFolder*>(sub.get());
  EXPECT_EQ(drivers->GetItemPathText(), "old\\Drivers");
  drivers->SetTreeItem(tree.AddFolder(tree.AddFolder(nullptr, "p"), "Elsewhere"));
  EXPECT_EQ(drivers->GetItemDirText(), "old\\");
  source->SetFolderLink(nullptr);
  drivers->SetFolderLink(source);
  EXPECT_EQ(source->GetItemPathText(), "Source Files");
  EXPECT_EQ(drivers->GetItemDirText(), "Source Files\\");
  EXPECT_EQ(drivers->GetItemFullPath(), "Source Files\\Drivers");
  EXPECT_EQ(drivers->IsUserFolder(), 1);
  drivers->ClearFolderLink();
  EXPECT_EQ(drivers->GetItemPathText(), "old\\Drivers");
}

}  // namespace
}  // namespace kzprj

#include <sys/stat.h>
#include <unistd.h>

#include "kzprj/datfile.h"

namespace kzprj {
namespace {

// A path is inside a folder when it resolves there: links among its names
// and the folder's own are followed, missing names and dots taken as
// written, in native and in path-text form.
TEST(Folders, InsideFolderResolvesLinksAndDots) {
  TempDir t;
  const std::string d = t.native();
  ASSERT_EQ(::mkdir((d + "/p").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((d + "/p/OPT").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((d + "/out").c_str(), 0700), 0);
  ASSERT_EQ(::symlink((d + "/out").c_str(), (d + "/p/away").c_str()), 0);
  ASSERT_EQ(::symlink("OPT", (d + "/p/near").c_str()), 0);
  std::ofstream(d + "/out/x.opl") << "-g\r\n";
  ASSERT_EQ(::symlink((d + "/out/x.opl").c_str(), (d + "/p/OPT/x.opl").c_str()), 0);
  ASSERT_EQ(::symlink((d + "/p").c_str(), (d + "/alias").c_str()), 0);
  const struct {
    std::string folder, path;
    bool inside;
  } rows[] = {
      {d + "/p", d + "/p/OPT/a.opl", true},
      {d + "/p/", d + "/p/missing/deeper/a.opl", true},
      {d + "/p", d + "/p/near/a.opl", true},
      {d + "/p", d + "/p/away/a.opl", false},
      {d + "/p", d + "/p/OPT/x.opl", false},
      {d + "/p", d + "/p/OPT/../../out/a.opl", false},
      {d + "/p", d + "/p/OPT/../a.opl", true},
      {d + "/p", d + "/pq/a.opl", false},
      {d + "/p", d + "/p", false},
      {d + "/alias", d + "/alias/OPT/a.opl", true},
      {d + "/alias", d + "/p/OPT/a.opl", true},
      {d + "/p", d + "/alias/away/a.opl", false},
      {t.win() + "p", t.win() + "p\\OPT\\a.opl", true},
      {t.win() + "p", t.win() + "p\\away\\a.opl", false},
  };
  for (const auto& r : rows) EXPECT_EQ(InsideFolder(r.folder, r.path), r.inside) << r.folder << " | " << r.path;
}

}  // namespace
}  // namespace kzprj
