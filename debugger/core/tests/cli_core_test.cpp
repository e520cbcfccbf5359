// The command files of dbgcli's golden transcripts run in process through
// the core's command implementation with a recording command window: the
// same transcript, line for line, as dbgcli gives on standard output. The
// IDE's command window is such another line sink.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kzdbg/core_cmd.h"
#include "kzdbg/core_strings.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/host_tables.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/deb_setting.h"
#include "debug_session.h"
#include "kzdbg/session_project.h"
#include "kztest/tool_run.h"
#include "base/pqdi_table.h"
#include "run/line_assembler.h"
#include "sim_program.h"

namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

class CoreTranscript : public ::testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() {
    // The golden transcripts are dbgcli's in English; an earlier test may
    // have left the core's strings in Japanese.
    SetCoreLanguage(0x0409);
    data_ = new fs::path(fs::path(KZ_CMDLANG_DATA));
    dir_ = new fs::path(fs::current_path() / "cli_core");
    fs::remove_all(*dir_);
    fs::create_directories(*dir_);
    for (const char* f : {"hex/image.mhx", "hex/image.ihx"}) fs::copy_file(*data_ / f, *dir_ / fs::path(f).filename());
    for (const char* program : {"prog", "frames", "irq", "ram"})
      ASSERT_EQ(BuildSimProgram(*dir_, {{program, readText(*data_ / "dbgcli" / (std::string(program) + ".asm"))}},
                                program, "P=0x1000,D=0x200000"),
                "");
  }
  static void TearDownTestSuite() {
    delete data_;
    delete dir_;
  }
  static fs::path* data_;
  static fs::path* dir_;
};
fs::path* CoreTranscript::data_ = nullptr;
fs::path* CoreTranscript::dir_ = nullptr;

TEST_P(CoreTranscript, MatchesDbgcliGolden) {
  const std::string name = GetParam();
  fs::copy_file(*data_ / "dbgcli" / (name + ".prc"), *dir_ / (name + ".prc"), fs::copy_options::overwrite_existing);
  const fs::path before = fs::current_path();
  fs::current_path(*dir_);
  DebugSession session;
  DebugSessionOptions o;
  o.projectExports = DebugSessionProjectExport;
  o.cpu.clear();
  o.out = nullptr;
  ASSERT_EQ(session.Start(o), 0) << session.StartError();
  RecordingCoreUi window;
  SetCoreUi(&window);
  TheCoreCmdCore().ResetRunState();
  TheCoreCmdCore().RunCommandFile((name + ".prc").c_str());
  EXPECT_EQ(session.End(), 0);
  fs::current_path(before);
  // The window's lines and texts as dbgcli writes them.
  std::string transcript;
  for (const std::string& entry : window.log) {
    if (entry.rfind("line: ", 0) == 0) transcript += entry.substr(6) + "\n";
    else if (entry.rfind("text: ", 0) == 0) transcript += entry.substr(6);
  }
  EXPECT_EQ(transcript, readText(*data_ / "dbgcli" / (name + ".expected")));
}

INSTANTIATE_TEST_SUITE_P(CommandFiles, CoreTranscript,
                         ::testing::Values("session", "assemble", "memory", "environment", "hexload", "list", "calls",
                                           "breaks", "forms", "interrupt", "load"));

}  // namespace

