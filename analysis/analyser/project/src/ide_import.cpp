// The IDE branch of ImportIdeProject: one project (configuration) of an
// IDE project file, its CPU and chip through the CPU information file, its
// members as sources and headers, and the compiler options of its .opc and
// .dat files.
#include <algorithm>
#include <sstream>
#include <unordered_set>

#include "kzanalyser/anp_file.h"
#include "kzanalyser/globals.h"
#include "kzanalyser/ide_env.h"
#include "kzanalyser/paths.h"
#include "kzanalyser/project.h"
#include "kzsettings/ini.h"
#include "kzsettings/profile.h"
#include "kzsettings/registry.h"
#include "project_util.h"

namespace kzanalyser {

namespace {

// A colon in second place or a leading backslash decides: "C:\a.c" and "\a.c" are absolute,
// "src\a.c" and "/a.c" are not.
bool is_absolute(const std::string& p) { return (p.size() > 1 && p[1] == ':') || (!p.empty() && p[0] == '\\'); }

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  // An empty search text would match at every position and the loop below would not end.
  if (from.empty()) return;
  // The search goes on behind the inserted text, so a replacement that contains the searched text
  // is not expanded again.
  for (size_t p = 0; (p = text.find(from, p)) != std::string::npos; p += to.size()) text.replace(p, from.size(), to);
}

// A %(...) reference at the start of a path (up to its first backslash)
// replaced in the whole text when it expands to something.
void expand_leading_macro(const IdeEnvironment& env, const std::string& path, std::string& text) {
  if (path.empty() || path[0] != '%') return;
  // "%(P)\src\a.c" gives the reference "%(P)"; without a backslash the whole path is the
  // reference.
  const std::string ref = path.substr(0, path.find('\\'));
  const std::string value = env.ExpandIdeMacros(ref, {});
  if (!value.empty() && value != ref) replace_all(text, ref, value);
}

// The kind of a member letter: 0 C++, 1 C, 2 header, -2 nothing, 5 other.
int kind_of_letter(const std::string& l) {
  // The comparison is case-sensitive, and an empty letter falls through to 5.
  if (l == "c") return 1;
  if (l == "cc") return 0;
  if (l == "h" || l == "-") return 2;
  if (l == "m" || l == "f") return -2;
  return 5;
}

// The full paths and base names of the members taken so far (folded), so
// that a conflict is found without walking the list for every member.
class MemberIndex {
 public:
  // The header set of the import uses this folding too, so both sides compare paths alike.
  static std::string folded(const std::string& s) {
    std::string f = s;
    for (char& c : f) c = FoldAscii(c);
    return f;
  }
  // True when the path is there already or another source has its base name.
  bool conflict(const CSourcePathInfo& rec) const {
    // Ask before add() is called for the same record, or the record would conflict with itself.
    return paths_.count(folded(rec.full_path)) != 0 || bases_.count(folded(rec.base_name)) != 0;
  }
  void add(const CSourcePathInfo& rec) {
    paths_.insert(folded(rec.full_path));
    // Base names of headers stay out, so a header and a source may share one, while a\x.c and
    // b\x.c conflict.
    if (rec.kind == 0 || rec.kind == 1 || rec.kind == 5) bases_.insert(folded(rec.base_name));
  }

