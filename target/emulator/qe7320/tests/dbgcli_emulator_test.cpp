// dbgcli debugging a program on emupeer's QE7320 model through
// bin/emulinkb.so, over a pseudo-terminal and loopback TCP: the command
// file's transcript, and what reached the emulator.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "kzsettings/registry.h"
#include "kztest/tool_run.h"
#include "peer.h"

namespace fs = std::filesystem;

namespace {

fs::path Build() { return fs::path(kztest::env_or_empty("KZ_AIDS")).parent_path(); }
fs::path Tools() { return fs::path(kztest::env_or_empty("KVTOOL")); }

class DbgcliEmulator : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    dir = fs::current_path() / (std::string("dbgcli_") + GetParam());
    fs::remove_all(dir);
    fs::create_directories(dir / "root" / "bin");
    // The tool root with the session tests' tgtboot beside the back-end.
    for (const char* d : {"include", "lib", "sample"})
      if (fs::exists(Tools() / d)) fs::create_directory_symlink(Tools() / d, dir / "root" / d);
    for (const auto& f : fs::directory_iterator(Tools() / "bin"))
      fs::create_symlink(f.path(), dir / "root" / "bin" / f.path().filename());
    fs::copy_file(Build() / "tests" / "modules" / "tgtboot" / "tgtboot.so", dir / "root" / "bin" / "tgtboot.so");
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

TEST_P(DbgcliEmulator, DebugsAProgram) {
  const std::string link = GetParam();
  std::ofstream(dir / "state.ini") << "[Monitor]\nChips=354,356\nFlagA=0x04\n[Run]\nPolls=2\n[Registers]\nR3=0x33\nR7=0x77\n";
  kzcomm::testing::PeerProcess peer(link, {"--model", "qe7320", "--state", (dir / "state.ini").string()});
  ASSERT_TRUE(peer.ok());
  std::string communication = "RS " + peer.where() + " 115200";
  if (link == "tcp") {
    kzsettings::Registry::user().set(kzsettings::Root::current_user, "Software\\kzsuite\\Comm", "kvicesv",
                                     kzsettings::Value::dword(uint32_t(std::stoul(peer.where()))));
    communication = "LAN 127.0.0.1";
  }
  std::ofstream(dir / "emu.sup") << "[Debug Type]\r\nType=0\r\nVirtual CPU File=emulinkb.so\r\nMonitor Load=0\r\n"
                                    "Mcu Name=QC44010\r\nMonitor Combination Version=10100\r\n"
                                    "[Device]\r\nCommunication="
                                 << communication
                                 << "\r\n[Emulation Environment]\r\nFlag=Enable\r\nDefaultBreak=0\r\n";
  std::ofstream(dir / "run.prc") << "LOAD prog\nSET REGISTER PC = main\nSET BREAK mark\nGO\nSHOW REGISTER\n"
                                    "SAVE /BINARY out.bin, 1000..13FF\n";
  kztest::RunOptions o;
  o.env = {"KVLANG=", "KVTOOL=" + (dir / "root").string() + "/"};
  o.cwd = dir;
  const kztest::RunResult r = kztest::run({kztest::aid_path("dbgcli"), "-sup", "emu.sup", "-trust", "run.prc"}, o);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "LOAD prog\nSET REGISTER PC = main\nSET BREAK mark\nGO\nBreak at mark(H'00001020) by breakpoint\nSHOW REGISTER\n"
            " R0 = 00000000  R1 = 00000000  R2 = 00000000  R3 = 00000033\n"
            " R4 = 00000000  R5 = 00000000  R6 = 00000000  R7 = 00000077\n"
            " R8 = 00000000  R9 = 00000000 R10 = 00000000 R11 = 00000000\n"
            "R12 = 00000000 R13 = 00000000 R14 = 00000000 R15 = 00000000\n"
            "MDH = 00000000 MDL = 00000000  RP = 00000000  PS = 00000000\n"
            " PC = 00001020 USP = 00000000 SSP = 00000000 CCR = --------\n"
            "SCR = --- ILM = 00 TBR = 00000000\n"
            "SAVE /BINARY out.bin, 1000..13FF\n")
      << r.err;
  // The program went into the emulator's memory and came back whole.
  std::vector<std::vector<uint8_t>> writes, reads;
  std::vector<std::string> breaks;
  for (const std::string& line : peer.Log("REQ")) {
    const std::string payload = line.substr(line.find(' ', 4) + 1);
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < payload.size(); i += 3) bytes.push_back(uint8_t(std::stoul(payload.substr(i, 2), nullptr, 16)));
    const uint32_t address = bytes.size() >= 8 ? uint32_t(bytes[4] << 24 | bytes[5] << 16 | bytes[6] << 8 | bytes[7]) : 0;
    if (bytes[0] == '0' && address == 0x1000) writes.push_back(bytes);
    if (bytes[0] == '1' && address >= 0x1000 && address < 0x1400) reads.push_back(bytes);
    if (bytes[0] == 'P') breaks.push_back(payload);
  }
  ASSERT_EQ(writes.size(), 1u);
  const std::string saved = kztest::read_file(dir / "out.bin");
  ASSERT_EQ(saved.size(), 1024u);
  const std::vector<uint8_t>& w = writes[0];
  const uint32_t n = uint32_t(w[8] << 24 | w[9] << 16 | w[10] << 8 | w[11]);
  ASSERT_GT(n, 16u);
  EXPECT_EQ(std::string(w.begin() + 12, w.begin() + 12 + n), saved.substr(0, n));
  EXPECT_EQ(breaks, std::vector<std::string>{"50 00 00 00 10 20 80 00"});
  // The whole kilobyte in at most two reads: the receive length, not 32-byte pieces.
  EXPECT_GE(reads.size(), 1u);
  EXPECT_LE(reads.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Links, DbgcliEmulator, ::testing::Values("pty", "tcp"));

}  // namespace
