// emulinkb's exports: thin wrappers over the back-end's state with the
// frame's wrapper rules (the session flag, the run-started flag, the
// results that the frame fixes), and the entries answered without work
// (catalogue.def).
#include <dlfcn.h>

#include <cstring>
#include <string>

#include "backend.h"
#include "kzcomm/debugdev.h"
#include "kzcomm/device.h"
#include "kzcomm/short_commands.h"
#include "kzcomm/trans.h"
#include "kzemu/envelope.h"
#include "kzemu/link_queries.h"
#include "kzemu/parallel.h"
#include "kzsys/version.h"
#include "pqdi.h"
#include "pqdi_access_map.h"
#include "pqdi_frame.h"
#include "pqdi_services.h"

KZ_VERSION_INFO(6, 0, 0, 0, "6, 0, 0, 0", "QE7320 emulator link", "emulinkb", "Korvane", "(C) Korvane");

namespace q = kzemu::qe7320;

namespace {
// The debug device's dialogs: bin/commdlg.so beside this module, only in a
// process that runs a Qt application (else every dialog is cancelled).
kzcomm::Asker* DialogAsker() {
  using Self = void* const*;
  const auto self = reinterpret_cast<Self>(dlsym(RTLD_DEFAULT, "_ZN16QCoreApplication4selfE"));
  if (!self || !*self) return nullptr;
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&DialogAsker), &info) || !info.dli_fname) return nullptr;
  std::string path = info.dli_fname;
  if (path.empty() || path[0] != '/') return nullptr;
  path = path.substr(0, path.rfind('/') + 1) + "commdlg.so";
  void* module = dlopen(path.c_str(), RTLD_NOW);
  using Make = kzcomm::Asker* (*)();
  const auto make = module ? reinterpret_cast<Make>(dlsym(module, "CommDlgAsker")) : nullptr;
  return make ? make() : nullptr;
}

// The emulator model behind "$$debug".
void InstallDebugDevice() {
  static kzcomm::DebugDeviceModel model;
  model.SetAsker(DialogAsker());
  kzcomm::DeviceContext c = kzcomm::CurrentDeviceContext();
  c.simulator = &model;
  kzcomm::SetDeviceContext(c);
}
}  // namespace

