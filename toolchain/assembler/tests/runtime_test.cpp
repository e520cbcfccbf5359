// Run-time services: the version text, the banner, the memory pool and its
// limit, heap exhaustion, memory statistics, phase timing lines and the
// stop-event watcher.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kzasm/runtime.h"
#include "kzsys/event.h"
#include "kzsys/text.h"
#include "test_support.h"

namespace {

using namespace kzasm;
using kzasm_test::exit_status_of;

class RuntimeTest : public kzasm_test::AsmTest {};

TEST_F(RuntimeTest, VersionText) {
  EXPECT_EQ(RUNversion_from_title(kAsmTitle), "V60L07");
  EXPECT_EQ(RUNversion_from_title("Tool Vx12 beta"), "Vx12");
  EXPECT_EQ(RUNversion_from_title("no version VA here"), "");
  EXPECT_EQ(RUNversion_from_title("V1234567890123456789"), "V12345678901234");
  RUNsettle_version();
  EXPECT_EQ(g_run.version_text, "V60L07");
  g_run.test_mode = true;
  RUNsettle_version();
  EXPECT_EQ(g_run.version_text, "//TestMode//");
}

TEST_F(RuntimeTest, BannerLineEndsWithABlank) {
  RUNsettle_version();
  RUNprint_banner();
  const std::string out = output();
  EXPECT_EQ(out.substr(0, out.find('\n') + 1), "KZ Family VELTRIX Assembler V60L07 \n");
  RUNprint_library_versions();
  EXPECT_EQ(output(), "KvOMF Library V03L01R05\nKDV_I64 Library V01L04\nROZe Library V02L01R04\n");
}

TEST_F(RuntimeTest, PoolBlocks) {
  MEMpool_free();
  const uint64_t bytes = MEMpool_bytes();
  ASSERT_EQ(MEMpool_take_block(), 0);
  const size_t blocks = MEMpool_block_count();
  auto* a = static_cast<uint8_t*>(MEMpool_alloc(5));
  auto* b = static_cast<uint8_t*>(MEMpool_alloc(1));
  EXPECT_EQ(b - a, 8);  // sizes round up to multiples of 4
  EXPECT_EQ(a[0] | a[7] | b[0], 0);  // zero-filled
  EXPECT_EQ(MEMpool_block_count(), blocks);

  // A request of a whole block always starts a new one, even after a fresh
  // block; one byte more is fatal.
  ASSERT_EQ(MEMpool_take_block(), 0);
  MEMpool_alloc(kPoolBlockSize);
  EXPECT_EQ(MEMpool_block_count(), blocks + 2);
  EXPECT_EQ(MEMpool_bytes() - bytes, uint64_t{kPoolBlockSize} * MEMpool_block_count());
  EXPECT_EQ(exit_status_of([] { MEMpool_alloc(kPoolBlockSize + 1); }), 3);
}


// The pages made present are the whole pages inside the range, whatever
// its ends: a page the range only touches is left alone, and what the
// pages hold stays.
TEST_F(RuntimeTest, MakePresentTakesTheWholePagesInside) {
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  ASSERT_EQ(page, 4096u);
  auto* base = static_cast<uint8_t*>(::mmap(nullptr, 6 * page, PROT_READ | PROT_WRITE,
                                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(base, MAP_FAILED);
  if (::madvise(base + 5 * page, page, MADV_POPULATE_WRITE) != 0) {
    ::munmap(base, 6 * page);
    GTEST_SKIP() << "the system makes no pages present on request";
  }
  base[0] = 0x5A;
  base[page - 1] = 0x3C;
  MEMmake_present(base + 100, 3 * page);  // pages 1 and 2 whole, 0 and 3 in part
  MEMmake_present(base + 4 * page + 1, page - 2);  // no whole page
  unsigned char resident[6] = {};
  ASSERT_EQ(::mincore(base, 6 * page, resident), 0);
  const bool expected[6] = {true, true, true, false, false, true};
  for (int i = 0; i < 6; ++i) EXPECT_EQ((resident[i] & 1) != 0, expected[i]) << "page " << i;
  EXPECT_EQ(base[0], 0x5A);
  EXPECT_EQ(base[page - 1], 0x3C);
  EXPECT_EQ(base[page] | base[3 * page - 1], 0);
  ::munmap(base, 6 * page);
}

// Pool storage written before a release reads as zeros when it is handed
// out again, and a record still pointed at after the release stays
// readable.
TEST_F(RuntimeTest, PoolReleaseGivesZeroedStorageAgain) {
  MEMpool_free();
  auto* first = static_cast<uint8_t*>(MEMpool_alloc(4096));
  std::memset(first, 0xA5, 4096);
  MEMpool_free();
  EXPECT_EQ(first[0] | first[4095], 0);
  auto* again = static_cast<uint8_t*>(MEMpool_alloc(4096));
  EXPECT_EQ(again, first);
  for (size_t i = 0; i < 4096; i += 512) EXPECT_EQ(again[i], 0) << i;
}

// A large text block freed gives its bytes back to the bulk storage: the
// records taken next are carved from them, zeroed again. A small text
// comes from the heap and gives nothing back.
TEST_F(RuntimeTest, FreedTextBlockIsReusedZeroed) {
  MEMtext_trim();  // nothing given back before
  const size_t big = kTextBlockMin + 100;
  auto* text = static_cast<uint8_t*>(MEMtext_alloc(big));
  std::memset(text, 0xA5, big);
  MEMtext_free(text, big);
  auto* a = static_cast<uint8_t*>(MEMbulk_alloc(1000));
  auto* b = static_cast<uint8_t*>(MEMbulk_alloc(kTextBlockMin / 2));
  EXPECT_TRUE(a >= text && a + 1000 <= text + big);
  EXPECT_TRUE(b >= text && b + kTextBlockMin / 2 <= text + big);
  EXPECT_EQ(a[0] | a[999] | b[0] | b[kTextBlockMin / 2 - 1], 0);
  void* small = MEMtext_alloc(100);
  MEMtext_free(small, 100);
  auto* c = static_cast<uint8_t*>(MEMbulk_alloc(16));
  EXPECT_TRUE(c >= b + kTextBlockMin / 2 && c + 16 <= text + big) << "carved on from the same block";
  // What is left of the block is too small for a record larger than it.
  auto* d = static_cast<uint8_t*>(MEMbulk_alloc(big));
  EXPECT_TRUE(d + big <= text || d >= text + big);
  // Blocks given back beyond what may wait untaken are not carved from:
  // their pages went back to the system.
  MEMtext_trim();
  std::vector<uint8_t*> blocks;
  for (int i = 0; i < 12; ++i) blocks.push_back(static_cast<uint8_t*>(MEMtext_alloc(big)));
  for (uint8_t* t : blocks) MEMtext_free(t, big);
  auto* e = static_cast<uint8_t*>(MEMbulk_alloc(1000));
  EXPECT_NE(e, blocks.back()) << "the last block came past the limit";
  EXPECT_EQ(e[0] | e[999], 0);
  // The pool's next block is carved from them too, zeroed.
  MEMtext_trim();
  auto* pooled = static_cast<uint8_t*>(MEMtext_alloc(big));
  std::memset(pooled, 0x5A, big);
  MEMtext_free(pooled, big);
  ASSERT_EQ(MEMpool_take_block(), 0);
  auto* f = static_cast<uint8_t*>(MEMpool_alloc(64));
  EXPECT_TRUE(f >= pooled && f + kPoolBlockSize <= pooled + big);
  EXPECT_EQ(f[0] | f[63], 0);
}

// Small records: a freed slot is taken again by the next request of the
// same size class, never by a larger one; requests above the store's sizes
// use the heap.
TEST_F(RuntimeTest, SmallRecordsReuseFreedSlots) {
  void* a = MEMsmall_alloc(24);
  void* b = MEMsmall_alloc(20);
  EXPECT_NE(a, b);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 8, 0u);
  MEMsmall_free(a, 24);
  void* other = MEMsmall_alloc(32);
  EXPECT_NE(other, a);
  EXPECT_EQ(MEMsmall_alloc(17), a);  // 17 to 24 bytes share a class
  void* big = MEMsmall_alloc(100000);
  std::memset(big, 1, 100000);
  MEMsmall_free(big, 100000);
  MEMsmall_free(a, 24);
  MEMsmall_free(b, 20);
  MEMsmall_free(other, 32);
  MEMsmall_free(nullptr, 8);
}
// A size without free slots takes a free slot up to three size classes
// larger before fresh storage, and the slot then belongs to the size it
// was taken for. (Sizes near the store's top, which nothing else uses.)
TEST_F(RuntimeTest, SmallRecordsTakeSlightlyLargerFreeSlots) {
  struct Case {
    size_t freed, asked;
    bool taken;
  };
  const Case cases[] = {
      {480, 480, true},   // the same class
      {480, 464, true},   // one class up
      {480, 456, true},   // three classes up
      {480, 448, false},  // four classes up: fresh storage
      {456, 480, false},  // a smaller slot never serves a larger size
  };
  // Empties the free lists the asked size may take from (earlier tests
  // leave slots there): two fresh slots in a row lie side by side.
  auto drain = [](size_t size) {
    for (;;) {
      auto* a = static_cast<uint8_t*>(MEMsmall_alloc(size));
      auto* b = static_cast<uint8_t*>(MEMsmall_alloc(size));
      if (b == a + size) return;
    }
  };
  for (const Case& c : cases) {
    drain(c.asked);
    void* slot = MEMsmall_alloc(c.freed);
    MEMsmall_free(slot, c.freed);
    void* got = MEMsmall_alloc(c.asked);
    EXPECT_EQ(got == slot, c.taken) << c.freed << " freed, " << c.asked << " asked";
    std::memset(got, 0xA5, c.asked);
    MEMsmall_free(got, c.asked);
    // Whichever slot it was, it is now one of the asked size.
    EXPECT_EQ(MEMsmall_alloc(c.asked), got) << c.asked;
    if (!c.taken) {
      EXPECT_EQ(MEMsmall_alloc(c.freed), slot) << c.freed;
    }
  }
}

TEST_F(RuntimeTest, HeapExhaustionIsFatal) {
  load_messages();
  EXPECT_EQ(exit_status_of([] { MEMalloc(SIZE_MAX / 2); }), 3);
  EXPECT_EQ(output(), "*** F9901A: Insufficient memory\n");
  EXPECT_EQ(MEMalloc_try(SIZE_MAX / 2), nullptr);
}

TEST_F(RuntimeTest, MemoryStatistics) {
  const uint64_t heap = MEMheap_bytes();
  MEMfree(MEMalloc(100));
  EXPECT_EQ(MEMheap_bytes(), heap + 100);
  MEMprint_statistics();
  std::string expected;
  ASSERT_TRUE(kzsys::utf8_to_sjis("mallocメモリ領域 " + std::to_string(heap + 100) + "バイト\nconst メモリ領域 " +
                                      std::to_string(MEMpool_bytes()) + "バイト\n",
                                  expected));
  EXPECT_EQ(output(), expected);
}

TEST_F(RuntimeTest, PhaseTimingLines) {
  g_run.no_timing = true;  // the clock is not read: every time is 0
  g_run.timing_on = true;
  RUNphase_start("FE");
  RUNphase_end();
  RUNprint_total();
  g_run.timing_on = false;
  RUNphase_start("MP");
  RUNphase_end();
  EXPECT_EQ(output(), "  ==FE-phase== : time=0[ms]\n----- Total time = 0[ms]\n");
}

std::atomic<int> g_calls{0};
std::unique_ptr<kzsys::NamedEvent> g_done;
void on_stop() {
  ++g_calls;
  if (g_done) g_done->set();
}

TEST_F(RuntimeTest, CancelWatcher) {
  const std::string name = "kzasm_test_stop_" + std::to_string(::getpid());
  const std::string done_name = name + "_done";
  char prog[] = "objasm", src[] = "a.asm", plain[] = "$$a.asm";

  // Not a stop argument: nothing is taken out.
  {
    char* argv[] = {prog, plain, nullptr};
    int argc = 2;
    EXPECT_EQ(RUNcancel_watch(argc, argv, on_stop), 0);
    EXPECT_EQ(argc, 2);
  }
  // An event that does not exist: no watcher, the argument still goes.
  {
    std::string arg = "$$$" + name + "_none";
    char* argv[] = {prog, arg.data(), src, nullptr};
    int argc = 3;
    EXPECT_EQ(RUNcancel_watch(argc, argv, on_stop), 0);
    EXPECT_EQ(argc, 2);
    EXPECT_STREQ(argv[1], "a.asm");
    EXPECT_EQ(argv[2], nullptr);
  }
  // The watcher thread calls back once the event is set.
  auto event = kzsys::NamedEvent::create(name, false);
  g_done = kzsys::NamedEvent::create(done_name, false);
  ASSERT_TRUE(event && g_done);
  {
    std::string arg = "$$$" + name;
    char* argv[] = {prog, arg.data(), src, nullptr};
    int argc = 3;
    g_calls = 0;
    EXPECT_EQ(RUNcancel_watch(argc, argv, on_stop), 1);
    EXPECT_EQ(g_calls, 0);
    event->set();
    ASSERT_TRUE(g_done->wait(60000));
    EXPECT_EQ(g_calls, 1);
  }
  // An event set already stops at once.
  {
    std::string arg = "$$$" + name;
    char* argv[] = {prog, arg.data(), nullptr};
    int argc = 2;
    g_calls = 0;
    EXPECT_EQ(RUNcancel_watch(argc, argv, on_stop), 1);
    EXPECT_EQ(g_calls, 1);
  }
  g_done.reset();
}

}  // namespace
