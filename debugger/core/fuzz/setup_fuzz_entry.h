// One debug start's reading of a setup file (and its save) over bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// Writes the bytes as a setup file in a private folder, reads it in the
// order of a debug start against the recording back-end and, when every
// phase succeeded and the length is a multiple of 8, saves it back. Returns 0
// when every phase succeeded, 1 when one failed (with its errors cleared).
int dbgSetupFuzzOne(const uint8_t* data, size_t size);
