// dbgcli on simlink from outside: command files of the memory, assembly,
// environment, hex-load and source-listing commands, the call stack, the
// break counters, the execution trace and timer, the commands not offered and an external interrupt
// against their golden transcripts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kztest/tool_run.h"

namespace fs = std::filesystem;

namespace {

class CliTarget : public ::testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() {
    const fs::path data = fs::path(std::getenv("KZ_TEST_DATA"));
    dir_ = new fs::path(fs::temp_directory_path() / ("kz_cli_target_" + std::to_string(::getpid())));
    fs::remove_all(*dir_);
    fs::create_directories(*dir_);
    for (const char* f : {"dbgcli/prog.asm", "dbgcli/frames.asm", "dbgcli/irq.asm", "dbgcli/ram.asm", "dbgcli/io.asm", "dbgcli/scope.asm",
                          "dbgcli/scopesub.asm", "hex/image.mhx",
                          "hex/image.ihx"})
      fs::copy_file(data / f, *dir_ / fs::path(f).filename());
    kztest::RunOptions o;
    o.env = {"TMP=" + dir_->string(), "KVLANG=", "OPT604", "LIB604"};
    o.cwd = *dir_;
    // Each program of its own module; scope with a second one.
    for (const std::string program : {"prog", "frames", "irq", "ram", "io", "scopesub", "scope"}) {
      const kztest::RunResult a =
          kztest::run({kztest::tool_path("objasm"), "-cpu", "QC44010", "-g", program + ".asm"}, o);
      ASSERT_EQ(a.status, 0) << a.out << a.err;
      if (program == "scopesub") continue;
      std::vector<std::string> link = {kztest::tool_path("objlink"), "-cpu", "QC44010", "-g", "-o",
                                       program + ".abs", "-sc", "P=0x1000,D=0x200000", program + ".obj"};
      if (program == "scope") link.push_back("scopesub.obj");
      const kztest::RunResult l = kztest::run(link, o);
      ASSERT_EQ(l.status, 0) << l.out << l.err;
    }
  }
  static void TearDownTestSuite() {
    fs::remove_all(*dir_);
    delete dir_;
  }
  static fs::path* dir_;
};
fs::path* CliTarget::dir_ = nullptr;

TEST_P(CliTarget, TranscriptMatchesItsGolden) {
  const fs::path data = fs::path(std::getenv("KZ_TEST_DATA")) / "dbgcli";
  const std::string name = GetParam();
  fs::copy_file(data / (name + ".prc"), *dir_ / (name + ".prc"), fs::copy_options::overwrite_existing);
  kztest::RunOptions o;
  o.env = {"KVLANG="};
  o.cwd = *dir_;
  const kztest::RunResult r = kztest::run({kztest::aid_path("dbgcli"), name + ".prc"}, o);
  EXPECT_EQ(r.out, kztest::read_file(data / (name + ".expected"))) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Commands, CliTarget,
                         ::testing::Values("assemble", "memory", "environment", "hexload", "list", "calls", "breaks",
                                           "forms", "interrupt", "load", "io", "trace", "timer",
                                           "analysis", "scope"));

}  // namespace
