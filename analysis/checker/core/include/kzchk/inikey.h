// CIniKey: a whole INI file held in memory (an ordered list of sections,
// each an ordered list of key=value entries), loaded once, read and written
// in memory and saved whole. Section and key names compare without regard
// to case. Its rules are its own, not the private-profile ones: the first
// match answers, a repeated section header adds no section (its entries go
// to the section added last), and a save writes "[%s]\n", "\n[%s]\n" and
// "%s=%s\n". The checker's project image and IDE project image are two.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kzsys/files.h"

namespace kzchk {

class CIniKey {
 public:
  struct Entry {
    std::string key, value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
    // Folded key -> its first entry; made at the first lookup after a change.
    mutable std::unordered_map<std::string, size_t> index;
    mutable bool indexed = false;
  };

  // Clears the image, then reads path (native); the save name is save_path,
  // else path. A file that cannot be opened leaves the image empty. The
  // save name's file is stamped first: a later change by another program
  // makes Save refuse.
  void Load(const std::string& path, const std::string& save_path = {});
  // Writes the image to the save name, whole, through a temporary file and
  // a rename; nothing when the image never held a section array (a cleared
  // one). Refused (changed) when the file changed on the disk since Load
  // or the last save; failed with the errno in save_errno().
  enum class SaveResult { saved, empty, changed, failed };
  SaveResult SaveChecked();
  bool Save() { return SaveChecked() == SaveResult::saved; }
  int save_errno() const { return save_errno_; }
  // The text Save writes.
  std::string Text() const;

  // The value of the first entry of key in the first section of that name
  // that has entries, else def; at most size - 1 characters.
  std::string GetString(std::string_view section, std::string_view key, std::string_view def,
                        size_t size = 4096) const;
  int GetInt(std::string_view section, std::string_view key, int def) const;
  // With replace, Set first; else (or when Set fails) the entry goes to the
  // last section of the list, the section added when missing. Returns 1.
  int Write(std::string_view section, std::string_view key, std::string_view value, bool replace);
  // The first section of that name: the key set (appended when missing), or
  // with no key all its entries removed. 0 when there is no such section.
  int Set(std::string_view section, const char* key, std::string_view value);
  void AddSection(std::string_view name);
  void Clear();

  const std::string& file_name() const { return file_name_; }
  const std::string& save_name() const { return save_name_; }
  const std::vector<Section>& sections() const { return sections_; }

 private:
  Section* find_section(std::string_view name);
  const Section* answering_section(std::string_view name) const;
  const Entry* find_entry(const Section& s, std::string_view key) const;
  std::string file_name_, save_name_;
  std::vector<Section> sections_;
  // Folded section name -> its section (names are never repeated).
  std::unordered_map<std::string, size_t> section_index_;
  bool has_array_ = false;
  kzsys::FileStamp stamp_;  // of the save name's file when it was read or written
  int save_errno_ = 0;
};

// Names compared as the checker compares them: ASCII letters without regard
// to case, a double-byte character (code page 932) as a whole.
bool same_name(std::string_view a, std::string_view b);
// The name in the form same_name compares: ASCII letters lower-cased,
// double-byte characters kept.
std::string fold_name(std::string_view s);

}  // namespace kzchk
