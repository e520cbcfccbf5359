// Compiler families: codes, folders, switches and default option sets.
#include "kzanalyser/compiler.h"

#include <sys/stat.h>

#include <cstdio>

#include "kzanalyser/paths.h"
#include "kzsettings/ini.h"
#include "kzsettings/profile.h"
#include "kzsys/drives.h"

namespace kzanalyser {

namespace {

// Guard for the codes and per-kind arrays, which have five entries: 0 to 4 pass, -1 and 5 do not.
// An unchecked kind would index past them.
bool valid(int kind) { return kind >= 0 && kind < kCompilerKinds; }

void add_backslash(std::string& s) {
  if (!HasTrailingBackslash(s)) s += '\\';
}

// The native form is what stat needs; a path that converts to nothing counts as no folder. stat
// follows links, so a link to a folder passes as well.
bool is_folder(const std::string& win) {
  std::string native = kzsys::to_native(win);
  struct stat sb;
  return !native.empty() && ::stat(native.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode);
}

// Pads each row to the longest name in table plus 3, so the labels form one column. With
// c_plusplus (10) and __embedded_cplusplus (20) in the table, c_plusplus gets 13 blanks and its
// label starts after 23 characters. The width comes from table rather than rows, so lists of fewer
// names keep the same column. Rows must come from table: one more than 3 characters longer than
// its longest name would wrap the unsigned subtraction.
std::string macro_rows(const std::vector<std::string>& table, const std::vector<std::string>& rows,
                       const std::string& label) {
  size_t longest = 0;
  for (const std::string& n : table) longest = std::max(longest, n.size());
  std::string out;
  for (const std::string& r : rows) out += "\r\n" + r + std::string(longest + 3 - r.size(), ' ') + label;
  return out;
}

}  // namespace

// Never returns null, even for a kind out of range, so callers can append the result to a
// std::string unchecked.
const char* FamilyCode(int kind) {
  static const char* const codes[] = {"604", "733", "352", "ANSI", "817"};
  return valid(kind) ? codes[kind] : "";
}

// ANSI uses the KZ family's folder and file names. FamilyCode still tells the two apart, which
// keeps their settings sections separate.
const char* FileCode(int kind) { return kind == kKindANSI ? "604" : FamilyCode(kind); }

// Stem of the project sections that write_project_defaults fills; the optimisation levels and
// memory models are subsections below it. WriteDefaultOptions skips that step for ANSI.
const char* OptionSectionStem(int kind) {
  static const char* const stems[] = {"Options\\CompOptCcdrive", "Options\\CompOptQcc733", "Options\\CompOptQcc352",
                                      "", "Options\\CompOptCcdrive817"};
  return valid(kind) ? stems[kind] : "";
}

// Folds the five kinds onto three list places and back. Kinds 1 and 4 share place 1, kinds 2 and 3
// share place 2; the way back picks 4 and 3. So 4 gives 1 and returns as 4, while 1 stays 1 and
// returns as 4: the two directions are not inverses for the HALDA kinds.
int MapCompilerKind(int kind, bool to_list) {
  if (to_list) {
    if (kind == 3) return 2;
    if (kind == 4) return 1;
    return kind;
  }
  if (kind == 1) return 4;
  if (kind == 2) return 3;
  return kind;
}

// Takes the compiler folder from the first source that has one: the profile's CompilerDir, the
// tool root, then the program's own folder without its bin part. The environment entries and the
// default include folder all derive from that choice, so they must be rebuilt when tool_root or
// english_texts changes.
void InitCompilerSet(AnaState& state, kzsettings::Profile& profile, int kind) {
  if (!valid(kind)) return;
  CompilerSet& set = state.compilers[kind];
  // Starts from an empty set, so user_env and include_dirs are dropped too; whatever fills those
  // has to run after this.
  set = CompilerSet{};
  std::string section = std::string("Options\\") + FamilyCode(kind);
  std::string dir = profile.get_string_cp932(section, "CompilerDir", "");
  if (dir.empty()) dir = state.tool_root;
  if (dir.empty()) {
    dir = state.program_dir;
    while (HasTrailingBackslash(dir)) dir.pop_back();
    // At most one tail is cut, and the comparison minds the case, so \BIN stays. The backslash in
    // each tail keeps a folder such as \mybin whole.
    for (const char* tail : {"\\bin", "\\dbin"}) {
      std::string t = tail;
      if (dir.size() >= t.size() && dir.compare(dir.size() - t.size(), t.size(), t) == 0) {
        dir.resize(dir.size() - t.size());
        break;
      }
    }
  }
  set.compiler_dir = dir;
  static const char* const inc_vars[] = {"INC604", "INC733", "INC352", "INCA32", "INC817"};
  std::string root = dir;
  // root gets the backslash for joining, while KVTOOL and compiler_dir keep the folder as it was
  // found.
  add_backslash(root);
  set.tool_env.push_back("KVTOOL=" + dir);
  // The variable goes by kind, the folder by FileCode. With C:\KV, kind 1 gives
  // INC733=C:\KV\lib\733\include, and ANSI gives INCA32=C:\KV\lib\604\include.
  set.tool_env.push_back(std::string(inc_vars[kind]) + "=" + root + "lib\\" + FileCode(kind) + "\\include");
  set.tool_env.push_back(std::string("KVLANG=") + (state.english_texts ? "ASCII" : "SJIS"));
  set.default_include = root + "lib\\" + FileCode(kind) + "\\include";
}

// Builds on tool_root, not on the set's compiler_dir, so the result can differ from
// default_include when the profile names another folder. out is filled even when the folder does
// not exist and 0 is returned.
int GetDefaultIncludeFolder(const AnaState& state, std::string& out, int kind) {
  out = state.tool_root;
  add_backslash(out);
  out += std::string("lib\\") + FileCode(kind) + "\\include";
  return is_folder(out) ? 1 : 0;
}

// ANSI shares the KZ macro, as it shares the KZ files. A kind out of range gives an empty string.
std::string MakeCompilerMacro(int kind) {
  switch (kind) {
    case kKindKZ:
    case kKindANSI: return "__COMPILER_CCDRIVE__";
    case kKindHalda16: return "__COMPILER_QCC733__";
    case kKindHalda8: return "__COMPILER_QCC352__";
    case kKindKZV: return "__COMPILER_QCC817__";
    default: return {};
  }
}

std::string MakeCpuMacro(const std::string& cpu) { return "__CPU_" + cpu + "__"; }

// A selection of -1 cast to size_t becomes a huge index, so the range test turns it away like an
// index past the end.
std::optional<std::string> MakeCpuMacroFromList(const std::vector<std::string>& list, size_t selected) {
  if (list.empty() || selected >= list.size()) return std::nullopt;
  return MakeCpuMacro(list[selected]);
}

// Joins the folders into one piece of command line, each in quotes so that blanks in a name
// survive. The set's own folders come before the built-in one, so a header found there wins over
// one of the same name in the default folder.
std::string MakeIncludeOptions(const AnaState& state, int kind, bool use_analyser_folder) {
  if (!valid(kind)) return {};
  std::string out;
  for (const std::string& folder : state.options[kind].includes) {
    if (folder.empty()) continue;  // no bare -I""
    out += "-I\"" + folder;
    // A last backslash would escape the quote.
    if (HasTrailingBackslash(out)) out += '\\';
    out += "\" ";
  }
  out += "-I\"" + (use_analyser_folder ? state.analyser_include : state.compilers[kind].default_include) + "\"";
  return out;
}

// The defines carry no blank in front of the first one, while each later part brings its own.
// Defines A and B with KZ in language mode 1 give -DA -DB -D__cplusplus -Dc_plusplus for a C++
// source. Without defines the text starts with a blank if anything follows.
std::string MakeMacroOptions(const AnaState& state, int kind, bool no_predef_cpu, bool is_c) {
  if (!valid(kind)) return {};
  const OptionSet& o = state.options[kind];
  std::string out;
  for (size_t i = 0; i < o.defines.size(); ++i) out += (i ? " -D" : "-D") + o.defines[i];
  // The language macros go in for C++ sources alone. For KZ and ANSI an unset mode (-1) acts like
  // mode 2; for KZ-V both add nothing, and the HALDA kinds get none in any mode.
  if (!is_c) {
    if (kind == kKindKZ || kind == kKindANSI) {
      if (o.language_mode == 0) out += " -D__embedded_cplusplus -D__cplusplus -Dc_plusplus";
      else if (o.language_mode == 1) out += " -D__cplusplus -Dc_plusplus";
      else out += " -D__cplusplus";
    } else if (kind == kKindKZV) {
      if (o.language_mode == 0) out += " -D__embedded_cplusplus -Dc_plusplus";
      else if (o.language_mode == 1) out += " -Dc_plusplus";
    }
  }
  for (const std::string& p : o.predefined) out += " -D" + p;
  if (no_predef_cpu) out += " -nopredefcpu";
  return out;
}

// Compile mode wraps the option in -Tp, and starts from the set's compiler_dir; otherwise
// tool_root is used. With tool root C:\KV\, KZ and English texts, the second form gives
// --message_file="C:\KV\lib\604\anm604_a.msg". A kind out of range leaves just the folder part in
// the quotes.
std::string MakeMessageFileOption(const AnaState& state, int kind, bool english, bool compile_mode) {
  std::string out = compile_mode ? "-Tp,--message_file=\"" + (valid(kind) ? state.compilers[kind].compiler_dir : "")
                                 : "--message_file=\"" + state.tool_root;
  // The part added next begins with its own backslash, so one at the end of the folder has to go.
  if (HasTrailingBackslash(out)) out.pop_back();
  if (valid(kind)) {
    std::string code = FileCode(kind);
    // The anm files serve KZ, ANSI and KZ-V outside compile mode; the HALDA kinds and compile mode
    // take the qcc files.
    bool anm = !compile_mode && (kind == kKindKZ || kind == kKindANSI || kind == kKindKZV);
    out += "\\lib\\" + code + "\\" + (anm ? "anm" : "qcc") + code + (english ? "_a.msg" : "_s.msg");
  }
  return out + "\"";
}

// Rows match the macros MakeMacroOptions adds for KZ-V: two in mode 0, one in mode 1, none
// otherwise.
std::string MakeCMacroListText(int mode, const std::string& label) {
  const std::vector<std::string> table = {"c_plusplus", "__embedded_cplusplus"};
  if (mode == 0) return macro_rows(table, table, label);
  if (mode == 1) return macro_rows(table, {"c_plusplus"}, label);
  return {};
}

// Rows match the KZ and ANSI macros of MakeMacroOptions; a mode other than 0 or 1, -1 included,
// lists __cplusplus alone.
std::string MakeCppMacroListText(int mode, const std::string& label) {
  const std::vector<std::string> table = {"__cplusplus", "c_plusplus", "__embedded_cplusplus"};
  if (mode == 0) return macro_rows(table, table, label);
  if (mode == 1) return macro_rows(table, {"__cplusplus", "c_plusplus"}, label);
  return macro_rows(table, {"__cplusplus"}, label);
}

// Each text ends with a blank, so further options can be appended directly. These are the exact
// bytes WriteDefaultOptions puts into the option file.
std::string DefaultOptionFileText(int kind) {
  switch (kind) {
    case kKindKZ:
    case kKindKZV:
      return "-S -O 2 -w 1 -Xdof -K UCHAR -K UBIT -J e -K NOINTLIB -K NOVOLATILE -K LONGADDRESS=CODE "
             "-K LONGADDRESS=DATA -K A1 -K SARG -K DCONST -K SCHEDULE -K UNROLL -s CODE=CODE,CODE "
             "-s INIT=INIT,DATA -s CONST=CONST,CONST -s DATA=DATA,DATA -s IO=IO,IO ";
    case kKindHalda16:
      return "-S -O 2 -w 1 -Xdof -K UCHAR -K UBIT -J a -K NOINTLIB -K NOVOLATILE -K DCONST -K UNROLL "
             "-s CODE=CODE,CODE -s INIT=INIT,DATA -s DCONST=DCONST,CONST -s CONST=CONST,CONST "
             "-s CINIT=CINIT,DATA -s DATA=DATA,DATA -s DIRINIT=DIRINIT,DIR -s DIRCONST=DIRCONST,DIRCONST "
             "-s DIRDATA=DIRDATA,DIR -s IO=IO,IO ";
    case kKindHalda8:
      return "-S -O 2 -w 1 -Xdof -K UCHAR -K UBIT -J a -K NOINTLIB -K NOVOLATILE -K DCONST -K UNROLL "
             "-s CODE=CODE,CODE -s INIT=INIT,DATA -s CONST=CONST,CONST -s DATA=DATA,DATA "
             "-s DIRINIT=DIRINIT,DIR -s DIRDATA=DIRDATA,DIR -s IO=IO,IO ";
    case kKindANSI: return "-Xc ";
    default: return {};
  }
}

namespace {

// A literal 0 as the value picks this overload, because int is an exact match and beats the
// conversion to a null pointer.
void put(kzsettings::IniFile& ini, const std::string& section, const std::string& key, int32_t v) {
  ini.write_string(section, key, std::to_string(v));
}
void put(kzsettings::IniFile& ini, const std::string& section, const std::string& key, const char* v) {
  ini.write_string(section, key, v);
}

void write_sections(kzsettings::IniFile& ini, const std::string& section,
                    const std::vector<std::pair<const char*, int32_t>>& types,
                    const std::vector<std::pair<const char*, const char*>>& names) {
  for (auto& [n, t] : types) put(ini, section, std::string("OutputSecType") + n, t);
  for (auto& [n, v] : names) put(ini, section, std::string("OutputSecName") + n, v);
}

// kind must be a family with a section stem, so not ANSI. Keys are written one by one over what
// the project holds; keys not named here keep their values.
void write_project_defaults(const AnaState& state, int kind, kzsettings::IniFile& ini) {
  const std::string s = OptionSectionStem(kind);
  const bool kz = kind == kKindKZ, kzv = kind == kKindKZV, h16 = kind == kKindHalda16, h8 = kind == kKindHalda8;
  put(ini, s, "Language", state.japanese_defaults ? 0 : 1);
  put(ini, s, "ExecMode", 1);
  put(ini, s, "OptimizeLevel", 2);
  put(ini, s, "WarningLevel", 1);
  if (h16) {
    put(ini, s, "MemoryModel", 0);
    put(ini, s, "SetConstRamArea", 0);
  }
  put(ini, s, "DebugInfo", 0);
  put(ini, s, "DefaultOptionFile", 1);
  for (const char* k : {"StackInfo", "LangSignChar", "LangSignBit"}) put(ini, s, k, 0);
  for (const char* k : {"LangLevel", "LangIntLib", "LangVolatile"}) put(ini, s, k, 1);
  put(ini, s, "LangITRON", 0);
  // HALDA-16 keeps these two keys per memory model, so they are written in the model loop below.
  if (!h16) {
    put(ini, s, "OutputCComment", 0);
    put(ini, s, "OutputAssembleList", 0);
  }
  if (kz)
    for (const char* k : {"OutputSort", "OutputAutoInstantiation", "OutputTemplate", "OutputOldForInit",
                          "OutputAlternativeTokens", "OutputVTBL"})
      put(ini, s, k, 0);
  if (kz || kzv) {
    // The type numbers belong to the family: IO is 3 here, 4 for HALDA-8 and 5 for HALDA-16. A
    // table cannot be reused for another family.
    write_sections(ini, s, {{"CODE", 0}, {"INIT", 2}, {"CONST", 1}, {"DATA", 2}, {"IO", 3}},
                   {{"CODE", "CODE"}, {"INIT", "INIT"}, {"CONST", "CONST"}, {"DATA", "DATA"}, {"IO", "IO"}});
  } else if (h8) {
    write_sections(ini, s,
                   {{"CODE", 0}, {"INIT", 2}, {"CONST", 1}, {"DATA", 2}, {"DIRINIT", 3}, {"DIRDATA", 3}, {"IO", 4}},
                   {{"CODE", "CODE"},
                    {"INIT", "INIT"},
                    {"CONST", "CONST"},
                    {"DATA", "DATA"},
                    {"DIRINIT", "DIRINIT"},
                    {"DIRDATA", "DIRDATA"},
                    {"IO", "IO"}});
  } else if (h16) {
    const char* models[] = {"OutMemSmall", "OutMemMedium", "OutMemCompact", "OutMemLarge"};
    for (int m = 0; m < 4; ++m) {
      std::string ms = s + "\\" + models[m];
      put(ini, ms, "OutputCComment", 0);
      put(ini, ms, "OutputAssembleList", 0);
      // Indexes follow models: code holds for Small and Compact (0, 2), data for Small and Medium
      // (0, 1), so Large meets neither. The DIR sections and IO do not depend on the model.
      bool code = m == 0 || m == 2, data = m <= 1;
      write_sections(ini, ms,
                     {{"CODE", 0}, {"INIT", 2}, {"DCONST", 1}, {"CONST", 1}, {"CINIT", 2}, {"DATA", 2},
                      {"DIRINIT", 3}, {"DIRCONST", 4}, {"DIRDATA", 3}, {"IO", 5}},
                     {{"CODE", code ? "CODE" : ""},
                      {"INIT", data ? "INIT" : ""},
                      {"DCONST", data ? "DCONST" : ""},
                      {"CONST", data ? "CONST" : ""},
                      {"CINIT", data ? "CINIT" : ""},
                      {"DATA", data ? "DATA" : ""},
                      {"DIRINIT", "DIRINIT"},
                      {"DIRCONST", "DIRCONST"},
                      {"DIRDATA", "DIRDATA"},
                      {"IO", "IO"}});
    }
  }
  if (kz) {
    put(ini, "Options\\OptCommon604", "Chip", "KZ");
    put(ini, "Options\\OptCommon604", "CpuType", "QC44011");
  }
  // Optimisation levels 0 to 4, Z and P; -1: the key is not written there.
  const char* levels[] = {"OptLev0", "OptLev1", "OptLev2", "OptLev3", "OptLev4", "OptLevZ", "OptLevP"};
  // One key with its value per level, in the order of levels; applies limits the row to some
  // families.
  struct Row {
    const char* key;
    bool applies;
    int32_t v[7];
  };
  // A key may have several rows if their applies tests exclude each other, as with OptParam: KZ
  // gets it at all seven levels, KZ-V just under OptLev3.
  const Row rows[] = {
      {"OptCodeAddress", kz, {1, 1, 1, 1, 1, 0, 0}},
      {"OptDataAddress", kz, {1, 1, 1, 1, 1, 0, 0}},
      {"OptStaticData", kz || kzv, {0, 0, 0, 0, 0, 0, 0}},
      {"OptParam", kz, {0, 0, 0, 0, 0, 0, 0}},
      {"OptParam", kzv, {-1, -1, -1, 0, -1, -1, -1}},
      {"OptParamArea", h16 || h8, {-1, 0, 0, 0, 0, 0, 0}},
      {"OptFloating", true, {0, 0, 0, 0, 0, 0, 0}},
      {"OptEopt", true, {-1, 0, 0, 0, 1, 1, 1}},
      {"OptAlias", true, {-1, 0, 0, 0, 0, 0, 0}},
      {"OptSchedule", kz || kzv, {-1, 1, 1, 1, 1, 1, 1}},
      {"OptUnRoll", true, {-1, h16 ? 1 : 0, 1, 1, 1, 0, 1}},
      {"OptInlineStdFunc", true, {-1, 0, 0, 0, 1, 0, 1}},
      {"OptInlineFunc", true, {-1, 0, 0, 0, 0, 0, 0}},
      {"OptInlineAllFunc", true, {-1, 0, 0, 0, 0, 0, 1}},
      {"OptInlineLine", true, {-1, 0, 0, 0, 0, 0, 0}},
      {"OptSpecifyLine", true, {-1, 30, 30, 30, 30, 30, 30}},
  };
  for (int l = 0; l < 7; ++l) {
    std::string ls = s + "\\" + levels[l];
    for (const Row& r : rows)
      if (r.applies && r.v[l] >= 0) put(ini, ls, r.key, r.v[l]);
  }
}

}  // namespace

// Returns 1 once the option file is completely written; the project is touched only after that, so
// a failed file leaves it unchanged. The 1 speaks for the file and not for the project writes.
int WriteDefaultOptions(const AnaState& state, int kind, const std::string& option_file,
                        kzsettings::IniFile* project) {
  if (!valid(kind)) return 0;
  // The family files exist already (made empty by the caller); ANSI's is made here.
  struct stat sb;
  if (kind != kKindANSI && ::stat(option_file.c_str(), &sb) != 0) return 0;
  std::FILE* fp = std::fopen(option_file.c_str(), "wb");
  if (fp == nullptr) return 0;
  std::string text = DefaultOptionFileText(kind);
  bool ok = std::fwrite(text.data(), 1, text.size(), fp) == text.size();
  // fclose stands first so that it runs even after a short write. Buffered data may reach the disk
  // only here, so its result counts as well.
  ok = std::fclose(fp) == 0 && ok;
  if (!ok) return 0;
  if (kind != kKindANSI && project != nullptr) write_project_defaults(state, kind, *project);
  return 1;
}

}  // namespace kzanalyser
