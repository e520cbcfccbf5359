// The registry stand-in: one text file per root, parsed into a tree that is
// kept while the file's stamp stays the same.
//
// File form (one key per "[...]" line, its values below it):
//   ; kzsuite registry HKEY_CURRENT_USER
//   [Software\Korvane\Veltrix\60]
//   "Kvtool"=sz:"/opt/kvtool"
//   @=dword:00000010
//   "Data"=binary:01,02,ff
//   "List"=multi_sz:"a","b"
// In quoted texts '\' and '"' are written \\ and \", and control bytes
// \xHH; in key lines '%' and control bytes are %HH. Other bytes are kept.
#include "kzsettings/registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "kzsys/files.h"
#include "store.h"

namespace kzsettings {

using detail::FileStamp;
using detail::FoldedLess;

namespace {

constexpr const char* kRootNames[] = {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_CLASSES_ROOT"};

// Calls fn on each non-empty part of a key path until it returns false;
// false when it did.
template <class F>
bool each_part(std::string_view key, F&& fn) {
  size_t start = 0;
  while (start < key.size()) {
    size_t end = key.find('\\', start);
    if (end == std::string_view::npos) end = key.size();
    if (end > start && !fn(key.substr(start, end - start))) return false;
    start = end + 1;
  }
  return true;
}

// The non-empty parts of a key path.
std::vector<std::string_view> key_parts(std::string_view key) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= key.size()) {
    size_t end = key.find('\\', start);
    if (end == std::string_view::npos) end = key.size();
    if (end > start) parts.push_back(key.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

const char kHex[] = "0123456789abcdef";

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_control(unsigned char c) { return c < 0x20 || c == 0x7F; }

void put_quoted(std::string& out, std::string_view text) {
  out += '"';
  for (unsigned char c : text) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (is_control(c)) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

void put_key_part(std::string& out, std::string_view part) {
  for (unsigned char c : part) {
    if (c == '%' || is_control(c)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
}

// A cursor over one line of the file.
struct LineReader {
  std::string_view s;
  size_t i = 0;

  bool at_end() const { return i >= s.size(); }
  bool take(char c) {
    if (i < s.size() && s[i] == c) {
      ++i;
      return true;
    }
    return false;
  }
  bool quoted(std::string& out) {
    out.clear();
    if (!take('"')) return false;
    while (i < s.size()) {
      const char c = s[i++];
      if (c == '"') return true;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i >= s.size()) return false;
      const char e = s[i++];
      if (e == '\\' || e == '"') {
        out += e;
      } else if (e == 'x' && i + 1 < s.size() && hex_digit(s[i]) >= 0 && hex_digit(s[i + 1]) >= 0) {
        out += static_cast<char>(hex_digit(s[i]) * 16 + hex_digit(s[i + 1]));
        i += 2;
      } else {
        return false;
      }
    }
    return false;
  }
  std::string_view word_until(char stop) {
    const size_t start = i;
    while (i < s.size() && s[i] != stop) ++i;
    return s.substr(start, i - start);
  }
};

bool unescape_key_part(std::string_view in, std::string& out) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out += in[i];
      continue;
    }
    const int a = i + 1 < in.size() ? hex_digit(in[i + 1]) : -1;
    const int b = i + 2 < in.size() ? hex_digit(in[i + 2]) : -1;
    if (a < 0 || b < 0) return false;
    out += static_cast<char>(a * 16 + b);
    i += 2;
  }
  return !out.empty();
}

const char* type_tag(ValueType t) {
  switch (t) {
    case ValueType::sz: return "sz";
    case ValueType::expand_sz: return "expand_sz";
    case ValueType::binary: return "binary";
    case ValueType::dword: return "dword";
    case ValueType::multi_sz: return "multi_sz";
    case ValueType::none: break;
  }
  return nullptr;
}

bool parse_value(LineReader& r, Value& v) {
  const std::string_view tag = r.word_until(':');
  if (!r.take(':')) return false;
  v = Value{};
  if (tag == "sz" || tag == "expand_sz") {
    v.type = tag == "sz" ? ValueType::sz : ValueType::expand_sz;
    return r.quoted(v.data) && r.at_end();
  }
  if (tag == "dword") {
    const std::string_view digits = r.word_until('\0');
    if (digits.empty() || digits.size() > 8) return false;
    v.type = ValueType::dword;
    for (char c : digits) {
      const int d = hex_digit(c);
      if (d < 0) return false;
      v.number = v.number * 16 + static_cast<uint32_t>(d);
    }
    return true;
  }
  if (tag == "binary") {
    v.type = ValueType::binary;
    while (!r.at_end()) {
      if (!v.data.empty() && !r.take(',')) return false;
      if (r.i + 1 >= r.s.size()) return false;
      const int a = hex_digit(r.s[r.i]), b = hex_digit(r.s[r.i + 1]);
      if (a < 0 || b < 0) return false;
      v.data += static_cast<char>(a * 16 + b);
      r.i += 2;
    }
    return true;
  }
  if (tag == "multi_sz") {
    v.type = ValueType::multi_sz;
    std::string item;
    while (!r.at_end()) {
      if (!v.items.empty() && !r.take(',')) return false;
      if (!r.quoted(item)) return false;
      v.items.push_back(item);
    }
    return true;
  }
  return false;
}

void put_value(std::string& out, const Value& v) {
  out += type_tag(v.type);
  out += ':';
  switch (v.type) {
    case ValueType::sz:
    case ValueType::expand_sz:
      put_quoted(out, v.data);
      break;
    case ValueType::dword:
      for (int shift = 28; shift >= 0; shift -= 4) out += kHex[(v.number >> shift) & 15];
      break;
    case ValueType::binary:
      for (size_t i = 0; i < v.data.size(); ++i) {
        if (i) out += ',';
        const unsigned char c = static_cast<unsigned char>(v.data[i]);
        out += kHex[c >> 4];
        out += kHex[c & 15];
      }
      break;
    case ValueType::multi_sz:
      for (size_t i = 0; i < v.items.size(); ++i) {
        if (i) out += ',';
        put_quoted(out, v.items[i]);
      }
      break;
    case ValueType::none:
      break;
  }
}

// The entries of a map in byte order of their names.
template <class Map>
std::vector<const typename Map::value_type*> in_byte_order(const Map& m) {
  std::vector<const typename Map::value_type*> v;
  v.reserve(m.size());
  for (const auto& e : m) v.push_back(&e);
  std::sort(v.begin(), v.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  return v;
}

template <class Map>
std::vector<std::string> names_in_byte_order(const Map& m) {
  std::vector<std::string> names;
  names.reserve(m.size());
  for (const auto& [name, _] : m) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

struct Registry::Node {
  // Keyed by the names as first written, compared ignoring case.
  std::map<std::string, std::unique_ptr<Node>, FoldedLess> children;
  std::map<std::string, Value, FoldedLess> values;

  Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  // The old keys go with the iterative destructor of each child.
  Node& operator=(Node&& other) noexcept {
    children.swap(other.children);
    values.swap(other.values);
    other.children.clear();
    other.values.clear();
    return *this;
  }
  // Taken apart level by level: a key nested as deep as a file holds must
  // not cost a call per level.
  ~Node() {
    std::vector<std::unique_ptr<Node>> pending;
    for (auto& c : children) pending.push_back(std::move(c.second));
    children.clear();
    while (!pending.empty()) {
      std::unique_ptr<Node> n = std::move(pending.back());
      pending.pop_back();
      for (auto& c : n->children) pending.push_back(std::move(c.second));
      n->children.clear();
    }
  }

  Node* child(std::string_view name) const {
    auto it = children.find(name);
    return it == children.end() ? nullptr : it->second.get();
  }
  Node* make_child(std::string_view name) {
    auto it = children.find(name);
    if (it != children.end()) return it->second.get();
    return children.emplace(std::string(name), std::make_unique<Node>()).first->second.get();
  }
};

struct Registry::Tree {
  Node root;
  FileStamp stamp;
  bool loaded = false;
  std::string path;  // the root's file
  // The file as read, held open: while it still has a name and the same
  // stamp, a read needs no path lookup (writers replace the file by rename,
  // which leaves the held one without a name).
  int fd = -1;
  // The damaged lines of the file as read ("" for a sound file).
  std::string damage;

  ~Tree() { release(); }
  void release() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  // Holds the file at path when it is the one the tree was read from.
  void hold() {
    release();
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    struct stat st;
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !(detail::stamp_of(st) == stamp))) release();
  }
  bool unchanged_held() const {
    struct stat st;
    return fd >= 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0 && detail::stamp_of(st) == stamp;
  }

  Node* find(std::string_view key) {
    Node* n = &root;
    return each_part(key, [&](std::string_view part) { return (n = n->child(part)) != nullptr; }) ? n : nullptr;
  }
  Node* make(std::string_view key) {
    Node* n = &root;
    each_part(key, [&](std::string_view part) {
      n = n->make_child(part);
      return true;
    });
    return n;
  }
};

const char* root_name(Root root) { return kRootNames[static_cast<int>(root)]; }

bool root_of_name(std::string_view name, Root& root) {
  for (int i = 0; i < 3; ++i)
    if (detail::equal_folded(name, kRootNames[i])) {
      root = static_cast<Root>(i);
      return true;
    }
  return false;
}

bool split_key_path(std::string_view path, Root& root, std::string& key) {
  const size_t slash = path.find('\\');
  if (!root_of_name(path.substr(0, slash), root)) return false;
  key = slash == std::string_view::npos ? std::string() : std::string(path.substr(slash + 1));
  return true;
}

Registry::Registry(std::string folder) : folder_(std::move(folder)) {
  for (int i = 0; i < 3; ++i) {
    trees_[i] = std::make_unique<Tree>();
    trees_[i]->path = folder_ + "/" + kRootNames[i];
  }
}

Registry::~Registry() = default;

namespace {
std::string home_folder() {
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_dir) return pw->pw_dir;
  return {};
}
}  // namespace

std::string Registry::default_folder() {
  if (const char* r = std::getenv("KZSUITE_REGISTRY"); r && *r) return r;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/') return std::string(x) + "/kzsuite/registry";
  return home_folder() + "/.config/kzsuite/registry";
}

std::string Registry::data_folder() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') return std::string(x) + "/kzsuite";
  return home_folder() + "/.local/share/kzsuite";
}

Registry& Registry::user() {
  static Registry r(default_folder());
  return r;
}

std::string Registry::error() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return error_;
}

