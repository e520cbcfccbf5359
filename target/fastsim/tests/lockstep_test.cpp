// Lock-step comparison with the instruction-set simulator: generated
// programs run on the engine and on the built bin/simlink.so (driven
// through its exports with the framework's fake host), one instruction at a
// time; after every simlink step the 24 registers and the RAM and I/O
// areas must equal the engine's. The engine leaves the slot of a delayed
// branch that is not taken to its next step, so it steps twice there.
//
// The generator keeps clear of the documented differences: no unaligned
// words or halfwords, no undefined words, even jump targets, no stores into
// code, no T flag and no CCR bit 6 or 7, no ST R15,@-R15.
//
// Stepped on plain memory without requests or a plug-in, each step's cycles
// must be simlink's too, except on the forms whose cycles the two models
// define apart (simlink's fixed per-form counts, the engine's base cycles
// plus access cycles): those must differ exactly as pinned.
//
// Built with the KZ80 engine (KZFS_KZ80) the same programs, with the bit
// searches among the register instructions, run beside simlink on a KZ80
// chip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iomanip>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "fastsim/engine.h"
#include "fastsim/executors.h"
#include "kzsys/module.h"
#include "pqdi.h"
#include "pqdi_fake_host.h"

namespace kzfs {
namespace {

#ifdef KZFS_KZ80
constexpr uint32_t kChip = 0x1234;  // a chip of the KZ80 class
#endif
constexpr uint32_t kCodeBase = 0x10000, kRam = 0x20000, kRamSize = 0x800, kStackLow = 0x2F800,
                   kSsp = 0x2FF00, kUsp = 0x2FB00, kVectorPage = 0xF0000;

// Areas compared after every step: the direct area between simlink's port
// models (0x00-0x3F) and its bit search module (0x3F0-0x3FF), data and
// stacks.
struct Area {
  uint32_t start, size;
};
const Area kAreas[] = {{0x040, 0x3B0}, {kRam, kRamSize}, {kStackLow, 0x800}};

// A program in the making: halfwords, labels and their fix-ups.
class Asm {
 public:
  uint32_t Here() const { return kCodeBase + 2 * uint32_t(words.size()); }
  int Label() {
    labels_.push_back(0);
    return int(labels_.size()) - 1;
  }
  void Bind(int label) { labels_[size_t(label)] = Here(); }
  void Op(uint32_t w) { words.push_back(uint16_t(w)); }
  void Ldi32(uint32_t v, uint32_t r) {
    Op(0x9F80 | r);
    Op(v >> 16);
    Op(v);
  }
  void Ldi32Label(int label, uint32_t r) {
    Op(0x9F80 | r);
    fixes_.push_back({words.size(), label, kAbs});
    Op(0);
    Op(0);
  }
  // Bcc (cc 0-15), delayed when d: 0xE000 / 0xF000.
  void Branch(uint32_t cc, bool d, int label) {
    fixes_.push_back({words.size(), label, kRel9});
    Op((d ? 0xF000 : 0xE000) | cc << 8);
  }
  void CallLabel(bool d, int label) {
    fixes_.push_back({words.size(), label, kRel12});
    Op(d ? 0xD800 : 0xD000);
  }
  bool Resolve() {
    for (const Fix& f : fixes_) {
      const uint32_t at = kCodeBase + 2 * uint32_t(f.at), target = labels_[size_t(f.label)];
      const int32_t disp = (int32_t(target) - int32_t(at + 2)) / 2;
      if (f.kind == kAbs) {
        words[f.at] = uint16_t(target >> 16);
        words[f.at + 1] = uint16_t(target);
      } else if (f.kind == kRel9) {
        if (disp < -128 || disp > 127) return false;
        words[f.at] = uint16_t(words[f.at] | (uint32_t(disp) & 0xFF));
      } else {
        if (disp < -1024 || disp > 1023) return false;
        words[f.at] = uint16_t(words[f.at] | (uint32_t(disp) & 0x7FF));
      }
    }
    return true;
  }
  std::vector<uint16_t> words;

 private:
  enum Kind { kAbs, kRel9, kRel12 };
  struct Fix {
    size_t at;
    int label;
    Kind kind;
  };
  std::vector<uint32_t> labels_;
  std::vector<Fix> fixes_;
};

// Register values with their edge pairs.
uint32_t EdgeValue(std::mt19937& rng) {
  static const uint32_t kEdges[] = {0, 1, 2, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE, 0x8000, 0xFFFF,
                                    0x10000, 0x80, 0xFF, 0x7F, 31, 32, 33};
  return rng() % 3 == 0 ? kEdges[rng() % (sizeof(kEdges) / sizeof(kEdges[0]))] : uint32_t(rng());
}

struct Program {
  std::vector<uint16_t> words;
  uint32_t end;                    // address of the closing BRA to itself
  std::vector<uint32_t> regs;      // 24 values
  std::vector<uint8_t> memory[3];  // per area
  std::map<uint32_t, uint32_t> vectors;  // vector word address -> handler
};

// The interrupts the generated programs may take: a periodic one and a
// single external one, each with a handler after the program.
constexpr uint32_t kPeriodicInt = 0, kExternalInt = 5;
constexpr uint32_t VectorWord(uint32_t n) { return 0x000FFC00 + 0x3FC - 4 * (n + 16); }

// The generator of one program from a seed.
class Generator {
 public:
  explicit Generator(uint32_t seed) : rng_(seed) {}

  Program Make() {
    Program p;
    for (;;) {
      a_ = Asm{};
      subs_.clear();
      vectors_.clear();
      const int blocks = 60 + int(rng_() % 40);
      for (int b = 0; b < blocks; ++b) Block();
      const int end = a_.Label();
      a_.Bind(end);
      p.end = a_.Here();
      a_.Op(0xE0FF);  // BRA to itself
      for (auto& s : subs_) s();
      Handlers(11);
      if (a_.Resolve()) break;
    }
    p.words = a_.words;
    p.vectors = vectors_;
    p.regs.assign(24, 0);
    for (int r = 0; r < 15; ++r) p.regs[size_t(r)] = EdgeValue(rng_);
    p.regs[13] = kRam + 0x100;
    p.regs[14] = kRam + 0x200;
    p.regs[16] = 0x000FFC00;
    p.regs[17] = uint32_t(rng_());
    p.regs[18] = kSsp;
    p.regs[19] = kUsp;
    p.regs[20] = EdgeValue(rng_);
    p.regs[21] = EdgeValue(rng_);
    p.regs[22] = Ps();
    p.regs[23] = kCodeBase;
    p.regs[15] = (p.regs[22] & 0x20) ? kUsp : kSsp;
    Memory(p);
    return p;
  }

