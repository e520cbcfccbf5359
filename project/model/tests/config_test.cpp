// Configurations in a scratch project: set-ups and copies on disk,
// dependency items and links, settings and chip information, tool option
// sets and their files, the automatic ROM/RAM areas.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "kzopt/family.h"
#include "kzopt/lnk.h"
#include "kzprj/config.h"
#include "stand_in.h"
#include "test_util.h"

namespace kzprj {
namespace {

// Uses stat, which follows links, so a link to a folder counts as a folder. A path that does not
// exist gives false rather than an error.
bool is_dir(const std::string& native) {
  struct stat st;
  return ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
// True for regular files only, so a folder or device under the same name does not satisfy a check
// that a file was written.
bool is_file(const std::string& native) {
  struct stat st;
  return ::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A chip line: fields by number, the rest empty.
std::string chip_line(std::map<int, std::string> fields) {
  std::string line;
  // Writes 42 fields (0 to 41) joined by 41 commas. Looking up a missing number with operator[]
  // inserts an empty text, which is why the map is taken by value: kQc1 is const and must stay
  // unchanged. {0: QC1, 1: KZ} becomes QC1,KZ followed by 40 empty fields.
  for (int i = 0; i <= 41; ++i) line += (i ? "," : "") + fields[i];
  return line;
}

// The area expectations in AutomaticAreas follow from these numbers. Item 39 holds a count and
// then start:end:attribute groups, here two ROM areas; item 40 has the same form with one RAM
// area. Item 2 is the plain range that serves as the ROM area once item 39 is emptied. Changing an
// address here means changing the expected linker texts too.
const std::map<int, std::string> kQc1 = {{0, "QC1"},
                                         {1, "KZ"},
                                         {2, "0x0:0x3FFFF"},
                                         {5, "0x400000:0x403FFF"},
                                         {14, "0x20"},
                                         {39, "2:0x0:0x3FFFF:RC:0x100000:0x101FFF:R"},
                                         {40, "1:0x400000:0x403FFF:RWC"}};

// A tool root with lib/604/604.csv (KVTOOL points at it) and a project
// folder with p.prj's first configuration set up.
class Scratch : public ::testing::Test {
 protected:
  // The folders are made parent first because mkdir creates one level at a time. KVTOOL has to be
  // set before a test calls setup(), since the chip list path is stored relative to it.
  void SetUp() override {
    root_native = root.native() + "/";
    ::mkdir((root.native() + "/lib").c_str(), 0700);
    ::mkdir((root.native() + "/lib/604").c_str(), 0700);
    // CHIP1 appears twice with different second fields, so a lookup by name alone would stop at
    // the OTHER row. The blanks after the 7 are there to be trimmed on loading.
    test::write(root.file("lib/604/604.csv"),
                "604,14\r\nCHIP1,OTHER,1\r\nCHIP1,KZ,0x1000,,7  \r\n" + chip_line(kQc1) + "\r\n");
    ::setenv("KVTOOL", root_native.c_str(), 1);
    root_text = root.win();
  }
  // The environment belongs to the whole process, so without this a later test would inherit a
  // tool root that pointed at this test's scratch folder.
  void TearDown() override { ::unsetenv("KVTOOL"); }
  // The project's first configuration, set up for chip.
  CPrjConfig* setup(StandInProject& project, const std::string& chip = "QC1") {
    CPrjConfig* c = project.NewConfig("Debug");
    // The path says Lib while the folder on disk is lib, so every set-up also relies on the file
    // being found without regard to letter case. A failure is recorded here but does not stop the
    // calling test, which still gets the configuration back.
    EXPECT_EQ(c->SetupNewProjectConfig(dir.win(), "p.prj", "p.abs", chip, root_text + "Lib\\604\\604.csv", 0), 1);
    return c;
  }

  // Members are destroyed in reverse order of declaration, so the host goes away before the ui
  // declared ahead of it. Keep that order when adding members.
  test::RecordingUi ui;
  test::ScopedModelHost host;
  test::TempDir root, dir;
  std::string root_native, root_text;
};

TEST_F(Scratch, CopyOfConfigurationOnDisk) {
  StandInProject project(dir.win(), "p.prj");
  SetActiveProject(&project);
  CPrjConfig* debug = setup(project);
  CPrjMember* a = project.AddMember("a.c");
  CPrjMember* b = project.AddMember("b.c");
  // Both members depend on x.h and only a.c on y.h. That makes two distinct items, with x.h
  // counted twice, once for each member that holds it.
  std::vector<std::string> da{"inc\\x.h", "inc\\y.h"}, db{"inc\\x.h"};
  ASSERT_EQ(debug->UpdateMemberDependencies(a, da, 0), 1);
  ASSERT_EQ(debug->UpdateMemberDependencies(b, db, 0), 1);
  EXPECT_EQ(debug->GetDependencyItemCount(), 2);
  EXPECT_EQ(debug->FindDependency("inc\\x.h", 0)->GetRefCount(), 2);

  StandInProject sub(dir.win(), "s.prj");
  CPrjConfig* sub_debug = sub.NewConfig("Debug");
  ASSERT_EQ(debug->AddSubProjectLink(sub_debug), 1);
  // Linking the same configuration again succeeds but adds no second use, so the count stays at 1.
  EXPECT_EQ(debug->AddSubProjectLink(sub_debug), 1);
  EXPECT_EQ(sub_debug->GetOwnLink()->GetUseCount(), 1);

  CPrjConfig* release = project.CopyConfig(debug, "Release");
  ASSERT_NE(release, nullptr);
  for (const char* d : {"Release", "Release/OPT", "Release/ABS", "Release/OBJ", "Release/LST"})
    EXPECT_TRUE(is_dir(dir.file(d))) << d;
  EXPECT_EQ(release->GetReferencedFileDir(0), "Release\\ABS\\");
  EXPECT_EQ(release->GetConfigDirPath(0), "Release\\");
  EXPECT_EQ(release->GetDependencyItemCount(), 2);
  // The copy has dependency items of its own, with their own reference counts. If they were
  // shared, dropping a dependency in one configuration would change the other.
  EXPECT_NE(release->FindDependency("inc\\x.h", 0), debug->FindDependency("inc\\x.h", 0));
  EXPECT_EQ(release->FindDependency("inc\\x.h", 0)->GetRefCount(), 2);
  // A member keeps its dependencies per configuration, so the count has to be asked for with the
  // copy's index.
  EXPECT_EQ(a->GetDependencyCount(release->GetConfigIndex()), 2);
  EXPECT_EQ(release->GetLinkedConfig(&sub), sub_debug);
  // The link's target is shared, not copied: Debug and Release both point at the same subproject
  // configuration, which now counts two uses.
  EXPECT_EQ(sub_debug->GetOwnLink()->GetUseCount(), 2);
  ListPos p = release->GetFirstConfigMemberPosition();
  // Each call moves p on to the next member, so these two lines depend on their order.
  EXPECT_EQ(CPrjConfig::GetNextConfigMember(p), a);
  EXPECT_EQ(CPrjConfig::GetNextConfigMember(p), b);
  EXPECT_EQ(release->GetCurrentSupfile()->GetItemPathText(), "Release\\p.sup");

  // The same dependencies again change and mark nothing.
  const int marks = project.modified;
  // The same two names in reverse order: a difference in order alone must not count as a change.
  std::vector<std::string> again{"inc\\y.h", "inc\\x.h"};
  ASSERT_EQ(debug->UpdateMemberDependencies(a, again, 0), 1);
  EXPECT_EQ(project.modified, marks);
  EXPECT_EQ(debug->GetDependencyItemCount(), 2);
  // Dropping a member's dependencies releases a shared item only once.
  std::vector<std::string> none;
  // Member a held x.h and y.h. The count of y.h drops to nothing and the item goes; x.h drops from
  // 2 to 1 because b still holds it, leaving one item.
  debug->UpdateMemberDependencies(a, none, 0);
  EXPECT_EQ(debug->GetDependencyItemCount(), 1);
  EXPECT_EQ(debug->FindDependency("inc\\x.h", 0)->GetRefCount(), 1);
  // The project is a local object, so the active pointer is cleared before the object goes out of
  // scope.
  SetActiveProject(nullptr);
}

// A link to a configuration that goes away stays listed without a target
// until it is released.
TEST_F(Scratch, LinkOutlivesItsConfiguration) {
  StandInProject project(dir.win(), "p.prj"), sub(dir.win(), "s.prj");
  CPrjConfig* debug = project.NewConfig("Debug");
  // Held by a unique_ptr instead of being made through the project, so that the test can destroy
  // it while both projects and the linking configuration are still alive.
  auto gone = std::make_unique<CPrjConfig>();
  ASSERT_EQ(gone->InitNewConfig(&sub, "Debug"), 1);
  ASSERT_EQ(debug->AddSubProjectLink(gone.get()), 1);
  ListPos pos;
  CPrjConfigLink* link = debug->FindSubProjectLink(&sub, pos);
  ASSERT_NE(link, nullptr);
  gone.reset();
  // The link is found by its project, so it is the same object as before even though its target is
  // gone. Only GetLinkedConfig shows the loss, by returning null.
  EXPECT_EQ(debug->FindSubProjectLink(&sub, pos), link);
  EXPECT_EQ(debug->GetLinkedConfig(&sub), nullptr);
  EXPECT_EQ(debug->UnlinkSubProject(&sub), 1);
  EXPECT_EQ(debug->FindSubProjectLink(&sub, pos), nullptr);
}

TEST_F(Scratch, SetupFileIsKeptUnlessTheUserAgrees) {
  StandInProject project(dir.win(), "p.prj");
  ::mkdir(dir.file("Release").c_str(), 0700);
  test::write(dir.file("Release/p.sup"), "kept");
  CPrjConfig* debug = setup(project);
  // The set-up of Debug asks nothing, as no setup file is there yet, so this answer is left for
  // the copy to Release, where p.sup already exists.
  ui.answers = {kIdNo};
  ASSERT_NE(project.CopyConfig(debug, "Release"), nullptr);
  EXPECT_EQ(test::read(dir.file("Release/p.sup")), "kept");
  ::mkdir(dir.file("Beta").c_str(), 0700);
  test::write(dir.file("Beta/p.sup"), "old");
  ui.answers = {kIdYes};
  ASSERT_NE(project.CopyConfig(debug, "Beta"), nullptr);
  // After a yes the old file is removed and no new one is written in its place, so the check is
  // for absence and not for changed content.
  EXPECT_FALSE(is_file(dir.file("Beta/p.sup")));
  const auto codes = ui.codes();
  // The codes gather over the whole test: one question for Release and one for Beta.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), "I0230W"), 2);
}

TEST_F(Scratch, CsvPathAndChipInformation) {
  StandInProject project(dir.win(), "p.prj");
  CPrjConfig* c = setup(project, "CHIP1");
  // A path under the tool root is stored with a placeholder in place of the root, which keeps the
  // project usable when the tool root moves.
  EXPECT_EQ(c->GetCsvDirText() + c->GetCsvFileName(), "%(ENV[KVTOOL])\\Lib\\604\\604.csv");
  EXPECT_EQ(c->GetCsvInToolRoot(), 1);
  // Argument 1 gives the full path with the placeholder resolved; 0 gives the part below the tool
  // root.
  EXPECT_EQ(c->GetCsvFile(1), root_text + "Lib\\604\\604.csv");
  EXPECT_EQ(c->GetCsvFile(0), "Lib\\604\\604.csv");
  std::vector<std::string> texts;
  for (const auto& e : c->GetChipInfoList()) texts.push_back(e.text);
  // The values come from the KZ row, not the OTHER row before it. The empty fourth field keeps its
  // place, because items are addressed by number.
  EXPECT_EQ(texts, (std::vector<std::string>{"CHIP1", "KZ", "0x1000", "", "7"}));

  test::TempDir other;
  ::setenv("KVTOOL", other.native().c_str(), 1);
  // The placeholder is resolved at each call, so a changed KVTOOL shows at once without setting
  // the path again. The variable is put back afterwards because SetCsvFile matches the next path
  // against it.
  EXPECT_EQ(c->GetCsvFile(1), other.win() + "Lib\\604\\604.csv");
  ::setenv("KVTOOL", root_native.c_str(), 1);
  c->SetCsvFile(root_text + "Lib\\604\\cpu_info\\k.csv");
  EXPECT_EQ(c->GetCsvDirText(), "%(ENV[KVTOOL])\\Lib\\604\\cpu_info\\");
  c->SetCsvFile(other.win() + "x.csv");
  // A path outside the tool root is stored as it stands, without a placeholder.
  EXPECT_EQ(c->GetCsvDirText(), other.win());
  EXPECT_EQ(c->GetCsvInToolRoot(), 0);

  // Removing the current setup file leaves none current.
  ASSERT_NE(c->GetCurrentSupfile(), nullptr);
  EXPECT_EQ(c->RemoveSupFile(c->GetCurrentSupfile()), 1);
  EXPECT_EQ(c->GetCurrentSupfile(), nullptr);
  EXPECT_EQ(c->GetSupFileCount(), 0);

  const int marks = project.modified;
  // Item 0 is CHIP1, so the new text differs only in letter case, which counts as no change:
  // neither the item nor the project is marked.
  c->SetChipInfoTextAt("chip1", 0);
  EXPECT_EQ(project.modified, marks);
  EXPECT_EQ(c->GetChipInfoList()[0].changed, 0);
  // The current path is x.csv in the other folder, which is never created, so there is no row to
  // load and the result is 0.
  EXPECT_EQ(CPrjConfigSettings::LoadChipInfo(c->GetWorkChipInfoList(), c->GetCsvFile(1), "NONE"), 0);

  ui.boxes.clear();
  EXPECT_EQ(c->SetOptDirPath("Missing\\OPT\\"), 0);
  // A refused directory leaves the setting empty; the earlier, valid one is not kept.
  EXPECT_EQ(c->GetOptDirPath(0), "");
  ASSERT_EQ(ui.codes(), std::vector<std::string>{"E4127W"});
  // Without an option directory nothing is deleted.
  test::write(dir.file("other.opc"), "x");
  c->DeleteToolOptionFiles(0);
  EXPECT_TRUE(is_file(dir.file("other.opc")));
}

TEST_F(Scratch, ToolOptionSetsAndFiles) {
  StandInProject project(dir.win(), "p.prj");
  CPrjConfig* c = setup(project);
  // One file per tool but the debug options.
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir.file("Debug/OPT")))
    files.push_back(e.path().filename().string());
  // The directory iterator gives names in no particular order, so they are sorted before
  // comparing.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"p.opa", "p.opb", "p.opc", "p.opl", "p.opv"}));
  std::vector<int> tools;
  // Starting with 6, one past the last tool, walks the records of all tools. After set-up that is
  // one common record per tool, in ascending order.
  for (auto p = c->GetFirstToolOptionPosition(6); p;) tools.push_back(CPrjConfig::GetNextToolOptionData(p)->tool);
  EXPECT_EQ(tools, (std::vector<int>{0, 1, 2, 3, 4, 5}));

  CPrjMember* m1 = project.AddMember("m1.c");
  CPrjMember* m2 = project.AddMember("m2.c");
  // The arguments are the member, the option text, the tool, the extra text and the time.
  c->SetToolOptionData(m1, "-O 1", 0, "", -1);
  c->SetToolOptionData(m2, "-O 2", 0, "", -1);
  std::vector<CPrjFileItem*> run;
  for (auto p = c->GetFirstToolOptionPosition(0); p;) {
    CPrjToolOptionData* r = CPrjConfig::GetNextToolOptionData(p);
    // The position runs on into the next tool's records, so the loop has to stop itself at the end
    // of the compiler's run.
    if (r->tool != 0) break;
    run.push_back(r->member);
  }
  // The common record, which has no member, leads the run. Each member record is inserted directly
  // behind it, so the latest comes first: m2, then m1.
  EXPECT_EQ(run, (std::vector<CPrjFileItem*>{nullptr, m2, m1}));
  EXPECT_EQ(c->PrepareToolOption(1, m1, 1), nullptr);
  ASSERT_EQ(c->WriteToolOptionFiles(3, 6, nullptr), 0);
  EXPECT_TRUE(is_file(dir.file("Debug/OPT/m1.opp")));
  // The member keeps the position of its own record as an untyped pointer, per configuration,
  // hence the cast. The position is no longer valid once the record is removed below.
  CPrjConfig::Pos own = static_cast<CPrjConfig::Pos>(m1->GetMemberToolOption(c->GetConfigIndex()));
  // The first record of the run is the common one, which belongs to no member, so the removal is
  // refused.
  EXPECT_EQ(c->RemoveMemberToolOptionData(c->GetFirstToolOptionPosition(0)), 0);
  EXPECT_EQ(c->RemoveMemberToolOptionData(own), 1);
  EXPECT_EQ(m1->GetMemberToolOption(c->GetConfigIndex()), nullptr);
  // With its own record gone, m1 takes its time from the common record again.
  EXPECT_EQ(c->GetToolOptionTime(m1, 0), c->GetToolOptionTime(nullptr, 0));

  // Deleting removes the files named for the project and its members only.
  test::write(dir.file("Debug/OPT/stranger.opc"), "x");
  c->DeleteToolOptionFiles(0);
  EXPECT_FALSE(is_file(dir.file("Debug/OPT/p.opc")));
  EXPECT_FALSE(is_file(dir.file("Debug/OPT/m2.opp")));
  EXPECT_TRUE(is_file(dir.file("Debug/OPT/stranger.opc")));

  // An empty stored compiler text is reset to the defaults, rewritten and
  // reported.
  c->SetToolOptionData(nullptr, "", 0, "extra", 5);
  ui.boxes.clear();
  auto obj = c->PrepareToolOption(0, nullptr, 1);
  ASSERT_NE(obj, nullptr);
  ASSERT_EQ(ui.boxes.size(), 1u);
  const std::string& t = ui.boxes[0].text;
  EXPECT_EQ(t.substr(0, 6), "E4023W");
  const std::string suffix = "\rCompiler - \"p.prj\"[Debug]";
  // The suffix must not be longer than the text: the subtraction is unsigned and would wrap, and
  // substr throws on a start past the end.
  EXPECT_EQ(t.substr(t.size() - suffix.size()), suffix);
  std::string option, extra;
  c->GetToolOptionTexts(nullptr, 0, option, extra);
  EXPECT_EQ(option, kzopt::KzFamily::GetDefaultOptionText(0));
  EXPECT_EQ(extra, "");
  EXPECT_NE(c->GetToolOptionTime(nullptr, 0), 5);
  // DeleteToolOptionFiles removed p.opc earlier in this test, so its presence proves that it was
  // written again.
  EXPECT_TRUE(is_file(dir.file("Debug/OPT/p.opc")));

  // An option directory outside the project folder is warned of and left
  // alone.
  test::TempDir outside;
  // The file has exactly the name that would be deleted in the project's own option directory, so
  // it survives only because of where the directory lies.
  test::write(outside.file("p.opc"), "x");
  ASSERT_EQ(c->SetOptDirPath(outside.win()), 1);
  ui.lines.clear();
  c->DeleteToolOptionFiles(0);
  EXPECT_TRUE(is_file(outside.file("p.opc")));
  ASSERT_EQ(ui.lines.size(), 1u);
  EXPECT_EQ(ui.lines[0].substr(0, 6), "I0209W");
}

TEST_F(Scratch, AutomaticAreas) {
  StandInProject project(dir.win(), "p.prj");
  CPrjConfig* c = setup(project);
  std::string opl = test::read(dir.file("Debug/OPT/p.opl"));
  for (const char* want : {"-AL 2\r\n", "-ra _INRAM01=0x00400000/0x00403FFF\r\n",
                           "-ro _INROM01=0x00000000/0x0003FFFF\r\n", "-ro _INROM02=0x00100000/0x00101FFF\r\n",
                           "-check_locate\r\n"})
    EXPECT_NE(opl.find(want), std::string::npos) << want << opl;
  // The order matters as well as the content: RAM areas are written before ROM areas.
  EXPECT_LT(opl.find("_INRAM01"), opl.find("_INROM01"));
  EXPECT_NE(opl.find("-check_rora\r\n"), std::string::npos);

  kzopt::KzLnkOpt once, twice;
  c->ReloadWorkChipInfo(nullptr);
  c->ApplyAutoRomRamAreas(0, &once);
  c->ApplyAutoRomRamAreas(0, &twice);
  // Applying a second time must replace the areas and not append them, so the texts of one and two
  // runs have to be equal.
  c->ApplyAutoRomRamAreas(0, &twice);
  EXPECT_EQ(once.GetOptionText(1, 0, 0), twice.GetOptionText(1, 0, 0));
  EXPECT_EQ(once.check_rora, 1);

  ChipInfoList& work = c->GetWorkChipInfoList();
  work[39].text = "";
  work[14].text = "FF";
  kzopt::KzLnkOpt fallback;
  c->ApplyAutoRomRamAreas(0, &fallback);
  // With item 39 empty, the ROM area comes from item 2 and there is only one; RAM still comes from
  // item 40. Addresses are padded to eight digits, so 0x3FFFF becomes 0x0003FFFF.
  EXPECT_EQ(fallback.areas, (std::vector<std::string>{"-ra _INRAM01=0x00400000/0x00403FFF",
                                                      "-ro _INROM01=0x00000000/0x0003FFFF"}));
  EXPECT_EQ(fallback.check_rora, 0);
  // Without item 40 the RAM area is item 5's fields 4 and 5.
  work[40].text = "";
  // Fields count from 0 between the colons: 0 and 1 are the 0x00400000 range, 2 and 3 are zeros,
  // and 4 and 5 are 0x00600000 and 0x00601FFF, the range expected below.
  work[5].text = "0x00400000:0x00403FFF:0:0:0x00600000:0x00601FFF";
  kzopt::KzLnkOpt ram;
  c->ApplyAutoRomRamAreas(0, &ram);
  EXPECT_EQ(ram.areas, (std::vector<std::string>{"-ra _INRAM01=0x00600000/0x00601FFF",
                                                 "-ro _INROM01=0x00000000/0x0003FFFF"}));
  int n = 1;
  std::string text;
  EXPECT_EQ(c->FormatInternalRomArea(n, text), 0);
  EXPECT_EQ(c->SetCheckLocate(0, 1, nullptr), 1);
  // Comparing the whole list also shows that no earlier step of the test, set-up included, sent a
  // notice.
  EXPECT_EQ(project.notices, std::vector<int>{3});
}

TEST_F(Scratch, ProjectWindowShowsTheConfiguration) {
  RecordingTree tree;
  StandInProject project(dir.win(), "p.prj");
  // The nodes must exist before set-up, because the setup file is added below setup_node while the
  // configuration is being set up.
  project.project_node = tree.AddFolder(nullptr, "p");
  project.dependency_node = tree.AddFolder(project.project_node, "Dependencies");
  project.setup_node = tree.AddFolder(project.project_node, "Debug");
  CPrjConfig* c = setup(project);
  CPrjMember* m = project.AddMember("a.c");
  project.AddMember("inc\\h1.h");
  std::vector<std::string> deps{"inc\\h1.h", "inc\\h2.h"};
  ASSERT_EQ(c->UpdateMemberDependencies(m, deps, 0), 1);
  // h1.h is itself a member of the project, so only h2.h is listed as a dependency.
  EXPECT_EQ(tree.Children(project.dependency_node), std::vector<std::string>{"h2.h"});
  EXPECT_EQ(tree.Children(project.setup_node), std::vector<std::string>{"p.sup"});
  ASSERT_EQ(c->ShowConfigInProjectWindow(), 1);
  // Showing the configuration again must not list an entry twice.
  EXPECT_EQ(tree.Children(project.dependency_node), std::vector<std::string>{"h2.h"});
  EXPECT_EQ(tree.at(project.project_node).text, "p.abs - \"p.prj\" [Debug]");
  std::vector<std::string> none;
  c->UpdateMemberDependencies(m, none, 0);
  EXPECT_TRUE(tree.Children(project.dependency_node).empty());
}

}  // namespace
}  // namespace kzprj

