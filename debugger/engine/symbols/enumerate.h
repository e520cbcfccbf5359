// The engine-wide symbol enumeration for the symbol window, the SYMBOL
// command and the watch and locals displays (begin, then next until 0),
// and the small queries on units, scopes, symbolic names and code ranges.
#pragma once

#include <cstdint>

#include "expr/value.h"
#include "kzdbg/engine.h"
#include "loader/tables.h"

enum : int {
  ENUM_GLOBALS = 0,
  ENUM_UNIT = 1,
  ENUM_FUNCTION = 2,
  ENUM_FINISHED = 3,
  ENUM_MEMBERS = 4,
  ENUM_SAME_NAME = 5,
  ENUM_TYPE_NAMES = 7,
  ENUM_ELEMENTS = 9,
  ENUM_NONE = 6,  // the result of a begin that found nothing
};

// Starts an enumeration by the filter: 6 when there is nothing to list;
// for a search by symbol name the record holds that symbol and the result
// is the mode that follows (3 alone, 4 its type's members, 5 the other
// locals of its name); otherwise 0.
int symBeginSymbols(SymbolRecord* out, const SymbolName* filter);
// The next record: 1, or 0 at the end.
int symNextSymbol(SymbolRecord* out);
int symNextSymbolW(SymbolRecord* out);
int symBeginTypeNames();
int symBeginElements(const char* tagName);
int symGetTagInfo(SymbolRecord* out, const char* tagName);
const char* symGetLastTypeName();
uint32_t symGetEnumerationCount();
int symFindUnitGlobal(const char* name, int32_t unit, SymbolRecord* out);
int symFindTag(const char* name, int32_t unit, SymbolRecord* out);

int32_t symGetUnitCount();
const char* symGetUnitName(int32_t n);
const char* symGetUnitInfoText(int32_t n);
int symGetUnitState(int32_t n);
uint32_t symGetUnitStaticCount(int32_t n);
uint32_t symGetTypeNameCount();
uint32_t symGetGlobalSymbolCount();
// Texts of the scope records are borrowed from the tables.
int symFunctionScopeOfAddress(const TargetAddress* address, SymbolName* out);
const char* symUnitNameOfAddress(const TargetAddress* address);
int symScopeOfAddress(const TargetAddress* address, SymbolName* out);
int symAddressToName(const TargetAddress* address, char* buffer, uint32_t length);
// The name of the symbol defined exactly at the address (a function, a
// label, a variable): 1, or 0 with an empty buffer.
int symLabelAt(const TargetAddress* address, char* buffer, uint32_t length);
int symScopeNameOfAddress(const TargetAddress* address, char* buffer, uint32_t length);
// The symbolic name of a scope (\f, main\x, main\f\y) into the buffer: at
// most length - 1 characters.
void symFormatScopeName(const SymbolName* scope, char* buffer, uint32_t length);
// Fills the scope with the current scope; 1 when it names a unit and a
// function.
int symIsInFunction(SymbolName* scope);
int symSetScopeFromAddressW(const TargetAddress* address);
int symSymbolAddress(const SymbolName* name, TargetAddress* out);
int exprEvalToAddress(const char* text, TargetAddress* out);
int symIsLabelKind(uint32_t kind);
FunctionScope* symFindFunctionScope(CompileUnit* unit, const char* functionName);
int symNextLocal(SymbolNode** node);
int symHasGlobalAfter(const SymbolNode* node);
int symNextCodeSection(int restart, TargetAddress* range);
int symNextUnitCodeSection(CompileUnit* unit, int restart, TargetAddress* range);
int symFileCodeRange(CompileUnit* unit, uint32_t file, int restart, TargetAddress* range);
