// The library over real links to the fake emulator: a pseudo-terminal, a
// loopback TCP connection and the fake USB transfer library, with the
// exchange's numbering, repeats and faults, then the worker's rules.
#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "kzcomm/device.h"
#include "kzcomm/framing.h"
#include "kzcomm/link_fakes.h"
#include "kzcomm/serial_port.h"
#include "kzcomm/trans.h"
#include "kzsettings/registry.h"
#include "peer.h"
#include "pqdi_fake_host.h"
#include "pqdi_frame.h"

namespace {

using namespace kzcomm;
using kzcomm::testing::CountingSleeper;
using kzcomm::testing::PeerProcess;
using Bytes = std::vector<uint8_t>;

std::string Aids() {
  const char* a = std::getenv("KZ_AIDS");
  return a ? a : "build/aids";
}

void SetServicePort(const std::string& port) {
  kzsettings::Registry::user().set(kzsettings::Root::current_user, "Software\\kzsuite\\Comm", "kvicesv",
                                   kzsettings::Value::dword(static_cast<uint32_t>(std::stoul(port))));
}

void ForgetServicePort() {
  kzsettings::Registry::user().delete_value(kzsettings::Root::current_user, "Software\\kzsuite\\Comm", "kvicesv");
}

int OpenLink(const std::string& link, const PeerProcess& peer) {
  if (link == "pty") return TransOpenRS(peer.where().c_str(), 115200, 1);
  if (link == "tcp") {
    SetServicePort(peer.where());
    return TransOpenLAN("127.0.0.1");
  }
  setenv("KZ_FAKEUSB", peer.where().c_str(), 1);
  return TransOpenUSB((Aids() + "/fakeusb/usbxfer.so").c_str(), 0x2002);
}

// Every test starts from the library's state at load and leaves it so.
struct Library : ::testing::Test {
  CountingSleeper sleeper;
  kzframe::testing::FakeHost host;
  void SetUp() override {
    kzframe::InstallHostTables(host.Tables());
    DeviceContext c;
    c.sleeper = &sleeper;
    SetDeviceContext(c);
    TransSetPolicy(BackEndPolicy());
    TransSetLinkFormat(0);
    TransSetLinkProtocol(0);
    TransSetFrameLog(0);
  }
  void TearDown() override {
    TransCloseDevice();
    SetDeviceContext(DeviceContext{});
    TransSetPolicy(BackEndPolicy());
    TransSetLinkFormat(0);
    TransSetFrameLog(0);
    ForgetServicePort();
    unsetenv("KZ_FAKEUSB");
    kzframe::ResetFrame();
  }
  static std::unique_ptr<TransMessage> Request(const Bytes& bytes, int32_t capacity = kMessageBytes) {
    auto m = std::make_unique<TransMessage>();
    m->sendLength = static_cast<int32_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), m->sendBytes);
    m->receiveLength = capacity;
    return m;
  }
  static Bytes Reply(const TransMessage& m) { return Bytes(m.receiveBytes, m.receiveBytes + m.receiveLength); }
  static Bytes Echo(const Bytes& request) {
    Bytes r{0x00};
    r.insert(r.end(), request.begin(), request.end());
    return r;
  }
};

struct Transport : Library, ::testing::WithParamInterface<std::string> {};

TEST_P(Transport, SequenceStartsAtZeroAdvancesOncePerExchangeAndWraps) {
  PeerProcess peer(GetParam());
  ASSERT_TRUE(peer.ok());
  ASSERT_EQ(OpenLink(GetParam(), peer), 0);
  EXPECT_EQ(TransGetSequence(), 0);
  for (int i = 0; i < 260; ++i) {
    const Bytes request = {0x31, static_cast<uint8_t>(i), 0x10, 0x02, 0x03};
    auto m = Request(request);
    ASSERT_EQ(TransExchange(*m), 0) << i;
    ASSERT_EQ(Reply(*m), Echo(request)) << i;
  }
  EXPECT_EQ(TransGetSequence(), 260 % 256);
  const auto reqs = peer.Log("REQ");
  ASSERT_EQ(reqs.size(), 260u);
  EXPECT_EQ(reqs[255].substr(0, 8), "REQ 255 ");
  EXPECT_EQ(reqs[256].substr(0, 6), "REQ 0 ");
}

