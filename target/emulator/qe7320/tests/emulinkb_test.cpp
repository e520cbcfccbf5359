// bin/emulinkb.so against emupeer's QE7320 model over a pseudo-terminal,
// loopback TCP and the fake USB library: each case starts the module afresh
// and compares the requests the peer received and the results.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kzsettings/registry.h"
#include "kzsys/module.h"
#include "pqdi.h"
#include "pqdi_fake_host.h"
#include "pqdi_names.h"
#include "peer.h"

namespace {

using kzcomm::testing::PeerProcess;
using kzframe::testing::FakeHost;

std::string ToolRoot() {
  const char* root = std::getenv("KVTOOL");
  return root ? root : ".";
}
std::string Aids() {
  const char* aids = std::getenv("KZ_AIDS");
  return aids ? aids : "build/aids";
}

#define FN(name) module.function<decltype(&name)>(#name)

class Emulinkb : public ::testing::Test {
 protected:
  void TearDown() override {
    if (module.is_open()) {
      if (auto close = FN(PqdiDeviceClose)) close();
      module.close();
    }
    peer.reset();
    if (!stateDir.empty()) {
      unlink((stateDir + "/state.ini").c_str());
      rmdir(stateDir.c_str());
    }
  }

  // Starts the peer with the state file and the module on a link to it
  // with the chip class; the errors and the peer's log start empty.
  void Start(const std::string& state, uint32_t chipClass = 4, const std::string& link = "pty") {
    char dir[] = "/tmp/emulinkbtest.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    stateDir = dir;
    std::ofstream(stateDir + "/state.ini") << state;
    peer = std::make_unique<PeerProcess>(
        link, std::vector<std::string>{"--model", "qe7320", "--state", stateDir + "/state.ini"});
    ASSERT_TRUE(peer->ok());
    ASSERT_TRUE(module.open(ToolRoot() + "/bin/emulinkb.so")) << module.error();
    ASSERT_EQ(FN(PqdiDllInitialize)(host.Tables()), 0);
    ASSERT_EQ(FN(PqdiEnvSetChip)(chipClass), 0);
    int r = 0;
    if (link == "pty") {
      r = FN(PqdiDeviceOpenRS)(peer->where().c_str(), 115200, 1);
    } else if (link == "tcp") {
      kzsettings::Registry::user().set(kzsettings::Root::current_user, "Software\\kzsuite\\Comm", "kvicesv",
                                       kzsettings::Value::dword(uint32_t(std::stoul(peer->where()))));
      r = FN(PqdiDeviceOpenLAN)("127.0.0.1");
    } else {
      setenv("KZ_FAKEUSB", peer->where().c_str(), 1);
      r = FN(PqdiDeviceOpenUSB)((Aids() + "/fakeusb/usbxfer.so").c_str());
    }
    ASSERT_EQ(r, 0) << ::testing::PrintToString(host.ErrorCodes());
  }
  // Start, then the session's open and the target's initialisation.
  void StartSession(const std::string& state, uint32_t chipClass = 4) {
    Start(state, chipClass);
    ASSERT_EQ(FN(PqdiInitOpen)(), 0) << ::testing::PrintToString(host.ErrorCodes());
    ASSERT_EQ(FN(PqdiInitInfoMCU)(), 0);
    ASSERT_EQ(FN(PqdiInitialize)(), 0) << ::testing::PrintToString(host.ErrorCodes());
    Mark();
    host.ClearErrors();
  }

  // The requests since the last mark, as hexadecimal payloads.
  std::vector<std::string> Sent() const {
    std::vector<std::string> out;
    const std::vector<std::string> lines = peer->Log("REQ");
    for (size_t i = mark; i < lines.size(); ++i) {
      const std::string& l = lines[i];
      const size_t at = l.find(' ', 4);
      out.push_back(at == std::string::npos ? "" : l.substr(at + 1));
    }
    return out;
  }
  void Mark() { mark = peer->Log("REQ").size(); }

