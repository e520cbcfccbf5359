// uo: awareness of the real-time kernel. The kernel keeps no debugger
// protocol: its tables, control blocks and queues are found through their
// link-time symbols (a cache of 128 look-ups) and read out of target
// memory. Here are the readers of every object kind and queue, the field
// texts the object listings print, the kernel's system-call table with the
// issuing of a call, and the kernel's own task trace ring.
#pragma once

#include <cstdint>

#include "pqdi.h"

// ---- Symbols and tables ---------------------------------------------------------
// The cached look-up of a kernel symbol: 1 and its location when the loaded
// program has it, else 0.
int uoLookupSymbol(const char* name, TargetAddress* out);
// Where symbols come from (null: the loaded program's symbol tables).
using UoSymbolSource = int (*)(const char* name, TargetAddress* out);
void uoSetSymbolSource(UoSymbolSource source);
// Empties the cache; a nonzero flag also resets the task trace state and
// the error stack.
void uoResetSymbolCache(int flag);
uint32_t uoReadTableHeader(const char* symbol, uint32_t size);
uint32_t uoGetMaxTaskId();
uint32_t uoGetMaxSemId();
uint32_t uoGetMaxFlagId();
uint32_t uoGetMaxMbxId();
uint32_t uoGetMaxMplId();
uint32_t uoGetMaxMpfId();
uint32_t uoGetMaxCycId();
uint32_t uoGetMaxAlmId();
uint32_t uoGetPriorityLevels();

struct UoTableRef {
  uint16_t maxId;
  uint16_t entrySize;
  TargetAddress block;
  uint16_t id;
  uint8_t* entry;  // heap copy of the table entry (std::free)
};
// 0, or -1 (a missing table, an id of 0 or above the highest: nothing pushed).
int uoFindControlBlock(uint32_t id, const char* table, UoTableRef* out);

// The kernel version (the 16-bit value 6 bytes past R_version, in the
// upper half): 1, or 0 with the error stack emptied.
int uoReadVersion(uint32_t* out);
// The address of R_Istack: 0, or -1.
int uoReadStackSymbol(TargetAddress* out);
// The kernel awareness offers no kernel objects to the variable display,
// no task trace, dispatch or system-call breaks in this system.
inline int uoHasKernelObjects() { return 0; }
inline int uoHasTaskTrace() { return 0; }
inline int uoHasDispatchBreak() { return 0; }
inline int uoHasSysCallBreak() { return 0; }

// ---- Kernel debug data of the dispatch and system-call breaks -----------------------
// Both ids at most the highest task id (error 6): 0, or -1.
int uoSetDispatchBreakData(uint16_t fromTask, uint16_t toTask);
int uoSetSysCallBreakData(uint16_t code, uint16_t task);
int uoClearDispatchBreakData();
int uoClearSysCallBreakData();
// Reason 0: this system reports no kernel break.
int uoReadKernelBreakReason(uint32_t* reason, uint32_t* code, uint32_t* source, uint32_t* id);
// The kernel's break-hit bits are never read here: these do nothing.
int uoClearBreakHits();
int uoPollHook(uint32_t* out);
int uoPollStub();
int uoStubA();

// ---- Object records ----------------------------------------------------------------
struct UoTaskInfo {
  uint16_t priority, initPriority;
  uint32_t state;
  uint16_t wakeups, suspends;
  uint32_t timeout, stackPointer, stackField;
  uint16_t waitInfo;
  uint32_t block, exinf;
};
struct UoFlagWaiter {
  uint16_t task;
  uint32_t pattern;
  uint16_t mode;
};
struct UoMplWaiter {
  uint16_t task;
  uint32_t size;
};
// The waiting lists and message lists are std::free'd by the caller
// (uoFreeObject).
struct UoObjectInfo {
  uint32_t block, exinf;
  uint16_t waiterCount;
  uint16_t* waiters;          // semaphore, mailbox, fixed-size pool
  UoFlagWaiter* flagWaiters;  // event flag
  UoMplWaiter* mplWaiters;    // variable-size pool
  uint16_t count, maxCount;   // semaphore
  uint32_t pattern;           // event flag
  uint16_t messageCount;      // mailbox
  uint32_t* messages;
  uint32_t poolSize, freeSize, largest;              // variable-size pool (bytes)
  uint32_t blockSize, blockCount, freeBlocks;        // fixed-size pool
  uint32_t handler, activation, leftHigh, leftLow;   // cyclic and alarm handlers
  uint32_t timeHigh, timeLow;
};
void uoFreeObject(UoObjectInfo* info);

