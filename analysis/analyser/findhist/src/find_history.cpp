// The find-in-files histories in the settings and in the combo boxes.
#include "kzanafind/find_history.h"

#include <QComboBox>

#include <string>
#include <vector>

#include "kzanalyser/app.h"
#include "kzsettings/profile.h"
#include "kzui/services.h"

namespace kzanalyser {

namespace {
// Carries the three find histories between the settings and FindHistory, and from there into the
// combo boxes. The numbers 0 to 2 serve as the Kind and as the index into the sections and boxes,
// so all three must keep the same order. Loading and saving both build value names with EntryName.
std::string EntryName(size_t n) { return "Index#" + std::to_string(n); }
}  // namespace

void LoadFindHistory(FindHistory& history, kzsettings::Profile& profile, const FindHistorySections& sections) {
  history.Clear();
  for (int kind = 0; kind < 3; ++kind)
    for (size_t n = 0; n < FindHistory::kLimit; ++n) {
      const std::string v = profile.get_string_cp932(sections.section[kind], EntryName(n));
      // An empty value is skipped, not taken as the end: "a", nothing, "b" loads as "a", "b".
      if (!v.empty()) history.Append(static_cast<FindHistory::Kind>(kind), v);
    }
}

void SaveFindHistory(const FindHistory& history, kzsettings::Profile& profile, const FindHistorySections& sections) {
  for (int kind = 0; kind < 3; ++kind) {
    const std::vector<std::string>& l = history.entries(static_cast<FindHistory::Kind>(kind));
    for (size_t n = 0; n < l.size(); ++n)
      profile.write_string_cp932(sections.section[kind], EntryName(n).c_str(), l[n].c_str());
  }
}

void FillFindHistory(FindHistory& history, kzsettings::Profile& profile, const FindHistorySections& sections,
                     const std::array<QComboBox*, 3>& boxes) {
  LoadFindHistory(history, profile, sections);
  for (int kind = 0; kind < 3; ++kind) {
    const auto k = static_cast<FindHistory::Kind>(kind);
    QComboBox* box = boxes[kind];
    std::vector<char> buffer(512);
    for (int32_t n = 0;; ++n) {
      int32_t need = history.Get(k, n, buffer.data(), static_cast<int32_t>(buffer.size()));
      // A negative answer marks the end of the list and is the only way out of this loop.
      if (need < 0) break;
      if (need > static_cast<int32_t>(buffer.size())) {
        // Get reports the size it needs. For 600 bytes the first call does not fit in 512, so the
        // buffer grows to 600 and the entry is fetched again; later entries of this list reuse the
        // larger buffer.
        buffer.resize(static_cast<size_t>(need));
        need = history.Get(k, n, buffer.data(), need);
      }
      // A folder is kept in the stored form and shown as the person's path.
      box->addItem(k == FindHistory::kFolder ? kzui::stored_path_to_qstring(buffer.data())
                                             : kzui::cp932_to_qstring(buffer.data()));
    }
    if (box->count() > 0) box->setEditText(box->itemText(0));
  }
}

}  // namespace kzanalyser
