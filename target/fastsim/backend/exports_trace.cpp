// The high-speed simulator's KZ trace exports. The instruction trace rebuilt
// from the engine's branch ring is not built yet: the trace reads empty.
#include "fastsim/engine.h"
#include "pqdi.h"
#include "pqdi_frame.h"

namespace {
uint32_t g_control = 0, g_bufferFullMode = 0;
}

extern "C" {

int PqdiKZTrcInit(void) {
  g_control = 0;
  return 0;
}
int PqdiKZTrcSetControl(uint32_t value) {
  g_control = value;
  return 0;
}
int PqdiKZTrcReadControl(uint32_t* value) {
  *value = g_control;
  return 0;
}
int PqdiKZTrcClear(void) { return 0; }
int PqdiKZTrcRead(uint16_t*, uint16_t* count, void*) {
  *count = 0;
  return 0;
}
int PqdiKZTrcSearch(const uint32_t*, uint32_t*, uint32_t) { return 0; }
int PqdiKZTrcReadStatus(uint32_t* w, uint32_t* flag) {
  w[1] = 0;
  w[7] = 0;
  w[8] = 1;
  *flag = 0;
  return 0;
}
int PqdiKZTrcSetBFMode(uint32_t mode) {
  // Buffer-full mode 1: at most 2000 instructions from now on.
  g_bufferFullMode = mode;
  kzfs::g.stepLimitMode = mode == 1 ? 1 : 0;
  kzfs::g.stepsDone = 0;
  return 0;
}
int PqdiKZTrcReadBFMode(uint32_t* mode) {
  *mode = g_bufferFullMode;
  return 0;
}
int PqdiKZTrcReadTraceDataBufFlag(void) { return 1; }
int PqdiKZTrcReadBRStatus(uint32_t* status) {
  const int r = kzframe::ReportNotSupported();
  status[7] = uint32_t(-int32_t(status[7]));
  status[8] = uint32_t(-int32_t(status[8]));
  return r;
}
}  // extern "C"

extern "C" {

// The engine's trace ring as the analysis entries see it. The call-back
// word cannot carry a host pointer: a nonzero one is refused.
int PqdiProfSetTraceMode(uint32_t control, uint32_t callback, uint32_t keepA, uint32_t keepB) {
  if (callback != 0) return -1;
  return int(kzfs::SetTraceControl(control, nullptr, keepA, keepB));
}
int PqdiProfGetTraceMode(uint32_t* control, uint32_t* callback, uint32_t* index, uint32_t* count, uint32_t* size) {
  kzfs::TraceCallback cb = nullptr;
  const uint32_t r = kzfs::GetTraceStatus(control, &cb, index, count, size);
  *callback = cb ? 1 : 0;
  return int(r);
}
int PqdiProfGetTraceTable(void* table, uint32_t* count) {
  kzfs::TraceRecord* records = nullptr;
  const uint32_t r = kzfs::GetTraceTable(count, &records);
  *static_cast<kzfs::TraceRecord**>(table) = records;
  return int(r);
}

}  // extern "C"
