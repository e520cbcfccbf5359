// The tool option dialog's model on a real workspace made by the prjmodel
// aid: the merge of the targets into the records, the commits into the
// nodes, the write-back (with a recording wrapper around the project
// model calls that still does each call) and the work owed at close.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kzopt/lnk.h"
#include "kzopt/paths.h"
#include "kzprj/config.h"
#include "kzprj/project.h"
#include "kzprj/workspace.h"
#include "kzsys/drives.h"
#include "kztest/tool_run.h"
#include "kztolopt/settings.h"

namespace fs = std::filesystem;
using namespace kztolopt;

namespace {

// The user's answers and what was asked.
class FakeHost : public Host {
 public:
  // Each entry is the message number followed directly by the text that goes after it, for example
  // "8305<8659><8660><8661><8662>".
  std::vector<std::string> asked;
  std::vector<int> answers;  // popped from the front; OK (1) when empty
  std::string dll_type;
  bool keys = false;
  std::vector<std::string> reloads;
  int bus_mode_shown = 0;
  int Ask(uint32_t id, const std::string&, const std::string& after, int) override {
    // Recorded before the answer is chosen, so a question counts as asked whatever the reply.
    asked.push_back(std::to_string(id) + after);
    if (answers.empty()) return 1;
    const int a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
  // Returns the number in angle brackets in place of real wording, so that composed messages and
  // the combo's "<8609>" entry can be compared without any message texts.
  std::string Text(uint32_t id, const std::string&) override { return "<" + std::to_string(id) + ">"; }
  std::string DebuggerDllType() override { return dll_type; }
  bool CtrlAltShift() override { return keys; }
  // Kept as "page:mode", in the order of the calls.
  void ReloadPage(int page, int mode) override { reloads.push_back(std::to_string(page) + ":" + std::to_string(mode)); }
  void ShowBusModeControl() override { ++bus_mode_shown; }
};

// Every call named in order (configuration name, arguments), then done.
class RecordingCalls : public ProjectCalls {
 public:
  std::vector<std::string> log;
  // -100 means that the real call is made. Another value is returned in its place and the project
  // model is left untouched, which lets a test play a refusal (0) or an unchanged file (-1).
  int target_result = -100;  // else the answer of SetTargetFile
  // A null configuration is logged as "-".
  static std::string n(kzprj::CPrjConfig* c) { return c ? c->GetConfigName(0) : "-"; }
  int SetProjectType(kzprj::CPrjProject* p, int t) override {
    log.push_back("SetProjectType " + std::to_string(t));
    return ProjectCalls::SetProjectType(p, t);
  }
  int SetTargetFile(kzprj::CPrjConfig* c, const std::string& path) override {
    log.push_back("SetTargetFile " + n(c));
    return target_result != -100 ? target_result : ProjectCalls::SetTargetFile(c, path);
  }
  int SetConfigDirectory(kzprj::CPrjConfig* c, int code, const std::string& d) override {
    log.push_back("SetConfigDirectory " + n(c) + " " + std::to_string(code) + " " + d);
    return ProjectCalls::SetConfigDirectory(c, code, d);
  }
  void SetConfigNumber(kzprj::CPrjConfig* c, int v) override {
    log.push_back("SetConfigNumber " + n(c) + " " + std::to_string(v));
    ProjectCalls::SetConfigNumber(c, v);
  }
  void SetCallInterface(kzprj::CPrjConfig* c, int v) override {
    log.push_back("SetCallInterface " + n(c) + " " + std::to_string(v));
    ProjectCalls::SetCallInterface(c, v);
  }
  void SetCpuName(kzprj::CPrjConfig* c, const std::string& s) override {
    log.push_back("SetCpuName " + n(c) + " " + s);
    ProjectCalls::SetCpuName(c, s);
  }
  void ApplyToolOption(kzprj::CPrjConfig* c, kzopt::CTolOpt* o, kzprj::CPrjFileItem* m, int tool) override {
    // The file name is added only when the option belongs to a single source; a configuration's
    // own option ends with the tool number.
    log.push_back("ApplyToolOption " + n(c) + " " + std::to_string(tool) + (m ? " " + m->GetItemFileName() : ""));
    ProjectCalls::ApplyToolOption(c, o, m, tool);
  }
  int RemoveMemberOptions(kzprj::CPrjConfig* c, kzprj::CPrjFileItem* m) override {
    log.push_back("RemoveMemberOptions " + n(c) + " " + m->GetItemFileName());
    return ProjectCalls::RemoveMemberOptions(c, m);
  }
  void SetMemberBuild(kzprj::CPrjConfig* c, kzprj::CPrjFileItem* m, int b) override {
    log.push_back("SetMemberBuild " + n(c) + " " + m->GetItemFileName() + " " + std::to_string(b));
    ProjectCalls::SetMemberBuild(c, m, b);
  }
  void SetSetupFileList(kzprj::CPrjConfig* c, const std::vector<std::string>& l) override {
    // Logs the number of files, not their paths.
    log.push_back("SetSetupFileList " + n(c) + " " + std::to_string(l.size()));
    ProjectCalls::SetSetupFileList(c, l);
  }
  void SetCurrentSetupFile(kzprj::CPrjConfig* c, const std::string& p) override {
    // Cuts the path to name and extension, so the expected log does not depend on where the test
    // directory lies.
    log.push_back("SetCurrentSetupFile " + n(c) + " " + kzopt::SplitPathParts(p, kzopt::kPartName | kzopt::kPartExt));
    ProjectCalls::SetCurrentSetupFile(c, p);
  }
  void SetProjectModified(kzprj::CPrjProject* p) override {
    log.push_back("SetProjectModified " + p->GetProjectFileName());
    ProjectCalls::SetProjectModified(p);
  }
  // This call and the next four are only logged and not handed to the base class, so the tests see
  // that the work was requested but not its effect.
  void RefreshProjectWindowConfig(kzprj::CPrjConfig* c) override { log.push_back("RefreshProjectWindowConfig " + n(c)); }
  void NotifyManagerInfo(kzprj::CPrjConfig* c, int kind) override {
    log.push_back("NotifyManagerInfo " + n(c) + " " + std::to_string(kind));
  }
  void RefreshToolFileNames(kzprj::CPrjConfig* c, int s, int t) override {
    log.push_back("RefreshToolFileNames " + n(c) + " " + std::to_string(s) + " " + std::to_string(t));
  }
  void SetOptionUpdateTime(kzprj::CPrjConfig* c, int s, int t) override {
    log.push_back("SetOptionUpdateTime " + n(c) + " " + std::to_string(s) + " " + std::to_string(t));
  }
  void WriteToolOptionFiles(kzprj::CPrjConfig* c, int s, int t) override {
    log.push_back("WriteToolOptionFiles " + n(c) + " " + std::to_string(s) + " " + std::to_string(t));
  }
  // Passed on without a log entry, so the exact log comparisons do not show it.
  void RestoreWorkingChip(kzprj::CPrjConfig* c) override { ProjectCalls::RestoreWorkingChip(c); }
  // The calls of one kind.
  std::vector<std::string> only(const std::string& head) const {
    std::vector<std::string> out;
    // Compares the start of each entry, so the head should be a full call name: "SetProject" would
    // pick up both SetProjectType and SetProjectModified.
    for (const std::string& l : log)
      if (l.rfind(head, 0) == 0) out.push_back(l);
    return out;
  }
};

// Two projects, each with Debug and Release; sample has a.c, b.c and
// B.asm, other q.c; sample links other as its sub-project.
class Model : public testing::Test {
 protected:
  void SetUp() override {
    // One directory per test, emptied first so that files of an earlier run cannot change the
    // result. The path is absolute because the aid runs with this directory as its working
    // directory.
    dir = fs::absolute("tooloptions") / testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir / "p");
    fs::create_directories(dir / "q");
    // b.c and B.asm differ in extension but share a module name when case is ignored.
    for (const char* f : {"p/a.c", "p/b.c", "p/B.asm", "q/q.c"}) std::ofstream(dir / f) << "x\n";
    // The tool table is found through the KVTOOL environment variable, so the fixture depends on
    // it being set.
    const std::string csv = kztest::env_or_empty("KVTOOL") + "/lib/604/604.csv";
    // The script is a temporary stream that closes at the end of this statement, so the file is
    // complete before the aid reads it. The aid writes and closes the workspace in its own
    // process, and only then does the fixture open it.
    std::ofstream(dir / "model.scr") << "ws-create " << (dir / "p").string() << " sample\n"
                                     << "ws-new " << (dir / "p").string() << " sample QC44011 " << csv << "\n"
                                     << "add a.c\nadd b.c\nadd B.asm\nconfig Release Debug\nsave\n"
                                     << "ws-new " << (dir / "q").string() << " other QC44011 " << csv << "\n"
                                     << "add q.c\nconfig Release Debug\nsave\n"
                                     << "ws-activate sample.prj\nsub sample.prj other.prj\nws-write\nws-close\n";
    kztest::RunOptions o;
    o.cwd = dir;
    const kztest::RunResult r = kztest::run({kztest::aid_path("prjmodel"), "run", (dir / "model.scr").string()}, o);
    // A fatal failure here keeps the test body from running; TearDown still runs and copes with an
    // empty settings pointer.
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    ASSERT_TRUE(model.OpenWorkspace((dir / "p" / "sample.wsp").string()));
    ws = model.GetWorkspace();
    sample = ws->FindProject("sample.prj");
    other = ws->FindProject("other.prj");
    ASSERT_TRUE(sample && other);
  }
  void TearDown() override {
    // Destroying the settings model carries out the work owed at close, which still calls into the
    // projects. It therefore has to go before the workspace is closed.
    settings.reset();
    model.CloseWorkspace();
  }
  SettingsModel& Open() {
    // The new model is built before the assignment destroys an earlier one, whose close work would
    // then run late. A test that opens more than once resets settings itself first.
    settings = std::make_unique<SettingsModel>(ws, host, calls);
    EXPECT_TRUE(settings->Build());
    return *settings;
  }
  // The combo entry of a name shown, the targets given, the pages loaded.
  void Show(const std::string& entry, std::vector<Target> targets) {
    // Stays -1 when no entry has the text. The check below then leaves only Show, not the calling
    // test.
    int at = -1;
    for (size_t i = 0; i < settings->combo().size(); ++i)
      if (settings->combo()[i].text == entry) at = static_cast<int>(i);
    ASSERT_GE(at, 0) << entry;
    // The order matters: the entry gives the configurations and the targets give the projects or
    // members, the page mask follows from the targets, and loading uses all of these. Loading
    // refills the page records, so a test makes its edits after Show.
    settings->ChooseEntry(at, nullptr);
    settings->SetTargets(std::move(targets));
    settings->SetShownPageMask(settings->GetTargetKindMask(0x15));
    settings->LoadPageData(settings->shownPageMask());
  }
  Target P(kzprj::CPrjProject* p) { return {kKindProject, p, nullptr}; }
  static kzprj::CPrjFileItem* Member(kzprj::CPrjProject* p, const std::string& name) {
    // GetNext returns the current member and moves pos on, so the loop ends when pos becomes null.
    for (auto pos = p->GetMemberTable()->list().GetHeadPosition(); pos;)
      if (kzprj::CPrjFileItem* m = kzprj::CPrjMemberTable::List::GetNext(pos); m && m->GetItemFileName() == name)
        return m;
    return nullptr;
  }
  // A name the project does not have leaves a null member in the target.
  Target M(kzprj::CPrjProject* p, const std::string& name, uint32_t kind) { return {kind, p, Member(p, name)}; }
  kzprj::CPrjConfig* C(kzprj::CPrjProject* p, const std::string& name) { return p->FindConfigByName(name); }
  SettingConfig* Node(kzprj::CPrjProject* p, const std::string& name) {
    // The node belongs to the settings model, so a pointer taken here is invalid after
    // settings.reset().
    return SettingsModel::FindSettingConfig(settings->FindProject(p), name);
  }

