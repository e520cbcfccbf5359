// What lies in a folder, for the mutation campaigns' check that a run
// changed nothing outside its project: each entry's path below the folder,
// its kind and, for a file, its content (a link its target).
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "kztest/tool_run.h"

namespace kztest {

inline std::map<std::string, std::string> folder_snapshot(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> all;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::none, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::path& p = it->path();
    std::string what;
    if (fs::is_symlink(it->symlink_status())) what = "link " + fs::read_symlink(p, ec).string();
    else if (it->is_regular_file(ec)) what = "file " + read_file(p);
    else what = "dir";
    all[fs::relative(p, dir, ec).string()] = what;
  }
  return all;
}

}  // namespace kztest
