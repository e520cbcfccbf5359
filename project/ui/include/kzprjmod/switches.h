// The module-wide option switch table: a caller's table of the switches a
// tool knows, filled from an option text by the option parser and asked
// switch by switch. One table at a time; the caller ends with
// FreeSwitchTable before another starts.
#pragma once
#include <string>

#include "kzopt/parser.h"

namespace kzprjmod {

// Makes the table (count rows, the end row included) current.
void SetSwitchTable(const kzopt::OptionSwitchEntry* table, int count);
// Every row not given, without a value.
void ResetSwitchTable();
// 0, or -2 when memory ran out.
int ParseSwitchText(const std::string& text);
// The row's name; "" for an index not below the count.
void GetSwitchName(int index, std::string& out);
// The row's state (0 given, -1 not given); -1 for an index outside the
// table, which leaves value untouched. A given row hands out its value ("",
// has_value false, for a switch without one).
int GetSwitchValue(int index, std::string* value, bool* has_value = nullptr);
// The given switches written back as option text, then the rest.
void BuildSwitchText(std::string& out);
// The row not given, its value dropped.
void ClearSwitch(int index);
// Every row cleared and the rest text dropped.
void FreeSwitchTable();

}  // namespace kzprjmod
