// What the link learns about its inputs and builds from them: the module,
// unit and section records of every input, the public-symbol table and the
// unresolved-reference tree, the ROM and RAM areas, the output sections and
// groups that allocation places, the address list and the program's entry.
// Records keep their addresses for the whole run (deques never move their
// elements); the relocation and output steps read them as they are.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "kzlink/records.h"
#include "kzlink/tables.h"

struct OmfNameArea;

namespace kzlink {

struct LinkUnit;
struct LinkModule;
struct OutputSection;
struct SectionGroup;

// Area kinds of an address block.
enum : uint8_t {
  kAreaNone = 0,  // a plain address
  kAreaRom = 1,   // an -ro area
  kAreaRam = 2,   // an -ra area
};

// Where a section runs, or where its image is kept.
struct AddressBlock {
  uint8_t area_kind = kAreaNone;
  const char* area_name = nullptr;
  uint32_t address = 0;
  uint32_t high = 0;  // always 0
};

// Flags of unit and output sections.
enum : uint8_t {
  kSectionInGroup = 0x01,
  kSectionAddressGiven = 0x02,
  kSectionImageListed = 0x10,  // output sections: its image is in the address list
  kSectionImageMark = 0x20,    // set together with kSectionHasImage
  kSectionHasImage = 0x40,
  kSectionListed = 0x80,       // output sections: entered in the address list
};

// Section types and link attributes as the section definitions give them.
enum : uint8_t {
  kTypeCode = 0, kTypeData = 1, kTypeStack = 2, kTypeConst = 3, kTypeIo = 4, kTypeDir = 5, kTypeDirc = 6,
};
enum : uint8_t {
  kLinkPublic = 0, kLinkCommon = 1, kLinkNoLink = 2, kLinkOwn = 15,
};

// One section definition of a unit.
struct UnitSection {
  uint8_t kind = 0;  // 0 absolute, else relocatable; 0 once placed
  AddressBlock run, image;
  uint8_t open_size = 0;
  uint32_t size = 0;
  uint32_t alignment = 0;
  uint8_t type = 0;
  uint8_t link = 0;
  uint8_t read = 0, write = 0, execute = 0, init = 0;
  const char* name = nullptr;
  uint32_t index = 0;        // within its unit, from 0
  bool live = true;          // takes part in the link
  bool allocated = false;
  uint8_t flags = 0;
  uint32_t image_index = 0;  // section number of its ROM image in the output
  LinkUnit* unit = nullptr;
  OutputSection* output = nullptr;  // the output section that holds it
};

// One unit of a module.
struct LinkUnit {
  int64_t header_offset = 0;
  uint8_t kind = 0;
  uint32_t section_count = 0, extref_count = 0, extdef_count = 0;
  uint32_t image_count = 0;  // ROM-image sections added by allocation
  int64_t extref_offset = -1, extdef_offset = -1;
  std::vector<LinkSymbol*> refs;  // position = external number of fixups
  std::vector<LinkSymbol*> defs;
  // Reserved by the unit header and never grown past that, so that the
  // pointers to its sections stay valid.
  std::vector<UnitSection> sections;
  const char* name = nullptr;
  const char* tool_tag = nullptr;
  std::vector<const char*> files;  // the first names the source
  uint32_t global_number = 0;
  uint32_t index = 0;  // within its module
  LinkModule* module = nullptr;
};

// One module: a whole input file, or a member taken out of a library.
struct LinkModule {
  LinkInput* input = nullptr;
  int64_t start_offset = 0;    // of the file header (a library member's offset)
  int64_t text_position = 0;   // after the last unit's symbol lists
  const char* name = nullptr;
  const char* cpu_name = nullptr;
  uint8_t kind = 0;            // 0 absolute, 1 relocatable load module, 2 object
  uint8_t sub_kind = 0;
  uint32_t unit_count = 0;     // as the module header gives it
  uint8_t generation = 0;      // 1 (0x80) or 2 (0x81)
  uint32_t format_version = 0, level = 0;
  bool from_library = false;
  uint32_t unit_base = 0;      // global unit count before this module
  uint32_t current_unit = 0;   // units read so far
  OmfNameArea* name_area = nullptr;  // the module's 0x82, kept for later decoders
  // Reserved by the module header and never grown past that (the units'
  // addresses are kept in their sections and symbols).
  std::vector<LinkUnit> units;
};

// A unit section as a member of an output section.
struct SectionMember {
  UnitSection* section;
  uint32_t global_unit;
  uint32_t index;
};

// Sections of all units combined by name.
struct OutputSection {
  uint8_t kind = 0;  // 0 absolute (keeps its address), else relocatable
  std::vector<SectionMember> members;
  AddressBlock run, image;
  uint8_t open_size = 0;
  uint32_t size = 0;
  uint32_t alignment = 0;
  uint8_t type = 0, link = 0;
  uint8_t read = 0, write = 0, execute = 0, init = 0;
  const char* name = nullptr;
  uint8_t flags = 0;
  SectionGroup* group = nullptr;
  OutputSection* original = nullptr;  // for a group's copy
  bool fixed = false;
  bool located = false;
  bool error = false;
  uint32_t number = 0;  // position in the output section list
};

// A group of -gr.
struct SectionGroup {
  const char* name = nullptr;
  std::vector<const char*> member_names;
  std::deque<OutputSection> copies;  // each copy's original is the output section
  uint32_t size = 0;
  uint8_t open_size = 0;
  bool allocated = false;
};

// A free block {start, end} of an area (inclusive).
struct AreaBlock {
  uint32_t start;
  uint32_t end;
};

// An area of -ro or -ra.
struct MemoryArea {
  const char* name = nullptr;
  uint32_t start = 0, end = 0;  // no order is required between them
  std::vector<AreaBlock> free;  // ascending; allocation cuts it
  uint32_t flags[2] = {1, 1};
};

// An area of the CPU information: {start, end, kind}.
struct CpuArea {
  uint32_t start;
  uint32_t end;
  uint32_t kind;  // 5 ROM, 6 I/O, 7 RAM, or the access bits of a table entry
};

// One entry of the address list: an output section's placement or its image.
struct AddressEntry {
  OutputSection* section;
  uint32_t address;
  uint32_t size;
  uint8_t open_size;
  bool image;
};

// The program's entry point.
struct EntryPoint {
  bool set = false;
  bool from_module = false;  // taken from a module header
  uint32_t unit = 0;
  uint32_t section = 0;
  uint32_t offset = 0;
};

// The no-link (section name, type) pairs seen so far.
struct NoLinkSet {
  static constexpr uint32_t kBuckets = 2039;
  struct Entry {
    const char* name;
    uint8_t type;
  };
  std::vector<std::vector<Entry>> buckets;
};

// Everything the link proper builds. One instance lives in the run state.
struct LinkData {
  std::deque<LinkModule> modules;
  uint32_t global_unit_count = 0;

