// Run-wide values of one assembly and the small services every phase uses:
// phase codes, the stop flag and its watcher thread, run-mode flags, the
// directories of the run, the banner and version texts, phase timing, and the
// memory services (the block pool and the checked heap with their counters).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace kzasm {

// Phase codes, in the order the phases run.
inline constexpr uint32_t kPhaseIN = 16;
inline constexpr uint32_t kPhasePP = 32;
inline constexpr uint32_t kPhaseFE = 48;
inline constexpr uint32_t kPhaseMP = 64;
inline constexpr uint32_t kPhaseBE = 80;
inline constexpr uint32_t kPhaseOSYResize = 81;  // while branches are resized
inline constexpr uint32_t kPhaseOSY = 96;
inline constexpr uint32_t kPhaseOSYClose = 97;
inline constexpr uint32_t kPhaseOBJ = 112;
inline constexpr uint32_t kPhaseLST = 128;
inline constexpr uint32_t kPhaseDMY = 144;
inline constexpr uint32_t kPhaseEnd = 160;

// Bits of the run-mode flag word.
inline constexpr uint32_t kModeTest = 1;          // "#": test texts for names, dates, versions
inline constexpr uint32_t kModeMemoryReport = 2;  // "@": memory statistics at exit

struct RunState {
  // Directories of the run; every one ends with '/'.
  std::string program_path;  // the running program, as found
  std::string program_dir;   // its folder, absolute
  std::string tool_root;     // KVTOOL, else the program folder plus ".."
  std::string lib_dir;       // tool root + "lib/604/"
  std::string work_dir;      // TMP, else "./"; -W replaces it
  std::string default_optfile;
  std::string include_dir;   // INC604, else lib_dir + "include/"

  uint32_t phase = 0;
  bool option_error = false;  // an option, source or derived name was rejected
  uint32_t mode_bits = 0;
  bool test_mode = false;
  bool fixed_clock = false;   // test mode or -@tt
  bool no_timing = false;     // the clock is not read (test mode)
  bool memory_statistics = false;

  std::string version_text;   // "V60L07", "//TestMode//" in test mode
  std::string command_line;   // the command line kept for the listing

  // Phase timing.
  bool timing_on = false;
  const char* phase_name = "IN";
  uint64_t phase_start_ms = 0;
  uint64_t total_ms = 0;

  // Standard output of the run; tests may put another stream here.
  std::FILE* out = stdout;
  // Ends the process (std::exit when null). Tests replace it; it must not
  // return.
  void (*exit_process)(int status) = nullptr;
};

extern RunState g_run;

// The stop flag: set by the watcher thread (ERcancel), read at check points.
extern std::atomic<uint32_t> g_cancel;

// True once the run is to stop: the stop event was set, or a console
// interrupt (SIGINT, SIGTERM) arrived.
bool AMcancelled();

// ---- Run mode ----
void RUNadd_mode_bits(uint32_t bits);
void RUNset_no_timing(bool value);
void RUNset_memory_statistics();

// ---- Banner and versions ----
inline constexpr const char* kAsmTitle = "KORVANE KVTOOL KZ Family VELTRIX Assembler V60L07";
inline constexpr const char* kAsmProduct = "KZ Family VELTRIX Assembler";
// Version text taken from a title: from the first "V" followed by a digit
// or "x", up to a blank, tab or the end, at most 15 characters.
std::string RUNversion_from_title(const char* title);
// Settles g_run.version_text (the test text in test mode or fixed clock).
void RUNsettle_version();
void RUNprint_banner();
void RUNprint_library_versions();

// ---- Cancel watcher ----
// Takes a first argument beginning with "$$$" out of the list and watches
// the named event ("VeltrixCtrlC" for "$$$" alone); callback runs once when
// the event is set. Returns 1 watching, 0 no watcher, -1 it could not start.
int RUNcancel_watch(int& argc, char** argv, void (*callback)());
inline constexpr const char* kDefaultStopEvent = "VeltrixCtrlC";

// ---- Phase timing ----
void RUNphase_start(const char* name);
// Prints "  ==NAME-phase== : time=N[ms]" when timing is on and adds N to the
// total.
void RUNphase_end();
void RUNprint_total();