  fs::path dir;
  kzprj::CPrjModel model;
  kzprj::CPrjWorkspace* ws = nullptr;
  kzprj::CPrjProject *sample = nullptr, *other = nullptr;
  FakeHost host;
  RecordingCalls calls;
  // Declared last so that it is destroyed first, while the host, the calls and the workspace it
  // was given still exist.
  std::unique_ptr<SettingsModel> settings;
};

TEST_F(Model, ComboEntriesAndPageSets) {
  SettingsModel& s = Open();
  // Configurations of the same name in both projects share one entry, so four configurations give
  // two entries, plus the one that stands for all.
  ASSERT_EQ(s.combo().size(), 3u);
  EXPECT_EQ(s.combo()[0].text, "Debug");
  EXPECT_EQ(s.combo()[1].text, "Release");
  EXPECT_EQ(s.combo()[2].text, "<8609>");
  EXPECT_EQ(s.AllIndex(), 2);
  // No entry for a multiple selection exists here, which is reported as -1.
  EXPECT_EQ(s.MultipleIndex(), -1);
  for (const ComboEntry& e : s.combo()) EXPECT_EQ(e.projects, (std::vector<kzprj::CPrjProject*>{sample, other}));
  // The page sets, by kind mask.
  const struct {
    uint32_t mask;
    std::vector<int> pages;
  } kSets[] = {{1, {0, 1, 2, 3, 4, 5, 6, 7}}, {4, {0, 2}}, {1 | 8, {0, 2}}, {16, {0, 3}}, {4 | 16, {0}},
               {32, {0}}, {0, {0, 2}}, {256, {0, 2}}, {16 | 256, {0, 3}}, {4 | 256, {0, 2}}, {32 | 256, {0}}};
  // Mixed kinds keep the pages they have in common: 4 gives {0, 2} and 16 gives {0, 3}, so 4 | 16
  // leaves only page 0. An empty mask gives {0, 2}, and adding 256 to 4, 16 or 32 changes nothing.
  for (const auto& k : kSets) EXPECT_EQ(PagesForMask(k.mask), k.pages) << k.mask;
}

TEST_F(Model, MergedTargetsShowEmptyOrCommonValues) {
  // Changed on the project before Open, so that Build takes the differing names into its nodes.
  C(sample, "Release")->SetTargetFileName("other.abs");
  C(sample, "Debug")->SetObjDirPath("");
  C(sample, "Release")->SetObjDirPath("");
  SettingsModel& s = Open();
  Show("<8609>", {P(sample)});
  // Debug has sample.abs and Release other.abs, so the merged field is empty.
  EXPECT_EQ(s.generalData.targetName, "");
  // Both object directories are empty and therefore agree. A common empty directory shows as ".\",
  // which keeps it apart from the empty text that stands for differing values.
  EXPECT_EQ(s.generalData.objectDir, ".\\");
  EXPECT_EQ(s.mode(), 1);
  EXPECT_EQ(s.currentProject(), sample);
  // With every configuration shown there is no single current one, although the project is still
  // unique.
  EXPECT_EQ(s.currentConfig(), nullptr);
  Show("Debug", {P(sample)});
  EXPECT_EQ(s.generalData.targetName, "sample.abs");
  EXPECT_EQ(s.currentConfig(), C(sample, "Debug"));
  // Projects reload General, assembler, compiler, then the others.
  EXPECT_EQ(std::vector<std::string>(host.reloads.end() - 8, host.reloads.end()),
            (std::vector<std::string>{"0:1", "3:1", "2:1", "4:0", "5:0", "6:0", "7:0", "1:0"}));
  // Two projects: no current project; two C sources of two projects likewise.
  Show("Debug", {P(sample), P(other)});
  // The mode is 1 for a single project and 2 for several.
  EXPECT_EQ(s.mode(), 2);
  EXPECT_EQ(s.currentProject(), nullptr);
  Show("Debug", {M(sample, "a.c", kKindC), M(other, "q.c", kKindC)});
  EXPECT_EQ(s.currentProject(), nullptr);
}

TEST_F(Model, ExcludedSourcesInTheLinkerObjectMap) {
  // Excludes a.c from Release alone; Debug goes on building it.
  Member(sample, "a.c")->SetLinkedIn(C(sample, "Release")->GetConfigIndex(), 0);
  SettingsModel& s = Open();
  Show("<8609>", {P(sample)});
  // Exclusion in one of the shown configurations is enough to mark the module, which is looked up
  // by its name without extension.
  EXPECT_EQ(s.lnkData.GetMemberFlags("a") & LnkData::kNoListFile, LnkData::kNoListFile);
  EXPECT_EQ(s.lnkData.GetMemberFlags("b") & LnkData::kNoListFile, 0);
  // The build byte of the source: mixed over both, 0 where excluded.
  Show("<8609>", {M(sample, "a.c", kKindC)});
  EXPECT_EQ(s.generalData.build, 2);
  EXPECT_EQ(s.generalData.excludeAvailable, 1);
  Show("Release", {M(sample, "a.c", kKindC)});
  EXPECT_EQ(s.generalData.build, 0);
}

TEST_F(Model, GeneralCommits) {
  SettingsModel& s = Open();
  // Type 2 renames the target of every configuration, shown or not.
  Show("Debug", {P(sample)});
  s.generalData.projectType = 2;
  // An edit is made of the new value and the change bits for its group and field. CommitPageData
  // carries only what is marked into the nodes, so both have to be set before each commit.
  s.generalData.changeMask = GeneralData::kGroup | GeneralData::kType;
  s.CommitPageData(kPageGeneral);
  EXPECT_EQ(Node(sample, "Debug")->general.targetName, "sample.rel");
  EXPECT_EQ(Node(sample, "Release")->general.targetName, "sample.rel");
  EXPECT_TRUE(s.modified());
  s.generalData.projectType = 4;
  s.generalData.changeMask = GeneralData::kGroup | GeneralData::kType;
  s.CommitPageData(kPageGeneral);
  // Only the step to type 2 changes the extension; going on to type 4 leaves the .rel name alone.
  EXPECT_EQ(Node(sample, "Release")->general.targetName, "sample.rel");
  // Directories: a leading ".\" goes, other forms stay.
  const struct {
    std::string typed, stored;
  } kDirs[] = {{".\\out\\", "out\\"}, {"..\\out\\", "..\\out\\"}, {"out\\", "out\\"}, {".\\", ""}};
  for (const auto& d : kDirs) {
    s.generalData.objectDir = d.typed;
    s.generalData.changeMask = GeneralData::kGroup | GeneralData::kObjectDir;
    s.CommitPageData(kPageGeneral);
    // The stored form of ".\" is the empty text, the reverse of what the merged display does with
    // an empty directory.
    EXPECT_EQ(Node(sample, "Debug")->general.objectDir, d.stored) << d.typed;
  }
  // The call interface: a type 4 project stores nothing.
  s.generalData.callInterface = 1;
  s.generalData.changeMask = GeneralData::kGroup | GeneralData::kCallInterface;
  s.CommitPageData(kPageGeneral);
  // Relies on the type 4 committed to sample earlier in this test. The value stays 0 although the
  // change was marked.
  EXPECT_EQ(Node(sample, "Release")->general.callInterface, 0);
  // Type 1: every configuration, or with Ctrl+Alt+Shift only the shown.
  Show("Debug", {P(other)});
  s.generalData.callInterface = 1;
  s.generalData.changeMask = GeneralData::kGroup | GeneralData::kCallInterface;
  // Stands for the held keys: the commit then reaches Debug, the shown configuration, and leaves
  // Release at 0.
  host.keys = true;
  s.CommitPageData(kPageGeneral);
  EXPECT_EQ(Node(other, "Debug")->general.callInterface, 1);
  EXPECT_EQ(Node(other, "Release")->general.callInterface, 0);
  host.keys = false;
  // Value and mask are set again for the second commit, which without the keys reaches Release as
  // well.
  s.generalData.callInterface = 1;
  s.generalData.changeMask = GeneralData::kGroup | GeneralData::kCallInterface;
  s.CommitPageData(kPageGeneral);
  EXPECT_EQ(Node(other, "Release")->general.callInterface, 1);
}

TEST_F(Model, MemberOptionsAndExclusion) {
  SettingsModel& s = Open();
  Show("Debug", {M(sample, "a.c", kKindC)});
  SettingMember* a = s.FindMember(Member(sample, "a.c"));
  ASSERT_TRUE(a);
  SettingMemberConfig* e = a->Find("Debug");
  // Object(0) is the configuration's compiler option object; the linker's is Object(2).
  kzopt::CTolOpt* common = Node(sample, "Debug")->Object(0);
  // Compares pointers, not contents: a source without options of its own shares the
  // configuration's object, so a change to that object applies to the source too.
  EXPECT_EQ(e->option, common);
  // A first compiler change gives the source its own copy.
  s.cplData.MarkChange(kzopt::CTolOptCplPageData::kGroupBasic, 0x1);
  s.CommitPageData(kPageCompiler);
  EXPECT_EQ(e->ownOptions, 1);
  EXPECT_NE(e->option, common);
  // Back to common shares the configuration's object again and reloads.
  host.reloads.clear();
  // Replaces the whole mask, so this commit carries only the return to the common options.
  s.cplData.mask = CplData::kBackToCommon;
  s.CommitPageData(kPageCompiler);
  EXPECT_EQ(e->ownOptions, 0);
  EXPECT_EQ(e->option, common);
  EXPECT_FALSE(host.reloads.empty());
  // Excluding the source removes every list-file entry of its module.
  auto* lnk = dynamic_cast<kzopt::CTolOptLnk*>(Node(sample, "Debug")->Object(2));
  // The cast gives null if the object is not the linker's, and the lines below use it directly.
  ASSERT_TRUE(lnk);
  // "a.lst" and "sub\A.lst" both belong to module a, as directory and case are ignored in the
  // match. Only b.lst is left, hence the count of 1 below.
  lnk->SetAlsfList({"a.lst", "sub\\A.lst", "b.lst"});
  lnk->SetAlrfList({"a.lst"});
  s.generalData.build = 0;
  s.generalData.changeMask = GeneralData::kGroupBuild | GeneralData::kBuild;
  s.CommitPageData(kPageGeneral);
  EXPECT_EQ(lnk->GetAlsfCount(), 1);
  EXPECT_EQ(lnk->GetAlrfCount(), 0);
  // Removing the entries also has to mark both lists as changed in the linker options; otherwise
  // the write-back would have no sign of the edit.
  EXPECT_EQ(Node(sample, "Debug")->options.changed & (4 | 8), 4u | 8u);
  // Written: the build state and the removal of the own options.
  EXPECT_EQ(s.ApplySettings(), 1);
  EXPECT_EQ(calls.only("SetMemberBuild"), (std::vector<std::string>{"SetMemberBuild Debug a.c 0"}));
  // The source's own options were made and dropped again before anything was written, and the
  // removal is still passed on, once.
  EXPECT_EQ(calls.only("RemoveMemberOptions"), (std::vector<std::string>{"RemoveMemberOptions Debug a.c"}));
}

TEST_F(Model, McuQuestion) {
  const struct {
    const char* name;
    int locate, rora;
    std::string dll;
    // 6 is Yes and 7 is No.
    int answer;
    // The second and the fourth number after 8305 depend on the row. <8663> stands in for <8660>
    // when the placement flag is 0, and for <8662> when a debugger library is named.
    std::string asked;  // empty: none
    int marked;
  } kCases[] = {
      {"both parts", 1, 1, "", 6, "8305<8659><8660><8661><8662>", 1},
      {"no placement warnings", 0, 1, "", 6, "8305<8659><8663><8661><8662>", 1},
      {"debugger library named", 1, 1, "sim", 6, "8305<8659><8660><8661><8663>", 0},
      {"nothing to reset", 0, 0, "sim", 6, "", 0},
      {"answered No", 1, 1, "", 7, "8305<8659><8660><8661><8662>", 0},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.name);
    // A fresh host for each row, so questions and answers of the row before cannot leak in.
    host = FakeHost();
    host.dll_type = k.dll;
    host.answers = {k.answer};
    SettingsModel& s = Open();
    Show("Debug", {P(sample), P(other)});
    // Set after Show, because loading the pages fills lnkData from the nodes.
    s.lnkData.flag[27] = k.locate;
    s.lnkData.flag[28] = k.rora;
    s.mcuData.targetMcu = "QC44012";
    s.mcuData.changeMask = McuData::kGroup | McuData::kCpu;
    s.CommitPageData(kPageMcu);
    // Asked once for both projects; the new MCU stays in both either way.
    EXPECT_EQ(host.asked, k.asked.empty() ? std::vector<std::string>{} : std::vector<std::string>{k.asked});
    EXPECT_EQ(Node(sample, "Debug")->mcu.cpuName, "QC44012");
    EXPECT_EQ(Node(other, "Debug")->mcu.cpuName, "QC44012");
    // Setup files are marked only when the answer is Yes and no debugger library is named.
    // Checking the second project shows that the single answer counts for both.
    EXPECT_EQ(Node(other, "Debug")->mcu.markSetupFiles, k.marked);
    // Nothing was applied, so the next row starts with a new model built from the same projects.
    settings.reset();
  }
}

