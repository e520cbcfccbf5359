// The checker's option model: compile option sets loaded from and saved to
// the settings, the compile and checker option lines (rules in README),
// and the files they are written to.
#include "kzchk/chkopt.h"

#include <unistd.h>

#include "kzchk/app.h"
#include "kzchk/optfiles.h"

namespace kzchk {
namespace {

// Indexed by target, like the other per-family choices. Both CompileLine and CheckOptionLine take
// the macro from here, so the compiler and the checker see the same one; families 0 and 2 share an
// entry.
const char* const kCompilerMacro[3] = {"__COMPILER_CCDRIVE__", "__COMPILER_QCC817__", "__COMPILER_CCDRIVE__"};
const char* const kSecKinds[5] = {"CODE", "INIT", "CONST", "DATA", "IO"};
// Indexed by a sec_type value, not by section. The set's default types 0, 2, 1, 2, 3 therefore
// make INIT and DATA both of type DATA.
const char* const kSecTypes[4] = {"CODE", "CONST", "DATA", "IO"};

std::string level_section(int target, int level) {
  static const char* const names[] = {"\\OptLev0", "\\OptLev1", "\\OptLev2", "\\OptLev3",
                                      "\\OptLev4", "\\OptLevZ", "\\OptLevP"};
  // Levels 5 and 6 map to OptLevZ and OptLevP. Any level outside 0..6 falls back to OptLev2, which
  // matches the level LoadLevel substitutes, so a bad stored level is loaded from and saved to the
  // same section.
  return std::string(family(target).cmp_section) + names[level >= 0 && level < 7 ? level : 2];
}

// The default of a level key at a level (the default settings' table).
int level_default(int target, const char* key, int level) {
  std::string k = key;
  // Both address keys default on for levels 0..4 and off for 5 and 6.
  if (k == "OptCodeAddress" || k == "OptDataAddress") return level < 5 ? 1 : 0;
  // Off in just one case: level 0 of family 0. Family 1 at level 0 still defaults to 1.
  if (k == "OptSchedule") return level == 0 && target == 0 ? 0 : 1;
  if (k == "OptAlias") return 1;
  if (k == "OptUnRoll") {
    // One entry per level, so level must already be within 0..6; LoadLevel corrects it before
    // asking. Levels 0, 1 and 5 default to no unrolling.
    static const int v[] = {0, 0, 1, 1, 1, 0, 1};
    return v[level];
  }
  return 0;
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// Reads a stored list: a count key, then items numbered from 0, such as User_Inc0 and User_Inc1.
// Empty items are dropped, so positions in the result can differ from the stored numbers. A zero
// or negative count gives an empty list.
std::vector<std::string> read_list(CheckerApp& app, const std::string& section, const char* count, const char* item) {
  std::vector<std::string> out;
  int n = app.ReadIntProjectOrProfile(section, count, 0);
  // The cap keeps a corrupt count in the settings from causing an almost endless run of reads.
  for (int i = 0; i < n && i < 10000; ++i) {
    std::string v = app.ReadStringProjectOrProfile(section, item + std::to_string(i), "");
    if (!v.empty()) out.push_back(v);
  }
  return out;
}

// Builds the checker's cpu switch by exact, case-sensitive match: KZ450 gives "--cpu kz450". A
// name not in the table gives an empty string, so no switch is added.
std::string cpu_switch(const std::string& chip) {
  static const char* const chips[] = {"KZ405", "KZ400", "KZ450", "KZ500", "KZ550"};
  for (const char* c : chips) {
    if (chip != c) continue;
    std::string s = "--cpu ";
    for (const char* p = c; *p; ++p) s += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    return s;
  }
  return {};
}

// Rewrites a file whole with text (deleted, created empty, written).
void rewrite(CheckerApp& app, const std::string& path, const std::string& text) {
  ::unlink(native(path).c_str());
  // Anything but 1 ends the rewrite here. The old file has been unlinked by then, so its former
  // text does not survive a failure.
  if (CreateEmptyFile(app, path) != 1) return;
  std::FILE* f = std::fopen(native(path).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

// In option-file mode the marked member's own files take the place of
// the project's (the member's compile file in its C form when it is C).
bool member_is_c(const CheckerApp& app) {
  // An override decides alone: "c" means C and any other non-empty value means not C, whatever the
  // file is called. Without one the extension decides, case-sensitively: main.c is C, while
  // main.cpp and main.C are not.
  if (app.current_override == "c") return true;
  if (!app.current_override.empty()) return false;
  const std::string& n = app.current_short_name;
  size_t dot = n.rfind('.');
  return dot != std::string::npos && n.substr(dot) == ".c";
}

}  // namespace

std::string CheckOptionFilePath(const CheckerApp& app, int target) {
  return app.option_file_mode() ? app.file_chk_opt_file[target] : app.chk_opt_file[target];
}

std::string CompileOptionFilePath(const CheckerApp& app, int target) {
  return app.option_file_mode() ? app.file_cmp_opt_file[target] : app.cmp_opt_file[target];
}

// Can be called on its own to switch levels: it replaces just the level_ fields and leaves
// optimize_level and the rest of the loaded set as they were.
void CompilerOptions::LoadLevel(int target, int level) {
  CompileOptionSet& s = sets_[target];
  // Must come before the section and the defaults are looked up, since level_default indexes a
  // table with this value.
  if (level < 0 || level > 6) level = 2;
  std::string lev = level_section(target, level);
  auto l = [&](const char* key) { return app_.ReadIntProjectOrProfile(lev, key, level_default(target, key, level)); };
  s.level_code_address = l("OptCodeAddress");
  s.level_data_address = l("OptDataAddress");
  s.level_static_data = l("OptStaticData");
  s.level_param = l("OptParam");
  // At level 0 alias and unroll are forced to 0 and any stored value is ignored. Save relies on
  // this and leaves those two keys alone at level 0.
  s.level_alias = level == 0 ? 0 : l("OptAlias");
  s.level_schedule = l("OptSchedule");
  s.level_unroll = level == 0 ? 0 : l("OptUnRoll");
  s.level_ne = l("OptNe");
}

void CompilerOptions::Load(int target) {
  CompileOptionSet& s = sets_[target];
  // Clears what an earlier Load left in this slot. It also restores the default section types,
  // which serve as fallbacks when the sec_type keys are read below.
  s = CompileOptionSet{};
  const std::string main = family(target).cmp_section;
  const std::string common = family(target).common_section;
  auto i = [&](const char* key, int def) { return app_.ReadIntProjectOrProfile(main, key, def); };
  s.exec_mode = i("ExecMode", 1);
  s.optimize_level = i("OptimizeLevel", 2);
  s.warning_level = i("WarningLevel", target == 2 ? 2 : 1);
  s.debug_info = i("DebugInfo", 0);
  s.default_option_file = i("DefaultOptionFile", 1);
  s.lang_sign_char = i("LangSignChar", 0);
  s.lang_sign_bit = i("LangSignBit", 0);
  s.lang_level = i("LangLevel", 0);
  s.lang_int_lib = i("LangIntLib", 1);
  s.output_sort = i("OutputSort", 0);
  for (int k = 0; k < 5; ++k) {
    s.sec_name[k] = app_.ReadStringProjectOrProfile(main, std::string("OutputSecName") + kSecKinds[k], kSecKinds[k]);
    s.sec_type[k] = app_.ReadIntProjectOrProfile(main, std::string("OutputSecType") + kSecKinds[k], s.sec_type[k]);
  }
  // DefaultChipForTarget returns the cpu type and leaves the matching core in app_.chip_core. The
  // core is copied out and the app's own value put back, so loading options does not change the
  // app's current chip. ANSI borrows the defaults of family 0.
  std::string chip_core_before = app_.chip_core;
  std::string default_cpu = app_.DefaultChipForTarget(target == 2 ? 0 : target);
  std::string default_core = app_.chip_core;
  app_.chip_core = chip_core_before;
  s.cpu_type = app_.ReadStringProjectOrProfile(common, "CpuType", "");
  // A stored but empty string counts as unset, here and for the chip.
  if (s.cpu_type.empty()) s.cpu_type = default_cpu;
  s.chip = app_.ReadStringProjectOrProfile(common, "Chip", "");
  if (s.chip.empty()) s.chip = default_core;
  // Needs optimize_level, so it has to follow the reads above.
  LoadLevel(target, s.optimize_level);
  // The user's include folders and macros live in the common section (the
  // IDE's option conversion puts them there); ANSI has its main one only.
  const std::string lists = target == 2 ? main : common;
  s.includes = read_list(app_, lists, "IPathCnt", "User_Inc");
  s.macros = read_list(app_, lists, "MacCnt", "User_Mac");
  // Unlike the includes and macros, these stay in the main section for all three families.
  s.others = read_list(app_, main, "OtherOptCnt", "OtherOption");
}

// Writes back the set as it stands, so Load should have filled it first; otherwise the struct's
// defaults replace the user's settings.
void CompilerOptions::Save(int target) {
  const CompileOptionSet& s = sets_[target];
  const std::string main = family(target).cmp_section;
  auto i = [&](const char* key, int v) { app_.WriteIntProjectOrProfile(main, key, v); };
  i("ExecMode", s.exec_mode);
  i("OptimizeLevel", s.optimize_level);
  i("WarningLevel", s.warning_level);
  i("DebugInfo", s.debug_info);
  i("DefaultOptionFile", s.default_option_file);
  i("LangSignChar", s.lang_sign_char);
  i("LangSignBit", s.lang_sign_bit);
  i("LangLevel", s.lang_level);
  i("LangIntLib", s.lang_int_lib);
  i("OutputSort", s.output_sort);
  app_.WriteStringProjectOrProfile(family(target).common_section, "CpuType", s.cpu_type);
  // Items past the new length are not removed here. If a list shrinks from three to one, the items
  // numbered 1 and 2 are left alone, and read_list ignores them because it stops at the count.
  auto list = [&](const std::string& sec, const char* count, const char* item, const std::vector<std::string>& v) {
    app_.WriteIntProjectOrProfile(sec, count, static_cast<int>(v.size()));
    for (size_t k = 0; k < v.size(); ++k) app_.WriteStringProjectOrProfile(sec, item + std::to_string(k), v[k]);
  };
  const std::string lists = target == 2 ? main : std::string(family(target).common_section);
  list(lists, "IPathCnt", "User_Inc", s.includes);
  list(lists, "MacCnt", "User_Mac", s.macros);
  list(main, "OtherOptCnt", "OtherOption", s.others);
  // Just the selected level's section is written; the keys of the other levels keep their values.
  std::string lev = level_section(target, s.optimize_level);
  auto l = [&](const char* key, int v) { app_.WriteIntProjectOrProfile(lev, key, v); };
  l("OptStaticData", s.level_static_data);
  l("OptSchedule", s.level_schedule);
  // At level 0 these fields hold zeros forced by LoadLevel, not the user's choice, so they are not
  // stored.
  if (s.optimize_level != 0) {
    l("OptAlias", s.level_alias);
    l("OptUnRoll", s.level_unroll);
  }
  // These keys are written for family 0 alone, the one family whose compile line uses them.
  if (target == 0) {
    l("OptCodeAddress", s.level_code_address);
    l("OptDataAddress", s.level_data_address);
    l("OptParam", s.level_param);
  }
  if (target == 1 && s.optimize_level != 0) l("OptNe", s.level_ne);
}

// Works purely on the loaded set plus the compiler's install folder. Every item is followed by a
// space, so the line ends in one.
std::string CompilerOptions::CompileLine(int target) const {
  const CompileOptionSet& s = sets_[target];
  bool kz = target == 0, kzv = target == 1, ansi = target == 2;
  std::vector<std::string> items;
  if (s.exec_mode == 1) items.push_back("-S");
  // Levels 0..4 give "-O 3" and the like, 5 and 6 become -K switches, and any other value adds no
  // optimisation switch.
  if (s.optimize_level >= 0 && s.optimize_level <= 4) items.push_back("-O " + std::to_string(s.optimize_level));
  else if (s.optimize_level == 5) items.push_back("-K SIZE");
  else if (s.optimize_level == 6) items.push_back("-K SPEED");
  items.push_back("-w " + std::to_string(s.warning_level));
  // ANSI ignores debug_info altogether.
  items.push_back(ansi ? "-Xdof" : s.debug_info == 1 ? "-g" : "-Xg");
  items.push_back("-cpu " + s.cpu_type);
  if (!ansi && s.default_option_file == 1) items.push_back("-Xdf");
  items.push_back("-B");
  std::string ci = const_cast<CheckerApp&>(app_).profile_string(family(target).cmp_section, "CompInsDir");
  // The user's folders go ahead of the compiler's own include folder.
  for (const std::string& inc : s.includes) items.push_back("-I " + quoted(inc));
  items.push_back("-I " + quoted(ci + (kzv ? "\\lib\\817\\include" : "\\lib\\604\\include")));
  items.push_back(std::string("-D ") + kCompilerMacro[target]);
  if (!ansi) {
    items.push_back("-D __CPU_" + s.chip + "__");
    items.push_back("-D __CPU_" + s.cpu_type + "__");
    items.push_back("-D __embedded_cplusplus");
    items.push_back("-D c_plusplus");
  }
  if (kz || ansi) items.push_back("-D __cplusplus");
  if (ansi) items.push_back("-D __STDC__");
  for (const std::string& m : s.macros) items.push_back("-D " + m);
  // ANSI takes a fixed language switch and skips the level, language and section switches of the
  // other branch.
  if (ansi) {
    items.push_back("-J c");
  } else {
    items.push_back(s.lang_sign_char == 0 ? "-K UCHAR" : "-K SCHAR");
    items.push_back(s.lang_sign_bit == 0 ? "-K UBIT" : "-K SBIT");
    // Level 0 and any unknown value select -J e.
    items.push_back(s.lang_level == 1 ? "-J t" : s.lang_level == 2 ? "-J c" : "-J e");
    if (kz && s.level_code_address == 1) items.push_back("-K LONGADDRESS=CODE");
    if (kz && s.level_data_address == 1) items.push_back("-K LONGADDRESS=DATA");
    if (s.lang_int_lib == 1) items.push_back("-K A1");
    // The sense is reversed here and for DCONST and varorder: the switch is added when the setting
    // is 0.
    if (kz && s.level_param == 0) items.push_back("-K SARG");
    if (s.level_static_data == 0) items.push_back("-K DCONST");
    if (kzv) items.push_back("-K NE" + std::to_string(s.level_ne));
    if (s.level_alias == 1) items.push_back("-K ALIAS");
    if (s.level_schedule == 1) items.push_back("-K SCHEDULE");
    if (s.level_unroll == 1) items.push_back("-K UNROLL");
    if (s.output_sort == 0) items.push_back("-varorder sort");
    for (int k = 0; k < 5; ++k) {
      // A stored type outside 0..3 is treated as 0 (CODE) so that it cannot index past kSecTypes.
      // With the defaults, INIT has type 2 and yields "-s INIT=INIT,DATA".
      int t = s.sec_type[k] >= 0 && s.sec_type[k] < 4 ? s.sec_type[k] : 0;
      items.push_back(std::string("-s ") + kSecKinds[k] + "=" + s.sec_name[k] + "," + kSecTypes[t]);
    }
  }
  // Free-form options go last, after all generated switches.
  for (const std::string& o : s.others) items.push_back(o);
  std::string line;
  for (const std::string& i : items) line += i + " ";
  return line;
}

// Load must have run for this target on the same object, because the line is built from the set in
// memory and not from the settings.
void CompilerOptions::Make(int target) {
  std::string line = CompileLine(target);
  if (app_.option_file_mode()) {
    // A member has one compile file per family, already in its C form
    // when the member is compiled as C.
    rewrite(app_, app_.file_cmp_opt_file[target], member_is_c(app_) ? CompileSwitchesToC(target, line) : line);
    // The project's own compile files stay untouched while a member's options are written.
    return;
  }
  rewrite(app_, app_.cmp_opt_file[target], line);
  rewrite(app_, app_.chg_cmp_opt_file[target], CompileSwitchesToC(target, line));
}

// Reads the settings directly, so it needs no CompilerOptions object and does not depend on Load.
std::string CheckOptionLine(CheckerApp& app, int target) {
  static const char* const first[3] = {"--cc ccdrive", "--cc ccdrive817", "--cc ansi32"};
  struct Check {
    const char* key;
    const char* sw;
    int kz_default, ansi_default;
    bool ansi;
  } checks[] = {
      {"CheckPorting", "--checker_quality_trans", 1, 0, true},
      {"CheckCodingMiss", "--checker_quality_miss", 1, 1, true},
      {"CheckConservative", "--checker_quality_mainte", 1, 0, true},
      {"CheckExtention", "--checker_extend_specification", 1, 0, true},
      {"CheckEmbedded", "--checker_quality_ecpp", 1, 1, true},
      {"CheckNonArch", "--checker_performance_no_archi", 1, 1, true},
      {"CheckArch", "--checker_performance_archi", 1, 0, false},
  };
  bool ansi = target == 2;
  const std::string sec = family(target).chk_section;
  std::string line = std::string(first[target]) + " -v -r ";
  if (target == 1) line += cpu_switch(app.ReadStringProjectOrProfile("Options\\OptCommon817", "Chip", "__CPU_KZ500__")) + " ";
  // Any non-zero HowToCheck turns on every check the family supports, whatever the single check
  // keys say.
  bool all = app.ReadIntProjectOrProfile(sec, "HowToCheck", 0) != 0;
  for (const Check& c : checks) {
    // Drops CheckArch for ANSI, even when all checks are on.
    if (ansi && !c.ansi) continue;
    if (all || app.ReadIntProjectOrProfile(sec, c.key, ansi ? c.ansi_default : c.kz_default) != 0)
      line += std::string(c.sw) + " ";
  }
  // The checker keeps its own include, macro and message lists in the check section, apart from
  // the compile options' lists.
  for (const std::string& inc : read_list(app, sec, "IPathCnt", "User_Inc")) line += "-I " + quoted(inc) + " ";
  std::string ci = app.profile_string(family(target).cmp_section, "CompInsDir");
  line += "-I " + quoted(ci + (target == 1 ? "\\lib\\817\\include" : "\\lib\\604\\include")) + " ";
  line += "-D " + quoted(kCompilerMacro[target]) + " ";
  if (!ansi) {
    // Same save and restore of chip_core as in Load; the default core must be read before the old
    // value is put back.
    std::string before = app.chip_core;
    std::string cpu_default = app.DefaultChipForTarget(target);
    std::string core_default = app.chip_core;
    app.chip_core = before;
    const std::string common = family(target).common_section;
    std::string chip = app.ReadStringProjectOrProfile(common, "Chip", "");
    std::string cpu = app.ReadStringProjectOrProfile(common, "CpuType", "");
    // With no Chip stored and a default core of KZ400, this adds -D "__CPU_KZ400__".
    line += "-D " + quoted("__CPU_" + (chip.empty() ? core_default : chip) + "__") + " ";
    line += "-D " + quoted("__CPU_" + (cpu.empty() ? cpu_default : cpu) + "__") + " ";
  }
  for (const std::string& m : read_list(app, sec, "MacCnt", "User_Mac")) line += "-D " + quoted(m) + " ";
  std::vector<std::string> msgs = read_list(app, sec, "MsgCnt", "Msg");
  // Messages are joined by commas into one switch, so 12 and 34 give "--Xmessage 12,34". An empty
  // list adds no switch.
  if (!msgs.empty()) {
    std::string list;
    for (const std::string& m : msgs) list += (list.empty() ? "" : ",") + m;
    line += "--Xmessage " + list + " ";
  }
  return line;
}

void WriteCheckOptionFile(CheckerApp& app, int target) {
  rewrite(app, CheckOptionFilePath(app, target), CheckOptionLine(app, target));
}

// In project mode the result has nine paths: three checker files, then a compile file and its C
// form per family. In option-file mode it has six. rewrite reports no result, so a path is listed
// even if its file could not be created.
std::vector<std::string> WriteOptionFiles(CheckerApp& app) {
  std::vector<std::string> wrote;
  for (int t = 0; t < 3; ++t) {
    WriteCheckOptionFile(app, t);
    wrote.push_back(CheckOptionFilePath(app, t));
  }
  CompilerOptions dlg(app);
  for (int t : {0, 1, 2}) {
    dlg.Load(t);
    dlg.Make(t);
    wrote.push_back(CompileOptionFilePath(app, t));
    if (!app.option_file_mode()) wrote.push_back(app.chg_cmp_opt_file[t]);
  }
  return wrote;
}

// The callbacks are stored in app and hold a reference to it, so app must stay at the same address
// while they are in use.
void InstallOptionWriters(CheckerApp& app) {
  app.regenerate_compile_options = [&app](int target) {
    // A fresh model for each call makes the files reflect the settings as they are stored at that
    // moment.
    CompilerOptions dlg(app);
    dlg.Load(target);
    dlg.Make(target);
  };
  app.regenerate_check_options = [&app](int target) { WriteCheckOptionFile(app, target); };
}

}  // namespace kzchk
