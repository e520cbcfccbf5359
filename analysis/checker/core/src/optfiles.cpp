// The default option files of the checker and the compilers, their C
// form, the option control file of a member, and the file error report.
#include "kzchk/optfiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "kzchk/app.h"
#include "kzsettings/ini.h"
#include "kzsettings/profile.h"
#include "kzsys/drives.h"

namespace kzchk {
namespace {

// String ids of the file exception causes 0..14.
constexpr int kCauseStrings[15] = {65143, 65144, 65152, 65153, 65154, 65155, 65156, 65157,
                                   65158, 65159, 65145, 65146, 65147, 65148, 65149};

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// Indexed by target number 0..2 in BuildCheckerSwitches and default_compile_line. Targets 0 and 2
// share one macro, so the macro alone does not tell them apart.
const char* const kCompilerMacro[3] = {"__COMPILER_CCDRIVE__", "__COMPILER_QCC817__", "__COMPILER_CCDRIVE__"};

// The CPU switch of KZ-V from the exact chip name.
std::string cpu_switch(const std::string& chip) {
  // The match is exact and case sensitive, and a name outside this list yields an empty string
  // instead of a switch.
  static const char* const chips[] = {"KZ405", "KZ400", "KZ450", "KZ500", "KZ550"};
  for (const char* c : chips) {
    if (chip == c) {
      std::string s = "--cpu ";
      // The cast to unsigned char keeps the argument in the range std::tolower accepts. "KZ405"
      // ends as "--cpu kz405".
      for (const char* p = c; *p; ++p) s += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
      return s;
    }
  }
  return {};
}

// Writes text at position 0 of the existing file, without truncating it.
bool write_in_place(CheckerApp& app, const std::string& path, const std::string& text, bool truncate) {
  // Without truncate there is no O_CREAT, so a missing file fails with ENOENT and is reported as
  // cause 2. Bytes beyond the new text also stay in that mode. CreateOptionFileIfMissing therefore
  // makes the file empty before it calls a builder.
  int fd = ::open(native(path).c_str(), O_RDWR | (truncate ? O_CREAT | O_TRUNC : 0), 0644);
  if (fd < 0) {
    ReportFileException(app, FileCauseOfErrno(errno), path);
    return false;
  }
  size_t done = 0;
  // pwrite may take fewer bytes than asked, so done serves both as the offset into text and as the
  // file position. With 100 bytes and a first write of 60, the second asks for 40 at offset 60.
  // Empty text skips the loop and counts as success.
  while (done < text.size()) {
    ssize_t n = ::pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (n <= 0) {
      // errno is kept before close, which may overwrite it.
      int e = errno;
      ::close(fd);
      ReportFileException(app, FileCauseOfErrno(e), path);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  return true;
}

}  // namespace

// Turns an errno value into the cause number that ReportFileException uses as an index into
// kCauseStrings. Several errors share a cause, and one not listed becomes 1. Causes 7, 8 and 14
// are valid there but do not come out of this mapping.
int FileCauseOfErrno(int err) {
  switch (err) {
    case 0: return 0;
    case ENOENT: return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return 5;
    case EBADF: return 6;
    case ESPIPE: return 9;
    case EIO: return 10;
    case ETXTBSY:
    case EBUSY: return 11;
    case ENOLCK:
    case EDEADLK: return 12;
    case ENOSPC:
    case EDQUOT: return 13;
    default: return 1;
  }
}

// A cause outside 0..14 has no table entry. The range test keeps the index inside the array, and
// the box then comes up with id 0 and empty text.
void ReportFileException(CheckerApp& app, int cause, const std::string& file) {
  std::string text;
  int id = 0;
  if (cause >= 0 && cause <= 14) {
    id = kCauseStrings[cause];
    text = app.String(id);
    // The file as the person's path.
    const std::string shown = kzsys::shown_path(file);
    // The search goes on behind the inserted path, so a path that itself contains "%1" is not
    // expanded again and cannot keep the loop running.
    for (size_t at = text.find("%1"); at != std::string::npos; at = text.find("%1", at + shown.size()))
      text.replace(at, 2, shown);
  }
  app.ui().MessageBox(id, text, BoxIcon::exclamation, BoxButtons::ok);
}

// Returns 1 on success and 0 after the error was reported. O_TRUNC empties a file that already
// exists, so a caller that wants to keep old content must test for it first, as
// CreateOptionFileIfMissing does.
int CreateEmptyFile(CheckerApp& app, const std::string& path) {
  int fd = ::open(native(path).c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    ReportFileException(app, FileCauseOfErrno(errno), path);
    return 0;
  }
  ::close(fd);
  return 1;
}

// Does two things for one target: writes the switch line into the option file, then stores the
// matching check settings. The target indexes the tables directly without a range test, so it must
// be 0, 1 or 2.
int BuildCheckerSwitches(CheckerApp& app, int target, const std::string& path) {
  static const char* const first[3] = {"--cc ccdrive", "--cc ccdrive817", "--cc ansi32"};
  static const char* const all_checks[] = {"--checker_quality_trans", "--checker_quality_miss",
                                           "--checker_quality_mainte", "--checker_extend_specification",
                                           "--checker_quality_ecpp", "--checker_performance_no_archi",
                                           "--checker_performance_archi"};
  static const char* const ansi_checks[] = {"--checker_quality_miss", "--checker_quality_ecpp",
                                            "--checker_performance_no_archi"};
  static const char* const include_folder[3] = {"\\lib\\604\\include", "\\lib\\817\\include", "\\lib\\604\\include"};
  std::string line = std::string(first[target]) + " -v -r ";
  if (target == 1) {
    std::string sw = cpu_switch(app.ReadStringProjectOrProfile("Options\\OptCommon817", "Chip", "__CPU_KZ500__"));
    line += sw + " ";
  }
  // Target 2 gets three of the seven quality and performance switches; the other two targets get
  // them all.
  if (target == 2)
    for (const char* c : ansi_checks) line += std::string(c) + " ";
  else
    for (const char* c : all_checks) line += std::string(c) + " ";
  // The installation folder comes from the profile section of the target's family. With "C:\cc"
  // and target 1 the switch becomes -I "C:\cc\lib\817\include"; the quotes keep a folder with
  // blanks in one piece.
  std::string ci = app.profile_string(family(target).cmp_section, "CompInsDir");
  line += "-I " + quoted(ci + include_folder[target]) + " ";
  line += "-D " + quoted(kCompilerMacro[target]) + " ";
  if (target == 0) line += "-D " + quoted("__CPU_KZ__") + " -D " + quoted("__CPU_QC44101__") + " ";
  if (target == 1) line += "-D " + quoted("__CPU_KZ500__") + " -D " + quoted("__CPU_QC47501__") + " ";
  // write_in_place has already reported a failure. The settings below are then left as they were,
  // and the result is 1 here too.
  if (!write_in_place(app, path, line, false)) return 1;

  const std::string sec = family(target).chk_section;
  int lang = app.japanese_resources ? 0 : 1;
  bool ansi = target == 2;
  struct Kv {
    const char* key;
    int value;
  } values[] = {{"HowToCheck", 0},
                {"Language", lang},
                {"CheckPorting", ansi ? 0 : 1},
                {"CheckExtention", ansi ? 0 : 1},
                {"CheckCodingMiss", 1},
                {"CheckConservative", ansi ? 0 : 1},
                {"CheckPortingMode", 0},
                {"CheckPortingModeType", 0},
                {"CheckNonArch", 1},
                {"CheckArch", 1},
                {"CheckEmbedded", 1}};
  for (const Kv& kv : values) {
    // Target 2 has no CheckArch entry, so ten of the eleven keys are written for it and a value
    // already stored under that key stays untouched.
    if (ansi && std::string(kv.key) == "CheckArch") continue;
    app.WriteIntProjectOrProfile(sec, kv.key, kv.value);
  }
  return 1;
}

namespace {

// The items of a default compile option file.
std::string default_compile_line(CheckerApp& app, int target) {
  std::string ci = app.profile_string(family(target).cmp_section, "CompInsDir");
  std::vector<std::string> items;
  // The spelling and the single blank inside each item matter: CompileSwitchesToC finds switches
  // such as "-J e" and "-D c_plusplus" by their exact text.
  if (target == 0) {
    items = {"-S", "-O 2", "-w 1", "-Xg", "-cpu QC44101", "-Xdf", "-B", "-I " + quoted(ci + "\\lib\\604\\include"),
             std::string("-D ") + kCompilerMacro[0], "-D __CPU_KZ__", "-D __CPU_QC44101__",
             "-D __embedded_cplusplus", "-D c_plusplus", "-D __cplusplus", "-K UCHAR", "-K UBIT", "-J e",
             "-K LONGADDRESS=CODE", "-K LONGADDRESS=DATA", "-K A1", "-K SARG", "-K DCONST", "-K ALIAS",
             "-K SCHEDULE", "-K UNROLL", "-varorder sort", "-s CODE=CODE,CODE", "-s INIT=INIT,DATA",
             "-s CONST=CONST,CONST", "-s DATA=DATA,DATA", "-s IO=IO,IO"};
  } else if (target == 1) {
    items = {"-S", "-O 2", "-w 1", "-Xg", "-cpu QC47501", "-Xdf", "-B", "-I " + quoted(ci + "\\lib\\817\\include"),
             std::string("-D ") + kCompilerMacro[1], "-D __CPU_KZ500__", "-D __CPU_QC47501__",
             "-D __embedded_cplusplus", "-D c_plusplus", "-K UCHAR", "-K UBIT", "-J e", "-K A1", "-K DCONST",
             "-K NE0", "-K ALIAS", "-K SCHEDULE", "-K UNROLL", "-varorder sort", "-s CODE=CODE,CODE",
             "-s INIT=INIT,DATA", "-s CONST=CONST,CONST", "-s DATA=DATA,DATA", "-s IO=IO,IO"};
  } else {
    items = {"-S", "-O 2", "-w 2", "-Xdof", "-cpu QC44101", "-B", "-I " + quoted(ci + "\\lib\\604\\include"),
             std::string("-D ") + kCompilerMacro[2], "-D __cplusplus", "-D __STDC__", "-J c"};
  }
  std::string line;
  // The last item gets a blank as well. CompileSwitchesToC searches for defines with their
  // trailing blank, so without it a define at the end of the line would not be found.
  for (const std::string& i : items) line += i + " ";
  return line;
}

// The default compile settings of KZ or KZ-V, into the settings (ctl null)
// or, as texts, into a member's option control file.
void write_default_compile_settings(CheckerApp& app, int target, kzsettings::IniFile* ctl) {
  const std::string main = family(target).cmp_section;
  const bool control_file = ctl != nullptr;
  auto put = [&](const std::string& section, const std::string& key, const std::string& value) {
    // This one test decides where a value goes, so the sequence below serves both destinations and
    // their defaults cannot drift apart.
    if (control_file) {
      ctl->write_string(section, key, value);
    } else {
      app.WriteStringProjectOrProfile(section, key, value);
    }
  };
  auto put_int = [&](const std::string& section, const std::string& key, int value) {
    // The control file takes its numbers as texts, while the settings get them as integers.
    if (control_file) put(section, key, std::to_string(value));
    else app.WriteIntProjectOrProfile(section, key, value);
  };
  int lang = app.japanese_resources ? 0 : 1;
  put_int(main, "Language", lang);
  put_int(main, "ExecMode", 1);
  put_int(main, "OptimizeLevel", 2);
  // The CPU type belongs to the family's common section rather than its compile section, and it is
  // left out of a control file.
  if (!control_file) put(family(target).common_section, "CpuType", target == 0 ? "QC44101" : "QC47501");
  put_int(main, "WarningLevel", 1);
  put_int(main, "DebugInfo", 0);
  put_int(main, "DefaultOptionFile", 1);
  put_int(main, "StackInfo", 0);
  put_int(main, "LangSignChar", 0);
  put_int(main, "LangSignBit", 0);
  put_int(main, "LangLevel", 0);
  put_int(main, "LangIntLib", 1);
  put_int(main, "LangVolatile", 1);
  if (target == 0) put_int(main, "LangITRON", 0);
  put_int(main, "OutputCComment", 0);
  put_int(main, "OutputAssembleList", 0);
  put_int(main, "OutputSort", 0);
  static const char* const kinds[] = {"CODE", "INIT", "CONST", "DATA", "IO"};
  // Runs parallel to kinds. INIT, at index 1, gives OutputSecTypeINIT = 2, and the loop after it
  // gives OutputSecNameINIT = "INIT".
  static const int types[] = {0, 2, 1, 2, 3};
  for (int i = 0; i < 5; ++i) put_int(main, std::string("OutputSecType") + kinds[i], types[i]);
  for (const char* k : kinds) put(main, std::string("OutputSecName") + k, k);

  static const char* const levels[] = {"\\OptLev0", "\\OptLev1", "\\OptLev2", "\\OptLev3",
                                       "\\OptLev4", "\\OptLevZ", "\\OptLevP"};
  // The level keys in the order each family (and the control file for
  // KZ-V) writes them; a "*" key is not written at level 0.
  static const char* const kz_keys[] = {"OptCodeAddress", "OptDataAddress", "OptStaticData", "OptParam",
                                        "OptFloating", "*OptEopt", "*OptAlias", "OptSchedule", "*OptUnRoll",
                                        "*OptInlineStdFunc", "*OptInlineFunc", "*OptInlineAllFunc",
                                        "*OptInlineLine", "*OptSpecifyLine"};
  static const char* const kzv_keys[] = {"OptStaticData", "OptFloating", "*OptNe", "*OptEopt", "*OptAlias",
                                         "OptSchedule", "*OptGs", "*OptUnRoll", "*OptSwpl", "*OptPredicate",
                                         "*OptInlineStdFunc", "*OptInlineFunc", "*OptInlineAllFunc",
                                         "*OptInlineLine", "*OptSpecifyLine"};
  static const char* const kzv_control_keys[] = {"OptStaticData", "OptFloating", "*OptEopt", "*OptAlias",
                                                 "OptSchedule", "*OptUnRoll", "*OptInlineStdFunc",
                                                 "*OptInlineFunc", "*OptInlineAllFunc", "*OptInlineLine",
                                                 "*OptSpecifyLine", "*OptNe", "*OptGs", "*OptSwpl", "*OptPredicate"};
  // These four tables are indexed by the position in levels: 0..4 for OptLev0 to OptLev4, 5 for
  // OptLevZ and 6 for OptLevP. At OptLevZ, for example, OptEopt is 1 while OptUnRoll is 0. A new
  // level needs an entry in each table and a higher bound in the loop below.
  static const int eopt[] = {0, 0, 0, 0, 1, 1, 1};
  static const int unroll[] = {0, 0, 1, 1, 1, 0, 1};
  static const int inline_std[] = {0, 0, 0, 0, 1, 0, 1};
  static const int inline_all[] = {0, 0, 0, 0, 0, 0, 1};
  auto value = [&](const std::string& k, int l) {
    // The address options are 1 for OptLev0 to OptLev4 and 0 for OptLevZ and OptLevP.
    if (k == "OptCodeAddress" || k == "OptDataAddress") return l < 5 ? 1 : 0;
    if (k == "OptEopt") return eopt[l];
    if (k == "OptAlias" || k == "OptSwpl") return 1;
    // Scheduling is off in one case, KZ at level 0; KZ-V has it on at level 0 too.
    if (k == "OptSchedule") return l == 0 && target == 0 ? 0 : 1;
    if (k == "OptUnRoll") return unroll[l];
    if (k == "OptInlineStdFunc") return inline_std[l];
    if (k == "OptInlineAllFunc") return inline_all[l];
    // Keys without a rule above, such as OptStaticData, OptFloating or OptNe, are 0 at the levels
    // where they are written.
    return 0;
  };
  std::vector<const char*> keys;
  // The two KZ-V lists hold the same fifteen keys and differ in order alone, so a key added to one
  // belongs in the other as well.
  if (target == 0) keys.assign(std::begin(kz_keys), std::end(kz_keys));
  else if (control_file) keys.assign(std::begin(kzv_control_keys), std::end(kzv_control_keys));
  else keys.assign(std::begin(kzv_keys), std::end(kzv_keys));
  for (int l = 0; l < 7; ++l) {
    std::string s = main + levels[l];
    for (const char* key : keys) {
      bool not_at_lev0 = key[0] == '*';
      // The star is a marker and not part of the key: "*OptNe" is stored as "OptNe". Because
      // starred keys are skipped at level 0, KZ writes six of its fourteen keys there.
      std::string k = not_at_lev0 ? key + 1 : key;
      if (not_at_lev0 && l == 0) continue;
      // Written as text to either destination, unlike the other level keys, which go through
      // put_int.
      if (k == "OptSpecifyLine") put(s, k, "30");
      else put_int(s, k, value(k, l));
    }
  }
}

}  // namespace

// For target 2 the file is created or emptied as needed, and no settings are stored. For targets 0
// and 1 the file must exist, and the default settings follow once the line has been written.
int BuildCompileSwitches(CheckerApp& app, int target, const std::string& path) {
  std::string line = default_compile_line(app, target);
  if (!write_in_place(app, path, line, target == 2)) return 1;
  if (target != 2) write_default_compile_settings(app, target, nullptr);
  return 1;
}

// Works on text alone and touches no file. For target 0, "-J e -D c_plusplus -K A1 " becomes "-J a
// -K A1 ". The removed defines include their trailing blank, so no double blanks are left behind.
// Target 1 keeps a __cplusplus define if one is present.
std::string CompileSwitchesToC(int target, const std::string& line) {
  std::string s = line;
  auto replace_all = [&](const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
  };
  if (target != 2) replace_all("-J e", "-J a");
  if (target == 0 || target == 1) {
    replace_all("-D __embedded_cplusplus ", "");
    replace_all("-D c_plusplus ", "");
  }
  if (target == 0 || target == 2) replace_all("-D __cplusplus ", "");
  return s;
}

// Has two modes. With a base path, the base file is converted into the target file and stays
// unchanged itself. With an empty base path, the target file is converted in place. Returns 1 on
// success and 0 after an error was reported.
int ConvertCompileSwitchesToC(CheckerApp& app, int target, const std::string& target_path,
                              const std::string& base_path) {
  if (!base_path.empty()) {
    std::ifstream in(native(base_path), std::ios::binary);
    if (!in) {
      // A stream that fails to open need not set errno, so ENOENT stands in for 0; otherwise the
      // message would be the one for cause 0.
      ReportFileException(app, FileCauseOfErrno(errno ? errno : ENOENT), base_path);
      return 0;
    }
    std::string out, line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // getline drops the line break and none is put back, so the lines run together: "-S " and
      // "-B " become "-S -B ". The trailing blank of a line is what separates its last switch from
      // the next line.
      out += CompileSwitchesToC(target, line);
    }
    return write_in_place(app, target_path, out, false) ? 1 : 0;
  }
  std::ifstream in(native(target_path), std::ios::binary);
  if (!in) {
    ReportFileException(app, FileCauseOfErrno(errno ? errno : ENOENT), target_path);
    return 0;
  }
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string c = CompileSwitchesToC(target, line);
    if (c == line) continue;
    // The reader is closed before the same path is opened again with truncation.
    in.close();
    return write_in_place(app, target_path, c, true) ? 1 : 0;
  }
  // Reached when no line changes, as in a file already in C form or an empty one. The file is then
  // not rewritten.
  return 1;
}

// Without an open project nothing is written, and the result is still 1. The check settings cover
// all three targets, the compile settings targets 0 and 1.
int WriteDefaultControlSettings(CheckerApp& app, const std::string& path) {
  if (!app.prj_open) return 1;
  kzsettings::IniFile f(native(path));
  // The writes that follow are bracketed by hold_writes and release_writes, so a new early return
  // in between would have to release them first.
  f.hold_writes();
  std::string lang = app.japanese_resources ? "0" : "1";
  for (int target = 0; target < 3; ++target) {
    bool ansi = target == 2;
    const std::string sec = family(target).chk_section;
    // These defaults differ from those of BuildCheckerSwitches: CheckArch is 0 here and 1 there,
    // and CheckNonArch is 0 here for targets 0 and 1.
    const std::pair<const char*, std::string> values[] = {
        {"HowToCheck", "0"},        {"Language", lang},         {"CheckPorting", ansi ? "0" : "1"},
        {"CheckExtention", ansi ? "0" : "1"}, {"CheckCodingMiss", "1"}, {"CheckConservative", ansi ? "0" : "1"},
        {"CheckPortingMode", "0"},  {"CheckPortingModeType", "0"}, {"CheckNonArch", ansi ? "1" : "0"},
        {"CheckArch", "0"},         {"CheckEmbedded", "1"}};
    for (const auto& [k, v] : values) {
      if (ansi && std::string(k) == "CheckArch") continue;
      f.write_string(sec, k, v);
    }
  }
  write_default_compile_settings(app, 0, &f);
  write_default_compile_settings(app, 1, &f);
  f.release_writes();
  return 1;
}

// Returns -1 when the file exists and is left alone, 0 on failure, and otherwise what the builder
// returns. Kind 0 builds checker switches, kind 1 compile switches, and any other kind the C form,
// the one case that uses base.
int CreateOptionFileIfMissing(CheckerApp& app, int kind, int target, const std::string& path,
                              const std::string& base) {
  if (file_exists(path)) return -1;
  // The file has to exist before the builders run, since write_in_place without truncation does
  // not create it.
  if (CreateEmptyFile(app, path) != 1) return 0;
  if (kind == 0) return BuildCheckerSwitches(app, target, path);
  if (kind == 1) return BuildCompileSwitches(app, target, path);
  return ConvertCompileSwitchesToC(app, target, path, base);
}

}  // namespace kzchk
