// The window bus: endpoints found by class and title, answers, time-outs,
// stale sockets, and children paired to their spawner (ipcprobe).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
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
#include "kztest/regex.h"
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

// A run of sends keeps one connection: the receiver answers each with the
// number of connections it took so far. A receiver that drops the
// connection (after "drop") gets the next send on a new one, and a
// receiver serving several senders keeps each one's connection.
TEST_F(BusTest, SendsKeepTheirConnectionAndADroppedOneIsMadeAnew) {
  kzipc::Bus bus(folder());
  std::string error;
  auto r = bus.listen("Peer", "p", error);
  ASSERT_TRUE(r) << error;
  std::atomic<bool> stop{false};
  std::thread peer([&] {
    std::unique_ptr<kzipc::Connection> c;
    uint64_t accepts = 0;
    while (!stop) {
      pollfd p[2] = {{r->fd(), POLLIN, 0}, {c ? c->fd() : -1, POLLIN, 0}};
      if (::poll(p, 2, 50) <= 0) continue;
      if (p[1].revents) {
        kzipc::Frame f;
        const kzipc::Received got = c->receive(f, 1000);
        bool drop = got != kzipc::Received::Frame;
        if (!drop)
          r->answer(*c, f, [&](kzipc::Receipt& x) -> uint64_t {
            drop = x.bytes == "drop";
            return accepts;
          });
        if (drop) c.reset();
      }
      if (p[0].revents) {
        // A check of life (alive) connects and goes at once.
        if (auto n = r->accept()) {
          kzipc::Frame f;
          pollfd q{n->fd(), POLLIN | POLLRDHUP, 0};
          if (::poll(&q, 1, 1000) > 0 && !(q.revents & (POLLHUP | POLLRDHUP))) c = std::move(n), ++accepts;
        }
      }
    }
  });
  const kzipc::Endpoint e{"Peer", "p", ::getpid(), false, r->path()};
  const struct {
    const char* text;
    uint64_t connections;
  } sends[] = {{"a", 1}, {"b", 1}, {"drop", 1}, {"c", 2}, {"d", 2}};
  for (const auto& x : sends) {
    EXPECT_EQ(bus.send(e, 1, x.text), x.connections) << x.text;
    EXPECT_FALSE(bus.timed_out()) << x.text;
    EXPECT_TRUE(bus.alive(e)) << x.text;
  }
  stop = true;
  peer.join();

  auto served = bus.listen("Served", "s", error);
  ASSERT_TRUE(served) << error;
  Serving s(*served, [](kzipc::Receipt& x) { return uint64_t(x.tag); });
  const auto f = bus.find("Served").at(0);
  kzipc::Bus other(folder());
  for (uint32_t i = 1; i <= 20; ++i) {
    EXPECT_EQ(bus.send(f, i, "x"), i);
    EXPECT_EQ(other.send(f, 100 + i, "y"), 100 + i);
  }
}

// alive() found the held connection sound, and the receiver dropped it
// before the send that followed: the send goes on a new connection.
TEST_F(BusTest, ASendAfterAliveGoesAnewWhenTheReceiverDroppedMeanwhile) {
  kzipc::Bus bus(folder());
  std::string error;
  auto r = bus.listen("Peer", "p", error);
  ASSERT_TRUE(r) << error;
  std::mutex m;
  std::condition_variable cv;
  int step = 0;  // 1: drop the connection; 2: dropped
  auto serve_one = [&](uint64_t value) {
    pollfd p{r->fd(), POLLIN, 0};
    ::poll(&p, 1, 5000);
    auto c = r->accept();
    kzipc::Frame f;
    if (c && c->receive(f, 5000) == kzipc::Received::Frame) r->answer(*c, f, [&](kzipc::Receipt&) { return value; });
    return c;
  };
  std::thread peer([&] {
    auto c = serve_one(1);
    {
      std::unique_lock<std::mutex> lock(m);
      cv.wait_for(lock, std::chrono::minutes(1), [&] { return step == 1; });
      c.reset();
      step = 2;
    }
    cv.notify_all();
    serve_one(2);
  });
  const kzipc::Endpoint e{"Peer", "p", ::getpid(), false, r->path()};
  EXPECT_EQ(bus.send(e, 1, "x"), 1u);
  EXPECT_TRUE(bus.alive(e));
  {
    std::unique_lock<std::mutex> lock(m);
    step = 1;
    cv.notify_all();
    cv.wait_for(lock, std::chrono::minutes(1), [&] { return step == 2; });
  }
  EXPECT_EQ(bus.send(e, 2, "y"), 2u);
  EXPECT_FALSE(bus.timed_out());
  peer.join();
}

