// dbgcli debugging a program on emupeer's debug monitor model through
// bin/monlink.so, over a pseudo-terminal and the fake USB: the command
// file's transcript and every request that reached the monitor, against
// pinned files.
#include <gtest/gtest.h>

#include "dbgcli_tool_root.h"
#include "peer.h"

namespace {

namespace fs = std::filesystem;
using kzcomm::testing::DbgcliToolRoot;

class DbgcliMonitor : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    root.Make(fs::current_path() / (std::string("dbgcli_monitor_") + GetParam()), "", KZ_PROGRAM_SOURCE);
  }
  DbgcliToolRoot root;
};

TEST_P(DbgcliMonitor, DebugsAProgram) {
  const std::string link = GetParam();
  const fs::path data = KZ_MONITOR_DATA;
  const fs::path& dir = root.dir;
  std::ofstream(dir / "state.ini") << "[Registers]\nR3=0x33\nR7=0x77\n[Run]\nStopAfter=0\n";
  kzcomm::testing::PeerProcess peer(link, {"--model", "monitor", "--state", (dir / "state.ini").string()});
  ASSERT_TRUE(peer.ok());
  const std::string communication = link == "pty" ? "RS " + peer.where() + " 115200" : "USB";
  std::ofstream(dir / "mon.sup") << "[Debug Type]\r\nType=2\r\nVirtual CPU File=monlink.so\r\nMonitor Load=0\r\n"
                                    "Mcu Name=QC44010\r\n[Device]\r\nCommunication="
                                 << communication << "\r\n";
  fs::copy_file(data / "session.prc", dir / "run.prc");
  const kztest::RunResult r = root.Dbgcli("mon.sup", "run.prc", {"KZ_FAKEUSB=" + (link == "usb" ? peer.where() : "")});
  std::ofstream(dir / "session.out") << r.out;
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kztest::read_file(data / "session.expected")) << r.err;
  // What the monitor was asked, in order: the same on both links.
  const std::string requests = kzcomm::testing::RequestLines(peer.Log("REQ"));
  std::ofstream(dir / "session.requests.out") << requests;
  EXPECT_EQ(requests, kztest::read_file(data / "session.requests"));
  if (link == "usb") {
    EXPECT_EQ(peer.Log("OPEN"), std::vector<std::string>{"OPEN 8204"});
  }
}

INSTANTIATE_TEST_SUITE_P(Links, DbgcliMonitor, ::testing::Values("pty", "usb"));

// A monitor that stops answering at a request of the session (a command's,
// a status read's): the command ends with the communication error once the
// link's attempts are spent, every later one at once, and dbgcli ends with
// the error. (The link's time-out is cut first, so that the attempts take
// a second rather than the 100 s of four attempts at the usual 25 s; the
// session start's own requests (the first seven) meet that time-out and
// are left out.)
TEST(DbgcliMonitorSilent, EveryCommandEndsWhenTheMonitorFallsSilent) {
  DbgcliToolRoot root;
  root.Make(fs::current_path() / "dbgcli_monitor_silent", "", KZ_PROGRAM_SOURCE);
  const fs::path data = KZ_MONITOR_DATA;
  const fs::path& dir = root.dir;
  std::ofstream(dir / "state.ini") << "[Registers]\nR3=0x33\nR7=0x77\n[Run]\nStopAfter=0\n";
  std::ofstream(dir / "run.prc") << "CMD TIMEOUT=200\n" << kztest::read_file(data / "session.prc");
  for (int from : {12, 17, 20}) {
    SCOPED_TRACE("silent from request " + std::to_string(from));
    kzcomm::testing::PeerProcess peer("pty", {"--model", "monitor", "--state", (dir / "state.ini").string(),
                                              "--faults", "silentfrom=" + std::to_string(from)});
    ASSERT_TRUE(peer.ok());
    std::ofstream(dir / "mon.sup") << "[Debug Type]\r\nType=2\r\nVirtual CPU File=monlink.so\r\nMonitor Load=0\r\n"
                                      "Mcu Name=QC44010\r\n[Device]\r\nCommunication=RS "
                                   << peer.where() << " 115200\r\n";
    const kztest::RunResult r = root.Dbgcli("mon.sup", "run.prc");
    std::ofstream(dir / ("silent" + std::to_string(from) + ".out")) << r.out << "\n--\n" << r.err;
    EXPECT_NE(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("*** E4601S: A communication error occurred. \"(17)\""), std::string::npos) << r.out;
    // The request that met the silence was sent four times, nothing after it.
    const std::vector<std::string> sent = peer.Log("REQ");
    ASSERT_GE(sent.size(), size_t(from + 3)) << r.out << r.err;
    EXPECT_EQ(sent.size(), size_t(from + 3)) << r.out << r.err;
  }
}

// A monitor whose every reply is damaged during the session start: the
// start gives up once the open's first request has had its attempts, and
// says why (the communication error with the link's code) before its own
// line, with status 2. (A silent one takes the link's time-out for each
// attempt: bench/monsilent.)
TEST(DbgcliMonitorSilent, TheSessionStartOnAMonitorThatNeverAnswersRightSaysWhy) {
  DbgcliToolRoot root;
  root.Make(fs::current_path() / "dbgcli_monitor_damaged", "", KZ_PROGRAM_SOURCE);
  const fs::path& dir = root.dir;
  std::ofstream(dir / "state.ini") << "[Run]\nStopAfter=0\n";
  std::ofstream(dir / "run.prc") << "SHOW RADIX\n";
  kzcomm::testing::PeerProcess peer("pty", {"--model", "monitor", "--state", (dir / "state.ini").string(), "--faults",
                                            "corrupt=100"});
  ASSERT_TRUE(peer.ok());
  std::ofstream(dir / "mon.sup") << "[Debug Type]\r\nType=2\r\nVirtual CPU File=monlink.so\r\nMonitor Load=0\r\n"
                                    "Mcu Name=QC44010\r\n[Device]\r\nCommunication=RS "
                                 << peer.where() << " 115200\r\n";
  const kztest::RunResult r = root.Dbgcli("mon.sup", "run.prc");
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_NE(r.err.find("*** E4601S: A communication error occurred. \"(29)\"\ndbgcli: the debug session did not start"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(peer.Log("REQ").size(), 4u);
}

}  // namespace