struct UoTimerEntry {
  uint32_t alarm;
  uint16_t number;
};
struct UoWaitEntry {
  uint32_t left;
  uint16_t task;
};
struct UoQueueInfo {
  uint16_t count;
  void* elements;  // uint16_t task ids, UoTimerEntry or UoWaitEntry (std::free)
  uint32_t head;
};

// Each: 0, -1, or an error result.
int uoReadTask(uint32_t id, UoTaskInfo* out);
int uoReadSemaphore(uint32_t id, UoObjectInfo* out);
int uoReadEventFlag(uint32_t id, UoObjectInfo* out);
int uoReadMailbox(uint32_t id, UoObjectInfo* out);
int uoReadMemPool(uint32_t id, UoObjectInfo* out);
int uoReadFixPool(uint32_t id, UoObjectInfo* out);
int uoReadCyclic(uint32_t id, UoObjectInfo* out);
int uoReadAlarm(uint32_t id, UoObjectInfo* out);
int uoReadReadyQueue(uint32_t priority, UoQueueInfo* out);
int uoReadTimerQueue32(UoQueueInfo* out);
int uoReadTimerQueue64(UoQueueInfo* out);
int uoReadTimerQueueEx(UoQueueInfo* out);

// ---- Field texts (short form when shortForm is nonzero) -------------------------
// The one-value fields, each (value, out, size, shortForm) -> 0.
#define UO_FIELD(name, shortFormat, longFormat) int name(uint32_t value, char* out, uint32_t size, int shortForm);
#include "run/kernel_fields.def"
#undef UO_FIELD
// Counts whose long form is "... NONE" for 0.
int uoFormatMbxTaskCount(uint32_t n, char* out, uint32_t size, int shortForm);
int uoFormatMplTaskCount(uint32_t n, char* out, uint32_t size, int shortForm);
int uoFormatMpfTaskCount(uint32_t n, char* out, uint32_t size, int shortForm);
int uoFormatMsgCount(uint32_t n, char* out, uint32_t size, int shortForm);
// 48-bit times (the high word's low 16 bits, then the low word).
int uoFormatLeftTime(uint32_t high, uint32_t low, char* out, uint32_t size, int shortForm);
int uoFormatCycTime(uint32_t high, uint32_t low, char* out, uint32_t size, int shortForm);
// The activation, with the time left when it is on: 0, or error 273.
int uoFormatCycState(uint32_t activation, uint32_t high, uint32_t low, char* out, uint32_t size);
int uoFormatTimerQueueEntry(const UoTimerEntry* entry, char* out, uint32_t size, int shortForm);
int uoFormatTimeoutTask(uint32_t task, uint32_t time, char* out, uint32_t size, int shortForm);
int uoFormatTimeoutTaskSplit(uint32_t task, uint32_t time, char* taskOut, char* timeOut, uint32_t size,
                             int shortForm);
int uoFormatTaskStatus(uint32_t task, uint32_t state, char* out, uint32_t size, int shortForm);
int uoFormatStackArea(uint32_t task, const UoTaskInfo* info, char* out, uint32_t size, int shortForm);
void uoFormatTimeoutCount(uint32_t state, uint32_t count, char* out, uint32_t size, int shortForm);
void uoFormatFlagWaiter(const UoFlagWaiter* w, char* out, uint32_t size, int shortForm);
int uoFormatMplWaiter(const UoMplWaiter* w, char* out, uint32_t size, int shortForm);
int uoFormatCycActivation(uint32_t activation, char* out, uint32_t size, int shortForm);
void uoFormatAlmState(const UoObjectInfo* alarm, char* out, uint32_t size, int shortForm);
void uoFormatTimeoutEntry(uint32_t task, uint32_t state, uint32_t time, char* out, uint32_t size, int shortForm);

