// Library state, record framing (read, seek, write), and decoding and
// freeing of records by their type code.
#include <sys/mman.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "omf_internal.h"

using namespace omf_detail;

uint32_t omf_name_hash_size = 131071;

namespace {

constexpr uint32_t kGrowStep = 1u << 20;

bool short_length_type(int type) { return type == 0x80 || type == 0x81 || type == 0xE0; }

int length_width(int type) { return state().generation == 2 && !short_length_type(type) ? 4 : 2; }

int short_read_code(std::FILE* f) { return std::feof(f) ? OMF_ERR_MALFORMED : OMF_ERR_READ; }

constexpr size_t kHugePage = size_t{2} << 20;

// A buffer of a record that is taken whole: from 2 MB on it is aligned to
// 2 MB and its whole 2 MB pages are advised for huge pages, so that their
// first touch costs a few faults instead of one per small page; the tail
// beyond the last whole one stays in small pages, so that a record just
// over a multiple of 2 MB does not make a whole huge page resident. It is
// freed with std::free.
uint8_t* alloc_frame(uint32_t need) {
  if (need < kHugePage) return static_cast<uint8_t*>(std::malloc(need ? need : 1));
  const size_t rounded = (size_t{need} + kHugePage - 1) / kHugePage * kHugePage;
  void* p = std::aligned_alloc(kHugePage, rounded);
  if (p) madvise(p, size_t{need} / kHugePage * kHugePage, MADV_HUGEPAGE);
  return static_cast<uint8_t*>(p);
}

// The low byte of the sum of n bytes, eight at a time: each word adds its
// bytes in pairs to four 16-bit lanes, which are folded before they can
// overflow.
uint8_t byte_sum(const uint8_t* p, uint32_t n) {
  constexpr uint64_t kLow = 0x00FF00FF00FF00FFull;
  uint32_t total = 0;
#ifdef __SSE2__
  // Sixteen bytes at a time where the host has SSE2: the sum of absolute
  // differences against zero adds each half's bytes into a 64-bit lane.
  if (n >= 16) {
    __m128i acc = _mm_setzero_si128();
    const __m128i zero = _mm_setzero_si128();
    for (; n >= 16; p += 16, n -= 16)
      acc = _mm_add_epi64(acc, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), zero));
    total = static_cast<uint32_t>(_mm_cvtsi128_si32(acc)) + static_cast<uint32_t>(_mm_extract_epi16(acc, 4));
  }
#endif
  while (n >= 8) {
    uint64_t lanes = 0;
    // 128 words add at most 128 x 510 to a lane.
    for (uint32_t k = 0; k < 128 && n >= 8; ++k, p += 8, n -= 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      lanes += (w & kLow) + ((w >> 8) & kLow);
    }
    total += static_cast<uint32_t>((lanes & 0xFFFF) + ((lanes >> 16) & 0xFFFF) + ((lanes >> 32) & 0xFFFF) +
                                   (lanes >> 48));
  }
  if (n >= 4) {
    // The low byte of the word's four shifted sums is its bytes' sum.
    uint32_t w;
    std::memcpy(&w, p, 4);
    total += w + (w >> 8) + (w >> 16) + (w >> 24);
    p += 4;
    n -= 4;
  }
  while (n--) total += *p++;
  return static_cast<uint8_t>(total);
}

// Makes the frame buffer hold at least need bytes, keeping the first keep.
// The old buffer goes before the new one is taken, or is grown in place
// where the system can, so that a large record is not held twice.
bool grow_frame(uint32_t need, uint32_t keep) {
  State& s = state();
  if (s.frame_buf && s.frame_cap >= need) return true;
  uint8_t* nb = nullptr;
  if (keep) {
    nb = static_cast<uint8_t*>(std::realloc(s.frame_buf, need));
  } else {
    std::free(s.frame_buf);
    s.frame_buf = nullptr;
    s.frame_cap = 0;
    nb = alloc_frame(need);
  }
  if (!nb) return false;
  s.frame_buf = nb;
  s.frame_cap = need;
  return true;
}

