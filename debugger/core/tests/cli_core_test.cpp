// The command files of dbgcli's golden transcripts run in process through
// the core's command implementation with a recording command window: the
// same transcript, line for line, as dbgcli gives on standard output. The
// IDE's command window is such another line sink.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kzdbg/core_cmd.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/debug_session.h"
#include "kzdbg/session_project.h"
#include "kztest/tool_run.h"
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
    data_ = new fs::path(fs::path(KZ_CMDLANG_DATA));
    dir_ = new fs::path(fs::current_path() / "cli_core");
    fs::remove_all(*dir_);
    fs::create_directories(*dir_);
    for (const char* f : {"hex/image.mhx", "hex/image.ihx"}) fs::copy_file(*data_ / f, *dir_ / fs::path(f).filename());
    for (const char* program : {"prog", "frames", "irq"})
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
                                           "breaks", "forms", "interrupt"));

}  // namespace
