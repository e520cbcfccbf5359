// The fake emulator's lifetime: a peer ends with the test process that
// started it, also when that process dies without running its destructors
// (killed, or ended at once after a failure), so that it never outlives
// the test holding the test's output open.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "kzsys/clock.h"
#include "kzsys/module.h"
#include "peer.h"

namespace peer_lifetime {

using kzcomm::testing::PeerProcess;

enum class End { killed, exits_at_once };

// Reads fd until every writer has closed it; false when that has not come
// within the guard (a peer that outlived its client).
bool ReadToTheEnd(int fd, std::string& text) {
  const uint64_t guard = kzsys::monotonic_ms() + 120000;
  for (;;) {
    const uint64_t now = kzsys::monotonic_ms();
    if (now >= guard) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(guard - now)) <= 0) continue;
    char b[512];
    const ssize_t n = read(fd, b, sizeof b);
    if (n == 0) return true;
    if (n > 0) text.append(b, static_cast<size_t>(n));
  }
}

std::string LineAfter(const std::string& text, const std::string& head) {
  const size_t at = text.find(head);
  if (at == std::string::npos) return {};
  const size_t from = at + head.size();
  return text.substr(from, text.find('\n', from) - from);
}

TEST(PeerLifetime, ThePeerEndsWithAClientThatDiesWithoutCleaningUp) {
  struct Case {
    const char* link;
    End end;
  } cases[] = {
      {"pty", End::killed}, {"tcp", End::killed}, {"usb", End::killed}, {"pty", End::exits_at_once},
      {"usb", End::exits_at_once},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.link) + (c.end == End::killed ? " killed" : " exits at once"));
    // The client's and the peer's output share one pipe: its end is seen
    // only when both have gone.
    int out[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    const pid_t client = fork();
    ASSERT_GE(client, 0);
    if (client == 0) {
      dup2(out[1], 1);
      dup2(out[1], 2);
      PeerProcess peer(c.link);
      std::printf("dir %s\nwhere %s\n", peer.dir().c_str(), peer.where().c_str());
      std::fflush(stdout);
      if (!peer.ok()) _exit(3);
      if (c.end == End::killed) raise(SIGKILL);
      // A back-end that cannot be opened, and the test process ends there.
      kzsys::ModuleHandle module;
      _exit(module.open("/nonexistent/emulinkb.so") ? 4 : 1);
    }
    close(out[1]);
    int status = 0;
    ASSERT_EQ(waitpid(client, &status, 0), client);
    if (c.end == End::killed) {
      EXPECT_TRUE(WIFSIGNALED(status));
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    }
    std::string text;
    EXPECT_TRUE(ReadToTheEnd(out[0], text)) << "the peer still holds the output\n" << text;
    close(out[0]);
    const std::string dir = LineAfter(text, "dir "), where = LineAfter(text, "where ");
    EXPECT_FALSE(where.empty()) << text;
    // The USB peer's socket goes with it; the client's folder is its own.
    if (std::string(c.link) == "usb" && !where.empty()) {
      EXPECT_FALSE(std::filesystem::exists(where)) << where;
    }
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
}

}  // namespace peer_lifetime
