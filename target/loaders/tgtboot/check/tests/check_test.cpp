// The link-free steps of the start-up check on small setup files and
// reply bytes: result tables, setup rules, paths, the board flags and
// chip variant of the monitor environment, the FPGA area entries and
// counts that overstate the reply, and the combination check.
#include "kztgtboot/check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kztgtboot {
namespace {

namespace fs = std::filesystem;

std::string WriteFile(const std::string& name, const std::string& body) {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  fs::path dir = fs::current_path() / "check" / info->test_suite_name() / info->name();
  fs::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary) << body;
  return (dir / name).string();
}

TEST(CheckTables, LinkOpenResultsAndModels) {
  const std::pair<int, int> open[] = {{0, 0},    {1, 515},  {3, 515},  {4, 530},  {5, 515},  {31, 515},
                                      {32, 8},   {33, 515}, {34, 522}, {35, 515}, {36, 531}, {37, 515},
                                      {38, 515}, {39, 6},   {40, 532}, {41, 533}, {42, 515}, {-1, 515}};
  for (auto [code, result] : open) EXPECT_EQ(LinkOpenResult(code), result) << code;
  const std::pair<const char*, int> models[] = {{"QE7210", 0},    {"qe7310", 1},    {"QE7320", 2}, {"QE7330", 3},
                                                {"QE7250-01", 4}, {"qe7250-05", 5}, {"QE7320B", -1}, {"", -1}};
  for (auto [name, index] : models) EXPECT_EQ(EmulatorModelIndex(name), index) << name;
}

TEST(CheckSetup, DebugTypeDeviceAndSizes) {
  struct Case {
    const char* name;
    const char* body;
    int result;
    int kind;
    const char* text;  // port, host or device name by kind
    int baud;
    bool compare;
    int send;
    int block;
  } cases[] = {
      {"serial", "[Debug Type]\nType=0\nVirtual CPU File=emulinkb.so\nMonitor Load=1\nMonitor Load Condition=enable\n"
                 "[Device]\nCommunication=RS /dev/ttyS1 115200\n[Communication]\nSend=200\nReceive=100\n",
       0, 0, "/dev/ttyS1", 115200, true, 200, 136},
      {"lan", "[Debug Type]\nType=2\nVirtual CPU File=e\nMonitor Load=0\nMonitor Load Condition=Enable\n"
              "[Device]\nCommunication=lan host1\n",
       0, 1, "host1", -1, false, 1000, 936},
      {"usb bare", "[Debug Type]\nType=0\nVirtual CPU File=e\nMonitor Load=1\n[Device]\nCommunication=USB\n", 0, 2, "",
       -1, false, 1000, 936},
      {"no device key", "[Debug Type]\nType=0\nVirtual CPU File=e\nMonitor Load=0\n", 0, 0, "", -1, false, 1000, 936},
      {"type 1 skips device", "[Debug Type]\nType=10001\nVirtual CPU File=e\nMonitor Load=0\n[Device]\nCommunication=X\n",
       0, 0, "", -1, false, 1000, 936},
      {"bigger send kept", "[Debug Type]\nType=0\nVirtual CPU File=e\nMonitor Load=0\n[Communication]\nSend=5000\n", 0, 0,
       "", -1, false, 1000, 936},
      {"type 3", "[Debug Type]\nType=3\nVirtual CPU File=e\nMonitor Load=0\n", 2, 0, "", -1, false, -1, 0},
      {"type missing", "[Debug Type]\nVirtual CPU File=e\nMonitor Load=0\n", 2, 0, "", -1, false, -1, 0},
      {"no vcpu", "[Debug Type]\nType=0\nMonitor Load=0\n", 2, 0, "", -1, false, -1, 0},
      {"no monitor load", "[Debug Type]\nType=0\nVirtual CPU File=e\n", 2, 0, "", -1, false, -1, 0},
      {"lan one word", "[Debug Type]\nType=0\nVirtual CPU File=e\nMonitor Load=0\n[Device]\nCommunication=LAN\n", 2, 1,
       "", -1, false, -1, 0},
      {"serial two words", "[Debug Type]\nType=0\nVirtual CPU File=e\nMonitor Load=0\n[Device]\nCommunication=RS a\n",
       2, 0, "", -1, false, -1, 0},
      {"usb three words", "[Debug Type]\nType=0\nVirtual CPU File=e\nMonitor Load=0\n[Device]\nCommunication=USB a b\n",
       2, 2, "", -1, false, -1, 0},
      {"unknown kind", "[Debug Type]\nType=0\nVirtual CPU File=e\nMonitor Load=0\n[Device]\nCommunication=TTY a\n", 2,
       -1, "", -1, false, -1, 0},
  };
  for (const auto& c : cases) {
    DebugSetup setup;
    EXPECT_EQ(ReadDebugSetup(WriteFile("a.sup", c.body), 1000, 64, setup), c.result) << c.name;
    EXPECT_EQ(setup.deviceKind, c.kind) << c.name;
    std::string text = c.kind == 1 ? setup.hostName : c.kind == 2 ? setup.usbDevice : setup.serialPort;
    EXPECT_EQ(text, c.text) << c.name;
    EXPECT_EQ(setup.baudRate, c.baud) << c.name;
    EXPECT_EQ(setup.versionCompare, c.compare) << c.name;
    EXPECT_EQ(setup.timeCompare, c.compare) << c.name;
    EXPECT_EQ(setup.sendSize, c.send) << c.name;
    EXPECT_EQ(setup.blockSize, c.block) << c.name;
  }
  DebugSetup setup;
  EXPECT_EQ(ReadDebugSetup(WriteFile("b.sup", "[Debug Type]\nType=0\nVirtual CPU File=e\nMonitor Load=0\n"), 70000, 64,
                           setup),
            2);  // above 65536
}

