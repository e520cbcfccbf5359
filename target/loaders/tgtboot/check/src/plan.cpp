// The program and FPGA decisions of the start-up check.
#include "kztgtboot/plan.h"

#include <algorithm>

namespace kztgtboot {
namespace {

using kztargetdef::EqualNoCase;

constexpr uint32_t kAbsent = 0xFFFFFF;
constexpr uint32_t kReloadLine = 0x020803;

}  // namespace

InstalledPrograms CheckInstalledPrograms(int model, const kztargetdef::CombinationEntry& c,
                                         const MonitorEnvironmentRecord& env, bool versionCompare,
                                         const std::string& libraryDirectory, const HeaderVersion& header) {
  InstalledPrograms out;
  if (model != kModelQE7320 && model != kModelQE7250_01 && model != kModelQE7250_05) {
    out.common = out.sub = out.monitor = true;
    out.result = 1;
    return out;
  }
  if (model != kModelQE7250_05) {
    if (env.loader.major > 1) out.newFirmware |= 1;
    if (env.common.major > 1 && env.common.major != 0xFF) out.newFirmware |= 2;
  }
  const auto bases = c.baseFiles();
  // Compares the installed version with the file's; false when the header
  // cannot be read (the comparison ends there).
  auto compare = [&](bool& mark, const kztargetdef::MonitorNameEntry& file, uint32_t installed, bool common) {
    if (!versionCompare || !mark) return true;
    if (installed == kAbsent) {
      mark = false;
      return true;
    }
    auto inFile = header(libraryDirectory + file.file);
    if (!inFile) return false;
    if (*inFile != installed) {
      mark = false;
      if (common) out.fullReload = (installed < kReloadLine) != (*inFile < kReloadLine);
    }
    return true;
  };
  auto finish = [&] {
    out.result = out.common && out.sub && out.monitor ? 1 : 0;
    return out;
  };

  for (const auto& b : bases) {
    if (b.programId != env.common.id) continue;
    out.common = true;
    if (!compare(out.common, b, env.common.number(), true)) return out;
    break;
  }
  if (model == kModelQE7250_05) {
    out.sub = true;
  } else {
    for (const auto& b : bases) {
      if (b.programId != env.sub.id) continue;
      out.sub = true;
      if (!compare(out.sub, b, env.sub.number(), false)) return out;
      break;
    }
  }
  for (const auto& b : bases) {
    auto registered = std::find_if(env.monitors.begin(), env.monitors.end(),
                                   [&](const RegisteredMonitor& m) { return m.program.id == b.programId; });
    if (registered == env.monitors.end()) continue;
    out.monitor = true;
    if (!compare(out.monitor, b, registered->program.number(), false)) return out;
    break;
  }
  return finish();
}

std::vector<FlashFileEntry> CollectFpgaImages(const kztargetdef::TargetLists& lists, std::string_view model,
                                              const std::string& libraryDirectory) {
  std::vector<FlashFileEntry> list;
  for (const auto& c : lists.combinations) {
    if (!EqualNoCase(c.emulatorName, model)) continue;
    for (const auto& image : c.imageFiles()) {
      const std::string path = libraryDirectory + image.file;
      const bool listed = std::any_of(list.begin(), list.end(), [&](const FlashFileEntry& e) {
        return e.port == image.programId && EqualNoCase(e.path, path);
      });
      if (listed) continue;
      if (list.size() >= kztargetdef::kMaxEntries) return list;
      list.push_back({static_cast<int>(list.size()), image.programId, path});
    }
  }
  return list;
}

int PlanFpgaAreas(const kztargetdef::CombinationEntry& c, const FpgaAreaTable& table,
                  const std::string& libraryDirectory, bool timeCompare, const FileTimeOf& fileTime, int capacity,
                  std::vector<FlashFileEntry>& plan) {
  plan.clear();
  const auto images = c.imageFiles();
  if (images.empty()) return 0;
  std::vector<bool> used(256, false);
  bool allCurrent = true;
  for (const auto& image : images) {
    const std::string path = libraryDirectory + image.file;
    const FpgaArea* found = nullptr;
    for (const auto& entry : table.areas) {
      if (entry.port == image.programId && EqualNoCase(entry.file, image.file)) {
        found = &entry;
        break;
      }
      used[entry.area] = true;
    }
    if (found) {
      if (timeCompare) {
        auto t = fileTime(path);
        if (!t || t->low != found->timeLow || t->high != found->timeHigh) allCurrent = false;
      }
      plan.push_back({found->area, image.programId, path});
      continue;
    }
    allCurrent = false;
    int area = 0;
    auto taken = [&](int a) {
      return used[a] || std::any_of(plan.begin(), plan.end(), [&](const FlashFileEntry& e) { return e.area == a; });
    };
    while (area < 255 && taken(area)) ++area;
    if (area >= capacity) return 2;
    plan.push_back({area, image.programId, path});
  }
  return allCurrent ? 1 : -1;
}

std::vector<FlashFileEntry> PickCombinationImages(const kztargetdef::CombinationEntry& c,
                                                  const std::vector<FlashFileEntry>& list,
                                                  const std::string& libraryDirectory) {
  std::vector<FlashFileEntry> picked;
  for (const auto& image : c.imageFiles()) {
    const std::string path = libraryDirectory + image.file;
    auto it = std::find_if(list.begin(), list.end(), [&](const FlashFileEntry& e) {
      return e.port == image.programId && EqualNoCase(e.path, path);
    });
    if (it != list.end()) picked.push_back(*it);
  }
  return picked;
}

bool SelectAllowed(std::string_view key) {
  for (const char* allowed : {"KZ4", "KZ3", "KZ804", "KZ803", "HLD16QX1"})
    if (key == allowed) return true;
  return false;
}

bool SelectAllowed(std::string_view key, int variant) {
  static constexpr struct {
    const char* key;
    int variant;
  } kAllowed[] = {{"KZ4", 4}, {"KZ3", 3}, {"KZ804", 4}, {"KZ803", 3}, {"HLD16QX1", 5}};
  for (const auto& a : kAllowed)
    if (key == a.key) return variant == a.variant;
  return false;
}

std::optional<uint16_t> StartMonitorId(int model, std::string_view series, int variant) {
  if (model == kModelQE7250_05) return 320;
  if (model == kModelQE7250_01) return 328;
  if (model != kModelQE7320) return std::nullopt;
  if ((series == "KZ" || series == "KZ80") && variant == 4) return 356;
  if ((series == "KZ" || series == "KZ80") && variant == 3) return 354;
  if (series == "HLD16QX" && variant == 5) return 336;
  return std::nullopt;
}

}  // namespace kztgtboot