  // A counted loop (R11 from 20 to 59 down to 0) whose body the fast paths
  // take as traces: register work on R0-R7, loads and stores through R14,
  // conditional branches skipping one EOR, OR, ADDN or SUBN, forward
  // branches over more than a block takes, and a NOP pair in the loop that
  // a store through R12 turns into ADD #1,R8 twice at one count and back
  // at a later one (R9 and R10 hold the two words). With masked, one
  // piece clears the I flag around three register instructions.
  Program MakeLoop(bool masked = false) {
    Program p;
    for (;;) {
      a_ = Asm{};
      subs_.clear();
      vectors_.clear();
      const int pair = a_.Label(), loop = a_.Label(), done = a_.Label();
      a_.Ldi32Label(pair, 12);
      a_.Bind(loop);
      const uint32_t on = 8 + R(8), off = R(on);
      const int place = int(R(8)), rewriteOn = int(R(8)), rewriteOff = int(R(8)), mask = int(R(8));
      for (int piece = 0; piece < 8; ++piece) {
        if (masked && piece == mask) {
          a_.Op(0x83EF);  // ANDCCR #0xEF
          Body(3, 8);
          a_.Op(0x9310);  // ORCCR #0x10
        }
        if (piece == place) {
          if (a_.Here() & 2) a_.Op(0x9FA0);  // the word store's pair on a word
          a_.Bind(pair);
          a_.Op(0x9FA0);
          a_.Op(0x9FA0);
        }
        for (const auto& [at, count, reg] : {std::tuple{rewriteOn, on, 10u}, std::tuple{rewriteOff, off, 9u}})
          if (piece == at) {
            const int skip = a_.Label();
            a_.Op(0xA80B | count << 4);  // CMP #count,R11
            a_.Branch(3, false, skip);   // BNE
            a_.Op(0x14C0 | reg);         // ST Rreg,@R12
            a_.Bind(skip);
          }
        switch (R(5)) {
          case 0: Body(1 + int(R(3)), 8); break;
          case 1: {  // a skip over one operation the fast paths may choose by the condition
            static const uint16_t kOps[] = {0x9A00, 0x9200, 0xA200, 0xAE00};
            const int skip = a_.Label();
            Alu(8);
            a_.Branch(2 + R(14), false, skip);
            a_.Op(kOps[R(4)] | R(8) << 4 | R(8));
            a_.Bind(skip);
            break;
          }
          case 2: {  // over more than a block takes inside: a trace's side exit
            const int over = a_.Label();
            Alu(8);
            a_.Branch(2 + R(14), false, over);
            for (int k = 7 + int(R(4)); k > 0; --k) R(3) ? Alu(8) : Access();
            a_.Bind(over);
            break;
          }
          default: Access(); Alu(8); break;
        }
      }
      a_.Op(0xA5FB);  // ADD2 #-1,R11
      a_.Branch(2, false, done);
      a_.Branch(0, false, loop);
      a_.Bind(done);
      p.end = a_.Here();
      a_.Op(0xE0FF);
      Handlers(8);
      if (a_.Resolve()) break;
    }
    p.words = a_.words;
    p.vectors = vectors_;
    p.regs.assign(24, 0);
    for (int r = 0; r < 8; ++r) p.regs[size_t(r)] = EdgeValue(rng_);
    p.regs[9] = 0x9FA09FA0;   // NOP, NOP
    p.regs[10] = 0xA418A418;  // ADD #1,R8 twice
    p.regs[11] = 20 + R(40);
    p.regs[13] = kRam + 0x100;
    p.regs[14] = kRam + 0x200;
    p.regs[16] = 0x000FFC00;
    p.regs[17] = uint32_t(rng_());
    p.regs[18] = kSsp;
    p.regs[19] = kUsp;
    p.regs[22] = Ps();
    if (R(4)) p.regs[22] |= 0x001F0010;  // mostly I set, ILM 31: the requests are taken
    p.regs[23] = kCodeBase;
    p.regs[15] = (p.regs[22] & 0x20) ? kUsp : kSsp;
    Memory(p);
    return p;
  }

 private:
  uint32_t R(uint32_t n) { return rng_() % n; }
  // The interrupt handlers: register work on R0 to limit - 1, then RETI.
  void Handlers(uint32_t limit) {
    for (uint32_t n : {kPeriodicInt, kExternalInt}) {
      vectors_[VectorWord(n)] = a_.Here();
      for (int k = 1 + int(R(4)); k > 0; --k) Alu(limit);
      a_.Op(0x9730);
    }
  }
  void Memory(Program& p) {
    for (int k = 0; k < 3; ++k) {
      p.memory[k].resize(kAreas[k].size);
      for (auto& b : p.memory[k]) b = uint8_t(rng_());
    }
  }
  // A load or store of R0-R7 through R14 (words, halfwords, bytes).
  void Access() {
    static const uint16_t kOps[] = {0x2000, 0x3000, 0x4000, 0x5000, 0x6000, 0x7000};
    a_.Op(kOps[R(6)] | R(64) << 4 | R(8));
  }
  // A data register (R0-R10; R11 counts loops, R12 holds addresses).
  uint32_t D() { return R(11); }
  uint32_t Addr(uint32_t align) { return kRam + (R(kRamSize - 16) & ~(align - 1)); }
  // A direct-address field clear of simlink's port models (0x00-0x3F) and
  // bit search module (0x3F0-0x3FF).
  uint32_t Dir() { return 0x40 + R(0xBC); }
  // PS values a program may write: no T flag, no CCR bits 6 and 7.
  uint32_t Ps() { return R(32) << 16 | (R(4) << 1) << 8 | R(0x40); }

  // One-halfword register instructions, also the delay-slot candidates.
  void Alu(uint32_t limit = 11) {
    static const uint16_t kRegOps[] = {0xA200, 0xA600, 0xA700, 0xAA00, 0xAC00, 0xAD00, 0xAE00, 0x8200, 0x9200,
                                       0x9A00, 0x8B00, 0xAF00, 0xAB00, 0xBF00, 0xBB00, 0xB200, 0xB600, 0xBA00};
    static const uint16_t kImmOps[] = {0xA000, 0xA100, 0xA400, 0xA500, 0xA800, 0xA900,
                                       0xB000, 0xB100, 0xB400, 0xB500, 0xB800, 0xB900};
    const uint32_t i = R(limit), j = R(limit);
#ifdef KZFS_KZ80
    if (R(8) == 0) {
      a_.Op((0x97C0 + R(3) * 0x10) | i);  // SRCH0, SRCH1, SRCHC
      return;
    }
#endif
    switch (R(6)) {
      case 0:
      case 1: a_.Op(kRegOps[R(sizeof(kRegOps) / 2)] | j << 4 | i); break;
      case 2:
      case 3: a_.Op(kImmOps[R(sizeof(kImmOps) / 2)] | R(16) << 4 | i); break;
      case 4: a_.Op(0x9780 | R(4) << 4 | i); break;              // EXTSB .. EXTUH
      default: a_.Op(R(2) ? 0xC000 | R(256) << 4 | i : 0xB700 | R(6) << 4 | i); break;  // LDI:8, MOV Rs,Ri
    }
  }
  void Body(int n, uint32_t limit = 11) {
    for (int k = 0; k < n; ++k) Alu(limit);
  }