TEST_F(Model, WriteBackOrderAndCloseWork) {
  fs::create_directories(dir / "p" / "LST2");
  SettingsModel& s = Open();
  Show("Debug", {P(sample)});
  // The directory edit is meant for Debug alone, while the call interface spreads to all
  // configurations of the project; the write-back below shows both reaches.
  s.generalData.listDir = "LST2\\";
  s.generalData.callInterface = 1;
  s.generalData.changeMask = GeneralData::kGroup | GeneralData::kListDir | GeneralData::kCallInterface;
  s.CommitPageData(kPageGeneral);
  s.asmData.MarkChange(kzopt::CTolOptAsmPageData::kGroupBasic, 0x1);
  s.CommitPageData(kPageAssembler);
  EXPECT_EQ(s.ApplySettings(), 1);
  // The nodes are written one configuration after the other, and within Debug the general settings
  // come before the tool options. Release gets only the call interface, as neither the list
  // directory nor the assembler edit concerns it.
  EXPECT_EQ(calls.log, (std::vector<std::string>{
                           "SetConfigDirectory Debug 3 LST2\\",
                           "SetCallInterface Debug 1",
                           "ApplyToolOption Debug 1",
                           "SetCallInterface Release 1",
                       }));
  // List directory 0x4040, call interface 0x2f in each byte, the
  // assembler's own bits cleared by its apply.
  EXPECT_EQ(Node(sample, "Debug")->deferred, (0x2f2f2fu & ~0x010101u) | 0x4040u);
  // Debug above comes to 0x2e6e6e: clearing 0x010101 turns each 2f into 2e, and 0x4040 is then
  // added to the two low bytes. Release had no assembler apply and keeps its full value.
  EXPECT_EQ(Node(sample, "Release")->deferred, 0x2f2f2fu);
  // Apply then Cancel: the close-time work still runs.
  calls.log.clear();
  // The destructor works through the deferred bits, so closing without a second ApplySettings does
  // not lose them.
  settings.reset();
  // The project is marked as modified once, then each configuration is handled in turn. Debug has
  // no "1 1" entry because its assembler bits were cleared by the apply, while Release still has
  // one. Debug's times and files go as a single "0 6" call each, Release's as five calls of each
  // kind.
  EXPECT_EQ(calls.log, (std::vector<std::string>{
                           "SetProjectModified sample.prj",
                           "RefreshProjectWindowConfig Debug",
                           "NotifyManagerInfo Debug 3",
                           "NotifyManagerInfo Debug 2",
                           "RefreshToolFileNames Debug 1 0",
                           "RefreshToolFileNames Debug 1 2",
                           "RefreshToolFileNames Debug 1 3",
                           "RefreshToolFileNames Debug 3 6",
                           "SetOptionUpdateTime Debug 0 6",
                           "WriteToolOptionFiles Debug 0 6",
                           "RefreshToolFileNames Release 1 1",
                           "RefreshToolFileNames Release 1 0",
                           "RefreshToolFileNames Release 1 2",
                           "RefreshToolFileNames Release 1 3",
                           "RefreshToolFileNames Release 3 6",
                           "SetOptionUpdateTime Release 1 1",
                           "SetOptionUpdateTime Release 1 0",
                           "SetOptionUpdateTime Release 1 2",
                           "SetOptionUpdateTime Release 1 3",
                           "SetOptionUpdateTime Release 3 6",
                           "WriteToolOptionFiles Release 1 1",
                           "WriteToolOptionFiles Release 1 0",
                           "WriteToolOptionFiles Release 1 2",
                           "WriteToolOptionFiles Release 1 3",
                           "WriteToolOptionFiles Release 3 6",
                       }));
}

