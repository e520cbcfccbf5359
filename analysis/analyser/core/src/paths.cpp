// Path and display-text helpers of the analyser (code page 932 aware).
#include "kzanalyser/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>

#include "kzopt/paths.h"
#include "kzsys/drives.h"
#include "kzsys/text.h"

namespace kzanalyser {

namespace {

// The position of the character after the one at i.
size_t next_char(std::string_view t, size_t i) {
  // A pair counts only when both bytes fit. A lead byte at the end of the text, or before a byte
  // that cannot trail, is stepped over alone, so the position moves forward each time and the
  // loops built on this end.
  if (i + 1 < t.size() && kzsys::sjis_is_lead(static_cast<uint8_t>(t[i])) &&
      kzsys::sjis_is_trail(static_cast<uint8_t>(t[i + 1])))
    return i + 2;
  return i + 1;
}

// The position of the last backslash that is a character of its own, or npos.
size_t last_backslash(std::string_view t) {
  // The walk has to start at the front because 0x5C is also a valid trail byte in code page 932:
  // in 0x95 0x5C it is half of a character. A search from the back would take it for a separator.
  size_t found = std::string_view::npos;
  for (size_t i = 0; i < t.size(); i = next_char(t, i))
    if (t[i] == '\\') found = i;
  return found;
}

// The largest character start at or below pos (pos itself when it starts one).
size_t floor_char(std::string_view t, size_t pos) {
  // The end is tested first because IsInsideDoubleByteChar answers 1 there too, which would
  // wrongly move the position back by one.
  if (pos >= t.size()) return t.size();
  return IsInsideDoubleByteChar(t, pos) ? pos - 1 : pos;
}
// The smallest character start at or above pos.
size_t ceil_char(std::string_view t, size_t pos) {
  // With floor_char this drops a pair cut by either edge as a whole, so a shortened text can only
  // get shorter.
  if (pos >= t.size()) return t.size();
  return IsInsideDoubleByteChar(t, pos) ? pos + 1 : pos;
}

// Lengths are in bytes, and an empty prefix matches any text.
bool starts_with_no_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualNoCaseMb(text.substr(0, prefix.size()), prefix);
}

}  // namespace

size_t NextCharPos(std::string_view text, size_t i) { return next_char(text, i); }

// Returns 0 only when pos starts a character within the text; the middle of a pair and any
// position at or past the end give 1. The text is walked from its start, as a byte alone does not
// show which half it is. For 0x95 0x5C 'a', position 1 gives 1 because the walk jumps from 0 to 2,
// and position 2 gives 0.
int IsInsideDoubleByteChar(std::string_view text, size_t pos) {
  size_t i = 0;
  while (i < text.size() && i < pos) i = next_char(text, i);
  return (i == pos && pos < text.size()) ? 0 : 1;
}

// Equal sizes are checked first, so indexes taken from a are valid in b as well.
bool EqualNoCaseMb(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size();) {
    size_t n = next_char(a, i);
    // Both bytes of a pair must match exactly. A trail byte can have the value of an ASCII letter,
    // and folding it would make two different characters equal.
    if (n - i == 2) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
    } else if (FoldAscii(a[i]) != FoldAscii(b[i])) {
      return false;
    }
    i = n;
  }
  return true;
}

