// engstep: runs a load module on the simulator back-end through the debugger
// engine. engstep [-pc HEX] [-break HEX]... [-dump HEX N] [-cycles]
// (-go | -steps N) FILE.abs binds
// bin/simlink.so of the tool root through the debugger core, initialises
// it, loads the module with its code, writes the PC, sets the code breaks,
// then goes until the stop or single-steps N instructions. It prints the stop reason and address and
// the shown registers, then with -dump the N bytes of memory from HEX (16 a
// line) and with -cycles the cycles of the run; the steps per second go to
// standard error.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/errors.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/engine.h"
#include "kzsys/module.h"
#include "kzsys/toolroot.h"
#include "run/breaks.h"
#include "run/go_step.h"
#include "run/memory.h"
#include "run/timers.h"
#include "run/registers.h"
#include "sim_session.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: engstep [-pc HEX] [-break HEX]... [-dump HEX N] [-cycles] (-go | -steps N) FILE.abs\n");
  return 1;
}

bool hexArgument(const char* text, uint32_t* out) {
  if (!text || !*text || std::strlen(text) > 8) return false;
  char* end = nullptr;
  const unsigned long v = std::strtoul(text, &end, 16);
  if (*end || text[0] == '-' || text[0] == '+' || std::strchr(text, 'x') || std::strchr(text, 'X')) return false;
  *out = uint32_t(v);
  return true;
}

int fail() {
  std::fprintf(stderr, "engstep: failed:");
  if (dbgGetErrorCount() == 0) std::fprintf(stderr, " -1");
  for (int i = 0; i < dbgGetErrorCount(); ++i) std::fprintf(stderr, " %u", unsigned(dbgGetErrorCode(i)));
  std::fprintf(stderr, "\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  bool havePc = false, go = false, steps = false, cycles = false;
  uint32_t pc = 0, count = 0, dumpAt = 0, dumpLength = 0;
  std::vector<uint32_t> breaks;
  const char* file = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-pc" && i + 1 < argc) {
      if (!hexArgument(argv[++i], &pc)) return usage();
      havePc = true;
    } else if (a == "-break" && i + 1 < argc) {
      uint32_t b = 0;
      if (!hexArgument(argv[++i], &b)) return usage();
      breaks.push_back(b);
    } else if (a == "-dump" && i + 2 < argc) {
      if (!hexArgument(argv[++i], &dumpAt)) return usage();
      char* end = nullptr;
      const unsigned long n = std::strtoul(argv[++i], &end, 10);
      if (*end || n == 0 || n > 0x10000 || argv[i][0] == '-') return usage();
      dumpLength = uint32_t(n);
    } else if (a == "-cycles") {
      cycles = true;
    } else if (a == "-go") {
      go = true;
    } else if (a == "-steps" && i + 1 < argc) {
      char* end = nullptr;
      const unsigned long n = std::strtoul(argv[++i], &end, 10);
      if (*end || n == 0 || n > 0xFFFFFFFFul || argv[i][0] == '-') return usage();
      count = uint32_t(n);
      steps = true;
    } else if (!a.empty() && a[0] != '-' && !file) {
      file = argv[i];
    } else {
      return usage();
    }
  }
  if (!file || go == steps) return usage();

  // The tool root: KVTOOL, else build/kvtool beside build/aids.
  const char* env = std::getenv("KVTOOL");
  std::string root;
  if (env && *env) {
    root = env;
    if (root.back() != '/') root += '/';
  } else {
    const std::string self = kzsys::program_path();
    root = self.substr(0, self.rfind('/') + 1) + "../kvtool/";
  }
  const std::string path = root + "bin/simlink.so";
  kzsys::ModuleHandle module;
  if (!module.open(path)) {
    std::fprintf(stderr, "engstep: cannot load %s: %s\n", path.c_str(), module.error().c_str());
    return 1;
  }
  // Output lines of the back-end go to standard error; boxes answer
  // without asking.
  HeadlessCoreUi ui(stderr, nullptr);
  SetCoreUi(&ui);
  if (!SimSessionOpen(module)) return fail();
  const int loaded = SimSessionLoad(file);
  if (loaded == kSimNoFile) {
    std::fprintf(stderr, "engstep: cannot open %s\n", file);
    return 1;
  }
  if (loaded != 0) return fail();
  if (!havePc) pc = symGetEntryAddress().offset;
  if (urWriteRegister(0x0017, pc) != 0) return fail();
  for (uint32_t b : breaks) {
    const TargetAddress a{b, 0, 0};
    if (ubSetBreakAt(&a) != 0) return fail();
  }

  const auto t0 = std::chrono::steady_clock::now();
  if (ugRunRequest(go ? UG_GO : UG_STEP, 2, go ? 1 : count, 0) != 0) return fail();
  while (ugIsRunning())
    if (ugPollRun() != 0) return fail();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

  TargetAddress stop{};
  ugGetLastStopAddress(&stop);
  std::printf("stop reason %u at %08X\n", unsigned(ugGetStopReason()), stop.offset);
  for (int i = 0; i < urGetRegisterCount(); ++i) {
    if (!urIsRegisterShown(i)) continue;
    const UrRegDesc* d = urGetRegDesc(i);
    uint32_t v = 0;
    if (urReadRegister(d->id, &v) != 0) return fail();
    char text[32];
    d->format(v, text);
    std::printf("%3s = %s\n", d->name, text);
  }
  for (uint32_t at = 0; at < dumpLength; at += 16) {
    uint8_t bytes[16] = {};
    const uint32_t n = dumpLength - at < 16 ? dumpLength - at : 16;
    const TargetAddress a{dumpAt + at, 0, 0};
    if ((umReadMemory(&a, 1, n, bytes) & 0xFFFF) != n) return fail();
    std::printf("%08X:", dumpAt + at);
    for (uint32_t k = 0; k < n; ++k) std::printf(" %02X", bytes[k]);
    std::printf("\n");
  }
  if (cycles) {
    uint32_t record[19] = {};
    if (upReadTimer(record) != 0) return fail();
    std::printf("cycles = %llu\n", static_cast<unsigned long long>((uint64_t(record[13]) << 32) | record[14]));
  }
  if (steps) std::fprintf(stderr, "%.0f steps per second\n", seconds > 0 ? count / seconds : 0.0);
  else std::fprintf(stderr, "%.3f seconds\n", seconds);
  SimSessionClose();
  SetCoreUi(nullptr);
  return 0;
}
