// State of the CPU information library shared by its search and its parser:
// the wanted CPU, the file being read, the record and the chip's line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kzcpuinfo/cpuinfo.h"

namespace roze {

// Results of the parser (roze_parse_cpu_file).
constexpr int kParseOk = 0;
constexpr int kParseFormat = 11;
constexpr int kParseMemory = 13;
constexpr int kParseNotFound = -3;
constexpr int kParseRequired = -4;

// Longest line of a CPU information file, line end not counted.
constexpr size_t kMaxLine = 10000;

struct State {
  int family = 0;
  std::string cpu_name;      // wanted CPU, upper-cased
  std::string file_path;     // file last read (or tried)
  int32_t file_number = 0;   // line 1 of the file last read
  std::unique_ptr<CpuInfoRecord> record;
  bool has_line = false;
  std::string line;          // the chip's line without its line end
  std::vector<std::string> folder_files;
};

State& state();

// Upper-cases the ASCII letters of a code page 932 text, leaving the trail
// byte of a double-byte character as it is.
std::string upper_cased(const std::string& text);

}  // namespace roze
