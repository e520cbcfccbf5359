// The event condition's conversions between the record and the detail
// dialogs' controls, and the sequencer level record.
#include <gtest/gtest.h>

#include "kzdbgui/evt_cond.h"
#include "kzdbgui/seq_sheet.h"

namespace {

TEST(EventCondition, SizeBothWays) {
  const struct {
    uint32_t code;
    int ignore, index;
    uint32_t back;
  } cases[] = {{3, 1, 0, 3}, {0, 0, 0, 0}, {1, 0, 1, 1}, {2, 0, 2, 2}, {7, 0, 0, 0}};
  for (const auto& c : cases) {
    int ignore = -1, index = -1;
    AnlSizeToControls(c.code, &ignore, &index);
    EXPECT_EQ(ignore, c.ignore) << c.code;
    EXPECT_EQ(index, c.index) << c.code;
    EXPECT_EQ(AnlSizeFromControls(ignore, index), c.back) << c.code;
  }
  // The size-ignore box wins over the selection; a selection past the table is byte.
  EXPECT_EQ(AnlSizeFromControls(1, 2), 3u);
  EXPECT_EQ(AnlSizeFromControls(0, 9), 0u);
  EXPECT_EQ(EventSizeValueBytes(), 4u);
}

TEST(EventCondition, AccessAndCompareBothWays) {
  const struct {
    uint32_t access;
    int read, write;
  } access[] = {{1, 1, 0}, {2, 0, 1}, {3, 1, 1}};
  for (const auto& c : access) {
    int read = -1, write = -1;
    AnlAccessToControls(c.access, &read, &write);
    EXPECT_EQ(read, c.read) << c.access;
    EXPECT_EQ(write, c.write) << c.access;
    EXPECT_EQ(AnlAccessFromControls(read, write), c.access);
  }
  const struct {
    uint32_t compare, compareNot;
    int radio;
  } compare[] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 1}, {1, 1, 2}};
  for (const auto& c : compare) EXPECT_EQ(AnlCompareToRadio(c.compare, c.compareNot), c.radio);
  // "無効" clears the compare and keeps the NOT flag for a later choice.
  uint32_t cmp = 1, notFlag = 1;
  AnlCompareFromRadio(0, &cmp, &notFlag);
  EXPECT_EQ(cmp, 0u);
  EXPECT_EQ(notFlag, 1u);
  AnlCompareFromRadio(1, &cmp, &notFlag);
  EXPECT_EQ(cmp, 1u);
  EXPECT_EQ(notFlag, 0u);
  AnlCompareFromRadio(2, &cmp, &notFlag);
  EXPECT_EQ(notFlag, 1u);
}

// A data level keeps its parts through the engine's record; a code level
// sends only its address and pass count.
TEST(EventCondition, SequenceLevelRecord) {
  AnlSeqLevel data;
  data.position = 2, data.state = -1;
  data.condition.kind = 2, data.condition.passCount = 7, data.condition.dataAddress.offset = 0x400000;
  data.condition.addressMask = 0xFFF0, data.condition.sizeCode = 1, data.condition.access = 2;
  data.condition.compare = 1, data.condition.compareNot = 1, data.condition.data.low = 0x55;
  const AnlSeqRecord w = AnlSeqRecordOf(data);
  EXPECT_EQ(w[0], 0xFFFFFFFFu);
  EXPECT_EQ(w[1], 2u);
  EXPECT_EQ(w[2], 7u);
  EXPECT_EQ(w[3], 0x400000u);
  EXPECT_EQ(w[6], 0xFFF0u);
  EXPECT_EQ(w[12], 0x55u);
  const AnlSeqLevel back = AnlSeqLevelOf(2, w);
  EXPECT_EQ(back.state, -1);
  EXPECT_EQ(back.condition.dataAddress.offset, 0x400000u);
  EXPECT_EQ(back.condition.sizeCode, 1u);
  EXPECT_EQ(back.condition.compareNot, 1u);
  EXPECT_EQ(back.condition.data.low, 0x55u);
  AnlSeqLevel code;
  code.condition.codeAddress.offset = 0x1000, code.condition.addressMask = 0x1234;
  const AnlSeqRecord c = AnlSeqRecordOf(code);
  EXPECT_EQ(c[3], 0x1000u);
  for (int i = 6; i < 17; ++i) EXPECT_EQ(c[size_t(i)], 0u) << i;
}

}  // namespace