  std::vector<LinkSymbol*> public_table;  // bucket heads
  // Every referenced name with its first reference, in the index only: the
  // walks in name order go over the pending list.
  NameTree unresolved;
  uint32_t unresolved_count = 0;
  // The first references of the names that were unresolved when entered,
  // in order of entry; a bound reference never becomes unresolved again, so
  // count_unresolved drops the bound ones. Sorted by name while
  // pending_sorted is set.
  std::vector<LinkSymbol*> pending;
  bool pending_sorted = true;
  NoLinkSet nolink;

  std::vector<CpuArea> cpu_rom, cpu_ram, cpu_io;

  std::deque<OutputSection> sections;
  std::deque<SectionGroup> groups;
  // The -sc name lists and the -gr member lists with wildcards expanded, one
  // per option entry.
  std::vector<std::vector<SectionPattern>> location_names;
  std::vector<std::vector<SectionPattern>> group_names;
  std::vector<AddressEntry> address_list;

  EntryPoint entry;
  // Library members taken out so far (library path and member number), so
  // that no member is read twice.
  std::vector<std::pair<const char*, uint32_t>> extracted;
  // Libraries that could not be found or read: skipped without a further
  // message when a later pass comes to them.
  std::vector<std::string> bad_libraries;
};

}  // namespace kzlink
