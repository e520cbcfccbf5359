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

class PeerProcess {
 public:
  // link: "pty", "tcp" or "usb"; extra: more emupeer options.
  PeerProcess(const std::string& link, const std::vector<std::string>& extra = {}) {
    char dir[] = "/tmp/kzcommtest.XXXXXX";
    dir_ = mkdtemp(dir) ? dir : "";
    const std::string fifo = dir_ + "/where";
    mkfifo(fifo.c_str(), 0600);
    logPath_ = dir_ + "/peer.log";
    const char* aids = std::getenv("KZ_AIDS");
    std::vector<std::string> argv = {std::string(aids ? aids : "build/aids") + "/emupeer", "--" + link, fifo,
                                     "--log", logPath_};
    argv.insert(argv.end(), extra.begin(), extra.end());
    kzsys::ProcessOptions options;
    if (!kzsys::spawn_process(argv, options, pid_)) return;
    // The peer writes its address once; a peer that ends first ends the wait.
    const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    std::string text;
    for (;;) {
      pollfd p{fd, POLLIN, 0};
      const int r = poll(&p, 1, 200);
      if (r > 0) {
        char b[256];
        const ssize_t n = read(fd, b, sizeof b);
        if (n > 0) {
          text.append(b, static_cast<size_t>(n));
          if (text.find('\n') != std::string::npos) break;
          continue;
        }
        if (n == 0 && !text.empty()) break;
      }
      int status = 0;
      if (kzsys::try_wait_process(pid_, status)) {
        pid_ = -1;
        break;
      }
    }
    close(fd);
    where_ = text.substr(0, text.find('\n'));
  }
  ~PeerProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      kzsys::wait_process(pid_);
    }
    // Tests put files of their own beside the peer's.
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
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

 private:
  std::string dir_, logPath_, where_;
  pid_t pid_ = -1;
};

}  // namespace kzcomm::testing
