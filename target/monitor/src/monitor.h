// The monitor-debugger back-end's state and request builders: one board
// running the debug monitor per process, reached over a serial line or USB
// through the communication library. The exports of bin/monlink.so are thin
// wrappers over these functions. Results follow the request builders: 0, or
// -1 once the failure is on the debugger's stack.
#pragma once

#include <cstdint>

#include "kzemu/envelope.h"
#include "kzemu/request.h"
#include "pqdi.h"

namespace kzmon {

using kzemu::Request;

namespace err {
inline constexpr int kParameter = 6, kAddress = 13, kOutsideMap = 267, kCannotSet = 275, kNotAligned = 285;
inline constexpr int kRunning = 1028, kLink = 1537;
}  // namespace err

// Monitor error codes to debugger codes; 6 the hardware class (9219).
extern const kzemu::IceErrorRow MonitorErrorTable[];
void DecodeMonitorErrorReply(const uint8_t* reply);
// Cause byte masks to stop-reason codes; 255 when no row shares a bit.
struct StopCauseRow {
  uint8_t mask;
  uint32_t reason;
};
extern const StopCauseRow MonitorStopCauseTable[];
uint32_t StopReason(uint8_t cause);

// ------------------------------------------------------------ state
struct State {
  uint32_t goCount = 0;
  bool goPending = false;
  uint32_t status[33] = {};
  uint32_t stamp = 0xFFFFFFFFu;  // no read yet: the first one goes to the board
  // The last 0x02 reply: bytes A, B, flag F, count N and its bytes.
  uint8_t identA = 0, identB = 0, identFlag = 0, identCount = 0;
  uint8_t identBytes[255] = {};
  uint32_t stepRange = 0;
  uint32_t supervisor = 0, inRomMode = 0, icrSimulation = 0;
  struct InRomArea {
    TargetAddress address{};
    uint16_t value = 0;
  } inRom[2];
  uint32_t sendLength = 1000, receiveLength = 64;
  // The link's code of the request that failed after all its attempts (0
  // while the board answers): later requests fail at once with it until a
  // device is opened again.
  int lostLink = 0;
};
State& S();
// Back to the state at load (a new module in tests loads a new copy).
uint32_t ChipId();

// One request to the monitor: Request::Send, unless the link was lost. A
// request whose link failed after all the link's attempts marks the link
// lost and reports the communication error; every later one fails at once
// with that error, so that a board that fell silent ends each command
// instead of making each wait out the attempts again.
int Send(Request& q);

// ------------------------------------------------------------ session and run
int DeviceOpen(int kind, const char* name, uint32_t baud, uint32_t flag);
int InitOpen();
int Initialize();
void FillDebInfo(PqdiDebInfo* info);
int InitComNumber();
int SetSendLength(uint32_t value);
int SetReceiveLength(uint32_t value);
int Go();
int Step();
// record null: the refresh of the cache alone.
int ReadStatus(uint32_t* record);
int ExecInit();
// 1028 pushed while the target runs (the frame's running flag); else 0.
int RunningCheck();

// ------------------------------------------------------------ memory
int MemWrite(const TargetAddress* address, uint32_t sizeCode, uint16_t count, const void* data);
int MemRead(const TargetAddress* address, uint32_t sizeCode, uint16_t* count, void* buffer);
int MemMove(const PqdiRange* source, const TargetAddress* destination);
int MemCompare(PqdiCompareRecord* record);
int MemSearch(PqdiRange* range, const void* pattern, uint32_t length, uint32_t step);
int MemFill(const PqdiRange* range, uint32_t sizeCode, uint16_t count, const void* pattern);

// ------------------------------------------------------------ registers, breaks, timers
int RegRead(uint32_t id, uint32_t* value);
int RegWrite(uint32_t id, uint32_t value);
int RegReadAll(uint32_t* values);
int SetSoftBreak(const PqdiBreakRequest* record);
int CancelSoftBreak(const PqdiBreakRequest* record, uint32_t kind);
int ReadTimer(uint32_t* record);
int ClearTimer();

}  // namespace kzmon
