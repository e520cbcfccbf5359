// Private-profile files: the bytes of the file, a line table and hash
// indexes of the sections and keys over it. Edits splice the bytes and
// rebuild the table, so that lines not touched stay as they were.
#include "kzsettings/ini.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

#include "kzsys/files.h"
#include "store.h"

namespace kzsettings {

namespace {

// The kind other covers blank lines, lines that start with ';' and lines with an empty key such as
// "=5". They stay in the table because edits work on whole lines and must keep them.
enum class Kind : uint8_t { other, section, entry };

// All positions are offsets into text_, good until the text is next spliced. In a file with "\r\n"
// line ends, end still counts the '\r', because the parser looks for '\n' alone; code that
// rewrites a line has to step back over it.
struct Line {
  uint32_t begin, end, next;  // end: before the line end; next: after it
  Kind kind;
  uint32_t name_begin, name_len;    // section name or key
  uint32_t value_begin, value_len;  // value of an entry
};

bool blank(char c) { return c == ' ' || c == '\t'; }

// Narrows [b, e) in place. An all-blank range finishes with b == e, which the callers take as
// empty.
void trim(const std::string& s, uint32_t& b, uint32_t& e) {
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
}

// A section or key name as the reader keeps it: without the blanks around
// it, on write as on read, so " S " and "S" are one section.
std::string_view name_of(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Why an entry cannot be written to the file at path, or empty: its key
// (without the blanks around it) must be one, its value a single line.
std::string entry_fault(const std::string& path, const std::string& key, const std::string& value) {
  // The reader takes a line starting with '[' as a header and one starting with ';' as a comment,
  // and ends the key at the first '='. A key with these would not be found again under its name.
  const std::string_view k = name_of(key);
  if (k.empty() || k.find_first_of("\r\n=") != std::string_view::npos || k[0] == '[' || k[0] == ';')
    return path + ": \"" + key + "\" cannot be a key";
  if (value.find_first_of("\r\n") != std::string::npos) return path + ": a value cannot hold a line end";
  return std::string();
}

using KeyMap = std::unordered_map<std::string_view, uint32_t, detail::FoldedHash, detail::FoldedEqual>;

// The name and the map's keys are views into text_, so they die with the next splice. The range
// [header, end) runs up to the next header, so comments and blank lines in between belong to this
// section.
struct SectionInfo {
  std::string_view name;
  uint32_t header;  // line of "[name]"
  uint32_t end;     // line after the section's last line
  KeyMap keys;      // first line of each key
};

}  // namespace

// The vector holds every header in file order, repeated names included, while first leads from a
// name to the earliest of them. Lookups therefore answer from the first section of a name, and the
// section-wide edits can still reach the others.
struct IniFile::Index {
  std::vector<Line> lines;
  std::vector<SectionInfo> sections;
  std::unordered_map<std::string_view, uint32_t, detail::FoldedHash, detail::FoldedEqual> first;

