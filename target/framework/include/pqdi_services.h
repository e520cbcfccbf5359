// Frame services of the simulators beyond the map: the simulated I/O port
// lists, the break slot tables, the instruction-group search and the value
// of environment command 4.
#pragma once

#include <cstdint>

#include "pqdi.h"

namespace kzframe {

// ------------------------------------------------------------ port lists
// Two tables of 4096 entries (direction 0: input ports, consulted on reads;
// any other: output ports, on writes). The used entries are chained in
// ascending entry order, so look-ups walk only them.
inline constexpr int kPortTableSize = 4096;
struct PortRecord {
  uint32_t address;
  uint32_t zero;
  uint32_t size;
};
// Sets a port; an entry with the same address is overwritten, else the
// first free one is taken. 0, or error 773 and its result when full.
int PortListAdd(int direction, const PortRecord* record);
// Frees every entry of the address (any size); 4 when there was none.
int PortListRemove(int direction, const PortRecord* record);
void PortListClear();
// 1 when a used entry has both the address and the size.
int PortListIsPort(int direction, uint32_t address, uint32_t size);
int PortListCount(int direction);

// ------------------------------------------------------------ break slots
inline constexpr int kBreakSlots = 4096;
struct BreakSlotTable {
  PqdiBreakRequest slot[kBreakSlots];
  uint32_t count;
};
BreakSlotTable& CodeBreakSlots();
BreakSlotTable& DataBreakSlots();
// Empties both tables and their counters.
void ClearBreakSlots();

// ------------------------------------------------------------ instruction groups
// Reads n bytes of target memory: 0 or the reader's error.
using TargetReader = int (*)(uint32_t address, uint32_t n, uint8_t* out);
// Moves the address to the last unit of the instruction group that starts
// there: up to 4 units of 6 bytes, stopping at the first whose first
// big-endian word has bit 31 set, else on the last unit read. 0 or the
// reader's error.
int FindInsGroupEnd(TargetAddress* address, TargetReader read);

// Reads target memory as PqdiMemRead does: 0 or the error, count updated.
using TargetMemRead = int (*)(const TargetAddress* address, uint32_t sizeCode, uint16_t* count, void* buffer);
// PqdiEnvGetVLIWTop for every back-end: moves the address back to the start
// of its instruction group. A source line starting there gives its group
// through the host; else up to 4 units before it are looked at, from the
// caller's buffer (unitCount units before the address, the nearest last) or
// from target memory, stopping after a unit whose first word has bit 31 set.
int FindInsGroupTop(TargetAddress* address, const void* unitBuffer, uint32_t unitCount, TargetMemRead read);

// The length in bytes of the KZ instruction in the code bytes (at least
// the opcode halfword): one halfword, or two and three for the long immediate
// loads LDI:20 (opcode 0x9B..) and LDI:32 (0x9F8.), which carry one and two
// extension halfwords.
uint32_t DisasmInsLength(const uint8_t* code);

// PqdiDecodeDisasm and PqdiDecodeInsLen with the decode set of the chip
// class (PqdiEnvSetChip): the line (symbols through the host) and the
// instruction length.
int DecodeDisasmOfChip(const TargetAddress* address, uint16_t available, const uint8_t* code, uint32_t* length,
                       uint32_t textSize, char* text);
int DecodeInsLenOfChip(const uint8_t* code);

// ------------------------------------------------------------ environment command 4
void SetEnvCommand4Value(uint32_t value);
uint32_t GetEnvCommand4Value();

}  // namespace kzframe
