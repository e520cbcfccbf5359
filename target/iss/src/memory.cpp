// The simulator's target memory: map, pages, buffers and the access roads.
//
// Every access resolves its attribute through a per-page summary of the map
// (the attribute of a page that one map entry covers whole, or "mixed"), so a
// byte costs a table look-up rather than a walk of the map; block reads and
// writes of the debugger copy whole runs of a memory page at once.
#include "kziss/memory.h"

#include <cstdlib>
#include <cstring>

#include "pqdi_frame.h"

namespace kziss {

namespace {

// Keeps the simulated target's bytes and decides which store answers an address: the raw hooks
// first, then the I/O buffer, the vector buffer and last the page store. The core comes in through
// Fetch, DataRead and DataWrite, which demand the matching attribute bit, while the debugger
// entries ask only for a nonzero attribute. Both end in RawRead and RawWrite or, for long debugger
// runs, directly in the page store. All share the one Memory object behind M(). FullClear creates
// the two buffers, so it comes before normal use and again after SetIoAreaEnd, which changes the
// bound but not the buffer.
constexpr uint8_t kMixed = kzframe::MapStore::kMixedPage;
constexpr uint32_t kVectorSize = kVectorEnd - kVectorStart + 1;

struct Memory {
  // The next two references are bound through this one, and members are initialised in declaration
  // order, so store has to stay first.
  kzframe::MapStore& store = kzframe::TheMapStore();
  kzframe::MapList& map = store.map;
  kzframe::PageStore& pages = store.pages;
  uint8_t* io = nullptr;
  uint32_t ioSize = 0;
  uint8_t* vector = nullptr;
  uint32_t ioEnd = kDefaultIoEnd;
  uint32_t standby = kDefaultStandbyControl;
  CoreHooks hooks;
  uint32_t lastAccessError = 0;
  uint64_t lastWriteValue = 0;
  int lastWriteSize = 0;

