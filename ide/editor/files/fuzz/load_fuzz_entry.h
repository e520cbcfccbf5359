// One input of the editor's file loader: the bytes as a file, loaded in
// every file type and saved again.
#pragma once

#include <cstddef>
#include <cstdint>

// Loads the bytes with each file type (the first byte picks the answer to
// the illegal-character question), saves what loaded and loads the saved
// file again; gives the number of loads that succeeded.
int edfilesLoadFuzzOne(const uint8_t* data, size_t size);
