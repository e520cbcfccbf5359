// The absolute assembly list (.ALS): what its parts share. The collection
// fills the absolute-list tables and the debug-symbol state from the link
// result and the written load module; the list-file readers read the
// assembler's list files line by line; the writer rewrites each selected
// unit's list with final addresses; the debug-information listings (ROM/RAM
// and array listings) go in front of a unit's source listing.
#pragma once

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "kvomf/omf.h"
#include "kzlink/state.h"
#include "kzsys/files.h"

namespace kzlink::als {

// The run's absolute-list tables.
inline AbsListTables& tables() { return g_link.abs_tables; }

// Text put at a column of a line, the line widened with blanks as needed.
inline void put_at(std::string& s, size_t column, std::string_view text) {
  if (s.size() < column + text.size()) s.resize(column + text.size(), ' ');
  s.replace(column, text.size(), text);
}

// Eight upper-case hexadecimal digits.
inline std::string hex8(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08" PRIX32, v);
  return text;
}

// ---- Load-module text -------------------------------------------------------------

// One text record of the load module: its absolute first and last address
// and where its 0xA2 record starts in the file.
struct TextRecordRef {
  uint32_t start;
  uint32_t last;
  int64_t offset;
};

// ---- Debug-symbol collection ---------------------------------------------------------

// One dimension of an array: indices low to high (high kOpenBound: "[ ]").
constexpr uint32_t kOpenBound = 0xFFFFFFFFu;
struct Dimension {
  uint32_t low;
  uint32_t high;
};

struct BasicType {
  uint32_t unit;
  uint32_t type;
  uint32_t size;
};

struct TypeScope;

// A member of a structure or union type: its symbol row (name, kind word,
// offset as value, bit offset or 255 as initial value, bit width as basic
// size for bit fields), its type and dimensions.
struct Member {
  uint32_t symbol;
  uint32_t type;
  uint32_t size;  // the member's second value: bytes, or bits for a bit field
  std::vector<Dimension> dims;
};

// A structure, union or other user type of a unit (0xC3 start to end).
struct TypeScope {
  uint32_t unit;
  uint32_t type;
  uint32_t size;  // the second value of the start record
  uint8_t member_class;  // 1 and 4 structure, 2 union, 3 scalar-like
  std::vector<Member> members;
};

// A symbol of a user type, or with dimensions: what the array listing
// walks.
struct LocalEntry {
  uint32_t unit;
  uint32_t symbol;  // symbol row
  uint32_t type;    // 0 once linked to its scope (or when it has none)
  TypeScope* scope;
  std::vector<Dimension> dims;
};

// An item of the symbol order: a symbol row of a unit.
struct OrderItem {
  uint32_t unit;
  uint32_t symbol;
};

// Per unit row: what the choice of units decided.
struct UnitChoice {
  bool selected = false;
  bool debug_listing = false;
  std::string list_name;    // the module's list-file stem, or a given name
  std::string second_name;  // a given name with a directory part
};

// The state of one absolute-list phase.
struct AlsRun {
  std::FILE* module = nullptr;  // the load module, read back
  OmfNameArea* names = nullptr;
  std::vector<OmfDebugNameArea*> debug_areas;
  bool generated = false;        // the load module's unit 0 is the linker's own
  bool all_assembler = true;     // every unit comes from the assembler
  bool debug_flag = false;       // the debug-information listings can be made
  int64_t debug_position = -1;   // of the first debug record after the text

  std::vector<TextRecordRef> text;  // in ascending address order
  int64_t cached = -1;              // offset of the record held in cached_bytes
  uint32_t cached_start = 0;
  std::vector<uint8_t> cached_bytes;

  std::vector<UnitChoice> choice;  // by unit row

  std::vector<BasicType> basic_types;
  std::deque<TypeScope> scopes;
  std::vector<OrderItem> order;
  std::vector<LocalEntry> locals;

