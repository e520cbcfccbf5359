// The analyser application's start-up without windows: the registry key,
// the install folder, the command line, the language matrix and the
// interface strings, the program-version clean-up of the window settings,
// the keyword files, the folders and tool root, the settings and the
// compiler sets; the find-in-files histories; and the registration of the
// file types, which runs only when asked for. Paths are Windows texts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kzanalyser/messages.h"
#include "kzanalyser/state.h"

namespace kzsettings {
class Registry;
}

namespace kzanalyser {

inline constexpr const char* kAnalyserRegistryKey = "Software\\Korvane\\Veltrix\\50";
inline constexpr int kMsgKeywordHeader = 2659;
inline constexpr int kMsgTestMode = 2707;

struct AnaCommandLine {
  bool tool_view = false, english = false, d_switch = false, hide = false, test = false;
  bool project_given = false;
  std::string project_path;
};
// The parameters (without the program). A parameter beginning with "-" or
// "/" is a switch when it names one (TOOLVIEW, ENGLISH, @E, D, HIDE, TEST,
// without case); otherwise a "/" one is a path. A path whose extension is
// "anp", "ANP", "cpj", "CPJ", "prj" or "PRJ" names the project.
AnaCommandLine ParseAnalyzerCommandLine(const std::vector<std::string>& params);

struct AnaLanguage {
  bool english_ui = true, japanese_system = false, english_texts = true, japanese_defaults = true;
};
AnaLanguage ChooseLanguage(uint16_t user_language, uint16_t system_language, bool english_requested);
// The system's default language: LANG of /etc/default/locale, else the
// user's.
uint16_t SystemLanguageId();

// The three histories of the find-in-files dialog, newest first, at most
// 16 entries each.
class FindHistory {
 public:
  enum Kind { kText = 0, kType = 1, kFolder = 2 };
  static constexpr size_t kLimit = 16;
  // At the front; an equal entry (find strings with case, the others
  // without) goes first, the 17th goes.
  void Add(Kind kind, const std::string& text);
  // At the end while the list holds fewer than 16 (the load from the
  // settings).
  void Append(Kind kind, const std::string& text) {
    if (lists_[kind].size() < kLimit) lists_[kind].push_back(text);
  }
  void Clear() {
    for (std::vector<std::string>& l : lists_) l.clear();
  }
  // -1 beyond the entries; else the entry's length + 1, the entry copied
  // only when size is at least that (buffer emptied first).
  int32_t Get(Kind kind, int32_t n, char* buffer, int32_t size) const;
  const std::vector<std::string>& entries(Kind kind) const { return lists_[kind]; }

 private:
  std::vector<std::string> lists_[3];
};

struct AnaStartupInput {
  std::string program_path;  // Windows text of bin/anaview
  std::vector<std::string> params;
  uint16_t user_language = 0x0409, system_language = 0x0409;
  std::string current_folder;  // Windows text
  std::string version;         // the program's file version ("" when it has none)
};

struct AnaApplication {
  AnaCommandLine command_line;
  AnaLanguage language;
  AnaState state;
  AnaStrings strings;
  std::string program_path;
  std::string install_dir, current_folder, analysis_folder, output_folder, tool_root;
  std::string keyword_files[5];  // C, C++, assembler, extra, function definitions
  std::vector<std::pair<std::string, bool>> keyword_results;  // path, created
  std::string user_func_file;
  FindHistory histories;
  bool show_splash = true;
};

// The start-up input of the program at native_program (a Linux path): its
// Windows text and file version, with the command line's parameters, the
// languages and the current folder (a Linux path).
AnaStartupInput MakeStartupInput(const std::string& native_program, std::vector<std::string> params,
                                 uint16_t user_language, uint16_t system_language, const std::string& native_folder);

// InitInstance's windowless steps; false with error ("Cannot load
// resource." when the strings of the language are missing).
bool StartAnalyzer(AnaApplication& app, const AnaStartupInput& in, kzsettings::Registry& registry,
                   AnaPrompts& prompts, std::string& error);

// CheckProgramVersion: the window settings' keys deleted and "Version"
// written when the program's version differs from the stored one.
void CheckProgramVersion(kzsettings::Registry& registry, const std::string& version);
// The keyword files (native paths); 1 written, 0 present or not writable.
int CreateCKeywordFile(const std::string& path, const std::string& header);
int CreateCppKeywordFile(const std::string& path, const std::string& header);
int CreateAsmKeywordFile(const std::string& path, const std::string& header);
int CreateEmptyKeywordFile(const std::string& path, const std::string& header);

// The file types of the analyser below HKEY_CLASSES_ROOT (an explicit
// action, never a side effect of the start-up): the obsolete ".dep" and
// ".opt" types removed, the five types registered. The keys written.
std::vector<std::string> RegisterFileTypes(kzsettings::Registry& registry, const AnaApplication& app,
                                           const std::function<std::string(int)>& text);

}  // namespace kzanalyser
