// Symbol resolution: a scoped name (SymbolName) to a filled SymbolRecord,
// by the name's form (plain, global, C++ qualified), along a dotted member
// path through structures and classes, their base classes and virtual
// base classes (whose pointers are read from the target). Also the symbol
// at an exact address and the enumerator of a value.
//
// The name parts of a path are kept in one engine-wide table; a resolution
// that runs inside another one answers "not found".
#pragma once

#include <cstdint>

#include "expr/value.h"
#include "kzdbg/engine.h"
#include "loader/tables.h"

// The main entry: on success the name's global flag, unit, function and
// symbol texts say where the symbol was found, and linkageName may be set.
bool symResolveName(SymbolRecord* record, SymbolName* name, int noFallback);
bool symResolveSymbol(SymbolRecord* record, SymbolName* name, int global, int noFallback);
bool symResolveInScope(SymbolRecord* record, SymbolName* name, int global, int matchDemangled);

// The member or nested name that a "::"- or '\'-separated path names, with
// the offset accumulated through base classes.
SymbolNode* symFindQualified(const char* text, uint32_t* offset);
// The tag node of a module-wide type name, by name or demangled name.
SymbolNode* symFindTypeName(const char* name);
// A member (*isMember 1) or nested tag (0) of the class, searching its
// base classes; *offset grows by the offsets of the bases on the way.
SymbolNode* symFindInClass(SymbolNode* classTag, const char* name, int* isMember, uint32_t* offset);
// A member of the node's class type, searching base classes (4353 when two
// bases hold it; the first is taken). *offset: the offset of the class
// that holds it; *holder: that class.
SymbolNode* symFindMember(SymbolNode* node, const char* name, uint32_t* offset, TypeNode** holder);
// The offset of the virtual-base pointer the last symFindMember passed
// through, -1 when none.
int32_t symMemberVirtualBaseOffset();
// What a compiler-made member name stands for (a member with a demangled
// name is none): 4 the virtual function table pointer, 3 an embedded
// virtual base ("__v_"), 2 a pointer to a virtual base ("__p_"), 1 a base
// sub-object ("__b_"), each only when the owner's base list names that
// base so; 0 otherwise.
int symCompilerMadeKind(const SymbolNode* member);

// The symbol whose address is exactly the given one (texts borrowed).
bool symFindScopeOfAddress(const TargetAddress* address, SymbolName* out);
// The enumerator name (borrowed) of the value in the named symbol's
// enumeration type, or null.
const char* symWalkScope(SymbolName* name, uint32_t value);

// Copies the four texts (0), or releases what was copied (1).
int symCopyName(SymbolName* to, const SymbolName* from);
void symFreeName(SymbolName* name);
// isGlobal 1, symbolName the node's name (borrowed), the rest 0.
void symMakeGlobalName(SymbolName* out, const SymbolNode* node);

// Splits the text at '.' into the part table: the index of the last part,
// or -1 (nothing kept) when the table is busy, a part is longer than 2048
// characters or there are more than 1024.
int symSplitName(const char* text);
void symFreeNameParts();
