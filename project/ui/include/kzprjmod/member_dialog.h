// The add-members file dialog (template 5205): an open-file chooser of
// several files with, below it, the member kind list and the insert
// position list. Module-side part over kz_ui.
#pragma once

namespace kzprjmod {

struct FileChooserRequest;
struct FileChooserAnswer;

inline constexpr int kMemberStandardPlace = 1119, kMemberKindList = 5449, kInsertPositionList = 6098;

// True on OK with the chosen files, the kind of the kind list's entry and
// the position list's text in the answer.
bool RunMemberFileDialogQt(const FileChooserRequest& request, FileChooserAnswer& answer);

}  // namespace kzprjmod