// Gives the text after the last dot, without the dot: "a.tar.gz" gives "gz". No dot, or a dot at
// the end, gives an empty string. Searching bytes is enough here, since a dot is below the range
// of trail bytes.
std::string GetFileExtension(std::string_view name) {
  size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

// Only a backslash separates here, so "a/b" comes back whole; GetFilePart splits at both kinds of
// slash. A path ending in a backslash gives an empty name.
std::string GetFileNameFromPath(std::string_view path) {
  size_t bs = last_backslash(path);
  return std::string(bs == std::string_view::npos ? path : path.substr(bs + 1));
}

std::string GetFilePart(std::string_view path) {
  size_t last = std::string_view::npos;
  for (size_t i = 0; i < path.size(); i = NextCharPos(path, i))
    if (path[i] == '\\' || path[i] == '/') last = i;
  return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
}

// Earlier dots stay: "a.tar.gz" gives "a.tar".
std::string RemoveExtension(std::string_view name) {
  size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

// ext is passed without its dot. A path that has no extension gets one added, and an empty ext
// leaves the dot at the end.
std::string ChangeExtension(std::string_view path, std::string_view ext) {
  return RemoveExtension(path) + "." + std::string(ext);
}

int HasTrailingBackslash(std::string_view text) {
  // The empty test is needed: size() - 1 would wrap to npos, the very value last_backslash returns
  // when it finds nothing, and empty text would count as a match.
  return !text.empty() && last_backslash(text) == text.size() - 1 ? 1 : 0;
}

// Works in three passes: slashes become backslashes, "\.\" steps are removed, then a path with a
// root has its ".." steps resolved. "C:/a/./b/../c/" becomes "C:\a\.\b\..\c\", then
// "C:\a\b\..\c\", and ends as "C:\a\c\". A relative path gets only the first two passes and keeps
// its "..".
void NormalizePath(std::string& path) {
  std::string s;
  for (size_t i = 0; i < path.size();) {
    size_t n = next_char(path, i);
    if (n - i == 1 && path[i] == '/') s += '\\';
    else s.append(path, i, n - i);
    i = n;
  }
  for (size_t p; (p = s.find("\\.\\")) != std::string::npos;) {
    if (IsInsideDoubleByteChar(s, p)) break;  // a trail byte: not a step
    // Erasing two of the three bytes leaves the second backslash as the separator, which can also
    // begin the next match.
    s.erase(p, 2);
  }
  // The full form of an absolute path: "." and ".." steps resolved.
  size_t root = 0;
  if (s.size() >= 3 && s[1] == ':' && s[2] == '\\') root = 3;
  else if (s.size() >= 2 && s[0] == '\\' && s[1] == '\\') root = 2;
  // A path from the root of the current drive (a native path's Windows
  // form) too.
  else if (!s.empty() && s[0] == '\\') root = 1;
  if (root != 0) {
    std::vector<std::string> steps;
    std::string cur;
    auto flush = [&] {
      if (cur == "..") {
        // A ".." with nothing left to remove is dropped, so "C:\..\a" gives "C:\a".
        if (!steps.empty()) steps.pop_back();
      } else if (!cur.empty() && cur != ".") {
        steps.push_back(cur);
      }
      cur.clear();
    };
    std::string_view rest = std::string_view(s).substr(root);
    for (size_t i = 0; i < rest.size();) {
      size_t n = next_char(rest, i);
      if (n - i == 1 && rest[i] == '\\') flush();
      else cur.append(rest.substr(i, n - i));
      i = n;
    }
    bool trailing = HasTrailingBackslash(s) != 0;
    // The last step has no backslash after it, so the loop has not stored it yet.
    flush();
    std::string full = s.substr(0, root);
    for (size_t k = 0; k < steps.size(); ++k) {
      if (k) full += '\\';
      full += steps[k];
    }
    // With no steps left the root already ends in a backslash, and a second one would be wrong.
    if (trailing && !steps.empty()) full += '\\';
    // A longer result is discarded, and the path keeps its form from the first two passes with
    // ".." still in it.
    if (full.size() <= 260) s = full;
  }
  path = s;
}

// An entry matches when it is the name itself or the name followed by "=", ignoring ASCII case;
// "Tab=4" is found by "tab", but "Table=4" is not. The first match wins, and -1 means none.
int FindListBoxEntryByName(const std::vector<std::string>& entries, std::string_view name) {
  for (size_t i = 0; i < entries.size(); ++i) {
    std::string_view e = entries[i];
    if (EqualNoCaseMb(e, name)) return static_cast<int>(i);
    // The size test comes first so that the byte after the name exists before it is read.
    if (e.size() > name.size() && e[name.size()] == '=' && starts_with_no_case(e, name))
      return static_cast<int>(i);
  }
  return -1;
}

int FindPathInList(const std::vector<std::string>& list, std::string_view path, bool exact_case) {
  // Both sides are compared as copies with backslashes only, so "a/b" finds "a\b" and the caller's
  // list stays as it was. exact_case affects letters, never the kind of slash.
  auto slashes = [](std::string_view t) {
    std::string s(t);
    for (size_t i = 0; i < s.size(); i = next_char(s, i))
      if (s[i] == '/') s[i] = '\\';
    return s;
  };
  std::string p = slashes(path);
  for (size_t i = 0; i < list.size(); ++i) {
    std::string e = slashes(list[i]);
    if (exact_case ? e == p : EqualNoCaseMb(e, p)) return static_cast<int>(i);
  }
  return -1;
}

// Returns the first entry that begins with prefix, or -1. An empty prefix matches the first entry
// of any list that has one.
int FindListEntryByPrefix(const std::vector<std::string>& list, std::string_view prefix, bool exact_case) {
  for (size_t i = 0; i < list.size(); ++i) {
    std::string_view e = list[i];
    if (e.size() < prefix.size()) continue;
    if (exact_case ? e.substr(0, prefix.size()) == prefix : starts_with_no_case(e, prefix)) return static_cast<int>(i);
  }
  return -1;
}

void SortStringListNoCase(std::vector<std::string>& list) {
  // The stable sort keeps entries that differ only in case in the order they had.
  std::stable_sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return FoldAscii(x) < FoldAscii(y); });
  });
}

