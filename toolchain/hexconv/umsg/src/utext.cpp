// Text helpers of the librarian and the converters: numbers, big-endian
// fields, quoting, double-byte aware paths and work-file names.
#include <cstring>

#include "kzsys/files.h"
#include "kzsys/text.h"
#include "kzumsg/umsg.h"

namespace kzumsg {

void tool_euc_to_sjis(char* text) { kzsys::euc_to_sjis_inplace(text); }

// The shift takes the top digit first (28, 24, down to 0), so 0x1F gives "0x0000001F". The result
// points at the NUL, where a caller can append.
char* tool_format_hex32(char* out, uint32_t value) {
  static const char kHex[] = "0123456789ABCDEF";
  out[0] = '0';
  out[1] = 'x';
  for (int i = 0; i < 8; ++i) out[2 + i] = kHex[value >> (28 - 4 * i) & 0xF];
  out[10] = '\0';
  return out + 10;
}

int tool_hex_digit_value(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 16;
}

// The number is stored only at the end, so *value is 0 after a failure: "12a" and a bare "0x" both
// return 1. "0x1F" gives 1 * 16 + 15 = 31.
int tool_parse_whole_number(const char* text, uint32_t* value) {
  uint32_t v = 0;
  *value = 0;
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    const char* p = text + 2;
    if (!*p) return 1;
    for (; *p; ++p) {
      int d = tool_hex_digit_value(static_cast<unsigned char>(*p));
      if (d > 15) return 1;
      v = v * 16 + static_cast<uint32_t>(d);
    }
  } else {
    for (const char* p = text; *p; ++p) {
      if (*p < '0' || *p > '9') return 1;
      v = v * 10 + static_cast<uint32_t>(*p - '0');
    }
  }
  *value = v;
  return 0;
}

const char* tool_skip_blanks_counted(const char* text, uint32_t* counter) {
  while (*text == ' ' || *text == '\t') {
    ++text;
    if (counter) ++*counter;
  }
  return text;
}

uint32_t tool_read_be32(const uint8_t* b) {
  // The casts come before the shifts because a byte promotes to int, where a first byte of 0x80 or
  // more would be shifted into the sign bit.
  return static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
         static_cast<uint32_t>(b[2]) << 8 | b[3];
}

uint8_t* tool_write_be32(uint8_t* out, uint32_t value) {
  out[0] = static_cast<uint8_t>(value >> 24);
  out[1] = static_cast<uint8_t>(value >> 16);
  out[2] = static_cast<uint8_t>(value >> 8);
  out[3] = static_cast<uint8_t>(value);
  return out + 4;
}

char* tool_copy_string_end(char* out, const char* text) {
  size_t n = std::strlen(text);
  // memmove allows the two texts to overlap; n + 1 takes the NUL along.
  std::memmove(out, text, n + 1);
  return out + n;
}

// A quoted copy needs the name's length plus 3 bytes in out: two quotes and the NUL.
char* tool_copy_quoted(char* out, const char* name) {
  bool quote = std::strpbrk(name, " \t") != nullptr;
  if (quote) *out++ = '"';
  out = tool_copy_string_end(out, name);
  if (quote) {
    *out++ = '"';
    *out = '\0';
  }
  return out;
}

namespace {

// Index just after the last separator of path that is not a trail byte.
size_t name_start(std::string_view path) {
  size_t start = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    uint8_t b = static_cast<uint8_t>(path[i]);
    // A Shift-JIS trail byte can be 0x5C, the code of '\', as in 0x83 0x5C; taking it for a
    // separator would split the character. A lead byte without a valid trail byte is handled as a
    // single character.
    if (kzsys::sjis_is_lead(b) && i + 1 < path.size() &&
        kzsys::sjis_is_trail(static_cast<uint8_t>(path[i + 1]))) {
      ++i;  // a double-byte character: its trail byte is never a separator
      continue;
    }
    if (b == '/' || b == '\\' || b == ':') start = i + 1;
  }
  return start;
}

}  // namespace

void tool_default_extension(std::string& path, std::string_view extension) {
  std::string clean;
  bool quoted = false;
  for (char c : path) {
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    // A blank inside quotes belongs to the path: "my dir/a" -x becomes my dir/a.
    if (!quoted && (c == ' ' || c == '\t')) break;
    clean += c;
  }
  path = std::move(clean);
  // The search starts at the file name, so a dot in a folder does not count: v1.2/main still gets
  // the extension.
  if (path.find('.', name_start(path)) == std::string::npos) path += extension;
}

// The result is a view into path, so that text must outlive it and must not be folder's own.
// "lib/a.msg" gives folder "lib/" and the name "a.msg".
std::string_view tool_split_directory(std::string_view path, std::string& folder) {
  size_t start = name_start(path);
  folder.assign(path.substr(0, start));
  return path.substr(start);
}

std::string tool_program_directory(std::string_view program_path) {
  std::string folder;
  tool_split_directory(program_path, folder);
  return folder;
}

std::string tool_make_temp_name(const std::string& folder) {
  std::string tmpl = folder;
  if (!tmpl.empty() && tmpl.back() != '/') tmpl += '/';
  tmpl += "__XXXXXX";
  kzsys::WorkFile wf;
  if (!kzsys::create_work_file(tmpl, wf)) return {};
  // Only the handle is closed; the empty file stays on disk and holds the name until it is opened
  // again by path, as emit does.
  std::fclose(wf.fp);
  return wf.path;
}

}  // namespace kzumsg
