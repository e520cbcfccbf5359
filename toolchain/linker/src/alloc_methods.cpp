// The allocation methods that fill the ROM and RAM areas: best fit (-AL 1)
// into the free blocks that absolute sections leave in an area, and first
// fit by section type (-AL 2) over interval lists of all areas. Both place
// through the primitives of method 0.
#include <algorithm>
#include <cstring>

#include "kzlink/phases.h"
#include "link_internal.h"
#include "placement.h"

namespace kzlink {

namespace {


// Takes [a, b] out of a list of inclusive blocks in ascending order.
void subtract(std::vector<AreaBlock>& blocks, uint32_t a, uint32_t b) {
  // The result is built in a second list because one block can turn into two. Taking [0x140,
  // 0x17F] out of [0x100, 0x1FF] leaves [0x100, 0x13F] and [0x180, 0x1FF]; order is kept.
  std::vector<AreaBlock> out;
  for (const AreaBlock& blk : blocks) {
    if (b < blk.start || a > blk.end) {
      out.push_back(blk);
      continue;
    }
    // Neither a - 1 nor b + 1 can wrap: each is computed only when a lies above the block's start,
    // or b below its end.
    if (a > blk.start) out.push_back({blk.start, a - 1});
    if (b < blk.end) out.push_back({b + 1, blk.end});
  }
  blocks = std::move(out);
}

// The last address occupied, clamped to the top of the 32-bit space: start 0xFFFFFF00 with size
// 0x200 gives 0xFFFFFFFF. The size must not be 0, since 0x1000 would give 0xFFF and start 0 would
// give 0xFFFFFFFF; both callers skip empty sections.
uint32_t last_address(uint32_t start, uint32_t size) {
  uint64_t last = uint64_t{start} + size - 1;
  return last > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(last);
}

uint32_t name_alignment(const OutputSection& os) { return packed_section(os.name) ? 1 : os.alignment; }

// ---- Method 1 --------------------------------------------------------------------------

// A name of a best-fit entry with what the order needs.
struct FitName {
  const char* text;
  // Set by a leading '@': the name then means the section's image, not its run address.
  bool image;
  SectionGroup* group;
  OutputSection* section;
  uint32_t size;
  // The size is still open, so no block is searched for it.
  bool open;
  uint32_t alignment;
  uint32_t position;
};

// A lower rank is placed earlier. Alignments other than 4, 2 and 1 share the last rank, so 16
// comes after 1.
uint32_t alignment_rank(uint32_t a) {
  switch (a) {
    case 4: return 0;
    case 2: return 1;
    case 1: return 2;
    default: return 3;
  }
}

// The free block with the smallest room that holds size at alignment (the
// later one among equals), or -1.
int best_block(const MemoryArea& area, uint32_t size, uint32_t alignment, uint64_t* start) {
  int best = -1;
  uint64_t best_room = 0;
  for (size_t i = 0; i < area.free.size(); ++i) {
    const AreaBlock& b = area.free[i];
    uint64_t s = align_up(b.start, alignment);
    if (s > b.end) continue;
    // Room counts from the aligned start, not the block's start: [0x102, 0x1FF] at alignment 4
    // offers 0xFC bytes from 0x104. It needs 64 bits because a block covering the whole address
    // space has 0x100000000 bytes.
    uint64_t room = uint64_t{b.end} - s + 1;
    if (room < size) continue;
    if (best < 0 || room <= best_room) {
      best = static_cast<int>(i);
      best_room = room;
      *start = s;
    }
  }
  return best;
}

// Places the names of one location entry into the area's free blocks. It first resolves and
// measures all names, then sorts them, then gives each the tightest block and shrinks that block,
// so every search sees what earlier names have taken.
void best_fit_entry(const SectionLocationOption& loc, const std::vector<SectionPattern>& names, MemoryArea& area,
                    Cursor& c) {
  std::vector<FitName> order;
  for (uint32_t i = 0; i < names.size(); ++i) {
    FitName f{names[i].name, names[i].name[0] == '@', nullptr, nullptr, 0, false, 1, i};
    const char* n = f.text + (f.image ? 1 : 0);
    // A group takes precedence over an output section of the same name; its first copy supplies
    // the alignment for the whole group. If neither is found, both pointers stay null and 102 is
    // reported below.
    if ((f.group = find_group(n))) {
      f.size = f.group->size;
      f.open = f.group->open_size;
      f.alignment = f.group->copies.empty() ? 1 : name_alignment(*f.group->copies.front().original);
    } else if ((f.section = find_output_section(n))) {
      f.size = provisional_size(*f.section, &f.open);
      f.alignment = name_alignment(*f.section);
    }
    order.push_back(f);
  }
  // Stricter alignment goes first, then larger size; the stable sort keeps the entry's order among
  // equals. With alignment/size pairs 2/0x400, 4/0x10 and 4/0x80, the order becomes 4/0x80,
  // 4/0x10, 2/0x400.
  std::stable_sort(order.begin(), order.end(), [](const FitName& a, const FitName& b) {
    uint32_t ra = alignment_rank(a.alignment), rb = alignment_rank(b.alignment);
    if (ra != rb) return ra < rb;
    return a.size > b.size;
  });
  for (const FitName& f : order) {
    link_check_interrupt();
    const char* n = f.text + (f.image ? 1 : 0);
    if (!f.group && !f.section) {
      link_report(102, n);
      continue;
    }
    if (f.section && f.section->kind == 0 && !f.image) {
      link_report(140, n);
      continue;
    }
    if (f.group && f.image) {
      link_report(203, n);
      continue;
    }
    // A group member is skipped silently; a section whose address is already given is reported
    // with 140.
    if (f.section && !f.image && (f.section->flags & (kSectionInGroup | kSectionAddressGiven))) {
      if (!(f.section->flags & kSectionInGroup)) link_report(140, n);
      continue;
    }
    if (f.size == 0 && !f.open) continue;  // left to the default placement
    uint64_t start = 0;
    int block = f.open ? -1 : best_block(area, f.size, f.alignment, &start);
    // This is recorded before the block is checked, so a section that finds no room still counts
    // as located in this area.
    if (f.section) {
      f.section->located = true;
      (f.image ? f.section->image : f.section->run).area_name = area.name;
    }
    if (block < 0) {
      link_report(108, n, area.name);
      if (f.section) f.section->error = true;
      continue;
    }
    // A reference into area.free: it must not be used after the erase below.
    AreaBlock& b = area.free[static_cast<size_t>(block)];
    c.address = static_cast<uint32_t>(start);
    c.region_start = b.start;
    c.region_end = b.end;
    if (f.group) {
      place_group(*f.group, c);
    } else {
      check_area_suitability(*f.section, c, f.image);
      place_output_section(*f.section, c, f.image, false);
    }
    // The block now starts past what was placed; a filled block goes.
    uint64_t next = c.address >= start ? c.address : 0x100000000ull;
    // A cursor below start has wrapped past the top address; next is then 0x100000000, above any
    // b.end, and the block goes. Otherwise, 0x400 bytes placed at 0x1000 in [0x1000, 0x1FFF] leave
    // [0x1400, 0x1FFF]. An alignment gap before start is given up as well.
    if (next > b.end)
      area.free.erase(area.free.begin() + block);
    else
      b.start = static_cast<uint32_t>(next);
  }
  (void)loc;
}

// ---- Method 2 --------------------------------------------------------------------------

struct IntervalList {
  MemoryArea* area;
  bool rom;
  std::vector<AreaBlock> intervals;
};

// Working state of method 2, shared by first_fit and subtract_everywhere. allocate_first_fit fills
// it and empties it again, so runs must not overlap.
std::vector<IntervalList>& interval_lists() {
  static std::vector<IntervalList> lists;
  return lists;
}

// Areas may overlap, so a range is removed from all lists, not only from the one it was found in.
void subtract_everywhere(uint32_t a, uint32_t b) {
  for (IntervalList& l : interval_lists()) subtract(l.intervals, a, b);
}

// Places through the primitives and takes what was placed out of the lists.
template <class F>
void place_and_subtract(F&& place) {
  std::vector<AreaBlock> placed;
  // The sink points to a local vector and must be reset to null before this function returns.
  set_placement_sink(&placed);
  place();
  set_placement_sink(nullptr);
  for (const AreaBlock& r : placed) subtract_everywhere(r.start, r.end);
}

// The end of a section placed from start (aligned, its members summed).
uint64_t simulate_section(const OutputSection& os, uint64_t start, uint64_t* begin) {
  // The end returned is exclusive. Two non-common members of sizes 5 and 4, all alignments 4,
  // placed from 0x1002 begin at 0x1004, reach 0x1009, pad to 0x100C and end at 0x1010. Common
  // members overlay each other, so only the largest counts.
  uint64_t c = align_up(start, name_alignment(os));
  *begin = c;
  uint64_t largest = 0;
  for (const SectionMember& m : os.members) {
    const UnitSection& s = *m.section;
    uint32_t a = packed_section(os.name) ? 1 : s.alignment;
    c = align_up(c, a);
    if (s.link == kLinkCommon)
      largest = std::max<uint64_t>(largest, s.size);
    else
      c += s.size;
  }
  return os.link == kLinkCommon ? *begin + largest : c;
}

// True when the section or group fits the interval from its start.
bool fits(const AreaBlock& iv, OutputSection* os, SectionGroup* g) {
  uint64_t first = 0, end = iv.start;
  bool any = false;
  if (g) {
    // The copies of a group are laid end to end, each starting from the end of the one before.
    for (const OutputSection& copy : g->copies) {
      uint64_t b;
      end = simulate_section(*copy.original, end, &b);
      if (!any) first = b;
      any = true;
    }
  } else {
    end = simulate_section(*os, end, &first);
    any = true;
  }
  // A group without copies takes no space and fits any interval.
  if (!any) return true;
  if (first > iv.end) return false;
  // The end is exclusive: 0x1100 still fits [0x1000, 0x10FF], 0x1101 does not. The test for an
  // empty item comes first because end - 1 would wrap when both are 0.
  return end == first || end - 1 <= iv.end;
}

// The first interval of the lists of one kind (or of one area) that holds
// it; the cursor is set there.
bool first_fit(Cursor& c, OutputSection* os, SectionGroup* g, const MemoryArea* only, int kind) {
  for (IntervalList& l : interval_lists()) {
    // With an area given, kind is ignored; otherwise 1 selects the ROM lists and any other value
    // the RAM lists.
    if (only ? l.area != only : (kind == 1) != l.rom) continue;
    for (const AreaBlock& iv : l.intervals) {
      if (!fits(iv, os, g)) continue;
      // The cursor is written only on success. It gets the interval's unaligned start, the same
      // address from which fits simulated the placement.
      c = Cursor{};
      c.area_kind = l.rom ? kAreaRom : kAreaRam;
      c.area_name = l.area->name;
      c.address = iv.start;
      c.region_start = iv.start;
      c.region_end = iv.end;
      return true;
    }
  }
  return false;
}

// Whether a failed fit is worth a message: an empty item whose size is not open stays silent
// unless check_size0_sec is set.
bool size_reported(const OutputSection* os, SectionGroup* g) {
  bool open = false;
  uint32_t size = g ? g->size : provisional_size(*os, &open);
  if (g) open = g->open_size;
  return size != 0 || open || opt().check_size0_sec;
}

bool rom_type(uint8_t type) { return type == kTypeCode || type == kTypeConst || type == kTypeDirc; }

}  // namespace

// Absolute sections first cut their ranges out of the free blocks, and the other sections get
// provisional sizes, which the search relies on. Then come the location entries, the groups not
// yet allocated and the remaining sections, all sharing one cursor.
void allocate_best_fit() {
  LinkData& d = data();
  // Absolute sections take their ranges out of every area they touch.
  for (OutputSection& os : d.sections) {
    if (os.kind != 0 || os.size == 0 || os.open_size) continue;
    uint32_t a = os.run.address, b = last_address(os.run.address, os.size);
    for (auto* list : {&opt().rom_areas, &opt().ram_areas}) {
      for (MemoryArea& area : *list) {
        if (b < area.start || a > area.end) continue;
        // An area covered completely loses its free list without message 151.
        if (a <= area.start && b >= area.end) {
          area.free.clear();
          continue;
        }
        if (opt().warning_level == 2) link_report(151, area.name);
        subtract(area.free, a, b);
      }
    }
  }
  for (OutputSection& os : d.sections) {
    if (os.kind == 0) continue;
    if (os.alignment == 0)
      for (const SectionMember& m : os.members)
        if (m.section->link == kLinkPublic) {
          link_report(999, "** ali = 0 (lklnk_6) **");
          break;
        }
    bool open = false;
    os.size = provisional_size(os, &open);
    os.open_size = open;
  }
  Cursor c;
  for (OutputSection& os : d.sections)
    if (os.kind == 0) os.fixed = true;
  const std::vector<SectionLocationOption>& locs = opt().locations;
  for (size_t i = 0; i < locs.size(); ++i) {
    link_check_interrupt();
    cursor_from_entry(c, locs[i]);
    MemoryArea* area = locs[i].location_kind == kLocationArea ? find_area(locs[i].area) : nullptr;
    // An area untouched by absolute sections is one block: placing in order
    // from its start is its best fit too.
    if (area && area->free.size() != 1) {
      best_fit_entry(locs[i], d.location_names[i], *area, c);
      continue;
    }
    for (const SectionPattern& p : d.location_names[i]) place_named(p.name, locs[i], c, false);
    if (c.area_kind != kAreaNone) cursor_leave_area(c);
  }
  for (SectionGroup& g : d.groups) {
    link_check_interrupt();
    if (!g.allocated) place_group(g, c);
  }
  for (OutputSection& os : d.sections) {
    link_check_interrupt();
    if (os.flags & kSectionAddressGiven) continue;
    place_output_section(os, c, false, true);
    if (c.area_kind != kAreaNone) cursor_leave_area(c);
  }
}

void allocate_first_fit() {
  LinkData& d = data();
  std::vector<IntervalList>& lists = interval_lists();
  lists.clear();
  // Each area starts as one inclusive interval. The lists keep pointers to the option areas, which
  // must stay in place during the run.
  for (MemoryArea& a : opt().rom_areas) lists.push_back({&a, true, {{a.start, a.end}}});
  for (MemoryArea& a : opt().ram_areas) lists.push_back({&a, false, {{a.start, a.end}}});
  for (OutputSection& os : d.sections) {
    if (os.kind != 0) continue;
    os.fixed = true;
    if (os.size != 0) subtract_everywhere(os.run.address, last_address(os.run.address, os.size));
  }
  const std::vector<SectionLocationOption>& locs = opt().locations;
  Cursor c;
  for (size_t i = 0; i < locs.size(); ++i) {
    // Entries that do not name an area go first, so that their ranges are gone from the lists
    // before the area entries search them.
    if (locs[i].location_kind == kLocationArea) continue;
    link_check_interrupt();
    cursor_from_entry(c, locs[i]);
    for (const SectionPattern& p : d.location_names[i])
      place_and_subtract([&] { place_named(p.name, locs[i], c, true); });
  }
  for (size_t i = 0; i < locs.size(); ++i) {
    if (locs[i].location_kind != kLocationArea) continue;
    link_check_interrupt();
    MemoryArea* area = find_area(locs[i].area);
    if (!area) {
      link_report(103, locs[i].area);
      continue;
    }
    for (const SectionPattern& p : d.location_names[i]) {
      bool image = p.name[0] == '@';
      const char* n = p.name + (image ? 1 : 0);
      SectionGroup* g = find_group(n);
      OutputSection* os = g ? nullptr : find_output_section(n);
      if (g && image) {
        link_report(203, n);
        continue;
      }
      if (!g && !os) {
        link_report(102, n);
        continue;
      }
      // Only a name that can still be placed needs an interval; others go straight to place_named
      // with the cursor as it stands.
      bool placeable = g ? !g->allocated : image || !(os->flags & (kSectionInGroup | kSectionAddressGiven));
      Cursor before = c;
      if (placeable && !first_fit(c, os, g, area, 0)) {
        if (size_reported(os, g)) {
          link_report(4365, area->name, n);
          if (os) os->error = true;
        }
        // Placed where the cursor was; what it takes stays free for others.
        c = before;
        place_named(p.name, locs[i], c, true);
        continue;
      }
      place_and_subtract([&] { place_named(p.name, locs[i], c, true); });
    }
  }
  // Finds the first interval of the wanted kind and places there. Without one, the item is placed
  // from a default cursor and its range is not taken out of the lists.
  auto place_by_kind = [&](OutputSection* os, SectionGroup* g, bool rom) {
    Cursor at;
    if (!first_fit(at, os, g, nullptr, rom ? 1 : 2)) {
      if (size_reported(os, g)) link_report(4366, g ? g->name : os->name);
      if (os) os->error = true;
      at = Cursor{};
      if (g)
        place_group(*g, at);
      else
        place_output_section(*os, at, false, true);
      return;
    }
    place_and_subtract([&] {
      if (g)
        place_group(*g, at);
      else
        place_output_section(*os, at, false, true);
    });
  };
  for (SectionGroup& g : d.groups) {
    link_check_interrupt();
    if (g.allocated) continue;
    // The type of the first copy decides for the whole group; a group without copies counts as
    // RAM.
    bool rom = !g.copies.empty() && rom_type(g.copies.front().original->type);
    place_by_kind(nullptr, &g, rom);
  }
  // The order matters because earlier types get first choice of the intervals: the first three
  // search ROM, the rest RAM.
  static constexpr uint8_t kOrder[] = {kTypeCode, kTypeConst, kTypeDirc, kTypeIo, kTypeDir, kTypeData, kTypeStack};
  for (uint8_t type : kOrder) {
    for (OutputSection& os : d.sections) {
      link_check_interrupt();
      if (os.type != type || (os.flags & kSectionAddressGiven)) continue;
      place_by_kind(&os, nullptr, rom_type(type));
    }
  }
  // Sections of other types have no area kind: they follow at the cursor.
  Cursor rest;
  for (OutputSection& os : d.sections)
    if (!(os.flags & kSectionAddressGiven)) place_output_section(os, rest, false, true);
  // Drops the pointers to the option areas.
  lists.clear();
}

}  // namespace kzlink