Status Registry::fail(std::string message) {
  error_ = std::move(message);
  return Status::failed;
}

// Makes the folder (0700, with the folders above it) when it is missing and
// checks that it is private.
Status Registry::prepare(std::string& error) {
  if (folder_ok_) return Status::ok;
  if (folder_.empty()) {
    error = "no registry folder";
    return Status::failed;
  }
  for (size_t pos = 1; pos <= folder_.size(); ++pos) {
    if (pos < folder_.size() && folder_[pos] != '/') continue;
    const std::string part = folder_.substr(0, pos);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      error = "registry folder " + folder_ + " cannot be made (" + detail::errno_text(errno) + ")";
      return Status::failed;
    }
  }
  struct stat st;
  if (::stat(folder_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = "registry folder " + folder_ + " is not a folder";
    return Status::failed;
  }
  if (std::string p = detail::privacy_problem("registry folder " + folder_, st); !p.empty()) {
    error = p;
    return Status::failed;
  }
  folder_ok_ = true;
  return Status::ok;
}

namespace {

// A damaged line is skipped and named in damage (one line of text for
// each); values under a damaged key line are skipped up to the next key.
void parse_file(const std::string& path, std::string_view text, Registry::Node& root, std::string& damage) {
  size_t pos = 0;
  uint32_t line_no = 0;
  Registry::Node* current = nullptr;
  std::string part, name;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == ';') continue;
    auto bad = [&](const char* what) {
      damage += "registry file " + path + " line " + std::to_string(line_no) + ": " + what + " (line skipped)\n";
    };
    if (line[0] == '[') {
      current = nullptr;
      if (line.size() < 2 || line.back() != ']') {
        bad("key line without ']'");
        continue;
      }
      // The key is made only when every part of its name is sound.
      std::vector<std::string> parts;
      bool sound = true;
      for (std::string_view p : key_parts(line.substr(1, line.size() - 2))) {
        if (!(sound = unescape_key_part(p, part))) break;
        parts.push_back(part);
      }
      if (!sound) {
        bad("bad key name");
        continue;
      }
      current = &root;
      for (const std::string& p : parts) current = current->make_child(p);
      continue;
    }
    if (!current) {
      bad("value outside a sound key");
      continue;
    }
    LineReader r{line};
    if (r.take('@')) {
      name.clear();
    } else if (!r.quoted(name)) {
      bad("bad value name");
      continue;
    }
    Value v;
    if (!r.take('=') || !parse_value(r, v)) {
      bad("bad value");
      continue;
    }
    current->values.insert_or_assign(name, std::move(v));
  }
}

