// fsbench: the high-speed simulator engine's memory and speed.
//   fsbench memory            resident memory per byte of 16 MB of code, mapped
//                             and loaded, then after every NOP of it ran once
//   fsbench loop N R [PEER...] the run loop on LD, ST, two MOV, NOP, BRA for N
//                             instructions in slices of 100000, plain and with
//                             64 code breaks elsewhere; best CPU time of R; the
//                             peer command (qemu-x86_64 on an x86-64 loop of the
//                             same shape, N / 6 iterations) timed the same way
//   fsbench programs N R      the instruction families' programs (ALU loop,
//                             LD/ST copy, LDM/STM copy, logical, shift,
//                             byte, halfword and indexed forms, DMOV
//                             polling, the DMOV moves with two accesses,
//                             signed step division, call recursion), N
//                             instructions each on the engine and on
//                             simlink's core (its
//                             own run loop over a plain memory); ns per
//                             instruction, best CPU time of R
//   fsbench work N R [PEER...] programs of real work (an insertion sort of a
//                             RAM table refilled each round, a CRC-32 over a
//                             table, the CRC with a timer interrupt every
//                             10,000 instructions): N instructions each on
//                             the engine by go slices and on simlink's core;
//                             instructions per round, million instructions
//                             per second and ns per round; PEER is a command
//                             that runs the same algorithms compiled from C,
//                             called as PEER... sort|crc ROUNDS (qemu-x86_64
//                             on bench/fastsim/work.c built at -O0); then the
//                             loop of fsentries_bench and the call recursion
//                             with the tests' empty plug-in library bound,
//                             each against the floor of every call the
//                             plug-in receives with the program (start event,
//                             fetch report, the access events of its loads
//                             and stores, end event; empty bodies) measured
//                             in the same run, beside the earlier floor of
//                             the three calls alone; then with the one-port
//                             plug-in library, the same plug-in compiled into
//                             this program and simlink's core without one
#include <dlfcn.h>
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
#include "fastsim/executors.h"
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
      // LDUB @R1,R0; EOR R0,R2; AND R2,R3; LSL #1,R3; LSR #3,R2; STB R2,@R5; LD @(R13,R6),R7;
      // LDUH @R1,R8; OR R8,R3; CMP #0,R4; BNE (the addresses in the low 64 KB)
      {"logical, shift, byte, halfword, @(R13,Rj)",
       {0x0610, 0x9A02, 0x8223, 0xB413, 0xB032, 0x1625, 0x0067, 0x0518, 0x9283, 0xA804, 0xE3F5}},
      // DMOV @0x40,R13; CMP #1,R13; BNE
      {"DMOV polling", {0x0810, 0xA81D, 0xE3FD}},
      // LDI:20 #0x8000,R13; DMOV @0x40,@R13+; DMOV @R13+,@0x48; DMOVH @0x42,@R13+;
      // DMOVH @R13+,@0x4A; DMOVB @0x44,@R13+; DMOVB @R13+,@0x4C; DMOV @0x40,@-R15;
      // DMOV @R15+,@0x50; BRA
      {"DMOV transfers (two accesses)",
       {0x9B0D, 0x8000, 0x0C10, 0x1C12, 0x0D21, 0x1D25, 0x0E44, 0x1E4C, 0x0B10, 0x1B14, 0xE0F5}},
      // LDI:32 #-1000000,R0; MOV R0,MDL; LDI:8 #7,R1; DIV0S; 32 DIV1; DIV2; DIV3; DIV4S; BRA
      {"signed step division", division},
      // LDI:8 #16,R0; CALL:D f; NOP; BRA; NOP;
      // f: ST RP,@-R15; ENTER #4; ADD2 #-1,R0; BEQ; CALL:D f; NOP; NOP; LEAVE; LD @R15+,RP; RET:D; NOP
      {"call recursion (CALL:D, RET:D, ENTER, LEAVE)",
       {0xC100, 0xD803, 0x9FA0, 0xE0FC, 0x9FA0, 0x1781, 0x0F01, 0xA5F0, 0xE203, 0xDFFB, 0x9FA0, 0x9FA0, 0x9F90,
        0x0781, 0x9F20, 0x9FA0}},
  };
}

