// The simulator's target memory on its own: the map and its pages, page files
// when no memory can be had, the buffers, and the core's and the debugger's
// roads.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "kziss/memory.h"
#include "kziss/memory_ops.h"
#include "pqdi_fake_host.h"
#include "pqdi_frame.h"

namespace {

using kzframe::testing::FakeHost;

// Hands out a number of memory pages, then none.
class LimitedPages final : public kzframe::PageAllocator {
 public:
  explicit LimitedPages(int budget) : budget_(budget) {}
  void* Allocate() override {
    if (budget_ == 0) return nullptr;
    --budget_;
    return std::calloc(1, kzframe::PageStore::kPageSize);
  }
  void Free(void* block) override { std::free(block); }

 private:
  int budget_;
};

std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.insert(e->d_name);
    closedir(d);
  }
  return names;
}

class Memory : public ::testing::Test {
 protected:
  void SetUp() override {
    kzframe::ResetFrame();
    kzframe::InstallHostTables(host.Tables());
    kziss::SetPageAllocator(nullptr);
    kziss::SetCoreHooks(kziss::CoreHooks{});
    ASSERT_EQ(kziss::InitializeMemory(), 0);
    kziss::ClearWatch();
    host.ClearLog();
  }
  void TearDown() override {
    kziss::ExitMemory();
    kziss::SetPageAllocator(nullptr);
    kzframe::ResetFrame();
  }
  int Map(uint32_t start, uint32_t end, uint8_t attr) { return kziss::MapSetRange(start, end, attr); }
  FakeHost host;
};

TEST_F(Memory, DefaultMapServesTheIoAreaOnly) {
  uint8_t b = 0x55;
  EXPECT_EQ(kziss::DebugReadByte(0x0800, &b), 0);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(kziss::DebugReadByte(0x1000, &b), -1);
  ASSERT_EQ(host.Errors().size(), 1u);
  EXPECT_EQ(host.Errors()[0].code, 267);
  EXPECT_EQ(host.Errors()[0].value.low, 0x1000u);
  uint64_t v = 0;
  EXPECT_EQ(kziss::DataRead(0x1000, 0, &v), 908);
  EXPECT_EQ(kziss::LastAccessError(), 0x1000u);
  EXPECT_EQ(kziss::DataRead(0x0FFE, 1, &v), 0);
  uint8_t code[2];
  EXPECT_EQ(kziss::Fetch(0x0800, 2, code), 907);  // the I/O area is no code
  EXPECT_EQ(kziss::DataWrite(0x1000, 2, 1), 909);
  EXPECT_EQ(kziss::Pages().MemoryPageCount(), 0u);
}

TEST_F(Memory, AdjacentAreasOfOneAttributeMakeOneEntry) {
  ASSERT_EQ(Map(0x10000, 0x1FFFF, 7), 0);
  ASSERT_EQ(Map(0x20000, 0x2FFFF, 7), 0);
  UmMapArea areas[32];
  uint32_t count = 0;
  ASSERT_EQ(kziss::MapRead(&count, areas), 0);
  ASSERT_EQ(count, 4u);
  EXPECT_EQ(areas[0].start.offset, 0u);
  EXPECT_EQ(areas[0].end, 0xFFFu);
  EXPECT_EQ(areas[0].attribute, 3u);
  EXPECT_EQ(areas[1].start.offset, 0x1000u);
  EXPECT_EQ(areas[1].end, 0xFFFFu);
  EXPECT_EQ(areas[1].attribute, 0u);
  EXPECT_EQ(areas[2].start.offset, 0x10000u);
  EXPECT_EQ(areas[2].end, 0x2FFFFu);
  EXPECT_EQ(areas[2].attribute, 7u);
  EXPECT_EQ(areas[3].end, 0xFFFFFFFFu);
  // Page 0 (the I/O area) and pages 1 and 2.
  EXPECT_EQ(kziss::Pages().MemoryPageCount(), 3u);
}

