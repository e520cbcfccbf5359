// The loaders' and lanset's builds of the library, from outside: commprobe
// --policy against emupeer over a pseudo-terminal and loopback TCP, the
// lines it prints (device events with devtrace, the frame log, results)
// and what the peer received.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kzsettings/registry.h"
#include "kztest/tool_run.h"
#include "peer.h"

namespace {

using kzcomm::testing::PeerProcess;

struct PolicyRun {
  int status;
  std::string out;
};

PolicyRun PolicyProbe(const std::string& policy, const std::string& script) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string path = std::string(info->name()) + "_" + policy + ".script";
  std::ofstream(path) << script;
  const auto r = kztest::run({kztest::aid_path("commprobe"), "--policy", policy, path});
  EXPECT_EQ(r.err, "");
  return {r.status, r.out};
}

std::vector<std::string> PolicyLines(const std::string& out, const std::string& head) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);)
    if (l.rfind(head, 0) == 0) lines.push_back(l);
  return lines;
}

std::string RepeatedBytes(int n, const char* byte = "01") {
  std::string s;
  for (int i = 0; i < n; ++i) s += std::string(" ") + byte;
  return s;
}

struct PolicyTest : ::testing::Test {
  void TearDown() override {
    kzsettings::Registry::user().delete_value(kzsettings::Root::current_user, "Software\\kzsuite\\Comm", "kvicesv");
  }
  // A peer on the link and the script's open line for it.
  std::string Open(const std::string& link, std::vector<std::string> options = {}) {
    options.insert(options.begin(), {"--model", "raw"});
    peer = std::make_unique<PeerProcess>(link, options);
    EXPECT_TRUE(peer->ok());
    if (link == "pty") return "open rs " + peer->where() + " 115200 1\n";
    kzsettings::Registry::user().set(kzsettings::Root::current_user, "Software\\kzsuite\\Comm", "kvicesv",
                                     kzsettings::Value::dword(uint32_t(std::stoul(peer->where()))));
    return "open lan 127.0.0.1\n";
  }
  std::unique_ptr<PeerProcess> peer;
};

TEST_F(PolicyTest, OpenRules) {
  // The debug device is no loader's; the failed open leaves no worker.
  PolicyRun r = PolicyProbe("tgtboot", "open lan $$debug\nsequence\n");
  EXPECT_EQ(PolicyLines(r.out, "result"), std::vector<std::string>{"result 10"});
  EXPECT_EQ(PolicyLines(r.out, "sequence"), std::vector<std::string>{"sequence -"});
  // lanset's build has it, in any case of letters.
  r = PolicyProbe("lanset", "open lan $$DEBUG\nsequence\n");
  EXPECT_EQ(PolicyLines(r.out, "result"), std::vector<std::string>{"result 0"});
  EXPECT_EQ(PolicyLines(r.out, "sequence"), std::vector<std::string>{"sequence 0"});
  for (const char* link : {"pty", "tcp"}) {
    SCOPED_TRACE(link);
    // Opening sets the 20 s link time-out whatever was stored; a second
    // open closes the device and ends the worker with 21.
    const std::string open = Open(link);
    r = PolicyProbe("tgtboot", "timeout 5000\n" + open + "timeout\n" + open + "sequence\nexchange 16 F4 00\n");
    EXPECT_EQ(PolicyLines(r.out, "timeout"), std::vector<std::string>{"timeout 20000"});
    EXPECT_EQ(PolicyLines(r.out, "result"), (std::vector<std::string>{"result 0", "result 0", "result 21", "result 32"}));
    EXPECT_EQ(PolicyLines(r.out, "sequence"), std::vector<std::string>{"sequence -"});
    TearDown();
  }
}

TEST_F(PolicyTest, SequenceGoesOnOverAReopen) {
  const std::string open = Open("tcp");
  std::string script = open + "exchange 16 01\nexchange 16 02\nclose\n" + open + "sequence\n";
  PolicyRun r = PolicyProbe("tgtboot", script);
  EXPECT_EQ(PolicyLines(r.out, "sequence"), std::vector<std::string>{"sequence 2"});
  // The back-ends' build starts every worker at 0.
  r = PolicyProbe("backend", script);
  EXPECT_EQ(PolicyLines(r.out, "sequence"), std::vector<std::string>{"sequence 0"});
  // A saved 0xFF gives the next worker 0.
  script = open;
  for (int i = 0; i < 255; ++i) script += "exchange 16 01\n";
  script += "sequence\nclose\n" + open + "sequence\n";
  r = PolicyProbe("boardprog", script);
  EXPECT_EQ(PolicyLines(r.out, "sequence"), (std::vector<std::string>{"sequence 255", "sequence 0"}));
}