namespace kzprj {
namespace {

// Lookups, times and preparations of the option sets past the main road.
TEST_F(Scratch, ToolOptionLookupsAndMemberSets) {
  // A configuration that was never set up has no option records: its time is -1, and writing its
  // files succeeds with nothing to write.
  CPrjConfig bare;
  EXPECT_EQ(bare.GetToolOptionTime(nullptr, 0), -1);
  EXPECT_EQ(bare.WriteToolOptionFiles(0, 6, nullptr), 0);

  StandInProject project(dir.win(), "p.prj");
  CPrjConfig* c = setup(project);
  CPrjMember* s = project.AddMember("s.asm");
  CPrjMember* m = project.AddMember("m.c");
  CPrjFileItem header(&project, "m.h", kKindHeader);
  EXPECT_EQ(c->WriteToolOptionFiles(1, 5, nullptr), 0);
  EXPECT_EQ(c->PrepareToolOption(0, &header, 1), nullptr);  // a header takes no compiler options
  EXPECT_EQ(c->PrepareToolOption(0, s, 1), nullptr);

  // Load 0: the family defaults, whatever the record holds.
  c->SetToolOptionData(nullptr, "-O 3", 0, "", -1);
  auto fresh = c->PrepareToolOption(0, nullptr, 0);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->GetOptionText(1, 0, 0), kzopt::KzFamily::CreateToolOption(0)->GetOptionText(1, 0, 0));
  // A member without its own record loads the common texts.
  auto common = c->PrepareToolOption(0, m, 1);
  ASSERT_NE(common, nullptr);
  EXPECT_EQ(common->GetOptionText(1, 0, 0), c->PrepareToolOption(0, nullptr, 1)->GetOptionText(1, 0, 0));
  EXPECT_EQ(c->GetToolOptionTime(m, 0), c->GetToolOptionTime(nullptr, 0));

