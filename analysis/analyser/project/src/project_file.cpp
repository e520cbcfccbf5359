// The analyser project file (.anp): the writer of the project's own
// sections, the save that adds the three option sets and puts the file in
// place whole, the new-project flow, and the chip and CPU tables the
// project code shares.
#include <algorithm>

#include "kzanalyser/anp_file.h"
#include "kzanalyser/globals.h"
#include "kzanalyser/paths.h"
#include "kzanalyser/project.h"
#include "kzanalyser/compiler.h"
#include "kzsettings/ini.h"
#include "kzsys/drives.h"
#include "kzsys/files.h"
#include "kzsys/save.h"
#include "project_util.h"

namespace kzanalyser {

std::string NativeOf(const std::string& win) {
  std::string n = kzsys::to_native(win);
  return n.empty() ? n : kzsys::match_name_case(n);
}

int32_t KzvCpuPosition(const std::string& cpu) {
  const auto& names = KzvCpuNames();
  auto it = std::find(names.begin(), names.end(), cpu);
  return it == names.end() ? 0 : static_cast<int32_t>(it - names.begin());
}

bool ChipMacroAndIndex(const std::string& chip, int family, std::string& macro, int32_t& index) {
  if (family != 4) {
    macro = "__CPU_KZ__";
    if (chip == "KZ") index = 0;
    else if (chip == "KZ80") index = 1;
    else return false;
    return true;
  }
  const auto& chips = KzvChipNames();
  auto it = std::find(chips.begin(), chips.end(), chip);
  macro = it == chips.end() || chip == "KZ550" ? "__CPU_KZ550__" : "__CPU_" + chip + "__";
  if (it == chips.end()) return false;
  index = static_cast<int32_t>(it - chips.begin());
  return true;
}

void BuildPredefinedMacros(AnaProjectApp& app, CompilerOptionSet& set, int kind) {
  set.PredefinedMacros.clear();
  set.PredefinedMacros.push_back(MakeCompilerMacro(kind));
  if (set.SelectedCpu >= 0 && static_cast<size_t>(set.SelectedCpu) < set.CpuList.size())
    set.PredefinedMacros.push_back(MakeCpuMacro(set.CpuList[static_cast<size_t>(set.SelectedCpu)]));
  if (app.cpu_macro == "__CPU_KZ405__" || app.cpu_macro == "__CPU_KZ450__")
    set.PredefinedMacros.push_back("__CPU_KZ400__");
  if (!app.cpu_macro.empty()) set.PredefinedMacros.push_back(app.cpu_macro);
}

void ResetProject(AnaProjectApp& app) {
  app.project = AnaProjectSettings{};
  for (int k = 0; k < 5; ++k) {
    app.project.sets[k] = DefaultOptionSet(k, app.japanese_environment);
    app.compile_options[k] = CompileOptionsFromSet(app.project.sets[k]);
  }
  app.all_files.clear();
  app.project.compiler = app.compiler;
  app.project.warning_level = app.warning_level;
  app.project.stackcalc = app.stackcalc;
  app.project.option_c = app.option_c;
}

namespace {

std::string entry_at(const std::vector<std::string>& list, int32_t i) {
  return i >= 0 && static_cast<size_t>(i) < list.size() ? list[static_cast<size_t>(i)] : std::string();
}

}  // namespace

void WriteAnalyzerProject(AnaProjectApp& app, AnpWriter& out) {
  AnaProjectSettings& p = app.project;
  p.stackcalc = app.stackcalc;
  p.compiler = app.compiler;
  p.warning_level = app.warning_level;
  p.option_c = app.option_c;
  const std::string version = "V" + app.program_version;
  if (!EqualNoCaseMb(GetFileExtension(p.project_file), "anp")) {
    const size_t dot = p.project_file.rfind('.');
    p.project_file = (dot == std::string::npos ? p.project_file : p.project_file.substr(0, dot)) + ".anp";
  }
  out.Str("Header", "OutputDir", p.output_dir);
  out.Str("Header", "FullPathName", p.project_file);
  out.Str("Header", "VersionInfo", version);
  out.Int("Elements\\Num", "SrcNum", static_cast<int32_t>(p.sources.size()));
  out.Int("Elements\\Num", "StkNum", static_cast<int32_t>(p.stacks.size()));
  out.Int("Elements\\Num", "HNum", static_cast<int32_t>(p.headers.size()));
  for (size_t i = 0; i < p.sources.size(); ++i) {
    const CSourcePathInfo& s = p.sources[i];
    out.Str("Elements\\Src", MakeIndexedKey("File", static_cast<int32_t>(i + 1)),
            s.full_path + "*" + (s.kind == 0 ? "p" : s.kind == 1 ? "c" : "x"));
  }
  for (size_t i = 0; i < p.stacks.size(); ++i)
    out.Str("Elements\\Stk", MakeIndexedKey("File", static_cast<int32_t>(i + 1)), p.stacks[i]);
  for (size_t i = 0; i < p.headers.size(); ++i)
    out.Str("Elements\\H", MakeIndexedKey("File", static_cast<int32_t>(i + 1)), p.headers[i]);
  out.Int("Option\\Int", "SelectedTool", p.compiler);
  out.Int("Option\\Int", "WarningLevel", app.warning_level);
  out.Int("Option\\Int", "b_STACKCALC", p.stackcalc);
  out.Int("Option\\Int", "DefaultView", p.default_view);
  out.Str("Option\\Str", "OptionC", p.option_c);
  if (p.compiler == 1) {
    out.Int("Option\\Int", "MemoryModel", p.memory_model);
    out.Int("Option\\Int", "RamConst", p.ram_const);
  }
  for (int k : {0, 3, 4}) {
    const CompilerOptionSet& s = p.sets[k];
    out.Str(CommonSection(k), "Chip", entry_at(s.ChipList, s.ChipIndex));
    out.Str(CommonSection(k), "CpuType", entry_at(s.CpuList, s.SelectedCpu));
  }
  out.Int("KEYCPUPOS", "Cpu", p.compiler == 4 ? KzvCpuPosition(app.cpu_name) : 0);
  const int sel = p.compiler >= 0 && p.compiler < 5 ? p.compiler : 0;
  const CompilerOptionSet& cur = p.sets[sel];
  out.Int("KEYINCLUDE", "UsrIncludeCnt", static_cast<int32_t>(cur.IncludePaths.size()));
  for (size_t i = 0; i < cur.IncludePaths.size(); ++i)
    out.Str("KEYINCLUDE", MakeIndexedKey("IncludePath", static_cast<int32_t>(i)), cur.IncludePaths[i]);
  out.Int("KEYMACRO", "MacroCnt", static_cast<int32_t>(cur.Macros.size()));
  for (size_t i = 0; i < cur.Macros.size(); ++i)
    out.Str("KEYMACRO", MakeIndexedKey("Macro", static_cast<int32_t>(i)), cur.Macros[i]);
  for (int k : {0, 3, 4}) {
    const CompilerOptionSet& s = p.sets[k];
    for (size_t i = 0; i < s.IncludePaths.size(); ++i)
      out.Str(MainSection(k), MakeIndexedKey("IncludePath", static_cast<int32_t>(i)), s.IncludePaths[i]);
    if (k != 4) out.Int(MainSection(k), "MacroCnt", static_cast<int32_t>(s.Macros.size()));
    for (size_t i = 0; i < s.Macros.size(); ++i)
      out.Str(MainSection(k), MakeIndexedKey("Macro", static_cast<int32_t>(i)), s.Macros[i]);
  }
  out.Int("Option\\Int", "DoubleSlashAsComment", cur.CppComment);
  out.Int("Option\\Int", "StrictANSI", cur.LangLevel);
}

int SaveAnalyzerProject(AnaProjectApp& app, AnaProjectUi& ui) {
  if (app.project.format_version != 5) {
    if (ui.Box(0x20, kMsgSaveNewFormat, TextOf(app, kMsgSaveNewFormat)) != 6) {
      // Save As belongs to the main frame's file dialog.
      ui.Box(0x40, kMsgSaveAsInstead, TextOf(app, kMsgSaveAsInstead));
      return 2;
    }
    app.project.format_version = 5;
  }
  AnpWriter out;
  WriteAnalyzerProject(app, out);
  for (int k : {0, 3, 4}) SaveOptionSet(app.project.sets[k], k, out);
  const std::string native = kzsys::to_native(app.project.project_file);
  if (app.read_only) {
    ui.Box(0x30, kMsgReadOnlyProject, TextWith(app, kMsgReadOnlyProject, app.project.project_file));
    return 0;
  }
  // The file read (or last written) is checked; another name (a new
  // project, the .anp of an imported project) is written as it stands.
  const bool check = !app.held_path.empty() && app.held_path == native;
  kzsys::FileStamp held = check ? app.held_stamp : kzsys::FileStamp{};
  errno = 0;
  const kzsys::SaveResult r =
      native.empty() ? kzsys::SaveResult::failed : kzsys::save_document(native, out.Text(), held, check);
  if (r == kzsys::SaveResult::changed) {
    ui.Box(0x30, kMsgChangedOnDisk, TextWith(app, kMsgChangedOnDisk, app.project.project_file));
    return 0;
  }
  if (r != kzsys::SaveResult::saved) {
    ReportFileException(native.empty() ? 3 : FileCauseFromErrno(errno), app.project.project_file, ui, TextsOf(app));
    return 0;
  }
  app.held_path = native;
  app.held_stamp = held;
  kzsettings::IniFile back(native);
  app.project_version = ProfileString(back, "Header", "VersionInfo");
  app.modified = false;
  return 1;
}

int AskToSaveModified(AnaProjectApp& app, AnaProjectUi& ui) {
  if (!app.modified || app.project.project_file.empty()) return 1;
  if (ui.Box(0x20, kMsgSaveModified, TextOf(app, kMsgSaveModified)) != 6) return 1;
  return SaveAnalyzerProject(app, ui) == 1 ? 1 : 0;
}

int NewAnalyzerProject(AnaProjectApp& app, const std::string& path, AnaProjectUi& ui) {
  AskToSaveModified(app, ui);
  ResetProject(app);
  app.project.project_file = path;
  const size_t bs = path.rfind('\\');
  app.folder = bs == std::string::npos ? std::string() : path.substr(0, bs);
  app.project.output_dir = app.folder;
  const std::string native = NativeOf(path);
  app.read_only = false;
  app.held_path = kzsys::to_native(path);
  app.held_stamp = {};
  kzsys::stamp_path(app.held_path, app.held_stamp);
  kzsettings::IniFile ini;
  if (!native.empty()) ini.load(native);
  for (int k : {0, 3, 4}) {
    LoadOptionSet(app.project.sets[k], k, ini, {app.japanese_environment, path, {}});
    app.compile_options[k] = CompileOptionsFromSet(app.project.sets[k]);
  }
  app.current_set = app.project.compiler;
  app.message_language = app.project.sets[app.current_set].Language;
  BuildPredefinedMacros(app, app.project.sets[app.current_set], app.current_set);
  return SaveAnalyzerProject(app, ui);
}

}  // namespace kzanalyser
