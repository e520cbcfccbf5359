// The TCP connection against loopback peers: connect, lookups, deadlines,
// the peer's close and cancelling a wait.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "kzcomm/link_fakes.h"
#include "kzcomm/tcp_socket.h"
#include "kzsettings/registry.h"
#include "kzsys/clock.h"

namespace {

using kzcomm::TcpSocket;

using Listener = kzcomm::testing::LoopbackListener;

TEST(TcpSocket, BytesCrossAndThePeersCloseEndsAReceive) {
  Listener l;
  TcpSocket s;
  ASSERT_EQ(s.Connect("127.0.0.1", l.port(), 5000), 0);
  const int peer = l.Accept();
  ASSERT_GE(peer, 0);
  const uint8_t out[] = {0x10, 0x02, 0x00, 0xFF};
  ASSERT_EQ(s.Send(out, sizeof out, 5000), 0);
  uint8_t in[8] = {};
  size_t got = 0;
  while (got < sizeof out) got += static_cast<size_t>(read(peer, in + got, sizeof in - got));
  EXPECT_EQ(std::vector<uint8_t>(in, in + 4), std::vector<uint8_t>(out, out + 4));
  ASSERT_EQ(write(peer, "ok", 2), 2);
  uint8_t back[8];
  ASSERT_EQ(s.Receive(back, sizeof back, got, 5000), 0);
  EXPECT_GE(got, 1u);
  close(peer);
  // What was left, then the close: a failed receive, not a hang.
  while (s.Receive(back, sizeof back, got, 30000) == 0) {
  }
  EXPECT_EQ(got, 0u);
}

// Deadlines inside the blocking slice of a wait, at its end and beyond it
// (the rest of the wait in poll).
TEST(TcpSocket, SilentPeerTimesOutAtTheDeadline) {
  Listener l;
  TcpSocket s;
  ASSERT_EQ(s.Connect("localhost", l.port(), 5000), 0);
  for (const uint32_t ms : {0u, 1u, uint32_t(TcpSocket::kSliceMs), 80u}) {
    SCOPED_TRACE(ms);
    const uint64_t start = kzsys::monotonic_ms();
    uint8_t b[4];
    size_t got = 0;
    EXPECT_EQ(s.Receive(b, sizeof b, got, ms), 17);
    EXPECT_GE(kzsys::monotonic_ms() - start, ms);
  }
  // After the time-outs the link still carries a reply.
  const int peer = l.Accept();
  ASSERT_EQ(write(peer, "x", 1), 1);
  uint8_t b[4];
  size_t got = 0;
  EXPECT_EQ(s.Receive(b, sizeof b, got, 600000), 0);
  EXPECT_EQ(got, 1u);
  close(peer);
}

TEST(TcpSocket, CancelEndsTheNextWaitAtOnce) {
  Listener l;
  TcpSocket s;
  ASSERT_EQ(s.Connect("127.0.0.1", l.port(), 5000), 0);
  s.Cancel();
  uint8_t b[4];
  size_t got = 0;
  EXPECT_EQ(s.Receive(b, sizeof b, got, 600000), 17);
  // Cleared, a cancel that came to nothing costs nothing.
  s.Cancel();
  s.ClearCancel();
  const int peer = l.Accept();
  ASSERT_EQ(write(peer, "x", 1), 1);
  EXPECT_EQ(s.Receive(b, sizeof b, got, 600000), 0);
  close(peer);
}

TEST(TcpSocket, CancelFromAnotherThreadEndsAWaitUnderWay) {
  Listener l;
  TcpSocket s;
  ASSERT_EQ(s.Connect("127.0.0.1", l.port(), 5000), 0);
  std::thread other([&] { s.Cancel(); });
  uint8_t b[4];
  size_t got = 0;
  EXPECT_EQ(s.Receive(b, sizeof b, got, 600000), 17);
  other.join();
}

// A process that may run on one processor only waits without the spin, in
// the blocking slice first: the deadlines inside the slice, at its end and
// beyond it, a waiting reply, and a cancel before and during the wait hold
// there too. In a child of its own, pinned before its first wait.
TEST(TcpSocketDeathTest, OneProcessorWaitsInTheSliceFirst) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto checks = [] {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(sched_getcpu(), &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0) _exit(2);
    Listener l;
    TcpSocket s;
    if (s.Connect("127.0.0.1", l.port(), 5000) != 0) _exit(3);
    uint8_t b[4];
    size_t got = 0;
    for (const uint32_t ms : {1u, uint32_t(TcpSocket::kSliceMs), 80u}) {
      const uint64_t start = kzsys::monotonic_ms();
      if (s.Receive(b, sizeof b, got, ms) != 17 || kzsys::monotonic_ms() - start < ms) _exit(4);
    }
    const int peer = l.Accept();
    if (write(peer, "x", 1) != 1 || s.Receive(b, sizeof b, got, 600000) != 0 || got != 1) _exit(5);
    s.Cancel();
    if (s.Receive(b, sizeof b, got, 600000) != 17) _exit(6);
    std::thread other([&] { s.Cancel(); });
    const int r = s.Receive(b, sizeof b, got, 600000);
    other.join();
    if (r != 17) _exit(7);
    s.ClearCancel();
    if (write(peer, "y", 1) != 1 || s.Receive(b, sizeof b, got, 600000) != 0 || b[0] != 'y') _exit(8);
    close(peer);
    _exit(0);
  };
  EXPECT_EXIT(checks(), ::testing::ExitedWithCode(0), "");
}

TEST(TcpSocket, ConnectFailures) {
  uint16_t closed = 0;
  {
    Listener l;
    closed = l.port();
  }
  TcpSocket s;
  EXPECT_EQ(s.Connect("127.0.0.1", closed, 5000), 36);
  EXPECT_EQ(s.Connect("no-such-host.invalid", 80, 5000), 40);
  EXPECT_EQ(s.Connect("", 80, 5000), 40);
  EXPECT_FALSE(s.IsOpen());
}

TEST(TcpSocket, EmulatorPortFromTheRegistryElseNone) {
  auto& r = kzsettings::Registry::user();
  r.delete_value(kzsettings::Root::current_user, "Software\\kzsuite\\Comm", "kvicesv");
  uint16_t port = 0;
  // The machine's services database has no such service.
  EXPECT_EQ(kzcomm::LookupEmulatorPort(port), 41);
  ASSERT_EQ(r.set(kzsettings::Root::current_user, "Software\\kzsuite\\Comm", "kvicesv",
                  kzsettings::Value::dword(4711)),
            kzsettings::Status::ok);
  EXPECT_EQ(kzcomm::LookupEmulatorPort(port), 0);
  EXPECT_EQ(port, 4711);
  // A value that is no port counts as none.
  r.set(kzsettings::Root::current_user, "Software\\kzsuite\\Comm", "kvicesv", kzsettings::Value::dword(70000));
  EXPECT_EQ(kzcomm::LookupEmulatorPort(port), 41);
  r.delete_value(kzsettings::Root::current_user, "Software\\kzsuite\\Comm", "kvicesv");
}

}  // namespace