TEST_F(PolicyTest, SerialPacing) {
  const std::string open = Open("pty");
  // 123 payload bytes make a 130-byte DLE frame (no byte to double).
  PolicyRun r = PolicyProbe("tgtboot", open + "devtrace on\nexchange 256" + RepeatedBytes(123) + "\ndevtrace off\n");
  std::vector<std::string> dev = PolicyLines(r.out, "dev");
  ASSERT_GE(dev.size(), 5u) << r.out;
  EXPECT_EQ(std::vector<std::string>(dev.begin(), dev.begin() + 5),
            (std::vector<std::string>{"dev sleep 1", "dev write 64", "dev sleep 1", "dev write 64", "dev write 2"}));
  // lanset pauses 100 ms and writes the frame at once; the back-ends write at once.
  r = PolicyProbe("lanset", open + "devtrace on\nexchange 256" + RepeatedBytes(123) + "\ndevtrace off\n");
  dev = PolicyLines(r.out, "dev");
  ASSERT_GE(dev.size(), 2u) << r.out;
  EXPECT_EQ(std::vector<std::string>(dev.begin(), dev.begin() + 2),
            (std::vector<std::string>{"dev sleep 100", "dev write 130"}));
  r = PolicyProbe("backend", open + "devtrace on\nexchange 256" + RepeatedBytes(123) + "\ndevtrace off\n");
  dev = PolicyLines(r.out, "dev");
  ASSERT_GE(dev.size(), 1u) << r.out;
  EXPECT_EQ(dev[0], "dev write 130");
}

TEST_F(PolicyTest, TgtbootFrameLog) {
  const std::string open = Open("tcp");
  const PolicyRun r = PolicyProbe("tgtboot", open + "framelog 1\nexchange 200" + RepeatedBytes(100, "AB") + "\n");
  const auto output = PolicyLines(r.out, "output");
  ASSERT_EQ(output.size(), 6u) << r.out;
  std::string first = "output Send:", second = "output Send:";
  for (int i = 0; i < 84; ++i) first += "AB ";
  for (int i = 0; i < 16; ++i) second += "AB ";
  EXPECT_EQ(output[0], first);
  EXPECT_EQ(output[1], second);
  EXPECT_EQ(output[2], "output \\n");
  EXPECT_EQ(output[3].rfind("output Recv:00 AB ", 0), 0u);
  EXPECT_EQ(output[5], "output \\n");
  // boardprog's build has no frame log.
  EXPECT_EQ(PolicyLines(PolicyProbe("boardprog", open + "framelog 1\nexchange 200 01\n").out, "output").size(), 0u);
}

TEST_F(PolicyTest, NoReplySendsSixTimesAndAdvancesOnce) {
  const std::string open = Open("tcp", {"--faults", "silent=100"});
  const PolicyRun r = PolicyProbe("tgtboot", open + "timeout 100\nsequence\nexchange 16 01\nsequence\n");
  EXPECT_EQ(PolicyLines(r.out, "sequence"), (std::vector<std::string>{"sequence 0", "sequence 1"}));
  // The peer may read the last send after the exchange gave up on it.
  ASSERT_TRUE(peer->AwaitLog("REQ", 6));
  EXPECT_EQ(peer->Log("REQ").size(), 6u);
}

TEST_F(PolicyTest, LansetRawBytesAndSizes) {
  const std::string open = Open("tcp");
  // The raw byte reaches the peer outside a frame; nothing comes back in time.
  const PolicyRun r = PolicyProbe("lanset", "rawbyte write 41\n" + open + "timeout 100\nrawbyte write 0D\nrawbyte read\n"
                                "exchange 16" + RepeatedBytes(2149) + "\nexchange 16" + RepeatedBytes(2148) + "\nclose\nrawbyte read\n");
  EXPECT_EQ(PolicyLines(r.out, "result"),
            (std::vector<std::string>{"result 32", "result 0", "result 0", "result 0", "result 17 byte 00", "result 12",
                                      "result 0", "result 0", "result 32 byte 00"}));
  // The other builds have no raw bytes.
  EXPECT_EQ(PolicyLines(PolicyProbe("tgtboot", open + "rawbyte write 41\n").out, "result"),
            (std::vector<std::string>{"result 0", "result 32"}));
}

