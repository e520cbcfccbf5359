// The whole start-up check from outside: bootprobe's check verb (the
// check of tgtboot's library over the cmnmod and prjmod stand-ins) against
// emupeer's QE7320 model over a pseudo-terminal, loopback TCP and the fake
// USB transfer library (as bin/usbxfer.so beside tgtboot). What
// reached the emulator is read back from the peer's log as command
// tokens; the lines of bootprobe show the windows, the waits and the
// result.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "kzsettings/registry.h"
#include "kztest/tool_run.h"
#include "peer.h"

namespace {

namespace fs = std::filesystem;
using kzcomm::testing::PeerProcess;

// An S2 record of the bytes at the address.
std::string Record(uint32_t address, const std::vector<uint8_t>& bytes) {
  char b[16];
  const unsigned count = 3 + unsigned(bytes.size()) + 1;
  std::snprintf(b, sizeof b, "S2%02X%06X", count, address);
  std::string s = b;
  unsigned sum = count + (address >> 16 & 0xFF) + (address >> 8 & 0xFF) + (address & 0xFF);
  for (uint8_t v : bytes) {
    std::snprintf(b, sizeof b, "%02X", v);
    s += b;
    sum += v;
  }
  std::snprintf(b, sizeof b, "%02X\n", ~sum & 0xFF);
  return s + b;
}

// A program file: its header at 0x7D0008, then one more record.
std::string Program(const char* type, uint16_t id, uint8_t major, uint8_t minor, uint8_t level) {
  std::vector<uint8_t> first(8, 0x11);
  first.insert(first.end(), {uint8_t(type[0]), uint8_t(type[1]), uint8_t(type[2]), uint8_t(id >> 8), uint8_t(id),
                             major, minor, level});
  return "S00600004844521B\n" + Record(0x7D0000, first) + Record(0x7D0010, std::vector<uint8_t>(16, 0x22));
}

constexpr const char* kDefinition =
    "[Ver]\r\nVersion=2.1.0.0\r\n[DbgList]\r\nDebugger0=0,QE7320,RS/9600/115200,1\r\nDebugger1=0,QE7320,LAN,1\r\nDebugger2=1,SIM,RS,1\r\nDebugger3=1,SIM,LAN,1\r\n"
    "Debugger4=0,QE7320,USB/KZ/8194,1\r\nDebugger5=1,SIM,USB/KZ/0,1\r\n"
    "[VCPUList]\r\nSIM0=simlink.so,SIM,KZ3/KZ4\r\nEML0=emulinkb.so,QE7320,KZ3/KZ4\r\n"
    "[MONNameList]\r\nMON0=1,8800,cmn.mhx\r\nMON1=2,F000,sub.mhx\r\nMON2=3,162,mon354.mhx\r\n"
    "MON3=4,164,mon356.mhx\r\nMON4=5,,fpga.bin\r\n"
    "[MONList]\r\nCOMBINATION0=QE7320,1234,1/2/3/4,5,1,KZ3/KZ4\r\n";

// The loader's state of an emulator that lacks everything: programs the
// combination does not list, no monitor, no FPGA area.
constexpr const char* kEmpty =
    "[Loader]\nBoardId=1234\nLoader=7000,02.01.00\nCommon=7700,02.08.03\nSub=7701,01.00.00\nStatus=FD FF 00\n"
    "Mask=0F\n";

class StartupCheck : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::current_path() / "startup" / (std::string(info->name()).replace(std::string(info->name()).find('/'), 1, "_"));
    fs::remove_all(dir);
    fs::create_directories(dir / "root" / "lib" / "604");
    fs::create_directories(dir / "root" / "lib" / "strings");
    fs::copy_file(fs::path(kztest::env_or_empty("KVTOOL")) / "lib" / "strings" / "tgtboot.en.txt",
                  dir / "root" / "lib" / "strings" / "tgtboot.en.txt");
    const fs::path lib = dir / "root" / "lib" / "604";
    std::ofstream(lib / "Pd604.def", std::ios::binary) << kDefinition;
    std::ofstream(lib / "cmn.mhx") << Program("CMN", 0x8800, 2, 8, 3);
    std::ofstream(lib / "sub.mhx") << Program("SUB", 0xF000, 1, 0, 0);
    std::ofstream(lib / "mon354.mhx") << Program("MON", 354, 1, 2, 0);
    std::ofstream(lib / "mon356.mhx") << Program("MON", 356, 1, 2, 0);
    std::ofstream(lib / "fpga.bin", std::ios::binary) << std::string("\x01\x02\x03\x04\x05", 5);
  }
  void TearDown() override {
    kzsettings::Registry::user().delete_value(kzsettings::Root::current_user, "Software\\kzsuite\\Comm", "kvicesv");
    unsetenv("KZ_FAKEUSB");
  }
  bool Usb() const { return std::string(GetParam()) == "usb"; }
  // Starts the peer and writes the setup file for its link.
  void Peer(const std::string& state, const std::string& cpu = "emulinkb.so", const std::string& extra = "") {
    std::ofstream(dir / "state.ini") << state;
    peer = std::make_unique<PeerProcess>(GetParam(), std::vector<std::string>{"--model", "qe7320", "--state",
                                                                               (dir / "state.ini").string()});
    ASSERT_TRUE(peer->ok());
    std::string communication = "RS " + peer->where() + " 115200";
    if (std::string(GetParam()) == "tcp") {
      kzsettings::Registry::user().set(kzsettings::Root::current_user, "Software\\kzsuite\\Comm", "kvicesv",
                                       kzsettings::Value::dword(uint32_t(std::stoul(peer->where()))));
      communication = "LAN 127.0.0.1";
    }
    if (Usb()) {
      // The check takes the transfer library from tgtboot's own folder.
      fs::create_directories(dir / "root" / "bin");
      fs::remove(dir / "root" / "bin" / "usbxfer.so");
      fs::create_symlink(kztest::aid_path("fakeusb/usbxfer.so"), dir / "root" / "bin" / "usbxfer.so");
      setenv("KZ_FAKEUSB", peer->where().c_str(), 1);
      communication = "USB";
    }
    std::ofstream(dir / "emu.sup") << "[Debug Type]\r\nType=0\r\nVirtual CPU File=" << cpu
                                   << "\r\nMonitor Load=0\r\n" << extra << "[Device]\r\nCommunication="
                                   << communication << "\r\n";
  }
  kztest::RunResult Probe(std::vector<std::string> options) {
    std::vector<std::string> argv = {kztest::aid_path("bootprobe"), "--root", (dir / "root").string(),
                                     "--clock",  "manual",          "--sup",  (dir / "emu.sup").string()};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back("check");
    return kztest::run(argv);
  }
  // The requests as tokens: the command, with the erase sub-code, the
  // load sequence or the started id; runs of one token counted.
  std::vector<std::string> Commands() const {
    std::vector<std::string> tokens;
    for (const std::string& line : peer->Log("REQ")) {
      const std::string p = line.substr(line.find(' ', 4) + 1);
      std::string t = p.substr(0, 2);
      if (t == "F7" || t == "F2" || t == "F3") t += ":" + p.substr(6, 2);
      if (t == "F0") t += ":" + p.substr(6, 2) + p.substr(9, 2);
      tokens.push_back(t);
    }
    return tokens;
  }
  std::vector<std::string> Lines(const std::string& out, const std::string& head) const {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);)
      if (l.rfind(head, 0) == 0) lines.push_back(l);
    return lines;
  }
  fs::path dir;
  std::unique_ptr<PeerProcess> peer;
};

