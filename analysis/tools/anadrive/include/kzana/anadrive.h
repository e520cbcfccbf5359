// anadrive: turns C/C++ sources into analysis databases (.q). For every
// source it runs the front end srcfront and the converter ilconv (or, in
// logic mode, srcfront and flowscan) as child processes from argument
// vectors, each leading its own process group, and merges their outputs
// into the source's database. Work files live in one private folder that
// goes at every end; a cancel event ("$$$name") or SIGINT, SIGTERM and
// SIGHUP end the running phase and remove the database in progress.
#pragma once

#include <string>
#include <vector>

namespace kzana {

// Runs the driver over its arguments (argv[0] first). Returns the exit
// status: 0, 1, or the number of the signal that stopped it.
int anadrive_run(const std::vector<std::string>& argv);

// The fixed option summary of "-W-,-H" (69 lines).
const std::vector<const char*>& anadrive_hidden_help();

}  // namespace kzana
