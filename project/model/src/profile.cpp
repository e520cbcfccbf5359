/*
 * Keeps a text of "[name]" sections with key=value entries in memory, for reading, editing and
 * writing back. ParseText appends sections in file order, the setters go through put, which checks
 * an entry before it adds anything, and FormatText turns the result into text again. Sections and
 * keys are matched ignoring case, and the first match answers for duplicates. A section searched
 * often enough in size gets a hash index over its entries, which each later addition keeps up to
 * date. CProfileFunc passes its calls on to one current CPrjFile and gives defaults or 0 while
 * there is none.
 */
#include "kzprj/profile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "kzopt/paths.h"
#include "kzsys/drives.h"
#include "kzsys/files.h"

namespace kzprj {
namespace {

// Keys as written mostly match byte for byte: compared so first.
bool same(std::string_view a, std::string_view b) {
  // The sizes are compared first because memcmp reads a.size() bytes from both texts.
  return a.size() == b.size() && (std::memcmp(a.data(), b.data(), a.size()) == 0 || kzopt::EqualNoCase(a, b));
}

// ParseText cuts a line at its first "=": the key "a=b" with value "c" would be written "a=b=c"
// and read back as key "a" with value "b=c".
bool storable_key(std::string_view k) {
  for (const char c : k)
    if (c == '=' || c == '\n') return false;
  return true;
}
// A value holds no line end, and no entry may read back as a header line.
bool storable_value(std::string_view k, std::string_view v) {
  if (v.find('\n') != std::string_view::npos) return false;
  // The key "[x" with value "y]" would be written as "[x=y]", which ParseText takes for the header
  // of a section "x=y".
  return !(!k.empty() && k[0] == '[' && !v.empty() && v.back() == ']');
}

// Small sections are searched in order; larger ones get a first-match
// index the first time they are searched.
constexpr int kLinearLimit = 16;

// An empty result stands for a path that cannot be converted; ReadProfile and WriteProfile test
// for it and return 0.
std::string native(const std::string& path) {
  std::string n;
  return kzsys::to_native(path, n) == kzsys::NativeStatus::ok ? n : std::string();
}

}  // namespace

// An index that exists is rebuilt empty with the same bucket count, since its chains hold
// positions of entries that are gone.
void CSectionKey::clear() {
  entries_.clear();
  hint_ = 0;
  if (!heads_.empty()) InitKeyIndex(static_cast<int>(heads_.size()));
}

// Appends e to its bucket's chain, so a chain runs in entry order and Find meets the first of
// equal keys first. e.index must be set and heads_ must not be empty. The links are positions,
// which stay valid when entries_ grows.
void CSectionKey::index_entry(CEntryKey& e) {
  e.hash = kzsys::string_hash(e.GetKey());
  const size_t b = e.hash % heads_.size();
  e.first = true;
  e.next = -1;
  for (int x = heads_[b]; x >= 0; x = entries_[static_cast<size_t>(x)].next) {
    const CEntryKey& o = entries_[static_cast<size_t>(x)];
    if (o.hash == e.hash && same(o.GetKey(), e.GetKey())) {
      e.first = false;
      break;
    }
  }
  if (tails_[b] < 0) heads_[b] = e.index;
  else entries_[static_cast<size_t>(tails_[b])].next = e.index;
  tails_[b] = e.index;
}

// Rebuilds all chains from entries_. At least one bucket is made because index_entry takes the
// hash modulo heads_.size().
void CSectionKey::InitKeyIndex(int buckets) {
  heads_.assign(static_cast<size_t>(buckets > 0 ? buckets : 1), -1);
  tails_.assign(heads_.size(), -1);
  for (size_t i = 0; i < entries_.size(); ++i) index_entry(entries_[i]);
}

// A null key empties the section and counts as success. A key already present is added again; Find
// goes on answering with the earlier entry.
int CSectionKey::AddEntry(const char* key, const std::string& value) {
  if (!key) {
    clear();
    return 1;
  }
  if (!storable_key(key) || !storable_value(key, value)) return 0;
  CEntryKey& e = entries_.emplace_back();
  e.SetKey(key);
  e.SetValue(value);
  e.index = static_cast<int>(entries_.size() - 1);
  if (!heads_.empty()) index_entry(e);
  return 1;
}

// Needs no storable checks: ParseText passes pieces of one line, with the key ending before the
// first "=" and header lines already taken out.
void CSectionKey::add_read(std::string_view key, std::string_view value) {
  CEntryKey& e = entries_.emplace_back();
  e.SetRead(key, value);
  e.index = static_cast<int>(entries_.size() - 1);
  if (!heads_.empty()) index_entry(e);
}

// Changes the first entry with the key in place, so its position and the key's spelling stay. The
// index stays valid because it depends on keys alone.
int CSectionKey::SetEntry(const char* key, const std::string& value) {
  if (!key) {
    clear();
    return 1;
  }
  if (!storable_key(key) || !storable_value(key, value)) return 0;
  if (CEntryKey* e = const_cast<CEntryKey*>(Find(key))) {
    e->SetValue(value);
    return 1;
  }
  return AddEntry(key, value);
}

// Builds the index on the first search of more than 16 entries, with an odd bucket count: 20
// entries give 21 buckets. Although const, a search moves hint_ and may build the index, so
// threads sharing a section need a lock.
const CEntryKey* CSectionKey::Find(std::string_view key) const {
  if (heads_.empty() && entries_.size() > static_cast<size_t>(kLinearLimit))
    const_cast<CSectionKey*>(this)->InitKeyIndex(static_cast<int>(entries_.size() | 1));
  if (!heads_.empty()) {
    // Equal keys have equal hashes, so the texts are compared only then.
    // Keys read in file order hit the entry after the last one found; only
    // an entry that is the first of its key may answer through the hint.
    // (Equal keys hash alike: the hint's key needs no hash of the key.)
    if (hint_ < entries_.size()) {
      const CEntryKey& e = entries_[hint_];
      if (e.first && same(e.GetKey(), key)) {
        hint_ = static_cast<size_t>(e.index) + 1;
        return &e;
      }
    }
    const uint32_t h = kzsys::string_hash(key);
    for (int x = heads_[h % heads_.size()]; x >= 0;) {
      const CEntryKey& e = entries_[static_cast<size_t>(x)];
      if (e.hash == h && same(e.GetKey(), key)) {
        hint_ = static_cast<size_t>(e.index) + 1;
        return &e;
      }
      x = e.next;
    }
    return nullptr;
  }
  for (size_t i = 0; i < entries_.size(); ++i)
    if (same(entries_[i].GetKey(), key)) return &entries_[i];
  return nullptr;
}

// The value is cleared first, so only the result tells a missing key from an empty value.
bool CSectionKey::FindValue(std::string_view key, std::string& value) const {
  value.clear();
  const CEntryKey* e = Find(key);
  if (!e) return false;
  value.assign(e->GetValue());
  return true;
}

// Entries a=1 and b=2 give "a=1", NUL, "b=2", NUL, NUL. An empty section gives one NUL, while
// GetSection gives an empty string for a missing one.
std::string CSectionKey::GetEntries() const {
  std::string out;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const CEntryKey& e = entries_[i];
    out.append(e.GetKey()).append(1, '=').append(e.GetValue());
    out += '\0';
  }
  out += '\0';
  return out;
}

