// The compiler option sets of an analyser project: one CompilerOptionSet per
// compiler kind (0 KZ, 3 ANSI, 4 KZ-V are stored; 1 and 2 are not), their
// keys in the project file, and the compile options (CompileOptionData) the
// option dialogs and the compile run use, with the copy of an imported set
// into them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kzsettings {
class IniFile;
}

namespace kzanalyser {

class AnpWriter;

// Groups 0 to 4, Z and P (the section suffixes "OptLev0" ... "OptLevP").
inline constexpr int kOptGroups = 7;
inline constexpr int kGroupZ = 5, kGroupP = 6;
const char* GroupSuffix(int group);  // "0".."4", "Z", "P"

struct OptimizeLevelGroup {
  int32_t OptCodeAddress = 0, OptDataAddress = 0, OptFloating = 0, OptStaticData = 0, OptParam = 0,
          OptSchedule = 0, OptEopt = 0;
  std::vector<std::string> SpecifyFuncs;
  int32_t OptSpecifyFuncCnt = 0, OptInlineFunc = 0;
  int32_t ImportInlineAll = 0;  // group P only; no key stores it
  int32_t OptInlineLine = 0, OptSpecifyLine = 0, OptAlias = 0, OptUnRoll = 0, OptInlineStdFunc = 0,
          OptInlineAllFunc = 0, OptGs = 0, OptSwpl = 0, OptPredicate = 0, OptNe = 0;
  bool operator==(const OptimizeLevelGroup&) const = default;
};

// Section slots CODE, INIT, DCONST, CONST, CINIT, DATA, DIRINIT, DIRCONST,
// DIRDATA, IO.
inline constexpr int kSectionSlots = 10;
const char* SectionSlotName(int slot);

struct CompilerOptionSet {
  std::vector<std::string> CpuList;
  int32_t SelectedCpu = 0;
  std::vector<std::string> ChipList;
  int32_t ChipIndex = 0;
  std::vector<std::string> PredefinedMacros, Macros, IncludePaths;
  int32_t CppComment = 0, LangLevel = 0, Language = 0, ExecMode = 1, StackInfo = 1, CommentIn = 0,
          WarningLevel = 1, OptimizeLevel = 2, DebugInfo = 0, DefaultOptionFile = 1, LangSignChar = 0;
  std::vector<std::string> OtherOptions;
  int32_t OtherOptCnt = 0, LangSignBit = 0, LangIntLib = 1, LangVolatile = 1, LangITRON = 0;
  OptimizeLevelGroup groups[kOptGroups];
  int32_t InfList = 0;  // no key stores it
  int32_t OutputSort = 0, OutputAutoInstantiation = 1, OutputTemplate = 0, OutputOldForInit = 0,
          OutputAlternativeTokens = 0, OutputVTBL = 0;
  int32_t OutputDivergenceLabel = 0, OutputAlign = 0, OutputBoundary = 0, OutputSplitsection = 0;
  int32_t OutputCComment = 0, OutputAssembleList = 0;
  int32_t OutputSecType[kSectionSlots] = {};
  std::string OutputSecName[kSectionSlots], OutputSecAddr[kSectionSlots];
  // 1 while the head of CpuList is a name typed or taken from a file (no
  // key stores it): only such a head gives way to the next typed chip.
  int32_t ChipTyped = 0;
  bool operator==(const CompilerOptionSet&) const = default;
};

// The CPU and chip lists a new set starts with: KZ and ANSI "KZ", "KZ80"
// and "QC44027", "QC44011"; KZ-V the five chips and the 13 CPUs (KZ500,
// QC47710 selected).
void InitCpuLists(CompilerOptionSet& set, int kind);
// The position of the CPU in the set's list, put at its head (0) when it
// is not there (added then set, and the head marked as taken in).
int32_t SelectCpuInList(CompilerOptionSet& set, const std::string& cpu, bool* added = nullptr);
// The 13 KZ-V CPUs, in their fixed order.
const std::vector<std::string>& KzvCpuNames();
// The five KZ-V chips "KZ400" ... "KZ550".
const std::vector<std::string>& KzvChipNames();

// Sections of the project file per compiler ("" for 1 and 2).
const char* MainSection(int kind);    // "Options\CompOptCcdrive" ...
const char* CommonSection(int kind);  // "Options\OptCommon604" ...

// What a load needs beside the file: the Japanese-environment flag gates
// "Language"; a "cpj" file swaps LangLevel 1 and 2.
struct OptionLoadContext {
  bool japanese_environment = true;
  std::string file_path;  // for its extension
  std::string main_section;  // another name of the main section (a checker project's KZ-V set)
};

// LoadOptionSetCcdrive (0), LoadOptionSetAnsi32 (3), LoadOptionSetCcdrive817
// (4): the keys of the kind's sections over the set; other fields stay.
void LoadOptionSet(CompilerOptionSet& set, int kind, const kzsettings::IniFile& file, const OptionLoadContext& ctx);
// The saves: every key of the kind's sections from the set.
void SaveOptionSet(const CompilerOptionSet& set, int kind, AnpWriter& out);
// A set with the defaults of the key tables for the kind (what a load of a
// file without option sections gives).
CompilerOptionSet DefaultOptionSet(int kind, bool japanese_environment);

// The fields of a set as NAME=VALUE texts, each named by its project key
// (lists joined by "|" under their stem, group fields as "G.NAME" with G
// 0-4, Z, P), then the fields no key stores; only the kind's keys.
std::vector<std::string> ListOptionSetFields(const CompilerOptionSet& set, int kind);

// The fields of a compile option object as its option sheets keep them
// (one group record per optimisation level 0 to 6).
struct CompileLevelData {
  int32_t OptCodeAddress = 1, OptDataAddress = 1, OptStaticData = 0, OptParam = 0, OptFloating = 0, OptEopt = 0,
          OptAlias = 1, OptSchedule = 1, OptGs = 0, OptUnRoll = 0, OptInlineStdFunc = 0, OptInlineFunc = 0,
          OptInlineAllFunc = 0, OptInlineLine = 0, OptSpecifyLine = 30, OptPredicate = 0, OptSwpl = 1, OptNe = 0;
  bool operator==(const CompileLevelData&) const = default;
};
struct CompileOptionData {
  int32_t WarningLevel = 1, OptimizeLevel = 2, DebugInfo = 0, DefaultOptionFile = 1, LangSignChar = 0,
          LangSignBit = 0, LangLevel = 0, LangIntLib = 1, LangVolatile = 1, LangITRON = 0;
  std::string OtherOptionText;  // each OtherOptions entry followed by a space
  int32_t OutputAssembleList = 0, OutputSort = 0, OutputAutoInstantiation = 1, OutputTemplate = 0,
          OutputOldForInit = 0, OutputAlternativeTokens = 0;
  CompileLevelData levels[kOptGroups];
  bool operator==(const CompileOptionData&) const = default;
};
std::vector<std::string> ListCompileOptionFields(const CompileOptionData& data);
// The compile options a compiler's set gives (its current values).
CompileOptionData CompileOptionsFromSet(const CompilerOptionSet& set);
// The copies after an IDE import: KZ (0) and KZ-V (4).
void ApplyImportedOptionsCcdrive(const CompilerOptionSet& source, CompileOptionData& target);
void ApplyImportedOptionsCcdrive817(const CompilerOptionSet& source, CompileOptionData& target);

// The import work texts of the last ReadIdeOptionFile.
struct IdeImportWork {
  std::string ImportSwitchText, ImportInlineText, ImportXautoText;
  int32_t ImportInlineCount = 0;
  int32_t IdeOptionsImported = 0;
};
// The IDE compiler option file (native path) into the set: 1 when missing
// or read, 0 when it cannot be read. Switches are the words of each line;
// a line is a known switch when its words begin with one of the known
// switch forms.
int ReadIdeOptionFile(int kind, const std::string& native_path, CompilerOptionSet& set, IdeImportWork& work);
// The parsers over the lines of the file (each line one switch text).
void ParseSwitchesCcdrive(CompilerOptionSet& set, const std::vector<std::string>& lines, const IdeImportWork& work);
void ParseSwitchesCcdrive817(CompilerOptionSet& set, const std::vector<std::string>& lines,
                             const IdeImportWork& work);

}  // namespace kzanalyser
