// Shared rules of the load-module tables.
#include "loader/tables.h"

LoadModule* g_loadModule = nullptr;

uint32_t symStoredTypeIndex(uint32_t index) {
  const uint32_t bare = index & 0x7FFFFFFFu;
  if (bare >= 16) return index;
  return 0x80000000u | (bare == 13 ? 12u : bare);
}