// The serial line's flow control by build: the loaders and lanset use the
// hardware handshake; tgtboot and the back-ends set the XON/XOFF
// characters, boardprog and lanset leave them as the port has them.
TEST_F(PolicyTest, SerialHandshakeByBuild) {
  struct Case {
    const char* policy;
    bool handshake;
    cc_t start, stop;
  } cases[] = {{"backend", false, 0x11, 0x13}, {"tgtboot", true, 0x11, 0x13}, {"boardprog", true, 0x01, 0x02},
               {"lanset", true, 0x01, 0x02}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.policy);
    const std::string open = Open("pty");
    {
      // The port as the system left it: no handshake, characters of its own.
      const int fd = ::open(peer->where().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      termios t{};
      ASSERT_EQ(tcgetattr(fd, &t), 0);
      t.c_cflag &= ~CRTSCTS;
      t.c_cc[VSTART] = 0x01;
      t.c_cc[VSTOP] = 0x02;
      ASSERT_EQ(tcsetattr(fd, TCSANOW, &t), 0);
      ::close(fd);
    }
    const PolicyRun r = PolicyProbe(c.policy, open + "close\n");
    EXPECT_EQ(PolicyLines(r.out, "result"), (std::vector<std::string>{"result 0", "result 0"})) << r.out;
    const int fd = ::open(peer->where().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    termios t{};
    ASSERT_EQ(tcgetattr(fd, &t), 0);
    ::close(fd);
    EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, c.handshake);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);
    EXPECT_EQ(t.c_cc[VSTART], c.start);
    EXPECT_EQ(t.c_cc[VSTOP], c.stop);
  }
}

// TCP: the back-ends' device takes all that waits in one receive; the
// loaders' and lanset's receive one byte at a time (no read-ahead).
TEST_F(PolicyTest, TcpReceivesByBuild) {
  const std::string open = Open("tcp");
  // The reply 00 01 02 03 comes in an 11-byte DLE frame.
  for (const char* policy : {"tgtboot", "boardprog", "lanset"}) {
    SCOPED_TRACE(policy);
    const PolicyRun r = PolicyProbe(policy, open + "devtrace on\nexchange 16 01 02 03\ndevtrace off\n");
    EXPECT_EQ(PolicyLines(r.out, "reply"), std::vector<std::string>{"reply 00 01 02 03"}) << r.out;
    EXPECT_EQ(PolicyLines(r.out, "dev receive"), std::vector<std::string>(11, "dev receive 1")) << r.out;
  }
  const PolicyRun r = PolicyProbe("backend", open + "devtrace on\nexchange 16 01 02 03\ndevtrace off\n");
  EXPECT_EQ(PolicyLines(r.out, "reply"), std::vector<std::string>{"reply 00 01 02 03"}) << r.out;
  const auto receives = PolicyLines(r.out, "dev receive");
  ASSERT_FALSE(receives.empty()) << r.out;
  EXPECT_LT(receives.size(), 11u) << r.out;
}

// A length-prefixed body is taken from what the device holds in one piece
// and refilled where it runs out: every byte of a 300-byte reply (DLE bytes
// among them) comes back in order whether a refill brings one byte (the
// loaders' TCP), a 64-byte chunk (the loaders' USB) or the whole frame.
TEST_F(PolicyTest, LengthPrefixedBodiesAcrossEveryRefill) {
  struct Case {
    const char* policy;
    const char* link;
  } cases[] = {{"tgtboot", "tcp"}, {"backend", "tcp"}, {"tgtboot", "usb"}, {"backend", "usb"}};
  std::string payload, reply = "reply 00";
  for (int i = 0; i < 299; ++i) {
    char b[4];
    std::snprintf(b, sizeof b, " %02X", i % 3 == 0 ? 0x10 : (i * 7) & 0xFF);
    payload += b;
    reply += b;
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.policy) + " " + c.link);
    std::string open;
    if (std::string(c.link) == "usb") {
      peer = std::make_unique<PeerProcess>("usb", std::vector<std::string>{"--model", "raw", "--format", "1"});
      ASSERT_TRUE(peer->ok());
      setenv("KZ_FAKEUSB", peer->where().c_str(), 1);
      open = "open usb " + kztest::env_or_empty("KZ_AIDS") + "/fakeusb/usbxfer.so 8194\n";
    } else {
      open = Open("tcp", {"--format", "1"});
    }
    const PolicyRun r = PolicyProbe(c.policy, "format 1\n" + open + "exchange 400" + payload + "\n");
    EXPECT_EQ(PolicyLines(r.out, "reply"), std::vector<std::string>{reply}) << r.out;
    unsetenv("KZ_FAKEUSB");
  }
}

