// ur: the register descriptor table, the register cache over one
// PqdiRegReadAll, field reads and merged writes, the stack-pointer alias,
// formatters, the saved context of a target function call and the
// register display flags.
#include "run/registers.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

#include "base/errors.h"
#include "base/numbers.h"
#include "base/pqdi_table.h"
#include "run/hooks.h"
#include "run/capabilities.h"

namespace {

// Register reads go through a table of descriptors into a cache of target words: the descriptor
// names the word, and its mask and shift cut out the field. A write merges the field into the
// cached word, sends the whole register to the target and reloads the cache, because one register
// can back several descriptors. Changes are collected as bits and passed on together by
// urPassChanges. Words 24 to 26 and the stack pointer word are derived after each load. The saved
// context is a single copy of the cache that is written back after a target function call.
constexpr uint32_t kAll = 0xFFFFFFFFu;

// Not const, because the shown flag is changed at run time. Second names repeat an id (AC and R13,
// FP and R14, IP and PC, SP and R15), so a search by id finds the earlier entry and the later one
// is reached by name or index. The last entry ends walks by name and stands for "not found".
UrRegDesc g_regs[] = {
#define R32(n, i) {n, i, 0, i, 0, kAll, 0, 0x1B, urFormatHex32, 1, 1, 1, 2}
    R32("R0", 0), R32("R1", 1), R32("R2", 2), R32("R3", 3), R32("R4", 4), R32("R5", 5), R32("R6", 6),
    R32("R7", 7), R32("R8", 8), R32("R9", 9), R32("R10", 10), R32("R11", 11), R32("R12", 12),
    R32("R13", 13), R32("R14", 14),
#undef R32
    {"R15", 0x600F, 0, 15, 0, kAll, UR_FLAG_SP, 0x1B, urFormatHex32, 1, 1, 1, 2},
    {"MDH", 0x0014, 0, 20, 0, kAll, 0, 0x1B, urFormatHex32, 1, 1, 1, 2},
    {"MDL", 0x0015, 0, 21, 0, kAll, 0, 0x1B, urFormatHex32, 1, 1, 1, 2},
    {"RP", 0x0011, 0, 17, 0, kAll, 0, 0x1B, urFormatHex32, 1, 1, 1, 2},
    {"PS", 0x0016, 0, 22, 0, kAll, 0, 0x1B, urFormatHex32, 1, 1, 1, 2},
    {"PC", 0x0017, 0, 23, 0, kAll, UR_FLAG_PC, 0x1B, urFormatHex32, 1, 1, 1, 2},
    {"USP", 0x0013, 0, 19, 0, kAll, UR_FLAG_SP, 0x1B, urFormatHex32, 1, 1, 1, 2},
    {"SSP", 0x0012, 0, 18, 0, kAll, UR_FLAG_SP, 0x1B, urFormatHex32, 1, 1, 1, 2},
    {"CCR", 0x2116, 0, 22, 0, 0x000000FF, 0, 0x1B, urFormatCcr, 1, 1, 1, 1},
    {"S", 0x2716, 0, 22, 5, 0x00000020, 0, 0x1B, urFormatBit, 1, 1, 1, 1},
    {"I", 0x2616, 0, 22, 4, 0x00000010, 0, 0x1B, urFormatBit, 1, 1, 1, 1},
    {"N", 0x2516, 0, 22, 3, 0x00000008, 0, 0x1B, urFormatBit, 1, 1, 1, 1},
    {"Z", 0x2416, 0, 22, 2, 0x00000004, 0, 0x1B, urFormatBit, 1, 1, 1, 1},
    {"V", 0x2316, 0, 22, 1, 0x00000002, 0, 0x1B, urFormatBit, 1, 1, 1, 1},
    {"C", 0x2216, 0, 22, 0, 0x00000001, 0, 0x1B, urFormatBit, 1, 1, 1, 1},
    {"SCR", 0x2916, 0, 22, 8, 0x00000700, 0, 0x1B, urFormatScr, 1, 1, 1, 1},
    {"D1", 0x2C16, 0, 22, 10, 0x00000400, 0, 0x1B, urFormatBit, 1, 1, 1, 1},
    {"D0", 0x2B16, 0, 22, 9, 0x00000200, 0, 0x1B, urFormatBit, 1, 1, 1, 1},
    {"T", 0x2A16, 0, 22, 8, 0x00000100, 0, 0x1B, urFormatBit, 1, 1, 1, 1},
    {"ILM", 0x2D16, 0, 22, 16, 0x001F0000, 0, 0x1B, urFormatIlm, 1, 1, 1, 2},
    {"IP", 0x0017, 0, 23, 0, kAll, UR_FLAG_PC, 0x1B, urFormatHex32, 0, 0, 0, 2},
    {"AC", 0x000D, 0, 13, 0, kAll, 0, 0x1B, urFormatHex32, 0, 0, 0, 2},
    {"FP", 0x000E, 0, 14, 0, kAll, UR_FLAG_FP, 0x1B, urFormatHex32, 0, 0, 0, 2},
    {"SP", 0x600F, 0, 15, 0, kAll, UR_FLAG_SP, 0x1B, urFormatHex32, 0, 0, 0, 2},
    {"TBR", 0x0010, 0, 16, 0, kAll, 0, 0x1B, urFormatHex32, 1, 1, 1, 2},
    {nullptr, 0xFFFF, 0, -1, 0, 0, 0, 0xFFFFFFFFu, nullptr, 0, 0, 0, 0},
};
constexpr int kRegCount = int(sizeof g_regs / sizeof g_regs[0]) - 1;
static_assert(kRegCount == 40, "forty descriptors");

// Bit 5 of PS, the same bit as the "S" descriptor: set selects USP, clear selects SSP.
constexpr uint32_t kPsS = 0x20;

// Words 0 to 23 hold the target registers by number, 24 to 26 the CCR, ILM and SCR fields of PS.
// pc is kept apart from word 23: it is the address given to urSetCurrentPC. saved is owned here
// and non-null only while a context is held.
struct Cache {
  uint32_t word[kUrCacheWords] = {};
  bool valid = false;
  TargetAddress pc{};
  uint32_t changes = 0;
  uint32_t* saved = nullptr;
};
Cache c;

// Returns the terminating entry rather than null, so callers can read its id 0xFFFF, null name or
// cache index -1 without a test.
const UrRegDesc* byId(uint16_t id) {
  for (int i = 0; i < kRegCount; ++i)
    if (g_regs[i].id == id) return &g_regs[i];
  return &g_regs[kRegCount];
}

const UrRegDesc* byName(const char* name) {
  if (!name) return &g_regs[kRegCount];
  for (int i = 0; i < kRegCount; ++i)
    if (strcasecmp(g_regs[i].name, name) == 0) return &g_regs[i];
  return &g_regs[kRegCount];
}

bool isTerminator(const UrRegDesc* d) { return d == &g_regs[kRegCount]; }

// R15 is taken from the stack pointer that S selects, replacing what the target delivered for word
// 15. PS 0x001F0020 gives word 15 from USP, 24 = 0x20, 25 = 0x1F and 26 = 0.
void complete() {
  const uint32_t ps = c.word[22];
  c.word[15] = (ps & kPsS) ? c.word[19] : c.word[18];
  c.word[24] = ps & 0xFF;
  c.word[25] = (ps & 0x1F0000) >> 16;
  c.word[26] = (ps & 0x700) >> 8;
}

// chars lists the names from bit 0 up, while the text shows the highest bit first; text needs n +
// 1 bytes. CCR 0x25 has bits 0, 2 and 5 set and gives "--S--Z-C".
void writeChars(uint32_t value, const char* chars, int n, char* text) {
  for (int i = 0; i < n; ++i) text[n - 1 - i] = (value >> i) & 1 ? chars[i] : '-';
  text[n] = 0;
}

}  // namespace

