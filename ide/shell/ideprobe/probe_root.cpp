// The probe root: the tool root that ideprobe runs the host over. Its bin/
// holds the aids' builds of cmnmod and dbgmod (the shipped modules' code
// with the probe's entries, which the shipped modules do not carry) and
// links to every other file of the real tool root, so that a module finds
// its neighbours and its tool root's files where the real one lies.
#include "probe_root.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace ideprobe {

namespace {

const char* const kProbeBuilt[] = {"cmnmod.so", "dbgmod.so"};

std::string real_of(const std::string& path) {
  char buffer[PATH_MAX];
  return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

bool is_regular(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string link_target(const std::string& link) {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// A link in folder `into` for every entry of `from` that `into` lacks (a
// link another probe made meanwhile is as good as one's own). A link left
// to another tool root (the build folder copied or reached by another path)
// is pointed at this one, by a new link renamed over it.
void link_entries(const std::string& from, const std::string& into, bool skip_bin) {
  DIR* d = ::opendir(from.c_str());
  if (!d) return;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == ".." || (skip_bin && name == "bin")) continue;
    const std::string link = into + name, target = from + name;
    struct stat st {};
    if (::lstat(link.c_str(), &st) == 0) {
      if (!S_ISLNK(st.st_mode) || link_target(link) == target || real_of(link) == real_of(target)) continue;
      const std::string fresh = into + "." + name + "." + std::to_string(::getpid());
      if (::symlink(target.c_str(), fresh.c_str()) == 0 && ::rename(fresh.c_str(), link.c_str()) != 0) ::unlink(fresh.c_str());
      continue;
    }
    if (::symlink(target.c_str(), link.c_str()) != 0 && errno != EEXIST) continue;
  }
  ::closedir(d);
}

}  // namespace

ProbeRoot::ProbeRoot(const std::string& probe_root, const std::string& tool_root)
    : probe_(probe_root.empty() || probe_root.back() == '/' ? probe_root : probe_root + "/"),
      tool_(tool_root.empty() || tool_root.back() == '/' ? tool_root : tool_root + "/") {
  if (probe_.empty() || !is_regular(probe_ + "bin/dbgmod.so")) return;
  link_entries(tool_, probe_, true);
  link_entries(tool_ + "bin/", probe_ + "bin/", false);
  tool_bin_ = real_of(tool_ + "bin");
}

std::string ProbeRoot::module_file(const std::string& path) const {
  if (tool_bin_.empty()) return path;
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return path;
  const std::string name = path.substr(slash + 1);
  for (const char* built : kProbeBuilt) {
    if (name != built) continue;
    const std::string probe_file = probe_ + "bin/" + name;
    if (real_of(path.substr(0, slash)) == tool_bin_ && is_regular(probe_file)) return probe_file;
  }
  return path;
}

}  // namespace ideprobe
