// bench/dbgcore: what the binding adds to a back-end call, and command
// lines per second through the dispatcher.
//   Direct/MemRead     PqdiMemRead of the fake back-end through the pointer
//                      dlsym gave
//   Wrapper/MemRead    the same through PqdiMemReadW (two tests, one
//                      indirect call)
//   Dispatcher/SetVariable   ExecuteCommandLine("SET VARIABLE ...") with the
//                      language's SET VARIABLE handler, errors shown
//                      headless, no window refresh
// FAKE_BACKEND names the fake back-end (the build passes its path).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "cmdlang_fakes.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/dispatcher.h"
#include "kzdbg/pqdi_wrap.h"
#include "kzsys/module.h"

namespace {

kzsys::ModuleHandle& backEnd() {
  static kzsys::ModuleHandle m = [] {
    kzsys::ModuleHandle h;
    if (!h.open(FAKE_BACKEND)) std::fprintf(stderr, "dbgcore_bench: %s\n", h.error().c_str());
    return h;
  }();
  return m;
}

void bind() {
  if (PqdiWrapInstance) return;
  CreatePqdiWrap(backEnd());
  backEnd().function<void (*)(int)>("FakeBackendQuiet")(1);
}

void Direct_MemRead(benchmark::State& state) {
  bind();
  auto* read = backEnd().function<decltype(&PqdiMemRead)>("PqdiMemRead");
  benchmark::DoNotOptimize(read);
  const TargetAddress at{0x100, 0, 0};
  uint8_t bytes[4];
  for (auto _ : state) {
    uint16_t count = 1;
    benchmark::DoNotOptimize(read(&at, 0, &count, bytes));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Direct_MemRead);

void Wrapper_MemRead(benchmark::State& state) {
  bind();
  const TargetAddress at{0x100, 0, 0};
  uint8_t bytes[4];
  for (auto _ : state) {
    uint16_t count = 1;
    benchmark::DoNotOptimize(PqdiMemReadW(&at, 0, &count, bytes));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Wrapper_MemRead);

void Dispatcher_SetVariable(benchmark::State& state) {
  static HeadlessCoreUi quiet(nullptr, nullptr);
  SetCoreUi(&quiet);
  static FakeEngine engine;
  static FakeCore core;
  cmdSetEvaluator(&engine);
  cmdInitLists();
  DebDispatcher().SetHandler(CMD_SET_VARIABLE, core.handlers[CMD_SET_VARIABLE]);
  cmdSetCore(nullptr);
  int n = 0;
  char line[64];
  for (auto _ : state) {
    std::snprintf(line, sizeof line, "SET VARIABLE v%d=%d", n & 63, n);
    ++n;
    benchmark::DoNotOptimize(DebDispatcher().ExecuteCommandLine(line));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Dispatcher_SetVariable);

}  // namespace

BENCHMARK_MAIN();
