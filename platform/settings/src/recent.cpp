// The recent-file list.
#include "kzsettings/recent.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "kzsettings/profile.h"

namespace kzsettings {

namespace {

// Both separators count as one wherever paths are compared or cut, so "C:\a/b" and "c:/A\b" match
// in same_folder.
bool is_sep(char c) { return c == '\\' || c == '/'; }

bool same_folder(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const char x = a[i], y = b[i];
    if (is_sep(x) && is_sep(y)) continue;
    // The cast is needed because tolower is undefined for negative values, which a plain char
    // holds for bytes above 0x7F.
    if (std::tolower(static_cast<unsigned char>(x)) != std::tolower(static_cast<unsigned char>(y))) return false;
  }
  return true;
}

// The length of the root: "C:\", "\\server\share\" or "/".
size_t root_length(const std::string& p) {
  // "C:name", with no separator after the colon, has no root and gives 0.
  if (p.size() >= 3 && p[1] == ':' && is_sep(p[2])) return 3;
  if (p.size() >= 2 && is_sep(p[0]) && is_sep(p[1])) {
    // Runs past the server and share names with their separators: "\\srv\share\x" gives 12.
    // Without a second separator the whole text is the root.
    size_t n = 2, seps = 0;
    while (n < p.size() && seps < 2) seps += is_sep(p[n++]) ? 1 : 0;
    return n;
  }
  return !p.empty() && is_sep(p[0]) ? 1 : 0;
}

}  // namespace

std::string AbbreviatePath(const std::string& path, int max) {
  // A max of 0 or less turns shortening off.
  if (max <= 0 || static_cast<int>(path.size()) <= max) return path;
  const size_t last = path.find_last_of("\\/");
  const std::string name = last == std::string::npos ? path : path.substr(last + 1);
  const size_t root = root_length(path);
  const char sep = last == std::string::npos ? '\\' : path[last];
  // Drop leading components after the root until the rest fits.
  for (size_t from = root; from <= (last == std::string::npos ? 0 : last);) {
    const size_t next = path.find_first_of("\\/", from);
    if (next == std::string::npos) break;
    // With "C:\a\bb\file.txt" and max 15, the first try "C:\...\bb\file.txt" has 18 characters,
    // the next, "C:\...\file.txt", has 15 and is returned. With max 14 neither fits and the bare
    // name is left.
    const std::string t = path.substr(0, root) + "..." + sep + path.substr(next + 1);
    if (static_cast<int>(t.size()) <= max) return t;
    from = next + 1;
  }
  // The name is returned uncut, even when it is longer than max.
  return name;
}

RecentFileList::RecentFileList(int firstOffset, std::string section, std::string entryFormat, int size,
                                       int maxDisplay)
    : offset_(firstOffset), section_(std::move(section)), format_(std::move(entryFormat)), maxDisplay_(maxDisplay) {
  // The number of slots is fixed from here on; an empty string marks an unused slot.
  entries_.resize(static_cast<size_t>(std::clamp(size, 0, kMaxSize)));
}

const std::string& RecentFileList::Entry(int i) const {
  // Static, so the reference returned for an index out of range stays valid.
  static const std::string none;
  return i >= 0 && i < GetSize() ? entries_[static_cast<size_t>(i)] : none;
}

void RecentFileList::Add(const std::string& path) {
  if (entries_.empty() || path.empty()) return;
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const std::string& e) { return same_folder(e, path); });
  // A path not yet listed takes over the last slot, dropping the oldest entry when the list is
  // full.
  if (it == entries_.end()) it = entries_.end() - 1;
  // Moves the found slot to the front and the ones before it down by one: a,b,c,d with c found
  // becomes c,a,b,d.
  std::rotate(entries_.begin(), it, it + 1);
  entries_.front() = path;
}

void RecentFileList::Remove(int i) {
  if (i < 0 || i >= GetSize()) return;
  entries_.erase(entries_.begin() + i);
  // Refills the end so that the slot count stays the same and the used entries stay together.
  entries_.emplace_back();
}

std::string RecentFileList::key(int i) const {
  char k[64];
  // Key numbers start at 1. The format must hold one int conversion and no other; a result over 63
  // characters is cut.
  std::snprintf(k, sizeof k, format_.c_str(), i + 1);
  return k;
}

void RecentFileList::ReadList(kzsettings::Profile& p) {
  // The entries are the model's texts (code page 932); the store's are UTF-8.
  for (int i = 0; i < GetSize(); ++i) entries_[static_cast<size_t>(i)] = p.get_string_cp932(section_, key(i));
}

void RecentFileList::WriteList(kzsettings::Profile& p) const {
  for (int i = 0; i < GetSize(); ++i) {
    const std::string& e = entries_[static_cast<size_t>(i)];
    // Unused slots are passed on too, with a null text, so every key of the list gets a call.
    if (!e.empty()) p.write_string_cp932(section_, key(i).c_str(), e.c_str());
    else p.write_string(section_, key(i).c_str(), nullptr);
  }
}

namespace {

std::string display_name(const std::string& e, const std::string& currentDir, int max) {
  const size_t last = e.find_last_of("\\/");
  // The compared folder keeps its final separator, so currentDir must end in one to match.
  if (last != std::string::npos && !currentDir.empty() && same_folder(e.substr(0, last + 1), currentDir))
    return AbbreviatePath(e.substr(last + 1), max);
  return AbbreviatePath(e, max);
}

std::string menu_text(int number, const std::string& name) {
  // Only the last digit becomes the mnemonic: entry 10 starts with "&0 ".
  std::string t = "&" + std::to_string(number % 10) + " ";
  // A single '&' would mark a mnemonic, so "R&D" becomes "R&&D".
  for (char c : name) t += c == '&' ? std::string("&&") : std::string(1, c);
  return t;
}

}  // namespace

bool RecentFileList::GetDisplayName(std::string& out, int i, const std::string& currentDir) const {
  const std::string& e = Entry(i);
  // On false, out keeps its old text.
  if (e.empty()) return false;
  out = display_name(e, currentDir, maxDisplay_);
  return true;
}

std::vector<std::string> RecentFileList::MenuTexts(const std::string& currentDir) const {
  std::vector<std::string> out;
  std::string name;
  // Ends at the first empty slot. With offset_ 4 the first entry is numbered 5.
  for (int i = 0; i < GetSize() && GetDisplayName(name, i, currentDir); ++i) out.push_back(menu_text(i + 1 + offset_, name));
  return out;
}

std::vector<std::string> RecentFileList::MenuTexts(const std::string& currentDir,
                                                   const std::function<std::string(const std::string&)>& shown) const {
  std::vector<std::string> out;
  // The stored entry decides where the list ends, not the text that shown returns for it.
  for (int i = 0; i < GetSize() && !Entry(i).empty(); ++i)
    out.push_back(menu_text(i + 1 + offset_, display_name(shown(Entry(i)), currentDir, maxDisplay_)));
  return out;
}

}  // namespace kzsettings
