// The settings side and the combo box side of the find-in-files histories
// (kzanalyser::FindHistory): each list lives in its own settings section,
// entry n under "Index#n", at most 16 each. Texts are code page 932.
#pragma once

#include <array>

class QComboBox;

namespace kzsettings {
class Profile;
}

namespace kzanalyser {

class FindHistory;

// The settings section of each list, by FindHistory::Kind (text, type,
// folder).
struct FindHistorySections {
  std::array<const char*, 3> section;
};

// LoadHistory: the three lists emptied, then for n = 0 to 15 every value
// of "Index#n" that is not empty appended (gaps close up).
void LoadFindHistory(FindHistory& history, kzsettings::Profile& profile, const FindHistorySections& sections);
// SaveHistory: entry n of each list under "Index#n"; values stored under
// higher numbers stay as they are.
void SaveFindHistory(const FindHistory& history, kzsettings::Profile& profile, const FindHistorySections& sections);
// FillHistory: LoadFindHistory, then every entry of each list (fetched with
// FindHistory::Get, into 512 bytes or the entry's length) into its combo
// box in order (a folder, kept in the stored form, as the person's path);
// a box whose list is not empty gets the first entry as its edit text.
// boxes: by FindHistory::Kind.
void FillFindHistory(FindHistory& history, kzsettings::Profile& profile, const FindHistorySections& sections,
                     const std::array<QComboBox*, 3>& boxes);

}  // namespace kzanalyser
