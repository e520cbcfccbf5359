// The command codes of the QE7320 emulator, one row per code.
#include "kzemu/envelope.h"

namespace kzemu {

// Holds the command codes as one constant table and finds a row by its code. Rows stand in
// strictly ascending order with each code once. A non-zero third column repeats the row's own code
// in its low byte, as 0x04F8 does for code 0xF8, and no row sets both flags at its end. The lookup
// walks the array itself, while other sources walk it by index up to the exported count.
const IceCommandRow IceCommandTable[] = {
    {0x00, "open: read the monitor information record", 0, false, false},
    {0x01, "close the debug session", 0x0201, false, false},
    {0x02, "initialise the target after connection", 0, false, false},
    {0x03, "report the FPGA configuration", 0, false, false},
    {0x05, "parallel-port download: start and poll", 0, false, false},
    {0x10, "read the user-system supply voltage", 0, false, false},
    {0x11, "read the MCU clock frequency", 0, false, false},
    {0x13, "set the voltage watch", 0, false, false},
    {0x18, "write the MCU settings", 0, true, false},
    {0x19, "read the MCU capability flags", 0, true, false},
    {0x1A, "set the trigger mode", 0, true, false},
    {0x1B, "set the emulation memory", 0, true, false},
    {0x20, "write one register", 0, false, false},
    {0x21, "read one register", 0, false, false},
    {0x22, "read all registers", 0, false, false},
    {0x30, "write memory", 0, false, false},
    {0x31, "read memory", 0, false, false},
    {0x32, "move memory", 0, false, false},
    {0x33, "compare memory", 0, false, false},
    {0x34, "search memory", 0, false, false},
    {0x35, "fill memory", 0, false, false},
    {0x38, "set the real-time monitor map", 0, true, false},
    {0x39, "read real-time monitor memory", 0, false, true},
    {0x3A, "read the real-time monitor data", 0, true, false},
    {0x40, "read the execution status", 0, false, false},
    {0x41, "start execution: go, step, step over", 0, false, false},
    {0x42, "reset the MCU", 0x0242, false, false},
    {0x43, "abort execution", 0x0243, false, false},
    {0x44, "read or clear the timers", 0, false, false},
    {0x48, "cache control", 0, true, false},
    {0x49, "set the power-on debug mode", 0, false, true},
    {0x50, "set a break or an event", 0, false, false},
    {0x51, "cancel a break or an event", 0, false, false},
    {0x52, "set the pass count of a hardware break or an event", 0, false, false},
    {0x53, "read the hit count of a hardware break or sequencer level", 0, false, false},
    {0x58, "performance timer points", 0, true, false},
    {0x59, "performance timer counts", 0, true, false},
    {0x5A, "set a watch break", 0, true, false},
    {0x60, "set the trace and measurement control", 0, false, false},
    {0x61, "clear the trace buffer", 0, false, false},
    {0x62, "read the trace status", 0, false, false},
    {0x63, "read trace data", 0, false, false},
    {0x68, "set the trace data area", 0, true, false},
    {0x92, "read measured times", 0, false, true},
    {0x93, "read measured counts", 0, false, true},
    {0x94, "search measured times", 0, false, true},
    {0xA0, "RAM checker control", 0, false, true},
    {0xA1, "RAM checker channel address", 0, false, true},
    {0xA2, "RAM checker data", 0, false, true},
    {0xD4, "set the buzzer", 0, false, false},
    {0xD5, "read the buzzer", 0, false, false},
    {0xE0, "set the communication time-out", 0, false, false},
    {0xE1, "read the emulator configuration", 0, false, false},
    {0xE2, "abort a communication", 0, false, false},
    {0xE3, "read the communication queue", 0, false, false},
    {0xF0, "change the monitor program", 0, false, false},
    {0xF1, "restart the monitor program", 0x02F1, false, false},
    {0xF2, "load the monitor program", 0, false, false},
    {0xF3, "load the FPGA", 0, false, false},
    {0xF4, "read the monitor environment", 0, false, false},
    {0xF5, "write the flexible-configuration information", 0, false, false},
    {0xF6, "read the flexible-configuration information", 0, false, false},
    {0xF7, "erase flash areas", 0, false, false},
    {0xF8, "set the link mode", 0x04F8, false, false},
    {0xF9, "read the link mode", 0x02F9, false, false},
    {0xFA, "execute a configuration step", 0, false, false},
};
// Derived from the array, so a new row needs no second edit. The division works here because the
// array's bound is known from its initialiser.
const uint32_t IceCommandCount = sizeof IceCommandTable / sizeof IceCommandTable[0];

// Returns a pointer into the constant table, which lasts as long as the program and is never freed
// by the caller. Code 0xF8 gives the row with 0x04F8, while 0x04 gives null because the rows go
// from 0x03 to 0x05, so a caller tests the result before it reads a field.
const IceCommandRow* FindIceCommand(uint8_t code) {
  // The scan does not depend on the order of the rows, but a duplicate code would hide the later
  // row. The reference matters: the address returned has to be that of the table's element, not of
  // a copy that ends with the loop.
  for (const IceCommandRow& row : IceCommandTable)
    if (row.code == code) return &row;
  // Codes in a gap, such as 0x06 to 0x0F, end here after the whole table was compared.
  return nullptr;
}

}  // namespace kzemu
