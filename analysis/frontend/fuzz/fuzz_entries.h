// Fuzz entries of the front end's readers of outside input, shared by the
// libFuzzer targets and the unit test that replays their corpora. Each
// aborts with a message when a reader breaks what it promises.
#pragma once

#include <cstddef>
#include <cstdint>

// The front end's output through ilconv's record reader.
void ilconv_fuzz_one(const uint8_t* data, size_t size);
// chkdrive's option file (the bytes up to the first NUL) under its command
// line (the words behind it, one per NUL).
void chkdrive_options_fuzz_one(const uint8_t* data, size_t size);
// A cppcheck report through chkdrive's reader of it.
void chkdrive_report_fuzz_one(const uint8_t* data, size_t size);
// srcfront's command line (one word per NUL), as anadrive passes the
// project's options.
void srcfront_options_fuzz_one(const uint8_t* data, size_t size);
