// The IDE's environment entries and its macro language as an imported IDE
// project uses them: entries from the IDE's settings (the key
// Veltrix<series>\Manager\Environment below the IDE's version 60 key, else
// the version 50 one), ${NAME} references
// inside an entry, %(NAME[MODIFIER]) macros of a text, and the path helpers
// they need. Paths are Windows texts in code page 932.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace kzsettings {
class Registry;
}

namespace kzanalyser {

struct IdeContext {
  std::string project_file;   // the IDE project file (Windows text)
  std::string configuration;  // the active configuration
  std::string tool_root;      // the analyser's tool root, the last ${KVTOOL}
  bool japanese_ui = false;
  // The process environment (getenv when unset); null result: unset.
  std::function<const char*(const char*)> getenv;

  // What the checker does differently; unset or false: the analyser's way.
  // A value of the IDE project file (section, key); unset: the file on disk.
  std::function<std::string(const std::string&, const std::string&)> project_value;
  // The folder ${KVTOOL} stands for; unset: the IDE's KVTOOL, else tool_root.
  std::function<std::string()> kvtool;
  // An unknown modifier leaves the macro as written (else it expands empty).
  bool keep_unknown_modifier = false;
  // OPTDATAFILE cuts the project file at its name's last dot (else its first).
  bool data_file_at_last_dot = false;
};

class IdeEnvironment {
 public:
  IdeEnvironment(kzsettings::Registry& registry, IdeContext context);

  // "CpuSerise" of section "CPUTYPE" of the project file.
  std::string Series() const;
  int32_t ReadIdeRegistryDword(const std::string& subkey, const std::string& name) const;
  std::string ReadIdeRegistryString(const std::string& subkey, const std::string& name) const;
  uint32_t GetIdeEnvironmentCount() const;
  void GetIdeEnvironmentEntry(uint32_t n, std::string& name, std::string& value) const;
  // ${KVTOOL}: the value "KVTOOL" of Software\Korvane\Veltrix\60 (where the
  // IDE keeps it) when that folder exists, else of ...\50, else the tool
  // root; then each ${NAME} from the process environment (KVLANG: SJIS or
  // ASCII by the interface language when unset).
  void ExpandEnvironmentValue(std::string& text) const;
  // A process environment variable; an unset or empty KVLANG (any case) is
  // SJIS with a Japanese interface, else ASCII.
  std::string GetEnvironmentValue(const std::string& name) const;
  // %(...) references replaced; file stands for FILE. "%(TEMPFILE)" makes a
  // new file "_zu..." (mkstemp) in the OPT folder, else the IDE's TMP, else
  // the current folder, and keeps it for its user.
  std::string ExpandIdeMacros(const std::string& text, const std::string& file) const;
  // 1 ABSPATH, 2 OBJ, 3 LST, 4 OPT, 5 CONFIG, 6 the project file's folder.
  std::string GetDirInfoPath(int kind) const;
  // The data file beside the project file (".dat" in place of its extension).
  std::string DataFilePath() const;

 private:
  std::string load_module() const;
  std::string project_value(const std::string& section, const std::string& key) const;
  kzsettings::Registry& registry_;
  IdeContext ctx_;
};

std::string ApplyPathModifier(const std::string& path, const std::string& base, const std::string& modifier);
// Whether ApplyPathModifier knows the modifier (the empty one included).
bool KnownPathModifier(const std::string& modifier);
std::string MakeRelativePathIde(const std::string& target, const std::string& base);
// Bits 1 drive, 2 folder (with its backslash), 4 file name, 8 extension.
std::string GetPathParts(const std::string& path, int parts);
void RemoveTrailingBackslash(std::string& path);
void AddTrailingBackslash(std::string& path);

}  // namespace kzanalyser
