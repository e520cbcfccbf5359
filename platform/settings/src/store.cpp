// Shared pieces of the settings stores: file stamps, flock and ownership.
#include "store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kzsettings::detail {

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

Lock::~Lock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the flock
}

bool Lock::acquire(const std::string& path, bool create, std::string& error) {
  const int flags = create ? O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW : O_RDONLY | O_CLOEXEC;
  fd_ = ::open(path.c_str(), flags, 0600);
  if (fd_ < 0) {
    error = path + ": cannot be locked (" + errno_text(errno) + ")";
    return false;
  }
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    error = path + ": cannot be locked (" + errno_text(errno) + ")";
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  return true;
}

std::string errno_text(int e) { return std::strerror(e); }

std::string privacy_problem(const std::string& path, const struct stat& st) {
  if (st.st_uid != ::geteuid()) return path + " is owned by another user";
  if ((st.st_mode & 022) != 0) return path + " is writable by group or others";
  return {};
}

}  // namespace kzsettings::detail
