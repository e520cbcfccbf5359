// The profile layer of the settings objects: the in-memory INI image with
// its hashed sections, the raw and typed accessors over the file or the
// image, the registry accessors and the backup of the setup file.
#include "kzdbg/setup_base.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>
#include <unordered_set>

#include "kzdbg/error_sink.h"
#include "kzdbg/module_wrap.h"
#include "kzsettings/ini.h"
#include "kzsettings/profile.h"
#include "kzsys/files.h"
#include "core_errors.h"

namespace {

constexpr uint16_t kErrCannotWrite = 516;
constexpr int kSectionBuckets = 100;
constexpr char kBackupId[] = "YiDSUP";

std::string g_setupFilePath;
kzsettings::Profile* g_profile = nullptr;

bool blankChar(char c) { return c == ' ' || c == '\t'; }

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a == b) return true;  // the usual case: the same spelling
  for (size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

// The leading signed decimal number of a text (0 when there is none).
int32_t leadingInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  uint32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + static_cast<uint32_t>(text[i] - '0');
  return static_cast<int32_t>(negative ? 0u - value : value);
}

std::string registrySection(const char* section) { return std::string("debugger\\") + (section ? section : ""); }

}  // namespace

// ---- CProfileHashIndex -------------------------------------------------------------

CProfileHashIndex::CProfileHashIndex(int buckets) : buckets_(static_cast<size_t>(buckets > 0 ? buckets : 1)) {}

CProfileHashIndex::~CProfileHashIndex() = default;

// kzsys::string_hash with the lead-byte test in line: every key of a large
// setup file is hashed on each read and write.
uint32_t CProfileHashIndex::Hash(std::string_view key) {
  uint32_t h = 0;
  const size_t n = key.size();
  for (size_t i = 0; i < n; ++i) {
    auto c = static_cast<unsigned char>(key[i]);
    if (c < 0x80) {  // the common case: ASCII, folded
      if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + ('a' - 'A'));
      h = h * 33u + c;
      continue;
    }
    if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < n) {
      h = h * 33u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
      c = static_cast<unsigned char>(key[++i]);
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<unsigned char>(c + ('a' - 'A'));
    }
    h = h * 33u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
  }
  return h;
}

bool CProfileHashIndex::Insert(CProfileEntry* entry) {
  if (!entry->hashed) entry->hash = Hash(entry->key);
  entry->hashed = true;
  Bucket& bucket = bucketOf(entry->hash);
  try {
    if (seen_.empty()) seen_.assign(size_t{1} << 10, 0);
    if (bucket.capacity() == 0) bucket.reserve(kBlock);
    bucket.push_back(Slot{entry->hash, entry});
  } catch (const std::bad_alloc&) {
    return false;
  }
  const uint32_t b = bitOf(entry->hash);
  seen_[b >> 6] |= uint64_t{1} << (b & 63);
  return true;
}

void CProfileHashIndex::Remove(const CProfileEntry* entry) {
  Bucket& bucket = bucketOf(Hash(entry->key));
  for (auto it = bucket.begin(); it != bucket.end(); ++it)
    if (it->entry == entry) {
      bucket.erase(it);
      break;
    }
  if (bucket.empty()) Bucket().swap(bucket);  // an emptied bucket loses its list
}

CProfileEntry* CProfileHashIndex::Find(std::string_view key) const { return Find(key, Hash(key)); }

CProfileEntry* CProfileHashIndex::Find(std::string_view key, uint32_t hash) const {
  const uint32_t b = bitOf(hash);
  if (seen_.empty() || !(seen_[b >> 6] & (uint64_t{1} << (b & 63)))) return nullptr;
  // A bucket holds many keys: the whole hash tells most of them apart.
  for (const Slot& s : bucketOf(hash))
    if (s.hash == hash && sameText(s.entry->key, key)) return s.entry;
  return nullptr;
}

void CProfileHashIndex::Clear() {
  for (Bucket& b : buckets_) Bucket().swap(b);
  seen_.clear();
}

// ---- CProfileSection -------------------------------------------------------------------

CProfileSection::CProfileSection(std::string name, int buckets, std::vector<CProfileEntry*>* spare)
    : name_(std::move(name)), buckets_(buckets), spare_(spare) {
  if (buckets > 0) index_ = std::make_unique<CProfileHashIndex>(buckets);
}

