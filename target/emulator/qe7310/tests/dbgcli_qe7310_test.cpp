// dbgcli debugging a program on emupeer's QE7310 model through
// bin/emulinka.so, over a pseudo-terminal, loopback TCP and the fake USB: the command
// file's transcript and every request that reached the emulator, against
// pinned files. The family's definition file lists the QE7310 without a
// start-up check, so tgtboot lets the session go on at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <vector>

#include "dbgcli_tool_root.h"
#include "kzsettings/registry.h"
#include "peer.h"

namespace {

namespace fs = std::filesystem;
using kzcomm::testing::DbgcliToolRoot;

class DbgcliQe7310 : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    root.Make(fs::current_path() / (std::string("dbgcli_qe7310_") + GetParam()),
              "[Ver]\r\nVersion=2.1.0.0\r\n[DbgList]\r\nDebugger0=0,QE7310,RS/115200,0\r\nDebugger1=0,QE7310,LAN,0\r\nDebugger2=0,QE7310,USB,0\r\n"
              "[VCPUList]\r\nEML0=emulinka.so,QE7310,KZ3/KZ4\r\n",
              KZ_PROGRAM_SOURCE);
  }
  DbgcliToolRoot root;
};

class DbgcliQe7310Trace : public ::testing::Test {
 protected:
  void SetUp() override {
    root.Make(fs::current_path() / "dbgcli_qe7310_trace",
              "[Ver]\r\nVersion=2.1.0.0\r\n[DbgList]\r\nDebugger0=0,QE7310,RS/115200,0\r\n"
              "[VCPUList]\r\nEML0=emulinka.so,QE7310,KZ3/KZ4\r\n",
              KZ_PROGRAM_SOURCE);
  }
  // emupeer's QE7310 model on a pseudo-terminal with the state, and the
  // setup file emu.sup naming it.
  std::unique_ptr<kzcomm::testing::PeerProcess> Peer(const std::string& state) const {
    std::ofstream(root.dir / "state.ini") << state;
    auto peer = std::make_unique<kzcomm::testing::PeerProcess>(
        "pty", std::vector<std::string>{"--model", "qe7310", "--state", (root.dir / "state.ini").string()});
    std::ofstream(root.dir / "emu.sup") << "[Debug Type]\r\nType=0\r\nVirtual CPU File=emulinka.so\r\nMonitor Load=0\r\n"
                                           "Mcu Name=QC44010\r\nMonitor Combination Version=10100\r\n"
                                           "[Device]\r\nCommunication=RS "
                                        << peer->where() << " 115200\r\n[Emulation Environment]\r\nFlag=Enable\r\nDefaultBreak=0\r\n";
    return peer;
  }
  DbgcliToolRoot root;
};

TEST_P(DbgcliQe7310, DebugsAProgram) {
  const std::string link = GetParam();
  const fs::path data = KZ_QE7310_DATA;
  const fs::path& dir = root.dir;
  std::ofstream(dir / "state.ini") << "[Monitor]\nId=100\nVersion=1.0\n[Registers]\nR3=0x33\nR7=0x77\n[Run]\nPolls=2\n";
  kzcomm::testing::PeerProcess peer(link, {"--model", "qe7310", "--state", (dir / "state.ini").string()});
  ASSERT_TRUE(peer.ok());
  std::string communication = "RS " + peer.where() + " 115200";
  if (link == "tcp") {
    kzsettings::Registry::user().set(kzsettings::Root::current_user, "Software\\kzsuite\\Comm", "kvicesv",
                                     kzsettings::Value::dword(uint32_t(std::stoul(peer.where()))));
    communication = "LAN 127.0.0.1";
  } else if (link == "usb") {
    communication = "USB";
  }
  std::ofstream(dir / "emu.sup") << "[Debug Type]\r\nType=0\r\nVirtual CPU File=emulinka.so\r\nMonitor Load=0\r\n"
                                    "Mcu Name=QC44010\r\nMonitor Combination Version=10100\r\n"
                                    "[Device]\r\nCommunication="
                                 << communication << "\r\n[Emulation Environment]\r\nFlag=Enable\r\nDefaultBreak=0\r\n";
  fs::copy_file(data / "session.prc", dir / "run.prc");
  const kztest::RunResult r = root.Dbgcli("emu.sup", "run.prc", {"KZ_FAKEUSB=" + (link == "usb" ? peer.where() : "")});
  std::ofstream(dir / "session.out") << r.out;
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kztest::read_file(data / "session.expected")) << r.err;
  const std::string requests = kzcomm::testing::RequestLines(peer.Log("REQ"));
  std::ofstream(dir / "session.requests.out") << requests;
  EXPECT_EQ(requests, kztest::read_file(data / "session.requests"));
  if (link == "usb") {
    EXPECT_EQ(peer.Log("OPEN"), std::vector<std::string>{"OPEN 8193"});
  }
}