 private:
  std::unordered_set<std::string> paths_, bases_;
};

// Sets the CPU name together with the chip's name, index and macro, so that the four always match.
// Every family but 4 gets the second group.
void default_cpu(AnaProjectApp& app, int family, std::string& cpu) {
  if (family == 4) {
    cpu = "QC47710";
    app.chip_name = "KZ500";
    app.chip_index = 3;
    app.cpu_macro = "__CPU_KZ500__";
  } else {
    cpu = "QC44027";
    app.chip_name = "KZ";
    app.chip_index = 0;
    app.cpu_macro = "__CPU_KZ__";
  }
}

// The CPU information file of the project: "CsvFile" (macros expanded)
// below the IDE's KVTOOL entry, else the tool root; else the IDE's
// registry value "csvfile"; else the user's choice.
std::string cpu_info_file(AnaProjectApp& app, const kzsettings::IniFile& ini, const std::string& cpu_section,
                          const std::string& series, const IdeEnvironment& env, AnaProjectUi& ui, bool& expected) {
  std::string csv = env.ExpandIdeMacros(ProfileString(ini, cpu_section, "CsvFile"), {});
  std::string file;
  if (!csv.empty()) {
    if (is_absolute(csv)) {
      file = csv;
    } else {
      // The tool root stands unless the first KVTOOL entry has a value; an empty entry ends the
      // search and keeps the tool root.
      std::string base = app.tool_root;
      for (uint32_t n = 0, c = env.GetIdeEnvironmentCount(); n < c; ++n) {
        std::string name, value;
        env.GetIdeEnvironmentEntry(n, name, value);
        if (name == "KVTOOL") {
          if (!value.empty()) base = value;
          break;
        }
      }
      if (!HasTrailingBackslash(base)) base += '\\';
      file = base + csv;
    }
  }
  if (!IsExistingFile(file) && app.registry != nullptr) {
    // The IDE keeps the file of a series in its own settings; its key is
    // read here without changing the application's own profile key.
    for (const char* version : {"60", "50"}) {
      const std::string key = std::string("Software\\Korvane\\Veltrix\\") + version + "\\Veltrix" + series;
      // The first version key that exists decides, 60 before 50, even when its "csvfile" value
      // turns out empty.
      if (app.registry->key_exists(kzsettings::Root::current_user, key) != kzsettings::Status::ok) continue;
      kzsettings::Profile profile(*app.registry, key);
      file = profile.get_string_cp932("Manager", "csvfile", "");
      break;
    }
  }
  // Tells the caller that there is a file to read. It stays false when the user declines, so that
  // no second message about an unreadable file follows the one shown here.
  expected = IsExistingFile(file);
  if (!expected) {
    file.clear();
    if (ui.Box(0x31, kMsgCpuFileMissing, TextOf(app, kMsgCpuFileMissing)) == 1 &&
        ui.ChooseFile(TextOf(app, kMsgCpuFileFilter), file) == 1 && !file.empty())
      expected = true;
  }
  return file;
}

// The compiler's lines of the option data file (those of the chosen
// configuration's block when it has one), joined; false when the file
// cannot be read.
bool option_data_text(const std::string& dat, const std::string& configuration, std::string& joined) {
  std::vector<std::string> lines;
  if (!ReadTextLines(NativeOf(dat), lines)) return false;
  size_t from = 0;
  // A configuration without a block of its own leaves the start at 0, so the first "$0" of the
  // whole file is used.
  if (!configuration.empty())
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == "$Prj-" + configuration) {
        from = i;
        break;
      }
  bool in = false;
  for (size_t i = from; i < lines.size(); ++i) {
    // The "$0" line opens the part and is not joined itself; the closing "$end" is. Lines are
    // joined without a separator, which is enough for the substring searches the caller makes.
    if (!in) {
      in = lines[i] == "$0";
      continue;
    }
    joined += lines[i];
    if (lines[i] == "$end") break;
  }
  return true;
}

}  // namespace

