// ub: breakpoints. One list of code and data breaks in address order with
// their numbers, counted against the target's limits (software, hardware,
// ROM and data breaks), the three temporary breaks of the run control
// (go-till 1, call return 2, step-over 3) with a shadow slot each for the
// user break they displace, the ROM collection areas, the kernel breaks of
// the real-time OS support, and the break condition table with its link to
// one break or event. Results 0, 4 (not found) or an error (-1 after a push).
#pragma once

#include <cstdint>

#include "kdv_i64.h"
#include "pqdi.h"

enum UbBreakKind : uint32_t {
  UB_CODE = 0,
  UB_GO_TILL = 1,
  UB_CALL_RETURN = 2,
  UB_STEP_OVER = 3,
  UB_DATA = 4,
};

struct UbBreakRecord {
  TargetAddress address;  // 0-2
  uint32_t enabled;       // 3
  uint32_t hardware;      // 4
  uint32_t hitCount[3];   // 5-7
  uint32_t access;        // 8: data breaks, 1 read, 2 write
  uint32_t valueCompare;  // 9: data breaks, compare the value (nonzero)
  I64Value dataValue;     // 10-12
  uint32_t dataCompare;   // 13: 0 stop when equal, else when different
  int32_t dataSize;       // 14: size code (0 byte, 1 halfword, 2 word, 3 eight bytes, -1 any)
  I64Value dataMask;      // 15-17
  uint32_t word18, word19;
  uint32_t conditionLink;    // 20
  uint32_t conditionNumber;  // 21
  uint32_t word22, word23;
  uint32_t rom;              // 24
  uint32_t spare;            // 25
};
static_assert(sizeof(UbBreakRecord) == 26 * 4, "a break record is 26 words");

struct UbBreakEntry {
  uint32_t number;
  uint32_t kind;
  uint32_t slot;
  UbBreakRecord record;
  UbBreakEntry* next;
};

// The size code "any" of a data break as the engine and the back-end keep
// it (a break of any size is checked on every byte accessed, without a
// value compare); a setup file writes it as 5.
inline constexpr int32_t kUbSizeAny = -1;
inline constexpr int32_t kUbSetupSizeAny = 5;
int32_t ubSizeFromSetup(int32_t code);
int32_t ubSizeToSetup(int32_t code);

// ---- Setting and removing ------------------------------------------------------------
int ubSetBreak(UbBreakRecord* record);
int ubSetBreakEx(UbBreakRecord* record, uint32_t number);
int ubSetDataBreak(UbBreakRecord* record);
int ubSetDataBreakEx(UbBreakRecord* record, uint32_t number);
int ubSetBreakAt(const TargetAddress* address);
int ubSetBreakFromWindow(const TargetAddress* address, uint32_t count);
int ubSetTempBreak(const TargetAddress* address);
int ubSetTempBreakKind(const TargetAddress* address, int kind);
int ubDeleteBreak(const TargetAddress* address);
int ubDeleteDataBreak(const TargetAddress* address);
int ubDeleteBreakAt(const TargetAddress* address);
int ubClearTempBreakKind(int kind);
int ubClearTempBreak();
int ubClearStepBreak();
int ubEnableBreak(const TargetAddress* address);
int ubDisableBreak(const TargetAddress* address);
int ubEnableDataBreak(const TargetAddress* address);
int ubDisableDataBreak(const TargetAddress* address);
int ubEnableBreakAt(const TargetAddress* address);
int ubDisableBreakAt(const TargetAddress* address);
void ubResetBreaks();

// ---- Data-watch breaks (the extended event unit) ------------------------------------
// The record of a data-watch break (18 words): state (read back 1 enabled,
// -1 disabled), the code event's address, the data event's address and
// its mask (all ones: none), size (0 byte, 1 half-word, 2 word, 3 any),
// access (1 read, 2 write, 3 both), value compare, not-equal, the value
// and its mask (I64Values). A break's number is its event slot (1-4).
inline constexpr int kUbWatchWords = 18;
enum UbWatchWord : int {
  UB_WATCH_STATE = 0, UB_WATCH_CODE = 1, UB_WATCH_DATA = 4, UB_WATCH_MASK = 7, UB_WATCH_SIZE = 8,
  UB_WATCH_ACCESS = 9, UB_WATCH_COMPARE = 10, UB_WATCH_NOT_EQUAL = 11, UB_WATCH_VALUE = 12,
  UB_WATCH_VALUE_MASK = 15,
};
// Sets the break in the first free slot (a break at the same code address
// is replaced); error 295 when no slot is free.
int ubSetEventBreak(const uint32_t* use);
int ubGetEventBreakCount();
// The break of the slot; -1 when the slot holds none.
int ubGetEventBreakAt(uint32_t slot, uint32_t* use);
// By the record's code address; error 296 when no break has it.
int ubCancelEventBreak(const uint32_t* use);
int ubEnableEventBreak(const uint32_t* use);
int ubDisableEventBreak(const uint32_t* use);
void ubResetEventBreaks();
// The number of event slots (4).
int utGetSlotCount();
void ubResetSpecialBreaks();

