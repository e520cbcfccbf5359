// The running program's path and the tool root derived from it.
#include "kzsys/toolroot.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace kzsys {

std::string program_path() {
  std::vector<char> buf(256);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return {};
    if (static_cast<size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<size_t>(n));
    buf.resize(buf.size() * 2);
  }
}

std::string tool_root() {
  std::string root;
  const char* env = std::getenv("KVTOOL");
  if (env && *env) {
    root = env;
  } else {
    const std::string exe = program_path();
    const size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return "./";
    // The program path is already resolved, so dropping ".." lexically is safe.
    root = std::filesystem::path(exe.substr(0, slash + 1) + "..").lexically_normal().string();
  }
  if (root.empty() || root.back() != '/') root += '/';
  return root;
}

}  // namespace kzsys
