// The identifying header of a program file: 8 bytes at a version address
// plus 8 in an S-record (".mhx") image, 3 type characters ("CMN", "SUB",
// "MON"), the 16-bit id and the version (major, minor, level). ".hex"
// files are of type "HEX", ".bin" files "FPGA", without version or id.
#pragma once

#include <cstdint>
#include <string>

namespace kztgtboot {

struct ProgramHeader {
  int code = 0;  // 0, 529 (cannot be opened) or 519 (a malformed line)
  std::string type;  // "???" when no record reaches a version line
  int major = -1, minor = -1, level = -1;
  uint16_t id = 0xFFFF;
  // major*65536 + minor*256 + level; none while the version is unknown.
  bool known() const { return major >= 0; }
  uint32_t version() const { return uint32_t(major) << 16 | uint32_t(minor) << 8 | uint32_t(level); }
};

// Reads the header of the file at path; a file of another ending keeps
// the type, version and id of previous.
ProgramHeader ReadFileHeader(const std::string& path, const ProgramHeader& previous = {});

}  // namespace kztgtboot
