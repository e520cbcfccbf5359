// The QE7320 back-end's state and request builders: one emulator per
// process, reached through the communication library. The exports of
// bin/emulinkb.so are thin wrappers over these functions. Results follow the
// request builders: 0, or -1 once the failure is on the debugger's stack.
#pragma once

#include <cstdint>
#include <cstring>

#include "kzemu/event_table.h"
#include "kzemu/request.h"
#include "pqdi.h"
#include "pqdi_frame.h"

namespace kzemu::qe7320 {

// The debugger error codes the analysis layers push.
namespace err {
inline constexpr int kNotSupported = 1, kParameter = 6, kNoMemory = 264, kCannotSet = 275, kNotAligned = 285;
inline constexpr int kRunning = 1028, kNoEventNumber = 1032, kEventMode = 1034, kNotFound = 1046;
inline constexpr int kLink = 1537, kNoAdapter = 1538, kAdapterVersion = 1539;
}  // namespace err

// ------------------------------------------------------------ requests
using kzemu::Request;

// ------------------------------------------------------------ session
struct Session {
  uint32_t timeOut = 0;
  int linkKind = 0;  // the open link device's kind (kzcomm::kDeviceRS ...)
  bool monInfoValid = false;
  uint8_t monInfo[sizeof(PqdiMonitorInfo)] = {};
  // Capability flags.
  bool emlMemory = false, stubMcu = false, iCache = false, dCache = false;
  bool traceInfo = false, trace2 = false, kzex = false;
  bool cable = false, extTrace = false, realtimeMon = false, extraEvent = false;
  // The MCU settings bytes.
  uint8_t wait = 2, modeFlags = 0x01, cacheFlags = 0x06, alignFlags = 0x00, watchdog = 4;
};
Session& S();

uint32_t Chip12();  // the low 12 bits of the chip id
int DeviceOpen(int kind, const char* name, uint32_t baud, uint32_t flag);
int SetTimeOut(uint32_t value);
int InitOpen();
int InitClose();
int InitInfoMcu();
int Initialize();
int ReadMonEnvironment(void* record);
int ReadMonInf(void* record);
void FillDebInfo(PqdiDebInfo* info);
// Sends 0x18 with the given settings bytes.
int SendSettings(uint8_t wait, uint8_t modeFlags, uint8_t alignFlags, uint8_t watchdog);
int SetAutoWait(uint32_t n);
int SetDefaultAutoWait(uint32_t n);
int SetResource(uint32_t n);
int ReadResource(uint32_t* out);
int SetWatchDog(bool enable);
int ReadWatchDog(uint32_t* out);
int SetAlignMode(uint32_t a, uint32_t b);
int ReadAlignMode(uint32_t* a, uint32_t* b);
// Environment commands a debug session needs.
int InitComNumber(uint32_t kind);
int SetWatchVolt(uint32_t upper, uint32_t lower);
int ReadWatchVolt(uint32_t* upper, uint32_t* lower);
int ReadUserVolt(uint32_t* out);
int ClearTimer();

// ------------------------------------------------------------ registers
int RegRead(uint32_t id, uint32_t* value);
int RegWrite(uint32_t id, uint32_t value);
int RegReadAll(uint32_t* values, uint8_t mode);

// ------------------------------------------------------------ memory
struct MemorySettings {
  uint32_t verify = 0;
  uint32_t sendLength = 1000, receiveLength = 64;
  bool realtimeFlag = false, keepFlag = false;
  TargetAddress windowStart[2] = {{0xFFFFFFFFu, 0, 0}, {0xFFFFFFFFu, 0, 0}};
  uint32_t windowEnd[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
  uint8_t remembered[2][256] = {};
  uint8_t valid[2][32] = {}, changed[2][32] = {};
};
MemorySettings& M();
int SetSendLength(uint32_t value);
int SetReceiveLength(uint32_t value);
int MemRead(const TargetAddress* address, uint32_t sizeCode, uint16_t* count, void* buffer);
int MemWrite(const TargetAddress* address, uint32_t sizeCode, uint16_t count, const void* data);
int MemReadEib(const TargetAddress* address, void* buffer);
int MemWriteEib(const TargetAddress* address, uint8_t value);
int MemMove(const PqdiRange* source, const TargetAddress* destination, uint32_t sizeCode);
int MemCompare(PqdiCompareRecord* record, uint32_t sizeCode);
int MemSearch(PqdiRange* range, uint32_t sizeCode, const void* pattern, uint32_t length, uint32_t step);
int MemFill(const PqdiRange* range, uint32_t sizeCode, uint16_t count, const void* pattern);
int MemReadMon(uint32_t address, uint32_t sizeCode, uint16_t count, void* buffer, uint32_t path);
int MemWriteMon(uint32_t address, uint32_t sizeCode, uint16_t count, const void* data, uint32_t path);
void InitRealtimeMap();
int SetRealtimeMap(uint32_t area, const TargetAddress* start);
int ReadRealtimeMap(uint32_t area, TargetAddress* out);
int ReadRealtimeMem(uint32_t area, uint32_t sizeCode, uint8_t* buffer);
int ReadRealtimeData(uint32_t* pairs);

// ------------------------------------------------------------ run control
struct RunState {
  uint32_t runCount = 0, resetCount = 0;
  bool running = false, stepping = false;
  uint32_t lastSum = 0xFFFFFFFFu;
  uint32_t status[33] = {};
  // The layers after this one: their initial states.
  uint32_t runMode = 1, traceState = 2;  // the user's run mode, the trace control
  bool powerOnDebug = false;
  uint32_t eventMode = 0;
  // The status mark of the event layer: word 15 reads 1 until the next run.
  bool eventStatusFlag = false;
  uint32_t markRunCount = 0;
  uint32_t eventPending[2] = {};
};
RunState& R();
struct BreakState {
  TargetAddress hardAddress[8];
  bool watchArmed = false;
};
BreakState& B();
int ExecInit();
int Go();
int Step();
int StepOver();
int Abort();
int Reset();
int ReadStatus(uint32_t* record);
// Decodes an '@' reply into the status cache (the running flag follows).
void DecodeStatus(const uint8_t* reply);
int CacheControl(uint8_t which);
// The after-reset mode and the mode pin (stored by the frame's exports).
using kzframe::ResetSettings;
using kzframe::ResetMode;
// Writes the after-reset byte and the mode register, as initialisation and
// reset do.
int ApplyAfterReset();
// The environment layer's evaluation-ROM settings sent again.
int ApplyInRomEmulation();

// ------------------------------------------------------------ breaks
int SetSoftBreak(const PqdiBreakRequest* record);
int CancelSoftBreak(const PqdiBreakRequest* record, uint32_t mode);
int SetDataBreak(const PqdiBreakRequest* record);
int CancelDataBreak(const PqdiBreakRequest* record, uint32_t mode);
int SetHardBreak(const PqdiBreakRequest* record);
int CancelHardBreak(const PqdiBreakRequest* record, uint32_t mode);
int HardBreakHitCount(const PqdiBreakRequest* record);
uint32_t WatchLinkPattern(uint32_t kind, uint32_t number);
int SetWatchBreak(const PqdiWatchRequest* record);
int SetRomCBreak(const PqdiBreakRequest* record);
int CancelRomCBreak(const PqdiBreakRequest* record, uint32_t mode);
int InitRomPatchBreaks(uint32_t slots, const TargetAddress* enable, const uint32_t* base);
int SetRomPatchBreak(const PqdiBreakRequest* record);
int CancelRomPatchBreak(const PqdiBreakRequest* record, uint32_t mode);
// Before a go or step over with 1, after a failed start or a stop with 0.
int ArmRomCBreaks(int on);
int ArmRomPatchBreaks(int on);

// ------------------------------------------------------------ events
enum EventFamily { kCodeEvents, kDataEvents, kExtCodeEvents, kExtDataEvents };
using kzemu::EventOperation;
using kzemu::kCancelEvents;
using kzemu::kEnableEvents;
using kzemu::kDisableEvents;
int SetEvent(EventFamily family, void* record);
int ReadEvent(EventFamily family, uint32_t number, void* record);
int ListEvents(EventFamily family, EventOperation op, uint32_t count, const uint32_t* numbers);
int SetCodeEventMode(uint32_t mode);
uint32_t CodeEventMode();
int SetDataEventMode(uint32_t mode);
uint32_t DataEventMode();
// The trace trigger of code (data 0) or data event 1 or 2.
int SetEventTrigger(int data, uint32_t number, bool on);
bool EventTrigger(int data, uint32_t number);
int SetEventMode(uint32_t mode);
// The start and end events of measurement section pair (0-3).
void ExtEventKinds(uint32_t pair, uint32_t* start, uint32_t* end);
int SetSequencerLevel(uint32_t codeEvent, uint32_t level, const uint32_t* record);
void ReadSequencerHits(uint32_t* out);
// Reads the status and marks it changed (word 15) until the next run.
void MarkStatus();

// ------------------------------------------------------------ trace
inline constexpr uint32_t kTraceFrames = 262144;
struct TraceFrameFields {
  uint32_t kind = 0, sub = 0, address = 0, value = 0, size = 0, flags = 0, time = 0;
  // Count frames that stand for a gap in the trace (T = 0x1E) or lost
  // packets (T = 0x1F): no instructions are known there.
  bool gap = false, lost = false;
};
TraceFrameFields TraceDecode(const uint8_t* frame);
// A code frame of the cache as the coverage walk reads it, straight from
// its slot: a branch frame (sub-kind 0x30: value instructions from the
// address on) or an address frame (0x20, value 0). A and B are big-endian
// in received frames (format 1), in host order in decoded ones.
struct TraceCodeFrame {
  uint32_t sub, address, value;
};
inline bool TraceCodeOf(const uint8_t* f, bool format1, TraceCodeFrame& c) {
  const uint8_t type = f[0];
  const bool address = (type & 0x13) == 0x10, branch = (type & 0x1C) == 0x0C;
  if (!address && !branch) return false;
  uint32_t b;
  if (format1) {
    b = uint32_t(f[5]) << 24 | uint32_t(f[6]) << 16 | uint32_t(f[7]) << 8 | f[8];
  } else {
    std::memcpy(&b, f + 5, 4);
  }
  c.address = b;
  c.sub = branch ? 0x30 : 0x20;
  c.value = 0;
  if (branch) {
    if (format1) {
      c.value = uint32_t(f[3]) << 8 | f[4];  // the low 16 bits of A
    } else {
      std::memcpy(&c.value, f + 1, 4);
    }
  }
  return true;
}
// The format of the frames the cache holds (the last 'c' reply's): true
// for received 14-byte frames.
bool TraceFormat1();
void TraceResetCache();
int TraceClear();
int SendTraceSettings();
int SetTraceControl(uint32_t value);
int SetBfMode(uint32_t mode);
uint32_t BfMode();
int SetBufferFullTraceMode(uint32_t mode);
uint32_t BufferFullTraceMode();
int SetRunMode(uint32_t mode);
int SetTraceTrigger(uint32_t flag);
int SetDataArea(const TargetAddress* address, uint32_t value, uint32_t mode);
void ReadDataArea(TargetAddress* address, uint32_t* value, uint32_t* mode);
bool TraceFrameRead();
// The 'b' request alone (record: words 0, 1, 7 capacity, 8 write position).
int TraceRawStatus(uint32_t* record, uint32_t* capacity, uint32_t* writePos, bool* wrapped);
int TraceReadStatus(uint32_t* record);
uint32_t TraceFrames();
int TraceFetch(uint32_t n, uint8_t out[14]);
// Frame n and those behind it up to the end of its cache block (loaded if
// need be), 14 bytes each: their first byte and how many (at least one).
int TraceFetchSpan(uint32_t n, const uint8_t** frames, uint32_t* count);
int TraceRead(uint16_t* index, uint16_t* count, uint32_t* records);
int TraceReadSummary(uint32_t start, uint16_t* count, uint32_t* records);
int TraceSearch(const uint32_t* condition, uint32_t* result, uint32_t maximum);

// ------------------------------------------------------------ coverage
void CoverageStale();
void CoverageInitMap();
void CoverageInitArea();
void CoverageSetAttribute(uint16_t attribute);
uint16_t CoverageAttribute();
int CoverageAddArea(uint32_t first, uint32_t last);
int CoverageSetAreas(uint32_t count, const PqdiRange* areas);
int CoverageEnable();
int CoverageDisable();
bool CoverageOn();
int CoverageClear(const PqdiRange* range);
int CoverageWrite(const PqdiRange* range, const uint8_t* packed);
int CoverageRead(const PqdiRange* range, uint8_t* packed);
int CoverageCount(const PqdiRange* range, uint32_t* out);

// ------------------------------------------------------------ measurement and RAM checker
int MeasureSwitchOn();
int PfmSetMode(uint32_t mode);
uint32_t PfmMode();
int PfmSetEnable(uint32_t flag);
uint32_t PfmEnable();
int PfmClear();
int PfmReadStatus(uint32_t* status);
int PfmReadTime(uint32_t n, PerfTimeRecord* out);
int PfmReadCount(uint32_t n, uint32_t* out);
int PfmSearchTime(uint32_t n, const uint32_t* first, const uint32_t* second, uint16_t* hits);
void RamChkInitialize();
int RamChkSetInterval(uint16_t interval);
int RamChkSetEnable(bool on);
int RamChkSetAddr(uint32_t channel, const TargetAddress* address, uint32_t sizeCode, uint32_t attribute);
int RamChkGetAddr(uint32_t channel, TargetAddress* address, uint32_t* sizeCode, uint32_t* attribute);
int RamChkCancelAddr(uint32_t channel);
int RamChkGetData(void* buffer, uint32_t* size);
void RamChkCallBack(uintptr_t value);

// ------------------------------------------------------------ environment and timers
struct Environment {
  uint32_t trigMode = 0;
  uint32_t supervisor = 0, inRomMode = 0, icrSimulation = 0;
  struct InRomArea {
    TargetAddress address{};
    uint16_t value = 0;
  } inRom[2];
  uint32_t evaFlag = 0;
  uint32_t evaRecord[7] = {};
  uint32_t timerPoint[8] = {};
};
Environment& Env();
int ReadMcuFreq(uint32_t* out);
int SetBuzzer(uint32_t value);
int ReadBuzzer(uint32_t* out);
int SetTrigMode(uint32_t mode);
int ReportFpgaConfig(uint32_t value);
int SetEmlMemory(const uint32_t* record);
int SetPowerOnDebugMode(uint32_t mode);
int ReadTimer(uint32_t* record);
int SetTimerPoint(uint32_t kind, uint32_t timer, uint32_t channel);
int SendTimerPoints(uint8_t on);
int ReadTimerCount(uint32_t* record);
int ClearTimerCount();

// ------------------------------------------------------------ maintenance
int ReadConfig(int32_t* a, uint32_t* b, uint32_t* c, int32_t* d);
int ComAbort(uint8_t x, uint32_t y, uint32_t* z);
int ReadComQueue(uint32_t* count, uint8_t* bytes);
int ChangeMon(const uint16_t* number);
int RestartMon();
int LoadMon(uint8_t x, uint32_t y, const TargetAddress* address, uint16_t n, const uint8_t* data);
int LoadFpga(uint8_t x, uint32_t y, uint16_t n, const uint8_t* data);
int LoadFlexInfo(const void* record);
int GetFlexInfo(void* record);
int CancelFlashMem();
int CancelFlashMon(uint32_t m, const uint16_t* numbers);
int CancelFlashFlex(uint32_t m, const uint8_t* bytes);
int ExeConfig(uint32_t m, const uint8_t* bytes);
int CommFrame(uint8_t* buffer, uint32_t* length, uint32_t capacity);
int PrlCheckAdapter();
int PrlWriteMem(const TargetAddress* address, uint32_t sizeCode, uint32_t count, const void* data);

}  // namespace kzemu::qe7320