TEST(CheckPaths, LibraryDirectoryAndFamily) {
  EXPECT_EQ(LibraryDirectory("/opt/kv", "/x/bin/tgtboot.so", "604"), "/opt/kv/lib/604/");
  EXPECT_EQ(LibraryDirectory("/opt/kv/", "", "733"), "/opt/kv/lib/733/");
  EXPECT_EQ(LibraryDirectory("", "/x/root/bin/tgtboot.so", "733"), "/x/root/lib/733/");
  EXPECT_EQ(DefinitionFilePath("/r/lib/604/", "604"), "/r/lib/604/Pd604.def");
  EXPECT_EQ(FamilyCodeForSeries("HLD16QX"), "733");
  EXPECT_EQ(FamilyCodeForSeries("KZ"), "604");
  EXPECT_EQ(FamilyKindOf("733"), 1);
  EXPECT_EQ(FamilyKindOf("604"), 0);
  EXPECT_EQ(FamilyKindOf("352"), -1);
}

std::vector<uint8_t> Environment(bool status, uint8_t s19, uint8_t s20, uint8_t count, size_t entries) {
  std::vector<uint8_t> r = {0, 0x12, 0x34, 9, 0x70, 0x00, 2, 1, 0, 0x88, 0x00, 2, 8, 3, 0xF0, 0x00, 0xFF, 0xFF, 0xFF};
  if (status) r.insert(r.end(), {s19, s20, 0});
  r.push_back(count);
  for (size_t i = 0; i < entries; ++i) r.insert(r.end(), {0x01, 0x62, 1, 2, static_cast<uint8_t>(i), 3});
  return r;
}

