// Name areas: interning of names into the work files of the name area and
// the debug-name area while a module is written, writing each area as one
// record, and resolving name offsets against the areas last decoded.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "kzsys/files.h"
#include "omf_internal.h"

using namespace omf_detail;

namespace {

// Turns strings into byte offsets and back again. On the write side an area must be opened before
// interning; new names are appended to its work file with their NUL, hash chains find repeats, and
// writing reads the whole file back as a record body, so an offset handed out is a position in
// that body. On the read side, parsing an area stores its bytes and a limit in the shared library
// state, and the lookups check offsets against that latest area.
constexpr uint32_t kWriteBufferSize = 1u << 20;
constexpr uint32_t kDebugBuckets = 2039;

struct Node {
  Node* next;
  uint32_t offset;
  uint32_t size;  // length of the name without its NUL
  const char* name;
};

// One area being written: work file, hash chains, and (for the name area)
// a write buffer in front of the work file.
struct WriteArea {
  const char* name_template;
  bool buffered;
  kzsys::WorkFile wf;
  bool open = false;
  uint32_t next = 0;
  uint8_t* buf = nullptr;
  uint32_t fill = 0;
  Node** buckets = nullptr;
  uint32_t nbuckets = 0;
  Pool pool;

  WriteArea(const char* tmpl, size_t chunk, bool buffered_)
      : name_template(tmpl), buffered(buffered_), pool(chunk, true) {}
};

WriteArea& name_writer() {
  static WriteArea a("_STXXXXXX", 1u << 20, true);
  return a;
}

WriteArea& debug_writer() {
  static WriteArea a("_DSTXXXXXX", 64u * 1024, false);
  return a;
}

// Bytes are sign-extended first, so the hash does not depend on whether char is signed. "ab" gives
// 97 * 65599 + 98 = 6363201, which falls in bucket 1521 of the 2039 debug chains.
uint32_t name_hash(const char* s, size_t n) {
  uint32_t h = 0;
  for (size_t i = 0; i < n; ++i) h = h * 65599u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(s[i])));
  return h;
}

void close_area(WriteArea& a) {
  kzsys::remove_work_file(a.wf);
  std::free(a.buf);
  a.buf = nullptr;
  a.fill = 0;
  std::free(a.buckets);
  a.buckets = nullptr;
  a.nbuckets = 0;
  a.pool.release();
  a.next = 0;
  a.open = false;
}

int open_area(WriteArea& a, uint32_t buckets) {
  close_area(a);
  if (!kzsys::create_work_file(a.name_template, a.wf)) {
    // mkstemp does both steps: no unique name (EEXIST, EINVAL), or no file.
    return (errno == EEXIST || errno == EINVAL) ? OMF_ERR_GENERAL : OMF_ERR_WORK_FILE;
  }
  // intern takes the hash modulo the bucket count, so a configured size of zero becomes one chain.
  a.nbuckets = buckets ? buckets : 1;
  a.buckets = static_cast<Node**>(std::calloc(a.nbuckets, sizeof(Node*)));
  if (a.buffered) a.buf = static_cast<uint8_t*>(std::malloc(kWriteBufferSize));
  if (!a.buckets || (a.buffered && !a.buf)) {
    close_area(a);
    return OMF_ERR_MEMORY;
  }
  a.open = true;
  return OMF_OK;
}

int flush_buffer(WriteArea& a) {
  if (a.fill && std::fwrite(a.buf, 1, a.fill, a.wf.fp) != a.fill) return OMF_ERR_WRITE;
  a.fill = 0;
  return OMF_OK;
}

int append_name(WriteArea& a, const char* s, uint32_t n1) {
  if (!a.buffered) return std::fwrite(s, 1, n1, a.wf.fp) == n1 ? OMF_OK : OMF_ERR_WRITE;
  // The length includes the NUL: with 6 bytes of room left, "symbol" needs 7 and forces a flush. A
  // name larger than the whole buffer then goes directly to the file, still behind everything
  // buffered before it.
  if (n1 > kWriteBufferSize - a.fill) {
    int rc = flush_buffer(a);
    if (rc) return rc;
    if (n1 > kWriteBufferSize) return std::fwrite(s, 1, n1, a.wf.fp) == n1 ? OMF_OK : OMF_ERR_WRITE;
  }
  std::memcpy(a.buf + a.fill, s, n1);
  a.fill += n1;
  return OMF_OK;
}