// A trace of the run on chip 100 listed and searched from its summary
// records: the program's first instructions as the emulator records them (a
// six-byte LDI:32 fetched in three frames, a data write, the break's
// instruction), pinned with the trace requests.
TEST_F(DbgcliQe7310Trace, ListsAndSearchesTheTrace) {
  const fs::path data = KZ_QE7310_DATA;
  const fs::path& dir = root.dir;
  std::ofstream(dir / "state.ini")
      << "[Monitor]\nId=100\nVersion=1.0\n[Run]\nPolls=1\n[Trace]\nSummary=1\nLast=5\n"
         "F0=00 03 00 00 10 00 00 00 10 00 00 01\nF1=00 03 00 00 10 02 00 00 10 00 00 00\n"
         "F2=00 03 00 00 10 04 00 00 10 00 00 00\nF3=00 03 00 00 10 06 00 00 10 00 00 00\n"
         "F4=00 12 00 00 20 00 00 00 00 14 00 00\nF5=00 03 00 00 10 20 00 00 10 00 00 00\n";
  kzcomm::testing::PeerProcess peer("pty", {"--model", "qe7310", "--state", (dir / "state.ini").string()});
  ASSERT_TRUE(peer.ok());
  std::ofstream(dir / "emu.sup") << "[Debug Type]\r\nType=0\r\nVirtual CPU File=emulinka.so\r\nMonitor Load=0\r\n"
                                    "Mcu Name=QC44010\r\nMonitor Combination Version=10100\r\n"
                                    "[Device]\r\nCommunication=RS "
                                 << peer.where() << " 115200\r\n[Emulation Environment]\r\nFlag=Enable\r\nDefaultBreak=0\r\n";
  fs::copy_file(data / "trace.prc", dir / "run.prc");
  const kztest::RunResult r = root.Dbgcli("emu.sup", "run.prc");
  std::ofstream(dir / "trace.out") << r.out;
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kztest::read_file(data / "trace.expected")) << r.err;
  std::string requests;
  for (const std::string& line : peer.Log("REQ")) {
    const std::string payload = line.substr(line.find(' ', 4) + 1);
    if (payload.rfind("73", 0) == 0 || payload.rfind("75", 0) == 0 || payload.rfind("76", 0) == 0) requests += payload + "\n";
  }
  std::ofstream(dir / "trace.requests.out") << requests;
  EXPECT_EQ(requests, kztest::read_file(data / "trace.requests"));
}