  ~Memory() {
    std::free(io);
    std::free(vector);
  }
  uint8_t Attr(uint32_t address) const { return store.Attr(address); }
};

// Built on the first call, so the setters below work before InitializeMemory has run.
Memory& M() {
  static Memory memory;
  return memory;
}

// Turns a size code into a shift: codes 0, 1 and 2 give items of 1, 2 and 4 bytes, and any other
// code gives 8 bytes. A negative code cast to uint32_t lands in the 8-byte case as well.
uint32_t ItemShift(uint32_t sizeCode) { return sizeCode <= 2 ? sizeCode : 3; }

// A simulated port access of the program (kind 1 read, 2 write) handed to the
// host with the core's cycle count; a refusal asks the core to stop.
void PortAccess(const CoreHooks& h, uint32_t address, int kind, int sizeCode) {
  const TargetAddress a{address, 0, 0};
  const uint32_t cycles = h.totalCycles ? h.totalCycles(h.context) : 0;
  if (kzframe::HostPortAccess(&a, kind, sizeCode, cycles) != 0 && h.requestAbort) h.requestAbort(h.context);
}

}  // namespace

void SetCoreHooks(const CoreHooks& hooks) { M().hooks = hooks; }
void SetPageAllocator(kzframe::PageAllocator* allocator) { M().pages.SetAllocator(allocator); }
void SetIoAreaEnd(uint32_t end) { M().ioEnd = end; }
uint32_t IoAreaEnd() { return M().ioEnd; }
void SetStandbyControlAddress(uint32_t address) { M().standby = address; }
uint32_t StandbyControlAddress() { return M().standby; }
const kzframe::MapList& Map() { return M().map; }
const kzframe::PageStore& Pages() { return M().pages; }
uint8_t AttributeAt(uint32_t address) { return M().Attr(address); }
uint32_t LastAccessError() { return M().lastAccessError; }
void LastWrite(uint64_t* value, int* sizeCode) {
  *value = M().lastWriteValue;
  *sizeCode = M().lastWriteSize;
}

// ------------------------------------------------------------ life cycle
int FullClear() {
  Memory& m = M();
  m.store.Reset();
  const uint32_t ioSize = m.ioEnd + 1;
  // The I/O buffer is replaced only when the bound has changed; otherwise the old block is reused
  // and just zeroed.
  if (m.io && m.ioSize != ioSize) {
    std::free(m.io);
    m.io = nullptr;
  }
  if (!m.io) {
    m.io = static_cast<uint8_t*>(std::malloc(ioSize));
    m.ioSize = m.io ? ioSize : 0;
  }
  if (!m.vector) m.vector = static_cast<uint8_t*>(std::malloc(kVectorSize));
  if (!m.io || !m.vector) return kzframe::HostSetError(PQDI_ERR_NO_MEMORY);
  std::memset(m.io, 0, m.ioSize);
  std::memset(m.vector, 0, kVectorSize);
  m.store.LoadDefault(m.ioEnd);
  return 0;
}

int InitializeMemory() { return FullClear(); }

int ExitMemory() {
  Memory& m = M();
  // This result is kept because the second CloseFiles below must not hide a failure of the first.
  const int closed = m.pages.CloseFiles();
  m.store.Reset();
  std::free(m.io);
  std::free(m.vector);
  // Cleared pointers keep the destructor from freeing the blocks twice and make the next FullClear
  // allocate again.
  m.io = m.vector = nullptr;
  m.ioSize = 0;
  m.pages.CloseFiles();  // the folder, now empty
  return closed != 0 ? 1 : 0;
}

// ------------------------------------------------------------ map
int MapSetRange(uint32_t start, uint32_t end, uint8_t attr) { return M().store.Add(start, end, attr); }

int MapSet(const UmMapArea* area) {
  return MapSetRange(area->start.offset, area->end, static_cast<uint8_t>(area->attribute));
}

// Mode 1 resets all of memory, contents included, and ignores area; any other mode only gives the
// range attribute 0, which means unmapped to the debugger entries.
int MapClear(uint32_t mode, const UmMapArea* area) {
  if (mode == 1) return FullClear();
  return MapSetRange(area->start.offset, area->end, 0);
}

// An empty map returns 4 and leaves count and areas untouched.
int MapRead(uint32_t* count, UmMapArea* areas) {
  if (M().map.IsEmpty()) return 4;
  M().map.Read(count, areas);
  return 0;
}

int MapSearch(UmMapArea* area) { return M().map.Search(area); }
int MapMemChk(const UmMapArea* area) { return M().Attr(area->start.offset); }
int ContiguousRest(uint32_t address, uint32_t* rest) { return M().map.ContiguousRest(address, rest); }

// ------------------------------------------------------------ raw bytes
int RawRead(uint32_t address, uint8_t* byte) {
  Memory& m = M();
  if (address >= m.hooks.rawLow && address <= m.hooks.rawHigh && m.hooks.rawRead &&
      m.hooks.rawRead(m.hooks.context, address, byte))
    return 0;
  if (address <= m.ioEnd && m.io) {
    *byte = m.io[address];
    return 0;
  }
  if (address >= kVectorStart && address <= kVectorEnd && m.vector) {
    *byte = m.vector[address - kVectorStart];
    return 0;
  }
  return m.pages.ReadByte(address, byte);
}

// Gives a direct pointer to the stored byte, or null if the page is not of the kMemory kind or a
// buffer is absent. The raw hooks are not consulted, so a write through the pointer passes them
// by.
uint8_t* StoreByte(uint32_t address) {
  Memory& m = M();
  if (address <= m.ioEnd) return m.io ? m.io + address : nullptr;
  if (address >= kVectorStart && address <= kVectorEnd) return m.vector ? m.vector + (address - kVectorStart) : nullptr;
  uint8_t* block = m.pages.MemoryBlock(address >> 16);
  return block && m.pages.SlotKind(address >> 16) == kzframe::PageStore::kMemory ? block + (address & 0xFFFF) : nullptr;
}

int RawWrite(uint32_t address, uint8_t byte) {
  Memory& m = M();
  if (address >= m.hooks.rawLow && address <= m.hooks.rawHigh && m.hooks.rawWrite &&
      m.hooks.rawWrite(m.hooks.context, address, byte))
    return 0;
  if (address <= m.ioEnd && m.io) {
    m.io[address] = byte;
    return 0;
  }
  if (address >= kVectorStart && address <= kVectorEnd && m.vector) {
    m.vector[address - kVectorStart] = byte;
    return 0;
  }
  return m.pages.WriteByte(address, byte);
}

// ------------------------------------------------------------ core roads
int Fetch(uint32_t address, uint32_t n, uint8_t* out) {
  Memory& m = M();
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t a = address + i;
    if ((m.Attr(a) & PQDI_ATTR_CODE) == 0) {
      m.lastAccessError = a;
      return PQDI_STOP_FETCH;
    }
    const int r = RawRead(a, &out[i]);
    if (r != 0) return r;
  }
  return 0;
}

