// Starts the converters under test in their own folder, their output
// captured in files there that are read back and removed.
#include "runner.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace hextest {

namespace fs = std::filesystem;

// Starts programs in a given folder, moves test files in and out of it, and looks programs up on
// PATH. Both launchers end in kztest::run with the folder as working directory, so relative names
// in the arguments resolve there. Only a tool's name is first turned into a path and given extra
// environment entries.
RunResult run_tool(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                   const std::vector<std::string>& env) {
  std::vector<std::string> argv{kztest::tool_path(program)};
  argv.insert(argv.end(), args.begin(), args.end());
  kztest::RunOptions o;
  o.env = env;
  o.cwd = folder;
  return kztest::run(argv, o);
}

RunResult run_command(const std::vector<std::string>& argv, const std::string& folder) {
  kztest::RunOptions o;
  o.cwd = folder;
  return kztest::run(argv, o);
}

std::string read_text(const std::string& path) { return kztest::read_file(path); }

void write_text(const std::string& path, const std::string& text) {
  // Binary mode keeps CR LF and zero bytes exactly as the test spelled them.
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << text;
}

bool have_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  // An unset PATH becomes an empty list, so the answer is false.
  std::stringstream dirs(path ? path : "");
  for (std::string d; std::getline(dirs, d, ':');)
    if (!d.empty() && ::access((fs::path(d) / name).c_str(), X_OK) == 0) return true;
  return false;
}

}  // namespace hextest
