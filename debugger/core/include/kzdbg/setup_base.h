// kzdbg/setup_base.h: the profile layer under the debugger's settings
// objects. CSetupBase reads and writes one debug setup file (an INI file
// whose path every settings object shares) in direct mode, or the object's
// in-memory image (CProfileImage) in image mode; typed accessors give the
// text forms of the file ("%d", "%X", "Enable"/"Disable", "On"/"Off",
// rectangles, colours). Registry accessors reach the host's profile in the
// sections "debugger\NAME". Keys and section names compare without regard
// to case everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kzsys/files.h"

namespace kzsettings {
class IniFile;
class Profile;
}

using DebColor = uint32_t;  // 0x00BBGGRR

struct CProfileEntry {
  std::string key;
  std::string value;
  int position = 0;  // the index in the section's array when it was appended
  uint32_t hash = 0;  // of the lower-cased key, set when it is indexed
  bool hashed = false;  // hash already holds it (set by its maker)
};

// Buckets of entries by the lower-cased key: h = h * 33 + c (c a signed
// byte), 32-bit unsigned, modulo the bucket count (the platform's name
// hash). A bucket is an array of its entries in insertion order, each
// with its hash beside it: made at its first insert with room for a block
// of 10 and doubled as it fills, so that indexing a large section
// allocates a few times per bucket rather than once per entry, and a walk
// reads one array and compares whole hashes before texts.
class CProfileHashIndex {
 public:
  explicit CProfileHashIndex(int buckets);
  ~CProfileHashIndex();
  static uint32_t Hash(std::string_view key);
  // False when the bucket's list cannot be made (nothing changes then).
  bool Insert(CProfileEntry* entry);
  void Remove(const CProfileEntry* entry);
  CProfileEntry* Find(std::string_view key) const;
  CProfileEntry* Find(std::string_view key, uint32_t hash) const;  // hash: Hash(key)
  void Clear();
  int BucketCount() const { return static_cast<int>(buckets_.size()); }
  // A bucket's entry, and the room its list is made with at the first
  // insert (entries).
  struct Slot {
    uint32_t hash;
    CProfileEntry* entry;
  };
  static constexpr size_t kBlock = 10;

 private:
  // One bit per value of a 16-bit mix of the hashes inserted: a clear bit
  // answers a miss without walking the bucket (a long one in a large
  // section). Removals leave their bits; a set bit only means "look".
  static uint32_t bitOf(uint32_t hash) { return (hash * 0x9E3779B1u) >> 16; }
  using Bucket = std::vector<Slot>;  // no room yet: the bucket has no list
  Bucket& bucketOf(uint32_t hash) { return buckets_[hash % buckets_.size()]; }
  const Bucket& bucketOf(uint32_t hash) const { return buckets_[hash % buckets_.size()]; }
  std::vector<Bucket> buckets_;
  std::vector<uint64_t> seen_;  // empty until the first insertion
};

class CProfileSection {
 public:
  // buckets 0: no index. spare: where the entries go when the section
  // lets them go and where new ones come from (null: deleted and made).
  CProfileSection(std::string name, int buckets, std::vector<CProfileEntry*>* spare = nullptr);
  ~CProfileSection();
  CProfileSection(const CProfileSection&) = delete;
  CProfileSection& operator=(const CProfileSection&) = delete;

  // A null key removes every entry; a null value removes the key; else the
  // value is replaced or a new entry appended.
  void Set(const char* key, const char* value);
  // Appends without looking for the key.
  void Append(const char* key, const char* value);
  // Appends unless the key is there already (the first of a key counts).
  void AppendFirst(std::string_view key, std::string_view value);
  const CProfileEntry* Lookup(std::string_view key) const;

  const std::string& Name() const { return name_; }
  const std::vector<CProfileEntry*>& Entries() const { return entries_; }
  bool Indexed() const { return index_ != nullptr; }
  // Whether reading this section's lines of StoreText gives it back as it
  // is: indexed, keys distinct, positions in order, and every key and
  // value a text that the reader keeps whole.
  bool ReadsBackAsIs() const;

