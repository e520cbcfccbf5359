// kzdbgmod/command_table.h: the debugger's command table as records (the
// rows of command_table.inc): commands, strings of ids without a handler,
// the menu resources and the two bars; and the one command handler shape
// every menu command shares.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DebCmdRequest;
class DebCommandOps;

// Handler flags and records of a command row.
enum : uint32_t {
  kCmdProgressEnd = 0x01,  // the progress window is closed after the operation
  kCmdNoErrors = 0x02,     // the pending errors are not shown
  kCmdGuardOnly = 0x04,    // the handler only opens and closes the guard
  kCmdRecPowerOn = 0x10,   // a record with word 0 = 1
  kCmdRecOne = 0x20,       // a record with word 0 = 1 (operations without effect)
  kCmdRecWatch = 0x40,     // a record {flags 0x02, window number in bits 8-11}
};
#define kCmdRecWatch0 (kCmdRecWatch | 0x000)
#define kCmdRecWatch1 (kCmdRecWatch | 0x100)
#define kCmdRecWatch2 (kCmdRecWatch | 0x200)
#define kCmdRecWatch3 (kCmdRecWatch | 0x300)

enum class DebCmdKind : uint8_t { Operation, RunControl, Analysis, None, BarToggle, FlagRegister };
using DebCmdCall = int (*)(DebCommandOps& ops, const DebCmdRequest* request);

struct DebCommandRow {
  uint32_t id;
  const char* ja;  // prompt, a line feed, the tool tip ("" none)
  const char* en;
  DebCmdKind kind;
  const char* operation;  // its name ("" for none)
  DebCmdCall call;        // null for none, the bar toggle and the flag register choice
  uint32_t flags;
};
struct DebStringRow {
  uint32_t id;
  const char* ja;
  const char* en;
};
// A menu row: popup (id 0, text), separator (id 0, no text) or item.
struct DebMenuRow {
  uint32_t menu;
  const char* pos;
  uint32_t id;
  const char* ja;
  const char* en;
  bool popup;
};
struct DebBarRow {
  uint32_t bar;
  uint32_t id;  // 0 a separator
  const char* label;
  int x;
};

const std::vector<DebCommandRow>& DebCommandTable();
const DebCommandRow* DebCommandFind(uint32_t id);
// Every text of 35200-35810: the commands' and the strings-only rows, by id.
const std::vector<DebStringRow>& DebCommandStrings();
// The rows of menu 2012, 2013, 2014 or 2015 in order (2014 starts with its
// title row, position "-").
std::vector<DebMenuRow> DebMenuRows(uint32_t menu);
// The rows of tool bar 2011 or the flag bar 2188.
std::vector<DebBarRow> DebBarRows(uint32_t bar);

// Fills the handler's record of the row; false when the handler passes none.
bool DebCommandRecord(const DebCommandRow& row, DebCmdRequest* out);
// Runs the row's operation with the record (the handler's when null and
// the row has one) and returns its result; -1 for a row without operation.
int DebCommandRun(const DebCommandRow& row, const DebCmdRequest* request);
// The command handler: the guard, the operation with the handler's record,
// the progress end and the error display as the row says.
void DebCommandHandle(const DebCommandRow& row);
// The operation of that name (as the table and the ideprobe verb name it):
// runs it with the record; false when no row or operation has that name.
bool DebOperationByName(const std::string& name, const DebCmdRequest* request, int* result);
