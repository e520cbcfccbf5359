// The objlink driver: one run of the linker from the command line to the
// exit status, in the order of its phases.
#pragma once

namespace kzlink {

// Runs objlink and returns its exit status (0 to 3).
int link_main(int argc, const char* const* argv);

// Steps of the run, in the order link_main calls them.
// Start-up: tool root, message table, work files, options, banner and help,
// replay of the deferred messages. False when the run ends after it (help,
// version query or no input).
bool link_startup(int argc, const char* const* argv);
// The settings that follow from the options: CPU, output, list and map
// names and their checks, page width, name-area hash size.
void link_settings();
// Date stamps of the list file and the load module.
void link_take_date_stamps();
// The mode line and, in relocatable mode, the absolute-only options off.
void link_mode_step();

// The banner ("Integrated Linker" in test mode), with the library banners
// after -@V.
void print_banner();

}  // namespace kzlink
