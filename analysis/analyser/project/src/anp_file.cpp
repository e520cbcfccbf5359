// The project file writer (in memory, then put in place whole) and the
// private-profile reads the analyser uses.
#include "kzanalyser/anp_file.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "kzsettings/ini.h"
#include "kzsys/files.h"

namespace kzanalyser {

namespace {

// Only a to z are folded, whatever the locale. The result serves as a lookup key, while the
// written text keeps the caller's spelling.
std::string folded(std::string_view s) {
  std::string f(s);
  for (char& c : f)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return f;
}

}  // namespace

// A repeated section or key, in whatever letter case, keeps its first spelling and place but takes
// the newest value: Str("A", "k", "1") and then Str("a", "K", "2") leave the single line k=2 under
// [A].
void AnpWriter::Str(std::string_view section, std::string_view key, std::string_view value) {
  const std::string fs = folded(section);
  auto it = index_.find(fs);
  if (it == index_.end()) {
    // The size is read before the push below, so it is the position the new section is about to
    // get.
    it = index_.emplace(fs, sections_.size()).first;
    sections_.push_back({std::string(section), {}, {}});
  }
  Section& s = sections_[it->second];
  const std::string fk = folded(key);
  auto k = s.index.find(fk);
  if (k != s.index.end()) {
    s.keys[k->second].second = std::string(value);
    return;
  }
  s.index.emplace(fk, s.keys.size());
  s.keys.emplace_back(std::string(key), std::string(value));
}

void AnpWriter::Int(std::string_view section, std::string_view key, int32_t value) {
  Str(section, key, std::to_string(value));
}

std::string AnpWriter::Text() const {
  std::string t;
  for (size_t i = 0; i < sections_.size(); ++i) {
    if (i) t += "\r\n";
    t += '[';
    t += sections_[i].name;
    t += "]\r\n";
    for (const auto& [k, v] : sections_[i].keys) {
      t += k;
      t += '=';
      t += v;
      t += "\r\n";
    }
  }
  return t;
}

// The error text is set on failure alone; on success it keeps what the caller had in it.
bool AnpWriter::Commit(const std::string& native_path, std::string& error) const {
  if (kzsys::write_file_atomic(native_path, Text())) return true;
  error = "cannot write " + native_path;
  return false;
}

int32_t ProfileInt(const kzsettings::IniFile& ini, std::string_view section, std::string_view key, int32_t def) {
  return ini.read_int(section, key, def);
}

std::string ProfileString(const kzsettings::IniFile& ini, std::string_view section, std::string_view key,
                          std::string_view def) {
  std::string v = ini.read_string(section, key, def);
  // The limit counts bytes and applies to the default as well.
  if (v.size() > 4095) v.resize(4095);
  return v;
}

int32_t BoundedCount(const kzsettings::IniFile& ini, int32_t count) {
  if (count <= 0) return 0;
  const std::string& t = ini.text();
  // An entry takes a line of its own, so the number of lines caps the count: with three newlines
  // in the text, a count of 1000 becomes 4.
  const size_t lines = static_cast<size_t>(std::count(t.begin(), t.end(), '\n')) + 1;
  return static_cast<size_t>(count) > lines ? static_cast<int32_t>(std::min<size_t>(lines, INT32_MAX)) : count;
}

std::string MakeIndexedKey(std::string_view stem, int32_t n) { return std::string(stem) + std::to_string(n); }

}  // namespace kzanalyser
