// The bus endpoint served in the UI loop: senders on threads of their own
// (each with its own bus) or on raw connections, the endpoint's handler on
// the test's thread. Each case runs the loop until the event it needs.
#include "kzui/busendpoint.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "kzipc/bus.h"
#include "kzipc/ipc.h"

namespace fs = std::filesystem;

namespace {

// The bus's copy data frame as it goes over a connection: length, kind,
// the sender's class and title, the tag and the bytes.
std::string copy_frame(uint32_t tag, const std::string& text) {
  const std::string payload = std::string("Raw\0r\0", 6) + kzipc::be32(tag) + text;
  return kzipc::be32(static_cast<uint32_t>(payload.size() + 1)) + '\x11' + payload;
}

// The answer frame's value; ~0 when none came.
uint64_t read_answer(kzipc::Connection& c) {
  kzipc::Frame f;
  if (c.receive(f, 5000) != kzipc::Received::Frame || f.kind != 0x91 || f.payload.size() != 8) return ~uint64_t(0);
  return (uint64_t(kzipc::be32(f.payload, 0)) << 32) | kzipc::be32(f.payload, 4);
}

// A one-shot signal between threads.
struct Signal {
  std::mutex m;
  std::condition_variable cv;
  bool set = false;
  void raise() {
    {
      const std::lock_guard<std::mutex> g(m);
      set = true;
    }
    cv.notify_all();
  }
  // A minute at most: a bound for a failure only.
  void wait() {
    std::unique_lock<std::mutex> lock(m);
    cv.wait_for(lock, std::chrono::minutes(1), [this] { return set; });
  }
};

struct BusEndpointTest : ::testing::Test {
  fs::path dir;
  std::unique_ptr<kzipc::Bus> bus;
  std::unique_ptr<kzui::BusEndpoint> endpoint;
  std::function<uint64_t(kzipc::Receipt&)> handler;
  std::vector<uint32_t> served;  // tags in the order their handler began
  int depth = 0, deepest = 0;
  QEventLoop* outer = nullptr;
  std::atomic<int> senders_left{0};

  void SetUp() override {
    char t[] = "/tmp/kzbusendpoint-XXXXXX";
    ASSERT_NE(::mkdtemp(t), nullptr);
    dir = t;
    bus = std::make_unique<kzipc::Bus>((dir / "bus").string());
    endpoint = std::make_unique<kzui::BusEndpoint>(
        *bus, "Endpoint Test", "e",
        [this](kzipc::Receipt& r) {
          served.push_back(r.tag);
          deepest = std::max(deepest, ++depth);
          const uint64_t v = handler ? handler(r) : r.tag + 1000;
          --depth;
          return v;
        },
        "the test");
    ASSERT_TRUE(endpoint->listening());
  }
  void TearDown() override {
    endpoint.reset();
    fs::remove_all(dir);
  }

