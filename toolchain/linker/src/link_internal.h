// Helpers that the steps of the link proper share: reading one record of an
// input with the linker's messages, decoding it, symbol messages with the
// demangled name, and small address arithmetic.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "kvomf/omf.h"
#include "kzlink/link.h"
#include "kzlink/state.h"

namespace kzlink {

// The link run's data and options.
inline LinkData& data() { return g_link.data; }
inline LinkOptions& opt() { return g_link.opt; }

// One record read from an input: where it starts, its type and body.
struct RecordInHand {
  int64_t offset = 0;
  int type = 0;
  const uint8_t* body = nullptr;
  uint32_t length = 0;
};

// Reads the next record of the input's open file. 0 on success; otherwise
// the input is failed and the result is the severity of the message (138
// for a bad or truncated record, 115 for a read error, 936 for memory).
int read_record(LinkInput& in, RecordInHand& rec);

// The decode arena of decode_record: its records live as long as their
// Decoded holders, and the arena is reset each time the last holder goes,
// so that reading input after input reuses the same memory.
struct RecordArena {
  OmfArena* arena = nullptr;  // null until the first decode (or out of memory)
  uint32_t live = 0;          // holders of records in the arena
};
RecordArena& record_arena();
// Frees the arena at the end of a link.
void record_arena_release();

// Frees a decoded record of the given type at the end of its scope.
template <class T>
struct Decoded {
  T* rec = nullptr;
  int type;
  bool in_arena = false;
  explicit Decoded(int t) : type(t) {}
  ~Decoded() {
    if (in_arena) {
      RecordArena& a = record_arena();
      if (--a.live == 0) omf_arena_reset(a.arena);
    } else if (rec) {
      omf_free_record(rec, type);
    }
  }
  Decoded(const Decoded&) = delete;
  Decoded& operator=(const Decoded&) = delete;
  T* operator->() const { return rec; }
};

// Decodes the record in hand with fn into the decode arena; the decoder's
// result, with no message.
template <class T>
int decode_into(int (*fn)(const uint8_t*, uint32_t, T**), const RecordInHand& rec, Decoded<T>& out) {
  RecordArena& a = record_arena();
  if (!a.arena) a.arena = omf_arena_new();
  bool arena = a.arena && !out.rec;
  OmfArena* before = arena ? omf_arena_select(a.arena) : nullptr;
  int rc = fn(rec.body, rec.length, &out.rec);
  if (arena) omf_arena_select(before);
  if (rc == OMF_OK && arena) {
    out.in_arena = true;
    ++a.live;
  }
  return rc;
}

// Decodes the record in hand with fn. 0 on success; 936 when memory ran out,
// else 138 with the input's path and the input failed (result 2).
template <class T>
int decode_record(LinkInput& in, int (*fn)(const uint8_t*, uint32_t, T**), const RecordInHand& rec,
                  Decoded<T>& out) {
  int rc = decode_into(fn, rec, out);
  if (rc == OMF_OK) return 0;
  out.rec = nullptr;
  if (rc == OMF_ERR_MEMORY) {
    link_report(936);
    return 3;
  }
  in.failed = 1;
  link_report(138, in.path);
  return 2;
}

// The symbol lists of a unit (records 0x94 and 0x96), read right after its
// section definitions. 0, or above 1 when the input cannot be read on.
int read_external_references(LinkInput& in, LinkUnit& unit, bool from_library);
int read_external_definitions(LinkInput& in, LinkUnit& unit, bool from_library);

// A message that names a symbol, with its demangled form.
int report_symbol(uint32_t number, const char* name);

// A copy of a name in the string pool ("" for null).
const char* pooled(const char* text);

// addr raised to a multiple of alignment (0 and 1 leave it), in 64 bits so
// that a wrap past the address space shows.
inline uint64_t align_up(uint64_t addr, uint32_t alignment) {
  if (alignment <= 1) return addr;
  return (addr + alignment - 1) / alignment * alignment;
}

// True for a -pk section.
bool packed_section(const char* name);

// Counters that the symbol readers keep, so that library extraction can
// tell what each member did.
struct ReadTally {
  uint64_t names_added = 0;  // unresolved names added to the tree
  uint64_t refs_bound = 0;   // pending references bound by definitions
};
ReadTally& read_tally();

}  // namespace kzlink
