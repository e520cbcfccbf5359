// The environment pages' own rules, without a target: the merge of the
// inaccessible areas, the default CPU clock and the MCU mode buttons' run
// modes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "kzdbgui/env_sheet.h"

namespace {

// One row of the inaccessible-area table in plain form. Both bounds belong to the area: cutting
// 1400..17FF out of 1000..1FFF leaves a left piece ending at 13FF and a right one starting at
// 1800.
struct Area {
  uint32_t start, end, attribute;
  bool operator==(const Area& o) const { return start == o.start && end == o.end && attribute == o.attribute; }
};

// Reads the first m_count entries only, so whatever a merge or removal leaves beyond the count
// does not affect a comparison. Range and attribute sit in two parallel arrays and are joined by
// index.
std::vector<Area> areasOf(const CSetupEnvInAccPage& page) {
  std::vector<Area> out;
  for (int i = 0; i < page.m_count; ++i) out.push_back({page.m_areas[i].start.offset, page.m_areas[i].end, page.m_attributes[i]});
  return out;
}

// Writes the table directly instead of through MergeArea, so a case starts from exactly the rows
// given. The length is not checked against the page's arrays; the longest list used here has
// sixteen rows.
void load(CSetupEnvInAccPage& page, const std::vector<Area>& areas) {
  page.m_count = int(areas.size());
  for (size_t i = 0; i < areas.size(); ++i) {
    page.m_areas[i] = PqdiRange{};
    page.m_areas[i].start.offset = areas[i].start, page.m_areas[i].end = areas[i].end;
    page.m_attributes[i] = areas[i].attribute;
  }
}

PqdiRange range(uint32_t start, uint32_t end) {
  PqdiRange r{};
  r.start.offset = start, r.end = end;
  return r;
}

// Turns a table into one string, so a failed comparison prints every row: {0x1000, 0x1FFF, 7}
// becomes "[1000..1fff 7]". The longest row takes 31 characters and fits the buffer.
std::string text(const std::vector<Area>& areas) {
  std::string s;
  char b[48];
  for (const Area& a : areas) std::snprintf(b, sizeof b, "[%x..%x %u]", a.start, a.end, a.attribute), s += b;
  return s;
}

}  // namespace

TEST(EnvPages, MergeAreaTable) {
  std::vector<Area> sixteen;
  // The areas are 0..FF, 10000..100FF and so on up to F0000..F00FF, with gaps between them so that
  // none can unite.
  for (uint32_t i = 0; i < 16; ++i) sixteen.push_back({0x10000 * i, 0x10000 * i + 0xFF, 0});
  // Where areas overlap, equal attributes unite into one area; with different ones the added area
  // wins and the old one keeps only what sticks out. Result 13 goes with an unchanged table.
  const struct {
    const char* name;
    std::vector<Area> before;
    Area added;
    int result;
    std::vector<Area> after;
  } cases[] = {
      {"into an empty list", {}, {0x1000, 0x1FFF, 0}, 0, {{0x1000, 0x1FFF, 0}}},
      {"overlap, same attribute", {{0x1000, 0x1FFF, 0}}, {0x1800, 0x27FF, 0}, 0, {{0x1000, 0x27FF, 0}}},
      {"inside a cleared area", {{0x1000, 0x1FFF, 7}}, {0x1400, 0x17FF, 0}, 0,
       {{0x1000, 0x13FF, 7}, {0x1400, 0x17FF, 0}, {0x1800, 0x1FFF, 7}}},
      {"covering three", {{0x1000, 0x10FF, 0}, {0x2000, 0x20FF, 7}, {0x3000, 0x30FF, 0}, {0x8000, 0x80FF, 0}},
       {0x0800, 0x3800, 0}, 0, {{0x0800, 0x3800, 0}, {0x8000, 0x80FF, 0}}},
      {"touching stays apart", {{0x1000, 0x1FFF, 0}}, {0x2000, 0x2FFF, 0}, 0, {{0x1000, 0x1FFF, 0}, {0x2000, 0x2FFF, 0}}},
      {"in a gap, in order", {{0x1000, 0x1FFF, 0}, {0x5000, 0x5FFF, 0}}, {0x3000, 0x30FF, 0}, 0,
       {{0x1000, 0x1FFF, 0}, {0x3000, 0x30FF, 0}, {0x5000, 0x5FFF, 0}}},
      {"right edge, other attribute", {{0x1000, 0x1FFF, 7}}, {0x0800, 0x17FF, 0}, 0,
       {{0x0800, 0x17FF, 0}, {0x1800, 0x1FFF, 7}}},
      {"left edge, other attribute", {{0x1000, 0x1FFF, 7}}, {0x1800, 0x27FF, 0}, 0,
       {{0x1000, 0x17FF, 7}, {0x1800, 0x27FF, 0}}},
      {"start above end", {{0x1000, 0x1FFF, 0}}, {0x2000, 0x1000, 0}, 13, {{0x1000, 0x1FFF, 0}}},
      {"a 17th disjoint area", sixteen, {0xFFFF0000, 0xFFFF00FF, 0}, 13, sixteen},
  };
  for (const auto& c : cases) {
    CSetupEnvInAccPage page;
    load(page, c.before);
    // The error list outlives a case, so it is emptied for the count below to speak of this merge
    // alone.
    dbgClearErrors();
    EXPECT_EQ(page.MergeArea(range(c.added.start, c.added.end), c.added.attribute), c.result) << c.name;
    EXPECT_EQ(text(areasOf(page)), text(c.after)) << c.name;
    EXPECT_EQ(dbgGetErrorCount() > 0, c.result != 0) << c.name;
  }
  // Splitting one of sixteen cleared areas would make eighteen: refused.
  std::vector<Area> cleared = sixteen;
  // The attribute has to differ from the added 0, or the areas would simply unite. Here
  // 10000..100FF would fall into 10000..1000F, 10010..10020 and 10021..100FF.
  for (Area& a : cleared) a.attribute = 7;
  CSetupEnvInAccPage page;
  load(page, cleared);
  EXPECT_EQ(page.MergeArea(range(0x10010, 0x10020), 0), 13);
  EXPECT_EQ(text(areasOf(page)), text(cleared));
  dbgClearErrors();
}

