// The tool root of a test aid (see kztest/aid_root.h).
#include "kztest/aid_root.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "kzsys/toolroot.h"

namespace kztest {

namespace {

namespace fs = std::filesystem;

// An empty name stays empty, so "no root found" does not turn into "/".
std::string with_slash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

bool is_tool_root(const fs::path& dir) {
  // With an error code, a folder that is missing or cannot be examined counts as no tool root
  // instead of throwing.
  std::error_code ec;
  return fs::is_directory(dir / "bin", ec) && fs::is_directory(dir / "lib", ec);
}

}  // namespace

// Neither a given root nor KVTOOL is checked for bin and lib; an empty KVTOOL counts as unset.
std::string aid_tool_root(const std::string& given) {
  if (!given.empty()) return with_slash(given);
  if (const char* env = std::getenv("KVTOOL"); env && *env) return with_slash(env);
  return aid_own_root();
}

// An aid at /b/kvtool/bin/x gives /b/kvtool/ if that holds bin and lib; one at /b/aids/x gives
// /b/kvtool/ on the same condition.
std::string aid_own_root() {
  const fs::path self = fs::path(kzsys::program_path()).parent_path();
  if (self.filename() == "bin" && is_tool_root(self.parent_path())) return with_slash(self.parent_path().string());
  const fs::path beside = self.parent_path() / "kvtool";
  if (is_tool_root(beside)) return with_slash(beside.lexically_normal().string());
  return std::string();
}

// root must end in '/', as the folder is appended directly. One file, kzui.en.txt, decides whether
// the tables are there.
std::string aid_string_folder(const std::string& aid, const std::string& root) {
  const std::string folder = root + "lib/strings/";
  std::error_code ec;
  if (root.empty() || !fs::exists(folder + "kzui.en.txt", ec)) {
    std::fprintf(stderr, "%s: no string tables in %s\n", aid.c_str(), root.empty() ? "(no tool root found)" : folder.c_str());
    return std::string();
  }
  return folder;
}

}  // namespace kztest