// ---- Formatters -----------------------------------------------------------------------

void urFormatHex32(uint32_t v, char* text) { std::sprintf(text, "%08X", v); }
void urFormatBit(uint32_t v, char* text) { std::sprintf(text, "%d", int(v & 1)); }
void urFormatIlm(uint32_t v, char* text) { std::sprintf(text, "%02X", v & 31); }
void urFormatCcr(uint32_t v, char* text) { writeChars(v, "CVZNIS--", 8, text); }
// Expects the field already shifted down to bit 0: 5 gives "+-T".
void urFormatScr(uint32_t v, char* text) { writeChars(v, "T++", 3, text); }

// ---- Cache ------------------------------------------------------------------------------

int urLoadRegisterCache() {
  // Read into a local array so that a failed call leaves the cached words as they were; only the
  // valid flag drops.
  uint32_t words[24] = {};
  const int r = PQ(PqdiRegReadAll)(words);
  c.valid = r == 0;
  if (r == 0) std::memcpy(c.word, words, sizeof words);
  complete();
  return r;
}

// Clears the recorded errors even when the load failed, so the result is the only sign of failure.
int urRefreshRegisters() {
  c.valid = true;
  const int r = urLoadRegisterCache();
  dbgClearErrors();
  return r;
}

int urEnsureCache() { return c.valid ? 0 : urLoadRegisterCache(); }
int urIsCacheValid() { return c.valid; }
void urInvalidateCache() { c.valid = false; }

