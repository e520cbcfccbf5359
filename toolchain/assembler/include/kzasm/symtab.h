// The assembler's symbol table: every name the source defines or uses
// (labels, absolute values, section names, register lists, imports and
// exports, the CPU's registers and the operator words), hashed into 10007
// chains with a last-symbol cache; the reference numbers behind the
// cross-reference list; the end-of-front-end resolution of imports and
// exports; and the phase check of the branch optimiser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kzasm/text.h"

namespace kzasm {

struct AsmSection;

// Symbol kinds.
inline constexpr uint32_t kSymUndefined = 0;
inline constexpr uint32_t kSymAbsolute = 1;     // absolute value (also DUMMY-section labels)
inline constexpr uint32_t kSymAbsLabel = 2;     // label in an absolute section
inline constexpr uint32_t kSymLabel = 3;        // label in a relocatable section
inline constexpr uint32_t kSymImport = 4;
inline constexpr uint32_t kSymSection = 5;
inline constexpr uint32_t kSymRegList = 6;
inline constexpr uint32_t kSymGroup = 7;
inline constexpr uint32_t kSymRegister = 8;
inline constexpr uint32_t kSymOperatorFirst = 9;  // operator words 9-16 ("SIZEOF" is 9)
inline constexpr uint32_t kSymOperatorLast = 16;
inline constexpr uint32_t kSymLocation = 17;      // the location-counter word

// Flag bits.
inline constexpr uint8_t kSymFlagImport = 0x01;
inline constexpr uint8_t kSymFlagExport = 0x02;
inline constexpr uint8_t kSymFlagGlobal = 0x04;
inline constexpr uint8_t kSymFlagReferenced = 0x08;
inline constexpr uint8_t kSymFlagDebug = 0x10;
inline constexpr uint8_t kSymFlagDummy = 0x40;      // defined in a DUMMY section
inline constexpr uint8_t kSymFlagDirective = 0x80;  // defined by a definition directive

inline constexpr uint32_t kSymChains = 10007;

struct AsmSymbol {
  uint32_t hash = 0;
  uint32_t kind = kSymUndefined;
  uint8_t flags = 0;
  uint8_t member = 0;     // bit 0: defined inside a structure section
  uint8_t extra = 0;      // kind 8: the register group
  uint8_t is_signed = 0;  // kind 1: the value is signed
  uint32_t def_file = 0;
  uint32_t def_line = 0;  // overall (logical) line of the definition
  uint32_t refno = 0;     // newest reference number (0: none)
  AsmSection* section = nullptr;
  uint32_t value = 0;
  uint32_t reg_mask = 0;  // kind 6: bit n = register n
  TextObject name;
  uint32_t file_line = 0;
};

// Where a definition is being made, as the source reader tells: the file
// index, the line within the file and the overall line. The statement list
// installs its own source; without one the run tables' current file and
// total line count are used.
struct SymPosition {
  uint32_t file = 0;
  uint32_t file_line = 0;
  uint32_t line = 0;
};
void SYMset_position_source(bool (*fn)(SymPosition& out));

// Clears the table and the reference pages; keeps the -msymundef value.
void SYMinit();
// Releases the name texts and empties the chains.
void SYMfree();

uint32_t SYMhash(const char* name, uint32_t length);
// Exact-case lookup (remembered as the last symbol touched).
AsmSymbol* SYMfind_name(const char* name);
AsmSymbol* SYMfind_text(const TextObject& name);
// Lookup of the name upper-cased.
AsmSymbol* SYMfind(const char* name);
// The same for length bytes of name (not ended by a NUL).
AsmSymbol* SYMfind_upper(const char* name, size_t length);
// The same for a name already in capitals with its SYMhash; the buffer has
// 16 bytes at least, zeros after the name up to the 16th. A short name the
// source repeats is answered inline from the recent answers.
AsmSymbol* SYMfind_folded_past_recent(const char* folded, uint32_t length, uint32_t hash);
namespace symtab_detail {
// The answers of recent look-ups of short names, found or not, by hash:
// the names a source repeats (mnemonics, registers, its labels) are
// answered from here without the index. Making a symbol replaces the
// entry of its hash; clearing the table clears them all.
struct RecentName {
  uint32_t hash = 0;
  uint32_t length1 = 0;      // the name's length plus one; 0: no answer
  AsmSymbol* sym = nullptr;  // null: no such symbol
  char name[16] = {};
};
inline constexpr uint32_t kRecentNames = 1024;
extern RecentName recent[kRecentNames];
inline bool recent_is(const RecentName& r, const char* padded, uint32_t length, uint32_t hash) {
  if (r.length1 != length + 1 || r.hash != hash) return false;
  uint64_t a[2], b[2];
  std::memcpy(a, r.name, sizeof a);
  std::memcpy(b, padded, sizeof b);
  return ((a[0] ^ b[0]) | (a[1] ^ b[1])) == 0;
}
}  // namespace symtab_detail
inline AsmSymbol* SYMfind_folded(const char* folded, uint32_t length, uint32_t hash) {
  if (length <= sizeof symtab_detail::RecentName::name) {
    const symtab_detail::RecentName& r = symtab_detail::recent[hash & (symtab_detail::kRecentNames - 1)];
    if (symtab_detail::recent_is(r, folded, length, hash)) return r.sym;
  }
  return SYMfind_folded_past_recent(folded, length, hash);
}
// Finds or creates (kind 0): 0 created, -1 existed; out receives it.
int SYMenter(const char* name, AsmSymbol** out);
uint32_t SYMcount();

// Reference: 0 new or undefined, the kind for registers and above (no
// reference recorded), -1 defined.
int SYMreference(const char* name, AsmSymbol** out);
// Definitions: 0, or the old kind when the name is already defined.
int SYMdef_label(const char* name, AsmSymbol** out);
int SYMdef_equ(const char* name, AsmSymbol** out);
int SYMdef_section_name(const char* name, AsmSection* section, AsmSymbol** out);
int SYMdef_reg(const char* name, AsmSymbol** out);
int SYMdef_register(const char* name, uint32_t number, uint32_t group, uint32_t flag);
void SYMdef_keyword(const char* name, uint32_t kind);
// Declarations: -1 declared the other way, the kind when it does not allow
// the declaration, else 0.
int SYMdecl_import(const char* name, AsmSymbol** out);
int SYMdecl_export(const char* name, AsmSymbol** out);
int SYMdecl_global(const char* name, AsmSymbol** out);
void SYMunexport(AsmSymbol* sym);
// Kind 1 only: sets kind, section and value (0), else -1.
int SYMdef_label_at(AsmSymbol* sym, uint32_t kind, AsmSection* section, uint32_t value);
// Kind 2: the value less its section's start; else the value.
uint32_t SYMsection_offset(const AsmSymbol* sym);
const TextObject& SYMname(const AsmSymbol* sym);
inline uint32_t SYMvalue(const AsmSymbol* sym) { return sym->value; }
void SYMmark_used(AsmSymbol* sym);
// Whether the symbol's definition lies after the current statement (never
// from the final phase on, never for imports).
bool SYMnot_yet_defined(const AsmSymbol* sym);

// Walk of all symbols in table order, skipping section names and registers.
AsmSymbol* SYMfirst();
AsmSymbol* SYMnext();

// End of the front end: imports and exports settled and counted.
void SYMend_phase();
void SYMresolve_one(AsmSymbol* sym);
uint32_t SYMimport_count();
uint32_t SYMexport_count();

// Reference numbers (only with -lcros and a list file).
inline constexpr uint32_t kRefPageEntries = 1024;
inline constexpr uint32_t kRefPages = 512;
void SYMRset_refno(AsmSymbol* sym);
uint32_t SYMRcount();
// Entry n (1-based): the previous number and the list line; false for none.
bool SYMRentry(uint32_t n, uint32_t& previous, uint32_t& line);

// Fatal 902 with the phase-error text when the current location differs
// from the symbol's value.
void SYMphase_check(const AsmSymbol* sym);
// The phase-error text.
const char* SYMphase_text(uint32_t location, const AsmSymbol* sym);

}  // namespace kzasm