// The reply lands in the caller's own message, cut to the capacity it set
// (one out of range counts as its nearest bound); the request stays there.
TEST_P(Transport, TheReplyLandsInTheCallersMessageCutToItsCapacity) {
  PeerProcess peer(GetParam());
  ASSERT_TRUE(peer.ok());
  ASSERT_EQ(OpenLink(GetParam(), peer), 0);
  const Bytes request = {0x31, 1, 0x10, 3};
  const Bytes whole = Echo(request);
  const struct {
    int32_t capacity;
    size_t expected;
  } cases[] = {{3, 3}, {0, 0}, {-5, 0}, {kMessageBytes + 9, whole.size()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.capacity);
    auto m = Request(request, c.capacity);
    ASSERT_EQ(TransExchange(*m), 0);
    EXPECT_EQ(Reply(*m), Bytes(whole.begin(), whole.begin() + long(c.expected)));
    EXPECT_EQ(Bytes(m->sendBytes, m->sendBytes + m->sendLength), request);
  }
}

TEST_P(Transport, ABadChecksumFourTimesGivesFourSendsOfOneSequence) {
  PeerProcess peer(GetParam(), {"--faults", "corrupt=100"});
  ASSERT_TRUE(peer.ok());
  ASSERT_EQ(OpenLink(GetParam(), peer), 0);
  auto m = Request({0x40});
  EXPECT_EQ(TransExchange(*m), 29);
  EXPECT_EQ(m->receiveLength, 0);
  EXPECT_EQ(TransGetSequence(), 1);
  EXPECT_EQ(TransExchange(*Request({0x41})), 29);
  const auto reqs = peer.Log("REQ");
  ASSERT_EQ(reqs.size(), 8u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(reqs[i], "REQ 0 40");
  for (int i = 4; i < 8; ++i) EXPECT_EQ(reqs[i], "REQ 1 41");
  if (GetParam() == "pty") {
    // Five carriage returns 100 ms apart after the open and before each
    // repeat (and after the last failure).
    EXPECT_EQ(sleeper.sleeps, 5 * (1 + 8));
    EXPECT_EQ(sleeper.total, 100u * 5 * (1 + 8));
    const auto log = peer.Log();
    for (size_t i = 0; i < log.size(); ++i)
      if (log[i].rfind("REQ", 0) == 0) {
        EXPECT_TRUE(i > 0 && log[i - 1] == "CR 5") << i << (i > 0 ? " after " + log[i - 1] : "");
      }
  } else {
    EXPECT_EQ(sleeper.sleeps, 0);
    EXPECT_TRUE(peer.Log("CR").empty());
  }
}

TEST_P(Transport, ARepeatedPreviousReplyIsDroppedWithoutANewSend) {
  PeerProcess peer(GetParam(), {"--faults", "repeat=100"});
  ASSERT_TRUE(peer.ok());
  ASSERT_EQ(OpenLink(GetParam(), peer), 0);
  for (uint8_t i = 0; i < 5; ++i) {
    auto m = Request({0x50, i});
    ASSERT_EQ(TransExchange(*m), 0);
    EXPECT_EQ(Reply(*m), Echo({0x50, i}));
  }
  EXPECT_EQ(peer.Log("REQ").size(), 5u);
}

// A thousand random requests with a tenth of the replies broken: each ends
// in its reply or in the fault's own code, none is lost or mixed up.
TEST_P(Transport, RandomRequestsWithFaultsEndInTheirReplyOrTheFaultsCode) {
  struct Run {
    int format;
    bool binary;
    std::vector<std::string> faults;
    std::vector<int> codes;
  } runs[] = {{0, true, {"corrupt=10"}, {29}},
              {1, true, {"corrupt=10"}, {6}},
              {0, true, {"nak=5,drip=5,repeat=5"}, {33}},
              {0, false, {"corrupt=10"}, {29}}};
  for (const Run& run : runs) {
    // Text frames are the serial link's choice only.
    if (!run.binary && GetParam() != "pty") continue;
    // The serial link carries length-prefixed frames of a fixed start only
    // after a link-mode set; the other links are byte streams.
    std::vector<std::string> args = {"--seed", "7", "--format", std::to_string(run.format), "--faults"};
    args.insert(args.end(), run.faults.begin(), run.faults.end());
    PeerProcess peer(GetParam(), args);
    ASSERT_TRUE(peer.ok());
    TransSetLinkFormat(run.format);
    ASSERT_EQ(run.binary ? OpenLink(GetParam(), peer) : TransOpenRS(peer.where().c_str(), 115200, 0), 0);
    std::mt19937 random(11);
    int failed = 0;
    for (int i = 0; i < 1000; ++i) {
      Bytes request(1 + random() % 300);
      for (uint8_t& b : request) b = static_cast<uint8_t>(random() % 3 == 0 ? 0x10 : random());
      auto m = Request(request);
      const int r = TransExchange(*m);
      if (r == 0) {
        ASSERT_EQ(Reply(*m), Echo(request)) << i;
      } else {
        ASSERT_NE(std::find(run.codes.begin(), run.codes.end(), r), run.codes.end()) << r;
        EXPECT_EQ(m->receiveLength, 0);
        ++failed;
      }
    }
    EXPECT_LT(failed, 5);
    TransCloseDevice();
    TransSetLinkFormat(0);
  }
}

INSTANTIATE_TEST_SUITE_P(Links, Transport, ::testing::Values("pty", "tcp", "usb"));

// ------------------------------------------------------------ devices

using kzcomm::testing::SeenLines;
using Listener = kzcomm::testing::LoopbackListener;

TEST_F(Library, SerialOpenSpeedsAndLineControls) {
  PeerProcess peer("pty");
  ASSERT_TRUE(peer.ok());
  SeenLines lines;
  DeviceContext c;
  c.sleeper = &sleeper;
  c.lines = &lines;
  SetDeviceContext(c);
  EXPECT_EQ(TransBreakOn(), 11);  // no worker
  EXPECT_EQ(TransOpenRS(peer.where().c_str(), 2400, 1), 10);
  EXPECT_EQ(TransOpenRS("/dev/null", 9600, 1), 10);
  EXPECT_EQ(TransOpenRS(peer.where().c_str(), 0, 1), 0);
  int32_t kind = 0;
  TransGetDeviceKind(&kind);
  EXPECT_EQ(kind, kDeviceRS);
  uint32_t send = 0, receive = 0;
  TransGetBlockLengths(&send, &receive);
  EXPECT_EQ(receive, 64u);
  // A pseudo-terminal carries neither to its peer: the seam sees them.
  EXPECT_EQ(TransRtsOn(), -1);
  EXPECT_EQ(TransRtsOff(), -1);
  EXPECT_EQ(TransBreakOn(), 0);
  EXPECT_EQ(TransBreakOff(), 0);
  EXPECT_EQ(lines.calls, (std::vector<std::string>{"rts on", "rts off", "break on", "break off"}));
  const uint8_t raw[] = {0x10, 0x02, 0x00, 0x00, 0x41, 0x10, 0x03, 0xBE};
  EXPECT_EQ(TransWriteRaw(raw, sizeof raw), 0);
}

TEST_F(Library, TcpOpenFailures) {
  Listener l;
  // No port for the service: 41 before any connection is tried.
  EXPECT_EQ(TransOpenLAN("127.0.0.1"), 41);
  EXPECT_FALSE(l.Knocked());
  SetServicePort(std::to_string(l.port()));
  EXPECT_EQ(TransOpenLAN("no-such-host.invalid"), 40);
  uint16_t closed = 0;
  {
    Listener gone;
    closed = gone.port();
  }
  SetServicePort(std::to_string(closed));
  EXPECT_EQ(TransOpenLAN("127.0.0.1"), 36);
  EXPECT_EQ(TransExchange(*Request({1})), 32);
}

TEST_F(Library, TcpReadFailsAtTheDeadlineAndWhenThePeerCloses) {
  PeerProcess silent("tcp", {"--faults", "silent=100"});
  PeerProcess closing("tcp", {"--faults", "close=1"});
  ASSERT_TRUE(silent.ok() && closing.ok());
  for (const PeerProcess* peer : {&silent, &closing}) {
    SetServicePort(peer->where());
    auto device = MakeDevice(kDeviceLAN);
    TransOpenParams p;
    p.kind = kDeviceLAN;
    p.name = "127.0.0.1";
    ASSERT_EQ(device->Open(p), 0);
    device->SetTimeOut(200);
    // The closing peer answers the first request and ends at the second.
    for (int i = 0; i < (peer == &closing ? 2 : 1); ++i) {
      const uint8_t frame[] = {0x10, 0x02, 0x00, static_cast<uint8_t>(i), 0x41, 0x10, 0x03, static_cast<uint8_t>(~(0x41 + i))};
      ASSERT_EQ(device->Write(frame, sizeof frame), 0);
      if (i == 0 && peer == &closing) {
        uint8_t b = 0;
        for (int k = 0; k < 9; ++k) ASSERT_EQ(device->Read(&b, kReadStream), 0);
      }
    }
    const uint64_t start = kzsys::monotonic_ms();
    uint8_t b = 0;
    EXPECT_EQ(device->Read(&b, kReadStream), 17);
    if (peer == &silent) {
      EXPECT_GE(kzsys::monotonic_ms() - start, 200u);
    }
    EXPECT_EQ(device->Close(), 0);
    EXPECT_EQ(device->Close(), 21);
  }
}

TEST_F(Library, UsbProductIdTwinAndPackets) {
  PeerProcess peer("usb", {"--format", "1"});
  ASSERT_TRUE(peer.ok());
  namespace fs = std::filesystem;
  const fs::path dir = peer.dir();
  // A library that finds no board, and beside it its twin that does.
  fs::copy_file(Aids() + "/fakeusb/nodevice.so", dir / "xfer.so");
  fs::copy_file(Aids() + "/fakeusb/usbxfer.so", dir / "xfer_DK.so");
  const std::string usbLog = (dir / "usb.log").string();
  setenv("KZ_FAKEUSB_LOG", usbLog.c_str(), 1);
  setenv("KZ_FAKEUSB", peer.where().c_str(), 1);
  EXPECT_EQ(TransOpenUSB("xfer.so", 0x2002), 10);  // only by absolute path
  TransSetLinkFormat(1);
  ASSERT_EQ(TransOpenUSB((dir / "xfer.so").c_str(), 0x2002), 0);
  EXPECT_EQ(TransGetWriteLength(), 4096);
  EXPECT_EQ(TransSetWriteLength(512), 0);
  EXPECT_EQ(TransGetWriteLength(), 512);
  // 195 request bytes: a reply of 196 in a frame of 200, read as one
  // packet and 192 more (136 rounded up to packets).
  std::ofstream(usbLog, std::ios::trunc).close();
  Bytes request(195, 0x5A);
  auto m = Request(request);
  ASSERT_EQ(TransExchange(*m), 0);
  EXPECT_EQ(Reply(*m), Echo(request));
  // The peer logs the open as it reads it; its answer to the exchange comes
  // after that on the same link.
  EXPECT_EQ(peer.Log("OPEN"), std::vector<std::string>{"OPEN 8194"});
  std::ifstream in(usbLog);
  std::vector<std::string> reads;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("read", 0) == 0) reads.push_back(line);
  EXPECT_EQ(reads, (std::vector<std::string>{"read 64 -> 64", "read 192 -> 136"}));
  EXPECT_EQ(TransDetachDevice(), -1);
  EXPECT_EQ(TransExchange(*Request({1})), 32);
  unsetenv("KZ_FAKEUSB_LOG");
  TransCloseDevice();
  unsetenv("KZ_FAKEUSB");
  EXPECT_EQ(TransOpenUSB((Aids() + "/fakeusb/usbxfer.so").c_str(), 0x2002), 10);  // no board
}

