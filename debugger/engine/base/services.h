// EngineServices: the one table through which the engine reaches the
// debugger core (progress display, window requests, questions), the bound
// back-end (the core's Pqdi wrappers) and run control with the target model
// (registers, event mode, command capabilities). The core fills it with
// engSetServices; tests set a recording fake. Every entry left null takes
// the answer of "nothing bound": debug type -1, target calls answer 0 and
// transfer nothing (reads give zero bytes), progress never cancels,
// questions answer No, big-endian 1 and both bit orders 0 (the KZ's); the
// progress throttle then counts milliseconds of the monotonic clock.
#pragma once

#include <cstdint>

#include "pqdi.h"

struct EngineServices {
  // Core: progress display, throttle, window request 2, questions.
  int (*progressCheckAbort)(void);         // 1: the user cancelled
  int (*progressStep)(uint32_t n);         // 1: the user cancelled
  void (*progressSetRange)(uint32_t n);
  void (*progressEnd)(void);
  void (*progressSetInterval)(uint32_t ticks);
  int (*progressIntervalElapsed)(void);
  void (*sendWindowRequest2)(uint32_t value);
  int (*askLoadAllInformation)(void);      // 1: Yes
  int (*showTargetFileUpdated)(void);

  // Target binding (each answers 0 and leaves out cells alone when no
  // back-end is bound or it lacks the function).
  int (*getDebugType)(void);               // 0 emulator, 1 simulator, 2 monitor, -1 none
  int (*archBlockBitOrder)(void);
  int (*archBlockBitFieldOrder)(void);
  int (*archBlockBigEndian)(void);
  int (*archWord3)(void);                  // width in bits of the widest integer
  int (*memRead)(const TargetAddress* address, uint32_t sizeCode, uint16_t* count, void* buffer);
  int (*memWrite)(const TargetAddress* address, uint32_t sizeCode, uint16_t count, const void* bytes);
  // The back-end's high-speed write (PqdiMemWriteHighSpeed): block points
  // to its transfer block (engWriteHighSpeed builds it).
  int (*memWriteHighSpeed)(const TargetAddress* address, uint32_t mode, uint32_t* block);
  int (*memCheckHighSpeedAccess)(void);
  int (*envGetChip)(void);
  int (*envGetSendLength)(void);
  int (*envSendCommand)(uint32_t group, uint32_t command, uintptr_t argument);
  int (*mapSet)(UmMapArea* area);
  int (*mapSearch)(UmMapArea* area);
  int (*mapMemCheck)(const UmMapArea* area);
  int (*changeInfSetMemory)(void);
  int (*envSetTimerScale)(uint32_t scale);
  int (*envReadTimerScale)(uint32_t* scale);
  int (*pfmSetMode)(uint32_t mode);
  int (*pfmReadMode)(uint32_t* mode);
  int (*pfmClear)(void);
  int (*pfmReadCount)(uint32_t section, uint32_t* count);
  int (*pfmReadTime)(uint32_t section, uint32_t* result);  // 8 words
  int (*pfmSearchTime)(uint32_t section, const uint32_t* lower, const uint32_t* upper, uint16_t* hits);
  int (*changeInfGetRegister)(void);
  int (*changeInfGetPC)(void);
  int (*changeInfGetSelReg)(void);
  int (*changeInfClearRegister)(void);
  int (*changeInfClearPC)(void);
  int (*changeInfClearSelReg)(void);

  // Run control and target model.
  uint16_t (*findRegister)(const char* name);  // 0xFFFF when unknown
  int (*getRegisterAddress)(uint16_t id, TargetAddress* out);
  int (*getFrameRegister)(uint16_t number, TargetAddress* out);
  int (*readRegister)(uint16_t id, uint32_t* value);  // 0, or -1 with an error pushed
  int (*writeRegister)(uint16_t id, uint32_t value);
  const char* (*getRegisterName)(uint16_t id);
  uint32_t (*getRunArgument)(void);        // 1: stepping by source lines
  int (*checkEventMode)(uint32_t wanted);  // 0, or nonzero with 1034 pushed
  // Simulator settings of the memory map: take it from the load module
  // (nothing bound: 1 for the simulator), keep areas with only the first
  // right to that right (0).
  int (*autoMapFromModule)(void);
  int (*execOnlyAreas)(void);
  // Command capability words, one per command id (UeCmdCaps).
  const uint32_t* commandCaps;
  uint32_t commandCapCount;
};

// Sets the table (copied; null entries take the defaults; null resets all).
void engSetServices(const EngineServices* services);
// The table in force (never null, every entry set except commandCaps).
const EngineServices& engServices();
// Whether the bound back-end is an emulator (debug type 0).
inline bool engOnEmulator() { return engServices().getDebugType() == 0; }
// A board behind a link (an emulator, or a board running the debug
// monitor): its run is polled at the pace of the link, not as fast as the
// processor goes.
inline bool engOnLinkedBoard() {
  const int32_t t = engServices().getDebugType();
  return t == 0 || t == 2;
}

// Sets a table's cell to the given entry, or to its fallback when none is given.
template <typename F>
void engTakeEntry(F& cell, F given, F fallback) {
  cell = given ? given : fallback;
}

// A high-speed write of count units (access mode, plus 16 for the other
// mode word) as the back-end takes it: its third argument points to the
// transfer block {0, count, the bytes}; the back-end sets the first word
// to the units it wrote. 0, the back-end's failure code, or error 264 when
// the block cannot be allocated.
int engWriteHighSpeed(const TargetAddress* address, uint32_t mode, uint32_t count, const void* bytes,
                      uint32_t byteCount);
