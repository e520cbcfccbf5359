// Chunked pools, the process-wide library state and allocation helpers.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "omf_internal.h"

namespace omf_detail {

namespace {
// Supplies memory that is given back in bulk: a Pool carves pieces from its own chunks until
// release, while an arena carves them from a chunk list that a reset keeps for reuse. The helpers
// that test g_arena take from the selected arena or, when none is selected, from the heap. Memory
// must therefore be released under the same kind of selection it was allocated under.
constexpr size_t kAlign = sizeof(void*);
constexpr size_t kChunkHeader = (sizeof(void*) + 7) & ~size_t{7};
}

// The arena selected now serves this pool for its whole life; a later omf_arena_select does not
// change it.
Pool::Pool(size_t chunk_size, bool zero_fill) : chunk_size_(chunk_size), zero_(zero_fill), arena_(g_arena) {}

void* Pool::alloc(size_t n) {
  if (n > SIZE_MAX - 8 - kChunkHeader) return nullptr;
  if (arena_) return arena_alloc(arena_, n, zero_);
  // Pieces hold pointer-bearing nodes, so they keep pointer alignment.
  size_t piece = (n + kAlign) & ~(kAlign - 1);
  // Rounding adds at least one byte: with 8-byte pointers, 5 becomes 8, 8 becomes 16 and 0 becomes
  // 8, so even an empty request gets its own piece.
  if (piece > left_) {
    size_t body = piece > chunk_size_ ? piece : chunk_size_;
    void* raw = zero_ ? std::calloc(1, kChunkHeader + body) : std::malloc(kChunkHeader + body);
    if (!raw) return nullptr;
    Chunk* c = static_cast<Chunk*>(raw);
    c->next = chunks_;
    chunks_ = c;
    uint8_t* start = static_cast<uint8_t*>(raw) + kChunkHeader;
    if (piece > chunk_size_) {
      // An outsized piece has a chunk of its own; the current chunk goes on.
      return start;
    }
    cur_ = start;
    left_ = body;
  }
  uint8_t* p = cur_;
  cur_ += piece;
  left_ -= piece;
  return p;
}

char* Pool::copy_string(const char* s, size_t n) {
  char* p = static_cast<char*>(alloc(n + 1));
  if (!p) return nullptr;
  if (n) std::memcpy(p, s, n);
  p[n] = '\0';
  return p;
}

uint8_t* Pool::copy_bytes(const uint8_t* src, size_t n) {
  uint8_t* p = static_cast<uint8_t*>(alloc(n));
  if (p && n) std::memcpy(p, src, n);
  return p;
}

void Pool::release() {
  while (chunks_) {
    Chunk* next = chunks_->next;
    std::free(chunks_);
    chunks_ = next;
  }
  cur_ = nullptr;
  left_ = 0;
}

State g_state;

Pool& string_pool() {
  static Pool pool(64 * 1024, true);
  return pool;
}

const char* pool_string(const char* s, size_t n) { return string_pool().copy_string(s, n); }

bool recent_layout() {
  const State& s = state();
  // Version 2 counts from level 2 on, version 3 at any level, anything else not at all.
  return s.format_version == 3 || (s.format_version == 2 && s.level >= 2);
}

OmfArena* g_arena = nullptr;

void* heap_zeroed(size_t size) { return std::calloc(1, size ? size : 1); }

void* alloc_zeroed(size_t size) {
  if (g_arena) return arena_alloc(g_arena, size, true);
  return std::calloc(1, size ? size : 1);
}

void* alloc_array(uint64_t count, size_t size) {
  // Division tests the product without overflowing: with a 64-bit size_t, 2^60 elements of 16
  // bytes are refused.
  if (size && count > SIZE_MAX / size) return nullptr;
  size_t total = static_cast<size_t>(count) * size;
  if (g_arena) return arena_alloc(g_arena, total, true);
  return std::calloc(1, total ? total : 1);
}

void* alloc_bytes(size_t size) {
  if (g_arena) return arena_alloc(g_arena, size, false);
  return std::malloc(size ? size : 1);
}

void release(void* p) {
  // An arena piece is not a heap block of its own; its memory goes back with the arena.
  if (!g_arena) std::free(p);
}

Pool* new_pool(size_t chunk_size, bool zero_fill) {
  if (!g_arena) return new (std::nothrow) Pool(chunk_size, zero_fill);
  void* p = arena_alloc(g_arena, sizeof(Pool), false);
  return p ? new (p) Pool(chunk_size, zero_fill) : nullptr;
}

void release_pool(Pool* pool) {
  // An arena's pool owns no chunk; the arena holds its pieces.
  if (!g_arena) delete pool;
}

}  // namespace omf_detail

// ---- Decode arenas -------------------------------------------------------------

namespace omf_detail {

namespace {
constexpr size_t kArenaChunk = 64 * 1024;
constexpr size_t kArenaHeader = (sizeof(OmfArena::Chunk) + 15) & ~size_t{15};

uint8_t* chunk_bytes(OmfArena::Chunk* c) { return reinterpret_cast<uint8_t*>(c) + kArenaHeader; }
}  // namespace

void* arena_grow(OmfArena* a, size_t n, bool zero) {
  if (n > SIZE_MAX - kArenaHeader - kArenaChunk) return nullptr;
  size_t piece = arena_piece(n);
  // The next kept chunk when it is large enough, else a new one behind
  // the current chunk.
  OmfArena::Chunk* next = a->cur ? a->cur->next : a->first;
  // A kept chunk that is too small is not dropped: for a 100000-byte piece and a kept 65536-byte
  // chunk, a new chunk is linked in front of it and the small one stays for later requests.
  if (!next || next->size < piece) {
    size_t size = piece > kArenaChunk ? piece : kArenaChunk;
    auto* c = static_cast<OmfArena::Chunk*>(std::malloc(kArenaHeader + size));
    if (!c) return nullptr;
    c->size = size;
    c->next = next;
    if (a->cur) a->cur->next = c;
    else a->first = c;
    next = c;
  }
  a->cur = next;
  a->next_byte = chunk_bytes(next);
  a->left = next->size;
  uint8_t* p = a->next_byte;
  a->next_byte += piece;
  a->left -= piece;
  // Kept chunks still hold data from before a reset, and malloc clears nothing.
  if (zero) std::memset(p, 0, n);
  return p;
}

}  // namespace omf_detail

OmfArena* omf_arena_new() { return new (std::nothrow) OmfArena; }

void omf_arena_reset(OmfArena* a) {
  // The chunks stay linked from first, and the next growth starts there again, so pointers handed
  // out earlier must no longer be used.
  a->cur = nullptr;
  a->next_byte = nullptr;
  a->left = 0;
}

void omf_arena_free(OmfArena* a) {
  if (!a) return;
  for (OmfArena::Chunk* c = a->first; c;) {
    OmfArena::Chunk* next = c->next;
    std::free(c);
    c = next;
  }
  delete a;
}

OmfArena* omf_arena_select(OmfArena* a) {
  // Returning the previous arena lets a caller restore it afterwards; selecting null goes back to
  // the heap.
  OmfArena* before = omf_detail::g_arena;
  omf_detail::g_arena = a;
  return before;
}
