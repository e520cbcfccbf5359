// Run-wide values, run mode, banner and versions, the stop-event watcher,
// phase timing and the memory services.
#include "kzasm/runtime.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "kzasm/i64.h"
#include "kzasm/messages.h"
#include "kzsys/clock.h"
#include "kzsys/event.h"
#include "kzsys/signals.h"
#include "kzsys/text.h"

namespace kzasm {

RunState g_run;
std::atomic<uint32_t> g_cancel{0};

bool AMcancelled() { return g_cancel.load(std::memory_order_relaxed) || kzsys::interrupted(); }

void RUNadd_mode_bits(uint32_t bits) { g_run.mode_bits |= bits; }
void RUNset_no_timing(bool value) { g_run.no_timing = value; }
void RUNset_memory_statistics() { g_run.memory_statistics = true; }

// ---- Banner ----

std::string RUNversion_from_title(const char* title) {
  const char* p = title;
  for (; *p; ++p) {
    if (*p == 'V' && ((p[1] >= '0' && p[1] <= '9') || p[1] == 'x')) break;
  }
  std::string v;
  for (; *p && *p != ' ' && *p != '\t' && v.size() < 15; ++p) v += *p;
  return v;
}

void RUNsettle_version() {
  g_run.version_text = (g_run.test_mode || g_run.fixed_clock) ? "//TestMode//"
                                                              : RUNversion_from_title(kAsmTitle);
}

void RUNprint_banner() {
  std::fprintf(g_run.out, "%s %s %s\n", kAsmProduct, g_run.version_text.c_str(), "");
  std::fputs("Copyright (C) KORVANE Corporation. All rights reserved.\n", g_run.out);
  std::fputs("Licensed for use with the KORVANE KVTOOL KZ family tool chain.\n", g_run.out);
}

void RUNprint_library_versions() {
  // The releases of the object-format and CPU information libraries that
  // this assembler is built with, and its own 64-bit integer library.
  std::fprintf(g_run.out, "%s\n%s\n%s\n", "KvOMF Library V03L01R05", I64version(),
               "ROZe Library V02L01R04");
}

// ---- Cancel watcher ----

int RUNcancel_watch(int& argc, char** argv, void (*callback)()) {
  if (argc < 2 || !argv[1] || std::strncmp(argv[1], "$$$", 3) != 0) return 0;
  std::string name = argv[1] + 3;
  if (name.empty()) name = kDefaultStopEvent;
  for (int i = 1; i + 1 <= argc; ++i) argv[i] = argv[i + 1];
  --argc;
  // The event name buffer holds 255 characters; a longer name is no event.
  if (name.size() > 255) return 0;
  std::unique_ptr<kzsys::NamedEvent> event = kzsys::NamedEvent::open(name);
  if (!event) return 0;
  if (event->is_set()) {
    // Already set: the stop is taken at once, as a watcher would.
    callback();
    return 1;
  }
  try {
    std::thread([ev = std::move(event), callback]() {
      if (ev->wait(-1)) callback();
    }).detach();
  } catch (const std::system_error&) {
    std::fputs("*** Ctrl-C Thread cannot create !\n", stderr);
    return -1;
  }
  return 1;
}

// ---- Phase timing ----

void RUNphase_start(const char* name) {
  g_run.phase_name = name;
  g_run.phase_start_ms = g_run.no_timing ? 0 : kzsys::monotonic_ms();
}

void RUNphase_end() {
  const uint64_t elapsed = g_run.no_timing ? 0 : kzsys::monotonic_ms() - g_run.phase_start_ms;
  g_run.total_ms += elapsed;
  if (g_run.timing_on)
    std::fprintf(g_run.out, "  ==%s-phase== : time=%llu[ms]\n", g_run.phase_name,
                 static_cast<unsigned long long>(elapsed));
}

void RUNprint_total() {
  if (g_run.timing_on)
    std::fprintf(g_run.out, "----- Total time = %llu[ms]\n",
                 static_cast<unsigned long long>(g_run.total_ms));
}

// ---- Memory ----

namespace {

// Bulk storage comes from regions mapped from the system in small pages:
// only the pages a source touches count towards the resident size. Huge
// pages left up to 2 MiB resident past the last record of each region (the
// peak at the limit beside GNU as), and where the system keeps few free
// they cost more in compaction than the faults they spare. Fresh mappings
// are zeroed by the system.
constexpr size_t kRegionSize = size_t{32} << 20;
// The pages ahead of the records are made present in steps of this many
// bytes, one call for the step instead of a fault for each page (the
// faults of a large source were a tenth of its run); a step is at most
// this much resident beyond the last record.
constexpr size_t kPresentStep = size_t{128} << 10;

size_t round_up(size_t n, size_t unit) { return (n + unit - 1) / unit * unit; }

constexpr size_t kPage = 4096;

class BulkArena {
 public:
  // Zeroed storage aligned to 16 bytes; null when the system has none.
  // Without present, fresh pages are left to be made present by the user
  // (or at their first use).
  void* take(size_t bytes, bool present = true) {
    bytes = round_up(bytes, 16);
    // Bytes given back come first: their pages are present already.
    if (void* p = take_given_back(bytes)) return p;
    while (bytes > left_) {
      if (in_use_ < regions_.size()) {
        enter(regions_[in_use_++]);
      } else if (!map(bytes)) {
        return nullptr;
      }
    }
    void* p = next_;
    next_ += bytes;
    left_ -= bytes;
    if (next_ > present_) {
      if (present) {
        make_present();
      } else {
        present_ = next_;
      }
    }
    return p;
  }
  // Zeroed storage from the bytes given back, or null when none are left
  // for a record of this size.
  void* take_given_back(size_t bytes) {
    bytes = round_up(bytes, 16);
    while (!spares_.empty()) {
      Spare& s = spares_.back();
      if (s.size >= bytes) {
        void* p = s.at;
        s.at += bytes;
        s.size -= bytes;
        spare_bytes_ -= bytes;
        std::memset(p, 0, bytes);
        return p;
      }
      if (s.size >= kSpareKept) return nullptr;  // kept for smaller records
      spare_bytes_ -= s.size;
      spares_.pop_back();
    }
    return nullptr;
  }
  // Bytes taken before that are no longer used (16-byte aligned, as take
  // handed them out): later records are carved from them. Beyond
  // kSpareMost bytes waiting (a source whose records are few beside its
  // text), their pages go back to the system at once.
  void give_back(void* p, size_t bytes) {
    bytes &= ~size_t{15};
    if (bytes < kSpareKept) return;
    if (spare_bytes_ + bytes > kSpareMost) {
      drop_pages(p, bytes);
      return;
    }
    spares_.push_back({static_cast<uint8_t*>(p), bytes});
    spare_bytes_ += bytes;
  }
  // The pages of the bytes given back and not yet carved go back to the
  // system, so that they count no more towards the resident size.
  void trim() {
    for (const Spare& s : spares_) drop_pages(s.at, s.size);
    spares_.clear();
    spare_bytes_ = 0;
  }
  // Gives the pages back to the system but keeps the regions mapped: they
  // read as zeros until they are handed out again, so a record still
  // pointed at after the release is never an access outside the mapping.
  void release() {
    spares_.clear();
    spare_bytes_ = 0;
    for (const Region& r : regions_) (void)::madvise(r.base, r.size, MADV_DONTNEED);
    in_use_ = 0;
    next_ = nullptr;
    left_ = 0;
  }

