// The checks the Tools list, the external editors and the Customize Build
// steps share: the program looked for as written and along the tools'
// PATH, and the run-time directory once its macros are known to be fixed.
#pragma once
#include <cstdint>
#include <string>

namespace kzprjmod {

// The program (a stored text) as written, else along the tools' PATH as
// the build engine runs them.
bool ProgramFound(const std::string& program);
// Absolute: "\\", a native absolute path, or a drive the drive map knows.
bool AbsoluteDirectory(const std::string& dir);
// A run-time directory that its macro check found fixed: expanded, it must
// be absolute; a missing one is offered to be made (question create_id),
// a malformed one refused. False when refused (the user has been told).
bool CheckRunDirectory(const std::string& text, uint32_t create_id, const char* create_fallback);

}  // namespace kzprjmod
