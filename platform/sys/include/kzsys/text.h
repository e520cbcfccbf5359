// Text encodings of the suite: fixed code page 932 double-byte rules, the
// EUC-JP to Shift-JIS conversion the tools apply to their messages, and
// iconv-based conversion between UTF-8, CP932, EUC-JP and UTF-16.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kzsys {

// Code page 932 lead byte: 0x81-0x9F or 0xE0-0xFC (inline: names are
// scanned byte by byte with it).
inline bool sjis_is_lead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
// Code page 932 trail byte: 0x40-0x7E or 0x80-0xFC.
inline bool sjis_is_trail(uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// Converts EUC-JP text to Shift-JIS by the tools' own byte algorithm (not
// iconv): a byte 0xA1-0xFE and the byte after it are one JIS X 0208
// character and become its two Shift-JIS bytes; 0x8E and the byte after it (a
// half-width katakana) become that second byte alone; a lead byte (0xA1-0xFE
// or 0x8E) right before the end of the text, or before a NUL byte, is left
// as it is; every other byte is kept. The output is never longer than the
// input.
std::string euc_to_sjis(std::string_view euc);
// The same conversion in place on a NUL-terminated text (null is ignored).
void euc_to_sjis_inplace(char* text);

// Converts between the encodings "UTF-8", "CP932" and "EUC-JP" (any names
// iconv accepts). Returns false, leaving out empty, when the input holds a
// sequence that is invalid or has no equivalent, or the codes are unknown.
bool convert_encoding(std::string_view in, const char* from, const char* to, std::string& out);

bool utf8_to_sjis(std::string_view in, std::string& out);
bool utf8_to_euc(std::string_view in, std::string& out);
bool sjis_to_utf8(std::string_view in, std::string& out);
bool euc_to_utf8(std::string_view in, std::string& out);

// Code page 932 and UTF-8 to and from UTF-16 in native byte order (what
// char16_t holds and Qt's QString takes). False, with out empty, on input
// that is invalid or has no equivalent.
bool sjis_to_utf16(std::string_view in, std::u16string& out);
bool utf16_to_sjis(std::u16string_view in, std::string& out);
bool utf8_to_utf16(std::string_view in, std::u16string& out);
bool utf16_to_utf8(std::u16string_view in, std::string& out);

}  // namespace kzsys
