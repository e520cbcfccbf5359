// State of one run of an object or text converter: the program's constants,
// the settings read from the options, the message module, the open input
// and output, and the services the conversions call (messages, output
// lines, cancel checks, the address warnings).
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "hexio.h"
#include "kzhex/hexconv.h"
#include "kzsys/files.h"
#include "kzumsg/umsg.h"

namespace kzhex {

struct CvProgram {
  CvTool tool;
  const char* name;  // tool name of the completion line
  const char* title;
  const char* version;
  const char* option_file;
  const char* in_ext;
  const char* out_ext;
  bool object_family;
};

const CvProgram& cv_program(CvTool tool);

// objtohex's address modes; objtoihex and objtoehex always use their form.
enum class IhxMode { none, i16, i20, i32, ihex_form, ehex_form };

struct CvSettings {
  std::string input, output;
  bool input_given = false, output_given = false;
  bool banner = false, library_line = false, help = false, time = false;
  bool keep_temps = false, skip_dof = false, cmsg = false;
  bool fill_given = false, fill_single = false;
  uint8_t fill_byte = 0;
  uint32_t fill_start = 0, fill_end = 0;
  std::string fill_echo;
  int srec_type = 0;  // 0 automatic, 1 to 3
  IhxMode mode = IhxMode::none;
  bool entry = false, adjust = false;
  bool st_given = false, ran_given = false, len_given = false;
  uint32_t st = 0, ran_start = 0, ran_end = 0, len = 0;
};

// Thrown by poll_cancel once a stop was requested; cv_main cleans up.
struct CvCancelled {};

class CvRun {
 public:
  explicit CvRun(const CvProgram& p) : prog(p) {}

  const CvProgram& prog;
  CvSettings s;
  kzumsg::UMsgContext msg{kzumsg::kUMsgConverter};
  std::string tool_root;  // ends in '/'
  std::string tmp_dir;    // folder of temporary files ("." when TMP is unset)

  std::FILE* in = nullptr;
  kzsys::OutputFile out_file;   // the output, renamed into place when complete
  std::FILE* mid = nullptr;     // with -adjust: the intermediate output
  std::string mid_path, adjust_option_path;
  LineSink out;

  bool range_warned = false;  // 141 or 142 printed once
  // Lowest block start and highest block end the writers saw (for -adjust).
  bool any_block = false;
  uint32_t block_low = 0xFFFFFFFF, block_high = 0;

  int highest() const { return msg.highest; }
  int report(uint32_t number, std::initializer_list<kzumsg::UMsgArg> own = {}, bool deferred = false) {
    return msg.report(number, own, deferred);
  }
  // Passes finished lines on to the output; 114 and false on failure.
  bool emit();
  // Throws CvCancelled when a stop was requested (event or Ctrl-C).
  void poll_cancel();
  void address_warning(uint32_t address);
  void wrap_warning();
  void note_block(uint32_t first, uint32_t last);
  // The output path for messages and the S0 header.
  const std::string& output_path() const { return s.output; }
};

bool obj_convert(CvRun& run);
bool srec2ihx_convert(CvRun& run);
bool ihx2srec_convert(CvRun& run);
// Writes the adjuster's option file and runs the adjuster (with -adjust).
void adj_run(CvRun& run);

// The stop watcher: when the first argument begins with "$$$" it names the
// stop event (the rest of it, or "VeltrixCtrlC" for "$$$" alone) and is taken
// out of the argument list; a thread waits for the event and then calls the
// handler once. Also installs the Ctrl-C handler.
void cv_start_cancel_watcher(int& argc, char** argv, void (*handler)());
// True once the stop event was set or Ctrl-C arrived.
bool cv_cancel_requested();
void cv_request_cancel();

// A blank of the command text: a space or a tab.
inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

// True when both paths name the same existing file (device and inode).
// The last path component ('/'-separated).
std::string_view path_name_part(std::string_view path);
// The last component without its extension (cut at its last '.').
std::string path_stem(std::string_view path);
bool path_has_extension(std::string_view path);

}  // namespace kzhex
