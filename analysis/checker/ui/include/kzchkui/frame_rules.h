// The rules of chkview's windows that need no window: the tab strip's hit
// test, the resize bar's saved sizes, the bar lists kept at close, dropped
// files, the project dialogs' checks, the folder of a folder dialog, the
// tips file, the help of a message and the compiler help file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kzchkui {

// The project frame's tab strip: 36 x 18 cells from x = 3 along the bottom
// edge. 0 above the strip, -1 beside the cells, else the tab (from 1).
inline constexpr int kTabWidth = 36, kTabHeight = 18, kTabLeft = 3;
int TabHitTest(int x, int y, int client_height, int tabs);

// "%u,%u,%u,%u" as floating width, height, docked width, height; fewer than
// four numbers give 300 x 100 for all four.
struct BarSizes {
  unsigned fw = 300, fh = 100, dw = 300, dh = 100;
};
BarSizes ParseBarSizes(const std::string& text);
std::string FormatBarSizes(const BarSizes& s);

// A dock side's list of bar ids (0 a row break, a hidden bar marked with 1
// in the high 16 bits) without its trailing breaks and hidden bars.
void TrimBarList(std::vector<uint32_t>& list);

// What a dropped file is, by the text after its last "." (only all lower
// or all upper case counts).
enum class DropKind { project, import, messages, document };
DropKind ClassifyDrop(const std::string& path);

// "MainWindowPos": flags (0), show command, minimized x y, maximized x y,
// normal left top right bottom.
struct Placement {
  unsigned flags = 0, show = 1;
  int min_x = -1, min_y = -1, max_x = -1, max_y = -1;
  int left = 0, top = 0, right = 0, bottom = 0;
};
std::string FormatPlacement(const Placement& p);
// False when the text does not hold all ten numbers.
bool ParsePlacement(const std::string& text, Placement& p);

// A failed check of a project dialog: the message and the control that
// gets the focus (0 when the check passed). The message 65152 comes with
// the path put into it by the caller.
struct DialogCheck {
  int message = 0;
  int control = 0;
  bool exclamation = false;
};
// Blanks at both ends go.
std::string Trim(const std::string& s);
// The checks of the new-project dialog in order; folder and name are
// trimmed first. cpj_in_folder answers whether a folder (ending with a
// backslash) holds a file matching "*.cpj", exists whether a file exists.
struct NewProjectInput {
  std::string folder, name;
  bool import = false;
  std::string ide_file;
  int name_control = 320;
  bool conversion = false;  // checks 1 to 7 only
};
template <class CpjInFolder, class Exists>
DialogCheck CheckNewProject(NewProjectInput& in, CpjInFolder cpj_in_folder, Exists exists);
DialogCheck CheckRename(const std::string& name);
// The .cpj path of a dialog's folder and name.
std::string ProjectFilePath(const std::string& folder, const std::string& name);
// A folder with a backslash added unless it ends with one that is a whole
// character (not the second byte of a double-byte one).
std::string WithBackslash(const std::string& folder);

// The folder of a folder dialog's full path and file name: a drive root
// keeps its backslash.
std::string GetFolderPath(const std::string& full_path, const std::string& file_name);
// 4 when the byte before the last one leads a double-byte character of
// code page 932 (so the last byte is its second half), else 0.
int IsLastCharDoubleByte(const std::string& text);

// The tips file: lines of at most 1023 characters; a line starting with a
// blank, a tab, a line end or ";" is no tip. Next reads from pos, wraps once
// to the start, and leaves pos after the tip; false when the file has no
// tip (or cannot be read). A pos inside a line starts at the next line.
bool NextTip(const std::string& native_path, long& pos, std::string& tip);
// The tips file of a tool root: lib/NAME, or the first entry of the root
// whose path matches it without regard to case; empty when none.
std::string FindTipsFile(const std::string& tool_root, bool japanese);
// The modification time as the C run-time's text (trailing blanks gone).
std::string FileTimeText(const std::string& native_path);

// Help on message n: the checker's own help with context n for 7000 < n <
// 7950 and 8000 < n < 9000; else the compiler's help file by keyword.
bool MessageHelpIsCheckers(int n);
// The compiler help file of a target (0 KZ, 1 KZ-V, 2 ANSI).
std::string CompilerHelpFile(const std::string& compiler_folder, int target, bool japanese);

// Save As of the message list: a name without an extension gets ".cmg".
std::string MessageFileName(const std::string& chosen);

// --- template -----------------------------------------------------------------

template <class CpjInFolder, class Exists>
DialogCheck CheckNewProject(NewProjectInput& in, CpjInFolder cpj_in_folder, Exists exists) {
  in.folder = Trim(in.folder);
  in.name = Trim(in.name);
  in.ide_file = Trim(in.ide_file);
  const std::string& n = in.name;
  const std::string& f = in.folder;
  if (n.empty()) return {65292, in.name_control};
  if (n.find_first_of("/*?\"<>|\\:") != std::string::npos) return {65286, in.name_control};
  if (f.empty()) return {65291, 319};
  if (f.find_first_of("/*?\"<>|") != std::string::npos) return {65284, 319};
  if (f.find("\\\\") != std::string::npos) return {65284, 319};
  // A drive path, or a rooted folder outside the drive map ("\" and a name).
  const bool drive = f.size() > 2 && ((f[0] | 0x20) >= 'a' && (f[0] | 0x20) <= 'z') && f[1] == ':' && f[2] == '\\';
  const bool rooted = f.size() > 1 && f[0] == '\\' && f[1] != '\\';
  if (!drive && !rooted) return {65289, 319};
  if (cpj_in_folder(WithBackslash(f))) return {65340, 319};
  if (in.conversion) return {};
  if (in.import) {
    if (in.ide_file.empty()) return {65332, 349};
    if (!exists(in.ide_file)) return {65152, 349, true};
    const size_t dot = in.ide_file.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : in.ide_file.substr(dot);
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (ext != ".prj") return {65335, 349};
  }
  if (exists(ProjectFilePath(f, n))) return {65310, in.name_control};
  return {};
}

}  // namespace kzchkui
