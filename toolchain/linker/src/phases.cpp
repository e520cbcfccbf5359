// The phase of the run that the driver already calls in its place but that
// does nothing yet: the absolute list comes with the linker's next part,
// which replaces this body.
#include "kzlink/phases.h"

namespace kzlink {

void write_abs_list() {}

}  // namespace kzlink