// ---- Memory ----
inline constexpr size_t kPoolBlockSize = 65000;
// Takes a fresh zeroed block of the pool: 0, or -1 when there is no memory.
int MEMpool_take_block();
// Zeroed storage rounded up to a multiple of 4 from the pool; a request
// above the block size or a block that cannot be had is fatal 901.
inline void* MEMpool_alloc(size_t size);
void MEMpool_free();
// Zeroed storage aligned to 16 bytes that lives until the end of the run,
// for stores that carve many small records from it; fatal 901 when there
// is none.
void* MEMbulk_alloc(size_t size);
// Storage of large text blocks (the preprocessed text, which the front end
// reads once and frees block by block): from the bulk storage, and given
// back to it when freed, so that the records made after a block reuse its
// pages (zeroed again as they are handed out) instead of fresh ones that
// the system must provide. A fresh block's pages are not made present (the
// writer makes them present as it reaches them). Smaller requests go to
// the heap. MEMtext_free takes the size that was asked for.
inline constexpr size_t kTextBlockMin = size_t{256} << 10;
void* MEMtext_alloc(size_t size);
void MEMtext_free(void* block, size_t size) noexcept;
// Once the text is read: the pages of the bytes given back that no record
// has taken yet go back to the system.
void MEMtext_trim();
template <class T>
struct TextAllocator {
  using value_type = T;
  TextAllocator() = default;
  template <class U>
  TextAllocator(const TextAllocator<U>&) noexcept {}
  T* allocate(size_t n) { return static_cast<T*>(MEMtext_alloc(n * sizeof(T))); }
  void deallocate(T* p, size_t n) noexcept { MEMtext_free(p, n * sizeof(T)); }
  friend bool operator==(const TextAllocator&, const TextAllocator&) { return true; }
};
using TextBlock = std::basic_string<char, std::char_traits<char>, TextAllocator<char>>;
// Makes the whole pages inside [p, p + n) present in one call, where they
// are about to be written in full (the system then takes no fault per
// page); a system without the call takes them at their first use.
void MEMmake_present(void* p, size_t n);
// Small records (expression records and items, operand terms) made and
// dropped by the hundred thousand: storage by size in steps of 8 bytes
// from bulk storage with a free list per size, larger requests from the
// heap. MEMsmall_free takes the size that was asked for. Not zeroed.
inline void* MEMsmall_alloc(size_t size);
inline void MEMsmall_free(void* block, size_t size);
// Checked heap: exhaustion is fatal 901. MEMalloc_text is MEMalloc for text
// buffers. MEMalloc_try returns null instead.
void* MEMalloc(size_t size);
void* MEMalloc_zero(size_t size);
void* MEMalloc_text(size_t size);
void* MEMalloc_try(size_t size);
void MEMfree(void* block);
// Counters behind the memory statistics.
uint64_t MEMheap_bytes();
uint64_t MEMpool_bytes();
size_t MEMpool_block_count();
void MEMprint_statistics();
// Makes running out of memory anywhere (operator new included) the fatal
// message 901.
void MEMinstall_new_handler();
// Large heap blocks mapped on their own and returned to the system when
// freed, at any size.
void MEMkeep_heap_small();

// The allocators' fast paths, inline: they run for nearly every record.
namespace mem_detail {
// The block of the pool being carved and the bytes of it handed out.
extern uint8_t* g_pool_current;
extern size_t g_pool_used;
// A piece from a fresh block.
void* pool_alloc_fresh(size_t size);

inline constexpr size_t kSmallStep = 8;
inline constexpr size_t kSmallMax = 512;
// The free list of each size (each free slot starts with the next one).
extern void* g_small_free[kSmallMax / kSmallStep + 1];
void* small_carve(size_t cls);
inline size_t small_class(size_t size) { return size == 0 ? 1 : (size + kSmallStep - 1) / kSmallStep; }
}  // namespace mem_detail

inline void* MEMpool_alloc(size_t size) {
  // Pieces keep pointer alignment: pool records hold pointers on 64-bit.
  constexpr size_t kAlign = alignof(void*);
  const size_t rounded = (size + kAlign - 1) & ~(kAlign - 1);
  if (size <= kPoolBlockSize && mem_detail::g_pool_current &&
      mem_detail::g_pool_used + rounded < kPoolBlockSize) {
    void* p = mem_detail::g_pool_current + mem_detail::g_pool_used;
    mem_detail::g_pool_used += rounded;
    return p;
  }
  return mem_detail::pool_alloc_fresh(size);
}

inline void* MEMsmall_alloc(size_t size) {
  if (size > mem_detail::kSmallMax) return ::operator new(size);
  const size_t cls = mem_detail::small_class(size);
  if (void* p = mem_detail::g_small_free[cls]) {
    std::memcpy(&mem_detail::g_small_free[cls], p, sizeof(void*));
    return p;
  }
  return mem_detail::small_carve(cls);
}

inline void MEMsmall_free(void* block, size_t size) {
  if (!block) return;
  if (size > mem_detail::kSmallMax) {
    ::operator delete(block);
    return;
  }
  const size_t cls = mem_detail::small_class(size);
  std::memcpy(block, &mem_detail::g_small_free[cls], sizeof(void*));
  mem_detail::g_small_free[cls] = block;
}

}  // namespace kzasm