// Bytes left in f when it is a regular file or a memory stream, else -1.
int64_t bytes_left(std::FILE* f) {
  const off_t at = ftello(f);
  if (at < 0) return -1;
  off_t size = -1;
  const int fd = fileno(f);
  struct stat st;
  if (fd >= 0) {
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) size = st.st_size;
  } else if (fseeko(f, 0, SEEK_END) == 0) {
    size = ftello(f);
    if (fseeko(f, at, SEEK_SET) != 0) return -1;
  }
  return size < 0 || at > size ? -1 : static_cast<int64_t>(size - at);
}

}  // namespace

// ---- State -------------------------------------------------------------------

int omf_init(int address_width, int bank_mode, int module_writing, int generation) {
  State& s = state();
  s.address_width = address_width;
  s.bank_mode = bank_mode;
  s.generation = generation;
  s.bank_shift = 0;
  s.unit_extref_count = 0;
  s.unit_extdef_count = 0;
  s.unit_language = 0;
  s.format_version = s.level = s.revision = 0;
  s.name_area = ReadArea{};
  s.debug_name_area = ReadArea{};
  if (!module_writing) return OMF_OK;
  int rc = omf_open_name_area();
  if (rc) return rc;
  return omf_open_debug_name_area();
}

int omf_term() {
  omf_free_frame_buffer();
  omf_free_read_buffer();
  string_pool().release();
  return OMF_OK;
}

const char* omf_get_version() { return "KvOMF Library V03L01R05"; }

int omf_get_generation() { return state().generation; }
void omf_set_generation(int generation) { state().generation = generation; }
int omf_get_address_width() { return state().address_width; }
int omf_get_bank_mode() { return state().bank_mode; }
int omf_get_bank_shift() { return state().bank_shift; }
int omf_get_unit_language() { return state().unit_language; }

void omf_free_read_buffer() {
  State& s = state();
  std::free(s.join_buf);
  s.join_buf = nullptr;
  s.join_cap = 0;
}

// ---- Reading -----------------------------------------------------------------

int omf_read_frame(std::FILE* f, const uint8_t** body, int* type, uint32_t* length) {
  State& s = state();
  *body = nullptr;
  *length = 0;
  int c = std::fgetc(f);
  if (c == EOF) {
    if (std::ferror(f)) return OMF_ERR_READ;
    *type = 0x7E;
    return OMF_ERR_EOF;
  }
  *type = c;
  int width = length_width(c);
  uint8_t lb[4];
  if (std::fread(lb, 1, static_cast<size_t>(width), f) != static_cast<size_t>(width)) return short_read_code(f);
  uint32_t total = 0;
  uint8_t sum = static_cast<uint8_t>(c);
  for (int i = 0; i < width; ++i) {
    total = (total << 8) | lb[i];
    sum = static_cast<uint8_t>(sum + lb[i]);
  }
  if (total < static_cast<uint32_t>(width) + 2) return OMF_ERR_MALFORMED;
  uint32_t rest = total - static_cast<uint32_t>(width) - 1;  // body and checksum
  // Grow in steps for large records so that a length beyond the end of a
  // truncated file costs no more memory than the bytes that are there; a
  // large record that the file holds whole is taken in one piece.
  if (rest > kGrowStep && s.frame_cap < rest) {
    const int64_t left = bytes_left(f);
    if (left >= static_cast<int64_t>(rest) && !grow_frame(rest, 0)) return OMF_ERR_MEMORY;
  }
  uint32_t got = 0;
  while (got < rest) {
    uint32_t target = rest;
    if (s.frame_cap < rest && rest - got > kGrowStep) {
      uint64_t step = static_cast<uint64_t>(got) + (got > kGrowStep ? got : kGrowStep);
      if (step < target) target = static_cast<uint32_t>(step);
    }
    if (!grow_frame(target, got)) return OMF_ERR_MEMORY;
    got += static_cast<uint32_t>(std::fread(s.frame_buf + got, 1, target - got, f));
    if (got < target) return short_read_code(f);
  }
  if (!grow_frame(1, 0)) return OMF_ERR_MEMORY;
  const uint8_t* b = s.frame_buf;
  uint32_t blen = rest - 1;
  sum = static_cast<uint8_t>(sum + byte_sum(b, blen));
  if (static_cast<uint8_t>(~sum) != b[blen]) return OMF_ERR_CHECKSUM;
  *body = b;
  *length = blen;
  return OMF_OK;
}

