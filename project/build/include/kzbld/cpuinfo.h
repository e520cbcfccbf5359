// The family's target definition file ("Pd604.def"): the debugger kinds,
// debugger variants, target libraries, monitors and monitor combinations
// that suit one chip; and the chip's key, emulator model and frequency.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kzprj {
class CPrjConfig;
}

namespace kzbld {

struct DebuggerEntry {
  uint32_t kind = 0;
  std::string variant;
  int32_t comm = 0;
  std::string device;
  std::vector<std::string> rates;
  int32_t productId = 0, protocol = 0, features = 0;
};

struct TargetLibraryEntry {
  std::string variant;
  std::vector<std::string> chips;
  int32_t kind = 0;
  std::string file;
};

struct MonitorNameEntry {
  uint32_t number = 0;
  std::string name;
  int32_t value = -1;
};

struct MonitorPart {
  std::vector<MonitorNameEntry> a, b;
  std::string text1, text2;
};

struct MonitorCombination {
  std::string name;
  int32_t value = -1;
  std::vector<MonitorNameEntry> a, b;
  int32_t condition = 0;
  std::vector<std::string> chips;
  std::vector<MonitorPart> parts;
};

struct CpuDebugInfo {
  std::vector<std::pair<uint32_t, std::string>> kindNames;
  std::vector<DebuggerEntry> debuggers;
  std::vector<TargetLibraryEntry> libraries;
  std::vector<MonitorNameEntry> monitors;
  std::vector<MonitorCombination> combinations;
  std::vector<std::pair<int, std::string>> positions;
  void clear() { *this = CpuDebugInfo(); }
};

// Reads the definition file (a native path) for the chip key: 0, or -1
// after message 8127 (no path, or no file there: "not found", with the
// path or, for no path, looked_for, the place it was looked for) or 8128
// (a file that does not parse), tables emptied. debugger_dir is the folder
// the target libraries must exist in.
int ReadCpuInfoFile(const std::string& chip_key, const std::string& path, const std::string& debugger_dir,
                    CpuDebugInfo& info, const std::string& looked_for = "");
// Item 1, item 20 (or "0"), then "*" and item 57 when it is above 1.
std::string GetCpuInfoKey(kzprj::CPrjConfig* config);
std::string GetCpuInfoKeyOf(const std::string& item1, const std::string& item20, const std::string& item57);
// "QE7310", "QE7330", "QE7210" or "" from item 1.
std::string GetEmulatorModel(kzprj::CPrjConfig* config);
std::string EmulatorModelOf(const std::string& item1);
// Item 50 as a number: 1 and the number; 0 when missing; 0 after 8068
// when it is not a number.
int GetChipItemNumber(int& number, kzprj::CPrjConfig* config);

// Item n (from 0) of a comma-separated run information text replaced by
// value; missing items before n are made empty, and the written item ends
// with a comma.
std::string SetCpuRunInfoItemText(const std::string& text, int n, const std::string& value);

// A configuration's run information: which 0 the stored text (kept in the
// project), otherwise the MCU page's edited copy; "" without one.
std::string GetCpuRunInfoText(kzprj::CPrjConfig* config, int which);
// 1 when the edited text was replaced, 0 without a configuration.
int SetCpuRunInfoText(kzprj::CPrjConfig* config, const std::string& text);
// Stored = edited (the project is marked modified) / edited = stored.
void CommitCpuRunInfo(kzprj::CPrjConfig* config);
void LoadCpuRunInfo(kzprj::CPrjConfig* config);
// Field n (from 0) of a comma-separated line; "" when there is none.
std::string GetCpuRunField(int n, const std::string& line);
// Item n of the chosen text into dst: 1, or 0 when the text or the item
// is empty.
int GetCpuRunInfoItem(int n, std::string& dst, int which, kzprj::CPrjConfig* config);
// Item n of the edited text replaced (SetCpuRunInfoItemText).
int SetCpuRunInfoItem(int n, const std::string& value, kzprj::CPrjConfig* config);

}  // namespace kzbld
