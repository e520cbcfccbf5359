// CPU information library: finds the row of one chip in the family's CPU
// information files (comma-separated text under the tool root, or one file
// named by the caller), parses it into a CpuInfoRecord and keeps it until the
// tool releases it. Process-wide state, one record at a time; the library
// never prints, callers turn its results into their own messages.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Access bits of an area-list entry (letters R, W and C).
constexpr uint32_t kCpuAccessRead = 4;
constexpr uint32_t kCpuAccessWrite = 2;
constexpr uint32_t kCpuAccessCode = 1;

// One area of an area list: {start, end, access bits}.
struct CpuInfoArea {
  uint32_t start = 0;
  uint32_t end = 0;
  uint32_t access = 0;
};

// An area list; count -1 when the row gives none. A count of 0 gives no
// areas; otherwise areas.size() == count.
struct CpuInfoAreaList {
  int32_t count = -1;
  std::vector<CpuInfoArea> areas;
};

// A single address range; present is 0 when its column is empty.
struct CpuInfoRange {
  int32_t present = 0;
  uint32_t start = 0;
  uint32_t end = 0;
};

// One number or two separated by a colon (one number stands for both).
struct CpuInfoPair {
  uint32_t first = 0;
  uint32_t second = 0;
};

// The chip's row, in column order (column numbers counted from 1).
struct CpuInfoRecord {
  std::string cpu_name;         // 1: upper-cased
  std::string core_name;        // 2: "KZ", "KZ80", ...; empty when not given
  CpuInfoRange rom;             // 3
  uint32_t number_a = 0;        // 4: 0 when empty
  CpuInfoRange io;              // 5
  int32_t ram_info_present = 0; // 6: set when any of the six values is given
  uint32_t ram_info[6] = {};    //    the fifth and sixth are the RAM range
  int32_t value_c = -1;         // 12
  int32_t name_count = -1;      // 14: number of colon-separated names
  uint32_t value_d = 0;         // 15 (required)
  uint32_t value_e = 0;         // 16 (required)
  uint32_t value_f = 0;         // 17 (required)
  CpuInfoPair pairs[3];         // 18, 19, 20 (required)
  int32_t value_g = -1;         // 29
  int32_t value_h = -1;         // 30
  std::string text;             // 31: empty when not given
  CpuInfoAreaList rom_areas;    // 40 (file numbers 9 and above)
  CpuInfoAreaList ram_areas;    // 41
  CpuInfoAreaList io_areas;     // 42
  int32_t value_i = -1;         // 48 (file numbers 14 and above)

  // The chip's RAM range as column 6 gives it.
  CpuInfoRange ram() const { return {ram_info_present, ram_info[4], ram_info[5]}; }
};

// Family codes and the product codes that name their folders and files.
constexpr int kCpuFamilyHalda8 = 1;   // 352
constexpr int kCpuFamilyHalda16 = 2;  // 733
constexpr int kCpuFamilyKz = 3;       // 604
constexpr int kCpuFamilyKzV = 4;      // 817

// Finds and parses the row of cpu_name for the family. tool_root ends with
// '/' and is joined as it is with "lib/<code>/<code>.csv" and then with the
// files matching "lib/<code>/cpu_info/*.csv"; with explicit_file (not null,
// not empty) only that file is read. Returns 0 when loaded; -1 a file cannot
// be opened; -3 the CPU is in none of the files; -4 a family code other than
// 1 to 4, no CPU name, no tool root without an explicit file, or an empty
// required column; -5 memory exhausted; -6 a format error in the file read.
int roze_load_cpu_info(int family, const char* cpu_name, const char* tool_root,
                       const char* explicit_file);

// Reads the current file (the one roze_get_file_path names) for the wanted
// CPU: 0, -1 (cannot be opened), -3, -4, -5 or -6.
int roze_read_cpu_file();

// Parses a CPU information file from fp for the wanted CPU of the last load:
// 0 (record kept), 11 format error, 13 memory, -3 end of file before the
// CPU's row, -4 a required column empty.
int roze_parse_cpu_file(std::FILE* fp);

// The loaded record, or null.
const CpuInfoRecord* roze_get_cpu_info();
// The core name of the loaded record, or null without a record.
const char* roze_get_core_name();
// The file number (line 1, second number) of the file last read.
int32_t roze_get_file_number();
// The path of the file last read (or tried); "" before any.
const char* roze_get_file_path();
// The same path, under the name the assembler, librarian and driver use.
const char* roze_get_file_name();
// Copies column index (counted from 0) of the chip's line into out: 0, or -3
// when the line has fewer columns or no line is kept.
int roze_get_column(int32_t index, std::string& out);
// The library's banner text.
const char* roze_get_version();

// Releases the record (and its name strings) only.
void roze_free_cpu_info();
// Releases everything: record, file path, CPU name, line copy and the list
// of folder files. Safe to call repeatedly.
void roze_term();

// Reads the unsigned number at the start of text ("0x" and hexadecimal
// digits, or decimal digits; 0 when neither) into value and returns the rest
// of the text, which starts at the first character that is not part of it.
const char* roze_parse_number(uint32_t& value, const char* text);
