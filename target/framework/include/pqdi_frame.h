// The target-interface frame that every debugger back-end links: the copied
// host call-back tables and their call-throughs, the error conventions, chip
// code and class, the frame's flags, architecture constants, and the address,
// byte-order, message-field and file helpers. Plain process-wide state without
// locks: the debugger calls a back-end's entries one at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kdv_i64.h"
#include "pqdi.h"

namespace kzframe {

// ------------------------------------------------------------ host tables
// Copies every entry of the eight tables (the console table may be null,
// leaving its entries empty). Returns 0.
int InstallHostTables(const PqdiHostTables* tables);
// Forgets the copied tables (a back-end being unloaded, or a test).
void ResetFrame();

// Call-throughs: each passes its arguments on and returns the entry's result.
// They must not be called before InstallHostTables, except the console ones,
// which answer -1 for an empty entry.
int HostIsBreakAt(const TargetAddress* address);
int HostSetBreak(void* breakRecord);
int HostDeleteBreakAt(const TargetAddress* address);
int HostSetTempBreak(const TargetAddress* address, int kind);
int HostReadRegister(uint32_t id, uint32_t* value);
int HostReadPC(uint32_t* value);
void* HostGetRegisterTable();
int HostSetError(int code);
int HostSetErrorText(int code, const char* text);
int HostSetErrorValue(int code, const I64Value* value);
int HostSetErrorAddress(int code, uint32_t address);  // the value form with an address
int HostDiscardError(int code);
int HostClearErrors();
int HostRemoveError(int index);
int HostGetErrorCount();
int HostOutputLine(const char* text);
int HostOutputLineRouted(const char* text);
int HostProgressCheckAbort();
int HostProgressStep(uint32_t count);
int HostProgressEnd();
int HostProgressSetRange(uint32_t total);
int HostProgressMonitorLoad(uint32_t count, int waitFlag, const char* fileName);
int HostLineRangeOfAddress(const TargetAddress* address, PqdiRange* range);
int HostFindLineAt(const TargetAddress* address, PqdiLineRecord* line);
int HostFindLine(PqdiLineRecord* line, const TargetAddress* address, int mode);
int HostSymbolText(const TargetAddress* address, char* text);  // text of 2049 bytes
int HostAddressRangeOfLine(const PqdiSourceLine* line, PqdiRange* range, uint32_t* extra);
int HostIsCapabilitySet(int capability);
int HostPendingInterrupt();
int HostAcknowledgeInterrupt(int number);
int HostAdvanceTime(uint32_t cycles);
int HostAfterInstruction(uint32_t cycles);
uint32_t HostCyclesToNextEvent();
int HostDelayedInterruptVeto();
int HostPortAccess(const TargetAddress* address, int kind, int sizeCode, uint32_t value);
// The copied table 6 itself, for a simulator core that calls its entries on
// every instruction (valid after InstallHostTables, until the next one).
const PqdiPortCallbacks& HostPortTable();
int HostConsoleSetDisabled(int flag);
int HostConsoleGetChar();
int HostConsoleGetString(char* buffer, uint32_t count);
int HostConsolePutChar(int c);
int HostConsolePutString(const char* text);

// ------------------------------------------------------------ error conventions
// An unsupported entry: error 1 on the debugger's stack, its result (-1).
int ReportNotSupported();
// An entry accepted with nothing to do.
int ReturnZeroStub();
// 0 and the block, or error 264 and its result.
int AllocBuffer(size_t size, void** out);
void FreeBuffer(void** block);

struct LinkErrorRow {
  int32_t code;
  uint16_t message;
};
// Link error codes of the link-based back-ends to debugger message ids; the
// row {-1, 1537} ends it and catches every code without a row.
extern const LinkErrorRow LinkErrorTable[];
// Pushes the row's message id with the code as text "(%d)"; returns the
// host's result.
int ReportLinkError(int32_t code);
// The reply check of a link transaction: 0 when the result and reply byte 0
// are 0; every failure is reported and answers -1.
int CheckReply(int32_t result, const uint8_t* reply);
// The back-end's own decoder of error replies (nothing in the simulator).
using ReplyDecoder = void (*)(const uint8_t* reply);
void SetReplyDecoder(ReplyDecoder decoder);

// ------------------------------------------------------------ chip
inline constexpr uint32_t kNoChipClass = 0xFFFFFFFFu;
// Validates and stores the chip code and its class; error 6 for an invalid
// code, leaving the earlier class.
int SetChip(uint32_t code);
uint32_t GetChipCode();
uint32_t GetChipClass();
uint32_t GetChipClassEx();

// ------------------------------------------------------------ flags
enum class Change { Memory, Register, Pc, SelectedRegister, BusStatus };
void SetChange(Change which);
void ClearChange(Change which);
int GetChange(Change which);
void SetDebugSession(bool on);
int IsDebugSession();
void MarkExecStarted();
void ClearExecStarted();
int IsExecStarted();
void SetTargetResource(bool on);
int IsTargetResource();

// The after-reset mode and the mode pin that the debugger stores
// (PqdiEnvSetResetAfterMode, PqdiEnvSetModePin) for the back-end's reset.
struct ResetSettings {
  bool afterSet = false;
  TargetAddress afterAddress{};
  uint32_t afterValue = 0;
  uint32_t modePin = 0;
};
ResetSettings& ResetMode();

// ------------------------------------------------------------ constants
constexpr uint32_t GetMaxAddress() { return 0xFFFFFFFFu; }
constexpr uint32_t GetInsAlignMask() { return 0xFFFFFFFEu; }
constexpr uint32_t GetInsGroupStepLimit() { return 4; }
constexpr uint32_t GetInsUnitSize() { return 6; }
constexpr uint32_t GetIntLevelCount() { return 64; }
constexpr uint32_t GetAllAttrMask() { return 4095; }
constexpr uint32_t GetIlMax() { return 31; }
constexpr uint32_t GetIlmShift() { return 16; }
constexpr int IsBigEndianTarget() { return 1; }
constexpr uint32_t GetFrameConstant8193() { return 8193; }

// Fills the fixed architecture description (word 12: the back-end's data).
void FillArchInfo(PqdiArchInfo* info, void* backEndData);
// Fills the debugger description for a back-end of the given debug type.
void FillDebInfo(PqdiDebInfo* info, uint32_t debugType);

// ------------------------------------------------------------ address helpers
void AlignInsAddress(TargetAddress* address);
// Moves the address down by n; error 13 when it would pass 0.
int SubtractFromAddress(TargetAddress* address, uint32_t n);
void ClearValue(I64Value* value);
int IsNoCodeAddress(const TargetAddress* address);
inline TargetAddress MakeAddress(uint32_t offset) { return TargetAddress{offset, 0, 0}; }

// ------------------------------------------------------------ target order
void PutTarget16(uint8_t* out, uint16_t value);
void PutTarget32(uint8_t* out, uint32_t value);
void PutTarget64(uint8_t* out, I64Value value);
uint16_t GetTarget16(const uint8_t* in);
uint32_t GetTarget32(const uint8_t* in);
I64Value GetTarget64(const uint8_t* in);

// ------------------------------------------------------------ message fields
// Big-endian fields of link messages; each returns the position behind what
// it wrote or read.
uint8_t* PutMsg32(uint8_t* out, uint32_t value);
uint8_t* PutMsg16(uint8_t* out, uint16_t value);
uint8_t* PutMsgAddress(uint8_t* out, const TargetAddress* address);
uint8_t* PutMsgRange(uint8_t* out, const PqdiRange* range);
const uint8_t* GetMsg16(const uint8_t* in, uint16_t* value);
const uint8_t* GetMsg32(const uint8_t* in, uint32_t* value);
const uint8_t* GetMsgAddress(const uint8_t* in, TargetAddress* address);
uint32_t CopyBytes(uint8_t* out, const uint8_t* in, uint32_t n);
uint32_t CopyString(char* out, const char* in);    // with terminator; length without
uint32_t AppendString(char* out, const char* in);  // length of the joined text

// ------------------------------------------------------------ file helpers
// One file open at a time, held by the frame.
uint32_t FileSize(const char* path);  // 0xFFFFFFFF: cannot be opened or empty
int FileOpen(const char* path, const char* mode);
int FileClose();
// Reads until room bytes are stored, the end or an error; an odd count at
// the end is padded with one 0xFF byte while room remains.
int FileRead(uint32_t room, uint32_t* count, uint8_t* buffer);

}  // namespace kzframe
