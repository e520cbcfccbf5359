// The engine's table allocator: the symbol pool (32 KB blocks released all
// at once when the load module is discarded) and heap blocks released one
// by one; and NameSet, the hash set that keeps the first of equal names
// while a module loads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "loader/tables.h"

// Largest single request of the symbol pool.
inline constexpr uint32_t kDbgPoolBlockSize = 32768;

// A block of size bytes by DbgAllocFlags; null when none can be had (the
// heap is exhausted, or a pool request is above 32768 bytes).
void* engAlloc(uint32_t size, uint32_t flags);
// Releases a heap block; a pool block (flags with 2 and without 4) is left.
void engFree(void* block, uint32_t flags);
// Releases every block of the symbol pool.
void engPoolReleaseAll();
// Number of blocks the symbol pool holds (for tests and statistics).
uint32_t engPoolBlockCount();

// Large zeroed blocks for the module's big arrays: mappings aligned to 2 MB.
// engLargeAlloc gives a block of its own, advised for huge pages, so that a
// table of many megabytes is touched in a few large pages instead of
// thousands of small ones (each first touch of a page costs a fault);
// engLargeCarve takes a piece (8-byte aligned) from shared 2 MB blocks in
// small pages, made resident in steps just ahead of the pieces taken.
// Null when no mapping can be had. Released together by engLargeReleaseAll.
inline constexpr size_t kDbgLargeBlockSize = size_t{2} << 20;
void* engLargeAlloc(size_t size);
void* engLargeCarve(size_t size);
void engLargeReleaseAll();

// Open hash set of names (the names are borrowed, not copied).
class NameSet {
 public:
  // buckets: the table size; perUnit: sized for one unit's tag names
  // (first block holds buckets nodes instead of 2 x buckets / 5 + 1).
  NameSet(uint32_t buckets, bool perUnit);
  ~NameSet();
  NameSet(const NameSet&) = delete;
  NameSet& operator=(const NameSet&) = delete;

  // 0 when added, -1 when the name is present, 269 when a block cannot be
  // allocated.
  int insert(const char* name);
  bool contains(const char* name) const;
  uint32_t bucketCount() const { return buckets_; }

  // Bucket count for the whole module: 50 per unit, at least 100, at most
  // 200000.
  static uint32_t moduleBuckets(uint32_t units);

 private:
  struct Node {
    const char* name;
    Node* next;
  };
  struct Block {
    Block* next;
    size_t size, used;
  };
  uint32_t hash(const char* name) const;
  void* take(size_t n);
  bool ensureTable();

  uint32_t buckets_;
  bool perUnit_;
  Node** first_ = nullptr;
  Node** last_ = nullptr;
  Block* blocks_ = nullptr;
};