namespace {

int read_record(std::FILE* f, const uint8_t** body, int* type, uint32_t* length) {
  State& s = state();
  if (s.generation != 1) return omf_read_frame(f, body, type, length);
  const uint8_t* fb = nullptr;
  int ft = 0;
  uint32_t fl = 0;
  int rc = omf_read_frame(f, &fb, &ft, &fl);
  if (rc) {
    *body = nullptr;
    *length = 0;
    *type = ft;
    return rc;
  }
  // File headers are never fragments; they keep their own codes.
  if (ft == 0x80 || ft == 0x81) {
    *body = fb;
    *type = ft;
    *length = fl;
    return OMF_OK;
  }
  *body = nullptr;
  *length = 0;
  *type = ft & 0x7F;
  int first = ft & 0x7F;
  uint32_t joined = 0;
  for (;;) {
    if ((ft & 0x7F) != first) return OMF_ERR_MALFORMED;
    if (fl > UINT32_MAX - joined) return OMF_ERR_MALFORMED;
    uint32_t need = joined + fl;
    if (need > s.join_cap || !s.join_buf) {
      // Grown by half again at least, so that many fragments are not
      // copied over and over.
      uint64_t cap = static_cast<uint64_t>(s.join_cap) + s.join_cap / 2;
      if (cap < need) cap = need;
      if (cap > UINT32_MAX) cap = UINT32_MAX;
      if (cap == 0) cap = 1;
      uint8_t* nb = static_cast<uint8_t*>(std::realloc(s.join_buf, cap));
      if (!nb) return OMF_ERR_MEMORY;
      s.join_buf = nb;
      s.join_cap = static_cast<uint32_t>(cap);
    }
    if (fl) std::memcpy(s.join_buf + joined, fb, fl);
    joined = need;
    if (ft & 0x80) break;
    rc = omf_read_frame(f, &fb, &ft, &fl);
    if (rc) return rc;
  }
  *body = s.join_buf;
  *length = joined;
  return OMF_OK;
}

// omf_read_frame over memory: the same codes, and *pos ends where a read
// stream's position would.
int read_frame_at(const uint8_t* data, size_t size, size_t* pos, const uint8_t** body, int* type,
                  uint32_t* length) {
  *body = nullptr;
  *length = 0;
  size_t at = *pos;
  if (at >= size) {
    *type = 0x7E;
    return OMF_ERR_EOF;
  }
  const int c = data[at++];
  *type = c;
  const size_t width = static_cast<size_t>(length_width(c));
  if (size - at < width) {
    *pos = size;
    return OMF_ERR_MALFORMED;
  }
  uint32_t total = 0;
  uint8_t sum = static_cast<uint8_t>(c);
  for (size_t i = 0; i < width; ++i) {
    total = (total << 8) | data[at + i];
    sum = static_cast<uint8_t>(sum + data[at + i]);
  }
  at += width;
  *pos = at;
  if (total < width + 2) return OMF_ERR_MALFORMED;
  const uint32_t rest = total - static_cast<uint32_t>(width) - 1;  // body and checksum
  if (size - at < rest) {
    *pos = size;
    return OMF_ERR_MALFORMED;
  }
  *pos = at + rest;
  const uint8_t* b = data + at;
  const uint32_t blen = rest - 1;
  sum = static_cast<uint8_t>(sum + byte_sum(b, blen));
  if (static_cast<uint8_t>(~sum) != b[blen]) return OMF_ERR_CHECKSUM;
  *body = b;
  *length = blen;
  return OMF_OK;
}

}  // namespace

