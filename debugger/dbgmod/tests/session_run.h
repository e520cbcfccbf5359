// A tool run of the module tests in a scratch folder: the folder is its
// working and temporary folder, with no message language and the tool
// root's variables unset, plus the entries given.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "kztest/tool_run.h"

inline kztest::RunResult RunIn(const std::vector<std::string>& argv, const std::filesystem::path& dir,
                               const std::vector<std::string>& env = {}) {
  kztest::RunOptions o;
  o.env = {"TMP=" + dir.string(), "KVLANG=", "OPT604", "LIB604"};
  o.env.insert(o.env.end(), env.begin(), env.end());
  o.cwd = dir;
  return kztest::run(argv, o);
}

// A probe's transcript without the fake host modules' log lines ("fake
// cmn ...", "fake man ..."): the title and the status bar that follow the
// debugger's notices log their own calls between the lines a test compares.
inline std::string WithoutFakeLog(const std::string& out) {
  std::istringstream in(out);
  std::string line, kept;
  while (std::getline(in, line))
    if (line.rfind("fake ", 0) != 0) kept += line + "\n";
  return kept;
}

// Each part found in the output after the one before it; a missing part is
// reported with the whole output.
inline void expectInOrder(const std::string& out, const std::vector<std::string>& parts) {
  size_t at = 0;
  for (const std::string& part : parts) {
    const size_t found = out.find(part, at);
    ASSERT_NE(found, std::string::npos) << "missing: " << part << "\n" << out;
    at = found + part.size();
  }
}
