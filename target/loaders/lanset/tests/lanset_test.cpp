// lanset's engine: the text checks and the model list as tables, and the
// reads and writes against emupeer's LAN model (--model lanset) over a
// pseudo-terminal (the monitor's command line) and loopback TCP (the
// 0xD1/0xD0 requests), with what the peer received.
#include "kzlanset/lanset.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "kzcomm/trans.h"
#include "kzsettings/registry.h"
#include "kztest/tool_run.h"
#include "peer.h"
#include "pqdi_fake_host.h"
#include "pqdi_frame.h"

namespace kzlanset {
namespace {

namespace fs = std::filesystem;

TEST(LansetTexts, PortAddressAndMac) {
  struct PortCase {
    const char* text;
    bool good;
    uint16_t value;
  } ports[] = {{"12", true, 12},    {"0012", true, 12}, {"12 ", true, 12}, {"12x", false, 0},
               {"", false, 0},      {" 12", false, 0},  {"70000", true, 4464}, {"5000\t9", true, 5000}};
  for (const PortCase& c : ports) {
    uint16_t v = 0;
    EXPECT_EQ(ParsePort(c.text, v), c.good) << c.text;
    if (c.good) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  struct DottedCase {
    const char* text;
    bool good;
    uint8_t b[4];
  } dotted[] = {{"192.168.0.300", true, {192, 168, 0, 44}}, {"10..0.1", true, {10, 0, 0, 1}},
                {" \t10.0.0.1", true, {10, 0, 0, 1}},     {"1.2.3", false, {}},
                {"1.2.3.4.5", false, {}},                 {"1234.1.1.1", false, {}},
                {"1.2.3.4 ", false, {}},                  {"", false, {}}};
  for (const DottedCase& c : dotted) {
    uint8_t b[4] = {};
    EXPECT_EQ(ParseDotted(c.text, b), c.good) << c.text;
    if (c.good) {
      EXPECT_EQ(std::vector<uint8_t>(b, b + 4), std::vector<uint8_t>(c.b, c.b + 4)) << c.text;
    }
  }
  struct MacCase {
    const char* text;
    bool good;
  } macs[] = {{"02:00:00:00:00:01", true}, {"2:0:0:0:0:1", true},   {"02:::::", true},
              {"00:00:00:00:00:01", false}, {"03:00:00:00:00:01", false}, {"02:00:00:00:00:01:", false},
              {"002:00:00:00:00:01", false}, {"02:00:00:00:0g:01", false}, {"", false}};
  for (const MacCase& c : macs) {
    uint8_t m[6] = {};
    EXPECT_EQ(ParseLocalMac(c.text, m), c.good) << c.text;
  }
  const uint8_t mac[6] = {0, 0, 0x87, 0xA, 0xB, 0xC};
  const uint8_t ip[4] = {192, 168, 0, 1};
  EXPECT_EQ(FormatMac(mac), "00:00:87:0A:0B:0C");
  EXPECT_EQ(FormatDotted(ip), "192.168.0.1");
  EXPECT_EQ(FormatPort(65535), "65535");
}

TEST(LansetTexts, FormChecksInOrder) {
  struct Case {
    FormTexts texts;
    int protocol;
    int message, field;
  } cases[] = {
      {{"00:00:00:00:00:01", "1.2.3.4", "5000", "255.0.0.0", 1}, 1, 8002, 3003},
      {{"00:00:00:00:00:01", "1.2.3.4", "5000", "255.0.0.0", 0}, 1, 0, 0},  // the local address is not asked for
      {{"02:00:00:00:00:01", "1.2.3", "x", "", 1}, 3, 8003, 3005},
      {{"", "1.2.3.4", "x", "", 0}, 3, 8004, 3006},
      {{"", "1.2.3.4", "80", "255.255", 0}, 3, 8007, 3022},
      {{"", "1.2.3.4", "80", "255.255", 0}, 1, 0, 0},  // no mask on the command line
  };
  for (const Case& c : cases) {
    LanAddressRecord w;
    int field = -1;
    EXPECT_EQ(CheckForm(c.texts, c.protocol, w, field), c.message) << c.texts.ip << " " << c.texts.port;
    EXPECT_EQ(field, c.field);
  }
}

TEST(LansetModels, DebuggerLines) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    size_t count;
    bool serial, usb, lan;
    int protocol, pid;
    const char* model;
  } cases[] = {
      {"RS, USB, LAN", {"0,QE7320,RS/9600/38400,1,0,0,3", "0,QE7320,USB/8194", "0,QE7320,LAN"}, 1, true, true, true, 3,
       8194, "QE7320"},
      // The USB line of a model already named still counts.
      {"RS, LAN, USB", {"0,QE7320,RS/9600,1,0,0,3", "0,QE7320,LAN", "0,QE7320,USB/8194"}, 1, true, true, true, 3, 8194,
       "QE7320"},
      {"QE7310 LAN line", {"0,QE7310,RS/9600,1,0,0,1", "0,QE7310,LAN"}, 1, true, false, false, 1, 0, "QE7310"},
      {"not an emulator", {"1,SIM,RS/9600,1,0,0,1"}, 0, false, false, false, 0, 0, ""},
      {"LAN before RS", {"0,QE7320,LAN", "0,QE7320,USB/1"}, 0, false, false, false, 0, 0, ""},
      {"unnamed", {"0,QE7210,RS/9600,1,0,0,1"}, 1, true, false, false, 1, 0, ""},
  };
  for (const Case& c : cases) {
    std::vector<LanModelEntry> models;
    std::string rs;
    for (const auto& l : c.lines) AddDebuggerLine(models, rs, l);
    ASSERT_EQ(models.size(), c.count) << c.name;
    if (!c.count) continue;
    const LanModelEntry& e = models[0];
    EXPECT_EQ(e.name, c.model) << c.name;
    EXPECT_EQ(e.serial, c.serial) << c.name;
    EXPECT_EQ(e.usb, c.usb) << c.name;
    EXPECT_EQ(e.lan, c.lan) << c.name;
    EXPECT_EQ(e.protocol, c.protocol) << c.name;
    EXPECT_EQ(e.usbProductId, c.pid) << c.name;
  }
  std::vector<LanModelEntry> many;
  std::string rs;
  for (int i = 0; i < 20; ++i) AddDebuggerLine(many, rs, "0,M" + std::to_string(i) + ",RS/9600,1,0,0,1");
  EXPECT_EQ(many.size(), kMaxModels);
}

TEST(LansetModels, DefinitionFilesInFamilyOrder) {
  const fs::path root = fs::current_path() / "lanset_lib";
  for (const char* code : {"352", "733", "604"}) fs::create_directories(root / code);
  std::ofstream(root / "604" / "Pd604.def") << "[DbgList]\nDebugger0=0,QE7320,RS/9600,1,0,0,3\nDebugger1=0,QE7320,LAN\n";
  std::ofstream(root / "352" / "Pd352.def") << "[DbgList]\nDebugger0=0,QE7210,RS/9600/19200,1,0,0,1\n"
                                               "Debugger1=0,QE7210,LAN\nDebugger3=0,QE7330,RS,1,0,0,1\n";
  const auto models = ReadModelList(root.string());
  ASSERT_EQ(models.size(), 2u);  // the gap after Debugger1 ends that file
  EXPECT_EQ(models[0].name, "QE7210");
  EXPECT_FALSE(models[0].lan);
  EXPECT_EQ(models[0].baudRates, "9600/19200");
  EXPECT_EQ(models[1].name, "QE7320");
  EXPECT_TRUE(models[1].lan);
}

TEST(LansetTexts, SysAnswer) {
  const std::string tail = "Global-0000870A0B0C\nLocal-020000000001\nTCP/IP   address=C0A80A05\nPORT address=1388\n";
  LanAddressRecord r;
  r.mask[0] = 255;
  ASSERT_TRUE(ParseSysAnswer("ETHERNET address=Local-020000000001\n" + tail, r));
  EXPECT_EQ(r.macKind, 1);
  EXPECT_EQ(FormatMac(r.universal), "00:00:87:0A:0B:0C");
  EXPECT_EQ(FormatMac(r.local), "02:00:00:00:00:01");
  EXPECT_EQ(FormatDotted(r.ip), "192.168.10.5");
  EXPECT_EQ(r.port, 5000);
  EXPECT_EQ(r.mask[0], 255);  // kept
  EXPECT_FALSE(ParseSysAnswer("ETHERNET address=\n" + tail, r));
  EXPECT_FALSE(ParseSysAnswer("ETHERNET address=Global-0000870A0B0C\nGlobal-0000870A0B0C\nLocal-02000000000", r));
  EXPECT_FALSE(ParseSysAnswer("ETHERNET address=Global-00008G0A0B0C\n" + tail, r));
}

// ------------------------------------------------------------ over links
constexpr const char* kState =
    "[Lanset]\nSys=SYS\\r\\nETHERNET address=Global-0000870A0B0C\\r\\nGlobal-0000870A0B0C\\r\\n"
    "Local-020000000009\\r\\nTCP/IP   address=C0A80A05\\r\\nPORT address=1388\\r\\n\n"
    "Ip=0A000001\nMask=FFFF0000\nMac=0000870A0B0C\nPort=8000\n";

struct LansetLink : ::testing::Test {
  kzframe::testing::FakeHost host;
  std::unique_ptr<kzcomm::testing::PeerProcess> peer;
  LanSettings settings;

