// The window-free rules of chkview's frame, bars and dialogs.
#include "kzchkui/frame_rules.h"

#include <dirent.h>
#include <sys/stat.h>
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>

namespace kzchkui {

// Returns 0 above the tab strip, the tab's number counted from 1 on a tab, and -1 in the strip
// beside the tabs. With two tabs, x = kTabLeft + kTabWidth gives 2 and x = kTabLeft + 2 *
// kTabWidth gives -1.
int TabHitTest(int x, int y, int client_height, int tabs) {
  if (y < client_height - kTabHeight) return 0;
  // Must come before the division: that rounds toward zero, so a point just left of the first tab
  // would otherwise count as tab 1.
  if (x - kTabLeft < 0) return -1;
  if (x - kTabLeft < kTabWidth * tabs) return (x - kTabLeft) / kTabWidth + 1;
  return -1;
}

BarSizes ParseBarSizes(const std::string& text) {
  BarSizes s;
  unsigned v[4];
  // All four numbers or none: "10,20,30" converts three, so the defaults of BarSizes are returned
  // untouched.
  if (std::sscanf(text.c_str(), "%u,%u,%u,%u", &v[0], &v[1], &v[2], &v[3]) == 4) s = {v[0], v[1], v[2], v[3]};
  return s;
}

std::string FormatBarSizes(const BarSizes& s) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%u,%u,%u,%u", s.fw, s.fh, s.dw, s.dh);
  return buf;
}

// Drops entries from the end while they are 0 or have 1 in the high word; the same values further
// in stay. {5, 0, 7, 0x10002, 0} becomes {5, 0, 7}.
void TrimBarList(std::vector<uint32_t>& list) {
  while (!list.empty() && (list.back() == 0 || (list.back() >> 16) == 1)) list.pop_back();
}

// The extension must be all lower or all upper case: "a.Cpj" is a document. So is a path with no
// dot.
DropKind ClassifyDrop(const std::string& path) {
  const size_t dot = path.rfind('.');
  const std::string ext = dot == std::string::npos ? std::string() : path.substr(dot + 1);
  if (ext == "cpj" || ext == "CPJ") return DropKind::project;
  if (ext == "prj" || ext == "PRJ") return DropKind::import;
  if (ext == "cmg" || ext == "CMG") return DropKind::messages;
  return DropKind::document;
}

std::string FormatPlacement(const Placement& p) {
  char buf[160];
  // The first field, the flags, is written as 0 whatever p holds. The field order must match
  // ParsePlacement.
  std::snprintf(buf, sizeof buf, "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", 0u, p.show, p.min_x, p.min_y, p.max_x, p.max_y,
                p.left, p.top, p.right, p.bottom);
  return buf;
}

bool ParsePlacement(const std::string& text, Placement& p) {
  Placement r;
  char tail = 0;
  // The final %c catches anything after the tenth number, making the count 11, so even a trailing
  // newline is refused. p is assigned only after a full match and keeps its old value otherwise.
  if (std::sscanf(text.c_str(), "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d%c", &r.flags, &r.show, &r.min_x, &r.min_y, &r.max_x,
                  &r.max_y, &r.left, &r.top, &r.right, &r.bottom, &tail) != 10)
    return false;
  p = r;
  return true;
}

// Strips spaces only; tabs and line ends stay. A string of nothing but spaces becomes empty.
std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

DialogCheck CheckRename(const std::string& name) {
  if (name.empty()) return {65292, 320, true};
  // The dot is refused along with the characters Windows forbids, so a new name can't bring its
  // own extension.
  if (name.find_first_of("\\/:*?\"<>|.") != std::string::npos) return {65286, 320, true};
  return {};
}

// Returns 4 if the text ends in a two-byte cp932 character, else 0. Bytes 83 5C give 4; 83 5C 5C
// give 0, as the walk steps over the pair and stops at the last byte.
int IsLastCharDoubleByte(const std::string& text) {
  if (text.size() < 2) return 0;
  // Walk from the start: a trail byte can look like a lead byte.
  size_t i = 0;
  const size_t last = text.size() - 1;
  while (i < last) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    if (lead) {
      if (i + 1 == last) return 4;
      i += 2;
    } else {
      ++i;
    }
  }
  return 0;
}

std::string WithBackslash(const std::string& folder) {
  // A final 5C byte may be the second half of a two-byte character and no separator; a backslash
  // is then still added. An empty folder gives a lone backslash.
  if (!folder.empty() && folder.back() == '\\' && !IsLastCharDoubleByte(folder)) return folder;
  return folder + "\\";
}

std::string ProjectFilePath(const std::string& folder, const std::string& name) {
  return WithBackslash(folder) + name + ".cpj";
}