  const SectionInfo* section(std::string_view name) const {
    auto it = first.find(name);
    return it == first.end() ? nullptr : &sections[it->second];
  }
};

struct IniFile::Stamp : detail::FileStamp {};

IniFile::IniFile() : index_(std::make_unique<Index>()), stamp_(std::make_unique<Stamp>()) {}

IniFile::IniFile(std::string path) : IniFile() { load(std::move(path)); }

IniFile::~IniFile() = default;

IniFile::IniFile(IniFile&& o) noexcept
    : path_(std::move(o.path_)),
      text_(std::move(o.text_)),
      index_(std::make_unique<Index>()),
      error_(std::move(o.error_)),
      stamp_(std::move(o.stamp_)) {
  // The source may itself have been moved from and hold no stamp, yet refresh and read_from_disk
  // dereference stamp_.
  if (!stamp_) stamp_ = std::make_unique<Stamp>();
  reindex();  // the index pointed into the other object's text
}

IniFile& IniFile::operator=(IniFile&& o) noexcept {
  if (this != &o) {
    path_ = std::move(o.path_);
    text_ = std::move(o.text_);
    error_ = std::move(o.error_);
    stamp_ = o.stamp_ ? std::move(o.stamp_) : std::make_unique<Stamp>();
    // A short text lives inside the string object itself, so views into it do not survive the
    // move; both maps have to be built again.
    reindex();
  }
  return *this;
}

// Parses text_ into a fresh table in one pass. It has to run after a change of text_ and before
// the next lookup, since offsets and map keys still describe the old bytes; edit leaves that to
// its callers.
void IniFile::reindex() {
  Index& ix = *index_;
  ix.lines.clear();
  ix.sections.clear();
  ix.first.clear();
  const std::string& s = text_;
  const uint32_t size = static_cast<uint32_t>(s.size());
  uint32_t pos = 0;
  while (pos < size) {
    const char* nl = static_cast<const char*>(std::memchr(s.data() + pos, '\n', size - pos));
    const uint32_t end = nl ? static_cast<uint32_t>(nl - s.data()) : size;
    Line l{pos, end, nl ? end + 1 : size, Kind::other, 0, 0, 0, 0};
    uint32_t b = pos, e = end;
    if (e > b && s[e - 1] == '\r') --e;
    while (b < e && blank(s[b])) ++b;
    if (b < e && s[b] == '[') {
      // A header without ']' takes the rest of the line as its name, and text after the ']' is
      // ignored: "[ A ] x" gives "A".
      uint32_t nb = b + 1, ne = nb;
      while (ne < e && s[ne] != ']') ++ne;
      trim(s, nb, ne);
      l.kind = Kind::section;
      l.name_begin = nb;
      l.name_len = ne - nb;
    } else if (b < e && s[b] != ';') {
      // The first '=' splits the line, so " k = a=b " gives the key "k" and the value "a=b". A
      // line without '=' becomes a key with an empty value.
      uint32_t eq = b;
      while (eq < e && s[eq] != '=') ++eq;
      uint32_t kb = b, ke = eq;
      trim(s, kb, ke);
      uint32_t vb = eq < e ? eq + 1 : e, ve = e;
      trim(s, vb, ve);
      if (ke > kb) {
        l.kind = Kind::entry;
        l.name_begin = kb;
        l.name_len = ke - kb;
        l.value_begin = vb;
        l.value_len = ve - vb;
      }
    }
    const uint32_t index = static_cast<uint32_t>(ix.lines.size());
    ix.lines.push_back(l);
    if (l.kind == Kind::section) {
      // A header closes the section before it; the last section has no follower and is closed
      // after the loop.
      if (!ix.sections.empty()) ix.sections.back().end = index;
      const std::string_view name(s.data() + l.name_begin, l.name_len);
      // emplace leaves an existing mapping alone, so a repeated section name keeps pointing to its
      // first header.
      ix.first.emplace(name, static_cast<uint32_t>(ix.sections.size()));
      ix.sections.push_back(SectionInfo{name, index, 0, {}});
    } else if (l.kind == Kind::entry && !ix.sections.empty()) {
      // A repeated key keeps its first line as well: with "k=1" above "k=2", reads give 1. Entries
      // above the first header enter no map, so no lookup finds them.
      ix.sections.back().keys.emplace(std::string_view(s.data() + l.name_begin, l.name_len), index);
    }
    pos = l.next;
  }
  if (!ix.sections.empty()) ix.sections.back().end = static_cast<uint32_t>(ix.lines.size());
}

// Replaces text, index and stamp with the state on disk. On failure the text is left empty and
// indexed, so that later reads fall back to their defaults instead of using stale offsets.
bool IniFile::read_from_disk() {
  text_.clear();
  *stamp_ = Stamp{};
  const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    reindex();
    // A file that does not exist counts as an empty one, which lets the first write create it.
    if (errno == ENOENT) return true;
    error_ = path_ + ": cannot be read (" + detail::errno_text(errno) + ")";
    return false;
  }
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
  if (ok) {
    char buf[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) ok = false;
      if (n <= 0) break;
      text_.append(buf, static_cast<size_t>(n));
    }
  }
  // The error number is saved before close can overwrite it. A directory opens for reading without
  // an error, so EISDIR is put in by hand for the message.
  const int e = ok || !S_ISDIR(st.st_mode) ? errno : EISDIR;
  ::close(fd);
  if (!ok) {
    text_.clear();
    reindex();
    error_ = path_ + ": cannot be read (" + detail::errno_text(e) + ")";
    return false;
  }
  // The stamp comes from the open descriptor and not from the path, so it describes the file whose
  // bytes were read even if another has been renamed over it meanwhile.
  static_cast<detail::FileStamp&>(*stamp_) = detail::stamp_of(st);
  reindex();
  return true;
}

