// kzdbgui/utilities.h: the small services the debugger's windows and
// dialogs share: the tool root and project paths (relative names resolved
// against the project folder, never by changing the process's folder), the
// debugger file kinds with their extensions, names and dialog filters, the
// access-size names, file and volume facts, time stamps, the property-sheet
// button rearrangement, the clipboard.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kdv_i64.h"

class QWidget;
namespace kzui {
class PropertySheet;
}

// Tool and project paths (native, ending with '/').
int GetToolRoot(std::string& out);
int GetToolBinDir(std::string& out);
int GetToolLibDir(std::string& out, const std::string& libName);
// A relative name taken from the project folder (the name itself when it
// is absolute or there is no project folder).
std::string ResolveProjectPath(const std::string& name);
std::string SplitPathParts(const std::string& path, int flags);  // 1 drive, 2 dir, 4 name, 8 ext
void AppendBackslash(std::string& text);
void MakeRelativePath(const std::string& path, std::string& out, const std::string& base);
int MakeAbsolutePath(const std::string& path, std::string& out, const std::string& base);
std::string PathToFileName(const std::string& path);
std::string QuotePath(const std::string& text);
int SearchPathList(const std::string& list, std::string& name);
void SplitString(const std::string& text, const std::string& separator, std::vector<std::string>& out);

// File kinds 0-14 (15: all files).
inline constexpr int kFileKinds = 15;
std::string GetFileKindExt(int kind);
uint32_t GetFileKindFilterId(int kind);
std::string LoadFileKindName(int kind);
// The filter text of a kind in the dialog's form ("name (*.x)|*.x|...").
std::string FileKindFilter(int kind);

// Access sizes: rows 0-4 (byte .. quadword).
uint32_t GetSizeNameId(int index);
int IsAccessSizeSupported(uint32_t bytes);
uint32_t GetAccessSizeNameIdAt(int index);
uint32_t GetAccessSizeNameId(uint32_t bytes);
uint32_t GetNextAccessSizeNameId(uint32_t nameId);

// Files and volumes (relative names from the project folder).
int IsFileExist(const std::string& path);
int IsFileWritable(const std::string& path);
int GetFileSizeAndTime(const std::string& path, uint32_t* high, uint32_t* low, std::string* text);
int GetDiskFreeBytes(const std::string& path, I64Value* out);
int GetVolumeMaxFileSize(const std::string& path, I64Value* out);

// Time stamps ("%02d:%02d:%02d.%03d" and the elapsed forms).
void FormatTimeOfDay(std::string& out);
void FormatElapsedTime(std::string& out, int withClock);
void FormatClockTime(std::string& out);
void FormatDate(std::string& out);

// Property-sheet buttons (OK 1, Cancel 2, Help 9, Apply 12321 by object
// name): 0, or -1 when one of them is missing.
int MoveSheetButtons(QWidget* sheet);
// A modal sheet's run after MoveSheetButtons: 0 without showing the sheet
// when its buttons cannot be moved, else what the run answered.
int DoModalMovedSheet(kzui::PropertySheet& sheet);
int MoveSheetButtonsRight(QWidget* sheet);
int MoveSheetOkClose(QWidget* sheet);
int MoveSheetCloseButton(QWidget* sheet);
int MoveSheetCloseAndOk(QWidget* sheet, uint32_t okTextId);
int MoveSheetCloseAndControl(QWidget* sheet, QWidget* control);
// The break sheet's form on the platform's sheets: Help and Apply hidden,
// OK hidden, Cancel named "閉じる", the extra button beside it in Apply's
// place; 0, or -1 when a button is missing.
int MoveSheetButtonsExtra(QWidget* sheet, QWidget* extra);
int IsRectOffScreen(const int rect[4]);

// The clipboard; a paste takes at most 2048 characters.
inline constexpr int kPasteLimit = 2048;
void CopyTextToClipboard(const std::string& text);
void PasteTextFromClipboard(std::string& out);