// A plug-in of one port, as the tests' YiCmIO: it answers a read of 0x300
// and takes writes to 0x302; every other access is ordinary memory, and it
// ignores the instruction events.
int PortStart(YissInsRecord*) { return 0; }
int PortEnd(uint32_t) { return 0; }
int PortRead(YissReadRecord* r) {
  if (r->address != 0x300) return 1;
  *r->value = 0x5A;
  return 0;
}
int PortWrite(YissWriteRecord* r) { return r->address == 0x302 ? 0 : 1; }
// The engine's access hook for the bound plug-in, as the back-end makes
// it: the accesses that do not take the fast paths' own way to the
// plug-in's events (the stack's, the multiple transfers') reach them here.
uint32_t PluginHook(uint32_t address, uint32_t* data, uint32_t kind, uint32_t cycLo, uint32_t, uint32_t* wait,
                    uint32_t attr) {
  const uint32_t size = kind & 7, mask = size == 4 ? 0xFFFFFFFFu : (1u << (8 * size)) - 1;
  uint32_t w = 0, value = *data & mask;
  int r;
  if ((kind & 0xF0) == 0x20) {
    YissWriteRecord rec{address, size, value, cycLo, 0, &w, attr};
    r = g.pluginWriteEvent(&rec);
  } else {
    YissReadRecord rec{address, size, cycLo, 0, &value, &w, (kind & 0xF0) == 0x40 ? 0 : attr};
    r = g.pluginReadEvent(&rec);
    if ((kind & 0xF0) == 0x40) r = 0;
    *data = (*data & ~mask) | (value & mask);
  }
  *wait = w;
  return uint32_t(r);
}

// The floor: the three calls an instruction makes into a plug-in whose
// events do nothing (start event, the fetch reported through the read
// event, end event), with their records, n times, through pointers the
// compiler cannot see through (as the engine's to a loaded library).
int EmptyStart(YissInsRecord*) { return 0; }
int EmptyRead(YissReadRecord*) { return 1; }
int EmptyEnd(uint32_t) { return 0; }
[[gnu::noinline]] double TimePluginFloor(uint64_t n) {
  int (*volatile start)(YissInsRecord*) = EmptyStart;
  int (*volatile read)(YissReadRecord*) = EmptyRead;
  int (*volatile end)(uint32_t) = EmptyEnd;
  uint32_t pc = kProgCode, cycles = 0, value = 0, wait = 0;
  const double t0 = CpuSeconds();
  for (uint64_t i = 0; i < n; ++i) {
    YissInsRecord in{pc, cycles};
    start(&in);
    YissReadRecord fetch{pc, 1, cycles, 0, &value, &wait, 0};
    read(&fetch);
    ++cycles;
    end(cycles);
    pc = (pc + 2) & 0x10FFFF;
  }
  const double t = CpuSeconds() - t0;
  g.r[0] = cycles + value;  // keeps the loop's results
  return t;
}

// The calls the plug-in receives for each instruction of a program while
// it is bound: every mapped halfword carries its hook, so that besides the
// start and end events each fetched halfword is reported through the read
// event, each data read is a read event and each data write a write event.
struct InsnCalls {
  uint8_t fetches, reads, writes;
};
// Counted from the engine's own calls into a plug-in that only counts.
std::vector<InsnCalls> countedCalls;
uint32_t countedPc = 0;
int CountStartAt(YissInsRecord* r) {
  countedPc = r->address;
  countedCalls.push_back({0, 0, 0});
  return 0;
}
int CountRead(YissReadRecord* r) {
  InsnCalls& c = countedCalls.back();
  // A fetch report: a byte at one of the instruction's halfwords, before any data read.
  if (r->size == 1 && c.reads == 0 && r->address - countedPc < 6 && !((r->address - countedPc) & 1)) ++c.fetches;
  else ++c.reads;
  return 1;
}
int CountWrite(YissWriteRecord*) {
  ++countedCalls.back().writes;
  return 1;
}
int EmptyWrite(YissWriteRecord*) { return 1; }