std::string AppendNumber(std::string_view text, int32_t number) { return std::string(text) + std::to_string(number); }

// 0x112233 gives low 0x33, middle 0x22 and high 0x11; the top byte of colour is ignored.
void SplitRgb(uint32_t colour, uint8_t& low, uint8_t& middle, uint8_t& high) {
  low = static_cast<uint8_t>(colour & 0xFF);
  middle = static_cast<uint8_t>((colour >> 8) & 0xFF);
  high = static_cast<uint8_t>((colour >> 16) & 0xFF);
}

// Returns 1 if the path exists and sets *folder when the caller passes it. folder is cleared
// first, so it reads 0 after every failure.
int CheckPathExists(const std::string& path, int* folder, const NetworkPathError& network_error) {
  if (folder) *folder = 0;
  std::string native = kzsys::to_native(path);
  // A network path ("\\server\share\..."; here where the share is
  // mounted): it must open for reading, else its error is reported.
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    // The file is opened only as a test and closed at once; stat alone would not show that it can
    // be read.
    const int fd = native.empty() ? -1 : ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      if (network_error) network_error(native.empty() ? 3 : kzopt::FileCauseOfErrno(errno), path);
      return 0;
    }
    ::close(fd);
  }
  const bool absolute = path.size() >= 3 && (path[1] == ':' || path[0] == '\\' || path[1] == '\\');
  struct stat sb;
  if (!native.empty() && ::stat(native.c_str(), &sb) == 0) {
    // A relative path is answered with 0 even when something exists there.
    if (!absolute) return 0;
    if (folder) *folder = S_ISDIR(sb.st_mode) ? 1 : 0;
    return 1;
  }
  // The root of a drive that is mapped (a fixed drive here) exists as a
  // folder even when its mapped folder gives no status.
  const bool drive_root = (path.size() == 2 || (path.size() == 3 && path[2] == '\\')) && path[1] == ':';
  if (drive_root && !native.empty()) {
    if (folder) *folder = 1;
    return 1;
  }
  return 0;
}

// Returns 0 for a folder or a path without status and leaves time untouched; otherwise time is the
// modification time in seconds.
int GetFileWriteTime(const std::string& path, int64_t& time) {
  std::string native = kzsys::to_native(path);
  struct stat sb;
  if (native.empty() || ::stat(native.c_str(), &sb) != 0 || S_ISDIR(sb.st_mode)) return 0;
  time = static_cast<int64_t>(sb.st_mtime);
  return 1;
}

