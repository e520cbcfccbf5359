// ImportIdeProject: the common start, the analyser project (.anp) and
// checker project (.cpj) branches and the option-text scan that takes the
// include folders and macros out of compiler switches; the IDE branch is in
// ide_import.cpp.
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "kzanalyser/anp_file.h"
#include "kzanalyser/globals.h"
#include "kzanalyser/paths.h"
#include "kzanalyser/project.h"
#include "kzsettings/ini.h"
#include "kzsys/drives.h"
#include "project_util.h"

namespace kzanalyser {

bool IsExistingFile(const std::string& win) {
  const std::string n = NativeOf(win);
  struct stat st;
  return !n.empty() && ::stat(n.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool ReadTextLines(const std::string& native, std::vector<std::string>& lines) {
  std::ifstream in(native, std::ios::binary);
  if (!in) return false;
  std::string l;
  while (std::getline(in, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  return true;
}

void AddSource(AnaProjectApp& app, const std::string& path, int kind) {
  app.project.sources.emplace_back(path, kind);
  app.all_files.push_back(app.project.sources.back());
}

void AddHeader(AnaProjectApp& app, const std::string& path) {
  app.project.headers.push_back(path);
  app.all_files.emplace_back(path, 2);
}

namespace {

struct CompilerDefaults {
  int kind;
  const char* chip;
  const char* cpu;
};
const CompilerDefaults kStored[] = {{0, "KZ", "QC44027"}, {3, "KZ", "QC44027"}, {4, "KZ500", "QC47710"}};

// Step 3 of the analyser branch and step 2 of the checker branch: chip
// and CPU of the three stored compilers, their option sets loaded.
void load_stored_sets(AnaProjectApp& app, kzsettings::IniFile& ini, bool checker, bool added[5]) {
  for (const CompilerDefaults& d : kStored) {
    const char* common = CommonSection(d.kind);
    if (ProfileString(ini, common, "CpuType").empty()) {
      if (!checker) ini.write_string("KEYCPUPOS", "Cpu", "0");
      ini.write_string(common, "Chip", d.chip);
      ini.write_string(common, "CpuType", d.cpu);
    }
    const std::string chip = ProfileString(ini, common, "Chip", d.chip);
    const std::string cpu = ProfileString(ini, common, "CpuType", d.cpu);
    CompilerOptionSet& set = app.project.sets[d.kind];
    InitCpuLists(set, d.kind);
    OptionLoadContext ctx{app.japanese_environment, app.opened_path, {}};
    if (checker && d.kind == 4) ctx.main_section = "Options\\CompOptQcc817";
    LoadOptionSet(set, d.kind, ini, ctx);
    added[d.kind] = false;
    if (!cpu.empty()) {
      const int32_t at = SelectCpuInList(set, cpu, &added[d.kind]);
      if (checker) set.SelectedCpu = at;
    }
    if (d.kind == 3) {
      set.ChipIndex = 0;
    } else {
      std::string macro;
      int32_t index = app.chip_index;
      ChipMacroAndIndex(chip, d.kind, macro, index);
      set.ChipIndex = index;
    }
    app.chip_index = set.ChipIndex;
  }
}

// The application's chip, CPU macro, chip index and CPU from the set of
// the project's compiler.
void take_chip_of(AnaProjectApp& app, int kind) {
  const CompilerOptionSet& set = app.project.sets[kind];
  if (set.ChipIndex >= 0 && static_cast<size_t>(set.ChipIndex) < set.ChipList.size()) {
    app.chip_name = set.ChipList[static_cast<size_t>(set.ChipIndex)];
    int32_t index = app.chip_index;
    ChipMacroAndIndex(app.chip_name, kind == 4 ? 4 : 0, app.cpu_macro, index);
    app.chip_index = set.ChipIndex;
  }
  if (set.SelectedCpu >= 0 && static_cast<size_t>(set.SelectedCpu) < set.CpuList.size())
    app.cpu_name = set.CpuList[static_cast<size_t>(set.SelectedCpu)];
}

void take_compiler(AnaProjectApp& app) {
  app.compiler = app.project.compiler;
  app.warning_level = app.project.warning_level;
  app.stackcalc = app.project.stackcalc;
  app.option_c = app.project.option_c;
}

void read_lists(AnaProjectApp& app, const kzsettings::IniFile& ini, const char* main, bool has_main,
                CompilerOptionSet& set) {
  struct List {
    const char* count;
    const char* stem;
    const char* fallback;
    std::vector<std::string>* list;
    bool macro;
  };
  const List lists[] = {{"UsrIncludeCnt", "IncludePath", "KEYINCLUDE", &set.IncludePaths, false},
                        {"MacroCnt", "Macro", "KEYMACRO", &set.Macros, true}};
  for (const List& l : lists) {
    l.list->clear();
    int32_t count = has_main ? ProfileInt(ini, main, l.count, 0) : 0;
    std::string section = main;
    if (count == 0) {
      section = l.fallback;
      count = ProfileInt(ini, section, l.count, 0);
    }
    count = BoundedCount(ini, count);
    for (int32_t n = 0; n < count; ++n) {
      const std::string v = ProfileString(ini, section, MakeIndexedKey(l.stem, n));
      if (l.macro) {
        if (FindListEntryByPrefix(*l.list, v.substr(0, v.find('=')), false) >= 0) continue;
      } else if (FindPathInList(*l.list, v, false) >= 0) {
        continue;
      }
      l.list->push_back(v);
    }
  }
  (void)app;
}

// The last section and key every save writes (the file's last line).
const std::pair<std::string, std::string>& last_saved_entry() {
  static const std::pair<std::string, std::string> last = [] {
    AnpWriter w;
    SaveOptionSet(DefaultOptionSet(4, true), 4, w);
    const std::string t = w.Text();
    const size_t open = t.rfind("\r\n[");
    const size_t close = t.find(']', open);
    std::string line = t.substr(0, t.size() - 2);
    line = line.substr(line.rfind('\n') + 1);
    return std::pair<std::string, std::string>{t.substr(open + 3, close - open - 3), line.substr(0, line.find('='))};
  }();
  return last;
}

// A file cut short: its last line without a line end, a list shorter than
// its count says, or a file a save wrote (its header's first key) that
// lacks the key every save writes last.
bool cut_short(const kzsettings::IniFile& ini) {
  const std::string& t = ini.text();
  if (!t.empty() && t.back() != '\n') return true;
  struct List {
    const char* count;
    const char* section;
  } lists[] = {{"SrcNum", "Elements\\Src"}, {"StkNum", "Elements\\Stk"}, {"HNum", "Elements\\H"}};
  std::string_view v;
  for (const List& l : lists) {
    const int32_t n = ProfileInt(ini, "Elements\\Num", l.count, 0);
    if (n > 0 && !ini.find(l.section, MakeIndexedKey("File", n), v)) return true;
  }
  // A save writes OutputDir first in the header (the open's own writes
  // go after the keys a file has).
  const std::vector<std::string> head = ini.keys("Header");
  if (!head.empty() && EqualNoCaseMb(head.front(), "OutputDir")) {
    const auto& [section, key] = last_saved_entry();
    if (!ini.find(section, key, v)) return true;
  }
  return false;
}

int analyser_branch(AnaProjectApp& app, kzsettings::IniFile& ini, AnaProjectUi& ui) {
  AnaProjectSettings& p = app.project;
  // A cut file opens read-only: nothing the open changes reaches it, and
  // no save writes the defaults over its lost part.
  if (cut_short(ini)) {
    app.read_only = true;
    ini.hold_writes();
    ui.Box(0x30, kMsgProjectCutShort, TextWith(app, kMsgProjectCutShort, app.opened_path));
  }
  const std::string version = ProfileString(ini, "Header", "VersionInfo");
  app.project_version = version;
  const std::string format = version.size() < 2 ? "V5" : version.substr(0, 2);
  const bool converted = EqualNoCaseMb(format, "V3");
  const bool short_version = version.size() <= 2;
  if (converted) ui.Box(0x40, kMsgConvertedProject, TextOf(app, kMsgConvertedProject));
  int32_t tool = ProfileInt(ini, "Option\\Int", "SelectedTool", 0);
  int32_t warning = 0, stack = 0;
  app.compiler_unsupported = tool == 1 || tool == 2;
  if (app.compiler_unsupported) {
    tool = 0;
  } else {
    // Valid kinds are 0 to 4.
    if (tool < 0 || tool > 4) tool = 0;
    warning = ProfileInt(ini, "Option\\Int", "WarningLevel", 0);
    stack = ProfileInt(ini, "Option\\Int", "b_STACKCALC", 0);
  }
  p.default_view = ProfileInt(ini, "Option\\Int", "DefaultView", 0);
  const std::string option_c = ProfileString(ini, "Option\\Str", "OptionC");
  bool added[5] = {};
  load_stored_sets(app, ini, false, added);
  const bool supported = !app.compiler_unsupported;
  if (supported) {
    p.compiler = tool;
    p.warning_level = warning;
    p.stackcalc = stack;
    p.option_c = option_c;
    take_compiler(app);
  }
  p.format_version = converted ? 3 : 5;
  const int k = p.compiler >= 0 && p.compiler < 5 ? p.compiler : 0;
  CompilerOptionSet& set = p.sets[k];
  app.message_language = set.Language;
  // The stored CPU stays selected (for every stored compiler, not only
  // KZ-V): a CPU added at the head is entry 0.
  if (added[k]) {
    set.SelectedCpu = 0;
  } else if (k == 0 || k == 3 || k == 4) {
    const std::string cpu = ProfileString(ini, CommonSection(k), "CpuType", k == 4 ? "QC47710" : "QC44027");
    auto it = std::find(set.CpuList.begin(), set.CpuList.end(), cpu);
    set.SelectedCpu = it == set.CpuList.end() ? 0 : static_cast<int32_t>(it - set.CpuList.begin());
  }
  if (!EqualNoCaseMb(ProfileString(ini, "Header", "FullPathName"), app.opened_path)) {
    ini.write_string("Header", "FullPathName", app.opened_path);
    ini.write_string("Header", "OutputDir", app.folder);
  }
  const int32_t srcs = BoundedCount(ini, ProfileInt(ini, "Elements\\Num", "SrcNum", 0));
  for (int32_t n = 1; n <= srcs; ++n) {
    std::string v = ProfileString(ini, "Elements\\Src", MakeIndexedKey("File", n));
    const size_t star = v.find('*');
    int kind = -1;
    if (star != std::string::npos) {
      const char c = star + 1 < v.size() ? v[star + 1] : '\0';
      kind = c == 'c' ? 1 : c == 'p' ? 0 : 5;
      v.resize(star);
    }
    NormalizePath(v);
    AddSource(app, v, kind);
  }
  const int32_t stks = BoundedCount(ini, ProfileInt(ini, "Elements\\Num", "StkNum", 0));
  for (int32_t n = 1; n <= stks; ++n) {
    std::string v = ProfileString(ini, "Elements\\Stk", MakeIndexedKey("File", n));
    const size_t dot = v.rfind('.');
    const size_t bs = v.rfind('\\');
    v = (dot == std::string::npos || (bs != std::string::npos && dot < bs) ? v : v.substr(0, dot)) + ".stk";
    p.stacks.push_back(v);
    app.all_files.emplace_back(v, 3);
  }
  const int32_t hs = BoundedCount(ini, ProfileInt(ini, "Elements\\Num", "HNum", 0));
  for (int32_t n = 1; n <= hs; ++n) AddHeader(app, ProfileString(ini, "Elements\\H", MakeIndexedKey("File", n)));
  if (supported) {
    const bool has_main = k == 0 || k == 3 || k == 4;
    read_lists(app, ini, has_main ? MainSection(k) : "", has_main, set);
    if (converted || short_version) set.LangLevel = std::min<int32_t>(set.LangLevel + 1, 2);
    if (k == 3) set.LangLevel = 2;
  }
  take_chip_of(app, k);
  BuildPredefinedMacros(app, set, k);
  app.current_set = k;
  return 1;
}

int checker_branch(AnaProjectApp& app, kzsettings::IniFile& ini, AnaProjectUi& ui) {
  AnaProjectSettings& p = app.project;
  const std::string version = ProfileString(ini, "BaseSection", "Version");
  bool added[5] = {};
  load_stored_sets(app, ini, true, added);
  int32_t kind = 0;
  if (version.find("V5") != std::string::npos) {
    const int32_t t = ProfileInt(ini, "Options", "Target", 0);
    kind = t == 0 ? 0 : t == 1 ? 4 : t == 2 ? 3 : t;
  }
  if (kind < 0 || kind > 4) kind = 0;
  p.compiler = kind;
  p.warning_level = 3;
  p.stackcalc = 0;
  p.default_view = 0;
  p.format_version = 5;
  const int32_t cn = BoundedCount(ini, ProfileInt(ini, "CSourceFile", "CFileCnt", 0));
  for (int32_t n = 0; n < cn; ++n) {
    const std::string s = MakeIndexedKey("CSourceFile\\CFile", n);
    std::string path = ProfileString(ini, s, "CLongName");
    NormalizePath(path);
    const std::string z = ProfileString(ini, s, "ZOpt");
    const int k = z.empty() ? -1 : EqualNoCaseMb(z, "c") ? 1 : EqualNoCaseMb(z, "p") ? 0 : 5;
    AddSource(app, path, k);
  }
  const int32_t hn = BoundedCount(ini, ProfileInt(ini, "HSourceFile", "HFileCnt", 0));
  for (int32_t n = 0; n < hn; ++n)
    AddHeader(app, ProfileString(ini, MakeIndexedKey("HSourceFile\\HFile", n), "HLongName"));
  p.option_c.clear();
  CompilerOptionSet& set = p.sets[kind];
  set.OtherOptions.clear();
  if (kind == 0 || kind == 4) {
    const char* main = kind == 0 ? "Options\\CompOptCcdrive" : "Options\\CompOptQcc817";
    for (int32_t n = 0;; ++n) {
      const std::string v = ProfileString(ini, main, MakeIndexedKey("OtherOption", n));
      if (v.empty()) break;
      set.OtherOptions.push_back(v);
    }
  }
  set.OtherOptCnt = static_cast<int32_t>(set.OtherOptions.size());
  take_compiler(app);
  take_chip_of(app, kind);
  app.message_language = set.Language;
  const bool v3 = ProfileString(ini, "BaseSection", "Version", "V5").find("V3") != std::string::npos;
  const char* name = kind == 3 ? (v3 ? "ANSI32CHK.opt" : "PANSI32CHK.opt")
                     : kind == 4 ? "PQCC817CHK.opt"
                                 : (v3 ? "CCDRIVECHK.opt" : "PCCDRIVECHK.opt");
  std::string file = app.folder;
  if (!HasTrailingBackslash(file)) file += '\\';
  file += name;
  app.current_set = kind;
  if (!IsExistingFile(file)) return 0;
  std::vector<std::string> lines;
  errno = 0;
  if (!ReadTextLines(NativeOf(file), lines)) {
    ReportFileException(FileCauseFromErrno(errno), file, ui, TextsOf(app));
    return 0;
  }
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return ScanOptionText(app, text, true);
}

// One -I folder as the scan takes it; empty when it is skipped.
std::string include_folder(const AnaProjectApp& app, std::string f, bool third) {
  for (char& c : f)
    if (c == '/') c = '\\';
  if (HasTrailingBackslash(f)) f.pop_back();
  if (f.rfind("..", 0) == 0) {
    f = app.folder + "\\" + f;
    NormalizePath(f);
  } else if (f == ".") {
    f = app.folder;
  } else if (f.rfind(".\\", 0) == 0) {
    f = app.folder + "\\" + f.substr(2);
    NormalizePath(f);
  } else if (!f.empty() && f[0] == '\\' && app.folder.rfind('\\', 0) != 0) {
    // A folder without a drive in a project on a drive is ambiguous. In a
    // project whose own folder has no drive the same form is the stored
    // form of an absolute folder (/home/me/inc): it stays.
    return {};
  }
  if (f.empty()) return {};
  if (f.size() == 2 && f[1] == ':') f += '\\';
  if (third && f.rfind("NF", 0) == 0) return {};
  return f;
}

}  // namespace

int ScanOptionText(AnaProjectApp& app, const std::string& text, bool checker) {
  const int k = app.project.compiler >= 0 && app.project.compiler < 5 ? app.project.compiler : 0;
  CompilerOptionSet& set = app.project.sets[k];
  set.IncludePaths.clear();
  set.Macros.clear();
  BuildPredefinedMacros(app, set, k);
  const char* const includes[] = {"-I \"", "-I\"", "-I"};
  for (int pi = 0; pi < 3; ++pi) {
    const std::string prefix = includes[pi];
    for (size_t pos = text.find(prefix); pos != std::string::npos; pos = text.find(prefix, pos + 1)) {
      size_t i = pos + prefix.size();
      if (i >= text.size()) break;
      if (text[i] == ' ' || text[i] == '"') continue;
      const char end = pi < 2 ? '"' : ' ';
      std::string f;
      while (i < text.size() && text[i] != end && text[i] != '\n') f += text[i++];
      f = include_folder(app, f, pi == 2);
      if (f.empty()) continue;
      auto slashed = [](std::string s) {
        for (char& c : s)
          if (c == '/') c = '\\';
        return s;
      };
      if (EqualNoCaseMb(slashed(f), slashed(app.standard_include)) ||
          EqualNoCaseMb(slashed(f), slashed(app.tool_include[k])) || FindPathInList(set.IncludePaths, f, false) >= 0)
        continue;
      set.IncludePaths.push_back(f);
    }
  }
  const char* const macros[] = {"-D \"", "-D\"", "-D", "-D "};
  for (int pi = 0; pi < 4; ++pi) {
    const std::string prefix = macros[pi];
    for (size_t pos = text.find(prefix); pos != std::string::npos; pos = text.find(prefix, pos + 1)) {
      size_t i = pos + prefix.size();
      if (i >= text.size()) break;
      if (text[i] == ' ' || text[i] == '"') continue;
      std::string m;
      if (checker) {
        while (i < text.size() && text[i] != '\n' && !(text[i] == '-' && i + 1 < text.size() && text[i + 1] == 'D'))
          m += text[i++];
        const size_t q = m.rfind('"');
        if (q != std::string::npos) m.erase(q, 1);
        while (!m.empty() && (m.back() == ' ' || m.back() == '\t')) m.pop_back();
      } else {
        char end = pi < 2 ? '"' : ' ';
        while (i < text.size() && text[i] != end && text[i] != '\n') {
          if (text[i] == '"' && end == ' ') end = '"';
          m += text[i++];
        }
        // A value in quotes keeps them; the quote that opened a quoted
        // switch belongs to its prefix, so its closing one is not kept.
        if (i < text.size() && text[i] == '"' && pi >= 2) m += '"';
      }
      // An empty -D is skipped; the scan goes on.
      if (m.empty()) continue;
      const std::string name = m.substr(0, m.find('='));
      if (FindListEntryByPrefix(set.Macros, name, false) >= 0 ||
          FindListEntryByPrefix(set.PredefinedMacros, name, false) >= 0)
        continue;
      set.Macros.push_back(m);
    }
  }
  app.current_set = k;
  return 1;
}

void SelectCompiler(AnaProjectApp& app, int kind) {
  if (kind < 0 || kind > 4) return;
  app.project.compiler = app.compiler = kind;
  app.current_set = kind;
  take_chip_of(app, kind);
  BuildPredefinedMacros(app, app.project.sets[kind], kind);
  app.message_language = app.project.sets[kind].Language;
}

void SelectCpu(AnaProjectApp& app, const std::string& cpu) {
  CompilerOptionSet& set = app.project.sets[app.current_set];
  set.SelectedCpu = SelectCpuInList(set, cpu);
  app.cpu_name = cpu;
  BuildPredefinedMacros(app, set, app.current_set);
}

int ImportIdeProject(AnaProjectApp& app, const std::string& path, AnaProjectUi& ui) {
  AnaProjectSettings& p = app.project;
  p.project_file = path;
  p.sources.clear();
  p.stacks.clear();
  // A new project's headers replace the last one's.
  p.headers.clear();
  app.all_files.clear();
  if (!IsExistingFile(path)) return -1;
  app.extension = GetFileExtension(path);
  const size_t bs = path.rfind('\\');
  std::string folder = bs == std::string::npos ? std::string() : path.substr(0, bs);
  if (!folder.empty() && folder.back() == ':') folder += '\\';
  const bool anp = EqualNoCaseMb(app.extension, "anp"), cpj = EqualNoCaseMb(app.extension, "cpj"),
             prj = EqualNoCaseMb(app.extension, "prj");
  if (!anp && !cpj && !prj) return -1;
  app.opened_path = path;
  app.folder = folder;
  p.output_dir = folder;
  app.base_name = RemoveExtension(GetFileNameFromPath(path));
  app.read_only = false;
  app.held_path.clear();
  kzsettings::IniFile ini(NativeOf(path));
  if (!anp) return cpj ? checker_branch(app, ini, ui) : ImportIdeProjectFile(app, ini, ui);
  const int r = analyser_branch(app, ini, ui);
  // The file as the open left it (the open writes keys of its own).
  app.held_path = kzsys::to_native(path);
  app.held_stamp = {};
  kzsys::stamp_path(app.held_path, app.held_stamp);
  return r;
}

int OpenProjectCommand(AnaProjectApp& app, const std::string& path, AnaProjectUi& ui) {
  AskToSaveModified(app, ui);
  const int r = ImportIdeProject(app, path, ui);
  if (r == -1) ui.Box(0x30, kMsgNotAProject, TextWith(app, kMsgNotAProject, path));
  else if (r == 0) ui.Box(0x40, kMsgImportOptionsMissing, TextOf(app, kMsgImportOptionsMissing));
  if (r == 2 || r == -1) return r;
  for (int k : {0, 3, 4}) app.compile_options[k] = CompileOptionsFromSet(app.project.sets[k]);
  if (EqualNoCaseMb(app.extension, "prj") && app.work.IdeOptionsImported == 1) {
    if (app.project.compiler == 0) ApplyImportedOptionsCcdrive(app.project.sets[0], app.compile_options[0]);
    else if (app.project.compiler == 4) ApplyImportedOptionsCcdrive817(app.project.sets[4], app.compile_options[4]);
  }
  app.modified = false;
  return r;
}

}  // namespace kzanalyser
