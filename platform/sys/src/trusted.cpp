// The trusted-file rule for modules and redirected profiles.
#include "kzsys/trusted.h"

#include <sys/stat.h>
#include <unistd.h>

namespace kzsys {

namespace {

// Root counts as an owner beside the effective user. A group or other write bit refuses the entry
// whoever owns it: mode 0755 passes, 0775 does not.
bool owned_and_closed(const struct stat& st) {
  const uid_t me = ::geteuid();
  if (st.st_uid != me && st.st_uid != 0) return false;
  return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

bool trusted_file(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !owned_and_closed(st)) return false;
  const size_t slash = path.rfind('/');
  // For "/a.so" the slash is at 0; keeping one character gives "/" instead of an empty name.
  const std::string folder = path.substr(0, slash == 0 ? 1 : slash);
  struct stat dir;
  return ::stat(folder.c_str(), &dir) == 0 && S_ISDIR(dir.st_mode) && owned_and_closed(dir);
}

}  // namespace kzsys
