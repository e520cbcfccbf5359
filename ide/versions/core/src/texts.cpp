// Texts, files and drives of the tool-version manager: hex texts, value
// lines, separated lists, wildcard listings, moves, and the mount table.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "kzsys/wildcard.h"
#include "kzversions/toolset.h"

namespace kzver {

namespace fs = std::filesystem;

// Shifts in four bits per character, so "1F" gives 1 * 16 + 15 = 31. A null text gives 0, and a
// character that is no hex digit counts as a zero digit instead of ending the scan. Beyond eight
// digits the leading ones drop out of the 32 bits.
uint32_t ParseHexText(const char* text) {
  uint32_t n = 0;
  if (!text) return 0;
  for (const char* p = text; *p; ++p) {
    const char c = *p;
    const uint32_t d = c >= '0' && c <= '9' ? uint32_t(c - '0')
                       : c >= 'a' && c <= 'f' ? uint32_t(c - 'a' + 10)
                       : c >= 'A' && c <= 'F' ? uint32_t(c - 'A' + 10)
                                              : 0;
    n = (n << 4) + d;
  }
  return n;
}

namespace {

std::string to_hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  // As a signed char, a byte from 0x80 up could be negative and index outside the digits.
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Reverses to_hex, two digits to the byte. A last digit without a partner is dropped.
std::string from_hex(const std::string& text) {
  std::string out;
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    const char pair[3] = {text[i], text[i + 1], 0};
    out += static_cast<char>(ParseHexText(pair));
  }
  return out;
}

// Chooses between the readable and the hex form of a text value, since a line feed in the data
// would end its line early. Bytes from 0x80 up pass, so UTF-8 text stays readable.
bool plain(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20) return false;
  return true;
}

}  // namespace

// Reads back what FormatRegValueLine writes after its prefix. In "Dir = S /opt" the separator is
// at 3, the letter at 6 and the data at 8. Without " = " it returns false and leaves name and
// value untouched.
bool ParseRegValueLine(const std::string& line, std::string& name, kzsettings::Value& value) {
  const size_t eq = line.find(" = ");
  if (eq == std::string::npos) return false;
  name = line.substr(0, eq);
  const char letter = eq + 3 < line.size() ? line[eq + 3] : 0;
  const std::string data = eq + 5 <= line.size() ? line.substr(eq + 5) : std::string();
  switch (letter) {
    case 'S': value = kzsettings::Value::sz(data); break;
    case 'E': value = kzsettings::Value::expand_sz(data); break;
    case 's': value = kzsettings::Value::sz(from_hex(data)); break;
    case 'e': value = kzsettings::Value::expand_sz(from_hex(data)); break;
    case 'B': value = kzsettings::Value::binary(from_hex(data)); break;
    case 'M': {
      const std::string bytes = from_hex(data);
      std::vector<std::string> items;
      size_t at = 0;
      // The bytes 61 00 62 00 00 give "a" at 0 and "b" at 2; at 4 the NUL comes at once and ends
      // the list. Data that stops without a NUL still yields its last item.
      while (at < bytes.size()) {
        const size_t z = bytes.find('\0', at);
        if (z == at) break;  // the closing NUL
        items.push_back(bytes.substr(at, z == std::string::npos ? std::string::npos : z - at));
        if (z == std::string::npos) break;
        at = z + 1;
      }
      value = kzsettings::Value::multi_sz(std::move(items));
      break;
    }
    // Numbers, written with the letter D, land here: "D 1F" gives 31. A line that ends right after
    // " = " has letter 0 and gives the number 0.
    default: value = kzsettings::Value::dword(ParseHexText(data.c_str())); break;
  }
  return true;
}

std::string FormatRegValueLine(const std::string& prefix, const std::string& name, const kzsettings::Value& v) {
  using T = kzsettings::ValueType;
  std::string letter_data;
  switch (v.type) {
    case T::sz: letter_data = plain(v.data) ? "S " + v.data : "s " + to_hex(v.data); break;
    case T::expand_sz: letter_data = plain(v.data) ? "E " + v.data : "e " + to_hex(v.data); break;
    case T::binary: letter_data = "B " + to_hex(v.data); break;
    case T::multi_sz: {
      std::string bytes;
      // The extra NUL after the last item is what stops the loop in ParseRegValueLine.
      for (const auto& i : v.items) bytes += i + '\0';
      bytes += '\0';
      letter_data = "M " + to_hex(bytes);
      break;
    }
    default: {
      char b[16];
      std::snprintf(b, sizeof b, "D %X", v.number);
      letter_data = b;
    }
  }
  return prefix + name + " = " + letter_data + "\n";
}

