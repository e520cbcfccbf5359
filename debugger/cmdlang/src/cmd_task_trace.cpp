// The task trace commands of the real-time OS: ENABLE, DISABLE, CLEAR,
// SET and SHOW TTRACE over the kernel's trace buffer in target memory.
// SHOW TTRACE keeps its display position between commands; the command
// state reset returns it to frame 1 (before the newest frame, so the next
// listing starts at the oldest).
#include <cstdint>

#include "base/errors.h"
#include "handlers.h"
#include "run/kernel_objects.h"

namespace ttrace_cmd {
namespace {

using namespace cmdl;

constexpr int kPage = 12;  // frames of a page

int32_t g_position = 1;

// The kernel services answer -1 without an error of their own when a
// symbol or a word cannot be read.
int passOn(int r) { return r == 0 ? 0 : dbgGetErrorCount() ? -1 : dbgSetError(6); }

int showStatus(const CmdParsed* p) {
  if (argCount(p) > 0 && !omitted(p, 0)) return dbgSetError(4);
  int on = 0;
  uint16_t id = 0;
  if (int r = uoTrcIsEnabled(&on)) return passOn(r);
  if (int r = uoTrcReadId(&id)) return passOn(r);
  putLine(on ? "task trace : Enable" : "task trace : Disable");
  if (id)
    putLinef("task id : %04x", id);
  else
    putLine("task id : ALL");
  return 0;
}

}  // namespace
}  // namespace ttrace_cmd

namespace cmdl {
void resetTaskTraceState() { ttrace_cmd::g_position = 1; }
}  // namespace cmdl

namespace ttrace_cmd {
using namespace cmdl;
extern "C" {

int cmdEnableTaskTrace(CmdParsed*) { return passOn(uoTrcEnable(1)); }

int cmdDisableTaskTrace(CmdParsed*) { return passOn(uoTrcEnable(0)); }

int cmdClearTaskTrace(CmdParsed*) { return passOn(uoTrcClear()); }

int cmdSetTaskTrace(CmdParsed* p) {
  uint32_t id = 0;
  if (!omitted(p, 0)) {
    id = argU32(p, 0);
    if (id == 0 || id > 0xFFFF) return dbgSetError(6);
  }
  if (int r = uoTrcSetId(uint16_t(id))) return passOn(r);
  return passOn(uoTrcEnable(1));
}

int cmdShowTaskTrace(CmdParsed* p) {
  if (hasQual(p, QUAL_STATUS)) return showStatus(p);
  int32_t first = 1, last = 0;
  if (int r = uoTrcGetFrameRange(&first, &last)) return passOn(r);
  if (first > last) {
    cmdPutNotFound();
    return 0;
  }
  int32_t from = 0, to = 0;
  bool page = true;
  if (listingSpan(p, first, last, &g_position, &from, &to, &page)) return -1;
  int written = 0;
  int32_t f = from;
  for (; f <= to && (!page || written < kPage); ++f) {
    UoTraceFrame frame{};
    if (int r = uoTrcReadFrame(f, &frame)) {
      g_position = f;
      return passOn(r);
    }
    char line[256] = "";
    uint32_t lines = 0;
    uoTrcFormatFrame(line, sizeof line, &lines, f, &frame);
    if (written == 0) {
      char head[128] = "";
      uoTrcFormatHeader(head, sizeof head, first, last);
      putLine(head);
    }
    putLine(line);
    ++written;
    if (listingCancelled(written)) {
      g_position = f + 1;
      return -2;
    }
  }
  g_position = f;
  if (written == 0) cmdPutNotFound();
  return 0;
}

}  // extern "C"
}  // namespace ttrace_cmd
