// kzdbg/host_tables.h: the eight tables of host functions that every
// binding hands to the back-end (PqdiDllInitialize): breaks, registers,
// error stack, output, progress, symbols, the simulated ports with
// external interrupts and timers, and the console of the program under
// debug. The back-end calls them on the thread it was called on; no entry
// takes a lock or switches threads.
//
// Breaks, the register cache, scope texts, line ranges and the port table
// belong to later parts of the debugger; they reach the tables through
// HostHooks (filled by their owners) and answer "nothing there" until then.
#pragma once

#include <cstdint>
#include <string>

#include "pqdi.h"

// Fills the eight tables and the table of pointers (every binding does).
const PqdiHostTables* FillHostTables();
const PqdiHostTables& HostTablesBlock();

// What later parts of the debugger answer through the tables.
struct HostHooks {
  int (*isBreakAt)(const TargetAddress* address) = nullptr;                     // [0]
  int (*setBreak)(void* breakRecord) = nullptr;                                 // [error 1]
  int (*deleteBreakAt)(const TargetAddress* address) = nullptr;                 // [error 1]
  int (*setTempBreakKind)(const TargetAddress* address, int kind) = nullptr;    // [275 / error 1]
  void* (*getRegisterCache)() = nullptr;                                        // [null]
  // The mode word of the current execution request (1: source-line steps).
  uint32_t (*executionMode)() = nullptr;                                        // [0]
  int (*scopeText)(const TargetAddress* address, char* text) = nullptr;         // [0]
  int (*addressRangeOfLine)(const PqdiSourceLine* line, PqdiRange* range, uint32_t* extra) = nullptr;  // [0]
};
HostHooks& CoreHostHooks();

// The simulated I/O ports, external interrupts and timers (table 6). The
// default, an empty port table, has no interrupt, port or timer.
class PortTableHooks {
 public:
  virtual ~PortTableHooks() = default;
  virtual int nextInterrupt() { return -1; }
  virtual int ackInterrupt(int number);  // error 769: no such entry
  virtual int advance(uint32_t) { return 0; }
  virtual int advanceTimers(uint32_t) { return 1; }
  virtual uint32_t cyclesToNext() { return 0; }
  virtual int mode() { return 0; }
  virtual int access(const TargetAddress*, int, int, uint32_t) { return 0; }
};
void SetPortTableHooks(PortTableHooks* ports);  // null: the empty table

// Table 3: output lines. TimeStampOutput prefixes "hh:mm:ss.mmm : "; the
// route 1 sends the routed lines to the IDE's output window.
int SvcOutputLine(const char* text);
int SvcOutputLineRouted(const char* text);
void SvcSetTimeStamp(int flag);
void SetOutputRoute(int route);
int GetOutputRoute();

// Table 4: the progress and abort window.
int SvcProgressCheckAbort();
int SvcProgressStep(uint32_t n);
int SvcProgressEnd();
int SvcProgressSetRange(uint32_t total);
int SvcProgressMonitorLoad(uint32_t n, int waitFlag, const char* fileName);
// Asks the running operation to stop at its next abort check.
void SvcProgressRequestAbort();

// Table 7: the console of the program under debug.
int ConsoleSetDisabled(int flag);
int ConsoleGetDisabled();
int ConsoleGetChar();
// The console reads take from the input terminal's pending text
// (kzdbg/console_input.h). ConsoleGetString shows the dialog every time,
// takes at most count - 1 characters and always terminates the text; the
// rest stays pending. -1 when disabled or not confirmed.
int ConsoleGetString(char* buffer, uint32_t count);
int ConsolePutChar(int c);
int ConsolePutString(const char* text);
