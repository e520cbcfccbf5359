// Internals shared by the decoders and writers of the KvOMF library: the
// process-wide state, chunked pools, a bounds-checked body reader and a body
// builder for writers. Every decoder reads its body only through BodyReader,
// so a corrupt body cannot make it read outside the buffer.
//
// Conventions for decoders: int omf_parse_X(const uint8_t* body,
// uint32_t length, T** out); allocate the structure with std::calloc, set
// *out only on success, free everything built on failure. Result of a
// decoder: 0, 17 (BodyReader overrun or a kind the layout does not allow),
// 1 (a name or debug name that does not resolve), 20 (memory).
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "kvomf/omf.h"

namespace omf_detail {

// ---- Chunked pool -----------------------------------------------------------
// Pieces are carved from chunks; a piece takes the smallest multiple of the
// pointer size above the request (so nodes stay aligned); a
// piece larger than a chunk gets a chunk of its own; nothing is returned
// before release().
// A pool made while an arena is selected carves its pieces from the arena
// and frees nothing.
class Pool {
 public:
  Pool(size_t chunk_size, bool zero_fill);
  ~Pool() { release(); }
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  void* alloc(size_t n);                         // null when memory runs out
  char* copy_string(const char* s, size_t n);    // n bytes and a NUL; null on failure
  uint8_t* copy_bytes(const uint8_t* p, size_t n);
  void release();

 private:
  struct Chunk {
    Chunk* next;
  };
  size_t chunk_size_;
  bool zero_;
  OmfArena* arena_;
  Chunk* chunks_ = nullptr;
  uint8_t* cur_ = nullptr;
  size_t left_ = 0;
};

// ---- Library state ----------------------------------------------------------
struct ReadArea {
  const uint8_t* bytes = nullptr;
  uint32_t size = 0;
  uint32_t limit = 0;  // offsets below this have a NUL before the end
  bool loaded = false;
};

struct State {
  int generation = 0;
  int address_width = 4;
  int bank_mode = 0;
  int bank_shift = 0;
  uint32_t format_version = 0;
  uint32_t level = 0;
  uint32_t revision = 0;
  uint32_t unit_extref_count = 0;  // announced by the last unit header
  uint32_t unit_extdef_count = 0;
  int unit_language = 0;
  ReadArea name_area;        // current 0x82
  ReadArea debug_name_area;  // current 0xB3
  // Reader buffers.
  uint8_t* frame_buf = nullptr;
  uint32_t frame_cap = 0;
  uint8_t* join_buf = nullptr;
  uint32_t join_cap = 0;
  uint32_t last_record_length = 0;  // whole length of the last record read, 0 after an error
};

// Constant-initialised, so that it can be read inline from every decoder.
extern State g_state;
inline State& state() { return g_state; }
Pool& string_pool();  // 64 KiB zero-filled chunks, released by omf_term

// Copies n bytes and a NUL into the string pool; null when memory runs out.
const char* pool_string(const char* s, size_t n);

// Format version 3, or version 2 at level 2 or higher.
bool recent_layout();

// Width of a fixed-layout field F: 4 when the address width is 4, else 2.
inline int fixed_width() { return state().address_width == 4 ? 4 : 2; }

// Index operands of fixup expressions: 4 bytes in format versions 2 and 3.
inline int fixup_index_width() {
  uint32_t v = state().format_version;
  return (v == 2 || v == 3) ? 4 : 2;
}

// ---- Field trace ---------------------------------------------------------------
// Built only into a test aid (omffields): each numeric field a decoder reads
// is told where it lies and how wide it is, so that a campaign can set the
// fields of a real file. The library's own build has no hook.
#if defined(OMF_FIELD_TRACE)
extern void (*g_field_trace)(const uint8_t* at, int width);
inline void trace_field(const uint8_t* at, int width) {
  if (g_field_trace) g_field_trace(at, width);
}
#else
inline void trace_field(const uint8_t*, int) {}
#endif

// ---- Bounds-checked body reader ---------------------------------------------
// Any read past the end fails the reader (status 17) and returns 0 / an empty
// name; the first failure sticks. Decoders read all fields and test status()
// before they keep the result.
class BodyReader {
 public:
  BodyReader(const uint8_t* body, uint32_t length) : p_(body), len_(body ? length : 0) {}

  int status() const { return status_; }
  bool ok() const { return status_ == 0; }
  uint32_t pos() const { return pos_; }
  uint32_t remaining() const { return len_ - pos_; }
  bool at_end() const { return pos_ >= len_; }

