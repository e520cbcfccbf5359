// Software floating point in the target's single, double and extended
// formats (4, 8 and 12 bytes, target byte order). sfTextToFloat and
// sfFloatToText are public (kzdbg/engine.h).
#pragma once

#include <cstdint>

#include "kdv_i64.h"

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
// The value truncated toward zero as a 64-bit integer: 0, SF_OVERFLOW when
// it does not fit the signed or unsigned range, 8 or 16 for an infinity or
// not-a-number (*out is then 0).
int sfToInteger(const uint8_t* bytes, int size, int isSigned, I64Value* out);
// The 64-bit integer, rounded to nearest, as a value of the size.
int sfFromInteger(I64Value value, int isSigned, uint8_t* bytes, int size);
