// Declaration, location and storage-class texts of a symbol record (the
// three columns of the symbol, locals and watch windows), the check that a
// register variable's function is the one executing, and the engine entry
// points that pass on to the call stack, the change information of the
// back-end and the interrupt vectors.
#pragma once

#include <cstdint>

#include "expr/value.h"
#include "loader/tables.h"

// Each writes at most length - 1 characters and a terminator.
int symFormatDeclaration(const SymbolRecord* record, char* buffer, uint32_t length);
int symFormatLocation(const SymbolRecord* record, const char* expression, char* buffer, uint32_t length);
int symFormatStorageClass(const SymbolRecord* record, char* buffer, uint32_t length);
// 0 when the named function contains the program counter, else 31.
int symCheckRegisterScope(const SymbolName* scope);
// The current scope (texts borrowed from the tables): symIsInFunction.
int symGetScope(SymbolName* out);

int stkDown();
int stkUp();
int stkGetTopFrame(CallFrame* out);
int stkFormatFrame(const CallFrame* frame, char* buffer, uint32_t length, int withArguments);
int stkGetCallerFrame(const CallFrame* frame, CallFrame* out);
int stkSelectFrame(const CallFrame* frame);
void stkClearFrames();
int stkGetCurrentFrame(TargetAddress* out);
int stkGetCurrentFP(TargetAddress* out);
int stkGetCallerPC(TargetAddress* out, int* found);
int stkFindFrameOfFunction(const SymbolName* scope, TargetAddress* out);
int stkWasChanged();
void stkClearChanged();

int ldGetRegisterChangeInfo();
int ldClearRegisterChangeInfo();
int ldGetChangeInfo();
int ldClearChangeInfo();
int ldGetSelRegChangeInfo();
int ldClearSelRegChangeInfo();

// The target model's interrupt vectors (uv): a vector number, -1 or -2
// for vecSet, with the table base in value when flag is nonzero.
int vecWrite(uint32_t number, uint32_t value);
int vecRead(uint32_t number, uint32_t* value);
int vecSet(int32_t number, uint32_t value, uint32_t flag);