int intern(WriteArea& a, const char* name, uint32_t* result) {
  uint32_t scratch = 0;
  uint32_t* offset = result ? result : &scratch;
  if (!name) name = "";
  if (!a.open) return OMF_ERR_GENERAL;
  size_t n = std::strlen(name);
  // Passing means next + n + 1 stays within UINT32_MAX, so the addition at the end cannot wrap.
  if (n >= UINT32_MAX - a.next) return OMF_ERR_MEMORY;  // the area must keep 32-bit offsets
  uint32_t b = name_hash(name, n) % a.nbuckets;
  Node** link = &a.buckets[b];
  for (Node* p = *link; p; p = p->next) {
    if (p->size == n && std::memcmp(p->name, name, n) == 0) {
      *offset = p->offset;
      return OMF_OK;
    }
    // After a miss, link addresses the null pointer ending the chain, where the new node is hung.
    link = &p->next;
  }
  Node* node = static_cast<Node*>(a.pool.alloc(sizeof(Node)));
  char* copy = node ? a.pool.copy_string(name, n) : nullptr;
  if (!copy) return OMF_ERR_MEMORY;
  node->next = nullptr;
  node->offset = a.next;
  node->size = static_cast<uint32_t>(n);
  node->name = copy;
  // The node is linked and next advanced only once the bytes are accepted; a failed append
  // therefore leaves no entry that a later lookup would find.
  int rc = append_name(a, copy, static_cast<uint32_t>(n + 1));
  if (rc) return rc;
  *link = node;
  *offset = a.next;
  a.next += static_cast<uint32_t>(n + 1);
  return OMF_OK;
}

int write_area(WriteArea& a, std::FILE* f, int type, bool skip_empty) {
  // An unopened area is an error for the name area but simply means no record for the debug names.
  if (!a.open) return skip_empty ? OMF_OK : OMF_ERR_GENERAL;
  if (a.buffered) {
    int rc = flush_buffer(a);
    if (rc) return rc;
  }
  std::FILE* wf = a.wf.fp;
  // C requires a flush between writing a stream and reading it. The position is at the end here,
  // so ftello yields the size.
  if (std::fflush(wf) != 0) return OMF_ERR_WRITE;
  off_t size = ftello(wf);
  if (size < 0) return OMF_ERR_READ;
  if (size == 0 && skip_empty) return OMF_OK;
  // Leaves room for the 4-byte length field, which counts itself, the type byte and the checksum
  // too: a body of 4 bytes is recorded as 10.
  if (static_cast<uint64_t>(size) > UINT32_MAX - 8) return OMF_ERR_MEMORY;
  uint8_t* copy = static_cast<uint8_t*>(std::malloc(size ? static_cast<size_t>(size) : 1));
  if (!copy) return OMF_ERR_MEMORY;
  int rc = OMF_OK;
  if (fseeko(wf, 0, SEEK_SET) != 0 ||
      std::fread(copy, 1, static_cast<size_t>(size), wf) != static_cast<size_t>(size)) {
    rc = OMF_ERR_GENERAL;
  }
  // Leave the work file at its end so that later names extend the area.
  if (fseeko(wf, 0, SEEK_END) != 0 && rc == OMF_OK) rc = OMF_ERR_GENERAL;
  if (rc == OMF_OK) rc = omf_write_record(f, copy, static_cast<uint32_t>(size), type, 2);
  std::free(copy);
  return rc;
}

// The last NUL of an area bounds the offsets that name a terminated string.
uint32_t terminated_limit(const uint8_t* p, uint32_t size) {
  // For the bytes a b NUL c d the result is 3, so offsets into the unterminated tail are refused;
  // with no NUL at all it is 0 and no offset resolves.
  uint32_t i = size;
  while (i > 0 && p[i - 1] != 0) --i;
  return i;
}

}  // namespace

int omf_open_name_area() {
  WriteArea& a = name_writer();
  int rc = open_area(a, omf_name_hash_size);
  if (rc) return rc;
  uint32_t off = 0;
  rc = intern(a, "", &off);
  if (rc) close_area(a);
  return rc;
}

int omf_intern_name(const char* name, uint32_t* offset) { return intern(name_writer(), name, offset); }

int omf_write_name_area(std::FILE* f) { return write_area(name_writer(), f, 0x82, false); }

void omf_close_name_area() { close_area(name_writer()); }

