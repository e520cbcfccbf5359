// Registers of the simulated CPU: CCR, the system condition bits and PS
// composed from the flags, the stack pointer that flag S selects (always in
// r[15], the other one kept aside), the engine's register numbers and the
// debugger's register ids.
#include "fastsim/engine.h"

namespace kzfs {

void SetFlagS(uint32_t s) {
  s &= 1;
  if (s == g.flagS) return;
  const uint32_t t = g.r[15];
  g.r[15] = g.otherSp;
  g.otherSp = t;
  g.flagS = s;
}

uint32_t ReadSsp() { return g.flagS ? g.otherSp : g.r[15]; }
uint32_t ReadUsp() { return g.flagS ? g.r[15] : g.otherSp; }
void WriteSsp(uint32_t v) { (g.flagS ? g.otherSp : g.r[15]) = v; }
void WriteUsp(uint32_t v) { (g.flagS ? g.r[15] : g.otherSp) = v; }

uint32_t ReadCcr() {
  return g.flagC | g.flagV << 1 | g.flagZ << 2 | g.flagN << 3 | g.flagI << 4 | g.flagS << 5 | g.flagCcr6 << 6;
}

void WriteCcr(uint32_t v) {
  g.flagC = v & 1;
  g.flagV = (v >> 1) & 1;
  g.flagZ = (v >> 2) & 1;
  g.flagN = (v >> 3) & 1;
  g.flagI = (v >> 4) & 1;
  if (g.ccrBit6Enabled) g.flagCcr6 = (v >> 6) & 1;
  SetFlagS((v >> 5) & 1);
}

uint32_t ReadScr() { return g.flagT | g.flagD0 << 1 | g.flagD1 << 2; }
void WriteScr(uint32_t v) {
  g.flagT = v & 1;
  g.flagD0 = (v >> 1) & 1;
  g.flagD1 = (v >> 2) & 1;
}

uint32_t ReadPs() { return (g.ilm & 31) << 16 | ReadScr() << 8 | ReadCcr(); }
void WritePs(uint32_t v) {
  g.ilm = (v >> 16) & 31;
  WriteScr((v >> 8) & 7);
  WriteCcr(v & 0x7F);
}

uint32_t ReadDedicated(uint32_t rs) {
  switch (rs) {
    case 0: return g.tbr;
    case 1: return g.rp;
    case 2: return ReadSsp();
    case 3: return ReadUsp();
    case 4: return g.mdh;
    default: return g.mdl;
  }
}

void WriteDedicated(uint32_t rs, uint32_t v) {
  switch (rs) {
    case 0: g.tbr = v; break;
    case 1: g.rp = v; break;
    case 2: WriteSsp(v); break;
    case 3: WriteUsp(v); break;
    case 4: g.mdh = v; break;
    default: g.mdl = v; break;
  }
}

uint32_t ReadRegisterByNumber(uint32_t n, uint32_t* out) {
  if (n == 0x600F) n = 15;
  if (n < 16) *out = g.r[n];
  else if (n <= 21) *out = ReadDedicated(n - 16);
  else if (n == 22) *out = ReadPs();
  else if (n == 23) *out = g.pc;
  else return kErrArgument;
  return kOk;
}

uint32_t WriteRegisterByNumber(uint32_t n, uint32_t v) {
  if (n == 0x600F) n = 15;
  if (n < 16) g.r[n] = v;
  else if (n <= 21) WriteDedicated(n - 16, v);
  else if (n == 22) WritePs(v);
  else if (n == 23) g.pc = v;
  else return kErrArgument;
  return kOk;
}

namespace {
uint32_t CcrBitOfId(uint32_t id) {
  switch (id) {
    case 0x2216: return 0;
    case 0x2316: return 1;
    case 0x2416: return 2;
    case 0x2516: return 3;
    case 0x2616: return 6;
    case 0x2716: return 5;
    case 0x2916: return 4;
    default: return 32;
  }
}
}  // namespace

// Ids 14, 17 and 0x600F read R14, RP and R15.
uint32_t ReadRegisterForDebugger(uint32_t id, uint32_t* out) {
  if (id <= 21 || id == 0x600F) return ReadRegisterByNumber(id, out);
  if (id == 22) { *out = ReadPs(); return kOk; }
  if (id == 23) { *out = g.pc; return kOk; }
  if (id == 0x2116) { *out = ReadPs() & 0xFF; return kOk; }
  if (id == 0x2C16) { *out = (ReadPs() >> 13) & 7; return kOk; }
  const uint32_t bit = CcrBitOfId(id);
  if (bit < 32) { *out = (ReadCcr() >> bit) & 1; return kOk; }
  return kErrArgument;
}

uint32_t WriteRegisterForDebugger(uint32_t id, uint32_t v) {
  if (id == 0x600F) return kOk;
  if (id == 17) { g.rp = v; return kOk; }
  if (id <= 21) return WriteRegisterByNumber(id, v);
  if (id == 22) {
    v &= ~0x80u;
    if (!g.ccrBit6Enabled) v &= ~0x40u;
    WritePs(v);
    return kOk;
  }
  if (id == 23) {
    if (v != g.pc) {
      g.traceControl = 0x08;
      g.traceIndex = 0;
      g.traceWrapped = 0;
    }
    g.pc = v;
    return kOk;
  }
  if (id == 0x2116) {
    WriteCcr(g.ccrBit6Enabled ? (v & 0x7F) : (v & 0x3F));
    return kOk;
  }
  if (id == 0x2C16) {
    WritePs((ReadPs() & 0x1FFF) | (v << 13));
    return kOk;
  }
  const uint32_t bit = CcrBitOfId(id);
  if (bit < 32) {
    uint32_t ccr = ReadCcr();
    ccr = (v & 1) ? ccr | (1u << bit) : ccr & ~(1u << bit);
    WriteCcr(ccr);
    return kOk;
  }
  return kErrArgument;
}

void ReadAllRegisters(uint32_t out[24]) {
  for (uint32_t n = 0; n < 24; ++n) ReadRegisterByNumber(n, &out[n]);
}

}  // namespace kzfs
