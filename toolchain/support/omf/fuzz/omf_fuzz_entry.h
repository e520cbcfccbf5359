// One run of the KvOMF reader over an input held in memory: read every
// record, decode it by its type, free it. Shared by the fuzz target and the
// corpus regression test.
#pragma once

#include <cstddef>
#include <cstdint>

// Runs the input as it is and once more with every frame checksum made
// right; returns the number of records read.
int omf_fuzz_one(const uint8_t* data, size_t size);
