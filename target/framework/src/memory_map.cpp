// The memory map, the guard list and the page store of the simulators.
#include "pqdi_memory_map.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "pqdi_frame.h"

namespace kzframe {

// ------------------------------------------------------------ map list
void MapList::Reset() {
  entries_[0] = MapEntry{0xFFFFFFFFu, 0};
  count_ = 1;
}

void MapList::LoadDefault(uint32_t ioEnd) {
  entries_[0] = MapEntry{0xFFFFFFFFu, 0};
  entries_[1] = MapEntry{ioEnd, 3};
  count_ = 2;
}

int MapList::IndexAt(uint32_t address) const {
  // Bounds fall from entry 0 (0xFFFFFFFF) down; the holder is the last entry
  // whose bound is at or above the address.
  int lo = 0, hi = count_ - 1;
  while (lo < hi) {
    const int mid = (lo + hi + 1) / 2;
    if (entries_[mid].bound >= address)
      lo = mid;
    else
      hi = mid - 1;
  }
  return lo;
}

bool MapList::Build(uint32_t start, uint32_t end, uint8_t attr, MapList* out) const {
  // Work in ascending intervals {low, high, attr}.
  struct Area {
    uint32_t low, high;
    uint8_t attr;
  };
  Area areas[kMaxEntries + 3] = {};
  int n = 0;
  bool placed = false;
  auto push = [&](uint32_t low, uint32_t high, uint8_t a) -> bool {
    if (n == kMaxEntries + 3) return false;
    areas[n++] = Area{low, high, a};
    return true;
  };
  for (int i = count_ - 1; i >= 0; --i) {
    const uint32_t low = EntryStart(i), high = entries_[i].bound;
    const uint8_t a = entries_[i].attr;
    if (high < start || low > end) {
      if (low > end && !placed) {
        if (!push(start, end, attr)) return false;
        placed = true;
      }
      if (!push(low, high, a)) return false;
      continue;
    }
    if (low < start && !push(low, start - 1, a)) return false;
    if (!placed) {
      if (!push(start, end, attr)) return false;
      placed = true;
    }
    if (high > end && !push(end + 1, high, a)) return false;
  }
  // The new area absorbs neighbours of its own attribute.
  int k = 0;
  while (areas[k].low != start) ++k;
  if (k + 1 < n && areas[k + 1].attr == attr) {
    areas[k].high = areas[k + 1].high;
    std::memmove(&areas[k + 1], &areas[k + 2], sizeof(Area) * (n - k - 2));
    --n;
  }
  if (k > 0 && areas[k - 1].attr == attr) {
    areas[k - 1].high = areas[k].high;
    std::memmove(&areas[k], &areas[k + 1], sizeof(Area) * (n - k - 1));
    --n;
  }
  if (n > kMaxEntries) return false;
  out->count_ = n;
  for (int i = 0; i < n; ++i) out->entries_[i] = MapEntry{areas[n - 1 - i].high, areas[n - 1 - i].attr};
  return true;
}

void MapList::Read(uint32_t* count, UmMapArea* areas) const {
  for (int i = count_ - 1, k = 0; i >= 0; --i, ++k) {
    areas[k].start = TargetAddress{EntryStart(i), 0, 0};
    areas[k].end = entries_[i].bound;
    areas[k].attribute = entries_[i].attr;
  }
  *count = static_cast<uint32_t>(count_);
}

int MapList::Search(UmMapArea* area) const {
  if (IsEmpty()) return 4;
  const uint32_t address = area->start.offset;
  const uint32_t attr = area->attribute;
  // Entries fall in address from index 0, so the first match is the highest.
  for (int i = 0; i < count_; ++i) {
    if (entries_[i].attr == attr && entries_[i].bound < address) {
      area->start.offset = EntryStart(i);
      area->end = entries_[i].bound;
      return 0;
    }
  }
  return 4;
}

int MapList::ContiguousRest(uint32_t address, uint32_t* rest) const {
  int i = IndexAt(address);
  if (entries_[i].attr == 0) return -1;
  while (i > 0 && entries_[i - 1].attr != 0) --i;
  *rest = entries_[i].bound - address;
  return 0;
}

// ------------------------------------------------------------ guard list
void GuardList::Reset() { list_.Reset(); }

int GuardList::Add(const UmMapArea* area) {
  MapList next;
  if (!list_.Build(area->start.offset, area->end, 1, &next)) return HostSetError(PQDI_ERR_MAP);
  // Neighbours of equal flag merge everywhere, so that an entry stands only
  // where the flag changes.
  list_ = next;
  return 0;
}

// ------------------------------------------------------------ page store
namespace {

// Pages straight from the kernel: zero-filled on first touch, so that
// mapping a large area costs no clearing up front and host memory is taken
// only where the target uses it.
class KernelPages final : public PageAllocator {
 public:
  void* Allocate() override {
    void* p = ::mmap(nullptr, PageStore::kPageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
  }
  void Free(void* block) override { ::munmap(block, PageStore::kPageSize); }
};

// Makes the private folder of the page files: under $XDG_RUNTIME_DIR, else
// $TMPDIR, else /tmp.
std::string MakePrivateFolder() {
  for (const char* var : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    const char* base = std::getenv(var);
    if (!base || !*base) continue;
    std::string tmpl = std::string(base) + "/kzsim-XXXXXX";
    if (mkdtemp(tmpl.data())) return tmpl;
  }
  std::string tmpl = "/tmp/kzsim-XXXXXX";
  return mkdtemp(tmpl.data()) ? tmpl : std::string();
}

}  // namespace

PageAllocator& DefaultPageAllocator() {
  static KernelPages pages;
  return pages;
}

PageStore::PageStore() : allocator_(&DefaultPageAllocator()) {
  std::memset(index_, 0, sizeof index_);
  std::memset(bitmap_, 0, sizeof bitmap_);
}

PageStore::~PageStore() {
  // The module is unloaded or the process ends: the page files and their
  // folder go, without a word to a host that may be gone already.
  ReleaseAll();
  if (!folder_.empty()) ::rmdir(folder_.c_str());
  std::free(fileBuffer_);
}

std::string PageStore::FilePath(int slot) const {
  char name[16];
  std::snprintf(name, sizeof name, "M$$$%04x", static_cast<unsigned>(slot));
  return folder_ + "/" + name;
}

int PageStore::CreateFile(int slot) {
  if (folder_.empty()) folder_ = MakePrivateFolder();
  if (folder_.empty()) return HostSetError(PQDI_ERR_PAGE_FILE);
  const std::string path = FilePath(slot);
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return HostSetError(PQDI_ERR_PAGE_FILE);
  static const uint8_t kZeros[4096] = {};
  bool ok = true;
  for (uint32_t done = 0; ok && done < kPageSize;) {
    const ssize_t n = ::write(fd, kZeros, sizeof kZeros);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      ok = false;
    } else {
      done += static_cast<uint32_t>(n);
    }
  }
  if (::close(fd) != 0) ok = false;
  if (!ok) {
    ::unlink(path.c_str());
    return HostSetError(PQDI_ERR_PAGE_FILE);
  }
  return 0;
}

int PageStore::Provide(uint32_t page) {
  if (HasSlot(page)) return 0;
  int slot = 0;
  while (slot < kSlots && slots_[slot].kind != kFree) ++slot;
  if (slot == kSlots) return HostSetError(PQDI_ERR_MAP);
  Slot& s = slots_[slot];
  s.page = page;
  if (void* block = allocator_->Allocate()) {
    s.block = static_cast<uint8_t*>(block);
    s.kind = kPendingMemory;
    ++memoryPages_;
  } else {
    const int r = CreateFile(slot);
    if (r != 0) return r;
    s.kind = kPendingFile;
  }
  index_[page] = static_cast<uint16_t>(slot);
  bitmap_[page >> 6] |= uint64_t{1} << (page & 63);
  return 0;
}

void PageStore::Commit() {
  for (Slot& s : slots_) {
    if (s.kind == kPendingMemory) s.kind = kMemory;
    if (s.kind == kPendingFile) s.kind = kFile;
  }
}

void PageStore::Rollback() {
  for (int i = 0; i < kSlots; ++i)
    if (slots_[i].kind == kPendingMemory || slots_[i].kind == kPendingFile) FreeSlot(i);
}

void PageStore::FreeSlot(int slot) {
  Slot& s = slots_[slot];
  if (s.kind == kFree) return;
  if (s.kind == kMemory || s.kind == kPendingMemory) {
    allocator_->Free(s.block);
    --memoryPages_;
  } else {
    if (openSlot_ == slot) {
      std::fclose(file_);
      file_ = nullptr;
      openSlot_ = 0xFFFF;
      nextOffset_ = 0xFFFF0000u;
      lastOp_ = 0;
    }
    ::unlink(FilePath(slot).c_str());
  }
  bitmap_[s.page >> 6] &= ~(uint64_t{1} << (s.page & 63));
  s = Slot{};
}

void PageStore::Release(uint32_t page) {
  if (HasSlot(page)) FreeSlot(index_[page]);
}

void PageStore::ReleaseAll() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  openSlot_ = 0xFFFF;
  nextOffset_ = 0xFFFF0000u;
  lastOp_ = 0;
  for (int i = 0; i < kSlots; ++i) FreeSlot(i);
  memoryPages_ = 0;
  std::memset(bitmap_, 0, sizeof bitmap_);
}