TEST_F(Model, NothingEditedWritesNothing) {
  SettingsModel& s = Open();
  // The widest selection, every configuration of both projects, so that merging and loading are
  // shown not to count as edits.
  Show("<8609>", {P(sample), P(other)});
  EXPECT_EQ(s.ApplySettings(), 1);
  settings.reset();
  // Compared after the reset, so the work at close has to stay silent as well.
  EXPECT_EQ(calls.log, std::vector<std::string>{});
}

TEST_F(Model, ProjectTypeBetweenOneAndTwo) {
  SettingsModel& s = Open();
  Show("Debug", {P(other)});
  s.generalData.projectType = 2;
  s.generalData.changeMask = GeneralData::kGroup | GeneralData::kType;
  s.CommitPageData(kPageGeneral);
  EXPECT_EQ(s.ApplySettings(), 1);
  // The type belongs to the project, so it is written once and not once for each configuration.
  EXPECT_EQ(calls.only("SetProjectType"), (std::vector<std::string>{"SetProjectType 2"}));
  // The target renamed in both (0x4040), the linker and converter work of
  // the type change (0x1414) in both.
  EXPECT_EQ(Node(other, "Debug")->deferred, 0x1414u | 0x4040u);
  // The two parts combine to 0x5454, and the comparison is exact. The linking project's nodes
  // below are masked with 0x404, so other bits there would not matter.
  EXPECT_EQ(Node(other, "Release")->deferred, 0x1414u | 0x4040u);
  // The project that links it links its configurations anew.
  EXPECT_EQ(Node(sample, "Debug")->deferred & 0x404u, 0x404u);
  EXPECT_EQ(Node(sample, "Release")->deferred & 0x404u, 0x404u);
}

