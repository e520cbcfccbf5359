// simlink's exports of the memory map and the memory entries.
#include "kziss/memory.h"
#include "kziss/memory_ops.h"
#include "pqdi.h"
#include "pqdi_frame.h"
#include "simlink.h"

namespace {
const uint32_t kAccessWidths[4] = {1, 2, 4, 0};

int Changed(int result) {
  simlink::MemoryChanged();
  if (result == 0) kzframe::SetChange(kzframe::Change::Memory);
  return result;
}
}  // namespace

extern "C" {

// ------------------------------------------------------------ memory map
int PqdiMapRead(uint32_t* count, UmMapArea* areas) {
  *count = 0;
  return kziss::MapRead(count, areas);
}
int PqdiMapSet(UmMapArea* area) { return Changed(kziss::MapSet(area)); }
int PqdiMapClear(uint32_t mode, UmMapArea* area) { return Changed(kziss::MapClear(mode, area)); }
int PqdiMapSch(UmMapArea* area) { return Changed(kziss::MapSearch(area)); }
int PqdiMapMemChk(const UmMapArea* area) { return kziss::MapMemChk(area); }
int PqdiMapChkGuard(void) { return 1; }
int PqdiMapChkSetInfo(void) { return 1; }  // the simulator holds the map itself
int PqdiMapChkAccessGuard(void) { return 1; }

// ------------------------------------------------------------ memory
int PqdiMemRead(const TargetAddress* address, uint32_t sizeCode, uint16_t* count, void* buffer) {
  return kziss::MemRead(address, sizeCode, count, buffer);
}
int PqdiMemWrite(const TargetAddress* address, uint32_t sizeCode, uint16_t count, const void* data) {
  return kziss::MemWrite(address, sizeCode, count, data);
}
int PqdiMemMove(const PqdiRange* source, const TargetAddress* destination, uint32_t) {
  return kziss::MemMove(source, destination);
}
int PqdiMemCompare(PqdiCompareRecord* record, uint32_t) { return kziss::MemCompare(record); }
int PqdiMemSearch(PqdiRange* range, uint32_t, const void* pattern, uint16_t length, uint16_t step) {
  return kziss::MemSearch(range, pattern, length, step);
}
int PqdiMemFill(const PqdiRange* range, uint32_t sizeCode, uint16_t count, const void* pattern) {
  return kziss::MemFill(range, sizeCode, count, pattern);
}
int PqdiMemSetWatchInf(void) {
  kziss::SetWatch();
  return 0;
}
int PqdiMemClearWatchInf(void) {
  kziss::ClearWatch();
  return 0;
}
int PqdiMemGetWatchInf(void) { return kziss::GetWatch(); }

int PqdiMemGetReadCnt(void) { return 1000; }
int PqdiMemGetWriteCnt(void) { return 1000; }
int PqdiMemGetMoveCnt(void) { return 32768; }
int PqdiMemGetCompareCnt(void) { return 32768; }
int PqdiMemGetSearchCnt(void) { return 32768; }
int PqdiMemGetFillCnt(void) { return 32768; }
int PqdiMemFuncAccessBusWidth(void) { return 1; }
const uint32_t* PqdiMemGetAccessWidthTbl(void) { return kAccessWidths; }
int PqdiMemCheckHighSpeedAccess(void) { return 0; }
int PqdiMemGetReadMonCnt(void) { return 0; }
int PqdiMemGetWriteMonCnt(void) { return 0; }
int PqdiMemReadHighSpeed(const TargetAddress*, uint32_t, uint32_t* count) {
  *count = 0;
  return -1;
}
int PqdiMemWriteHighSpeed(const TargetAddress*, uint32_t, uint32_t* count) {
  *count = 0;
  return -1;
}

}  // extern "C"