  // Applying to the member makes its own record and its own file.
  std::string name;
  // The member has no record of its own yet, so it gets the project's common file name. Once a
  // record exists, the same call gives m.opp.
  ASSERT_EQ(c->GetToolFileName(common.get(), m, name, 4), 1);
  EXPECT_EQ(name, c->GetOptDirPath(1) + "p.opc");
  c->ApplyToolOption(common.get(), m, 0);
  ASSERT_NE(m->GetMemberToolOption(c->GetConfigIndex()), nullptr);
  ASSERT_EQ(c->GetToolFileName(common.get(), m, name, 4), 1);
  EXPECT_EQ(name, c->GetOptDirPath(1) + "m.opp");
  EXPECT_TRUE(is_file(dir.file("Debug/OPT/m.opp")));
  c->ApplyToolOption(common.get(), s, 0);  // wrong pairing: nothing
  EXPECT_EQ(s->GetMemberToolOption(c->GetConfigIndex()), nullptr);

  // An assembler run whose common record was taken out by hand: the
  // lookup of the common record stops at the next tool's record.
  auto asm_obj = c->PrepareToolOption(1, s, 1);
  ASSERT_NE(asm_obj, nullptr);
  c->ApplyToolOption(asm_obj.get(), s, 1);
  CPrjToolOptionList* list = c->GetToolOptionList();
  CPrjConfig::Pos at;
  CPrjToolOptionData* asm_common = c->FindToolOptionDataPosition(nullptr, 1, at);
  ASSERT_NE(asm_common, nullptr);
  // The run start is moved to the member's record before the common one is removed; otherwise it
  // would still point at the deleted entry.
  list->SetToolRunStart(static_cast<CPrjConfig::Pos>(s->GetMemberToolOption(c->GetConfigIndex())), 1);
  // RemoveAt only takes the record out of the list and hands it back, so the caller has to delete
  // it.
  delete list->RemoveAt(at);
  EXPECT_EQ(c->FindToolOptionData(nullptr, 1), nullptr);
  EXPECT_NE(c->FindToolOptionData(s, 1), nullptr);

