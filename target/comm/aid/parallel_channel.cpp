// emupeer's parallel download channel.
#include "parallel_channel.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>

namespace emupeer {

namespace {
constexpr uint8_t kDle = 0x10, kStx = 0x02, kEtx = 0x03;
}

ParallelChannel::~ParallelChannel() {
  if (reader_.joinable()) {
    const uint8_t b = 1;
    (void)!write(stop_[1], &b, 1);
    reader_.join();
  }
  for (int fd : {fd_, stop_[0], stop_[1]})
    if (fd >= 0) close(fd);
}

bool ParallelChannel::Open(const std::string& path) {
  fd_ = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0 || pipe2(stop_, O_CLOEXEC) != 0) return false;
  reader_ = std::thread([this] {
    for (;;) {
      pollfd p[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (poll(p, 2, -1) < 0 && errno != EINTR) return;
      if (p[1].revents) return;
      std::lock_guard<std::mutex> hold(lock_);
      Drain();
    }
  });
  return true;
}

void ParallelChannel::Drain() {
  uint8_t b[4096];
  for (;;) {
    const ssize_t n = read(fd_, b, sizeof b);
    if (n > 0) {
      in_.insert(in_.end(), b, b + n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return;
  }
}

std::vector<uint8_t> ParallelChannel::Poll(const Answer& answer, const Log& log) {
  std::lock_guard<std::mutex> hold(lock_);
  // What the host wrote before it sent the poll is in the FIFO by now.
  Drain();
  uint8_t count = 0;
  std::vector<uint8_t> refused;
  size_t at = 0, used = 0;
  while (at + 1 < in_.size()) {
    if (in_[at] != kDle || in_[at + 1] != kStx) {
      ++at;
      continue;
    }
    // The body: address byte, sequence and block, DLE doubled.
    std::vector<uint8_t> body;
    size_t i = at + 2;
    bool ended = false, broken = false;
    while (i < in_.size()) {
      const uint8_t c = in_[i++];
      if (c != kDle) {
        body.push_back(c);
        continue;
      }
      if (i >= in_.size()) break;
      const uint8_t d = in_[i++];
      if (d == kDle) {
        body.push_back(d);
      } else {
        ended = d == kEtx;
        broken = !ended;
        break;
      }
    }
    if (!ended && !broken) break;  // the rest has not come yet
    if (ended && i >= in_.size()) break;
    at = used = ended ? i + 1 : i;
    if (broken || body.size() < 2) {
      log("PRL BAD", -1, body);
      continue;
    }
    uint8_t sum = 0;
    for (size_t k = 1; k < body.size(); ++k) sum = uint8_t(sum + body[k]);
    if (in_[i] != uint8_t(~sum)) {
      log("PRL BAD", -1, body);
      continue;
    }
    const std::vector<uint8_t> block(body.begin() + 2, body.end());
    log("PRL", body[1], block);
    const std::vector<uint8_t> reply = answer(block);
    if (!reply.empty() && reply[0] != 0) {
      if (refused.empty()) refused = reply;
    } else {
      ++count;
    }
  }
  in_.erase(in_.begin(), in_.begin() + long(used));
  std::vector<uint8_t> out{0x00, uint8_t(refused.empty() ? 0 : 1), uint8_t(std::clamp(count + skew_, 0, 255)), 0x00, 0x00};
  // The error entry behind: the refused reply's first entry.
  for (size_t k = 1; k < 8; ++k) out.push_back(k < refused.size() ? refused[k] : 0);
  return out;
}

}  // namespace emupeer
