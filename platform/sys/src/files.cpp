// Work files and atomically replaced output files.
#include "kzsys/files.h"
#include "kzsys/save.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <vector>
#include <dirent.h>
#include <algorithm>
#include <strings.h>
#include <sys/file.h>
#include <ctime>
#include <memory>
#include <new>
#include <mutex>
#include <atomic>
#include <linux/openat2.h>
#include <sys/syscall.h>

namespace kzsys {

bool create_work_file(const std::string& name_template, WorkFile& out) {
  out = WorkFile{};
  if (name_template.size() < 6 || name_template.compare(name_template.size() - 6, 6, "XXXXXX") != 0) {
    errno = EINVAL;
    return false;
  }
  std::vector<char> buf(name_template.begin(), name_template.end());
  buf.push_back('\0');
  int fd = ::mkstemp(buf.data());
  if (fd < 0) return false;
  std::FILE* fp = ::fdopen(fd, "w+b");
  if (!fp) {
    int e = errno;
    ::close(fd);
    ::unlink(buf.data());
    errno = e;
    return false;
  }
  out.fp = fp;
  out.path = buf.data();
  return true;
}

void remove_work_file(WorkFile& wf) {
  if (wf.fp) std::fclose(wf.fp);
  if (!wf.path.empty()) ::unlink(wf.path.c_str());
  wf = WorkFile{};
}

namespace {

// Like mkstemp (the trailing XXXXXX of the template replaced, the file made
// exclusively), but created with the given permissions less the umask.
int create_unique(std::vector<char>& tmpl, mode_t perms) {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  char* x = tmpl.data() + std::strlen(tmpl.data()) - 6;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    uint8_t r[6];
    if (::getrandom(r, sizeof r, 0) != static_cast<ssize_t>(sizeof r)) return -1;
    for (int i = 0; i < 6; ++i) x[i] = kChars[r[i] % (sizeof kChars - 1)];
    int fd = ::open(tmpl.data(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, perms);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

OutputFile::~OutputFile() { discard(); }

namespace {

// The node an output name stands for: symbolic links followed (a relative
// link read from its own folder), so that the link stays and its target is
// the file replaced. A name that does not exist is itself.
std::string follow_links(std::string path, struct stat* node = nullptr, bool* known = nullptr) {
  if (known) *known = false;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) break;
    if (!S_ISLNK(st.st_mode)) {
      // The node itself: what a stat of the path would give.
      if (node) *node = st;
      if (known) *known = true;
      break;
    }
    std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
    if (n <= 0 || static_cast<size_t>(n) >= buf.size()) break;
    std::string link(buf.data(), static_cast<size_t>(n));
    if (link[0] != '/') {
      const size_t slash = path.rfind('/');
      if (slash != std::string::npos) link = path.substr(0, slash + 1) + link;
    }
    path = link;
  }
  return path;
}

}  // namespace

namespace detail {
std::string follow_links_of(const std::string& path) { return follow_links(path); }
}  // namespace detail

bool OutputFile::open(const std::string& target, bool binary, int mode) {
  discard();
  // One rule for every output: a symbolic link is followed and its target
  // replaced; an existing node that is no regular file (a device, a FIFO)
  // is written in place, never renamed over.
  struct stat st;
  bool known = false;
  const std::string node = follow_links(target, &st, &known);
  if (!known) known = ::stat(node.c_str(), &st) == 0;
  if (known && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    const int fd = ::open(node.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    fp_ = ::fdopen(fd, binary ? "wb" : "w");
    if (!fp_) {
      const int e = errno;
      ::close(fd);
      errno = e;
      return false;
    }
    in_place_ = true;
    target_ = target;
    dest_ = temp_ = node;
    return true;
  }
  std::string dir;
  std::string::size_type slash = node.rfind('/');
  if (slash != std::string::npos) dir = node.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? node : node.substr(slash + 1);
  std::string tmpl = dir + "." + base + ".XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  int fd = -1;
  if (mode >= 0) {
    fd = ::mkostemp(buf.data(), O_CLOEXEC);
    if (fd >= 0) ::fchmod(fd, static_cast<mode_t>(mode));
  } else {
    // The usual permissions of a new file (0666 less the umask, applied by
    // the system), rather than mkstemp's 0600; the process umask is never
    // changed, so other threads creating files meanwhile are not affected.
    fd = create_unique(buf, 0666);
  }
  if (fd < 0) return false;
  // The writer holds a lock on its temporary file for as long as it lives:
  // one left unlocked is stale (its writer died) and may be removed.
  ::flock(fd, LOCK_EX | LOCK_NB);
  fp_ = ::fdopen(fd, binary ? "wb" : "w");
  if (!fp_) {
    int e = errno;
    ::close(fd);
    ::unlink(buf.data());
    errno = e;
    return false;
  }
  in_place_ = false;
  target_ = target;
  dest_ = node;
  temp_ = buf.data();
  return true;
}

namespace {

// Puts temp in dest's place without renaming over an existing file: a new
// name is taken as it is, an existing regular file swapped with temp in one
// step (readers see the old file or the new one) and then removed. Where
// the system cannot swap, or dest is something else, a plain rename.
bool swap_into_place(const std::string& temp, const std::string& dest) {
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, dest.c_str(), RENAME_NOREPLACE) == 0) return true;
  struct stat st;
  if (errno == EEXIST && ::lstat(dest.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, dest.c_str(), RENAME_EXCHANGE) == 0) {
    // temp names the old file now, unless dest became another kind of node
    // meanwhile: that one goes back and the rename decides as it would.
    if (::lstat(temp.c_str(), &st) != 0 || S_ISREG(st.st_mode)) {
      ::unlink(temp.c_str());
      return true;
    }
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, dest.c_str(), RENAME_EXCHANGE) != 0) return false;
  }
  return ::rename(temp.c_str(), dest.c_str()) == 0;
}

}  // namespace

