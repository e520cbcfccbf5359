// The kernel's symbols (a cache of 128 look-ups), its object tables and
// control blocks, and the walks over its wait, message, free, ready and
// timer queues in target memory. Every walk is bounded: by the queue head,
// a 0 link, an element distance that is no multiple of the element's size,
// and the number of objects the kernel's tables allow, so a corrupt list
// ends a listing instead of looping.
#include "run/kernel_objects.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/numbers.h"
#include "expr/value.h"
#include "run/breaks.h"
#include "run/memory.h"
#include "symbols/enumerate.h"

namespace {

// Look-ups beyond this many names still work. They just go to the symbol source each time.
constexpr int kCacheSize = 128;
// Byte sizes in target memory. The walks use each size both as the length of a read and as the
// divisor of the distance guard, so changing one also changes which links are accepted.
constexpr uint32_t kTaskBlock = 44, kHandlerBlock = 28, kWaitNode = 16;

struct CacheEntry {
  char* name;
  int found;
  TargetAddress location;
};
CacheEntry g_cache[kCacheSize];
// Entries below this index are live. Their names are heap copies owned by the cache and released
// in uoResetSymbolCache.
int g_cacheCount = 0;
UoSymbolSource g_source = nullptr;

int programSymbol(const char* name, TargetAddress* out) {
  SymbolName n{};
  n.symbolName = const_cast<char*>(name);
  const int found = symSymbolAddress(&n, out);
  // The errors are cleared on a hit and on a miss alike, so a caller learns of a missing symbol
  // from the return value alone.
  dbgClearErrors();
  return found ? 1 : 0;
}

bool readBytes(uint32_t address, uint32_t n, uint8_t* out) {
  const TargetAddress a{address, 0, 0};
  // A short read counts as a failure. The buffer may then be partly filled and must not be used.
  return umReadMemory(&a, 1, n, out) == n;
}
uint16_t half(const uint8_t* p) {
  uint16_t v;
  ordGetHalfword(p, &v);
  return v;
}
uint32_t word(const uint8_t* p) {
  uint32_t v;
  ordGetWord(p, &v);
  return v;
}
// On failure *v keeps its old value, so callers preset it or give up.
bool readHalf(uint32_t address, uint16_t* v) {
  uint8_t b[2];
  if (!readBytes(address, 2, b)) return false;
  *v = half(b);
  return true;
}
bool readWord(uint32_t address, uint32_t* v) {
  uint8_t b[4];
  if (!readBytes(address, 4, b)) return false;
  *v = word(b);
  return true;
}

// Growable result arrays of plain records.
template <class T>
struct Array {
  std::vector<T> items;
  // The caller owns the copy. An empty list gives null, and so does a failed malloc, so test the
  // pointer as well as the count. The copy is made with memcpy, so T must stay a plain record
  // without constructors or owned memory.
  T* take() {
    if (items.empty()) return nullptr;
    T* p = static_cast<T*>(std::malloc(items.size() * sizeof(T)));
    if (p) std::memcpy(p, items.data(), items.size() * sizeof(T));
    return p;
  }
};

// The most elements a task queue can hold: one per task.
uint32_t taskBound() {
  const uint32_t n = uoGetMaxTaskId();
  // A missing or unreadable task table gives 0, and the bound falls back to the largest value a
  // 16-bit count can hold. The number is read from target memory on each call; just the symbol's
  // address is cached.
  return n ? n : 0xFFFF;
}

// Walks a circular queue of task control blocks from the first link to the
// head. each(block address, block bytes) takes one element; false stops.
// guardFirst: the distance guard measures from the first element's next
// link (wait queues) instead of from each element (ready queue).
template <class F>
int walkTasks(uint32_t head, uint32_t first, bool guardFirst, F each) {
  uint32_t link = first, remembered = 0;
  for (uint32_t n = 0; link != head && link != 0; ++n) {
    if (n >= taskBound()) break;
    uint8_t tcb[kTaskBlock];
    if (!readBytes(link, kTaskBlock, tcb)) return -1;
    if (!each(link, tcb)) return -1;
    const uint32_t next = word(tcb);
    if (next == link) break;  // a self-loop
    if (guardFirst) {
      if (n == 0) {
        // With a first element whose next link is 0x102C, a later next link of 0x1058 is 44 away
        // and passes. A link back to 0x102C gives distance 0 and ends the walk, which catches a
        // list that loops without returning to its head.
        remembered = next;
      } else {
        const uint32_t d = next > remembered ? next - remembered : remembered - next;
        if (d == 0 || d % kTaskBlock) break;
      }
    } else {
      const uint32_t d = next > link ? next - link : link - next;
      // The head is no task block, so it and the 0 link are exempt from the check and left to the
      // loop condition. From 0x2000 a link to 0x2058 passes (88 is twice 44), while 0x2050 ends
      // the walk.
      if (next != head && next != 0 && d % kTaskBlock) break;
    }
    link = next;
  }
  return 0;
}

// Two reads are needed: the block's word at 36 is an address, and the id lies 4 bytes past it, the
// same offset at which uoFindControlBlock finds the id in a table entry.
bool taskIdOf(const uint8_t* tcb, uint16_t* id) { return readHalf(word(tcb + 36) + 4, id); }

// Reads the control block of the table entry: the block bytes and the
// entry fields; the entry copy is freed.
int readBlock(uint32_t id, const char* table, uint32_t size, uint8_t* block, UoTableRef* ref) {
  if (int r = uoFindControlBlock(id, table, ref)) return r;
  const bool ok = readBytes(ref->block.offset, size, block);
  if (!ok) {
    std::free(ref->entry);
    ref->entry = nullptr;
    return -1;
  }
  return 0;
}

}  // namespace