// ---- Queries -----------------------------------------------------------------------------
int ubIsBreakAt(const TargetAddress* address);
// An enabled software or ROM code break, or on a target other than the
// emulator a temporary break (the single step off it before a go).
int ubIsStepOffBreakAt(const TargetAddress* address);
// A set and enabled break of any code kind (code break or temporary).
int ubHasEnabledBreakAt(const TargetAddress* address);
int ubGetBreakStateAt(const TargetAddress* address, uint32_t* hardware);
int ubGetBreakState(const TargetAddress* address, uint32_t* hardware);
int ubLookupBreakAt(UbBreakEntry** out, const TargetAddress* address, uint32_t kind);
int ubGetBreak(int n, UbBreakRecord* out);
int ubGetDataBreak(int n, UbBreakRecord* out);
int ubFindBreak(uint32_t number, UbBreakRecord* out);
int ubFindDataBreak(uint32_t number, UbBreakRecord* out);
uint32_t ubGetBreakNumberAt(const TargetAddress* address);
uint32_t ubGetDataBreakNumberAt(const TargetAddress* address);
int ubGetTempKindAt(const TargetAddress* address);
const UbBreakEntry* ubGetFirstBreak();
int ubCountBreaks();
int ubCountDataBreaks();
int ubGetBreakCount();
int ubGetHardBreakCount();
int ubGetSoftBreakCount();
int ubGetDataBreakCount();
int ubGetFreeHardBreaks();
int ubGetFreeSoftBreaks();
int ubGetBreakKindMask();
// The same for a debug type (0 emulator, 1 simulator, else monitor).
int ubBreakKindMaskOf(int debug_type);
int ubCheckBreakAddress(const TargetAddress* address);
int ubIsBreakChanged();
void ubClearBreakChanged();

// ---- ROM collection areas ---------------------------------------------------------------
int ubGetRomCollectionMax();
uint32_t ubGetRomCollectionState(int n);
void ubSetRomCollectionState(int n, uint32_t state);
int ubReadRomCollection(int n, uint32_t* number, uint32_t* state, uint32_t* value);

void ubSetDefaultHardBreak(uint32_t value);
uint32_t ubIsDefaultHardBreak();

// ---- Kernel breaks ------------------------------------------------------------------------
int ubSetDispatchBreak(uint16_t fromTask, uint16_t toTask);
int ubSetSysCallBreak(uint16_t function, uint16_t task);
int ubClearDispatchBreak();
int ubClearSysCallBreak();
// Both kernel breaks forgotten without a write to the kernel (a new program).
void ubForgetKernelBreaks();
int ubEnableDispatchBreak();
int ubDisableDispatchBreak();
int ubEnableSysCallBreak();
int ubDisableSysCallBreak();
int ubGetDispatchBreak(uint16_t* fromTask, uint16_t* toTask);
int ubGetSysCallBreak(uint16_t* function, uint16_t* task);
int ubIsDispatchBreakSet(int32_t* state);
int ubIsSysCallBreakSet(int32_t* state);
int ubHasDispatchBreak();

// ---- Outside tool ---------------------------------------------------------------------------
uint32_t ubFindToolBreak(const TargetAddress* address);
uint32_t ubFindToolDataBreak(const TargetAddress* address);
int ubCheckToolBreakTarget();
void ubClearAddressBit0(TargetAddress* address);

// Fills the break call-back table that the core hands to the back-end.
void ubFillBreakCallbacks(PqdiBreakCallbacks* table);

// ---- Break conditions ---------------------------------------------------------------------------
using UbConditionHook = void (*)(const TargetAddress* address);
struct UbCondition {
  int32_t number;        // 0 the slot; -1 none
  int32_t linkedKind;    // 6 code break or event, 7 data break or event, -1 none
  int32_t linkedNumber;  // -1 none
  TargetAddress address;
  UbConditionHook hook;
  uint32_t kind;         // 2 or 3
  uint32_t isRegister;
  uint32_t sizeCode;
  I64Value value;
  TargetAddress memory;  // for a register: offset = register id, isBit = mask
};
struct UbWatchRequest {
  uint32_t eventKind;
  uint32_t eventNumber;
  uint32_t registerIndex;
  TargetAddress address;
  uint32_t mask;
  I64Value value;
  uint32_t sizeCode;
  uint32_t isRegister;
  uint32_t kind;
};
static_assert(sizeof(UbWatchRequest) == 13 * 4, "the watch request is 13 words");

int ubResetConditions();
int ubAddCondition(const UbCondition* record);
int ubGetCondition(UbCondition* record);
int ubiSetCondition(int32_t number, int32_t eventKind, int32_t eventNumber, const TargetAddress* address,
                    UbConditionHook hook);
int ubiCheckCondition(int32_t number);
int ubReleaseCondition(int32_t number);
int ubRunConditionHook(const UbCondition* record);
uint32_t ubGetConditionMode();
void ubSetConditionMode(uint32_t mode);
int ubConditionsBeforeRun();
int ubConditionsAfterRun();
int ubConditionStub1();
int ubConditionStub2();
