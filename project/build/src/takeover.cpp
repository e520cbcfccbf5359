// The take-over of an earlier version's settings file.
#include "kzbld/takeover.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <vector>

#include "kzbld/settings.h"
#include "kzopt/errjump.h"
#include "kzopt/macro.h"
#include "kzsettings/profile.h"
#include "kzsys/drives.h"

namespace kzbld {

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The old INI file: sections and keys without regard to case.
class OldIni {
 public:
  // A file that cannot be opened leaves the store empty, so lookups then give "" or 0. Binary mode
  // may leave a CR at the line's end, which is stripped below so that it does not end up in the
  // values.
  explicit OldIni(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string section;
    for (std::string line; std::getline(in, line);) {
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      if (line.empty() || line[0] == ';') continue;
      if (line[0] == '[') {
        // For "[EDITOR]" the closing bracket is at 7, which gives 6 characters from index 1; with
        // no closing bracket the rest of the line is the name.
        section = lower(line.substr(1, line.find(']') == std::string::npos ? std::string::npos : line.find(']') - 1));
        continue;
      }
      const size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      std::string key = line.substr(0, eq);
      while (!key.empty() && key.back() == ' ') key.pop_back();
      // A repeated key keeps its last value; spaces right after the "=" stay in it.
      values_[section][lower(key)] = line.substr(eq + 1);
    }
  }
  std::string text(const std::string& section, const std::string& key) const {
    auto s = values_.find(lower(section));
    if (s == values_.end()) return "";
    auto k = s->second.find(lower(key));
    return k == s->second.end() ? "" : k->second;
  }
  // A count the file gives: never more than the keys its section holds
  // (each entry it counts is one of them), so that no number in someone
  // else's file makes the take-over write more entries than the file has.
  int count(const std::string& section, const std::string& key) const {
    auto s = values_.find(lower(section));
    // The count key is itself one of those held: a section with only Count and Entry1 allows at
    // most 2.
    const int held = s == values_.end() ? 0 : static_cast<int>(s->second.size());
    return std::min(number(section, key), held);
  }
  // Reads leading digits only, so "12x" is 12, and "-1" or an absent key is 0. The limit of
  // 1048576 is applied at each digit, which keeps v * 10 from overflowing an int.
  int number(const std::string& section, const std::string& key) const {
    const std::string t = text(section, key);
    int v = 0;
    for (char c : t) {
      if (!std::isdigit(static_cast<unsigned char>(c))) break;
      v = std::min(v * 10 + (c - '0'), 1 << 20);
    }
    return v;
  }

