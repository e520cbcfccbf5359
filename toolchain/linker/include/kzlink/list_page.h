// The page and line machinery of the link list file and the map files: one
// process-wide page (width, length, page number, line count, title, column
// heading) and one line buffer, the text placement operations on it, and
// the two page-break styles: the list file breaks at once, a map records
// the break as due and makes it before its next entry.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kzlink {

// Column-heading kinds that a wrapped field repeats after a page break.
enum : int {
  kHeadingNone = 1,
  kHeadingMapping = 2,
  kHeadingSymbol = 3,
  kHeadingUsage = 4,
};

// Which page header the page writes.
enum class PageStyle : uint8_t {
  List,      // product line, title, date and page number; then a blank line
  Map,       // title, date and page number; then a blank line
  LocalMap,  // as Map, without the blank line
};

struct ListPage {
  uint32_t width = 80;   // W
  uint32_t length = 0;   // L; 0 means no paging
  uint32_t page = 1;
  uint32_t line = 1;
  bool heading_pending = false;
  std::string title;
  std::string heading;   // the current section's column heading, W wide
  PageStyle style = PageStyle::List;
  bool dt = false;       // -dt: long fields continue on following lines

  // Maps only: the break recorded as due, and the flag that keeps the last
  // module line from recording one.
  bool due = false;
  bool suppress = false;
  // Run at the top of every map page after its header (the local symbol
  // map writes its module header there); may be null.
  void (*after_header)() = nullptr;

  std::FILE* out = nullptr;
  std::string out_name;  // for message 114

  std::vector<char> buffer;  // W columns
  uint32_t end = 0;          // the end mark: columns 0..end-1 are written
};

extern ListPage g_page;

// Takes width, length and -dt from the options and sets the page to page 1,
// line 1, writing to out.
void page_start(std::FILE* out, const std::string& name, PageStyle style);
// Detaches the page from its file.
void page_stop();

// Refills the buffer with blanks and puts the end mark after column W-1.
void list_clear_line();

// Places at most count characters of text at column under the line rules
// (tabs to the next multiple of 8, a line end places the end mark and ends
// the text, nothing past column W-1). Returns the rest that did not fit, or
// "" when the text ended or a line end was reached.
const char* list_put_text(const char* text, uint32_t column, uint32_t count);
// As list_put_text, but never splits a double-byte character (Shift-JIS
// rules when KVLANG is "SJIS", else EUC-JP rules).
const char* list_put_text_dbcs(const char* text, uint32_t column, uint32_t count);
// Copies exactly count bytes to column (within the buffer).
void list_put_bytes(const char* text, uint32_t column, uint32_t count);
// The value as that many upper-case hexadecimal digits with leading zeros.
void list_put_hex(uint32_t column, uint32_t digits, uint32_t value);
// mode 1: right-aligned in width columns, blank- or zero-padded (a longer
// number keeps its last width digits); mode -1: left-aligned, no padding;
// other modes write nothing.
void list_put_decimal(uint32_t column, uint32_t width, int64_t value, int mode, bool blank_padded);
// Puts a whole text at column (up to the end of the line) and returns the
// column after it.
uint32_t list_put(const char* text, uint32_t column);

// Writes the buffer up to its end mark and a line end, counts the line and
// breaks the page (list) or records the break (map); refills the buffer.
void list_emit_line();
// An empty line with the same counting.
void list_blank_line();
// The page break of the list file: form feed, next page, header.
void list_new_page();
// The page break of a map: form feed, next page, header; clears the due
// break and the suppression flag.
void map_break_page();
// Makes the due break of a map, if there is one.
void map_take_due();
// Writes the page header in place (the first page of a file).
void page_write_header();
// Writes the column heading and clears the pending flag.
void list_write_heading();
// The column heading when it is pending.
void list_heading_if_pending();

// A text that may be longer than its field, with continuation ("+", with
// -dt) or cut (">") marks in column W-1; width 0 means W - column - 1.
void list_put_field(uint32_t column, const char* text, uint32_t width, int heading_kind, bool dbcs);

// The inline bytes of a symbol (sign flag, count n, n big-endian bytes)
// accumulated into 32 bits and written in decimal: negative signed values
// with their minus sign, other signed values with "+", unsigned plainly.
std::string inline_decimal(const uint8_t* bytes);

// The line "<file> : <phase text><counts>" on the standard output under -V,
// for the current message phase, followed by an empty line.
void list_completion_line(const char* file_name);

}  // namespace kzlink
