// omfdump: printing helpers shared by the record printers.
#include "dump_util.h"

void dump_quoted(std::FILE* out, const char* s) {
  if (!s) {
    std::fputs("(null)", out);
    return;
  }
  std::fputc('"', out);
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p) {
    if (*p < 0x20 || *p >= 0x7F || *p == '"' || *p == '\\') std::fprintf(out, "\\x%02X", *p);
    else std::fputc(*p, out);
  }
  std::fputc('"', out);
}

void dump_hex_lines(std::FILE* out, const uint8_t* p, uint32_t n, const char* indent) {
  for (uint32_t i = 0; i < n; i += 16) {
    std::fprintf(out, "%s%04X:", indent, i);
    for (uint32_t j = i; j < n && j < i + 16; ++j) std::fprintf(out, " %02X", p[j]);
    std::fputc('\n', out);
  }
}

void dump_hex_inline(std::FILE* out, const uint8_t* p, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) std::fprintf(out, i ? " %02X" : "%02X", p[i]);
}
