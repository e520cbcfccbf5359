// One input of the registry store's reader: the bytes as a root's file.
#pragma once

#include <cstddef>
#include <cstdint>

// Reads the store whole (every key and value), its damaged lines, and
// writes one value (the damaged file kept beside it); gives the number of
// values seen.
int settingsRegistryFuzzOne(const uint8_t* data, size_t size);
