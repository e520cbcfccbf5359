// The compiler option sets in the project file: the key tables of the main,
// common and group sections of the KZ, ANSI and KZ-V compilers, the load
// and save over them, the compile options made from a set and the copies
// of an imported set into them.
#include "kzanalyser/option_sets.h"

#include <algorithm>
#include <climits>

#include "kzanalyser/anp_file.h"
#include "kzanalyser/paths.h"
#include "kzsettings/ini.h"

namespace kzanalyser {

namespace {

constexpr int32_t kNo = INT_MIN;  // the key does not exist for that compiler or group

bool stored(int kind) { return kind == 0 || kind == 3 || kind == 4; }
bool kz_or_v(int kind) { return kind == 0 || kind == 4; }

// The group sections' keys in table order; first0/first4 are the first
// group that holds the key for compiler 0 and 4 (7: none).
struct GroupKey {
  const char* key;
  int32_t OptimizeLevelGroup::*field;
  int32_t def[kOptGroups];
  int first0, first4;
};
const GroupKey kGroupKeys[] = {
    {"OptCodeAddress", &OptimizeLevelGroup::OptCodeAddress, {1, 1, 1, 1, 1, 0, 0}, 0, 7},
    {"OptDataAddress", &OptimizeLevelGroup::OptDataAddress, {1, 1, 1, 1, 1, 0, 0}, 0, 7},
    {"OptStaticData", &OptimizeLevelGroup::OptStaticData, {0, 0, 0, 0, 0, 0, 0}, 0, 0},
    {"OptParam", &OptimizeLevelGroup::OptParam, {0, 0, 0, 0, 0, 0, 0}, 0, 7},
    {"OptFloating", &OptimizeLevelGroup::OptFloating, {0, 0, 0, 0, 0, 0, 0}, 0, 0},
    {"OptEopt", &OptimizeLevelGroup::OptEopt, {kNo, 0, 0, 0, 1, 1, 1}, 1, 1},
    {"OptAlias", &OptimizeLevelGroup::OptAlias, {kNo, 1, 1, 1, 1, 1, 1}, 1, 1},
    {"OptSchedule", &OptimizeLevelGroup::OptSchedule, {0, 1, 1, 1, 1, 1, 1}, 0, 1},
    {"OptUnRoll", &OptimizeLevelGroup::OptUnRoll, {kNo, 0, 1, 1, 1, 0, 1}, 1, 2},
    {"OptInlineStdFunc", &OptimizeLevelGroup::OptInlineStdFunc, {kNo, 0, 0, 0, 1, 0, 1}, 1, 1},
    {"OptInlineFunc", &OptimizeLevelGroup::OptInlineFunc, {kNo, 0, 0, 0, 0, 0, 0}, 1, 1},
    {"OptInlineAllFunc", &OptimizeLevelGroup::OptInlineAllFunc, {kNo, 0, 0, 0, 0, 0, 1}, 1, 1},
    {"OptInlineLine", &OptimizeLevelGroup::OptInlineLine, {kNo, 0, 0, 0, 0, 0, 0}, 1, 1},
    {"OptSpecifyFuncCnt", &OptimizeLevelGroup::OptSpecifyFuncCnt, {kNo, 0, 0, 0, 0, 0, 0}, 1, 1},
    {"OptSpecifyLine", &OptimizeLevelGroup::OptSpecifyLine, {kNo, 30, 30, 30, 30, 30, 30}, 1, 1},
    {"OptGs", &OptimizeLevelGroup::OptGs, {kNo, 0, 0, 0, 0, 0, 0}, 7, 1},
    {"OptSwpl", &OptimizeLevelGroup::OptSwpl, {kNo, kNo, 1, 1, 1, 1, 1}, 7, 2},
    {"OptPredicate", &OptimizeLevelGroup::OptPredicate, {kNo, 0, 0, 0, 0, 0, 0}, 7, 1},
    {"OptNe", &OptimizeLevelGroup::OptNe, {kNo, 0, 0, 0, 0, 0, 0}, 7, 1},
};

bool group_has(const GroupKey& k, int kind, int group) {
  const int first = kind == 0 ? k.first0 : kind == 4 ? k.first4 : 7;
  return group >= first && k.def[group] != kNo;
}

// Scalar keys of the main section, per compiler (kNo: no key).
struct MainKey {
  const char* key;
  int32_t CompilerOptionSet::*field;
  int32_t def0, def3, def4;
};
const MainKey kHeadKeys[] = {
    {"OptimizeLevel", &CompilerOptionSet::OptimizeLevel, 2, 2, 2},
    {"WarningLevel", &CompilerOptionSet::WarningLevel, 1, 2, 1},
    {"ExecMode", &CompilerOptionSet::ExecMode, 1, 1, 1},
    {"DebugInfo", &CompilerOptionSet::DebugInfo, 0, 0, 0},
    {"DefaultOptionFile", &CompilerOptionSet::DefaultOptionFile, 1, 1, 1},
    {"StackInfo", &CompilerOptionSet::StackInfo, 1, 1, 1},
};
const MainKey kLangKeys[] = {
    {"LangSignChar", &CompilerOptionSet::LangSignChar, 0, kNo, 0},
    {"LangSignBit", &CompilerOptionSet::LangSignBit, 0, kNo, 0},
    {"LangLevel", &CompilerOptionSet::LangLevel, 0, kNo, 0},
    {"LangIntLib", &CompilerOptionSet::LangIntLib, 1, kNo, 1},
    {"LangVolatile", &CompilerOptionSet::LangVolatile, 1, kNo, 1},
    {"LangITRON", &CompilerOptionSet::LangITRON, 0, kNo, kNo},
};
const MainKey kOutputKeys[] = {
    {"OutputCComment", &CompilerOptionSet::OutputCComment, 0, kNo, 0},
    {"OutputAssembleList", &CompilerOptionSet::OutputAssembleList, 0, kNo, 0},
    {"OutputSort", &CompilerOptionSet::OutputSort, 0, kNo, 0},
    {"OutputAutoInstantiation", &CompilerOptionSet::OutputAutoInstantiation, 1, kNo, 1},
    {"OutputTemplate", &CompilerOptionSet::OutputTemplate, 0, kNo, 0},
    {"OutputOldForInit", &CompilerOptionSet::OutputOldForInit, 0, kNo, 0},
    {"OutputAlternativeTokens", &CompilerOptionSet::OutputAlternativeTokens, 0, kNo, 0},
    {"OutputVTBL", &CompilerOptionSet::OutputVTBL, 0, kNo, 0},
    {"OutputDivergenceLabel", &CompilerOptionSet::OutputDivergenceLabel, kNo, kNo, 0},
    {"OutputAlign", &CompilerOptionSet::OutputAlign, kNo, kNo, 0},
    {"OutputBoundary", &CompilerOptionSet::OutputBoundary, kNo, kNo, 0},
    {"OutputSplitsection", &CompilerOptionSet::OutputSplitsection, kNo, kNo, 0},
};

int32_t def_of(const MainKey& k, int kind) { return kind == 0 ? k.def0 : kind == 3 ? k.def3 : k.def4; }

// The five stored slots with their default types.
struct Slot {
  int slot;
  int32_t type;
};
const Slot kSlots[] = {{0, 0}, {1, 2}, {3, 1}, {5, 2}, {9, 3}};

std::string group_section(const std::string& main, int g) { return main + "\\OptLev" + GroupSuffix(g); }

void read_list(const kzsettings::IniFile& ini, const std::string& section, const char* stem, int32_t count,
               std::vector<std::string>& list) {
  list.clear();
  count = BoundedCount(ini, count);
  for (int32_t n = 0; n < count; ++n) list.push_back(ProfileString(ini, section, MakeIndexedKey(stem, n)));
}

}  // namespace

const char* GroupSuffix(int group) {
  static const char* const k[] = {"0", "1", "2", "3", "4", "Z", "P"};
  return group >= 0 && group < kOptGroups ? k[group] : "";
}

const char* SectionSlotName(int slot) {
  static const char* const k[] = {"CODE", "INIT", "DCONST", "CONST", "CINIT",
                                  "DATA", "DIRINIT", "DIRCONST", "DIRDATA", "IO"};
  return slot >= 0 && slot < kSectionSlots ? k[slot] : "";
}

const char* MainSection(int kind) {
  switch (kind) {
    case 0: return "Options\\CompOptCcdrive";
    case 3: return "Options\\CompOptAnsi32";
    case 4: return "Options\\CompOptCcdrive817";
    default: return "";
  }
}

const char* CommonSection(int kind) {
  switch (kind) {
    case 0: return "Options\\OptCommon604";
    case 3: return "Options\\OptCommonA32";
    case 4: return "Options\\OptCommon817";
    default: return "";
  }
}

const std::vector<std::string>& KzvCpuNames() {
  static const std::vector<std::string> k = {"QC47610", "QC47610A", "QC47612", "QC47614",  "QC47630",
                                             "QC47652", "QC47664",  "QC47676", "QC47710",  "QC47710A",
                                             "QC47752", "QC47756",  "QC47756A"};
  return k;
}

const std::vector<std::string>& KzvChipNames() {
  static const std::vector<std::string> k = {"KZ400", "KZ405", "KZ450", "KZ500", "KZ550"};
  return k;
}

void InitCpuLists(CompilerOptionSet& set, int kind) {
  set.ChipTyped = 0;
  set.SelectedCpu = 0;
  set.ChipIndex = 0;
  if (kind == 4) {
    set.CpuList = KzvCpuNames();
    set.ChipList = KzvChipNames();
    set.SelectedCpu = 8;  // QC47710
    set.ChipIndex = 3;    // KZ500
  } else {
    set.CpuList = {"QC44027", "QC44011"};
    set.ChipList = {"KZ", "KZ80"};
  }
}

void LoadOptionSet(CompilerOptionSet& set, int kind, const kzsettings::IniFile& ini, const OptionLoadContext& ctx) {
  if (!stored(kind)) return;
  const std::string main = ctx.main_section.empty() ? MainSection(kind) : ctx.main_section;
  const std::string common = CommonSection(kind);
  set.Language = ctx.japanese_environment ? ProfileInt(ini, main, "Language", 0) : 1;
  if (kind == 3) {
    // The ANSI set reads ExecMode first.
    set.ExecMode = ProfileInt(ini, main, "ExecMode", 1);
    for (const MainKey& k : kHeadKeys)
      if (k.field != &CompilerOptionSet::ExecMode) set.*k.field = ProfileInt(ini, main, k.key, def_of(k, kind));
  } else {
    for (const MainKey& k : kHeadKeys) set.*k.field = ProfileInt(ini, main, k.key, def_of(k, kind));
  }
  if (kz_or_v(kind)) {
    set.OtherOptCnt = ProfileInt(ini, main, "OtherOptCnt", 0);
    if (set.OtherOptCnt > 0) set.OtherOptCnt = BoundedCount(ini, set.OtherOptCnt);
    read_list(ini, main, "OtherOption", set.OtherOptCnt, set.OtherOptions);
  }
  const int32_t selected_tool = ProfileInt(ini, "Option\\Int", "SelectedTool", 0);
  const bool cpj = EqualNoCaseMb(GetFileExtension(ctx.file_path), "cpj");
  if (selected_tool == kind && !cpj) set.CppComment = ProfileInt(ini, "Option\\Int", "DoubleSlashAsComment", 0);
  else set.CppComment = ProfileInt(ini, common, "CppComment", 0);
  set.CommentIn = ProfileInt(ini, common, "CommentIn", 0);
  read_list(ini, main, "IncludePath", ProfileInt(ini, main, "UsrIncludeCnt", 0), set.IncludePaths);
  read_list(ini, main, "Macro", ProfileInt(ini, main, "MacroCnt", 0), set.Macros);
  if (!kz_or_v(kind)) return;
  for (const MainKey& k : kLangKeys) {
    if (def_of(k, kind) == kNo) continue;
    if (k.field != &CompilerOptionSet::LangLevel) {
      set.*k.field = ProfileInt(ini, main, k.key, def_of(k, kind));
    } else if (cpj) {
      const int32_t v = ProfileInt(ini, main, "LangLevel", 0);
      set.LangLevel = v == 1 ? 2 : v == 2 ? 1 : v;
    } else if (selected_tool == kind) {
      set.LangLevel = ProfileInt(ini, "Option\\Int", "StrictANSI", 0);
    } else {
      set.LangLevel = ProfileInt(ini, main, "LangLevel", 0);
    }
  }
  for (int g = 0; g < kOptGroups; ++g) {
    const std::string s = group_section(main, g);
    OptimizeLevelGroup& grp = set.groups[g];
    for (const GroupKey& k : kGroupKeys) {
      if (!group_has(k, kind, g)) continue;
      grp.*k.field = ProfileInt(ini, s, k.key, k.def[g]);
      if (k.field == &OptimizeLevelGroup::OptSpecifyFuncCnt && grp.OptSpecifyFuncCnt > 0)
        grp.OptSpecifyFuncCnt = BoundedCount(ini, grp.OptSpecifyFuncCnt);
      if (k.field == &OptimizeLevelGroup::OptSpecifyFuncCnt && grp.OptSpecifyFuncCnt > 0)
        read_list(ini, s, "OptSpecifyFunc", grp.OptSpecifyFuncCnt, grp.SpecifyFuncs);
    }
  }
  for (const MainKey& k : kOutputKeys)
    if (def_of(k, kind) != kNo) set.*k.field = ProfileInt(ini, main, k.key, def_of(k, kind));
  for (const Slot& s : kSlots)
    set.OutputSecName[s.slot] =
        ProfileString(ini, main, std::string("OutputSecName") + SectionSlotName(s.slot), SectionSlotName(s.slot));
  for (const Slot& s : kSlots)
    set.OutputSecType[s.slot] = ProfileInt(ini, main, std::string("OutputSecType") + SectionSlotName(s.slot), s.type);
  for (const Slot& s : kSlots)
    set.OutputSecAddr[s.slot] = ProfileString(ini, main, std::string("OutputSecAddr") + SectionSlotName(s.slot));
}

void SaveOptionSet(const CompilerOptionSet& set, int kind, AnpWriter& out) {
  if (!stored(kind)) return;
  const std::string main = MainSection(kind), common = CommonSection(kind);
  out.Int(main, "Language", set.Language);
  if (kind == 3) out.Int(main, "ExecMode", set.ExecMode);
  for (const MainKey& k : kHeadKeys)
    if (kind != 3 || k.field != &CompilerOptionSet::ExecMode) out.Int(main, k.key, set.*k.field);
  if (kz_or_v(kind)) {
    out.Int(main, "OtherOptCnt", set.OtherOptCnt);
    for (int32_t n = 0; n < set.OtherOptCnt && n < static_cast<int32_t>(set.OtherOptions.size()); ++n)
      out.Str(main, MakeIndexedKey("OtherOption", n), set.OtherOptions[static_cast<size_t>(n)]);
  }
  out.Int(common, "CppComment", set.CppComment);
  out.Int(common, "CommentIn", set.CommentIn);
  out.Int(main, "UsrIncludeCnt", static_cast<int32_t>(set.IncludePaths.size()));
  for (size_t n = 0; n < set.IncludePaths.size(); ++n)
    out.Str(main, MakeIndexedKey("IncludePath", static_cast<int32_t>(n)), set.IncludePaths[n]);
  out.Int(main, "MacroCnt", static_cast<int32_t>(set.Macros.size()));
  for (size_t n = 0; n < set.Macros.size(); ++n)
    out.Str(main, MakeIndexedKey("Macro", static_cast<int32_t>(n)), set.Macros[n]);
  if (!kz_or_v(kind)) return;
  for (const MainKey& k : kLangKeys)
    if (def_of(k, kind) != kNo) out.Int(main, k.key, set.*k.field);
  for (int g = 0; g < kOptGroups; ++g) {
    const std::string s = group_section(main, g);
    const OptimizeLevelGroup& grp = set.groups[g];
    for (const GroupKey& k : kGroupKeys) {
      if (!group_has(k, kind, g)) continue;
      out.Int(s, k.key, grp.*k.field);
      if (k.field == &OptimizeLevelGroup::OptSpecifyFuncCnt)
        for (int32_t n = 0; n < grp.OptSpecifyFuncCnt && n < static_cast<int32_t>(grp.SpecifyFuncs.size()); ++n)
          out.Str(s, MakeIndexedKey("OptSpecifyFunc", n), grp.SpecifyFuncs[static_cast<size_t>(n)]);
    }
  }
  for (const MainKey& k : kOutputKeys)
    if (def_of(k, kind) != kNo) out.Int(main, k.key, set.*k.field);
  for (const Slot& s : kSlots)
    out.Str(main, std::string("OutputSecName") + SectionSlotName(s.slot), set.OutputSecName[s.slot]);
  for (const Slot& s : kSlots)
    out.Int(main, std::string("OutputSecType") + SectionSlotName(s.slot), set.OutputSecType[s.slot]);
  for (const Slot& s : kSlots)
    out.Str(main, std::string("OutputSecAddr") + SectionSlotName(s.slot), set.OutputSecAddr[s.slot]);
}

CompilerOptionSet DefaultOptionSet(int kind, bool japanese_environment) {
  CompilerOptionSet set;
  InitCpuLists(set, kind);
  kzsettings::IniFile empty;
  LoadOptionSet(set, kind, empty, {japanese_environment, "", ""});
  return set;
}

namespace {

int32_t flag(int32_t v) { return v != 0 ? 1 : 0; }

void copy_main(const CompilerOptionSet& s, CompileOptionData& t) {
  t.DebugInfo = flag(s.DebugInfo);
  if (s.WarningLevel >= 0) t.WarningLevel = s.WarningLevel;
  t.DefaultOptionFile = flag(s.DefaultOptionFile);
  t.LangSignChar = flag(s.LangSignChar);
  t.LangSignBit = flag(s.LangSignBit);
  if (s.LangLevel >= 0) t.LangLevel = s.LangLevel;
  t.LangIntLib = flag(s.LangIntLib);
  t.LangVolatile = flag(s.LangVolatile);
  t.LangITRON = flag(s.LangITRON);
  if (s.OtherOptCnt >= 0) {
    t.OtherOptionText.clear();
    for (const std::string& o : s.OtherOptions) t.OtherOptionText += o + " ";
  }
  t.OptimizeLevel = s.OptimizeLevel;
}

void copy_output(const CompilerOptionSet& s, CompileOptionData& t) {
  t.OutputAssembleList = flag(s.InfList);
  t.OutputSort = flag(s.OutputSort);
  t.OutputAutoInstantiation = flag(s.OutputAutoInstantiation);
  if (s.OutputTemplate >= 0) t.OutputTemplate = s.OutputTemplate;
  t.OutputOldForInit = flag(s.OutputOldForInit);
  t.OutputAlternativeTokens = flag(s.OutputAlternativeTokens);
}

void copy_inline(const OptimizeLevelGroup& g, CompileLevelData& l, int level) {
  if (g.OptSpecifyFuncCnt > 0) {
    l.OptInlineFunc = 1;
    if (level == kGroupP) l.OptInlineAllFunc = g.ImportInlineAll;
  }
  if (g.OptInlineLine) {
    l.OptSpecifyLine = g.OptSpecifyLine;
    l.OptInlineLine = 1;
  }
}

}  // namespace

namespace {

// The copy of 30.211's rule: the KZ-V compiler takes no addressing or
// parameter fields, its static-data alignment as a value, and its own
// group fields.
void apply_imported(const CompilerOptionSet& s, CompileOptionData& t, bool kzv) {
  copy_main(s, t);
  const int level = s.OptimizeLevel;
  if (level >= 0 && level < kOptGroups) {
    const OptimizeLevelGroup& g = s.groups[level];
    CompileLevelData& l = t.levels[level];
    if (level != 0) {
      copy_inline(g, l, level);
      l.OptEopt = flag(g.OptEopt);
      l.OptAlias = flag(g.OptAlias);
      l.OptUnRoll = flag(g.OptUnRoll);
      l.OptInlineStdFunc = flag(g.OptInlineStdFunc);
      if (kzv) {
        l.OptGs = flag(g.OptGs);
        l.OptPredicate = flag(g.OptPredicate);
        l.OptSwpl = flag(g.OptSwpl);
        l.OptNe = g.OptNe < 0 ? 0 : g.OptNe <= 1 ? 1 : 2;
      }
    }
    l.OptFloating = flag(g.OptFloating);
    l.OptSchedule = flag(g.OptSchedule);
    if (kzv) {
      if (g.OptStaticData >= 0) l.OptStaticData = g.OptStaticData;
    } else {
      l.OptStaticData = flag(g.OptStaticData);
      l.OptCodeAddress = flag(g.OptCodeAddress);
      l.OptDataAddress = flag(g.OptDataAddress);
      l.OptParam = flag(g.OptParam);
    }
  }
  copy_output(s, t);
}

}  // namespace

void ApplyImportedOptionsCcdrive(const CompilerOptionSet& s, CompileOptionData& t) { apply_imported(s, t, false); }

void ApplyImportedOptionsCcdrive817(const CompilerOptionSet& s, CompileOptionData& t) { apply_imported(s, t, true); }

int32_t SelectCpuInList(CompilerOptionSet& set, const std::string& cpu, bool* added) {
  auto it = std::find(set.CpuList.begin(), set.CpuList.end(), cpu);
  if (added) *added = it == set.CpuList.end();
  if (it == set.CpuList.end()) {
    set.CpuList.insert(set.CpuList.begin(), cpu);
    set.ChipTyped = 1;
    return 0;
  }
  return static_cast<int32_t>(it - set.CpuList.begin());
}

CompileOptionData CompileOptionsFromSet(const CompilerOptionSet& s) {
  CompileOptionData t;
  t.WarningLevel = s.WarningLevel;
  t.OptimizeLevel = s.OptimizeLevel;
  t.DebugInfo = s.DebugInfo;
  t.DefaultOptionFile = s.DefaultOptionFile;
  t.LangSignChar = s.LangSignChar;
  t.LangSignBit = s.LangSignBit;
  t.LangLevel = s.LangLevel;
  t.LangIntLib = s.LangIntLib;
  t.LangVolatile = s.LangVolatile;
  t.LangITRON = s.LangITRON;
  for (const std::string& o : s.OtherOptions) t.OtherOptionText += o + " ";
  t.OutputAssembleList = s.OutputAssembleList;
  t.OutputSort = s.OutputSort;
  t.OutputAutoInstantiation = s.OutputAutoInstantiation;
  t.OutputTemplate = s.OutputTemplate;
  t.OutputOldForInit = s.OutputOldForInit;
  t.OutputAlternativeTokens = s.OutputAlternativeTokens;
  for (int g = 0; g < kOptGroups; ++g) {
    const OptimizeLevelGroup& a = s.groups[g];
    CompileLevelData& b = t.levels[g];
    b.OptCodeAddress = a.OptCodeAddress;
    b.OptDataAddress = a.OptDataAddress;
    b.OptStaticData = a.OptStaticData;
    b.OptParam = a.OptParam;
    b.OptFloating = a.OptFloating;
    b.OptEopt = a.OptEopt;
    b.OptAlias = a.OptAlias;
    b.OptSchedule = a.OptSchedule;
    b.OptGs = a.OptGs;
    b.OptUnRoll = a.OptUnRoll;
    b.OptInlineStdFunc = a.OptInlineStdFunc;
    b.OptInlineFunc = a.OptInlineFunc;
    b.OptInlineAllFunc = a.OptInlineAllFunc;
    b.OptInlineLine = a.OptInlineLine;
    b.OptSpecifyLine = a.OptSpecifyLine;
    b.OptPredicate = a.OptPredicate;
    b.OptSwpl = a.OptSwpl;
    b.OptNe = a.OptNe;
  }
  return t;
}

namespace {

std::string joined(const std::vector<std::string>& list) {
  std::string t;
  for (size_t i = 0; i < list.size(); ++i) t += (i ? "|" : "") + list[i];
  return t;
}

}  // namespace

std::vector<std::string> ListOptionSetFields(const CompilerOptionSet& set, int kind) {
  std::vector<std::string> out;
  auto put = [&](const std::string& k, const std::string& v) { out.push_back(k + "=" + v); };
  auto num = [&](const std::string& k, int32_t v) { put(k, std::to_string(v)); };
  num("Language", set.Language);
  for (const MainKey& k : kHeadKeys) num(k.key, set.*k.field);
  if (kz_or_v(kind)) {
    num("OtherOptCnt", set.OtherOptCnt);
    put("OtherOption", joined(set.OtherOptions));
  }
  num("CppComment", set.CppComment);
  num("CommentIn", set.CommentIn);
  put("IncludePath", joined(set.IncludePaths));
  put("Macro", joined(set.Macros));
  if (kz_or_v(kind)) {
    for (const MainKey& k : kLangKeys)
      if (def_of(k, kind) != kNo) num(k.key, set.*k.field);
    for (int g = 0; g < kOptGroups; ++g) {
      const std::string pre = std::string(GroupSuffix(g)) + ".";
      for (const GroupKey& k : kGroupKeys) {
        if (!group_has(k, kind, g)) continue;
        num(pre + k.key, set.groups[g].*k.field);
        if (k.field == &OptimizeLevelGroup::OptSpecifyFuncCnt) put(pre + "OptSpecifyFunc", joined(set.groups[g].SpecifyFuncs));
      }
    }
    for (const MainKey& k : kOutputKeys)
      if (def_of(k, kind) != kNo) num(k.key, set.*k.field);
    for (const Slot& sl : kSlots) put(std::string("OutputSecName") + SectionSlotName(sl.slot), set.OutputSecName[sl.slot]);
    for (const Slot& sl : kSlots) num(std::string("OutputSecType") + SectionSlotName(sl.slot), set.OutputSecType[sl.slot]);
    for (const Slot& sl : kSlots) put(std::string("OutputSecAddr") + SectionSlotName(sl.slot), set.OutputSecAddr[sl.slot]);
    num("P.ImportInlineAll", set.groups[kGroupP].ImportInlineAll);
    num("InfList", set.InfList);
  }
  put("CpuList", joined(set.CpuList));
  num("SelectedCpu", set.SelectedCpu);
  put("ChipList", joined(set.ChipList));
  num("ChipIndex", set.ChipIndex);
  put("PredefinedMacros", joined(set.PredefinedMacros));
  return out;
}

std::vector<std::string> ListCompileOptionFields(const CompileOptionData& d) {
  std::vector<std::string> out;
  auto num = [&](const std::string& k, int32_t v) { out.push_back(k + "=" + std::to_string(v)); };
  num("WarningLevel", d.WarningLevel);
  num("OptimizeLevel", d.OptimizeLevel);
  num("DebugInfo", d.DebugInfo);
  num("DefaultOptionFile", d.DefaultOptionFile);
  num("LangSignChar", d.LangSignChar);
  num("LangSignBit", d.LangSignBit);
  num("LangLevel", d.LangLevel);
  num("LangIntLib", d.LangIntLib);
  num("LangVolatile", d.LangVolatile);
  num("LangITRON", d.LangITRON);
  out.push_back("OtherOption=" + d.OtherOptionText);
  num("OutputAssembleList", d.OutputAssembleList);
  num("OutputSort", d.OutputSort);
  num("OutputAutoInstantiation", d.OutputAutoInstantiation);
  num("OutputTemplate", d.OutputTemplate);
  num("OutputOldForInit", d.OutputOldForInit);
  num("OutputAlternativeTokens", d.OutputAlternativeTokens);
  struct F {
    const char* name;
    int32_t CompileLevelData::*field;
  };
  static const F fields[] = {
      {"OptCodeAddress", &CompileLevelData::OptCodeAddress}, {"OptDataAddress", &CompileLevelData::OptDataAddress},
      {"OptStaticData", &CompileLevelData::OptStaticData},   {"OptParam", &CompileLevelData::OptParam},
      {"OptFloating", &CompileLevelData::OptFloating},       {"OptEopt", &CompileLevelData::OptEopt},
      {"OptAlias", &CompileLevelData::OptAlias},             {"OptSchedule", &CompileLevelData::OptSchedule},
      {"OptGs", &CompileLevelData::OptGs},                   {"OptUnRoll", &CompileLevelData::OptUnRoll},
      {"OptInlineStdFunc", &CompileLevelData::OptInlineStdFunc}, {"OptInlineFunc", &CompileLevelData::OptInlineFunc},
      {"OptInlineAllFunc", &CompileLevelData::OptInlineAllFunc}, {"OptInlineLine", &CompileLevelData::OptInlineLine},
      {"OptSpecifyLine", &CompileLevelData::OptSpecifyLine}, {"OptPredicate", &CompileLevelData::OptPredicate},
      {"OptSwpl", &CompileLevelData::OptSwpl},               {"OptNe", &CompileLevelData::OptNe},
  };
  for (int g = 0; g < kOptGroups; ++g)
    for (const F& f : fields) num(std::string(GroupSuffix(g)) + "." + f.name, d.levels[g].*f.field);
  return out;
}

}  // namespace kzanalyser
