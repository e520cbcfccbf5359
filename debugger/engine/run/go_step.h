// ug: execution control. ugRunRequest starts one go, step or step over
// (with a repeat count and a source-line mode, and the special execution
// list of the outside-tool interface); the execution thread then calls
// ugPollRun until the run has ended. The poll gives the target a slice,
// reads the stop record, continues a run where it must (the next step, the
// go after stepping off a breakpoint), ends a target function call, asks
// the outside tool's report hook, and at the real end removes the run's
// temporary breaks and refreshes the registers.
#pragma once

#include <cstdint>

#include "pqdi.h"

enum : int { UG_GO = 1, UG_STEP = 2, UG_STEP_OVER = 3 };

// Stop reasons the run control uses.
enum : uint32_t {
  UG_REASON_ABORT = 1,
  UG_REASON_BREAK = 5,
  UG_REASON_HARD_BREAK = 6,
  UG_REASON_DATA_BREAK = 7,
  UG_REASON_STEP = 11,
  UG_REASON_BAD_CALL_END = 18,
  UG_REASON_CALL = 253,
  UG_REASON_STEP_COMMAND = 254,
  UG_REASON_UNKNOWN = 255,
};

// One item of the special execution list.
struct UgSpecialEntry {
  uint32_t target;      // 1 memory, 0 register
  uintptr_t where;      // address, or the register name (text)
  uint32_t sizeCode;    // 0 byte, 1 halfword, 2 word
  uint32_t before;      // 1: applied before the run
  uint32_t beforeValue, beforeOp, beforeMask;
  uint32_t restoreTiming;  // 1 or 2: applied after the run (2 also saves)
  uint32_t restoreValue, restoreOp, restoreMask;
};

int ugRunRequest(int mode, int lineMode, uint32_t count, uint32_t options);
void ugBeginRun(int mode, int lineMode, uint32_t count, uint32_t options);
int ugEndRun(const TargetAddress* stopAddress);
int ugInitExecution();
int ugAbortRun();
int ugResetTarget(uint32_t kind);
int ugIsRunning();
int ugGetRunArgument();
int ugGetLastExecKind();
// Whether the instruction with the opcode halfword calls (decoded with the
// instruction set's tables): 0 no, 1 a call (or software interrupt), 2 a
// call with a delay slot.
int ugCallKind(uint16_t opcode, int set);
// Starts the go proper (used by the poll and by target function calls).
int ugStartGo();

// ---- Special execution ----------------------------------------------------------
int ugSetSpecialExecution(uint32_t stepFirst, uint32_t n, const UgSpecialEntry* entries);
void ugClearSpecialExecution();
void ugEnableSpecialExecution();
void ugDisableSpecialExecution();
int ugIsSpecialExecution();
void ugResetToolExecution();

// ---- Polling and the stop record -----------------------------------------------------
int ugPollRun();
// Up to limit polls of a running run, ending after the first that fails,
// leaves a stop pending or ends the run, and after every poll with the
// emulator (which sleeps in it); that poll's result.
int ugPollRunBatch(int limit);
int ugIsStopPending();
// The back-end's own entries of PqdiExecOneMCU and PqdiExecReadStatusMCU,
// for the polls of the run now active when they answer exactly as the
// table's cells would (both or neither; the start and end of a run forget
// them). With the simulator a batch then calls them straight.
void ugSetPollEntries(int (*one)(), int (*status)(PqdiExecStatus*));
// Reads the status and, for a stopped target, normalises the reason.
int ugReadStopStatus(PqdiExecStatus* record);
const char* ugRunStateText(uint32_t state);
const char* ugReasonText(uint32_t reason);
void ugGetStopMessage(char* buffer, uint32_t size);
int ugGetStopText();
int ugGetStatusText(char* buffer, uint32_t size, int suppress);
int ugFormatBreakReason(const PqdiExecStatus* record, char* buffer, uint32_t size);
int ugGetStopDetails(uint32_t* first, uint32_t* second);
// The kept stop record (until the next poll).
const PqdiExecStatus* ugGetStopRecord();
void ugClearStopRecord();
void ugGetLastStopAddress(TargetAddress* out);
int ugIsStoppedByTool();
uint32_t ugGetStopReason();

// ---- Outside-tool report ----------------------------------------------------------------
using UgReportHook = int (*)(const TargetAddress* address);
void ugSetReportHook(UgReportHook hook);
void ugEnableReport();
void ugDisableReport();
int ugIsReportEnabled();
void ugEnableRegisterRefresh();
void ugDisableRegisterRefresh();
int ugIsRegisterRefresh();

// Fills the register call-back table that the core hands to the back-end
// (entry 0 urReadRegister, entry 6 urGetRegisterCache; the rest null).
void ugFillRegisterCallbacks(PqdiRegisterCallbacks* table);
