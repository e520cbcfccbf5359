// dbgcli on simlink from outside: command files of the memory, assembly,
// environment, hex-load and source-listing commands, the call stack, the
// break counters, the execution trace and timer, the commands not offered and an external interrupt
// against their golden transcripts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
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

// A LOAD whose file is not there ends the command file, also from a
// command file it calls: no GO runs from address 0 after it. A LOAD that
// fails otherwise (a refused qualifier) does not.
TEST_F(CliTarget, ALoadOfAMissingFileEndsTheRun) {
  const fs::path data = fs::path(std::getenv("KZ_TEST_DATA")) / "dbgcli";
  fs::copy_file(data / "load_missing.prc", *dir_ / "load_missing.prc", fs::copy_options::overwrite_existing);
  std::ofstream(*dir_ / "outer.prc") << "BATCH load_missing.prc\nSHOW REGISTER PC\n";
  std::ofstream(*dir_ / "refused.prc") << "LOAD /COVERAGE run\nSHOW REGISTER PC\n";
  const struct {
    const char* file;
    bool ends;
  } cases[] = {{"load_missing.prc", true}, {"outer.prc", true}, {"refused.prc", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    kztest::RunOptions o;
    o.env = {"KVLANG="};
    o.cwd = *dir_;
    const kztest::RunResult r = kztest::run({kztest::aid_path("dbgcli"), c.file}, o);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_EQ(r.out.find("GO\n"), std::string::npos) << r.out;
    if (c.ends) {
      EXPECT_NE(r.out.find("E4203S: The file cannot be opened."), std::string::npos) << r.out;
      EXPECT_EQ(r.out.find(" PC = "), std::string::npos) << r.out;
    } else {
      EXPECT_NE(r.out.find(" PC = "), std::string::npos) << r.out;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, CliTarget,
                         ::testing::Values("assemble", "memory", "environment", "hexload", "list", "calls", "breaks",
                                           "forms", "interrupt", "load", "io", "trace", "timer",
                                           "analysis", "scope"));

}  // namespace