int uoLookupSymbol(const char* name, TargetAddress* out) {
  // Misses are cached too, with found = 0. A symbol that becomes available later stays missing
  // until uoResetSymbolCache runs.
  for (int i = 0; i < g_cacheCount; ++i)
    if (std::strcmp(g_cache[i].name, name) == 0) {
      *out = g_cache[i].location;
      return g_cache[i].found;
    }
  TargetAddress at{};
  const int found = g_source ? (g_source(name, &at) ? 1 : 0) : programSymbol(name, &at);
  // With a full cache or a failed strdup the answer is still returned, just not remembered.
  if (g_cacheCount < kCacheSize) {
    if (char* copy = strdup(name)) g_cache[g_cacheCount++] = CacheEntry{copy, found, at};
  }
  *out = at;
  return found;
}

void uoSetSymbolSource(UoSymbolSource source) {
  g_source = source;
  // Cached answers, misses included, came from the previous source and would otherwise hide the
  // new one.
  uoResetSymbolCache(0);
}

void uoResetSymbolCache(int flag) {
  for (int i = 0; i < g_cacheCount; ++i) std::free(g_cache[i].name);
  g_cacheCount = 0;
  if (flag) {
    // A new program: the task trace display and the kernel breaks start
    // afresh.
    utClearDisplayChanged();
    ubForgetKernelBreaks();
    dbgClearErrors();
  }
}