 private:
  std::map<std::string, std::map<std::string, std::string>> values_;
};

// The old line's fields from the left, each up to the next ","; a field
// with no "," after it is empty and leaves the rest whole.
struct OldFields {
  std::string rest;
  std::string next() {
    const size_t c = rest.find(',');
    if (c == std::string::npos) return "";
    std::string f = rest.substr(0, c);
    rest.erase(0, c + 1);
    return f;
  }
};

// The calls to next() follow the field order of the old line and must not be rearranged.
// Uty1=grep,Grep,0,-a,-n x,y becomes Tool-0 with ExeName grep, Title Grep, flag 1, Option -a and
// AddOption " -n x,y".
void convert_utility(kzsettings::Profile& p, int n, const OldIni& old) {
  OldFields f{old.text("Utility", "Uty" + std::to_string(n + 1))};
  const std::string s = "Manager\\Tool\\Tool-" + std::to_string(n);
  WriteProfileText(p, s, "ExeName", f.next().c_str());
  WriteProfileText(p, s, "Title", f.next().c_str());
  // The old value is inverted: "0" switches both settings on; anything else, also a missing field,
  // switches them off.
  const int flag = f.next() == "0" ? 1 : 0;
  WriteProfileNumber(p, s, "UseOutput", flag);
  WriteProfileNumber(p, s, "AddOptDialog", flag);
  WriteProfileText(p, s, "Option", ConvertOldMacroForms(f.next()).c_str());
  // Takes rest instead of next(), so commas in the last field survive. The leading space keeps it
  // apart from Option.
  WriteProfileText(p, s, "AddOption", (" " + ConvertOldMacroForms(f.rest)).c_str());
  WriteProfileText(p, s, "Directory", "");
}

// Entry1 of the old section becomes Tool-0 of the new one. An option comes in three forms: with no
// option file text the first option line is used, a text with the temp marker sends the lines to
// FileData, and a text without it is kept as it is.
void convert_step_list(kzsettings::Profile& p, const std::string& from, const std::string& key, const OldIni& old) {
  const int steps = old.count(from, "Count");
  WriteProfileNumber(p, key, "Count", steps);
  for (int n = 0; n < steps; ++n) {
    const std::string s = key + "\\Tool-" + std::to_string(n);
    const std::string ns = std::to_string(n + 1);
    // Only "on", in any case, enables a step; an absent entry gives a disabled one.
    WriteProfileNumber(p, s, "Disable", lower(old.text(from, "Entry" + ns)) == "on" ? 0 : 1);
    WriteProfileText(p, s, "ExeName", old.text(from, "Lmn" + ns).c_str());
    std::string opt = old.text(from, "LmnOptFile" + ns);
    if (opt.empty()) {
      WriteProfileText(p, s, "Option", old.text(from, "LmnOpt" + ns + "_1").c_str());
    } else if (kzopt::MacroExpander::ConvertOldTempMarker(opt)) {
      WriteProfileText(p, s, "Option", opt.c_str());
      const int lines = old.count(from, "LmnOptCount" + ns);
      WriteProfileNumber(p, s, "FileDataCount", lines);
      for (int m = 0; m < lines; ++m)
        WriteProfileText(p, s, "FileData-" + std::to_string(m),
                         old.text(from, "LmnOpt" + ns + "_" + std::to_string(m + 1)).c_str());
    } else {
      WriteProfileText(p, s, "Option", opt.c_str());
    }
    WriteProfileNumber(p, s, "UseOutput", 1);
    WriteProfileText(p, s, "Directory", "%x");
  }
}

void write_builtin_errjumps(kzsettings::Profile& p) { kzopt::WriteDefaultErrJumpEntries(p); }

// Entry n of [EDITOR]: the texts before the first, second, third and
// fourth ","; one not followed by a comma is empty.
EditorInfo old_editor_entry(const OldIni& old, int n) {
  OldFields f{old.text("EDITOR", "Entry" + std::to_string(n))};
  EditorInfo e;
  e.Title = f.next();
  e.Name = f.next();
  e.Option = f.next();
  e.Directory = f.next();
  return e;
}

// Kind "0" is the built-in editor; else the title of the first entry
// whose line ends with "1".
std::string old_current_editor(const OldIni& old) {
  if (old.text("EDITOR", "Kind") == "0") return "";
  const std::string count = old.text("EDITOR", "Count");
  if (!count.empty() && count[0] == '-') return "";
  const int n = old.count("EDITOR", "Count");
  for (int i = 1; i <= n; ++i) {
    const std::string v = old.text("EDITOR", "Entry" + std::to_string(i));
    if (!v.empty() && v.back() == '1') return OldFields{v}.next();
  }
  return "";
}

// Expects the defaults to be written already: old error-jump entries are added after the three
// built-in ones, while the other lists are written from their first entry.
void take_over(kzsettings::Profile& p, const OldIni& old) {
  // Error-jump entries beyond the built-in ones.
  int last = 3;
  const int count = old.count("ERRJMP", "Count");
  for (int i = 1; i <= count; ++i) {
    const std::string e = old.text("ERRJMP", "Entry" + std::to_string(i));
    if (e.compare(0, 6, "SYSTEM") == 0) continue;
    // last moves only for entries that are taken, so the numbers have no gaps: SYSTEM, A, SYSTEM,
    // B gives A as Entry4, B as Entry5 and a Count of 5.
    WriteProfileText(p, "Manager\\ERRJMP", "Entry" + std::to_string(++last), e.c_str());
  }
  WriteProfileNumber(p, "Manager\\ERRJMP", "Count", last);
  // Tools.
  const int tools = old.count("Utility", "UtyNum");
  WriteProfileNumber(p, "Manager\\Tool", "Count", tools);
  for (int i = 0; i < tools; ++i) convert_utility(p, i, old);
  // Editors and the current one.
  const int editors = old.count("EDITOR", "Count");
  WriteProfileNumber(p, "Manager\\Editor", "Count", editors);
  for (int i = 1; i <= editors; ++i) {
    const EditorInfo e = old_editor_entry(old, i);
    const std::string s = "Manager\\Editor\\Editor-" + std::to_string(i - 1);
    WriteProfileText(p, s, "Title", e.Title.c_str());
    WriteProfileText(p, s, "Name", e.Name.c_str());
    WriteProfileText(p, s, "Option", e.Option.c_str());
    WriteProfileText(p, s, "Directory", e.Directory.c_str());
  }
  WriteProfileText(p, "Manager\\Editor", "Current", old_current_editor(old).c_str());
  // Customize Build: the eight old step lists.
  static const char* const from[8] = {"LmnCc_Bef",  "LmnCc_Aft",  "LmnAsm_Bef", "LmnAsm_Aft",
                                      "LmnLnk_Bef", "LmnLnk_Aft", "LmnCnv_Bef", "LmnCnv_Aft"};
  // Paired with from by position, so both tables must keep the same order.
  static const char* const to[8] = {"Cc Before",  "Cc After",  "Asm Before", "Asm After",
                                    "Lnk Before", "Lnk After", "Cnv Before", "Cnv After"};
  for (int l = 0; l < 8; ++l)
    convert_step_list(p, from[l], std::string("Manager\\Customize Build\\") + to[l], old);
}

}  // namespace

