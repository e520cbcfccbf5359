// Helpers the project code shares: native paths of Windows texts (a name
// read from a file matched without case when not found as spelt), the
// file-error cause of an errno, and message texts by id.
#pragma once

#include <cerrno>
#include <sstream>
#include <string>
#include <vector>

#include "kzanalyser/project.h"

namespace kzanalyser {

std::string NativeOf(const std::string& win);
// The framework's file-error causes: 2 not found, 5 access denied, 13 disk
// full, 1 any other.
inline int FileCauseFromErrno(int e) { return e == ENOENT ? 2 : e == EACCES ? 5 : e == ENOSPC ? 13 : 1; }
inline std::function<std::string(int)> TextsOf(const AnaProjectApp& app) {
  if (app.text) return app.text;
  return [](int) { return std::string(); };
}
inline std::string TextOf(const AnaProjectApp& app, int id) { return app.text ? app.text(id) : std::string(); }
// The text with its "%s" replaced by arg.
inline std::string TextWith(const AnaProjectApp& app, int id, const std::string& arg) {
  std::string t = TextOf(app, id);
  const size_t p = t.find("%s");
  if (p != std::string::npos) t.replace(p, 2, arg);
  return t;
}

}  // namespace kzanalyser

namespace kzanalyser {

// The words of a switch line (split at blanks and tabs).
inline std::vector<std::string> SwitchWords(const std::string& line) {
  std::vector<std::string> w;
  std::istringstream in(line);
  std::string s;
  while (in >> s) w.push_back(s);
  return w;
}
// 1 when the Windows path names an existing file (not a folder).
bool IsExistingFile(const std::string& win);
// Lines of a text file (CR LF or LF); false when it cannot be opened.
bool ReadTextLines(const std::string& native, std::vector<std::string>& lines);
// The option-text scan that ends the checker and IDE branches.
int ScanOptionText(AnaProjectApp& app, const std::string& text, bool checker);
// The IDE branch of ImportIdeProject.
int ImportIdeProjectFile(AnaProjectApp& app, const kzsettings::IniFile& ini, AnaProjectUi& ui);
// Adds a source record to the source list and the list of all files.
void AddSource(AnaProjectApp& app, const std::string& path, int kind);
void AddHeader(AnaProjectApp& app, const std::string& path);

}  // namespace kzanalyser