// A send timed out on a held connection: the receiver's late answer is
// never taken for the next send's.
TEST_F(BusTest, ALateAnswerIsNotTheNextSendsAnswer) {
  kzipc::Bus bus(folder());
  std::string error;
  auto r = bus.listen("Slow", "s", error);
  ASSERT_TRUE(r) << error;
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  Serving s(*r, [&](kzipc::Receipt& x) -> uint64_t {
    if (x.bytes != "slow") return 6;
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return release; });
    return 5;
  });
  const auto e = bus.find("Slow").at(0);
  EXPECT_EQ(bus.send(e, 1, "x"), 6u);
  EXPECT_EQ(bus.send(e, 2, "slow", 100), 0u);
  EXPECT_TRUE(bus.timed_out());
  {
    const std::lock_guard<std::mutex> g(m);
    release = true;
  }
  cv.notify_all();
  EXPECT_EQ(bus.send(e, 3, "x"), 6u);
  EXPECT_FALSE(bus.timed_out());
}

// A receiver that accepts nothing (its thread hung): the queue of its
// socket fills, and still every send comes back with the time-out, the
// endpoint stays alive and is not taken for a stale one.
TEST_F(BusTest, AReceiverThatNeverAcceptsTimesEverySendOut) {
  kzipc::Bus bus(folder());
  std::string error;
  auto r = bus.listen("Hung", "h", error);
  ASSERT_TRUE(r) << error;
  const kzipc::Endpoint e{"Hung", "h", ::getpid(), false, r->path()};
  // Far more calls than the socket's queue holds.
  for (int i = 0; i < 40; ++i) {
    const uint64_t v = i % 2 ? bus.send(e, uint32_t(i), "x", 20) : bus.send_message(e, "VIDA-REZ INTERFACE", 1, 2, 20);
    ASSERT_EQ(v, 0u) << i;
    ASSERT_TRUE(bus.timed_out()) << i;
  }
  EXPECT_TRUE(bus.alive(e));
  EXPECT_TRUE(bus.find("Hung").empty());
  EXPECT_TRUE(fs::exists(r->path()));
}

// A receiver process busy far longer than the default time-out: the send
// comes back with the time-out once the default has passed, long before
// the receiver answers.
TEST_F(BusTest, ABusyReceiverProcessTimesTheDefaultSendOut) {
  kzipc::Bus bus;
  ASSERT_TRUE(bus.usable());
  const std::string cls = "Sleeper" + std::to_string(::getpid());
  pid_t pid = -1;
  ASSERT_TRUE(kzsys::spawn_process({kztest::aid_path("ipcprobe"), "serve", cls, "s", "--sleep", "600000"}, {}, pid));
  struct Ending {
    pid_t pid;
    ~Ending() {
      ::kill(pid, SIGKILL);
      kzsys::wait_process(pid);
    }
  } ending{pid};
  const auto e = bus.wait_endpoint(cls, 60000);
  ASSERT_TRUE(e);
  const uint64_t t0 = kzsys::monotonic_ms();
  EXPECT_EQ(bus.send(*e, 1, "x"), 0u);
  EXPECT_TRUE(bus.timed_out());
  EXPECT_GE(kzsys::monotonic_ms() - t0, uint64_t(kzipc::Bus::kDefaultTimeout));
}

