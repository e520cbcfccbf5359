// The aid of bench/dbgsyms/run:
//   dbgsyms_bench gen PATH UNITS      writes a load module of UNITS units with
//                                     functions, frames, locals, variables,
//                                     types and line tables
//   dbgsyms_bench load PATH MODE      times symLoadModule in the mode
//   dbgsyms_bench lines PATH MODE N   N random address-to-line lookups
// Each prints "key value" lines; peak RSS is that of the process (kB).
#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "base/services.h"
#include "fixture_module.h"
#include "kvomf/omf.h"
#include "kzdbg/engine.h"
#include "loader/tables.h"

namespace {

constexpr uint32_t kFunctions = 24;
constexpr uint32_t kVariables = 24;
constexpr uint32_t kLinesPerFunction = 10;
constexpr uint32_t kUnitCode = kFunctions * 0x40;

uint16_t anyRegister(const char*) { return 14; }

int structType(std::FILE* f) {
  OmfDebugBasicType b4{0x80000004u, 4};
  int rc = omf_write_record_c2(f, &b4);
  OmfDebugMemberType open{0, 1, 8, 1}, close{1, 0, 0, 0};
  if (!rc) rc = omf_write_record_c3(f, &open);
  for (const char* name : {"first", "second"}) {
    OmfDebugMember m{};
    m.value1 = name[0] == 'f' ? 0 : 4;
    m.value2 = 4;
    OmfDebugSymbol s{};
    s.kind = 5;
    s.type = 0x80000004u;
    s.name = name;
    s.member = &m;
    if (!rc) rc = omf_write_debug_info(f, &s);
  }
  if (!rc) rc = omf_write_record_c3(f, &close);
  return rc;
}

FixtureModule generate(uint32_t units) {
  FixtureModule m;
  m.units.reserve(units);
  for (uint32_t u = 0; u < units; ++u) {
    FixtureUnit unit;
    const std::string base = "unit" + std::to_string(u);
    unit.name = base;
    unit.files = {base + ".c", "common.h"};
    const uint32_t code = 0x10000 + u * kUnitCode;
    unit.sections = {{code, kUnitCode}, {0x10000000 + u * 0x100, 0x100, 1}};
    unit.maxType = 1;
    unit.prefix = structType;
    for (uint32_t i = 0; i < kFunctions; ++i) {
      FixtureSymbol f{0, static_cast<uint8_t>(i % 4 ? 2 : 4), 0, i * 0x40, base + "_fn" + std::to_string(i)};
      f.range = 0x40;
      f.locals = {{1, 6, 0, 0xFFFFFFF8u, "i"}, {1, 6, 0, 0xFFFFFFF4u, "n"}, {1, 6, 0, 0xFFFFFFF0u, "sum"}};
      unit.symbols.push_back(std::move(f));
      for (uint32_t l = 0; l < kLinesPerFunction; ++l)
        unit.lines.push_back({0, 1 + i * (kLinesPerFunction + 2) + l, 0, i * 0x40 + l * 6});
    }
    for (uint32_t i = 0; i < kVariables; ++i)
      unit.symbols.push_back(
          {1, static_cast<uint8_t>(i % 3 ? 2 : 4), 1, i * 8, base + "_var" + std::to_string(i), i % 2 ? 1u : 0x80000004u});
    m.units.push_back(std::move(unit));
  }
  return m;
}

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// CPU seconds of the process (user and system): on a shared machine the
// wall time also counts the waits for a processor.
double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

long peakRssKb() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return r.ru_maxrss;
}

int loadModule(const char* path, int mode) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return -1;
  const int rc = symLoadModule(f, path, mode);
  std::fclose(f);
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: dbgsyms_bench gen PATH UNITS | load PATH MODE | lines PATH MODE N\n");
    return 2;
  }
  EngineServices s{};
  s.findRegister = anyRegister;
  engSetServices(&s);
  const std::string what = argv[1];
  const char* path = argv[2];
  if (what == "gen") {
    const uint32_t units = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
    if (!writeFixtureModule(generate(units), path)) {
      std::fprintf(stderr, "dbgsyms_bench: cannot write %s\n", path);
      return 1;
    }
    return 0;
  }
  const int mode = std::atoi(argv[3]);
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = cpuSeconds();
  const int rc = loadModule(path, mode);
  const double loadSeconds = seconds(start);
  const double loadCpu = cpuSeconds() - cpuStart;
  if (rc != 0) {
    std::fprintf(stderr, "dbgsyms_bench: load failed (%d, error %u)\n", rc, dbgGetErrorCode(0));
    return 1;
  }
  if (what == "load") {
    std::printf("load_seconds %.4f\nload_cpu_seconds %.4f\npeak_rss_kb %ld\nunits %d\n", loadSeconds, loadCpu,
                peakRssKb(), symGetUnitTotal());
    return 0;
  }
  if (what == "lines" && argc >= 5) {
    const uint32_t n = static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10));
    const uint32_t units = static_cast<uint32_t>(symGetUnitTotal());
    std::mt19937 random(12345);
    std::uniform_int_distribution<uint32_t> pick(0x10000, 0x10000 + units * kUnitCode - 1);
    uint32_t found = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (uint32_t i = 0; i < n; ++i) {
      TargetAddress a{pick(random), 0, 0};
      SourcePosition p{};
      found += static_cast<uint32_t>(symFindLineOfAddress(&p, &a, 1));
    }
    const double t = seconds(t0);
    std::printf("lookups %u\nfound %u\nlookup_seconds %.4f\nlookups_per_second %.0f\npeak_rss_kb %ld\n", n, found, t,
                t > 0 ? n / t : 0.0, peakRssKb());
    return 0;
  }
  std::fprintf(stderr, "dbgsyms_bench: unknown command %s\n", argv[1]);
  return 2;
}
