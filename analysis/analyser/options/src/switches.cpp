// The compile switch text of a set and its switch option file (one switch
// a line, CR LF between lines, none after the last).
#include "kzanalyser/compopt.h"
#include "kzanalyser/globals.h"
#include "kzanalyser/paths.h"
#include "kzanalyser/project.h"
#include "kzsys/drives.h"
#include "kzsys/files.h"

namespace kzanalyser {

namespace {

// The search resumes past the inserted text, so a replacement that contains its own pattern ends:
// "\n" to "\r\n" does not match the new "\n" again. An empty from would match at every position.
void replace_all(std::string& t, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = t.find(from, at)) != std::string::npos; at += to.size()) t.replace(at, from.size(), to);
}

}  // namespace

// Expects text as BuildSwitches makes it, with a space before the first switch: " -P -w 1" becomes
// "-P", CR LF, "-w 1". An argument stays on its switch's line because only a space followed by a
// hyphen is a break.
std::string CCompOptSet::SwitchFileText(const std::string& switches) {
  std::string t = switches;
  replace_all(t, "-x-", "-****");
  replace_all(t, " -", "\n-");
  replace_all(t, "****", "x-");
  // Drops the line break made from the leading space. This has to come before the CR LF step,
  // while a break is still one character.
  if (!t.empty()) t.erase(0, 1);
  replace_all(t, "\n", "\r\n");
  return t;
}

// One trailing backslash is dropped, so a folder stored with or without it gives the same path.
// Without a project the path is the file name alone.
std::string CCompOptSet::SwitchFilePath() const {
  std::string folder = project ? project->folder : std::string();
  if (HasTrailingBackslash(folder)) folder.pop_back();
  return folder + CompOptSwitchFileName(family);
}

// Every switch is appended with its own leading space, which SwitchFileText relies on to split the
// text. out is complete before the file is touched, so it is usable even when false comes back;
// written_path is set only when write_file is true.
bool CCompOptSet::BuildSwitches(std::string& out, bool write_file, std::string* written_path) {
  out.clear();
  const bool kz = family == kKindKZ, kzv = family == kKindKZV;
  const int level = EffectiveLevel();
  static const CCompOptLevel kEmpty;
  // A negative level turns into a huge size_t, so it takes the default record just as one past the
  // end does.
  const CCompOptLevel& L = static_cast<size_t>(level) < levels.size() ? levels[static_cast<size_t>(level)] : kEmpty;
  out += execMode ? " -S" : " -P";
  out += " -w " + std::to_string(warningLevel);
  if (level <= 4) out += " -O" + std::to_string(level);
  else if (level == 5) out += " -O3 -K SIZE";
  else out += " -O4 -K SPEED";
  out += debugInfo ? " -g" : " -Xg";
  if (defaultOptionFile) out += " -Xdof";
  if (stackInfo) out += " -INF STACK";
  out += langLevel == 0 ? " -J e" : langLevel == 1 ? " -J a" : " -J c";
  if (commentIn) out += " -C";
  // For kKindANSI the text ends here: other options and sections are left out too.
  if (family != kKindANSI) {
    out += signChar ? " -K SCHAR" : " -K UCHAR";
    out += signBit ? " -K SBIT" : " -K UBIT";
    if (!intLib) out += " -K NOINTLIB";
    if (!volatileOpt) out += " -K NOVOLATILE";
    if (itron && !kzv) out += " -K KERNIVA";
    if (cComment) out += " -INF SRCIN";
    if (asmList) out += " -INF LIST";
    out += sortVars ? " -varorder normal" : " -varorder sort";
    // The template mode counts only while automatic instantiation is off; mode 0 adds nothing
    // further.
    if (!autoInstantiation) {
      out += " --no_auto_instantiation";
      if (templateMode == 1) out += " -t used";
      else if (templateMode == 2) out += " -t local";
      else if (templateMode == 3) out += " -t all";
    }
    if (oldForInit) out += " --old_for_init";
    if (alternativeTokens) out += " --alternative_tokens";
    if (vtblMode == 1) out += " --force_vtbl";
    else if (vtblMode == 2) out += " --suppress_vtbl";
    if (divergenceLabel) {
      static const char* const kAlign[] = {" -align FUNC", " -align LABEL", " -align LOOP", " -align INNERLOOP"};
      // The boundary goes with a known alignment only: alone it would join
      // the switch before it.
      if (align >= 0 && align <= 3) {
        out += kAlign[align];
        // The number joins the alignment word without a space: align 1 with boundary 1 gives "
        // -align LABEL16".
        if (boundary == 0) out += "8";
        else if (boundary == 1) out += "16";
      }
    }
    if (splitSection) out += " -splitsection";
    if (!otherOptions.empty()) out += " " + otherOptions;
    if (kz) {
      out += L.param ? " -K DARG" : " -K SARG";
      out += L.codeAddress ? " -K LONGADDRESS=CODE" : " -K SHORTADDRESS=CODE";
      out += L.dataAddress ? " -K LONGADDRESS=DATA" : " -K SHORTADDRESS=DATA";
    }
    if ((family == kKindHalda16 || family == kKindHalda8) && L.paramArea) out += " -K ADDSP";
    if (kz || kzv) out += L.staticData == 0 ? " -K A1" : L.staticData == 1 ? " -K A4" : " -K A8";
    out += L.floating ? " -K FCONST" : " -K DCONST";
    if (L.eopt) out += " -K EOPT";
    if (level > 0) out += L.alias ? " -K ALIAS" : " -K NOALIAS";
    if (kz || (kzv && level > 0)) out += L.schedule ? " -K SCHEDULE" : " -K NOSCHEDULE";
    if (L.schedule && L.gs) out += " -K GS";
    if (kzv) out += " -K NE" + std::to_string(L.ne);
    if ((kz || kzv) && level > 1) out += L.unroll ? " -K UNROLL" : " -K NOUNROLL";
    if (kzv) {
      if (L.unroll && !L.swpl) out += " -K NOSWPL";
      if (L.predicate) out += " -K PREDICATE";
    }
    if (L.inlineStdFunc) out += " -K LIB";
    // Inlining everything replaces both the named functions and the -xauto line limit; otherwise
    // those two are independent and may appear together.
    if (L.inlineAllFunc) {
      out += " -x-";
    } else {
      if (L.inlineFunc)
        for (const std::string& f : L.functions) out += " -x " + f;
      if (L.inlineLine) out += " -xauto " + std::to_string(L.specifyLine);
    }
    for (const CCompOptSection& s : sections) {
      if (!s.name) continue;
      // The comma after the name is written even without a type, so an address keeps its third
      // place: kind DATA, name ABC, address 1000 gives " -s DATA=ABC,,1000".
      out += " -s " + s.kind + "=" + *s.name + "," + s.type_text.value_or("");
      if (s.address) out += "," + *s.address;
    }
  }
  if (!write_file) return true;
  const std::string path = SwitchFilePath();
  if (written_path) *written_path = path;
  const std::string n = kzsys::to_native(path);
  // An empty native path counts as a failed write, and the error is reported with the Windows
  // path.
  if (n.empty() || !kzsys::write_file_atomic(n, SwitchFileText(out))) {
    ReportFileError(errno == EACCES ? 5 : 1, path);
    return false;
  }
  return true;
}

// The held text is refreshed even when the write fails, and path is filled in either case.
bool SetCompileOptions::WriteOptionFile(std::string& path) {
  std::string switches;
  const bool written = set_.BuildSwitches(switches, true, &path);
  text_ = CCompOptSet::SwitchFileText(switches);
  return written;
}

}  // namespace kzanalyser
