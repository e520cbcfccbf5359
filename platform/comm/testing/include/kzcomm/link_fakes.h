// Small fakes of the link tests: a loopback TCP listener nobody answers,
// and a line control that records its calls before passing them on.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kzcomm/serial_port.h"

namespace kzcomm::testing {

class LoopbackListener {
 public:
  LoopbackListener() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd_, 4);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~LoopbackListener() { Close(); }
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  uint16_t port() const { return port_; }
  int Accept() { return accept(fd_, nullptr, nullptr); }
  // A connection is waiting to be accepted.
  bool Knocked() {
    pollfd p{fd_, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
  }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

class SeenLines : public LineControl {
 public:
  int SetBreak(int fd, bool on) override {
    calls.push_back(on ? "break on" : "break off");
    return LineControl::SetBreak(fd, on);
  }
  int SetRts(int fd, bool on) override {
    calls.push_back(on ? "rts on" : "rts off");
    return LineControl::SetRts(fd, on);
  }
  std::vector<std::string> calls;
};

}  // namespace kzcomm::testing
