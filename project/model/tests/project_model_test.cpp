// CPrjProject driven directly: type, configurations, walks over the member
// table, renames and moves, step entries, identifier texts, linker list
// entries.
#include <gtest/gtest.h>

#include <algorithm>

#include "kzopt/lnk.h"
#include "kzopt/paths.h"
#include "kzprj/datfile.h"
#include "kzprj/project.h"
#include "kzprj/sections.h"
#include "stand_in.h"
#include "test_util.h"

namespace kzprj {
namespace {

class ProjectModel : public ::testing::Test {
 protected:
  void SetUp() override {
    project.InitProject(nullptr, dir.win() + "p.prj");
    SetActiveProject(&project);
    ASSERT_EQ(project.CreateNewProject(0, dir.win(), "p.prj", "p.abs", "NOCHIP", dir.win() + "none.csv", 0, 1), 1);
  }
  void TearDown() override { SetActiveProject(nullptr); }
  CPrjFileItem* add(const std::string& path, int kind = -1) {
    CPrjFilePath p(path, project.GetProjectDirText(), 1, &project);
    ListPos lp = project.AddMember(p, kind < 0 ? GetFileKindByPath(path) : kind, 0, 0, nullptr);
    return CPrjMemberTable::List::GetAt(static_cast<CPrjMemberTable::Pos>(lp));
  }
  test::RecordingUi ui;
  test::ScopedModelHost host;
  test::TempDir dir;
  CPrjProject project;
};

TEST_F(ProjectModel, TypeAndConfigurations) {
  EXPECT_EQ(project.SetProjectType(7), 0);
  EXPECT_EQ(project.GetProjectType(), 1);
  CPrjConfig* debug = project.FindConfigByName("Debug");
  ASSERT_NE(debug, nullptr);
  EXPECT_EQ(project.AddConfig("DEBUG", debug), nullptr);
  ASSERT_NE(project.AddConfig("Release", debug), nullptr);
  CPrjConfig* release = project.FindConfigByName("release");
  ASSERT_NE(release, nullptr);
  EXPECT_EQ(release->GetConfigIndex(), 1);
  EXPECT_EQ(project.GetActiveConfig(), debug);
  EXPECT_EQ(project.RemoveConfig(debug), 1);
  EXPECT_EQ(project.GetActiveConfig(), release);
  EXPECT_EQ(release->GetConfigIndex(), 0);
  EXPECT_EQ(project.RemoveConfig(release), 1);
  EXPECT_EQ(project.GetActiveConfig(), nullptr);
  EXPECT_EQ(project.GetConfigCount(), 0);
}

TEST_F(ProjectModel, WalksOverTheMemberTable) {
  for (const char* p : {"a.c", "b.obj", "c.lib", "d.rel", "e.h", "f.h", "g.asm", "h.txt"}) ASSERT_NE(add(p), nullptr) << p;
  std::vector<std::string> linked;
  ListPos pos = project.GetMemberListOfKind(18);
  while (CPrjFileItem* m = project.GetNextMemberOfKind(pos, 18)) linked.push_back(m->GetItemFileName());
  std::sort(linked.begin(), linked.end());
  EXPECT_EQ(linked, (std::vector<std::string>{"a.c", "b.obj", "c.lib", "d.rel", "g.asm"}));
  std::vector<std::string> headers;
  pos = project.GetMemberListOfKind(kKindHeader);
  while (CPrjFileItem* m = project.GetNextMemberOfKind(pos, kKindHeader)) headers.push_back(m->GetItemFileName());
  EXPECT_EQ(headers, (std::vector<std::string>{"e.h", "f.h"}));
  EXPECT_EQ(pos, nullptr);
}

// Members and their records live in the project's store: members removed
// (their places reused by the next ones), added again, moved between
// folders and to another project, and configurations copied and removed
// (a third record slot outgrows the member's own two) keep every record
// with its configuration and every configuration's list exact.
TEST_F(ProjectModel, MembersStayExactThroughRemovalsAndConfigurations) {
  CPrjConfig* debug = project.FindConfigByName("Debug");
  ASSERT_NE(debug, nullptr);
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i) names.push_back("m" + std::to_string(i) + ".c");
  std::vector<CPrjFileItem*> members;
  for (const auto& n : names) members.push_back(add("src\\" + n));
  ASSERT_EQ(std::count(members.begin(), members.end(), nullptr), 0);
  ASSERT_NE(project.AddConfig("Release", debug), nullptr);
  ASSERT_NE(project.AddConfig("Third", debug), nullptr);
  CPrjConfig* release = project.FindConfigByName("Release");
  CPrjConfig* third = project.FindConfigByName("Third");
  ASSERT_TRUE(release && third);
  auto records_match = [&](const std::vector<CPrjConfig*>& configs) {
    ListPos pos = project.GetMemberListOfKind(kKindC);
    int n = 0;
    while (CPrjFileItem* m = project.GetNextMemberOfKind(pos, kKindC)) {
      auto* member = static_cast<CPrjMember*>(m);
      if (member->GetConfigRecordCount() != static_cast<int>(configs.size())) return -1;
      for (size_t i = 0; i < configs.size(); ++i) {
        CPrjMemberConfig* r = member->GetConfigRecord(static_cast<int>(i));
        if (!r || r->config() != configs[i] || !member->GetConfigListPos(static_cast<int>(i))) return -1;
      }
      ++n;
    }
    for (CPrjConfig* c : configs)
      if (c->GetConfigMemberCount() != n) return -1;
    return n;
  };
  EXPECT_EQ(records_match({debug, release, third}), 300);

