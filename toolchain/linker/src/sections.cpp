// Section grouping and address allocation: wildcard names of -sc and -gr,
// combining the sections of all units into output sections by name, the
// groups of -gr, the placement primitives, method 0 (sequential), the sizes
// of a relocatable link, and after allocation the address list, the ROM
// image entries and numbers, and the overlap check.
#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "kzlink/phases.h"
#include "link_internal.h"
#include "placement.h"

namespace kzlink {

namespace {


// When set, place_output_section appends one inclusive block here for each non-empty unit section
// it places; null turns the recording off.
std::vector<AreaBlock>* g_sink = nullptr;

bool pack_reported = false;  // 133 once per placement

// A packed section gets alignment 1, so align_up leaves its addresses unchanged. This runs for the
// output section and again for each member, so the pack_reported latch keeps message 133 from
// repeating per member; callers clear the latch before they start on a section.
uint32_t effective_alignment(const char* name, uint32_t alignment) {
  if (!packed_section(name)) return alignment;
  if (!pack_reported) {
    link_report(133);
    pack_reported = true;
  }
  return 1;
}

// Range check of one member placement at a with size s.
void check_range(const Cursor& c, uint32_t a, uint32_t s, OutputSection& os, bool image) {
  // Computed in 64 bits so that a range running past the top does not wrap: a = 0xFFFFFFF0 with s
  // = 0x20 gives 0x10000000F, not 0xF. An empty section counts as its start address.
  uint64_t last = s ? uint64_t{a} + s - 1 : a;
  // Without an area, or for an empty section, only the end of the 32-bit address space matters. A
  // sum of exactly 0x100000000 passes, because the last byte is then at 0xFFFFFFFF.
  if (c.area_kind == kAreaNone || s == 0) {
    if (uint64_t{a} + s > 0x100000000ull) link_report(109, os.name);
    return;
  }
  // Both ends are tested against the region, which is inclusive. A violation marks the output
  // section and records the area, but placement goes on, so later sections still get addresses and
  // their own checks.
  if (a < c.region_start || last > c.region_end) {
    link_report(108, os.name, c.area_name);
    os.error = true;
    (image ? os.image : os.run).area_name = c.area_name;
  }
}

// Size and alignment are left out on purpose of the merge: units may differ in them, and each
// member is aligned by its own value when it is placed.
bool attributes_differ(const OutputSection& os, const UnitSection& s) {
  return os.type != s.type || os.link != s.link || os.read != s.read || os.write != s.write ||
         os.execute != s.execute || os.init != s.init;
}

// The first unit section of a name gives the output section its attributes, and later members do
// not change them here. Pointers to these elements are kept in s.output, in the name map and in
// group copies, so the container must not move its elements as it grows.
OutputSection& new_output_section(UnitSection& s, uint32_t global_unit) {
  LinkData& d = data();
  OutputSection& os = d.sections.emplace_back();
  os.kind = s.kind;
  os.flags = s.flags;
  os.run = s.run;
  os.image = s.image;
  os.open_size = s.open_size;
  os.size = s.size;
  os.alignment = s.alignment;
  os.type = s.type;
  os.link = s.link;
  os.read = s.read;
  os.write = s.write;
  os.execute = s.execute;
  os.init = s.init;
  os.name = s.name;
  // The number equals the position in d.sections, so sections must not be reordered or removed
  // afterwards.
  os.number = static_cast<uint32_t>(d.sections.size() - 1);
  os.members.push_back({&s, global_unit, s.index});
  s.output = &os;
  return os;
}

// A wildcard pattern: a prefix, one '*' and a suffix.
bool pattern_matches(const std::string& pattern, const char* name) {
  // The pattern must contain a '*'; expand_lists tests for one before calling. Only the first '*'
  // is a wildcard, a second one would be compared literally as part of the suffix.
  size_t star = pattern.find('*');
  std::string_view n(name);
  std::string_view prefix(pattern.data(), star), suffix(pattern.data() + star + 1, pattern.size() - star - 1);
  // The length test stops prefix and suffix from sharing characters: "AB*BA" needs at least four,
  // so "ABA" does not match although both of its ends compare equal.
  return n.size() >= prefix.size() + suffix.size() && n.substr(0, prefix.size()) == prefix &&
         n.substr(n.size() - suffix.size()) == suffix;
}

// Expands the wildcard names of a set of lists; written holds the names the
// lists already write.
void expand_lists(std::vector<std::vector<SectionPattern>>& lists, const std::vector<UnitSection*>& candidates) {
  // Names spelled out in full are collected from all lists before any wildcard is expanded, so
  // they win whatever the order. With "P*" in the first list and "PROG" in the second, PROG stays
  // in the second list alone.
  std::unordered_set<std::string> written;
  for (const auto& list : lists)
    for (const SectionPattern& p : list)
      if (!std::strchr(p.name, '*')) written.insert(p.name);
  for (auto& list : lists) {
    std::vector<SectionPattern> out;
    for (const SectionPattern& p : list) {
      if (!std::strchr(p.name, '*')) {
        out.push_back(p);
        continue;
      }
      // A leading '@' asks for the image of a section. It is no part of the section name, so it is
      // cut off for matching and put back on the result, which keeps "@PROG" and "PROG" apart in
      // written.
      bool image = p.name[0] == '@';
      std::string body = p.name + (image ? 1 : 0);
      for (const UnitSection* s : candidates) {
        if (p.type != kAnySectionType && s->type != p.type) continue;
        if (!pattern_matches(body, s->name)) continue;
        std::string name = (image ? "@" : "") + std::string(s->name);
        // The first wildcard to match a name takes it, and a name that occurs in several units is
        // entered once.
        if (!written.insert(name).second) continue;
        // The name is a local string that dies with this iteration, so the list stores the pointer
        // that pooled returns; null adds no entry.
        const char* copy = pooled(name.c_str());
        if (copy) out.push_back({copy, p.type});
      }
    }
    // Expanded names stand where their wildcard stood, in candidate order, so the placement order
    // within the list is kept.
    list = std::move(out);
  }
}

}  // namespace

bool packed_section(const char* name) {
  for (const char* p : g_link.opt.pack_sections)
    if (std::strcmp(p, name) == 0) return true;
  return false;
}

// The vector stays the caller's and must outlive its use here; pass null to stop recording before
// it goes away.
void set_placement_sink(std::vector<AreaBlock>* sink) { g_sink = sink; }

// ---- Lookups --------------------------------------------------------------------------

OutputSection* find_output_section(const char* name) {
  // Several output sections can share a name. The first one with a nonzero kind wins, since that
  // one can still be placed; a kind 0 section is returned only when there is no other.
  OutputSection* first = nullptr;
  for (OutputSection& os : data().sections) {
    if (std::strcmp(os.name, name) != 0) continue;
    if (os.kind != 0) return &os;
    if (!first) first = &os;
  }
  return first;
}

SectionGroup* find_group(const char* name) {
  for (SectionGroup& g : data().groups)
    if (std::strcmp(g.name, name) == 0) return &g;
  return nullptr;
}

// Looks in the expanded location lists, so expand_section_wildcards must have run for "@P*" to
// count for the section PROG.
bool image_named(const char* section) {
  for (const auto& list : data().location_names)
    for (const SectionPattern& p : list)
      if (p.name[0] == '@' && std::strcmp(p.name + 1, section) == 0) return true;
  return false;
}

// Estimates the size before addresses exist. Common members overlay each other, so the largest
// counts; public members follow one another at the section's alignment. With alignment 4, public
// sizes 6 and 3 give 6, then 8 + 3 = 11. One open member makes the whole result 0 with *open set,
// so callers must look at both.
uint32_t provisional_size(const OutputSection& os, bool* open) {
  bool o = false;
  uint64_t size = 0;
  if (os.kind == 0) {
    o = os.open_size;
    size = os.size;
  } else if (os.link != kLinkNoLink) {
    for (const SectionMember& m : os.members) {
      const UnitSection& s = *m.section;
      if (s.open_size) o = true;
      if (s.link == kLinkCommon)
        size = std::max<uint64_t>(size, s.size);
      else if (s.link == kLinkPublic)
        size = align_up(size, os.alignment) + s.size;
    }
  }
  if (open) *open = o;
  return o ? 0 : static_cast<uint32_t>(size);
}

// ---- Grouping ---------------------------------------------------------------------------

void expand_section_wildcards() {
  // The option lists are copied, not changed, and keep their order: location_names[i] belongs to
  // locations[i] and group_names[i] to groups[i]. form_groups and the allocation walk both by the
  // same index.
  LinkData& d = data();
  d.location_names.clear();
  d.group_names.clear();
  for (const SectionLocationOption& l : g_link.opt.locations) d.location_names.push_back(l.names);
  for (const SectionGroupOption& g : g_link.opt.groups) d.group_names.push_back(g.members);
  if (!g_link.opt.section_wildcards) return;
  // Candidates are gathered in input, unit and section order, which decides the order of expanded
  // names. Sections that are not live and those with kLinkOwn cannot be reached by a wildcard.
  std::vector<UnitSection*> candidates;
  for (LinkInput* in = g_link.inputs.head; in; in = in->next) {
    if (in->failed || !in->module) continue;
    for (LinkUnit& u : in->module->units)
      for (UnitSection& s : u.sections)
        if (s.live && s.link != kLinkOwn) candidates.push_back(&s);
  }
  // Locations and groups are expanded separately, each with its own set of written names, so the
  // same section may come out in both.
  expand_lists(d.location_names, candidates);
  expand_lists(d.group_names, candidates);
}

void build_output_sections() {
  // One name can map to several output sections, because kLinkOwn and kind 0 sections are never
  // merged.
  std::unordered_map<std::string, std::vector<OutputSection*>> by_name;
  for (LinkInput* in = g_link.inputs.head; in; in = in->next) {
    link_check_interrupt();
    if (in->failed || !in->module) continue;
    for (LinkUnit& u : in->module->units) {
      for (UnitSection& s : u.sections) {
        if (!s.live) continue;
        std::vector<OutputSection*>& same = by_name[s.name];
        // Such a section gets an output section of its own even when the name is taken; the clash
        // is only reported.
        if (s.link == kLinkOwn) {
          if (!same.empty()) link_report(111, s.name);
          same.push_back(&new_output_section(s, u.global_number));
          continue;
        }
        OutputSection* target = nullptr;
        for (OutputSection* os : same) {
          // Joining needs a nonzero kind on both sides and an existing section that is not
          // kLinkOwn. Each candidate passed over is reported with 111, but a kind 0 section can
          // join none of them, so it stops after one message.
          if (s.kind != 0 && os->kind != 0 && os->link != kLinkOwn) {
            target = os;
            break;
          }
          link_report(111, s.name);
          if (s.kind == 0) break;
        }
        if (!target) {
          same.push_back(&new_output_section(s, u.global_number));
          continue;
        }
        // Differing attributes are reported, yet the unit section still joins and the output
        // section keeps the attributes of its first member.
        if (attributes_differ(*target, s)) link_report(111, s.name);
        target->members.push_back({&s, u.global_number, s.index});
        s.output = target;
      }
    }
  }
}

// Needs the expanded names and the finished output sections, so it runs after
// expand_section_wildcards and build_output_sections.
void form_groups() {
  LinkData& d = data();
  const std::vector<SectionGroupOption>& opts = g_link.opt.groups;
  for (size_t i = 0; i < opts.size(); ++i) {
    SectionGroup& g = d.groups.emplace_back();
    g.name = opts[i].name;
    uint64_t size = 0;
    for (const SectionPattern& p : d.group_names[i]) {
      OutputSection* os = nullptr;
      // Kind 0 sections cannot be group members; a name that has only those is reported with 132
      // and skipped.
      for (OutputSection& o : d.sections)
        if (o.kind != 0 && std::strcmp(o.name, p.name) == 0) {
          os = &o;
          break;
        }
      if (!os) {
        link_report(132, p.name);
        continue;
      }
      g.member_names.push_back(p.name);
      // The copy is a snapshot that place_group refreshes after placement. The original keeps a
      // pointer back to the group, and the flag on it stops place_named from placing the member
      // apart from its group.
      OutputSection& copy = g.copies.emplace_back(*os);
      copy.original = os;
      os->flags |= kSectionInGroup;
      os->group = &g;
      for (SectionMember& m : os->members) m.section->flags |= kSectionInGroup;
      bool open = false;
      uint32_t s = provisional_size(*os, &open);
      if (open) g.open_size = 1;
      // With 5 bytes so far, a member of alignment 4 and size 6 ends at 8 + 6 = 14, or at 5 + 6 =
      // 11 when packed. Any open member makes the group size 0 below.
      size = packed_section(os->name) ? size + s : align_up(size, os->alignment) + s;
    }
    g.size = g.open_size ? 0 : static_cast<uint32_t>(size);
  }
}

// ---- Placement primitives ------------------------------------------------------------------

void cursor_from_entry(Cursor& c, const SectionLocationOption& loc) {
  // An entry with none of the listed location kinds leaves the cursor untouched, so its sections
  // follow straight on from the previous entry.
  switch (loc.location_kind) {
    case kLocationAddress:
      c = Cursor{};
      c.address = loc.address;
      break;
    case kLocationUnsupported:
      link_report(999, "NOTSGTYP");
      c.area_kind = kAreaNone;
      c.area_name = nullptr;
      c.address = loc.address;
      break;
    case kLocationArea: {
      bool rom = false;
      MemoryArea* a = find_area(loc.area, &rom);
      if (!a) {
        link_report(103, loc.area);
        c.address = 0;
        break;
      }
      c.area_kind = rom ? kAreaRom : kAreaRam;
      c.area_name = a->name;
      // An area with a free list offers just its first free block as the region; without one, the
      // whole area is used.
      if (a->free.empty()) {
        c.region_start = a->start;
        c.region_end = a->end;
      } else {
        c.region_start = a->free.front().start;
        c.region_end = a->free.front().end;
      }
      c.address = c.region_start;
      break;
    }
    default:
      break;
  }
}

// Placement continues behind the end of the region, not behind the last section in it: a region
// ending at 0xFFFF gives 0x10000. The area is forgotten, so later sections are not checked against
// it.
void cursor_leave_area(Cursor& c) {
  uint32_t next = c.region_end + 1;
  c = Cursor{};
  c.address = next;
}

void place_output_section(OutputSection& os, Cursor& c, bool image, bool default_placement) {
  // A kind 0 section with a given address keeps it. Its image address is a separate matter and is
  // still assigned.
  if (!image && (os.flags & kSectionAddressGiven) && os.kind == 0) return;
  pack_reported = false;
  // Aligning comes before start is taken, so padding ahead of the section is not part of its size:
  // 0x1001 with alignment 4 starts at 0x1004.
  c.address = static_cast<uint32_t>(align_up(c.address, effective_alignment(os.name, os.alignment)));
  uint32_t start = c.address;
  if (!image) {
    if (os.kind != 0) {
      // An area name already recorded by place_named wins over the cursor's.
      os.run = {c.area_kind, os.run.area_name ? os.run.area_name : c.area_name, c.address, 0};
      os.flags |= kSectionAddressGiven;
    }
  } else {
    os.image = {c.area_kind, os.image.area_name ? os.image.area_name : c.area_name, c.address, 0};
    os.flags |= kSectionHasImage | kSectionImageMark;
  }
  uint32_t largest = 0;
  bool open = false;
  for (SectionMember& m : os.members) {
    UnitSection& s = *m.section;
    // In a run placement, a kind 0 member without an image keeps the address it has. That is
    // reported when the user named the section, but not when it is placed by default.
    if (!(s.kind != 0 || (s.flags & kSectionHasImage) || image)) {
      if (!default_placement) link_report(140, s.name);
      continue;
    }
    c.address = static_cast<uint32_t>(align_up(c.address, effective_alignment(os.name, s.alignment)));
    AddressBlock& b = image ? s.image : s.run;
    b = {c.area_kind, c.area_name ? c.area_name : b.area_name, c.address, 0};
    check_range(c, c.address, s.size, os, image);
    // The block end is inclusive: 0x1000 with size 0x10 gives 0x100F. Empty members have no last
    // byte and are left out.
    if (g_sink && s.size) g_sink->push_back({c.address, static_cast<uint32_t>(uint64_t{c.address} + s.size - 1)});
    if (s.open_size) open = true;
    // Common members leave the cursor where it is, so they overlay each other and the largest
    // decides the size.
    if (s.link == kLinkCommon)
      largest = std::max(largest, s.size);
    else
      c.address += s.size;
    if (image) {
      s.flags |= kSectionHasImage | kSectionImageMark;
    } else {
      // Kind 0 now marks the member as placed. The image branch leaves the kind alone, so a
      // section whose image is placed first can still get its run address.
      s.kind = 0;
      s.flags |= kSectionAddressGiven;
      s.allocated = true;
    }
  }
  if (open) os.open_size = 1;
  // The size of other sections includes the gaps between members: sizes 6 and 3 with alignment 4
  // from 0x1000 put the second at 0x1008 and give 0xB.
  if (os.link == kLinkCommon) {
    os.size = largest;
    c.address = start + largest;
  } else {
    os.size = c.address - start;
  }
  if (os.open_size) os.size = 0;
}

// Works on the originals and then copies them back over the snapshots, restoring the original
// pointer that the assignment overwrote. Members that already have an address are not moved.
void place_group(SectionGroup& g, Cursor& c) {
  bool open = false;
  for (OutputSection& copy : g.copies) {
    OutputSection* o = copy.original;
    if (o->kind != 0 && !(o->flags & kSectionAddressGiven)) place_output_section(*o, c, false, false);
    copy = *o;
    copy.original = o;
    if (o->open_size) open = true;
  }
  g.open_size = open;
  if (open || g.copies.empty())
    g.size = 0;
  else
    g.size = c.address - g.copies.front().run.address;
  g.allocated = true;
}

// Runs before placement, hence the provisional size. Empty sections pass unless check_size0_sec is
// set.
void check_area_suitability(const OutputSection& os, const Cursor& c, bool image) {
  bool open = false;
  uint32_t size = provisional_size(os, &open);
  if (size == 0 && !open && !g_link.opt.check_size0_sec) return;
  // A section run from ROM must not be writable, nor be initialized data that also has an image
  // named for it.
  if (c.area_kind == kAreaRom && !image) {
    if (os.write != 0 || (os.init != 0 && image_named(os.name))) link_report(107, os.name);
  } else if (c.area_kind == kAreaRam) {
    // RAM suits neither an image nor initialized data for which no image was named.
    if (image || (os.init != 0 && !image_named(os.name))) link_report(200, os.name);
  }
}

// A group takes precedence over a section of the same name, and a group cannot be placed as an
// image.
void place_named(const char* name, const SectionLocationOption& loc, Cursor& c, bool fixed_on_address) {
  bool image = name[0] == '@';
  const char* n = image ? name + 1 : name;
  if (SectionGroup* g = find_group(n)) {
    if (image)
      link_report(203, n);
    else
      place_group(*g, c);
    return;
  }
  OutputSection* os = find_output_section(n);
  if (!os) {
    link_report(102, n);
    return;
  }
  os->located = true;
  if (loc.location_kind == kLocationAddress && fixed_on_address) os->fixed = true;
  // Recorded ahead of the placement, which keeps a name it finds already set.
  if (loc.location_kind == kLocationArea && c.area_kind != kAreaNone) (image ? os->image : os->run).area_name = c.area_name;
  if (c.area_kind != kAreaNone) check_area_suitability(*os, c, image);
  // Images are handled before the tests below, because a group member or a section with a run
  // address may still need an image address.
  if (image) {
    place_output_section(*os, c, true, false);
  } else if (os->flags & kSectionInGroup) {
    // placed with its group
  } else if (os->flags & kSectionAddressGiven) {
    link_report(140, n);
  } else {
    place_output_section(*os, c, false, false);
  }
}

// ---- Method 0 --------------------------------------------------------------------------------

void allocate_sequential() {
  // The user's entries come first, then groups no entry named, then what is left. Groups must
  // precede the last loop, which would otherwise place their members one by one.
  LinkData& d = data();
  Cursor c;
  for (OutputSection& os : d.sections)
    if (os.kind == 0) os.fixed = true;
  const std::vector<SectionLocationOption>& locs = g_link.opt.locations;
  for (size_t i = 0; i < locs.size(); ++i) {
    link_check_interrupt();
    cursor_from_entry(c, locs[i]);
    for (const SectionPattern& p : d.location_names[i]) place_named(p.name, locs[i], c, true);
    // Each entry leaves its area at its end, so a following entry without a location starts behind
    // the area.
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

// No addresses are assigned; members are laid out from 0 just to get the sizes.
void compute_relocatable_sizes() {
  for (OutputSection& os : data().sections) {
    if (os.kind == 0) continue;
    pack_reported = false;
    uint32_t alignment = effective_alignment(os.name, os.alignment);
    uint64_t size = 0;
    bool open = false;
    for (const SectionMember& m : os.members) {
      const UnitSection& s = *m.section;
      if (s.open_size) open = true;
      if (s.link == kLinkPublic)
        size = align_up(size, alignment) + s.size;
      else if (s.link == kLinkCommon)
        size = std::max<uint64_t>(size, s.size);
    }
    // A total that does not fit in 32 bits is treated as open, and so stored as size 0 instead of
    // being truncated.
    if (size > 0xFFFFFFFFull) open = true;
    os.open_size = open;
    os.size = open ? 0 : static_cast<uint32_t>(size);
  }
}

void allocate_sections() {
  if (g_link.relocatable()) {
    compute_relocatable_sizes();
    return;
  }
  switch (g_link.allocation_method()) {
    case 1: allocate_best_fit(); break;
    case 2: allocate_first_fit(); break;
    default: allocate_sequential(); break;
  }
}

// ---- After allocation -------------------------------------------------------------------------

void build_address_list() {
  LinkData& d = data();
  d.address_list.clear();
  std::vector<OutputSection*> order;
  for (OutputSection& os : d.sections) order.push_back(&os);
  // A stable sort keeps sections with equal addresses in their creation order.
  std::stable_sort(order.begin(), order.end(),
                   [](const OutputSection* a, const OutputSection* b) { return a->run.address < b->run.address; });
  auto enter = [&](OutputSection* os) {
    if (os->flags & kSectionListed) return;
    os->flags |= kSectionListed;
    d.address_list.push_back({os, os->run.address, os->size, os->open_size, false});
  };
  for (OutputSection* os : order) {
    if (os->flags & kSectionListed) continue;
    // Reaching any member enters its whole group in group order, and the listed flag skips the
    // members met later. The list is therefore not strictly ascending when a group's members lie
    // apart.
    if (os->group)
      for (OutputSection& copy : os->group->copies) enter(copy.original);
    else
      enter(os);
  }
}

// Must follow build_address_list, which clears the list. A section with an image then has two
// entries, told apart by the last field.
void add_image_sections() {
  LinkData& d = data();
  for (OutputSection& os : d.sections) {
    if (!(os.flags & kSectionHasImage)) continue;
    // Inserts ahead of the first higher address, so an image goes behind entries at the same
    // address.
    auto at = std::find_if(d.address_list.begin(), d.address_list.end(),
                           [&](const AddressEntry& e) { return e.address > os.image.address; });
    d.address_list.insert(at, AddressEntry{&os, os.image.address, os.size, os.open_size, true});
    os.flags |= kSectionImageListed;
  }
}

// Image numbers continue after the unit's real sections: with 5 sections, of which two have
// images, those get 5 and 6. image_count is added to without being cleared, so this should run
// once per link.
void number_image_sections() {
  for (LinkInput* in = g_link.inputs.head; in; in = in->next) {
    if (in->failed || !in->module) continue;
    for (LinkUnit& u : in->module->units) {
      uint32_t k = 0;
      for (UnitSection& s : u.sections) {
        if (!(s.flags & kSectionHasImage)) continue;
        s.image_index = static_cast<uint32_t>(u.sections.size()) + k++;
        ++u.image_count;
      }
    }
  }
}

void check_overlaps() {
  if (g_link.opt.warning_level == 0 || g_link.relocatable()) return;
  const std::vector<AddressEntry>& list = data().address_list;
  auto empty = [](const AddressEntry& e) { return e.size == 0 && !e.open_size; };
  for (size_t i = 0; i < list.size(); ++i) {
    link_check_interrupt();
    const AddressEntry& a = list[i];
    if (empty(a)) continue;
    // The last address is inclusive and kept in 64 bits; an open section counts as its start
    // address.
    uint64_t a_last = uint64_t{a.address} + (a.size ? a.size - 1 : 0);
    auto inside = [&](uint64_t x) { return x >= a.address && x <= a_last; };
    for (size_t j = i + 1; j < list.size(); ++j) {
      const AddressEntry& b = list[j];
      if (empty(b)) continue;
      uint64_t b_last = uint64_t{b.address} + (b.size ? b.size - 1 : 0);
      // An open section has no known end, so it is reported against every later non-empty entry.
      // Otherwise, 0x100 with size 0x10 ends at 0x10F: a section at 0x10F overlaps, one at 0x110
      // does not.
      if (a.open_size || b.open_size || inside(b.address) || inside(b_last))
        link_report(150, a.section->name, b.section->name);
    }
  }
}

}  // namespace kzlink
