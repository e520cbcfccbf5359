// INI values as the analyser reads and writes them (private-profile
// semantics of platform/settings' IniFile), on any file or on the open
// project file, and the creation of empty files.
#pragma once

#include <cstdint>
#include <string>

#include "kzanalyser/state.h"

namespace kzanalyser {

class AnaPrompts;

// Paths are Windows texts; they go native here. Writes answer 1 on success.
int WriteIniInt(const std::string& section, const std::string& key, int32_t value, const std::string& ini);
int WriteIniString(const std::string& section, const std::string& key, const std::string& text, const std::string& ini);
int32_t ReadIniInt(const std::string& section, const std::string& key, int32_t def, const std::string& ini);
// At most 4095 bytes, as the analyser's buffer holds.
std::string ReadIniString(const std::string& section, const std::string& key, const std::string& def,
                          const std::string& ini);
int WriteProjectInt(const AnaState& state, const std::string& section, const std::string& key, int32_t value);
int WriteProjectString(const AnaState& state, const std::string& section, const std::string& key,
                       const std::string& text);
// Creates the file (emptying one that exists); 0 after a warning box with
// the cause and path when it cannot.
int CreateEmptyFile(const std::string& path, AnaPrompts& prompts);

}  // namespace kzanalyser