  // Every other member removed, then added again into the freed places.
  for (size_t i = 0; i < members.size(); i += 2) ASSERT_EQ(project.RemoveMember(members[i]), 1);
  EXPECT_EQ(records_match({debug, release, third}), 150);
  for (size_t i = 0; i < members.size(); i += 2) ASSERT_NE(members[i] = add("src\\" + names[i]), nullptr);
  EXPECT_EQ(records_match({debug, release, third}), 300);
  for (const auto& n : names) EXPECT_NE(project.FindMemberByPath(dir.win() + "src\\" + n), nullptr) << n;

  // The middle configuration goes: the later record moves down with its
  // own flag.
  members[1]->SetLinkedIn(1, 0);
  members[1]->SetLinkedIn(2, 0);
  ASSERT_EQ(project.RemoveConfig(release), 1);
  EXPECT_EQ(records_match({debug, third}), 300);
  EXPECT_EQ(members[1]->IsLinkedIn(1), 0);
  EXPECT_EQ(members[1]->IsLinkedIn(0), 1);

  // Moved into a folder that is then removed: the member stays, at the top.
  CPrjFilePath fp("Drivers", "", 0, nullptr);
  ListPos lp = project.AddMember(fp, kKindFolder, 1, 0, nullptr);
  auto* drivers = static_cast<CPrjFolder*>(CPrjMemberTable::List::GetAt(static_cast<CPrjMemberTable::Pos>(lp)));
  ASSERT_NE(drivers, nullptr);
  ASSERT_EQ(project.MoveToFolder(members[3], drivers), 1);
  EXPECT_EQ(project.GetItemFolder(members[3]), drivers);
  ASSERT_EQ(project.RemoveMember(drivers), 1);
  EXPECT_EQ(project.GetItemFolder(members[3]), nullptr);
  EXPECT_EQ(records_match({debug, third}), 300);

