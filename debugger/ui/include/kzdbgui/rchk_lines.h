// kzdbgui/rchk_lines.h: the RAM checker window's text without a widget:
// the logging line, the column heading, one line per watched channel (two
// for a 32-bit one) with its bits, value and symbol, empty lines up to
// 2·M + 2, and the change marks against the lines shown before.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RChkChannel {
  bool set = false;
  uint32_t address = 0;
  uint32_t size = 0;  // 0 8 bits, 1 16 bits, 2 32 bits
  std::string name;
  uint8_t bytes[4] = {};  // the value as in memory
};

struct RChkRow {
  std::string text;
  std::string marks;  // '1' under each changed character, else ' '
};

class RChkLines {
 public:
  // The rows for M channel slots; with marks when the last rows are kept
  // (changeMarks), then the rows become the last ones.
  std::vector<RChkRow> Build(bool enabled, const std::vector<RChkChannel>& channels, int maxChannels, bool bigEndian);
  char zero = '0', one = '1';
  int changeMarks = 0;

 private:
  std::vector<std::string> last_;
};
