// CIniKey's load, lookups, writes and save.
#include "kzchk/inikey.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cerrno>

#include "kzsys/save.h"

#include "kzsys/text.h"

namespace kzchk {
namespace {

// Longest section name, key or value that Load takes from a file, in bytes; the rest is cut off.
// Set and Write do not apply it.
constexpr size_t kNameLimit = 259;

std::string_view limited(std::string_view s) { return s.size() > kNameLimit ? s.substr(0, kNameLimit) : s; }

}  // namespace

// Letter case is ignored except inside a double-byte character, whose two bytes must match
// exactly: the second byte can have the value of an ASCII letter, so folding it would make 83 41
// and 83 61, two different characters, equal.
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (kzsys::sjis_is_lead(x) && i + 1 < a.size()) {
      if (x != y || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (std::tolower(x) != std::tolower(y)) return false;
  }
  return true;
}

// Folds by the rule of same_name, so names differing only in letter case share one index key.
std::string fold_name(std::string_view s) {
  std::string out(s);
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (kzsys::sjis_is_lead(c) && i + 1 < out.size()) {
      ++i;
      continue;
    }
    out[i] = static_cast<char>(std::tolower(c));
  }
  return out;
}

CIniKey::Section* CIniKey::find_section(std::string_view name) {
  auto it = section_index_.find(fold_name(name));
  return it == section_index_.end() ? nullptr : &sections_[it->second];
}

// A name is never given to two sections, so the first section of a name
// is its only one; it answers when it has entries.
const CIniKey::Section* CIniKey::answering_section(std::string_view name) const {
  auto it = section_index_.find(fold_name(name));
  if (it == section_index_.end()) return nullptr;
  const Section& s = sections_[it->second];
  return s.entries.empty() ? nullptr : &s;
}

const CIniKey::Entry* CIniKey::find_entry(const Section& s, std::string_view key) const {
  // The index is built at the first lookup after a change. emplace keeps the first position of a
  // key, so with "A=1" and "a=2" the first entry answers. Code that adds or removes entries must
  // reset indexed.
  if (!s.indexed) {
    s.index.clear();
    for (size_t i = 0; i < s.entries.size(); ++i) s.index.emplace(fold_name(s.entries[i].key), i);
    s.indexed = true;
  }
  auto it = s.index.find(fold_name(key));
  return it == s.index.end() ? nullptr : &s.entries[it->second];
}

void CIniKey::Load(const std::string& path, const std::string& save_path) {
  Clear();
  file_name_ = path;
  save_name_ = save_path.empty() ? path : save_path;
  // The stamp before the read: a change made while it reads counts too.
  stamp_ = {};
  // The stamp is that of the save file, which SaveChecked would overwrite, even when the text is
  // read from another path.
  kzsys::stamp_path(save_name_, stamp_);
  std::string text;
  if (!kzsys::read_file(path, text)) return;
  // Set only after a successful read: a file that could not be read leaves SaveChecked with
  // nothing to write, while an empty one counts as loaded.
  has_array_ = true;
  std::string_view rest(text);
  while (!rest.empty()) {
    const size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t b = 0;
    while (b < line.size() && std::isspace(static_cast<unsigned char>(line[b]))) ++b;
    // Only leading blanks go. "  Key = 5" gives the key "Key " and the value " 5".
    line.remove_prefix(b);
    if (line.empty()) continue;
    if (line[0] == '[') {
      size_t close = line.find(']');
      // Without a closing bracket the rest of the line is the name.
      std::string_view name = line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
      AddSection(limited(name));
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    // Entries before the first section header have no section to go to.
    if (sections_.empty()) continue;
    sections_.back().entries.push_back({std::string(limited(line.substr(0, eq))),
                                        std::string(limited(line.substr(eq + 1)))});
    sections_.back().indexed = false;
  }
}

// Sections are parted by a blank line and lines end in '\n'. Lines that Load skipped, such as
// those without '=', are not written back.
std::string CIniKey::Text() const {
  std::string t;
  bool first = true;
  for (const Section& s : sections_) {
    t += first ? "[" : "\n[";
    t += s.name;
    t += "]\n";
    first = false;
    for (const Entry& e : s.entries) {
      t += e.key;
      t += '=';
      t += e.value;
      t += '\n';
    }
  }
  return t;
}

CIniKey::SaveResult CIniKey::SaveChecked() {
  save_errno_ = 0;
  if (!has_array_) return SaveResult::empty;
  switch (kzsys::save_document(save_name_, Text(), stamp_)) {
    case kzsys::SaveResult::saved: return SaveResult::saved;
    case kzsys::SaveResult::changed: return SaveResult::changed;
    case kzsys::SaveResult::failed: break;
  }
  // A failed save must leave a nonzero error, so EIO stands in when errno is 0.
  save_errno_ = errno ? errno : EIO;
  return SaveResult::failed;
}

// size counts a terminator as a C buffer would: "Output" with size 5 gives "Outp". The default is
// cut the same way.
std::string CIniKey::GetString(std::string_view section, std::string_view key, std::string_view def,
                               size_t size) const {
  std::string_view v = def;
  if (const Section* s = answering_section(section))
    if (const Entry* e = find_entry(*s, key)) v = e->value;
  if (size == 0) return {};
  return std::string(v.substr(0, std::min(v.size(), size - 1)));
}

// def answers only for an absent entry; a value that is not a number gives 0.
int CIniKey::GetInt(std::string_view section, std::string_view key, int def) const {
  const Section* s = answering_section(section);
  if (s == nullptr) return def;
  const Entry* e = find_entry(*s, key);
  return e ? std::atoi(e->value.c_str()) : def;
}

// Returns 0 only when the section does not exist. A null key empties the section but keeps its
// header.
int CIniKey::Set(std::string_view section, const char* key, std::string_view value) {
  Section* s = find_section(section);
  if (s == nullptr) return 0;
  s->indexed = false;
  if (key == nullptr) {
    s->entries.clear();
    return 1;
  }
  if (const Entry* e = find_entry(*s, key)) {
    const_cast<Entry*>(e)->value = std::string(value);
    return 1;
  }
  s->entries.push_back({key, std::string(value)});
  // find_entry has just rebuilt the index, without the new entry.
  s->indexed = false;
  return 1;
}

int CIniKey::Write(std::string_view section, std::string_view key, std::string_view value, bool replace) {
  std::string k(key);
  if (replace && Set(section, k.c_str(), value)) return 1;
  AddSection(section);
  sections_.back().entries.push_back({k, std::string(value)});
  sections_.back().indexed = false;
  return 1;
}

void CIniKey::AddSection(std::string_view name) {
  has_array_ = true;
  if (find_section(name) != nullptr) return;
  // The position is taken before push_back, so it is that of the new section.
  section_index_.emplace(fold_name(name), sections_.size());
  sections_.push_back({std::string(name), {}, {}, false});
}

void CIniKey::Clear() {
  sections_.clear();
  section_index_.clear();
  has_array_ = false;
}

}  // namespace kzchk
