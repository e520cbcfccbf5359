// What the file engine's readers share: opening a file of the session
// (default extension, base folder, case-insensitive match) and the
// loaded-file flag.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace cmdl {

// Opens the file for reading: null with 515 and the name pushed.
// The default extensions of the hex kinds of fileLoadHex, by kind.
inline constexpr const char* kHexExtensions[4] = {".mhx", ".ihx", ".ehx", ".hex"};

std::FILE* fileOpenRead(const char* name, const char* extension, std::string* path, const char* mode);
void fileSetLoaded();
// The name with its default extension made absolute against the session's
// base folder: false (515 pushed) when it is too long.
bool fileResolveName(const char* name, const char* extension, std::string* path);
// An existing file of the path: the path, else the one file of its folder
// whose name matches without regard to case.
void fileMatchExisting(std::string* path);

// The block the back-end is told a load starts with (environment command
// 3/4): the kind of load and whether its address is in the target's range.
struct LoadNotice {
  uint32_t kind;
  uint32_t flag;
};

}  // namespace cmdl