int omf_open_debug_name_area() {
  WriteArea& a = debug_writer();
  int rc = open_area(a, kDebugBuckets);
  if (rc) return rc;
  uint32_t off = 0;
  // Besides making offset 0 the empty name, this puts one byte in the area at once, so an opened
  // debug area is written as a record even when no other name follows.
  rc = intern(a, "", &off);
  if (rc) close_area(a);
  return rc;
}

int omf_intern_debug_name(const char* name, uint32_t* offset) { return intern(debug_writer(), name, offset); }

int omf_write_debug_name_area(std::FILE* f) { return write_area(debug_writer(), f, 0xB3, true); }

void omf_close_debug_name_area() { close_area(debug_writer()); }

// ---- Reading -----------------------------------------------------------------

int omf_parse_name_area(const uint8_t* body, uint32_t length, OmfNameArea** out) {
  *out = nullptr;
  State& s = state();
  OmfNameArea* a;
  if (body && body == s.frame_buf && length < s.frame_cap) {
    // Take over the reader's frame buffer; the next read makes a new one.
    a = static_cast<OmfNameArea*>(heap_zeroed(sizeof(OmfNameArea)));
    if (!a) return OMF_ERR_MEMORY;
    a->buffer = s.frame_buf;
    a->bytes = a->buffer;
    s.frame_buf = nullptr;
    s.frame_cap = 0;
  } else {
    // The copy lies behind the structure, in the same block (the record
    // owns no separate buffer then).
    void* block = std::malloc(sizeof(OmfNameArea) + (length ? length : 1));
    if (!block) return OMF_ERR_MEMORY;
    a = static_cast<OmfNameArea*>(block);
    // omf_free_record frees buffer and then the record, so null here lets the single block be
    // freed once.
    a->buffer = nullptr;
    uint8_t* copy = static_cast<uint8_t*>(block) + sizeof(OmfNameArea);
    if (length) std::memcpy(copy, body, length);
    a->bytes = copy;
  }
  a->size = length;
  // Later lookups use these bytes without a copy. omf_free_record clears the entry again if it
  // still refers to this record.
  s.name_area = ReadArea{a->bytes, length, terminated_limit(a->bytes, length), true};
  *out = a;
  return OMF_OK;
}

int omf_parse_name_area_in_place(const uint8_t* body, uint32_t length, OmfNameArea** out) {
  State& s = state();
  // Further down the record only borrows body, which the caller must keep alive while names from
  // it are in use. The frame buffer cannot be borrowed, because the next read reuses it, so it
  // goes to the owning parser.
  if (!body || body == s.frame_buf) return omf_parse_name_area(body, length, out);
  *out = nullptr;
  auto* a = static_cast<OmfNameArea*>(heap_zeroed(sizeof(OmfNameArea)));
  if (!a) return OMF_ERR_MEMORY;
  a->bytes = body;
  a->size = length;
  s.name_area = ReadArea{a->bytes, length, terminated_limit(a->bytes, length), true};
  *out = a;
  return OMF_OK;
}

int omf_parse_debug_name_area(const uint8_t* body, uint32_t length, OmfDebugNameArea** out) {
  *out = nullptr;
  State& s = state();
  auto* a = static_cast<OmfDebugNameArea*>(heap_zeroed(sizeof(OmfDebugNameArea)));
  if (!a) return OMF_ERR_MEMORY;
  a->bytes = static_cast<uint8_t*>(std::malloc(length ? length : 1));
  if (!a->bytes) {
    std::free(a);
    return OMF_ERR_MEMORY;
  }
  if (length) std::memcpy(a->bytes, body, length);
  a->size = length;
  s.debug_name_area = ReadArea{a->bytes, length, terminated_limit(a->bytes, length), true};
  *out = a;
  return OMF_OK;
}

int omf_name_at(uint32_t offset, const char** name) {
  const ReadArea& a = state().name_area;
  // An offset need not be the start of a name: in NUL a b NUL, offset 2 resolves to "b" and offset
  // 4 is refused. The pointer returned lasts only as long as the area's bytes.
  if (!a.loaded || offset >= a.limit) {
    *name = nullptr;
    return OMF_ERR_GENERAL;
  }
  *name = reinterpret_cast<const char*>(a.bytes + offset);
  return OMF_OK;
}

int omf_debug_name_at(uint32_t offset, const char** name) {
  const ReadArea& a = state().debug_name_area;
  if (!a.loaded || offset >= a.limit) {
    *name = nullptr;
    return OMF_ERR_DEBUG_NAME;
  }
  *name = reinterpret_cast<const char*>(a.bytes + offset);
  return OMF_OK;
}
