// The QE7320 back-end's state and request builders: one emulator per
// process, reached through the communication library. The exports of
// bin/emulinkb.so are thin wrappers over these functions. Results follow the
// request builders: 0, or -1 once the failure is on the debugger's stack.
#pragma once

#include <cstdint>

#include "pqdi.h"

namespace kzemu::qe7320 {

// ------------------------------------------------------------ requests
// One request over the link: the bytes are put in order (multi-byte fields
// big-endian), Send exchanges them and checks the reply.
class Request {
 public:
  explicit Request(uint8_t code);
  Request& Byte(uint8_t value);
  Request& Half(uint16_t value);
  Request& Word(uint32_t value);
  Request& Bytes(const uint8_t* data, uint32_t n);
  int Send();
  // The reply after the exchange (byte 0 the status) and its length.
  const uint8_t* Reply() const;
  int32_t ReplyLength() const;
  uint32_t ReplyWord(int32_t at) const;  // 0 past the reply's end
};

// ------------------------------------------------------------ session
struct Session {
  uint32_t timeOut = 0;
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
int DeviceClose();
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
  uint32_t stepRange = 1;
  uint32_t status[33] = {};
  // The layers after this one: their initial states.
  uint32_t runMode = 0, traceState = 0;
  bool powerOnDebug = false;
  uint32_t eventMode = 0;
  bool eventStatusFlag = false;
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
// The after-reset mode and the mode pin (stored by the environment exports).
struct ResetSettings {
  bool afterSet = false;
  TargetAddress afterAddress{};
  uint32_t afterValue = 0;
  uint32_t modePin = 0;
};
ResetSettings& ResetMode();
// Writes the after-reset byte and the mode register, as initialisation and
// reset do.
int ApplyAfterReset();
// The environment layer's evaluation-ROM settings sent again (none stored
// yet: 0).
int ReapplyEvaluationRom();

// ------------------------------------------------------------ breaks
int SetSoftBreak(const PqdiBreakRequest* record);
int CancelSoftBreak(const PqdiBreakRequest* record, uint32_t mode);

}  // namespace kzemu::qe7320
