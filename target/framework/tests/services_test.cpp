// Port lists, break slots, the instruction-group search and the map-list
// services of the simulators.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pqdi_fake_host.h"
#include "pqdi_frame.h"
#include "pqdi_memory_map.h"
#include "pqdi_services.h"

namespace {

using kzframe::testing::FakeHost;

class Services : public ::testing::Test {
 protected:
  void SetUp() override {
    kzframe::ResetFrame();
    kzframe::InstallHostTables(host.Tables());
    kzframe::PortListClear();
  }
  void TearDown() override {
    kzframe::PortListClear();
    kzframe::MapListExit();
    kzframe::SetPagedStoreEnabled(true);
    kzframe::ResetFrame();
  }
  FakeHost host;
};

TEST_F(Services, PortListsReplaceByAddressAndFillUp) {
  const kzframe::PortRecord p{0x100, 0, 2};
  ASSERT_EQ(kzframe::PortListAdd(0, &p), 0);
  EXPECT_EQ(kzframe::PortListIsPort(0, 0x100, 2), 1);
  EXPECT_EQ(kzframe::PortListIsPort(0, 0x100, 1), 0);
  EXPECT_EQ(kzframe::PortListIsPort(1, 0x100, 2), 0);  // the tables are apart
  const kzframe::PortRecord q{0x100, 0, 1};
  ASSERT_EQ(kzframe::PortListAdd(0, &q), 0);  // the same address replaces
  EXPECT_EQ(kzframe::PortListCount(0), 1);
  EXPECT_EQ(kzframe::PortListIsPort(0, 0x100, 1), 1);
  EXPECT_EQ(kzframe::PortListRemove(0, &q), 0);
  EXPECT_EQ(kzframe::PortListRemove(0, &q), 4);
  for (uint32_t i = 0; i < 4096; ++i) {
    const kzframe::PortRecord r{0x1000 + i, 0, 0};
    ASSERT_EQ(kzframe::PortListAdd(1, &r), 0);
  }
  const kzframe::PortRecord extra{0x9000, 0, 0};
  EXPECT_EQ(kzframe::PortListAdd(1, &extra), -1);
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{773});
  EXPECT_EQ(kzframe::PortListIsPort(1, 0x1FFF, 0), 1);
}

TEST_F(Services, BreakSlotsClear) {
  kzframe::CodeBreakSlots().slot[3].state = 1;
  kzframe::CodeBreakSlots().count = 4;
  kzframe::DataBreakSlots().count = 2;
  kzframe::ClearBreakSlots();
  EXPECT_EQ(kzframe::CodeBreakSlots().slot[3].state, 0u);
  EXPECT_EQ(kzframe::CodeBreakSlots().count, 0u);
  EXPECT_EQ(kzframe::DataBreakSlots().count, 0u);
}

uint8_t g_code[64];
int ReadCode(uint32_t address, uint32_t n, uint8_t* out) {
  if (address + n > sizeof g_code) return -1;
  std::memcpy(out, g_code + address, n);
  return 0;
}

TEST_F(Services, InstructionGroupEnd) {
  std::memset(g_code, 0, sizeof g_code);
  g_code[12] = 0x80;  // the third unit ends the group
  TargetAddress a{0, 0, 0};
  EXPECT_EQ(kzframe::FindInsGroupEnd(&a, ReadCode), 0);
  EXPECT_EQ(a.offset, 12u);
  a.offset = 18;  // no end marker: the fourth unit read
  EXPECT_EQ(kzframe::FindInsGroupEnd(&a, ReadCode), 0);
  EXPECT_EQ(a.offset, 36u);
  a.offset = 60;
  EXPECT_EQ(kzframe::FindInsGroupEnd(&a, ReadCode), -1);
}

TEST_F(Services, MapListWithoutPagedStore) {
  kzframe::SetPagedStoreEnabled(false);
  UmMapArea area{};
  area.start.offset = 0x10000;
  area.end = 0x2FFFF;
  area.attribute = 7;
  ASSERT_EQ(kzframe::MapListAdd(&area), 0);
  EXPECT_EQ(kzframe::TheMapStore().pages.MemoryPageCount(), 0u);
  EXPECT_EQ(kzframe::MapListCheck(&area), 7);
  uint32_t length = 0;
  area.start.offset = 0x20000;
  EXPECT_EQ(kzframe::MapListAccessibleRange(&area, &length), 0);
  EXPECT_EQ(length, 0x10000u);
  uint32_t count = 0;
  UmMapArea areas[32];
  EXPECT_EQ(kzframe::MapListRead(&count, areas), 0);
  EXPECT_EQ(count, 3u);
  ASSERT_EQ(kzframe::MapListClear(1, nullptr), 0);
  EXPECT_EQ(kzframe::MapListRead(&count, areas), 4);
  kzframe::SetEnvCommand4Value(9);
  EXPECT_EQ(kzframe::GetEnvCommand4Value(), 9u);
}

}  // namespace
