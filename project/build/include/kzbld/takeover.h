// The first-start take-over of an earlier version's settings, kept then in
// an INI file in the Windows directory ("man604s.ini", else "Man604.ini"),
// into the application profile.
#pragma once
#include <functional>
#include <string>

#include "kzbld/settings.h"

namespace kzsettings {
class Profile;
}

namespace kzbld {

// The Windows directory as a native folder: C:\Windows through the drive
// map; "" while C is unmapped.
std::string WindowsDirectory();
// The old file of the product in dir ("man%ss.ini" first), "" when none.
std::string FindOldSettingsFile(const std::string& dir, const std::string& product);

// "%d\", "%D\" and "%x\" lose their backslash.
std::string ConvertOldMacroForms(std::string text);
// Tools entry n ("Uty" n+1 of [Utility]) of the old file into
// Manager\Tool\Tool-n: ExeName, Title, the flag ("0": UseOutput and
// AddOptDialog 1), Option, " " and the rest as AddOption, Directory empty.
void ConvertOldUtility(kzsettings::Profile& p, int n, const std::string& file);
// An old step list (oldSection, "LmnCc_Bef" ...) into the profile section
// ("Manager\Customize Build\Cc Before" ...): Count, then per entry Disable,
// ExeName, Option (the old temporary-file marker as %(TEMPFILE) with its
// lines as FileData), UseOutput 1 and Directory "%x".
void ConvertOldStepList(kzsettings::Profile& p, const std::string& oldSection, const std::string& section,
                        const std::string& file);

// The editor list's reads, from the profile or (file given) an old INI
// file's [EDITOR]: the current title (Kind "0" or a negative Count: the
// built-in editor, ""; else the first entry ending with "1"), entry n
// (Manager\Editor\Editor-n, or the INI line "Entry" n) and the count.
std::string ReadCurrentEditor(kzsettings::Profile& p, const std::string& file = "");
EditorInfo ReadEditorEntry(kzsettings::Profile& p, int n, const std::string& file = "");
int ReadEditorCount(kzsettings::Profile& p, const std::string& file = "");

// Init 1: nothing. Init 2: the default environment, unasked. Otherwise, when
// an old file exists and ask() says yes, its error-jump entries, tools,
// editors and Customize Build steps are taken over beside the defaults; else
// only the defaults. Init becomes 1.
void MigrateOldSettings(kzsettings::Profile& p, const std::string& windows_dir, const std::string& product,
                        const std::function<bool()>& ask);

}  // namespace kzbld
