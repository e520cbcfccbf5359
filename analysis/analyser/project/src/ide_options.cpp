// The IDE compiler option file (.opc) into a compiler option set. Each line
// is one switch; its words (split at blanks) are compared with the switch
// forms, so "-O 3" is the switch -O with the value 3 and "-K SIZE" never
// matches inside another word.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "kzanalyser/option_sets.h"
#include "project_util.h"

namespace kzanalyser {

namespace {

// A switch form: its words; the last one also matches a word that starts
// with it and "=" (-K LONGADDRESS matches -K LONGADDRESS=CODE); a form
// ending in "*" matches a first word that starts with it (-D, -U, -I).
bool line_matches(const std::vector<std::string>& line, const std::vector<std::string>& form) {
  if (form.empty() || line.size() < form.size()) return false;
  const std::string& f0 = form[0];
  if (f0.back() == '*') return line[0].compare(0, f0.size() - 1, f0, 0, f0.size() - 1) == 0;
  for (size_t i = 0; i + 1 < form.size(); ++i)
    if (line[i] != form[i]) return false;
  const std::string& last = form.back();
  const std::string& w = line[form.size() - 1];
  return w == last || (w.size() > last.size() && w.compare(0, last.size(), last) == 0 && w[last.size()] == '=');
}

class Switches {
 public:
  explicit Switches(const std::vector<std::string>& lines) {
    for (const std::string& l : lines) lines_.push_back(SwitchWords(l));
  }
  // P: some line is the switch.
  bool P(const std::string& form) const {
    const std::vector<std::string> f = SwitchWords(form);
    for (const auto& l : lines_)
      if (line_matches(l, f)) return true;
    return false;
  }
  bool A(const std::string& form) const { return !P(form); }

