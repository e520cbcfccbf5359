// Runs a built program for the end-to-end tests: in a folder, with the test's
// environment less the variables objasm reads, plus the given entries, and
// its standard output and error captured.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kztest/tool_run.h"

namespace kzasm_test {

using kztest::RunResult;

// The words of an option text written as on a command line, split at spaces.
inline std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  for (size_t p = 0; (p = text.find_first_not_of(' ', p)) != std::string::npos;) {
    const size_t end = text.find(' ', p);
    out.push_back(text.substr(p, end - p));
    p = end;
  }
  return out;
}

// Writes a file, making its folder first.
inline void write_file(const std::filesystem::path& p, const std::string& text) {
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

inline RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                             const std::vector<std::string>& env, const std::filesystem::path& dir) {
  kztest::RunOptions o;
  o.env = {"KVLANG", "OPT_OBJASM", "OPT604", "MSG604", "INC604", "TMP"};
  o.env.insert(o.env.end(), env.begin(), env.end());
  o.cwd = dir;
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  return kztest::run(argv, o);
}

}  // namespace kzasm_test
