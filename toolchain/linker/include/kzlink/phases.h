// The phases that the driver runs in order, each owned by its own part of
// the linker: input passes, binding and allocation, output, area checks, the
// list file, the maps and the absolute list. Each reports through the
// message context and leaves its outcome in the exit status (the list and
// map phases in the list status).
#pragma once

namespace kzlink {

// Pass 1: the headers of every input.
void read_input_headers();
// The link proper: reading all inputs, resolution and library extraction,
// allocation, relocation and writing the load module.
void link_inputs();

// ROM and RAM areas: the CPU's areas as -ro and -ra options, the CPU area
// lists, and the checks of -check_rora, -check_locate and -check_section.
void cpu_areas_to_options();
void build_cpu_areas();
void check_areas_in_cpu();
void check_locations();
void check_sections();

// The list file, the maps and the absolute list.
void list_write();
void write_section_map();
void write_xref_map();
void write_local_map();
void write_abs_list();

}  // namespace kzlink