TEST_F(Model, TemporaryFileNames) {
  SettingsModel& s = Open();
  Show("Debug", {P(sample)});
  const std::string a = s.ExpandOptionTextMacros("%(TEMPFILE)");
  const std::string b = s.ExpandOptionTextMacros("%(TEMPFILE)");
  // Guards the substr calls below, which drop the first and the last character of the expansion:
  // with fewer than two characters size() - 2 would wrap around.
  ASSERT_GT(a.size(), 2u);
  // Two expansions have to differ even though the file reserved for the first is no longer there
  // to block its name.
  EXPECT_NE(a, b);
  // Only the name: the files the reservations made are gone again.
  EXPECT_FALSE(fs::exists(kzsys::to_native(a.substr(1, a.size() - 2))));
  EXPECT_FALSE(fs::exists(kzsys::to_native(b.substr(1, b.size() - 2))));
  EXPECT_EQ(host.asked, std::vector<std::string>{});
}

TEST_F(Model, RefusedTargetFileStopsTheWriteBack) {
  SettingsModel& s = Open();
  Show("Debug", {P(sample)});
  s.generalData.targetName = "new.abs";
  s.generalData.changeMask = GeneralData::kGroup | GeneralData::kTargetName;
  s.CommitPageData(kPageGeneral);
  // Makes the recording wrapper answer 0 without calling the project model, which stands for a
  // refused target file.
  calls.target_result = 0;
  EXPECT_EQ(s.ApplySettings(), 0);
  // The change bit survives the failed write, so the next ApplySettings tries the same name again.
  EXPECT_EQ(Node(sample, "Debug")->general.changed, GeneralSettings::kTargetName);
  // Unchanged counts as written: OK closes.
  calls.target_result = -1;
  EXPECT_EQ(s.ApplySettings(), 1);
  EXPECT_EQ(Node(sample, "Debug")->general.changed, 0u);
  // An unchanged target file clears the pending edit and owes no work at close.
  EXPECT_EQ(Node(sample, "Debug")->deferred, 0u);
}

