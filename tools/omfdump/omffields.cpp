// omffields FILE: the numeric fields of a KV-OMF file (object, library or
// load module), as the library's decoders read them: a line
//   OFFSET WIDTH FRAME END
// per field (decimal file offsets: the field, its width in bytes, the
// first byte of its record and the record's check-sum byte), the length
// field of each record among them. Built with the library's sources and its
// field trace, so that what a count scan sets is what a reader reads; the
// librarian's own records (library header, directory, dictionary), which it
// reads itself, by their layout.
// Status 0, 1 when the file cannot be read, 2 on bad use.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <tuple>
#include <vector>

#include "kvomf/omf.h"
#include "omf_internal.h"

namespace omffields {

struct Field {
  size_t offset;
  int width;
  size_t frame, end;
  bool operator<(const Field& o) const { return std::tie(offset, width) < std::tie(o.offset, o.width); }
};

const uint8_t* g_data = nullptr;
size_t g_size = 0;
size_t g_frame = 0, g_end = 0;
std::set<Field>* g_fields = nullptr;

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The counts, offsets and lengths of a library's own records (generation 2
// layout): the header's member and symbol counts, dictionary offset and CPU
// name length; each directory entry's member offset, size, symbol count and
// name length; each dictionary entry's member index and name length.
void library_fields(int type, const uint8_t* body, uint32_t length, std::set<Field>& fields) {
  const size_t base = size_t(body - g_data);
  auto add = [&](uint32_t at) {
    if (uint64_t(at) + 4 <= length) fields.insert({base + at, 4, g_frame, g_end});
  };
  if (type == 0xE0 && length >= 45 && body[0] == 1) {
    for (uint32_t at : {29u, 33u, 37u, 41u}) add(at);
    return;
  }
  const bool directory = type == 0xE2;
  const uint32_t head = directory ? 31 : 8;
  for (uint32_t at = 0; uint64_t(at) + head <= length;) {
    const uint32_t n = be32(body + at + head - 4);
    if (directory)
      for (uint32_t f : {15u, 19u, 23u, 27u}) add(at + f);
    else
      for (uint32_t f : {0u, 4u}) add(at + f);
    if (n == 0 || n > length - at - head) break;
    at += head + n;
  }
}

void seen(const uint8_t* at, int width) {
  // (bodies joined from fragments lie outside the file's bytes)
  if (at < g_data || at + width > g_data + g_size) return;
  g_fields->insert({size_t(at - g_data), width, g_frame, g_end});
}

// One walk over the records, each decoded with the trace on; the first
// 0xB3 of the file is made current first, so that debug names resolve.
void walk(const std::vector<uint8_t>& bytes, std::set<Field>& fields) {
  void* name_area = nullptr;
  void* debug_area = nullptr;
  {
    size_t pos = 0;
    const uint8_t* body = nullptr;
    int type = 0;
    uint32_t length = 0;
    while (omf_read_record_at(bytes.data(), bytes.size(), &pos, &body, &type, &length) == OMF_OK) {
      if (type == 0x81 || type == 0x80) {
        void* h = nullptr;
        if (omf_parse_record(type, body, length, &h) == OMF_OK) omf_free_record(h, type);
      }
      if (type == 0xB3 && omf_parse_record(type, body, length, &debug_area) == OMF_OK) break;
    }
  }
  // A library's records start at 16-byte boundaries; its header has a
  // 16-bit length, the rest are of generation 2.
  const bool library = !bytes.empty() && bytes[0] == 0xE0;
  if (library) omf_set_generation(2);
  size_t pos = 0;
  for (;;) {
    if (library && pos % 16 && pos < bytes.size() && bytes[pos] == 0) pos = std::min(bytes.size(), (pos + 15) / 16 * 16);
    const size_t at = pos;
    const uint8_t* body = nullptr;
    int type = 0;
    uint32_t length = 0;
    if (omf_read_record_at(bytes.data(), bytes.size(), &pos, &body, &type, &length) != OMF_OK) break;
    const int lw = (omf_get_generation() == 2 && type != 0x80 && type != 0x81 && type != 0xE0) ? 4 : 2;
    g_frame = at;
    g_end = pos - 1;
    fields.insert({at + 1, lw, g_frame, g_end});
    if (type == 0xE0 || type == 0xE2 || type == 0xE4) {
      library_fields(type, body, length, fields);
      continue;
    }
    void* rec = nullptr;
    if (omf_parse_record(type, body, length, &rec) != OMF_OK) continue;
    if (type == 0x82) {
      omf_free_record(name_area, 0x82);
      name_area = rec;
    } else if (type == 0xB3) {
      omf_free_record(debug_area, 0xB3);
      debug_area = rec;
    } else {
      omf_free_record(rec, type);
    }
  }
  omf_free_record(name_area, 0x82);
  omf_free_record(debug_area, 0xB3);
}

}  // namespace omffields

using namespace omffields;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: omffields FILE\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "omffields: %s: cannot open: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  g_data = bytes.data();
  g_size = bytes.size();
  std::set<Field> fields;
  g_fields = &fields;
  omf_detail::g_field_trace = seen;
  omf_init(4, 0, 0, 0);
  walk(bytes, fields);
  omf_free_read_buffer();
  omf_term();
  for (const Field& f : fields) std::printf("%zu %d %zu %zu\n", f.offset, f.width, f.frame, f.end);
  return 0;
}
