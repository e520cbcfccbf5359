// engstep: runs a load module on the simulator back-end through the debugger
// engine. engstep [-pc HEX] [-break HEX]... (-go | -steps N) FILE.abs binds
// bin/simlink.so of the tool root, initialises it, loads the module with
// its code, writes the PC, sets the code breaks, then goes until the stop or
// single-steps N instructions. It prints the stop reason and address and
// the shown registers; the steps per second go to standard error.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/pqdi_table.h"
#include "base/services.h"
#include "kzdbg/engine.h"
#include "kzsys/module.h"
#include "kzsys/toolroot.h"
#include "run/hooks.h"
#include "run/ub.h"
#include "run/ug.h"
#include "run/ur.h"

namespace {

// Returns the exit status, so that main can end with "return usage()".
int usage() {
  std::fprintf(stderr, "usage: engstep [-pc HEX] [-break HEX]... (-go | -steps N) FILE.abs\n");
  return 1;
}

// Accepts one to eight digits, which always fit 32 bits, and writes *out only on success. strtoul
// itself would take a sign or a 0x prefix, so both are refused by hand: "1F00" passes, "0x1F" and
// "-1" do not.
bool hexArgument(const char* text, uint32_t* out) {
  if (!text || !*text || std::strlen(text) > 8) return false;
  char* end = nullptr;
  const unsigned long v = std::strtoul(text, &end, 16);
  if (*end || text[0] == '-' || text[0] == '+' || std::strchr(text, 'x') || std::strchr(text, 'X')) return false;
  *out = uint32_t(v);
  return true;
}

// Prints each error code the engine has recorded, or -1 when a call failed without recording one,
// and returns the exit status.
int fail() {
  std::fprintf(stderr, "engstep: failed:");
  if (dbgGetErrorCount() == 0) std::fprintf(stderr, " -1");
  for (int i = 0; i < dbgGetErrorCount(); ++i) std::fprintf(stderr, " %u", unsigned(dbgGetErrorCode(i)));
  std::fprintf(stderr, "\n");
  return 1;
}

// The back-end's information blocks.
PqdiArchInfo g_arch{};
// Filled by the back-end in main. The service lambdas capture nothing and read these blocks at
// each call, which is why they are globals.
PqdiDebInfo g_deb{};

// Host call-back tables of a headless run without a core.
PqdiBreakCallbacks g_breaks{};
PqdiRegisterCallbacks g_registers{};
PqdiErrorCallbacks g_errors{};
// Messages go to standard error, which keeps standard output for the stop report and the
// registers.
const PqdiOutputCallbacks g_output{[](const char* t) { return std::fprintf(stderr, "%s\n", t), 0; }, nullptr,
                                   [](const char* t) { return std::fprintf(stderr, "%s\n", t), 0; }};
const PqdiProgressCallbacks g_progress{[] { return 0; }, [](uint32_t) { return 0; }, [] { return 0; },
                                       [](uint32_t) { return 0; },
                                       [](uint32_t, int, const char*) { return 0; }};
// Stubs that answer 0, so the back-end gets no symbol data through them.
const PqdiSymbolCallbacks g_symbols{
    [](const TargetAddress*, PqdiRange*) { return 0; },
    [](const TargetAddress*, PqdiLineRecord*) { return 0; },
    [](PqdiLineRecord*, const TargetAddress*, int) { return 0; },
    [](const TargetAddress*, char* text) {
      // An empty string, so that the caller does not read an unset buffer.
      text[0] = 0;
      return 0;
    },
    [](const PqdiSourceLine*, PqdiRange*, uint32_t*) { return 0; },
    [](int) { return 0; }};
const PqdiPortCallbacks g_ports{[] { return -1; },         [](int) { return 0; },
                                [](uint32_t) { return 0; }, [](uint32_t) { return 0; },
                                [] { return uint32_t(0); }, [] { return 1; },
                                [](const TargetAddress*, int, int, uint32_t) { return 0; }};

// Joins the engine to the back-end: the lambdas pass memory, map and environment requests to the
// bound entry points, and the run control adds its own services before the table is handed over.
// The entry points must be bound before one of these services is called.
void installServices() {
  EngineServices s{};
  // Through int32_t, so that the preset 0xFFFFFFFF reads as -1.
  s.getDebugType = [] { return int(int32_t(g_deb.debugType)); };
  s.archBlockBigEndian = [] { return int(g_arch.word[9]); };
  s.archBlockBitOrder = [] { return int(g_arch.word[10]); };
  s.archBlockBitFieldOrder = [] { return int(g_arch.word[11]); };
  s.archWord3 = [] { return int(g_arch.word[3]); };
  s.memRead = [](const TargetAddress* a, uint32_t c, uint16_t* n, void* b) { return PQ(PqdiMemRead)(a, c, n, b); };
  s.memWrite = [](const TargetAddress* a, uint32_t c, uint16_t n, const void* b) {
    return PQ(PqdiMemWrite)(a, c, n, b);
  };
  s.envGetChip = [] { return PQ(PqdiEnvGetChip)(); };
  s.envGetSendLength = [] { return PQ(PqdiEnvGetSendLength)(); };
  s.mapSet = [](UmMapArea* a) { return PQ(PqdiMapSet)(a); };
  s.changeInfSetMemory = [] { return PQ(PqdiChangeInfSetMemory)(); };
  engFillRunControlServices(&s);
  engSetServices(&s);
}

}  // namespace

