// The debugger module's version data.
#include "kzsys/version.h"

KZ_VERSION_INFO(6, 2, 5, 0, "6, 2, 5, 0", "KZ debugger", "dbgmod", "Korvane", "(C) Korvane");
