// Text, fixup and section selector records: decoders of both generations
// and the generation-2 writers.
#include <cstdlib>
#include <cstring>
#include <new>

#include "omf_internal.h"

using namespace omf_detail;

// ---- Section selector ------------------------------------------------------------

namespace {

// The reader remembers a failed read, so one status check after the three fields covers them all.
// Width 4 takes 12 body bytes, width 2 takes 6; on failure the caller is left with a null *out.
int parse_selector(const uint8_t* body, uint32_t length, OmfSectionSelector** out, int width) {
  *out = nullptr;
  BodyReader r(body, length);
  uint32_t unit = r.be(width);
  uint32_t section = r.be(width);
  uint32_t source = r.be(width);
  if (!r.ok()) return r.status();
  auto* s = static_cast<OmfSectionSelector*>(alloc_zeroed(sizeof(OmfSectionSelector)));
  if (!s) return OMF_ERR_MEMORY;
  s->unit = unit;
  s->section = section;
  s->source = source;
  *out = s;
  return OMF_OK;
}

}  // namespace

int omf_parse_record_a0(const uint8_t* body, uint32_t length, OmfSectionSelector** out) {
  return parse_selector(body, length, out, 4);
}
int omf_parse_record_20(const uint8_t* body, uint32_t length, OmfSectionSelector** out) {
  return parse_selector(body, length, out, 2);
}

// The fields go out four bytes wide, to match the width that omf_parse_record_a0 reads.
int omf_write_record_a0(std::FILE* f, uint32_t unit, uint32_t section, uint32_t source) {
  BodyBuilder b;
  b.be32(unit);
  b.be32(section);
  b.be32(source);
  return b.write(f, 0xA0);
}

// ---- Text --------------------------------------------------------------------------

int omf_parse_text(const uint8_t* body, uint32_t length, OmfTextRecord** out) {
  *out = nullptr;
  BodyReader r(body, length);
  uint32_t address = r.fixed();
  uint32_t count = r.be32();
  // Kept as an offset, not a pointer, because the bytes may end up in another buffer. With a
  // four-byte address the payload starts at 4 + 4 = 8.
  uint32_t at = r.pos();
  r.bytes(count);
  if (!r.ok()) return r.status();
  auto* t = static_cast<OmfTextRecord*>(alloc_zeroed(sizeof(OmfTextRecord)));
  if (!t) return OMF_ERR_MEMORY;
  State& s = state();
  // Only a body that is the frame buffer itself can change owner; a body from elsewhere in memory
  // still belongs to the caller and is copied.
  if (body == s.frame_buf && length < s.frame_cap && !g_arena) {
    // Take over the reader's frame buffer; the next read makes a new one.
    // (A record in an arena is not freed, so it copies instead.)
    t->buffer = s.frame_buf;
    // Both fields are cleared together, so that the reader cannot write the next frame into memory
    // the record now owns.
    s.frame_buf = nullptr;
    s.frame_cap = 0;
  } else {
    t->buffer = static_cast<uint8_t*>(alloc_bytes(length));
    if (!t->buffer) {
      release(t);
      return OMF_ERR_MEMORY;
    }
    std::memcpy(t->buffer, body, length);
  }
  t->address = address;
  t->count = count;
  // Points inside buffer, past the address and count, so it is valid only as long as buffer and
  // must not be freed on its own.
  t->bytes = t->buffer + at;
  *out = t;
  return OMF_OK;
}

// The count is a single byte here, so a record holds at most 255 bytes. Only the payload is
// copied, which makes bytes and buffer the same pointer, unlike in omf_parse_text.
int omf_parse_text_v1(const uint8_t* body, uint32_t length, OmfTextRecord** out) {
  *out = nullptr;
  BodyReader r(body, length);
  uint32_t address = r.wvalue();
  uint32_t count = r.u8();
  const uint8_t* p = r.bytes(count);
  if (!r.ok()) return r.status();
  auto* t = static_cast<OmfTextRecord*>(alloc_zeroed(sizeof(OmfTextRecord)));
  if (!t) return OMF_ERR_MEMORY;
  t->buffer = static_cast<uint8_t*>(alloc_bytes(count));
  if (!t->buffer) {
    release(t);
    return OMF_ERR_MEMORY;
  }
  if (count) std::memcpy(t->buffer, p, count);
  t->address = address;
  t->count = count;
  t->bytes = t->buffer;
  *out = t;
  return OMF_OK;
}