// The steps depend on each other: bind, fetch the information blocks, install services and
// call-backs, open the back-end, map memory, load, set PC and breaks, run. Bad arguments and
// failures give exit status 1.
int main(int argc, char** argv) {
  bool havePc = false, go = false, steps = false;
  uint32_t pc = 0, count = 0;
  std::vector<uint32_t> breaks;
  const char* file = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option that lacks its value as the last argument falls through to the usage text.
    if (a == "-pc" && i + 1 < argc) {
      if (!hexArgument(argv[++i], &pc)) return usage();
      havePc = true;
    } else if (a == "-break" && i + 1 < argc) {
      uint32_t b = 0;
      if (!hexArgument(argv[++i], &b)) return usage();
      breaks.push_back(b);
    } else if (a == "-go") {
      go = true;
    } else if (a == "-steps" && i + 1 < argc) {
      char* end = nullptr;
      const unsigned long n = std::strtoul(argv[++i], &end, 10);
      // strtoul wraps negative numbers instead of refusing them, so the sign is checked apart. An
      // empty argument reads as 0 and is refused with it.
      if (*end || n == 0 || n > 0xFFFFFFFFul || argv[i][0] == '-') return usage();
      count = uint32_t(n);
      steps = true;
    } else if (!a.empty() && a[0] != '-' && !file) {
      file = argv[i];
    } else {
      return usage();
    }
  }
  // Equal means both or neither of -go and -steps was given; exactly one is required.
  if (!file || go == steps) return usage();

  // The tool root: KVTOOL, else build/kvtool beside build/aids.
  const char* env = std::getenv("KVTOOL");
  std::string root;
  if (env && *env) {
    root = env;
    if (root.back() != '/') root += '/';
  } else {
    const std::string self = kzsys::program_path();
    // The directory of the program with its slash, then a step sideways: /w/build/aids/engstep
    // gives /w/build/aids/../kvtool/. Without a slash rfind gives npos, npos + 1 is 0, and the
    // root is relative.
    root = self.substr(0, self.rfind('/') + 1) + "../kvtool/";
  }
  const std::string path = root + "bin/simlink.so";
  // Lives until main returns, because the bound entry points lie inside this module.
  kzsys::ModuleHandle module;
  if (!module.open(path)) {
    std::fprintf(stderr, "engstep: cannot load %s: %s\n", path.c_str(), module.error().c_str());
    return 1;
  }
  // Looks up the entry points by name; it has to come before the first PQ call.
  engBindPqdi([](const char* name, void* m) { return static_cast<kzsys::ModuleHandle*>(m)->symbol(name); },
              &module);
  PQ(PqdiDllGetArchInformation)(&g_arch);
  // Preset, so that a back-end that leaves the field alone shows as -1.
  g_deb.debugType = 0xFFFFFFFFu;
  PQ(PqdiDllGetDebInformation)(&g_deb);
  installServices();
  ubFillBreakCallbacks(&g_breaks);
  ugFillRegisterCallbacks(&g_registers);
  dbgFillErrorCallbacks(&g_errors);
  // Points at the global tables, which were filled just above and remain in place for the whole
  // run.
  const PqdiHostTables tables{&g_breaks, &g_registers, &g_errors, &g_output, &g_progress, &g_symbols, &g_ports,
                              nullptr};
  PQ(PqdiDllInitialize)(&tables);
  // The second call is made only if the first succeeded.
  if (PQ(PqdiInitialize)() != 0 || PQ(PqdiInitOpen)() != 0) return fail();
  // Everything above the I/O area is memory the program may use.
  UmMapArea area{};
  // Mapped before the load, which writes the module's code into this memory.
  area.start.offset = 0x1000;
  area.end = 0x00FFFFFF;
  area.attribute = PQDI_ATTR_READ | PQDI_ATTR_WRITE | PQDI_ATTR_CODE;
  if (PQ(PqdiMapSet)(&area) != 0) return fail();
  ugInitExecution();
  ubResetSpecialBreaks();

  std::FILE* f = std::fopen(file, "rb");
  if (!f) {
    std::fprintf(stderr, "engstep: cannot open %s\n", file);
    return 1;
  }
  const int loaded = symLoadModule(f, file, 0);
  std::fclose(f);
  if (loaded != 0) return fail();
  // The entry address is known only after the load; a -pc argument takes precedence over it.
  if (!havePc) pc = symGetEntryAddress().offset;
  if (urWriteRegister(0x0017, pc) != 0) return fail();
  for (uint32_t b : breaks) {
    const TargetAddress a{b, 0, 0};
    if (ubSetBreakAt(&a) != 0) return fail();
  }

  const auto t0 = std::chrono::steady_clock::now();
  // A step request carries the instruction count, a go request just 1.
  if (ugRunRequest(go ? UG_GO : UG_STEP, 2, go ? 1 : count, 0) != 0) return fail();
  // The request only starts the run; polling carries it on until the engine reports that it has
  // stopped.
  while (ugIsRunning())
    if (ugPollRun() != 0) return fail();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

  TargetAddress stop{};
  ugGetLastStopAddress(&stop);
  std::printf("stop reason %u at %08X\n", unsigned(ugGetStopReason()), stop.offset);
  // Registers the engine marks as not shown are skipped, and each description formats its own
  // value.
  for (int i = 0; i < urGetRegisterCount(); ++i) {
    if (!urIsRegisterShown(i)) continue;
    const UrRegDesc* d = urGetRegDesc(i);
    uint32_t v = 0;
    if (urReadRegister(d->id, &v) != 0) return fail();
    char text[32];
    d->format(v, text);
    std::printf("%3s = %s\n", d->name, text);
  }
  // A run too short for the clock prints 0 instead of dividing by zero.
  if (steps) std::fprintf(stderr, "%.0f steps per second\n", seconds > 0 ? count / seconds : 0.0);
  else std::fprintf(stderr, "%.3f seconds\n", seconds);
  PQ(PqdiInitClose)();
  return 0;
}
