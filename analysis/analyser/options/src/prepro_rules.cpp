// The preprocessor sheet's rules: the macros the compiler predefines for
// C++, the names the macro page refuses, and the checks of a typed include
// folder.
#include <sys/stat.h>

#include <algorithm>

#include "kzanalyser/compiler.h"
#include "kzanalyser/compopt.h"
#include "kzanalyser/paths.h"
#include "kzsys/drives.h"

namespace kzanalyser {

namespace {
// The column the tag starts at: past the longest name of both tables.
constexpr size_t kPredefinedColumn = 24;
}  // namespace

std::string CppPredefinedMacroText(int family, int lang_level, const std::string& tag) {
  std::vector<const char*> names;
  if (family == kKindKZV) {
    if (lang_level == 0) names = {"c_plusplus", "__embedded_cplusplus"};
    else if (lang_level == 1) names = {"c_plusplus"};
  } else {
    if (lang_level == 0) names = {"__cplusplus", "c_plusplus", "__embedded_cplusplus"};
    else if (lang_level == 1) names = {"__cplusplus", "c_plusplus"};
    else if (lang_level == 2) names = {"__cplusplus"};
  }
  std::string out;
  for (const char* n : names) {
    std::string line = n;
    line.resize(std::max(kPredefinedColumn, line.size() + 1), ' ');
    out += "\r\n" + line + tag;
  }
  return out;
}

std::vector<std::string> PreproRefusedMacros(int cpu_index) {
  const char* cpu = cpu_index == 0 ? "__CPU_KZ400__" : cpu_index == 1 ? "__CPU_KZ405__"
                  : cpu_index == 4 ? "__CPU_KZ550__" : "__CPU_KZ500__";
  return {"__COMPILER_CCDRIVE__", "__COMPILER_QCC733__", "__COMPILER_QCC352__", "__CPU_8Q__", "__COMPILER_QCC817__", cpu};
}

bool IsNativeIncludeForm(const std::string& text) {
  return !text.empty() && text[0] == '/' && (text.size() < 2 || text[1] != '/');
}

namespace {
// "/" read as a backslash: a folder an older list holds in its native form is the
// same as its stored form ("/" is never the second byte of a double-byte
// character).
std::string backslashed(std::string text) {
  std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}
}  // namespace

IncludeFolderCheck CheckIncludeFolderText(const std::string& text, const std::string& standard_folder,
                                          const std::vector<std::string>& entries) {
  IncludeFolderCheck c;
  if (text.empty()) return c;
  const bool native = IsNativeIncludeForm(text);
  c.own_folder = !standard_folder.empty() && EqualNoCaseMb(text, standard_folder);
  const std::string t = native ? backslashed(text) : text;
  for (const std::string& entry : entries) {
    const std::string e = IsNativeIncludeForm(entry) ? backslashed(entry) : entry;
    if (EqualNoCaseMb(t, e) || EqualNoCaseMb(t, e + "\\")) c.found = true;
  }
  // A Linux folder's stored form has no drive: a backslash and its path.
  const bool rooted = text[0] == '\\' && (text.size() < 2 || text[1] != '\\');
  c.absolute = native || rooted || (text.size() >= 3 && text[1] == ':' && text[2] == '\\');
  for (size_t i = 0; i < text.size(); i = NextCharPos(text, i)) {
    const char ch = text[i];
    if ((ch == '/' && !native) || ch == '*' || ch == '?' || ch == '"' || ch == '<' || ch == '>' || ch == '|' ||
        (ch == '\\' && i + 1 < text.size() && text[i + 1] == '\\'))
      c.forbidden = true;
  }
  if (c.forbidden) c.absolute = false;
  c.can_add = !c.found && c.absolute && !c.own_folder;
  return c;
}

std::string TrimIncludeFolder(std::string text) {
  if (IsNativeIncludeForm(text)) {
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
  }
  // A drive root and the root keep their backslash.
  if (text.size() > 1 && HasTrailingBackslash(text) && text[text.size() - 2] != ':') text.pop_back();
  return text;
}

bool IncludeFolderExists(const std::string& text) {
  if (IsNativeIncludeForm(text)) {
    // The dialog's text is held in code page 932; the file system's names
    // are UTF-8 (a folder with Japanese characters).
    const std::string native = kzsys::to_native(text);
    struct stat st;
    return !native.empty() && ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  int folder = 0;
  return CheckPathExists(text, &folder) != 0 && folder != 0;
}

int StandardIncludeFolder(const AnaState& state, std::string& out, int family) {
  return GetDefaultIncludeFolder(state, out, family);
}

}  // namespace kzanalyser