 private:
  struct Region {
    void* base;
    size_t size;
  };
  void enter(const Region& r) {
    next_ = static_cast<uint8_t*>(r.base);
    left_ = r.size;
    present_ = next_;
  }
  // The pages up to a step past the last record, from where the last step
  // ended (a record larger than a step is made present whole). A system
  // without the call takes the pages at their first use.
  void make_present() {
    // Regions are whole pages, so the step's end rounded up to a page
    // stays inside its region.
    uint8_t* const end = reinterpret_cast<uint8_t*>(
        round_up(reinterpret_cast<uintptr_t>(next_ + std::min(kPresentStep, left_)), kPage));
    MEMmake_present(present_, static_cast<size_t>(end - present_));
    present_ = end;
  }
  bool map(size_t bytes) {
    const size_t size = round_up(bytes > kRegionSize ? bytes : kRegionSize, kPage);
    void* base = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return false;
    const Region r{base, size};
    regions_.push_back(r);
    in_use_ = regions_.size();
    enter(r);
    return true;
  }
  // Bytes given back, the last one carved first; a rest smaller than
  // kSpareKept is dropped.
  struct Spare {
    uint8_t* at;
    size_t size;
  };
  static constexpr size_t kSpareKept = size_t{64} << 10;
  static constexpr size_t kSpareMost = size_t{3} << 19;
  static void drop_pages(void* p, size_t bytes) {
    const uintptr_t from = round_up(reinterpret_cast<uintptr_t>(p), kPage);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(p) + bytes) & ~uintptr_t{kPage - 1};
    if (to > from) (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
  }
  std::vector<Spare> spares_;
  size_t spare_bytes_ = 0;
  std::vector<Region> regions_;
  size_t in_use_ = 0;  // regions handed out from, the last one the current
  uint8_t* next_ = nullptr;
  size_t left_ = 0;
  uint8_t* present_ = nullptr;  // the pages before it are present
};

struct Pool {
  std::vector<void*> blocks;
  uint64_t pool_bytes = 0;
  uint64_t heap_bytes = 0;
  BulkArena arena;
};
Pool g_pool;

// Released when the heap runs dry, so that the fatal message can still be
// built and printed.
void* g_reserve = nullptr;
bool g_in_new_handler = false;

void out_of_memory() {
  if (g_in_new_handler || !g_reserve) {
    static const char kLine[] = "*** F9901A: Insufficient memory\n";
    (void)!::write(STDOUT_FILENO, kLine, sizeof kLine - 1);
    _exit(3);
  }
  g_in_new_handler = true;
  std::free(g_reserve);
  g_reserve = nullptr;
  ERfatal(901);
}

}  // namespace

namespace mem_detail {
uint8_t* g_pool_current = nullptr;
size_t g_pool_used = 0;
void* g_small_free[kSmallMax / kSmallStep + 1] = {};
}  // namespace mem_detail
using mem_detail::g_pool_current;
using mem_detail::g_pool_used;

void MEMmake_present(void* p, size_t n) {
#ifdef MADV_POPULATE_WRITE
  static bool unsupported = false;
  const uintptr_t from = round_up(reinterpret_cast<uintptr_t>(p), kPage);
  const uintptr_t to = (reinterpret_cast<uintptr_t>(p) + n) & ~uintptr_t{kPage - 1};
  if (unsupported || to <= from) return;
  if (::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) != 0) unsupported = true;
#else
  (void)p;
  (void)n;
#endif
}