  // Moved to another project (added there, removed here), which then goes
  // with its members.
  {
    test::TempDir other_dir;
    CPrjProject other;
    other.InitProject(nullptr, other_dir.win() + "q.prj");
    ASSERT_EQ(other.CreateNewProject(0, other_dir.win(), "q.prj", "q.abs", "NOCHIP", other_dir.win() + "none.csv", 0, 1),
              1);
    CPrjFilePath moved(members[5]->GetItemFullPath(), other.GetProjectDirText(), 1, &other);
    ListPos at = other.AddMember(moved, kKindC, 0, 0, nullptr);
    ASSERT_NE(at, nullptr);
    auto* there = static_cast<CPrjMember*>(CPrjMemberTable::List::GetAt(static_cast<CPrjMemberTable::Pos>(at)));
    EXPECT_EQ(there->GetConfigRecord(0)->config(), other.GetActiveConfig());
    ASSERT_EQ(project.RemoveMember(members[5]), 1);
    EXPECT_EQ(records_match({debug, third}), 299);
    EXPECT_EQ(other.GetActiveConfig()->GetConfigMemberCount(), 1);
    SetActiveProject(&project);
  }
  EXPECT_EQ(records_match({debug, third}), 299);
}

// A member is found by its name whatever the case of its letters, its
// folder, drive or the dots before its extension.
TEST_F(ProjectModel, MemberNamesAreFoundWhateverTheCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"src\\Main.C", "MAIN.c"},       {"x.y.Z", "D:\\other\\X.Y.z"}, {"noext", "NoExt"},
      {".hidden", "lib\\.HIDDEN"},     {"\x83\x5c\x83\x41" "b.c", "\x83\x5c\x83\x41" "B.C"},
      {"a\\b\\Deep.Name.Asm", "deep.name.asm"},
  };
  for (const auto& [stored, asked] : cases) {
    ASSERT_NE(add(stored, kKindOther), nullptr) << stored;
    CPrjFileItem* found = project.FindMember(asked, nullptr, -1, 0, nullptr, -1);
    ASSERT_NE(found, nullptr) << stored << " as " << asked;
    EXPECT_TRUE(kzopt::EqualNoCase(found->GetItemFileName(), kzopt::SplitPathParts(asked, kzopt::kPartName | kzopt::kPartExt)))
        << asked;
  }
}

// A path's kind is its extension's, whatever its letters' case; a dot in a
// folder's name, a dot swallowed by a double-byte character or an
// extension of other letters is no known extension.
TEST(FileKinds, FromThePathsExtension) {
  const struct {
    const char* path;
    int kind;
  } cases[] = {{"a.c", kKindC},        {"A.C", kKindC},         {"d\\x.I", kKindC},      {"m.CPP", kKindCpp},
               {"m.cXx", kKindCpp},    {"m.Cc", kKindCpp},      {"m.ii", kKindCpp},       {"s.Asm", kKindAsm},
               {"o.OBJ", kKindObj},    {"r.rel", kKindRel},     {"l.LiB", kKindLib},      {"h.H", kKindHeader},
               {"x.c\\n", kKindOther}, {"n.", kKindOther},      {"n", kKindOther},        {"n.cp", kKindOther},
               {"n.cppx", kKindOther}, {"n.c1", kKindOther},    {"a\x81.c", kKindOther}, {"C:.c", kKindC},
               {".c", kKindC},         {"n.h.txt", kKindOther}, {"", kKindOther}};
  for (const auto& c : cases) EXPECT_EQ(GetFileKindByPath(c.path), c.kind) << c.path;
  EXPECT_EQ(GetFileKindFromExtension(".ASM"), kKindAsm);
  EXPECT_EQ(GetFileKindFromExtension("asm"), kKindOther);
}