  void Block() {
    switch (R(24)) {
      case 0: case 1: case 2: Body(1 + int(R(3))); break;
      case 3: {  // immediates and dedicated registers
        switch (R(6)) {
          case 0: a_.Op(0x9B00 | R(16) << 4 | D()); a_.Op(R(65536)); break;  // LDI:20
          case 1: a_.Ldi32(EdgeValue(rng_), D()); break;
          case 2: a_.Op(0xB300 | (R(2) ? 1 : 4 + R(2)) << 4 | D()); break;  // MOV Ri,RP/MDH/MDL
          case 3: a_.Op(0x1710 | D()); break;                               // MOV PS,Ri
          case 4: a_.Ldi32(Ps(), 12); a_.Op(0x071C); break;                 // MOV R12,PS
          default: a_.Op(0x9FA0); break;                                    // NOP
        }
        break;
      }
      case 4: {  // @Rj loads and stores
        static const uint16_t kOps[] = {0x0400, 0x0500, 0x0600, 0x1400, 0x1500, 0x1600};
        const uint32_t k = R(6), size = k % 3 == 0 ? 4 : k % 3 == 1 ? 2 : 1;
        a_.Ldi32(Addr(size), 12);
        a_.Op(kOps[k] | 12 << 4 | (R(4) == 0 ? 12 : D()));
        break;
      }
      case 5: {  // @(R13,Rj)
        static const uint16_t kOps[] = {0x0000, 0x0100, 0x0200, 0x1000, 0x1100, 0x1200};
        const uint32_t k = R(6), size = k % 3 == 0 ? 4 : k % 3 == 1 ? 2 : 1;
        a_.Ldi32(kRam + 0x100, 13);
        a_.Op(0xC000 | (R(200) & ~(size - 1)) << 4 | 12);
        a_.Op(kOps[k] | 12 << 4 | (R(6) == 0 ? 13 : D()));
        break;
      }
      case 6: {  // @(R14,disp) and @(R15,udisp6)
        const uint32_t k = R(8);
        if (k < 6) {
          static const uint16_t kOps[] = {0x2000, 0x3000, 0x4000, 0x5000, 0x6000, 0x7000};
          a_.Ldi32(kRam + 0x400, 14);
          a_.Op(kOps[k] | R(256) << 4 | D());
        } else {
          a_.Op((k == 6 ? 0x0300 : 0x1300) | R(16) << 4 | D());
        }
        break;
      }
      case 7: {  // read-modify-write at R12
        static const uint16_t kOps[] = {0x8400, 0x8500, 0x8600, 0x9400, 0x9500, 0x9600, 0x9C00, 0x9D00, 0x9E00};
        const uint32_t k = R(9), size = k % 3 == 0 ? 4 : k % 3 == 1 ? 2 : 1;
        a_.Ldi32(Addr(size), 12);
        a_.Op(kOps[k] | D() << 4 | 12);
        break;
      }
      case 8: {  // bit operations and XCHB at R12
        static const uint16_t kOps[] = {0x8000, 0x8100, 0x8800, 0x8900, 0x9000, 0x9100, 0x9800, 0x9900};
        a_.Ldi32(Addr(1), 12);
        if (R(5) == 0) a_.Op(0x8A00 | 12 << 4 | D());
        else a_.Op(kOps[R(8)] | R(16) << 4 | 12);
        break;
      }
      case 9: {  // DMOV
        static const uint16_t kOps[] = {0x0800, 0x0900, 0x0A00, 0x0B00, 0x0C00, 0x0D00, 0x0E00,
                                        0x1800, 0x1900, 0x1A00, 0x1B00, 0x1C00, 0x1D00, 0x1E00};
        const uint32_t k = R(14);
        a_.Ldi32(Addr(4), 13);
        a_.Op(kOps[k] | Dir());
        if (k == 3) a_.Op(0x1B00 | Dir());  // pop what was pushed
        if (k == 10) a_.Op(0x0B00 | Dir());
        break;
      }
      case 10: case 11: StackPair(); break;
      case 12: {  // conditional branch forward, plain or delayed
        const int over = a_.Label();
        const bool d = R(2);
        if (d) a_.Ldi32(Addr(4), 12);
        a_.Branch(R(16), d, over);
        if (d) Slot(true);
        Body(1 + int(R(3)));
        a_.Bind(over);
        break;
      }
      case 13: {  // counted loop
        const int top = a_.Label();
        a_.Op(0xC000 | (1 + R(4)) << 4 | 11);
        a_.Bind(top);
        Body(1 + int(R(3)), 11);
        a_.Op(0xA5F0 | 11);  // ADD2 #-1,R11
        const bool d = R(2);
        a_.Branch(3, d, top);  // BNE
        if (d) Alu();
        break;
      }
      case 14: case 15: Call(); break;
      case 16: {  // JMP @R12, JMP:D @R12
        const int over = a_.Label();
        a_.Ldi32Label(over, 12);
        const bool d = R(2);
        a_.Op(d ? 0x9F0C : 0x970C);
        if (d) Alu();
        Body(1 + int(R(2)));
        a_.Bind(over);
        break;
      }
      case 17: {  // INT #u8 and INTE with handlers ending in RETI
        const bool inte = R(3) == 0;
        const uint32_t u = 0x20 + R(0xD0);
        const int handler = a_.Label();
        const uint32_t vector = 0x000FFC00 + (inte ? 0x3D8 : 0x3FC - 4 * u);
        if (!vectors_.count(vector)) {
          a_.Op(inte ? 0x9F30 : 0x1F00 | u);
          subs_.push_back([this, handler, vector] {
            a_.Bind(handler);
            vectors_[vector] = a_.Here();
            Body(1 + int(R(3)));
            a_.Op(0x9730);
          });
        }
        break;
      }
      case 18: Division(); break;
      case 19: {  // CCR and ILM
        switch (R(3)) {
          case 0: a_.Op(0x8300 | (R(256) | 0xC0)); break;  // ANDCCR
          case 1: a_.Op(0x9300 | R(0x40)); break;          // ORCCR
          default: a_.Op(0x8700 | R(32)); break;           // STILM
        }
        break;
      }
      default: Body(1); break;
    }
  }

  void StackPair() {
    switch (R(8)) {
      case 0:  // ST R15,@-R15 is left out: simlink stores R15 before the decrement
        a_.Op(0x1700 | D());
        Body(int(R(2)));
        a_.Op(0x0700 | D());
        break;
      case 1: {
        const uint32_t s = R(6);
        a_.Op(0x1780 | s);
        a_.Op(0x0780 | s);
        break;
      }
      case 2:
        a_.Op(0x1790);
        Body(int(R(2)));
        a_.Op(0x0790);
        break;
      case 3:
        a_.Op(0x0F00 | R(16));
        a_.Op(0x1300 | R(4) << 4 | D());  // ST Ri,@(R15,udisp6) into the frame
        a_.Op(0x9F90);
        break;
      case 4: {
        const uint32_t list = R(256);
        uint32_t mirror = 0;
        for (int b = 0; b < 8; ++b)
          if (list & (1u << b)) mirror |= 0x80u >> b;
        a_.Op(0x8E00 | list);
        Body(int(R(2)));
        a_.Op(0x8C00 | mirror);
        break;
      }
      case 5: {
        const uint32_t list = R(256);
        uint32_t mirror = 0;
        for (int b = 0; b < 8; ++b)
          if (list & (1u << b)) mirror |= 0x80u >> b;
        a_.Op(0x8F00 | list);
        a_.Op(0x8D00 | mirror);
        break;
      }
      case 6: {
        const uint32_t n = 1 + R(60);
        a_.Op(0xA300 | ((0x100 - n) & 0xFF));
        a_.Op(0xA300 | n);
        break;
      }
      default:
        a_.Op(0x1700 | D());
        a_.Op(0x0300 | R(2) << 4 | D());  // LD @(R15,udisp6),Ri over the pushed word
        a_.Op(0x0700 | D());
        break;
    }
  }

  // Calls to a subroutine placed after the program: by label or register,
  // plain or delayed; it returns with RET or RET:D.
  void Call() {
    const int sub = a_.Label();
    const uint32_t how = R(4);
    if (how >= 2) a_.Ldi32Label(sub, 12);
    if (how == 1) a_.Ldi32(Addr(4), 12);
    switch (how) {
      case 0: a_.CallLabel(false, sub); break;
      case 1: a_.CallLabel(true, sub); Slot(true); break;
      case 2: a_.Op(0x971C); break;
      default: a_.Op(0x9F1C); Slot(); break;
    }
    const bool frame = R(2);
    subs_.push_back([this, sub, frame] {
      a_.Bind(sub);
      if (frame) a_.Op(0x0F00 | R(8));
      Body(1 + int(R(3)));
      if (frame) a_.Op(0x9F90);
      if (R(2)) {
        a_.Op(0x9F20);  // RET:D
        Alu();
      } else {
        a_.Op(0x9720);
      }
    });
  }
  // A delay slot: a register instruction, a copy of RP, or (memory, with
  // R12 holding a RAM address) a load, store or read-modify-write at R12.
  void Slot(bool memory = false) {
    static const uint16_t kMemoryOps[] = {0x04C0, 0x05C0, 0x06C0, 0x14C0, 0x15C0, 0x16C0, 0x84C0, 0x9EC0};
    const uint32_t k = R(memory ? 4 : 3);
    if (k == 0) a_.Op(0xB710 | D());  // MOV RP,Ri
    else if (k == 3) {
      const uint16_t op = kMemoryOps[R(8)];
      a_.Op(op >= 0x8000 ? (op & 0xFF0F) | D() << 4 | 12 : op | D());
    } else Alu();
  }

