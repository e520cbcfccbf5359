// Trace buffer controls: switching the recording, emptying the ring and
// handing it to the debugger in place.
#include "fastsim/engine.h"

namespace kzfs {

uint32_t SetTraceControl(uint32_t control, TraceCallback callback, uint32_t keepA, uint32_t keepB) {
  g.traceControl = uint8_t(control);
  if (keepA == 0 && keepB == 0) {
    g.traceIndex = 0;
    g.traceWrapped = 0;
  }
  g.traceFullCallback = (control & 2) ? callback : nullptr;
  return kOk;
}

uint32_t GetTraceStatus(uint32_t* control, TraceCallback* callback, uint32_t* index, uint32_t* count,
                        uint32_t* size) {
  *control = g.traceControl;
  *callback = g.traceFullCallback;
  *index = g.traceIndex;
  *count = g.traceWrapped ? kTraceSize : g.traceIndex;
  *size = kTraceSize;
  return kOk;
}

uint32_t GetTraceTable(uint32_t* size, TraceRecord** table) {
  *size = kTraceSize;
  *table = g.traceBuffer;
  return kOk;
}

}  // namespace kzfs