// Files of one directory whose names differ only in case are one member:
// the first added ("*.c" takes c.c and d.c), the second ("*.C" takes C.C)
// refused as registered.
TEST_F(ProjectModel, DirectoryAddTakesNamesOfOtherCaseOnce) {
  std::filesystem::create_directories(dir.file("tree"));
  for (const char* f : {"tree/c.c", "tree/C.C", "tree/d.c"}) test::write(dir.file(f), "int x;\n");
  const std::string tree = dir.win() + "tree";
  const int count = project.GetMemberCount(12);
  AddDirectoryMembers(&project, tree, nullptr, "*.c;*.C", 0, 0, 8);
  EXPECT_EQ(project.GetMemberCount(12) - count, 2);
  const auto codes = ui.codes();
  EXPECT_EQ(codes, (std::vector<std::string>{"E4240W"}));
  EXPECT_NE(project.FindMemberByPath(tree + "\\C.c"), nullptr);
}

// A directory added with its sub-directories: each sub-directory becomes a
// folder (a name with a dot too), each level's files matching a pattern are
// added in name order, files of one name in several directories are all
// members, and a directory is never taken for a file.
TEST_F(ProjectModel, AddsADirectoryTree) {
  namespace fs = std::filesystem;
  for (const char* d : {"tree/lib", "tree/sub.d/deep", "tree/x.c"}) fs::create_directories(dir.file(d));
  for (const char* f : {"tree/b.c", "tree/A.c", "tree/notes.txt", "tree/lib/b.c", "tree/sub.d/b.c", "tree/sub.d/deep/b.c"})
    test::write(dir.file(f), "int x;\n");
  const std::string tree = dir.win() + "tree";
  const int folders = project.GetMemberCount(kKindFolder);
  EXPECT_EQ(AddDirectoryMembers(&project, tree, nullptr, "*.c", 1, 0, 0) & 1, 0);
  std::vector<std::string> files;
  for (ListPos p = project.GetMemberListOfKind(12); p;)
    if (CPrjFileItem* m = project.GetNextMemberOfKind(p, 12))
      if (m->GetFileKind() != kKindFolder) files.push_back(m->GetItemFullPath().substr(tree.size() + 1));
  EXPECT_EQ(files, (std::vector<std::string>{"lib\\b.c", "sub.d\\deep\\b.c", "sub.d\\b.c", "A.c", "b.c"}));
  EXPECT_EQ(project.GetMemberCount(kKindFolder) - folders, 4);  // lib, sub.d, its deep, and the directory named x.c
  EXPECT_NE(project.FindMemberByPath(tree + "\\SUB.D\\B.C"), nullptr);
  EXPECT_EQ(project.FindMemberByPath(tree + "\\sub.d\\deep\\A.c"), nullptr);
  EXPECT_TRUE(ui.codes().empty());
}

// A file of the directory that is a member already (in another letter case)
// is refused as registered and stays one member; a second add of the same
// directory adds nothing; the others are added once.
TEST_F(ProjectModel, DirectoryAddRefusesMembersItHasAlready) {
  namespace fs = std::filesystem;
  fs::create_directories(dir.file("tree/sub"));
  for (const char* f : {"tree/a.c", "tree/b.c", "tree/sub/b.c"}) test::write(dir.file(f), "int x;\n");
  const std::string tree = dir.win() + "tree";
  CPrjFileItem* before = add(tree + "\\B.C");
  ASSERT_NE(before, nullptr);
  const int count = project.GetMemberCount(12);
  AddDirectoryMembers(&project, tree, nullptr, "*.c", 1, 0, 8);
  EXPECT_EQ(ui.codes(), (std::vector<std::string>{"E4240W"}));
  EXPECT_EQ(project.FindMemberByPath(tree + "\\b.c"), before);
  EXPECT_NE(project.FindMemberByPath(tree + "\\a.c"), nullptr);
  EXPECT_NE(project.FindMemberByPath(tree + "\\sub\\b.c"), nullptr);
  const int after_first = project.GetMemberCount(12);
  EXPECT_EQ(after_first - count, 2);  // a.c and sub\b.c
  ui.boxes.clear();
  AddDirectoryMembers(&project, tree, nullptr, "*.c", 0, 0, 8);
  EXPECT_EQ(project.GetMemberCount(12), after_first);
  const auto codes = ui.codes();
  EXPECT_EQ(std::count(codes.begin(), codes.end(), "E4240W"), 2);  // a.c and b.c, with "go on?" between
}

