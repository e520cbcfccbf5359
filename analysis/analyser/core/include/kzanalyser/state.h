// The analyser application's state that its headless layers read: the tool
// root, the open project file, the language flags, the five compiler sets
// and option sets (indexed by CompilerKind) and the user settings. The
// application object owns it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kzanalyser {

// 0 KZ, 1 HALDA-16, 2 HALDA-8, 3 ANSI, 4 KZ-V.
enum CompilerKind : int { kKindKZ = 0, kKindHalda16 = 1, kKindHalda8 = 2, kKindANSI = 3, kKindKZV = 4 };
inline constexpr int kCompilerKinds = 5;

struct CompilerSet {
  std::vector<std::string> tool_env;  // KVTOOL, the include variable, KVLANG
  std::vector<std::string> user_env;  // NAME=VALUE
  std::string compiler_dir;
  std::string default_include;
  std::vector<std::string> include_dirs;  // dialog 718's include folders
};

struct OptionSet {
  std::vector<std::string> first_list;
  int32_t selection = -1;
  std::vector<std::string> second_list;
  std::vector<std::string> defines;
  std::vector<std::string> predefined;
  std::vector<std::string> includes;
  int32_t line_comment = 0;
  int32_t language_mode = -1;  // 0 embedded C++, 1 C++, 2 C++ without c_plusplus
  std::vector<std::string> dialog_lists[7];
  std::string dialog_texts[20];

  OptionSet() = default;
  OptionSet(const OptionSet&) = default;
  // Copies what the option dialogs share between sets: the flags, the
  // selection and the five first lists; the dialogs' own lists and texts
  // stay.
  OptionSet& operator=(const OptionSet& o) {
    if (this == &o) return *this;
    line_comment = o.line_comment;
    selection = o.selection;
    language_mode = o.language_mode;
    first_list = o.first_list;
    second_list = o.second_list;
    defines = o.defines;
    includes = o.includes;
    predefined = o.predefined;
    return *this;
  }
};

// The internal editor's sixteen display values (section "IntEditor"):
// loaded and saved, but the internal editor view applies IntEditorSettings.
struct IntEditorValues {
  int32_t auto_indent = 0, disp_eof = 1, disp_number = 1, disp_newline = 0, disp_ruler = 1, disp_space = 0,
          disp_tab = 0;
  int16_t tab_size = 4;
  int32_t disp_ckey = 1, color_ckey = 8421504, disp_akey = 1, color_akey = 8421504, disp_ekey = 1,
          color_ekey = 8421504, disp_comment = 1, color_find = 16776960;
};

// The internal editor's settings record (sections IntEditor\PAGE1 from bEOF
// to nTabNum, IntEditor\PAGE2 the rest). Colours are 0x00BBGGRR; -1 is the
// editor control's own colour. Flags and colours form pairs (kEditorPairs).
struct IntEditorSettings {
  int32_t bEOF = 0, colEOF = 16711680;
  int32_t bLine = 1, colLine = 0;
  int32_t bReturn = 0, colReturn = 16711680;
  int32_t bRuler = 0, colRuler = 0;
  int32_t bWideSpace = 1, colWideSpace = 16711680;
  int32_t bComment = 1, colComment = 8421376;
  int32_t bTab = 0, colTab = 16711680;
  int32_t colErrorTag = 255;
  int32_t bAuto = 0;
  int32_t nTabNum = 2;
  int32_t bCKey = 1, colCKey = 16711680;
  int32_t bCppKey = 1, colCppKey = 16744448;
  int32_t bAsmKey = 1, colAsmKey = 8421376;
  int32_t bExtKey = 0, colExtKey = 0;
  int32_t bUserFunc = 0, colUserFunc = 16711808;
  int32_t colSearchResult = 4259584;
  bool operator==(const IntEditorSettings&) const = default;
};
using EditorDisplaySettings = IntEditorSettings;

// The {flag, colour} pairs of the record with their value names; page 1
// first, then page 2.
struct EditorPair {
  int page;  // 1 or 2
  const char* flag;
  const char* colour;
  int32_t IntEditorSettings::*show;
  int32_t IntEditorSettings::*value;
};
inline constexpr EditorPair kEditorPairs[] = {
    {1, "bEOF", "colEOF", &IntEditorSettings::bEOF, &IntEditorSettings::colEOF},
    {1, "bLine", "colLine", &IntEditorSettings::bLine, &IntEditorSettings::colLine},
    {1, "bReturn", "colReturn", &IntEditorSettings::bReturn, &IntEditorSettings::colReturn},
    {1, "bRuler", "colRuler", &IntEditorSettings::bRuler, &IntEditorSettings::colRuler},
    {1, "bWideSpace", "colWideSpace", &IntEditorSettings::bWideSpace, &IntEditorSettings::colWideSpace},
    {1, "bComment", "colComment", &IntEditorSettings::bComment, &IntEditorSettings::colComment},
    {1, "bTab", "colTab", &IntEditorSettings::bTab, &IntEditorSettings::colTab},
    {2, "bCKey", "colCKey", &IntEditorSettings::bCKey, &IntEditorSettings::colCKey},
    {2, "bCppKey", "colCppKey", &IntEditorSettings::bCppKey, &IntEditorSettings::colCppKey},
    {2, "bAsmKey", "colAsmKey", &IntEditorSettings::bAsmKey, &IntEditorSettings::colAsmKey},
    {2, "bExtKey", "colExtKey", &IntEditorSettings::bExtKey, &IntEditorSettings::colExtKey},
    {2, "bUserFunc", "colUserFunc", &IntEditorSettings::bUserFunc, &IntEditorSettings::colUserFunc},
};

// The outside editors (section "ExtEditor" and its subkeys "Editor<n>").
struct ExtEditorEntry {
  std::string name, path, dir, command_line;
  bool operator==(const ExtEditorEntry&) const = default;
};
struct ExtEditorList {
  int32_t use = 0;
  int32_t selected = 0;
  std::vector<ExtEditorEntry> entries;
  bool operator==(const ExtEditorList&) const = default;
};

struct AnaState {
  std::string tool_root;     // Windows text; empty when unknown
  std::string program_dir;   // the program's folder (Windows text)
  std::string analyser_include;
  std::string project_file;  // the open project file (Windows text)
  std::string project_folder;
  bool english_texts = true;
  bool japanese_defaults = false;
  CompilerSet compilers[kCompilerKinds];
  OptionSet options[kCompilerKinds];
  std::vector<std::string> database_paths;

  // Settings.
  std::string directory;  // "Options" "Directory"
  int32_t inline_level = 3, warning_level = 2;
  std::string option_text;
  int32_t select_dir = 0, lang = 0, stackcalc = 0, select_tool = 0;
  int32_t ext_editor = 0;
  std::string ext_editor_path;
  IntEditorValues int_editor;
  IntEditorSettings colours;
  ExtEditorList editors;
};

}  // namespace kzanalyser
