// A fake back-end for the binding tests: it exports the Pqdi names chosen
// at build time (FAKE_EXPORT_SET 0: none, 1: twenty, among them every
// kind of argument width and both records by value), reports the debug
// type FAKE_DEBUG_TYPE and records each call with its arguments.
// FakeBackendLog, FakeBackendClear, FakeBackendQuiet and FakeBackendTables are not Pqdi
// names: the tests read the record and the host tables it was given.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "pqdi.h"

namespace {

// Calls pass through this module without reaching a target: an entry formats its name and
// arguments into one shared text log, then returns a fixed answer. Initialisation also copies the
// host's callback tables into statics, and a test gets at those copies and at the log through the
// four Fake functions. The shared state has no lock, so calls, reads and clears must not overlap
// between threads.
std::string g_log;
bool g_quiet = false;
// All its pointers stay null until PqdiDllInitialize has run.
PqdiHostTables g_tables{};

}  // namespace

#if FAKE_EXPORT_SET == 1
namespace {

PqdiBreakCallbacks g_t0;
PqdiRegisterCallbacks g_t1;
PqdiErrorCallbacks g_t2;
PqdiOutputCallbacks g_t3;
PqdiProgressCallbacks g_t4;
PqdiSymbolCallbacks g_t5;
PqdiPortCallbacks g_t6;
PqdiConsoleCallbacks g_t7;

// Declared apart from its body because GCC rejects this trailing attribute on a definition; it
// makes the compiler check arguments against the format.
void record(const char* format, ...) __attribute__((format(printf, 1, 2)));
void record(const char* format, ...) {
  if (g_quiet) return;
  // A longer text is cut to 255 characters, but the newline is added afterwards, so a record still
  // ends its line.
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  g_log += line;
  g_log += '\n';
}

}  // namespace
#endif

