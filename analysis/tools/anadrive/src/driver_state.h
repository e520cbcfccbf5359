// anadrive's settings and the pieces that its option reader, messages and
// run share.
#pragma once

#include <string>
#include <vector>

namespace kzana::drive {

enum Phase { kFront = 0, kConvert = 1, kFlow = 2 };

struct SourceEntry {
  std::string name;      // as written
  std::string database;  // output folder + base name + ".q"
};

// Ends the run with a status (fatal messages, the hidden help).
struct DriverExit {
  int status;
};

struct Settings {
  bool logic = false;
  int last_phase = kConvert;
  bool dry_run = false;
  bool echo = false;
  int dialect = 0;          // 0 none, 1 "-a", 2 "--ec++", 3 none
  std::string mode_option;  // "--cfront_3.0", "--cfront_2.1", "--strict" or empty
  bool boolean = false;
  bool cpp = true;
  bool exceptions = true;
  bool instantiate_used = true;
  bool version = false;
  std::string family = "604";
  std::string output_folder;
  std::string root;         // the tool root, ending with '/'
  std::string programs[3];  // one path per phase
  std::vector<std::string> args[3];
  std::vector<SourceEntry> sources;
  std::string event_name = "VeltrixCtrlC";
  bool event_given = false;
};

// Paths of the phase programs for the family: <root>lib/<family>/<name>.
void find_phase_programs(Settings& s);
const char* phase_file(int phase);

// Reads the options and sources (argv[0] and the "$$$" argument removed).
void parse_driver_options(Settings& s, const std::vector<std::string>& args);

// One numbered message on standard output; fatal ones end the run.
void report(const Settings& s, int number, const std::string& arg = {});
// Messages 3 and 4: a name, ": " and the system's text for errno_value.
[[noreturn]] void report_system(int number, const std::string& name, int errno_value);
// Built-in texts (DRVMSG0 may replace them when it agrees on conversions).
std::string message_text(const Settings& s, int number);

}  // namespace kzana::drive