CProfileSection::~CProfileSection() { release(); }

void CProfileSection::release() {
  if (spare_) {
    spare_->insert(spare_->end(), entries_.begin(), entries_.end());
  } else {
    for (CProfileEntry* e : entries_) delete e;
  }
  entries_.clear();
}

void CProfileSection::indexEntry(CProfileEntry* entry) {
  if (!index_ || index_->Insert(entry)) return;
  // Without room for the bucket the index is dropped, so that look-ups
  // search the array and the entry stays findable.
  ErrorPush(kErrNoMemory);
  index_.reset();
}

void CProfileSection::Set(const char* key, const char* value) {
  if (!key) {
    release();
    if (buckets_ > 0) index_ = std::make_unique<CProfileHashIndex>(buckets_);
    return;
  }
  // The key is hashed once, for the look-up and for a new entry.
  const uint32_t hash = CProfileHashIndex::Hash(key);
  const CProfileEntry* found = index_ ? index_->Find(key, hash) : Lookup(key);
  if (found) {
    auto* e = const_cast<CProfileEntry*>(found);
    if (value) {
      e->value = value;
      return;
    }
    if (index_) index_->Remove(e);
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (*it == e) {
        entries_.erase(it);
        break;
      }
    delete e;
    return;
  }
  if (value) append(key, value, hash);
}

// A new entry, from the image's spare entries when it has one (their texts
// keep their room, so a rewritten section costs no allocations).
void CProfileSection::append(std::string_view key, std::string_view value, uint32_t hash) {
  CProfileEntry* e;
  if (spare_ && !spare_->empty()) {
    e = spare_->back();
    spare_->pop_back();
    e->key.assign(key);
    e->value.assign(value);
  } else {
    e = new CProfileEntry{std::string(key), std::string(value)};
  }
  e->position = static_cast<int>(entries_.size());
  e->hash = hash;
  e->hashed = true;
  entries_.push_back(e);
  indexEntry(e);
}

void CProfileSection::Append(const char* key, const char* value) {
  const std::string_view k = key ? key : "";
  append(k, value ? value : "", CProfileHashIndex::Hash(k));
}

void CProfileSection::AppendFirst(std::string_view key, std::string_view value) {
  const uint32_t hash = CProfileHashIndex::Hash(key);
  if (index_ ? index_->Find(key, hash) != nullptr : Lookup(key) != nullptr) return;
  append(key, value, hash);
}

const CProfileEntry* CProfileSection::Lookup(std::string_view key) const {
  if (index_) return index_->Find(key);
  for (const CProfileEntry* e : entries_)
    if (sameText(e->key, key)) return e;
  return nullptr;
}

// ---- CProfileImage -----------------------------------------------------------------------

CProfileSection* CProfileImage::findSection(std::string_view name) const {
  // The section found last is asked first: writes come a section at a time.
  // It stays the first of its name while sections are only appended.
  if (last_ && sameText(last_->Name(), name)) return last_;
  for (CProfileSection* s : sections_)
    if (sameText(s->Name(), name)) return last_ = s;
  return nullptr;
}

bool CProfileImage::HasSection(std::string_view name) const { return findSection(name) != nullptr; }

CProfileSection* CProfileImage::AddSection(std::string_view name) {
  auto* s = new CProfileSection(std::string(name), kSectionBuckets, &spare_);
  sections_.push_back(s);
  return s;
}

int CProfileImage::Write(const char* section, const char* key, const char* value) {
  if (!section) return 1;
  CProfileSection* s = findSection(section);
  if (s) {
    if (!key) {
      for (auto it = sections_.begin(); it != sections_.end(); ++it)
        if (*it == s) {
          sections_.erase(it);
          break;
        }
      last_ = nullptr;
      delete s;
    } else {
      s->Set(key, value);
    }
    return 1;
  }
  if (key && value) {
    s = new CProfileSection(section, kSectionBuckets, &spare_);
    sections_.push_back(s);
    s->Append(key, value);
  }
  return 1;
}

int CProfileImage::WriteNew(const char* section, const char* key, const char* value) {
  if (!section || !key || !value) return Write(section, key, value);
  CProfileSection* s = findSection(section);
  if (!s) {
    s = new CProfileSection(section, kSectionBuckets, &spare_);
    sections_.push_back(s);
  }
  s->Append(key, value);
  return 1;
}

