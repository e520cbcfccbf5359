// vermgr's command line and its actions: the options, the verbs (SET, COPY,
// MOVE, DEL, EXE, INSTALL, UNINSTALL, EXECUTE), the clean-up and restore
// starts, and the start without a verb that hands the store to a dialog.
// No Qt: boxes go through host() and the dialogs through the engine's hooks.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kzversions/runner.h"
#include "kzversions/snapshot.h"
#include "kzversions/toolset.h"

namespace kzver {

// What a dialog of a start without verb asks for after OK: action 1 runs an
// installer (folder, program, parameters), 2 uninstalls (text: GUIDs split
// at ";"), 3 starts a program (folder, program, parameters).
struct DialogOutcome {
  int action = 0;
  std::string folder, program, text;
  // Page and place of the family tab dialog when it closed.
  int page = 0, x = -1, y = -1;
};

// Texts of the user-interface tables the actions use; 170 and 171 say
// what a start found left in hand by the last run (a switch it completed,
// a setup program that was not recorded).
inline constexpr int kStrNotRegistered = 132, kStrNoVersionInfo = 152, kStrOtherChip = 153,
                     kStrOtherVersion = 154, kStrSwitchCompleted = 170, kStrInstallInterrupted = 171;

struct VersionEngine {
  int version = 0;
  int multi = 0;
  std::string product_root = kProductRoot;
  LaunchOptions options;
  int last_error = 0;
  // The dialogs (the application sets them); each returns kAnswerOk or
  // kAnswerCancel. Unset: nothing is shown and the start ends with 0.
  std::function<int(VersionEngine&, SnapshotStore&, DialogOutcome&)> slot_list_dialog, family_tab_dialog;
  // The text of a table id in the interface language (English without).
  std::function<std::string(int id)> text;
  std::string text_of(int id) const;
};

// 0, -1 (invalid option or value) or -3 (a value missing).
int ParseCommandLine(LaunchOptions& o, const std::vector<std::string>& argv);
// Program path (argv[0] when absolute, else the running program), folder and
// name, the alias presets (vermgrSet, vermgrClear), then the settings.
void ApplyProgramName(LaunchOptions& o, const std::string& argv0);
// The verb's next own argument; false when none is left.
bool NextArgument(LaunchOptions& o, std::string& out);
// One start: the exit code.
int RunCommandLine(VersionEngine& e, const std::vector<std::string>& argv);
// "TEXT(CODE)" with a nonzero last error, else TEXT, in an OK box.
void ShowEngineError(VersionEngine& e, const std::string& text);

// 0, -1 (no update: the current slot re-applied) or -2 (update: captured).
int PrepareStore(VersionEngine& e, SnapshotStore& s);
int DoSetVerb(VersionEngine& e, int n);
int DoCopyVerb(VersionEngine& e, int a, int b);
int DoMoveVerb(VersionEngine& e, int a, int b);
int DoDelVerb(VersionEngine& e, int n);
int DoExeVerb(VersionEngine& e, int n, const std::string& program, const std::string& params);
int DoInstallVerb(VersionEngine& e, bool install);
int DoExecuteVerb(VersionEngine& e);
// The install's checks, recording nothing: 0 and the product's GUID, or
// -1 (last_error says what) or a switch's failure.
int PrepareInstall(VersionEngine& e, SnapshotStore& s, std::string& guid);
// Runs the setup program; only when it installed, the current slot takes
// (for an install with a GUID) the options' folder, title and tool root and
// the GUID, and is captured. 0, or the refusal's or failure's non-zero
// result after a message naming the program, nothing recorded.
int RunSetupAndRegister(VersionEngine& e, SnapshotStore& s, const std::string& folder, const std::string& program,
                        const std::string& params, const std::string& guid = "");
int UninstallProduct(VersionEngine& e, SnapshotStore& s, const std::string& guid);
int RunToolOfSlot(VersionEngine& e, SnapshotStore& s, const std::string& program, const std::string& params);
int CleanupRegistry(VersionEngine& e);
int RestoreInstallEntries(VersionEngine& e);
int RunDefaultStart(VersionEngine& e);

// The IDE program pattern of a family index (-1: KZ-V's).
const char* IdeProgramPattern(int family);
// Runs an installer or uninstaller: only an absolute file that
// kzsys::trusted_file accepts, after a Yes to "Run PATH?". The program's exit
// code, or -1 when it was refused or could not run.
int RunCheckedProgram(const std::vector<std::string>& argv);

}  // namespace kzver
