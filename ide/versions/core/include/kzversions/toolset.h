// The tool-version manager's engine, first half: what a slot number means
// (family, generation, product code and key, program names), the suite's
// product list, program versions and install media, and the small file and
// text helpers the rest shares. No Qt. Paths are native ("/"); registry
// keys keep "\".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kzsettings/registry.h"

namespace kzver {

// What the engine shows and asks of its surroundings.
struct Window {
  std::string title, cls;
};
struct Host {
  // A message box with OK.
  std::function<void(const std::string&)> message;
  // The titled top-level windows (the window bus's endpoints by default).
  std::function<std::vector<Window>()> windows;
  // A question box: kind kAskOkCancel, kAskYesNo or kAskRetryCancel; the
  // answer kAnswerOk, kAnswerCancel, kAnswerRetry, kAnswerYes or kAnswerNo.
  // Unset: the safe answer (Cancel, No) after the text on standard error.
  std::function<int(const std::string& text, int kind)> ask;
  // The text of a table id in the interface language; unset or empty: the
  // English text.
  std::function<std::string(int id)> text;
};
inline constexpr int kAskOkCancel = 1, kAskYesNo = 4, kAskRetryCancel = 5;
inline constexpr int kAnswerOk = 1, kAnswerCancel = 2, kAnswerRetry = 4, kAnswerYes = 6, kAnswerNo = 7;
int ask(const std::string& text, int kind);
// The process's host; the defaults write "vermgr: TEXT" to standard error
// and list the bus.
Host& host();
void show_message(const std::string& text, const std::string& extra = "");

// Texts of the user-interface tables the store and the runner show.
inline constexpr int kStrSaveFolderFailed = 156, kStrRunconNotFound = 157, kStrToolRunning = 160,
                     kStrNameNotSaved = 172, kStrChangedNotSaved = 173, kStrSetupFailed = 174,
                     kStrNotTrusted = 175, kStrRunProgram = 176;
// The host's text of the id, else its English text; "" for an id without
// one. With a value, the text's first "%s" or "%d" is replaced by it.
std::string text_of(int id);
std::string text_of(int id, const std::string& value);

// ---- Slots and families -------------------------------------------------

inline constexpr int kSlotCount = 200;
inline constexpr const char* kProductRoot = "Software\\Korvane\\Veltrix";
inline constexpr const char* kUninstallRoot = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// -CHIP words (without regard to case) to family codes; -1 for others.
int GetFamilyCode(const std::string& word);
// "604", "817", ... or "" below 20.
std::string GetProductCode(int slot);
// The product key: kProductRoot and the block's suffix ("\50", "\60", "\70").
std::string GetProductRegistryKey(int slot);
// FOLDER/lib/CODE.
std::string GetProductLibFolder(int slot, const std::string& folder);
// ROOT/bin/NAME for a tool kind (0 compiler driver, 1 assembler, 2 linker,
// 3 librarian, 4 IDE) of a block's first number; "" for other blocks.
std::string GetToolProgramPath(const std::string& root, int kind, int block);

// vermgr's own settings (data files, shortcuts, the dialog's place).
struct ProgramSettings {
  std::string program_path;  // the program's file
  std::string program_name = "vermgr";
  std::string data_folder, data_file, glt_file, apn_file;
  int change_icon = 1;
  int dialog_x = -1, dialog_y = -1, dialog_page = 0;
};

// The command line's choice of a slot: -FAMILY index, version (30, 50, 60,
// 70; 0 none) and -ID index; -1 where absent. The rest is the parsed
// command line with the program's settings (ParseCommandLine, engine.h).
struct LaunchOptions {
  int family = -1, version = 0, id = -1;
  int error = 0;
  ProgramSettings settings;  // program path and name, data files, icon, dialog
  std::string program_folder;
  std::vector<std::string> args;  // argv, argv[0] included
  int verb = 0;                   // 0 none, 1 SET ... 8 EXECUTE
  int cursor = 0;                 // the verb's next own argument
  int multi = 0, auto_comment = 0, cleanup = 0, restore_install = 0, restore_slot = 0;
  int update = 0, old_style = 0, no_update = 0, max_id = 10;
  int chip = -1;
  std::string guid, title, source_path, dest_path, params;
};
// The block (20 ... 180), or -1 with error -1 (no block for the pair), -2
// (no family) or -3 (GetToolsetId only: no ID).
int GetToolsetBase(LaunchOptions& o);
int GetToolsetId(LaunchOptions& o);

struct Product {
  int kind = -1;  // 0 Pro, 1 WB, 2 CC, 3 ASM, 4 KERNIVA
  int family = -1;
  std::string key, label;
};
// The GUID list file's entries of one family code, in file order.
std::vector<Product> ProductList(const std::string& path, int family);

// "V6ProKZ", "V5WBKZ/CCKZ", ... of a tool-set folder; filter -1 or a
// family code base (0, 16, 32, 48).
std::string DescribeToolsInFolder(const std::string& folder, int filter = -1);

// The uninstall entry of a product (guid without braces) below HKLM.
std::string GetProductDisplayName(kzsettings::Registry& reg, const std::string& guid);
void GetProductUninstallData(kzsettings::Registry& reg, const std::string& guid, std::string& uninstall,
                             std::string& log_file);
// Writes back DIR/ID<n>/*.rgd as uninstall entries; 0.
int RestoreUninstallEntries(kzsettings::Registry& reg, const std::string& dir, int slot);
// One value file into HKLM\KEY (a missing file does nothing).
void ImportValueFile(kzsettings::Registry& reg, const std::string& key, const std::string& path);

// ---- Versions and install media -----------------------------------------

struct VersionInfoRecord {
  int32_t major = -1, minor = -1, revision = -1, build = -1;
  std::string path, product_name, internal_name;
};
void ReadVersionResource(const std::string& path, VersionInfoRecord& r);
// 1 and the text (cut to limit), or 0 and "" (no file, no product name).
int FormatResourceVersion(const std::string& path, std::string& text, size_t limit, bool short_form);
// The first line the program prints for -V (through the runner); 0 and ""
// when the file does not exist.
int FormatBannerVersion(const std::string& path, std::string& text, size_t size, bool short_form);
// 0 without the file, else the major number (-1 without ProductVersion).
int GetProgramMajorVersion(const std::string& path);
int ReadVersionIni(const std::string& root, std::string& product, std::string& code, std::string& version,
                   std::string& revision);
int ScanMediaPrograms(const std::string& root, std::string& code, std::string& version);
// Setup.ini [Startup] ProductGUID, or "".
std::string ReadSetupProductGuid(const std::string& root);
// 0, -1 (no version data), -2 (other product: found the code), -3 (other
// version: found the version).
int CheckInstallMedia(const std::string& root, int block, std::string& found);
// "V60L02", "V60L02R01", or the long forms with the name padded to 35.
std::string VersionText(const VersionInfoRecord& r, bool short_form);

// ---- Files, drives and texts --------------------------------------------

// Names matching a wildcard pattern (folder part and a name pattern), files
// and folders, in file-system order.
int ListFiles(const std::string& pattern, std::vector<std::string>& out);
bool FileExists(const std::string& path);
int MakeFolder(const std::string& path);
int EnsureFolder(const std::string& path);
// A rename, else a copy (over an existing file) and a delete; -1 when the
// destination is a folder (nothing is copied into it).
int MoveOneFile(const std::string& from, const std::string& to);
// Moves each entry; a failure asks Retry/Cancel through retry (false:
// cancel, -1). Without a retry callback a failure is -1.
int MoveFolderContents(const std::string& from, const std::string& to,
                       const std::function<bool(const std::string& text)>& retry = {});
// Appends "/" unless the text ends with one.
std::string AddTrailingSeparator(std::string text);
// The text after the last "/" or "\".
std::string KeepFileName(const std::string& text);
// Mount points and their type names ("CD-ROM" for iso9660 and udf, "Fixed",
// "Remote", "RAM-Disk", "Removable", "Unknown"), from a mounts table.
struct Drive {
  std::string root, type;
};
std::vector<Drive> ListDrives(const std::string& mounts = "/proc/self/mounts");
// Mode 1: the index of the last Fixed or CD-ROM drive, else -1.
int ListDrives(int mode, std::vector<Drive>& out, const std::string& mounts = "/proc/self/mounts");
// The first CD-ROM mount point at or after the start (in the table's order
// from index start); 1 and its root, or 0.
int FindCdRomDrive(size_t start, std::string& root, const std::string& mounts = "/proc/self/mounts");
// PREFIX + the first present editor control file; 1 when one exists.
int FindEditorControlFile(std::string& prefix);

uint32_t ParseHexText(const char* text);
// A value line "NAME = L DATA" (no line end). Letters: S and E a string as
// it stands, s and e one in hex pairs (a text with a byte below 0x20), B
// binary and M a multi-string (items NUL-ended, one more NUL) in hex pairs,
// D (and any other letter) a number in hex. False for a line without " = ".
bool ParseRegValueLine(const std::string& line, std::string& name, kzsettings::Value& value);
// The line for a value: PREFIX NAME = L DATA and a line end.
std::string FormatRegValueLine(const std::string& prefix, const std::string& name, const kzsettings::Value& value);
int JoinList(const std::vector<std::string>& list, std::string& out);
int SplitList(const std::string& text, std::vector<std::string>& out);
struct TokenList {
  std::string text;
  std::vector<std::string> tokens;
  void SetText(const char* t);
  void Split(const std::string& separator);
};

}  // namespace kzver
