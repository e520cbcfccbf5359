// The memory commands that the QE7310 and the debug monitor share, with the
// same request layouts: move '2', compare '5', search '6' and fill '7'
// (start, end, ...), each shortened by the access map and kept below the top
// of the address space; and the plan of a read or write, its item count cut
// by the access map and the top of the address space.
#pragma once

#include <cstdint>

#include "pqdi.h"

namespace kzemu {

// The running check of the back-end: 0, or the pushed 1028's result.
using RunningCheck = int (*)();

int BlockMove(RunningCheck running, const PqdiRange* source, const TargetAddress* destination);
int BlockCompare(RunningCheck running, PqdiCompareRecord* record);
int BlockSearch(RunningCheck running, PqdiRange* range, const void* pattern, uint32_t length, uint32_t step);
int BlockFill(RunningCheck running, const PqdiRange* range, uint32_t sizeCode, uint16_t count, const void* pattern);

struct TransferPlan {
  uint32_t address = 0;  // masked
  uint32_t sizeCode = 0, unit = 1;
  uint32_t count = 0;    // whole items to transfer
  uint32_t tail = 0;     // a read's bytes of the last item below the top
  bool doubled = false;  // size code 3 travels as words
  bool shortened = false, wrapped = false;
  uint32_t firstBad = 0;  // the first inaccessible address when shortened
};
TransferPlan PlanTransfer(const TargetAddress* at, uint32_t sizeCode, uint32_t count, bool read);
// The items per request of a link length (at least 1).
uint32_t ItemsPerRequest(uint32_t linkLength, uint32_t unit);

}  // namespace kzemu
