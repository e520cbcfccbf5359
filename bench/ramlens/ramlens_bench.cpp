// The measured side of bench/ramlens/run. "ramlens_bench gen PATH MB": a
// raw plain log of 8 big-endian 32-bit channels, about MB megabytes, whose
// channel 5 holds 0xCAFEF00D once, at its last sample (every other word is
// below 0x0C000000, so the four bytes occur nowhere else). "ramlens_bench
// run PATH": opens it, scrolls it from start to end a screen (750
// samples) at a time, decoding every sample shown, and searches for the
// value; prints the times in milliseconds and the resident memory.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "kzramlens/log.h"

namespace {

constexpr uint32_t kMarker = 0xCAFEF00D;

void be32(uint8_t* p, uint32_t v) { p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v); }

int generate(const char* path, uint64_t megabytes) {
  constexpr int N = 8;
  constexpr size_t bank = 208 + 64 * N;
  std::vector<uint8_t> head(256 + 128 * N, 0);
  std::memcpy(head.data(), "RAM Logger RAW DATA\n", 20);
  std::memcpy(head.data() + 20, ramlog::kNotice, 29);
  head[49] = ' ';
  std::memcpy(head.data() + 50, ramlog::kYear, 4);
  head[54] = '\n';
  head[128] = 2, head[129] = 1;
  be32(&head[132], 1000), be32(&head[136], 16), be32(&head[144], N), be32(&head[148], 1);
  head[152] = 1;
  for (int c = 0; c < N; ++c) {
    be32(&head[256 + 128 * c], 0x00400000u + 4u * uint32_t(c)), be32(&head[256 + 128 * c + 4], 2);
    std::snprintf(reinterpret_cast<char*>(&head[256 + 128 * c + 8]), 120, "channel_%d", c);
  }
  const uint64_t banks = (megabytes << 20) / bank;
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return std::perror(path), 1;
  std::fwrite(head.data(), 1, head.size(), f);
  std::vector<uint8_t> chunk;
  uint8_t b[bank];
  for (uint64_t i = 0; i < banks; ++i) {
    std::memset(b, 0, sizeof b);
    be32(b, 16);
    for (int w = 1; w < 4; ++w) be32(b + 4 * w, 0xFFFFFFFF);
    for (int c = 0; c < N; ++c)
      for (int s = 0; s < 16; ++s) {
        const uint64_t k = i * 16 + uint64_t(s);
        be32(b + 208 + c * 64 + s * 4, i + 1 == banks && s == 15 && c == 5 ? kMarker : uint32_t((k * 8 + uint64_t(c)) % 0x0C000000u));
      }
    chunk.insert(chunk.end(), b, b + bank);
    if (chunk.size() > (8u << 20)) std::fwrite(chunk.data(), 1, chunk.size(), f), chunk.clear();
  }
  std::fwrite(chunk.data(), 1, chunk.size(), f);
  return std::fclose(f) == 0 ? 0 : 1;
}

long statusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key) + 1);
  return -1;
}

double since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

int run(const char* path) {
  auto t = std::chrono::steady_clock::now();
  ramlens::Log log;
  std::string reason;
  if (!log.Open(path, &reason)) return std::fprintf(stderr, "ramlens_bench: %s: %s\n", path, reason.c_str()), 1;
  const double open = since(t);
  t = std::chrono::steady_clock::now();
  uint64_t sum = 0;
  constexpr uint64_t kScreen = 750;
  for (uint64_t first = 0; first < log.Samples(); first += kScreen)
    for (uint64_t k = first; k < first + kScreen && k < log.Samples(); ++k) sum += log.At(k).values[5];
  const double scroll = since(t);
  const long scrollRss = statusKb("VmRSS:");
  t = std::chrono::steady_clock::now();
  const int64_t hit = log.Find(ramlens::ValueMatch(5, 32, kMarker), -1, true);
  const double search = since(t);
  std::printf("samples %" PRIu64 " open %.3f scroll %.1f search %.1f hit %" PRId64 " rss_scroll_mb %.1f rss_end_mb %.1f rss_peak_mb %.1f check %" PRIu64 "\n",
              log.Samples(), open, scroll, search, hit, scrollRss / 1024.0, statusKb("VmRSS:") / 1024.0,
              statusKb("VmHWM:") / 1024.0, sum & 0xFF);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "gen") == 0) return generate(argv[2], std::strtoull(argv[3], nullptr, 10));
  if (argc == 3 && std::strcmp(argv[1], "run") == 0) return run(argv[2]);
  std::fprintf(stderr, "ramlens_bench: usage: ramlens_bench gen PATH MB | run PATH\n");
  return 2;
}