  FakeHost host;
  std::unique_ptr<PeerProcess> peer;
  kzsys::ModuleHandle module;
  std::string stateDir;
  size_t mark = 0;
};

using Strings = std::vector<std::string>;

// ------------------------------------------------------------ session
TEST_F(Emulinkb, OpenChecksTheMonitorAgainstTheChip) {
  struct Case {
    const char* state;
    uint32_t chipClass;
    int result;
    std::vector<int> errors;
    Strings sent;
    int chip;
  } cases[] = {
      // Flag byte A 0x04: a connected cable and chip 356, which the monitor lacks.
      {"[Monitor]\nChips=354\nFlagA=0x04\n", 3, -1, {9218}, {"F4 00"}, 356},
      // The monitor has it: the information is read and the link switched.
      {"[Monitor]\nChips=354,356\nFlagA=0x04\n", 3, 0, {}, {"F4 00", "00 00", "F9 00", "F8 00 42 01"}, 356},
      // No cable: the class comes from flag byte B.
      {"[Monitor]\nChips=354\nFlagA=0x02\nFlagB=0x00\n", 4, 0, {}, {"F4 00", "00 00", "F9 00", "F8 00 42 01"}, 354},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    Start(c.state, c.chipClass);
    EXPECT_EQ(FN(PqdiInitOpen)(), c.result);
    EXPECT_EQ(host.ErrorCodes(), c.errors);
    EXPECT_EQ(Sent(), c.sent);
    EXPECT_EQ(FN(PqdiEnvGetChip)(), c.chip);
    EXPECT_EQ(FN(PqdiEnvGetMonitorID)(), c.chip);
    EXPECT_EQ(FN(PqdiInitIsDebugSession)(), c.result == 0 ? 1 : 0);
    uint32_t cable = 9;
    FN(PqdiKZEnvCheckCableConnection)(&cable);
    EXPECT_EQ(cable, std::string(c.state).find("FlagA=0x02") == std::string::npos ? 1u : 0u);
    TearDown();
    host.ClearErrors();
  }
}

TEST_F(Emulinkb, BlockSizesFollowTheLinkKind) {
  for (const auto& [link, size] : std::vector<std::pair<std::string, uint32_t>>{{"pty", 4000}, {"tcp", 31992}, {"usb", 63992}}) {
    SCOPED_TRACE(link);
    Start("", 4, link);
    ASSERT_EQ(FN(PqdiInitOpen)(), 0);
    uint32_t send = 0, receive = 0;
    FN(PqdiEnvReadComNumber)(&send, &receive);
    EXPECT_EQ(send, size);
    EXPECT_EQ(receive, size);
    TearDown();
  }
}

TEST_F(Emulinkb, MonitorInformationIsCachedUntilInitialise) {
  Start("[Monitor]\nVersion=2.15.7\nText=QE7320 v2\n");
  ASSERT_EQ(FN(PqdiInitOpen)(), 0);
  Mark();
  PqdiMonitorInfo info{};
  ASSERT_EQ(FN(PqdiInitReadMonInf)(&info), 0);
  ASSERT_EQ(FN(PqdiInitReadMonInf)(&info), 0);
  EXPECT_EQ(Sent(), Strings{});  // the open read it
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&info);
  EXPECT_EQ(b[4], 2);
  EXPECT_EQ(b[5], 15);
  EXPECT_EQ(b[6], 7);
  EXPECT_EQ(b[19], 9);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 20), 9), "QE7320 v2");
  ASSERT_EQ(FN(PqdiInitialize)(), 0);
  Mark();
  ASSERT_EQ(FN(PqdiInitReadMonInf)(&info), 0);
  ASSERT_EQ(FN(PqdiInitReadMonInf)(&info), 0);
  EXPECT_EQ(Sent(), Strings{"00 00"});
}

TEST_F(Emulinkb, InitialiseSendsItsSteps) {
  Start("[Monitor]\nFlagA=0x04\n[Caps]\nByte=0x0A\n");
  ASSERT_EQ(FN(PqdiInitOpen)(), 0);
  Mark();
  EXPECT_EQ(FN(PqdiInitialize)(), 0);
  const Strings sent = Sent();
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[0], "02 00");
  EXPECT_EQ(sent[1], "19 64");
  EXPECT_EQ(sent[2], "18 64 01 05");  // wait 2, mode 1, watchdog disabled
  EXPECT_EQ(sent[3], "40 00");
  EXPECT_EQ(sent[4].substr(0, 14), "22 00 01 00 18");
  EXPECT_EQ(sent[4].size(), 101u * 3 - 1);
}

