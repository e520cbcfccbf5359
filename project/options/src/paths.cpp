/*
 * Carries out the option layer's work on paths, files and numbers, with paths held as backslash
 * texts in a double-byte character set where a trail byte may equal a backslash. Most path scans
 * therefore step by whole characters from a known character start, and a path turns into its
 * native form only just before a system call. Splitting, resolving and comparing are pure text
 * work; the checks, listings, deletions and temporary files build on them. Messages, output and
 * tool runs go through host(), and most functions report success as 1 and failure as 0. Number
 * texts pass through one parser and one set of digit writers.
 */
#include "kzopt/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "kzopt/family.h"
#include "kzopt/host.h"
#include "kzopt/messages.h"
#include "kzopt/toolopt.h"
#include "kzsys/datetime.h"
#include "kzsys/drives.h"
#include "kzsys/files.h"
#include "kzsys/text.h"
#include "kzsys/wildcard.h"

namespace kzopt {
namespace {

// Byte length of the character at i, which must be where a character starts. A lead byte that is
// the last byte of the text counts as one, so adding the result never carries i beyond s.size()
// and callers may read s[i + 1] whenever it is 2.
size_t char_len(std::string_view s, size_t i) {
  const uint8_t b = static_cast<uint8_t>(s[i]);
  if (b < 0x81) return 1;  // no lead byte below 0x81
  return (kzsys::sjis_is_lead(b) && i + 1 < s.size()) ? 2 : 1;
}

// Position of the last "\" that is a character of its own; npos when none.
size_t last_backslash(const std::string& s) {
  size_t pos = std::string::npos;
  // The scan has to run from the front: looking backwards for the byte 0x5C could stop on the
  // second half of a double-byte character.
  for (size_t i = 0; i < s.size(); i += char_len(s, i))
    if (s[i] == '\\') pos = i;
  return pos;
}

// The next "\" character at or after from.
size_t next_backslash(const std::string& s, size_t from) {
  // Walks from 0 rather than from, because from may fall inside a double-byte character; that
  // costs a full scan for each call.
  for (size_t i = 0; i < s.size(); i += char_len(s, i))
    if (i >= from && s[i] == '\\') return i;
  return std::string::npos;
}

// The next "\" character at or after from, which starts a character.
size_t next_backslash_at(const std::string& s, size_t from) {
  // Starts directly at from, which saves the rescan of next_backslash, but a from in the middle of
  // a character would put every later step out of phase.
  for (size_t i = from; i < s.size(); i += char_len(s, i))
    if (s[i] == '\\') return i;
  return std::string::npos;
}

bool ends_with_backslash(const std::string& s) {
  const size_t p = last_backslash(s);
  return p != std::string::npos && p + 1 == s.size();
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool is_ws(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Removes every quote, not just an outer pair, so "C:\a b"\c becomes C:\a b\c. Working by bytes is
// enough here, as a Shift-JIS trail byte is never below 0x40.
std::string strip_quotes(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != '"') out += c;
  return out;
}

// The native path, or "" when it has no native form (unmapped drive).
std::string native_of(const std::string& win) { return kzsys::to_native(win); }

bool exists_native(const std::string& win) {
  std::string n = native_of(win);
  // The access test of a folder text: a plain file of that name counts.
  while (n.size() > 1 && n.back() == '/') n.pop_back();
  return !n.empty() && ::access(n.c_str(), F_OK) == 0;
}

// Stricter than the file system: a leading or trailing dot or space is refused, which also rules
// out "." and ".." and names such as ".cfg". Callers therefore have to resolve relative steps
// before they check or create a folder.
bool valid_component(const std::string& c) {
  if (c.empty()) return false;
  if (c.front() == '.' || c.front() == ' ') return false;
  if (c.back() == '.' || c.back() == ' ') return false;
  return true;
}

// Components between "\" characters (the text ends with "\").
std::vector<std::string> components(const std::string& s, size_t from) {
  // Text after the last backslash is dropped, hence the AppendBackslash call in both callers. A
  // doubled backslash yields an empty component, which valid_component then refuses.
  std::vector<std::string> out;
  size_t start = from;
  for (size_t i = from; i < s.size(); i += char_len(s, i)) {
    if (s[i] == '\\') {
      out.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

// Server and share of a "\\server\share..." text: the root "\\server\share"
// and the position after it; false when a "\" is missing or a part empty.
bool unc_root(const std::string& s, std::string& root, size_t& after) {
  // For "\\srv\share\x" a is 5 and b is 11, so root becomes "\\srv\share" and after is 11, the
  // index of the backslash itself. Callers add 1 when they want the first component.
  const size_t a = next_backslash(s, 2);
  if (a == std::string::npos || a == 2) return false;
  const size_t b = next_backslash(s, a + 1);
  if (b == std::string::npos || b == a + 1) return false;
  root = s.substr(0, b);
  after = b;
  return true;
}

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // Larger than the highest radix TextToValue accepts (36), so the test d >= radix also catches
  // bytes that are no digit at all.
  return 99;
}

}  // namespace

// Only single-byte A to Z are folded. Both bytes of a double-byte character must match exactly,
// since a trail byte can have the value of an ASCII letter and folding it would make two different
// characters equal.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const size_t n = char_len(a, i);
    if (n == 2) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
    } else if (lower(a[i]) != lower(b[i])) {
      return false;
    }
  }
  return true;
}

std::string FoldNoCase(std::string_view s) {
  std::string out(s);
  // Folding changes letters only, never a lead byte, so char_len gives the same answer after the
  // write as before it and the length of the text stays the same.
  for (size_t i = 0; i < out.size(); i += char_len(out, i)) out[i] = lower(out[i]);
  return out;
}

// Folds by the same rule as EqualNoCase, so texts equal there get equal hashes from the same h; a
// change to one must be made in the other. Passing an earlier result as h continues the hash over
// a further piece, provided the cut between the pieces does not split a character.
uint64_t FoldedHash(std::string_view s, uint64_t h) {
  // FNV-1a over the folded bytes: a double-byte character's bytes as they are.
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<uint8_t>(s[i]);
    if (b < 0x81) {  // no lead byte below 0x81
      h = (h ^ static_cast<uint8_t>(lower(static_cast<char>(b)))) * 1099511628211ull;
      ++i;
      continue;
    }
    const size_t n = char_len(s, i);
    h = (h ^ static_cast<uint8_t>(n == 1 ? lower(s[i]) : s[i])) * 1099511628211ull;
    if (n == 2) h = (h ^ static_cast<uint8_t>(s[i + 1])) * 1099511628211ull;
    i += n;
  }
  return h;
}

void AppendBackslash(std::string& path) {
  if (path.empty() || ends_with_backslash(path)) return;
  std::string copy = path;
  while (!copy.empty() && is_ws(copy.back())) copy.pop_back();
  if (copy.size() == path.size()) {
    path += '\\';
  } else if (ends_with_backslash(copy)) {
    path = copy;
  } else {
    path += '\\';
  }
}