  void SetUp() override {
    kzframe::InstallHostTables(host.Tables());
    kzcomm::TransSetPolicy(kzcomm::LansetPolicy());
    settings.models = {{"QE7320", "9600/115200", 8194, 3, true, true, true},
                       {"QE7210", "9600/115200", 0, 1, true, false, false}};
  }
  void TearDown() override {
    kzcomm::TransCloseDevice();
    kzcomm::TransSetPolicy(kzcomm::BackEndPolicy());
    kzsettings::Registry::user().delete_value(kzsettings::Root::current_user, "Software\\kzsuite\\Comm", "kvicesv");
    kzframe::ResetFrame();
  }
  void Start(const std::string& link, const std::string& model) {
    std::ofstream("lanset.ini") << kState;
    peer = std::make_unique<kzcomm::testing::PeerProcess>(
        link, std::vector<std::string>{"--model", "lanset", "--state", "lanset.ini"});
    ASSERT_TRUE(peer->ok());
    settings.chosen = model;
    if (link == "pty") {
      settings.linkKind = kLinkSerial;
      settings.serialPort = peer->where();
      settings.baud = "115200";
    } else if (link == "usb") {
      settings.linkKind = kLinkUsb;
      settings.usbLibrary = kztest::aid_path("fakeusb") + "/usbxfer.so";
      ::setenv("KZ_FAKEUSB", peer->where().c_str(), 1);
    } else {
      settings.linkKind = kLinkTcp;
      settings.host = "127.0.0.1";
      kzsettings::Registry::user().set(kzsettings::Root::current_user, "Software\\kzsuite\\Comm", "kvicesv",
                                       kzsettings::Value::dword(uint32_t(std::stoul(peer->where()))));
    }
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const auto& l : peer->Log("TXT")) out.push_back(l.substr(4));
    return out;
  }
};

