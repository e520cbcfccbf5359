// Run-wide values, run mode, banner and versions, the stop-event watcher,
// phase timing and the memory services.
#include "kzasm/runtime.h"

#include <unistd.h>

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
#include "kzsys/text.h"

namespace kzasm {

RunState g_run;
std::atomic<uint32_t> g_cancel{0};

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

// Blocks are carved from larger chunks: a chunk of this many blocks is big
// enough for the C library to map it fresh from the system, zeroed without
// a pass over it, and a large source takes a few hundred chunks instead of
// thousands of blocks.
constexpr size_t kBlocksPerChunk = 16;

struct Pool {
  std::vector<void*> blocks;
  std::vector<void*> chunks;
  size_t spare = 0;  // blocks of the newest chunk not yet taken
  uint8_t* current = nullptr;
  size_t used = 0;
  uint64_t pool_bytes = 0;
  uint64_t heap_bytes = 0;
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

int MEMpool_take_block() {
  if (g_pool.spare == 0) {
    void* chunk = std::calloc(kBlocksPerChunk, kPoolBlockSize);
    if (!chunk) return -1;
    g_pool.chunks.push_back(chunk);
    g_pool.spare = kBlocksPerChunk;
  }
  void* block = static_cast<uint8_t*>(g_pool.chunks.back()) + (kBlocksPerChunk - g_pool.spare) * kPoolBlockSize;
  --g_pool.spare;
  g_pool.blocks.push_back(block);
  g_pool.pool_bytes += kPoolBlockSize;
  g_pool.current = static_cast<uint8_t*>(block);
  g_pool.used = 0;
  return 0;
}

void* MEMpool_alloc(size_t size) {
  if (size > kPoolBlockSize) ERfatal(901);
  // Pieces keep pointer alignment: pool records hold pointers on 64-bit.
  constexpr size_t kAlign = alignof(void*);
  const size_t rounded = (size + kAlign - 1) & ~(kAlign - 1);
  if (!g_pool.current || g_pool.used + rounded >= kPoolBlockSize) {
    if (MEMpool_take_block() != 0) ERfatal(901);
  }
  void* p = g_pool.current + g_pool.used;
  g_pool.used += rounded;
  return p;
}

void MEMpool_free() {
  for (void* c : g_pool.chunks) std::free(c);
  g_pool.chunks.clear();
  g_pool.spare = 0;
  g_pool.blocks.clear();
  g_pool.current = nullptr;
  g_pool.used = 0;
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

void MEMinstall_new_handler() {
  if (!g_reserve) g_reserve = std::malloc(256 * 1024);
  std::set_new_handler(out_of_memory);
}

}  // namespace kzasm
