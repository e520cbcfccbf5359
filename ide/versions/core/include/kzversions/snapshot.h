// The slots' copies of the product's registry trees (the snapshot data
// file), and switching the live registry stand-in between slots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kzsettings/registry.h"
#include "kzsys/files.h"

namespace kzver {

// A key of the registry stand-in opened (or created) for full access. A key
// that is not open makes every operation -1.
class RegKey {
 public:
  RegKey(kzsettings::Registry& reg, kzsettings::Root root, std::string path, bool open_only);
  int reopen(const std::string& path);
  int is_open() const { return open_ ? 0 : -1; }
  const std::string& path() const { return path_; }
  // Subkey names and values in the store's order.
  int subkeys(std::vector<std::string>& out);
  int values(std::vector<std::pair<std::string, kzsettings::Value>>& out);
  int query(const std::string& name, kzsettings::Value& v);
  int set(const std::string& name, const kzsettings::Value& v);
  int delete_subkey(const std::string& name);
  int delete_value(const std::string& name);
  // The key's values as a value file (HKLM\ lines); -1 when it cannot be
  // written.
  int DumpValuesToFile(const std::string& path);

 private:
  kzsettings::Registry& reg_;
  kzsettings::Root root_;
  std::string path_;
  bool open_only_, open_ = false;
};

struct Slot {
  std::vector<std::string> hkcu, hklm, inst;  // lines with their line ends
  std::string comment, folder, guids;
};

class SnapshotStore {
 public:
  // version: the tool-set version of the run (0, 30, 50, 60, 70); multi:
  // the tool root is read below HKLM; program: the program's file (its
  // folder holds the slots' ID<n> folders).
  SnapshotStore(kzsettings::Registry& reg, int version = 0, int slots = 200, bool multi = false,
                std::string program = "");

  int LoadSnapshotFile(const std::string& path);
  int SaveSnapshotFile();
  int LoadWindowList(const std::string& path);
  int CopySlot(int from, int to);
  int MoveSlot(int from, int to);
  int ClearSlot(int slot);
  int IsFolderRegistered(const std::string& folder) const;
  int CountUsedSlots() const;
  void AddSlotGuid(int slot, const std::string& guid);
  void RemoveCurrentGuid(const std::string& guid);
  void PruneSlotGuids(int slot);
  std::vector<std::string> CurrentGuids() const;

  // Registry operations. A switch to another slot first saves the data
  // file with the old slot's fresh copy and the switch in hand ("#SWITCH="
  // among the header lines, which readers of the format pass over), so
  // that a kill at any later point loses nothing: the next start completes
  // it (CompleteInterruptedSwitch). Once the registry has the new slot the
  // file is saved again with the switch done, nothing in hand.
  int SwitchToSlot(int slot);
  // A switch that the last run left in hand, as loaded: completed from
  // the file's copies and saved. 1 completed, 0 none, -1 not completed
  // (it stays in hand).
  int CompleteInterruptedSwitch();
  // A setup program in hand ("#INSTALL=" slot and program) while it runs.
  // The next start takes the mark the last run left (nothing was recorded
  // of that installation): its slot, or -1 when there is none, and its
  // program; the mark is dropped and the file saved.
  void set_pending_install(int slot, const std::string& program = "") {
    pending_install_ = slot;
    pending_program_ = slot < 0 ? "" : program;
  }
  int pending_install() const { return pending_install_; }
  int pending_switch() const { return pending_switch_; }
  int TakeInterruptedInstall(std::string& program);
  int CaptureCurrentSlot();
  int ReapplySlot(int slot);
  void ClearLiveProductKeys(int slot = -1);
  int RefreshSlotFolder(int slot);
  int ReadToolRoot(const std::string& subkey, std::string& root);
  int RegisterSlotToolRoot(int version);
  int UnregisterSlotToolRoot();
  int IsToolsetRunning() const;
  int DumpRegistryTree(kzsettings::Root root, const std::string& key, std::vector<std::string>& lines, bool installer);
  int ClearRegistryTree(kzsettings::Root root, const std::string& key);
  int DumpInstallEntries(const std::string& guids, std::vector<std::string>& lines, bool clear);
  int RestoreHive(kzsettings::Root root, int slot);
  int RestoreSlotInstallEntries(int slot);
  void MoveInstallerFolders(int from, int to);

  int current() const { return current_; }
  void set_current(int slot) { current_ = slot; }
  int slot_count() const { return int(slots_.size()); }
  int file_slot_count() const { return file_slots_; }
  const int* file_version() const { return version_; }
  Slot& slot(int n) { return slots_.at(size_t(n)); }
  const Slot& slot(int n) const { return slots_.at(size_t(n)); }
  const std::string& data_file() const { return data_file_; }
  int registered_version() const { return registered_version_; }
  const std::string& registered_folder() const { return registered_folder_; }
  const std::vector<std::pair<std::string, std::string>>& window_list() const { return windows_; }

 private:
  std::string program_folder() const;
  void write_tool_root_keys(int version, const std::string& folder, bool clear);
  // The live half of a switch from the current slot to slot, whose copy
  // in the store is fresh: its keys and uninstall entries cleared, the new
  // slot's written, the installer folders moved; the new slot is current
  // once the registry has it.
  int apply_switch(int slot);
  int pending_switch_ = -1, pending_install_ = -1;
  std::string pending_program_;
  kzsettings::Registry& reg_;
  int version_[3] = {0, 0, 0};
  int toolset_version_;
  int current_ = 0;
  int file_slots_ = 0;
  bool multi_;
  std::string program_, data_file_;
  kzsys::FileStamp held_;  // the data file as last read or saved
  std::vector<Slot> slots_;
  std::vector<std::pair<std::string, std::string>> windows_;  // title prefix, class prefix
  int registered_version_ = 0;
  std::string registered_folder_;
};

}  // namespace kzver
