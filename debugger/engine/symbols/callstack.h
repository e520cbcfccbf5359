// The call stack, built on demand from the frame-pointer chain in target
// memory: the innermost level from the registers, each caller from the
// level below it and the function scopes of the debug information. UP and
// DOWN move the current level; the list is discarded when the target
// state changes.
#pragma once

#include <cstdint>

#include "expr/value.h"
#include "loader/tables.h"

enum : uint32_t {
  CF_INTERRUPT = 4,
  CF_MAIN = 8,
  CF_FIRST_INSTRUCTION = 16,
};
enum : uint16_t {
  DBG_ERR_NO_CALLER = 277,
  DBG_ERR_NO_DOWN = 278,
};

int cfUp();
int cfDown();
int cfGetTopFrame(CallFrame* out);
int cfGetCallerFrame(const CallFrame* frame, CallFrame* out);
int cfSelectFrame(const CallFrame* frame);
void cfFreeList();
int cfGetCurrentPC(TargetAddress* out);
int cfGetCurrentFP(TargetAddress* out);
int cfGetCallerPC(TargetAddress* out, int* found);
// The frame pointer of the level that runs the scope's function: 0, 31
// pushed (not active), or -1 (a caller could not be built).
int cfFindFrameOfFunction(const SymbolName* scope, TargetAddress* out);
// The level's text, at most length characters and a terminator.
int cfFormatFrame(const CallFrame* frame, char* buffer, uint32_t length, int withArguments);
int cfWasChanged();
void cfClearChanged();
// Installs the symbol-location hooks (frame pointer of a function's
// level, the program counter in a function) over this call stack.
void cfInstallLocationHooks();