// Cuts by length and does not compare the name, so file_name must really be the end of full_path.
// "C:\dir\a.c" with "a.c" leaves 7 characters and returns "C:\dir".
std::string GetFolderPath(const std::string& full_path, const std::string& file_name) {
  if (full_path.size() < file_name.size()) return full_path;
  const size_t rest = full_path.size() - file_name.size();
  // Three characters left means a drive root, which keeps its backslash: "C:\a.c" gives "C:\", not
  // "C:".
  if (rest == 3) return full_path.substr(0, 3);
  if (rest == 0) return {};
  return full_path.substr(0, rest - 1);
}

namespace {
bool is_tip(const std::string& line) {
  return !line.empty() && line[0] != ' ' && line[0] != '\t' && line[0] != '\r' && line[0] != '\n' && line[0] != ';';
}
}  // namespace

// pos carries the reading place between calls: on success it is just past the returned tip's line,
// so the next call gives the following tip. False means the file can't be opened or has no tip.
bool NextTip(const std::string& native_path, long& pos, std::string& tip) {
  std::FILE* f = std::fopen(native_path.c_str(), "rb");
  if (!f) return false;
  if (std::fseek(f, pos, SEEK_SET) != 0) pos = 0, std::fseek(f, 0, SEEK_SET);
  char buf[1024];
  // A place inside a line (kept from the other language's file, or from
  // a file since changed) starts at the next line: never half a tip.
  if (pos > 0 && std::fseek(f, pos - 1, SEEK_SET) == 0 && std::fgetc(f) != '\n')
    while (std::fgets(buf, sizeof buf, f) && std::strchr(buf, '\n') == nullptr) {
    }
  bool wrapped = false;
  for (;;) {
    if (!std::fgets(buf, sizeof buf, f)) {
      // Back to the start once; a file without a tip ends here.
      if (wrapped || std::fseek(f, 0, SEEK_SET) != 0) break;
      // The seek also cleared the end-of-file state, so reading goes on from the first line. The
      // flag allows this once; without it a file of comments alone would loop forever.
      wrapped = true;
      continue;
    }
    std::string line = buf;
    if (!is_tip(line)) continue;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    tip = line;
    pos = std::ftell(f);
    std::fclose(f);
    return true;
  }
  std::fclose(f);
  return false;
}

// The exact path is tried first, then a search ignoring case, since file names on Linux are
// case-sensitive. Returns an empty string if neither finds a regular file.
std::string FindTipsFile(const std::string& tool_root, bool japanese) {
  const std::string name = japanese ? "chkvwTips.txt" : "chkvwTipsE.txt";
  std::string root = tool_root;
  if (!root.empty() && root.back() != '/') root += '/';
  struct stat st;
  if (::stat((root + "lib/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) return root + "lib/" + name;
  // Without regard to case: the folder first, then the file in it.
  auto find_ci = [](const std::string& folder, const std::string& want, bool dir) -> std::string {
    DIR* d = ::opendir(folder.c_str());
    if (!d) return {};
    std::string found;
    while (dirent* e = ::readdir(d)) {
      if (::strcasecmp(e->d_name, want.c_str()) != 0) continue;
      struct stat s;
      const std::string p = folder + e->d_name;
      // An entry whose name matches but is of the wrong kind is passed over and the search goes
      // on. The path is a plain join, so folder must end in a slash.
      if (::stat(p.c_str(), &s) == 0 && (dir ? S_ISDIR(s.st_mode) : S_ISREG(s.st_mode))) {
        found = p;
        break;
      }
    }
    ::closedir(d);
    return found;
  };
  const std::string lib = find_ci(root, "lib", true);
  return lib.empty() ? std::string() : find_ci(lib + "/", name, false);
}

std::string FileTimeText(const std::string& native_path) {
  struct stat st;
  if (::stat(native_path.c_str(), &st) != 0) return {};
  char buf[64];
  std::tm tm;
  ::localtime_r(&st.st_mtime, &tm);
  std::strftime(buf, sizeof buf, "%a %b %d %H:%M:%S %Y", &tm);
  std::string s = buf;
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n')) s.pop_back();
  return s;
}

// The bounds are exclusive: 8001 to 8999 and 7001 to 7949 qualify, while 8000 and 7950 do not.
bool MessageHelpIsCheckers(int n) { return (n > 8000 && n < 9000) || (n > 7000 && n < 7950); }

std::string CompilerHelpFile(const std::string& compiler_folder, int target, bool japanese) {
  // Target 1 picks the first folder and any other value the second. The part starts with a
  // backslash, so compiler_folder should come without one.
  const std::string family = target == 1 ? "\\lib\\817\\" : "\\lib\\604\\";
  return compiler_folder + family + (japanese ? "qcc.hlp" : "qcce.hlp");
}

std::string MessageFileName(const std::string& chosen) {
  const size_t slash = chosen.find_last_of("\\/");
  const std::string name = slash == std::string::npos ? chosen : chosen.substr(slash + 1);
  // Looks for a dot in the name part alone, so "C:\a.b\msgs" still gets ".cmg", while a name with
  // any dot is returned unchanged.
  return name.find('.') == std::string::npos ? chosen + ".cmg" : chosen;
}

}  // namespace kzchkui
