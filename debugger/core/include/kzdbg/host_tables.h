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
//
// The back-end calls advance, nextInterrupt, mode and advanceTimers after
// every instruction, so they answer from a schedule kept here, with an
// addition and a compare and no further call, until the cycles counted
// reach the mark at which something can fall due; only then do they call
// the owner's due work, which moves the marks on.
class PortTableHooks {
 public:
  static constexpr uint64_t kNever = ~0ull;

  virtual ~PortTableHooks() = default;
  int nextInterrupt() { return schedule_.cycles < schedule_.interruptsAt ? -1 : interruptsDue(); }
  virtual int ackInterrupt(int number);  // error 769: no such entry
  int advance(uint32_t cycles) {
    schedule_.cycles += cycles;
    return schedule_.cycles < schedule_.portsAt ? 0 : portsDue();
  }
  int advanceTimers(uint32_t cycles) {
    schedule_.timerCycles += cycles;
    if (schedule_.timerCycles >= schedule_.timersAt) timersDue();
    return 1;
  }
  virtual uint32_t cyclesToNext() { return 0; }
  int mode() const { return schedule_.mode; }
  virtual int access(const TargetAddress*, int, int, uint32_t) { return 0; }

 protected:
  // The due work: called once the counted cycles reach a mark.
  virtual int portsDue() { return 0; }
  virtual int interruptsDue() { return -1; }
  virtual void timersDue() {}

  struct Schedule {
    uint64_t cycles = 0;             // the cycles of advance since the table was made
    uint64_t portsAt = kNever;       // cycles at which a periodic port can fall due
    uint64_t interruptsAt = kNever;  // cycles from which an interrupt entry can be due
    uint64_t timerCycles = 0;        // the cycles of advanceTimers
    uint64_t timersAt = kNever;      // timer cycles at which a timer can expire
    int mode = 0;                    // the answer of mode
  };
  Schedule schedule_;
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
// (kzdbg/console_input.h). ConsoleGetString shows the dialog every time
// and takes up to count characters: fewer are followed by a zero, count
// of them are not; the rest stays pending. -1 when disabled or not
// confirmed.
int ConsoleGetString(char* buffer, uint32_t count);
int ConsolePutChar(int c);
int ConsolePutString(const char* text);