// A result of 0 may mean a missing symbol, unreadable memory or a stored 0; callers cannot tell
// them apart. Sizes other than 2 read a whole word.
uint32_t uoReadTableHeader(const char* symbol, uint32_t size) {
  TargetAddress at{};
  if (!uoLookupSymbol(symbol, &at)) return 0;
  if (size == 2) {
    uint16_t v = 0;
    return readHalf(at.offset, &v) ? v : 0;
  }
  uint32_t v = 0;
  return readWord(at.offset, &v) ? v : 0;
}
// The highest id is the first halfword of a table, the same value uoFindControlBlock checks an id
// against.
uint32_t uoGetMaxTaskId() { return uoReadTableHeader("R_Itsk", 2); }
uint32_t uoGetMaxSemId() { return uoReadTableHeader("R_Isem", 2); }
uint32_t uoGetMaxFlagId() { return uoReadTableHeader("R_Iflg", 2); }
uint32_t uoGetMaxMbxId() { return uoReadTableHeader("R_Imbx", 2); }
uint32_t uoGetMaxMplId() { return uoReadTableHeader("R_Impl", 2); }
uint32_t uoGetMaxMpfId() { return uoReadTableHeader("R_Impf", 2); }
uint32_t uoGetMaxCycId() { return uoReadTableHeader("R_Icyc", 2); }
uint32_t uoGetMaxAlmId() { return uoReadTableHeader("R_Ialm", 2); }
uint32_t uoGetPriorityLevels() { return uoReadTableHeader("R_Tpri_Lev", 4); }

// The result is cleared first, so after a failure out->entry is null and there is nothing to free.
int uoFindControlBlock(uint32_t id, const char* table, UoTableRef* out) {
  *out = UoTableRef{};
  TargetAddress at{};
  if (!uoLookupSymbol(table, &at)) return -1;
  uint16_t maxId = 0, size = 0;
  if (!readHalf(at.offset, &maxId) || !readHalf(at.offset + 2, &size)) return -1;
  // Ids start at 1. The minimum of 12 bytes is what lets callers read the entry's word at offset 8
  // without a check of their own; fields further on need one, as in entryWord.
  if (id == 0 || id > maxId || size < 12) return -1;
  // The entries follow a 4-byte header. For a table at 0x8000 with 24-byte entries, id 3 lies at
  // 0x8000 + 4 + 2 * 24 = 0x8034. The sum is 64 bits wide so that an overflow shows in the next
  // test instead of wrapping to a low address.
  const uint64_t entry = uint64_t(at.offset) + 4 + uint64_t(id - 1) * size;
  if (entry + size > 0x100000000ull) return dbgSetError(265);
  uint8_t* copy = static_cast<uint8_t*>(std::malloc(size));
  if (!copy) return dbgSetError(264);
  if (!readBytes(uint32_t(entry), size, copy)) {
    std::free(copy);
    return -1;
  }
  *out = UoTableRef{maxId, size, TargetAddress{word(copy), 0, 0}, half(copy + 4), copy};
  return 0;
}

// The pointers must be null or heap memory, which the readers ensure by zeroing the record first.
// They are nulled here, so a second call frees nothing.
void uoFreeObject(UoObjectInfo* info) {
  std::free(info->waiters);
  std::free(info->flagWaiters);
  std::free(info->mplWaiters);
  std::free(info->messages);
  info->waiters = nullptr;
  info->flagWaiters = nullptr;
  info->mplWaiters = nullptr;
  info->messages = nullptr;
}

int uoReadTask(uint32_t id, UoTaskInfo* out) {
  UoTableRef ref;
  uint8_t tcb[kTaskBlock];
  if (int r = readBlock(id, "R_Itsk", kTaskBlock, tcb, &ref)) return r;
  // The entry's word at 20 exists only in entries of 24 bytes or more; for shorter ones the field
  // is reported as 0.
  const uint8_t* e = ref.entry;
  *out = UoTaskInfo{half(tcb + 12), half(e + 6),       word(tcb + 8),  half(tcb + 16),
                    half(tcb + 18), word(tcb + 20),    word(tcb + 24), ref.entrySize >= 24 ? word(e + 20) : 0,
                    half(tcb + 14), ref.block.offset, word(e + 8)};
  std::free(ref.entry);
  return 0;
}