// The USB device by build on the fake transfer library: lanset's keeps the
// bytes of a reply not read to its end over the next write (the others
// drop them), and once closed the back-ends' and lanset's refuse with 2
// while the loaders' has no connected state to look at.
TEST_F(Library, UsbUnreadBytesOverAWriteAndTheClosedDeviceByBuild) {
  struct Case {
    const char* build;
    CommPolicy policy;
    bool keeps;
    int closedWrite, closedRead;
  } cases[] = {{"backend", BackEndPolicy(), false, 2, 2},
               {"lanset", LansetPolicy(), true, 2, 2},
               {"tgtboot", LoaderPolicy(LoaderVariant::kTgtboot), false, 11, 17}};
  const auto frame = [](uint8_t seq, const Bytes& payload) {
    uint8_t out[64];
    return Bytes(out, out + EncodeDleFrame(0, seq, payload.data(), payload.size(), out, sizeof out));
  };
  const Bytes first = frame(0, {0x01, 0x02, 0x03}), second = frame(1, {0x04});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.build);
    PeerProcess peer("usb");
    ASSERT_TRUE(peer.ok());
    setenv("KZ_FAKEUSB", peer.where().c_str(), 1);
    auto device = MakeDevice(kDeviceUSB);
    device->Tune(c.policy);
    TransOpenParams params;
    params.kind = kDeviceUSB;
    std::snprintf(params.usbPath, sizeof params.usbPath, "%s", (Aids() + "/fakeusb/usbxfer.so").c_str());
    params.productId = 0x2002;
    ASSERT_EQ(device->Open(params), 0);
    // One byte of the first reply read, then the next request written.
    ASSERT_EQ(device->Write(first.data(), int32_t(first.size())), 0);
    uint8_t byte = 0;
    ASSERT_EQ(device->Read(&byte, kReadStream), 0);
    const Bytes firstReply = frame(0, Echo({0x01, 0x02, 0x03})), secondReply = frame(1, Echo({0x04}));
    EXPECT_EQ(byte, firstReply[0]);
    ASSERT_EQ(device->Write(second.data(), int32_t(second.size())), 0);
    Bytes expected = secondReply;
    if (c.keeps) expected.insert(expected.begin(), firstReply.begin() + 1, firstReply.end());
    Bytes got;
    while (got.size() < expected.size() && device->Read(&byte, kReadStream) == 0) got.push_back(byte);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(device->Close(), 0);
    EXPECT_EQ(device->Write(second.data(), int32_t(second.size())), c.closedWrite);
    EXPECT_EQ(device->Read(&byte, kReadStream), c.closedRead);
  }
}

