// The manager window's hooks.
#include "kzprjmod/window_hooks.h"

namespace kzprjmod {

namespace {
const WindowHooks kNone;
const WindowHooks* g_hooks = &kNone;
}  // namespace

void SetWindowHooks(const WindowHooks* hooks) { g_hooks = hooks ? hooks : &kNone; }
const WindowHooks& window_hooks() { return *g_hooks; }

}  // namespace kzprjmod
