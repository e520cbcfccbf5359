// What the registry stand-in and the INI class share: ASCII case folding,
// file stamps that tell whether a file changed on disk, advisory locks for
// writers, and the ownership checks of private files.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "kzsys/files.h"
#include "kzsys/save.h"

namespace kzsettings::detail {

inline unsigned char fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

inline bool equal_folded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (fold(static_cast<unsigned char>(a[i])) != fold(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Case-insensitive (ASCII) hash and equality for unordered containers,
// usable with string_view lookups.
struct FoldedHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const {
    uint64_t h = 14695981039346656037ull;  // FNV-1a over the folded bytes
    for (unsigned char c : s) h = (h ^ fold(c)) * 1099511628211ull;
    return static_cast<size_t>(h);
  }
};
struct FoldedEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return equal_folded(a, b); }
};
// Case-insensitive (ASCII) order for ordered containers.
struct FoldedLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
      const unsigned char x = fold(static_cast<unsigned char>(a[i])), y = fold(static_cast<unsigned char>(b[i]));
      if (x != y) return x < y;
    }
    return a.size() < b.size();
  }
};

// Identity and change marks of a file (kzsys's).
using kzsys::FileStamp;
using kzsys::stamp_of;
using kzsys::stamp_path;

// An exclusive flock on a file or folder, released when the object goes.
class Lock {
 public:
  Lock() = default;
  ~Lock();
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
  // Locks path (a folder, or a lock file made 0600 when create is true);
  // false with error set on failure.
  bool acquire(const std::string& path, bool create, std::string& error);
  // The turn of the folder of file, the one the suite's document saves take
  // (nested turns of a process do not wait for each other).
  bool acquire_folder_of(const std::string& file, std::string& error);

 private:
  int fd_ = -1;
  std::unique_ptr<kzsys::FolderTurn> turn_;
};

// The text of errno for messages.
std::string errno_text(int e);

// "PATH is owned by another user" / "... is writable by group or others",
// or empty when st is private enough.
std::string privacy_problem(const std::string& path, const struct stat& st);

}  // namespace kzsettings::detail
