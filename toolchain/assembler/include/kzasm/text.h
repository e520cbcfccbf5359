// Growable text objects (file names, option texts, listing lines, names in
// records) and the character routines the token reader, the preprocessor and
// the listing share: radix suffixes, hexadecimal digits, line continuation,
// trailing path separators and tab expansion.
//
// Buffers come from the checked heap (fatal 901 when memory runs out) and
// always have one byte more than their capacity for the terminator. Growth
// adds at least 256 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kzasm {

struct TextObject {
  uint32_t length = 0;    // bytes before the terminating zero
  uint32_t capacity = 0;  // usable bytes
  char* data = nullptr;   // none: the object is empty
};

// The path separator that directory texts end with.
inline constexpr char kPathSeparator = '/';

void TXTinit(TextObject& t, uint32_t capacity);
void TXTfree(TextObject& t);
// Writes s at a byte offset; returns the end of the written text (null when
// the offset lies beyond the buffer).
char* TXTset(TextObject& t, uint32_t offset, const char* s);
char* TXTcat_at(TextObject& t, char* position, const char* s);
char* TXTputc(TextObject& t, char* position, char c);
char* TXTput2(TextObject& t, char* position, char first, char second);
char* TXTput_n(TextObject& t, char* position, const char* bytes, uint32_t n);
uint32_t TXTput_bytes(TextObject& t, uint32_t offset, const char* bytes, uint32_t n);
void TXTfill(TextObject& t, uint32_t offset, char c, uint32_t n);
// The text's characters, or "" for an empty object.
const char* TXTstr(const TextObject& t);

// Appends the path separator unless the text already ends with one that is
// a character of its own (not the second byte of a double-byte character).
void TXTadd_backslash(TextObject& t);
int TXTends_backslash(const TextObject& t);
// Rebuilds the text with tabs expanded to the next multiple of width
// (width must not be 0).
void TXTexpand_tabs(TextObject& t, uint32_t width);

// 2, 8, 10 or 16 by the letter before position when the byte at position
// ends the token; 0 otherwise.
int AMradix(const char* position);
// 0-15, or 16 for a character that is not a hexadecimal digit.
int AMhexdigit(int c);
// 1 when the line (newlines ignored) ends with a backslash of its own that
// is not preceded by another backslash.
int AMline_continues(const char* line);

// Double-byte pair test of the assembler's word reader: the first byte is
// 0x80 or above and not 0xA0-0xDF, and the pair is a Shift_JIS pair (first
// 0x81-0x9F or 0xE0-0xFC, second 0x40-0xFC) or an EUC-JP pair (first
// 0xA1-0xF4, second 0xA0-0xFF).
bool AMis_dbcs_pair(uint8_t first, uint8_t second);
// The help listing's test: the same without the 0xA0-0xDF exclusion.
bool AMis_help_dbcs_pair(uint8_t first, uint8_t second);

}  // namespace kzasm
