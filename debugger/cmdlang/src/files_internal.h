// What the file engine's readers share: opening a file of the session
// (default extension, base folder, case-insensitive match) and the
// loaded-file flag.
#pragma once

#include <cstdio>
#include <string>

namespace cmdl {

// Opens the file for reading: null with 515 and the name pushed.
std::FILE* fileOpenRead(const char* name, const char* extension, std::string* path, const char* mode);
void fileSetLoaded();

}  // namespace cmdl
