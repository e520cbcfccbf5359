// The working compiler option sets of anaview (CCompOptSet, one per stored
// family 0 KZ, 3 ANSI, 4 KZ-V; the HALDA families get none) over the
// project's option blocks (CompilerOptionSet), their compiler data files,
// the compile switch text with its switch option file, the chip and CPU
// rules (lists, CPU macro, predefined macros, -D switches, command texts),
// the call tree's text lines, the function relation rows and the member
// test. No Qt: the option dialogs are views over these.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kzanalyser/editor.h"
#include "kzanalyser/option_sets.h"
#include "kzanalyser/runs.h"

namespace kzanalyser {

struct AnaProjectApp;
struct AnaFunction;
struct CSourcePathInfo;
struct AnaState;

inline constexpr int kMsgChipNameEmpty = 2557;
inline constexpr int kMsgFileErrorFirst = 2232;  // 2232 + cause (0 to 14)

// The family table: title suffix, data file and switch option file names,
// default chip; texts of the section types.
const char* CompOptTitleSuffix(int family);
const char* CompOptDataFileName(int family);
const char* CompOptSwitchFileName(int family);  // begins with "\"
const char* DefaultChipName(int family);        // "" for the HALDA families
// The KZ and KZ-V section type text of a number (none outside 0 to 3).
std::optional<std::string> SectionTypeText(int family, int type);
bool HasOptionSet(int family);  // 0, 3 and 4
inline bool IsKzOrKzv(int family) { return family == kKindKZ || family == kKindKZV; }

struct CCompOptSection {
  std::string kind;
  std::optional<std::string> name, type_text, address;
  uint8_t type = 0;
  // Name, type number and address into the block's slot of the same kind
  // name (compared exactly); another kind name stores nothing.
  void SaveToProject(CompilerOptionSet& block) const;
  bool operator==(const CCompOptSection&) const = default;
};

struct CCompOptLevel {
  CCompOptLevel(int family_code = 0, int level_index = 0) : family(family_code), index(level_index) {}
  int32_t codeAddress = 0, dataAddress = 0, staticData = 0, param = 0, floating = 0, eopt = 0, alias = 0,
          schedule = 0, gs = 0, unroll = 0, inlineStdFunc = 0, inlineFunc = 0, inlineAllFunc = 0, inlineLine = 0,
          specifyLine = 0, paramArea = 0, predicate = 0, swpl = 0, ne = 0;
  std::vector<std::string> functions;
  int family, index;
  // The level's values of the block (KZ and KZ-V only; the others keep 0).
  void Load(const CompilerOptionSet& block);
  void Save(CompilerOptionSet& block) const;
  bool operator==(const CCompOptLevel&) const = default;
};

class CCompOptSet {
 public:
  explicit CCompOptSet(int family_code);

  int32_t cpuIndex = 0, memoryModel = 0, warningLevel = 0, optimizeLevel = 0, execMode = 0, debugInfo = 0,
          defaultOptionFile = 0, stackInfo = 0, language = 0;
  std::vector<std::string> includePaths, macros;
  int32_t signChar = 0, signBit = 0, langLevel = 0, intLib = 0, volatileOpt = 0, itron = 0;
  int32_t cComment = 0, asmList = 0;  // the first pair; the HALDA-16 pairs are not carried
  int32_t sortVars = 0, autoInstantiation = 1, templateMode = 0, oldForInit = 0, alternativeTokens = 0,
          vtblMode = 0;
  int32_t divergenceLabel = 0, align = 0, boundary = 0, splitSection = 0;
  int32_t commentIn = 0, cppComment = 0;
  std::string otherOptions;
  std::vector<CCompOptSection> sections;
  std::vector<CCompOptLevel> levels;  // 7 once loaded: 0-4, 5 Z, 6 P
  std::string dataFilePath;           // Windows text
  AnaProjectApp* project = nullptr;
  AnaPrompts* prompts = nullptr;
  int family;