bool OutputFile::commit(Replace how) {
  if (!fp_) return false;
  bool ok = std::fflush(fp_) == 0 && !std::ferror(fp_);
  ok = (std::fclose(fp_) == 0) && ok;
  fp_ = nullptr;
  if (in_place_) {
    in_place_ = false;
    temp_.clear();
    return ok;
  }
  // A set of files put in place as one takes the complete temporary.
  if (ok && how == Replace::durable && FileSet::take(temp_, dest_)) {
    temp_.clear();
    return true;
  }
  if (ok) ok = how == Replace::quick ? swap_into_place(temp_, dest_) : ::rename(temp_.c_str(), dest_.c_str()) == 0;
  if (!ok) {
    int e = errno;
    ::unlink(temp_.c_str());
    errno = e;
  }
  temp_.clear();
  return ok;
}

void OutputFile::discard() {
  if (fp_) {
    std::fclose(fp_);
    fp_ = nullptr;
  }
  if (!temp_.empty() && !in_place_) ::unlink(temp_.c_str());
  temp_.clear();
  in_place_ = false;
}

namespace {

const char kNameChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// The process's file creation mask, read once without changing it (the
// suite never changes it); -1 when it cannot be read.
int process_umask() {
  static const int mask = [] {
    int m = -1;
    if (std::FILE* f = std::fopen("/proc/self/status", "re")) {
      char line[128];
      while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "Umask:", 6) == 0) {
          m = static_cast<int>(std::strtol(line + 6, nullptr, 8));
          break;
        }
      std::fclose(f);
    }
    return m;
  }();
  return mask;
}

// Six letters or digits of a temporary name from a generator seeded once,
// so that a name costs no system call (O_EXCL keeps it unique).
void fill_unique(char* x) {
  static std::atomic<uint64_t> counter{0};
  static const uint64_t seed = [] {
    uint64_t s = 0;
    if (::getrandom(&s, sizeof s, 0) != static_cast<ssize_t>(sizeof s))
      s = static_cast<uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(::time(nullptr));
    return s;
  }();
  uint64_t z = seed + 0x9E3779B97F4A7C15ull * (counter.fetch_add(1, std::memory_order_relaxed) + 1);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  for (int i = 0; i < 6; ++i, z /= sizeof kNameChars - 1) x[i] = kNameChars[z % (sizeof kNameChars - 1)];
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool plain_name(std::string_view part) { return !part.empty() && part != "." && part != ".."; }

}  // namespace

