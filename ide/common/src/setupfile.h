// CSetupFile: cmnmod's INI file of common settings. Its path is the one
// given, else the profile's "SettingFile" of the section, else the module's
// file (the host's when none) with the extension ".csf".
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kzsettings/ini.h"

namespace kzcmn {

class CSetupFile {
 public:
  // module_file: the module's file, empty for the host program.
  CSetupFile(const std::string& module_file, const char* section, const char* path);
  const std::string& path() const { return path_; }
  int32_t GetInt(const char* section, const char* key, int32_t def);
  std::string GetString(const char* section, const char* key, const char* def);
  // The same without looking at the disk again (a run of reads).
  std::string GetStringAsRead(const char* section, const char* key, const char* def);
  // "%08d": eight characters at least, a minus sign inside them.
  bool WriteInt(const char* section, const char* key, int32_t value);
  bool WriteString(const char* section, const char* key, const char* value);
  // Writes between these two reach the file once, at the release.
  void HoldWrites() { ini_.hold_writes(); }
  bool ReleaseWrites() { return ini_.release_writes(); }
  // Several keys of one section in one write.
  bool WriteKeys(const char* section, const std::vector<std::pair<std::string, std::string>>& entries);
  // "%08d" of a number.
  static std::string IntText(int32_t value);
  // The whole section in one write (the keys in order).
  bool WriteSection(const char* section, const std::vector<std::pair<std::string, std::string>>& entries);

 private:
  std::string path_;
  kzsettings::IniFile ini_;
};

}  // namespace kzcmn
