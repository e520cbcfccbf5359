// The debugger settings the windows and dialogs read and change.
#pragma once

#include "kzdbg/deb_core.h"

// The running core's settings; null before the core is created.
inline CDebSetting* DebSettings() {
  CDebCore* core = GetDebCore();
  return core ? &core->debSetting : nullptr;
}