  // Removing the member's record falls back to the common name.
  ASSERT_EQ(c->RemoveMemberToolOptionData(static_cast<CPrjConfig::Pos>(m->GetMemberToolOption(c->GetConfigIndex()))),
            1);
  ASSERT_EQ(c->GetToolFileName(common.get(), m, name, 4), 1);
  EXPECT_EQ(name, c->GetOptDirPath(1) + "p.opc");
}

TEST_F(Scratch, SettingsMarksAndChipLists) {
  StandInProject project(dir.win(), "p.prj");
  CPrjConfig* c = setup(project);
  int marks = project.modified;
  c->SetConfigNumber(c->GetConfigNumber());
  // The flag is already 0 and the number is its own current value. Setting a value that does not
  // change leaves the project unmarked.
  c->SetBuildFlag(0);
  EXPECT_EQ(project.modified, marks);
  c->SetConfigNumber(c->GetConfigNumber() + 1);
  EXPECT_EQ(project.modified, marks + 1);

  // A longer working list extends the stored one.
  ChipInfoList& stored = c->GetChipInfoList();
  const size_t n = stored.size();
  c->GetWorkChipInfoList().emplace_back("extra");
  c->CommitWorkChipInfo();
  // This has to stop the test on failure, as the next line reads element n.
  ASSERT_EQ(stored.size(), n + 1);
  EXPECT_EQ(stored[n].text, "extra");

  // Doubled backslashes inside a full path are made single; a network
  // path keeps its two leading ones.
  c->SetCsvFile("C:\\chips\\\\sub\\x.csv");
  EXPECT_EQ(c->GetCsvFile(1), "C:\\chips\\sub\\x.csv");
  c->SetCsvFile("\\\\server\\share\\x.csv");
  EXPECT_EQ(c->GetCsvFile(1), "\\\\server\\share\\x.csv");
}

}  // namespace
}  // namespace kzprj

