// Line lookups beyond the public ones of kzdbg/engine.h: code ranges of a
// line and of a displayed source block, line entry kinds, the last line of
// a file and the previous line's address. They read the unit's line tables
// (loaded on demand) and push no error of their own; code of template
// instances ("__tm__" in the function's linkage name) has no source line.
#pragma once

#include <cstdint>

#include "kzdbg/engine.h"
#include "loader/tables.h"

// An address range: start, then end.
struct AddressRange {
  TargetAddress start;
  TargetAddress end;
};

// The code range of the line at an address, end inclusive; 1 or 0 (both
// offsets 0).
int symGetLineRangeOfAddress(CompileUnit* unit, const TargetAddress* address, AddressRange* out);
// The block the mixed source and disassembly view shows for an address,
// end exclusive: its line number, 0 when none.
uint32_t symGetSourceBlockOfAddress(CompileUnit* unit, const TargetAddress* address, AddressRange* out);
// The first address of the line in file `file` of the unit (exact).
int symLineToAddressInUnit(CompileUnit* unit, uint32_t line, TargetAddress* out, uint32_t file);
int symLineToAddressInUnitW(CompileUnit* unit, uint32_t line, TargetAddress* out, uint32_t file);
// The code of one source line, end exclusive; 1 or 0.
int symGetLineCodeRange(CompileUnit* unit, uint32_t line, AddressRange* out, uint32_t file);
// The line entry of a line at or just before the address: the address
// becomes the entry's, *kind its kind; 1 when the entry has an extra byte.
int symGetLineEntryKind(const SourcePosition* position, TargetAddress* address, uint32_t* kind);
int symGetLineEntryKindInUnit(CompileUnit* unit, uint32_t file, const SourcePosition* position,
                              TargetAddress* address, uint32_t* kind);
// Sets line to the highest line of the file that has code; 1 or 0.
int symGetLastLineOfSource(SourcePosition* position);
// From the first line (or the next with code) to the last line (or the one
// with code before it); 0 when the start lies behind the end.
int symLineRangeToAddressRange(const SourcePosition* first, uint32_t lastLine, AddressRange* out);
// The address of the line entry before the address, in earlier units of
// the address map when its own has none.
int symFindPreviousLineAddress(const TargetAddress* address, TargetAddress* out);
// The nearest line at or before the address (the back-ends' call-back and
// the engine's export of it).
int symAddressToLineno(const TargetAddress* address, SourcePosition* out);
int symFindLineOfAddressW(const TargetAddress* address, SourcePosition* out);
