// The tool-version manager's console runner (through runcon), its own
// settings in the registry stand-in, and the tool sets' start-menu
// shortcuts (.desktop files).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kzversions/toolset.h"

namespace kzsettings {
class Registry;
}

namespace kzver {

// The running program's file (runcon is looked for beside it); the
// process's own by default.
void set_program_path(const std::string& path);
std::string program_path();

// Runs argv under runcon (beside the program, else on PATH) with input
// /dev/null and one pipe for output and error, drained until the child has
// ended and the pipe is empty; the bytes go to the redirect file (replaced)
// when one is named, else they are dropped. The command's exit code, or -1
// (runcon missing: a message naming where it was looked for; not started).
// display is the command as a text (messages only).
int RunConsoleCommand(const std::vector<std::string>& argv, const std::string& redirect,
                      const std::string& display = "");
// "\"FOLDERPROGRAM\" PARAMS" (or without quotes for an empty folder), split
// by the Windows rules and run; the text into *command when given.
int RunToolCommand(const std::string& folder, const std::string& program, const std::string& params,
                   std::string* command = nullptr);

// Starts FOLDER/PROGRAM (PROGRAM alone for an empty folder) with the
// parameters, in the folder, without waiting: 0, or -1 and the text
// "\"PROGRAM\" PARAMS" into *command.
int OpenWithShell(const std::string& folder, const std::string& program, const std::string& params,
                  std::string* command = nullptr);

// ---- Settings -----------------------------------------------------------

inline constexpr const char* kSettingsKey = "Software\\Korvane\\Veltrixvermgr";

void LoadProgramSettings(kzsettings::Registry& reg, ProgramSettings& s);
void LoadDialogPlacement(kzsettings::Registry& reg, ProgramSettings& s);
void SaveDialogPlacement(kzsettings::Registry& reg, const ProgramSettings& s, int used_slots);

// ---- Shortcuts ----------------------------------------------------------

// The menu's programs folder: $XDG_DATA_HOME/applications (or
// ~/.local/share/applications).
std::string ProgramsFolder();
// $XDG_DATA_HOME/kzsuite/installer.
std::string GetInstallerDataFolder();
// The Exec= program of a .desktop file ("" when none).
std::string ReadShortcutTarget(const std::string& path);
// Writes a .desktop file over path with the target (and the other fields
// when given); false when it cannot.
bool WriteShortcut(const std::string& path, const std::string& target, const std::string& description = "",
                   const std::string& arguments = "", const std::string& folder = "", const std::string& icon = "");
// The IDE and tool shortcuts start the target (vermgr); the files rewritten.
std::vector<std::string> RepointDadurizevShortcuts(const std::string& target);
// The Help and Readme shortcuts point at the same file names in folder.
std::vector<std::string> RepointHelpShortcuts(const std::string& folder);

}  // namespace kzver
