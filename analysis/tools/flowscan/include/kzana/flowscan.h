// flowscan: the logic analyser. It reads the logic stream the front end
// wrote for one source ("##pl" and one record per source line of every file
// that took part), reads the text of each reported line with a small C/C++
// scanner (the line builder), and writes one "#log" record: the files, and
// an item per statement with its kind, nesting, place and byte range.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kzana {

// One item of the "#log" record (24 bytes in the file).
struct LogicItem {
  uint8_t kind = 0;  // 0..5 a statement, 255 the end of a nesting level
  uint8_t nest = 0;
  uint8_t include_depth = 0;
  int32_t file_id = 0;
  int32_t line = 0;
  uint8_t flags = 0;
  uint8_t number = 0;
  int32_t start = 0;
  int32_t end = 0;
  bool operator==(const LogicItem&) const = default;
};

// A file entered by name, in stream order.
struct LogicFile {
  int32_t id = 0;
  std::string name;   // absolute
  uint8_t flags = 0;  // 0x80 entered by code 7, 0x40 by code 8
};

struct LogicResult {
  std::vector<LogicFile> files;
  std::vector<LogicItem> items;
};

// A failure of the analysis: fatal "<text>" or internal error "<code>";
// system names the object whose system call failed (for the error line
// that precedes the message), empty otherwise.
struct FlowError {
  std::string text;
  bool internal = false;
  std::string system;
};

// Reads a source file named by the stream (its native path): false when it
// cannot be read.
using ReadSource = std::function<bool(const std::string& path, std::string& text)>;

struct FlowOptions {
  std::string start_folder;      // names are made absolute against it
  std::FILE* item_listing = nullptr;  // "-Dout"
  std::FILE* record_listing = nullptr;  // "-Dcpp"
};

// Analyses a logic stream; throws FlowError.
LogicResult read_logic_stream(std::string_view stream, const ReadSource& read_source, const FlowOptions& options);
// The "#log" record of a result.
std::string write_logic_record(const LogicResult& result);

// The program: options, files, exit status (0 written, 1 failed).
int flowscan_run(const std::vector<std::string>& args);

}  // namespace kzana