const std::string* CProfileImage::Find(std::string_view section, std::string_view key) const {
  const CProfileSection* s = findSection(section);
  if (!s) return nullptr;
  const CProfileEntry* e = s->Lookup(key);
  return e ? &e->value : nullptr;
}

size_t CProfileImage::ReadString(const char* section, const char* key, const char* def, char* buffer,
                                 size_t size) const {
  if (size == 0) return 0;
  if (!section || !key) {
    buffer[0] = 0;
    return size >= 2 ? size - 2 : 0;
  }
  const std::string* value = Find(section, key);
  std::string_view text = value ? std::string_view(*value) : std::string_view(def ? def : "");
  size_t n = text.size() < size ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return n;
}

int32_t CProfileImage::ReadInt(const char* section, const char* key, int32_t def) const {
  if (!section || !key) return def;
  const std::string* value = Find(section, key);
  // Signed like the file's reader, so that a stored -1 reads -1 in both modes.
  return value ? leadingInt(*value) : def;
}

void CProfileImage::Clear() {
  for (CProfileSection* s : sections_) delete s;
  sections_.clear();
  last_ = nullptr;
}

CProfileImage::~CProfileImage() {
  Clear();
  for (CProfileEntry* e : spare_) delete e;
}

std::string CProfileImage::StoreText() const {
  // Sized once: a large image is written without regrowing the text.
  size_t size = 0;
  for (const CProfileSection* s : sections_) {
    size += s->Name().size() + 6;
    for (const CProfileEntry* e : s->Entries()) size += e->key.size() + e->value.size() + 3;
  }
  std::string out;
  out.reserve(size);
  for (const CProfileSection* s : sections_) {
    if (!out.empty()) out += "\r\n";
    out += '[';
    out += s->Name();
    out += "]\r\n";
    for (const CProfileEntry* e : s->Entries()) {
      out += e->key;
      out += '=';
      out += e->value;
      out += "\r\n";
    }
  }
  return out;
}

namespace {

// A text that the reader keeps whole: one line, no NUL, no blank at either
// end; a key also holds no "=" and does not begin as a section or comment
// line does.
bool readsWhole(const std::string& t, bool key) {
  if (t.empty()) return !key;
  if (blankChar(t.front()) || blankChar(t.back()) || (key && (t[0] == '[' || t[0] == ';'))) return false;
  return !std::memchr(t.data(), '\n', t.size()) && std::strlen(t.c_str()) == t.size() &&
         !(key && std::memchr(t.data(), '=', t.size()));
}

}  // namespace

bool CProfileSection::ReadsBackAsIs() const {
  if (!index_) return false;
  // Distinct keys: the entries go into a table by their hashes (twice as
  // many slots as entries); only an equal hash asks for the texts.
  size_t slots = 16;
  while (slots < 2 * entries_.size()) slots *= 2;
  std::vector<const CProfileEntry*> seen(slots, nullptr);
  for (size_t i = 0; i < entries_.size(); ++i) {
    const CProfileEntry* e = entries_[i];
    if (e->position != static_cast<int>(i) || !readsWhole(e->key, true) || !readsWhole(e->value, false)) return false;
    for (size_t at = (e->hash * 0x9E3779B1u) & (slots - 1);; at = (at + 1) & (slots - 1)) {
      const CProfileEntry*& slot = seen[at];
      if (!slot) {
        slot = e;
        break;
      }
      if (slot->hash == e->hash && sameText(slot->key, e->key)) return false;
    }
  }
  return true;
}

bool CProfileImage::ReadsBackAsIs() const {
  for (size_t i = 0; i < sections_.size(); ++i) {
    const CProfileSection* s = sections_[i];
    const std::string& n = s->Name();
    if (s->Entries().empty() || n.find(']') != std::string::npos ||
        (!n.empty() && (blankChar(n.front()) || blankChar(n.back()))) || n.find('\n') != std::string::npos ||
        n.find('\0') != std::string::npos)
      return false;
    for (size_t j = 0; j < i; ++j)
      if (sameText(sections_[j]->Name(), n)) return false;
    if (!s->ReadsBackAsIs()) return false;
  }
  return true;
}