int PageStore::CloseFiles() {
  int result = 0;
  if (file_) {
    if (std::fclose(file_) != 0) result = HostSetError(PQDI_ERR_FILE_CLOSE);
    file_ = nullptr;
  }
  openSlot_ = 0xFFFF;
  nextOffset_ = 0xFFFF0000u;
  lastOp_ = 0;
  if (!folder_.empty()) {
    bool filesLeft = false;
    for (const Slot& s : slots_) filesLeft |= (s.kind == kFile || s.kind == kPendingFile);
    if (!filesLeft && ::rmdir(folder_.c_str()) == 0) folder_.clear();
  }
  return result;
}

int PageStore::FileAccess(int slot, uint32_t offset, uint8_t* bytes, uint32_t n, bool write) {
  if (!file_ || openSlot_ != slot) {
    if (file_) {
      const int closed = std::fclose(file_);
      file_ = nullptr;
      openSlot_ = 0xFFFF;
      if (closed != 0) return HostSetError(PQDI_ERR_FILE_CLOSE);
    }
    nextOffset_ = 0;
    const int fd = ::open(FilePath(slot).c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    file_ = fd < 0 ? nullptr : ::fdopen(fd, "r+b");
    if (!file_) {
      if (fd >= 0) ::close(fd);
      return HostSetError(PQDI_ERR_FILE_OPEN);
    }
    // One buffer, kept for the store's life, holds a whole page, so that
    // sequential access stays in memory and a reopen allocates nothing.
    if (!fileBuffer_) fileBuffer_ = static_cast<char*>(std::malloc(kPageSize));
    std::setvbuf(file_, fileBuffer_, fileBuffer_ ? _IOFBF : _IONBF, fileBuffer_ ? kPageSize : 0);
    openSlot_ = slot;
    lastOp_ = 0;
  }
  const int op = write ? 2 : 1;
  if (offset != nextOffset_ || (lastOp_ != 0 && lastOp_ != op)) {
    if (std::fflush(file_) != 0) return HostSetError(PQDI_ERR_FILE_ACCESS);
    if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) {
      nextOffset_ = 0xFFFF0000u;
      return HostSetErrorAddress(PQDI_ERR_FILE_ACCESS, static_cast<uint32_t>(slot) << 16 | offset);
    }
  }
  const size_t done = write ? std::fwrite(bytes, 1, n, file_) : std::fread(bytes, 1, n, file_);
  if (done != n) {
    nextOffset_ = 0xFFFF0000u;
    std::clearerr(file_);
    return HostSetError(PQDI_ERR_FILE_ACCESS);
  }
  nextOffset_ = offset + n;
  lastOp_ = op;
  return 0;
}

