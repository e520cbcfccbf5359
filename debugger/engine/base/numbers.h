// The engine's number syntax and texts: radix prefixes, the default radix,
// value formatting in radix 2, 8, 10 and 16, decimal digits and 64-bit
// texts, the 64-bit remainders, and 16/32/64-bit values in target byte
// order. numParseInRadix and numToDigitText are public (kzdbg/engine.h).
#pragma once

#include <cstdint>

#include "expr/value.h"
#include "kzdbg/engine.h"

void numSetDefaultRadix(int radix);
int numGetDefaultRadix();
// The whole text in the default radix: 0, or 6.
int numParse(const char* text, I64Value* out);
// As far as it reads in the default radix; the stop position, or null when
// nothing was read.
const char* numParsePrefix(const char* text, I64Value* out);
// Digits of the radix with an optional leading '-', no prefix: 0, or 6.
int numParseDigits(const char* text, I64Value* out, int radix);
// '0'-'9' 0-9, letters 10 up; -1 between '9' and 'A'; negative below '0'.
int numDigitValue(int c);

// Value as text into the buffer (at least 72 bytes); radix 0 is the
// default radix; null for another kind or radix.
char* numFormatValue(char* buffer, const ExprValue* value, int radix, int withPrefix);
// A 32-bit number through numFormatValue as an unsigned 4-byte integer.
char* numFormatLong(char* buffer, const uint32_t* number, int radix, int withPrefix);

// numFormatI64 flags.
enum : uint32_t {
  NUM_SIGNED = 0x01,
  NUM_AFFIX_MASK = 0x06,
  NUM_AFFIX_PREFIX = 0x02,
  NUM_AFFIX_C = 0x04,
  NUM_AFFIX_SUFFIX = 0x06,
  NUM_ZERO_FILL = 0x08,
  NUM_UPPER = 0x10,
  NUM_RADIX_MASK = 0x60,
  NUM_RADIX_10 = 0x00,
  NUM_RADIX_2 = 0x20,
  NUM_RADIX_8 = 0x40,
  NUM_RADIX_16 = 0x60,
};
// A 64-bit value as text (at most 68 bytes with the terminator).
void numFormatI64(char* text, I64Value value, uint32_t flags);

I64Value i64RemU(I64Value a, I64Value b);
I64Value i64RemUByU32(I64Value a, uint32_t b);
I64Value i64RemU32By(uint32_t a, I64Value b);
I64Value i64RemS(I64Value a, I64Value b);
I64Value i64RemSByI32(I64Value a, int32_t b);
I64Value i64RemI32By(int32_t a, I64Value b);

// Target byte order (big-endian: most significant byte first; 8 bytes the
// high word first).
void ordPutHalfword(uint16_t value, uint8_t* bytes);
void ordPutWord(uint32_t value, uint8_t* bytes);
void ordPutDword(I64Value value, uint8_t* bytes);
void ordGetHalfword(const uint8_t* bytes, uint16_t* out);
void ordGetWord(const uint8_t* bytes, uint32_t* out);
void ordGetDword(const uint8_t* bytes, I64Value* out);
