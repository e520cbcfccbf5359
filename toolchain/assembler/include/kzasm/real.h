// Real constants of the data directives turned into their target bytes:
// IEEE single, double and 12-byte extended (computed with the assembler's
// own 96-bit mantissa arithmetic, correctly rounded to nearest even, with
// denormals and infinities), or a 32-bit fixed-point value with the FIXED
// option's fraction bits. Bytes are written most significant first.
#pragma once

#include <cstdint>

namespace kzasm {

// Size kinds of the real data directives.
inline constexpr uint32_t kRealSizeS = 0x100;
inline constexpr uint32_t kRealSizeD = 0x200;
inline constexpr uint32_t kRealSizeX = 0x400;

// Results of the conversion.
inline constexpr int kRealOk = 0;
inline constexpr int kRealUnderflow = 1;
inline constexpr int kRealOverflow = 2;
inline constexpr int kRealMalformed = 3;

// Converts the text of a real-constant token (an F' or 0R prefix and a
// trailing F/L letter allowed) into buffer: 4, 8 or 12 bytes for the size
// kinds S, D and X, else size_kind is the byte count. With the FIXED option
// a 4-byte value is written (error 803 and 12 zero bytes for units of 8 or
// more bytes). operand is the operand's number for message 803.
int CPUreal_to_bytes(uint8_t* buffer, const char* text, uint32_t size_kind, uint32_t operand);

// The floating conversion of a mantissa text and an exponent text (either
// may be empty) into 4, 8 or 12 bytes: 0, 2 underflow, 4 overflow or 32
// malformed.
int FLTconvert(const char* mantissa, const char* exponent, uint32_t bytes, uint8_t* buffer);

// The fixed-point value of a mantissa text with n fraction bits: 0, or 3
// when the text is malformed. Negative constants are the two's complement
// of their magnitude.
int FIXconvert(const char* mantissa, uint32_t fraction_bits, uint32_t* value);

}  // namespace kzasm