TEST_F(Memory, AThirtyThirdEntryIsRefusedAndTheMapStays) {
  // Each area with the unmapped gap below it adds two entries to the two of
  // the default map.
  for (uint32_t k = 0; k < 15; ++k) ASSERT_EQ(Map(0x100000 + 0x20 * k, 0x10000F + 0x20 * k, 7), 0) << k;
  ASSERT_EQ(kziss::Map().Count(), 32);
  host.ClearErrors();
  EXPECT_EQ(Map(0x200000, 0x20000F, 7), -1);
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{263});
  EXPECT_EQ(kziss::Map().Count(), 32);
  uint8_t b;
  EXPECT_EQ(kziss::DebugReadByte(0x100000, &b), 0);  // still usable
  EXPECT_EQ(kziss::DebugReadByte(0x200000, &b), -1);
  // Joining two areas needs fewer entries and is accepted.
  EXPECT_EQ(Map(0x100010, 0x10001F, 7), 0);
  EXPECT_EQ(kziss::Map().Count(), 30);
  EXPECT_EQ(Map(0x1000000, 0x1000000 + 0x8000000, 7), -1);  // longer than 128 MB
  EXPECT_EQ(host.ErrorCodes().back(), 263);
}

TEST_F(Memory, APageIsFreedOnlyWhenWhollyUnmapped) {
  ASSERT_EQ(Map(0x20000, 0x2FFFF, 7), 0);
  ASSERT_TRUE(kziss::Pages().HasSlot(2));
  ASSERT_EQ(Map(0x20000, 0x2FFFE, 0), 0);
  EXPECT_TRUE(kziss::Pages().HasSlot(2));
  ASSERT_EQ(Map(0x20000, 0x2FFFF, 7), 0);
  ASSERT_EQ(Map(0x20000, 0x2FFFF, 0), 0);
  EXPECT_FALSE(kziss::Pages().HasSlot(2));
}

TEST_F(Memory, WithoutMemoryPagesBecomeZeroFilledFilesThatGoOnFullClear) {
  LimitedPages none(0);
  kziss::SetPageAllocator(&none);
  ASSERT_EQ(Map(0x0, 0x1FFFF, 7), 0);
  const std::string folder = kziss::Pages().Folder();
  ASSERT_FALSE(folder.empty());
  struct stat st;
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"M$$$0000", "M$$$0001"}));
  for (const char* name : {"M$$$0000", "M$$$0001"}) {
    std::ifstream f(folder + "/" + name, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.size(), 65536u);
    EXPECT_EQ(bytes.find_first_not_of('\0'), std::string::npos);
  }
  // Bytes go to the files and come back, sequentially and across pages.
  std::vector<uint8_t> data(3000), back(3000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  ASSERT_EQ(kziss::DebugWriteBlock(0xFF00, 0, 1000, data.data()), 0);
  ASSERT_EQ(kziss::DebugWriteBlock(0x10000 + 0x2E8, 0, 2000, data.data() + 1000), 0);
  uint16_t n = 1000;
  ASSERT_EQ(kziss::DebugReadBlock(0xFF00, 0, &n, back.data()), 0);
  n = 2000;
  ASSERT_EQ(kziss::DebugReadBlock(0x10000 + 0x2E8, 0, &n, back.data() + 1000), 0);
  EXPECT_EQ(back, data);
  uint64_t v = 0;
  ASSERT_EQ(kziss::DataWrite(0x12344, 2, 0xA1B2C3D4), 0);
  ASSERT_EQ(kziss::DataRead(0x12344, 2, &v), 0);
  EXPECT_EQ(v, 0xA1B2C3D4u);

  ASSERT_EQ(kziss::FullClear(), 0);
  EXPECT_TRUE(FilesIn(folder).empty());
  kziss::ExitMemory();
  EXPECT_NE(stat(folder.c_str(), &st), 0);  // the private folder goes at exit
}

TEST_F(Memory, AFailedMapSetReleasesItsNewPages) {
  LimitedPages two(2);
  kziss::SetPageAllocator(&two);
  // Page files cannot be filled: the file size limit stops the first write.
  struct rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit small = saved;
  small.rlim_cur = 1000;
  void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  const int result = Map(0x10000, 0x4FFFF, 7);  // four pages, two memory pages to be had
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);
  EXPECT_EQ(result, -1);
  EXPECT_TRUE(FilesIn(kziss::Pages().Folder()).empty());  // the half-written file went
  EXPECT_EQ(host.ErrorCodes().back(), 774);
  EXPECT_EQ(kziss::Pages().MemoryPageCount(), 0u);
  for (uint32_t p = 0; p < 8; ++p) EXPECT_FALSE(kziss::Pages().HasSlot(p)) << p;
  EXPECT_EQ(kziss::Map().Count(), 2);
}

