// The breakpoint record: zeroed when made, and the VIDA id rule over kinds
// and mask bits.
#include <gtest/gtest.h>

#include "kzaddin/brkinfo.h"

namespace {

TEST(BrkInfo, FreshRecordIsZero) {
  kzaddin::CBrkInfo b;
  const auto* bytes = reinterpret_cast<const unsigned char*>(b.record());
  for (size_t i = 0; i < sizeof(YiDebBreakInfo); ++i) ASSERT_EQ(bytes[i], 0) << i;
  uint32_t id = 0;
  EXPECT_FALSE(kzaddin::CBrkInfo::vida_id(*b.record(), id));
}

TEST(BrkInfo, VidaIdByKindAndMask) {
  struct Case {
    uint32_t mask, kind, number;
    bool plain, has;
    uint32_t id;
  } cases[] = {
      {0x0180, 1, 3, false, true, 0x10003}, {0x0100, 2, 4, false, true, 0x10004}, {0x0080, 4, 1, false, true, 0x20001},
      {0x0180, 8, 2, false, true, 0x40002}, {0x0180, 16, 5, false, false, 0},     {0x0180, 16, 5, true, true, 5},
      {0x0001, 1, 3, false, false, 0},      {0x0000, 8, 2, true, false, 0},
  };
  for (const Case& c : cases) {
    kzaddin::CBrkInfo b;
    b.record()->flags = c.mask;
    b.record()->itemClass = c.kind;
    b.record()->number = c.number;
    uint32_t id = 0;
    EXPECT_EQ(kzaddin::CBrkInfo::vida_id(*b.record(), id, c.plain), c.has) << c.mask << " " << c.kind;
    if (c.has) {
      EXPECT_EQ(id, c.id) << c.mask << " " << c.kind;
    }
  }
}

}  // namespace
