// fsbench: the high-speed simulator engine's memory and speed.
//   fsbench memory            resident memory per byte of 16 MB of code, mapped
//                             and loaded, then after every NOP of it ran once
//   fsbench loop N R [PEER...] the run loop on LD, ST, two MOV, NOP, BRA for N
//                             instructions in slices of 100000, plain and with
//                             64 code breaks elsewhere; best CPU time of R; the
//                             peer command (qemu-x86_64 on an x86-64 loop of the
//                             same shape, N / 6 iterations) timed the same way
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "fastsim/engine.h"

extern char** environ;

namespace {

using namespace kzfs;

long RssKiB() {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

void Load(uint32_t at, const std::vector<uint16_t>& words) {
  std::vector<uint8_t> b;
  for (uint16_t h : words) b.insert(b.end(), {uint8_t(h >> 8), uint8_t(h)});
  WriteMemoryUnits(at, 2, uint32_t(words.size()), b.data());
}

int Memory() {
  constexpr uint32_t kBase = 0x1000000, kSize = 16u << 20;
  InitEngine();
  const long base = RssKiB();
  if (MapArea(kBase, kBase + kSize - 1, 7)) {
    std::fprintf(stderr, "fsbench: mapping 16 MB failed\n");
    return 1;
  }
  std::vector<uint16_t> nops(32768, 0x9FA0);
  for (uint32_t a = kBase; a < kBase + kSize; a += 65536) Load(a, nops);
  const long loaded = RssKiB();
  g.pc = kBase;
  g.instructionsPerSlice = 100000;
  do RunGoSlice();
  while (g.runResult == 0x100);
  const long ran = RssKiB();
  const double perByteLoaded = double(loaded - base) * 1024 / kSize;
  const double perByteRan = double(ran - base) * 1024 / kSize;
  std::printf("instructions run                  %10llu (stop at 0x%X, result 0x%X)\n",
              static_cast<unsigned long long>(g.instructionCount), g.pc, g.runResult);
  std::printf("memory per byte, mapped and loaded %9.2f  (target <= 4)\n", perByteLoaded);
  std::printf("memory per byte, every NOP ran    %10.2f  (target <= 16)\n", perByteRan);
  std::printf("resident base / loaded / ran      %7ld / %ld / %ld KiB\n", base, loaded, ran);
  return 0;
}

// The loop: LD @(R14,0),R1; ST R1,@(R14,4); MOV R1,R2; MOV R2,R3; NOP; BRA.
void SetUpLoop(bool breaks) {
  InitEngine();
  MapArea(0x10000, 0x1FFFF, 7);
  MapArea(0x20000, 0x2FFFF, 3);
  Load(0x10000, {0x2001, 0x3011, 0x8B12, 0x8B23, 0x9FA0, 0xE0FA});
  if (breaks) {
    std::vector<uint16_t> nops(128, 0x9FA0);
    Load(0x18000, nops);
    for (uint32_t k = 0; k < 64; ++k) SetCodeBreakAt(0x18000 + 4 * k, 3, 0, nullptr);
  }
  g.r[14] = 0x20000;
  g.pc = 0x10000;
  g.instructionsPerSlice = 100000;
}

double TimeLoop(uint64_t n, bool breaks) {
  SetUpLoop(breaks);
  const double t0 = CpuSeconds();
  for (uint64_t done = 0; done < n; done += g.instructionsPerSlice) {
    RunGoSlice();
    if (g.runResult != 0x100) {
      std::fprintf(stderr, "fsbench: the loop stopped (result 0x%X)\n", g.runResult);
      std::exit(1);
    }
  }
  return CpuSeconds() - t0;
}

double TimePeer(char** argv) {
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  rusage ru{};
  if (wait4(pid, &status, 0, &ru) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
}

int Loop(uint64_t n, int repeats, char** peer) {
  double best[3] = {1e30, 1e30, 1e30};
  for (int r = 0; r < repeats; ++r) {
    best[0] = std::min(best[0], TimeLoop(n, false));
    best[1] = std::min(best[1], TimeLoop(n, true));
    if (peer && *peer) {
      const double t = TimePeer(peer);
      if (t > 0) best[2] = std::min(best[2], t);
    }
  }
  const double mips = double(n) / best[0] / 1e6;
  std::printf("run loop, %llu instructions       %8.3f s  %7.1f million/s  %.3f ns/instruction  (target >= 1000)\n",
              static_cast<unsigned long long>(n), best[0], mips, best[0] * 1e9 / double(n));
  std::printf("with 64 code breaks elsewhere      %8.3f s  %7.1f million/s  cost %+.1f%%  (target <= 10%%)\n", best[1],
              double(n) / best[1] / 1e6, (best[1] / best[0] - 1) * 100);
  if (best[2] < 1e29)
    std::printf("qemu-x86_64, %llu iterations of 6  %8.3f s  ratio %.2f  (target >= 0.5)\n",
                static_cast<unsigned long long>(n / 6), best[2], best[2] / best[0]);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "memory") == 0) return Memory();
  if (argc >= 2 && std::strcmp(argv[1], "loop") == 0) {
    const uint64_t n = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 100000000;
    const int r = argc > 3 ? std::atoi(argv[3]) : 3;
    return Loop(n, r < 1 ? 1 : r, argc > 4 ? argv + 4 : nullptr);
  }
  std::fprintf(stderr, "usage: fsbench memory | fsbench loop [N [REPEATS [PEER...]]]\n");
  return 2;
}
