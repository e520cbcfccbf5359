// Small helpers of the option model's tests: a scratch folder and its path
// text, file reading and writing.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "kzsys/drives.h"

namespace kzopt::test {

class TempDir {
 public:
  TempDir() {
    std::string t = (std::filesystem::current_path() / "optXXXXXX").string();
    char* d = ::mkdtemp(t.data());
    path_ = d ? d : "";
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& native() const { return path_; }
  // The folder as a path text ending with "\".
  std::string win() const { return kzsys::from_native(path_) + "\\"; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline std::string read(const std::string& native) {
  std::ifstream f(native, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void write(const std::string& native, const std::string& text) {
  std::ofstream f(native, std::ios::binary);
  f << text;
}

// The texts as CR LF lines.
inline std::string lines(std::initializer_list<const char*> l) {
  std::string s;
  for (const char* x : l) s += std::string(x) + "\r\n";
  return s;
}

inline bool exists(const std::string& native) { return ::access(native.c_str(), F_OK) == 0; }

}  // namespace kzopt::test