void CProfileImage::Swap(CProfileImage& other) {
  sections_.swap(other.sections_);
  // A section gives its entries up to the spare list of its image.
  for (CProfileSection* s : sections_) s->spare_ = &spare_;
  for (CProfileSection* s : other.sections_) s->spare_ = &other.spare_;
  last_ = other.last_ = nullptr;
}

// ---- CSetupBase ----------------------------------------------------------------------------

CSetupBase::CSetupBase() = default;
CSetupBase::~CSetupBase() = default;

void CSetupBase::SetSetupFilePath(std::string path) { g_setupFilePath = std::move(path); }
const std::string& CSetupBase::GetSetupFilePath() { return g_setupFilePath; }
void CSetupBase::SetRegistryProfile(kzsettings::Profile* profile) { g_profile = profile; }

int CSetupBase::CreateBackup() {
  CYiCmnFuncWrap& cmn = CmnWrap();
  backup_ = cmn.YciCmnCreateBackupFile.bound() ? 1 : 0;
  if (backup_) cmn.YciCmnCreateBackupFile(kBackupId, g_setupFilePath.c_str());
  return 0;
}

int CSetupBase::RemoveBackup() {
  if (backup_ == 1) CmnWrap().YciCmnRemoveBackupFile(kBackupId);
  return 0;
}

int CSetupBase::RawWrite(const char* section, const char* key, const char* value) {
  if (!direct_) return image_.Write(section, key, value);
  if (g_setupFilePath.empty() || !section) return 0;
  return kzsettings::write_private_profile_string(section, key, value, g_setupFilePath) ? 1 : 0;
}

size_t CSetupBase::RawRead(const char* section, const char* key, const char* def, char* buffer, size_t size) {
  if (!direct_) return image_.ReadString(section, key, def, buffer, size);
  if (g_setupFilePath.empty()) {
    std::string_view d = def ? def : "";
    size_t n = size == 0 ? 0 : (d.size() < size ? d.size() : size - 1);
    if (size) {
      std::memcpy(buffer, d.data(), n);
      buffer[n] = 0;
    }
    return n;
  }
  return kzsettings::get_private_profile_string(section ? section : "", key ? key : "", def, buffer, size,
                                                g_setupFilePath);
}

bool CSetupBase::RawFind(const char* key, std::string* value) {
  if (!direct_) {
    const std::string* v = image_.Find(section_, key);
    if (v && value) *value = v->substr(0, kSetupValueMax - 1);
    return v != nullptr;
  }
  if (g_setupFilePath.empty()) return false;
  // A default that no value of a file can be (values are trimmed) tells a
  // missing key from an empty one.
  static const char kAbsent[] = "\x01 ";
  char buffer[kSetupValueMax];
  kzsettings::get_private_profile_string(section_, key, kAbsent, buffer, sizeof buffer, g_setupFilePath);
  if (std::strcmp(buffer, "\x01") == 0 || std::strcmp(buffer, kAbsent) == 0) return false;
  if (value) *value = buffer;
  return true;
}

int32_t CSetupBase::RawReadInt(const char* section, const char* key, int32_t def) {
  if (!direct_) return image_.ReadInt(section, key, def);
  std::string saved = section_;
  section_ = section ? section : "";
  std::string value;
  bool found = RawFind(key, &value);
  section_ = std::move(saved);
  return found ? leadingInt(value) : def;
}

int CSetupBase::writeFailed() {
  ErrorPushText(kErrCannotWrite, g_setupFilePath.c_str());
  return -1;
}

std::string CSetupBase::keyOf(const char* format, int index) {
  std::string key = format ? format : "";
  if (index == -1) return key;
  const size_t at = key.find("%d");
  if (at != std::string::npos) key.replace(at, 2, std::to_string(index));
  return key;
}

namespace {

// The value of a key for the typed readers: missing and empty are alike.
bool valueOf(CSetupBase& base, const char* key, std::string* value) {
  return base.RawFind(key, value) && !value->empty();
}

bool scanU32Hex(const std::string& text, uint32_t* out, size_t* used) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) i += 2;
  uint32_t v = 0;
  size_t start = i;
  for (; i < text.size(); ++i) {
    char c = text[i];
    uint32_t d;
    if (c >= '0' && c <= '9') d = static_cast<uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f') d = static_cast<uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') d = static_cast<uint32_t>(c - 'A' + 10);
    else break;
    v = v * 16 + d;
  }
  if (i == start) return false;
  *out = v;
  if (used) *used = i;
  return true;
}