HeldFolder::~HeldFolder() {
  if (fd_ >= 0) ::close(fd_);
}

bool HeldFolder::open_beneath(const std::string& base_path, const std::string& path) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  name_.clear();
  std::string base = base_path;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  const size_t lead = base == "/" ? 1 : base.size() + 1;
  if (base.empty() || path.size() <= lead || path.compare(0, base.size(), base) != 0 || path[lead - 1] != '/') {
    errno = EINVAL;
    return false;
  }
  const std::string rel = path.substr(lead);
  for (size_t i = 0; i <= rel.size();) {
    const size_t j = std::min(rel.find('/', i), rel.size());
    if (!plain_name(std::string_view(rel).substr(i, j - i))) {
      errno = EINVAL;
      return false;
    }
    i = j + 1;
  }
  const size_t slash = rel.rfind('/');
  const int root = ::open(base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (root < 0) return false;
  int fd = root;
  if (slash != std::string::npos) {
    // One call walks the folders, refusing any link and any way out.
    const std::string dir = rel.substr(0, slash);
    struct open_how how {};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    fd = static_cast<int>(::syscall(SYS_openat2, root, dir.c_str(), &how, sizeof how));
    if (fd < 0 && (errno == ENOSYS || errno == EPERM)) {
      // A kernel (or sandbox) without it: one folder at a time, no link followed.
      fd = root;
      for (size_t i = 0; i <= dir.size() && fd >= 0;) {
        const size_t j = std::min(dir.find('/', i), dir.size());
        const int next = ::openat(fd, dir.substr(i, j - i).c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int e = errno;
        if (fd != root) ::close(fd);
        errno = e;
        fd = next;
        i = j + 1;
      }
    }
    const int e = errno;
    ::close(root);
    errno = e;
    if (fd < 0) return false;
  }
  fd_ = fd;
  name_ = rel.substr(slash == std::string::npos ? 0 : slash + 1);
  return true;
}

int HeldFolder::status(struct stat& st) const {
  if (fd_ < 0) {
    errno = EBADF;
    return -1;
  }
  if (::fstatat(fd_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return 1;
  return errno == ENOENT ? 0 : -1;
}

bool HeldFolder::holds(const struct stat& st, std::string_view data) const {
  if (fd_ < 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) != data.size()) return false;
  const int fd = ::openat(fd_, name_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  // The size is known: the file is compared after one read of all of it
  // (a linker's list of thousands of objects as well).
  char small[16384];
  std::unique_ptr<char[]> large;
  char* buf = small;
  if (data.size() > sizeof small) buf = (large = std::unique_ptr<char[]>(new (std::nothrow) char[data.size()])).get();
  const size_t room = buf == small ? sizeof small : data.size();
  bool same = buf != nullptr;
  size_t at = 0;
  while (same && at < data.size()) {
    const ssize_t n = ::read(fd, buf, std::min(room, data.size() - at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      same = false;
      break;
    }
    same = std::memcmp(buf, data.data() + at, static_cast<size_t>(n)) == 0;
    at += static_cast<size_t>(n);
  }
  ::close(fd);
  return same;
}

bool HeldFolder::writable(const struct stat& st) const {
  if ((st.st_mode & 0222) == 0) return false;
  // The owner's access is its mode bits, the super user's any write bit
  // (the suite never changes its user); others ask the system.
  static const uid_t uid = ::getuid();
  if (uid == 0) return true;
  if (st.st_uid == uid) return (st.st_mode & S_IWUSR) != 0;
  return fd_ >= 0 && ::faccessat(fd_, name_.c_str(), W_OK, 0) == 0;
}

bool HeldFolder::replace(std::string_view data, int mode, bool exists) {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  const int mask = process_umask();
  const bool set_mode = mode >= 0 && (mask < 0 || (mode & ~mask) != mode);
  if (!exists) {
    // A new file is written unnamed and linked in complete: no name to
    // lock or rename. A file made meanwhile, or a system without unnamed
    // files, takes the named way.
    const int fd = ::openat(fd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode >= 0 ? mode : 0666);
    if (fd >= 0) {
      const bool ok = (!set_mode || ::fchmod(fd, static_cast<mode_t>(mode)) == 0) && write_all(fd, data);
      if (ok) {
        char proc[40];
        std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
        if (::linkat(AT_FDCWD, proc, fd_, name_.c_str(), AT_SYMLINK_FOLLOW) == 0) return ::close(fd) == 0;
      }
      const int e = errno;
      ::close(fd);
      errno = e;
      if (!ok) return false;
    }
  }
  return replace_named(data, mode);
}

bool HeldFolder::replace_named(std::string_view data, int mode) {
  const int mask = process_umask();
  const bool set_mode = mode >= 0 && (mask < 0 || (mode & ~mask) != mode);
  std::string tmp = "." + name_ + ".XXXXXX";
  int fd = -1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    fill_unique(tmp.data() + tmp.size() - 6);
    fd = ::openat(fd_, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode >= 0 ? mode : 0666);
    if (fd >= 0 || errno != EEXIST) break;
  }
  if (fd < 0) return false;
  // The writer's lock marks a living temporary (remove_stale_temporaries).
  ::flock(fd, LOCK_EX | LOCK_NB);
  bool ok = (!set_mode || ::fchmod(fd, static_cast<mode_t>(mode)) == 0) && write_all(fd, data);
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::renameat(fd_, tmp.c_str(), fd_, name_.c_str()) == 0;
  if (!ok) {
    const int e = errno;
    ::unlinkat(fd_, tmp.c_str(), 0);
    errno = e;
  }
  return ok;
}

int remove_stale_temporaries(const std::string& target) {
  const std::string node = follow_links(target);
  const size_t slash = node.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : node.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? node : node.substr(slash + 1);
  if (base.empty()) return 0;
  const std::string prefix = "." + base + ".";
  DIR* d = ::opendir(dir.c_str());
  if (!d) return 0;
  const int dfd = ::dirfd(d);
  int removed = 0;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name(e->d_name);
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    if (!std::all_of(name.end() - 6, name.end(), [](char c) {
          return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        }))
      continue;
    const int fd = ::openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    // Only this user's regular files, and only those no writer holds; the
    // name is removed while the lock is held, so a writer that started
    // meanwhile has another name.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      struct stat now;
      if (::fstatat(dfd, e->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev &&
          now.st_ino == st.st_ino && ::unlinkat(dfd, e->d_name, 0) == 0)
        ++removed;
    }
    ::close(fd);
  }
  ::closedir(d);
  return removed;
}

std::FILE* open_input(const std::string& path, const char* mode) {
  std::FILE* fp = std::fopen(path.c_str(), mode);
  if (!fp) return nullptr;
  struct stat st;
  if (fstat(fileno(fp), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(fp);
    errno = EISDIR;
    return nullptr;
  }
  return fp;
}

bool read_file(const std::string& path, std::string& out) {
  out.clear();
  std::FILE* fp = std::fopen(path.c_str(), "rb");
  if (!fp) return false;
  // Read in one piece when the size is known; anything beyond it (a file
  // that grows) in chunks.
  struct stat st;
  if (fstat(fileno(fp), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    out.resize(static_cast<size_t>(st.st_size));
    out.resize(std::fread(out.data(), 1, out.size(), fp));
  }
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) out.append(buf, n);
  bool ok = !std::ferror(fp);
  std::fclose(fp);
  return ok;
}

MappedFile::~MappedFile() {
  if (data_) ::munmap(const_cast<char*>(data_), size_);
}

bool MappedFile::open(const std::string& path) {
  if (data_) ::munmap(const_cast<char*>(data_), size_);
  data_ = nullptr;
  size_ = 0;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok && st.st_size > 0) {
    void* p = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ok = p != MAP_FAILED;
    if (ok) {
      data_ = static_cast<const char*>(p);
      size_ = static_cast<size_t>(st.st_size);
      ::madvise(p, size_, MADV_SEQUENTIAL);
    }
  }
  ::close(fd);
  return ok;
}

bool write_file_atomic(const std::string& path, const std::string& data, bool binary, int mode) {
  OutputFile f;
  if (!f.open(path, binary, mode)) return false;
  if (!data.empty() && std::fwrite(data.data(), 1, data.size(), f.fp()) != data.size()) return false;
  return f.commit();
}

FileStamp stamp_of(const struct stat& st) {
  FileStamp s;
  s.exists = true;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.size = st.st_size;
  s.mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  s.ctime_ns = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return s;
}

bool stamp_path(const std::string& path, FileStamp& stamp) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    stamp = FileStamp{};
    return errno == ENOENT || errno == ENOTDIR;
  }
  stamp = stamp_of(st);
  return true;
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string match_name_case(const std::string& path) {
  if (path.empty() || ::access(path.c_str(), F_OK) == 0) return path;
  std::string done = path[0] == '/' ? "/" : "";
  size_t i = path[0] == '/' ? 1 : 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    const std::string part = path.substr(i, j - i);
    if (!part.empty()) {
      std::string exact = done + part;
      if (::access(exact.c_str(), F_OK) != 0) {
        DIR* d = ::opendir(done.empty() ? "." : done.c_str());
        if (!d) return path;
        std::vector<std::string> hits;
        while (dirent* e = ::readdir(d))
          if (::strcasecmp(e->d_name, part.c_str()) == 0) hits.push_back(e->d_name);
        ::closedir(d);
        if (hits.empty()) return path;
        exact = done + *std::min_element(hits.begin(), hits.end());
      }
      done = exact;
    }
    if (j < path.size()) done += '/';
    i = j + 1;
  }
  return done;
}