TEST_F(Emulinkb, McuSettingsRequests) {
  struct Case {
    const char* what;
    uint32_t chipClass;
    const char* state;
    int (*call)(kzsys::ModuleHandle&);
    int result;
    Strings sent;
    std::vector<int> errors;
  } cases[] = {
      {"auto wait 0 on 354", 3, "[Monitor]\nFlagA=0x00\n",
       [](kzsys::ModuleHandle& m) { return m.function<decltype(&PqdiKZEnvSetAutoWait)>("PqdiKZEnvSetAutoWait")(0); }, -1, {}, {}},
      {"auto wait 0 on 356", 4, "[Monitor]\nFlagA=0x04\n",
       [](kzsys::ModuleHandle& m) { return m.function<decltype(&PqdiKZEnvSetAutoWait)>("PqdiKZEnvSetAutoWait")(0); }, 0, {"18 64 C0 05"}, {}},
      {"watchdog disabled", 4, "[Monitor]\nFlagA=0x04\n",
       [](kzsys::ModuleHandle& m) { return m.function<decltype(&PqdiEnvDisableWatchDog)>("PqdiEnvDisableWatchDog")(); }, 0, {"18 64 01 05"}, {}},
      {"watchdog enabled", 4, "[Monitor]\nFlagA=0x04\n",
       [](kzsys::ModuleHandle& m) { return m.function<decltype(&PqdiEnvEnableWatchDog)>("PqdiEnvEnableWatchDog")(); }, 0, {"18 64 01 01"}, {}},
      {"align modes with a failing reply", 4, "[Monitor]\nFlagA=0x04\n[Errors]\n18=01 80 00 00 00 00 00 00\n",
       [](kzsys::ModuleHandle& m) { return m.function<decltype(&PqdiKZEnvSetAlignMode)>("PqdiKZEnvSetAlignMode")(1, 1); }, -1, {"18 64 01 65"}, {9219}},
      {"resource 2 on 354", 3, "[Monitor]\nFlagA=0x00\n",
       [](kzsys::ModuleHandle& m) { return m.function<decltype(&PqdiKZEnvSetResource)>("PqdiKZEnvSetResource")(2); }, 0, {"18 62 01 07"}, {}},
      {"time-out", 4, "[Monitor]\nFlagA=0x04\n",
       [](kzsys::ModuleHandle& m) { return m.function<decltype(&PqdiDeviceSetTimeOut)>("PqdiDeviceSetTimeOut")(0x1234); }, 0, {"E0 00 00 00 12 34 01"}, {}},
      {"clear timer", 4, "[Monitor]\nFlagA=0x04\n",
       [](kzsys::ModuleHandle& m) { return m.function<decltype(&PqdiEnvClearTimer)>("PqdiEnvClearTimer")(); }, 0, {"44 00 01"}, {}},
      {"watch voltage", 4, "[Monitor]\nFlagA=0x04\n",
       [](kzsys::ModuleHandle& m) { return m.function<decltype(&PqdiKZEnvSetWatchVolt)>("PqdiKZEnvSetWatchVolt")(0xC0, 0x50); }, 0, {"13 00 C0 50"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(c.state, c.chipClass);
    ASSERT_EQ(FN(PqdiInitOpen)(), 0);
    Mark();
    host.ClearErrors();
    EXPECT_EQ(c.call(module), c.result);
    EXPECT_EQ(Sent(), c.sent);
    EXPECT_EQ(host.ErrorCodes(), c.errors);
    TearDown();
    host.ClearErrors();
  }
}

TEST_F(Emulinkb, SettingsAreStoredAfterTheirReply) {
  Start("[Monitor]\nFlagA=0x04\n[Caps]\nByte=0x80\n[Errors]\n18=01 80 00 00 00 00 00 00\n");
  ASSERT_EQ(FN(PqdiInitOpen)(), 0);
  // The capabilities' settings request meets the error reply.
  EXPECT_EQ(FN(PqdiInitInfoMCU)(), 0);
  EXPECT_EQ(FN(PqdiKZEnvGetKZexInfo)(), 1);
  EXPECT_EQ(FN(PqdiEnvDisableWatchDog)(), 0);
  uint32_t v = 9;
  FN(PqdiEnvReadWatchDog)(&v);
  EXPECT_EQ(v, 0u);
  EXPECT_EQ(FN(PqdiEnvEnableWatchDog)(), 0);
  FN(PqdiEnvReadWatchDog)(&v);
  EXPECT_EQ(v, 1u);
  uint32_t a = 0, b = 0;
  FN(PqdiKZEnvSetAlignMode)(1, 1);
  FN(PqdiKZEnvReadAlignMode)(&a, &b);
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 1u);
  uint32_t wait = 0;
  EXPECT_EQ(FN(PqdiKZEnvSetAutoWait)(3), 0);
  FN(PqdiKZEnvReadAutoWait)(&wait);
  EXPECT_EQ(wait, 3u);
}

TEST_F(Emulinkb, CloseSwitchesTheLinkBackToDleFrames) {
  Start("[Link]\nQuery=10 02\n");
  ASSERT_EQ(FN(PqdiInitOpen)(), 0);
  Mark();
  ASSERT_EQ(FN(PqdiInitClose)(), 0);
  EXPECT_EQ(Sent(), (Strings{"01 00", "F8 00 41 01"}));
  EXPECT_EQ(FN(PqdiInitIsDebugSession)(), 0);
  // The peer reads DLE frames again: a request after the close is answered.
  Mark();
  EXPECT_EQ(FN(PqdiDeviceSetTimeOut)(5), 0);
  EXPECT_EQ(Sent(), Strings{"E0 00 00 00 00 05 01"});
  EXPECT_EQ(FN(PqdiDeviceGetTimeOut)(), 5);
}

TEST_F(Emulinkb, DebuggerInformation) {
  ASSERT_TRUE(module.open(ToolRoot() + "/bin/emulinkb.so"));
  PqdiDebInfo info{};
  ASSERT_EQ(FN(PqdiDllGetDebInformation)(&info), 0);
  EXPECT_EQ(info.debugType, 0u);
  EXPECT_EQ(info.linkKind, 2u);
  struct Descriptor {
    uint32_t first, second;
    const uint32_t* list;
  };
  const auto* one = static_cast<const Descriptor*>(info.record1);
  const auto* two = static_cast<const Descriptor*>(info.record2);
  EXPECT_EQ(one->first, 0u);
  EXPECT_EQ(one->second, 1u);
  EXPECT_EQ(two->second, 3u);
  EXPECT_EQ((std::vector<uint32_t>(two->list, two->list + 4)), (std::vector<uint32_t>{9600, 38400, 115200, 0}));
  EXPECT_EQ((std::vector<uint32_t>(info.limit, info.limit + 4)), (std::vector<uint32_t>{4, 4096, 4, 100}));
  // Every name of the interface but the common-handle one.
  int missing = 0;
#define X(name) missing += module.symbol(#name) ? 0 : 1;
  PQDI_ENTRY_NAMES(X)
#undef X
  EXPECT_EQ(missing, 1);
  EXPECT_EQ(module.symbol("PqdiDllSetCommonHandle"), nullptr);
}

// ------------------------------------------------------------ registers
TEST_F(Emulinkb, RegisterRequests) {
  StartSession("[Registers]\nR17=0x11223344\nR23=0x1000\n");
  uint32_t v = 0;
  EXPECT_EQ(FN(PqdiRegRead)(17, &v), 0);
  EXPECT_EQ(v, 0x11223344u);
  EXPECT_EQ(Sent(), Strings{"21 00 80 00 00 01 00 01"});
  Mark();
  EXPECT_EQ(FN(PqdiRegWrite)(16, 0xFFFFFC00u), 0);
  EXPECT_EQ(Sent(), Strings{"20 00 80 00 00 00 00 01 FF FF FC 00"});
  Mark();
  EXPECT_EQ(FN(PqdiRegWrite)(16, 0xFFFFFC01u), -1);
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{6});
  host.ClearErrors();
  EXPECT_EQ(FN(PqdiRegRead)(24, &v), -1);
  EXPECT_EQ(FN(PqdiRegWrite)(24, 0), -1);
  EXPECT_EQ(Sent(), Strings{});
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{});
  uint32_t all[25];
  std::fill(all, all + 25, 0xEEEEEEEEu);
  ASSERT_EQ(FN(PqdiRegReadAll)(all), 0);
  EXPECT_EQ(all[16], 0xFFFFFC00u);
  EXPECT_EQ(all[17], 0x11223344u);
  EXPECT_EQ(all[23], 0x1000u);
  EXPECT_EQ(all[24], 0xEEEEEEEEu);
  EXPECT_EQ(Sent().back().substr(0, 14), "22 00 02 00 18");
}

TEST_F(Emulinkb, FailedRegisterListLeavesTheWords) {
  Start("[Errors]\n22=01 42 00 00 00 00 00 00\n[Registers]\nR0=5\n");
  ASSERT_EQ(FN(PqdiInitOpen)(), 0);
  uint32_t all[24];
  std::fill(all, all + 24, 7u);
  EXPECT_EQ(FN(PqdiRegReadAll)(all), -1);
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{1025});
  EXPECT_EQ(all[0], 7u);
  // The error reply was for one request only.
  EXPECT_EQ(FN(PqdiRegReadAll)(all), 0);
  EXPECT_EQ(all[0], 5u);
}

}  // namespace
