// dbgcli debugging a program on emupeer's QE7310 model through
// bin/emulinka.so, over a pseudo-terminal and loopback TCP: the command
// file's transcript and every request that reached the emulator, against
// pinned files. The family's definition file lists the QE7310 without a
// start-up check, so tgtboot lets the session go on at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kzsettings/registry.h"
#include "kztest/tool_run.h"
#include "peer.h"

namespace fs = std::filesystem;

namespace {

fs::path Tools() { return fs::path(kztest::env_or_empty("KVTOOL")); }

class DbgcliQe7310 : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    dir = fs::current_path() / (std::string("dbgcli_qe7310_") + GetParam());
    fs::remove_all(dir);
    fs::create_directories(dir / "root" / "bin");
    for (const char* d : {"include", "sample"})
      if (fs::exists(Tools() / d)) fs::create_directory_symlink(Tools() / d, dir / "root" / d);
    for (const auto& f : fs::directory_iterator(Tools() / "bin"))
      fs::create_symlink(f.path(), dir / "root" / "bin" / f.path().filename());
    fs::create_directories(dir / "root" / "lib" / "604");
    for (const auto& f : fs::directory_iterator(Tools() / "lib"))
      if (f.path().filename() != "604") fs::create_symlink(f.path(), dir / "root" / "lib" / f.path().filename());
    for (const auto& f : fs::directory_iterator(Tools() / "lib" / "604"))
      fs::create_symlink(f.path(), dir / "root" / "lib" / "604" / f.path().filename());
    std::ofstream(dir / "root" / "lib" / "604" / "Pd604.def", std::ios::binary)
        << "[Ver]\r\nVersion=2.1.0.0\r\n[DbgList]\r\nDebugger0=0,QE7310,RS/115200,0\r\nDebugger1=0,QE7310,LAN,0\r\n"
           "[VCPUList]\r\nEML0=emulinka.so,QE7310,KZ3/KZ4\r\n";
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

TEST_P(DbgcliQe7310, DebugsAProgram) {
  const std::string link = GetParam();
  const fs::path data = KZ_QE7310_DATA;
  std::ofstream(dir / "state.ini") << "[Monitor]\nId=100\nVersion=1.0\n[Registers]\nR3=0x33\nR7=0x77\n[Run]\nPolls=2\n";
  kzcomm::testing::PeerProcess peer(link, {"--model", "qe7310", "--state", (dir / "state.ini").string()});
  ASSERT_TRUE(peer.ok());
  std::string communication = "RS " + peer.where() + " 115200";
  if (link == "tcp") {
    kzsettings::Registry::user().set(kzsettings::Root::current_user, "Software\\kzsuite\\Comm", "kvicesv",
                                     kzsettings::Value::dword(uint32_t(std::stoul(peer.where()))));
    communication = "LAN 127.0.0.1";
  }
  std::ofstream(dir / "emu.sup") << "[Debug Type]\r\nType=0\r\nVirtual CPU File=emulinka.so\r\nMonitor Load=0\r\n"
                                    "Mcu Name=QC44010\r\nMonitor Combination Version=10100\r\n"
                                    "[Device]\r\nCommunication="
                                 << communication << "\r\n[Emulation Environment]\r\nFlag=Enable\r\nDefaultBreak=0\r\n";
  fs::copy_file(data / "session.prc", dir / "run.prc");
  kztest::RunOptions o;
  o.env = {"KVLANG=", "KVTOOL=" + (dir / "root").string() + "/"};
  o.cwd = dir;
  const kztest::RunResult r = kztest::run({kztest::aid_path("dbgcli"), "-sup", "emu.sup", "-trust", "run.prc"}, o);
  std::ofstream(dir / "session.out") << r.out;
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kztest::read_file(data / "session.expected")) << r.err;
  std::string requests;
  for (const std::string& line : peer.Log("REQ")) requests += line.substr(line.find(' ', 4) + 1) + "\n";
  std::ofstream(dir / "session.requests.out") << requests;
  EXPECT_EQ(requests, kztest::read_file(data / "session.requests"));
}

INSTANTIATE_TEST_SUITE_P(Links, DbgcliQe7310, ::testing::Values("pty", "tcp"));

}  // namespace