 private:
  friend class CProfileImage;
  void indexEntry(CProfileEntry* entry);
  void append(std::string_view key, std::string_view value, uint32_t hash);
  void release();
  std::string name_;
  std::vector<CProfileEntry*> entries_;
  std::unique_ptr<CProfileHashIndex> index_;
  int buckets_;
  std::vector<CProfileEntry*>* spare_;
};

class CProfileImage {
 public:
  CProfileImage() = default;
  ~CProfileImage();
  CProfileImage(const CProfileImage&) = delete;
  CProfileImage& operator=(const CProfileImage&) = delete;

  // Null key: the section is removed; else Set on the section, which is
  // made (with a 100-bucket index) only when key and value are both given.
  // Returns 1.
  int Write(const char* section, const char* key, const char* value);
  // Write for a key that the caller knows is not in the section (its
  // section was just deleted and its keys are distinct): appended without
  // a look-up.
  int WriteNew(const char* section, const char* key, const char* value);
  // Null section or key: empty buffer, size - 2. Missing: the default.
  // Found: the value, cut to size - 1 characters.
  size_t ReadString(const char* section, const char* key, const char* def, char* buffer, size_t size) const;
  // The default when missing, else the leading signed decimal number of
  // the value (0 when there is none), as the file's reader gives it.
  int32_t ReadInt(const char* section, const char* key, int32_t def) const;
  // The value of a key, or null.
  const std::string* Find(std::string_view section, std::string_view key) const;
  void Clear();
  bool Empty() const { return sections_.empty(); }
  bool HasSection(std::string_view name) const;
  // A new empty section at the end (with its index).
  CProfileSection* AddSection(std::string_view name);
  const std::vector<CProfileSection*>& Sections() const { return sections_; }

  // The image as INI text (CR LF), sections and keys in their order.
  std::string StoreText() const;
  // Appends what an INI file gives: its sections in order, each the first
  // of its name, with their keys (the first line of each) and values.
  // ReadText takes the file's text and reads it by the INI class's rules in
  // one pass; false, with nothing read, for a text that holds a NUL byte.
  bool ReadText(const std::string& text);
  void ReadIni(const kzsettings::IniFile& file);
  // Whether ReadText(StoreText()) would give this image back as it is.
  bool ReadsBackAsIs() const;
  // Exchanges the sections of two images.
  void Swap(CProfileImage& other);

 private:
  CProfileSection* findSection(std::string_view name) const;
  std::vector<CProfileSection*> sections_;
  // Entries of emptied sections, kept for the next ones: a batch that
  // rewrites the file reuses them instead of allocating.
  std::vector<CProfileEntry*> spare_;
  mutable CProfileSection* last_ = nullptr;  // the section findSection gave last
  std::string path_;  // stays empty
};

class CSetupBase {
 public:
  CSetupBase();
  virtual ~CSetupBase();
  CSetupBase(const CSetupBase&) = delete;
  CSetupBase& operator=(const CSetupBase&) = delete;

  virtual int LoadProfile() { return 0; }
  virtual int SaveProfile() { return 0; }
  virtual int LoadSetupFile(const char* /*path*/) { return 0; }
  virtual int LoadAfterConnect() { return 0; }
  virtual int ReloadSettings(intptr_t /*argument*/) { return 0; }
  virtual int Reserved() { return 0; }
  // Asks the common module for a copy of the setup file under "YiDSUP";
  // the backup flag is 1 when the module offers that function.
  virtual int CreateBackup();
  // Deletes that copy when the backup flag is 1.
  virtual int RemoveBackup();

  void SetDirectMode(int flag) { direct_ = flag; }
  int IsDirectMode() const { return direct_; }
  void SetSection(std::string name) { section_ = std::move(name); }
  const std::string& Section() const { return section_; }
  static void SetSetupFilePath(std::string path);
  static const std::string& GetSetupFilePath();
  int BackupFlag() const { return backup_; }
  CProfileImage& Image() { return image_; }
  const CProfileImage& Image() const { return image_; }

