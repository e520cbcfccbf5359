// Line writer of the map files.
#include "kzlink/map_writer.h"

#include <cstring>

#include "kzlink/state.h"

namespace kzlink {

// Writes the map lines to the file of the current message phase; slot() turns that phase into the
// index of its file and name. Callers fill g_map.buffer, then map_put_line writes it and blanks it
// for the next line. Counting a line only raises page_due; the page itself starts when
// map_new_page is called.
MapWriter g_map;

int MapWriter::slot(int phase) {
  switch (phase) {
    case kPhaseXrefMap: return 0;
    case kPhaseLocalMap: return 1;
    case kPhaseSectionMap: return 2;
    default: return -1;
  }
}

namespace {

std::FILE* current_stream(std::string** name) {
  int s = MapWriter::slot(g_link.msg.phase);
  if (s < 0) return nullptr;
  *name = &g_map.name[s];
  return g_map.file[s].fp();
}

void count_line() {
  uint32_t length = g_link.opt.page_length;
  if (length == 0) return;
  ++g_map.line;
  // With a page length of 60, a new page sets line to 1 and the 60th counted line makes it 61,
  // which raises the flag.
  if (g_map.line > length && !g_map.finishing_page) g_map.page_due = true;
}

}  // namespace

void map_clear_line() {
  uint32_t width = g_link.opt.page_width;
  // Text starts at index 1: a width of 80 puts the end mark at index 81.
  g_map.buffer.assign(width + 2, ' ');
  g_map.buffer[width + 1] = '\0';
}

void map_put_line() {
  link_check_interrupt();
  if (g_map.buffer.empty()) map_clear_line();
  std::string* name = nullptr;
  std::FILE* fp = current_stream(&name);
  if (fp) {
    const char* text = g_map.buffer.data() + 1;
    size_t n = std::strlen(text);
    if (std::fwrite(text, 1, n, fp) != n) link_report(114, name->c_str());
    std::fputc('\n', fp);
  }
  count_line();
  map_clear_line();
}

void map_put_newline() {
  std::string* name = nullptr;
  if (std::FILE* fp = current_stream(&name)) std::fputc('\n', fp);
  count_line();
}

void map_new_page() {
  std::string* name = nullptr;
  if (std::FILE* fp = current_stream(&name)) std::fputc('\f', fp);
  g_map.line = 1;
  ++g_map.page;
  g_map.page_due = false;
  if (g_map.page_heading) g_map.page_heading();
}

}  // namespace kzlink
