// The memory map of a simulated address space and the page store behind it,
// shared by the simulators: a list of at most 32 areas {upper bound,
// attribute}, highest first, and 64 KB pages held in host memory or, when no
// memory can be had, in page files "M$$$%04x" (the slot number) in a private
// folder of the process. A second list of the same shape, the guard list,
// serves the back-ends that keep guarded areas.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "pqdi.h"

namespace kzframe {

struct MapEntry {
  uint32_t bound;  // highest address of the area
  uint8_t attr;    // 1 read, 2 write, 4 code; 0 not mapped
};

class MapList {
 public:
  static constexpr int kMaxEntries = 32;

  MapList() { Reset(); }
  void Reset();                      // one unmapped area {0xFFFFFFFF, 0}
  void LoadDefault(uint32_t ioEnd);  // also [0, ioEnd] readable and writable
  // The list with every address in [start, end] given attr and the others
  // kept; an entry stands only where the attribute changes next to the new
  // area. False (out untouched) when it would need more than 32 entries.
  bool Build(uint32_t start, uint32_t end, uint8_t attr, MapList* out) const;

  int Count() const { return count_; }
  const MapEntry& Entry(int i) const { return entries_[i]; }
  // Lowest address of entry i.
  uint32_t EntryStart(int i) const { return i + 1 < count_ ? entries_[i + 1].bound + 1 : 0; }
  // The entry that holds the address.
  int IndexAt(uint32_t address) const;
  uint8_t AttributeAt(uint32_t address) const { return entries_[IndexAt(address)].attr; }
  // A map holding only the unmapped area: PqdiMapRead and PqdiMapSch answer 4.
  bool IsEmpty() const { return count_ == 1 && entries_[0].attr == 0; }
  // The areas in ascending address order, as UmMapArea records.
  void Read(uint32_t* count, UmMapArea* areas) const;
  // Among the entries with the attribute that end below the address, the one
  // with the highest end: start and end into the record, 0; else 4.
  int Search(UmMapArea* area) const;
  // The end of the run of consecutive mapped entries holding the address,
  // less the address, into rest; -1 when the address is not mapped.
  int ContiguousRest(uint32_t address, uint32_t* rest) const;

 private:
  MapEntry entries_[kMaxEntries + 1];
  int count_ = 0;
};

// The guard list: flag 1 inside an added area, 0 outside.
class GuardList {
 public:
  GuardList() { Reset(); }
  void Reset();
  // Adds [area start, area end]; error 263 through the host when the list
  // would need more than 32 entries.
  int Add(const UmMapArea* area);
  int FlagAt(uint32_t address) const { return list_.AttributeAt(address); }
  int Count() const { return list_.Count(); }
  int CheckIndex(int index) const { return index >= 0 && index < list_.Count() ? 0 : -1; }

 private:
  MapList list_;
};

// Where the 64 KB blocks of memory pages come from; tests replace it to force
// the page-file road.
class PageAllocator {
 public:
  virtual ~PageAllocator() = default;
  virtual void* Allocate() = 0;  // a zeroed 64 KB block, or null
  virtual void Free(void* block) = 0;
};
PageAllocator& DefaultPageAllocator();

class PageStore {
 public:
  static constexpr uint32_t kPageSize = 0x10000;
  static constexpr int kSlots = 2048;
  enum Kind : uint32_t { kFree = 0, kMemory = 4, kPendingMemory = 5, kFile = 8, kPendingFile = 9 };

  PageStore();
  ~PageStore();
  PageStore(const PageStore&) = delete;
  PageStore& operator=(const PageStore&) = delete;

  void SetAllocator(PageAllocator* allocator) { allocator_ = allocator ? allocator : &DefaultPageAllocator(); }

  bool HasSlot(uint32_t page) const { return (bitmap_[page >> 6] >> (page & 63)) & 1; }
  // Gives the page a slot and storage (pending until Commit); 263 when no slot
  // is free, 774 when a page file cannot be created. Errors go to the host.
  int Provide(uint32_t page);
  void Commit();    // pending pages become lasting
  void Rollback();  // pending pages are released
  void Release(uint32_t page);
  void ReleaseAll();  // every slot, the open file closed, files deleted

