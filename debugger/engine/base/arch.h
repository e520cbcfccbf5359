// Target addresses (TargetAddress of pqdi.h) and what the back-end reports
// of the architecture: offset arithmetic with overflow checks, ranges, the
// standard hexadecimal texts, byte and bit order, the command capability
// check, register-value transfer, the I and S flag shortcuts, symbol
// locations and the CPU-series check of a load module.
#pragma once

#include <cstdint>

#include "expr/value.h"
#include "loader/tables.h"
#include "pqdi.h"

// ---- Addresses (32 bits wide; arithmetic never wraps silently) -----------
TargetAddress* adrClear(TargetAddress* a);
// Adds n; past 0xFFFFFFFF the offset stays 0xFFFFFFFF and 265 is pushed.
int adrAddOffset(TargetAddress* a, uint32_t n);
// Subtracts n; when n is larger than the offset, 13 is pushed and it stays.
int adrSubOffset(TargetAddress* a, uint32_t n);
// 0 equal, 1 a above b, -1 below (offsets only).
int adrCompare(const TargetAddress* a, const TargetAddress* b);
int adrCompareOffset(const TargetAddress* a, uint32_t n);
// A range is two addresses, start then end (inclusive).
int adrRangeIsValid(const TargetAddress* range);
int adrInRange(const TargetAddress* range, const TargetAddress* a);
int adrSameSpace(const TargetAddress* a, const TargetAddress* b);
// n reduced so that a + n does not pass the end of the address space.
uint32_t adrClampLength(const TargetAddress* a, uint32_t n);
uint32_t adrMinOffset(const TargetAddress* a, uint32_t n);
// "%08X" of the offset; the bit form "%08X:%01X" of byte and bit.
char* adrFormat(const TargetAddress* a, char* buffer);
char* adrFormatOffset(const TargetAddress* a, char* buffer, uint32_t ignored);
char* adrFormatBit(const TargetAddress* a, char* buffer, uint32_t flag);
char* adrFormatW(const TargetAddress* a, char* buffer);
char* adrFormatOffsetW(const TargetAddress* a, char* buffer, uint32_t ignored);
uint32_t adrGetWidth();
// Checks before target accesses; always allowed (0).
int adrCheckAccess();
int adrCheckWrite();

// ---- Architecture and capabilities ---------------------------------------
int archIsBigEndian();
int archGetBitOrder();
int archGetBitFieldOrder();

// Capability bits of a command.
enum : uint32_t {
  CAP_MONITOR = 1u << 0,
  CAP_EMULATOR = 1u << 1,
  CAP_SIMULATOR = 1u << 2,
  CAP_MONITOR_BY_CONDITION = 1u << 4,
  CAP_EMULATOR_BY_CONDITION = 1u << 5,
  CAP_SIMULATOR_BY_CONDITION = 1u << 6,
  CAP_FORCED_ONLY = 1u << 8,
  CAP_NO_TARGET = 1u << 9,
};
// Whether the command may run with the current kind of target.
int ueCmdAvailable(uint32_t commandId, uint32_t condition, uint32_t force);

// ---- Registers ------------------------------------------------------------
enum : uint16_t {
  REG_R4 = 4,
  REG_FRAME_POINTER = 14,
  REG_RETURN_POINTER = 17,
  REG_SYSTEM_STACK = 18,
  REG_PS = 22,
  REG_PC = 23,
  REG_I_FLAG = 9750,
  REG_S_FLAG = 10006,
  REG_FIRST_NARROW = 0x600F,  // ids from here cannot hold 8-byte values
};
int regReadValue(uint16_t id, ExprValue* value);
int regWriteValue(uint16_t id, const ExprValue* value);
int urIsIFlagClear();
int urSetIFlag();
int urClearRegister9750();
int urSetSFlag();
int urClearRegister10006();

// ---- Symbol locations -----------------------------------------------------
// Run-time facts a symbol location needs from the call-stack walk and the
// scope lookups; until they are set no call level runs any function.
struct SymLocationHooks {
  // Frame pointer of the call level that runs the symbol's function; 0, or
  // nonzero when no level does.
  int (*framePointerOf)(const SymbolRecord* symbol, const void* scope, TargetAddress* out);
  // 1 when the program counter lies in the symbol's function.
  int (*pcInFunctionOf)(const SymbolRecord* symbol, const void* scope);
};
void symSetLocationHooks(const SymLocationHooks* hooks);
// The target address of the symbol (error 31 when it is not active). An
// aggregate parameter passed by address is followed once to the object; the
// record is left as it is, so asking again gives the same address.
int symLocation(const SymbolRecord* symbol, const void* scope, TargetAddress* out);
int exprErrorOperator();

// ---- CPU series -------------------------------------------------------------
void cpuSetSeriesCheck(int on);
int cpuGetSeriesCheck();
// 0 the name fits (or the check is off), 1 a related series, 2 a foreign one.
int cpuCheckSeries(const char* cpuName);
