// Speed of the simulator's target memory and of the 64-bit integer library:
//  - PqdiMapSet of 128 MB (2048 pages);
//  - debugger reads and writes of 1 MB in 1000-byte requests, on memory
//    pages and on page files (an allocator that hands out no memory);
//  - I64Mul and I64DivMod beside the compiler's unsigned __int128.
// bench/simmem/run prints the ratios of the pairs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "kdv_i64.h"
#include "kziss/memory.h"
#include "kziss/memory_ops.h"
#include "pqdi_fake_host.h"
#include "pqdi_frame.h"

namespace {

// Built on first use and kept until the process ends, so the tables installed from it stay valid
// across every benchmark, and each Start installs the same ones.
kzframe::testing::FakeHost& Host() {
  static kzframe::testing::FakeHost host;
  return host;
}

// Puts the host tables and the page allocator in place before the memory is initialized. Each
// benchmark that calls it ends with ExitMemory, so the next one starts afresh.
void Start(kzframe::PageAllocator* allocator) {
  kzframe::InstallHostTables(Host().Tables());
  kziss::SetPageAllocator(allocator);
  kziss::InitializeMemory();
}

// Every request for a page fails, which drives the memory onto its page files. Free has nothing to
// release, as no page was ever handed out.
class NoPages final : public kzframe::PageAllocator {
 public:
  void* Allocate() override { return nullptr; }
  void Free(void*) override {}
};

void BM_MapSet128MB(benchmark::State& state) {
  Start(nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    // Clearing is left out of the timing. Without it, only the first pass would map an empty range
    // and later ones would map over existing pages.
    kziss::FullClear();
    state.ResumeTiming();
    // The end address is inclusive: 0 to 0x7FFFFFF is 0x8000000 bytes, 128 MB, or 2048 pages of 64
    // KB.
    if (kziss::MapSetRange(0, 0x7FFFFFF, 7) != 0) state.SkipWithError("map set failed");
  }
  kziss::ExitMemory();
}
BENCHMARK(BM_MapSet128MB)->Unit(benchmark::kMillisecond);

constexpr uint32_t kBlock = 1 << 20;
constexpr uint32_t kRequest = 1000;

void ReadWrite(benchmark::State& state, kzframe::PageAllocator* allocator, bool write) {
  Start(allocator);
  kziss::MapSetRange(0x100000, 0x100000 + kBlock - 1, 7);
  std::vector<uint8_t> buffer(kBlock, 0x5A);
  for (auto _ : state) {
    // 1048576 bytes make 1048 full requests and a last one of 576 bytes, so the range stays inside
    // the mapped block and the buffer.
    for (uint32_t off = 0; off < kBlock; off += kRequest) {
      const TargetAddress a{0x100000 + off, 0, 0};
      // Set anew for each request, because MemRead takes the count by pointer.
      uint16_t n = static_cast<uint16_t>(std::min(kRequest, kBlock - off));
      const int r = write ? kziss::MemWrite(&a, 0, n, buffer.data() + off)
                          : kziss::MemRead(&a, 0, &n, buffer.data() + off);
      if (r != 0) state.SkipWithError("access failed");
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kBlock);
  kziss::ExitMemory();
  // Dropped only after ExitMemory, which still runs with the allocator in place, and before
  // returning, since the page-file callers pass a local object that dies with them.
  kziss::SetPageAllocator(nullptr);
}

void BM_ReadMemoryPages(benchmark::State& state) { ReadWrite(state, nullptr, false); }
void BM_WriteMemoryPages(benchmark::State& state) { ReadWrite(state, nullptr, true); }
void BM_ReadPageFiles(benchmark::State& state) {
  NoPages none;
  ReadWrite(state, &none, false);
}
void BM_WritePageFiles(benchmark::State& state) {
  NoPages none;
  ReadWrite(state, &none, true);
}
BENCHMARK(BM_ReadMemoryPages);
BENCHMARK(BM_WriteMemoryPages);
BENCHMARK(BM_ReadPageFiles);
BENCHMARK(BM_WritePageFiles);

struct Operands {
  std::vector<I64Value> a, b;
  Operands() {
    // The fixed seed gives the library and the __int128 cases the same operands in every run.
    std::mt19937_64 rng(64);
    for (int i = 0; i < 1024; ++i) {
      // The shift of 0 to 47 bits varies the size of the second operand, and so of the quotients.
      const uint64_t x = rng(), y = rng() >> (rng() % 48);
      a.push_back(I64Value{0, static_cast<uint32_t>(x), static_cast<uint32_t>(x >> 32)});
      // Setting the lowest bit keeps the divisor from being zero, which the __int128 division
      // could not take.
      b.push_back(I64Value{0, static_cast<uint32_t>(y | 1), static_cast<uint32_t>(y >> 32)});
    }
  }
};
const Operands& Ops() {
  static Operands ops;
  return ops;
}
// The high word is widened before the shift, as shifting a 32-bit value by 32 is undefined. High 1
// and low 2 give 0x100000002.
uint64_t Bits(I64Value v) { return uint64_t{v.high} << 32 | v.low; }

void BM_I64Mul(benchmark::State& state) {
  const Operands& o = Ops();
  uint32_t sum = 0;
  for (auto _ : state)
    for (size_t i = 0; i < o.a.size(); ++i) {
      const I64Value p = I64Mul(o.a[i], o.b[i]);
      sum += p.low ^ p.status;
      benchmark::ClobberMemory();  // as the peer: one product per operand pair
    }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(int64_t(state.iterations()) * o.a.size());
}
void BM_Int128Mul(benchmark::State& state) {
  const Operands& o = Ops();
  uint32_t sum = 0;
  for (auto _ : state)
    for (size_t i = 0; i < o.a.size(); ++i) {
      const unsigned __int128 p = static_cast<unsigned __int128>(Bits(o.a[i])) * Bits(o.b[i]);
      // The second term is 1 when the product needs more than 64 bits, as 2^32 times 2^32 does, so
      // the peer also pays for a range test.
      sum += static_cast<uint32_t>(p) ^ static_cast<uint32_t>((p >> 64) != 0);
      benchmark::ClobberMemory();
    }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(int64_t(state.iterations()) * o.a.size());
}
void BM_I64DivMod(benchmark::State& state) {
  const Operands& o = Ops();
  uint32_t sum = 0;
  for (auto _ : state)
    for (size_t i = 0; i < o.a.size(); ++i) {
      I64Value q, r;
      I64DivMod(o.a[i], o.b[i], &q, &r);
      sum += q.low ^ r.low;
    }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(int64_t(state.iterations()) * o.a.size());
}
void BM_Int128DivMod(benchmark::State& state) {
  const Operands& o = Ops();
  uint32_t sum = 0;
  for (auto _ : state)
    for (size_t i = 0; i < o.a.size(); ++i) {
      const unsigned __int128 x = Bits(o.a[i]), y = Bits(o.b[i]);
      sum += static_cast<uint32_t>(x / y) ^ static_cast<uint32_t>(x % y);
      benchmark::ClobberMemory();
    }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(int64_t(state.iterations()) * o.a.size());
}
BENCHMARK(BM_I64Mul);
BENCHMARK(BM_Int128Mul);
BENCHMARK(BM_I64DivMod);
BENCHMARK(BM_Int128DivMod);

}  // namespace

BENCHMARK_MAIN();
