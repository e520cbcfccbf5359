// The input files read once, whole, and served to the passes from memory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "kzlink/state.h"

namespace kzlink {

namespace {

// Reads the whole regular file into a fresh buffer. False with the fault
// when the file is missing or cannot be read; a FIFO or a device is not
// opened for waiting (O_NONBLOCK) and counts as unreadable.
bool load(const char* path, char*& bytes, size_t& size, InputImages::Fault& fault) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    struct stat st;
    fault = ::stat(path, &st) != 0 ? InputImages::Fault::kMissing : InputImages::Fault::kUnreadable;
    return false;
  }
  fault = InputImages::Fault::kUnreadable;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  size_t want = ok ? static_cast<size_t>(st.st_size) : 0;
  char* buf = ok ? static_cast<char*>(std::malloc(want ? want : 1)) : nullptr;
  size_t got = 0;
  while (buf && got < want) {
    ssize_t n = ::read(fd, buf + got, want - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;  // a file that shrank ends where it ends now
      break;
    }
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  if (!ok || !buf) {
    std::free(buf);
    return false;
  }
  bytes = buf;
  size = got;
  fault = InputImages::Fault::kNone;
  return true;
}

}  // namespace

InputStream* InputImages::open(const char* path, Fault* fault) {
  Fault f = Fault::kNone;
  auto it = images_.find(std::string_view(path));
  if (it == images_.end()) {
    Image image;
    if (!load(path, image.bytes, image.size, f)) {
      if (fault) *fault = f;
      return nullptr;
    }
    it = images_.emplace(path, image).first;
  }
  // An empty file still gets a stream, which is at its end at once.
  if (fault) *fault = Fault::kNone;
  return new InputStream{reinterpret_cast<const uint8_t*>(it->second.bytes), it->second.size, 0};
}

InputStream* InputImages::open(const char* path, InputStream& kept, Fault* fault) {
  if (kept.data) {
    if (fault) *fault = Fault::kNone;
    return new InputStream{kept.data, kept.size, 0};
  }
  InputStream* s = open(path, fault);
  if (s) kept = *s;
  return s;
}

void InputImages::clear() {
  for (auto& [path, image] : images_) std::free(image.bytes);
  images_.clear();
}

}  // namespace kzlink
