// Symbol name lookups in C scope order (the current function, the current
// unit, the whole program), the duplicate marks of locals, the record in
// which a lookup hands a symbol to its caller (SymbolRecord), and the C++
// name texts that the debugger shows and matches.
//
// Lookups answer "not found" (null) without pushing an error; only an
// ambiguous program-wide name pushes the warning 4353. Every lookup sets
// g_symLastUnit to the unit of its result (null after a miss).
#pragma once

#include <cstdint>
#include <cstring>

#include "kzdbg/engine.h"
#include "loader/tables.h"
#include "symbols/units.h"

// Name texts: equal (both present), and starting with a prefix.
inline bool equal(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }
inline bool startsWith(const char* s, const char* prefix) {
  return s && std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

// A heap copy (malloc) of the text; null for null or when no memory is left.
char* symCopyText(const char* text);

// Where the most recent name lookup found its symbol: copies of the texts,
// valid until the next symSetFoundIn.
struct SymFoundInRecord {
  uint32_t isGlobal;  // 1: taken as a program-wide definition
  char* moduleName;
  char* functionName;
  char* symbolName;
};
extern SymFoundInRecord g_symFoundIn;
// Stores copies of the texts (a text may be one the record holds).
void symSetFoundIn(const char* module, const char* function, const char* symbol, uint32_t isGlobal);
// Replaces the symbol text alone.
void symSetFoundInSymbol(const char* symbol);
void symClearFoundIn();
// Makes the heap text *field (malloc) a copy of text, in place when it has
// the room; null text frees it. 0, or -1 when no memory is left.
int symAssignText(char** field, const char* text);

// Marks of SymbolNode::blockFlags on locals.
enum : uint8_t {
  SYM_MARK_DONE = 0x40,       // the duplicates of this local have been marked
  SYM_MARK_SAME_TYPE = 0x08,  // an earlier local of this name has the same type index
  SYM_MARK_MIXED = 0x20,      // the name stands in the function with different types
};

// The first node of the unit's symbolsSorted whose name equals the name
// (*byName 1), else with matchDemangled of symbolsDemangled whose
// demangledName equals it (*byName 0); *position is its index in that
// array. Loads the unit first when needed.
SymbolNode* symSearchUnitNames(const char* name, CompileUnit* unit, uint32_t* position, int matchDemangled,
                               int* byName);
// The same over the unit's public entries (on-demand loading only); never
// loads.
PublicEntry* symSearchUnitPublics(const char* name, const CompileUnit* unit, uint32_t* position,
                                  int matchDemangled, int* byName);
// A unit-level symbol: a static of the unit before a global definition.
SymbolNode* symFindInUnit(CompileUnit* unit, const char* name, int matchDemangled);
// A local of the function (null function: the current function).
SymbolNode* symFindInFunction(CompileUnit* unit, const char* function, const char* name, int matchDemangled);
// The first visible local from first on whose name equals the name.
SymbolNode* symFindLocal(SymbolNode* first, const char* name);
// The first visible local at or after the node; null at the end of the
// function's locals.
SymbolNode* symNextVisibleLocal(SymbolNode* node);
void symMarkDuplicateLocals(SymbolNode* local);
// A global definition (storage 2) anywhere; 4353 when there are several.
SymbolNode* symFindGlobalFunction(const char* name, int matchDemangled);
// A program-wide lookup; *count: competing definitions that are not
// global.
SymbolNode* symFindGlobalSymbol(const char* name, uint32_t* count, int matchDemangled);

// The hook through which the name lookups make a unit's tables present:
// true when they are. The default is symEnsureUnitLoaded.
void symSetUnitLoader(bool (*load)(CompileUnit* unit));
bool symUnitReady(CompileUnit* unit);

// ---- C++ name texts -------------------------------------------------------
// Counts the ':' up to the first '(' or '<' or the end; true when a '(' or
// '<' was reached, or the end after at least one ':'.
bool cppCountQualifiers(const char* text, uint32_t* count);
// The simple source name of a linkage name ("A<int>::f()" and
// "int A::f(int)" give f, "A::operator new(unsigned int)" operator new):
// 0 with the name in the buffer; -1 when it does not demangle into a
// qualified or call form; 269 (not pushed) when no memory is left.
int cppSimpleName(const char* name, char* buffer, uint32_t size);
// The qualified function name (A::f, A<int>::f, A::operator new) into a
// buffer of 2048 bytes; false when the name does not demangle.
bool cppQualifiedName(const char* name, char* buffer);
bool cppHasScopeOperator(const char* text);

// ---- Symbol records -------------------------------------------------------
// Unit, valid, name, value, member offset, kind, storage, register id,
// ambiguity flag and local flag.
void symFillRecord(SymbolRecord* record, const SymbolNode* node);
// The type fields (all but the virtual-base pointer offset).
void symFillRecordType(SymbolRecord* record, const SymbolNode* node);
// A record of a unit that is not loaded.
void symFillRecordFromPublic(SymbolRecord* record, const PublicEntry* entry);
// The base type code; sets the floating size class and the signedness.
uint16_t symBaseTypeCode(SymbolRecord* record, const SymbolNode* node);
uint32_t symSignClass(uint32_t typeIndex);
