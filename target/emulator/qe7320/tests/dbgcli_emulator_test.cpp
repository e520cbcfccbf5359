// dbgcli debugging a program on emupeer's QE7320 model through
// bin/emulinkb.so, over a pseudo-terminal and loopback TCP, after
// bin/tgtboot.so's start-up check has loaded the missing FPGA image: the
// command file's transcript, and what reached the emulator.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "kzsettings/registry.h"
#include "kztest/tool_run.h"
#include "dbgcli_tool_root.h"
#include "peer.h"

namespace fs = std::filesystem;

namespace {

class DbgcliEmulator : public ::testing::TestWithParam<const char*> {
 protected:
  // The tool root with the family's definition file and an FPGA image
  // beside the suite's own files.
  void SetUp() override {
    root.Make(fs::current_path() / (std::string("dbgcli_") + GetParam()),
              "[Ver]\r\nVersion=2.1.0.0\r\n[DbgList]\r\nDebugger0=0,QE7320,RS/115200,1\r\nDebugger1=0,QE7320,LAN,1\r\nDebugger2=0,QE7320,USB,1\r\n"
              "[VCPUList]\r\nEML0=emulinkb.so,QE7320,KZ3/KZ4\r\n[MONNameList]\r\nMON0=1,8800,cmn.mhx\r\n"
              "MON1=2,F000,sub.mhx\r\nMON2=3,162,mon354.mhx\r\nMON3=5,,fpga.bin\r\n"
              "[MONList]\r\nCOMBINATION0=QE7320,1234,1/2/3,5,1,KZ3\r\n",
              KZ_PROGRAM_SOURCE);
    dir = root.dir;
    std::ofstream(dir / "root" / "lib" / "604" / "fpga.bin", std::ios::binary) << std::string(300, '\x5A');
  }
  // QC44010's CPU item 48 (the emulator's options) in the root's own copy
  // of the CPU information.
  void setChipItem48(const char* value) {
    const fs::path csv = dir / "root" / "lib" / "604" / "604.csv";
    const std::string text = kztest::read_file(fs::read_symlink(csv));
    fs::remove(csv);
    std::ofstream(csv) << kztest::with_cpu_item(text, "QC44010", 48, value);
  }
  kzcomm::testing::DbgcliToolRoot root;
  fs::path dir;
};

TEST_P(DbgcliEmulator, DebugsAProgram) {
  const std::string link = GetParam();
  // Every program there (the monitors standing for [Monitor]'s chips), no
  // FPGA image; a KZ3 board (status byte 19: flag A, variant 3).
  std::ofstream(dir / "state.ini")
      << "[Loader]\nBoardId=1234\nCommon=8800,02.08.03\nSub=F000,01.00.00\nStatus=F9 FF 00\n"
         "Monitors=162,01.02.00,0;164,01.02.00,1\n[Run]\nPolls=2\n[Registers]\nR3=0x33\nR7=0x77\n";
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
  // The check came first: the image into area 0 (two blocks of at most
  // 168 bytes under the loaders' 400-byte send length), its directory entry,
  // the select and monitor 354, each before the back-end's own requests.
  std::vector<std::string> check;
  for (const std::string& line : peer.Log("REQ")) {
    const std::string payload = line.substr(line.find(' ', 4) + 1);
    check.push_back(payload.substr(0, 8));
    if (payload.rfind("F0 00 01 62", 0) == 0) break;
  }
  EXPECT_EQ(check, (std::vector<std::string>{"F8 00 41", "F4 00", "F6 00", "F7 00 10", "F3 00 00", "F3 00 01", "F3 00 FF",
                                             "F5 00 01", "FA 00 01", "F0 00 01"}));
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

// The analysis command files of the debugger's emulator tests, run on
// emulinkb over TCP: the transcript and the analysis requests that reached
// the emulator (their first bytes, in order) against pinned files.
class DbgcliAnalysis : public DbgcliEmulator {
 protected:
  // QC44010's CPU information asks for the extra-event level (item 48):
  // the chip with the extended event unit.
  void SetUp() override {
    DbgcliEmulator::SetUp();
    setChipItem48("1");
  }
};

TEST_P(DbgcliAnalysis, TranscriptAndRequestsMatchTheirPins) {
  const std::string name = GetParam();
  const fs::path data = KZ_EMULATOR_DATA;
  std::string state =
      "[Loader]\nBoardId=1234\nCommon=8800,02.08.03\nSub=F000,01.00.00\nStatus=F9 FF 00\n"
      "Monitors=162,01.02.00,0;164,01.02.00,1\n[Run]\nPolls=2\n";
  state += kztest::read_file(data / (name + ".state"));
  std::ofstream(dir / "state.ini") << state;
  // A file with a setup file of its own (NAME.sup) runs over the fake USB.
  const bool usb = fs::exists(data / (name + ".sup"));
  kzcomm::testing::PeerProcess peer(usb ? "usb" : "tcp", {"--model", "qe7320", "--state", (dir / "state.ini").string()});
  ASSERT_TRUE(peer.ok());
  if (usb) {
    fs::copy_file(data / (name + ".sup"), dir / "emu.sup");
  } else {
    kzsettings::Registry::user().set(kzsettings::Root::current_user, "Software\\kzsuite\\Comm", "kvicesv",
                                     kzsettings::Value::dword(uint32_t(std::stoul(peer.where()))));
    std::ofstream(dir / "emu.sup") << "[Debug Type]\r\nType=0\r\nVirtual CPU File=emulinkb.so\r\nMonitor Load=0\r\n"
                                      "Mcu Name=QC44010\r\nMonitor Combination Version=10100\r\n"
                                      "[Device]\r\nCommunication=LAN 127.0.0.1"
                                      "\r\n[Emulation Environment]\r\nFlag=Enable\r\nDefaultBreak=0\r\n";
  }
  fs::copy_file(data / (name + ".prc"), dir / "run.prc");
  fs::copy_file(data / "fixture.cov", dir / "fixture.cov");
  kztest::RunOptions o;
  o.env = {"KVLANG=", "KVTOOL=" + (dir / "root").string() + "/"};
  if (usb) o.env.push_back("KZ_FAKEUSB=" + peer.where());
  o.cwd = dir;
  const kztest::RunResult r = kztest::run({kztest::aid_path("dbgcli"), "-sup", "emu.sup", "-trust", "run.prc"}, o);
  // 1: a command of the file reported an error (the refusals it tests,
  // the emulator's own too).
  const bool refused = r.out.find("*** E") != std::string::npos || r.out.find("*** F") != std::string::npos;
  EXPECT_EQ(r.status, refused ? 1 : 0) << r.err;
  std::string out = r.out;
  for (size_t at; (at = out.find(dir.string())) != std::string::npos;) out.replace(at, dir.string().size(), "$DIR");
  std::ofstream(dir / (name + ".out")) << out;
  EXPECT_EQ(out, kztest::read_file(data / (name + ".expected"))) << r.err;
  // The analysis requests after the session's own start.
  static const std::set<std::string> kCodes = {"P", "Q", "R", "S", "Z", "`", "a", "b", "c", "h", "D", "X", "Y",
                                               "92", "93", "94", "A0", "A1", "A2", "1A", "1B", "11", "10", "49"};
  std::string requests;
  bool started = false;
  for (const std::string& line : peer.Log("REQ")) {
    const std::string payload = line.substr(line.find(' ', 4) + 1);
    const std::string code = payload.substr(0, 2);
    if (code == "02") started = true;  // the target's initialisation
    if (!started) continue;
    const char c = char(std::stoul(code, nullptr, 16));
    const std::string key = (c >= 0x20 && c < 0x7F) ? std::string(1, c) : code;
    if (!kCodes.count(key)) continue;
    requests += payload + "\n";
  }
  std::ofstream(dir / (name + ".requests.out")) << requests;
  EXPECT_EQ(requests, kztest::read_file(data / (name + ".requests")));
}

INSTANTIATE_TEST_SUITE_P(Files, DbgcliAnalysis,
                         ::testing::Values("events", "sequencer", "codeevents", "refusedpass", "timer", "performance",
                                           "coverage", "trace", "summary", "ramcheck"));

// Breaks on the emulator: a hardware break beyond the five slots goes to a
// reserved ROM patch area when its address lies in one of the chip's ROM
// areas (QC44010: 1000..FFFFF), else it is refused; a data break needs no
// value. The chip has the extended event unit and the environment option
// (CPU item 48, bits 0 and 2), so that the setup file reserves ROM patch
// area 0.
class DbgcliBreaks : public DbgcliEmulator {
 protected:
  void SetUp() override {
    DbgcliEmulator::SetUp();
    setChipItem48("5");
  }
};

TEST_P(DbgcliBreaks, RomPatchAreaAndDataBreaks) {
  std::ofstream(dir / "state.ini")
      << "[Loader]\nBoardId=1234\nCommon=8800,02.08.03\nSub=F000,01.00.00\nStatus=F9 FF 00\n"
         "Monitors=162,01.02.00,0;164,01.02.00,1\n[Run]\nPolls=2\n[Monitor]\nFlagA=0x04\n";
  kzcomm::testing::PeerProcess peer("tcp", {"--model", "qe7320", "--state", (dir / "state.ini").string()});
  ASSERT_TRUE(peer.ok());
  kzsettings::Registry::user().set(kzsettings::Root::current_user, "Software\\kzsuite\\Comm", "kvicesv",
                                   kzsettings::Value::dword(uint32_t(std::stoul(peer.where()))));
  std::ofstream(dir / "emu.sup") << "[Debug Type]\r\nType=0\r\nVirtual CPU File=emulinkb.so\r\nMonitor Load=0\r\n"
                                    "Mcu Name=QC44010\r\nMonitor Combination Version=10100\r\n"
                                    "[Device]\r\nCommunication=LAN 127.0.0.1\r\n"
                                    "[Emulation Environment]\r\nFlag=Enable\r\nDefaultBreak=0\r\n"
                                    "[Break Environment]\r\nRomCollection0=Enable\r\n";
  std::ofstream(dir / "run.prc") << "SET BREAK /HARD 1000\nSET BREAK /HARD 1004\nSET BREAK /HARD 1008\nSET BREAK /HARD 100C\n"
                                    "SET BREAK /HARD 1010\nSET BREAK /HARD 1020\nSET BREAK /HARD 1030\n"
                                    "SET BREAK /HARD 400000\nSHOW BREAK\n"
                                    "SET DATABREAK 400010\nSET DATABREAK /WRITE /WORD 400020, d=5\nSHOW DATABREAK\n";
  kztest::RunOptions o;
  o.env = {"KVLANG=", "KVTOOL=" + (dir / "root").string() + "/"};
  o.cwd = dir;
  const kztest::RunResult r = kztest::run({kztest::aid_path("dbgcli"), "-sup", "emu.sup", "-trust", "run.prc"}, o);
  EXPECT_EQ(r.status, 1) << r.err;  // the two refusals
  const std::string refused = "*** E4119S: The breakpoint cannot be set. \n";
  EXPECT_EQ(r.out, "SET BREAK /HARD 1000\nSET BREAK /HARD 1004\nSET BREAK /HARD 1008\nSET BREAK /HARD 100C\n"
                   "SET BREAK /HARD 1010\nSET BREAK /HARD 1020\nSET BREAK /HARD 1030\n" + refused +
                   "SET BREAK /HARD 400000\n" + refused +
                   "SHOW BREAK\nno.   en/dis  address  kind cond symbol\n"
                   "    1 enable  00001000 hard \n    2 enable  00001004 hard \n    3 enable  00001008 hard \n"
                   "    4 enable  0000100C hard \n    5 enable  00001010 hard \n    6 enable  00001020 hard \n"
                   "pass-count\nNot found\ndata-watch\nNot found\n"
                   "SET DATABREAK 400010\nSET DATABREAK /WRITE /WORD 400020, d=5\nSHOW DATABREAK\n"
                   "no.   en/dis  address  data      d-mask    size      access      symbol\n"
                   "    1 enable  00400010 --------  --------  byte      read/write   \n"
                   "    2 enable  00400020 00000005  FFFFFFFF  word      write only   \n")
      << r.err;
  // The ROM break went to area 0's registers: the patch word with the
  // break code in its first half (70B4), then the word's address (70B0).
  std::vector<std::string> writes;
  for (const std::string& line : peer.Log("REQ")) {
    const std::string payload = line.substr(line.find(' ', 4) + 1);
    if (payload.rfind("30 00 02 01 00 00 70 B", 0) == 0) writes.push_back(payload);
  }
  EXPECT_EQ(writes, (std::vector<std::string>{"30 00 02 01 00 00 70 B4 00 00 00 04 9F 30 00 00 00 00",
                                              "30 00 02 01 00 00 70 B0 00 00 00 04 00 00 10 20 00 00"}));
}

INSTANTIATE_TEST_SUITE_P(Tcp, DbgcliBreaks, ::testing::Values("breaks"));

// The tool root's own definition file, as the build ships it: an emulator
// session against the fake QE7320 (board 0, a KZ3 board with every program
// but the FPGA images) passes the start-up check once the board's images
// are put in lib/604 (the check loads them); without the images,
// or without the definition file, the session does not start and the file
// is named as not found.
TEST(DbgcliShippedDefinition, StartupCheckPassesAndAMissingFileIsNotFound) {
  const struct {
    const char* name;
    bool image, definition;
    int status;
    const char* shown;  // in the output or on standard error
  } cases[] = {{"shipped", true, true, 0, " PC = 00001000"},
               {"no_image", false, true, 2, "/lib/604/qe7320kz3.bin: not found"},
               {"no_definition", true, false, 2, "/lib/604/Pd604.def: not found"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kzcomm::testing::DbgcliToolRoot root;
    root.Make(fs::current_path() / (std::string("dbgcli_shipped_") + c.name), "", KZ_PROGRAM_SOURCE);
    const fs::path dir = root.dir;
    if (!c.definition) fs::remove(dir / "root" / "lib" / "604" / "Pd604.def");
    // The check puts every FPGA image of the model's combinations into flash.
    if (c.image)
      for (const char* image : {"qe7320kz3.bin", "qe7320kz4.bin"})
        std::ofstream(dir / "root" / "lib" / "604" / image, std::ios::binary) << std::string(300, '\x5A');
    std::ofstream(dir / "state.ini") << "[Loader]\nBoardId=0\nCommon=8800,02.08.03\nSub=F000,01.00.00\nStatus=F9 FF 00\n"
                                        "Monitors=162,01.02.00,0\n";
    kzcomm::testing::PeerProcess peer("pty", {"--model", "qe7320", "--state", (dir / "state.ini").string()});
    ASSERT_TRUE(peer.ok());
    std::ofstream(dir / "emu.sup") << "[Debug Type]\r\nType=0\r\nVirtual CPU File=emulinkb.so\r\nMonitor Load=0\r\n"
                                      "Mcu Name=QC44010\r\nMonitor Combination Version=10100\r\n"
                                      "[Device]\r\nCommunication=RS "
                                   << peer.where() << " 115200\r\n[Emulation Environment]\r\nFlag=Enable\r\n";
    std::ofstream(dir / "run.prc") << "SET REGISTER PC = 1000\nSHOW REGISTER PC\n";
    const kztest::RunResult r = root.Dbgcli("emu.sup", "run.prc");
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_NE((r.out + r.err).find(c.shown), std::string::npos) << r.out << r.err;
  }
}

}  // namespace