// The floor of the port loop's calls (ADD, ST, LD, ADD2, BNE): for n
// instructions, each one's start event, fetch report and end event, and the
// store's write and the load's read event, into empty bodies through such
// pointers, with their records.
[[gnu::noinline]] double TimePortLoopFloor(uint64_t n) {
  int (*volatile start)(YissInsRecord*) = EmptyStart;
  int (*volatile read)(YissReadRecord*) = EmptyRead;
  int (*volatile write)(YissWriteRecord*) = EmptyWrite;
  int (*volatile end)(uint32_t) = EmptyEnd;
  uint32_t pc = kProgCode, cycles = 0, value = 0, wait = 0;
  auto instruction = [&](int access) {
    YissInsRecord ins{pc, cycles};
    start(&ins);
    YissReadRecord fetch{pc, 1, cycles, 0, &value, &wait, 0};
    read(&fetch);
    if (access == 1) {
      YissWriteRecord store{kProgData, 4, cycles, cycles, 0, &wait, 0};
      write(&store);
    } else if (access == 2) {
      YissReadRecord load{kProgData, 4, cycles, 0, &value, &wait, 0};
      read(&load);
    }
    ++cycles;
    end(cycles);
    pc = (pc + 2) & 0x10FFFF;
  };
  const double t0 = CpuSeconds();
  for (uint64_t k = 0; k < n; k += 5) {
    instruction(0);
    instruction(1);
    instruction(2);
    instruction(0);
    instruction(0);
  }
  const double t = CpuSeconds() - t0;
  g.r[0] = cycles + value;  // keeps the loop's results
  return t;
}

// Empty read and write events alone, reads and writes of them, for the
// floor of another program's calls: the three calls' floor plus these.
[[gnu::noinline]] double TimeAccessEvents(uint64_t reads, uint64_t writes) {
  int (*volatile read)(YissReadRecord*) = EmptyRead;
  int (*volatile write)(YissWriteRecord*) = EmptyWrite;
  uint32_t cycles = 0, value = 0, wait = 0;
  const double t0 = CpuSeconds();
  for (uint64_t i = 0; i < reads; ++i) {
    YissReadRecord load{kProgData, 4, cycles++, 0, &value, &wait, 0};
    read(&load);
  }
  for (uint64_t i = 0; i < writes; ++i) {
    YissWriteRecord store{kProgData, 4, cycles, cycles, 0, &wait, 0};
    ++cycles;
    write(&store);
  }
  const double t = CpuSeconds() - t0;
  g.r[0] = cycles + value;
  return t;
}

// The one-port plug-in's own calls for n instructions of the loop (the
// three above and the store's write and the load's read event of each five)
// through such pointers, and nothing else.
double TimePluginCalls(uint64_t n) {
  int (*volatile start)(YissInsRecord*) = PortStart;
  int (*volatile end)(uint32_t) = PortEnd;
  int (*volatile read)(YissReadRecord*) = PortRead;
  int (*volatile write)(YissWriteRecord*) = PortWrite;
  uint64_t cycles = 0;
  uint32_t pc = kProgCode, word = 0;
  const double t0 = CpuSeconds();
  for (uint64_t i = 0; i < n; ++i) {
    YissInsRecord in{pc, uint32_t(cycles)};
    start(&in);
    uint32_t value = 0, wait = 0;
    YissReadRecord fetch{pc, 2, uint32_t(cycles), 0, &value, &wait, 0};
    read(&fetch);
    if (i % 5 == 1) {
      YissWriteRecord st{kProgData, 4, word, uint32_t(cycles), 0, &wait, 0};
      if (write(&st)) ++word;
    } else if (i % 5 == 2) {
      YissReadRecord ld{kProgData, 4, uint32_t(cycles), 0, &value, &wait, 0};
      if (read(&ld)) value = word;
    }
    cycles += 1 + wait;
    end(uint32_t(cycles));
    pc = i % 5 == 4 ? kProgCode : pc + 2;
  }
  const double t = CpuSeconds() - t0;
  g.r[0] = uint32_t(cycles) + word;  // keeps the loop's results
  return t;
}

