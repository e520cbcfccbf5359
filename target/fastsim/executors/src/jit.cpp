// Machine code for the translated blocks (x86-64): one template per common
// executor (word loads and stores on plain memory, register moves and
// arithmetic, immediate loads, NOP, the plain conditional branches), pasted
// in block order, with the cycles summed between the places the block may
// leave and the successors chained through the block headers. The code does
// what the block runner does for the same operations: an access the fast path
// cannot make, a store over decoded code, an unchained or uncovered successor
// leave it with an exit code, and the runner's own exit rules take over; a
// block made while the flow trace is on records its taken branch. Inside
// the code the hot registers and the flags live in host registers only: the
// engine's copies are brought up to date where the code leaves or chains
// (the flags made again from the registers of the operation that set them).
// The code memory is written, then made executable (never both); without it
// the blocks run in the block runner.
#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <iterator>
#include <vector>

#include "blocks.h"

namespace kzfs {
namespace {

constexpr size_t kCodeSize = size_t(16) << 20;
constexpr size_t kLargestBlock = 64 * 1024;

struct CodeSpace {
  uint8_t* base = nullptr;
  size_t used = 0;
  size_t entryEnd = 0;  // the entry and exit code sit at the start
  bool unavailable = false;
  uint8_t* exit = nullptr;
  uint8_t* pluginExit = nullptr;
  uint32_t (*enter)(JitRegs*) = nullptr;
  uint32_t (*enterPlugin)(PluginCodeRegs*) = nullptr;
  uint64_t epoch = 0;  // one more at each flush
};
CodeSpace space;

// The blocks with machine code by their entry address, for the jumps to
// computed addresses: one per slot, the last made.
constexpr uint32_t kEntryTableSize = 4096;
Block* entryTable[kEntryTableSize];
// Where a choice's trace record goes when its branch is not taken.
alignas(16) TraceRecord traceScratch;
inline uint32_t EntrySlot(uint32_t pc) { return (pc >> 1) & (kEntryTableSize - 1); }
bool HostHasBmi2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("bmi2");
}
const bool kHasBmi2 = HostHasBmi2();
// With AVX a flow record is one 16-byte store of its constant half plus
// the cycle count (three-operand vector forms, no upper state left dirty).
bool HostHasAvx() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx");
}
const bool kHasAvx = HostHasAvx();

uint32_t Offset(const void* field) {
  return uint32_t(static_cast<const uint8_t*>(field) - reinterpret_cast<const uint8_t*>(&g));
}

class Emitter {
 public:
  explicit Emitter(uint8_t* at) : at_(at), p_(at) {}
  uint8_t* here() const { return p_; }
  size_t size() const { return size_t(p_ - at_); }
  void b(std::initializer_list<int> bytes) {
    last_ = p_;
    for (int x : bytes) *p_++ = uint8_t(x);
  }
  // Operand bytes (the instruction began with the last b()).
  void d8(uint8_t v) { *p_++ = v; }
  void d32(uint32_t v) {
    std::memcpy(p_, &v, 4);
    p_ += 4;
  }
  void d64(uint64_t v) {
    std::memcpy(p_, &v, 8);
    p_ += 8;
  }
  // A rel32 jump or jcc whose target comes later: the place to patch.
  uint8_t* jcc(int cc) {  // 0x84 je, 0x85 jne, 0x82 jb, 0x87 ja
    keepInLine(6, true);
    b({0x0F, cc});
    d32(0);
    return p_ - 4;
  }
  uint8_t* jmp() {
    keepInLine(5, false);
    b({0xE9});
    d32(0);
    return p_ - 4;
  }
  // Takes back what was emitted from `to` on.
  void rewind(uint8_t* to) {
    p_ = to;
    last_ = nullptr;
  }
  void jmpTo(const uint8_t* target) {
    keepInLine(5, false);
    b({0xE9});
    d32(uint32_t(target - (p_ + 4)));
  }
  // Some hosts cannot keep a jump that crosses or ends on a 32-byte line in
  // their decoded-instruction cache: such a jump moves to the next line, a
  // conditional one with the comparison before it (the two run fused). The
  // gap is no-ops; a place recorded at the moved comparison now names them.
  void keepInLine(size_t n, bool withPrevious) {
    uint8_t* from = p_;
    if (withPrevious && last_ && last_ >= at_ && p_ - last_ <= 15 && last_[0] != 0xE9 &&
        !(last_[0] == 0x0F && (last_[1] & 0xF0) == 0x80))
      from = last_;
    const uintptr_t s = reinterpret_cast<uintptr_t>(from), e = reinterpret_cast<uintptr_t>(p_) + n;
    if ((s >> 5) == (e >> 5)) return;
    const size_t gap = 32 - (s & 31), moved = size_t(p_ - from);
    std::memmove(from + gap, from, moved);
    Nops(from, gap);
    p_ += gap;
    last_ = from + gap;
  }
  // The fewest no-ops that fill n bytes.
  static void Nops(uint8_t* at, size_t n) {
    static constexpr uint8_t kNop[9][9] = {
        {0x90}, {0x66, 0x90}, {0x0F, 0x1F, 0x00}, {0x0F, 0x1F, 0x40, 0x00}, {0x0F, 0x1F, 0x44, 0x00, 0x00},
        {0x66, 0x0F, 0x1F, 0x44, 0x00, 0x00}, {0x0F, 0x1F, 0x80, 0x00, 0x00, 0x00, 0x00},
        {0x0F, 0x1F, 0x84, 0x00, 0x00, 0x00, 0x00, 0x00}, {0x66, 0x0F, 0x1F, 0x84, 0x00, 0x00, 0x00, 0x00, 0x00}};
    while (n) {
      const size_t k = n < 9 ? n : 9;
      std::memcpy(at, kNop[k - 1], k);
      at += k;
      n -= k;
    }
  }
  void nops(size_t n) {
    last_ = p_;
    Nops(p_, n);
    p_ += n;
  }
  static void patch(uint8_t* rel, const uint8_t* target) {
    const uint32_t v = uint32_t(target - (rel + 4));
    std::memcpy(rel, &v, 4);
    if (target > landing_) landing_ = target;
  }
  // xmm0 holds {0, r13 - lag} from the end of its making (vecAt) while no
  // jump lands after it and nothing called clobbers it; lag is the cycles
  // added since.
  void madeVec() {
    vecAt_ = p_;
    vecLag_ = 0;
    landing_ = nullptr;
  }
  bool vecTracks() const { return vecAt_ && landing_ < vecAt_; }
  bool vecHolds() const { return vecTracks() && vecLag_ == 0; }
  uint32_t vecLag() const { return vecLag_; }
  void dropVec() { vecAt_ = nullptr; }
  // r32 = [rbx + off] / [rbx + off] = r32 (r in eax..edi)
  void load(int r, uint32_t off) { b({0x8B, 0x83 | r << 3}), d32(off); }
  void store(uint32_t off, int r) { b({0x89, 0x83 | r << 3}), d32(off); }
  void addCycles(uint32_t n) {
    if (n) b({0x49, 0x81, 0xC5}), d32(n), vecLag_ += n;  // add r13, n
  }

 private:
  uint8_t* at_;
  uint8_t* p_;
  uint8_t* last_ = nullptr;  // where the last instruction began
  uint8_t* vecAt_ = nullptr;
  uint32_t vecLag_ = 0;
  static inline const uint8_t* landing_ = nullptr;  // the last place a patched jump lands
};

enum { kEax = 0, kEcx = 1, kEdx = 2, kEsi = 6, kEdi = 7 };

// The pages from `from` for `size` bytes (the whole space by default).
bool Writable(bool on, size_t from = 0, size_t size = kCodeSize) {
  const size_t page = 4096, first = from & ~(page - 1), last = (from + size + page - 1) & ~(page - 1);
  return mprotect(space.base + first, (last < kCodeSize ? last : kCodeSize) - first,
                  on ? PROT_READ | PROT_WRITE : PROT_READ | PROT_EXEC) == 0;
}

// The plug-in blocks' entry (rdi: their record; rbx the engine, r12 the
// code generation, r14d the count left, r15 the cycles elapsed) and exit
// (eax: the code), after the other blocks'.
void EmitPluginEntryAndExit() {
  Emitter x(space.base + space.used);
  space.enterPlugin = reinterpret_cast<uint32_t (*)(PluginCodeRegs*)>(x.here());
  x.b({0x53, 0x55, 0x41, 0x54, 0x41, 0x55, 0x41, 0x56, 0x41, 0x57});  // push rbx rbp r12-r15
  x.b({0x48, 0x83, 0xEC, 0x08});                                      // sub rsp, 8
  x.b({0x48, 0x89, 0xFD});                                            // mov rbp, rdi
  x.b({0x48, 0x8B, 0x5D, uint8_t(offsetof(PluginCodeRegs, engine))});      // mov rbx, [rbp + engine]
  x.b({0x4C, 0x8B, 0x65, uint8_t(offsetof(PluginCodeRegs, generation))});  // mov r12, [rbp + generation]
  x.b({0x44, 0x8B, 0x75, uint8_t(offsetof(PluginCodeRegs, remaining))});   // mov r14d, [rbp + remaining]
  x.b({0x4C, 0x8B, 0x7D, uint8_t(offsetof(PluginCodeRegs, elapsed))});    // mov r15, [rbp + elapsed]
  x.b({0xFF, 0x65, uint8_t(offsetof(PluginCodeRegs, code))});              // jmp [rbp + code]
  space.pluginExit = x.here();
  x.b({0x44, 0x89, 0x75, uint8_t(offsetof(PluginCodeRegs, remaining))});   // mov [rbp + remaining], r14d
  x.b({0x4C, 0x89, 0x7D, uint8_t(offsetof(PluginCodeRegs, elapsed))});    // mov [rbp + elapsed], r15
  x.b({0x48, 0x83, 0xC4, 0x08});                                           // add rsp, 8
  x.b({0x41, 0x5F, 0x41, 0x5E, 0x41, 0x5D, 0x41, 0x5C, 0x5D, 0x5B, 0xC3});
  space.entryEnd = space.used = space.used + ((x.size() + 63) & ~size_t(63));
}

// The entry (rdi: the registers' record) and the common exit (eax: the code).
void EmitEntryAndExit() {
  Emitter x(space.base);
  space.enter = reinterpret_cast<uint32_t (*)(JitRegs*)>(x.here());
  x.b({0x53, 0x55, 0x41, 0x54, 0x41, 0x55, 0x41, 0x56, 0x41, 0x57});  // push rbx rbp r12-r15
  x.b({0x48, 0x83, 0xEC, 0x08});                                      // sub rsp, 8
  x.b({0x48, 0x89, 0xFD});                                            // mov rbp, rdi
  x.b({0x48, 0x8B, 0x5D, 0x00});                                      // mov rbx, [rbp]
  x.b({0x4C, 0x8B, 0x6D, 0x08});                                      // mov r13, [rbp+8]
  x.b({0x44, 0x8B, 0x75, 0x10});                                      // mov r14d, [rbp+16]
  x.b({0x4C, 0x8B, 0x7D, 0x18});                                      // mov r15, [rbp+24]
  x.b({0x4C, 0x8B, 0x65, 0x20});                                      // mov r12, [rbp+32]
  x.b({0x41, 0xFF, 0x67, uint8_t(offsetof(Block, code))});            // jmp [r15 + code]
  space.exit = x.here();
  x.b({0x4C, 0x89, 0x6D, 0x08});                                      // mov [rbp+8], r13
  x.b({0x44, 0x89, 0x75, 0x10});                                      // mov [rbp+16], r14d
  x.b({0x4C, 0x89, 0x7D, 0x18});                                      // mov [rbp+24], r15
  x.b({0x4C, 0x89, 0x65, 0x20});                                      // mov [rbp+32], r12
  x.b({0x48, 0x83, 0xC4, 0x08});                                      // add rsp, 8
  x.b({0x41, 0x5F, 0x41, 0x5E, 0x41, 0x5D, 0x41, 0x5C, 0x5D, 0x5B, 0xC3});
  space.entryEnd = space.used = (x.size() + 63) & ~size_t(63);
  EmitPluginEntryAndExit();
}

bool Ready() {
  if (space.base) return true;
  if (space.unavailable) return false;
  void* p = mmap(nullptr, kCodeSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) {
    space.unavailable = true;
    return false;
  }
  space.base = static_cast<uint8_t*>(p);
  FillJitPages();
  EmitEntryAndExit();
  if (!Writable(false)) {
    munmap(space.base, kCodeSize);
    space.base = nullptr;
    space.unavailable = true;
    return false;
  }
  return true;
}

// A store's flags that send it to the slow path besides the guard's: a
// continuation halfword, or one whose instruction was decoded (its executed
// mark, set at every decode): only such a halfword can hold a record the
// store must invalidate, so a store into a page with code costs no more
// than one into a page without (one test of the flags). Per halfword; a
// word's second halfword's in the high byte.
constexpr uint32_t kStoreCode = kCont | kAccExec;
constexpr uint32_t kStoreWordCode = kStoreCode << 8 | kStoreCode;

// The address: R14 or R15 plus imm, Rj (ra), R13 plus Rj (ra), or the
// direct address imm (DMOV, whose register is R13).
enum class Address { kR14, kR15, kRj, kR13, kDir };

struct Access {
  Address address;
  bool store;
  bool reg;  // the register is rb (else ra)
  uint32_t size = 4;
};

// Per addressing form, its loads and stores of a word, a halfword and a byte
// (0: none).
struct Form {
  Address address;
  bool reg;
  uint16_t load[3], store[3];
};
constexpr Form kForms[] = {
    {Address::kR14, false, {kExLdR14, kExLduhR14, kExLdubR14}, {kExStR14, kExSthR14, kExStbR14}},
    {Address::kR15, false, {kExLdR15, 0, 0}, {kExStR15, 0, 0}},
    {Address::kRj, true, {kExLdRj, kExLduhRj, kExLdubRj}, {kExStRj, kExSthRj, kExStbRj}},
    {Address::kR13, true, {kExLdR13, kExLduhR13, kExLdubR13}, {kExStR13, kExSthR13, kExStbR13}},
    {Address::kDir, false, {kExDmovDirR13, kExDmovhDirR13, kExDmovbDirR13},
     {kExDmovR13Dir, kExDmovhR13Dir, kExDmovbR13Dir}},
};

bool AccessOf(uint16_t exec, Access* a) {
  if (exec == 0) return false;
  for (const Form& f : kForms)
    for (uint32_t k = 0; k < 3; ++k)
      if (f.load[k] == exec || f.store[k] == exec) {
        *a = {f.address, f.store[k] == exec, f.reg, 4u >> k};
        return true;
      }
  return false;
}

// The direct-address moves with two accesses: the size, where the read and
// the write go (the direct address, R13, R15, or R15 - 4 for the push), and
// the register that steps after them (by delta).
enum class Place { kDir, kR13, kR15, kPush };
struct DmovPair {
  uint32_t size;
  Place from, to;
  uint32_t reg;
  int32_t delta;
};
bool DmovPairOf(uint16_t exec, DmovPair* m) {
  switch (exec) {
    case kExDmovDirR13Inc: *m = {4, Place::kDir, Place::kR13, 13, 4}; return true;
    case kExDmovhDirR13Inc: *m = {2, Place::kDir, Place::kR13, 13, 2}; return true;
    case kExDmovbDirR13Inc: *m = {1, Place::kDir, Place::kR13, 13, 1}; return true;
    case kExDmovR13IncDir: *m = {4, Place::kR13, Place::kDir, 13, 4}; return true;
    case kExDmovhR13IncDir: *m = {2, Place::kR13, Place::kDir, 13, 2}; return true;
    case kExDmovbR13IncDir: *m = {1, Place::kR13, Place::kDir, 13, 1}; return true;
    case kExDmovDirPush: *m = {4, Place::kDir, Place::kPush, 15, -4}; return true;
    case kExDmovPopDir: *m = {4, Place::kR15, Place::kDir, 15, 4}; return true;
    default: return false;
  }
}

// The register an access loads or stores.
uint32_t RegisterOf(const Access& a, const BlockOp& o) { return a.address == Address::kDir ? 13 : a.reg ? o.rb : o.ra; }

// AND, OR, EOR of registers (N and Z), the shifts by an immediate (N, Z, C).
bool IsLogical(uint16_t exec) { return exec == kExAndReg || exec == kExOrReg || exec == kExEorReg; }
bool IsShift(uint16_t exec) { return exec == kExLslImm || exec == kExLsrImm || exec == kExAsrImm; }

bool IsBranchExec(uint16_t exec) { return exec >= kExBra && exec <= kExBhi; }
bool DelayedJump(uint16_t exec) {
  return exec == kExCallD || exec == kExCallRegD || exec == kExRetD || exec == kExJmpD;
}

bool SetsAllFlags(uint16_t exec) {
  return exec == kExAddImm || exec == kExAddReg || exec == kExCmpImm || exec == kExCmpReg || exec == kExSub;
}

// The flags op k sets are dead when later operations set all four again (or
// those of `flags`, kFlag* bits, by default all four) before anything reads
// them or the block may leave (an access, the branch, the end).
uint32_t FlagsOf(uint16_t exec);
bool FlagsDead(const uint16_t* execs, uint32_t k, uint32_t count, uint32_t flags = 15) {
  uint32_t set = 0;
  for (uint32_t j = k + 1; j < count; ++j) {
    Access a;
    set |= FlagsOf(execs[j]);
    if (!(flags & ~set)) return true;
    if (AccessOf(execs[j], &a) || IsBranchExec(execs[j]) || FastOpOf(execs[j]) || IsJumpExec(execs[j])) return false;
  }
  return false;
}

// The flags dead at the block's start (kFlag* bits): those its first
// operations set before anything reads them or the block may leave (only
// operations that leave the flags alone are looked past, and a branch that
// skips inside the block when it reads only flags set before it: what it
// skips neither reads flags nor leaves, and what it sets may not run).
enum : uint32_t { kFlagN = 1, kFlagZ = 2, kFlagV = 4, kFlagC = 8, kFlagsAll = 15 };
uint32_t FlagsOf(uint16_t exec) {
  if (SetsAllFlags(exec)) return kFlagsAll;
  if (IsLogical(exec)) return kFlagN | kFlagZ;
  if (IsShift(exec)) return kFlagN | kFlagZ | kFlagC;
  return 0;
}
bool LeavesFlags(uint16_t exec) {
  return exec == kExMovRR || exec == kExLdi || exec == kExNop || exec == kExAddnImm || exec == kExAddnReg ||
         exec == kExSubn;
}
uint32_t FlagsReadBy(uint16_t branch) {
  static constexpr uint8_t kReads[16] = {0, 0, kFlagZ, kFlagZ, kFlagC, kFlagC, kFlagN, kFlagN, kFlagV, kFlagV,
                                         kFlagN | kFlagV, kFlagN | kFlagV, kFlagN | kFlagV | kFlagZ,
                                         kFlagN | kFlagV | kFlagZ, kFlagC | kFlagZ, kFlagC | kFlagZ};
  return kReads[branch - kExBra];
}
uint32_t FlagsDeadAtStart(const Block* b, const BlockOp* ops, const uint16_t* execs) {
  uint32_t dead = 0;
  for (uint32_t j = 0; j < b->count && dead != kFlagsAll;) {
    const uint16_t exec = execs[j];
    if (const uint32_t f = FlagsOf(exec)) {
      dead |= f;
      ++j;
      continue;
    }
    if (LeavesFlags(exec)) {
      ++j;
      continue;
    }
    if (exec < kExBeq || exec > kExBhi || ((b->sideMask >> j) & 1) || j + 1 >= b->count ||
        (FlagsReadBy(exec) & ~dead))
      break;
    uint32_t join = j + 1;
    while (join < b->count && ops[join].pc != ops[j].imm) {
      if (!FlagsOf(execs[join]) && !LeavesFlags(execs[join])) return dead;
      ++join;
    }
    if (join >= b->count) break;
    j = join;
  }
  return dead;
}

// The flags op k sets are dead as FlagsDead finds them, or past a branch
// right after op k (a shift or logical operation) that skips inside the
// block on the host's flags op k left: what it skips neither reads flags
// nor leaves, no other skip joins at it, and from its join on a later
// operation sets all four before anything reads them or the block may leave.
bool FlagsDeadAfter(const Block* b, const BlockOp* ops, const uint16_t* execs, uint32_t k) {
  if (FlagsDead(execs, k, b->count, FlagsOf(execs[k]) ? FlagsOf(execs[k]) : uint32_t(kFlagsAll))) return true;
  const uint16_t exec = execs[k];
  const uint32_t j = k + 1;
  if ((!IsLogical(exec) && !IsShift(exec)) || j + 1 >= b->count) return false;
  const uint16_t branch = execs[j];
  if (branch < kExBeq || branch > kExBhi || ((b->sideMask >> j) & 1)) return false;
  const uint32_t host = kFlagN | kFlagZ | (IsShift(exec) && ops[k].imm != 0 ? uint32_t(kFlagC) : 0u);
  if (FlagsReadBy(branch) & ~host) return false;
  for (uint32_t i = 0; i < j; ++i)
    if (IsBranchExec(execs[i]) && ops[i].imm == ops[j].pc) return false;
  uint32_t join = j + 1;
  while (join < b->count && ops[join].pc != ops[j].imm) {
    if (!FlagsOf(execs[join]) && !LeavesFlags(execs[join])) return false;
    ++join;
  }
  return join < b->count && FlagsDead(execs, join - 1, b->count);
}