  void Division() {
    const bool signedDiv = R(2);
    uint32_t divisor = EdgeValue(rng_);
    if (divisor == 0) divisor = 7;
    a_.Ldi32(EdgeValue(rng_), 0);
    a_.Op(0xB350);  // MOV R0,MDL
    a_.Ldi32(divisor, 1);
    a_.Op(signedDiv ? 0x9741 : 0x9751);
    for (int k = 0; k < 32; ++k) a_.Op(0x9761);
    if (signedDiv) {
      a_.Op(0x9771);
      a_.Op(0x9F60);
      a_.Op(0x9F70);
    }
  }

  std::mt19937 rng_;
  Asm a_;
  std::vector<std::function<void()>> subs_;
  std::map<uint32_t, uint32_t> vectors_;
};

std::string Hex(uint32_t v) {
  std::ostringstream s;
  s << "0x" << std::hex << std::uppercase << v;
  return s.str();
}

std::string Listing(const Program& p) {
  std::ostringstream s;
  for (size_t k = 0; k < p.words.size(); ++k) {
    const InsnRow* row = RowOf(p.words[k]);
    s << Hex(kCodeBase + 2 * uint32_t(k)) << ' ' << std::hex << std::setw(4) << std::setfill('0') << p.words[k]
      << ' ' << (row ? row->name : "-") << '\n';
  }
  return s.str();
}

// The forms whose cycles the two simulators define apart, on plain memory
// (one access cycle): simlink's count and the engine's. LDM and STM: simlink
// one per listed register plus one, the engine the last word's access.
struct CycleDifference {
  uint16_t match, mask;
  uint32_t simlink, fastsim;  // simlink ~0: the register-list rule
};
constexpr CycleDifference kCycleDifferences[] = {
    {0x8800, 0xFE00, 2, 3},   // BTSTL, BTSTH: 2 | base 2 + the read
    {0x0B00, 0xFF00, 2, 3},   // DMOV @dir10,@-R15: 2 | base 1 + read + write
    {0x0C00, 0xFF00, 2, 3},   // DMOV @dir10,@R13+
    {0x0D00, 0xFF00, 2, 3},   // DMOVH @dir9,@R13+
    {0x0E00, 0xFF00, 2, 3},   // DMOVB @dir8,@R13+
    {0x1B00, 0xFF00, 2, 3},   // DMOV @R15+,@dir10
    {0x1C00, 0xFF00, 2, 3},   // DMOV @R13+,@dir10
    {0x1D00, 0xFF00, 2, 3},   // DMOVH @R13+,@dir9
    {0x1E00, 0xFF00, 2, 3},   // DMOVB @R13+,@dir8
    {0x1F00, 0xFF00, 6, 3},   // INT #u8: 6 | base 2 + the vector read
    {0x9F30, 0xFFF0, 6, 5},   // INTE: 6 | base 2 + two writes + the vector read
    {0x0790, 0xFFF0, 3, 1},   // LD @R15+,PS: 3 | exactly 1
    {0x0710, 0xFFF0, 1, 0},   // MOV Ri,PS: 1 | 0
    {0x8C00, 0xFC00, ~0u, 0}, // LDM0, LDM1, STM0, STM1
};
// Both simulators' cycles of one step of the instruction word w on plain
// memory, simlink's count given for the forms on which they agree.
std::pair<uint32_t, uint32_t> ExpectedCycles(uint16_t w, uint32_t simlink) {
  for (const CycleDifference& d : kCycleDifferences) {
    if ((w & d.mask) != d.match) continue;
    if (d.simlink != ~0u) return {d.simlink, d.fastsim};
    const uint32_t n = uint32_t(__builtin_popcount(w & 0xFF));
    return {n + 1, n ? 1u : 0u};
  }
  return {simlink, simlink};
}

const char* const kRegNames[24] = {"R0", "R1", "R2", "R3", "R4", "R5", "R6", "R7", "R8", "R9", "R10", "R11",
                                   "R12", "R13", "R14", "R15", "TBR", "RP", "SSP", "USP", "MDH", "MDL", "PS", "PC"};

class Lockstep : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* root = std::getenv("KVTOOL");
    module_ = new kzsys::ModuleHandle;
    ASSERT_TRUE(module_->open(std::string(root ? root : ".") + "/bin/simlink.so")) << module_->error();
  }
  static void TearDownTestSuite() {
    delete module_;
    module_ = nullptr;
  }
  template <class Fn>
  static Fn F(const char* name) {
    Fn f = module_->function<Fn>(name);
    if (!f) ADD_FAILURE() << name << " is not exported";
    return f;
  }

  void MapBoth(uint32_t start, uint32_t end, uint32_t attr) {
    UmMapArea a{};
    a.start.offset = start;
    a.end = end;
    a.attribute = attr;
    ASSERT_EQ(F<decltype(&PqdiMapSet)>("PqdiMapSet")(&a), 0);
    ASSERT_EQ(MapArea(start, end, attr), kOk);
  }
  void WriteBoth(uint32_t address, const std::vector<uint8_t>& bytes) {
    for (size_t at = 0; at < bytes.size(); at += 0x1000) {
      const uint16_t n = uint16_t(std::min<size_t>(0x1000, bytes.size() - at));
      const TargetAddress t{address + uint32_t(at), 0, 0};
      ASSERT_EQ(F<decltype(&PqdiMemWrite)>("PqdiMemWrite")(&t, 0, n, bytes.data() + at), 0);
      ASSERT_EQ(WriteMemoryForDebugger(address + uint32_t(at), n, bytes.data() + at), kOk);
    }
  }
  static std::vector<uint8_t> Word(uint32_t v) {
    return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  }

  void Load(const Program& p) {
    ASSERT_EQ(F<decltype(&PqdiDllInitialize)>("PqdiDllInitialize")(host_.Tables()), 0);
#ifdef KZFS_KZ80
    ASSERT_EQ(F<decltype(&PqdiEnvSetChip)>("PqdiEnvSetChip")(kChip), 0);
#endif
    ASSERT_EQ(F<decltype(&PqdiInitialize)>("PqdiInitialize")(), 0);
    InitEngine();
    if (plugin_) {
      // Bound before the map: its hook on every halfword.
      SetPluginAccessHook(QuietHook);
      g.pluginActive = 1;
    }
    MapBoth(0x00040, 0x003EF, PQDI_ATTR_READ | PQDI_ATTR_WRITE);
    MapBoth(kCodeBase, 0x1FFFF, PQDI_ATTR_READ | PQDI_ATTR_WRITE | PQDI_ATTR_CODE);
    MapBoth(kRam, 0x2FFFF, PQDI_ATTR_READ | PQDI_ATTR_WRITE);
    MapBoth(kVectorPage, 0xFFFFF, PQDI_ATTR_READ | PQDI_ATTR_WRITE);
    std::vector<uint8_t> code;
    for (uint16_t w : p.words) code.insert(code.end(), {uint8_t(w >> 8), uint8_t(w)});
    WriteBoth(kCodeBase, code);
    for (int k = 0; k < 3; ++k) WriteBoth(kAreas[k].start, p.memory[k]);
    for (const auto& [vector, handler] : p.vectors) WriteBoth(vector, Word(handler));
    WriteBoth(0xFFFFC, Word(kCodeBase));
    ASSERT_EQ(F<decltype(&PqdiExecResetMCU)>("PqdiExecResetMCU")(0), 0);
    // PS first: S decides which stack pointer R15 is.
    static const int kOrder[] = {22, 18, 19, 16, 17, 20, 21, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 23};
    auto write = F<decltype(&PqdiRegWrite)>("PqdiRegWrite");
    for (int n : kOrder) {
      ASSERT_EQ(write(uint32_t(n), p.regs[size_t(n)]), 0) << n;
      ASSERT_EQ(WriteRegisterByNumber(uint32_t(n), p.regs[size_t(n)]), kOk) << n;
    }
    host_.ClearErrors();
  }

