// Records that the linker keeps in its pools for the whole run: the input
// entries built from the command line, and the symbol records that symbol
// resolution fills. The module, unit and section records belong to the
// input reader and are only named here.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <unordered_set>

namespace kzlink {

struct LinkModule;
struct LinkUnit;
struct UnitSection;

// Section type filter of -gr and -sc names: 0 code, 1 data, 2 stack, 3 const,
// 4 io; kAnySectionType matches every type.
inline constexpr uint8_t kAnySectionType = 14;

// A section name of -gr or -sc with its type filter.
struct SectionPattern {
  const char* name;  // may begin with "@" (-sc) and hold "*"
  uint8_t type;
};

// Where an input entry came from.
enum : uint8_t {
  kOriginCommandLine = 0,
  kOriginLoadModule = 1,  // a relocatable load module (set when its header is read)
  kOriginLibrary = 2,     // a library name, or a member taken out of a library
};

// An input file's bytes (held by the run's InputImages) and the read
// position in them.
struct InputStream {
  const uint8_t* data;
  size_t size;
  size_t pos;

  // Moves to offset; false, not moved, when it lies outside the bytes.
  bool seek(int64_t offset) {
    if (offset < 0 || static_cast<uint64_t>(offset) > size) return false;
    pos = static_cast<size_t>(offset);
    return true;
  }
};

// One input of the link, or one library of a library list.
struct LinkInput {
  LinkInput* next;
  const char* path;       // in the string pool; for a library member, the library's path
  InputStream* stream;    // open stream, or null between passes
  InputStream image;      // its bytes once loaded (data null before), for the next pass's stream
  LinkModule* module;  // null until the input is first read
  uint8_t failed;      // unusable: every later step skips it
  uint8_t used;        // libraries: something was taken out of it
  uint8_t origin;
};

// A singly linked list of inputs with its tail, in order of addition.
struct LinkInputList {
  LinkInput* head = nullptr;
  LinkInput* tail = nullptr;
  uint32_t count = 0;
  std::unordered_set<std::string_view> paths;  // of every input appended

  void append(LinkInput* in) {
    paths.insert(in->path ? in->path : "");
    in->next = nullptr;
    if (tail)
      tail->next = in;
    else
      head = in;
    tail = in;
    ++count;
  }
  bool listed(const char* path) const { return paths.count(path) != 0; }
  void clear() { *this = LinkInputList{}; }
};

// Flags of a symbol record.
enum : uint8_t {
  kSymbolDefinition = 0x01,
  kSymbolBound = 0x02,
  kSymbolFromLibrary = 0x40,
  kSymbolFromOption = 0x80,  // made by -df
};

// One external reference or definition.
struct LinkSymbol {
  // Pointers first, then the numbers: 64 bytes, one pool record of that size.
  LinkSymbol* hash_next;   // next definition in the same bucket
  uint8_t* inline_bytes;   // sign byte, length byte, big-endian constant
  const char* name;
  LinkModule* module;      // null for a -df definition
  LinkSymbol* link;        // reference: its definition; -df alias: the symbol it stands for
  // A definition's section when its unit and section index name one (its
  // unit's sections never move), so that fixups reach it in one step.
  const UnitSection* section;
  uint32_t section_index;  // within the defining unit
  uint32_t value;
  uint32_t unit_index;     // of the defining unit within its module
  uint8_t kind;            // 0-2 section-relative, 3-5 with inline bytes, 6+ name only; 0xFF any
  uint8_t flags;
};
static_assert(sizeof(LinkSymbol) <= 64, "a symbol fills one 64-byte pool record");

}  // namespace kzlink
