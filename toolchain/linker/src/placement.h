// The placement primitives that all three allocation methods share: the
// allocation cursor, placing an output section or a group at it, the range
// and area checks, and method 0's handling of one -sc name.
#pragma once

#include <cstdint>
#include <vector>

#include "kzlink/link_data.h"
#include "kzlink/state.h"

namespace kzlink {

// Where the next section goes, and the region it must stay in.
struct Cursor {
  uint8_t area_kind = kAreaNone;
  const char* area_name = nullptr;
  uint32_t address = 0;
  uint32_t region_start = 0;
  uint32_t region_end = 0xFFFFFFFFu;
};

// Sets the cursor from an -sc entry (103 for an unknown area).
void cursor_from_entry(Cursor& c, const SectionLocationOption& loc);
// After an entry placed into an area: back to plain addresses, just past
// the region.
void cursor_leave_area(Cursor& c);

// Places an output section at the cursor: its run address, or its image for
// image. A default placement reports no 140 for members that cannot move.
void place_output_section(OutputSection& os, Cursor& c, bool image, bool default_placement);
// Places the members of a group that are not placed yet, one after another.
void place_group(SectionGroup& g, Cursor& c);

// True when some -sc entry names "@" and the section.
bool image_named(const char* section);
// The size of an output section from its members, before it is placed.
uint32_t provisional_size(const OutputSection& os, bool* open);
// 107 or 200 when the section does not suit the cursor's area.
void check_area_suitability(const OutputSection& os, const Cursor& c, bool image);

// Method 0's handling of one name of an -sc entry: a group, a section (its
// run address or, after "@", its image) or neither (102). fixed_on_address
// gives the fixed flag to sections of entries with an address.
void place_named(const char* name, const SectionLocationOption& loc, Cursor& c, bool fixed_on_address);

// Ranges placed while a sink is set are appended to it (method 2 takes them
// out of its interval lists).
void set_placement_sink(std::vector<AreaBlock>* sink);

}  // namespace kzlink
