// Phases of the link that the driver already calls in their place but that
// do nothing yet: input reading, binding, allocation and output, the area
// checks, the list file, the maps and the absolute list come with the
// linker's next parts, which replace these bodies.
#include "kzlink/phases.h"

namespace kzlink {

void read_input_headers() {}
void link_inputs() {}

void cpu_areas_to_options() {}
void build_cpu_areas() {}
void check_areas_in_cpu() {}
void check_locations() {}
void check_sections() {}

void list_write() {}
void write_section_map() {}
void write_xref_map() {}
void write_local_map() {}
void write_abs_list() {}

}  // namespace kzlink
