// Software floating point in the target's single, double and extended
// formats (4, 8 and 12 bytes, target byte order). sfTextToFloat and
// sfFloatToText are public (kzdbg/engine.h).
#pragma once

#include <cstdint>

// Conversion result flags.
enum : int {
  SF_EXACT = 0,
  SF_INEXACT = 1,
  SF_UNDERFLOW = 2,
  SF_OVERFLOW = 4,
  SF_SOURCE_INFINITY = 8,
  SF_SOURCE_NAN = 16,
  SF_BAD_TEXT = 32,
};

// Converts between the formats (sizes 4, 8, 12; any other size counts as
// 12); source and destination may be the same bytes.
int sfConvert(const uint8_t* source, uint8_t* destination, int sourceSize, int destinationSize);