void serialize_values(std::string& out, const std::string& path, const Registry::Node& n) {
  out += '[';
  out += path;
  out += "]\n";
  for (const auto* e : in_byte_order(n.values)) {
    if (e->first.empty())
      out += '@';
    else
      put_quoted(out, e->first);
    out += '=';
    put_value(out, e->second);
    out += '\n';
  }
}

// Every key of the tree in depth-first byte order, with a stack of its
// own rather than a call per level.
void serialize_node(std::string& out, std::string& path, const Registry::Node& root, bool is_root) {
  using Children = std::vector<const std::map<std::string, std::unique_ptr<Registry::Node>, FoldedLess>::value_type*>;
  struct Frame {
    Children children;
    size_t next = 0;
    size_t mark = 0;  // the path's length before this key's part
  };
  if (!is_root || !root.values.empty()) serialize_values(out, path, root);
  std::vector<Frame> stack;
  stack.push_back({in_byte_order(root.children), 0, path.size()});
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next == f.children.size()) {
      path.resize(f.mark);
      stack.pop_back();
      continue;
    }
    const auto* e = f.children[f.next++];
    const size_t mark = path.size();
    if (!path.empty()) path += '\\';
    put_key_part(path, e->first);
    // A key with subkeys and no values is named by their headers: a key
    // nested deep costs its one line, not a line per level.
    if (!e->second->values.empty() || e->second->children.empty()) serialize_values(out, path, *e->second);
    Frame child{in_byte_order(e->second->children), 0, mark};
    stack.push_back(std::move(child));
  }
}

}  // namespace

