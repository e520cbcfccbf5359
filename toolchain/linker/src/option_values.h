// Internal helpers of option processing: character classes, the value
// readers and the number syntax that the option handlers share.
#pragma once

#include <cstdint>
#include <string>

#include "kzlink/options.h"

namespace kzlink {

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }
inline const char* skip_blanks(const char* p) {
  while (is_blank(*p)) ++p;
  return p;
}
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Characters of symbol and section names.
inline bool is_name_char(char c) { return is_letter(c) || is_digit(c) || c == '$' || c == '.' || c == '_'; }

// A piece of a list value: up to the next comma, blank or tab outside
// double quotes, quotes dropped.
const char* read_list_piece(const char* p, std::string& out);

// A number of option syntax at text: hexadecimal after a lower-case "0x",
// else decimal; no overflow check. Returns the rest.
const char* parse_option_number(const char* text, uint32_t& value);

// True for the options that leave the "an option appeared" bit alone (-V, -@V).
bool option_keeps_mode(const LinkOptionEntry* e);

}  // namespace kzlink