extern "C" {

// The pointer belongs to the log string; a later recorded call or a clear can invalidate it, so
// copy the text first.
PQDI_EXPORT const char* FakeBackendLog() { return g_log.c_str(); }
PQDI_EXPORT void FakeBackendClear() { g_log.clear(); }
// Quiet: calls are no longer recorded (the benchmark).
PQDI_EXPORT void FakeBackendQuiet(int quiet) { g_quiet = quiet != 0; }
PQDI_EXPORT const PqdiHostTables* FakeBackendTables() { return &g_tables; }

#if FAKE_EXPORT_SET == 1
// The first seven tables are dereferenced unchecked and must be present; only the console table
// may be null.
int PqdiDllInitialize(const PqdiHostTables* t) {
  // A back-end copies every table during this call.
  g_t0 = *t->breaks; g_t1 = *t->registers; g_t2 = *t->errors; g_t3 = *t->output;
  g_t4 = *t->progress; g_t5 = *t->symbols; g_t6 = *t->ports;
  if (t->console) g_t7 = *t->console;
  // Points at the static copies, so the result stays valid after the host's own tables are gone. A
  // missing console table stays visible as null.
  g_tables = {&g_t0, &g_t1, &g_t2, &g_t3, &g_t4, &g_t5, &g_t6, t->console ? &g_t7 : nullptr};
  record("PqdiDllInitialize");
  return 0;
}
int PqdiDllGetArchInformation(PqdiArchInfo* info) {
  const uint32_t words[12] = {2, 32, 32, 64, 48, 256, 1, 6, 16, 1, 0, 1};
  for (int i = 0; i < 12; ++i) info->word[i] = words[i];
  info->backEndData = nullptr;
  record("PqdiDllGetArchInformation");
  return 0;
}
int PqdiDllGetDebInformation(PqdiDebInfo* info) {
  info->debugType = FAKE_DEBUG_TYPE;
  record("PqdiDllGetDebInformation");
  return 0;
}
int PqdiMemRead(const TargetAddress* a, uint32_t size, uint16_t* count, void* buffer) {
  record("PqdiMemRead %#x %u %u", a->offset, size, *count);
  auto* b = static_cast<uint8_t*>(buffer);
  // Each byte is the low eight bits of its address: count 4 from 0x10FE gives FE FF 00 01.
  for (uint32_t i = 0; i < *count; ++i) b[i] = static_cast<uint8_t>(a->offset + i);
  return 0;
}
int PqdiMemWrite(const TargetAddress* a, uint32_t size, uint16_t count, const void*) {
  // The # flag adds no prefix to zero, so a count of 0 is recorded as "0", not "0x0".
  record("PqdiMemWrite %#x %u %#x", a->offset, size, count);
  return 0;
}
int PqdiInitComAbort(uint8_t x, uint32_t y, uint32_t*) {
  record("PqdiInitComAbort %#x %#x", x, y);
  // Non-zero, so a caller that loses the result and reports 0 is noticed.
  return 7;
}
int PqdiInitLoadMon(uint8_t x, uint32_t y, const TargetAddress*, uint16_t count, const uint8_t*) {
  record("PqdiInitLoadMon %#x %#x %#x", x, y, count);
  return 0;
}
int PqdiMemSearch(PqdiRange*, uint32_t, const void*, uint16_t length, uint16_t step) {
  record("PqdiMemSearch %#x %#x", length, step);
  return 0;
}
int PqdiRegReadEx(uint32_t number, uint16_t part, void*) {
  record("PqdiRegReadEx %u %#x", number, part);
  return 0;
}
int PqdiDecodeDisasm(const TargetAddress*, uint16_t available, const uint8_t*, uint32_t*, uint32_t, char*,
                     uint32_t) {
  record("PqdiDecodeDisasm %#x", available);
  return 0;
}
int PqdiPrlSetFrameMax(uint8_t frames) {
  record("PqdiPrlSetFrameMax %#x", frames);
  return 0;
}
int PqdiKZEnvSetRFCRInfo(uint16_t execute, uint16_t breakTime) {
  record("PqdiKZEnvSetRFCRInfo %#x %#x", execute, breakTime);
  return 0;
}
int PqdiKZEnvSetWatchVolt(uint8_t upper, uint8_t lower) {
  record("PqdiKZEnvSetWatchVolt %#x %#x", upper, lower);
  return 0;
}
int PqdiCovSetMapAttr(uint16_t attribute) {
  record("PqdiCovSetMapAttr %#x", attribute);
  return 0;
}
int PqdiKZEnvSetInRomEmlInf(uint32_t number, TargetAddress r, uint16_t value) {
  // The value printed after the record's fields shows whether passing a record by value disturbed
  // the argument behind it. Number 1, offset 0x1000, no bit and value 5 give "1 {0x1000 0 0} 0x5".
  record("PqdiKZEnvSetInRomEmlInf %u {%#x %u %u} %#x", number, r.offset, r.isBit, r.bit, value);
  return 0;
}
int PqdiKZMemSetRealtimeMonMap(uint32_t window, TargetAddress a) {
  record("PqdiKZMemSetRealtimeMonMap %u {%#x %u %u}", window, a.offset, a.isBit, a.bit);
  return 0;
}
int PqdiExecOneMCU(void) {
  record("PqdiExecOneMCU");
  return 99;
}
int PqdiEnvSetModePin(uint32_t pin) {
  record("PqdiEnvSetModePin %u", pin);
  return 99;
}
int PqdiEnvSendCommand(uint32_t command, uintptr_t value, uintptr_t length) {
  // The casts match %lu; where long is as wide as a pointer, as on 64-bit Linux, no bits are lost.
  record("PqdiEnvSendCommand %u %lu %lu", command, static_cast<unsigned long>(value),
         static_cast<unsigned long>(length));
  return 0;
}
int PqdiExecGoMCU(void) {
  record("PqdiExecGoMCU");
  return 5;
}
#endif

}  // extern "C"