TEST_F(Model, AutomaticSetupFile) {
  SettingsModel& s = Open();
  Show("Debug", {P(sample)});
  // Registered list emptied: E4232W, then OK makes <configdir>/sample.sup
  // (an existing file keeps its contents).
  const fs::path sup = dir / "p" / "Debug" / "sample.sup";
  fs::create_directories(sup.parent_path());
  // The file exists beforehand with recognisable contents, so that overwriting it would be
  // noticed.
  std::ofstream(sup) << "[Kept]\n";
  s.dbgData.setups.clear();
  s.dbgData.second_setup.clear();
  // Both the registered list and the current file are marked; the emptied fields alone would not
  // be committed.
  s.dbgData.mask = DbgData::kGroupSetup | DbgData::kRegistered | DbgData::kCurrent;
  s.CommitPageData(kPageDebug);
  // Forgets what the commit may have asked, leaving only the questions of the write-back.
  host.asked.clear();
  // 2 is Cancel: the write-back stops with 0 and the dialog would stay open.
  host.answers = {2};
  EXPECT_EQ(s.ApplySettings(), 0);
  EXPECT_EQ(host.asked, (std::vector<std::string>{"8096"}));
  host.answers = {1};
  host.reloads.clear();
  EXPECT_EQ(s.ApplySettings(), 1);
  EXPECT_EQ(calls.only("SetSetupFileList"), (std::vector<std::string>{"SetSetupFileList Debug 1"}));
  EXPECT_EQ(calls.only("SetCurrentSetupFile"), (std::vector<std::string>{"SetCurrentSetupFile Debug sample.sup"}));
  // The file was added during the write-back, so the shown page has to be loaded again to list it.
  EXPECT_FALSE(host.reloads.empty());
  EXPECT_EQ(kztest::read_file(sup), "[Kept]\n");
  ASSERT_TRUE(C(sample, "Debug")->GetCurrentSupfile());
  // Registered but none current: E4233W.
  Node(sample, "Debug")->debug.current.clear();
  s.dbgData.mask = DbgData::kGroupSetup | DbgData::kRegistered;
  // Starts from the list that the automatic file has just been entered in, so something is
  // registered this time.
  s.dbgData.setups = Node(sample, "Debug")->debug.registered;
  s.CommitPageData(kPageDebug);
  // Cleared a second time after the commit, so that the write-back is sure to meet a registered
  // list without a current file.
  Node(sample, "Debug")->debug.current.clear();
  host.asked.clear();
  // An OK lets the write-back finish, so this is a question and not a refusal.
  EXPECT_EQ(s.ApplySettings(), 1);
  EXPECT_EQ(host.asked, (std::vector<std::string>{"8097"}));
}