TEST_F(LansetLink, CommandLineReadAndWrite) {
  Start("pty", "QE7210");
  ASSERT_TRUE(ReadSettings(settings));
  EXPECT_EQ(settings.read.macKind, 0);
  EXPECT_EQ(FormatMac(settings.read.universal), "00:00:87:0A:0B:0C");
  EXPECT_EQ(FormatMac(settings.read.local), "02:00:00:00:00:09");
  EXPECT_EQ(FormatDotted(settings.read.ip), "192.168.10.5");
  EXPECT_EQ(settings.read.port, 5000);
  auto texts = Texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "\"SYS\"");
  // The local kind writes its address; values in upper-case hex.
  int field = 0;
  ASSERT_EQ(CheckForm({"02:00:00:00:00:01", "192.168.10.6", "4660", "", 1}, 1, settings.write, field), 0);
  ASSERT_TRUE(WriteSettings(settings));
  texts = Texts();
  ASSERT_GE(texts.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(texts.end() - 4, texts.end()),
            (std::vector<std::string>{"\"LA Local\"", "\"LAN 020000000001\"", "\"IP C0A80A06\"", "\"PORT 1234\""}));
}

TEST_F(LansetLink, BinaryReadAndWrite) {
  Start("tcp", "QE7320");
  settings.read.macKind = 1;
  ASSERT_TRUE(ReadSettings(settings));
  EXPECT_EQ(settings.read.macKind, 1);  // not carried by the request
  EXPECT_EQ(FormatDotted(settings.read.ip), "10.0.0.1");
  EXPECT_EQ(FormatDotted(settings.read.mask), "255.255.0.0");
  EXPECT_EQ(FormatMac(settings.read.universal), "00:00:87:0A:0B:0C");
  EXPECT_EQ(settings.read.port, 8000);
  int field = 0;
  ASSERT_EQ(CheckForm({"", "10.0.0.2", "8001", "255.255.255.0", 0}, 3, settings.write, field), 0);
  ASSERT_TRUE(WriteSettings(settings));
  const auto requests = peer->Log("REQ");
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].substr(requests[1].find(' ', 4) + 1),
            "D0 00 0A 00 00 02 FF FF FF 00 1F 41 00 00 00 00 00 00 00");
  // The peer took them: a new read gives them back.
  ASSERT_TRUE(ReadSettings(settings));
  EXPECT_EQ(FormatDotted(settings.read.ip), "10.0.0.2");
  EXPECT_EQ(settings.read.port, 8001);
}

// Over USB the link is opened (the transfer library loaded) for a model of
// either protocol; only the binary requests then run.
TEST_F(LansetLink, UsbLinkIsOpenedForEitherProtocol) {
  struct Case {
    const char* model;
    bool ok;
    const char* open;
  } cases[] = {{"QE7320", true, "OPEN 8194"}, {"QE7210", false, "OPEN 0"}};
  for (const Case& c : cases) {
    Start("usb", c.model);
    EXPECT_EQ(ReadSettings(settings), c.ok) << c.model;
    EXPECT_EQ(WriteSettings(settings), c.ok) << c.model;
    EXPECT_EQ(peer->Log("OPEN"), (std::vector<std::string>{c.open, c.open})) << c.model;
    EXPECT_EQ(peer->Log("REQ").size(), c.ok ? 2u : 0u) << c.model;
    EXPECT_TRUE(Texts().empty()) << c.model;
    kzcomm::TransCloseDevice();
  }
}

TEST_F(LansetLink, CommandLineOnlyOverSerial) {
  Start("tcp", "QE7210");
  settings.linkKind = kLinkUsb;
  EXPECT_FALSE(ReadSettings(settings));
  settings.linkKind = kLinkTcp;
  EXPECT_FALSE(ReadSettings(settings));
  EXPECT_TRUE(peer->Log("REQ").empty());
  EXPECT_TRUE(Texts().empty());
}

}  // namespace
}  // namespace kzlanset