TEST_F(ProjectModel, RenameAndMoveMembers) {
  CPrjFileItem* a = add("src\\a.c");
  add("src\\b.c");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(project.RenameMember(a, "A.C", 0), -1);
  EXPECT_EQ(project.RenameMember(a, "b.c", 0), 0);
  EXPECT_EQ(ui.codes().back(), "E4240W");
  EXPECT_EQ(project.RenameMember(a, "z.c", 0), 1);
  EXPECT_EQ(project.FindMemberByPath(a->GetItemFullPath()), a);
  CPrjPath same("SRC\\", project.GetProjectDirText(), 0, nullptr);
  EXPECT_EQ(project.SetMemberDirectory(a, same, 0), -1);
  CPrjPath other("lib\\", project.GetProjectDirText(), 0, nullptr);
  EXPECT_EQ(project.SetMemberDirectory(a, other, 0), 1);
  EXPECT_EQ(a->GetItemPathText(), "lib\\z.c");
  EXPECT_EQ(project.RemoveMember(a), 1);
  EXPECT_EQ(project.FindMemberByPath(dir.win() + "lib\\z.c"), nullptr);
}

// Members made from one folder's path (as a project file's lines are read)
// share its texts: a change to one member leaves the others as they were.
TEST_F(ProjectModel, MembersOfOneFolderPathChangeAlone) {
  CPrjFilePath level("src\\x.c", project.GetProjectDirText(), 1, &project);
  const std::string src = level.GetFullPath();
  auto add_shared = [&](const std::string& name) -> CPrjFileItem* {
    CPrjFilePath p = level;
    p.SetFileName(name);
    ListPos lp = project.AddMember(p, GetFileKindByPath(name), 0, 0, nullptr);
    return lp ? CPrjMemberTable::List::GetAt(static_cast<CPrjMemberTable::Pos>(lp)) : nullptr;
  };
  CPrjFileItem* a = add_shared("a.c");
  CPrjFileItem* b = add_shared("b.c");
  CPrjFileItem* c = add_shared("c.c");
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(add_shared("A.C"), nullptr);
  EXPECT_EQ(ui.codes().back(), "E4240W");
  CPrjPath lib("lib\\", project.GetProjectDirText(), 0, nullptr);
  EXPECT_EQ(project.SetMemberDirectory(a, lib, 0), 1);
  EXPECT_EQ(project.RenameMember(b, "d.c", 0), 1);
  c->SetBaseDirectory(dir.win() + "other\\");
  struct Want {
    CPrjFileItem* member;
    std::string full, relative;
  } const wants[] = {
      {a, dir.win() + "lib\\a.c", "lib\\a.c"},
      {b, src + "d.c", "src\\d.c"},
      {c, dir.win() + "other\\src\\c.c", "src\\c.c"},
  };
  for (const Want& w : wants) {
    EXPECT_EQ(w.member->GetItemFullPath(), w.full);
    EXPECT_EQ(w.member->GetItemRelativePath(0), w.relative);
  }
  EXPECT_EQ(level.GetFullPath(), src);
  EXPECT_EQ(project.FindMemberByPath(src + "a.c"), nullptr);
  EXPECT_EQ(project.FindMemberByPath(dir.win() + "lib\\a.c"), a);
  EXPECT_EQ(project.FindMemberByPath(src + "d.c"), b);
  // A member gone leaves its folder's path to the others.
  EXPECT_EQ(project.RemoveMember(b), 1);
  EXPECT_EQ(add_shared("e.c")->GetItemFullPath(), src + "e.c");
}