  // The first difference between the two simulators, or "".
  std::string Difference() {
    uint32_t sim[24], fs[24];
    F<decltype(&PqdiRegReadAll)>("PqdiRegReadAll")(sim);
    ReadAllRegisters(fs);
    std::ostringstream s;
    for (int n = 0; n < 24; ++n)
      if (sim[n] != fs[n]) {
        s << kRegNames[n] << ": simlink " << Hex(sim[n]) << ", fastsim " << Hex(fs[n]);
        return s.str();
      }
    auto read = F<decltype(&PqdiMemRead)>("PqdiMemRead");
    for (const Area& a : kAreas) {
      std::vector<uint8_t> x(a.size), y(a.size);
      const TargetAddress t{a.start, 0, 0};
      uint16_t n = uint16_t(a.size);
      read(&t, 0, &n, x.data());
      ReadMemoryForDebugger(a.start, a.size, y.data());
      for (uint32_t k = 0; k < a.size; ++k)
        if (x[k] != y[k]) {
          s << "byte " << Hex(a.start + k) << ": simlink " << Hex(x[k]) << ", fastsim " << Hex(y[k]);
          return s.str();
        }
    }
    return "";
  }

  // Runs one program in lock-step; the rows the engine executed are added
  // to reached. False with a failure printed at the first difference.
  //
  // With interrupts, the two requests are raised on both simulators at the
  // same instruction boundaries: the periodic one every few steps, the
  // external one once. Both accept after the next instruction when I and
  // the ILM allow, and keep a masked request. (A timer counted in cycles
  // cannot be compared this way: the two simulators charge the interrupt
  // entry and RETI different cycles.)
  //
  // With loops, the program is a generated loop and the engine runs it in
  // go slices of 1 to 150 instructions (its threaded loop and traces),
  // simlink as many steps; the requests are raised at slice starts.
  //
  // With a period, the periodic interrupt repeats every period cycles
  // instead: the engine's own timed request, and on simlink the host's
  // count of the cycles simlink reports as the debugger keeps it (due once
  // the count reaches the period, taken back by whole periods at the
  // entry). The cycles are compared after every step (or slice), and the
  // handler's entries counted on both (entered_, in steps).
  //
  // With trace, the loops run with the engine's flow trace on, its ring's
  // index started near the end so that it goes round: after every slice the
  // records it appended are the branches simlink took in its steps (a step
  // that does not end after its instruction), in order, with their address,
  // target, the cycles before them and their kind.
  bool RunProgram(uint32_t seed, std::set<const InsnRow*>& reached, bool interrupts = false, bool loops = false,
                  uint32_t period = 0, bool masked = false, bool trace = false) {
    Generator gen(seed);
    const Program p = loops || period ? gen.MakeLoop(masked) : gen.Make();
    Load(p);
    if (HasFatalFailure()) return false;
    // Requests raised and not yet taken, the newest first as the engine
    // keeps them; simlink's host reports the first its ILM test allows.
    std::vector<uint32_t> raised;
    uint8_t level[2] = {};
    const uint32_t every = 7 + seed % 23, external = 3 + seed * 37 % 200;
    if (interrupts || period) {
      // The chip's interrupt control registers, as the debugger gives them:
      // 48 ICRs from 0x440, one per interrupt number.
      constexpr uint32_t kIcrBase = 0x440, kIcrCount = 48;
      const TargetAddress base{kIcrBase, 0, 0};
      F<decltype(&PqdiEnvSetICRStartAddr)>("PqdiEnvSetICRStartAddr")(&base);
      F<decltype(&PqdiEnvSetMaxINT)>("PqdiEnvSetMaxINT")(kIcrCount);
      ChipValues chip = g.chip;
      chip.icrBase = kIcrBase;
      chip.icrCount = kIcrCount;
      for (uint32_t n = 0; n < kIcrCount; ++n) chip.irqIcr[n] = uint8_t(n);
      SetChipValues(chip);
      if (MapChipRegisters() != kOk) return ADD_FAILURE() << "chip registers", false;
      ClearIntLists();  // as the engine's open: interrupt processing on
      auto icr = F<decltype(&PqdiEnvGetAdrIcr)>("PqdiEnvGetAdrIcr");
      auto write = F<decltype(&PqdiMemWrite)>("PqdiMemWrite");
      const uint32_t ints[2] = {kPeriodicInt, kExternalInt};
      for (int k = 0; k < 2; ++k) {
        const uint8_t v = uint8_t(k == 0 ? 0x18 + seed % 6 : 0x12 + seed % 4);
        const TargetAddress at{kIcrBase + ints[k], 0, 0};
        if (write(&at, 0, 1, &v) != 0 || WriteMemoryUnits(at.offset, 1, 1, &v) != kOk)
          return ADD_FAILURE() << "ICR write", false;
        uint8_t b = 0;
        TargetAddress where{};
        icr(ints[k], &b, &where);
        uint8_t e = 0;
        ReadMemoryForDebugger(at.offset, 1, &e);
        if (where.offset != at.offset || b != e) return ADD_FAILURE() << "ICR " << Hex(b) << " " << Hex(e), false;
        level[k] = b & 31;
      }
      auto check = F<decltype(&PqdiEnvCheckILM)>("PqdiEnvCheckILM");
      acks_ = 0;
      if (period) {
        timerCount_ = 0;
        host_.advance = [this](uint32_t n) {
          timerCount_ += n;
          return 0;
        };
        host_.nextInterrupt = [this, period, &level, check]() -> int {
          return timerCount_ >= period && check(level[0]) ? int(kPeriodicInt) : -1;
        };
        host_.ackInterrupt = [this, period](int) {
          ++acks_;
          while (timerCount_ >= period) timerCount_ -= period;
          return 0;
        };
        SetInterrupt(kPeriodicInt + 16, level[0], period, 0x81);
      }
    }
    if (interrupts) {
      auto check = F<decltype(&PqdiEnvCheckILM)>("PqdiEnvCheckILM");
      host_.nextInterrupt = [&raised, &level, check]() -> int {
        for (uint32_t n : raised)
          if (check(level[n == kPeriodicInt ? 0 : 1])) return int(n);
        return -1;
      };
      host_.ackInterrupt = [this, &raised](int n) {
        ++acks_;
        raised.erase(std::find(raised.begin(), raised.end(), uint32_t(n)));
        return 0;
      };
    }
    auto raise = [&](uint32_t n) {
      // A request raised again moves to the front, as the engine replaces it there.
      raised.erase(std::remove(raised.begin(), raised.end(), n), raised.end());
      raised.insert(raised.begin(), n);
      SetInterrupt(n + 16, level[n == kPeriodicInt ? 0 : 1], 0, 0x80);
    };
    auto start = F<decltype(&PqdiExecStepMCU)>("PqdiExecStepMCU");
    auto one = F<decltype(&PqdiExecOneMCU)>("PqdiExecOneMCU");
    auto status = F<decltype(&PqdiExecReadStatusMCU)>("PqdiExecReadStatusMCU");
    auto cycleRecord = F<decltype(&PqdiOtherGetCycle)>("PqdiOtherGetCycle");
    // A period shorter than every handler keeps the program in its handler
    // (taken again at each RETI): it runs as far as the steps go.
    const bool storm = period && period <= 11;
    std::string diff = Difference();
    int step = 0;
    std::mt19937 slices(seed);
    // The cycles counted since the start, on each.
    uint32_t counters[20] = {};
    cycleRecord(counters);
    const uint32_t simStart = counters[11];
    const uint64_t engineStart = g.cycleCount;
    auto cyclesDiffer = [&]() -> std::string {
      cycleRecord(counters);
      const uint32_t sim = counters[11] - simStart, fs = uint32_t(g.cycleCount - engineStart);
      if (sim == fs) return "";
      return "cycles since the start: simlink " + std::to_string(sim) + ", fastsim " + std::to_string(fs);
    };
    const uint32_t handler = p.vectors.count(VectorWord(kPeriodicInt)) ? p.vectors.at(VectorWord(kPeriodicInt)) : 0;
    entered_[0] = entered_[1] = 0;
    auto regRead = F<decltype(&PqdiRegRead)>("PqdiRegRead");
    auto memRead = F<decltype(&PqdiMemRead)>("PqdiMemRead");
    auto insLen = F<decltype(&PqdiDecodeInsLen)>("PqdiDecodeInsLen");
    uint64_t recorded = 0;  // records the engine appended in all
    const uint32_t ringStart = kTraceSize - 1 - seed * 97 % 400;
    if (trace) {
      SetTraceControl(0x08, nullptr, 0, 0);
      g.traceIndex = ringStart;
    }
    for (; loops && diff.empty() && step < (storm ? 300 : 3000) && g.pc != p.end; ++step) {
      const uint32_t before = g.pc, n = 1 + slices() % 150;
      if (interrupts && step % 3 == 0) raise(kPeriodicInt);
      if (interrupts && step == 5) raise(kExternalInt);
      std::vector<TraceRecord> taken;  // simlink's, as the engine records them
      for (uint32_t k = 0; k < n; ++k) {
        uint32_t from = 0, cycles = 0;
        if (trace) {
          regRead(23, &from);
          cycleRecord(counters);
          cycles = counters[11] - simStart;
        }
        start();
        PqdiExecStatus st{};
        for (int i = 0; i < 100; ++i) {
          one();
          status(&st);
          if (st.runState != 10) break;
        }
        if (!trace) continue;
        uint32_t to = 0;
        regRead(23, &to);
        uint8_t code[6] = {};
        const TargetAddress at{from, 0, 0};
        uint16_t six = 6;
        memRead(&at, 0, &six, code);
        if (to != from + uint32_t(insLen(code)))
          taken.push_back(TraceRecord{from, to, cycles, 0, uint16_t(((code[0] << 8 | code[1]) & 0xFFF0) | 1)});
      }
      g.instructionsPerSlice = n;
      RunGoSlice();
      if ((g.runResult & 0xFF00) != 0x100) diff = "engine stopped with result " + Hex(g.runResult) + " at " + Hex(g.pc);
      if (diff.empty()) diff = Difference();
      if (diff.empty() && trace) {
        recorded += taken.size();
        const uint64_t end = ringStart + recorded;
        if (g.traceIndex != end % kTraceSize || g.traceWrapped != (end >= kTraceSize ? 1 : 0))
          diff = "trace index " + std::to_string(g.traceIndex) + (g.traceWrapped ? " wrapped" : "") + ", simlink took " +
                 std::to_string(recorded) + " branches from " + std::to_string(ringStart);
        for (size_t j = 0; diff.empty() && j < taken.size(); ++j) {
          const TraceRecord& t = g.traceBuffer[(end - taken.size() + j) % kTraceSize];
          const TraceRecord& w = taken[j];
          const uint64_t at = (uint64_t(t.cycHi) << 32 | t.cycLo) - engineStart;
          if (t.insnAddress != w.insnAddress || t.data != w.data || at != w.cycLo || t.opKind != w.opKind)
            diff = "flow record " + std::to_string(j) + " of " + std::to_string(taken.size()) + ": fastsim " +
                   Hex(t.insnAddress) + " -> " + Hex(t.data) + " at " + std::to_string(at) + " kind " + Hex(t.opKind) +
                   ", simlink " + Hex(w.insnAddress) + " -> " + Hex(w.data) + " at " + std::to_string(w.cycLo) +
                   " kind " + Hex(w.opKind);
        }
      }
      if (diff.empty() && period) diff = cyclesDiffer();
      if (!diff.empty()) diff = "slice " + std::to_string(step) + " of " + std::to_string(n) + " from " + Hex(before) + ": " + diff;
    }
    for (; !loops && diff.empty() && step < (storm ? 3000 : 20000) && g.pc != p.end; ++step) {
      const uint32_t before = g.pc;
      if (interrupts && step % every == 0) raise(kPeriodicInt);
      if (interrupts && uint32_t(step) == external) raise(kExternalInt);
      // The cycle counters before the step, when its cycles are compared.
      const bool cycles = !interrupts && !plugin_;
      uint32_t counters[20] = {};
      if (cycles) cycleRecord(counters);
      const uint64_t engineCycles = g.cycleCount;
      uint16_t word = 0;
      if (uint8_t b[2]; ReadMemoryForDebugger(g.pc, 2, b) == kOk) word = uint16_t(b[0] << 8 | b[1]);
      // One step as the debugger makes it: start, then run until the state
      // is no longer 10.
      start();
      PqdiExecStatus st{};
      for (int k = 0; k < 100; ++k) {
        one();
        status(&st);
        if (st.runState != 10) break;
      }
      if (uint32_t pc = 0; F<decltype(&PqdiRegRead)>("PqdiRegRead")(23, &pc) == 0 && handler && pc == handler)
        ++entered_[0];
      for (int k = 0; k < 2; ++k) {
        uint16_t w = 0;
        uint8_t b[2];
        if (ReadMemoryForDebugger(g.pc, 2, b) == kOk) w = uint16_t(b[0] << 8 | b[1]);
        const uint32_t at = g.pc;
        if (const InsnRow* row = RowOf(w)) reached.insert(row);
        RunStep();
        if ((g.runResult & 0xFF00) != 0x100) {
          diff = "engine stopped with result " + Hex(g.runResult) + " at " + Hex(g.pc);
          break;
        }
        // A delayed branch not taken: its slot is the engine's next step.
        const InsnRow* row = RowOf(w);
        const bool delayed = row && ((row->flags & kRowDelay) || (w >> 8) == 0xF1);
        if (!(delayed && g.pc == at + 2)) break;
      }
      if (handler && g.pc == handler) ++entered_[1];
      if (diff.empty()) diff = Difference();
      if (diff.empty() && cycles) {
        const uint32_t simBefore = counters[11];
        cycleRecord(counters);
        const uint32_t sim = counters[11] - simBefore, fs = uint32_t(g.cycleCount - engineCycles);
        const auto [wantSim, wantFs] = ExpectedCycles(word, sim);
        if (sim != wantSim || fs != wantFs)
          diff = "cycles of " + Hex(word) + ": simlink " + std::to_string(sim) + " (" + std::to_string(wantSim) +
                 " expected), fastsim " + std::to_string(fs) + " (" + std::to_string(wantFs) + " expected)";
      }
      if (!diff.empty()) diff = "step " + std::to_string(step) + " from " + Hex(before) + ": " + diff;
    }
    if (diff.empty() && g.pc != p.end && !storm) diff = "did not reach the end at " + Hex(p.end);
    if (diff.empty() && period) diff = cyclesDiffer();
    if (diff.empty() && entered_[0] != entered_[1])
      diff = "handler entered " + std::to_string(entered_[0]) + " times on simlink, " + std::to_string(entered_[1]) +
             " on fastsim";
    host_.nextInterrupt = nullptr;
    host_.ackInterrupt = nullptr;
    host_.advance = nullptr;
    if (period) SetInterrupt(kPeriodicInt + 16, 0, 0, 0);
    if (!diff.empty()) {
      ADD_FAILURE() << "seed " << seed << ": " << diff << "\nprogram:\n" << Listing(p);
      return false;
    }
    return true;
  }

