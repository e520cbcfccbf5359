// Port lists, break slots, the instruction-group search and the map-list
// services of the simulators.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pqdi_fake_host.h"
#include "pqdi_frame.h"
#include "pqdi_memory_map.h"
#include "pqdi_services.h"

namespace {

using kzframe::testing::FakeHost;

// Port lists, the map list and the paged-store switch are global and outlive a test, so TearDown
// puts each back, including the switch that one test turns off. The frame is reset last, while the
// host member still exists.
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
  // A match needs both the address and the third member of the record; the same address with 1 in
  // place of 2 is no port.
  EXPECT_EQ(kzframe::PortListIsPort(0, 0x100, 2), 1);
  EXPECT_EQ(kzframe::PortListIsPort(0, 0x100, 1), 0);
  EXPECT_EQ(kzframe::PortListIsPort(1, 0x100, 2), 0);  // the tables are apart
  const kzframe::PortRecord q{0x100, 0, 1};
  ASSERT_EQ(kzframe::PortListAdd(0, &q), 0);  // the same address replaces
  EXPECT_EQ(kzframe::PortListCount(0), 1);
  EXPECT_EQ(kzframe::PortListIsPort(0, 0x100, 1), 1);
  // Removal returns 0 when an entry was found and 4 when there was none, without stacking an
  // error.
  EXPECT_EQ(kzframe::PortListRemove(0, &q), 0);
  EXPECT_EQ(kzframe::PortListRemove(0, &q), 4);
  // Fills the second table with 4096 different addresses, 0x1000 to 0x1FFF. Repeated addresses
  // would replace each other and never fill it.
  for (uint32_t i = 0; i < 4096; ++i) {
    const kzframe::PortRecord r{0x1000 + i, 0, 0};
    ASSERT_EQ(kzframe::PortListAdd(1, &r), 0);
  }
  const kzframe::PortRecord extra{0x9000, 0, 0};
  EXPECT_EQ(kzframe::PortListAdd(1, &extra), -1);
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{773});
  // The last entry that fitted is still present, so the refused add has not overwritten it.
  EXPECT_EQ(kzframe::PortListIsPort(1, 0x1FFF, 0), 1);
}

TEST_F(Services, BreakSlotsClear) {
  // The accessors hand out the shared slot tables themselves, so these writes are what
  // ClearBreakSlots must undo, in slot contents as well as in both counts.
  kzframe::CodeBreakSlots().slot[3].state = 1;
  kzframe::CodeBreakSlots().count = 4;
  kzframe::DataBreakSlots().count = 2;
  kzframe::ClearBreakSlots();
  EXPECT_EQ(kzframe::CodeBreakSlots().slot[3].state, 0u);
  EXPECT_EQ(kzframe::CodeBreakSlots().count, 0u);
  EXPECT_EQ(kzframe::DataBreakSlots().count, 0u);
}

uint8_t g_code[64];
// Stands in for target memory: addresses are offsets into g_code, and a read reaching past its 64
// bytes fails with -1.
int ReadCode(uint32_t address, uint32_t n, uint8_t* out) {
  if (address + n > sizeof g_code) return -1;
  std::memcpy(out, g_code + address, n);
  return 0;
}

TEST_F(Services, InstructionGroupEnd) {
  std::memset(g_code, 0, sizeof g_code);
  // Units lie six bytes apart, so the third one from 0 starts at 12. The search writes the address
  // of the ending unit back into a.
  g_code[12] = 0x80;  // the third unit ends the group
  TargetAddress a{0, 0, 0};
  EXPECT_EQ(kzframe::FindInsGroupEnd(&a, ReadCode), 0);
  EXPECT_EQ(a.offset, 12u);
  // From 18 the units are at 18, 24, 30 and 36, and the search settles for the fourth.
  a.offset = 18;  // no end marker: the fourth unit read
  EXPECT_EQ(kzframe::FindInsGroupEnd(&a, ReadCode), 0);
  EXPECT_EQ(a.offset, 36u);
  // So close to the end of the 64 bytes the reader fails, and the search passes that on.
  a.offset = 60;
  EXPECT_EQ(kzframe::FindInsGroupEnd(&a, ReadCode), -1);
}

