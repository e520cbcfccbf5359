// The symbol pool and NameSet.
#include "loader/pool.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "base/errors.h"

namespace {

// Pool blocks: a header (start, fill position, next) and 32768 usable
// bytes. Requests are rounded to 8 bytes so that the nodes' pointers stay
// aligned on the host.
struct PoolBlock {
  uint8_t* start;
  uint32_t fill;
  PoolBlock* next;
};
constexpr uint32_t kRound = 8;

PoolBlock* g_poolFirst = nullptr;
PoolBlock* g_poolCurrent = nullptr;
uint32_t g_poolBlocks = 0;

void* poolAlloc(uint32_t size) {
  if (size > kDbgPoolBlockSize) return nullptr;
  uint32_t need = (size + kRound - 1) / kRound * kRound;
  if (need == 0) need = kRound;
  if (!g_poolCurrent || kDbgPoolBlockSize - g_poolCurrent->fill < need) {
    // Zeroed once, by calloc (which skips the work for memory fresh from
    // the system): a block's bytes are handed out once each, so zeroed
    // requests need no fill of their own.
    void* raw = std::calloc(1, sizeof(PoolBlock) + kDbgPoolBlockSize);
    if (!raw) return nullptr;
    auto* b = static_cast<PoolBlock*>(raw);
    b->start = static_cast<uint8_t*>(raw) + sizeof(PoolBlock);
    b->fill = 0;
    b->next = nullptr;
    if (g_poolCurrent) g_poolCurrent->next = b;
    else g_poolFirst = b;
    g_poolCurrent = b;
    ++g_poolBlocks;
  }
  void* p = g_poolCurrent->start + g_poolCurrent->fill;
  g_poolCurrent->fill += need;
  return p;
}

bool fromPool(uint32_t flags) { return (flags & DBG_ALLOC_POOL) && !(flags & DBG_ALLOC_HEAP); }

}  // namespace

void* engAlloc(uint32_t size, uint32_t flags) {
  const bool zero = flags & DBG_ALLOC_ZERO;
  if (fromPool(flags)) return poolAlloc(size);
  void* p = zero ? std::calloc(size ? size : 1, 1) : std::malloc(size ? size : 1);
  return p;
}

void engFree(void* block, uint32_t flags) {
  if (!block || fromPool(flags)) return;
  std::free(block);
}

void engPoolReleaseAll() {
  for (PoolBlock* b = g_poolFirst; b;) {
    PoolBlock* next = b->next;
    std::free(b);
    b = next;
  }
  g_poolFirst = g_poolCurrent = nullptr;
  g_poolBlocks = 0;
}

uint32_t engPoolBlockCount() { return g_poolBlocks; }

// ---- Large blocks ----------------------------------------------------------

namespace {

struct LargeBlock {
  void* base;
  size_t size;
};
std::vector<LargeBlock> g_largeBlocks;
uint8_t* g_carveAt = nullptr;
size_t g_carveLeft = 0;
uint8_t* g_carvePopulated = nullptr;  // end of the carve block's resident part

// How far ahead of the carve position its block is made resident.
constexpr size_t kCarvePopulateStep = size_t{256} << 10;
constexpr size_t kSmallPage = 4096;

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

// A zero-filled mapping of whole 2 MB units aligned to 2 MB; advised for
// huge pages when hugePages is set. Null when none can be had.
void* mapLarge(size_t size, bool hugePages) {
  if (size == 0) size = 1;
  if (size > (size_t{1} << 40)) return nullptr;
  const size_t rounded = (size + kDbgLargeBlockSize - 1) / kDbgLargeBlockSize * kDbgLargeBlockSize;
  try {
    g_largeBlocks.reserve(g_largeBlocks.size() + 1);
  } catch (...) {
    return nullptr;
  }
  // Mapped with room to spare, then trimmed to an aligned start.
  const size_t span = rounded + kDbgLargeBlockSize;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const uintptr_t at = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t start = (at + kDbgLargeBlockSize - 1) & ~(uintptr_t{kDbgLargeBlockSize} - 1);
  const size_t head = start - at;
  if (head) munmap(raw, head);
  if (span - head > rounded) munmap(reinterpret_cast<void*>(start + rounded), span - head - rounded);
  void* block = reinterpret_cast<void*>(start);
  // Only a hint: without huge pages the block is an ordinary mapping.
  if (hugePages) madvise(block, rounded, MADV_HUGEPAGE);
  g_largeBlocks.push_back({block, rounded});
  return block;
}

}  // namespace

void* engLargeAlloc(size_t size) { return mapLarge(size, true); }

