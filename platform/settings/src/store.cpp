// Shared pieces of the settings stores: flock and ownership (the file stamps are kzsys's).
#include "store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kzsettings::detail {

// A lock here is either a flock on an open descriptor or a folder turn from kzsys, and it lasts as
// long as its object. Failures come back as false with a message that names the path.
Lock::~Lock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the flock
}

bool Lock::acquire(const std::string& path, bool create, std::string& error) {
  // O_NOFOLLOW makes the creating open fail on a symbolic link. A folder can only be opened
  // read-only, which is enough for flock.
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
    // Keeps the destructor from closing this number a second time.
    fd_ = -1;
    return false;
  }
  return true;
}

bool Lock::acquire_folder_of(const std::string& file, std::string& error) {
  turn_ = std::make_unique<kzsys::FolderTurn>(file);
  if (turn_->held()) return true;
  error = file + ": its folder cannot be locked (" + errno_text(errno) + ")";
  turn_.reset();
  return false;
}

std::string errno_text(int e) { return std::strerror(e); }

std::string privacy_problem(const std::string& path, const struct stat& st) {
  if (st.st_uid != ::geteuid()) return path + " is owned by another user";
  // 022 covers both write bits: 0640 passes, 0664 does not.
  if ((st.st_mode & 022) != 0) return path + " is writable by group or others";
  return {};
}

}  // namespace kzsettings::detail