TEST_F(ProjectModel, StepEntriesAndIdentifiers) {
  CPrjToolStep s(&project);
  project.ClearProjectModified();
  s.SetToolTitle("  ");
  s.SetToolExeName("  run.exe ");
  s.SetToolDisable(5);
  EXPECT_EQ(s.GetToolTitle(), "NoTitle");
  EXPECT_EQ(s.GetToolExeName(), "run.exe");
  EXPECT_EQ(s.GetToolDisable(), 1);
  EXPECT_EQ(project.IsModified(), 1);
  ToolStepList in;
  in.push_back(std::make_unique<CManTool>(s));
  EXPECT_EQ(project.CopyToolStepsIn(3, &in), 1);
  ToolStepList out;
  EXPECT_EQ(project.CopyToolStepsOut(3, &out), 1);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]->GetToolExeName(), "run.exe");
  EXPECT_EQ(project.GetToolStepList(12), nullptr);
  struct Case {
    const char* text;
    int want;
  };
  for (const Case& c : {Case{"_", 1}, Case{"Debug_2", 1}, Case{"", 0}, Case{"a b", 0}, Case{"a-b", 0}})
    EXPECT_EQ(IsIdentifierText(c.text), c.want) << c.text;
}

TEST_F(ProjectModel, LinkerListEntriesFollowTheMembers) {
  CPrjConfig* c = project.GetActiveConfig();
  kzopt::KzLnkOpt lnk;
  lnk.alsf = {"x\\main.lst", "MAIN.als", "other.lst"};
  lnk.alrf = {"main.lst"};
  EXPECT_EQ(c->RemoveLinkerFileEntries(&lnk, "main", 2), 0);
  EXPECT_EQ(c->RemoveLinkerFileEntries(&lnk, "main", 1), 1);
  EXPECT_EQ(lnk.alsf, std::vector<std::string>{"other.lst"});
  EXPECT_TRUE(lnk.alrf.empty());
  EXPECT_EQ(c->RenameLinkerFileEntries(&lnk, "other", "new"), 1);
  EXPECT_EQ(lnk.alsf, std::vector<std::string>{"new.lst"});
}

TEST_F(ProjectModel, ClashTableConversionAndTopProjects) {
  CPrjFileItem* a = add("a.c");
  CPrjFileItem* a_asm = add("x\\a.asm");
  CPrjFileItem* h = add("a.h");
  EXPECT_EQ(project.RegisterMemberName(a), 0);
  ASSERT_EQ(project.MakeNameConflictTable(), 1);
  EXPECT_EQ(project.RegisterMemberName(a), 1);
  EXPECT_EQ(project.RegisterMemberName(a_asm), 0);
  EXPECT_EQ(project.RegisterMemberName(h), 1);
  project.DropNameConflictTable();
  EXPECT_EQ(project.CheckNameConflict(a, 0), 1);

  project.SetConfigurationMode(1);
  EXPECT_EQ(project.ConvertToMultiConfig(), 1);
  EXPECT_EQ(project.GetConfigurationMode(), 2);

  CPrjProject top, middle;
  top.InitProject(nullptr, "top.prj");
  middle.InitProject(nullptr, "middle.prj");
  EXPECT_NE(middle.AddParentProject(&top), nullptr);
  EXPECT_EQ(middle.AddParentProject(&top), nullptr);
  EXPECT_NE(project.AddParentProject(&middle), nullptr);
  auto list = std::make_unique<CPrjProject::ProjectList>();
  EXPECT_EQ(project.CollectTopProjects(list), 1);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetCount(), 1);
  EXPECT_EQ(list->GetHead(), &top);
  EXPECT_EQ(project.FindParentProject("TOP.prj", nullptr, 1), &top);
  EXPECT_EQ(project.FindParentProject("TOP.prj", nullptr, 0), nullptr);
  auto none = std::make_unique<CPrjProject::ProjectList>();
  EXPECT_EQ(top.CollectTopProjects(none), 1);
  EXPECT_EQ(none, nullptr);
}

