// The handlers of the memory, assembly, map, port, vector, watch, call,
// hex-load and kernel object commands, the store kinds and the memory
// cursor they share with SHOW MEMORY.
#pragma once

#include <cstdint>

#include "handlers.h"

extern "C" {
// Memory store, search and block commands.
int cmdSetMemory(CmdParsed* p);
int cmdEnter(CmdParsed* p);
int cmdSearchMemory(CmdParsed* p);
int cmdFill(CmdParsed* p);
int cmdMove(CmdParsed* p);
int cmdCompare(CmdParsed* p);
// Line assembly and disassembly.
int cmdAssemble(CmdParsed* p);
int cmdDisassemble(CmdParsed* p);
// Target environment, ports and interrupts, vectors, watches and calls.
int cmdSetExtMemory(CmdParsed* p);
int cmdShowExtMemory(CmdParsed* p);
int cmdEnableExtMemory(CmdParsed* p);
int cmdDisableExtMemory(CmdParsed* p);
int cmdSetMap(CmdParsed* p);
int cmdShowMap(CmdParsed* p);
int cmdCancelMap(CmdParsed* p);
int cmdDisableMap(CmdParsed* p);
int cmdEnableMap(CmdParsed* p);
int cmdEnableVerify(CmdParsed* p);
int cmdDisableVerify(CmdParsed* p);
int cmdShowVerify(CmdParsed* p);
int cmdSetMode(CmdParsed* p);
int cmdShowMode(CmdParsed* p);
int cmdSetRunMode(CmdParsed* p);
int cmdShowRunMode(CmdParsed* p);
int cmdEnableWatchdog(CmdParsed* p);
int cmdDisableWatchdog(CmdParsed* p);
int cmdShowWatchdog(CmdParsed* p);
int cmdSetOutPort(CmdParsed* p);
int cmdShowOutPort(CmdParsed* p);
int cmdCancelOutPort(CmdParsed* p);
int cmdSetInPort(CmdParsed* p);
int cmdShowInPort(CmdParsed* p);
int cmdCancelInPort(CmdParsed* p);
int cmdSetInterrupt(CmdParsed* p);
int cmdShowInterrupt(CmdParsed* p);
int cmdCancelInterrupt(CmdParsed* p);
int cmdShowVector(CmdParsed* p);
int cmdSetVector(CmdParsed* p);
int cmdCopyVector(CmdParsed* p);
int cmdSetWatch(CmdParsed* p);
int cmdCancelWatch(CmdParsed* p);
int cmdCall(CmdParsed* p);
int cmdClearCall(CmdParsed* p);
// Real-time kernel objects and system calls.
int cmdShowObject(CmdParsed* p);
int cmdSystemCall(CmdParsed* p);
}

namespace cmdl {

// How a value is stored and shown.
enum StoreKind : int {
  kKindAuto = 1,
  kKindChar = 2,
  kKindS8 = 3,
  kKindU8 = 4,
  kKindS16 = 5,
  kKindU16 = 6,
  kKindS32 = 7,
  kKindU32 = 8,
  kKindS64 = 9,
  kKindU64 = 10,
  kKindWide = 11,
  kKindUWide = 12,
  kKindFloat = 13,
  kKindDouble = 14,
  kKindLongDouble = 15,
  kKindEnum = 16,
  kKindStruct = 17,
  kKindClass = 18,
  kKindBit = 19,
  kKindBitField = 20,
  kKindAscii = 21,
  kKindString = 22,
};

// Bytes one value of the kind takes (the datum's size for floating data
// of the kinds without a size of their own, else 1).
uint32_t storeKindSize(StoreKind kind, const ExprValue* datum);
// Stores one value at the address as the kind: 0, or the error pushed (273
// for a datum of the wrong form, 274 for a structure). registerObject >= 0:
// the address's offset is a byte offset in the object held in the registers
// from that id on.
int storeValue(StoreKind kind, const TargetAddress& at, const ExprValue& datum, int32_t registerObject = -1);

void resetAssembleState();
void resetVectorState();

}  // namespace cmdl
