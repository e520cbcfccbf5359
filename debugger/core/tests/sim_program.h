// Programs of the simulator end-to-end tests, built by objasm and objlink
// of the tool root in a folder of the test's scratch area.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kztest/tool_run.h"

inline kztest::RunResult RunInFolder(const std::string& program, const std::vector<std::string>& args,
                                     const std::filesystem::path& dir) {
  kztest::RunOptions o;
  o.env = {"TMP=" + dir.string(), "KVLANG=", "OPT604", "LIB604"};
  o.cwd = dir;
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  return kztest::run(argv, o);
}

struct SimSource {
  std::string name;  // NAME.asm
  std::string text;
  bool debug = true;  // assembled with -g
};

// Assembles the sources and links them into dir/OUT.abs with the given
// section list (-sc); "" on success, else what the tools said.
inline std::string BuildSimProgram(const std::filesystem::path& dir, const std::vector<SimSource>& sources,
                                   const std::string& out, const std::string& sections) {
  std::filesystem::create_directories(dir);
  std::vector<std::string> link = {"-Xdof", "-XPLNK", "-.test", "-Xm", "-cpu", "QC44010", "-g",
                                   "-o", out + ".abs", "-sc", sections};
  for (const SimSource& s : sources) {
    std::ofstream(dir / (s.name + ".asm")) << s.text;
    std::vector<std::string> args = {"-cpu", "QC44010"};
    if (s.debug) args.push_back("-g");
    args.push_back(s.name + ".asm");
    const kztest::RunResult a = RunInFolder(kztest::tool_path("objasm"), args, dir);
    if (a.status != 0) return a.out + a.err;
    link.push_back(s.name + ".obj");
  }
  const kztest::RunResult l = RunInFolder(kztest::tool_path("objlink"), link, dir);
  return l.status == 0 ? std::string() : l.out + l.err;
}
