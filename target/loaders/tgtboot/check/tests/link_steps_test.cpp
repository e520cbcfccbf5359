// tgtboot's link steps against emupeer's QE7320 model (its [Loader]
// state) over a pseudo-terminal and loopback TCP: the requests the peer
// received, the parsed environment and the result codes of failures.
#include "kztgtboot/link_steps.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "pqdi_frame.h"
#include "kzsettings/registry.h"
#include "peer.h"
#include "pqdi_fake_host.h"

namespace kztgtboot {
namespace {

using kzcomm::testing::PeerProcess;

constexpr const char* kState =
    "[Loader]\nBoardId=1234\nLoader=7000,02.01.00\nCommon=8800,02.08.03\nSub=F000,FF.FF.FF\nStatus=F9 FF 00\n"
    "Monitors=162,01.02.00,3\nMask=0F\nAreas=1,2,0123ABCD,01D2C3B4,fpga/a.bit;2,\n";

struct LinkSteps : ::testing::Test {
  kzframe::testing::FakeHost host;
  std::unique_ptr<PeerProcess> peer;
  std::string statePath;

  void SetUp() override {
    kzframe::InstallHostTables(host.Tables());
    kzcomm::TransSetPolicy(kzcomm::BackEndPolicy());
  }
  void TearDown() override {
    kzcomm::TransCloseDevice();
    kzsettings::Registry::user().delete_value(kzsettings::Root::current_user, "Software\\kzsuite\\Comm", "kvicesv");
    kzframe::ResetFrame();
    peer.reset();
  }
  // Starts the peer on the link with the state and opens tgtboot's link to it.
  void Start(const std::string& link, const std::string& state) {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    statePath = std::string(info->name()) + ".ini";
    std::ofstream(statePath) << state;
    peer = std::make_unique<PeerProcess>(link, std::vector<std::string>{"--model", "qe7320", "--state", statePath});
    ASSERT_TRUE(peer->ok());
    DebugSetup setup;
    if (link == "pty") {
      setup.deviceKind = kztargetdef::kLinkSerial;
      setup.serialPort = peer->where();
      setup.baudRate = 115200;
    } else {
      setup.deviceKind = kztargetdef::kLinkLan;
      setup.hostName = "127.0.0.1";
      kzsettings::Registry::user().set(kzsettings::Root::current_user, "Software\\kzsuite\\Comm", "kvicesv",
                                       kzsettings::Value::dword(uint32_t(std::stoul(peer->where()))));
    }
    CheckError error;
    ASSERT_EQ(OpenEmulatorLink(setup, 0, "", error), 0);
    deviceKind = setup.deviceKind;
  }
  std::vector<std::string> Requests() const {
    std::vector<std::string> out;
    for (const auto& line : peer->Log("REQ")) {
      const size_t at = line.find(' ', 4);
      out.push_back(at == std::string::npos ? "" : line.substr(at + 1));
    }
    return out;
  }
  int deviceKind = 0;
};

TEST_F(LinkSteps, ModeEnvironmentAndAreasOverEachLink) {
  for (const char* link : {"pty", "tcp"}) {
    SCOPED_TRACE(link);
    Start(link, kState);
    CheckError error;
    ASSERT_EQ(SetLinkMode(deviceKind, error), 0);
    int variant = -1;
    MonitorEnvironmentRecord env;
    ASSERT_EQ(ReadMonitorEnvironment(kModelQE7320, 0, variant, env, error), 0) << error.code;
    FpgaAreaTable areas;
    ASSERT_EQ(ReadFpgaAreas(areas, error), 0) << error.code;
    EXPECT_FALSE(error.flag);

    EXPECT_EQ(Requests(), (std::vector<std::string>{std::string("F8 00 41 ") + (deviceKind ? "04" : "01"), "F4 00",
                                                    "F6 00"}));
    EXPECT_EQ(env.boardId, 0x1234);
    EXPECT_EQ(env.common.number(), 0x020803u);
    EXPECT_FALSE(env.sub.present());
    EXPECT_TRUE(env.flagA);  // bit 1 of byte 19 clear
    EXPECT_EQ(variant, 3);   // bit 2 of byte 19 clear
    ASSERT_EQ(env.monitors.size(), 1u);
    EXPECT_EQ(env.monitors[0].program.id, 0x162);
    EXPECT_EQ(env.monitors[0].area, 3);
    EXPECT_EQ(areas.validMask, 0x0Fu);
    ASSERT_EQ(areas.areas.size(), 2u);
    EXPECT_EQ(areas.areas[0].port, 2);
    EXPECT_EQ(areas.areas[0].file, "fpga/a.bit");
    EXPECT_EQ(areas.areas[1].file, "");
    TearDown();
  }
}

TEST_F(LinkSteps, ErrorRepliesAndOverstatedCounts) {
  Start("pty", std::string(kState) + "Count=9\n[Errors]\nF6=01 42 00\n");
  CheckError error;
  int variant = -1;
  MonitorEnvironmentRecord env;
  ASSERT_EQ(ReadMonitorEnvironment(kModelQE7320, 0, variant, env, error), 0);
  EXPECT_EQ(env.monitors.size(), 1u);  // the count said 9
  FpgaAreaTable areas;
  EXPECT_EQ(ReadFpgaAreas(areas, error), -1);
  EXPECT_EQ(error.code, 0x1042);
  ASSERT_EQ(ReadFpgaAreas(areas, error), 0);  // the error was for one request
  EXPECT_FALSE(error.flag);
}

TEST_F(LinkSteps, SelectAndChangeMonitor) {
  Start("pty", std::string(kState) + "[Errors]\nF0=01 17 00\n");
  CheckError error;
  kzsys::ManualClock clock;
  EXPECT_EQ(ChangeMonitor(0x164, clock, error), -1);
  EXPECT_EQ(error.code, 0x1017);
  EXPECT_EQ(clock.sleeps(), 0u);  // no pause after a refusal
  ASSERT_EQ(SelectAreas({{3, 0, "/l/a.bit"}, {1, 2, "/l/b.bit"}}, error), 0);
  ASSERT_EQ(ChangeMonitor(0x164, clock, error), 0);
  EXPECT_EQ(clock.now_ms(), 2000u);
  EXPECT_EQ(SelectAreas({{3, 0, "/l/a.bit"}, {1, 2, ""}}, error), -1);
  EXPECT_EQ(error.code, 519);
  EXPECT_EQ(Requests(), (std::vector<std::string>{"F0 00 01 64", "FA 00 02 03 01", "F0 00 01 64"}));
}

TEST_F(LinkSteps, OpenFailures) {
  struct Case {
    const char* name;
    int kind;
    const char* port;
    int baud;
    int result;
  } cases[] = {
      {"unknown kind", -1, "", 9600, 2},
      {"no speed", kztargetdef::kLinkSerial, "/dev/null", -1, 515},
      {"not a serial port", kztargetdef::kLinkSerial, "/dev/null", 9600, 515},
  };
  for (const auto& c : cases) {
    DebugSetup setup;
    setup.deviceKind = c.kind;
    setup.serialPort = c.port;
    setup.baudRate = c.baud;
    CheckError error;
    EXPECT_EQ(OpenEmulatorLink(setup, 0, "", error), c.result) << c.name;
    EXPECT_EQ(error.flag, c.result != 0) << c.name;
    kzcomm::TransCloseDevice();
  }
  EXPECT_EQ(LoaderLinkModeRequest(kztargetdef::kLinkUsb), (std::vector<uint8_t>{0xF8, 0x00, 0x41, 0x02}));
}

}  // namespace
}  // namespace kztgtboot