void CPrjFile::ParseText(std::string&& read) {
  // The text is held on the heap and kept in texts_, so the views cut from it below stay in place
  // when texts_ grows.
  const std::string& text = *texts_.emplace_back(std::make_unique<const std::string>(std::move(read)));
  CSectionKey* current = nullptr;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    const size_t next = end == std::string::npos ? text.size() : end + 1;
    if (end == std::string::npos) end = text.size();
    size_t len = end - at;
    // A CR at the very end of the text, with no LF after it, stays part of the line.
    if (len && text[at + len - 1] == '\r' && end < text.size()) --len;  // CR LF reads as one line end
    const std::string_view line(text.data() + at, len);
    at = next;
    if (line.empty()) {
      current = nullptr;  // a blank line ends the section
      continue;
    }
    // The shortest line that passes is "[]", so size() - 2 cannot wrap around.
    if (line.front() == '[' && line.back() == ']') {
      const std::string name(line.substr(1, line.size() - 2));
      current = AppendSection(name);
      if (same(name, "MEMBER")) current->CreateKeyIndex();
      if (name.empty()) current = nullptr;  // collects no entries
      continue;
    }
    if (!current) continue;
    // The key ends at the line's first "=" (a line without one is no
    // entry) and reads as the C text the other form takes: up to a NUL.
    size_t eq = 0, nul = std::string_view::npos;
    // "=" is searched over the whole line even after a NUL: "ab", NUL, "cd=1" gives key "ab" and
    // value "1".
    for (; eq < line.size() && line[eq] != '='; ++eq)
      if (line[eq] == '\0' && nul == std::string_view::npos) nul = eq;
    if (eq == line.size()) continue;
    current->add_read(line.substr(0, std::min(eq, nul)), line.substr(eq + 1));
  }
}

// Adds to the sections already held; on failure returns 0 and leaves them as they were.
int CPrjFile::ReadProfile(const std::string& path) {
  std::string text;
  const std::string n = native(path);
  if (n.empty() || !kzsys::read_file(n, text)) return 0;
  ParseText(std::move(text));
  return 1;
}

std::string CPrjFile::FormatText() const {
  std::string out;
  for (const auto& s : sections_) {
    out += "[" + s->GetName() + "]\r\n";
    for (int i = 0; i < s->count(); ++i) out.append(s->at(i).GetKey()).append(1, '=').append(s->at(i).GetValue()).append("\r\n");
    out += "\r\n";
  }
  return out;
}

int CPrjFile::WriteProfile(const std::string& path) const {
  const std::string n = native(path);
  return !n.empty() && kzsys::write_file_atomic(n, FormatText()) ? 1 : 0;
}