// ------------------------------------------------------------ worker

TEST_F(Library, ASecondOpenIsRefusedAndTheFirstLinkStillWorks) {
  PeerProcess peer("tcp");
  ASSERT_TRUE(peer.ok());
  ASSERT_EQ(OpenLink("tcp", peer), 0);
  EXPECT_EQ(TransOpenLAN("127.0.0.1"), 21);
  auto m = Request({0x22});
  EXPECT_EQ(TransExchange(*m), 0);
  EXPECT_EQ(Reply(*m), Echo({0x22}));
}

// The caller's work of an overlapped exchange runs once, before the reply
// is taken, in the back-ends' build (the exchange on the worker's thread)
// and the loaders' (on the caller's); rewriting the send bytes in it
// changes neither the request nor its repeats.
TEST_F(Library, AnOverlappedExchangesWorkRunsOnceAndLeavesTheRequestAsTaken) {
  for (const bool loader : {false, true}) {
    SCOPED_TRACE(loader ? "loader" : "back-end");
    TransSetPolicy(loader ? LoaderPolicy(LoaderVariant::kBoardprog) : BackEndPolicy());
    for (const char* faults : {"", "corrupt=100"}) {
      SCOPED_TRACE(faults);
      PeerProcess peer("tcp", *faults ? std::vector<std::string>{"--faults", faults} : std::vector<std::string>{});
      ASSERT_TRUE(peer.ok());
      ASSERT_EQ(OpenLink("tcp", peer), 0);
      auto m = Request({0x40, 0x41}, 2048);
      struct Seen {
        TransMessage* m;
        int runs = 0;
        int32_t capacity = -1;
      } seen{m.get()};
      const TransWork work{[](void* c) {
                             auto* s = static_cast<Seen*>(c);
                             ++s->runs;
                             s->capacity = s->m->receiveLength;
                             s->m->sendBytes[0] = s->m->sendBytes[1] = 0x55;
                           },
                           &seen};
      const int r = TransExchangeOverlapped(*m, work);
      EXPECT_EQ(seen.runs, 1);
      EXPECT_EQ(seen.capacity, 2048);  // the reply was not yet taken
      // The loaders' sequence byte goes on from the last link's.
      const auto reqs = peer.Log("REQ");
      ASSERT_FALSE(reqs.empty());
      const std::string first = reqs.front();
      EXPECT_EQ(first.substr(first.size() - 6), " 40 41");
      if (*faults) {
        EXPECT_EQ(r, 29);
        EXPECT_EQ(m->receiveLength, 0);
        EXPECT_EQ(reqs, std::vector<std::string>(loader ? 6 : 4, first));
      } else {
        EXPECT_EQ(r, 0);
        EXPECT_EQ(Reply(*m), Echo({0x40, 0x41}));
        EXPECT_EQ(reqs, std::vector<std::string>{first});
      }
      TransCloseDevice();
    }
  }
}

