// The store's registry half: keys of the stand-in, dumps and clears of the
// product trees and uninstall entries, restores, the switch between slots,
// the tool-root registration and the running-tool check.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "kzsys/files.h"
#include "kzsys/trusted.h"
#include "kzversions/runner.h"
#include "kzversions/snapshot.h"
#include "kzversions/toolset.h"
#include "snapshot_util.h"

namespace kzver {

using kzsettings::Root;
using kzsettings::Status;
using kzsettings::Value;

namespace {
void report(kzsettings::Registry& reg) { show_message(reg.error()); }

std::string join(const std::string& key, const std::string& sub) { return key.empty() ? sub : key + "\\" + sub; }

// Only GUIDs of hex digits and dashes name uninstall entries we touch.
bool plain_guid(const std::string& g) {
  if (g.empty()) return false;
  for (char c : g)
    if (!std::isxdigit(static_cast<unsigned char>(c)) && c != '-') return false;
  return true;
}

bool below(const std::string& path, const std::string& key) {
  return equal_nocase(path, key) || (path.size() > key.size() && starts_nocase(path, key) && path[key.size()] == '\\');
}
}  // namespace

RegKey::RegKey(kzsettings::Registry& reg, Root root, std::string path, bool open_only)
    : reg_(reg), root_(root), open_only_(open_only) {
  reopen(path);
}

int RegKey::reopen(const std::string& path) {
  path_ = path;
  open_ = reg_.key_exists(root_, path_) == Status::ok || (!open_only_ && reg_.create_key(root_, path_) == Status::ok);
  return open_ ? 0 : -1;
}

int RegKey::subkeys(std::vector<std::string>& out) {
  out.clear();
  if (!open_) return -1;
  return reg_.subkeys(root_, path_, out) == Status::failed ? (report(reg_), -1) : 0;
}

int RegKey::values(std::vector<std::pair<std::string, Value>>& out) {
  out.clear();
  if (!open_) return -1;
  return reg_.values(root_, path_, out) == Status::failed ? (report(reg_), -1) : 0;
}

int RegKey::query(const std::string& name, Value& v) {
  if (!open_) return -1;
  const Status s = reg_.get(root_, path_, name, v);
  if (s == Status::failed) report(reg_);
  return s == Status::ok ? 0 : -1;
}

int RegKey::set(const std::string& name, const Value& v) {
  if (!open_) return -1;
  if (reg_.set(root_, path_, name, v) == Status::ok) return 0;
  report(reg_);
  return -1;
}

int RegKey::delete_subkey(const std::string& name) {
  if (!open_) return -1;
  if (reg_.delete_key(root_, join(path_, name)) != Status::failed) return 0;
  report(reg_);
  return -1;
}

int RegKey::delete_value(const std::string& name) {
  if (!open_) return -1;
  if (reg_.delete_value(root_, path_, name) != Status::failed) return 0;
  report(reg_);
  return -1;
}

int RegKey::DumpValuesToFile(const std::string& path) {
  if (!open_) return -1;
  std::vector<std::pair<std::string, Value>> vals;
  values(vals);
  std::string text;
  for (const auto& [n, v] : vals) text += FormatRegValueLine("HKLM\\", n, v);
  // Through a temporary and a rename: a failed write keeps the older file.
  return kzsys::write_file_atomic(path, text) ? 0 : -1;
}

// ---- Dumps, clears and restores --------------------------------------------

int SnapshotStore::DumpRegistryTree(Root root, const std::string& key, std::vector<std::string>& lines,
                                    bool installer) {
  RegKey k(reg_, root, key, true);
  if (k.is_open() != 0) return 0;
  const std::string prefix = installer ? "INST\\" : root == Root::local_machine ? "HKLM\\" : "HKCU\\";
  // A name that would end its line, or a value name holding the
  // separator, cannot be carried: it is named and left out.
  auto unfit = [&](const std::string& name, bool value) {
    if (name.find_first_of("\r\n") == std::string::npos && (!value || name.find(" = ") == std::string::npos))
      return false;
    show_message(text_of(kStrNameNotSaved), key + "\\" + name);
    return true;
  };
  std::vector<std::pair<std::string, Value>> vals;
  k.values(vals);
  for (const auto& [n, v] : vals)
    if (!unfit(n, true)) lines.push_back(FormatRegValueLine(prefix, n, v));
  std::vector<std::string> subs;
  k.subkeys(subs);
  for (const auto& s : subs) {
    if (unfit(s, false)) continue;
    const std::string child = join(key, s);
    lines.push_back(prefix + "[" + child + "]\n");
    DumpRegistryTree(root, child, lines, installer);
  }
  return 0;
}

int SnapshotStore::ClearRegistryTree(Root root, const std::string& key) {
  RegKey k(reg_, root, key, true);
  if (k.is_open() != 0) return 0;
  std::vector<std::pair<std::string, Value>> vals;
  k.values(vals);
  for (const auto& [n, v] : vals)
    if (k.delete_value(n) != 0) return -1;
  std::vector<std::string> subs;
  k.subkeys(subs);
  for (const auto& s : subs)
    if (k.delete_subkey(s) != 0) return -1;
  return 0;
}

int SnapshotStore::DumpInstallEntries(const std::string& guids, std::vector<std::string>& lines, bool clear) {
  std::vector<std::string> list;
  SplitList(guids, list);
  for (const auto& g : list) {
    if (!plain_guid(g)) continue;
    lines.push_back("###INST=" + g + "\n");
    DumpRegistryTree(Root::local_machine, uninstall_key(g), lines, true);
    if (clear) ClearRegistryTree(Root::local_machine, uninstall_key(g));
  }
  return 0;
}

namespace {
// Writes a slot's lines back: key lines choose the target key (only keys
// that allowed() takes), value lines set values in it.
template <class Allowed, class Entry>
void restore_lines(kzsettings::Registry& reg, Root root, const std::vector<std::string>& lines, std::string target,
                   Allowed&& allowed, Entry&& entry) {
  RegKey key(reg, root, target, false);
  bool usable = key.is_open() == 0;
  for (std::string line : lines) {
    const size_t nl = line.find('\n');
    if (nl != std::string::npos) line.resize(nl);
    if (!line.empty() && line[0] == '#') {
      std::string guid;
      usable = entry(line, guid) && key.reopen(uninstall_key(guid)) == 0;
      continue;
    }
    if (line.size() < 5) continue;
    const std::string rest = line.substr(5);
    if (!rest.empty() && rest[0] == '[') {
      const std::string path = rest.size() >= 2 ? rest.substr(1, rest.size() - 2) : "";
      usable = allowed(path) && key.reopen(path) == 0;
      continue;
    }
    std::string name;
    Value v;
    if (usable && ParseRegValueLine(rest, name, v)) key.set(name, v);
  }
}
}  // namespace

int SnapshotStore::RestoreHive(Root root, int slot) {
  if (slot < 0 || slot >= slot_count()) return -1;
  const std::string product = GetProductRegistryKey(slot);
  restore_lines(reg_, root, root == Root::local_machine ? slots_[size_t(slot)].hklm : slots_[size_t(slot)].hkcu,
                product, [](const std::string& p) { return below(p, kProductRoot); },
                [](const std::string&, std::string&) { return false; });
  return 0;
}

int SnapshotStore::RestoreSlotInstallEntries(int slot) {
  if (slot < 0 || slot >= slot_count()) return -1;
  std::string entry;
  restore_lines(
      reg_, Root::local_machine, slots_[size_t(slot)].inst, GetProductRegistryKey(slot),
      [&](const std::string& p) { return below(p, kProductRoot) || (!entry.empty() && below(p, uninstall_key(entry))); },
      [&](const std::string& line, std::string& guid) {
        guid = line.size() > 8 ? line.substr(8) : "";
        entry = plain_guid(guid) ? guid : "";
        return !entry.empty();
      });
  return 0;
}

// ---- Capture, switch, re-apply ---------------------------------------------

int SnapshotStore::CaptureCurrentSlot() {
  RefreshSlotFolder(current_);
  Slot& s = slots_[size_t(current_)];
  const std::string key = GetProductRegistryKey(current_);
  s.hkcu.clear();
  DumpRegistryTree(Root::current_user, key, s.hkcu, false);
  s.hklm.clear();
  DumpRegistryTree(Root::local_machine, key, s.hklm, false);
  s.inst.clear();
  if (!s.guids.empty()) DumpInstallEntries(s.guids, s.inst, false);
  return 0;
}

int SnapshotStore::SwitchToSlot(int slot) {
  if (slot < 0 || slot >= slot_count()) return -1;
  if (slot != current_ && IsToolsetRunning()) {
    show_message(text_of(kStrToolRunning));
    return -1;
  }
  Slot& old = slots_[size_t(current_)];
  const std::string key = GetProductRegistryKey(current_);
  old.hkcu.clear();
  DumpRegistryTree(Root::current_user, key, old.hkcu, false);
  old.hklm.clear();
  DumpRegistryTree(Root::local_machine, key, old.hklm, false);
  old.inst.clear();
  if (!old.guids.empty()) DumpInstallEntries(old.guids, old.inst, false);
  // The old slot's copy is in the data file before its live keys go (a
  // switch to the current slot itself rewrites the keys from what they
  // hold: it needs no mark).
  const bool marked = slot != current_ && !data_file_.empty();
  if (marked) {
    pending_switch_ = slot;
    if (SaveSnapshotFile() != 0) {
      pending_switch_ = -1;
      return -1;
    }
  }
  if (apply_switch(slot) != 0) return -1;
  // Done: the file says so at once, so that nothing is left in hand
  // whatever the caller does next (a dialog cancelled after the switch
  // saves nothing more).
  if (marked) SaveSnapshotFile();
  return 0;
}

int SnapshotStore::apply_switch(int slot) {
  // Every change of the switch lands in each root's file once.
  kzsettings::Registry::Batch batch(reg_);
  const std::string key = GetProductRegistryKey(current_);
  ClearRegistryTree(Root::current_user, key);
  ClearRegistryTree(Root::local_machine, key);
  std::vector<std::string> guids;
  SplitList(slots_[size_t(current_)].guids, guids);
  for (const auto& g : guids)
    if (plain_guid(g)) ClearRegistryTree(Root::local_machine, uninstall_key(g));
  RestoreHive(Root::current_user, slot);
  RestoreHive(Root::local_machine, slot);
  MoveInstallerFolders(current_, slot);
  RestoreSlotInstallEntries(slot);
  // The registry's files hold the old slot's keys until the batch is
  // written: when that fails the old slot stays current (and a switch in
  // hand stays marked in the data file for the next start).
  if (batch.commit() != Status::ok) {
    report(reg_);
    return -1;
  }
  current_ = slot;
  pending_switch_ = -1;
  return 0;
}

int SnapshotStore::CompleteInterruptedSwitch() {
  const int slot = pending_switch_;
  if (slot < 0) return 0;
  if (slot >= slot_count() || slot == current_) {
    pending_switch_ = -1;
    return 0;
  }
  // The live keys are the old slot's or already (some of) the new one's:
  // the file's copies of both are whole, so the switch is made again from
  // them, never from the live keys.
  if (apply_switch(slot) != 0) return -1;
  SaveSnapshotFile();
  return 1;
}

int SnapshotStore::TakeInterruptedInstall(std::string& program) {
  const int slot = pending_install_;
  program = pending_program_;
  if (slot < 0) return -1;
  pending_install_ = -1;
  pending_program_.clear();
  SaveSnapshotFile();
  return slot;
}

void SnapshotStore::ClearLiveProductKeys(int slot) {
  if (slot < 0) slot = current_;
  kzsettings::Registry::Batch batch(reg_);
  const std::string key = GetProductRegistryKey(slot);
  ClearRegistryTree(Root::current_user, key);
  ClearRegistryTree(Root::local_machine, key);
}

int SnapshotStore::ReapplySlot(int slot) {
  if (slot < 0 || slot >= slot_count()) return -1;
  kzsettings::Registry::Batch batch(reg_);
  ClearLiveProductKeys(slot);
  RestoreHive(Root::current_user, slot);
  RestoreHive(Root::local_machine, slot);
  RestoreSlotInstallEntries(slot);
  return 0;
}

void SnapshotStore::MoveInstallerFolders(int from, int to) {
  if (from == to) return;
  const std::string base = program_folder(), inst = GetInstallerDataFolder();
  auto ensure = [](const std::string& f) {
    if (EnsureFolder(f) == 0) return true;
    show_message(text_of(kStrSaveFolderFailed), f);
    return false;
  };
  // A file that will not move: Retry tries it again, Cancel stops.
  auto retry = [](const std::string& text) { return ask(text, kAskRetryCancel) == kAnswerRetry; };
  std::vector<std::string> list;
  SplitList(slots_[size_t(from)].guids, list);
  for (const auto& g : list) {
    if (!plain_guid(g)) continue;
    const std::string saved = base + "/ID" + std::to_string(from);
    if (!ensure(saved) || !ensure(saved + "/{" + g + "}")) return;
    if (FileExists(inst + "/{" + g + "}")) MoveFolderContents(inst + "/{" + g + "}", saved + "/{" + g + "}", retry);
  }
  SplitList(slots_[size_t(to)].guids, list);
  for (const auto& g : list) {
    if (!plain_guid(g)) continue;
    const std::string folder = inst + "/{" + g + "}";
    // The installer's data folder and those above it.
    std::error_code ec;
    std::filesystem::create_directories(inst, ec);
    if (!ensure(inst) || !ensure(folder)) return;
    const std::string saved = base + "/ID" + std::to_string(to) + "/{" + g + "}";
    if (FileExists(saved)) MoveFolderContents(saved, folder, retry);
  }
}

// ---- Tool roots ----------------------------------------------------------------

int SnapshotStore::ReadToolRoot(const std::string& subkey, std::string& root) {
  const std::string key = GetProductRegistryKey(current_) + (subkey.empty() ? "" : "\\" + subkey);
  Value v;
  if (reg_.get(multi_ ? Root::local_machine : Root::current_user, key, "KVTOOL", v) != Status::ok ||
      (v.type != kzsettings::ValueType::sz && v.type != kzsettings::ValueType::expand_sz))
    return -1;
  root = v.data;
  return 0;
}

int SnapshotStore::RefreshSlotFolder(int slot) {
  if (slot < 0 || slot >= slot_count()) return -1;
  std::string root;
  if (toolset_version_ != 0) {
    if (ReadToolRoot("", root) != 0) return -1;
    slots_[size_t(slot)].folder = root;
    return 0;
  }
  std::string joined;
  for (const char* sub : {"", "50", "60"})
    if (ReadToolRoot(sub, root) == 0) joined += (joined.empty() ? "" : "|") + root;
  slots_[size_t(slot)].folder = joined;
  return 0;
}

void SnapshotStore::write_tool_root_keys(int version, const std::string& folder, bool clear) {
  std::string key = GetProductRegistryKey(current_);
  if (key.back() != '0' && (version == 50 || version == 60 || version == 70)) key += "\\" + std::to_string(version);
  const std::string install = key + "\\Veltrix" + GetProductCode(current_) + "\\INSTALL";
  if (clear) {
    reg_.delete_value(Root::current_user, key, "KVTOOL");
    reg_.delete_value(Root::current_user, install, "INFDIR");
    return;
  }
  if (reg_.set(Root::current_user, key, "KVTOOL", Value::sz(folder)) != Status::ok) report(reg_);
  if (reg_.set(Root::current_user, install, "INFDIR", Value::sz(folder)) != Status::ok) report(reg_);
}

int SnapshotStore::RegisterSlotToolRoot(int version) {
  registered_version_ = version;
  registered_folder_ = slots_[size_t(current_)].folder;
  kzsettings::Registry::Batch batch(reg_);
  write_tool_root_keys(version, registered_folder_, false);
  return 0;
}

int SnapshotStore::UnregisterSlotToolRoot() {
  kzsettings::Registry::Batch batch(reg_);
  write_tool_root_keys(registered_version_ ? registered_version_ : toolset_version_, "", true);
  return 0;
}

int SnapshotStore::IsToolsetRunning() const {
  if (windows_.empty() || !host().windows) return 0;
  for (const Window& w : host().windows()) {
    if (w.title.empty()) continue;
    for (const auto& [title, cls] : windows_)
      if (starts_nocase(w.title, title) && (cls.empty() || starts_nocase(w.cls, cls))) return 1;
  }
  return 0;
}

}  // namespace kzver