namespace {
BulkArena& bulk_arena() {
  static BulkArena arena;
  return arena;
}
}  // namespace

int MEMpool_take_block() {
  // A block at a time from the bulk storage, so that the pages made
  // present ahead are those of the block in use and the next; text blocks
  // given back to the bulk storage first (a release does not zero those,
  // which the pool does not hand out again).
  void* block = bulk_arena().take_given_back(kPoolBlockSize);
  if (!block) block = g_pool.arena.take(kPoolBlockSize);
  if (!block) return -1;
  g_pool.blocks.push_back(block);
  g_pool.pool_bytes += kPoolBlockSize;
  g_pool_current = static_cast<uint8_t*>(block);
  g_pool_used = 0;
  return 0;
}

void* mem_detail::pool_alloc_fresh(size_t size) {
  if (size > kPoolBlockSize) ERfatal(901);
  constexpr size_t kAlign = alignof(void*);
  const size_t rounded = (size + kAlign - 1) & ~(kAlign - 1);
  if (!g_pool_current || g_pool_used + rounded >= kPoolBlockSize) {
    if (MEMpool_take_block() != 0) ERfatal(901);
  }
  void* p = g_pool_current + g_pool_used;
  g_pool_used += rounded;
  return p;
}

void MEMpool_free() {
  g_pool.arena.release();
  g_pool.blocks.clear();
  g_pool_current = nullptr;
  g_pool_used = 0;
}

