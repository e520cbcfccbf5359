// The fake emulator in its own process, for the tests over real links:
// started with its arguments, its address read from a FIFO it writes once,
// its log read back, ended with the test.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <fcntl.h>
#include <sstream>
#include <string>
#include <vector>

#include "kzsys/clock.h"
#include "kzsys/process.h"

namespace kzcomm::testing {

// A sleeper that only counts: the serial device's resynchronisation runs
// without waiting, and tests see its pauses.
class CountingSleeper : public kzsys::Sleeper {
 public:
  void sleep_ms(uint32_t ms) override {
    ++sleeps;
    total += ms;
  }
  std::atomic<int> sleeps{0};
  std::atomic<uint64_t> total{0};
};

// A request of the peer's log ("REQ seq hex" lines) and how often it was
// sent: the host sends a request again, the same sequence byte and bytes,
// when its reply did not come within the link's time-out.
struct SentRequest {
  std::string line;
  int sendings = 0;
};
inline std::vector<SentRequest> Requests(const std::vector<std::string>& reqLines) {
  std::vector<SentRequest> out;
  for (const std::string& line : reqLines) {
    if (out.empty() || out.back().line != line) out.push_back({line, 0});
    ++out.back().sendings;
  }
  return out;
}

class PeerProcess {
 public:
  // link: "pty", "tcp" or "usb"; extra: more emupeer options.
  PeerProcess(const std::string& link, const std::vector<std::string>& extra = {}) {
    char dir[] = "/tmp/kzcommtest.XXXXXX";
    dir_ = mkdtemp(dir) ? dir : "";
    if (dir_.empty()) return;
    const std::string fifo = dir_ + "/where";
    if (mkfifo(fifo.c_str(), 0600) != 0) return;
    logPath_ = dir_ + "/peer.log";
    // The peer's tie to us: it holds the read end and ends when our write
    // end closes, also when this process dies without running a destructor.
    int tie[2];
    if (pipe2(tie, O_CLOEXEC) != 0) return;
    fcntl(tie[0], F_SETFD, 0);
    tie_ = tie[1];
    const char* aids = std::getenv("KZ_AIDS");
    std::vector<std::string> argv = {std::string(aids ? aids : "build/aids") + "/emupeer", "--" + link, fifo,
                                     "--log", logPath_, "--client-fd", std::to_string(tie[0])};
    argv.insert(argv.end(), extra.begin(), extra.end());
    kzsys::ProcessOptions options;
    const bool started = kzsys::spawn_process(argv, options, pid_);
    close(tie[0]);
    if (!started) {
      pid_ = -1;
      return;
    }
    // The peer writes its address once; a peer that ends first ends the
    // wait, and one that says nothing for a minute is taken as failed.
    const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    std::string text;
    const uint64_t give_up = kzsys::monotonic_ms() + 60000;
    bool heard = false;
    while (fd >= 0 && kzsys::monotonic_ms() < give_up) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 200) > 0) {
        char b[256];
        const ssize_t n = read(fd, b, sizeof b);
        if (n > 0) {
          text.append(b, static_cast<size_t>(n));
          if (text.find('\n') != std::string::npos) {
            heard = true;
            break;
          }
          continue;
        }
        if (n == 0 && !text.empty()) {
          heard = true;
          break;
        }
      }
      int status = 0;
      if (kzsys::try_wait_process(pid_, status)) {
        pid_ = -1;
        break;
      }
    }
    if (fd >= 0) close(fd);
    if (heard) where_ = text.substr(0, text.find('\n'));
  }
  ~PeerProcess() {
    if (tie_ >= 0) close(tie_);
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      kzsys::wait_process(pid_);
    }
    // Tests put files of their own beside the peer's.
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;
  bool ok() const { return !where_.empty(); }
  const std::string& where() const { return where_; }
  const std::string& dir() const { return dir_; }
  // The log's lines so far.
  std::vector<std::string> Log() const {
    std::ifstream in(logPath_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The log lines that start with head.
  std::vector<std::string> Log(const std::string& head) const {
    std::vector<std::string> out;
    for (const std::string& line : Log())
      if (line.rfind(head, 0) == 0) out.push_back(line);
    return out;
  }
  // Waits until the log holds count lines that start with head: the peer
  // logs a request when it reads it, which may come after the host gave up
  // waiting for its reply. False after a minute (a guard against a hang).
  bool AwaitLog(const std::string& head, size_t count) const {
    const uint64_t give_up = kzsys::monotonic_ms() + 60000;
    while (Log(head).size() < count) {
      if (kzsys::monotonic_ms() > give_up) return false;
      poll(nullptr, 0, 1);
    }
    return true;
  }

 private:
  std::string dir_, logPath_, where_;
  pid_t pid_ = -1;
  int tie_ = -1;  // the write end of the peer's tie
};

}  // namespace kzcomm::testing