// Up to n blank-separated signed decimal numbers; the count scanned.
int scanInts(const std::string& text, int32_t* out, int n) {
  const char* p = text.c_str();
  int count = 0;
  while (count < n) {
    while (*p == ' ' || *p == '\t') ++p;
    char* end = nullptr;
    long long v = std::strtoll(p, &end, 10);
    if (end == p) break;
    out[count++] = static_cast<int32_t>(v);
    p = end;
  }
  return count;
}

}  // namespace

int CSetupBase::WriteRect(const char* keyFormat, const int rect[4], int index) {
  char text[64];
  std::snprintf(text, sizeof text, "%d %d %d %d", rect[0], rect[1], rect[2], rect[3]);
  return WriteString(keyOf(keyFormat, index).c_str(), text);
}

int CSetupBase::ReadRect(const char* keyFormat, int rect[4], int index) {
  std::string value;
  if (!valueOf(*this, keyOf(keyFormat, index).c_str(), &value)) return -1;
  int32_t v[4];
  if (scanInts(value, v, 4) != 4) return -1;
  for (int i = 0; i < 4; ++i) rect[i] = v[i];
  return 0;
}

int CSetupBase::WriteColor(const char* key, DebColor color) {
  char text[48];
  std::snprintf(text, sizeof text, "%u %u %u", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
  return WriteString(key, text);
}

int CSetupBase::ReadColor(const char* key, DebColor* color) {
  std::string value;
  if (!valueOf(*this, key, &value)) return -1;
  int32_t v[3];
  if (scanInts(value, v, 3) != 3) return -1;
  *color = static_cast<uint32_t>(v[0]) + static_cast<uint32_t>(v[1]) * 256u + static_cast<uint32_t>(v[2]) * 65536u;
  return 0;
}

int CSetupBase::WriteInt(const char* key, int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%" PRId32, value);
  return WriteString(key, text);
}

int32_t CSetupBase::ReadInt(const char* key) { return RawReadInt(section_.c_str(), key, -1); }

int CSetupBase::WriteEnable(const char* key, int flag) { return WriteString(key, flag ? "Enable" : "Disable"); }

int CSetupBase::ReadEnable(const char* key, int def) {
  std::string value;
  if (!valueOf(*this, key, &value)) return def;
  return sameText(value, "Enable") ? 1 : 0;
}

int CSetupBase::WriteOnOff(const char* key, int flag) { return WriteString(key, flag ? "On" : "Off"); }

int CSetupBase::ReadOnOff(const char* key, int def) {
  std::string value;
  if (!valueOf(*this, key, &value)) return def;
  return sameText(value, "On") ? 1 : 0;
}

int CSetupBase::WriteHex(const char* key, uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%" PRIX32, value);
  return WriteString(key, text);
}

int CSetupBase::ReadHex(const char* key, uint32_t* value) {
  std::string text;
  if (!valueOf(*this, key, &text)) return -1;
  return scanU32Hex(text, value, nullptr) ? 0 : -1;
}

int CSetupBase::WriteHexPair(const char* key, const uint32_t words[4]) {
  char text[32];
  std::snprintf(text, sizeof text, "%" PRIX32 " %" PRIX32, words[0], words[3]);
  return WriteString(key, text);
}

int CSetupBase::ReadHexPair(const char* key, uint32_t words[4]) {
  std::string text;
  if (!valueOf(*this, key, &text)) return -1;
  uint32_t a, b;
  size_t used = 0;
  if (!scanU32Hex(text, &a, &used)) return -1;
  if (!scanU32Hex(text.substr(used), &b, nullptr)) return -1;
  words[0] = a;
  words[3] = b;
  return 0;
}

int CSetupBase::WriteIndexedString(const char* stem, int index, const std::string& text) {
  std::string key = stem ? stem : "";
  if (index != -1) key += std::to_string(index);
  return WriteString(key.c_str(), text);
}

int CSetupBase::WriteString(const char* key, const std::string& text) {
  return RawWrite(section_.c_str(), key, text.c_str()) ? 0 : writeFailed();
}

int CSetupBase::WriteNewString(const char* key, const std::string& text) {
  if (direct_) return WriteString(key, text);
  return image_.WriteNew(section_.c_str(), key, text.c_str()) ? 0 : writeFailed();
}

int CSetupBase::ReadString(const char* key, std::string* text) {
  std::string value;
  if (!valueOf(*this, key, &value)) return -1;
  *text = std::move(value);
  return 0;
}

int CSetupBase::DeleteKey(const char* key) {
  return RawWrite(section_.c_str(), key, nullptr) ? 0 : writeFailed();
}

int CSetupBase::DeleteSection() { return RawWrite(section_.c_str(), nullptr, nullptr) ? 0 : writeFailed(); }

// ---- Image-only variants -----------------------------------------------------------------------

int CSetupBase::ImgWriteString(const char* key, const std::string& text) {
  return image_.Write(section_.c_str(), key, text.c_str()) ? 0 : -1;
}

int CSetupBase::ImgReadString(const char* key, std::string* text) const {
  const std::string* v = image_.Find(section_, key);
  if (!v || v->empty()) return -1;
  *text = v->substr(0, kSetupValueMax - 1);
  return 0;
}

int CSetupBase::ImgWriteInt(const char* key, int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%" PRId32, value);
  return ImgWriteString(key, text);
}

int32_t CSetupBase::ImgReadInt(const char* key) const { return image_.ReadInt(section_.c_str(), key, -1); }

int CSetupBase::ImgWriteEnable(const char* key, int flag) {
  return image_.Write(section_.c_str(), key, flag ? "Enable" : "Disable") ? 0 : writeFailed();
}

int CSetupBase::ImgReadEnable(const char* key, int def) const {
  const std::string* v = image_.Find(section_, key);
  if (!v || v->empty()) return def;
  return sameText(*v, "Enable") ? 1 : 0;
}

int CSetupBase::ImgWriteHex(const char* key, uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%" PRIX32, value);
  return image_.Write(section_.c_str(), key, text) ? 0 : writeFailed();
}

int CSetupBase::ImgWriteHex8(const char* key, uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08" PRIX32, value);
  return image_.Write(section_.c_str(), key, text) ? 0 : writeFailed();
}

int CSetupBase::ImgReadHex(const char* key, uint32_t* value) const {
  const std::string* v = image_.Find(section_, key);
  if (!v || v->empty()) return -1;
  return scanU32Hex(*v, value, nullptr) ? 0 : -1;
}

int CSetupBase::ImgDeleteKey(const char* key) { return image_.Write(section_.c_str(), key, nullptr) ? 0 : -1; }

// ---- Registry accessors --------------------------------------------------------------------------

int CSetupBase::RegWriteString(const char* section, const char* key, const std::string& text) {
  if (g_profile) g_profile->write_string(registrySection(section), key, text.c_str());
  return 0;
}

int CSetupBase::RegReadString(const char* section, const char* key, std::string* text) {
  *text = g_profile ? g_profile->get_string(registrySection(section), key ? key : "", "") : std::string();
  return 0;
}

int CSetupBase::RegWriteRect(const char* section, const char* keyFormat, const int rect[4], int index) {
  char text[64];
  std::snprintf(text, sizeof text, "%d %d %d %d", rect[0], rect[1], rect[2], rect[3]);
  return RegWriteString(section, keyOf(keyFormat, index).c_str(), text);
}

int CSetupBase::RegReadRect(const char* section, const char* keyFormat, int rect[4], int index) {
  std::string text;
  RegReadString(section, keyOf(keyFormat, index).c_str(), &text);
  int32_t v[4];
  if (scanInts(text, v, 4) != 4) return -1;
  for (int i = 0; i < 4; ++i) rect[i] = v[i];
  return 0;
}

int CSetupBase::RegWriteInt(const char* section, const char* key, int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%" PRId32, value);
  return RegWriteString(section, key, text);
}

int32_t CSetupBase::RegReadInt(const char* section, const char* key) {
  std::string text;
  RegReadString(section, key, &text);
  return leadingInt(text);
}

// ---- Batch form --------------------------------------------------------------------------------

// The text read straight into the image, in the steps of the INI class's
// line table: "[name]" and "key=value" lines, blanks and tabs trimmed, ';'
// comments, lines before the first section ignored, the first section of a
// name and in it the first line of a key the ones that count, a section
// without keys left out.
bool CProfileImage::ReadText(const std::string& s) {
  CProfileImage& image = *this;
  if (std::memchr(s.data(), 0, s.size())) return false;
  std::unordered_set<std::string> seen;  // lower-cased names of the sections met
  std::string name, lowered;
  bool inSection = false;                // a first section of its name is open
  CProfileSection* into = nullptr;       // made at its first key
  const size_t size = s.size();
  size_t pos = 0;
  while (pos < size) {
    const char* nl = static_cast<const char*>(std::memchr(s.data() + pos, '\n', size - pos));
    const size_t end = nl ? static_cast<size_t>(nl - s.data()) : size;
    size_t b = pos, e = end;
    pos = nl ? end + 1 : size;
    if (e > b && s[e - 1] == '\r') --e;
    while (b < e && blankChar(s[b])) ++b;
    if (b >= e) continue;
    if (s[b] == '[') {
      size_t nb = b + 1, ne = nb;
      while (ne < e && s[ne] != ']') ++ne;
      while (nb < ne && blankChar(s[nb])) ++nb;
      while (ne > nb && blankChar(s[ne - 1])) --ne;
      name.assign(s, nb, ne - nb);
      lowered = name;
      for (char& c : lowered) c = lowerAscii(c);
      inSection = seen.insert(lowered).second;
      into = nullptr;
      continue;
    }
    if (s[b] == ';' || !inSection) continue;
    size_t eq = b;
    while (eq < e && s[eq] != '=') ++eq;
    size_t kb = b, ke = eq;
    while (ke > kb && blankChar(s[ke - 1])) --ke;
    if (ke == kb) continue;
    size_t vb = eq < e ? eq + 1 : e, ve = e;
    while (vb < ve && blankChar(s[vb])) ++vb;
    while (ve > vb && blankChar(s[ve - 1])) --ve;
    if (!into) into = image.AddSection(name);
    into->AppendFirst(std::string_view(s).substr(kb, ke - kb), std::string_view(s).substr(vb, ve - vb));
  }
  return true;
}

void CProfileImage::ReadIni(const kzsettings::IniFile& file) {
  // The file's keys of a section are distinct (the first of a name
  // counts): appended without looking them up.
  for (const std::string& section : file.sections()) {
    if (HasSection(section)) continue;
    CProfileSection* into = nullptr;
    for (const std::string& key : file.keys(section)) {
      std::string_view value;
      if (!file.find(section, key, value)) continue;
      if (!into) into = AddSection(section);
      into->Append(key.c_str(), std::string(value).c_str());
    }
  }
}

int CSetupBase::BeginFileBatch() {
  image_.Clear();
  kzsys::FileStamp now;
  const bool current = !writtenPath_.empty() && writtenPath_ == g_setupFilePath &&
                       kzsys::stamp_path(g_setupFilePath, now) && now == writtenStamp_;
  writtenPath_.clear();
  if (current) {
    image_.Swap(written_);
    direct_ = 0;
    return 0;
  }
  written_.Clear();
  std::string text;
  // One read and one parse; a file that cannot be read whole, or holds a
  // NUL byte, goes through the INI class.
  if (!g_setupFilePath.empty() && (!kzsys::read_file(g_setupFilePath, text) || !image_.ReadText(text))) {
    image_.Clear();
    image_.ReadIni(kzsettings::IniFile(g_setupFilePath));
  }
  direct_ = 0;
  return 0;
}

int CSetupBase::EndFileBatch(int write) {
  int result = 0;
  if (write && !g_setupFilePath.empty()) {
    std::string text = image_.StoreText();
    kzsys::OutputFile out;
    if (!out.open(g_setupFilePath) || std::fwrite(text.data(), 1, text.size(), out.fp()) != text.size() ||
        !out.commit()) {
      out.discard();
      result = writeFailed();
    } else {
      writtenPath_.clear();
      written_.Clear();
      if (image_.ReadsBackAsIs() && kzsys::stamp_path(g_setupFilePath, writtenStamp_) && writtenStamp_.exists) {
        written_.Swap(image_);
        writtenPath_ = g_setupFilePath;
      }
    }
  }
  image_.Clear();
  direct_ = 1;
  return result;
}