// A plug-in's four events the engine calls.
struct PluginEvents {
  int (*start)(YissInsRecord*);
  int (*end)(uint32_t);
  int (*read)(YissReadRecord*);
  int (*write)(YissWriteRecord*);
};
// The one-port plug-in inside this program. The engine is linked into this
// program too, gigabytes away from the libraries and from the engine's code
// memory: the machine code's calls into this plug-in are far ones, and the
// plug-in loop's calls into a loaded library are; calls across such a
// distance cost more. In the back-end (fsentries_bench) the engine, its
// code memory and the plug-in library all lie near one another.
constexpr PluginEvents kInside{PortStart, PortEnd, PortRead, PortWrite};
// A plug-in library loaded as the back-end loads a user's (its events into
// *e); false when it cannot be loaded.
bool LoadPlugin(const char* path, PluginEvents* e) {
  void* h = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!h) return false;
  *e = PluginEvents{reinterpret_cast<int (*)(YissInsRecord*)>(dlsym(h, "YISS_Ins_Start_Event")),
                    reinterpret_cast<int (*)(uint32_t)>(dlsym(h, "YISS_Ins_End_Event")),
                    reinterpret_cast<int (*)(YissReadRecord*)>(dlsym(h, "YISS_Read_Event")),
                    reinterpret_cast<int (*)(YissWriteRecord*)>(dlsym(h, "YISS_Write_Event"))};
  return e->start && e->end && e->read && e->write;
}
// The tests' one-port plug-in library (the same ports); null when it cannot be loaded.
const PluginEvents* LoadedPlugin() {
  static PluginEvents e;
  static const bool loaded = LoadPlugin(FSBENCH_PLUGIN, &e);
  return loaded ? &e : nullptr;
}
// The tests' plug-in library whose events do nothing but answer (ordinary
// memory): the engine's own work beside the floor of the same calls.
const PluginEvents* LoadedEmptyPlugin() {
  static PluginEvents e;
  static const bool loaded = LoadPlugin(FSBENCH_EMPTY_PLUGIN, &e);
  return loaded ? &e : nullptr;
}