TEST_F(Library, ATimeOutSetBeforeOpenAppliesAtOpen) {
  EXPECT_EQ(TransSetTimeOut(150), 0);
  EXPECT_EQ(TransGetTimeOut(), 150u);
  PeerProcess peer("tcp", {"--faults", "silent=100"});
  ASSERT_TRUE(peer.ok());
  ASSERT_EQ(OpenLink("tcp", peer), 0);
  const uint64_t start = kzsys::monotonic_ms();
  auto m = Request({0x22});
  // Four sends, each waited for 150 ms, not the 25 s of the default.
  EXPECT_EQ(TransExchange(*m), 17);
  EXPECT_GE(kzsys::monotonic_ms() - start, 4 * 150u);
  // The peer may read the last send after the exchange gave up on it.
  ASSERT_TRUE(peer.AwaitLog("REQ", 4));
  EXPECT_EQ(peer.Log("REQ").size(), 4u);
  EXPECT_EQ(TransSetTimeOut(25000), 0);
  EXPECT_EQ(TransGetTimeOut(), 25000u);
}

// The open's time-out and resync by build, as a device of our own sees
// them: on the caller, the resync after the time-out (the back-ends,
// tgtboot, lanset), or the resync with the device's open before any
// time-out is set (boardprog). The loaders' builds start no thread for a
// link without asynchronous requests: their open runs on the caller too.
TEST_F(Library, TheOpensResyncRunsWhereTheBuildSays) {
  struct Steps {
    std::thread::id caller = std::this_thread::get_id();
    std::vector<std::string> lines;
    void Note(const std::string& what) {
      lines.push_back(what + (std::this_thread::get_id() == caller ? " on the caller" : " on the worker"));
    }
  } steps;
  struct StepDevice : CTransDev {
    explicit StepDevice(Steps& s) : steps(s) {}
    int Open(const TransOpenParams&) override {
      steps.Note("open");
      open_ = 1;
      return 0;
    }
    int SetTimeOut(uint32_t ms) override {
      steps.Note("time-out " + std::to_string(ms));
      timeOut_ = ms;
      return 0;
    }
    int Resync() override {
      steps.Note("resync at " + std::to_string(timeOut_));
      return 0;
    }
    int Close() override {
      open_ = 0;
      return 0;
    }
    Steps& steps;
  };
  DeviceContext context;
  context.make = [&steps](int32_t) { return std::make_unique<StepDevice>(steps); };
  SetDeviceContext(context);
  struct Case {
    const char* build;
    CommPolicy policy;
    std::vector<std::string> steps;
  } cases[] = {
      {"backend", BackEndPolicy(), {"open on the worker", "time-out 25000 on the caller", "resync at 25000 on the caller"}},
      {"tgtboot", LoaderPolicy(LoaderVariant::kTgtboot),
       {"open on the caller", "time-out 20000 on the caller", "resync at 20000 on the caller"}},
      {"lanset", LansetPolicy(), {"open on the worker", "time-out 10000 on the caller", "resync at 10000 on the caller"}},
      {"boardprog", LoaderPolicy(LoaderVariant::kBoardprog),
       {"open on the caller", "resync at 0 on the caller", "time-out 20000 on the caller"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.build);
    TransSetPolicy(c.policy);
    steps.lines.clear();
    ASSERT_EQ(TransOpenLAN("127.0.0.1"), 0);
    EXPECT_EQ(steps.lines, c.steps);
    EXPECT_EQ(TransCloseDevice(), 0);
  }
}

TEST_F(Library, NamesAreCutTo64AndAFailedOpenKeepsTheWorker) {
  EXPECT_EQ(TransGetDeviceName(), nullptr);
  const std::string name = "/dev/" + std::string(65, 'x');
  ASSERT_EQ(name.size(), 70u);
  EXPECT_EQ(TransOpenRS(name.c_str(), 9600, 1), 10);
  ASSERT_NE(TransGetDeviceName(), nullptr);
  EXPECT_EQ(std::string(TransGetDeviceName()), name.substr(0, 64));
  EXPECT_EQ(TransGetSequence(), 0);  // the worker stays
  int32_t kind = 0;
  TransGetDeviceKind(&kind);
  EXPECT_EQ(kind, 0);
  auto m = Request({1, 2, 3}, 100);
  m->receiveLength = 100;
  EXPECT_EQ(TransExchange(*m), 32);
  EXPECT_EQ(m->receiveLength, 0);
  // A worker without a device: 32, and the worker ends all the same.
  EXPECT_EQ(TransCloseDevice(), 32);
  EXPECT_EQ(TransGetSequence(), -1);
  EXPECT_EQ(TransCloseDevice(), 21);
  EXPECT_EQ(TransExchange(*m), 32);
}

TEST_F(Library, PollGivesOnePerReplyAndCancelFreesTheLink) {
  PeerProcess peer("tcp");
  ASSERT_TRUE(peer.ok());
  ASSERT_EQ(OpenLink("tcp", peer), 0);
  for (uint8_t i = 0; i < 3; ++i) {
    auto m = Request({0x60, i});
    ASSERT_EQ(TransSend(*m), 0);
    while (TransPoll() == 0) usleep(500);  // until the reply is in
    EXPECT_EQ(TransPoll(), 0);             // once per reply
    auto reply = Request({}, 100);
    ASSERT_EQ(TransReceive(*reply), 0);
    EXPECT_EQ(Reply(*reply), Echo({0x60, i}));
  }
  EXPECT_EQ(TransGetSequence(), 3);
  TransCloseDevice();

  PeerProcess silent("tcp", {"--faults", "silent=100"});
  ASSERT_TRUE(silent.ok());
  ASSERT_EQ(OpenLink("tcp", silent), 0);
  ASSERT_EQ(TransSetTimeOut(100), 0);
  auto m = Request({0x61});
  ASSERT_EQ(TransSend(*m), 0);
  EXPECT_EQ(TransCancel(), 0);
  // The link is free again; a cancelled exchange leaves the sequence.
  EXPECT_EQ(TransExchange(*Request({0x62})), 17);
  EXPECT_EQ(TransGetSequence(), 1);
  ASSERT_TRUE(silent.AwaitLog("REQ", 2));  // read, maybe, after the exchange gave up
  EXPECT_EQ(silent.Log("REQ").front(), "REQ 0 61");
  EXPECT_EQ(silent.Log("REQ").back(), "REQ 0 62");
  EXPECT_EQ(TransCancel(), 0);  // nothing under way: only the device's abort
  // An asynchronous exchange nobody collects or cancels does not keep the
  // link from closing.
  ASSERT_EQ(TransSend(*Request({0x63})), 0);
  EXPECT_EQ(TransCloseDevice(), 0);
  EXPECT_EQ(TransGetSequence(), -1);
}

// A link held by an asynchronous exchange that never ends: another
// thread's request gives up at the deadline (attempts x (link time-out +
// body time-out + resync) + 5 s) with 17, and the link works again once the
// holder cancels.
TEST_F(Library, WaitsForTheLinkEndAtTheirDeadline) {
  CommPolicy policy = BackEndPolicy();
  policy.attempts = 1;
  policy.linkTimeoutMs = 100;
  policy.bodyTimeoutMs = 100;
  TransSetPolicy(policy);
  PeerProcess peer("tcp", {"--faults", "silent=100"});
  ASSERT_TRUE(peer.ok());
  ASSERT_EQ(OpenLink("tcp", peer), 0);
  auto held = Request({0x70});
  ASSERT_EQ(TransSend(*held), 0);
  int result = 0;
  uint64_t waited = 0;
  std::thread other([&] {
    const uint64_t start = kzsys::monotonic_ms();
    auto m = Request({0x71});
    result = TransExchange(*m);
    waited = kzsys::monotonic_ms() - start;
  });
  other.join();
  EXPECT_EQ(result, 17);
  EXPECT_GE(waited, (100u + 100u + 1000u) + 5000u);
  EXPECT_EQ(TransCancel(), 0);
  EXPECT_EQ(TransExchange(*Request({0x72})), 17);  // the silent peer: one attempt, its time-out
  ASSERT_TRUE(peer.AwaitLog("REQ", 2));  // read, maybe, after the exchange gave up
  EXPECT_EQ(peer.Log("REQ").size(), 2u);
}

TEST_F(Library, FrameLogLinesBreakAt253Characters) {
  PeerProcess peer("tcp");
  ASSERT_TRUE(peer.ok());
  ASSERT_EQ(OpenLink("tcp", peer), 0);
  EXPECT_EQ(TransSetFrameLog(1), 1);
  Bytes request(100);
  for (size_t i = 0; i < request.size(); ++i) request[i] = static_cast<uint8_t>(i);
  host.ClearLog();
  auto m = Request(request);
  ASSERT_EQ(TransExchange(*m), 0);
  std::vector<std::string> send, recv;
  for (const std::string& e : host.Log()) {
    if (e.rfind("outputLine(Send:", 0) == 0) send.push_back(e.substr(11, e.size() - 12));
    if (e.rfind("outputLine(Recv(", 0) == 0 || e.rfind("outputLine(----:", 0) == 0) recv.push_back(e.substr(11, e.size() - 12));
  }
  ASSERT_EQ(send.size(), 2u);
  EXPECT_EQ(send[0].size(), 5u + 83 * 3);
  EXPECT_EQ(send[0].substr(0, 14), "Send:00 01 02 ");
  EXPECT_EQ(send[1].substr(0, 8), "Send:53 ");
  ASSERT_EQ(recv.size(), 2u);
  EXPECT_EQ(recv[0].substr(0, 16), "Recv(101):\r\n----");
  EXPECT_EQ(recv[1].substr(0, 5), "----:");
  EXPECT_EQ(TransSetFrameLog(0), 0);
}

TEST_F(Library, BlockLengthsAreCutAndKept) {
  uint32_t s = 0, r = 0;
  EXPECT_EQ(TransSetBlockLengths(0, 0), 0);
  TransGetBlockLengths(&s, &r);
  EXPECT_EQ(s, 1000u);
  EXPECT_EQ(TransSetBlockLengths(70000, 0), 34);
  TransGetBlockLengths(&s, &r);
  EXPECT_EQ(s, 65536u);
  EXPECT_EQ(TransSetBlockLengths(1000, 64), 0);
}

std::vector<std::string> g_boxLines;
bool BoxLine(const char* line) {
  g_boxLines.push_back(line);
  return g_boxLines.size() < 2;  // Cancel at the second line
}

TEST_F(Library, MessageBoxLoggingUntilCancelAndFrameLoggingTakesOver) {
  g_boxLines.clear();
  TransSetLogBoxHandler(BoxLine);
  ASSERT_EQ(TransOpenLAN("$$debug2"), 0);
  auto m = Request({0x40, 0x41});
  TransExchange(*m);
  TransExchange(*m);
  EXPECT_EQ(g_boxLines, (std::vector<std::string>{"Send:40 41 ", "Recv(0):\r\n----:"}));
  // The data-block exchange is the USB link's only.
  EXPECT_EQ(TransExchangeEx(*m, 1), 32);
  TransSetLogBoxHandler(nullptr);
}

TEST_F(Library, TheDebugDeviceWithoutItsSimulatorFailsEveryRequest) {
  ASSERT_EQ(TransOpenLAN("$$DEBUG"), 0);
  int32_t kind = 0;
  TransGetDeviceKind(&kind);
  EXPECT_EQ(kind, kDeviceDBG);
  auto m = Request({0x40});
  EXPECT_EQ(TransExchange(*m), 1);
}

// The parallel port by its "LPTn" setting: a FIFO with its reader stands
// for the printer port; a plain file, a FIFO nobody reads and a missing
// path do not open, and nothing is written to them.
TEST(ParallelPort, OpensWhatTheSettingNamesAndWritesOnlyThere) {
  char dir[] = "/tmp/kzprltest.XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string fifo = std::string(dir) + "/lpt", unread = std::string(dir) + "/unread",
                    file = std::string(dir) + "/file";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(unread.c_str(), 0600), 0);
  std::ofstream(file) << "keep";
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  auto& registry = kzsettings::Registry::user();
  const char* key = "Software\\kzsuite\\Comm\\Ports";
  struct Case {
    int32_t index;
    std::string path;
    int open;
  } cases[] = {{1, fifo, 0}, {2, unread, 10}, {3, file, 10}, {4, std::string(dir) + "/none", 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    registry.set(kzsettings::Root::current_user, key, "LPT" + std::to_string(c.index + 1),
                 kzsettings::Value::sz(c.path));
    EXPECT_EQ(TransPrlWrite(reinterpret_cast<const uint8_t*>("x"), 1), 32);
    ASSERT_EQ(TransPrlOpen(c.index), c.open);
    if (c.open != 0) {
      EXPECT_EQ(TransPrlClose(), 32);
      continue;
    }
    EXPECT_EQ(TransPrlOpen(c.index), 10);  // one port at a time
    const Bytes frame = {0x00, 0x00, 0x00, 0x10, 0x02, 0x00, 0x10, 0x10, 0x05, 0x10, 0x03, 0xEA};
    EXPECT_EQ(TransPrlWrite(frame.data(), int32_t(frame.size())), 0);
    Bytes got(64);
    const ssize_t n = read(reader, got.data(), got.size());
    ASSERT_GT(n, 0);
    got.resize(size_t(n));
    EXPECT_EQ(got, frame);
    EXPECT_EQ(TransPrlClose(), 0);
    EXPECT_EQ(TransPrlClose(), 32);
  }
  std::ifstream in(file);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "keep");
  close(reader);
  unlink(fifo.c_str());
  unlink(unread.c_str());
  unlink(file.c_str());
  rmdir(dir);
}

}  // namespace
