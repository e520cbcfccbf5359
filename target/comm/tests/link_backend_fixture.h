// The fixture of the link back-ends' tests: a module of bin/ against one of
// emupeer's models, each case with a fresh module and peer.
#pragma once

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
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

class LinkBackEnd : public ::testing::Test {
 protected:
  LinkBackEnd(std::string moduleName, std::string modelName)
      : moduleName_(std::move(moduleName)), modelName_(std::move(modelName)) {}
  void TearDown() override {
    if (module.is_open()) {
      if (auto close = FN(PqdiDeviceClose)) close();
      module.close();
    }
    peer.reset();
    // A test that starts again leaves a folder per start.
    std::error_code ec;
    for (const std::string& dir : stateDirs_) std::filesystem::remove_all(dir, ec);
  }

  // Starts the peer with the state file and the module on a link to it
  // with the chip class; the errors and the peer's log start empty.
  void Start(const std::string& state, uint32_t chipClass = 4, const std::string& link = "pty") {
    char dir[] = "/tmp/linkbackend.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    stateDir = dir;
    stateDirs_.push_back(stateDir);
    std::ofstream(stateDir + "/state.ini") << state;
    std::vector<std::string> options{"--model", modelName_, "--state", stateDir + "/state.ini"};
    options.insert(options.end(), peerOptions.begin(), peerOptions.end());
    if (parallelPort) {
      // The peer's printer port: a FIFO that LPT2 names.
      const std::string lpt = stateDir + "/lpt";
      ASSERT_EQ(mkfifo(lpt.c_str(), 0600), 0);
      options.insert(options.end(), {"--parallel", lpt});
      kzsettings::Registry::user().set(kzsettings::Root::current_user, "Software\\kzsuite\\Comm\\Ports", "LPT2",
                                       kzsettings::Value::sz(lpt));
    }
    peer = std::make_unique<PeerProcess>(link, options);
    ASSERT_TRUE(peer->ok());
    ASSERT_TRUE(module.open(ToolRoot() + "/bin/" + moduleName_)) << module.error();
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
  // The peer logs what it did after it answered: its lines are awaited.
  bool AwaitLog(const std::string& head, size_t count) { return peer->AwaitLog(head, count); }

  FakeHost host;
  bool parallelPort = false;  // Start gives the peer a printer port
  std::vector<std::string> peerOptions;  // more of the peer's switches
  std::unique_ptr<PeerProcess> peer;
  kzsys::ModuleHandle module;
  std::string stateDir;
  std::vector<std::string> stateDirs_;
  size_t mark = 0;

 private:
  std::string moduleName_, modelName_;
};

class Emulinkb : public LinkBackEnd {
 protected:
  Emulinkb() : LinkBackEnd("emulinkb.so", "qe7320") {}
};

using Strings = std::vector<std::string>;

[[maybe_unused]] std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string out;
  char b[4];
  for (uint8_t v : bytes) {
    std::snprintf(b, sizeof b, out.empty() ? "%02X" : " %02X", v);
    out += b;
  }
  return out;
}

}  // namespace
