// uv: the interrupt vector table (256 vectors below the table base TBR,
// the reset vector fixed at 0x000FFFFC), and the emulator's event and run
// modes that the analysis pages and commands set.
#pragma once

#include <cstdint>

#include "pqdi.h"

inline constexpr uint32_t kUvDefaultTable = 0x000FFC00;

int uvGetVectorCount();
// 0, or error 6 for a number of 256 and above (nothing read); register
// and memory failures give their codes.
int uvGetVectorAddress(uint32_t n, TargetAddress* out);
int uvReadVector(uint32_t n, uint32_t* value);
int uvWriteVector(uint32_t n, uint32_t value);
// Copies vector n of the default table into the table at the base (the
// given one when useBase, else the current TBR); -1 copies the whole
// default table, -2 the vectors 9, 12 and 15.
int uvSetVector(int32_t n, uint32_t base, int useBase);

// Emulator event modes: 1 the events are used in sequence, 0 singly.
int utResetEventModes();
int utSetCodeEventMode(uint32_t mode);
int utReadCodeEventMode(uint32_t* mode);
int utSetDataEventMode(uint32_t mode);
int utReadDataEventMode(uint32_t* mode);
int utSequenceStub1();
int utSequenceStub2();

// Emulator run modes (-1 for the other kinds).
int ugSetRunMode(uint32_t mode);
int ugReadRunMode(uint32_t* mode);
int ugReadTraceInfoMcu(uint32_t* first, uint32_t* second);
int ugResetRunMode();
int ugIsRunModeZero();
void ugSetRunModeOption(uint32_t word);
uint32_t ugGetRunModeOption();
