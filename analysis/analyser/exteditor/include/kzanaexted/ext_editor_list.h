// The outside editors a person keeps for the analyser and the checker: the
// list (CExtEditorList), its place in the program's settings and what the
// two programs do differently (ExtEditorPolicy: settings key, the working
// folder's value name, refused programs, the dialog's ids, when to save).
// One component for both programs; each gives its own policy.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kzsettings {
class Profile;
}

namespace kzexted {

// One configured editor. Texts as the settings store holds them (code page
// 932, Windows or native paths). An empty Dir or CommandLine is absent.
struct ExtEditorEntry {
  std::string Name, Path, Dir, CommandLine;
  bool operator==(const ExtEditorEntry&) const = default;
};

// The string ids of the dialog's texts and boxes.
struct ExtEditorTexts {
  int column_name, column_command, proposed_name, file_title, file_filter, folder_title;
  int duplicate, program_missing, folder_missing, no_file_placeholder, refused, no_row, unapplied_question,
      unapplied_info, removed, help_keyword;
};

// The control ids of the dialog's template.
struct ExtEditorControls {
  int use, name, path, browse_path, dir, browse_dir, command_line, note, add, remove, modify, list, icon, help;
};

struct ExtEditorPolicy {
  std::string program_key;   // below HKEY_CURRENT_USER
  const char* dir_value;     // "Dir" (analyser) or "CurrentDir" (checker)
  std::vector<std::string> refused_programs;  // found anywhere in Path (case respected)
  bool folder_as_program;    // a folder passes the program check
  bool file_as_folder;       // an existing file passes the working-folder check
  bool save_on_ok;           // the dialog's OK saves the list at once
  bool italic_note;
  int template_id;
  ExtEditorTexts texts;
  ExtEditorControls controls;
  // Refused as the program's file name (the native names of the above).
  std::vector<std::string> refused_file_names = {};

  static const ExtEditorPolicy& Analyser();
  static const ExtEditorPolicy& Checker();
};

// The preview of an argument template (the dialog's second column).
std::string PreviewCommandLine(const std::string& command_line);

// Removes the key <program key>\<subkey> of the profile's registry;
// nonzero when it existed and is gone.
int DeleteProfileSubkey(kzsettings::Profile& profile, const std::string& subkey);

class CExtEditorList {
 public:
  explicit CExtEditorList(const ExtEditorPolicy& policy = ExtEditorPolicy::Analyser()) : policy_(&policy) {}
  virtual ~CExtEditorList() = default;

  int Use = 0;
  int Num = 0;
  int SelectedEditor = 0;

  const ExtEditorPolicy& policy() const { return *policy_; }
  // Reads the list (an entry without Name or Path ends it). An empty list
  // clears Use; SelectedEditor is clamped into the list. 1.
  int Load(kzsettings::Profile& profile);
  // Writes Use, Num, SelectedEditor, removes the old entry keys and writes
  // the entries in list order.
  void Save(kzsettings::Profile& profile) const;
  void AddEntry(const std::string& name, const std::string& path, const std::string& dir,
                const std::string& command_line);
  void RemoveAllEntries();
  const ExtEditorEntry& GetAt(int index) const { return entries_.at(static_cast<size_t>(index)); }
  int count() const { return static_cast<int>(entries_.size()); }
  const std::vector<ExtEditorEntry>& entries() const { return entries_; }
  // The entry in use: the selected one while Use is set and the index is
  // inside the list; null otherwise.
  const ExtEditorEntry* Selected() const;
  // Command 32945's first step: entries whose program is missing (or a
  // folder, unless the policy accepts one) leave the list; SelectedEditor
  // follows its entry (0 when that one went). The removed paths.
  std::vector<std::string> RemoveMissingPrograms();

 private:
  const ExtEditorPolicy* policy_;
  std::vector<ExtEditorEntry> entries_;
};

// What a path names (a Windows text goes native first).
bool IsExistingFile(const std::string& path);
bool IsExistingFolder(const std::string& path);
bool IsExisting(const std::string& path);

}  // namespace kzexted