bool CSectionKey::IsNamed(const std::string& n, uint32_t h) const { return name_hash_ == h && same(name_, n); }

CSectionKey* CPrjFile::FindSection(const std::string& name) const {
  const uint32_t h = kzsys::string_hash(name);
  for (const auto& s : sections_)
    if (s->IsNamed(name, h)) return s.get();
  return nullptr;
}

CSectionKey* CPrjFile::AppendSection(const std::string& name) {
  sections_.push_back(std::make_unique<CSectionKey>(name));
  return sections_.back().get();
}

// With a null key a missing section is still created, then SetEntry or AddEntry empties it.
int CPrjFile::put(const std::string& section, const char* key, const std::string& value, bool replace) {
  // A section without a name, or a key a file cannot give back, is refused
  // before anything is added.
  if (section.empty() || section.find('\n') != std::string::npos ||
      (key && (!storable_key(key) || !storable_value(key, value))))
    return 0;
  CSectionKey* s = FindSection(section);
  if (!s) s = AppendSection(section);
  return replace ? s->SetEntry(key, value) : s->AddEntry(key, value);
}

int CPrjFile::SetString(const std::string& s, const char* k, const std::string& v) { return put(s, k, v, true); }
int CPrjFile::AddString(const std::string& s, const char* k, const std::string& v) { return put(s, k, v, false); }

// def is for a missing section or key only; an entry with an empty value gives "".
std::string CPrjFile::GetString(const std::string& section, const std::string& key, const std::string& def) const {
  const CSectionKey* s = FindSection(section);
  std::string v;
  return s && s->FindValue(key, v) ? v : def;
}

// Tries every section of that name until one gives a nonzero number. "12abc" reads as 12, "0x10"
// as 0 and so is passed over, and "-1" as 4294967295.
uint32_t CPrjFile::GetInt(const std::string& section, const std::string& key, uint32_t def) const {
  const uint32_t h = kzsys::string_hash(section);
  for (const auto& s : sections_) {
    if (!s->IsNamed(section, h)) continue;
    std::string v;
    if (!s->FindValue(key, v)) continue;
    // Unsigned decimal: leading blanks and a sign, up to the first
    // non-digit; a value that reads as 0 counts as absent.
    const auto n = static_cast<uint32_t>(std::strtoul(v.c_str(), nullptr, 10));
    if (n) return n;
  }
  return def;
}

std::string CPrjFile::GetSection(const std::string& section) const {
  const CSectionKey* s = FindSection(section);
  return s ? s->GetEntries() : std::string();
}

// Removes the first match only; a later section of the same name is then the one found.
void CPrjFile::DeleteSection(const std::string& section) {
  const uint32_t h = kzsys::string_hash(section);
  for (auto it = sections_.begin(); it != sections_.end(); ++it)
    if ((*it)->IsNamed(section, h)) {
      sections_.erase(it);
      return;
    }
}

// Compares the start of the name byte for byte, so case counts here, unlike in IsNamed. An empty
// prefix removes every section.
void CPrjFile::DeleteSections(const std::string& prefix) {
  std::erase_if(sections_, [&](const std::unique_ptr<CSectionKey>& s) { return s->GetName().rfind(prefix, 0) == 0; });
}

// The new file becomes current even when reading fails; it is then empty and the setters work on
// it.
void CProfileFunc::ProfileOpen(const std::string& path) {
  current_ = std::make_unique<CPrjFile>(path);
  current_->ReadProfile(path);
}

void CProfileFunc::ProfileNew(const std::string& path) { current_ = std::make_unique<CPrjFile>(path); }

int CProfileFunc::ProfileSetString(const std::string& s, const char* k, const std::string& v) {
  return current_ ? current_->SetString(s, k, v) : 0;
}
int CProfileFunc::ProfileAddString(const std::string& s, const char* k, const std::string& v) {
  return current_ ? current_->AddString(s, k, v) : 0;
}
std::string CProfileFunc::ProfileGetString(const std::string& s, const std::string& k, const std::string& def) const {
  return current_ ? current_->GetString(s, k, def) : def;
}
uint32_t CProfileFunc::ProfileGetInt(const std::string& s, const std::string& k, uint32_t def) const {
  return current_ ? current_->GetInt(s, k, def) : def;
}
std::string CProfileFunc::ProfileGetSection(const std::string& s) const {
  return current_ ? current_->GetSection(s) : std::string();
}
void CProfileFunc::ProfileDeleteSection(const std::string& s) {
  if (current_) current_->DeleteSection(s);
}
void CProfileFunc::ProfileDeleteSections(const std::string& prefix) {
  if (current_) current_->DeleteSections(prefix);
}

// The result is never null and does not tell whether the read worked. A caller that must know
// passes 0 and calls ReadProfile itself.
std::unique_ptr<CPrjFile> ProfileFileOpen(const std::string& path, int read) {
  auto f = std::make_unique<CPrjFile>(path);
  if (read) f->ReadProfile(path);
  return f;
}

}  // namespace kzprj
