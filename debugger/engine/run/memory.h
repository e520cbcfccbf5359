// um: target memory access. Reads and writes in the chunk sizes the target
// announces, typed values in the target's byte order (integers, raw bytes,
// single bits), the long operations (compare, fill, copy, search) chunk by
// chunk with the progress dialog's abort check between chunks, and the
// memory map areas with their texts. No copy of target memory is kept.
#pragma once

#include <cstdint>

#include "expr/value.h"
#include "pqdi.h"

// Size code of a unit of 1, 2, 4, 8 or 16 bytes; -1 for another unit.
int umSizeCode(uint32_t unit);

// Units transferred, in the low 16 bits (0 for a bad unit; a refused
// write gives 0).
uint32_t umReadMemory(const TargetAddress* address, uint32_t unit, uint32_t count, void* buffer);
uint32_t umWriteMemory(const TargetAddress* address, uint32_t unit, uint32_t count, const void* buffer);

// A value of kind integer (0), raw bytes (1) or one bit (3).
int umReadValue(const TargetAddress* address, ExprValue* value);
int umWriteValue(const TargetAddress* address, const ExprValue* value);
// Read-modify-write of a bit field of width bits at position pos in a
// container of size bytes.
int umWriteBitField(const TargetAddress* address, uint32_t size, uint32_t pos, uint32_t width, uint64_t value);

// Assigns the value to the evaluated item (a simple variable in memory or
// a register; bit fields and bits by read-modify-write): 0, or error 17
// without a symbol, 29 for an item that is not simple, 7 for a kind or
// type that cannot take the value. explicitSize 0: the type's size.
struct ExprItem;
int umAssignVariable(const ExprItem* item, const ExprValue* value, uint32_t explicitSize);

int umCompareMemory(PqdiCompareRecord* request);
int umFillMemory(const PqdiRange* range, uint32_t unit, uint32_t count, const void* pattern);
int umCopyMemory(const PqdiRange* source, const TargetAddress* destination);
// 2 with range->start at the match, 0 when none, else an error or -1 for
// an abort.
int umSearchMemory(PqdiRange* range, const void* pattern, uint32_t length, uint32_t step);

int umGetChangedMemory();
int umClearChangedMemory();
int umGetBusStatus();
int umClearBusStatus();

// ---- Memory map ------------------------------------------------------------------
int umSetMapArea(UmMapArea* area);
int umReadMapArea(uint32_t* n, UmMapArea* area);
int umClearMapArea(uint32_t n, UmMapArea* area);
int umClearFirstMapArea();
const char* umMapAttributeName(uint32_t attribute);
void umFormatMapArea(const UmMapArea* area, char* buffer, uint32_t size);
void umFormatMapHeading(char* buffer, uint32_t size);
void umFormatDefaultMapArea(char* buffer, uint32_t size);
int umSetAccessGuard(const UmMapArea* area);
int umCheckGuard();
int umCheckAccessGuard();
int umGuardWidth(uint32_t value);
