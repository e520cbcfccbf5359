// The dynamic symbol table of every module in the tool root's bin/ against
// the module's list of entries (tests/data/exports/NAME.list): a module
// exports its entries and the version entries, nothing for test drivers
// (those live in the aids' builds of the modules, build/aids/proberoot).
// Mangled names of the C++ library and Qt templates that a module
// instantiates are the compiler's, not entries; any other C++ name is an
// internal that leaked. The shared UI library (lib*.so) is a library, whose
// interface is its C++ header, and is not a module.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kztest/tool_run.h"

namespace {

std::vector<std::string> modules_of(const std::string& bin) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(bin)) {
    const std::string name = e.path().filename().string();
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0 && name.rfind("lib", 0) != 0)
      out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The defined names of the module's dynamic symbol table, without the
// linker's own (__bss_start, _edata, _end).
std::set<std::string> exported_names(const std::string& file) {
  const kztest::RunResult r = kztest::run({"nm", "-D", "--defined-only", file});
  EXPECT_EQ(r.status, 0) << r.err;
  std::set<std::string> names;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) {
    const size_t space = line.rfind(' ');
    const std::string name = space == std::string::npos ? line : line.substr(space + 1);
    if (name.empty() || name == "__bss_start" || name == "_edata" || name == "_end") continue;
    names.insert(name);
  }
  return names;
}

std::set<std::string> listed_names(const std::string& file) {
  std::set<std::string> names;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') names.insert(line);
  return names;
}

// A template of the C++ library (namespace std) or of Qt (a Q class, a q
// function), instantiated in the module.
bool compiler_made(const std::string& name) {
  static const std::regex library(R"(^_Z(Z|T[ISV])?N?K?(St|[0-9]+Q|[0-9]+q|N?9QtPrivate))");
  return std::regex_search(name, library);
}

// The names a test driver's entry takes.
bool probe_like(const std::string& name) {
  static const std::regex probe(R"(Probe|Bench|ForTest|^Cmn[A-Za-z]*Report$|^Deb[A-Za-z]*(Action|Text)$)");
  return std::regex_search(name, probe);
}

TEST(ShippedModules, ExportTheirListedEntriesOnly) {
  const std::string bin = kztest::env_or_empty("KVTOOL") + "/bin";
  const std::string lists = kztest::env_or_empty("KZ_TEST_DATA") + "/exports/";
  const std::vector<std::string> modules = modules_of(bin);
  ASSERT_FALSE(modules.empty()) << bin;
  std::set<std::string> seen;
  for (const std::string& module : modules) {
    const std::string list_file = lists + module.substr(0, module.size() - 3) + ".list";
    ASSERT_TRUE(std::filesystem::exists(list_file)) << module << " has no list " << list_file;
    seen.insert(module.substr(0, module.size() - 3) + ".list");
    const std::set<std::string> listed = listed_names(list_file);
    for (const std::string& name : listed) EXPECT_FALSE(probe_like(name)) << module << " lists " << name;
    const std::set<std::string> exported = exported_names(bin + "/" + module);
    for (const std::string& name : exported)
      if (!listed.count(name) && !compiler_made(name)) ADD_FAILURE() << module << " exports " << name;
    for (const std::string& name : listed)
      if (!exported.count(name)) ADD_FAILURE() << module << " lacks its entry " << name;
  }
  // Every list belongs to a module of the tool root.
  for (const auto& e : std::filesystem::directory_iterator(lists))
    EXPECT_TRUE(seen.count(e.path().filename().string())) << "no module for " << e.path();
}

// The aids' builds carry the probe's entries that the shipped modules lack.
TEST(ShippedModules, ProbeEntriesLiveInTheAidsBuildsOnly) {
  const std::string bin = kztest::env_or_empty("KVTOOL") + "/bin/";
  const std::string probe_bin = kztest::env_or_empty("KZ_AIDS") + "/proberoot/bin/";
  const struct {
    const char* module;
    const char* entry;
  } cases[] = {{"cmnmod.so", "CmnEditorReport"}, {"cmnmod.so", "CmnPageFrameReport"},
               {"dbgmod.so", "DbgProbeOperation"}, {"dbgmod.so", "DebWndProbeInstall"},
               {"dbgmod.so", "DebSrcWinBenchSteps"}, {"commdlg.so", "CommDlgShot"}};
  for (const auto& c : cases) {
    EXPECT_FALSE(exported_names(bin + c.module).count(c.entry)) << c.module << " " << c.entry;
    EXPECT_TRUE(exported_names(probe_bin + c.module).count(c.entry)) << c.module << " " << c.entry;
  }
}

}  // namespace