uint32_t* urGetRegisterCache() { return c.word; }
const TargetAddress* urGetCurrentPC() { return &c.pc; }

// Leaves the valid flag alone: PC reads are answered from this word even with a stale cache, while
// other registers still reload.
void urSetStopPC(uint32_t pc) { c.word[23] = pc; }

void urNotifyPCChange() {
  PQ(PqdiChangeInfSetPC)();
  engRunHooks().pcChanged();
}

void urNoteChange(uint32_t bits) { c.changes |= bits; }

// Bit 4 reloads first, so that listeners find fresh registers. If that fails, the register notice
// is withheld, but a noted PC change is still passed on.
void urPassChanges() {
  bool failed = false;
  if (c.changes & 4) {
    c.valid = false;
    failed = urLoadRegisterCache() != 0;
  }
  if (!failed && (c.changes & 5)) PQ(PqdiChangeInfSetRegister)();
  if (c.changes & 2) urNotifyPCChange();
  c.changes = 0;
}

int urReadPC() {
  uint32_t v = 0;
  if (PQ(PqdiRegRead)(23, &v) != 0) return -1;
  TargetAddress pc{v, 0, 0};
  urSetCurrentPC(&pc);
  return 0;
}

// Does not write the PC to the target; it adopts an address the target already has. The cache is
// reloaded and the old frames are dropped before the notice goes out, so listeners do not see the
// previous stop's state. The register change follows as a separate notice.
void urSetCurrentPC(const TargetAddress* pc) {
  c.pc = *pc;
  c.valid = false;
  urLoadRegisterCache();
  engRunHooks().clearFrames();
  urNotifyPCChange();
  urNoteChange(1);
  urPassChanges();
}

// ---- Reading and writing ----------------------------------------------------------------

int urReadRegister(uint16_t id, uint32_t* value) {
  const UrRegDesc* d = byId(id);
  if (isTerminator(d) || !value) return -1;
  uint32_t v = 0;
  if (d->cacheIndex >= 0) {
    // The PC word of an invalid cache holds the stop address the run poll
    // stored (and the PC while a register write is under way): answer it
    // without a reload. urReadPC reads the PC from the target.
    if (!c.valid && !(d->flags & UR_FLAG_PC) && urLoadRegisterCache() != 0) return -1;
    v = c.word[d->cacheIndex];
  } else if (PQ(PqdiRegRead)(id & 0xFF, &v) != 0) {
    return -1;
  }
  // The mask applies to the unshifted word: for ILM, PS 0x000F0020 gives 0x000F0000, then 15.
  v &= d->mask;
  if (d->shift) v >>= d->shift;
  *value = v;
  return 0;
}

