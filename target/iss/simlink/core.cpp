// The simulator core's steps of the life cycle. The core adds its decoder
// tables, hit interrupt, register reset and trace buffer here; the port
// tables are the frame's.
#include "pqdi_services.h"
#include "simlink.h"

namespace simlink {

int CoreInitialize() {
  kzframe::PortListClear();
  return 0;
}

void CoreExit() {}

}  // namespace simlink
