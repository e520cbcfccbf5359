// The probe's entries over the analysis windows: the capability words of
// command ids, the trace window's state and rows, the flag states and the
// power-on state with the voltage limits.
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "../../core/exports/src/core_ops.h"
#include "../../core/exports/src/module_state.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/exec_control.h"
#include "kzdbgmod/command_state.h"
#include "kzdbgui/trcwnd.h"
#include "run/capabilities.h"
#include "view_probe.h"

#define DBG_PROBE extern "C" __attribute__((visibility("default")))

using dbgprobe::CopyOut;

// "caps ID 0xWORD enabled 0|1" for each id of the list.
DBG_PROBE int32_t DebAnaCaps(const char* ids, char* out, int32_t size) {
  dbgmod::ExportGuard guard;
  std::istringstream in(ids ? ids : "");
  std::string text, id;
  while (in >> id) {
    const uint32_t n = uint32_t(std::strtoul(id.c_str(), nullptr, 0));
    uint32_t word;
    {
      EngineLockGuard engine(EngineLock());
      word = ueGetCmdCapsOf(n);
    }
    char b[96];
    std::snprintf(b, sizeof b, "caps %u 0x%X enabled %d\n", n, word, IsCommandEnabled(n) ? 1 : 0);
    text += b;
  }
  CopyOut(text, out, size);
  return 0;
}

// The trace window's pane: "trace mode M range F L top F.L end F.L caret
// F.L filled 0|1 vbar P", then each row as "| TEXT".
DBG_PROBE int32_t DebAnaTrace(int32_t pane, char* out, int32_t size) {
  dbgmod::ExportGuard guard;
  CTrcDoc* doc = OpenTrcDoc();
  CTrcView* v = doc ? doc->GetView(pane) : nullptr;
  if (!v) {
    CopyOut("window not open", out, size);
    return -1;
  }
  TrcListing& l = v->Listing();
  const auto pos = [](const TrcLinePos& p) { return std::to_string(p.frame) + "." + std::to_string(p.line); };
  std::string text = "trace mode " + std::to_string(l.mode) + " range " + std::to_string(l.First()) + " " +
                     std::to_string(l.Last()) + " top " + pos(l.topPos) + " end " + pos(l.endPos) + " caret " +
                     pos(l.caretPos) + " filled " + std::to_string(l.filled) + " vbar " + std::to_string(l.ScrollPos()) + "\n";
  for (const std::string& row : v->Rows()) text += "| " + row + "\n";
  CopyOut(text, out, size);
  return 0;
}

// "flags S I N Z V C SV", then "pon M volt H L".
DBG_PROBE int32_t DebAnaFlags(char* out, int32_t size) {
  dbgmod::ExportGuard guard;
  CDebCore* core = GetDebCore();
  std::string text = "flags";
  for (int i = 0; i < 7; ++i) text += " " + std::to_string(core ? core->targetStatus[i] : 0);
  int32_t mode;
  {
    EngineLockGuard engine(EngineLock());
    mode = ueGetPowerOnDebugMode();
  }
  double high = 0, low = 0;
  EnvGetVoltLimits(&high, &low);
  char b[96];
  std::snprintf(b, sizeof b, "\npon %d volt %g %g\n", mode, high, low);
  CopyOut(text + b, out, size);
  return 0;
}