// Never asks the target: a stale cache gives -1, except for the PC. An unknown id fails through
// its cache index of -1.
int urReadCachedRegister(uint16_t id, uint32_t* value) {
  const UrRegDesc* d = byId(id);
  if (d->cacheIndex < 0 || !value) return -1;
  if (!c.valid && !(d->flags & UR_FLAG_PC)) return -1;
  *value = (c.word[d->cacheIndex] & d->mask) >> d->shift;
  return 0;
}

// Loads the cache if needed, merges, writes, reloads and then passes the changes on. Frames are
// dropped and the change is notified even if the write fails; the result is that of the write.
int urWriteRegister(uint16_t id, uint32_t value) {
  const UrRegDesc* d = byId(id);
  if (isTerminator(d)) return -1;
  const bool pc = d->flags & UR_FLAG_PC;
  urNoteChange(pc ? 2 : 1);
  // Any register may hold a variable of an outer level: the levels are
  // rebuilt from the new registers.
  engRunHooks().clearFrames();
  // A field write needs the other bits of its register, so the cache must be loaded first. The PC
  // mask covers the full word, so nothing has to be kept there.
  if (!c.valid && !pc) {
    const int r = urLoadRegisterCache();
    if (r != 0) {
      // Error 267 as the latest error does not stop the write: the errors are cleared and the
      // merge uses the words last held.
      if (dbgGetErrorCount() > 0 && dbgGetErrorCode(dbgGetErrorCount() - 1) == 267) dbgClearErrors();
      else return r;
    }
  }
  const uint32_t cached = d->cacheIndex >= 0 ? c.word[d->cacheIndex] : 0;
  // Bits of value outside the field are cut off. Writing ILM = 5 with PS 0x001F0020 gives
  // 0x00050000 | 0x20 = 0x00050020.
  const uint32_t merged = ((value << d->shift) & d->mask) | (cached & ~d->mask);
  // The stack pointer alias 0x600F goes to USP or SSP by the cached S bit. Otherwise the low byte
  // is the register: 0x2D16 writes 22, the PS.
  const uint32_t number = (id & 0xE000) == 0x6000 ? ((c.word[22] & kPsS) ? 19u : 18u) : uint32_t(id & 0xFF);
  const bool wasValid = c.valid;
  // Stale during the call, so a read made meanwhile does not take the old words for current. The
  // flag is put back afterwards because a refused write leaves them usable.
  c.valid = false;
  const int r = PQ(PqdiRegWrite)(number, merged);
  c.valid = wasValid;
  if (r == 0) {
    // Brings the derived words up to date too: changing S, for instance, also changes R15.
    urLoadRegisterCache();
    // The levels were forgotten, so the scope is the innermost level's
    // again: the function that holds the program counter.
    uint32_t pcValue = 0;
    if (urReadRegister(23, &pcValue) == 0) {
      const TargetAddress at{pcValue, 0, 0};
      engRunHooks().setScopeAddress(&at);
    }
  }
  urPassChanges();
  return r;
}

// Ignores case; an unknown or null name gives 0xFFFF, from the terminating entry.
uint16_t urFindRegister(const char* name) { return byName(name)->id; }

const char* urGetRegisterName(uint16_t id) { return byId(id)->name; }

int urGetRegisterAddress(uint16_t id, TargetAddress* out) {
  uint32_t v = 0;
  if (isTerminator(byId(id)) || urReadRegister(id, &v) != 0) return -1;
  *out = TargetAddress{v, 0, 0};
  return 0;
}

// PC and R14 differ from one call level to another, so the selected frame is asked first; without
// an answer of 1 from it the current register is used.
int urGetFrameRegister(uint16_t id, TargetAddress* out) {
  if (id == 23 || id == 14) {
    uint32_t v = 0;
    if (engRunHooks().selectedFrameRegister(id, &v) == 1) {
      *out = TargetAddress{v, 0, 0};
      return 0;
    }
  }
  return urGetRegisterAddress(id, out);
}

// ---- Context ------------------------------------------------------------------------------

int urSaveContext() {
  if (!c.saved) {
    c.saved = new (std::nothrow) uint32_t[kUrCacheWords];
    if (!c.saved) return dbgSetError(264);
  }
  if (!c.valid && urLoadRegisterCache() != 0) {
    delete[] c.saved;
    c.saved = nullptr;
    return -1;
  }
  std::memcpy(c.saved, c.word, sizeof c.word);
  return 0;
}

