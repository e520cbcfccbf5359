// chkdrive, the checker's driver: reads its option file, parses the source
// with libclang and runs cppcheck from PATH with the same folders and
// macros, and writes each finding once, by line, to the error output as
// "*** "PATH"(LINE) E4101K: TEXT". A header check writes the source's
// non-system includes to the declaration file.
#pragma once

#include <string>
#include <vector>

namespace kzfront {

// 0 no finding, 1 findings, 16 when it cannot work (a "***" line names
// what failed, in the error output when one is named, else on standard
// output).
int RunChecker(const std::vector<std::string>& args);

// The code of a finding: by cppcheck's id and severity, or by libclang's
// warning option ("-Wuninitialized") for a libclang warning.
std::string FindingCode(const std::string& id, const std::string& severity);

}  // namespace kzfront
