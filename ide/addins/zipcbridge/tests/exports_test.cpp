// The built module from outside: its dynamic symbol table holds exactly
// the 16 exports, and its version data reads 1.7.0.1.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "kzsys/version.h"
#include "kztest/tool_run.h"

namespace {

std::string module_path() { return kztest::env_or_empty("KVTOOL") + "/bin/zipcbridge.so"; }

TEST(ZipcbridgeModule, ExportsExactlyTheSixteenNames) {
  const std::set<std::string> expected = {
      "InitDLL",        "InitInstance",       "ReadyForInitInstance", "SetCustomizeMenu", "OnCmdMsg",
      "PreTranslateMessage", "GetMessageString", "OnCopyData",        "zipcbridgeReceivedMessage", "OnClose",
      "UpdateDebuggerInfo", "UpdateManagerInfo", "UpdateMcuPort",     "UpdateTimeout",    "ExitInstance",
      "ExitDLL"};
  // Defined functions of the dynamic table (template copies of the C++
  // library that the linker keeps weak are not the module's interface).
  const kztest::RunResult r = kztest::run({"nm", "-D", "--defined-only", module_path()}, {});
  ASSERT_EQ(r.status, 0) << r.err;
  std::set<std::string> got;
  size_t at = 0;
  while (at < r.out.size()) {
    size_t end = r.out.find('\n', at);
    if (end == std::string::npos) end = r.out.size();
    const std::string line = r.out.substr(at, end - at);
    at = end + 1;
    char type = 0;
    char name[512];
    if (std::sscanf(line.c_str(), "%*s %c %511s", &type, name) == 2 && type == 'T') got.insert(name);
  }
  EXPECT_EQ(got, expected);
}

TEST(ZipcbridgeModule, VersionIsOnePointSeven) {
  kzsys::VersionInfo info;
  ASSERT_TRUE(kzsys::read_version_info(module_path(), info));
  ASSERT_TRUE(info.present);
  EXPECT_EQ(info.file_version[0], 1u);
  EXPECT_EQ(info.file_version[1], 7u);
  EXPECT_EQ(info.file_version[2], 0u);
  EXPECT_EQ(info.file_version[3], 1u);
  EXPECT_EQ(info.query("\\StringFileInfo\\040904b0\\FileVersion"), "1, 7, 0, 1");
}

}  // namespace
