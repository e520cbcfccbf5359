// The analyser project file as it is written: the sections and keys kept in
// memory in the order written (sections and keys without regard to case, a
// key written again keeps its place), then the whole file put in place at
// once through a temporary file and a rename, CR LF line ends. Reading goes
// through platform/settings' IniFile (private-profile semantics).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kzsettings {
class IniFile;
}

namespace kzanalyser {

class AnpWriter {
 public:
  void Int(std::string_view section, std::string_view key, int32_t value);
  void Str(std::string_view section, std::string_view key, std::string_view value);
  std::string Text() const;
  // Writes the text to the native path; false with error set.
  bool Commit(const std::string& native_path, std::string& error) const;

 private:
  struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> keys;
    std::unordered_map<std::string, size_t> index;  // folded key -> position
  };
  std::vector<Section> sections_;
  std::unordered_map<std::string, size_t> index_;  // folded name -> position
};

// Private-profile reads over a loaded file: strings cut to 4095 bytes.
int32_t ProfileInt(const kzsettings::IniFile& ini, std::string_view section, std::string_view key, int32_t def);
std::string ProfileString(const kzsettings::IniFile& ini, std::string_view section, std::string_view key,
                          std::string_view def = {});
// A count read from the file bounded by what the file can hold: each entry
// is a line of its own, so no count goes past the file's lines (and none
// below 0), whatever the key says.
int32_t BoundedCount(const kzsettings::IniFile& ini, int32_t count);
// The stem and the number in decimal.
std::string MakeIndexedKey(std::string_view stem, int32_t n);

}  // namespace kzanalyser