  // A sender thread; the loop of run() ends once every one has finished.
  std::thread sender(std::function<void()> body) {
    ++senders_left;
    return std::thread([this, body = std::move(body)] {
      body();
      if (--senders_left == 0 && outer) QMetaObject::invokeMethod(outer, "quit", Qt::QueuedConnection);
    });
  }
  // Runs the UI loop until every sender has finished (a minute at most, a
  // bound for a failure only).
  void run(std::vector<std::thread>& threads) {
    QEventLoop loop;
    outer = &loop;
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    if (senders_left > 0) loop.exec();
    outer = nullptr;
    for (std::thread& t : threads) t.join();
  }
  // The endpoint as a finder sees it: found from a thread, since the
  // endpoint answers only while the loop runs.
  kzipc::Endpoint target() {
    kzipc::Endpoint e;
    std::vector<std::thread> threads;
    threads.push_back(sender([&] {
      kzipc::Bus own((dir / "bus").string());
      const auto found = own.find("Endpoint Test");
      if (!found.empty()) e = found[0];
    }));
    run(threads);
    EXPECT_EQ(e.pid, ::getpid());
    return e;
  }
  std::string path() { return target().path; }
  // Runs a nested loop inside a handler until quit() on it.
  void nested(QEventLoop& loop) {
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
  }
};

// Two senders at once: each gets the answers to its own frames only.
TEST_F(BusEndpointTest, TwoSendersAtOnceGetTheirOwnAnswers) {
  const kzipc::Endpoint e = target();
  std::atomic<int> wrong{0}, answered{0};
  std::vector<std::thread> threads;
  for (const char* cls : {"A", "B"})
    threads.push_back(sender([&, cls] {
      kzipc::Bus own((dir / "bus").string());
      own.set_identity(cls, "sender");
      for (uint32_t tag = 1; tag <= 300; ++tag) {
        if (own.send(e, tag, cls) != tag * 3 + (cls[0] == 'A' ? 1 : 2)) ++wrong;
        ++answered;
      }
    }));
  handler = [](kzipc::Receipt& r) -> uint64_t {
    if (r.from_class != r.bytes || r.from_pid != ::getpid()) return 0;
    return r.tag * 3 + (r.bytes == "A" ? 1 : 2);
  };
  run(threads);
  EXPECT_EQ(answered, 600);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(deepest, 1);
}

// A handler that waits in a loop of its own (a modal dialog, a debugger's
// message pump) serves another sender's frame inside that wait, and its
// own sender gets its answer once it returns.
TEST_F(BusEndpointTest, AnotherSendersFrameIsServedInsideANestedWait) {
  const kzipc::Endpoint e = target();
  Signal waiting;
  uint64_t first = 0, second = 0;
  std::vector<std::thread> threads;
  threads.push_back(sender([&] {
    kzipc::Bus own((dir / "bus").string());
    first = own.send(e, 1, "wait");
  }));
  threads.push_back(sender([&] {
    waiting.wait();
    kzipc::Bus own((dir / "bus").string());
    second = own.send(e, 2, "reply");
  }));
  QEventLoop inner;
  handler = [&](kzipc::Receipt& r) -> uint64_t {
    if (r.bytes == "wait") {
      waiting.raise();
      nested(inner);
      return 11;
    }
    inner.quit();
    return 22;
  };
  run(threads);
  EXPECT_EQ(first, 11u);
  EXPECT_EQ(second, 22u);
  EXPECT_EQ(served, (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(deepest, 2);
}

// Frames a sender writes without waiting for the answers: those that came
// together are all served at once, in order; one written while its
// predecessor's handler waits is served only after that answer, never
// inside it.
TEST_F(BusEndpointTest, FramesOfOneSenderAreServedInTurn) {
  std::string error;
  auto together = kzipc::connect(path(), error);
  ASSERT_TRUE(together) << error;
  const std::string two = copy_frame(1, "x") + copy_frame(2, "y");
  ASSERT_EQ(::send(together->fd(), two.data(), two.size(), MSG_NOSIGNAL), ssize_t(two.size()));
  uint64_t a1 = 0, a2 = 0;
  std::vector<std::thread> threads;
  threads.push_back(sender([&] {
    a1 = read_answer(*together);
    a2 = read_answer(*together);
  }));
  run(threads);
  EXPECT_EQ(a1, 1001u);
  EXPECT_EQ(a2, 1002u);

  served.clear();
  const kzipc::Endpoint e = target();
  auto pipelined = kzipc::connect(e.path, error);
  ASSERT_TRUE(pipelined) << error;
  Signal in_handler, second_written;
  uint64_t b1 = 0, b2 = 0, other = 0;
  threads.clear();
  threads.push_back(sender([&] {
    const std::string f1 = copy_frame(3, "wait"), f2 = copy_frame(4, "next");
    ::send(pipelined->fd(), f1.data(), f1.size(), MSG_NOSIGNAL);
    in_handler.wait();
    ::send(pipelined->fd(), f2.data(), f2.size(), MSG_NOSIGNAL);
    second_written.raise();
    b1 = read_answer(*pipelined);
    b2 = read_answer(*pipelined);
  }));
  // Another sender, after the second frame is on its way: the nested wait
  // ends with its frame.
  threads.push_back(sender([&] {
    second_written.wait();
    kzipc::Bus own((dir / "bus").string());
    other = own.send(e, 5, "other");
  }));
  QEventLoop inner;
  bool second_inside = false;
  handler = [&](kzipc::Receipt& r) -> uint64_t {
    if (r.bytes == "wait") {
      in_handler.raise();
      nested(inner);
      second_inside = std::find(served.begin(), served.end(), 4u) != served.end();
    } else if (r.bytes == "other") {
      inner.quit();
    }
    return r.tag + 1000;
  };
  run(threads);
  EXPECT_FALSE(second_inside);
  EXPECT_EQ(b1, 1003u);
  EXPECT_EQ(b2, 1004u);
  EXPECT_EQ(other, 1005u);
  EXPECT_EQ(served, (std::vector<uint32_t>{3, 5, 4}));
}

// Senders that end mid-exchange (inside a frame, before the answer, while
// the handler waits) cost only their own answers: the endpoint goes on
// serving, and nothing is served from a cut frame.
TEST_F(BusEndpointTest, SendersThatEndMidExchangeLeaveTheOthersServed) {
  std::string error;
  {
    auto cut = kzipc::connect(path(), error);
    ASSERT_TRUE(cut) << error;
    const std::string f = copy_frame(1, "cut");
    ::send(cut->fd(), f.data(), f.size() - 2, MSG_NOSIGNAL);
    auto gone = kzipc::connect(path(), error);
    ASSERT_TRUE(gone) << error;
    const std::string g = copy_frame(2, "gone");
    ::send(gone->fd(), g.data(), g.size(), MSG_NOSIGNAL);
  }
  // Both closed; the whole frame is still served (its answer lost).
  {
    QEventLoop loop;
    handler = [&](kzipc::Receipt& r) -> uint64_t {
      if (r.tag == 2) loop.quit();
      return 0;
    };
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
  }
  ASSERT_EQ(served, (std::vector<uint32_t>{2}));

  auto leaving = kzipc::connect(path(), error);
  ASSERT_TRUE(leaving) << error;
  Signal in_handler, closed;
  const kzipc::Endpoint e = target();
  uint64_t after = 0, last = 0;
  std::vector<std::thread> threads;
  threads.push_back(sender([&] {
    const std::string f = copy_frame(3, "wait");
    ::send(leaving->fd(), f.data(), f.size(), MSG_NOSIGNAL);
    in_handler.wait();
    leaving->close();
    closed.raise();
  }));
  threads.push_back(sender([&] {
    closed.wait();
    kzipc::Bus own((dir / "bus").string());
    after = own.send(e, 4, "after");
  }));
  QEventLoop inner;
  handler = [&](kzipc::Receipt& r) -> uint64_t {
    if (r.bytes == "wait") {
      in_handler.raise();
      nested(inner);
    } else if (r.bytes == "after") {
      inner.quit();
    }
    return r.tag + 1000;
  };
  run(threads);
  EXPECT_EQ(after, 1004u);
  threads.clear();
  threads.push_back(sender([&] {
    kzipc::Bus own((dir / "bus").string());
    last = own.send(e, 5, "last");
  }));
  run(threads);
  EXPECT_EQ(last, 1005u);
  EXPECT_EQ(served, (std::vector<uint32_t>{2, 3, 4, 5}));
}

}  // namespace
