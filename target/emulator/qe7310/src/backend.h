// The QE7310 back-end's state and request builders: one emulator per
// process, reached through the communication library. The exports of
// bin/emulinka.so are thin wrappers over these functions. Results follow the
// request builders: 0, or -1 once the failure is on the debugger's stack.
#pragma once

#include <cstdint>
#include <vector>

#include "kzemu/envelope.h"
#include "kzemu/event_table.h"
#include "kzemu/request.h"
#include "kzemu/reset_follow_up.h"
#include "pqdi.h"
#include "pqdi_frame.h"

namespace kzemu::qe7310 {

using kzemu::Request;

namespace err {
inline constexpr int kNotSupported = 1, kParameter = 6, kAddress = 13, kOutsideMap = 267, kCannotSet = 275;
inline constexpr int kNotAligned = 285, kRunning = 1028, kLink = 1537;
inline constexpr int kWrongMonitor = 9218, kMonitorVersion = 9220;
}  // namespace err

// The QE7310's error codes in the emulator's row order; 6 the hardware class.
extern const kzemu::IceErrorRow Qe7310ErrorTable[];
void DecodeQe7310ErrorReply(const uint8_t* reply);

// ------------------------------------------------------------ session and settings
struct Settings {
  uint32_t chipId = 0;  // 98, 99 or 100; 0 before a good chip class
  uint8_t flags = 6;    // bit 0 RFCR, 1 instruction cache, 2 data cache
  uint16_t rfcr[2] = {0xC13C, 0xC13C};
  uint8_t wait = 2, resource = 1;
  bool iCacheCap = false, dCacheCap = false, traceA = false, traceB = false, kzex = false;
  uint32_t verify = 0, trigMode = 0;
  bool watchdog = true;
  bool monInfoValid = false;
  uint8_t major = 0, minor = 0;
  int32_t monInfoFirst = 0;
  uint32_t sendLength = 1000, receiveLength = 64;
  uint32_t evaFlag = 0;
  uint32_t evaRecord[7] = {};
};
Settings& S();
uint32_t Chip12();
int SetChip(uint32_t chipClass);
int DeviceOpen(int kind, const char* name, uint32_t baud, uint32_t flag);
int InitOpen();
int Initialize();
int InitInfoMcu();
int InitClose();
int ReadMonInf(PqdiMonitorInfo* record);
int ReadMonId(uint32_t* record);
void FillDebInfo(PqdiDebInfo* info);
int InitComNumber(uint32_t kind);
int SetSendLength(uint32_t value);
int SetReceiveLength(uint32_t value);
int SendFormA();
// Form A with these flags and RFCR words, kept when the emulator takes it.
int SetFormA(uint8_t flags, uint16_t rfcr0, uint16_t rfcr1);
int SendFormB(uint8_t wait, uint8_t resource);
int ReadCapabilities();
int SetVerify(uint32_t flag);
// The memory, register and verify requests of the reset follow-up.
const kzemu::ResetAccess& ResetAccess();
int SetTrigMode(uint32_t flag);
int SetWatchDog(bool on);
int SetAutoWait(uint32_t n);
int SetResource(uint32_t n);
int SetCache(uint8_t bit, uint32_t on);
int ReadUserVolt(uint32_t* out);

// ------------------------------------------------------------ run control and registers
struct RunState {
  uint32_t runCount = 0, resetCount = 0, lastSum = 0xFFFFFFFFu;
  bool running = false, stepping = false;
  uint32_t status[33] = {};
};
RunState& R();
int Go();
int Step();
int StepOver();
int Abort();
int Reset();
int ReadStatus(uint32_t* record);
// The ROM C-breaks over the QE7310's memory commands (armed around go and
// step over, disarmed at the stop).
int SetRomCBreak(const PqdiBreakRequest* record);
int CancelRomCBreak(const PqdiBreakRequest* record, uint32_t mode);
void DecodeStatus(const uint8_t* reply);
// 1028 pushed while the target runs; else 0.
int RunningCheck();
int RegRead(uint32_t id, uint32_t* value);
int RegWrite(uint32_t id, uint32_t value);
int RegReadAll(uint32_t* values);

// ------------------------------------------------------------ memory
int MemRead(const TargetAddress* address, uint32_t sizeCode, uint16_t* count, void* buffer);
int MemWrite(const TargetAddress* address, uint32_t sizeCode, uint16_t count, const void* data);
int MemMove(const PqdiRange* source, const TargetAddress* destination);
int MemCompare(PqdiCompareRecord* record);
int MemSearch(PqdiRange* range, const void* pattern, uint32_t length, uint32_t step);
int MemFill(const PqdiRange* range, uint32_t sizeCode, uint16_t count, const void* pattern);
int MemReadMon(uint32_t address, uint32_t sizeCode, uint16_t* count, void* buffer, uint32_t flag);
int MemWriteMon(uint32_t address, uint32_t sizeCode, uint16_t count, const void* data, uint32_t flag);
// The parallel-port download: "CENTRO" at 0x41000000 by 0xD5; one '0'
// request of the call's own address, size code and data per frame.
int PrlCheckAdapter();
// The download request: 0x30, address, size code, item count, the data and
// the first two data bytes again. Empty when it does not fit one message.
std::vector<uint8_t> PrlDownloadRequest(uint32_t address, uint32_t sizeCode, uint32_t count, const uint8_t* data);
int PrlWriteMem(const TargetAddress* address, uint32_t sizeCode, uint32_t count, const void* data);

// ------------------------------------------------------------ breaks and the mode byte
uint8_t KindByte(const PqdiBreakRequest* record);
int SetSoftBreak(const PqdiBreakRequest* record);
int CancelSoftBreak(const PqdiBreakRequest* record, uint32_t mode);
int SetHardBreak(const PqdiBreakRequest* record);
int CancelHardBreak(const PqdiBreakRequest* record, uint32_t mode);
// Before every start: a remembered K = 1 hardware break is sent again from
// the second start on.
void ResendHardBreak();
struct ModeByte {
  uint8_t runType = 0, cycle = 8, traceLost = 0, align = 0;
  uint32_t userRunMode = 1;
  uint8_t Value() const { return uint8_t(runType | cycle | traceLost | align); }
};
ModeByte& Mode();
int SendMode(const ModeByte& next);

// ------------------------------------------------------------ event modes and trace state
struct EventState {
  uint32_t codeMode = 0, dataMode = 0;
  uint32_t passCount[2] = {};
  uint32_t trigger[2][2] = {};  // [code, data][number - 1]
  uint32_t hits[2] = {};
  uint32_t hitKey = 0xFFFFFFFFu;  // the run count the hit counts were read at
};
EventState& E();
int SetEvent(bool data, void* record);
int ReadEvent(bool data, uint32_t n, void* record);
int ListEvents(bool data, kzemu::EventOperation op, uint32_t count, const uint32_t* numbers);
// The pass count of code event n (1, 2) when it is set and enabled, else 0.
uint32_t EnabledPassCount(uint32_t n);
int SetTrigger(uint32_t value);
// The sequencer hit counts of levels 0 and 1, one 'U' per run.
int ReadHits(uint32_t* out);
int SetCodeEventMode(uint32_t mode);
int SetDataEventMode(uint32_t mode);
struct TraceState {
  uint32_t control = 2, bfMode = 0, runFlag = 1;
  TargetAddress area{};
  uint32_t areaValue = 0, areaMode = 0;
  // Instruction-fetch merging across reads: the bytes still to come of the
  // last instruction read and the address of the last code frame.
  int32_t fetchLeft = 0;
  uint32_t lastFetch = 0;
  // The frame whose read continues that merging; -1 when none does (a read
  // of another frame first walks the frames before it again).
  int64_t nextFrame = -1;
};
TraceState& T();
int SendTraceControl(uint32_t control, uint32_t bfMode, uint32_t runFlag);
int SetTraceControl(uint32_t value);
int SetBfMode(uint32_t mode);
int SetDataArea(const TargetAddress* address, uint32_t value, uint32_t mode);
int TraceClear();
// 's': the status record's words 1, 7 and 8.
int TraceReadStatus(uint32_t* record);
// 'u': frames of PQDI_TRACE_FRAME_WORDS words, summaries of
// PQDI_TRACE_SUMMARY_WORDS; count in, delivered out.
int TraceRead(uint16_t* index, uint16_t* count, uint32_t* records);
int TraceReadSummary(uint32_t start, uint16_t* count, uint32_t* records);
// 'v' over windows of 33 frames: result[0] done, result[1] hits, result[2..]
// their frame numbers.
int TraceSearch(const uint32_t* condition, uint32_t* result, uint32_t maximum);

// ------------------------------------------------------------ timers and run mode
int ReadTimer(uint32_t* record);
int ClearTimer();
int SetRunMode(uint32_t mode);
int ReadRunMode(uint32_t* mode);

}  // namespace kzemu::qe7310