  ~AlsRun();
};

extern AlsRun* g_als;

// An internal inconsistency: message 999 with the code, on the standard
// error, and the phase's status fatal. Returns 3.
int internal_error(uint32_t code);

// ---- Collection (als_collect.cpp) ------------------------------------------------------

// The absolute-list phase: collection, preparation and the writer; the
// phase's highest severity raises the list status. Its result.
int run_absolute_list_phase();

// Module, unit, unit-section and section rows. 0, 2 (117) or 3.
int collect_list_tables();
// Opens and reads the load module: its units' section addresses and the
// index of its text records. 0 or 3.
int als_prepare();
// Debug symbols, types and dimensions of every unit. 0 or 3.
int collect_local_symbols();
// The byte of the load-module text at address; false when no text record
// holds it (or it cannot be read).
bool text_byte(uint32_t address, uint8_t& out);
// Whether a text record holds address.
bool text_holds(uint32_t address);

// The unit row's units: the unit-section base of each unit row.
uint32_t unit_section_base(uint32_t unit_row);

// ---- List-file readers (als_readers.cpp) ------------------------------------------

bool is_hex_digit(char c);
// Hexadecimal digits only; false (2 in the assembler's terms) on anything
// else or an empty text.
bool parse_hex(std::string_view text, uint32_t& value);
// A number in assembler notation: B', Q', D', H' prefixes or B, D, H, Q
// suffixes; false when empty or invalid.
bool parse_radix_number(std::string_view text, uint32_t& value);
// The position of the first blank or tab at or after from (or the end).
size_t skip_to_blank(std::string_view text, size_t from);
// The text with lower-case letters made upper-case, double-byte characters
// kept as they are.
std::string upper_case(std::string_view text);
// dir (a '/' added when it does not end in one) + name + suffix.
std::string make_list_path(std::string_view dir, std::string_view name, std::string_view suffix);
// The path of an existing file: path itself, or, when that is absent, the
// file whose path matches it without regard to case; empty when none.
std::string find_existing(const std::string& path);

// Reads an assembler list file line by line (LF or CR LF, line ends
// dropped), with a look-ahead that read_section_statement fills.
class ListReader {
 public:
  bool open(const std::string& path);
  void close();
  bool is_open() const { return fp_ != nullptr; }
  // 0 with a line; 1 at the end of the file; 2 after 4354 (line too long);
  // 3 after 115 (read error).
  int read(std::string& line);
  // Lines read ahead and handed out by read before the file's next lines.
  void push_ahead(std::string line) { ahead_.push_back(std::move(line)); }
  const std::string& name() const { return name_; }
  std::FILE* fp() const { return fp_; }

 private:
  std::FILE* fp_ = nullptr;
  std::string name_;
  std::deque<std::string> ahead_;
};

// Longest line an assembler list file may hold (without its line end).
constexpr size_t kLineMax = 2047;

// ---- Writer (als_write.cpp) ---------------------------------------------------------

// The writer of one unit's absolute list: its page state and output, shared
// with the debug-information listings.
struct UnitList {
  uint32_t unit_row = 0;
  uint32_t section_base = 0;
  std::string in_path;   // as the list names it (upper-cased)
  std::string out_path;
  kzsys::OutputFile out;
  bool write_failed = false;

  uint32_t page = 1;
  uint32_t lines_on_page = 0;
  uint32_t page_length = 60;
  uint32_t page_width = 100;
  std::string rule;     // the input's first line
  std::string heading;  // the rewritten heading, without its page number
  std::string source_title;  // the title that ended the first page
  bool listing_written = false;

  // Writes one line (a line end added). 0, or 3 after 114.
  int put(std::string_view text);
  // The heading line with the page number.
  std::string heading_line(uint32_t page_number) const;
};

// Selects the units and writes their lists. 0, 2 or 3.
int als_write();

// ---- Debug-information listings (als_debug.cpp) ------------------------------------

// The ROM/RAM and array listings of the unit. 0 or 3.
int als_write_debug_listings(UnitList& list);

}  // namespace kzlink::als
