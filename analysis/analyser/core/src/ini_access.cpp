// INI values of the analyser's files and the open project file.
#include "kzanalyser/ini_access.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "kzanalyser/editor.h"
#include "kzsettings/ini.h"
#include "kzsys/drives.h"

namespace kzanalyser {

// Reads and writes single INI values, each call mapping the path with to_native and building its
// own IniFile, so nothing is held between calls. Numbers are written as decimal text through
// WriteIniString, and the project writers reach the same path with state.project_file. A path that
// maps to nothing makes a write return 0 and a read return the caller's default.
int WriteIniInt(const std::string& section, const std::string& key, int32_t value, const std::string& ini) {
  return WriteIniString(section, key, std::to_string(value), ini);
}

int WriteIniString(const std::string& section, const std::string& key, const std::string& text,
                   const std::string& ini) {
  std::string native = kzsys::to_native(ini);
  if (native.empty()) return 0;
  kzsettings::IniFile file(native);
  return file.write_string(section, key, text) ? 1 : 0;
}

int32_t ReadIniInt(const std::string& section, const std::string& key, int32_t def, const std::string& ini) {
  std::string native = kzsys::to_native(ini);
  if (native.empty()) return def;
  return kzsettings::IniFile(native).read_int(section, key, def);
}

std::string ReadIniString(const std::string& section, const std::string& key, const std::string& def,
                          const std::string& ini) {
  std::string native = kzsys::to_native(ini);
  std::string v = native.empty() ? def : kzsettings::IniFile(native).read_string(section, key, def);
  // The cap counts bytes and cuts a long default just as it cuts a stored value.
  return v.substr(0, 4095);
}

int WriteProjectInt(const AnaState& state, const std::string& section, const std::string& key, int32_t value) {
  return WriteIniInt(section, key, value, state.project_file);
}

int WriteProjectString(const AnaState& state, const std::string& section, const std::string& key,
                       const std::string& text) {
  return WriteIniString(section, key, text, state.project_file);
}

// Mode "wb" empties a file that already exists at the path.
int CreateEmptyFile(const std::string& path, AnaPrompts& prompts) {
  std::string native = kzsys::to_native(path);
  std::FILE* fp = native.empty() ? nullptr : std::fopen(native.c_str(), "wb");
  if (fp == nullptr || std::fclose(fp) != 0) {
    // An unmapped path never reaches fopen, so errno would say nothing about it and a fixed text
    // is shown.
    prompts.Box(0x30, 0, std::string(native.empty() ? "the drive is not mapped" : std::strerror(errno)) + ": " + path);
    return 0;
  }
  return 1;
}

}  // namespace kzanalyser
