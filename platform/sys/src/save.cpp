// Folder turns, the checked save and sets of files put in place as one.
#include "kzsys/save.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

namespace kzsys {
namespace detail {
// Lets one writer at a time into a folder and replaces files by renaming finished temporaries over
// them. A FolderTurn excludes other threads through a shared map and other processes through a
// flock on the folder. A FileSet collects temporaries on its thread, and its commit writes a
// record before the first rename, from which finish_file_set can complete an interrupted set.
// save_document joins these steps: it takes the turn, finishes a leftover set, compares stamps and
// then writes.
std::string follow_links_of(const std::string& path);
}  // namespace detail

namespace {

std::string folder_part(const std::string& node) {
  const size_t slash = node.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : node.substr(0, slash);
}

std::string name_part(const std::string& node) {
  const size_t slash = node.rfind('/');
  return slash == std::string::npos ? node : node.substr(slash + 1);
}

// The folder's one name, so that two paths of one folder share a turn.
std::string real_folder(const std::string& file) {
  // Links are followed before the folder is cut off, so a linked file shares the turn of the
  // folder its target lies in.
  const std::string folder = folder_part(detail::follow_links_of(file));
  char buf[PATH_MAX];
  return ::realpath(folder.c_str(), buf) ? std::string(buf) : folder;
}

// The fd of a turn nested in one another copy of this library holds.
constexpr int kNestedElsewhere = -2;

// One entry per folder in use. fd is the locked folder, -1 without a lock, or kNestedElsewhere;
// count is the number of live FolderTurns of the owner thread.
struct Turn {
  int fd = -1;
  int count = 0;
  std::thread::id owner;
};

std::mutex turns_mutex;
std::condition_variable turns_changed;
std::map<std::string, Turn>& turns() {
  static std::map<std::string, Turn> held;
  return held;
}

thread_local FileSet* open_set = nullptr;

// Whether this process holds the flock of the folder fd names: another
// copy of this library in the process (a module of its own) took it, so
// this turn is nested in that one rather than waiting for it for ever.
bool flock_held_here(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  std::FILE* f = std::fopen("/proc/locks", "re");
  if (!f) return false;
  char line[256];
  bool here = false;
  const long me = static_cast<long>(::getpid());
  while (!here && std::fgets(line, sizeof line, f)) {
    char kind[16], mode[16], access[16];
    long pid = 0;
    unsigned maj = 0, min = 0;
    unsigned long long ino = 0;
    // A held lock reads like "1: FLOCK ADVISORY WRITE 812 08:02:1311 0 EOF", with the device in
    // hex and the inode in decimal. A waiter's line has "->" before the kind, which shifts the
    // fields, so the pid does not parse and the line is passed over.
    if (std::sscanf(line, "%*[^:]: %15s %15s %15s %ld %x:%x:%llu", kind, mode, access, &pid, &maj, &min, &ino) == 7)
      here = std::strcmp(kind, "FLOCK") == 0 && std::strcmp(access, "WRITE") == 0 && pid == me &&
             maj == major(st.st_dev) && min == minor(st.st_dev) && ino == static_cast<unsigned long long>(st.st_ino);
  }
  std::fclose(f);
  return here;
}

// For "/d/a.txt" this accepts "/d/.a.txt.Qz81Kd": same folder, a dot, the name, a dot and six
// letters or digits.
bool temp_name_of(const std::string& temp, const std::string& dest) {
  if (folder_part(temp) != folder_part(dest)) return false;
  const std::string prefix = "." + name_part(dest) + ".";
  const std::string name = name_part(temp);
  if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
  return std::all_of(name.end() - 6, name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
}

}  // namespace

FolderTurn::FolderTurn(const std::string& file) : folder_(real_folder(file)) {
  std::unique_lock<std::mutex> lock(turns_mutex);
  const std::thread::id me = std::this_thread::get_id();
  auto& held = turns();
  turns_changed.wait(lock, [&] {
    auto it = held.find(folder_);
    return it == held.end() || it->second.owner == me;
  });
  auto it = held.find(folder_);
  // A nested turn on the owner thread is only counted. A second flock through a new descriptor
  // would conflict with the one already held.
  if (it != held.end()) {
    ++it->second.count;
    held_ = it->second.fd >= 0 || it->second.fd == kNestedElsewhere;
    return;
  }
  Turn& t = held[folder_];
  t.owner = me;
  t.count = 1;
  // The entry is in the map by now, so other threads wait for this folder, while turns in other
  // folders go on even if flock blocks.
  lock.unlock();
  // The other processes' turn: a lock on the folder itself.
  int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  bool nested = false;
  if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK && flock_held_here(fd)) {
      nested = true;
    } else {
      while (::flock(fd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        const int e = errno;
        ::close(fd);
        fd = -1;
        errno = e;
        break;
      }
    }
  }
  if (nested) {
    ::close(fd);
    fd = kNestedElsewhere;
  }
  const int e = errno;
  lock.lock();
  held[folder_].fd = fd;
  held_ = fd >= 0 || fd == kNestedElsewhere;
  errno = e;
}

FolderTurn::~FolderTurn() {
  std::lock_guard<std::mutex> lock(turns_mutex);
  auto& held = turns();
  auto it = held.find(folder_);
  if (it == held.end() || --it->second.count > 0) return;
  if (it->second.fd >= 0) ::close(it->second.fd);  // closing releases the flock
  held.erase(it);
  turns_changed.notify_all();
}

std::string file_set_record(const std::string& path) {
  const std::string node = detail::follow_links_of(path);
  const std::string folder = folder_part(node);
  return (folder == "/" ? "" : folder) + "/." + name_part(node) + ".set";
}

FileSet::FileSet() {
  // An inner set on the same thread stays inactive: its files go to the outer set, and its own
  // commit has nothing to do.
  if (!open_set) open_set = this;
  else active_ = false;
}

FileSet::~FileSet() {
  if (open_set == this) open_set = nullptr;
  for (const Entry& e : entries_) ::unlink(e.temp.c_str());
}

// True passes the temporary to the open set, which renames or deletes it. False leaves it with the
// caller.
bool FileSet::take(const std::string& temp, const std::string& dest) {
  FileSet* s = open_set;
  if (!s || !s->active_) return false;
  s->entries_.push_back({temp, dest});
  return true;
}

std::vector<std::string> FileSet::targets() const {
  std::vector<std::string> out;
  for (const Entry& e : entries_) out.push_back(e.dest);
  return out;
}

bool FileSet::commit() {
  // From here take refuses files on this thread, so the record written below cannot land in the
  // set being committed.
  if (open_set == this) open_set = nullptr;
  active_ = false;
  if (entries_.empty()) return true;
  std::vector<Entry> entries;
  entries.swap(entries_);
  // One file needs no record.
  std::string record;
  if (entries.size() > 1) {
    std::string text;
    for (const Entry& e : entries) {
      // The record separates paths by newlines, so a path containing one could not be read back.
      if (e.temp.find('\n') != std::string::npos || e.dest.find('\n') != std::string::npos) {
        for (const Entry& x : entries) ::unlink(x.temp.c_str());
        errno = EINVAL;
        return false;
      }
      text += e.temp + "\n" + e.dest + "\n";
    }
    // The record is named after the first destination, so finish_file_set finds it only through
    // that path.
    record = file_set_record(entries.front().dest);
    if (!write_file_atomic(record, text, true, 0600)) {
      const int e = errno;
      for (const Entry& x : entries) ::unlink(x.temp.c_str());
      errno = e;
      return false;
    }
  }
  bool ok = true;
  for (const Entry& e : entries)
    if (::rename(e.temp.c_str(), e.dest.c_str()) != 0) ok = false;
  // After a failed rename the record stays, and finish_file_set can try the remaining files again.
  if (ok && !record.empty()) ::unlink(record.c_str());
  return ok;
}

bool finish_file_set(const std::string& path) {
  const std::string record = file_set_record(path);
  FolderTurn turn(path);
  // A record a killed save was writing is no record yet.
  remove_stale_temporaries(record);
  struct stat st;
  if (::lstat(record.c_str(), &st) != 0) return false;
  std::string text;
  if (::lstat(record.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
      !read_file(record, text))
    return false;
  // Only temporaries of their own files, beside them, are put in place: a
  // record someone planted renames nothing else.
  std::vector<FileSet::Entry> entries;
  size_t at = 0;
  while (at < text.size()) {
    const size_t a = text.find('\n', at);
    if (a == std::string::npos) break;
    const size_t b = text.find('\n', a + 1);
    if (b == std::string::npos) break;
    FileSet::Entry e{text.substr(at, a - at), text.substr(a + 1, b - a - 1)};
    at = b + 1;
    if (temp_name_of(e.temp, e.dest)) entries.push_back(e);
  }
  for (const FileSet::Entry& e : entries) {
    struct stat t;
    // Files already renamed have no temporary left and are skipped: a set of three stopped after
    // one rename gets the other two.
    if (::lstat(e.temp.c_str(), &t) == 0 && S_ISREG(t.st_mode) && t.st_uid == ::geteuid())
      ::rename(e.temp.c_str(), e.dest.c_str());
  }
  ::unlink(record.c_str());
  return true;
}

SaveResult save_document(const std::string& path, std::string_view text, FileStamp& held, bool check, int mode) {
  FolderTurn turn(path);
  if (!turn.held()) return SaveResult::failed;
  // This must precede the stamp, since finishing a set may replace the very file that is compared.
  // Its own FolderTurn nests in ours.
  finish_file_set(path);
  FileStamp now;
  if (!stamp_path(path, now)) return SaveResult::failed;
  if (check && !(now == held)) return SaveResult::changed;
  remove_stale_temporaries(path);
  // A negative mode keeps the permissions of the existing file, for instance 0100644 & 07777 =
  // 0644.
  if (mode < 0 && now.exists) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) mode = static_cast<int>(st.st_mode & 07777);
  }
  if (!write_file_atomic(path, std::string(text), true, mode)) return SaveResult::failed;
  // The caller's stamp now describes our own write, so its next checked save does not take it for
  // a foreign change.
  stamp_path(path, held);
  return SaveResult::saved;
}

bool inside_folder(const std::string& folder, const std::string& path) {
  if (folder.empty() || path.empty()) return false;
  auto real = [](const std::string& native) {
    std::error_code ec;
    const std::filesystem::path r = std::filesystem::weakly_canonical(native, ec);
    return ec ? std::string() : r.lexically_normal().string();
  };
  std::string base = real(folder);
  std::string n = real(path);
  if (base.empty() || n.empty()) return false;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  while (n.size() > 1 && n.back() == '/') n.pop_back();
  if (n == base) return true;
  // The added slash keeps "/a/bc" from counting as inside "/a/b". The root already ends in one.
  if (base != "/") base += '/';
  return n.compare(0, base.size(), base) == 0;
}

}  // namespace kzsys
