// The main frame on the window bus, from outside: ideprobe runs the IDE on
// fake modules; this test finds its frame by class, sends it copy data and
// registered messages, and reads what the modules were given.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "kzipc/bus.h"
#include "kzipc/ipc.h"
#include "kzsettings/registry.h"
#include "kzsys/process.h"
#include "kztest/tool_run.h"

namespace {

namespace fs = std::filesystem;

TEST(FrameBus, OtherProgramsFindTheFrameAndReachItsModules) {
  char t[] = "/tmp/kzframebus-XXXXXX";
  ASSERT_NE(::mkdtemp(t), nullptr);
  const fs::path dir = t;
  const fs::path bus_folder = dir / "run/kzsuite/bus";
  fs::create_directories(bus_folder);
  for (const fs::path& p : {dir / "run", dir / "run/kzsuite", bus_folder}) ::chmod(p.c_str(), 0700);
  fs::create_directories(dir / "mods");
  {
    kzsettings::Registry reg((dir / "reg").string());
    const std::string root = "Software\\Korvane\\Veltrix\\60\\Veltrix604\\AddinDLL\\";
    for (const auto& [key, file, fake] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {"Common", "cmn", "fake20"}, {"Manager", "man", "fake20"}, {"Debugger", "deb", "fake20"}, {"VIDA", "vida", "fakecust20"}}) {
      const fs::path so = dir / "mods" / (file + ".so");
      fs::copy_file(fs::path(kztest::aid_path("fakemods")) / (fake + ".so"), so);
      reg.set(kzsettings::Root::current_user, root + key, "PathName", kzsettings::Value::sz(so.string()));
    }
  }
  std::ofstream(dir / "mods/vida.fake") << "zipcbridgeReceivedMessage=9\n";
  std::ofstream(dir / "p.probe") << "startup\nipcwait 600000 " + (dir / "done").string() + "\n";
  kztest::RunOptions o;
  o.cwd = dir;
  o.env = {"QT_QPA_PLATFORM=offscreen", "KZSUITE_HELD_KEYS", "XDG_RUNTIME_DIR=" + (dir / "run").string(),
           "HOME=" + dir.string()};
  o.out_file = dir / "probe.out";
  o.err_file = dir / "probe.err";
  const pid_t probe =
      kztest::start({kztest::aid_path("ideprobe"), "--registry", (dir / "reg").string(), (dir / "p.probe").string()}, o);
  ASSERT_GT(probe, 0);
  struct Ending {
    pid_t pid;
    bool waited = false;
    ~Ending() {
      if (!waited) {
        ::kill(pid, SIGKILL);
        kzsys::wait_process(pid);
      }
    }
  } ending{probe};

  kzipc::Bus bus(bus_folder.string());
  bus.set_identity("VIDA EmulatorV5.0 Class", "emulator");
  const auto frame = bus.wait_endpoint("VeltrixDesk604", 600000);
  ASSERT_TRUE(frame) << kztest::read_file(dir / "probe.err");
  EXPECT_EQ(frame->pid, probe);
  EXPECT_FALSE(frame->paired);
  EXPECT_EQ(bus.send(*frame, 7, std::string("txIpc Connect")), 0u);
  EXPECT_FALSE(bus.timed_out());
  EXPECT_EQ(bus.send_message(*frame, "VIDA-REZ INTERFACE", 4, 2), 9u);
  EXPECT_EQ(bus.send_message(*frame, "VIDA-Veltrix Project", 5, -6), 9u);
  // Find-replace's lParam is a record of the IDE's own: never from outside.
  EXPECT_EQ(bus.send_message(*frame, "commdlg_FindReplace", 3, 4), 0u);
  EXPECT_EQ(bus.send_message(*frame, "another message", 0, 0), 0u);
  // Senders that stall inside their frame hold nothing up: the window
  // still answers the next one at once (ten of them would hold a loop that
  // read each frame to its end for ten seconds).
  {
    std::vector<std::unique_ptr<kzipc::Connection>> stalled;
    std::string error;
    for (int i = 0; i < 10; ++i) {
      stalled.push_back(kzipc::connect(frame->path, error));
      ASSERT_TRUE(stalled.back()) << error;
      ::send(stalled.back()->fd(), "\0\0\0", 3, MSG_NOSIGNAL);
    }
    EXPECT_EQ(bus.send_message(*frame, "VIDA-REZ INTERFACE", 8, 9), 9u);
    EXPECT_FALSE(bus.timed_out());
  }
  // Senders keep their connection for further frames; more senders than
  // the frame holds drop the oldest connections (this sender's first),
  // and each dropped sender's next frame is still answered.
  {
    std::vector<std::unique_ptr<kzipc::Bus>> others;
    for (int round = 0; round < 2; ++round) {
      for (int i = 0; i < 20; ++i) {
        if (round == 0) others.push_back(std::make_unique<kzipc::Bus>(bus_folder.string()));
        EXPECT_EQ(others[i]->send_message(*frame, "VIDA-REZ INTERFACE", 1, 2), 9u) << round << " " << i;
      }
      EXPECT_EQ(bus.send_message(*frame, "VIDA-REZ INTERFACE", 3, 4), 9u) << round;
      EXPECT_FALSE(bus.timed_out());
    }
  }
  // The title follows the window's (empty when the frame is made, set once
  // the modules are loaded).
  const auto found = bus.find("VeltrixDesk604");
  ASSERT_EQ(found.size(), 1u);
  const std::string title = found[0].title;
  EXPECT_NE(title, "");
  std::ofstream(dir / "done") << "";
  EXPECT_EQ(kzsys::wait_process(probe), 0) << kztest::read_file(dir / "probe.err");
  ending.waited = true;
  // The endpoint ends with the window.
  EXPECT_TRUE(bus.find("VeltrixDesk604").empty());
  const std::string out = kztest::read_file(dir / "probe.out");
  for (const char* m : {"cmn", "man", "deb", "vida"})
    EXPECT_NE(out.find("fake " + std::string(m) + " OnCopyData ptr ptr from VIDA EmulatorV5.0 Class \"emulator\" 7 \"txIpc Connect\"\n"),
              std::string::npos)
        << out;
  EXPECT_NE(out.find("fake vida zipcbridgeReceivedMessage \"registered\" 4 2\n"), std::string::npos) << out;
  EXPECT_NE(out.find("fake vida zipcbridgeReceivedMessage \"registered\" 5 -6\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("FindReplaceCmd"), std::string::npos) << out;
  EXPECT_NE(kztest::read_file(dir / "probe.err").find("\"commdlg_FindReplace\" from process"), std::string::npos);
  fs::remove_all(dir);
}

}  // namespace
