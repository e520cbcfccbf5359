// The per-family emulator definition file ("Pd<family>.def" in the
// family's library directory): the debuggers, the virtual CPUs (back-ends),
// the monitor and FPGA image files and which of them belong to which
// emulator and chip. tgtboot reads all of it at every start-up check;
// boardprog and lanset use the entry parsers for the keys they need.
//
// Value syntax shared by every key: blanks and tabs next to ',', '/' and
// '.' are removed first; ',' separates fields, '/' the items of a list;
// numbers are decimal (leading digits, else 0) unless a field is hex.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kztargetdef {

inline constexpr int kMaxEntries = 32;
inline constexpr int kMaxBases = 4;
inline constexpr int kMaxImages = 6;
// tgtboot reads values of up to 2048 characters (with the terminator);
// boardprog and lanset up to 255.
inline constexpr size_t kTgtbootValueSize = 2048;
inline constexpr size_t kToolValueSize = 255;

enum LinkKind : int { kLinkSerial = 0, kLinkLan = 1, kLinkUsb = 2 };
enum VcpuKind : int { kVcpuEmulator = 0, kVcpuSimulator = 1, kVcpuMonitor = 2 };

struct DebuggerEntry {
  std::string name;
  std::vector<std::string> spare;
  std::string numberText;  // the first field as written ("0": an emulator)
  int number = 0;
  int linkKind = kLinkSerial;
  std::string linkText;  // the third field, e.g. "RS/9600/38400"
  std::vector<std::string> baudRates;
  int usbProductId = -1;
  int lastFlag = 0;
  uint32_t flags = 0;  // bits 0 to 2; bit 0: the emulator needs the start-up check
};

struct VirtualCpuEntry {
  std::string name;
  std::vector<std::string> chips;
  std::string file;  // the back-end file name ("Virtual CPU File")
  int kind = kVcpuEmulator;
};

struct MonitorNameEntry {
  int key = 0;
  std::string file;  // relative to the library directory
  // The 16-bit program id, -1 when the file has none; in the copy a
  // combination makes for an FPGA image, the port number.
  int32_t programId = -1;
};

struct CombinationEntry {
  std::string emulatorName;
  std::vector<std::string> chips;
  int32_t boardId = -1;
  std::array<std::optional<MonitorNameEntry>, kMaxBases> bases;
  std::array<std::optional<MonitorNameEntry>, kMaxImages> images;
  int32_t flags = 0;

  // The references up to the first empty one, as their users walk them.
  std::vector<MonitorNameEntry> baseFiles() const;
  std::vector<MonitorNameEntry> imageFiles() const;
};

// What the debug setup says of the target, for the selection.
struct SetupChoice {
  std::string virtualCpuFile;
  int deviceKind = kLinkSerial;  // 0 serial, 1 LAN, 2 USB
};

struct TargetLists {
  std::array<int, 4> version{};
  std::vector<DebuggerEntry> debuggers;
  std::vector<VirtualCpuEntry> vcpus;
  std::vector<MonitorNameEntry> monitors;
  std::vector<CombinationEntry> combinations;
  int selectedVcpu = -1;  // index into vcpus
  int selectedDebugger = -1;  // index into debuggers
  std::string path;

  const DebuggerEntry* debugger(size_t i) const { return i < debuggers.size() ? &debuggers[i] : nullptr; }
  const VirtualCpuEntry* vcpu(size_t i) const { return i < vcpus.size() ? &vcpus[i] : nullptr; }
  const MonitorNameEntry* monitor(size_t i) const { return i < monitors.size() ? &monitors[i] : nullptr; }
  const CombinationEntry* combination(size_t i) const {
    return i < combinations.size() ? &combinations[i] : nullptr;
  }
  const VirtualCpuEntry* selectedVirtualCpu() const { return selectedVcpu < 0 ? nullptr : &vcpus[selectedVcpu]; }
  const DebuggerEntry* selectedDebuggerEntry() const {
    return selectedDebugger < 0 ? nullptr : &debuggers[selectedDebugger];
  }
  // Deletes every entry and clears the selections.
  void free();
};

// Text equality without regard to ASCII case, as the file's names compare.
bool EqualNoCase(std::string_view a, std::string_view b);

// The value with the blanks and tabs next to ',', '/' and '.' removed.
std::string NormalizeValue(std::string_view value);

// Each parser takes a raw value (normalized here); none: malformed.
std::optional<std::array<int, 4>> ParseVersion(std::string_view value);
bool VersionAccepted(const std::array<int, 4>& version);  // at least 2.0.0.0
std::optional<DebuggerEntry> ParseDebuggerEntry(std::string_view value);
std::optional<VirtualCpuEntry> ParseVirtualCpuEntry(std::string_view value, int kind);
// A file name that is absolute or climbs out with ".." is malformed.
std::optional<MonitorNameEntry> ParseMonitorNameEntry(std::string_view value);
std::optional<CombinationEntry> ParseCombinationEntry(std::string_view value,
                                                      const std::vector<MonitorNameEntry>& monitors);

// Reads the file at path into lists (freed first) and selects the virtual
// CPU whose file is the setup's and the debugger of its name and the
// setup's link kind. 0, or -1 when the path is empty, the file is missing,
// its version refused, or no virtual CPU or debugger fits (the lists then
// hold what was read up to the failure).
int ReadTargetDefinition(TargetLists& lists, const std::string& chipKey, const std::string& path,
                         const SetupChoice& setup, size_t valueSize = kTgtbootValueSize);

// The loaders' definition files below root (the tool root's lib/): for
// each family code, <root>/<code>/Pd<code>.def. When none of them exists,
// the path of the first family's (the file the tool root must hold) for a
// "not found" message; "" when at least one exists.
std::string MissingDefinitionFile(const std::string& root, const std::vector<std::string>& codes,
                                  const std::string& firstFamily = "604");

// The connected emulator, for the choice of a combination.
struct EmulatorState {
  std::string model;  // the emulator model name
  bool flagA = false, flagB = false, flagC = false;  // board status flags
};
// True for the chip series whose combinations match board status flags.
bool IsFlagSeries(std::string_view series);
// The chip key: chip item 1 followed by item 20, "0" when that is absent.
std::string MakeChipKey(std::string_view item1, const std::optional<std::string>& item20);
// The first combination for the emulator's model and the chip key; for the
// flag series also one whose flags fit the board flags. chipSeries is chip
// item 1. None: nullptr.
const CombinationEntry* SelectCombination(const TargetLists& lists, std::string_view chipSeries,
                                          std::string_view chipKey, const EmulatorState& emulator);

}  // namespace kztargetdef
