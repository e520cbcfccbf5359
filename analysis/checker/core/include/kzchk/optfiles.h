// The checker's option files: one line of switches per family, handed to
// the checker driver (-f) and the compiler drivers. The writers of the
// default files (which also reset the family's settings to their
// defaults), the C form of a compile option file, the default option
// control file of a member, and the file error report they share.
#pragma once

#include <string>

namespace kzchk {

class CheckerApp;

// File exception causes as the checker names them (0 none .. 14 end of
// file); the cause of a system error number.
int FileCauseOfErrno(int err);
// The message box of a file exception: the string of the cause with the
// file's name in place of %1 (an empty text for a cause outside 0..14).
void ReportFileException(CheckerApp& app, int cause, const std::string& file);

// Creates path empty (an existing file is truncated); 0 after a reported
// file error.
int CreateEmptyFile(CheckerApp& app, const std::string& path);
// The default checker option file of a target family (0 KZ, 1 KZ-V, 2
// ANSI), written into the existing file at path; then the family's
// default check settings.
int BuildCheckerSwitches(CheckerApp& app, int target, const std::string& path);
// The default compile option file of a family; targets 0 and 1 then write
// the family's default compile settings.
int BuildCompileSwitches(CheckerApp& app, int target, const std::string& path);
// The C form of a compile option file: from base into the (empty) target,
// or, with no base, the target converted in place at its first line that
// changes. 0 after a reported file error.
int ConvertCompileSwitchesToC(CheckerApp& app, int target, const std::string& target_path,
                              const std::string& base_path = {});
// The C form of one line.
std::string CompileSwitchesToC(int target, const std::string& line);
// The default option control file of a member (nothing while no project
// is open).
int WriteDefaultControlSettings(CheckerApp& app, const std::string& path);

// The calling pattern of every caller: a missing file is created and, on
// success, filled by its writer. kind 0 checker, 1 compile, 2 C compile
// (base: the C++ compile file). "skipped" (returns -1) when it existed.
int CreateOptionFileIfMissing(CheckerApp& app, int kind, int target, const std::string& path,
                              const std::string& base = {});

}  // namespace kzchk