namespace {

// The back-end's symbol entries answer once the engine is installed: the
// scope text of an address and the code range of a source line.
TEST_F(CoreTranscript, TheBackEndsSymbolEntriesAnswer) {
  const fs::path before = fs::current_path();
  fs::current_path(*dir_);
  DebugSession session;
  DebugSessionOptions o;
  o.projectExports = DebugSessionProjectExport;
  o.out = nullptr;
  ASSERT_EQ(session.Start(o), 0) << session.StartError();
  RecordingCoreUi window;
  SetCoreUi(&window);
  std::ofstream("symbols.prc") << "LOAD frames\n";
  EXPECT_EQ(TheCoreCmdCore().RunCommandFile("symbols.prc"), 0);
  const HostHooks& h = CoreHostHooks();
  ASSERT_TRUE(h.scopeText && h.addressRangeOfLine && h.executionMode);
  char text[2049] = "";
  const TargetAddress inner{0x1022, 0, 0};
  EXPECT_EQ(h.scopeText(&inner, text), 1);
  EXPECT_STREQ(text, "\\inner");
  // Line 11 of frames.asm is "outer: ST RP,@-R15", one 2-byte instruction.
  const PqdiSourceLine line{"frames.asm", 11};
  PqdiRange range{};
  uint32_t extra = 0;
  ASSERT_EQ(h.addressRangeOfLine(&line, &range, &extra), 1);
  EXPECT_EQ(range.start.offset, 0x1010u);
  EXPECT_EQ(range.end, 0x1011u);
  // What the simulator makes of them: a branch's disassembly (so also a
  // trace line's) names its target by the scope text.
  const uint8_t toInner[2] = {0xE0, 0x09};  // BRA at 0x100E, 9 units on
  const TargetAddress at{0x100E, 0, 0};
  uint32_t length = 0;
  ASSERT_EQ(uaDisassemble(&at, 2, toInner, text, sizeof text, &length), 0);
  EXPECT_STREQ(text, "BRA      \\inner");
  // The group search: the debug information holds no instruction groups,
  // so the line's count of units before it is 0 and a line start is its
  // group's start.
  extra = 7;
  ASSERT_EQ(h.addressRangeOfLine(&line, &range, &extra), 1);
  EXPECT_EQ(extra, 0u);
  TargetAddress top{0x1010, 0, 0};
  EXPECT_EQ(PQ(PqdiEnvGetVLIWTop)(&top, nullptr, 0, 0), 0);
  EXPECT_EQ(top.offset, 0x1010u);
  EXPECT_EQ(session.End(), 0);
  fs::current_path(before);
}

}  // namespace

namespace {

// A port data file outside the project folder is allowed only for a
// project the user trusts.
TEST(CorePortFiles, OutsideTheProjectFolderFollowsTheTrustAnswer) {
  for (const bool trust : {false, true}) {
    SCOPED_TRACE(trust);
    DebugSession session;
    DebugSessionOptions o;
    o.projectExports = DebugSessionProjectExport;
    o.out = nullptr;
    o.trust = trust;
    ASSERT_EQ(session.Start(o), 0) << session.StartError();
    ASSERT_TRUE(DebSettingHooksOf().allowOutsidePortFile);
    EXPECT_EQ(DebSettingHooksOf().allowOutsidePortFile("/elsewhere/in.dat"), trust ? 1 : 0);
    EXPECT_EQ(session.End(), 0);
  }
  EXPECT_FALSE(DebSettingHooksOf().allowOutsidePortFile);
}

}  // namespace

namespace {

// The start-up tokens and files act on the main object: @OM sets the
// monitor option, a procedure file runs, a load module is loaded.
TEST_F(CoreTranscript, StartUpFilesAndTokensAct) {
  const fs::path before = fs::current_path();
  fs::current_path(*dir_);
  DebugSession session;
  DebugSessionOptions o;
  o.projectExports = DebugSessionProjectExport;
  o.out = nullptr;
  o.trust = true;
  ASSERT_EQ(session.Start(o), 0) << session.StartError();
  RecordingCoreUi window;
  SetCoreUi(&window);
  std::ofstream("started.prc") << "PRINTF \"started\\n\"\n";
  CStartOption& start = session.Core().startOption;
  EXPECT_EQ(start.LoadText("-@OM"), 0);
  EXPECT_EQ(session.Core().monitorOption, 1);
  ASSERT_EQ(start.AddStartFile((*dir_ / "started.prc").string()), 0);
  ASSERT_EQ(start.AddStartFile((*dir_ / "frames.abs").string()), 0);
  int any = 0;
  EXPECT_EQ(start.ProcessStartFiles(&any, 1), 0);
  EXPECT_EQ(any, 1);
  EXPECT_NE(std::find(window.lines.begin(), window.lines.end(), "started"), window.lines.end());
  // The load module is the loaded program: its symbols answer.
  std::ofstream("where.prc") << "PRINTF \"%x\\n\", inner\n";
  EXPECT_EQ(TheCoreCmdCore().RunCommandFile("where.prc"), 0);
  std::string all;
  for (const std::string& l : window.log) all += l + "\n";
  EXPECT_NE(std::find(window.lines.begin(), window.lines.end(), "1022"), window.lines.end()) << all;
  EXPECT_EQ(session.End(), 0);
  fs::current_path(before);
}

}  // namespace

