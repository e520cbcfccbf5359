// A coverage line source of our own: headings that depend on the unit, and
// lines of the engine's form ("%08X " and one mark a cell) where the
// addresses below 0x2000 ran ('*') and the others did not ('.'); a line
// starting at failAt reports an error.
#pragma once

#include <cstdio>
#include <string>

#include "kzdbgui/cov_grid.h"

class FakeCovSource : public CovLineSource {
 public:
  int Summary(int unit, uint32_t lastColumn, std::string lines[3]) override {
    ++summaries;
    lines[0] = "H1 " + std::to_string(lastColumn);
    lines[1] = unit == 0 ? "H2" : "";
    lines[2] = unit == 0 ? "H3" : "";
    return 0;
  }
  int Line(int unit, uint32_t cells, uint32_t start, uint32_t last, std::string* text) override {
    ++lines;
    if (failAt && start == failAt) return -1;
    char b[16];
    std::snprintf(b, sizeof b, "%08X", start);
    *text = b;
    const uint64_t per = unit == 0 ? 16 : 1;
    for (uint64_t a = start; a <= last && text->size() < 8 + cells * (unit ? 3 : 1); a += per) *text += unit ? (a < 0x2000 ? " - " : " . ") : (a < 0x2000 ? "*" : ".");
    lastRange[0] = start, lastRange[1] = last;
    return 0;
  }
  int summaries = 0, lines = 0;
  uint32_t failAt = 0;
  uint32_t lastRange[2] = {0, 0};
};
