// fsentries_bench MODULE [instructions [repeats]]: simulated instructions per
// second through a back-end's entries as the debugger drives them, on the
// loop of bench/simlink (ADD, ST, LD, ADD2, BNE) with 16 MB mapped: a
// high-speed back-end by PqdiExecGoMCU + PqdiExecReadStatusMCU per slice,
// simlink by PqdiExecGoMCU and then PqdiExecOneMCU + PqdiExecReadStatusMCU
// while it executes. With PLUGIN set, that plug-in is copied beside a copy
// of the module first, and with PLUGIN_FLOOR set too (a plug-in whose events
// do nothing, such as the tests' empty one), the floor of the calls the
// engine must make for every instruction while a plug-in is bound is
// measured in the same run, its rounds in turn with the engine's: the
// instruction-start event, the report of the fetch through the read event
// and the instruction-end event, with their records, as many times as the
// loop has instructions, and the loop's two access events (the store's
// write event, the load's read event: the plug-in's hook is on every mapped
// halfword), into empty functions of this program (near calls, as the
// engine's machine code makes into a loaded library; this program lies
// gigabytes from the libraries, so that its calls into the plug-in are far
// ones and cost more); the engine's time against it (target: at most 1.5
// times); beside it the same calls into the empty library, and the earlier
// floors of the three calls alone, which left the access events out. CPU
// seconds, best of the repeats. With ABORT set (high-speed back-ends), the
// stop latency of PqdiExecAbortMCU called from another thread during
// 100,000-instruction slices is reported instead (the aborts that came
// between two slices, which the next slice's start clears, counted apart).
#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <unistd.h>
#include <string>

#include "kzfastsim/yiss.h"
#include "kzsys/module.h"
#include "pqdi.h"
#include "pqdi_fake_host.h"

