// Helpers shared by the driver tests: where the built programs and fakes
// are, and small file helpers.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace drvtest {

inline std::string env_or_empty(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}
inline std::filesystem::path tool_root() { return env_or_empty("KVTOOL"); }
inline std::filesystem::path aid(const std::string& name) {
  return std::filesystem::path(env_or_empty("KZ_AIDS")) / name;
}
inline std::filesystem::path data(const std::string& name) {
  return std::filesystem::path(env_or_empty("KZ_TEST_DATA")) / name;
}
inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
inline void spit(const std::filesystem::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

}  // namespace drvtest