// Brings the tree of a root up to the file on disk.
Status Registry::refresh(Root root, std::string& error) {
  Tree& t = *trees_[static_cast<int>(root)];
  // While a batch holds the folder's lock nobody else writes: a tree
  // checked once under that lock stays current.
  const int r = static_cast<int>(root);
  if (t.loaded && batch_lock_ && batch_checked_[r]) return Status::ok;
  if (batch_lock_) batch_checked_[r] = true;
  if (t.loaded && t.unchanged_held()) return Status::ok;
  if (prepare(error) != Status::ok) return Status::failed;
  const std::string& path = t.path;
  FileStamp now;
  if (!detail::stamp_path(path, now)) {
    error = "registry file " + path + " cannot be read (" + detail::errno_text(errno) + ")";
    return Status::failed;
  }
  if (t.loaded && now == t.stamp) {
    if (now.exists) t.hold();
    return Status::ok;
  }
  t.loaded = false;
  t.release();
  t.root = Node{};
  if (!now.exists) {
    t.stamp = now;
    t.loaded = true;
    return Status::ok;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    error = "registry file " + path + " cannot be read (" + detail::errno_text(errno) + ")";
    if (fd >= 0) ::close(fd);
    return Status::failed;
  }
  std::string problem = detail::privacy_problem("registry file " + path, st);
  if (problem.empty() && !S_ISREG(st.st_mode)) problem = "registry file " + path + " is not a regular file";
  std::string text;
  if (problem.empty()) {
    text.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < text.size()) {
      const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    if (got != text.size()) problem = "registry file " + path + " cannot be read";
  }
  if (!problem.empty()) {
    ::close(fd);
    error = problem;
    return Status::failed;
  }
  Node fresh;
  std::string damage;
  parse_file(path, text, fresh, damage);
  // The damaged lines are named once for each damaged text the file holds.
  if (!damage.empty() && damage != t.damage) std::fputs(damage.c_str(), stderr);
  t.damage = std::move(damage);
  t.root = std::move(fresh);
  t.stamp = detail::stamp_of(st);
  t.loaded = true;
  t.fd = fd;
  return Status::ok;
}

