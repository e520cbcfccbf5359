// The IDE's build macros and environment as the checker's import reads
// them: %(NAME[MODIFIER]) macros of an option text, ${...} references of an
// IDE environment entry, the IDE project's folders and the IDE's registry
// values. One implementation with the analyser's (kzanalyser::IdeEnvironment);
// the checker's differences are its policy: the project values come from
// the IDE project image (ImportStore), the directory section is
// "DirInfo-<ImportPrjName>", ${KVTOOL} is the IDE tool root of the checker's
// settings, an unknown modifier leaves its macro as written, and the data
// file is the project file cut at its name's last dot.
#pragma once

#include <string>

namespace kzchk {

class CheckerApp;

std::string ExpandIdeMacros(CheckerApp& app, const std::string& text, const std::string& file);
// False (out unchanged) for a modifier it does not know.
bool ApplyPathModifier(const std::string& path, const std::string& base, std::string& out,
                       const std::string& modifier);
// 1 ABSPATH, 2 OBJPATH, 3 LSTPATH, 4 OPTPATH, 5 CONFIGPATH, 6 PRJPATH.
std::string GetIdeDirectory(CheckerApp& app, int kind);
void ExpandToolRootAndEnv(CheckerApp& app, std::string& text);
std::string GetEnvironmentValue(CheckerApp& app, const std::string& name);
// Under the IDE key of version 60, else 50; 0 or empty when neither holds it.
int ReadIdeRegistryInt(CheckerApp& app, const std::string& subkey, const std::string& name);
std::string ReadIdeRegistryString(CheckerApp& app, const std::string& subkey, const std::string& name);
// The IDE's keys of the imported project's CPU series:
// "Software\Korvane\Veltrix\60\Veltrix<series>" and the same under 50.
std::string GetIdeProductKey60(CheckerApp& app);
std::string GetIdeProductKey50(CheckerApp& app);
int GetIdeEnvironmentCount(CheckerApp& app);
void GetIdeEnvironmentEntry(CheckerApp& app, int n, std::string& name, std::string& value);
// The value of the first IDE environment entry of that name (empty: none).
std::string IdeEnvironmentValue(CheckerApp& app, const std::string& name);
// The IDE project's data file: ImportFile with ".dat" for its extension.
std::string IdeDataFile(CheckerApp& app);
// A path whose first component ("%(...)" up to the first "\") is a macro,
// with that component expanded.
std::string ExpandFirstComponent(CheckerApp& app, const std::string& path);

}  // namespace kzchk
