// monlink's exports: thin wrappers over the monitor back-end with the
// frame's wrapper rules (the session flag, the run-started flag), and the
// entries answered without work (catalogue.def).
#include <cstring>

#include "kzcomm/short_commands.h"
#include "kzcomm/trans.h"
#include "kzsys/version.h"
#include "monitor.h"
#include "pqdi.h"
#include "pqdi_frame.h"
#include "pqdi_services.h"

KZ_VERSION_INFO(6, 0, 0, 0, "6, 0, 0, 0", "Monitor debugger link", "monlink", "Korvane", "(C) Korvane");

namespace m = kzmon;

namespace {
int NoRomBreak() { return kzframe::HostSetError(m::err::kCannotSet); }
}  // namespace

extern "C" {

// ------------------------------------------------------------ library
int PqdiDllInitialize(const PqdiHostTables* tables) {
  const int r = kzframe::InstallHostTables(tables);
  kzframe::SetReplyDecoder(m::DecodeMonitorErrorReply);
  kzcomm::TransSetPolicy(kzcomm::BackEndPolicy());
  return r;
}
int PqdiDllGetDebInformation(PqdiDebInfo* info) {
  m::FillDebInfo(info);
  return 0;
}

// ------------------------------------------------------------ device
int PqdiDeviceOpenRS(const char* port, uint32_t baud, uint32_t flag) {
  return m::DeviceOpen(kzcomm::kDeviceRS, port, baud, flag);
}
int PqdiDeviceOpenUSB(const char* path) { return m::DeviceOpen(kzcomm::kDeviceUSB, path, 0, 0); }
int PqdiDeviceSetTimeOut(uint32_t value) {
  const int r = kzcomm::TransSetTimeOut(value);
  return r == 0 ? 0 : kzframe::ReportLinkError(r);
}
int PqdiDeviceGetTimeOut(void) { return int(kzcomm::TransGetTimeOut()); }
int PqdiEnvInitComNumber(uint32_t) { return m::InitComNumber(); }
int PqdiEnvSetSendLength(uint32_t value) { return m::SetSendLength(value); }
int PqdiEnvGetSendLength(void) { return int(m::S().sendLength); }
int PqdiEnvSetReceiveLength(uint32_t value) { return m::SetReceiveLength(value); }
int PqdiEnvGetReceiveLength(void) { return int(m::S().receiveLength); }

// ------------------------------------------------------------ session
int PqdiInitOpen(void) {
  const int r = m::InitOpen();
  if (r == 0) kzframe::SetDebugSession(true);
  return r;
}
int PqdiInitClose(void) {
  kzframe::SetDebugSession(false);
  return 0;
}
int PqdiExit(void) { return 0; }
int PqdiInitInfoMCU(void) { return 0; }
int PqdiInitialize(void) { return PqdiDecodeTable_fix() | m::Initialize(); }
// The monitor information is never read from the board: zeros.
int PqdiInitReadMonInf(PqdiMonitorInfo* info) {
  std::memset(info, 0, sizeof *info);
  return 0;
}

// ------------------------------------------------------------ chip
int PqdiEnvSetChip(uint32_t code) { return kzframe::SetChip(code); }
int PqdiEnvGetChip(void) { return int(m::ChipId()); }
int PqdiEnvGetMonitorID(void) { return int(m::ChipId()); }

// ------------------------------------------------------------ frame settings
int PqdiEnvSendCommand(uint32_t, uintptr_t, uintptr_t) { return 0; }
int PqdiEnvGetVLIWTop(TargetAddress* address, void* units, uint32_t count, uint32_t) {
  return kzframe::FindInsGroupTop(address, units, count, m::MemRead);
}

// ------------------------------------------------------------ registers
int PqdiRegRead(uint32_t id, uint32_t* value) { return m::RegRead(id, value); }
int PqdiRegWrite(uint32_t id, uint32_t value) {
  const int r = m::RegWrite(id, value);
  if (r == 0) kzframe::SetChange(kzframe::Change::Register);
  return r;
}
int PqdiRegReadAll(uint32_t* values) { return m::RegReadAll(values); }

// ------------------------------------------------------------ memory
int PqdiMemRead(const TargetAddress* address, uint32_t sizeCode, uint16_t* count, void* buffer) {
  return m::MemRead(address, sizeCode, count, buffer);
}
int PqdiMemWrite(const TargetAddress* address, uint32_t sizeCode, uint16_t count, const void* data) {
  return m::MemWrite(address, sizeCode, count, data);
}
int PqdiMemMove(const PqdiRange* source, const TargetAddress* destination, uint32_t) {
  return m::MemMove(source, destination);
}
int PqdiMemCompare(PqdiCompareRecord* record, uint32_t) { return m::MemCompare(record); }
int PqdiMemSearch(PqdiRange* range, uint32_t, const void* pattern, uint16_t length, uint16_t step) {
  return m::MemSearch(range, pattern, length, step);
}
int PqdiMemFill(const PqdiRange* range, uint32_t sizeCode, uint16_t count, const void* pattern) {
  return m::MemFill(range, sizeCode, count, pattern);
}
const uint32_t* PqdiMemGetAccessWidthTbl(void) {
  static const uint32_t kWidths[] = {1, 2, 4, 0, 0};
  return kWidths;
}
// The block sizes themselves.
int PqdiMemGetReadCnt(void) {
  uint32_t send = 0, receive = 0;
  kzcomm::ReadComNumber(&send, &receive);
  return int(receive);
}
int PqdiMemGetWriteCnt(void) {
  uint32_t send = 0, receive = 0;
  kzcomm::ReadComNumber(&send, &receive);
  return int(send);
}
int PqdiMemGetMoveCnt(void) { return 64; }
int PqdiMemGetCompareCnt(void) { return 64; }
int PqdiMemGetSearchCnt(void) { return 64; }
int PqdiMemGetFillCnt(void) { return 3072; }

// ------------------------------------------------------------ run control
int PqdiExecInit(void) {
  kzframe::ClearExecStarted();
  const int r = m::ExecInit();
  kzframe::ClearExecStarted();
  return r;
}
int PqdiExecGoMCU(void) {
  const int r = m::Go();
  if (r == 0) kzframe::MarkExecStarted();
  return r;
}
int PqdiExecStepMCU(void) {
  const int r = m::Step();
  if (r == 0) kzframe::MarkExecStarted();
  return r;
}
int PqdiExecReadStatusMCU(PqdiExecStatus* status) {
  const int r = m::ReadStatus(reinterpret_cast<uint32_t*>(status));
  // A lost link leaves no run on the board to wait for.
  if ((r == 0 && m::S().status[0] == 2) || (r != 0 && m::S().lostLink)) kzframe::ClearExecStarted();
  return r;
}
int PqdiExecSetStepRange(uint32_t value) {
  m::S().stepRange = value;
  return 0;
}
int PqdiExecGetStepRange(void) { return int(m::S().stepRange); }

// ------------------------------------------------------------ breaks
int PqdiBrkSetSoft(PqdiBreakRequest* record) { return m::SetSoftBreak(record); }
int PqdiBrkCancelSoft(PqdiBreakRequest* record, uint32_t kind) { return m::CancelSoftBreak(record, kind); }
int PqdiBrkGetSoftBreakMax(void) { return 16; }
int PqdiKZBrkSetRomC(PqdiBreakRequest*) { return NoRomBreak(); }
int PqdiKZBrkSetRomPatchBreak(PqdiBreakRequest*) { return NoRomBreak(); }

// ------------------------------------------------------------ timers and environment
// The frame's rule: words 0-2 cleared before the back-end reads.
int PqdiEnvReadTimer(uint32_t* record) {
  record[0] = record[1] = record[2] = 0;
  return m::ReadTimer(record);
}
int PqdiOtherGetCycle(uint32_t* record) { return m::ReadTimer(record); }
int PqdiEnvClearTimer(void) { return m::ClearTimer(); }
int PqdiEnvReadTimerScale(uint32_t* scale) {
  *scale = 0;
  return 0;
}
int PqdiEnvReadMCUFreq(uint32_t* out) {
  *out = 0;
  return 0;
}
int PqdiEnvGetCycleEnable(void) { return 1; }
int PqdiEnvReadWatchDog(uint32_t* out) {
  *out = 1;
  return 0;
}
int PqdiKZEnvReadResource(uint32_t* out) {
  *out = 1;
  return 0;
}
int PqdiKZEnvCheckEmlMem(uint32_t* out) {
  *out = 0;
  return 0;
}
int PqdiKZEnvCheckStubMcu(uint32_t* out) {
  *out = 0;
  return 0;
}
int PqdiKZEnvSetSuperVisorFlag(uint32_t flag) {
  m::S().supervisor = flag;
  return 0;
}
int PqdiKZEnvSetInRomEmulation(uint32_t mode) {
  m::S().inRomMode = mode;
  return 0;
}
int PqdiKZEnvSetInRomEmlInf(uint32_t number, TargetAddress address, uint16_t value) {
  if (number <= 1) m::S().inRom[number] = {address, value};
  return 0;
}
int PqdiKZEnvSetICRSimulation(uint32_t flag) {
  m::S().icrSimulation = flag;
  return 0;
}

// ------------------------------------------------------------ events, trace, RAM checker
int PqdiKZEvtReadMode(uint32_t* mode) {
  *mode = 0;
  return 0;
}
int PqdiKZTrcReadTraceDataBufFlag(void) { return 1; }
int PqdiRamChkGetData(void* buffer, uint32_t* size) {
  (void)buffer;
  if (size) *size = 0;
  return -1;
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