  // A plug-in that sees everything and changes nothing: the engine with it
  // bound must still agree with simlink.
  static inline uint64_t pluginEvents_ = 0;
  static int QuietStart(YissInsRecord*) { return ++pluginEvents_, 0; }
  static int QuietEnd(uint32_t) { return ++pluginEvents_, 0; }
  static int QuietRead(YissReadRecord*) { return ++pluginEvents_, 1; }
  static int QuietWrite(YissWriteRecord*) { return ++pluginEvents_, 1; }
  static uint32_t QuietHook(uint32_t, uint32_t*, uint32_t, uint32_t, uint32_t, uint32_t* wait, uint32_t) {
    ++pluginEvents_;
    *wait = 0;
    return 1;
  }
  void BindQuietPlugin(bool on) {
    plugin_ = on;
    g.pluginInsStart = on ? QuietStart : nullptr;
    g.pluginInsEnd = on ? QuietEnd : nullptr;
    g.pluginReadEvent = on ? QuietRead : nullptr;
    g.pluginWriteEvent = on ? QuietWrite : nullptr;
    g.pluginEnabled = on ? 1 : 0;
    if (!on) {
      g.pluginActive = 0;
      SetPluginAccessHook(nullptr);
    }
  }

  kzframe::testing::FakeHost host_;
  bool plugin_ = false;
  int acks_ = 0;  // interrupts simlink entered in the last program
  int entered_[2] = {};  // steps ending at the periodic handler's start: simlink, fastsim
  uint64_t timerCount_ = 0;  // the host's count of simlink's cycles for the repeating request
  static kzsys::ModuleHandle* module_;
};
kzsys::ModuleHandle* Lockstep::module_ = nullptr;