  // Fills the set from the project's block of the family, then writes the
  // data file (a stale one is deleted first).
  void LoadFromProject(AnaProjectApp& app, AnaPrompts& box_prompts);
  void SaveToProject();
  int AddSection(const std::string& kind, const std::string& name, const std::string& type_text,
                 const std::string& address, uint8_t type);
  void SetSection(size_t position, const std::string& name, const std::optional<std::string>& type_text,
                  const std::string& address, uint8_t type);
  void RemoveAllSections() { sections.clear(); }

  // The data file's bytes and their reader (false for damage: the set is
  // left as it was).
  std::string EncodeDataFile() const;
  bool DecodeDataFile(const std::string& bytes);
  // 1, or 0 after the file-error box. Written beside and renamed.
  int WriteDataFile();
  // 1; 0 for a missing file ("Cannot find compiler data file!"), a damaged
  // one ("Compiler data file is damaged!") or one that cannot be read.
  int ReadDataFile();

  // The switch text; with write_file the switch option file as well
  // (false when it could not be written: the text stays in out).
  bool BuildSwitches(std::string& out, bool write_file, std::string* written_path = nullptr);
  std::string BuildSwitches() {
    std::string t;
    BuildSwitches(t, false);
    return t;
  }
  // The switch text as the option file holds it (one switch a line).
  static std::string SwitchFileText(const std::string& switches);
  std::string SwitchFilePath() const;
  // The level the switches use: optimizeLevel, level P outside 0 to 6.
  int EffectiveLevel() const { return optimizeLevel >= 0 && optimizeLevel <= 6 ? optimizeLevel : 6; }

 private:
  CompilerOptionSet& block() const;
  void ReportFileError(int cause, const std::string& path) const;
};

// The application's sets by stored family (the HALDA entries empty).
struct AnaOptionSets {
  std::unique_ptr<CCompOptSet> sets[5];
  CCompOptSet* operator[](int family) const { return family >= 0 && family < 5 ? sets[family].get() : nullptr; }
  // New, open and import: for KZ, ANSI and KZ-V a new set loaded.
  void LoadFromProject(AnaProjectApp& app, AnaPrompts& prompts);
};

// The compile run's option source: the set's BuildSwitches with its file
// (the text is the file's).
class SetCompileOptions : public AnaCompileOptions {
 public:
  explicit SetCompileOptions(CCompOptSet& set) : set_(set) {}
  bool WriteOptionFile(std::string& path) override;
  std::string OptionText() override { return text_; }
  bool ForCSources() override { return false; }  // the set has no C-source flag