// The extensions, the steps of step division around DIV1 and the moves of
// TBR, RP, MDH and MDL the machine code makes itself.
bool IsExtension(uint16_t exec) { return exec == kExExtsb || exec == kExExtub || exec == kExExtsh || exec == kExExtuh; }
bool IsDedicatedInline(uint32_t rd) { return rd == 0 || rd == 1 || rd == 4 || rd == 5; }
bool IsInlineTemplate(uint16_t exec, const BlockOp& o) {
  switch (exec) {
    case kExExtsb: case kExExtub: case kExExtsh: case kExExtuh:
    case kExDiv0s: case kExDiv2: case kExDiv3: case kExDiv4s:
      return true;
    case kExMovToDedicated: case kExMovFromDedicated: return IsDedicatedInline(g.pool[o.idx].rd);
    default: return false;
  }
}

// The stack and frame instructions the machine code makes itself (the
// other dedicated registers than RP go through their call).
bool IsStackTemplate(uint16_t exec, const BlockOp& o) {
  switch (exec) {
    case kExEnter: case kExLeave: case kExStPush: case kExLdPop: return true;
    case kExStPushDedicated: case kExLdPopDedicated: return g.pool[o.idx].rd == 1;
    default: return false;
  }
}

}  // namespace

bool JitSupports(uint16_t exec) {
  Access a;
  if (AccessOf(exec, &a) || IsBranchExec(exec) || FastOpOf(exec) || IsJumpExec(exec)) return true;
  switch (exec) {
    case kExMovRR: case kExNop: case kExLdi: case kExAddnImm: case kExAddnReg: case kExSubn:
    case kExAddImm: case kExAddReg: case kExCmpImm: case kExCmpReg: case kExSub:
      return true;
    case kExAndReg: case kExOrReg: case kExEorReg: case kExLslImm: case kExLsrImm: case kExAsrImm:
    case kExExtsb: case kExExtub: case kExExtsh: case kExExtuh:
      return true;
    default:
      return false;
  }
}

void JitFlush() {
  space.used = space.entryEnd;
  ++space.epoch;
  std::fill(std::begin(entryTable), std::end(entryTable), nullptr);
}

void JitNoteEntry(Block* b) { entryTable[EntrySlot(b->entryPc)] = b; }

bool JitUsable() { return space.base && !space.unavailable; }

bool JitReady() { return Ready(); }

bool JitFull() { return space.base && space.used + kLargestBlock > kCodeSize; }

