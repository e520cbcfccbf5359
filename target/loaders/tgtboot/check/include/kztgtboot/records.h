// Text and record helpers the loaders share: hexadecimal digits, text
// lines, big-endian fields, comma lists and Motorola S-records.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kztgtboot {

// The value of a hexadecimal digit (either case), -1 for another character.
int HexDigit(char c);
// n bytes of two hexadecimal digits each from text[at]; false at a bad
// digit or when the text ends within them.
bool HexBytes(const std::string& text, size_t at, size_t n, std::vector<uint8_t>& out);
// The same into out (room for n bytes; text holds 2 x n characters): the
// number of bytes decoded before the first bad digit.
size_t HexBytesInto(const char* text, size_t n, uint8_t* out);
// One line without its line feed (a last line without one is read too);
// false at the end of the file.
bool ReadTextLine(std::FILE* file, std::string& line);
void PutBig16(std::vector<uint8_t>& out, uint32_t value);
void PutBig32(std::vector<uint8_t>& out, uint32_t value);
// The fields of a text separated by c (an empty text is one empty field).
std::vector<std::string> SplitFields(const std::string& text, char c);

// An S1, S2 or S3 record: its address and data (the checksum is neither
// sent nor checked).
struct SRecord {
  uint32_t address = 0;
  std::vector<uint8_t> data;
};
// 1 for a data record, 0 for a record of another type, -1 for a
// malformed one (a bad digit, a short line, a count below the address, a
// line with more digits than its count says).
int ParseSRecord(const std::string& line, SRecord& record);
// The same of the n characters at line, the data decoded into data (room
// for 255 bytes), its length in count.
int ParseSRecord(const char* line, size_t n, uint32_t& address, uint8_t* data, size_t& count);

}  // namespace kztgtboot
