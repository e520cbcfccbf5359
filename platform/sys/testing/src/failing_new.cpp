// The allocation failure on demand (kztest/failing_new.h): the program's
// operator new, which fails once for the size armed.
#include "kztest/failing_new.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> g_armed{0};
// Counted mode: allocations left before the failing one (-1: off), and
// whether it came.
std::atomic<long> g_left{-1};
std::atomic<bool> g_counted_failed{false};

void* allocate(std::size_t bytes) {
  std::size_t armed = g_armed.load(std::memory_order_relaxed);
  if (armed != 0 && bytes == armed && g_armed.compare_exchange_strong(armed, 0)) throw std::bad_alloc();
  if (g_left.load(std::memory_order_relaxed) >= 0 && g_left.fetch_sub(1) == 0) {
    g_counted_failed.store(true);
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(bytes ? bytes : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

namespace kztest {

void fail_next_allocation_of(std::size_t bytes) { g_armed.store(bytes); }
bool allocation_failure_pending() { return g_armed.load() != 0; }

void fail_allocation_number(long index) {
  g_counted_failed.store(false);
  g_left.store(index);
}

bool stop_counting_allocations() {
  g_left.store(-1);
  return g_counted_failed.load();
}

}  // namespace kztest

void* operator new(std::size_t bytes) { return allocate(bytes); }
void* operator new[](std::size_t bytes) { return allocate(bytes); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// The nothrow forms too (std::stable_sort's buffer takes them), so every
// block the deletes above free came from malloc.
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  try {
    return allocate(bytes);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t bytes, const std::nothrow_t& tag) noexcept { return operator new(bytes, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