// Returns -1 when no project can be determined and 2 when the user chooses none, both before
// anything in app is changed. Without a usable option file it returns 0, with the CPU and the
// members already imported; otherwise the result of ScanOptionText.
int ImportIdeProjectFile(AnaProjectApp& app, const kzsettings::IniFile& ini, AnaProjectUi& ui) {
  AnaProjectSettings& p = app.project;
  // The project choice.
  const int32_t version = ProfileInt(ini, "Version", "PRJVer", 0);
  std::string name;
  // Without a positive version the file has no named projects: the name stays empty, the plain
  // section names are read and member lines have one field less.
  if (version > 0) {
    const int32_t count = ProfileInt(ini, "PrjInfo", "Count", 0);
    if (count <= 0) return -1;
    if (count == 1) {
      name = ProfileString(ini, "PrjInfo", "PrjInfo-0");
    } else {
      std::vector<std::string> names;
      for (int32_t n = 0; n < count; ++n) names.push_back(ProfileString(ini, "PrjInfo", MakeIndexedKey("PrjInfo-", n)));
      if (ui.ChooseProject(names, ProfileString(ini, "PrjInfo", "Active"), name) == 0) return 2;
    }
    if (name.empty()) return -1;
    app.chosen_project = name;
  }
  // A project named "Release" reads from "CPUTYPE-Release", "MEMBER-Release" and
  // "DirInfo-Release".
  const std::string suffix = name.empty() ? std::string() : "-" + name;
  IdeContext ctx;
  ctx.project_file = app.opened_path;
  ctx.configuration = name;
  ctx.tool_root = app.tool_root;
  ctx.japanese_ui = app.message_language == 0 && app.japanese_environment;
  kzsettings::Registry& registry = app.registry ? *app.registry : kzsettings::Registry::user();
  IdeEnvironment env(registry, ctx);

  // Compiler, CPU and chip.
  p.compiler = 0;
  const std::string series = ProfileString(ini, "CPUTYPE", "CpuSerise", "604");
  for (int k : {0, 3, 4}) {
    InitCpuLists(p.sets[k], k);
    LoadOptionSet(p.sets[k], k, ini, {app.japanese_environment, app.opened_path, {}});
  }
  if (series.find("604") != std::string::npos) p.compiler = 0;
  // Tested last, so 817 wins if the text holds both numbers; a series with neither keeps compiler
  // 0.
  if (series.find("817") != std::string::npos) p.compiler = 4;
  p.format_version = 5;
  std::string cpu = ProfileString(ini, "CPUTYPE" + suffix, "CpuName");
  if (cpu.empty() && !suffix.empty()) cpu = ProfileString(ini, "CPUTYPE", "CpuName");
  if (cpu.empty()) {
    ui.Box(0x30, kMsgNoCpuName, TextOf(app, kMsgNoCpuName));
    // Without a CPU name the series no longer counts: compiler and default CPU both go back to 0.
    p.compiler = 0;
    default_cpu(app, 0, cpu);
  } else {
    bool expected = false;
    const std::string file = cpu_info_file(app, ini, "CPUTYPE" + suffix, series, env, ui, expected);
    // The family steers the chip lookup and the defaults only; 816 belongs to family 4 here
    // without changing p.compiler.
    const int family = series.find("817") != std::string::npos || series.find("816") != std::string::npos ? 4 : 0;
    std::vector<std::string> lines;
    if (file.empty() || !ReadTextLines(NativeOf(file), lines)) {
      if (expected) ui.Box(0x30, kMsgCpuFileUnreadable, TextOf(app, kMsgCpuFileUnreadable));
      default_cpu(app, family, cpu);
    } else {
      std::string chip;
      for (const std::string& l : lines) {
        const size_t c1 = l.find(',');
        // The first line whose first field equals the CPU name decides, even if it names no chip.
        // From "QC44027,KZ,1" the commas at 7 and 10 cut out "KZ"; without a second comma the chip
        // runs to the end of the line.
        if (l.substr(0, c1) != cpu) continue;
        if (c1 != std::string::npos) chip = l.substr(c1 + 1, l.find(',', c1 + 1) - c1 - 1);
        break;
      }
      if (chip.empty()) {
        ui.Box(0x30, kMsgCpuNotFound, TextOf(app, kMsgCpuNotFound));
        default_cpu(app, family, cpu);
      } else {
        app.chip_name = chip;
        ChipMacroAndIndex(chip, family, app.cpu_macro, app.chip_index);
      }
    }
  }
  // Bound only now, because the branches above may still change p.compiler.
  CompilerOptionSet& set = p.sets[p.compiler];
  set.ChipIndex = app.chip_index;
  // The name may have been replaced by default_cpu, so the selection has to follow it.
  set.SelectedCpu = SelectCpuInList(set, cpu);
  app.cpu_name = cpu;
  p.warning_level = 3;
  p.stackcalc = 0;
  p.default_view = 0;

  // Members.
  const std::string member = "MEMBER" + suffix;
  std::vector<std::string> conflicts;
  MemberIndex members;
  // Files the application already holds take part in the conflict check.
  for (const CSourcePathInfo& m : app.all_files) members.add(m);
  std::unordered_set<std::string> headers;  // the header list, folded ('/' read as '\\')
  for (std::string h : p.headers) {
    for (char& c : h)
      if (c == '/') c = '\\';
    headers.insert(MemberIndex::folded(h));
  }
  // Takes one member: makes its path full, then drops it, adds it as a header or adds it as a
  // source, by its letter.
  auto take = [&](const std::string& letter, std::string path) {
    const int kind = kind_of_letter(letter);
    // A relative path that is not found as it stands is placed below the project folder: with the
    // folder C:\p, ".\src/a.c" becomes "C:\p\src\a.c".
    if (!IsExistingFile(path) && !is_absolute(path)) {
      if (path.rfind(".\\", 0) == 0) path.erase(0, 2);
      path = app.folder + "\\" + path;
      for (char& c : path)
        if (c == '/') c = '\\';
    }
    NormalizePath(path);
    if (kind == -2) return;
    if (kind == 2) {
      // A header listed twice is added once and is not reported as a conflict.
      if (headers.insert(MemberIndex::folded(path)).second) {
        AddHeader(app, path);
        members.add(app.all_files.back());
      }
      return;
    }
    CSourcePathInfo rec(path, kind);
    // A conflicting source is added all the same; the list only feeds the message shown after the
    // loop.
    if (members.conflict(rec)) conflicts.push_back(path);
    members.add(rec);
    AddSource(app, path, kind);
  };
  bool end = false;
  for (int32_t n = 0; !end; ++n) {
    std::string v = ProfileString(ini, member, MakeIndexedKey("F", n));
    // The numbering has to be without gaps: the first missing or empty entry ends the list.
    if (v.empty()) break;
    std::vector<std::string> f;
    size_t pos = 0;
    // With a named project, "2 c x src\a.c" splits into "2", "c" and "x", and the path starts at
    // position 6. Only the leading fields are split off, so spaces within the path survive.
    const int fields = name.empty() ? 2 : 3;
    for (int i = 0; i < fields && pos != std::string::npos; ++i) {
      const size_t sp = v.find(' ', pos);
      f.push_back(v.substr(pos, sp == std::string::npos ? std::string::npos : sp - pos));
      pos = sp == std::string::npos ? sp : sp + 1;
    }
    if (pos == std::string::npos) continue;  // no path: the line count, a bad line
    std::string path = v.substr(pos);
    if (!name.empty()) {
      // The macro is replaced in the whole line, so the path has to be cut out again, behind the
      // third space.
      expand_leading_macro(env, path, v);
      path = v.substr(v.find(' ', v.find(' ', v.find(' ') + 1) + 1) + 1);
    }
    // Text that is no number gives 0, which means no continuation entries.
    const int32_t count = std::atoi(f[0].c_str());
    std::string letter = f[1];
    take(letter, path);
    // Continuations of F0 are F0-1, F0-2 and so on, each with a letter and a path. A missing one
    // ends the whole member list, not just this group.
    for (int32_t m = 1; m <= count; ++m) {
      const std::string c = ProfileString(ini, member, "F" + std::to_string(n) + "-" + std::to_string(m));
      if (c.empty()) {
        end = true;
        break;
      }
      const size_t sp = c.find(' ');
      // An entry without a space is a bare path: it takes the letter of the entry before it and
      // closes the group.
      if (sp == std::string::npos) {
        take(letter, c);
        break;
      }
      letter = c.substr(0, sp);
      take(letter, c.substr(sp + 1));
    }
  }
  if (!conflicts.empty())
    ShowMessageList(0x40, kMsgSourceConflict, TextOf(app, kMsgSourceConflict), conflicts, nullptr, ui, ui);
  p.default_view = 0;
  set.LangLevel = 0;
  // The application keeps its own copies of these settings, so they are refreshed once the
  // project's values are final.
  app.compiler = p.compiler;
  app.warning_level = p.warning_level;
  app.stackcalc = p.stackcalc;
  app.message_language = set.Language;
  app.current_set = p.compiler;

  // Compiler options.
  std::string opt = env.ExpandIdeMacros(ProfileString(ini, "DirInfo" + suffix, "OPT"), {});
  if (opt.empty() && !suffix.empty()) opt = ProfileString(ini, "DirInfo", "OPT");
  if (opt.empty()) return 0;
  // With OPT "obj" and the base name "app", the file is obj\app.opc below the project folder.
  std::string opc = is_absolute(opt) ? opt : app.folder + "\\" + opt;
  if (!HasTrailingBackslash(opc)) opc += '\\';
  opc += app.base_name + ".opc";
  if (!IsExistingFile(opc)) return 0;
  std::vector<std::string> lines;
  // Cleared so that a value left by an earlier call is not reported as the cause of this failure.
  errno = 0;
  if (!ReadTextLines(NativeOf(opc), lines)) {
    ReportFileException(FileCauseFromErrno(errno), opc, ui, TextsOf(app));
    return 0;
  }
  // All -U names are collected before any -D is judged, since a -U may stand behind the -D it
  // cancels.
  std::vector<std::string> undefined;
  for (const std::string& l : lines) {
    const std::vector<std::string> w = SwitchWords(l);
    if (w.empty() || w[0].rfind("-U", 0) != 0) continue;
    // Both "-UFOO" and "-U FOO" give FOO.
    undefined.push_back(w[0].size() > 2 ? w[0].substr(2) : w.size() > 1 ? w[1] : std::string());
  }
  std::string text;
  for (std::string l : lines) {
    std::vector<std::string> w = SwitchWords(l);
    if (!w.empty() && w[0].rfind("-I", 0) == 0 && !name.empty()) {
      const size_t q1 = l.find('"'), q2 = q1 == std::string::npos ? q1 : l.find('"', q1 + 1);
      // Only the quoted path of an -I line is examined for a leading macro; l is a copy, so the
      // lines read stay unchanged.
      if (q2 != std::string::npos) expand_leading_macro(env, l.substr(q1 + 1, q2 - q1 - 1), l);
    }
    if (w.empty() || w[0].rfind("-D", 0) != 0) {
      text += l + "\n";
      continue;
    }
    std::string macro = w[0].size() > 2 ? w[0].substr(2) : w.size() > 1 ? w[1] : std::string();
    // "-DFOO=1" is reduced to FOO for the comparison, and the line is dropped when FOO was
    // undefined anywhere in the file.
    macro = macro.substr(0, macro.find('='));
    if (std::find(undefined.begin(), undefined.end(), macro) == undefined.end()) text += l + "\n";
  }
  std::string joined;
  // When the .dat file cannot be read, both flags keep the values they already had.
  if (option_data_text(ChangeExtension(app.opened_path, "dat"), name, joined)) {
    set.DefaultOptionFile = joined.find("-Xdof") != std::string::npos;
    set.StackInfo = joined.find("-INF STACK") != std::string::npos;
  }
  // This reads the option file itself, whereas ScanOptionText gets the text filtered and expanded
  // above.
  app.work.IdeOptionsImported = ReadIdeOptionFile(p.compiler, NativeOf(opc), set, app.work);
  return ScanOptionText(app, text, false);
}

}  // namespace kzanalyser
