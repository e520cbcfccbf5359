// dbgcli on the fake in-circuit emulator from outside: a copy of the tool
// root with the fake's emulinkb.so and tgtboot.so in its bin folder, an
// emulator setup file over USB, and per case a command file against its
// golden transcript. A case may give the fake's settings (NAME.ini), the
// calls that must reach the fake, in order (NAME.calls: lines the log must
// hold as a subsequence), files that must come out equal (NAME.same), a
// setup file of its own (NAME.sup) and a program (NAME.asm, built before
// the run).
// Files named fixture.* and NAME.* are copied beside the command file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kztest/tool_run.h"

namespace fs = std::filesystem;

namespace {

fs::path Data() { return fs::path(std::getenv("KZ_TEST_DATA")) / "dbgcli_ice"; }

std::vector<std::string> Lines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(line);
  return out;
}

// The tool root's lib folder, linked entry by entry, with the CPU
// information of QC44010 asking for the emulator's extra-event level (item
// 48, bit 0): the setting of a chip with the extended event unit.
void copyLibraryAskingForExtraEvents(const fs::path& from, const fs::path& to) {
  fs::create_directories(to / "604");
  for (const auto& f : fs::directory_iterator(from))
    if (f.path().filename() != "604") fs::create_symlink(f.path(), to / f.path().filename());
  for (const auto& f : fs::directory_iterator(from / "604"))
    if (f.path().filename() != "604.csv") fs::create_symlink(f.path(), to / "604" / f.path().filename());
  std::ofstream(to / "604" / "604.csv") << kztest::with_cpu_item(kztest::read_file(from / "604" / "604.csv"), "QC44010", 48, "1");
}

class CliIce : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("kz_cli_ice_" + std::to_string(::getpid()) + "_" + GetParam());
    fs::remove_all(dir);
    fs::create_directories(dir / "root" / "bin");
    const fs::path tools = kztest::env_or_empty("KVTOOL");
    for (const char* d : {"include", "sample"})
      if (fs::exists(tools / d)) fs::create_directory_symlink(tools / d, dir / "root" / d);
    copyLibraryAskingForExtraEvents(tools / "lib", dir / "root" / "lib");
    for (const auto& f : fs::directory_iterator(tools / "bin")) {
      const std::string name = f.path().filename().string();
      if (name != "emulinkb.so" && name != "tgtboot.so") fs::create_symlink(f.path(), dir / "root" / "bin" / name);
    }
    const fs::path fake = fs::path(kztest::env_or_empty("KZ_AIDS")) / "fakeice";
    for (const char* so : {"emulinkb.so", "tgtboot.so"}) fs::copy_file(fake / so, dir / "root" / "bin" / so);
    std::ofstream(dir / "emu.sup") << "[Debug Type]\r\nType=0\r\nVirtual CPU File=emulinkb.so\r\nMonitor Load=0\r\n"
                                      "Mcu Name=QC44010\r\nMonitor Combination Version=10100\r\n"
                                      "[Device]\r\nCommunication=USB\r\n"
                                      "[Emulation Environment]\r\nFlag=Enable\r\nDefaultBreak=0\r\n";
  }
  void TearDown() override { fs::remove_all(dir); }
  kztest::RunResult run(const std::string& name) {
    for (const auto& f : fs::directory_iterator(Data()))
      if (f.path().stem() == name || f.path().stem() == "fixture")
        fs::copy_file(f.path(), dir / f.path().filename(), fs::copy_options::overwrite_existing);
    // A program of the case (NAME.asm) is built with the tool root's
    // assembler and linker, its code at 0x1000 and its data at 0x400000.
    if (fs::exists(dir / (name + ".asm"))) {
      kztest::RunOptions t;
      t.env = {"TMP=" + dir.string(), "KVLANG="};
      t.cwd = dir;
      const kztest::RunResult a = kztest::run({kztest::tool_path("objasm"), "-cpu", "QC44010", "-g", name + ".asm"}, t);
      EXPECT_EQ(a.status, 0) << a.out << a.err;
      const kztest::RunResult l = kztest::run({kztest::tool_path("objlink"), "-cpu", "QC44010", "-g", "-o", name + ".abs",
                                               "-sc", "P=0x1000,D=0x400000", name + ".obj"},
                                              t);
      EXPECT_EQ(l.status, 0) << l.out << l.err;
    }
    kztest::RunOptions o;
    o.env = {"KVLANG=", "KVTOOL=" + (dir / "root").string() + "/", "KZ_FAKEICE_LOG=" + (dir / "ice.log").string(),
             "KZ_FAKEICE=" + (dir / (name + ".ini")).string()};
    o.cwd = dir;
    const std::string setup = fs::exists(dir / (name + ".sup")) ? name + ".sup" : "emu.sup";
    return kztest::run({kztest::aid_path("dbgcli"), "-sup", setup, "-trust", name + ".prc"}, o);
  }
  fs::path dir;
};

TEST_P(CliIce, TranscriptMatchesItsGolden) {
  const std::string name = GetParam();
  const kztest::RunResult r = run(name);
  // The case's folder shows as $DIR.
  EXPECT_EQ(kztest::replace_all(r.out, dir.string(), "$DIR"), kztest::read_file(Data() / (name + ".expected"))) << r.err;
  // The calls that must reach the emulator, in order.
  if (fs::exists(Data() / (name + ".calls"))) {
    const std::vector<std::string> log = Lines(dir / "ice.log");
    size_t at = 0;
    for (const std::string& want : Lines(Data() / (name + ".calls"))) {
      while (at < log.size() && log[at] != want) ++at;
      EXPECT_LT(at, log.size()) << "not in order in the fake's log: " << want;
      if (at < log.size()) ++at;
    }
  }
  // Files the commands wrote that must equal others byte for byte (NAME.same:
  // lines "written original").
  if (fs::exists(Data() / (name + ".same")))
    for (const std::string& pair : Lines(Data() / (name + ".same"))) {
      std::istringstream words(pair);
      std::string written, original;
      words >> written >> original;
      EXPECT_TRUE(fs::exists(dir / written)) << written;
      EXPECT_EQ(kztest::read_file(dir / written), kztest::read_file(dir / original)) << written;
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, CliIce, ::testing::Values("coverage", "coveragewide", "ramcheck", "ramcheck_realtime", "events", "tracetrigger", "alignment",
                                           "sequence_plain", "performance", "cmd",
                                           "codeevents", "timer", "detailtrace", "detailbranch", "detailfetch",
                                           "detailsource", "detailbranchsource", "tracelost", "tracestart",
                                           "datatracearea"));

}  // namespace
