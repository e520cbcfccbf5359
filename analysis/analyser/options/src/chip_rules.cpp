// The chip and CPU rules of the compiler option dialog: the lists a family
// shows, the CPU macro, the predefined-macro list, the -D switches, the
// typed chip and the families' command texts.
#include <algorithm>

#include "kzanalyser/compiler.h"
#include "kzanalyser/compopt.h"
#include "kzanalyser/paths.h"

namespace kzanalyser {

// Turns a family, chip and CPU into the lists, macros and command text of the option dialog. In
// the block, CpuList holds the chips and ChipList the CPUs. MakeMacroSwitches reads the
// PredefinedMacros that FillPredefinedMacros leaves in the block, so that list must be current
// before BuildCommandText joins the switches.
std::string MakeChipMacro(const std::string& chip) { return "__CPU_" + chip + "__"; }

std::string MakeCpuListMacro(const CompilerOptionSet& block) {
  const std::vector<std::string>& cpus = block.ChipList;
  if (cpus.empty()) return {};
  // An index outside the list falls back to the first CPU, while FillCpuAndChipLists reports the
  // same case as -1.
  const size_t i = block.ChipIndex >= 0 && static_cast<size_t>(block.ChipIndex) < cpus.size()
                       ? static_cast<size_t>(block.ChipIndex) : 0;
  return "__CPU_" + cpus[i] + "__";
}

ChipCpuLists FillCpuAndChipLists(const CompilerOptionSet& block, int family, int chip_index) {
  ChipCpuLists l;
  if (family == kKindANSI) {
    l.chips = {"QC44101"};
    l.cpus = {"KZ"};
    l.chip = l.cpu = 0;
    l.enabled = false;
  } else if (family >= 0 && family <= 4) {
    l.chips = block.CpuList;
    l.cpus = block.ChipList;
    l.chip = chip_index >= 0 && chip_index < static_cast<int>(l.chips.size()) ? chip_index : -1;
    l.cpu = block.ChipIndex >= 0 && block.ChipIndex < static_cast<int>(l.cpus.size()) ? block.ChipIndex : -1;
  }
  return l;
}

// A KZ family with any other CPU leaves macro as it was, and so does a family not named here; KZ-V
// always sets one.
void UpdateCpuMacro(int family, const std::string& cpu, std::string& macro) {
  if (family == kKindKZ) {
    if (cpu == "KZ" || cpu == "KZ80") macro = "__CPU_" + cpu + "__";
  } else if (family == kKindANSI) {
    macro = "__CPU_KZ__";
  } else if (family == kKindKZV) {
    if (cpu == "KZ400" || cpu == "KZ405" || cpu == "KZ450" || cpu == "KZ500") macro = "__CPU_" + cpu + "__";
    else macro = "__CPU_KZ550__";
  }
}

void FillPredefinedMacros(CompilerOptionSet& block, int family, const std::string& cpu_macro,
                          const std::string& chip_text) {
  std::vector<std::string>& p = block.PredefinedMacros;
  p.clear();
  p.push_back(MakeCompilerMacro(family));
  if (!cpu_macro.empty()) {
    // These two CPUs define the KZ400 macro as well, ahead of their own.
    if (cpu_macro == "__CPU_KZ405__" || cpu_macro == "__CPU_KZ450__") p.push_back("__CPU_KZ400__");
    p.push_back(cpu_macro);
  } else if (std::string m = MakeCpuListMacro(block); !m.empty()) {
    p.push_back(m);
  }
  p.push_back(MakeChipMacro(chip_text));
}

std::string MakeMacroSwitches(const CompilerOptionSet& block, const CCompOptSet* set, int family) {
  std::string out;
  int written = 0;  // -D switches written so far
  for (const std::string& m : block.PredefinedMacros) {
    out += (written ? " -D" : "-D") + m;
    ++written;
  }
  out += ' ';
  // Without a set level 2 applies: KZ and ANSI then get only __cplusplus and KZ-V gets no dialect
  // macro.
  const int level = set ? set->langLevel : 2;
  std::vector<const char*> dialect;
  if (family == kKindKZ || family == kKindANSI) {
    if (level == 0) dialect = {"__embedded_cplusplus", "__cplusplus", "c_plusplus"};
    else if (level == 1) dialect = {"__cplusplus", "c_plusplus"};
    else dialect = {"__cplusplus"};
  } else if (family == kKindKZV) {
    if (level == 0) dialect = {"__embedded_cplusplus", "c_plusplus"};
    else if (level == 1) dialect = {"c_plusplus"};
  }
  for (const char* d : dialect) {
    out += std::string(" -D") + d;
    ++written;
  }
  for (const std::string& m : block.Macros) {
    // The blank is left out only while no switch has been written, because the blank added after
    // the predefined list already separates.
    out += (written ? " -D" : "-D") + m;
    ++written;
  }
  return out;
}

int TakeTypedChip(CompilerOptionSet& block, const std::string& chip) {
  std::vector<std::string>& chips = block.CpuList;
  for (size_t i = 0; i < chips.size(); ++i)
    if (EqualNoCaseMb(chips[i], chip)) return static_cast<int>(i);
  // Only a head that was typed (or put there from a file) gives way: the
  // family's own chips stay.
  if (block.ChipTyped && !chips.empty()) chips.erase(chips.begin());
  chips.insert(chips.begin(), chip);
  // Marks the head as replaceable for the next call: with chips A and B, typing X gives X, A, B,
  // and typing Y after that gives Y, A, B.
  block.ChipTyped = 1;
  return 0;
}

std::string BuildCommandText(const CommandTextInput& in, const CompilerOptionSet& block, CCompOptSet* set) {
  if (!in.state) return {};
  const int f = in.family;
  // Works on a copy, so the block's include paths reach both option builders while the caller's
  // state stays unchanged.
  AnaState state = *in.state;
  if (f >= 0 && f < kCompilerKinds) state.options[f].includes = block.IncludePaths;
  const std::string mfo = MakeMessageFileOption(state, f, in.message_language != 0, true);
  const std::string inc = MakeIncludeOptions(state, f, false);
  const std::string mac = MakeMacroSwitches(block, set, f);
  const std::string sw = set ? set->BuildSwitches() : std::string();
  const bool b = block.CppComment != 0;
  if (f == kKindANSI) return mfo + " -cpu QC44101 " + inc + " " + mac + (b ? " -B" : "") + sw;
  if (f == kKindHalda16) {
    static const char* const kModel[] = {"small ", "medium ", "compact ", "large "};
    std::string t = mfo + " " + inc + " " + mac + " " + "-cpu " + in.chip + " ";
    // A model outside 0 to 3 leaves the -model switch out.
    if (in.memory_model >= 0 && in.memory_model <= 3) t += std::string("-model ") + kModel[in.memory_model];
    return t + (b ? "-B " : "") + sw;
  }
  const std::string sep = f == kKindHalda8 ? "" : " ";
  return mfo + sep + inc + " " + mac + " " + "-cpu " + in.chip + " " + (b ? "-B" : "") + " " + sw;
}

}  // namespace kzanalyser
