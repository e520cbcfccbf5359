// The eight host tables of the back-ends and the entries the core answers
// itself: output lines, the progress window, the console, and the defaults
// of the parts that later modules fill through HostHooks.
#include "kzdbg/host_tables.h"

#include <time.h>

#include <cstdio>

#include "base/errors.h"
#include "base/services.h"
#include "kzdbg/console_input.h"
#include "kzdbg/core_cmd.h"
#include "kzdbg/core_strings.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/engine.h"
#include "kzdbg/module_wrap.h"

namespace {

// Builds the callback tables through which the back-ends call the core, and implements many of the
// entries. Break, symbol and port entries forward to hooks or to the engine and give a fixed
// answer where a hook is not set. Output lines end in the command window or the common display,
// progress calls share one window and one abort flag, and console calls read through a shared
// input queue. The tables point at functions that look up their hooks on each call, so hooks may
// be installed after FillHostTables has run.
HostHooks g_hooks;
PortTableHooks g_emptyPorts;
// Never null, since SetPortTableHooks puts the empty ports back for a null argument; the port
// entries therefore call through it untested.
PortTableHooks* g_ports = &g_emptyPorts;

int g_consoleDisabled = 0;
int g_timeStampOutput = 0;
int g_outputRoute = 0;

// The progress window.
bool g_progressOpen = false;
bool g_abortRequested = false;
// Kept at 1 or more by SvcProgressSetRange.
uint32_t g_total = 1;
uint32_t g_position = 0;

constexpr uint32_t kStrAbort = 9035, kStrMonitorLoad = 9387, kStrMonitorLoading = 9388,
                   kStrPleaseWait = 9389;
constexpr int kRegisterPc = 23;

// ---- table 0: breaks
int hostIsBreakAt(const TargetAddress* a) { return g_hooks.isBreakAt ? g_hooks.isBreakAt(a) : 0; }
int hostSetBreak(void* r) { return g_hooks.setBreak ? g_hooks.setBreak(r) : dbgSetError(1); }
int hostDeleteBreakAt(const TargetAddress* a) {
  return g_hooks.deleteBreakAt ? g_hooks.deleteBreakAt(a) : dbgSetError(1);
}
int hostSetTempBreakKind(const TargetAddress* a, int kind) {
  // The kind is checked before the hook is looked up, so a hook sees only 1 to 3.
  if (kind < 1 || kind > 3) return dbgSetError(PQDI_ERR_BREAK);
  return g_hooks.setTempBreakKind ? g_hooks.setTempBreakKind(a, kind) : dbgSetError(1);
}

// ---- table 1: registers
int hostReadRegister(uint32_t id, uint32_t* value) {
  return engServices().readRegister(static_cast<uint16_t>(id), value);
}
int hostReadPC(uint32_t* value) { return hostReadRegister(kRegisterPc, value); }
void* hostRegisterCache() { return g_hooks.getRegisterCache ? g_hooks.getRegisterCache() : nullptr; }

// ---- table 5: symbols
int hostLineRangeOfAddress(const TargetAddress* address, PqdiRange* range) {
  symFindUnitByAddress(address);
  if (!g_hooks.executionMode || g_hooks.executionMode() != 1) return 0;
  SourcePosition line{};
  if (!symFindLineOfAddress(&line, address, 1)) return 0;
  TargetAddress first{};
  if (!symLineToAddress(&line, &first, 1)) return 0;
  // The line ends where the next line with code starts.
  SourcePosition next = line;
  TargetAddress after{};
  ++next.line;
  range->start = first;
  // With the line at 0x100 and the next one at 0x108 the range ends at 0x107, as the end is
  // inclusive. If the next line is not found, or does not lie higher, the range stops at the
  // queried address.
  range->end = symLineToAddress(&next, &after, 0) && after.offset > first.offset ? after.offset - 1
                                                                                  : address->offset;
  return 1;
}
// Shared by both line look-ups. The record is written only after a line was found; if that line
// gives no start address, the queried address stands in for it.
int fillLine(PqdiLineRecord* record, const TargetAddress* address, int nearest) {
  SourcePosition pos{};
  if (!symFindLineOfAddress(&pos, address, nearest)) return 0;
  record->line = pos.line;
  record->file = pos.fileName;
  TargetAddress start = *address;
  if (symLineToAddress(&pos, &start, 1)) record->start = start;
  else record->start = *address;
  return 1;
}
int hostFindLineAt(const TargetAddress* address, PqdiLineRecord* record) {
  return fillLine(record, address, 1);
}
// The flag is the engine's look-up mode, passed on as given: 0 the line
// that starts at the address, otherwise the nearest line at or before it.
int hostFindLine(PqdiLineRecord* record, const TargetAddress* address, int mode) {
  return fillLine(record, address, mode);
}
int hostScopeText(const TargetAddress* address, char* text) {
  if (g_hooks.scopeText) return g_hooks.scopeText(address, text);
  // Without a hook the caller still gets a terminated, empty text.
  if (text) text[0] = 0;
  return 0;
}
int hostAddressRangeOfLine(const PqdiSourceLine* line, PqdiRange* range, uint32_t* extra) {
  return g_hooks.addressRangeOfLine ? g_hooks.addressRangeOfLine(line, range, extra) : 0;
}
int hostIsCapabilitySet(int) { return 0; }

// ---- table 6: ports
int hostNextInterrupt() { return g_ports->nextInterrupt(); }
int hostAckInterrupt(int n) { return g_ports->ackInterrupt(n); }
int hostAdvance(uint32_t c) { return g_ports->advance(c); }
int hostAdvanceTimers(uint32_t c) { return g_ports->advanceTimers(c); }
uint32_t hostCyclesToNext() { return g_ports->cyclesToNext(); }
int hostPortMode() { return g_ports->mode(); }
int hostPortAccess(const TargetAddress* a, int kind, int size, uint32_t value) {
  return g_ports->access(a, kind, size, value);
}

PqdiBreakCallbacks g_breakTable;
PqdiRegisterCallbacks g_registerTable;
PqdiErrorCallbacks g_errorTable;
PqdiOutputCallbacks g_outputTable;
PqdiProgressCallbacks g_progressTable;
PqdiSymbolCallbacks g_symbolTable;
PqdiPortCallbacks g_portTable;
PqdiConsoleCallbacks g_consoleTable;
PqdiHostTables g_tables;

// "hh:mm:ss.mmm" of the local time of day.
std::string timeOfDay() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  char text[32];
  // The milliseconds are cut, not rounded: 45,678,901 ns prints as .045.
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(now.tv_nsec / 1000000));
  return text;
}

