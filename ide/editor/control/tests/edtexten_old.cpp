// An English resource module of another version, which the control refuses.
#include "kzsys/version.h"

KZ_VERSION_INFO(3, 0, 0, 9, "3, 0, 0, 9", "edtexten", "edtexten", "Korvane", "(C) Korvane");

extern "C" __attribute__((visibility("default"))) const char* EdTextTable() { return "1400\teditctl Control\n"; }
