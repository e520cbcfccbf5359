// The simulator core's steps of the life cycle. The core adds its own here:
// until then there is nothing beyond the memory to set up.
#include "simlink.h"

namespace simlink {

int CoreInitialize() { return 0; }
void CoreExit() {}

}  // namespace simlink