TEST(CheckEnvironment, BoardFlagsAndChipVariant) {
  struct Case {
    int model;
    int familyKind;
    uint8_t s19, s20;
    int variantBefore;
    bool a, b, c;
    int variant;
  } cases[] = {
      {kModelQE7320, 0, 0x00, 0x03, -1, true, false, false, 3},
      {kModelQE7320, 0, 0x04, 0x03, -1, true, false, false, 4},
      {kModelQE7320, 0, 0x02, 0x03, -1, false, false, false, -1},
      {kModelQE7320, 0, 0x02, 0x02, -1, false, true, false, 3},
      {kModelQE7320, 0, 0x02, 0x05, -1, false, false, true, 4},
      {kModelQE7320, 1, 0x00, 0x03, -1, true, false, false, 5},
      {kModelQE7320, 1, 0x02, 0x03, -1, false, false, false, 5},
      {kModelQE7320, 1, 0x02, 0x43, 4, false, false, false, 4},
      {kModelQE7250_01, 0, 0x21, 0, -1, false, false, false, 1},
      {kModelQE7250_01, 0, 0x08, 0, -1, false, false, false, 0},
      {kModelQE7250_01, 0, 0x03, 0, 3, false, false, false, -1},
      {kModelQE7250_05, 0, 0x00, 0, 3, false, false, false, 0},
  };
  for (const auto& c : cases) {
    auto r = Environment(true, c.s19, c.s20, 1, 1);
    int variant = c.variantBefore;
    MonitorEnvironmentRecord env;
    ASSERT_TRUE(ParseMonitorEnvironment(r.data(), r.size(), c.model, c.familyKind, variant, env));
    EXPECT_EQ(env.flagA, c.a) << c.model << " " << int(c.s19) << " " << int(c.s20);
    EXPECT_EQ(env.flagB, c.b) << c.model << " " << int(c.s19) << " " << int(c.s20);
    EXPECT_EQ(env.flagC, c.c) << c.model << " " << int(c.s19) << " " << int(c.s20);
    EXPECT_EQ(variant, c.variant) << c.model << " " << int(c.s19) << " " << int(c.s20);
    ASSERT_EQ(env.monitors.size(), 1u);
  }
}

TEST(CheckEnvironment, FieldsAndCountsClampedToTheReply) {
  auto r = Environment(true, 0x02, 0x03, 2, 2);
  int variant = -1;
  MonitorEnvironmentRecord env;
  ASSERT_TRUE(ParseMonitorEnvironment(r.data(), r.size(), kModelQE7320, 0, variant, env));
  EXPECT_EQ(env.boardId, 0x1234);
  EXPECT_EQ(env.loader.id, 0x7000);
  EXPECT_EQ(env.common.number(), 0x020803u);
  EXPECT_FALSE(env.sub.present());
  ASSERT_EQ(env.monitors.size(), 2u);
  EXPECT_EQ(env.monitors[1].program.id, 0x162);
  EXPECT_EQ(env.monitors[1].area, 3);

  struct Case {
    bool status;
    int model;
    uint8_t count;
    size_t entries;
    size_t kept;
  } cases[] = {
      {true, kModelQE7320, 0x7F, 2, 2},   // more than the reply holds
      {true, kModelQE7320, 0x80, 2, 0},   // negative
      {true, kModelQE7320, 40, 40, 32},   // the list holds 32
      {false, kModelQE7310, 3, 3, 3},     // no status bytes: the count follows byte 18
      {false, kModelQE7310, 3, 1, 1},
  };
  for (const auto& c : cases) {
    auto reply = Environment(c.status, 0, 0, c.count, c.entries);
    reply.push_back(0xEE);  // a partial entry
    ASSERT_TRUE(ParseMonitorEnvironment(reply.data(), reply.size(), c.model, 0, variant, env));
    EXPECT_EQ(env.monitors.size(), c.kept) << int(c.count);
  }
  auto shortReply = Environment(true, 0, 0, 0, 0);
  shortReply.pop_back();
  EXPECT_FALSE(ParseMonitorEnvironment(shortReply.data(), shortReply.size(), kModelQE7320, 0, variant, env));
}

std::vector<uint8_t> Areas(int8_t count, const std::vector<std::pair<uint8_t, std::string>>& entries) {
  std::vector<uint8_t> r = {0, 7, 0x00, 0x00, 0x00, 0x0F, static_cast<uint8_t>(count)};
  for (const auto& [area, text] : entries) {
    r.push_back(area);
    r.push_back(static_cast<uint8_t>(text.size()));
    if (text.size() > 20) r.insert(r.end(), text.begin(), text.end());
  }
  return r;
}

