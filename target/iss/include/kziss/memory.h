// The simulator's target memory: the memory map, the 64 KB pages behind it
// (host memory, else page files), the I/O buffer [0, I/O end] and the vector
// buffer [0xFFC00, 0xFFFFF], and the three roads into it:
//  - the core's fetch, data read and data write, with attribute tests, the
//    data-break check and the simulated-port call-backs (CoreHooks);
//  - the debugger's byte and block access, which needs any attribute and
//    reports 267 for an address outside the map;
//  - raw byte access, which the other two end in, after the raw hooks of the
//    core's special registers.
// One process-wide memory, like the rest of the simulator's state.
#pragma once

#include <cstdint>
#include <string>

#include "kdv_i64.h"
#include "pqdi.h"
#include "pqdi_memory_map.h"

namespace kziss {

inline constexpr uint32_t kDefaultIoEnd = 0xFFF;
inline constexpr uint32_t kVectorStart = 0xFFC00;
inline constexpr uint32_t kVectorEnd = 0xFFFFF;
inline constexpr uint32_t kDefaultStandbyControl = 0x481;  // reserved register address

// What the core plugs into the data paths. Any member may be null.
struct CoreHooks {
  void* context = nullptr;
  // Raw-access hooks of the core's special registers (ICR array, standby
  // control register), consulted first for addresses in [rawLow, rawHigh];
  // true when the hook took the access.
  uint32_t rawLow = 1, rawHigh = 0;
  bool (*rawRead)(void* context, uint32_t address, uint8_t* byte) = nullptr;
  bool (*rawWrite)(void* context, uint32_t address, uint8_t byte) = nullptr;
  // Simulated ports: whether a port of that size code is registered there
  // (direction 0 input, consulted on reads; 1 output, on writes). The host's
  // port call-back gets kind 1 before a read and kind 2 after a write, each
  // with the core's total cycle count.
  bool (*isPort)(void* context, int direction, uint32_t address, int sizeCode) = nullptr;
  // The core's total cycle count (its low 32 bits); 0 when null.
  uint32_t (*totalCycles)(void* context) = nullptr;
  // A port call-back asked the core to stop.
  void (*requestAbort)(void* context) = nullptr;
  // Data-break check: kind 1 read, 2 write; size code -1 for the check of a
  // single byte before it is accessed (value 0), else the whole access after
  // it. The break module keeps the stop state itself.
  void (*dataBreak)(void* context, uint32_t address, int kind, int sizeCode, I64Value value) = nullptr;
  // The bit search module for word writes at 0x3F0, 0x3F4 and 0x3F8: may
  // change the address and the value.
  void (*bitSearch)(void* context, uint32_t* address, uint32_t* value) = nullptr;
};
void SetCoreHooks(const CoreHooks& hooks);

// Where memory pages come from (null: the heap); tests force page files.
void SetPageAllocator(kzframe::PageAllocator* allocator);

// ------------------------------------------------------------ life cycle
// Initialisation of PqdiInitialize: the full clear (buffers allocated when
// missing, default map). 0 or the host's result of 264.
int InitializeMemory();
// PqdiMapClear mode 1: close the open page file, release every page, zero
// both buffers, load the default map.
int FullClear();
// PqdiExit: full clear, buffers freed, page-file folder removed; 1 when
// closing the page file failed, else 0.
int ExitMemory();

void SetIoAreaEnd(uint32_t end);
uint32_t IoAreaEnd();
void SetStandbyControlAddress(uint32_t address);
uint32_t StandbyControlAddress();

// ------------------------------------------------------------ map entries
int MapSet(const UmMapArea* area);          // 0, 263, 774
int MapSetRange(uint32_t start, uint32_t end, uint8_t attr);
int MapClear(uint32_t mode, const UmMapArea* area);
int MapRead(uint32_t* count, UmMapArea* areas);  // 4 when the map is empty
int MapSearch(UmMapArea* area);
int MapMemChk(const UmMapArea* area);
uint8_t AttributeAt(uint32_t address);
const kzframe::MapList& Map();
const kzframe::PageStore& Pages();
// Bytes to the end of the mapped run holding the address; -1 unmapped.
int ContiguousRest(uint32_t address, uint32_t* rest);

// ------------------------------------------------------------ core roads
// 0 or 900 + 7; the address of a refused access is kept as the last
// access error.
int Fetch(uint32_t address, uint32_t n, uint8_t* out);
// 2^sizeCode bytes, most significant first; 0, 900 + 8 or a page-file error.
int DataRead(uint32_t address, int sizeCode, uint64_t* value);
// 0, 900 + 9 or a page-file error.
int DataWrite(uint32_t address, int sizeCode, uint64_t value);
uint32_t LastAccessError();
// The last data write {value, size code}.
void LastWrite(uint64_t* value, int* sizeCode);

// ------------------------------------------------------------ raw bytes
int RawRead(uint32_t address, uint8_t* byte);
int RawWrite(uint32_t address, uint8_t byte);
// Where the byte at the address is held, when in a buffer or a memory page
// (not a page file), for the core's direct reads; else null. Raw hooks are
// not consulted.
uint8_t* StoreByte(uint32_t address);

// ------------------------------------------------------------ debugger roads
int DebugReadByte(uint32_t address, uint8_t* byte);
int DebugWriteByte(uint32_t address, uint8_t byte);
// count << sizeCode bytes upward; stops at the first error and after the
// byte at 0xFFFFFFFF. count := whole items done.
int DebugReadBlock(uint32_t address, uint32_t sizeCode, uint16_t* count, uint8_t* buffer);
int DebugWriteBlock(uint32_t address, uint32_t sizeCode, uint16_t count, const uint8_t* data);

}  // namespace kziss
