// Decoding into an arena gives what decoding on the heap gives: the same
// codes and the same records, for whole, cut and damaged bodies alike.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>

#include "kzsys/files.h"
#include "omf_test_util.h"

namespace {

class Arena : public OmfTest {};

std::string text(const char* s) { return s ? std::string("'") + s + "'" : std::string("null"); }

std::string hex(const uint8_t* p, size_t n) {
  std::ostringstream o;
  for (size_t i = 0; i < n; ++i) o << std::hex << static_cast<int>(p[i]) << '.';
  return o.str();
}

// What a decoded record holds, printed field by field (pointers by what
// they point at); "" for types whose records are compared by code only.
std::string describe(int type, const void* rec) {
  if (!rec) return "none";
  std::ostringstream o;
  switch (type) {
    case 0x80: case 0x81: {
      auto* h = static_cast<const OmfFileHeader*>(rec);
      o << h->version << ' ' << h->level << ' ' << h->revision << ' ' << hex(h->producer, 6);
      break;
    }
    case 0x84: case 0x04: {
      auto* h = static_cast<const OmfModuleHeader*>(rec);
      o << +h->kind << ' ' << +h->sub_kind << ' ' << h->stamp << ' ' << h->unit_count << ' '
        << hex(h->version_bytes, 4) << h->info_present << ' ' << hex(h->info, 5) << text(h->info_name) << ' '
        << +h->info_byte << ' ' << +h->param1 << ' ' << +h->bank_mode << ' ' << +h->address_width << ' '
        << +h->address_bits;
      break;
    }
    case 0x90: case 0x10: {
      auto* u = static_cast<const OmfUnitHeader*>(rec);
      o << +u->kind << ' ' << u->section_count << ' ' << u->extref_count << ' ' << u->extdef_count << ' '
        << text(u->unit_name) << ' ' << text(u->tool_tag) << ' ' << u->stamp << ' ' << +u->byte35 << ' '
        << +u->flag << ' ' << +u->value7 << ' ' << u->name_count << ':';
      for (uint32_t i = 0; i < u->name_count; ++i) o << ' ' << text(u->names[i]);
      break;
    }
    case 0x92: case 0x12: {
      auto* s = static_cast<const OmfSectionDef*>(rec);
      o << +s->kind << ' ' << s->bank << ' ' << s->address << ' ' << s->full_address << ' ' << +s->open_size
        << ' ' << s->size << ' ' << s->alignment << ' ' << +s->type << ' ' << +s->link << ' ' << +s->read
        << +s->write << +s->execute << +s->init << ' ' << text(s->name);
      break;
    }
    case 0x94: case 0x14: {
      auto* l = static_cast<const OmfExtRefList*>(rec);
      o << l->count << ':';
      for (uint32_t i = 0; i < l->count; ++i) o << ' ' << +l->entries[i].kind << text(l->entries[i].name);
      break;
    }
    case 0x96: case 0x16: {
      auto* l = static_cast<const OmfExtDefList*>(rec);
      o << l->count << ':';
      for (uint32_t i = 0; i < l->count; ++i) {
        const OmfExtDef& e = l->entries[i];
        o << ' ' << +e.kind << ',' << e.section << ',' << e.value << ',' << +e.byte << ',' << +e.length << ','
          << (e.bytes ? hex(e.bytes, e.length) : "-") << text(e.name);
      }
      break;
    }
    case 0xA0: case 0x20: {
      auto* s = static_cast<const OmfSectionSelector*>(rec);
      o << s->unit << ' ' << s->section << ' ' << s->source;
      break;
    }
    case 0xA2: case 0x22: {
      auto* t = static_cast<const OmfTextRecord*>(rec);
      o << t->address << ' ' << t->count << ' ' << hex(t->bytes, t->count);
      break;
    }
    case 0xA4: case 0x24: {
      auto* f = static_cast<const OmfFixupRecord*>(rec);
      o << f->count << ':';
      for (const OmfFixup* e = f->entries; e; e = e->next) {
        o << " [" << +e->terms_minus1 << +e->flag3 << +e->flag2 << +e->check_mode << ' ' << e->address;
        for (const OmfFixupTerm* t = e->terms; t; t = t->next) o << ' ' << +t->offset << '/' << +t->width;
        o << ' ' << e->line << ' ' << hex(e->expr, e->expr_length) << ']';
      }
      break;
    }
    default:
      break;
  }
  return o.str();
}

struct Outcome {
  int rc;
  std::string record;
};

Outcome on_heap(int type, const uint8_t* body, uint32_t length) {
  void* rec = nullptr;
  int rc = omf_parse_record(type, body, length, &rec);
  Outcome out{rc, rc == 0 ? describe(type, rec) : ""};
  omf_free_record(rec, type);
  return out;
}

Outcome in_arena(OmfArena* arena, int type, const uint8_t* body, uint32_t length) {
  OmfArena* before = omf_arena_select(arena);
  void* rec = nullptr;
  int rc = omf_parse_record(type, body, length, &rec);
  // Freeing while the arena is selected does nothing, as the decoders'
  // own clean-up relies on.
  EXPECT_EQ(omf_free_record(rec, type), 0);
  omf_arena_select(before);
  return {rc, rc == 0 ? describe(type, rec) : ""};
}

// Reads every record of the bytes and decodes it, whole and damaged, on the
// heap and in the arena. Name areas are decoded on the heap and kept, as a
// tool keeps them. Counts the decodes compared, the records described and
// the failures.
struct Tally {
  int compared = 0, described = 0, failed = 0;
};

void compare_all(OmfArena* arena, const Bytes& data, const std::string& what, Tally& tally) {
  void* names = nullptr;
  void* debug_names = nullptr;
  size_t pos = 0;
  for (int records = 0; records < 4096; ++records) {
    const uint8_t* body = nullptr;
    int type = 0;
    uint32_t length = 0;
    if (omf_read_record_at(data.data(), data.size(), &pos, &body, &type, &length) != 0) break;
    if (type == 0x82 || type == 0xB3) {
      void* area = nullptr;
      if (omf_parse_record(type, body, length, &area) == 0) {
        void*& keep = type == 0x82 ? names : debug_names;
        omf_free_record(keep, type);
        keep = area;
      }
      continue;
    }
    const Bytes whole(body, body + length);
    // The whole body, cut ones, and ones with a byte changed.
    std::vector<Bytes> bodies{whole};
    for (uint32_t cut : {0u, 1u, length / 2, length ? length - 1 : 0u})
      if (cut < length) bodies.emplace_back(whole.begin(), whole.begin() + cut);
    for (uint32_t at : {0u, 1u, 4u, length / 2}) {
      if (at >= length) continue;
      Bytes b = whole;
      b[at] ^= 0xA5;
      bodies.push_back(b);
    }
    for (const Bytes& b : bodies) {
      const uint32_t n = static_cast<uint32_t>(b.size());
      Outcome heap = on_heap(type, b.data(), n);
      Outcome arena_out = in_arena(arena, type, b.data(), n);
      EXPECT_EQ(heap.rc, arena_out.rc) << what << " record " << records << " type " << type << " length " << n;
      EXPECT_EQ(heap.record, arena_out.record) << what << " record " << records << " type " << type;
      ++tally.compared;
      if (heap.rc != 0) ++tally.failed;
      else if (!heap.record.empty() && heap.record != "none") ++tally.described;
    }
    // What the arena held is gone at once; its memory serves the next record.
    if (records % 3 == 0) omf_arena_reset(arena);
  }
  omf_free_record(names, 0x82);
  omf_free_record(debug_names, 0xB3);
}

TEST_F(Arena, DecodesAsTheHeapDoes) {
  const char* root = std::getenv("KZ_TEST_DATA");
  ASSERT_NE(root, nullptr);
  OmfArena* arena = omf_arena_new();
  ASSERT_NE(arena, nullptr);
  std::vector<std::string> files{std::string(root) + "/sample.omf", std::string(root) + "/gen1.omf"};
  for (const auto& e : std::filesystem::directory_iterator(std::string(root) + "/fuzz")) files.push_back(e.path());
  Tally tally;
  for (const std::string& path : files) {
    std::string content;
    ASSERT_TRUE(kzsys::read_file(path, content)) << path;
    Bytes data(content.begin(), content.end());
    omf_init(4, 0, 0, 0);
    compare_all(arena, data, path, tally);
  }
  omf_arena_free(arena);
  // The samples hold the record types above in both generations; the cut
  // and changed bodies make many of them fail.
  EXPECT_GT(tally.compared, 200);
  EXPECT_GT(tally.described, 50);
  EXPECT_GT(tally.failed, 50);
}

TEST_F(Arena, LargeRecordsAndReuse) {
  omf_init(4, 0, 0, 2);
  OmfArena* arena = omf_arena_new();
  ASSERT_NE(arena, nullptr);
  // A text record larger than a chunk of the arena, then small ones in the
  // memory it leaves after a reset.
  Bytes body{0, 0, 0x10, 0};
  const uint32_t count = 200000;
  for (int i = 3; i >= 0; --i) body.push_back(static_cast<uint8_t>(count >> (8 * i)));
  for (uint32_t i = 0; i < count; ++i) body.push_back(static_cast<uint8_t>(i * 7));
  for (int round = 0; round < 3; ++round) {
    Outcome heap = on_heap(0xA2, body.data(), static_cast<uint32_t>(body.size()));
    Outcome big = in_arena(arena, 0xA2, body.data(), static_cast<uint32_t>(body.size()));
    ASSERT_EQ(big.rc, 0);
    EXPECT_EQ(big.record, heap.record);
    for (int i = 0; i < 2000; ++i) {
      Outcome small = in_arena(arena, 0xA2, body.data(), 8 + static_cast<uint32_t>(i % 50));
      Outcome small_heap = on_heap(0xA2, body.data(), 8 + static_cast<uint32_t>(i % 50));
      ASSERT_EQ(small.rc, small_heap.rc);
      ASSERT_EQ(small.record, small_heap.record);
    }
    omf_arena_reset(arena);
  }
  omf_arena_free(arena);
  omf_arena_free(nullptr);
}

}  // namespace
