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
// are left out.) A reply missed once before the silence (its request's
// repeat answered) changes nothing but that request's sendings.
TEST(DbgcliMonitorSilent, EveryCommandEndsWhenTheMonitorFallsSilent) {
  DbgcliToolRoot root;
  root.Make(fs::current_path() / "dbgcli_monitor_silent", "", KZ_PROGRAM_SOURCE);
  const fs::path data = KZ_MONITOR_DATA;
  const fs::path& dir = root.dir;
  std::ofstream(dir / "state.ini") << "[Registers]\nR3=0x33\nR7=0x77\n[Run]\nStopAfter=0\n";
  std::ofstream(dir / "run.prc") << "CMD TIMEOUT=200\n" << kztest::read_file(data / "session.prc");
  struct Case {
    int from;  // silent from this request on
    int miss;  // the first sending of this request goes unanswered (0: none)
  } cases[] = {{12, 0}, {17, 0}, {20, 0}, {17, 12}};
  for (const Case& c : cases) {
    const int from = c.from;
    SCOPED_TRACE("silent from request " + std::to_string(from) + ", missed " + std::to_string(c.miss));
    kzcomm::testing::PeerProcess peer("pty", {"--model", "monitor", "--state", (dir / "state.ini").string(),
                                              "--faults", "silentfrom=" + std::to_string(from) +
                                                              ",miss=" + std::to_string(c.miss)});
    ASSERT_TRUE(peer.ok());
    std::ofstream(dir / "mon.sup") << "[Debug Type]\r\nType=2\r\nVirtual CPU File=monlink.so\r\nMonitor Load=0\r\n"
                                      "Mcu Name=QC44010\r\n[Device]\r\nCommunication=RS "
                                   << peer.where() << " 115200\r\n";
    const kztest::RunResult r = root.Dbgcli("mon.sup", "run.prc");
    std::ofstream(dir / ("silent" + std::to_string(from) + ".out")) << r.out << "\n--\n" << r.err;
    EXPECT_NE(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("*** E4601S: A communication error occurred. \"(17)\""), std::string::npos) << r.out;
    // The request that met the silence was sent four times, nothing after
    // it; an earlier one twice when its first sending was missed (or, on a
    // loaded machine, its reply came after the time-out). The peer may read
    // the last sendings after dbgcli gave up on them.
    ASSERT_TRUE(peer.AwaitLog("REQ", size_t(from + 3 + (c.miss ? 1 : 0)))) << r.out << r.err;
    const std::vector<kzcomm::testing::SentRequest> requests = kzcomm::testing::Requests(peer.Log("REQ"));
    ASSERT_EQ(requests.size(), size_t(from)) << r.out << r.err;
    EXPECT_EQ(requests.back().sendings, 4) << r.out << r.err;
    if (c.miss) {
      EXPECT_EQ(requests[size_t(c.miss - 1)].sendings, 2) << requests[size_t(c.miss - 1)].line;
    }
  }
}

// A monitor that goes away in the middle of the session (the peer ends at
// a request: the pseudo-terminal's other side is closed): the command that
// meets the loss and every run command after it end with the communication
// error, never with a break that did not happen ("Break at 00000000 by
// unknown break factor") nor a wait without end; a run that stopped before
// the loss keeps its break. A reply missed once on the way (the request
// sent again after the link's time-out and answered then) moves nothing.
TEST(DbgcliMonitorGone, ALostLinkIsTheCommunicationErrorNotABreak) {
  DbgcliToolRoot root;
  root.Make(fs::current_path() / "dbgcli_monitor_gone", "", KZ_PROGRAM_SOURCE);
  const fs::path& dir = root.dir;
  std::ofstream(dir / "state.ini") << "[Registers]\nR3=0x33\n[Run]\nStopAfter=0\n";
  std::ofstream(dir / "run.prc") << "CMD TIMEOUT=200\nLOAD prog\nSET REGISTER PC = main\nSET BREAK mark\nGO\nSTEP\n"
                                    "GO\n";
  const std::string lost = "*** E4601S: A communication error occurred. \"(11)\"\n";
  const char* const afterTheStop = "GO\nBreak at mark(H'00001020) by breakpoint\nSTEP\n$L" "GO\n$L";
  struct Case {
    int after;             // the peer ends after this many requests
    const char* expected;  // the transcript from GO on
    int miss;              // the first sending of this request goes unanswered (0: none)
  } cases[] = {
      {12, "GO\n$L" "STEP\n$L" "GO\n$L", 0},  // gone before the run
      {15, "", 0},                             // the go awaited
      {16, "GO\n$L" "STEP\n$L" "GO\n$L", 0},  // gone at the go
      {17, afterTheStop, 0},                   // after the stop
      {16, "GO\n$L" "STEP\n$L" "GO\n$L", 10}, // a register read missed before
      {17, afterTheStop, 17},                  // the stop's status read missed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("gone after request " + std::to_string(c.after) + ", missed " + std::to_string(c.miss));
    kzcomm::testing::PeerProcess peer("pty", {"--model", "monitor", "--state", (dir / "state.ini").string(),
                                              "--faults", "close=" + std::to_string(c.after) +
                                                              ",miss=" + std::to_string(c.miss)});
    ASSERT_TRUE(peer.ok());
    std::ofstream(dir / "mon.sup") << "[Debug Type]\r\nType=2\r\nVirtual CPU File=monlink.so\r\nMonitor Load=0\r\n"
                                      "Mcu Name=QC44010\r\n[Device]\r\nCommunication=RS "
                                   << peer.where() << " 115200\r\n";
    const kztest::RunResult r = root.Dbgcli("mon.sup", "run.prc");
    std::ofstream(dir / ("gone" + std::to_string(c.after) + "-" + std::to_string(c.miss) + ".out"))
        << r.out << "\n--\n" << r.err;
    if (c.miss) {
      const std::vector<kzcomm::testing::SentRequest> requests = kzcomm::testing::Requests(peer.Log("REQ"));
      ASSERT_GE(requests.size(), size_t(c.miss)) << r.out;
      EXPECT_EQ(requests[size_t(c.miss - 1)].sendings, 2) << requests[size_t(c.miss - 1)].line;
    }
    if (c.after == 15) {
      // Gone while the go's reply is awaited: the terminal's hang-up ends
      // the wait (the device is gone), the run ends with its error, and
      // the debugger ends: no later line of the file runs.
      const std::string gone = "GO\n*** F9407S: The communication device cannot be recognised. The debugger will end. "
                               "\"(32)\"\n";
      const size_t at = r.out.find(gone);
      ASSERT_NE(at, std::string::npos) << r.out;
      EXPECT_EQ(r.out.substr(at), gone) << r.out;
      EXPECT_EQ(r.status, 1) << r.err;
      continue;
    }
    EXPECT_EQ(r.out.find("unknown break factor"), std::string::npos) << r.out;
    const size_t go = r.out.find("GO\n");
    ASSERT_NE(go, std::string::npos) << r.out;
    EXPECT_EQ(r.out.substr(go, r.out.find("*** E4601S", r.out.rfind("GO\n")) + lost.size() - go),
              kztest::replace_all(c.expected, "$L", lost))
        << r.out;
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
