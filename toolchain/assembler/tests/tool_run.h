// Runs a built program for the end-to-end tests: in a folder, with the test's
// environment less the variables objasm reads, plus the given entries, and
// its standard output and error captured.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kzsys/process.h"

namespace kzasm_test {

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

inline RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                             const std::vector<std::string>& env, const std::filesystem::path& dir) {
  kzsys::ProcessOptions opts;
  opts.env = {"KVLANG", "OPT_OBJASM", "OPT604", "MSG604", "INC604", "TMP"};
  opts.env.insert(opts.env.end(), env.begin(), env.end());
  opts.cwd = dir.string();
  const std::filesystem::path out_path = dir / ".stdout", err_path = dir / ".stderr";
  opts.stdout_path = out_path.string();
  opts.stderr_path = err_path.string();
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  RunResult r;
  r.status = kzsys::run_process(argv, opts);
  auto slurp = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  r.out = slurp(out_path);
  r.err = slurp(err_path);
  std::filesystem::remove(out_path);
  std::filesystem::remove(err_path);
  return r;
}

}  // namespace kzasm_test
