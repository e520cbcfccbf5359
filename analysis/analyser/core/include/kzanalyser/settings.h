// The analyser's user settings in its profile (the key kAnalyserProfileKey
// names): the general options, the outside editor choice, the
// internal editor's display values, colours and marks, and the families'
// compiler folders.
#pragma once

#include <string>

#include "kzanalyser/state.h"

namespace kzsettings {
class Profile;
}

namespace kzanalyser {

inline constexpr const char* kAnalyserProfileKey = "Software\\Korvane\\Veltrix\\50\\C/C++ Analyzer";

void LoadAnalyzerSettings(AnaState& state, kzsettings::Profile& profile);
void SaveAnalyzerSettings(const AnaState& state, kzsettings::Profile& profile);
void LoadEditorColors(IntEditorSettings& rec, kzsettings::Profile& profile);
void SaveEditorColors(const IntEditorSettings& rec, kzsettings::Profile& profile);
// The start-up's and the shut-down's names of the same.
inline void LoadEditorSettings(IntEditorSettings& rec, kzsettings::Profile& profile) { LoadEditorColors(rec, profile); }
inline void SaveEditorSettings(const IntEditorSettings& rec, kzsettings::Profile& profile) {
  SaveEditorColors(rec, profile);
}
// "Use", "SelectedEditor", "Num" (a count of 0 clears the selection and
// the use flag) and the entries "ExtEditor\Editor<n>" ("Name", "Path",
// "Dir", "CommandLine").
void LoadExtEditorList(ExtEditorList& list, kzsettings::Profile& profile);
void SaveExtEditorList(const ExtEditorList& list, kzsettings::Profile& profile);
// A colour text read as a decimal number: at most 99 characters, leading
// blanks and a sign allowed, the first other character ends it; 0 without
// digits.
int32_t ColourFromText(const std::string& text);

}  // namespace kzanalyser
