// simlink_bench: simulated KZ instructions per second of bin/simlink.so,
// driven through the fake debugger host as the debugger drives it
// (PqdiExecOneMCU and PqdiExecReadStatusMCU in turn), with 16 MB of target
// memory mapped; then with 1000 code breaks and 100 data breaks set away
// from the loop; and the core's own step loop (the same core linked in,
// stepped without the two entries) and run loop. The cases are timed in
// turn a few times (the program reset in between) and each one's best time
// is reported, as the machine may be shared. A peer program given on the
// command line (qemu-x86_64 on an x86-64 loop of as many instructions) takes
// its turn beside the entry pair, and the ratio of the rates is reported.
// Prints one line per case and the peak memory of the process.
#include <algorithm>
#include <array>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "kz_core.h"
#include "kzsys/module.h"
#include "kzsys/process.h"
#include "pqdi.h"
#include "pqdi_fake_host.h"
#include "pqdi_frame.h"

namespace {

// CPU time of the process: the machine may be shared, and the rates are
// those of one core.
struct Clock {
  struct time_point {
    double s;
    double operator-(const time_point& o) const { return s - o.s; }
  };
  static time_point now() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return {double(t.tv_sec) + t.tv_nsec * 1e-9};
  }
};
kzsys::ModuleHandle g_module;

template <class F>
F Entry(const char* name) {
  F f = g_module.function<F>(name);
  if (!f) {
    std::fprintf(stderr, "simlink_bench: %s is not exported\n", name);
    std::exit(1);
  }
  return f;
}
#define SIM(name) Entry<decltype(&name)>(#name)

constexpr uint32_t kCode = 0x100000;
constexpr uint32_t kData = 0x108000;

void Poke(uint32_t address, const uint8_t* bytes, uint16_t n) {
  const TargetAddress a{address, 0, 0};
  SIM(PqdiMemWrite)(&a, 0, n, bytes);
}

// 2 set-up instructions and `iterations` times five: ADD, ST, LD, ADD2, BNE.
void LoadLoop(uint32_t iterations) {
  UmMapArea area{};
  area.start.offset = kCode;
  area.end = kCode + 16 * 1024 * 1024 - 1;
  area.attribute = 7;
  if (SIM(PqdiMapSet)(&area) != 0) {
    std::fprintf(stderr, "simlink_bench: mapping 16 MB failed\n");
    std::exit(1);
  }
  area.start.offset = 0xF0000;
  area.end = 0xFFFFF;
  SIM(PqdiMapSet)(&area);
  const uint16_t program[] = {
      0x9F81, uint16_t(iterations >> 16), uint16_t(iterations),  // LDI:32 #n,R1
      0x9F83, uint16_t(kData >> 16), uint16_t(kData),            // LDI:32 #data,R3
      0xA412,                                                    // loop: ADD #1,R2
      0x1432,                                                    // ST R2,@R3
      0x0434,                                                    // LD @R3,R4
      0xA5F1,                                                    // ADD2 #-1,R1
      0xE3FB,                                                    // BNE loop
      0xE0FF,                                                    // BRA .
  };
  uint8_t bytes[sizeof program];
  for (size_t i = 0; i < sizeof program / 2; ++i) {
    bytes[2 * i] = uint8_t(program[i] >> 8);
    bytes[2 * i + 1] = uint8_t(program[i]);
  }
  Poke(kCode, bytes, sizeof bytes);
  const uint8_t vector[4] = {uint8_t(kCode >> 24), uint8_t(kCode >> 16), uint8_t(kCode >> 8), uint8_t(kCode)};
  Poke(0xFFFFC, vector, 4);
  SIM(PqdiExecResetMCU)(0);
}

int g_repeats = 3;

// The best of g_repeats timings of each case; the cases take turns, so that
// a change in the machine's load falls on all of them alike.
template <size_t N, class F>
std::array<double, N> BestInTurn(F&& timed) {
  std::array<double, N> best{};
  for (int r = 0; r < g_repeats; ++r) {
    for (size_t i = 0; i < N; ++i) {
      const double t = timed(i);
      if (r == 0 || t < best[i]) best[i] = t;
    }
  }
  return best;
}

