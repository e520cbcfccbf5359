// uc (coverage): the emulator's record of executed instruction addresses
// inside up to 32 areas. The engine keeps the area list (ascending,
// merged, inclusive ranges), a cache of one byte per address of every area
// (0xFF not fetched, 1 executed, 0 not executed), the texts of the coverage
// window, and the coverage file (".cov") that saves and restores the whole
// measurement. Everything reaches the target through the PqdiCov* entries.
#pragma once

#include <cstdint>

#include "pqdi.h"

inline constexpr uint32_t kUcMaxAreas = 32;
// Addresses per data block of the coverage file (512 packed bytes).
inline constexpr uint32_t kUcChunk = 1024;
inline constexpr uint8_t kUcNotFetched = 0xFF;

// Switching and state.
int ucSetEnable(int on);
int ucReadStatus(uint32_t* status);
// 1 for the emulator (debug kind 0).
int ucIsAvailable();
// The emulator only: marks changed, clears the areas, coverage off.
int ucReset();
int ucSetMapAttr(uint16_t attribute);
int ucReadMapAttr(uint32_t* attribute);

// Areas. Ranges are {start, last} (PqdiRange's end is inclusive).
int ucInitAreas();
// Checked by the target (refused: 13 with the start), added, cleared.
int ucSetArea(const PqdiRange* range);
// Merged into the list (touching ranges join); more than 32: 279 and the
// old list stays in force.
int ucAddArea(const PqdiRange* range);
// Cuts the range out of the list (removes, shortens or splits areas).
int ucRemoveArea(const PqdiRange* range);
// With clearAll every area goes; else as ucRemoveArea.
int ucChangeArea(int clearAll, const PqdiRange* range);
// One area per code section of the loaded program; none: 283.
int ucAreasFromProgram();
int ucSetAreasFromProgram();
// Up to kUcMaxAreas entries into areas (may be null for the count only).
int ucGetAreas(uint32_t* count, PqdiRange* areas);
int ucGetMaxAreas();
// PqdiCovClearData per area in order; 3 without areas.
int ucClearData();
// Every cache back to "not fetched"; marks changed.
void ucInvalidateData();

// Data. One byte per address of the range (outside every area 0xFF).
int ucReadRange(const PqdiRange* range, uint8_t* buffer);
int ucFetchRange(const PqdiRange* range);
// Executed over all addresses of the areas overlapping the range (all
// areas with the flag); 0 without areas.
int ucGetCoverageRatio(int all, const PqdiRange* range, double* ratio);
void ucFormatTotal(double ratio, char* buffer, uint32_t length, int label);

// Window texts: the compact line (one character per 16 addresses) and the
// wide one (three per address), and their header lines (three buffers of
// size bytes each; the one-line header writes the first only).
int ucGetAddressColumnWidth();
int ucFormatHeader(int detail, char* line1, char* line2, char* line3, uint32_t size);
int ucFormatSummary(int detail, uint32_t lastColumn, char* line1, char* line2, char* line3, uint32_t size);
int ucFormatDetail(uint32_t width, const PqdiRange* range, char* buffer, uint32_t size);
int ucFormatDetail2(uint32_t width, const PqdiRange* range, char* buffer, uint32_t size);

int ucIsChanged();
void ucMarkChanged();
void ucClearChanged();

// The coverage file (".cov" added to a name without an extension).
int ucLoadCoverageFile(const char* name);
int ucSaveCoverageFile(const char* name);
