// Runs a built converter in a folder with its standard output captured, for
// the end-to-end tests.
#pragma once

#include <string>
#include <vector>

#include "kztest/tool_run.h"

namespace hextest {

using kztest::RunResult;

// Runs KVTOOL/bin/<program> with args in folder; env entries "NAME=value"
// are added to the inherited environment ("NAME" alone removes it).
RunResult run_tool(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                   const std::vector<std::string>& env = {});
// Runs any program found on PATH in folder.
RunResult run_command(const std::vector<std::string>& argv, const std::string& folder);

std::string read_text(const std::string& path);
void write_text(const std::string& path, const std::string& text);
bool have_program(const std::string& name);

}  // namespace hextest
