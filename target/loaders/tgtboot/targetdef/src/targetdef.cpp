// Reading the emulator definition file: value normalization, the entry
// parsers, the read in series order and the two selections.
#include "kztargetdef/targetdef.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "kzsettings/ini.h"

namespace kztargetdef {
namespace {

bool IsSeparator(char c) { return c == ',' || c == '/' || c == '.'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> items;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      items.emplace_back(text.substr(start));
      return items;
    }
    items.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
}

// Leading decimal digits (with a sign), anything else 0.
int Decimal(const std::string& text) { return std::atoi(text.c_str()); }

// A "%X" scan: empty gives -1; a text that does not scan, none.
std::optional<int32_t> HexOrEmpty(const std::string& text) {
  if (text.empty()) return -1;
  unsigned value = 0;
  if (std::sscanf(text.c_str(), "%X", &value) != 1) return std::nullopt;
  return static_cast<int32_t>(value);
}

bool SafeRelativeFile(const std::string& file) {
  if (file.empty()) return false;
  if (file[0] == '/' || file[0] == '\\') return false;
  if (file.size() > 1 && file[1] == ':') return false;
  size_t start = 0;
  while (start <= file.size()) {
    size_t end = file.find_first_of("/\\", start);
    if (end == std::string::npos) end = file.size();
    if (file.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

const MonitorNameEntry* FindMonitor(const std::vector<MonitorNameEntry>& monitors, int key) {
  for (const auto& m : monitors)
    if (m.key == key) return &m;
  return nullptr;
}

template <size_t N>
std::vector<MonitorNameEntry> Prefix(const std::array<std::optional<MonitorNameEntry>, N>& refs) {
  std::vector<MonitorNameEntry> out;
  for (const auto& r : refs) {
    if (!r) break;
    out.push_back(*r);
  }
  return out;
}

}  // namespace

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::vector<MonitorNameEntry> CombinationEntry::baseFiles() const { return Prefix(bases); }
std::vector<MonitorNameEntry> CombinationEntry::imageFiles() const { return Prefix(images); }

void TargetLists::free() {
  version = {};
  debuggers.clear();
  vcpus.clear();
  monitors.clear();
  combinations.clear();
  selectedVcpu = selectedDebugger = -1;
}

std::string NormalizeValue(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (IsBlank(c)) {
      size_t j = i;
      while (j < value.size() && IsBlank(value[j])) ++j;
      bool afterSeparator = out.empty() ? false : IsSeparator(out.back());
      bool beforeSeparator = j < value.size() && IsSeparator(value[j]);
      if (!afterSeparator && !beforeSeparator) out.append(value.substr(i, j - i));
      i = j - 1;
      continue;
    }
    out.push_back(c);
  }
  return out;
}

std::optional<std::array<int, 4>> ParseVersion(std::string_view value) {
  auto parts = Split(NormalizeValue(value), '.');
  if (parts.size() < 4) return std::nullopt;
  std::array<int, 4> version{};
  for (size_t i = 0; i < 4; ++i) {
    if (parts[i].empty()) return std::nullopt;
    version[i] = Decimal(parts[i]);
  }
  return version;
}

bool VersionAccepted(const std::array<int, 4>& version) {
  static constexpr std::array<int, 4> kLowest{2, 0, 0, 0};
  return version >= kLowest;
}

std::optional<DebuggerEntry> ParseDebuggerEntry(std::string_view value) {
  auto fields = Split(NormalizeValue(value), ',');
  if (fields.size() < 3) return std::nullopt;
  DebuggerEntry e;
  e.numberText = fields[0];
  e.number = Decimal(fields[0]);
  e.name = fields[1];
  e.linkText = fields[2];
  auto items = Split(fields[2], '/');
  const std::string& kind = items[0];
  e.linkKind = kind == "LAN" ? kLinkLan : kind == "USB" ? kLinkUsb : kLinkSerial;
  // The items after the kind: the baud rates of a serial link, a list whose
  // last item is the product id of a USB link.
  if (items.size() > 1) {
    if (e.linkKind == kLinkSerial)
      e.baudRates.assign(items.begin() + 1, items.end());
    else if (e.linkKind == kLinkUsb)
      e.usbProductId = Decimal(items.back());
  }
  for (size_t i = 3; i < fields.size(); ++i) {
    int n = Decimal(fields[i]);
    if (n != 0 && i - 3 < 3) e.flags |= 1u << (i - 3);
    e.lastFlag = n;
  }
  return e;
}

std::optional<VirtualCpuEntry> ParseVirtualCpuEntry(std::string_view value, int kind) {
  auto fields = Split(NormalizeValue(value), ',');
  if (fields.size() < 3) return std::nullopt;
  VirtualCpuEntry e;
  e.file = fields[0];
  e.name = fields[1];
  e.chips = Split(fields[2], '/');
  e.kind = kind;
  return e;
}

std::optional<MonitorNameEntry> ParseMonitorNameEntry(std::string_view value) {
  auto fields = Split(NormalizeValue(value), ',');
  if (fields.size() < 3) return std::nullopt;
  MonitorNameEntry e;
  e.key = Decimal(fields[0]);
  auto id = HexOrEmpty(fields[1]);
  if (!id) return std::nullopt;
  e.programId = *id;
  e.file = fields[2];
  if (!SafeRelativeFile(e.file)) return std::nullopt;
  return e;
}

std::optional<CombinationEntry> ParseCombinationEntry(std::string_view value,
                                                      const std::vector<MonitorNameEntry>& monitors) {
  auto fields = Split(NormalizeValue(value), ',');
  if (fields.size() < 6) return std::nullopt;
  CombinationEntry e;
  e.emulatorName = fields[0];
  auto board = HexOrEmpty(fields[1]);
  if (!board) return std::nullopt;
  e.boardId = *board;
  if (!fields[2].empty()) {
    auto keys = Split(fields[2], '/');
    if (keys.size() > kMaxBases) return std::nullopt;
    for (size_t i = 0; i < keys.size(); ++i) {
      if (keys[i].empty()) continue;
      if (const auto* m = FindMonitor(monitors, Decimal(keys[i]))) e.bases[i] = *m;
    }
  }
  if (!fields[3].empty()) {
    auto keys = Split(fields[3], '/');
    if (keys.size() > kMaxImages) return std::nullopt;
    for (size_t port = 0; port < keys.size(); ++port) {
      if (keys[port].empty()) continue;
      const auto* m = FindMonitor(monitors, Decimal(keys[port]));
      if (!m) return std::nullopt;
      e.images[port] = *m;
      e.images[port]->programId = static_cast<int32_t>(port);
    }
  }
  e.flags = Decimal(fields[4]);
  e.chips = Split(fields[5], '/');
  return e;
}

int ReadTargetDefinition(TargetLists& lists, const std::string& chipKey, const std::string& path,
                         const SetupChoice& setup, size_t valueSize) {
  lists.free();
  lists.path = path;
  if (path.empty()) return -1;
  kzsettings::IniFile file;
  if (!file.load(path)) return -1;
  std::vector<char> buffer(valueSize);
  // A key that is absent or empty is missing.
  auto read = [&](const char* section, const std::string& key) -> std::optional<std::string> {
    size_t n = file.read_string(section, key, "", buffer.data(), buffer.size());
    if (n == 0) return std::nullopt;
    return std::string(buffer.data(), n);
  };
  auto numbered = [](const char* stem, int i) { return std::string(stem) + std::to_string(i); };

  auto versionText = read("Ver", "Version");
  if (!versionText) return -1;
  auto version = ParseVersion(*versionText);
  if (!version || !VersionAccepted(*version)) return -1;
  lists.version = *version;

  for (int i = 0; i < kMaxEntries; ++i) {
    auto v = read("DbgList", numbered("Debugger", i));
    if (!v) break;
    if (auto e = ParseDebuggerEntry(*v)) lists.debuggers.push_back(std::move(*e));
  }

  static constexpr struct {
    const char* stem;
    int kind;
  } kVcpuSeries[] = {{"SIM", kVcpuSimulator}, {"EML", kVcpuEmulator}, {"MON", kVcpuMonitor}};
  for (const auto& series : kVcpuSeries) {
    for (int i = 0; i < kMaxEntries && lists.vcpus.size() < kMaxEntries; ++i) {
      auto v = read("VCPUList", numbered(series.stem, i));
      if (!v) break;
      auto e = ParseVirtualCpuEntry(*v, series.kind);
      if (!e) continue;
      bool matches = false;
      for (const auto& chip : e->chips) matches = matches || chip.find(chipKey) != std::string::npos;
      if (matches) lists.vcpus.push_back(std::move(*e));
    }
  }

  for (size_t i = 0; i < lists.vcpus.size() && lists.selectedVcpu < 0; ++i)
    if (EqualNoCase(lists.vcpus[i].file, setup.virtualCpuFile)) lists.selectedVcpu = static_cast<int>(i);
  if (lists.selectedVcpu < 0) return -1;
  const std::string& vcpuName = lists.vcpus[lists.selectedVcpu].name;
  for (size_t i = 0; i < lists.debuggers.size() && lists.selectedDebugger < 0; ++i)
    if (EqualNoCase(lists.debuggers[i].name, vcpuName) && lists.debuggers[i].linkKind == setup.deviceKind)
      lists.selectedDebugger = static_cast<int>(i);
  if (lists.selectedDebugger < 0) return -1;

  for (int i = 0; lists.monitors.size() < kMaxEntries; ++i) {
    auto v = read("MONNameList", numbered("MON", i));
    if (!v) break;
    if (auto e = ParseMonitorNameEntry(*v)) lists.monitors.push_back(std::move(*e));
  }
  for (int i = 0; i < kMaxEntries; ++i) {
    auto v = read("MONList", numbered("COMBINATION", i));
    if (!v) break;
    if (auto e = ParseCombinationEntry(*v, lists.monitors)) lists.combinations.push_back(std::move(*e));
  }
  return 0;
}

std::string MissingDefinitionFile(const std::string& root, const std::vector<std::string>& codes,
                                  const std::string& firstFamily) {
  const std::string base = root.empty() || root.back() == '/' ? root : root + "/";
  auto path = [&](const std::string& code) { return base + code + "/Pd" + code + ".def"; };
  for (const std::string& code : codes)
    if (::access(path(code).c_str(), F_OK) == 0) return {};
  return path(firstFamily);
}

bool IsFlagSeries(std::string_view series) { return series == "KZ" || series == "KZ80" || series == "HLD16QX"; }

std::string MakeChipKey(std::string_view item1, const std::optional<std::string>& item20) {
  std::string key(item1);
  key += item20 ? *item20 : std::string("0");
  return key;
}

const CombinationEntry* SelectCombination(const TargetLists& lists, std::string_view chipSeries,
                                          std::string_view chipKey, const EmulatorState& emulator) {
  for (const auto& c : lists.combinations) {
    if (!EqualNoCase(c.emulatorName, emulator.model)) continue;
    bool chipMatches = false;
    for (const auto& chip : c.chips) chipMatches = chipMatches || chip.find(chipKey) != std::string::npos;
    if (!chipMatches) continue;
    if (!IsFlagSeries(chipSeries)) return &c;
    bool bit0 = c.flags & 1, bit1 = c.flags & 2, bit2 = c.flags & 4;
    bool noFlags = !emulator.flagA && !emulator.flagB && !emulator.flagC;
    if ((noFlags && bit0) || (emulator.flagA && bit0) || (emulator.flagC && bit1) || (emulator.flagB && bit2))
      return &c;
  }
  return nullptr;
}

}  // namespace kztargetdef
