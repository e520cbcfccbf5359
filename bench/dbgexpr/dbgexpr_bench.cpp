// dbgexpr_bench [count]: evaluates four watch-style expressions in turn (a
// global, a struct member through a pointer, an array element, a cast)
// count times (default 100,000) against fake target memory, and prints
// the evaluations per second of wall time and of the process's CPU time
// (on a shared machine the wall figure includes the time spent waiting
// for a processor).
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/services.h"
#include "expr/expr.h"
#include "table_builder.h"

namespace {

uint8_t g_memory[0x10000];

int readMemory(const TargetAddress* a, uint32_t sizeCode, uint16_t* count, void* buffer) {
  const uint32_t n = *count * (1u << (sizeCode < 3 ? sizeCode : 3));
  if (a->offset + n > sizeof g_memory) return 267;
  std::memcpy(buffer, g_memory + a->offset, n);
  return 0;
}

void putWord(uint32_t address, uint32_t value) {
  for (int i = 0; i < 4; ++i) g_memory[address + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

}  // namespace

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::atol(argv[1]) : 100000;
  EngineServices services{};
  services.memRead = readMemory;
  services.archWord3 = [] { return 64; };
  engSetServices(&services);

  TableBuilder tables(1);
  tables.name(0, "watch");
  SymbolNode* tag = tables.add(0, 4, 0, "point", 0, 0x10);
  TypeNode* point = tables.type(0x10, 1, 8, tag);
  tag->size = 8;
  tables.member(point, "x", 0);
  tables.member(point, "y", 4);
  tables.add(0, 1, 2, "g", 0x2000);
  SymbolNode* pt = tables.add(0, 1, 2, "pt", 0x2010, 0x10);
  pt->type = point;
  pt->size = 8;
  DerivedStep pointerStep{0x88, 0, 0, nullptr, nullptr};
  DerivedChain pointerChain{1, nullptr, &pointerStep};
  SymbolNode* p = tables.add(0, 1, 2, "p", 0x2020, 0x10);
  p->type = point;
  p->size = 8;
  p->derived = &pointerChain;
  uint32_t sixteen = 16;
  DerivedStep arrayStep{0x00, 4, 1, &sixteen, nullptr};
  DerivedChain arrayChain{1, nullptr, &arrayStep};
  SymbolNode* a = tables.add(0, 1, 2, "a", 0x2100);
  a->derived = &arrayChain;
  tables.typeName(tag);
  tables.install();
  tables.setCurrent(0, nullptr);
  putWord(0x2000, 5);
  putWord(0x2010, 7);
  putWord(0x2014, 8);
  putWord(0x2020, 0x2010);
  putWord(0x210C, 3);

  const char* const expressions[] = {"g", "p->x", "a[3]", "(char)g"};
  const uint32_t expected[] = {5, 7, 3, 5};
  for (int i = 0; i < 4; ++i) {
    uint32_t v = 0;
    if (exprEvaluateU32(expressions[i], &v) != 0 || v != expected[i]) {
      std::fprintf(stderr, "dbgexpr_bench: %s gave %u (error %u), expected %u\n", expressions[i], v,
                   dbgGetErrorCode(0), expected[i]);
      return 1;
    }
  }
  auto cpuSeconds = [] {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
  };
  uint64_t sum = 0;
  const double cpuStart = cpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < count; ++i) {
    uint32_t v = 0;
    exprEvaluateU32(expressions[i & 3], &v);
    sum += v;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = cpuSeconds() - cpuStart;
  std::printf("kz evaluator %ld evaluations  %.3f s  %.0f evaluations/s (target 1000000; checksum %llu)\n", count,
              seconds, seconds > 0 ? count / seconds : 0.0, static_cast<unsigned long long>(sum));
  std::printf("kz evaluator CPU time %.3f s  %.0f evaluations per CPU second\n", cpu, cpu > 0 ? count / cpu : 0.0);
  return 0;
}
