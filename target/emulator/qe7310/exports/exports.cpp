// emulinka's exports: thin wrappers over the QE7310 back-end with the
// frame's wrapper rules (the session flag, the run-started flag), and the
// entries answered without work or not built (catalogue.def). The coverage
// entries are absent: the debugger's binding does nothing for them.
#include <cstring>

#include "backend.h"
#include "kzcomm/trans.h"
#include "kzemu/link_queries.h"
#include "kzemu/parallel.h"
#include "kzsys/version.h"
#include "pqdi.h"
#include "pqdi_frame.h"
#include "pqdi_services.h"

// Exports the debugger's C entry points, many of them one call into the QE7310 back-end or the
// shared emulator code. What the wrappers add is the state around a call: the session flag follows
// open and close, the run-started flag follows starts and status reads, and a register write is
// marked as a change. Many read entries answer from the state the back-end keeps. The library
// initialisation installs the host tables, the reply decoder and the link policy that the other
// entries depend on, so it comes first.
KZ_VERSION_INFO(6, 0, 0, 0, "6, 0, 0, 0", "QE7310 emulator link", "emulinka", "Korvane", "(C) Korvane");

namespace q = kzemu::qe7310;

extern "C" {

// ------------------------------------------------------------ library
int PqdiDllInitialize(const PqdiHostTables* tables) {
  // The result is held back until the decoder and the link policy are in place, so both are
  // installed even if the host tables are refused.
  const int r = kzframe::InstallHostTables(tables);
  kzframe::SetReplyDecoder(q::DecodeQe7310ErrorReply);
  kzcomm::TransSetPolicy(kzcomm::BackEndPolicy());
  return r;
}
int PqdiDllGetDebInformation(PqdiDebInfo* info) {
  q::FillDebInfo(info);
  return 0;
}

// ------------------------------------------------------------ device
int PqdiDeviceOpenRS(const char* port, uint32_t baud, uint32_t flag) {
  // The three opens share one back-end routine and differ in the device kind. Baud rate and flag
  // matter to the serial link alone, so the LAN and USB entries pass 0 for them.
  return q::DeviceOpen(kzcomm::kDeviceRS, port, baud, flag);
}
int PqdiDeviceOpenLAN(const char* host) { return q::DeviceOpen(kzcomm::kDeviceLAN, host, 0, 0); }
int PqdiDeviceOpenUSB(const char* path) { return q::DeviceOpen(kzcomm::kDeviceUSB, path, 0, 0); }
int PqdiDeviceSetTimeOut(uint32_t value) {
  const int r = kzcomm::TransSetTimeOut(value);
  // The link layer's code is not returned as it is; it first becomes a reported debugger error.
  return r == 0 ? 0 : kzframe::ReportLinkError(r);
}
int PqdiDeviceGetTimeOut(void) { return int(kzcomm::TransGetTimeOut()); }
int PqdiEnvInitComNumber(uint32_t kind) { return q::InitComNumber(kind); }
int PqdiEnvSetSendLength(uint32_t value) { return q::SetSendLength(value); }
int PqdiEnvGetSendLength(void) { return int(q::S().sendLength); }
int PqdiEnvSetReceiveLength(uint32_t value) { return q::SetReceiveLength(value); }
int PqdiEnvGetReceiveLength(void) { return int(q::S().receiveLength); }

// ------------------------------------------------------------ session
int PqdiInitOpen(void) {
  const int r = q::InitOpen();
  // Set after success only, because PqdiInitClose uses this flag to decide whether there is
  // anything to close.
  if (r == 0) kzframe::SetDebugSession(true);
  return r;
}
int PqdiInitClose(void) {
  // Without a session the back-end is not called and the answer is 0, so closing twice does no
  // harm. The flag is cleared even when the back-end's close fails, and a further call then
  // answers 0.
  const int r = kzframe::IsDebugSession() ? q::InitClose() : 0;
  kzframe::SetDebugSession(false);
  return r;
}
int PqdiExit(void) { return 0; }
int PqdiInitInfoMCU(void) {
  q::InitInfoMcu();  // failures are only reported
  return 0;
}
// The single | runs both calls whatever either returns, and the result is 0 only if both gave 0.
// The language leaves their order open, so neither may depend on the other having run.
int PqdiInitialize(void) { return PqdiDecodeTable_fix() | q::Initialize(); }
int PqdiInitReadMonInf(PqdiMonitorInfo* info) { return q::ReadMonInf(info); }
int PqdiInitReadMonID(uint32_t* record) { return q::ReadMonId(record); }
int PqdiInitReadMonEnvironment(PqdiMonitorEnvironment*) { return 0; }

// ------------------------------------------------------------ chip
int PqdiEnvSetChip(uint32_t code) {
  // The frame decides first: a chip code it refuses never reaches the back-end, whose state then
  // stays as it was.
  const int r = kzframe::SetChip(code);
  return r != 0 ? r : q::SetChip(code);
}
int PqdiEnvGetChip(void) { return int(q::S().chipId); }
// Gives the same stored chip id as PqdiEnvGetChip.
int PqdiEnvGetMonitorID(void) { return int(q::S().chipId); }

// ------------------------------------------------------------ MCU settings
int PqdiEnvSetVerify(uint32_t flag) { return q::SetVerify(flag); }
int PqdiEnvReadVerify(uint32_t* flag) {
  *flag = q::S().verify;
  return 0;
}
int PqdiEnvEnableWatchDog(void) { return q::SetWatchDog(true); }
int PqdiEnvDisableWatchDog(void) { return q::SetWatchDog(false); }
int PqdiEnvReadWatchDog(uint32_t* out) {
  *out = q::S().watchdog ? 1 : 0;
  return 0;
}
int PqdiKZEnvSetAutoWait(uint32_t n) { return q::SetAutoWait(n); }
int PqdiKZEnvReadAutoWait(uint32_t* out) {
  *out = q::S().wait;
  return 0;
}
int PqdiKZEnvSetDefaultAutoWait(uint32_t n) {
  // The default is taken for chip 100 and values 1 to 4; anything else is ignored and still
  // answers 0. The value goes straight into the state, without the back-end's SetAutoWait.
  if (q::Chip12() == 100 && n >= 1 && n <= 4) q::S().wait = uint8_t(n);
  return 0;
}
int PqdiKZEnvSetResource(uint32_t n) { return q::SetResource(n); }
int PqdiKZEnvReadResource(uint32_t* out) {
  *out = q::Chip12() != 100 || !(q::S().resource & 0x02) ? 1 : 0;
  return 0;
}
// Bit 0 of the flags turns the pair on. The remaining bits are passed along unchanged, among them
// 0x02 and 0x04 for the two caches.
int PqdiKZEnvSetRFCRInfo(uint16_t a, uint16_t b) { return q::SetFormA(uint8_t(q::S().flags | 0x01), a, b); }
int PqdiKZEnvCancelRFCRInfo(void) {
  // Clears bit 0 alone and hands the stored pair back, so the values are not replaced by zeros
  // when the setting is turned off.
  return q::SetFormA(uint8_t(q::S().flags & ~0x01), q::S().rfcr[0], q::S().rfcr[1]);
}
// 0: the core's settings take any other result as a failure.
int PqdiKZEnvReadRFCRInfo(uint32_t* a, uint32_t* b, uint32_t* on) {
  *a = q::S().rfcr[0];
  *b = q::S().rfcr[1];
  *on = q::S().flags & 0x01;
  return 0;
}
// The first argument is the cache's bit in the flags, 0x02 here and 0x04 for the data cache; the
// read entries below test the same bits.
int PqdiKZCacheSetICache(uint32_t on) { return q::SetCache(0x02, on); }
int PqdiKZCacheSetDCache(uint32_t on) { return q::SetCache(0x04, on); }
int PqdiKZCacheReadICache(uint32_t* out) {
  // The results are the reverse of the usual ones: 1 says that the output was written, and 0 that
  // the chip is neither 99 nor 100 and the output was left alone.
  if (q::Chip12() != 99 && q::Chip12() != 100) return 0;
  *out = (q::S().flags & 0x02) ? 1 : 0;
  return 1;
}
int PqdiKZCacheReadDCache(uint32_t* out) {
  if (q::Chip12() != 99 && q::Chip12() != 100) return 0;
  *out = (q::S().flags & 0x04) ? 1 : 0;
  return 1;
}
int PqdiKZCacheCheckICache(void) { return q::S().iCacheCap ? 1 : 0; }
int PqdiKZCacheCheckDCache(void) { return q::S().dCacheCap ? 1 : 0; }
int PqdiKZEnvReadUserVolt(uint32_t* out) { return q::ReadUserVolt(out); }
int PqdiEnvSetTrigMode(uint32_t flag) { return q::SetTrigMode(flag); }
int PqdiEnvReadTrigMode(uint32_t* flag) {
  *flag = q::S().trigMode;
  return 0;
}
int PqdiKZEnvReadTraceInfoMCU(uint32_t* a, uint32_t* b) {
  // Chips other than 100 read as 0 for both values, whatever the state holds.
  const bool chip100 = q::Chip12() == 100;
  *a = chip100 && q::S().traceA;
  *b = chip100 && q::S().traceB;
  return 0;
}
int PqdiEnvReadTimerScale(uint32_t* scale) {
  *scale = 0;
  return 0;
}
int PqdiKZEnvSetEvaExtRom(uint32_t flag, const void* record) {
  q::S().evaFlag = flag;
  // The copy has the size of the state's own record, so the caller's must be at least that long. A
  // null record changes the flag and keeps the record stored before.
  if (record) std::memcpy(q::S().evaRecord, record, sizeof q::S().evaRecord);
  return 0;
}
int PqdiKZEnvGetKZexInfo(void) { return q::S().kzex ? 1 : 0; }
int PqdiKZEnvCheckEmlMem(uint32_t* out) {
  *out = 0;
  return 0;
}
int PqdiKZEnvCheckStubMcu(uint32_t* out) {
  *out = 0;
  return 0;
}
int PqdiKZEnvCheckExtraEvent(uint32_t* out) {
  *out = 0;
  return 0;
}

// ------------------------------------------------------------ mode byte
int PqdiEnvSetCycleEnable(uint32_t on) {
  // The mode settings share one byte, so the change is made on a copy that still carries the other
  // fields, and the whole is passed to SendMode. The entries for trace loss and alignment work the
  // same way, each on its own bits.
  q::ModeByte next = q::Mode();
  next.cycle = on ? 8 : 0;
  return q::SendMode(next);
}
int PqdiEnvGetCycleEnable(void) { return q::Mode().cycle ? 1 : 0; }
int PqdiKZEnvSetTraceLostBreak(uint32_t on) {
  q::ModeByte next = q::Mode();
  next.traceLost = on ? 16 : 0;
  return q::SendMode(next);
}
int PqdiKZEnvGetTraceLostBreak(void) { return q::Mode().traceLost ? 1 : 0; }
int PqdiKZEnvSetAlignMode(uint32_t a, uint32_t b) {
  q::ModeByte next = q::Mode();
  // Two independent switches: a set and b clear give 0x20, both set give 0x60.
  next.align = uint8_t((a ? 0x20 : 0) | (b ? 0x40 : 0));
  return q::SendMode(next);
}
int PqdiKZEnvReadAlignMode(uint32_t* a, uint32_t* b) {
  *a = (q::Mode().align & 0x20) ? 1 : 0;
  *b = (q::Mode().align & 0x40) ? 1 : 0;
  return 0;
}

// ------------------------------------------------------------ timers and run mode
// The frame's rule: words 0-2 cleared before the back-end reads.
int PqdiEnvReadTimer(uint32_t* record) {
  record[0] = record[1] = record[2] = 0;
  return q::ReadTimer(record);
}
// Makes the same read without clearing the words first, so whatever the back-end leaves unwritten
// keeps the caller's contents.
int PqdiOtherGetCycle(uint32_t* record) { return q::ReadTimer(record); }
int PqdiEnvClearTimer(void) { return q::ClearTimer(); }
int PqdiKZEnvSetRunMode(uint32_t mode) { return q::SetRunMode(mode); }
int PqdiKZEnvReadRunMode(uint32_t* mode) { return q::ReadRunMode(mode); }

// ------------------------------------------------------------ registers
int PqdiRegRead(uint32_t id, uint32_t* value) { return q::RegRead(id, value); }
int PqdiRegWrite(uint32_t id, uint32_t value) {
  const int r = q::RegWrite(id, value);
  // The change is marked after a successful write only; a refused one leaves the frame's view of
  // the registers as it was.
  if (r == 0) kzframe::SetChange(kzframe::Change::Register);
  return r;
}
int PqdiRegReadAll(uint32_t* values) { return q::RegReadAll(values); }

// ------------------------------------------------------------ memory
int PqdiMemRead(const TargetAddress* address, uint32_t sizeCode, uint16_t* count, void* buffer) {
  return q::MemRead(address, sizeCode, count, buffer);
}
int PqdiMemWrite(const TargetAddress* address, uint32_t sizeCode, uint16_t count, const void* data) {
  return q::MemWrite(address, sizeCode, count, data);
}
int PqdiMemReadEIB(const TargetAddress* address, void* buffer) {
  // The back-end takes the count by pointer, so the fixed count of one needs a variable of its
  // own.
  uint16_t one = 1;
  return q::MemRead(address, 0, &one, buffer);
}
int PqdiMemWriteEIB(const TargetAddress* address, uint8_t value) { return q::MemWrite(address, 0, 1, &value); }
int PqdiMemMove(const PqdiRange* source, const TargetAddress* destination, uint32_t) {
  return q::MemMove(source, destination);
}
int PqdiMemCompare(PqdiCompareRecord* record, uint32_t) { return q::MemCompare(record); }
int PqdiMemSearch(PqdiRange* range, uint32_t, const void* pattern, uint16_t length, uint16_t step) {
  return q::MemSearch(range, pattern, length, step);
}
int PqdiMemFill(const PqdiRange* range, uint32_t sizeCode, uint16_t count, const void* pattern) {
  return q::MemFill(range, sizeCode, count, pattern);
}
int PqdiMemReadMon(const TargetAddress* address, uint32_t sizeCode, uint16_t* count, void* buffer, uint32_t flag) {
  // Monitor access passes on the offset alone; the other members of the address are not used.
  return q::MemReadMon(address->offset, sizeCode, count, buffer, flag);
}
int PqdiMemWriteMon(const TargetAddress* address, uint32_t sizeCode, uint16_t count, const void* data, uint32_t flag) {
  return q::MemWriteMon(address->offset, sizeCode, count, data, flag);
}
const uint32_t* PqdiMemGetAccessWidthTbl(void) { return kzemu::AccessWidths(); }
// Computed from the current receive length, so the answer can change after
// PqdiEnvSetReceiveLength. The write counts below depend on the send length in the same way.
int PqdiMemGetReadCnt(void) { return kzemu::RequestBytes(q::S().receiveLength); }
int PqdiMemGetReadMonCnt(void) { return kzemu::RequestBytes(q::S().receiveLength); }
int PqdiMemGetWriteCnt(void) { return kzemu::RequestBytes(q::S().sendLength); }
int PqdiMemGetWriteMonCnt(void) { return kzemu::RequestBytes(q::S().sendLength); }
int PqdiMemGetMoveCnt(void) { return kzemu::kMoveBytes; }
int PqdiMemGetCompareCnt(void) { return kzemu::kCompareBytes; }
int PqdiMemGetSearchCnt(void) { return kzemu::kSearchBytes; }
int PqdiMemGetFillCnt(void) { return kzemu::kFillBytes; }
int PqdiEnvGetVLIWTop(TargetAddress* address, void* units, uint32_t count, uint32_t) {
  // The search for the group's start is the frame's; it gets the back-end's memory read as a
  // callback.
  return kzframe::FindInsGroupTop(address, units, count, q::MemRead);
}
int PqdiEnvSendCommand(uint32_t, uintptr_t, uintptr_t) { return 0; }

// ------------------------------------------------------------ run control
int PqdiExecInit(void) {
  kzframe::ClearExecStarted();
  // The back-end has its own running flag beside the frame's, and both have to be cleared for the
  // two to agree.
  q::R().running = false;
  kzframe::ClearExecStarted();
  return 0;
}
int PqdiExecGoMCU(void) {
  const int r = q::Go();
  // Marked only when the start succeeded. The shared ROM break code refuses to set or cancel while
  // this flag is on, so marking a failed start would block those calls. Both step entries follow
  // the same rule.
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
// The run-started flag is not touched here; it is cleared by a later status read or by
// PqdiExecInit.
int PqdiExecAbortMCU(void) { return q::Abort(); }
int PqdiExecResetMCU(uint32_t) { return q::Reset(); }
int PqdiExecReadStatusMCU(PqdiExecStatus* status) {
  const int r = q::ReadStatus(reinterpret_cast<uint32_t*>(status));
  // Looks at the back-end's own copy of the status, and only after a successful read, since a
  // failed one tells nothing new about the target. A first word of 2 ends the run for the frame.
  if (r == 0 && q::R().status[0] == 2) kzframe::ClearExecStarted();
  return r;
}
int PqdiExecSetStepRange(uint32_t value) {
  // StepRange returns a reference to a static, so the assignment sets the value that
  // PqdiExecGetStepRange returns; before the first call that is 1.
  kzemu::StepRange() = value;
  return 0;
}
int PqdiExecGetStepRange(void) { return int(kzemu::StepRange()); }

// ------------------------------------------------------------ breaks
int PqdiBrkSetSoft(PqdiBreakRequest* record) { return q::SetSoftBreak(record); }
int PqdiBrkCancelSoft(PqdiBreakRequest* record, uint32_t mode) { return q::CancelSoftBreak(record, mode); }
int PqdiBrkSetHard(PqdiBreakRequest* record) { return q::SetHardBreak(record); }
int PqdiBrkCancelHard(PqdiBreakRequest* record, uint32_t mode) { return q::CancelHardBreak(record, mode); }
int PqdiBrkGetSoftBreakMax(void) { return 8192; }
int PqdiBrkGetHardBreakMax(void) { return 5; }
int PqdiKZBrkSetRomC(PqdiBreakRequest* record) { return q::SetRomCBreak(record); }
int PqdiKZBrkCancelRomC(PqdiBreakRequest* record, uint32_t mode) { return q::CancelRomCBreak(record, mode); }
int PqdiKZBrkSetRomPatchBreak(PqdiBreakRequest*) { return kzframe::HostSetError(q::err::kCannotSet); }

// ------------------------------------------------------------ events
int PqdiKZEvtSetCEvent(const void* e) { return q::SetEvent(false, const_cast<void*>(e)); }
int PqdiKZEvtSetDataEvent(const void* e) { return q::SetEvent(true, const_cast<void*>(e)); }
int PqdiKZEvtReadCEvent(uint32_t n, void* e) { return q::ReadEvent(false, n, e); }
int PqdiKZEvtReadDataEvent(uint32_t n, void* e) { return q::ReadEvent(true, n, e); }
// Each use defines three entries for one family, such as PqdiKZEvtCancelCEvent,
// PqdiKZEvtEnableCEvent and PqdiKZEvtDisableCEvent, which differ only in the operation passed on.
#define KZ_EVENT_LIST(data, name)                                                                              \
  int PqdiKZEvtCancel##name(uint32_t n, const uint32_t* k) { return q::ListEvents(data, kzemu::kCancelEvents, n, k); } \
  int PqdiKZEvtEnable##name(uint32_t n, const uint32_t* k) { return q::ListEvents(data, kzemu::kEnableEvents, n, k); } \
  int PqdiKZEvtDisable##name(uint32_t n, const uint32_t* k) { return q::ListEvents(data, kzemu::kDisableEvents, n, k); }
KZ_EVENT_LIST(false, CEvent)
KZ_EVENT_LIST(true, DataEvent)
#undef KZ_EVENT_LIST
int PqdiKZEvtGetCodeEventMaxNumber(void) { return 2; }
int PqdiKZEvtGetDataEventMaxNumber(void) { return 2; }
// One 'U' a run; a failed read leaves both words as they were.
int PqdiKZEvtReadSeqHitCount(uint32_t* counts) {
  q::ReadHits(counts);
  return 0;
}
// A null pointer is accepted and sets the trigger value 0.
int PqdiKZTrcSetTrigger(const uint32_t* value) { return q::SetTrigger(value ? *value : 0); }
int PqdiKZTrcReadTrigger(uint32_t* value) {
  *value = q::E().trigger[0][0];
  return 0;
}

// ------------------------------------------------------------ event modes and trace state
int PqdiKZEvtSetCEventMode(uint32_t mode) { return q::SetCodeEventMode(mode); }
int PqdiKZEvtReadCEventMode(uint32_t* mode) {
  *mode = q::E().codeMode;
  return 0;
}
int PqdiKZEvtSetDataEventMode(uint32_t mode) { return q::SetDataEventMode(mode); }
int PqdiKZEvtReadDataEventMode(uint32_t* mode) {
  *mode = q::E().dataMode;
  return 0;
}
int PqdiKZTrcSetControl(uint32_t value) { return q::SetTraceControl(value); }
int PqdiKZTrcReadControl(uint32_t* value) {
  *value = q::T().control;
  return 0;
}
int PqdiKZTrcSetBFMode(uint32_t mode) { return q::SetBfMode(mode); }
int PqdiKZTrcReadBFMode(uint32_t* mode) {
  *mode = q::T().bfMode;
  return 0;
}
int PqdiKZTrcClear(void) { return q::TraceClear(); }
int PqdiKZTrcReadStatus(uint32_t* record, uint32_t* out) {
  const int r = q::TraceReadStatus(record);
  // The second output is optional and gets 1 even when the status read failed, so the return value
  // alone tells the outcome.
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
// Nothing to fill: the interface layer negates words 7 and 8 on the way back.
int PqdiKZTrcReadBRStatus(uint32_t*) { return 0; }
int PqdiKZTrcSetDataArea(const TargetAddress* address, uint32_t value, uint32_t mode) {
  return q::SetDataArea(address, value, mode);
}
// Hands back the three values kept in the trace state, with no exchange.
int PqdiKZTrcReadDataArea(TargetAddress* address, uint32_t* value, uint32_t* mode) {
  *address = q::T().area;
  *value = q::T().areaValue;
  *mode = q::T().areaMode;
  return 0;
}

int PqdiPrlInit(uint32_t port) {
  // The port has to be stored first, because PrlInit takes no argument and opens the stored one.
  kzemu::PrlSetPort(port);
  return kzemu::PrlInit();
}
int PqdiPrlClose(void) { return kzemu::PrlClose(); }
int PqdiPrlSetPort(uint32_t port) {
  // Stores the number only; a port that is already open stays in use until PqdiPrlInit runs again.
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

int PqdiCommFrame(uint8_t* buffer, uint32_t* length, uint32_t capacity) {
  // The buffer serves both ways: its first byte is the command code, the rest the data, and the
  // reply overwrites it up to the capacity. The length is updated to the bytes copied.
  return kzemu::RawFrame(buffer, length, capacity);
}

// ------------------------------------------------------------ answers
int PqdiKZEvtReadMode(uint32_t* mode) {
  *mode = 0;
  return 0;
}
int PqdiKZTrcReadTraceDataBufFlag(void) { return 1; }
int PqdiRamChkGetData(void*, uint32_t* size) {
  // The size is set to 0 along with the failure, so a caller that looks only at the size finds no
  // data.
  if (size) *size = 0;
  return -1;
}

// ------------------------------------------------------------ without work
#define KZ_NOT_SUPPORTED(name, params) \
  int name params { return kzframe::ReportNotSupported(); }
// The catalogue included below expands these two macros into complete functions, so they must be
// defined before it, and it must stay inside the extern "C" block for its entries to get C
// linkage. The params argument brings its own parentheses, which lets a list with commas pass as
// one macro argument.
#define KZ_ACCEPTED(name, params) \
  int name params { return kzframe::ReturnZeroStub(); }
#include "catalogue.def"
#undef KZ_NOT_SUPPORTED
#undef KZ_ACCEPTED

}  // extern "C"