namespace {

// SET and CANCEL WATCH keep the four watch lists of the core.
TEST_F(CoreTranscript, WatchCommandsKeepTheCoresLists) {
  const fs::path before = fs::current_path();
  fs::current_path(*dir_);
  DebugSession session;
  DebugSessionOptions o;
  o.projectExports = DebugSessionProjectExport;
  o.out = nullptr;
  ASSERT_EQ(session.Start(o), 0) << session.StartError();
  RecordingCoreUi window;
  SetCoreUi(&window);
  SvcCancelWatch(nullptr, 1);
  SvcCancelWatch(nullptr, 2);
  std::ofstream("watch.prc") << "LOAD frames\nSET WATCH /DECIMAL stack\nSET WATCH stktop, 2\nSET WATCH R4, 2\n"
                                "SET WATCH stack, 5\nCANCEL WATCH R4, 2\n";
  TheCoreCmdCore().ResetRunState();
  TheCoreCmdCore().RunCommandFile("watch.prc");
  EXPECT_EQ(TheCoreCmdCore().FailedCommands(), 1);  // window 5
  ASSERT_EQ(SvcWatchList(1).size(), 1u);
  EXPECT_EQ(SvcWatchList(1)[0].expression, "stack");
  EXPECT_EQ(SvcWatchList(1)[0].radix, 10);
  ASSERT_EQ(SvcWatchList(2).size(), 1u);
  EXPECT_EQ(SvcWatchList(2)[0].expression, "stktop");
  std::ofstream("unwatch.prc") << "CANCEL WATCH /ALL 2\n";
  TheCoreCmdCore().RunCommandFile("unwatch.prc");
  EXPECT_TRUE(SvcWatchList(2).empty());
  EXPECT_EQ(session.End(), 0);
  fs::current_path(before);
}

}  // namespace

namespace {

// The menus' logging and capture services: results only, and a capture of
// the output lines.
TEST_F(CoreTranscript, LoggingAndCaptureServicesOfTheMenus) {
  const fs::path before = fs::current_path();
  fs::current_path(*dir_);
  DebugSession session;
  DebugSessionOptions o;
  o.projectExports = DebugSessionProjectExport;
  o.out = nullptr;
  ASSERT_EQ(session.Start(o), 0) << session.StartError();
  RecordingCoreUi window;
  SetCoreUi(&window);
  ASSERT_EQ(SvcLogOpen("results.log", 0, 2), 0);
  ASSERT_EQ(SvcCaptureOpen("capture.log", 0), 0);
  std::ofstream("menus.prc") << "SHOW RADIX\nNO SUCH\n";
  TheCoreCmdCore().RunCommandFile("menus.prc");
  int state = 0, kind = 0, results = 0;
  EXPECT_EQ(SvcLogQuery(0, &state, &kind, &results), 0);
  EXPECT_EQ(state, 2);
  EXPECT_EQ(results, 1);
  EXPECT_EQ(SvcLogEnd(), 0);
  EXPECT_EQ(SvcCaptureClose(), 0);
  const std::string lines = "default radix : hexadecimal\n*** E4001S: The command name is wrong. \n";
  EXPECT_EQ(readText("results.log"), lines);
  EXPECT_EQ(readText("capture.log"), lines);
  EXPECT_EQ(SvcLogOpen("", 0, 3), -1);
  EXPECT_EQ(session.End(), 0);
  fs::current_path(before);
}

// The coverage file dialogs start in the coverage folder, else the current
// folder, and keep the folder the dialog was left in.
TEST_F(CoreTranscript, CoverageFileSelection) {
  DebugSession session;
  DebugSessionOptions o;
  o.projectExports = DebugSessionProjectExport;
  o.out = nullptr;
  ASSERT_EQ(session.Start(o), 0) << session.StartError();
  RecordingCoreUi window;
  SetCoreUi(&window);
  CDebCore* core = GetDebCore();
  ASSERT_NE(core, nullptr);
  core->debSetting.currentDir = dir_->string();
  core->envSetting.SetCoverageDir((*dir_ / "gone").string());
  char name[260] = "x";
  window.fileAnswers.push_back({kAnswerCancel, (*dir_ / "cov").string(), ""});
  EXPECT_EQ(SvcSelectCoverageFileSave(name, sizeof name), kAnswerCancel);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(core->envSetting.GetCoverageDir(), (*dir_ / "gone").string());  // no name: kept
  window.fileAnswers.push_back({kAnswerOk, (*dir_ / "cov").string(), "run.cov"});
  EXPECT_EQ(SvcSelectCoverageFileOpen(name, sizeof name), kAnswerOk);
  EXPECT_STREQ(name, "run.cov");
  EXPECT_EQ(core->envSetting.GetCoverageDir(), (*dir_ / "cov").string());
  ASSERT_EQ(window.log.size(), 2u);
  EXPECT_EQ(window.log[0], "file dialog save 9 " + dir_->string());
  EXPECT_EQ(window.log[1], "file dialog open 9 " + dir_->string());
  SetCoreUi(nullptr);
  EXPECT_EQ(session.End(), 0);
}

}  // namespace