TEST_F(Memory, DebuggerBlocksStopAtTheTopOfTheAddressSpace) {
  ASSERT_EQ(Map(0xFFFF0000u, 0xFFFFFFFFu, 3), 0);
  uint8_t buffer[64] = {0};
  uint16_t count = 4;
  EXPECT_EQ(kziss::DebugReadBlock(0xFFFFFFFEu, 0, &count, buffer), 0);
  EXPECT_EQ(count, 2);
  count = 2;
  EXPECT_EQ(kziss::DebugReadBlock(0xFFFFFFFEu, 1, &count, buffer), 0);
  EXPECT_EQ(count, 1);  // two bytes are one halfword
  // A block that runs out of the map stops there with 267 and its address.
  count = 0x20;
  host.ClearErrors();
  EXPECT_EQ(kziss::DebugReadBlock(0xFF0, 0, &count, buffer), -1);
  EXPECT_EQ(count, 0x10);
  EXPECT_EQ(host.Errors().back().value.low, 0x1000u);
}

TEST_F(Memory, FastAndByteRoadsAgree) {
  ASSERT_EQ(Map(0x0, 0x11FFFF, 7), 0);
  std::vector<uint8_t> data(0x30000), back(0x30000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i ^ (i >> 8));
  // Across the I/O buffer, page borders and the vector buffer.
  for (uint32_t start : {0x0F00u, 0xE0010u}) {
    for (uint32_t off = 0; off < data.size(); off += 1000) {
      const uint16_t n = static_cast<uint16_t>(std::min<size_t>(1000, data.size() - off));
      ASSERT_EQ(kziss::DebugWriteBlock(start + off, 0, n, data.data() + off), 0);
    }
    for (uint32_t i = 0; i < data.size(); i += 997) {
      uint8_t b;
      ASSERT_EQ(kziss::RawRead(start + i, &b), 0);
      ASSERT_EQ(b, data[i]) << std::hex << start + i;
    }
    for (uint32_t off = 0; off < data.size(); off += 4000) {
      uint16_t n = static_cast<uint16_t>(std::min<size_t>(4000, data.size() - off) / 4);
      ASSERT_EQ(kziss::DebugReadBlock(start + off, 2, &n, back.data() + off), 0);
    }
    EXPECT_EQ(back, data);
  }
}

TEST_F(Memory, DataRoadsCallTheCoreHooks) {
  ASSERT_EQ(Map(0x10000, 0x1FFFF, 7), 0);
  struct Seen {
    std::vector<std::string> calls;
  } seen;
  kziss::CoreHooks hooks;
  hooks.context = &seen;
  hooks.isPort = [](void*, int direction, uint32_t address, int size) {
    return address == 0x10010 && size == 2 && direction >= 0;
  };
  hooks.dataBreak = [](void* c, uint32_t address, int kind, int size, I64Value value) {
    static_cast<Seen*>(c)->calls.push_back(std::to_string(kind) + ":" + std::to_string(address - 0x10000) + ":" +
                                           std::to_string(size) + ":" + std::to_string(value.low));
  };
  hooks.requestAbort = [](void* c) { static_cast<Seen*>(c)->calls.push_back("abort"); };
  // The port call-back gets the core's cycle count, not the value written.
  hooks.totalCycles = [](void*) { return uint32_t(0x1234); };
  hooks.rawLow = 0x10020;
  hooks.rawHigh = 0x10020;
  hooks.rawRead = [](void*, uint32_t, uint8_t* b) {
    *b = 0x99;
    return true;
  };
  kziss::SetCoreHooks(hooks);
  host.portAccess = [](const TargetAddress*, int kind, int, uint32_t) { return kind == 2 ? 1 : 0; };
  ASSERT_EQ(kziss::DataWrite(0x10010, 2, 0x01020304), 0);
  uint64_t v = 0;
  ASSERT_EQ(kziss::DataRead(0x10010, 2, &v), 0);
  EXPECT_EQ(v, 0x01020304u);
  EXPECT_EQ(seen.calls, (std::vector<std::string>{
                            "2:16:-1:0", "2:17:-1:0", "2:18:-1:0", "2:19:-1:0", "abort", "2:16:2:16909060",
                            "1:16:-1:0", "1:17:-1:0", "1:18:-1:0", "1:19:-1:0", "1:16:2:16909060"}));
  EXPECT_EQ(host.Log(), (std::vector<std::string>{"portAccess(0x10010,2,2,0x1234)", "portAccess(0x10010,1,2,0x1234)"}));
  uint64_t last;
  int size;
  kziss::LastWrite(&last, &size);
  EXPECT_EQ(last, 0x01020304u);
  EXPECT_EQ(size, 2);
  ASSERT_EQ(kziss::DataRead(0x10020, 0, &v), 0);
  EXPECT_EQ(v, 0x99u);  // the raw hook answers first
}

