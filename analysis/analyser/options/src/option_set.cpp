// The working compiler option set: the family table, the sections and
// levels, and the fill from and write-back into the project's block.
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include "kzanalyser/compopt.h"
#include "kzanalyser/paths.h"
#include "kzanalyser/project.h"
#include "kzsys/drives.h"

namespace kzanalyser {

// Moves compiler options between the project's block for a family and a working CCompOptSet.
// LoadFromProject has to run first: it stores the project and prompts, copies the values, builds
// sections and levels and writes the data file. SaveToProject then puts the values back into the
// same block. The table kLevelFields drives both directions of the level copy, so a level value is
// loaded and saved by the same row.
bool HasOptionSet(int family) { return family == kKindKZ || family == kKindANSI || family == kKindKZV; }

const char* CompOptTitleSuffix(int family) {
  // Indexed by the family code, so the order of the texts must follow the codes, here and in the
  // two tables below.
  static const char* const k[] = {" - ccdrive Compiler", " - ccdrive733 Compiler", " - ccdrive352 Compiler", " - ANSI",
                                  " - ccdrive817 Compiler"};
  return family >= 0 && family < 5 ? k[family] : "";
}

const char* CompOptDataFileName(int family) {
  static const char* const k[] = {"Compiler604.opt", "Compiler733.opt", "Compiler352.opt", "CompilerANSI.opt",
                                  "Compiler817.opt"};
  return family >= 0 && family < 5 ? k[family] : "";
}

const char* CompOptSwitchFileName(int family) {
  // These names bring their own backslash, whereas LoadFromProject adds the separator for the data
  // file names itself.
  static const char* const k[] = {"\\AnaviewCcdriveCmp.opt", "\\AnaviewQcc733Cmp.opt", "\\AnaviewQcc352Cmp.opt",
                                  "\\AnaviewAnsi32Cmp.opt", "\\AnaviewQcc817Cmp.opt"};
  return family >= 0 && family < 5 ? k[family] : "";
}

const char* DefaultChipName(int family) {
  if (family == kKindKZ || family == kKindANSI) return "QC44101";
  if (family == kKindKZV) return "QC47501";
  return "";
}

// No value means that the family or type has no text; LoadFromProject turns that into an empty
// one.
std::optional<std::string> SectionTypeText(int family, int type) {
  static const char* const k[] = {"CODE", "CONST", "DATA", "IO"};
  if (!IsKzOrKzv(family) || type < 0 || type > 3) return std::nullopt;
  return std::string(k[type]);
}

// Finds the slot by the section's kind, not by its position in the list; a kind that matches no
// slot writes nothing. The type text isn't stored, since loading derives it again from the type.
void CCompOptSection::SaveToProject(CompilerOptionSet& block) const {
  for (int slot = 0; slot < kSectionSlots; ++slot) {
    if (kind != SectionSlotName(slot)) continue;
    block.OutputSecName[slot] = name.value_or("");
    block.OutputSecType[slot] = type;
    block.OutputSecAddr[slot] = address.value_or("");
    return;
  }
}

// The level values each family carries, as one table: the field, the
// block's field, and from which level KZ (first0) and KZ-V (first4) carry
// it (7: never).
namespace {
struct LevelField {
  int32_t CCompOptLevel::*mine;
  int32_t OptimizeLevelGroup::*theirs;
  int first0, first4;
};
// Reading a row: schedule with 0, 1 is carried by KZ from level 0 and by KZ-V from level 1, while
// gs with 7, 1 is carried by KZ-V alone.
const LevelField kLevelFields[] = {
    {&CCompOptLevel::codeAddress, &OptimizeLevelGroup::OptCodeAddress, 0, 7},
    {&CCompOptLevel::dataAddress, &OptimizeLevelGroup::OptDataAddress, 0, 7},
    {&CCompOptLevel::staticData, &OptimizeLevelGroup::OptStaticData, 0, 0},
    {&CCompOptLevel::param, &OptimizeLevelGroup::OptParam, 0, 7},
    {&CCompOptLevel::floating, &OptimizeLevelGroup::OptFloating, 0, 0},
    {&CCompOptLevel::eopt, &OptimizeLevelGroup::OptEopt, 1, 1},
    {&CCompOptLevel::alias, &OptimizeLevelGroup::OptAlias, 1, 1},
    {&CCompOptLevel::schedule, &OptimizeLevelGroup::OptSchedule, 0, 1},
    {&CCompOptLevel::inlineStdFunc, &OptimizeLevelGroup::OptInlineStdFunc, 1, 1},
    {&CCompOptLevel::inlineAllFunc, &OptimizeLevelGroup::OptInlineAllFunc, 1, 1},
    {&CCompOptLevel::inlineFunc, &OptimizeLevelGroup::OptInlineFunc, 1, 1},
    {&CCompOptLevel::gs, &OptimizeLevelGroup::OptGs, 7, 1},
    {&CCompOptLevel::predicate, &OptimizeLevelGroup::OptPredicate, 7, 1},
    {&CCompOptLevel::ne, &OptimizeLevelGroup::OptNe, 7, 1},
    {&CCompOptLevel::inlineLine, &OptimizeLevelGroup::OptInlineLine, 1, 1},
    {&CCompOptLevel::specifyLine, &OptimizeLevelGroup::OptSpecifyLine, 1, 1},
    {&CCompOptLevel::unroll, &OptimizeLevelGroup::OptUnRoll, 2, 2},
    {&CCompOptLevel::swpl, &OptimizeLevelGroup::OptSwpl, 7, 2},
};
// Functions go with level 1 and up in both families.
bool carries(const LevelField& f, int family, int index) {
  return index >= (family == kKindKZV ? f.first4 : f.first0);
}
}  // namespace

void CCompOptLevel::Load(const CompilerOptionSet& block) {
  // Levels of other families keep the values they were constructed with.
  if (!IsKzOrKzv(family) || index < 0 || index >= kOptGroups) return;
  const OptimizeLevelGroup& g = block.groups[index];
  for (const LevelField& f : kLevelFields)
    if (carries(f, family, index)) this->*f.mine = g.*f.theirs;
  if (index >= 1 && g.OptSpecifyFuncCnt > 0) {
    functions.clear();
    // The stored count and the list may disagree, so the smaller one bounds the copy: a count of 5
    // with 3 names copies 3.
    const size_t n = std::min(g.SpecifyFuncs.size(), static_cast<size_t>(g.OptSpecifyFuncCnt));
    functions.assign(g.SpecifyFuncs.begin(), g.SpecifyFuncs.begin() + static_cast<std::ptrdiff_t>(n));
  }
}

void CCompOptLevel::Save(CompilerOptionSet& block) const {
  if (index < 0 || index >= kOptGroups) return;
  OptimizeLevelGroup& g = block.groups[index];
  // Unlike Load, saving runs for the other families too, and they use the KZ column.
  const int table = family == kKindKZV ? kKindKZV : kKindKZ;
  for (const LevelField& f : kLevelFields)
    if (carries(f, table, index)) g.*f.theirs = this->*f.mine;
  // Must follow the table copy, which has just written param into the same field for these
  // families.
  if (family == kKindHalda16 || family == kKindHalda8) g.OptParam = paramArea;
  if (index >= 1) {
    g.SpecifyFuncs = functions;
    // The count has to be stored with the list, because Load skips the names when it is 0.
    g.OptSpecifyFuncCnt = static_cast<int32_t>(functions.size());
  }
}

CCompOptSet::CCompOptSet(int family_code) : family(family_code) {}

// Needs project to be set and a family that is valid as an index. It returns the live block, so
// writes through it change the project at once.
CompilerOptionSet& CCompOptSet::block() const { return project->project.sets[family]; }

// Empty texts are stored as absent. The result is the new number of sections, so the added one
// sits at that value minus 1.
int CCompOptSet::AddSection(const std::string& kind, const std::string& name, const std::string& type_text,
                            const std::string& address, uint8_t type) {
  CCompOptSection s;
  s.kind = kind;
  if (!name.empty()) s.name = name;
  if (!type_text.empty()) s.type_text = type_text;
  if (!address.empty()) s.address = address;
  s.type = type;
  sections.push_back(std::move(s));
  return static_cast<int>(sections.size());
}

// Replaces everything but the kind, and ignores a position past the end. An absent type text
// becomes an empty one here, where AddSection would leave it absent.
void CCompOptSet::SetSection(size_t position, const std::string& name, const std::optional<std::string>& type_text,
                             const std::string& address, uint8_t type) {
  if (position >= sections.size()) return;
  CCompOptSection s;
  s.kind = sections[position].kind;
  if (!name.empty()) s.name = name;
  s.type_text = type_text.value_or("");
  if (!address.empty()) s.address = address;
  s.type = type;
  sections[position] = std::move(s);
}

void CCompOptSet::LoadFromProject(AnaProjectApp& app, AnaPrompts& box_prompts) {
  // Both pointers are kept, so the project and the prompts must outlive the set's use of them.
  // They are set first because block() and the error report of WriteDataFile depend on them.
  project = &app;
  prompts = &box_prompts;
  const CompilerOptionSet& b = block();
  dataFilePath = app.folder;
  if (!HasTrailingBackslash(dataFilePath)) dataFilePath += '\\';
  dataFilePath += CompOptDataFileName(family);
  if (const std::string n = kzsys::to_native(dataFilePath); !n.empty()) {
    struct stat st {};
    // Removes the data file left from before, but leaves a directory of that name alone.
    if (::stat(n.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(n.c_str());
  }
  warningLevel = b.WarningLevel;
  // ANSI is fixed at level 2, whatever the block holds.
  langLevel = family == kKindANSI ? 2 : b.LangLevel;
  if (family == kKindHalda16) memoryModel = app.project.memory_model;
  language = b.Language;
  execMode = b.ExecMode;
  optimizeLevel = b.OptimizeLevel;
  debugInfo = b.DebugInfo;
  defaultOptionFile = b.DefaultOptionFile;
  stackInfo = b.StackInfo;
  otherOptions.clear();
  // The count is bounded by the list's real length. Every option gets a blank after it, so "-a"
  // and "-b" become "-a -b ".
  if (b.OtherOptCnt > 0)
    for (int32_t n = 0; n < b.OtherOptCnt && n < static_cast<int32_t>(b.OtherOptions.size()); ++n)
      otherOptions += b.OtherOptions[static_cast<size_t>(n)] + " ";
  signChar = b.LangSignChar;
  signBit = b.LangSignBit;
  intLib = b.LangIntLib;
  volatileOpt = b.LangVolatile;
  itron = b.LangITRON;
  cppComment = b.CppComment;
  commentIn = b.CommentIn;
  includePaths = b.IncludePaths;
  macros = b.Macros;
  cComment = b.OutputCComment;
  asmList = b.OutputAssembleList;
  sortVars = b.OutputSort;
  autoInstantiation = b.OutputAutoInstantiation;
  templateMode = b.OutputTemplate;
  oldForInit = b.OutputOldForInit;
  alternativeTokens = b.OutputAlternativeTokens;
  vtblMode = b.OutputVTBL;
  if (family == kKindKZV) {
    divergenceLabel = b.OutputDivergenceLabel;
    align = b.OutputAlign;
    boundary = b.OutputBoundary;
    splitSection = b.OutputSplitsection;
  }
  sections.clear();
  if (IsKzOrKzv(family)) {
    // This order gives the sections positions 0 to 4, by which SetSection and the data file reader
    // address them.
    for (int slot : {0, 1, 3, 5, 9}) {
      const int32_t type = b.OutputSecType[slot];
      AddSection(SectionSlotName(slot), b.OutputSecName[slot], SectionTypeText(family, type).value_or(""),
                 b.OutputSecAddr[slot], static_cast<uint8_t>(type));
    }
  } else if (family == kKindANSI) {
    // The ANSI sections are constants; nothing is read from the block, and SaveToProject doesn't
    // write them back.
    AddSection("CODE", "CODE", "CODE", "", 0);
    AddSection("INIT", "INIT", "DATA", "", 2);
    AddSection("CONST", "CONST", "CONST", "", 1);
    AddSection("DATA", "DATA", "DATA", "", 2);
    AddSection("IO", "IO", "IO", "", 3);
  }
  levels.clear();
  // Builds the levels in index order, so a level's place in the list equals its index, as
  // DecodeDataFile assumes.
  for (int i = 0; i < kOptGroups; ++i) {
    levels.emplace_back(family, i);
    levels.back().Load(b);
  }
  // Comes last because the file is encoded from the fields, sections and levels filled above.
  WriteDataFile();
}

void CCompOptSet::SaveToProject() {
  // Before a load there is no block to write to.
  if (!project) return;
  CompilerOptionSet& b = block();
  b.Language = language;
  b.WarningLevel = warningLevel;
  b.ExecMode = execMode;
  b.OptimizeLevel = optimizeLevel;
  b.DebugInfo = debugInfo;
  b.DefaultOptionFile = defaultOptionFile;
  b.StackInfo = stackInfo;
  b.OtherOptions.clear();
  b.OtherOptCnt = 0;
  if (!otherOptions.empty()) {
    size_t from = 0;
    // Splits at each single blank, so two in a row give an empty entry, and loading turns that
    // back into two blanks. The closing blank that loading adds makes no extra entry.
    for (size_t blank; (blank = otherOptions.find(' ', from)) != std::string::npos; from = blank + 1)
      b.OtherOptions.push_back(otherOptions.substr(from, blank - from));
    // Takes the text after the last blank, such as an option typed without a closing one.
    if (from < otherOptions.size()) b.OtherOptions.push_back(otherOptions.substr(from));
    b.OtherOptCnt = static_cast<int32_t>(b.OtherOptions.size());
  }
  b.LangSignChar = signChar;
  b.LangSignBit = signBit;
  b.LangLevel = langLevel;
  b.LangIntLib = intLib;
  b.LangVolatile = volatileOpt;
  b.LangITRON = itron;
  b.CppComment = cppComment;
  b.CommentIn = commentIn;
  b.IncludePaths = includePaths;
  b.Macros = macros;
  for (const CCompOptLevel& l : levels) l.Save(b);
  b.OutputCComment = cComment;
  b.OutputAssembleList = asmList;
  b.OutputSort = sortVars;
  b.OutputAutoInstantiation = autoInstantiation;
  b.OutputTemplate = templateMode;
  b.OutputOldForInit = oldForInit;
  b.OutputAlternativeTokens = alternativeTokens;
  b.OutputVTBL = vtblMode;
  if (family == kKindKZV) {
    b.OutputDivergenceLabel = divergenceLabel;
    b.OutputAlign = align;
    b.OutputBoundary = boundary;
    b.OutputSplitsection = splitSection;
  }
  // Only these families have their sections in the block.
  if (IsKzOrKzv(family))
    for (const CCompOptSection& s : sections) s.SaveToProject(b);
}

void AnaOptionSets::LoadFromProject(AnaProjectApp& app, AnaPrompts& prompts) {
  for (int family : {kKindKZ, kKindANSI, kKindKZV}) {
    // The old set is destroyed before its successor is built, so no pointer to it may be kept
    // across a load.
    sets[family].reset();
    sets[family] = std::make_unique<CCompOptSet>(family);
    sets[family]->LoadFromProject(app, prompts);
  }
}

// Kind 1 counts always and kind 0 only with cpp set: (0, 0) gives 0, (0, 1) gives 1 and (2, 1)
// gives 0.
int IsSourceMember(int kind, int cpp) { return kind == 1 || (kind == 0 && cpp != 0) ? 1 : 0; }
int IsSourceMember(const CSourcePathInfo& member, int cpp) { return IsSourceMember(member.kind, cpp); }

}  // namespace kzanalyser
