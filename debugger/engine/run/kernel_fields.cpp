// The plain field texts of the kernel objects: one row per field with its
// short form (lists and windows) and its long form (detail lines, a
// bracketed label first). The texts that need more than one value or a
// look-up (status, stack area, waiters, handler states) are in
// kernel_calls.cpp.
#include <cstdio>
#include <cstring>

#include "run/kernel_objects.h"

namespace {

int field(char* out, uint32_t size, const char* format, uint32_t value) {
  if (out && size) std::snprintf(out, size, format, value);
  return 0;
}

// A count whose long form says NONE for 0.
int count(char* out, uint32_t size, int shortForm, uint32_t value, const char* shortFormat, const char* longFormat,
          const char* none) {
  return field(out, size, shortForm ? shortFormat : value ? longFormat : none, value);
}

// A 48-bit time: the low 16 bits of the high word, then the low word.
int time48(char* out, uint32_t size, const char* prefix, uint32_t high, uint32_t low) {
  if (out && size) std::snprintf(out, size, "%s%04x%08x", prefix, high & 0xFFFF, low);
  return 0;
}

}  // namespace

#define UO_FIELD(name, shortFormat, longFormat)                                 \
  int name(uint32_t value, char* out, uint32_t size, int shortForm) {           \
    return field(out, size, shortForm ? shortFormat : longFormat, value);       \
  }
#include "run/kernel_fields.def"
#undef UO_FIELD

int uoFormatMbxTaskCount(uint32_t n, char* out, uint32_t size, int shortForm) {
  return count(out, size, shortForm, n, "%04x  ", "[tskcnt]  %04x  ", "[tskcnt]  NONE  ");
}
int uoFormatMplTaskCount(uint32_t n, char* out, uint32_t size, int shortForm) {
  return uoFormatMbxTaskCount(n, out, size, shortForm);
}
int uoFormatMpfTaskCount(uint32_t n, char* out, uint32_t size, int shortForm) {
  return uoFormatMbxTaskCount(n, out, size, shortForm);
}
int uoFormatMsgCount(uint32_t n, char* out, uint32_t size, int shortForm) {
  return count(out, size, shortForm, n, "%04x", "[msgcnt]  %04x", "[msgcnt]  NONE");
}

int uoFormatLeftTime(uint32_t high, uint32_t low, char* out, uint32_t size, int shortForm) {
  return time48(out, size, shortForm ? "" : "[lfttim]  ", high, low);
}
int uoFormatCycTime(uint32_t high, uint32_t low, char* out, uint32_t size, int shortForm) {
  return time48(out, size, shortForm ? "" : "[cyctime] ", high, low);
}

int uoFormatCycState(uint32_t activation, uint32_t high, uint32_t low, char* out, uint32_t size) {
  if (int r = uoFormatCycActivation(activation, out, size, 1)) return r;
  if (activation != 1 || !out) return 0;
  const size_t used = std::strlen(out);
  if (used + 1 < size) std::snprintf(out + used, size - used, "(lfttim:%04x%08x)", high & 0xFFFF, low);
  return 0;
}

int uoFormatTimerQueueEntry(const UoTimerEntry* e, char* out, uint32_t size, int shortForm) {
  if (!e) return 4;
  if (shortForm) return field(out, size, e->alarm ? "A%04x" : "C%04x", e->number);
  return field(out, size, e->alarm ? "[almno]   %04x" : "[cycno]   %04x", e->number);
}

int uoFormatTimeoutTask(uint32_t task, uint32_t time, char* out, uint32_t size, int shortForm) {
  if (out && size)
    std::snprintf(out, size, shortForm ? "%04x (lfttim:%08x)" : "[tskid]   %04x [lfttim]  %08x", task & 0xFFFF, time);
  return 0;
}

int uoFormatTimeoutTaskSplit(uint32_t task, uint32_t time, char* taskOut, char* timeOut, uint32_t size,
                             int shortForm) {
  field(taskOut, size, shortForm ? "%04x" : "[tskid]   %04x", task & 0xFFFF);
  return field(timeOut, size, shortForm ? "(lfttim:%08x)" : "[lfttim]  %08x", time);
}
