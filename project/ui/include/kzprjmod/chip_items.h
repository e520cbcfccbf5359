// The chip setup items that the chip setup sheet edits, kept per
// configuration as chip information items: the DSU type (item 20), the
// external interrupt to interrupt control register table (item 12) and the
// delayed interrupt vector (item 13). Loads give the item's value or its
// default (E4204W for a text that is not a number where the item says so);
// stores write the item's text.
#pragma once
#include <cstdint>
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

}  // namespace kzprjmod
