// omfdump: printing helpers shared by the record printers.
#pragma once

#include <cstdint>
#include <cstdio>

// Prints a string in double quotes; bytes outside printable ASCII, '"' and
// '\' are written as \xNN. A null string prints as (null).
void dump_quoted(std::FILE* out, const char* s);
// Prints n bytes in hex, 16 to a line, each line starting with indent.
void dump_hex_lines(std::FILE* out, const uint8_t* p, uint32_t n, const char* indent);
// Prints n bytes in hex on the current line ("01 02 03").
void dump_hex_inline(std::FILE* out, const uint8_t* p, uint32_t n);
