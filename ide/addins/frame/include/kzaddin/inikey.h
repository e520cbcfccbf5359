// CIniKey: a whole INI-style text file in memory (sections of key/value
// pairs, keys looked up case-insensitively by bisection), loaded from one
// file and written back whole. The member record files of the project
// hand-over use it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kzaddin {

class CIniKey {
 public:
  // Replaces the contents with the file's; an unreadable file leaves the
  // object empty. The save path is save_path, else path.
  void Load(const std::string& path, const char* save_path = nullptr);
  // Copies the value (or the default) into buffer, cut to size - 1 bytes;
  // the length copied.
  size_t GetString(const char* section, const char* key, const char* def, char* buffer, size_t size) const;
  // Sorted: replaces or appends (no key: empties the section), then sorts.
  // Unsorted: appends without looking and without sorting. Always 1.
  int SetString(const char* section, const char* key, const char* value, bool sort);
  // Writes the sections to the save path (temporary file beside it, then
  // renamed); an empty object writes nothing. False when it cannot write.
  bool Save() const;
  void Clear() { sections_.clear(); }
  const std::string& load_path() const { return load_path_; }
  const std::string& save_path() const { return save_path_; }
  size_t section_count() const { return sections_.size(); }

 private:
  struct Entry {
    std::string key, value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };
  Section* find(const char* name);
  const Section* find(const char* name) const;
  void sort_all();
  std::string load_path_, save_path_;
  std::vector<Section> sections_;
};

}  // namespace kzaddin
