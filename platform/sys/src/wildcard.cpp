// Windows-style wildcard matching and file enumeration by pattern.
#include "kzsys/wildcard.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

namespace kzsys {

namespace {

// Length of the character that starts at name[i]: one byte plus any UTF-8
// continuation bytes after it.
size_t char_len(std::string_view name, size_t i) {
  size_t n = 1;
  while (i + n < name.size() && (static_cast<uint8_t>(name[i + n]) & 0xC0) == 0x80) ++n;
  return n;
}

bool match_plain(std::string_view pat, std::string_view name) {
  size_t p = 0, n = 0;
  size_t star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pat.size() && pat[p] == '?') {
      ++p;
      n += char_len(name, n);
    } else if (p < pat.size() && pat[p] != '*' && pat[p] == name[n]) {
      ++p;
      ++n;
    } else if (p < pat.size() && pat[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  return p == pat.size();
}

}  // namespace

bool wildcard_match(std::string_view pattern, std::string_view name) {
  if (match_plain(pattern, name)) return true;
  // As on Windows, a final ".*" also matches a name that ends there, so
  // "*.*" takes every name and "a.*" takes "a".
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*")
    return match_plain(pattern.substr(0, pattern.size() - 2), name);
  return false;
}

std::vector<std::string> list_matching(const std::string& dir, const std::string& name_pattern) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return names;
  const int fd = dirfd(d);
  while (const struct dirent* e = readdir(d)) {
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    if (!wildcard_match(name_pattern, name)) continue;
    struct stat st;
    if (fstatat(fd, e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    names.emplace_back(name);
  }
  closedir(d);
  return names;
}

std::vector<std::string> expand_wildcard(const std::string& pattern) {
  const size_t slash = pattern.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  std::vector<std::string> found = list_matching(dir, name);
  for (std::string& f : found) f.insert(0, dir);
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace kzsys