 private:
  std::vector<std::vector<std::string>> lines_;
};

const char* const kKnown[] = {
    "-x",          "-w",           "-O",          "-g",           "-Xdof",          "-cpu",
    "-K SIZE",     "-K SPEED",     "-D*",         "-U*",          "-I*",            "-B",
    "-K KERNIVA",  "-K SCHAR",     "-K SBIT",     "-J",           "-K NOINTLIB",    "-K NOVOLATILE",
    "-K LONGADDRESS", "-K SHORTADDRESS", "-K FCONST", "-K A1",      "-K A4",          "-K SARG",
    "-K DARG",     "-K EOPT",      "-K NOEOPT",   "-K ALIAS",     "-K NOALIAS",     "-K SCHEDULE",
    "-K NOSCHEDULE", "-K UNROLL",  "-K NOUNROLL", "-K LIB",       "-K NOLIB",       "-xauto",
    "-varorder sort", "-varorder normal", "-K A8", "-K NE0",      "-K NE1",         "-K NE2",
    "-K GS",       "-K NOSWPL",    "-K PREDICATE", "-t",          "--no_auto_instantiation", "--old_for_init",
    "--alternative_tokens", "-INF LIST",
};

bool is_known(const std::vector<std::string>& w) {
  for (const char* k : kKnown)
    if (line_matches(w, SwitchWords(k))) return true;
  return false;
}

std::string after_first_space(const std::string& line) {
  const size_t sp = line.find(' ');
  return sp == std::string::npos ? std::string() : line.substr(sp + 1);
}

std::vector<std::string> inline_names(const IdeImportWork& work) {
  std::vector<std::string> names;
  std::string cur;
  for (char c : work.ImportInlineText) {
    if (c == ',') {
      names.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  names.resize(std::min<size_t>(names.size(), static_cast<size_t>(std::max(0, work.ImportInlineCount))));
  return names;
}

// The function list and -xauto of groups 1 to P.
void fill_inline(OptimizeLevelGroup& grp, int g, const Switches& s, const IdeImportWork& work) {
  if (g == 0) return;
  if (work.ImportInlineCount > 0) {
    for (const std::string& n : inline_names(work)) grp.SpecifyFuncs.push_back(n);
    grp.OptSpecifyFuncCnt = static_cast<int32_t>(grp.SpecifyFuncs.size());
    grp.OptInlineFunc = 1;
    if (g == kGroupP) grp.ImportInlineAll = 0;
  }
  if (s.P("-xauto")) {
    grp.OptInlineLine = 1;
    grp.OptSpecifyLine = std::atoi(work.ImportXautoText.c_str());
  } else {
    grp.OptInlineLine = 0;
  }
}

void fill_group_kz(OptimizeLevelGroup& grp, int g, const Switches& s, const IdeImportWork& work) {
  fill_inline(grp, g, s, work);
  if (s.P("-K SHORTADDRESS")) {
    if (s.P("-K SHORTADDRESS=CODE")) grp.OptCodeAddress = 0;
    else if (s.P("-K SHORTADDRESS=DATA")) grp.OptDataAddress = 0;
    else grp.OptCodeAddress = grp.OptDataAddress = 0;
  }
  if (s.P("-K LONGADDRESS")) {
    if (s.P("-K LONGADDRESS=CODE")) grp.OptCodeAddress = 1;
    else if (s.P("-K LONGADDRESS=DATA")) grp.OptDataAddress = 1;
    else grp.OptCodeAddress = grp.OptDataAddress = 1;
  }
  grp.OptFloating = s.P("-K FCONST");
  grp.OptStaticData = s.P("-K A4");
  grp.OptParam = s.P("-K DARG");
  grp.OptSchedule = s.A("-K NOSCHEDULE");
  if (g == 0) return;
  grp.OptAlias = s.A("-K NOALIAS");
  grp.OptEopt = g <= 3 ? s.P("-K EOPT") : s.A("-K NOEOPT");
  grp.OptUnRoll = (g == 1 || g == kGroupZ) ? s.P("-K UNROLL") : s.A("-K NOUNROLL");
  grp.OptInlineStdFunc = (g == 4 || g == kGroupP) ? s.A("-K NOLIB") : s.P("-K LIB");
}

void fill_group_kzv(OptimizeLevelGroup& grp, int g, const Switches& s, const IdeImportWork& work) {
  grp.OptStaticData = s.P("-K A4") ? 1 : s.P("-K A8") ? 2 : 0;
  grp.OptFloating = s.P("-K FCONST");
  if (g == 0) {
    grp.OptSchedule = s.A("-K NOSCHEDULE");
    return;
  }
  grp.OptNe = s.P("-K NE1") ? 1 : s.P("-K NE2") ? 2 : 0;
  grp.OptEopt = s.P("-K EOPT");
  grp.OptAlias = s.A("-K NOALIAS");
  grp.OptSchedule = s.A("-K NOSCHEDULE");
  grp.OptGs = grp.OptSchedule && s.P("-K GS");
  grp.OptPredicate = s.P("-K PREDICATE");
  grp.OptInlineStdFunc = s.P("-K LIB");
  if (g >= 2) grp.OptUnRoll = s.P("-K UNROLL");
  if (g >= 2 && g != kGroupZ) grp.OptSwpl = s.A("-K NOSWPL");
  fill_inline(grp, g, s, work);
}

template <typename Fill>
void optimisation(CompilerOptionSet& set, const Switches& s, const IdeImportWork& work, Fill fill) {
  if (s.A("-O")) return;
  struct Test {
    bool holds;
    int level;
  };
  const Test tests[] = {{s.P("-O 0"), 0},
                        {s.P("-O 1"), 1},
                        {s.P("-O 2"), 2},
                        {s.P("-O 3") && s.A("-K SIZE"), 3},
                        {s.P("-O 4") && s.A("-K SPEED"), 4},
                        {s.P("-K SIZE"), 5},
                        {s.P("-K SPEED"), 6}};
  for (const Test& t : tests) {
    if (!t.holds) continue;
    set.OptimizeLevel = t.level;
    fill(set.groups[t.level], t.level, s, work);
  }
}

void common_head(CompilerOptionSet& set, const Switches& s) {
  set.DebugInfo = s.P("-g");
  if (s.P("-w")) set.WarningLevel = s.P("-w 1") ? 1 : 0;
  set.CppComment = s.P("-B");
  set.LangSignChar = s.P("-K SCHAR");
  set.LangSignBit = s.P("-K SBIT");
  set.LangIntLib = s.A("-K NOINTLIB");
  set.LangVolatile = s.A("-K NOVOLATILE");
}

void common_tail(CompilerOptionSet& set, const Switches& s) {
  set.InfList = s.P("-INF LIST");
  set.OutputSort = s.P("-varorder normal");
  if (s.A("--no_auto_instantiation")) {
    set.OutputAutoInstantiation = 1;
    set.OutputTemplate = 0;
  } else {
    set.OutputAutoInstantiation = 0;
    set.OutputTemplate = s.P("-t used") ? 1 : s.P("-t local") ? 2 : s.P("-t all") ? 3 : 0;
  }
  set.OutputOldForInit = s.P("--old_for_init");
  set.OutputAlternativeTokens = s.P("--alternative_tokens");
}

}  // namespace

void ParseSwitchesCcdrive(CompilerOptionSet& set, const std::vector<std::string>& lines, const IdeImportWork& work) {
  const Switches s(lines);
  common_head(set, s);
  if (s.P("-J")) set.LangLevel = (s.P("-J c") || s.P("-J a")) ? 1 : 0;
  set.LangITRON = s.P("-K KERNIVA");
  optimisation(set, s, work, fill_group_kz);
  common_tail(set, s);
}

void ParseSwitchesCcdrive817(CompilerOptionSet& set, const std::vector<std::string>& lines,
                             const IdeImportWork& work) {
  const Switches s(lines);
  common_head(set, s);
  if (s.P("-J")) set.LangLevel = s.P("-J c") ? 2 : s.P("-J a") ? 1 : 0;
  optimisation(set, s, work, fill_group_kzv);
  common_tail(set, s);
}

int ReadIdeOptionFile(int kind, const std::string& native_path, CompilerOptionSet& set, IdeImportWork& work) {
  struct stat st;
  if (::stat(native_path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return 1;
  std::ifstream in(native_path, std::ios::binary);
  if (!in) return 0;
  work.ImportSwitchText.clear();
  work.ImportInlineText.clear();
  work.ImportXautoText.clear();
  work.ImportInlineCount = 0;
  set.OtherOptions.clear();
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    work.ImportSwitchText += line + " ";
    lines.push_back(line);
    const std::vector<std::string> w = SwitchWords(line);
    if (w.empty()) continue;
    if ((kind == 0 || kind == 4) && w[0] == "-x") {
      std::string rest = after_first_space(line), name;
      for (size_t i = 0; i <= rest.size(); ++i) {
        if (i == rest.size() || rest[i] == ',') {
          work.ImportInlineText += name + ",";
          ++work.ImportInlineCount;
          name.clear();
        } else {
          name += rest[i];
        }
      }
      continue;
    }
    if (!is_known(w)) {
      set.OtherOptions.push_back(line);
      continue;
    }
    if (w[0] == "-xauto") work.ImportXautoText = after_first_space(line);
  }
  set.OtherOptCnt = static_cast<int32_t>(set.OtherOptions.size());
  for (int g = 1; g < kOptGroups; ++g) set.groups[g].SpecifyFuncs.clear();
  if (kind == 0) ParseSwitchesCcdrive(set, lines, work);
  else if (kind == 4) ParseSwitchesCcdrive817(set, lines, work);
  return 1;
}

}  // namespace kzanalyser