namespace kzprj {
namespace {

// A single-configuration project keeps its directories in the project
// folder and names no configuration in its label.
TEST_F(Scratch, SingleConfigurationLayout) {
  RecordingTree tree;
  // The two trailing arguments are what give this project the single layout; the other tests leave
  // them out and get a folder per configuration.
  StandInProject project(dir.win(), "p.prj", 1, 1);
  project.project_node = tree.AddFolder(nullptr, "p");
  project.dependency_node = tree.AddFolder(project.project_node, "Dependencies");
  CPrjConfig* c = setup(project);
  // The empty path puts OPT, ABS, OBJ and LST directly in the project folder, where other projects
  // have them below Debug.
  EXPECT_EQ(c->GetConfigDirPath(0), "");
  for (const char* d : {"OPT", "ABS", "OBJ", "LST"}) EXPECT_TRUE(is_dir(dir.file(d))) << d;
  EXPECT_TRUE(is_file(dir.file("OPT/p.opc")));
  ASSERT_EQ(c->ShowConfigInProjectWindow(), 1);
  EXPECT_EQ(tree.at(project.project_node).text, "p.abs - \"p.prj\"");
  std::string title;
  c->FormatToolOptionTitle(title, 2);
  // Tool 2 is the linker. The title begins with a carriage return so that it can follow a message
  // text, and it lacks the [Debug] part although the configuration has that name.
  EXPECT_EQ(title, "\rLinker - \"p.prj\"");
}

}  // namespace
}  // namespace kzprj
