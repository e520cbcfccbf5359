// bench/session: a debug session on simlink through DebugSession, driven as
// the IDE drives it (requests to the execution thread, 0x501 from it, the
// stop path on this thread):
//   StopLatency       a stop request to 0x501 with the target in a tight loop
//   StepTurnaround    a step request, 0x501 and the stop path
//   Go10M/N           a go over 10^7 instructions with N timers (0, 1, 32) and
//                     ten periodic input ports, beside the same go with the
//                     empty port table (the bare simulator): instructions per
//                     second in the counter "MIPS", and the go's processor time.
//   Bare10M           the same loop on simlink alone (its own entries of one
//                     instruction and the status in turn, on one thread).
//   Paired10M/N/P     the bare loop and the session's go in turn, five times:
//                     the counter "overhead" is the session's extra time per
//                     instruction in per cent (target at most 10), from the
//                     best time of each.
// The process keeps to the processor it starts on: the processors of a
// shared machine differ in speed from moment to moment, and the bare loop
// and the execution thread must be timed on the same one.
// The loop program is built with objasm and objlink of the tool root.
#include <benchmark/benchmark.h>

#include <sched.h>

#include <algorithm>
#include <thread>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "kzdbg/deb_core.h"
#include "debug_session.h"
#include "kzdbg/session_project.h"
#include "kzdbg/engine.h"
#include "kzdbg/host_tables.h"
#include "kzdbg/pqdi_wrap.h"
#include "run/breaks.h"
#include "run/registers.h"

namespace fs = std::filesystem;