int PageStore::ReadRun(uint32_t address, uint32_t n, uint8_t* out) {
  const uint32_t page = address >> 16;
  if (!HasSlot(page) || n == 0) return 0;
  const int slot = index_[page];
  const Slot& s = slots_[slot];
  if (s.block) {
    std::memcpy(out, s.block + (address & 0xFFFF), n);
    return 0;
  }
  return FileAccess(slot, address & 0xFFFF, out, n, false);
}

int PageStore::WriteRun(uint32_t address, uint32_t n, const uint8_t* in) {
  const uint32_t page = address >> 16;
  if (!HasSlot(page) || n == 0) return 0;
  const int slot = index_[page];
  const Slot& s = slots_[slot];
  if (s.block) {
    std::memcpy(s.block + (address & 0xFFFF), in, n);
    return 0;
  }
  return FileAccess(slot, address & 0xFFFF, const_cast<uint8_t*>(in), n, true);
}

int PageStore::ReadByte(uint32_t address, uint8_t* byte) {
  const uint32_t page = address >> 16;
  if (!HasSlot(page)) return 0;
  const int slot = index_[page];
  const Slot& s = slots_[slot];
  if (s.block) {
    *byte = s.block[address & 0xFFFF];
    return 0;
  }
  if (s.kind == kFile || s.kind == kPendingFile) return FileAccess(slot, address & 0xFFFF, byte, 1, false);
  return 0;
}