// The backup record lives while the data file is written, and stays when
// the write fails; ReadToolOptionEntry reads one tool's entry.
TEST_F(ProjectModel, OptionDataFileBackupAndOneEntry) {
  struct Recorder : BackupHost {
    std::vector<std::string> calls;
    int CreateBackupFile(const std::string& id, const std::string&) override {
      calls.push_back("create " + id);
      return 0;
    }
    int RemoveBackupFile(const std::string& id) override {
      calls.push_back("remove " + id);
      return 0;
    }
  } rec;
  BackupHost* old = SetBackupHost(&rec);
  ASSERT_EQ(WriteOptionDataFile(&project, dir.win() + "p.dat", 1), 1);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"remove YIMDAT", "create YIMDAT", "remove YIMDAT"}));
  rec.calls.clear();
  ui.answers = {kIdCancel};
  EXPECT_EQ(WriteOptionDataFile(&project, dir.win() + "none\\p.dat", 1), 0);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"remove YIMDAT", "create YIMDAT"}));
  SetBackupHost(old);

  test::write(dir.file("d.dat"), "$CPUSERIES-KZ\r\n$Prj-Debug\r\n$a.c,0\r\nm\r\n$end\r\n$0\r\n-g\r\n-w 1\r\n"
                                 "$other\r\nx\r\ny\r\n$time\r\n5\r\n$end\r\n$CPUSERIESEND\r\n");
  std::string option, other;
  EXPECT_EQ(ReadToolOptionEntry(dir.win() + "d.dat", 0, 0, option, other), 0);
  EXPECT_EQ(option, "-g\r\n-w 1\r\n");
  EXPECT_EQ(other, "x y");
  EXPECT_EQ(ReadToolOptionEntry(dir.win() + "d.dat", 1, 0, option, other), -2);
  EXPECT_EQ(ReadToolOptionEntry(dir.win() + "none.dat", 0, 0, option, other), -1);
}

// With a project window the new project's folders and the members read
// from [MEMBER] get their nodes, each under its folder's node.
TEST(ProjectWindow, NodesFollowTheModel) {
  test::RecordingUi ui;
  test::ScopedModelHost host;
  test::TempDir dir;
  RecordingTree tree;
  CPrjProject project;
  project.InitProject(nullptr, dir.win() + "p.prj");
  SetActiveProject(&project);
  ASSERT_EQ(project.CreateNewProject(0, dir.win(), "p.prj", "p.abs", "NOCHIP", dir.win() + "none.csv", 0, 1), 1);
  TreeItem root = project.GetProjectTreeItem();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(tree.Children(root),
            (std::vector<std::string>{"Dependencies", "Debug", "Source Files", "Include Files"}));
  GetProfileFunc().ProfileNew(dir.file("p.prj"));
  // A folder line whose enclosing folder is unknown is skipped, and the
  // lines after it go to the top until a folder line resolves again.
  const char* const lines[] = {"4", "0 f Drivers\\Sub", "0 c x.c", "0 f Drivers", "0 c s.c"};
  for (int i = 0; i < 5; ++i) GetProfileFunc().ProfileAddString("MEMBER", ("F" + std::to_string(i)).c_str(), lines[i]);
  ASSERT_EQ(ReadMemberSection(&project, "p.prj"), 1);
  CPrjFolder* drivers = project.FindFolder("Drivers");
  ASSERT_NE(drivers, nullptr);
  EXPECT_EQ(tree.Children(drivers->GetTreeItem()), std::vector<std::string>{"s.c"});
  EXPECT_EQ(project.FindFolder("Drivers\\Sub"), nullptr);
  const auto top = tree.Children(root);
  EXPECT_NE(std::find(top.begin(), top.end(), "x.c"), top.end());
  EXPECT_NE(std::find(top.begin(), top.end(), "Drivers"), top.end());
  GetProfileFunc().ProfileClose();
  SetActiveProject(nullptr);
}

}  // namespace
}  // namespace kzprj