namespace {
enum class Change { changed, unchanged, absent };
}

// Runs change on the up-to-date tree under the folder's lock and writes the
// file when it changed.
template <class F>
Status Registry::update(Root root, F&& change) {
  std::string error;
  if (batch_lock_) {
    // The folder is ours for the batch: the change waits in memory.
    if (refresh(root, error) != Status::ok) return fail(error);
    const Change c = change(*trees_[static_cast<int>(root)]);
    if (c == Change::absent) return Status::absent;
    if (c == Change::changed) dirty_[static_cast<int>(root)] = true;
    return Status::ok;
  }
  if (prepare(error) != Status::ok) return fail(error);
  detail::Lock lock;
  if (!lock.acquire(folder_ + "/.lock", true, error)) return fail(error);
  if (refresh(root, error) != Status::ok) return fail(error);
  Tree& t = *trees_[static_cast<int>(root)];
  const Change c = change(t);
  if (c == Change::absent) return Status::absent;
  if (c == Change::unchanged) return Status::ok;
  return write_root(root);
}

// Writes a root's tree to its file (the folder lock held).
Status Registry::write_root(Root root) {
  Tree& t = *trees_[static_cast<int>(root)];
  std::string out = std::string("; kzsuite registry ") + root_name(root) + "\n";
  std::string path;
  serialize_node(out, path, t.root, true);
  const std::string file = folder_ + "/" + root_name(root);
  if (!t.damage.empty()) {
    // The damaged file stays beside the new one: its skipped lines are not
    // lost.
    std::string held;
    if (!kzsys::read_file(file, held) || !kzsys::write_file_atomic(file + ".damaged", held, true, 0600))
      return fail("registry file " + file + ".damaged cannot be written (" + detail::errno_text(errno) + ")");
  }
  // What a killed writer left goes first (under the folder lock no other
  // writer of the store is in a save; a living one's temporary is locked).
  kzsys::remove_stale_temporaries(file);
  const bool ok = kzsys::write_file_atomic(file, out, true, 0600);
  if (ok) t.damage.clear();
  const int e = errno;
  t.loaded = ok && detail::stamp_path(file, t.stamp) && t.stamp.exists;
  if (t.loaded) t.hold();
  if (!ok) return fail("registry file " + file + " cannot be written (" + detail::errno_text(e) + ")");
  return Status::ok;
}

void Registry::begin_batch() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (batch_depth_++ > 0) return;
  std::string error;
  if (prepare(error) != Status::ok) return;
  auto lock = std::make_unique<detail::Lock>();
  // Without the lock every change is written at once, as outside a batch.
  if (lock->acquire(folder_ + "/.lock", true, error)) batch_lock_ = std::move(lock);
  for (bool& c : batch_checked_) c = false;
}

