// The run folder's rules, the listener's socket rules and peer check, and
// frames over a real socket pair of this process.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/un.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <string>
#include <vector>

#include "kzipc/ipc.h"

namespace fs = std::filesystem;

namespace {

// Exercises the run folder, the listening socket and the framing against the real file system and
// kernel sockets, all in one thread. Each test gets a fresh temporary folder, and the library's
// log lines are collected in a vector, so a test can count refusals as well as see them. Socket
// tests either listen on a path inside that folder or use a connected pair, where raw bytes
// written at one end form partial or malformed frames for the other end to receive.
struct IpcTest : ::testing::Test {
  fs::path dir;
  std::vector<std::string> logged;
  void SetUp() override {
    char t[] = "/tmp/kzipc-test-XXXXXX";
    ASSERT_NE(::mkdtemp(t), nullptr);
    dir = t;
    kzipc::set_log_sink([this](const std::string& s) { logged.push_back(s); });
  }
  void TearDown() override {
    // The sink captures this fixture, so it is taken out before the fixture is destroyed.
    kzipc::set_log_sink(nullptr);
    ::unsetenv("XDG_RUNTIME_DIR");
    fs::remove_all(dir);
  }
  mode_t mode_of(const fs::path& p) {
    struct stat st{};
    ::lstat(p.c_str(), &st);
    // The mask drops the file type bits, so the result compares directly with values such as 0700.
    // If lstat fails, the zeroed struct gives 0, which matches none of the expected modes.
    return st.st_mode & 07777;
  }
};

TEST_F(IpcTest, RunFolderIsMadePrivateAndRefusedWhenOpenOrForeign) {
  ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  EXPECT_EQ(kzipc::run_folder(), (dir / "kzsuite").string());
  EXPECT_EQ(mode_of(dir / "kzsuite"), 0700u);

  struct Case {
    mode_t mode;
    bool usable;
  } cases[] = {{0700, true}, {0750, false}, {0701, false}, {0710, false}, {0777, false}};
  // A single permission bit for group or others is enough for refusal, even execute alone (0710,
  // 0701). Each refusal must log exactly one line and a usable folder none, hence the clear before
  // each call.
  for (const Case& c : cases) {
    ::chmod((dir / "kzsuite").c_str(), c.mode);
    logged.clear();
    EXPECT_EQ(kzipc::run_folder().empty(), !c.usable) << std::oct << c.mode;
    EXPECT_EQ(logged.size(), c.usable ? 0u : 1u);
  }
  ::chmod((dir / "kzsuite").c_str(), 0700);
  // Only root can give the folder away. Its mode is 0700 again by now, so the foreign owner alone
  // must cause the refusal.
  if (::getuid() == 0) {
    ASSERT_EQ(::chown((dir / "kzsuite").c_str(), 65534, 65534), 0);
    EXPECT_EQ(kzipc::run_folder(), "");
    ASSERT_EQ(::chown((dir / "kzsuite").c_str(), 0, 0), 0);
  }
  fs::remove(dir / "kzsuite");
  std::ofstream(dir / "kzsuite") << "x";
  EXPECT_EQ(kzipc::run_folder(), "");
}

TEST_F(IpcTest, RunFolderWithoutRuntimeDirIsPerUserInTemp) {
  ::unsetenv("XDG_RUNTIME_DIR");
  const std::string f = kzipc::run_folder();
  EXPECT_EQ(fs::path(f).filename().string(), "kzsuite-" + std::to_string(::getuid()));
  EXPECT_EQ(mode_of(f), 0700u);
}

TEST_F(IpcTest, ListenerSocketRules) {
  const std::string path = (dir / "s").string();
  std::string error;
  auto l = kzipc::Listener::listen(path, error);
  ASSERT_TRUE(l) << error;
  EXPECT_EQ(mode_of(path), 0600u);
  EXPECT_TRUE(fs::is_socket(path));
  // A second listener of the name is refused while the first lives.
  EXPECT_FALSE(kzipc::Listener::listen(path, error));
  EXPECT_NE(error.find("another process listens"), std::string::npos);
  l.reset();
  EXPECT_FALSE(fs::exists(path));

  // A stale socket (its listener gone without removing it) is replaced.
  {
    // bind creates the socket file and close leaves it behind, which gives a path that exists with
    // nobody listening.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strcpy(a.sun_path, path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::close(fd);
  }
  EXPECT_FALSE(kzipc::listening(path));
  l = kzipc::Listener::listen(path, error);
  EXPECT_TRUE(l) << error;
  l.reset();

  // A plain file is not taken for a socket, a long path does not fit.
  std::ofstream(path) << "keep";
  EXPECT_FALSE(kzipc::Listener::listen(path, error));
  EXPECT_TRUE(fs::exists(path));
  // The folder's name has 22 characters, so this path has 22 + 1 + 120 = 143, more than the 108
  // bytes of sun_path on Linux.
  const std::string longer = (dir / std::string(120, 'x')).string();
  EXPECT_FALSE(kzipc::fits_socket_address(longer));
  EXPECT_FALSE(kzipc::Listener::listen(longer, error));
  EXPECT_NE(error.find("too long"), std::string::npos);
}

TEST_F(IpcTest, PeerOfAnotherUidIsClosedBeforeAnyFrame) {
  const std::string path = (dir / "s").string();
  std::string error;
  auto l = kzipc::Listener::listen(path, error);
  ASSERT_TRUE(l);
  struct Case {
    uid_t peer;
    bool accepted;
  } cases[] = {{::getuid(), true}, {::getuid() + 1, false}};
  for (const Case& c : cases) {
    // Replaces the lookup of the peer's uid, so a foreign peer can be played without a second user
    // account.
    l->set_peer_uid([&](int, uid_t& u) { u = c.peer; return true; });
    auto client = kzipc::connect(path, error);
    ASSERT_TRUE(client) << error;
    // Connecting and sending both succeed before accept is called, because the kernel queues the
    // connection and buffers the bytes. One thread can therefore play both sides.
    ASSERT_TRUE(client->send(1, "hello", 1000));
    logged.clear();
    auto server = l->accept();
    EXPECT_EQ(static_cast<bool>(server), c.accepted);
    kzipc::Frame f;
    if (c.accepted) {
      ASSERT_EQ(server->receive(f, 5000), kzipc::Received::Frame);
      EXPECT_EQ(f.payload, "hello");
    } else {
      EXPECT_EQ(client->receive(f, 5000), kzipc::Received::Closed);
      ASSERT_EQ(logged.size(), 1u);
      EXPECT_NE(logged[0].find("refused"), std::string::npos);
    }
  }
}

struct Pair {
  std::unique_ptr<kzipc::Connection> a, b;
  Pair() {
    int fds[2];
    ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
    a = std::make_unique<kzipc::Connection>(fds[0]);
    b = std::make_unique<kzipc::Connection>(fds[1]);
  }
  void raw(const std::string& bytes) { ASSERT_EQ(::write(a->fd(), bytes.data(), bytes.size()), (ssize_t)bytes.size()); }
};

TEST_F(IpcTest, FramesPassWholeAndBadLengthsCloseOnlyThatConnection) {
  Pair p;
  // The length field counts the kind byte and the payload, so 4095 bytes of payload make 4096, the
  // largest frame allowed.
  const std::string big(4095, 'z');
  ASSERT_TRUE(p.a->send(0x05, "SHOW REGISTER PC", 1000));
  ASSERT_TRUE(p.a->send(0x07, "", 1000));
  ASSERT_TRUE(p.a->send(0x81, big, 1000));
  EXPECT_FALSE(p.a->send(0x81, big + "z", 1000));  // over 4096 is never written
  kzipc::Frame f;
  ASSERT_EQ(p.b->receive(f, 5000), kzipc::Received::Frame);
  EXPECT_EQ(f.kind, 0x05);
  EXPECT_EQ(f.payload, "SHOW REGISTER PC");
  ASSERT_EQ(p.b->receive(f, 5000), kzipc::Received::Frame);
  EXPECT_EQ(f.kind, 0x07);
  EXPECT_EQ(f.payload, "");
  ASSERT_EQ(p.b->receive(f, 5000), kzipc::Received::Frame);
  EXPECT_EQ(f.payload, big);

  // A partial frame waits (timeout) and completes on the next call.
  p.raw(kzipc::be32(5) + "\x04" "CT");
  EXPECT_EQ(p.b->receive(f, 0), kzipc::Received::Timeout);
  p.raw("RL");
  ASSERT_EQ(p.b->receive(f, 5000), kzipc::Received::Frame);
  EXPECT_EQ(f.payload, "CTRL");

  // 0 leaves no room for the kind byte, 4097 is one over the limit, and 0xFFFFFFFF is the largest
  // value the field can hold. Each needs its own pair, as a bad length closes the connection.
  for (uint32_t bad : {0u, 4097u, 0xFFFFFFFFu}) {
    Pair q;
    logged.clear();
    q.raw(kzipc::be32(bad) + "\x05xyz");
    EXPECT_EQ(q.b->receive(f, 5000), kzipc::Received::Bad) << bad;
    EXPECT_FALSE(q.b->open());
    EXPECT_EQ(logged.size(), 1u);
    EXPECT_EQ(q.a->receive(f, 5000), kzipc::Received::Closed);
  }
  // The first pair is untouched by the others' faults.
  ASSERT_TRUE(p.b->send(0x80, kzipc::be32(1), 1000));
  ASSERT_EQ(p.a->receive(f, 5000), kzipc::Received::Frame);
  EXPECT_EQ(kzipc::be32(f.payload), 1u);
}

TEST_F(IpcTest, ClosedPeerEndsReceive) {
  Pair p;
  p.raw(kzipc::be32(3) + "\x01" "ab");
  p.a.reset();
  kzipc::Frame f;
  // A frame sent in full before the peer closed is still delivered; only the next call reports the
  // close.
  ASSERT_EQ(p.b->receive(f, 5000), kzipc::Received::Frame);
  EXPECT_EQ(p.b->receive(f, 5000), kzipc::Received::Closed);
}

}  // namespace
