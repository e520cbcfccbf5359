// bench/ramlog's aid: the RAM checker log writer over READS scripted
// 64 KB reads (8 channels, plain banks, as many as a read holds), once
// raw and once CSV, into DIR; the reads themselves go to DIR/reads.bin for
// the peers. Prints the time of each form in milliseconds, the bytes
// written and the peak memory.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <string>

#include "kzramlog/ramlog.h"

namespace {

using namespace ramlog;

constexpr int kChannels = 8;
constexpr uint32_t kBankSize = 192 + kChannels * 64;
constexpr uint8_t kBanks = uint8_t((kReadSize - 4) / kBankSize);

class BenchEngine : public Engine {
 public:
  std::string LogFile() override { return name; }
  void SetLogFile(const std::string& n) override { name = n; }
  int LogFormat() override { return format; }
  int SaveMode() override { return 0; }
  int Channel(int n, uint32_t* a, uint32_t* s) override { return *a = 0x400000u + uint32_t(n) * 4, *s = 2, 0; }
  int MaxChannel() override { return kChannels; }
  bool Enabled() override { return true; }
  void Enable(bool) override {}
  int GetData(uint8_t* b, uint32_t) override {
    if (left-- <= 0) return -1;
    std::memcpy(b, read.data(), kReadSize);
    return 0;
  }
  int LogState() override { return 0; }
  bool BigEndian() override { return true; }
  std::string name;
  int format = 0, left = 0;
  std::vector<uint8_t> read = std::vector<uint8_t>(kReadSize, 0);
};

class BenchQuestions : public Questions {
 public:
  std::string ChooseFile(int) override { return ""; }
  bool Overwrite(const std::string&) override { return true; }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ramlog_bench DIR READS\n");
    return 2;
  }
  const std::string dir = argv[1];
  const int reads = std::atoi(argv[2]);
  BenchEngine engine;
  engine.read[1] = kBanks;
  for (uint32_t i = 4; i < kReadSize; ++i) engine.read[i] = uint8_t(i * 131 + 7);
  {
    std::ofstream out(dir + "/reads.bin", std::ios::binary);
    for (int i = 0; i < reads; ++i) out.write(reinterpret_cast<const char*>(engine.read.data()), kReadSize);
  }
  Disk disk;
  BenchQuestions questions;
  for (int format = 0; format < 2; ++format) {
    engine.format = format;
    engine.name = format ? "bench.CSV" : "bench.ZRL";
    engine.left = reads + 1;
    Writer w(engine, disk, questions, [](int code, const std::string& t) { std::fprintf(stderr, "error %d %s\n", code, t.c_str()); });
    w.SetFolder(dir);
    w.SetReserve(0);
    const auto t0 = std::chrono::steady_clock::now();
    if (w.PrepareLogHeader() != 1) return 1;
    w.StartLogging();
    // The slowest read against the tick at 10 times the default rate
    // (10 ms): a read that took longer would miss the next tick.
    double slowest = 0;
    for (int i = 0; i < reads; ++i) {
      const auto r0 = std::chrono::steady_clock::now();
      w.UpdateLog();
      slowest = std::max(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - r0).count());
    }
    std::printf("%s slowest read %.3f ms (tick at 10x the default rate: 10 ms; %s)\n", format ? "csv" : "raw", slowest,
                slowest < 10.0 ? "no tick missed" : "ticks missed");
    w.StopLogging();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%s %.1f bytes %llu\n", format ? "csv" : "raw", ms,
                static_cast<unsigned long long>(w.State().fileBytes));
  }
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  std::printf("peak %ld KB\n", u.ru_maxrss);
  return 0;
}
