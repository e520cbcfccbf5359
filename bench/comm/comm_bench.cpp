// bench/comm: exchanges per second of the communication library against
// emupeer, and the cost of an idle open link.
//   comm_bench rs PATH | lan   SIZE COUNT   COUNT exchanges of SIZE-byte requests
//   comm_bench rs PATH | lan   idle SECONDS the link open and unused
// Prints "rate N" (exchanges per second), or "cpu P" (per cent of one core
// over the idle time); then "peak_kb N" (the process's peak resident size).
// The TCP port of the peer is the registry's "kvicesv" value.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "kzcomm/trans.h"

namespace {
double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}
int Usage() {
  std::fprintf(stderr, "usage: comm_bench rs PATH|lan (SIZE COUNT | idle SECONDS)\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  const std::string kind = argv[1];
  int at = 2;
  int r = 0;
  if (kind == "rs" && argc >= 5)
    r = kzcomm::TransOpenRS(argv[at++], 115200, 1);
  else if (kind == "lan")
    r = kzcomm::TransOpenLAN("127.0.0.1");
  else
    return Usage();
  if (r != 0) {
    std::fprintf(stderr, "comm_bench: open failed with %d\n", r);
    return 1;
  }
  const std::string what = argv[at];
  if (what == "idle") {
    const double seconds = std::atof(argv[at + 1]);
    const double before = CpuSeconds();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    std::printf("cpu %.3f\n", (CpuSeconds() - before) / seconds * 100.0);
  } else {
    const int size = std::atoi(argv[at]);
    const int count = std::atoi(argv[at + 1]);
    auto m = std::make_unique<kzcomm::TransMessage>();
    for (int i = 0; i < size; ++i) m->sendBytes[i] = static_cast<uint8_t>(0x31 + i);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
      m->sendLength = size;
      m->receiveLength = kzcomm::kMessageBytes;
      if ((r = kzcomm::TransExchange(*m)) != 0) {
        std::fprintf(stderr, "comm_bench: exchange %d failed with %d\n", i, r);
        return 1;
      }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("rate %.1f\n", count / seconds);
  }
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  std::printf("peak_kb %ld\n", u.ru_maxrss);
  kzcomm::TransCloseDevice();
  return 0;
}