namespace {
std::string lower_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}
}  // namespace

namespace {

using Listing = NameCaseMatcher::Listing;

std::shared_ptr<const Listing> read_listing(const std::string& dir) {
  auto l = std::make_shared<Listing>();
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return l;
  l->listed = true;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    auto [f, fresh] = l->folded.try_emplace(lower_ascii(name), name);
    if (!fresh && name < f->second) f->second = name;
    l->names.insert(std::move(name));
  }
  ::closedir(d);
  return l;
}

// Folder listings shared by every matcher of the process, each kept with
// the folder's stamp and used again only while the folder's stamp is the
// same. A folder changed shortly before it was read is not kept, since a
// change within the same tick of the file system's clock could leave its
// times as they were: a tenth of a second for times with a fraction (a
// kernel tick is at most a hundredth), two seconds for whole-second times
// (two-second file systems, servers that keep seconds).
class ListingCache {
 public:
  std::shared_ptr<const Listing> get(const std::string& dir) {
    // The clock is read first: any change after it gets a later time.
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    const int64_t read_at = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    const char* path = dir.empty() ? "." : dir.c_str();
    struct stat st;
    const bool known = ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
    const FileStamp stamp = known ? stamp_of(st) : FileStamp{};
    if (known) {
      std::lock_guard<std::mutex> lock(mutex_);
      auto at = kept_.find(dir);
      if (at != kept_.end() && at->second.stamp == stamp) return at->second.listing;
    }
    std::shared_ptr<const Listing> l = read_listing(dir);
    const bool whole_seconds = stamp.mtime_ns % 1000000000 == 0 && stamp.ctime_ns % 1000000000 == 0;
    const int64_t settle = whole_seconds ? 2'000'000'000 : 100'000'000;
    if (!known || !l->listed || std::max(stamp.mtime_ns, stamp.ctime_ns) > read_at - settle) return l;
    // A folder changed while it was read is not kept either.
    struct stat after;
    if (::stat(path, &after) != 0 || !(stamp_of(after) == stamp)) return l;
    std::lock_guard<std::mutex> lock(mutex_);
    if (kept_.size() >= kMaxFolders) kept_.clear();
    kept_[dir] = Kept{stamp, l};
    return l;
  }