// Without a saved context this succeeds and does nothing. If a write fails, the saved copy is
// kept, so the restore can be repeated.
int urRestoreContext() {
  if (!c.saved) return 0;
  std::memcpy(c.word, c.saved, sizeof c.word);
  // Written directly, because urWriteRegister reloads the cache after a write and would overwrite
  // the words still to be restored. The derived words 24 to 26 have no register of their own and
  // are skipped.
  for (uint32_t n = 0; n < 24; ++n)
    if (PQ(PqdiRegWrite)(n, c.word[n]) != 0) return -1;
  delete[] c.saved;
  c.saved = nullptr;
  c.valid = true;
  engRunHooks().clearFrames();
  urRefreshRegisters();
  urNoteChange(2);
  urPassChanges();
  return 0;
}

int urHasSavedContext() { return c.saved != nullptr; }

int urAcceptWatchEntry(const void*, const void*) { return 1; }

int urSetDefaultRadix(int radix) {
  numSetDefaultRadix(radix);
  return 0;
}
int urGetDefaultRadix() { return numGetDefaultRadix(); }

// ---- Register display --------------------------------------------------------------------

int urSetRegisterValue(uint16_t id, uint32_t v) { return urWriteRegister(id, v); }
int urGetRegisterValue(uint16_t id, uint32_t* v) { return urReadRegister(id, v); }
int urGetRegisterCount() { return kRegCount; }
// The index kRegCount is allowed and gives the terminating entry, so a walk can stop at its null
// name.
const UrRegDesc* urGetRegDesc(int n) { return n >= 0 && n <= kRegCount ? &g_regs[n] : nullptr; }

// An unknown id gives kRegCount, which the display functions treat as out of range.
int urFindRegisterIndex(uint16_t id) { return int(byId(id) - g_regs); }

// Case matters here, unlike in urFindRegister.
uint16_t urGetRegisterIdByName(const char* name) {
  for (int i = 0; name && i < kRegCount; ++i)
    if (std::strcmp(g_regs[i].name, name) == 0) return g_regs[i].id;
  return kUrNoRegister;
}

int urIsRegisterShown(int n) { return n >= 0 && n < kRegCount ? int(g_regs[n].shown) : 0; }
int urIsRegisterListed(int n) { return n >= 0 && n < kRegCount ? int(g_regs[n].listed) : 0; }
int urGetRegisterFlag3(int n) { return n >= 0 && n < kRegCount ? int(g_regs[n].flag3) : 0; }

void urSetRegisterShown(int n, uint32_t flag) {
  if (n < 0 || n >= kRegCount) return;
  if (ueGetChipOptionFlag() == 0 && std::strcmp(g_regs[n].name, "SV") == 0) flag = 0;
  g_regs[n].shown = flag;
}

// Formats the value passed in and does not read the register, so a field must already be shifted
// down. R0 with 0x12 gives " R0:00000012", name length 4 and result 12.
int urFormatRegister(int n, uint32_t value, char* buffer, uint32_t* nameLength) {
  buffer[0] = 0;
  if (nameLength) *nameLength = 0;
  if (n < 0 || n >= kRegCount) return 0;
  int k = std::sprintf(buffer, "%3s:", g_regs[n].name);
  if (nameLength) *nameLength = uint32_t(k);
  g_regs[n].format(value, buffer + k);
  return int(std::strlen(buffer));
}

// Leaves the buffer untouched when the id is unknown.
int urFormatRegisterById(uint16_t id, uint32_t value, char* buffer) {
  for (int i = 0; g_regs[i].name; ++i)
    if (g_regs[i].id == id) {
      g_regs[i].format(value, buffer);
      return 1;
    }
  return 0;
}

// The flags go back to their listed defaults even when the load fails; the result reports only the
// load.
int urResetRegisterDisplay() {
  const int r = urLoadRegisterCache();
  for (int i = 0; i < kRegCount; ++i) urSetRegisterShown(i, g_regs[i].listed);
  return r;
}