// Requests the emulator refuses after it took their first part (the
// session's start sends two 'S' and two 'p'): a code event whose pass count
// is refused is listed as the emulator holds it and is cancelled there; a
// run mode whose trace control is refused shows the run type the emulator
// took.
TEST_F(DbgcliQe7310Trace, RefusedSecondRequestsLeaveWhatTheEmulatorHas) {
  const fs::path& dir = root.dir;
  const auto peer = Peer("[Monitor]\nId=100\nVersion=1.0\nCaps=0x40\n"
                         "[Errors]\n53#3=01 08 00 00 00 00 00\n70#3=01 08 00 00 00 00 00\n");
  ASSERT_TRUE(peer->ok());
  std::ofstream(dir / "run.prc") << "LOAD prog\nSET CODEEVENT 1, 1000, 3\nSHOW CODEEVENT\nCANCEL CODEEVENT 1\n"
                                    "SHOW CODEEVENT\nSHOW RUNMODE\nSET RUNMODE /INTERNALTRACE\nSHOW RUNMODE\n";
  const kztest::RunResult r = root.Dbgcli("emu.sup", "run.prc");
  std::ofstream(dir / "refused.out") << r.out;
  EXPECT_EQ(r.out,
            "LOAD prog\nSET CODEEVENT 1, 1000, 3\n*** F9403S: Emulator hardware error. \nSHOW CODEEVENT\n"
            "no.en/dis  addr     mask     pass         symbol\n 1 enable  00001000 FFFFFFFE     0(    0) \\main\n"
            "CANCEL CODEEVENT 1\nSHOW CODEEVENT\nNot found\nSHOW RUNMODE\nrun mode : external trace\n"
            "SET RUNMODE /INTERNALTRACE\n*** F9403S: Emulator hardware error. \nSHOW RUNMODE\nrun mode : internal trace\n")
      << r.err;
  std::string requests;
  for (const std::string& line : peer->Log("REQ")) {
    const std::string payload = line.substr(line.find(' ', 4) + 1);
    for (const char* code : {"50", "51", "53", "60", "70"})
      if (payload.rfind(code, 0) == 0) requests += payload + "\n";
  }
  // The event's 'Q' reaches the emulator; the session's end cancels
  // nothing more.
  const std::string set = "50 01 00 00 00 10 00 FF FF FF FE C0 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"
                          "53 00 00 00 00 00 00 00 00 03 00 00 00 00 00 00 00\n51 01\n60 0A\n70 01 00 00 00 00\n";
  ASSERT_GE(requests.size(), set.size()) << requests;
  EXPECT_EQ(requests.substr(requests.size() - set.size()), set) << requests;
}

// The inaccessible areas through the command language on the back-end's
// own table: none listed as "Not found", two set and one disabled, a number
// past them "Not found", all cancelled.
TEST_F(DbgcliQe7310Trace, InaccessibleAreasListedAndSwitched) {
  const fs::path& dir = root.dir;
  const auto peer = Peer("[Monitor]\nId=100\nVersion=1.0\n");
  ASSERT_TRUE(peer->ok());
  std::ofstream(dir / "run.prc") << "SHOW MAP /INACCESSIBLE\nSET MAP /INACCESSIBLE 2000..2FFF\nSET MAP /INACCESSIBLE 4000..40FF\n"
                                    "DISABLE MAP /INACCESSIBLE 2\nENABLE MAP /INACCESSIBLE 3\nSHOW MAP /INACCESSIBLE\n"
                                    "CANCEL MAP /ALL /INACCESSIBLE\nSHOW MAP /INACCESSIBLE\n";
  const kztest::RunResult r = root.Dbgcli("emu.sup", "run.prc");
  std::ofstream(dir / "inaccessible.out") << r.out;
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "SHOW MAP /INACCESSIBLE\nNot found\nSET MAP /INACCESSIBLE 2000..2FFF\nSET MAP /INACCESSIBLE 4000..40FF\n"
            "DISABLE MAP /INACCESSIBLE 2\nENABLE MAP /INACCESSIBLE 3\nNot found\nSHOW MAP /INACCESSIBLE\n"
            "no.   en/dis        address\n    1 enable  00002000 .. 00002FFF\n    2 disable 00004000 .. 000040FF\n"
            "CANCEL MAP /ALL /INACCESSIBLE\nSHOW MAP /INACCESSIBLE\nNot found\n")
      << r.err;
}

