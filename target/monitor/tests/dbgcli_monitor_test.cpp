// dbgcli debugging a program on emupeer's debug monitor model through
// bin/monlink.so, over a pseudo-terminal and the fake USB: the command
// file's transcript and every request that reached the monitor, against
// pinned files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kztest/tool_run.h"
#include "peer.h"

namespace fs = std::filesystem;

namespace {

fs::path Tools() { return fs::path(kztest::env_or_empty("KVTOOL")); }

class DbgcliMonitor : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    dir = fs::current_path() / (std::string("dbgcli_monitor_") + GetParam());
    fs::remove_all(dir);
    fs::create_directories(dir / "root" / "bin");
    // The tool root, its USB transfer library the fake one.
    for (const char* d : {"include", "sample", "lib"})
      if (fs::exists(Tools() / d)) fs::create_directory_symlink(Tools() / d, dir / "root" / d);
    for (const auto& f : fs::directory_iterator(Tools() / "bin"))
      if (f.path().filename() != "usbxfer.so") fs::create_symlink(f.path(), dir / "root" / "bin" / f.path().filename());
    fs::create_symlink(fs::path(kztest::env_or_empty("KZ_AIDS")) / "fakeusb" / "usbxfer.so", dir / "root" / "bin" / "usbxfer.so");
    fs::copy_file(KZ_PROGRAM_SOURCE, dir / "prog.asm");  // the dbgcli tests' program
    ASSERT_EQ(tool("objasm", {"-cpu", "QC44010", "-g", "prog.asm"}).status, 0);
    ASSERT_EQ(tool("objlink", {"-cpu", "QC44010", "-g", "-o", "prog.abs", "-sc", "P=0x1000,D=0x200000", "prog.obj"}).status, 0);
  }
  kztest::RunResult tool(const std::string& name, std::vector<std::string> args) {
    kztest::RunOptions o;
    o.env = {"TMP=" + dir.string(), "KVLANG=", "OPT604", "LIB604"};
    o.cwd = dir;
    args.insert(args.begin(), (Tools() / "bin" / name).string());
    return kztest::run(args, o);
  }
  fs::path dir;
};

TEST_P(DbgcliMonitor, DebugsAProgram) {
  const std::string link = GetParam();
  const fs::path data = KZ_MONITOR_DATA;
  std::ofstream(dir / "state.ini") << "[Registers]\nR3=0x33\nR7=0x77\n[Run]\nStopAfter=0\n";
  kzcomm::testing::PeerProcess peer(link, {"--model", "monitor", "--state", (dir / "state.ini").string()});
  ASSERT_TRUE(peer.ok());
  const std::string communication = link == "pty" ? "RS " + peer.where() + " 115200" : "USB";
  std::ofstream(dir / "mon.sup") << "[Debug Type]\r\nType=2\r\nVirtual CPU File=monlink.so\r\nMonitor Load=0\r\n"
                                    "Mcu Name=QC44010\r\n[Device]\r\nCommunication="
                                 << communication << "\r\n";
  fs::copy_file(data / "session.prc", dir / "run.prc");
  kztest::RunOptions o;
  o.env = {"KVLANG=", "KVTOOL=" + (dir / "root").string() + "/", "KZ_FAKEUSB=" + (link == "usb" ? peer.where() : "")};
  o.cwd = dir;
  const kztest::RunResult r = kztest::run({kztest::aid_path("dbgcli"), "-sup", "mon.sup", "-trust", "run.prc"}, o);
  std::ofstream(dir / "session.out") << r.out;
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kztest::read_file(data / "session.expected")) << r.err;
  // What the monitor was asked, in order: the same on both links.
  std::string requests;
  for (const std::string& line : peer.Log("REQ")) requests += line.substr(line.find(' ', 4) + 1) + "\n";
  std::ofstream(dir / "session.requests.out") << requests;
  EXPECT_EQ(requests, kztest::read_file(data / "session.requests"));
  if (link == "usb") {
    EXPECT_EQ(peer.Log("OPEN"), std::vector<std::string>{"OPEN 8204"});
  }
}

INSTANTIATE_TEST_SUITE_P(Links, DbgcliMonitor, ::testing::Values("pty", "usb"));

}  // namespace