double TimeEngine(const BenchProgram& p, uint64_t n, uint32_t interruptEvery = 0,
                  const PluginEvents* plugin = nullptr) {
  InitEngine();
  if (plugin) {
    // Bound before the map, which hooks every halfword for it.
    g.pluginInsStart = plugin->start;
    g.pluginInsEnd = plugin->end;
    g.pluginReadEvent = plugin->read;
    g.pluginWriteEvent = plugin->write;
    g.pluginEnabled = 1;
    SetPluginAccessHook(PluginHook);
    g.pluginActive = 1;
  }
  MapArea(0x0000, 0xFFFF, 3);
  MapArea(kProgCode, kProgCode + 0xFFFF, 7);
  MapArea(kProgData, kProgData + 0xFFFF, 3);
  Load(kProgCode, p.words);
  g.r[4] = 1;
  g.r[15] = kProgStack;
  g.pc = kProgCode;
  g.instructionsPerSlice = 100000;
  if (interruptEvery) {
    // Interrupt 0 (vector 16, level 16) repeating every interruptEvery
    // cycles; its handler counts in R11 and returns.
    MapArea(0xF0000, 0xFFFFF, 3);
    Load(kProgCode + 0x8000, {0xA41B, 0x9730});  // ADD #1,R11; RETI
    const uint8_t vector[4] = {uint8_t(kProgCode >> 24), uint8_t(kProgCode >> 16), 0x80, 0x00};
    WriteMemoryUnits(g.tbr + 0x3FC - 16 * 4, 1, 4, vector);
    g.flagI = 1;
    g.ilm = 31;
    g.interruptsEnabled = 1;
    SetInterrupt(16, 16, interruptEvery, 0x81);
  }
  const double t0 = CpuSeconds();
  for (uint64_t done = 0; done < n; done += g.instructionsPerSlice) {
    RunGoSlice();
    if (g.runResult != 0x100) {
      std::fprintf(stderr, "fsbench: '%s' stopped at 0x%X (result 0x%X)\n", p.name, g.pc, g.runResult);
      std::exit(1);
    }
  }
  const double t = CpuSeconds() - t0;
  if (plugin) {
    g.pluginActive = 0;
    g.pluginEnabled = 0;
    SetPluginAccessHook(nullptr);
  }
  return t;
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
  // FSBENCH_ONLY=TEXT runs the programs whose name holds TEXT (to profile one).
  const char* only = std::getenv("FSBENCH_ONLY");
  for (const BenchProgram& p : Programs()) {
    if (only && *only && !std::strstr(p.name, only)) continue;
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

// ------------------------------------------------------------ real work
// A small assembler for the work programs: words, labels, branches to them.
class Program {
 public:
  uint32_t Here() const { return uint32_t(words.size()); }
  Program& operator()(std::initializer_list<uint16_t> w) {
    words.insert(words.end(), w);
    return *this;
  }
  // Bcc (cc) to the word index `to`.
  Program& B(uint32_t cc, uint32_t to) {
    words.push_back(uint16_t(0xE000 | cc << 8 | (uint32_t(int32_t(to) - int32_t(Here()) - 1) & 0xFF)));
    return *this;
  }
  // A forward Bcc, patched by Bind.
  uint32_t Forward(uint32_t cc) {
    words.push_back(uint16_t(0xE000 | cc << 8));
    return Here() - 1;
  }
  void Bind(uint32_t at) { words[at] |= uint16_t((Here() - at - 1) & 0xFF); }
  std::vector<uint16_t> words;
};
enum : uint32_t { kBra = 0, kBeq = 2, kBne = 3, kBnc = 5, kBle = 12 };
uint16_t Ldi32Hi(uint32_t ri) { return uint16_t(0x9F80 | ri); }

// Each round fills 64 words at the data with xorshift values (R9 the state)
// and sorts them by insertion (signed); R12 counts the rounds.
std::vector<uint16_t> SortProgram() {
  Program p;
  p({Ldi32Hi(9), 0x1234, 0x5678});                              // LDI:32 #0x12345678,R9
  const uint32_t start = p.Here();
  p({Ldi32Hi(8), uint16_t(kProgData >> 16), 0x0000});           // LDI:32 #table,R8
  p({0xC40A, 0x8B81, 0x8BA2});                                  // LDI:8 #64,R10; MOV R8,R1; MOV R10,R2
  const uint32_t fill = p.Here();
  p({0x8B90, 0xB4D0, 0x9A09});                                  // x ^= x << 13
  p({0x8B90, 0xB110, 0x9A09});                                  // x ^= x >> 17
  p({0x8B90, 0xB450, 0x9A09});                                  // x ^= x << 5
  p({0x1419, 0xA441, 0xA5F2}).B(kBne, fill);                    // ST R9,@R1; ADD #4,R1; ADD2 #-1,R2; BNE
  p({0x8B8D, 0xC043, 0x9B0B, 0x0100});                          // MOV R8,R13; LDI:8 #4,R3; LDI:20 #256,R11
  const uint32_t outer = p.Here();
  p({0x0034, 0x8B35});                                          // LD @(R13,R3),R4; MOV R3,R5
  const uint32_t inner = p.Here();
  p({0xA805});                                                  // CMP #0,R5
  const uint32_t atStart = p.Forward(kBeq);
  p({0x8B56, 0xA5C6, 0x0067, 0xAA47});                          // MOV R5,R6; ADD2 #-4,R6; LD @(R13,R6),R7; CMP R4,R7
  const uint32_t inOrder = p.Forward(kBle);
  p({0x1057, 0x8B65}).B(kBra, inner);                           // ST R7,@(R13,R5); MOV R6,R5; BRA inner
  p.Bind(atStart);
  p.Bind(inOrder);
  p({0x1054, 0xA443, 0xAAB3}).B(kBne, outer);                   // ST R4,@(R13,R5); ADD #4,R3; CMP R11,R3; BNE
  p({0xA41C}).B(kBra, start);                                   // ADD #1,R12; BRA start
  return p.words;
}

// Each round: the reflected CRC-32 (polynomial 0xEDB88320) of 256 bytes at
// the data, bit by bit, stored after them; R12 counts the rounds.
std::vector<uint16_t> CrcProgram() {
  Program p;
  p({Ldi32Hi(5), 0xEDB8, 0x8320});                              // LDI:32 #poly,R5
  const uint32_t start = p.Here();
  p({Ldi32Hi(1), uint16_t(kProgData >> 16), 0x0000});           // LDI:32 #data,R1
  p({0x9B02, 0x0100, Ldi32Hi(3), 0xFFFF, 0xFFFF});              // LDI:20 #256,R2; LDI:32 #-1,R3
  const uint32_t byte = p.Here();
  p({0x0610, 0x9A03, 0xC086});                                  // LDUB @R1,R0; EOR R0,R3; LDI:8 #8,R6
  const uint32_t bit = p.Here();
  p({0xB013});                                                  // LSR #1,R3
  const uint32_t noXor = p.Forward(kBnc);
  p({0x9A53});                                                  // EOR R5,R3
  p.Bind(noXor);
  p({0xA5F6}).B(kBne, bit);                                     // ADD2 #-1,R6; BNE bit
  p({0xA411, 0xA5F2}).B(kBne, byte);                            // ADD #1,R1; ADD2 #-1,R2; BNE byte
  p({0x1413, 0xA41C}).B(kBra, start);                           // ST R3,@R1; ADD #1,R12; BRA start
  return p.words;
}

struct WorkRun {
  double seconds = 1e30;
  uint64_t rounds = 0;
  double cyclesPerInstruction = 0;
};

WorkRun TimeWork(const BenchProgram& p, uint64_t n, int repeats, uint32_t interruptEvery) {
  WorkRun w;
  for (int r = 0; r < repeats; ++r) {
    const double t = TimeEngine(p, n, interruptEvery);
    w.seconds = std::min(w.seconds, t);
  }
  w.rounds = g.r[12];
  w.cyclesPerInstruction = double(g.cycleCount) / double(g.instructionCount);
  if (interruptEvery && g.r[11] == 0) {
    std::fprintf(stderr, "fsbench: '%s' took no interrupt\n", p.name);
    std::exit(1);
  }
  return w;
}

// The loop of bench/simlink and fsentries_bench (ADD, ST, LD, ADD2, BNE on
// a RAM word), run with the one-port plug-in bound: R1 counts down from
// 2^31.
std::vector<uint16_t> PortLoopProgram() {
  return {Ldi32Hi(1), 0x8000, 0x0000, Ldi32Hi(3), uint16_t(kProgData >> 16), 0x0000,
          0xA412, 0x1432, 0x0434, 0xA5F1, 0xE3FB, 0xE0FF};
}

int RunWork(uint64_t n, int repeats, char** peer) {
  const BenchProgram sort{"table sort (insertion, 64 words)", SortProgram()};
  const BenchProgram crc{"CRC-32 over 256 bytes", CrcProgram()};
  const BenchProgram port{"loop with the one-port plug-in", PortLoopProgram()};
  struct Row {
    const BenchProgram* program;
    const char* peerArg;
    bool timer;
  };
  const Row rows[] = {{&sort, "sort", false}, {&crc, "crc", false}, {&crc, "crc", true}};
  // FSBENCH_ONLY=TEXT runs the programs whose name holds TEXT.
  const char* only = std::getenv("FSBENCH_ONLY");
  for (const Row& row : rows) {
    if (only && *only && !std::strstr(row.program->name, only)) continue;
    uint32_t every = 0;
    if (row.timer) {
      // Every 10,000 instructions: the cycles of that many at the program's rate.
      const WorkRun probe = TimeWork(*row.program, 1000000, 1, 0);
      every = uint32_t(10000 * probe.cyclesPerInstruction + 0.5);
    }
    if (row.timer) {
      // The plain run and the timed one alternate, so that both meet the
      // same load on a shared machine: the ratio of their best times.
      double plainBest = 1e30, timedBest = 1e30;
      uint64_t interrupts = 0;
      WorkRun w;
      for (int r = 0; r < std::max(repeats, 5); ++r) {
        plainBest = std::min(plainBest, TimeEngine(*row.program, n));
        timedBest = std::min(timedBest, TimeEngine(*row.program, n, every));
        w.rounds = g.r[12];
        interrupts = g.r[11];
      }
      if (interrupts == 0) {
        std::fprintf(stderr, "fsbench: '%s' took no interrupt\n", row.program->name);
        return 1;
      }
      const double mips = double(n) / timedBest / 1e6;
      std::printf("%-34s + timer %8.0f instructions/round  fastsim %7.1f million/s  %9.0f ns/round"
                  "  %.2f of the plain run alternating with it (target >= 0.7), %.0f ns per interrupt\n",
                  row.program->name, double(n) / double(w.rounds), mips, timedBest * 1e9 / double(w.rounds),
                  plainBest / timedBest, (timedBest - plainBest) * 1e9 / double(interrupts));
      continue;
    }
    const WorkRun w = TimeWork(*row.program, n, repeats, every);
    const double mips = double(n) / w.seconds / 1e6;
    const double perRound = w.seconds * 1e9 / double(w.rounds);
    std::printf("%-34s         %8.0f instructions/round  fastsim %7.1f million/s  %9.0f ns/round", row.program->name,
                double(n) / double(w.rounds), mips, perRound);
    double sl = 1e30;
    for (int r = 0; r < repeats; ++r) sl = std::min(sl, TimeSimlinkCore(*row.program, n));
    std::printf("  simlink core %6.1f million/s (%.1fx)", double(n) / sl / 1e6, sl / w.seconds);
    if (peer && *peer) {
      const std::string rounds = std::to_string(w.rounds);
      std::vector<char*> argv;
      for (char** a = peer; *a; ++a) argv.push_back(*a);
      argv.insert(argv.end(), {const_cast<char*>(row.peerArg), const_cast<char*>(rounds.c_str()), nullptr});
      double q = 1e30;
      for (int r = 0; r < repeats; ++r)
        if (const double t = TimePeer(argv.data()); t > 0) q = std::min(q, t);
      if (q < 1e29) std::printf("  peer %9.0f ns/round (%.2fx)", q * 1e9 / double(w.rounds), q / w.seconds);
    }
    std::printf("  (target >= 1000 million/s)\n");
  }
  // The plug-in library's events around each instruction, its fetch report
  // and its accesses. The engine's own work: the engine bound to the tests'
  // empty plug-in against the floor of the same calls into empty bodies
  // (near calls, as the machine code's into the library), every call the
  // plug-in receives with the program (start and end events, the fetch
  // report, the access events of its loads and stores: the plug-in's hook is
  // on every mapped halfword), their rounds in turn so that both meet the
  // same load; beside it the earlier floor of the three calls alone (start,
  // fetch report, end), which left the access events out. Then the one-port
  // plug-in, the plug-in path without its machine code, the same plug-in
  // inside this program, its own calls with the loop's accesses in a plain
  // loop, and simlink's core on the same program without a plug-in.
  const PluginEvents* const loaded = LoadedPlugin();
  const PluginEvents* const empty = LoadedEmptyPlugin();
  if (!loaded || !empty) {
    std::fprintf(stderr, "fsbench: %s: %s\n", loaded ? FSBENCH_EMPTY_PLUGIN : FSBENCH_PLUGIN, dlerror());
    return 1;
  }
  const BenchProgram calls{"call recursion with the one-port plug-in", Programs().back().words};
  for (const BenchProgram* program : {&port, &calls}) {
    if (only && *only && !std::strstr(program->name, only)) continue;
    // The calls of each instruction, counted on the engine (from the second
    // half of a slice on, past the program's start).
    const PluginEvents counting{CountStartAt, EmptyEnd, CountRead, CountWrite};
    countedCalls.clear();
    TimeEngine(*program, 100000, 0, &counting);
    double fetches = 0, reads = 0, writes = 0;
    const size_t half = countedCalls.size() / 2;
    for (size_t i = half; i < countedCalls.size(); ++i)
      fetches += countedCalls[i].fetches, reads += countedCalls[i].reads, writes += countedCalls[i].writes;
    const double counted = double(countedCalls.size() - half);
    fetches /= counted, reads /= counted, writes /= counted;
    double best = 1e30, bare = 1e30, interpreted = 1e30, inside = 1e30, floor = 1e30, three = 1e30, own = 1e30,
           sl = 1e30;
    for (int r = 0; r < repeats; ++r) {
      bare = std::min(bare, TimeEngine(*program, n, 0, empty));
      floor = std::min(floor, program == &port ? TimePortLoopFloor(n)
                                               : TimePluginFloor(n) + TimeAccessEvents(uint64_t(reads * double(n)),
                                                                                      uint64_t(writes * double(n))));
      best = std::min(best, TimeEngine(*program, n, 0, loaded));
      three = std::min(three, TimePluginFloor(n));
      SetPluginCode(false);
      interpreted = std::min(interpreted, TimeEngine(*program, n, 0, loaded));
      SetPluginCode(true);
      inside = std::min(inside, TimeEngine(*program, n, 0, &kInside));
      if (program == &port) own = std::min(own, TimePluginCalls(n));
    }
    for (int r = 0; r < repeats; ++r) sl = std::min(sl, TimeSimlinkCore(*program, n));
    const double ns = 1e9 / double(n);
    std::printf("%-42s with the empty plug-in: fastsim %6.2f ns/instruction  floor of its calls (start, %.2f fetch"
                " reports, %.2f read and %.2f write events, end per instruction; empty bodies%s) %5.2f ns: %.2fx"
                " (target <= 1.5); the three calls alone (start, fetch report, end) %5.2f ns: %.2fx\n",
                program->name, bare * ns, fetches, reads, writes,
                program == &port ? "" : "; the three calls' floor plus the access events' alone", floor * ns,
                bare / floor, three * ns,
                bare / three);
    std::printf("%-42s with the one-port plug-in: fastsim %7.1f million/s  %6.2f ns/instruction  %.2fx the floor"
                " of its calls; earlier against the three calls alone: %.2fx (target <= 1.5)\n",
                "", double(n) / best / 1e6, best * ns, best / floor, best / three);
    std::printf("%-42s without the machine code %6.2f ns/instruction (%.2fx)  the plug-in inside this program %6.2f"
                " ns/instruction (%.2fx)",
                "", interpreted * ns, interpreted / floor, inside * ns, inside / floor);
    if (program == &port) std::printf("  its own calls with the loop's accesses %5.2f ns/instruction", own * ns);
    std::printf("  simlink core, no plug-in %6.1f million/s\n", double(n) / sl / 1e6);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "work") == 0) {
    const uint64_t n = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 100000000;
    const int r = argc > 3 ? std::atoi(argv[3]) : 3;
    return RunWork(n, r < 1 ? 1 : r, argc > 4 ? argv + 4 : nullptr);
  }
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
  std::fprintf(stderr,
               "usage: fsbench memory | fsbench loop [N [REPEATS [PEER...]]] | fsbench programs [N [REPEATS]] |"
               " fsbench work [N [REPEATS [PEER...]]]\n");
  return 2;
}