// The documented differences, one row each, run on both simulators: what
// each gives is pinned.
TEST_F(Lockstep, DifferencesArePinned) {
  struct Row {
    const char* what;
    std::vector<uint16_t> words;
    std::vector<std::pair<int, uint32_t>> regs;  // over the defaults
    uint32_t steps;
    int reg;          // register compared, or -1: the word at 0x30000
    uint32_t simlink, fastsim;
  };
  const Row rows[] = {
      {"word load at 2 mod 4", {0x0412}, {{1, kRam + 2}}, 1, 2, 0x00010203, 0x02030405},
      {"undefined word below ILM 15", {0x0720, 0x9FA0}, {{22, 0x00040000}}, 1, 23, 0x10002, 0x10100},
      {"JMP keeps bit 0", {0x9701, 0x9FA0}, {{1, kCodeBase + 3}}, 1, 23, 0x10002, 0x10003},
      {"ADDC V of two stages", {0xA721}, {{22, 0x000F0001}, {1, 0xFFFFFFFF}, {2, 0x80000000}}, 1, 22,
       0x000F0009, 0x000F000B},
      {"ORCCR bits 7 and 6", {0x93C0}, {}, 1, 22, 0x000F00C0, 0x000F0000},
      {"ST R15,@-R15", {0x170F, 0x0701}, {}, 2, 1, kSsp, kSsp - 4},
      {"store to a read-only area", {0x1412}, {{1, 0x30000}, {2, 0x12345678}}, 1, -1, 0, 0x12345678},
  };
  for (const Row& row : rows) {
    Program p;
    p.words = row.words;
    p.words.push_back(0xE0FF);
    p.regs.assign(24, 0);
    p.regs[15] = p.regs[18] = kSsp;
    p.regs[19] = kUsp;
    p.regs[16] = 0x000FFC00;
    p.regs[22] = 0x000F0000;
    p.regs[23] = kCodeBase;
    for (const auto& [n, v] : row.regs) p.regs[size_t(n)] = v;
    for (int k = 0; k < 3; ++k) {
      p.memory[k].resize(kAreas[k].size);
      for (uint32_t b = 0; b < kAreas[k].size; ++b) p.memory[k][b] = uint8_t(b);
    }
    p.vectors[0x000FFFC4] = kCodeBase + 0x100;
    Load(p);
    if (HasFatalFailure()) return;
    MapBoth(0x30000, 0x3FFFF, PQDI_ATTR_READ);
    auto start = F<decltype(&PqdiExecStepMCU)>("PqdiExecStepMCU");
    auto one = F<decltype(&PqdiExecOneMCU)>("PqdiExecOneMCU");
    auto status = F<decltype(&PqdiExecReadStatusMCU)>("PqdiExecReadStatusMCU");
    for (uint32_t k = 0; k < row.steps; ++k) {
      start();
      PqdiExecStatus st{};
      for (int n = 0; n < 100; ++n) {
        one();
        status(&st);
        if (st.runState != 10) break;
      }
      RunStep();
    }
    uint32_t sim = 0, fs = 0;
    if (row.reg >= 0) {
      F<decltype(&PqdiRegRead)>("PqdiRegRead")(uint32_t(row.reg), &sim);
      ReadRegisterByNumber(uint32_t(row.reg), &fs);
    } else {
      uint8_t x[4] = {}, y[4] = {};
      const TargetAddress t{0x30000, 0, 0};
      uint16_t n = 4;
      F<decltype(&PqdiMemRead)>("PqdiMemRead")(&t, 0, &n, x);
      ReadMemoryForDebugger(0x30000, 4, y);
      sim = uint32_t(x[0]) << 24 | uint32_t(x[1]) << 16 | uint32_t(x[2]) << 8 | x[3];
      fs = uint32_t(y[0]) << 24 | uint32_t(y[1]) << 16 | uint32_t(y[2]) << 8 | y[3];
    }
    EXPECT_EQ(sim, row.simlink) << row.what << ": simlink " << Hex(sim);
    EXPECT_EQ(fs, row.fastsim) << row.what << ": fastsim " << Hex(fs);
  }
}

