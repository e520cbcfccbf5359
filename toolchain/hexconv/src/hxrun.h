// State of one run of an adjuster or binary converter (hexadjust,
// srecadjust, hextobin, srectobin): the program's constants, the settings,
// the file list, the message table, the memory image and the outputs. Every
// message of this family ends the run: fail() prints it and unwinds to
// hx_main, and whatever outputs were opened are deleted on the way.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hexio.h"
#include "kzhex/hexconv.h"
#include "kzsys/files.h"
#include "kzumsg/umsg.h"

namespace kzhex {

struct HxProgram {
  HxTool tool;
  const char* option_file;
  const char* in_ext;  // without the dot
  const char* name;    // tool name of the completion line
  const char* title;   // banner title format
  const char* version;
  bool adjuster;
  bool srec_input;
};

struct HxSettings {
  uint32_t range_start = 0, range_end = 0;
  bool range_given = false;
  uint8_t fill = 0xFF;
  uint32_t record_length = 16;
  int format = 0;  // srecadjust 1-3 (S1-S3, default 3); hexadjust 16, 20, 32 (default 32)
  uint32_t relocation = 0;
  bool relocation_given = false;
  std::string output, map;
  bool output_given = false, map_given = false;
  uint32_t split_count = 1, split_bytes = 1;
  bool split_given = false, split_bytes_given = false;
  std::string split_count_text, split_bytes_text;
  bool banner = false, help = false, cmsg = false;
  bool inside_option_file = false, input_given = false;
};

struct HxFileEntry {
  std::string path;
  bool option_file = false;
};

// Thrown once a run ends early: after a message (status 3) or a stop.
struct HxStop {};

class HxRun {
 public:
  explicit HxRun(const HxProgram& p) : prog(p) {}

  const HxProgram& prog;
  HxSettings s;
  kzumsg::UMsgTable table;
  std::vector<HxFileEntry> files;

  // The memory image of the range: byte k holds address range_start + k.
  ByteBlock image;
  // True when a binary converter with one output wrote the range straight
  // to outputs[0] while reading (records in ascending order); image is then
  // empty and bin_write only completes the file.
  bool streamed = false;
  // Carried across input files.
  std::string s0_text;            // srecadjust: the run's first S0 record
  uint32_t start_address = 0;     // last end record (S-records) or start record
  bool start_seen = false;

  // Outputs of this run; uncommitted ones vanish when the run fails.
  std::vector<std::unique_ptr<kzsys::OutputFile>> outputs;
  std::vector<std::string> output_paths;

  // Prints "*** F<number>U:" and the message text with the item as $1 and
  // the range as #1, #2 (when with_range), then ends the run.
  [[noreturn]] void fail(uint32_t number, std::string_view item = {}, bool with_range = false,
                         uint32_t start = 0, uint32_t end = 0);
  // Ends the run (status 3, no message) when a stop was requested.
  void poll_cancel();
  // Input paths of the file list, in order.
  std::vector<std::string> inputs() const;
};

// Checks, conversion and map file of each program.
void hx_run_program(HxRun& run);
// Reads every input into the image.
void hx_read_inputs(HxRun& run);
void srec_adjust_write(HxRun& run);
void hex_adjust_write(HxRun& run);
void bin_write(HxRun& run);

}  // namespace kzhex

namespace kzhex {
// Appends one byte as two upper-case hex digits.
void srec_hex_append(std::string& out, uint8_t b);
}  // namespace kzhex