const void* JitCompile(Block* b, const uint16_t* execs) {
  for (uint32_t k = 0; k < b->count; ++k)
    if (!JitSupports(execs[k])) return nullptr;
  if (!Ready() || space.unavailable) return nullptr;
  if (space.used + kLargestBlock > kCodeSize) return nullptr;
  // Only the pages this block can take are writable, and only while it is written.
  const size_t at = space.used;
  if (!Writable(true, at, kLargestBlock)) {
    space.unavailable = true;
    return nullptr;
  }
  const uint32_t rOff = Offset(&g.r[0]), pagesOff = Offset(&g.jitPages[0]);
  const uint32_t nOff = Offset(&g.flagN), zOff = Offset(&g.flagZ), vOff = Offset(&g.flagV), cOff = Offset(&g.flagC);
  const uint32_t flagsOff = uint32_t(offsetof(Page, flags));
  // Register 16 is the flow trace's ring index, cached as a register is.
  constexpr uint32_t kTraceIndexReg = 16;
  const uint32_t traceIndexOff = Offset(&g.traceIndex);
  auto R = [&](uint32_t n) { return n == kTraceIndexReg ? traceIndexOff : rOff + 4 * n; };

  uint8_t* const start = space.base + space.used;
  Emitter x(start);
  const BlockOp* ops = OpsOf(b);

  // The registers the block uses most live in host registers (edi, r8d-r11d)
  // from its start: a write goes to the host register only, and every way
  // out of the code (an exit, a chain to another block) writes the ones the
  // block changes back first; a block looping to itself keeps its values in
  // registers without reloading them. With the flow trace on, the ring's
  // index competes for them too: in memory, each record's read of it waited
  // for the previous record's store.
  static constexpr int kCacheHosts[] = {7, 8, 9, 10, 11};
  int hostOf[17];
  std::fill(std::begin(hostOf), std::end(hostOf), -1);
  uint32_t writes = 0;  // the registers the block writes, as a mask
  // A delayed jump at the end: its slot, a register instruction the code
  // makes after the jump's own work.
  const uint16_t lastExec = b->count ? execs[b->count - 1] : 0;
  BlockOp slotOp{};
  uint16_t slotExec = 0;
  if (DelayedJump(lastExec)) {
    const Insn& slot = g.pool[g.pool[ops[b->count - 1].idx].next];
    slotExec = slot.exec;
    slotOp = BlockOp{nullptr, slot.imm, g.pool[ops[b->count - 1].idx].next, ops[b->count - 1].pc + 2,
                     slot.ra, slot.rb, slot.cycles, slot.length};
  }
  const bool selfCall = (lastExec == kExCall || lastExec == kExCallD) && ops[b->count - 1].imm == ops[0].pc &&
                        g.pool[ops[b->count - 1].idx].target == b->entry;
  const bool selfReturn = lastExec == kExRet || lastExec == kExRetD;
  const bool loopsToItself =
      (IsBranchExec(lastExec) && ops[b->count - 1].imm == ops[0].pc) || selfCall || selfReturn;
  // Accesses whose address no operation of a block looping to itself
  // changes, in a block that calls nothing: their page, halfword and flags
  // (the history bit with them) are looked at once where the code is
  // entered, which leaves before the first operation when one would not
  // pass, and the loop makes them through a pointer kept in a host
  // register. Nothing the loop runs changes those flags (a store over
  // decoded code leaves it before storing, no decode happens inside), and
  // every way into the code passes the checks again. One pointer for each
  // address, access size and direction; at most four.
  struct Hoisted {
    Access acc;
    uint32_t k;  // the first operation that makes it
    int host = -1;
  };
  std::vector<Hoisted> hoisted;
  std::vector<int> hoistOf(b->count, -1);
  auto sameAccess = [&](const Hoisted& h, const Access& acc, const BlockOp& o) {
    const BlockOp& f = ops[h.k];
    if (h.acc.address != acc.address || h.acc.size != acc.size || h.acc.store != acc.store) return false;
    switch (acc.address) {
      case Address::kDir: return f.imm == o.imm;
      case Address::kRj: case Address::kR13: return f.ra == o.ra;
      default: return f.imm == o.imm;
    }
  };
  // True when an operation of the block goes through a call.
  auto callsOut = [&] {
    for (uint32_t k = 0; k < b->count; ++k) {
      const uint16_t exec = execs[k];
      DmovPair m;
      const bool inline_ = ((exec == kExLdm0 || exec == kExLdm1 || exec == kExStm0 || exec == kExStm1) && ops[k].imm) ||
                           exec == kExDiv1 || IsInlineTemplate(exec, ops[k]) || IsStackTemplate(exec, ops[k]) ||
                           IsJumpExec(exec) || DmovPairOf(exec, &m);
      if (FastOpOf(exec) && !inline_) return true;
    }
    return false;
  };
  auto planHoisting = [&] {
    if (!loopsToItself || callsOut()) return;
    for (uint32_t k = 0; k < b->count; ++k) {
      Access acc;
      if (!AccessOf(execs[k], &acc)) continue;
      const BlockOp& o = ops[k];
      uint32_t regs = 0;
      switch (acc.address) {
        case Address::kDir: break;
        case Address::kRj: regs = 1u << o.ra; break;
        case Address::kR13: regs = 1u << 13 | 1u << o.ra; break;
        case Address::kR14: regs = 1u << 14; break;
        case Address::kR15: regs = 1u << 15; break;
      }
      if (regs & writes) continue;
      for (size_t h = 0; h < hoisted.size() && hoistOf[k] < 0; ++h)
        if (sameAccess(hoisted[h], acc, o)) hoistOf[k] = int(h);
      if (hoistOf[k] < 0 && hoisted.size() < 4) {
        hoistOf[k] = int(hoisted.size());
        hoisted.push_back(Hoisted{acc, k});
      }
    }
  };
  {
    uint32_t uses[17] = {};
    auto write = [&](uint32_t n) { ++uses[n], writes |= 1u << n; };
    // hoisting: an access whose address is hoisted uses no address register.
    bool counted = false;
    uint32_t countK = 0;
    auto count = [&](uint16_t exec, const BlockOp& o) {
      Access acc;
      if (AccessOf(exec, &acc)) {
        const bool pointer = counted && countK < b->count && hoistOf[countK] >= 0;
        if (pointer) {
          // no address register
        } else if (acc.address == Address::kR13) {
          ++uses[13], ++uses[o.ra];
        } else if (acc.address != Address::kDir) {
          ++uses[acc.address == Address::kRj ? o.ra : acc.address == Address::kR14 ? 14 : 15];
        }
        if (acc.store) ++uses[RegisterOf(acc, o)];
        else write(RegisterOf(acc, o));
        return;
      }
      if (DmovPair m; DmovPairOf(exec, &m)) {
        write(m.reg);
        return;
      }
      if (IsStackTemplate(exec, o)) {
        if (exec == kExEnter || exec == kExLeave) write(14);
        if (exec == kExStPush) ++uses[o.ra];
        if (exec == kExLdPop) write(o.ra);
        write(15);
        return;
      }
      switch (exec) {
        case kExJmp: case kExJmpD: case kExCallReg: case kExCallRegD: ++uses[o.ra]; break;
        case kExExtsb: case kExExtub: case kExExtsh: case kExExtuh: ++uses[o.ra], write(o.ra); break;
        case kExDiv0s: case kExDiv2: ++uses[o.ra]; break;
        case kExMovToDedicated: if (IsInlineTemplate(exec, o)) ++uses[o.rb]; break;
        case kExMovFromDedicated: if (IsInlineTemplate(exec, o)) write(o.rb); break;
        case kExLdi: write(o.ra); break;
        case kExMovRR: ++uses[o.ra], write(o.rb); break;
        case kExAddnImm: case kExAddImm: ++uses[o.ra], write(o.ra); break;
        case kExCmpImm: ++uses[o.ra]; break;
        case kExCmpReg: ++uses[o.ra], ++uses[o.rb]; break;
        case kExAddnReg: case kExSubn: case kExAddReg: case kExSub: ++uses[o.ra], write(o.rb); break;
        case kExAndReg: case kExOrReg: case kExEorReg: ++uses[o.ra], write(o.rb); break;
        case kExLslImm: case kExLsrImm: case kExAsrImm: ++uses[o.ra], write(o.ra); break;
        case kExLdm0: case kExLdm1: case kExStm0: case kExStm1: {
          const bool load = exec == kExLdm0 || exec == kExLdm1;
          const uint32_t first = exec == kExLdm1 ? 8 : 0, last = exec == kExStm1 ? 15 : 7;
          for (uint32_t list = o.imm; list; list &= list - 1) {
            const uint32_t i = uint32_t(__builtin_ctz(list));
            if (load) write(first + i);
            else ++uses[last - i];
          }
          ++uses[15], write(15);
          break;
        }
        default: break;
      }
    };
    // Once for the registers the block writes, which decide the hoisting,
    // then for the uses that remain.
    for (uint32_t k = 0; k < b->count; ++k) count(execs[k], ops[k]);
    if (slotExec) count(slotExec, slotOp);
    planHoisting();
    std::fill(std::begin(uses), std::end(uses), 0u);
    counted = true;
    for (countK = 0; countK < b->count; ++countK) count(execs[countK], ops[countK]);
    if (slotExec) countK = b->count, count(slotExec, slotOp);
    if (g.traceControl != 0)
      for (uint32_t k = 0; k < b->count; ++k)
        if (IsBranchExec(execs[k])) write(kTraceIndexReg), ++uses[kTraceIndexReg];
    // The pointers take the last hosts, the registers the others.
    const size_t guestHosts = std::size(kCacheHosts) - hoisted.size();
    for (size_t j = 0; j < hoisted.size(); ++j) hoisted[j].host = kCacheHosts[guestHosts + j];
    for (size_t j = 0; j < guestHosts; ++j) {
      int best = -1;
      for (int n = 0; n < 17; ++n)
        if (uses[n] && hostOf[n] < 0 && (best < 0 || uses[n] > uses[best])) best = n;
      if (best < 0) break;
      hostOf[best] = kCacheHosts[j];
    }
  }
  // mov dst, src (32 bits, any two host registers)
  auto movRR = [&](int dst, int src) {
    const int rex = 0x40 | (src >= 8 ? 4 : 0) | (dst >= 8 ? 1 : 0), modrm = 0xC0 | (src & 7) << 3 | (dst & 7);
    if (rex != 0x40) x.b({rex, 0x89, modrm});
    else x.b({0x89, modrm});
  };
  // op dst, src / op dst, imm32 (32 bits, any host registers; op is the
  // opcode of the register form, ext the /digit of 0x81)
  auto aluRR = [&](int op, int dst, int src) {
    const int rex = 0x40 | (src >= 8 ? 4 : 0) | (dst >= 8 ? 1 : 0), modrm = 0xC0 | (src & 7) << 3 | (dst & 7);
    if (rex != 0x40) x.b({rex, op, modrm});
    else x.b({op, modrm});
  };
  auto aluRI = [&](int ext, int dst, uint32_t imm) {
    if (dst >= 8) x.b({0x41, 0x81, 0xC0 | ext << 3 | (dst & 7)});
    else x.b({0x81, 0xC0 | ext << 3 | dst});
    x.d32(imm);
  };
  // Guest register n to or from eax/esi.
  auto loadReg = [&](int dst, uint32_t n) {
    if (hostOf[n] >= 0) movRR(dst, hostOf[n]);
    else x.load(dst, R(n));
  };
  auto storeReg = [&](uint32_t n, int src) {
    if (hostOf[n] >= 0) movRR(hostOf[n], src);
    else x.store(R(n), src);
  };
  // The engine's register n from any host register.
  // The ring's index lives in its host register as its record's offset from
  // the ring's end, (index - size) * 16 in 64 bits (-size * 16 .. -16): a
  // step to 0 is the wrap, and no mask is needed; at offset 0 lies the spare
  // record. eax is free wherever the registers go back.
  auto engineStore = [&](uint32_t n, int h) {
    if (n == kTraceIndexReg) {
      x.b({h >= 8 ? 0x41 : 0x40, 0x8D, 0x80 | (h & 7)}), x.d32(kTraceSize * 16);  // lea eax, [h + size * 16]
      x.b({0xC1, 0xE8, 0x04});                                                  // shr eax, 4
      x.store(R(n), kEax);
      return;
    }
    if (h >= 8) x.b({0x44, 0x89, 0x83 | (h & 7) << 3}), x.d32(R(n));  // mov [rbx + r(n)], host
    else x.store(R(n), h);
  };
  // The cached registers the block changes, back to the engine's.
  auto writeBack = [&] {
    for (uint32_t n = 0; n < 17; ++n)
      if (hostOf[n] >= 0 && (writes & 1u << n)) engineStore(n, hostOf[n]);
  };
  // The cached registers from the engine's.
  auto reload = [&] {
    for (uint32_t n = 0; n < 17; ++n) {
      if (hostOf[n] < 0) continue;
      const int h = hostOf[n];
      if (h >= 8) x.b({0x44, 0x8B, 0x83 | (h & 7) << 3}), x.d32(R(n));  // mov host, [rbx + r(n)]
      else x.b({0x8B, 0x83 | h << 3}), x.d32(R(n));
      if (n != kTraceIndexReg) continue;
      if (h >= 8) x.b({0x41});
      x.b({0xC1, 0xE0 | (h & 7), 4});                                     // shl host, 4
      x.b({0x48 | (h >= 8 ? 1 : 0), 0x81, 0xE8 | (h & 7)}), x.d32(kTraceSize * 16);  // sub host, size * 16 (64 bits)
    }
  };
  reload();
  // With AVX, in a block that calls nothing, a flow record is its constant
  // half (the address and target, the kind above the pending cycles) plus
  // {0, r13} in xmm0, one add from the constant placed after the code and
  // one 16-byte store. (The plug-in's blocks make calls of their own.) A
  // block looping to itself makes xmm0 here and keeps it at each way back.
  const bool vecRecords =
      TraceForm(g) == 1 && kHasAvx && hostOf[kTraceIndexReg] >= 0 && !callsOut() && !g.pluginActive;
  auto makeVec = [&] {
    x.b({0xC4, 0xC1, 0xF9, 0x6E, 0xC5});  // vmovq xmm0, r13
    x.b({0xC5, 0xF9, 0x73, 0xF8, 0x08});  // vpslldq xmm0, xmm0, 8
  };
  if (vecRecords && loopsToItself) makeVec();
  // A block looping to itself whose first operations, up to the first that
  // sets all four flags, neither read the flags nor may leave otherwise than
  // before an access: its jump back leaves the flags unmade (their
  // registers saved), and an exit before that operation makes them. j is
  // that operation.
  // A call to the block's own entry and a return (to it, when the return
  // address says so) loop back as a branch to its start does.
  uint32_t lazyUntil = 0;
  {
    uint32_t j = 0;
    while (j < b->count) {
      Access acc;
      DmovPair m;
      if (SetsAllFlags(execs[j])) break;
      if (!LeavesFlags(execs[j]) && !AccessOf(execs[j], &acc) && !DmovPairOf(execs[j], &m) &&
          !IsStackTemplate(execs[j], ops[j]))
        j = b->count;
      else ++j;
    }
    // The branches inside come after op j (no operation before it reads flags).
    if (j > 0 && j < b->count && loopsToItself) lazyUntil = j;
  }
  if (lazyUntil) x.b({0xC7, 0x45, uint8_t(offsetof(JitRegs, lazyOn))}), x.d32(0);  // mov dword [rbp + lazyOn], 0
  // The hoisted accesses' checks out of line, then the body.
  uint8_t* const toChecks = hoisted.empty() ? nullptr : x.jmp();
  // The body starts on 32 bytes: a loop to itself decodes from there.
  if (const size_t off = reinterpret_cast<uintptr_t>(x.here()) & 31) x.nops(32 - off);
  uint8_t* const body = x.here();
  if (vecRecords && loopsToItself) x.madeVec();

  // The cycles of the operations run since r13 was last brought up to date:
  // added where the block leaves (each exit adds its own), not before each
  // access.
  uint32_t pending = 0;
  // The flags the engine's words lack: those of the last operation that set
  // them (exec 0: the engine's are current), made again from its registers
  // where they are needed (an exit, a chain, a branch that cannot use the
  // host's), so that the loop itself stores none. The operation's registers
  // still hold what it read or wrote; one about to be written makes the
  // flags go to the engine first.
  struct Lazy {
    uint16_t exec = 0;
    uint8_t ra = 0, rb = 0;
    uint32_t imm = 0;
    bool operator==(const Lazy&) const = default;
    bool reads(uint32_t n) const {
      if (!exec) return false;
      if (exec == kExAddImm || exec == kExCmpImm) return ra == n;
      return ra == n || rb == n;
    }
  };
  Lazy lazy;
  // The flags the jump back to the start left unmade (lazyUntil).
  Lazy backLazy;
  struct Exit {
    uint8_t* rel;  // rel32 to patch
    uint32_t code, cycles, remaining;  // exit code, cycles to add, count to give back
    Lazy flags;  // the flags to store
  };
  std::vector<Exit> exits;
  auto exitIf = [&](int cc, uint32_t code, uint32_t cycles = 0, uint32_t giveBack = 0) {
    exits.push_back(Exit{x.jcc(cc), code, cycles, giveBack, lazy});
  };
  // True while the host's flags are the four the last operation set (add and
  // sub set them as the engine defines them; moves and stores keep them).
  bool hostFlags = false;
  // True while the host's SF and ZF are the engine's N and Z as the last
  // logical operation or shift set them (its other flags are not V and C).
  bool hostNZ = false;
  // True while the host's CF is the engine's C as the last shift (by 1 to
  // 31) set it.
  bool hostC = false;
  bool flagsLive = true;
  // The flags are 0 or 1 in their words: a byte store of each leaves the
  // word right, and the host's flags stand.
  auto storeFlags = [&] {
    x.b({0x0F, 0x92, 0x83}), x.d32(cOff);  // setc byte [rbx + C]
    x.b({0x0F, 0x90, 0x83}), x.d32(vOff);  // seto byte [rbx + V]
    x.b({0x0F, 0x98, 0x83}), x.d32(nOff);  // sets byte [rbx + N]
    x.b({0x0F, 0x94, 0x83}), x.d32(zOff);  // setz byte [rbx + Z]
  };
  // The host's flags as the lazy operation set them, from its registers
  // (eax and esi are scratch): an add's first operand is its result less
  // the second, a subtraction's its result plus it.
  // saved: the registers from the frame's lazyA (rb, or ra of an
  // immediate form) and lazyB (ra), as the jump back left them.
  auto remake = [&](const Lazy& f, bool saved = false) {
    const uint8_t aOff = uint8_t(offsetof(JitRegs, lazyA)), bOff = uint8_t(offsetof(JitRegs, lazyB));
    auto first = [&](uint32_t n) {
      if (saved) x.b({0x8B, 0x45, aOff});  // mov eax, [rbp + lazyA]
      else loadReg(kEax, n);
    };
    auto second = [&](uint32_t n) {
      if (saved) x.b({0x8B, 0x75, bOff});  // mov esi, [rbp + lazyB]
      else loadReg(kEsi, n);
    };
    switch (f.exec) {
      case kExAddImm: first(f.ra), x.b({0x2D}), x.d32(f.imm), x.b({0x05}), x.d32(f.imm); break;
      case kExCmpImm: first(f.ra), x.b({0x2D}), x.d32(f.imm); break;
      case kExAddReg:
        first(f.rb), second(f.ra);
        x.b({0x29, 0xF0}), x.b({0x01, 0xF0});  // sub eax, esi; add eax, esi
        break;
      case kExSub:
        first(f.rb), second(f.ra);
        x.b({0x01, 0xF0}), x.b({0x29, 0xF0});  // add eax, esi; sub eax, esi
        break;
      default:  // compare registers
        first(f.rb), second(f.ra);
        x.b({0x29, 0xF0});
        break;
    }
  };
  // dead: flags the code after needs not in the engine's words.
  auto flushFlags = [&](uint32_t dead = 0) {
    if (!lazy.exec) return;
    remake(lazy);
    if (dead) {
      if (!(dead & kFlagC)) x.b({0x0F, 0x92, 0x83}), x.d32(cOff);  // setc byte [rbx + C]
      if (!(dead & kFlagV)) x.b({0x0F, 0x90, 0x83}), x.d32(vOff);  // seto byte [rbx + V]
      if (!(dead & kFlagN)) x.b({0x0F, 0x98, 0x83}), x.d32(nOff);  // sets byte [rbx + N]
      if (!(dead & kFlagZ)) x.b({0x0F, 0x94, 0x83}), x.d32(zOff);  // setz byte [rbx + Z]
    } else {
      storeFlags();
    }
    lazy = Lazy{};
    hostFlags = true;
  };
  // After an operation that sets all four: kept lazily when its registers
  // can make them again (an add of a register to itself cannot).
  auto setFlags = [&](uint16_t exec, const BlockOp& o) {
    hostFlags = true;
    if (exec == kExAddReg && o.ra == o.rb) {
      lazy = Lazy{};
      if (flagsLive) storeFlags();
      return;
    }
    lazy = Lazy{exec, o.ra, o.rb, exec == kExAddImm || exec == kExCmpImm ? o.imm : 0};
  };
  // Chains through the block header's edge, else leaves with code.
  // The flags and the changed registers go to the engine's first (the
  // successor reads them there); the state stays for the code after.
  // edgeOff ~0: to the block in rdx (a jump's, found by its address).
  // The successor's previous operation is op `from` (the last by default).
  const auto opOffset = [&](uint32_t k) { return uint32_t(sizeof(Block) + k * sizeof(BlockOp)); };
  auto chain = [&](uint32_t edgeOff, uint32_t code, uint32_t from = ~0u) {
    const Lazy kept = lazy;
    const bool keptHost = hostFlags;
    flushFlags();
    writeBack();
    if (edgeOff == ~0u) {
      x.b({0x48, 0x89, 0xD0});  // mov rax, rdx
    } else {
      if (edgeOff < 0x80) x.b({0x49, 0x8B, 0x47, uint8_t(edgeOff)});  // mov rax, [r15 + edge]
      else x.b({0x49, 0x8B, 0x87}), x.d32(edgeOff);
      x.b({0x48, 0x85, 0xC0});                    // test rax, rax
      exitIf(0x84, code);
    }
    x.b({0x8B, 0x48, uint8_t(offsetof(Block, count))});  // mov ecx, [rax + count]
    x.b({0x41, 0x39, 0xCE});                             // cmp r14d, ecx
    exitIf(0x82, code);
    x.b({0x8B, 0x50, uint8_t(offsetof(Block, maxCycles))});  // mov edx, [rax + maxCycles]
    x.b({0x4C, 0x01, 0xEA});                                 // add rdx, r13
    x.b({0x48, 0x3B, 0x55, uint8_t(offsetof(JitRegs, cycleLimit))});  // cmp rdx, [rbp + cycleLimit]
    exitIf(0x83, code);                                      // jae (an abort too: it sets the limit to 0)
    x.b({0x48, 0x8B, 0x50, uint8_t(offsetof(Block, code))});  // mov rdx, [rax + code]
    x.b({0x48, 0x85, 0xD2});                                  // test rdx, rdx
    exitIf(0x84, code);
    x.b({0x41, 0x29, 0xCE});  // sub r14d, ecx
    x.b({0x4D, 0x8D, 0xA7}), x.d32(opOffset(from == ~0u ? b->count - 1 : from));  // lea r12, [r15 + op]
    x.b({0x49, 0x89, 0xC7});  // mov r15, rax
    x.b({0xFF, 0xE2});        // jmp rdx
    lazy = kept;
    hostFlags = keptHost;
  };
  // Coverage bits only grow while the block lives (clearing them drops the
  // blocks): bits already set need no code.
  auto cover = [&](const BlockOp& o, uint8_t bits) {
    if ((g.pool[o.idx].cover & bits) == bits) return;
    x.b({0x48, 0xB8}), x.d64(reinterpret_cast<uint64_t>(&g.pool[o.idx].cover));  // mov rax, &cover
    x.b({0x80, 0x08, bits});                                                       // or byte [rax], bits
  };

  // An access whose halfword lacks its history bit: checked again without
  // it, the bit set, and back (the bit is written only when missing, so that
  // no byte store holds up the next wider read of the flags).
  struct Unrecorded {
    uint8_t* rel;
    uint8_t* back;
    uint32_t mask;
    uint8_t bit;
    uint32_t k, pending;
    Lazy flags;
    // The flags to find (without the bit); a byte's halfword is ecx >> 1.
    uint32_t want = kRead << 8 | kRead;
    bool byte = false;
  };
  std::vector<Unrecorded> slow;
  // A conditional branch that skips forward inside the block (op k, join
  // the operation at its destination), the jcc of its way taken.
  struct Inner {
    uint8_t* rel;
    uint32_t k, cycles, skipped, join;
    uint8_t* label;
    uint32_t before;  // the cycles pending before the branch (its trace record's)
  };
  std::vector<Inner> inners;
  // A trace's forward branch (op k, side exit j), the jcc of its way taken,
  // with the flags it left lazy.
  struct Side {
    uint8_t* rel;
    uint32_t k, j, cycles;
    Lazy flags;
    uint32_t before;  // the cycles pending before the branch (its trace record's)
  };
  std::vector<Side> sides;
  // A byte or halfword access whose halfword lacks its history bit, or whose
  // flags send it to the slow path.
  struct Small {
    uint8_t* rel;
    uint8_t* back;
    uint32_t mask;
    uint8_t bit;
    bool byte;
    uint32_t k, pending;
    Lazy flags;
  };
  std::vector<Small> small;
  // esi = the flags of the accessed halfword (ecx as the access left it).
  auto emitFlagsOf = [&](bool byte) {
    if (byte) {
      x.b({0x89, 0xCE, 0xD1, 0xEE});                  // mov esi, ecx; shr esi, 1
      x.b({0x0F, 0xB6, 0xB4, 0x32}), x.d32(flagsOff);  // movzx esi, byte [rdx + rsi + flags]
    } else {
      x.b({0x0F, 0xB6, 0xB4, 0x0A}), x.d32(flagsOff);  // movzx esi, byte [rdx + rcx + flags]
    }
  };

  // A taken branch with the flow trace on: its record, as TraceAppendAt
  // writes it (r13 plus the block's pending cycles is the count before the
  // branch). Blocks are made for the trace mode of the time (a change drops
  // them).
  const uint32_t traceForm = TraceForm(g);
  const bool flowTrace = traceForm != 0;
  const uint32_t traceBufferOff = Offset(&g.traceBuffer[0]), traceWrappedOff = Offset(&g.traceWrapped);
  const int indexHost = hostOf[kTraceIndexReg];
  // The ring's end (its cached index's origin) from rbx.
  const uint32_t ringEndOff = traceBufferOff + kTraceSize * 16;
  struct VecConstant {
    uint8_t* disp;  // the rip-relative displacement to patch
    uint64_t low, high;
  };
  std::vector<VecConstant> vecConstants;
  // The record at [rbx + index + ring's end] (index a 64-bit offset).
  auto vecRecord = [&](int index, uint32_t pc, uint32_t target, uint32_t cycles, uint16_t opKind) {
    if (!x.vecHolds()) makeVec(), x.madeVec();
    x.b({0xC5, 0xF9, 0xD4, 0x0D});  // vpaddq xmm1, xmm0, [rip + constant]
    vecConstants.push_back(VecConstant{x.here(), uint64_t(target) << 32 | pc, uint64_t(opKind) << 48 | cycles});
    x.d32(0);
    if (index >= 8) x.b({0xC4, 0xA1, 0x7A, 0x7F, 0x8C, (index & 7) << 3 | 3});  // vmovdqu [rbx + index + end], xmm1
    else x.b({0xC5, 0xFA, 0x7F, 0x8C, index << 3 | 3});
    x.d32(ringEndOff);
  };
  // A record in three stores (the address and target as one word, the
  // count, the kind over the count's top 16 bits), tmp scratch: at [at]
  // (rcx or rdx, the other tmp), or with at < 0 in the ring's slot of the
  // cached index, [rbx + index + ring's end].
  auto traceRecord = [&](int at, int tmp, uint32_t pc, uint32_t target, uint32_t cycles, uint16_t opKind,
                         int index = -1) {
    if (index < 0) index = indexHost;
    if (at < 0 && vecRecords) return vecRecord(index, pc, target, cycles, opKind);
    const int t = tmp & 7;
    const int rex = at < 0 && index >= 8 ? 0x02 : 0;  // REX.X for the index
    auto operand = [&](int reg, uint32_t disp) {  // ModRM (SIB) and displacement
      if (at < 0) x.b({0x84 | reg << 3, (index & 7) << 3 | 3}), x.d32(ringEndOff + disp);
      else if (disp) x.b({0x40 | reg << 3 | at, int(disp)});
      else x.b({reg << 3 | at});
    };
    x.b({0x48, 0xB8 | t}), x.d64(uint64_t(target) << 32 | pc);  // mov tmp, target:pc
    x.b({0x48 | rex, 0x89}), operand(t, 0);                    // mov [slot], tmp
    if (traceForm == 1) {
      // The count's low 48 bits and the kind over them: one store less.
      x.b({0x48, 0xB8 | t}), x.d64(uint64_t(opKind) << 48 | cycles);  // mov tmp, kind:cycles
      x.b({0x4C, 0x01, 0xE8 | t});                                     // add tmp, r13
      x.b({0x48 | rex, 0x89}), operand(t, 8);                          // mov [slot + 8], tmp
      return;
    }
    x.b({0x49, 0x8D, 0x85 | t << 3}), x.d32(cycles);          // lea tmp, [r13 + cycles]
    x.b({0x48 | rex, 0x89}), operand(t, 8);                    // mov [slot + 8], tmp
    x.b({0x66});
    if (rex) x.b({0x40 | rex});
    x.b({0xC7}), operand(0, 14), x.b({opKind & 0xFF, opKind >> 8});  // mov word [slot + 14], kind
  };
  // The ring's index went round to 0 (the host's ZF): its flag is set out
  // of line, so that the way on is not a taken jump; with `taken`, only when
  // eax (the record went to the ring, not the spare) is nonzero; the cached
  // index starts again there at the ring's start.
  struct Wrap {
    uint8_t* rel;
    uint8_t* back;
    bool taken;
  };
  std::vector<Wrap> wraps;
  auto wrapOutOfLine = [&](bool taken) {
    uint8_t* rel = x.jcc(0x84);  // jz
    wraps.push_back(Wrap{rel, x.here(), taken});
  };
  // add index, 16 / add index, rax (64 bits; ZF: the ring went round)
  const int indexRex = 0x48 | (indexHost >= 8 ? 1 : 0);
  auto traceTaken = [&](uint32_t pc, uint32_t target, uint32_t cycles, uint16_t opKind) {
    if (indexHost >= 0) {
      traceRecord(-1, kEdx, pc, target, cycles, opKind);
      x.b({indexRex, 0x83, 0xC0 | (indexHost & 7), 0x10});  // add index, 16
    } else {
      x.load(kEax, traceIndexOff);                           // mov eax, [rbx + traceIndex]
      x.b({0x89, 0xC1, 0xC1, 0xE1, 0x04});                   // mov ecx, eax; shl ecx, 4
      x.b({0x48, 0x8D, 0x8C, 0x0B}), x.d32(traceBufferOff);  // lea rcx, [rbx + rcx + traceBuffer]
      traceRecord(kEcx, kEdx, pc, target, cycles, opKind);
      x.b({0x83, 0xC0, 0x01});                             // add eax, 1
      x.b({0x25}), x.d32(kTraceSize - 1);                  // and eax, size - 1
      x.store(traceIndexOff, kEax);                        // mov [rbx + traceIndex], eax
    }
    wrapOutOfLine(false);
  };

  // The access's address in eax, or in its base's host register: which one.
  auto emitAddress = [&](const Access& acc, const BlockOp& o) {
    if (acc.address == Address::kDir) {
      x.b({0xB8}), x.d32(o.imm);  // mov eax, imm
      return int(kEax);
    }
    if (acc.address == Address::kR13) {
      if (const int b = hostOf[13], i = hostOf[o.ra]; b >= 0 && i >= 0) {
        // lea eax, [base + index] (no host register is rbp, r13 or rsp)
        const int rex = 0x40 | (i >= 8 ? 2 : 0) | (b >= 8 ? 1 : 0);
        if (rex != 0x40) x.b({rex, 0x8D, 0x04, (i & 7) << 3 | (b & 7)});
        else x.b({0x8D, 0x04, (i & 7) << 3 | (b & 7)});
        return int(kEax);
      }
      loadReg(kEax, 13);
      if (hostOf[o.ra] >= 0) aluRR(0x01, kEax, hostOf[o.ra]);  // add eax, host
      else x.b({0x03, 0x83}), x.d32(R(o.ra));                  // add eax, [rbx + r]
      return int(kEax);
    }
    const int base = acc.address == Address::kRj ? o.ra : acc.address == Address::kR14 ? 14 : 15;
    const uint32_t imm = acc.address == Address::kRj ? 0 : o.imm;
    int a = hostOf[base];
    if (imm && a >= 0) {
      // lea eax, [host + imm]
      if (a >= 8) x.b({0x41, 0x8D, 0x80 | (a & 7)});
      else x.b({0x8D, 0x80 | a});
      x.d32(imm);
      return int(kEax);
    }
    if (imm || a < 0) {
      loadReg(kEax, uint32_t(base));
      if (imm) x.b({0x05}), x.d32(imm);  // add eax, imm
      a = kEax;
    }
    return a;
  };
  bool branch = false;
  // The address of the last access as base register and offset (base -1:
  // none): rdx (its page) and rcx (its halfword) stay until the next one,
  // so that an access to the same address while the base is unchanged
  // skips the look-up.
  int lastBase = -1;
  uint32_t lastImm = 0;
  auto written = [&](int reg) {
    if (reg == lastBase) lastBase = -1;
  };
  // After a logical operation or shift into reg: N and Z from the host's
  // flags, which stay usable for a branch on them.
  auto setNZ = [&](uint32_t reg) {
    if (flagsLive) {
      x.b({0x0F, 0x98, 0x83}), x.d32(nOff);  // sets byte [rbx + N]
      x.b({0x0F, 0x94, 0x83}), x.d32(zOff);  // setz byte [rbx + Z]
    }
    hostFlags = false;
    hostNZ = true;
    written(reg);
  };
  // The register instructions (in a block or a delay slot): false for one
  // without a template.
  auto registerOp = [&](uint16_t exec, const BlockOp& o) -> bool {
      switch (exec) {
        // A cached register is worked on in its host register.
        case kExMovRR:
          if (hostOf[o.ra] >= 0 && hostOf[o.rb] >= 0) movRR(hostOf[o.rb], hostOf[o.ra]);
          else if (hostOf[o.ra] >= 0) engineStore(o.rb, hostOf[o.ra]);
          else loadReg(kEax, o.ra), storeReg(o.rb, kEax);
          written(o.rb);
          break;
        case kExNop: break;
        case kExAndReg:
        case kExOrReg:
        case kExEorReg: {
          // N and Z from the result, V and C kept: the engine's V and C first.
          flushFlags();
          const int op = exec == kExAndReg ? 0x21 : exec == kExOrReg ? 0x09 : 0x31;
          int src = hostOf[o.ra];
          if (src < 0) loadReg(kEsi, o.ra), src = kEsi;
          if (hostOf[o.rb] >= 0) {
            aluRR(op, hostOf[o.rb], src);
          } else {
            loadReg(kEax, o.rb), aluRR(op, kEax, src);
            storeReg(o.rb, kEax);
          }
          setNZ(o.rb);
          hostC = false;
          break;
        }
        case kExLslImm:
        case kExLsrImm:
        case kExAsrImm: {
          // N, Z and C (the last bit out; 0 for a count of 0), V kept.
          flushFlags();
          int h = hostOf[o.ra];
          if (h < 0) loadReg(kEax, o.ra), h = kEax;
          const int rex = h >= 8 ? 0x41 : 0;
          if (o.imm == 0) {
            if (rex) x.b({0x45, 0x85, 0xC0 | (h & 7) << 3 | (h & 7)});  // test h, h
            else x.b({0x85, 0xC0 | h << 3 | h});
          } else {
            const int ext = exec == kExLslImm ? 4 : exec == kExLsrImm ? 5 : 7;  // shl / shr / sar
            if (rex) x.b({rex, 0xC1, 0xC0 | ext << 3 | (h & 7)}), x.d8(uint8_t(o.imm));
            else x.b({0xC1, 0xC0 | ext << 3 | h}), x.d8(uint8_t(o.imm));
          }
          if (h == kEax) storeReg(o.ra, kEax);
          if (flagsLive) {
            if (o.imm == 0) x.b({0xC6, 0x83}), x.d32(cOff), x.d8(0x00);  // mov byte [rbx + C], 0
            else x.b({0x0F, 0x92, 0x83}), x.d32(cOff);                  // setc byte [rbx + C]
          }
          setNZ(o.ra);
          hostC = o.imm != 0;
          break;
        }
        case kExLdi:
          if (const int h = hostOf[o.ra]; h >= 8) x.b({0x41, 0xB8 | (h & 7)}), x.d32(o.imm);  // mov h, imm
          else if (h >= 0) x.b({0xB8 | h}), x.d32(o.imm);
          else x.b({0xC7, 0x83}), x.d32(R(o.ra)), x.d32(o.imm);  // mov dword [rbx + r], imm
          written(o.ra);
          break;
        case kExAddnImm:
        case kExAddImm:
        case kExCmpImm: {
          const int ext = exec == kExCmpImm ? 7 : 0;  // cmp / add
          if (hostOf[o.ra] >= 0) {
            aluRI(ext, hostOf[o.ra], o.imm);
          } else {
            loadReg(kEax, o.ra), aluRI(ext == 7 ? 5 : 0, kEax, o.imm);  // sub / add eax, imm
            if (exec != kExCmpImm) storeReg(o.ra, kEax);
          }
          if (exec == kExAddnImm) hostFlags = false;
          else setFlags(exec, o);
          if (exec != kExCmpImm) written(o.ra);
          break;
        }
        case kExAddnReg:
        case kExSubn:
        case kExAddReg:
        case kExCmpReg:
        case kExSub: {
          const int op = exec == kExAddnReg || exec == kExAddReg ? 0x01 : exec == kExCmpReg ? 0x39 : 0x29;
          int src = hostOf[o.ra];
          if (src < 0) loadReg(kEsi, o.ra), src = kEsi;
          if (hostOf[o.rb] >= 0) {
            aluRR(op, hostOf[o.rb], src);
          } else {
            loadReg(kEax, o.rb), aluRR(op == 0x39 ? 0x29 : op, kEax, src);
            if (exec != kExCmpReg) storeReg(o.rb, kEax);
          }
          if (exec == kExAddnReg || exec == kExSubn) hostFlags = false;
          else setFlags(exec, o);
          if (exec != kExCmpReg) written(o.rb);
          break;
        }
        case kExExtsb:
        case kExExtub:
        case kExExtsh:
        case kExExtuh: {
          // movsx / movzx eax from al or ax: the flags stay.
          static constexpr uint8_t kOp[4] = {0xBE, 0xB6, 0xBF, 0xB7};
          loadReg(kEax, o.ra);
          x.b({0x0F, kOp[exec - kExExtsb], 0xC0});
          storeReg(o.ra, kEax);
          written(o.ra);
          break;
        }
        default:
          return false;
      }
      return true;
  };
  const uint32_t rpOff = Offset(&g.rp), icOff = Offset(&g.instructionCount);
  // The page of the address in host register a in rdx (kMissingPage for a
  // missing one, whose flags fail every check after) and its halfword in
  // rcx. With BMI2 one rotation gives both halves of the address (the page
  // in cx, the offset above it), so that the halfword is one shift away:
  // esi is lost. A word at the page's last halfword: its flag pair
  // (wordFlags) ends in the page's flagsEnd, never readable.
  auto halfPage = [&](int a) {
    if (kHasBmi2) {
      x.b({0xC4, (a >= 8 ? 0x40 : 0x60) | 0x83, 0x7B, 0xF0, 0xC8 | (a & 7), 0x10});  // rorx ecx, a, 16
      x.b({0x0F, 0xB7, 0xF1});                                                     // movzx esi, cx
      x.b({0x48, 0x8B, 0x94, 0xF3}), x.d32(pagesOff);  // mov rdx, [rbx + rsi*8 + jitPages]
      x.b({0xC1, 0xE9, 0x11});  // shr ecx, 17
      return;
    }
    movRR(kEcx, a);
    x.b({0xC1, 0xE9, 0x10});                          // shr ecx, 16
    x.b({0x48, 0x8B, 0x94, 0xCB}), x.d32(pagesOff);  // mov rdx, [rbx + rcx*8 + jitPages]
    if (a >= 8) x.b({0x41, 0x0F, 0xB7, 0xC8 | (a & 7)});  // movzx ecx, a16
    else x.b({0x0F, 0xB7, 0xC8 | a});
    x.b({0xD1, 0xE9});  // shr ecx, 1
  };
  // The same for a byte: rcx its offset in the page's host-order halfwords
  // (the address with bit 0 flipped), whose halfword is rcx >> 1.
  auto bytePage = [&](int a) {
    movRR(kEcx, a);
    x.b({0xC1, 0xE9, 0x10});                          // shr ecx, 16
    x.b({0x48, 0x8B, 0x94, 0xCB}), x.d32(pagesOff);  // mov rdx, [rbx + rcx*8 + jitPages]
    if (a >= 8) x.b({0x41, 0x0F, 0xB7, 0xC8 | (a & 7)});  // movzx ecx, a16
    else x.b({0x0F, 0xB7, 0xC8 | a});
    x.b({0x83, 0xF1, 0x01});  // xor ecx, 1
  };
  // The same for a constant address (a direct one) of an access of size
  // bytes: the page's entry read straight, the halfword (a byte's offset) a
  // constant.
  auto constantPage = [&](uint32_t k, uint32_t c, uint32_t size) {
    x.b({0x48, 0x8B, 0x93}), x.d32(pagesOff + 8 * (c >> 16));  // mov rdx, [rbx + jitPages + 8 * page]
    if (size == 4 && HalfIndex(c) == kPageHalfwords - 1) {
      x.b({0x48, 0x85, 0xD2});  // test rdx, rdx (not zero here): across the page's end
      exitIf(0x85, k, pending);
    }
    x.b({0xB9}), x.d32(size == 1 ? (c & 0xFFFF) ^ 1 : HalfIndex(c));  // mov ecx, index
  };
  // The flags of both halfwords on the common path, the history bit with
  // them: without it the out-of-line check sets it, or the block leaves
  // before op k.
  auto wordFlags = [&](uint32_t k, bool store) {
    const uint8_t bit = store ? kAccWrite : kAccRead;
    const uint32_t mask = store ? (kRead << 8 | kRead | kSpecial | kHasDataBreak | kStoreWordCode)
                                : (kRead << 8 | kRead | kSpecial | kHasDataBreak);
    x.b({0x0F, 0xB7, 0xB4, 0x0A}), x.d32(flagsOff);      // movzx esi, word [rdx + rcx + flags]
    x.b({0x81, 0xE6}), x.d32(mask | bit);                // and esi, mask
    x.b({0x81, 0xFE}), x.d32(kRead << 8 | kRead | bit);  // cmp esi, want
    slow.push_back(Unrecorded{x.jcc(0x85), nullptr, mask, bit, k, pending, lazy});
    slow.back().back = x.here();
  };
  // A word at the address in host register a for op k, for a store over
  // no decoded instruction: its page in rdx and halfword in rcx. eax and esi
  // are lost.
  auto wordAt = [&](uint32_t k, int a, bool store) {
    halfPage(a);
    wordFlags(k, store);
  };
  // A register the lazy flags come from is about to change.
  auto guardLazy = [&](uint16_t exec, const BlockOp& o) {
    Access acc;
    int dst = -1;
    if (AccessOf(exec, &acc)) dst = acc.store ? -1 : int(RegisterOf(acc, o));
    else if (exec == kExLdi || exec == kExMovRR || exec == kExAddnImm) dst = exec == kExMovRR ? o.rb : o.ra;
    else if (exec == kExAddnReg || exec == kExSubn) dst = o.rb;
    else if (IsExtension(exec)) dst = o.ra;
    else if (exec == kExMovFromDedicated) dst = o.rb;
    else if (DmovPair m; DmovPairOf(exec, &m)) dst = int(m.reg);
    if (dst >= 0 && lazy.reads(uint32_t(dst))) flushFlags();
  };
  // After a stack operation: rdx and rcx hold the page and the halfword of
  // the word at R[reg] + off (the registers as it left them); the next stack
  // operation right after it on the same page finds its word from them.
  struct StackWord {
    bool valid = false;
    uint32_t reg = 15;
    int32_t off = 0;
  } stack;
  // Where the way of an inner branch taken meets the way through: the
  // engine's flags and the cycles up to date, nothing kept in the host's
  // flags or from the last access.
  auto joinAt = [&](uint32_t k) {
    bool any = false;
    for (Inner& in : inners)
      if (in.join == k && !in.label) any = true;
    if (!any) return;
    flushFlags();
    x.addCycles(pending);
    pending = 0;
    lazy = Lazy{};
    hostFlags = hostNZ = hostC = false;
    lastBase = -1;
    stack.valid = false;
    x.dropVec();
    for (Inner& in : inners)
      if (in.join == k && !in.label) in.label = x.here();
  };
  // Back to the block's own start (the cycles of the way there added): its
  // record is the entry's. The count is taken first; an exit (with `code`)
  // gives it back.
  auto loopBack = [&](uint32_t code) {
    x.b({0x41, 0x81, 0xEE}), x.d32(b->count);  // sub r14d, count
    exitIf(0x82, code, 0, b->count);           // jb
    x.b({0x49, 0x8D, 0x8D}), x.d32(b->maxCycles);  // lea rcx, [r13 + maxCycles]
    x.b({0x48, 0x3B, 0x4D, uint8_t(offsetof(JitRegs, cycleLimit))});  // cmp rcx, [rbp + cycleLimit]
    exitIf(0x83, code, 0, b->count);           // jae (an abort too)
    // The start takes the flags from the engine unless it sets them
    // first, or they stay unmade to the first operation that sets them.
    if (lazyUntil && lazy.exec) {
      auto save = [&](uint32_t n, size_t off) {
        int h = hostOf[n];
        if (h < 0) loadReg(kEax, n), h = kEax;
        x.b({h >= 8 ? 0x44 : 0x40, 0x89, 0x45 | (h & 7) << 3, int(off)});  // mov [rbp + off], h
      };
      const bool imm = lazy.exec == kExAddImm || lazy.exec == kExCmpImm;
      save(imm ? lazy.ra : lazy.rb, offsetof(JitRegs, lazyA));
      if (!imm) save(lazy.ra, offsetof(JitRegs, lazyB));
      x.b({0xC7, 0x45, uint8_t(offsetof(JitRegs, lazyOn))}), x.d32(1);  // mov dword [rbp + lazyOn], 1
      backLazy = lazy;
      lazy = Lazy{};
    } else if (const uint32_t dead = FlagsDeadAtStart(b, ops, execs); dead != kFlagsAll) {
      flushFlags(dead);
    }
    if (vecRecords && loopsToItself) {
      // xmm0 as the start wants it: {0, r13}.
      if (!x.vecTracks()) {
        makeVec();
      } else if (x.vecLag()) {
        x.b({0xC5, 0xF9, 0xD4, 0x05});  // vpaddq xmm0, xmm0, [rip + {0, lag}]
        vecConstants.push_back(VecConstant{x.here(), 0, x.vecLag()});
        x.d32(0);
      }
    }
    // The last operation run before the start is only asked for by an exit
    // before op 0 (the runner's links); without one no turn sets it.
    bool exitBeforeStart = false;
    for (const Exit& e : exits) exitBeforeStart |= e.code == 0;
    for (const Unrecorded& u : slow) exitBeforeStart |= u.k == 0;
    for (const Small& u : small) exitBeforeStart |= u.k == 0;
    if (exitBeforeStart) x.b({0x4D, 0x8D, 0xA7}), x.d32(opOffset(b->count - 1));  // lea r12, [r15 + last op]
    x.jmpTo(body);
  };
  for (uint32_t k = 0; k < b->count; ++k) {
    const BlockOp& o = ops[k];
    const uint16_t exec = execs[k];
    if (!IsStackTemplate(exec, o)) stack.valid = false;
    joinAt(k);
    flagsLive = !FlagsDeadAfter(b, ops, execs, k);
    Access acc;
    guardLazy(exec, o);
    if ((exec == kExLdm0 || exec == kExLdm1 || exec == kExStm0 || exec == kExStm1) && o.imm) {
      // The words on one page, on the common path with their history bit
      // set, else the block leaves before the instruction: the page in rdx,
      // the first halfword in ecx.
      const bool load = exec == kExLdm0 || exec == kExLdm1;
      const uint32_t first = exec == kExLdm1 ? 8 : 0, last = exec == kExStm1 ? 15 : 7;
      uint32_t regs[8], n = 0;  // by address: the register of each word
      for (uint32_t list = o.imm; list; list &= list - 1) regs[n++] = uint32_t(__builtin_ctz(list));
      if (load) {
        for (uint32_t j = 0; j < n; ++j) regs[j] = first + regs[j];
      } else {
        // The k-th listed register goes k + 1 words below R15.
        uint32_t byAddress[8];
        for (uint32_t j = 0; j < n; ++j) byAddress[n - 1 - j] = last - regs[j];
        std::copy(byAddress, byAddress + n, regs);
      }
      flushFlags();
      hostFlags = hostNZ = false;
      loadReg(kEax, 15);
      if (!load) x.b({0x2D}), x.d32(4 * n);             // sub eax, 4n
      x.b({0x89, 0xC1});                                 // mov ecx, eax
      x.b({0xC1, 0xE9, 0x10});                           // shr ecx, 16
      x.b({0x48, 0x8B, 0x94, 0xCB}), x.d32(pagesOff);   // mov rdx, [rbx + rcx*8 + jitPages]
      x.b({0x0F, 0xB7, 0xC8});                           // movzx ecx, ax
      x.b({0xD1, 0xE9});                                 // shr ecx, 1
      x.b({0x81, 0xF9}), x.d32(kPageHalfwords - 2 * n);  // cmp ecx, last start
      exitIf(0x87, k, pending);                          // ja: across the page's end
      const uint8_t bit = load ? kAccRead : kAccWrite;
      const uint32_t mask = load ? (kRead << 8 | kRead | kSpecial | kHasDataBreak)
                                 : (kRead << 8 | kRead | kSpecial | kHasDataBreak | kStoreWordCode);
      // Four words' flags at a time (the flags of a page end before its
      // code pointer, so the 8 bytes read stay in the page record); rax is
      // scratch, R15 comes again after.
      for (uint32_t j = 0; j < n; j += 4) {
        uint64_t mask64 = 0, want64 = 0;
        for (uint32_t w = 0; w < 4 && j + w < n; ++w)
          mask64 |= uint64_t(mask | bit) << (16 * w), want64 |= uint64_t(kRead << 8 | kRead | bit) << (16 * w);
        x.b({0x48, 0x8B, 0xB4, 0x0A}), x.d32(flagsOff + 2 * j);  // mov rsi, [rdx + rcx + flags + 2j]
        x.b({0x48, 0xB8}), x.d64(mask64);                        // mov rax, mask
        x.b({0x48, 0x21, 0xC6});                                 // and rsi, rax
        x.b({0x48, 0xB8}), x.d64(want64);                        // mov rax, want
        x.b({0x48, 0x39, 0xC6});                                 // cmp rsi, rax
        exitIf(0x85, k, pending);
      }
      for (uint32_t j = 0; j < n; ++j) {
        if (load) {
          x.b({0x8B, 0xB4, 0x4A}), x.d32(4 * j);  // mov esi, [rdx + rcx*2 + 4j]
          x.b({0xC1, 0xC6, 0x10});                // rol esi, 16
          if (regs[j] != 15) storeReg(regs[j], kEsi);
        } else {
          loadReg(kEsi, regs[j]);
          x.b({0xC1, 0xC6, 0x10});                // rol esi, 16
          x.b({0x89, 0xB4, 0x4A}), x.d32(4 * j);  // mov [rdx + rcx*2 + 4j], esi
        }
      }
      // R15 last: a loaded R15 takes its word, else it moves past the words.
      if (load && regs[n - 1] == 15) {
        storeReg(15, kEsi);
      } else {
        loadReg(kEax, 15);
        if (load) x.b({0x05}), x.d32(4 * n);  // add eax, 4n
        else x.b({0x2D}), x.d32(4 * n);       // sub eax, 4n
        storeReg(15, kEax);
      }
      written(15);
      lastBase = -1;
      pending += o.cycles + 1;
      continue;
    }
    if (exec == kExDiv1) {
      // A run of DIV1 on one register: MDH and MDL in esi and eax for the
      // run, and one copy of it for each way D1 (add or subtract) and
      // D0 ^ D1 (the carry that takes the result) can stand, which no DIV1
      // changes. Each step: MDH:MDL one bit left, t = MDH -/+ Ri; when C
      // equals D0 ^ D1, MDH = t and MDL gets bit 0. C and Z are the last
      // step's.
      uint32_t m = 1;
      while (m < 32 && k + m < b->count && execs[k + m] == kExDiv1 && ops[k + m].ra == o.ra) ++m;
      flushFlags();
      const uint32_t mdhOff = Offset(&g.mdh), mdlOff = Offset(&g.mdl);
      const uint32_t d0Off = Offset(&g.flagD0), d1Off = Offset(&g.flagD1);
      // The bits MDL shifts into MDH are its own from the top (m <= 32: no
      // quotient bit gets there in the run): they come from a copy in ecx, so
      // that MDH's chain does not wait for MDL's.
      auto steps = [&](bool add, bool carryTakes) {
        x.b({0x89, 0xC1});  // mov ecx, eax
        for (uint32_t j = 0; j < m; ++j) {
          x.b({0x01, 0xC9});              // add ecx, ecx: C the next bit
          x.b({0x11, 0xF6});              // adc esi, esi
          x.b({0x89, 0xF2});              // mov edx, esi
          if (hostOf[o.ra] >= 0) aluRR(add ? 0x01 : 0x29, kEdx, hostOf[o.ra]);  // add / sub edx, Ri
          else x.b({add ? 0x03 : 0x2B, 0x93}), x.d32(R(o.ra));
          if (j + 1 == m) {
            x.b({0x0F, 0x92, 0x83}), x.d32(cOff);  // setc byte [rbx + C]
            x.b({0x0F, 0x94, 0x83}), x.d32(zOff);  // setz byte [rbx + Z]
          }
          if (carryTakes) {
            x.b({0x0F, 0x42, 0xF2});  // cmovb esi, edx
          } else {
            x.b({0x0F, 0x43, 0xF2});  // cmovae esi, edx
            x.b({0xF5});              // cmc
          }
          x.b({0x11, 0xC0});  // adc eax, eax: MDL one left, the quotient bit in
        }
      };
      x.load(kEax, mdlOff);
      x.load(kEsi, mdhOff);
      x.load(kEcx, d0Off);
      x.b({0x33, 0x8B}), x.d32(d1Off);              // xor ecx, [rbx + D1]
      x.b({0x83, 0xBB}), x.d32(d1Off), x.d8(0x00);  // cmp dword [rbx + D1], 0
      uint8_t* toAdd = x.jcc(0x85);
      uint8_t* ends[3];
      x.b({0x85, 0xC9});  // test ecx, ecx
      uint8_t* toSub1 = x.jcc(0x85);
      steps(false, false);
      ends[0] = x.jmp();
      Emitter::patch(toSub1, x.here());
      steps(false, true);
      ends[1] = x.jmp();
      Emitter::patch(toAdd, x.here());
      x.b({0x85, 0xC9});  // test ecx, ecx
      uint8_t* toAdd1 = x.jcc(0x85);
      steps(true, false);
      ends[2] = x.jmp();
      Emitter::patch(toAdd1, x.here());
      steps(true, true);
      for (uint8_t* at : ends) Emitter::patch(at, x.here());
      x.store(mdlOff, kEax);
      x.store(mdhOff, kEsi);
      lazy = Lazy{};
      hostFlags = hostNZ = false;
      lastBase = -1;
      pending += m * o.cycles;
      k += m - 1;
      continue;
    }
    if (IsInlineTemplate(exec, o) && !IsExtension(exec)) {
      // The flags of the engine first (DIV2 sets C and Z, DIV3 reads Z);
      // the host's are lost.
      flushFlags();
      hostFlags = hostNZ = hostC = false;
      const uint32_t mdhOff = Offset(&g.mdh), mdlOff = Offset(&g.mdl);
      const uint32_t d0Off = Offset(&g.flagD0), d1Off = Offset(&g.flagD1);
      const uint32_t rd = g.pool[o.idx].rd;
      const uint32_t dedicatedOff = rd == 0 ? Offset(&g.tbr) : rd == 1 ? rpOff : rd == 4 ? mdhOff : mdlOff;
      switch (exec) {
        case kExDiv0s:
          x.load(kEax, mdlOff);
          x.b({0xC1, 0xF8, 0x1F});  // sar eax, 31: MDH
          x.store(mdhOff, kEax);
          x.b({0x83, 0xE0, 0x01});  // and eax, 1: D0
          x.store(d0Off, kEax);
          loadReg(kEsi, o.ra);
          x.b({0xC1, 0xEE, 0x1F});  // shr esi, 31
          x.b({0x31, 0xC6});        // xor esi, eax: D1
          x.store(d1Off, kEsi);
          break;
        case kExDiv2: {
          // MDH against Ri (added when D1, else subtracted): C and Z; MDH 0 when Z.
          x.load(kEax, mdhOff);
          loadReg(kEsi, o.ra);
          x.b({0x83, 0xBB}), x.d32(d1Off), x.d8(0x00);  // cmp dword [rbx + D1], 0
          uint8_t* toAdd = x.jcc(0x85);
          x.b({0x29, 0xF0});  // sub eax, esi
          uint8_t* done = x.jmp();
          Emitter::patch(toAdd, x.here());
          x.b({0x01, 0xF0});  // add eax, esi
          Emitter::patch(done, x.here());
          x.b({0x0F, 0x92, 0x83}), x.d32(cOff);  // setc byte [rbx + C]
          x.b({0x0F, 0x94, 0x83}), x.d32(zOff);  // setz byte [rbx + Z]
          uint8_t* nonzero = x.jcc(0x85);
          x.b({0xC7, 0x83}), x.d32(mdhOff), x.d32(0);  // mov dword [rbx + MDH], 0
          Emitter::patch(nonzero, x.here());
          break;
        }
        case kExDiv3:
        case kExDiv4s: {
          // DIV3: MDL + 1 when Z; DIV4S: MDL negated when D1.
          const bool div3 = exec == kExDiv3;
          if (div3) x.b({0x80, 0xBB}), x.d32(zOff), x.d8(0x00);  // cmp byte [rbx + Z], 0
          else x.b({0x83, 0xBB}), x.d32(d1Off), x.d8(0x00);      // cmp dword [rbx + D1], 0
          uint8_t* skip = x.jcc(0x84);
          if (div3) x.b({0x83, 0x83}), x.d32(mdlOff), x.d8(0x01);  // add dword [rbx + MDL], 1
          else x.b({0xF7, 0x9B}), x.d32(mdlOff);                   // neg dword [rbx + MDL]
          Emitter::patch(skip, x.here());
          break;
        }
        case kExMovToDedicated:
          loadReg(kEax, o.rb);
          x.store(dedicatedOff, kEax);
          break;
        default:  // from a dedicated register
          x.load(kEax, dedicatedOff);
          storeReg(o.rb, kEax);
          written(o.rb);
          break;
      }
      pending += o.cycles;
      continue;
    }
    if (IsStackTemplate(exec, o)) {
      // One word at R15 - 4 (a push, ENTER), at R15 (a pop) or at R14
      // (LEAVE), on the common path and in a page without code, else the
      // block leaves before the instruction; the registers move after it.
      flushFlags();
      hostFlags = hostNZ = hostC = false;
      const bool push = exec == kExEnter || exec == kExStPush || exec == kExStPushDedicated;
      auto pushAddress = [&] {
        loadReg(kEax, 15);
        x.b({0x83, 0xE8, 0x04});  // sub eax, 4
      };
      // The word at R[baseReg] + off.
      const uint32_t baseReg = exec == kExLeave ? 14 : 15;
      const int32_t off = push ? -4 : 0, step = (off - stack.off) / 2;
      if (stack.valid && stack.reg == baseReg && ((off - stack.off) & 1) == 0) {
        // The halfword moves by step inside the page, else the block leaves.
        if (step < 0) {
          x.b({0x81, 0xE9}), x.d32(uint32_t(-step));  // sub ecx, -step
          exitIf(0x82, k, pending);                   // jb: below the page
        } else if (step > 0) {
          x.b({0x81, 0xC1}), x.d32(uint32_t(step));     // add ecx, step
          x.b({0x81, 0xF9}), x.d32(kPageHalfwords - 2);  // cmp ecx, last word
          exitIf(0x87, k, pending);                      // ja: across the page's end
        }
        wordFlags(k, push);
      } else {
        int a = kEax;
        if (push) pushAddress();
        else if (exec == kExLeave) a = hostOf[14] >= 0 ? hostOf[14] : (loadReg(kEax, 14), int(kEax));
        else a = hostOf[15] >= 0 ? hostOf[15] : (loadReg(kEax, 15), int(kEax));
        wordAt(k, a, push);
      }
      if (push) {
        if (exec == kExEnter) loadReg(kEsi, 14);
        else if (exec == kExStPushDedicated) x.load(kEsi, rpOff);
        else if (o.ra == 15) loadReg(kEsi, 15), x.b({0x83, 0xEE, 0x04});  // sub esi, 4
        else loadReg(kEsi, o.ra);
        x.b({0xC1, 0xC6, 0x10});        // rol esi, 16
        x.b({0x89, 0x34, 0x4A});        // mov [rdx + rcx*2], esi
        if (exec == kExEnter) pushAddress(), storeReg(14, kEax);
        if (exec == kExEnter && o.imm != 4) {
          loadReg(kEax, 15);
          x.b({0x2D}), x.d32(o.imm);  // sub eax, imm
        } else {
          pushAddress();
        }
        storeReg(15, kEax);
      } else {
        x.b({0x8B, 0x34, 0x4A});  // mov esi, [rdx + rcx*2]
        x.b({0xC1, 0xC6, 0x10});  // rol esi, 16
        if (exec == kExLdPop) storeReg(o.ra, kEsi);
        loadReg(kEax, exec == kExLeave ? 14 : 15);
        x.b({0x83, 0xC0, 0x04});  // add eax, 4
        storeReg(15, kEax);
        if (exec == kExLeave) storeReg(14, kEsi);
        else if (exec == kExLdPopDedicated) x.store(rpOff, kEsi);
      }
      written(14);
      written(15);
      if (exec == kExLdPop) written(o.ra);
      lastBase = -1;
      // The word as the registers now stand: a push's at R15, ENTER's at
      // R15 + imm - 4, a pop's and LEAVE's at R15 - 4 (none when R15 was loaded).
      stack.valid = !(exec == kExLdPop && o.ra == 15);
      stack.reg = 15;
      stack.off = exec == kExEnter ? int32_t(o.imm) - 4 : push ? 0 : -4;
      pending += exec == kExEnter || exec == kExLeave ? o.cycles + 1u : 1u;
      continue;
    }
    if (IsJumpExec(exec)) {
      // A call to a label chains as a taken branch does; a return or a
      // jump to a register finds the block at its destination in the table
      // by address, else the block leaves before it. A delayed one's slot
      // runs after the destination is fixed and RP set.
      const bool delayed = DelayedJump(exec), label = exec == kExCall || exec == kExCallD;
      const bool call = label || exec == kExCallReg || exec == kExCallRegD;
      hostFlags = hostNZ = hostC = false;
      // The slot (a delayed one's) and the cycles: false when the slot has
      // no template.
      auto slotAndCycles = [&]() -> bool {
        uint32_t cycles = pending + o.cycles;
        if (delayed) {
          guardLazy(slotExec, slotOp);
          flagsLive = true;
          if (!IsLogical(slotExec) && !IsShift(slotExec) && slotExec != kExMovRR && slotExec != kExNop &&
              slotExec != kExLdi)
            hostNZ = hostC = false;
          if (!registerOp(slotExec, slotOp)) return false;
          cycles += slotOp.cycles;
          x.b({0x48, 0x83, 0x83}), x.d32(icOff), x.d8(0x01);  // add qword [rbx + instructions], 1
        }
        x.addCycles(cycles);
        return true;
      };
      uint8_t* toSelf = nullptr;
      if (!label) {
        if (exec == kExRet || exec == kExRetD) x.load(kEax, rpOff);
        else loadReg(kEax, o.ra);
        if (selfReturn) x.b({0x3D}), x.d32(ops[0].pc), toSelf = x.jcc(0x84);  // cmp eax, start; je
        x.b({0x89, 0x45, uint8_t(offsetof(JitRegs, jumpTarget))});  // mov [rbp + jumpTarget], eax
        x.b({0x89, 0xC1, 0xD1, 0xE9});                               // mov ecx, eax; shr ecx, 1
        x.b({0x81, 0xE1}), x.d32(kEntryTableSize - 1);               // and ecx, size - 1
        x.b({0x48, 0xBA}), x.d64(reinterpret_cast<uint64_t>(entryTable));  // mov rdx, table
        x.b({0x48, 0x8B, 0x14, 0xCA});                               // mov rdx, [rdx + rcx*8]
        x.b({0x48, 0x85, 0xD2});                                     // test rdx, rdx
        exitIf(0x84, k, pending);
        x.b({0x3B, 0x42, uint8_t(offsetof(Block, entryPc))});  // cmp eax, [rdx + entryPc]
        exitIf(0x85, k, pending);
      }
      if (call) x.b({0xC7, 0x83}), x.d32(rpOff), x.d32(o.pc + (delayed ? 4 : 2));  // mov dword [rbx + rp], return
      const Lazy lazyBefore = lazy;
      const bool hostFlagsBefore = hostFlags, liveBefore = flagsLive;
      const int lastBaseBefore = lastBase;
      bool made = slotAndCycles();
      if (made && selfCall) loopBack(kJitTaken);
      else if (made && label) chain(uint32_t(offsetof(Block, taken)), kJitTaken);
      else if (made) chain(~0u, kJitJump);
      if (made && toSelf) {
        // Back to this block, the destination kept for its exits.
        Emitter::patch(toSelf, x.here());
        lazy = lazyBefore;
        hostFlags = hostFlagsBefore;
        hostNZ = hostC = false;
        flagsLive = liveBefore;
        lastBase = lastBaseBefore;
        x.b({0x89, 0x45, uint8_t(offsetof(JitRegs, jumpTarget))});  // mov [rbp + jumpTarget], eax
        made = slotAndCycles();
        if (made) loopBack(kJitJump);
      }
      if (!made) {
        if (!Writable(false, at, kLargestBlock)) space.unavailable = true;
        return nullptr;
      }
      branch = true;
      break;
    }
    if (DmovPair m; DmovPairOf(exec, &m)) {
      // The read, then the write of what it read (raw: memory holds both
      // alike), each on the common path and the write in a page without
      // code, else the block leaves before the instruction; the register
      // steps after them. A direct address is looked up as a constant.
      hostFlags = hostNZ = hostC = false;
      auto locate = [&](Place at, bool store) {
        const uint32_t size = m.size;
        if (at == Place::kDir) {
          constantPage(k, o.imm, size);
        } else {
          int a;
          if (at == Place::kPush) {
            loadReg(kEax, 15);
            x.b({0x83, 0xE8, 0x04});  // sub eax, 4
            a = kEax;
          } else {
            const uint32_t n = at == Place::kR13 ? 13 : 15;
            a = hostOf[n] >= 0 ? hostOf[n] : (loadReg(kEax, n), int(kEax));
          }
          movRR(kEcx, a);
          x.b({0xC1, 0xE9, 0x10});                          // shr ecx, 16
          x.b({0x48, 0x8B, 0x94, 0xCB}), x.d32(pagesOff);  // mov rdx, [rbx + rcx*8 + jitPages]
          if (a >= 8) x.b({0x41, 0x0F, 0xB7, 0xC8 | (a & 7)});  // movzx ecx, a16
          else x.b({0x0F, 0xB7, 0xC8 | a});
          if (size == 1) {
            x.b({0x83, 0xF1, 0x01});  // xor ecx, 1
          } else {
            x.b({0xD1, 0xE9});  // shr ecx, 1
            if (size == 4) {
              x.b({0x81, 0xF9}), x.d32(kPageHalfwords - 1);  // cmp ecx, last
              exitIf(0x84, k, pending);
            }
          }
        }
        const uint8_t bit = store ? kAccWrite : kAccRead;
        const uint32_t want = size == 4 ? (kRead << 8 | kRead) : uint32_t(kRead);
        const uint32_t mask = size == 4 ? (store ? (kRead << 8 | kRead | kSpecial | kHasDataBreak | kStoreWordCode)
                                                 : (kRead << 8 | kRead | kSpecial | kHasDataBreak))
                                        : (store ? (kRead | kSpecial | kHasDataBreak | kStoreCode)
                                                 : (kRead | kSpecial | kHasDataBreak));
        if (size == 4) {
          x.b({0x0F, 0xB7, 0x84, 0x0A}), x.d32(flagsOff);  // movzx eax, word [rdx + rcx + flags]
        } else if (size == 2) {
          x.b({0x0F, 0xB6, 0x84, 0x0A}), x.d32(flagsOff);  // movzx eax, byte [rdx + rcx + flags]
        } else {
          x.b({0x89, 0xC8, 0xD1, 0xE8});                   // mov eax, ecx; shr eax, 1
          x.b({0x0F, 0xB6, 0x84, 0x02}), x.d32(flagsOff);  // movzx eax, byte [rdx + rax + flags]
        }
        x.b({0x25}), x.d32(mask | bit);  // and eax, mask
        x.b({0x3D}), x.d32(want | bit);  // cmp eax, want
        slow.push_back(Unrecorded{x.jcc(0x85), nullptr, mask, bit, k, pending, lazy, want, size == 1});
        slow.back().back = x.here();
      };
      locate(m.from, false);
      if (m.size == 4) x.b({0x8B, 0x34, 0x4A});             // mov esi, [rdx + rcx*2]
      else if (m.size == 2) x.b({0x0F, 0xB7, 0x34, 0x4A});  // movzx esi, word [rdx + rcx*2]
      else x.b({0x0F, 0xB6, 0x34, 0x0A});                   // movzx esi, byte [rdx + rcx]
      locate(m.to, true);
      if (m.size == 4) x.b({0x89, 0x34, 0x4A});             // mov [rdx + rcx*2], esi
      else if (m.size == 2) x.b({0x66, 0x89, 0x34, 0x4A});  // mov [rdx + rcx*2], si
      else x.b({0x40, 0x88, 0x34, 0x0A});                   // mov [rdx + rcx], sil
      if (const int h = hostOf[m.reg]; h >= 0) aluRI(0, h, uint32_t(m.delta));  // add h, delta
      else x.b({0x83, 0x83}), x.d32(R(m.reg)), x.d8(uint8_t(m.delta));          // add dword [rbx + r], delta
      written(int(m.reg));
      lastBase = -1;
      pending += o.cycles + 2;
      continue;
    }
    if (const FastOp f = FastOpOf(exec)) {
      // Through a call, with the engine's registers and flags up to date:
      // it returns false (nothing done) when the slow path must run it,
      // else its cycles in the frame's spare word.
      flushFlags();
      x.addCycles(pending);
      pending = 0;
      writeBack();
      x.b({0x48, 0x89, 0xDF});                                                  // mov rdi, rbx
      x.b({0x48, 0xBE}), x.d64(reinterpret_cast<uint64_t>(&g.pool[o.idx]));   // mov rsi, &record
      x.b({0x48, 0x89, 0xE2});                                                  // mov rdx, rsp
      x.b({0x48, 0xB8}), x.d64(reinterpret_cast<uint64_t>(f));                 // mov rax, f
      x.b({0xFF, 0xD0});                                                        // call rax
      x.dropVec();
      reload();
      x.b({0x84, 0xC0});         // test al, al
      exitIf(0x84, k, 0);        // je: before it
      x.b({0x8B, 0x04, 0x24});   // mov eax, [rsp]
      x.b({0x49, 0x01, 0xC5});   // add r13, rax
      lazy = Lazy{};
      hostFlags = hostNZ = false;
      lastBase = -1;
      continue;
    }
    // Only moves keep the host's N and Z of a logical operation or shift
    // (and a branch reads them).
    if (!IsLogical(exec) && !IsShift(exec) && exec != kExMovRR && exec != kExNop && exec != kExLdi &&
        !IsBranchExec(exec))
      hostNZ = hostC = false;
    if (AccessOf(exec, &acc) && hoistOf[k] >= 0) {
      // Through its pointer: the checks were made where the code was entered.
      hostFlags = false;
      const uint32_t reg = RegisterOf(acc, o);
      const int p = hoisted[size_t(hoistOf[k])].host;
      // Each instruction in one b(): a jump after it may move it whole.
      const int m = p & 7;
      const bool rexB = p >= 8;
      if (acc.store) {
        if (acc.size == 4) {
          loadReg(kEsi, reg);
          x.b({0xC1, 0xC6, 0x10});  // rol esi, 16
          if (rexB) x.b({0x41, 0x89, 0x30 | m});  // mov [p], esi
          else x.b({0x89, 0x30 | m});
        } else {
          loadReg(kEax, reg);
          if (acc.size == 2 && rexB) x.b({0x66, 0x41, 0x89, m});  // mov [p], ax
          else if (acc.size == 2) x.b({0x66, 0x89, m});
          else if (rexB) x.b({0x41, 0x88, m});  // mov [p], al
          else x.b({0x88, m});
        }
      } else {
        if (acc.size == 4) {
          if (rexB) x.b({0x41, 0x8B, 0x30 | m});  // mov esi, [p]
          else x.b({0x8B, 0x30 | m});
          x.b({0xC1, 0xC6, 0x10});  // rol esi, 16
        } else {
          const int op = acc.size == 2 ? 0xB7 : 0xB6;  // movzx esi, word / byte [p]
          if (rexB) x.b({0x41, 0x0F, op, 0x30 | m});
          else x.b({0x0F, op, 0x30 | m});
        }
        storeReg(reg, kEsi);
        written(int(reg));
      }
      lastBase = -1;
      pending += 1;
      continue;
    }
    if (AccessOf(exec, &acc) && acc.size != 4) {
      hostFlags = false;
      const uint32_t reg = RegisterOf(acc, o);
      // A byte: ecx its offset in the page's host-order halfwords (the
      // address with bit 0 flipped), whose halfword is ecx >> 1; a halfword:
      // ecx its index.
      const bool byte = acc.size == 1;
      if (acc.address == Address::kDir) {
        constantPage(k, o.imm, acc.size);
      } else {
        const int a = emitAddress(acc, o);
        if (byte) bytePage(a);
        else halfPage(a);
      }
      const uint8_t bit = acc.store ? kAccWrite : kAccRead;
      const uint32_t mask = acc.store ? (kRead | kSpecial | kHasDataBreak | kStoreCode) : (kRead | kSpecial | kHasDataBreak);
      small.push_back(Small{nullptr, nullptr, mask, bit, byte, k, pending, lazy});
      emitFlagsOf(byte);
      x.b({0x81, 0xE6}), x.d32(mask | bit);  // and esi, mask
      x.b({0x81, 0xFE}), x.d32(kRead | bit);  // cmp esi, want
      small.back().rel = x.jcc(0x85);
      small.back().back = x.here();
      if (acc.store) {
        loadReg(kEax, reg);
        if (byte) x.b({0x88, 0x04, 0x0A});        // mov [rdx + rcx], al
        else x.b({0x66, 0x89, 0x04, 0x4A});       // mov [rdx + rcx*2], ax
      } else {
        if (byte) x.b({0x0F, 0xB6, 0x34, 0x0A});  // movzx esi, byte [rdx + rcx]
        else x.b({0x0F, 0xB7, 0x34, 0x4A});       // movzx esi, word [rdx + rcx*2]
        storeReg(reg, kEsi);
      }
      lastBase = -1;
      pending += 1;
      continue;
    }
    if (AccessOf(exec, &acc)) {
      hostFlags = false;
      // The reuse key: the base register and offset (a direct address: 16
      // and the address; R13 plus Rj: none).
      const bool indexed = acc.address == Address::kR13;
      const int base = acc.address == Address::kDir ? 16
                       : acc.address == Address::kRj || indexed ? o.ra
                       : acc.address == Address::kR14 ? 14 : 15;
      const uint32_t imm = acc.address == Address::kRj || indexed ? 0 : o.imm;
      const uint32_t reg = RegisterOf(acc, o);
      if (acc.address == Address::kDir && (base != lastBase || imm != lastImm)) {
        constantPage(k, o.imm, 4);
        lastBase = base;
        lastImm = imm;
      } else if (indexed || base != lastBase || imm != lastImm) {
        halfPage(emitAddress(acc, o));
        lastBase = indexed ? -1 : base;
        lastImm = imm;
      }
      // A load into the base register ends the reuse after it.
      if (!acc.store) written(int(reg));
      wordFlags(k, acc.store);
      if (acc.store) {
        // Over no decoded instruction (the flags said so): nothing to invalidate.
        loadReg(kEsi, reg);
        x.b({0xC1, 0xC6, 0x10});                         // rol esi, 16
        x.b({0x89, 0x34, 0x4A});                         // mov [rdx + rcx*2], esi
      } else if (const int h = hostOf[reg]; h >= 0) {
        // Straight into the register's host register.
        x.b({h >= 8 ? 0x44 : 0x40, 0x8B, 0x04 | (h & 7) << 3, 0x4A});  // mov h, [rdx + rcx*2]
        if (h >= 8) x.b({0x41, 0xC1, 0xC0 | (h & 7), 0x10});           // rol h, 16
        else x.b({0xC1, 0xC0 | h, 0x10});
      } else {
        x.b({0x8B, 0x34, 0x4A});                         // mov esi, [rdx + rcx*2]
        x.b({0xC1, 0xC6, 0x10});                         // rol esi, 16
        storeReg(reg, kEsi);
      }
      pending += 1;
      continue;
    }
    if (IsBranchExec(exec)) {
      const int cc = exec - kExBra;
      // A branch before the block's end skips forward inside it: the
      // engine's flags are brought up to date first, as they must be where
      // the two ways meet.
      const bool side = (b->sideMask >> k) & 1;
      const bool inner = !side && k + 1 < b->count;
      if (inner) flushFlags();
      const uint32_t takenCycles = pending + (cc == 0 ? o.cycles : o.cycles + 2u);
      const uint32_t fallCycles = pending + (cc == 1 ? o.cycles : o.cycles + 1u);
      uint8_t* toTaken = nullptr;
      // The flags were stored as bytes: they are read as bytes.
      auto flagTest = [&](uint32_t off, int takenCc) {
        x.b({0x80, 0xBB}), x.d32(off), x.d8(0x00);  // cmp byte [rbx + flag], 0
        toTaken = x.jcc(takenCc);
      };
      auto combined = [&](uint32_t first, int op2, uint32_t second, int op3, uint32_t third, int takenCc) {
        x.b({0x0F, 0xB6, 0x83}), x.d32(first);  // movzx eax, byte [rbx + first]
        x.b({op2, 0x83}), x.d32(second);        // xor/or al, [rbx + second]
        if (op3) x.b({op3, 0x83}), x.d32(third);
        x.b({0x84, 0xC0});                      // test al, al
        toTaken = x.jcc(takenCc);
      };
      // Right after the operation that set them, the host's flags decide:
      // N, Z, V and C are SF, ZF, OF and CF, so each condition is one jcc.
      static constexpr uint8_t kHostCc[16] = {0,    0,    0x84, 0x85, 0x82, 0x83, 0x88, 0x89,
                                              0x80, 0x81, 0x8C, 0x8D, 0x8E, 0x8F, 0x86, 0x87};
      const bool nzOnly = cc == 2 || cc == 3 || cc == 6 || cc == 7;
      const bool cOnly = cc == 4 || cc == 5, cAndZ = cc == 14 || cc == 15;
      if (!hostFlags && ((nzOnly && hostNZ) || (cOnly && hostC) || (cAndZ && hostC && hostNZ))) {
        toTaken = x.jcc(kHostCc[cc]);
      } else if (cc >= 2 && !hostFlags && lazy.exec) {
        remake(lazy);
        hostFlags = true;
      }
      if (toTaken) {
        // decided by the host's N and Z above
      } else if (cc >= 2 && hostFlags) {
        toTaken = x.jcc(kHostCc[cc]);
      } else switch (cc) {
        case 0: toTaken = x.jmp(); break;
        case 1: break;
        case 2: flagTest(zOff, 0x85); break;
        case 3: flagTest(zOff, 0x84); break;
        case 4: flagTest(cOff, 0x85); break;
        case 5: flagTest(cOff, 0x84); break;
        case 6: flagTest(nOff, 0x85); break;
        case 7: flagTest(nOff, 0x84); break;
        case 8: flagTest(vOff, 0x85); break;
        case 9: flagTest(vOff, 0x84); break;
        case 10: combined(nOff, 0x32, vOff, 0, 0, 0x85); break;
        case 11: combined(nOff, 0x32, vOff, 0, 0, 0x84); break;
        case 12: combined(nOff, 0x32, vOff, 0x0A, zOff, 0x85); break;
        case 13: combined(nOff, 0x32, vOff, 0x0A, zOff, 0x84); break;
        case 14: combined(cOff, 0x0A, zOff, 0, 0, 0x85); break;
        default: combined(cOff, 0x0A, zOff, 0, 0, 0x84); break;
      }
      if (side) {
        // Taken: out of line, the trace left through the side exit's edge;
        // the way not taken goes on here.
        sides.push_back(Side{toTaken, k, uint32_t(sides.size()), takenCycles, lazy, pending});
        const uint8_t* before = x.here();
        cover(o, 0x28);
        if (x.here() != before) hostFlags = hostNZ = hostC = false;
        pending = fallCycles;
        continue;
      }
      if (inner) {
        uint32_t join = k + 1;
        while (join < b->count && ops[join].pc != o.imm) ++join;
        // A skip over one EOR, OR, ADDN or SUBN of registers of one cycle,
        // both ways already covered: no jump, which the host could not
        // foretell on data, but the source or 0 chosen by the condition;
        // the skipped count goes back by the condition too (the way taken
        // costs what the way through and the operation cost). EOR and OR
        // set N and Z, which must be dead after them.
        const uint16_t skippedExec = join == k + 2 ? execs[k + 1] : 0;
        const BlockOp& so = ops[k + 1];
        const int selectOp = skippedExec == kExEorReg ? 0x31 : skippedExec == kExOrReg ? 0x09
                             : skippedExec == kExAddnReg ? 0x01 : skippedExec == kExSubn ? 0x29 : 0;
        if (selectOp && so.cycles == 1 && so.length == 2 && takenCycles == fallCycles + 1 &&
            (g.pool[o.idx].cover & 0x38) == 0x38 && !lazy.exec &&
            (IsLogical(skippedExec) ? FlagsDead(execs, k + 1, b->count) : true)) {
          const int takenCc = toTaken[-1];
          x.rewind(toTaken - 2);
          x.b({0xBE}), x.d32(0);  // mov esi, 0 (the flags stay)
          const int cmov = 0x40 | ((takenCc ^ 1) & 0x0F);
          if (const int h = hostOf[so.ra]; h >= 8) x.b({0x41, 0x0F, cmov, 0xF0 | (h & 7)});  // cmov esi, h
          else if (h >= 0) x.b({0x0F, cmov, 0xF0 | h});
          else x.b({0x0F, cmov, 0xB3}), x.d32(R(so.ra));  // cmov esi, [rbx + r]
          x.b({0x0F, 0x90 | (takenCc & 0x0F), 0xC0});     // set(taken) al
          x.b({0x0F, 0xB6, 0xC0});                        // movzx eax, al
          x.b({0x41, 0x01, 0xC6});                        // add r14d, eax
          if (flowTrace) {
            // The record of the branch taken, as traceTaken writes it, goes
            // to the ring's next slot when taken (eax 1), else to a scratch
            // record; the index moves on by eax.
            if (indexHost >= 0) {
              // The slot's offset: the ring's next, else the spare record
              // after it (offset 0); eax becomes the step of the index (16 or 0).
              static_assert(offsetof(Engine, traceSpare) == offsetof(Engine, traceBuffer) + sizeof(g.traceBuffer));
              x.b({0x31, 0xD2});                                   // xor edx, edx (the spare)
              x.b({0xC1, 0xE0, 0x04});                             // shl eax, 4 (ZF: not taken)
              x.b({indexRex, 0x0F, 0x45, 0xD0 | (indexHost & 7)});  // cmovnz rdx, index
              traceRecord(-1, kEcx, o.pc, o.imm, pending, uint16_t(g.pool[o.idx].opcode | 1), kEdx);
            } else {
              x.load(kEcx, traceIndexOff);                         // mov ecx, [rbx + traceIndex]
              x.b({0xC1, 0xE1, 0x04});                             // shl ecx, 4
              x.b({0x48, 0x8D, 0x94, 0x0B}), x.d32(traceBufferOff);  // lea rdx, [rbx + rcx + traceBuffer]
              x.b({0x48, 0xB9}), x.d64(reinterpret_cast<uint64_t>(&traceScratch));  // mov rcx, &scratch
              x.b({0x85, 0xC0});                                   // test eax, eax
              x.b({0x48, 0x0F, 0x44, 0xD1});                       // cmovz rdx, rcx
              traceRecord(kEdx, kEcx, o.pc, o.imm, pending, uint16_t(g.pool[o.idx].opcode | 1));
            }
            if (indexHost >= 0) {
              x.b({indexRex, 0x01, 0xC0 | (indexHost & 7)});       // add index, rax (0 only after a step of 16)
            } else {
              x.load(kEcx, traceIndexOff);                         // mov ecx, [rbx + traceIndex]
              x.b({0x01, 0xC1});                                   // add ecx, eax
              x.b({0x81, 0xE1}), x.d32(kTraceSize - 1);            // and ecx, size - 1
              x.store(traceIndexOff, kEcx);                        // mov [rbx + traceIndex], ecx
            }
            // The ring went round when it is at 0 after a record of the
            // branch taken (no read-modify-write of the flag each time).
            wrapOutOfLine(indexHost < 0);
            lastBase = -1;
          }
          if (hostOf[so.rb] >= 0) {
            aluRR(selectOp, hostOf[so.rb], kEsi);
          } else {
            loadReg(kEax, so.rb), aluRR(selectOp, kEax, kEsi);
            storeReg(so.rb, kEax);
          }
          written(so.rb);
          hostFlags = hostNZ = hostC = false;
          pending = fallCycles + 1;
          ++k;
          continue;
        }
        // Taken: out of line, its cycles and the skipped instructions' count
        // given back, then on at the destination's operation (the join).
        inners.push_back(Inner{toTaken, k, takenCycles, join - k - 1, join, nullptr, pending});
        cover(o, 0x28);
        pending = fallCycles;
        continue;
      }
      if (cc != 0 && toTaken && o.imm == ops[0].pc) {
        // A loop's branch back: the way back runs on from the branch, whose
        // jump (its condition turned round) leaves for the way out after it,
        // so that a turn of the loop takes one jump, the loop's own.
        toTaken[-1] ^= 1;
        const Lazy lazyAt = lazy;
        const bool hostFlagsAt = hostFlags, hostNZAt = hostNZ, hostCAt = hostC;
        cover(o, 0x18);
        if (flowTrace) traceTaken(o.pc, o.imm, pending, uint16_t(g.pool[o.idx].opcode | 1));
        x.addCycles(takenCycles);
        loopBack(kJitTaken);
        lazy = lazyAt;
        hostFlags = hostFlagsAt, hostNZ = hostNZAt, hostC = hostCAt;
        Emitter::patch(toTaken, x.here());
        cover(o, 0x28);
        x.addCycles(fallCycles);
        chain(uint32_t(offsetof(Block, fall)), kJitFall);
        branch = true;
        break;
      }
      if (cc != 0) {
        cover(o, 0x28);
        x.addCycles(fallCycles);
        chain(uint32_t(offsetof(Block, fall)), kJitFall);
      }
      if (toTaken) {
        Emitter::patch(toTaken, x.here());
        cover(o, 0x18);
        if (flowTrace) traceTaken(o.pc, o.imm, pending, uint16_t(g.pool[o.idx].opcode | 1));
        x.addCycles(takenCycles);
        if (o.imm == ops[0].pc) {
          loopBack(kJitTaken);
        } else {
          chain(uint32_t(offsetof(Block, taken)), kJitTaken);
        }
      }
      branch = true;
      break;
    }
    if (!registerOp(exec, o)) {
      if (!Writable(false, at, kLargestBlock)) space.unavailable = true;
      return nullptr;
    }
    pending += o.cycles;
  }
  if (!branch) {
    joinAt(b->count);
    x.addCycles(pending);
    chain(uint32_t(offsetof(Block, fall)), kJitFall);
  }
  for (const Side& sd : sides) {
    // The instructions after the branch go back to the count; the
    // successor's previous instruction is the branch.
    Emitter::patch(sd.rel, x.here());
    cover(ops[sd.k], 0x18);
    const BlockOp& o = ops[sd.k];
    if (flowTrace) traceTaken(o.pc, o.imm, sd.before, uint16_t(g.pool[o.idx].opcode | 1));
    lazy = sd.flags;
    hostFlags = false;
    x.addCycles(sd.cycles);
    if (const uint32_t back = b->count - sd.k - 1) x.b({0x41, 0x81, 0xC6}), x.d32(back);  // add r14d, back
    chain(SidesOffset(b) + sd.j * uint32_t(sizeof(Block*)), kJitSide | sd.j << 8 | sd.k, sd.k);
  }
  for (const Inner& in : inners) {
    Emitter::patch(in.rel, x.here());
    cover(ops[in.k], 0x18);
    const BlockOp& o = ops[in.k];
    if (flowTrace) traceTaken(o.pc, o.imm, in.before, uint16_t(g.pool[o.idx].opcode | 1));
    x.addCycles(in.cycles);
    if (in.skipped) x.b({0x41, 0x81, 0xC6}), x.d32(in.skipped);  // add r14d, skipped
    x.jmpTo(in.label);
  }
  if (toChecks) {
    // Each hoisted access's page and halfword, its flags as its own path
    // wants them with the history bit set, else the code leaves before op
    // 0; its pointer (a byte's own, else its halfword's) into its host.
    Emitter::patch(toChecks, x.here());
    lazy = Lazy{};
    for (const Hoisted& h : hoisted) {
      const BlockOp& o = ops[h.k];
      const bool byte = h.acc.size == 1;
      if (h.acc.address == Address::kDir) {
        x.b({0x48, 0x8B, 0x93}), x.d32(pagesOff + 8 * (o.imm >> 16));  // mov rdx, [rbx + jitPages + 8 * page]
        if (h.acc.size == 4 && HalfIndex(o.imm) == kPageHalfwords - 1) {
          x.b({0x48, 0x85, 0xD2});  // test rdx, rdx (not zero): across the page's end
          exitIf(0x85, 0);
        }
        x.b({0xB9}), x.d32(byte ? (o.imm & 0xFFFF) ^ 1 : HalfIndex(o.imm));  // mov ecx, index
      } else if (byte) {
        bytePage(emitAddress(h.acc, o));
      } else {
        halfPage(emitAddress(h.acc, o));
      }
      const uint8_t bit = h.acc.store ? kAccWrite : kAccRead;
      uint32_t mask, want;
      if (h.acc.size == 4) {
        mask = h.acc.store ? (kRead << 8 | kRead | kSpecial | kHasDataBreak | kStoreWordCode)
                           : (kRead << 8 | kRead | kSpecial | kHasDataBreak);
        want = kRead << 8 | kRead;
        x.b({0x0F, 0xB7, 0xB4, 0x0A}), x.d32(flagsOff);  // movzx esi, word [rdx + rcx + flags]
      } else {
        mask = h.acc.store ? (kRead | kSpecial | kHasDataBreak | kStoreCode) : (kRead | kSpecial | kHasDataBreak);
        want = kRead;
        emitFlagsOf(byte);
      }
      x.b({0x81, 0xE6}), x.d32(mask | bit);  // and esi, mask
      x.b({0x81, 0xFE}), x.d32(want | bit);  // cmp esi, want
      exitIf(0x85, 0);
      const int p = h.host;
      x.b({0x48 | (p >= 8 ? 4 : 0), 0x8D, 0x04 | (p & 7) << 3, byte ? 0x0A : 0x4A});  // lea p, [rdx + rcx*2] / [rdx + rcx]
    }
    x.jmpTo(body);
  }
  for (const Unrecorded& u : slow) {
    Emitter::patch(u.rel, x.here());
    lazy = u.flags;
    // eax only: esi may hold the value of a move's read.
    x.b({0x0F, 0xB7, 0x84, 0x0A}), x.d32(flagsOff);  // movzx eax, word [rdx + rcx + flags]
    x.b({0x25}), x.d32(u.mask);                      // and eax, mask
    x.b({0x3D}), x.d32(u.want);                      // cmp eax, want
    exitIf(0x85, u.k, u.pending);
    if (u.byte) {
      x.b({0x89, 0xC8, 0xD1, 0xE8});                            // mov eax, ecx; shr eax, 1
      x.b({0x80, 0x8C, 0x02}), x.d32(flagsOff), x.d8(u.bit);   // or byte [rdx + rax + flags], bit
    } else {
      x.b({0x80, 0x8C, 0x0A}), x.d32(flagsOff), x.d8(u.bit);   // or byte [rdx + rcx + flags], bit
    }
    x.jmpTo(u.back);
  }
  for (const Small& u : small) {
    Emitter::patch(u.rel, x.here());
    lazy = u.flags;
    emitFlagsOf(u.byte);
    x.b({0x81, 0xE6}), x.d32(u.mask);  // and esi, mask
    x.b({0x81, 0xFE}), x.d32(kRead);   // cmp esi, want
    exitIf(0x85, u.k, u.pending);
    if (u.byte) x.b({0x89, 0xCE, 0xD1, 0xEE, 0x80, 0x8C, 0x32}), x.d32(flagsOff), x.d8(u.bit);  // or byte [rdx + rsi + flags], bit
    else x.b({0x80, 0x8C, 0x0A}), x.d32(flagsOff), x.d8(u.bit);  // or byte [rdx + rcx + flags], bit
    x.jmpTo(u.back);
  }
  for (const Wrap& w : wraps) {
    Emitter::patch(w.rel, x.here());
    if (w.taken) {
      x.b({0x85, 0xC0});                 // test eax, eax
      Emitter::patch(x.jcc(0x84), w.back);  // jz back: the spare record
    }
    x.b({0xC6, 0x83}), x.d32(traceWrappedOff), x.d8(0x01);  // mov byte [rbx + traceWrapped], 1
    if (indexHost >= 0) x.b({indexRex, 0xC7, 0xC0 | (indexHost & 7)}), x.d32(uint32_t(-int32_t(kTraceSize * 16)));  // mov index, -size * 16
    x.jmpTo(w.back);
  }
  // The exits: eax = the code, then the common exit.
  // The changed registers and the lazy flags go to the engine's there.
  std::vector<std::pair<const Exit*, uint8_t*>> stubs;
  for (const Exit& e : exits) {
    uint8_t* stub = nullptr;
    for (auto& [c, at] : stubs)
      if (c->code == e.code && c->cycles == e.cycles && c->remaining == e.remaining && c->flags == e.flags) stub = at;
    if (!stub) {
      stub = x.here();
      writeBack();
      if (e.flags.exec) remake(e.flags), storeFlags();
      if (backLazy.exec && e.code < lazyUntil) {
        x.b({0x83, 0x7D, uint8_t(offsetof(JitRegs, lazyOn)), 0x00});  // cmp dword [rbp + lazyOn], 0
        uint8_t* off = x.jcc(0x84);
        remake(backLazy, true), storeFlags();
        Emitter::patch(off, x.here());
      }
      x.addCycles(e.cycles);
      if (e.remaining) x.b({0x41, 0x81, 0xC6}), x.d32(e.remaining);  // add r14d, count
      x.b({0xB8}), x.d32(e.code);                                   // mov eax, code
      x.jmpTo(space.exit);
      stubs.emplace_back(&e, stub);
    }
    Emitter::patch(e.rel, stub);
  }
  if (!vecConstants.empty()) {
    // The records' constant halves, 16-byte aligned after the code.
    x.nops((16 - (reinterpret_cast<uintptr_t>(x.here()) & 15)) & 15);
    for (const VecConstant& c : vecConstants) {
      Emitter::patch(c.disp, x.here());
      x.d64(c.low), x.d64(c.high);
    }
  }
  space.used += (x.size() + 15) & ~size_t(15);
  if (!Writable(false, at, kLargestBlock)) {
    space.unavailable = true;
    return nullptr;
  }
  return start;
}

