// The start-up check's decisions after the combination is chosen: which
// of the common, sub and monitor programs to load, which FPGA images go
// into which flash areas, whether the chip may select images, and the id
// of the monitor program to start.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kztargetdef/targetdef.h"
#include "kztgtboot/check.h"

namespace kztgtboot {

// The version in a program file's header (major*65536 + minor*256 +
// level), none when the header cannot be read; given the file's path.
using HeaderVersion = std::function<std::optional<uint32_t>(const std::string& path)>;

struct InstalledPrograms {
  bool common = false, sub = false, monitor = false;
  bool fullReload = false;  // the common program crosses 02.08.03
  uint32_t newFirmware = 0;
  int result = 0;  // 1 when all three are present (and current)
};
InstalledPrograms CheckInstalledPrograms(int model, const kztargetdef::CombinationEntry& c,
                                         const MonitorEnvironmentRecord& env, bool versionCompare,
                                         const std::string& libraryDirectory, const HeaderVersion& header);

struct FlashFileEntry {
  int area = 0;
  int port = 0;
  std::string path;
  bool operator==(const FlashFileEntry&) const = default;
};

// Every FPGA image of the model's combinations, repeats of a path (case
// ignored) and port left out, the area being the position; at most 32.
std::vector<FlashFileEntry> CollectFpgaImages(const kztargetdef::TargetLists& lists, std::string_view model,
                                              const std::string& libraryDirectory);

// A file's last-write time, as the 0xF5 texts carry it; none when the
// file cannot be read.
struct FileTime {
  uint32_t low = 0, high = 0;
};
using FileTimeOf = std::function<std::optional<FileTime>(const std::string& path)>;

// The combination's images into areas of the table: -1 when one is
// missing or changed, 1 when all are there unchanged, 0 with no images,
// 2 when a missing one finds no free area below capacity (the plan then
// holds the entries made so far).
int PlanFpgaAreas(const kztargetdef::CombinationEntry& c, const FpgaAreaTable& table,
                  const std::string& libraryDirectory, bool timeCompare, const FileTimeOf& fileTime, int capacity,
                  std::vector<FlashFileEntry>& plan);

// The combination's images as the list holds them, in reference order.
std::vector<FlashFileEntry> PickCombinationImages(const kztargetdef::CombinationEntry& c,
                                                  const std::vector<FlashFileEntry>& list,
                                                  const std::string& libraryDirectory);

// Whether a QE7320 with this chip key may select images.
bool SelectAllowed(std::string_view chipKey);
// The same with the chip variant the emulator reported, which must be the
// one the key names (4 for "KZ4" and "KZ804", 3 for "KZ3" and "KZ803", 5
// for "HLD16QX1").
bool SelectAllowed(std::string_view chipKey, int chipVariant);
// The monitor program the check starts with 0xF0; none: no command.
std::optional<uint16_t> StartMonitorId(int model, std::string_view chipSeries, int chipVariant);

}  // namespace kztgtboot
