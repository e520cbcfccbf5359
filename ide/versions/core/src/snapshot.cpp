// The snapshot data file and its store: slot sections of registry lines,
// folder texts, comments and GUID lists; the window list file.
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "kzsys/files.h"
#include "kzsys/save.h"
#include "kzversions/runner.h"
#include "kzversions/snapshot.h"
#include "kzversions/toolset.h"
#include "snapshot_util.h"

namespace kzver {

bool starts_nocase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

bool equal_nocase(const std::string& a, const std::string& b) { return a.size() == b.size() && starts_nocase(a, b); }

SnapshotStore::SnapshotStore(kzsettings::Registry& reg, int version, int slots, bool multi, std::string program)
    : reg_(reg), toolset_version_(version), multi_(multi), program_(std::move(program)), slots_(size_t(slots)) {
  if (program_.empty()) program_ = program_path();
}

namespace {
bool read_line(std::ifstream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  return true;
}
int number_after(const std::string& line, size_t prefix) { return std::atoi(line.c_str() + prefix); }
}  // namespace

int SnapshotStore::LoadSnapshotFile(const std::string& path) {
  data_file_ = path;
  pending_switch_ = pending_install_ = -1;
  pending_program_.clear();
  // The file as read, taken before the read: a save refuses to write over
  // another program's file.
  held_ = {};
  kzsys::stamp_path(path, held_);
  std::ifstream in(path, std::ios::binary);
  if (!in) return -1;
  std::string line;
  bool bad = !read_line(in, line);
  if (!bad && line.rfind("#FILEVERSION=", 0) == 0) {
    int v[3] = {-1, -1, -1};
    const char* p = line.c_str() + 13;
    for (int i = 0; i < 3; ++i) {
      if (i > 0) {
        if (*p != '.') break;
        ++p;
      }
      if (!std::isdigit(static_cast<unsigned char>(*p))) break;
      v[i] = *p - '0';
      ++p;
    }
    // Each part is one digit: "10.0.0" and "1.0" are bad.
    if (v[0] < 0 || v[1] < 0 || v[2] < 0) bad = true;
    else std::memcpy(version_, v, sizeof v);
    if (!bad) bad = !read_line(in, line);
  }
  if (!bad && line.rfind("#MAXID=", 0) == 0) {
    file_slots_ = number_after(line, 7);
    bad = !read_line(in, line);
  }
  if (bad || line.rfind("#CID=", 0) != 0) {
    current_ = 0;
    return -1;
  }
  current_ = number_after(line, 5);
  if (current_ < 0 || current_ >= slot_count()) current_ = 0;
  int slot = -1;
  while (read_line(in, line)) {
    if (line.rfind("##ID=", 0) == 0) {
      slot = number_after(line, 5);
      break;
    }
    // What the last run had in hand when it ended.
    if (line.rfind("#SWITCH=", 0) == 0) pending_switch_ = number_after(line, 8);
    else if (line.rfind("#INSTALL=", 0) == 0) {
      pending_install_ = number_after(line, 9);
      const size_t blank = line.find(' ', 9);
      pending_program_ = blank == std::string::npos ? "" : line.substr(blank + 1);
      pending_program_ = pending_program_.substr(0, pending_program_.find_first_of("\r\n"));
    }
  }
  while (slot >= 0) {
    // A section out of range ends the loading.
    if (slot >= slot_count()) break;
    Slot& s = slots_[size_t(slot)];
    int next = -1;
    while (read_line(in, line)) {
      if (line.rfind("##ID=", 0) == 0) {
        next = number_after(line, 5);
        break;
      }
      if (line.rfind("###FOLDER=", 0) == 0) s.folder = line.substr(10);
      else if (line.rfind("###COMMENT=", 0) == 0) s.comment = line.substr(11);
      else if (line.rfind("###GUID=", 0) == 0) s.guids = line.substr(8);
      else if (line.rfind("###INST=", 0) == 0 || line.rfind("INST\\", 0) == 0) s.inst.push_back(line + "\n");
      else if (line.rfind("HKCU\\", 0) == 0) s.hkcu.push_back(line + "\n");
      else if (line.rfind("HKLM\\", 0) == 0) s.hklm.push_back(line + "\n");
    }
    slot = next;
  }
  return 0;
}

int SnapshotStore::SaveSnapshotFile() {
  const size_t dot = data_file_.rfind('.'), slash = data_file_.rfind('/');
  const std::string backup = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                 ? data_file_.substr(0, dot) + ".bak"
                                 : data_file_ + ".bak";
  std::string text;
  char b[64];
  std::snprintf(b, sizeof b, "#FILEVERSION=%d.%d.%d\n#MAXID=%d\n#CID=%d\n", version_[0], version_[1], version_[2],
                slot_count(), current_);
  text += b;
  if (pending_switch_ >= 0) text += "#SWITCH=" + std::to_string(pending_switch_) + "\n";
  if (pending_install_ >= 0)
    text += "#INSTALL=" + std::to_string(pending_install_) +
            (pending_program_.empty() ? "" : " " + pending_program_.substr(0, pending_program_.find_first_of("\r\n"))) +
            "\n";
  // One line each: a comment keeps its line breaks as "|", the other
  // texts end at their first line break (as loading reads them).
  auto field = [&](const char* prefix, std::string v, bool comment) {
    if (comment) {
      std::string c;
      for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\r' && i + 1 < v.size() && v[i + 1] == '\n') continue;
        c += v[i] == '\n' || v[i] == '\r' ? '|' : v[i];
      }
      v = c;
    } else {
      v = v.substr(0, v.find_first_of("\r\n"));
    }
    text += prefix + v + "\n";
  };
  for (int i = 0; i < slot_count(); ++i) {
    const Slot& s = slots_[size_t(i)];
    text += "##ID=" + std::to_string(i) + "\n";
    field("###FOLDER=", s.folder, false);
    field("###COMMENT=", s.comment, true);
    field("###GUID=", s.guids, false);
    for (const auto* list : {&s.hkcu, &s.hklm, &s.inst})
      for (const auto& l : *list) text += l;
  }
  // Under the folder's turn: refused when another program replaced the
  // file since it was read; the old file becomes the backup by a second
  // name (it stays the data file until the rename), then the new text is
  // written beside it and renamed over it, so a kill or a full disk at any
  // point leaves the data file whole, the old or the new.
  kzsys::FolderTurn turn(data_file_);
  kzsys::FileStamp now;
  if (!kzsys::stamp_path(data_file_, now)) {
    show_message("File Open error", data_file_);
    return -1;
  }
  if (!(now == held_)) {
    show_message(text_of(kStrChangedNotSaved), data_file_);
    return -1;
  }
  if (now.exists) {
    std::remove(backup.c_str());
    if (::link(data_file_.c_str(), backup.c_str()) != 0) {
      // (a file system without hard links: a copy)
      std::string old;
      if (kzsys::read_file(data_file_, old)) kzsys::write_file_atomic(backup, old, true, 0644);
    }
    // (the second name is a change of the file's status: still the file read)
    kzsys::stamp_path(data_file_, held_);
  }
  if (kzsys::save_document(data_file_, text, held_, false, 0644) != kzsys::SaveResult::saved) {
    show_message("File Open error", data_file_);
    return -1;
  }
  return 0;
}

