// Address, unit, function and scope lookups over the loaded module's tables
// (the public ones are in kzdbg/engine.h), and the one way every lookup
// makes a unit's tables present before it reads them.
#pragma once

#include <cstdint>

#include "expr/value.h"
#include "kzdbg/engine.h"
#include "loader/tables.h"

// The unit in which the most recent lookup found its result; null after a
// lookup that found nothing.
extern CompileUnit* g_symLastUnit;

// Makes sure the unit's symbol, type, scope and line tables are present,
// reading them from the file now when the module is loaded on demand. True
// when they are; false for a null unit, a unit without debug information,
// one whose load failed (it is not tried again), or a failing read (the
// on-demand loader pushes its own errors, once per unit).
bool symEnsureUnitLoaded(CompileUnit* unit);
// The same by unit index; false for an index out of range.
bool symEnsureUnitIndexLoaded(uint32_t unit);

// Nonzero when a module with a unit table is loaded.
int symHasUnits();
// The n-th unit, null when n is not below the unit count.
CompileUnit* symGetUnit(uint32_t n);

// True unless the module's addresses are 2 bytes wide.
bool symHasLongAddresses();
// The address-map entry that contains the address: its unit index and its
// position in codeSectionMap. Among entries of sub-type 2 with the same
// range the lowest unit index wins.
bool symLookupAddressMap(const TargetAddress* address, uint32_t* unit, uint32_t* position);
// The function that contains the address, loading its unit on demand.
FunctionScope* symFindFunctionOfAddress(const TargetAddress* address);
// The first scope from first on whose start <= address <= last; sets
// g_symLastUnit to its unit (null when none).
FunctionScope* symFindScopeRange(FunctionScope* first, const TargetAddress* address);
// Follows the program counter: 1 when the current scope now names a
// function or a unit, else 0.
int symSetScopeFromAddress(const TargetAddress* address);
int symSetUnitFromAddress(const TargetAddress* address);
// The current scope: isGlobal, moduleName and functionName (borrowed, not
// copies), every other word 0; all 0 when no module is loaded.
void symGetCurrentScope(SymbolName* out);
// One above the highest end address of the stack sections (0 when none);
// a static record that the next call overwrites.
const TargetAddress* symGetStackTop();
const TargetAddress* symGetEntryAddressRecord();
// The unit by name; a null name gives the unit of the current scope.
CompileUnit* symFindUnit(const char* name);
// The name of the first unit that defines the symbol (cut at its first
// '.') globally; functionsOnly: only a function settles it. Null when none.
const char* symFindUnitByName(const char* symbol, int functionsOnly);
// hasDebugInfo of the unit (0 for null) and its load state.
int symGetUnitLoadState(const CompileUnit* unit, uint8_t* loadState);
int symGetUnitLanguage(const CompileUnit* unit);
// The n-th scope of the unit in address order, loading it on demand.
FunctionScope* symGetUnitScope(CompileUnit* unit, uint32_t n);
// The first scope at or after *position whose start lies in the unit's
// source file; *position is advanced to it.
FunctionScope* symNextScopeOfFile(CompileUnit* unit, uint32_t sourceIndex, FunctionScope** position);
// The module header byte kept beside the CPU name; 3 when nothing is loaded.
uint32_t symGetModuleHeaderByte();
