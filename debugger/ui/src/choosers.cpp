// The file, folder, font and colour choosers.
#include "kzdbgui/choosers.h"

#include <QFont>

#include "kzdbg/core_strings.h"
#include "deb_settings.h"
#include "kzdbg/deb_core.h"
#include "kzdbgui/file_dialogs.h"
#include "kzdbgui/utilities.h"
#include "kzui/frame.h"
#include "kzui/services.h"
#include "symbols/sources.h"

namespace {

std::string dirPart(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// The start directory of a kind's dialog: the remembered one when it
// exists, else the current directory.
std::string startDir(DebInitDir which) {
  std::string d = GetInitDir(which);
  if (d.empty() || !IsFileExist(d)) d = GetCurrentDir();
  return d;
}

template <class Dlg>
bool run(Dlg& dlg, DebInitDir which, std::string* path, bool rememberOnlyWhenChosen = false) {
  dlg.SetInitialDir(startDir(which));
  if (dlg.DoModal() != 1) {
    if (path) path->clear();
    return false;
  }
  if (path) *path = dlg.GetPathName();
  if (!rememberOnlyWhenChosen || (path && !path->empty())) SetInitDir(which, dirPart(dlg.GetPathName()));
  return true;
}

// A dialog started in the caller's folder, which then becomes the chosen
// file's; a cancel clears the path and keeps the folder.
void runInDir(CDebFileDlg& dlg, std::string* path, std::string* dir) {
  dlg.SetInitialDir(dir ? *dir : std::string());
  if (dlg.DoModal() != 1) {
    if (path) path->clear();
    return;
  }
  if (path) *path = dlg.GetPathName();
  if (dir) *dir = dirPart(dlg.GetPathName());
}

// A file of a kind to write, started in the reference folder, which then
// becomes the chosen file's; 0, or -1 (the path cleared) on a cancel.
int askReferKindFile(int kind, std::string* path) {
  CFileWriteDlg dlg(0, GetFileKindExt(kind), FileKindFilter(kind), "");
  dlg.SetInitialDir(GetInitDir(kDirRefer));
  if (dlg.DoModal() != 1) return path ? path->clear() : void(), -1;
  if (path) *path = dlg.GetPathName();
  SetInitDir(kDirRefer, dirPart(dlg.GetPathName()));
  return 0;
}

void chooseFont(int* size, std::string* face) {
  QFont initial(QString::fromStdString(face ? *face : std::string()));
  if (size && *size > 0) initial.setPointSizeF(*size / 10.0);
  const std::optional<QFont> got = kzui::common_dialogs().choose_font(kzui::main_frame(), initial);
  if (!got) {
    if (face) face->clear();
    return;
  }
  if (size) *size = int(got->pointSizeF() * 10 + 0.5);
  if (face) *face = got->family().toStdString();
}

}  // namespace

std::string GetCurrentDir() {
  CDebSetting* s = DebSettings();
  if (!s) return std::string();
  if (const char* base = srcGetBaseDir(); base && *base) s->currentDir = base;
  return s->currentDir;
}

std::string GetInitDir(DebInitDir which) {
  CDebSetting* s = DebSettings();
  if (!s) return std::string();
  const std::string& d = s->initDirs[which];
  return d.empty() ? s->currentDir : d;
}

void SetInitDir(DebInitDir which, const std::string& dir) {
  if (CDebSetting* s = DebSettings()) s->initDirs[which] = dir;
}

// Proportional and fixed faces both come from the platform's chooser.
void ChooseWindowFont(int* size, std::string* face) { chooseFont(size, face); }
void ChooseFixedFont(int* size, std::string* face) { chooseFont(size, face); }

void PickColor(uint32_t* color) {
  const std::optional<uint32_t> got = kzui::common_dialogs().choose_colour(kzui::main_frame(), color ? *color : 0);
  if (got && color) *color = *got;
}

int BrowseForFolderDlg(std::string* title, std::string* dir) {
  const std::optional<QString> got = kzui::common_dialogs().choose_folder(
      kzui::main_frame(), QString::fromStdString(title ? *title : std::string()),
      QString::fromStdString(dir ? *dir : std::string()));
  if (!got) {
    if (dir) dir->clear();
    if (title) title->clear();
    return 0;
  }
  if (dir) *dir = got->toStdString();
  return 0;
}

int AskAbsoluteFile(std::string* path, int* debugInfoOnly, int* autoMap, int* onDemand) {
  CFileLoadAbsDlg dlg(FileKindFilter(3), "");
  if (!run(dlg, kDirAbsolute, path)) return 0;
  if (debugInfoOnly) *debugInfoOnly = dlg.m_debugInfoOnly;
  if (autoMap) *autoMap = dlg.m_autoMap;
  if (onDemand) *onDemand = dlg.m_onDemand;
  return 0;
}

int AskBinaryLoadFile(std::string* path, TargetAddress* start) {
  CFileLoadBinDlg dlg(FileKindFilter(8), "");
  if (run(dlg, kDirBinary, path) && start) *start = dlg.m_start.ExprValueGetAddress();
  return 0;
}

int AskBinarySaveFile(std::string* path, TargetAddress* start, uint32_t* endOffset) {
  CFileSaveBinDlg dlg(FileKindFilter(8), "");
  if (!run(dlg, kDirBinary, path)) return 0;
  if (start) *start = dlg.m_start.ExprValueGetAddress();
  if (endOffset) *endOffset = dlg.m_end.ExprValueGetAddress().offset;
  return 0;
}

int AskProcedureFile(std::string* path, int* minimised) {
  CFileLoadPrcDlg dlg(FileKindFilter(2), "");
  if (run(dlg, kDirProcedure, path) && minimised) *minimised = dlg.m_minimised;
  return 0;
}

int SelectProcedureFile(std::string* path) {
  CFileReferDlg dlg(0, "", FileKindFilter(2), "");
  run(dlg, kDirProcedure, path);
  return 0;
}
int AskSourceFile(std::string* path) {
  CFileReferDlg dlg(2106, "", FileKindFilter(14), "");
  run(dlg, kDirSource, path);
  return 0;
}
int AskAliasFile(std::string* path) {
  CFileReferDlg dlg(2109, GetFileKindExt(1), FileKindFilter(1), "");
  run(dlg, kDirAlias, path);
  return 0;
}
int AskSetupFile(std::string* path) {
  CFileReferDlg dlg(2111, GetFileKindExt(0), FileKindFilter(0), "");
  run(dlg, kDirSetup, path);
  return 0;
}
int AskAliasSaveFile(std::string* path) {
  CFileWriteDlg dlg(2101, GetFileKindExt(1), FileKindFilter(1), "");
  run(dlg, kDirAlias, path, true);
  return 0;
}
int AskSetupSaveFile(std::string* path) {
  CFileWriteDlg dlg(2102, GetFileKindExt(0), FileKindFilter(0), "");
  run(dlg, kDirSetup, path, true);
  return 0;
}
int SelectLoggingFile(std::string* path) {
  CFileWriteDlg dlg(0, GetFileKindExt(11), FileKindFilter(11), "");
  return run(dlg, kDirLogging, path) ? 0 : -1;
}
int AskFileKind12(std::string* path) { return askReferKindFile(12, path); }
int AskFileKind13(std::string* path) { return askReferKindFile(13, path); }

int BrowseReferDir(std::string* dir, const std::string& start) {
  std::string title = dir ? *dir : std::string();
  std::string chosen = start.empty() ? GetInitDir(kDirRefer) : start;
  BrowseForFolderDlg(&title, &chosen);
  if (chosen.empty()) return 0;
  if (dir) *dir = chosen;
  if (start.empty()) SetInitDir(kDirRefer, chosen);
  return 0;
}

int AskOpenFile(uint32_t filterId, std::string* path, std::string* dir, const std::string& defaultExt, uint32_t helpId) {
  CFileReferDlg dlg(helpId, defaultExt, filterId ? CoreString(filterId) : std::string(), "");
  runInDir(dlg, path, dir);
  return 0;
}

int AskSaveFile(uint32_t filterId, std::string* path, std::string* dir, const std::string& defaultExt, uint32_t helpId) {
  CFileWriteDlg dlg(helpId, defaultExt, filterId ? CoreString(filterId) : std::string(), "");
  runInDir(dlg, path, dir);
  return 0;
}