int SnapshotStore::LoadWindowList(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return -1;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    const size_t br = line.find('[');
    if (br == std::string::npos) {
      windows_.push_back({line, ""});
    } else {
      std::string cls = line.substr(br + 1);
      if (!cls.empty()) cls.pop_back();
      windows_.push_back({line.substr(0, br), cls});
    }
  }
  return 0;
}

int SnapshotStore::CopySlot(int from, int to) {
  if (from < 0 || to < 0 || from >= slot_count() || to >= slot_count()) return -1;
  if (from != to) slots_[size_t(to)] = slots_[size_t(from)];
  return 0;
}

int SnapshotStore::MoveSlot(int from, int to) {
  if (CopySlot(from, to) != 0) return -1;
  if (from != to) slots_[size_t(from)] = Slot{};
  return 0;
}

int SnapshotStore::ClearSlot(int slot) {
  if (slot < 0 || slot >= slot_count()) return -1;
  slots_[size_t(slot)] = Slot{};
  return 0;
}

namespace {
std::string without_trailing(std::string s) {
  while (!s.empty() && (s.back() == '\\' || s.back() == '/')) s.pop_back();
  return s;
}
std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at <= text.size()) {
    const size_t n = std::min(text.find(sep, at), text.size());
    out.push_back(text.substr(at, n - at));
    at = n + 1;
  }
  return out;
}
}  // namespace

int SnapshotStore::IsFolderRegistered(const std::string& folder) const {
  const std::string want = without_trailing(folder);
  for (const Slot& s : slots_) {
    if (s.folder.empty()) continue;
    for (const auto& f : split(s.folder, '|'))
      if (equal_nocase(without_trailing(f), want)) return 1;
  }
  return 0;
}

int SnapshotStore::CountUsedSlots() const {
  int n = 0;
  for (const Slot& s : slots_) n += s.folder.empty() ? 0 : 1;
  return n;
}

void SnapshotStore::AddSlotGuid(int slot, const std::string& guid) {
  if (slot < 0 || slot >= slot_count() || guid.empty()) return;
  std::vector<std::string> list;
  SplitList(slots_[size_t(slot)].guids, list);
  for (const auto& g : list)
    if (equal_nocase(g, guid)) return;
  list.push_back(guid);
  JoinList(list, slots_[size_t(slot)].guids);
}

void SnapshotStore::RemoveCurrentGuid(const std::string& guid) {
  Slot& s = slots_[size_t(current_)];
  std::vector<std::string> list;
  SplitList(s.guids, list);
  for (auto it = list.begin(); it != list.end(); ++it)
    if (equal_nocase(*it, guid)) {
      list.erase(it);
      JoinList(list, s.guids);
      if (list.empty()) s.folder.clear(), s.comment.clear();
      return;
    }
}

void SnapshotStore::PruneSlotGuids(int slot) {
  if (slot < 0 || slot >= slot_count()) return;
  std::vector<std::string> list, kept;
  SplitList(slots_[size_t(slot)].guids, list);
  for (const auto& g : list)
    if (FileExists(GetInstallerDataFolder() + "/{" + g + "}")) kept.push_back(g);
  JoinList(kept, slots_[size_t(slot)].guids);
}

std::vector<std::string> SnapshotStore::CurrentGuids() const {
  std::vector<std::string> list;
  SplitList(slots_[size_t(current_)].guids, list);
  return list;
}

std::string SnapshotStore::program_folder() const {
  const size_t at = program_.rfind('/');
  return at == std::string::npos ? std::string(".") : program_.substr(0, at);
}

}  // namespace kzver
