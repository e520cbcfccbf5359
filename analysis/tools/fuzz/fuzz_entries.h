// Fuzz entries of the analyser's console tools, shared by the libFuzzer
// targets and the unit tests that replay their corpora.
#pragma once

#include <cstddef>
#include <cstdint>

// A logic stream (and, after its first 0xFF byte, the text of every source
// it names) through the stream reader, the builder and the record writer.
void flowscan_fuzz_one(const uint8_t* data, size_t size);
// A stack information file through the reader, the calculation, the route
// and every output format.
void stackcalc_fuzz_one(const uint8_t* data, size_t size);
