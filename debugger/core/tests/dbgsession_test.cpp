// build/aids/dbgsession from outside on a -g program built by objasm and
// objlink: the notices of a session with one go to a break, the stop
// message, and a session that does not start. In process: the session's
// project manager answers the chip's CPU information to the target
// environment.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kzdbg/deb_core.h"
#include "debug_session.h"
#include "kzdbg/session_project.h"
#include "sim_program.h"

namespace fs = std::filesystem;

namespace {

std::string SessionAid() { return kztest::aid_path("dbgsession"); }

// main at 0x1000, sixteen two-byte loads, mark at 0x1020, then a loop.
std::string MarkProgram() {
  std::string text = "\t.PROGRAM mark\n\t.SECTION P,CODE,ALIGN=2\n\t.EXPORT mark\nmain:";
  for (int i = 1; i <= 16; ++i) text += "\tLDI:8 #" + std::to_string(i) + ",R0\n";
  return text + "mark:\tLDI:8 #17,R0\ndone:\tBRA done\n\t.END main\n";
}

class DbgSession : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(fs::current_path() / "dbgsession");
    fs::remove_all(*dir_);
    ASSERT_EQ(BuildSimProgram(*dir_, {{"mark", MarkProgram()}}, "mark", "P=0x1000"), "");
  }
  static void TearDownTestSuite() { delete dir_; }
  static void WriteSup(const std::string& name, const std::string& library, const std::string& extra = "") {
    std::ofstream(*dir_ / name) << "[Debug Type]\r\nType=1\r\nVirtual CPU File=" << library
                                << "\r\nMonitor Load=0\r\n" << extra;
  }
  static fs::path* dir_;
};
fs::path* DbgSession::dir_ = nullptr;

TEST_F(DbgSession, GoToABreakAtMark) {
  const kztest::RunResult r = RunInFolder(SessionAid(), {"-break", "1020", "mark.abs"}, *dir_);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // Session start (title, status bar), the load (title), the run.
  EXPECT_EQ(r.out.substr(0, r.out.find("0x502")), "0x500 1\n0x500 8\n0x500 1\n0x500 6\n");
  EXPECT_NE(r.out.find("0x501 0 0\nstop: Break at mark(H'00001020) by breakpoint\nend\n"), std::string::npos) << r.out;
}

TEST_F(DbgSession, SetupFileNamingTheBackEnd) {
  WriteSup("sim.sup", "SIMLINK.DLL");
  const kztest::RunResult r = RunInFolder(SessionAid(), {"-sup", "sim.sup", "-pc", "1000", "-break", "1020", "mark.abs"}, *dir_);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("stop: Break at mark(H'00001020) by breakpoint\nend\n"), std::string::npos) << r.out;
}

TEST_F(DbgSession, StartupBatchOnlyWithTrust) {
  WriteSup("batch.sup", "simlink.so", "[Start]\r\nBatch File=start.prc\r\n");
  std::ofstream(*dir_ / "start.prc") << "PRINTF \"from the batch\\n\"\n";
  const std::vector<std::string> args = {"-sup", "batch.sup", "-break", "1020", "mark.abs"};
  kztest::RunResult r = RunInFolder(SessionAid(), args, *dir_);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err.find("from the batch"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("not trusted"), std::string::npos) << r.err;
  std::vector<std::string> trusted = {"-trust"};
  trusted.insert(trusted.end(), args.begin(), args.end());
  r = RunInFolder(SessionAid(), trusted, *dir_);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("from the batch"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("stop: Break at mark(H'00001020) by breakpoint\nend\n"), std::string::npos) << r.out;
}

TEST_F(DbgSession, SessionsThatDoNotStart) {
  struct Case {
    const char* library;
    const char* code;  // the message number shown
  } cases[] = {
      {"../simlink.so", "9202S"},  // not a bare name of the known back-ends
      {"nosuch.so", "9202S"},
      {"emulinka.so", "9903S"},  // known, but not in the tool root
  };
  // A setup file that is not there.
  const kztest::RunResult none = RunInFolder(SessionAid(), {"-sup", "none.sup", "mark.abs"}, *dir_);
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.err.rfind("*** ", 0), 0u) << none.err;
  EXPECT_NE(none.err.find("none.sup"), std::string::npos) << none.err;
  EXPECT_EQ(none.out, "");
  // A tool root without emulinka.so: links to the build's, its module left out.
  const fs::path tools = kztest::env_or_empty("KVTOOL"), root = *dir_ / "root";
  fs::remove_all(root);
  fs::create_directories(root / "bin");
  for (const auto& e : fs::directory_iterator(tools))
    if (e.path().filename() != "bin") fs::create_symlink(e.path(), root / e.path().filename());
  for (const auto& e : fs::directory_iterator(tools / "bin"))
    if (e.path().filename() != "emulinka.so") fs::create_symlink(e.path(), root / "bin" / e.path().filename());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.library);
    WriteSup("bad.sup", c.library);
    kztest::RunOptions o;
    o.env = {"TMP=" + dir_->string(), "KVLANG=", "OPT604", "LIB604", "KVTOOL=" + root.string() + "/"};
    o.cwd = *dir_;
    const kztest::RunResult r = kztest::run({SessionAid(), "-sup", "bad.sup", "mark.abs"}, o);
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_NE(r.err.find(std::string("*** ")), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.code), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