TEST_P(StartupCheck, LoadsWhatIsMissingInOrder) {
  Peer(kEmpty);
  const auto r = Probe({"--chip", "KZ,4"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Lines(r.out, "result"), std::vector<std::string>{"result 0"}) << r.out;
  // The common program, the switch to it, the sub program, both monitors
  // (the other one first; 0xFB since the loader is newer than 1), the
  // image into area 0, the select and the start of the variant's monitor.
  const std::vector<std::string> expected = {
      "F8",    "F4",    "F6",    "F7:01", "F2:00", "F2:FF", "F0:8800", "F7:20", "F2:00", "F2:FF",
      "FB",    "F2:00", "F2:FF", "FB",    "F2:00", "F2:FF", "F7:10",   "F3:00", "F3:FF", "F5",
      "FA",    "F0:0164"};
  EXPECT_EQ(Commands(), expected);
  // Over USB the board is opened with the product id of the definition's USB line.
  if (Usb()) {
    EXPECT_EQ(peer->Log("OPEN"), std::vector<std::string>{"OPEN 8194"});
  }
  const auto requests = peer->Log("REQ");
  auto payload = [&](const std::string& head) {
    for (const auto& l : requests) {
      const std::string p = l.substr(l.find(' ', 4) + 1);
      if (p.rfind(head, 0) == 0) return p;
    }
    return std::string();
  };
  // The first frame carries the first record alone; the last both.
  EXPECT_EQ(payload("F2 00 00 00 00 7D 00 00 00 10").size(), (10 + 16) * 3 - 1);
  EXPECT_EQ(payload("F2 00 FF 00 00 7D 00 00 00 20").size(), (10 + 32) * 3 - 1);
  // The odd image gets its 0xFF, then the end block; the other monitor is erased in area 0, the chosen in 1.
  EXPECT_EQ(payload("F3 00 00"), "F3 00 00 00 00 06 01 02 03 04 05 FF");
  EXPECT_EQ(payload("F3 00 FF"), "F3 00 FF 00 00 00");
  EXPECT_NE(payload("FB 00 04 01 00 00 00"), "");
  EXPECT_NE(payload("FB 00 04 01 00 00 01"), "");
  EXPECT_EQ(payload("F7 00 10"), "F7 00 10 00 01 00");
  EXPECT_EQ(payload("FA"), "FA 00 01 00");
  // The closing dialog once, then 500 ms.
  EXPECT_EQ(Lines(r.out, "window 13002").size(), 1u);
  const auto waits = Lines(r.out, "wait");
  ASSERT_FALSE(waits.empty());
  EXPECT_EQ(waits.back(), "wait 500");
}

TEST_P(StartupCheck, DirectoryEntryIsReadBackAndNothingLoadsTwice) {
  // Everything is there but the image; after the first check the peer's
  // directory holds it, so the second check only selects and starts.
  Peer(std::string(kEmpty) + "Common=8800,02.08.03\nSub=F000,01.00.00\nMonitors=164,01.02.00,1\n");
  ASSERT_EQ(Lines(Probe({"--chip", "KZ,4"}).out, "result"), std::vector<std::string>{"result 0"});
  const size_t first = Commands().size();
  const auto r = Probe({"--chip", "KZ,4"});
  EXPECT_EQ(Lines(r.out, "result"), std::vector<std::string>{"result 0"}) << r.out;
  const auto all = Commands();
  EXPECT_EQ(std::vector<std::string>(all.begin() + long(first), all.end()),
            (std::vector<std::string>{"F8", "F4", "F6", "FA", "F0:0164"}));
  EXPECT_EQ(Lines(r.out, "window 13002").size(), 0u);
  EXPECT_EQ(Lines(r.out, "wait").back(), "wait 1000");
}

TEST_P(StartupCheck, BlocksFollowTheLibrarysSendLength) {
  // No "Send" key: the loader build's 400 bytes, so 336-byte blocks carry
  // 168 image bytes and monitor frames fewer than 195 data bytes.
  std::ofstream(dir / "root" / "lib" / "604" / "fpga.bin", std::ios::binary) << std::string(400, '\x33');
  std::string mon = Program("MON", 356, 1, 2, 0);
  for (uint32_t a = 0x7D0020; a < 0x7D0020 + 40 * 16; a += 16) mon += Record(a, std::vector<uint8_t>(16, 0x44));
  std::ofstream(dir / "root" / "lib" / "604" / "mon356.mhx") << mon;
  Peer(std::string(kEmpty) + "Common=8800,02.08.03\nSub=F000,01.00.00\nMonitors=170,01.00.00,0\n");
  ASSERT_EQ(Lines(Probe({"--chip", "KZ,4"}).out, "result"), std::vector<std::string>{"result 0"});
  std::vector<std::string> images, frames;
  for (const auto& l : peer->Log("REQ")) {
    const std::string p = l.substr(l.find(' ', 4) + 1);
    if (p.rfind("F3", 0) == 0) images.push_back(p.substr(12, 5));
    if (p.rfind("F2", 0) == 0) frames.push_back(p.substr(24, 5));
  }
  EXPECT_EQ(images, (std::vector<std::string>{"00 A8", "00 A8", "00 40", "00 00"}));
  // 42 records of 16 bytes: the first alone, then 12 records (192 bytes) a
  // frame, the last 6 in the final one.
  EXPECT_EQ(frames, (std::vector<std::string>{"00 10", "00 C0", "00 C0", "00 C0", "00 60"}));
}

TEST_P(StartupCheck, ResultCodes) {
  struct Case {
    const char* name;
    std::string state;
    std::vector<std::string> options;
    std::string cpu;
    const char* result;
    bool linked;  // the peer saw requests
  } cases[] = {
      {"emulator error on 0xF4", std::string(kEmpty) + "Fail=F4:42\n", {"--chip", "KZ,4"}, "emulinkb.so",
       "result 4162", true},
      {"KZ3 on a variant 4 board", std::string(kEmpty) + "Common=8800,02.08.03\nSub=F000,01.00.00\n"
       "Monitors=164,01.02.00,1\nAreas=0,0 00000000 00000000 fpga.bin\n", {"--chip", "KZ,3"}, "emulinkb.so",
       "result 7", true},
      {"simulator", kEmpty, {"--chip", "KZ,4"}, "simlink.so", "result 0", false},
      {"no instance in cmnmod", kEmpty, {"--chip", "KZ,4", "--cmnmod", "noinstance"}, "emulinkb.so", "result 258",
       false},
      {"prjmod short of a name", kEmpty, {"--chip", "KZ,4", "--prjmod", "short"}, "emulinkb.so", "result 258", false},
      {"not listed back-end", kEmpty, {"--chip", "KZ,4"}, "emulinka.so", "result 519", false},
      {"abort answered yes", kEmpty, {"--chip", "KZ,4", "--abort", "2,yes"}, "emulinkb.so", "result -3", true},
      {"load failure", std::string(kEmpty) + "Fail=F2:55\n", {"--chip", "KZ,4"}, "emulinkb.so", "result 4181", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Peer(c.state, c.cpu);
    const auto r = Probe(c.options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Lines(r.out, "result"), std::vector<std::string>{c.result}) << r.out;
    EXPECT_EQ(!peer->Log("REQ").empty(), c.linked);
    if (std::string(c.result) != "result 0") {
      EXPECT_EQ(Lines(r.out, "window 13002").size(), 0u);
    }
    if (std::string(c.name) == "simulator") {
      EXPECT_EQ(Lines(r.out, "wait"), std::vector<std::string>{"wait 1000"});
    }
    if (std::string(c.name) == "abort answered yes") {
      EXPECT_EQ(Lines(r.out, "ask"), std::vector<std::string>{"ask 11201 yes"});
      // The common area that was being written is erased again.
      const auto t = Commands();
      EXPECT_EQ(std::count(t.begin(), t.end(), "F7:01"), 2);
    }
    TearDown();
  }
}

TEST_P(StartupCheck, NoAnswerGoesOnAndTextsFollowTheLanguage) {
  Peer(kEmpty);
  const auto r = Probe({"--chip", "KZ,4", "--abort", "2,no", "--lang", "en"});
  EXPECT_EQ(Lines(r.out, "result"), std::vector<std::string>{"result 0"}) << r.out;
  EXPECT_EQ(Lines(r.out, "ask"), std::vector<std::string>{"ask 11201 no"});
  EXPECT_EQ(Lines(r.out, "window 13002"), std::vector<std::string>{"window 13002 \"The load finished normally.\""});
  EXPECT_EQ(Lines(r.out, "window 13004").front(), "window 13004 \"Erasing the flash memory.(CMN)\"");
  fs::remove(dir / "root" / "lib" / "strings" / "tgtboot.en.txt");
  const auto ja = Probe({"--chip", "KZ,4", "--lang", "en"});
  ASSERT_EQ(Lines(ja.out, "message").size(), 1u);
  EXPECT_NE(Lines(ja.out, "message")[0].find("message 61858 \"Unable to load the resource file "), std::string::npos);
  EXPECT_EQ(Lines(ja.out, "window 13002"), std::vector<std::string>{"window 13002 \"ロードが正常に終了しました。\""});
}

TEST_P(StartupCheck, CommunicationLogGoesToTheOutputWindow) {
  Peer(std::string(kEmpty) + "Common=8800,02.08.03\nSub=F000,01.00.00\nMonitors=164,01.02.00,1\n"
                               "Areas=0,0 00000000 00000000 fpga.bin\n");
  const auto r = Probe({"--chip", "KZ,4", "--log"});
  const auto lines = Lines(r.out, "display");
  ASSERT_GE(lines.size(), 6u) << r.out;
  // The link kind byte: 1 serial, 4 LAN, 2 USB.
  const std::string kind = std::string(GetParam()) == "tcp" ? "4 " : Usb() ? "2 " : "1 ";
  EXPECT_EQ(lines[0], "display Send:F8 00 41 0" + kind);
  EXPECT_EQ(lines[1], "display \\n");
  EXPECT_EQ(lines[2], "display Recv:00 ");
  EXPECT_EQ(lines[3], "display \\n");
  // Without --log the output window stays empty.
  EXPECT_TRUE(Lines(Probe({"--chip", "KZ,4"}).out, "display").empty());
}

INSTANTIATE_TEST_SUITE_P(Links, StartupCheck, ::testing::Values("pty", "tcp", "usb"));

}  // namespace
