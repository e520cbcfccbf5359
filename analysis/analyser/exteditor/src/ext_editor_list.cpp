// The outside editor list and its settings.
#include "kzanaexted/ext_editor_list.h"

#include <sys/stat.h>

#include "kzsettings/profile.h"
#include "kzsettings/registry.h"
#include "kzsys/drives.h"

namespace kzexted {

namespace {

// Goes on behind the inserted text, so a replacement is not searched again: "%%%%" becomes "%%"
// and not "%". from must not be empty, or the loop would find a match at each position without
// end.
void replace_all(std::string& s, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
}

// st is filled only when this returns true. An empty path, or one without a native form, counts as
// not existing.
bool status_of(const std::string& path, struct stat& st) {
  if (path.empty()) return false;
  const std::string native = kzsys::to_native(path);
  return !native.empty() && ::stat(native.c_str(), &st) == 0;
}

std::string section_of(int i) { return "ExtEditor\\Editor" + std::to_string(i); }

}  // namespace

// The values follow the field order of ExtEditorPolicy, so a new field there has to be matched
// here and in Checker(). Lists keep a pointer to the policy, which the static object keeps valid.
// The refused text's id is 0 because both refused lists are empty and CheckFields() never asks for
// it.
const ExtEditorPolicy& ExtEditorPolicy::Analyser() {
  static const ExtEditorPolicy p{
      "Software\\Korvane\\Veltrix\\50\\C/C++ Analyzer",
      "Dir",
      {},
      false,
      false,
      false,
      true,
      761,
      {2007, 2832, 2834, 2835, 2836, 2028, 2829, 2234, 2565, 2830, 0, 2838, 2831, 2837, 2833, 2863},
      {1247, 1262, 1251, 1252, 832, 1254, 1263, 1253, 1257, 1259, 1261, 1264, 1265, 1275}};
  return p;
}

// Unlike the analyser's, this policy takes folders as programs and files as working folders, and
// has the dialog save at OK. Programs are refused by a text within the path and by the exact file
// name.
const ExtEditorPolicy& ExtEditorPolicy::Checker() {
  static const ExtEditorPolicy p{
      "Software\\Korvane\\Veltrix\\50\\C/C++ Checker",
      "CurrentDir",
      {"chkview.exe", "chkconsole.exe"},
      true,
      true,
      true,
      false,
      838,
      {65400, 65401, 65402, 65404, 65403, 65399, 65405, 65152, 65151, 65396, 65408, 65397, 65406, 65407, 0, 0},
      {439, 440, 441, 442, 443, 444, 445, 446, 447, 448, 449, 450, 451, 452},
      {"chkview", "chkconsole"}};
  return p;
}

bool IsExisting(const std::string& path) {
  struct stat st;
  return status_of(path, st);
}
bool IsExistingFile(const std::string& path) {
  struct stat st;
  return status_of(path, st) && !S_ISDIR(st.st_mode);
}
bool IsExistingFolder(const std::string& path) {
  struct stat st;
  return status_of(path, st) && S_ISDIR(st.st_mode);
}

// Empty arguments are shown as the quoted file name alone. "-n %l %f" becomes -n LineNumber
// "FileName".
std::string PreviewCommandLine(const std::string& command_line) {
  if (command_line.empty()) return "\"FileName\"";
  std::string t = command_line;
  replace_all(t, "%f", "\"FileName\"");
  replace_all(t, "%l", "LineNumber");
  replace_all(t, "%x", "\"Project's Path\"");
  replace_all(t, "%%", "%");
  return t;
}

// In the redirected form, presence is judged by Name or Path: the default "\x01" coming back for
// both means neither is stored, while a stored empty value still counts. A failed removal gives 0
// too, which ends the loop in Save().
int DeleteProfileSubkey(kzsettings::Profile& profile, const std::string& subkey) {
  bool present;
  if (profile.redirected()) {
    // The INI form of the profile: a section per subkey.
    present = profile.get_string(subkey, "Name", "\x01") != "\x01" || profile.get_string(subkey, "Path", "\x01") != "\x01";
  } else {
    present = profile.registry().key_exists(kzsettings::Root::current_user, profile.root_key() + "\\" + subkey) ==
              kzsettings::Status::ok;
  }
  // Through the profile, which then forgets what it saw there.
  return present && profile.write_string(subkey, nullptr, nullptr) ? 1 : 0;
}

// The stored Num is only an upper limit: with Num 5 and no Path in Editor2, two entries are loaded
// and Num becomes 2. A SelectedEditor of 3 would then fall back to 0. A negative Num loads
// nothing.
int CExtEditorList::Load(kzsettings::Profile& p) {
  Use = p.get_int("ExtEditor", "Use", 0);
  SelectedEditor = p.get_int("ExtEditor", "SelectedEditor", 0);
  Num = p.get_int("ExtEditor", "Num", 0);
  if (Num == 0) SelectedEditor = Use = 0;
  entries_.clear();
  for (int i = 0; i < Num; ++i) {
    const std::string sec = section_of(i);
    ExtEditorEntry e{p.get_string_cp932(sec, "Name"), p.get_string_cp932(sec, "Path"),
                     p.get_string_cp932(sec, policy_->dir_value), p.get_string_cp932(sec, "CommandLine")};
    if (e.Name.empty() || e.Path.empty()) break;
    entries_.push_back(std::move(e));
  }
  Num = count();
  // Use never stands for an empty list, nor the index for a row outside it.
  if (Num == 0) Use = 0;
  if (SelectedEditor < 0 || SelectedEditor >= Num) SelectedEditor = 0;
  return 1;
}

// Stores count() rather than the member Num, which may lag behind after AddEntry().
void CExtEditorList::Save(kzsettings::Profile& p) const {
  p.write_int("ExtEditor", "Use", Use);
  p.write_int("ExtEditor", "Num", count());
  p.write_int("ExtEditor", "SelectedEditor", SelectedEditor);
  // Old keys go before the new ones are written, up to the first number that is absent. Otherwise
  // a list cut from three entries to two would leave Editor2 behind, and an entry without Dir or
  // CommandLine would inherit the old value, as empty ones are not written.
  for (int i = 0; DeleteProfileSubkey(p, section_of(i)); ++i) {
  }
  for (int i = 0; i < count(); ++i) {
    const std::string sec = section_of(i);
    const ExtEditorEntry& e = entries_[static_cast<size_t>(i)];
    p.write_string_cp932(sec, "Name", e.Name.c_str());
    p.write_string_cp932(sec, "Path", e.Path.c_str());
    if (!e.Dir.empty()) p.write_string_cp932(sec, policy_->dir_value, e.Dir.c_str());
    if (!e.CommandLine.empty()) p.write_string_cp932(sec, "CommandLine", e.CommandLine.c_str());
  }
}

// Neither checks the entry nor updates Num; the caller sets Num once all entries are in.
void CExtEditorList::AddEntry(const std::string& name, const std::string& path, const std::string& dir,
                              const std::string& command_line) {
  entries_.push_back({name, path, dir, command_line});
}

void CExtEditorList::RemoveAllEntries() {
  entries_.clear();
  Num = 0;
}

// The pointer leads into entries_, so it holds only until the list is next changed.
const ExtEditorEntry* CExtEditorList::Selected() const {
  if (!Use || SelectedEditor < 0 || SelectedEditor >= count()) return nullptr;
  return &entries_[static_cast<size_t>(SelectedEditor)];
}

// Changes the list in memory only; a caller that wants the removal kept has to call Save().
std::vector<std::string> CExtEditorList::RemoveMissingPrograms() {
  std::vector<std::string> removed;
  std::vector<ExtEditorEntry> kept;
  int selected = 0;
  for (int i = 0; i < count(); ++i) {
    const ExtEditorEntry& e = entries_[static_cast<size_t>(i)];
    const bool ok = policy_->folder_as_program ? IsExisting(e.Path) : IsExistingFile(e.Path);
    if (!ok) {
      removed.push_back(e.Path);
      continue;
    }
    // Taken before the push, the size of kept is the entry's new index: with index 2 selected and
    // entry 1 missing, kept holds one entry at i = 2, so the selection becomes 1.
    if (i == SelectedEditor) selected = static_cast<int>(kept.size());
    kept.push_back(e);
  }
  entries_ = std::move(kept);
  Num = count();
  SelectedEditor = selected;
  if (Num == 0) Use = 0;
  return removed;
}

}  // namespace kzexted
