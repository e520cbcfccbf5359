// vermgr's application on the UI framework: one instance per user, the
// engine's boxes as message boxes, its texts from the vermgr tables, and
// the dialogs of a start without a verb.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QString>

namespace kzver {
struct VersionEngine;
}

namespace kzvermgr {

// The vermgr table's text of id in the interface language.
QString text(int id);
std::string text_utf8(int id);
// The boxes' caption.
QString app_title();

// Takes the per-user instance lock (a flock on a file in the run folder);
// false when another instance holds it. The lock lasts until the process
// ends.
bool TakeInstanceLock();

// Points the engine's host at message boxes and its hooks at the dialogs.
void AttachEngine(kzver::VersionEngine& engine);

// The help file of the program at path: the path without its extension
// and "e.hlp", or ".hlp" on a Japanese system (the language id's primary
// language 0x11). The application hands it to the help service.
std::string HelpFilePath(const std::string& program, uint16_t language_id);

// The whole program: the lock (unless single is false), then one start
// of the command line; the exit code.
int RunApplication(const std::vector<std::string>& argv, bool single = true);

}  // namespace kzvermgr