TEST_F(BusTest, ASpawnedChildIsPairedToItsSpawnerOnly) {
  kzipc::Bus spawner, other;
  ASSERT_TRUE(spawner.usable());
  // A class of this run's own: another run's child must not be found.
  const std::string cls = "Kid" + std::to_string(::getpid());
  pid_t pid = spawner.spawn_paired({kztest::aid_path("ipcprobe"), "serve", cls, "k", "--count", "1"});
  ASSERT_GT(pid, 0);
  // A failed check must not leave the child waiting for its message.
  struct Ending {
    pid_t& pid;
    ~Ending() {
      if (pid <= 0) return;
      ::kill(pid, SIGKILL);
      kzsys::wait_process(pid);
    }
  } ending{pid};
  const auto e = spawner.wait_endpoint(cls, 60000);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->pid, pid);
  EXPECT_TRUE(e->paired);
  ASSERT_EQ(other.find(cls).size(), 1u);
  EXPECT_FALSE(other.find(cls)[0].paired);
  EXPECT_EQ(other.send(*e, 3, "bye"), 0u);
  EXPECT_FALSE(other.timed_out());
  EXPECT_EQ(kzsys::wait_process(pid), 0);
  pid = -1;
  EXPECT_TRUE(spawner.find(cls).empty());
}

// ipcprobe spawn: the child it starts is paired as the spawner sees it,
// unpaired for anybody else; the spawner ends with the child.
TEST_F(BusTest, IpcprobeSpawnShowsItsChildPaired) {
  const std::string cls = "Spawned" + std::to_string(::getpid());
  const fs::path out = dir / "spawn.out";
  ASSERT_EQ(::mkfifo(out.c_str(), 0600), 0);
  const int rfd = ::open(out.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(rfd, 0);
  kztest::RunOptions o;
  o.out_file = out;
  o.err_file = dir / "spawn.err";
  const pid_t spawner = kztest::start(
      {kztest::aid_path("ipcprobe"), "spawn", cls, kztest::aid_path("ipcprobe"), "serve", cls, "kid", "--count", "1"}, o);
  ASSERT_GT(spawner, 0);
  ::fcntl(rfd, F_SETFL, 0);
  // The spawner's (and the child's) lines until the spawner shows the endpoint.
  std::string seen;
  char buf[4096];
  while (seen.find("endpoint ") == std::string::npos || seen.find('\n', seen.find("endpoint ")) == std::string::npos) {
    const ssize_t n = ::read(rfd, buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, size_t(n));
  }
  kzipc::Bus other;
  const auto found = other.find(cls);
  ASSERT_EQ(found.size(), 1u) << seen;
  EXPECT_FALSE(found[0].paired);
  const std::string child = std::to_string(found[0].pid);
  EXPECT_TRUE(kztest::regex_contains(seen, "(^|\n)spawned " + child + "\n")) << seen;
  EXPECT_NE(seen.find("endpoint " + cls + " \"kid\" " + child + " paired\n"), std::string::npos) << seen;
  // The child's one receipt ends it, and with it the spawner.
  EXPECT_EQ(other.send(found[0], 5, "bye"), 0u);
  while (::read(rfd, buf, sizeof buf) > 0) {
  }
  ::close(rfd);
  EXPECT_EQ(kzsys::wait_process(spawner), 0) << kztest::read_file(dir / "spawn.err");
  // Bad use, and a program that does not start.
  struct Case {
    std::vector<std::string> args;
    int status;
  } cases[] = {{{"spawn", cls}, 2}, {{"spawn", cls, (dir / "missing").string()}, 1}};
  for (const Case& c : cases) {
    std::vector<std::string> argv{kztest::aid_path("ipcprobe")};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(kztest::run(argv).status, c.status) << c.args.size();
  }
}

}  // namespace