double ThroughEntries(uint64_t instructions) {
  SIM(PqdiExecResetMCU)(0);
  auto one = SIM(PqdiExecOneMCU);
  auto status = SIM(PqdiExecReadStatusMCU);
  PqdiExecStatus s{};
  SIM(PqdiExecGoMCU)();
  const auto t0 = Clock::now();
  for (uint64_t i = 0; i < instructions; ++i) {
    one();
    status(&s);
  }
  const double secs = (Clock::now() - t0);
  if (s.runState != 10) std::fprintf(stderr, "simlink_bench: the run stopped (state %u)\n", s.runState);
  return secs;
}

void SetBreaks(int code, int data) {
  for (int i = 0; i < code; ++i) {
    PqdiBreakRequest r{};
    r.address.offset = kCode + 0x1000 + 2 * uint32_t(i);
    r.passCount = 1;
    SIM(PqdiBrkSetSoft)(&r);
  }
  for (int i = 0; i < data; ++i) {
    PqdiBreakRequest r{};
    r.address.offset = kCode + 0x200000 + 4 * uint32_t(i);
    r.accessMask = 3;
    r.sizeCode = 2;
    r.passCount = 1;
    SIM(PqdiBrkSetData)(&r);
  }
}

void ClearBreaks() {
  PqdiBreakRequest r{};
  SIM(PqdiBrkCancelSoft)(&r, 0);
  SIM(PqdiBrkCancelData)(&r, 0);
}

// CPU time (user and system) of a peer program run to its end.
double PeerSeconds(const std::vector<std::string>& argv) {
  const auto seconds = [] {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
  };
  const double before = seconds();
  if (kzsys::run_process(argv) != 0) {
    std::fprintf(stderr, "simlink_bench: the peer %s failed\n", argv[0].c_str());
    std::exit(1);
  }
  return seconds() - before;
}

long PeakKiB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// The core's own step loop, over a plain memory of its own.
class FlatMemory : public kz::iss::CoreMemory {
 public:
  FlatMemory() : mem_(new uint8_t[kSize]()) {}
  ~FlatMemory() override { delete[] mem_; }
  uint8_t Attribute(uint32_t a) override { return a - kCode < kSize - kCode || a < 0x1000 ? 7 : 0; }
  int StoreRead(uint32_t a, uint8_t& b) override {
    b = a < kSize ? mem_[a] : 0;
    return 0;
  }
  int StoreWrite(uint32_t a, uint8_t b) override {
    if (a < kSize) mem_[a] = b;
    return 0;
  }
  uint8_t* PlainPage(uint32_t page, uint8_t& attr) override {
    if (page < (kCode >> 16) || (page << 16) >= kSize) return nullptr;
    attr = 7;
    return mem_ + (page << 16);
  }
  uint32_t Generation() override { return 1; }
  uint8_t* StorePointer(uint32_t a) override { return a < kSize ? mem_ + a : nullptr; }
  uint8_t* mem_;
  static constexpr uint32_t kSize = kCode + 16 * 1024 * 1024;
};

