// What the analyser knows of the five compiler families: family codes,
// compiler folders and environments, the predefined macros, message files,
// the include and define switches built from a project's options, and the
// default option sets of a new project.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kzanalyser/state.h"

namespace kzsettings {
class Profile;
class IniFile;
}  // namespace kzsettings

namespace kzanalyser {

// "604", "733", "352", "ANSI", "817"; "" for another kind.
const char* FamilyCode(int kind);
// The code in message-file and include names ("604" for ANSI).
const char* FileCode(int kind);
// The project file section of the family's compiler options.
const char* OptionSectionStem(int kind);
// Between the stored kind and the dialogs' list (KZ, KZ-V, ANSI).
int MapCompilerKind(int kind, bool to_list);

// The family's compiler set from "CompilerDir" of "Options\<code>" in the
// profile (the tool root, else the program's folder without "\bin" or
// "\dbin", when empty).
void InitCompilerSet(AnaState& state, kzsettings::Profile& profile, int kind);
// The tool root's lib\<code>\include; 1 when it is a folder.
int GetDefaultIncludeFolder(const AnaState& state, std::string& out, int kind);

std::string MakeCompilerMacro(int kind);
std::string MakeCpuMacro(const std::string& cpu);
// The macro of the selected entry of a CPU list; none for an empty list.
std::optional<std::string> MakeCpuMacroFromList(const std::vector<std::string>& list, size_t selected);
std::string MakeIncludeOptions(const AnaState& state, int kind, bool use_analyser_folder);
std::string MakeMacroOptions(const AnaState& state, int kind, bool no_predef_cpu, bool is_c);
std::string MakeMessageFileOption(const AnaState& state, int kind, bool english, bool compile_mode);
// The rows of the predefined C++ macros of a language mode, each "\r\n",
// the name padded to the table's longest name + 3, and the label.
std::string MakeCMacroListText(int mode, const std::string& label);
std::string MakeCppMacroListText(int mode, const std::string& label);

// The family's default option file text (one line).
std::string DefaultOptionFileText(int kind);
// Writes the default option file (native path; it exists already except for
// ANSI, which is created) and, except for ANSI, the project defaults into
// the project file. 1, or 0 when the option file cannot be written.
int WriteDefaultOptions(const AnaState& state, int kind, const std::string& option_file,
                        kzsettings::IniFile* project);

}  // namespace kzanalyser