// ---- System calls ------------------------------------------------------------------
struct UoSysCallEntry {
  uint16_t code;
  const char* name;
  uint32_t issue;     // 1: SYSTEMCALL may issue it
  uint32_t kinds[3];  // 0 none, 1 input value, 2 place of a returned value
};
inline constexpr int kUoSysCallCount = 57;
// Case-insensitive: the function code, 0 when none.
uint16_t uoFindSysCall(const char* name);
const UoSysCallEntry* uoSysCallEntry(uint16_t code);  // the terminator when none
const char* uoGetSysCallName(uint16_t code);          // null when none
const char* uoGetSysCallNameAt(int n);
const char* uoErrorName(int32_t code);                // "unknown error" when none
// The issue flag of the code's entry (0 when none), and its three
// parameter kinds (all 0 when none).
uint32_t uoFindSysCallEntry(uint16_t code);
const uint32_t* uoFindSysCallEntryOrEnd(uint16_t code);

struct UoSysCallRequest {
  uint16_t code;
  uint32_t params[3];
};
// Prepares the target to run the call: error 1283 with interrupts masked
// (nothing changed), -1 when a register or the frame cannot be set.
int uoIssueSysCall(const UoSysCallRequest* request);
// R12 = the negative function code, R4.. = the input parameters, then the
// I and S flags cleared: 0, or -1 when a register cannot be written.
int uoLoadSysCallRegisters(const UoSysCallRequest* request);
int uoSetSysCallCode(uint16_t code);
// Writes R4 + n when the kind is 1 (an input value); other kinds write nothing.
int uoSetSysCallParam(uint32_t n, uint32_t kind, uint32_t value);
// The result text of the finished call; *error the kernel's code. Ends the
// pending call. Once the stop handling has ended the call (and restored
// the registers) the text and code it read at the return are given.
int uoFormatSysCallResult(const UoSysCallRequest* request, char* out, uint32_t size, int32_t* error);
// The returned value of the calls that have one (CAN_WUP, PRCV_MSG,
// PGET_BLK, PGET_BLF); other codes leave the text unchanged.
void uoFormatSysCallValue(char* out, uint32_t size, uint16_t code, uint32_t value);
// The call-kind word of a call by an outside tool (0x9300 at start): its
// result is read from R12 with 0x9300, else from R4.
void uoSetCallKind(uint32_t word);
uint16_t uoCallResultRegister();
// The result of that call as a 64-bit value; ends the call (the context
// restored): the restore's result, or -1 when the register cannot be read.
int uoReadCallResult(I64Value* out);

// ---- Task trace ------------------------------------------------------------------
struct UoTraceFrame {
  uint8_t kind;
  uint16_t code;
  uint16_t value;
};
int uoTrcIsEnabled(int* on);
int uoTrcEnable(int on);
int uoTrcGetFrameRange(int32_t* first, int32_t* last);
int uoTrcGetFrameCount(int32_t* count);
int uoTrcReadFrame(int32_t n, UoTraceFrame* out);
int uoTrcClear();
int uoTrcReadId(uint16_t* id);
int uoTrcSetId(uint16_t id);
void uoTrcFormatHeader(char* out, uint32_t size, int32_t first, int32_t last);
// One line per frame (*lines = 1): 0.
int uoTrcFormatFrame(char* out, uint32_t size, uint32_t* lines, int32_t n, const UoTraceFrame* frame);
// The task trace display changed (the buffer was cleared).
int utIsDisplayChanged();
void utClearDisplayChanged();
