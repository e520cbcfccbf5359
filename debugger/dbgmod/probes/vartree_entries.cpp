// The probe's entry over the variable windows (watch, locals, symbol): one
// action on a window's tree.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include "kzdbgmod/commands.h"
#include "kzdbgui/var_windows.h"

extern "C" __attribute__((visibility("default"))) int32_t DebVarTreeAction(uint32_t kind, const char* action,
                                                                          char* out, int32_t size) {
  bool ok = false;
  const std::string text = VarTreeProbeAction(kind, action ? action : "", &ok);
  if (out && size > 0) {
    const size_t n = std::min(text.size(), size_t(size - 1));
    std::memcpy(out, text.data(), n);
    out[n] = 0;
  }
  return ok ? 0 : -1;
}