namespace {

// Reads the object's control block (size bytes into b) and the fields its
// table entry shares; extra takes the kind's own entry fields.
template <class F>
int readObject(uint32_t id, const char* table, uint32_t size, uint8_t* b, UoObjectInfo* out, F extra) {
  *out = UoObjectInfo{};
  UoTableRef ref;
  if (int r = readBlock(id, table, size, b, &ref)) return r;
  out->block = ref.block.offset;
  out->exinf = word(ref.entry + 8);
  // The entry copy is alive only during this call, so extra has to take values out of it and keep
  // no pointer into it.
  extra(ref);
  std::free(ref.entry);
  return 0;
}

// The waiting tasks of the block's queue, each as one record.
template <class T, class Make>
int waiters(const uint8_t* b, UoObjectInfo* out, T** into, Make make) {
  Array<T> w;
  // The block's first word is the first link and the block's own address is the head, so an empty
  // queue is one whose link points back at the block.
  const int r = walkTasks(out->block, word(b), true, [&](uint32_t, const uint8_t* tcb) {
    uint16_t task = 0;
    if (!taskIdOf(tcb, &task)) return false;
    w.items.push_back(make(task, tcb));
    return true;
  });
  if (r) return -1;
  out->waiterCount = uint16_t(w.items.size());
  *into = w.take();
  return 0;
}
int taskWaiters(const uint8_t* b, UoObjectInfo* out) {
  return waiters(b, out, &out->waiters, [](uint16_t task, const uint8_t*) { return task; });
}

// Gives 0 for a field the entry is too short to hold: a word at 16 needs an entry of at least 20
// bytes.
uint32_t entryWord(const UoTableRef& ref, uint32_t at) { return ref.entrySize >= at + 4 ? word(ref.entry + at) : 0; }

}  // namespace

int uoReadSemaphore(uint32_t id, UoObjectInfo* out) {
  uint8_t b[16];
  if (int r = readObject(id, "R_Isem", 16, b, out, [&](const UoTableRef& ref) {
        out->maxCount = ref.entrySize >= 16 ? half(ref.entry + 14) : 0;
      }))
    return r;
  out->count = half(b + 8);
  return taskWaiters(b, out);
}

int uoReadEventFlag(uint32_t id, UoObjectInfo* out) {
  uint8_t b[16];
  if (int r = readObject(id, "R_Iflg", 16, b, out, [](const UoTableRef&) {})) return r;
  out->pattern = word(b + 8);
  return waiters(b, out, &out->flagWaiters, [](uint16_t task, const uint8_t* tcb) {
    // The block's word at 20 depends on what the task waits for. Here it is the pattern, in
    // uoReadMemPool the requested size, and uoReadTask reports it as the timeout.
    return UoFlagWaiter{task, word(tcb + 20), half(tcb + 14)};
  });
}

int uoReadMailbox(uint32_t id, UoObjectInfo* out) {
  uint8_t b[20];
  if (int r = readObject(id, "R_Imbx", 20, b, out, [](const UoTableRef&) {})) return r;
  Array<uint32_t> m;
  // The mailbox block heads two queues: waiting tasks from offset 0 and messages from offset 8.
  // The message list therefore ends at the address of its own link, not at the block.
  const uint32_t head = out->block + 8;
  // Messages are not elements of one array, so no distance guard applies. The cap matches the
  // 16-bit messageCount.
  for (uint32_t link = word(b + 8); link != head && link != 0 && m.items.size() < 0xFFFF;) {
    m.items.push_back(link);
    uint32_t next = 0;
    if (!readWord(link, &next)) return -1;
    if (next == link) break;
    link = next;
  }
  out->messageCount = uint16_t(m.items.size());
  // The list belongs to out before the waiting tasks are walked. If that walk returns -1, the
  // messages still have to be released with uoFreeObject.
  out->messages = m.take();
  return taskWaiters(b, out);
}