// Drops one backslash after each of these macros, so "%x\y" becomes "%xy". The search goes on
// behind the macro, so of two backslashes the second stays.
std::string ConvertOldMacroForms(std::string text) {
  for (const char* m : {"%d\\", "%D\\", "%x\\"})
    for (size_t at = 0; (at = text.find(m, at)) != std::string::npos; at += 2) text.erase(at + 2, 1);
  return text;
}

void ConvertOldUtility(kzsettings::Profile& p, int n, const std::string& file) {
  convert_utility(p, n, OldIni(file));
}

void ConvertOldStepList(kzsettings::Profile& p, const std::string& oldSection, const std::string& section,
                        const std::string& file) {
  convert_step_list(p, oldSection, section, OldIni(file));
}

std::string ReadCurrentEditor(kzsettings::Profile& p, const std::string& file) {
  return file.empty() ? p.get_string("Manager\\Editor", "Current") : old_current_editor(OldIni(file));
}

// n counts from 1 for an old file but from 0 for the profile, following the numbers in their key
// names.
EditorInfo ReadEditorEntry(kzsettings::Profile& p, int n, const std::string& file) {
  if (!file.empty()) return old_editor_entry(OldIni(file), n);
  const std::string s = "Manager\\Editor\\Editor-" + std::to_string(n);
  return {p.get_string(s, "Title"), p.get_string(s, "Name"), p.get_string(s, "Option"), p.get_string(s, "Directory")};
}

int ReadEditorCount(kzsettings::Profile& p, const std::string& file) {
  return file.empty() ? p.get_int("Manager\\Editor", "Count", 0) : OldIni(file).count("EDITOR", "Count");
}

// Gives "" on failure, which FindOldSettingsFile takes as no folder to search.
std::string WindowsDirectory() {
  std::string native;
  if (kzsys::to_native("C:\\Windows", native) != kzsys::NativeStatus::ok) return "";
  return native;
}

// Tries two names in turn, for a product X manXs.ini and then ManX.ini, and returns the first that
// opens for reading, in the spelling ResolveCase gives.
std::string FindOldSettingsFile(const std::string& dir, const std::string& product) {
  if (dir.empty()) return "";
  const std::string base = dir.back() == '/' ? dir : dir + "/";
  for (const std::string& name : {"man" + product + "s.ini", "Man" + product + ".ini"}) {
    const std::string path = ResolveCase(base + name);
    std::ifstream f(path);
    if (f) return path;
  }
  return "";
}

// Init decides: 1 does nothing, 2 rewrites only the environment list, and any other value or none
// writes the defaults and may take over an old file.
void MigrateOldSettings(kzsettings::Profile& p, const std::string& windows_dir, const std::string& product,
                        const std::function<bool()>& ask) {
  const int init = p.get_int("Manager", "Init", 0);
  if (init == 1) return;
  if (init == 2) {
    WriteDefaultEnvironment(p);
    WriteProfileNumber(p, "Manager", "Init", 1);
    return;
  }
  const std::string file = FindOldSettingsFile(windows_dir, product);
  {
    // One write of the store for the defaults (not around the question).
    kzsettings::Registry::Batch batch(p.registry());
    WriteDefaultEnvironment(p);
    write_builtin_errjumps(p);
  }
  // ask runs only when a file was found, and an empty ask counts as no. This must follow the
  // defaults, since take_over adds to their error-jump list.
  if (!file.empty() && ask && ask()) take_over(p, OldIni(file));
  // Set last, so a start broken off before this point is done again, while a declined question is
  // not repeated.
  WriteProfileNumber(p, "Manager", "Init", 1);
}

}  // namespace kzbld
