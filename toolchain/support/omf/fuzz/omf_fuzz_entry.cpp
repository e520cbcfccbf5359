// One run of the KvOMF reader over an input held in memory.
#include "omf_fuzz_entry.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "kvomf/omf.h"

namespace {

constexpr int kMaxRecords = 4096;

// A name area read where it lies, in an image of its own as the linker
// reads its inputs (the reader's frame buffer would be adopted instead):
// names looked up at its edges and middle, each read to its end, then let go.
void probe_in_place(const uint8_t* body, uint32_t length) {
  const std::vector<uint8_t> image(body, body + length);
  OmfNameArea* area = nullptr;
  if (omf_parse_name_area_in_place(image.data(), length, &area) != 0) return;
  volatile size_t total = 0;
  for (uint32_t offset : {0u, length / 2, length ? length - 1 : 0u, length}) {
    const char* name = nullptr;
    if (omf_name_at(offset, &name) == 0) total = total + std::strlen(name);
  }
  omf_free_record(area, 0x82);
}

// Reads and decodes records until the first error. Name areas stay loaded
// until the next one, as a tool keeps them, so later records resolve names.
int read_all(std::FILE* f) {
  void* name_area = nullptr;
  void* debug_area = nullptr;
  int records = 0;
  while (records < kMaxRecords) {
    const uint8_t* body = nullptr;
    int type = 0;
    uint32_t length = 0;
    if (omf_read_record(f, &body, &type, &length) != 0) break;
    ++records;
    if (type == 0x82) probe_in_place(body, length);
    void* rec = nullptr;
    if (omf_parse_record(type, body, length, &rec) != 0) continue;
    if (type == 0x82) {
      omf_free_record(name_area, type);
      name_area = rec;
    } else if (type == 0xB3) {
      omf_free_record(debug_area, type);
      debug_area = rec;
    } else {
      omf_free_record(rec, type);
    }
  }
  omf_free_record(name_area, 0x82);
  omf_free_record(debug_area, 0xB3);
  return records;
}

// Rewrites the checksum byte of every frame that fits, so that mutated
// inputs reach the decoders instead of stopping at the first checksum test.
void fix_checksums(std::vector<uint8_t>& d) {
  int gen = 0;
  size_t at = 0;
  while (at < d.size()) {
    int type = d[at];
    if (gen == 0 && type == 0x80) gen = 1;
    if (gen == 0 && type == 0x81) gen = 2;
    size_t width = gen == 2 && type != 0x80 && type != 0x81 && type != 0xE0 ? 4 : 2;
    if (d.size() - at < 1 + width) return;
    uint64_t total = 0;
    for (size_t i = 0; i < width; ++i) total = (total << 8) | d[at + 1 + i];
    if (total < width + 2 || total > d.size() - at) return;
    uint8_t sum = 0;
    for (size_t i = 0; i + 1 < total; ++i) sum = static_cast<uint8_t>(sum + d[at + i]);
    d[at + total - 1] = static_cast<uint8_t>(~sum);
    at += total;
  }
}

int run_once(const uint8_t* data, size_t size) {
  std::FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!f) return 0;
  omf_init(4, 0, 0, 0);
  int records = read_all(f);
  // Seek for the type named by the last byte, from the start, in the
  // generation the file selected.
  int gen = omf_get_generation();
  std::rewind(f);
  omf_init(4, 0, 0, gen);
  omf_seek_record(f, data[size - 1]);
  omf_free_read_buffer();
  omf_term();
  std::fclose(f);
  return records;
}

}  // namespace

int omf_fuzz_one(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  int records = run_once(data, size);
  std::vector<uint8_t> fixed(data, data + size);
  fix_checksums(fixed);
  return records + run_once(fixed.data(), fixed.size());
}
