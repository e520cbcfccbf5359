// objlib, the librarian of the KZ tool chain: builds, updates, extracts from,
// checks and lists the .lib libraries that objlink reads. The program is a
// thin main over objlib_run; the few helpers below are shared with tests.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace kzobjlib {

// Runs one librarian command line (argv[0] is the program) and returns the
// exit status: 0 success, 1 counted warnings, 2 errors, 3 fatal or stop.
int objlib_run(int argc, char** argv);

// The 14-character local-time stamp of the library format: year, month,
// day of month as the calendar text gives it (" 5"), hour, minute, second.
std::string library_stamp(std::time_t t);

// The backup name of a library: everything from the last '.' of the file
// name replaced by ".bak", or ".bak" appended.
std::string backup_name(const std::string& library);

// Byte offset of the next multiple of 16.
inline uint64_t pad16(uint64_t n) { return (n + 15) / 16 * 16; }

}  // namespace kzobjlib