int uoReadMemPool(uint32_t id, UoObjectInfo* out) {
  uint8_t b[20];
  uint32_t units = 0, unit = 0;
  if (int r = readObject(id, "R_Impl", 20, b, out, [&](const UoTableRef& ref) {
        units = entryWord(ref, 12);
        unit = entryWord(ref, 16);
      }))
    return r;
  // The kernel counts in units. With 64 units of 16 bytes the pool has 1024 bytes, and free areas
  // of 10 and 20 units give freeSize 480 and largest 320.
  out->poolSize = units * unit;
  const uint32_t head = out->block + 8;
  uint32_t total = 0, largest = 0;
  for (uint32_t link = word(b + 8), n = 0; link != head && link != 0 && n <= units; ++n) {
    uint8_t h[16];
    if (!readBytes(link, 16, h)) return -1;
    const uint32_t size = word(h + 12);
    total += size;
    if (size > largest) largest = size;
    if (word(h) == link) break;
    link = word(h);
  }
  out->freeSize = total * unit;
  out->largest = largest * unit;
  return waiters(b, out, &out->mplWaiters,
                 [](uint16_t task, const uint8_t* tcb) { return UoMplWaiter{task, word(tcb + 20)}; });
}

int uoReadFixPool(uint32_t id, UoObjectInfo* out) {
  uint8_t b[20];
  if (int r = readObject(id, "R_Impf", 20, b, out, [&](const UoTableRef& ref) {
        out->blockCount = entryWord(ref, 12);
        out->blockSize = entryWord(ref, 16);
      }))
    return r;
  out->freeBlocks = word(b + 16);
  return taskWaiters(b, out);
}

namespace {

int readHandler(uint32_t id, const char* table, UoObjectInfo* out) {
  *out = UoObjectInfo{};
  UoTableRef ref;
  if (int r = uoFindControlBlock(id, table, &ref)) return r;
  out->block = ref.block.offset;
  std::free(ref.entry);
  TargetAddress queue{};
  if (!uoLookupSymbol("R_Tmoq_64", &queue)) return -1;
  uint8_t b[kHandlerBlock];
  if (!readBytes(out->block, kHandlerBlock, b)) return -1;
  out->handler = word(b + 16);
  // This value ends the reading with success: handler stays 0xFFFFFFFF and the activation and time
  // fields stay 0, so callers must test handler before using them.
  if (out->handler == 0xFFFFFFFFu) return 0;
  out->activation = word(b + 20);
  uint8_t d[24];
  if (!readBytes(out->handler, 24, d)) return -1;
  out->exinf = word(d);
  // Until here handler held the address of the 24-byte record just read; now it takes the word at
  // offset 8 of that record.
  out->handler = word(d + 8);
  out->timeHigh = word(d + 16);
  out->timeLow = word(d + 20);
  // Queue elements store time relative to a neighbour, so the time left is this element's own
  // value plus those met along the links at offset 4. Values of 4, 3 and 5 on that path give 12.
  // uoReadTimerQueue64 follows the other link, at offset 0.
  uint64_t left = (uint64_t(word(b + 8)) << 32) | word(b + 12);
  const uint32_t bound = uoGetMaxCycId() + uoGetMaxAlmId();
  uint32_t current = out->block;
  for (uint32_t link = word(b + 4), n = 0; link != queue.offset && link != 0 && n < bound; ++n) {
    const uint32_t dist = link > current ? link - current : current - link;
    // A bad link ends the sum without an error, and the time gathered so far is reported.
    if (dist == 0 || dist % kHandlerBlock) break;
    uint8_t p[kHandlerBlock];
    if (!readBytes(link, kHandlerBlock, p)) return -1;
    left += (uint64_t(word(p + 8)) << 32) | word(p + 12);
    current = link;
    link = word(p + 4);
  }
  out->leftHigh = uint32_t(left >> 32);
  out->leftLow = uint32_t(left);
  return 0;
}

}  // namespace

int uoReadCyclic(uint32_t id, UoObjectInfo* out) { return readHandler(id, "R_Icyc", out); }
int uoReadAlarm(uint32_t id, UoObjectInfo* out) { return readHandler(id, "R_Ialm", out); }

