// A small file system for the tests of a full disk: a tmpfs of a few blocks
// mounted over a folder in a mount namespace of the test process's own (so
// the mount is seen by this process and the programs it starts, and goes
// with it), filled up to a given room. Needs the privilege to mount; a test
// skips where it is missing.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace kztest {

class SmallDisk {
 public:
  // Mounts a tmpfs of bytes (rounded to pages by the kernel) over folder,
  // which must exist. False (errno) when this process may not mount.
  bool mount(const std::string& folder, size_t bytes) {
    if (!private_namespace()) return false;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (::mount("kztest", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) return false;
    folder_ = folder;
    return true;
  }
  ~SmallDisk() {
    if (!folder_.empty()) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallDisk() = default;
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  // Fills the disk with a file of its own until at most room bytes are
  // free (a write of more fails with ENOSPC).
  bool fill(size_t room) {
    const std::string filler = folder_ + "/.filler";
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    static const char block[4096] = {};
    bool ok = true;
    for (;;) {
      const size_t left = free_bytes();
      if (left <= room) break;
      const size_t n = std::min(sizeof block, left - room);
      if (::write(fd, block, n) <= 0) {
        ok = errno == ENOSPC;
        break;
      }
    }
    ::close(fd);
    return ok;
  }
  // Frees what fill took.
  void empty() { ::unlink((folder_ + "/.filler").c_str()); }
  size_t free_bytes() const {
    struct statvfs s {};
    if (::statvfs(folder_.c_str(), &s) != 0) return 0;
    return size_t(s.f_bavail) * s.f_frsize;
  }

 private:
  // Once per process: a mount namespace of our own whose mounts do not
  // reach the system's.
  static bool private_namespace() {
    static const int done = [] {
      if (::unshare(CLONE_NEWNS) != 0) return errno;
      if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return errno;
      return 0;
    }();
    errno = done;
    return done == 0;
  }
  std::string folder_;
};

}  // namespace kztest