TEST_F(Model, MissingBusModeKeepsTheDialogOpen) {
  SettingsModel& s = Open();
  Show("Debug", {P(sample)});
  kzprj::CPrjConfig* c = C(sample, "Debug");
  auto& chip = c->GetWorkChipInfoList();
  // Entry 37 exists only when the list has at least 38 entries.
  if (chip.size() <= 37) chip.resize(38);
  chip[37].text = "1";
  // The list is edited through a reference; this call then commits the changed entry to the
  // configuration.
  c->CommitWorkChipInfo();
  s.mcuData.modePin = 1;
  // A mode pin together with bus mode 0 is the combination that the write-back refuses.
  s.mcuData.busMode = 0;
  s.mcuData.changeMask = McuData::kGroup | McuData::kModePin;
  s.CommitPageData(kPageMcu);
  EXPECT_EQ(s.ApplySettings(), 0);
  EXPECT_EQ(host.asked, (std::vector<std::string>{"8109"}));
  // The refusal also has the host bring up the control in question, once.
  EXPECT_EQ(host.bus_mode_shown, 1);
}

TEST_F(Model, ExpansionShowsUnappliedEdits) {
  SettingsModel& s = Open();
  Show("Debug", {P(sample)});
  s.generalData.targetDir = "NEWABS\\";
  s.generalData.changeMask = GeneralData::kGroup | GeneralData::kTargetDir;
  // Commits to the node without calling ApplySettings, so the expansion can find the new directory
  // only in the model and not in the project.
  s.CommitPageData(kPageGeneral);
  const std::string base = sample->GetProjectDirText();
  // The directory loses its trailing backslash and the load module gives "sample". FILE is empty
  // because a project and not a source is shown. The ENV macro without a name and the unclosed
  // "%(X" are left as they stand.
  EXPECT_EQ(s.ExpandOptionTextMacros("%(ABSPATH)|%(LOADMODULEFILE[NAME])|%(FILE[NAME])|%(ENV[])|%(X"),
            base + "NEWABS|sample||%(ENV[])|%(X");
}

