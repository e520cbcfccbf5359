// The command handlers of the session, run, inspect, load and break
// commands, and the small helpers they share: argument access, line output
// and the handlers' remembered state.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "internal.h"

extern "C" {
// Session, batch and execution.
int cmdBatch(CmdParsed* p);
// CMD name[=value]: the sub-command table.
int cmdEmulatorCommand(CmdParsed* p);
int cmdQuit(CmdParsed* p);
int cmdExit(CmdParsed* p);
int cmdInitialize(CmdParsed* p);
int cmdReset(CmdParsed* p);
int cmdSetRadix(CmdParsed* p);
int cmdShowRadix(CmdParsed* p);
int cmdSetSource(CmdParsed* p);
int cmdShowSource(CmdParsed* p);
int cmdShowSystem(CmdParsed* p);
int cmdSetStep(CmdParsed* p);
int cmdShowStep(CmdParsed* p);
int cmdStep(CmdParsed* p);
int cmdGo(CmdParsed* p);
int cmdShowStatus(CmdParsed* p);
// Source, scope, call stack, registers, output modes.
int cmdList(CmdParsed* p);
int cmdSetPath(CmdParsed* p);
int cmdShowPath(CmdParsed* p);
int cmdShowScope(CmdParsed* p);
int cmdUp(CmdParsed* p);
int cmdDown(CmdParsed* p);
int cmdShowCalls(CmdParsed* p);
int cmdSetRegister(CmdParsed* p);
int cmdShowRegister(CmdParsed* p);
int cmdSetOutput(CmdParsed* p);
int cmdShowOutput(CmdParsed* p);
// Aliases, variables, logging, PRINTF.
int cmdSetAlias(CmdParsed* p);
int cmdShowAlias(CmdParsed* p);
int cmdCancelAlias(CmdParsed* p);
int cmdSetVariable(CmdParsed* p);
int cmdShowVariable(CmdParsed* p);
int cmdCancelVariable(CmdParsed* p);
int cmdSetLogging(CmdParsed* p);
int cmdShowLogging(CmdParsed* p);
int cmdEnableLogging(CmdParsed* p);
int cmdDisableLogging(CmdParsed* p);
int cmdCancelLogging(CmdParsed* p);
int cmdPrintf(CmdParsed* p);
// Files, memory and values.
int cmdLoad(CmdParsed* p);
int cmdSave(CmdParsed* p);
int cmdDump(CmdParsed* p);
int cmdExamine(CmdParsed* p);
int cmdShowMemory(CmdParsed* p);
// Breaks.
int cmdSetBreak(CmdParsed* p);
int cmdCancelBreak(CmdParsed* p);
int cmdEnableBreak(CmdParsed* p);
int cmdDisableBreak(CmdParsed* p);
int cmdShowBreak(CmdParsed* p);
int cmdSetDataBreak(CmdParsed* p);
int cmdCancelDataBreak(CmdParsed* p);
int cmdEnableDataBreak(CmdParsed* p);
int cmdDisableDataBreak(CmdParsed* p);
int cmdShowDataBreak(CmdParsed* p);
int cmdSetBreakCondition(CmdParsed* p);
int cmdShowBreakCondition(CmdParsed* p);
int cmdSetSysCallBreak(CmdParsed* p);
int cmdCancelSysCallBreak(CmdParsed* p);
int cmdShowSysCallBreak(CmdParsed* p);
int cmdSetDispatchBreak(CmdParsed* p);
int cmdCancelDispatchBreak(CmdParsed* p);
int cmdShowDispatchBreak(CmdParsed* p);
// Trace.
int cmdEnableTrace(CmdParsed* p);
int cmdDisableTrace(CmdParsed* p);
int cmdClearTrace(CmdParsed* p);
int cmdSetTrace(CmdParsed* p);
int cmdShowTrace(CmdParsed* p);
int cmdSearchTrace(CmdParsed* p);
int cmdSetDataTraceArea(CmdParsed* p);
int cmdShowDataTraceArea(CmdParsed* p);
int cmdSetSequence(CmdParsed* p);
int cmdShowSequence(CmdParsed* p);
int cmdEnableSequence(CmdParsed* p);
int cmdDisableSequence(CmdParsed* p);
int cmdCancelSequence(CmdParsed* p);
int cmdSetTrigger(CmdParsed* p);
int cmdShowTrigger(CmdParsed* p);
int cmdEnableAlignmentBreak(CmdParsed* p);
int cmdDisableAlignmentBreak(CmdParsed* p);
int cmdShowAlignmentBreak(CmdParsed* p);
int cmdSetTraceTrigger(CmdParsed* p);
int cmdShowTraceTrigger(CmdParsed* p);
int cmdEnableTraceTrigger(CmdParsed* p);
int cmdDisableTraceTrigger(CmdParsed* p);
int cmdCancelTraceTrigger(CmdParsed* p);
int cmdSetEvent(CmdParsed* p);
int cmdCancelEvent(CmdParsed* p);
int cmdEnableEvent(CmdParsed* p);
int cmdDisableEvent(CmdParsed* p);
int cmdShowEvent(CmdParsed* p);
int cmdSetPerformance(CmdParsed* p);
int cmdShowPerformance(CmdParsed* p);
int cmdClearPerformance(CmdParsed* p);
int cmdSetCodeEvent(CmdParsed* p);
int cmdCancelCodeEvent(CmdParsed* p);
int cmdEnableCodeEvent(CmdParsed* p);
int cmdDisableCodeEvent(CmdParsed* p);
int cmdShowCodeEvent(CmdParsed* p);
int cmdSetDataEvent(CmdParsed* p);
int cmdCancelDataEvent(CmdParsed* p);
int cmdEnableDataEvent(CmdParsed* p);
int cmdDisableDataEvent(CmdParsed* p);
int cmdShowDataEvent(CmdParsed* p);
int cmdSetRamCheck(CmdParsed* p);
int cmdShowRamCheck(CmdParsed* p);
int cmdCancelRamCheck(CmdParsed* p);
int cmdEnableRamCheck(CmdParsed* p);
int cmdDisableRamCheck(CmdParsed* p);
int cmdCancelDataTraceArea(CmdParsed* p);
int cmdShowDetailTrace(CmdParsed* p);
// Task trace of the real-time OS.
int cmdEnableTaskTrace(CmdParsed* p);
int cmdDisableTaskTrace(CmdParsed* p);
int cmdClearTaskTrace(CmdParsed* p);
int cmdSetTaskTrace(CmdParsed* p);
int cmdShowTaskTrace(CmdParsed* p);
// Timer.
int cmdShowTimer(CmdParsed* p);
int cmdClearTimer(CmdParsed* p);
}