TEST_F(Services, MapListWithoutPagedStore) {
  // Must come before the add, which then records the area without providing memory pages for it.
  kzframe::SetPagedStoreEnabled(false);
  UmMapArea area{};
  area.start.offset = 0x10000;
  area.end = 0x2FFFF;
  area.attribute = 7;
  ASSERT_EQ(kzframe::MapListAdd(&area), 0);
  EXPECT_EQ(kzframe::TheMapStore().pages.MemoryPageCount(), 0u);
  EXPECT_EQ(kzframe::MapListCheck(&area), 7);
  uint32_t length = 0;
  // Counted from the new start to the area's inclusive end: 0x2FFFF - 0x20000 + 1 = 0x10000.
  area.start.offset = 0x20000;
  EXPECT_EQ(kzframe::MapListAccessibleRange(&area, &length), 0);
  EXPECT_EQ(length, 0x10000u);
  uint32_t count = 0;
  UmMapArea areas[32];
  EXPECT_EQ(kzframe::MapListRead(&count, areas), 0);
  // The one area splits the address space in three: below it, the area itself, and above it.
  EXPECT_EQ(count, 3u);
  ASSERT_EQ(kzframe::MapListClear(1, nullptr), 0);
  // Reading an emptied list returns 4, not an error of -1.
  EXPECT_EQ(kzframe::MapListRead(&count, areas), 4);
  kzframe::SetEnvCommand4Value(9);
  EXPECT_EQ(kzframe::GetEnvCommand4Value(), 9u);
}

TEST_F(Services, InstructionLengths) {
  // The first byte is not enough for 0x9F: followed by 0x85 it is six bytes long, followed by 0xA0
  // only two.
  const struct {
    uint8_t code[6];
    uint32_t length;
  } cases[] = {
      {{0x9B, 0x05, 0x12, 0x34, 0, 0}, 4},        // LDI:20 #,R5
      {{0x9F, 0x85, 0x12, 0x34, 0x56, 0x78}, 6},  // LDI:32 #,R5
      {{0x9F, 0xA0, 0, 0, 0, 0}, 2},              // NOP
      {{0xC0, 0x05, 0, 0, 0, 0}, 2},              // LDI:8
      {{0x00, 0x00, 0, 0, 0, 0}, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(kzframe::DisasmInsLength(c.code), c.length) << std::hex << int(c.code[0]);
}

// The assembler's instruction table agrees: only LDI:20 has opcode byte 0x9B
// and only LDI:32 has 0x9F with 8 in the next nibble.
TEST_F(Services, InstructionLengthsAgreeWithTheAssemblersTable) {
  struct Row {
    const char* name;
    int byte0, byte1;
  };
  // The macro turns each entry of isa.def into a Row, keeping the name and first two opcode fields
  // and dropping the rest.
  const Row rows[] = {
#define KZ_ROW(name, suffix, avail, longbranch, count, k0, k1, k2, k3, encoder, b0, b1, b2, b3) {name, b0, b1},
#include "isa.def"
#undef KZ_ROW
  };
  int long20 = 0, long32 = 0;
  for (const Row& r : rows) {
    // The second field is a nibble and moves to the high half of its byte: 8 becomes 0x80, giving
    // the bytes 9F 80.
    const uint8_t code[6] = {static_cast<uint8_t>(r.byte0), static_cast<uint8_t>(r.byte1 << 4), 0, 0, 0, 0};
    const std::string name = r.name;
    if (r.byte0 == 0x9B) {
      EXPECT_EQ(name, "LDI:20");
      ++long20;
      EXPECT_EQ(kzframe::DisasmInsLength(code), 4u);
    }
    if (r.byte0 == 0x9F && r.byte1 == 0x08) {
      EXPECT_EQ(name, "LDI:32");
      ++long32;
      EXPECT_EQ(kzframe::DisasmInsLength(code), 6u);
    }
  }
  // The checks in the loop run only for matching rows, so these counts catch a table where such a
  // row is absent or doubled.
  EXPECT_EQ(long20, 1);
  EXPECT_EQ(long32, 1);
}

}  // namespace
