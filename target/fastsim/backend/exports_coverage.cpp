// The high-speed simulator's coverage exports over the engine's access
// history: a read/written mark per halfword, the executed mark of an
// instruction's first halfword and the branch marks of its record. Two bytes
// make one output byte: the even byte's code << 2 plus the odd byte's >> 2.
#include <vector>

#include "fastsim/engine.h"
#include "pqdi.h"
#include "pqdi_frame.h"

namespace {

struct Coverage {
  std::vector<PqdiRange> areas;
  uint16_t mapAttr = 4;
  uint32_t enabled = 0;
};
Coverage g_cov;

bool WhileRunning() {
  if (!kzfs::g.running) return false;
  kzframe::HostSetError(1028);
  return true;
}

// The record of the instruction whose first halfword is at or before a: the
// continuation halfwords are walked back.
uint32_t FirstHalf(uint32_t a) {
  a &= ~1u;
  for (int n = 0; n < 8; ++n) {
    kzfs::Page* p = kzfs::PageOf(a);
    if (!p || !(p->flags[kzfs::HalfIndex(a)] & kzfs::kCont)) break;
    a -= 2;
  }
  return a;
}

// The executor of the halfword's instruction is cleared, and so is that of
// every continuation halfword before it (its mark cleared on the way back).
void Invalidate(uint32_t a) {
  kzfs::CodeChanged();
  a &= ~1u;
  for (int n = 0; n < 8; ++n) {
    kzfs::Page* p = kzfs::PageOf(a);
    if (!p) return;
    const uint32_t idx = kzfs::CodeIndexAt(p, a);
    if (idx != kzfs::kNoCode && idx != 0) kzfs::g.pool[idx].exec = 0;
    uint8_t& f = p->flags[kzfs::HalfIndex(a)];
    if (!(f & kzfs::kCont)) return;
    f &= uint8_t(~kzfs::kCont);
    a -= 2;
  }
}

// The coverage code of one byte; branch carries the last instruction's code
// into a byte without a record.
uint8_t CodeOf(uint32_t a, uint8_t* branch) {
  kzfs::Page* p = kzfs::PageOf(a);
  if (!p) return 0;
  const uint8_t f = p->flags[kzfs::HalfIndex(a)];
  uint8_t code = (f & kzfs::kAccRead) ? 1 : ((f & kzfs::kAccWrite) ? 2 : 0);
  const uint32_t first = FirstHalf(a);
  kzfs::Page* q = kzfs::PageOf(first);
  const uint32_t idx = kzfs::CodeIndexAt(q, first);
  if (idx != kzfs::kNoCode) {
    const uint8_t cover = idx ? kzfs::g.pool[idx].cover : 0;
    if (q->flags[kzfs::HalfIndex(first)] & kzfs::kAccExec) *branch = 4;
    else if (cover & 0x08) *branch = 8;
    else if (cover & 0x10) *branch = 16;
    else if (cover & 0x20) *branch = 32;
    else *branch = 0;
  }
  return uint8_t(code | *branch);
}

int Unmapped(uint32_t a) { return kzframe::HostSetErrorAddress(PQDI_ERR_UNMAPPED, a); }

}  // namespace

extern "C" {

int PqdiCovInitMap(void) {
  g_cov.areas.clear();
  g_cov.mapAttr = 4;
  return 0;
}
int PqdiCovInitArea(void) {
  g_cov.areas.clear();
  return 0;
}
int PqdiCovSetMapAttr(uint16_t attribute) {
  g_cov.mapAttr = attribute;
  return 0;
}
int PqdiCovReadMapAttr(uint32_t* attribute) {
  *attribute = g_cov.mapAttr;
  return 0;
}
int PqdiCovSetArea(uint32_t count, const PqdiRange* areas) {
  g_cov.areas.assign(areas, areas + count);
  return 0;
}
int PqdiCovCheckArea(const PqdiRange*) { return 1; }
int PqdiCovEnable(void) {
  if (WhileRunning()) return 0;
  g_cov.enabled = 1;
  return 0;
}
int PqdiCovDisable(void) {
  WhileRunning();
  g_cov.enabled = 0;
  return 0;
}
int PqdiCovReadStatus(uint32_t* status) {
  *status = g_cov.enabled;
  return 0;
}

int PqdiCovClearData(const PqdiRange* range) {
  WhileRunning();
  for (uint32_t a = range->start.offset;; ++a) {
    kzfs::Page* p = kzfs::PageOf(a);
    if (!p) return Unmapped(a);
    Invalidate(a);
    p->flags[kzfs::HalfIndex(a)] &= uint8_t(~(kzfs::kAccRead | kzfs::kAccWrite | kzfs::kAccExec));
    const uint32_t idx = kzfs::CodeIndexAt(p, a);
    if (idx != kzfs::kNoCode && idx != 0) kzfs::g.pool[idx].cover = 0;
    if (a == range->end || a == 0xFFFFFFFFu) break;
  }
  return 0;
}

int PqdiCovReadData(const PqdiRange* range, uint8_t* buffer) {
  WhileRunning();
  // The history is read in address order (the branch code carries forward);
  // the output covers the requested bytes, two to an output byte.
  const uint64_t length = uint64_t(range->end) - range->start.offset + 1;
  uint8_t branch = 0;
  for (uint64_t i = 0; i < (length + 1) / 2; ++i) {
    const uint32_t a = uint32_t(range->start.offset + 2 * i);
    const uint8_t even = CodeOf(a, &branch);
    const uint8_t odd = CodeOf(a + 1, &branch);
    buffer[i] = uint8_t((even << 2) + (odd >> 2));
  }
  return 0;
}

int PqdiCovWriteData(const PqdiRange* range, const uint8_t* buffer) {
  WhileRunning();
  for (uint32_t a = range->start.offset;; ++a) {
    kzfs::Page* p = kzfs::PageOf(a);
    const uint32_t k = a - range->start.offset;
    if (!p) return Unmapped(a);
    uint8_t& f = p->flags[kzfs::HalfIndex(a)];
    if (!(f & (kzfs::kRead | kzfs::kWrite)) && kzfs::CodeIndexAt(p, a) == kzfs::kNoCode) return Unmapped(a);
    Invalidate(a);
    const bool executed = (buffer[k / 2] >> ((a & 1) ? 0 : 4)) & 1;
    if (!(a & 1)) f &= uint8_t(~(kzfs::kAccRead | kzfs::kAccWrite | kzfs::kAccExec));
    if (executed) f |= kzfs::kAccExec;
    if (a == range->end || a == 0xFFFFFFFFu) break;
  }
  return 0;
}

int PqdiCovReadCount(const PqdiRange* range, uint32_t* count) {
  uint8_t branch = 0;
  uint32_t n = 0;
  for (uint32_t a = range->start.offset;; ++a) {
    if (CodeOf(a, &branch) & 4) ++n;
    if (a == range->end || a == 0xFFFFFFFFu) break;
  }
  count[0] = 1;
  count[1] = n;
  return 0;
}

}  // extern "C"