TEST_F(Memory, MapSearchAndContiguousRest) {
  ASSERT_EQ(Map(0x10000, 0x1FFFF, 7), 0);
  ASSERT_EQ(Map(0x20000, 0x2FFFF, 1), 0);
  ASSERT_EQ(Map(0x40000, 0x4FFFF, 7), 0);
  UmMapArea area{};
  area.start.offset = 0x50000;
  area.attribute = 7;
  EXPECT_EQ(kziss::MapSearch(&area), 0);
  EXPECT_EQ(area.start.offset, 0x40000u);
  EXPECT_EQ(area.end, 0x4FFFFu);
  area.start.offset = 0x40000;
  EXPECT_EQ(kziss::MapSearch(&area), 0);
  EXPECT_EQ(area.start.offset, 0x10000u);
  area.start.offset = 0x10000;
  EXPECT_EQ(kziss::MapSearch(&area), 4);
  area.attribute = 5;
  area.start.offset = 0xFFFFFFFF;
  EXPECT_EQ(kziss::MapSearch(&area), 4);
  uint32_t rest = 0;
  EXPECT_EQ(kziss::ContiguousRest(0x18000, &rest), 0);
  EXPECT_EQ(rest, 0x2FFFFu - 0x18000u);  // across the two mapped entries
  EXPECT_EQ(kziss::ContiguousRest(0x30000, &rest), -1);
  area.start.offset = 0x20004;
  EXPECT_EQ(kziss::MapMemChk(&area), 1);
}

TEST_F(Memory, TheWatchCacheKeepsAtMostOneMegabyte) {
  ASSERT_EQ(Map(0x100000, 0x2FFFFF, 7), 0);
  kziss::SetWatch();
  std::vector<uint8_t> buffer(1000);
  for (uint32_t i = 0; i < 1100; ++i) {
    const TargetAddress a{0x100000 + 1000 * i, 0, 0};
    uint16_t n = 1000;
    ASSERT_EQ(kziss::MemRead(&a, 0, &n, buffer.data()), 0);
  }
  EXPECT_LE(kziss::WatchCacheBytes(), kziss::kWatchCacheLimit);
  EXPECT_GT(kziss::WatchCacheBytes(), kziss::kWatchCacheLimit - 1000);
  // The oldest blocks went: the first read goes to memory again.
  const std::vector<uint8_t> ones(16, 1);
  ASSERT_EQ(kziss::DebugWriteBlock(0x100000, 0, 16, ones.data()), 0);
  ASSERT_EQ(kziss::DebugWriteBlock(0x100000 + 1000 * 1099, 0, 16, ones.data()), 0);
  const TargetAddress first{0x100000, 0, 0}, last{0x100000 + 1000 * 1099, 0, 0};
  uint16_t n = 16;
  ASSERT_EQ(kziss::MemRead(&first, 0, &n, buffer.data()), 0);
  EXPECT_EQ(buffer[0], 1);
  n = 16;
  ASSERT_EQ(kziss::MemRead(&last, 0, &n, buffer.data()), 0);
  EXPECT_EQ(buffer[0], 0);  // the newest block is still cached
  kziss::ClearWatch();
  EXPECT_EQ(kziss::WatchCacheBytes(), 0u);
}

}  // namespace