namespace cmdl {

// The remembered state of the handlers, cleared by the command state reset.
void resetDumpState();
void resetExamineState();
void resetListState();
void resetTraceState();
void resetTaskTraceState();
// The trace display position that SHOW TRACE and SHOW DETAILTRACE share
// (the lowest frame number: none yet), and the detail listing's place
// inside its group of frames.
int32_t tracePosition();
// The frames a listing's first argument asks for: none, from the kept
// position (moved into first..last); a frame, from it; either way a page.
// A range from its start to its end cut at last (a start beyond the end is
// 25). The start is at least first.
int listingSpan(const CmdParsed* p, int32_t first, int32_t last, int32_t* position, int32_t* from, int32_t* to,
                bool* page);
void setTracePosition(int32_t frame);
void resetDetailTraceState();

// The memory cursor of SET and SHOW MEMORY (store kinds 1-22): taken with
// advance it moves by the last step first (kind 19 by one bit); kind 1
// becomes the last kind.
TargetAddress memCursorTake(bool advance, int* kind);
void memCursorStore(const TargetAddress& address, int kind, uint32_t step);

// ---- Arguments ----
inline uint16_t qual(const CmdParsed* p, int slot) { return p->quals ? p->quals[slot] : 0; }
bool hasQual(const CmdParsed* p, uint16_t code);
inline int argCount(const CmdParsed* p) { return p->argCount; }
inline const CmdArg* arg(const CmdParsed* p, int i) { return i < p->argCount ? p->args[i] : nullptr; }
// The argument is absent or left out.
bool omitted(const CmdParsed* p, int i);
const char* argText(const CmdParsed* p, int i);
const CmdRangeRecord* argRange(const CmdParsed* p, int i);
const ExprValue* argValue(const CmdParsed* p, int i);
uint32_t argU32(const CmdParsed* p, int i);

// ---- Output ----
void putLine(const char* text);
void putText(const char* text);
// One formatted line of at most 2048 characters.
void putLinef(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The listing's cancel check: asked once more than 32 lines have been
// written; true when the user cancelled.
bool listingCancelled(int linesWritten);

}  // namespace cmdl