// withRun: the core's own run loop (Core::Run) in place of ExecOne and
// RunState per instruction.
double CoreLoop(uint64_t instructions, uint32_t iterations, bool withHost, bool withRun = false) {
  FlatMemory mem;
  kz::iss::BreakList breaks;
  kz::iss::Trace trace;
  kz::iss::Core core(mem, breaks, trace);
  if (withHost) {
    core.host.pendingInterrupt = kzframe::HostPendingInterrupt;
    core.host.advanceTime = kzframe::HostAdvanceTime;
    core.host.afterInstruction = kzframe::HostAfterInstruction;
    core.host.delayedInterruptVeto = kzframe::HostDelayedInterruptVeto;
  }
  const uint16_t program[] = {0x9F81, uint16_t(iterations >> 16), uint16_t(iterations), 0x9F83,
                              uint16_t(kData >> 16), uint16_t(kData), 0xA412, 0x1432, 0x0434, 0xA5F1, 0xE3FB, 0xE0FF};
  for (size_t i = 0; i < sizeof program / 2; ++i) {
    mem.mem_[kCode + 2 * i] = uint8_t(program[i] >> 8);
    mem.mem_[kCode + 2 * i + 1] = uint8_t(program[i]);
  }
  core.reg[kz::iss::kRegPc] = kCode;
  core.reg[kz::iss::kRegPs] = 0xF0000;
  core.RunStart(0);
  uint32_t state = 0;
  const auto t0 = Clock::now();
  if (withRun) {
    for (uint64_t i = 0; i < instructions; i += core.Run(instructions - i)) core.RunState(&state);
  } else {
    for (uint64_t i = 0; i < instructions; ++i) {
      core.ExecOne();
      core.RunState(&state);
    }
  }
  const double secs = (Clock::now() - t0);
  if (core.reg[4] != core.reg[2]) std::fprintf(stderr, "simlink_bench: the core's loop went wrong\n");
  return secs;
}

void Report(const char* name, uint64_t n, double secs) {
  std::printf("%-34s %8.3f s  %8.1f M instructions/s\n", name, secs, secs > 0 ? n / secs / 1e6 : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: simlink_bench SIMLINK.so [instructions [repeats [peer program and arguments]]]\n");
    return 2;
  }
  const uint64_t n = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 100000000ull;
  const uint32_t iterations = uint32_t(n / 5 + 2);
  if (argc > 3) g_repeats = std::max(1, std::atoi(argv[3]));
  const std::vector<std::string> peer(argv + std::min(argc, 4), argv + argc);
  if (!g_module.open(argv[1])) {
    std::fprintf(stderr, "simlink_bench: %s\n", g_module.error().c_str());
    return 1;
  }
  kzframe::testing::FakeHost host;
  SIM(PqdiDllInitialize)(host.Tables());
  kzframe::InstallHostTables(host.Tables());
  SIM(PqdiInitialize)();
  LoadLoop(iterations);
  // No breaks, 1000 code breaks, 100 data breaks, and the peer.
  const auto pair = BestInTurn<4>([&](size_t i) {
    if (i == 3) return peer.empty() ? 0.0 : PeerSeconds(peer);
    SetBreaks(i == 1 ? 1000 : 0, i == 2 ? 100 : 0);
    const double t = ThroughEntries(n);
    ClearBreaks();
    return t;
  });
  const double plain = pair[0];
  Report("entry pair, no breaks", n, plain);
  Report("entry pair, 1000 code breaks", n, pair[1]);
  Report("entry pair, 100 data breaks", n, pair[2]);
  std::printf("ratio with 1000 code breaks       %8.2f (target at most 1.5)\n", pair[1] / plain);
  std::printf("ratio with 100 data breaks        %8.2f\n", pair[2] / plain);
  if (!peer.empty()) {
    Report((peer[0].substr(peer[0].rfind('/') + 1) + " (peer)").c_str(), n, pair[3]);
    std::printf("entry pair / peer rate            %8.3f (target at least 0.05)\n", pair[3] / plain);
  }
  std::printf("peak memory, 16 MB mapped         %8ld KiB\n", PeakKiB());
  // Step loop and run loop, each with and without the host's call-backs.
  const auto loops = BestInTurn<4>([&](size_t i) { return CoreLoop(n, iterations, i % 2 == 0, i >= 2); });
  Report("core step loop, host call-backs", n, loops[0]);
  Report("core step loop, no call-backs", n, loops[1]);
  Report("core run loop, host call-backs", n, loops[2]);
  Report("core run loop, no call-backs", n, loops[3]);
  if (!peer.empty())
    std::printf("core run loop / peer rate         %8.3f\n", pair[3] / loops[3]);
  return 0;
}