namespace {

kzsys::ModuleHandle g_module;

template <class F>
F Entry(const char* name) {
  F f = g_module.function<F>(name);
  if (!f) {
    std::fprintf(stderr, "fsentries_bench: %s is not exported\n", name);
    std::exit(1);
  }
  return f;
}
#define E(name) Entry<decltype(&name)>(#name)

double Now() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

constexpr uint32_t kCode = 0x100000, kData = 0x108000;

void Load(uint32_t iterations) {
  UmMapArea area{};
  area.start.offset = kCode;
  area.end = kCode + 16 * 1024 * 1024 - 1;
  area.attribute = 7;
  E(PqdiMapSet)(&area);
  area.start.offset = 0xF0000;
  area.end = 0xFFFFF;
  E(PqdiMapSet)(&area);
  const uint16_t program[] = {0x9F81, uint16_t(iterations >> 16), uint16_t(iterations), 0x9F83, uint16_t(kData >> 16),
                              uint16_t(kData), 0xA412, 0x1432, 0x0434, 0xA5F1, 0xE3FB, 0xE0FF};
  uint8_t bytes[sizeof program];
  for (size_t i = 0; i < sizeof program / 2; ++i) {
    bytes[2 * i] = uint8_t(program[i] >> 8);
    bytes[2 * i + 1] = uint8_t(program[i]);
  }
  const TargetAddress a{kCode, 0, 0};
  E(PqdiMemWrite)(&a, 0, sizeof bytes, bytes);
  const uint8_t vector[4] = {uint8_t(kCode >> 24), uint8_t(kCode >> 16), uint8_t(kCode >> 8), uint8_t(kCode)};
  const TargetAddress v{0xFFFFC, 0, 0};
  E(PqdiMemWrite)(&v, 0, 4, vector);
}

int NearStart(YissInsRecord*) { return 0; }
int NearRead(YissReadRecord*) { return 1; }
int NearWrite(YissWriteRecord*) { return 1; }
int NearEnd(uint32_t) { return 0; }

// The three calls of an instruction into the plug-in at path, n times.
struct Floor {
  int (*start)(YissInsRecord*) = nullptr;
  int (*read)(YissReadRecord*) = nullptr;
  int (*write)(YissWriteRecord*) = nullptr;
  int (*end)(uint32_t) = nullptr;
  bool Open(const char* path) {
    void* h = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!h) return false;
    start = reinterpret_cast<int (*)(YissInsRecord*)>(dlsym(h, "YISS_Ins_Start_Event"));
    read = reinterpret_cast<int (*)(YissReadRecord*)>(dlsym(h, "YISS_Read_Event"));
    write = reinterpret_cast<int (*)(YissWriteRecord*)>(dlsym(h, "YISS_Write_Event"));
    end = reinterpret_cast<int (*)(uint32_t)>(dlsym(h, "YISS_Ins_End_Event"));
    return start && read && write && end;
  }
  [[gnu::noinline]] double Run(uint64_t n) const {
    const double t0 = Now();
    uint32_t pc = kCode, cycles = 0, value = 0, wait = 0;
    for (uint64_t k = 0; k < n; ++k) {
      YissInsRecord ins{pc, cycles};
      start(&ins);
      YissReadRecord fetch{pc, 2, cycles, 0, &value, &wait, 1};
      read(&fetch);
      ++cycles;
      end(cycles);
      pc = (pc + 2) & 0x10FFFF;
    }
    return Now() - t0;
  }
  // The same a turn of five instructions at a time, the store's and the
  // load's access event in theirs (n a multiple of five, and two more).
  [[gnu::noinline]] double RunWithAccesses(uint64_t n) const {
    const double t0 = Now();
    uint32_t pc = kCode, cycles = 0, value = 0, wait = 0;
    auto instruction = [&](int access) {
      YissInsRecord ins{pc, cycles};
      start(&ins);
      YissReadRecord fetch{pc, 2, cycles, 0, &value, &wait, 1};
      read(&fetch);
      if (access == 1) {
        YissWriteRecord store{kData, 4, cycles, cycles, 0, &wait, 0};
        write(&store);
      } else if (access == 2) {
        YissReadRecord load{kData, 4, cycles, 0, &value, &wait, 0};
        read(&load);
      }
      ++cycles;
      end(cycles);
      pc = (pc + 2) & 0x10FFFF;
    };
    for (uint64_t k = 0; k + 5 <= n; k += 5) {
      instruction(0);
      instruction(1);
      instruction(2);
      instruction(0);
      instruction(0);
    }
    for (uint64_t k = n / 5 * 5; k < n; ++k) instruction(0);
    return Now() - t0;
  }
};

// The copy of the module with the plug-in beside it, in a folder of its
// own that goes on every return and on SIGINT, SIGTERM or SIGHUP (the
// three names are kept as plain strings for the handler).
char g_copyDir[4096], g_copyModule[4096], g_copyPlugin[4096];

void RemoveCopy() {
  if (g_copyPlugin[0]) ::unlink(g_copyPlugin);
  if (g_copyModule[0]) ::unlink(g_copyModule);
  if (g_copyDir[0]) ::rmdir(g_copyDir);
}