// The shared blocks stay in small pages, made resident a step at a time
// just ahead of the pieces taken: a 2 MB page would be cleared whole at its
// first touch, pushing what the load works on out of the caches, while one
// call per step saves the fault of each small page. The advice is only a
// hint: where the system lacks it, the pages fault in as they are touched.
void* engLargeCarve(size_t size) {
  size = (size + 7) / 8 * 8;
  if (size == 0) size = 8;
  if (size > kDbgLargeBlockSize / 4) return engLargeAlloc(size);
  if (g_carveLeft < size) {
    g_carveAt = static_cast<uint8_t*>(mapLarge(kDbgLargeBlockSize, false));
    g_carveLeft = g_carveAt ? kDbgLargeBlockSize : 0;
    g_carvePopulated = g_carveAt;
    if (!g_carveAt) return nullptr;
  }
  uint8_t* p = g_carveAt;
  if (p + size > g_carvePopulated) {
    uint8_t* const blockEnd = p + g_carveLeft;
    const size_t want = std::max(kCarvePopulateStep, (size + kSmallPage - 1) / kSmallPage * kSmallPage);
    const size_t n = std::min<size_t>(want, static_cast<size_t>(blockEnd - g_carvePopulated));
    madvise(g_carvePopulated, n, MADV_POPULATE_WRITE);
    g_carvePopulated += n;
  }
  g_carveAt += size;
  g_carveLeft -= size;
  return p;
}

void engLargeReleaseAll() {
  for (const LargeBlock& b : g_largeBlocks) munmap(b.base, b.size);
  g_largeBlocks.clear();
  g_carveAt = g_carvePopulated = nullptr;
  g_carveLeft = 0;
}

// ---- NameSet -------------------------------------------------------------

namespace {
constexpr size_t kNameSetBlock = 4096;
}

NameSet::NameSet(uint32_t buckets, bool perUnit) : buckets_(buckets ? buckets : 1), perUnit_(perUnit) {}

// The table and the first block of nodes, made on the first insert: a set
// that stays empty (a module without type names) costs nothing.
bool NameSet::ensureTable() {
  if (first_) return true;
  const size_t nodes = perUnit_ ? buckets_ : 2 * static_cast<size_t>(buckets_) / 5 + 1;
  const size_t size = 2 * buckets_ * sizeof(Node*) + nodes * sizeof(Node);
  void* raw = std::malloc(sizeof(Block) + size);
  if (!raw) return false;
  Block* b = static_cast<Block*>(raw);
  b->next = blocks_;
  b->size = size;
  b->used = 0;
  blocks_ = b;
  first_ = static_cast<Node**>(take(buckets_ * sizeof(Node*)));
  last_ = static_cast<Node**>(take(buckets_ * sizeof(Node*)));
  std::memset(first_, 0, buckets_ * sizeof(Node*));
  std::memset(last_, 0, buckets_ * sizeof(Node*));
  return true;
}

NameSet::~NameSet() {
  for (Block* b = blocks_; b;) {
    Block* next = b->next;
    std::free(b);
    b = next;
  }
}

uint32_t NameSet::moduleBuckets(uint32_t units) {
  uint64_t n = 50ull * units;
  if (n < 100) n = 100;
  if (n > 200000) n = 200000;
  return static_cast<uint32_t>(n);
}

void* NameSet::take(size_t n) {
  n = (n + alignof(Node) - 1) / alignof(Node) * alignof(Node);
  if (blocks_ && blocks_->size - blocks_->used >= n) {
    void* p = reinterpret_cast<uint8_t*>(blocks_ + 1) + blocks_->used;
    blocks_->used += n;
    return p;
  }
  if (n > kNameSetBlock) return nullptr;
  void* raw = std::malloc(sizeof(Block) + kNameSetBlock);
  if (!raw) return nullptr;
  Block* b = static_cast<Block*>(raw);
  b->next = blocks_;
  b->size = kNameSetBlock;
  b->used = n;
  blocks_ = b;
  return b + 1;
}

uint32_t NameSet::hash(const char* name) const {
  uint32_t h = 0;
  for (const char* p = name; *p; ++p) h = h * 33 + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
  return h % buckets_;
}

bool NameSet::contains(const char* name) const {
  if (!first_) return false;
  for (Node* n = first_[hash(name)]; n; n = n->next)
    if (std::strcmp(n->name, name) == 0) return true;
  return false;
}

int NameSet::insert(const char* name) {
  if (!ensureTable()) return DBG_ERR_NO_TABLES;
  const uint32_t h = hash(name);
  for (Node* n = first_[h]; n; n = n->next)
    if (std::strcmp(n->name, name) == 0) return -1;
  Node* node = static_cast<Node*>(take(sizeof(Node)));
  if (!node) return DBG_ERR_NO_TABLES;
  node->name = name;
  node->next = nullptr;
  if (last_[h]) last_[h]->next = node;
  else first_[h] = node;
  last_[h] = node;
  return 0;
}