// Returns true when the name had to be changed. A name must be shorter than width to pass whole,
// since width leaves one place spare.
bool ShortenNameToWidth(std::string& out, std::string_view name, int width) {
  if (static_cast<int64_t>(name.size()) < width) {
    out = name;
    return false;
  }
  // d is the number of bytes kept at each end. Width 20 gives 9 - 1 = 8, so 8 + 2 + 8 = 18 bytes
  // with the dots; width 21 gives 9 and 20 bytes. Because d is under half of width and the name is
  // at least width long, the subtraction below cannot wrap.
  int d = (width % 2 == 0 ? (width - 2) / 2 : (width - 1) / 2) - 1;
  if (d < 0) d = 0;
  size_t sep = name.find("::");
  if (sep == std::string_view::npos) {
    size_t head = floor_char(name, static_cast<size_t>(d));
    size_t tail = ceil_char(name, name.size() - static_cast<size_t>(d));
    out = std::string(name.substr(0, head)) + ".." + std::string(name.substr(tail));
    return true;
  }
  // Only the scope before the first "::" and the part after the last colon survive: a too long
  // "A::B::f" loses B. Neither part contains "::", so the recursion goes one level deep.
  size_t last = name.rfind(':');
  std::string left, right;
  ShortenNameToWidth(left, name.substr(0, sep), d + 1);
  ShortenNameToWidth(right, name.substr(last + 1), d + 1);
  out = left + "::" + right;
  return true;
}

void FormatFunctionDisplayName(std::string& out, std::string_view text, int width) {
  auto shorten = [](std::string_view part, int w) {
    std::string s;
    // The share of a narrow width can fall to zero or below, so it is raised to 1.
    ShortenNameToWidth(s, part, w < 1 ? 1 : w);
    return s;
  };
  size_t paren = text.find('(');
  // Text with a real backslash is handled as a path, whose parentheses do not mark parameters.
  if (paren == std::string_view::npos || last_backslash(text) != std::string_view::npos) {
    out = shorten(text, width - 1);
    return;
  }
  // A name and its parameters: the text before "(" and the one between it
  // and the final ")".
  auto split_call = [](std::string_view t, std::string_view& name, std::string_view& params) {
    size_t open = t.find('(');
    name = t.substr(0, open);
    size_t close = t.rfind(')');
    if (open == std::string_view::npos) {
      params = {};
    } else {
      // Without a closing parenthesis the parameters run to the end: "f(int" gives "f" and "int".
      size_t end = (close == std::string_view::npos || close < open) ? t.size() : close;
      params = t.substr(open + 1, end - open - 1);
    }
  };
  size_t sep = text.find("::");
  std::string_view name, params;
  if (sep == std::string_view::npos) {
    split_call(text, name, params);
    // Each part stays below its share. At width 40, m is 18 and the parameters get 21, so at most
    // 17 + 20 bytes and two parentheses make 39.
    int m = (width - 3) / 2;
    out = shorten(name, m) + "(" + shorten(params, width - m - 1) + ")";
  } else if (paren > sep) {
    std::string_view scope = text.substr(0, sep);
    split_call(text.substr(sep + 2), name, params);
    // Scope and name share m equally and the parameters take what is left: at width 40, m is 11
    // and they get 17.
    int m = (width - 5) / 3;
    out = shorten(scope, m) + "::" + shorten(name, m) + "(" + shorten(params, width - 2 * m - 1) + ")";
  } else {
    std::string_view outer_name, outer_params;
    split_call(text.substr(0, sep), outer_name, outer_params);
    std::string_view rest = text.substr(sep + 2);
    if (rest.find('(') != std::string_view::npos) {
      split_call(rest, name, params);
      // For a form such as "f(int)::g(char)", the width is split among four parts, and the outer
      // parameters get the remainder: at width 40, m is 8 and they get 13.
      int m = (width - 7) / 4;
      out = shorten(outer_name, m) + "(" + shorten(outer_params, width - 3 * m - 3) + ")::" + shorten(name, m) +
            "(" + shorten(params, m) + ")";
    } else {
      int m = (width - 5) / 3;
      out = shorten(outer_name, m) + "(" + shorten(outer_params, width - 2 * m - 2) + ")::" + shorten(rest, m);
    }
  }
}

