// The variable windows' command operations (the core's).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "kzdbgmod/commands.h"
#include "kzdbgui/var_windows.h"

namespace {

// Wraps a member function pointer as a plain callable. The instance is looked up at each call, not
// here, so wrapping an operation does not touch DebCommandOps.
std::function<int(const DebCmdRequest*)> varOp(int (DebCommandOps::*op)(const DebCmdRequest*)) {
  return [op](const DebCmdRequest* r) { return (DebCommandOps::Instance().*op)(r); };
}

// The initialiser runs during static initialisation and fills the shared VarOps table as a side
// effect; the bool exists only to trigger it.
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