// A drive root loses its backslash too: "C:\" becomes "C:".
void DropTrailingBackslash(std::string& path) {
  if (ends_with_backslash(path)) path.pop_back();
}

// Writes path relative to base, or path unchanged when they share no root. With base "C:\a\b" and
// path "C:\a\c\x.c" the shared part ends after "C:\a\"; the rest of the base, "b\", has one
// backslash and gives one "..\", so the result is "..\c\x.c".
void MakeRelativePath(const std::string& path, std::string& out, const std::string& base) {
  out = path;
  if (path.empty() || base.empty()) return;
  std::string b = base;
  AppendBackslash(b);
  // A network path shares its server and share; any other path its root.
  int need = b.size() >= 2 && b[0] == '\\' && b[1] == '\\' ? 4 : 1;
  // Positions just after the last backslash both texts share. Cutting there and not at the first
  // difference keeps whole names: "C:\ab" and "C:\ac" agree up to "a" but share only "C:\".
  size_t rest_b = std::string::npos, rest_p = std::string::npos;
  size_t i = 0, j = 0;
  while (i < b.size() && j < path.size()) {
    const size_t nb = char_len(b, i), np = char_len(path, j);
    bool same;
    if (nb == 2 || np == 2)
      same = nb == np && b[i] == path[j] && b[i + 1] == path[j + 1];
    else
      same = lower(b[i]) == lower(path[j]);
    if (!same) break;
    if (b[i] == '\\') {
      rest_b = i + 1;
      rest_p = j + 1;
      // Counts down the backslashes that make up the root. "\\srv\share\" has four of them, so
      // paths on two shares of one server are left absolute.
      --need;
    }
    i += nb;
    j += np;
  }
  // need still at 1 or more means the texts parted before the root was complete, and out already
  // holds the untouched path.
  if (need >= 1 || rest_b == std::string::npos) return;
  std::string r;
  const std::string tail = b.substr(rest_b);
  for (size_t k = 0; k < tail.size(); k += char_len(tail, k))
    if (tail[k] == '\\') r += "..\\";
  r += path.substr(rest_p);
  out = r;
}

namespace {
// A path's parts: the drive's end, the name's start and the extension's.
struct PathCuts {
  size_t start, file, ext;
};
PathCuts path_cuts(std::string_view path) {
  const size_t npos = std::string::npos;
  // A colon counts as a drive mark only after a single-byte first character.
  const size_t start = path.size() >= 2 && path[1] == ':' && char_len(path, 0) == 1 ? 2 : 0;
  // One pass over the rest: its last "\" character and the last "." after it.
  size_t slash = npos, dot = npos;
  for (size_t i = start; i < path.size(); i += char_len(path, i)) {
    if (path[i] == '\\') {
      slash = i;
      // A dot in a folder name is no extension, so each backslash forgets the dot seen so far. For
      // "C:\dir.x\foo.c" the cuts are 2, 9 and 12.
      dot = npos;
    } else if (path[i] == '.') {
      dot = i;
    }
  }
  // Missing parts become empty ranges rather than npos: without a backslash the name starts right
  // after the drive, and without a dot the extension starts at the end of the text. Callers can
  // subtract the cuts unchecked.
  return {start, slash == npos ? start : slash + 1, dot == npos ? path.size() : dot};
}
}  // namespace

// Returns a view into the caller's text, valid only as long as that text lives and is unchanged.
// Only the last dot splits, so "a.tar.gz" gives "a.tar".
std::string_view PathNamePart(std::string_view path) {
  const PathCuts c = path_cuts(path);
  return path.substr(c.file, c.ext - c.file);
}

std::string_view PathExtPart(std::string_view path) { return path.substr(path_cuts(path).ext); }

// Joins the chosen parts in path order whatever the flags. The directory keeps its closing
// backslash and the extension its dot, so all four flags together give back the input exactly.
std::string SplitPathParts(const std::string& path, int parts) {
  const size_t npos = std::string::npos;
  const auto [start, file, ext] = path_cuts(path);
  std::string out;
  if (parts & kPartDrive) out.append(path, 0, start);
  if (parts & kPartDir) out.append(path, start, file - start);
  if (parts & kPartName) out.append(path, file, ext - file);
  if (parts & kPartExt) out.append(path, ext, npos);
  return out;
}

// The directory view takes in the drive and the closing backslash, so the two views joined are the
// input. They point into path and must not outlive it; SplitDirAndFile returns copies instead.
std::pair<std::string_view, std::string_view> DirAndFileParts(std::string_view path) {
  const size_t start = path.size() >= 2 && path[1] == ':' && char_len(path, 0) == 1 ? 2 : 0;
  size_t slash = std::string_view::npos;
  for (size_t i = start; i < path.size(); i += char_len(path, i))
    if (path[i] == '\\') slash = i;
  const size_t file = slash == std::string_view::npos ? start : slash + 1;
  return {path.substr(0, file), path.substr(file)};
}

std::pair<std::string, std::string> SplitDirAndFile(const std::string& path) {
  const auto [dir, file] = DirAndFileParts(path);
  return {std::string(dir), std::string(file)};
}

// ext has to bring its own dot; an empty ext just removes the old extension.
std::string ChangeFileExtension(const std::string& path, const std::string& ext) {
  return SplitPathParts(path, kPartDrive | kPartDir | kPartName) + ext;
}