bool IniFile::load(std::string path) {
  path_ = std::move(path);
  error_.clear();
  return read_from_disk();
}

// Reads the file again when its stamp differs from the one kept. If no stamp can be taken,
// read_from_disk decides whether the file is merely absent or cannot be read.
bool IniFile::refresh() {
  detail::FileStamp now;
  if (!detail::stamp_path(path_, now)) return read_from_disk();
  if (now == static_cast<const detail::FileStamp&>(*stamp_)) return true;
  return read_from_disk();
}

bool IniFile::find(std::string_view section, std::string_view key, std::string_view& value) const {
  const SectionInfo* s = index_->section(name_of(section));
  if (!s) return false;
  auto it = s->keys.find(name_of(key));
  if (it == s->keys.end()) return false;
  const Line& l = index_->lines[it->second];
  // The result is a view into text_, valid until the next reload or edit; the read methods copy it
  // before they return.
  value = std::string_view(text_.data() + l.value_begin, l.value_len);
  return true;
}

namespace {

std::string_view without_trailing_blanks(std::string_view s) {
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string IniFile::read_string(std::string_view section, std::string_view key, std::string_view def) const {
  std::string_view v;
  return std::string(find(section, key, v) ? v : without_trailing_blanks(def));
}

size_t IniFile::read_string(std::string_view section, std::string_view key, const char* def, char* buffer,
                            size_t size) const {
  if (!buffer || size == 0) return 0;
  std::string_view v;
  if (!find(section, key, v)) v = without_trailing_blanks(def ? def : "");
  // One byte is kept for the terminator, so a longer value is cut: "hello" with size 4 stores
  // "hel" and returns 3.
  const size_t n = v.size() < size - 1 ? v.size() : size - 1;
  std::memcpy(buffer, v.data(), n);
  buffer[n] = '\0';
  return n;
}

// Reads an optional sign and the digits up to the first other character: "12abc" gives 12 and
// "abc" gives 0. The default serves for an absent or empty value, not for one without digits.
int32_t IniFile::read_int(std::string_view section, std::string_view key, int32_t def) const {
  std::string_view v;
  if (!find(section, key, v) || v.empty()) return def;
  size_t i = 0;
  bool negative = false;
  if (v[0] == '-' || v[0] == '+') {
    negative = v[0] == '-';
    i = 1;
  }
  // Unsigned arithmetic makes overflow well defined: "4294967297" gives 1 and "4294967295" gives
  // -1.
  uint32_t n = 0;  // wraps like a 32-bit register
  for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) n = n * 10 + static_cast<uint32_t>(v[i] - '0');
  return static_cast<int32_t>(negative ? 0u - n : n);
}

bool IniFile::has_section(std::string_view section) const { return index_->section(name_of(section)) != nullptr; }

std::vector<std::string> IniFile::sections() const {
  std::vector<std::string> out;
  for (size_t i = 0; i < index_->sections.size(); ++i) {
    const SectionInfo& s = index_->sections[i];
    // A repeated section is listed once, at its first place: headers A, B, A give A and B.
    if (index_->first.find(s.name)->second == i) out.emplace_back(s.name);
  }
  return out;
}

std::vector<std::string> IniFile::keys(std::string_view section) const {
  std::vector<std::string> out;
  const SectionInfo* s = index_->section(name_of(section));
  if (!s) return out;
  for (uint32_t i = s->header + 1; i < s->end; ++i) {
    const Line& l = index_->lines[i];
    if (l.kind != Kind::entry) continue;
    const std::string_view k(text_.data() + l.name_begin, l.name_len);
    // As in sections, a key that occurs twice is listed at its first line alone.
    if (s->keys.find(k)->second == i) out.emplace_back(k);
  }
  return out;
}

// Splices text_ for one operation and tells whether it did so. Lines are addressed through the
// index as it was on entry, so several splices in one call must go from the bottom up: a cut then
// moves nothing above it.
bool IniFile::edit(Op op, std::string_view section, std::string_view key, std::string_view value) {
  const Index& ix = *index_;
  // New lines take the style of the file's first line end; a text without one gets "\r\n".
  const std::string eol = [&] {
    const size_t nl = text_.find('\n');
    if (nl == std::string::npos) return std::string("\r\n");
    return std::string(nl > 0 && text_[nl - 1] == '\r' ? "\r\n" : "\n");
  }();
  const SectionInfo* s = ix.section(section);
  // Removes whole lines [from, to) of the table.
  auto cut_lines = [&](uint32_t from, uint32_t to) {
    const uint32_t b = ix.lines[from].begin, e = ix.lines[to - 1].next;
    text_.erase(b, e - b);
  };

  if (op == Op::replace_section) {
    // value: the new section's lines, each ended by '\n'.
    std::string block;
    for (char c : value) {
      if (c == '\n') block += eol;
      else block += c;
    }
    std::vector<std::pair<uint32_t, uint32_t>> spans;
    for (const SectionInfo& si : ix.sections)
      if (detail::equal_folded(si.name, section)) spans.emplace_back(si.header, si.end);
    if (spans.empty()) {
      if (!text_.empty() && text_.back() != '\n') text_ += eol;
      text_ += block;
      return true;
    }
    // Runs from the last span down to the second, keeping the first as the place for the new
    // block. With three spans it cuts number 2, then number 1.
    for (size_t i = spans.size(); i-- > 1;) cut_lines(spans[i].first, spans[i].second);
    const uint32_t b = ix.lines[spans[0].first].begin, e = ix.lines[spans[0].second - 1].next;
    if (std::string_view(text_).substr(b, e - b) == block) return false;
    text_.replace(b, e - b, block);
    return true;
  }
  if (op == Op::remove_section) {
    std::vector<std::pair<uint32_t, uint32_t>> spans;
    for (const SectionInfo& si : ix.sections)
      if (detail::equal_folded(si.name, section)) spans.emplace_back(si.header, si.end);
    if (spans.empty()) return false;
    // Sections of one name all go, or the next one would show up in its place. Backward order
    // keeps the offsets of the spans still to be cut correct.
    for (auto it = spans.rbegin(); it != spans.rend(); ++it) cut_lines(it->first, it->second);
    return true;
  }
  if (op == Op::remove_key) {
    if (!s || s->keys.find(key) == s->keys.end()) return false;
    for (uint32_t i = s->end; i-- > s->header + 1;) {
      const Line& l = ix.lines[i];
      if (l.kind == Kind::entry && detail::equal_folded(std::string_view(text_.data() + l.name_begin, l.name_len), key))
        cut_lines(i, i + 1);
    }
    return true;
  }
  // Set.
  if (!s) {
    std::string add;
    if (!text_.empty() && text_.back() != '\n') add += eol;
    add += '[';
    add += section;
    add += ']';
    add += eol;
    add += key;
    add += '=';
    add += value;
    add += eol;
    text_ += add;
    return true;
  }
  if (auto it = s->keys.find(key); it != s->keys.end()) {
    const Line& l = ix.lines[it->second];
    // An equal value reports no change, which spares the caller a write of the file.
    if (std::string_view(text_.data() + l.value_begin, l.value_len) == value) return false;
    // The '\r' stays outside the replaced range, so the line keeps its own line end. Blanks before
    // the key and around '=' are dropped: "  Key = 1" set to 2 becomes "Key=2".
    uint32_t content_end = l.end;
    if (content_end > l.begin && text_[content_end - 1] == '\r') --content_end;
    std::string line(text_.data() + l.name_begin, l.name_len);  // the key as the file spells it
    line += '=';
    line += value;
    text_.replace(l.begin, content_end - l.begin, line);
    return true;
  }
  // A new key after the section's last line that is not blank.
  uint32_t last = s->header;
  // Comments count as content here, blank lines do not. The blank lines that part this section
  // from the next thus stay below the new key.
  for (uint32_t i = s->header + 1; i < s->end; ++i) {
    const Line& l = ix.lines[i];
    uint32_t b = l.begin, e = l.end;
    if (e > b && text_[e - 1] == '\r') --e;
    trim(text_, b, e);
    if (e > b) last = i;
  }
  const Line& at = ix.lines[last];
  std::string add;
  if (at.next == at.end) add += eol;  // the file's last line had no line end
  add += key;
  add += '=';
  add += value;
  add += eol;
  text_.insert(at.next, add);
  return true;
}

// The edit, or each of a batch with the index rebuilt after every change
// (a later one finds what an earlier one wrote); whether the text changed.
bool IniFile::apply_edit(Op op, std::string_view section, std::string_view key, std::string_view value) {
  if (op != Op::set_many) return edit(op, section, key, value);
  bool changed = false;
  for (const auto& [k, v] : *batch_)
    if (edit(Op::set, section, name_of(k), v)) {
      changed = true;
      reindex();
    }
  return changed;
}

// The common path of all edits: checks the names, then either changes the text in memory while
// writes are held, or locks, refreshes, edits and writes the file. A change that alters nothing
// succeeds without a write.
bool IniFile::modify(Op op, std::string_view section, std::string_view key, std::string_view value) {
  error_.clear();
  section = name_of(section);
  if (op != Op::remove_section && op != Op::replace_section && op != Op::set_many) {
    const std::string_view k = name_of(key);
    if (!k.empty()) key = k;  // an all-blank key is refused below
  }
  auto has = [](std::string_view s, const char* chars) { return s.find_first_of(chars) != std::string_view::npos; };
  // The reader ends a section name at the first ']', so a name holding one would be read back
  // shorter.
  if (has(section, "\r\n]")) {
    error_ = path_ + ": a section name cannot hold a line end or ']'";
    return false;
  }
  // The entries of set_many and replace_section do not pass through key; write_keys and
  // replace_section have checked them before calling.
  if (op != Op::remove_section && op != Op::replace_section && op != Op::set_many) {
    std::string_view k = key;
    while (!k.empty() && blank(k.front())) k.remove_prefix(1);
    if (k.empty() || has(key, "\r\n=") || k[0] == '[' || k[0] == ';') {
      error_ = path_ + ": \"" + std::string(key) + "\" cannot be a key";
      return false;
    }
  }
  if (op == Op::set && has(value, "\r\n")) {
    error_ = path_ + ": a value cannot hold a line end";
    return false;
  }
  if (path_.empty()) {
    error_ = "no INI file";
    return false;
  }
  const auto apply = [&] { return apply_edit(op, section, key, value); };
  // Held writes change the text only; the first one reads the disk.
  if (held_) {
    // Later held writes skip the refresh, because a reload would throw away the edits that so far
    // exist in memory alone.
    if (!pending_ && !refresh()) return false;
    if (!pending_) held_edits_.clear();
    const bool changed = apply();
    if (changed && op != Op::set_many) reindex();
    if (changed) {
      // The arguments are views into the caller's strings, so they are copied for a replay in
      // release_writes.
      held_edits_.push_back({op, std::string(section), std::string(key), std::string(value), {}});
      if (batch_) held_edits_.back().batch = *batch_;
    }
    pending_ = pending_ || changed;
    return true;
  }
  // Writers of one folder take turns.
  detail::Lock lock;
  // The lock comes before the refresh. In the other order, another writer could change the file
  // between the read and the write, and its change would be lost.
  if (!lock_folder(lock)) return false;
  if (!refresh()) return false;
  const bool changed = apply();
  if (!changed) {
    reindex();
    return true;
  }
  return write_out();
}

bool IniFile::write_out() {
  // Replace the file a link points to, not the link; keep the file's mode.
  std::string target = path_;
  int mode = -1;
  struct stat st;
  if (::stat(path_.c_str(), &st) == 0) {
    mode = static_cast<int>(st.st_mode & 07777);
    if (char* real = ::realpath(path_.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  }
  if (!kzsys::write_file_atomic(target, text_, true, mode)) {
    // After a failed write the text goes back to what the disk holds. The message is put aside
    // first because that reload can set an error of its own.
    error_ = path_ + ": cannot be written (" + detail::errno_text(errno) + ")";
    const std::string keep = error_;
    read_from_disk();
    error_ = keep;
    return false;
  }
  detail::FileStamp now;
  // Taking the stamp of the file just written keeps the next refresh from reading back our own
  // text.
  detail::stamp_path(path_, now);
  static_cast<detail::FileStamp&>(*stamp_) = now;
  reindex();
  return true;
}

bool IniFile::write(std::string_view section, const char* key, const char* value) {
  if (!key) return remove_section(section);
  if (!value) return remove_key(section, key);
  return write_string(section, key, value);
}

bool IniFile::write_string(std::string_view section, std::string_view key, std::string_view value) {
  return modify(Op::set, section, key, value);
}

bool IniFile::remove_key(std::string_view section, std::string_view key) {
  return modify(Op::remove_key, section, key, {});
}

bool IniFile::remove_section(std::string_view section) { return modify(Op::remove_section, section, {}, {}); }

bool IniFile::lock_folder(detail::Lock& lock) {
  if (!lock.acquire_folder_of(path_, error_)) {
    error_ = path_ + ": cannot be written (" + error_ + ")";
    return false;
  }
  return true;
}

void IniFile::hold_writes() { held_ = true; }

// Ends the hold and writes the collected edits in one go. Without a pending change the file is not
// touched. If the folder cannot be locked, the held edits are dropped and the disk's text is
// loaded.
bool IniFile::release_writes() {
  held_ = false;
  if (!pending_) return true;
  pending_ = false;
  if (path_.empty()) return error_ = "no INI file", false;
  detail::Lock lock;
  if (!lock_folder(lock)) {
    held_edits_.clear();
    read_from_disk();
    return false;
  }
  // Another process wrote the file since the hold read it: its text with
  // the held edits made again.
  detail::FileStamp now;
  const bool moved = !detail::stamp_path(path_, now) || !(now == static_cast<const detail::FileStamp&>(*stamp_));
  std::vector<HeldEdit> edits;
  edits.swap(held_edits_);
  if (moved) {
    if (!read_from_disk()) return false;
    for (const HeldEdit& e : edits) {
      batch_ = e.op == Op::set_many || e.op == Op::replace_section ? &e.batch : nullptr;
      // Each replayed edit needs an index of the text the previous one left; set_many has already
      // rebuilt it for itself.
      if (apply_edit(e.op, e.section, e.key, e.value) && e.op != Op::set_many) reindex();
    }
    batch_ = nullptr;
  }
  return write_out();
}

// All entries are checked before the first is applied, so one bad key or value leaves the file as
// it was. The batch goes out as a single write.
bool IniFile::write_keys(std::string_view section, const std::vector<std::pair<std::string, std::string>>& entries) {
  error_.clear();
  for (const auto& [key, value] : entries) {
    error_ = entry_fault(path_, key, value);
    if (!error_.empty()) return false;
  }
  // batch_ borrows the caller's vector for the length of this call, and edits that are held copy
  // it.
  batch_ = &entries;
  const bool ok = modify(Op::set_many, section, {}, {});
  batch_ = nullptr;
  return ok;
}

bool IniFile::replace_section(std::string_view section,
                              const std::vector<std::pair<std::string, std::string>>& entries) {
  error_.clear();
  const std::string_view name = name_of(section);
  // The block uses plain '\n'; edit turns it into the file's own line end. With no entries the
  // section is left with its header alone.
  std::string block = "[" + std::string(name) + "]\n";
  for (const auto& [key, value] : entries) {
    error_ = entry_fault(path_, key, value);
    if (!error_.empty()) return false;
    block.append(name_of(key)).append("=").append(value).append("\n");
  }
  return modify(Op::replace_section, section, {}, block);
}

namespace {

std::mutex cache_mutex;

// The cached file of path, brought up to date.
IniFile& cached(const std::string& path) {
  // The map is shared by the whole process, so callers hold cache_mutex for as long as they use
  // the returned reference. Entries are keyed by the path as spelled; two spellings of one file
  // have separate copies, which refresh brings up to date.
  static std::unordered_map<std::string, IniFile> files;
  auto it = files.find(path);
  if (it == files.end()) return files.emplace(path, IniFile(path)).first->second;
  it->second.refresh();
  return it->second;
}

}  // namespace

size_t get_private_profile_string(std::string_view section, std::string_view key, const char* def, char* buffer,
                                  size_t size, const std::string& path) {
  std::lock_guard<std::mutex> lock(cache_mutex);
  return cached(path).read_string(section, key, def, buffer, size);
}

std::string get_private_profile_string(std::string_view section, std::string_view key, std::string_view def,
                                       const std::string& path) {
  std::lock_guard<std::mutex> lock(cache_mutex);
  return cached(path).read_string(section, key, def);
}

int32_t get_private_profile_int(std::string_view section, std::string_view key, int32_t def,
                                const std::string& path) {
  std::lock_guard<std::mutex> lock(cache_mutex);
  return cached(path).read_int(section, key, def);
}

bool write_private_profile_string(std::string_view section, const char* key, const char* value,
                                  const std::string& path, std::string* error) {
  std::lock_guard<std::mutex> lock(cache_mutex);
  IniFile& f = cached(path);
  const bool ok = f.write(section, key, value);
  // The message is copied while the mutex is still held, as another thread's call may replace it.
  if (!ok && error) *error = f.error();
  return ok;
}

}  // namespace kzsettings