  // The memory block of a page, or null for a page without one.
  uint8_t* MemoryBlock(uint32_t page) const {
    if (!HasSlot(page)) return nullptr;
    const Slot& s = slots_[index_[page]];
    return (s.kind == kMemory || s.kind == kPendingMemory) ? s.block : nullptr;
  }
  // Byte access through memory pages or page files; a page without a usable
  // slot reads nothing (the byte stays) and drops writes. 0 or a page-file
  // error (513, 514, 515) pushed on the host's stack.
  int ReadByte(uint32_t address, uint8_t* byte);
  int WriteByte(uint32_t address, uint8_t byte);
  // The same for n bytes inside one page that has a slot.
  int ReadRun(uint32_t address, uint32_t n, uint8_t* out);
  int WriteRun(uint32_t address, uint32_t n, const uint8_t* in);

  uint32_t MemoryPageCount() const { return memoryPages_; }
  uint32_t SlotKind(uint32_t page) const { return HasSlot(page) ? slots_[index_[page]].kind : kFree; }
  uint32_t SlotOf(uint32_t page) const { return index_[page]; }
  // The private folder of the page files ("" until the first file).
  const std::string& Folder() const { return folder_; }
  // Closes the open page file and removes the folder when it is empty.
  int CloseFiles();

 private:
  struct Slot {
    uint32_t kind = kFree;
    uint32_t page = 0;
    uint8_t* block = nullptr;
  };
  std::string FilePath(int slot) const;
  int CreateFile(int slot);
  void FreeSlot(int slot);
  int FileAccess(int slot, uint32_t offset, uint8_t* bytes, uint32_t n, bool write);

  uint16_t index_[65536];
  uint64_t bitmap_[65536 / 64];
  Slot slots_[kSlots];
  uint32_t memoryPages_ = 0;
  PageAllocator* allocator_;
  std::string folder_;
  // The one open page file.
  FILE* file_ = nullptr;
  char* fileBuffer_ = nullptr;
  int openSlot_ = 0xFFFF;
  uint32_t nextOffset_ = 0xFFFF0000u;
  int lastOp_ = 0;  // 0 none, 1 read, 2 write
};

// The map with its pages: the map-set road (entries, pages for every mapped
// entry, release of pages wholly inside unmapped areas) and a per-page
// summary of the attribute for fast look-ups. One process-wide store serves
// the simulator of the back-end; while pagedStoreEnabled is 0 mapped areas
// get no pages of the store's own (the fast simulators hold their memory).
class MapStore {
 public:
  static constexpr uint8_t kMixedPage = 0xFF;

  MapStore() { RebuildPageAttributes(); }
  MapList map;
  PageStore pages;
  bool pagedStoreEnabled = true;

  // [start, end] := attr; 0, or 263 / 774 pushed on the host's stack with
  // the old map kept.
  int Add(uint32_t start, uint32_t end, uint8_t attr);
  // All pages released, the map one unmapped area.
  void Reset();
  void LoadDefault(uint32_t ioEnd);
  // The attribute of a page that one entry covers whole, else kMixedPage.
  uint8_t PageSummary(uint32_t page) const { return pageAttr_[page]; }
  uint8_t Attr(uint32_t address) const {
    const uint8_t a = pageAttr_[address >> 16];
    return a != kMixedPage ? a : map.AttributeAt(address);
  }

 private:
  void RebuildPageAttributes();
  uint8_t pageAttr_[65536];
};
MapStore& TheMapStore();

// The map-list services of the simulators over TheMapStore().
int MapListAdd(const UmMapArea* area);                 // area attribute 0-7
int MapListClear(int all, const UmMapArea* area);      // all: everything unmapped
int MapListRead(uint32_t* count, UmMapArea* areas);    // PqdiMapRead: 4 when empty
int MapListSearch(UmMapArea* area);                    // PqdiMapSch
int MapListCheck(const UmMapArea* area);               // PqdiMapMemChk
int MapListAccessibleRange(const UmMapArea* area, uint32_t* length);  // -1 unmapped
void SetPagedStoreEnabled(bool enabled);
// PqdiExit: pages, files and their folder released.
void MapListExit();

}  // namespace kzframe