TEST(CheckFpgaAreas, EntriesEmptyAreasAndClamping) {
  std::string used = "2,0123ABCD,01D2C3B4,fpga/a.bit";
  auto r = Areas(3, {{0, used}, {1, std::string(20, 'x')}, {4, ""}});
  FpgaAreaTable table;
  ASSERT_TRUE(ParseFpgaAreas(r.data(), r.size(), table));
  EXPECT_EQ(table.validMask, 0x0Fu);
  ASSERT_EQ(table.areas.size(), 3u);
  EXPECT_EQ(table.areas[0].port, 2);
  EXPECT_EQ(table.areas[0].timeLow, 0x0123ABCDu);
  EXPECT_EQ(table.areas[0].timeHigh, 0x01D2C3B4u);
  EXPECT_EQ(table.areas[0].file, "fpga/a.bit");
  EXPECT_EQ(table.areas[1].port, 0);  // 20 bytes or less: empty, no data follows
  EXPECT_EQ(table.areas[1].file, "");
  EXPECT_EQ(table.areas[2].area, 4);

  struct Case {
    const char* name;
    std::vector<uint8_t> reply;
    size_t kept;
  } cases[] = {
      {"count above the entries", Areas(9, {{0, used}, {1, ""}}), 2},
      {"negative count", Areas(-1, {{0, used}}), 0},
      {"forty entries", Areas(40, std::vector<std::pair<uint8_t, std::string>>(40, {1, ""})), 32},
  };
  for (auto& c : cases) {
    ASSERT_TRUE(ParseFpgaAreas(c.reply.data(), c.reply.size(), table)) << c.name;
    EXPECT_EQ(table.areas.size(), c.kept) << c.name;
  }
  auto cut = Areas(1, {{0, used}});
  cut.pop_back();  // a length beyond the reply
  ASSERT_TRUE(ParseFpgaAreas(cut.data(), cut.size(), table));
  EXPECT_TRUE(table.areas.empty());
  EXPECT_FALSE(ParseFpgaAreas(cut.data(), 6, table));
}

TEST(CheckCombinationFit, VariantOrFlagsAndBoard) {
  std::vector<kztargetdef::MonitorNameEntry> none;
  auto kz = *kztargetdef::ParseCombinationEntry("QE7320,1234,,,3,KZ354/KZ356", none);
  auto other = *kztargetdef::ParseCombinationEntry("QE7250-01,,,,1,V85", none);
  MonitorEnvironmentRecord env;
  env.boardId = 0x1234;
  MonitorEnvironmentRecord flagB = env;
  flagB.flagB = true;
  MonitorEnvironmentRecord otherBoard = env;
  otherBoard.boardId = 0x1235;
  MonitorEnvironmentRecord noBoard;
  noBoard.boardId = 0xFFFF;
  struct Case {
    const kztargetdef::CombinationEntry* c;
    const char* series;
    const char* key;
    int variant;
    const MonitorEnvironmentRecord* env;
    bool fits;
  } cases[] = {
      {&kz, "KZ", "KZ3540", -1, &env, true},
      {&kz, "KZ", "KZ3561", -1, &env, true},
      {&kz, "KZ", "KZ3550", -1, &env, false},       // no chip begins the key
      {&kz, "KZ", "KZ3540", -1, &flagB, false},     // flag B needs bit 2
      {&kz, "KZ", "KZ3540", -1, &otherBoard, false},
      {&other, "V850", "V85", 1, &noBoard, false},  // an empty board id fits no board
      {&kz, "V850", "KZ3540", 3, &env, true},
      {&kz, "V850", "KZ3540", 4, &env, false},
      {&kz, "V850", "KZ3540", -1, &env, false},     // an undefined variant
  };
  for (const auto& c : cases)
    EXPECT_EQ(CheckCombination(*c.c, c.series, c.key, c.variant, *c.env), c.fits) << c.series << " " << c.key;
}

}  // namespace
}  // namespace kztgtboot
