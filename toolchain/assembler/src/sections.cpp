// The section table and the location counters: opening and typing
// sections, ORG and advance with their size bookkeeping and limit messages,
// the walk over the sections and the reset between walks.
#include "kzasm/sections.h"

#include <new>

#include "kzasm/cpu_options.h"
#include "kzasm/messages.h"
#include "kzasm/options.h"
#include "kzasm/runtime.h"
#include "kzasm/stmt.h"

namespace kzasm {

namespace {

struct SectionTable {
  AsmSection* first = nullptr;
  AsmSection* last = nullptr;
  AsmSection* walk = nullptr;
  uint32_t count = 0;
  uint32_t next_number = 0;
};

SectionTable g_sec;

const char* default_name() {
  const char* t = AMopt_text(kOptDefaultSection);
  return t && *t ? t : "CODE";
}

AsmSection* skip_dummy(AsmSection* s) {
  while (s && s->type == kSecDummy) s = s->next;
  return s;
}

}  // namespace

namespace sec_detail {
AsmSection* g_current = nullptr;
}
using sec_detail::g_current;

void SECinit() {
  g_sec = SectionTable{};
  g_current = nullptr;
}

void SECset_current(AsmSection* s) { g_current = s; }
uint32_t SECcount() { return g_sec.count; }
AsmSection* SEClist() { return g_sec.first; }

int SECopen(const char* name, AsmSection** out) {
  AsmSymbol* sym = SYMfind_name(name);
  if (sym && sym->kind == kSymSection && sym->section) {
    g_current = sym->section;
    if (out) *out = sym->section;
    return 1;
  }
  if (sym && (sym->kind != kSymUndefined || (sym->flags & kSymFlagGlobal))) {
    if (out) *out = nullptr;
    return -1;
  }
  AsmSection* s = new (MEMpool_alloc(sizeof(AsmSection))) AsmSection{};
  s->type = kSecCode;
  s->number = g_sec.next_number++;
  if (g_sec.last) {
    g_sec.last->next = s;
  } else {
    g_sec.first = s;
  }
  g_sec.last = s;
  ++g_sec.count;
  g_current = s;
  SYMdef_section_name(name, s, &s->symbol);
  if (out) *out = s;
  return 0;
}

AsmSection* SECopen_default() {
  ERreport(2, 502, nullptr);
  AsmSection* s = nullptr;
  if (SECopen(default_name(), &s) < 0 || !s) {
    // The default name is taken by another kind of symbol: open it under
    // the standard name so that the statement still gets a section.
    SECopen("CODE", &s);
  }
  if (!s) ERfatal(902, "SECopen_default");
  s->type = kSecCode;
  s->typed = 1;
  s->relocatable = 1;
  s->entered = 1;
  s->start = AMopt_value(kOptDefaultAlign);
  if (s->symbol) s->symbol->flags &= static_cast<uint8_t>(~kSymFlagDummy);
  STMdefault_section_switch(s);
  return s;
}

void SECset_type(AsmSection* s, uint32_t type, bool relocatable) {
  if (!s) s = g_current;
  if (!s) return;
  if (type == kSecDummy) {
    if (s->symbol) s->symbol->flags |= kSymFlagDummy;
    if (!s->typed) {
      s->number = 0;
      if (g_sec.next_number > 0) --g_sec.next_number;
    }
  } else if (s->symbol) {
    s->symbol->flags &= static_cast<uint8_t>(~kSymFlagDummy);
  }
  s->typed = 1;
  s->type = type;
  s->relocatable = relocatable ? 1 : 0;
}

void SECset_base(uint32_t start, AsmSection* s) {
  if (!s) s = g_current;
  if (!s) return;
  s->start = start;
  s->entered = 1;
}

AsmSection* SECfirst() {
  g_sec.walk = skip_dummy(g_sec.first);
  if (g_sec.walk) g_current = g_sec.walk;
  return g_sec.walk;
}

AsmSection* SECnext() {
  if (g_sec.walk) g_sec.walk = skip_dummy(g_sec.walk->next);
  if (g_sec.walk) g_current = g_sec.walk;
  return g_sec.walk;
}

int SECset_pc(uint32_t value) {
  AsmSection* s = g_current;
  if (!s) return 0;
  if (!s->relocatable && value < s->start) {
    ERreport(2, 541, nullptr);
    return -1;
  }
  if (g_run.phase < kPhaseOSY && value > s->location && value > s->highest) {
    s->highest = value;
    s->size = s->relocatable ? value : value - s->start;
  }
  s->location = value;
  if (s->limit_state == 0 && value > s->end_limit) {
    s->limit_state = 1;
    ERreport(2, 550, nullptr);
    return -2;
  }
  return 0;
}

int sec_detail::advance(uint32_t n) {
  AsmSection* s = g_current;
  if (n == 0 || !s) return 0;
  const uint32_t old = s->location;
  const uint32_t now = old + n;
  s->location = now;
  if (g_run.phase >= kPhaseOSY) return 0;
  // An absolute section's size counts from its locate address.
  if (!s->relocatable && s->highest < s->start && old >= s->start) s->highest = s->start;
  const bool wrapped_to_zero = now == 0;
  if (now > s->highest || wrapped_to_zero) {
    if (!s->size_overflow) {
      const uint32_t grow = wrapped_to_zero ? n : now - s->highest;
      const uint32_t size = s->size + grow;
      if (size < s->size) {
        s->size_overflow = 1;
        s->size = s->end_limit + 1;
      } else {
        s->size = size;
        if (size == 0) s->size_overflow = 1;
      }
    }
    s->highest = now;
    if (wrapped_to_zero && s->limit_state == 0) {
      s->limit_state = 2;
      return 0;
    }
  }
  if (s->limit_state != 2 && now >= old && old <= s->end_limit) return 0;
  if (g_cpu.branch_opt && g_run.phase != kPhaseOSYResize) return 0;
  if (s->limit_state == 1) return 0;
  s->limit_state = 1;
  ERreport(2, 550, nullptr);
  return -1;
}

int SECadvance_bits(uint32_t bits) {
  AsmSection* s = g_current;
  if (!s) return 0;
  const uint32_t total = s->bit_position + bits;
  s->bit_position = static_cast<uint8_t>(total % 8);
  return SECadvance(total / 8);
}

uint32_t SECoffset() {
  const AsmSection* s = g_current;
  if (!s) return 0;
  return s->relocatable ? s->location : s->location - s->start;
}

AsmSection* SECfind_abs(uint32_t address) {
  AsmSection* found = nullptr;
  for (AsmSection* s = g_sec.first; s; s = s->next) {
    if (s->relocatable || s->type == kSecDummy) continue;
    if (address < s->start || address >= s->location) continue;
    if (!found) {
      found = s;
      if (found->type == kSecCode) return found;
    } else if (s->type == kSecCode) {
      return s;
    }
  }
  return found;
}

void SECreset_pass() {
  for (AsmSection* s = g_sec.first; s; s = s->next) {
    s->entered = 0;
    s->location = 0;
    s->highest = 0;
    s->bit_position = 0;
    if (s->limit_state == 2) s->limit_state = 0;
    if (g_run.phase < kPhaseOSY) {
      s->size_overflow = 0;
      s->size = 0;
    }
    if (g_run.phase >= kPhaseBE) s->instruction_count = 0;
  }
}

}  // namespace kzasm
