// A stand-in for ccdrive in the pre-linker's tests, run as the tool root's
// bin/ccdrive. It appends to the file named by FAKE_CCDRIVE_RECORD its
// folder, its arguments and the lines of its option file, a block per run:
//   cwd <folder>
//   arg <argument>          (one per argument)
//   opt <line>              (one per option-file line)
//   ==
// and then recompiles as the compiler would: the source (the option file's
// last line) describes the object, one directive a line,
//   def NAME | data NAME | ref NAME   a code or data definition, a reference
//   exit N                            end with status N, writing nothing
//   ignore N                          leave out the assigned instances in
//                                     the first N runs of the record
//   interrupt                         send SIGINT to the parent first
// and the object named after -o gets every assigned instance of its .ii file
// (lines 4 on) as a code definition with a leading '_'.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fake_source.h"

namespace {

std::vector<std::string> read_lines(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

std::string unquote(const std::string& s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const char* record = std::getenv("FAKE_CCDRIVE_RECORD");
  std::string opt_file;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "-f") opt_file = argv[i + 1];
  const std::vector<std::string> opts = read_lines(opt_file);

  uint32_t runs = 0;
  if (record) {
    for (const std::string& l : read_lines(record)) runs += l == "==";
    std::ofstream rec(record, std::ios::app);
    char cwd[4096];
    rec << "cwd " << (getcwd(cwd, sizeof cwd) ? cwd : "?") << "\n";
    for (int i = 1; i < argc; ++i) rec << "arg " << argv[i] << "\n";
    for (const std::string& l : opts) rec << "opt " << l << "\n";
    rec << "==\n";
  }

  std::string object;
  for (size_t i = 0; i + 1 < opts.size(); ++i)
    if (opts[i] == "-o") object = unquote(opts[i + 1]);
  if (object.empty() || opts.empty()) return 3;
  const std::string source = unquote(opts.back());

  bool instances = true;
  const std::vector<std::string> lines = read_lines(source);
  for (const std::string& line : lines) {
    std::istringstream in(line);
    std::string verb, arg;
    in >> verb >> arg;
    if (verb == "exit" && std::atoi(arg.c_str()) != 0) return std::atoi(arg.c_str());
    if (verb == "ignore") instances = runs >= static_cast<uint32_t>(std::atoi(arg.c_str()));
    if (verb == "interrupt") kill(getppid(), SIGINT);
  }
  std::vector<std::string> assigned;
  if (instances) {
    const std::vector<std::string> ii = read_lines(object.substr(0, object.rfind('.')) + ".ii");
    if (ii.size() > 3) assigned.assign(ii.begin() + 3, ii.end());
  }
  const kzobj::Module m = plfake::object_from_source("m", lines, assigned);
  return kzobj::write_file(object, m) ? 0 : 3;
}
