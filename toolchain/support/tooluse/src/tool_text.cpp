// Number scanning and formatting, fixed-field copies and the double-byte
// text helpers of the console tools.
#include <cstring>

#include "kztool/tooluse.h"
#include "kzsys/text.h"

namespace kztool {

const char* tool_skip_blanks(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  return text;
}

int tool_hex_digit_value(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 16;
}

const char* tool_parse_number(uint32_t* value, const char* text) {
  uint32_t v = 0;
  if (text[0] == '0' && text[1] == 'x') {
    text += 2;
    for (int d; (d = tool_hex_digit_value(static_cast<unsigned char>(*text))) < 16; ++text)
      v = v * 16 + static_cast<uint32_t>(d);
  } else {
    for (; *text >= '0' && *text <= '9'; ++text) v = v * 10 + static_cast<uint32_t>(*text - '0');
  }
  *value = v;
  return text;
}

const char* tool_scan_number(const char* text, uint32_t* value, uint32_t* high, int* status) {
  if (*text < '0' || *text > '9') {
    *status = *text ? 3 : 0;
    return text;
  }
  text = tool_skip_blanks(tool_parse_number(value, text));
  *high = 0;
  *status = 1;
  return text;
}

size_t tool_copy_string(char* dest, const char* source) {
  size_t n = std::strlen(source);
  std::memmove(dest, source, n + 1);
  return n;
}

char* tool_copy_padded(char* field, const char* source, size_t width) {
  size_t n = 0;
  for (; n < width && source[n]; ++n) field[n] = source[n];
  std::memset(field + n, ' ', width - n);
  field[width] = '\0';
  return field + width;
}

char* tool_format_decimal(char* buffer, uint32_t value, int digits) {
  uint32_t v = value & 0xFFFF;
  for (int i = digits - 1; i >= 0; --i) {
    buffer[i] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  char* end = buffer + (digits > 0 ? digits : 0);
  *end = '\0';
  return end;
}

char* tool_format_hex32(char* buffer, uint32_t value) {
  static const char kHex[] = "0123456789ABCDEF";
  buffer[0] = '0';
  buffer[1] = 'x';
  for (int i = 0; i < 8; ++i) buffer[2 + i] = kHex[value >> (28 - 4 * i) & 0xF];
  buffer[10] = '\0';
  return buffer + 10;
}

uint16_t tool_read_be16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]); }

void tool_euc_to_sjis(char* text) { kzsys::euc_to_sjis_inplace(text); }

std::vector<uint8_t> tool_mark_dbcs_bytes(std::string_view text) {
  std::vector<uint8_t> marks(text.size(), 0);
  for (size_t i = 0; i < text.size(); ++i) {
    if (i + 1 < text.size() && kzsys::sjis_is_lead(static_cast<uint8_t>(text[i])) &&
        kzsys::sjis_is_trail(static_cast<uint8_t>(text[i + 1]))) {
      marks[i] = 1;
      marks[++i] = 2;
    }
  }
  return marks;
}

bool tool_ends_in_dbcs(std::string_view text) {
  if (text.empty()) return false;
  return tool_mark_dbcs_bytes(text).back() == 2;
}

}  // namespace kztool