// A null text gives an empty line, or just the time stamp when stamps are on.
std::string outputLine(const char* text) {
  std::string line;
  if (g_timeStampOutput) line = timeOfDay() + " : ";
  if (text) line += text;
  return line;
}

// Moves the bar by n and shows it in tenths of the total.
void progressAdvance(uint32_t n) {
  DebCoreUi& ui = CoreUi();
  // Totals below 10 are shown unit by unit, larger ones in tenths. With a total of 250 a tenth is
  // 25, so position 100 shows as 4 of 10. The test for 10 also keeps the divisor from being 0.
  ui.progressRange(0, g_total < 10 ? g_total : 10);
  g_position += n;
  ui.progressPosition(g_total < 10 ? g_position : g_position / (g_total / 10));
}

}  // namespace

int PortTableHooks::ackInterrupt(int) { return dbgSetError(PQDI_ERR_INTERRUPT_NUMBER); }

HostHooks& CoreHostHooks() { return g_hooks; }
void SetPortTableHooks(PortTableHooks* ports) { g_ports = ports ? ports : &g_emptyPorts; }

// The order of the eight pointers is the table numbering used in this code: breaks 0, registers 1,
// errors 2, output 3, progress 4, symbols 5, ports 6, console 7. Entries the core does not provide
// are null. The tables are globals, so the returned pointer stays valid and a second call refills
// the same block.
const PqdiHostTables* FillHostTables() {
  g_breakTable = {hostIsBreakAt, hostSetBreak, hostDeleteBreakAt, hostSetTempBreakKind};
  g_registerTable = {hostReadRegister, hostReadPC, nullptr, nullptr, nullptr, nullptr, hostRegisterCache};
  dbgFillErrorCallbacks(&g_errorTable);
  g_outputTable = {SvcOutputLine, nullptr, SvcOutputLineRouted};
  g_progressTable = {SvcProgressCheckAbort, SvcProgressStep, SvcProgressEnd, SvcProgressSetRange,
                     SvcProgressMonitorLoad};
  g_symbolTable = {hostLineRangeOfAddress, hostFindLineAt, hostFindLine, hostScopeText,
                   hostAddressRangeOfLine, hostIsCapabilitySet};
  g_portTable = {hostNextInterrupt, hostAckInterrupt, hostAdvance, hostAdvanceTimers,
                 hostCyclesToNext, hostPortMode, hostPortAccess};
  g_consoleTable = {ConsoleSetDisabled, ConsoleGetChar, ConsoleGetString, ConsolePutChar,
                    ConsolePutString};
  g_tables = {&g_breakTable, &g_registerTable, &g_errorTable, &g_outputTable,
              &g_progressTable, &g_symbolTable, &g_portTable, &g_consoleTable};
  return &g_tables;
}

const PqdiHostTables& HostTablesBlock() { return g_tables; }

// ---- table 3: output

int SvcOutputLine(const char* text) { return CmdWndWriteLine(outputLine(text)); }