// Makes path absolute against base and folds its "." and ".." steps. Returns 0 for an empty base,
// even if path is absolute, for an incomplete server and share, or for a doubled backslash met
// while folding; out then holds an unfolded text, so callers must look at the result first.
int ResolveFullPath(const std::string& path, std::string& out, const std::string& base) {
  out = path;
  std::string b = base;
  AppendBackslash(b);
  if (b.empty()) return 0;
  if (path.empty()) {
    out = b;
    return 1;
  }
  std::string R, P;
  const std::string drive = SplitPathParts(path, kPartDrive);
  if (!drive.empty()) {
    R = drive;
    P = path.substr(drive.size());
    // A quick test: without a dot before a backslash there is nothing to fold, and out keeps the
    // path as written. A drive-relative "C:x" therefore stays as it is.
    if (P.find(".\\") == std::string::npos) return 1;
    if (P.empty() || P[0] != '\\') P = "\\" + P;
  } else if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    size_t after;
    if (!unc_root(path, R, after)) return 0;
    P = path.substr(after);
    if (P.find(".\\") == std::string::npos) return 1;
  } else {
    R = SplitPathParts(b, kPartDrive);
    std::string D = SplitPathParts(b, kPartDir);
    if (R.empty() && D.size() >= 2 && D[0] == '\\' && D[1] == '\\') {
      size_t after;
      if (!unc_root(D, R, after)) return 0;
      D = D.substr(after);
    }
    if (D.empty() || D[0] != '\\') D = "\\" + D;
    // A path that starts with a backslash takes only the drive or share from the base; any other
    // goes below the base folder. In each case P now begins with a backslash, which the loop
    // relies on when it starts with prev at 0.
    P = path[0] == '\\' ? path : D + path;
  }
  const std::string before = P;
  size_t prev = 0, pos = 0;
  // Holds, for each kept component, the position of the backslash before it, so that ".." knows
  // where the cut begins.
  std::vector<size_t> stack;
  // pos is always where a character starts (just after a "\" or at 0).
  for (;;) {
    // Only components closed by a backslash are examined; the text after the last one is kept as
    // written.
    const size_t found = next_backslash_at(P, pos);
    if (found == std::string::npos) break;
    if (found > prev) {
      const std::string_view comp(P.data() + prev + 1, found - prev - 1);  // used before P changes
      if (comp.empty()) {
        out = R + before;
        return 0;
      }
      if (comp == ".") {
        P.erase(prev + 1, found - prev);
        pos = prev + 1;
        continue;
      }
      if (comp == "..") {
        // ".." at the root has nothing to remove and is just dropped, so "\..\x" becomes "\x".
        if (stack.empty()) {
          P.erase(prev + 1, found - prev);
          pos = prev + 1;
          continue;
        }
        const size_t top = stack.back();
        stack.pop_back();
        // Removes the parent together with the "..": in "\a\b\..\c" top is 2 and found is 7, so
        // "b\..\" goes and "\a\c" remains. prev then returns to top, as the next component starts
        // right after that backslash.
        P.erase(top + 1, found - top);
        prev = top;
        pos = top + 1;
        continue;
      }
      stack.push_back(prev);
    }
    prev = found;
    pos = prev + 1;
  }
  out = R + P;
  return 1;
}

// Returns 1 if the path exists, 0 if it is well formed but missing, and -1 if a component is
// refused or the share cannot be reached. Callers that only test for non-zero would take -1 as
// success.
int CheckDirectoryPath(const std::string& path_in) {
  std::string path = strip_quotes(path_in);
  AppendBackslash(path);
  std::string root;
  size_t from = 0;
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    size_t after;
    if (!unc_root(path, root, after)) return -1;
    root += '\\';
    if (!exists_native(root)) return -1;
    // after is the index of the backslash that root has just been given, so the components begin
    // one further on.
    from = after + 1;
  } else if (!path.empty() && path[0] == '\\') {
    root = "\\";
    from = 1;
  }
  for (const std::string& c : components(path, from)) {
    // A drive such as "C:" is allowed only as the first component, while root is still empty.
    // Later on a two-character name ending in a colon gets the ordinary name test.
    const bool is_drive = root.empty() && c.size() == 2 && c[1] == ':';
    if (!is_drive && !valid_component(c)) return -1;
    root += c + "\\";
  }
  return exists_native(root) ? 1 : 0;
}

// Makes each missing level from the root down. A failure part way shows a message and returns 0,
// and the levels made before it remain. An empty path is a success with nothing done.
int CreateDirectoryPath(const std::string& path_in) {
  std::string path = strip_quotes(path_in);
  if (path.empty()) return 1;
  AppendBackslash(path);
  std::string root;
  size_t from = 0;
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    size_t after;
    // The share itself is never created; it has to exist already.
    if (!unc_root(path, root, after) || !exists_native(root + "\\")) {
      host().message_box(msg::kDirPathInvalid, "", path_in, false, kMbOk);
      return 0;
    }
    root += '\\';
    from = after + 1;
  } else if (path[0] == '\\') {
    root = "\\";
    from = 1;
  }
  for (const std::string& c : components(path, from)) {
    const bool is_drive = root.empty() && c.size() == 2 && c[1] == ':';
    if (!is_drive && !valid_component(c)) {
      host().message_box(msg::kDirCannotCreate, "", root + c + "\\", false, kMbOk);
      return 0;
    }
    root += c;
    // A drive is only a prefix for the next level and is neither looked up nor made.
    if (!is_drive) {
      const std::string n = native_of(root);
      struct stat st;
      if (n.empty()) {
        host().message_box(msg::kDirCannotCreate, "", root, false, kMbOk);
        return 0;
      }
      if (::stat(n.c_str(), &st) != 0) {
        // Only a level that is really missing is created; another stat error, such as denied
        // access, is reported at once. The mode 0777 is narrowed by the process's umask.
        if (errno != ENOENT || ::mkdir(n.c_str(), 0777) != 0) {
          host().message_box(msg::kDirCannotCreate, "", root, false, kMbOk);
          return 0;
        }
      }
    }
    root += '\\';
  }
  return 1;
}

// Returns 1 for anything that exists and is not a folder. A folder gives 0 without a message even
// if report is set, as something of that name is there.
int CheckFileExists(const std::string& path_in, int report) {
  const std::string path = strip_quotes(path_in);
  const std::string n = native_of(path);
  struct stat st;
  if (n.empty() || ::access(n.c_str(), F_OK) != 0 || ::stat(n.c_str(), &st) != 0) {
    if (report) host().message_box(msg::kFileNotFound, "", path, false, kMbOk);
    return 0;
  }
  if (S_ISDIR(st.st_mode)) return 0;
  return 1;
}

int CanWriteFile(const std::string& path) {
  // A file that does not exist is tried by creating it and removed again,
  // so that the test leaves nothing behind.
  if (!CheckFileExists(path, 0)) {
    const std::string n = native_of(strip_quotes(path));
    if (n.empty()) return 0;
    // O_EXCL ensures that the unlink below can only remove a file made by this call. It also makes
    // open fail for a folder, which reaches this branch because CheckFileExists gives 0 for it.
    const int fd = ::open(n.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) return 0;
    ::close(fd);
    // The host is asked while the trial file exists, so the file must not be removed before this
    // call. A host result of 0 means the file can be saved.
    const int r = host().can_save_file(path);
    ::unlink(n.c_str());
    return r == 0 ? 1 : 0;
  }
  return host().can_save_file(path) == 0 ? 1 : 0;
}

// Returns 1 once the file can be opened for reading. text is written only when fstat works, so on
// failure it keeps what the caller had in it, while size is reset to 0 first.
int GetFileInfoText(const std::string& path, uint64_t& size, std::string& text) {
  size = 0;
  const std::string n = native_of(path);
  const int fd = n.empty() ? -1 : ::open(n.c_str(), O_RDONLY);
  if (fd < 0) return 0;
  struct stat st;
  if (::fstat(fd, &st) == 0) {
    size = static_cast<uint64_t>(st.st_size);
    text = kzsys::format_time(st.st_mtime, "%H:%M:%S %A, %B %d, %Y");
  }
  ::close(fd);
  return 1;
}

// name is both input and result: the first hit, in the order of the lists and of the folders in
// each, replaces it with the joined path. With no hit it is unchanged and the result is 0.
int FindFileInPathLists(std::string& name, const std::vector<std::string>& lists) {
  for (const std::string& list : lists) {
    size_t start = 0;
    for (;;) {
      const size_t semi = list.find(';', start);
      std::string dir = list.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
      // An empty piece names no folder (never the current directory).
      if (!dir.empty()) {
        AppendBackslash(dir);
        if (CheckFileExists(dir + name, 0)) {
          name = dir + name;
          return 1;
        }
      }
      if (semi == std::string::npos) break;
      start = semi + 1;
    }
  }
  return 0;
}