void RemoveCopyAndDie(int sig) {
  RemoveCopy();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

bool Keep(char* to, const std::filesystem::path& p) {
  const std::string s = p.string();
  if (s.size() >= sizeof g_copyDir) return false;
  std::memcpy(to, s.c_str(), s.size() + 1);
  return true;
}

struct TempCopy {
  std::string module;
  ~TempCopy() {
    RemoveCopy();
    g_copyDir[0] = g_copyModule[0] = g_copyPlugin[0] = 0;
  }
  // False with the reason (the copy made so far removed again).
  bool Make(const std::string& from, const char* plugin, std::string* problem) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const char* f : {from.c_str(), plugin}) {
      if (!fs::is_regular_file(f, ec)) {
        *problem = std::string(f) + ": no such file";
        return false;
      }
    }
    const fs::path dir = fs::temp_directory_path(ec) / ("fsentries_" + std::to_string(::getpid()));
    const fs::path to = dir / fs::path(from).filename(), beside = dir / "YiCmIO.so";
    if (ec || !Keep(g_copyDir, dir) || !Keep(g_copyModule, to) || !Keep(g_copyPlugin, beside)) {
      *problem = "no temporary folder for the copy";
      return false;
    }
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::signal(sig, RemoveCopyAndDie);
    if (!fs::create_directory(dir, ec)) {
      *problem = dir.string() + ": " + (ec ? ec.message() : std::string("already exists"));
      g_copyDir[0] = g_copyModule[0] = g_copyPlugin[0] = 0;  // not ours
      return false;
    }
    if (!fs::copy_file(from, to, ec) || !fs::copy_file(plugin, beside, ec)) {
      *problem = dir.string() + ": " + ec.message();
      return false;
    }
    module = to.string();
    return true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: fsentries_bench MODULE [instructions [repeats]]\n");
    return 2;
  }
  std::string path = argv[1];
  const uint64_t n = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 100000000ull;
  const int repeats = argc > 3 ? std::atoi(argv[3]) : 3;
  const char* plugin = std::getenv("PLUGIN");
  TempCopy copy;
  if (plugin && *plugin) {
    std::string problem;
    if (!copy.Make(path, plugin, &problem)) {
      std::fprintf(stderr, "fsentries_bench: %s\n", problem.c_str());
      return 1;
    }
    path = copy.module;
  }
  if (!g_module.open(path)) {
    std::fprintf(stderr, "fsentries_bench: %s\n", g_module.error().c_str());
    return 1;
  }
  kzframe::testing::FakeHost host;
  E(PqdiDllInitialize)(host.Tables());
  const int bound = E(PqdiDllInitPeripheral)(g_module.native());
  E(PqdiInitOpen)();
  E(PqdiInitialize)();
  const bool fast = g_module.symbol("Pqdi_Request_Abort") != nullptr;
  const uint32_t iterations = uint32_t(n / 5);
  Load(iterations);
  PqdiBreakRequest b{};
  b.address.offset = kCode + 22;  // the BRA . after the loop
  b.passCount = 1;
  E(PqdiBrkSetSoft)(&b);
  if (std::getenv("ABORT") && fast) {
    // The abort lands inside a slice; latency = the slice's return after it,
    // from the later of the call and the slice's start (an abort the slice
    // reports was set after it started: a start clears the request). An
    // abort that came between two slices, or after a slice's last look at
    // it, is cleared by the next start and stops nothing: such a run is
    // counted apart. (Pinned to one core, the aborting thread may run
    // between a slice's return and the look at its status.)
    E(PqdiEnvSendCommand)(0, 100000, 0);
    auto abortMcu = E(PqdiExecAbortMCU);
    double worst = 0, sum = 0;
    int landed = 0, between = 0;
    const int runs = 50;
    auto now = [] { return int64_t(std::chrono::steady_clock::now().time_since_epoch().count()); };
    for (int r = 0; r < runs; ++r) {
      E(PqdiExecResetMCU)(0);
      std::atomic<int64_t> calledAt{0};
      std::thread t([&] {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        calledAt = now();
        abortMcu();
      });
      PqdiExecStatus s{};
      int64_t started = 0, returned = 0, at = 0;
      for (int k = 0; k < 100; ++k) {
        started = now();
        E(PqdiExecGoMCU)();
        returned = now();
        E(PqdiExecReadStatusMCU)(&s);
        at = calledAt;
        if (s.stopReason != 11 || at) break;
      }
      t.join();
      if (s.stopReason != 1 || at == 0) {
        ++between;
        continue;
      }
      const double us = double(returned - (at > started ? at : started)) / 1000.0;
      worst = us > worst ? us : worst;
      sum += us;
      ++landed;
    }
    std::printf("%s: abort during 100,000-instruction slices: mean %.1f us, worst %.1f us to the slice's return"
                " (%d of %d aborts landed inside a slice, %d between slices)\n",
                std::filesystem::path(argv[1]).filename().c_str(), landed ? sum / landed : 0.0, worst, landed, runs,
                between);
    E(PqdiInitClose)();
    return 0;
  }
  Floor floor, near;
  {
    // Through volatile copies, so that the compiler does not see the bodies.
    int (*volatile start)(YissInsRecord*) = NearStart;
    int (*volatile read)(YissReadRecord*) = NearRead;
    int (*volatile write)(YissWriteRecord*) = NearWrite;
    int (*volatile end)(uint32_t) = NearEnd;
    near.start = start, near.read = read, near.write = write, near.end = end;
  }
  const char* floorPath = std::getenv("PLUGIN_FLOOR");
  const bool withFloor = plugin && *plugin && floorPath && *floorPath;
  if (withFloor && !floor.Open(floorPath)) {
    std::fprintf(stderr, "fsentries_bench: %s: no plug-in events\n", floorPath);
    return 1;
  }
  double floorBest = 0, accessFloorBest = 0, nearBest = 0, nearAccessBest = 0;
  auto go = E(PqdiExecGoMCU);
  auto one = E(PqdiExecOneMCU);
  auto status = E(PqdiExecReadStatusMCU);
  double best = 0;
  uint64_t calls = 0;
  for (int r = 0; r < repeats; ++r) {
    E(PqdiExecResetMCU)(0);
    PqdiExecStatus s{};
    calls = 0;
    const double t0 = Now();
    go();
    if (fast) {
      for (;;) {
        status(&s);
        ++calls;
        if (s.stopReason != 11) break;
        go();
      }
    } else {
      do {
        one();
        status(&s);
        ++calls;
      } while (s.runState == 10);
    }
    const double t = Now() - t0;
    if (r == 0 || t < best) best = t;
    if (withFloor) {
      const double f = floor.Run(uint64_t(iterations) * 5 + 2);
      if (r == 0 || f < floorBest) floorBest = f;
      const double fa = floor.RunWithAccesses(uint64_t(iterations) * 5 + 2);
      if (r == 0 || fa < accessFloorBest) accessFloorBest = fa;
      const double fn = near.Run(uint64_t(iterations) * 5 + 2);
      if (r == 0 || fn < nearBest) nearBest = fn;
      const double fna = near.RunWithAccesses(uint64_t(iterations) * 5 + 2);
      if (r == 0 || fna < nearAccessBest) nearAccessBest = fna;
    }
    if (s.stopReason != 5) std::fprintf(stderr, "fsentries_bench: stopped with reason %u\n", s.stopReason);
  }
  const double executed = double(iterations) * 5 + 2;
  std::printf("%s%s: %.0f instructions in %.3f s, %.2f ns each, %.1f million per second (%llu status reads)\n",
              std::filesystem::path(argv[1]).filename().c_str(), plugin && *plugin ? (bound == 0 ? " + plug-in" : " + plug-in (not bound)") : "",
              executed, best, best / executed * 1e9, executed / best / 1e6, (unsigned long long)calls);
  // Every mapped halfword carries the plug-in's hook, so that the loop's
  // store and load make their access events too: the floor of the calls
  // the engine must make counts them (the earlier floors, of the three
  // calls alone, beside it).
  if (withFloor)
    std::printf("  floor of the loop's calls (start, fetch report, end, and the two access events: ST's write, LD's "
                "read; empty bodies within reach, near calls as the engine's into the library): %.3f s, %.2f ns each; "
                "the engine %.2f x that floor (target <= 1.5)\n",
                nearAccessBest, nearAccessBest / executed * 1e9, best / nearAccessBest);
  if (withFloor)
    std::printf("  the same calls into the empty plug-in library: %.3f s, %.2f ns each; the engine %.2f x that floor\n",
                accessFloorBest, accessFloorBest / executed * 1e9, best / accessFloorBest);
  if (withFloor)
    std::printf("  earlier floors of the three calls alone (start, fetch report, end): into the empty library %.2f ns, "
                "the engine %.2f x; near calls %.2f ns, the engine %.2f x\n",
                floorBest / executed * 1e9, best / floorBest, nearBest / executed * 1e9, best / nearBest);
  E(PqdiInitClose)();
  return 0;
}
