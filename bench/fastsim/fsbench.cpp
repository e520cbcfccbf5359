// fsbench: the high-speed simulator engine's memory and speed.
//   fsbench memory            resident memory per byte of 16 MB of code, mapped
//                             and loaded, then after every NOP of it ran once
//   fsbench loop N R [PEER...] the run loop on LD, ST, two MOV, NOP, BRA for N
//                             instructions in slices of 100000, plain and with
//                             64 code breaks elsewhere; best CPU time of R; the
//                             peer command (qemu-x86_64 on an x86-64 loop of the
//                             same shape, N / 6 iterations) timed the same way
//   fsbench programs N R      the instruction families' programs (ALU loop,
//                             LD/ST copy, LDM/STM copy, DMOV polling, signed
//                             step division, call recursion), N instructions
//                             each on the engine and on simlink's core (its
//                             own run loop over a plain memory); ns per
//                             instruction, best CPU time of R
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
#include "kz_core.h"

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

// ------------------------------------------------------------ family programs
constexpr uint32_t kProgCode = 0x100000, kProgData = 0x110000, kProgStack = 0x11F000;

struct BenchProgram {
  const char* name;
  std::vector<uint16_t> words;
};

std::vector<BenchProgram> Programs() {
  const uint16_t srcHi = kProgData >> 16, dst = 0x4000;
  std::vector<uint16_t> division = {0x9F80, 0xFFF0, 0xBDC0, 0xB350, 0xC071, 0x9741};
  for (int k = 0; k < 32; ++k) division.push_back(0x9761);
  division.insert(division.end(), {0x9771, 0x9F60, 0x9F70});
  division.push_back(uint16_t(0xE000 | (uint8_t(-int(division.size()) - 1))));  // BRA to the start
  return {
      // ADD #1,R2; CMP #0,R4; BNE
      {"ALU loop (ADD, CMP, Bcc)", {0xA412, 0xA804, 0xE3FD}},
      // LDI:32 src,R1; LDI:32 dst,R2; LDI:8 #64,R3; LD @R1,R0; ST R0,@R2; ADD #4,R1; ADD #4,R2;
      // ADD2 #-1,R3; BNE; BRA
      {"copy loop, LD/ST @Rj",
       {0x9F81, srcHi, 0x0000, 0x9F82, srcHi, dst, 0xC403, 0x0410, 0x1420, 0xA441, 0xA442, 0xA5F3, 0xE3FA,
        0xE0F2}},
      // LDI:32 src,R8; LDI:32 dst+32,R9; LDI:8 #16,R10; LDI:8 #32,R11; MOV R8,R15; LDM0 all;
      // MOV R15,R8; MOV R9,R15; STM0 all; ADD R11,R9; ADD2 #-1,R10; BNE; BRA
      {"copy loop, LDM/STM",
       {0x9F88, srcHi, 0x0000, 0x9F89, srcHi, dst + 32, 0xC10A, 0xC20B, 0x8B8F, 0x8CFF, 0x8BF8, 0x8B9F, 0x8EFF,
        0xA6B9, 0xA5FA, 0xE3F8, 0xE0EF}},
      // DMOV @0x40,R13; CMP #1,R13; BNE
      {"DMOV polling", {0x0810, 0xA81D, 0xE3FD}},
      // LDI:32 #-1000000,R0; MOV R0,MDL; LDI:8 #7,R1; DIV0S; 32 DIV1; DIV2; DIV3; DIV4S; BRA
      {"signed step division", division},
      // LDI:8 #16,R0; CALL:D f; NOP; BRA; NOP;
      // f: ST RP,@-R15; ENTER #4; ADD2 #-1,R0; BEQ; CALL:D f; NOP; NOP; LEAVE; LD @R15+,RP; RET:D; NOP
      {"call recursion (CALL:D, RET:D, ENTER, LEAVE)",
       {0xC100, 0xD803, 0x9FA0, 0xE0FC, 0x9FA0, 0x1781, 0x0F01, 0xA5F0, 0xE203, 0xDFFB, 0x9FA0, 0x9FA0, 0x9F90,
        0x0781, 0x9F20, 0x9FA0}},
  };
}

