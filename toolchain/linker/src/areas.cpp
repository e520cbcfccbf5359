// ROM and RAM areas: the items of -ro and -ra, the CPU's areas turned into
// the options _ROM_n_ and _RAM_n_, the CPU area lists, and the checks of
// -check_rora (areas inside the CPU's), -check_locate (sections inside an
// area of their kind) and -check_section (sections located explicitly).
#include <cstdio>
#include <cstring>
#include <string>

#include "kzcpuinfo/cpuinfo.h"
#include "kzlink/options.h"
#include "kzlink/phases.h"
#include "kztool/tooluse.h"
#include "link_internal.h"
#include "option_values.h"

namespace kzlink {

namespace {


// Searches both lists, so a name taken by a ROM area can't be given to a RAM area either.
// find_area relies on this: it looks a name up without knowing the kind.
bool name_used(const std::string& name) {
  for (const auto* list : {&g_link.opt.rom_areas, &g_link.opt.ram_areas})
    for (const MemoryArea& a : *list)
      if (name == a.name) return true;
  return false;
}

// A number of the area syntax; false when the text does not start with one.
bool area_number(const char*& p, uint32_t& value) {
  uint32_t high = 0;
  int status = 0;
  const char* rest = kztool::tool_scan_number(p, &value, &high, &status);
  if (status != 1) return false;
  // The caller's cursor moves only on success; after a failure it still points at the text that
  // didn't scan.
  p = rest;
  return true;
}

// Scans one option text ("-ro NAME=0x0/0xFF").
void scan_area_text(const char* option, uint32_t number, uint32_t start, uint32_t end) {
  char text[64];
  // Number 0 selects the single form, where option is a plain prefix; otherwise option is itself
  // the format string and takes the number first. The longest numbered text, with a ten-digit
  // number and two eight-digit addresses, has 42 characters and fits the buffer.
  if (number == 0)
    std::snprintf(text, sizeof text, "%s=0x%x/0x%x", option, start, end);
  else
    std::snprintf(text, sizeof text, option, number, start, end);
  scan_options(text);
}

// Appends to out, so the caller clears it first. A count of -1 means the single range applies,
// tagged with the caller's kind; otherwise the table's entries bring their own access value and
// kind is ignored. A count of 0 adds nothing, even when the single range is present.
void areas_of(const CpuInfoRange& single, const CpuInfoAreaList& table, uint32_t kind, std::vector<CpuArea>& out) {
  if (table.count == -1) {
    if (single.present) out.push_back({single.start, single.end, kind});
    return;
  }
  for (int32_t i = 0; i < table.count && i < static_cast<int32_t>(table.areas.size()); ++i)
    out.push_back({table.areas[i].start, table.areas[i].end, table.areas[i].access});
}

// Both ends are inclusive and one area must hold the whole range: 0x80 to 0x17F fails against the
// neighbours 0x0-0xFF and 0x100-0x1FF, as they aren't merged.
bool inside(const std::vector<CpuArea>& areas, int64_t start, int64_t end) {
  for (const CpuArea& a : areas)
    if (start >= a.start && end <= a.end) return true;
  return false;
}

}  // namespace

// ---- -ro and -ra ------------------------------------------------------------------------

void parse_area_option(const char* value, const std::string& option_text, bool rom) {
  // Each pass takes one NAME=start/end item, so "A=0x0/0xFF,B=0x200/0x2FF" adds two areas. Items
  // added before a faulty one stay in the list. An empty value or a trailing comma ends in message
  // 937, because a name must follow.
  const char* p = value;
  for (;;) {
    const char* name = p;
    while (is_name_char(*p)) ++p;
    std::string area(name, p);
    if (*p != '=') {
      if (*p && *p != ',')
        link_report(938, p);
      else
        link_report(937, option_text.c_str());
      return;
    }
    ++p;
    uint32_t start = 0, end = 0;
    if (area.empty() || !area_number(p, start) || *p != '/') {
      link_report(937, option_text.c_str());
      return;
    }
    ++p;
    if (!area_number(p, end)) {
      link_report(937, option_text.c_str());
      return;
    }
    if (name_used(area)) {
      link_report(937, area.c_str());
      return;
    }
    MemoryArea a;
    if (!(a.name = pooled(area.c_str()))) return;
    a.start = start;
    a.end = end;
    // The free list begins as one range covering the whole area.
    a.free.push_back({start, end});
    (rom ? g_link.opt.rom_areas : g_link.opt.ram_areas).push_back(a);
    if (!*p) return;
    if (*p != ',') {
      link_report(938, p);
      return;
    }
    ++p;
  }
}

// The pointer goes into the option vector, so adding another area of that kind may invalidate it.
// When nothing matches, *rom is left unchanged.
MemoryArea* find_area(const char* name, bool* rom) {
  if (!name) return nullptr;
  for (MemoryArea& a : g_link.opt.rom_areas)
    if (std::strcmp(a.name, name) == 0) {
      if (rom) *rom = true;
      return &a;
    }
  for (MemoryArea& a : g_link.opt.ram_areas)
    if (std::strcmp(a.name, name) == 0) {
      if (rom) *rom = false;
      return &a;
    }
  return nullptr;
}

// ---- The CPU's areas ----------------------------------------------------------------------

void cpu_areas_to_options() {
  const CpuInfoRecord* cpu = roze_get_cpu_info();
  if (!cpu) return;
  struct Side {
    const CpuInfoRange range;
    const CpuInfoAreaList& table;
    const char* single;
    const char* numbered;
  } sides[] = {
      {cpu->rom, cpu->rom_areas, "-ro _ROM_1_", "-ro _ROM_%d_=0x%x/0x%x"},
      {cpu->ram(), cpu->ram_areas, "-ra _RAM_1_", "-ra _RAM_%d_=0x%x/0x%x"},
  };
  for (const Side& s : sides) {
    if (s.table.count == -1) {
      if (s.range.present) scan_area_text(s.single, 0, s.range.start, s.range.end);
      continue;
    }
    // Numbering starts at 1, which also keeps clear of the 0 that scan_area_text takes for the
    // single form. A second ROM entry of 0x8000 to 0xFFFF becomes "-ro _ROM_2_=0x8000/0xffff".
    for (int32_t i = 0; i < s.table.count && i < static_cast<int32_t>(s.table.areas.size()); ++i)
      scan_area_text(s.numbered, static_cast<uint32_t>(i + 1), s.table.areas[i].start, s.table.areas[i].end);
  }
}

void build_cpu_areas() {
  const CpuInfoRecord* cpu = roze_get_cpu_info();
  if (!cpu) return;
  LinkData& d = data();
  // Cleared because areas_of appends; a repeated call then rebuilds the lists instead of doubling
  // them. Without a CPU record the function has already returned and the old lists stay.
  d.cpu_rom.clear();
  d.cpu_ram.clear();
  d.cpu_io.clear();
  areas_of(cpu->rom, cpu->rom_areas, 5, d.cpu_rom);
  areas_of(cpu->ram(), cpu->ram_areas, 7, d.cpu_ram);
  areas_of(cpu->io, cpu->io_areas, 6, d.cpu_io);
}

void release_cpu_areas() {
  data().cpu_rom.clear();
  data().cpu_ram.clear();
  data().cpu_io.clear();
}

// ---- Checks ------------------------------------------------------------------------------

void check_areas_in_cpu() {
  if (!g_link.opt.check_rora) return;
  struct Side {
    const std::vector<MemoryArea>& areas;
    const std::vector<CpuArea>& cpu;
    uint32_t message;
  } sides[] = {
      {g_link.opt.rom_areas, data().cpu_rom, 1368},
      {g_link.opt.ram_areas, data().cpu_ram, 1369},
  };
  for (const Side& s : sides) {
    // With no CPU areas of this kind there is nothing to compare against, and inside would fail
    // for every area. The lists must therefore be filled by build_cpu_areas beforehand, or the
    // check passes silently.
    if (s.cpu.empty()) continue;
    for (const MemoryArea& a : s.areas)
      if (!inside(s.cpu, a.start, a.end)) link_report(s.message, a.name);
  }
}

void check_locations() {
  const LinkOptions& o = g_link.opt;
  std::vector<CpuArea> rom, ram;
  for (const MemoryArea& a : o.rom_areas) rom.push_back({a.start, a.end, 5});
  for (const MemoryArea& a : o.ram_areas) ram.push_back({a.start, a.end, 7});
  enum Kind { kRom, kRam, kIo };
  for (const AddressEntry& e : data().address_list) {
    const OutputSection& s = *e.section;
    if (s.type == 15) continue;
    // An empty section is skipped; a one-byte section, whose first and last
    // addresses are equal too, is checked.
    if (e.size == 0 && !e.open_size && !o.check_size0_sec) continue;
    int64_t start = e.address;
    // The last address is inclusive: 0x1000 with size 0x100 ends at 0x10FF. An open size ends one
    // below its start, so in effect only the start is tested. The signed 64-bit type lets that be
    // -1 for address 0 and keeps a section at the top of the 32-bit range from wrapping.
    int64_t end = e.open_size ? start - 1 : e.size == 0 ? start : start + e.size - 1;
    bool has_image = s.flags & kSectionHasImage;
    Kind kind;
    // The image entry is tested first, since its section may carry kSectionHasImage, which would
    // otherwise place the image in RAM as well.
    if (e.image)
      kind = kRom;
    else if (has_image)
      kind = kRam;
    else if (s.write != 0)
      kind = s.type == kTypeIo ? kIo : kRam;
    else
      kind = kRom;
    bool ok;
    switch (kind) {
      // The user's areas come first; the CPU's own count only under check_rora. I/O sections have
      // no option list and are always held against the CPU's I/O areas.
      case kRom: ok = inside(rom, start, end) || (o.check_rora && inside(data().cpu_rom, start, end)); break;
      case kRam: ok = inside(ram, start, end) || (o.check_rora && inside(data().cpu_ram, start, end)); break;
      default: ok = inside(data().cpu_io, start, end); break;
    }
    if (ok) continue;
    std::string name = e.image ? std::string("#") + s.name : std::string(s.name);
    uint32_t number = kind == kRom ? 1370 : kind == kIo ? 1373 : 1371;
    // A data section without an image that missed RAM may still lie in an I/O area, which is
    // accepted. Without check_rora this second look is skipped and 1371 is reported.
    if (kind == kRam && s.type == kTypeData && !e.image && !has_image && o.check_rora) {
      if (inside(data().cpu_io, start, end)) continue;
      number = 1372;
    }
    link_report(number, name.c_str());
  }
}

void check_sections() {
  for (const AddressEntry& e : data().address_list) {
    // Image entries share their section with another entry kind, and only the latter is judged
    // here.
    if (e.image) continue;
    const OutputSection& s = *e.section;
    if (s.kind != 0 && !s.located) link_report(1375, s.name);
  }
}

}  // namespace kzlink