  // Inline: records of many small fields read them by the million.
  uint8_t u8() {
    if (status_ || remaining() < 1) {
      fail(OMF_ERR_MALFORMED);
      return 0;
    }
    trace_field(p_ + pos_, 1);
    return p_[pos_++];
  }
  // Big-endian value of width bytes (low 32 bits kept).
  uint32_t be(int width) {
    if (width == 4 && status_ == 0 && remaining() >= 4) {
      const uint8_t* b = p_ + pos_;
      trace_field(b, 4);
      pos_ += 4;
      return (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
             (static_cast<uint32_t>(b[2]) << 8) | b[3];
    }
    if (width < 0 || status_ || remaining() < static_cast<uint32_t>(width)) {
      fail(OMF_ERR_MALFORMED);
      return 0;
    }
    uint32_t v = 0;
    if (width) trace_field(p_ + pos_, width);
    for (int i = 0; i < width; ++i) v = (v << 8) | p_[pos_ + i];
    pos_ += static_cast<uint32_t>(width);
    return v;
  }
  uint16_t be16() { return static_cast<uint16_t>(be(2)); }
  uint32_t be32() { return be(4); }
  uint32_t fixed() { return be(fixed_width()); }               // F field
  uint32_t wvalue() { return be(state().address_width); }      // W-byte value
  void skip(uint32_t n);
  // Pointer to n bytes inside the body; null (and failure) when they are not there.
  const uint8_t* bytes(uint32_t n);
  // Generation-1 inline name (a length byte and the characters), copied into
  // the given pool or the string pool.
  const char* inline_name(Pool* pool = nullptr);
  // A u32 name offset resolved through the current name area (status 1 when
  // it does not resolve); as omf_name_at, inline for the symbol lists.
  const char* name() {
    uint32_t off = be32();
    if (status_) return "";
    const ReadArea& a = state().name_area;
    if (!a.loaded || off >= a.limit) {
      fail(OMF_ERR_GENERAL);
      return "";
    }
    return reinterpret_cast<const char*>(a.bytes + off);
  }
  // A u32 debug-name offset: through the debug-name area in format version
  // 3, else through the name area (status 1 when it does not resolve).
  const char* debug_name();
  // True when count items of at least min_size bytes each can still follow;
  // otherwise the reader fails with 17. Use before allocating by a count.
  bool fits(uint64_t count, uint32_t min_size);
  // Marks the reader failed with a code (first failure wins).
  void fail(int code) {
    if (status_ == 0) status_ = code;
  }

 private:
  const uint8_t* p_;
  uint32_t len_;
  uint32_t pos_ = 0;
  int status_ = 0;
};

// The arena selected by omf_arena_select; null while decoders use the heap.
extern OmfArena* g_arena;

// Whether v is one of the values in set.
inline bool in(uint8_t v, std::initializer_list<uint8_t> set) {
  for (uint8_t s : set)
    if (v == s) return true;
  return false;
}

}  // namespace omf_detail

// Chunks in a list; a reset goes back to the first and keeps them all, so
// that an arena reused for input after input stops allocating once it has
// grown to the largest set of records held at one time.
struct OmfArena {
  struct Chunk {
    Chunk* next;
    size_t size;  // bytes behind the header
  };
  Chunk* first = nullptr;
  Chunk* cur = nullptr;
  uint8_t* next_byte = nullptr;
  size_t left = 0;
};

namespace omf_detail {

// The room a piece of n bytes takes: the next multiple of the pointer size
// above n, so that nodes stay aligned.
inline size_t arena_piece(size_t n) { return (n + sizeof(void*)) & ~(sizeof(void*) - 1); }
// arena_alloc when the current chunk has no room: the next kept chunk, or a
// new one.
void* arena_grow(OmfArena* arena, size_t n, bool zero);
// n bytes of the arena (zero-filled when asked), pointer-aligned; null when
// memory runs out.
inline void* arena_alloc(OmfArena* a, size_t n, bool zero) {
  size_t piece = arena_piece(n);
  if (n >= SIZE_MAX / 2 || piece > a->left) return arena_grow(a, n, zero);
  uint8_t* p = a->next_byte;
  a->next_byte += piece;
  a->left -= piece;
  if (zero) std::memset(p, 0, n);
  return p;
}

// Allocation helpers of the decoders; count * size is checked for overflow.
// They take zero-filled memory from the selected arena, else std::calloc
// memory (a valid pointer for size or count 0 as well), so a null result
// always means memory ran out. release() gives back what they and
// alloc_bytes returned (nothing while an arena is selected); new_pool makes
// a pool that release_pool deletes.
void* alloc_zeroed(size_t size);
void* alloc_array(uint64_t count, size_t size);
void* alloc_bytes(size_t size);  // not zero-filled; std::malloc without an arena
void release(void* p);
Pool* new_pool(size_t chunk_size, bool zero_fill);
void release_pool(Pool* pool);
// Heap memory whatever is selected, for records the library keeps (name areas).
void* heap_zeroed(size_t size);

// ---- Body builder for writers -----------------------------------------------
// Appends big-endian fields; names are interned as they are appended. The
// first failure (12, 20 or the name area's error) sticks and is what write()
// returns without writing anything.
// The sum of n bytes, modulo 256 (the record check sums).
uint8_t byte_sum(const uint8_t* p, size_t n);
// Writes a generation-2 record of the type in one piece: the body of
// length bytes stands behind kFrameHead bytes of room for the type and
// the record length, and has a byte of room behind it for the check sum.
inline constexpr size_t kFrameHead = 5;
int write_frame(std::FILE* f, uint8_t* frame, uint32_t length, int type);

class BodyBuilder {
 public:
  BodyBuilder() = default;
  ~BodyBuilder() {
    if (buf_ != local_) std::free(buf_);
  }
  BodyBuilder(const BodyBuilder&) = delete;
  BodyBuilder& operator=(const BodyBuilder&) = delete;