// Allocates nothing: *bytes points into body and lives only as long as it does. The three outputs
// are set only on success, and a type other than 0x22 is read in the generation-2 layout.
int omf_view_text(int type, const uint8_t* body, uint32_t length, uint32_t* address, uint32_t* count,
                  const uint8_t** bytes) {
  BodyReader r(body, length);
  const bool v1 = type == 0x22;
  const uint32_t a = v1 ? r.wvalue() : r.fixed();
  const uint32_t n = v1 ? r.u8() : r.be32();
  const uint8_t* p = r.bytes(n);
  if (!r.ok()) return r.status();
  *address = a;
  *count = n;
  *bytes = p;
  return OMF_OK;
}

int omf_write_text(std::FILE* f, uint32_t address, uint32_t count, const uint8_t* bytes) {
  BodyBuilder b;
  b.fixed(address);
  b.be32(count);
  b.bytes(bytes, count);
  return b.write(f, 0xA2);
}

namespace {

// The frame head and the body's fixed part of a text record: type, 32-bit
// record length, address, byte count.
uint32_t text_head(uint8_t* head, uint32_t address, uint32_t count) {
  const int aw = fixed_width();
  // Counts the whole frame: the 4 length bytes, address, 4 count bytes, payload, and 2 for the
  // type and checksum bytes. With a four-byte address and 3 payload bytes that is 4 + 4 + 4 + 3 +
  // 2 = 17.
  const uint64_t total = 4ull + static_cast<uint64_t>(aw) + 4 + count + 2;
  uint32_t n = 0;
  head[n++] = 0xA2;
  for (int i = 3; i >= 0; --i) head[n++] = static_cast<uint8_t>(total >> (8 * i));
  for (int i = aw - 1; i >= 0; --i) head[n++] = static_cast<uint8_t>(address >> (8 * i));
  for (int i = 3; i >= 0; --i) head[n++] = static_cast<uint8_t>(count >> (8 * i));
  return n;
}

}  // namespace

// Writes a head with count 0 to hold the place until omf_text_end knows the real count. The file
// must be seekable; if ftell fails, head stays negative and the later calls refuse the stream.
int omf_text_begin(std::FILE* f, OmfTextStream* t, uint32_t address) {
  *t = OmfTextStream{};
  t->head = std::ftell(f);
  if (t->head < 0) return OMF_ERR_WRITE;
  t->address = address;
  // Room for the widest head: type 1, length 4, address 4, count 4.
  uint8_t head[13];
  const uint32_t n = text_head(head, address, 0);
  return std::fwrite(head, 1, n, f) == n ? OMF_OK : OMF_ERR_WRITE;
}

int omf_text_put(std::FILE* f, OmfTextStream* t, const uint8_t* bytes, uint32_t n) {
  if (t->head < 0) return OMF_ERR_GENERAL;
  // Written as a subtraction so the test itself cannot wrap. It keeps count at or below UINT32_MAX
  // - 32, which leaves room for the head and checksum in the 32-bit record length.
  if (n > UINT32_MAX - 32 - t->count) return OMF_ERR_GENERAL;
  // Only payload is summed here; the head bytes depend on the final count and are added in
  // omf_text_end.
  t->sum = static_cast<uint8_t>(t->sum + byte_sum(bytes, n));
  t->count += n;
  return n == 0 || std::fwrite(bytes, 1, n, f) == n ? OMF_OK : OMF_ERR_WRITE;
}

// Rewrites the head in place, then appends the checksum. The address width must be the same as at
// omf_text_begin, or the new head would not fit exactly over the old one, and the record must
// still be the last thing in the file.
int omf_text_end(std::FILE* f, OmfTextStream* t) {
  if (t->head < 0) return OMF_ERR_GENERAL;
  uint8_t head[13];
  const uint32_t n = text_head(head, t->address, t->count);
  uint8_t sum = t->sum;
  for (uint32_t i = 0; i < n; ++i) sum = static_cast<uint8_t>(sum + head[i]);
  // The complement makes all bytes of the frame, checksum included, add up to 0xFF: a sum of 0x34
  // gives 0xCB.
  const uint8_t check = static_cast<uint8_t>(~sum);
  const long head_at = t->head;
  // Closes the stream before writing, so a further put or end is refused even if the writes below
  // fail.
  t->head = -1;
  if (std::fseek(f, head_at, SEEK_SET) != 0 || std::fwrite(head, 1, n, f) != n) return OMF_ERR_WRITE;
  if (std::fseek(f, 0, SEEK_END) != 0 || std::fwrite(&check, 1, 1, f) != 1) return OMF_ERR_WRITE;
  return OMF_OK;
}

// ---- Fixups ------------------------------------------------------------------------

