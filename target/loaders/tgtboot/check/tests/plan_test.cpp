// The program and FPGA decisions of the start-up check on small
// combinations, environments and area tables: which programs count as
// present, the 02.08.03 full reload, collected, planned and picked image
// areas, the chips that may select and the monitor started.
#include "kztgtboot/plan.h"

#include <gtest/gtest.h>

#include <map>

namespace kztgtboot {
namespace {

using kztargetdef::MonitorNameEntry;

const std::vector<MonitorNameEntry> kFiles = {{1, "common.mot", 0x8800}, {2, "sub.mot", 0xF000},
                                              {3, "mon354.mot", 0x162},  {4, "mon356.mot", 0x164},
                                              {5, "a.bit", -1},          {6, "b.bit", -1},
                                              {7, "A.BIT", -1},          {8, "c.bit", -1}};

kztargetdef::CombinationEntry Combination(const char* text) {
  return *kztargetdef::ParseCombinationEntry(text, kFiles);
}

MonitorEnvironmentRecord Environment(uint32_t common, uint16_t commonId = 0x8800) {
  MonitorEnvironmentRecord env;
  env.loader = {0x7000, 2, 1, 0};
  env.common = {commonId, uint8_t(common >> 16), uint8_t(common >> 8), uint8_t(common)};
  env.sub = {0xF000, 1, 0, 0};
  env.monitors.push_back({{0x162, 1, 2, 0}, 0});
  return env;
}

TEST(StartupPrograms, PresenceVersionsAndFullReload) {
  const auto c = Combination("QE7320,,1/2/3/4,,1,KZ");
  struct Case {
    const char* name;
    int model;
    uint32_t installedCommon;
    uint16_t commonId;
    bool compare;
    std::map<std::string, uint32_t> files;  // headers that read
    bool common, sub, monitor, fullReload;
    int result;
  } cases[] = {
      {"present, compare off", kModelQE7320, 0x020803, 0x8800, false, {}, true, true, true, false, 1},
      {"current files", kModelQE7320, 0x020803, 0x8800, true,
       {{"/l/common.mot", 0x020803}, {"/l/sub.mot", 0x010000}, {"/l/mon354.mot", 0x010200}}, true, true, true, false, 1},
      {"common crosses 02.08.03", kModelQE7320, 0x020802, 0x8800, true,
       {{"/l/common.mot", 0x020803}, {"/l/sub.mot", 0x010000}, {"/l/mon354.mot", 0x010200}}, false, true, true, true, 0},
      {"common newer, same side", kModelQE7320, 0x020803, 0x8800, true,
       {{"/l/common.mot", 0x020804}, {"/l/sub.mot", 0x010000}, {"/l/mon354.mot", 0x010200}}, false, true, true, false, 0},
      {"common absent", kModelQE7320, 0xFFFFFF, 0x8800, true,
       {{"/l/sub.mot", 0x010000}, {"/l/mon354.mot", 0x010200}}, false, true, true, false, 0},
      {"common id not listed", kModelQE7320, 0x020803, 0x9999, false, {}, false, true, true, false, 0},
      {"sub header unreadable", kModelQE7320, 0x020803, 0x8800, true, {{"/l/common.mot", 0x020803}}, true, true, false,
       false, 0},
      {"other model", kModelQE7310, 0x020803, 0x9999, true, {}, true, true, true, false, 1},
      {"QE7250-05 has its sub", kModelQE7250_05, 0x020803, 0x8800, false, {}, true, true, true, false, 1},
  };
  for (const auto& k : cases) {
    auto env = Environment(k.installedCommon, k.commonId);
    if (k.model == kModelQE7250_05) env.sub.id = 0x1111;
    HeaderVersion header = [&](const std::string& path) -> std::optional<uint32_t> {
      auto it = k.files.find(path);
      if (it == k.files.end()) return std::nullopt;
      return it->second;
    };
    auto got = CheckInstalledPrograms(k.model, c, env, k.compare, "/l/", header);
    EXPECT_EQ(got.common, k.common) << k.name;
    EXPECT_EQ(got.sub, k.sub) << k.name;
    EXPECT_EQ(got.monitor, k.monitor) << k.name;
    EXPECT_EQ(got.fullReload, k.fullReload) << k.name;
    EXPECT_EQ(got.result, k.result) << k.name;
  }
}

TEST(StartupPrograms, NewFirmwareBits) {
  const auto c = Combination("QE7320,,1/2/3,,1,KZ");
  struct Case {
    int model;
    uint8_t loaderMajor, commonMajor;
    uint32_t bits;
  } cases[] = {{kModelQE7320, 2, 2, 3}, {kModelQE7320, 1, 2, 2}, {kModelQE7320, 2, 0xFF, 1},
               {kModelQE7250_01, 1, 1, 0}, {kModelQE7250_05, 2, 2, 0}};
  for (const auto& k : cases) {
    auto env = Environment(0x020803);
    env.loader.major = k.loaderMajor;
    env.common.major = k.commonMajor;
    EXPECT_EQ(CheckInstalledPrograms(k.model, c, env, false, "/l/", nullptr).newFirmware, k.bits) << k.model;
  }
}

TEST(StartupImages, CollectPlanAndPick) {
  kztargetdef::TargetLists lists;
  for (const char* text : {"QE7320,,1,5/6,1,KZ", "qe7320,,1,7/8,2,KZ", "QE7310,,1,/8,1,KZ", "QE7320,,1,,4,KZ"})
    lists.combinations.push_back(Combination(text));
  const auto collected = CollectFpgaImages(lists, "QE7320", "/l/");
  EXPECT_EQ(collected, (std::vector<FlashFileEntry>{{0, 0, "/l/a.bit"}, {1, 1, "/l/b.bit"}, {2, 1, "/l/c.bit"}}));
  EXPECT_EQ(PickCombinationImages(lists.combinations[1], collected, "/l/"),
            (std::vector<FlashFileEntry>{{0, 0, "/l/a.bit"}, {2, 1, "/l/c.bit"}}));

  auto area = [](uint8_t number, int port, const char* file, uint32_t low = 5) {
    return FpgaArea{number, port, low, 1, file};
  };
  const FileTimeOf times = [](const std::string& path) -> std::optional<FileTime> {
    if (path == "/l/b.bit") return FileTime{6, 1};
    return FileTime{5, 1};
  };
  struct Case {
    const char* name;
    std::vector<FpgaArea> table;
    bool timeCompare;
    int capacity;
    int result;
    std::vector<int> areas;
  } cases[] = {
      {"both missing: the two lowest free", {area(2, 0, "x.bit")}, false, 3, -1, {0, 1}},
      {"both there", {area(0, 0, "a.bit"), area(1, 1, "B.BIT")}, false, 3, 1, {0, 1}},
      {"a changed file", {area(0, 0, "a.bit"), area(1, 1, "b.bit")}, true, 3, -1, {0, 1}},
      {"same name, other port", {area(0, 1, "a.bit"), area(4, 0, "a.bit"), area(1, 1, "b.bit")}, false, 3, 1, {4, 1}},
      {"passed-over areas are used", {area(0, 2, "x.bit"), area(3, 0, "a.bit")}, false, 3, -1, {3, 1}},
      {"no free area below the capacity", {}, false, 1, 2, {0}},
  };
  for (const auto& k : cases) {
    FpgaAreaTable table;
    table.areas = k.table;
    std::vector<FlashFileEntry> plan;
    EXPECT_EQ(PlanFpgaAreas(lists.combinations[0], table, "/l/", k.timeCompare, times, k.capacity, plan), k.result)
        << k.name;
    std::vector<int> areas;
    for (const auto& e : plan) areas.push_back(e.area);
    EXPECT_EQ(areas, k.areas) << k.name;
  }
  std::vector<FlashFileEntry> plan;
  EXPECT_EQ(PlanFpgaAreas(lists.combinations[3], {}, "/l/", false, times, 3, plan), 0);
}

TEST(StartupSelect, ChipKeysAndStartedMonitor) {
  for (const char* key : {"KZ4", "KZ3", "KZ804", "KZ803", "HLD16QX1"}) EXPECT_TRUE(SelectAllowed(key)) << key;
  for (const char* key : {"KZ35", "KZ", "HLD16QX0", ""}) EXPECT_FALSE(SelectAllowed(key)) << key;
  // The emulator's chip variant must be the key's: "KZ3" on a variant 4 board refuses.
  struct Pair {
    const char* key;
    int variant;
    bool allowed;
  } pairs[] = {{"KZ4", 4, true}, {"KZ3", 4, false}, {"KZ3", 3, true}, {"KZ803", 3, true},
               {"KZ804", 3, false}, {"HLD16QX1", 5, true}, {"HLD16QX1", 4, false}, {"KZ35", 3, false}};
  for (const Pair& p : pairs) EXPECT_EQ(SelectAllowed(p.key, p.variant), p.allowed) << p.key << " " << p.variant;
  struct Case {
    int model;
    const char* series;
    int variant;
    int id;  // -1: none
  } cases[] = {{kModelQE7320, "KZ", 4, 356},   {kModelQE7320, "KZ80", 3, 354}, {kModelQE7320, "HLD16QX", 5, 336},
               {kModelQE7320, "HLD16QX", 4, -1}, {kModelQE7320, "KZ", 5, -1},  {kModelQE7250_05, "KZ", 0, 320},
               {kModelQE7250_01, "KZ", 1, 328},  {kModelQE7310, "KZ", 4, -1}};
  for (const auto& k : cases) {
    auto id = StartMonitorId(k.model, k.series, k.variant);
    EXPECT_EQ(id ? int(*id) : -1, k.id) << k.model << " " << k.series << " " << k.variant;
  }
}

}  // namespace
}  // namespace kztgtboot