TEST_F(Model, CopyKeys) {
  SettingsModel& s = Open();
  auto* src = dynamic_cast<kzopt::CTolOptLnk*>(Node(sample, "Debug")->Object(2));
  ASSERT_TRUE(src);
  // Both linker checks are switched off, which makes the question after V carry the "none" text
  // under the linker heading.
  src->SetCheckLocate(0);
  src->SetCheckRora(0);
  src->SetAlsfList({"copied.lst"});
  // Written straight into the node and not through a commit, so modified() is still false when it
  // is tested below.
  Node(sample, "Debug")->mcu.cpuName = "QC44012";
  // C with several configurations shown remembers nothing.
  Show("<8609>", {P(sample)});
  s.CopyKey('C', 1);
  Show("Release", {P(sample)});
  // Nothing has been remembered, so L has nothing to put in and the model stays unmodified.
  s.CopyKey('L', 1);
  EXPECT_FALSE(s.modified());
  // C on Debug, then L into Release.
  Show("Debug", {P(sample)});
  s.CopyKey('C', 1);
  Show("Release", {P(sample)});
  s.CopyKey('L', 1);
  EXPECT_TRUE(s.modified());
  auto* dst = dynamic_cast<kzopt::CTolOptLnk*>(Node(sample, "Release")->Object(2));
  // Debug's single list entry has arrived in Release, which shows that the linker options
  // themselves were copied.
  EXPECT_EQ(dst->GetAlsfCount(), 1);
  // V into another CPU name asks with "none" under the linker heading and
  // copies no debug settings, target or directories.
  Node(sample, "Release")->general.targetName = "keep.abs";
  host.asked.clear();
  // The answer list is empty, so the host replies with OK. The CPU name is taken over along with
  // the options.
  s.CopyKey('V', 1);
  EXPECT_EQ(host.asked, (std::vector<std::string>{"8305<8659><8663><8661><8662>"}));
  EXPECT_EQ(Node(sample, "Release")->mcu.cpuName, "QC44012");
  EXPECT_EQ(Node(sample, "Release")->general.targetName, "keep.abs");
  EXPECT_EQ(Node(sample, "Release")->changedGroups & SettingConfig::kDebug, 0u);
  // Two projects or a member: nothing.
  const uint32_t before = Node(other, "Release")->changedGroups;
  // Debug's options are still remembered from the last C, so the lack of any effect comes from the
  // selection: first two projects, then a single source.
  Show("Release", {P(sample), P(other)});
  s.CopyKey('L', 2);
  Show("Release", {M(other, "q.c", kKindC)});
  s.CopyKey('L', 1);
  EXPECT_EQ(Node(other, "Release")->changedGroups, before);
}

}  // namespace
