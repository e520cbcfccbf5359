// Phases of the run that the driver already calls in their place but that
// do nothing yet: the list file, the maps and the absolute list come with
// the linker's next parts, which replace these bodies.
#include "kzlink/phases.h"

namespace kzlink {

void list_write() {}
void write_section_map() {}
void write_xref_map() {}
void write_local_map() {}
void write_abs_list() {}

}  // namespace kzlink
