// The checks the Tools list, the external editors and the Customize Build
// steps share: the program looked for as written and along the tools'
// PATH, and the run-time directory once its macros are known to be fixed.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace kzprjmod {

// The program (a stored text) as written, else along the tools' PATH as
// the build engine runs them.
bool ProgramFound(const std::string& program);

// The program checks of one OK over many steps: the tools' PATH split once
// and each stored program's answer kept. The files are taken not to change
// while one OK runs (its only writes are run folders made on request, and
// a folder is never a program).
class ProgramSearch {
 public:
  bool Found(const std::string& program);

 private:
  bool split_ = false;
  std::vector<std::string> dirs_;
  std::unordered_map<std::string, bool> known_;
};
// Absolute: "\\", a native absolute path, or a drive the drive map knows.
bool AbsoluteDirectory(const std::string& dir);
// A run-time directory that its macro check found fixed: expanded, it must
// be absolute; a missing one is offered to be made (question create_id),
// a malformed one refused. False when refused (the user has been told).
bool CheckRunDirectory(const std::string& text, uint32_t create_id, const char* create_fallback);

}  // namespace kzprjmod