int PageStore::WriteByte(uint32_t address, uint8_t byte) {
  const uint32_t page = address >> 16;
  if (!HasSlot(page)) return 0;
  const int slot = index_[page];
  const Slot& s = slots_[slot];
  if (s.block) {
    s.block[address & 0xFFFF] = byte;
    return 0;
  }
  if (s.kind == kFile || s.kind == kPendingFile) return FileAccess(slot, address & 0xFFFF, &byte, 1, true);
  return 0;
}

// ------------------------------------------------------------ map store
void MapStore::RebuildPageAttributes() {
  for (int i = map.Count() - 1; i >= 0; --i) {
    const uint32_t low = map.EntryStart(i), high = map.Entry(i).bound;
    const uint8_t attr = map.Entry(i).attr;
    const uint32_t first = low >> 16, last = high >> 16;
    // Pages cut by an entry border are mixed; whole pages take the entry's.
    for (uint32_t p = first; p <= last; ++p) {
      const bool whole = (p > first || (low & 0xFFFF) == 0) && (p < last || (high & 0xFFFF) == 0xFFFF);
      pageAttr_[p] = whole ? attr : kMixedPage;
    }
  }
}

int MapStore::Add(uint32_t start, uint32_t end, uint8_t attr) {
  if (end - start > 0x7FFFFFFu) return HostSetError(PQDI_ERR_MAP);
  MapList next;
  if (!map.Build(start, end, attr, &next)) return HostSetError(PQDI_ERR_MAP);
  if (pagedStoreEnabled) {
    // Pages for every mapped entry, highest first; on failure the pages made
    // here go again and the old map stays.
    for (int i = 0; i < next.Count(); ++i) {
      if (next.Entry(i).attr == 0) continue;
      const uint32_t first = next.EntryStart(i) >> 16;
      for (uint32_t p = (next.Entry(i).bound >> 16) + 1; p-- > first;) {
        const int r = pages.Provide(p);
        if (r != 0) {
          pages.Rollback();
          return r;
        }
      }
    }
    pages.Commit();
  }
  // Pages lying wholly inside an unmapped area go; an area ending below
  // 0x10000 keeps page 0, and the lowest area has no entry below it.
  for (int i = 0; i + 1 < next.Count(); ++i) {
    if (next.Entry(i).attr != 0) continue;
    const uint32_t low = next.EntryStart(i), high = next.Entry(i).bound;
    if (high < 0x10000) continue;
    const uint64_t first = (uint64_t{low} + 0xFFFF) >> 16, stop = (uint64_t{high} + 1) >> 16;
    for (uint64_t p = first; p < stop; ++p) pages.Release(static_cast<uint32_t>(p));
  }
  map = next;
  RebuildPageAttributes();
  return 0;
}

void MapStore::Reset() {
  pages.ReleaseAll();
  map.Reset();
  RebuildPageAttributes();
}

void MapStore::LoadDefault(uint32_t ioEnd) {
  map.LoadDefault(ioEnd);
  RebuildPageAttributes();
}

MapStore& TheMapStore() {
  static MapStore store;
  return store;
}

int MapListAdd(const UmMapArea* area) {
  return TheMapStore().Add(area->start.offset, area->end, static_cast<uint8_t>(area->attribute & 7));
}

int MapListClear(int all, const UmMapArea* area) {
  MapStore& s = TheMapStore();
  if (all) {
    s.Reset();
    return 0;
  }
  return s.Add(area->start.offset, area->end, 0);
}

int MapListRead(uint32_t* count, UmMapArea* areas) {
  const MapList& m = TheMapStore().map;
  if (m.IsEmpty()) return 4;
  m.Read(count, areas);
  return 0;
}

int MapListSearch(UmMapArea* area) { return TheMapStore().map.Search(area); }
int MapListCheck(const UmMapArea* area) { return TheMapStore().Attr(area->start.offset); }
int MapListAccessibleRange(const UmMapArea* area, uint32_t* length) {
  uint32_t rest = 0;
  if (TheMapStore().map.ContiguousRest(area->start.offset, &rest) != 0) return -1;
  *length = rest + 1 == 0 ? 0xFFFFFFFFu : rest + 1;
  return 0;
}
void SetPagedStoreEnabled(bool enabled) { TheMapStore().pagedStoreEnabled = enabled; }
void MapListExit() {
  MapStore& s = TheMapStore();
  s.pages.CloseFiles();
  s.Reset();
  s.pages.CloseFiles();
}

}  // namespace kzframe