  // Raw access: the file at the setup file path, or the image.
  int RawWrite(const char* section, const char* key, const char* value);
  size_t RawRead(const char* section, const char* key, const char* def, char* buffer, size_t size);
  int32_t RawReadInt(const char* section, const char* key, int32_t def);
  // The value of a key of the current section (missing: false).
  bool RawFind(const char* key, std::string* value);

  // Typed accessors on the current section. Writers: 0, or -1 after error
  // 516 with the setup file path. Readers: 0, or -1 (missing, empty or not
  // scanning; the output is untouched).
  int WriteRect(const char* keyFormat, const int rect[4], int index);
  int ReadRect(const char* keyFormat, int rect[4], int index);
  int WriteColor(const char* key, DebColor color);
  int ReadColor(const char* key, DebColor* color);
  int WriteInt(const char* key, int32_t value);
  int32_t ReadInt(const char* key);  // -1 when missing, 0 when empty
  int WriteEnable(const char* key, int flag);
  int ReadEnable(const char* key, int def);
  int WriteOnOff(const char* key, int flag);
  int ReadOnOff(const char* key, int def);
  int WriteHex(const char* key, uint32_t value);
  int ReadHex(const char* key, uint32_t* value);
  int WriteHexPair(const char* key, const uint32_t words[4]);
  int ReadHexPair(const char* key, uint32_t words[4]);
  int WriteIndexedString(const char* stem, int index, const std::string& text);
  int WriteString(const char* key, const std::string& text);
  // WriteString of a key known to be absent from the current section (see
  // CProfileImage::WriteNew); in direct mode the same as WriteString.
  int WriteNewString(const char* key, const std::string& text);
  int ReadString(const char* key, std::string* text);
  int DeleteKey(const char* key);
  // Deletes the whole current section.
  int DeleteSection();

  // Image-only variants on the current section, whatever the mode.
  int ImgWriteString(const char* key, const std::string& text);
  int ImgReadString(const char* key, std::string* text) const;
  int ImgWriteInt(const char* key, int32_t value);
  int32_t ImgReadInt(const char* key) const;
  int ImgWriteEnable(const char* key, int flag);
  int ImgReadEnable(const char* key, int def) const;
  int ImgWriteHex(const char* key, uint32_t value);
  int ImgWriteHex8(const char* key, uint32_t value);
  int ImgReadHex(const char* key, uint32_t* value) const;
  int ImgDeleteKey(const char* key);

  // The host's profile, section "debugger\" + section (0 / -1 as above).
  int RegWriteString(const char* section, const char* key, const std::string& text);
  int RegReadString(const char* section, const char* key, std::string* text);
  int RegWriteRect(const char* section, const char* keyFormat, const int rect[4], int index);
  int RegReadRect(const char* section, const char* keyFormat, int rect[4], int index);
  int RegWriteInt(const char* section, const char* key, int32_t value);
  int32_t RegReadInt(const char* section, const char* key);
  // The profile the registry accessors use (null: reads give the defaults,
  // writes do nothing). The caller keeps ownership.
  static void SetRegistryProfile(kzsettings::Profile* profile);

  // The setup file read once into the image and written back once: the
  // object works in image mode between the two calls. EndFileBatch(1)
  // writes the image as the whole file (a temporary file renamed over it);
  // -1 after error 516 when that fails. The image is emptied either way.
  // An image written whole that reads back as it is stays aside with the
  // file's stamp: the next batch on the same, unchanged file takes it up
  // instead of reading and parsing the file again.
  int BeginFileBatch();
  int EndFileBatch(int write);

 protected:
  int writeFailed();
  static std::string keyOf(const char* format, int index);

 private:
  std::string section_;
  int backup_ = 0;
  CProfileImage image_;
  int direct_ = 1;
  CProfileImage written_;  // the image last written, while the file holds it
  std::string writtenPath_;
  kzsys::FileStamp writtenStamp_;
};

// The longest value text the typed accessors read.
inline constexpr size_t kSetupValueMax = 2048;
