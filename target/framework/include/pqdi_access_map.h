// The memory access map every back-end shares: which parts of the target
// address space may be touched and with which bus width, so that memory
// requests are cut into pieces that never reach a forbidden address and never
// split a bus unit. Bus-width areas (a simple list and a sorted, merged
// list), inaccessible areas that can be switched off and on, an optional list
// of the only accessible areas, the mode register, and the range checks.
//
// Width codes 0-4 stand for bus units of 1, 2, 4, 8 and 16 bytes.
#pragma once

#include <cstdint>

#include "pqdi.h"
#include "pqdi_memory_map.h"

namespace kzframe {

struct AccessArea {
  uint32_t start;
  uint32_t end;
  uint32_t value;  // width code, or the inaccessible area's flag
};

inline constexpr uint32_t kAreaEnabled = 0;    // the area is inaccessible
inline constexpr uint32_t kAreaDisabled = 7;   // the area is ignored
inline constexpr uint32_t kAreaRemove = 0xFFFFFFFFu;

// Empties every table (a back-end being loaded again, or a test).
void ResetAccessMap();
// The simulator's memory map, whose unmapped areas also block
// PqdiMemCheckAccessMap (null: none).
void SetAccessMapMemoryMap(const MapList* map);

// Tables, with the results of the interface entries.
int InitAccessBusWidth();
int SetAccessBusWidth(const PqdiRange* range, uint32_t widthCode);
int InitAccessBusWidth2();
int SetAccessBusWidth2(const PqdiRange* range, uint32_t widthCode);
int GetAccessBusWidth2(int32_t index, PqdiRange* range, uint32_t* widthCode);
int ClrAccessBusWidth2(int32_t index);
int InitAccessArea();
int SetAccessArea(const TargetAddress* start, const TargetAddress* end);
int InitInaccessibleArea();
int SetInaccessibleArea(const PqdiRange* range, uint32_t flag);
int GetInaccessibleArea(int32_t index, PqdiRange* range, uint32_t* flag);
int ClrInaccessibleArea(int32_t index);
int EnableInaccessibleArea(int32_t index);
int DisableInaccessibleArea(int32_t index);
int SetModeRegister(const TargetAddress* address, uint32_t value);
int InitModeRegister();
// Writes the mode register's byte through the back-end's verify and memory
// entries; 0 when none is set.
using VerifyRead = int (*)(uint32_t* flag);
using VerifySet = int (*)(uint32_t flag);
using ByteWrite = int (*)(const TargetAddress* address, uint32_t sizeCode, uint16_t count, const void* data);
int WriteModeRegister(VerifyRead readVerify, VerifySet setVerify, ByteWrite write);

// Getters for the link back-ends.
int ModeRegisterSet();
TargetAddress ModeRegisterAddress();
uint32_t ModeRegisterValue();
int AccessListInUse();
int HasInaccessibleAreas();
const uint32_t* AccessWidthBytes();  // {1, 2, 4, 8, 0}
int BusWidthCount();
int BusWidth2Count();
int InaccessibleCount();
const AccessArea& BusWidth2Entry(int index);
const AccessArea& InaccessibleEntry(int index);

// Width at an address for n items of width code w: the width code (bit 7
// added when it differs from w) and the bytes it holds for.
uint32_t LookupWidth(uint32_t address, uint32_t items, uint32_t widthCode, uint32_t* bytes);

// Checks.
int CheckAccessMap(const TargetAddress* start, uint32_t length, uint32_t widthBytes);
int CheckForward(const TargetAddress* start, uint32_t length, TargetAddress* resume, uint32_t widthCode);
int CheckRangeForward(const PqdiRange* first, const TargetAddress* secondStart, TargetAddress* resume,
                      uint32_t widthCode);
int CheckRangeBackward(const PqdiRange* first, const TargetAddress* secondStart, TargetAddress* resume,
                       uint32_t widthCode);
// The address space in consecutive areas of attribute 7 (accessible) or 0;
// at most 66. 0, or the host's result of 264.
int PartitionAreas(uint32_t* count, UmMapArea* areas);

}  // namespace kzframe