extern "C" {

// ------------------------------------------------------------ library
int PqdiDllInitialize(const PqdiHostTables* tables) {
  const int r = kzframe::InstallHostTables(tables);
  kzemu::InstallReplyDecoder();
  kzcomm::TransSetPolicy(kzcomm::BackEndPolicy());
  InstallDebugDevice();
  return r;
}
int PqdiDllGetDebInformation(PqdiDebInfo* info) {
  q::FillDebInfo(info);
  return 0;
}

// ------------------------------------------------------------ device
int PqdiDeviceOpenRS(const char* port, uint32_t baud, uint32_t flag) { return q::DeviceOpen(kzcomm::kDeviceRS, port, baud, flag); }
int PqdiDeviceOpenLAN(const char* host) { return q::DeviceOpen(kzcomm::kDeviceLAN, host, 0, 0); }
int PqdiDeviceOpenUSB(const char* path) { return q::DeviceOpen(kzcomm::kDeviceUSB, path, 0, 0); }
int PqdiDeviceSetTimeOut(uint32_t value) { return q::SetTimeOut(value); }
int PqdiDeviceGetTimeOut(void) { return int(q::S().timeOut); }
int PqdiEnvInitComNumber(uint32_t kind) { return q::InitComNumber(kind); }
int PqdiEnvSetSendLength(uint32_t value) { return q::SetSendLength(value); }
int PqdiEnvGetSendLength(void) { return int(q::M().sendLength); }
int PqdiEnvSetReceiveLength(uint32_t value) { return q::SetReceiveLength(value); }
int PqdiEnvGetReceiveLength(void) { return int(q::M().receiveLength); }

// ------------------------------------------------------------ session
int PqdiInitOpen(void) {
  const int r = q::InitOpen();
  if (r == 0) kzframe::SetDebugSession(true);
  return r;
}
int PqdiInitClose(void) {
  const int r = kzframe::IsDebugSession() ? q::InitClose() : 0;
  kzframe::SetDebugSession(false);
  return r;
}
int PqdiExit(void) { return 0; }
int PqdiInitInfoMCU(void) {
  q::InitInfoMcu();  // failures are only reported
  return 0;
}
int PqdiInitialize(void) { return q::Initialize(); }
int PqdiInitReadMonInf(PqdiMonitorInfo* info) { return q::ReadMonInf(info); }
int PqdiInitReadMonID(uint32_t*) { return 0; }
int PqdiInitReadMonEnvironment(PqdiMonitorEnvironment* record) { return q::ReadMonEnvironment(record); }

// ------------------------------------------------------------ chip
int PqdiEnvSetChip(uint32_t code) {
  const int r = kzframe::SetChip(code);
  return r != 0 ? r : kzemu::SetChipClass(code);
}
int PqdiEnvGetChip(void) { return int(kzemu::GetChipId()); }
int PqdiEnvGetMonitorID(void) { return int(kzemu::GetChipId()); }

// ------------------------------------------------------------ MCU settings
int PqdiKZEnvSetAutoWait(uint32_t n) { return q::SetAutoWait(n); }
int PqdiKZEnvReadAutoWait(uint32_t* out) {
  *out = q::S().wait;
  return 0;
}
int PqdiKZEnvSetDefaultAutoWait(uint32_t n) { return q::SetDefaultAutoWait(n); }
int PqdiKZEnvSetResource(uint32_t n) { return q::SetResource(n); }
int PqdiKZEnvReadResource(uint32_t* out) { return q::ReadResource(out); }
int PqdiEnvEnableWatchDog(void) { return q::SetWatchDog(true); }
int PqdiEnvDisableWatchDog(void) { return q::SetWatchDog(false); }
int PqdiEnvReadWatchDog(uint32_t* out) { return q::ReadWatchDog(out); }
int PqdiKZEnvSetAlignMode(uint32_t a, uint32_t b) { return q::SetAlignMode(a, b); }
int PqdiKZEnvReadAlignMode(uint32_t* a, uint32_t* b) { return q::ReadAlignMode(a, b); }
int PqdiKZEnvReadRFCRInfo(uint32_t* a, uint32_t* b, uint32_t* c) {
  *a = *b = *c = 0;
  return 0;
}
int PqdiKZCacheSetICache(uint32_t on) {
  q::S().cacheFlags = uint8_t(on ? q::S().cacheFlags | 0x02 : q::S().cacheFlags & ~0x02);
  return 0;
}
int PqdiKZCacheSetDCache(uint32_t on) {
  q::S().cacheFlags = uint8_t(on ? q::S().cacheFlags | 0x04 : q::S().cacheFlags & ~0x04);
  return 0;
}
// The core's settings read 1 as success.
int PqdiKZCacheReadICache(uint32_t* out) {
  *out = (q::S().cacheFlags & 0x02) ? 1 : 0;
  return 1;
}
int PqdiKZCacheReadDCache(uint32_t* out) {
  *out = (q::S().cacheFlags & 0x04) ? 1 : 0;
  return 1;
}
int PqdiKZCacheCheckICache(void) { return q::S().iCache ? 1 : 0; }
int PqdiKZCacheCheckDCache(void) { return q::S().dCache ? 1 : 0; }
int PqdiKZCacheSetICacheControl(void) { return q::CacheControl(1); }
int PqdiKZCacheSetDCacheControl(void) { return q::CacheControl(2); }
int PqdiKZEnvCheckEmlMem(uint32_t* out) {
  *out = q::S().emlMemory;
  return 0;
}
int PqdiKZEnvCheckStubMcu(uint32_t* out) {
  *out = q::S().stubMcu;
  return 0;
}
int PqdiKZEnvCheckCableConnection(uint32_t* out) {
  *out = q::S().cable;
  return 0;
}
int PqdiKZEnvCheckExtTrace(uint32_t* out) {
  *out = q::S().extTrace;
  return 0;
}
int PqdiKZEnvCheckRealTimeMon(uint32_t* out) {
  *out = q::S().realtimeMon;
  return 0;
}
int PqdiKZEnvCheckExtraEvent(uint32_t* out) {
  *out = q::S().extraEvent;
  return 0;
}
int PqdiKZEnvReadTraceInfoMCU(uint32_t* first, uint32_t* second) {
  const bool known = q::Chip12() == 354 || q::Chip12() == 356;
  *first = known && q::S().traceInfo;
  *second = known && q::S().trace2;
  return 0;
}
int PqdiKZEnvGetKZexInfo(void) { return q::S().kzex ? 1 : 0; }
int PqdiKZEnvSetWatchVolt(uint8_t upper, uint8_t lower) { return q::SetWatchVolt(upper, lower); }
int PqdiKZEnvReadWatchVolt(uint8_t* upper, uint8_t* lower) {
  uint32_t u = 0, l = 0;
  q::ReadWatchVolt(&u, &l);
  *upper = uint8_t(u);
  *lower = uint8_t(l);
  return 0;
}
int PqdiKZEnvReadUserVolt(uint32_t* out) { return q::ReadUserVolt(out); }
int PqdiEnvClearTimer(void) { return q::ClearTimer(); }

// ------------------------------------------------------------ frame settings
int PqdiEnvSetVerify(uint32_t flag) {
  q::M().verify = flag ? 1 : 0;
  return 0;
}
int PqdiEnvReadVerify(uint32_t* flag) {
  *flag = q::M().verify;
  return 0;
}
int PqdiEnvSendCommand(uint32_t, uintptr_t, uintptr_t) { return 0; }

// ------------------------------------------------------------ registers
int PqdiRegRead(uint32_t id, uint32_t* value) { return q::RegRead(id, value); }
int PqdiRegWrite(uint32_t id, uint32_t value) {
  const int r = q::RegWrite(id, value);
  if (r == 0) kzframe::SetChange(kzframe::Change::Register);
  return r;
}
int PqdiRegReadAll(uint32_t* values) { return q::RegReadAll(values, 2); }
int PqdiRegReadPS(uint32_t*) { return kzframe::ReportNotSupported(); }

// ------------------------------------------------------------ memory
int PqdiMemRead(const TargetAddress* address, uint32_t sizeCode, uint16_t* count, void* buffer) {
  return q::MemRead(address, sizeCode, count, buffer);
}
int PqdiMemWrite(const TargetAddress* address, uint32_t sizeCode, uint16_t count, const void* data) {
  return q::MemWrite(address, sizeCode, count, data);
}
int PqdiMemReadEIB(const TargetAddress* address, void* buffer) { return q::MemReadEib(address, buffer); }
int PqdiMemWriteEIB(const TargetAddress* address, uint8_t value) { return q::MemWriteEib(address, value); }
int PqdiMemMove(const PqdiRange* source, const TargetAddress* destination, uint32_t sizeCode) {
  return q::MemMove(source, destination, sizeCode);
}
int PqdiMemCompare(PqdiCompareRecord* record, uint32_t sizeCode) { return q::MemCompare(record, sizeCode); }
int PqdiMemSearch(PqdiRange* range, uint32_t sizeCode, const void* pattern, uint16_t length, uint16_t step) {
  return q::MemSearch(range, sizeCode, pattern, length, step);
}
int PqdiMemFill(const PqdiRange* range, uint32_t sizeCode, uint16_t count, const void* pattern) {
  return q::MemFill(range, sizeCode, count, pattern);
}
int PqdiMemReadMon(const TargetAddress* address, uint32_t sizeCode, uint16_t* count, void* buffer, uint32_t path) {
  return q::MemReadMon(address->offset, sizeCode, *count, buffer, path);
}
int PqdiMemWriteMon(const TargetAddress* address, uint32_t sizeCode, uint16_t count, const void* data, uint32_t path) {
  return q::MemWriteMon(address->offset, sizeCode, count, data, path);
}
const uint32_t* PqdiMemGetAccessWidthTbl(void) { return kzemu::AccessWidths(); }
int PqdiMemGetReadCnt(void) { return kzemu::RequestBytes(q::M().receiveLength); }
int PqdiMemGetReadMonCnt(void) { return kzemu::RequestBytes(q::M().receiveLength); }
int PqdiMemGetWriteCnt(void) { return kzemu::RequestBytes(q::M().sendLength); }
int PqdiMemGetWriteMonCnt(void) { return kzemu::RequestBytes(q::M().sendLength); }
int PqdiMemGetMoveCnt(void) { return kzemu::kMoveBytes; }
int PqdiMemGetCompareCnt(void) { return kzemu::kCompareBytes; }
int PqdiMemGetSearchCnt(void) { return kzemu::kSearchBytes; }
int PqdiMemGetFillCnt(void) { return kzemu::kFillBytes; }
int PqdiKZMemInitRealtimeMonMap(void) {
  q::InitRealtimeMap();
  return 0;
}
int PqdiKZMemSetRealtimeMonMap(uint32_t area, TargetAddress start) { return q::SetRealtimeMap(area, &start); }
int PqdiKZMemReadRealtimeMonMap(uint32_t area, TargetAddress* out) { return q::ReadRealtimeMap(area, out); }
int PqdiKZMemReadRealtimeMonMem(uint32_t area, uint32_t sizeCode, void* buffer) {
  return q::ReadRealtimeMem(area, sizeCode, static_cast<uint8_t*>(buffer));
}
int PqdiKZMemReadRealtimeMonData(void* pairs) { return q::ReadRealtimeData(static_cast<uint32_t*>(pairs)); }
int PqdiKZMemReadRealtimeMonValidFlag(uint32_t area, uint8_t* buffer) {
  if (area > 1) return kzframe::HostSetError(6);
  std::memcpy(buffer, q::M().valid[area], 32);
  return 0;
}
int PqdiKZMemReadRealtimeMonChangeFlag(uint32_t area, uint8_t* buffer) {
  if (area > 1) return kzframe::HostSetError(6);
  std::memcpy(buffer, q::M().changed[area], 32);
  return 0;
}
int PqdiKZMemSetRealtimeMonFlag(uint32_t flag) {
  q::M().realtimeFlag = flag != 0;
  return 0;
}
int PqdiKZMemSetKeepFlag(uint32_t flag) {
  q::M().keepFlag = flag != 0;
  return 0;
}

// ------------------------------------------------------------ run control
int PqdiExecInit(void) {
  kzframe::ClearExecStarted();
  const int r = q::ExecInit();
  kzframe::ClearExecStarted();
  return r;
}
int PqdiExecGoMCU(void) {
  const int r = q::Go();
  if (r == 0) kzframe::MarkExecStarted();
  return r;
}
int PqdiExecStepMCU(void) {
  const int r = q::Step();
  if (r == 0) kzframe::MarkExecStarted();
  return r;
}
int PqdiExecStepOverMCU(void) {
  const int r = q::StepOver();
  if (r == 0) kzframe::MarkExecStarted();
  return r;
}
int PqdiExecAbortMCU(void) { return q::Abort(); }
int PqdiExecResetMCU(uint32_t) { return q::Reset(); }
int PqdiExecReadStatusMCU(PqdiExecStatus* status) {
  const int r = q::ReadStatus(reinterpret_cast<uint32_t*>(status));
  if (r == 0 && q::R().status[0] == 2) kzframe::ClearExecStarted();
  return r;
}
int PqdiExecSetStepRange(uint32_t value) {
  kzemu::StepRange() = value;
  return 0;
}
int PqdiExecGetStepRange(void) { return int(kzemu::StepRange()); }

// ------------------------------------------------------------ breaks
int PqdiBrkSetSoft(PqdiBreakRequest* record) { return q::SetSoftBreak(record); }
int PqdiBrkCancelSoft(PqdiBreakRequest* record, uint32_t mode) { return q::CancelSoftBreak(record, mode); }
int PqdiBrkGetSoftBreakMax(void) { return 4096; }
int PqdiBrkGetDBreakMax(void) { return 2; }
int PqdiBrkGetDTrgBreakMax(void) { return 0; }
int PqdiBrkGetHardBreakMax(void) { return 5; }
int PqdiBrkGetHardTrgBreakMax(void) { return 0; }
int PqdiBrkGetWatchBreakMax(void) { return 0; }
int PqdiBrkSetData(PqdiBreakRequest* record) { return q::SetDataBreak(record); }
int PqdiBrkCancelData(PqdiBreakRequest* record, uint32_t mode) { return q::CancelDataBreak(record, mode); }
int PqdiBrkSetHard(PqdiBreakRequest* record) { return q::SetHardBreak(record); }
int PqdiBrkCancelHard(PqdiBreakRequest* record, uint32_t mode) { return q::CancelHardBreak(record, mode); }
int PqdiBrkSetWatch(void* record) { return q::SetWatchBreak(static_cast<const PqdiWatchRequest*>(record)); }
int PqdiBrkGetHitCountOfSoftBreak(const PqdiBreakRequest*, uint32_t*) { return 0; }
int PqdiBrkGetHitCountOfDataBreak(const PqdiBreakRequest*, uint32_t*) { return 0; }
int PqdiBrkGetHitCountOfHardBreak(const PqdiBreakRequest* record, uint32_t*) { return q::HardBreakHitCount(record); }
int PqdiKZBrkSetRomC(PqdiBreakRequest* record) { return q::SetRomCBreak(record); }
int PqdiKZBrkCancelRomC(PqdiBreakRequest* record, uint32_t mode) { return q::CancelRomCBreak(record, mode); }
int PqdiKZBrkInitRomPatchBreakReg(uint32_t slots, const TargetAddress* enable, const uint32_t* base) {
  return q::InitRomPatchBreaks(slots, enable, base);
}
int PqdiKZBrkSetRomPatchBreak(PqdiBreakRequest* record) { return q::SetRomPatchBreak(record); }
int PqdiKZBrkCancelRomPatchBreak(PqdiBreakRequest* record, uint32_t mode) { return q::CancelRomPatchBreak(record, mode); }

int PqdiBrkCancelWatch(void) {
  q::B().watchArmed = false;
  return 0;
}

// ------------------------------------------------------------ events
// The debugger's record comes back with the masked address and, for code
// events, the mask the request sent.
int PqdiKZEvtSetCEvent(const void* e) { return q::SetEvent(q::kCodeEvents, const_cast<void*>(e)); }
int PqdiKZEvtSetDataEvent(const void* e) { return q::SetEvent(q::kDataEvents, const_cast<void*>(e)); }
int PqdiKZEvtSetExtCEvent(const void* e) { return q::SetEvent(q::kExtCodeEvents, const_cast<void*>(e)); }
int PqdiKZEvtSetExtDataEvent(const void* e) { return q::SetEvent(q::kExtDataEvents, const_cast<void*>(e)); }
int PqdiKZEvtReadCEvent(uint32_t n, void* e) { return q::ReadEvent(q::kCodeEvents, n, e); }
int PqdiKZEvtReadDataEvent(uint32_t n, void* e) { return q::ReadEvent(q::kDataEvents, n, e); }
int PqdiKZEvtReadExtCEvent(uint32_t n, void* e) { return q::ReadEvent(q::kExtCodeEvents, n, e); }
int PqdiKZEvtReadExtDataEvent(uint32_t n, void* e) { return q::ReadEvent(q::kExtDataEvents, n, e); }
#define KZ_EVENT_LIST(family, name)                                                                         \
  int PqdiKZEvtCancel##name(uint32_t n, const uint32_t* k) { return q::ListEvents(family, q::kCancelEvents, n, k); } \
  int PqdiKZEvtEnable##name(uint32_t n, const uint32_t* k) { return q::ListEvents(family, q::kEnableEvents, n, k); } \
  int PqdiKZEvtDisable##name(uint32_t n, const uint32_t* k) { return q::ListEvents(family, q::kDisableEvents, n, k); }
KZ_EVENT_LIST(q::kCodeEvents, CEvent)
KZ_EVENT_LIST(q::kDataEvents, DataEvent)
KZ_EVENT_LIST(q::kExtCodeEvents, ExtCEvent)
KZ_EVENT_LIST(q::kExtDataEvents, ExtDataEvent)
#undef KZ_EVENT_LIST
int PqdiKZEvtGetCodeEventMaxNumber(void) { return 2; }
int PqdiKZEvtGetDataEventMaxNumber(void) { return 2; }
int PqdiKZEvtGetExtCodeEventMaxNumber(void) { return 4; }
int PqdiKZEvtGetExtDataEventMaxNumber(void) { return 4; }
int PqdiKZEvtSetCEventMode(uint32_t mode) { return q::SetCodeEventMode(mode); }
int PqdiKZEvtReadCEventMode(uint32_t* mode) {
  *mode = q::CodeEventMode();
  return 0;
}
int PqdiKZEvtSetDataEventMode(uint32_t mode) { return q::SetDataEventMode(mode); }
int PqdiKZEvtReadDataEventMode(uint32_t* mode) {
  *mode = q::DataEventMode();
  return 0;
}
int PqdiKZEvtSetMode(uint32_t mode) { return q::SetEventMode(mode); }
int PqdiKZEvtReadMode(uint32_t* mode) {
  *mode = q::R().eventMode;
  return 0;
}
int PqdiKZSeqSetSequential(uint32_t codeEvent, uint32_t level, const uint32_t* record) {
  return q::SetSequencerLevel(codeEvent, level, record);
}
int PqdiKZSeqReadLevelCount(void) { return 2; }
int PqdiKZEvtReadSeqHitCount(uint32_t* counts) {
  q::ReadSequencerHits(counts);
  return 0;
}

// ------------------------------------------------------------ trace
int PqdiKZTrcInit(void) {
  q::TraceResetCache();
  return 0;
}
int PqdiKZTrcClear(void) { return q::TraceClear(); }
int PqdiKZTrcSetControl(uint32_t value) { return q::SetTraceControl(value == 0 ? 2 : value == 1 ? 3 : value); }
int PqdiKZTrcReadControl(uint32_t* value) {
  *value = q::R().traceState;
  return 0;
}
int PqdiKZTrcSetBFMode(uint32_t mode) { return q::SetBfMode(mode); }
int PqdiKZTrcReadBFMode(uint32_t* mode) {
  *mode = q::BfMode();
  return 0;
}
int PqdiKZTrcSetBufferFullTraceMode(uint32_t mode) { return q::SetBufferFullTraceMode(mode); }
int PqdiKZTrcReadBufferFullTraceMode(uint32_t* mode) {
  *mode = q::BufferFullTraceMode();
  return 0;
}
int PqdiKZTrcSetTrigger(const uint32_t* flag) { return q::SetTraceTrigger(flag ? *flag : 0); }
int PqdiKZTrcReadTrigger(uint32_t* flag) {
  *flag = q::EventTrigger(0, 1) ? 1 : 0;
  return 0;
}
int PqdiKZTrcReadStatus(uint32_t* record, uint32_t* out) {
  const int r = q::TraceReadStatus(record);
  if (out) *out = 1;
  return r;
}
int PqdiKZTrcRead(uint16_t* index, uint16_t* count, void* records) {
  return q::TraceRead(index, count, static_cast<uint32_t*>(records));
}
int PqdiKZTrcReadSummary(uint32_t start, uint16_t* count, void* records) {
  return q::TraceReadSummary(start, count, static_cast<uint32_t*>(records));
}
int PqdiKZTrcSearch(const uint32_t* condition, uint32_t* result, uint32_t maximum) {
  return q::TraceSearch(condition, result, maximum);
}
// The back-end fills nothing; the frame's rule negates words 7 and 8.
int PqdiKZTrcReadBRStatus(uint32_t* record) {
  record[7] = uint32_t(-int32_t(record[7]));
  record[8] = uint32_t(-int32_t(record[8]));
  return 0;
}
int PqdiKZTrcReadTraceDataBufFlag(void) { return q::TraceFrameRead() ? 1 : 0; }
int PqdiKZTrcSetDataArea(const TargetAddress* address, uint32_t value, uint32_t mode) {
  return q::SetDataArea(address, value, mode);
}
int PqdiKZTrcReadDataArea(TargetAddress* address, uint32_t* value, uint32_t* mode) {
  q::ReadDataArea(address, value, mode);
  return 0;
}
int PqdiKZEnvSetRunMode(uint32_t mode) { return q::SetRunMode(mode); }
int PqdiKZEnvReadRunMode(uint32_t* mode) {
  *mode = q::R().runMode;
  return 0;
}

// ------------------------------------------------------------ coverage
int PqdiCovInitMap(void) {
  q::CoverageInitMap();
  return 0;
}
int PqdiCovInitArea(void) {
  q::CoverageInitArea();
  return 0;
}
int PqdiCovSetMapAttr(uint16_t attribute) {
  q::CoverageSetAttribute(attribute);
  return 0;
}
int PqdiCovReadMapAttr(uint32_t* attribute) {
  *attribute = q::CoverageAttribute();
  return 0;
}
int PqdiCovSetArea(uint32_t count, const PqdiRange* areas) { return q::CoverageSetAreas(count, areas); }
int PqdiCovCheckArea(const PqdiRange*) { return 1; }
int PqdiCovEnable(void) { return q::CoverageEnable(); }
int PqdiCovDisable(void) { return q::CoverageDisable(); }
int PqdiCovReadStatus(uint32_t* status) {
  *status = q::CoverageOn() ? 1 : 0;
  return 0;
}
int PqdiCovClearData(const PqdiRange* range) { return q::CoverageClear(range); }
int PqdiCovWriteData(const PqdiRange* range, const uint8_t* packed) { return q::CoverageWrite(range, packed); }
int PqdiCovReadData(const PqdiRange* range, uint8_t* packed) { return q::CoverageRead(range, packed); }
int PqdiCovReadCount(const PqdiRange* range, uint32_t* out) { return q::CoverageCount(range, out); }
int PqdiEnvReadCovMemMode(void) { return 1; }

// ------------------------------------------------------------ measurement and RAM checker
int PqdiKZPfmSetMode(uint32_t mode) { return q::PfmSetMode(mode); }
int PqdiKZPfmReadMode(uint32_t* mode) {
  *mode = q::PfmMode();
  return 0;
}
int PqdiKZPfmSetEnable(uint32_t flag) { return q::PfmSetEnable(flag); }
int PqdiKZPfmReadEnable(uint32_t* flag) {
  *flag = q::PfmEnable();
  return 0;
}
int PqdiKZPfmClear(void) { return q::PfmClear(); }
int PqdiKZPfmReadStatus(uint32_t* status) { return q::PfmReadStatus(status); }
int PqdiKZPfmReadCount(uint32_t n, uint32_t* count) { return q::PfmReadCount(n, count); }
int PqdiKZPfmReadTime(uint32_t n, void* record) { return q::PfmReadTime(n, static_cast<PerfTimeRecord*>(record)); }
int PqdiKZPfmSearchTime(uint32_t n, const uint32_t* lower, const uint32_t* upper, uint16_t* hits) {
  q::PfmSearchTime(n, lower, upper, hits);
  return 0;
}
int PqdiRamChkInitialize(void) {
  q::RamChkInitialize();
  return 0;
}
int PqdiRamChkSetInterval(uint16_t interval) { return q::RamChkSetInterval(interval); }
int PqdiRamChkEnable(void) { return q::RamChkSetEnable(true); }
int PqdiRamChkDisable(void) { return q::RamChkSetEnable(false); }
int PqdiRamChkGetMaxChannel(void) { return 8; }
int PqdiRamChkSetAddr(uint32_t channel, const TargetAddress* address, uint32_t sizeCode, uint32_t attribute) {
  return q::RamChkSetAddr(channel, address, sizeCode, attribute);
}
int PqdiRamChkGetAddr(uint32_t channel, TargetAddress* address, uint32_t* sizeCode, uint32_t* attribute) {
  return q::RamChkGetAddr(channel, address, sizeCode, attribute);
}
int PqdiRamChkCancelAddr(uint32_t channel) { return q::RamChkCancelAddr(channel); }
int PqdiRamChkGetData(void* buffer, uint32_t* size) { return q::RamChkGetData(buffer, size); }
int PqdiRamChkCallBack(uintptr_t value) {
  q::RamChkCallBack(value);
  return 0;
}

// ------------------------------------------------------------ environment
int PqdiEnvReadMCUFreq(uint32_t* out) { return q::ReadMcuFreq(out); }
int PqdiEnvSetBuzzerStatus(uint32_t value) { return q::SetBuzzer(value); }
int PqdiEnvReadBuzzerStatus(uint32_t* out) { return q::ReadBuzzer(out); }
int PqdiEnvSetTrigMode(uint32_t mode) { return q::SetTrigMode(mode); }
int PqdiEnvReadTrigMode(uint32_t* mode) {
  *mode = q::Env().trigMode;
  return 0;
}
int PqdiKZEnvReportFPGAConfig(uint32_t value) { return q::ReportFpgaConfig(value); }
int PqdiKZEnvSetEmlMemory(const uint32_t* record) { return q::SetEmlMemory(record); }
int PqdiKZEnvSetPowerONDebugMode(uint32_t mode) { return q::SetPowerOnDebugMode(mode); }
int PqdiKZEnvSetSuperVisorFlag(uint32_t flag) {
  q::Env().supervisor = flag;
  return 0;
}
int PqdiKZEnvSetInRomEmulation(uint32_t mode) {
  q::Env().inRomMode = mode;
  return 0;
}
int PqdiKZEnvSetInRomEmlInf(uint32_t number, TargetAddress address, uint16_t value) {
  if (number <= 1) q::Env().inRom[number] = {address, value};
  return 0;
}
int PqdiKZEnvSetICRSimulation(uint32_t flag) {
  q::Env().icrSimulation = flag;
  return 0;
}
int PqdiKZEnvSetEvaExtRom(uint32_t flag, const void* record) {
  q::Env().evaFlag = flag;
  if (record) std::memcpy(q::Env().evaRecord, record, sizeof q::Env().evaRecord);
  return 0;
}
int PqdiEnvGetVLIWTop(TargetAddress* address, void* units, uint32_t count, uint32_t) {
  return kzframe::FindInsGroupTop(address, units, count, q::MemRead);
}

// ------------------------------------------------------------ timers
// The frame's rule: words 0-2 cleared before the back-end reads.
int PqdiEnvReadTimer(uint32_t* record) {
  record[0] = record[1] = record[2] = 0;
  return q::ReadTimer(record);
}
int PqdiOtherGetCycle(uint32_t* record) { return q::ReadTimer(record); }
int PqdiEnvReadTimerScale(uint32_t* scale) {
  *scale = 2;
  return 0;
}
int PqdiEnvGetCycleEnable(void) { return 1; }
int PqdiKZEnvSetPerformanceTimerPoint(uint32_t kind, uint32_t timer, uint32_t channel) {
  return q::SetTimerPoint(kind, timer, channel);
}
int PqdiKZEnvReadPerformanceTimerPoint(uint32_t kind, uint32_t timer, uint32_t* channel) {
  *channel = kind <= 1 && timer < 4 ? q::Env().timerPoint[kind * 4 + timer] : 0;
  return 0;
}
int PqdiKZEnvCancelPerformanceTimerPoint(void) { return q::SendTimerPoints(0x01); }
int PqdiKZEnvDisablePerformanceTimerPoint(void) { return q::SendTimerPoints(0x00); }
int PqdiKZEnvReadPerformanceTimerCount(uint32_t* record) { return q::ReadTimerCount(record); }
int PqdiKZEnvClearPerformanceTimerCount(void) { return q::ClearTimerCount(); }

// ------------------------------------------------------------ maintenance
int PqdiInitReadConfig(int32_t* a, uint32_t* b, uint32_t* c, int32_t* d) { return q::ReadConfig(a, b, c, d); }
int PqdiInitComAbort(uint8_t x, uint32_t y, uint32_t* z) { return q::ComAbort(x, y, z); }
int PqdiInitReadComQue(uint32_t* count, uint8_t* bytes) { return q::ReadComQueue(count, bytes); }
int PqdiInitChangeMon(uint16_t* number) { return q::ChangeMon(number); }
int PqdiInitRestartMon(void) { return q::RestartMon(); }
int PqdiInitLoadMon(uint8_t x, uint32_t y, const TargetAddress* address, uint16_t n, const uint8_t* data) {
  return q::LoadMon(x, y, address, n, data);
}
int PqdiInitLoadFpga(uint8_t x, uint32_t y, uint16_t n, const uint8_t* data) { return q::LoadFpga(x, y, n, data); }
int PqdiInitLoadFlexInfo(const void* record) { return q::LoadFlexInfo(record); }
int PqdiInitGetFlexInfo(void* record) { return q::GetFlexInfo(record); }
int PqdiInitCancelFlashMem(void) { return q::CancelFlashMem(); }
int PqdiInitCancelFlashMon(uint32_t m, const uint16_t* numbers) { return q::CancelFlashMon(m, numbers); }
int PqdiInitCancelFlashFlex(uint32_t m, const uint8_t* bytes) { return q::CancelFlashFlex(m, bytes); }
int PqdiInitExeConfig(uint32_t m, const uint8_t* bytes) { return q::ExeConfig(m, bytes); }
int PqdiCommFrame(uint8_t* buffer, uint32_t* length, uint32_t capacity) { return q::CommFrame(buffer, length, capacity); }
int PqdiPrlInit(uint32_t port) {
  kzemu::PrlSetPort(port);
  return kzemu::PrlInit();
}
int PqdiPrlClose(void) { return kzemu::PrlClose(); }
int PqdiPrlSetPort(uint32_t port) {
  kzemu::PrlSetPort(port);
  return 0;
}
int PqdiPrlGetPort(void) { return int(kzemu::PrlPort()); }
int PqdiPrlSetFrameMax(uint8_t frames) {
  kzemu::PrlSetFrameMax(frames);
  return 0;
}
int PqdiPrlCheckAdapter(void) { return q::PrlCheckAdapter(); }
int PqdiPrlWriteMem(const TargetAddress* address, uint32_t sizeCode, uint32_t count, const void* data, uint32_t) {
  return q::PrlWriteMem(address, sizeCode, count, data);
}

// ------------------------------------------------------------ without work
#define KZ_NOT_SUPPORTED(name, params) \
  int name params { return kzframe::ReportNotSupported(); }
#define KZ_ACCEPTED(name, params) \
  int name params { return kzframe::ReturnZeroStub(); }
#include "catalogue.def"
#undef KZ_NOT_SUPPORTED
#undef KZ_ACCEPTED

}  // extern "C"
