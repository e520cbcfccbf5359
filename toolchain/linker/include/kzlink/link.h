// The link proper, step by step: reading the inputs (pass 1 over the
// headers, pass 2 over units, sections and symbol lists), binding symbols
// and taking members out of libraries, the ROM and RAM areas, combining
// sections into output sections and groups, and the three allocation
// methods with the address list and the overlap check. link_inputs (in
// phases.h) runs them in order; each is callable alone for tests.
#pragma once

#include <cstdint>
#include <string>

#include "kzlink/link_data.h"

namespace kzlink {

// ---- Input ------------------------------------------------------------------------

// Pass 2: reads every input that is not failed; returns the last result.
int read_all_inputs();
// Reads one input from its current position (its first record). The
// library form reads a member: only its first unit, with the symbols marked
// as coming from a library. 0 or 1 when usable, above 1 when failed.
int read_module(LinkInput& in, bool library_form);

// ---- Symbols ----------------------------------------------------------------------

// Hash of a name for the public table and the no-link set: h * 65599 + c
// over its bytes as signed characters.
uint32_t symbol_hash(const char* name);
// 0 compatible, 1 error (211), 2 warning (210).
int symbol_kinds_compatible(uint8_t reference_kind, uint8_t definition_kind);
// The definition of name in the public table, or null.
LinkSymbol* find_public(const char* name);
// Enters a definition; when one of that name is there already, that one is
// returned (after 129 unless the duplicate is allowed).
LinkSymbol* enter_definition(LinkSymbol* definition);
// The reference of name in the index of referenced names, or null.
LinkSymbol* find_pending(const char* name);
inline bool symbol_unresolved(const LinkSymbol* s) { return !(s->flags & (kSymbolDefinition | kSymbolBound)); }
// Counts the unresolved names of the pending list (and stores the count).
uint32_t count_unresolved();
// The first references of the unresolved names, in name order (as
// count_unresolved, the bound ones dropped first).
const std::vector<LinkSymbol*>& pending_in_name_order();

// The library phase: wildcard names, -el lists, the user and default lists.
void library_phase();
void expand_library_wildcards();
void scan_extract_lists();
// Scans every library of a list once; returns the number of references
// bound.
uint32_t scan_library_list(bool default_list);

void apply_symbol_definitions();
void bind_remaining_references();
void check_unit_names();
void set_entry_symbol();

// ---- Areas --------------------------------------------------------------------------

// Reads the items of an -ro or -ra value into the area lists. The option
// text names the option in messages.
void parse_area_option(const char* value, const std::string& option_text, bool rom);
// The area of that name, -ro list first; *rom tells which list.
MemoryArea* find_area(const char* name, bool* rom = nullptr);
void release_cpu_areas();

// ---- Sections and allocation --------------------------------------------------------

void expand_section_wildcards();
void build_output_sections();
void form_groups();
// Runs the method that the link mode and -AL select.
void allocate_sections();
void allocate_sequential();  // method 0
void allocate_best_fit();    // method 1
void allocate_first_fit();   // method 2
void compute_relocatable_sizes();
void build_address_list();
void add_image_sections();
void number_image_sections();
void check_overlaps();

// The output section of that name that a -sc or -gr name stands for: the
// first relocatable one, else the first one; null when there is none.
OutputSection* find_output_section(const char* name);
SectionGroup* find_group(const char* name);

// Releases what the link data owns outside the pools (the kept name areas).
void link_data_release();

}  // namespace kzlink