// Every instruction that pushes or pops, stopped by a guarded access, leaves
// SSP, USP and PS as it found them, stepped and in a go slice, so that
// running on from the stopped instruction moves nothing twice; R15 follows
// S. LEAVE sets R15 from R14 before its read, which running again repeats.
// 0x90000 and 0xEFFFC lie on absent pages, 0x3FC is not mapped.
TEST_F(Lockstep, GuardedStackAccessesKeepTheStackPointers) {
  constexpr uint32_t kPs = 0x000F0000, kPsUser = 0x000F0020, kRead = 0xD00, kWrite = 0xE00;
  struct Row {
    const char* what;
    uint16_t word;
    uint32_t ps, ssp, usp, r14, tbr;
    uint32_t result, stop;
    uint32_t sspAfter, uspAfter;  // ~0: as before
  };
  const uint32_t kSame = ~0u, kTbr = 0x000FFC00;
  const Row rows[] = {
      {"ST R1,@-R15", 0x1701, kPs, 0x90004, kUsp, 0, kTbr, kWrite, 0x90000, kSame, kSame},
      {"ST R1,@-R15 on USP", 0x1701, kPsUser, kSsp, 0x90004, 0, kTbr, kWrite, 0x90000, kSame, kSame},
      {"ST RP,@-R15", 0x1781, kPs, 0x90004, kUsp, 0, kTbr, kWrite, 0x90000, kSame, kSame},
      {"ST PS,@-R15", 0x1790, kPsUser, kSsp, 0x90004, 0, kTbr, kWrite, 0x90000, kSame, kSame},
      {"LD @R15+,R1", 0x0701, kPs, 0x90000, kUsp, 0, kTbr, kRead, 0x90000, kSame, kSame},
      {"LD @R15+,USP", 0x0783, kPsUser, kSsp, 0x90000, 0, kTbr, kRead, 0x90000, kSame, kSame},
      {"LD @R15+,PS", 0x0790, kPs, 0x90000, kUsp, 0, kTbr, kRead, 0x90000, kSame, kSame},
      {"DMOV @0x3EC,@-R15", 0x0BFB, kPs, 0x90004, kUsp, 0, kTbr, kWrite, 0x90000, kSame, kSame},
      {"DMOV @0x3EC,@-R15 on USP", 0x0BFB, kPsUser, kSsp, 0x90004, 0, kTbr, kWrite, 0x90000, kSame, kSame},
      {"DMOV @0x3FC,@-R15, its read guarded", 0x0BFF, kPs, kSsp, kUsp, 0, kTbr, kRead, 0x3FC, kSame, kSame},
      {"DMOV @R15+,@0x40", 0x1B10, kPs, 0x90000, kUsp, 0, kTbr, kRead, 0x90000, kSame, kSame},
      {"LDM0 (R0,R1), second word guarded", 0x8C03, kPs, 0x2FFFC, kUsp, 0, kTbr, kRead, 0x30000, kSame, kSame},
      {"LDM1 (R8,R9)", 0x8D03, kPsUser, kSsp, 0x90000, 0, kTbr, kRead, 0x90000, kSame, kSame},
      {"STM0 (R7,R6), second word guarded", 0x8E03, kPs, 0xF0004, kUsp, 0, kTbr, kWrite, 0xEFFFC, kSame, kSame},
      {"STM1 (R15)", 0x8F01, kPsUser, kSsp, 0x90004, 0, kTbr, kWrite, 0x90000, kSame, kSame},
      {"ENTER #4", 0x0F01, kPs, 0x90004, kUsp, 0x1234, kTbr, kWrite, 0x90000, kSame, kSame},
      {"LEAVE sets R15 from R14", 0x9F90, kPs, 0x20100, kUsp, 0x90000, kTbr, kRead, 0x90000, 0x90004, kSame},
      {"RETI", 0x9730, kPs, 0x90000, kUsp, 0, kTbr, kRead, 0x90000, kSame, kSame},
      {"RETI on USP", 0x9730, kPsUser, kSsp, 0x90000, 0, kTbr, kRead, 0x90000, kSame, kSame},
      {"INT #9", 0x1F09, kPs, 0x90008, kUsp, 0, kTbr, kWrite, 0x90004, kSame, kSame},
      {"INT #9 with S = 1 pushes on SSP", 0x1F09, kPsUser, 0x90008, kUsp, 0, kTbr, kWrite, 0x90004, kSame, kSame},
      {"INT #9, vector guarded", 0x1F09, kPsUser, kSsp, kUsp, 0, 0x90000, kRead, 0x903D8, kSame, kSame},
      {"INTE", 0x9F30, kPs, 0x90008, kUsp, 0, kTbr, kWrite, 0x90004, kSame, kSame},
      {"undefined word", 0x0720, kPsUser, 0x90008, kUsp, 0, kTbr, kWrite, 0x90004, kSame, kSame},
  };
  for (const Row& row : rows)
    for (const bool slice : {false, true}) {
      const std::string what = std::string(row.what) + (slice ? ", go slice" : ", step");
      Program p;
      p.words = {row.word, 0xE0FF};
      p.regs.assign(24, 0);
      p.regs[16] = row.tbr;
      p.regs[18] = row.ssp;
      p.regs[19] = row.usp;
      p.regs[14] = row.r14;
      p.regs[15] = (row.ps & 0x20) ? row.usp : row.ssp;
      p.regs[22] = row.ps;
      p.regs[23] = kCodeBase;
      for (int k = 0; k < 3; ++k) p.memory[k].assign(kAreas[k].size, 0);
      p.vectors[0x000FFFD8] = kCodeBase + 0x100;  // INT #9
      p.vectors[0x000FFFC4] = kCodeBase + 0x100;  // the undefined word
      Load(p);
      if (HasFatalFailure()) return;
      if (slice) {
        g.instructionsPerSlice = 1;
        RunGoSlice();
      } else {
        RunStep();
      }
      uint32_t ssp = 0, usp = 0, ps = 0, pc = 0;
      ReadRegisterByNumber(18, &ssp);
      ReadRegisterByNumber(19, &usp);
      ReadRegisterByNumber(22, &ps);
      ReadRegisterByNumber(23, &pc);
      EXPECT_EQ(Hex(g.runResult & 0xFF00), Hex(row.result)) << what;
      EXPECT_EQ(Hex(g.stopAddress), Hex(row.stop)) << what;
      EXPECT_EQ(Hex(ssp), Hex(row.sspAfter == kSame ? row.ssp : row.sspAfter)) << what;
      EXPECT_EQ(Hex(usp), Hex(row.uspAfter == kSame ? row.usp : row.uspAfter)) << what;
      EXPECT_EQ(Hex(ps), Hex(row.ps)) << what;
      EXPECT_EQ(Hex(pc), Hex(kCodeBase)) << what;
    }
}

// A fixed list of seeds; every defined form of the opcode map is reached.
TEST_F(Lockstep, GeneratedProgramsAgreeStepByStep) {
  std::set<const InsnRow*> reached;
  int failures = 0;
  for (uint32_t seed = 1; seed <= 40 && failures < 3; ++seed)
    if (!RunProgram(seed, reached)) ++failures;
  std::string missing;
  for (int r = 0; r < InsnRowCount(); ++r) {
    const InsnRow& row = InsnRows()[r];
    if (!reached.count(&row)) missing += " " + Hex(row.match) + " " + row.name;
  }
  EXPECT_EQ(missing, "") << "forms not reached";
}

// The same programs with a plug-in bound in the engine that reports every
// instruction, fetch and access and answers none of them.
TEST_F(Lockstep, GeneratedProgramsAgreeWithAPluginBound) {
  std::set<const InsnRow*> reached;
  int failures = 0;
  BindQuietPlugin(true);
  pluginEvents_ = 0;
  for (uint32_t seed = 1; seed <= 40 && failures < 3; ++seed)
    if (!RunProgram(seed, reached)) ++failures;
  BindQuietPlugin(false);
  EXPECT_GT(pluginEvents_, 40000u);
}

// The same programs with a periodic and an external interrupt request:
// entries, nesting, masking by I and the ILM, and RETI agree step by step.
TEST_F(Lockstep, GeneratedProgramsWithInterruptsAgreeStepByStep) {
  std::set<const InsnRow*> reached;
  int failures = 0, taken = 0;
  for (uint32_t seed = 1; seed <= 40 && failures < 3; ++seed) {
    if (!RunProgram(seed, reached, true)) ++failures;
    taken += acks_ > 0;
  }
  // Most programs take at least one of them (some run with I clear).
  EXPECT_GE(taken, 20);
}

// Generated loops run in go slices, where the engine's fast paths and
// traces take them, beside simlink stepped as many times: conditional
// branches inside the loops both ways, code the loop rewrites in its own
// trace, and the two requests raised between slices.
// Generated loops with a repeating request of several periods, some
// shorter than the handler, and loops that clear the I flag around three
// instructions: the same entries and cycles step by step, and in slices
// where the fast paths run up to the request's cycle.
TEST_F(Lockstep, RepeatingInterruptAgreesInEntriesAndCycles) {
  std::set<const InsnRow*> reached;
  int failures = 0, taken = 0, runs = 0;
  for (const uint32_t period : {20u, 37u, 50u, 100u, 3u, 7u, 11u})
    for (const bool masked : {false, true})
      for (const bool slices : {false, true})
        for (uint32_t seed = 1; seed <= 3 && failures < 3; ++seed) {
          if (!RunProgram(seed * 7 + period, reached, false, slices, period, masked)) ++failures;
          ++runs;
          taken += acks_ > 0;
        }
  EXPECT_GE(taken, runs * 3 / 4);
}

// Generated loops in go slices with the engine's flow trace on: the records
// its threaded loop and machine code write are simlink's taken branches.
TEST_F(Lockstep, GeneratedLoopsTraceTheBranchesSimlinkTakes) {
  std::set<const InsnRow*> reached;
  int failures = 0;
  for (uint32_t seed = 1; seed <= 30 && failures < 3; ++seed)
    if (!RunProgram(seed, reached, false, true, 0, false, true)) ++failures;
}

TEST_F(Lockstep, GeneratedLoopsAgreeInSlices) {
  std::set<const InsnRow*> reached;
  int failures = 0, taken = 0;
  for (uint32_t seed = 1; seed <= 30 && failures < 3; ++seed)
    if (!RunProgram(seed, reached, false, true)) ++failures;
  for (uint32_t seed = 1; seed <= 30 && failures < 3; ++seed) {
    if (!RunProgram(seed, reached, true, true)) ++failures;
    taken += acks_ > 0;
  }
  EXPECT_GE(taken, 10);
}

}  // namespace
}  // namespace kzfs
