// The RAM checker window's lines: empty channels, a 32-bit channel in two
// lines, 8- and 16-bit channels, the bit characters and change marks.
#include <gtest/gtest.h>

#include "kzdbgui/rchk_lines.h"

namespace rchklines {

TEST(RChkLines, WithoutChannelsTheHeadingAndEmptyLines) {
  RChkLines l;
  const auto rows = l.Build(false, {}, 8, true);
  ASSERT_EQ(rows.size(), 18u);
  EXPECT_EQ(rows[0].text, "RAM Logging : disable");
  EXPECT_EQ(rows[1].text, "address   :F:E:D:C:B:A:9:8 :7:6:5:4:3:2:1:0 : +0+1 +2+3 : symbol");
  for (size_t i = 2; i < rows.size(); ++i) EXPECT_EQ(rows[i].text, "") << i;
}

TEST(RChkLines, ChannelsShowBitsValuesAndTheirChanges) {
  std::vector<RChkChannel> c(8);
  c[0] = {true, 0x400000, 2, "data", {0x12, 0x34, 0x56, 0x78}};
  c[2] = {true, 0x400008, 0, "", {0xA5, 0, 0, 0}};
  c[3] = {true, 0x40000A, 1, "half", {0x34, 0x12, 0, 0}};
  RChkLines l;
  auto rows = l.Build(true, c, 8, true);
  EXPECT_EQ(rows[0].text, "RAM Logging : enable");
  EXPECT_EQ(rows[2].text, "00400000 : 0 0 0 1 0 0 1 0  0 0 1 1 0 1 0 0 : 1234      : data");
  EXPECT_EQ(rows[3].text, "         : 0 1 0 1 0 1 1 0  0 1 1 1 1 0 0 0 :      5678 ");
  EXPECT_EQ(rows[4].text, "00400008 :                  1 0 1 0 0 1 0 1 : A5       ");
  EXPECT_EQ(rows[5].text.substr(0, 55), "0040000A : 0 0 1 1 0 1 0 0  0 0 0 1 0 0 1 0 : 3412     ");
  EXPECT_EQ(rows[2].text.size(), 55u + 7u);
  EXPECT_EQ(rows[3].text.find(':', 44), 44u);
  EXPECT_TRUE(rows[2].marks.empty());  // the first display has no marks
  // Little-endian halfwords, other bit characters, a change marked.
  c[0].bytes[3] = 0x79;
  rows = l.Build(true, c, 8, true);
  EXPECT_TRUE(rows[2].marks.empty());
  std::string marks(rows[3].text.size(), ' ');
  marks[42] = '1', marks[54] = '1';  // bit 0 and the last digit
  EXPECT_EQ(rows[3].marks, marks);
  l.zero = '_', l.one = '#';
  l.changeMarks = 0;
  rows = l.Build(true, c, 8, false);
  EXPECT_EQ(rows[2].text.substr(0, 26), "00400000 : _ _ # # _ # _ _");
  EXPECT_TRUE(rows[3].marks.empty());
}

}  // namespace rchklines