// Appends the matching names in sorted order; entries already in out keep their place because the
// sort runs on a separate vector. Entries are not filtered by type, so matching folders are listed
// too. An over-long pattern or a folder that cannot be opened adds nothing.
void ListFileNames(const std::string& pattern, std::vector<std::string>& out) {
  if (pattern.empty() || pattern.size() >= 260) return;
  const std::string dir = SplitPathParts(pattern, kPartDrive | kPartDir);
  const std::string name = pattern.substr(dir.size());
  std::string ndir = dir.empty() ? std::string(".") : native_of(dir);
  if (ndir.empty()) return;
  std::string nname;
  // The pattern is converted to UTF-8 so that it is compared with the disk names in their own
  // encoding; only the hits are converted back.
  if (!kzsys::sjis_to_utf8(name, nname)) return;
  DIR* d = ::opendir(ndir.c_str());
  if (!d) return;
  std::vector<std::string> found;
  while (dirent* e = ::readdir(d)) {
    if (kzsys::wildcard_match(nname, e->d_name)) found.push_back(kzsys::from_native(e->d_name));
  }
  ::closedir(d);
  std::sort(found.begin(), found.end());
  out.insert(out.end(), found.begin(), found.end());
}

// Replaces the listing with the folder's entries, sorted by name bytes. All names lie in the one
// buffer bytes_ and entries keep offsets, not pointers, because the buffer may move while it
// grows. A folder that cannot be read leaves an empty listing.
void DirectoryListing::Read(const std::string& dir) {
  bytes_.clear();
  entries_.clear();
  bytes_.reserve(4096);
  entries_.reserve(128);
  if (dir.size() >= 260) return;
  const std::string ndir = dir.empty() ? std::string(".") : native_of(dir);
  if (ndir.empty()) return;
  DIR* d = ::opendir(ndir.c_str());
  if (!d) return;
  // This descriptor belongs to d: it lasts until closedir and must not be closed separately.
  const int fd = ::dirfd(d);
  // A name of 7-bit bytes is stored as it is named on the disk.
  const bool own_names = kzsys::drive_roots_absolute();
  std::string converted;
  while (const dirent* e = ::readdir(d)) {
    const char* n = e->d_name;
    if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'))) continue;
    const size_t size = std::strlen(n);
    Entry entry{};
    entry.native_at = static_cast<uint32_t>(bytes_.size());
    entry.native_size = static_cast<uint32_t>(size);
    bytes_.append(n, size);
    if (own_names && std::all_of(n, n + size, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
      // Both names share the same bytes, so a name that needs no conversion is stored once.
      entry.name_at = entry.native_at;
      entry.name_size = entry.native_size;
    } else {
      kzsys::from_native(std::string_view(n, size), converted);
      entry.name_at = static_cast<uint32_t>(bytes_.size());
      entry.name_size = static_cast<uint32_t>(converted.size());
      bytes_ += converted;
    }
    // The type that readdir supplies saves a stat for each entry. It is looked up only where the
    // file system gives none or the entry is a link; fstatat follows the link, so a link to a
    // folder counts as a folder and a broken one does not.
    if (e->d_type == DT_DIR) {
      entry.directory = true;
    } else if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
      struct stat st;
      entry.directory = ::fstatat(fd, n, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    entries_.push_back(entry);
  }
  ::closedir(d);
  // Sorted once, by the names' leading bytes first.
  for (Entry& entry : entries_) {
    // The first eight bytes become one number with the first byte highest, so comparing numbers
    // gives the same order as comparing bytes. Shorter names are padded with zeros: "ab" gives
    // 0x6162000000000000.
    unsigned char head[8] = {};
    std::memcpy(head, bytes_.data() + entry.name_at, std::min<size_t>(entry.name_size, 8));
    uint64_t key = 0;
    std::memcpy(&key, head, 8);
    entry.key = __builtin_bswap64(key);
  }
  std::sort(entries_.begin(), entries_.end(), [this](const Entry& a, const Entry& b) {
    if (a.key != b.key) return a.key < b.key;
    // With equal keys, a name of at most eight bytes has been compared in full, so the shorter one
    // goes first. Only two longer names need their bytes from the ninth on.
    if (a.name_size <= 8 || b.name_size <= 8) return a.name_size < b.name_size;
    return view(a.name_at + 8, a.name_size - 8) < view(b.name_at + 8, b.name_size - 8);
  });
}

void ListFilePaths(const std::string& pattern, std::vector<std::string>& out) {
  std::vector<std::string> names;
  ListFileNames(pattern, names);
  std::string dir = SplitPathParts(pattern, kPartDrive | kPartDir);
  // A pattern without a folder leaves dir empty here, so the results are then bare names.
  AppendBackslash(dir);
  for (const auto& n : names) out.push_back(dir + n);
}

// Appends text and creates the file if needed. Failures are shown to the user and give 0; bytes
// written before a failure stay in the file.
int AppendTextToFile(const std::string& path, const std::string& text) {
  const std::string n = native_of(path);
  if (n.empty()) {
    ShowFileError(3, "", path, false, kMbOkCancel);
    return 0;
  }
  const int fd = ::open(n.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
  if (fd < 0) {
    ShowFileError(FileCauseOfErrno(errno), "", path, false, kMbOkCancel);
    return 0;
  }
  size_t done = 0;
  while (done < text.size()) {
    // write may take only part of the text, so the loop goes on from done; an interrupted call is
    // simply repeated.
    const ssize_t w = ::write(fd, text.data() + done, text.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      // errno is saved first because close may overwrite it.
      const int e = errno;
      ::close(fd);
      ShowFileError(FileCauseOfErrno(e), "", path, false, kMbOkCancel);
      return 0;
    }
    done += static_cast<size_t>(w);
  }
  // Some file systems report a failed write only at close, so its result decides about success as
  // well.
  if (::close(fd) != 0) {
    ShowFileError(FileCauseOfErrno(errno), "", path, false, kMbOkCancel);
    return 0;
  }
  return 1;
}

void ShowFileInOutput(const std::string& path) {
  const std::string n = native_of(path);
  std::FILE* f = n.empty() ? nullptr : std::fopen(n.c_str(), "rb");
  if (!f) return;
  // A line of more than 511 bytes reaches the host in several pieces.
  char line[512];
  while (std::fgets(line, sizeof line, f)) host().display_string(line, 0);
  std::fclose(f);
}

namespace {

bool seven_bit(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A name that converts byte for byte: 7-bit, and no separator of either form.
bool plain_name(std::string_view s) {
  // The table is built at compile time. Entries from 0x80 up stay false, so one lookup rejects
  // both double-byte characters and separators. An empty name passes.
  static constexpr auto table = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 0x80; ++c) t[static_cast<size_t>(c)] = c != '/' && c != '\\';
    return t;
  }();
  for (char c : s)
    if (!table[static_cast<unsigned char>(c)]) return false;
  return true;
}

}  // namespace

NativeOptionPaths::NativeOptionPaths() : names_(std::make_unique<kzsys::NameCaseMatcher>()) {}
NativeOptionPaths::~NativeOptionPaths() = default;

// Remembers the last folder and its conversion, failed ones included, so a run of paths in one
// folder converts it once. folder_known_ keeps the very first call from being taken as a hit when
// its folder is empty like the initial folder_.
bool NativeOptionPaths::folder_converts(std::string_view folder) {
  if (!folder_known_ || folder != folder_) {
    folder_known_ = true;
    folder_.assign(folder);
    folder_ok_ = kzsys::to_native(folder, native_folder_) == kzsys::NativeStatus::ok;
  }
  return folder_ok_;
}

// Adds the native form of one path to out. A text without a backslash, or one that does not
// convert, is added exactly as written, so the caller gets no sign of a failure.
void NativeOptionPaths::Append(std::string& out, std::string_view inner) {
  const size_t slash = inner.rfind('\\');
  if (slash == std::string_view::npos) {
    out += inner;
    return;
  }
  const std::string_view dir = inner.substr(0, slash + 1), name = inner.substr(slash + 1);
  // The last "\" of the text may be a double-byte character's trail: a
  // folder of 7-bit bytes only is split there for certain. The paths of one
  // folder then convert only their names (a name of 7-bit bytes is its own).
  if (plain_name(name) && seven_bit(dir)) {
    if (folder_converts(dir)) names_->append_match(out, native_folder_, name);
    else out += inner;
  } else if (kzsys::to_native(inner, native_) == kzsys::NativeStatus::ok) {
    out += names_->match(native_);
  } else {
    out += inner;
  }
}

// Prepares a folder for the AppendName calls that follow. set_plain_ tells whether it can be
// joined byte by byte with a name, which needs 7-bit text and a closing backslash; set_ok_ tells
// whether it also converted. Setting the same folder again costs only a comparison.
void NativeOptionPaths::SetFolder(std::string_view folder) {
  if (set_known_ && folder == set_folder_) return;
  set_known_ = true;
  set_folder_.assign(folder);
  set_plain_ = !folder.empty() && folder.back() == '\\' && seven_bit(folder);
  set_ok_ = set_plain_ && kzsys::to_native(folder, set_native_) == kzsys::NativeStatus::ok;
  set_as_written_ = set_ok_ && names_->names_as_written(set_native_);
}

// Gives the path as three views, or false when folder or name needs the full conversion. SetFolder
// has to come first. The views refer to the set folder and the arguments or to what the matcher
// returns, so use them before the next call on this object.
bool NativeOptionPaths::NamePieces(std::string_view name, std::string_view ext, Pieces& out) {
  if (!set_plain_ || !plain_name(name) || !plain_name(ext)) return false;
  // The folder has no native form, so the path is passed on as written, just as Append does.
  if (!set_ok_) {
    out = {set_folder_, name, ext};
  } else if (set_as_written_ && name.size() + ext.size() > 2) {
    out = {set_native_, name, ext};
  } else {
    const kzsys::NameCaseMatcher::Parts p = names_->match_parts(set_native_, name, ext);
    out = {p.a, p.b, p.c};
  }
  return true;
}

// Adds before, the native path of name and ext in the set folder, and after. None of the views may
// point into out, since the resize below can move its bytes.
void NativeOptionPaths::AppendName(std::string& out, std::string_view name, std::string_view ext,
                                   std::string_view before, std::string_view after) {
  if (Pieces p; NamePieces(name, ext, p)) {
    // The pieces put in place at once.
    const std::string_view pieces[] = {before, p.a, p.b, p.c, after};
    size_t at = out.size(), size = 0;
    for (std::string_view v : pieces) size += v.size();
    out.resize(at + size);
    for (std::string_view v : pieces) {
      if (v.empty()) continue;  // an empty piece may have no bytes at all
      std::memcpy(out.data() + at, v.data(), v.size());
      at += v.size();
    }
    return;
  }
  // The general way: the path is joined as text and Append converts it as a whole, so both ways
  // add before and after unchanged.
  std::string inner;
  inner.reserve(set_folder_.size() + name.size() + ext.size());
  inner.append(set_folder_).append(name).append(ext);
  out.append(before);
  Append(out, inner);
  out.append(after);
}

// Copies text, converts each quoted path and inserts the pieces at their positions. Pieces must be
// in ascending order of at and lie within the text; their own text is inserted unconverted.
// Returns false if a piece falls inside a quoted path or after an unpaired quote, and out is then
// incomplete.
bool NativeOptionFileText(std::string_view text, const std::vector<NativeTextPiece>& pieces, NativeOptionPaths& paths,
                          std::string& out) {
  out.clear();
  size_t size = text.size();
  for (const NativeTextPiece& p : pieces) size += p.text.size();
  out.reserve(size);
  size_t k = 0;
  for (size_t i = 0;;) {
    while (k < pieces.size() && pieces[k].text.empty()) ++k;
    const size_t at = k < pieces.size() ? pieces[k].at : std::string_view::npos;
    const size_t q = text.find('"', i);
    // A piece placed exactly at an opening quote goes in before it. i moves to at without
    // consuming any text, so several pieces may share one position.
    if (at != std::string_view::npos && (q == std::string_view::npos || at <= q)) {
      out.append(text.substr(i, at - i)).append(pieces[k].text);
      i = at;
      ++k;
      continue;
    }
    const size_t e = q == std::string_view::npos ? q : text.find('"', q + 1);
    if (e == std::string_view::npos) {
      if (at != std::string_view::npos) return false;
      // No further pair of quotes: the rest is copied as it is, including a single open quote.
      out.append(text.substr(i));
      return true;
    }
    if (at != std::string_view::npos && at <= e) return false;
    out.append(text.substr(i, q + 1 - i));
    paths.Append(out, text.substr(q + 1, e - q - 1));
    out += '"';
    i = e + 1;
  }
}

std::string NativeOptionFileText(const std::string& text) {
  NativeOptionPaths paths;
  std::string out;
  NativeOptionFileText(text, {}, paths, out);
  return out;
}

// Creates an empty file under a new name and leaves it open. On success the caller owns fd and the
// file; on failure fd is -1 and out is empty. The folder is option_dir or the host's option
// directory, then TMP, then the current directory.
int MakeTempFileName(std::string& out, int& fd, const std::string& option_dir) {
  fd = -1;
  std::string d = option_dir.empty() ? host().option_directory() : option_dir;
  // An option directory not made yet (a project being created) gives way.
  if (!d.empty() && d.size() < 260 && CheckDirectoryPath(d) != 1) d.clear();
  if (d.empty()) d = host().env_value("TMP");
  if (d.empty()) d = host().current_directory();
  if (d.size() >= 260) {
    out.clear();
    return 0;
  }
  AppendBackslash(d);
  const std::string nd = native_of(d);
  if (nd.empty()) {
    out.clear();
    return 0;
  }
  std::string tmpl = nd + "_kvXXXXXX";
  // mkstemp writes the final name into its argument, so it needs a changeable, zero-terminated
  // copy.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  const int f = ::mkstemp(buf.data());
  if (f < 0) {
    out.clear();
    return 0;
  }
  fd = f;
  // Only the part after the native folder is converted back and joined to d, so the result keeps
  // the folder's backslash form.
  out = d + kzsys::from_native(std::string(buf.data()).substr(nd.size()));
  return 1;
}

// Closes the descriptor but keeps the file, which holds the name until the caller uses or deletes
// it.
int MakeTempFileName(std::string& out) {
  int fd;
  if (!MakeTempFileName(out, fd)) return 0;
  ::close(fd);
  return 1;
}

// Adds the files named in a list, one to a line, in list order. Lines starting with "*" go to
// messages. A relative name is resolved against base_dir, and a line that does not lead to an
// existing file is skipped silently.
void ReadIncludeListFile(const std::string& path, std::vector<std::string>& files,
                         std::vector<std::string>& messages, const std::string& base_dir) {
  const std::string base = base_dir.empty() ? host().current_directory() : base_dir;
  const std::string n = native_of(path);
  std::FILE* f = n.empty() ? nullptr : std::fopen(n.c_str(), "rb");
  if (!f) return;
  char buf[512];
  while (std::fgets(buf, sizeof buf, f)) {
    std::string line(buf);
    size_t a = 0, e = line.size();
    while (a < e && is_ws(line[a])) ++a;
    while (e > a && is_ws(line[e - 1])) --e;
    line = line.substr(a, e - a);
    if (line.empty()) continue;
    if (line[0] == '*') {
      messages.push_back(line);
      continue;
    }
    for (size_t i = 0; i < line.size(); i += char_len(line, i))
      if (line[i] == '/') line[i] = '\\';
    std::string full;
    if (!ResolveFullPath(line, full, base) || !CheckFileExists(full, 0)) continue;
    bool have = false;
    // Compares with everything in files, including entries from before this call, and without
    // regard to case, so the first spelling is the one kept.
    for (const auto& x : files)
      if (EqualNoCase(x, full)) have = true;
    if (!have) files.push_back(full);
  }
  std::fclose(f);
}

namespace {
// 1 deleted or not there, 0 refused for lack of access, -1 another failure.
int delete_native(const std::string& n) {
  struct stat st;
  if (n.empty() || ::stat(n.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return 1;
  // unlink depends on the rights to the folder, not on the file's own mode, so a file without any
  // write permission has to be refused here explicitly.
  if ((st.st_mode & 0222) == 0) return 0;
  if (::unlink(n.c_str()) == 0) return 1;
  return errno == EACCES || errno == EPERM || errno == EROFS ? 0 : -1;
}

// Turns a refusal into the caller's result: without report it counts as done (1), with report the
// user is told and the result is 0.
int refused(const std::string& path, int report) {
  if (!report) return 1;
  host().message_box(msg::kFileCannotDelete, "", ": " + path, true, kMbOk);
  return 0;
}
}  // namespace

int DeleteFilesByPattern(const std::string& pattern, int report) {
  std::vector<std::string> paths;
  ListFilePaths(pattern, paths);
  // With report set, the first refused file ends the run and later ones stay. Without it every
  // match is tried and the result is 1. Only refusals count; the -1 of another failure is passed
  // over.
  for (const auto& p : paths)
    if (delete_native(native_of(p)) == 0 && !refused(p, report)) return 0;
  return 1;
}

int DeleteFileReported(const std::string& path, int report) {
  if (delete_native(kzsys::match_name_case(native_of(path))) == 0) return refused(path, report);
  return 1;
}

// Maps a system error to the cause numbers ShowFileError understands, so the two switches must
// agree. Anything unlisted becomes 0, which ShowFileError shows as a file that cannot be created.
int FileCauseOfErrno(int err) {
  switch (err) {
    case ENOENT:
      return 3;  // a missing folder: the path is bad
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return 3;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return 5;
    case EMFILE:
    case ENFILE:
      return 4;
    case EBADF:
      return 6;
    case EIO:
      return 10;
    case ETXTBSY:
      return 11;
    case ENOSPC:
    case EDQUOT:
      return 13;
    default:
      return 0;  // E4134W
  }
}

int ShowFileError(int cause, const std::string& prefix, const std::string& path, bool to_output, int style) {
  int id;
  switch (cause) {
    case 2: id = msg::kFileNotFound; break;
    case 3: id = msg::kDirPathInvalid; break;
    case 4: id = msg::kTooManyOpenFiles; break;
    case 5: id = msg::kAccessDenied; break;
    case 6: id = msg::kInvalidHandle; break;
    case 7: id = msg::kCurDirRemove; break;
    case 8: id = msg::kDirCannotCreate; break;
    case 9: id = msg::kSeekFailed; break;
    case 10: id = msg::kDriveNotReady; break;
    case 11: id = msg::kSharingViolation; break;
    case 12: id = msg::kLockViolation; break;
    case 13: id = msg::kDiskFull; break;
    default: id = msg::kFileCannotCreate; break;
  }
  return host().message_box(id, prefix, path, to_output, style);
}

// Appends the non-empty pieces of text, so ";;a;" split at ";" gives just "a". With no separators
// a non-empty text is one piece. It works on bytes, so a separator that can also be a trail byte,
// such as a backslash, would cut a double-byte character.
void SplitTokens(std::string_view text, std::string_view separators, std::vector<std::string>& out) {
  if (separators.size() == 1) {
    // One separator: the pieces found with a byte search.
    const char sep = separators[0];
    // Space is reserved only for an empty vector; empty pieces are counted too, so the number is
    // an upper limit.
    if (out.empty()) {
      size_t pieces = 1;
      for (size_t p = text.find(sep); p != std::string_view::npos; p = text.find(sep, p + 1)) ++pieces;
      out.reserve(pieces);
    }
    // When the text is used up, end is text.size() and start becomes one more, which ends the
    // loop.
    for (size_t start = 0; start <= text.size();) {
      size_t end = text.find(sep, start);
      if (end == std::string_view::npos) end = text.size();
      if (end > start) out.emplace_back(text.substr(start, end - start));
      start = end + 1;
    }
    return;
  }
  const auto separator = [&](char c) {
    for (const char s : separators)
      if (s == c) return true;
    return false;
  };
  if (out.empty()) {
    // Room for every piece at once.
    size_t pieces = 1;
    for (const char c : text) pieces += separator(c);
    out.reserve(pieces);
  }
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || separator(text[i])) {
      if (i > start) out.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
}

// Returns the index of the first byte not allowed in an identifier, or -1 if there is none: "a-b"
// gives 1 and "9a" gives 0. An empty text also gives -1, so callers must test for it themselves.
int FindInvalidIdentifierChar(const std::string& text) {
  if (text.empty()) return -1;
  auto letter = [](unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  const auto c0 = static_cast<unsigned char>(text[0]);
  if (!letter(c0) && c0 != '_') return 0;
  for (size_t i = 1; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '_') return static_cast<int>(i);
  }
  return -1;
}

void ShowMessageInOutput(int message_id, const std::string& prefix, const std::string& suffix, int coloured,
                         uint32_t colour) {
  std::string line = prefix;
  // An id of 0 means no message text, only prefix and suffix.
  if (message_id != 0) line += message_text(message_id);
  line += suffix;
  line += "\r\n";
  if (coloured)
    host().display_color_string(line, colour);
  else
    host().display_string(line, 0);
}

// The one numeric text syntax of the suite: outer spaces (code 32) trimmed,
// an optional two-character radix prefix (0X H' 0N D' O' B', any case), then
// digits of the radix to the end of the text; a minus sign, an inner blank or
// a value beyond 32 bits rejects the text.
int TextToValue(uint32_t& value, const std::string& text_in, int default_radix) {
  // value is written only on success. With radix 16 from its prefix, "H'1F" gives 31, whatever
  // default_radix is.
  size_t a = text_in.find_first_not_of(' ');
  if (a == std::string::npos) return 0;
  const size_t b = text_in.find_last_not_of(' ');
  std::string t = text_in.substr(a, b - a + 1);
  if (t.size() > 259) t.resize(259);
  if (t[0] == '-') return 0;
  int radix = default_radix;
  size_t i = 0;
  if (t.size() >= 2) {
    const char p0 = static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
    const char p1 = static_cast<char>(std::toupper(static_cast<unsigned char>(t[1])));
    static const struct {
      char a, b;
      int radix;
    } prefixes[] = {{'0', 'X', 16}, {'H', '\'', 16}, {'0', 'N', 10}, {'D', '\'', 10}, {'O', '\'', 8}, {'B', '\'', 2}};
    for (const auto& p : prefixes)
      if (p0 == p.a && p1 == p.b) {
        radix = p.radix;
        i = 2;
        break;
      }
  }
  if (radix < 2 || radix > 36) return 0;
  // A prefix without digits, such as "0x", is refused.
  if (i >= t.size() || t[i] == '-') return 0;
  uint64_t v = 0;
  for (; i < t.size(); ++i) {
    const int d = digit_value(t[i]);
    if (d >= radix) return 0;
    v = v * static_cast<uint64_t>(radix) + static_cast<uint64_t>(d);
    // Testing after each digit keeps v within 32 bits before the next multiplication, so the
    // 64-bit sum cannot overflow however long the text is.
    if (v > 0xFFFFFFFFull) return 0;
  }
  value = static_cast<uint32_t>(v);
  return 1;
}

// Writes bits digits, highest first, with a blank between groups of eight counted from the right:
// 0xABC with 12 bits gives "1010 10111100". dst needs 36 bytes for 32 bits. Like the writers below
// it returns the position of the closing zero, so output can be continued there.
char* FormatBinaryDigits(char* dst, uint32_t value, int bits) {
  if (bits > 32) bits = 32;
  for (int n = bits; n >= 1; --n) {
    *dst++ = static_cast<char>('0' + ((value >> (n - 1)) & 1u));
    if (n - 1 > 0 && (n - 1) % 8 == 0) *dst++ = ' ';
  }
  *dst = '\0';
  return dst;
}

char* FormatOctalDigits(char* dst, uint32_t value, int bytes) {
  // Digits needed for the width, rounded up: 1, 2, 3 and 4 bytes give 3, 6, 8 and 11. The digits
  // are filled in from the right, so the value comes out with leading zeros.
  const int n = bytes <= 0 ? 0 : (8 * std::min(bytes, 4) + 2) / 3;
  for (int k = n - 1; k >= 0; --k) {
    dst[k] = static_cast<char>('0' + (value & 7u));
    value >>= 3;
  }
  dst[n] = '\0';
  return dst + n;
}

// Unsigned: every text it writes reads back as the same value (the signed
// flag is accepted for the callers' sake and ignored).
char* FormatDecimalDigits(char* dst, uint32_t value, bool /*is_signed*/, int bits) {
  // Keeps the low bits only, so 0x1FF with 8 bits gives 255. A width of 32 is left out because
  // shifting a 32-bit number by 32 is undefined.
  if (bits >= 1 && bits < 32) value &= (1u << bits) - 1u;
  const int n = std::snprintf(dst, 12, "%u", value);
  return dst + n;
}

char* FormatHexDigits(char* dst, uint32_t value, int bytes) {
  // Any width is brought into 1 to 4 bytes, and higher bytes are cut off: 0x1234 with one byte
  // gives "34", 0xA with two gives "000A".
  bytes = std::clamp(bytes, 1, 4);
  if (bytes < 4) value &= (1u << (8 * bytes)) - 1u;
  const int n = std::snprintf(dst, 12, "%0*X", std::min(2 * bytes, 8), value);
  return dst + n;
}

namespace {
// The 32-bit digits of a value in an output radix; false for an unsupported one.
bool radix_digits(uint32_t v, int out_radix, std::string& digits, std::string& prefix) {
  // The longest form is 32 binary digits with three blanks and the closing zero, 36 bytes.
  char buf[48];
  switch (out_radix) {
    case -1: prefix = "0x"; FormatHexDigits(buf, v, 4); break;
    case 16: prefix = "H'"; FormatHexDigits(buf, v, 4); break;
    case 2: prefix = "B'"; FormatBinaryDigits(buf, v, 32); break;
    case 8: prefix = "O'"; FormatOctalDigits(buf, v, 4); break;
    case 10: prefix = "D'"; FormatDecimalDigits(buf, v, true, 32); break;
    default: return false;
  }
  digits = buf;
  return true;
}

void put_capped(std::string& dst, std::string s, size_t size) {
  // size is meant like the size of a character buffer, closing zero included, so 10 keeps at most
  // nine characters. A size of 0 sets no limit.
  if (size && s.size() >= size) s.resize(size - 1);
  dst = std::move(s);
}
}  // namespace

// Reads a number text and writes its digits without a prefix: "H'1F" to radix 10 gives "31". dst
// is left alone if the text or the radix is refused.
int RadixConvertText(const std::string& text, std::string& dst, size_t size, int out_radix, int default_radix) {
  uint32_t v;
  std::string d, p;
  if (!TextToValue(v, text, default_radix) || !radix_digits(v, out_radix, d, p)) return 0;
  put_capped(dst, d, size);
  return 1;
}

// The prefixed form; the destination is overwritten.
int RadixConvertTextAppend(const std::string& text, std::string& dst, size_t size, int out_form,
                           int default_radix) {
  uint32_t v;
  std::string d, p;
  if (!TextToValue(v, text, default_radix) || !radix_digits(v, out_form, d, p)) return 0;
  put_capped(dst, p + d, size);
  return 1;
}

bool FormatOptionValue(const std::string& text, std::string& out, int out_form, int default_radix) {
  out.clear();
  std::string t;
  if (!RadixConvertTextAppend(text, t, 40, out_form, default_radix)) return false;
  // Number of hex digits an address takes, rounded up. A longer text keeps its two-character
  // prefix and its last k characters: if k were 6, "H'00001234" would become "H'001234".
  const size_t k = (KzFamily::kAddressBits + 3) / 4;
  out = t.size() > 2 + k ? t.substr(0, 2) + t.substr(t.size() - k) : t;
  return true;
}

// An unsupported radix leaves out as it was, without any sign to the caller.
void ValueToRadixText(uint32_t value, std::string& out, size_t size, int radix) {
  std::string d, p;
  if (!radix_digits(value, radix, d, p)) return;
  put_capped(out, p + d, size);
}

void ValueToRadixDigits(uint32_t value, std::string& out, size_t size, int radix) {
  std::string d, p;
  // A negative radix means plain hexadecimal here, as the prefix is not written. The test below
  // admits just the radixes radix_digits knows, so its result needs no check.
  if (radix < 0) radix = 16;
  if (radix != 2 && radix != 8 && radix != 10 && radix != 16) return;
  radix_digits(value, radix, d, p);
  put_capped(out, d, size);
}

EditBox::~EditBox() = default;
FolderChooser::~FolderChooser() = default;
FileChooser::~FileChooser() = default;
PropertySheetRunner::~PropertySheetRunner() = default;

// Inserts a chosen folder into a list separated by semicolons and returns the inserted text,
// separators included. A cancelled choice returns an empty text and leaves the list alone; without
// an edit box the bare folder is returned.
std::string AddBrowsedFolderToPathList(EditBox* edit, FolderChooser& chooser, int select_all) {
  std::string folder;
  if (!chooser.browse_folder(message_text(msg::kSelectFolder), folder)) folder.clear();
  if (!edit) return folder;
  edit->set_focus();
  if (folder.empty()) return folder;
  if (select_all) edit->select(0, -1);
  int s = 0, e = 0;
  edit->selection(s, e);
  const int n = static_cast<int>(edit->text().size());
  // A negative or too large end is taken as the end of the text, so that the comparisons with n
  // below recognise a selection reaching the end.
  if (e < 0 || e > n) e = n;
  std::string ins;
  if (n == 0) {
    edit->set_text(folder);
    edit->select(0, static_cast<int>(folder.size()));
    return folder;
  }
  // Semicolons go only where other text remains beside the folder. In "a;b" a caret at 3 inserts
  // ";folder", a caret at 0 "folder;", and a full selection is replaced by the folder alone.
  if (s == e) {
    if (s == 0) ins = folder + ";";
    else if (s == n) ins = ";" + folder;
    else ins = ";" + folder + ";";
  } else if (s == 0 && e == n) {
    ins = folder;
  } else if (s == 0) {
    ins = folder + ";";
  } else if (e == n) {
    ins = ";" + folder;
  } else {
    ins = ";" + folder + ";";
  }
  edit->replace_selection(ins);
  // Selects what was inserted, so a further call replaces this entry instead of adding another.
  edit->select(s, s + static_cast<int>(ins.size()));
  return ins;
}

std::string BrowseForFile(FileChooser& chooser, const std::string& filter, uint32_t flags, int kind,
                          const std::string& title, EditBox* edit, const std::string& initial_dir) {
  std::string dir = initial_dir;
  // A given initial_dir goes before the folder remembered for this kind. Kind 13 neither reads nor
  // updates a remembered folder.
  if (kind != 13 && dir.empty()) dir = chooser.common_dir(kind);
  std::string path;
  // A cancelled dialog returns here, before the remembered folder or the edit box is touched.
  if (!chooser.open_file(filter, flags, dir, title, path)) return {};
  if (kind != 13) chooser.set_common_dir(kind, SplitPathParts(path, kPartDrive | kPartDir));
  if (edit) {
    edit->set_focus();
    if (!path.empty()) edit->set_text(path);
  }
  return path;
}

void ShowFileProperties(PropertySheetRunner& sheet, void* item, int page, void* owner) {
  sheet.run(message_text(msg::kFileProperties), item, page, owner);
}

int IsCSourceKind(int kind) { return kind == 1 || kind == 14 ? 1 : 0; }
int IsAsmSourceKind(int kind) { return kind == 2 ? 1 : 0; }

// Hands a new option object to the caller, who owns it through out. Returns 0 on success and -1
// after a message when none was created, unlike the 1 and 0 used elsewhere.
int CreateToolOptionObject(int tool, std::unique_ptr<CTolOpt>& out) {
  out = KzFamily::CreateToolOption(tool);
  if (!out) {
    host().message_box(msg::kOutOfMemory, "", "", false, kMbOk);
    return -1;
  }
  return 0;
}

// Builds an option object just to ask it for one name and destroys it on return; name is empty if
// the object could not be made.
void GetToolItemName(int tool, int item, std::string& name) {
  name.clear();
  std::unique_ptr<CTolOpt> obj;
  if (CreateToolOptionObject(tool, obj) == 0) name = obj->GetItemName(item);
}

// Runs the tool with one option and takes the first line of its output. Returns 1 if that line has
// text and does not start with "*"; a line starting with "*" gives 0 but is still handed back in
// line.
int QueryToolVersion(int tool, const char* executable, std::string& line) {
  line.clear();
  if (!executable || tool < 0 || tool > 4) return 0;
  // Indexed by tool, so the range test above must match the number of entries.
  static const int kItems[] = {15, 34, 48, 19, 5};
  std::string opt;
  GetToolItemName(tool, kItems[tool], opt);
  const std::string command = std::string(executable) + " -" + opt;
  std::string temp;
  if (!MakeTempFileName(temp)) return 0;
  // The host is given the backslash form of the name, while fopen and unlink need this native one.
  const std::string ntemp = native_of(temp);
  // If execution cannot begin, the temporary file is removed at once and end_execution is not
  // called; it belongs only to a successful begin.
  if (!host().begin_execution(6)) {
    ::unlink(ntemp.c_str());
    return 0;
  }
  host().exec_redirect_file(command, temp);
  host().end_execution();
  std::FILE* f = std::fopen(ntemp.c_str(), "rb");
  if (f) {
    char buf[512];
    if (std::fgets(buf, sizeof buf, f)) line = buf;
    std::fclose(f);
  }
  ::unlink(ntemp.c_str());
  size_t a = 0, e = line.size();
  while (a < e && is_ws(line[a])) ++a;
  while (e > a && is_ws(line[e - 1])) --e;
  line = line.substr(a, e - a);
  return !line.empty() && line[0] != '*' ? 1 : 0;
}

}  // namespace kzopt
