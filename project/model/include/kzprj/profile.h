// The in-memory profile of a project (.prj) or workspace (.wsp) file: read
// whole, changed section by section, written back whole. Sections and keys
// compare without regard to case (code page 932 aware); duplicates are kept
// and every lookup gives the first match. A section read as "MEMBER" keeps a
// 1009-bucket key index.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "kzsys/ptrlist.h"

namespace kzprj {

class CEntryKey {
 public:
  const std::string& GetKey() const { return key_; }
  void SetKey(const std::string& k) { key_ = k; }
  void SetKey(std::string&& k) { key_ = std::move(k); }
  const std::string& GetValue() const { return value_; }
  void SetValue(const char* v) { value_ = v ? v : ""; }
  void SetValue(const std::string& v) { value_ = v; }
  void SetValue(std::string&& v) { value_ = std::move(v); }
  int index = 0;  // position in its section
  // While the section is indexed: string_hash of the key, and whether no
  // earlier entry of the section has this key.
  uint32_t hash = 0;
  bool first = true;
  int next = -1;  // the next entry of its index bucket, -1 none

 private:
  std::string key_, value_;
};

class CSectionKey {
 public:
  static constexpr int kMemberBuckets = 1009;
  explicit CSectionKey(std::string name = {}) : name_(std::move(name)), name_hash_(kzsys::string_hash(name_)) {}
  CSectionKey(const CSectionKey&) = delete;
  CSectionKey& operator=(const CSectionKey&) = delete;

  const std::string& GetName() const { return name_; }
  void SetSectionName(const std::string& n) {
    name_ = n;
    name_hash_ = kzsys::string_hash(name_);
  }
  // Whether the section has this name (ignoring case); h is its string_hash.
  bool IsNamed(const std::string& n, uint32_t h) const;
  // With a key: the first entry of that key gets the value, else a new
  // entry is appended. A null key clears the section. 0 for a key that a
  // written file could not give back (holding "=" or a line feed) or a
  // value with a line feed.
  int SetEntry(const char* key, const std::string& value);
  // Always appends (no search); a null key clears the section.
  int AddEntry(const char* key, const std::string& value);
  // AddEntry of a read line's key (up to a NUL, as the other form reads
  // it) and value, taken over.
  int AddEntry(std::string&& key, std::string&& value);
  // The value of the first entry of the key, at any length.
  bool FindValue(const std::string& key, std::string& value) const;
  const CEntryKey* Find(const std::string& key) const;
  // "key=value" texts, each ended by a NUL, then a closing NUL.
  std::string GetEntries() const;
  void CreateKeyIndex() { InitKeyIndex(kMemberBuckets); }
  void InitKeyIndex(int buckets);
  bool HasKeyIndex() const { return !heads_.empty(); }

  int count() const { return static_cast<int>(entries_.size()); }
  const CEntryKey& at(int i) const { return entries_[static_cast<size_t>(i)]; }

 private:
  void clear();
  void index_entry(CEntryKey& e);
  std::string name_;
  uint32_t name_hash_;
  mutable size_t hint_ = 0;
  // The entries in blocks (no allocation of their own, addresses kept as
  // entries are added); the index: each bucket's first and last entry,
  // chained through the entries' next (empty: no index).
  std::deque<CEntryKey> entries_;
  std::vector<int> heads_, tails_;
};

class CPrjFile {
 public:
  explicit CPrjFile(std::string name = {}) : name_(std::move(name)) {}
  const std::string& GetName() const { return name_; }
  void SetName(const std::string& n) { name_ = n; }
  // 1 read, 0 when the file cannot be opened (the profile is unchanged).
  int ReadProfile(const std::string& path);
  // Parses a file's text (LF or CR LF line ends) into the profile.
  void ParseText(const std::string& text);
  // 1 written (through a temporary file and a rename), else 0.
  int WriteProfile(const std::string& path) const;
  std::string FormatText() const;

  CSectionKey* FindSection(const std::string& name) const;
  CSectionKey* AppendSection(const std::string& name);
  int SetString(const std::string& section, const char* key, const std::string& value);
  int AddString(const std::string& section, const char* key, const std::string& value);
  std::string GetString(const std::string& section, const std::string& key, const std::string& def) const;
  uint32_t GetInt(const std::string& section, const std::string& key, uint32_t def) const;
  // GetEntries of the first section of that name; "" when none.
  std::string GetSection(const std::string& section) const;
  void DeleteSection(const std::string& section);
  // Every section whose name begins with prefix (case-sensitive).
  void DeleteSections(const std::string& prefix);

  int count() const { return static_cast<int>(sections_.size()); }
  const CSectionKey& at(int i) const { return *sections_[static_cast<size_t>(i)]; }

 private:
  int put(const std::string& section, const char* key, const std::string& value, bool replace);
  std::string name_;
  std::vector<std::unique_ptr<CSectionKey>> sections_;
};

// The holder of the current profile file, and the handle operations.
class CProfileFunc {
 public:
  void ProfileOpen(const std::string& path);
  void ProfileNew(const std::string& path);
  void ProfileClose() { current_.reset(); }
  int ProfileSave(const std::string& path) const { return current_ ? current_->WriteProfile(path) : 0; }
  std::string ProfileGetFileName() const { return current_ ? current_->GetName() : std::string(); }
  int ProfileSetString(const std::string& s, const char* k, const std::string& v);
  int ProfileAddString(const std::string& s, const char* k, const std::string& v);
  std::string ProfileGetString(const std::string& s, const std::string& k, const std::string& def) const;
  uint32_t ProfileGetInt(const std::string& s, const std::string& k, uint32_t def) const;
  std::string ProfileGetSection(const std::string& s) const;
  void ProfileDeleteSection(const std::string& s);
  void ProfileDeleteSections(const std::string& prefix);
  CPrjFile* current() const { return current_.get(); }

 private:
  std::unique_ptr<CPrjFile> current_;
};

// Handle forms: the caller owns the profile.
std::unique_ptr<CPrjFile> ProfileFileOpen(const std::string& path, int read);
inline int ProfileFileSave(const CPrjFile& f) { return f.WriteProfile(f.GetName()); }

}  // namespace kzprj