int JoinList(const std::vector<std::string>& list, std::string& out) {
  out.clear();
  for (size_t i = 0; i < list.size(); ++i) out += (i ? ";" : "") + list[i];
  return int(list.size());
}

// "a;;b" gives three entries, the middle one empty, but "a;" gives just "a", because the loop ends
// once nothing is left.
int SplitList(const std::string& text, std::vector<std::string>& out) {
  out.clear();
  std::string rest = text;
  while (!rest.empty()) {
    const size_t semi = rest.find(';');
    if (semi == std::string::npos) {
      out.push_back(rest);
      break;
    }
    out.push_back(rest.substr(0, semi));
    rest.erase(0, semi + 1);
  }
  return int(out.size());
}

void TokenList::SetText(const char* t) {
  if (!t) return;
  text = t;
  tokens.clear();
}

// Appends to tokens and eats up text as it goes: "x--y" split at "--" leaves tokens x and y, with
// text holding "y". SetText has to come before another Split, or "y" is added again.
void TokenList::Split(const std::string& separator) {
  // An empty separator would be found at 0 forever.
  if (separator.empty()) return;
  size_t at;
  while ((at = text.find(separator)) != std::string::npos) {
    tokens.push_back(text.substr(0, at));
    text.erase(0, at + separator.size());
  }
  tokens.push_back(text);
}

// out receives bare names without the folder, in the order readdir delivers them. A folder that
// cannot be opened gives 0, just like one without a match.
int ListFiles(const std::string& pattern, std::vector<std::string>& out) {
  out.clear();
  const size_t slash = pattern.rfind('/');
  // A slash at 0 is kept, since cutting it would turn the root folder into an empty name.
  const std::string dir = slash == std::string::npos ? "." : pattern.substr(0, slash == 0 ? 1 : slash);
  const std::string name = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  DIR* d = ::opendir(dir.c_str());
  if (!d) return 0;
  while (const dirent* e = ::readdir(d))
    if (kzsys::wildcard_match(name, e->d_name)) out.push_back(e->d_name);
  ::closedir(d);
  return int(out.size());
}

// stat follows symbolic links, so a link whose target is gone counts as not existing. Folders
// count as existing.
bool FileExists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

// Returns 1 for success, while EnsureFolder returns 0 for it, so the two cannot be swapped without
// changing the caller's test.
int MakeFolder(const std::string& path) { return ::mkdir(path.c_str(), 0755) == 0 ? 1 : 0; }