 private:
  static constexpr size_t kMaxFolders = 512;
  struct Kept {
    FileStamp stamp;
    std::shared_ptr<const Listing> listing;
  };
  std::mutex mutex_;
  std::unordered_map<std::string, Kept> kept_;
};

ListingCache& listing_cache() {
  static ListingCache* cache = new ListingCache;  // outlives every matcher
  return *cache;
}

}  // namespace

const NameCaseMatcher::Listing& NameCaseMatcher::listing(const std::string& dir) {
  auto [at, made] = listings_.try_emplace(dir);
  if (made) at->second = listing_cache().get(dir);
  return *at->second;
}

std::string NameCaseMatcher::component(const std::string& done, const std::string& part, bool last) {
  if (!last) {
    // A leading folder: tested once, listed only when it is not there as written.
    auto [at, made] = folders_.try_emplace(done + part);
    if (!made) return at->second;
    if (::access((done + part).c_str(), F_OK) == 0) return at->second = part;
    const Listing& l = listing(done);
    auto f = l.folded.find(lower_ascii(part));
    return at->second = f == l.folded.end() ? std::string() : f->second;
  }
  if (!last_listing_ || last_dir_ != done) {
    last_dir_ = done;
    last_listing_ = &listing(done);
  }
  const Listing& l = *last_listing_;
  if (!l.listed) return ::access((done + part).c_str(), F_OK) == 0 ? part : std::string();
  if (l.names.count(part)) return part;
  auto f = l.folded.find(folded_key(part));
  return f == l.folded.end() ? std::string() : f->second;
}

