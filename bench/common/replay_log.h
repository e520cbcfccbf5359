// The exchanges of an emupeer log ("REQ seq hex" and "REP hex" lines) as
// the link's DLE frames: each request's own frame and the frame sizes of
// request and reply (payload, DLE doubling, 7 bytes of frame), for the
// benches' lock-step floors (replay_floor, emuload_bench).
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace replay_log {

struct Exchange {
  size_t request, reply;       // DLE frame sizes
  std::vector<uint8_t> frame;  // the request's own frame
};
using Pairs = std::vector<Exchange>;

inline std::vector<uint8_t> Bytes(std::istringstream& words) {
  std::vector<uint8_t> out;
  std::string w;
  while (words >> w) out.push_back(uint8_t(std::strtoul(w.c_str(), nullptr, 16)));
  return out;
}

inline size_t FrameSize(const std::vector<uint8_t>& payload) {
  return payload.size() + size_t(std::count(payload.begin(), payload.end(), 0x10)) + 7;
}

inline std::vector<uint8_t> DleFrame(uint8_t seq, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> f{0x10, 0x02};
  uint8_t sum = 0;
  auto put = [&](uint8_t b) {
    f.push_back(b);
    if (b == 0x10) f.push_back(b);
    sum = uint8_t(sum + b);
  };
  put(0);
  put(seq);
  for (uint8_t b : payload) put(b);
  f.insert(f.end(), {0x10, 0x03, uint8_t(~sum)});
  return f;
}

inline Pairs Exchanges(const char* path) {
  Pairs pairs;
  std::ifstream in(path);
  std::string line;
  bool open = false;
  Exchange e;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string head;
    words >> head;
    if (head == "REQ") {
      unsigned seq = 0;
      words >> seq;
      const std::vector<uint8_t> payload = Bytes(words);
      e.request = FrameSize(payload);
      e.frame = DleFrame(uint8_t(seq), payload);
      open = true;
    } else if (head == "REP" && open) {
      e.reply = FrameSize(Bytes(words));
      pairs.push_back(e);
      open = false;
    }
  }
  return pairs;
}

// All n bytes of a blocking descriptor, or false at its end or an error.
inline bool ReadAll(int fd, char* buffer, size_t n) {
  while (n > 0) {
    const ssize_t k = read(fd, buffer, n);
    if (k <= 0) return false;
    buffer += k;
    n -= size_t(k);
  }
  return true;
}

inline bool WriteAll(int fd, const char* buffer, size_t n) {
  while (n > 0) {
    const ssize_t k = write(fd, buffer, n);
    if (k <= 0) return false;
    buffer += k;
    n -= size_t(k);
  }
  return true;
}

}  // namespace replay_log