int SvcOutputLineRouted(const char* text) {
  DebCoreUi& ui = CoreUi();
  // Without a main window the line is dropped and counts as success, whatever the route;
  // SvcOutputLine makes no such test.
  if (!ui.hasMainWindow()) return 0;
  // The line is passed whole, however long it is.
  std::string line = outputLine(text);
  if (g_outputRoute == 1) {
    // The common display gets the line end explicitly; the command window path passes the line
    // without one.
    line += '\n';
    CmnWrap().YciCmnDisplayString(line.c_str(), 0);
    return 0;
  }
  return CmdWndWriteLine(line);
}

void SvcSetTimeStamp(int flag) { g_timeStampOutput = flag; }
void SetOutputRoute(int route) { g_outputRoute = route; }
int GetOutputRoute() { return g_outputRoute; }

// ---- table 4: progress

int SvcProgressCheckAbort() {
  DebCoreUi& ui = CoreUi();
  if (!g_progressOpen) {
    ui.progressOpen(CoreString(kStrAbort));
    g_progressOpen = true;
    return 0;
  }
  if (g_abortRequested) {
    // The request is used up by reporting it, so it stops one operation only.
    g_abortRequested = false;
    return 1;
  }
  return ui.progressAbortPressed() ? 1 : 0;
}

int SvcProgressStep(uint32_t n) {
  // The abort test comes first because it also opens the window the bar is drawn in; on an abort
  // the position does not move.
  if (SvcProgressCheckAbort()) return 1;
  progressAdvance(n);
  return 0;
}

int SvcProgressEnd() {
  // Does nothing when no window is open, so ShowErrorMessage can call it before any box.
  if (g_progressOpen) CoreUi().progressClose();
  g_progressOpen = false;
  return 0;
}

int SvcProgressSetRange(uint32_t total) {
  // A total of 0 becomes 1, which gives the bar a range that is not empty.
  g_total = total ? total : 1;
  g_position = 0;
  return 0;
}

int SvcProgressMonitorLoad(uint32_t n, int waitFlag, const char* fileName) {
  if (SvcProgressCheckAbort()) return 1;
  DebCoreUi& ui = CoreUi();
  ui.progressHeading(CoreString(kStrMonitorLoad));
  progressAdvance(n);
  if (waitFlag) {
    ui.progressText(CoreString(kStrPleaseWait));
  } else {
    std::string text = CoreString(kStrMonitorLoading);
    const size_t at = text.find("%s");
    // Replaced as plain text rather than through printf, so a percent sign in the file name is
    // harmless; a null name becomes empty.
    if (at != std::string::npos) text.replace(at, 2, fileName ? fileName : "");
    ui.progressText(text);
  }
  return 0;
}

void SvcProgressRequestAbort() { g_abortRequested = true; }

// ---- table 7: console

int ConsoleSetDisabled(int flag) {
  g_consoleDisabled = flag;
  return 0;
}

int ConsoleGetDisabled() { return g_consoleDisabled; }

// Takes a queued item first and asks the user only when the queue is empty. One entry can thus
// serve several calls. Returns -1 when the console is disabled, the input is refused or the new
// entry yields no item.
int ConsoleGetChar() {
  if (g_consoleDisabled) return -1;
  uint32_t c = 0;
  if (ConsoleInputNextItem(false, &c)) return static_cast<int>(c);
  ConsoleEntry entry;
  if (!CoreUi().consoleInput(false, &entry)) return -1;
  ConsoleInputAppend(entry);
  return ConsoleInputNextItem(false, &c) ? static_cast<int>(c) : -1;
}

// Unlike ConsoleGetChar it asks for a new entry even if items are still queued. With count 4 and
// the items a and b the buffer holds a, b and a terminator; items beyond count stay queued for
// later calls.
int ConsoleGetString(char* buffer, uint32_t count) {
  if (g_consoleDisabled || !buffer || count == 0) return -1;
  ConsoleEntry entry;
  if (!CoreUi().consoleInput(false, &entry)) return -1;
  ConsoleInputAppend(entry);
  uint32_t taken = 0, c = 0;
  while (taken < count && ConsoleInputNextItem(false, &c)) buffer[taken++] = static_cast<char>(c);
  // A full buffer gets no terminator: the caller asked for count characters.
  if (taken < count) buffer[taken] = 0;
  return 0;
}

int ConsolePutChar(int c) {
  if (g_consoleDisabled) return -1;
  DebCoreUi& ui = CoreUi();
  // Output without a main window is discarded with 0, while a disabled console reports -1.
  if (!ui.hasMainWindow()) return 0;
  return CmdWndWriteText(std::string(1, static_cast<char>(c)));
}

int ConsolePutString(const char* text) {
  if (g_consoleDisabled) return -1;
  DebCoreUi& ui = CoreUi();
  if (!ui.hasMainWindow()) return 0;
  return CmdWndWriteText(text ? text : "");
}