// Builds the item most significant byte first: bytes 0x12, 0x34 give 0x1234. An attribute failure
// returns at once with *value untouched, whereas a failing RawRead still delivers the bytes
// gathered so far.
int DataRead(uint32_t address, int sizeCode, uint64_t* value) {
  Memory& m = M();
  const int s = static_cast<int>(ItemShift(static_cast<uint32_t>(sizeCode)));
  const CoreHooks& h = m.hooks;
  // The host puts the port's next input value into memory before the read.
  if (h.isPort && h.isPort(h.context, 0, address, s)) PortAccess(h, address, 1, s);
  uint64_t v = 0;
  int result = 0;
  for (uint32_t i = 0, n = 1u << s; i < n; ++i) {
    const uint32_t a = address + i;
    if ((m.Attr(a) & PQDI_ATTR_READ) == 0) {
      m.lastAccessError = a;
      return PQDI_STOP_READ;
    }
    // Size -1 marks the per-byte call, made before the byte is read; the call after the loop
    // carries the real size code and the value.
    if (h.dataBreak) h.dataBreak(h.context, a, 1, -1, I64Value{0, 0, 0});
    uint8_t b = 0;
    result = RawRead(a, &b);
    if (result != 0) break;
    v = v << 8 | b;
  }
  *value = v;
  if (h.dataBreak) h.dataBreak(h.context, address, 1, s, I64Make(static_cast<uint32_t>(v >> 32), static_cast<uint32_t>(v)));
  return result;
}

// Stores the most significant byte first. Bytes written before a refused one stay in memory, and
// an attribute failure skips both the port hand-over and the closing dataBreak call.
int DataWrite(uint32_t address, int sizeCode, uint64_t value) {
  Memory& m = M();
  const int s = static_cast<int>(ItemShift(static_cast<uint32_t>(sizeCode)));
  const CoreHooks& h = m.hooks;
  // For a 4-byte write to one of these three addresses the hook may replace both address and
  // value, so this has to come before the attribute tests and the port check.
  if (s == 2 && (address == 0x3F0 || address == 0x3F4 || address == 0x3F8) && h.bitSearch) {
    uint32_t a = address, v = static_cast<uint32_t>(value);
    h.bitSearch(h.context, &a, &v);
    address = a;
    value = v;
  }
  const uint32_t n = 1u << s;
  int result = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t a = address + i;
    if ((m.Attr(a) & PQDI_ATTR_WRITE) == 0) {
      m.lastAccessError = a;
      return PQDI_STOP_WRITE;
    }
    if (h.dataBreak) h.dataBreak(h.context, a, 2, -1, I64Value{0, 0, 0});
    // With n = 4 the shifts are 24, 16, 8 and 0, so the top byte goes to the lowest address.
    result = RawWrite(a, static_cast<uint8_t>(value >> (8 * (n - 1 - i))));
    if (result != 0) break;
    // Recorded once the first byte is stored, so a write refused at its first byte leaves the
    // previous record for LastWrite.
    if (i == 0) {
      m.lastWriteValue = value;
      m.lastWriteSize = s;
    }
  }
  // The host takes the value just written from memory.
  if (h.isPort && h.isPort(h.context, 1, address, s)) PortAccess(h, address, 2, s);
  if (h.dataBreak)
    h.dataBreak(h.context, address, 2, s, I64Make(static_cast<uint32_t>(value >> 32), static_cast<uint32_t>(value)));
  return result;
}

// ------------------------------------------------------------ debugger roads
int DebugReadByte(uint32_t address, uint8_t* byte) {
  if (M().Attr(address) == 0) return kzframe::HostSetErrorAddress(PQDI_ERR_UNMAPPED, address);
  return RawRead(address, byte);
}

