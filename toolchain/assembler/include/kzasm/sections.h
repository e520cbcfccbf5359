// The assembler's section table: the sections in opening order, the current
// section, and for each its location counter, highest location, size and
// end limit, with the ORG and advance rules and their messages (502, 541,
// 550).
#pragma once

#include <cstdint>

#include "kzasm/runtime.h"
#include "kzasm/symtab.h"

namespace kzasm {

// Section types.
inline constexpr uint32_t kSecDummy = 0;
inline constexpr uint32_t kSecCode = 1;
inline constexpr uint32_t kSecData = 2;
inline constexpr uint32_t kSecConst = 3;
inline constexpr uint32_t kSecStack = 4;
inline constexpr uint32_t kSecCommon = 5;

struct AsmSection {
  AsmSection* next = nullptr;
  AsmSymbol* symbol = nullptr;
  uint32_t type = kSecCode;
  uint8_t size_overflow = 0;
  uint8_t limit_state = 0;  // 0 normal, 1 end limit passed, 2 reached 2^32 exactly
  uint8_t relocatable = 0;
  uint8_t typed = 0;
  uint8_t entered = 0;
  uint8_t bit_position = 0;
  uint8_t structure = 0;
  uint32_t number = 0;
  uint32_t identifier = 0;
  uint32_t start = 0;  // locate address (absolute) or alignment (relocatable)
  uint32_t location = 0;
  uint32_t highest = 0;
  uint32_t size = 0;
  uint32_t end_limit = 0xFFFFFFFFu;
  uint32_t instruction_count = 0;
};

namespace sec_detail {
extern AsmSection* g_current;
int advance(uint32_t bytes);
}

void SECinit();
inline AsmSection* SECcurrent() { return sec_detail::g_current; }
void SECset_current(AsmSection* s);
uint32_t SECcount();
// Opens a new section of that name (0) or makes an existing one current
// (1); -1 when the name is used for something else.
int SECopen(const char* name, AsmSection** out);
// Error 502, then the default section opened (or re-opened) and made
// current; the current statement becomes its section switch.
AsmSection* SECopen_default();
// Type and placement of a section (null: the current one).
void SECset_type(AsmSection* s, uint32_t type, bool relocatable);
void SECset_base(uint32_t start, AsmSection* s);
// Walk skipping DUMMY sections; each makes the section current.
AsmSection* SECfirst();
AsmSection* SECnext();
// All sections in opening order, DUMMY ones included.
AsmSection* SEClist();
// ORG: 0, -1 below an absolute section's start (541), -2 beyond the end
// limit (550, once per section).
int SECset_pc(uint32_t value);
// 0, or -1 when the end limit was exceeded (550 once per section).
inline int SECadvance(uint32_t bytes);
// The same for a walk from the optimiser's final walk on, where only the
// location moves.
inline void SECadvance_located(uint32_t bytes) {
  if (AsmSection* s = sec_detail::g_current) s->location += bytes;
}
int SECadvance_bits(uint32_t bits);
uint32_t SECoffset();
AsmSection* SECfind_abs(uint32_t address);
// Reset for a new walk.
void SECreset_pass();

// Mostly a relocatable section grows past its highest location, far from
// its end limit: only the size follows.
inline int SECadvance(uint32_t bytes) {
  AsmSection* s = sec_detail::g_current;
  if (bytes == 0 || !s) return 0;
  const uint32_t old = s->location;
  const uint32_t now = old + bytes;
  if (g_run.phase >= kPhaseOSY) {
    s->location = now;
    return 0;
  }
  if (s->relocatable && now > old && now > s->highest && !s->size_overflow &&
      s->limit_state == 0 && old <= s->end_limit) {
    const uint32_t size = s->size + (now - s->highest);
    if (size >= s->size) {
      s->location = now;
      s->size = size;
      s->highest = now;
      return 0;
    }
  }
  return sec_detail::advance(bytes);
}

}  // namespace kzasm