// The chip's row of the tool root's CPU information reaches the target
// environment: code area, ROM/RAM/I/O map lists, kind, interrupts, clock.
TEST(DebugSessionChip, TargetEnvironmentFromTheChipsRow) {
  struct Area {
    uint32_t start, end, attribute;
  };
  struct Case {
    const char* chip;
    uint32_t kind, romEnd;
    std::vector<Area> ram;
  } cases[] = {
      {"QC44010", 3, 0xFFFFF, {{0x400000, 0x403FFF, 7}}},
      {"QC44810", 0x1004, 0xFFFFF, {{0x400000, 0x403FFF, 7}, {0x404000, 0x405FFF, 3}}},
      {"QC44011", 3, 0xFFFFF, {{0x400000, 0x407FFF, 7}, {0x480000, 0x481FFF, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chip);
    DebugSession session;
    DebugSessionOptions o;
    o.projectExports = DebugSessionProjectExport;
    o.cpu = c.chip;
    ASSERT_EQ(session.Start(o), 0);
    const TargetEnvRecord& r = session.Core().targetEnv.Record();
    EXPECT_EQ(r.chipKind, c.kind);
    // The ROM lies above the I/O area and holds the reset vector.
    EXPECT_EQ(r.codeAreaStart, 0x1000u);
    EXPECT_EQ(r.codeAreaEnd, c.romEnd);
    ASSERT_GE(r.mapLists[0].count, 1u);
    EXPECT_EQ(r.mapLists[0].areas[0].start.offset, 0x1000u);
    EXPECT_EQ(r.mapLists[0].areas[0].end, c.romEnd);
    EXPECT_EQ(r.mapLists[0].areas[0].attribute, 5u);  // R, C
    ASSERT_EQ(r.mapLists[1].count, c.ram.size());
    for (size_t i = 0; i < c.ram.size(); ++i) {
      EXPECT_EQ(r.mapLists[1].areas[i].start.offset, c.ram[i].start) << i;
      EXPECT_EQ(r.mapLists[1].areas[i].end, c.ram[i].end) << i;
      EXPECT_EQ(r.mapLists[1].areas[i].attribute, c.ram[i].attribute) << i;
    }
    EXPECT_EQ(r.dataAreaAStart, 0x400000u);
    EXPECT_EQ(r.mapLists[2].areas[0].start.offset, 0u);
    EXPECT_EQ(r.mapLists[2].areas[0].end, 0xFFFu);
    EXPECT_EQ(r.interruptCount, 64u);
    EXPECT_EQ(r.icrStartAddress.offset, 0x400u);
    EXPECT_EQ(r.dirAddress.offset, 0x430u);
    EXPECT_EQ(r.defaultFrequency, 20u);
    EXPECT_DOUBLE_EQ(r.lowerVoltage, 2.7);
    EXPECT_EQ(session.End(), 0);
  }
}

// A chip the CPU information does not list gives no items: the session
// starts with the target environment's defaults.
TEST(DebugSessionChip, UnlistedChipKeepsTheDefaults) {
  DebugSession session;
  DebugSessionOptions o;
  o.projectExports = DebugSessionProjectExport;
  o.cpu = "QC99999";
  ASSERT_EQ(session.Start(o), 0);
  const TargetEnvRecord& r = session.Core().targetEnv.Record();
  EXPECT_EQ(r.chipKind, 3u);
  EXPECT_EQ(r.interruptCount, 0u);
  EXPECT_EQ(r.mapLists[1].count, 1u);  // the fallback area alone
  EXPECT_EQ(r.mapLists[1].areas[0].end, 0u);
  EXPECT_EQ(session.End(), 0);
}

}  // namespace