namespace {

std::string g_dir;

// CPU seconds of the process (the execution thread does the work; the
// machine may be shared).
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

// spin: a branch to itself at 0x2000; loop: 5,000,000 rounds of two
// instructions, then done at 0x200A.
bool BuildPrograms(const std::string& root) {
  g_dir = (fs::temp_directory_path() / ("kzsessionbench." + std::to_string(::getpid()))).string();
  fs::create_directories(g_dir);
  std::ofstream(g_dir + "/spin.asm") << "\t.PROGRAM spin\n\t.SECTION P,CODE,ALIGN=2\nmain:\tBRA main\n\t.END main\n";
  std::ofstream(g_dir + "/loop.asm") << "\t.PROGRAM loop\n\t.SECTION P,CODE,ALIGN=2\nmain:\tLDI:32 #5000000,R4\n"
                                        "loop:\tADD #-1,R4\n\tBNE loop\ndone:\tBRA done\n\t.END main\n";
  std::ofstream(g_dir + "/ports.txt") << "1,2,3,4,5,6,7,8\n";
  for (const char* name : {"spin", "loop"}) {
    const std::string cd = "cd '" + g_dir + "' && TMP='" + g_dir + "' ";
    if (!Run(cd + "'" + root + "bin/objasm' -cpu QC44010 -g " + name + ".asm >/dev/null") ||
        !Run(cd + "'" + root + "bin/objlink' -Xdof -XPLNK -.test -Xm -cpu QC44010 -g -o " + name + ".abs -sc P=0x2000 " +
             name + ".obj >/dev/null"))
      return false;
  }
  return true;
}

struct Session {
  DebugSession s;
  bool ok = false;
  explicit Session(const char* program) {
    DebugSessionOptions o;
    o.projectExports = DebugSessionProjectExport;
    o.out = nullptr;
    if (s.Start(o) != 0) return;
    EngineLockGuard engine(EngineLock());
    ok = s.Core().varEngine.VarEngineLoadProgram((g_dir + "/" + program).c_str(), 0, 0) == 0;
  }
  bool SetPc(uint32_t pc) {
    EngineLockGuard engine(EngineLock());
    return urWriteRegister(0x17, pc) == 0;
  }
  // Waits for 0x501 and runs the stop path.
  bool Stopped() {
    HostMessage m;
    while (s.Frame().wait(&m, 60000))
      if (m.message == kMsgRunEnded) {
        s.Core().ProgramStopped(int(m.lParam));
        return true;
      }
    return false;
  }
};

void StopLatency(benchmark::State& state) {
  Session session("spin.abs");
  if (!session.ok) return state.SkipWithError("no session");
  CDebCore& core = session.s.Core();
  for (auto _ : state) {
    state.PauseTiming();
    session.SetPc(0x2000);
    core.StartExecutionAsync(1, 2, 1);
    // Let the target run.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    state.ResumeTiming();
    core.StopExecution(1);
    if (!session.Stopped()) return state.SkipWithError("no stop");
  }
}
BENCHMARK(StopLatency)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

void StepTurnaround(benchmark::State& state) {
  Session session("loop.abs");
  if (!session.ok) return state.SkipWithError("no session");
  CDebCore& core = session.s.Core();
  session.SetPc(0x2000);
  for (auto _ : state) {
    if (core.StartExecutionAsync(2, 2, 1) != 0 || !session.Stopped()) return state.SkipWithError("no step");
  }
}
BENCHMARK(StepTurnaround)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The ten periodic input ports (their area mapped as memory the program
// may use) and the timers, far beyond the run so that each is advanced on
// every slice; false when the set-up fails.
bool AddPeripherals(CDebCore& core, int timers) {
  {
    EngineLockGuard engine(EngineLock());
    UmMapArea area{};
    area.start.offset = 0x8000;
    area.end = 0x8FFF;
    area.attribute = PQDI_ATTR_READ | PQDI_ATTR_WRITE;
    if (PqdiMapSetW(&area) != 0) return false;
  }
  for (int i = 0; i < 10; ++i) {
    IoPortSlot p{};
    p.address = TargetAddress{uint32_t(0x8000 + i * 4), 0, 0};
    p.dataFile = 1;
    p.text = 1;
    p.interval = 1000;
    std::snprintf(p.name, sizeof p.name, "%s/ports.txt", g_dir.c_str());
    if (core.portTable.PortSetInput(p) != 0) return false;
  }
  for (int i = 0; i < timers; ++i) core.portTable.TimerSet(i, 1, 0, 1);
  return true;
}

void BreakAtDone() {
  EngineLockGuard engine(EngineLock());
  const TargetAddress done{0x200A, 0, 0};
  ubSetBreakAt(&done);
}

// One go over the loop through the execution thread: processor seconds,
// or a negative value when the go failed.
double GoOnce(Session& session) {
  session.SetPc(0x2000);
  const double t0 = CpuSeconds();
  if (session.s.Core().StartExecutionAsync(1, 2, 1) != 0 || !session.Stopped()) return -1;
  return CpuSeconds() - t0;
}

// The bare simulator: the back-end's own entries of one instruction and
// the status, called in turn on this thread, without the session's thread,
// engine poll, wrappers or port table (the empty one answers the host
// table's port entries).
double BareOnce(Session& session) {
  CDebCore& core = session.s.Core();
  SetPortTableHooks(nullptr);
  double t = -1;
  {
    EngineLockGuard engine(EngineLock());
    urWriteRegister(0x17, 0x2000);
    void* const* entry = PqdiWrapInstance->entry;
    const auto go = reinterpret_cast<decltype(&::PqdiExecGoMCU)>(entry[kPqdiRow_PqdiExecGoMCU]);
    const auto one = reinterpret_cast<decltype(&::PqdiExecOneMCU)>(entry[kPqdiRow_PqdiExecOneMCU]);
    const auto status = reinterpret_cast<decltype(&::PqdiExecReadStatusMCU)>(entry[kPqdiRow_PqdiExecReadStatusMCU]);
    const double t0 = CpuSeconds();
    go();
    PqdiExecStatus r{};
    do {
      one();
      status(&r);
    } while (r.runState != 2);
    if (r.stopPc.offset == 0x200A) t = CpuSeconds() - t0;
  }
  SetPortTableHooks(&core.portTable);
  return t;
}

// A go over the loop; range(0): timers, range(1): 1 with the ten ports and
// the timers, 0 with the empty port table.
void Go10M(benchmark::State& state) {
  Session session("loop.abs");
  if (!session.ok) return state.SkipWithError("no session");
  CDebCore& core = session.s.Core();
  const bool peripherals = state.range(1) != 0;
  if (peripherals && !AddPeripherals(core, int(state.range(0)))) return state.SkipWithError("no ports");
  if (!peripherals) SetPortTableHooks(nullptr);
  BreakAtDone();
  for (auto _ : state) {
    const double t = GoOnce(session);
    if (t < 0) return state.SkipWithError("no go");
    state.SetIterationTime(t);
  }
  std::string stop;
  core.execControl.ExecGetStopMessage(&stop);
  state.SetLabel(stop);
  state.counters["MIPS"] = benchmark::Counter(1e7 * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
  if (!peripherals) SetPortTableHooks(&core.portTable);
}
BENCHMARK(Go10M)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({32, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();

void Bare10M(benchmark::State& state) {
  Session session("loop.abs");
  if (!session.ok) return state.SkipWithError("no session");
  BreakAtDone();
  for (auto _ : state) {
    const double t = BareOnce(session);
    if (t < 0) return state.SkipWithError("stopped elsewhere");
    state.SetIterationTime(t);
  }
  state.counters["MIPS"] = benchmark::Counter(1e7 * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(Bare10M)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// The same two runs in turn in one session (bare, then the session's go),
// so that both see the same load of a shared machine: the counter
// "overhead" is the session's extra processor time per instruction, in
// per cent of the bare simulator's. Arguments as for Go10M.
void Paired10M(benchmark::State& state) {
  Session session("loop.abs");
  if (!session.ok) return state.SkipWithError("no session");
  CDebCore& core = session.s.Core();
  const bool peripherals = state.range(1) != 0;
  if (peripherals && !AddPeripherals(core, int(state.range(0)))) return state.SkipWithError("no ports");
  BreakAtDone();
  double bare = 0, go = 0;
  for (auto _ : state) {
    const double b = BareOnce(session);
    if (!peripherals) SetPortTableHooks(nullptr);
    const double g = GoOnce(session);
    if (!peripherals) SetPortTableHooks(&core.portTable);
    if (b < 0 || g < 0) return state.SkipWithError("no run");
    // The best of each: a pause of the machine lengthens one run, never
    // shortens one.
    bare = bare == 0 ? b : std::min(bare, b);
    go = go == 0 ? g : std::min(go, g);
    state.SetIterationTime(g);
  }
  state.counters["overhead"] = (go / bare - 1) * 100;
  state.counters["MIPS"] = benchmark::Counter(1e7 * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(Paired10M)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({32, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (const int cpu = sched_getcpu(); cpu >= 0) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    sched_setaffinity(0, sizeof one, &one);
  }
  if (!BuildPrograms(DebugSession::DefaultToolRoot())) {
    std::fprintf(stderr, "bench/session: cannot build the programs\n");
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(g_dir);
  return 0;
}
