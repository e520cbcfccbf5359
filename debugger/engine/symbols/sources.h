// Source files: the unit and file index that a source name denotes, the
// default source name of the active source view, the source-file entries
// (where a file was found, whether it may be read), the source search path
// and base directory, the one current source file and its line cache.
//
// Source names match without regard to case: Main names main.c, MAIN.C and
// main, not main.cpp. File identity on disk is exact.
#pragma once

#include <cstdint>

#include "kzdbg/engine.h"
#include "loader/tables.h"

// ---- Source names and entries ---------------------------------------------
// A given name matches an entry's file name when they agree in upper case
// and the entry's name ends there or goes on with ".C" (any case).
bool symSourceNameMatches(const char* name, const char* fileName);
// The first unit (index order) that lists a matching file; a null name
// stands for the default source name, else the unit of the current scope.
CompileUnit* symFindUnitBySource(const char* name);
// Index of the first matching file of the unit; -1 when none matches. A
// null name: the default source name, else the file of the program counter.
int32_t symFindSourceIndex(CompileUnit* unit, const char* name);
// Unit and file index of a name (null: as symFindSourceIndex); 1 or 0.
int symFindUnitAndSourceIndex(const char* name, CompileUnit** unit, uint32_t* index);

// Exact-name operations (the whole file name, case aside; no ".C" rule).
SourceFileEntry* symFindSourceEntry(const char* name);
// searchState, or 0xFFFFFFFF when there is no entry.
uint32_t symGetSourceSearchState(const char* name);
const char* symGetFoundSourcePath(const char* name);
// Records where the file was found (state 1) and closes the current source
// file so that it is opened anew.
void symSetFoundSourcePath(const char* name, const char* path);
// Sets the state when the entry exists; closes the current file in any case.
void symSetSourceSearchState(const char* name, uint32_t state);
const char* symGetRecordedSourcePath(const char* name);
// The directory of the recorded path followed by the name; 1, or 0 (no
// entry, or the buffer of size bytes is too small).
int symMakeSourcePath(const char* name, char* buffer, uint32_t size);
const char* symGetUnitSourceName(uint32_t unit, uint32_t file);

void symSetDefaultSource(const char* name);
const char* symGetDefaultSource();
void symClearDefaultSource();

// Forgets what the source lookups keep about the loaded tables (the found
// paths, the default source name, the current source file); the table
// reset calls it.
void symReleaseSourceState();

// ---- Search path and the current source file ------------------------------
void srcSetSearchPath(const char* text);
const char* srcGetSearchPath();
void srcSetBaseDir(const char* path, int isFile);
const char* srcGetBaseDir();
// Makes the path (at most 520 characters, in a buffer of 521) absolute
// against the base directory.
void srcMakeAbsolute(char* path);
// Every candidate path passes here before it is tested; 1.
int srcConvertPath(char* path);
// 1 when the path names a regular file that can be opened (flags 0: for
// reading).
int txtIsRegularFile(const char* path, int flags);
// Resolves a source name to a readable file: 1 with the path in out (521
// bytes), or 0.
int srcFindFile(const char* name, char* out);
// Makes the file current: 0, or 515 (not pushed).
int srcOpenFile(const char* name);
void srcCloseFile();
// Line n (1-based) of the current file, tabs expanded to columns of 8, at
// most width - 1 characters; null beyond the end; "" for a file that is not
// to be read. Valid until the next call.
const char* srcGetLineText(uint32_t line, uint32_t width);
// "<file>$<line> <text>" of the nearest source line of a code address into
// out (size bytes); 1, or 0 when the address has no line or its file cannot
// be found or opened.
int srcFormatAddressLine(const TargetAddress* address, uint32_t width, char* out, uint32_t size);