TEST(EnvPages, RemoveAreasFromTheTop) {
  CSetupEnvInAccPage page;
  load(page, {{0x1000, 0x10FF, 0}, {0x2000, 0x20FF, 0}, {0x3000, 0x30FF, 7}, {0x4000, 0x40FF, 0}, {0x5000, 0x50FF, 0}});
  // The higher index goes first because a removal moves later rows down: after taking out row 1,
  // index 3 would mean the 5000 area instead of the 4000 one.
  page.RemoveAreaAt(3);
  page.RemoveAreaAt(1);
  // Only three rows are left, so index 9 is out of range and must change nothing.
  page.RemoveAreaAt(9);
  EXPECT_EQ(text(areasOf(page)), text({{0x1000, 0x10FF, 0}, {0x3000, 0x30FF, 7}, {0x5000, 0x50FF, 0}}));
}

TEST(EnvPages, DefaultClockAndRunModes) {
  // Chips without a row set of their own, here 7 and 0, give 50 whatever the wait value.
  const struct {
    uint32_t chip, wait, clock;
  } clocks[] = {{100, 1, 50},  {100, 3, 100}, {100, 7, 200}, {100, 15, 50}, {100, 0, 50},  {354, 1, 25},
                {354, 7, 100}, {354, 15, 200}, {354, 2, 25},  {356, 3, 132}, {356, 7, 264}, {356, 15, 66},
                {356, 0, 66},  {7, 7, 50},     {0, 15, 50}};
  for (const auto& c : clocks) EXPECT_EQ(CSetupEnvClockPage::DefaultClock(c.chip, c.wait), c.clock) << c.chip << " " << c.wait;
  const uint32_t modes[] = {2, 3, 1, 0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(CSetupEnvEmuPage::RunModeOfIndex(i), modes[i]) << i;
  // An index below the first button yields FFFFFFFF, which is none of the four modes.
  EXPECT_EQ(CSetupEnvEmuPage::RunModeOfIndex(-1), uint32_t(-1));
}

// The production binding's texts of the real-time areas, from the engine.
TEST(EnvPages, ProductionRealtimeAreaTexts) {
  DlgEngine& e = ProductionDlgEngine();
  EXPECT_EQ(e.ueGetRealtimeAreaCount(), 2);
  std::string text;
  EXPECT_EQ(e.ueFormatRealtimeHeader(&text), 0);
  EXPECT_EQ(text, "Area no.  Address range");
  TargetAddress start{};
  start.offset = 0x12300;
  // The index counts from 0 but the printed number from 1. Only the start is passed in; the end
  // comes out 255 higher, 12300 giving 123FF.
  EXPECT_EQ(e.ueFormatRealtimeArea(1, &start, &text), 0);
  EXPECT_EQ(text, "AREA2     00012300..000123FF");
  // A start of FFFFFFFF prints the name with no range. The same string is reused, so this also
  // shows that the earlier text is replaced, not extended.
  start.offset = 0xFFFFFFFFu;
  EXPECT_EQ(e.ueFormatRealtimeArea(0, &start, &text), 0);
  EXPECT_EQ(text, "AREA1");
}
