// Internals of the listing: the directive handlers of the listing
// directives, the settings the statement walks apply again, and the state,
// line buffer, page machinery and parts of the list file (.lst) that
// lst_page.cpp, lst_info.cpp, lst_source.cpp and lst_tables.cpp share.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kzasm/options.h"

namespace kzasm {

struct DirectiveRecord;

// Front-end row codes of the title directives and source setting items.
inline constexpr uint8_t kRowTitle = 23, kRowHeading = 24, kRowSubheading = 25;
inline constexpr int kSrcDebug = 2, kSrcFormLines = 3, kSrcFormColumns = 4, kSrcTitle = 5;
inline constexpr int kSrcList = 6, kSrcCond = 7, kSrcStr = 8, kSrcDef = 9, kSrcExp = 10,
                     kSrcCall = 11, kSrcInc = 12;

// Directive handlers (front end).
void DIRtitle();  // .TITLE, .HEADING, .SUBHEADING
void DIRform();
void DIRlist();
void DIRpage();
void DIRspace();

// The source settings of the listing walks: reset to the defaults at the
// start of the walk of the listing and hard-simulator phases, and the
// .DEBUG, .FORM and .LIST records applied as they are passed.
void LSTsettings_reset();
void LSTsettings_apply(const DirectiveRecord* record);
void LSTinstall_settings_hooks();

// The listing phase.
void LSTmain();

// ---- Shared state of the list file ----

inline constexpr uint32_t kPartInfo = 0x10, kPartSource = 0x30, kPartSection = 0x50,
                          kPartCross = 0x70, kPartDone = 0xF0;

// Column layout of the source listing (positions and widths).
struct LstColumns {
  uint32_t s = 3, W = 38, F = 42;
  uint32_t sn = 0, sn_w = 2;
  uint32_t loc = 3;
  uint32_t obj = 12, obj_w = 29;    // directive values
  uint32_t code = 12, code_w = 25;  // instruction bytes
  uint32_t rel = 38;
  uint32_t fn = 42, fn_w = 0;
  uint32_t sl = 42, sl_w = 0;
  uint32_t ll = 42, ll_w = 10;
  uint32_t nest = 52, nest_w = 2;
  uint32_t mark = 55;
  uint32_t src = 58;
};

struct LstState {
  std::FILE* fp = nullptr;
  uint32_t part = 0;
  uint32_t page = 0;
  uint32_t lines_on_page = 0;
  uint32_t body = 56;    // lines per page less the heading; 0 no paging
  uint32_t limit = 99;   // characters per line
  uint32_t tab = 8;
  bool box = false;
  bool little = false;
  bool test = false;     // test texts for paths, dates and versions
  std::string heading;   // page-heading format with "%4d"
  std::string source_title;
  std::string module;    // module name for the titles
  std::string rule;
  std::string head_source, head_section, head_cross;
  LstColumns c;
  // Line group.
  std::vector<std::string> lines;
  uint32_t base = 0, highest = 0;
};
extern LstState g_lst;

// ---- Line buffer ----
std::string& LSTline(uint32_t n);
void LSTflush();
void LSTdiscard();
void LSTappend();
void LSToverlay();
// Places text at a column of a line (the line grows as needed).
void LSTput(uint32_t line, uint32_t column, const std::string& text);
uint32_t LSTwrap(const std::string& text, uint32_t column, uint32_t width, uint32_t first);
uint32_t LSTwrap_at(const std::string& text, uint32_t column, int32_t offset, uint32_t width,
                    uint32_t first);
uint32_t LSTwrap_tabbed(const std::string& text, uint32_t column, uint32_t width, uint32_t first);
// Little-endian placements; with llittle off they are LSTwrap / LSTwrap_at.
uint32_t LSTwrap_right(const std::string& text, uint32_t column, uint32_t width, uint32_t first);
uint32_t LSTfit_right(const std::string& text, uint32_t column, uint32_t width, uint32_t first);
uint32_t LSTwrap_right_at(const std::string& text, uint32_t column, uint32_t offset, uint32_t width,
                          uint32_t first);
void LSTpage();
// Writes a text to the list file as it is (not through the line group).
void LSTraw(const char* text);

// Hexadecimal texts of bytes in units of 1, 2 or 4 (with llittle from the
// last unit backwards): with a blank after each unit, or without.
std::string LSTstr2hext(const uint8_t* bytes, uint32_t count, uint32_t unit);
std::string LSTbin2hext(const uint8_t* bytes, uint32_t count, uint32_t unit);

// printf into a std::string.
std::string LSTformat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- Parts ----
void LSTinit();
void LSTclose();
void LSTinfo();
void LSTsource();
void LSTsection();
void LSTcross();

// Whether an option is on.
inline bool on(uint32_t option) { return AMopt_value(option) != 0; }

}  // namespace kzasm