int omf_read_record_at(const uint8_t* data, size_t size, size_t* pos, const uint8_t** body, int* type,
                       uint32_t* length) {
  State& s = state();
  s.last_record_length = 0;
  const uint8_t* fb = nullptr;
  int ft = 0;
  uint32_t fl = 0;
  int rc = read_frame_at(data, size, pos, &fb, &ft, &fl);
  if (rc || s.generation != 1 || ft == 0x80 || ft == 0x81) {
    // Generation 2 and file headers are single frames.
    *body = fb;
    *type = ft;
    *length = fl;
    if (rc == OMF_OK) s.last_record_length = fl + 1 + static_cast<uint32_t>(length_width(ft)) + 1;
    return rc;
  }
  *body = nullptr;
  *length = 0;
  *type = ft & 0x7F;
  const int first = ft & 0x7F;
  uint32_t joined = 0;
  for (;;) {
    if ((ft & 0x7F) != first) return OMF_ERR_MALFORMED;
    if (fl > UINT32_MAX - joined) return OMF_ERR_MALFORMED;
    if (joined == 0 && (ft & 0x80)) {
      // A record of one fragment is used where it lies.
      *body = fb;
      *length = fl;
      s.last_record_length = fl + 1 + static_cast<uint32_t>(length_width(*type)) + 1;
      return OMF_OK;
    }
    uint32_t need = joined + fl;
    if (need > s.join_cap || !s.join_buf) {
      uint64_t cap = static_cast<uint64_t>(s.join_cap) + s.join_cap / 2;
      if (cap < need) cap = need;
      if (cap > UINT32_MAX) cap = UINT32_MAX;
      if (cap == 0) cap = 1;
      uint8_t* nb = static_cast<uint8_t*>(std::realloc(s.join_buf, cap));
      if (!nb) return OMF_ERR_MEMORY;
      s.join_buf = nb;
      s.join_cap = static_cast<uint32_t>(cap);
    }
    if (fl) std::memcpy(s.join_buf + joined, fb, fl);
    joined = need;
    if (ft & 0x80) break;
    rc = read_frame_at(data, size, pos, &fb, &ft, &fl);
    if (rc) return rc;
  }
  *body = s.join_buf;
  *length = joined;
  s.last_record_length = joined + 1 + static_cast<uint32_t>(length_width(*type)) + 1;
  return OMF_OK;
}

int omf_read_record(std::FILE* f, const uint8_t** body, int* type, uint32_t* length) {
  State& s = state();
  s.last_record_length = 0;
  int rc = read_record(f, body, type, length);
  if (rc == OMF_OK) s.last_record_length = *length + 1 + static_cast<uint32_t>(length_width(*type)) + 1;
  return rc;
}

int omf_read_and_parse(std::FILE* f, int* type, void** out) {
  *out = nullptr;
  const uint8_t* body = nullptr;
  int t = 0;
  uint32_t length = 0;
  int rc = omf_read_record(f, &body, &t, &length);
  if (rc) return rc;
  *type = t;
  return omf_parse_record(t, body, length, out);
}

uint32_t omf_get_last_record_length() { return state().last_record_length; }

void omf_free_frame_buffer() {
  State& s = state();
  std::free(s.frame_buf);
  s.frame_buf = nullptr;
  s.frame_cap = 0;
}

int omf_seek_record(std::FILE* f, int type) {
  for (;;) {
    off_t at = ftello(f);
    if (at < 0) return OMF_ERR_READ;
    const uint8_t* b = nullptr;
    int t = 0;
    uint32_t len = 0;
    int rc = omf_read_frame(f, &b, &t, &len);
    if (rc) return rc;
    bool match = t == type || (state().generation == 1 && (t & 0x7F) == type);
    if (match) return fseeko(f, at, SEEK_SET) == 0 ? OMF_OK : OMF_ERR_READ;
  }
}

// ---- Writing -----------------------------------------------------------------

uint8_t omf_detail::byte_sum(const uint8_t* p, size_t n) {
  // Eight bytes at a time: their even and odd bytes add up in 16-bit
  // lanes, which are folded into the sum before one can overflow.
  constexpr uint64_t kLow = 0x00FF00FF00FF00FFull;
  uint32_t sum = 0;
  while (n >= 8) {
    uint64_t lanes = 0;
    const size_t words = n / 8 < 128 ? n / 8 : 128;
    for (size_t i = 0; i < words; ++i, p += 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      lanes += (w & kLow) + ((w >> 8) & kLow);
    }
    n -= words * 8;
    for (int k = 0; k < 4; ++k) sum += static_cast<uint32_t>(lanes >> (16 * k)) & 0xFFFFu;
  }
  for (size_t i = 0; i < n; ++i) sum += p[i];
  return static_cast<uint8_t>(sum);
}

