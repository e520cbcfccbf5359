// ur: the register model of the KZ core. One static table of 40
// descriptors (core registers, the PS fields, second names), the 27-word
// register cache filled by one PqdiRegReadAll, the formatters, the context
// save and restore of target function calls and the register display flags.
#pragma once

#include <cstdint>

#include "pqdi.h"

using UrFormatter = void (*)(uint32_t value, char* text);

struct UrRegDesc {
  const char* name;
  uint16_t id;       // low byte target register; high 0x21-0x2D PS field, 0x60 SP alias
  uint16_t second;   // 0
  int32_t cacheIndex;
  uint32_t shift;
  uint32_t mask;
  uint32_t flags;    // 1 PC, 2 stack pointer, 4 frame pointer
  uint32_t type;     // 0x1B
  UrFormatter format;
  uint32_t shown, listed, flag3;
  uint32_t width;    // 2 a 32-bit register, 1 a flag or field
};

enum : uint32_t { UR_FLAG_PC = 1, UR_FLAG_SP = 2, UR_FLAG_FP = 4 };
inline constexpr int kUrCacheWords = 27;
inline constexpr uint16_t kUrNoRegister = 0xFFFF;

// ---- Reading and writing --------------------------------------------------------
int urReadRegister(uint16_t id, uint32_t* value);
int urReadCachedRegister(uint16_t id, uint32_t* value);
int urWriteRegister(uint16_t id, uint32_t value);
uint16_t urFindRegister(const char* name);
const char* urGetRegisterName(uint16_t id);
int urGetRegisterAddress(uint16_t id, TargetAddress* out);
int urGetFrameRegister(uint16_t id, TargetAddress* out);

// ---- Cache ----------------------------------------------------------------------------
int urLoadRegisterCache();
int urRefreshRegisters();
int urEnsureCache();
int urIsCacheValid();
// Marks the cache stale: the next read of any register but the PC reloads it.
void urInvalidateCache();
int urReadPC();
void urSetCurrentPC(const TargetAddress* pc);
void urSetStopPC(uint32_t pc);
const TargetAddress* urGetCurrentPC();
uint32_t* urGetRegisterCache();
// The change bits (1 registers, 2 PC, 4 reload), noted and passed on.
void urNoteChange(uint32_t bits);
void urPassChanges();
void urNotifyPCChange();

// ---- Context of a target function call ----------------------------------------------
int urSaveContext();
int urRestoreContext();
int urHasSavedContext();

int urAcceptWatchEntry(const void* key, const void* entry);
int urSetDefaultRadix(int radix);
int urGetDefaultRadix();

// ---- Formatters --------------------------------------------------------------------------
void urFormatHex32(uint32_t value, char* text);
void urFormatBit(uint32_t value, char* text);
void urFormatIlm(uint32_t value, char* text);
void urFormatCcr(uint32_t value, char* text);
void urFormatScr(uint32_t value, char* text);

// ---- Register display ----------------------------------------------------------------------
int urSetRegisterValue(uint16_t id, uint32_t value);
int urGetRegisterValue(uint16_t id, uint32_t* value);
int urGetRegisterCount();
const UrRegDesc* urGetRegDesc(int n);
int urFindRegisterIndex(uint16_t id);
uint16_t urGetRegisterIdByName(const char* name);
int urIsRegisterShown(int n);
int urIsRegisterListed(int n);
int urGetRegisterFlag3(int n);
void urSetRegisterShown(int n, uint32_t flag);
// "%3s:" with the name and the formatter's text; the text length (0 and an
// empty text for an invalid index). nameLength gets the name part's length.
int urFormatRegister(int n, uint32_t value, char* buffer, uint32_t* nameLength);
int urFormatRegisterById(uint16_t id, uint32_t value, char* buffer);
int urResetRegisterDisplay();