namespace {

// A kernel queue of task control blocks from its head: the task ids.
int taskQueue(uint32_t head, UoQueueInfo* out) {
  uint32_t first = 0;
  if (!readWord(head, &first)) return -1;
  Array<uint16_t> w;
  const int r = walkTasks(head, first, false, [&](uint32_t, const uint8_t* tcb) {
    uint16_t id = 0;
    if (!taskIdOf(tcb, &id)) return false;
    w.items.push_back(id);
    return true;
  });
  if (r) return -1;
  *out = UoQueueInfo{uint16_t(w.items.size()), w.take(), head};
  return 0;
}

}  // namespace

int uoReadReadyQueue(uint32_t priority, UoQueueInfo* out) {
  *out = UoQueueInfo{};
  TargetAddress at{};
  if (priority == 0 || priority > uoGetPriorityLevels() || !uoLookupSymbol("R_Rdyq_Tbl", &at)) return -1;
  // Each priority has an 8-byte queue head and priorities start at 1, so priority 3 is at offset
  // 16. When R_Tpri_Lev cannot be read the level count is 0 and every priority has been refused
  // above.
  return taskQueue(at.offset + 8 * (priority - 1), out);
}

int uoReadTimerQueue32(UoQueueInfo* out) {
  *out = UoQueueInfo{};
  TargetAddress at{};
  if (!uoLookupSymbol("R_Tmoq_32", &at)) return -1;
  return taskQueue(at.offset, out);
}

int uoReadTimerQueue64(UoQueueInfo* out) {
  *out = UoQueueInfo{};
  TargetAddress at{};
  uint32_t link = 0;
  if (!uoLookupSymbol("R_Tmoq_64", &at) || !readWord(at.offset, &link)) return -1;
  const uint32_t bound = uoGetMaxCycId() + uoGetMaxAlmId();
  Array<UoTimerEntry> e;
  for (uint32_t n = 0; link != at.offset && link != 0 && n < bound; ++n) {
    uint8_t b[kHandlerBlock];
    uint16_t number = 0;
    if (!readBytes(link, kHandlerBlock, b) || !readHalf(word(b + 24) + 4, &number)) return -1;
    // Bit 3 of the word at 20 becomes the alarm field: 0x08 gives 1, 0x10 gives 0.
    e.items.push_back(UoTimerEntry{(word(b + 20) >> 3) & 1, number});
    const uint32_t next = word(b);
    const uint32_t d = next > link ? next - link : link - next;
    // The element is already in the list when its next link is judged, so one with a bad link is
    // still shown, as the last.
    if (next != at.offset && next != 0 && (d == 0 || d % kHandlerBlock)) break;
    link = next;
  }
  *out = UoQueueInfo{uint16_t(e.items.size()), e.take(), at.offset};
  return 0;
}

int uoReadTimerQueueEx(UoQueueInfo* out) {
  *out = UoQueueInfo{};
  TargetAddress at{};
  uint32_t link = 0;
  if (!uoLookupSymbol("R_Tmoq_Ex", &at) || !readWord(at.offset, &link)) return -1;
  Array<UoWaitEntry> e;
  for (uint32_t n = 0; link != at.offset && link != 0 && n < taskBound(); ++n) {
    uint8_t b[kWaitNode], tcb[kTaskBlock];
    uint16_t id = 0;
    // This queue links small wait nodes, not task blocks. The node's word at 12 leads to the task
    // block, and taskIdOf goes on from there; a failure at any of these steps gives up the
    // listing.
    if (!readBytes(link, kWaitNode, b) || !readBytes(word(b + 12), kTaskBlock, tcb) || !taskIdOf(tcb, &id)) return -1;
    e.items.push_back(UoWaitEntry{word(b + 8), id});
    const uint32_t next = word(b);
    const uint32_t d = next > link ? next - link : link - next;
    if (next != at.offset && next != 0 && (d == 0 || d % kWaitNode)) break;
    link = next;
  }
  *out = UoQueueInfo{uint16_t(e.items.size()), e.take(), at.offset};
  return 0;
}