// A LOAD of many pieces over TCP, as the benchmark's: a data section of
// 1,000 bytes full of DLE bytes goes out in pieces of the send length less
// 32 (480, 480, 40), each request holding its piece's bytes and no byte of
// an earlier, longer one, and reads back whole. The reply bytes the peer
// keeps from one request to the next and the exchange on the caller's own
// message must leave each request and reply as it was.
TEST(DbgcliQe7310Load, ManyPiecesOverTcpKeepTheirBytes) {
  DbgcliToolRoot root;
  root.Make(fs::current_path() / "dbgcli_qe7310_load",
            "[Ver]\r\nVersion=2.1.0.0\r\n[DbgList]\r\nDebugger0=0,QE7310,LAN,0\r\n"
            "[VCPUList]\r\nEML0=emulinka.so,QE7310,KZ3/KZ4\r\n",
            KZ_PROGRAM_SOURCE);
  const fs::path& dir = root.dir;
  std::vector<uint8_t> data;
  {
    std::ofstream src(dir / "big.asm");
    src << "\t.PROGRAM big\n\t.SECTION P,CODE,ALIGN=2\n\t.EXPORT main\nmain:\tNOP\n\tBRA main\n"
           "\t.SECTION D,DATA,ALIGN=4\n";
    for (uint32_t k = 0; k < 250; ++k) {
      const uint32_t v = 0x10100000u + k * 0x00011001u;
      src << "\t.WORD " << v << "\n";
      for (int shift = 24; shift >= 0; shift -= 8) data.push_back(uint8_t(v >> shift));
    }
    src << "\t.END main\n";
  }
  ASSERT_EQ(root.Tool("objasm", {"-cpu", "QC44010", "big.asm"}).status, 0);
  ASSERT_EQ(root.Tool("objlink", {"-cpu", "QC44010", "-o", "big.abs", "-sc", "P=0x1000,D=0x200000", "big.obj"}).status, 0);
  std::ofstream(dir / "state.ini") << "[Monitor]\nId=100\nVersion=1.0\n[Run]\nPolls=0\n";
  kzcomm::testing::PeerProcess peer("tcp", {"--model", "qe7310", "--state", (dir / "state.ini").string()});
  ASSERT_TRUE(peer.ok());
  kzsettings::Registry::user().set(kzsettings::Root::current_user, "Software\\kzsuite\\Comm", "kvicesv",
                                   kzsettings::Value::dword(uint32_t(std::stoul(peer.where()))));
  std::ofstream(dir / "emu.sup") << "[Debug Type]\r\nType=0\r\nVirtual CPU File=emulinka.so\r\nMonitor Load=0\r\n"
                                    "Mcu Name=QC44010\r\nMonitor Combination Version=10100\r\n[Device]\r\n"
                                    "Communication=LAN 127.0.0.1\r\n[Communication]\r\nSend=512\r\nReceive=512\r\n"
                                    "[Emulation Environment]\r\nFlag=Enable\r\nDefaultBreak=0\r\n";
  std::ofstream(dir / "run.prc") << "LOAD big\nDUMP 200000..2003E7\n";
  const kztest::RunResult r = root.Dbgcli("emu.sup", "run.prc");
  std::ofstream(dir / "load.out") << r.out;
  EXPECT_EQ(r.status, 0) << r.err;
  auto hex = [](const uint8_t* p, size_t n) {
    std::string out;
    char b[4];
    for (size_t i = 0; i < n; ++i) {
      std::snprintf(b, sizeof b, i ? " %02X" : "%02X", p[i]);
      out += b;
    }
    return out;
  };
  // The data section's write requests: '0', address, access 0, count, bytes.
  std::string expected;
  for (uint32_t at = 0; at < data.size(); at += 480) {
    const uint32_t n = std::min<uint32_t>(480, uint32_t(data.size()) - at);
    const uint32_t a = 0x200000 + at;
    const uint8_t head[] = {0x30, uint8_t(a >> 24), uint8_t(a >> 16), uint8_t(a >> 8), uint8_t(a), 0x00,
                            uint8_t(n >> 8), uint8_t(n)};
    expected += hex(head, sizeof head) + " " + hex(data.data() + at, n) + "\n";
  }
  std::string writes;
  std::istringstream lines(kzcomm::testing::RequestLines(peer.Log("REQ")));
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("30 00 20", 0) == 0) writes += line + "\n";
  EXPECT_EQ(writes, expected);
  // Read back whole: the dump shows the section's bytes line by line.
  for (uint32_t at = 0; at + 16 <= data.size(); at += 16) {
    char address[16];
    std::snprintf(address, sizeof address, "%08X  ", 0x200000 + at);
    EXPECT_NE(r.out.find(address + hex(data.data() + at, 16)), std::string::npos) << address;
  }
}

INSTANTIATE_TEST_SUITE_P(Links, DbgcliQe7310, ::testing::Values("pty", "tcp", "usb"));

}  // namespace