// A path there as written is its own match: one test, no listing. Once a
// folder as written has answered many such tests, or has been listed for a
// name not there as written, its names answer the rest without a call each
// (a linker's list names thousands of files of one folder).
bool NameCaseMatcher::found_as_written(const std::string& path, size_t last, size_t end) {
  if (!last_written_ || last_written_dir_.size() != last || path.compare(0, last, last_written_dir_) != 0) {
    std::string dir(path, 0, last);
    // A folder listed already (for a name not there as written) answers too.
    auto listed = listings_.find(dir);
    int& hits = hits_[dir];
    if (listed != listings_.end() && listed->second->listed) {
      hits = kListAfter;
    } else if (hits < kListAfter) {
      if (::access(path.c_str(), F_OK) != 0) return false;
      ++hits;
      return true;
    }
    const Listing& l = listing(dir);
    if (!l.listed) return ::access(path.c_str(), F_OK) == 0;
    last_written_dir_ = std::move(dir);
    last_written_ = &l;
  }
  return last_written_->names.count(std::string_view(path).substr(last, end - last)) != 0;
}

const std::string& NameCaseMatcher::folded_key(std::string_view name) {
  key_.assign(name);
  for (char& c : key_)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key_;
}

const std::string& NameCaseMatcher::match(const std::string& path) {
  // A path named again at once (an option file's input and output folder).
  if (path == last_path_ && !path.empty()) return last_match_;
  last_path_ = path;
  if (path.empty()) last_match_.clear();
  else match_new(path, last_match_);
  return last_match_;
}

void NameCaseMatcher::append_match(std::string& out, const std::string& folder, std::string_view name,
                                   std::string_view ext) {
  const Parts p = match_parts(folder, name, ext);
  out.append(p.a).append(p.b).append(p.c);
}

void NameCaseMatcher::name_folder_state(const std::string& folder, size_t start) {
  if (name_lead_ && name_folder_ == folder) return;
  auto dots = [](std::string_view n) { return n == "." || n == ".."; };
  name_folder_ = folder;
  name_lead_ = &lead_match(folder, start, folder.size(), folder);
  name_listing_ = nullptr;
  if (*name_lead_)
    if (const Listing& l = listing(**name_lead_); l.listed) name_listing_ = &l;
  name_dots_only_ = name_listing_ && std::all_of(name_listing_->names.begin(), name_listing_->names.end(), dots);
}

