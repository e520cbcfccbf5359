// The window bus: endpoints found by class and title, answers, time-outs,
// stale sockets, and children paired to their spawner (ipcprobe).
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "kzipc/bus.h"
#include "kzsys/process.h"
#include "kztest/tool_run.h"

namespace fs = std::filesystem;

namespace {

struct BusTest : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    char t[] = "/tmp/kzbus-test-XXXXXX";
    ASSERT_NE(::mkdtemp(t), nullptr);
    dir = t;
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string folder() const { return (dir / "bus").string(); }
};

// Serves a receiver on a thread until stopped.
struct Serving {
  kzipc::Receiver& r;
  kzipc::Receiver::Handler h;
  std::atomic<bool> stop{false};
  std::thread t;
  Serving(kzipc::Receiver& rr, kzipc::Receiver::Handler hh) : r(rr), h(std::move(hh)) {
    t = std::thread([this] {
      while (!stop) r.serve(h, 50);
    });
  }
  ~Serving() {
    stop = true;
    t.join();
  }
};

TEST_F(BusTest, FindsLiveEndpointsByClassAndTitleInCreationOrder) {
  kzipc::Bus bus(folder());
  ASSERT_TRUE(bus.usable());
  std::string error;
  auto a1 = bus.listen("Editor", "one", error);
  auto b = bus.listen("Viewer", "one", error);
  auto a2 = bus.listen("Editor", "two", error);
  ASSERT_TRUE(a1 && b && a2) << error;
  Serving s1(*a1, [](kzipc::Receipt&) { return 0; }), s2(*b, [](kzipc::Receipt&) { return 0; });
  auto s3 = std::make_unique<Serving>(*a2, [](kzipc::Receipt&) { return 0; });
  struct Case {
    std::string cls;
    std::optional<std::string> title;
    std::vector<std::string> titles;
  } cases[] = {{"Editor", std::nullopt, {"one", "two"}},
               {"Editor", "two", {"two"}},
               {"editor", std::nullopt, {}},
               {"Editor", "TWO", {}},
               {"Viewer", std::nullopt, {"one"}}};
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (const auto& e : bus.find(c.cls, c.title)) {
      got.push_back(e.title);
      EXPECT_EQ(e.pid, ::getpid());
      EXPECT_FALSE(e.paired);
    }
    EXPECT_EQ(got, c.titles) << c.cls;
  }
  // An ended endpoint's socket goes with it; one left behind is removed.
  s3.reset();
  a2.reset();
  {
    const std::string stale = folder() + "/999999.1";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, stale.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    EXPECT_EQ(bus.find("Editor").size(), 1u);
    EXPECT_FALSE(fs::exists(stale));
  }
}

TEST_F(BusTest, AnswersAndWhatTheReceiverSees) {
  kzipc::Bus bus(folder());
  bus.set_identity("Sender", "main");
  std::string error;
  auto r = bus.listen("Peer", "p", error);
  ASSERT_TRUE(r) << error;
  std::mutex m;
  std::vector<kzipc::Receipt> seen;
  Serving s(*r, [&](kzipc::Receipt& x) -> uint64_t {
    const std::lock_guard<std::mutex> g(m);
    seen.push_back(x);
    if (x.kind == kzipc::Receipt::Kind::Message && x.name == "early") {
      x.reply_early(7);
      return 9;
    }
    return x.kind == kzipc::Receipt::Kind::Copy ? 0x123456789ABCull : x.wparam + uint64_t(x.lparam);
  });
  const auto e = bus.find("Peer").at(0);
  EXPECT_TRUE(bus.alive(e));
  EXPECT_EQ(bus.send(e, 42, std::string("a\0b", 3)), 0x123456789ABCull);
  EXPECT_FALSE(bus.timed_out());
  EXPECT_EQ(bus.send_message(e, "VIDA-REZ INTERFACE", 40, 2), 42u);
  EXPECT_EQ(bus.send_message(e, "early", 0, 0), 7u);
  const std::lock_guard<std::mutex> g(m);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].tag, 42u);
  EXPECT_EQ(seen[0].bytes, std::string("a\0b", 3));
  EXPECT_EQ(seen[0].from_class, "Sender");
  EXPECT_EQ(seen[0].from_title, "main");
  EXPECT_EQ(seen[0].from_pid, ::getpid());
  EXPECT_EQ(seen[1].message, kzipc::register_message("VIDA-REZ INTERFACE"));
  EXPECT_GE(seen[1].message, 0xC000u);
}

TEST_F(BusTest, ABusyReceiverTimesTheSendOut) {
  kzipc::Bus bus(folder());
  std::string error;
  auto r = bus.listen("Slow", "s", error);
  ASSERT_TRUE(r);
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  Serving s(*r, [&](kzipc::Receipt&) -> uint64_t {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return release; });
    return 5;
  });
  const auto e = bus.find("Slow").at(0);
  const uint64_t t0 = kzsys::monotonic_ms();
  EXPECT_EQ(bus.send(e, 1, "x", 200), 0u);
  EXPECT_TRUE(bus.timed_out());
  EXPECT_GE(kzsys::monotonic_ms() - t0, 200u);
  {
    const std::lock_guard<std::mutex> g(m);
    release = true;
  }
  cv.notify_all();
}

TEST_F(BusTest, ASpawnedChildIsPairedToItsSpawnerOnly) {
  kzipc::Bus spawner, other;
  ASSERT_TRUE(spawner.usable());
  const pid_t pid = spawner.spawn_paired({kztest::aid_path("ipcprobe"), "serve", "Kid", "k", "--count", "1"});
  ASSERT_GT(pid, 0);
  const auto e = spawner.wait_endpoint("Kid", 60000);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->pid, pid);
  EXPECT_TRUE(e->paired);
  ASSERT_EQ(other.find("Kid").size(), 1u);
  EXPECT_FALSE(other.find("Kid")[0].paired);
  EXPECT_EQ(other.send(*e, 3, "bye"), 0u);
  EXPECT_FALSE(other.timed_out());
  EXPECT_EQ(kzsys::wait_process(pid), 0);
  EXPECT_TRUE(spawner.find("Kid").empty());
}

}  // namespace
