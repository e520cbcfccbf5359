#include "kzdbg/tool_dialogs.h"

namespace {
DebToolDialogHooks g_hooks;
}  // namespace

void SetToolDialogHooks(const DebToolDialogHooks& hooks) { g_hooks = hooks; }
const DebToolDialogHooks& ToolDialogHooks() { return g_hooks; }