bool NameCaseMatcher::names_as_written(const std::string& folder) {
  const size_t start = !folder.empty() && folder[0] == '/' ? 1 : 0;
  if (folder.size() <= start || folder.back() != '/') return false;
  name_folder_state(folder, start);
  return !*name_lead_ || name_dots_only_;
}

NameCaseMatcher::Parts NameCaseMatcher::match_parts(const std::string& folder, std::string_view name,
                                                    std::string_view ext) {
  const size_t start = !folder.empty() && folder[0] == '/' ? 1 : 0;
  auto whole = [&]() -> Parts {
    joined_.reserve(folder.size() + name.size() + ext.size());
    joined_.assign(folder).append(name).append(ext);
    return {match(joined_), {}, {}};
  };
  if (folder.size() <= start || folder.back() != '/' || name.size() + ext.size() == 0 ||
      name.find('/') != std::string_view::npos || ext.find('/') != std::string_view::npos)
    return whole();
  name_folder_state(folder, start);
  const Parts as_written{folder, name, ext};
  // A leading folder not found: the path stays as written.
  if (!*name_lead_) return as_written;
  // An empty folder (output files not made yet) holds no name but its dots.
  if (name_dots_only_ && name.size() + ext.size() > 2) return as_written;
  // A folder that cannot be listed asks for each name.
  if (!name_listing_) return whole();
  const Listing& l = *name_listing_;
  std::string_view joined = name;
  if (!ext.empty()) joined = joined_.assign(name).append(ext);
  if (l.names.count(joined)) return {**name_lead_, joined, {}};
  auto f = l.folded.find(folded_key(joined));
  if (f == l.folded.end()) return as_written;
  return {**name_lead_, f->second, {}};
}

void NameCaseMatcher::match_new(const std::string& path, std::string& out) {
  // The last component that is not empty decides which folder is listed;
  // the folders before it are matched once for every path that shares them.
  size_t end = path.size();
  while (end > 0 && path[end - 1] == '/') --end;
  const size_t start = path[0] == '/' ? 1 : 0;
  out = path;
  if (end <= start) return;
  const size_t cut = path.rfind('/', end - 1);
  const size_t last = cut == std::string::npos || cut < start ? start : cut + 1;
  if (found_as_written(path, last, end)) return;
  if (last_written_ && last_written_dir_.size() == last && path.compare(0, last, last_written_dir_) == 0) {
    // Its folder exists as written (it was listed): only the name's case is
    // left to find, in that listing.
    auto f = last_written_->folded.find(folded_key(std::string_view(path).substr(last, end - last)));
    if (f != last_written_->folded.end()) out.replace(last, end - last, f->second);
    return;
  }
  if (!last_lead_match_ || last_lead_.size() != last || path.compare(0, last, last_lead_) != 0) {
    last_lead_.assign(path, 0, last);
    last_lead_match_ = &lead_match(last_lead_, start, last, path);
  }
  const std::optional<std::string>& lead = *last_lead_match_;
  if (!lead) return;
  const std::string on_disk = component(*lead, path.substr(last, end - last), true);
  if (on_disk.empty()) return;
  out = *lead + on_disk + path.substr(end);
}

const std::optional<std::string>& NameCaseMatcher::lead_match(const std::string& lead_text, size_t start, size_t last,
                                                              const std::string& path) {
  auto [at, made] = leads_.try_emplace(lead_text);
  // Leading folders there as written are their own match (each of them then
  // exists as written), tested at once rather than one by one: by their
  // listing, which the last component needs next (a status test when the
  // listing is kept), else by a test of the path.
  if (made && (listing(lead_text).listed || ::access(lead_text.c_str(), F_OK) == 0)) {
    at->second = lead_text;
  } else if (made) {
    std::string done = start ? "/" : "";
    for (size_t i = start; i < last;) {
      const size_t j = path.find('/', i);
      const std::string part = path.substr(i, j - i);
      if (!part.empty()) {
        const std::string on_disk = component(done, part, false);
        if (on_disk.empty()) break;
        done += on_disk;
      }
      done += '/';
      i = j + 1;
      if (i >= last) at->second = done;
    }
    if (last == start) at->second = done;
  }
  return at->second;
}

}  // namespace kzsys
