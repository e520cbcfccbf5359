// The variable windows' command operations (the core's), and the C entry
// of the module for the IDE's test probe over those windows (watch,
// locals, symbol): one action on a window's tree.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "kzdbgmod/commands.h"
#include "kzdbgui/var_windows.h"

namespace {

std::function<int(const DebCmdRequest*)> varOp(int (DebCommandOps::*op)(const DebCmdRequest*)) {
  return [op](const DebCmdRequest* r) { return (DebCommandOps::Instance().*op)(r); };
}

const bool g_varOpsInstalled = [] {
  VarWindowOps& o = VarOps();
  o.addWatch = varOp(&DebCommandOps::DoAddWatch);
  o.watchAddItem = varOp(&DebCommandOps::DoWatchAddItem);
  o.watchDeleteSelected = varOp(&DebCommandOps::DoWatchDeleteSelected);
  o.watchDeleteAll = varOp(&DebCommandOps::DoWatchDeleteAll);
  o.editProperty = varOp(&DebCommandOps::DoEditProperty);
  o.bookmarkSet = varOp(&DebCommandOps::DoDlgBookMarkSet);
  o.breakSheet = varOp(&DebCommandOps::DoBreakSheet);
  return true;
}();

}  // namespace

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