  void u8(uint8_t v) {
    if (status_) return;
    if (size_ == cap_ && !grow(1)) return;
    buf_[size_++] = v;
  }
  void be16(uint16_t v) { be(v, 2); }
  void be32(uint32_t v) { be(v, 4); }
  // Low width bytes, most significant first; inline for the 2- and 4-byte
  // fields that make up most bodies.
  void be(uint32_t v, int width) {
    if ((width == 4 || width == 2) && status_ == 0 && cap_ - size_ >= 4) {
      uint8_t* b = buf_ + size_;
      if (width == 4) {
        b[0] = static_cast<uint8_t>(v >> 24);
        b[1] = static_cast<uint8_t>(v >> 16);
        b[2] = static_cast<uint8_t>(v >> 8);
        b[3] = static_cast<uint8_t>(v);
      } else {
        b[0] = static_cast<uint8_t>(v >> 8);
        b[1] = static_cast<uint8_t>(v);
      }
      size_ += static_cast<size_t>(width);
      return;
    }
    be_any(v, width);
  }
  void fixed(uint32_t v) { be(v, fixed_width()); }
  void wvalue(uint32_t v) { be(v, state().address_width); }
  void bytes(const void* p, size_t n);
  void name(const char* s);        // omf_intern_name, then the u32 offset
  void debug_name(const char* s);  // omf_intern_debug_name, then the u32 offset
  void fail(int code) {
    if (status_ == 0) status_ = code;
  }
  int status() const { return status_; }
  const uint8_t* data() const { return buf_ + kFrameHead; }
  uint32_t size() const { return static_cast<uint32_t>(size_ - kFrameHead); }
  // Frames the body as one generation-2 record of the type.
  int write(std::FILE* f, int type);

 private:
  // A body must fit a 32-bit record length; the buffer holds the frame's
  // head before it.
  static constexpr size_t kMaxBody = UINT32_MAX - 16;
  static constexpr size_t kMaxSize = kMaxBody + kFrameHead;
  // Room for n more bytes; false (and the memory error) when there is none.
  bool grow(size_t n);
  void be_any(uint32_t v, int width);
  // Most bodies are small: they are built in place.
  uint8_t local_[256];
  uint8_t* buf_ = local_;
  size_t size_ = kFrameHead;
  size_t cap_ = sizeof local_;
  int status_ = 0;
};

}  // namespace omf_detail

// ---- Dispatch hooks of the debug and note records (src/omf_debug.cpp) --------
// -1 when type is not a debug/note type of the current generation, else the
// decode result (with *out set on success). Marks bit 31 on generation-1 type
// numbers below 16 after decoding 0x34, 0x42, 0x43.
int omf_parse_debug_record(int type, const uint8_t* body, uint32_t length, void** out);
// -1 when the type is not one of the debug/note types, else 0 after freeing.
int omf_free_debug_record(void* rec, int type);

// CONTRACT READY
