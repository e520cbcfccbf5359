// vermgr's dialogs: the slot list (-OLDSTYLE), the family tab dialog with
// its version pages, register and delete with its helpers, and the tool
// launch dialogs.
#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

class QWidget;

namespace kzver {
struct VersionEngine;
struct DialogOutcome;
class SnapshotStore;
}  // namespace kzver

namespace kzvermgr {

// Dialog ids (the window's object name is "dialog ID").
inline constexpr int kAboutDialog = 110, kFamilyTabDialog = 111, kPageV3 = 112, kPageV5 = 113, kPageV6 = 114,
                     kSlotListDialog = 115, kExecuteToolsDialog = 116, kRegisterDeleteDialog = 118,
                     kUninstallSelectDialog = 119, kStartToolDialog = 120, kInstallInfoDialog = 121,
                     kChangeTitleDialog = 122, kRelatedToolsDialog = 123, kProductChoiceDialog = 161;

// The engine's hooks: kAnswerOk or kAnswerCancel.
int RunSlotListDialog(kzver::VersionEngine& e, kzver::SnapshotStore& s, kzver::DialogOutcome& out);
int RunFamilyTabDialog(kzver::VersionEngine& e, kzver::SnapshotStore& s, kzver::DialogOutcome& out);

// The version text of a program: "V%02dL%02dR%02d", or "V%02dL%02d" when
// the third number is 0; "" without version data.
std::string ProgramVersionText(const std::string& path);

// The folder picker through the framework's common dialogs: 1 and the
// chosen folder in path, or 0 (path unchanged).
int BrowseForFolder(const QString& title, std::string& path, const std::string& initial, QWidget* owner);

// The default folder made unique among the store's slot folders: FOLDER,
// then FOLDER_2, FOLDER_3, ...
std::string MakeDefaultFolder(const kzver::SnapshotStore& s, const std::string& folder);

// The programs of a tool folder the launch dialogs list: benchshell*,
// boardprog* and L* without regard to case, without asmopt* and without
// boardprog* other than boardprog3*; names in folder order per pattern.
std::vector<std::string> ScanToolFolder(const std::string& folder);

}  // namespace kzvermgr