Status Registry::end_batch() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (batch_depth_ == 0 || --batch_depth_ > 0) return Status::ok;
  Status result = Status::ok;
  for (int i = 0; i < 3; ++i) {
    if (!dirty_[i]) continue;
    dirty_[i] = false;
    if (batch_lock_ && write_root(static_cast<Root>(i)) != Status::ok && result == Status::ok) result = Status::failed;
  }
  batch_lock_.reset();
  return result;
}

// Runs use on the up-to-date node of a key; absent when there is none.
template <class F>
Status Registry::read(Root root, std::string_view key, F&& use) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string error;
  if (refresh(root, error) != Status::ok) return fail(error);
  const Node* n = trees_[static_cast<int>(root)]->find(key);
  return n ? use(*n) : Status::absent;
}

std::string Registry::damage(Root root) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string error;
  if (refresh(root, error) != Status::ok) return {};
  return trees_[static_cast<int>(root)]->damage;
}

Status Registry::key_exists(Root root, std::string_view key) {
  return read(root, key, [](const Node&) { return Status::ok; });
}

Status Registry::create_key(Root root, std::string_view key) {
  std::lock_guard<std::mutex> lock(mutex_);
  return update(root, [&](Tree& t) {
    if (t.find(key)) return Change::unchanged;
    t.make(key);
    return Change::changed;
  });
}

Status Registry::get(Root root, std::string_view key, std::string_view name, Value& out) {
  return read(root, key, [&](const Node& n) {
    auto it = n.values.find(name);
    if (it == n.values.end()) return Status::absent;
    out = it->second;
    return Status::ok;
  });
}

Status Registry::set(Root root, std::string_view key, std::string_view name, const Value& value) {
  if (!type_tag(value.type)) return fail("value of no type");
  std::lock_guard<std::mutex> lock(mutex_);
  return update(root, [&](Tree& t) {
    Node* n = t.make(key);
    auto it = n->values.find(name);
    if (it == n->values.end()) {
      n->values.emplace(std::string(name), value);
    } else {
      if (it->second == value) return Change::unchanged;
      it->second = value;
    }
    return Change::changed;
  });
}

Status Registry::subkeys(Root root, std::string_view key, std::vector<std::string>& out) {
  out.clear();
  return read(root, key, [&](const Node& n) {
    out = names_in_byte_order(n.children);
    return Status::ok;
  });
}

Status Registry::value_names(Root root, std::string_view key, std::vector<std::string>& out) {
  out.clear();
  return read(root, key, [&](const Node& n) {
    out = names_in_byte_order(n.values);
    return Status::ok;
  });
}

Status Registry::values(Root root, std::string_view key, std::vector<std::pair<std::string, Value>>& out) {
  out.clear();
  return read(root, key, [&](const Node& n) {
    for (const auto* e : in_byte_order(n.values)) out.emplace_back(e->first, e->second);
    return Status::ok;
  });
}

Status Registry::delete_value(Root root, std::string_view key, std::string_view name) {
  std::lock_guard<std::mutex> lock(mutex_);
  return update(root, [&](Tree& t) {
    Node* n = t.find(key);
    if (!n) return Change::absent;
    auto it = n->values.find(name);
    if (it == n->values.end()) return Change::absent;
    n->values.erase(it);
    return Change::changed;
  });
}

Status Registry::delete_key(Root root, std::string_view key) {
  const std::vector<std::string_view> parts = key_parts(key);
  if (parts.empty()) return fail("a root cannot be deleted");
  std::lock_guard<std::mutex> lock(mutex_);
  return update(root, [&](Tree& t) {
    Node* parent = &t.root;
    for (size_t i = 0; i + 1 < parts.size(); ++i)
      if (!(parent = parent->child(parts[i]))) return Change::absent;
    auto it = parent->children.find(parts.back());
    if (it == parent->children.end()) return Change::absent;
    parent->children.erase(it);
    return Change::changed;
  });
}

}  // namespace kzsettings
