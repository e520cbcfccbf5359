// bin/edtexten.so: the editor control's English texts, with the control's
// own version block (the control accepts it only when the versions agree).
#include "kzsys/version.h"

KZ_VERSION_INFO(3, 0, 1, 1, "3, 0, 1, 1", "edtexten", "edtexten", "Korvane", "(C) Korvane");

namespace {
#include "editctl_en_table.inc"
}

extern "C" __attribute__((visibility("default"))) const char* EdTextTable() { return kTable; }