// Breaks a long signature into scope, name and parameters, each indented one step deeper.
// "A::f(int)" becomes "A::", "f" and "(int)" at levels 0, 1 and 2. indent_step must not be
// negative, as it becomes a string length.
std::vector<std::string> WrapSignatureText(std::string_view text, int width, int indent_step) {
  std::vector<std::string> lines;
  if (static_cast<int64_t>(text.size()) < width) {
    lines.emplace_back(text);
    return lines;
  }
  struct Segment {
    std::string text;
    int level;
    bool params;
  };
  std::vector<Segment> segs;
  size_t params_at = text.size();
  if (!text.empty() && text.back() == ')') {
    int depth = 0;
    // Going backwards from the final ")" finds its own partner, so "f(void (*)(int))" is cut at
    // the first "(" and not at an inner one. Without a partner the whole text counts as head.
    for (size_t i = text.size(); i-- > 0;) {
      if (text[i] == ')') ++depth;
      else if (text[i] == '(' && --depth == 0) {
        params_at = i;
        break;
      }
    }
  }
  std::string_view head = text.substr(0, params_at);
  size_t sep = head.find("::");
  if (sep != std::string_view::npos) {
    segs.push_back({std::string(head.substr(0, sep + 2)), 0, false});
    if (sep + 2 < head.size()) segs.push_back({std::string(head.substr(sep + 2)), 1, false});
  } else if (!head.empty()) {
    segs.push_back({std::string(head), 0, false});
  }
  if (params_at < text.size())
    segs.push_back({std::string(text.substr(params_at)), static_cast<int>(segs.size()), true});
  for (const Segment& s : segs) {
    // Level 2 with step 2 and width 20 leaves 20 - 4 - 1 = 15 bytes for text; the floor of 2
    // leaves space for a double-byte character.
    int room = width - s.level * indent_step - 1;
    if (room < 2) room = 2;
    std::vector<std::string> pieces;
    // Parameters are broken at commas only when they do not fit on one line. Each comma stays at
    // the end of its piece, and the spaces after it are dropped so that they do not add to the
    // indent.
    if (s.params && static_cast<int>(s.text.size()) > room && s.text.find(',') != std::string::npos) {
      std::string cur;
      for (size_t i = 0; i < s.text.size(); ++i) {
        cur += s.text[i];
        if (s.text[i] == ',') {
          pieces.push_back(cur);
          cur.clear();
          while (i + 1 < s.text.size() && s.text[i + 1] == ' ') ++i;
        }
      }
      if (!cur.empty()) pieces.push_back(cur);
    } else {
      pieces.push_back(s.text);
    }
    std::string indent(static_cast<size_t>(s.level * indent_step), ' ');
    for (const std::string& p : pieces)
      for (const std::string& chunk : SplitTextToWidth(p, room + 1)) lines.push_back(indent + chunk);
  }
  return lines;
}

// Cuts between characters into pieces of at most width - 1 bytes that join up to the original
// text. With width 4, "ab" followed by a pair gives "ab" and then the pair, since all four bytes
// would exceed 3. Empty text gives one empty piece.
std::vector<std::string> SplitTextToWidth(std::string_view text, int width) {
  std::vector<std::string> pieces;
  size_t room = width > 1 ? static_cast<size_t>(width - 1) : 1;
  size_t pos = 0;  // always the start of a character
  do {
    size_t end = pos;
    while (end < text.size()) {
      size_t n = next_char(text, end);
      if (n - pos > room && end > pos) break;  // a piece takes at least one character
      end = n;
      if (end - pos >= room) break;
    }
    pieces.emplace_back(text.substr(pos, end - pos));
    pos = end;
  } while (pos < text.size());
  return pieces;
}

}  // namespace kzanalyser
