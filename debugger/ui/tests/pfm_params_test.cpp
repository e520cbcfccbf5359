// The performance window's open record: which of its words give the five
// settings, and the defaults of those its flags leave out.
#include <gtest/gtest.h>

#include <cstring>

#include "kzdbgui/pfmwnd.h"

namespace {

void putReal(uint32_t* at, double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  at[0] = uint32_t(bits), at[1] = uint32_t(bits >> 32);
}

TEST(PfmOpenParams, FlagsSelectTheWordsRead) {
  const struct {
    uint32_t flags, type;
    int32_t displayType, classMode, area;
    double lower, interval;
  } cases[] = {
      {0, 0, 1, 1, 0, 0.0, 0.0},          // nothing given: the defaults
      {1, 0, 0, 1, 0, 0.0, 0.0},          // the count display
      {1, 2, 2, 1, 0, 0.0, 0.0},
      {1, 3, 1, 1, 0, 0.0, 0.0},          // outside 0-2
      {32, 0, 1, 0, 1, 50.0, 12.5},       // the class words alone
      {33, 0, 0, 0, 1, 50.0, 12.5},
      {0xFFFFFFDE, 0, 1, 1, 0, 0.0, 0.0}, // other bits read nothing
  };
  for (const auto& c : cases) {
    PfmWindowOpenParams p;
    p.words[0] = c.flags, p.words[1] = c.type;
    for (int i = 2; i < 8; ++i) p.words[i] = 0xDEAD;
    p.words[8] = 0, p.words[9] = 1;
    putReal(p.words + 10, 50.0);
    putReal(p.words + 12, 12.5);
    const PfmSettings s = PfmSettingsFromOpenParams(p);
    SCOPED_TRACE(c.flags);
    EXPECT_EQ(s.displayType, c.displayType);
    EXPECT_EQ(s.classMode, c.classMode);
    EXPECT_EQ(s.area, c.area);
    EXPECT_EQ(s.lowerLimit, c.lower);
    EXPECT_EQ(s.interval, c.interval);
  }
}

}  // namespace
