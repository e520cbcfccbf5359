/*
 * Keeps one shared copy of the dialog hooks, replaced whole on set.
 */
#include "kzdbg/tool_dialogs.h"

namespace {
DebToolDialogHooks g_dialogHooks;
}  // namespace

void SetToolDialogHooks(const DebToolDialogHooks& hooks) { g_dialogHooks = hooks; }
const DebToolDialogHooks& ToolDialogHooks() { return g_dialogHooks; }