double TimeEngine(const BenchProgram& p, uint64_t n) {
  InitEngine();
  MapArea(0x0000, 0xFFFF, 3);
  MapArea(kProgCode, kProgCode + 0xFFFF, 7);
  MapArea(kProgData, kProgData + 0xFFFF, 3);
  Load(kProgCode, p.words);
  g.r[4] = 1;
  g.r[15] = kProgStack;
  g.pc = kProgCode;
  g.instructionsPerSlice = 100000;
  const double t0 = CpuSeconds();
  for (uint64_t done = 0; done < n; done += g.instructionsPerSlice) {
    RunGoSlice();
    if (g.runResult != 0x100) {
      std::fprintf(stderr, "fsbench: '%s' stopped at 0x%X (result 0x%X)\n", p.name, g.pc, g.runResult);
      std::exit(1);
    }
  }
  return CpuSeconds() - t0;
}

// simlink's core over a plain memory: the low 64 KB and the program's 128 KB.
class PlainMemory : public kz::iss::CoreMemory {
 public:
  PlainMemory() : low_(0x10000), high_(0x20000) {}
  uint8_t* At(uint32_t a) {
    if (a < 0x10000) return &low_[a];
    if (a - kProgCode < 0x20000) return &high_[a - kProgCode];
    return nullptr;
  }
  uint8_t Attribute(uint32_t a) override { return At(a) ? 7 : 0; }
  int StoreRead(uint32_t a, uint8_t& b) override {
    uint8_t* p = At(a);
    b = p ? *p : 0;
    return 0;
  }
  int StoreWrite(uint32_t a, uint8_t b) override {
    if (uint8_t* p = At(a)) *p = b;
    return 0;
  }
  uint8_t* PlainPage(uint32_t page, uint8_t& attr) override {
    attr = 7;
    if (page == 0) return low_.data();
    if (page == (kProgCode >> 16) || page == (kProgData >> 16)) return At(page << 16);
    return nullptr;
  }
  uint32_t Generation() override { return 1; }
  uint8_t* StorePointer(uint32_t a) override { return At(a); }

 private:
  std::vector<uint8_t> low_, high_;
};

double TimeSimlinkCore(const BenchProgram& p, uint64_t n) {
  PlainMemory mem;
  kz::iss::BreakList breaks;
  kz::iss::Trace trace;
  kz::iss::Core core(mem, breaks, trace);
  for (size_t i = 0; i < p.words.size(); ++i) {
    *mem.At(kProgCode + 2 * uint32_t(i)) = uint8_t(p.words[i] >> 8);
    *mem.At(kProgCode + 2 * uint32_t(i) + 1) = uint8_t(p.words[i]);
  }
  core.reg[kz::iss::kRegPc] = kProgCode;
  core.reg[kz::iss::kRegPs] = 0xF0000;
  core.reg[4] = 1;
  core.reg[kz::iss::kRegSsp] = kProgStack;
  core.RunStart(0);
  uint32_t state = 0;
  const double t0 = CpuSeconds();
  for (uint64_t i = 0; i < n;) {
    const uint64_t done = core.Run(n - i);
    core.RunState(&state);
    if (done == 0) {
      std::fprintf(stderr, "fsbench: '%s' stopped on simlink's core at 0x%X\n", p.name,
                   core.reg[kz::iss::kRegPc]);
      std::exit(1);
    }
    i += done;
  }
  return CpuSeconds() - t0;
}

int RunPrograms(uint64_t n, int repeats) {
  for (const BenchProgram& p : Programs()) {
    double fs = 1e30, sl = 1e30;
    for (int r = 0; r < repeats; ++r) {
      fs = std::min(fs, TimeEngine(p, n));
      sl = std::min(sl, TimeSimlinkCore(p, n));
    }
    std::printf("%-46s fastsim %6.2f ns/instruction (%7.1f million/s)  simlink core %6.2f ns/instruction\n",
                p.name, fs * 1e9 / double(n), double(n) / fs / 1e6, sl * 1e9 / double(n));
  }
  std::printf("resident memory                                %ld KiB\n", RssKiB());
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
  if (argc >= 2 && std::strcmp(argv[1], "programs") == 0) {
    const uint64_t n = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 100000000;
    const int r = argc > 3 ? std::atoi(argv[3]) : 3;
    return RunPrograms(n, r < 1 ? 1 : r);
  }
  std::fprintf(stderr, "usage: fsbench memory | fsbench loop [N [REPEATS [PEER...]]] | fsbench programs [N [REPEATS]]\n");
  return 2;
}
