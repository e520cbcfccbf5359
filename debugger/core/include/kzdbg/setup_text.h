// kzdbg/setup_text.h: value texts of the debug setup file. Numbers and
// addresses read from a file are evaluated by the engine in its
// side-effect-free mode (no target memory or register is read) and the
// errors of a failed evaluation are dropped; writers give the command
// language's form with its radix prefix. Lines are split into bounded
// tokens instead of scanned into fixed buffers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pqdi.h"

// 0 and the address, or the engine's error code.
int SetupEvalAddress(const std::string& text, TargetAddress* out);
// 0 and the low 32 bits of the value (radix 0: the engine's default), or
// the engine's error code.
int SetupEvalNumber(const std::string& text, uint32_t* out, int radix = 0);
// An address in hexadecimal with prefix ("H'00001000").
std::string SetupFormatAddress(uint32_t offset);
// A 32-bit number in the engine's default radix with prefix.
std::string SetupFormatNumber(uint32_t value);

// Splits at blanks and tabs into at most max tokens of at most maxLength
// characters each; false when the text holds more tokens or a longer one.
bool SetupTokens(std::string_view text, std::vector<std::string>* out, size_t max, size_t maxLength = 260);
// A whole decimal text as a 32-bit value (a leading '-' wraps, as "%d"
// and "%u" print the same word); false when it is none or out of range.
bool SetupParseDecimal(std::string_view text, uint32_t* out);
bool SetupParseHex(std::string_view text, uint32_t* out);
// Comma-separated fields; a field in double quotes may hold commas ("" is
// a quote inside it). At most max fields: the last takes the rest.
std::vector<std::string> SetupSplitFields(std::string_view text, size_t max);
// The field quoted when it holds a comma or starts with a quote.
std::string SetupQuoteField(const std::string& text);
// Equal without regard to ASCII letter case.
bool SetupSameText(std::string_view a, std::string_view b);
// The active project's folder from the project manager ("" when none).
std::string SetupProjectDir();
