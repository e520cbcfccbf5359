// Line writer of the three map files (cross-reference, local symbol and
// section map): the line buffer, page accounting by -pl and -pw, and the
// page break. The phase of the run selects the file being written.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kzsys/files.h"

namespace kzlink {

struct MapWriter {
  // Files and names of the maps, by phase: 30 cross-reference, 40 local
  // symbol map, 50 section map (opened with open_map_file).
  kzsys::OutputFile file[3];
  std::string name[3];

  uint32_t page = 1;
  uint32_t line = 1;
  bool page_due = false;        // the next line should start a new page
  bool finishing_page = false;  // set while a page is being completed
  // Byte 0 is not written; columns 1..width follow, then the end mark 0.
  std::vector<char> buffer;
  // Writes the page heading of the map being written (set by the map).
  void (*page_heading)() = nullptr;

  // Index 0-2 of a map phase, or -1.
  static int slot(int phase);
  // The column of the line buffer (from 0).
  char* column(uint32_t col) { return buffer.data() + 1 + col; }
};

extern MapWriter g_map;

// Blanks for the page width, with the end mark after the last column.
void map_clear_line();
// Writes the line buffer and a newline, counts the line and clears the
// buffer.
void map_put_line();
// A newline with the same page accounting.
void map_put_newline();
// A form feed, the next page number and the page heading.
void map_new_page();

}  // namespace kzlink