// USB by build: the back-ends read a length-prefixed reply as a packet and
// the rest in one read rounded to 64 bytes, the loaders in 64-byte chunks;
// a library that finds no board falls back on its "_DK" twin except in
// lanset's build.
TEST_F(PolicyTest, UsbDevicesByBuild) {
  char dir[] = "/tmp/kzusbpolicy.XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string aids = kztest::env_or_empty("KZ_AIDS");
  const std::string none = std::string(dir) + "/xfer.so", twin = std::string(dir) + "/xfer_DK.so",
                    log = std::string(dir) + "/usb.log";
  ASSERT_EQ(symlink((aids + "/fakeusb/nodevice.so").c_str(), none.c_str()), 0);
  ASSERT_EQ(symlink((aids + "/fakeusb/usbxfer.so").c_str(), twin.c_str()), 0);
  struct Case {
    const char* policy;
    const char* format;  // the link format set before the open
    int open;
    std::vector<std::string> reads;  // the fake library's reads of the reply
  } cases[] = {
      {"backend", "format 1\n", 0, {"read 64 -> 64", "read 192 -> 141"}},
      {"tgtboot", "format 1\n", 0, {"read 64 -> 64", "read 64 -> 64", "read 64 -> 64", "read 64 -> 13"}},
      {"lanset", "", 10, {}},
  };
  std::string payload;
  for (int i = 0; i < 200; ++i) payload += " 5A";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.policy);
    peer = std::make_unique<PeerProcess>("usb", std::vector<std::string>{"--model", "raw", "--format", "1"});
    ASSERT_TRUE(peer->ok());
    setenv("KZ_FAKEUSB", peer->where().c_str(), 1);
    setenv("KZ_FAKEUSB_LOG", log.c_str(), 1);
    unlink(log.c_str());
    const PolicyRun r =
        PolicyProbe(c.policy, std::string(c.format) + "open usb " + none + " 8194\nexchange 300" + payload + "\n");
    const auto results = PolicyLines(r.out, "result");
    ASSERT_FALSE(results.empty()) << r.out;
    EXPECT_EQ(results[0], "result " + std::to_string(c.open)) << r.out;
    std::vector<std::string> reads;
    std::ifstream in(log);
    for (std::string l; std::getline(in, l);)
      if (l.rfind("read ", 0) == 0) reads.push_back(l);
    EXPECT_EQ(reads, c.reads) << r.out;
    if (c.open == 0) {
      EXPECT_EQ(PolicyLines(r.out, "reply").size(), 1u) << r.out;
    } else {
      EXPECT_EQ(results, (std::vector<std::string>{"result 10", "result 32"})) << r.out;
    }
  }
  // lanset after its failed open: the worker stays, a new open follows at
  // once without a close and the link works.
  peer = std::make_unique<PeerProcess>("usb", std::vector<std::string>{"--model", "raw"});
  ASSERT_TRUE(peer->ok());
  setenv("KZ_FAKEUSB", peer->where().c_str(), 1);
  const PolicyRun r = PolicyProbe("lanset", "open usb " + none + " 8194\nsequence\nopen usb " + twin +
                                                " 8194\nexchange 16 01\n");
  EXPECT_EQ(PolicyLines(r.out, "result"), (std::vector<std::string>{"result 10", "result 0", "result 0"})) << r.out;
  EXPECT_EQ(PolicyLines(r.out, "sequence"), std::vector<std::string>{"sequence 0"}) << r.out;
  EXPECT_EQ(PolicyLines(r.out, "reply"), std::vector<std::string>{"reply 00 01"}) << r.out;
  unsetenv("KZ_FAKEUSB");
  unsetenv("KZ_FAKEUSB_LOG");
  for (const std::string& f : {none, twin, log}) unlink(f.c_str());
  rmdir(dir);
}

}  // namespace