int EnsureFolder(const std::string& path) {
  if (FileExists(path)) return 0;
  // EEXIST counts as success because another process may create the folder between the check and
  // this call.
  if (::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return 0;
  return -1;
}

namespace {
bool copy_then_delete(const std::string& from, const std::string& to) {
  std::error_code ec;
  // A folder where the entry goes is refused, never copied into (nor
  // merged with a folder of the same name): the entry stays where it is.
  if (fs::is_directory(to, ec)) {
    errno = EISDIR;
    return false;
  }
  // The source is removed after the copy has succeeded, so a failed copy leaves it in place.
  fs::copy(from, to, fs::copy_options::overwrite_existing | fs::copy_options::recursive, ec);
  if (ec) return false;
  return fs::remove_all(from, ec) != static_cast<std::uintmax_t>(-1) && !ec;
}
}  // namespace

// rename cannot cross file systems; the copy takes over there. A source that is gone while the
// target exists counts as already moved.
int MoveOneFile(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return 0;
  if (!FileExists(from) && FileExists(to)) return 0;
  return copy_then_delete(from, to) ? 0 : -1;
}

// The names are collected before the first move, so the folder is not read while it changes. When
// this returns -1, entries moved so far stay in the target.
int MoveFolderContents(const std::string& from, const std::string& to,
                       const std::function<bool(const std::string&)>& retry) {
  std::vector<std::string> names;
  ListFiles(from + "/*.*", names);
  for (const auto& n : names) {
    if (n == "." || n == "..") continue;
    const std::string src = from + "/" + n, dst = to + "/" + n;
    // Cleared so that the message cannot name an error left from an earlier call.
    errno = 0;
    if (MoveOneFile(src, dst) == 0) continue;
    const int e = errno;
    const char* ename = e == ENOENT ? "ENOENT" : e == EACCES ? "EACCES" : e == EINVAL ? "EINVAL" : "";
    char text[4096];
    std::snprintf(text, sizeof text, "Error: Install inf. move(%s)\r\nsrc =(%s) to \r\ndest=(%s)", ename, n.c_str(),
                  to.c_str());
    // Goes on until the copy works or retry returns false. Without a callback the first failure
    // ends the whole move.
    for (;;) {
      if (!retry || !retry(text)) return -1;
      if (copy_then_delete(src, dst)) break;
    }
  }
  return 0;
}

// An empty text becomes "/", so a path built on an empty root starts at the root folder.
std::string AddTrailingSeparator(std::string text) {
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

std::string KeepFileName(const std::string& text) {
  const size_t at = text.find_last_of("/\\");
  return at == std::string::npos ? text : text.substr(at + 1);
}

namespace {
// The file system is tested before the device, or a disc on /dev/sr0 would count as Fixed.
// ListDrives and FindCdRomDrive compare these words literally.
std::string drive_type(const std::string& fstype, const std::string& device) {
  if (fstype == "iso9660" || fstype == "udf") return "CD-ROM";
  if (fstype == "nfs" || fstype == "nfs4" || fstype == "cifs" || fstype == "smb3" || fstype == "sshfs" ||
      fstype == "fuse.sshfs")
    return "Remote";
  if (fstype == "tmpfs" || fstype == "ramfs") return "RAM-Disk";
  if (fstype == "vfat" || fstype == "exfat") return device.find("/dev/sd") == 0 ? "Removable" : "Fixed";
  if (device.rfind("/dev/", 0) == 0 || fstype == "overlay" || fstype == "ext4" || fstype == "xfs" || fstype == "btrfs")
    return "Fixed";
  return "Unknown";
}
// "\040" and the like of the mounts table.
std::string unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // In "/my\040disk" the octal 040 is 32, a blank. The digits are checked first, so stoi cannot
    // throw.
    if (s[i] == '\\' && i + 3 < s.size()) {
      const std::string oct = s.substr(i + 1, 3);
      if (oct.size() == 3 && oct.find_first_not_of("01234567") == std::string::npos) {
        out += static_cast<char>(std::stoi(oct, nullptr, 8));
        i += 3;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}
}  // namespace

std::vector<Drive> ListDrives(const std::string& mounts) {
  std::vector<Drive> out;
  std::ifstream in(mounts);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string device, point, fstype;
    if (!(w >> device >> point >> fstype)) continue;
    // Unescaping waits until the line is split, as a restored blank would break the mount point in
    // two.
    out.push_back({unescape(point), drive_type(fstype, device)});
  }
  return out;
}

// out is filled whatever the mode; the index of the last fixed or CD-ROM entry is worked out for
// mode 1. There, -1 means that neither type is mounted.
int ListDrives(int mode, std::vector<Drive>& out, const std::string& mounts) {
  out = ListDrives(mounts);
  if (mode != 1) return -1;
  int last = -1;
  for (size_t i = 0; i < out.size(); ++i)
    if (out[i].type == "Fixed" || out[i].type == "CD-ROM") last = int(i);
  return last;
}

// start is an index into the mount list, not a drive number. root keeps its value when 0 is
// returned.
int FindCdRomDrive(size_t start, std::string& root, const std::string& mounts) {
  const auto drives = ListDrives(mounts);
  for (size_t i = start; i < drives.size(); ++i)
    if (drives[i].type == "CD-ROM") {
      root = drives[i].root;
      return 1;
    }
  return 0;
}

// The names are tried in the order given and the first existing one wins. It is appended as it
// stands, so a folder in prefix needs its trailing separator.
int FindEditorControlFile(std::string& prefix) {
  for (const char* name : {"editctl4.ocx", "editctl.ocx", "editctl2.ocx"})
    if (FileExists(prefix + name)) {
      prefix += name;
      return 1;
    }
  return 0;
}

}  // namespace kzver