namespace {

// The body carries no entry count: entries are read until it ends, so an empty body is a valid
// record with count 0. Entries, terms and expressions live in the record's pool.
int parse_fixups(const uint8_t* body, uint32_t length, OmfFixupRecord** out, bool gen1) {
  *out = nullptr;
  BodyReader r(body, length);
  auto* rec = static_cast<OmfFixupRecord*>(alloc_zeroed(sizeof(OmfFixupRecord)));
  if (!rec) return OMF_ERR_MEMORY;
  Pool* pool = new_pool(96 * 1024, false);
  rec->pool = pool;
  // Failing the reader skips the loop and sends this case through the common clean-up below.
  if (!pool) r.fail(OMF_ERR_MEMORY);
  OmfFixup** tail = &rec->entries;
  while (r.ok() && !r.at_end()) {
    auto* e = static_cast<OmfFixup*>(pool->alloc(sizeof(OmfFixup)));
    if (!e) {
      r.fail(OMF_ERR_MEMORY);
      break;
    }
    std::memset(e, 0, sizeof *e);
    // The high nibble is the term count less one. For example 0x13 means two terms, both flags
    // clear and check mode 3.
    uint8_t control = r.u8();
    e->terms_minus1 = control >> 4;
    e->flag3 = (control >> 3) & 1;
    e->flag2 = (control >> 2) & 1;
    e->check_mode = control & 3;
    e->address = gen1 ? r.wvalue() : r.fixed();
    OmfFixupTerm** ttail = &e->terms;
    for (int i = 0; i <= e->terms_minus1 && r.ok(); ++i) {
      auto* t = static_cast<OmfFixupTerm*>(pool->alloc(sizeof(OmfFixupTerm)));
      if (!t) {
        r.fail(OMF_ERR_MEMORY);
        break;
      }
      t->next = nullptr;
      t->offset = r.u8();
      t->width = r.u8();
      *ttail = t;
      ttail = &t->next;
    }
    e->line = gen1 ? r.be16() : r.be32();
    e->expr_length = gen1 ? r.u8() : r.be32();
    const uint8_t* x = r.bytes(e->expr_length);
    if (!x) break;
    // Copied because the record may outlive the body.
    e->expr = pool->copy_bytes(x, e->expr_length);
    if (!e->expr) {
      r.fail(OMF_ERR_MEMORY);
      break;
    }
    *tail = e;
    // An entry is linked only once it is complete; tail keeps the list in body order.
    tail = &e->next;
    ++rec->count;
  }
  if (!r.ok()) {
    int rc = r.status();
    // Type 0xA4 serves generation 1 too, since both generations fill the same structure.
    omf_free_record(rec, 0xA4);
    return rc;
  }
  *out = rec;
  return OMF_OK;
}

}  // namespace

int omf_parse_fixups(const uint8_t* body, uint32_t length, OmfFixupRecord** out) {
  return parse_fixups(body, length, out, false);
}
int omf_parse_fixups_v1(const uint8_t* body, uint32_t length, OmfFixupRecord** out) {
  return parse_fixups(body, length, out, true);
}

// Nothing reaches the file until every entry has passed its checks. A list shorter than count is
// an error; entries beyond count are ignored.
int omf_write_fixups(std::FILE* f, const OmfFixup* list, uint32_t count) {
  BodyBuilder b;
  const OmfFixup* e = list;
  for (uint32_t i = 0; i < count; ++i, e = e->next) {
    if (!e) return OMF_ERR_GENERAL;
    uint32_t terms = 0;
    for (const OmfFixupTerm* t = e->terms; t; t = t->next) ++terms;
    // The reader takes its number of terms from the control byte, so a mismatch would shift every
    // field after it. An entry without terms fails here as well.
    if (terms != static_cast<uint32_t>(e->terms_minus1) + 1 || terms > 16) return OMF_ERR_GENERAL;
    b.u8(static_cast<uint8_t>((e->terms_minus1 << 4) | ((e->flag3 & 1) << 3) | ((e->flag2 & 1) << 2) |
                              (e->check_mode & 3)));
    b.fixed(e->address);
    for (const OmfFixupTerm* t = e->terms; t; t = t->next) {
      b.u8(t->offset);
      b.u8(t->width);
    }
    b.be32(e->line);
    b.be32(e->expr_length);
    b.bytes(e->expr, e->expr_length);
  }
  return b.write(f, 0xA4);
}

// Reads big-endian bytes: FF FE gives -2 when signed and 65534 when not. No bytes give 0, and
// beyond four only the last four count.
int32_t omf_fixup_constant(uint8_t is_signed, uint8_t n, const uint8_t* bytes) {
  uint32_t v = 0;
  for (uint8_t i = 0; i < n; ++i) v = (v << 8) | bytes[i];
  // The n < 4 test also keeps the shift below 32 bits, where it would be undefined.
  if (is_signed && n > 0 && n < 4 && (bytes[0] & 0x80)) v |= ~0u << (8 * n);
  return static_cast<int32_t>(v);
}