void* MEMbulk_alloc(size_t size) {
  void* p = bulk_arena().take(size);
  if (!p) ERfatal(901);
  return p;
}

void* MEMtext_alloc(size_t size) {
  if (size < kTextBlockMin) return ::operator new(size);
  void* p = bulk_arena().take(size, false);
  if (!p) ERfatal(901);
  return p;
}

void MEMtext_free(void* block, size_t size) noexcept {
  if (!block) return;
  if (size < kTextBlockMin) {
    ::operator delete(block);
    return;
  }
  bulk_arena().give_back(block, round_up(size, 16));
}

void MEMtext_trim() { bulk_arena().trim(); }

namespace {

// Small enough that the pages made present with a chunk are soon used.
constexpr size_t kSmallChunk = size_t{64} << 10;

// Fresh storage the free lists are carved from.
struct SmallStore {
  uint8_t* next = nullptr;
  size_t left = 0;
};
SmallStore g_small;

}  // namespace

// A size whose free list is empty takes a free block of the next sizes up
// before fresh storage: records of one size are often dropped while those
// of a slightly smaller one are made (the packed nodes of a walk and the
// fields of their encodings), and the free blocks would otherwise stay
// unused beside new ones. The block goes back to the list of the size it
// was taken for.
constexpr size_t kSmallTakeUp = 3;

void* mem_detail::small_carve(size_t cls) {
  for (size_t up = cls + 1; up <= cls + kSmallTakeUp && up <= kSmallMax / kSmallStep; ++up) {
    if (void* p = g_small_free[up]) {
      std::memcpy(&g_small_free[up], p, sizeof(void*));
      return p;
    }
  }
  const size_t bytes = cls * kSmallStep;
  if (bytes > g_small.left) {
    g_small.next = static_cast<uint8_t*>(MEMbulk_alloc(kSmallChunk));
    g_small.left = kSmallChunk;
  }
  void* p = g_small.next;
  g_small.next += bytes;
  g_small.left -= bytes;
  return p;
}

void* MEMalloc_try(size_t size) {
  g_pool.heap_bytes += size;
  return std::calloc(1, size ? size : 1);
}

void* MEMalloc(size_t size) {
  void* p = MEMalloc_try(size);
  if (!p) ERfatal(901);
  return p;
}

void* MEMalloc_zero(size_t size) { return MEMalloc(size); }
void* MEMalloc_text(size_t size) { return MEMalloc(size); }
void MEMfree(void* block) { std::free(block); }

uint64_t MEMheap_bytes() { return g_pool.heap_bytes; }
uint64_t MEMpool_bytes() { return g_pool.pool_bytes; }
size_t MEMpool_block_count() { return g_pool.blocks.size(); }

void MEMprint_statistics() {
  char buf[160];
  std::snprintf(buf, sizeof buf, "mallocメモリ領域 %lluバイト\nconst メモリ領域 %lluバイト\n",
                static_cast<unsigned long long>(g_pool.heap_bytes),
                static_cast<unsigned long long>(g_pool.pool_bytes));
  std::string text;
  const bool ok = ERtext_code() == kTextEuc ? kzsys::utf8_to_euc(buf, text) : kzsys::utf8_to_sjis(buf, text);
  std::fputs(ok ? text.c_str() : buf, g_run.out);
}

void MEMkeep_heap_small() {
  // The C library raises its mapping threshold to the size of the largest
  // mapped block freed, so after the first of the preprocessor's text
  // blocks the rest came from the heap and stayed resident behind the
  // statement list once read (about 1 MB at 200,000 lines). A fixed
  // threshold maps each block and gives it back when it is freed.
  (void)::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

void MEMinstall_new_handler() {
  if (!g_reserve) g_reserve = std::malloc(256 * 1024);
  std::set_new_handler(out_of_memory);
}

}  // namespace kzasm
