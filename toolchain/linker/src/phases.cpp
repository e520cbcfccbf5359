// The absolute-list phase as the driver calls it: the collection and the
// writer of the absolute assembly lists (als_*.cpp).
#include "kzlink/phases.h"

#include "als_internal.h"

namespace kzlink {

void write_abs_list() { als::run_absolute_list_phase(); }

}  // namespace kzlink