int omf_detail::write_frame(std::FILE* f, uint8_t* frame, uint32_t length, int type) {
  const int width = short_length_type(type) ? 2 : 4;
  const uint64_t total = static_cast<uint64_t>(width) + length + 2;
  if (total > (width == 4 ? UINT32_MAX : 0xFFFFu)) return OMF_ERR_GENERAL;
  uint8_t* head = frame + kFrameHead - 1 - width;
  head[0] = static_cast<uint8_t>(type);
  for (int i = 0; i < width; ++i) head[1 + i] = static_cast<uint8_t>(total >> (8 * (width - 1 - i)));
  const size_t n = 1 + static_cast<size_t>(width) + length;
  head[n] = static_cast<uint8_t>(~byte_sum(head, n));
  return std::fwrite(head, 1, n + 1, f) == n + 1 ? OMF_OK : OMF_ERR_WRITE;
}

int omf_write_record(std::FILE* f, const uint8_t* body, uint32_t length, int type, int generation) {
  int width = generation == 2 && !short_length_type(type) ? 4 : 2;
  uint64_t total = static_cast<uint64_t>(width) + length + 2;
  if (total > (width == 4 ? UINT32_MAX : 0xFFFFu)) return OMF_ERR_GENERAL;
  uint8_t head[5];
  head[0] = static_cast<uint8_t>(type);
  for (int i = 0; i < width; ++i) head[1 + i] = static_cast<uint8_t>(total >> (8 * (width - 1 - i)));
  uint8_t sum = 0;
  for (int i = 0; i <= width; ++i) sum = static_cast<uint8_t>(sum + head[i]);
  sum = static_cast<uint8_t>(sum + byte_sum(body, length));
  uint8_t check = static_cast<uint8_t>(~sum);
  if (std::fwrite(head, 1, static_cast<size_t>(width) + 1, f) != static_cast<size_t>(width) + 1) return OMF_ERR_WRITE;
  if (length && std::fwrite(body, 1, length, f) != length) return OMF_ERR_WRITE;
  if (std::fwrite(&check, 1, 1, f) != 1) return OMF_ERR_WRITE;
  return OMF_OK;
}

// ---- Decoding by type --------------------------------------------------------

namespace {

template <typename T>
int decode(int (*fn)(const uint8_t*, uint32_t, T**), const uint8_t* body, uint32_t length, void** out) {
  T* rec = nullptr;
  int rc = fn(body, length, &rec);
  *out = rec;
  return rc;
}

int parse_gen2(int type, const uint8_t* body, uint32_t length, void** out) {
  switch (type) {
    case 0x82: return decode(omf_parse_name_area, body, length, out);
    case 0x84: {
      int rc = decode(omf_parse_module_header, body, length, out);
      if (rc == 0) {
        auto* h = static_cast<OmfModuleHeader*>(*out);
        h->format_version = state().format_version;
        h->level = state().level;
        h->revision = state().revision;
      }
      return rc;
    }
    case 0x85: return decode(omf_parse_record_85, body, length, out);
    case 0x86: return decode(omf_parse_record_86, body, length, out);
    case 0x90: return decode(omf_parse_unit_header, body, length, out);
    case 0x92: return decode(omf_parse_section_def, body, length, out);
    case 0x94: return decode(omf_parse_extref_list, body, length, out);
    case 0x96: return decode(omf_parse_extdef_list, body, length, out);
    case 0x97: return decode(omf_parse_record_97, body, length, out);
    case 0xA0: return decode(omf_parse_record_a0, body, length, out);
    case 0xA2: return decode(omf_parse_text, body, length, out);
    case 0xA4: return decode(omf_parse_fixups, body, length, out);
    case 0xB3: return decode(omf_parse_debug_name_area, body, length, out);
    case 0xFF: return OMF_OK;
    default: return -1;
  }
}

int parse_gen1(int type, const uint8_t* body, uint32_t length, void** out) {
  switch (type) {
    case 0x04: return decode(omf_parse_module_header_v1, body, length, out);
    case 0x05: return decode(omf_parse_record_05, body, length, out);
    case 0x06: return decode(omf_parse_record_06, body, length, out);
    case 0x10: return decode(omf_parse_unit_header_v1, body, length, out);
    case 0x12: return decode(omf_parse_section_def_v1, body, length, out);
    case 0x14: return decode(omf_parse_extref_list_v1, body, length, out);
    case 0x16: return decode(omf_parse_extdef_list_v1, body, length, out);
    case 0x20: return decode(omf_parse_record_20, body, length, out);
    case 0x22: return decode(omf_parse_text_v1, body, length, out);
    case 0x24: return decode(omf_parse_fixups_v1, body, length, out);
    case 0x7F: return OMF_OK;
    default: return -1;
  }
}

}  // namespace

