// The import of an IDE project and the conversion of its compiler options.
#include "kzchk/import.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <vector>

#include "kzchk/app.h"
#include "kzchk/idemacro.h"
#include "kzchk/optfiles.h"
#include "kzsettings/registry.h"

namespace kzchk {
namespace {

// Reads an IDE project, chooses target and chip, turns compiler switches into settings and adds
// the project's sources and their headers to the checker's members. ImportDadurizevProject first
// converts the project-wide options, then walks the member entries; a member with options of its
// own gets separate option files through SetMemberOptionFiles before ConvertMemberOptions runs for
// it. MemberNames keeps sets of the known names in step with the application's two name lists,
// which serves to skip repeated headers and to spot equal names. Much state passes through app,
// such as prj_file, current_override and the option file mode, so the order of setting and
// resetting matters.
const char* const kSourceExt[] = {".c", ".cpp", ".cxx", ".cc"};

bool has(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }

// The text after the first blank; the whole text when it has none.
std::string after_blank(const std::string& l) {
  size_t b = l.find(' ');
  return b == std::string::npos ? l : l.substr(b + 1);
}

// The text after the n-th blank; empty when there are fewer.
std::string after_blanks(const std::string& l, int n) {
  size_t at = 0;
  for (int i = 0; i < n; ++i) {
    at = l.find(' ', at);
    if (at == std::string::npos) return {};
    ++at;
  }
  return l.substr(at);
}

// A path that is not joined to the project folder: one with a drive, and a
// rooted one (native paths, network paths).
bool has_drive(const std::string& p) { return p.find(":\\") != std::string::npos || (!p.empty() && p[0] == '\\'); }

std::string file_name(const std::string& p) {
  size_t b = p.rfind('\\');
  return b == std::string::npos ? p : p.substr(b + 1);
}

// ok tells an unreadable file from an empty one, as both give no lines. The carriage return of a
// CRLF ending is removed, so callers can compare whole lines.
std::vector<std::string> read_lines(const std::string& path, bool& ok) {
  std::vector<std::string> lines;
  std::ifstream in(native(path), std::ios::binary);
  ok = static_cast<bool>(in);
  std::string l;
  while (ok && std::getline(in, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  return lines;
}

// A line that contains one of these texts is not copied to the OtherOption settings. A switch that
// gets its own conversion below has to be listed here too, or it would be stored twice. "-U" lines
// are listed although they have no setting: they just cancel "-D" lines.
const char* const kKnownOptions[] = {
    "-w ", "-O ", "-g", "-Xdof", "-INF STACK", "-cpu ", "-D", "-I ", "-B", "-K KERNIVA", "-K LONGADDRESS",
    "-K SHORTADDRESS", "-K SIZE", "-K SPEED", "-K SCHAR", "-K SBIT", "-J ", "-K NOINTLIB", "-K NOVOLATILE",
    "-K FCONST", "-INF LIST", "-K A1", "-K A4", "-K SARG", "-K DARG", "-K EOPT", "-K NOEOPT", "-K ALIAS",
    "-K NOALIAS", "-K SCHEDULE", "-K NOSCHEDULE", "-K UNROLL", "-K NOUNROLL", "-K LIB", "-K NOLIB", "-x ",
    "-xauto", "-U", "-K A8", "-K NE0", "-K NE1", "-K NE2", "-K GS", "-K NOSWPL", "-K PREDICATE",
    "-varorder sort", "-varorder normal", "-t ", "--no_auto_instantiation", "--old_for_init",
    "--alternative_tokens"};

// The compile option files of the targets from their settings, then their
// checker option files.
void RegenerateOptionFiles(CheckerApp& app, std::initializer_list<int> targets) {
  // Either callback may be unset and is then left out.
  if (app.regenerate_compile_options)
    for (int t : targets) app.regenerate_compile_options(t);
  if (app.regenerate_check_options)
    for (int t : targets) app.regenerate_check_options(t);
}

}  // namespace

// The dot belongs to the extension and case counts: ".cpp" is found, ".CPP" is not, so callers
// lower it first.
bool IsSourceExtension(const std::string& e) {
  for (const char* x : kSourceExt)
    if (e == x) return true;
  return false;
}

// Changes A to Z alone, whatever the locale; other bytes stay.
std::string Lower(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Target 1 with core KZ405 gives "__CPU_KZ405__". A core that is not in the target's table gives
// an empty text, upon which the import keeps the macro it had.
std::string ChipMacroOf(int target, const std::string& core) {
  static const char* const t0[] = {"KZ", "KZ80"};
  static const char* const t1[] = {"KZ400", "KZ405", "KZ450", "KZ500", "KZ550"};
  if (target == 0)
    for (const char* c : t0)
      if (core == c) return std::string("__CPU_") + c + "__";
  if (target == 1)
    for (const char* c : t1)
      if (core == c) return std::string("__CPU_") + c + "__";
  return {};
}

// --- the name index ----------------------------------------------------------------

MemberNames::MemberNames(CheckerApp& app) : app_(app) {
  const std::string& l = app.long_name_list;
  for (size_t at = 0, c; (c = l.find(',', at)) != std::string::npos; at = c + 1) long_.insert(l.substr(at, c - at));
  const std::string& s = app.short_name_list;
  for (size_t at = 0; at < s.size();) {
    size_t b = s.find(' ', at);
    if (b == std::string::npos) b = s.size();
    if (b > at) short_.insert(Lower(s.substr(at, b - at)));
    at = b + 1;
  }
}

// The set is sorted, so names with a common prefix lie side by side and the walk can stop at the
// first one without it. The prefix must already be in lower case.
bool MemberNames::HasShortPrefix(const std::string& prefix, const std::set<std::string>& except) const {
  for (auto it = short_.lower_bound(prefix); it != short_.end() && it->compare(0, prefix.size(), prefix) == 0; ++it)
    if (!except.count(*it)) return true;
  return false;
}

// Set and application list change together, here and in AddShort, in the form the constructor
// reads back.
void MemberNames::AddLong(const std::string& path) {
  long_.insert(path);
  app_.long_name_list += path + ",";
}

void MemberNames::AddShort(const std::string& name) {
  short_.insert(Lower(name));
  app_.short_name_list += " " + name;
}

// A header may share its base with a source, so "util.h" stays free beside "util.c". Beside
// another "util.h" or a "util.hpp" it becomes "util#1.h". If a known name already begins with
// "util#1", the next try builds on the last one and gives "util#1#2.h".
std::string MemberNames::UniqueHeaderName(const std::string& name) const {
  std::string n = name;
  size_t first_dot = n.find('.');
  std::string b = Lower(n.substr(0, first_dot));
  std::set<std::string> sources;
  for (const char* x : kSourceExt) sources.insert(b + x);
  if (!HasShortPrefix(b + ".", sources) && !HasShort(b)) return n;
  for (int k = 1;; ++k) {
    size_t dot = n.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : n.substr(dot);
    std::string stem = (dot == std::string::npos ? n : n.substr(0, dot)) + "#" + std::to_string(k);
    bool taken = HasShortPrefix(Lower(stem));
    n = stem + ext;
    if (!taken) return n;
  }
}

// --- option conversion -------------------------------------------------------------

void SetMemberOptionFiles(CheckerApp& app, const std::string& base, const std::string& ext) {
  const std::string dir = app.opt_c_dir;
  const char* const chk[3] = {"\\PCCDRIVECHK", "\\PQCC817CHK", "\\PANSI32CHK"};
  const char* const cmp[3] = {"\\PCCDRIVECMP", "\\PQCC817CMP", "\\PANSI32CMP"};
  for (int t = 0; t < 3; ++t) {
    app.file_chk_opt_file[t] = dir + chk[t] + base + ".opt";
    app.file_cmp_opt_file[t] = dir + cmp[t] + base + ".opt";
  }
  const std::string ctl = dir + "\\OptCtl" + base + ".ctl";
  // The member's name tells the option writers whether it is C.
  app.current_short_name = base + ext;
  app.SetOptionFileMode(ctl);
  // The override beats the extension: "a.cpp" with "c" counts as C, "a.c" with "p" does not.
  const bool as_c = (Lower(ext) == ".c" && app.current_override.empty()) || app.current_override == "c";
  for (int t = 0; t < 3; ++t) CreateOptionFileIfMissing(app, 0, t, app.file_chk_opt_file[t]);
  for (int t = 0; t < 3; ++t) {
    CreateOptionFileIfMissing(app, 1, t, app.file_cmp_opt_file[t]);
    if (as_c) ConvertCompileSwitchesToC(app, t, app.file_cmp_opt_file[t]);
  }
  // Default control settings go just into a file created here, so existing ones are kept.
  if (!file_exists(ctl) && CreateEmptyFile(app, ctl) == 1) WriteDefaultControlSettings(app, ctl);
  app.SetOptionFileMode(ctl);
}

// Translates an option file, one switch per line, into settings of the given target. A missing
// file is no error and returns 1 with the settings unchanged; one that exists but can't be read is
// reported and returns 0. For targets other than 0 and 1 the lines are read but no setting is
// written.
int ConvertMemberOptions(CheckerApp& app, int target, const std::string& file) {
  if (!file_exists(file)) return 1;
  bool ok = false;
  std::vector<std::string> lines = read_lines(file, ok);
  if (!ok) {
    ReportFileException(app, FileCauseOfErrno(errno), file);
    return 0;
  }
  const bool write = target == 0 || target == 1;
  const std::string C = target == 1 ? "Options\\CompOptQcc817" : "Options\\CompOptCcdrive";
  const std::string O = target == 1 ? "Options\\OptCommon817" : "Options\\OptCommon604";
  auto put = [&](const std::string& sec, const std::string& key, const std::string& v) {
    if (write) app.WriteSettingString(sec, key, v);
  };
  auto puti = [&](const std::string& sec, const std::string& key, int v) {
    if (write) app.WriteSettingInt(sec, key, v);
  };
  // The "-U" names are gathered ahead of the main loop, so they cancel a "-D" wherever it stands:
  // "-U DEBUG" drops both "-D DEBUG" and "-D DEBUG=1".
  std::vector<std::string> undefined;
  for (const std::string& l : lines)
    if (has(l, "-U")) undefined.push_back(after_blank(l));
  std::vector<std::string> inline_funcs;
  std::string inline_line, T;
  int i = 0, m = 0, o = 0;
  // Takes a copy of the line, since the macro in a quoted include path is expanded in place.
  for (std::string L : lines) {
    if (L.empty()) continue;  // a blank line is no option
    if (app.multi_project && has(L, "-I ")) {
      size_t q1 = L.find('"');
      size_t q2 = q1 == std::string::npos ? q1 : L.find('"', q1 + 1);
      if (q2 != std::string::npos && L[q1 + 1] == '%') {
        std::string p = L.substr(q1 + 1, q2 - q1 - 1);
        L.replace(q1 + 1, p.size(), ExpandFirstComponent(app, p));
      }
    }
    // T joins the lines with blanks, so the tests after the loop look at the whole file at once
    // and don't depend on the order of the switches.
    T += L + " ";
    if (has(L, "-I ")) {
      size_t q1 = L.find('"');
      size_t q2 = q1 == std::string::npos ? q1 : L.find('"', q1 + 1);
      // An include without a quoted path still takes a number, with an empty value.
      put(O, "User_Inc" + std::to_string(i++), q2 == std::string::npos ? std::string() : L.substr(q1 + 1, q2 - q1 - 1));
    } else if (has(L, "-D")) {
      std::string V = L.find(' ') == std::string::npos ? L.substr(2) : after_blank(L);
      std::string name = V.substr(0, V.find('='));
      bool dropped = false;
      for (const std::string& u : undefined) dropped = dropped || u == name;
      if (!dropped) put(O, "User_Mac" + std::to_string(m++), V);
    } else if (target == 0 && has(L, "-x ")) {
      std::string names = after_blank(L);
      // For target 0 one "-x" line may name several functions, so "-x f,g" gives f and g; for
      // target 1 the rest of the line is taken as one entry.
      for (size_t at = 0;;) {
        size_t c = names.find(',', at);
        inline_funcs.push_back(names.substr(at, c == std::string::npos ? std::string::npos : c - at));
        if (c == std::string::npos) break;
        at = c + 1;
      }
    } else if (target == 1 && has(L, "-x ")) {
      inline_funcs.push_back(after_blank(L));
    } else {
      bool known = false;
      for (const char* k : kKnownOptions) known = known || has(L, k);
      if (!known) {
        put(C, "OtherOption" + std::to_string(o++), L);
      } else {
        if (has(L, "-cpu ")) put(O, "CpuType", after_blank(L));
        if (has(L, "-xauto")) inline_line = after_blank(L);
      }
    }
  }
  if (write) {
    // The entries are numbered from 0, so each counter now equals the number written. The counts
    // are written at 0 as well.
    puti(O, "IPathCnt", i);
    puti(O, "MacCnt", m);
    puti(C, "OtherOptCnt", o);
    auto in = [&](const char* s) { return has(T, s) ? 1 : 0; };
    // Used for features that count as on unless their switch turns them off. The "-K " within the
    // searched text keeps "-K EOPT" from being found in "-K NOEOPT".
    auto notin = [&](const char* s) { return has(T, s) ? 0 : 1; };
    puti(C, "DebugInfo", in("-g"));
    puti(C, "StackInfo", in("-INF STACK"));
    // Without a "-w " switch the stored warning level stays; the language level below is treated
    // alike for "-J ".
    if (has(T, "-w ")) puti(C, "WarningLevel", in("-w 1"));
    puti(O, "CppComment", in("-B"));
    puti(C, "LangSignChar", in("-K SCHAR"));
    puti(C, "LangSignBit", in("-K SBIT"));
    if (has(T, "-J "))
      puti(C, "LangLevel", has(T, "-J c") ? 1 : has(T, "-J a") ? 2 : app.current_override == "c" ? 2 : 0);
    puti(C, "LangIntLib", notin("-K NOINTLIB"));
    puti(C, "LangVolatile", notin("-K NOVOLATILE"));
    if (target == 0) puti(C, "LangITRON", in("-K KERNIVA"));
    const int auto_inst = notin("--no_auto_instantiation");
    puti(C, "OutputAssembleList", in("-INF LIST"));
    puti(C, "OutputSort", in("-varorder normal"));
    puti(C, "OutputAutoInstantiation", auto_inst);
    // A template mode counts just when automatic instantiation is off; otherwise 0 is stored.
    puti(C, "OutputTemplate",
         auto_inst ? 0 : has(T, "-t used") ? 1 : has(T, "-t local") ? 2 : has(T, "-t all") ? 3 : 0);
    puti(C, "OutputOldForInit", in("--old_for_init"));
    puti(C, "OutputAlternativeTokens", in("--alternative_tokens"));
    if (has(T, "-O ")) {
      static const char* const switches[] = {"-O 0", "-O 1", "-O 2", "-O 3", "-O 4", "-K SIZE", "-K SPEED"};
      static const char* const sections[] = {"\\OptLev0", "\\OptLev1", "\\OptLev2", "\\OptLev3",
                                             "\\OptLev4", "\\OptLevZ", "\\OptLevP"};
      // The loop doesn't stop at the first match. "-O 2" with "-K SPEED" fills both the OptLev2
      // and the OptLevP section, and OptimizeLevel ends at 6, the last one written. Without any
      // "-O " the levels are left alone.
      for (int v = 0; v < 7; ++v) {
        if (!has(T, switches[v])) continue;
        puti(C, "OptimizeLevel", v);
        const std::string S = C + sections[v];
        const bool z = v == 5, p = v == 6;
        if (target == 0) {
          for (auto [sw, value] : {std::pair{"-K SHORTADDRESS", 0}, std::pair{"-K LONGADDRESS", 1}}) {
            size_t at = T.find(sw);
            if (at == std::string::npos) continue;
            // The five characters after the switch limit it to one half: "-K SHORTADDRESS=CODE"
            // sets the code address to 0 and leaves the data address. A plain switch sets both,
            // and as the long form is handled second, it wins where the two overlap.
            std::string after = T.substr(at + std::string(sw).size(), 5);
            if (after != "=DATA") puti(S, "OptCodeAddress", value);
            if (after != "=CODE") puti(S, "OptDataAddress", value);
          }
          puti(S, "OptFloating", in("-K FCONST"));
          puti(S, "OptStaticData", in("-K A4"));
          puti(S, "OptParam", in("-K DARG"));
          puti(S, "OptSchedule", notin("-K NOSCHEDULE"));
          if (v >= 1) {
            // The defaults turn with the level. Up to level 3 this needs "-K EOPT"; at 4 and above
            // it is on unless "-K NOEOPT" is given. The unroll and library settings follow the
            // same pattern with their own limits.
            puti(S, "OptEopt", v <= 3 ? in("-K EOPT") : notin("-K NOEOPT"));
            puti(S, "OptAlias", notin("-K NOALIAS"));
            puti(S, "OptUnRoll", (v == 1 || z) ? in("-K UNROLL") : notin("-K NOUNROLL"));
            puti(S, "OptInlineStdFunc", (v <= 3 || z) ? in("-K LIB") : notin("-K NOLIB"));
          }
        } else {
          puti(S, "OptStaticData", has(T, "-K A4") ? 1 : has(T, "-K A8") ? 2 : 0);
          puti(S, "OptFloating", in("-K FCONST"));
          const int schedule = notin("-K NOSCHEDULE");
          puti(S, "OptSchedule", schedule);
          // Written just when scheduling is on, so with "-K NOSCHEDULE" the stored value stays.
          if (schedule && v >= 1) puti(S, "OptGs", in("-K GS"));
          if (v >= 1) {
            puti(S, "OptNe", has(T, "-K NE1") ? 1 : has(T, "-K NE2") ? 2 : 0);
            puti(S, "OptEopt", in("-K EOPT"));
            puti(S, "OptAlias", notin("-K NOALIAS"));
            puti(S, "OptPredicate", in("-K PREDICATE"));
            puti(S, "OptInlineStdFunc", in("-K LIB"));
          }
          if (v >= 2) puti(S, "OptUnRoll", in("-K UNROLL"));
          if (v >= 2 && !z) puti(S, "OptSwpl", notin("-K NOSWPL"));
        }
        // Inlining is stored for level 1 and above, and in each section matched, as the lists
        // belong to the level and not to the file.
        if (v >= 1) {
          if (!inline_funcs.empty()) {
            for (size_t f = 0; f < inline_funcs.size(); ++f) put(S, "OptSpecifyFunc" + std::to_string(f), inline_funcs[f]);
            puti(S, "OptSpecifyFuncCnt", static_cast<int>(inline_funcs.size()));
            puti(S, "OptInlineFunc", 1);
            if (p) puti(S, "OptInlineAllFunc", 0);
          }
          if (has(T, "-xauto")) {
            put(S, "OptSpecifyLine", inline_line);
            puti(S, "OptInlineLine", 1);
          }
        }
      }
    }
  }
  RegenerateOptionFiles(app, {0, 1});
  return 1;
}

// --- the import --------------------------------------------------------------------

int ImportDadurizevProject(CheckerApp& app, const std::string& path) {
  // prj_file is switched to the IDE project twice in this function. It has to be back at the saved
  // value before SaveProject and on the early return.
  const std::string saved_prj_file = app.prj_file;
  app.import_store = std::make_unique<CIniKey>();
  app.prj_file = path;
  app.import_store->Load(native(path));
  const std::string data_file = IdeDataFile(app);
  std::string base = file_name(app.multi_project ? app.import_file : path);
  base = base.substr(0, base.rfind('.'));
  const std::string dir_sec = app.multi_project ? "DirInfo-" + app.import_prj_name : "DirInfo";
  std::string PRJ = app.ReadIdeProjectString("DirInfo", "PRJ", "");
  const std::string OPT = app.ReadIdeProjectString(dir_sec, "OPT", "");
  // Projects with PRJVer 1 or higher keep the CPU data per project, in a section that carries the
  // project's name.
  const std::string cpu_sec =
      app.ReadIdeProjectInt("Version", "PRJVer", 0) >= 1 ? "CPUTYPE-" + app.import_prj_name : "CPUTYPE";
  const std::string series = app.ReadIdeProjectString("CPUTYPE", "CpuSerise", "");
  std::string cpu_name = app.ReadIdeProjectString(cpu_sec, "CpuName", "");
  app.prj_file = saved_prj_file;

  // A series that contains "817" selects target 1; any other, and an empty one, selects 0.
  int target = series.find("817") != std::string::npos ? 1 : 0;
  app.WriteSettingInt("Options", "Target", target);
  app.current_target = target;
  app.SetActivePair(target);
  if (cpu_name.empty()) {
    app.ui().MessageBox(65433, app.String(65433), BoxIcon::none, BoxButtons::ok);
    app.current_target = target = 0;
    app.SetActivePair(0);
    cpu_name = app.DefaultChipForTarget(0);
  } else {
    std::string csv = app.ReadIdeProjectString(cpu_sec, "CsvFile", "");
    std::string kvtool = IdeEnvironmentValue(app, "KVTOOL");
    if (!csv.empty() && !kvtool.empty()) csv = kvtool + "\\" + csv;
    if (!file_exists(csv)) {
      // The IDE's own profile of the series, read through the application's
      // profile moved there for the moment.
      const std::string name = app.profile_name();
      // Version 60 is tried before 50 and the first key that exists is used. The loop leaves the
      // application's profile name and registry key changed, so both are set again after it.
      for (const char* version : {"60", "50"}) {
        const std::string key = std::string("Software\\Korvane\\Veltrix\\") + version + "\\Veltrix" + series + "\\Manager";
        if (app.registry().key_exists(kzsettings::Root::current_user, key) != kzsettings::Status::ok) continue;
        app.ChangeRegistryKey(std::string("Korvane\\Veltrix\\") + version);
        app.SetProfileName("Veltrix" + series);
        csv = app.profile().get_string("Manager", "csvfile", "");
        break;
      }
      app.SetProfileName(name);
      app.ChangeRegistryKey("Korvane\\Veltrix\\50");
    }
    // given separates a cancelled choice from a file that can't be read: both fall back to the
    // default chip, but just the second shows the message for it.
    bool given = true;
    if (!file_exists(csv)) {
      given = false;
      csv.clear();
      if (app.ui().MessageBox(65429, app.String(65429), BoxIcon::question, BoxButtons::ok_cancel) == kAnswerOk &&
          app.ui().ChooseFile(65430, csv))
        given = true;
    }
    bool opened = false;
    std::vector<std::string> rows = given ? read_lines(csv, opened) : std::vector<std::string>();
    if (!opened) {
      if (given) app.ui().MessageBox(65434, app.String(65434), BoxIcon::stop, BoxButtons::ok);
      cpu_name = app.DefaultChipForTarget(target);
    } else {
      bool found = false;
      for (const std::string& r : rows) {
        size_t c1 = r.find(',');
        // A row holds the chip name, its core and maybe more fields. A row whose first field is
        // the wanted name and whose second is KZ405 sets chip_core to KZ405 and, for target 1,
        // chip_macro to "__CPU_KZ405__". Rows without a comma are skipped.
        if (r.substr(0, c1) != cpu_name || c1 == std::string::npos) continue;
        size_t c2 = r.find(',', c1 + 1);
        app.chip_core = r.substr(c1 + 1, c2 == std::string::npos ? std::string::npos : c2 - c1 - 1);
        std::string macro = ChipMacroOf(target, app.chip_core);
        if (!macro.empty()) app.chip_macro = macro;
        found = true;
        break;
      }
      if (!found) {
        app.ui().MessageBox(65431, app.String(65431), BoxIcon::none, BoxButtons::ok);
        cpu_name = app.DefaultChipForTarget(target);
      }
    }
    const char* common = target == 1 ? "Options\\OptCommon817" : "Options\\OptCommon604";
    app.WriteSettingString(common, "Chip", app.chip_core);
    app.WriteSettingString(common, "CpuType", cpu_name);
  }

  std::string member_sec = "MEMBER", prj_marker, series_marker;
  if (app.multi_project) {
    PRJ = app.ReadIdeProjectString("DirInfo", "PRJ", "");
    member_sec = "MEMBER-" + app.import_prj_name;
    prj_marker = "Prj-" + app.import_prj_name;
    // The marker takes the last three characters of the series, so a name ending in 817 gives
    // "$CPUSERIES-817"; a shorter name is used whole.
    series_marker = "$CPUSERIES-" + (series.size() >= 3 ? series.substr(series.size() - 3) : series);
  }
  // The project's options come before those of its members. PRJ is joined directly, so it has to
  // bring its own trailing backslash.
  ConvertMemberOptions(app, target, PRJ + OPT + base + ".opc");

  bool data_ok = false;
  const std::vector<std::string> data = read_lines(data_file, data_ok);
  // Looks for "-Xdof" from the given line up to the next "$end" or the end of the data, and
  // returns 1 or 0.
  auto dof_after = [&](size_t from) {
    std::string text;
    for (size_t k = from; k < data.size() && data[k] != "$end"; ++k) text += data[k];
    return text.find("-Xdof") != std::string::npos ? 1 : 0;
  };
  // The block after "$0" holds the project's own switches; without that line the setting becomes
  // 0. An unreadable data file gives no lines, so it has the same effect and no member gets
  // options of its own.
  size_t start = 0;
  while (start < data.size() && data[start] != "$0") ++start;
  if (target == 0 || target == 1)
    app.WriteSettingInt(target == 1 ? "Options\\CompOptQcc817" : "Options\\CompOptCcdrive", "DefaultOptionFile",
                        start < data.size() ? dof_after(start) : 0);

  app.prj_file = path;
  const int n = app.ReadIdeProjectInt(member_sec, "F0", 0);
  std::string collisions;
  if (n > 0) {
    for (const std::string& f : {app.mem_l_file, app.mem_s_file}) {
      // Tests that both name lists can be opened for reading and appending, creating them if
      // needed, before the first member is added. A failure here therefore can't leave one list
      // ahead of the other.
      std::fstream s(native(f), std::ios::in | std::ios::out | std::ios::app);
      if (!s) {
        ReportFileException(app, FileCauseOfErrno(errno), f);
        app.prj_file = saved_prj_file;
        return 0;
      }
    }
    std::ofstream mem_l(native(app.mem_l_file), std::ios::binary | std::ios::app);
    std::ofstream mem_s(native(app.mem_s_file), std::ios::binary | std::ios::app);
    MemberNames names(app);
    const int plain_count = app.multi_project ? app.ReadIdeProjectInt("MEMBER", "F0", 0) : 0;
    for (int k = 1; k <= n; ++k) {
      std::string line = app.ReadIdeProjectString(member_sec, "F" + std::to_string(k), "");
      // The path is what follows the second blank, or the third in a multi-project file, so it may
      // hold blanks itself: "2 c src\a.c" gives "src\a.c".
      std::string mpath = after_blanks(line, app.multi_project ? 3 : 2);
      if (app.multi_project && !mpath.empty() && mpath[0] == '%') {
        std::string expanded = ExpandFirstComponent(app, mpath);
        // The path is the tail of the entry, so the expansion replaces exactly that tail.
        line.replace(line.size() - mpath.size(), mpath.size(), expanded);
        mpath = expanded;
      }
      const bool is_c = has(line, " c "), is_cpp = has(line, " cc ");
      const std::string fname = file_name(mpath);
      const size_t dot = fname.rfind('.');
      const std::string mbase = fname.substr(0, dot);
      const std::string ext = Lower(dot == std::string::npos ? std::string() : fname.substr(dot));
      std::string zopt;
      // An override is set just where language and extension disagree: "a.c" compiled by cc gives
      // "p", "a.cpp" compiled as c gives "c", and "a.c" compiled as c gives none.
      if (is_c) zopt = ext == ".c" ? "" : "c";
      if (is_cpp) zopt = (ext == ".cpp" || ext == ".cxx" || ext == ".cc") ? "" : "p";
      // Name and override are set before the conversion below, which reads the override for the
      // choice of C and for the language level.
      app.current_short_name = fname;
      app.current_override = zopt;
      if (mpath.empty() || (!is_c && !is_cpp)) continue;

      bool own = false;
      std::string out_name;
      if (!app.multi_project) {
        // The comma closes the path, so "a.c" is not found in an entry for "a.cpp".
        const std::string key = mpath + ",";
        for (const std::string& d : data) own = own || d.find(key) != std::string::npos;
      } else {
        bool in_block = false, after_marker = false;
        for (size_t d = 0; d < data.size() && !own; ++d) {
          const std::string& dl = data[d];
          // The search first needs the series marker, then within that block the project's marker,
          // and gives up at "$CPUSERIESEND". The same path under another series or ahead of the
          // project's marker is thus not taken.
          if (!in_block) {
            in_block = !series_marker.empty() && has(dl, series_marker.c_str());
            continue;
          }
          if (dl == "$CPUSERIESEND") break;
          if (!after_marker) after_marker = has(dl, prj_marker.c_str());
          if (!after_marker || !has(dl, ",0") || dl.size() < 3) continue;
          // Cuts one leading character and the two of ",0": "$a.c,0" has six characters, and three
          // from position 1 give "a.c".
          std::string named = ExpandFirstComponent(app, dl.substr(1, dl.size() - 3));
          if (named != mpath) continue;
          own = true;
          // The plain MEMBER section may give this path an output name, which then replaces the
          // base in the name of the ".opp" file.
          for (int j = 1; j <= plain_count; ++j) {
            std::string pl = after_blanks(app.ReadIdeProjectString("MEMBER", "F" + std::to_string(j), ""), 2);
            if (ExpandFirstComponent(app, pl) != mpath) continue;
            out_name = app.ReadIdeProjectString("MEMBER", "F" + std::to_string(j) + "-OutName", "");
            break;
          }
          SetMemberOptionFiles(app, mbase, ext);
          app.WriteSettingInt(target == 1 ? "Options\\CompOptQcc817" : "Options\\CompOptCcdrive", "DefaultOptionFile",
                              dof_after(d + 1));
          app.ClearOptionFileMode();
        }
      }
      if (own) {
        SetMemberOptionFiles(app, mbase, ext);
        ConvertMemberOptions(app, target, PRJ + OPT + (out_name.empty() ? mbase : out_name) + ".opp");
        app.ClearOptionFileMode();
      }
      std::string full = has_drive(mpath) ? mpath : PRJ + mpath;
      if (!file_exists(full)) continue;
      // In a multi-project import a source with an already known base is added all the same and
      // just gathered for the message at the end. Headers are renamed instead.
      if (app.multi_project && (names.HasShortPrefix(Lower(mbase) + ".") || names.HasShort(Lower(mbase))))
        collisions += full + "\n";
      // Index, list files and member table are updated together, so that the tests for later
      // members see this one.
      names.AddLong(full);
      mem_l << full << "\n";
      names.AddShort(fname);
      mem_s << fname << "\n";
      app.pending_override = zopt;
      app.members.AddFile(app, fname, full, true);
      if (own)
        if (ProjectFileEntry* e = app.members.Find(fname)) e->individual = 1;
      size_t cut = line.find(" cc ");
      if (cut == std::string::npos) cut = line.find(" c ");
      // The entry begins with the number of its dependencies, which stand in their own keys:
      // member 3 with "2" in front reads F3-1 and F3-2.
      std::string dcount = line.substr(0, cut);
      if (dcount != "0") {
        int d = std::atoi(dcount.c_str());
        for (int di = 1; di <= d; ++di) {
          std::string dep = after_blank(app.ReadIdeProjectString(member_sec, "F" + std::to_string(k) + "-" + std::to_string(di), ""));
          if (dep.empty()) continue;
          if (!has_drive(dep)) dep = PRJ + dep;
          // A header used by several sources is added once, with the first source that names it.
          if (!file_exists(dep) || names.HasLong(dep)) continue;
          std::string hname = names.UniqueHeaderName(file_name(dep));
          names.AddLong(dep);
          mem_l << dep << "\n";
          names.AddShort(hname);
          mem_s << hname << "\n";
          app.members.AddFile(app, hname, dep, false);
        }
      }
      // Ends this member's override, so that it does not reach conversions made after the loop.
      app.current_override.clear();
    }
    app.members.MarkFirstFile();
  }
  // The list streams went out of scope with the block above, so their text is written out before
  // the project is saved.
  app.prj_file = saved_prj_file;
  app.SaveProject();
  app.ui().BuildDeclarationTree();
  if (!collisions.empty()) {
    std::string text = app.String(65419);
    size_t at = text.find("%1");
    // If the message has no "%1", the names are put at its end and are not lost.
    if (at != std::string::npos) text.replace(at, 2, collisions);
    else text += collisions;
    app.ui().MessageBox(65419, text, BoxIcon::information, BoxButtons::ok);
  }
  if (app.current_target == 0 || app.current_target == 1) RegenerateOptionFiles(app, {app.current_target});
  return 1;
}

}  // namespace kzchk