// ---------------------------------------------------------------- plug-in blocks
namespace {

// The records the plug-in blocks hand the plug-in's events, beside the
// engine (within reach of its register).
struct PluginCallRecords {
  YissInsRecord start;
  YissReadRecord read;
  YissWriteRecord write;
  uint32_t value, wait;  // side by side: one store clears both
  uint32_t hook;  // the plug-in's hook number, as the accesses compare a halfword's
  // The read record's value and wait pointers, for one 16-byte copy into it.
  alignas(16) uint32_t* pointers[2];
};
PluginCallRecords pluginCalls;
static_assert(offsetof(PluginCallRecords, wait) == offsetof(PluginCallRecords, value) + 4);

// The rest of an inline access after an event that changed the code
// generation (it may have unmapped the page or mapped it anew): the page
// looked up again, as the plug-in loop does. The read's result is the
// event's (0: the plug-in answered); the write's only when memory is written.
void PluginReadAfterChange(uint32_t a, uint32_t size, uint32_t result, uint32_t reg) {
  Page* p = PageAfterCallOut(a, size);
  const uint32_t mask = size == 4 ? 0xFFFFFFFFu : (1u << (8 * size)) - 1;
  g.r[reg] = result == 0 ? pluginCalls.value & mask : p ? LoadMemory(p, a, size) : 0;
  if (p) p->flags[HalfIndex(a)] |= kAccRead;
}
void PluginWriteAfterChange(uint32_t a, uint32_t size, uint32_t value) {
  if (Page* p = PageAfterCallOut(a, size)) StoreMemory(p, a, size, value);
}
// The same for a stack or frame instruction's read of a word: the word read,
// which the code puts where the instruction puts it.
uint32_t PluginWordAfterChange(uint32_t a, uint32_t result) {
  Page* p = PageAfterCallOut(a, 4);
  const uint32_t v = result == 0 ? pluginCalls.value : p ? LoadMemory(p, a, 4) : 0;
  if (p) p->flags[HalfIndex(a)] |= kAccRead;
  return v;
}
static_assert(offsetof(YissReadRecord, wait) == offsetof(YissReadRecord, value) + 8 &&
              offsetof(YissReadRecord, size) == 4 && offsetof(YissReadRecord, zero) == offsetof(YissReadRecord, cycleLow) + 4);
static_assert(offsetof(Engine, insnAddress) == offsetof(Engine, cur) + 4);

// The accesses' fast path reads a halfword's hook number as the first
// field of 6-byte side slots, and memory at the page's start.
static_assert(sizeof(SideSlot) == 6 && offsetof(SideSlot, hook) == 0 && offsetof(Page, data) == 0);

// A return or jump to a register whose destination is not the one its
// record was last linked to, linked there as the executor's way to a
// computed address links it (the current record the destination's, as
// that way leaves it): the destination's record, or 0 (nothing changed)
// when the general loop must make it (no code there, which stops the run,
// or the flow trace on).
uint32_t RelinkJump(Insn* d, uint32_t target) {
  if (g.traceControl & 0x08) return 0;
  const uint32_t idx = RecordAt(target);
  if (idx == 0 || idx == kNoCode) return 0;
  g.cur = idx;
  d->imm = target;
  d->target = idx;
  return idx;
}

}  // namespace

