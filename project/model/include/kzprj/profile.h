// The in-memory profile of a project (.prj) or workspace (.wsp) file: read
// whole, changed section by section, written back whole. Sections and keys
// compare without regard to case (code page 932 aware); duplicates are kept
// and every lookup gives the first match. A section read as "MEMBER" keeps a
// 1009-bucket key index.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kzsys/ptrlist.h"

namespace kzprj {

class CEntryKey {
 public:
  CEntryKey() = default;
  // Its texts may be views of its own strings: it stays where it is made.
  CEntryKey(const CEntryKey&) = delete;
  CEntryKey& operator=(const CEntryKey&) = delete;

  std::string_view GetKey() const { return key_; }
  void SetKey(std::string_view k) {
    own_key_.assign(k.data(), k.size());
    key_ = own_key_;
  }
  std::string_view GetValue() const { return value_; }
  void SetValue(const char* v) { SetValue(std::string_view(v ? v : "")); }
  void SetValue(std::string_view v) {
    own_value_.assign(v.data(), v.size());
    value_ = own_value_;
  }
  // A read line's key and value: views of the text its profile keeps.
  void SetRead(std::string_view k, std::string_view v) {
    key_ = k;
    value_ = v;
  }
  int index = 0;  // position in its section
  // While the section is indexed: string_hash of the key, and whether no
  // earlier entry of the section has this key.
  uint32_t hash = 0;
  bool first = true;
  int next = -1;  // the next entry of its index bucket, -1 none

 private:
  std::string_view key_, value_;
  std::string own_key_, own_value_;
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
  // The value of the first entry of the key, at any length.
  bool FindValue(std::string_view key, std::string& value) const;
  const CEntryKey* Find(std::string_view key) const;
  // "key=value" texts, each ended by a NUL, then a closing NUL.
  std::string GetEntries() const;
  void CreateKeyIndex() { InitKeyIndex(kMemberBuckets); }
  void InitKeyIndex(int buckets);
  bool HasKeyIndex() const { return !heads_.empty(); }

  int count() const { return static_cast<int>(entries_.size()); }
  const CEntryKey& at(int i) const { return entries_[static_cast<size_t>(i)]; }

 private:
  friend class CPrjFile;
  // AddEntry of a line ParseText read: its key (cut at a NUL) holds no "=",
  // neither a line end, and the line reads as no header; both are views of
  // the text the profile keeps.
  void add_read(std::string_view key, std::string_view value);
  void clear();
  void index_entry(CEntryKey& e);
  std::string name_;
  uint32_t name_hash_;
  mutable size_t hint_ = 0;
  // The entries in blocks of 64 (no allocation of their own, addresses
  // kept as entries are added).
  class Entries {
   public:
    CEntryKey& emplace_back() {
      if ((size_ & kMask) == 0) blocks_.push_back(std::make_unique<CEntryKey[]>(kMask + 1));
      return (*this)[size_++];
    }
    CEntryKey& operator[](size_t i) { return blocks_[i >> kShift][i & kMask]; }
    const CEntryKey& operator[](size_t i) const { return blocks_[i >> kShift][i & kMask]; }
    size_t size() const { return size_; }
    void clear() {
      blocks_.clear();
      size_ = 0;
    }

   private:
    static constexpr size_t kShift = 6, kMask = (size_t(1) << kShift) - 1;
    std::vector<std::unique_ptr<CEntryKey[]>> blocks_;
    size_t size_ = 0;
  };
  // The index: each bucket's first and last entry, chained through the
  // entries' next (empty: no index).
  Entries entries_;
  std::vector<int> heads_, tails_;
};

class CPrjFile {
 public:
  explicit CPrjFile(std::string name = {}) : name_(std::move(name)) {}
  const std::string& GetName() const { return name_; }
  void SetName(const std::string& n) { name_ = n; }
  // 1 read, 0 when the file cannot be opened (the profile is unchanged).
  int ReadProfile(const std::string& path);
  // Parses a file's text (LF or CR LF line ends) into the profile, which
  // keeps the text (its entries read are views of it).
  void ParseText(const std::string& text) { ParseText(std::string(text)); }
  void ParseText(std::string&& text);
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
  std::vector<std::unique_ptr<const std::string>> texts_;  // the texts parsed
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
