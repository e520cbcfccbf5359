// The chip setup items that the chip setup sheet edits, kept per
// configuration as chip information items: the DSU type (item 20), the
// external interrupt to interrupt control register table (item 12), the
// delayed interrupt vector (item 13), the internal I/O area (4), the
// internal RAM areas (5), the standby control register (24), the
// intelligent I/O service (25) and native (26) settings; and the checks of
// the run-mode, bus-width and mode-pin items the MCU page asks. Loads give the item's value or its
// default (E4204W for a text that is not a number where the item says so);
// stores write the item's text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kzprj {
class CPrjConfig;
}

namespace kzprjmod {

class CFamilyAdapter;

// Item 20: decimal; 2 with E4204W when missing or not a number.
int LoadChipDsuType(kzprj::CPrjConfig* config);
void StoreChipDsuType(int type, kzprj::CPrjConfig* config);

// Item 12: entry i is the register of vector first+i, -1 none. Without the
// item each vector has the register of its own position; with it every
// entry starts at -1 and the vector:register pairs fill it (E4204W at the
// first field that is not a number, the entries read so far kept).
std::vector<int> LoadChipIcrTable(const CFamilyAdapter& family, kzprj::CPrjConfig* config);
void StoreChipIcrTable(const std::vector<int>& table, const CFamilyAdapter& family, kzprj::CPrjConfig* config);

// Item 13: decimal; the family's information value 8 when missing or not
// a number (no message).
uint32_t LoadChipDelayVector(const CFamilyAdapter& family, kzprj::CPrjConfig* config);
void StoreChipDelayVector(uint32_t vector, kzprj::CPrjConfig* config);

// Item 4: start and end, two hexadecimal fields; 1 when both were read.
// Missing item or field: both 0, result 0; a field that is not
// hexadecimal: both 0, result 0 and E4204W. The store writes an empty item
// when start > end, else both in "0x" form with the address width.
int LoadChipIoArea(uint32_t& start, uint32_t& end, kzprj::CPrjConfig* config);
void StoreChipIoArea(uint32_t start, uint32_t end, const CFamilyAdapter& family, kzprj::CPrjConfig* config);

// Item 5: the instruction RAM's read start, read end, write start and
// write end, then the internal RAM's start and end. Read up to the first
// missing field (1); a missing item gives all 0 (0); the first field that
// is not hexadecimal gives E4204W and 0, the values before it kept.
int LoadChipRamAreas(uint32_t (&values)[6], kzprj::CPrjConfig* config);
void StoreChipRamAreas(const uint32_t (&values)[6], const CFamilyAdapter& family, kzprj::CPrjConfig* config);

// Item 24: hexadecimal; 0 when missing, 0 with E4204W when not hexadecimal.
uint32_t LoadChipStandbyAddress(kzprj::CPrjConfig* config);
void StoreChipStandbyAddress(uint32_t address, const CFamilyAdapter& family, kzprj::CPrjConfig* config);

// Items 25 (intelligent I/O service) and 26 (native): decimal; -1 when
// missing, -1 with E4204W when not a number.
int LoadChipSwitch(int item, kzprj::CPrjConfig* config);
void StoreChipSwitch(int item, int value, kzprj::CPrjConfig* config);

// An address in "0x" form with the digits of the family's address width.
std::string ChipAddressText(uint32_t address, const CFamilyAdapter& family);
// The family's highest address: all bits of its address width.
uint32_t ChipHighestAddress(const CFamilyAdapter& family);

// 1 when the item exists and is not empty.
int IsChipItemSet(int item, kzprj::CPrjConfig* config);
// Run modes 1 to 3 (items 14, 15, 16): 1 when the item is a hexadecimal
// number other than 0xFF; any other kind 0.
int IsChipRunModeSet(int kind, kzprj::CPrjConfig* config);
// Field f of item 18 into value when it is a hexadecimal number other
// than 0xFF (1), else 0 and value untouched.
int GetChipBusWidthField(int field, uint32_t& value, kzprj::CPrjConfig* config);
// 1 when item 38 is the hexadecimal number 0x7FD.
int IsChipModePinChip(kzprj::CPrjConfig* config);
// Item 48 read as a decimal number: its low byte; 0 when missing or not a
// number.
int GetChipModePinFlags(kzprj::CPrjConfig* config);

}  // namespace kzprjmod