bool JitPluginInline(uint16_t exec) {
  switch (exec) {
    case kExLdi: case kExMovRR: case kExNop: case kExAddnImm: case kExAddnReg: case kExSubn:
    case kExAddImm: case kExAddReg: case kExCmpImm: case kExCmpReg: case kExSub:
      return true;
    default:
      return false;
  }
}

uint64_t JitEpoch() { return space.epoch; }

uint32_t JitRunPlugin(PluginCodeRegs* regs) {
  pluginCalls.hook = regs->hook;
  pluginCalls.pointers[0] = &pluginCalls.value;
  pluginCalls.pointers[1] = &pluginCalls.wait;
  return space.enterPlugin(regs);
}

const void* JitCompilePlugin(const PluginOp* ops, uint32_t count, bool loops, PluginChain* const* table,
                             uint32_t mask) {
  if (count == 0 || !Ready() || space.unavailable) return nullptr;
  if (space.used + kLargestBlock > kCodeSize) return nullptr;
  const size_t at = space.used;
  if (!Writable(true, at, kLargestBlock)) {
    space.unavailable = true;
    return nullptr;
  }
  Engine& e = g;
  const uint32_t rOff = Offset(&e.r[0]);
  auto R = [&](uint32_t n) { return rOff + 4 * n; };
  const uint32_t cycOff = Offset(&e.cycleCount), genOff = Offset(&e.codeGeneration);
  const uint32_t startOff = Offset(&pluginCalls.start), readOff = Offset(&pluginCalls.read);
  const uint32_t valueOff = Offset(&pluginCalls.value), waitOff = Offset(&pluginCalls.wait);
  const uint8_t nextCurOff = uint8_t(offsetof(PluginCodeRegs, nextCur));
  const uint8_t nextPcOff = uint8_t(offsetof(PluginCodeRegs, nextPc));
  const uint8_t afterOff = uint8_t(offsetof(PluginCodeRegs, afterCycles));
  const uint8_t spanOff = uint8_t(offsetof(PluginCodeRegs, span)), workOff = uint8_t(offsetof(PluginCodeRegs, work));
  const uint8_t loopsOff = uint8_t(offsetof(PluginCodeRegs, loops));
  Emitter x(space.base + at);
  uint8_t* const first = x.here();
  // An exit's jump, its code and the cycles an exit after the end event
  // hands on (kInR13: the instruction's, in r13d; kNone: none).
  enum : int64_t { kNone = -1, kInR13 = -2 };
  struct Exit {
    uint8_t* rel;
    uint32_t code;
    int64_t after;
  };
  std::vector<Exit> exits;
  auto movImm = [&](uint32_t off, uint32_t v) { x.b({0xC7, 0x83}), x.d32(off), x.d32(v); };  // mov dword [rbx + off], v
  auto callAt = [&](uint32_t off) { x.b({0xFF, 0x93}), x.d32(off); };                      // call [rbx + off]
  auto leaRdi = [&](uint32_t off) { x.b({0x48, 0x8D, 0xBB}), x.d32(off); };                // lea rdi, [rbx + off]
  auto callAbs = [&](const void* f) {
    x.b({0x48, 0xB8}), x.d64(uint64_t(f));  // mov rax, f
    x.b({0xFF, 0xD0});                      // call rax
  };
  auto generationCheck = [&](uint32_t code, int64_t after) {
    x.b({0x4C, 0x39, 0xA3}), x.d32(genOff);  // cmp [rbx + codeGeneration], r12
    exits.push_back({x.jcc(0x85), code, after});
  };
  const uint32_t pairOff = Offset(&pluginCalls.pointers[0]);
  // A read record's value and wait pointers (at off), in one copy.
  auto readPointers = [&](uint32_t off) {
    x.b({0x0F, 0x10, 0x83}), x.d32(pairOff);  // movups xmm0, [rbx + pointers]
    x.b({0x0F, 0x11, 0x83}), x.d32(off);      // movups [rbx + off], xmm0
  };
  // A read record's cycle count and its zero word after it, in one store.
  auto readCycles = [&](uint32_t rec) {
    x.load(kEcx, cycOff);
    x.b({0x48, 0x89, 0x8B}), x.d32(rec + uint32_t(offsetof(YissReadRecord, cycleLow)));  // mov [rbx + cycle], rcx
  };
  // The flags in memory at every event (a plug-in may read PS in any of
  // them): each set as a byte straight into its word, whose other bytes
  // stay 0, and read back as a byte (a wider read of a byte just stored
  // would wait for the store to leave the buffer).
  const uint32_t flagOff[] = {Offset(&e.flagN), Offset(&e.flagZ), Offset(&e.flagV), Offset(&e.flagC)};
  enum { kN, kZ, kV, kC };
  auto setFlags = [&] {
    static constexpr uint8_t kSet[] = {0x98, 0x94, 0x90, 0x92};  // sets, sete, seto, setc
    for (uint32_t i = 0; i < 4; ++i) x.b({0x0F, kSet[i], 0x83}), x.d32(flagOff[i]);  // setcc byte [rbx + flag]
  };
  // A conditional branch from the flags in memory (al: its condition
  // before the odd codes' negation, the rest of eax 0).
  auto branchCondition = [&](uint32_t cc) {
    auto flag = [&](int f) { x.b({0x0F, 0xB6, 0x83}), x.d32(flagOff[f]); };   // movzx eax, byte [rbx + flag]
    auto eor = [&](int f) { x.b({0x32, 0x83}), x.d32(flagOff[f]); };          // xor al, [rbx + flag]
    auto orr = [&](int f) { x.b({0x0A, 0x83}), x.d32(flagOff[f]); };          // or al, [rbx + flag]
    switch (cc & ~1u) {
      case 0: x.b({0xB8}), x.d32(1); break;  // mov eax, 1
      case 2: flag(kZ); break;
      case 4: flag(kC); break;
      case 6: flag(kN); break;
      case 8: flag(kV); break;
      case 10: flag(kN), eor(kV); break;
      case 12: flag(kN), eor(kV), orr(kZ); break;
      default: flag(kC), orr(kZ); break;
    }
  };
  struct Trace {
    uint8_t* rel;
    uint8_t* back;
    uint32_t target;
  };
  std::vector<Trace> traces;
  // Code out of the straight way (each ends in a jump back), after the ops.
  std::vector<std::function<void()>> cold;
  const uint32_t pagesOff = Offset(&e.jitPages[0]), flagsOff = uint32_t(offsetof(Page, flags));
  const uint32_t sideOff = uint32_t(offsetof(Page, side)), hookOff = Offset(&pluginCalls.hook);
  const uint32_t writeOff = Offset(&pluginCalls.write);
  // The access of a load or store the way the plug-in loop makes it, in
  // the code: a halfword (both of a word) readable, without a data break,
  // with the plug-in's hook and nothing else special, has its access event
  // called from here and memory read or written around it; any other goes
  // to the load's or store's function (plain memory, another hook, a break,
  // a guard, the page's end), and a store over a halfword that may hold
  // decoded code writes memory through StoreMemory. The stack and frame
  // instructions the same way: one word at R15 - 4 (a push, ENTER), at R15
  // (a pop) or at R14 (LEAVE), their registers set around the access as
  // their functions set them. r13d: the instruction's cycles, added to the
  // counts. False when the instruction has no such form.
  auto inlineAccess = [&](uint32_t k, const PluginOp& o) {
    const Insn& d = *o.d;
    Access acc;
    const bool rpMove = (d.exec == kExStPushDedicated || d.exec == kExLdPopDedicated) && d.rd == 1;
    const bool stack = rpMove || d.exec == kExStPush || d.exec == kExLdPop || d.exec == kExEnter || d.exec == kExLeave;
    if (stack) acc = {Address::kR15, d.exec == kExStPush || d.exec == kExStPushDedicated || d.exec == kExEnter, false, 4};
    else if (!AccessOf(d.exec, &acc)) return false;
    const uint32_t size = acc.size;
    const uint32_t reg = acc.address == Address::kDir ? 13 : acc.reg ? d.rb : d.ra;
    const uint32_t attr = (d.flags & kInsnRmw) ? 1 : 0;
    // ENTER's and LEAVE's own cycles, beside the access's.
    const uint32_t own = d.exec == kExEnter || d.exec == kExLeave ? d.cycles : 0;
    // The address in eax, kept at [rsp] (the frame's spare word) over the call.
    if (stack) {
      x.load(kEax, R(d.exec == kExLeave ? 14 : 15));
      if (acc.store) x.b({0x83, 0xC0, 0xFC});  // add eax, -4
    } else {
      switch (acc.address) {
        case Address::kR14: case Address::kR15:
          x.load(kEax, R(acc.address == Address::kR14 ? 14 : 15));
          x.b({0x05}), x.d32(d.imm);  // add eax, imm
          break;
        case Address::kRj: x.load(kEax, R(d.ra)); break;
        case Address::kR13: x.load(kEax, R(13)), x.b({0x03, 0x83}), x.d32(R(d.ra)); break;  // add eax, [Rj]
        case Address::kDir: x.b({0xB8}), x.d32(d.imm); break;
      }
    }
    x.b({0x89, 0x04, 0x24});  // mov [rsp], eax
    if (acc.store) {
      // The value as the store takes it, kept at [rsp + 4]: a pushed R15
      // as it is after the decrement.
      if (d.exec == kExEnter) x.load(kEdx, R(14));
      else if (rpMove) x.load(kEdx, Offset(&e.rp));
      else if (stack && d.ra == 15) x.b({0x89, 0xC2});  // mov edx, eax
      else if (size == 4) x.load(kEdx, R(reg));
      else x.b({0x0F, size == 2 ? 0xB7 : 0xB6, 0x93}), x.d32(R(reg));  // movzx edx, [Ri]
      x.b({0x89, 0x54, 0x24, 0x04});  // mov [rsp + 4], edx
    }
    // The page in r13 (kept over the call), the halfword in rcx; the flags.
    x.b({0x89, 0xC1, 0xC1, 0xE9, 0x10});               // mov ecx, eax; shr ecx, 16
    x.b({0x4C, 0x8B, 0xAC, 0xCB}), x.d32(pagesOff);  // mov r13, [rbx + rcx*8 + jitPages]
    x.b({0x0F, 0xB7, 0xC8, 0xD1, 0xE9});               // movzx ecx, ax; shr ecx, 1
    x.b({0x41, 0x0F, size == 4 ? 0xB7 : 0xB6, 0x94, 0x0D}), x.d32(flagsOff);  // movzx edx, [r13 + rcx + flags]
    const uint32_t mask = (size == 4 ? kRead << 8 : 0) | kRead | kSpecial | kHasDataBreak;
    x.b({0x81, 0xE2}), x.d32(mask);                                      // and edx, mask
    x.b({0x81, 0xFA}), x.d32((size == 4 ? kRead << 8 : 0) | kRead | kSpecial);  // cmp edx, want
    std::vector<uint8_t*> slow{x.jcc(0x85)};
    x.b({0x49, 0x8B, 0x95}), x.d32(sideOff);  // mov rdx, [r13 + side]
    x.load(kEdi, hookOff);
    x.b({0x48, 0x8D, 0x34, 0x49});  // lea rsi, [rcx + rcx*2]
    x.b({0x0F, 0xB7, 0x34, 0x72});  // movzx esi, word [rdx + rsi*2]: the hook's number
    x.b({0x39, 0xFE});              // cmp esi, edi
    slow.push_back(x.jcc(0x85));
    const uint8_t bit = acc.store ? kAccWrite : kAccRead;
    auto history = [&] {  // the history bit, stored only when missing
      x.b({0x41, 0xF6, 0x84, 0x0D}), x.d32(flagsOff), x.d8(bit);  // test byte [r13 + rcx + flags], bit
      x.b({0x75, 0x09});                                          // jnz over the or
      x.b({0x41, 0x80, 0x8C, 0x0D}), x.d32(flagsOff), x.d8(bit);  // or byte [r13 + rcx + flags], bit
    };
    auto pointer = [&](uint32_t field, uint32_t target) {
      x.b({0x48, 0x8D, 0x8B}), x.d32(target);  // lea rcx, [rbx + target]
      x.b({0x48, 0x89, 0x8B}), x.d32(field);   // mov [rbx + field], rcx
    };
    uint8_t* done = nullptr;
    uint8_t* changed = nullptr;
    std::vector<uint8_t*> toDone;
    // A pop's R15 grows after the read, LEAVE's is R14 + 4 before it (a
    // plug-in's call-backs see it so); a push's and ENTER's registers change
    // after the write.
    // The registers after the access (a read's word in eax; the address at
    // [rsp]), also from the code after an event that changed the generation.
    auto registersAfter = [&x, &R, &e, exec = d.exec, ra = d.ra, imm = d.imm, rpMove] {
      auto addR15 = [&](int32_t v) { x.b({0x81, 0x83}), x.d32(R(15)), x.d32(uint32_t(v)); };  // add dword [R15], v
      if (exec == kExLdPop) x.store(R(ra), kEax), addR15(4);
      else if (exec == kExLdPopDedicated && rpMove) addR15(4), x.store(Offset(&e.rp), kEax);
      else if (exec == kExLeave) x.store(R(14), kEax);
      if (exec == kExEnter || exec == kExStPush || (exec == kExStPushDedicated && rpMove)) {
        x.b({0x8B, 0x04, 0x24});  // mov eax, [rsp]
        x.store(R(exec == kExEnter ? 14 : 15), kEax);
        if (exec == kExEnter) addR15(-int32_t(imm));
      }
    };
    if (!acc.store) {
      if (d.exec == kExLeave) x.b({0x8D, 0x48, 0x04}), x.store(R(15), kEcx);  // lea ecx, [rax + 4]
      x.b({0x48, 0xC7, 0x83}), x.d32(valueOff), x.d32(0);  // mov qword [rbx + value], 0: the wait too
      x.store(readOff + uint32_t(offsetof(YissReadRecord, address)), kEax);
      movImm(readOff + uint32_t(offsetof(YissReadRecord, size)), size);
      readCycles(readOff);
      readPointers(readOff + uint32_t(offsetof(YissReadRecord, value)));
      movImm(readOff + uint32_t(offsetof(YissReadRecord, attribute)), attr);
      leaRdi(readOff);
      callAt(Offset(&e.pluginReadEvent));
      x.b({0x4C, 0x39, 0xA3}), x.d32(genOff);  // cmp [rbx + codeGeneration], r12: r13's page may be gone
      changed = x.jcc(0x85);
      x.b({0x85, 0xC0});  // test eax, eax: 0, the plug-in answered
      uint8_t* const answered = x.jcc(0x84);
      // Memory, after the event.
      x.b({0x8B, 0x0C, 0x24});  // mov ecx, [rsp]
      if (size == 1) {
        x.b({0x0F, 0xB7, 0xC9, 0x83, 0xF1, 0x01});    // movzx ecx, cx; xor ecx, 1: the byte's place
        x.b({0x41, 0x0F, 0xB6, 0x44, 0x0D, 0x00});    // movzx eax, byte [r13 + rcx]
      } else {
        x.b({0x81, 0xE1}), x.d32(0xFFFE);               // and ecx, 0xFFFE
        if (size == 4) x.b({0x41, 0x8B, 0x44, 0x0D, 0x00, 0xC1, 0xC0, 0x10});  // mov eax, [r13 + rcx]; rol eax, 16
        else x.b({0x41, 0x0F, 0xB7, 0x44, 0x0D, 0x00});  // movzx eax, word [r13 + rcx]
      }
      done = x.here();
      if (stack) registersAfter();
      else x.store(R(reg), kEax);
      x.b({0x8B, 0x0C, 0x24, 0x0F, 0xB7, 0xC9, 0xD1, 0xE9});  // mov ecx, [rsp]; movzx ecx, cx; shr ecx, 1
      history();
      cold.push_back([&x, answered, done, size, valueOff] {
        Emitter::patch(answered, x.here());
        if (size == 4) x.load(kEax, valueOff);
        else x.b({0x0F, size == 2 ? 0xB7 : 0xB6, 0x83}), x.d32(valueOff);  // movzx eax, [value]
        x.jmpTo(done);
      });
    } else {
      history();
      movImm(waitOff, 0);
      x.store(writeOff + uint32_t(offsetof(YissWriteRecord, address)), kEax);
      movImm(writeOff + uint32_t(offsetof(YissWriteRecord, size)), size);
      x.b({0x8B, 0x54, 0x24, 0x04});  // mov edx, [rsp + 4]
      x.store(writeOff + uint32_t(offsetof(YissWriteRecord, value)), kEdx);
      x.load(kEcx, cycOff);
      x.store(writeOff + uint32_t(offsetof(YissWriteRecord, cycleLow)), kEcx);
      movImm(writeOff + uint32_t(offsetof(YissWriteRecord, zero)), 0);
      pointer(writeOff + uint32_t(offsetof(YissWriteRecord, wait)), waitOff);
      movImm(writeOff + uint32_t(offsetof(YissWriteRecord, attribute)), attr);
      leaRdi(writeOff);
      callAt(Offset(&e.pluginWriteEvent));
      x.b({0x4C, 0x39, 0xA3}), x.d32(genOff);  // cmp [rbx + codeGeneration], r12: r13's page may be gone
      changed = x.jcc(0x85);
      x.b({0x85, 0xC0});  // test eax, eax: 0, the plug-in took it
      toDone.push_back(x.jcc(0x84));
      x.b({0x8B, 0x04, 0x24, 0x8B, 0x54, 0x24, 0x04});  // mov eax, [rsp]; mov edx, [rsp + 4]
      x.b({0x0F, 0xB7, 0xC8, 0xD1, 0xE9});              // movzx ecx, ax; shr ecx, 1
      // A halfword that may hold decoded code (as the flags tell after the event).
      if (size == 4) {
        x.b({0x41, 0x0F, 0xB7, 0xB4, 0x0D}), x.d32(flagsOff);  // movzx esi, word [r13 + rcx + flags]
        x.b({0xF7, 0xC6}), x.d32(kStoreWordCode);              // test esi, code marks
      } else {
        x.b({0x41, 0xF6, 0x84, 0x0D}), x.d32(flagsOff), x.d8(kStoreCode);  // test byte [r13 + rcx + flags], marks
      }
      uint8_t* const code = x.jcc(0x85);
      if (size == 4) x.b({0xC1, 0xC2, 0x10, 0x41, 0x89, 0x54, 0x4D, 0x00});  // rol edx, 16; mov [r13 + rcx*2], edx
      else if (size == 2) x.b({0x66, 0x41, 0x89, 0x54, 0x4D, 0x00});         // mov [r13 + rcx*2], dx
      else x.b({0x0F, 0xB7, 0xC8, 0x83, 0xF1, 0x01, 0x41, 0x88, 0x54, 0x0D, 0x00});  // the byte's place; mov [r13 + rcx], dl
      done = x.here();
      for (uint8_t* t : toDone) Emitter::patch(t, done);
      registersAfter();
      cold.push_back([&x, code, done, size] {
        Emitter::patch(code, x.here());
        x.b({0x4C, 0x89, 0xEF, 0x89, 0xC6, 0x89, 0xD1});  // mov rdi, r13; mov esi, eax; mov ecx, edx
        x.b({0xBA}), x.d32(size);                         // mov edx, size
        x.b({0x48, 0xB8}), x.d64(uint64_t(reinterpret_cast<const void*>(&StoreMemory)));
        x.b({0xFF, 0xD0});  // call rax
        x.jmpTo(done);
      });
    }
    // The access's cycles (its wait), added when there are any.
    uint8_t* const waits = x.here();
    x.b({0x44, 0x8B, 0xAB}), x.d32(waitOff);  // mov r13d, [wait]
    if (own) x.b({0x41, 0x81, 0xC5}), x.d32(own);  // add r13d, own
    else x.b({0x45, 0x85, 0xED, 0x74, 0x0A});     // test r13d, r13d; jz over the adds
    x.b({0x4C, 0x01, 0xAB}), x.d32(cycOff);  // add [rbx + cycleCount], r13
    x.b({0x4D, 0x01, 0xEF});                 // add r15, r13
    uint8_t* const after = x.here();
    // After an event that changed the code generation: the rest of the
    // access through a function that looks the page up again.
    cold.push_back([&x, changed, waits, store = acc.store, size, reg, stack, registersAfter] {
      Emitter::patch(changed, x.here());
      if (store) {
        x.b({0x85, 0xC0});  // test eax, eax: 0, the plug-in took it
        uint8_t* const took = x.jcc(0x84);
        x.b({0x8B, 0x3C, 0x24, 0x8B, 0x54, 0x24, 0x04});  // mov edi, [rsp]; mov edx, [rsp + 4]
        x.b({0xBE}), x.d32(size);                         // mov esi, size
        x.b({0x48, 0xB8}), x.d64(uint64_t(reinterpret_cast<const void*>(&PluginWriteAfterChange)));
        x.b({0xFF, 0xD0});  // call rax
        Emitter::patch(took, x.here());
        registersAfter();
        x.jmpTo(waits);
        return;
      }
      if (stack) {
        x.b({0x89, 0xC6, 0x8B, 0x3C, 0x24});  // mov esi, eax; mov edi, [rsp]
        x.b({0x48, 0xB8}), x.d64(uint64_t(reinterpret_cast<const void*>(&PluginWordAfterChange)));
        x.b({0xFF, 0xD0});  // call rax
        registersAfter();
        x.jmpTo(waits);
        return;
      }
      x.b({0x89, 0xC2, 0x8B, 0x3C, 0x24});  // mov edx, eax; mov edi, [rsp]
      x.b({0xBE}), x.d32(size);            // mov esi, size
      x.b({0xB9}), x.d32(reg);             // mov ecx, reg
      x.b({0x48, 0xB8}), x.d64(uint64_t(reinterpret_cast<const void*>(&PluginReadAfterChange)));
      x.b({0xFF, 0xD0});  // call rax
      x.jmpTo(waits);
    });
    // Every other case through the function, which hands the instruction
    // back to the general loop when it cannot make the access either.
    const void* const fn = reinterpret_cast<const void*>(o.access);
    Insn* const rec = o.d;
    cold.push_back([&x, &exits, slow, fn, rec, after, k, cycOff] {
      for (uint8_t* j : slow) Emitter::patch(j, x.here());
      x.b({0x48, 0xBF}), x.d64(uint64_t(rec));  // mov rdi, the record
      x.b({0x48, 0xB8}), x.d64(uint64_t(fn)), x.b({0xFF, 0xD0});  // mov rax, fn; call rax
      x.b({0x83, 0xF8, 0xFF});  // cmp eax, -1: the general loop makes it
      exits.push_back({x.jcc(0x84), kPluginHandFetched << 16 | k, kNone});
      x.b({0x41, 0x89, 0xC5});                 // mov r13d, eax
      x.b({0x4C, 0x01, 0xAB}), x.d32(cycOff);  // add [rbx + cycleCount], r13
      x.b({0x4D, 0x01, 0xEF});                 // add r15, r13
      x.jmpTo(after);
    });
    return true;
  };
  // A jump whose destination (eax) is not its record's linked one: linked
  // there, else handed back.
  struct Relink {
    uint8_t* rel;
    uint8_t* back;
    Insn* d;
    uint32_t k;
  };
  std::vector<Relink> relinks;
  std::vector<std::pair<uint8_t*, uint32_t>> taken;
  for (uint32_t k = 0; k < count; ++k) {
    const PluginOp& o = ops[k];
    const Insn& d = *o.d;
    const bool last = k + 1 == count;
    // Not when its cycles might reach the next timed request.
    x.b({0x49, 0x8D, 0x87}), x.d32(ThreadedMaxCycles(d));  // lea rax, [r15 + most cycles]
    x.b({0x48, 0x3B, 0x45, spanOff});                      // cmp rax, [rbp + span]
    exits.push_back({x.jcc(0x83), kPluginBefore << 16 | k, kNone});
    // A return or a jump to a register goes where its record was last
    // linked (the general loop links it): none yet, the plug-in loop leaves
    // it to the general loop before its start. A call to a label stays
    // linked while the code generation does.
    const bool jump = IsJumpExec(d.exec);
    const bool toLabel = d.exec == kExCall || d.exec == kExCallD;
    if (jump && !toLabel) {
      x.b({0x48, 0xB8}), x.d64(uint64_t(&o.d->target));  // mov rax, &target
      x.b({0x83, 0x38, 0x00});                            // cmp dword [rax], 0
      exits.push_back({x.jcc(0x84), kPluginBefore << 16 | k, kNone});
    }
    // The start event (the count and the engine's fields as the plug-in loop keeps them).
    x.b({0x41, 0xFF, 0xCE});  // dec r14d
    x.b({0x48, 0xB8}), x.d64(uint64_t(o.idx) | uint64_t(o.pc) << 32);  // mov rax, the record and the address
    x.b({0x48, 0x89, 0x83}), x.d32(Offset(&e.cur));                    // mov [cur, insnAddress], rax
    movImm(startOff + uint32_t(offsetof(YissInsRecord, address)), o.pc);
    x.load(kEax, cycOff);
    x.store(startOff + uint32_t(offsetof(YissInsRecord, cycleLow)), kEax);
    leaRdi(startOff);
    callAt(Offset(&e.pluginInsStart));
    generationCheck(kPluginHandStarted << 16 | k, kNone);
    // The fetch, each halfword with the plug-in's hook through its read event.
    for (uint32_t h = 0; h < 3 && 2 * h < d.length; ++h) {
      if (!((o.fetchMask >> h) & 1)) continue;
      x.b({0x48, 0xB8}), x.d64(uint64_t(o.half[h]));  // mov rax, the halfword
      x.b({0x0F, 0xB6, 0x00});                         // movzx eax, byte [rax]
      x.b({0x48, 0x89, 0x83}), x.d32(valueOff);        // mov [rbx + value], rax: the wait 0 with it
      x.b({0x48, 0xB8}), x.d64(uint64_t(o.pc + 2 * h) | uint64_t(1) << 32);  // mov rax, address and size 1
      x.b({0x48, 0x89, 0x83}), x.d32(readOff + uint32_t(offsetof(YissReadRecord, address)));
      readCycles(readOff);
      readPointers(readOff + uint32_t(offsetof(YissReadRecord, value)));
      movImm(readOff + uint32_t(offsetof(YissReadRecord, attribute)), (d.flags & kInsnRmw) ? 1 : 0);
      leaRdi(readOff);
      callAt(Offset(&e.pluginReadEvent));
      // Its wait, added when there is one (the count in memory is not read
      // and written again for nothing).
      x.load(kEax, waitOff);
      x.b({0x85, 0xC0, 0x74, 0x07});           // test eax, eax; jz over the add
      x.b({0x48, 0x01, 0x83}), x.d32(cycOff);  // add [rbx + cycleCount], rax
      generationCheck(kPluginHandFetched << 16 | k, kNone);
    }
    movImm(Offset(&e.pc), o.pc + d.length);
    // The instruction.
    int64_t after = kInR13;
    if (o.access && inlineAccess(k, o)) {
    } else if (o.access) {
      x.b({0x48, 0xBF}), x.d64(uint64_t(o.d));  // mov rdi, the record
      callAbs(reinterpret_cast<const void*>(o.access));
      x.b({0x83, 0xF8, 0xFF});  // cmp eax, -1: the general loop makes it
      exits.push_back({x.jcc(0x84), kPluginHandFetched << 16 | k, kNone});
      x.b({0x41, 0x89, 0xC5});                 // mov r13d, eax
      x.b({0x4C, 0x01, 0xAB}), x.d32(cycOff);  // add [rbx + cycleCount], r13
      x.b({0x4D, 0x01, 0xEF});                 // add r15, r13
    } else if (IsBranchExec(d.exec)) {
      // The branch as its executor makes it: coverage, the flow trace of a
      // taken one, the cycles, where it goes (the block's last).
      const uint32_t cc = d.exec - kExBra;
      branchCondition(cc);
      x.b({0x48, 0xB9}), x.d64(uint64_t(&o.d->cover));  // mov rcx, the coverage
      x.b({0x84, 0xC0});                                // test al, al
      uint8_t* const fall = x.jcc((cc & 1) ? 0x85 : 0x84);
      x.b({0x80, 0x09, 0x18});                                  // or byte [rcx], 0x18
      x.b({0x41, 0xBD}), x.d32(cc == 0 ? d.cycles : d.cycles + 2u);  // mov r13d, cycles
      x.b({0xC7, 0x45, nextCurOff}), x.d32(d.target);
      x.b({0xC7, 0x45, nextPcOff}), x.d32(d.imm);
      x.b({0xF6, 0x83}), x.d32(Offset(&e.traceControl)), x.d8(0x08);  // test byte [traceControl], 8
      traces.push_back({x.jcc(0x85), nullptr, d.imm});
      uint8_t* const join = x.jmp();
      Emitter::patch(fall, x.here());
      x.b({0x80, 0x09, 0x28});                                  // or byte [rcx], 0x28
      x.b({0x41, 0xBD}), x.d32(cc == 1 ? d.cycles : d.cycles + 1u);
      x.b({0xC7, 0x45, nextCurOff}), x.d32(d.next);
      x.b({0xC7, 0x45, nextPcOff}), x.d32(o.pc + d.length);
      Emitter::patch(join, x.here());
      traces.back().back = x.here();
      x.b({0x4C, 0x01, 0xAB}), x.d32(cycOff);  // add [rbx + cycleCount], r13
      x.b({0x4D, 0x01, 0xEF});                 // add r15, r13
    } else if (jump) {
      // The destination as read after the start event and the fetch: one
      // other than the record's linked one is linked first (out of line),
      // else handed back. A call sets RP, a delayed one before its slot,
      // which runs within the instruction (no events or fetch of its own)
      // and counts as one more.
      const bool delayed = DelayedJump(d.exec);
      const bool call = toLabel || d.exec == kExCallReg || d.exec == kExCallRegD;
      if (toLabel) {
        x.b({0xC7, 0x45, nextCurOff}), x.d32(d.target);  // mov dword [rbp + nextCur], target
        x.b({0xC7, 0x45, nextPcOff}), x.d32(d.imm);      // mov dword [rbp + nextPc], destination
      } else {
        if (d.exec == kExRet || d.exec == kExRetD) x.load(kEax, Offset(&e.rp));
        else x.load(kEax, R(d.ra));
        x.b({0x89, 0x45, nextPcOff});                   // mov [rbp + nextPc], eax
        x.b({0x48, 0xB9}), x.d64(uint64_t(&o.d->imm));  // mov rcx, &imm
        x.b({0x3B, 0x01});                              // cmp eax, [rcx]
        relinks.push_back({x.jcc(0x85), nullptr, o.d, k});
        relinks.back().back = x.here();
        static_assert(offsetof(Insn, target) == offsetof(Insn, imm) + 8);
        x.b({0x8B, 0x49, 0x08});             // mov ecx, [rcx + 8]: the linked record
        x.b({0x89, 0x4D, nextCurOff});       // mov [rbp + nextCur], ecx
      }
      uint32_t cycles = d.cycles;
      if (call) movImm(Offset(&e.rp), o.pc + (delayed ? 4 : 2));
      if (delayed) {
        Insn* const slot = &e.pool[d.next];
        switch (slot->exec) {
          case kExNop: break;
          case kExLdi: movImm(R(slot->ra), slot->imm); break;
          case kExMovRR: x.load(kEax, R(slot->ra)), x.store(R(slot->rb), kEax); break;
          default:
            x.b({0x48, 0x89, 0xDF});                    // mov rdi, rbx
            x.b({0x48, 0xBE}), x.d64(uint64_t(slot));  // mov rsi, the slot's record
            x.b({0xBA}), x.d32(o.pc + 4);              // mov edx, pc after it
            callAbs(reinterpret_cast<const void*>(kExecutors[slot->exec]));
            break;
        }
        cycles += slot->cycles;
        x.b({0x48, 0x83, 0x83}), x.d32(Offset(&e.instructionCount)), x.d8(0x01);  // add qword [rbx + instructions], 1
        if (toLabel) movImm(Offset(&e.pc), o.pc + 4);
      }
      // The PC the end event finds, as the executors leave it: past the
      // slot of a delayed call to a label, the destination of the others.
      if (!toLabel) {
        x.b({0x8B, 0x45, nextPcOff});    // mov eax, [rbp + nextPc]
        x.store(Offset(&e.pc), kEax);
        x.store(Offset(&e.stoppedPc), kEax);
      }
      x.b({0x48, 0x81, 0x83}), x.d32(cycOff), x.d32(cycles);  // add qword [rbx + cycleCount], cycles
      x.b({0x49, 0x81, 0xC7}), x.d32(cycles);                 // add r15, cycles
      after = cycles;
    } else if (o.exec) {
      x.b({0x48, 0x89, 0xDF});                  // mov rdi, rbx
      x.b({0x48, 0xBE}), x.d64(uint64_t(o.d));  // mov rsi, the record
      x.b({0xBA}), x.d32(o.pc + d.length);      // mov edx, pc
      callAbs(reinterpret_cast<const void*>(o.exec));
      x.b({0x41, 0x89, 0xC5});                 // mov r13d, eax: the cycles
      x.b({0x4C, 0x01, 0xAB}), x.d32(cycOff);  // add [rbx + cycleCount], r13
      x.b({0x4D, 0x01, 0xEF});                 // add r15, r13
      if (last) {
        x.b({0x48, 0xC1, 0xE8, 0x20});       // shr rax, 32: the next record
        x.b({0x89, 0x45, nextCurOff});       // mov [rbp + nextCur], eax
        x.b({0x89, 0x55, nextPcOff});        // mov [rbp + nextPc], edx
      }
    } else {
      switch (d.exec) {
        case kExLdi: movImm(R(d.ra), d.imm); break;
        case kExMovRR: x.load(kEax, R(d.ra)), x.store(R(d.rb), kEax); break;
        case kExNop: break;
        case kExAddnImm: x.b({0x81, 0x83}), x.d32(R(d.ra)), x.d32(d.imm); break;  // add dword [ri], imm
        case kExAddnReg: x.load(kEax, R(d.ra)), x.b({0x01, 0x83}), x.d32(R(d.rb)); break;
        case kExSubn: x.load(kEax, R(d.ra)), x.b({0x29, 0x83}), x.d32(R(d.rb)); break;
        case kExAddImm: x.b({0x81, 0x83}), x.d32(R(d.ra)), x.d32(d.imm), setFlags(); break;
        case kExAddReg: x.load(kEax, R(d.ra)), x.b({0x01, 0x83}), x.d32(R(d.rb)), setFlags(); break;
        case kExSub: x.load(kEax, R(d.ra)), x.b({0x29, 0x83}), x.d32(R(d.rb)), setFlags(); break;
        case kExCmpImm: x.b({0x81, 0xBB}), x.d32(R(d.ra)), x.d32(d.imm), setFlags(); break;  // cmp dword [ri], imm
        case kExCmpReg: x.load(kEax, R(d.ra)), x.b({0x39, 0x83}), x.d32(R(d.rb)), setFlags(); break;
        default: break;
      }
      if (d.cycles) {
        x.b({0x48, 0x81, 0x83}), x.d32(cycOff), x.d32(d.cycles);  // add qword [rbx + cycleCount], cycles
        x.b({0x49, 0x81, 0xC7}), x.d32(d.cycles);                 // add r15, cycles
      }
      after = d.cycles;
    }
    if (last && !o.exec && !IsBranchExec(d.exec) && !jump) {
      x.b({0xC7, 0x45, nextCurOff}), x.d32(d.next);          // mov dword [rbp + nextCur], next
      x.b({0xC7, 0x45, nextPcOff}), x.d32(o.pc + d.length);  // mov dword [rbp + nextPc], pc
    }
    // The end event, then what the general loop looks at after it.
    x.load(kEdi, cycOff);
    callAt(Offset(&e.pluginInsEnd));
    x.load(kEax, Offset(&e.stopRequest));
    x.b({0x0B, 0x83}), x.d32(Offset(&e.abortRequested));  // or eax, [abortRequested]
    x.b({0x0B, 0x83}), x.d32(Offset(&e.standbyState));
    x.load(kEcx, Offset(&e.interruptWork));
    x.b({0x33, 0x4D, workOff});  // xor ecx, [rbp + work]
    x.b({0x09, 0xC8});           // or eax, ecx
    exits.push_back({x.jcc(0x85), kPluginAfter << 16 | k, after});
    x.b({0x4C, 0x3B, 0x7D, spanOff});  // cmp r15, [rbp + span]
    exits.push_back({x.jcc(0x83), kPluginAfter << 16 | k, after});
    generationCheck(kPluginAfter << 16 | k, after);
    // A branch before the last: on through the way not taken, else on into
    // the block where the taken one went.
    if (!last && IsBranchExec(d.exec)) {
      x.b({0x81, 0x7D, nextCurOff}), x.d32(d.next);  // cmp dword [rbp + nextCur], next
      taken.emplace_back(x.jcc(0x85), k);
    }
  }
  // Back to the start while the count covers the run again.
  uint8_t* toNext = nullptr;
  if (loops) {
    x.b({0x81, 0x7D, nextCurOff}), x.d32(ops[0].idx);  // cmp dword [rbp + nextCur], first
    toNext = x.jcc(0x85);
    x.b({0x41, 0x81, 0xFE}), x.d32(count);  // cmp r14d, count
    exits.push_back({x.jcc(0x82), kPluginOn << 16 | (count - 1), kNone});
    x.b({0xFF, 0x45, loopsOff});  // inc dword [rbp + loops]
    x.jmpTo(first);
  }
  // On into the block at the next record (found by it in the table: one
  // that starts there at that address, with code, the count covering it),
  // op k the last one run (this block's last, or a branch before it taken);
  // else the code leaves.
  auto chain = [&](uint32_t k) {
    const uint8_t blockOff = uint8_t(offsetof(PluginCodeRegs, block));
    const uint8_t prevCurOff = uint8_t(offsetof(PluginCodeRegs, prevCur));
    const uint8_t prevPcOff = uint8_t(offsetof(PluginCodeRegs, prevPc));
    const uint32_t on = kPluginOn << 16 | k;
    x.b({0x8B, 0x4D, nextCurOff});                  // mov ecx, [rbp + nextCur]
    x.b({0x89, 0xC8});                              // mov eax, ecx
    x.b({0x25}), x.d32(mask);                       // and eax, mask
    x.b({0x48, 0xBA}), x.d64(uint64_t(table));      // mov rdx, table
    x.b({0x48, 0x8B, 0x04, 0xC2});                  // mov rax, [rdx + rax*8]
    x.b({0x48, 0x85, 0xC0});                        // test rax, rax
    exits.push_back({x.jcc(0x84), on, kNone});
    x.b({0x3B, 0x48, uint8_t(offsetof(PluginChain, entry))});  // cmp ecx, [rax + entry]
    exits.push_back({x.jcc(0x85), on, kNone});
    x.b({0x8B, 0x4D, nextPcOff});                              // mov ecx, [rbp + nextPc]
    x.b({0x3B, 0x48, uint8_t(offsetof(PluginChain, entryPc))});  // cmp ecx, [rax + entryPc]
    exits.push_back({x.jcc(0x85), on, kNone});
    x.b({0x48, 0x8B, 0x50, uint8_t(offsetof(PluginChain, code))});  // mov rdx, [rax + code]
    x.b({0x48, 0x85, 0xD2});                                        // test rdx, rdx
    exits.push_back({x.jcc(0x84), on, kNone});
    x.b({0x44, 0x3B, 0x70, uint8_t(offsetof(PluginChain, count))});  // cmp r14d, [rax + count]
    exits.push_back({x.jcc(0x82), on, kNone});
    x.b({0x48, 0x89, 0x45, blockOff});                           // mov [rbp + block], rax
    x.b({0xC7, 0x45, prevCurOff}), x.d32(ops[k].idx);           // mov dword [rbp + prevCur], op k
    x.b({0xC7, 0x45, prevPcOff}), x.d32(ops[k].pc);             // mov dword [rbp + prevPc], its address
    x.b({0xC7, 0x45, loopsOff}), x.d32(0);                      // mov dword [rbp + loops], 0
    x.b({0xFF, 0xE2});                                           // jmp rdx
  };
  if (toNext) Emitter::patch(toNext, x.here());
  chain(count - 1);
  for (const auto& [rel, k] : taken) {
    Emitter::patch(rel, x.here());
    chain(k);
  }
  for (const auto& c : cold) c();
  // A taken branch's flow record, then on where the branch joins.
  for (const Trace& t : traces) {
    Emitter::patch(t.rel, x.here());
    x.b({0xBF}), x.d32(t.target);  // mov edi, target
    x.b({0xBE}), x.d32(1);         // mov esi, 1
    callAbs(reinterpret_cast<const void*>(&TraceAppend));
    x.jmpTo(t.back);
  }
  for (const Relink& l : relinks) {
    Emitter::patch(l.rel, x.here());
    x.b({0x48, 0xBF}), x.d64(uint64_t(l.d));  // mov rdi, the record
    x.b({0x89, 0xC6});                        // mov esi, eax
    callAbs(reinterpret_cast<const void*>(&RelinkJump));
    x.b({0x85, 0xC0});  // test eax, eax
    exits.push_back({x.jcc(0x84), kPluginHandFetched << 16 | l.k, kNone});
    x.b({0x48, 0xB9}), x.d64(uint64_t(&l.d->imm));  // mov rcx, &imm
    x.jmpTo(l.back);
  }
  for (const Exit& q : exits) {
    Emitter::patch(q.rel, x.here());
    if (q.after == kInR13) x.b({0x44, 0x89, 0x6D, afterOff});  // mov [rbp + afterCycles], r13d
    else if (q.after >= 0) x.b({0xC7, 0x45, afterOff}), x.d32(uint32_t(q.after));
    x.b({0xB8}), x.d32(q.code);  // mov eax, code
    x.jmpTo(space.pluginExit);
  }
  space.used += (x.size() + 15) & ~size_t(15);
  if (!Writable(false, at, kLargestBlock)) {
    space.unavailable = true;
    return nullptr;
  }
  return first;
}

uint32_t JitRun(JitRegs* regs) { return space.enter(regs); }

}  // namespace kzfs