 private:
  CCompOptSet& set_;
  std::string text_;
};

// Chip and CPU rules.
std::string MakeChipMacro(const std::string& chip);     // "__CPU_" chip "__"
std::string MakeCpuListMacro(const CompilerOptionSet& block);  // "" for an empty CPU list
// The block's chip list is its CpuList (the models, "-cpu"), its CPU list
// its ChipList (the cores); the selected entries SelectedCpu and ChipIndex.
inline std::vector<std::string>& BlockChips(CompilerOptionSet& b) { return b.CpuList; }
inline std::vector<std::string>& BlockCpus(CompilerOptionSet& b) { return b.ChipList; }
// The lists a family shows: entries, selected positions, enabled.
struct ChipCpuLists {
  std::vector<std::string> chips, cpus;
  int chip = -1, cpu = -1;
  bool enabled = true;
};
ChipCpuLists FillCpuAndChipLists(const CompilerOptionSet& block, int family, int chip_index);
// Only emptiness is tested.
inline bool CheckChipName(const std::string& chip) { return !chip.empty(); }
void UpdateCpuMacro(int family, const std::string& cpu, std::string& macro);
void FillPredefinedMacros(CompilerOptionSet& block, int family, const std::string& cpu_macro,
                          const std::string& chip_text);
std::string MakeMacroSwitches(const CompilerOptionSet& block, const CCompOptSet* set, int family);
// The typed chip into the block: a name not in the list (case ignored) is
// put at the head, replacing the head only when that was typed too; the
// position of the chip in the list.
int TakeTypedChip(CompilerOptionSet& block, const std::string& chip);
struct CommandTextInput {
  const AnaState* state = nullptr;
  int family = 0;
  std::string chip;
  int message_language = 1;  // 0 SJIS
  int memory_model = 0;
};
std::string BuildCommandText(const CommandTextInput& in, const CompilerOptionSet& block, CCompOptSet* set);

// The preprocessor sheet's rules.
// One line per macro the compiler predefines for C++ at the language level
// (0 to 2): CR LF, the name, blanks up to a common column, the tag.
std::string CppPredefinedMacroText(int family, int lang_level, const std::string& tag);
// The names the macro page refuses whatever the family (compared exactly);
// the last one follows the opener's CPU index.
std::vector<std::string> PreproRefusedMacros(int cpu_index);
// A native folder ("/..." but not "//...") rather than a Windows text.
bool IsNativeIncludeForm(const std::string& text);
struct IncludeFolderCheck {
  bool own_folder = false;  // the compiler's standard include folder (2314)
  bool found = false;       // in the list already, in any case, with or without a last separator
  bool absolute = false;    // "X:\...", "\..." (a Linux folder's stored form) or native
  bool forbidden = false;   // / * ? " < > | or two backslashes (2359); "/" allowed in native form
  bool can_add = false;
};
IncludeFolderCheck CheckIncludeFolderText(const std::string& text, const std::string& standard_folder,
                                          const std::vector<std::string>& entries);
// The folder as Add stores it: without its last separator, a drive root
// ("C:\"), "\" and "/" kept.
std::string TrimIncludeFolder(std::string text);
// An existing folder (a drive path through the drive map).
bool IncludeFolderExists(const std::string& text);
// The installation's include folder of the family ("...\lib\604\include");
// nonzero when it exists.
int StandardIncludeFolder(const AnaState& state, std::string& out, int family);

// The optimisation detail dialogs' rules.
// The project's version number from its "VersionInfo" ("V50.10.0.0":
// positions 1-2, 4-5 and 7 as a, b, c): a x 10000 + b x 100 + c.
int32_t ProjectVersionNumber(const std::string& version_info);
// Whether the alias box shows the opposite of the stored value: an "anp"
// project with 500000 < version < 501100 (KZ) or 500000 <= version <=
// 501100 (KZ-V).
bool AliasInverted(bool kzv_dialog, const std::string& extension, int32_t version);
// The functions as the edit shows them (each name and CR LF) and back:
// CR LF, LF, blanks and "//" are separators like "/"; empty pieces go.
std::string FunctionsText(const std::vector<std::string>& functions);
std::vector<std::string> SplitFunctionText(const std::string& text);
// The C library's atol: blanks, a sign, digits; no digits give 0.
int32_t AtolText(const std::string& text);

// One node of the call tree's text image; its lines go to the owner's
// table at slot 2 x counter (the view owns 2N + 1 lines).
class CallTreeTextNode {
 public:
  explicit CallTreeTextNode(std::vector<std::string>* owner) : owner_(owner) {}
  virtual ~CallTreeTextNode() = default;
  CallTreeTextNode& AddChild();
  void AppendLine(int image, const std::string& text, int depth, int* counter);
  const std::string& text() const { return text_; }
  const std::vector<std::unique_ptr<CallTreeTextNode>>& children() const { return children_; }

 private:
  int32_t value_ = 0;
  std::string text_;
  std::vector<std::unique_ptr<CallTreeTextNode>> children_;
  std::vector<std::string>* owner_;
};
const char* CallTreeImageTag(int image);

// A row of the function relation lists: name, two blanks, tag.
std::string FuncRelationRowText(const AnaFunction& f, const AnaFunction* current);
// The rows' functions: callees (bit-4 ones only with show_bit4), callers.
std::vector<AnaFunction*> RelationCallees(const AnaFunction& current, bool show_bit4);
// The first function of the list whose name is the row up to its first
// blank or "[".
AnaFunction* RelationFunctionOfRow(const std::vector<AnaFunction*>& list, const std::string& row);

// 1 for a C source, 1 for a C++ source when cpp is not 0, else 0.
int IsSourceMember(const CSourcePathInfo& member, int cpp);
int IsSourceMember(int kind, int cpp);

}  // namespace kzanalyser
