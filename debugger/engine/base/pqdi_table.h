// The engine's table of the back-end's Pqdi entries: one typed cell per
// entry of the binding order. The core fills it from its target binding
// (engBindPqdi with a look-up by name); tests install an in-process table.
// A cell left null answers as an unbound name does: 0, and out-values stay
// as they were.
#pragma once

#include <cstdint>

#include "pqdi.h"
#include "pqdi_names.h"

struct PqdiEntries {
#define KZ_PQDI_CELL(name) decltype(&::name) name;
  PQDI_ENTRY_NAMES(KZ_PQDI_CELL)
#undef KZ_PQDI_CELL
};

// Installs a copy of the table (null cells answer 0; null resets all).
void engSetPqdi(const PqdiEntries* table);
// Binds every entry through a look-up by exact name (null when the back-end
// lacks it); the count of names left unbound.
int engBindPqdi(void* (*lookup)(const char* name, void* context), void* context);

namespace engine_detail {
extern PqdiEntries g_pqdi;
}
// The table in force (every cell set).
inline const PqdiEntries& engPqdi() { return engine_detail::g_pqdi; }
// Calls an entry of the table: PQ(PqdiMemRead)(...).
#define PQ(name) (::engine_detail::g_pqdi.name)
