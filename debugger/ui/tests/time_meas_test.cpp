// The time measurement dialog: the placement of the measurements on its
// six lines for the other targets and the emulator, the comment's lines,
// and the dialog on simlink.
#include <gtest/gtest.h>

#include <QLabel>

#include <array>
#include <string>

#include "kzdbgui/time_meas_dlg.h"
#include "sim_windows.h"

namespace timemeas {

// Each line names its measurement and kind ("t0" the time from the
// initialisation, "c1" the cycles from the last execution, ...).
std::array<std::string, 6> place(uint32_t t, uint32_t c, uint32_t s, bool emulator) {
  const uint32_t valid[3] = {t, c, s};
  return TimeMeasureLines(valid, emulator, [](int kind, int m, std::string* out) {
    *out = std::string(1, "tcsr"[m]) + std::to_string(kind);
    return 0;
  });
}

TEST(TimeMeasure, PlacementOfThePairs) {
  using L = std::array<std::string, 6>;
  const struct {
    uint32_t t, c, s;
    bool emulator;
    L lines;
  } cases[] = {
      // Other targets by the number of valid words.
      {1, 0, 0, false, {"t0", "", "", "t1", "", ""}},
      {0, 0, 1, false, {"s0", "", "", "s1", "", ""}},
      {1, 1, 0, false, {"t0", "t1", "", "", "c0", "c1"}},
      {1, 1, 1, false, {"t0", "t1", "c0", "c1", "s0", "s1"}},
      // The emulator: time only, cycles only (with the range), all.
      {1, 0, 0, true, {"t0", "", "", "t1", "", ""}},
      {0, 1, 0, true, {"c0", "r0", "", "c1", "r1", ""}},
      {1, 1, 0, true, {"t0", "t1", "c0", "r0", "c1", "r1"}},
      {0, 0, 0, true, {"", "", "", "", "", ""}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(place(c.t, c.c, c.s, c.emulator), c.lines) << c.t << c.c << c.s << c.emulator;
  // A formatter error leaves only its line empty.
  const uint32_t all[3] = {1, 1, 1};
  const auto lines = TimeMeasureLines(all, false, [](int kind, int m, std::string* out) {
    if (m == 1 && kind == 0) return 5;
    *out = "x";
    return 0;
  });
  EXPECT_EQ(lines, (L{"x", "x", "", "x", "x", "x"}));
}

TEST(TimeMeasure, CommentLines) {
  using C = std::array<uint32_t, 4>;
  const struct {
    uint32_t chip, monitor, option;
    bool waitRead;
    uint32_t wait;
    bool traceRead;
    uint32_t second;
    C ids;
  } cases[] = {
      {356, 356, 0, true, 7, true, 1, {8163, 8164, 8169, 8171}},
      {356, 356, 2, true, 1, true, 0, {8163, 8164, 8167, 8172}},
      {354, 354, 0, true, 3, true, 1, {8163, 0, 0, 0}},
      {96, 100, 0, true, 3, true, 1, {8163, 0, 0, 0}},
      {96, 96, 0, true, 3, false, 1, {8163, 8166, 8168, 0}},
      {96, 354, 1, true, 15, true, 0, {8163, 8165, 8170, 8172}},
      {96, 96, 1, false, 1, true, 1, {8163, 8164, 8170, 8171}},
      {96, 96, 5, true, 9, true, 1, {8163, 8166, 8170, 8171}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TimeMeasureComment(c.chip, c.monitor, c.option, c.waitRead, c.wait, c.traceRead, c.second), c.ids)
        << c.chip << " " << c.monitor << " " << c.option;
}

class TimeMeasDialog : public SimWindowsTest {};

TEST_F(TimeMeasDialog, ShowsTheSimulatorsMeasurementsAndClears) {
  CTimeMeasDlg dlg;
  ASSERT_TRUE(dlg.OnInitDialog());
  const auto* first = dlg.findChild<QLabel*>("3250");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->text().toStdString(), dlg.m_lines[0]);
  EXPECT_FALSE(dlg.m_lines[0].empty());
  // The simulator has no comment.
  EXPECT_TRUE(dlg.findChild<QWidget*>("3258")->isHidden());
  dlg.OnClear();
  EXPECT_FALSE(dlg.m_lines[0].empty());
}

}  // namespace timemeas