int omf_parse_record(int type, const uint8_t* body, uint32_t length, void** out) {
  *out = nullptr;
  if (type == 0x80) return decode(omf_parse_file_header_v1, body, length, out);
  if (type == 0x81) return decode(omf_parse_file_header_v2, body, length, out);
  int gen = state().generation;
  int rc = -1;
  if (gen == 2) rc = parse_gen2(type, body, length, out);
  else if (gen == 1) rc = parse_gen1(type, body, length, out);
  if (rc == -1 && (gen == 1 || gen == 2)) rc = omf_parse_debug_record(type, body, length, out);
  if (rc == -1) {
    *out = nullptr;
    return OMF_ERR_MALFORMED;
  }
  return rc;
}

// ---- Freeing -----------------------------------------------------------------

namespace {

void free_pool(void* pool) { release_pool(static_cast<Pool*>(pool)); }

}  // namespace

int omf_free_record(void* rec, int type) {
  // A record decoded in an arena goes with the arena.
  if (!rec || g_arena) return OMF_OK;
  int rc = omf_free_debug_record(rec, type);
  if (rc != -1) return OMF_OK;
  State& s = state();
  switch (type) {
    case 0x80: case 0x81: case 0x84: case 0x04: case 0x92: case 0x12:
    case 0xA0: case 0x20: case 0xE0: case 0x60:
      break;
    case 0x82: {
      auto* a = static_cast<OmfNameArea*>(rec);
      if (s.name_area.loaded && s.name_area.bytes == a->bytes) s.name_area = ReadArea{};
      std::free(a->buffer);
      break;
    }
    case 0xB3: {
      auto* a = static_cast<OmfDebugNameArea*>(rec);
      if (s.debug_name_area.loaded && s.debug_name_area.bytes == a->bytes) s.debug_name_area = ReadArea{};
      std::free(a->bytes);
      break;
    }
    case 0x85: case 0x05: std::free(static_cast<OmfNameList*>(rec)->names); break;
    case 0x86: case 0x06: std::free(static_cast<OmfNamedValueList*>(rec)->pairs); break;
    case 0x90: case 0x10: std::free(static_cast<OmfUnitHeader*>(rec)->names); break;
    case 0x94: case 0x14: std::free(static_cast<OmfExtRefList*>(rec)->entries); break;
    case 0x96: case 0x16: {
      auto* l = static_cast<OmfExtDefList*>(rec);
      free_pool(l->pool);
      std::free(l->entries);
      break;
    }
    case 0x97: std::free(static_cast<OmfGlobalSymbolList*>(rec)->entries); break;
    case 0xA2: case 0x22: std::free(static_cast<OmfTextRecord*>(rec)->buffer); break;
    case 0xA4: case 0x24: free_pool(static_cast<OmfFixupRecord*>(rec)->pool); break;
    case 0x87: case 0x07: case 0xE2: case 0x62: case 0xE4: case 0x64:
      std::free(static_cast<OmfOwnedBuffer*>(rec)->bytes);
      break;
    case 0x30: case 0x48: case 0x49: case 0x6F: case 0x7F:
    case 0xB0: case 0xC8: case 0xC9: case 0xEF: case 0xFF:
      return OMF_OK;  // empty types own nothing
    default:
      return OMF_ERR_GENERAL;
  }
  std::free(rec);
  return OMF_OK;
}
