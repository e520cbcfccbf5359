// Chunked pools, the process-wide library state and allocation helpers.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "omf_internal.h"

namespace omf_detail {

namespace {
constexpr size_t kAlign = sizeof(void*);
constexpr size_t kChunkHeader = (sizeof(void*) + 7) & ~size_t{7};
}

void* Pool::alloc(size_t n) {
  if (n > SIZE_MAX - 8 - kChunkHeader) return nullptr;
  // Pieces hold pointer-bearing nodes, so they keep pointer alignment.
  size_t piece = (n + kAlign) & ~(kAlign - 1);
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

State& state() {
  static State s;
  return s;
}

Pool& string_pool() {
  static Pool pool(64 * 1024, true);
  return pool;
}

const char* pool_string(const char* s, size_t n) { return string_pool().copy_string(s, n); }

bool recent_layout() {
  const State& s = state();
  return s.format_version == 3 || (s.format_version == 2 && s.level >= 2);
}

void* alloc_zeroed(size_t size) { return std::calloc(1, size ? size : 1); }

void* alloc_array(uint64_t count, size_t size) {
  if (size && count > SIZE_MAX / size) return nullptr;
  size_t total = static_cast<size_t>(count) * size;
  return std::calloc(1, total ? total : 1);
}

}  // namespace omf_detail