int DebugWriteByte(uint32_t address, uint8_t byte) {
  if (M().Attr(address) == 0) return kzframe::HostSetErrorAddress(PQDI_ERR_UNMAPPED, address);
  return RawWrite(address, byte);
}

namespace {

// The run of bytes from address that a block copy may take at once: inside
// one page with a slot and one attribute summary, clear of the buffers and
// the raw hooks. 0 when the bytes must go one by one.
uint32_t FastRun(const Memory& m, uint32_t address, uint32_t wanted) {
  const uint8_t attr = m.store.PageSummary(address >> 16);
  // A mixed page may hold unmapped bytes, so each of them has to pass the attribute test of the
  // single-byte entries.
  if (attr == 0 || attr == kMixed) return 0;
  if (address <= m.ioEnd || (address <= kVectorEnd && address + wanted - 1 >= kVectorStart)) return 0;
  if (m.hooks.rawRead || m.hooks.rawWrite) {
    if (address <= m.hooks.rawHigh && address + wanted - 1 >= m.hooks.rawLow) return 0;
  }
  if (!m.pages.HasSlot(address >> 16)) return 0;
  // A run never leaves its page: with low address bits 0xFFF0 the room is 0x10, so a request for
  // 0x100 bytes gets 16 and the caller's loop goes on in the next page.
  const uint32_t room = 0x10000 - (address & 0xFFFF);
  return wanted < room ? wanted : room;
}

}  // namespace

// On return *count holds whole items only: with 4-byte items and a failure after 6 bytes it
// becomes 1, though all 6 bytes are in buffer.
int DebugReadBlock(uint32_t address, uint32_t sizeCode, uint16_t* count, uint8_t* buffer) {
  Memory& m = M();
  const uint32_t shift = ItemShift(sizeCode);
  const uint64_t total = uint64_t{*count} << shift;
  uint64_t done = 0;
  int result = 0;
  uint32_t a = address;
  while (done < total) {
    const uint64_t left64 = total - done;
    // One page is the most FastRun can grant, so the cap costs nothing and lets the 64-bit
    // remainder fit 32 bits.
    const uint32_t left = left64 > 0x10000 ? 0x10000 : static_cast<uint32_t>(left64);
    if (const uint32_t run = FastRun(m, a, left); run != 0) {
      result = m.pages.ReadRun(a, run, buffer + done);
      if (result != 0) break;
      done += run;
      if (a + run == 0) break;  // the byte at 0xFFFFFFFF was the last
      a += run;
      continue;
    }
    result = DebugReadByte(a, &buffer[done]);
    if (result != 0) break;
    ++done;
    // Stops at the top of the address space; a further increment would wrap to address 0.
    if (a == 0xFFFFFFFFu) break;
    ++a;
  }
  *count = static_cast<uint16_t>(done >> shift);
  if (result == 0 && done == 0) result = kzframe::HostSetErrorAddress(PQDI_ERR_UNMAPPED, address);
  return result;
}

int DebugWriteBlock(uint32_t address, uint32_t sizeCode, uint16_t count, const uint8_t* data) {
  Memory& m = M();
  const uint32_t shift = ItemShift(sizeCode);
  const uint64_t total = uint64_t{count} << shift;
  uint64_t done = 0;
  int result = 0;
  uint32_t a = address;
  while (done < total) {
    const uint64_t left64 = total - done;
    const uint32_t left = left64 > 0x10000 ? 0x10000 : static_cast<uint32_t>(left64);
    if (const uint32_t run = FastRun(m, a, left); run != 0) {
      result = m.pages.WriteRun(a, run, data + done);
      if (result != 0) break;
      done += run;
      if (a + run == 0) break;
      a += run;
      continue;
    }
    result = DebugWriteByte(a, data[done]);
    if (result != 0) break;
    ++done;
    if (a == 0xFFFFFFFFu) break;
    ++a;
  }
  // Announced even when a later byte failed, because the bytes before it have already changed
  // memory.
  if (done > 0) kzframe::SetChange(kzframe::Change::Memory);
  return result;
}

}  // namespace kziss
